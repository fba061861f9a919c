/*
 * Turns a seat's combined spectrum into a noise-reduced output, one frame per call. Init builds
 * the noise estimation, then the noise reduction and the dB table, then reads the settings into
 * them and installs a first spectral floor; the order matters because each step writes into what
 * the one before it made. In a frame the noise estimation yields a smoothed magnitude and a noise
 * magnitude, the gain stage turns them and the four residual estimates into the output, and a last
 * pass replaces echo-dominated subbands by comfort noise. The floor reaches the frame only through
 * sFloorSwap, so the builder's array can be edited between commits.
 */
#include "core/speechenh/icc/sigenh/post.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include <cstdio>

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfPost tPost;

// Allocated in Init before the settings are read, since the overestimation entries below write
// straight into this table.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPost, ppfOverestNoiseIndB, 2, 5),
};

// Keys under the seat's prefix "CombpfRow<r>Pos<p>"; written with blanks
// ("Active Combpf Row 0 Pos 1 Post ...").  The overestimations in dB of the
// five terms, row 0 with SNR-based combination, row 1 with beamforming.
#define POST_OVEREST(row, term, name, dflt)                                                                  \
    TOVIX_PARAM(tPost, ppfOverestNoiseIndB[row][term - 1], "%pPostNoiseredOverestNoise" #term "IndB" name)   \
        .byDefault(dflt)                                                                                    \
        .unit("dB")                                                                                         \
        .written("%p Post Noisered Overest Noise " #term " In dB " name " ")
// Many entries reach through psNoisered, so the table can be applied only once the noise reduction
// exists. The dB values are not used directly: SetType converts one row into linear factors, and
// Init converts the spectral floor.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPost, bActive, "Active%pPost").byDefault(1).written("Active %p Post"),
    TOVIX_PARAM(tPost, psNoisered->bActive, "Active%pPostNoisered").byDefault(1).written("Active %p Post Noisered "),
    TOVIX_PARAM(tPost, psNoisered->bStatNoiseSupp, "Active%pPostNoiseredStatNoiseSupp")
        .byDefault(1)
        .written("Active %p Post Noisered Stat Noise Supp"),
    TOVIX_PARAM(tPost, psNoisered->bInstatNoiseSupp, "Active%pPostNoiseredInstatNoiseSupp")
        .byDefault(1)
        .written("Active %p Post Noisered Instat Noise Supp"),
    TOVIX_PARAM(tPost, psNoisered->bEchoSupp, "Active%pPostNoiseredEchoSupp")
        .byDefault(1)
        .written("Active %p Post Noisered Echo Supp"),
    TOVIX_PARAM(tPost, psNoisered->bTerm4, "Active%pPostNoiseredFeedbackSupp")
        .byDefault(1)
        .written("Active %p Post Noisered Feedback Supp"),
    TOVIX_PARAM(tPost, psNoisered->bResInterfSupp, "Active%pPostNoiseredResInterfSupp")
        .byDefault(0)
        .written("Active %p Post Noisered Res Interf Supp"),
    TOVIX_PARAM(tPost, psNoisered->bComfortNoise, "Active%pPostNoiseredComfortnoise")
        .byDefault(1)
        .written("Active %p Post Noisered Comfort noise"),
    POST_OVEREST(0, 1, "Snrcomb", 1.5),
    POST_OVEREST(0, 2, "Snrcomb", 0.0),
    POST_OVEREST(0, 3, "Snrcomb", 0.0),
    POST_OVEREST(0, 4, "Snrcomb", 0.0),
    POST_OVEREST(0, 5, "Snrcomb", 0.0),
    POST_OVEREST(1, 1, "Beam", 1.5),
    POST_OVEREST(1, 2, "Beam", -20.0),
    POST_OVEREST(1, 3, "Beam", -20.0),
    POST_OVEREST(1, 4, "Beam", -20.0),
    POST_OVEREST(1, 5, "Beam", 0.0),
    TOVIX_PARAM(tPost, psNoisered->fMaxAttenuationdB, "%pPostNoiseredSpectralFloorIndB")
        .byDefault(9.0)
        .unit("dB")
        .written("%p Post Noisered Spectral Floor In dB "),
};
#undef POST_OVEREST
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Combpf postfilter", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPost, "Combpf post", "Combpf postfilter", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Factor from the floored noise magnitude to the amplitude given to the random generator: a level
// of 0.0355 gives about 0.062.
const T_FLOAT kComfortScale = 1.7355f;

// Handed to the module's destroy call together with sFloorSwap; a floor set goes back to the
// memory management of the module that owns it.
void freeFloor(tPost* ps, tTovixSigenhValueSet* psFloor)
{
    TovixSigenhValueSetFree(ps->psMemManagement, psFloor);
}

// Common exit for a half-built module. Free tests both sub-module pointers, so a part not reached
// yet must still be null here.
tPost* fail(tPost* ps)
{
    TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfPostGetType()
{
    return &kType;
}

// Passes on the array pfSpectralFloor as it stands; fMaxAttenuationdB is not converted again, as
// that happens only in Init.
int TovixAlgCoreSpeechenhIccSigenhCombpfPostCommitSpectralFloor(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps)
{
    return TovixSigenhValueSetCommit(&ps->sFloorSwap, ps->psMemManagement, ps->psNoisered->pfSpectralFloor,
                                     ps->iNumSubbands, "psSpectralFloorSet",
                                     "Combpf postfilter: could not allocate the spectral floor; the previous one "
                                     "stays.");
}

// Power factors, hence the division by 10: 1.5 dB gives about 1.41, and -20 dB gives 0.01, which
// all but removes a term. The dB rows stay untouched, so changing the type back restores the
// earlier factors. The third factor also steers the comfort noise decision in Process.
void TovixAlgCoreSpeechenhIccSigenhCombpfPostSetType(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps, T_INT iMiccombType)
{
    const T_FLOAT* pfRow = ps->ppfOverestNoiseIndB[iMiccombType != 0 ? 1 : 0];
    tTovixAlgCoreCommonNoisered5Terms* psN = ps->psNoisered;
    T_FLOAT* ppf[5] = {&psN->fOverestNoise1Lin, &psN->fOverestNoise2Lin, &psN->fOverest3, &psN->fOverest4,
                       &psN->fOverest5};
    for (int k = 0; k < 5; ++k)
        TovixAlgCoreFieldStore(ppf[k], std::pow(10.0f, pfRow[k] / 10.0f));
}

tTovixAlgCoreSpeechenhIccSigenhCombpfPost* TovixAlgCoreSpeechenhIccSigenhCombpfPostInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iMicPerTalker, T_INT iMiccombType, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC postfilter module...", TOVIX_MESSAGE_DEBUG);
    // Nothing has been built yet, so a plain null is enough; later failures after the module
    // exists go through fail.
    if (iNumSubbands < 1)
        return nullptr;
    tPost* ps = TovixSigenhCreateSeatModule<tPost>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                   iFftOrder, iNumSubbands, iMicPerTalker);
    if (ps == nullptr)
        return nullptr;
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    char pcInfix[80];
    // Both sub-modules get the infix with "Post", for example "CombpfRow0Pos1Post", while the
    // settings table gets the bare seat prefix because its keys already spell out "Post".
    std::snprintf(pcInfix, sizeof(pcInfix), "%sPost", pcSeat);
    ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig, pcInfix,
                                                    fSampleRate, iNumSubbands, iFrameshift, 1, 1, 1, 0, 0, 1);
    if (ps->psNoiseest == nullptr)
        return fail(ps);
    // A non-zero start gives the noise and comfort noise levels a value from the first frame.
    // Reset uses the same number.
    TovixPalSet1DFloatToValue(ps->psNoiseest->ppfNoiseEstMag[0], iNumSubbands, 0.1f);
    ps->psNoisered = TovixAlgCoreCommonNoisered5TermsInit(ps->psMemManagement, ps->psProfiler, pcInfix, iFrameshift,
                                                          fSampleRate, iNumSubbands, 1);
    if (ps->psNoisered == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    tTovixAlgCoreCommonNoisered5Terms* psN = ps->psNoisered;
    // Defaults come first so that a key absent from the configuration leaves a defined value.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    // Must follow the read, which fills the dB rows it converts.
    TovixAlgCoreSpeechenhIccSigenhCombpfPostSetType(ps, iMiccombType);
    // Divided by 20 because the floor scales magnitudes: 9 dB gives 10^(-0.45), about 0.355.
    psN->fSpectralFloor = std::pow(10.0f, -psN->fMaxAttenuationdB / 20.0f);
    TovixPalSet1DFloatToValue(psN->pfSpectralFloor, iNumSubbands, psN->fSpectralFloor);
    // Process needs a set to take in its very first frame, so the filled floor is installed before
    // the module is handed out.
    if (TovixSigenhValueSetInstall(&ps->sFloorSwap, ps->psMemManagement, psN->pfSpectralFloor, iNumSubbands,
                                   "psSpectralFloorSet") != 0)
        return fail(ps);
    return ps;
}

// pcIn and pcOut must be different buffers: the comfort noise pass reads pcIn again after pcOut
// has been written, and in place it would weigh an already attenuated spectrum.
void TovixAlgCoreSpeechenhIccSigenhCombpfPostProcess(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps,
                                                     tTovixAlgCoreComplex* pcIn, T_FLOAT* pfResInterf,
                                                     T_FLOAT* pfResEcho, T_FLOAT* pfResFeedback,
                                                     T_FLOAT* pfInstatNoise, tTovixAlgCoreComplex* pcOut,
                                                     T_BOOL* pbComfortNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    // Taken once per frame, so the gain and the comfort noise level work with the same floor even
    // if a commit arrives meanwhile.
    const T_FLOAT* pfFloor = TovixSigenhValueSetTake(&ps->sFloorSwap);
    tTovixAlgCoreCommonNoiseest* psNe = ps->psNoiseest;
    tTovixAlgCoreCommonNoisered5Terms* psN = ps->psNoisered;
    // The common modules take lists of channels; these one-element arrays present the single
    // channel in that form.
    tTovixAlgCoreComplex* ppcIn[1] = {pcIn};
    tTovixAlgCoreComplex* ppcOut[1] = {pcOut};
    if (TovixAlgCoreFieldLoad(&psNe->bActive))
        TovixAlgCoreCommonNoiseestProcess(psNe, ppcIn);
    else
        TovixAlgCoreCommonNoiseestBeginFrame(psNe);
    T_FLOAT* pfS = psNe->ppfSmoothedMag[0];
    T_FLOAT* pfN = psNe->ppfNoiseEstMag[0];
    if (TovixAlgCoreFieldLoad(&psN->bActive))
    {
        T_FLOAT* ppfInstat[1] = {pfInstatNoise};
        T_FLOAT* ppfEcho[1] = {pfResEcho};
        T_FLOAT* ppfFeedback[1] = {pfResFeedback};
        T_FLOAT* ppfInterf[1] = {pfResInterf};
        T_BOOL* ppbComfort[1] = {pbComfortNoise};
        TovixAlgCoreCommonNoisered5TermsProcessWithFloor(psN, pfFloor, ppcIn, ppcOut, psNe->ppfSmoothedMag,
                                                         psNe->ppfNoiseEstMag, ppfInstat, ppfEcho, ppfFeedback,
                                                         ppfInterf, ppbComfort);
    }
    else
    {
        // With the gain stage off the spectrum passes unchanged, and the factors are set to 1 so
        // that a reader of ppfAttFactor does not see gains of an earlier frame. The comfort noise
        // pass below still runs.
        TovixPalCopy1DComplex(pcIn, pcOut, K);
        TovixPalSet1DFloatToValue(psN->ppfAttFactor[0], K, 1.0f);
    }
    // Comfort noise where the residual echo would dominate the echo-suppressed
    // level of the unprocessed spectrum.
    if (TovixAlgCoreFieldLoad(&psN->bComfortNoise) && TovixAlgCoreFieldLoad(&psN->bEchoSupp))
    {
        // Loaded once so that a change of combiner type cannot split the loop between two factors.
        const T_FLOAT b3 = TovixAlgCoreFieldLoad(&psN->fOverest3);
        for (int k = 0; k < K; ++k)
        {
            // Example with b3 = 1, E = 0.95, S = 1: Ge is 0.0975. An input of 0.3 leaves A at
            // about 0.029, while a noise magnitude of 0.1 with a floor of 0.355 gives C = 0.0355.
            // C exceeds A and E exceeds C, so the subband gets comfort noise.
            const T_FLOAT E = pfResEcho[k];
            const T_FLOAT S = pfS[k];
            T_FLOAT Ge = 1.0f - b3 * E * E / (S * S);
            // A zero smoothed magnitude under an echo estimate gives -inf or
            // NaN; both mean no echo-free level is left.
            if (!(Ge > 0.0f))
                Ge = 0.0f;
            // The sum of absolute parts stands in for the magnitude without a square root; it is
            // never smaller and at most about 1.41 times larger.
            const T_FLOAT A = (std::fabs(pcIn[k].re) + std::fabs(pcIn[k].im)) * Ge;
            const T_FLOAT C = pfN[k] * pfFloor[k];
            // The second condition keeps merely quiet subbands out: without echo E is 0 and cannot
            // exceed C, even when 0/0 above has set Ge to 0.
            if (C > A && E > C)
            {
                pbComfortNoise[k] = 1;
                const T_FLOAT g = kComfortScale * C;
                // Replaces the value from the gain stage instead of adding to it.
                TovixPalSet1DComplexToRandomUniform(1, &pcOut[k], g, g);
            }
        }
    }
}

// Settings, linear factors and the spectral floor survive a reset. The noise magnitude is refilled
// last, so that the start value from Init holds whatever the sub-module's reset leaves there.
int TovixAlgCoreSpeechenhIccSigenhCombpfPostReset(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps)
{
    TovixAlgCoreCommonNoiseestReset(ps->psNoiseest);
    TovixAlgCoreCommonNoisered5TermsReset(ps->psNoisered);
    TovixPalSet1DFloatToValue(ps->psNoiseest->ppfNoiseEstMag[0], ps->iNumSubbands, 0.1f);
    return 0;
}

// Accepts null and partly built modules. The sub-modules were made with this module's memory
// management, so they are released before the module itself is destroyed.
int TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(tTovixAlgCoreSpeechenhIccSigenhCombpfPost* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psNoisered != nullptr)
        TovixAlgCoreCommonNoisered5TermsFree(ps->psNoisered);
    ps->psNoisered = nullptr;
    if (ps->psNoiseest != nullptr)
        TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
    ps->psNoiseest = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps, &tPost::sFloorSwap, freeFloor);
}
