/*
 * Attenuates noise, loudspeaker feedback and breathing in the microphone spectra, bin by bin.
 * Process turns the estimates it is given into two gains, one for noise plus feedback and one for
 * breathing, each held at its own floor, and applies their product in place. That product is kept
 * per bin and enters the next frame's noise term, so the result depends on earlier frames until
 * Reset sets the gains back to 1. The estimators are linked from outside after Init, and a term is
 * used only while its estimator is linked and active.
 */
#include "core/speechenh/breathmask/noisefeedbsupp.h"

#include <cmath>
#include <cstring>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/feedbackest.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp tNs;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNs, bActive, "SigenhMicsigenhNoisefeedbsuppActive").byDefault(0),
    TOVIX_PARAM(tNs, fOverestNoiseDb, "SigenhMicsigenhNoiseFeedbSuppOverestNoisedB").byDefault(7).unit("dB"),
    TOVIX_PARAM(tNs, fOverestFeedbackDb, "SigenhMicsigenhNoiseFeedbSuppOverestFeedbackdB").byDefault(0).unit("dB"),
    TOVIX_PARAM(tNs, fOverestBreathingDb, "SigenhMicsigenhNoiseFeedbSuppOverestBreathingdB").byDefault(0).unit("dB"),
    TOVIX_PARAM(tNs, fFloorBreathingDb, "SigenhMicsigenhNoiseFeedbSuppSpectralFloorBreathingdB").byDefault(40).unit("dB"),
    TOVIX_PARAM(tNs, fFloorNoiseFeedbackDb, "SigenhMicsigenhNoiseFeedbSuppSpectralFloorNoiseFeedbackdB")
        .byDefault(5)
        .unit("dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Noise, feedback and breathing suppression", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNs, ppfMicPsd, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNs, ppfAttFactorBreath, ps->iNumMics, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNs, ppfAttFactorNoiseFeedback, ps->iNumMics, ps->iNumSubbands),
};
// The stage shares the frame's memory key and name.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNs, "Micsigenh", "Microphone signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// 1 - term / R^2 held at the floor; R = 0 or a result that is not a number
// gives the floor for a positive term and 1 without one.
inline T_FLOAT gain(T_FLOAT fTerm, T_FLOAT fR2, T_FLOAT fFloor)
{
    T_FLOAT g = 1.0f;
    if (fTerm > 0.0f)
    {
        // With a term of 0.25 and a squared reference of 1 the gain is 0.75. A term of 0.9 gives
        // 0.1, which the last line raises to the floor, about 0.56 at the 5 dB default.
        g = fR2 > 0.0f ? 1.0f - fTerm / fR2 : fFloor;
        // Catches a quotient that overflows when the reference is tiny; the result would otherwise
        // be minus infinity.
        if (!std::isfinite(g))
            g = fFloor;
    }
    return fFloor > g ? fFloor : g;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumMics, T_INT iNumLsps)
{
    TovixAlgCoreMessage("Initialization of the breathing mask noise and feedback suppression module...",
                        TOVIX_MESSAGE_DEBUG);
    // The loudspeaker count is not checked, because it is only stored here; the owning frame can
    // build this stage with no loudspeaker references.
    if (iNumSubbands < 1 || iNumMics < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Noise and feedback suppression: %d subbands, %d microphones "
                                                  "cannot be used.",
                             iNumSubbands, iNumMics);
        return nullptr;
    }
    const auto setUp = [&](tNs* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumMics = iNumMics;
        ps->iNumLsps = iNumLsps;
        // These switches have no configuration key. They start on, and Process loads them every
        // frame, so each term can be turned off at run time.
        ps->bNoiseSupp = ps->bFeedbackSupp = ps->bBreathingSupp = 1;
    };
    tNs* ps = TovixSpeechenhPartCreate<tNs>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                            iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // The overestimation factors multiply squared magnitudes, hence dB / 10: 7 dB is about 5.01.
    // The floors limit a gain on the spectrum itself and use the amplitude conversion instead.
    // Process reads only these linear values, so a changed dB field has no effect until it is
    // converted again.
    ps->fOverestNoise = std::pow(10.0f, ps->fOverestNoiseDb / 10.0f);
    ps->fOverestFeedback = std::pow(10.0f, ps->fOverestFeedbackDb / 10.0f);
    ps->fOverestBreathing = std::pow(10.0f, ps->fOverestBreathingDb / 10.0f);
    ps->fFloorBreathing = TovixAlgCoreMathDbToLinear(-ps->fFloorBreathingDb);
    ps->fFloorNoiseFeedback = TovixAlgCoreMathDbToLinear(-ps->fFloorNoiseFeedbackDb);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Needs the arrays allocated above and sets the starting gains of 1 that the first frame reads
    // as its previous gains.
    TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppReset(ps);
    return ps;
}

void TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppProcess(tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* ps,
                                                          tTovixAlgCoreComplex** ppcMic,
                                                          tTovixAlgCoreComplex** ppcRadioOut,
                                                          tTovixAlgCoreComplex** ppcRecognizerOut,
                                                          T_FLOAT* const* ppfN, T_FLOAT* const* ppfS,
                                                          T_FLOAT* const* ppfF, T_FLOAT* const* ppfB)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumMics, K = ps->iNumSubbands;
    // Noise needs both the estimate and the smoothed magnitude, as the latter also becomes the
    // reference the gains are computed against.
    const bool bNoise = ps->psNoiseest != nullptr && TovixAlgCoreFieldLoad(&ps->psNoiseest->bActive) != 0 &&
                        ppfN != nullptr && ppfS != nullptr;
    const bool bFeedback = ps->psFeedbackest != nullptr && TovixAlgCoreFieldLoad(&ps->psFeedbackest->bActive) != 0 &&
                           ppfF != nullptr;
    const bool bBreath = ps->psBreathdet != nullptr && TovixAlgCoreFieldLoad(&ps->psBreathdet->bActive) != 0 &&
                         ppfB != nullptr;
    // Kept apart from bNoise on purpose of the reference: with noise suppression switched off, the
    // smoothed magnitude still serves the other two terms.
    const bool bUseN = bNoise && TovixAlgCoreFieldLoad(&ps->bNoiseSupp) != 0;
    const bool bUseF = bFeedback && TovixAlgCoreFieldLoad(&ps->bFeedbackSupp) != 0;
    const bool bUseB = bBreath && TovixAlgCoreFieldLoad(&ps->bBreathingSupp) != 0;
    // Loaded once per call, so all microphones and subbands of a frame use the same factors and
    // floors.
    const T_FLOAT oN = TovixAlgCoreFieldLoad(&ps->fOverestNoise);
    const T_FLOAT oF = TovixAlgCoreFieldLoad(&ps->fOverestFeedback);
    const T_FLOAT oB = TovixAlgCoreFieldLoad(&ps->fOverestBreathing);
    const T_FLOAT fFloorNf = TovixAlgCoreFieldLoad(&ps->fFloorNoiseFeedback);
    const T_FLOAT fFloorB = TovixAlgCoreFieldLoad(&ps->fFloorBreathing);
    for (int m = 0; m < M; ++m)
    {
        T_FLOAT* pfR = ps->ppfMicPsd[m];
        T_FLOAT* pfGnf = ps->ppfAttFactorNoiseFeedback[m];
        T_FLOAT* pfGb = ps->ppfAttFactorBreath[m];
        tTovixAlgCoreComplex* pcX = ppcMic[m];
        for (int k = 0; k < K; ++k)
        {
            // Without the noise estimation the reference is the magnitude
            // |X|, the same unit as the smoothed magnitude it stands for.
            pfR[k] = bNoise ? ppfS[m][k] : std::sqrt(pcX[k].re * pcX[k].re + pcX[k].im * pcX[k].im);
            const T_FLOAT fR2 = pfR[k] * pfR[k];
            T_FLOAT fT = 0.0f;
            if (bUseN)
            {
                // pfGnf still holds last frame's total gain, breathing included. The limit of 0.5
                // lets the division at most double the noise term.
                const T_FLOAT fPrev = pfGnf[k] > 0.5f ? pfGnf[k] : 0.5f;
                // A lower previous gain raises the term: with an estimate of 0.2, a factor of 5.01
                // and a reference of 1, a previous gain of 1 gives a term of 0.2 and a gain of
                // 0.8; the next frame has 0.2 / 0.8 = 0.25 and a gain of 0.75.
                fT = oN * ppfN[m][k] * ppfN[m][k] / (fPrev + 1e-10f);
            }
            // Added before the gain is formed, so noise and feedback share one floor.
            if (bUseF)
                fT += oF * ppfF[m][k] * ppfF[m][k];
            const T_FLOAT fU = bUseB ? oB * ppfB[m][k] * ppfB[m][k] : 0.0f;
            pfGnf[k] = gain(fT, fR2, fFloorNf);
            pfGb[k] = gain(fU, fR2, fFloorB);
            // Must follow both gain calls. The product may fall below either floor: at the
            // defaults down to about 0.56 * 0.01 = 0.0056.
            pfGnf[k] *= pfGb[k];
            pcX[k].re *= pfGnf[k];
            pcX[k].im *= pfGnf[k];
        }
    }
    // Copied after the loop, so the outputs receive the attenuated spectrum. Only microphone 0 is
    // passed on, and an output that is null is skipped. The output rows must not overlap the
    // microphone row, as memcpy requires.
    const size_t iBytes = sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(K);
    if (ppcRadioOut != nullptr && ppcRadioOut[0] != nullptr)
        std::memcpy(ppcRadioOut[0], ppcMic[0], iBytes);
    if (ppcRecognizerOut != nullptr && ppcRecognizerOut[0] != nullptr)
        std::memcpy(ppcRecognizerOut[0], ppcMic[0], iBytes);
}

// A gain of 1 is the neutral start: it leaves the next noise term practically undivided. The
// linked estimators and the settings are not touched.
int TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppReset(tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* ps)
{
    for (int m = 0; m < ps->iNumMics; ++m)
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            ps->ppfMicPsd[m][k] = 0.0f;
            ps->ppfAttFactorBreath[m][k] = 1.0f;
            ps->ppfAttFactorNoiseFeedback[m][k] = 1.0f;
        }
    return 0;
}

// Destroys only this stage; the linked estimators belong to the frame, which releases them
// afterwards.
int TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppFree(tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
