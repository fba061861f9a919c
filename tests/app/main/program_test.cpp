// The real program as a user runs it, as a subprocess on the offscreen
// platform under a time limit: runs that cannot go on end by themselves with
// a status that says so and a message that names what failed; Ctrl-C and
// SIGTERM during a recording leave WAV files that read completely; a file
// played once is recorded with every sample (the last frame filled up with
// zeros), byte for byte the same in every run.

#include "core/runtime/datafile.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace app_main_program_test {

#ifdef TOVIX_EXECUTABLE
namespace
{

const int kRunLimitMs = 60000;  // longest any run here may take

std::string le16(int v)
{
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xff);
    s[1] = static_cast<char>((v >> 8) & 0xff);
    return s;
}

// WAV bytes: a 16-byte format chunk with the given tag, channels, rate and
// bits, then a data chunk that claims dataBytes and holds the samples.
std::string wavBytes(int iTag, int iChannels, int iRate, const std::vector<int16_t>& samples, int iBits = 16,
                     int64_t iClaimedDataBytes = -1)
{
    const uint32_t iData = static_cast<uint32_t>(samples.size() * 2);
    const uint32_t iClaimed = iClaimedDataBytes < 0 ? iData : static_cast<uint32_t>(iClaimedDataBytes);
    const int iAlign = iChannels * iBits / 8;
    std::string s = "RIFF" + littleEndian32(36 + iClaimed) + "WAVEfmt " + littleEndian32(16) + le16(iTag) +
                    le16(iChannels) + littleEndian32(static_cast<uint32_t>(iRate)) +
                    littleEndian32(static_cast<uint32_t>(iRate * iAlign)) + le16(iAlign) + le16(iBits) + "data" +
                    littleEndian32(iClaimed);
    for (int16_t v : samples)
        s += le16(v);
    return s;
}

// A mono test signal: a sawtooth of distinct values.
std::vector<int16_t> ramp(int n)
{
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int k = 0; k < n; k++)
        v[static_cast<size_t>(k)] = static_cast<int16_t>((k * 37) % 20000 - 10000);
    return v;
}

struct ProgramRun
{
    bool finished = false;
    int status = -1;  // exit status of a normal exit
    std::string out;
};

// A folder laid out as a user's: config/ with the configuration files,
// signals/ with the input, recordings/ made by the run.  The program runs
// in the folder (the file device reads relative paths from there).
class UserFolder
{
public:
    UserFolder()
    {
        EXPECT_TRUE(m_dir.isValid());
        QDir().mkpath(path("config"));
        QDir().mkpath(path("signals"));
        QDir().mkpath(path("appdata"));
    }
    QString path(const QString& name = QString()) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.path() + "/" + name;
    }
    void write(const QString& name, const std::string& bytes) const { writeFileBytes(path(name).toStdString(), bytes); }
    // Main configuration, core, I/O and recordings of a run that plays
    // signals/in.wav once at 16 kHz and records the microphone input as a
    // 16-bit WAV file and a binary data file.
    void writeRunConfiguration(const std::string& ioExtra = "", const std::string& mainExtra = "",
                               const std::string& parametersExtra = "") const
    {
        // The extra keys come first: of keys given twice the first counts.
        write("config/main.ini", mainExtra + "bGuiEnabled = true\npcRecordingsPath = \"recordings/\"\n");
        write("config/parameters.ini", parametersExtra + "bActiveOnStartup = true\nfSampleRate = 16000\n"
                                                         "iFrameshift = 64\niNumStdMicIn = 1\niNumStdLspOut = 1\n"
                                                         "bMeasrecEnabled = true\n");
        write("config/io.ini", ioExtra + "bPortaudioEnabled = false\neMasterIOType = FILE\n"
                                         "FILE bSingleIteration = true\nFILE bAutomaticShutdown = true\n"
                                         "FILE iNumChannelsIn = 1\nFILE pcFileDir0 = \"signals/\"\n"
                                         "FILE pcFileName0 = \"in.wav\"\n");
        write("config/measrec.ini", "Recording Enabled = true\nMeasurement Enabled = false\n"
                                    "Recording StartAutomatically = true\nRecording WavFormat = 0\n"
                                    "Recording bRecordInternalSignal0 = \"Tovix.Algcore.Signals.ppfStdMicIn\"\n"
                                    "Recording bRecordInternalSignal0ToWavFormat = true\n");
    }
    // The process, not yet started: offscreen, no display, APPDATA inside.
    void prepare(QProcess* p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", path("appdata"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setWorkingDirectory(path());
    }
    ProgramRun run(const QStringList& arguments = {"config/main.ini"}) const
    {
        QProcess p;
        prepare(&p);
        p.start(TOVIX_EXECUTABLE, arguments);
        return finish(&p);
    }
    static ProgramRun finish(QProcess* p)
    {
        ProgramRun r;
        if (!p->waitForStarted(10000))
            return r;
        r.finished = p->waitForFinished(kRunLimitMs);
        if (!r.finished)
        {
            p->kill();
            p->waitForFinished(5000);
        }
        else if (p->exitStatus() == QProcess::NormalExit)
            r.status = p->exitCode();
        r.out = p->readAll().toStdString();
        return r;
    }
    // The recording folders the runs made.
    QStringList recordings() const
    {
        QStringList l;
        for (const QString& name : QDir(path("recordings")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            l << path("recordings/" + name);
        return l;
    }

private:
    QTemporaryDir m_dir;
};

// The recording folder a run named ("Recorded files are in <folder>").
QString namedFolder(const std::string& out)
{
    const std::string key = "Recorded files are in ";
    const size_t at = out.find(key);
    if (at == std::string::npos)
        return QString();
    return QString::fromStdString(out.substr(at + key.size(), out.find('\n', at) - at - key.size()));
}

// While it lives, Ctrl-C is at its default in this process, so that a program
// started meanwhile gets it as from a terminal.  The program keeps a signal it
// was started with ignored, as a background job of a shell starts, and so
// would this test's child when the test itself runs as such a job.
struct DefaultCtrlC
{
    DefaultCtrlC()
    {
        struct sigaction sDefault;
        std::memset(&sDefault, 0, sizeof(sDefault));
        sDefault.sa_handler = SIG_DFL;
        sigemptyset(&sDefault.sa_mask);
        sigaction(SIGINT, &sDefault, &sBefore);
    }
    ~DefaultCtrlC() { sigaction(SIGINT, &sBefore, nullptr); }
    struct sigaction sBefore;
};

}  // namespace

// Runs that cannot do what they were asked end by themselves, without a
// person to close a window, with a non-zero status and a message that names
// what failed; warnings name both sides.  The GUI is on: without a display
// neither a failed start-up nor the shut-down waits for a window to be
// closed.
TEST(ProgramStatus, FailuresEndByThemselvesWithANonZeroStatusAndNameWhatFailed)
{
    struct Case
    {
        const char* name;
        std::function<void(const UserFolder&)> prepare;
        QStringList arguments;
        int status;
        std::vector<std::string> messages;  // each in the output
    };
    const std::vector<int16_t> signal = ramp(1000);
    const std::string good = wavBytes(1, 1, 16000, signal);
    // The run configuration with lines put in front of the files' own, and
    // the good input.
    auto withLines = [&](const std::string& parameters, const std::string& main = "") {
        return [&good, parameters, main](const UserFolder& f) {
            f.writeRunConfiguration("", main, parameters);
            f.write("signals/in.wav", good);
        };
    };
    const std::vector<Case> cases = {
        {"missing main configuration",
         [](const UserFolder&) {},
         {"nowhere/main.ini"},
         2,
         {"Desired main configuration file not found: nowhere/main.ini", "Nothing was started."}},
        {"missing input file",
         [&](const UserFolder& f) { f.writeRunConfiguration("FILE pcFileName0 = \"missing.wav\"\n"); },
         {"config/main.ini"},
         1,
         {"Could not open wave file signals/missing.wav.", "Shutdown completed."}},
        {"truncated input file",
         [&](const UserFolder& f) {
             f.writeRunConfiguration();
             f.write("signals/in.wav", wavBytes(1, 1, 16000, signal, 16, 4000));
         },
         {"config/main.ini"},
         1,
         {"The wave file signals/in.wav is truncated", "the 1000 samples present are played",
          "Finished recording of 1 internal signals."}},
        {"input file with 0 channels",
         [&](const UserFolder& f) {
             f.writeRunConfiguration();
             f.write("signals/in.wav", wavBytes(1, 0, 16000, signal));
         },
         {"config/main.ini"},
         1,
         {"claims 0 channels", "Could not load wave file. signals/in.wav", "Invalid channel number."}},
        {"extensible input file",
         [&](const UserFolder& f) {
             f.writeRunConfiguration();
             f.write("signals/in.wav", wavBytes(0xFFFE, 1, 16000, signal));
         },
         {"config/main.ini"},
         1,
         {"Could not load wave file. signals/in.wav: File is in the extensible format (format tag 0xFFFE), but its "
          "format chunk of 16 bytes is too short for the sub-format (40 bytes)."}},
        {"file master without channels",
         [&](const UserFolder& f) {
             f.writeRunConfiguration("FILE iNumChannelsIn = 0\n");
             f.write("signals/in.wav", good);
         },
         {"config/main.ini"},
         1,
         {"FILE iNumChannelsIn = 0 in io.ini: the master has no channel and plays nothing."}},
        {"recordings folder that cannot be made",
         [&](const UserFolder& f) {
             f.write("blocker", "a file where the recordings folder would go");
             f.writeRunConfiguration("", "pcRecordingsPath = \"blocker/recordings/\"\n");
             f.write("signals/in.wav", good);
         },
         {"config/main.ini"},
         1,
         {"Could not create recording directory. blocker/recordings/: Not a directory", "Failed to start recording."}},
        {"I/O manager that fails",
         [&](const UserFolder& f) {
             f.writeRunConfiguration();
             // The sound card cannot be a slave of the file master.
             f.write("config/io.ini", "eMasterIOType = FILE\n");
             f.write("signals/in.wav", good);
         },
         {"config/main.ini"},
         1,
         {"Error in initializing IO Manager.", "it ends after the failed start-up", "Shutdown completed."}},
        {"file of another rate",
         [&](const UserFolder& f) {
             f.writeRunConfiguration();
             f.write("signals/in.wav", wavBytes(1, 1, 48000, signal));
         },
         {"config/main.ini"},
         0,
         {"The wave file signals/in.wav has a sample rate of 48000 Hz, but the device runs at 16000 Hz: it plays "
          "without conversion, 200.0 % longer and lower in pitch."}},
        {"number that does not parse",
         withLines("iNumAuxMicIn = two\n"),
         {"config/main.ini"},
         1,
         {"TovixAlgCoreStringToInt: Could not parse number! Key iNumAuxMicIn in parameters.ini: \"two\" is refused, "
          "the value stays 0."}},
        {"number with trailing text",
         withLines("fSampleRate = 44.1kHz\n"),
         {"config/main.ini"},
         1,
         {"StringToFloat: Could not parse number! Key fSampleRate in parameters.ini: \"44.1kHz\" is refused, the "
          "value stays 44100."}},
        {"channel count that leaves the processing without input",
         withLines("iNumAudioIn = 100000\n"),
         {"config/main.ini"},
         1,
         {"parameters.ini: iNumAudioIn = 100000 is out of range (0..",
          "the processing would run without these channels; the value stays 0."}},
        {"boolean that is no boolean",
         withLines("", "bGuiEnabled = maybe\n"),
         {"config/main.ini"},
         1,
         {"TovixAlgCoreConfigGetBool: Could not parse boolean (true, false, 1 or 0)! Key bGuiEnabled in",
          "\"maybe\" is refused, the value stays"}},
        {"sample rate the processing cannot take",
         withLines("fSampleRate = 1e12\n"),
         {"config/main.ini"},
         1,
         {"Profiler Init: Frameshift/SampleRate not correct. Module Algcore: iFrameshift = 64 and fSampleRate = "
          "1e+12;"}},
        {"misspelt key",
         withLines("fSampelRate = 44100\n"),
         {"config/main.ini"},
         0,
         {"config/parameters.ini holds keys that no setting reads (misspelt?): fSampelRate (line 1)."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UserFolder folder;
        c.prepare(folder);
        const ProgramRun r = folder.run(c.arguments);
        ASSERT_TRUE(r.finished) << r.out;
        EXPECT_EQ(r.status, c.status) << r.out;
        for (const std::string& m : c.messages)
            EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
        // The run configuration itself holds no key that nothing reads.
        if (std::string(c.name) != "misspelt key")
        {
            EXPECT_EQ(r.out.find("holds keys that no setting reads"), std::string::npos) << r.out;
        }
        // Errors logged with the GUI on: the shut-down splash is not kept
        // open for nobody.
        if (c.status == 1 && c.arguments.first() == "config/main.ini")
        {
            EXPECT_NE(r.out.find("without a display the shut-down does not wait"), std::string::npos) << r.out;
        }
    }
}

// A display that is named but where no X server answers (a stale DISPLAY):
// the program falls back to the offscreen platform with one message, runs
// and ends as without a display.
TEST(ProgramDisplay, StaleDisplayFallsBackToOffscreenWithOneMessage)
{
    // A display number nothing listens on: no socket in the file system, none
    // among the abstract ones.
    const QString unixSockets = QString::fromStdString(readFileBytes("/proc/net/unix"));
    int iDisplay = 97;
    while (iDisplay < 200 && (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(iDisplay)) ||
                              unixSockets.contains(QStringLiteral("/tmp/.X11-unix/X%1\n").arg(iDisplay))))
        ++iDisplay;
    UserFolder folder;
    folder.writeRunConfiguration();
    folder.write("signals/in.wav", wavBytes(1, 1, 16000, ramp(1000)));
    QProcess p;
    folder.prepare(&p);
    QProcessEnvironment env = p.processEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", QStringLiteral(":%1").arg(iDisplay));
    p.setProcessEnvironment(env);
    p.start(TOVIX_EXECUTABLE, {"config/main.ini"});
    const ProgramRun r = UserFolder::finish(&p);
    ASSERT_TRUE(r.finished) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string message = "No X server answers at the display \":" + std::to_string(iDisplay) +
                                "\" (DISPLAY): the program runs on the offscreen platform";
    size_t n = 0;
    for (size_t at = r.out.find(message); at != std::string::npos; at = r.out.find(message, at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << r.out;
    EXPECT_EQ(r.out.find("Could not load the Qt platform plugin"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Shutdown completed."), std::string::npos) << r.out;
}

namespace
{

// Copies a folder with everything below it.
bool copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    for (const QFileInfo& info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
    {
        const QString target = to + "/" + info.fileName();
        if (info.isDir() ? !copyTree(info.filePath(), target) : !QFile::copy(info.filePath(), target))
            return false;
    }
    return true;
}

}  // namespace

// The shipped configurations (the demo, and every folder of examples) hold
// no key that nothing reads: each runs, from a copy of its folder, without
// the warning that names such keys.  The demo reads some sections only when
// what they set up is used; those count as read too.
TEST(ProgramConfigurations, ShippedConfigurationsHoldNoKeyThatNothingReads)
{
    struct Shipped
    {
        QString folder;   // copied whole, the program runs in the copy
        QString mainIni;  // relative to the copy
    };
    std::vector<Shipped> shipped = {{QString(TOVIX_SOURCE_DIR) + "/resources/demo", "config/main.ini"}};
    const QDir examples(QString(TOVIX_SOURCE_DIR) + "/resources/examples");
    for (const QString& name : examples.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    {
        const QString folder = examples.filePath(name);
        for (const char* candidate : {"main.ini", "config/main.ini"})
            if (QFileInfo::exists(folder + "/" + candidate))
            {
                shipped.push_back({folder, QString::fromLatin1(candidate)});
                break;
            }
    }
    for (const Shipped& s : shipped)
    {
        SCOPED_TRACE(s.folder.toStdString());
        UserFolder user;
        const QString copy = user.path("shipped");
        ASSERT_TRUE(copyTree(s.folder, copy));
        QDir(copy + "/recordings").removeRecursively();
        QFile::remove(copy + "/config/window_settings_main.ini");
        QProcess p;
        user.prepare(&p);
        p.setWorkingDirectory(copy);
        // Examples that run until they are stopped end after a while.
        p.start(TOVIX_EXECUTABLE, {copy + "/" + s.mainIni, "--run-duration-ms=5000"});
        const ProgramRun r = UserFolder::finish(&p);
        ASSERT_TRUE(r.finished) << r.out;
        EXPECT_NE(r.out.find("ToVIX initialized."), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("holds keys that no setting reads"), std::string::npos) << r.out;
    }
}

// Ctrl-C (SIGINT) and SIGTERM during a recording end the run orderly with
// 128 + the signal's number; a second signal ends it at once; SIGKILL ends it
// without a word.  Every way, the recording's WAV file reads completely with
// Python's wave module and holds the first samples of the input, and its
// binary data file reads completely with the core's reader.
TEST(ProgramSignals, RecordingsReadCompletelyAfterCtrlCSigtermAndKill)
{
    struct Case
    {
        const char* name;
        std::vector<int> sent;  // signals, one after the other
        int status;  // -1: killed
    };
    const std::vector<Case> cases = {
        {"Ctrl-C", {SIGINT}, 130}, {"SIGTERM", {SIGTERM}, 143}, {"Ctrl-C twice", {SIGINT, SIGINT}, 130},
        {"SIGKILL", {SIGKILL}, -1}};
    // 20 s played in real time: the run is still recording when the signal
    // comes.
    const std::vector<int16_t> signal = ramp(20 * 16000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UserFolder folder;
        folder.writeRunConfiguration("FILE bTimeSimulation = true\nFILE fFactorFasterThanRealtime = 1\n");
        folder.write("signals/in.wav", wavBytes(1, 1, 16000, signal));
        QProcess p;
        folder.prepare(&p);
        {
            const DefaultCtrlC sDefaultCtrlC;
            p.start(TOVIX_EXECUTABLE, {"config/main.ini"});
            ASSERT_TRUE(p.waitForStarted(10000));
        }
        // Once the first block is on disk (the header counts samples), the
        // recording runs.
        QString wav;
        const bool recording = QTest::qWaitFor(
            [&] {
                const QStringList made = folder.recordings();
                if (made.isEmpty())
                    return false;
                wav = made.first() + "/internal_ppfStdMicIn_0_ch_0.wav";
                const std::string head = readFileBytes(wav.toStdString()).substr(0, 44);
                return head.size() == 44 && (head[40] | head[41] | head[42] | head[43]) != 0;
            },
            kRunLimitMs);  // a sanitizer build under load starts in about 30 s
        ASSERT_TRUE(recording) << p.readAll().toStdString();
        for (int s : c.sent)
            ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), s), 0);
        const ProgramRun r = UserFolder::finish(&p);
        ASSERT_TRUE(r.finished) << r.out;
        if (c.status >= 0)
        {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << r.out;
            EXPECT_EQ(r.status, c.status) << r.out;
        }
        if (c.sent.size() == 1 && c.status >= 0)
        {
            EXPECT_NE(r.out.find(c.status == 130 ? "SIGINT received" : "SIGTERM received"), std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find("Finished recording of 1 internal signals."), std::string::npos) << r.out;
        }

        // Independent reader: the whole file as its header describes it,
        // compared with the start of the input.
        QTemporaryDir scripts;
        const std::string check = runPythonScript(
            "import sys, wave\n"
            "w = wave.open(sys.argv[1], 'rb')\n"
            "n = w.getnframes()\n"
            "data = w.readframes(n)\n"
            "ok = w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == 16000\n"
            "src = wave.open(sys.argv[2], 'rb').readframes(n)\n"
            "print('frames %d complete %d same %d' % (n, int(ok and len(data) == 2 * n), int(data == src)))\n",
            scripts.path().toStdString() + "/check.py",
            wav.toStdString() + " " + folder.path("signals/in.wav").toStdString());
        int frames = 0, complete = 0, same = 0;
        ASSERT_EQ(std::sscanf(check.c_str(), "frames %d complete %d same %d", &frames, &complete, &same), 3) << check;
        EXPECT_GT(frames, 0);
        EXPECT_EQ(frames % 64, 0);
        EXPECT_EQ(complete, 1) << check;
        EXPECT_EQ(same, 1) << check;
        // The binary data file counts whole frames that are all in the file.
        tTovixAlgCoreTvbFileInfo* psTvb = TovixAlgCoreTvbReaderOpen(
            (QFileInfo(wav).path() + "/internal_ppfStdMicIn.tvb").toUtf8().constData(), nullptr);
        ASSERT_NE(psTvb, nullptr);
        EXPECT_EQ(TovixAlgCoreTvbGetError(psTvb), 0);
        EXPECT_GT(TovixAlgCoreTvbGetDimensionSize(psTvb, 0), 0);
        if (c.status >= 0 && c.sent.size() == 1)
        {
            EXPECT_EQ(TovixAlgCoreTvbGetDimensionSize(psTvb, 0) * 64, frames);
        }
        TovixAlgCoreTvbReaderClose(psTvb, nullptr);
    }
}

// A file of 44,100 samples at 44.1 kHz (not a whole number of 64-sample
// frames) played once, 50 times, four runs at a time: every run records all
// 44,100 samples and the 60 zeros that fill up the last frame, and the
// files of all runs are the same, byte for byte.
TEST(ProgramFileMaster, EverySampleIsRecordedTheSameInFiftyRuns)
{
    UserFolder folder;
    folder.write("config/main.ini", "bGuiEnabled = false\npcRecordingsPath = \"recordings/\"\n");
    folder.write("config/parameters.ini", "bActiveOnStartup = true\nfSampleRate = 44100\niFrameshift = 64\n"
                                          "iNumStdMicIn = 1\niNumStdLspOut = 1\nbMeasrecEnabled = true\n");
    folder.write("config/io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\nFILE bSingleIteration = true\n"
                                  "FILE bAutomaticShutdown = true\nFILE iNumChannelsIn = 1\n"
                                  "FILE pcFileDir0 = \"signals/\"\nFILE pcFileName0 = \"in.wav\"\n");
    folder.write("config/measrec.ini", "Recording Enabled = true\nMeasurement Enabled = false\n"
                                       "Recording StartAutomatically = true\nRecording WavFormat = 1\n"
                                       "Recording bRecordInternalSignal0 = \"Tovix.Algcore.Signals.ppfStdMicIn\"\n"
                                       "Recording bRecordInternalSignal0ToWavFormat = true\n");
    const int n = 44100;
    const std::vector<int16_t> input = ramp(n);
    folder.write("signals/in.wav", wavBytes(1, 1, 44100, input));
    // What the recording must hold: the samples as floats, then zeros up
    // to the end of the last frame.
    const int padded = (n + 63) / 64 * 64;
    std::string expected = "RIFF" + littleEndian32(36 + 4 * padded) + "WAVEfmt " + littleEndian32(16) + le16(3) +
                           le16(1) + littleEndian32(44100) + littleEndian32(4 * 44100) + le16(4) + le16(32) + "data" +
                           littleEndian32(4 * padded);
    for (int k = 0; k < padded; k++)
    {
        const float v = k < n ? static_cast<float>(input[static_cast<size_t>(k)]) / 32768.0f : 0.0f;
        char b[4];
        std::memcpy(b, &v, 4);
        expected.append(b, 4);
    }

    const int runs = 50;
    const int together = 4;
    std::map<std::string, int> wavVariants, tvbVariants;
    int started = 0;
    while (started < runs)
    {
        std::vector<std::unique_ptr<QProcess>> batch;
        for (int k = 0; k < together && started < runs; k++, started++)
        {
            batch.emplace_back(new QProcess);
            folder.prepare(batch.back().get());
            batch.back()->start(TOVIX_EXECUTABLE, {"config/main.ini"});
        }
        for (auto& p : batch)
        {
            const ProgramRun r = UserFolder::finish(p.get());
            ASSERT_TRUE(r.finished) << r.out;
            ASSERT_EQ(r.status, 0) << r.out;
            const QString made = namedFolder(r.out);
            ASSERT_FALSE(made.isEmpty()) << r.out;
            ++wavVariants[readFileBytes((made + "internal_ppfStdMicIn_0_ch_0.wav").toStdString())];
            ++tvbVariants[readFileBytes((made + "internal_ppfStdMicIn.tvb").toStdString())];
        }
    }
    ASSERT_EQ(wavVariants.size(), 1u) << "the runs recorded " << wavVariants.size() << " different WAV files";
    EXPECT_EQ(tvbVariants.size(), 1u) << "the runs recorded " << tvbVariants.size() << " different data files";
    EXPECT_EQ(wavVariants.begin()->second, runs);
    const std::string& got = wavVariants.begin()->first;
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the recording differs from the file with its last frame filled up";
}

// The configuration files as the program writes them (TOVIX_SAVE_INI_FILES,
// the INI tab's "save all" without a window): a run writes every registered
// file into the folder; a second run on the written files writes them again
// unchanged (apart from the time of generation), and plays the file as the
// first did.  A folder that cannot be made is reported, and the run goes on.
TEST(ProgramSaveIni, RunWritesEveryConfigurationFileThatReadsBackTheSame)
{
    UserFolder folder;
    folder.writeRunConfiguration();
    folder.write("signals/in.wav", wavBytes(1, 1, 16000, ramp(1600)));
    auto runSaving = [&](const QString& configFile, const QString& target) {
        QProcess p;
        folder.prepare(&p);
        QProcessEnvironment env = p.processEnvironment();
        env.insert("TOVIX_SAVE_INI_FILES", target);
        p.setProcessEnvironment(env);
        p.start(TOVIX_EXECUTABLE, {configFile});
        return UserFolder::finish(&p);
    };
    const ProgramRun first = runSaving("config/main.ini", folder.path("saved1"));
    ASSERT_TRUE(first.finished) << first.out;
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_NE(first.out.find("Configuration files saved in " + folder.path("saved1").toStdString()), std::string::npos)
        << first.out;
    const QStringList names = {"main.tcf", "parameters.ini", "io.ini", "measrec.ini", "gui.ini"};
    for (const QString& name : names)
        EXPECT_TRUE(QFileInfo(folder.path("saved1/" + name)).isFile()) << name.toStdString();
    // The written main settings name their configuration folder; the second
    // run reads everything from the written files.
    QDir().mkpath(folder.path("config2"));
    for (const QString& name : QDir(folder.path("saved1")).entryList(QDir::Files))
        QFile::copy(folder.path("saved1/" + name), folder.path("config2/" + (name == "main.tcf" ? "main.ini" : name)));
    const std::string main2 = readFileBytes(folder.path("config2/main.ini").toStdString());
    std::string redirected;
    for (size_t at = 0; at < main2.size();)
    {
        const size_t end = std::min(main2.find('\n', at), main2.size());
        const std::string line = main2.substr(at, end - at);
        redirected += line.find("pcConfigPath") != std::string::npos
                          ? "      pcConfigPath = \"" + folder.path("config2/").toStdString() + "\""
                          : line;
        redirected += "\n";
        at = end + 1;
    }
    folder.write("config2/main.ini", redirected);
    const ProgramRun second = runSaving("config2/main.ini", folder.path("saved2"));
    ASSERT_TRUE(second.finished) << second.out;
    ASSERT_EQ(second.status, 0) << second.out;
    auto withoutTime = [](const std::string& text) {
        std::string kept;
        for (size_t at = 0; at < text.size();)
        {
            const size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            if (line.find("% Time of generation:") != 0 && line.find("% Date of generation:") != 0 &&
                line.find("pcConfigPath") == std::string::npos)
                kept += line + "\n";
            at = end + 1;
        }
        return kept;
    };
    for (const QString& name : names)
        EXPECT_EQ(withoutTime(readFileBytes(folder.path("saved2/" + name).toStdString())),
                  withoutTime(readFileBytes(folder.path("saved1/" + name).toStdString())))
            << name.toStdString();
    EXPECT_EQ(folder.recordings().size(), 2);

    folder.write("blocker", "a file where the folder should be");
    const ProgramRun blocked = runSaving("config/main.ini", folder.path("blocker/saved"));
    ASSERT_TRUE(blocked.finished) << blocked.out;
    EXPECT_NE(blocked.out.find("Folder for the configuration files could not be made: " +
                               folder.path("blocker/saved").toStdString()),
              std::string::npos)
        << blocked.out;
    EXPECT_EQ(folder.recordings().size(), 3) << "the run goes on";
}
#endif


// The medical family end to end without a window: the file device plays a
// generated 24-channel recording (one ECG-like row of a beat per second,
// the other rows small sines) once through the medical family with its
// cardiology and localisation on.  The program ends by itself with status
// 0, the recorded medical outputs are finite, and both children were built
// (the cardiology with its report under a temporary report root).
// A benchmark's run: a looping file played as fast as the processing goes
// ends once the signal limit's frames have gone through the core (5 s of a
// 1 s recording at 16 kHz, frames of 64: 1250 frames), and the profile
// report names every record with its calls, mean and longest call and the
// frame period; the core's record counts at least the frames of the limit.
// A report that cannot be written is an error, never a silent success.
TEST(ProgramBenchmarkOptions, SignalLimitEndsTheRunAndTheProfileReportHoldsTheCore)
{
    UserFolder folder;
    folder.write("config/main.ini", "bGuiEnabled = false\n");
    folder.write("config/parameters.ini", "bActiveOnStartup = true\nfSampleRate = 16000\niFrameshift = 64\n");
    folder.write("config/io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\nFILE bTimeSimulation = false\n"
                                  "FILE bSingleIteration = false\nFILE bAutomaticShutdown = false\n"
                                  "FILE pcFileDir0 = \"signals/\"\nFILE pcFileName0 = \"in.wav\"\n");
    folder.write("signals/in.wav", wavBytes(1, 1, 16000, std::vector<int16_t>(16000, 100)));
    const QString report = folder.path("profile.tsv");
    const ProgramRun r = folder.run({"config/main.ini", "--run-signal-ms=5000", "--profile-report=" + report});
    ASSERT_TRUE(r.finished) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Signal duration reached."), std::string::npos) << r.out;
    const std::string text = readFileBytes(report.toStdString());
    ASSERT_EQ(text.rfind("depth\tname\tdescription\tcalls\tmean_us\tmax_us\tperiod_us\n", 0), 0u) << text;
    bool bCore = false;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
    {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        ASSERT_EQ(fields.size(), 7u) << line;
        if (fields[1] != "Algcore")
            continue;
        bCore = true;
        EXPECT_GE(std::stol(fields[3]), 1250) << line;
        EXPECT_EQ(std::stoi(fields[6]), 4000) << line;  // 64 / 16 kHz in us
        EXPECT_GT(std::stod(fields[5]), 0.0) << line;
        EXPECT_LE(std::stod(fields[4]), std::stod(fields[5])) << line;
    }
    EXPECT_TRUE(bCore) << text;

    const ProgramRun bad =
        folder.run({"config/main.ini", "--run-signal-ms=500", "--profile-report=" + folder.path("none/profile.tsv")});
    ASSERT_TRUE(bad.finished) << bad.out;
    EXPECT_NE(bad.out.find("Cannot write the profile report"), std::string::npos) << bad.out;
    EXPECT_NE(bad.status, 0) << bad.out;
}

TEST(ProgramMedical, MedicalFamilyPlaysA24ChannelFileHeadless)
{
    UserFolder folder;
    const QString reports = folder.path("reports");
    QDir().mkpath(reports);
    folder.write("config/main.ini", "bGuiEnabled = false\npcRecordingsPath = \"recordings/\"\n"
                                    "pcCardioReportsPath = \"" + reports.toStdString() + "/\"\n");
    folder.write("config/parameters.ini", "bActiveOnStartup = true\nfSampleRate = 1000\niFrameshift = 64\n"
                                          "iNumMedIn = 24\niNumMedOut = 2\niNumAuxLspOut = 1\n"
                                          "bMedsigproEnabled = true\nbMeasrecEnabled = true\n");
    folder.write("config/io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\nFILE bSingleIteration = true\n"
                                  "FILE bAutomaticShutdown = true\nFILE iNumChannelsIn = 24\n"
                                  "FILE pcFileDir0 = \"signals/\"\nFILE pcFileName0 = \"in.wav\"\n");
    folder.write("config/medsigpro.ini", "bCardioEnabled = true\nbLocEnabled = true\n");
    folder.write("config/medsigpro_cardio.ini", "CardSigProbPreprocessingEnabled = true\n"
                                                "CardSigProbFeatureextractionEnabled = true\n"
                                                "CardSigProbReportEnabled = true\n");
    folder.write("config/localization.ini", "bPosestEnabled = true\nbAcfEnabled = true\nbKalmanEnabled = true\n");
    folder.write("config/arraygeometry.ini",
                 "ppfLim00 = 0\nppfLim01 = 4\nppfLim10 = 0\nppfLim11 = 4\nppfLim20 = 0\nppfLim21 = 4\n"
                 "piResPoints0 = 4\npiResPoints1 = 4\npiResPoints2 = 4\n"
                 "ppfInPos00 = 1\nppfInPos01 = 1\nppfInPos02 = -2\nppfInDir00 = 0\nppfInDir01 = 0\nppfInDir02 = 1\n");
    folder.write("config/measrec.ini", "Recording Enabled = true\nMeasurement Enabled = false\n"
                                       "Recording StartAutomatically = true\nRecording WavFormat = 1\n"
                                       "Recording bRecordInternalSignal0 = \"Tovix.Algcore.Signals.ppfMedOut\"\n"
                                       "Recording bRecordInternalSignal0ToWavFormat = true\n");
    // 62 s at 1 kHz, so that a whole minute of signal reaches the report.
    const int n = 62000, channels = 24;
    std::vector<int16_t> samples(static_cast<size_t>(n) * channels);
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < channels; ++c)
        {
            double v;
            if (c == 0)
                v = (k % 1000) < 10 ? 20000.0 : 0.0;  // an R wave a second
            else
                v = 1000.0 * std::sin(2.0 * M_PI * (5.0 + c) * k / 1000.0);
            samples[static_cast<size_t>(k) * channels + c] = static_cast<int16_t>(v);
        }
    folder.write("signals/in.wav", wavBytes(1, channels, 1000, samples));

    const ProgramRun r = folder.run();
    ASSERT_TRUE(r.finished) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    const QStringList made = folder.recordings();
    ASSERT_EQ(made.size(), 1) << r.out;
    // One float WAV per recorded channel of the medical outputs.
    const QStringList wavs = QDir(made.first()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    EXPECT_EQ(wavs.size(), 2) << wavs.join(", ").toStdString() << "\n" << r.out;
    for (const QString& name : wavs)
    {
        const std::string wav = readFileBytes((made.first() + "/" + name).toStdString());
        ASSERT_GT(wav.size(), 44u + 4u * 60000u) << name.toStdString();
        for (size_t i = 44; i + 4 <= wav.size(); i += 4)
        {
            float v;
            std::memcpy(&v, wav.data() + i, 4);
            ASSERT_TRUE(std::isfinite(v)) << name.toStdString() << " sample " << (i - 44) / 4;
        }
    }
    // Both children ran: built at start-up with their reports.  (The report
    // writes its folder at a full minute of the clock while processing runs
    // in real time, which a run of a few seconds need not cross, so its
    // folder is not asked for here.)
    for (const char* pcLine : {"Cardio report inititialization successful.", "Localization inititialization successful.",
                               "Shutdown completed."})
        EXPECT_NE(r.out.find(pcLine), std::string::npos) << pcLine << "\n" << r.out;
    EXPECT_EQ(r.out.find("nititialization failed"), std::string::npos) << r.out;
}


#if defined(TOVIX_SOURCE_DIR) && defined(TOVIX_EXECUTABLE)
namespace {

// Copies the files of a source folder that match the filter into the user
// folder's subfolder.
void copyFiles(const QString& from, const QStringList& filter, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(filter, QDir::Files))
        ASSERT_TRUE(QFile::copy(from + "/" + name, to + "/" + name)) << name.toStdString();
}

int countOf(const std::string& out, const std::string& text)
{
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
        ++n;
    return n;
}

// Lines that are nothing but a quoted text (a debugging print of a value).
int bareQuotedLines(const std::string& out)
{
    int n = 0;
    size_t begin = 0;
    while (begin < out.size())
    {
        size_t end = out.find('\n', begin);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(begin, end - begin);
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            ++n;
        begin = end + 1;
    }
    return n;
}

}  // namespace

// What the log of a demo run and of a start with every family on says is
// true: no connection to a slot that is not there, no bare debugging print,
// the main file announced once, no warning of a potential frame loss where
// none can be lost, no duplicate plot names, no full request queue.
TEST(ProgramLog, DemoRunAndAllFamilyStartSayNothingUntrue)
{
    const QString source = QStringLiteral(TOVIX_SOURCE_DIR);
    struct Case
    {
        const char* name;
        std::function<void(const UserFolder&)> prepare;
        QStringList arguments;
    };
    const Case cases[] = {
        {"demo",
         [&](const UserFolder& f) {
             copyFiles(source + "/resources/demo/config", {"*.ini"}, f.path("config"));
             copyFiles(source + "/resources/demo/signals", {"*.wav"}, f.path("signals"));
         },
         {"config/main.ini"}},
        {"every family on, processing running",
         [&](const UserFolder& f) {
             copyFiles(source + "/tests/app/window/layout_check", {"*.ini"}, f.path("config"));
             // Of keys given twice the first counts: processing starts at once.
             f.write("config/parameters.ini", "bActiveOnStartup = true\n" +
                                                  readFileBytes(f.path("config/parameters.ini").toStdString()));
             f.write("config/main.ini", "bGuiEnabled = true\nbConnectionsEnabled = true\n");
             // The file master without files and without time simulation:
             // the processing runs many times faster than real time, and
             // every family's generators post their refreshes at that pace.
             f.write("config/io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\n");
         },
         {"config/main.ini", "--run-duration-ms=4000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UserFolder folder;
        c.prepare(folder);
        const ProgramRun r = folder.run(c.arguments);
        ASSERT_TRUE(r.finished) << r.out;
        EXPECT_NE(r.out.find("Shutdown completed."), std::string::npos) << r.out;
        EXPECT_EQ(countOf(r.out, "QObject::connect"), 0) << r.out;
        EXPECT_EQ(bareQuotedLines(r.out), 0) << r.out;
        EXPECT_EQ(countOf(r.out, "Using main configuration file:"), 1) << r.out;
        EXPECT_FALSE(countOf(r.out, "Potential frame loss detected.") > 0 && countOf(r.out, "\n0 Frames lost.") > 0)
            << r.out;
        EXPECT_EQ(countOf(r.out, "is not unique!"), 0) << r.out;
        EXPECT_EQ(countOf(r.out, "GUI request queue full"), 0) << r.out;
    }
}
#endif

}  // namespace app_main_program_test
