/*
 * Builds the main object, reads the main settings and turns them back into INI text. Construction
 * picks a configuration folder, reads a main file from it, reads another if the folder was
 * redirected, and uses the resulting switches to set up log file, GUI controller and job pool
 * before it submits the init job. The switches live in the object, the folder paths in heap
 * buffers of the core's globals record. Parameter tables describe both, and reading as well as
 * writing goes through them.
 */
#include "app/main/tovix_main.h"

#include "app/main/gui_main.h"
#include "ini/app_data_folder.h"
#include "core/pal/fft.h"
#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/message_list.h"
#include "core/runtime/param_table.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "io/io_manager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace {

// Set at the start of the constructor, so tovixMainInstance() can return an object that is still
// being built.
TovixMain* g_mainInstance = nullptr;

const char* const kVersion = "3.4.0";
const int kRevision = 11993;
const char* const kBuildStamp = "2019-07-09 13:23:10 +0200";

// Default folder below "<appdata>/ToVIX/" and comment line of each folder
// path, in the order of the path table (that of tTovixAlgCoreGlobals, the
// configuration folder first).
struct PathEntry
{
    // Bare name without slashes; setupPathsAndMainConfig adds them, so "logs" becomes
    // "<appdata>/ToVIX/logs/".
    const char* folder;
    const char* comment;
};
// The position is the path's index everywhere: in pathTable, in pathSlot and in the index column
// of generateIniText. Move or add entries in all of them together. An entry left out at the end
// would compile and leave null pointers here.
const PathEntry kPaths[TOVIX_NUM_MAIN_PATHS] = {
    {"config", "Set global configuration path"},
    {"input_signals", "Path to the input signal files"},
    {"local_signals", "Path to the local signal files"},
    {"ambiance_signals", "Path to the ambiance simulation signal files"},
    {"systems", "Path to the lem simulation files"},
    {"recordings", "Path to the recordings directory"},
    {"measurements", "Path to the measurements (e.g., impulse responses)"},
    {"evaluation", "Path to the evaluation results"},
    {"park_ana_results", "Path to the parkinson analysis results and recordings"},
    {"cardio_reports", "Path to the cardio reports"},
    {"binary_data", "Path to the binary_data directory (e.g., .tvb files)"},
    {"logs", "Path to the log files directory"},
};

// Buffer pointer of path i of the record (the path table's order).
char** pathSlot(tTovixAlgCoreGlobals* g, int i)
{
    // Goes through the path table, so the list of record fields stands in one place only. The
    // result is the address of the pointer, which lets allocateMainPaths and freeMainPaths replace
    // the pointer itself.
    return static_cast<char**>(TovixAlgCoreParamElement(&TovixMainSettings::pathTable()->psParams[i], g, 0, 0));
}

// A folder path in its 256-byte buffer: at most 255 bytes of the file's text.
int parsePath(void* pvField, const char* pcText)
{
    // pvField is the address of the record's pointer, not of the text. The text is copied into the
    // existing buffer and the pointer stays the same, so the buffers must be allocated before a
    // file is read.
    char* pcPath = *static_cast<char**>(pvField);
    if (pcPath == nullptr)
        return -1;
    // Longer text is cut without a message: of 300 bytes the first 255 are kept, and the
    // terminator takes the last byte of the buffer.
    const size_t n = std::min<size_t>(std::strlen(pcText), 255);
    std::memcpy(pcPath, pcText, n);
    pcPath[n] = '\0';
    return 0;
}

void formatPath(const void* pvField, char* pcText, int iSize)
{
    // A null pointer occurs when generateIniText runs without a globals record; it is written as
    // empty text.
    const char* pcPath = *static_cast<char* const*>(pvField);
    TovixAlgCoreStringCopy(pcPath != nullptr ? pcPath : "", pcText, iSize);
}

// The destination must hold 256 bytes, as the path buffers and the two name members of TovixMain
// do. Longer text is cut to 255 bytes plus the terminator.
void copyText(char* dst, const QByteArray& src)
{
    const int n = std::min<int>(src.size(), 255);
    std::memcpy(dst, src.constData(), static_cast<size_t>(n));
    dst[n] = '\0';
}

void message(const char* text, int level) { TovixAlgCoreMessage(text, level); }

} // namespace

int TovixMain::recordingStopWaitMs = 1000;

TovixMain* tovixMainInstance() { return g_mainInstance; }

void splitMainConfigArgument(const QStringList& arguments, QString* folder, QString* fileName)
{
    // Cleared first, since both results have to be empty when no argument matches.
    folder->clear();
    fileName->clear();
    for (const QString& arg : arguments)
    {
        if (!arg.contains(QLatin1String(".ini"), Qt::CaseInsensitive) &&
            !arg.contains(QLatin1String(".tcf"), Qt::CaseInsensitive))
            continue;
        // Both separators split (the program's folders are written either way).
        const int cut = std::max(arg.lastIndexOf(QLatin1Char('/')), arg.lastIndexOf(QLatin1Char('\\')));
        *folder = arg.left(cut + 1);
        *fileName = arg.mid(cut + 1);
        // The first match decides; later configuration arguments are not looked at.
        return;
    }
}

QString applicationDataFolder()
{
    return tovixApplicationDataFolder();
}

// The planner's wisdom of earlier starts lives in the user's configuration
// folder ("<appdata>/ToVIX/config/"), or in "<appdata>/ToVIX/" while that
// folder does not exist: creating the configuration folder would make the
// next start look for its main configuration there.  Estimated plans
// (TOVIX_FFT_PLANNING=estimate) need no wisdom.
static void useFftWisdom()
{
    if (TovixAlgCorePalFftGetPlanningEffort() == TOVIX_PAL_FFT_PLAN_ESTIMATE)
        return;
    const QString base = applicationDataFolder() + QStringLiteral("/ToVIX/");
    const QString folder = QFileInfo(base + QStringLiteral("config")).isDir() ? base + QStringLiteral("config/") : base;
    TovixAlgCorePalFftUseWisdomFile((folder + QStringLiteral(TOVIX_PAL_FFT_WISDOM_FILE_NAME)).toUtf8().constData());
}

// ------------------------------------------------------------ construction

TovixMain::TovixMain(int argc, char** argv) : m_argc(argc), m_argv(argv)
{
    g_mainInstance = this;
    m_iApplicationState.store(TOVIX_APP_STARTING);

    message("Starting ToVIX...", TOVIX_MESSAGE_INFO);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "This is %s %s revision %d of %s.", "ToVIX", kVersion, kRevision,
                         kBuildStamp);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "This is %s in release mode.", "ToVIX");

    m_pGuiThread = QThread::currentThread();

    // Zero-filled; lives until the process ends.
    m_psCore = new tTovixAlgCore{};
    // The settings base class was constructed with a null record. Until this is set,
    // readMainSettings would read the switches but skip the folder paths.
    m_psGlobals = &m_psCore->sGlobals;

    // Every key of every file that start-up reads is recorded, so that the
    // keys nothing reads (misspelt ones) can be named once it has read all.
    TovixAlgCoreConfigTrackUnread();
    setupPathsAndMainConfig(argc, argv);
    if (m_bMainConfigMissing)
    {
        // A configuration the user named and that is not there: running on
        // defaults instead would do something else than asked.
        message("Nothing was started.", TOVIX_MESSAGE_INFO);
        // Queued because quit() has no effect before the event loop runs; the posted call is
        // delivered once the loop has started.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
        return;
    }

    // The log file waits until here because both the switch and the log folder come from the main
    // configuration.
    if (bLogFileEnabled)
    {
        QDir().mkpath(QString::fromUtf8(m_psCore->sGlobals.pcLogPath));
        tovixMessageList().openLogFile(m_psCore->sGlobals.pcLogPath);
    }

    TovixAlgCoreResmanInit();
    useFftWisdom();

    // Requests reach this object even without a GUI controller.
    TovixAlgCoreSetGuiRequestReceiver(queueSystemRequest);

    if (bGuiEnabled)
    {
        message("Show splash screen...", TOVIX_MESSAGE_DEBUG);
        m_pGuiMain = new TovixGuiMain(this, bMultithreadingEnabled != 0);
        m_pGuiMain->requestState(1, false, nullptr);
    }

    message("Starting job management...", TOVIX_MESSAGE_DEBUG);
    if (bMultithreadingEnabled)
    {
        // The pool is created only after the configuration is read, since bMultithreadingEnabled
        // decides on it. When it is off, m_pJobPool stays null and the init job runs on the GUI
        // thread.
        m_pJobPool = createJobPool(QThread::idealThreadCount(), TOVIX_JOB_RECORDS);
        setTovixJobPool(m_pJobPool);
    }

    // Has to stay the last step: with a pool a worker may start initApplication at once, so the
    // members it uses must be set by now.
    submitJob([](void* ctx, int) { static_cast<TovixMain*>(ctx)->initApplication(); }, this, 0, false);
}

// Takes things down from the users to what they use: first the job pool, whose jobs work on this
// object, then the GUI controller, the services and the I/O manager, and the core record last.
// Members that were never created are null, so this also works after a start-up that ended early
// for a missing configuration file.
TovixMain::~TovixMain()
{
    if (m_pJobPool)
    {
        setTovixJobPool(nullptr);
        delete m_pJobPool;
    }
    delete m_pGuiMain;
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
    TovixAppServicesInstall(nullptr);
    delete m_pIoManager;
    // Must come before the core record is deleted, because the buffers are reached through the
    // pointers in its sGlobals.
    freeMainPaths();
    // sGlobals is part of *m_psCore, so the global pointer to it is withdrawn before the memory
    // goes.
    TovixAlgCoreSetGlobals(nullptr);
    delete m_psCore;
    if (g_mainInstance == this)
        g_mainInstance = nullptr;
}

// --------------------------------------------------------- configuration

void TovixMain::allocateMainPaths()
{
    tTovixAlgCoreGlobals* g = &m_psCore->sGlobals;
    // Slots that already have a buffer keep it, so a repeated call neither leaks nor clears a
    // path. calloc makes each new path an empty string.
    for (int i = 0; i < TOVIX_NUM_MAIN_PATHS; ++i)
        if (!*pathSlot(g, i))
            *pathSlot(g, i) = static_cast<char*>(std::calloc(256, 1));
}

void TovixMain::freeMainPaths()
{
    if (!m_psCore)
        return;
    tTovixAlgCoreGlobals* g = &m_psCore->sGlobals;
    for (int i = 0; i < TOVIX_NUM_MAIN_PATHS; ++i)
    {
        // Memory from calloc, hence free and not delete. The slot is nulled afterwards, so a
        // second call frees nothing.
        std::free(*pathSlot(g, i));
        *pathSlot(g, i) = nullptr;
    }
}

namespace {

// The file a main file name names (read relative to the configuration
// folder unless absolute), as its canonical path; empty when there is none.
QString existingMainFile(const char* pcConfigPath, const char* pcName)
{
    const QString name = QString::fromUtf8(pcName);
    // "/data/my.ini" and "C:/data/my.ini" count as absolute. Other names are appended to the
    // folder as they are, which works only if the folder text ends with a separator.
    const bool bAbsolute = name.startsWith('/') || (name.size() > 2 && name[1] == ':' && name[2] == '/');
    const QFileInfo info(bAbsolute ? name : QString::fromUtf8(pcConfigPath) + name);
    // The canonical path resolves links and "..", so that two spellings of one file compare equal
    // in setupPathsAndMainConfig.
    return info.isFile() ? info.canonicalFilePath() : QString();
}

} // namespace

tTovixAlgCoreConfig* TovixMain::openMainConfigFile(const char* fileName)
{
    // Stored before the load, so the member holds the last name tried, found or not. Callers stop
    // at the first success, so after one it names the loaded file, and setupPathsAndMainConfig
    // relies on that.
    copyText(m_pcMainConfigFile, QByteArray(fileName));
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(fileName);
    if (psList)
    {
        message("Using main configuration file:", TOVIX_MESSAGE_INFO);
        // The folder and the name as given, also for a name that is itself
        // absolute.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "%s%s", m_psCore->sGlobals.pcConfigPath, fileName);
    }
    return psList;
}

// -------------------------------------------------------- main settings

const tTovixAlgCoreParamTable* TovixMainSettings::paramTable()
{
    typedef TovixMainSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bMultithreadingEnabled, "bMultithreadingEnabled"),
        TOVIX_PARAM(T, bFlushDenormalizedFloats, "bFlushDenormalizedFloats"),
        TOVIX_PARAM(T, bConnectionsEnabled, "bConnectionsEnabled"),
        TOVIX_PARAM(T, bAudioEnabled, "bAudioEnabled"),
        TOVIX_PARAM(T, bGuiEnabled, "bGuiEnabled"),
        TOVIX_PARAM(T, bLogFileEnabled, "bLogFileEnabled"),
        // A negative duration is taken as 0 (no limit), without a message.
        TOVIX_PARAM(T, m_iRunDurationMs, "iRunDurationMs").unit("ms").min(0).ownerChecks(),
    };
    // Static, because callers get the address and use it after the call returns.
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Main settings", kParams);
    return &kTable;
}

const tTovixAlgCoreParamTable* TovixMainSettings::pathTable()
{
// #field makes the name of the record's field the key in the file, for example "pcLogPath".
// Renaming a field would therefore change the key that existing configuration files have to use.
#define TOVIX_MAIN_PATH(field) TOVIX_PARAM_CUSTOM(tTovixAlgCoreGlobals, field, #field, parsePath, formatPath)
    // In the order of the record (kPaths).
    static const tTovixAlgCoreParam kParams[TOVIX_NUM_MAIN_PATHS] = {
        TOVIX_MAIN_PATH(pcConfigPath),       TOVIX_MAIN_PATH(pcSignalPath),        TOVIX_MAIN_PATH(pcLocalSignalPath),
        TOVIX_MAIN_PATH(pcAmbsimSignalPath), TOVIX_MAIN_PATH(pcSystemsPath),       TOVIX_MAIN_PATH(pcRecordingsPath),
        TOVIX_MAIN_PATH(pcMeasurementsPath), TOVIX_MAIN_PATH(pcSysEvalPath),       TOVIX_MAIN_PATH(pcParkSigProPath),
        TOVIX_MAIN_PATH(pcCardioReportsPath), TOVIX_MAIN_PATH(pcBinarydataPath),   TOVIX_MAIN_PATH(pcLogPath),
    };
#undef TOVIX_MAIN_PATH
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Main folder paths", kParams);
    return &kTable;
}

// Kept apart from paramTable so that a file cannot change bAlgstructEnabled while generateIniText
// still writes it. readMainSettings marks the key as known, as it would otherwise count among the
// keys nothing reads.
const tTovixAlgCoreParamTable* TovixMainSettings::writtenOnlyTable()
{
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(TovixMainSettings, bAlgstructEnabled, "bAlgstructEnabled"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Main settings written only", kParams);
    return &kTable;
}

void TovixMainSettings::readMainSettings(tTovixAlgCoreConfig* psList)
{
    // Lets callers pass on the result of a failed load unchecked; all values then stay as they
    // were.
    if (!psList)
        return;
    TovixAlgCoreParamTableRead(paramTable(), this, "", psList, 1, 1.0f);
    // Written, never read: known all the same.
    TovixAlgCoreParamTableMarkKnown(writtenOnlyTable(), "", psList);
    // The table leaves the check of this key to its owner, which is done here: -5 from the file
    // becomes 0, no limit.
    if (m_iRunDurationMs < 0)
        m_iRunDurationMs = 0;
    if (m_psGlobals)
        TovixAlgCoreParamTableRead(pathTable(), m_psGlobals, "", psList, 1, 1.0f);
    // The list belongs to this method once it is passed in, so the caller's pointer is invalid
    // afterwards and must be assigned anew before it is used again.
    TovixAlgCoreConfigFree(psList);
}

// Works in a fixed order: options, configuration folder, default paths, first main file, then a
// main file from the folder the first one may have set. Later steps overwrite earlier ones, so a
// path from a file beats the default, and the run limit of the command line is put back at the
// end.
void TovixMain::setupPathsAndMainConfig(int argc, char** argv)
{
    // Only what is left after the options goes to splitMainConfigArgument. Otherwise
    // "--profile-report=out.ini" would be taken for the main configuration file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
    {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Run limit: a command-line option, not a configuration file.
        if (arg.startsWith(QLatin1String("--run-duration-ms=")))
        {
            // 18 is the length of the prefix. "5000" gives 5000; a negative number or text that is
            // no number ends up as 0, which means no limit.
            m_iRunDurationMs = std::max(0, arg.mid(18).toInt());
            continue;
        }
        // Benchmarks: so much signal, and the profiler's figures of it.
        if (arg.startsWith(QLatin1String("--run-signal-ms=")))
        {
            m_iRunSignalMs = std::max(0, arg.mid(16).toInt());
            continue;
        }
        if (arg.startsWith(QLatin1String("--profile-report=")))
        {
            m_profileReportPath = arg.mid(17);
            continue;
        }
        arguments << arg;
    }
    // Saved now, because reading a file below may overwrite m_iRunDurationMs.
    const int cmdRunLimit = m_iRunDurationMs;
    QString folder, fileName;
    splitMainConfigArgument(arguments, &folder, &fileName);
    // Remembered separately, since m_pcMainConfigFile can also get a default name below. Only a
    // file the user named stops the start-up when it is missing; a missing default gives a
    // warning.
    const bool bNamed = !fileName.isEmpty();
    copyText(m_pcCmdConfigFolder, folder.toUtf8());
    copyText(m_pcMainConfigFile, fileName.toUtf8());

    tTovixAlgCoreGlobals* g = &m_psCore->sGlobals;
    // Record, buffers and configuration path must be in place before the first openMainConfigFile,
    // which gets only a name and has it read relative to that folder.
    TovixAlgCoreSetGlobals(g);
    allocateMainPaths();
    const QByteArray appData = applicationDataFolder().toUtf8();

    // A folder from the command line comes first, then the user's configuration folder if it
    // exists, and last "config/" relative to the working directory.
    if (m_pcCmdConfigFolder[0])
        copyText(g->pcConfigPath, QByteArray(m_pcCmdConfigFolder));
    else if (QFileInfo(QString::fromUtf8(appData + "/ToVIX/config")).isDir())
        copyText(g->pcConfigPath, appData + "/ToVIX/config/");
    else
    {
        copyText(m_pcCmdConfigFolder, "config/");
        copyText(m_pcMainConfigFile, "main.ini");
        copyText(g->pcConfigPath, "config/");
    }
    // Starts at 1 because slot 0, the configuration folder, has just been chosen. These are
    // defaults, which the files read below may replace.
    for (int i = 1; i < TOVIX_NUM_MAIN_PATHS; ++i)
        copyText(*pathSlot(g, i), appData + "/ToVIX/" + kPaths[i].folder + "/");

    tTovixAlgCoreConfig* psList = nullptr;
    // Still empty when the user's configuration folder is used and no file was named; the search
    // then begins with main.tcf below.
    if (m_pcMainConfigFile[0])
    {
        char name[256];
        // Fits, because copyText ends the member's text within 256 bytes. The copy also keeps the
        // name for the messages, independent of what openMainConfigFile stores.
        std::strcpy(name, m_pcMainConfigFile);
        psList = openMainConfigFile(name);
        if (!psList && bNamed)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Desired main configuration file not found: %s%s",
                                 g->pcConfigPath, name);
            // The constructor checks this flag right after the call and starts nothing.
            m_bMainConfigMissing = true;
            return;
        }
        if (!psList)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Desired main configuration file not found: %s%s",
                                 g->pcConfigPath, name);
        }
    }
    if (!psList)
    {
        // Goes to the user's folder even if "config/" was tried before, and prefers main.tcf to
        // main.ini. If neither loads, psList stays null and the built-in defaults remain.
        copyText(g->pcConfigPath, appData + "/ToVIX/config/");
        psList = openMainConfigFile("main.tcf");
        if (!psList)
            psList = openMainConfigFile("main.ini");
        if (!psList)
            message("No main configuration file found!", TOVIX_MESSAGE_WARNING);
    }
    // The file applied, to know it again below.
    const QString applied = psList ? existingMainFile(g->pcConfigPath, m_pcMainConfigFile) : QString();
    readMainSettings(psList);
    // Once more from the folder as it now stands (the file may redirect it).
    // The file just applied is not read again: its keys are set already, and
    // a second read would announce it and report each of its faults twice.
    QString next = existingMainFile(g->pcConfigPath, "main.tcf");
    if (next.isEmpty())
        next = existingMainFile(g->pcConfigPath, "main.ini");
    // If "/a/main.tcf" sets pcConfigPath to "/b/" and "/b/main.ini" exists, the two differ and the
    // second file is read too. Its keys win, and keys it lacks keep the values of the first. An
    // empty result is tested on its own, because it could equal an empty applied.
    if (next.isEmpty() || next != applied)
    {
        psList = openMainConfigFile("main.tcf");
        if (!psList)
            psList = openMainConfigFile("main.ini");
        readMainSettings(psList);
    }
    // With 5000 on the command line and 60000 in the file the run ends after 5000 ms. A value of 0
    // on the command line leaves the 60000 of the file.
    if (cmdRunLimit > 0)
        m_iRunDurationMs = cmdRunLimit;  // the command line wins

    message("Using configuration path:", TOVIX_MESSAGE_INFO);
    message(g->pcConfigPath, TOVIX_MESSAGE_INFO);
    // Only a warning: the start-up goes on with the path as it stands.
    if (!QFileInfo(QString::fromUtf8(g->pcConfigPath)).isDir())
        message("Used configuration path does not exist!", TOVIX_MESSAGE_WARNING);
}

// -------------------------------------------------------------- INI text

QString TovixMainSettings::generateIniText() const
{
    // Only builds the text and returns it; writing it to a file is left to the caller. Lines end
    // with CR LF on every platform.
    const QString nl = QStringLiteral("\r\n");
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    // Taken once, so that the date and the time in the header belong to the same moment, even
    // around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // The key padded so that the value starts at the column, then the value.
    auto keyValue = [](const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const char* pcKey, int iColumn) {
        // The value is formatted by the table entry of its key. For the keys that are read, this
        // is the entry readMainSettings uses too, so both directions share one description.
        return iniKeyPadding(QString::fromLatin1(pcKey), iColumn) + iniParamValueText(psTable, pcKey, pvOwner);
    };
    // A path of an absent record is written empty.
    const tTovixAlgCoreGlobals sNoPaths{};
    // sNoPaths has null pointers in every path slot, which formatPath turns into empty text, so
    // settings without a globals record can be written too.
    const tTovixAlgCoreGlobals* g = m_psGlobals ? m_psGlobals : &sNoPaths;
    auto path = [&](int i, int iColumn) { return keyValue(pathTable(), g, pathTable()->psParams[i].pcKey, iColumn); };

    QString t;
    t += rule + nl + "% ToVIX configuration file --- Main settings" + nl + "%" + nl +
         "% This file was automatically generated using the ToVIX ini file generation mechanism." + nl + "%" + nl +
         "% Date of generation: " + now.toString(QStringLiteral("dd.MM.yyyy")) + nl +
         "% Time of generation: " + now.toString(QStringLiteral("hh:mm")) + " h" + nl +
         "% ToVIX version:      " + kVersion + nl + rule + nl + nl;
    // The configuration path stands first and by itself, which is why index 0 is absent from the
    // path list further down.
    t += QStringLiteral("      % --- Set global configuration path") + nl +
         "      % --- Has to end with a backslash!" + nl + "      % --- Default:  %AppData%/ToVIX/config/" + nl +
         "      " + path(0, 15) + nl + nl;
    t += rule + nl + "% Job management and multithreading" + nl + "%" + nl +
         "%    false = All signal processing one single thread" + nl +
         "%    true  = Extra threads for job management, system simulation, and ambiance simulation" + nl + rule + nl;
    // Each row names its table, because bAlgstructEnabled is not in paramTable. A new switch needs
    // a row here as well as a table entry, or it is read but not written.
    const struct
    {
        const char* comment;
        const char* key;
        const tTovixAlgCoreParamTable* table;
    } switches[] = {
        {"Enable multi-threading", "bMultithreadingEnabled", paramTable()},
        {"Enable flush denormalized floats", "bFlushDenormalizedFloats", paramTable()},
        {"Enable algorithmic structure", "bAlgstructEnabled", writtenOnlyTable()},
        {"Enable audio connection", "bAudioEnabled", paramTable()},
        {"Enable serial/network connections", "bConnectionsEnabled", paramTable()},
        {"Enable graphical user interface", "bGuiEnabled", paramTable()},
        {"Enable writing debug messages to log file", "bLogFileEnabled", paramTable()},
    };
    for (const auto& s : switches)
        t += QStringLiteral("      % --- ") + s.comment + nl + "      " + keyValue(s.table, this, s.key, 27) + nl + nl;
    // Written only when a limit is set. Without the key a reader keeps its own value, which is 0
    // unless something else set it.
    if (m_iRunDurationMs > 0)
        t += QStringLiteral("      % --- End the run this many milliseconds after start-up (0 = never)") + nl +
             "      " + keyValue(paramTable(), this, "iRunDurationMs", 27) + nl + nl;
    t += nl + rule + nl + "% Path settings" + nl + "%" + nl +
         "%    These path settings should soon be replaced by internal paths of the modules." + nl + rule + nl + nl;
    // Written order differs from the record order.
    const struct
    {
        // Index into kPaths and pathTable. The list holds 1 to 11 once each, so the order here can
        // change freely as long as each number stays with its folder.
        int index;
        // Appears only in the comment above the key; the value written is the current path of the
        // record.
        const char* defaultFolder;
    } paths[] = {
        {1, "input_signals/"}, {2, "local_signals/"}, {3, "ambiance_signals/"}, {4, "systems/lemsim/"},
        {5, "recordings/"},    {6, "measurements/"},  {7, "evaluation/"},       {10, "binary_data/"},
        {11, "logs/"},         {8, "park_ana_results/"}, {9, "cardio_reports/"},
    };
    const int n = static_cast<int>(sizeof paths / sizeof paths[0]);
    for (int k = 0; k < n; ++k)
    {
        t += QStringLiteral("      % --- ") + kPaths[paths[k].index].comment + nl +
             "      % --- Has to end with a backslash!" + nl + "      % --- Default:  %AppData%/ToVIX/" +
             paths[k].defaultFolder + nl + "      " + path(paths[k].index, 21) + nl;
        // Blank lines stand between the paths, none after the last.
        if (k + 1 < n)
            t += nl;
    }
    return t;
}
