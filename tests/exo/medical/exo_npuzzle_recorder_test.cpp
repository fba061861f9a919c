// The reference vowel recorder over a real n-puzzle module and a stand-in
// recording device: the countdowns, the typed name taken over when the
// recording starts, "Tovix.System.Stop" asked for, the training held back
// until processing has stopped, the entry then equal to the independent
// model's training of the new file (1e-3 dB on the bands that decide),
// "Tovix.System.Start" asked for; a stop that never comes, a file at a rate
// the module cannot train and names that cannot be used; a device that
// finishes its file late, or not at all; unfinished and cut files; Browse,
// the Return key and a second recording while one runs.  And the program's
// own device (Qt Multimedia's recorder on its GStreamer back end) recording
// from the JACK dummy server a tone a JACK client of the test plays, closed
// while it records or finishes, stopped early, and on a 48 kHz server.
#include "exo/medical/exo_npuzzle_recorder.h"

#include "app/tabs/chooser_fixture.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "io/jack_test_server.h"
#include "scoped_env.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QAudioRecorder>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::mutex gRecorderRequestsLock;
std::vector<std::string> gRecorderRequests;

void captureRecorderRequest(const char* pcText)
{
    std::lock_guard<std::mutex> lock(gRecorderRequestsLock);
    gRecorderRequests.push_back(pcText);
}

// The recorded file as it is at the moment the stop of processing is asked
// for (the training may read it from then on).
std::string gStopSnapshotSource;
std::string gStopSnapshotCopy;

void captureRecorderRequestWithSnapshot(const char* pcText)
{
    if (std::string(pcText) == "Tovix.System.Stop")
        QFile::copy(QString::fromStdString(gStopSnapshotSource), QString::fromStdString(gStopSnapshotCopy));
    captureRecorderRequest(pcText);
}

std::vector<std::string> recorderRequests()
{
    std::lock_guard<std::mutex> lock(gRecorderRequestsLock);
    return gRecorderRequests;
}

// Writes a prepared synthetic vowel where the recording was asked to go.
class FakeVowelRecorder : public TovixExoNpuzzleRecorderDevice
{
public:
    explicit FakeVowelRecorder(std::string source) : sSource(std::move(source)) {}
    bool start(const QString& sFile, int iRate, QString*) override
    {
        sFileName = sFile;
        iSampleRate = iRate;
        bRecording = true;
        return true;
    }
    void stop() override
    {
        bRecording = false;
        ++iStops;
        QFile::remove(sFileName);
        QFile::copy(QString::fromStdString(sSource), sFileName);
    }
    std::string sSource;
    QString sFileName;
    int iSampleRate = 0;
    int iStops = 0;
    bool bRecording = false;
};

// A device that finishes its file only when the test says so (as a
// recorder that writes the header's sizes at the end of the stream).
class LateClosingRecorder : public FakeVowelRecorder
{
public:
    using FakeVowelRecorder::FakeVowelRecorder;
    void notifyWhenClosed(std::function<void(bool)> onGivenClosed) override { onClosed = std::move(onGivenClosed); }
    std::function<void(bool)> onClosed;
};

// A JACK client that plays a sine of fAmplitude at fFrequencyHz on its one
// output, and connects it to the inputs of the recorder's JACK source.
class JackTone
{
public:
    JackTone(const std::string& server, float fGivenAmplitude, float fGivenFrequencyHz)
        : fAmplitude(fGivenAmplitude), fFrequencyHz(fGivenFrequencyHz)
    {
        jack_status_t status;
        psClient = jack_client_open("tovix_npuzzle_tone", jack_options_t(JackNoStartServer | JackServerName), &status,
                                    server.c_str());
        if (psClient == nullptr)
            return;
        fRate = float(jack_get_sample_rate(psClient));
        psPort = jack_port_register(psClient, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(psClient, &JackTone::process, this);
        if (psPort == nullptr || jack_activate(psClient) != 0)
        {
            jack_client_close(psClient);
            psClient = nullptr;
        }
    }
    ~JackTone()
    {
        if (psClient != nullptr)
            jack_client_close(psClient);
    }
    bool isOpen() const { return psClient != nullptr; }
    // Connects the tone to every input of a GStreamer JACK source ("...:in_
    // audio_src...") on the server, ours and those of other test processes
    // recording there (their tests do not look at what they record); the
    // number of inputs it now feeds.
    int connectToRecorder()
    {
        int iConnected = 0;
        const char** ppcPorts = jack_get_ports(psClient, "audio_src", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        for (int i = 0; ppcPorts != nullptr && ppcPorts[i] != nullptr; ++i)
        {
            const int iResult = jack_connect(psClient, jack_port_name(psPort), ppcPorts[i]);
            iConnected += (iResult == 0 || iResult == EEXIST) ? 1 : 0;
        }
        jack_free(ppcPorts);
        return iConnected;
    }
    float fRate = 0.0f;

private:
    static int process(jack_nframes_t n, void* pvTone)
    {
        auto* pTone = static_cast<JackTone*>(pvTone);
        auto* pf = static_cast<float*>(jack_port_get_buffer(pTone->psPort, n));
        const double dStep = 2.0 * M_PI * double(pTone->fFrequencyHz) / double(pTone->fRate);
        for (jack_nframes_t i = 0; i < n; ++i)
        {
            pf[i] = pTone->fAmplitude * float(std::sin(pTone->dPhase));
            pTone->dPhase = std::fmod(pTone->dPhase + dStep, 2.0 * M_PI);
        }
        return 0;
    }
    jack_client_t* psClient = nullptr;
    jack_port_t* psPort = nullptr;
    float fAmplitude;
    float fFrequencyHz;
    double dPhase = 0.0;
};

const double kRecorderFeatureTolDb = 1e-3;

class NpuzzleRecorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        {
            std::lock_guard<std::mutex> lock(gRecorderRequestsLock);
            gRecorderRequests.clear();
        }
        TovixAlgCoreSetGuiRequestReceiver(&captureRecorderRequest);
        python("refs " + folder + " 11025");
        ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(root, profiler, "NPuzzle", "N-puzzle",
                                                          "ParksigproParkSpeechThera", 64, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
        for (int i = 0; i < 4; i++)
            std::snprintf(ps->psVowelRecognition->ppcWaveFileName[i], TOVIX_NPUZZLE_NAME_SIZE, "%s",
                          (folder + "audiofiles/reference_" + char(std::tolower("AIOU"[i])) + "_44k1.wav").c_str());
        TovixAlgCoreLogoParkSpeechtherapyNpuzzleBuildCodebook(ps);
        ASSERT_EQ(ps->psVowelRecognition->bCodebookTrained, 1);
    }
    void TearDown() override
    {
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(ps), 0);
        }
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        globals.reset();
    }
    std::string python(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_SOURCE_DIR "/tests/core/medsigpro/logo/npuzzle_ref.py");
        EXPECT_FALSE(script.empty());
        return runPythonScript(script, folder + "npuzzle_ref.py", args);
    }
    std::vector<float> entry(int iVowel) const
    {
        const float* pf = ps->psVowelRecognition->ppfCodebook[iVowel];
        return std::vector<float>(pf, pf + ps->iNumberOfMelBands);
    }
    // The JACK server the platform's recorder can record from here, or ""
    // and the reason.  JACK clients do not start a server of their own for
    // the rest of the test.
    std::string realDeviceServer(std::string* psReason)
    {
        noServerStart.reset(new ScopedEnv("JACK_NO_START_SERVER", "1"));
        const std::string server = jackTestServer(psReason);
        if (server.empty())
            return "";
        if (!QAudioRecorder().isAvailable())
        {
            *psReason = "Qt Multimedia offers no audio recorder here (its GStreamer back end, "
                        "libqt5multimedia5-plugins, is missing)";
            return "";
        }
        // GStreamer's JACK source (gst-plugins-good), asked of GStreamer
        // where its inspector is installed, else looked for among its
        // plug-ins.
        std::string sOut;
        if (runCommand("if command -v gst-inspect-1.0 >/dev/null 2>&1; then gst-inspect-1.0 jackaudiosrc "
                       ">/dev/null 2>&1; else ls /usr/lib/*/gstreamer-1.0/libgstjack.so "
                       "/usr/lib/gstreamer-1.0/libgstjack.so 2>/dev/null | grep -q .; fi",
                       &sOut) != 0)
        {
            *psReason = "GStreamer's JACK source jackaudiosrc (gst-plugins-good) is not available";
            return "";
        }
        return server;
    }
    // Records vowel iVowel into sFile with the page's own timers; true once
    // the platform's recorder runs.
    static bool startRealRecording(TovixExoNpuzzleAudiorecorder& recorder, int iVowel, const std::string& sFile)
    {
        recorder.apFileName[iVowel]->setText(QString::fromStdString(sFile));
        recorder.pRecordButtons->button(iVowel)->click();
        return QTest::qWaitFor([&] { return recorder.phase != TovixExoNpuzzleAudiorecorder::Phase::Preparing; },
                               10000) &&
               recorder.phase == TovixExoNpuzzleAudiorecorder::Phase::Recording;
    }
    // From now on sFile is copied to sCopy when "Tovix.System.Stop" is
    // asked for.
    static void copyAtStopRequest(const std::string& sFile, const std::string& sCopy)
    {
        gStopSnapshotSource = sFile;
        gStopSnapshotCopy = sCopy;
        TovixAlgCoreSetGuiRequestReceiver(&captureRecorderRequestWithSnapshot);
    }
    // What the independent reader finds in a recorded file.
    struct RecordedWav
    {
        int iTag = 0, iChannels = 0, iRate = 0, iBits = 0, iFrames = 0, bSizesFinal = 0, iOnset = -1;
        double dRms = 0.0, dFrequency = 0.0;
    };
    RecordedWav readRecordedWav(const std::string& sFile)
    {
        const std::string script = readFileBytes(TOVIX_SOURCE_DIR "/tests/exo/medical/recorded_wav_check.py");
        EXPECT_FALSE(script.empty());
        std::istringstream line(runPythonScript(script, folder + "recorded_wav_check.py", sFile));
        RecordedWav wav;
        line >> wav.iTag >> wav.iChannels >> wav.iRate >> wav.iBits >> wav.iFrames >> wav.bSizesFinal >> wav.iOnset >>
            wav.dRms >> wav.dFrequency;
        return wav;
    }
    // Entry iVowel against the independent model's training of sWav.
    void expectEntryOfModel(int iVowel, const std::string& sWav)
    {
        python("train " + sWav + " " + folder + "entry.f32 16");
        const std::vector<float> ref = readRawValues<float>(folder + "entry.f32");
        ASSERT_EQ(ref.size(), 16u);
        const std::vector<float> after = entry(iVowel);
        for (int b = 0; b < 16; b++)
        {
            // Bands far below the band mean carry the transform's rounding
            // (see the module's own tests); the ones within 20 dB decide.
            const double dTol = ref[size_t(b)] >= -20.0
                                    ? kRecorderFeatureTolDb
                                    : kRecorderFeatureTolDb + 2e-4 * std::pow(10.0, -ref[size_t(b)] / 20.0);
            EXPECT_NEAR(after[size_t(b)], ref[size_t(b)], dTol) << "band " << b;
        }
    }

    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedGlobals> globals;
    std::unique_ptr<ScopedEnv> noServerStart;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = nullptr;
};
}  // namespace

// A new recording of A: countdowns 3 and 2 one step a second, the recording
// at the module's input rate into the typed name, Stop asked for, no
// training before processing has stopped, then the entry of the new file
// and Start.
TEST_F(NpuzzleRecorder, RecordingRetrainsAfterProcessingStopped)
{
    python("synth " + folder + "source_o.wav O 11025 2.0 0 inf 17");
    auto* pDevice = new FakeVowelRecorder(folder + "source_o.wav");
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps, std::unique_ptr<TovixExoNpuzzleRecorderDevice>(pDevice),
                                          true);
    EXPECT_EQ(recorder.iPreparationTimeMs, 3000);
    EXPECT_EQ(recorder.iRecordingTimeMs, 2000);
    EXPECT_EQ(recorder.pPreparationStatus->text(), "Please select a vowel to record.");
    const std::vector<float> before = entry(0);
    const std::string sNew = folder + "new_a.wav";
    recorder.apFileName[0]->setText(QString::fromStdString(sNew));  // no return key
    recorder.pRecordButtons->button(0)->click();
    EXPECT_STREQ(ps->psVowelRecognition->ppcWaveFileName[0], sNew.c_str());
    EXPECT_EQ(recorder.pPreparationStatus->text(), "Starting recording in: ");
    EXPECT_EQ(recorder.pPreparationCountdown->text(), "3");
    EXPECT_FALSE(recorder.pHourglass->isHidden());
    EXPECT_TRUE(recorder.preparationTimer.isActive());
    EXPECT_EQ(recorder.preparationTimer.interval(), 3000);
    EXPECT_EQ(recorder.countdownTimer.interval(), 1000);
    recorder.updateRecordingStatus();
    EXPECT_EQ(recorder.pPreparationCountdown->text(), "2");
    recorder.updateRecordingStatus();
    recorder.preparationFinished();
    EXPECT_TRUE(pDevice->bRecording);
    EXPECT_EQ(pDevice->sFileName.toStdString(), sNew);
    EXPECT_EQ(pDevice->iSampleRate, 44100);
    EXPECT_EQ(recorder.pRecordingStatus->text(), "Stopping recording in: ");
    EXPECT_EQ(recorder.pRecordingCountdown->text(), "2");
    EXPECT_TRUE(recorder.pHourglass->isHidden());
    EXPECT_FALSE(recorder.pMicrophone->isHidden());
    recorder.updateRecordingStatus();
    EXPECT_EQ(recorder.pRecordingCountdown->text(), "1");

    QSignalSpy updated(&recorder, &TovixExoNpuzzleAudiorecorder::codebookUpdated);
    recorder.recordingFinished();
    EXPECT_EQ(pDevice->iStops, 1);
    EXPECT_EQ(recorder.pPreparationStatus->text(), "Please select a vowel to record.");
    EXPECT_TRUE(recorder.pMicrophone->isHidden());
    EXPECT_EQ(recorderRequests(), std::vector<std::string>{"Tovix.System.Stop"});
    // Processing still runs: nothing is trained yet, however long it takes.
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(entry(0), before);
    EXPECT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::WaitingForStop);

    recorder.setProcessingRunning(false);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(1).toInt(), 0);
    EXPECT_EQ(recorderRequests(), (std::vector<std::string>{"Tovix.System.Stop", "Tovix.System.Start"}));
    expectEntryOfModel(0, sNew);
    EXPECT_NE(entry(0), before);
    // The training left the running settings as they were.
    EXPECT_EQ(ps->bSampleRateConverterEnabled, 1);
    EXPECT_EQ(ps->fSmoothingConstant, 0.5f);
    EXPECT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Idle);
}

// "Select existing file" while processing is stopped trains at once from the
// current name; a file at a rate the module cannot train is reported at
// level 2 and its entry kept.
TEST_F(NpuzzleRecorder, ExistingFilesAndUnusableRates)
{
    python("synth " + folder + "third_rate.wav I 22050 0.5 0 inf 3");
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps,
                                          std::unique_ptr<TovixExoNpuzzleRecorderDevice>(new FakeVowelRecorder("")),
                                          false);
    QSignalSpy updated(&recorder, &TovixExoNpuzzleAudiorecorder::codebookUpdated);
    recorder.pSelectButtons->button(0)->click();
    ASSERT_TRUE(updated.wait(2000));
    EXPECT_EQ(updated.at(0).at(0).toInt(), 0);
    EXPECT_EQ(updated.at(0).at(1).toInt(), 0);

    const std::vector<float> before = entry(1);
    recorder.apFileName[1]->setText(QString::fromStdString(folder + "third_rate.wav"));
    recorder.changeFileNameOfReferenceFileI();
    MessageCapture messages;
    recorder.pSelectButtons->button(1)->click();
    ASSERT_TRUE(updated.wait(2000));
    EXPECT_EQ(updated.at(1).at(1).toInt(), 1);
    EXPECT_TRUE(messages.contains("22050 Hz", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_TRUE(messages.contains("vowel I is not retrained", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_EQ(entry(1), before);
    EXPECT_EQ(recorderRequests(), (std::vector<std::string>{"Tovix.System.Stop", "Tovix.System.Start",
                                                            "Tovix.System.Stop", "Tovix.System.Start"}));
}

// A stop that never comes: nothing is trained, Start is not asked for, the
// user is told.
TEST_F(NpuzzleRecorder, NoTrainingWhenProcessingDoesNotStop)
{
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps,
                                          std::unique_ptr<TovixExoNpuzzleRecorderDevice>(new FakeVowelRecorder("")),
                                          true);
    recorder.iStopTimeoutMs = 20;
    const std::vector<float> before = entry(2);
    QSignalSpy updated(&recorder, &TovixExoNpuzzleAudiorecorder::codebookUpdated);
    MessageCapture messages;
    recorder.selectExistingFile(2);
    ASSERT_TRUE(updated.wait(2000));
    EXPECT_EQ(updated.at(0).at(1).toInt(), -1);
    EXPECT_TRUE(messages.contains("did not stop", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_EQ(entry(2), before);
    EXPECT_EQ(recorderRequests(), std::vector<std::string>{"Tovix.System.Stop"});
    // A late stop trains nothing any more.
    recorder.setProcessingRunning(false);
    EXPECT_EQ(updated.count(), 1);
}

// Names that cannot be used stay out of the module, and no recording starts
// under them.
TEST_F(NpuzzleRecorder, NamesThatCannotBeUsed)
{
    auto* pDevice = new FakeVowelRecorder("");
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps, std::unique_ptr<TovixExoNpuzzleRecorderDevice>(pDevice),
                                          false);
    const std::string sKept = ps->psVowelRecognition->ppcWaveFileName[3];
    for (const std::string& sName : {folder + "u.mp3", folder + "missing/u.wav", folder + "u\r\nbActive = 0.wav",
                                     folder + std::string(300, 'x') + ".wav"})
    {
        EXPECT_FALSE(recorder.changeFilename(QString::fromStdString(sName), 3)) << sName;
        EXPECT_EQ(std::string(ps->psVowelRecognition->ppcWaveFileName[3]), sKept);
    }
    MessageCapture messages;
    recorder.apFileName[3]->setText(QString::fromStdString(folder + "u.mp3"));
    recorder.pRecordButtons->button(3)->click();
    EXPECT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Idle);
    EXPECT_FALSE(recorder.preparationTimer.isActive());
    EXPECT_TRUE(messages.contains("cannot be recorded", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_TRUE(recorderRequests().empty());
    // Return in a line with a usable name takes it over.
    recorder.apFileName[3]->setText(QString::fromStdString(folder + "u_new.wav"));
    recorder.changeFileNameOfReferenceFileU();
    EXPECT_EQ(std::string(ps->psVowelRecognition->ppcWaveFileName[3]), folder + "u_new.wav");
}

// Frames run on a thread of their own until the stop the recorder asks for
// is served: the training comes only after that thread has ended (the
// host's stop hook), so it never shares the module's buffers with a frame
// (the test is meant for the thread sanitizer as well).
TEST_F(NpuzzleRecorder, TrainingWaitsForFramesToEnd)
{
    python("synth " + folder + "source_u.wav U 11025 1.0 0 inf 5");
    std::atomic<bool> bStopAsked{false};
    std::atomic<int> iFrames{0};
    std::thread frames(
        [&]
        {
            std::vector<float> in(64);
            float* pIn = in.data();
            int n = 0;
            // At least 200 frames, then on until the stop is asked for.
            while (n < 200 || !bStopAsked.load())
            {
                for (int i = 0; i < 64; ++i)
                    in[size_t(i)] = 0.1f * std::sin(0.07f * float(n * 64 + i));
                TovixAlgCoreLogoParkSpeechtherapyNpuzzleProcess(ps, &pIn);
                iFrames.store(++n);
            }
        });
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps,
                                          std::unique_ptr<TovixExoNpuzzleRecorderDevice>(new FakeVowelRecorder("")),
                                          true);
    recorder.apFileName[3]->setText(QString::fromStdString(folder + "source_u.wav"));
    recorder.changeFileNameOfReferenceFileU();
    QSignalSpy updated(&recorder, &TovixExoNpuzzleAudiorecorder::codebookUpdated);
    recorder.selectExistingFile(3);
    ASSERT_EQ(recorderRequests(), std::vector<std::string>{"Tovix.System.Stop"});
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 0);
    // The stop is served: the frames end, then the host's stop hook.
    bStopAsked.store(true);
    frames.join();
    EXPECT_GE(iFrames.load(), 200);
    recorder.setProcessingRunning(false);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(1).toInt(), 0);
    expectEntryOfModel(3, folder + "source_u.wav");
    EXPECT_EQ(recorderRequests(), (std::vector<std::string>{"Tovix.System.Stop", "Tovix.System.Start"}));
}

// A recording its device left unfinished (the header's sizes still the
// placeholders GStreamer writes first, the tail not yet written) trains from
// the samples present, as a whole file of those samples would; a file cut
// inside its header is not read, and the module goes back to the vowel's
// default file.
TEST_F(NpuzzleRecorder, UnfinishedRecordingsAreReadSafely)
{
    python("synth " + folder + "whole_o.wav O 11025 1.0 0 inf 21");
    const std::string bytes = readFileBytes(folder + "whole_o.wav");
    ASSERT_GT(bytes.size(), 44u + 4000u);
    ASSERT_EQ(bytes.substr(36, 4), "data");
    const std::string present = bytes.substr(0, bytes.size() - 3000);
    std::string unfinished = present;
    unfinished.replace(4, 4, littleEndian32(0x7fff0000u));
    unfinished.replace(40, 4, littleEndian32(0x7fff0000u));
    writeFileBytes(folder + "unfinished_o.wav", unfinished);
    std::string whole = present;
    whole.replace(4, 4, littleEndian32(uint32_t(present.size() - 8)));
    whole.replace(40, 4, littleEndian32(uint32_t(present.size() - 44)));
    writeFileBytes(folder + "present_o.wav", whole);
    writeFileBytes(folder + "cut_o.wav", bytes.substr(0, 30));

    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps,
                                          std::unique_ptr<TovixExoNpuzzleRecorderDevice>(new FakeVowelRecorder("")),
                                          false);
    QSignalSpy updated(&recorder, &TovixExoNpuzzleAudiorecorder::codebookUpdated);
    recorder.apFileName[2]->setText(QString::fromStdString(folder + "unfinished_o.wav"));
    recorder.changeFileNameOfReferenceFileO();
    recorder.selectExistingFile(2);
    ASSERT_TRUE(updated.wait(2000));
    EXPECT_EQ(updated.at(0).at(1).toInt(), 0);
    expectEntryOfModel(2, folder + "present_o.wav");

    recorder.apFileName[2]->setText(QString::fromStdString(folder + "cut_o.wav"));
    recorder.changeFileNameOfReferenceFileO();
    MessageCapture messages;
    recorder.selectExistingFile(2);
    ASSERT_TRUE(updated.wait(2000));
    EXPECT_STREQ(ps->psVowelRecognition->ppcWaveFileName[2], ps->psVowelRecognition->ppcDefaultWaveFileName[2]);
    for (float f : entry(2))
        EXPECT_TRUE(std::isfinite(f));
}

// "Browse" asks for a file to save under "Select File", starting in the
// folder of the line's current name, and takes a chosen name over into the
// line and the module; a cancelled choice changes nothing.  The Return key
// in a line takes its name over.  A second recording while one runs is not
// started (its timers are not restarted).
TEST_F(NpuzzleRecorder, BrowseReturnKeyAndASecondRecording)
{
    auto* pDevice = new FakeVowelRecorder("");
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps, std::unique_ptr<TovixExoNpuzzleRecorderDevice>(pDevice),
                                          false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(recorder.apFileName[i]->maxLength(), 255);
    auto chooser = std::make_unique<ScopedChooser>();
    const std::vector<TovixChoiceRequest>& requests = chooser->requests;
    QString& sAnswer = chooser->answer;
    const std::string sKept = ps->psVowelRecognition->ppcWaveFileName[2];
    recorder.pBrowseButtons->button(2)->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, TovixChoiceKind::SaveFile);
    EXPECT_EQ(requests[0].title, "Select File");
    EXPECT_EQ(requests[0].filter, "Audio File (*.wav)");
    EXPECT_EQ(requests[0].start.toStdString(), folder + "audiofiles");
    EXPECT_EQ(recorder.apFileName[2]->text().toStdString(), sKept);
    EXPECT_EQ(std::string(ps->psVowelRecognition->ppcWaveFileName[2]), sKept);
    sAnswer = QString::fromStdString(folder + "chosen_o.wav");
    recorder.pBrowseButtons->button(2)->click();
    EXPECT_EQ(recorder.apFileName[2]->text(), sAnswer);
    EXPECT_EQ(std::string(ps->psVowelRecognition->ppcWaveFileName[2]), folder + "chosen_o.wav");
    sAnswer.clear();
    recorder.pBrowseButtons->button(2)->click();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].start.toStdString(), dir.path().toStdString());
    chooser.reset();

    recorder.apFileName[0]->setText(QString::fromStdString(folder + "typed_a.wav"));
    QTest::keyClick(recorder.apFileName[0], Qt::Key_Return);
    EXPECT_EQ(std::string(ps->psVowelRecognition->ppcWaveFileName[0]), folder + "typed_a.wav");

    recorder.pRecordButtons->button(0)->click();
    ASSERT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Preparing);
    recorder.updateRecordingStatus();
    EXPECT_EQ(recorder.pPreparationCountdown->text(), "2");
    recorder.apFileName[3]->setText(QString::fromStdString(folder + "second_u.wav"));
    recorder.pRecordButtons->button(3)->click();
    recorder.pSelectButtons->button(3)->click();
    EXPECT_EQ(recorder.iVowelIndex, 0);
    EXPECT_EQ(recorder.pPreparationCountdown->text(), "2");
    EXPECT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Preparing);
    EXPECT_NE(std::string(ps->psVowelRecognition->ppcWaveFileName[3]), folder + "second_u.wav");
    EXPECT_TRUE(recorderRequests().empty());
}

// A device that says how much of the recording its file holds, one figure
// per question (the last one repeated).
class LateStartingRecorder : public FakeVowelRecorder
{
public:
    LateStartingRecorder(std::string source, std::vector<qint64> recorded)
        : FakeVowelRecorder(std::move(source)), figures(std::move(recorded))
    {
    }
    qint64 recordedMs() const override
    {
        return figures[std::min(iAsked++, figures.size() - 1)];
    }
    std::vector<qint64> figures;
    mutable size_t iAsked = 0;
};

// A recorder that begins to write late runs on at the end of the recording
// until its file holds the full 2 s, for at most 2 s more; one that cannot
// tell is stopped at once.  The countdown stays at 0 while it runs on.
TEST_F(NpuzzleRecorder, ARecorderThatStartsLateRunsOnToTheFullLength)
{
    python("synth " + folder + "source_o.wav O 11025 1.0 0 inf 9");
    ASSERT_EQ(ps->psVowelRecognition->fileLengthInSeconds, 2);
    struct Case
    {
        const char* pcName;
        std::vector<qint64> recorded;
        std::vector<int> runOnMs;  // the waits before the stop
    };
    for (const Case& c : {Case{"cannot tell", {-1}, {}}, Case{"full length", {2000}, {}},
                          Case{"late by 0.5 s", {1500, 2000}, {500}},
                          Case{"late in two steps", {1900, 1990, 2004}, {100, 10}},
                          Case{"writes slowly", {500, 600, 700}, {1500, 500}}, Case{"writes nothing", {0}, {2000}}})
    {
        SCOPED_TRACE(c.pcName);
        auto* pDevice = new LateStartingRecorder(folder + "source_o.wav", c.recorded);
        TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps,
                                              std::unique_ptr<TovixExoNpuzzleRecorderDevice>(pDevice), false);
        recorder.apFileName[2]->setText(QString::fromStdString(folder + "late_o.wav"));
        recorder.initializeReferenceFileRecording(2);
        recorder.preparationFinished();
        ASSERT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Recording);
        EXPECT_EQ(recorder.recordingTimer.interval(), 2000);
        for (int iRunOnMs : c.runOnMs)
        {
            recorder.recordingTimeUp();
            EXPECT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Recording);
            EXPECT_EQ(pDevice->iStops, 0);
            EXPECT_TRUE(recorder.recordingTimer.isActive());
            EXPECT_EQ(recorder.recordingTimer.interval(), iRunOnMs);
            EXPECT_FALSE(recorder.pMicrophone->isHidden());
            for (int i = 0; i < 3; ++i)
                recorder.updateRecordingStatus();
            EXPECT_EQ(recorder.pRecordingCountdown->text(), "0");
        }
        recorder.recordingTimeUp();
        EXPECT_EQ(pDevice->iStops, 1);
        EXPECT_FALSE(recorder.recordingTimer.isActive());
        EXPECT_NE(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Recording);
        EXPECT_TRUE(recorder.pMicrophone->isHidden());
        // The next recording has its full length again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.phase == TovixExoNpuzzleAudiorecorder::Phase::Idle; }, 5000));
        recorder.initializeReferenceFileRecording(2);
        recorder.preparationFinished();
        EXPECT_EQ(recorder.recordingTimer.interval(), 2000);
    }
}

// The device finishes its file after stop() has returned: Stop is asked for
// only then.  A file that could not be finished, or that is not finished in
// time, is not trained and processing is not stopped.
TEST_F(NpuzzleRecorder, TrainingWaitsForTheRecordingToBeFinished)
{
    python("synth " + folder + "source_i.wav I 11025 1.0 0 inf 9");
    struct Case
    {
        const char* pcName;
        int iClose;  // 1 finished, 0 failed, -1 never
    };
    for (const Case& c : {Case{"finished late", 1}, Case{"failed", 0}, Case{"never finished", -1}})
    {
        SCOPED_TRACE(c.pcName);
        {
            std::lock_guard<std::mutex> lock(gRecorderRequestsLock);
            gRecorderRequests.clear();
        }
        auto* pDevice = new LateClosingRecorder(folder + "source_i.wav");
        TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps,
                                              std::unique_ptr<TovixExoNpuzzleRecorderDevice>(pDevice), false);
        recorder.iStopTimeoutMs = 20;
        const std::vector<float> before = entry(1);
        recorder.apFileName[1]->setText(QString::fromStdString(folder + "late_i.wav"));
        QSignalSpy updated(&recorder, &TovixExoNpuzzleAudiorecorder::codebookUpdated);
        MessageCapture messages;
        recorder.initializeReferenceFileRecording(1);
        recorder.preparationFinished();
        recorder.recordingFinished();
        EXPECT_EQ(pDevice->iStops, 1);
        EXPECT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Closing);
        EXPECT_TRUE(recorderRequests().empty());
        EXPECT_EQ(recorder.pPreparationStatus->text(), "Please select a vowel to record.");
        if (c.iClose >= 0)
            pDevice->onClosed(c.iClose == 1);
        ASSERT_TRUE(updated.count() > 0 || updated.wait(2000));
        if (c.iClose == 1)
        {
            EXPECT_EQ(updated.at(0).at(1).toInt(), 0);
            EXPECT_NE(entry(1), before);
            EXPECT_EQ(recorderRequests(), (std::vector<std::string>{"Tovix.System.Stop", "Tovix.System.Start"}));
            continue;
        }
        EXPECT_EQ(updated.at(0).at(1).toInt(), -1);
        EXPECT_EQ(entry(1), before);
        EXPECT_TRUE(recorderRequests().empty());
        EXPECT_TRUE(messages.contains("it is not trained", TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Idle);
        // A late report changes nothing.
        if (c.iClose < 0)
            pDevice->onClosed(true);
        EXPECT_EQ(updated.count(), 1);
        EXPECT_TRUE(recorderRequests().empty());
    }
}

// The program's own device records here: Qt Multimedia's recorder on its
// GStreamer back end takes the JACK source when a JACK server is reachable,
// and a JACK client of the test plays a 440 Hz tone of amplitude 0.5 into it.
// The page runs with the module's defaults on its own timers through the
// event loop: the countdown shows 3, 2, 1 before the recording and 2, 1
// during it.  The file as it is when the page asks for the stop of
// processing is already finished; an independent reader finds a WAV at the
// window's rate (44,100 Hz), mono, 2 s long (the recording runs on while
// the recorder's late start keeps it shorter; 2 % less for the last block,
// at most 5 % more), holding the tone (RMS 0.5/sqrt 2 within 1 %, 440 Hz
// within 2 Hz); then the entry is retrained from it.
TEST_F(NpuzzleRecorder, RealDeviceRecordsAToneFromJack)
{
    std::string sReason;
    const std::string server = realDeviceServer(&sReason);
    if (server.empty())
        GTEST_SKIP() << sReason;
    JackTone tone(server, 0.5f, 440.0f);
    ASSERT_TRUE(tone.isOpen()) << "the tone's JACK client could not open on " << server;
    ASSERT_EQ(ps->psVowelRecognition->preparationTimeInSeconds, 3);
    ASSERT_EQ(ps->psVowelRecognition->fileLengthInSeconds, 2);
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps, nullptr, true);
    // What each tick of the countdown shows (after the page's own slot).
    QStringList ticks;
    QObject::connect(&recorder.countdownTimer, &QTimer::timeout, [&] {
        ticks << (recorder.phase == TovixExoNpuzzleAudiorecorder::Phase::Preparing
                      ? "p" + recorder.pPreparationCountdown->text()
                      : "r" + recorder.pRecordingCountdown->text());
    });
    const std::string sFile = folder + "recorded_a.wav";
    copyAtStopRequest(sFile, folder + "recorded_a_at_stop.wav");
    const std::vector<float> before = entry(0);
    QSignalSpy updated(&recorder, &TovixExoNpuzzleAudiorecorder::codebookUpdated);
    MessageCapture messages;
    // The countdown as the click leaves it (after the page's own slot).
    QString sFirstCount;
    QObject::connect(recorder.pRecordButtons, &QButtonGroup::idClicked,
                     [&] { sFirstCount = recorder.pPreparationCountdown->text(); });
    ASSERT_TRUE(startRealRecording(recorder, 0, sFile)) << messages.dump();
    EXPECT_EQ(sFirstCount, "3");
    EXPECT_EQ(recorder.pRecordingStatus->text(), "Stopping recording in: ");
    EXPECT_EQ(recorder.pRecordingCountdown->text(), "2");
    EXPECT_FALSE(recorder.pMicrophone->isHidden());
    // Every recorder input on the server is fed as soon as it appears (the
    // first one seen may be another process's).
    QTimer connector;
    connector.setInterval(5);
    QObject::connect(&connector, &QTimer::timeout, [&] { tone.connectToRecorder(); });
    connector.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tone.connectToRecorder() > 0; }, 10000))
        << "no JACK input of the recorder appeared: its source is not JACK";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return recorder.phase == TovixExoNpuzzleAudiorecorder::Phase::WaitingForStop; }, 10000))
        << messages.dump();
    EXPECT_EQ(recorderRequests(), std::vector<std::string>{"Tovix.System.Stop"});
    // The two ticks of each phase; a tick at the very end of a phase, when
    // the phase's own timer comes first, shows nothing new.
    ASSERT_GE(ticks.size(), 3) << ticks.join(' ').toStdString();
    EXPECT_EQ(ticks.mid(0, 2).join(' '), "p2 p1") << ticks.join(' ').toStdString();
    EXPECT_TRUE(ticks.contains("r1")) << ticks.join(' ').toStdString();

    // The file as it was when the stop of processing was asked for.
    const RecordedWav wav = readRecordedWav(gStopSnapshotCopy);
    std::printf("recorded: format %d, %d channel(s), %d Hz, %d bit, %d frames, tone from frame %d, RMS %.5f, "
                "peak %.2f Hz\n",
                wav.iTag, wav.iChannels, wav.iRate, wav.iBits, wav.iFrames, wav.iOnset, wav.dRms, wav.dFrequency);
    EXPECT_TRUE((wav.iTag == 1 && (wav.iBits == 16 || wav.iBits == 32)) || (wav.iTag == 3 && wav.iBits == 32))
        << wav.iTag << " " << wav.iBits;
    EXPECT_EQ(wav.iChannels, 1);
    EXPECT_EQ(wav.iRate, 44100);
    EXPECT_EQ(wav.bSizesFinal, 1);
    EXPECT_GE(wav.iFrames, 2 * 44100 * 98 / 100);
    // The recording ends on the page's own 1-s timer ticks, so an event loop
    // that lags lengthens it: under the thread sanitizer (every Qt event
    // several times slower) it came out 2.18-2.58 s; the 2 s it must hold
    // are checked above either way.
#if defined(__SANITIZE_THREAD__)
    const int iMostPercent = 150;
#else
    const int iMostPercent = 105;
#endif
    EXPECT_LE(wav.iFrames, 2 * 44100 * iMostPercent / 100);
    EXPECT_GE(wav.iOnset, 0);
    EXPECT_LT(wav.iOnset, 44100 / 4);
    EXPECT_NEAR(wav.dRms, 0.5 / std::sqrt(2.0), 0.01 * 0.5 / std::sqrt(2.0));
    EXPECT_NEAR(wav.dFrequency, 440.0, 2.0);

    // The host's stop hook: the entry is trained from the recording.
    recorder.setProcessingRunning(false);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0).at(1).toInt(), 0) << messages.dump();
    EXPECT_NE(entry(0), before);
    for (float f : entry(0))
        EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(recorderRequests(), (std::vector<std::string>{"Tovix.System.Stop", "Tovix.System.Start"}));
}

// The page closed while the platform's recorder records, and while it
// finishes its file: nothing is asked of the system, nothing is trained, and
// the recorder is taken down without harm.
TEST_F(NpuzzleRecorder, RealDeviceClosedWhileRecordingOrFinishing)
{
    std::string sReason;
    if (realDeviceServer(&sReason).empty())
        GTEST_SKIP() << sReason;
    ps->psVowelRecognition->preparationTimeInSeconds = 1;
    for (const bool bFinishing : {true, false})
    {
        SCOPED_TRACE(bFinishing ? "finishing" : "recording");
        {
            std::lock_guard<std::mutex> lock(gRecorderRequestsLock);
            gRecorderRequests.clear();
        }
        const std::vector<float> before = entry(1);
        auto recorder = std::make_unique<TovixExoNpuzzleAudiorecorder>("", nullptr, 15, ps, nullptr, false);
        QSignalSpy updated(recorder.get(), &TovixExoNpuzzleAudiorecorder::codebookUpdated);
        const QString sFile = QString::fromStdString(folder + (bFinishing ? "closing_i.wav" : "open_i.wav"));
        ASSERT_TRUE(startRealRecording(*recorder, 1, sFile.toStdString()));
        if (bFinishing)
        {
            // The recorder runs: two blocks of samples (64 KiB each) have
            // reached the file, so its state has come back from GStreamer.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(sFile).size() > 2 * 65536; }, 1900));
            recorder->recordingFinished();
            // The recorder writes the end of its file from the event loop.
            EXPECT_EQ(recorder->phase, TovixExoNpuzzleAudiorecorder::Phase::Closing);
        }
        recorder.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(updated.count(), 0);
        EXPECT_TRUE(recorderRequests().empty());
        EXPECT_EQ(entry(1), before);
    }
}

// A recording stopped early, as soon as its first samples are in the file:
// GStreamer then reports the recorder stopped before the end of the stream
// has reached the file, and the page still asks for the stop of processing
// only once the file's header holds its final sizes.
TEST_F(NpuzzleRecorder, RealDeviceStoppedEarlyFinishesItsFile)
{
    std::string sReason;
    if (realDeviceServer(&sReason).empty())
        GTEST_SKIP() << sReason;
    ps->psVowelRecognition->preparationTimeInSeconds = 1;
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps, nullptr, true);
    const std::string sFile = folder + "early_u.wav";
    copyAtStopRequest(sFile, folder + "early_u_at_stop.wav");
    ASSERT_TRUE(startRealRecording(recorder, 3, sFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(QString::fromStdString(sFile)).size() > 44; }, 1900));
    recorder.recordingFinished();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return recorder.phase == TovixExoNpuzzleAudiorecorder::Phase::WaitingForStop; }, 10000));
    ASSERT_EQ(recorderRequests(), std::vector<std::string>{"Tovix.System.Stop"});
    const RecordedWav wav = readRecordedWav(gStopSnapshotCopy);
    EXPECT_EQ(wav.bSizesFinal, 1);
    EXPECT_GT(wav.iFrames, 0);
    EXPECT_EQ(wav.iRate, 44100);
}

// On a card whose rate is not the one the page asks for (a JACK server at
// 48 kHz), the platform's recorder fails: the user is told why, nothing is
// trained and processing is not stopped.
TEST_F(NpuzzleRecorder, RealDeviceOnACardAtAnotherRate)
{
    std::string sReason;
    if (realDeviceServer(&sReason).empty())
        GTEST_SKIP() << sReason;
    const std::string server = jackTestServer(&sReason, "TOVIX_JACK_48K_SERVER");
    if (server.empty())
        GTEST_SKIP() << sReason;
    ScopedEnv serverName("JACK_DEFAULT_SERVER", server);
    ps->psVowelRecognition->preparationTimeInSeconds = 1;
    ps->psVowelRecognition->fileLengthInSeconds = 1;
    TovixExoNpuzzleAudiorecorder recorder("", nullptr, 15, ps, nullptr, false);
    const std::vector<float> before = entry(2);
    QSignalSpy updated(&recorder, &TovixExoNpuzzleAudiorecorder::codebookUpdated);
    MessageCapture messages;
    recorder.apFileName[2]->setText(QString::fromStdString(folder + "at_48k_o.wav"));
    recorder.pRecordButtons->button(2)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() > 0; }, 10000));
    EXPECT_EQ(updated.at(0).at(0).toInt(), 2);
    EXPECT_EQ(updated.at(0).at(1).toInt(), -1);
    EXPECT_EQ(recorder.phase, TovixExoNpuzzleAudiorecorder::Phase::Idle);
    EXPECT_TRUE(messages.contains("the audio recorder failed", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_TRUE(messages.contains("it is not trained", TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_TRUE(recorderRequests().empty());
    EXPECT_EQ(entry(2), before);
    EXPECT_EQ(recorder.pPreparationStatus->text(), "Please select a vowel to record.");
}
