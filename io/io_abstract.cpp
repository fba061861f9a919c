/*
 * Carries audio between a device with its own frame size and sample rate and the core running at
 * the master's. Input goes from mppfBufferIn through gain control, equaliser and calibration, then
 * through an optional rate converter into psBufferIn, from which the core's blocks are read;
 * output takes the mirrored way through psBufferOut to mppfBufferOut and its equaliser. init
 * builds this chain in a fixed order, since each stage takes its sizes from the one before, and
 * the destructor takes it down with the memory context last. The configuration switches, which
 * init may clear on failure, decide which stages run and which sections generateIniSection writes.
 */
#include "io/io_abstract.h"

#include <cmath>
#include <cstring>

#include "connections/common/ringbuffer.h"
#include "connections/common/scenario_ring_plot.h"
#include "core/common/aagc.h"
#include "core/common/calibpower.h"
#include "core/common/equalizer_fir.h"
#include "core/common/equalizer_peak.h"
#include "core/common/sampleratecon_v2.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "io/common_aagc.h"
#include "io/common_calibpower.h"
#include "io/io_types.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The configuration list of io.ini, freed with the scope.
struct IoIni
{
    // psList is null when the load gives no list, so a user that needs entries has to test it, as
    // readCommonIni does.
    IoIni() : psList(TovixAlgCoreConfigLoad("io.ini")) {}
    ~IoIni()
    {
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
    }
    // A copy would free the same list a second time.
    IoIni(const IoIni&) = delete;
    IoIni& operator=(const IoIni&) = delete;
    tTovixAlgCoreConfig* psList;
};

// Most samples per channel of a converted block (either direction).
const double kMaxConvertedBlock = 8.0 * TOVIX_ALGCORE_MAX_FRAMESHIFT;

// Silences iRows rows of iCols samples. A negative iCols is taken as 0, because its conversion to
// size_t would otherwise give a huge byte count.
void zeroDestinationRows(T_FLOAT* const* ppf, int iRows, int iCols)
{
    for (int r = 0; r < iRows; r++)
        std::memset(ppf[r], 0, sizeof(T_FLOAT) * static_cast<size_t>(iCols > 0 ? iCols : 0));
}

}  // namespace

// Makes a master. Until init runs, psMemManagement and psProfiler equal the parent's pointers, and
// the destructor compares them to tell borrowed objects from its own. The timing comes from
// configureMaster.
IOAbstract::IOAbstract(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent)
    : psMemManagement(psMemParent), psProfiler(psProfilerParent), bIsMaster(1), m_psMemParent(psMemParent),
      m_psProfilerParent(psProfilerParent)
{
}

// Makes a slave. It is given the master's timing here, with the frameshift cut to a whole number
// (256.0 becomes 256), and reads its own rate and frameshift from io.ini in readCommonIni.
IOAbstract::IOAbstract(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                       float fMasterRate, float fMasterFrameshiftIn)
    : psMemManagement(psMemParent), psProfiler(psProfilerParent), fMasterSampleRate(fMasterRate),
      iMasterFrameshift(static_cast<int>(fMasterFrameshiftIn)), bIsMaster(0), m_psMemParent(psMemParent),
      m_psProfilerParent(psProfilerParent)
{
}

IOAbstract::~IOAbstract()
{
    // Normally done by the device's destructor already; the arrays must go
    // before their memory context.
    freeBuffers();
    // The parameter object keeps a pointer into the gain control module, so it is deleted before
    // the module is freed.
    delete pAagcAlgstruct;
    pAagcAlgstruct = nullptr;
    // The writers point into the equalisers: they go first.
    for (TovixAlgstructCommonEqualizerPeak** pp : {&pEqualizerPeakInWriter, &pEqualizerPeakOutWriter})
    {
        delete *pp;
        *pp = nullptr;
    }
    for (TovixAlgstructCommonEqualizerFir** pp : {&pEqualizerFirInAlgstruct, &pEqualizerFirOutAlgstruct})
    {
        delete *pp;
        *pp = nullptr;
    }
    if (bAnalogGainControlEnabled && psAagc != nullptr)
        TovixAlgCoreCommonAagcFree(psAagc);
    psAagc = nullptr;
    // The plot object refers to the calibration module and therefore goes first as well.
    delete pCalibpowerPlot;
    pCalibpowerPlot = nullptr;
    if (bCalibpowerEnabled && psCalibpower != nullptr)
        TovixAlgCoreCommonCalibpowerFree(psCalibpower);
    psCalibpower = nullptr;
    if (psEqualizerPeakIn != nullptr)
        TovixAlgCoreCommonEqualizerPeakFree(psEqualizerPeakIn);
    if (psEqualizerFirIn != nullptr)
        TovixAlgCoreCommonEqualizerFirFree(psEqualizerFirIn);
    if (psEqualizerPeakOut != nullptr)
        TovixAlgCoreCommonEqualizerPeakFree(psEqualizerPeakOut);
    if (psEqualizerFirOut != nullptr)
        TovixAlgCoreCommonEqualizerFirFree(psEqualizerFirOut);
    if (psSrcIn != nullptr)
        TovixAlgCoreCommonSamplerateconV2Free(psSrcIn);
    if (psSrcOut != nullptr)
        TovixAlgCoreCommonSamplerateconV2Free(psSrcOut);
    // The plot category and its "Buffers" scenario belong to the plot tree
    // (its template chain frees its nodes).
    // Only the device's own context and profiler (made by init) are torn down.
    if (psProfiler != nullptr && psProfiler != m_psProfilerParent && psMemManagement != nullptr)
        TovixAlgCoreProfilerDeinit(psProfiler, psMemManagement);
    // The context comes last, because the buffers and the profiler above are released through it.
    // A pointer equal to the parent's means init never made a context, and the parent's must
    // survive this device.
    if (psMemManagement != nullptr && psMemManagement != m_psMemParent)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    frameCallback = nullptr;
    readyCallback = nullptr;
}

// Gives the prefix that the io.ini keys and the names of this device's modules are built from. A
// type outside 0 to IO_NUM_TYPES - 1 gives an empty string instead of reading past IOTypeKeys.
QString IOAbstract::typeKey() const
{
    return (eIOType >= 0 && eIOType < IO_NUM_TYPES) ? QString::fromLatin1(IOTypeKeys[eIOType]) : QString();
}

// Reads the flag through the shared-field accessor, the counterpart of the store in
// setProcessingActive; keep both sides on these accessors.
bool IOAbstract::isProcessingActive() const
{
    return TovixAlgCoreFieldLoad(&bProcessingActive) != 0;
}

void IOAbstract::setProcessingActive(bool bActive)
{
    TovixAlgCoreFieldStore(&bProcessingActive, bActive ? 1 : 0);
}

// Sets the device's own timing and the master's to the same values, as a master runs at the core's
// rate. Call it before init, which hands these values to the modules and buffers and checks their
// range; nothing is checked here. On a slave it logs a warning and changes nothing.
void IOAbstract::configureMaster(int iFrameshiftMaster, float fSampleRateMaster)
{
    if (!bIsMaster)
    {
        logMessage("This module is not master. configureMaster() function call has no effect.",
                   TOVIX_MESSAGE_WARNING);
        return;
    }
    iFrameshift = iFrameshiftMaster;
    iMasterFrameshift = iFrameshiftMaster;
    fSampleRate = fSampleRateMaster;
    fMasterSampleRate = fSampleRateMaster;
}

void IOAbstract::logMessage(const QString& text, int iLevel) const
{
    const QByteArray line = (qsModuleName + QStringLiteral(": ") + text).toUtf8();
    TovixAlgCoreMessage(line.constData(), iLevel);
}

const tTovixAlgCoreParamTable* IOAbstract::commonParamTable()
{
    typedef IOAbstract T;
    // The rows are static and shared by all devices; they describe members, and the object is
    // passed in when reading or writing. The blanks in written() bring the switch names to one
    // length: bCalibpowerEnabled has 18 characters and gets 7 blanks, to match the 25 of
    // bAnalogGainControlEnabled.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, eEqualizerInputType, "eEqualizerInputType",
                           (IOParseKeyField<IOEqualizerTypeKeys, IO_NUM_EQUALIZER_TYPES>),
                           (IOFormatKeyField<IOEqualizerTypeKeys, IO_NUM_EQUALIZER_TYPES>))
            .bare(),
        TOVIX_PARAM_CUSTOM(T, eEqualizerOutputType, "eEqualizerOutputType",
                           (IOParseKeyField<IOEqualizerTypeKeys, IO_NUM_EQUALIZER_TYPES>),
                           (IOFormatKeyField<IOEqualizerTypeKeys, IO_NUM_EQUALIZER_TYPES>))
            .bare(),
        TOVIX_PARAM(T, bAnalogGainControlEnabled, "bAnalogGainControlEnabled"),
        TOVIX_PARAM(T, bCalibpowerEnabled, "bCalibpowerEnabled").written("bCalibpowerEnabled       "),
        TOVIX_PARAM(T, bEqualizerInput, "bEqualizerInput").written("bEqualizerInput          "),
        TOVIX_PARAM(T, bEqualizerOutput, "bEqualizerOutput").written("bEqualizerOutput         "),
        TOVIX_PARAM(T, bPlotterEnabled, "bPlotterEnabled").written("bPlotterEnabled          "),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("IO device", kParams);
    return &kTable;
}

// Kept apart from the common table because just a slave takes these values. A master merely marks
// the keys as known.
const tTovixAlgCoreParamTable* IOAbstract::slaveParamTable()
{
    typedef IOAbstract T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, fSampleRate, "fSampleRate").unit("Hz"),
        TOVIX_PARAM(T, iFrameshift, "iFrameshift"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("IO slave timing", kParams);
    return &kTable;
}

// The key names differ from the members: iNumInputs is stored as iNumChannelsIn and iNumOutputs as
// iNumChannelsOut. readCommonIni leaves this table out; readChannelCount uses it for one count at
// a time.
const tTovixAlgCoreParamTable* IOAbstract::channelParamTable()
{
    typedef IOAbstract T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iNumInputs, "iNumChannelsIn").ownerChecks().shape(),
        TOVIX_PARAM(T, iNumOutputs, "iNumChannelsOut").ownerChecks().shape(),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("IO channel counts", kParams);
    return &kTable;
}

// Fetches a configured channel count without changing the device's own. piCount must be the
// address of this object's iNumInputs or iNumOutputs, since the table row is found by address.
// With no matching row or no list the result is false and *piValue is left alone.
bool IOAbstract::readChannelCount(int* piCount, const tTovixAlgCoreConfig* psList, int* piValue)
{
    const tTovixAlgCoreParam* psParam =
        TovixAlgCoreParamFindElement(channelParamTable(), this, piCount, nullptr, nullptr);
    if (psParam == nullptr || psList == nullptr)
        return false;
    // The read stores into the member itself, so the old count is saved and put back. With
    // iNumInputs at 2 and 8 in the file, *piValue becomes 8, iNumInputs is 2 again and the result
    // is true. *piValue is written even if the read fails, so callers must go by the result.
    const int iKeep = *piCount;
    const QByteArray key = typeKey().toLatin1();
    const bool bFound = TovixAlgCoreParamRead(psParam, this, key.constData(), psList, 1, 1.0f) == 0;
    *piValue = *piCount;
    *piCount = iKeep;
    return bFound;
}

// Fills the switches and equaliser types from the section of this device's type, so eIOType must
// be set beforehand. Without a configuration list the members keep their values.
void IOAbstract::readCommonIni()
{
    IoIni ini;
    if (ini.psList == nullptr)
        return;
    const QByteArray key = typeKey().toLatin1();
    TovixAlgCoreParamTableRead(commonParamTable(), this, key.constData(), ini.psList, 1, 1.0f);
    // The timing of a slave; the master runs at the core's, and the keys
    // that its section keeps for a run as slave are known all the same.
    if (!bIsMaster)
        TovixAlgCoreParamTableRead(slaveParamTable(), this, key.constData(), ini.psList, 1, 1.0f);
    else
        TovixAlgCoreParamTableMarkKnown(slaveParamTable(), key.constData(), ini.psList);
}

// Builds the device and returns 0, or -1 at the first step that reports failure. Nothing is undone
// on failure: what was made so far stays in the members for the destructor to release.
int IOAbstract::init()
{
    const QByteArray key = typeKey().toLatin1();
    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(m_psMemParent, key.constData(), key.constData());
    psMemManagement = psMem;
    // Dropping the parent's profiler here means the destructor finds either this device's own
    // profiler or null.
    psProfiler = nullptr;
    if (psMem == nullptr)
        logMessage("Error initializing memory management for IO module.", TOVIX_MESSAGE_ERROR);
    else
    {
        psProfiler = TovixAlgCoreProfilerInit(m_psProfilerParent, psMem, key.constData(), key.constData(),
                                              iFrameshift, fSampleRate);
        if (psProfiler == nullptr)
            logMessage("Error initializing complexity profiler for IO module.", TOVIX_MESSAGE_ERROR);
    }
    // The common keys come before everything that depends on them: bPlotterEnabled decides whether
    // a category exists, and the other switches decide which modules are made below.
    readCommonIni();
    readIni();
    if (bPlotterEnabled)
        pPlotCategory = new TovixPlotterCategory(qsModuleName, nullptr, true, nullptr);
    // The device's own setup must come before the modules and buffers, which are sized by the
    // channel counts it settles.
    if (initDevice() < 0)
    {
        logMessage("Error in initializing module specific resources.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    // A device's channel counts are known from here on; a slave's rate and
    // frameshift come from io.ini and are held to what the core accepts.
    if (iNumInputs < 0 || iNumOutputs < 0 || iFrameshift < 1 || iFrameshift > TOVIX_ALGCORE_MAX_FRAMESHIFT ||
        !(fSampleRate >= 1.0f) || !std::isfinite(fSampleRate))
    {
        // Zero channels in a direction are accepted, and the later steps allow for them. A NaN
        // rate fails the >= 1 comparison and so lands here, while infinity passes that comparison
        // and is caught by isfinite.
        logMessage(QStringLiteral("Invalid channel counts (%1 in, %2 out), frameshift %3 or sample rate %4.")
                       .arg(iNumInputs)
                       .arg(iNumOutputs)
                       .arg(iFrameshift)
                       .arg(static_cast<double>(fSampleRate)),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    // Both functions log their own error, so none is added here. They run after the range check
    // because frameshift, rate and channel counts go straight into the modules.
    if (createAnalogGainControl() < 0 || createCalibrationAndEqualizers() < 0)
        return -1;
    // Converters come before the buffers, because allocateBuffers needs bSampleRateConversion and
    // the converted block lengths. A master has no second clock to adapt to and skips this.
    if (!bIsMaster && createConverters() < 0)
    {
        logMessage("Error allocating samplerate conversion.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    if (allocateBuffers() < 0)
    {
        logMessage("Error allocating buffers.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    // Must follow allocateBuffers, since the reset writes the initial gains into mpfGains.
    if (resetModules() < 0)
    {
        logMessage("Error resseting modules.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    return 0;
}

// Makes the gain control module under the name typeKey() + "Aagc". Being switched off counts as
// success and leaves psAagc null.
int IOAbstract::createAnalogGainControl()
{
    if (!bAnalogGainControlEnabled)
        return 0;
    IoIni ini;
    const QByteArray name = (typeKey() + QStringLiteral("Aagc")).toLatin1();
    psAagc = TovixAlgCoreCommonAagcInit(psMemManagement, psProfiler, ini.psList, name.constData(),
                                        "Analog automatic gain control", iFrameshift, fSampleRate, iNumInputs);
    if (psAagc == nullptr)
    {
        // Clearing the switch keeps applyAnalogGainControl and generateIniSection from treating
        // the module as present.
        bAnalogGainControlEnabled = 0;
        logMessage("Error initializing analog gain control.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    pAagcAlgstruct = new TovixAlgstructCommonAagc(psAagc, pPlotCategory);
    return 0;
}

// Makes the calibration first and then the equalisers, input before output. Returns -1 at the
// first failure and clears the switches of the failed module and of those not tried after it, so
// that a set switch does not stand for a module that was never attempted.
int IOAbstract::createCalibrationAndEqualizers()
{
    IoIni ini;
    const QString K = typeKey();
    if (bCalibpowerEnabled)
    {
        const QByteArray name = (K + QStringLiteral("Calibpower")).toLatin1();
        psCalibpower = TovixAlgCoreCommonCalibpowerInit(psMemManagement, psProfiler, ini.psList, name.constData(),
                                                        iFrameshift, fSampleRate, iNumInputs);
        if (psCalibpower == nullptr)
        {
            // The equalisers have not been made at this point, so their switches go down together
            // with the calibration's.
            bCalibpowerEnabled = 0;
            bEqualizerInput = 0;
            bEqualizerOutput = 0;
            logMessage("Error initializing power calibration.", TOVIX_MESSAGE_ERROR);
            return -1;
        }
        pCalibpowerPlot = new registerCalibpowerPlotSignals(psCalibpower, pPlotCategory);
    }
    struct Side
    {
        // Held by address, because a failed init has to clear the member itself; the other
        // settings are copied.
        T_BOOL* pbSwitch;
        int iType;
        const char* pcSuffix;
        const char* pcName;
        const char* pcDescription;
        int iChannels;
        tTovixAlgCoreCommonEqualizerPeak** ppsPeak;
        tTovixAlgCoreCommonEqualizerFir** ppsFir;
        const char* pcError;
    };
    const Side sides[] = {
        {&bEqualizerInput, eEqualizerInputType, "EqIn", "Input", "Input Equalizer IO", iNumInputs,
         &psEqualizerPeakIn, &psEqualizerFirIn, "Error initializing input equalizer."},
        {&bEqualizerOutput, eEqualizerOutputType, "EqOut", "Output", "Output Equalizer IO", iNumOutputs,
         &psEqualizerPeakOut, &psEqualizerFirOut, "Error initializing output equalizer."},
    };
    for (const Side& s : sides)
    {
        // A direction without channels has nothing to equalise: its switch
        // stays as configured (and is written back), no module is made.
        if (!*s.pbSwitch || s.iChannels < 1)
            continue;
        const QByteArray name = (K + QLatin1String(s.pcSuffix)).toLatin1();
        bool bMade;
        // Anything other than IO_EQ_FIR gets the peak equaliser. The processing functions and
        // generateIniSection split the types in the same way, so a new type has to be added in
        // each of them.
        if (s.iType == IO_EQ_FIR)
        {
            *s.ppsFir = TovixAlgCoreCommonEqualizerFirInit(psMemManagement, psProfiler, ini.psList, name.constData(),
                                                           s.pcDescription, "", iFrameshift, fSampleRate,
                                                           s.iChannels);
            bMade = *s.ppsFir != nullptr;
        }
        else
        {
            *s.ppsPeak = TovixAlgCoreCommonEqualizerPeakInit(psMemManagement, ini.psList, name.constData(), s.pcName,
                                                             iFrameshift, s.iChannels, fSampleRate);
            bMade = *s.ppsPeak != nullptr;
        }
        if (!bMade)
        {
            *s.pbSwitch = 0;
            // After the input equaliser the output one is not tried.
            if (s.pbSwitch == &bEqualizerInput)
                bEqualizerOutput = 0;
            logMessage(s.pcError, TOVIX_MESSAGE_ERROR);
            return -1;
        }
    }
    // Nothing failed: each equaliser gets its section writer.
    if (psEqualizerPeakIn != nullptr)
        pEqualizerPeakInWriter = new TovixAlgstructCommonEqualizerPeak(psEqualizerPeakIn);
    if (psEqualizerPeakOut != nullptr)
        pEqualizerPeakOutWriter = new TovixAlgstructCommonEqualizerPeak(psEqualizerPeakOut);
    if (psEqualizerFirIn != nullptr)
        pEqualizerFirInAlgstruct = registerEqualizerFirPlotSignals(psEqualizerFirIn).release();
    // release() takes the writer out of its smart pointer; from then on the raw member owns it and
    // the destructor deletes it.
    if (psEqualizerFirOut != nullptr)
        pEqualizerFirOutAlgstruct = registerEqualizerFirPlotSignals(psEqualizerFirOut).release();
    return 0;
}

// Decides whether the device needs rate conversion and makes a converter for each direction that
// has channels. Returns -1 when the converted blocks would be too long or a converter cannot be
// made.
int IOAbstract::createConverters()
{
    // A comparison with a NaN counts as different.
    const bool bSameRate = fSampleRate == fMasterSampleRate;
    // Both rate and frameshift must match to do without converters; an equal rate with another
    // frameshift still goes through them. The zero lengths tell allocateBuffers to use the plain
    // block lengths instead.
    if (bSameRate && iFrameshift == iMasterFrameshift)
    {
        iFrameshiftInSRC = 0;
        iFrameshiftOutSRC = 0;
        return 0;
    }
    // From here on the write functions take the converter path, and both rings are made eight
    // blocks long.
    bSampleRateConversion = 1;
    fBufferSizeFactorIn = 8.0f;
    fBufferSizeFactorOut = 8.0f;
    // A rate far from the master's would make the converted blocks (and the
    // converters' and rings' sizes derived from them) overflow.
    const double dRatio = static_cast<double>(fMasterSampleRate) / static_cast<double>(fSampleRate);
    // Checks both directions in double, before any length becomes an integer. A device at 16000 Hz
    // with 160 samples and a master at 48000 Hz with 480 give a ratio of 3: input blocks grow to
    // 160 * 3 = 480 and output blocks shrink to 480 / 3 = 160.
    if (static_cast<double>(iFrameshift) * dRatio > kMaxConvertedBlock ||
        static_cast<double>(iMasterFrameshift) / dRatio > kMaxConvertedBlock)
    {
        logMessage(QStringLiteral("A sample rate of %1 Hz with frames of %2 samples cannot be converted to %3 Hz.")
                       .arg(static_cast<double>(fSampleRate))
                       .arg(iFrameshift)
                       .arg(static_cast<double>(fMasterSampleRate)),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    // A direction without channels needs no converter.
    if (iNumInputs > 0)
    {
        psSrcIn = TovixAlgCoreCommonSamplerateconV2Init(psMemManagement, psProfiler, fSampleRate, fMasterSampleRate,
                                                        iFrameshift, iNumInputs, 1, 1);
        if (psSrcIn == nullptr)
            return -1;
        // The converter itself reports its block length, so the buffer and ring sizes follow its
        // rounding and not a second calculation here.
        iFrameshiftInSRC = psSrcIn->iFrameshiftOut;
    }
    if (iNumOutputs > 0)
    {
        // The opposite direction: rates are swapped and the input block is the master's, as the
        // core delivers the samples.
        psSrcOut = TovixAlgCoreCommonSamplerateconV2Init(psMemManagement, psProfiler, fMasterSampleRate, fSampleRate,
                                                         iMasterFrameshift, iNumOutputs, 1, 1);
        if (psSrcOut == nullptr)
            return -1;
        iFrameshiftOutSRC = psSrcOut->iFrameshiftOut;
    }
    return 0;
}

// Allocates the sample buffers, the two rings and the gain array. On -1 the parts already made
// stay for freeBuffers, which tests each pointer.
int IOAbstract::allocateBuffers()
{
    if (pPlotCategory != nullptr)
        m_pBufferScenario = new TovixPlotterScenario(QStringLiteral("Buffers"), pPlotCategory, true, nullptr);
    // The allocated dimensions are remembered separately, because freeBuffers must pass the same
    // ones even if the device's counts or frameshift change later.
    m_iAllocInputs = iNumInputs;
    m_iAllocOutputs = iNumOutputs;
    m_iAllocFrameshift = iFrameshift;
    if (TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&mppfBufferIn), iNumInputs, iFrameshift, sizeof(T_FLOAT),
                                  "mppfBufferIn", psMemManagement) != 0 ||
        TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&mppfBufferOut), iNumOutputs, iFrameshift,
                                  sizeof(T_FLOAT), "mppfBufferOut", psMemManagement) != 0)
        return -1;
    if (bSampleRateConversion)
    {
        // A direction without channels has no converter and a length of 0; it still gets one
        // column, so the allocation is never asked for zero columns.
        m_iAllocInSRC = iFrameshiftInSRC > 0 ? iFrameshiftInSRC : 1;
        m_iAllocOutSRC = iFrameshiftOutSRC > 0 ? iFrameshiftOutSRC : 1;
        if (TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&mppfBufferInSRC), iNumInputs, m_iAllocInSRC,
                                      sizeof(T_FLOAT), "mppfBufferInSRC", psMemManagement) != 0 ||
            TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&mppfBufferOutSRC), iNumOutputs, m_iAllocOutSRC,
                                      sizeof(T_FLOAT), "mppfBufferOutSRC", psMemManagement) != 0)
            return -1;
    }
    // Without an input converter the ring is filled with the device's own blocks. This replacement
    // must follow the allocation above, which has stored its own column count.
    if (iFrameshiftInSRC < 1)
        iFrameshiftInSRC = iFrameshift;
    TovixScenarioRingPlot ringPlot(m_pBufferScenario);
    // The input ring takes blocks of iFrameshiftInSRC and gives blocks of iMasterFrameshift. Its
    // length is the larger of the two times the factor: 480 in, 256 out and a factor of 8 give 480
    // * 8 = 3840 samples per channel.
    psBufferIn = new TovixConnectionsCommonRingbuffer;
    TovixConnectionsCommonRingbuffer::init(
        psBufferIn, "Buffer In", "Buffer input", iFrameshift, fSampleRate, psMemManagement, ringPlot.get(),
        iNumInputs,
        static_cast<int>(static_cast<float>(std::max(iFrameshiftInSRC, iMasterFrameshift)) * fBufferSizeFactorIn),
        iFrameshiftInSRC, iMasterFrameshift, TOVIX_RING_FLOAT);
    // Here the fallback is the master's frameshift, because unconverted output arrives in the
    // core's blocks.
    if (iFrameshiftOutSRC < 1)
        iFrameshiftOutSRC = iMasterFrameshift;
    // The output ring mirrors the input one: it is filled at the master's pace and emptied in
    // blocks of the device's iFrameshift.
    psBufferOut = new TovixConnectionsCommonRingbuffer;
    TovixConnectionsCommonRingbuffer::init(
        psBufferOut, "Buffer Out", "Buffer output", iMasterFrameshift, fMasterSampleRate, psMemManagement,
        ringPlot.get(), iNumOutputs,
        static_cast<int>(static_cast<float>(std::max(iFrameshiftOutSRC, iFrameshift)) * fBufferSizeFactorOut),
        iFrameshiftOutSRC, iFrameshift, TOVIX_RING_FLOAT);
    // The rings report allocation trouble in iAllocStatus, not by a return value, so both are
    // checked here before anything uses them.
    if (psBufferIn->iAllocStatus != 0 || psBufferOut->iAllocStatus != 0)
        return -1;
    // Holds one gain per input channel, the place where gain control leaves its result for
    // sendAnalogGains.
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&mpfGains), iNumInputs, sizeof(T_FLOAT), "mpfGains",
                                  psMemManagement) != 0)
        return -1;
    return 0;
}

// Releases what allocateBuffers made, and copes with an init that stopped halfway because each
// pointer is tested. It needs psMemManagement, so it has to run before the context is torn down.
void IOAbstract::freeBuffers()
{
    if (mpfGains != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&mpfGains), m_iAllocInputs, sizeof(T_FLOAT),
                                 psMemManagement);
    if (mppfBufferIn != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&mppfBufferIn), m_iAllocInputs, m_iAllocFrameshift,
                                 sizeof(T_FLOAT), psMemManagement);
    if (mppfBufferOut != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&mppfBufferOut), m_iAllocOutputs, m_iAllocFrameshift,
                                 sizeof(T_FLOAT), psMemManagement);
    if (mppfBufferInSRC != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&mppfBufferInSRC), m_iAllocInputs, m_iAllocInSRC,
                                 sizeof(T_FLOAT), psMemManagement);
    if (mppfBufferOutSRC != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&mppfBufferOutSRC), m_iAllocOutputs, m_iAllocOutSRC,
                                 sizeof(T_FLOAT), psMemManagement);
    for (TovixConnectionsCommonRingbuffer** pps : {&psBufferIn, &psBufferOut})
        if (*pps != nullptr)
        {
            // free releases what the ring holds and delete the ring object itself, so the order
            // cannot be turned round.
            TovixConnectionsCommonRingbuffer::free(*pps);
            delete *pps;
            *pps = nullptr;
        }
}

// Lets the module work out new gains from the current input block and passes them to the device.
// While bActive is 0 neither happens, and mpfGains keeps its last values.
void IOAbstract::applyAnalogGainControl()
{
    if (!bAnalogGainControlEnabled || psAagc == nullptr || !TovixAlgCoreFieldLoad(&psAagc->bActive))
        return;
    TovixAlgCoreCommonAagcProcess(psAagc, mppfBufferIn, mpfGains);
    sendAnalogGains();
}

// Works in place on mppfBufferIn, equaliser first, so the calibration measures the equalised
// signal. Each stage needs its switch, its module and the module's bActive; if one is missing, the
// samples pass that stage unchanged.
void IOAbstract::applyInputProcessing()
{
    if (bEqualizerInput)
    {
        if (eEqualizerInputType == IO_EQ_FIR)
        {
            if (psEqualizerFirIn != nullptr && TovixAlgCoreFieldLoad(&psEqualizerFirIn->bActive))
                TovixAlgCoreCommonEqualizerFirProcess(psEqualizerFirIn, mppfBufferIn, mppfBufferIn);
        }
        else if (psEqualizerPeakIn != nullptr && TovixAlgCoreFieldLoad(&psEqualizerPeakIn->bActive))
            TovixAlgCoreCommonEqualizerPeakProcess(psEqualizerPeakIn, mppfBufferIn);
    }
    if (bCalibpowerEnabled && psCalibpower != nullptr && TovixAlgCoreFieldLoad(&psCalibpower->bActive))
    {
        // The power is measured before the correction gain is applied to this block, so the
        // estimate does not include the gain.
        TovixAlgCoreCommonCalibpowerProcess(psCalibpower, mppfBufferIn);
        for (int c = 0; c < iNumInputs; c++)
        {
            // The gain is loaded once per channel, so one block is scaled evenly even if the field
            // changes meanwhile. With a gain of 2.0 a sample of 0.1 becomes 0.2.
            const T_FLOAT fGain = TovixAlgCoreFieldLoad(&psCalibpower->pfCorrectionGain[c]);
            for (int n = 0; n < iFrameshift; n++)
                mppfBufferIn[c][n] *= fGain;
        }
    }
}

// Works in place on mppfBufferOut at the device's rate, so it belongs after
// readOutputFromRingbuffer has filled that buffer.
void IOAbstract::applyOutputEqualizer()
{
    if (!bEqualizerOutput)
        return;
    if (eEqualizerOutputType == IO_EQ_FIR)
    {
        if (psEqualizerFirOut != nullptr && TovixAlgCoreFieldLoad(&psEqualizerFirOut->bActive))
            TovixAlgCoreCommonEqualizerFirProcess(psEqualizerFirOut, mppfBufferOut, mppfBufferOut);
    }
    else if (psEqualizerPeakOut != nullptr && TovixAlgCoreFieldLoad(&psEqualizerPeakOut->bActive))
        TovixAlgCoreCommonEqualizerPeakProcess(psEqualizerPeakOut, mppfBufferOut);
}

// Hands the processed input block to the core's side. Call it after applyInputProcessing, since
// later changes to mppfBufferIn do not reach the samples already converted.
void IOAbstract::writeInputToRingbuffer()
{
    if (psBufferIn == nullptr)
        return;
    if (!bSampleRateConversion)
    {
        TovixConnectionsCommonRingbuffer::write(psBufferIn, mppfBufferIn, 0);
        return;
    }
    // With conversion on, a direction without channels has no converter and nothing to write.
    if (psSrcIn == nullptr)
        return;
    // The converter returns how many samples it produced for this block, and exactly that many are
    // written. A count of 0 leaves the ring as it was.
    const int n = TovixAlgCoreCommonSamplerateconV2Process(psSrcIn, iFrameshift, mppfBufferIn, mppfBufferInSRC);
    if (n > 0)
        TovixConnectionsCommonRingbuffer::write(psBufferIn, mppfBufferInSRC, 0, n);
}

// Fetches one master block of input. ppfDestination needs iNumInputs rows of at least
// iMasterFrameshift samples. Without a ring the rows are zeroed and the result is false, so the
// core gets silence and not old memory.
bool IOAbstract::readInputFromRingbuffer(T_FLOAT* const* ppfDestination)
{
    if (psBufferIn == nullptr)
    {
        zeroDestinationRows(ppfDestination, iNumInputs, iMasterFrameshift);
        return false;
    }
    return TovixConnectionsCommonRingbuffer::read(psBufferIn, ppfDestination, 0);
}

// Takes one master block from the core, converts it to the device's rate if needed and queues it
// for readOutputFromRingbuffer. ppfSource needs iNumOutputs rows of iMasterFrameshift samples.
void IOAbstract::writeOutputToRingbuffer(T_FLOAT* const* ppfSource)
{
    if (psBufferOut == nullptr)
        return;
    if (!bSampleRateConversion)
    {
        TovixConnectionsCommonRingbuffer::write(psBufferOut, ppfSource, 0);
        return;
    }
    if (psSrcOut == nullptr)
        return;
    // The cast is there because the converter's parameter is not const.
    const int n = TovixAlgCoreCommonSamplerateconV2Process(psSrcOut, iMasterFrameshift,
                                                           const_cast<T_FLOAT**>(ppfSource), mppfBufferOutSRC);
    if (n > 0)
        TovixConnectionsCommonRingbuffer::write(psBufferOut, mppfBufferOutSRC, 0, n);
}

// Fetches one device block into mppfBufferOut. Unlike the input side, a missing ring leaves the
// buffer untouched, so a caller must look at the result.
bool IOAbstract::readOutputFromRingbuffer()
{
    if (psBufferOut == nullptr)
        return false;
    return TovixConnectionsCommonRingbuffer::read(psBufferOut, mppfBufferOut, 0);
}

// Switches a module that exists on or off while the device runs; applyAnalogGainControl loads the
// flag at its next block. It cannot create a module that the configuration left out, and then does
// nothing.
void IOAbstract::setAnalogGainControlActive(bool bActive)
{
    if (bAnalogGainControlEnabled && pAagcAlgstruct != nullptr && psAagc != nullptr)
        TovixAlgCoreFieldStore(&psAagc->bActive, bActive ? 1 : 0);
}

// Brings gain control and equalisers back to their starting state. Modules that were not made are
// null and skipped, and the result is 0 in every case.
int IOAbstract::resetModules()
{
    if (psAagc != nullptr)
    {
        TovixAlgCoreCommonAagcReset(psAagc);
        // The index is held below both counts, since it reads the module's channel flags and
        // writes mpfGains, which has iNumInputs entries.
        for (int c = 0; c < psAagc->iNumChannels && c < iNumInputs; c++)
            if (psAagc->pbChannelActive[c])
            {
                // Active channels start from the configured gain; the entries of the others are
                // left as they are. The device is told after each change, so flags of 1, 0, 1
                // cause two calls of sendAnalogGains.
                mpfGains[c] = psAagc->fInitialGain;
                sendAnalogGains();
            }
    }
    if (psEqualizerPeakIn != nullptr)
        TovixAlgCoreCommonEqualizerPeakReset(psEqualizerPeakIn);
    if (psEqualizerFirIn != nullptr)
        TovixAlgCoreCommonEqualizerFirReset(psEqualizerFirIn);
    if (psEqualizerPeakOut != nullptr)
        TovixAlgCoreCommonEqualizerPeakReset(psEqualizerPeakOut);
    if (psEqualizerFirOut != nullptr)
        TovixAlgCoreCommonEqualizerFirReset(psEqualizerFirOut);
    return 0;
}

// Writes this device's part of io.ini from the current members: the switches first, then the gain
// control, then each equaliser that is switched on. Switches cleared by a failed init are written
// as cleared.
QString IOAbstract::generateIniSection() const
{
    const QString K = typeKey();
    const QString eol = QStringLiteral("\r\n");
    // The writer finds a row by the member's address, so the pointers given to it must point into
    // this object.
    const IniParamWriter w(commonParamTable(), this, K);
    QString text;
    for (const T_BOOL* pb :
         {&bAnalogGainControlEnabled, &bCalibpowerEnabled, &bEqualizerInput, &bEqualizerOutput, &bPlotterEnabled})
        text += w.line(pb);
    text += eol;
    if (bAnalogGainControlEnabled && pAagcAlgstruct != nullptr)
    {
        text += iniSectionHeader(QString(), QStringLiteral("Configuration of the analog gain control"));
        text += pAagcAlgstruct->generateIniText();
        text += eol;
    }
    // The equalisers' sections with the names their init was given: the
    // peak equaliser's name K + "EqIn" and channel word "Input", the FIR
    // equaliser's module key K + "EqIn" without a prefix.
    const QString I = QStringLiteral("      ");
    struct Side
    {
        bool bOn;
        const char* pcTitle;
        // A pointer and not a copy, because lineWithValue needs the member's address to find its
        // key.
        const int* piType;
        const char* pcSuffix;
        const char* pcChannelWord;
        const TovixAlgstructCommonEqualizerPeak* pPeak;
        const TovixAlgstructCommonEqualizerFir* pFir;
    };
    const Side sides[] = {
        {bEqualizerInput != 0, "Configuration of the input equalizer", &eEqualizerInputType, "EqIn", "Input",
         pEqualizerPeakInWriter, pEqualizerFirInAlgstruct},
        {bEqualizerOutput != 0, "Configuration of the output equalizer", &eEqualizerOutputType, "EqOut", "Output",
         pEqualizerPeakOutWriter, pEqualizerFirOutAlgstruct},
    };
    for (const Side& s : sides)
    {
        // An equaliser that is on but has no channels still gets its title and type line. Its
        // writer is null, so the filter settings are left out, and the configured choice is kept.
        if (!s.bOn)
            continue;
        // Types other than FIR are written as BIQUAD, matching the module that
        // createCalibrationAndEqualizers makes for them.
        const bool bFir = *s.piType == IO_EQ_FIR;
        text += iniSectionHeader(QString(), QLatin1String(s.pcTitle));
        text += I + "% Types: BIQUAD, FIR " + eol;
        text += w.lineWithValue(I, s.piType, QLatin1String(IOEqualizerTypeKeys[bFir ? IO_EQ_FIR : IO_EQ_BIQUAD]));
        text += eol;
        if (bFir && s.pFir != nullptr)
            text += s.pFir->writeEqualizerFirIniSection(I, QString());
        else if (!bFir && s.pPeak != nullptr)
            text += s.pPeak->writeEqualizerPeakIniSection(QString(), QLatin1String(s.pcChannelWord),
                                                          K + QLatin1String(s.pcSuffix), I);
        text += eol;
    }
    return text;
}
