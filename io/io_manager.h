#ifndef TOVIX_IO_IO_MANAGER_H
#define TOVIX_IO_IO_MANAGER_H

// Stand-in I/O manager: the interface the main object and the start-up job
// use, with the least behind it that lets the program start, process and
// shut down without devices.  The real I/O layer (devices, signal mappers,
// processing thread) replaces this file.
//
// Behind the interface: one "master" thread paced at the core's frame rate
// (fs / F frames per second).  Per frame, while real-time processing is on,
// it maps silence into the core's input rows, runs TovixAlgCoreProcess,
// takes the output rows (a sink: no device is attached), lets the open plot
// windows capture the frame (capturePlotData) while the plotter switch is on,
// and advances the frame clock; while processing is off it zeroes the output
// rows.
//
// io.ini (optional): eMasterIOType names the master; only "TIMER" (the
// default) exists here, any other type fails init.  bRealtimePacing (default
// true) = false runs frames as fast as possible.

#include <QObject>

#include <atomic>
#include <thread>

struct tTovixAlgCore;
struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreProfiler;
class TovixConnections;

class IOManager : public QObject
{
    Q_OBJECT

public:
    IOManager(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, tTovixAlgCore* psCore,
              TovixConnections* pConnections, bool bFlushDenormals);
    ~IOManager() override;
    IOManager(const IOManager&) = delete;
    IOManager& operator=(const IOManager&) = delete;

    // "Initializing IO...", reads io.ini, sets up the frame clock.  0, or -1
    // after a message.
    int init();
    // Starts the master thread (once).
    void startIOs();
    void setPlotterEnabled(bool on) { m_plotterEnabled.store(on, std::memory_order_relaxed); }
    void setAnalogGainControlActive(bool) {}

    bool isProcessingActive() const { return m_active.load(std::memory_order_acquire); }
    bool isRunning() const { return m_thread.joinable(); }

    // Used by setRealtimeProcessing.
    void setActive(bool on);

    // Keeps the master thread from starting frames (with processing on or
    // off: both touch the core's rows) and returns once the frame in progress
    // has ended, so the caller may use the core alone: a reset, a heap
    // verification.  Holds nest (any thread); each is ended by one release.
    void holdFrames();
    void releaseFrames();
    bool framesHeld() const { return m_holds.load() > 0; }
    // Frames the master thread has run since it started, processed or (with
    // processing off) with the outputs zeroed; held frames do not count.
    long long framesRun() const { return m_framesRun.load(std::memory_order_acquire); }

signals:
    void updatePlotter();

private:
    void masterLoop();

    tTovixAlgCore* m_psCore;
    bool m_flushDenormals;
    bool m_pacing = true;
    bool m_initialised = false;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_inFrame{false};
    std::atomic<int> m_holds{0};  // holdFrames not yet released: no frame starts
    std::atomic<long long> m_framesRun{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_plotterEnabled{true};
    std::thread m_thread;
};

// Switches real-time processing on (reset of the core, "Real-time processing
// started.", latencies) or off ("Real-time processing stopped.", lost frames).
void setRealtimeProcessing(IOManager* pIoManager, bool on);

#endif
