#ifndef TOVIX_EXO_MEDICAL_EXO_NPUZZLE_RECORDER_H
#define TOVIX_EXO_MEDICAL_EXO_NPUZZLE_RECORDER_H
// The "Recorder" page of the n-puzzle game window: a new reference
// recording of a vowel (countdown, recording) or an existing wave file, then
// the retraining of that vowel's codebook entry in the n-puzzle module.
//
// The retraining uses the module's buffers, which the processing thread
// uses while it runs: the page asks for "Tovix.System.Stop" and trains only
// once processing has stopped (setProcessingRunning(false), from the
// window's stop hook; at once when it was not running).  When the stop does
// not come within iStopTimeoutMs, nothing is trained, processing is not
// restarted and the user is told.  After the training it asks for
// "Tovix.System.Start".  Nothing runs on the processing thread while the
// entry is written, so the processing sees the new entry whole.
//
// The name typed in a vowel's line is taken over into the module when the
// recording starts (not only on the return key), so the training reads the
// file just recorded.  The recording goes through a small device interface:
// Qt Multimedia's audio recorder in the program, a stand-in in tests.  A
// recorder may finish its file after stop() has returned (GStreamer writes
// the last samples and the WAV header's sizes once the end of the stream
// has passed through its pipeline, and reports it on the event loop): the
// page asks for the stop of processing only once the device reports the
// file closed, and trains nothing from a file that was not finished.

#include <QGroupBox>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/runtime/types.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QResizeEvent;
struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle;
struct tTovixAlgCoreLogoParkNpuzzleVowelrecognition;

class TovixExoNpuzzleRecorderDevice
{
public:
    virtual ~TovixExoNpuzzleRecorderDevice() = default;
    // Starts a mono PCM recording at iSampleRate into sFile; false with a
    // reason when it cannot start.
    virtual bool start(const QString& sFile, int iSampleRate, QString* psError) = 0;
    // Ends the recording.
    virtual void stop() = 0;
    // How much of the recording has reached the file so far, in ms; -1 when
    // the device cannot tell (the default).
    virtual qint64 recordedMs() const { return -1; }
    // After stop(): onClosed(true) once the file is complete, onClosed(false)
    // when it could not be finished.  It runs on the GUI thread, at once when
    // stop() closed the file itself (the default), else from the event loop.
    virtual void notifyWhenClosed(std::function<void(bool bComplete)> onClosed) { onClosed(true); }
};

// The platform's audio recorder (default input, mono, uncompressed PCM in a
// WAV container; the sample size is the platform's).
std::unique_ptr<TovixExoNpuzzleRecorderDevice> exoNpuzzleQtRecorder();

class TovixExoNpuzzleAudiorecorder : public QGroupBox
{
    Q_OBJECT
public:
    // pDevice null: the platform's recorder.
    TovixExoNpuzzleAudiorecorder(const QString& sTitle, QWidget* pParent, int iSpacing,
                                 tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psNpuzzle,
                                 std::unique_ptr<TovixExoNpuzzleRecorderDevice> pDevice = nullptr,
                                 bool bProcessingRunning = false);
    ~TovixExoNpuzzleAudiorecorder() override;

    enum class Phase
    {
        Idle,
        Preparing,
        Recording,
        Closing,  // the device finishes the file
        WaitingForStop,
    };

    int iSpacing;
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psNpuzzle;
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVowelRecognition;
    std::unique_ptr<TovixExoNpuzzleRecorderDevice> device;
    int iNumVowels = 4;
    int iVowelIndex = 0;
    int iCountdown = 0;
    int iRecordingTimeMs = 0;
    int iPreparationTimeMs = 0;
    // How long the recording ran past its length because the device began
    // to write late; at most iRecordingTimeMs.
    int iLateStartMs = 0;
    int iStopTimeoutMs = 10000;
    int iSampleRate = 0;
    Phase phase = Phase::Idle;
    bool bProcessingRunning = false;
    QLineEdit* apFileName[4] = {};
    QButtonGroup* pBrowseButtons = nullptr;
    QButtonGroup* pRecordButtons = nullptr;
    QButtonGroup* pSelectButtons = nullptr;
    QLabel* pPreparationStatus = nullptr;
    QLabel* pPreparationCountdown = nullptr;
    QLabel* pHourglass = nullptr;
    QLabel* pRecordingStatus = nullptr;
    QLabel* pRecordingCountdown = nullptr;
    QLabel* pMicrophone = nullptr;
    QTimer preparationTimer;
    QTimer recordingTimer;
    QTimer countdownTimer;
    QTimer stopTimeoutTimer;  // also bounds the wait for the file to be closed
    const QString sSelectVowel = "Please select a vowel to record.";
    const QString sStartingIn = "Starting recording in: ";
    const QString sStoppingIn = "Stopping recording in: ";

signals:
    // The training of vowel iVowel ended: 0 trained, 1 refused, -1 not run
    // (processing did not stop, or the recording was not finished).
    void codebookUpdated(int iVowel, int iResult);

public slots:
    void startProcessing() {}
    void stopProcessing() {}
    // From the window's start and stop hooks: the state of processing.
    void setProcessingRunning(bool bRunning);
    // The ends of the three timers (public so that tests step through them).
    void preparationFinished();
    // The recording's time is up: it ends, or runs on while the device's
    // file does not yet hold the full length.
    void recordingTimeUp();
    // Ends the recording now.
    void recordingFinished();
    void updateRecordingStatus();

    void changeFileNameOfReferenceFileA();
    void changeFileNameOfReferenceFileI();
    void changeFileNameOfReferenceFileO();
    void changeFileNameOfReferenceFileU();
    // True when the name was taken over into the module.
    bool changeFilename(QString qNewFilename, T_INT iVowel);
    void browseReferenceFilename(int iVowel);
    void initializeReferenceFileRecording(int iVowel);
    void updateRecordingStatusDescription();
    void selectExistingFile(int iVowel);
    void stopTovixProcessing();
    void startTovixProcessing();
    void updateCodebook();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void stopTimedOut();
    void recordingClosed(bool bComplete);
};

#endif
