// Whole-program runs in-process: the main object on a temporary
// configuration, the GUI controller's timer and the init and shut-down jobs
// as in the program.  CTest runs each test in its own process; the tests also
// pass one after another in one process, in any order: the log file replays
// the process-wide message list, so each run marks where its own part starts.

#include "app/main/gui_main.h"
#include "app/main/tovix_main.h"
#include "connections/tcpip/remote_command_interpreter.h"
#include "app/tabs/console_tab.h"
#include "app/tabs/ini_tab.h"
#include "app/widgets/file_chooser.h"
#include "connections/tcpip/remote_client.h"
#include "core/top/algcore.h"
#include "core/runtime/config.h"
#include "core/top/empty_families.h"
#include "core/runtime/message.h"
#include "core/runtime/message_list.h"
#include "core/runtime/module.h"
#include "core/runtime/wavfile.h"
#include "core_fixture.h"
#include "ini/ini_registry.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace app_main_lifecycle_test {

namespace {

struct RunOptions
{
    bool gui = true;
    bool multithreading = true;
    bool failingIo = false;
    bool measrec = false;  // measurements and recordings family on
    bool connections = false;  // the connections manager on
    int runDurationMs = 0;
    // Called once on the GUI thread after Start was posted, while the
    // program runs.
    std::function<void(TovixMain*)> whileRunning;
    bool unpaced = false;  // frames as fast as possible
    int startStopCycles = 0; // Start/Stop pairs the driver posts before Exit
    // Further configuration files (name, text), written after the others.
    std::vector<std::pair<std::string, std::string>> files;
    // Main configuration to start from; empty: the one writeConfig writes
    // (then nothing is written).
    std::string mainFile;
};

class Lifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
        QDir().mkpath(root + "config");
        qputenv("APPDATA", dir.path().toUtf8());  // nothing outside the temporary folder
        static int runs = 0;
        marker = "Lifecycle test run " + std::to_string(++runs) + " begins.";
        errorsBefore = TovixAlgCoreErrorMessagesOccurred();
        TovixAlgCoreMessage(marker.c_str(), TOVIX_MESSAGE_DEBUG);
    }

    void writeConfig(const RunOptions& o)
    {
        std::string main = "bLogFileEnabled = true\r\n";
        main += std::string("bGuiEnabled = ") + (o.gui ? "true" : "false") + "\r\n";
        main += std::string("bMultithreadingEnabled = ") + (o.multithreading ? "true" : "false") + "\r\n";
        if (o.connections)
            main += "bConnectionsEnabled = true\r\n";
        if (o.runDurationMs > 0)
            main += "iRunDurationMs = " + std::to_string(o.runDurationMs) + "\r\n";
        const char* folders[] = {"pcSignalPath", "pcLocalSignalPath", "pcAmbsimSignalPath", "pcSystemsPath",
                                 "pcRecordingsPath", "pcMeasurementsPath", "pcSysEvalPath", "pcParkSigProPath",
                                 "pcCardioReportsPath", "pcBinarydataPath", "pcLogPath"};
        for (const char* key : folders)
            main += std::string(key) + " = \"" + root.toStdString() + key + "/\"\r\n";
        writeFileBytes((root + "config/main.ini").toStdString(), main);
        writeFileBytes((root + "config/gui.ini").toStdString(), "iLayout = 2\r\n");
        writeFileBytes((root + "config/parameters.ini").toStdString(),
                       std::string("bActiveOnStartup = false\r\nbMixerEnabled = true\r\niNumStdMicIn = 1\r\n"
                                   "iNumStdLspOut = 1\r\nfSampleRate = 16000\r\niFrameshift = 64\r\n") +
                           (o.measrec ? "bMeasrecEnabled = true\r\n" : ""));
        // The file device as master without a file plays silence, paced by
        // the processing alone.  With the sound card left enabled, a file
        // master fails the I/O manager's sanity check.
        if (o.failingIo)
            writeFileBytes((root + "config/io.ini").toStdString(), "eMasterIOType = \"FILE\"\r\n");
        else
            writeFileBytes((root + "config/io.ini").toStdString(),
                           "bPortaudioEnabled = false\r\neMasterIOType = FILE\r\n");
    }

    // Runs the program until its event loop ends (or 30 s pass).  The driver
    // posts Start once the program runs and Exit once it has processed a
    // frame (with a failing I/O manager: once the start-up has failed).
    bool run(const RunOptions& o, bool drive)
    {
        if (o.mainFile.empty())
        {
            writeConfig(o);
            for (const auto& f : o.files)
                writeFileBytes((root + "config/").toStdString() + f.first, f.second);
        }
        argStore = {"tovix", o.mainFile.empty() ? (root + "config/main.ini").toStdString() : o.mainFile};
        argv.clear();
        for (auto& s : argStore)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);

        delete main;  // a test's earlier run
        freeIniFileList();
        main = new TovixMain(2, argv.data());
        QElapsedTimer clock;
        clock.start();
        bool started = false, exitPosted = false, timedOut = false;
        int cyclesPosted = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (clock.elapsed() > 30000)
            {
                timedOut = true;
                QCoreApplication::quit();
                return;
            }
            if (!drive)
                return;
            const bool ready = o.failingIo ? main->startupFailed() : main->applicationState() == TOVIX_APP_RUNNING;
            if (!started && ready)
            {
                started = true;
                if (!o.failingIo)
                    TovixAlgCoreNotifyGui("Tovix.System.Start");
                if (o.whileRunning)
                    o.whileRunning(main);
            }
            if (started && cyclesPosted < o.startStopCycles)
            {
                // Each pair switches processing on (a reset of the core)
                // and off while the master thread runs frames.
                TovixAlgCoreNotifyGui("Tovix.System.Stop");
                TovixAlgCoreNotifyGui("Tovix.System.Start");
                ++cyclesPosted;
                return;
            }
            // Exit once the run has shown what it is for: frames processed,
            // or the failed start-up reported.
            if (started && !exitPosted && (o.failingIo || TovixAlgCoreGetFrameCounter() > 0))
            {
                frameCounter = TovixAlgCoreGetFrameCounter();
                exitPosted = true;
                TovixAlgCoreNotifyGui("Tovix.System.Exit");
            }
        });
        driver.start(20);
        QCoreApplication::exec();
        driver.stop();
        // The shut-down job's last step ends the loop; it has set state 3 first.
        if (!QTest::qWaitFor([&] { return main->applicationState() == TOVIX_APP_SHUT_DOWN; }, 30000))
            timedOut = true;
        tovixMessageList().closeLogFile();
        return !timedOut;
    }

    void TearDown() override
    {
        delete main;
        freeIniFileList();  // its entries point into the deleted run
        qunsetenv("APPDATA");
    }

    // This run's part of its log file: what follows the run's marker.
    std::string logText()
    {
        QDir logs(root + "pcLogPath");
        const QStringList files = logs.entryList({"*.log"}, QDir::Files);
        if (files.size() != 1)
            return std::string();
        const std::string log = readFileBytes(logs.filePath(files.first()).toStdString());
        const size_t at = log.find(marker);
        return at == std::string::npos ? std::string() : log.substr(at + marker.size());
    }

    // Positions of the fragments in the log; -1 where one is missing.
    static std::vector<long> positions(const std::string& log, const std::vector<std::string>& fragments)
    {
        std::vector<long> pos;
        size_t from = 0;
        for (const auto& f : fragments)
        {
            const size_t p = log.find(f, from);
            pos.push_back(p == std::string::npos ? -1 : static_cast<long>(p));
            if (p != std::string::npos)
                from = p + f.size();
        }
        return pos;
    }

    QTemporaryDir dir;
    QString root;
    std::vector<std::string> argStore;
    std::vector<char*> argv;
    TovixMain* main = nullptr;
    int frameCounter = -1;
    std::string marker;
    bool errorsBefore = false; // the error flag is process-wide and stays set
};

const std::vector<std::string> kLifecycle = {"Starting ToVIX...", "Algorithmic core successfully initialized.",
                                             "Real-time processing started.", "Real-time processing stopped.",
                                             "Shutdown completed."};

void expectCleanLifecycle(const std::string& log)
{
    ASSERT_FALSE(log.empty()) << "no single log file";
    size_t from = 0;
    for (const auto& f : kLifecycle)
    {
        const size_t p = log.find(f, from);
        ASSERT_NE(p, std::string::npos) << "missing or out of order: " << f << "\n" << log;
        from = p + f.size();
    }
    EXPECT_EQ(log.find("Memory leak"), std::string::npos) << log;
    EXPECT_EQ(log.find("has not been de-initialized"), std::string::npos) << log;
    EXPECT_EQ(log.find("\tError\t"), std::string::npos) << log;
}

} // namespace

TEST_F(Lifecycle, StartProcessExitWithJobPool)
{
    ASSERT_TRUE(run(RunOptions{}, true));
    expectCleanLifecycle(logText());
    EXPECT_GT(frameCounter, 0);
    if (!errorsBefore)
    {
        EXPECT_FALSE(TovixAlgCoreErrorMessagesOccurred());
    }
}

// With the connections switched on, the manager is built by the init job,
// registers "connections.ini" with the switches it read, and is deleted by
// the shut-down job with everything it allocated.
TEST_F(Lifecycle, ConnectionsManagerLivesFromInitToShutDown)
{
    RunOptions o;
    o.connections = true;
    o.files = {{"connections.ini", "bTcpipEnabled = true\r\nbEegEnabled = t\r\nbCanEnabled = true\r\n"}};
    QString text;
    o.whileRunning = [&](TovixMain*) {
        for (IniFileListEntry* p = getIniFileList(); p; p = p->next)
            if (getIniFileName(p) == QStringLiteral("connections.ini"))
                text = getIniFileText(p);
    };
    ASSERT_TRUE(run(o, true));
    const std::string log = logText();
    expectCleanLifecycle(log);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbTcpipEnabled     = true\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbEegEnabled       = true\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbCanEnabled       = false\r\n"))) << text.toStdString();
    EXPECT_EQ(log.find("Connections are not available"), std::string::npos) << log;
}

// Remote control of a headless run: the TCP/IP server, switched on in
// "connections.ini", listens from the start-up on; a Python client asks for
// the processing start and gets the reply at once, then the notice once the
// main object has handled "Tovix.System.Start"; a "Get" then reports the
// processing running.
TEST_F(Lifecycle, RemoteClientStartsTheProcessingOfAHeadlessRun)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();
    RunOptions o;
    o.gui = false;
    o.connections = true;
    o.files = {{"connections.ini", "bTcpipEnabled = true\r\nTcpip ActiveOnStartup = true\r\nTcpip Port = " +
                                       std::to_string(port) + "\r\n"}};
    QByteArray reply, notice, running;
    bool done = false;
    RemoteClient client;
    ASSERT_TRUE(client.started());
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (done || main == nullptr || main->applicationState() != TOVIX_APP_RUNNING)
            return;
        done = true;
        driver.stop();
        if (client.connectTo(port))
        {
            const QByteArray started = RemoteCommandInterpreter::startedNotification();
            reply = client.send("Set:Gui.Pc.startAudioProcessing:SIGNAL|");
            // The notice follows in a later write (or, rarely, the same).
            if (reply.size() > started.size())
            {
                notice = reply.mid(started.size());
                reply.truncate(started.size());
            }
            else
                notice = client.read();
            running = client.send("Get:Gui.Pc.startAudioProcessing:SIGNAL|");
        }
        TovixAlgCoreNotifyGui("Tovix.System.Exit");
    });
    driver.start(20);
    ASSERT_TRUE(run(o, false));
    EXPECT_TRUE(done);
    EXPECT_EQ(reply, QByteArray("Info:Gui.Pc.startAudioProcessing:SIGNAL|")) << client.errors().constData();
    EXPECT_EQ(notice, QByteArray("Info:Gui.Pc.startAudioProcessing:SIGNAL|"));
    EXPECT_EQ(running, QByteArray("Info:Gui.Pc.startAudioProcessing:SIGNAL|"));
    const std::string log = logText();
    expectCleanLifecycle(log);
    EXPECT_NE(log.find("TCP/IP thread running."), std::string::npos) << log;
    EXPECT_NE(log.find("TCP/IP module deinitialized."), std::string::npos) << log;
}

// Without a job pool the init job runs in the constructor on the GUI thread;
// the part that needs the GUI running continues once the event loop runs.
TEST_F(Lifecycle, StartProcessExitWithoutJobPool)
{
    RunOptions o;
    o.multithreading = false;
    ASSERT_TRUE(run(o, true));
    expectCleanLifecycle(logText());
    EXPECT_GT(frameCounter, 0);
}

// Without a GUI controller, system requests still reach the main object.
TEST_F(Lifecycle, HeadlessRunEndsByItsOwnExit)
{
    RunOptions o;
    o.gui = false;
    ASSERT_TRUE(run(o, true));
    expectCleanLifecycle(logText());
    EXPECT_GT(frameCounter, 0);
}

TEST_F(Lifecycle, RunDurationEndsTheRun)
{
    RunOptions o;
    o.gui = false;
    o.runDurationMs = 200;
    ASSERT_TRUE(run(o, false));
    const std::string log = logText();
    const auto pos = positions(log, {"Run duration reached.", "Shutting down ToVIX...", "Shutdown completed."});
    for (long p : pos)
        EXPECT_GE(p, 0) << log;
}

// Switching processing on resets the core while the master thread runs
// frames back to back: the reset waits for the frame in progress and no
// frame starts before it is done (the thread sanitizer checks the hand-over).
TEST_F(Lifecycle, ProcessingSwitchedOnAndOffWhileFramesRun)
{
    RunOptions o;
    o.gui = false;
    o.unpaced = true;
    o.startStopCycles = 20;
    ASSERT_TRUE(run(o, true));
    const std::string log = logText();
    expectCleanLifecycle(log);
    size_t starts = 0;
    for (size_t at = log.find("Real-time processing started."); at != std::string::npos;
         at = log.find("Real-time processing started.", at + 1))
        ++starts;
    EXPECT_EQ(starts, 21u) << log;
    EXPECT_GT(frameCounter, 0);
}

// A failing I/O manager stops the start-up, but an Exit still ends the run.
TEST_F(Lifecycle, FailingIoManagerCanStillBeEnded)
{
    RunOptions o;
    o.failingIo = true;
    ASSERT_TRUE(run(o, true));
    const std::string log = logText();
    const auto pos = positions(log, {"Starting ToVIX...", "Error in initializing IO Manager.",
                                     "Shutting down ToVIX...", "Shutdown completed."});
    for (long p : pos)
        EXPECT_GE(p, 0) << log;
    // The log file receives every message of the process; this run's part
    // begins at its own start message (earlier runs of the same process
    // started processing).
    const size_t thisRun = log.rfind("Starting ToVIX...");
    ASSERT_NE(thisRun, std::string::npos);
    EXPECT_EQ(log.find("Real-time processing started.", thisRun), std::string::npos);
    EXPECT_EQ(log.find("Memory leak"), std::string::npos) << log;
    EXPECT_EQ(log.find("has not been de-initialized"), std::string::npos) << log;
}

TEST_F(Lifecycle, FailingIoManagerHeadlessCanStillBeEnded)
{
    RunOptions o;
    o.gui = false;
    o.failingIo = true;
    ASSERT_TRUE(run(o, true));
    const std::string log = logText();
    EXPECT_NE(log.find("Error in initializing IO Manager."), std::string::npos) << log;
    EXPECT_NE(log.find("Shutdown completed."), std::string::npos) << log;
}

// The system requests and the shut-down as a user meets them: an unknown
// request names what followed the command; an absolute configuration name
// is reported after the configuration folder, as every name is; the
// shut-down asks a running recording to end before processing stops.
TEST_F(Lifecycle, UnknownRequestsConfigurationNamesAndRecordingStop)
{
    RunOptions o;
    o.gui = false;
    o.measrec = true;
    MessageCapture capture;
    std::string absoluteName, configPath;
    int stopWhileRunning = -2;
    o.whileRunning = [&](TovixMain* m) {
        m->handleSystemRequest("Reset.Now.Please");
        absoluteName = (root + "config/main.ini").toStdString();
        configPath = m->coreRecord()->sGlobals.pcConfigPath;
        TovixAlgCoreConfigFree(m->openMainConfigFile(absoluteName.c_str()));
        // A recording (of no entry) runs in the real recordings module.
        ASSERT_NE(m->coreRecord()->psMeasrec, nullptr);
        tTovixAlgCoreMeasrecRec* psRec = m->coreRecord()->psMeasrec->psRec;
        ASSERT_NE(psRec, nullptr);
        ASSERT_EQ(TovixAlgCoreMeasrecRecStartNow(psRec), 0);
        stopWhileRunning = psRec->bStopRequest;
    };
    const int savedWait = TovixMain::recordingStopWaitMs;
    TovixMain::recordingStopWaitMs = 10;
    const bool finished = run(o, true);
    TovixMain::recordingStopWaitMs = savedWait;
    ASSERT_TRUE(finished);

    const auto entries = capture.entries();
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text == text)
                return static_cast<long>(i);
        return -1L;
    };
    const long unhandled = at("Unhandled system update request");
    ASSERT_GE(unhandled, 0) << capture.dump();
    // The rest of the path is the next warning; the I/O manager's worker
    // thread may log its start (as information) in between.
    size_t next = static_cast<size_t>(unhandled) + 1;
    while (next < entries.size() && entries[next].level != TOVIX_MESSAGE_WARNING)
        ++next;
    ASSERT_LT(next, entries.size()) << capture.dump();
    EXPECT_EQ(entries[next].text, "Now.Please");

    EXPECT_TRUE(capture.contains(configPath + absoluteName, TOVIX_MESSAGE_INFO)) << capture.dump();

    EXPECT_EQ(stopWhileRunning, 0);
    // The recording was ended and its folder completed before the core went.
    EXPECT_TRUE(capture.contains("Finished recording of 0 internal signals.", TOVIX_MESSAGE_INFO)) << capture.dump();
    // ... and before processing counted as stopped: the finishing job has
    // run before the shut-down goes on to the devices and the job pool.
    const long finishedAt = at("Finished recording of 0 internal signals.");
    const long jobsAt = at("Deinitialize job management...");
    ASSERT_GE(jobsAt, 0) << capture.dump();
    EXPECT_LT(finishedAt, jobsAt) << capture.dump();
    const std::string log = logText();
    EXPECT_NE(log.find("Shutdown completed."), std::string::npos) << log;
}

// Every configuration file a run registers (with the console page the main
// window adds) is written by "Save all ini files" into the configuration
// folder; a second run started from the saved main.tcf reads them and
// writes the same texts again: each file reads back to the same values, and
// holds no key that the second run does not read.
TEST_F(Lifecycle, SavedIniFilesOfARunReadBackInTheNextRun)
{
    const QString folder = root + "config";
    setTovixChooser([&](const TovixChoiceRequest& r) {
        return r.kind == TovixChoiceKind::Folder ? folder : QString();
    });
    // File name -> text without its generation time.
    using Texts = std::map<QString, QString>;
    auto registeredTexts = [] {
        Texts texts;
        for (IniFileListEntry* p = getIniFileList(); p; p = p->next)
        {
            QStringList lines = getIniFileText(p).split("\r\n");
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QString& l) {
                                           return l.startsWith("% Date of generation:") ||
                                                  l.startsWith("% Time of generation:");
                                       }),
                        lines.end());
            texts[getIniFileName(p)] = lines.join("\n");
        }
        return texts;
    };
    Texts first, second;
    RunOptions o;
    o.files = {{"gui.ini", "iLayout = 2\r\nbFadeInEnabled = true\r\niFadeInDuration = 1234\r\n"
                           "bConsoleTabEnabled = true\r\nqActiveVisuTabAtStartup = Console\r\n"},
               {"console.ini", "FontFamily = \"DejaVu Sans Mono\"\r\nColorTextR = 12\r\nColorBaseB = 34\r\n"},
               {"resman.ini", "iHeapCorruptionDetectionLength = 8\r\n"}};
    o.whileRunning = [&](TovixMain*) {
        TovixGuiPcVisualizationConsole console(nullptr);  // as the main window builds it
        IniTab tab(nullptr);
        first = registeredTexts();
        tab.saveAllIniFiles();
    };
    ASSERT_TRUE(run(o, true));
    setTovixChooser(nullptr);
    for (const char* name : {"main.tcf", "gui.ini", "parameters.ini", "resman.ini", "console.ini"})
        EXPECT_EQ(first.count(name), 1u) << name;
    const std::string console = readFileBytes((folder + "/console.ini").toStdString());
    EXPECT_NE(console.find("ColorTextR =  12\n"), std::string::npos) << console;
    EXPECT_NE(readFileBytes((folder + "/gui.ini").toStdString()).find("iFadeInDuration = 1234\n"), std::string::npos);

    RunOptions again;
    again.mainFile = (folder + "/main.tcf").toStdString();
    again.whileRunning = [&](TovixMain*) {
        TovixGuiPcVisualizationConsole console(nullptr);
        second = registeredTexts();
        freeIniFileList();
    };
    MessageCapture secondRun;
    ASSERT_TRUE(run(again, true));
    // Every key the program wrote is one it reads (or knows, for a section
    // it does not read in this run).
    EXPECT_TRUE(secondRun.contains("Shutdown completed.")) << secondRun.dump();
    EXPECT_EQ(secondRun.count("holds keys that no setting reads"), 0) << secondRun.dump();
    ASSERT_EQ(second.size(), first.size());
    for (const auto& f : first)
        EXPECT_EQ(second[f.first].toStdString(), f.second.toStdString()) << f.first.toStdString();
}

#ifdef TOVIX_EXECUTABLE
namespace {

// Copies the files of one folder (not its sub-folders) into another.
bool copyFolderFiles(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + "/" + name, to + "/" + name))
            return false;
    return true;
}

// Samples of a float WAV file as the program writes it (44-byte header).
std::vector<float> floatWavSamples(const std::string& path)
{
    const std::string bytes = readFileBytes(path);
    std::vector<float> v;
    if (bytes.size() < 44 || bytes.compare(36, 4, "data") != 0)
        return v;
    v.resize((bytes.size() - 44) / 4);
    std::memcpy(v.data(), bytes.data() + 44, v.size() * 4);
    return v;
}

} // namespace

// The real program on a copy of the repository's demo configuration, run
// from the copy as ./run.sh runs it from resources/demo: it builds the main
// window (offscreen here), the file device plays the demo file once, stops
// processing and ends the program by itself with status 0.  The run records
// the core's loudspeaker output and microphone input to float WAV files in a
// new folder below recordings/ and says where: the microphone files hold the
// demo file (its last frame filled up with zeros), and the output files hold
// what the core computes for it here, frame by frame, sample for sample,
// processed by the ICC chain: not silent, and not the input.
TEST(Program, DemoConfigurationRunsHeadlessRecordsItsOutputsAndEnds)
{
    QTemporaryDir appData;
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const QString demo = QString(TOVIX_SOURCE_DIR) + "/resources/demo";
    for (const char* folder : {"config", "signals"})
        ASSERT_TRUE(copyFolderFiles(demo + "/" + folder, copy.path() + "/" + folder));
    QFile::remove(copy.path() + "/config/window_settings_main.ini");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", appData.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(copy.path());
    p.start(TOVIX_EXECUTABLE, {copy.path() + "/config/main.ini"});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(60000);
    if (!finished)
    {
        p.kill();
        p.waitForFinished(5000);
    }
    const std::string out = p.readAll().toStdString();
    ASSERT_TRUE(finished) << out;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << out;
    const auto pos = std::vector<std::string>{"Starting ToVIX...", "Algorithmic core successfully initialized.",
                                              "File IO: is master IO module.",
                                              "Recording started. Using 2 internal signals.",
                                              "GUI: Created", "ToVIX initialized.",
                                              "Real-time processing started.",
                                              "ToVIX buffer latency: 2 frames / 8.00 ms.",
                                              "Finished recording of 2 internal signals.",
                                              "Recorded files are in ",
                                              "Real-time processing stopped.", "0 Frames lost.",
                                              "Shutdown completed."};
    size_t from = 0;
    for (const auto& f : pos)
    {
        const size_t at = out.find(f, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << f << "\n" << out;
        from = at + f.size();
    }
    EXPECT_EQ(out.find("Run duration reached."), std::string::npos) << out;
    EXPECT_EQ(out.find("Could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("Recording ended with errors."), std::string::npos) << out;

    // The folder the program named.
    const size_t at = out.find("Recorded files are in ");
    const std::string named = out.substr(at + 22, out.find('\n', at) - at - 22);
    const QStringList made = QDir(copy.path() + "/recordings").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << out;
    EXPECT_EQ(QDir(QString::fromStdString(named)).canonicalPath(),
              QDir(copy.path() + "/recordings/" + made[0]).canonicalPath());

    // The core of the demo configuration, run here on the demo file.
    TestCore core;
    const std::string config = (copy.path() + "/config/").toStdString();
    std::vector<std::pair<std::string, std::string>> coreFiles;
    for (const char* name : {"parameters.ini", "speechenh.ini", "speechenh_icc.ini"})
        coreFiles.emplace_back(name, readFileBytes(config + name));
    ASSERT_TRUE(core.start(coreFiles));
    tTovixAlgCore* c = core.core.get();
    const int F = c->sMainParams.iFrameshift;
    const int M = c->sMainParams.iNumStdMicIn;
    const int L = c->sMainParams.iNumStdLspOut;
    ASSERT_EQ(M, 2);
    ASSERT_EQ(L, 2);
    tTovixAlgCoreWavefileInfo* psWav = TovixAlgCoreWavefileOpen((copy.path() + "/signals/demo.wav").toUtf8().constData(),
                                                                nullptr);
    ASSERT_NE(psWav, nullptr);
    ASSERT_EQ(TovixAlgCoreWavefileCheck(psWav), 0);
    // Every sample, the last frame filled up with zeros.
    const int frames = (psWav->iFrames + F - 1) / F;
    std::vector<std::vector<float>> mic(M, std::vector<float>(static_cast<size_t>(frames * F)));
    for (int m = 0; m < M; m++)
        ASSERT_EQ(TovixAlgCoreWavefileRead(psWav, mic[m].data(), 0, psWav->iFrames, m % psWav->iChannels), 0);
    TovixAlgCoreWavefileClose(&psWav, nullptr);
    std::vector<std::vector<float>> lsp(L);
    TovixAlgCoreReset(c);
    for (int k = 0; k < frames; k++)
    {
        for (int m = 0; m < M; m++)
            std::memcpy(c->sMainSignals.ppfStdMicIn[m], mic[m].data() + k * F, sizeof(float) * F);
        TovixAlgCoreProcess(c);
        for (int l = 0; l < L; l++)
            lsp[l].insert(lsp[l].end(), c->sMainSignals.ppfStdLspOut[l], c->sMainSignals.ppfStdLspOut[l] + F);
    }
    const std::string folder = (copy.path() + "/recordings/" + made[0] + "/").toStdString();
    for (int l = 0; l < L; l++)
    {
        const std::vector<float> got =
            floatWavSamples(folder + "internal_ppfLspOut_" + std::to_string(l) + "_ch_" + std::to_string(l) + ".wav");
        EXPECT_EQ(got, lsp[l]) << "loudspeaker " << l;
        // Processed sound: a level well above silence, and not the input.
        double energy = 0.0, difference = 0.0;
        for (size_t k = 0; k < got.size() && k < mic[l].size(); k++)
        {
            energy += double(got[k]) * got[k];
            difference += (double(got[k]) - mic[l][k]) * (double(got[k]) - mic[l][k]);
        }
        EXPECT_GT(energy / double(std::max<size_t>(got.size(), 1)), 1e-4) << "loudspeaker " << l;
        EXPECT_GT(difference, 0.01 * energy) << "loudspeaker " << l;
    }
    for (int m = 0; m < M; m++)
    {
        const std::vector<float> got =
            floatWavSamples(folder + "internal_ppfStdMicIn_" + std::to_string(m) + "_ch_" + std::to_string(m) + ".wav");
        EXPECT_EQ(got, mic[m]) << "microphone " << m;
    }
}

namespace {

// Runs ./run.sh with the arguments, without a display and without a chosen
// platform, against the build folder of this test program; returns what it
// printed and sets *exitCode (-1 when it did not finish).
std::string runScript(const QStringList& arguments, const QString& appData, int* exitCode)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", appData);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // The program lies in <build>/app/.
    env.insert("TOVIX_BUILD_DIR", QFileInfo(QString(TOVIX_EXECUTABLE)).dir().absoluteFilePath(".."));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", QStringList{QString(TOVIX_SOURCE_DIR) + "/run.sh"} + arguments);
    *exitCode = -1;
    if (!p.waitForStarted(10000))
        return std::string();
    const bool finished = p.waitForFinished(180000);
    if (!finished)
    {
        p.kill();
        p.waitForFinished(5000);
    }
    else if (p.exitStatus() == QProcess::NormalExit)
    {
        *exitCode = p.exitCode();
    }
    return p.readAll().toStdString();
}

} // namespace

// ./run.sh runs the configuration it is given, not the demo (the script
// installs and builds first, so it runs once here).  Without a display the
// program runs on the offscreen platform by itself, its GUI included.
TEST(Program, RunScriptRunsTheConfigurationItIsGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/mine");
    const std::string mine = (dir.path() + "/mine/setup.ini").toStdString();
    writeFileBytes(mine, "bGuiEnabled = true\r\niRunDurationMs = 200\r\n");
    // Without io.ini the sound card would be the master, which this build
    // lacks; the file device without a file plays silence instead.
    writeFileBytes((dir.path() + "/mine/io.ini").toStdString(), "bPortaudioEnabled = false\r\neMasterIOType = FILE\r\n");

    int exitCode = -1;
    std::string out = runScript({QString::fromStdString(mine)}, dir.path(), &exitCode);
    EXPECT_EQ(exitCode, 0) << out;
    EXPECT_NE(out.find("Using main configuration file:\n" + mine + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("resources/demo/config"), std::string::npos) << out;
    EXPECT_NE(out.find("Shutdown completed."), std::string::npos) << out;
}
#endif

}  // namespace app_main_lifecycle_test
