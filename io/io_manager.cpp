/*
 * Moves signal frames between IO devices and the signal processing core, and sets up, starts and
 * tears down that path. A master device paces the frames by callback; the callback gathers the
 * rows of the master and the slaves. Single-threaded, the core runs inside that callback;
 * multi-threaded, a ring buffer with two semaphores hands frames to a loop in its own thread and
 * returns results some frames later. Atomic counters let other threads hold frames or wait for
 * them. The order is construction, init, startIOs, then setRealtimeProcessing; destruction ends
 * the loop before freeing what it uses.
 */
#include "io/io_manager.h"
#include "ini/ini_line_break.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "core/medsigpro/medsigpro.h"
#include "core/top/algcore.h"
#include "core/top/empty_families.h"
#include "core/uwsigpro/uwsigpro.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "io/io_abstract.h"
#include "io/io_async_abstract.h"
#include "io/io_ecg_bt12.h"
#include "io/io_file.h"
#include "io/io_gps_async.h"
#include "io/io_hand_off.h"
#include "io/io_osc_mixer_control.h"
#include "io/io_portaudio.h"
#include "io/io_udp.h"
#include "io/io_signal_mapper.h"
#include "io/io_types.h"
#include "plotter/plotter_settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QtDebug>

#include <fpu_control.h>
#include <xmmintrin.h>

#include <cstring>
#include <numeric>

namespace
{

// A stop request does not have to wait this out, because requestStop releases the input semaphore
// and so ends the wait early.
const int kFrameWaitMs = 500;  // the processing loop's longest wait for input
// The processing loop lets the thread's event queue run at most once per so
// many waits (and after every wait that ended without a frame): the event
// dispatcher polls and locks, which would otherwise cost every frame handed
// over by a sleeping wait.  At a sound card's frame of some 1.5 ms a queued
// event waits some 25 ms at most.
const int kWaitsPerEventPoll = 16;

// Silences iRows rows of iLength samples. A null table or a null row is skipped, so rows that were
// not allocated may be passed.
void zeroRows(T_FLOAT* const* ppfRows, int iRows, int iLength)
{
    if (ppfRows == nullptr)
        return;
    for (int r = 0; r < iRows; r++)
        if (ppfRows[r] != nullptr)
            std::memset(ppfRows[r], 0, sizeof(T_FLOAT) * static_cast<size_t>(iLength));
}

QStringList textTable(const char* const* ppc, int n)
{
    QStringList l;
    for (int i = 0; i < n; i++)
        l << QString::fromLatin1(ppc[i]);
    return l;
}

void message(const char* pcText, int iLevel)
{
    TovixAlgCoreMessage(pcText, iLevel);
}

// One frame of the processing side over rows of the core: map in, process,
// map out, apply the global gain.
void runCoreFrame(tTovixAlgCore* psCore, void (*pfProcess)(tTovixAlgCore*), IOSignalMapper* pIn,
                  IOSignalMapper* pOut, T_FLOAT* const* ppfDeviceIn, T_FLOAT* const* ppfDeviceOut, int iNumDeviceOut,
                  float fGain)
{
    // The frame length comes from the core, so the device rows must hold at least iFrameshift
    // samples each.
    const tTovixAlgCoreMainParams& p = psCore->sMainParams;
    tTovixAlgCoreMainSignals& s = psCore->sMainSignals;
    // Without an input mapper or input rows the core still runs, on whatever its inputs hold.
    if (pIn != nullptr && s.ppfInputs != nullptr)
        pIn->mapFrame(p.iFrameshift, ppfDeviceIn, s.ppfInputs);
    pfProcess(psCore);
    if (pOut != nullptr && iNumDeviceOut > 0)
    {
        pOut->mapFrame(p.iFrameshift, s.ppfOutputs, ppfDeviceOut);
        // A gain of exactly 1 leaves the mapped samples untouched and saves the pass over all
        // rows.
        if (fGain != 1.0f)
            for (int r = 0; r < iNumDeviceOut; r++)
                for (int n = 0; n < p.iFrameshift; n++)
                    ppfDeviceOut[r][n] *= fGain;
    }
}

// Steps the recordings after a processed frame (after the output mapping and
// the plot capture), or finishes a running recording on the first frame that
// finds processing off: the stop is requested and served at once.
void stepRecordings(tTovixAlgCore* psCore, bool bProcessed)
{
    // The checks below run from the outside in, since the recorder can be reached only through a
    // measurement module that exists and has recording enabled.
    tTovixAlgCoreMeasrec* psMeasrec = psCore->psMeasrec;
    if (!psCore->sMainParams.bMeasrecEnabled || psMeasrec == nullptr || !psMeasrec->bRecordingEnabled ||
        psMeasrec->psRec == nullptr)
        return;
    tTovixAlgCoreMeasrecRec* psRec = psMeasrec->psRec;
    if (bProcessed)
    {
        // An active frame advances the recording only while the core's bRun is set; otherwise the
        // recorder is left as it is.
        if (psCore->bRun.load())
            TovixAlgCoreMeasrecRecProcess(psRec);
    }
    else if (TovixAlgCoreFlagLoad(&psRec->bRecording))
    {
        TovixAlgCoreMeasrecRecStop(psRec);
        // Served even when another requester's stop is pending.
        TovixAlgCoreFlagStore(&psRec->bStopRequest, 1);
        TovixAlgCoreMeasrecRecProcess(psRec);
    }
}

} // namespace

// ===================================================================== Worker

int Worker::ringLength(int iRequested, int iIoFrame, int iCoreFrameshift)
{
    // Yields a ring length in samples that both frame sizes divide, so no frame is split where the
    // ring wraps. The result is 0 for a frame size below 1 or a length above 2^30, and the
    // constructor then stops before it allocates.
    if (iIoFrame < 1 || iCoreFrameshift < 1)
        return 0;
    long long len = iRequested;
    // Without a request the ring holds four times the least common multiple: frames of 64 and 96
    // samples give 4 * 192 = 768.
    if (len < 1)
        len = 4LL * std::lcm(static_cast<long long>(iIoFrame), static_cast<long long>(iCoreFrameshift));
    // Rounds up to whole device frames: 44100 with frames of 64 leaves a remainder of 4 and
    // becomes 44160.
    if (len % iIoFrame != 0)
        len = len + iIoFrame - (len % iIoFrame);
    // If the core frame does not divide the length, the next multiple of the product of both sizes
    // is taken. A request of 1000 with frames of 64 and 96 is 1024 by now, 1024 % 96 is 64, and
    // the result is 64 * 96 * (10 / 64 + 1) = 6144.
    if (len % iCoreFrameshift != 0)
        len = static_cast<long long>(iIoFrame) * iCoreFrameshift * ((len / iCoreFrameshift) / iIoFrame + 1);
    return len > (1LL << 30) ? 0 : static_cast<int>(len);
}

// Sizes the ring, settles the latency bounds and allocates the buffers. On failure it returns
// early with the semaphores not created, which is what writeInput, readOutput and the processing
// loop test for.
Worker::Worker(IOSignalMapper* pMapperIn, IOSignalMapper* pMapperOut, tTovixAlgCore* psCore, int iNumInputs,
               int iNumOutputs, int iIoFrame, int iCoreFrameshift, int iRequestedRingLength, int iMinLatency,
               int iMaxLatency, bool bFlushDenormalizedFloats)
    : m_pMapperIn(pMapperIn),
      m_pMapperOut(pMapperOut),
      m_psCore(psCore),
      m_iNumInputs(iNumInputs),
      m_iNumOutputs(iNumOutputs),
      m_iIoFrame(iIoFrame),
      m_iCoreFrameshift(iCoreFrameshift),
      m_bFlushDenormalizedFloats(bFlushDenormalizedFloats)
{
    m_iRingLength = ringLength(iRequestedRingLength, iIoFrame, iCoreFrameshift);
    // Twice the number of device frames that cover one core frame, and at least 2: a core frame of
    // 256 over device frames of 64 gives 8, equal sizes give 2. A negative bound from the caller
    // selects this value.
    const int iDefault = std::max(2, 2 * ((iCoreFrameshift + iIoFrame - 1) / std::max(1, iIoFrame)));
    m_iMinLatency = iMinLatency < 0 ? iDefault : iMinLatency;
    m_iMaxLatency = iMaxLatency < 0 ? iDefault : iMaxLatency;
    // The output read position must stay inside the ring: both bounds are
    // held below the ring length in frames.
    const int iRingFrames = m_iIoFrame > 0 ? m_iRingLength / m_iIoFrame : 0;
    if (iRingFrames > 1 && (m_iMinLatency > iRingFrames - 1 || m_iMaxLatency > iRingFrames - 1))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "IOManager: Latency bounds %d..%d frames exceed the ring of %d frames, using at most %d.",
                             m_iMinLatency, m_iMaxLatency, iRingFrames, iRingFrames - 1);
        m_iMinLatency = std::min(m_iMinLatency, iRingFrames - 1);
        m_iMaxLatency = std::min(m_iMaxLatency, iRingFrames - 1);
    }
    // A maximum below the minimum is raised to it, which fixes the latency: bounds of 4 and 2
    // become 4 and 4, and readOutput then finds no room to grow.
    if (m_iMaxLatency < m_iMinLatency)
        m_iMaxLatency = m_iMinLatency;
    const int iIn = std::max(1, m_iNumInputs);
    const int iOut = std::max(1, m_iNumOutputs);
    // The length test must come first: it ends the chain before the division by the device frame,
    // which can be 0 only when the ring length is 0. At least one row is allocated even for a side
    // without channels.
    if (m_iRingLength < 1 ||
        TovixAlgCoreMemmanAlloc2D(&m_ppfInputBuffer, iIn, m_iRingLength, sizeof(T_FLOAT), "ppfInputBuffer", nullptr) ||
        TovixAlgCoreMemmanAlloc2D(&m_ppfOutputBuffer, iOut, m_iRingLength, sizeof(T_FLOAT), "ppfOutputBuffer",
                                  nullptr) ||
        TovixAlgCoreMemmanAlloc1D(&m_ppfProcessIn, iIn, sizeof(T_FLOAT*), "ppfProcessIn", nullptr) ||
        TovixAlgCoreMemmanAlloc1D(&m_ppfProcessOut, iOut, sizeof(T_FLOAT*), "ppfProcessOut", nullptr) ||
        TovixAlgCoreMemmanAlloc1D(&m_piSlotActive, m_iRingLength / m_iIoFrame, sizeof(int), "piSlotActive", nullptr))
    {
        message("Algcore processing thread could not start. Signal allocation failed.", TOVIX_MESSAGE_ERROR);
        return;
    }
    m_iSlots = m_iRingLength / m_iIoFrame;
    std::memset(m_piSlotActive, 0, sizeof(int) * static_cast<size_t>(m_iSlots));
    m_pSemIn = new IoHandOffSemaphore(0);
    m_pSemOut = new IoHandOffSemaphore(0);
    setObjectName(QStringLiteral("Worker"));
    m_iCurrentLatency = m_iMinLatency;
    // The reader starts the minimum latency behind position 0, where writer and processing begin.
    // With a ring of 48000, frames of 128 and a latency of 2 it starts at 47744 and reaches 0
    // after two reads. A latency of 0 would give the ring length itself, hence the wrap below.
    m_iReadPos = m_iRingLength - m_iMinLatency * m_iIoFrame;
    if (m_iReadPos >= m_iRingLength)
        m_iReadPos = 0;
    // Credits the frames between the read position and the end of the ring, so the first reads
    // succeed before anything has been processed. The credit must match the offset of m_iReadPos,
    // or the reader would take slots too early or too late.
    m_pSemOut->release(m_iMinLatency * m_iIoFrame);
    TovixAlgCoreSetFrameClock(iCoreFrameshift, psCore->sMainParams.fSampleRate);
}

// Frees only what the constructor managed to allocate, using the same row counts. The loop must
// have ended before this runs, since it uses the buffers and semaphores; the IOManager destructor
// waits for its thread first.
Worker::~Worker()
{
    m_bStopRequested.store(true);
    if (m_pSemIn != nullptr)
        m_pSemIn->release(m_iCoreFrameshift);  // ends a wait at once
    const int iIn = std::max(1, m_iNumInputs);
    const int iOut = std::max(1, m_iNumOutputs);
    if (m_ppfInputBuffer != nullptr)
        TovixAlgCoreMemmanFree2D(&m_ppfInputBuffer, iIn, m_iRingLength, sizeof(T_FLOAT), nullptr);
    if (m_ppfOutputBuffer != nullptr)
        TovixAlgCoreMemmanFree2D(&m_ppfOutputBuffer, iOut, m_iRingLength, sizeof(T_FLOAT), nullptr);
    if (m_ppfProcessIn != nullptr)
        TovixAlgCoreMemmanFree1D(&m_ppfProcessIn, iIn, sizeof(T_FLOAT*), nullptr);
    if (m_ppfProcessOut != nullptr)
        TovixAlgCoreMemmanFree1D(&m_ppfProcessOut, iOut, sizeof(T_FLOAT*), nullptr);
    if (m_piSlotActive != nullptr)
        TovixAlgCoreMemmanFree1D(&m_piSlotActive, m_iRingLength / m_iIoFrame, sizeof(int), nullptr);
    delete m_pSemIn;
    delete m_pSemOut;
}

// Called on the device side: copies one device frame into the ring and hands it to the processing
// loop. Returns 0, or -1 when the frame was dropped or there is no ring.
int Worker::writeInput(T_FLOAT* const* ppfFrame, int iActive)
{
    if (m_pSemIn == nullptr)
        return -1;
    // One frame of the ring is kept free: with 48000 samples and frames of 128, a frame is refused
    // once 47872 samples are waiting. Position and semaphore advance even so, which keeps the
    // writer's position in step with the count the loop consumes; the slot keeps its earlier
    // contents.
    if (m_pSemIn->available() >= m_iRingLength - m_iIoFrame)
    {
        m_iWritePos += m_iIoFrame;
        if (m_iWritePos >= m_iRingLength)
            m_iWritePos = 0;
        m_pSemIn->release(m_iIoFrame, m_bWakePerFrame);
        return -1;
    }
    for (int c = 0; c < m_iNumInputs; c++)
        std::memcpy(m_ppfInputBuffer[c] + m_iWritePos, ppfFrame[c], sizeof(T_FLOAT) * static_cast<size_t>(m_iIoFrame));
    // Input and output share slot positions, so the output of this slot is cleared before the loop
    // can see it. If the frame is held or inactive, nothing writes there and the reader gets
    // silence.
    for (int c = 0; c < m_iNumOutputs; c++)
        std::memset(m_ppfOutputBuffer[c] + m_iWritePos, 0, sizeof(T_FLOAT) * static_cast<size_t>(m_iIoFrame));
    // The activity travels with the slot, so processOne judges the frame by the state at hand-over
    // and not by the state when it gets to it.
    m_piSlotActive[m_iWritePos / m_iIoFrame] = iActive;
    m_iWritePos += m_iIoFrame;
    if (m_iWritePos >= m_iRingLength)
        m_iWritePos = 0;
    // Publishes the samples and the activity mark: this release pairs with the acquire load in
    // process(). It must stay after the copies and before the semaphore.
    m_uHandOffIn.fetch_add(1, std::memory_order_release);
    m_pSemIn->release(m_iIoFrame, m_bWakePerFrame);
    return 0;
}

// Fetches one processed frame for the devices. Returns 0 when a frame was read, 1 when the latency
// grew by a frame instead, and -1 when the frame is lost; in the last two cases the caller gets
// silence.
int Worker::readOutput(T_FLOAT* const* ppfFrame, bool bGrowthForbidden, int iTimeoutMs)
{
    if (m_pSemOut == nullptr)
    {
        zeroRows(ppfFrame, m_iNumOutputs, m_iIoFrame);
        return -1;
    }
    // Frames given up earlier are still going to be processed, and their samples must be consumed
    // along with the next good one. After one lost frame of 128 samples the next read therefore
    // asks for 256.
    const int iWanted = m_iLostSamples + m_iIoFrame;
    // With a timeout of 0 this does not sleep, as a device callback requires.
    if (m_pSemOut->tryAcquire(iWanted) || (iTimeoutMs > 0 && m_pSemOut->sleepAcquire(iWanted, iTimeoutMs)))
    {
        (void)m_uHandOffOut.load(std::memory_order_acquire);
        m_iLostSamples = 0;
        for (int c = 0; c < m_iNumOutputs; c++)
            std::memcpy(ppfFrame[c], m_ppfOutputBuffer[c] + m_iReadPos, sizeof(T_FLOAT) * static_cast<size_t>(m_iIoFrame));
        m_iReadPos += m_iIoFrame;
        if (m_iReadPos >= m_iRingLength)
            m_iReadPos = 0;
        return 0;
    }
    zeroRows(ppfFrame, m_iNumOutputs, m_iIoFrame);
    // Growth leaves the read position where it is, so the late frame is delivered at the next call
    // and the reader stays one frame further behind from then on.
    if (!bGrowthForbidden && m_iCurrentLatency < m_iMaxLatency)
    {
        m_iCurrentLatency++;
        return 1;
    }
    // A lost frame is skipped: the read position moves on and the debt is noted, so the latency
    // stays as it was.
    m_iLostSamples += m_iIoFrame;
    m_iReadPos += m_iIoFrame;
    if (m_iReadPos >= m_iRingLength)
        m_iReadPos = 0;
    return -1;
}

// The flag is set before the release, so a loop woken by these samples finds the flag and leaves
// without treating them as a frame.
void Worker::requestStop()
{
    m_bStopRequested.store(true);
    if (m_pSemIn != nullptr)
        m_pSemIn->release(m_iCoreFrameshift);
}

// Runs in the processing thread, started by the thread's started signal, because the floating
// point mode is a per-thread setting. It returns only when the loop ends, so the thread's events
// run meanwhile only where process() lets them.
void Worker::start()
{
    IOManager::setFpuMode(m_bFlushDenormalizedFloats);
    IOManager::reportFpuControlWord();
    process();
}

// Processes the core frame at m_iProcessPos in place: the row pointers aim straight into the ring,
// which works because the ring length is a multiple of the core frame.
void Worker::processOne()
{
    for (int c = 0; c < m_iNumInputs; c++)
        m_ppfProcessIn[c] = m_ppfInputBuffer[c] + m_iProcessPos;
    for (int c = 0; c < m_iNumOutputs; c++)
        m_ppfProcessOut[c] = m_ppfOutputBuffer[c] + m_iProcessPos;
    // A hold keeps the frame away from the core; its output stays the
    // silence writeInput left in the slot.
    pInFrame->store(true);
    // The frame flag has to be raised before the hold count is read. In the other order holdFrames
    // could see no frame running while this thread had already seen no hold, and both would use
    // the core at once.
    if (pHolds->load() == 0)
    {
        if (m_piSlotActive[m_iProcessPos / m_iIoFrame] == 1)
        {
            runCoreFrame(m_psCore, pfCoreProcess, m_pMapperIn, m_pMapperOut, m_ppfProcessIn, m_ppfProcessOut,
                         m_iNumOutputs, pGlobalGain->load(std::memory_order_relaxed));
            // The plot data are captured after the output mapping and the gain, and before the
            // frame counter moves on.
            if (m_bPlotCapture.load(std::memory_order_relaxed))
                capturePlotData();
            TovixAlgCoreAdvanceFrameCounter();
            stepRecordings(m_psCore, true);
        }
        else
        {
            stepRecordings(m_psCore, false);
            const tTovixAlgCoreMainParams& p = m_psCore->sMainParams;
            // Clears the core's own output rows, so the last active frame does not linger there
            // while processing is off. The device rows are silent already.
            zeroRows(m_psCore->sMainSignals.ppfOutputs, p.iNumOutputSignals, p.iFrameshift);
        }
        // Counts frames that were not held, whether active or not; the count of finished slots
        // below includes held ones as well.
        pFramesRun->fetch_add(1, std::memory_order_release);
    }
    pInFrame->store(false, std::memory_order_release);
    // Every slot taken from the ring counts here, so waitForFramesInFlight can compare this with
    // the number handed over even while a hold is on.
    if (pFramesDone != nullptr)
        pFramesDone->fetch_add(1, std::memory_order_seq_cst);
    m_iProcessPos += m_iCoreFrameshift;
    if (m_iProcessPos >= m_iRingLength)
        m_iProcessPos = 0;
    // Publishes the output samples for readOutput, which loads this counter with acquire after
    // taking the semaphore.
    m_uHandOffOut.fetch_add(1, std::memory_order_release);
    m_pSemOut->release(m_iCoreFrameshift);
    // Sent for held and inactive frames too, so a file master that is paced by this signal does
    // not stall during a hold.
    emit frameProcessed();
}

// The loop of the processing thread. It takes one core frame's worth of samples from the input
// semaphore per pass, trying a spin first, then one attempt after yielding, then a sleeping wait.
void Worker::process()
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "%s thread started.", objectName().toUtf8().constData());
    while (m_pSemIn != nullptr && !m_bStopRequested.load())
    {
        // A frame that arrives within the spin is taken without sleeping.
        // Only when the loop would sleep anyway do the thread's queued events
        // run, and then only every kWaitsPerEventPoll-th time or when the
        // last wait ended without a frame; then the wait blocks.
        if (!m_pSemIn->spinAcquire(m_iCoreFrameshift, &m_inputSpin))
        {
            if (--m_iWaitsToEventPoll <= 0)
            {
                m_iWaitsToEventPoll = kWaitsPerEventPoll;
                QCoreApplication::processEvents();
            }
            // Before sleeping the core is offered once: a device thread that
            // waits for this core hands its frames over meanwhile, without a
            // sleep and a wake-up here.
            QThread::yieldCurrentThread();
            if (!m_pSemIn->tryAcquire(m_iCoreFrameshift) && !m_pSemIn->sleepAcquire(m_iCoreFrameshift, kFrameWaitMs))
            {
                // The decrement before the next wait then gives -1, so the poll condition holds at
                // once and does not wait for the count to run down.
                m_iWaitsToEventPoll = 0;  // idle: the next wait lets the queue run
                continue;
            }
        }
        // Samples acquired here may come from requestStop and not from a device, so the flag is
        // tested again before the slot is processed.
        if (m_bStopRequested.load())
            break;
        (void)m_uHandOffIn.load(std::memory_order_acquire);
        processOne();
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "%s thread ending.", objectName().toUtf8().constData());
    if (m_pSemIn != nullptr)
        m_pSemIn->setAcquirerIdle(true);  // a device waiting for frames no longer spins for them
    // This store is the loop's last access to shared state before it signals its end. The
    // IOManager destructor and waitForFramesInFlight read it to learn that no more frames will be
    // finished.
    m_bLoopEnded.store(true);
    emit finished();
}

// ================================================================== IOManager

IOManager::IOManager(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, tTovixAlgCore* psCore,
                     TovixConnections* pConnections, bool bFlushDenormals)
    : m_bFlushDenormalizedFloats(bFlushDenormals),
      m_psCore(psCore),
      m_psMemParent(psMem),
      m_psProfilerParent(psProfiler),
      m_pConnections(pConnections),
      m_pfCoreProcess(&TovixAlgCoreProcess)
{
    // Without a core the frame size and rate keep their initial values, and init later refuses to
    // run.
    if (psCore != nullptr)
    {
        m_fSampleRate = psCore->sMainParams.fSampleRate;
        m_iFrameshift = psCore->sMainParams.iFrameshift;
        // The ME carrier compensation switches the analog gain control
        // through this manager (nothing happens without it).
        TovixAlgCoreMedsigproSetIoManagerHandle(psCore->psMedsigpro, this);
    }
    // Serves as the requested ring length in init, so the ring holds about one second, rounded up
    // to whole frames: 44100 samples with frames of 64 become 44160.
    m_iIntSampleRate = static_cast<int>(m_fSampleRate);
}

// Tears down in the reverse order of use and copes with an init that stopped halfway, since each
// part is checked or is an empty list or null pointer.
IOManager::~IOManager()
{
    if (m_bRegistered)
        unregisterIniFile(this);
    // The core outlives the manager: its carrier compensation forgets it.
    if (m_psCore != nullptr)
        TovixAlgCoreMedsigproSetIoManagerHandle(m_psCore->psMedsigpro, nullptr);
    // The processing loop ends first, so nothing uses the mappers or the
    // devices' rings while they go.
    if (m_pWorker != nullptr)
    {
        // The thread is waited for only if it runs. One that was never started has no loop to end,
        // and the wait below must not be left out for one that does.
        m_pWorker->requestStop();
        if (m_pProcessingThread != nullptr && m_pProcessingThread->isRunning())
            m_pProcessingThread->wait();
        // The loop's last store, read with acquire: everything it did
        // happens before what follows here.
        if (m_pProcessingThread != nullptr && m_pProcessingThread->isFinished())
            (void)m_pWorker->loopEnded();
    }
    // The master goes before the worker, because its frame callback reaches into the worker and
    // would otherwise find it deleted.
    delete m_pMaster;
    m_pMaster = nullptr;
    delete m_pWorker;
    m_pWorker = nullptr;
    delete m_pProcessingThread;
    m_pProcessingThread = nullptr;
    // The worker keeps plain pointers to both mappers, so they are freed after it.
    delete m_pMapperIn;
    delete m_pMapperOut;
    for (IOAbstract* p : m_slaves)
        delete p;
    m_slaves.clear();
    for (IOAsyncAbstract* p : m_async)
        delete p;
    m_async.clear();
    if (ppfAlgcoreIn != nullptr)
        TovixAlgCoreMemmanFree2D(&ppfAlgcoreIn, m_iRowsIn, m_iFrameshift, sizeof(T_FLOAT), m_psMem);
    if (ppfAlgcoreOut != nullptr)
        TovixAlgCoreMemmanFree2D(&ppfAlgcoreOut, m_iRowsOut, m_iFrameshift, sizeof(T_FLOAT), m_psMem);
    // The profiler was allocated from this manager's memory management, so it is released first,
    // and the memory management goes last of all.
    if (m_psMem != nullptr && m_psProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(m_psProfiler, m_psMem);
    if (m_psMem != nullptr)
        TovixAlgCoreMemmanDeinit(m_psMem);
}

// Replaces the function that processes a frame; null brings back the core's own. The choice is
// kept here as well, so a worker created later in init receives it.
void IOManager::setCoreProcess(void (*pfProcess)(tTovixAlgCore*))
{
    m_pfCoreProcess = pfProcess != nullptr ? pfProcess : &TovixAlgCoreProcess;
    if (m_pWorker != nullptr)
        m_pWorker->pfCoreProcess = m_pfCoreProcess;
}

// One table describes the top section for both directions: readTopSection fills the fields through
// it and generateIniText writes them. A new setting needs an entry here and a line in
// generateIniText, or it will not be saved.
const tTovixAlgCoreParamTable* IOManager::paramTable()
{
    typedef IOManager T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bIsMultiThreaded, "bIsMultiThreaded").column(22),
        TOVIX_PARAM(T, iMinLatencyInFrames, "iMinLatencyInFrames").column(22),
        TOVIX_PARAM(T, iMaxLatencyInFrames, "iMaxLatencyInFrames").column(22),
        TOVIX_PARAM(T, bPortaudioEnabled, "bPortaudioEnabled").column(22),
        TOVIX_PARAM(T, bNiEnabled, "bNiEnabled").column(22),
        TOVIX_PARAM(T, bFileEnabled, "bFileEnabled").column(22),
        TOVIX_PARAM(T, bUdpEnabled, "bUdpEnabled").column(22),
        TOVIX_PARAM(T, bGtecEnabled, "bGtecEnabled").column(22),
        TOVIX_PARAM(T, bDemetecEnabled, "bDemetecEnabled").column(22),
        TOVIX_PARAM(T, bEcgEnabled, "bEcgEnabled").column(22),
        TOVIX_PARAM_CUSTOM(T, eMasterIOType, "eMasterIOType", (IOParseKeyField<IOTypeKeys, IO_NUM_TYPES>),
                           (IOFormatKeyField<IOTypeKeys, IO_NUM_TYPES>))
            .bare()
            .column(22),
        TOVIX_PARAM(T, bAsyncGpsEnabled, "bAsyncGpsEnabled").column(22),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("IO manager", kParams);
    return &kTable;
}

// Reads the settings of the section without a name. If the file cannot be loaded the fields keep
// their present values.
void IOManager::readTopSection()
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini");
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(paramTable(), this, "", psList, 1, 1.0f);
        TovixAlgCoreConfigFree(psList);
    }
    // These three types have no device class in createMaster, so they are switched off whatever
    // the file says. Choosing one as master then ends with the message that it is set but not
    // enabled, and a generated file shows them as 0.
    bNiEnabled = 0;
    bGtecEnabled = 0;
    bDemetecEnabled = 0;
}

int IOManager::createMaster()
{
    struct Row
    {
        T_BOOL enabled;
        const char* name;
    };
    // Indexed by eMasterIOType, so the rows must stand in the order of the type constants; a new
    // type needs its row at the matching place.
    const Row rows[IO_NUM_TYPES] = {{bPortaudioEnabled, "portaudio"}, {bFileEnabled, "fileloader"},
                                    {bGtecEnabled, "Gtec"},           {bNiEnabled, "ni"},
                                    {bUdpEnabled, "UDP"},             {bDemetecEnabled, "Demetec"},
                                    {bEcgEnabled, "ECG"}};
    if (eMasterIOType < 0 || eMasterIOType >= IO_NUM_TYPES)
    {
        message("IOManager: No master IO module set.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    const Row& row = rows[eMasterIOType];
    if (!row.enabled)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "IOManager: Master IO module (%s) is set, but not enabled.",
                             row.name);
        return -1;
    }
    if (eMasterIOType == IO_FILE)
        m_pMaster = new IOFile(m_psMem, m_psProfiler);
    else if (eMasterIOType == IO_ECG)
        m_pMaster = new IOEcgBt12(m_psMem, m_psProfiler);
    else if (eMasterIOType == IO_PA)
        m_pMaster = new IOPortaudio(m_psMem, m_psProfiler, m_pMixerControl);
    else if (eMasterIOType == IO_UDP)
        m_pMaster = new IOUdp(m_psMem, m_psProfiler);
    else
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "IOManager: Master IO module (%s) is not available in this build.",
                             row.name);
        return -1;
    }
    // The master learns the frame size and rate here, before its init; slaves get theirs in the
    // constructor. If init fails the object stays in m_pMaster and the destructor frees it.
    m_pMaster->configureMaster(m_iFrameshift, m_fSampleRate);
    return m_pMaster->init() < 0 ? -1 : 0;
}

// Creates a slave for each enabled type that is not the master. Every slave is in the list before
// the first one is initialised, so the destructor frees all of them if one fails.
int IOManager::createSlaves()
{
    if (bFileEnabled && eMasterIOType != IO_FILE)
        m_slaves.push_back(new IOFile(m_psMem, m_psProfiler, m_fSampleRate, static_cast<float>(m_iFrameshift)));
    if (bUdpEnabled && eMasterIOType != IO_UDP)
        m_slaves.push_back(new IOUdp(m_psMem, m_psProfiler, m_fSampleRate, static_cast<float>(m_iFrameshift)));
    if (bEcgEnabled && eMasterIOType != IO_ECG)
        m_slaves.push_back(new IOEcgBt12(m_psMem, m_psProfiler, m_fSampleRate, static_cast<float>(m_iFrameshift)));
    for (IOAbstract* p : m_slaves)
        if (p->init() < 0)
            return -1;
    return 0;
}

// Builds the whole chain: settings, devices, channel layout, shared rows, mappers and, if
// multi-threaded, the worker. The order matters, since the mappers need the channel counts the
// devices report and the worker needs the mappers. Returns -1 at the first failure and leaves the
// cleaning up to the destructor.
int IOManager::init()
{
    message("Initializing IO...", TOVIX_MESSAGE_INFO);
    // The rate is tested as not greater than zero, which turns away NaN along with zero and
    // negative rates.
    if (m_psCore == nullptr || m_iFrameshift < 1 || !(m_fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "IOManager: Invalid frame shift %d or sample rate %.1f Hz.",
                             m_iFrameshift, static_cast<double>(m_fSampleRate));
        return -1;
    }
    registerIniFile(this, QStringLiteral("IO configuration"), QStringLiteral("io.ini"));
    m_bRegistered = true;
    // A mixer control given from outside is kept; otherwise one is made from the connections and
    // owned here. This has to happen before createMaster, which passes it to the sound card
    // device.
    if (m_pMixerControl == nullptr)
    {
        m_pOwnMixerControl.reset(IOOscMixerControl::fromConnections(m_pConnections));
        m_pMixerControl = m_pOwnMixerControl.get();
    }
    // The underwater GPS module reads its device through this manager.
    if (m_psCore->psUwsigpro != nullptr && m_psCore->psUwsigpro->psGps != nullptr)
        m_psCore->psUwsigpro->psGps->pIoManager = this;

    m_psMem = TovixAlgCoreMemmanInit(m_psMemParent, "IOManager", "IOManager");
    if (m_psMem == nullptr)
    {
        message("Error initializing memory management for IOManager.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    m_psProfiler = TovixAlgCoreProfilerInit(m_psProfilerParent, m_psMem, "IOManager", "IOManager", m_iFrameshift,
                                            m_fSampleRate);
    if (m_psProfiler == nullptr)
    {
        message("Error initializing complexity profiler for IOManager.", TOVIX_MESSAGE_ERROR);
        return -1;
    }

    readTopSection();
    message(bIsMultiThreaded ? "IOManager: IO multihreading enabled." : "IOManager: IO multihreading disabled.",
            TOVIX_MESSAGE_INFO);
    if (bPortaudioEnabled && eMasterIOType != IO_PA)
    {
        message("IOManager: IO_PA as slave not implemented yet.", TOVIX_MESSAGE_ERROR);
        message("IOManager: Sanity check failed.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    if (createMaster() < 0)
    {
        message("IOManager: Master initialization failed.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    // The mode is fixed from here on: the callback decides whether the device thread runs the core
    // itself or only exchanges frames with the ring.
    if (bIsMultiThreaded)
        m_pMaster->frameCallback = [this](int iActive) { processFrameMultiThreaded(iActive); };
    else
        m_pMaster->frameCallback = [this](int iActive) { processFrameSingleThreaded(iActive); };
    m_pMaster->readyCallback = [this]() { return m_bProcessingFinished.load(); };

    if (createSlaves() < 0)
    {
        message("IOManager: Slaves initialization failed.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    if (bAsyncGpsEnabled)
    {
        IOGpsAsync* pGps = new IOGpsAsync(m_psMem, m_psProfiler);
        m_async.push_back(pGps);
        if (pGps->init() < 0)
        {
            message("IOManager: Asynchronous IOs initialization failed.", TOVIX_MESSAGE_ERROR);
            return -1;
        }
    }

    // Device channel layout: by type, in IOType order.
    m_deviceInPerType.assign(IO_NUM_TYPES, 0);
    m_deviceOutPerType.assign(IO_NUM_TYPES, 0);
    std::vector<IOAbstract*> devices = {m_pMaster};
    devices.insert(devices.end(), m_slaves.begin(), m_slaves.end());
    std::vector<bool> typeTaken(IO_NUM_TYPES, false);
    // A type counts once, with the channels of the first device found. A file master with 2 inputs
    // and a UDP slave with 4 give 6 device inputs, the file on rows 0 and 1 and UDP on rows 2 to
    // 5, and swapping master and slave does not change that.
    for (IOAbstract* d : devices)
        if (d->eIOType >= 0 && d->eIOType < IO_NUM_TYPES && !typeTaken[static_cast<size_t>(d->eIOType)])
        {
            typeTaken[static_cast<size_t>(d->eIOType)] = true;
            m_deviceInPerType[static_cast<size_t>(d->eIOType)] = d->iNumInputs;
            m_deviceOutPerType[static_cast<size_t>(d->eIOType)] = d->iNumOutputs;
        }
    m_iNumDeviceInputs = std::accumulate(m_deviceInPerType.begin(), m_deviceInPerType.end(), 0);
    m_iNumDeviceOutputs = std::accumulate(m_deviceOutPerType.begin(), m_deviceOutPerType.end(), 0);
    // The row offsets follow the order of the devices list: entry 0 belongs to the master and
    // entry i + 1 to slave i. readDeviceInputs and writeDeviceOutputs rely on this.
    for (IOAbstract* d : devices)
    {
        m_firstRowIn.push_back(IOSignalMapper::firstChannelOfGroup(d->eIOType, m_deviceInPerType));
        m_firstRowOut.push_back(IOSignalMapper::firstChannelOfGroup(d->eIOType, m_deviceOutPerType));
    }

    // At least one row is allocated, so the pointers are valid even if no device has channels on
    // that side. The destructor frees with the same counts.
    m_iRowsIn = std::max(1, m_iNumDeviceInputs);
    m_iRowsOut = std::max(1, m_iNumDeviceOutputs);
    if (TovixAlgCoreMemmanAlloc2D(&ppfAlgcoreIn, m_iRowsIn, m_iFrameshift, sizeof(T_FLOAT), "ppfAlgcoreIn", m_psMem) ||
        TovixAlgCoreMemmanAlloc2D(&ppfAlgcoreOut, m_iRowsOut, m_iFrameshift, sizeof(T_FLOAT), "ppfAlgcoreOut",
                                  m_psMem))
    {
        message("IOManager: Signal allocation failed.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    zeroRows(ppfAlgcoreIn, m_iRowsIn, m_iFrameshift);
    zeroRows(ppfAlgcoreOut, m_iRowsOut, m_iFrameshift);

    const tTovixAlgCoreMainParams& p = m_psCore->sMainParams;
    // The order of these counts must match the tables of group names and keys handed to the
    // mappers below, since they are related by position.
    m_coreInPerGroup = {p.iNumExtLspIn, p.iNumAudioIn, p.iNumHydIn,    p.iNumPhoneToCtcPre,
                        p.iNumTtsIn,    p.iNumStdMicIn, p.iNumAuxMicIn, p.iNumMedIn};
    m_coreOutPerGroup = {p.iNumExtMicOut,     p.iNumHeadphoneOut, p.iNumProjOut,     p.iNumPhoneFromCtcPost,
                         p.iNumRecognizerOut, p.iNumStdLspOut,    p.iNumAuxLspOut,   p.iNumMedOut};
    const int iCoreIn = std::accumulate(m_coreInPerGroup.begin(), m_coreInPerGroup.end(), 0);
    const int iCoreOut = std::accumulate(m_coreOutPerGroup.begin(), m_coreOutPerGroup.end(), 0);

    const QStringList typeNames = textTable(IOTypeNames, IO_NUM_TYPES);
    const QStringList typeKeys = textTable(IOTypeNameKeys, IO_NUM_TYPES);
    m_pMapperIn = new IOSignalMapper(m_psMem, m_psProfiler, m_iFrameshift, m_fSampleRate, m_iNumDeviceInputs, iCoreIn,
                                     m_deviceInPerType, typeNames, typeKeys, m_coreInPerGroup,
                                     textTable(IOChannelGroupInNames, IO_NUM_CHANNEL_GROUPS),
                                     textTable(IOChannelGroupInKeys, IO_NUM_CHANNEL_GROUPS), QStringLiteral("Input"));
    // The mirror image of the input mapper: core groups are the source and device types the
    // destination.
    m_pMapperOut = new IOSignalMapper(m_psMem, m_psProfiler, m_iFrameshift, m_fSampleRate, iCoreOut,
                                      m_iNumDeviceOutputs, m_coreOutPerGroup,
                                      textTable(IOChannelGroupOutNames, IO_NUM_CHANNEL_GROUPS),
                                      textTable(IOChannelGroupOutKeys, IO_NUM_CHANNEL_GROUPS), m_deviceOutPerType,
                                      typeNames, typeKeys, QStringLiteral("Output"));

    // Processing set-up.
    if (bIsMultiThreaded)
    {
        m_pProcessingThread = new QThread();
        // Device frame and core frame are the same size here, so each frame the devices hand over
        // is exactly one slot and one pass of the loop.
        m_pWorker = new Worker(m_pMapperIn, m_pMapperOut, m_psCore, m_iNumDeviceInputs, m_iNumDeviceOutputs,
                               m_iFrameshift, m_iFrameshift, m_iIntSampleRate, iMinLatencyInFrames,
                               iMaxLatencyInFrames, m_bFlushDenormalizedFloats);
        // The worker shares the manager's counters through these pointers. They must be set before
        // the thread starts, because processOne uses all but pFramesDone without checking for
        // null.
        m_pWorker->pHolds = &m_holds;
        m_pWorker->pInFrame = &m_inFrame;
        m_pWorker->pFramesRun = &m_framesRun;
        m_pWorker->pFramesDone = &m_framesDone;
        m_pWorker->pGlobalGain = &m_fGlobalGain;
        m_pWorker->pfCoreProcess = m_pfCoreProcess;
        m_pWorker->setPlotCapture(m_bPlotCapture.load());
        connect(m_pProcessingThread, &QThread::started, m_pWorker, &Worker::start);
        // The connection has to be direct. Queued, the quit would wait for the event loop of the
        // manager's thread, which is blocked in the destructor waiting for this very thread to
        // end.
        connect(m_pWorker, &Worker::finished, m_pProcessingThread, &QThread::quit, Qt::DirectConnection);
        connect(m_pWorker, &Worker::updatePlotter, this, &IOManager::onUpdatePlot, Qt::DirectConnection);
        m_iLatencyCount.store(m_pWorker->currentLatency());
        // Only the master is paced by processed frames: a slave's semaphore
        // would only ever grow.
        if (IOFile* pFile = dynamic_cast<IOFile*>(m_pMaster))
        {
            connect(m_pWorker, &Worker::frameProcessed, pFile, &IOFile::onFrameProcessed, Qt::DirectConnection);
            // The file master may run ahead of the processing by the buffer
            // latency: the frame it hands over as the n-th reads the output of
            // the input handed over latency frames earlier, and it may only
            // hand it over once the processing has finished that one, so the
            // output it reads is always processed already (no frame counts as
            // lost), and the two threads meet only when one of them falls
            // behind.  At most half the input ring, so it never overflows.
            const int iRingFrames = m_pWorker->ringLength() / m_iFrameshift;
            // With a minimum latency of 2 and a ring of 375 frames the lead is min(2, 187) = 2; a
            // latency of 0 still gives a lead of 1.
            pFile->setFrameLead(std::max(1, std::min(m_pWorker->minLatency(), iRingFrames / 2)));
            // Its device loop hands the frames of the lead over in a row and
            // wakes the processing once, before it waits or sleeps (set when
            // the loop starts, see startIOs).
            Worker* pWorker = m_pWorker;
            pFile->wakeCallback = [pWorker] { pWorker->wakeProcessing(); };
            m_pWorker->pairWithDeviceWait(pFile->frameSemaphore());
        }
        m_pProcessingThread->setObjectName(QStringLiteral("Algcore processing"));
        // From here on the slots connected above with the default type run in the processing
        // thread. Qt allows the move only for an object without a parent, so the destructor
        // deletes the worker itself.
        m_pWorker->moveToThread(m_pProcessingThread);
    }
    else
    {
        // In the multi-threaded case the Worker constructor sets this clock.
        TovixAlgCoreSetFrameClock(m_iFrameshift, m_fSampleRate);
    }
    // Set last, so after a failed init the calls that test it, such as startIOs and
    // setRealtimeProcessing, do nothing.
    m_bInitialised = true;
    return 0;
}

// Reports the hand-over counts of both directions. The device side has counts only with a file
// master and a worker; in all other cases it stays at its initial values.
void IOManager::handOffCounts(tIoHandOffCounts* psProcessing, tIoHandOffCounts* psDevice) const
{
    *psProcessing = m_pWorker != nullptr ? m_pWorker->inputHandOffCounts() : tIoHandOffCounts();
    *psDevice = tIoHandOffCounts();
    if (const IOFile* pFile = dynamic_cast<const IOFile*>(m_pMaster))
        if (m_pWorker != nullptr && pFile->frameSemaphore() != nullptr)
            *psDevice = pFile->frameSemaphore()->counts();
}

void IOManager::startIOs()
{
    // Devices are started once; a second call, or one before a successful init, has no effect.
    if (!m_bInitialised || m_bStarted)
        return;
    m_bStarted = true;
    // The processing thread first, the master last: no frame of the master
    // finds the processing side missing.
    startProcessingThread();
    for (IOAbstract* p : m_slaves)
        p->start();
    for (IOAsyncAbstract* p : m_async)
        p->start();
    // The file master's own loop wakes the processing for the frames it
    // hands over (IOFile::wakeCallback); any other master's frames each wake
    // it.
    if (m_pWorker != nullptr && dynamic_cast<IOFile*>(m_pMaster) != nullptr)
        m_pWorker->setBatchedHandOver(true);
    m_pMaster->start();
}

void IOManager::startProcessingThread()
{
    // A thread that has finished is not started again, since the worker's stop flag stays set and
    // the loop would end at once.
    if (bIsMultiThreaded && m_pProcessingThread != nullptr && !m_pProcessingThread->isRunning() &&
        !m_pProcessingThread->isFinished())
    {
        m_pProcessingThread->start();
        // Qt accepts a priority change only for a running thread, so it follows the start.
        m_pProcessingThread->setPriority(QThread::TimeCriticalPriority);
    }
}

// Returns the first asynchronous device of the type, or null if there is none. The manager keeps
// ownership.
IOAsyncAbstract* IOManager::findAsyncIOByType(int iType) const
{
    for (IOAsyncAbstract* p : m_async)
        if (p->eAsyncIOType == iType)
            return p;
    return nullptr;
}

// Before the mappers exist the flags live in the manager's own array, afterwards in the mapper. A
// pointer fetched before init therefore no longer refers to the flags in use and must be fetched
// again.
T_BOOL* IOManager::inputGroupFlags()
{
    return m_pMapperIn != nullptr ? m_pMapperIn->groupActiveOutFlag(0) : m_abInputGroups;
}

T_BOOL* IOManager::outputGroupFlags()
{
    return m_pMapperOut != nullptr ? m_pMapperOut->groupActiveInFlag(0) : m_abOutputGroups;
}

// The setting is remembered here too: init passes it to a worker created later, and the
// single-threaded path reads this copy directly.
void IOManager::setPlotterEnabled(bool on)
{
    m_bPlotCapture.store(on);
    if (m_pWorker != nullptr)
        m_pWorker->setPlotCapture(on);
}

void IOManager::setAnalogGainControlActive(bool on)
{
    if (m_pMaster != nullptr)
        m_pMaster->setAnalogGainControlActive(on);
    for (IOAbstract* p : m_slaves)
        p->setAnalogGainControlActive(on);
}

// Keeps the core free of frames until releaseFrames. Holds are counted, so with two holders the
// frames resume after the second release. Devices go on running and receive silence. It must not
// be called from within a frame, because the frame flag would stay set and the wait below would
// not end.
void IOManager::holdFrames()
{
    // The hold keeps new frames from starting, then the frame in progress is
    // waited for.  Hold count and frame flag are sequentially consistent on
    // both sides, so either this side sees the frame or the frame sees the
    // hold.
    m_holds.fetch_add(1);
    while (m_inFrame.load())
        QThread::usleep(200);
}

void IOManager::releaseFrames()
{
    // The exchange refreshes n when another thread was quicker. The count does not fall below
    // zero, so a release without a matching hold is ignored.
    int n = m_holds.load();
    while (n > 0 && !m_holds.compare_exchange_weak(n, n - 1))
    {
    }
}

void IOManager::deactivateDevices()
{
    if (!m_bInitialised)
        return;
    m_pMaster->deactivate();
    for (IOAbstract* p : m_slaves)
        p->deactivate();
}

// Waits until the processing has finished the frames handed over before this call. Returns true at
// once if there is no running loop to wait for, as in single-threaded mode, where a frame is
// processed inside the device callback. Returns false on timeout or when the loop has ended.
bool IOManager::waitForFramesInFlight(int iTimeoutMs)
{
    if (!bIsMultiThreaded || m_pWorker == nullptr || !m_pWorker->isAllocated() || m_pProcessingThread == nullptr ||
        !m_pProcessingThread->isRunning())
        return true;
    // The target is fixed once, so frames arriving during the wait do not prolong it.
    const long long iTarget = m_framesHandedOver.load(std::memory_order_seq_cst);
    QElapsedTimer clock;
    clock.start();
    while (m_framesDone.load(std::memory_order_seq_cst) < iTarget)
    {
        if (m_pWorker->loopEnded() || clock.elapsed() > iTimeoutMs)
            return false;
        QThread::usleep(200);
    }
    return true;
}

// Each device fills its own rows of the shared input table, starting at the offset worked out in
// init.
void IOManager::readDeviceInputs()
{
    m_pMaster->readInputFrame(ppfAlgcoreIn + m_firstRowIn[0]);
    for (size_t i = 0; i < m_slaves.size(); i++)
        m_slaves[i]->readInputFrame(ppfAlgcoreIn + m_firstRowIn[i + 1]);
}

void IOManager::writeDeviceOutputs()
{
    if (m_pMaster->iNumOutputs > 0)
        m_pMaster->writeOutputFrame(ppfAlgcoreOut + m_firstRowOut[0]);
    for (size_t i = 0; i < m_slaves.size(); i++)
        if (m_slaves[i]->iNumOutputs > 0)
            m_slaves[i]->writeOutputFrame(ppfAlgcoreOut + m_firstRowOut[i + 1]);
}

// Runs in the master's callback: hands the input to the loop and takes back an output that was
// processed earlier. It does not wait for the processing, so a late result costs a frame and not
// the device's timing.
void IOManager::processFrameMultiThreaded(int iActive)
{
    readDeviceInputs();
    if (m_pWorker == nullptr || !m_pWorker->isAllocated())
    {
        // No processing side: the devices get silence.
        zeroRows(ppfAlgcoreOut, m_iRowsOut, m_iFrameshift);
        writeDeviceOutputs();
        return;
    }
    const int iWritten = m_pWorker->writeInput(ppfAlgcoreIn, iActive);
    // A full ring hands a slot over as well: the loop takes it either way.
    m_framesHandedOver.fetch_add(1, std::memory_order_seq_cst);
    if (iWritten < 0)
        TovixAlgCoreMessageLimited(&m_overflowLimiter, "Input frame lost / buffer overflow!", TOVIX_MESSAGE_WARNING);
    if (iActive == 1)
    {
        // Limits the warnings to about one a second. With 48000 Hz and frames of 128 the countdown
        // starts at 375 and drops by one per active frame; losses in between are still counted and
        // show up in the next total.
        if (m_iLostCountdown.load(std::memory_order_relaxed) > 0)
            m_iLostCountdown.fetch_sub(1, std::memory_order_relaxed);
        if (m_pWorker->readOutput(ppfAlgcoreOut, true, 0) != 0)
        {
            const int iLost = m_iLostFrames.fetch_add(1) + 1;
            if (m_iLostCountdown.load(std::memory_order_relaxed) == 0)
            {
                m_iLostCountdown.store(static_cast<int>(m_fSampleRate / static_cast<float>(m_iFrameshift)),
                                       std::memory_order_relaxed);
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%d Frame%s lost.", iLost, iLost == 1 ? "" : "s");
            }
        }
    }
    else
    {
        // While processing is off a missing frame grows the latency.
        if (m_iLatencyCount.load() < iMaxLatencyInFrames)
        {
            // Any result other than 0 raises the latency count, which ends this branch once it
            // reaches the maximum. The rows are silenced even after a successful read, since
            // processing is off.
            if (m_pWorker->readOutput(ppfAlgcoreOut, false, 0) != 0)
                m_iLatencyCount.fetch_add(1);
            zeroRows(ppfAlgcoreOut, m_iRowsOut, m_iFrameshift);
        }
        else
            m_pWorker->readOutput(ppfAlgcoreOut, true, 0);
    }
    writeDeviceOutputs();
}

// Runs the whole frame in the master's callback, so the output belongs to the input just read and
// no ring is involved.
void IOManager::processFrameSingleThreaded(int iActive)
{
    // The floating point mode belongs to the thread, and the device's thread is first seen here,
    // so it is set on the first frame and not in init.
    if (!m_bFpuSet)
    {
        m_bFpuSet = true;
        setFpuMode(m_bFlushDenormalizedFloats);
        reportFpuControlWord();
    }
    readDeviceInputs();
    m_inFrame.store(true);
    // The same order as in Worker::processOne: flag first, then the hold count, so holdFrames
    // works alike in both modes.
    if (m_holds.load() == 0)
    {
        if (iActive == 1)
            runCoreFrame(m_psCore, m_pfCoreProcess, m_pMapperIn, m_pMapperOut, ppfAlgcoreIn, ppfAlgcoreOut,
                         m_iNumDeviceOutputs, m_fGlobalGain.load(std::memory_order_relaxed));
        else
            zeroRows(ppfAlgcoreOut, m_iRowsOut, m_iFrameshift);
        m_framesRun.fetch_add(1, std::memory_order_release);
    }
    else
        zeroRows(ppfAlgcoreOut, m_iRowsOut, m_iFrameshift);
    m_inFrame.store(false, std::memory_order_release);
    writeDeviceOutputs();
    // Plotting and the frame counter come after the outputs are delivered, so they do not delay
    // the devices. The counter stands still while real-time processing is off.
    if (m_bRealtime.load())
    {
        if (m_bPlotCapture.load(std::memory_order_relaxed))
            capturePlotData();
        TovixAlgCoreAdvanceFrameCounter();
    }
    if (m_pMaster != nullptr)
        m_pMaster->onFrameProcessed();
}

// Switches processing on or off for the whole chain. Switching on is refused if the core failed to
// initialise; in both directions the devices are reset.
void IOManager::setRealtimeProcessing(bool on)
{
    if (!m_bInitialised || m_psCore == nullptr)
        return;
    if (on)
    {
        if (m_psCore->iInitResult != 0)
            return;
        m_bRealtime.store(true);
        // Without a device that paces the frames (the file master), a
        // recording waits for its writer rather than dropping frames.
        const bool bFileMaster = dynamic_cast<IOFile*>(m_pMaster) != nullptr;
        if (m_psCore->psMeasrec != nullptr && m_psCore->psMeasrec->psRec != nullptr)
            TovixAlgCoreFieldStore(&m_psCore->psMeasrec->psRec->bWaitForWriter, bFileMaster ? 1 : 0);
        // The file master reads its next frame once the last one is through:
        // a late call delays the file and loses nothing, so the profiler's
        // warning of a potential loss would only precede "0 Frames lost.".
        if (bFileMaster)
            TovixAlgCoreProfilerDisarmFrameLossWarning();
        // The core is reset while no frame uses it.
        holdFrames();
        TovixAlgCoreReset(m_psCore);
        releaseFrames();
        // The devices are reset after the core and are still to be activated: that happens in
        // reportLatency below, so the call cannot be dropped as mere logging.
        m_pMaster->reset();
        for (IOAbstract* p : m_slaves)
            p->reset();
        // The loss count starts anew with each run, and a zero countdown lets the first loss be
        // reported at once.
        m_iLostFrames.store(0);
        m_iLostCountdown.store(0);
        message("Real-time processing started.", TOVIX_MESSAGE_INFO);
        reportLatency();
    }
    else
    {
        m_bRealtime.store(false);
        message("Real-time processing stopped.", TOVIX_MESSAGE_INFO);
        // The devices stop being active before they are reset, the reverse of the order used when
        // switching on.
        m_pMaster->deactivate();
        for (IOAbstract* p : m_slaves)
            p->deactivate();
        m_pMaster->reset();
        for (IOAbstract* p : m_slaves)
            p->reset();
        if (bIsMultiThreaded)
        {
            const int n = m_iLostFrames.load();
            TovixAlgCoreMessagef(n > 0 ? TOVIX_MESSAGE_WARNING : TOVIX_MESSAGE_INFO, "%d Frame%s lost.", n,
                                 n == 1 ? "" : "s");
        }
    }
}

// Activates the master and then the slaves, and afterwards reports the latency and stores it in
// the core's parameters.
void IOManager::reportLatency()
{
    m_pMaster->activate();
    for (IOAbstract* p : m_slaves)
        p->activate();
    // One less than the latency count enters the calculation: a count of 2 with frames of 128 at
    // 48000 Hz gives L = 1 and B = 2.67 ms. Single-threaded there is no buffer and B is 0.
    const int L = bIsMultiThreaded ? m_iLatencyCount.load() - 1 : 0;
    const float B = static_cast<float>(m_iFrameshift * L) * 1000.0f / m_fSampleRate;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "ToVIX buffer latency: %d frame%s / %.2f ms.", L, L == 1 ? "" : "s",
                         static_cast<double>(B));
    const float fIn = m_pMaster->fInputLatency;
    const float fOut = m_pMaster->fOutputLatency;
    // Stays at -1 and is stored that way if the master does not know one of its latencies, which
    // it shows by a negative value.
    float O = -1.0f;
    if (fIn >= 0.0f && fOut >= 0.0f)
    {
        // Device latencies are in seconds, the sum in milliseconds. With 5 ms each way and the
        // buffer above this gives 12.67 ms; single-threaded one frame is taken off, 10 - 2.67 =
        // 7.33 ms.
        O = fIn * 1000.0f + B + fOut * 1000.0f;
        if (!bIsMultiThreaded)
            O -= static_cast<float>(m_iFrameshift) * 1000.0f / m_fSampleRate;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Overall input output latency: %.2f ms.", static_cast<double>(O));
    }
    else
        message("Overall input output latency not available.", TOVIX_MESSAGE_INFO);
    // Read by the processing thread (and the measurement jobs) while frames run.
    TovixAlgCoreFieldStore(&m_psCore->sMainParams.fLatencyMs, O);
}

void IOManager::setFpuMode(bool bFlush)
{
    // Only the vector unit's control register is touched: flush-to-zero and
    // denormals-are-zero.  The x87 exceptions stay masked, so a long double
    // operation on a denormal cannot raise a signal in the processing thread.
    unsigned int csr = _mm_getcsr();
    // 0x8040 joins bit 15, flush-to-zero, and bit 6, denormals-are-zero. Both are set or cleared
    // together and the other bits of the register are kept. The setting holds for the calling
    // thread only.
    if (bFlush)
        csr |= 0x8040u;
    else
        csr &= ~0x8040u;
    _mm_setcsr(csr);
}

// Logs the floating point state of the calling thread, so it has to be called in the thread of
// interest, after setFpuMode.
void IOManager::reportFpuControlWord()
{
    fpu_control_t cw = 0;
    _FPU_GETCW(cw);
    const unsigned int csr = _mm_getcsr();
    const int pc = (cw >> 8) & 3;  // 0: 24, 2: 53, 3: 64 bits
    auto x = [](bool b) { return b ? 'x' : ' '; };
    // Unmasked exceptions (SSE masks: bits 7..12; mask set = masked).
    const bool inexact = !(csr & 0x1000u), under = !(csr & 0x0800u), over = !(csr & 0x0400u),
               div0 = !(csr & 0x0200u), invalid = !(csr & 0x0080u), denormal = !(csr & 0x0100u);
    const bool ftz = (csr & 0x8000u) != 0, daz = (csr & 0x0040u) != 0;
    // With both bits set the table shows flush, with one of them dtz or ftz, and save when
    // denormals are kept.
    const char* ctrl = ftz && daz ? "flush" : (daz ? "dtz" : (ftz ? "ftz" : "save"));
    char line[256];
    std::snprintf(line, sizeof(line), "  %c   %c   %c |  %c    %c       %c      %c     %c       %c        | %-6s\n",
                  x(pc == 3), x(pc == 2), x(pc == 0), x(inexact), x(under), x(over), x(div0), x(invalid),
                  x(denormal), ctrl);
    char denorm[128];
    // 1e-38 lies below the smallest normal float, about 1.18e-38, so this constant is a denormal.
    std::snprintf(denorm, sizeof(denorm), " Denormalized result: %.10e\n\n", static_cast<double>(1e-38f));
    qDebug().noquote() << QStringLiteral("Floating point unit control register\n") +
                              " Precision  | Exception mask                         |      DENRML\n" +
                              " 64  53  24 | !=  UNDRFL  OVRFL  DIV0  INVLD  DENRML | CTRL\n" + line + denorm;
}

// Builds the complete io.ini text: header, the manager's own settings, then the sections of the
// devices and mappers. Parts that do not exist are left out, so it can be called before init.
// Lines end with kCrLf throughout the part written here.
QString IOManager::generateIniText() const
{
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    const QDateTime now = QDateTime::currentDateTime();
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% ToVIX configuration file --- IO configuration") + kCrLf;
    t += QStringLiteral("%") + kCrLf;
    t += QStringLiteral("% This file was automatically generated using the ToVIX ini file generation mechanism.") +
         kCrLf;
    t += QStringLiteral("%") + kCrLf;
    t += QStringLiteral("% Date of generation: ") + now.toString(QStringLiteral("dd.MM.yyyy")) + kCrLf;
    t += QStringLiteral("% Time of generation: ") + now.toString(QStringLiteral("hh:mm")) + " h" + kCrLf;
    t += QStringLiteral("% ToVIX version:      ") + iniVersionText() + kCrLf;
    t += rule + kCrLf;
    const IniParamWriter w(paramTable(), this);
    t += w.line(&bIsMultiThreaded);
    t += w.line(&iMinLatencyInFrames);
    t += w.line(&iMaxLatencyInFrames);
    t += kCrLf;
    t += iniSubsectionLine(QString(), QStringLiteral("Enable/disable synchronous IOs"));
    // The order of this list fixes the order in the file; the writer finds each entry of the
    // parameter table from the address of the field.
    for (const T_BOOL* pb :
         {&bPortaudioEnabled, &bNiEnabled, &bFileEnabled, &bUdpEnabled, &bGtecEnabled, &bDemetecEnabled, &bEcgEnabled})
        t += w.line(pb);
    t += kCrLf;
    t += iniSubsectionLine(QString(), QStringLiteral("Enable/disable asynchronous IOs"));
    t += w.line(&bAsyncGpsEnabled);
    t += kCrLf;
    t += QStringLiteral("% Types: PA, FILE, EEG, NI, UDP, GTEC, DEMETEC, ECG, ...") + kCrLf;
    t += w.line(&eMasterIOType);
    t += kCrLf;
    if (m_pMaster != nullptr)
        t += m_pMaster->writeIni();
    for (IOAbstract* p : m_slaves)
        t += p->writeIni();
    for (IOAsyncAbstract* p : m_async)
        t += p->writeIni();
    if (m_pMapperIn != nullptr)
        t += m_pMapperIn->generateIniText();
    if (m_pMapperOut != nullptr)
        t += m_pMapperOut->generateIniText();
    return t;
}

// A free function for callers that may have no manager; null is ignored.
void setRealtimeProcessing(IOManager* pIoManager, bool on)
{
    if (pIoManager != nullptr)
        pIoManager->setRealtimeProcessing(on);
}
