#include "core/speechenh/icc/feedbackest/echocanc.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "core/common/nlms.h"
#include "core/speechenh/icc/feedbackest/canccore.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccEchocanc tEc;

// Most keys are "EC" and a name, written "EC name"; the switches are
// "ActiveEC" or "EnabledEC" and a name, written "Active EC name" or
// "Enabled EC name".
#define EC_PARAM(field, name) TOVIX_PARAM(tEc, field, "EC" name).written("EC " name)
#define EC_SWITCH(field, kind, name) TOVIX_PARAM(tEc, field, kind "EC" name).written(kind " EC " name)

// Keys of the echo canceller (empty prefix).  Levels in dB and rates in dB/s
// are kept as configured; their linear forms are derived fields (see
// TovixAlgCoreSpeechenhIccEchocancUpdateDerived).  "ECOperationBandwidth"
// defaults to fs/2, set before reading.
const tTovixAlgCoreParam kSettings[] = {
    EC_PARAM(fOperationBandwidth, "OperationBandwidth").column(33).unit("Hz").min(0.0),
    TOVIX_PARAM(tEc, bActiveEchoSubtraction, "ActiveEchoSubtraction")
        .written("Active EchoSubtraction")
        .column(34)
        .byDefault(1),
    EC_SWITCH(bEnabledDelayEstimation, "Enabled", "DelayEstimation").column(35).byDefault(1).shape(),
    EC_SWITCH(bEnabledConvolution, "Enabled", "Convolution").column(33).byDefault(1).shape(),
    EC_SWITCH(bEnabledAdaptation, "Enabled", "Adaptation").column(33).byDefault(1).shape(),
    EC_SWITCH(bEnabledStepsizeComp, "Enabled", "StepsizeComp").column(32).byDefault(1).shape(),
    EC_SWITCH(bEnabledNoiseest, "Enabled", "Noiseest").column(40).byDefault(1).shape(),
    EC_SWITCH(bEnabledRad, "Enabled", "Rad").column(40).byDefault(1).shape(),
    EC_SWITCH(bEnabledProjectionFilter, "Enabled", "ProjectionFilter").column(33).byDefault(0).shape(),
    EC_SWITCH(bEnabledShadowFilters, "Enabled", "ShadowFilters").column(49).byDefault(1).shape(),
    EC_SWITCH(bEnabledCouplingFactors, "Enabled", "CouplingFactors").column(49).byDefault(1).shape(),
    EC_SWITCH(bEnabledStepsizeControl, "Enabled", "StepsizeControl").column(33).byDefault(1).shape(),
    EC_SWITCH(bEnabledEnclosureDislocationDetection, "Enabled", "EnclosureDislocationDetection").column(49)
        .byDefault(1).shape(),
    EC_SWITCH(bEnabledLocalSpeechDetection, "Enabled", "LocalSpeechDetection").column(40).byDefault(1).shape(),
    EC_SWITCH(bActiveConvolution, "Active", "Convolution").column(30).byDefault(1),
    EC_SWITCH(bActiveAdaptation, "Active", "Adaptation").column(29).byDefault(1),
    EC_SWITCH(bActiveStepsizeComp, "Active", "StepsizeComp").column(32).byDefault(1),
    EC_SWITCH(bActiveNoiseest, "Active", "Noiseest").column(49).byDefault(1),
    EC_SWITCH(bActiveRad, "Active", "Rad").column(49).byDefault(1),
    EC_SWITCH(bActiveProjectionFilter, "Active", "ProjectionFilter").column(35).byDefault(0),
    EC_SWITCH(bActiveDelayEstimation, "Active", "DelayEstimation").column(34).byDefault(1),
    EC_SWITCH(bActiveShadowFilters, "Active", "ShadowFilters").column(32).byDefault(1),
    EC_SWITCH(bActiveCouplingFactors, "Active", "CouplingFactors").column(35).byDefault(1),
    EC_SWITCH(bActiveStepsizeControl, "Active", "StepsizeControl").column(34).byDefault(1),
    EC_SWITCH(bActiveEnclosureDislocationDetection, "Active", "EnclosureDislocationDetection").column(48).byDefault(1),
    EC_SWITCH(bActiveFrequencySmoothingResidualEcho, "Active", "FrequencySmoothingResidualEcho").column(49)
        .byDefault(1),
    EC_SWITCH(bActiveSoftRoomChangeDetection, "Active", "SoftRoomChangeDetection").column(48).byDefault(0),
    EC_SWITCH(bActiveHardRoomChangeDetection, "Active", "HardRoomChangeDetection").column(48).byDefault(1),
    EC_SWITCH(bActiveLocalSpeechDetection, "Active", "LocalSpeechDetection").column(49).byDefault(1),
    EC_SWITCH(bActiveResidualechoEstimation, "Active", "ResidualechoEstimation").column(49).byDefault(1),
    TOVIX_PARAM(tEc, fImpRespLengthInMs, "ECImpRespLengthInMs")
        .written("EC ImpResp Length In Ms")
        .column(32)
        .byDefault(30)
        .unit("ms")
        .shape(),
    EC_PARAM(fRadMinSnrInDb, "RadMinSnrInDb").column(41).byDefault(4).unit("dB"),
    EC_PARAM(fRadMinActiveSubbandsInPercent, "RadMinActiveSubbandsInPercent").column(41).byDefault(50).unit("%"),
    EC_PARAM(fTimeConstSmMagdBperSecond, "TimeConstSmMagdBperSecond").column(37).byDefault(300).unit("dB/s"),
    EC_PARAM(fRisingTimConstCouplingdBperSecond, "RisingTimConstCouplingdBperSecond").column(46).byDefault(1.5)
        .unit("dB/s"),
    EC_PARAM(fFallingTimConstCouplingdBperSecond, "FallingTimConstCouplingdBperSecond").column(46).byDefault(-35)
        .unit("dB/s"),
    EC_PARAM(fRisingTimConstCouplingMicdBperSecond, "RisingTimConstCouplingMicdBperSecond").column(49).byDefault(1.5)
        .unit("dB/s"),
    EC_PARAM(fFallingTimConstCouplingMicdBperSecond, "FallingTimConstCouplingMicdBperSecond").column(49).byDefault(-35)
        .unit("dB/s"),
    EC_PARAM(fCouplingFactorsMicIniIndB, "CouplingFactorsMicIniIndB").column(49).byDefault(0).unit("dB"),
    EC_PARAM(fCouplingFactorsLspIniIndB, "CouplingFactorsLspIniIndB").column(46).byDefault(0).unit("dB"),
    EC_PARAM(fFreqDecayParamIndBperHertz, "FreqDecayParamIndBperHertz").column(49).byDefault(0.1).unit("dB/Hz"),
    EC_PARAM(fCouplingSnrIndB, "CouplingSnrIndB").column(46).byDefault(2.3).unit("dB"),
    EC_PARAM(fSubbandLimitInHz, "SubbandLimitInHz").column(36).byDefault(1100).unit("Hz"),
    EC_PARAM(fSmoothDelayIndBperSecond, "SmoothDelayIndBperSecond").column(36).byDefault(3000).unit("dB/s"),
    EC_PARAM(fDecayConstantIndB, "DecayConstantIndB").column(36).byDefault(-0.04).unit("dB"),
    EC_PARAM(iNumSubbandsShadowFilters, "NumSubbandsShadowFilters").column(36).byDefault(10).shape(),
    EC_PARAM(fShadowFiltersStepsize, "ShadowFiltersStepsize").column(36).byDefault(1),
    EC_PARAM(fRemoteNoiseThresholdIndB, "RemoteNoiseThresholdIndB").column(39).byDefault(-80).unit("dB"),
    EC_PARAM(fRemoteNoiseIncIndBperSecond, "RemoteNoiseIncIndBperSecond").column(39).byDefault(1).unit("dB/s"),
    EC_PARAM(fRemoteNoiseDecIndBperSecond, "RemoteNoiseDecIndBperSecond").column(39).byDefault(-12).unit("dB/s"),
    EC_PARAM(fNoiseThresholdIndB, "NoiseThresholdIndB").column(33).byDefault(-80).unit("dB"),
    EC_PARAM(fNoiseIncIndBperSecond, "NoiseIncIndBperSecond").column(33).byDefault(1).unit("dB/s"),
    EC_PARAM(fNoiseDecIndBperSecond, "NoiseDecIndBperSecond").column(33).byDefault(-12).unit("dB/s"),
    EC_PARAM(fSoftEnclosureChangeConstIndB, "SoftEnclosureChangeConstIndB").column(58).byDefault(4).unit("dB"),
    EC_PARAM(fSoftEnclosureChangeIncrement, "SoftEnclosureChangeIncrement").column(58).byDefault(3),
    EC_PARAM(iSoftEnclosureNumFrames, "SoftEnclosureNumFrames").column(58).byDefault(6),
    EC_PARAM(fSoftEnclosureNumSubbandsInPercent, "SoftEnclosureNumSubbandsInPercent").column(58).byDefault(40)
        .unit("%"),
    EC_PARAM(fSoftEnclosureChangeMultiplicativeIndBPerSecond, "SoftEnclosureChangeMultiplicativeIndBPerSecond")
        .column(58).byDefault(25).unit("dB/s"),
    EC_PARAM(fMaxCouplingFactorsValueIndB, "MaxCouplingFactorsValueIndB").column(58).byDefault(40).unit("dB"),
    EC_PARAM(fMaxErrorCouplingFactorsValueIndB, "MaxErrorCouplingFactorsValueIndB").column(58).byDefault(0).unit("dB"),
    EC_PARAM(fSoftThresholdFactor, "SoftThresholdFactor").column(58).byDefault(-3),
    EC_PARAM(fHardEnclosureChangeConstIndB, "HardEnclosureChangeConstIndB").column(45).byDefault(6).unit("dB"),
    EC_PARAM(fHardEnclosureChangeIncrement, "HardEnclosureChangeIncrement").column(45).byDefault(10),
    EC_PARAM(iHardEnclosureNumFrames, "HardEnclosureNumFrames").column(45).byDefault(3),
    EC_PARAM(fHardEnclosureNumSubbandsInPercent, "HardEnclosureNumSubbandsInPercent").column(45).byDefault(50)
        .unit("%"),
    EC_PARAM(fHardThresholdFactor, "HardThresholdFactor").column(45).byDefault(150),
    EC_PARAM(fShadowFiltersResetConstIndB, "ShadowFiltersResetConstIndB").column(39).byDefault(4).unit("dB"),
    EC_PARAM(fT60TimeInMilliseconds, "T60TimeInMilliseconds").column(33).byDefault(300).unit("ms"),
    EC_PARAM(iNumMelbands, "NumMelbands").column(40).byDefault(10).shape(),
    EC_PARAM(fMaxDistanceIndB, "MaxDistanceIndB").column(40).byDefault(16).unit("dB"),
    EC_PARAM(fNoiseEstConstantIndB, "NoiseEstConstantIndB").column(40).byDefault(10).unit("dB"),
    EC_PARAM(fSmoothConstDeltaIndB, "SmoothConstDeltaIndB").column(40).byDefault(0.5).unit("dB"),
    EC_PARAM(fSmoothConstWtIndB, "SmoothConstWtIndB").column(40).byDefault(0).unit("dB"),
    EC_PARAM(fEchoOverEstNoSpeechIndB, "EchoOverEstNoSpeechIndB").column(40).byDefault(20).unit("dB"),
    EC_PARAM(fEchoOverEstNoSpeechThreshold, "EchoOverEstNoSpeechThreshold").column(40).byDefault(0.01),
    EC_PARAM(fEchoOverEstPartialIndB, "EchoOverEstPartialIndB").column(40).byDefault(1).unit("dB"),
    EC_PARAM(fEchoOverEstPartialThreshold, "EchoOverEstPartialThreshold").column(40).byDefault(4).unit("dB"),
    EC_PARAM(fEchoOverEstFullIndB, "EchoOverEstFullIndB").column(40).byDefault(35).unit("dB"),
    EC_PARAM(fEchoOverEstFullThreshold, "EchoOverEstFullThreshold").column(40).byDefault(0.01),
    EC_PARAM(iIncrementConstantErrorCounter, "IncrementConstantErrorCounter").column(52).byDefault(2),
    EC_PARAM(iDecrementConstantErrorCounter, "DecrementConstantErrorCounter").column(52).byDefault(1),
    EC_PARAM(iMaxErrors, "MaxErrors").column(52).byDefault(10),
    EC_PARAM(fMaxDeltaInputOutputdB, "MaxDeltaInputOutputdB").column(52).byDefault(5).unit("dB"),
    EC_PARAM(fCouplingLspMicStartValueAfterResetdB, "CouplingLspMicStartValueAfterResetdB").column(52).byDefault(0)
        .unit("dB"),
    EC_PARAM(fCouplingMicStartValueAfterResetdB, "CouplingMicStartValueAfterResetdB").column(52).byDefault(0)
        .unit("dB"),
    EC_PARAM(fAttenuationConstantIndBperSecond, "AttenuationConstantIndBperSecond").column(52).byDefault(1000)
        .unit("dB/s"),
    EC_PARAM(fEmergancyThreshold, "EmergancyThreshold").column(52).byDefault(1000),
};
#undef EC_PARAM
#undef EC_SWITCH
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Echo cancellation settings", kSettings);
// The shadow filters' subbands, all of them or none (see readShadowSubbands);
// read once the list exists.
const tTovixAlgCoreParam kShadow[] = {
    TOVIX_PARAM_ARRAY(tEc, piSubbandShadowFilters, "ECSubbandShadowFilter%d", ps->iNumSubbandsShadowFilters)
        .written("EC SubbandShadowFilter%d")
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kShadowTable = TOVIX_PARAM_TABLE("Echo cancellation shadow-filter subbands", kShadow);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kShadowTable};

#define EC_M TovixAlgCoreAtLeastOne(ps->iNumMics)
#define EC_R TovixAlgCoreAtLeastOne(ps->iNumRefs)
#define EC_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
#define EC_P TovixAlgCoreAtLeastOne(ps->iImpRespLengthInFrames)
#define EC_S TovixAlgCoreAtLeastOne(ps->iNumSubbandsShadowFilters)
#define EC_B TovixAlgCoreAtLeastOne(ps->iNumMelbands)

// Arrays whose switch is off are not allocated (managed); their readers
// check the same switch.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppbActiveConvolution, EC_M, EC_R),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppbActiveAdaptation, EC_M, EC_R),
    TOVIX_MODULE_ARRAY(tEc, pppcInputSignalMatrix, EC_R, EC_P, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pppfInputPower, EC_R, EC_P, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppppcEstimatedFrequencyResponse, EC_M, EC_R, EC_P, EC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppppcEstimatedFrequencyResponseShadowFitlers, EC_M, EC_R, EC_P, EC_S),
    TOVIX_MODULE_ARRAY(tEc, ppfStepSizeMatrix, EC_M, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfTempSmoothedEcho, EC_M, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfTempInstantEcho, EC_M, EC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppfStepSizeMatrixShadowFilters, EC_M, EC_S),
    TOVIX_MODULE_ARRAY(tEc, ppcFilteredSignal, EC_M, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppcCompensatedInternal, EC_M, EC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppcFilteredSignalShadowFilters, EC_M, EC_S),
    TOVIX_MODULE_ARRAY(tEc, pppfSignalNorm, EC_M, EC_R, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pcNlmsTemp1, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pfNlmsTemp2, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pcNlmsTemp3, EC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppcCompensatedOutShadowFilters, EC_M, EC_S),
    TOVIX_MODULE_ARRAY(tEc, ppfRemoteVoiceActivity, EC_R, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pfRadMinSnr, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfCouplingFactorsMic, EC_M, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pppfCouplingFactorsLspMic, EC_M, EC_R, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfEstimatedDelayOfExcitationSignal, EC_M, EC_R),
    TOVIX_MODULE_ARRAY(tEc, pppfSmoothedDelayedExcitationSignals, EC_M, EC_R, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfSmoothedEstEchocomponent, EC_M, EC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppfSmoothedErrorShadowFilters, EC_M, EC_S),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, pfDeltaDislocationIndicator, EC_M),
    TOVIX_MODULE_ARRAY(tEc, ppiDivergenceCounter, EC_M, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfGuardErrorPower, EC_M, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfGuardMicPower, EC_M, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pppfFilterMagnitude, EC_M, EC_R, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfPartitionMagnitude, EC_R, EC_P),
    TOVIX_MODULE_ARRAY(tEc, ppfPartitionWeight, EC_R, EC_P),
    TOVIX_MODULE_ARRAY(tEc, pppfWeightedNorm, EC_M, EC_R, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pfPartitionSum, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppfExcitationSpan, EC_R, EC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, piSubbandShadowFilters, EC_S),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, pfTempAbs, EC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppfEstimatedEchoInMelLog, EC_M, EC_B),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppfMicrophoneInMelLog, EC_M, EC_B),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppfNoiseEstMicInMelLog, EC_M, EC_B),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppfEstimatedEchoInMel, EC_M, EC_B),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppfMicrophoneInMel, EC_M, EC_B),
    TOVIX_MODULE_ARRAY_MANAGED(tEc, ppfNoiseEstMicInMel, EC_M, EC_B),
    TOVIX_MODULE_ARRAY(tEc, pfResidualEchoOverEst, EC_M),
    TOVIX_MODULE_ARRAY(tEc, pfNormalizedWeighting, EC_M),
    TOVIX_MODULE_ARRAY(tEc, pfDistanceDelta, EC_M),
    TOVIX_MODULE_ARRAY(tEc, ppfResidualTemp, EC_M, EC_K),
    TOVIX_MODULE_ARRAY(tEc, pppiDelayArg, EC_M, EC_R, EC_K),
    TOVIX_MODULE_ARRAY(tEc, ppbDelaySearched, EC_M, EC_R),
    TOVIX_MODULE_ARRAY(tEc, pfSlotWeight, EC_P),
    TOVIX_MODULE_ARRAY(tEc, pfMaxRemoteActivity, EC_K),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEc, "Echocanc", "Echo cancellation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const char* const kShadowArrays[] = {"ppppcEstimatedFrequencyResponseShadowFitlers",
                                     "ppfStepSizeMatrixShadowFilters",
                                     "ppcFilteredSignalShadowFilters",
                                     "ppcCompensatedOutShadowFilters",
                                     "ppfSmoothedErrorShadowFilters",
                                     "pfDeltaDislocationIndicator",
                                     "piSubbandShadowFilters"};
const char* const kMelArrays[] = {"pfTempAbs",
                                  "ppfEstimatedEchoInMelLog",
                                  "ppfMicrophoneInMelLog",
                                  "ppfNoiseEstMicInMelLog",
                                  "ppfEstimatedEchoInMel",
                                  "ppfMicrophoneInMel",
                                  "ppfNoiseEstMicInMel"};

// The primes below 1500 (239 of them), found by trial division when this
// file is compiled.
const int kNumPrimes = 239;
struct tPrimeTable
{
    int ai[kNumPrimes];
};
constexpr tPrimeTable primesBelow1500()
{
    tPrimeTable s{};
    int n = 0;
    for (int c = 2; c < 1500; ++c)
    {
        bool bPrime = true;
        for (int d = 2; d * d <= c && bPrime; ++d)
            bPrime = c % d != 0;
        if (bPrime)
            s.ai[n++] = c;  // a 240th prime would not compile
    }
    return n == kNumPrimes ? s : tPrimeTable{};
}
constexpr tPrimeTable kPrimeTable = primesBelow1500();
static_assert(kPrimeTable.ai[0] == 2 && kPrimeTable.ai[kNumPrimes - 1] == 1499, "239 primes below 1500");
const int* const kPrimes = kPrimeTable.ai;

inline T_FLOAT l1(const tTovixAlgCoreComplex& c)
{
    return std::fabs(c.re) + std::fabs(c.im);
}
inline int clampIndex(int i, int n)
{
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}
// Float to int for sizes: NaN and huge values give 0 or the limit.
inline int truncSize(double d)
{
    if (!(d > -1e9))
        return d != d ? 0 : -1000000000;
    if (d > 1e9)
        return 1000000000;
    return static_cast<int>(d);
}

// A command of another thread (see the Post functions); applied at the start
// of a frame.
enum
{
    kCommandReset = 1,
    kCommandStepSizes,
    kCommandCouplingLspMic,
    kCommandCouplingMic,
    kCommandReaction,
    kCommandEnclosureFrames,
    kCommandRadMinSnr,
};
struct tCommand
{
    T_INT iMic;    // -1: every microphone
    T_INT iIndex;  // reference (-1: every), reaction or detection kind
    T_INT iCount;  // frames
    T_FLOAT fValue;
};
// Values for one filter, microphone or detection are posted as the latest
// value of their target (one waiting slot each, the last edit wins), so the
// mailbox holds one of each plus this many resets and reactions.
const T_INT kCommandSlotsSpare = 16;

int freeChildren(tEc* ps)
{
    int iResult = 0;
    TovixAlgCoreCommandMailboxFree(&ps->sCommands, ps->psMemManagement);
    if (ps->psMelFilterbankEcho != nullptr)
        TovixAlgCoreCommonMelFilterbankFree(ps->psMelFilterbankEcho);
    if (ps->psMelFilterbankMic != nullptr)
        TovixAlgCoreCommonMelFilterbankFree(ps->psMelFilterbankMic);
    ps->psMelFilterbankEcho = ps->psMelFilterbankMic = nullptr;
    if (ps->psNoiseestRemote != nullptr)
    {
        const int r = TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseestRemote);
        iResult = iResult != 0 ? iResult : r;
        ps->psNoiseestRemote = nullptr;
    }
    if (ps->psNoiseestLocal != nullptr)
    {
        const int r = TovixAlgCoreCommonNoiseestBasicExtendedFree(ps->psNoiseestLocal);
        iResult = iResult != 0 ? iResult : r;
        ps->psNoiseestLocal = nullptr;
    }
    tTovixAlgCoreProfiler** pps[] = {&ps->psProfilerConvolution, &ps->psProfilerControl,
                                     &ps->psProfilerAdaptation};
    for (tTovixAlgCoreProfiler** pp : pps)
    {
        if (*pp != nullptr)
        {
            const int r = TovixAlgCoreProfilerDeinit(*pp, ps->psMemManagement);
            iResult = iResult != 0 ? iResult : r;
            *pp = nullptr;
        }
    }
    return iResult;
}

tEc* fail(tEc* ps)
{
    TovixAlgCoreSpeechenhIccEchocancFree(ps);
    return nullptr;
}

// A noise estimator's floor (dB) and its rise and fall rates (dB/s), set
// the same way on the remote and the local estimator (their fields have
// their own names).
struct NoiseRates
{
    T_FLOAT fThresholddB, fIncdBPerSecond, fDecdBPerSecond;
    void apply(T_FLOAT* pfLocEps, int K, T_FLOAT fSampleRate, int iFrameshift, T_FLOAT* pfInc, T_FLOAT* pfIncFactor,
               T_FLOAT* pfDec, T_FLOAT* pfDecFactor) const
    {
        TovixPalSet1DFloatToValue(pfLocEps, K, TovixAlgCoreMathDbToLinear(fThresholddB));
        *pfInc = fIncdBPerSecond;
        *pfIncFactor = TovixAlgCoreMathDbPerSecondToFactor(fIncdBPerSecond, fSampleRate, iFrameshift);
        *pfDec = fDecdBPerSecond;
        *pfDecFactor = TovixAlgCoreMathDbPerSecondToFactor(fDecdBPerSecond, fSampleRate, iFrameshift);
    }
};

// Shadow subbands from the shadow table's keys; false (list to be computed)
// when not all S entries are given or one lies outside 0..K-1.  A missing
// key leaves its element at the mark -100.
bool readShadowSubbands(tEc* ps, const tTovixAlgCoreConfig* psConfig, T_INT* piList)
{
    const int S = ps->iNumSubbandsShadowFilters;
    const int K = ps->iNumSubbands;
    TovixAlgCoreParamTableRead(&kShadowTable, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    int iRead = 0;
    while (iRead < S && piList[iRead] != -100)
        ++iRead;
    if (iRead < S)
        return false;
    for (int s = 0; s < S; ++s)
    {
        if (piList[s] < 0 || piList[s] >= K)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Echo cancellation: ECSubbandShadowFilter%d = %d lies outside the subbands 0 .. %d; "
                                 "using the computed shadow-filter subbands.",
                                 s, int(piList[s]), K - 1);
            return false;
        }
    }
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccEchocancGetType()
{
    return &kType;
}

void TovixAlgCoreSpeechenhIccEchocancShadowSubbands(T_INT K, T_INT S, T_BOOL bReduced, T_INT* piList)
{
    if (S < 1 || K < 1)
        return;
    // Index of the largest prime not above K (the last one for K beyond the
    // table, -1 below 2).
    int p = -1;
    for (int i = 0; i < kNumPrimes && kPrimes[i] <= K; ++i)
        p = i;
    int q = p / S;
    enum { kContiguous, kPrime, kPair } eMode = kContiguous;
    if (q != 0)
    {
        eMode = bReduced ? kContiguous : kPrime;
    }
    else
    {
        q = (2 * p - 2) / S;
        // A negative step (K < 4 with S > 1, or K < 2) would walk below the
        // first prime: such sizes take the contiguous list.
        eMode = q > 0 ? kPair : kContiguous;
    }
    if (eMode == kPrime)
    {
        for (int s = 0; s < S; ++s)
            piList[s] = kPrimes[clampIndex(s * q, kNumPrimes)];
    }
    else if (eMode == kPair)
    {
        int s = 0;
        for (int i = 0; s < S; i += q)
        {
            const int iPrime = kPrimes[clampIndex(i, kNumPrimes)];
            piList[s++] = iPrime;
            if (iPrime > 3 && s < S)
                piList[s++] = iPrime + 1;
        }
    }
    else
    {
        for (int s = 0; s < S; ++s)
            piList[s] = s;
    }
    for (int s = 0; s < S; ++s)
        piList[s] = clampIndex(piList[s], K);
}

void TovixAlgCoreSpeechenhIccEchocancUpdateDerived(tTovixAlgCoreSpeechenhIccEchocanc* ps)
{
    const T_FLOAT fs = ps->fSampleRate;
    const T_FLOAT N = static_cast<T_FLOAT>(ps->iFrameshift);
    const T_FLOAT S = static_cast<T_FLOAT>(ps->iNumSubbandsShadowFilters);
    const T_FLOAT K = static_cast<T_FLOAT>(ps->iNumSubbands);
    ps->iRadMinActiveSubbands = truncSize(ps->fRadMinActiveSubbandsInPercent / 100.0 * K);
    ps->fSmoothingConstSmMag = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fTimeConstSmMagdBperSecond, fs, ps->iFrameshift);
    ps->fRisingTimConstCoupling = TovixAlgCoreMathDbPerSecondToFactor(ps->fRisingTimConstCouplingdBperSecond, fs,
                                                                      ps->iFrameshift);
    ps->fFallingTimConstCoupling = TovixAlgCoreMathDbPerSecondToFactor(ps->fFallingTimConstCouplingdBperSecond, fs,
                                                                       ps->iFrameshift);
    ps->fRisingTimConstCouplingMic = TovixAlgCoreMathDbPerSecondToFactor(ps->fRisingTimConstCouplingMicdBperSecond,
                                                                         fs, ps->iFrameshift);
    ps->fFallingTimConstCouplingMic = TovixAlgCoreMathDbPerSecondToFactor(ps->fFallingTimConstCouplingMicdBperSecond,
                                                                          fs, ps->iFrameshift);
    ps->fCouplingFactorsMicIni = TovixAlgCoreMathDbToLinear(ps->fCouplingFactorsMicIniIndB);
    ps->fCouplingFactorsLspIni = TovixAlgCoreMathDbToLinear(ps->fCouplingFactorsLspIniIndB);
    ps->fFreqDecayParam = std::pow(10.0f, -ps->fFreqDecayParamIndBperHertz * fs / static_cast<T_FLOAT>(ps->iFftSize) /
                                              20.0f);
    ps->fCouplingMicSnr = 5.0f;
    ps->fCouplingSnr = std::pow(10.0f, ps->fCouplingSnrIndB / 10.0f);
    if (ps->fSubbandLimitInHz > 0.0f && ps->fSubbandLimitInHz < fs)
        ps->iDelayEstNumSubbandsPerFrame = truncSize(fs / ps->fSubbandLimitInHz);
    else
        ps->iDelayEstNumSubbandsPerFrame = 10;
    ps->fSmoothingConstDelay = 1.0f - std::pow(10.0f, -ps->fSmoothDelayIndBperSecond / 20.0f * N /
                                                          (static_cast<T_FLOAT>(ps->iDelayEstNumSubbandsPerFrame) * fs));
    ps->fDecayConstant = TovixAlgCoreMathDbToLinear(ps->fDecayConstantIndB);
    ps->fSoftEnclosureChangeConst = TovixAlgCoreMathDbToLinear(ps->fSoftEnclosureChangeConstIndB);
    ps->fSoftEnclosureMaxIncrementPerFrame =
        S * ps->fSoftEnclosureChangeIncrement * ps->fSoftEnclosureNumSubbandsInPercent / 100.0f;
    ps->fSoftEnclosureThreshold =
        ps->fSoftEnclosureMaxIncrementPerFrame * static_cast<T_FLOAT>(ps->iSoftEnclosureNumFrames);
    ps->fSoftEnclosureChangeMultiplicative =
        std::pow(10.0f, ps->fSoftEnclosureChangeMultiplicativeIndBPerSecond / 10.0f * N / fs);
    ps->fMaxCouplingFactorsValue = TovixAlgCoreMathDbToLinear(ps->fMaxCouplingFactorsValueIndB);
    ps->fMaxErrorCouplingFactorsValue = TovixAlgCoreMathDbToLinear(ps->fMaxErrorCouplingFactorsValueIndB);
    ps->fHardEnclosureChangeConst = TovixAlgCoreMathDbToLinear(ps->fHardEnclosureChangeConstIndB);
    ps->fHardEnclosureMaxIncrementPerFrame =
        S * ps->fHardEnclosureChangeIncrement * ps->fHardEnclosureNumSubbandsInPercent / 100.0f;
    ps->fHardEnclosureThreshold =
        ps->fHardEnclosureMaxIncrementPerFrame * static_cast<T_FLOAT>(ps->iHardEnclosureNumFrames);
    ps->fShadowFiltersResetConst = TovixAlgCoreMathDbToLinear(ps->fShadowFiltersResetConstIndB);
    ps->fMaxDistance = TovixAlgCoreMathDbToLinear(ps->fMaxDistanceIndB);
    ps->fNoiseEstConstant = TovixAlgCoreMathDbToLinear(ps->fNoiseEstConstantIndB);
    ps->fSmoothConstDelta = std::pow(10.0f, -ps->fSmoothConstDeltaIndB / 10.0f);
    ps->fSmoothConstWt = std::pow(10.0f, -ps->fSmoothConstWtIndB / 10.0f);
    ps->fEchoOverEstNoSpeech = TovixAlgCoreMathDbToLinear(ps->fEchoOverEstNoSpeechIndB);
    ps->fEchoOverEstPartial = TovixAlgCoreMathDbToLinear(ps->fEchoOverEstPartialIndB);
    ps->fEchoOverEstFull = TovixAlgCoreMathDbToLinear(ps->fEchoOverEstFullIndB);
    for (int k = 0; ps->pfRadMinSnr != nullptr && k < ps->iNumSubbands; ++k)
        ps->pfRadMinSnr[k] = TovixAlgCoreMathDbToLinear(ps->fRadMinSnrInDb);
    ps->fT60Decay = std::pow(10.0f, (-60.0f * 1000.0f * N / (ps->fT60TimeInMilliseconds * fs)) / 20.0f);
    ps->fAttenuationConstant = std::pow(10.0f, -ps->fAttenuationConstantIndBperSecond / 20.0f * N / fs);
    ps->fMaxDeltaInputOutput = TovixAlgCoreMathDbToLinear(ps->fMaxDeltaInputOutputdB);
}

tTovixAlgCoreSpeechenhIccEchocanc* TovixAlgCoreSpeechenhIccEchocancInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iFrameshift,
    T_INT iNumSubbandsCaller, T_INT iNumMics, T_INT iNumRefs)
{
    TovixAlgCoreMessage("Initialization of the ICC echo cancellation module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftSize < 2 || iNumSubbandsCaller < 1 || iNumMics < 1 ||
        iNumRefs < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Echo cancellation: frameshift %d, sample rate %g Hz, FFT size %d, %d subbands, %d "
                             "microphones and %d references cannot be used.",
                             iFrameshift, double(fSampleRate), iFftSize, iNumSubbandsCaller, iNumMics, iNumRefs);
        return nullptr;
    }
    tEc* ps = TovixAlgCoreModuleCreate<tEc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    if (ps->psProfiler != nullptr)
    {
        ps->psProfilerAdaptation = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "Adaptation",
                                                            "Adaptation", iFrameshift, fSampleRate);
        ps->psProfilerControl = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "Control", "Control",
                                                         iFrameshift, fSampleRate);
    }
    const bool bProfilersMissing = ps->psProfilerAdaptation == nullptr || ps->psProfilerControl == nullptr;

    ps->iFftSize = iFftSize;
    ps->iNumMics = iNumMics;
    ps->iNumRefs = iNumRefs;
    ps->iNumSubbands = iNumSubbandsCaller;
    ps->fOperationBandwidth = fSampleRate / 2.0f;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    ps->fOperationBandwidth = fSampleRate / 2.0f;
    ps->bAdaptiveCouplingLspMic = 1;
    ps->bAdaptiveCouplingMic = 1;
    ps->fStepSizeThreshold = 0.0f;
    ps->iSignalMatrixTimeFrameIndex = 0;
    ps->iDelayEstSubbandIndex = 0;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);

    // Sizes.  K follows the operation bandwidth but never exceeds the rows
    // the caller hands in.
    const int K = truncSize(double(ps->fOperationBandwidth) / (double(fSampleRate) / 2.0) *
                            double(iFftSize / 2 + 1));
    const int P = truncSize(double(ps->fImpRespLengthInMs) * double(fSampleRate) / 1000.0 / double(iFrameshift)) + 1;
    if (K < 1 || P < 1 || ps->iNumSubbandsShadowFilters < 1 || ps->iNumMelbands < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Echo cancellation: ECOperationBandwidth %g Hz, ECImpRespLengthInMs %g ms, "
                             "ECNumSubbandsShadowFilters %d and ECNumMelbands %d give %d subbands, %d partitions; "
                             "every count must be at least 1.",
                             double(ps->fOperationBandwidth), double(ps->fImpRespLengthInMs),
                             int(ps->iNumSubbandsShadowFilters), int(ps->iNumMelbands), K, P);
        return fail(ps);
    }
    ps->iNumSubbands = K;
    if (K > iNumSubbandsCaller)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Echo cancellation: ECOperationBandwidth %g Hz gives %d subbands, but only %d are "
                             "processed; using %d subbands.",
                             double(ps->fOperationBandwidth), K, int(iNumSubbandsCaller), int(iNumSubbandsCaller));
        ps->iNumSubbands = iNumSubbandsCaller;
    }
    ps->iImpRespLengthInFrames = P;
    // Thresholds use the configured S; the list below the reduced one.
    TovixAlgCoreSpeechenhIccEchocancUpdateDerived(ps);
    T_BOOL bReduced = 0;
    if (ps->iNumSubbandsShadowFilters > ps->iNumSubbands)
    {
        ps->iNumSubbandsShadowFilters = ps->iNumSubbands;
        bReduced = 1;
    }
    if (bProfilersMissing)
        return fail(ps);
    if (ps->bEnabledConvolution)
    {
        ps->psProfilerConvolution = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "Convolution",
                                                             "Convolution", iFrameshift, fSampleRate);
        if (ps->psProfilerConvolution == nullptr || TovixAlgCoreModuleAllocArray(&kType, ps, "ppbActiveConvolution") != 0)
            return fail(ps);
        TovixPalSet2DBoolToValue(ps->ppbActiveConvolution, ps->iNumMics, ps->iNumRefs, 1);
    }
    if (ps->bEnabledAdaptation)
    {
        if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppbActiveAdaptation") != 0)
            return fail(ps);
        TovixPalSet2DBoolToValue(ps->ppbActiveAdaptation, ps->iNumMics, ps->iNumRefs, 1);
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    if (ps->bEnabledShadowFilters)
    {
        for (const char* pc : kShadowArrays)
            if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
                return fail(ps);
    }
    // The noise estimations are read by several steps; they exist in every
    // configuration and run only with bEnabledNoiseest.
    ps->psNoiseestRemote = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate,
                                                               ps->iNumSubbands, iFrameshift, iNumRefs);
    ps->psNoiseestLocal = TovixAlgCoreCommonNoiseestBasicExtendedInit(ps->psMemManagement, 1, 1, fSampleRate,
                                                                      ps->iNumSubbands, iFrameshift, iNumMics);
    if (ps->psNoiseestRemote == nullptr || ps->psNoiseestLocal == nullptr)
        return fail(ps);
    {
        tTovixAlgCoreCommonNoiseestBasic* psR = ps->psNoiseestRemote;
        tTovixAlgCoreCommonNoiseestBasicExtended* psL = ps->psNoiseestLocal;
        const NoiseRates sRemote = {ps->fRemoteNoiseThresholdIndB, ps->fRemoteNoiseIncIndBperSecond,
                                    ps->fRemoteNoiseDecIndBperSecond};
        const NoiseRates sLocal = {ps->fNoiseThresholdIndB, ps->fNoiseIncIndBperSecond, ps->fNoiseDecIndBperSecond};
        sRemote.apply(psR->pfLocEps, ps->iNumSubbands, fSampleRate, iFrameshift, &psR->fNoiseestIncrease,
                      &psR->fIncreaseFactor, &psR->fNoiseestDecrease, &psR->fDecreaseFactor);
        sLocal.apply(psL->pfLocEps, ps->iNumSubbands, fSampleRate, iFrameshift, &psL->fIncreasedBPerSecond,
                     &psL->fIncreaseFactor, &psL->fDecreasedBPerSecond, &psL->fDecreaseFactor);
    }
    for (int k = 0; k < ps->iNumSubbands; ++k)
        ps->pfRadMinSnr[k] = TovixAlgCoreMathDbToLinear(ps->fRadMinSnrInDb);
    TovixPalSet2DFloatToValue(ps->ppfCouplingFactorsMic, ps->iNumMics, ps->iNumSubbands, ps->fCouplingFactorsMicIni);
    TovixPalSet3DFloatToValue(ps->pppfCouplingFactorsLspMic, ps->iNumMics, ps->iNumRefs, ps->iNumSubbands,
                              ps->fCouplingFactorsLspIni);
    if (ps->bEnabledShadowFilters)
    {
        const int S = ps->iNumSubbandsShadowFilters;
        for (int s = 0; s < S; ++s)
            ps->piSubbandShadowFilters[s] = -100;
        if (psConfig == nullptr || !readShadowSubbands(ps, psConfig, ps->piSubbandShadowFilters))
            TovixAlgCoreSpeechenhIccEchocancShadowSubbands(ps->iNumSubbands, S, bReduced, ps->piSubbandShadowFilters);
    }
    if (ps->bEnabledLocalSpeechDetection)
    {
        ps->psMelFilterbankEcho = TovixAlgCoreCommonMelFilterbankInit(ps->psMemManagement, ps->iNumSubbands,
                                                                      ps->iNumMelbands, fSampleRate / 2.0f);
        ps->psMelFilterbankMic = TovixAlgCoreCommonMelFilterbankInit(ps->psMemManagement, ps->iNumSubbands,
                                                                     ps->iNumMelbands, fSampleRate / 2.0f);
        if (ps->psMelFilterbankEcho == nullptr || ps->psMelFilterbankMic == nullptr)
            return fail(ps);
        for (const char* pc : kMelArrays)
            if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
                return fail(ps);
    }
    for (int i = 0; i < ps->iNumMics; ++i)
        ps->pfResidualEchoOverEst[i] = 1.0f;
    TovixPalSet2DComplexToTinyNoise(ps->ppcCompensatedInternal, ps->iNumMics, ps->iNumSubbands);
    const T_INT iTargets = ps->iNumMics * ps->iNumRefs + 2 * ps->iNumMics + 3;
    if (TovixAlgCoreCommandMailboxInit(&ps->sCommands, ps->psMemManagement, iTargets + kCommandSlotsSpare,
                                       static_cast<T_INT>(sizeof(tCommand))) != 0)
        return fail(ps);
    return ps;
}

int TovixAlgCoreSpeechenhIccEchocancReset(tTovixAlgCoreSpeechenhIccEchocanc* ps)
{
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands, P = ps->iImpRespLengthInFrames;
    TovixPalSet3DComplexToZero(ps->pppcInputSignalMatrix, R, P, K);
    TovixPalSet3DFloatToZero(ps->pppfInputPower, R, P, K);
    TovixPalSet2DFloatToZero(ps->ppfRemoteVoiceActivity, R, K);
    TovixPalSet4DComplexToZero(ps->ppppcEstimatedFrequencyResponse, M, R, P, K);
    TovixPalSet3DFloatToZero(ps->pppfSignalNorm, M, R, K);
    TovixPalSet3DFloatToZero(ps->pppfWeightedNorm, M, R, K);
    TovixPalSet2DFloatToZero(ps->ppfPartitionMagnitude, R, P);
    TovixPalSet2DFloatToValue(ps->ppfPartitionWeight, R, P, 1.0f);
    ps->iPartitionCursor = 0;
    if (ps->bEnabledShadowFilters)
    {
        TovixPalSet2DComplexToZero(ps->ppcCompensatedOutShadowFilters, M, ps->iNumSubbandsShadowFilters);
        TovixPalSet2DFloatToZero(ps->ppfSmoothedErrorShadowFilters, M, ps->iNumSubbandsShadowFilters);
    }
    TovixPalSet2DFloatToZero(ps->ppfStepSizeMatrix, M, K);
    TovixPalSet2DFloatToZero(ps->ppfGuardErrorPower, M, K);
    TovixPalSet2DFloatToZero(ps->ppfGuardMicPower, M, K);
    TovixPalSet2DComplexToZero(ps->ppcFilteredSignal, M, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcCompensatedInternal, M, K);
    if (ps->bEnabledNoiseest)
    {
        TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseestRemote);
        TovixAlgCoreCommonNoiseestBasicExtendedReset(ps->psNoiseestLocal);
    }
    return 0;
}

int TovixAlgCoreSpeechenhIccEchocancFree(tTovixAlgCoreSpeechenhIccEchocanc* ps)
{
    if (ps == nullptr)
        return 0;
    const int iChildren = freeChildren(ps);
    const int iResult = TovixAlgCoreModuleDestroy(&kType, ps);
    return iChildren != 0 ? iChildren : iResult;
}

// ------------------------------------------------------------ processing

namespace
{

// Sum over the partitions of |re| + |im| of one filter, per subband, in
// partition order.
void filterMagnitude(tTovixAlgCoreComplex* const* ppcH, T_FLOAT* __restrict pfSum, int P, int K)
{
    TovixPalSet1DFloatToZero(pfSum, K);
    for (int l = 0; l < P; ++l)
    {
        const tTovixAlgCoreComplex* __restrict pcH = ppcH[l];
        for (int k = 0; k < K; ++k)
            pfSum[k] += std::fabs(pcH[k].re) + std::fabs(pcH[k].im);
    }
}

// The echo estimate of one filter added to pcAcc (partition l with the
// history slot idx - l), and its magnitude sums as filterMagnitude gives
// them, both from one pass over the filter.  pcMag is [K] scratch.
void convolveWithMagnitude(tTovixAlgCoreComplex* const* ppcHistory, tTovixAlgCoreComplex* const* ppcH,
                           tTovixAlgCoreComplex* pcAcc, int idx, int P, int K, tTovixAlgCoreComplex* pcMag,
                           T_FLOAT* pfMagnitude)
{
    // Four partitions per call: each call keeps its sums in registers over
    // its rows and stores them (the same bits as one call over all rows);
    // with four rows the pass runs about a fifth faster than with all of a
    // long filter's rows in one call.
    enum { kRows = 4 };
    const tTovixAlgCoreComplex* ppcA[kRows];
    const tTovixAlgCoreComplex* ppcB[kRows];
    TovixPalSet1DComplexToZero(pcMag, K);
    for (int l0 = 0; l0 < P; l0 += kRows)
    {
        const int iRows = P - l0 < kRows ? P - l0 : kRows;
        for (int r = 0; r < iRows; ++r)
        {
            const int l = l0 + r;
            ppcA[r] = ppcHistory[((idx - l) % P + P) % P];
            ppcB[r] = ppcH[l];
        }
        TovixPalMultAcc2DComplexWithConj2DComplexSumRowsAbs(ppcA, ppcB, iRows, pcAcc, pcMag, K);
    }
    for (int k = 0; k < K; ++k)
        pfMagnitude[k] = pcMag[k].re;
}

// Error and microphone powers over the filter's length below this (far
// below any signal, far above the tiny noise of an idle bin) do not count as
// a filter making its bin worse.
constexpr T_FLOAT kGuardPowerFloor = 1e-12f;

// The subbands the delay estimation visits in one frame (one or, after the
// wrap, two runs of neighbours) and its constants, read once per frame.
struct DelayPlan
{
    int iSteps;
    T_FLOAT fDecay;
    T_FLOAT a;
    int c0;
    int piRunStart[2];
    int piRunLength[2];
};

// Switches of one frame, each read once.
struct FrameSwitches
{
    bool bShadow;
    bool bConvolution;
    bool bEchoSubtraction;
    bool bAdaptation;
    bool bNoiseest;
    bool bRad;
    bool bDelay;
    bool bLocalSpeech;
    bool bEnclosure;
    bool bCoupling;
    bool bStepsize;
    bool bResidual;
    DelayPlan sDelay;  // when bDelay
};

DelayPlan readDelayPlan(const tEc* ps)
{
    const int K = ps->iNumSubbands;
    DelayPlan d;
    int iSteps = TovixAlgCoreFieldLoad(&ps->iDelayEstNumSubbandsPerFrame);
    d.iSteps = iSteps < 0 ? 0 : (iSteps > K ? K : iSteps);
    d.fDecay = TovixAlgCoreFieldLoad(&ps->fDecayConstant);
    d.a = TovixAlgCoreFieldLoad(&ps->fSmoothingConstDelay);
    d.c0 = clampIndex(ps->iDelayEstSubbandIndex, K);
    // Runs of visited subbands: c0 + 1 .. K - 1, then from 0 on.
    const int kFirst = (d.c0 + 1) % K;
    const int iRun1 = d.iSteps < K - kFirst ? d.iSteps : K - kFirst;
    d.piRunStart[0] = kFirst;
    d.piRunStart[1] = 0;
    d.piRunLength[0] = iRun1;
    d.piRunLength[1] = d.iSteps - iRun1;
    return d;
}

FrameSwitches readSwitches(const tEc* ps)
{
    FrameSwitches w;
    w.bShadow = ps->bEnabledShadowFilters && TovixAlgCoreFieldLoad(&ps->bActiveShadowFilters);
    w.bConvolution = ps->bEnabledConvolution && TovixAlgCoreFieldLoad(&ps->bActiveConvolution);
    w.bEchoSubtraction = TovixAlgCoreFieldLoad(&ps->bActiveEchoSubtraction) != 0;
    w.bAdaptation = ps->bEnabledAdaptation && TovixAlgCoreFieldLoad(&ps->bActiveAdaptation);
    w.bNoiseest = ps->bEnabledNoiseest && TovixAlgCoreFieldLoad(&ps->bActiveNoiseest);
    w.bRad = ps->bEnabledRad && TovixAlgCoreFieldLoad(&ps->bActiveRad);
    w.bDelay = ps->bEnabledDelayEstimation && TovixAlgCoreFieldLoad(&ps->bActiveDelayEstimation);
    w.bLocalSpeech = ps->bEnabledLocalSpeechDetection && TovixAlgCoreFieldLoad(&ps->bActiveLocalSpeechDetection);
    w.bEnclosure = w.bShadow && ps->bEnabledEnclosureDislocationDetection &&
                   TovixAlgCoreFieldLoad(&ps->bActiveEnclosureDislocationDetection);
    w.bCoupling = ps->bEnabledStepsizeControl && ps->bEnabledCouplingFactors &&
                  TovixAlgCoreFieldLoad(&ps->bActiveCouplingFactors);
    w.bStepsize = ps->bEnabledStepsizeControl && ps->bEnabledStepsizeComp &&
                  TovixAlgCoreFieldLoad(&ps->bActiveStepsizeControl) && TovixAlgCoreFieldLoad(&ps->bActiveStepsizeComp);
    w.bResidual = TovixAlgCoreFieldLoad(&ps->bActiveResidualechoEstimation) != 0;
    if (w.bDelay)
        w.sDelay = readDelayPlan(ps);
    return w;
}

// Mel analysis of local speech for every microphone.
void localSpeech(tEc* ps, tTovixAlgCoreComplex** ppcMic)
{
    const int M = ps->iNumMics, K = ps->iNumSubbands, B = ps->iNumMelbands;
    const T_FLOAT fNoiseConst = TovixAlgCoreFieldLoad(&ps->fNoiseEstConstant);
    const T_FLOAT fMaxDist = TovixAlgCoreFieldLoad(&ps->fMaxDistanceIndB);
    const T_FLOAT w = TovixAlgCoreFieldLoad(&ps->fSmoothConstWt);
    const T_FLOAT v = TovixAlgCoreFieldLoad(&ps->fSmoothConstDelta);
    for (int i = 0; i < M; ++i)
    {
        TovixPal1DComplexAbsToDest(ps->ppcFilteredSignal[i], ps->pfTempAbs, K);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFilterbankEcho, ps->pfTempAbs, ps->ppfEstimatedEchoInMel[i]);
        TovixPal1DComplexAbsToDest(ppcMic[i], ps->pfTempAbs, K);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFilterbankMic, ps->pfTempAbs, ps->ppfMicrophoneInMel[i]);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFilterbankEcho, ps->psNoiseestLocal->ppfNoiseEstMag[i],
                                               ps->ppfNoiseEstMicInMel[i]);
        T_FLOAT fActive = 0.0f, fDist = 0.0f;
        for (int b = 0; b < B; ++b)
        {
            const T_FLOAT e = ps->ppfEstimatedEchoInMelLog[i][b] =
                20.0f * std::log10(ps->ppfEstimatedEchoInMel[i][b] + 1e-15f);
            const T_FLOAT y = ps->ppfMicrophoneInMelLog[i][b] = 20.0f * std::log10(ps->ppfMicrophoneInMel[i][b] + 1e-15f);
            ps->ppfNoiseEstMicInMelLog[i][b] = 20.0f * std::log10(ps->ppfNoiseEstMicInMel[i][b] + 1e-15f);
            if (ps->ppfMicrophoneInMel[i][b] > ps->ppfNoiseEstMicInMel[i][b] * fNoiseConst)
            {
                fActive += 1.0f;
                const T_FLOAT d = std::fabs(e - y);
                fDist += d < fMaxDist ? d : fMaxDist;
            }
        }
        fDist /= (fActive + 1e-15f);
        ps->pfNormalizedWeighting[i] =
            fActive / (static_cast<T_FLOAT>(B) + 1e-15f) * w + (1.0f - w) * ps->pfNormalizedWeighting[i];
        ps->pfDistanceDelta[i] = (fDist < fMaxDist ? fDist : fMaxDist) * v + (1.0f - v) * ps->pfDistanceDelta[i];
    }
    for (int i = 0; i < M; ++i)
        ps->pfResidualEchoOverEst[i] = 1.0f;
}

// One partition l of the search below: where |re| + |im| of pcH times
// fWeight exceeds pfMax, it becomes the maximum and l the partition (a bit
// select, so that the loop vectorises).
__attribute__((noinline)) void strongerPartition(const tTovixAlgCoreComplex* __restrict pcH, T_FLOAT* __restrict pfMax,
                                                 T_INT* __restrict piArg, int iCount, T_FLOAT fWeight, T_INT l)
{
    for (int c = 0; c < iCount; ++c)
    {
        const T_FLOAT v = (std::fabs(pcH[c].re) + std::fabs(pcH[c].im)) * fWeight;
        const T_FLOAT m = pfMax[c];
        const T_INT iMask = -static_cast<T_INT>(v > m);
        piArg[c] = (l & iMask) | (piArg[c] & ~iMask);
        pfMax[c] = v > m ? v : m;
    }
}

// Subbands searched side by side (a frame visits fs / ECSubbandLimitInHz of
// them: 40 at 44.1 kHz); each costs one call per partition.
enum { kDelaySearchWidth = 64 };

// For iCount neighbouring subbands from k0 (at most kDelaySearchWidth): the
// partition whose coefficient has the largest |re| + |im| times
// fDecay^(l+1), the first of equal maxima.
void strongestPartitions(tTovixAlgCoreComplex* const* ppcH, int k0, int iCount, int P, T_FLOAT fDecay,
                         T_INT* piArg)
{
    // The rows lie a partition apart and mostly outside the core's cache:
    // all of them are requested first, so that their fetches overlap instead
    // of each row waiting for its own.
    for (int l = 0; l < P; ++l)
    {
        const char* pcFirst = reinterpret_cast<const char*>(ppcH[l] + k0);
        const char* pcEnd = reinterpret_cast<const char*>(ppcH[l] + k0 + iCount);
        for (const char* pc = pcFirst; pc < pcEnd; pc += 64)
            __builtin_prefetch(pc);
        __builtin_prefetch(pcEnd - 1);
    }
    T_FLOAT pfMax[kDelaySearchWidth];
    for (int c = 0; c < iCount; ++c)
    {
        piArg[c] = 0;
        pfMax[c] = -1.0f;
    }
    T_FLOAT fWeight = fDecay;
    for (int l = 0; l < P; ++l)
    {
        strongerPartition(ppcH[l] + k0, pfMax, piArg, iCount, fWeight, l);
        fWeight *= fDecay;
    }
}

// Only subbands whose coupling factor lies below 0.3 move the delay: a
// chunk of visited subbands from k (at most kDelaySearchWidth) is searched
// from the first to the last of them, [*pc0, *pc1) (none: equal).
inline void delayChunk(const T_FLOAT* pfCoupling, int k, int iCount, int* pc0, int* pc1)
{
    int c0 = 0, c1 = iCount;
    while (c0 < c1 && !(pfCoupling[k + c0] < 0.3f))
        ++c0;
    while (c1 > c0 && !(pfCoupling[k + c1 - 1] < 0.3f))
        --c1;
    *pc0 = c0;
    *pc1 = c1;
}

// The strongest weighted partitions of pair (i, j) in the subbands this
// frame visits, by visit order in pppiDelayArg[i][j].  The convolution
// calls it right after its pass over the pair, while the filter is still in
// the cache; a step that changes the filter before the delay estimation
// clears ppbDelaySearched, and the estimation searches again.  The
// subbands of a frame are searched kDelaySearchWidth at a time, partition by
// partition; maxima and ties are those of a search subband by subband.
void searchDelayPair(tEc* ps, const DelayPlan& d, int i, int j)
{
    const int P = ps->iImpRespLengthInFrames;
    const T_FLOAT* pfCoupling = ps->pppfCouplingFactorsLspMic[i][j];
    T_INT* piArg = ps->pppiDelayArg[i][j];
    for (int r = 0; r < 2; ++r)
    {
        const int iBase = r == 0 ? 0 : d.piRunLength[0];
        for (int n0 = 0; n0 < d.piRunLength[r]; n0 += kDelaySearchWidth)
        {
            const int iCount = d.piRunLength[r] - n0 < kDelaySearchWidth ? d.piRunLength[r] - n0 : kDelaySearchWidth;
            int c0 = 0, c1 = 0;
            delayChunk(pfCoupling, d.piRunStart[r] + n0, iCount, &c0, &c1);
            if (c0 == c1)
                continue;
            strongestPartitions(ps->ppppcEstimatedFrequencyResponse[i][j], d.piRunStart[r] + n0 + c0, c1 - c0, P,
                                d.fDecay, piArg + iBase + n0 + c0);
        }
    }
    ps->ppbDelaySearched[i][j] = 1;
}

// Moves each pair's delay toward the partition of its strongest weighted
// coefficient, a few subbands per frame, in the order of the subbands.
void delayEstimation(tEc* ps, const DelayPlan& d)
{
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
    for (int i = 0; i < M; ++i)
    {
        for (int j = 0; j < R; ++j)
        {
            if (!ps->ppbDelaySearched[i][j])
                searchDelayPair(ps, d, i, j);
            T_FLOAT& fDelay = ps->ppfEstimatedDelayOfExcitationSignal[i][j];
            const T_FLOAT* pfCoupling = ps->pppfCouplingFactorsLspMic[i][j];
            const T_INT* piArg = ps->pppiDelayArg[i][j];
            for (int r = 0; r < 2; ++r)
            {
                const int iBase = r == 0 ? 0 : d.piRunLength[0];
                for (int n0 = 0; n0 < d.piRunLength[r]; n0 += kDelaySearchWidth)
                {
                    const int iCount =
                        d.piRunLength[r] - n0 < kDelaySearchWidth ? d.piRunLength[r] - n0 : kDelaySearchWidth;
                    const int k = d.piRunStart[r] + n0;
                    int c0 = 0, c1 = 0;
                    delayChunk(pfCoupling, k, iCount, &c0, &c1);
                    for (int c = c0; c < c1; ++c)
                        if (pfCoupling[k + c] < 0.3f)
                            fDelay += (static_cast<T_FLOAT>(piArg[iBase + n0 + c]) - fDelay) * d.a;
                }
            }
        }
    }
    // Every pair visited the same subbands; the last one is where the next
    // frame goes on.
    ps->iDelayEstSubbandIndex = d.iSteps > 0 ? (d.c0 + d.iSteps) % K : d.c0;
}

void enclosureDetection(tEc* ps)
{
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands, P = ps->iImpRespLengthInFrames;
    const int S = ps->iNumSubbandsShadowFilters;
    const bool bSoft = TovixAlgCoreFieldLoad(&ps->bActiveSoftRoomChangeDetection) != 0;
    const bool bHard = TovixAlgCoreFieldLoad(&ps->bActiveHardRoomChangeDetection) != 0;
    const T_FLOAT fSoftConst = TovixAlgCoreFieldLoad(&ps->fSoftEnclosureChangeConst);
    const T_FLOAT fHardConst = TovixAlgCoreFieldLoad(&ps->fHardEnclosureChangeConst);
    const T_FLOAT fSoftMax = TovixAlgCoreFieldLoad(&ps->fSoftEnclosureMaxIncrementPerFrame);
    const T_FLOAT fHardMax = TovixAlgCoreFieldLoad(&ps->fHardEnclosureMaxIncrementPerFrame);
    const T_FLOAT fSoftInc = TovixAlgCoreFieldLoad(&ps->fSoftEnclosureChangeIncrement);
    const T_FLOAT fHardInc = TovixAlgCoreFieldLoad(&ps->fHardEnclosureChangeIncrement);
    const T_FLOAT fReset = TovixAlgCoreFieldLoad(&ps->fShadowFiltersResetConst);
    const T_FLOAT fHardThr = TovixAlgCoreFieldLoad(&ps->fHardEnclosureThreshold);
    const T_FLOAT fSoftThr = TovixAlgCoreFieldLoad(&ps->fSoftEnclosureThreshold);
    const T_FLOAT fMaxC = TovixAlgCoreFieldLoad(&ps->fMaxCouplingFactorsValue);
    const T_FLOAT fMult = TovixAlgCoreFieldLoad(&ps->fSoftEnclosureChangeMultiplicative);
    T_FLOAT** ppfEs1 = ps->psNoiseestLocal->ppfSmoothedMag1;
    // A frame counts towards a reaction only when at least the configured
    // share of the shadow subbands shows the main filter behind (the
    // increments' per-frame maximum); a frame short of it ends the climb.
    // Without this the indicator, which nothing lowers but a shadow reset,
    // gathered single subbands over seconds of speech and reacted to them.
    const T_FLOAT fSoftCount = fSoftInc > 0.0f ? fSoftMax / fSoftInc : 0.0f;
    const T_FLOAT fHardCount = fHardInc > 0.0f ? fHardMax / fHardInc : 0.0f;
    for (int i = 0; i < M; ++i)
    {
        T_FLOAT& fDelta = ps->pfDeltaDislocationIndicator[i];
        T_FLOAT d = 0.0f;
        int nSoft = 0, nHard = 0;
        for (int s = 0; s < S; ++s)
        {
            const int ks = clampIndex(ps->piSubbandShadowFilters[s], K);
            T_FLOAT& fEsh = ps->ppfSmoothedErrorShadowFilters[i][s];
            const T_FLOAT fEm = ppfEs1[i][ks];
            // Only where a reference excites the subband: in a pause neither
            // filter adapts, and the two errors' ratio tells nothing of the
            // echo path.
            bool bExcited = false;
            for (int j = 0; j < R; ++j)
                bExcited = bExcited || ps->ppfRemoteVoiceActivity[j][ks] > 0.5f;
            if (bSoft && bExcited && fEm > fSoftConst * fEsh)
            {
                ++nSoft;
                if (d < fSoftMax)
                    d += fSoftInc;
            }
            if (bHard && bExcited && fEm > fHardConst * fEsh)
            {
                ++nHard;
                if (d < fHardMax)
                    d += fHardInc;
            }
            if (fEsh > fEm * fReset)
            {
                fEsh = fEm;
                fDelta = 0.0f;
                for (int j = 0; j < R; ++j)
                    for (int l = 0; l < P; ++l)
                        ps->ppppcEstimatedFrequencyResponseShadowFitlers[i][j][l][s] =
                            ps->ppppcEstimatedFrequencyResponse[i][j][l][ks];
            }
        }
        const bool bCounts = (bSoft && T_FLOAT(nSoft) >= fSoftCount) || (bHard && T_FLOAT(nHard) >= fHardCount);
        // After a hard reaction the indicator holds the threshold times its
        // factor; above the threshold (a factor above 1) it stays there,
        // without a further reaction, until a shadow filter falls behind
        // its main filter and clears it above.  Limiting it back to the
        // threshold would repeat the reaction every frame, and in a steady
        // room for ever: with the coupling factors reset every frame the
        // step sizes stay at their largest, the main filters never get
        // ahead of the shadow filters, and double talk drives them away.
        // A negative indicator (the hold-off after a soft reaction) is kept
        // by a frame that does not count.
        const bool bLatched = fDelta > fHardThr;
        if (!bLatched && bCounts)
            fDelta = fDelta + d < fHardThr ? fDelta + d : fHardThr;
        else if (!bLatched)
            fDelta = fDelta < 0.0f ? fDelta : 0.0f;
        if (bHard && !bLatched && fDelta >= fHardThr)
        {
            fDelta = fHardThr * TovixAlgCoreFieldLoad(&ps->fHardThresholdFactor);
            TovixPalSet1DFloatToValue(ps->ppfCouplingFactorsMic[i], K, ps->fCouplingFactorsMicIni);
            TovixPalSet2DFloatToValue(ps->pppfCouplingFactorsLspMic[i], R, K, ps->fCouplingFactorsLspIni);
        }
        if (bSoft && fDelta >= fSoftThr)
        {
            fDelta = fSoftThr * TovixAlgCoreFieldLoad(&ps->fSoftThresholdFactor);
            for (int k = 0; k < K; ++k)
            {
                const T_FLOAT c = ps->ppfCouplingFactorsMic[i][k] * fMult;
                ps->ppfCouplingFactorsMic[i][k] = c < fMaxC ? c : fMaxC;
            }
            for (int j = 0; j < R; ++j)
                for (int k = 0; k < K; ++k)
                {
                    const T_FLOAT c = ps->pppfCouplingFactorsLspMic[i][j][k] * fMult;
                    ps->pppfCouplingFactorsLspMic[i][j][k] = c < fMaxC ? c : fMaxC;
                }
        }
    }
}

void couplingFactors(tEc* ps)
{
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
    const bool bLsp = TovixAlgCoreFieldLoad(&ps->bAdaptiveCouplingLspMic) != 0;
    const bool bMic = TovixAlgCoreFieldLoad(&ps->bAdaptiveCouplingMic) != 0;
    const T_FLOAT fFall = TovixAlgCoreFieldLoad(&ps->fFallingTimConstCoupling);
    const T_FLOAT fRise = TovixAlgCoreFieldLoad(&ps->fRisingTimConstCoupling);
    const T_FLOAT fFallMic = TovixAlgCoreFieldLoad(&ps->fFallingTimConstCouplingMic);
    const T_FLOAT fRiseMic = TovixAlgCoreFieldLoad(&ps->fRisingTimConstCouplingMic);
    const T_FLOAT fSnr = TovixAlgCoreFieldLoad(&ps->fCouplingSnr);
    const T_FLOAT fMicSnr = TovixAlgCoreFieldLoad(&ps->fCouplingMicSnr);
    const T_FLOAT fMaxC = TovixAlgCoreFieldLoad(&ps->fMaxCouplingFactorsValue);
    const T_FLOAT fMaxCm = TovixAlgCoreFieldLoad(&ps->fMaxErrorCouplingFactorsValue);
    T_FLOAT** ppfEs1 = ps->psNoiseestLocal->ppfSmoothedMag1;
    T_FLOAT** ppfNl = ps->psNoiseestLocal->ppfNoiseEstMag;
    T_FLOAT** ppfXs = ps->psNoiseestRemote->ppfSmoothedMag;
    // The strongest remote activity per subband over the references (in
    // reference order, from 0), the same for every microphone: taken once,
    // reference by reference, in a loop that vectorises.
    T_FLOAT* __restrict pfActMax = ps->pfMaxRemoteActivity;
    if (bMic)
    {
        TovixPalSet1DFloatToZero(pfActMax, K);
        for (int j = 0; j < R; ++j)
        {
            const T_FLOAT* __restrict pfAct = ps->ppfRemoteVoiceActivity[j];
            for (int k = 0; k < K; ++k)
                pfActMax[k] = pfAct[k] > pfActMax[k] ? pfAct[k] : pfActMax[k];
        }
    }
    for (int i = 0; i < M; ++i)
    {
        if (bLsp)
        {
            for (int j = 0; j < R; ++j)
            {
                // The rule with selects instead of branches: the same
                // values, and the loop vectorises.
                T_FLOAT* __restrict pfC = ps->pppfCouplingFactorsLspMic[i][j];
                const T_FLOAT* __restrict pfAct = ps->ppfRemoteVoiceActivity[j];
                const T_FLOAT* __restrict pfEs1 = ppfEs1[i];
                const T_FLOAT* __restrict pfNl = ppfNl[i];
                const T_FLOAT* __restrict pfXs = ppfXs[j];
                for (int k = 0; k < K; ++k)
                {
                    const T_FLOAT c0 = pfC[k];
                    const bool bFall = pfEs1[k] <= c0 * pfXs[k];
                    const bool bRise = fSnr * pfNl[k] < pfEs1[k];
                    // c0 * 1 is c0: the product is taken in every subband.
                    const T_FLOAT c = c0 * (bFall ? fFall : (bRise ? fRise : 1.0f));
                    const T_FLOAT cl = c < fMaxC ? c : fMaxC;
                    pfC[k] = pfAct[k] > 0.5f ? cl : c0;
                }
            }
        }
        if (bMic)
        {
            // With selects instead of branches, as above.
            T_FLOAT* __restrict pfCm = ps->ppfCouplingFactorsMic[i];
            const T_FLOAT* __restrict pfDs = ps->ppfSmoothedEstEchocomponent[i];
            const T_FLOAT* __restrict pfNl = ppfNl[i];
            const T_FLOAT* __restrict pfEs1 = ppfEs1[i];
            for (int k = 0; k < K; ++k)
            {
                const T_FLOAT fDs = pfDs[k];
                const T_FLOAT c0 = pfCm[k];
                const T_FLOAT c = c0 * ((fDs * c0 < pfEs1[k]) ? fRiseMic : fFallMic);
                const T_FLOAT cl = c < fMaxCm ? c : fMaxCm;
                const bool bAdapt = (pfActMax[k] > 0.5f) & (fMicSnr * pfNl[k] < fDs);
                pfCm[k] = bAdapt ? cl : c0;
            }
        }
    }
}

void stepSizes(tEc* ps, T_FLOAT** ppfRres)
{
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
    const T_FLOAT fT60 = TovixAlgCoreFieldLoad(&ps->fT60Decay);
    const T_FLOAT fDecay = TovixAlgCoreFieldLoad(&ps->fFreqDecayParam);
    const bool bSmooth = TovixAlgCoreFieldLoad(&ps->bActiveFrequencySmoothingResidualEcho) != 0;
    const T_FLOAT fInvP = 1.0f / static_cast<T_FLOAT>(ps->iImpRespLengthInFrames);
    T_FLOAT** ppfEs1 = ps->psNoiseestLocal->ppfSmoothedMag1;
    // The RMS magnitude of each reference over the partitions (the same
    // for every microphone); a norm that is not positive gives 0.
    for (int j = 0; j < R; ++j)
    {
        T_FLOAT* __restrict pfPower = ps->pfPartitionSum;
        const T_FLOAT* __restrict pfNorm = ps->pppfSignalNorm[0][j];
        for (int k = 0; k < K; ++k)
            pfPower[k] = pfNorm[k] > 0.0f ? pfNorm[k] * fInvP : 0.0f;
        TovixPal1DFloatSqrtToDest(pfPower, ps->ppfExcitationSpan[j], K);
    }
    for (int i = 0; i < M; ++i)
    {
        T_FLOAT* pfTemp = ps->ppfResidualTemp[i];
        T_FLOAT* pfSm = ps->ppfTempSmoothedEcho[i];
        T_FLOAT* pfInst = ps->ppfTempInstantEcho[i];
        T_FLOAT* pfR = ppfRres[i];
        const T_FLOAT* pfCm = ps->ppfCouplingFactorsMic[i];
        for (int k = 0; k < K; ++k)
        {
            pfSm[k] = ps->ppfSmoothedEstEchocomponent[i][k] * pfCm[k];
            pfTemp[k] = 0.0f;
        }
        // The excitation of a reference is its smoothed magnitude at its
        // delay, but at least its RMS magnitude over the filter's partitions:
        // what is left of the echo is spread over all of them and stays while
        // the excitation is anywhere in the history.  With the delayed frame
        // alone the step size fell to nothing as soon as a syllable had
        // passed its delay, so the later partitions of a filter longer than
        // the room were adapted only while newer excitation covered their
        // error, and a filter of twice or four times the room's length was
        // still far from its matched figure after 20 s.
        for (int j = 0; j < R; ++j)
        {
            const T_FLOAT* pfXd = ps->pppfSmoothedDelayedExcitationSignals[i][j];
            const T_FLOAT* pfSpan = ps->ppfExcitationSpan[j];
            const T_FLOAT* pfC = ps->pppfCouplingFactorsLspMic[i][j];
            for (int k = 0; k < K; ++k)
                pfTemp[k] += (pfXd[k] > pfSpan[k] ? pfXd[k] : pfSpan[k]) * pfC[k];
        }
        for (int k = 0; k < K; ++k)
        {
            T_FLOAT r = fT60 * pfInst[k];
            r = pfSm[k] > r ? pfSm[k] : r;
            const T_FLOAT d = l1(ps->ppcFilteredSignal[i][k]) * pfCm[k];
            r = d > r ? d : r;
            r = pfTemp[k] > r ? pfTemp[k] : r;
            pfR[k] = r;
            pfInst[k] = r;
        }
        for (int k = 0; k < K; ++k)
        {
            const T_FLOAT t = pfTemp[k] > pfSm[k] ? pfTemp[k] : pfSm[k];
            pfTemp[k] = t;
            const T_FLOAT q = t / ppfEs1[i][k];
            T_FLOAT mu = q * q;
            // NaN (0/0) stops the adaptation rather than letting it run wild.
            if (!(mu >= 0.0f))
                mu = 0.0f;
            ps->ppfStepSizeMatrix[i][k] = mu > 1.0f ? 1.0f : mu;
        }
    }
    // Frequency smoothing of the residual echo (the stored estimate keeps
    // the unsmoothed value): each pass is a recursion over the subbands, run
    // for all microphones side by side.
    if (bSmooth)
    {
        for (int k = 1; k < K; ++k)
            for (int i = 0; i < M; ++i)
            {
                T_FLOAT* pfR = ppfRres[i];
                const T_FLOAT v = fDecay * pfR[k - 1];
                pfR[k] = v > pfR[k] ? v : pfR[k];
            }
        for (int k = K - 2; k >= 0; --k)
            for (int i = 0; i < M; ++i)
            {
                T_FLOAT* pfR = ppfRres[i];
                const T_FLOAT v = fDecay * pfR[k + 1];
                pfR[k] = v > pfR[k] ? v : pfR[k];
            }
    }
}

// The main filters' step sizes become 0 in every subband whose reference
// power over the filter's partitions (the NLMS norm) has collapsed against
// the smoothed reference magnitude (TovixAlgCoreSpeechenhIccCancNormCollapsed).
// A long filter's norm falls slowly enough that the test rarely holds (and
// it looks at the last few frames' worth only).
constexpr T_FLOAT kNormCollapseRatio = 0.1f;  // -10 dB
void holdWhereTheNormCollapsed(tEc* ps)
{
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
    const T_FLOAT fFrames = static_cast<T_FLOAT>(ps->iImpRespLengthInFrames);
    T_FLOAT** ppfXs = ps->psNoiseestRemote->ppfSmoothedMag;
    // The norms are the same for every microphone.
    for (int k = 0; k < K; ++k)
    {
        T_FLOAT fNorm = 0.0f, fSmoothed = 0.0f;
        for (int j = 0; j < R; ++j)
        {
            fNorm += ps->pppfSignalNorm[0][j][k];
            fSmoothed += ppfXs[j][k] * ppfXs[j][k];
        }
        if (TovixAlgCoreSpeechenhIccCancNormCollapsed(fNorm, fSmoothed, fFrames, kNormCollapseRatio))
            for (int i = 0; i < M; ++i)
                ps->ppfStepSizeMatrix[i][k] = 0.0f;
    }
}

// The partitions' own step sizes.  A filter normalised by the reference
// power over all its partitions adapts every partition by 1/P of the error:
// a filter four times the room's length moves its room part a quarter as far
// per frame as the matched filter and was still converging after 20 s (the
// office at 1,024 ms: 85 % of the matched figure).  Each partition's step
// is weighted by its share of the filter's magnitude (summed over the
// microphones and subbands of a reference) plus a floor of
// kPartitionWeightFloor times the mean, scaled to a mean of 1, and the
// update is normalised by the reference power weighted the same way: the
// partitions that carry the echo adapt about as fast as in a matched filter,
// the empty tail slower, and an all-zero filter (after a reset) adapts as
// before.  The floor keeps every partition free to grow when the echo path
// moves.  The magnitudes are refreshed for 1/kPartitionWeightSpread of the
// partitions per frame.
constexpr T_FLOAT kPartitionWeightFloor = 0.5f;
constexpr int kPartitionWeightSpread = 32;
void partitionWeights(tEc* ps)
{
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands, P = ps->iImpRespLengthInFrames;
    const int iCount = (P + kPartitionWeightSpread - 1) / kPartitionWeightSpread;
    for (int n = 0; n < iCount; ++n)
    {
        const int l = (ps->iPartitionCursor + n) % P;
        for (int j = 0; j < R; ++j)
        {
            // Per subband over the microphones first (a loop that vectorises),
            // then over the subbands.
            T_FLOAT* __restrict pfSum = ps->pfPartitionSum;
            TovixPalSet1DFloatToZero(pfSum, K);
            for (int i = 0; i < M; ++i)
            {
                const tTovixAlgCoreComplex* __restrict pcH = ps->ppppcEstimatedFrequencyResponse[i][j][l];
                for (int k = 0; k < K; ++k)
                    pfSum[k] += std::fabs(pcH[k].re) + std::fabs(pcH[k].im);
            }
            T_FLOAT fSum = 0.0f;
            for (int k = 0; k < K; ++k)
                fSum += pfSum[k];
            ps->ppfPartitionMagnitude[j][l] = fSum;
        }
    }
    ps->iPartitionCursor = (ps->iPartitionCursor + iCount) % P;
    for (int j = 0; j < R; ++j)
    {
        const T_FLOAT* pfMag = ps->ppfPartitionMagnitude[j];
        T_FLOAT* pfWeight = ps->ppfPartitionWeight[j];
        T_FLOAT fMean = 0.0f;
        for (int l = 0; l < P; ++l)
            fMean += pfMag[l];
        fMean /= static_cast<T_FLOAT>(P);
        // An empty (or non-finite) filter: every partition alike.
        if (!(fMean > 0.0f && fMean < 3.0e38f))
        {
            TovixPalSet1DFloatToValue(pfWeight, P, 1.0f);
            continue;
        }
        const T_FLOAT fScale = 1.0f / ((1.0f + kPartitionWeightFloor) * fMean);
        for (int l = 0; l < P; ++l)
            pfWeight[l] = (pfMag[l] + kPartitionWeightFloor * fMean) * fScale;
    }
}

// The control block between the shadow error and the adaptation; true when
// it produced a fresh residual echo estimate.
bool control(tEc* ps, const FrameSwitches& w, tTovixAlgCoreComplex** ppcMic, tTovixAlgCoreComplex** ppcRef,
             T_FLOAT** ppfRres, T_BOOL* pbRemoteActive)
{
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands, P = ps->iImpRespLengthInFrames;
    const int S = ps->iNumSubbandsShadowFilters;
    const int idx = ps->iSignalMatrixTimeFrameIndex;
    // 1. Noise estimation.
    if (w.bNoiseest)
    {
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseestRemote, ppcRef);
        TovixAlgCoreCommonNoiseestBasicExtendedProcess(ps->psNoiseestLocal, ps->ppcCompensatedInternal, ppcMic);
    }
    // 2. Local speech.
    if (ps->bEnabledLocalSpeechDetection)
    {
        if (w.bLocalSpeech)
            localSpeech(ps, ppcMic);
        else
            for (int i = 0; i < M; ++i)
                ps->pfResidualEchoOverEst[i] = 1.0f;
    }
    // 3. Delay.
    if (w.bDelay)
        delayEstimation(ps, w.sDelay);
    else
        TovixPalSet2DFloatToZero(ps->ppfEstimatedDelayOfExcitationSignal, M, R);
    // 4. Smoothed magnitudes.
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingConstSmMag);
    for (int i = 0; i < M; ++i)
    {
        for (int j = 0; j < R; ++j)
        {
            int c = idx - static_cast<int>(ps->ppfEstimatedDelayOfExcitationSignal[i][j] + 0.5f);
            c = ((c % P) + P) % P;
            const tTovixAlgCoreComplex* pcX = ps->pppcInputSignalMatrix[j][c];
            T_FLOAT* pf = ps->pppfSmoothedDelayedExcitationSignals[i][j];
            for (int k = 0; k < K; ++k)
                pf[k] += a * (l1(pcX[k]) + 1e-10f - pf[k]);
        }
        T_FLOAT* pf = ps->ppfSmoothedEstEchocomponent[i];
        for (int k = 0; k < K; ++k)
            pf[k] += a * (l1(ps->ppcFilteredSignal[i][k]) + 1e-10f - pf[k]);
        if (w.bShadow)
        {
            T_FLOAT* pfS = ps->ppfSmoothedErrorShadowFilters[i];
            for (int s = 0; s < S; ++s)
                pfS[s] += a * (l1(ps->ppcCompensatedOutShadowFilters[i][s]) + 1e-10f - pfS[s]);
        }
    }
    // 5. Remote activity.
    if (w.bRad)
    {
        int iCount = 0;
        T_FLOAT** ppfXs = ps->psNoiseestRemote->ppfSmoothedMag;
        T_FLOAT** ppfXn = ps->psNoiseestRemote->ppfNoiseEstMag;
        for (int j = 0; j < R; ++j)
            for (int k = 0; k < K; ++k)
            {
                const bool bOn = !(ppfXs[j][k] <= ps->pfRadMinSnr[k] * ppfXn[j][k]);
                ps->ppfRemoteVoiceActivity[j][k] = bOn ? 1.0f : 0.0f;
                iCount += bOn ? 1 : 0;
            }
        if (iCount > TovixAlgCoreFieldLoad(&ps->iRadMinActiveSubbands))
            *pbRemoteActive = 1;
    }
    else
    {
        TovixPalSet2DFloatToValue(ps->ppfRemoteVoiceActivity, R, K, 1.0f);
    }
    // 6. Shadow step sizes.
    if (w.bShadow)
    {
        const T_FLOAT mu = TovixAlgCoreFieldLoad(&ps->fShadowFiltersStepsize);
        for (int s = 0; s < S; ++s)
        {
            const int ks = clampIndex(ps->piSubbandShadowFilters[s], K);
            T_FLOAT fAct = 0.0f;
            for (int j = 0; j < R; ++j)
                fAct = ps->ppfRemoteVoiceActivity[j][ks] > fAct ? ps->ppfRemoteVoiceActivity[j][ks] : fAct;
            for (int i = 0; i < M; ++i)
                ps->ppfStepSizeMatrixShadowFilters[i][s] = mu * fAct;
        }
    }
    // 7. Any-reference activity.
    if (ps->bEnabledStepsizeControl && ps->bEnabledRad)
    {
        for (int k = 0; k < K; ++k)
        {
            bool bAny = false;
            for (int j = 0; j < R; ++j)
                bAny = bAny || ps->ppfRemoteVoiceActivity[j][k] == 1.0f;
            ps->pfNlmsTemp2[k] = bAny ? 1.0f : 0.0f;
        }
    }
    // 8. Enclosure dislocation.
    if (w.bEnclosure)
        enclosureDetection(ps);
    // 9. Coupling factors.
    if (w.bCoupling)
        couplingFactors(ps);
    // 10. Step sizes and residual echo.
    if (w.bStepsize)
    {
        stepSizes(ps, ppfRres);
        return true;
    }
    return false;
}

// Row ranges of a command index: -1 is all of 0 .. n-1.
inline void indexRange(T_INT i, int n, int* piFirst, int* piEnd)
{
    *piFirst = i < 0 ? 0 : i;
    *piEnd = i < 0 ? n : i + 1;
}

void reaction(tEc* ps, int i, T_INT iReaction)
{
    const int R = ps->iNumRefs, K = ps->iNumSubbands, P = ps->iImpRespLengthInFrames;
    const int S = ps->iNumSubbandsShadowFilters;
    switch (iReaction)
    {
    case TOVIX_ECHOCANC_REACTION_SOFT:
    {
        const T_FLOAT f = TovixAlgCoreFieldLoad(&ps->fSoftEnclosureChangeMultiplicative);
        TovixPalMult1DFloatWithScalar(ps->ppfCouplingFactorsMic[i], f, K);
        for (int j = 0; j < R; ++j)
            TovixPalMult1DFloatWithScalar(ps->pppfCouplingFactorsLspMic[i][j], f, K);
        break;
    }
    case TOVIX_ECHOCANC_REACTION_HARD:
        if (ps->pfDeltaDislocationIndicator != nullptr)
            ps->pfDeltaDislocationIndicator[i] = 0.0f;
        TovixPalSet1DFloatToValue(ps->ppfCouplingFactorsMic[i], K, ps->fCouplingFactorsMicIni);
        TovixPalSet2DFloatToValue(ps->pppfCouplingFactorsLspMic[i], R, K, ps->fCouplingFactorsLspIni);
        break;
    case TOVIX_ECHOCANC_REACTION_SHADOW_RESTART:
        if (!ps->bEnabledShadowFilters)
            break;
        for (int s = 0; s < S; ++s)
        {
            const int ks = clampIndex(ps->piSubbandShadowFilters[s], K);
            ps->ppfSmoothedErrorShadowFilters[i][s] = ps->psNoiseestLocal->ppfSmoothedMag1[i][ks];
            for (int j = 0; j < R; ++j)
                for (int l = 0; l < P; ++l)
                    ps->ppppcEstimatedFrequencyResponseShadowFitlers[i][j][l][s] =
                        ps->ppppcEstimatedFrequencyResponse[i][j][l][ks];
        }
        break;
    default:
        break;
    }
}

void applyCommand(void* pvOwner, T_INT iCode, const void* pvPayload, T_INT iBytes)
{
    tEc* ps = static_cast<tEc*>(pvOwner);
    tCommand c{};
    if (iBytes != static_cast<T_INT>(sizeof(c)))
        return;
    std::memcpy(&c, pvPayload, sizeof(c));
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
    int i0, i1, j0, j1;
    indexRange(c.iMic, M, &i0, &i1);
    switch (iCode)
    {
    case kCommandReset:
        TovixAlgCoreSpeechenhIccEchocancReset(ps);
        break;
    case kCommandStepSizes:
        for (int i = i0; i < i1; ++i)
            TovixPalSet1DFloatToValue(ps->ppfStepSizeMatrix[i], K, c.fValue);
        break;
    case kCommandCouplingLspMic:
        indexRange(c.iIndex, R, &j0, &j1);
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j)
                TovixPalSet1DFloatToValue(ps->pppfCouplingFactorsLspMic[i][j], K, c.fValue);
        break;
    case kCommandCouplingMic:
        for (int i = i0; i < i1; ++i)
            TovixPalSet1DFloatToValue(ps->ppfCouplingFactorsMic[i], K, c.fValue);
        break;
    case kCommandReaction:
        for (int i = i0; i < i1; ++i)
            reaction(ps, i, c.iIndex);
        break;
    case kCommandRadMinSnr:
        TovixPalSet1DFloatToValue(ps->pfRadMinSnr, K, c.fValue);
        break;
    case kCommandEnclosureFrames:
    {
        const T_FLOAT S = static_cast<T_FLOAT>(ps->iNumSubbandsShadowFilters);
        const T_FLOAT F = static_cast<T_FLOAT>(c.iCount);
        if (c.iIndex != 0)
        {
            TovixAlgCoreFieldStore(&ps->iHardEnclosureNumFrames, c.iCount);
            TovixAlgCoreFieldStore(&ps->fHardEnclosureThreshold, S * ps->fHardEnclosureChangeIncrement *
                                                                     ps->fHardEnclosureNumSubbandsInPercent / 100.0f * F);
        }
        else
        {
            TovixAlgCoreFieldStore(&ps->iSoftEnclosureNumFrames, c.iCount);
            TovixAlgCoreFieldStore(&ps->fSoftEnclosureThreshold, S * ps->fSoftEnclosureChangeIncrement *
                                                                     ps->fSoftEnclosureNumSubbandsInPercent / 100.0f * F);
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

void TovixAlgCoreSpeechenhIccEchocancProcess(tTovixAlgCoreSpeechenhIccEchocanc* ps, tTovixAlgCoreComplex** ppcMic,
                                             tTovixAlgCoreComplex** ppcRef, tTovixAlgCoreComplex** ppcOut,
                                             T_FLOAT** ppfResidualEcho, T_BOOL* pbRemoteActive)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands, P = ps->iImpRespLengthInFrames;
    const int S = ps->iNumSubbandsShadowFilters;
    // 0. Commands posted since the last frame, whole, before anything reads
    // the state they change.
    TovixAlgCoreCommandMailboxRun(&ps->sCommands, applyCommand, ps);
    const int idx = clampIndex(ps->iSignalMatrixTimeFrameIndex, P);
    ps->iSignalMatrixTimeFrameIndex = idx;
    const FrameSwitches w = readSwitches(ps);
    const T_INT* piMap = ps->piSubbandShadowFilters;

    // 1. Reference history and its power over the last P frames.  The power
    // is summed afresh from the history every frame (R P K products, small
    // beside the convolution): a running sum that subtracts the oldest
    // spectrum keeps a rounding residue of the loud frames after a loud-to-
    // quiet step (80 dB down it exceeds the true power and can turn
    // negative), and the shadow filters normalise with it down to 1e-10.
    // The same power with the partitions' step-size weights normalises the
    // main filters' update (partitionWeights).
    // Each slot's power is kept beside it (taken once, when the slot is
    // written), so the sums read half the bytes and multiply only by the
    // weights.
    partitionWeights(ps);
    for (int j = 0; j < R; ++j)
    {
        TovixPalCopy1DComplex(ppcRef[j], ps->pppcInputSignalMatrix[j][idx], K);
        {
            const tTovixAlgCoreComplex* __restrict pcX = ps->pppcInputSignalMatrix[j][idx];
            T_FLOAT* __restrict pfQ = ps->pppfInputPower[j][idx];
            for (int k = 0; k < K; ++k)
                pfQ[k] = pcX[k].re * pcX[k].re + pcX[k].im * pcX[k].im;
        }
        T_FLOAT* __restrict pfNorm = ps->pppfSignalNorm[0][j];
        T_FLOAT* __restrict pfWNorm = ps->pppfWeightedNorm[0][j];
        T_FLOAT* const* ppfQ = ps->pppfInputPower[j];
        // The slots' weights, in slot order.
        T_FLOAT* pfW = ps->pfSlotWeight;
        for (int c = 0; c < P; ++c)
            pfW[c] = ps->ppfPartitionWeight[j][((idx - c) % P + P) % P];
        // Eight subbands at a time, their sums in registers over the slots
        // (in slot order, from zero, as a pass per slot adds them).
        int k = 0;
#if defined(__SSE2__)
        for (; k + 8 <= K; k += 8)
        {
            __m128 n0 = _mm_setzero_ps(), n1 = _mm_setzero_ps();
            __m128 w0 = _mm_setzero_ps(), w1 = _mm_setzero_ps();
            for (int c = 0; c < P; ++c)
            {
                const __m128 q0 = _mm_loadu_ps(ppfQ[c] + k), q1 = _mm_loadu_ps(ppfQ[c] + k + 4);
                const __m128 fW = _mm_set1_ps(pfW[c]);
                n0 = _mm_add_ps(n0, q0);
                n1 = _mm_add_ps(n1, q1);
                w0 = _mm_add_ps(w0, _mm_mul_ps(fW, q0));
                w1 = _mm_add_ps(w1, _mm_mul_ps(fW, q1));
            }
            _mm_storeu_ps(pfNorm + k, n0);
            _mm_storeu_ps(pfNorm + k + 4, n1);
            _mm_storeu_ps(pfWNorm + k, w0);
            _mm_storeu_ps(pfWNorm + k + 4, w1);
        }
#endif
        for (; k < K; ++k)
        {
            T_FLOAT fN = 0.0f, fWN = 0.0f;
            for (int c = 0; c < P; ++c)
            {
                fN += ppfQ[c][k];
                fWN += pfW[c] * ppfQ[c][k];
            }
            pfNorm[k] = fN;
            pfWNorm[k] = fWN;
        }
        for (int i = 1; i < M; ++i)
        {
            TovixPalCopy1DFloat(pfNorm, ps->pppfSignalNorm[i][j], K);
            TovixPalCopy1DFloat(pfWNorm, ps->pppfWeightedNorm[i][j], K);
        }
    }

    // 2. Convolution.
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < R; ++j)
            ps->ppbDelaySearched[i][j] = 0;
    tTovixAlgCoreProfilerScope sConvolution(ps->psProfilerConvolution);
    if (w.bConvolution)
    {
        TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignal, M, K);
        if (w.bShadow)
            TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignalShadowFilters, M, S);
        // Reference by reference, so that one reference's history stays in
        // the cache for all microphones (each microphone's sums still run
        // over the references in order).
        for (int j = 0; j < R; ++j)
            for (int i = 0; i < M; ++i)
            {
                // The magnitude sums of the emergency check (step 5) come with
                // the convolution's pass over the filter; step 4 redoes the
                // bins it attenuates.
                if (TovixAlgCoreFieldLoad(&ps->ppbActiveConvolution[i][j]))
                    convolveWithMagnitude(ps->pppcInputSignalMatrix[j], ps->ppppcEstimatedFrequencyResponse[i][j],
                                          ps->ppcFilteredSignal[i], idx, P, K, ps->pcNlmsTemp3,
                                          ps->pppfFilterMagnitude[i][j]);
                else
                    filterMagnitude(ps->ppppcEstimatedFrequencyResponse[i][j], ps->pppfFilterMagnitude[i][j], P, K);
                if (w.bDelay)
                    searchDelayPair(ps, w.sDelay, i, j);
                if (w.bShadow)
                    TovixAlgCoreCommonConvAccumulatePartitionsStep(
                        ps->pppcInputSignalMatrix[j], ps->ppppcEstimatedFrequencyResponseShadowFitlers[i][j],
                        ps->ppcFilteredSignalShadowFilters[i], idx, P, P, S, 1, piMap);
            }
    }
    else
    {
        TovixPalSet2DComplexToZero(ps->ppcFilteredSignal, M, K);
        if (w.bShadow)
            TovixPalSet2DComplexToZero(ps->ppcFilteredSignalShadowFilters, M, S);
    }
    sConvolution.Stop();

    // 3. Error.
    for (int i = 0; i < M; ++i)
        for (int k = 0; k < K; ++k)
        {
            ps->ppcCompensatedInternal[i][k].re = ppcMic[i][k].re - ps->ppcFilteredSignal[i][k].re;
            ps->ppcCompensatedInternal[i][k].im = ppcMic[i][k].im - ps->ppcFilteredSignal[i][k].im;
        }

    // 4. Output with the divergence guard: a bin whose smoothed error stays
    // above the smoothed microphone is watched; while watched it passes the
    // microphone.  Whether the filter itself has gone wrong is judged over
    // the time it covers: the smoothed magnitudes follow a few frames, and
    // where the room's echo has died away after a syllable a filter longer
    // than the room still carries the small residual of its later
    // partitions, above the quiet microphone for many frames, without any
    // divergence.  Counting those frames attenuated a long filter over and
    // over, and with its step sizes held low by the coupling factors it
    // never came back (a 256 ms filter in a 128 ms room cancelled 10 dB
    // instead of 31).  So a watched bin counts towards the attenuation only
    // while its error power over the filter's length lies the same margin
    // above the microphone's, and a bin whose error power over the filter's
    // length exceeds the microphone's (the filter makes it worse, which local
    // speech never does) has its error coupling started again from its value
    // after a reset: the step size it holds low would keep a filter that no
    // longer matches its echo path from adapting (without the hard
    // room-change reaction it never got back after a path change).  Powers
    // below kGuardPowerFloor (silence, the tiny noise of an idle bin) decide
    // nothing.
    if (w.bEchoSubtraction)
    {
        const T_FLOAT fMaxDelta = TovixAlgCoreFieldLoad(&ps->fMaxDeltaInputOutput);
        const T_INT iInc = TovixAlgCoreFieldLoad(&ps->iIncrementConstantErrorCounter);
        const T_INT iDec = TovixAlgCoreFieldLoad(&ps->iDecrementConstantErrorCounter);
        const T_INT iMax = TovixAlgCoreFieldLoad(&ps->iMaxErrors);
        const T_FLOAT fAtt = TovixAlgCoreFieldLoad(&ps->fAttenuationConstant);
        const T_FLOAT fSpan = 1.0f / static_cast<T_FLOAT>(P);
        const T_FLOAT fStartMic =
            TovixAlgCoreMathDbToLinear(TovixAlgCoreFieldLoad(&ps->fCouplingMicStartValueAfterResetdB));
        // Where the hard room-change reaction can run, the shadow filters
        // find a filter that no longer matches and start all its coupling
        // factors again; the guard does it only without them.
        const bool bRestart =
            !(w.bShadow && w.bEnclosure && TovixAlgCoreFieldLoad(&ps->bActiveHardRoomChangeDetection));
        T_FLOAT** ppfEerr = ps->psNoiseestLocal->ppfSmoothedMag1;
        T_FLOAT** ppfYmag = ps->psNoiseestLocal->ppfSmoothedMag2;
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
            {
                const tTovixAlgCoreComplex& e = ps->ppcCompensatedInternal[i][k];
                const tTovixAlgCoreComplex& y = ppcMic[i][k];
                T_FLOAT& fErrPower = ps->ppfGuardErrorPower[i][k];
                T_FLOAT& fMicPower = ps->ppfGuardMicPower[i][k];
                fErrPower += fSpan * (e.re * e.re + e.im * e.im - fErrPower);
                fMicPower += fSpan * (y.re * y.re + y.im * y.im - fMicPower);
                T_INT& iCount = ps->ppiDivergenceCounter[i][k];
                if (ppfEerr[i][k] / ppfYmag[i][k] <= fMaxDelta)
                {
                    ppcOut[i][k] = e;
                    iCount -= iDec;
                    if (iCount < 1)
                        iCount = 0;
                    continue;
                }
                ppcOut[i][k] = y;
                if (bRestart && fErrPower > fMicPower + kGuardPowerFloor)
                    ps->ppfCouplingFactorsMic[i][k] = fStartMic;
                if (!(fErrPower > fMaxDelta * fMaxDelta * fMicPower + kGuardPowerFloor))
                    continue;
                iCount += iInc;
                if (iCount > iMax)
                {
                    iCount = 0;
                    for (int j = 0; j < R; ++j)
                    {
                        ps->ppbDelaySearched[i][j] = 0;
                        T_FLOAT fSum = 0.0f;
                        for (int l = 0; l < P; ++l)
                        {
                            tTovixAlgCoreComplex& c = ps->ppppcEstimatedFrequencyResponse[i][j][l][k];
                            c.re *= fAtt;
                            c.im *= fAtt;
                            fSum += std::fabs(c.re) + std::fabs(c.im);
                        }
                        ps->pppfFilterMagnitude[i][j][k] = fSum;
                    }
                }
            }
    }
    else
    {
        for (int i = 0; i < M; ++i)
            TovixPalCopy1DComplex(ppcMic[i], ppcOut[i], K);
    }

    // 5. Emergency clear of bins whose filter magnitude ran away.  The sums
    // were taken with the convolution (and redone where step 4 attenuated);
    // without the convolution they are taken here.
    const T_FLOAT fEmergency = TovixAlgCoreFieldLoad(&ps->fEmergancyThreshold);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < R; ++j)
        {
            tTovixAlgCoreComplex** ppcH = ps->ppppcEstimatedFrequencyResponse[i][j];
            const T_FLOAT* pfSum = ps->pppfFilterMagnitude[i][j];
            if (!w.bConvolution)
                filterMagnitude(ppcH, ps->pppfFilterMagnitude[i][j], P, K);
            // NaN counts as run away too.  A pass that vectorises finds
            // whether any bin ran away; only then are they cleared.
            int iAny = 0;
            for (int k = 0; k < K; ++k)
                iAny |= !(pfSum[k] <= fEmergency);
            if (iAny != 0)
            {
                ps->ppbDelaySearched[i][j] = 0;
                for (int k = 0; k < K; ++k)
                    if (!(pfSum[k] <= fEmergency))
                        for (int l = 0; l < P; ++l)
                            ppcH[l][k] = tTovixAlgCoreComplex{0.0f, 0.0f};
            }
        }

    // 6. Shadow error.
    if (w.bShadow)
        for (int i = 0; i < M; ++i)
            for (int s = 0; s < S; ++s)
            {
                const int ks = clampIndex(piMap[s], K);
                ps->ppcCompensatedOutShadowFilters[i][s].re = ppcMic[i][ks].re - ps->ppcFilteredSignalShadowFilters[i][s].re;
                ps->ppcCompensatedOutShadowFilters[i][s].im = ppcMic[i][ks].im - ps->ppcFilteredSignalShadowFilters[i][s].im;
            }

    // 7. Control.
    tTovixAlgCoreProfilerScope sControl(ps->psProfilerControl);
    const bool bFresh = control(ps, w, ppcMic, ppcRef, ppfResidualEcho, pbRemoteActive);
    ps->bResidualEchoFresh = bFresh ? 1 : 0;
    sControl.Stop();

    // 8. Overestimation of a fresh residual echo estimate only (an old one
    // would grow every frame).
    if (w.bLocalSpeech)
    {
        const T_FLOAT fNoSpeechThr = TovixAlgCoreFieldLoad(&ps->fEchoOverEstNoSpeechThreshold);
        const T_FLOAT fPartialThr = TovixAlgCoreFieldLoad(&ps->fEchoOverEstPartialThreshold);
        for (int i = 0; i < M; ++i)
        {
            T_FLOAT f;
            if (fNoSpeechThr > ps->pfNormalizedWeighting[i])
                f = TovixAlgCoreFieldLoad(&ps->fEchoOverEstNoSpeech);
            else if (ps->pfDistanceDelta[i] > fPartialThr)
                f = TovixAlgCoreFieldLoad(&ps->fEchoOverEstPartial);
            else
                f = TovixAlgCoreFieldLoad(&ps->fEchoOverEstFull);
            ps->pfResidualEchoOverEst[i] = f;
            if (bFresh)
                TovixPalMult1DFloatWithScalar(ppfResidualEcho[i], f, K);
        }
    }
    // 9.
    if (!w.bResidual)
        for (int i = 0; i < M; ++i)
            TovixPalSet1DFloatToZero(ppfResidualEcho[i], K);

    // 10. Adaptation.
    tTovixAlgCoreProfilerScope sAdaptation(ps->psProfilerAdaptation);
    if (ps->bEnabledStepsizeControl && ps->bEnabledRad)
    {
        for (int i = 0; i < M; ++i)
            TovixPalMult1DFloatWith1DFloat(ps->pfNlmsTemp2, ps->ppfStepSizeMatrix[i], K);
        holdWhereTheNormCollapsed(ps);
        if (w.bShadow)
            for (int i = 0; i < M; ++i)
                for (int s = 0; s < S; ++s)
                    ps->ppfStepSizeMatrixShadowFilters[i][s] *= ps->pfNlmsTemp2[clampIndex(piMap[s], K)];
    }
    if (w.bAdaptation)
        TovixAlgCoreCommonNlmsUpdatePartitionWeighted(
            ps->pppcInputSignalMatrix, ps->ppppcEstimatedFrequencyResponse, ps->ppcCompensatedInternal,
            ps->ppfStepSizeMatrix, R, M, K, ps->pppfWeightedNorm, idx, P, ps->pcNlmsTemp1, ps->pfNlmsTemp2,
            ps->ppbActiveAdaptation, ps->ppfPartitionWeight);
    if (w.bShadow)
        TovixAlgCoreCommonNlmsUpdateWeighted(ps->pppcInputSignalMatrix, ps->ppppcEstimatedFrequencyResponseShadowFitlers,
                                             ps->ppcCompensatedOutShadowFilters, ps->ppfStepSizeMatrixShadowFilters, R,
                                             M, S, ps->pppfSignalNorm, idx, P, ps->pcNlmsTemp1, ps->pfNlmsTemp2,
                                             ps->pcNlmsTemp3, piMap);
    sAdaptation.Stop();

    // 11.
    ps->iSignalMatrixTimeFrameIndex = (idx + 1) % P;
}

// ------------------------------------------------------------- commands

namespace
{

// iTarget >= 0: a value for one filter, microphone or detection, whose newer
// edits replace it while it waits; -1: a command of its own (a reset, a
// reaction, a value for every microphone or reference), which also keeps
// later values from being merged into earlier ones across it.
int post(tEc* ps, int iCode, T_INT iTarget, T_INT iMic, T_INT iIndex, T_INT iCount, T_FLOAT fValue)
{
    if (ps == nullptr || iMic < -1 || iMic >= ps->iNumMics)
        return -1;
    const tCommand c{iMic, iIndex, iCount, fValue};
    return TovixAlgCoreCommandMailboxPostLatest(&ps->sCommands, iCode, iTarget, c);
}

}  // namespace

int TovixAlgCoreSpeechenhIccEchocancPostReset(tTovixAlgCoreSpeechenhIccEchocanc* ps)
{
    return post(ps, kCommandReset, -1, -1, 0, 0, 0.0f);
}

int TovixAlgCoreSpeechenhIccEchocancPostRadMinSnr(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_FLOAT fValue)
{
    return post(ps, kCommandRadMinSnr, 0, -1, 0, 0, fValue);
}

int TovixAlgCoreSpeechenhIccEchocancPostStepSizes(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_INT iMic, T_FLOAT fValue)
{
    return post(ps, kCommandStepSizes, iMic, iMic, 0, 0, fValue);
}

int TovixAlgCoreSpeechenhIccEchocancPostCouplingLspMic(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_INT iMic, T_INT iRef,
                                                       T_FLOAT fValue)
{
    if (ps == nullptr || iRef < -1 || iRef >= ps->iNumRefs)
        return -1;
    const T_INT iTarget = iMic >= 0 && iRef >= 0 ? iMic * ps->iNumRefs + iRef : -1;
    return post(ps, kCommandCouplingLspMic, iTarget, iMic, iRef, 0, fValue);
}

int TovixAlgCoreSpeechenhIccEchocancPostCouplingMic(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_INT iMic,
                                                    T_FLOAT fValue)
{
    return post(ps, kCommandCouplingMic, iMic, iMic, 0, 0, fValue);
}

int TovixAlgCoreSpeechenhIccEchocancPostReaction(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_INT iMic, T_INT iReaction)
{
    if (iReaction < TOVIX_ECHOCANC_REACTION_SOFT || iReaction > TOVIX_ECHOCANC_REACTION_SHADOW_RESTART)
        return -1;
    return post(ps, kCommandReaction, -1, iMic, iReaction, 0, 0.0f);
}

int TovixAlgCoreSpeechenhIccEchocancPostEnclosureFrames(tTovixAlgCoreSpeechenhIccEchocanc* ps, T_BOOL bHard,
                                                        T_INT iFrames)
{
    return post(ps, kCommandEnclosureFrames, bHard ? 1 : 0, -1, bHard ? 1 : 0, iFrames, 0.0f);
}
