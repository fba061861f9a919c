#ifndef TOVIX_IO_IO_MANAGER_H
#define TOVIX_IO_IO_MANAGER_H

// The I/O manager: owner of io.ini, the devices, the two signal mappers and
// the processing thread.  One exists per run; the main object constructs it
// right after the core, calls init, switches real-time processing with
// setRealtimeProcessing and starts the devices with startIOs.
//
// Frame road.  The master device calls its frame callback once per device
// frame on its own thread, with all devices' input frames in their rings:
//  - multithreaded (io.ini bIsMultiThreaded, default): the callback only
//    exchanges frames with the Worker on the processing thread through two
//    sample rings and never waits (the hand-off counts are atomics that
//    enter the kernel only to wake a sleeping side; the processing loop
//    spins briefly before it sleeps where that pays, and the file master
//    wakes it once per run of frames, see io_hand_off.h); the Worker maps
//    device channels to the core, runs the core, maps back, captures plot
//    data and steps the recordings.  The output lags the input by the buffer latency, which
//    grows (up to iMaxLatencyInFrames) only while processing is off;
//  - single-threaded: the callback maps, processes and maps back itself.
//
// Device channel layout: all device channels in ppfAlgcoreIn/ppfAlgcoreOut,
// grouped by device type in IOType order; the mappers use it as their
// device side.
//
// Threads: construction, init, startIOs and the destructor run on the main
// object's jobs; setRealtimeProcessing on the thread of the request; the
// frame callbacks on the master's thread; the Worker loop on "Algcore
// processing".  Flags shared across them are atomics or shared fields.

#include <QObject>
#include <QSemaphore>
#include <QString>

#include <memory>

#include <atomic>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/types.h"
#include "io/io_hand_off.h"
#include "ini/config_ini.h"

struct tTovixAlgCore;
struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreProfiler;
class TovixConnections;
class IOAbstract;
class IOSoundcardMixerControl;
class IOAsyncAbstract;
class IOSignalMapper;
class QThread;

// The processing thread's object with its input and output sample rings.
class Worker : public QObject
{
    Q_OBJECT

public:
    Worker(IOSignalMapper* pMapperIn, IOSignalMapper* pMapperOut, tTovixAlgCore* psCore, int iNumInputs,
           int iNumOutputs, int iIoFrame, int iCoreFrameshift, int iRequestedRingLength, int iMinLatency,
           int iMaxLatency, bool bFlushDenormalizedFloats);
    ~Worker() override;

    // Device side (master thread).  writeInput: 0, or -1 when the input ring
    // is full.  readOutput: 0, 1 when the latency grew instead, -1 when the
    // frame is lost.
    int writeInput(T_FLOAT* const* ppfFrame, int iActive);
    int readOutput(T_FLOAT* const* ppfFrame, bool bGrowthForbidden, int iTimeoutMs);

    // With on, writeInput hands frames over without waking a sleeping
    // processing loop: the device side calls wakeProcessing itself before it
    // waits or sleeps (the file master, which hands over frames in a row).
    // Set before frames run.
    void setBatchedHandOver(bool on) { m_bWakePerFrame = !on; }
    void wakeProcessing()
    {
        if (m_pSemIn != nullptr)
            m_pSemIn->wake();
    }

    // Ring length in samples for a request (rounded to whole frames of both
    // sides; a request below 1 gives 4 x lcm).
    static int ringLength(int iRequested, int iIoFrame, int iCoreFrameshift);

    bool isAllocated() const { return m_pSemIn != nullptr; }
    // The loop's wait for input and a device thread that waits for processed
    // frames (the file master) spin for each other while the other is awake
    // (IoHandOffSemaphore::setPartner).  Before the threads start.
    void pairWithDeviceWait(IoHandOffSemaphore* pDeviceWait)
    {
        if (m_pSemIn == nullptr || pDeviceWait == nullptr)
            return;
        m_pSemIn->setPartner(pDeviceWait);
        pDeviceWait->setPartner(m_pSemIn);
    }
    // Sleeps and wake-ups of the processing loop's wait for input.
    tIoHandOffCounts inputHandOffCounts() const { return m_pSemIn != nullptr ? m_pSemIn->counts() : tIoHandOffCounts(); }
    int ringLength() const { return m_iRingLength; }
    int currentLatency() const { return m_iCurrentLatency; }
    int minLatency() const { return m_iMinLatency; }
    bool loopEnded() const { return m_bLoopEnded.load(); }
    void setPlotCapture(bool on) { m_bPlotCapture.store(on, std::memory_order_relaxed); }
    // Frames are held (no core access) while this returns true.
    std::atomic<int>* pHolds = nullptr;
    std::atomic<bool>* pInFrame = nullptr;
    std::atomic<long long>* pFramesRun = nullptr;
    std::atomic<long long>* pFramesDone = nullptr;  // every frame taken, held or not
    std::atomic<float>* pGlobalGain = nullptr;
    void (*pfCoreProcess)(tTovixAlgCore*) = nullptr;

public slots:
    void start();
    void process();
    // Ends the loop at once: a blocked wait is given a frameshift, which the
    // loop takes and drops.
    void requestStop();

signals:
    void finished();
    void frameProcessed();
    void updatePlotter();

private:
    void processOne();

    IOSignalMapper* m_pMapperIn;
    IOSignalMapper* m_pMapperOut;
    tTovixAlgCore* m_psCore;
    std::atomic<bool> m_bLoopEnded{false};
    IoHandOffSemaphore* m_pSemIn = nullptr;
    IoHandOffSemaphore* m_pSemOut = nullptr;
    bool m_bWakePerFrame = true;
    std::atomic<bool> m_bStopRequested{false};
    tIoHandOffSpin m_inputSpin;  // the loop's wait for input
    int m_iWaitsToEventPoll = 0;  // 0 or below: the next wait lets the event queue run
    int m_iLostSamples = 0;
    int m_iCurrentLatency = 0;
    int m_iMinLatency = 0;
    int m_iMaxLatency = 0;
    T_FLOAT** m_ppfProcessIn = nullptr;
    T_FLOAT** m_ppfProcessOut = nullptr;
    T_FLOAT** m_ppfInputBuffer = nullptr;
    T_FLOAT** m_ppfOutputBuffer = nullptr;
    int m_iRingLength = 0;
    int m_iNumInputs = 0;
    int m_iNumOutputs = 0;
    int m_iIoFrame = 0;
    int m_iCoreFrameshift = 0;
    int m_iWritePos = 0;
    int m_iReadPos = 0;
    int m_iProcessPos = 0;
    std::atomic<bool> m_bPlotCapture{true};
    bool m_bFlushDenormalizedFloats = false;
    // The processing-active flag of each IO frame slot of the input ring,
    // stored by writeInput before the hand-off and read by the loop after
    // it: a frame keeps its own flag however many frames the device side
    // has handed over since (a file master runs ahead of the processing).
    int* m_piSlotActive = nullptr;
    int m_iSlots = 0;
    // Frames handed over in each direction.  Incremented with release after
    // the ring slot is written and read with acquire after the semaphore
    // was acquired, so the hand-off of the slot is ordered in the memory
    // model itself (and visible to the thread sanitizer, which does not see
    // through the semaphore's atomics).
    std::atomic<unsigned> m_uHandOffIn{0};
    std::atomic<unsigned> m_uHandOffOut{0};
};

struct tTovixAlgCoreParamTable;

class IOManager : public QObject, public TovixAlgstructConfigIni
{
    Q_OBJECT

public:
    IOManager(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, tTovixAlgCore* psCore,
              TovixConnections* pConnections, bool bFlushDenormals);
    ~IOManager() override;
    // The connections manager (null when connections are off); not owned.
    TovixConnections* connections() const { return m_pConnections; }
    IOManager(const IOManager&) = delete;
    IOManager& operator=(const IOManager&) = delete;
    // The keys of io.ini's top section.
    static const tTovixAlgCoreParamTable* paramTable();

    // 0, or -1 after a level-3 message.
    int init();
    QString generateIniText() const override;
    // Starts the master, the slaves and (multithreaded) the processing thread.
    void startIOs();
    // The processing thread alone (part of startIOs); tests that call the
    // frame callbacks themselves, as the master's thread would, start it so.
    void startProcessingThread();
    void setRealtimeProcessing(bool on);
    void setPlotterEnabled(bool on);
    void setAnalogGainControlActive(bool on);

    // Group switches of the core side of both mappers, 8 each (k: 0 actuator
    // input / sensor output, 1 audio / headphones, 2 hydrophones /
    // projectors, 3 phone, 4 dialog system, 5 standard microphones /
    // loudspeakers, 6 auxiliary microphones / loudspeakers, 7 medical).
    // After init they are the mappers' own switches; before, flags of the
    // manager.  Stored and loaded as shared fields.
    enum { NUM_SIGNAL_GROUPS = 8 };
    T_BOOL* inputGroupFlags();
    T_BOOL* outputGroupFlags();
    // Every device output channel is multiplied by this linear gain after
    // the output mapping (default 1).
    bool hasOutputSignalMapper() const { return true; }
    float globalGain() const { return m_fGlobalGain.load(std::memory_order_relaxed); }
    void setGlobalGain(float fGain) { m_fGlobalGain.store(fGain, std::memory_order_relaxed); }
    int masterDeviceType() const { return eMasterIOType; }

    bool isProcessingActive() const { return m_bRealtime.load(std::memory_order_acquire); }
    bool isRunning() const { return m_bStarted; }

    // Keeps the processing side from starting frames (processed or not) and
    // returns once the frame in progress has ended, so the caller may use
    // the core alone: a reset, a heap verification.  Held frames deliver
    // silence.  Holds nest (any thread); each is ended by one release.
    void holdFrames();
    void releaseFrames();
    bool framesHeld() const { return m_holds.load() > 0; }
    // Frames the processing side has run, processed or (processing off)
    // silent; held frames do not count.
    long long framesRun() const { return m_framesRun.load(std::memory_order_acquire); }
    // Sleeps and wake-ups of the multithreaded road's two waits so far: the
    // processing loop's for input (processing) and the file master's for a
    // processed frame (device); zeros where there is no such wait.
    void handOffCounts(tIoHandOffCounts* psProcessing, tIoHandOffCounts* psDevice) const;
    // The devices stop delivering frames for processing (as at a stop, but
    // nothing is reset or reported).
    void deactivateDevices();
    // Waits until the processing thread has taken every frame handed to it
    // so far (multithreaded mode; the single-threaded mode processes each
    // frame in the callback that hands it over): the frames in flight of a
    // run that ends belong to it.  False when they were not all taken within
    // the time (a processing thread that does not run).
    bool waitForFramesInFlight(int iTimeoutMs);

    // For the I/O tab and tests.
    IOAbstract* master() const { return m_pMaster; }
    const std::vector<IOAbstract*>& slaves() const { return m_slaves; }
    const std::vector<IOAsyncAbstract*>& asyncDevices() const { return m_async; }
    // First asynchronous device of the type, or null.
    IOAsyncAbstract* findAsyncIOByType(int iType) const;
    IOSignalMapper* inputMapper() const { return m_pMapperIn; }
    IOSignalMapper* outputMapper() const { return m_pMapperOut; }
    Worker* worker() const { return m_pWorker; }
    bool isMultiThreaded() const { return bIsMultiThreaded != 0; }
    int latencyCount() const { return m_iLatencyCount.load(); }
    int lostFrames() const { return m_iLostFrames.load(); }

    // The sound card's mixer control (not owned); set before init, null when
    // there is none.  Without one, init takes the connections' OSC
    // connection when it exists.
    void setSoundcardMixerControl(IOSoundcardMixerControl* pMixer) { m_pMixerControl = pMixer; }
    IOSoundcardMixerControl* soundcardMixerControl() const { return m_pMixerControl; }

    // The core's process function the processing runs (tests put a
    // recording or pass-through function here before frames run).
    void setCoreProcess(void (*pfProcess)(tTovixAlgCore*));

    // Frame callbacks (master thread).
    void processFrameMultiThreaded(int iActive);
    void processFrameSingleThreaded(int iActive);

    // Floating-point mode of the calling thread: flush masks nothing new
    // and sets flush-to-zero and denormals-are-zero on the vector unit; the
    // x87 exceptions stay masked.  The report goes to the debug output.
    static void setFpuMode(bool bFlush);
    static void reportFpuControlWord();

signals:
    void updatePlotter();

public slots:
    void onProcessFinished() { m_bProcessingFinished.store(true); }
    void onProcessStarted() { m_bProcessingFinished.store(false); }
    void onUpdatePlot() { emit updatePlotter(); }

private:
    void readTopSection();
    int createMaster();
    int createSlaves();
    void readDeviceInputs();
    void writeDeviceOutputs();
    void reportLatency();
    void applyGlobalGain(T_FLOAT* const* ppfRows, int iRows);

    // io.ini top section.
    T_BOOL bIsMultiThreaded = 1;
    int eMasterIOType = 0;
    int iMinLatencyInFrames = 3;
    int iMaxLatencyInFrames = 100;
    T_BOOL bPortaudioEnabled = 1;
    T_BOOL bNiEnabled = 0;
    T_BOOL bFileEnabled = 1;
    T_BOOL bGtecEnabled = 0;
    T_BOOL bUdpEnabled = 0;
    T_BOOL bDemetecEnabled = 0;
    T_BOOL bEcgEnabled = 0;
    T_BOOL bAsyncGpsEnabled = 0;

    float m_fSampleRate = 0.0f;
    int m_iFrameshift = 0;
    T_FLOAT** ppfAlgcoreIn = nullptr;
    T_FLOAT** ppfAlgcoreOut = nullptr;
    std::vector<IOAbstract*> m_slaves;
    std::vector<IOAsyncAbstract*> m_async;
    IOAbstract* m_pMaster = nullptr;
    IOSignalMapper* m_pMapperIn = nullptr;
    IOSignalMapper* m_pMapperOut = nullptr;
    std::vector<int> m_deviceInPerType;
    std::vector<int> m_deviceOutPerType;
    std::vector<int> m_coreInPerGroup;
    std::vector<int> m_coreOutPerGroup;
    std::atomic<bool> m_bPlotCapture{true};
    bool m_bFlushDenormalizedFloats;
    int m_iNumDeviceInputs = 0;
    int m_iNumDeviceOutputs = 0;
    std::atomic<bool> m_bProcessingFinished{false};
    std::atomic<bool> m_bRealtime{false};
    tTovixAlgCore* m_psCore;
    tTovixAlgCoreMemManagement* m_psMemParent;
    tTovixAlgCoreProfiler* m_psProfilerParent;
    tTovixAlgCoreMemManagement* m_psMem = nullptr;
    tTovixAlgCoreProfiler* m_psProfiler = nullptr;
    TovixConnections* m_pConnections;
    IOSoundcardMixerControl* m_pMixerControl = nullptr;
    // The OSC connection's mixer control, when init made it.
    std::unique_ptr<IOSoundcardMixerControl> m_pOwnMixerControl;
    QThread* m_pProcessingThread = nullptr;
    Worker* m_pWorker = nullptr;
    std::atomic<int> m_iLatencyCount{0};
    std::atomic<int> m_iLostFrames{0};
    std::atomic<int> m_iLostCountdown{0};
    std::vector<int> m_firstRowIn;   // per device (master, then slaves)
    std::vector<int> m_firstRowOut;
    int m_iRowsIn = 0;               // rows allocated (at least 1)
    int m_iRowsOut = 0;
    void (*m_pfCoreProcess)(tTovixAlgCore*);
    int m_iIntSampleRate = 0;
    bool m_bInitialised = false;
    bool m_bStarted = false;
    bool m_bRegistered = false;
    bool m_bFpuSet = false;  // single-threaded: the master thread's mode is set
    tTovixAlgCoreMessageLimiter m_overflowLimiter = {0, 0, 0};
    std::atomic<int> m_holds{0};
    std::atomic<bool> m_inFrame{false};
    std::atomic<long long> m_framesRun{0};
    std::atomic<long long> m_framesHandedOver{0};  // master thread: frames written into the processing ring
    std::atomic<long long> m_framesDone{0};        // processing thread: frames taken from it
    std::atomic<float> m_fGlobalGain{1.0f};
    T_BOOL m_abInputGroups[NUM_SIGNAL_GROUPS] = {1, 1, 1, 1, 1, 1, 1, 1};
    T_BOOL m_abOutputGroups[NUM_SIGNAL_GROUPS] = {1, 1, 1, 1, 1, 1, 1, 1};
};

// Switches real-time processing on or off (see IOManager::setRealtimeProcessing);
// a null manager does nothing.
void setRealtimeProcessing(IOManager* pIoManager, bool on);

#endif
