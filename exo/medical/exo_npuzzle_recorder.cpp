/*
 * Takes a vowel from a button click to a retrained codebook entry, as a chain of phases: Idle,
 * Preparing, Recording, Closing, WaitingForStop and back to Idle. A timer, a report of the
 * recording device or setProcessingRunning() moves the chain on, and each of these handlers tests
 * the phase first, so an event that comes late or twice is dropped. Selecting an existing file
 * enters the chain at WaitingForStop. iVowelIndex is set when a click leaves Idle and names the
 * vowel for the later steps. The device in the unnamed namespace wraps Qt's audio recorder and
 * reports a file as closed only after checking its WAV header.
 */
#include "exo/medical/exo_npuzzle_recorder.h"

#include "app/widgets/file_chooser.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/message.h"

#include <QAudioEncoderSettings>
#include <QAudioRecorder>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>
#include <QtEndian>
#include <QVideoEncoderSettings>

#include <algorithm>
#include <cstring>

namespace
{
// The platform's name of uncompressed PCM: "audio/pcm" where the back end
// knows it, the caps name "audio/x-raw" on GStreamer (which refuses
// "audio/pcm": "Not compatible codecs and container format").
QString npuzzlePcmCodec(const QStringList& codecs)
{
    // The order decides when a back end offers both names: "audio/pcm" wins. With neither, the
    // empty result makes start() refuse the recording.
    for (const char* pcName : {"audio/pcm", "audio/x-raw"})
        if (codecs.contains(QString::fromLatin1(pcName)))
            return QString::fromLatin1(pcName);
    return QString();
}

// True when the file is a RIFF/WAVE file whose RIFF size covers the whole
// file: the writer has put its final sizes into the header.
bool npuzzleWavComplete(const QString& sFile)
{
    // A file that cannot be opened yet counts as not complete, so the caller simply looks again
    // later.
    QFile file(sFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first 12 bytes are "RIFF", a 32-bit little-endian size and "WAVE". A shorter file has no
    // whole header yet.
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    // The size field leaves out the 8 bytes of "RIFF" and of itself. A file of 32044 bytes is
    // complete when the field holds 32036; a field still at 0 gives 8 and does not match. The sum
    // is taken in 64 bits, as in 32 bits a field near its maximum would wrap round.
    return qint64(qFromLittleEndian<quint32>(head.constData() + 4)) + 8 == file.size();
}

// Status changes, errors and the header poll all end in reportClosed(), which does nothing until
// notifyWhenClosed() has left a callback. During the recording itself these signals therefore have
// no effect beyond the failure flag and the log message.
class NpuzzleQtRecorder : public TovixExoNpuzzleRecorderDevice
{
public:
    NpuzzleQtRecorder()
    {
        // GStreamer may report a recording stopped early as closed before the
        // end of the stream has reached the file: the header is looked at
        // every 10 ms until its sizes are final, at most for 10 s.
        headerPoll.setInterval(10);
        // Single shot, because reportClosed() starts the poll again itself for as long as the
        // header is not final.
        headerPoll.setSingleShot(true);
        QObject::connect(&headerPoll, &QTimer::timeout, &recorder, [this] { reportClosed(); });
        statusConnection = QObject::connect(&recorder, &QMediaRecorder::statusChanged, &recorder,
                                            [this](QMediaRecorder::Status) { reportClosed(); });
        // error names both a getter and a signal in QMediaRecorder, so the overload has to be
        // picked by its argument.
        errorConnection = QObject::connect(
            &recorder, QOverload<QMediaRecorder::Error>::of(&QMediaRecorder::error), &recorder,
            [this](QMediaRecorder::Error) {
                // (A recording that cannot start says so to the page.)
                if (bStarted && !bFailed)
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "N-puzzle recorder: the audio recorder failed (%s).",
                                         recorder.errorString().toLocal8Bit().constData());
                // Set for errors during start() too, and kept until the next start(). It makes
                // reportClosed() answer false without waiting for the recorder to reach its
                // stopped state, and it limits the log to one message for each recording.
                bFailed = true;
                reportClosed();
            });
    }
    ~NpuzzleQtRecorder() override
    {
        // What the recorder reports while it is taken down reaches no one.
        QObject::disconnect(statusConnection);
        QObject::disconnect(errorConnection);
    }
    // Sets the recorder up anew for each file and returns false when no recording runs afterwards.
    // psError may be null; otherwise it receives the reason for a refusal.
    bool start(const QString& sFile, int iSampleRate, QString* psError) override
    {
        // The state of the previous recording goes first. With an old callback or poll still in
        // place, a signal raised while the recorder is set up below could report the earlier file
        // as closed.
        onClosed = nullptr;
        bFailed = false;
        bStarted = false;
        sFileName = sFile;
        headerPoll.stop();
        const QString sCodec = npuzzlePcmCodec(recorder.supportedAudioCodecs());
        if (sCodec.isEmpty())
        {
            if (psError != nullptr)
                *psError = recorder.isAvailable() ? QString("the audio recorder offers no uncompressed PCM")
                                                  : QString("no audio recorder");
            return false;
        }
        QAudioEncoderSettings settings;
        settings.setCodec(sCodec);
        settings.setSampleRate(iSampleRate);
        settings.setChannelCount(1);
        // The training reads WAV files; the platform's default container
        // may be another one.
        const QString sWav("audio/x-wav");
        // An empty container name leaves the choice to the platform. A file that then does not
        // begin with a RIFF/WAVE header is reported as not finished once the polls have run out.
        recorder.setEncodingSettings(settings, QVideoEncoderSettings(),
                                     recorder.supportedContainers().contains(sWav) ? sWav : QString());
        recorder.setOutputLocation(QUrl::fromLocalFile(sFile));
        recorder.record();
        // record() returns nothing, so its success is read from the error and the state directly
        // after it. An error that comes up later arrives through the error signal instead.
        if (recorder.error() != QMediaRecorder::NoError || recorder.state() != QMediaRecorder::RecordingState)
        {
            if (psError != nullptr)
                *psError = recorder.errorString().isEmpty() ? QString("no audio input") : recorder.errorString();
            // Ends whatever was begun before the refusal. bStarted is still false here, so an
            // error raised by this stop is not logged as a failure during recording.
            recorder.stop();
            return false;
        }
        bStarted = true;
        return true;
    }
    void stop() override { recorder.stop(); }
    // The recorder's duration is in milliseconds, the unit in which recordingTimeUp() compares it
    // with the wanted length.
    qint64 recordedMs() const override { return recorder.duration(); }
    // Call it after stop(). The callback is kept for one report, and a new count of header polls
    // begins.
    void notifyWhenClosed(std::function<void(bool)> onGivenClosed) override
    {
        onClosed = std::move(onGivenClosed);
        iHeaderPolls = 0;
        // The recorder may have closed the file already, and then no further status signal would
        // come. The callback can therefore run before this method returns, so the caller must have
        // its own state ready first.
        reportClosed();
    }

private:
    // The file is complete once the recorder has stopped, has left its
    // finalizing status and the file's header holds its final sizes; an
    // error on the way, or a header not final within 10 s, means it is not.
    void reportClosed()
    {
        if (!onClosed)
            return;
        const QMediaRecorder::Status status = recorder.status();
        // The finalizing status is not in this list: the recorder may be in its stopped state
        // while it still writes the end of the file.
        const bool bClosed = recorder.state() == QMediaRecorder::StoppedState &&
                             (status == QMediaRecorder::LoadedStatus || status == QMediaRecorder::UnloadedStatus ||
                              status == QMediaRecorder::UnavailableStatus);
        if (!bClosed && !bFailed)
            return;
        bool bComplete = !bFailed;
        if (bComplete && !npuzzleWavComplete(sFileName))
        {
            // The count goes up before the comparison, so 1000 unsuccessful looks each start
            // another poll and the 1001st gives up. A status change that arrives in between uses
            // up one of these looks as well.
            if (++iHeaderPolls <= kMaxHeaderPolls)
            {
                headerPoll.start();
                return;
            }
            bComplete = false;
        }
        // A status change can find the file complete while a poll is still pending; that poll is
        // no longer needed.
        headerPoll.stop();
        // The callback leaves the member before it runs, so it is called once, and it may itself
        // start a new recording or set a new callback. The explicit nullptr is needed because a
        // moved-from std::function need not be empty.
        const std::function<void(bool)> f = std::move(onClosed);
        onClosed = nullptr;
        f(bComplete);
    }

    // Times the 10 ms interval of headerPoll this makes the 10 s limit; change the two together.
    static constexpr int kMaxHeaderPolls = 1000;

    QAudioRecorder recorder;
    std::function<void(bool)> onClosed;
    bool bFailed = false;
    bool bStarted = false;
    QMetaObject::Connection statusConnection;
    QMetaObject::Connection errorConnection;
    // The file given to start(), kept because its header is read again at each poll.
    QString sFileName;
    QTimer headerPoll;
    int iHeaderPolls = 0;
};

// A picture that cannot be loaded leaves the label as it is, so the page works without its icons.
void setNpuzzleLabelPicture(QLabel* pLabel, const QString& sPicture)
{
    const QPixmap pixmap(sPicture);
    if (!pixmap.isNull())
        pLabel->setPixmap(pixmap);
}
}  // namespace

// Callers get the device through its interface, which keeps the Qt Multimedia types out of the
// header.
std::unique_ptr<TovixExoNpuzzleRecorderDevice> exoNpuzzleQtRecorder()
{
    return std::unique_ptr<TovixExoNpuzzleRecorderDevice>(new NpuzzleQtRecorder());
}

// Builds the page and connects it; no timer runs yet. psGivenNpuzzle and its psVowelRecognition
// are dereferenced here and kept as plain pointers, so neither may be null and both must outlive
// the page.
TovixExoNpuzzleAudiorecorder::TovixExoNpuzzleAudiorecorder(const QString& sTitle, QWidget* pParent, int iGivenSpacing,
                                                           tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psGivenNpuzzle,
                                                           std::unique_ptr<TovixExoNpuzzleRecorderDevice> pDevice,
                                                           bool bRunning)
    : QGroupBox(sTitle, pParent),
      iSpacing(iGivenSpacing),
      psNpuzzle(psGivenNpuzzle),
      psVowelRecognition(psGivenNpuzzle->psVowelRecognition),
      device(pDevice ? std::move(pDevice) : exoNpuzzleQtRecorder()),
      bProcessingRunning(bRunning)
{
    // Four is the size of apFileName and of the slot table below; a module with more vowels shows
    // its first four.
    iNumVowels = std::min(4, psVowelRecognition->iNumVowels);
    // The module holds seconds, the timers take milliseconds: a length of 2 becomes 2000. The
    // countdown labels divide by 1000 again.
    iRecordingTimeMs = psVowelRecognition->fileLengthInSeconds * 1000;
    iPreparationTimeMs = psVowelRecognition->preparationTimeInSeconds * 1000;
    iSampleRate = static_cast<int>(psNpuzzle->fSampleRate);

    auto* pLayout = new QGridLayout(this);
    pLayout->setSpacing(iSpacing);
    auto* pFiles = new QGroupBox("Reference files", this);
    auto* pFilesGrid = new QGridLayout(pFiles);
    pFilesGrid->addWidget(new QLabel("Filename", pFiles), 0, 0);
    pFilesGrid->addWidget(new QLabel("Start recording", pFiles), 0, 2);
    pFilesGrid->addWidget(new QLabel("Select existing file", pFiles), 0, 3);
    pFilesGrid->setColumnStretch(0, 1);
    pBrowseButtons = new QButtonGroup(this);
    pRecordButtons = new QButtonGroup(this);
    pSelectButtons = new QButtonGroup(this);
    for (int i = 0; i < iNumVowels; ++i)
    {
        // The module's own letters are used where it has them, else A, I, O, U in the order of the
        // vowel index.
        const QString sLetter = QString(QChar(psVowelRecognition->pcVowels ? psVowelRecognition->pcVowels[i] : "AIOU"[i]));
        apFileName[i] = new QLineEdit(QString::fromLocal8Bit(psVowelRecognition->ppcWaveFileName[i]), pFiles);
        // This limit counts characters while the module's buffer counts bytes. An umlaut takes two
        // bytes in a UTF-8 locale, so changeFilename() tests the encoded length once more.
        apFileName[i]->setMaxLength(TOVIX_NPUZZLE_NAME_SIZE - 1);
        pFilesGrid->addWidget(apFileName[i], 1 + i, 0);
        auto* pBrowse = new QPushButton("Browse", pFiles);
        auto* pRecord = new QPushButton("Vowel " + sLetter, pFiles);
        auto* pSelect = new QPushButton("Vowel " + sLetter, pFiles);
        // The button's id is the vowel index, which idClicked hands to one slot for the whole
        // group.
        pBrowseButtons->addButton(pBrowse, i);
        pRecordButtons->addButton(pRecord, i);
        pSelectButtons->addButton(pSelect, i);
        pFilesGrid->addWidget(pBrowse, 1 + i, 1);
        pFilesGrid->addWidget(pRecord, 1 + i, 2);
        pFilesGrid->addWidget(pSelect, 1 + i, 3);
    }
    pLayout->addWidget(pFiles, 0, 0, 1, 2, Qt::AlignTop);

    auto* pPreparation = new QGroupBox("Preparation", this);
    auto* pPreparationGrid = new QGridLayout(pPreparation);
    pPreparationStatus = new QLabel(sSelectVowel, pPreparation);
    pPreparationCountdown = new QLabel(pPreparation);
    pHourglass = new QLabel(pPreparation);
    setNpuzzleLabelPicture(pHourglass, ":/res/hourglass_icon.jpg");
    pHourglass->hide();
    pPreparationGrid->addWidget(pPreparationStatus, 0, 0);
    pPreparationGrid->addWidget(pPreparationCountdown, 0, 1);
    pPreparationGrid->addWidget(pHourglass, 1, 0, 1, 2, Qt::AlignCenter);
    pLayout->addWidget(pPreparation, 1, 0);

    auto* pRecording = new QGroupBox("Recording", this);
    auto* pRecordingGrid = new QGridLayout(pRecording);
    pRecordingStatus = new QLabel(pRecording);
    pRecordingCountdown = new QLabel(pRecording);
    pMicrophone = new QLabel(pRecording);
    setNpuzzleLabelPicture(pMicrophone, ":/res/microphone_icon.jpg");
    pMicrophone->hide();
    pRecordingGrid->addWidget(pRecordingStatus, 0, 0);
    pRecordingGrid->addWidget(pRecordingCountdown, 0, 1);
    pRecordingGrid->addWidget(pMicrophone, 1, 0, 1, 2, Qt::AlignCenter);
    pLayout->addWidget(pRecording, 1, 1);
    pLayout->setRowStretch(1, 1);

    // returnPressed carries no index, so each line needs its own slot. The order of the table must
    // match the vowel index.
    void (TovixExoNpuzzleAudiorecorder::*apChange[4])() = {
        &TovixExoNpuzzleAudiorecorder::changeFileNameOfReferenceFileA,
        &TovixExoNpuzzleAudiorecorder::changeFileNameOfReferenceFileI,
        &TovixExoNpuzzleAudiorecorder::changeFileNameOfReferenceFileO,
        &TovixExoNpuzzleAudiorecorder::changeFileNameOfReferenceFileU};
    for (int i = 0; i < iNumVowels; ++i)
        connect(apFileName[i], &QLineEdit::returnPressed, this, apChange[i]);
    connect(pBrowseButtons, &QButtonGroup::idClicked, this, &TovixExoNpuzzleAudiorecorder::browseReferenceFilename);
    connect(pRecordButtons, &QButtonGroup::idClicked, this,
            &TovixExoNpuzzleAudiorecorder::initializeReferenceFileRecording);
    connect(pSelectButtons, &QButtonGroup::idClicked, this, &TovixExoNpuzzleAudiorecorder::selectExistingFile);

    preparationTimer.setSingleShot(true);
    // Kept in the timer because initializeReferenceFileRecording() starts it without an argument.
    preparationTimer.setInterval(iPreparationTimeMs);
    recordingTimer.setSingleShot(true);
    // (A coarse timer may end 5 % late: 100 ms more of a 2 s recording.)
    recordingTimer.setTimerType(Qt::PreciseTimer);
    recordingTimer.setInterval(iRecordingTimeMs);
    // The one repeating timer of the four: it ticks until it is stopped. stopTimeoutTimer gets its
    // time at each start instead, so a changed iStopTimeoutMs counts from the next wait on.
    countdownTimer.setInterval(1000);
    stopTimeoutTimer.setSingleShot(true);
    connect(&preparationTimer, &QTimer::timeout, this, &TovixExoNpuzzleAudiorecorder::preparationFinished);
    connect(&recordingTimer, &QTimer::timeout, this, &TovixExoNpuzzleAudiorecorder::recordingTimeUp);
    connect(&countdownTimer, &QTimer::timeout, this, &TovixExoNpuzzleAudiorecorder::updateRecordingStatus);
    connect(&stopTimeoutTimer, &QTimer::timeout, this, &TovixExoNpuzzleAudiorecorder::stopTimedOut);
}

TovixExoNpuzzleAudiorecorder::~TovixExoNpuzzleAudiorecorder()
{
    // In the Closing phase the device has already been told to stop, so only a running recording
    // needs it here.
    if (phase == Phase::Recording)
        device->stop();
    // The device goes first, while all that a late report of it could reach
    // is still here; nothing is trained any more.
    phase = Phase::Idle;
    // Left to the order of the members, the timers, which are declared after device, would be
    // destroyed before it.
    device.reset();
}

// The result is ignored in these four slots: a refused name stays visible in its line while the
// module keeps its previous one. A line exists only for an index below iNumVowels.
void TovixExoNpuzzleAudiorecorder::changeFileNameOfReferenceFileA() { changeFilename(apFileName[0]->text(), 0); }
void TovixExoNpuzzleAudiorecorder::changeFileNameOfReferenceFileI() { changeFilename(apFileName[1]->text(), 1); }
void TovixExoNpuzzleAudiorecorder::changeFileNameOfReferenceFileO() { changeFilename(apFileName[2]->text(), 2); }
void TovixExoNpuzzleAudiorecorder::changeFileNameOfReferenceFileU() { changeFilename(apFileName[3]->text(), 3); }

// Tests everything before the first write, so a refused name leaves the module's name untouched.
bool TovixExoNpuzzleAudiorecorder::changeFilename(QString qNewFilename, T_INT iVowel)
{
    if (iVowel < 0 || iVowel >= iNumVowels)
        return false;
    // The suffix is what follows the last dot, compared with case: "a.b.wav" passes, "a.WAV" does
    // not. A name without a folder is taken relative to the current directory.
    const QFileInfo info(qNewFilename);
    const QByteArray name = qNewFilename.toLocal8Bit();
    // A name the module cannot hold whole, or with control characters (it
    // is written into npuzzle.ini), is not taken over either.
    bool bControl = false;
    // Where char is signed, a byte of an encoded umlaut such as 0xC3 is -61 and would pass for a
    // control character; as unsigned it is 195.
    for (char c : name)
        bControl |= static_cast<unsigned char>(c) < 0x20;
    if (info.suffix() != "wav" || !info.absoluteDir().exists() || name.size() > TOVIX_NPUZZLE_NAME_SIZE - 1 ||
        bControl)
        return false;
    // The buffer must hold TOVIX_NPUZZLE_NAME_SIZE bytes. The test above allows one less, which
    // leaves room for the terminating zero.
    std::memcpy(psVowelRecognition->ppcWaveFileName[iVowel], name.constData(), static_cast<size_t>(name.size()));
    psVowelRecognition->ppcWaveFileName[iVowel][name.size()] = '\0';
    return true;
}

void TovixExoNpuzzleAudiorecorder::browseReferenceFilename(int iVowel)
{
    if (iVowel < 0 || iVowel >= iNumVowels)
        return;
    const QString sStart = QFileInfo(apFileName[iVowel]->text()).absolutePath();
    const QString sFile = tovixChooseSaveFile(this, "Select File", sStart, "Audio File (*.wav)");
    if (sFile.isEmpty())
        return;
    // setText() does not raise returnPressed, so the module has to be given the name in a separate
    // step.
    apFileName[iVowel]->setText(sFile);
    changeFilename(sFile, iVowel);
}

// Begins a round only from Idle; clicks during a countdown, a recording or a pending training are
// ignored.
void TovixExoNpuzzleAudiorecorder::initializeReferenceFileRecording(int iVowel)
{
    if (iVowel < 0 || iVowel >= iNumVowels || phase != Phase::Idle)
        return;
    // The file recorded is the one trained afterwards.
    if (!changeFilename(apFileName[iVowel]->text(), iVowel))
    {
        pPreparationStatus->setText("The file name must end in \".wav\" and lie in an existing folder.");
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "N-puzzle recorder: %s cannot be recorded (a .wav file in an "
                                                    "existing folder is needed).",
                             apFileName[iVowel]->text().toLocal8Bit().constData());
        return;
    }
    iVowelIndex = iVowel;
    phase = Phase::Preparing;
    // Whole seconds only: a preparation of 2500 ms counts from 2.
    iCountdown = iPreparationTimeMs / 1000;
    // This text is also a state: updateRecordingStatus() and updateRecordingStatusDescription()
    // compare the label with it to tell the preparation from the recording.
    pPreparationStatus->setText(sStartingIn);
    pPreparationCountdown->setText(QString::number(iCountdown));
    pHourglass->show();
    preparationTimer.start();
    countdownTimer.start();
}

void TovixExoNpuzzleAudiorecorder::updateRecordingStatus()
{
    // (A recording that runs on past its length stays at 0.)
    iCountdown = std::max(iCountdown - 1, 0);
    if (pPreparationStatus->text() == sStartingIn)
        pPreparationCountdown->setText(QString::number(iCountdown));
    else
        pRecordingCountdown->setText(QString::number(iCountdown));
}

// Moves the labels one step on. While the preparation text stands it shows the recording; in every
// other case it returns to the prompt, so a further call there changes nothing.
void TovixExoNpuzzleAudiorecorder::updateRecordingStatusDescription()
{
    if (pPreparationStatus->text() == sStartingIn)
    {
        pPreparationStatus->clear();
        pPreparationCountdown->clear();
        pHourglass->hide();
        iCountdown = iRecordingTimeMs / 1000;
        pRecordingStatus->setText(sStoppingIn);
        pRecordingCountdown->setText(QString::number(iCountdown));
        pMicrophone->show();
    }
    else
    {
        pPreparationStatus->setText(sSelectVowel);
        pRecordingStatus->clear();
        pRecordingCountdown->clear();
        pMicrophone->hide();
    }
}

void TovixExoNpuzzleAudiorecorder::preparationFinished()
{
    if (phase != Phase::Preparing)
        return;
    // Already expired when the timer brought us here, but still running when the slot is called
    // directly.
    preparationTimer.stop();
    // Starting a running timer begins its period anew, so the first tick of the recording comes a
    // full second from now.
    countdownTimer.start();
    iLateStartMs = 0;
    recordingTimer.start(iRecordingTimeMs);
    updateRecordingStatusDescription();
    phase = Phase::Recording;
    QString sError;
    // Timers and labels were switched before the device was tried, so a refusal has to undo them.
    // The preparation text is already cleared, so the second label update leads back to the
    // prompt.
    if (!device->start(apFileName[iVowelIndex]->text(), iSampleRate, &sError))
    {
        countdownTimer.stop();
        recordingTimer.stop();
        phase = Phase::Idle;
        updateRecordingStatusDescription();
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "N-puzzle recorder: the recording could not start (%s).",
                             sError.toLocal8Bit().constData());
    }
}

void TovixExoNpuzzleAudiorecorder::recordingTimeUp()
{
    if (phase != Phase::Recording)
        return;
    // The platform's recorder writes its first samples some 100 ms after
    // the start, and half a second later on a busy machine: the recording
    // runs on until the file holds its full length, for at most one length
    // more (a recorder that writes nothing is stopped then).
    const qint64 iRecordedMs = device->recordedMs();
    // A negative value means that the device cannot tell, and the recording then ends on time.
    if (iRecordedMs >= 0 && iRecordedMs < iRecordingTimeMs && iLateStartMs < iRecordingTimeMs)
    {
        // With a length of 2000 ms and 1900 ms in the file, the recording runs 100 ms more. A
        // device that stays at 0 gets min(2000, 2000) once; iLateStartMs is then 2000 and the next
        // timeout ends it. The second operand keeps the sum within one length.
        const int iRestMs = std::min(int(iRecordingTimeMs - iRecordedMs), iRecordingTimeMs - iLateStartMs);
        iLateStartMs += iRestMs;
        recordingTimer.start(iRestMs);
        return;
    }
    recordingFinished();
}

void TovixExoNpuzzleAudiorecorder::recordingFinished()
{
    if (phase != Phase::Recording)
        return;
    // Needed when the recording is ended before its time: the timer would otherwise still be
    // running.
    recordingTimer.stop();
    device->stop();
    countdownTimer.stop();
    updateRecordingStatusDescription();
    // The training reads the file: processing is asked to stop only once
    // the device has finished it.
    phase = Phase::Closing;
    // The timer starts before the device is asked, because the device may answer within the call.
    // Started afterwards, it would run for a wait that is already over.
    stopTimeoutTimer.start(iStopTimeoutMs);
    device->notifyWhenClosed([this](bool bComplete) { recordingClosed(bComplete); });
}

void TovixExoNpuzzleAudiorecorder::recordingClosed(bool bComplete)
{
    // Drops a report that arrives after stopTimedOut() has given up on the file.
    if (phase != Phase::Closing)
        return;
    stopTimeoutTimer.stop();
    if (bComplete)
    {
        stopTovixProcessing();
        return;
    }
    phase = Phase::Idle;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "N-puzzle recorder: the recording of vowel %c could not be finished; it is not trained.",
                         "AIOU"[iVowelIndex]);
    emit codebookUpdated(iVowelIndex, -1);
}

// The text in the line is not taken over here, unlike at the start of a recording.
void TovixExoNpuzzleAudiorecorder::selectExistingFile(int iVowel)
{
    if (iVowel < 0 || iVowel >= iNumVowels || phase != Phase::Idle)
        return;
    iVowelIndex = iVowel;
    stopTovixProcessing();
}

void TovixExoNpuzzleAudiorecorder::stopTovixProcessing()
{
    // Set before the request goes out, so that a setProcessingRunning(false) arriving during the
    // call is already accepted. A second one, queued below, then finds Idle and only stores the
    // flag.
    phase = Phase::WaitingForStop;
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    if (!bProcessingRunning)
    {
        // Nothing runs: the training may start once this click is done.
        QTimer::singleShot(0, this, [this] { setProcessingRunning(false); });
        return;
    }
    // The timer that watched the closing of the file starts afresh, so each of the two waits has
    // the full iStopTimeoutMs.
    stopTimeoutTimer.start(iStopTimeoutMs);
}

// The state is stored in every phase, since stopTovixProcessing() depends on it later. Only a stop
// reported while the page waits for one leads to training.
void TovixExoNpuzzleAudiorecorder::setProcessingRunning(bool bRunning)
{
    bProcessingRunning = bRunning;
    if (bRunning || phase != Phase::WaitingForStop)
        return;
    stopTimeoutTimer.stop();
    phase = Phase::Idle;
    updateCodebook();
    // Processing is asked to start even when the training was refused, and also when it was not
    // running before.
    startTovixProcessing();
}

// One timer serves two waits, and the phase tells which one ran out. Back in Idle, a late report
// of the device or of the stop no longer starts a training.
void TovixExoNpuzzleAudiorecorder::stopTimedOut()
{
    if (phase == Phase::Closing)
    {
        phase = Phase::Idle;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "N-puzzle recorder: the recording of vowel %c was not finished within %d s; it is not "
                             "trained.",
                             "AIOU"[iVowelIndex], iStopTimeoutMs / 1000);
        emit codebookUpdated(iVowelIndex, -1);
        return;
    }
    if (phase != Phase::WaitingForStop)
        return;
    phase = Phase::Idle;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "N-puzzle recorder: processing did not stop within %d s; vowel %c is not retrained.",
                         iStopTimeoutMs / 1000, "AIOU"[iVowelIndex]);
    emit codebookUpdated(iVowelIndex, -1);
}

// Must run while processing is stopped, as setProcessingRunning() ensures. The signal goes out for
// a refused training too, with the non-zero result.
void TovixExoNpuzzleAudiorecorder::updateCodebook()
{
    const int iResult = TovixAlgCoreLogoParkSpeechtherapyNpuzzleTrainEntry(psNpuzzle, iVowelIndex);
    if (iResult != 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "N-puzzle recorder: vowel %c is not retrained from %s; its "
                                                    "previous entry is kept.",
                             "AIOU"[iVowelIndex], psVowelRecognition->ppcWaveFileName[iVowelIndex]);
    emit codebookUpdated(iVowelIndex, iResult);
}

void TovixExoNpuzzleAudiorecorder::startTovixProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Start"); }

void TovixExoNpuzzleAudiorecorder::resizeEvent(QResizeEvent* pEvent) { QGroupBox::resizeEvent(pEvent); }
