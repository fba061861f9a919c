/*
 * Decides per frame how the noise cancellation adapts and how much noise remains for the
 * suppression. Smoothed magnitudes feed a slowly rising background estimate, this feeds models of
 * the sensor noise, and the models decide the adaptation switches, step sizes and output weights,
 * so the numbered steps of the frame depend on their order. The noise-model settings reach the
 * frames as a complete set: a publish call builds it from the editable fields and hands it over,
 * and the next frame picks it up. Other settings are loaded directly from the instance during the
 * frame.
 */
#include "core/medsigpro/mesigpro_noisered_control.h"

#include <cmath>

#include "core/medsigpro/mesigpro_level.h"
#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigproNoiseredControl tCtl;
typedef tTovixAlgCoreComplex tCx;

const char kFileName[] = "medsigpro_mesigpro.ini";
// The counter is only compared with iNumStartupFrames, so it may stop here instead of overflowing.
// A start-up longer than this would never end.
const int kMaxFrameCounter = 100000;

// Stored defaults that the file gives in dB, dB/s or as a rate are set by
// setStoredDefaults (they are linear factors and per-frame constants here).
#define NI ps->iNumMe
#define NJ ps->iNumRef
// No entry carries a default, so the fields must hold their stored defaults before the table is
// read. The fields copied by buildSet reach the frames only with the next published set, the
// others as soon as a frame loads them.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCtl, iNumStartupFrames, "iNumStartupFrames").min(0),
    TOVIX_PARAM(tCtl, fSmoothingTimeFast, "fSmoothingTimeFast").smoothing(),
    TOVIX_PARAM(tCtl, fSmoothingTimeSlow, "fSmoothingTimeSlow").smoothing(),
    TOVIX_PARAM(tCtl, fSmoothingThreshold, "fSmoothingThreshold").db(),
    TOVIX_PARAM(tCtl, fBackgroundNoiseIncFactor, "fBackgroundNoiseIncFactor"),
    TOVIX_PARAM(tCtl, fBackgroundNoiseFreqSmoothFactor1, "fBackgroundNoiseFreqSmoothFactor1"),
    TOVIX_PARAM(tCtl, fBackgroundNoiseFreqSmoothFactor2, "fBackgroundNoiseFreqSmoothFactor2"),
    TOVIX_PARAM(tCtl, fBackgroundNoiseFreqSmoothFactor2Thres, "fBackgroundNoiseFreqSmoothFactor2Thres"),
    TOVIX_PARAM(tCtl, fBackgroundNoiseThresholdMin, "fBackgroundNoiseThresholdMin").db(),
    TOVIX_PARAM(tCtl, fBackgroundNoiseThresholdHigh, "fBackgroundNoiseThresholdHigh").db(),
    TOVIX_PARAM(tCtl, fBackgroundNoiseOverest, "fBackgroundNoiseOverest").db(),
    TOVIX_PARAM(tCtl, fBackgroundMEIncFactor, "fBackgroundMEIncFactor"),
    TOVIX_PARAM(tCtl, fBackgroundMEFreqSmoothFactor2Thres, "fBackgroundMEFreqSmoothFactor2Thres"),
    TOVIX_PARAM(tCtl, fBackgroundMEFreqSmoothFactor1, "fBackgroundMEFreqSmoothFactor1"),
    TOVIX_PARAM(tCtl, fBackgroundMEFreqSmoothFactor2, "fBackgroundMEFreqSmoothFactor2"),
    TOVIX_PARAM(tCtl, fBackgroundMEThresholdMin, "fBackgroundMEThresholdMin").db(),
    TOVIX_PARAM(tCtl, fBackgroundMEOverest, "fBackgroundMEOverest").db(),
    TOVIX_PARAM_ARRAY(tCtl, peStepsizeEstType, "peStepsizeEstTypeME%d", NI),
    TOVIX_PARAM_ARRAY(tCtl, peDoubleExDetType, "peDoubleExDetTypeME%d", NI),
    TOVIX_PARAM_ARRAY(tCtl, peMENoiseEstType, "peMENoiseEstTypeME%d", NI),
    TOVIX_PARAM_ARRAY(tCtl, peSigRefNoiseEstType, "peSigRefNoiseEstTypeME%d", NI),
    TOVIX_PARAM_ARRAY(tCtl, piMaxFreqBinMe, "piMaxFreqBinMeME%d", NI),
    TOVIX_PARAM_ARRAY(tCtl, piMinFreqBinMe, "piMinFreqBinMeME%d", NI),
    TOVIX_PARAM_ARRAY(tCtl, piMinFreqBinSigRef, "piMinFreqBinSigRefME%d", NI),
    TOVIX_PARAM_ARRAY(tCtl, piMaxFreqBinSigRef, "piMaxFreqBinSigRefME%d", NI),
    TOVIX_PARAM_ARRAY(tCtl, pfNoiseScalingFactorME, "pfNoiseScalingFactorMEME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pfNoiseScalingFactorSigRef, "pfNoiseScalingFactorSigRefME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pfNoiseScalingFactorME2, "pfNoiseScalingFactorME2ME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pfNoiseScalingFactorSigRef2, "pfNoiseScalingFactorSigRef2ME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pfNoiseQSigRef, "pfNoiseQSigRefME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pfNoisefrSigRef, "pfNoisefrSigRefME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pfNoiseQMe, "pfNoiseQMeME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pfNoisefrMe, "pfNoisefrMeME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pfSigrefToMeScalingFactor, "pfSigrefToMeScalingFactorME%d", NI).db(),
    TOVIX_PARAM_ARRAY(tCtl, pbExcitationDetection, "pbExcitationDetectionME%d", NI),
    TOVIX_PARAM_MATRIX(tCtl, ppbRefSelected, "ppbRefSelectedME%dNoise%d", NI, NJ),
    TOVIX_PARAM_MATRIX(tCtl, ppeRefNoiseEstType, "ppeRefNoiseEstTypeME%dNoise%d", NI, NJ),
    TOVIX_PARAM_MATRIX(tCtl, ppiMaxFreqBin, "ppiMaxFreqBinRefME%dNoise%d", NI, NJ),
    TOVIX_PARAM_MATRIX(tCtl, ppiMinFreqBin, "ppiMinFreqBinRefME%dNoise%d", NI, NJ),
    TOVIX_PARAM_MATRIX(tCtl, ppfNoiseScalingFactorRef, "ppfNoiseScalingFactorRefME%dNoise%d", NI, NJ).db(),
    TOVIX_PARAM_MATRIX(tCtl, ppfNoiseScalingFactorRef2, "ppfNoiseScalingFactorRef2ME%dNoise%d", NI, NJ).db(),
    TOVIX_PARAM_MATRIX(tCtl, ppfNoiseQRef, "ppfNoiseQRefME%dNoise%d", NI, NJ).db(),
    TOVIX_PARAM_MATRIX(tCtl, ppfNoisefrRef, "ppfNoisefrRefME%dNoise%d", NI, NJ).db(),
    TOVIX_PARAM_MATRIX(tCtl, ppfCoupFactNoiseErrorStartValue, "ppfCoupFactNoiseErrorStartValueME%dNoise%d", NI, NJ)
        .db(),
    TOVIX_PARAM_MATRIX(tCtl, ppfCoupFactNoiseMEStartValue, "ppfCoupFactNoiseMEStartValueME%dNoise%d", NI, NJ).db(),
    TOVIX_PARAM_MATRIX(tCtl, ppfThresholdMENoise, "ppfThresholdMENoiseME%dNoise%d", NI, NJ).db(),
    TOVIX_PARAM_MATRIX(tCtl, ppfDecErrorNoise, "ppfDecErrorNoiseME%dNoise%d", NI, NJ).factor(),
    TOVIX_PARAM_MATRIX(tCtl, ppfDecNoiseMe, "ppfDecNoiseMeME%dNoise%d", NI, NJ).factor(),
    TOVIX_PARAM_MATRIX(tCtl, ppfIncErrorNoise, "ppfIncErrorNoiseME%dNoise%d", NI, NJ).factor(),
    TOVIX_PARAM_MATRIX(tCtl, ppfIncNoiseMe, "ppfIncNoiseMeME%dNoise%d", NI, NJ).factor(),
};
#undef NI
#undef NJ
const tTovixAlgCoreParamTable kSettingsTable =
    TOVIX_PARAM_TABLE("ME cancellation and suppression control settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define I1 TovixAlgCoreAtLeastOne(ps->iNumMe)
#define J1 TovixAlgCoreAtLeastOne(ps->iNumRef)
#define K ps->iNumSubbands
// One row remains even for a channel count of 0, which lets the setup loops, the reset and the set
// builder run without special cases.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCtl, pfNoisePrototype1OverFrequency, K),
    TOVIX_MODULE_ARRAY(tCtl, pfFreqVecPrototype, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfNoiseScalingFactorRef, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfNoiseScalingFactorRef2, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, pfNoiseScalingFactorME, I1),
    TOVIX_MODULE_ARRAY(tCtl, pfNoiseScalingFactorME2, I1),
    TOVIX_MODULE_ARRAY(tCtl, pfNoiseScalingFactorSigRef, I1),
    TOVIX_MODULE_ARRAY(tCtl, pfNoiseScalingFactorSigRef2, I1),
    TOVIX_MODULE_ARRAY(tCtl, ppiMinFreqBin, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppiMaxFreqBin, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfNoiseQRef, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfNoisefrRef, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, piMinFreqBinMe, I1),
    TOVIX_MODULE_ARRAY(tCtl, piMaxFreqBinMe, I1),
    TOVIX_MODULE_ARRAY(tCtl, pfNoiseQMe, I1),
    TOVIX_MODULE_ARRAY(tCtl, pfNoisefrMe, I1),
    TOVIX_MODULE_ARRAY(tCtl, piMinFreqBinSigRef, I1),
    TOVIX_MODULE_ARRAY(tCtl, piMaxFreqBinSigRef, I1),
    TOVIX_MODULE_ARRAY(tCtl, pfNoiseQSigRef, I1),
    TOVIX_MODULE_ARRAY(tCtl, pfNoisefrSigRef, I1),
    TOVIX_MODULE_ARRAY(tCtl, pfSigrefToMeScalingFactor, I1),
    TOVIX_MODULE_ARRAY(tCtl, ppfIncErrorNoise, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfDecErrorNoise, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfIncNoiseMe, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfDecNoiseMe, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfCoupFactNoiseErrorStartValue, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfCoupFactNoiseMEStartValue, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppfThresholdMENoise, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppbEstimateCoupFactNoiseMe, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, pfStepsizeMax, I1),
    TOVIX_MODULE_ARRAY(tCtl, ppbRefSelected, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, ppeRefNoiseEstType, I1, J1),
    TOVIX_MODULE_ARRAY(tCtl, peSigRefNoiseEstType, I1),
    TOVIX_MODULE_ARRAY(tCtl, peMENoiseEstType, I1),
    TOVIX_MODULE_ARRAY(tCtl, peStepsizeEstType, I1),
    TOVIX_MODULE_ARRAY(tCtl, peDoubleExDetType, I1),
    TOVIX_MODULE_ARRAY(tCtl, pbExcitationDetection, I1),
    TOVIX_MODULE_ARRAY(tCtl, ppcNoise, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppcMe, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppcError, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppcCanout, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfSmoothedNoise, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppfBackgroundNoise, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppfReferenceSensorNoise, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfSmoothedRef, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfBackgroundME, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfMESensorNoise, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfSmoothedSigRef, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfBackgroundSigRef, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfSigRefSensorNoise, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfSigRefSensorNoiseScaled, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfSmoothedCanout, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppfBackgroundNoiseLimit, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppfBackgroundNoiseLimitHigh, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfBackgroundMELimit, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppfSmoothedError, I1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppfCoupFactNoiseError, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppfCouplingFactorNoiseRef, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppfStepsizeEst, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppiBackgroundActive, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppiDoubleExcitationActive, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, pppbActive, I1, J1, K),
    TOVIX_MODULE_ARRAY(tCtl, ppiNumActive, I1, K),
};
#undef I1
#undef J1
#undef K
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCtl, "Control", "Cancellation and suppression control", TOVIX_MODULE_PROFILER_ALWAYS,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// ------------------------------------------------------ estimation sets

typedef tTovixAlgCoreMedsigproMesigproSigproNoiseredControlSet tSet;
typedef tTovixAlgCoreMedsigproMesigproNoiseEstimation tEst;
// The sizes come from the set's own counts, not from the control instance, so a set can be freed
// without looking at the instance's dimensions.
const tTovixAlgCoreModuleArray kSetArrays[] = {
    TOVIX_MODULE_ARRAY(tSet, ppsRef, ps->iNumMe, ps->iNumRef),
    TOVIX_MODULE_ARRAY(tSet, psMe, ps->iNumMe),
    TOVIX_MODULE_ARRAY(tSet, psSigRef, ps->iNumMe),
};
const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE(tSet, "psEstimationSet", kSetArrays);

// Has the signature that the frame swap expects as its release callback, which is why it takes the
// control instance as well: the memory goes back to that instance's memory management.
void freeSet(tCtl* ps, tSet* psSet)
{
    TovixAlgCoreRecordFree(&kSetType, &psSet, ps->psMemManagement);
}

// The set of the builder fields now; null when it could not be allocated.
tSet* buildSet(tCtl* ps)
{
    const int I = TovixAlgCoreAtLeastOne(ps->iNumMe), J = TovixAlgCoreAtLeastOne(ps->iNumRef);
    // The counts must be in place before the record's arrays are sized, hence this callback. The
    // serial number tells which publish call a set came from.
    tSet* psSet = TovixAlgCoreRecordCreate<tSet>(&kSetType, ps->psMemManagement, [&](tSet* p) {
        p->iNumMe = I;
        p->iNumRef = J;
        p->uSerial = ps->uPublished;
    });
    if (psSet == nullptr)
        return nullptr;
    // Each group of braces fills one tEst by position, so the order of the values has to match its
    // members. The values are copies; later edits of the fields do not touch a set that the frames
    // already use.
    for (int i = 0; i < I; ++i)
    {
        for (int j = 0; j < J; ++j)
            psSet->ppsRef[i][j] = {ps->ppeRefNoiseEstType[i][j], ps->ppfNoiseScalingFactorRef[i][j],
                                   ps->ppfNoiseScalingFactorRef2[i][j], ps->ppfNoiseQRef[i][j],
                                   ps->ppfNoisefrRef[i][j],       ps->ppiMinFreqBin[i][j],
                                   ps->ppiMaxFreqBin[i][j]};
        psSet->psMe[i] = {ps->peMENoiseEstType[i], ps->pfNoiseScalingFactorME[i], ps->pfNoiseScalingFactorME2[i],
                          ps->pfNoiseQMe[i],       ps->pfNoisefrMe[i],            ps->piMinFreqBinMe[i],
                          ps->piMaxFreqBinMe[i]};
        psSet->psSigRef[i] = {ps->peSigRefNoiseEstType[i], ps->pfNoiseScalingFactorSigRef[i],
                              ps->pfNoiseScalingFactorSigRef2[i], ps->pfNoiseQSigRef[i],
                              ps->pfNoisefrSigRef[i],          ps->piMinFreqBinSigRef[i],
                              ps->piMaxFreqBinSigRef[i]};
    }
    return psSet;
}

// Values are written in the form the frames use them, as linear factors and per-frame constants,
// not in the units of the file. It has to run after the allocation, since it fills arrays, and
// before the file is read.
void setStoredDefaults(tCtl* ps)
{
    const int I = TovixAlgCoreAtLeastOne(ps->iNumMe), J = TovixAlgCoreAtLeastOne(ps->iNumRef);
    const int K = ps->iNumSubbands;
    // Stored with 1 added: 3 means that the smoothing over frequency starts at subband index 2.
    ps->iFirstSmoothedSubbandPlusOne = 3;
    ps->fSmoothingTimeSlow = 0.01f;
    ps->fSmoothingTimeFast = 0.5f;
    ps->fSmoothingThreshold = 10.0f;
    // Multiplying before dividing keeps more of the ratio: 2 x 512 / 200 gives 5, while 2 x (512 /
    // 200) would give 4. With a frameshift of 128 the result is 8 frames.
    ps->iNumStartupFrames = 2 * ps->iFftSize / ps->iFrameshift;
    ps->fResonanceFreqOffset = 1000.0f;
    ps->fBackgroundNoiseThresholdMin = 10.0f;
    ps->fBackgroundNoiseThresholdHigh = 100.0f;
    ps->fBackgroundNoiseIncFactor = 1.00001f;
    ps->fBackgroundNoiseFreqSmoothFactor2Thres = 0.1f;
    ps->fBackgroundNoiseFreqSmoothFactor1 = 0.7f;
    ps->fBackgroundNoiseFreqSmoothFactor2 = 0.001f;
    ps->fBackgroundNoiseOverest = 2.0f;
    ps->fBackgroundMEThresholdMin = 10.0f;
    ps->fBackgroundMEIncFactor = 1.00001f;
    ps->fBackgroundMEFreqSmoothFactor2Thres = 0.1f;
    ps->fBackgroundMEFreqSmoothFactor1 = 0.7f;
    ps->fBackgroundMEFreqSmoothFactor2 = 0.001f;
    ps->fBackgroundMEOverest = 2.0f;
    // Width of one subband in Hz: 16000 Hz and an FFT size of 512 give 31.25 Hz. The 1/f prototype
    // is then 0.032 at subband 1 and 0.016 at subband 2.
    const T_FLOAT fBinHz = ps->fSampleRate / static_cast<T_FLOAT>(ps->iFftSize);
    for (int k = 0; k < K; ++k)
    {
        ps->pfFreqVecPrototype[k] = static_cast<T_FLOAT>(k) * fBinHz;
        ps->pfNoisePrototype1OverFrequency[k] = k >= 1 ? 1.0f / (static_cast<T_FLOAT>(k) * fBinHz) : 0.0f;
    }
    // At 0 Hz the 1/f curve has no value, so subband 0 takes that of subband 1. With a single
    // subband the same number is computed directly.
    if (K >= 2)
        ps->pfNoisePrototype1OverFrequency[0] = ps->pfNoisePrototype1OverFrequency[1];
    else
        ps->pfNoisePrototype1OverFrequency[0] = 1.0f / fBinHz;
    for (int i = 0; i < I; ++i)
    {
        ps->pfNoiseScalingFactorME[i] = ps->pfNoiseScalingFactorME2[i] = 1.0f;
        ps->pfNoiseScalingFactorSigRef[i] = ps->pfNoiseScalingFactorSigRef2[i] = 1.0f;
        ps->piMinFreqBinMe[i] = 10;
        ps->piMaxFreqBinMe[i] = 30;
        ps->pfNoiseQMe[i] = ps->pfNoisefrMe[i] = 0.0f;
        ps->piMinFreqBinSigRef[i] = ps->piMaxFreqBinSigRef[i] = 0;
        ps->pfNoiseQSigRef[i] = ps->pfNoisefrSigRef[i] = 0.0f;
        ps->pfSigrefToMeScalingFactor[i] = 1.0f;
        // This limit has no key in kSettings, so reading the file leaves it at 0.5.
        ps->pfStepsizeMax[i] = 0.5f;
        ps->peSigRefNoiseEstType[i] = ps->peMENoiseEstType[i] = ps->peStepsizeEstType[i] = 0;
        ps->peDoubleExDetType[i] = 0;
        ps->pbExcitationDetection[i] = 0;
        for (int j = 0; j < J; ++j)
        {
            ps->ppfNoiseScalingFactorRef[i][j] = ps->ppfNoiseScalingFactorRef2[i][j] = 1.0f;
            ps->ppiMinFreqBin[i][j] = 10;
            ps->ppiMaxFreqBin[i][j] = 30;
            ps->ppfNoiseQRef[i][j] = 1.0f;
            ps->ppfNoisefrRef[i][j] = 10.0f;
            // The rates are kept as per-frame factors, as the file's dB/s
            // are read (a rate stored as a factor would be written back as
            // the logarithm of a negative number).
            ps->ppfIncErrorNoise[i][j] = TovixAlgCoreMathDbPerSecondToFactor(1.5f, ps->fSampleRate, ps->iFrameshift);
            ps->ppfDecErrorNoise[i][j] = TovixAlgCoreMathDbPerSecondToFactor(-30.0f, ps->fSampleRate, ps->iFrameshift);
            ps->ppfIncNoiseMe[i][j] = TovixAlgCoreMathDbPerSecondToFactor(5.0f, ps->fSampleRate, ps->iFrameshift);
            ps->ppfDecNoiseMe[i][j] = TovixAlgCoreMathDbPerSecondToFactor(-4.0f, ps->fSampleRate, ps->iFrameshift);
            ps->ppfCoupFactNoiseErrorStartValue[i][j] = 20.0f;
            ps->ppfCoupFactNoiseMEStartValue[i][j] = 20.0f;
            ps->ppfThresholdMENoise[i][j] = 10.0f;
            ps->ppbEstimateCoupFactNoiseMe[i][j] = 0;
            // By default an ME channel listens only to the reference with its own index. With 2 ME
            // channels and 1 reference, the second ME channel therefore has no selected reference
            // and its paths stay off until the setting changes.
            ps->ppbRefSelected[i][j] = i == j ? 1 : 0;
            ps->ppeRefNoiseEstType[i][j] = 0;
        }
    }
}

// A bin range of the estimation types 3 and 4 within 0..K-1, lo <= hi.
inline void clampRange(int iLo, int iHi, int K, int* piLo, int* piHi)
{
    // The lower bound is limited first and the upper one is then raised to it, so at least one bin
    // remains and the mean never divides by 0. With 20 subbands, 10..30 becomes 10..19; with 8
    // subbands it becomes 7..7.
    if (iLo < 0)
        iLo = 0;
    if (iLo > K - 1)
        iLo = K - 1;
    if (iHi > K - 1)
        iHi = K - 1;
    if (iHi < iLo)
        iHi = iLo;
    *piLo = iLo;
    *piHi = iHi;
}

// One row of a noise-estimation group (step 2 of the estimation; the
// background of step 1 is already updated).
void estimateRow(const tCtl* ps, const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfM, const tEst& e)
{
    // pfA is the smoothed magnitude, pfB the tracked background and pfM the row to fill. The type
    // decides which of them count: the a-priori types ignore the signal, while the others derive
    // the noise from pfA or pfB.
    const int K = ps->iNumSubbands;
    const int iType = e.eType;
    const T_FLOAT v = e.fScaling, w = e.fScaling2, Q = e.fQ, fr = e.fResonance;
    const int iLo = e.iMinBin, iHi = e.iMaxBin;
    switch (iType)
    {
    case TOVIX_MESIGPRO_BNEST_APRIORI_CONST:
        for (int k = 0; k < K; ++k)
            pfM[k] = v;
        break;
    // A noise that falls with frequency, 10 x v / f in Hz: with v = 1 the value is 0.32 at 31.25
    // Hz and 0.1 at 100 Hz.
    case TOVIX_MESIGPRO_BNEST_APRIORI_1OVERF:
        for (int k = 0; k < K; ++k)
            pfM[k] = ps->pfNoisePrototype1OverFrequency[k] * 10.0f * v;
        break;
    // The background is smoothed into pfM first and scaled there, so pfB itself stays unscaled for
    // the next frame's tracking.
    case TOVIX_MESIGPRO_BNEST_MIN_STAT:
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothOverFrequency(ps, pfB, pfM);
        for (int k = 0; k < K; ++k)
            pfM[k] *= v;
        break;
    case TOVIX_MESIGPRO_BNEST_MIN_STAT_OTHERFREQ:
    case TOVIX_MESIGPRO_BNEST_AVE_OTHERFREQ:
    {
        // Both types take the mean over a bin range and use it for all subbands, for instance when
        // only that range is free of other signals. Bins 10 to 12 with 2, 4 and 6 give 4; the
        // background type then multiplies by v, so v = 2 gives 8. The averaging type reads pfA and
        // leaves the mean unscaled.
        int lo = 0, hi = 0;
        clampRange(iLo, iHi, K, &lo, &hi);
        const T_FLOAT* pf = iType == TOVIX_MESIGPRO_BNEST_MIN_STAT_OTHERFREQ ? pfB : pfA;
        double dSum = 0.0;
        for (int k = lo; k <= hi; ++k)
            dSum += pf[k];
        T_FLOAT fMean = static_cast<T_FLOAT>(dSum / static_cast<double>(hi - lo + 1));
        if (iType == TOVIX_MESIGPRO_BNEST_MIN_STAT_OTHERFREQ)
            fMean *= v;
        for (int k = 0; k < K; ++k)
            pfM[k] = fMean;
        break;
    }
    case TOVIX_MESIGPRO_BNEST_APRIORI_RES:
    {
        // Both frequencies are shifted by the same offset, which keeps them clearly above 0 even
        // for subband 0.
        const T_FLOAT F = ps->fResonanceFreqOffset + fr;
        for (int k = 0; k < K; ++k)
        {
            const T_FLOAT f = ps->fResonanceFreqOffset + ps->pfFreqVecPrototype[k];
            const T_FLOAT G = f / (F * Q + 1e-15f);
            const T_FLOAT R = f / (F + 1e-15f);
            const T_FLOAT H = std::sqrt(G * G + (1.0f - R * R) * (1.0f - R * R) + 1e-15f);
            // At the resonance f equals F, so R is 1, G is 1 / Q and H x Q is 1: the estimate
            // peaks near w + v. Far from it H grows and the value falls towards the constant part
            // v.
            pfM[k] = w / (H * Q) + v;
        }
        break;
    }
    // The 1/f curve with a constant floor: v = 1 and w = 2 give 2.1 at 100 Hz, and the value
    // approaches 2 at high frequencies.
    case TOVIX_MESIGPRO_BNEST_APRIORI_1OVERF_CONST:
        for (int k = 0; k < K; ++k)
            pfM[k] = ps->pfNoisePrototype1OverFrequency[k] * 10.0f * v + w;
        break;
    default:
        break;  // unknown type: the estimate keeps its value
    }
}

// Tracks the minimum of the magnitude: the background falls at once to a lower value but rises
// only by a small factor per frame, so speech and short noises hardly lift it.
void updateBackground(const tCtl* ps, const T_FLOAT* pfA, T_FLOAT* pfB)
{
    const int K = ps->iNumSubbands;
    // During the start-up the background simply copies the magnitude, which gives the tracking a
    // realistic starting point whatever the array held before.
    if (ps->iFrameCounter < ps->iNumStartupFrames)
    {
        for (int k = 0; k < K; ++k)
            pfB[k] = pfA[k];
        return;
    }
    const T_FLOAT fInc = TovixAlgCoreFieldLoad(&ps->fBackgroundNoiseIncFactor);
    for (int k = 0; k < K; ++k)
    {
        // With a factor of 1.00001, a background of 10 against a magnitude of 50 becomes 10.0001,
        // while a magnitude of 4 takes it straight to 4. At 125 frames per second the rise is
        // about 0.125 % per second. The factor has to be above 1, or the background could never
        // follow a noise that grows.
        const T_FLOAT b = pfB[k] * fInc;
        pfB[k] = b < pfA[k] ? b : pfA[k];
    }
}

inline T_FLOAT sq(T_FLOAT x)
{
    return x * x;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproNoiseredControlGetType()
{
    return &kType;
}

// Builds a control that can process frames at once: arrays, stored defaults, file values, first
// estimation set, then the state. Every failure returns null without a message from here.
tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* TovixAlgCoreMedsigproMesigproSigproNoiseredControlInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMe, T_INT iNumRef, T_INT iNumSubbands, T_INT iFftSize,
    T_FLOAT fWindowPower)
{
    // The FFT size is checked too, because the subband width divides by it. The negated comparison
    // of the sample rate also rejects NaN.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMe < 0 || iNumRef < 0 || iNumSubbands < 1 ||
        iFftSize < 1 || pcKey == nullptr)
        return nullptr;
    tCtl* ps = TovixAlgCoreModuleCreate<tCtl>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->iNumMe = iNumMe;
    ps->iNumRef = iNumRef;
    ps->iNumSubbands = iNumSubbands;
    ps->iFftSize = iFftSize;
    ps->fWindowPower = fWindowPower;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(ps);
        return nullptr;
    }
    setStoredDefaults(ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // Must come after the file is read, since the set copies the fields; built earlier, it would
    // carry the stored defaults into the first frames.
    tSet* psSet = buildSet(ps);
    if (psSet == nullptr)
    {
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(ps);
        return nullptr;
    }
    // From here on the swap holds the set and the free function releases it from there, so psSet
    // must not be freed separately.
    TovixAlgCoreFrameSwapInstall(&ps->sSwap, psSet);
    // Until the first reset the coupling factors are 0 (no residual noise).
    TovixAlgCoreMedsigproMesigproSigproNoiseredControlReset(ps);
    // Has to follow the reset, which writes the configured start values into the same arrays. With
    // factors of 0 the residual noise decays towards 0; a later explicit reset brings the start
    // values into effect.
    const int I = TovixAlgCoreAtLeastOne(iNumMe), J = TovixAlgCoreAtLeastOne(iNumRef);
    for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
            for (int k = 0; k < iNumSubbands; ++k)
            {
                ps->pppfCoupFactNoiseError[i][j][k] = 0.0f;
                ps->pppfCouplingFactorNoiseRef[i][j][k] = 0.0f;
            }
    return ps;
}

// Recursive average of |re| + |im| per subband, kept in pfS from frame to frame. Each signal needs
// a row of its own, and a row must be smoothed only once per frame, or its time constant would
// change.
void TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothMagnitudes(const tCtl* ps, const tCx* pcX, T_FLOAT* pfS,
                                                                        int iNum)
{
    // Without a usable past value the average would first have to climb from whatever pfS holds,
    // so the start-up frames take the magnitude as it is.
    if (ps->iFrameCounter < ps->iNumStartupFrames)
    {
        for (int k = 0; k < iNum; ++k)
            pfS[k] = std::fabs(pcX[k].re) + std::fabs(pcX[k].im);
        return;
    }
    const T_FLOAT fFast = TovixAlgCoreFieldLoad(&ps->fSmoothingTimeFast);
    const T_FLOAT fSlow = TovixAlgCoreFieldLoad(&ps->fSmoothingTimeSlow);
    const T_FLOAT fThres = TovixAlgCoreFieldLoad(&ps->fSmoothingThreshold);
    for (int k = 0; k < iNum; ++k)
    {
        const T_FLOAT h = std::fabs(pcX[k].re) + std::fabs(pcX[k].im);
        // A level that differs by more than the threshold is followed quickly, a similar one
        // slowly. From 10 towards 20, the fast constant 0.5 gives 15 and the slow constant 0.01
        // gives 10.1.
        const T_FLOAT a = TovixMedsigproLevelsDiffer(pfS[k], h, fThres) ? fFast : fSlow;
        pfS[k] = pfS[k] + (h - pfS[k]) * a;
    }
}

// Smooths a background over the subbands in two passes, upwards from b into m and then downwards
// within m, so that a value is influenced from both sides. The arrays must not overlap: the upward
// pass reads b[k - 1] after m[k - 1] has been written.
void TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothOverFrequency(const tCtl* ps, const T_FLOAT* b,
                                                                           T_FLOAT* m)
{
    const int K = ps->iNumSubbands;
    const int s = ps->iFirstSmoothedSubbandPlusOne - 1;
    // The smoothing needs the start subband and one above it.
    if (K < s + 1)
    {
        for (int k = 0; k < K; ++k)
            m[k] = b[k];
        return;
    }
    const T_FLOAT a1 = TovixAlgCoreFieldLoad(&ps->fBackgroundNoiseFreqSmoothFactor1);
    const T_FLOAT a2 = TovixAlgCoreFieldLoad(&ps->fBackgroundNoiseFreqSmoothFactor2);
    const T_FLOAT c = TovixAlgCoreFieldLoad(&ps->fBackgroundNoiseFreqSmoothFactor2Thres);
    m[s] = b[s];
    for (int k = s + 1; k < K; ++k)
    {
        // A subband that keeps more than the fraction c of its lower neighbour gets the small
        // constant and mostly inherits the smoothed value; a steep drop gets the large one and is
        // followed. With c = 0.1, constants of 0.7 and 0.001 and a neighbour at 100, a value of 50
        // gives 99.95 and a value of 5 gives 33.5.
        const T_FLOAT a = b[k] > c * b[k - 1] ? a2 : a1;
        m[k] = a * b[k] + (1.0f - a) * m[k - 1];
    }
    // Starting value of the downward pass: half of the raw value counts again, so the top subband
    // does not depend only on what came from below. A raw 20 and a smoothed 40 give 30.
    m[K - 1] = 0.5f * b[K - 1] + 0.5f * m[K - 1];
    for (int k = K - 2; k >= s; --k)
    {
        // Compares already smoothed values, unlike the upward pass, and looks at the upper
        // neighbour, which this pass has just finished.
        const T_FLOAT a = m[k] > c * m[k + 1] ? a2 : a1;
        m[k] = a * m[k] + (1.0f - a) * m[k + 1];
    }
}

// Handles one frame. The input spectra are only read; the results go to the exchange buffers for
// switches, step sizes, residual noise, magnitude and output weights. The residual noise is also
// an input, because it is averaged recursively in the caller's buffer.
void TovixAlgCoreMedsigproMesigproSigproNoiseredControlProcess(
    tCtl* ps, tCx** ppcMeBeforeCan, tCx** ppcMeAfterCan, tCx** ppcRef, tCx** ppcSigRef, tCx** ppcError,
    T_FLOAT*** pppfFilterWeight, T_FLOAT** ppfFilterOutMag, T_BOOL*** pppbActiveOut, T_FLOAT*** pppfStepsize,
    T_FLOAT** ppfNoiseMag, T_FLOAT** ppfMagMe, T_FLOAT*** pppfWeightFilterOutput)
{
    (void)ppfFilterOutMag;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int I = ps->iNumMe, J = ps->iNumRef, K = ps->iNumSubbands;
    // 0. The noise-estimation set published last (nothing is carried over).
    tSet* psPrevious = nullptr;
    // Acquired once per frame, so all rows of the frame are estimated with settings of the same
    // publish call, even if another one arrives meanwhile.
    const tSet* psSet = TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psPrevious);
    // The set that was just replaced is given back to the swap and not freed here. A later publish
    // call collects and frees it, which keeps this release out of the frame processing.
    if (psPrevious != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sSwap, psPrevious);
    // 1. Copies of this frame's subbands.
    for (int i = 0; i < I; ++i)
        for (int k = 0; k < K; ++k)
        {
            ps->ppcMe[i][k] = ppcMeBeforeCan[i][k];
            ps->ppcError[i][k] = ppcError[i][k];
            ps->ppcCanout[i][k] = ppcMeAfterCan[i][k];
        }
    for (int j = 0; j < J; ++j)
        for (int k = 0; k < K; ++k)
            ps->ppcNoise[j][k] = ppcRef[j][k];
    // 2. Smoothed magnitudes.
    for (int j = 0; j < J; ++j)
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothMagnitudes(ps, ps->ppcNoise[j],
                                                                           ps->ppfSmoothedNoise[j], K);
    for (int i = 0; i < I; ++i)
    {
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothMagnitudes(ps, ps->ppcError[i],
                                                                           ps->ppfSmoothedError[i], K);
        // Despite its name, ppfSmoothedRef holds the ME spectrum before the cancellation, not a
        // reference sensor. It feeds the ME background and the ME sensor noise below.
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothMagnitudes(ps, ps->ppcMe[i], ps->ppfSmoothedRef[i],
                                                                           K);
        // The signal reference is optional. Without it the smoothed row keeps its values, and the
        // steps below still derive their noise model from that row.
        if (ppcSigRef != nullptr)
            TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothMagnitudes(ps, ppcSigRef[i],
                                                                               ps->ppfSmoothedSigRef[i], K);
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlSmoothMagnitudes(ps, ps->ppcCanout[i],
                                                                           ps->ppfSmoothedCanout[i], K);
    }
    // 3. Background and sensor-noise models of the three groups.
    for (int i = 0; i < I; ++i)
    {
        for (int j = 0; j < J; ++j)
        {
            // Each ME channel keeps its own background of reference j, although all of them follow
            // the same smoothed row, because the estimation settings are held per pair. The update
            // must precede the estimate, which reads the background for the minimum-based types.
            updateBackground(ps, ps->ppfSmoothedNoise[j], ps->pppfBackgroundNoise[i][j]);
            estimateRow(ps, ps->ppfSmoothedNoise[j], ps->pppfBackgroundNoise[i][j], ps->pppfReferenceSensorNoise[i][j],
                        psSet->ppsRef[i][j]);
        }
        updateBackground(ps, ps->ppfSmoothedRef[i], ps->ppfBackgroundME[i]);
        estimateRow(ps, ps->ppfSmoothedRef[i], ps->ppfBackgroundME[i], ps->ppfMESensorNoise[i], psSet->psMe[i]);
        updateBackground(ps, ps->ppfSmoothedSigRef[i], ps->ppfBackgroundSigRef[i]);
        estimateRow(ps, ps->ppfSmoothedSigRef[i], ps->ppfBackgroundSigRef[i], ps->ppfSigRefSensorNoise[i],
                    psSet->psSigRef[i]);
        // 4. Signal-reference noise on the ME scale.
        const T_FLOAT fSc = TovixAlgCoreFieldLoad(&ps->pfSigrefToMeScalingFactor[i]);
        // The scaled copy is what the step size uses. The unscaled estimate has to stay as it is,
        // because one estimation type and unknown types build on the row's previous content.
        for (int k = 0; k < K; ++k)
            ps->ppfSigRefSensorNoiseScaled[i][k] = ps->ppfSigRefSensorNoise[i][k] * fSc;
    }
    for (int i = 0; i < I; ++i)
    {
        // 5. Adaptation switches.
        const bool bExc = TovixAlgCoreFieldLoad(&ps->pbExcitationDetection[i]) != 0;
        for (int k = 0; k < K; ++k)
            ps->ppiNumActive[i][k] = 0;
        for (int j = 0; j < J; ++j)
        {
            // The selection is the precondition for a pair; excitation detection can only switch
            // subbands of a selected pair off, never add one. Without detection a selected
            // reference adapts in all subbands.
            const T_BOOL bSel = TovixAlgCoreFieldLoad(&ps->ppbRefSelected[i][j]) != 0 ? 1 : 0;
            for (int k = 0; k < K; ++k)
            {
                T_BOOL b = bSel;
                // A reference that does not rise above its own sensor noise carries nothing the
                // filter could learn, so the subband pauses. With a sensor noise of 5, a smoothed
                // magnitude of 5 is still off and 5.1 is on.
                if (bSel && bExc)
                    b = ps->ppfSmoothedNoise[j][k] > ps->pppfReferenceSensorNoise[i][j][k] ? 1 : 0;
                ps->pppbActive[i][j][k] = b;
                ps->ppiNumActive[i][k] += b ? 1 : 0;
            }
        }
        // 6. Step sizes (reference 0's entry serves the whole channel).
        const int iStep = TovixAlgCoreFieldLoad(&ps->peStepsizeEstType[i]);
        const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->pfStepsizeMax[i]);
        // Only this row is computed. The rows of other references keep the 0 from the reset, and
        // the cancellation likewise reads the step of reference 0 for all its paths.
        T_FLOAT* pfStep = ps->pppfStepsizeEst[i][0];
        for (int k = 0; k < K; ++k)
        {
            switch (iStep)
            {
            case TOVIX_MESIGPRO_STEP_NVPSS:
            case TOVIX_MESIGPRO_STEP_POWER_EST:
            {
                // Collects the part of the error power that the filters cannot remove: the
                // signal-reference noise, and per active reference the ME sensor noise plus the
                // reference sensor noise passed through the filter, whose power arrives in
                // pppfFilterWeight.
                T_FLOAT fNum = sq(ps->ppfSigRefSensorNoiseScaled[i][k]);
                for (int j = 0; j < J; ++j)
                    if (ps->pppbActive[i][j][k])
                        fNum += sq(ps->ppfMESensorNoise[i][k]) +
                                sq(ps->pppfReferenceSensorNoise[i][j][k]) * pppfFilterWeight[i][j][k];
                // Share of unavoidable noise in the error power. One active reference with an ME
                // noise of 2, a reference noise of 1 and a filter power of 5 gives 4 + 5 = 9; a
                // smoothed error of 6 gives 36 and so a share of 0.25. The small constant covers
                // an error of 0.
                const T_FLOAT r = fNum / (sq(ps->ppfSmoothedError[i][k]) + 1e-15f);
                // For the share of 0.25 the first type gives 1 - 0.5 = 0.5 and the second 0.75.
                // The first works on magnitudes and is the more careful one for shares between 0
                // and 1.
                T_FLOAT s = iStep == TOVIX_MESIGPRO_STEP_NVPSS ? 1.0f - std::sqrt(r) : 1.0f - r;
                // When the noise exceeds the error the share is above 1 and the step would turn
                // negative, which would drive the filters away from the coupling. It becomes 0
                // instead, and the upper limit cuts 0.75 to 0.5.
                s = s > 0.0f ? s : 0.0f;
                pfStep[k] = s < fMax ? s : fMax;
                break;
            }
            case TOVIX_MESIGPRO_STEP_COUPLING_FACT:
                pfStep[k] = 0.0f;
                break;
            case TOVIX_MESIGPRO_STEP_FIXED:
                pfStep[k] = fMax;
                break;
            default:
                break;  // on/off and unknown types keep the entry
            }
        }
    }
    // 7. Outputs to the exchange buffers.
    const int I1 = TovixAlgCoreAtLeastOne(I), J1 = TovixAlgCoreAtLeastOne(J);
    // Runs over at least one row and column, unlike the loops above, so the caller's buffers must
    // have that minimum size even when a channel count is 0.
    for (int i = 0; i < I1; ++i)
        for (int j = 0; j < J1; ++j)
            for (int k = 0; k < K; ++k)
            {
                pppbActiveOut[i][j][k] = ps->pppbActive[i][j][k];
                pppfStepsize[i][j][k] = ps->pppfStepsizeEst[i][j][k];
            }
    // The residual noise moves a tenth of the way to its target per frame. With a coupling factor
    // of 2 and a smoothed reference of 5 the target is 10, and an estimate of 0 goes to 1 and then
    // to 1.9.
    for (int i = 0; i < I; ++i)
    {
        // The residual noise follows reference 0; without references there is
        // none to follow and the estimate keeps its value.
        if (J > 0)
            for (int k = 0; k < K; ++k)
                ppfNoiseMag[i][k] +=
                    0.1f * (ps->pppfCoupFactNoiseError[i][0][k] * ps->ppfSmoothedNoise[0][k] - ppfNoiseMag[i][k]);
        // The magnitude handed on is that of the smoothed error, not of the ME input or the
        // cancellation's output.
        for (int k = 0; k < K; ++k)
            ppfMagMe[i][k] = ps->ppfSmoothedError[i][k];
        for (int j = 0; j < J; ++j)
            for (int k = 0; k < K; ++k)
            {
                // Share of sensor noise in the reference magnitude; the small constant avoids a
                // division by 0 for a silent reference.
                const T_FLOAT q = ps->pppfReferenceSensorNoise[i][j][k] / (ps->ppfSmoothedNoise[j][k] + 1e-15f);
                const T_FLOAT q2 = q * q;
                // The weight lowers the filter output where the reference is mostly its own sensor
                // noise, which would otherwise be added to the ME signal. A sensor noise of 5 in a
                // magnitude of 10 gives 1 - 0.25 = 0.75; a magnitude at or below the sensor noise
                // gives 0. The cancellation applies it only with pbWeightFilterOutput set.
                pppfWeightFilterOutput[i][j][k] = 1.0f - (q2 < 1.0f ? q2 : 1.0f);
            }
    }
    // 8.
    if (ps->iFrameCounter < kMaxFrameCounter)
        ++ps->iFrameCounter;
}

// Makes edited noise-model fields effective. Call it after all related fields are written, since
// it copies them in one go and a set built in between would mix old and new values. Returns 0 on
// success and 1 for null or a failed allocation.
int TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(tCtl* ps)
{
    if (ps == nullptr)
        return 1;
    // Frees what the frames have given back since the last call, so replaced sets do not pile up.
    freeSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    // Counted before the set is built, because the builder stores the number. A failed allocation
    // therefore leaves a gap in the serial numbers.
    ++ps->uPublished;
    tSet* psSet = buildSet(ps);
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage("ME noise reduction control: could not allocate the noise-estimation set; the frames keep "
                            "the previous settings.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    // Ownership passes to the swap here, so psSet must not be used afterwards. The release
    // callback goes along so that the swap can free a set itself.
    TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeSet);
    return 0;
}

// Returns the set the frames work with, or null for a null instance. The pointer is only borrowed:
// once a frame has moved on to a newer set, the next publish call frees the old one, so it should
// not be kept across publish calls.
const tTovixAlgCoreMedsigproMesigproSigproNoiseredControlSet* TovixAlgCoreMedsigproMesigproSigproNoiseredControlSetInUse(
    const tCtl* ps)
{
    return ps != nullptr ? TovixAlgCoreFrameSwapCurrent(&ps->sSwap) : nullptr;
}

// Returns the tracking to its start and keeps the settings and the published set. The smoothed
// magnitudes are not cleared; with the frame counter at 0 the start-up branch overwrites them in
// the next frame.
int TovixAlgCoreMedsigproMesigproSigproNoiseredControlReset(tCtl* ps)
{
    const int I = TovixAlgCoreAtLeastOne(ps->iNumMe), J = TovixAlgCoreAtLeastOne(ps->iNumRef);
    const int K = ps->iNumSubbands;
    for (int i = 0; i < I; ++i)
    {
        // A deliberately high start: the minimum tracking can only creep upwards but drops at
        // once, so the first real frame pulls the value down. This matters when the start-up is
        // set to 0 frames; otherwise the start-up copy replaces it.
        for (int k = 0; k < K; ++k)
            ps->ppfBackgroundME[i][k] = 10000.0f;
        for (int j = 0; j < J; ++j)
        {
            // The start values are loaded at each reset, so an edited value takes effect here and
            // not before.
            const T_FLOAT fErr = TovixAlgCoreFieldLoad(&ps->ppfCoupFactNoiseErrorStartValue[i][j]);
            const T_FLOAT fMe = TovixAlgCoreFieldLoad(&ps->ppfCoupFactNoiseMEStartValue[i][j]);
            for (int k = 0; k < K; ++k)
            {
                ps->pppfBackgroundNoise[i][j][k] = 10000.0f;
                ps->pppfCoupFactNoiseError[i][j][k] = fErr;
                ps->pppfCouplingFactorNoiseRef[i][j][k] = fMe;
                // Clears all references, including those whose row the frames do not compute, and
                // gives the step types that keep their entry a defined value.
                ps->pppfStepsizeEst[i][j][k] = 0.0f;
            }
        }
    }
    ps->iFrameCounter = 0;
    return 0;
}

// Accepts null and is also the cleanup of the init's error paths, where no set may have been
// installed yet.
int TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(tCtl* ps)
{
    if (ps == nullptr)
        return 0;
    // The sets must go first: releasing them needs the instance's memory management, which is gone
    // once the module is destroyed. No frame may be running, as it could still read the current
    // set.
    TovixAlgCoreFrameSwapDrain(&ps->sSwap, ps, freeSet);
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
