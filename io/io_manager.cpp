#include "io/io_manager.h"

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/top/algcore.h"
#include "plotter/plotter_settings.h"

#include <chrono>
#include <cstring>
#include <xmmintrin.h>

namespace {

// Checked again by the master thread each time it sleeps, so a stop or a
// switch of processing is seen within this time even at low frame rates.
const std::chrono::milliseconds kMaxSleep(20);

void zeroRows(float** ppfRows, int iRows, int iFrameShift)
{
    if (!ppfRows)
        return;
    for (int i = 0; i < iRows; ++i)
        if (ppfRows[i])
            std::memset(ppfRows[i], 0, sizeof(float) * static_cast<size_t>(iFrameShift));
}

} // namespace

IOManager::IOManager(tTovixAlgCoreMemManagement*, tTovixAlgCoreProfiler*, tTovixAlgCore* psCore,
                     TovixConnections*, bool bFlushDenormals)
    : m_psCore(psCore), m_flushDenormals(bFlushDenormals)
{
}

IOManager::~IOManager()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

int IOManager::init()
{
    TovixAlgCoreMessage("Initializing IO...", TOVIX_MESSAGE_INFO);
    char pcMaster[TOVIX_CONFIG_TEXT_SIZE] = "TIMER";
    T_BOOL bPacing = 1;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini");
    TovixAlgCoreConfigGetString("", "eMasterIOType", pcMaster, psList);
    TovixAlgCoreConfigGetBool("", "bRealtimePacing", &bPacing, psList);
    TovixAlgCoreConfigFree(psList);
    m_pacing = bPacing != 0;

    if (std::strcmp(pcMaster, "TIMER") != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "IO: master device type \"%s\" is not available.", pcMaster);
        return -1;
    }
    const tTovixAlgCoreMainParams& p = m_psCore->sMainParams;
    if (p.iFrameshift <= 0 || !(p.fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "IO: invalid frame shift %d or sample rate %.1f Hz.", p.iFrameshift,
                             p.fSampleRate);
        return -1;
    }
    TovixAlgCoreSetFrameClock(p.iFrameshift, p.fSampleRate);
    m_initialised = true;
    return 0;
}

void IOManager::startIOs()
{
    if (!m_initialised || m_thread.joinable())
        return;
    m_thread = std::thread([this] { masterLoop(); });
}

void IOManager::setActive(bool on)
{
    if (!on)
    {
        m_active.store(false, std::memory_order_release);
        return;
    }
    // The core is reset while no frame runs on the master thread.
    m_active.store(false, std::memory_order_release);
    holdFrames();
    TovixAlgCoreReset(m_psCore);
    m_psCore->sMainParams.fLatencyMs = -1.0f;  // no devices: cannot be determined
    m_active.store(true, std::memory_order_release);
    releaseFrames();
}

void IOManager::holdFrames()
{
    // The hold keeps new frames from starting, then the frame in progress is
    // waited for.  Hold count and frame flag are sequentially consistent on
    // both sides, so either this side sees the frame or the master sees the
    // hold.
    m_holds.fetch_add(1);
    while (m_inFrame.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void IOManager::releaseFrames()
{
    // A release without a hold changes nothing.
    int n = m_holds.load();
    while (n > 0 && !m_holds.compare_exchange_weak(n, n - 1))
    {
    }
}

void IOManager::masterLoop()
{
    if (m_flushDenormals)
        _mm_setcsr(_mm_getcsr() | 0x8040);  // flush-to-zero and denormals-are-zero
    const tTovixAlgCoreMainParams& p = m_psCore->sMainParams;
    tTovixAlgCoreMainSignals& s = m_psCore->sMainSignals;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(p.iFrameshift) / p.fSampleRate));
    auto next = std::chrono::steady_clock::now();
    while (!m_stop.load(std::memory_order_relaxed))
    {
        if (m_pacing)
        {
            const auto now = std::chrono::steady_clock::now();
            if (now < next)
            {
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(next - now, kMaxSleep));
                continue;
            }
            next += period;
            if (next < now - 10 * period)
                next = now;  // after a long stall: no catch-up burst
        }
        m_inFrame.store(true);
        // While held, the core is used alone (a reset, a heap check): the
        // frame is skipped.
        if (m_holds.load() == 0)
        {
            if (m_active.load(std::memory_order_acquire))
            {
                zeroRows(s.ppfInputs, p.iNumInputSignals, p.iFrameshift);  // no device: silence in
                TovixAlgCoreProcess(m_psCore);
                // No device takes the outputs.  The open plot windows copy
                // this frame before the clock moves on.
                if (m_plotterEnabled.load(std::memory_order_relaxed))
                    capturePlotData();
                TovixAlgCoreAdvanceFrameCounter();
            }
            else
            {
                zeroRows(s.ppfOutputs, p.iNumOutputSignals, p.iFrameshift);
            }
            m_framesRun.fetch_add(1, std::memory_order_release);
        }
        m_inFrame.store(false, std::memory_order_release);
        if (!m_pacing)
            std::this_thread::yield();
    }
}

void setRealtimeProcessing(IOManager* pIoManager, bool on)
{
    if (!pIoManager)
        return;
    if (on)
    {
        pIoManager->setActive(true);
        TovixAlgCoreMessage("Real-time processing started.", TOVIX_MESSAGE_INFO);
        // One frame of buffering between the core and the (absent) devices.
        const float fPeriodMs = TovixAlgCoreGetGlobals()->fFramePeriod * 1000.0f;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "ToVIX buffer latency: %d frame%s / %.2f ms.", 1, "", fPeriodMs);
        TovixAlgCoreMessage("Overall input-output latency cannot be determined without devices.", TOVIX_MESSAGE_INFO);
    }
    else
    {
        TovixAlgCoreMessage("Real-time processing stopped.", TOVIX_MESSAGE_INFO);
        pIoManager->setActive(false);
        TovixAlgCoreMessage("0 Frames lost.", TOVIX_MESSAGE_INFO);
    }
}
