// Start-up and shut-down jobs of the main object and its system requests.

#include "app/main/gui_main.h"
#include "app/main/tovix_main.h"

#include "app/family/family_row.h"

#include "connections/manager/connections.h"

#include "ini/ini_registry.h"
#include "core/top/algcore.h"
#include "core/top/empty_families.h"
#include "core/top/family.h"
#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "io/io_gps_async.h"
#include "io/io_manager.h"

#include "app/ini/algstruct.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QTextStream>
#include <QTimer>

#include <csignal>

namespace {

void startupMessage(const char* text, int level) { TovixAlgCoreMessage(text, level); }

// Every profiler record from the root on gets the semaphore the profiler tab
// holds while it reads and resets the record's statistics; the list keeps
// every semaphore given out.  The chain is walked directly: the records stay
// linked while the profiler is switched off.
void createProfilerSemaphores(tTovixAlgCoreProfiler* psRoot, std::vector<QSemaphore*>& semaphores)
{
    for (tTovixAlgCoreProfiler* p = psRoot; p; p = p->psNext)
        if (!p->pvSemaphore)
        {
            semaphores.push_back(new QSemaphore(1));
            p->pvSemaphore = semaphores.back();
        }
}

// Records still linked lose their semaphore; every semaphore of the list is
// deleted, also those of records freed in the meantime.
void deleteProfilerSemaphores(tTovixAlgCoreProfiler* psRoot, std::vector<QSemaphore*>& semaphores)
{
    for (tTovixAlgCoreProfiler* p = psRoot; p; p = p->psNext)
        p->pvSemaphore = nullptr;
    for (QSemaphore* pSemaphore : semaphores)
        delete pSemaphore;
    semaphores.clear();
}

} // namespace

// --------------------------------------------------------------- init job

void TovixMain::initApplication()
{
    m_psRootMem = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    m_psRootProfiler = TovixAlgCoreProfilerInit(nullptr, m_psRootMem, "Tovix", "ToVIX", 1, 1.0f);
    TovixAlgCoreInit(m_psCore, m_psRootMem, m_psRootProfiler);
    m_bCoreInitDone.store(true, std::memory_order_release);
    // A family whose application row did not reach the program would have no
    // tab, block or parameter object: a build fault, reported at once.
    for (const QString& problem : tovixFamilyRowProblems())
        startupMessage(problem.toUtf8().constData(), TOVIX_MESSAGE_ERROR);
    const bool coreOk = m_psCore->iInitResult == 0;
    if (!coreOk)
    {
        startupMessage("Error in algorithmic core init. Multithreading disabled.", TOVIX_MESSAGE_WARNING);
        bMultithreadingEnabled = 0;
    }
    else
    {
        TovixAlgCoreConfigCheckClosed();
    }

    if (bConnectionsEnabled)
    {
        startupMessage("Initializing connections...", TOVIX_MESSAGE_DEBUG);
        // Also after a failed core init: the connections do not need it.
        m_pConnections = new TovixConnections(m_psRootMem, m_psRootProfiler, m_psCore,
                                              m_psCore->sMainParams.iFrameshift, m_psCore->sMainParams.fSampleRate);
        TovixAlgCoreConfigCheckClosed();
        // Only the manager goes to the GUI thread; its modules keep this one.
        m_pConnections->moveToThread(m_pGuiThread);
    }

    startupMessage(bMultithreadingEnabled ? "Algcore multithreading enabled." : "Algcore multithreading is turned off.",
            TOVIX_MESSAGE_INFO);

    m_pIoManager = new IOManager(m_psRootMem, m_psRootProfiler, m_psCore, m_pConnections, bFlushDenormalizedFloats);
    if (m_pIoManager->init() < 0)
    {
        startupMessage("Error in initializing IO Manager.", TOVIX_MESSAGE_ERROR);
        // A misspelt key may be the cause: named also when the start-up ends here.
        markRegisteredKeysKnown();
        TovixAlgCoreConfigReportUnread();
        // The start-up ends here; an Exit request still shuts the program
        // down, and a run limit still ends it.
        m_bStartupFailed.store(true);
        QMetaObject::invokeMethod(this, "armRunLimit", Qt::QueuedConnection);
        if (nobodyCanEndTheRun())
        {
            startupMessage("Nobody can end this run by hand (no display or no window): it ends after the failed start-up.",
                    TOVIX_MESSAGE_INFO);
            m_bExitWhenRunning.store(true);
        }
        exitIfSignalled();
        return;
    }
    m_bIoReady.store(true, std::memory_order_release);
    // The core's GPS readings and analog gain switch reach the manager.
    TovixAppServicesInstall(IOManagerServiceHooks());

    if (coreOk)
    {
        m_pAlgstruct = new TovixAlgstruct(m_psCore);
        registerIniFile(this, QStringLiteral("ToVIX main settings"), QStringLiteral("main.tcf"));
    }

    tTovixAlgCoreMainParams* p = &m_psCore->sMainParams;
    if (coreOk && bMultithreadingEnabled)
    {
        if (p->bMeasrecEnabled)
        {
            tTovixAlgCoreMeasrec* psMeasrec =
                TovixAlgCoreMeasrecInit(m_psCore->psMemManagement, m_psCore->psProfiler, m_psCore);
            if (psMeasrec)
            {
                m_psCore->psMeasrec = psMeasrec;
                startupMessage("Measurements and recordings init successful.", TOVIX_MESSAGE_INFO);
                const TovixFamilyRow* psRow = tovixFamilyRow(TOVIX_FAMILY_MEASREC);
                if (psRow != nullptr && psRow->sParams.pfMake != nullptr)
                    m_pMeasrecAlgstruct = psRow->sParams.pfMake(m_psCore);
                // A recording that starts with processing starts before the
                // first frame, so that it holds the whole run.
                tTovixAlgCoreMeasrecRec* psRec = psMeasrec->psRec;
                if (psRec && psRec->bStartAutomatically && p->bActiveOnStartup)
                    TovixAlgCoreMeasrecRecStartNow(psRec);
            }
            else
            {
                p->bMeasrecEnabled = 0;
                startupMessage("Measurements and recordings init failed!", TOVIX_MESSAGE_ERROR);
            }
        }
        TovixAlgCoreConfigCheckClosed();
    }
    else if (p->bMeasrecEnabled)
    {
        startupMessage("Cannot run measurements and recordings in single-thread mode.", TOVIX_MESSAGE_WARNING);
        p->bMeasrecEnabled = 0;
    }

    tTovixAlgCoreProfiler* psRootProfiler = m_psCore->psProfiler;
    while (psRootProfiler && psRootProfiler->psParent)
        psRootProfiler = psRootProfiler->psParent;
    createProfilerSemaphores(psRootProfiler ? psRootProfiler : m_psRootProfiler, m_profilerSemaphores);

    TovixAlgCoreConfigCheckClosed();
    TovixAlgCoreMemmanReportBlockCount();

    if (bGuiEnabled && m_pGuiMain)
    {
        if (QThread::currentThread() == m_pGuiThread)
        {
            // No job pool: this job runs inside the constructor, before the
            // event loop.  Waiting here for the GUI would never end; the rest
            // runs on the GUI thread once the event loop is up.
            QMetaObject::invokeMethod(this, "finishInitOnGuiThread", Qt::QueuedConnection);
            return;
        }
        startupMessage("Request GUI thread to start main GUI...", TOVIX_MESSAGE_DEBUG);
        m_pGuiMain->requestState(3, false, m_psCore);
        while (m_pGuiMain->state() != 4)
            QThread::msleep(100);
    }
    finishInit();
}

void TovixMain::finishInitOnGuiThread()
{
    if (m_pGuiMain)
    {
        startupMessage("Request GUI thread to start main GUI...", TOVIX_MESSAGE_DEBUG);
        m_pGuiMain->requestState(3, true, m_psCore);  // the state step runs now, on this thread
    }
    finishInit();
}

void TovixMain::writeIniTextsBeforeProcessing()
{
    if (m_bIniTextsWritten.exchange(true))
        return;
    saveIniFilesWhenAsked();
    // Every writer is registered by now (the windows' own with the windows).
    // A key the program's own writers write is known even where this run's
    // readers skip it (a section of something switched off, a value written
    // for the user).
    markRegisteredKeysKnown();
}

void TovixMain::finishInit()
{
    // With windows, their thread has written the texts when it built them.
    writeIniTextsBeforeProcessing();
    if (m_pGuiMain)
        connect(m_pIoManager, &IOManager::updatePlotter, m_pGuiMain, &TovixGuiMain::updatePlot, Qt::AutoConnection);
    if (m_psCore->iInitResult == 0 && m_psCore->bRun.load() && m_pIoManager)
        setRealtimeProcessing(m_pIoManager, true);
    m_pIoManager->startIOs();
    // Every file of the start-up has been read by now.
    TovixAlgCoreConfigReportUnread();
    m_iApplicationState.store(TOVIX_APP_RUNNING);
    QMetaObject::invokeMethod(this, "armRunLimit", Qt::QueuedConnection);
    exitIfSignalled();
}

// TOVIX_SAVE_INI_FILES=<folder>: every configuration file, as the program
// writes it from what it has just read, goes into the folder before the
// devices start (the INI tab's "save all" without a window; the shipped
// examples are written this way).
void TovixMain::saveIniFilesWhenAsked()
{
    const QString qFolder = qEnvironmentVariable("TOVIX_SAVE_INI_FILES");
    if (qFolder.isEmpty())
        return;
    if (!QDir().mkpath(qFolder))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Folder for the configuration files could not be made: %s",
                             qFolder.toUtf8().constData());
        return;
    }
    if (saveAllIniFilesInFolder(qFolder) == 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Configuration files saved in %s", qFolder.toUtf8().constData());
}

void TovixMain::exitIfSignalled()
{
    // Exactly one side posts: this one, or the signal's slot when it sees the
    // state this job has just stored.
    if (m_bExitWhenRunning.exchange(false))
        TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

bool TovixMain::nobodyCanEndTheRun() const
{
    return !m_pGuiMain || !tovixDisplayAvailable() || !m_pGuiMain->startupSplashShown();
}

void TovixMain::onTerminationSignal(int iSignal)
{
    if (m_iTerminationSignal.load() != 0)
        return;
    m_iTerminationSignal.store(iSignal);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "%s received: ToVIX shuts down (a second signal ends it at once).",
                         iSignal == SIGINT ? "SIGINT" : (iSignal == SIGTERM ? "SIGTERM" : "A signal"));
    const int state = applicationState();
    if (state == TOVIX_APP_SHUT_DOWN)
    {
        // The splash window is kept open after errors: the signal closes it.
        QCoreApplication::quit();
        return;
    }
    if (state == TOVIX_APP_SHUTTING_DOWN)
        return;
    m_bExitWhenRunning.store(true);
    if (applicationState() == TOVIX_APP_RUNNING || startupFailed())
        exitIfSignalled();
}

int TovixMain::exitStatus(int iLoopResult) const
{
    if (const int iSignal = m_iTerminationSignal.load())
        return TOVIX_EXIT_SIGNAL_BASE + iSignal;
    if (m_bMainConfigMissing)
        return TOVIX_EXIT_NO_MAIN_CONFIGURATION;
    if (iLoopResult != 0)
        return iLoopResult;
    return TovixAlgCoreErrorMessagesOccurred() ? TOVIX_EXIT_ERRORS : TOVIX_EXIT_OK;
}

void TovixMain::armRunLimit()
{
    if (m_iRunSignalMs > 0 && !m_pSignalLimitTimer && !startupFailed())
    {
        // Polled on this thread: the processing thread only counts its frames.
        m_pSignalLimitTimer = new QTimer(this);
        connect(m_pSignalLimitTimer, &QTimer::timeout, this, &TovixMain::checkSignalLimit);
        m_pSignalLimitTimer->start(10);
    }
    if (m_iRunDurationMs <= 0)
        return;
    QTimer::singleShot(m_iRunDurationMs, this, &TovixMain::postRunLimitExit);
}

void TovixMain::checkSignalLimit()
{
    const tTovixAlgCoreProfiler* ps = m_bCoreInitDone.load() ? m_psCore->psProfiler : nullptr;
    if (ps == nullptr || ps->iFramePeriod <= 0)
        return;
    // Frames processed times their period: the signal that went through.
    const double dSignalMs = double(TovixAlgCoreFieldLoad(&ps->iCallCount)) * double(ps->iFramePeriod) / 1000.0;
    if (dSignalMs < double(m_iRunSignalMs))
        return;
    m_pSignalLimitTimer->stop();
    startupMessage("Signal duration reached.", TOVIX_MESSAGE_INFO);
    TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

void TovixMain::writeProfileReport() const
{
    if (m_profileReportPath.isEmpty() || !m_psRootProfiler)
        return;
    QFile file(m_profileReportPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Cannot write the profile report %s",
                             m_profileReportPath.toUtf8().constData());
        return;
    }
    // One record a line, depth-first: times in us, period = the frame's budget.
    QTextStream out(&file);
    out << "depth\tname\tdescription\tcalls\tmean_us\tmax_us\tperiod_us\n";
    for (const tTovixAlgCoreProfiler* ps = m_psRootProfiler; ps; ps = TovixAlgCoreProfilerGetNext(ps))
        out << ps->iDepth << '\t' << ps->pcName << '\t' << ps->pcDescription << '\t'
            << TovixAlgCoreFieldLoad(&ps->iCallCount) << '\t' << TovixAlgCoreProfilerGetMean(ps) << '\t'
            << TovixAlgCoreFieldLoad(&ps->fMaxTime) << '\t' << ps->iFramePeriod << '\n';
    out.flush();
    if (out.status() != QTextStream::Ok || !file.flush())
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Cannot write the profile report %s",
                             m_profileReportPath.toUtf8().constData());
}

void TovixMain::postRunLimitExit()
{
    startupMessage("Run duration reached.", TOVIX_MESSAGE_INFO);
    TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

// -------------------------------------------------------- system requests

void TovixMain::handleSystemRequest(const QString& request)
{
    const QString command = request.section(QLatin1Char('.'), 0, 0);
    const QString rest = request.section(QLatin1Char('.'), 1);
    if (command == QLatin1String("Start"))
    {
        // Only after a sound core init with the start-up complete up to the
        // devices; otherwise processing stays off.
        if (!m_bCoreInitDone.load(std::memory_order_acquire) || m_psCore->iInitResult != 0 || startupFailed())
            return;
        m_psCore->bRun.store(1);
        if (m_pIoManager && m_bIoReady.load())
            setRealtimeProcessing(m_pIoManager, true);
        if (m_pGuiMain)
            m_pGuiMain->processingStarted();
        if (m_pConnections)
            m_pConnections->notifyProcessingStarted();
    }
    else if (command == QLatin1String("Stop"))
    {
        stopRealtimeProcessing();
    }
    else if (command == QLatin1String("Disable"))
    {
        if (m_pGuiMain)
            m_pGuiMain->disableProcessingControls();
    }
    else if (command == QLatin1String("Exit"))
    {
        exitApplication();
    }
    else
    {
        startupMessage("Unhandled system update request", TOVIX_MESSAGE_WARNING);
        startupMessage(rest.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
    }
}

void TovixMain::stopRealtimeProcessing()
{
    tTovixAlgCoreMeasrec* psMeasrec = m_psCore->psMeasrec;
    tTovixAlgCoreMeasrecRec* psRec = psMeasrec ? psMeasrec->psRec : nullptr;
    const bool bIo = m_pIoManager && m_bIoReady.load();
    // The run ends at a frame boundary that the devices set: they stop
    // delivering frames for processing first, and the frames already handed
    // to the processing thread are processed (and recorded) before anything
    // else ends.  So the last frame of a file played once is the last frame
    // processed and the last frame recorded, in every run.  A device that
    // goes on delivering (a sound card) now delivers frames marked inactive,
    // and the first of them ends a running recording in the processing
    // thread itself.
    bool bFramesLeft = false;
    if (bIo)
    {
        m_pIoManager->deactivateDevices();
        if (!m_pIoManager->waitForFramesInFlight(recordingStopWaitMs))
        {
            startupMessage("The processing did not take the last frames in time; the run ends without them.",
                    TOVIX_MESSAGE_WARNING);
            bFramesLeft = true;
        }
    }
    // A recording still running (no frame came after the last one processed)
    // is finished here while frames are held, so the files are complete
    // before the program goes on.  The hold comes first: a frame in progress
    // may be serving the stop right now (clearing the recording flag, then
    // storing its finishing job), and only once it has ended are the flag
    // and the job handle read here.
    if (psRec)
    {
        if (bIo)
            m_pIoManager->holdFrames();
        if (TovixAlgCoreFlagLoad(&psRec->bRecording))
        {
            TovixAlgCoreMeasrecRecStop(psRec);
            // Served even when another requester's stop is pending.
            TovixAlgCoreFlagStore(&psRec->bStopRequest, 1);
            TovixAlgCoreMeasrecRecProcess(psRec);
        }
        // The stop is served by a finishing job; the files (and the path the
        // window shows) are complete only once it has run.
        TovixAlgCoreJobmanWait(psRec->sServeJob);
        if (bIo)
            m_pIoManager->releaseFrames();
    }
    m_psCore->bRun.store(0);
    if (bIo)
        setRealtimeProcessing(m_pIoManager, false);
    // The tabs' stop hooks may reset their modules: no frame may run the
    // core meanwhile.  Frames handed over after the devices were deactivated
    // leave it alone; those still queued when the wait above gave up are kept
    // away from it by a hold while the hooks run.
    if (bFramesLeft)
        m_pIoManager->holdFrames();
    if (m_pGuiMain)
        m_pGuiMain->processingStopped();
    if (bFramesLeft)
        m_pIoManager->releaseFrames();
    if (m_pConnections)
        m_pConnections->notifyProcessingStopped();
}

void TovixMain::exitApplication()
{
    const int state = applicationState();
    if (state == TOVIX_APP_SHUT_DOWN)
    {
        QCoreApplication::quit();
        return;
    }
    // A start-up that ended early still allows a shut-down; otherwise the
    // program could not be ended.
    const bool canShutDown = state == TOVIX_APP_RUNNING || (state == TOVIX_APP_STARTING && startupFailed());
    if (!canShutDown)
        return;
    m_iApplicationState.store(TOVIX_APP_SHUTTING_DOWN, std::memory_order_release);
    startupMessage("Shutting down ToVIX...", TOVIX_MESSAGE_INFO);
    if (bGuiEnabled && m_pGuiMain)
    {
        if (m_pIoManager)
            m_pIoManager->setPlotterEnabled(false);
        if (m_pConnections)
            m_pConnections->stopSerialModules();
        m_pGuiMain->requestState(5, true, nullptr);
    }
    submitJob([](void* ctx, int) { static_cast<TovixMain*>(ctx)->deinitApplication(); }, this, 0, false);
}

// ----------------------------------------------------------- shut-down job

void TovixMain::deinitApplication()
{
    if (m_psCore->bRun.load())
        stopRealtimeProcessing();
    while (m_psCore->bRun.load())
        QThread::msleep(100);
    writeProfileReport();

    TovixAppServicesInstall(nullptr);
    delete m_pIoManager;
    m_pIoManager = nullptr;
    m_bIoReady.store(false);

    if (m_pJobPool && QThread::currentThread() != m_pGuiThread)
    {
        startupMessage("Deinitialize job management...", TOVIX_MESSAGE_INFO);
        m_pJobPool->waitUntilPendingAtMost(1);  // 1: this job
    }
    if (m_pConnections)
    {
        startupMessage("Deinitializing connections...", TOVIX_MESSAGE_DEBUG);
        delete m_pConnections;
        m_pConnections = nullptr;
    }

    delete m_pAlgstruct;
    m_pAlgstruct = nullptr;
    m_pMeasrecAlgstruct.reset();

    tTovixAlgCoreProfiler* psSemaphoreRoot = m_bCoreInitDone.load() ? m_psCore->psProfiler : nullptr;
    while (psSemaphoreRoot && psSemaphoreRoot->psParent)
        psSemaphoreRoot = psSemaphoreRoot->psParent;
    deleteProfilerSemaphores(psSemaphoreRoot ? psSemaphoreRoot : m_psRootProfiler, m_profilerSemaphores);
    if (m_bCoreInitDone.load())
    {
        startupMessage("Deinitialize algorithmic core...", TOVIX_MESSAGE_INFO);
        TovixAlgCoreFree(m_psCore);
    }
    if (m_psRootProfiler)
        TovixAlgCoreProfilerDeinit(m_psRootProfiler, m_psRootMem);
    m_psRootProfiler = nullptr;
    if (m_psRootMem)
        TovixAlgCoreMemmanDeinit(m_psRootMem);
    m_psRootMem = nullptr;

    bool quitGui = false;
    if (bGuiEnabled && m_pGuiMain)
    {
        // Halting on errors keeps the shut-down splash open for the user to
        // read; without that window the program would have no way to end.
        // Nobody sees it without a display, and a user who sent SIGINT or
        // SIGTERM asked for the end.
        const bool bHalt = m_pGuiMain->haltOnErrorsAtShutdown() && TovixAlgCoreErrorMessagesOccurred() &&
                           m_pGuiMain->shutdownSplashShown();
        if (bHalt && !tovixDisplayAvailable())
        {
            startupMessage("There were error messages; without a display the shut-down does not wait for the splash "
                    "window to be closed.",
                    TOVIX_MESSAGE_INFO);
            quitGui = true;
        }
        else if (bHalt && m_iTerminationSignal.load() != 0)
        {
            startupMessage("There were error messages; the shut-down asked for by a signal does not wait for the splash "
                    "window to be closed.",
                    TOVIX_MESSAGE_INFO);
            quitGui = true;
        }
        else if (bHalt)
            startupMessage("There were error messages.", TOVIX_MESSAGE_WARNING);
        else
            quitGui = true;
    }
    startupMessage("Shutdown completed.", TOVIX_MESSAGE_INFO);
    // The record of keys nothing read ends with the run (a later run in the
    // same process starts its own).
    TovixAlgCoreConfigResetUnread();
    freeMainPaths();
    m_iApplicationState.store(TOVIX_APP_SHUT_DOWN, std::memory_order_release);

    // Last: the GUI's quit ends the event loop, after which nothing of this
    // job may still be pending.
    if (quitGui)
        m_pGuiMain->requestState(6, false, nullptr);
    else if (!bGuiEnabled || !m_pGuiMain)
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}
