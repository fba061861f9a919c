/*
 * Estimates how much of each loudspeaker reference reaches each microphone, with a path model per
 * pair that Process does not adapt. Init loads the models into local buffers, derives the delay
 * rings from them, and only then allocates the remaining arrays and copies the models in. Process
 * stores the current reference magnitudes in the rings, reads them back one pre-delay later,
 * smooths them recursively and sums them per microphone for the suppression to read. Ring
 * positions and pair estimates carry over between calls, so Process has to run once per frame;
 * Reset clears that history but keeps the models.
 */
#include "core/speechenh/breathmask/feedbackest.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskFeedbackest tFe;

// Bounds the ring memory: at 16000 Hz and a frame shift of 128, 1000 ms is 125 frames, so a ring
// has at most 2 * 125 + 1 = 251 slots.
const float kMaxPreDelayMs = 1000.0f;
// Fallback for a missing or refused decay, both per pair and per subband. 60 dB in 100 ms is the
// same slope as -600 dB/s.
const float kDefaultReverberationMs = 100.0f;

// Called from the check on the configured rate and again from Init when the converted factor
// rounds to 1, so both refusals give the same text.
void warnNoDecay(const char* pcKey, float fDbPerS)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "%s = %g dB/s does not decay; the decay of a %g ms reverberation is used.", pcKey, fDbPerS,
                         kDefaultReverberationMs);
}

// A pair's decay must decay: a rate that is not below 0 dB/s keeps the
// reverberation's decay the pair has.
bool decays(const tTovixAlgCoreParam*, const char*, const char* pcKey, double dValue, double)
{
    // NaN fails this comparison too, so it is refused together with 0 and positive rates. The
    // table's maximum of 0 alone would let 0 dB/s through.
    if (dValue < 0.0)
        return true;
    warnNoDecay(pcKey, static_cast<float>(dValue));
    return false;
}

// bReverberation decides which decay Process applies: one factor per pair when it is off, one per
// pair and subband when it is on.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFe, bActive, "SigenhMicsigenhFeedbackestActive").byDefault(0),
    TOVIX_PARAM(tFe, bReverberation, "SigenhMicsigenhFeedbackestReverberationActive").byDefault(0).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Residual feedback estimation", kSettings);
// Decay per pair without reverberation, in dB/s (a decay: at most 0); read
// pair by pair once the pair's model file is read, and checked there.
// Written in a layout of its own after the settings.
const tTovixAlgCoreParam kPairDecays[] = {
    TOVIX_PARAM_MATRIX(tFe, ppfDecayFactor, "SigenhMicsigenhFeedbackestDecayFactorLsp%dMic%d", ps->iNumLsps,
                       ps->iNumMics)
        .factor()
        .max(0.0)
        .ownerChecks(&decays)
        .unit("dB/s")
        .written("Sigenh Micsigenh Feedbackest DecayFactor Lsp%d Mic%d"),
};
// Init uses this entry twice: to read one pair's element, and to rebuild that pair's key text for
// a warning.
const tTovixAlgCoreParam* const kPairDecay = &kPairDecays[0];
const tTovixAlgCoreParamTable kPairDecaysTable =
    TOVIX_PARAM_TABLE("Residual feedback estimation pair decays", kPairDecays);
// The module type lists both tables, but Init hands only the settings table to the create call,
// because reading a pair decay needs ppfDecayFactor to be allocated first.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kPairDecaysTable};
// The sizes are expressions over fields of ps, so the counts must be set before these arrays are
// allocated, and iLongestRing before pppfLspPsdBuffer is.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFe, piPosInDelay, ps->iNumLsps),
    TOVIX_MODULE_ARRAY(tFe, ppiDelayInFrames, ps->iNumLsps, ps->iNumMics),
    TOVIX_MODULE_ARRAY(tFe, piMaxDelay, ps->iNumLsps),
    TOVIX_MODULE_ARRAY(tFe, ppfDecayFactor, ps->iNumLsps, ps->iNumMics),
    TOVIX_MODULE_ARRAY(tFe, pppfDecayFactor, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFe, pppfCouplingFactor, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFe, pppfLspPsdBuffer, ps->iNumLsps, ps->iLongestRing, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFe, pppfFeedbackEstLspToMic, ps->iNumLsps, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFe, ppfFeedbackEstMic, ps->iNumMics, ps->iNumSubbands),
};
// The stage shares the frame's memory key and name.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFe, "Micsigenh", "Microphone signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Amplitude factor per frame of a 60 dB decay in fMs milliseconds.
float decayOfReverberation(float fMs, int iFrameshift, float fs)
{
    // 60 dB is a factor of 10^-3, spread over fMs / 1000 * fs / iFrameshift frames. With 100 ms, a
    // shift of 128 and 16000 Hz the exponent is -384000 / 100 / 16000 = -0.24, a factor of about
    // 0.575 per frame; over the 12.5 frames in 100 ms that gives 10^-3 again.
    return std::pow(10.0f, (static_cast<float>(iFrameshift) * -3000.0f) / fMs / fs);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskFeedbackestGetType()
{
    return &kType;
}

// Works in two passes, since the ring length is known only after the last pair's pre-delay has
// been read. Unusable model values are replaced with a warning; only bad dimensions, a failed
// create or a failed allocation return nullptr.
tTovixAlgCoreSpeechenhBreathmaskFeedbackest* TovixAlgCoreSpeechenhBreathmaskFeedbackestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumMics, T_INT iNumLsps)
{
    // Frame shift and sample rate are divisors further down, and the counts size the buffers. The
    // negated comparison also refuses a NaN sample rate.
    if (iNumSubbands < 1 || iNumMics < 1 || iNumLsps < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Residual feedback estimation: %d subbands, %d microphones, %d loudspeakers, frame "
                             "shift %d at %g Hz cannot be used.",
                             iNumSubbands, iNumMics, iNumLsps, iFrameshift, fSampleRate);
        return nullptr;
    }
    // Puts the counts into the object, where the size expressions of kArrays read them.
    const auto setUp = [&](tFe* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumMics = iNumMics;
        ps->iNumLsps = iNumLsps;
    };
    tFe* ps = TovixSpeechenhPartCreate<tFe>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                            iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;

    // The pair models are read before the other arrays exist: the longest
    // ring sizes them.  The pairs' decays are read with them.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppfDecayFactor") != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    const int L = iNumLsps, M = iNumMics, K = iNumSubbands;
    // Flat buffers: pair (l, m) is at p = l * M + m and its subband k at p * K + k. With M = 3 and
    // K = 64, pair (1, 2) has p = 5 and its subbands start at 320. The cast to size_t comes first
    // so that the products are not formed in int.
    std::vector<int> delay(size_t(L) * M);
    std::vector<float> coupling(size_t(L) * M * K), decay(size_t(L) * M * K);
    const float fDefaultDecay = decayOfReverberation(kDefaultReverberationMs, iFrameshift, fSampleRate);
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
        {
            const size_t p = size_t(l) * M + m;
            const std::string name =
                "parameters/residual_feedback_lsp" + std::to_string(l) + "_mic" + std::to_string(m) + ".par";
            // Loaded once per pair and freed at the end of the same iteration. A file that cannot
            // be opened costs a warning, not the whole Init.
            tTovixAlgCoreConfig* psPar = TovixAlgCoreConfigLoad(name.c_str());
            if (psPar == nullptr)
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Parameter file 'residual_feedback_lsp%d_mic%d.par' could not be opened. Use "
                                     "default settings.",
                                     l, m);
            float fPre = 6.0f;
            TovixAlgCoreConfigGetFloat("", "PreDelay", &fPre, psPar);
            // Has to come before the range checks: NaN compares false with both limits and would
            // pass them. An infinite value also ends at zero here instead of at the cap.
            if (!std::isfinite(fPre))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Pre-delay of feedback path (Lsp, Mic) = (%d, %d) is not a number. Pre-delay set "
                                     "to zero.",
                                     l, m);
                fPre = 0.0f;
            }
            if (fPre < 0.0f)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Pre-delay correction exceeds pre-delay of feedback path (Lsp, Mic) = (%d, %d). "
                                     "Pre-delay set to zero.",
                                     l, m);
                fPre = 0.0f;
            }
            if (fPre > kMaxPreDelayMs)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Pre-delay of feedback path (Lsp, Mic) = (%d, %d) is %g ms; it is limited to "
                                     "%g ms.",
                                     l, m, fPre, kMaxPreDelayMs);
                fPre = kMaxPreDelayMs;
            }
            // Milliseconds to frames: 6 ms at 16000 Hz with a shift of 128 gives 0.006 / 128 *
            // 16000 = 0.75.
            const float x = fPre / 1000.0f / static_cast<float>(iFrameshift) * fSampleRate;
            // Adding 0.5 before truncation rounds to the nearest frame, which works because x is
            // not negative here; 0.75 becomes 1.
            delay[p] = static_cast<int>(x + 0.5f);
            for (int k = 0; k < K; ++k)
            {
                float fDb = -20.0f;
                TovixAlgCoreConfigGetFloat("", ("CouplingFactor" + std::to_string(k)).c_str(), &fDb, psPar);
                float fLin = TovixAlgCoreMathDbToLinear(fDb);
                // Tested after the conversion, so a finite dB value whose linear factor overflows
                // is caught as well.
                if (!std::isfinite(fLin))
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Coupling of feedback path (Lsp, Mic) = (%d, %d), subband %d, is not usable; "
                                         "-20 dB used.",
                                         l, m, k);
                    // 10^(-20/20), the linear amplitude of the -20 dB starting value.
                    fLin = 0.1f;
                }
                coupling[p * K + k] = fLin;
                if (ps->bReverberation)
                {
                    float fMs = kDefaultReverberationMs;
                    TovixAlgCoreConfigGetFloat("", ("ReverberationTime" + std::to_string(k)).c_str(), &fMs, psPar);
                    // A time so long that its factor per frame rounds to 1
                    // does not decay either.
                    if (!(fMs > 0.0f) || !std::isfinite(fMs) ||
                        !(decayOfReverberation(fMs, iFrameshift, fSampleRate) < 1.0f))
                    {
                        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                             "Reverberation time %g ms of feedback path (Lsp, Mic) = (%d, %d), "
                                             "subband %d, does not decay; %g ms used.",
                                             fMs, l, m, k, kDefaultReverberationMs);
                        fMs = kDefaultReverberationMs;
                    }
                    // Filled only with reverberation on; otherwise the buffer keeps its initial
                    // zeros, and Process does not use them.
                    decay[p * K + k] = decayOfReverberation(fMs, iFrameshift, fSampleRate);
                }
            }
            // Set before the key is read, so a pair whose key is missing or refused, or is not
            // read because reverberation is on, still has a factor below 1.
            ps->ppfDecayFactor[l][m] = fDefaultDecay;
            if (!ps->bReverberation && psConfig != nullptr &&
                TovixAlgCoreParamReadElement(kPairDecay, ps, "", psConfig, iFrameshift, fSampleRate, l, m) == 0)
            {
                // A rate so close to 0 dB/s that its factor rounds to 1 does
                // not decay either.
                if (!(ps->ppfDecayFactor[l][m] < 1.0f))
                {
                    char acKey[TOVIX_CONFIG_TEXT_SIZE];
                    float fDbPerS = 0.0f;
                    if (TovixAlgCoreParamFormatKey(kPairDecay, "", l, m, acKey, sizeof(acKey)) == 0)
                        TovixAlgCoreConfigGetFloat("", acKey, &fDbPerS, psConfig);
                    warnNoDecay(acKey, fDbPerS);
                    ps->ppfDecayFactor[l][m] = fDefaultDecay;
                }
            }
            TovixAlgCoreConfigFree(psPar);
        }
    int iLongest = 1;
    std::vector<int> ring(L);
    for (int l = 0; l < L; ++l)
    {
        int iMax = 0;
        for (int m = 0; m < M; ++m)
            iMax = delay[size_t(l) * M + m] > iMax ? delay[size_t(l) * M + m] : iMax;
        // Delays of 1 and 4 frames for one loudspeaker give a ring of 9 slots, which serves delays
        // 0 to 8. A delay raised at run time to twice the largest loaded one therefore still finds
        // its frame. With all delays 0 there is one slot.
        ring[l] = 2 * iMax + 1;
        iLongest = ring[l] > iLongest ? ring[l] : iLongest;
    }
    // Must be stored before the allocation below, which sizes the reference buffer with it. Every
    // loudspeaker gets this many slots but cycles only through its own ring length.
    ps->iLongestRing = iLongest;
    // ppfDecayFactor already holds the values read above and is not copied again, so this call has
    // to leave that array as it is.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    for (int l = 0; l < L; ++l)
    {
        // Holds the ring length, not a delay; Process uses it as the modulus and as the limit for
        // delays.
        ps->piMaxDelay[l] = ring[l];
        for (int m = 0; m < M; ++m)
        {
            const size_t p = size_t(l) * M + m;
            ps->ppiDelayInFrames[l][m] = delay[p];
            for (int k = 0; k < K; ++k)
            {
                ps->pppfCouplingFactor[l][m][k] = coupling[p * K + k];
                ps->pppfDecayFactor[l][m][k] = decay[p * K + k];
            }
        }
    }
    return ps;
}

void TovixAlgCoreSpeechenhBreathmaskFeedbackestProcess(tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps,
                                                       tTovixAlgCoreComplex** ppcLsp)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int L = ps->iNumLsps, M = ps->iNumMics, K = ps->iNumSubbands;
    for (int l = 0; l < L; ++l)
    {
        // The current frame is stored before any pair is evaluated, so a delay of 0 reads this
        // very frame.
        T_FLOAT* pfSlot = ps->pppfLspPsdBuffer[l][ps->piPosInDelay[l]];
        for (int k = 0; k < K; ++k)
            pfSlot[k] = std::fabs(ppcLsp[l][k].re) + std::fabs(ppcLsp[l][k].im);
    }
    const bool bReverb = ps->bReverberation != 0;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            const int R = ps->piMaxDelay[l];
            // A delay written by the tab is kept inside the ring.
            int d = TovixAlgCoreFieldLoad(&ps->ppiDelayInFrames[l][m]);
            d = d < 0 ? 0 : (d >= R ? R - 1 : d);
            // Adding R keeps the left operand of the modulo positive. With R = 3, position 0 and a
            // delay of 1, the slot is (0 - 1 + 3) % 3 = 2, the one written in the previous frame.
            const int s = (ps->piPosInDelay[l] - d + R) % R;
            const T_FLOAT* pfRing = ps->pppfLspPsdBuffer[l][s];
            const T_FLOAT* pfC = ps->pppfCouplingFactor[l][m];
            T_FLOAT* pfEst = ps->pppfFeedbackEstLspToMic[l][m];
            T_FLOAT* pfSum = ps->ppfFeedbackEstMic[m];
            // Loaded once ahead of the subband loop, so a change made meanwhile does not split the
            // spectrum between two decays.
            const T_FLOAT fDecay = TovixAlgCoreFieldLoad(&ps->ppfDecayFactor[l][m]);
            const T_FLOAT* pfDecay = ps->pppfDecayFactor[l][m];
            for (int k = 0; k < K; ++k)
            {
                // pfEst still holds the previous frame's estimate on the right-hand side. For a
                // steady magnitude of 1, a coupling of 0.1 and a decay of 0.575 it settles at 0.1
                // / (1 - 0.575), about 0.235; a factor of 1 would let it grow without end.
                pfEst[k] = pfC[k] * pfRing[k] + (bReverb ? pfDecay[k] : fDecay) * pfEst[k];
                // The first loudspeaker overwrites the sum, which restarts it each frame without a
                // separate clearing pass. This needs the loudspeaker loop to be the inner one and
                // to start at 0.
                pfSum[k] = l == 0 ? pfEst[k] : pfSum[k] + pfEst[k];
            }
        }
    // Advanced only after all microphones have read, because they share one position per
    // loudspeaker.
    for (int l = 0; l < L; ++l)
        ps->piPosInDelay[l] = (ps->piPosInDelay[l] + 1) % ps->piMaxDelay[l];
}

// Clears the history only; delays, couplings and decays stay as they are, including values changed
// at run time. ps must not be null.
int TovixAlgCoreSpeechenhBreathmaskFeedbackestReset(tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps)
{
    const int L = ps->iNumLsps, M = ps->iNumMics, K = ps->iNumSubbands;
    for (int l = 0; l < L; ++l)
    {
        ps->piPosInDelay[l] = 0;
        // Runs over the allocated slots, not just the loudspeaker's own ring length, so the whole
        // buffer is zero.
        for (int r = 0; r < ps->iLongestRing; ++r)
            std::memset(ps->pppfLspPsdBuffer[l][r], 0, sizeof(T_FLOAT) * size_t(K));
        for (int m = 0; m < M; ++m)
            std::memset(ps->pppfFeedbackEstLspToMic[l][m], 0, sizeof(T_FLOAT) * size_t(K));
    }
    for (int m = 0; m < M; ++m)
        std::memset(ps->ppfFeedbackEstMic[m], 0, sizeof(T_FLOAT) * size_t(K));
    return 0;
}

// Accepts null. The result matters to the owning frame, whose Free stops releasing further stages
// when it is not 0.
int TovixAlgCoreSpeechenhBreathmaskFeedbackestFree(tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
