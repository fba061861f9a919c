/*
 * Wraps the siren detection in a pipeline between two clocks: input selection, conversion to the
 * siren side's rate, detection, conversion back and output selection. Init loads eventdetect.ini
 * over the caller's defaults, refuses unusable values, creates the enabled parts and settles the
 * frame lengths before it allocates the buffers between the stages. In Process a stage that is
 * switched off is replaced by a plain row copy, so the next buffer still gets a signal.
 * iSirenCount carries the number of siren samples from the detection to the output conversion.
 */
#include "core/speechenh/eventdetect/eventdetect.h"

#include "core/common/sampleratecon_v2.h"
#include "core/common/sigsel.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/siren/siren.h"

namespace
{

typedef tTovixAlgCoreSpeechenhEventdetect tEd;

// The clocks the file may give (Hz).
const float kMinSampleRate = 1000.0f;
const float kMaxSampleRate = 1e7f;
// Largest ratio of the two clocks: the converters between them work per
// sample of the faster one (1.6 MHz to 1200 Hz takes minutes a frame).
const float kMaxRateRatio = 64.0f;

// Read always (defaults from the caller, set before reading).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEd, bSirenEnabled, "bSirenEnabled").byDefault(0).shape().column(20),
    TOVIX_PARAM(tEd, fEventdetectSampleRate, "fEventdetectSampleRate").unit("Hz").shape().column(32),
    TOVIX_PARAM(tEd, iEventdetectFrameshift, "iEventdetectFrameshift").shape().column(32),
    TOVIX_PARAM(tEd, bSignalselSirenInputEnabled, "bSignalselSirenInputEnabled").byDefault(0).shape().column(31),
    TOVIX_PARAM(tEd, bSignalselSirenOutputEnabled, "bSignalselSirenOutputEnabled").byDefault(0).shape().column(31),
    TOVIX_PARAM(tEd, bSamplerateconSirenInEnabled, "bSamplerateconSirenInEnabled").byDefault(0).shape().column(31),
    TOVIX_PARAM(tEd, bSamplerateconSirenOutEnabled, "bSamplerateconSirenOutEnabled").byDefault(0).shape(),
    TOVIX_PARAM(tEd, iNumSirenInput, "iNumSirenInput").shape().column(24),
    TOVIX_PARAM(tEd, iNumSirenOutput, "iNumSirenOutput").shape().column(24),
};
// Read only with the siren detection.
const tTovixAlgCoreParam kSirenSettings[] = {
    TOVIX_PARAM(tEd, fSampleRateSiren, "fSampleRateSiren").unit("Hz").shape().column(21),
    TOVIX_PARAM(tEd, iFrameshiftSiren, "iFrameshiftSiren").shape().column(21),
    TOVIX_PARAM(tEd, iNumInputToSiren, "iNumInputToSiren").shape().column(21),
    TOVIX_PARAM(tEd, iNumSirenToOutput, "iNumSirenToOutput").shape().column(21),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Event detection", kSettings);
const tTovixAlgCoreParamTable kSirenTable = TOVIX_PARAM_TABLE("Event detection siren side", kSirenSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kSirenTable};

// Written for the file's reader only: the module's switch (its owner sets it).
const tTovixAlgCoreParam kShownSwitch[] = {
    TOVIX_PARAM(tEd, bActive, "bEventdetectActive"),
};
// Not listed in kTables and not read by Init, so the file cannot overwrite bActive.
const tTovixAlgCoreParamTable kShownSwitchTable = TOVIX_PARAM_TABLE("Event detection switch, written only", kShownSwitch);

// Counts of 0 are legal here (no siren means 0 siren channels), and this is meant to keep each
// buffer at least 1 by 1. Reset uses the same macro so that it clears the extent that was
// allocated.
#define ED_1(n) TovixAlgCoreAtLeastOne(n)
// The sizes are taken from ps at allocation, so the siren frame length and iOutputRowLength must
// be final by then. The last buffer uses iOutputRowLength because the output converter can deliver
// more samples than one frame holds.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tEd, ppfInputSelectToSiren, ED_1(ps->iNumInputToSiren), ED_1(ps->iEventdetectFrameshift)),
    TOVIX_MODULE_ARRAY(tEd, ppfInputConvertedToSiren, ED_1(ps->iNumInputToSiren), ED_1(ps->iFrameshiftSiren)),
    TOVIX_MODULE_ARRAY(tEd, ppfSirenToOutput, ED_1(ps->iNumSirenToOutput), ED_1(ps->iFrameshiftSiren)),
    TOVIX_MODULE_ARRAY(tEd, ppfSirenConvertedToOutput, ED_1(ps->iNumSirenToOutput), ED_1(ps->iOutputRowLength)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEd, "Eventdetect", "Event detection", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Row i of the target: row i of the source (the shorter length, the rest
// zeros) while i is below the source's rows, else zeros.
void bridge(T_FLOAT** ppfSrc, int iSrcRows, int iSrcLen, T_FLOAT** ppfDst, int iDstRows, int iDstLen)
{
    // Example: 2 source rows of 128 samples into 3 target rows of 256 give rows 0 and 1 with 128
    // samples and 128 zeros each, and row 2 all zeros. Surplus source rows or samples are dropped.
    const int n = iSrcLen < iDstLen ? iSrcLen : iDstLen;
    for (int i = 0; i < iDstRows; ++i)
    {
        if (i < iSrcRows && n > 0)
        {
            TovixPalCopy1DFloat(ppfSrc[i], ppfDst[i], n);
            if (iDstLen > n)
                TovixPalSet1DFloatToZero(ppfDst[i] + n, iDstLen - n);
        }
        else
            TovixPalSet1DFloatToZero(ppfDst[i], iDstLen);
    }
}

// Common failure exit of Init: releases the parts that exist so far, relying on Free to pass over
// null pointers.
tEd* failed(tEd* ps)
{
    TovixAlgCoreSpeechenhEventdetectFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhEventdetectGetType()
{
    return &kType;
}

// Returns 0 when a siren frame lasts as long as one event detection frame or a whole number of
// them, else -1. Durations are compared by cross-multiplying: F / fsE = Fs / fsS means F * fsS =
// Fs * fsE. Example with F = 256 at 16000 Hz and a siren rate of 4000 Hz, so d = 1024000: Fs = 64
// gives the same e and passes, Fs = 128 gives n = 2 and passes, Fs = 96 gives n = 1 and fails.
int TovixAlgCoreSpeechenhEventdetectFrameCheck(T_INT iEventdetectFrameshift, T_FLOAT fEventdetectSampleRate,
                                               T_INT iFrameshiftSiren, T_FLOAT fSampleRateSiren)
{
    const float d = float(iEventdetectFrameshift) * fSampleRateSiren;
    const float e = float(iFrameshiftSiren) * fEventdetectSampleRate;
    if (d == e)
        return 0;
    // Written as a negation so that a NaN is refused too; it also keeps the division below from
    // dividing by 0.
    if (!(d > 0.0f))
        return -1;
    const int n = int(e / d);
    // Multiplying the truncated n back shows whether e was a whole multiple. Fs = 0 gives e = 0
    // and n = 0 and passes, which is the case when no siren frame shift is configured.
    return float(iEventdetectFrameshift) * fSampleRateSiren * float(n) == e ? 0 : -1;
}

tTovixAlgCoreSpeechenhEventdetect* TovixAlgCoreSpeechenhEventdetectInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                        T_INT iNumInput, T_INT iNumOutput)
{
    // 1.
    tEd* ps = TovixAlgCoreModuleCreate<tEd>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // 2.
    ps->iEventdetectFrameshift = iFrameshift;
    ps->fEventdetectSampleRate = fSampleRate;
    // The siren side starts at a quarter of the caller's clock, for example 4000 Hz for 16000 Hz.
    // The table entry has no default of its own, so the value must be set before reading.
    ps->fSampleRateSiren = fSampleRate * 0.25f;
    ps->iNumSirenInput = ps->iNumInputToSiren = iNumInput;
    ps->iNumSirenOutput = ps->iNumSirenToOutput = iNumOutput;
    ps->bActive = 1;
    ps->iFrameshiftSiren = 0;
    // 3.
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("eventdetect.ini");
    // Without the file the values set above stay in force and Init carries on.
    if (psConfig != nullptr)
    {
        // This table delivers bSirenEnabled, which decides about the second one, so the order is
        // fixed.
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
        if (ps->bSirenEnabled)
            TovixAlgCoreParamTableRead(&kSirenTable, ps, "", psConfig, iFrameshift, fSampleRate);
    }
    // Values that size buffers or divide: refused rather than used (a clock
    // below 1 kHz would have frames of minutes, clocks more than 64 times
    // apart converters that take minutes a frame).
    if (ps->iEventdetectFrameshift < 1 || !(ps->fEventdetectSampleRate >= kMinSampleRate) ||
        !(ps->fEventdetectSampleRate <= kMaxSampleRate) || ps->iNumSirenInput < 0 || ps->iNumSirenOutput < 0 ||
        ps->iFrameshiftSiren < 0 || ps->iNumInputToSiren < 0 || ps->iNumSirenToOutput < 0 ||
        (ps->bSirenEnabled &&
         !(ps->fSampleRateSiren >= kMinSampleRate && ps->fSampleRateSiren <= kMaxSampleRate &&
           ps->fEventdetectSampleRate <= kMaxRateRatio * ps->fSampleRateSiren &&
           ps->fSampleRateSiren <= kMaxRateRatio * ps->fEventdetectSampleRate)) ||
        ps->iNumSirenInput > 64 ||
        ps->iNumSirenOutput > 64 || ps->iNumInputToSiren > 64 || ps->iNumSirenToOutput > 64 ||
        ps->iEventdetectFrameshift > 16384 || ps->iFrameshiftSiren > 16384)
    {
        // The rate tests are negated comparisons, so a NaN ends up here as well. The siren rate
        // counts only with the siren enabled, because step 4 otherwise replaces it. Example: 48000
        // Hz against 1000 Hz is a ratio of 48 and passes, 96000 Hz against 1000 Hz is 96 and is
        // refused.
        TovixAlgCoreMessage("Event detection: a channel count, frame shift or sample rate of eventdetect.ini cannot "
                            "be used.",
                            TOVIX_MESSAGE_ERROR);
        TovixAlgCoreConfigFree(psConfig);
        return failed(ps);
    }
    // Keeps the configured value, since the steps below overwrite iFrameshiftSiren with the length
    // really used.
    ps->iFrameshiftSirenSetting = ps->iFrameshiftSiren;
    // 4.  (The siren detection is built below, once its frame length is known.)
    if (!ps->bSirenEnabled)
    {
        // With 0 siren channels the last stage of Process finds no source rows and writes zeros to
        // all output rows. Halving both values keeps the clocks consistent: 256 samples at 16000
        // Hz become 128 at 8000 Hz, which passes the frame check.
        ps->iNumInputToSiren = ps->iNumSirenToOutput = 0;
        ps->iFrameshiftSiren = ps->iEventdetectFrameshift / 2;
        ps->fSampleRateSiren = ps->fEventdetectSampleRate * 0.5f;
    }
    // 5.
    if (ps->iNumSirenInput <= 0 || ps->iNumInputToSiren <= 0)
        ps->bSignalselSirenInputEnabled = 0;
    // A selection without channels on one of its sides is switched off, so no selector is created
    // and Process uses bridge instead. This covers the disabled siren, whose counts were just set
    // to 0.
    if (ps->iNumSirenOutput <= 0 || ps->iNumSirenToOutput <= 0)
        ps->bSignalselSirenOutputEnabled = 0;
    // Collects the outcome of the steps below. A nonzero value, -1 or 1 alike, skips the remaining
    // creation steps and ends in failed(ps), so the config is still released on the way.
    int iResult = 0;
    // 6.
    if (ps->bSignalselSirenInputEnabled)
    {
        ps->psSigselSirenIn = TovixAlgCoreCommonSigselInit(
            ps->psMemManagement, ps->psProfiler, psConfig, "SirenIn", "Siren Input", ps->iEventdetectFrameshift,
            ps->fEventdetectSampleRate, ps->iEventdetectFrameshift, 1, &ps->iNumSirenInput, 1, &ps->iNumInputToSiren);
        if (ps->psSigselSirenIn == nullptr)
        {
            TovixAlgCoreMessage("Initialization of signal selection (input) for siren detection failed!",
                                TOVIX_MESSAGE_ERROR);
            ps->bSignalselSirenInputEnabled = 0;
            iResult = -1;
        }
    }
    // 7.
    if (iResult == 0 && ps->bSignalselSirenOutputEnabled)
    {
        ps->psSigselSirenOut = TovixAlgCoreCommonSigselInit(
            ps->psMemManagement, ps->psProfiler, psConfig, "SirenOut", "Siren Output", ps->iEventdetectFrameshift,
            ps->fEventdetectSampleRate, ps->iEventdetectFrameshift, 1, &ps->iNumSirenToOutput, 1, &ps->iNumSirenOutput);
        if (ps->psSigselSirenOut == nullptr)
        {
            TovixAlgCoreMessage("Initialization of signal selection (output) for siren detection failed!",
                                TOVIX_MESSAGE_ERROR);
            ps->bSignalselSirenOutputEnabled = 0;
            iResult = -1;
        }
    }
    // The selectors were the last to need the config. Freeing it here covers their success and
    // failure alike.
    TovixAlgCoreConfigFree(psConfig);
    // 8.
    if (iResult == 0 && ps->bSamplerateconSirenInEnabled)
    {
        if (TovixAlgCoreSpeechenhEventdetectFrameCheck(ps->iEventdetectFrameshift, ps->fEventdetectSampleRate,
                                                       ps->iFrameshiftSiren, ps->fSampleRateSiren) != 0)
        {
            TovixAlgCoreMessage("Parameters for subsampled call of event detection (Siren detection) cannot be set "
                                "with the current configuration!",
                                TOVIX_MESSAGE_ERROR);
            iResult = 1;
        }
        else
        {
            // The converter decides how many samples it delivers for one input frame, and that
            // length replaces the configured siren frame shift. Without input conversion the siren
            // side takes over the event detection frame shift, whatever the file gave.
            ps->psSamplerateconSirenIn = TovixAlgCoreCommonSamplerateconV2Init(
                ps->psMemManagement, ps->psProfiler, ps->fEventdetectSampleRate, ps->fSampleRateSiren,
                ps->iEventdetectFrameshift, ED_1(ps->iNumInputToSiren), 1, 1);
            if (ps->psSamplerateconSirenIn == nullptr)
            {
                TovixAlgCoreMessage("Initialization of input sample rate conversion for siren detection failed!",
                                    TOVIX_MESSAGE_ERROR);
                iResult = -1;
            }
            else
                ps->iFrameshiftSiren = ps->psSamplerateconSirenIn->iFrameshiftOut;
        }
    }
    else if (iResult == 0)
        ps->iFrameshiftSiren = ps->iEventdetectFrameshift;
    // 9.
    ps->iOutputRowLength = ps->iEventdetectFrameshift;
    if (iResult == 0 && ps->bSamplerateconSirenOutEnabled)
    {
        // Its input is the siren frame, so step 8 must have fixed that length first. If it
        // announces more samples than one frame, the rows are lengthened: F = 256 and an output of
        // 260 give rows of 260.
        ps->psSamplerateconSirenOut = TovixAlgCoreCommonSamplerateconV2Init(
            ps->psMemManagement, ps->psProfiler, ps->fSampleRateSiren, ps->fEventdetectSampleRate,
            ED_1(ps->iFrameshiftSiren), ED_1(ps->iNumSirenToOutput), 1, 1);
        if (ps->psSamplerateconSirenOut == nullptr)
        {
            TovixAlgCoreMessage("Initialization of output sample rate conversion for siren detection failed!",
                                TOVIX_MESSAGE_ERROR);
            iResult = -1;
        }
        else if (ps->psSamplerateconSirenOut->iFrameshiftOut > ps->iOutputRowLength)
            ps->iOutputRowLength = ps->psSamplerateconSirenOut->iFrameshiftOut;
    }
    // The siren detection on the siren side's frames.
    if (iResult == 0 && ps->bSirenEnabled)
    {
        ps->psSiren = TovixAlgCoreSpeechenhEventdetectSirenInit(ps->psMemManagement, ps->psProfiler,
                                                                ED_1(ps->iFrameshiftSiren), ps->fEventdetectSampleRate,
                                                                ps->iNumSirenInput);
        if (ps->psSiren != nullptr)
        {
            ps->psSiren->bActive = ps->bSirenEnabled;
            TovixAlgCoreMessage("Siren detection init successful.", TOVIX_MESSAGE_DEBUG);
        }
        else
        {
            TovixAlgCoreMessage("Siren detection init failed!", TOVIX_MESSAGE_ERROR);
            iResult = -1;
        }
    }
    // 10. / 11.
    if (iResult == 0 && TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        iResult = -1;
    if (iResult != 0)
        return failed(ps);
    // Process can reach the output conversion before the detection has run for the first time, so
    // the count starts at a full siren frame.
    ps->iSirenCount = ps->iFrameshiftSiren;
    return ps;
}

// ppfIn needs iNumSirenInput rows and ppfOut iNumSirenOutput rows of F samples each. After a
// successful Init, an enabled selection or converter flag implies that its part exists, which is
// why their bActive is read without a null test.
void TovixAlgCoreSpeechenhEventdetectProcess(tTovixAlgCoreSpeechenhEventdetect* ps, T_FLOAT** ppfIn,
                                             T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iEventdetectFrameshift;
    const int Fs = ps->iFrameshiftSiren;
    // 1.
    if (ps->bSignalselSirenInputEnabled && TovixAlgCoreFieldLoad(&ps->psSigselSirenIn->bActive))
    {
        T_FLOAT** appIn[1] = {ppfIn};
        T_FLOAT** appOut[1] = {ps->ppfInputSelectToSiren};
        TovixAlgCoreCommonSigselProcess(ps->psSigselSirenIn, appIn, appOut);
    }
    else
        bridge(ppfIn, ps->iNumSirenInput, F, ps->ppfInputSelectToSiren, ps->iNumInputToSiren, F);
    // 2.
    bool bRun = true;
    // Without conversion the valid siren samples are those that bridge can copy, the shorter of
    // the two frames.
    int iCount = F < Fs ? F : Fs;
    if (ps->bSamplerateconSirenInEnabled && TovixAlgCoreFieldLoad(&ps->psSamplerateconSirenIn->bActive))
    {
        iCount = TovixAlgCoreCommonSamplerateconV2Process(ps->psSamplerateconSirenIn, F, ps->ppfInputSelectToSiren,
                                                          ps->ppfInputConvertedToSiren);
        // A count of 0 means that no new siren samples arrived in this call, so the detection sits
        // it out.
        bRun = iCount != 0;
    }
    else
        bridge(ps->ppfInputSelectToSiren, ps->iNumInputToSiren, F, ps->ppfInputConvertedToSiren, ps->iNumInputToSiren,
               Fs);
    // 3.
    if (ps->bSirenEnabled && ps->psSiren != nullptr && TovixAlgCoreFieldLoad(&ps->psSiren->bActive))
    {
        // When the detection is skipped here, ppfSirenToOutput and iSirenCount keep the values of
        // its last run, and step 4 works on those again.
        if (bRun && ps->iNumInputToSiren > 0 && ps->iNumSirenToOutput > 0)
        {
            TovixAlgCoreSpeechenhEventdetectSirenProcess(ps->psSiren, ps->ppfInputConvertedToSiren,
                                                         ps->ppfSirenToOutput);
            ps->iSirenCount = iCount;
        }
    }
    else
    {
        // With the detection off, its input channels are passed on as its output, and the count
        // follows the input conversion even when that is 0.
        bridge(ps->ppfInputConvertedToSiren, ps->iNumInputToSiren, Fs, ps->ppfSirenToOutput, ps->iNumSirenToOutput,
               Fs);
        ps->iSirenCount = iCount;
    }
    // 4.
    if (ps->bSamplerateconSirenOutEnabled && TovixAlgCoreFieldLoad(&ps->psSamplerateconSirenOut->bActive))
    {
        // n may fall short of a frame. Example: F = 256 and n = 250 clear samples 250 to 255, n =
        // 0 clears the whole row, and n = 260 clears nothing. The last stage works on frames of F
        // samples.
        const int n = TovixAlgCoreCommonSamplerateconV2Process(ps->psSamplerateconSirenOut, ps->iSirenCount,
                                                               ps->ppfSirenToOutput, ps->ppfSirenConvertedToOutput);
        // What the converter did not fill this frame is zeros.
        for (int i = 0; i < ps->iNumSirenToOutput && n < F; ++i)
            TovixPalSet1DFloatToZero(ps->ppfSirenConvertedToOutput[i] + (n > 0 ? n : 0), F - (n > 0 ? n : 0));
    }
    else
        bridge(ps->ppfSirenToOutput, ps->iNumSirenToOutput, Fs, ps->ppfSirenConvertedToOutput, ps->iNumSirenToOutput,
               F);
    // 5.
    if (ps->bSignalselSirenOutputEnabled && TovixAlgCoreFieldLoad(&ps->psSigselSirenOut->bActive))
    {
        T_FLOAT** appIn[1] = {ps->ppfSirenConvertedToOutput};
        T_FLOAT** appOut[1] = {ppfOut};
        TovixAlgCoreCommonSigselProcess(ps->psSigselSirenOut, appIn, appOut);
    }
    else
        bridge(ps->ppfSirenConvertedToOutput, ps->iNumSirenToOutput, F, ppfOut, ps->iNumSirenOutput, F);
}

// Returns the first nonzero result at once, and the buffers are then not cleared. The two
// selectors are not reset here.
int TovixAlgCoreSpeechenhEventdetectReset(tTovixAlgCoreSpeechenhEventdetect* ps)
{
    int r = 0;
    if (ps->bSirenEnabled && ps->psSiren != nullptr && (r = TovixAlgCoreSpeechenhEventdetectSirenReset(ps->psSiren)) != 0)
        return r;
    if (ps->psSamplerateconSirenIn != nullptr &&
        (r = TovixAlgCoreCommonSamplerateconV2Reset(ps->psSamplerateconSirenIn)) != 0)
        return r;
    if (ps->psSamplerateconSirenOut != nullptr &&
        (r = TovixAlgCoreCommonSamplerateconV2Reset(ps->psSamplerateconSirenOut)) != 0)
        return r;
    TovixPalSet2DFloatToZero(ps->ppfInputSelectToSiren, ED_1(ps->iNumInputToSiren), ED_1(ps->iEventdetectFrameshift));
    TovixPalSet2DFloatToZero(ps->ppfInputConvertedToSiren, ED_1(ps->iNumInputToSiren), ED_1(ps->iFrameshiftSiren));
    TovixPalSet2DFloatToZero(ps->ppfSirenToOutput, ED_1(ps->iNumSirenToOutput), ED_1(ps->iFrameshiftSiren));
    // Uses the allocated row length, so samples beyond one frame are cleared too.
    TovixPalSet2DFloatToZero(ps->ppfSirenConvertedToOutput, ED_1(ps->iNumSirenToOutput), ED_1(ps->iOutputRowLength));
    ps->iSirenCount = ps->iFrameshiftSiren;
    return 0;
}

// Accepts null and a partly built module. The parts were created from ps->psMemManagement, so they
// go before ps. A nonzero result is returned at once, and ps is then not destroyed.
int TovixAlgCoreSpeechenhEventdetectFree(tTovixAlgCoreSpeechenhEventdetect* ps)
{
    if (ps == nullptr)
        return 0;
    int r = 0;
    if (ps->psSiren != nullptr && (r = TovixAlgCoreSpeechenhEventdetectSirenFree(ps->psSiren)) != 0)
        return r;
    if (ps->psSigselSirenIn != nullptr && (r = TovixAlgCoreCommonSigselFree(ps->psSigselSirenIn)) != 0)
        return r;
    if (ps->psSigselSirenOut != nullptr && (r = TovixAlgCoreCommonSigselFree(ps->psSigselSirenOut)) != 0)
        return r;
    if (ps->psSamplerateconSirenIn != nullptr &&
        (r = TovixAlgCoreCommonSamplerateconV2Free(ps->psSamplerateconSirenIn)) != 0)
        return r;
    if (ps->psSamplerateconSirenOut != nullptr &&
        (r = TovixAlgCoreCommonSamplerateconV2Free(ps->psSamplerateconSirenOut)) != 0)
        return r;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

const tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhEventdetectShownSwitchTable()
{
    return &kShownSwitchTable;
}
