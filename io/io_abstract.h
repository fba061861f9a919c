#ifndef TOVIX_IO_IO_ABSTRACT_H
#define TOVIX_IO_IO_ABSTRACT_H

// Base of every synchronous I/O device.  One device is the master: its thread
// delivers the frames that drive the system; every further device is a slave
// whose frames travel inside the master's frame, converted to the master's
// rate where needed.
//
// The base owns what all devices share: role and frame parameters, the input
// chain (analog gain control, input equaliser, power calibration), the output
// equaliser, a slave's rate converters, the frame buffers and the two rings
// between the device side and the frame-callback side, the callbacks the I/O
// manager binds, and the common part of the device's io.ini section.
//
// Threads: construction, configureMaster and init run on the start-up job;
// the frame chain (applyAnalogGainControl ... applyOutputEqualizer) runs on
// the device's own thread; the master's frame callback reads and writes the
// rings of every device on the master's thread.  Nothing on the frame path
// allocates, locks, waits or logs: buffers and rings exist from init on and
// every ring operation uses a time-out of 0.
//
// The type key K (IOTypeKeys) prefixes the device's io.ini keys, names its
// memory context and profiler, and its chain modules K + "Aagc",
// K + "Calibpower", K + "EqIn", K + "EqOut".

#include <QString>

#include <functional>

#include "core/runtime/types.h"

struct TovixConnectionsCommonRingbuffer;
struct tTovixAlgCoreCommonAagc;
struct tTovixAlgCoreCommonCalibpower;
struct tTovixAlgCoreCommonEqualizerFir;
struct tTovixAlgCoreCommonEqualizerPeak;
struct tTovixAlgCoreCommonSamplerateconV2;
struct tTovixAlgCoreConfig;
struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreParamTable;
struct tTovixAlgCoreProfiler;
class TovixPlotterCategory;
class TovixPlotterScenario;
class TovixAlgstructCommonAagc;
class TovixAlgstructCommonEqualizerFir;
class TovixAlgstructCommonEqualizerPeak;
class registerCalibpowerPlotSignals;

class IOAbstract
{
public:
    // Master form.
    IOAbstract(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent);
    // Slave form: the system's (master's) rate and frameshift; the frameshift
    // is truncated.
    IOAbstract(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
               float fMasterSampleRate, float fMasterFrameshift);
    virtual ~IOAbstract();
    IOAbstract(const IOAbstract&) = delete;
    IOAbstract& operator=(const IOAbstract&) = delete;

    // ------------------------------------------- the device's operations
    // Sets eIOType and qsModuleName, the role's frame parameters and the
    // preset channel counts; called by the device's constructor.
    virtual void configureRole() = 0;
    // Opens the device; negative on failure.
    virtual int initDevice() = 0;
    // The device's own io.ini keys (prefix K).
    virtual void readIni() = 0;
    virtual int start() = 0;
    virtual int reset() = 0;
    // Sends every entry of mpfGains above 0 to the analog input gain.
    virtual void sendAnalogGains() = 0;
    virtual QString writeIni() = 0;
    virtual void callFrameCallback() = 0;
    virtual bool callReadyCallback() = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    // Called after each processed frame in the single-threaded mode (the
    // multithreaded mode connects the worker's signal instead); a device
    // that paces itself by processed frames overrides it.
    virtual void onFrameProcessed() {}
    // Frame-callback side of the I/O manager: the device's input frame into
    // the rows (false and zeros on underrun) and the output frame out of
    // them (false when it was dropped).  The base uses its two rings; a
    // device with rings of its own overrides both.
    virtual bool readInputFrame(T_FLOAT* const* ppfRows) { return readInputFromRingbuffer(ppfRows); }
    virtual bool writeOutputFrame(T_FLOAT* const* ppfRows)
    {
        writeOutputToRingbuffer(ppfRows);
        return true;
    }

    // ------------------------------------------------------ common part
    void configureMaster(int iFrameshiftMaster, float fSampleRateMaster);
    // 0, or -1 after a level-3 message.
    int init();
    void applyAnalogGainControl();
    void applyInputProcessing();
    void writeInputToRingbuffer();
    // Frame-callback side: one block of iMasterFrameshift samples per input
    // channel; false and zeros on underrun.
    bool readInputFromRingbuffer(T_FLOAT* const* ppfDestination);
    void writeOutputToRingbuffer(T_FLOAT* const* ppfSource);
    // Device side: one block of iFrameshift samples per output channel into
    // mppfBufferOut; false and zeros on underrun.
    bool readOutputFromRingbuffer();
    void applyOutputEqualizer();
    QString generateIniSection() const;
    void logMessage(const QString& text, int iLevel) const;
    void setAnalogGainControlActive(bool bActive);
    int resetModules();
    void freeBuffers();

    QString typeKey() const;
    // The keys every device's section holds (prefix K), and the rate and
    // frameshift that only a slave reads.
    static const tTovixAlgCoreParamTable* commonParamTable();
    static const tTovixAlgCoreParamTable* slaveParamTable();
    // The channel counts a device may read (each device reads the ones it
    // has, with its own checks).
    static const tTovixAlgCoreParamTable* channelParamTable();
    // The value of the count at piCount (&iNumInputs or &iNumOutputs) in the
    // list under prefix K into *piValue; the count itself stays as it is
    // until the device has checked the value.  False when the key is absent.
    bool readChannelCount(int* piCount, const tTovixAlgCoreConfig* psList, int* piValue);
    bool isProcessingActive() const;
    void setProcessingActive(bool bActive);

    // ------------------------------------------------------------ state
    int eEqualizerInputType = 0;
    int eEqualizerOutputType = 0;
    // Section writers of the equalisers that exist (peak: INI writer; FIR:
    // its plot-signal object with the writer); owned.
    TovixAlgstructCommonEqualizerPeak* pEqualizerPeakInWriter = nullptr;
    TovixAlgstructCommonEqualizerPeak* pEqualizerPeakOutWriter = nullptr;
    TovixAlgstructCommonEqualizerFir* pEqualizerFirInAlgstruct = nullptr;
    TovixAlgstructCommonEqualizerFir* pEqualizerFirOutAlgstruct = nullptr;
    tTovixAlgCoreMemManagement* psMemManagement = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    std::function<void(int)> frameCallback;
    std::function<bool()> readyCallback;
    QString qsModuleName;
    float fSampleRate = 0.0f;
    int iFrameshift = 0;
    float fMasterSampleRate = 0.0f;
    int iMasterFrameshift = 0;
    int iFrameshiftInSRC = -1;
    int iFrameshiftOutSRC = -1;
    int iNumInputs = 0;
    int iNumOutputs = 0;
    T_BOOL bIsMaster = 0;
    int eIOType = 0;
    T_BOOL bEqualizerInput = 0;
    T_BOOL bEqualizerOutput = 0;
    T_BOOL bCalibpowerEnabled = 0;
    T_BOOL bAnalogGainControlEnabled = 0;
    T_BOOL bPlotterEnabled = 0;
    T_BOOL bSampleRateConversion = 0;
    tTovixAlgCoreCommonSamplerateconV2* psSrcIn = nullptr;
    tTovixAlgCoreCommonSamplerateconV2* psSrcOut = nullptr;
    TovixConnectionsCommonRingbuffer* psBufferIn = nullptr;
    TovixConnectionsCommonRingbuffer* psBufferOut = nullptr;
    T_FLOAT* mpfGains = nullptr;
    T_FLOAT** mppfBufferIn = nullptr;
    T_FLOAT** mppfBufferOut = nullptr;
    T_FLOAT** mppfBufferInSRC = nullptr;
    T_FLOAT** mppfBufferOutSRC = nullptr;
    float fBufferSizeFactorIn = 1.0f;
    float fBufferSizeFactorOut = 1.0f;
    float fInputLatency = -1.0f;
    float fOutputLatency = -1.0f;
    registerCalibpowerPlotSignals* pCalibpowerPlot = nullptr;  // the calibration's plot object
    tTovixAlgCoreCommonCalibpower* psCalibpower = nullptr;
    tTovixAlgCoreCommonEqualizerPeak* psEqualizerPeakIn = nullptr;
    tTovixAlgCoreCommonEqualizerPeak* psEqualizerPeakOut = nullptr;
    tTovixAlgCoreCommonEqualizerFir* psEqualizerFirIn = nullptr;
    tTovixAlgCoreCommonEqualizerFir* psEqualizerFirOut = nullptr;
    tTovixAlgCoreCommonAagc* psAagc = nullptr;
    TovixAlgstructCommonAagc* pAagcAlgstruct = nullptr;
    TovixPlotterCategory* pPlotCategory = nullptr;
    T_BOOL bProcessingActive = 0;  // written by activate/deactivate, read by the device thread

protected:
    void readCommonIni();

private:
    int createAnalogGainControl();
    int createCalibrationAndEqualizers();
    int createConverters();
    int allocateBuffers();
    void setInitialValues();

    tTovixAlgCoreMemManagement* m_psMemParent = nullptr;
    tTovixAlgCoreProfiler* m_psProfilerParent = nullptr;
    TovixPlotterScenario* m_pBufferScenario = nullptr;
    // Sizes the arrays were allocated with.
    int m_iAllocInputs = 0;
    int m_iAllocOutputs = 0;
    int m_iAllocFrameshift = 0;
    int m_iAllocInSRC = 0;
    int m_iAllocOutSRC = 0;
};

#endif
