/*
 * Attenuates, in each phone output spectrum, the subbands in which the other phone outputs
 * dominate, and fills strongly attenuated bins with comfort noise. Init reads the dB settings,
 * turns them into linear factors through the setters, and builds the channel lists, the noise
 * estimation and the per-bin arrays. Process works in place: it estimates the noise, computes the
 * magnitudes of all channels, applies the gains and then replaces marked bins. The setters may run
 * while frames are processed, so both sides go through the shared-field load and store. Reset
 * clears the signal state and leaves the settings alone.
 */
#include "core/speechenh/icc/spksep.h"

#include <cmath>
#include <initializer_list>

#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep tSs;
typedef tTovixAlgCoreComplex Cx;

// A single channel has no cross talkers, which would size ppiCrossTalker with zero columns; this
// raises such a size to one.
#define SS_1(n) TovixAlgCoreAtLeastOne(n)

// The file writes the settings with a blank after the prefix, their values
// lined up (the indent of three counted).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSs, bActive, "%pActive").byDefault(1).written("%p Active"),
    TOVIX_PARAM(tSs, fOverestdB, "%pOverestdB").byDefault(-3).range(-100, 0).unit("dB").written("%p OverestdB").column(42),
    TOVIX_PARAM(tSs, fSmoothingdBps, "%pSmoothingdBps")
        .byDefault(300)
        .range(0, 1000)
        .unit("dB/s")
        .written("%p SmoothingdBps")
        .column(42),
    TOVIX_PARAM(tSs, fSpectralFloordB, "%pSpectralFloordB")
        .byDefault(9)
        .range(0, 1000)
        .unit("dB")
        .written("%p SpectralFloordB")
        .column(42),
    TOVIX_PARAM(tSs, bActiveSmoothing, "%pActiveSmoothing").byDefault(1).written("%p ActiveSmoothing").column(42),
    TOVIX_PARAM(tSs, bActiveComfortNoise, "%pActiveComfortNoise").byDefault(1).written("%p ActiveComfortNoise").column(42),
    TOVIX_PARAM(tSs, bActiveFullComfortNoise, "%pActiveFullComfortNoise")
        .byDefault(1)
        .written("%p ActiveFullComfortNoise")
        .column(42),
    TOVIX_PARAM(tSs, fThresholdFullComfortNoise, "%pThresholdFullComfortNoise")
        .byDefault(0.75)
        .range(0, 1)
        .written("%p ThresholdFullComfortNoise")
        .column(42),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC speaker separation", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are expressions over ps, so the channel, cross-talker and subband counts must be set
// before anything is allocated. The three managed arrays are allocated by name at the end of Init,
// and those strings must match the fields here.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSs, ppiCrossTalker, SS_1(ps->iNumChannels), SS_1(ps->iNumCrossTalkers)),
    TOVIX_MODULE_ARRAY_MANAGED(tSs, ppfPhoneOutMag, SS_1(ps->iNumChannels), SS_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_MANAGED(tSs, ppfAttFactor, SS_1(ps->iNumChannels), SS_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_MANAGED(tSs, ppbComfortNoise, SS_1(ps->iNumChannels), SS_1(ps->iNumSubbands)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSs, "SpeakerSep", "Speaker separation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Comfort-noise amplitude per unit of noise estimate and floor: uniform
// noise in [-a, a) per component has the power 2 a^2 / 3 of the bin.
const T_FLOAT kComfortScale = 1.7355f;

// Common exit for a failed Init. The noise estimation was built on this module's memory manager,
// so it goes before the module itself. The null check covers failures before the noise estimation
// was created and relies on the new structure starting with null pointers.
tSs* failed(tSs* ps)
{
    if (ps->psNoiseest != nullptr)
        TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccAddoutputSpeakerSepGetType()
{
    return &kType;
}

void TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetOverestdB(tSs* ps, T_FLOAT fdB)
{
    TovixAlgCoreFieldStore(&ps->fOverestdB, fdB);
    // Divided by 10, not 20, because the factor multiplies a squared magnitude in Process. The
    // default of -3 dB gives about 0.501.
    TovixAlgCoreFieldStore(&ps->fOverestLin, std::pow(10.0f, fdB / 10.0f));
}

// Turns a speed in dB per second into the weight of the new magnitude in a first-order recursion,
// so the behaviour over time does not depend on the frame length. With 300 dB/s, a frameshift of
// 256 and 16000 Hz, one frame covers 4.8 dB, 10^(-0.24) is 0.575 and the coefficient becomes
// 0.425. It needs ps->iFrameshift and ps->fSampleRate to be filled in.
void TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetSmoothingdBps(tSs* ps, T_FLOAT fdBps)
{
    TovixAlgCoreFieldStore(&ps->fSmoothingdBps, fdBps);
    TovixAlgCoreFieldStore(&ps->fSmoothingCoeff,
                           1.0f - std::pow(10.0f, (-fdBps / 20.0f) * float(ps->iFrameshift) / ps->fSampleRate));
}

void TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetSpectralFloordB(tSs* ps, T_FLOAT fdB)
{
    TovixAlgCoreFieldStore(&ps->fSpectralFloordB, fdB);
    // The setting counts downwards from unity, hence the minus sign, and acts on amplitudes, hence
    // the 20. The default of 9 dB gives a smallest gain of about 0.355.
    TovixAlgCoreFieldStore(&ps->fSpectralFloorLin, std::pow(10.0f, -fdB / 20.0f));
}

tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* TovixAlgCoreSpeechenhIccAddoutputSpeakerSepInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumChannels)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the ICC speaker separation module...", TOVIX_MESSAGE_DEBUG);
    // Rejected before anything is created, so there is nothing to release here.
    if (iNumChannels < 1 || iNumSubbands < 1)
        return nullptr;
    tSs* ps = TovixAlgCoreModuleCreate<tSs>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // 2.
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->iNumCrossTalkers = iNumChannels - 1;
    // Defaults go in first, so without a configuration the settings are still complete.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "SpeakerSep", psConfig, iFrameshift, fSampleRate);
    // 3.
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetOverestdB(ps, ps->fOverestdB);
    // The table fills only the dB fields, while Process reads only the linear ones; without these
    // calls the first frames would run without valid factors.
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetSmoothingdBps(ps, ps->fSmoothingdBps);
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetSpectralFloordB(ps, ps->fSpectralFloordB);
    // 4.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failed(ps);
    // Lists the other channels for each channel. With three channels, channel 1 gets 0 and 2; with
    // one channel the loop writes nothing and the cross-talk sum in Process stays zero.
    for (int c = 0; c < iNumChannels; ++c)
    {
        int j = 0;
        for (int i = 0; i < iNumChannels; ++i)
            if (i != c)
                ps->ppiCrossTalker[c][j++] = i;
    }
    // 5.
    ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig, "SpeakerSep",
                                                    fSampleRate, iNumSubbands, iFrameshift, iNumChannels, 1, 1, 0, 0,
                                                    1);
    if (ps->psNoiseest == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the ICC speaker separation noise estimation module has not been "
                            "successful",
                            TOVIX_MESSAGE_ERROR);
        return failed(ps);
    }
    TovixAlgCoreMessage("Initialization of the ICC speaker separation noise estimation module has been successful",
                        TOVIX_MESSAGE_DEBUG);
    // 6.
    for (const char* pcName : {"ppfPhoneOutMag", "ppfAttFactor", "ppbComfortNoise"})
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0)
            return failed(ps);
    return ps;
}

// The order of the steps matters because X is overwritten: the noise estimation and the magnitudes
// must see the incoming spectra of all channels before the first gain is applied, and the noise
// fill comes last because it discards the scaled bins. The settings are loaded once, so a change
// from the control page cannot split a frame between two values.
void TovixAlgCoreSpeechenhIccAddoutputSpeakerSepProcess(tSs* ps, Cx** X)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int K = ps->iNumSubbands;
    // 2.
    TovixAlgCoreCommonNoiseestProcess(ps->psNoiseest, X);
    T_FLOAT** N = ps->psNoiseest->ppfNoiseEstMag;
    // The page's values, once per frame.
    const bool bSmoothing = TovixAlgCoreFieldLoad(&ps->bActiveSmoothing) != 0;
    const bool bComfort = TovixAlgCoreFieldLoad(&ps->bActiveComfortNoise) != 0;
    const bool bFullComfort = TovixAlgCoreFieldLoad(&ps->bActiveFullComfortNoise) != 0;
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingCoeff);
    const T_FLOAT fOverest = TovixAlgCoreFieldLoad(&ps->fOverestLin);
    const T_FLOAT fFloor = TovixAlgCoreFieldLoad(&ps->fSpectralFloorLin);
    const T_FLOAT fThreshold = TovixAlgCoreFieldLoad(&ps->fThresholdFullComfortNoise);
    // 3.
    T_FLOAT** M = ps->ppfPhoneOutMag;
    // Finishes all channels before the gain loop starts; otherwise channel 1 would measure the
    // already attenuated channel 0 as its cross talk. With smoothing off, M still receives the raw
    // magnitude, so switching it on continues from the last frame.
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < K; ++k)
        {
            // The sum of absolute parts stands in for the true magnitude and saves a square root;
            // 3 + 4i counts as 7 instead of 5.
            const T_FLOAT m = std::fabs(X[c][k].re) + std::fabs(X[c][k].im);
            M[c][k] = bSmoothing ? M[c][k] + a * (m - M[c][k]) : m;
        }
    // 4. / 5. / 6.  The comfort-noise marks are written afresh for every bin.
    for (int c = 0; c < C; ++c)
    {
        const T_INT* piOthers = ps->ppiCrossTalker[c];
        for (int k = 0; k < K; ++k)
        {
            T_FLOAT S = 0.0f;
            for (int j = 0; j < ps->iNumCrossTalkers; ++j)
            {
                const T_FLOAT Mi = M[piOthers[j]][k];
                S += (Mi * fOverest) * Mi;
            }
            // With the default -3 dB and two equally strong channels, S is 0.501 M^2 and G is
            // about 0.499. If the other channel is twice as strong, S is about 2.0 M^2, G turns
            // negative and the bin ends at the floor.
            T_FLOAT G = 1.0f - S / (M[c][k] * M[c][k]);
            // The comparison is negated on purpose of NaN: it compares false with everything, so a
            // plain G <= 0 would let it through into the spectrum.
            if (!(G > 0.0f))
                G = 0.0f;  // also the infinite or undefined quotient of a zero magnitude
            // Strictly greater, so a gain that lands exactly on the floor is kept and not marked
            // for comfort noise.
            const bool bFloored = fFloor > G;
            if (bFloored)
                G = fFloor;
            if (bComfort)
                ps->ppbComfortNoise[c][k] = bFloored ? 1 : 0;
            // Keeps the applied gain, including for bins whose content the noise step replaces
            // afterwards.
            ps->ppfAttFactor[c][k] = G;
            X[c][k].re *= G;
            X[c][k].im *= G;
        }
    }
    // 7.
    if (bComfort)
        for (int c = 0; c < C; ++c)
        {
            T_BOOL* pb = ps->ppbComfortNoise[c];
            if (bFullComfort)
            {
                // Counts before filling, so the share reflects only the bins that the gain rule
                // floored.
                int iSet = 0;
                for (int k = 0; k < K; ++k)
                    iSet += pb[k] != 0;
                // With the default 0.75 and 128 subbands, 96 floored bins are exactly the
                // threshold and change nothing; 97 turn the whole channel into noise. A threshold
                // of 1 can never be exceeded.
                if (static_cast<T_FLOAT>(iSet) / static_cast<T_FLOAT>(K) > fThreshold)
                    for (int k = 0; k < K; ++k)
                        pb[k] = 1;
            }
            for (int k = 0; k < K; ++k)
                if (pb[k])
                {
                    // The floor is part of the amplitude so that the noise sits at the level the
                    // attenuated background would have. With an estimate of 0.01 and the default
                    // floor, the amplitude is about 0.01 x 0.355 x 1.7355 = 0.0062.
                    const T_FLOAT fA = N[c][k] * fFloor * kComfortScale;
                    TovixPalSet1DComplexToRandomUniform(1, &X[c][k], fA, fA);
                }
        }
}

// Brings the smoothed magnitudes, gains, marks and noise estimate back to their start values. It
// stops with the noise estimation's error code if that reset fails; by then the module's own
// arrays are already cleared.
int TovixAlgCoreSpeechenhIccAddoutputSpeakerSepReset(tSs* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            ps->ppfPhoneOutMag[c][k] = 0.0f;
            ps->ppfAttFactor[c][k] = 0.0f;
            ps->ppbComfortNoise[c][k] = 0;
        }
    const int iResult = TovixAlgCoreCommonNoiseestReset(ps->psNoiseest);
    if (iResult != 0)
        return iResult;
    // Must follow the noise estimation's own reset, so that this small non-zero level is what
    // remains as the starting estimate.
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int k = 0; k < ps->iNumSubbands; ++k)
            ps->psNoiseest->ppfNoiseEstMag[c][k] = 1e-4f;
    return 0;
}

// Accepts null. The module is destroyed even if freeing the noise estimation failed, and the
// earlier of the two errors is the one returned.
int TovixAlgCoreSpeechenhIccAddoutputSpeakerSepFree(tSs* ps)
{
    if (ps == nullptr)
        return 0;
    const int iResult = TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
    if (iResult == 0)
        ps->psNoiseest = nullptr;
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
