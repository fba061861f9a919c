#ifndef TOVIX_APP_MAIN_TOVIX_MAIN_H
#define TOVIX_APP_MAIN_TOVIX_MAIN_H

// The main object: one per process, created by the program entry and alive
// for the whole run.  Its constructor announces the program, reads the main
// configuration (main.tcf / main.ini) with the twelve folder paths, opens the
// log file, reads the resource-management settings, creates the GUI
// controller and the job pool and submits the init job; the rest of the
// start-up, the system requests ("Tovix.System.Start", "Stop", "Disable",
// "Exit") and the shut-down job live in startup.cpp.
//
// Application state: 0 starting, 1 running, 2 shutting down, 3 shut down.
//
// Run limit (main-file key iRunDurationMs or command-line option
// --run-duration-ms=<ms>): when positive, "Tovix.System.Exit" is posted that
// many milliseconds after the program reached the running state, so that a
// headless run ends by itself.
//
// A run nobody can end by hand (no display, or no window) never waits for a
// person: a failed start-up ends it, and the shut-down does not keep the
// splash window open on errors.  SIGINT and SIGTERM end it orderly
// (onTerminationSignal).
//
// Exit status of the program (exitStatus): 0 when the run ended without
// error messages; 1 when error messages (level 3) were logged; 2 when the
// main configuration file named on the command line does not exist (nothing
// is started); 128 + the signal number when SIGINT (130) or SIGTERM (143)
// ended the run.

#include "ini/config_ini.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

#include <atomic>
#include <memory>
#include <vector>

struct tTovixAlgCore;
struct tTovixAlgCoreConfig;
struct tTovixAlgCoreGlobals;
struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreParamTable;
struct tTovixAlgCoreProfiler;
class IOManager;
class QSemaphore;
class QThread;
class TovixAlgstruct;
class TovixConnections;
class TovixGuiMain;
class TovixJobPool;

enum TovixExitStatus
{
    TOVIX_EXIT_OK = 0,
    TOVIX_EXIT_ERRORS = 1,
    TOVIX_EXIT_NO_MAIN_CONFIGURATION = 2,
    TOVIX_EXIT_SIGNAL_BASE = 128
};

enum TovixApplicationState
{
    TOVIX_APP_STARTING = 0,
    TOVIX_APP_RUNNING = 1,
    TOVIX_APP_SHUTTING_DOWN = 2,
    TOVIX_APP_SHUT_DOWN = 3
};

// Command line split: the first argument containing ".ini" or ".tcf" (any
// case) is cut after its last "/" or "\" into folder (with the separator) and
// file name.  Both empty without such an argument.
void splitMainConfigArgument(const QStringList& arguments, QString* folder, QString* fileName);

// Value of APPDATA when set; otherwise $XDG_CONFIG_HOME, else ~/.config.
// Never empty (so defaults never land at "/").
QString applicationDataFolder();

// The main settings file (main.tcf / main.ini): seven switches, the run
// limit and the twelve folder paths, which live in a globals record (the
// core's; 256-byte buffers allocated by their owner).  The main object is
// one; tests make their own.
class TovixMainSettings : public TovixAlgstructConfigIni
{
public:
    explicit TovixMainSettings(tTovixAlgCoreGlobals* psGlobals = nullptr) : m_psGlobals(psGlobals) {}

    QString generateIniText() const override;
    // Reads the switches, the run limit and the paths of a loaded list (null
    // does nothing; a missing key keeps its value) and frees the list.
    void readMainSettings(tTovixAlgCoreConfig* psList);
    int runDurationMs() const { return m_iRunDurationMs; }

    // The keys: switches and run limit (this object), folder paths (the
    // globals record), and bAlgstructEnabled, written but never read.
    static const tTovixAlgCoreParamTable* paramTable();
    static const tTovixAlgCoreParamTable* pathTable();
    static const tTovixAlgCoreParamTable* writtenOnlyTable();

    // Switches, in file order.
    unsigned char bMultithreadingEnabled = 1;
    unsigned char bFlushDenormalizedFloats = 0;
    unsigned char bAudioEnabled = 1;
    unsigned char bAlgstructEnabled = 1;
    unsigned char bGuiEnabled = 1;
    unsigned char bConnectionsEnabled = 0;
    unsigned char bLogFileEnabled = 0;

protected:
    tTovixAlgCoreGlobals* m_psGlobals;  // not owned
    int m_iRunDurationMs = 0;           // ms; 0 runs until "Tovix.System.Exit"
};

class TovixMain : public QObject, public TovixMainSettings
{
    Q_OBJECT

public:
    TovixMain(int argc, char** argv);
    // The program never deletes its main object; tests do, after the event
    // loop returned (the shut-down has run).  Stops the job pool and deletes
    // the GUI controller.
    ~TovixMain() override;
    TovixMain(const TovixMain&) = delete;
    TovixMain& operator=(const TovixMain&) = delete;

    // Part of a system request after "Tovix.System." (GUI thread).
    Q_INVOKABLE void handleSystemRequest(const QString& request);
    // SIGINT or SIGTERM arrived (GUI thread): "Tovix.System.Exit" is posted
    // once, as soon as the program can shut down (at once when it runs or
    // its start-up failed, otherwise when the start-up is complete).
    void onTerminationSignal(int iSignal);
    void exitApplication();
    void stopRealtimeProcessing();

    int applicationState() const { return m_iApplicationState.load(std::memory_order_acquire); }
    // True once the init job ended early (I/O manager failure): an Exit then
    // still shuts the program down.
    bool startupFailed() const { return m_bStartupFailed.load(std::memory_order_acquire); }
    tTovixAlgCore* coreRecord() const { return m_psCore; }
    IOManager* ioManager() const { return m_pIoManager; }
    TovixGuiMain* guiController() const { return m_pGuiMain; }
    const char* mainConfigFileName() const { return m_pcMainConfigFile; }
    const char* commandLineConfigFolder() const { return m_pcCmdConfigFolder; }

    // Longest wait of a stop for the frames handed to the processing thread
    // to be processed and recorded (ms); only a processing thread that does
    // not run makes the stop wait that long.
    static int recordingStopWaitMs;

    // The program's exit status after its event loop returned iLoopResult
    // (see the statuses above).
    int exitStatus(int iLoopResult) const;
    // True when a main configuration file named on the command line was not
    // found: the constructor started nothing and the event loop ends at once.
    bool mainConfigMissing() const { return m_bMainConfigMissing; }
    // The signal that ended the run, or 0.
    int terminationSignal() const { return m_iTerminationSignal.load(); }

    // Start-up and shut-down jobs (startup.cpp).
    void initApplication();
    void deinitApplication();
    // The configuration texts the program writes from its objects
    // (TOVIX_SAVE_INI_FILES, the keys its writers know), once: on the thread
    // that owns the windows as soon as they are built, before processing
    // and devices start, so that no writer reads a value a frame or a
    // window changes meanwhile.
    void writeIniTextsBeforeProcessing();

    // Loads a main configuration file (a name without a folder is read
    // relative to the configuration folder) and reports it as the
    // configuration folder followed by the name.  The caller frees the list.
    tTovixAlgCoreConfig* openMainConfigFile(const char* fileName);

private slots:
    // Steps of the init job that need the GUI in its running state, when the
    // job ran on the GUI thread (no job pool).
    void finishInitOnGuiThread();
    void postRunLimitExit();
    void armRunLimit();
    // Ends the run once the signal limit's frames have been processed.
    void checkSignalLimit();

private:
    void setupPathsAndMainConfig(int argc, char** argv);
    void allocateMainPaths();
    void freeMainPaths();
    void finishInit();  // connect the plot signal, start processing and devices
    void saveIniFilesWhenAsked();  // TOVIX_SAVE_INI_FILES
    // --profile-report=<file>: the profiler's figures of the run, written
    // once the processing has stopped.
    void writeProfileReport() const;

    int m_argc;
    char** m_argv;
    TovixGuiMain* m_pGuiMain = nullptr;
    tTovixAlgCoreMemManagement* m_psRootMem = nullptr;
    tTovixAlgCoreProfiler* m_psRootProfiler = nullptr;
    // The semaphores given to the profiler records (one permit each), owned
    // here: records of the I/O and the modules may be freed before the
    // application deletes them.
    std::vector<QSemaphore*> m_profilerSemaphores;
    tTovixAlgCore* m_psCore = nullptr;
    TovixAlgstruct* m_pAlgstruct = nullptr;
    // measrec.ini's writer, with the measurements and recordings (their
    // family row makes it).
    std::shared_ptr<TovixAlgstructConfigIni> m_pMeasrecAlgstruct;
    IOManager* m_pIoManager = nullptr;
    TovixConnections* m_pConnections = nullptr;
    TovixJobPool* m_pJobPool = nullptr;
    QThread* m_pGuiThread = nullptr;
    // --run-signal-ms: the run ends once this much signal (ms, counted in
    // processed frames) has gone through the core; 0: no such limit.
    int m_iRunSignalMs = 0;
    QTimer* m_pSignalLimitTimer = nullptr;
    QString m_profileReportPath;  // --profile-report; empty: none written
    char m_pcCmdConfigFolder[256] = {};
    char m_pcMainConfigFile[256] = {};
    std::atomic<int> m_iApplicationState{TOVIX_APP_STARTING};
    std::atomic<bool> m_bStartupFailed{false};
    std::atomic<bool> m_bCoreInitDone{false};  // the core's init ran (its result counts)
    std::atomic<bool> m_bIoReady{false};       // the I/O manager initialised soundly
    std::atomic<bool> m_bIniTextsWritten{false};  // writeIniTextsBeforeProcessing ran
    bool m_bMainConfigMissing = false;         // the named main configuration file does not exist
    std::atomic<int> m_iTerminationSignal{0};  // SIGINT or SIGTERM that ends the run
    std::atomic<bool> m_bExitWhenRunning{false};  // a signal came during the start-up
    // Posts "Tovix.System.Exit" for a signal that came during the start-up,
    // once the program can shut down (init job, when it reached its end).
    void exitIfSignalled();
    // No person can end this run by hand: no display, or no window that
    // would stay open after a failed start-up.
    bool nobodyCanEndTheRun() const;
};

// The one main object (null before its construction).
TovixMain* tovixMainInstance();

#endif
