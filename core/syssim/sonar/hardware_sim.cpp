// Hardware simulation of the sonar simulation (see hardware_sim.h).
#include "core/syssim/sonar/hardware_sim.h"

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/sonar_alloc.h"

#include <cmath>
#include <cstdio>

namespace
{

typedef tTovixAlgCoreSyssimSonarHardwareSim tHw;
// Both directions share this one struct. That is why sideInit can build either side and the free
// routine can hold either one in a single pointer; what tells them apart is the module type, the
// parameter table and the scaling rule.
typedef tTovixAlgCoreSyssimSonarDryToWet tSide;

// Bounds for the values of both sides. The gain range is symmetric because a gain may also
// attenuate, while the voltage range starts at 0.
const double kMaxVoltage = 1.0e6;  // V
const double kMaxGainDb = 1.0e4;  // dB

// The keys of a side in their reading order; the defaults differ.
#define TOVIX_SONAR_SIDE_PARAMS(maxVolt, curVolt, maxGain, curGain)                                          \
    {                                                                                                        \
        TOVIX_PARAM(tSide, bActive, "Active").byDefault(1),                                                  \
        TOVIX_PARAM(tSide, fMaxPeakVoltage, "Maxpeakvoltage[V]").written("Max peak voltage [V]").byDefault(maxVolt).range(0, kMaxVoltage),    \
        TOVIX_PARAM(tSide, fCurrentPeakVoltage, "Currentpeakvoltage[V]").written("Current peak voltage [V]").byDefault(curVolt).range(0, kMaxVoltage), \
        TOVIX_PARAM(tSide, fMaxGain, "MaxGain[dB]").written("Max Gain [dB]").byDefault(maxGain).range(-kMaxGainDb, kMaxGainDb),        \
        TOVIX_PARAM(tSide, fCurrentGain, "CurrentGain[dB]").written("Current Gain [dB]").byDefault(curGain).range(-kMaxGainDb, kMaxGainDb), \
    }

// The arguments are the defaults for maximum voltage, current voltage, maximum gain and current
// gain, in that order. The scale is computed from the two current values: 18 V and 1 dB give about
// 1.122 * 18 = 20.2.
const tTovixAlgCoreParam kDryToWetParams[] = TOVIX_SONAR_SIDE_PARAMS(48, 18, 100, 1);
// With these defaults the wet-to-dry scale is about 1.122 / 3.5 = 0.32, since this direction
// divides by the voltage.
const tTovixAlgCoreParam kWetToDryParams[] = TOVIX_SONAR_SIDE_PARAMS(18, 3.5, 1000, 1);
const tTovixAlgCoreParamTable kDryToWetTable = TOVIX_PARAM_TABLE("Hardware simulation dry to wet", kDryToWetParams);
const tTovixAlgCoreParamTable kWetToDryTable = TOVIX_PARAM_TABLE("Hardware simulation wet to dry", kWetToDryParams);
const tTovixAlgCoreParamTable* const kDryToWetTables[] = {&kDryToWetTable};
const tTovixAlgCoreParamTable* const kWetToDryTables[] = {&kWetToDryTable};

// The type lists no arrays, as a side owns no spectra: it works in place on those its caller
// passes in.
const tTovixAlgCoreModuleType kDryToWetType =
    TOVIX_MODULE_TYPE(tSide, "DryToWet", "Sonar system hardware simulation dry to wet", TOVIX_MODULE_PROFILER_ALWAYS,
                      nullptr, 0, kDryToWetTables, TOVIX_MODULE_COUNT(kDryToWetTables));
// Same struct as the dry-to-wet type but a different descriptor. A side has to be destroyed with
// the descriptor it was created with, so keep the pairing in the free routine in step with any
// change here.
const tTovixAlgCoreModuleType kWetToDryType =
    TOVIX_MODULE_TYPE(tSide, "WetToDry", "Sonar system hardware simulation wet to dry", TOVIX_MODULE_PROFILER_ALWAYS,
                      nullptr, 0, kWetToDryTables, TOVIX_MODULE_COUNT(kWetToDryTables));

// The hardware simulation's own switch (kept for the tabs and the written
// file; the processing runs whatever it says).
const tTovixAlgCoreParam kHwParams[] = {
    TOVIX_PARAM(tHw, bActive, "Active").byDefault(1),
};
const tTovixAlgCoreParamTable kHwTable = TOVIX_PARAM_TABLE("Hardware simulation", kHwParams);
const tTovixAlgCoreParamTable* const kHwTables[] = {&kHwTable};

// One complex spectrum per channel, shared by the whole chain: analysis writes it, the side scales
// it, synthesis reads it. The dimensions come from fields of the object, so iNumChannels and
// iNumBins have to be set before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tHw, ppcHardwareSimInAndOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumBins),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tHw, "HardwareSim", "Sonar system hardware simulation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kHwTables, TOVIX_MODULE_COUNT(kHwTables));

// Common constructor of both sides. It keeps psSystem as a plain reference, which has to outlive
// the side, and does not check that its sensitivity tables cover iNumChannels and iNumBins. The
// hardware simulation checks this with systemFits beforehand; a caller that builds a side directly
// has to ensure it itself.
tSide* sideInit(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
                tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                const tTovixAlgCoreConfig* psConfig, const char* pcKey, const char* pcLongName,
                const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
                T_INT iNumChannels, tTovixAlgCoreSyssimSonarSystem* psSystem)
{
    if (iFftOrder < 2)
        return nullptr;
    tSide* ps = TovixAlgCoreModuleCreate<tSide>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey,
                                                pcLongName);
    if (ps == nullptr)
        return nullptr;
    char pcPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(pcPrefix, sizeof(pcPrefix), pcParentPrefix, pcKey);
    // Defaults go in before the file is read; the other way round they would overwrite the values
    // just read.
    TovixAlgCoreParamTableSetDefaults(psTable, ps, iFrameshift, fSampleRate);
    ps->iFftOrder = iFftOrder;
    // Bins of a one-sided spectrum, from zero frequency up to and including half the sample rate:
    // an FFT length of 512 gives 257 bins.
    ps->iNumBins = iFftOrder / 2 + 1;
    // Spacing of the bins in Hz, for example 48000 / 512 = 93.75.
    ps->fBinWidth = fSampleRate / static_cast<T_FLOAT>(iFftOrder);
    ps->iNumChannels = iNumChannels;
    ps->psSystem = psSystem;
    // Without a configuration the side keeps its defaults.
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(psTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    return ps;
}

// Multiplies every bin of every channel by fScale and by the table's row.
void scaleSpectra(tTovixAlgCoreComplex** ppc, T_FLOAT** ppfTable, int iChannels, int iBins, T_FLOAT fScale)
{
    // Row c of the table belongs to channel c, and both are indexed without a bounds check, so the
    // table needs at least iChannels rows of iBins values.
    for (int c = 0; c < iChannels; ++c)
    {
        tTovixAlgCoreComplex* pc = ppc[c];
        const T_FLOAT* pf = ppfTable[c];
        for (int k = 0; k < iBins; ++k)
        {
            // The factor is real and applied to both parts, so only the magnitude of a bin changes
            // and its phase stays. A scale of 20 and a sensitivity of 0.5 multiply the bin by 10.
            const T_FLOAT f = fScale * pf[k];
            pc[k].re *= f;
            pc[k].im *= f;
        }
    }
}

// Tells whether the system's sensitivity table can serve every channel and bin this simulation
// will index. The bin counts must be equal, not merely sufficient, because entry k has to mean the
// same frequency in both; the system may have more transducers than channels, and the surplus rows
// are then not used.
bool systemFits(const tTovixAlgCoreSyssimSonarSystem* psSystem, int iMode, int iChannels, int iBins)
{
    if (psSystem == nullptr || psSystem->iNumBins != iBins)
        return false;
    // Dry to wet drives projectors and needs the transmitting curves; the other direction listens
    // with hydrophones and needs the receiving ones.
    if (iMode == TOVIX_SONAR_HARDWARE_DRY_TO_WET)
        return psSystem->ppfTransmittingSensitivityLin != nullptr && psSystem->iNumProjectors >= iChannels;
    return psSystem->ppfReceivingSensitivityLin != nullptr && psSystem->iNumHydrophones >= iChannels;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarHardwareSimGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarDryToWetTable()
{
    return &kDryToWetTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarWetToDryTable()
{
    return &kWetToDryTable;
}

// Linear factor for one direction. Dry to wet turns a normalised signal into volts by multiplying,
// wet to dry turns volts back by dividing: at 20 dB, 18 V gives 10 * 18 = 180 for the first and 4
// V gives 10 / 4 = 2.5 for the second. Any mode other than dry to wet is handled as wet to dry.
// The negated comparison there also catches a voltage that is not a number, which gives 0 like a
// zero or negative one.
T_FLOAT TovixAlgCoreSyssimSonarHardwareScale(T_INT iHardwareSimMode, T_FLOAT fGainDb, T_FLOAT fPeakVoltage)
{
    // Divided by 20, not 10, because the gain acts on amplitudes: 6 dB is about a factor of 2.
    const T_FLOAT fGain = TovixAlgCoreMathPow10(fGainDb / 20.0f);
    if (iHardwareSimMode == TOVIX_SONAR_HARDWARE_DRY_TO_WET)
        return fGain * fPeakVoltage;
    // A converter without a peak voltage passes nothing.
    if (!(fPeakVoltage > 0.0f))
        return 0.0f;
    return fGain * (1.0f / fPeakVoltage);
}

// Null if the FFT length is below 2 or the module cannot be created.
tTovixAlgCoreSyssimSonarDryToWet* TovixAlgCoreSyssimSonarDryToWetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, tTovixAlgCoreSyssimSonarSystem* psSystem)
{
    return sideInit(&kDryToWetType, &kDryToWetTable, psMemParent, psProfilerParent, psConfig, pcKey, pcLongName,
                    pcParentPrefix, iFrameshift, fSampleRate, iFftOrder, iNumChannels, psSystem);
}

tTovixAlgCoreSyssimSonarWetToDry* TovixAlgCoreSyssimSonarWetToDryInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, tTovixAlgCoreSyssimSonarSystem* psSystem)
{
    return sideInit(&kWetToDryType, &kWetToDryTable, psMemParent, psProfilerParent, psConfig, pcKey, pcLongName,
                    pcParentPrefix, iFrameshift, fSampleRate, iFftOrder, iNumChannels, psSystem);
}

// Scales ppcSpectra in place, so calling it twice on the same frame applies gain and sensitivity
// twice.
void TovixAlgCoreSyssimSonarDryToWetProcess(tTovixAlgCoreSyssimSonarDryToWet* ps, tTovixAlgCoreComplex** ppcSpectra)
{
    // Gain and voltage are loaded here at each call and turned into one factor for all channels
    // and bins, so a change made elsewhere acts from the next call on and does not split a frame.
    const T_FLOAT fScale =
        TovixAlgCoreSyssimSonarHardwareScale(TOVIX_SONAR_HARDWARE_DRY_TO_WET, TovixAlgCoreFieldLoad(&ps->fCurrentGain),
                                             TovixAlgCoreFieldLoad(&ps->fCurrentPeakVoltage));
    scaleSpectra(ppcSpectra, ps->psSystem->ppfTransmittingSensitivityLin, ps->iNumChannels, ps->iNumBins, fScale);
}

// Counterpart for the receiving direction: same in-place scaling, but with the hydrophone curves
// and the inverse of the peak voltage.
void TovixAlgCoreSyssimSonarWetToDryProcess(tTovixAlgCoreSyssimSonarWetToDry* ps, tTovixAlgCoreComplex** ppcSpectra)
{
    const T_FLOAT fScale =
        TovixAlgCoreSyssimSonarHardwareScale(TOVIX_SONAR_HARDWARE_WET_TO_DRY, TovixAlgCoreFieldLoad(&ps->fCurrentGain),
                                             TovixAlgCoreFieldLoad(&ps->fCurrentPeakVoltage));
    scaleSpectra(ppcSpectra, ps->psSystem->ppfReceivingSensitivityLin, ps->iNumChannels, ps->iNumBins, fScale);
}

// Direction 1 builds wet to dry with one channel per hydrophone, 0 builds dry to wet with one per
// projector. All argument checks come before the module is created, so those exits have nothing to
// release; from then on each failure goes through the free routine, which copes with a partly
// built object by skipping members that are still null.
tTovixAlgCoreSyssimSonarHardwareSim* TovixAlgCoreSyssimSonarHardwareSimInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumHydrophones, T_INT iNumProjectors, T_INT iDirection,
    tTovixAlgCoreSyssimSonarSystem* psSystem)
{
    if (iDirection != 0 && iDirection != 1)
        return nullptr;
    const int iMode = iDirection == 1 ? TOVIX_SONAR_HARDWARE_WET_TO_DRY : TOVIX_SONAR_HARDWARE_DRY_TO_WET;
    const int iChannels = iMode == TOVIX_SONAR_HARDWARE_WET_TO_DRY ? iNumHydrophones : iNumProjectors;
    // The FFT must span at least two frame shifts, so a shift of 256 needs a length of 512 or
    // more. Together with a shift of at least 1 this also guarantees the minimum length of 2 that
    // sideInit asks for. The negated comparison rejects a sample rate that is not a number.
    if (iFrameshift < 1 || iFftOrder < 2 * iFrameshift || iChannels < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Hardware simulation: frameshift %d, FFT length %d or %d channels unusable.",
                             static_cast<int>(iFrameshift), static_cast<int>(iFftOrder), iChannels);
        return nullptr;
    }
    // Checked once here because the per-frame scaling reads the curves without looking at their
    // size.
    if (!systemFits(psSystem, iMode, iChannels, iFftOrder / 2 + 1))
    {
        TovixAlgCoreMessage("Hardware simulation: the system description has no sensitivity curve for every channel "
                            "and bin.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tHw* ps = TovixAlgCoreModuleCreate<tHw>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey,
                                            pcLongName);
    if (ps == nullptr)
        return nullptr;
    char pcPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(pcPrefix, sizeof(pcPrefix), pcParentPrefix, pcKey);
    TovixAlgCoreParamTableSetDefaults(&kHwTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kHwTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // These sizes have to be in place before the allocation below, which takes the dimensions of
    // the spectra from them.
    ps->iFftOrder = iFftOrder;
    ps->iNumBins = iFftOrder / 2 + 1;
    ps->iHardwareSimMode = iMode;
    ps->iNumChannels = iChannels;
    ps->psSystem = psSystem;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSyssimSonarHardwareSimFree(ps);
        return nullptr;
    }
    const char* pcFbPrefix = pcKey != nullptr ? pcKey : "";
    // The filterbanks get pcKey as their prefix, whereas the side further down gets the joined
    // pcPrefix, so their settings are looked up under different prefixes.
    ps->psFbAna = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, psConfig, pcFbPrefix,
                                                          "FBAna", "FB Analysis", 0, iFftOrder, iFrameshift,
                                                          fSampleRate, iChannels, 0);
    if (ps->psFbAna == nullptr)
    {
        TovixAlgCoreMessage("Initialization of analysis filterbank failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreSyssimSonarHardwareSimFree(ps);
        return nullptr;
    }
    ps->psFbSynProj = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                               pcFbPrefix, "FBSynProj", "FB Synthesis projector", 0,
                                                               iFftOrder, iFftOrder, iFrameshift, fSampleRate,
                                                               iChannels, 0);
    if (ps->psFbSynProj == nullptr)
    {
        TovixAlgCoreMessage("Initialization of synthesis filterbank failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreSyssimSonarHardwareSimFree(ps);
        return nullptr;
    }
    // Exactly one side is made and the other pointer stays null. Processing and freeing choose the
    // direction by which pointer is set, not by iHardwareSimMode.
    if (iMode == TOVIX_SONAR_HARDWARE_DRY_TO_WET)
    {
        ps->psDryToWet = TovixAlgCoreSyssimSonarDryToWetInit(ps->psMemManagement, ps->psProfiler, psConfig, "DryToWet",
                                                             "Dry to wet", pcPrefix, iFrameshift, fSampleRate,
                                                             iFftOrder, iChannels, psSystem);
        if (ps->psDryToWet == nullptr)
        {
            TovixAlgCoreMessage("Initialization of hardware simulation (dry to wet) failed!", TOVIX_MESSAGE_ERROR);
            TovixAlgCoreSyssimSonarHardwareSimFree(ps);
            return nullptr;
        }
    }
    else
    {
        ps->psWetToDry = TovixAlgCoreSyssimSonarWetToDryInit(ps->psMemManagement, ps->psProfiler, psConfig, "WetToDry",
                                                             "Wet to dry", pcPrefix, iFrameshift, fSampleRate,
                                                             iFftOrder, iChannels, psSystem);
        if (ps->psWetToDry == nullptr)
        {
            TovixAlgCoreSyssimSonarHardwareSimFree(ps);
            return nullptr;
        }
    }
    return ps;
}

// One frame: time signals to spectra, scaling by the side that exists, spectra back to time
// signals. ppfIn and ppfOut need iNumChannels channels each.
void TovixAlgCoreSyssimSonarHardwareSimProcess(tTovixAlgCoreSyssimSonarHardwareSim* ps, T_FLOAT** ppfIn,
                                               T_FLOAT** ppfOut)
{
    // The scope object lasts until the function returns, so the measurement covers both
    // filterbanks and the scaling.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAna, ppfIn, ps->ppcHardwareSimInAndOut);
    if (ps->psDryToWet != nullptr)
        TovixAlgCoreSyssimSonarDryToWetProcess(ps->psDryToWet, ps->ppcHardwareSimInAndOut);
    else if (ps->psWetToDry != nullptr)
        TovixAlgCoreSyssimSonarWetToDryProcess(ps->psWetToDry, ps->ppcHardwareSimInAndOut);
    TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psFbSynProj, ps->ppcHardwareSimInAndOut, ppfOut);
}

// Clears the filterbanks, which carry signal history from frame to frame. The side holds settings
// but no history, so gain and voltage survive a reset.
int TovixAlgCoreSyssimSonarHardwareSimReset(tTovixAlgCoreSyssimSonarHardwareSim* ps)
{
    TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAna);
    TovixAlgCoreCommonFilterbankSynthesisReset(ps->psFbSynProj);
    return 0;
}

// Accepts null and partly built objects. The children go first and the module last, since they
// were created under its memory management and profiler. If destroying the side or the analysis
// filterbank fails, the object is abandoned, the remaining steps are skipped and that result is
// returned.
int TovixAlgCoreSyssimSonarHardwareSimFree(tTovixAlgCoreSyssimSonarHardwareSim* ps)
{
    if (ps == nullptr)
        return 0;
    tSide* psSide = ps->psDryToWet != nullptr ? ps->psDryToWet : ps->psWetToDry;
    if (psSide != nullptr)
    {
        // The descriptor is chosen by the same test that chose psSide, so type and object match.
        const int r = TovixAlgCoreModuleDestroy(ps->psDryToWet != nullptr ? &kDryToWetType : &kWetToDryType, psSide);
        // Both pointers are cleared, as psSide may have come from either, and no stale reference
        // is left in the object on the failure path.
        ps->psDryToWet = nullptr;
        ps->psWetToDry = nullptr;
        if (r != 0)
        {
            TovixAlgCoreModuleAbandon(&kType, ps);
            return r;
        }
    }
    if (ps->psFbAna != nullptr)
    {
        const int r = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psFbAna);
        ps->psFbAna = nullptr;
        if (r != 0)
        {
            TovixAlgCoreModuleAbandon(&kType, ps);
            return r;
        }
    }
    if (ps->psFbSynProj != nullptr)
    {
        TovixAlgCoreCommonFilterbankSynthesisFree(ps->psFbSynProj);
        ps->psFbSynProj = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
