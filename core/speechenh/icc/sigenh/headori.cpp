/*
 * Turns the microphone spectra of one seat into smoothed mel band levels in dB, after an optional
 * Wiener noise reduction. Init reads the settings under the seat's prefix, builds the mel
 * filterbank and the noise reduction, and hands the spectral floor to a swap. Each Process call
 * takes its floor from that swap, cleans a copy of the spectra, smooths their magnitudes over time
 * and maps them to mel bands. Commit passes an edited floor to the same swap, so it has to follow
 * the edit. The smoothed magnitudes carry over from frame to frame until Reset restores their
 * start value.
 */
#include "core/speechenh/icc/sigenh/headori.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/seat.h"
#include "core/speechenh/icc/sigenh/seat_mel.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest tHead;

// Added once for the real and once for the imaginary part, so a subband of pure zeros is smoothed
// towards 2e-10 instead of 0 and the later logarithm does not run towards minus infinity.
const T_FLOAT kTiny = 1.0e-10f;

// The sizes are read from the instance, so the microphone, subband and mel band counts must be
// final before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tHead, ppcMicEnhSpec, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tHead, ppfMicEnhMag, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tHead, ppfMicEnhSmoothedMag, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tHead, ppfMicMelEnhSmoothedMag, ps->iNumMics, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tHead, ppfMicMelEnhSmoothedMagdB, ps->iNumMics, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tHead, pfMicsMelPowerRatio, ps->iNumMelBands),
};
// Under the seat's prefix "CombpfRow<r>Pos<p>"; the mel filterbank's init
// checks the band count (its own message).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tHead, bActive, "ActiveSigenh%pHeadOriEst").byDefault(1),
    TOVIX_PARAM(tHead, iNumMelBands, "%pHeadOriEstNumMelBands")
        .byDefault(10)
        .ownerChecks()
        .written("%p HeadOriEst Num Mel Bands"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Head orientation estimation", kSettings);
// The noise reduction's switch, overestimation and spectral floor (what its
// tab edits), under the seat's prefix; read once the noise reduction exists,
// within the tab's ranges.
const tTovixAlgCoreParam kNoisered[] = {
    TOVIX_PARAM_CHILD(tHead, psNoisered, bActive, "ActiveSigenh%pHeadOriEstNoisered").byDefault(1),
    TOVIX_PARAM_CHILD(tHead, psNoisered, fOverestNoiseIndB, "%pHeadOriEstNoiseredOverestNoiseIndB")
        .byDefault(1.5)
        .min(-60.0)
        .max(20.0)
        .unit("dB")
        .written("%p HeadOriEst Noisered Overest Noise In dB"),
    TOVIX_PARAM_CHILD(tHead, psNoisered, fMaxAttenuationdB, "%pHeadOriEstNoiseredSpectralFloorIndB")
        .byDefault(9.0)
        .min(0.0)
        .max(80.0)
        .unit("dB")
        .written("%p HeadOriEst Noisered Spectral Floor In dB"),
};
const tTovixAlgCoreParamTable kNoiseredTable = TOVIX_PARAM_TABLE("Head orientation noise reduction", kNoisered);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kNoiseredTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tHead, "Headorientationest", "Head orientation estimation", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Passed to the module's destroy together with the floor swap; it releases a set through the
// module's own memory management, the same one that Install and Commit are given.
void freeFloor(tHead* ps, tTovixSigenhValueSet* psFloor)
{
    TovixSigenhValueSetFree(ps->psMemManagement, psFloor);
}

// The noise reduction's keys; a value read replaces its derived form as the
// tab sets it (the overestimation's power factor, the floor of every
// subband).  Without the keys the noise reduction keeps its own values.
void readNoisered(tHead* ps, const char* pcSeat, const tTovixAlgCoreConfig* psConfig)
{
    tTovixAlgCoreCommonNoiseredWienerRec* W = ps->psNoisered;
    const T_INT R = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    // The entries are addressed by position, so the order of kNoisered must stay switch,
    // overestimation, floor.
    TovixAlgCoreParamRead(&kNoisered[0], ps, pcSeat, psConfig, R, fs);
    // A power factor, hence the division by 10: 1.5 dB gives 10^0.15, about 1.41.
    if (TovixAlgCoreParamRead(&kNoisered[1], ps, pcSeat, psConfig, R, fs) == 0)
        W->fOverestNoiseLin = static_cast<T_FLOAT>(std::pow(10.0, static_cast<double>(W->fOverestNoiseIndB) / 10.0));
    if (TovixAlgCoreParamRead(&kNoisered[2], ps, pcSeat, psConfig, R, fs) == 0)
    {
        // An attenuation in dB becomes an amplitude gain, hence the minus sign and the division by
        // 20: 9 dB gives about 0.355, and 0 dB gives 1.
        const T_FLOAT fFloor = static_cast<T_FLOAT>(std::pow(10.0, -static_cast<double>(W->fMaxAttenuationdB) / 20.0));
        TovixPalSet1DFloatToValue(W->pfSpectralFloor, ps->iNumSubbands, fFloor);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestGetType()
{
    return &kType;
}

tHead* TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestInit(tTovixAlgCoreMemManagement* psMem,
                                                                  tTovixAlgCoreProfiler* psProfiler,
                                                                  const tTovixAlgCoreConfig* psConfig, T_INT R,
                                                                  T_FLOAT fs, T_INT N, T_INT K, T_INT M, T_INT iRow,
                                                                  T_INT iPos)
{
    // The negated comparison also turns away a sample rate that is NaN. Nothing has been created
    // yet, so there is nothing to free.
    if (N < 1 || K < 1 || R < 1 || M < 1 || !(fs > 0.0f))
        return nullptr;
    tHead* ps = TovixAlgCoreModuleCreate<tHead>(&kType, psMem, psProfiler, R, fs);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = N;
    ps->iNumSubbands = K;
    ps->iNumMics = M;
    ps->fMagSmoothTimeConst = 300.0f;
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    // Defaults go in first, so a key that is absent leaves a defined value behind.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, R, fs);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcSeat, psConfig, R, fs);
    T_INT iBands = ps->iNumMelBands;
    // The constant acts as a decay rate of 300 dB per second, converted to one frame shift. With R
    // = 160 and fs = 16000 a frame lasts 10 ms, the decay is 3 dB, and the factor is 1 -
    // 10^(-0.15), about 0.29.
    ps->fMagSmoothing = static_cast<T_FLOAT>(
        1.0 - std::pow(10.0, static_cast<double>(ps->fMagSmoothTimeConst) / -20.0 * R / static_cast<double>(fs)));
    ps->psMelfb = TovixSigenhSeatMelInit(ps->psMemManagement, K, N, fs, &iBands,
                                         "Combpf Head Ori Est Num Mel Bands %d for Row %d and Pos %d is not "
                                         "available. Set to %d. ",
                                         iRow, iPos);
    // The filterbank's init may have replaced the requested count, and the mel arrays allocated
    // next are sized by this field.
    ps->iNumMelBands = iBands;
    // Evaluated from left to right, so the noise reduction is created only after the filterbank
    // and the arrays exist. Free copes with a noise reduction that is still null.
    if (ps->psMelfb == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        (ps->psNoisered = TovixAlgCoreCommonNoiseredWienerRecInit(ps->psMemManagement, K, M)) == nullptr)
    {
        TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(ps);
        return nullptr;
    }
    // Has to run before the swap is installed, so that the configured floor is already in the
    // array handed over.
    readNoisered(ps, pcSeat, psConfig);
    if (TovixSigenhValueSetInstall(&ps->sFloorSwap, ps->psMemManagement, ps->psNoisered->pfSpectralFloor, K,
                                   "psSpectralFloorSet") != 0)
    {
        TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(ps);
        return nullptr;
    }
    for (int m = 0; m < M; ++m)
        TovixPalSet1DFloatToValue(ps->ppfMicEnhSmoothedMag[m], K, 0.5f);
    return ps;
}

// X, Sm and Nn need one row of K values per microphone. Sm and Nn are used only while the noise
// reduction is switched on.
void TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestProcess(tHead* ps, tTovixAlgCoreComplex** X, T_FLOAT** Sm,
                                                                   T_FLOAT** Nn, T_FLOAT* pfAngles)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumMics, K = ps->iNumSubbands, B = ps->iNumMelBands;
    // Taken once per call, so every microphone of a frame is processed with the same floor.
    const T_FLOAT* pfFloor = TovixSigenhValueSetTake(&ps->sFloorSwap);
    // A switched-off noise reduction leaves the last enhanced spectra.
    if (TovixAlgCoreFieldLoad(&ps->psNoisered->bActive))
    {
        // The noise reduction is given this copy, which leaves the caller's spectra untouched.
        for (int m = 0; m < M; ++m)
            TovixPalCopy1DComplex(X[m], ps->ppcMicEnhSpec[m], K);
        TovixAlgCoreCommonNoiseredWienerRecProcessWithFloor(ps->psNoisered, pfFloor, ps->ppcMicEnhSpec, Sm, Nn);
    }
    const T_FLOAT a = ps->fMagSmoothing;
    for (int m = 0; m < M; ++m)
    {
        // While the noise reduction is off this spectrum stands still, and the smoothed magnitude
        // keeps converging to its level.
        const tTovixAlgCoreComplex* c = ps->ppcMicEnhSpec[m];
        T_FLOAT* s = ps->ppfMicEnhSmoothedMag[m];
        // First-order smoothing of |re| + |im|, which avoids a square root but can exceed the true
        // magnitude by up to a factor of 1.41: 3 + 4i counts as 7, not 5. With a = 0.29, a state
        // of 0.5 and an input of 1 give 0.645.
        for (int k = 0; k < K; ++k)
            s[k] += a * (std::fabs(c[k].re) + std::fabs(c[k].im) + kTiny + kTiny - s[k]);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, s, ps->ppfMicMelEnhSmoothedMag[m]);
        TovixPal1DFloatLog10MultToDest(ps->ppfMicMelEnhSmoothedMag[m], ps->ppfMicMelEnhSmoothedMagdB[m], 20.0f, B);
    }
    pfAngles[0] = 0.0f;
    pfAngles[1] = 0.0f;
}

// To be called after the noise reduction's floor array has been changed. The result of the commit
// is passed on to the caller.
int TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestCommitSpectralFloor(tHead* ps)
{
    return TovixSigenhValueSetCommit(&ps->sFloorSwap, ps->psMemManagement, ps->psNoisered->pfSpectralFloor,
                                     ps->iNumSubbands, "psSpectralFloorSet",
                                     "Head orientation estimation: could not allocate the spectral floor; the "
                                     "previous one stays.");
}

// Clears signal state only: settings, smoothing factor and spectral floor swap are not touched
// here.
int TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestReset(tHead* ps)
{
    const int M = ps->iNumMics, K = ps->iNumSubbands, B = ps->iNumMelBands;
    TovixAlgCoreCommonNoiseredWienerRecReset(ps->psNoisered);
    // Process reads these spectra even with the noise reduction off, so they need defined content
    // before the first enhanced frame.
    TovixPalSet2DComplexToTinyNoise(ps->ppcMicEnhSpec, M, K);
    for (int m = 0; m < M; ++m)
    {
        TovixPalSet1DFloatToZero(ps->ppfMicEnhMag[m], K);
        // The same start value as in Init, so a reset instance smooths from the same point as a
        // new one.
        TovixPalSet1DFloatToValue(ps->ppfMicEnhSmoothedMag[m], K, 0.5f);
        TovixPalSet1DFloatToZero(ps->ppfMicMelEnhSmoothedMag[m], B);
        TovixPalSet1DFloatToZero(ps->ppfMicMelEnhSmoothedMagdB[m], B);
    }
    TovixPalSet1DFloatToZero(ps->pfMicsMelPowerRatio, B);
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(tHead* ps)
{
    if (ps == nullptr)
        return 0;
    const int r = TovixSigenhSeatMelFree(&ps->psMelfb);
    // A failure ends the release here, with the noise reduction and the module itself still in
    // place.
    if (r != 0)
        return r;
    // The children go before the module, because they were created from its memory management.
    if (ps->psNoisered != nullptr)
        TovixAlgCoreCommonNoiseredWienerRecFree(ps->psNoisered);
    // Cleared so that a further Free, should the destroy fail, does not release it twice.
    ps->psNoisered = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps, &tHead::sFloorSwap, freeFloor);
}
