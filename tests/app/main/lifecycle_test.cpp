// Whole-program runs in-process: the main object on a temporary
// configuration, the GUI controller's timer and the init and shut-down jobs
// as in the program.  CTest runs each test in its own process; the tests also
// pass one after another in one process, in any order: the log file replays
// the process-wide message list, so each run marks where its own part starts.

#include "app/ini/ini_registry.h"
#include "app/main/gui_main.h"
#include "app/main/tovix_main.h"
#include "core/runtime/message.h"
#include "core/runtime/message_list.h"
#include "core/runtime/module.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RunOptions
{
    bool gui = true;
    bool multithreading = true;
    bool failingIo = false;
    int runDurationMs = 0;
    bool unpaced = false;  // frames as fast as possible
    int startStopCycles = 0; // Start/Stop pairs the driver posts before Exit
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
                       "bActiveOnStartup = false\r\nbMixerEnabled = true\r\niNumStdMicIn = 1\r\n"
                       "iNumStdLspOut = 1\r\nfSampleRate = 16000\r\niFrameshift = 64\r\n");
        if (o.failingIo)
            writeFileBytes((root + "config/io.ini").toStdString(), "eMasterIOType = \"FILE\"\r\n");
        else if (o.unpaced)
            writeFileBytes((root + "config/io.ini").toStdString(), "bRealtimePacing = false\r\n");
    }

    // Runs the program until its event loop ends (or 30 s pass).  The driver
    // posts Start once the program runs and Exit half a second later.
    bool run(const RunOptions& o, bool drive)
    {
        writeConfig(o);
        argStore = {"tovix", (root + "config/main.ini").toStdString()};
        for (auto& s : argStore)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);

        main = new TovixMain(2, argv.data());
        QElapsedTimer clock;
        clock.start();
        bool started = false, exitPosted = false, timedOut = false;
        int cyclesPosted = 0;
        qint64 startAt = 0;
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
                startAt = clock.elapsed();
                if (!o.failingIo)
                    TovixAlgCoreNotifyGui("Tovix.System.Start");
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
            if (started && !exitPosted && clock.elapsed() - startAt > 500)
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
        while (main->applicationState() != TOVIX_APP_SHUT_DOWN && clock.elapsed() < 30000)
            QThread::msleep(10);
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
    EXPECT_EQ(log.find("Real-time processing started."), std::string::npos);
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

#ifdef TOVIX_EXECUTABLE
// The real program on the repository's demo configuration ends by itself.
TEST(Program, DemoConfigurationRunsHeadlessAndEnds)
{
    QTemporaryDir appData;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", appData.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TOVIX_EXECUTABLE, {QString(TOVIX_SOURCE_DIR) + "/resources/demo/config/main.ini"});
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
                                              "Real-time processing started.", "Run duration reached.",
                                              "Real-time processing stopped.", "Shutdown completed."};
    size_t from = 0;
    for (const auto& f : pos)
    {
        const size_t at = out.find(f, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << f << "\n" << out;
        from = at + f.size();
    }
}
#endif
