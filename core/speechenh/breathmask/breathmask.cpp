/*
 * Builds and runs the breathing-mask chain one frame at a time. Init derives rates, framing and
 * channel counts from the parent, lets the ini file replace them, checks the result, then
 * allocates the shared spectra and builds the enabled stages. Process takes time frames through
 * pre-processing into input spectra, through signal enhancement or fixed routing into output
 * spectra, and through post-processing back to time frames. The first loudspeaker frames are kept
 * as the reference for the next call, so frames must be processed in sequence. Free takes the
 * stages down before the module whose memory they were built from.
 */
#include "core/speechenh/breathmask/breathmask.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/breathmask/postproc.h"
#include "core/speechenh/breathmask/preproc.h"
#include "core/speechenh/breathmask/sigenh.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmask tBm;
typedef tTovixAlgCoreComplex Cx;

// Counts and frame shifts size arrays: the ranges keep a slip of the pen
// from allocating gigabytes (out of range: warning, default kept).  The
// frame shifts and the FFT length are checked by init itself: a frame shift
// the profiler cannot use fails the init, as a zero does.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tBm, bActive, "Active").byDefault(0),
    TOVIX_PARAM(tBm, bPreprocEnabled, "PreprocEnabled").written("Preproc Enabled").column(21).byDefault(0).shape(),
    TOVIX_PARAM(tBm, bPostprocEnabled, "PostprocEnabled").written("Postproc Enabled").column(21).byDefault(0).shape(),
    TOVIX_PARAM(tBm, bSigenhEnabled, "SigenhEnabled").written("Sigenh Enabled").column(21).byDefault(0).shape(),
    TOVIX_PARAM(tBm, iFrameshift, "Frameshift").column(36).range(1, 4096).ownerChecks().shape(),
    TOVIX_PARAM(tBm, fSampleRate, "SampleRate").column(36).range(1.0, 384000.0).ownerChecks().unit("Hz").shape(),
    TOVIX_PARAM(tBm, iFrameshiftTts, "FrameshiftTts")
        .written("Frameshift Tts")
        .column(36)
        .range(1, 4096)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM(tBm, fSampleRateTts, "SampleRateTts")
        .written("SampleRate Tts")
        .column(36)
        .range(1.0, 384000.0)
        .ownerChecks()
        .unit("Hz")
        .shape(),
    TOVIX_PARAM(tBm, iFftSize, "FftOrder").column(36).range(2, 8192).ownerChecks().shape(),
    TOVIX_PARAM(tBm, iNumMicIn, "NumMicIn").column(36).range(0, 64).shape(),
    TOVIX_PARAM(tBm, iNumRadioIn, "NumRadioIn").column(36).range(0, 64).shape(),
    TOVIX_PARAM(tBm, iNumTtsIn, "NumTtsIn").column(36).range(0, 64).shape(),
    TOVIX_PARAM(tBm, iNumLspOut, "NumLspOut").column(36).range(0, 64).shape(),
    TOVIX_PARAM(tBm, iNumLspIn, "NumLspIn").column(36).range(0, 64).shape(),
    TOVIX_PARAM(tBm, iNumRadioOut, "NumRadioOut").column(36).range(0, 64).shape(),
    TOVIX_PARAM(tBm, iNumRecognizerOut, "NumRecognizerOut").column(36).range(0, 64).shape(),
    TOVIX_PARAM(tBm, iNumPreDeEmphaseBiquads, "NumPreDeEmphaseBiquads").column(36).byDefault(1).range(0, 16).shape(),
    TOVIX_PARAM(tBm, bLowDelayProcessingEnabled, "LowDelayProcessingEnabled")
        .written("LowDelayProcessing Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tBm, bBasestationEnabled, "BasestationEnabled").written("Basestation Enabled").column(36).byDefault(0),
};
// Init uses this one table for the defaults as well as for the ini read, so an entry added to
// kSettings takes part in both.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Breathing mask", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Row count for a channel count that may be zero. Reset uses the same macro, so the rows it clears
// match the rows allocated here; change both together.
#define BM_1(n) TovixAlgCoreAtLeastOne(n)
// The sizes are expressions on ps, evaluated when Init allocates. Channel counts, iNumBins and
// iFrameshift must therefore be final before that step, and changing one of them afterwards would
// leave Process indexing past its rows. ppfNoiseEst is as wide as a frame shift, not a spectrum:
// with the 256-point default it has 64 columns against 129 bins.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tBm, ppfLspIn, BM_1(ps->iNumLspIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tBm, ppcLspIn, BM_1(ps->iNumLspIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tBm, ppcMicIn, BM_1(ps->iNumMicIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tBm, ppcRadioIn, BM_1(ps->iNumRadioIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tBm, ppcTtsIn, BM_1(ps->iNumTtsIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tBm, ppcRadioOut, BM_1(ps->iNumRadioOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tBm, ppcLspOut, BM_1(ps->iNumLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tBm, ppcRecognizerOut, BM_1(ps->iNumRecognizerOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tBm, ppfNoiseEst, BM_1(ps->iNumMicIn), ps->iFrameshift),
};
// Create, array allocation and destroy must all be given this same descriptor, since it says which
// arrays belong to the module.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tBm, "Breathmask", "Breathing mask", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Works for the module types that carry a bActive field. A stage that was never built counts as
// not running, so Process needs no separate null test. The flag goes through TovixAlgCoreFieldLoad
// because the tabs write it from another thread while frames are processed.
template <typename M>
bool runs(const M* psModule)
{
    return psModule != nullptr && TovixAlgCoreFieldLoad(&psModule->bActive) != 0;
}

// Switches off a stage that has no channels to work on. Clearing the flag before the stages are
// built means Init neither creates the stage nor fails because of it.
void warnOff(T_BOOL* pbFlag, bool bNoCount, const char* pcMessage)
{
    // A stage that was not asked for stays silent, so the warning appears only when the settings
    // and the channel counts contradict each other.
    if (*pbFlag && bNoCount)
    {
        TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_WARNING);
        *pbFlag = 0;
    }
}

// Common way out for failures after the module exists. It gives back the configuration and the
// module with the stages built so far, and returns null so that Init can pass the result straight
// on.
tBm* failed(tBm* ps, tTovixAlgCoreConfig* psConfig)
{
    TovixAlgCoreConfigFree(psConfig);
    TovixAlgCoreSpeechenhBreathmaskFree(ps);
    return nullptr;
}

bool usableFrameshift(int F)
{
    return F >= 1 && F <= 4096;
}

// Written as two positive comparisons so that a NaN rate fails both and is refused.
bool usableRate(float fs)
{
    return fs >= 1.0f && fs <= 384000.0f;
}

// Fixed routing rows: a copy whose source or destination row does not
// exist is skipped.
void copyRow(const Cx* const* ppcSrc, int iSrcRows, Cx** ppcDst, int iDstRows, int iDstRow, int K)
{
    // The source is row 0 in every case; only the destination row varies. With a single
    // loudspeaker, a copy to row 1 is skipped because 1 > 1 is false, while the copy to row 0
    // still happens.
    if (iSrcRows >= 1 && iDstRows > iDstRow)
        TovixPalCopy1DComplex(ppcSrc[0], ppcDst[iDstRow], K);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskGetType()
{
    return &kType;
}

// The frame shift is a quarter of the FFT length in each branch, so successive analysis frames
// overlap by 75 percent. The limits are inclusive: exactly 11025 Hz still gets 256 and 64. At 8000
// Hz the shift of 64 lasts 8 ms, and at 16000 Hz the shift of 128 lasts 8 ms as well.
void TovixAlgCoreSpeechenhBreathmaskDefaultFraming(T_FLOAT fSampleRate, T_INT* piFftSize, T_INT* piFrameshift)
{
    if (fSampleRate <= 11025.0f)
    {
        *piFftSize = 256;
        *piFrameshift = 64;
    }
    else if (fSampleRate <= 22050.0f)
    {
        *piFftSize = 512;
        *piFrameshift = 128;
    }
    else
    {
        *piFftSize = 1024;
        *piFrameshift = 256;
    }
}

// The order of the steps matters: defaults, values from the caller, the ini file, checks, then
// allocation and stages. Later steps size memory from what the earlier ones settled, so a new
// setting that affects a size has to be final before the arrays are allocated.
tTovixAlgCoreSpeechenhBreathmask* TovixAlgCoreSpeechenhBreathmaskInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumRadioIn, T_INT iNumTtsIn, T_INT iNumLspOut, T_INT iNumRadioOut,
    T_INT iNumRecognizerOut)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the breathing mask module...", TOVIX_MESSAGE_DEBUG);
    // Refused before anything is allocated, so a plain return is enough here. Zero is a valid
    // count and is dealt with later by switching off stages without channels.
    if (iNumMicIn < 0 || iNumRadioIn < 0 || iNumTtsIn < 0 || iNumLspOut < 0 || iNumRadioOut < 0 ||
        iNumRecognizerOut < 0)
        return nullptr;
    // The parent's own framing goes in here; the profiler's frame period is set again below, once
    // the module's own frame shift and rate are known.
    tBm* ps = TovixAlgCoreModuleCreate<tBm>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // 2. / 3.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // Set after the table defaults, which would otherwise replace them, and before the ini read,
    // so that a key in the file still has the last word. A 16000 Hz parent gives 8000 Hz here and
    // 4000 Hz for TTS.
    ps->fSampleRate = fSampleRate * 0.5f;
    ps->fSampleRateTts = fSampleRate * 0.25f;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumRadioIn = iNumRadioIn;
    ps->iNumTtsIn = iNumTtsIn;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumRadioOut = iNumRadioOut;
    ps->iNumRecognizerOut = iNumRecognizerOut;
    // One reference fewer than there are loudspeakers: three outputs give two references, while
    // one output or none gives no reference at all. The ini file may set another number, which is
    // later limited to the output count because the references are copied from output rows.
    ps->iNumLspIn = iNumLspOut >= 2 ? iNumLspOut - 1 : 0;
    ps->iNumHighpassBiquads = 1;
    // Takes the halved main rate, not the rate of the parent.
    TovixAlgCoreSpeechenhBreathmaskDefaultFraming(ps->fSampleRate, &ps->iFftSize, &ps->iFrameshift);
    // Both paths share iFftSize, so the length proposed for the TTS rate is dropped and only its
    // frame shift is kept.
    T_INT iUnusedFft = 0;
    TovixAlgCoreSpeechenhBreathmaskDefaultFraming(ps->fSampleRateTts, &iUnusedFft, &ps->iFrameshiftTts);
    // Saved before the ini read, as the fallback for when no whole TTS frame shift matches the
    // main frame.
    const T_INT iDefaultFrameshiftTts = ps->iFrameshiftTts;
    // 4.
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_breathmask.ini");
    // A file that cannot be loaded is no failure: the values set above stay in force. The three
    // stage switches default to 0, so the module then builds no stage and Process writes silent
    // output frames.
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    // The last term tests for a power of two, which has a single bit set: 256 & 255 is 0 and
    // passes, whereas 384 & 383 is 256 and is refused. The lower limit of 2 is needed beside it,
    // because 0 and 1 would pass the bit test.
    if (!usableFrameshift(ps->iFrameshift) || !usableFrameshift(ps->iFrameshiftTts) || !usableRate(ps->fSampleRate) ||
        !usableRate(ps->fSampleRateTts) || ps->iFftSize < 2 || ps->iFftSize > 8192 ||
        (ps->iFftSize & (ps->iFftSize - 1)) != 0)
    {
        // (An FFT length of large prime factors takes the filterbanks
        // seconds to plan and is no length of theirs.)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Breathing mask: frame shift %d / %d (TTS), rate %g / %g Hz (TTS) or FFT length %d "
                             "(a power of two, 2 .. 8192) cannot be used.",
                             ps->iFrameshift, ps->iFrameshiftTts, double(ps->fSampleRate),
                             double(ps->fSampleRateTts), ps->iFftSize);
        // From here on a plain return would leak the module and the configuration, so every
        // failure goes through failed().
        return failed(ps, psConfig);
    }
    // The parent calls both paths on the same main frames: without a TTS
    // frame shift of its own the TTS frame spans the main frame's time.
    if (psConfig == nullptr || TovixAlgCoreConfigFind("", "FrameshiftTts", psConfig) == nullptr)
    {
        // For example, 64 samples at 8000 Hz with TTS at 4000 Hz give exactly 32, which is used.
        // With 256 samples at 44100 Hz and TTS at 16000 Hz the result is about 92.9; rounding
        // gives 93, which differs, so the saved default is taken. The comparison accepts only
        // exact results, since a rounded shift would let the two paths drift apart.
        const double dTts = double(ps->iFrameshift) * double(ps->fSampleRateTts) / double(ps->fSampleRate);
        const int iTts = int(dTts + 0.5);
        ps->iFrameshiftTts = (iTts >= 1 && double(iTts) == dTts) ? iTts : iDefaultFrameshiftTts;
    }
    // 5.
    if (ps->iNumLspIn > ps->iNumLspOut)
        ps->iNumLspIn = ps->iNumLspOut;
    // 6.
    if (TovixAlgCoreProfilerSetFramePeriod(ps->psProfiler, ps->iFrameshift, ps->fSampleRate) != 0)
        return failed(ps, psConfig);
    // 7.
    ps->iNumBins = ps->iFftSize / 2 + 1;
    // 8.
    warnOff(&ps->bPreprocEnabled, ps->iNumMicIn == 0 && ps->iNumRadioIn == 0 && ps->iNumTtsIn == 0,
            "Number of Breathmask mic inputs is 0. Preprocessing disabled.");
    // Loudspeaker references count as inputs here, unlike for the pre-processing above, so two or
    // more outputs can keep this stage enabled without any microphone, radio or TTS channel.
    warnOff(&ps->bSigenhEnabled,
            ps->iNumMicIn == 0 && ps->iNumRadioIn == 0 && ps->iNumLspIn == 0 && ps->iNumTtsIn == 0,
            "Number of Breathmask inputs for signal enhancement are 0. Signalenhancement disabled.");
    warnOff(&ps->bPostprocEnabled, ps->iNumLspOut == 0 && ps->iNumRadioOut == 0 && ps->iNumRecognizerOut == 0,
            "Number of Breathmask loudspeaker outputs is 0. Postprocessing disabled.");
    // 9.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failed(ps, psConfig);
    // 10.
    if (ps->bPreprocEnabled)
    {
        // Stages are built only after the arrays and from the module's own memory management. A
        // stage that was enabled but cannot be built fails the whole Init, so after success a set
        // enable flag comes with a non-null stage pointer.
        ps->psPreproc = TovixAlgCoreSpeechenhBreathmaskPreprocInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->iFftSize, ps->iNumBins, ps->iFrameshift,
            ps->fSampleRate, ps->iFrameshiftTts, ps->fSampleRateTts, ps->iNumLspIn, ps->iNumMicIn, ps->iNumRadioIn,
            ps->iNumTtsIn, ps->bLowDelayProcessingEnabled, ps->iNumPreDeEmphaseBiquads, ps->iNumHighpassBiquads);
        if (ps->psPreproc == nullptr)
            return failed(ps, psConfig);
    }
    if (ps->bSigenhEnabled)
    {
        ps->psSigenh = TovixAlgCoreSpeechenhBreathmaskSigenhInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->iFrameshift, ps->fSampleRate, ps->iFftSize,
            ps->iNumBins, ps->iNumMicIn, ps->iNumLspOut, ps->iNumLspIn, ps->iNumRadioIn, ps->iNumRadioOut,
            ps->iNumRecognizerOut, ps->iNumTtsIn);
        if (ps->psSigenh == nullptr)
            return failed(ps, psConfig);
    }
    if (ps->bPostprocEnabled)
    {
        ps->psPostproc = TovixAlgCoreSpeechenhBreathmaskPostprocInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->iFftSize, ps->iNumBins, ps->iFrameshift,
            ps->iNumLspOut, ps->iNumRadioOut, ps->iNumRecognizerOut, ps->fSampleRate, ps->iNumPreDeEmphaseBiquads,
            ps->bLowDelayProcessingEnabled);
        if (ps->psPostproc == nullptr)
            return failed(ps, psConfig);
    }
    // 11.
    TovixAlgCoreConfigFree(psConfig);
    // The configuration could be released just above because the stages have finished their init
    // by now.
    return ps;
}

// Example with 8000 and 4000 Hz and K = 129: the ratio is 2, so bin 10 takes bin 20 and bin 64
// takes bin 128. Bin 65 would need bin 130, which does not exist, so bins 65 to 128 become zero. A
// second call on the same row would shift it again, so it must run once per analysis.
void TovixAlgCoreSpeechenhBreathmaskTtsToMainBins(tTovixAlgCoreComplex* pcRow, T_INT K, T_FLOAT fSampleRate,
                                                  T_FLOAT fSampleRateTts)
{
    // The negated comparisons also catch NaN. Equal rates need no move, and the row is left as it
    // is.
    if (!(fSampleRate > 0.0f) || !(fSampleRateTts > 0.0f) || fSampleRate == fSampleRateTts)
        return;
    const double dRatio = static_cast<double>(fSampleRate) / static_cast<double>(fSampleRateTts);
    // In place: with a ratio above 1 every source lies at or above its
    // destination (walk upwards), below 1 at or below it (walk downwards).
    const bool bUp = dRatio > 1.0;
    for (int n = 0; n < K; ++n)
    {
        // n only counts steps; k is the destination bin, running from 0 up or from K - 1 down. The
        // wrong direction would overwrite source bins before they are read.
        const int k = bUp ? n : K - 1 - n;
        // Adding 0.5 before the cast rounds to the nearest bin, which works because k and the
        // ratio are not negative. At a ratio of 1.5, bin 3 maps to 4.5 and takes bin 5.
        const double dSrc = static_cast<double>(k) * dRatio + 0.5;
        const long long src = static_cast<long long>(dSrc);
        if (src < K)
            pcRow[k] = pcRow[src];
        else
            pcRow[k].re = pcRow[k].im = 0.0f;
    }
}

// Each stage needs both its enable flag, fixed at init, and its bActive switch, which may change
// between frames. When a stage is left out, the code here supplies a substitute for its output
// where one is defined.
void TovixAlgCoreSpeechenhBreathmaskProcess(tTovixAlgCoreSpeechenhBreathmask* ps, T_FLOAT** ppfMicIn,
                                            T_FLOAT** ppfRadioIn, T_FLOAT** ppfTtsIn, T_FLOAT** ppfLspOut,
                                            T_FLOAT** ppfRadioOut, T_FLOAT** ppfRecognizerOut)
{
    const int K = ps->iNumBins;
    const int F = ps->iFrameshift;
    // 1.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // 2.
    if (ps->bPreprocEnabled && runs(ps->psPreproc))
    {
        // ps->ppfLspIn still holds the loudspeaker frames of the previous call, so this reference
        // is one frame old.
        TovixAlgCoreSpeechenhBreathmaskPreprocProcess(ps->psPreproc, ps->ppfLspIn, ppfMicIn, ppfRadioIn, ppfTtsIn,
                                                      ps->ppcLspIn, ps->ppcMicIn, ps->ppcRadioIn, ps->ppcTtsIn);
        // TTS spectra analysed at the TTS rate with the main FFT length (when
        // the pre-processing could not bring TTS up to the main rate) have
        // their bin k at k fs_tts / N, a main spectrum's at k fs / N.  Each
        // main bin takes the TTS bin of its own frequency, so a prompt keeps
        // its pitch when it is mixed into main-rate spectra.  Only spectra
        // analysed this frame are moved (never last frame's twice).
        if (!ps->psPreproc->bTtsAtMainRate)
            for (int t = 0; t < ps->iNumTtsIn; ++t)
                TovixAlgCoreSpeechenhBreathmaskTtsToMainBins(ps->ppcTtsIn[t], K, ps->fSampleRate,
                                                             ps->fSampleRateTts);
    }
    // 3. / 4.
    const bool bSigenhRuns = ps->bSigenhEnabled && runs(ps->psSigenh);
    // The switch was read once into bSigenhRuns and decides both branches below. Reading it again
    // for the second test could run the enhancement and the bypass in the same frame, or neither
    // of them, if a tab changed it in between.
    if (bSigenhRuns)
        TovixAlgCoreSpeechenhBreathmaskSigenhProcess(ps->psSigenh, ps->ppcLspIn, ps->ppcMicIn, ps->ppcRadioIn,
                                                     ps->ppcTtsIn, ps->ppcLspOut, ps->ppcRadioOut,
                                                     ps->ppcRecognizerOut, ps->ppfNoiseEst);
    else if (ps->bBasestationEnabled)
    {
        // Reached when the enhancement is disabled as well as when it is merely switched off; in
        // the second case the bypass below still follows.
        copyRow(ps->ppcMicIn, ps->iNumMicIn, ps->ppcRadioOut, ps->iNumRadioOut, 0, K);
        copyRow(ps->ppcRadioIn, ps->iNumRadioIn, ps->ppcLspOut, ps->iNumLspOut, 0, K);
        copyRow(ps->ppcRadioIn, ps->iNumRadioIn, ps->ppcLspOut, ps->iNumLspOut, 1, K);
    }
    if (ps->bSigenhEnabled && !bSigenhRuns)
    {
        // Only for an enhancement that is enabled but not running. It comes after the base-station
        // routing, so where both write a row, the bypass has the last word.
        TovixAlgCoreSpeechenhBreathmaskSigenhBypass(ps->ppcMicIn, ps->iNumMicIn, ps->ppcRadioIn, ps->iNumRadioIn,
                                                    ps->ppcLspOut, ps->iNumLspOut, K);
        copyRow(ps->ppcMicIn, ps->iNumMicIn, ps->ppcRadioOut, ps->iNumRadioOut, 0, K);
    }
    // 5. / 6.  Without a running post-processing nothing writes the output
    // frames: they are zeroed, so that no stale frame repeats.
    if (ps->bPostprocEnabled && runs(ps->psPostproc))
        TovixAlgCoreSpeechenhBreathmaskPostprocProcess(ps->psPostproc, ps->ppcLspOut, ps->ppcRadioOut,
                                                       ps->ppcRecognizerOut, ppfLspOut, ppfRadioOut,
                                                       ppfRecognizerOut, ps->ppfNoiseEst);
    else
    {
        // The outputs are sized by the main frame shift. Zeroing them also makes the loudspeaker
        // reference copied below silent.
        TovixPalSet2DFloatToZero(ppfLspOut, ps->iNumLspOut, F);
        TovixPalSet2DFloatToZero(ppfRecognizerOut, ps->iNumRecognizerOut, F);
        TovixPalSet2DFloatToZero(ppfRadioOut, ps->iNumRadioOut, F);
    }
    // 7.
    TovixPalCopy2DFloat(ppfLspOut, ps->ppfLspIn, ps->iNumLspIn, F);
    // 8.
}

// Once a stage reports an error, the stages after it are not reset, but the buffers below are
// cleared regardless. The first error is returned.
int TovixAlgCoreSpeechenhBreathmaskReset(tTovixAlgCoreSpeechenhBreathmask* ps)
{
    int iResult = 0;
    if (ps->bPreprocEnabled && ps->psPreproc != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskPreprocReset(ps->psPreproc);
    if (iResult == 0 && ps->bSigenhEnabled && ps->psSigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskSigenhReset(ps->psSigenh);
    if (iResult == 0 && ps->bPostprocEnabled && ps->psPostproc != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskPostprocReset(ps->psPostproc);
    const int F = ps->iFrameshift;
    const int K = ps->iNumBins;
    // Without this, the first frame after a reset would still analyse loudspeaker output from
    // before it.
    TovixPalSet2DFloatToZero(ps->ppfLspIn, BM_1(ps->iNumLspIn), F);
    TovixPalSet2DFloatToZero(ps->ppfNoiseEst, BM_1(ps->iNumMicIn), F);
    // The entries correspond by position to those of aiRows, and the loop bound of 7 is written
    // out. A further spectrum needs an entry in both lists and a larger bound.
    Cx** const appcSpectra[] = {ps->ppcLspIn,  ps->ppcMicIn,    ps->ppcRadioIn,   ps->ppcTtsIn,
                                ps->ppcLspOut, ps->ppcRadioOut, ps->ppcRecognizerOut};
    const int aiRows[] = {ps->iNumLspIn, ps->iNumMicIn,   ps->iNumRadioIn,       ps->iNumTtsIn,
                          ps->iNumLspOut, ps->iNumRadioOut, ps->iNumRecognizerOut};
    for (int i = 0; i < 7; ++i)
        TovixPalSet2DComplexToZero(appcSpectra[i], BM_1(aiRows[i]), K);
    return iResult;
}

// Stages go in the reverse order of their creation. The first error ends the sequence and is
// returned, and the module then stays allocated. Null is accepted and counts as success.
int TovixAlgCoreSpeechenhBreathmaskFree(tTovixAlgCoreSpeechenhBreathmask* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psPostproc != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskPostprocFree(ps->psPostproc);
    if (iResult == 0 && ps->psSigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskSigenhFree(ps->psSigenh);
    if (iResult == 0 && ps->psPreproc != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskPreprocFree(ps->psPreproc);
    if (iResult != 0)
        return iResult;
    // Comes last, because the stages were built from the memory management of this module.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
