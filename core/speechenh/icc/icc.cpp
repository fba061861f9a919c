/*
 * Builds, runs, resets and frees the in-car communication chain, which takes microphone, reference
 * and phone signals in and gives loudspeaker, network and recognizer signals out. The init merges
 * the caller's arguments with speechenh_icc.ini, checks the counts, allocates the spectra and then
 * builds the enabled parts in order, since some of them need what earlier ones have set up. In
 * each frame the parts hand their results on through the spectra held in the tIcc struct, and a
 * part that does not run is replaced by a copy, zeros or quiet noise. The loudspeaker spectra form
 * a loop: the feedback estimation reads them before the post-processing writes them, so it sees
 * those of the frame before. The init must have succeeded before process or reset is called, and
 * no call may follow the free.
 */
#include "core/speechenh/icc/icc.h"

#include "core/speechenh/icc/addout.h"
#include "core/speechenh/icc/buttons.h"
#include "core/speechenh/icc/fctest.h"

#include "core/common/filterbank_analysis.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_runs.h"

namespace
{

// Short names for this file only. The parameter and array macros below take tIcc as the struct
// whose members they describe.
typedef tTovixAlgCoreSpeechenhIcc tIcc;
typedef tTovixAlgCoreComplex Cx;

// Limits of counts that size buffers: larger values are refused with a
// message (a typing error must not allocate gigabytes).
const int kMaxChannels = 256;
const int kMaxRows = 16;
// Bounds the listeners of a row as well as its talkers, since the init checks both counts against
// it. Together with kMaxRows it holds the talkers over all rows to 16 * 16 = 256.
const int kMaxTalkersPerRow = 16;

// Wraps the table dimensions that can be 0, because countOk accepts 0 for channels and rows. Loops
// over the tables must still use the plain counts, so a row that exists only through this macro is
// not processed.
#define ICC_1(n) TovixAlgCoreAtLeastOne(n)

// Widest seat row (sizes the per-talker tables).
int maxTalkers(const tIcc* ps)
{
    // Reads piNumTalkersPerRow, so that array has to be allocated and filled before a table sized
    // by this is allocated. Rows with 2, 3 and 1 talkers give 3; no rows, or only empty ones, give
    // 0, which is why the callers wrap the result in ICC_1.
    int iMax = 0;
    for (int row = 0; row < ps->iNumRows; ++row)
        iMax = ps->piNumTalkersPerRow[row] > iMax ? ps->piNumTalkersPerRow[row] : iMax;
    return iMax;
}

// The bEnabled flags decide whether the init builds a part at all, and the init may still clear
// them when the channel counts leave a part nothing to work on. They differ from the bActive byte
// inside a built part, which kPartSwitch covers and which decides whether the part runs.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tIcc, bActive, "ActiveICC").written("Active ICC").byDefault(1),
    TOVIX_PARAM(tIcc, bEnabledPreproc, "EnabledPreproc").written("Enabled Preproc").column(35).byDefault(1).shape(),
    TOVIX_PARAM(tIcc, bEnabledFeedbackest, "EnabledFeedbackest").written("Enabled Feedbackest").column(35).byDefault(1).shape(),
    TOVIX_PARAM(tIcc, bEnabledSigenh, "EnabledSigenh").written("Enabled Sigenh").column(35).byDefault(1).shape(),
    TOVIX_PARAM(tIcc, bEnabledSplitterEq, "EnabledSplitterEq").written("Enabled SplitterEq").column(35).byDefault(1).shape(),
    TOVIX_PARAM(tIcc, bEnabledPostproc, "EnabledPostproc").written("Enabled Postproc").column(35).byDefault(1).shape(),
    TOVIX_PARAM(tIcc, bEnabledAdditionalOutputs, "EnabledAdditionalOutputs").written("Enabled AdditionalOutputs").column(35).byDefault(1).shape(),
    TOVIX_PARAM(tIcc, bEnabledFeedbackCancellationTest, "EnabledFeedbackCancellationTest").written("Enabled FeedbackCancellationTest").column(35).byDefault(0).shape(),
    TOVIX_PARAM(tIcc, bEnabledPhonesigenh, "EnabledPhonesigenh").written("Enabled Phonesigenh").column(35).byDefault(1).shape(),
    TOVIX_PARAM(tIcc, bEnabledPostProcPhone, "EnabledPostProcPhone").written("Enabled PostProcPhone").column(35).byDefault(1).shape().alias("EnabledPostprocPhone"),
    TOVIX_PARAM(tIcc, bEnabledHwbuttons, "EnabledHwButtons").written("Enabled HwButtons").column(35).byDefault(0).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC top", kSettings);

// Timing, filterbank and channel layout.  The defaults come from the
// caller's arguments; the counts are checked by the init (its messages).
const tTovixAlgCoreParam kLayout[] = {
    TOVIX_PARAM(tIcc, iFrameshift, "IccFrameShift").column(25).shape(),
    TOVIX_PARAM(tIcc, fSampleRate, "IccSampleRate").column(25).shape().unit("Hz"),
    TOVIX_PARAM(tIcc, bLowDelayFilterbanks, "IccLowDelayFilterbanks").column(25).shape(),
    TOVIX_PARAM(tIcc, iFftOrder, "IccFftOrder").column(25).shape(),
    TOVIX_PARAM(tIcc, fProcessingBandwidth, "IccProcessingBandwidth").column(25).shape().unit("Hz"),
    TOVIX_PARAM(tIcc, iNumMicIn, "IccNumMicIn").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumMicInternal, "IccNumMicInternal").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumRefIn, "IccNumRefIn").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumRefFbEc, "IccNumRefFbEc").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumRefMusic, "IccNumRefMusic").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumPhoneIn, "IccNumPhoneIn").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumLspOut, "IccNumLspOut").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumNetworkOut, "IccNumNetworkOut").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumRecognizerOut, "IccNumRecognizerOut").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumPhoneLspOut, "IccNumPhoneLspOut").column(33).shape(),
    TOVIX_PARAM(tIcc, iNumExternalTalker, "IccNumExternalTalker").column(33).shape(),
    TOVIX_PARAM(tIcc, iNetworkFrameshiftExternal, "IccNetworkFrameshiftExternal").written("IccNetwork Frameshift External").column(33).shape(),
    TOVIX_PARAM(tIcc, fNetworkSampleRateExternal, "IccNetworkSampleRateExternal").written("IccNetwork SampleRate External").column(33).shape().unit("Hz"),
    TOVIX_PARAM(tIcc, iNumRows, "NumRows").column(20).shape(),
    TOVIX_PARAM(tIcc, iPreDeEmphaseNumBiquads, "PreDeEmphaseNumBiquads").shape(),
    TOVIX_PARAM(tIcc, bFbDecEnabled, "FbDecEnabled").column(22).shape(),
};
// These entries carry no default of their own. The init assigns the ones that depend on its
// arguments before it reads the table, so a new entry that needs a start value other than the one
// left by the creation must be assigned there too.
const tTovixAlgCoreParamTable kLayoutTable = TOVIX_PARAM_TABLE("ICC layout", kLayout);

// Decimated filterbanks; the defaults are set only when they are enabled.
const tTovixAlgCoreParam kDecimation[] = {
    TOVIX_PARAM(tIcc, fMainCutoffFreq, "MainCutoffFreq").column(22).byDefault(6000.0).unit("Hz"),
    TOVIX_PARAM(tIcc, fDecFactor, "DecFactor").column(22).byDefault(3.37),
    TOVIX_PARAM(tIcc, iNumNeighboringBins, "NumNeighboringBins").column(22).byDefault(0),
    TOVIX_PARAM(tIcc, bDemoMode, "DemoMode").column(22).byDefault(0),
};
const tTovixAlgCoreParamTable kDecimationTable = TOVIX_PARAM_TABLE("ICC decimated filterbanks", kDecimation);

// Talkers and listeners of each seat row (checked by the init).
const tTovixAlgCoreParam kRows[] = {
    TOVIX_PARAM_ARRAY(tIcc, piNumTalkersPerRow, "Row%dNumTalkers", ps->iNumRows).written("Row%d NumTalkers").column(20).byDefault(2).shape(),
    TOVIX_PARAM_ARRAY(tIcc, piNumListenersPerRow, "Row%dNumListeners", ps->iNumRows).written("Row%d NumListeners").column(20).byDefault(2).shape(),
};
// Both arrays have iNumRows entries. The init therefore handles this table apart from the others:
// the row count is read and checked first, then the arrays are allocated, and only then are the
// defaults set and the file read.
const tTovixAlgCoreParamTable kRowsTable = TOVIX_PARAM_TABLE("ICC seat rows", kRows);
// Holds just the tables whose entries refer to tIcc. kPartSwitchTable stays out, because its entry
// is laid over the part structs and would address the wrong memory if it were applied to a tIcc.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kLayoutTable, &kDecimationTable, &kRowsTable};

// The run switch "Active<part>" of a built part, which the frame reads into
// the part's bActive byte (the first member of every part struct).
struct tPartSwitch
{
    // Must stay at offset 0: readSwitch passes the address of a part's bActive where the parameter
    // functions take the base of the struct, and the two agree only while nothing stands before
    // it.
    T_BOOL bActive;
};
const tTovixAlgCoreParam kPartSwitch[] = {
    TOVIX_PARAM(tPartSwitch, bActive, "Active%p").written("Active %p"),
};
const tTovixAlgCoreParamTable kPartSwitchTable = TOVIX_PARAM_TABLE("ICC part run switch", kPartSwitch);

// The part name completes the key, so "EchoFeedbackEst" reads "ActiveEchoFeedbackEst". The name is
// the one used in the file and can differ from the name of the member, as it does for
// psFeedbackest.
void readSwitch(const tTovixAlgCoreConfig* psConfig, const char* pcPart, T_BOOL* pbActive)
{
    // Without a file the switch keeps the value the part's own init has given it. The last two
    // arguments take the places of frameshift and sample rate in the table reads; an on/off value
    // has no use for them.
    if (psConfig != nullptr)
        TovixAlgCoreParamRead(&kPartSwitch[0], pbActive, pcPart, psConfig, 1, 1.0f);
}

} // namespace

// Lets code outside this file reach the switch table, which is not among the tables of the module
// type. The table is static, so the pointer stays valid while the program runs.
const tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhIccPartSwitchTable()
{
    return &kPartSwitchTable;
}

namespace
{

// MANAGED entries are allocated by name in the init, once the counts in their dimensions are
// known; a new one has to be added to kBuffers there. Both internal reference sets get the size of
// the larger one, so counts of 2 and 6 give two tables of 6 rows. Microphone and talker spectra
// have iNumSubbands bins; reference, phone and loudspeaker spectra have all iNumBins. The test on
// row covers the one row that is allocated when iNumRows is 0.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tIcc, piNumReferenceInternal, 2),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, piNumTalkersPerRow, ICC_1(ps->iNumRows)),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, piNumListenersPerRow, ICC_1(ps->iNumRows)),
    TOVIX_MODULE_ARRAY_ROWS_MANAGED(tIcc, ppiActMicPerTalkerGlobal, ICC_1(ps->iNumRows),
                            ICC_1(row < ps->iNumRows ? ps->piNumTalkersPerRow[row] : 1)),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcMicInSpec, ICC_1(ps->iNumMicInternal), ICC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcExtTalkSpec, ICC_1(ps->iNumExternalTalker), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcReferenceSpec, ICC_1(ps->iNumRefIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, pppcReferenceSpecInternal, 2,
                               ICC_1(ps->piNumReferenceInternal[0] > ps->piNumReferenceInternal[1]
                                         ? ps->piNumReferenceInternal[0]
                                         : ps->piNumReferenceInternal[1]),
                               ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcPhoneInSpec, ICC_1(ps->iNumPhoneIn), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcPhoneSigEnhSpec, ICC_1(ps->iNumPhoneLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppfResidualFeedbackEstSpec, ICC_1(ps->iNumMicInternal), ICC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppfResiudalEchoEstSpec, ICC_1(ps->iNumMicInternal), ICC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcMicFeedbackCancSpec, ICC_1(ps->iNumMicInternal), ICC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, pppcTalkerSigEnhSpec, ICC_1(ps->iNumRows), ICC_1(maxTalkers(ps)),
                               ICC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppbVoiceActive, ICC_1(ps->iNumRows), ICC_1(maxTalkers(ps))),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, pbDecorrNoiseInjection, ICC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcLspEqSpec, ICC_1(ps->iNumLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcLspOutSpec, ICC_1(ps->iNumLspOut), ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tIcc, ppcLspOutUncorrSpec, ICC_1(ps->iNumLspOut), ps->iNumBins),
};
// Create, allocate and destroy must all be given this same descriptor, since it tells them which
// arrays and parameter tables belong to the struct.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tIcc, "Icc", "In-car communication", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// A count from the file: negative or above the limit is refused (level 3).
bool countOk(const char* pcKey, T_INT iValue, T_INT iMax)
{
    // Zero passes on purpose of the init: it stands for a signal that is not there and leads to
    // disabled parts instead of a failed start. With a limit of 16, the values 0 and 16 are
    // accepted, -1 and 17 refused.
    if (iValue >= 0 && iValue <= iMax)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "speechenh_icc.ini: %s = %d is not a usable count (0..%d).", pcKey,
                         iValue, iMax);
    return false;
}

// Warns only while the flag is still set. A part with two reasons to be off, such as the splitter
// without rows and without loudspeakers, is therefore reported once, with the first reason.
void disable(T_BOOL* pbEnabled, const char* pcText)
{
    if (*pbEnabled)
    {
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        *pbEnabled = 0;
    }
}

// Frees the module with every part built so far, so ps must not be used after the call. The
// configuration is not released here; the caller has to free it first. The null result lets the
// init return this call directly.
tIcc* partFailed(tIcc* ps, const char* pcPart)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Initialization of the %s has not been successful", pcPart);
    TovixAlgCoreSpeechenhIccFree(ps);
    return nullptr;
}

void partDone(const char* pcPart)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Initialization of the %s has been successful", pcPart);
}

// These texts are put after "Initialization of the" in partFailed and partDone, so they are
// written without an article.
const char* const kPreproc = "ICC preprocessing module";
const char* const kFeedbackest = "echo and feedback estimation and reduction module";
const char* const kSigenh = "signal enhancement module";
const char* const kSplitterEq = "splitter and subband domain equalizer module";
const char* const kPostproc = "time-domain post-processing module";
const char* const kPhonepostproc = "phone postprocessing module";
const char* const kPhonesigenh = "phone signal enhancement module";
const char* const kHwbuttons = "hardware button module";
const char* const kAddoutput = "additional output signals module";
const char* const kFctest = "feedback cancellation test module";

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccGetType()
{
    return &kType;
}

// The arguments act as defaults that the file may override, so later steps must use the values in
// ps and not the parameters. Every way out frees the configuration once it has been loaded, and
// every failure after the creation also releases the module and returns null. A caller gets either
// a complete, reset module or nothing.
tTovixAlgCoreSpeechenhIcc* TovixAlgCoreSpeechenhIccInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumRefIn,
                                                        T_INT iNumPhoneIn, T_INT iNumLspOut, T_INT iNumPhoneOut,
                                                        T_INT iNumRecognizerOut)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the in-car communication module...", TOVIX_MESSAGE_DEBUG);
    // Created with the caller's frameshift and sample rate, because the file has not been read
    // yet. Step 5 gives the profiler the values that hold after the read.
    tIcc* ps = TovixAlgCoreModuleCreate<tIcc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // 2.
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    // A file that cannot be opened is no error. psConfig then stays null, the reads in this
    // function are skipped, and the null pointer is also what the inits of the parts receive.
    if (psConfig == nullptr)
        TovixAlgCoreMessage("ICC config file 'speechenh_icc.ini' could not be opened. Use default settings.",
                            TOVIX_MESSAGE_WARNING);
    // 3.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // This is the FFT length itself and not its exponent: 256 gives 256 / 2 + 1 = 129 bins below.
    ps->iFftOrder = 256;
    ps->bLowDelayFilterbanks = 1;
    ps->fSampleRate = fSampleRate;
    ps->fNetworkSampleRateExternal = fSampleRate;
    ps->iFrameshift = iFrameshift;
    ps->iNetworkFrameshiftExternal = iFrameshift;
    ps->fProcessingBandwidth = 0.5f * fSampleRate;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumMicInternal = iNumMicIn;
    ps->iNumRefIn = iNumRefIn;
    ps->iNumPhoneIn = iNumPhoneIn;
    ps->iNumLspOut = iNumLspOut;
    // The caller's iNumPhoneOut counts the network outputs, that is, signals going out to the far
    // end. The phone signals for the loudspeaker side are counted by iNumPhoneLspOut, which
    // defaults to one output for each phone input.
    ps->iNumNetworkOut = iNumPhoneOut;
    ps->iNumRecognizerOut = iNumRecognizerOut;
    ps->iNumPhoneLspOut = iNumPhoneIn;
    ps->iNumRows = 1;
    ps->iPreDeEmphaseNumBiquads = 1;
    // The count of internal reference set 0, which goes to the feedback estimation, defaults to
    // all reference inputs. Set 1, which goes to the splitter, defaults to empty.
    ps->iNumRefFbEc = iNumRefIn;
    ps->iNumRefMusic = 0;
    // 4.  The older spelling "EnabledPostprocPhone" is read as well; the key
    // wins when a file holds both.
    if (psConfig != nullptr)
    {
        // Comes after all the assignments above, so that values from the file replace them.
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
        TovixAlgCoreParamTableRead(&kLayoutTable, ps, "", psConfig, iFrameshift, fSampleRate);
    }
    // bFbDecEnabled belongs to the layout table, so this test is meaningful only after that table
    // has been read. The defaults in turn must be set before the decimation table is read, or they
    // would overwrite the values from the file.
    if (ps->bFbDecEnabled)
        TovixAlgCoreParamTableSetDefaults(&kDecimationTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kDecimationTable, ps, "", psConfig, iFrameshift, fSampleRate);

    // Counts that size buffers are checked before anything is allocated.
    bool bOk = countOk("IccNumMicIn", ps->iNumMicIn, kMaxChannels) &&
               countOk("IccNumMicInternal", ps->iNumMicInternal, kMaxChannels) &&
               countOk("IccNumRefIn", ps->iNumRefIn, kMaxChannels) &&
               countOk("IccNumRefFbEc", ps->iNumRefFbEc, kMaxChannels) &&
               countOk("IccNumRefMusic", ps->iNumRefMusic, kMaxChannels) &&
               countOk("IccNumPhoneIn", ps->iNumPhoneIn, kMaxChannels) &&
               countOk("IccNumLspOut", ps->iNumLspOut, kMaxChannels) &&
               countOk("IccNumNetworkOut", ps->iNumNetworkOut, kMaxChannels) &&
               countOk("IccNumRecognizerOut", ps->iNumRecognizerOut, kMaxChannels) &&
               countOk("IccNumPhoneLspOut", ps->iNumPhoneLspOut, kMaxChannels) &&
               countOk("IccNumExternalTalker", ps->iNumExternalTalker, kMaxChannels) &&
               countOk("NumRows", ps->iNumRows, kMaxRows) &&
               countOk("PreDeEmphaseNumBiquads", ps->iPreDeEmphaseNumBiquads, 16);
    // A power of two has a single bit set, so the AND with the value less one is 0: 256 & 255 = 0,
    // but 384 & 383 = 256. The test is skipped when a count has already failed, so just the first
    // unusable value is reported.
    if (bOk && (ps->iFftOrder < 8 || ps->iFftOrder > 8192 || (ps->iFftOrder & (ps->iFftOrder - 1)) != 0))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "speechenh_icc.ini: IccFftOrder = %d is not a power of two in 8..8192.",
                             ps->iFftOrder);
        bOk = false;
    }
    // Neither parts nor signal buffers exist at this point, so destroying the module itself is
    // enough.
    if (!bOk)
    {
        TovixAlgCoreConfigFree(psConfig);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // 5.
    int iError = TovixAlgCoreProfilerSetFramePeriod(ps->psProfiler, ps->iFrameshift, ps->fSampleRate);
    // 6.
    if (ps->iNumMicIn == 0)
        disable(&ps->bEnabledPreproc, "Number of ICC mic inputs is 0. Preprocessing disabled.");
    // Feedback estimation and signal enhancement work on the internal microphones, while the
    // preprocessing depends on the inputs. With no inputs but some internal microphones these two
    // parts can still run, and they then get the quiet noise that process writes in place of the
    // preprocessing's output.
    if (ps->iNumMicInternal == 0)
    {
        disable(&ps->bEnabledFeedbackest, "Number of ICC mic inputs is 0. Feedback estimation disabled.");
        disable(&ps->bEnabledSigenh, "Number of ICC mic inputs is 0. Signal enhancement disabled.");
    }
    if (ps->iNumRows == 0)
    {
        disable(&ps->bEnabledSigenh, "Number of ICC seat rows is 0. Signal enhancement disabled.");
        disable(&ps->bEnabledSplitterEq, "Number of ICC seat rows is 0. Splitter and equalizer disabled.");
    }
    // One missing side is enough here, since the phone path needs both an input and an output. The
    // additional outputs below are dropped only when the network and the recognizer counts are
    // both 0.
    if (ps->iNumPhoneIn == 0 || ps->iNumPhoneLspOut == 0)
    {
        disable(&ps->bEnabledPostProcPhone,
                "Number of ICC phone inputs or outputs is 0. Phone signal postproc.  disabled.");
        disable(&ps->bEnabledPhonesigenh, "Number of ICC phone inputs or outputs is 0. Phone signal enh.  disabled.");
    }
    if (ps->iNumLspOut == 0)
    {
        disable(&ps->bEnabledSplitterEq, "Number of ICC loudspeaker outputs is 0. Splitter and equalizer disabled.");
        disable(&ps->bEnabledPostproc, "Number of ICC loudspeaker outputs is 0. Postprocessing disabled.");
    }
    if (ps->iNumNetworkOut == 0 && ps->iNumRecognizerOut == 0)
        disable(&ps->bEnabledAdditionalOutputs,
                "Number of ICC network and recognizer outputs is 0. Additional outputs disabled.");
    // 7.
    ps->iNumBins = ps->iFftOrder / 2 + 1;
    // At 16000 Hz a bandwidth of 9000 Hz is cut to 8000 Hz. The limit is taken again here because
    // the file may have changed the sample rate after the default was set.
    if (ps->fProcessingBandwidth > 0.5f * ps->fSampleRate)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ICC signal processing bandwidth %i Hz larger than half the sample rate. Reset to the "
                             "maximum possible value of %i Hz.",
                             TovixAlgCoreMathFloatToInt(ps->fProcessingBandwidth),
                             TovixAlgCoreMathFloatToInt(0.5f * ps->fSampleRate));
        ps->fProcessingBandwidth = 0.5f * ps->fSampleRate;
    }
    // Written as a negated comparison so that a NaN is caught as well as a negative value; a plain
    // "< 0" would let the NaN through to the subband calculation.
    if (!(ps->fProcessingBandwidth >= 0.0f))
        ps->fProcessingBandwidth = 0.0f;
    // 8.
    if (iError == 0 && ps->fSampleRate > 0.0f &&
        TovixAlgCoreCommonFilterbankProcessedSubbands(ps->psMemManagement, ps->bFbDecEnabled, ps->fDecFactor,
                                                      &ps->fMainCutoffFreq, ps->iNumNeighboringBins,
                                                      ps->fProcessingBandwidth, ps->fSampleRate, ps->iFftOrder,
                                                      &ps->iNumSubbands) != 0)
        iError = 1;
    // 9.
    if (iError == 0 && TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        iError = 1;
    if (iError == 0)
    {
        // Has to precede the allocation of pppcReferenceSpecInternal, whose row count is the
        // larger of these two numbers.
        ps->piNumReferenceInternal[0] = ps->iNumRefFbEc;
        ps->piNumReferenceInternal[1] = ps->iNumRefMusic;
        if (TovixAlgCoreModuleAllocArray(&kType, ps, "piNumTalkersPerRow") != 0 ||
            TovixAlgCoreModuleAllocArray(&kType, ps, "piNumListenersPerRow") != 0)
            iError = 1;
    }
    if (iError == 0)
    {
        // Possible only now, as the arrays behind this table have just been allocated. A row the
        // file says nothing about gets 2 talkers and 2 listeners.
        TovixAlgCoreParamTableSetDefaults(&kRowsTable, ps);
        if (psConfig != nullptr)
            TovixAlgCoreParamTableRead(&kRowsTable, ps, "", psConfig, iFrameshift, fSampleRate);
        // Row by row, talkers before listeners; the first unusable count
        // is named.
        char pcKey[64];
        for (int row = 0; row < ps->iNumRows && bOk; ++row)
            for (int k = 0; k < TOVIX_MODULE_COUNT(kRows) && bOk; ++k)
            {
                // The key comes from the table's own format, so the message names the entry as it
                // is spelled in the file.
                TovixAlgCoreParamFormatKey(&kRows[k], "", row, 0, pcKey, int(sizeof pcKey));
                bOk = countOk(pcKey, int(TovixAlgCoreParamGetStored(&kRows[k], ps, row, 0)), kMaxTalkersPerRow);
            }
        // iError was 0 on entry to this block, so the result of the checks can simply replace it.
        iError = bOk ? 0 : 1;
    }
    if (iError == 0)
    {
        // Rows with 2 and 3 talkers give 5. The sum starts from the value the creation has left in
        // the field, so it relies on a cleared struct and on this loop running once for a module.
        // Process uses the total to spread talkers over loudspeakers when the splitter does not
        // run.
        for (int row = 0; row < ps->iNumRows; ++row)
            ps->iNumTalkersTotal += ps->piNumTalkersPerRow[row];
        // These wait until the talker counts have been checked and iNumSubbands is known, because
        // their dimensions are computed from those. The names must match members listed in
        // kArrays.
        static const char* const kBuffers[] = {
            "ppiActMicPerTalkerGlobal", "ppcMicInSpec", "ppcExtTalkSpec", "ppcReferenceSpec",
            "pppcReferenceSpecInternal", "ppcPhoneInSpec", "ppcPhoneSigEnhSpec", "ppfResidualFeedbackEstSpec",
            "ppfResiudalEchoEstSpec", "ppcMicFeedbackCancSpec", "pppcTalkerSigEnhSpec", "ppbVoiceActive",
            "pbDecorrNoiseInjection", "ppcLspEqSpec", "ppcLspOutSpec", "ppcLspOutUncorrSpec"};
        // After the first failure the remaining names are passed over, and the block below
        // releases what has been allocated.
        for (const char* pcName : kBuffers)
            if (iError == 0 && TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0)
                iError = 1;
    }
    if (iError != 0)
    {
        TovixAlgCoreConfigFree(psConfig);
        TovixAlgCoreSpeechenhIccFree(ps);
        return nullptr;
    }
    // 10. / 11.
    ps->ppfNoiseEstMag = nullptr;
    // Both pointers stay null unless the signal enhancement comes with a noise estimator. Process
    // hands ppfSmoothedMag to the splitter as it stands, null included.
    ps->ppfSmoothedMag = nullptr;
    const int K = ps->iNumSubbands;
    // The enabled parts are all built in the same way: on a null result the configuration is freed
    // first and partFailed then releases the whole module. The analysis filterbanks sMicAnalysis
    // and sRefAnalysis are members of ps and are only lent to the preprocessing by address.
    if (ps->bEnabledPreproc)
    {
        ps->psPreproc = TovixAlgCoreSpeechenhIccPreprocInit(
            ps->psMemManagement, ps->psProfiler, psConfig, &ps->sMicAnalysis, &ps->sRefAnalysis, ps->iFftOrder, K,
            ps->iFrameshift, ps->fSampleRate, ps->iNumMicIn, ps->iNumMicInternal, ps->iNumRefIn, ps->iNumPhoneIn,
            ps->bLowDelayFilterbanks, ps->iPreDeEmphaseNumBiquads, ps->piNumReferenceInternal);
        if (ps->psPreproc == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kPreproc);
        }
        // Must follow the part's init, both because the struct has to exist and because the file's
        // switch should win over the value set there. The additional outputs, the test, the phone
        // post-processing and the buttons get no switch read here.
        readSwitch(psConfig, "Preproc", &ps->psPreproc->bActive);
        partDone(kPreproc);
    }
    if (ps->bEnabledFeedbackest)
    {
        ps->psFeedbackest = TovixAlgCoreSpeechenhIccFeedbackestInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->iFftOrder, K, ps->fSampleRate, ps->iFrameshift,
            ps->piNumReferenceInternal[0], ps->iNumMicInternal, ps->iNumLspOut);
        if (ps->psFeedbackest == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kFeedbackest);
        }
        readSwitch(psConfig, "EchoFeedbackEst", &ps->psFeedbackest->bActive);
        partDone(kFeedbackest);
    }
    if (ps->bEnabledSigenh)
    {
        // ppiActMicPerTalkerGlobal is shared: the additional outputs receive the same table
        // further down, so it has to outlive both parts.
        ps->psSigenh = TovixAlgCoreSpeechenhIccSigenhInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->iFrameshift, ps->fSampleRate, ps->iFftOrder, K,
            ps->iNumMicInternal, ps->iNumRows, ps->iNumExternalTalker, ps->piNumTalkersPerRow,
            ps->piNumListenersPerRow, ps->ppiActMicPerTalkerGlobal);
        if (ps->psSigenh == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kSigenh);
        }
        readSwitch(psConfig, "Sigenh", &ps->psSigenh->bActive);
        if (ps->psSigenh->bEnabledNoiseest && ps->psSigenh->psNoiseest != nullptr)
        {
            // Borrowed from the noise estimator inside psSigenh. The pointers are valid only as
            // long as that part exists and are not to be freed through ps.
            ps->ppfNoiseEstMag = ps->psSigenh->psNoiseest->ppfNoiseEstMag;
            ps->ppfSmoothedMag = ps->psSigenh->psNoiseest->ppfSmoothedMag;
        }
        partDone(kSigenh);
    }
    if (ps->bEnabledSplitterEq)
    {
        // Gets the count of reference set 1, matching the spectra pppcReferenceSpecInternal[1]
        // that process passes to it.
        ps->psSplitterEq = TovixAlgCoreSpeechenhIccSplitterEqInit(
            psConfig, ps->psMemManagement, ps->psProfiler, ps->iFrameshift, ps->fSampleRate, ps->iFftOrder, K,
            ps->iNumMicInternal, ps->iNumLspOut, ps->iNumRows, ps->piNumTalkersPerRow, ps->piNumListenersPerRow,
            ps->piNumReferenceInternal[1]);
        if (ps->psSplitterEq == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kSplitterEq);
        }
        readSwitch(psConfig, "SplitterEq", &ps->psSplitterEq->bActive);
        partDone(kSplitterEq);
    }
    if (ps->bEnabledPostproc)
    {
        // True only when the feedback part was built and at least one of its two feedback
        // functions is enabled. The feedback part must therefore be built before the
        // post-processing; in the other order the result would be false in every configuration.
        const bool bFeedback = ps->psFeedbackest != nullptr && (ps->psFeedbackest->bEnabledFeedbackCancellation ||
                                                                ps->psFeedbackest->bEnabledFeedbackResidualEstimation);
        ps->psPostproc = TovixAlgCoreSpeechenhIccPostprocInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                              ps->iFftOrder, K, ps->iFrameshift, ps->iNumLspOut,
                                                              ps->fSampleRate, bFeedback, ps->bLowDelayFilterbanks,
                                                              ps->iPreDeEmphaseNumBiquads);
        if (ps->psPostproc == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kPostproc);
        }
        readSwitch(psConfig, "Postproc", &ps->psPostproc->bActive);
        partDone(kPostproc);
    }
    if (ps->bEnabledAdditionalOutputs)
    {
        ps->psAddoutput = TovixAlgCoreSpeechenhIccAddoutputInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->iFftOrder, K, ps->fSampleRate, ps->iFrameshift,
            ps->bLowDelayFilterbanks, ps->iPreDeEmphaseNumBiquads, ps->iNumMicInternal, ps->iNumRows,
            ps->piNumTalkersPerRow, ps->iNumLspOut, ps->iNumNetworkOut, ps->iNumRecognizerOut,
            ps->ppiActMicPerTalkerGlobal);
        if (ps->psAddoutput == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kAddoutput);
        }
        partDone(kAddoutput);
    }
    // A missing prerequisite is not a failure: the test then has warned and
    // cleared its enable itself.
    if (ps->bEnabledFeedbackCancellationTest)
    {
        // Tells two kinds of null apart. If bStatus is still 1, the null is a failure and the
        // whole init is given up; if the test has set it to 0, the init goes on without the test.
        T_BOOL bStatus = 1;
        // The test receives the whole module. The parts from the preprocessing to the additional
        // outputs are in place by now, but the pointers of the phone parts and of the buttons are
        // not set yet.
        ps->psFctest = TovixAlgCoreSpeechenhIccFctestInit(ps->psMemManagement, ps->psProfiler, psConfig, ps, &bStatus);
        if (ps->psFctest == nullptr && bStatus)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kFctest);
        }
        partDone(kFctest);
    }
    if (ps->bEnabledPhonesigenh)
    {
        ps->psPhonesigenh = TovixAlgCoreSpeechenhIccPhonesigenhInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                    ps->iFrameshift, ps->fSampleRate, K,
                                                                    ps->iNumPhoneIn, ps->iNumPhoneLspOut);
        if (ps->psPhonesigenh == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kPhonesigenh);
        }
        readSwitch(psConfig, "Phonesigenh", &ps->psPhonesigenh->bActive);
        partDone(kPhonesigenh);
    }
    // Without the phone signal enhancement the synthesis for phone signals
    // is not needed.
    if (ps->psPhonesigenh == nullptr && ps->bEnabledPostProcPhone)
    {
        TovixAlgCoreMessage("ICC phone signal Postprocessing not enabled, ICC synthesis filterbank for phone signals "
                            "disabled (not needed)",
                            TOVIX_MESSAGE_WARNING);
        // Clearing the flag makes the next block skip the synthesis. process then copies the phone
        // signals in the time domain, so they still reach the outputs.
        ps->bEnabledPostProcPhone = 0;
    }
    if (ps->bEnabledPostProcPhone)
    {
        // Unlike the phone enhancement, this init is not given the subband count K, only the FFT
        // length. Process therefore fills the bins from K up to iNumBins before it hands over the
        // spectra.
        ps->psPostprocPhone = TovixAlgCoreSpeechenhIccPhonepostprocInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->iFrameshift, ps->fSampleRate, ps->iFftOrder,
            ps->iNumPhoneLspOut, ps->iPreDeEmphaseNumBiquads, ps->bLowDelayFilterbanks);
        if (ps->psPostprocPhone == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kPhonepostproc);
        }
        partDone(kPhonepostproc);
    }
    if (ps->bEnabledHwbuttons)
    {
        ps->psHwbuttons = TovixAlgCoreSpeechenhIccHwbuttonsInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                ps->iFrameshift, ps->fSampleRate, ps->iNumLspOut);
        if (ps->psHwbuttons == nullptr)
        {
            TovixAlgCoreConfigFree(psConfig);
            return partFailed(ps, kHwbuttons);
        }
        partDone(kHwbuttons);
    }
    // 12.
    TovixAlgCoreConfigFree(psConfig);
    // Needed before the first frame: the feedback estimation reads ppcLspOutSpec and
    // ppcLspOutUncorrSpec before the later steps of that frame can have written them.
    TovixAlgCoreSpeechenhIccReset(ps);
    return ps;
}

// The order of the steps is the signal flow and must be kept, since each part reads spectra
// written by the ones before it. The else branches give the following steps something defined to
// work on and fill the caller's output buffers. The caller's arrays need as many rows as the
// counts in ps say, with iFrameshift samples each; these counts can differ from the init's
// arguments if the file changed them.
void TovixAlgCoreSpeechenhIccProcess(tTovixAlgCoreSpeechenhIcc* ps, T_FLOAT** ppfMic, T_FLOAT** ppfRef,
                                     T_FLOAT** ppfPhone, T_FLOAT** ppfLspOut, T_FLOAT** ppfNetworkOut,
                                     T_FLOAT** ppfRecognizerOut, T_FLOAT** ppfPhoneLspOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // K is the number of processed subbands, B the number of all bins. The microphone and talker
    // spectra are allocated with K bins only, so filling them with B would write past their rows
    // when K is smaller.
    const int K = ps->iNumSubbands;
    const int B = ps->iNumBins;
    const int Mi = ps->iNumMicInternal;
    const int L = ps->iNumLspOut;
    const int R = ps->iFrameshift;
    // 1.  The buttons first (they act on the post-processing's requests).
    if (TovixSpeechenhPartRuns(ps->psHwbuttons))
        TovixAlgCoreSpeechenhIccHwbuttonsProcess(ps->psHwbuttons);
    // Cleared in every frame, because the flag is handed to the feedback estimation alone in this
    // function; otherwise an old 1 would stay while that part is not running.
    ps->bEchoThresholdExceeded = 0;
    // 3.
    if (TovixSpeechenhPartRuns(ps->psPreproc))
        TovixAlgCoreSpeechenhIccPreprocProcess(ps->psPreproc, ppfMic, ppfRef, ppfPhone, ps->ppcMicInSpec,
                                               ps->ppcPhoneInSpec, ps->ppcReferenceSpec,
                                               ps->pppcReferenceSpecInternal);
    else
    {
        // ppfMic and ppfRef have no effect in this branch. The phone input still can, through the
        // time-domain copy in step 11.
        TovixPalSet2DComplexToTinyNoise(ps->ppcMicInSpec, Mi, K);
        TovixPalSet2DComplexToTinyNoise(ps->ppcPhoneInSpec, ps->iNumPhoneIn, B);
        TovixPalSet2DComplexToTinyNoise(ps->pppcReferenceSpecInternal[0], ps->piNumReferenceInternal[0], B);
        TovixPalSet2DComplexToTinyNoise(ps->pppcReferenceSpecInternal[1], ps->piNumReferenceInternal[1], B);
    }
    // 4.
    if (TovixSpeechenhPartRuns(ps->psFeedbackest))
        TovixAlgCoreSpeechenhIccFeedbackestProcess(ps->psFeedbackest, ps->ppcMicInSpec,
                                                   ps->pppcReferenceSpecInternal[0], ps->ppcLspOutSpec,
                                                   ps->ppcLspOutUncorrSpec, ps->ppfResidualFeedbackEstSpec,
                                                   ps->ppfResiudalEchoEstSpec, ps->ppcMicFeedbackCancSpec,
                                                   &ps->bEchoThresholdExceeded, ps->pbDecorrNoiseInjection);
    else
    {
        // Zero residuals tell the signal enhancement that no feedback or echo is left to remove.
        // The microphone spectra are copied unchanged, because the later steps read only
        // ppcMicFeedbackCancSpec as the talkers' source.
        TovixPalSet2DFloatToZero(ps->ppfResidualFeedbackEstSpec, Mi, K);
        TovixPalSet2DFloatToZero(ps->ppfResiudalEchoEstSpec, Mi, K);
        TovixPalCopy2DComplex(ps->ppcMicInSpec, ps->ppcMicFeedbackCancSpec, Mi, K);
    }
    // 5.  Talkers of row r take internal microphone r mod Mi; without any
    // internal microphone they get quiet noise.
    if (TovixSpeechenhPartRuns(ps->psSigenh))
        TovixAlgCoreSpeechenhIccSigenhProcess(ps->psSigenh, ps->ppcMicFeedbackCancSpec,
                                              ps->ppfResidualFeedbackEstSpec, ps->ppfResiudalEchoEstSpec,
                                              ps->ppcExtTalkSpec, ps->pppcTalkerSigEnhSpec, ps->ppbVoiceActive);
    else
        for (int row = 0; row < ps->iNumRows; ++row)
            for (int t = 0; t < ps->piNumTalkersPerRow[row]; ++t)
            {
                // The test also keeps the modulo from dividing by 0. With Mi = 2, the talkers of
                // rows 0, 1 and 2 take microphones 0, 1 and 0, and all talkers of one row get the
                // same signal.
                if (Mi > 0)
                    TovixPalCopy1DComplex(ps->ppcMicFeedbackCancSpec[row % Mi], ps->pppcTalkerSigEnhSpec[row][t], K);
                else
                    TovixPalSet1DComplexToTinyNoise(ps->pppcTalkerSigEnhSpec[row][t], K);
            }
    // 6.  Loudspeaker k takes talker k mod (talkers over all rows); without
    // talkers quiet noise.
    if (TovixSpeechenhPartRuns(ps->psSplitterEq))
        TovixAlgCoreSpeechenhIccSplitterEqProcess(ps->psSplitterEq, ps->ppfSmoothedMag, ps->ppbVoiceActive,
                                                  ps->pbDecorrNoiseInjection, ps->pppcTalkerSigEnhSpec,
                                                  ps->pppcReferenceSpecInternal[1], ps->ppcLspEqSpec,
                                                  ps->ppcLspOutUncorrSpec);
    else
        for (int k = 0; k < L; ++k)
        {
            // Without talkers the modulo below would divide by 0, and the search for a row would
            // have none to stop in.
            if (ps->iNumTalkersTotal == 0)
            {
                TovixPalSet1DComplexToTinyNoise(ps->ppcLspEqSpec[k], K);
                continue;
            }
            // Turns a running talker number into row and seat. With rows of 2 and 3 talkers,
            // loudspeaker 3 has t = 3, which row 0 reduces to 1: row 1, talker 1. Loudspeaker 6
            // wraps to t = 1: row 0, talker 1.
            int t = k % ps->iNumTalkersTotal;
            int row = 0;
            // Ends inside the table because t is smaller than the sum of all rows. Rows without
            // talkers are stepped over, as t >= 0 always holds for them.
            while (t >= ps->piNumTalkersPerRow[row])
                t -= ps->piNumTalkersPerRow[row++];
            // Talker spectra end at K, so the bins from K on in the wider loudspeaker row are not
            // touched here.
            TovixPalCopy1DComplex(ps->pppcTalkerSigEnhSpec[row][t], ps->ppcLspEqSpec[k], K);
        }
    // 7.
    if (TovixSpeechenhPartRuns(ps->psPostproc))
        TovixAlgCoreSpeechenhIccPostprocProcess(ps->psPostproc, ps->ppcLspEqSpec, ppfLspOut, ps->ppcLspOutSpec,
                                                ps->ppcLspOutUncorrSpec);
    else
    {
        // The loudspeakers are silent in this frame. The spectra must say the same, since the
        // feedback estimation of the next frame takes them as the signal that was played.
        TovixPalSet2DFloatToZero(ppfLspOut, L, R);
        TovixPalSet2DComplexToTinyNoise(ps->ppcLspOutSpec, L, B);
    }
    // 8.
    if (TovixSpeechenhPartRuns(ps->psAddoutput))
        TovixAlgCoreSpeechenhIccAddoutputProcess(ps->psAddoutput, ps->ppcMicInSpec, ps->ppcMicFeedbackCancSpec,
                                                 ps->pppcTalkerSigEnhSpec, ps->ppcLspOutUncorrSpec, ppfNetworkOut,
                                                 ppfRecognizerOut);
    else
    {
        // The caller's buffers are overwritten so that samples of an earlier frame are not sent
        // out again. A count of 0 leaves nothing to clear.
        TovixPalSet2DFloatToZero(ppfNetworkOut, ps->iNumNetworkOut, R);
        TovixPalSet2DFloatToZero(ppfRecognizerOut, ps->iNumRecognizerOut, R);
    }
    // 9.
    if (ps->psFctest != nullptr)
        TovixAlgCoreSpeechenhIccFctestProcess(ps->psFctest);
    // 10.  Phone signal enhancement, or the copy of the first
    // min(inputs, outputs) rows with quiet noise on further rows; the bins
    // from K on (spectra of B bins) always get quiet noise.
    const int iPhoneRows = ps->iNumPhoneIn < ps->iNumPhoneLspOut ? ps->iNumPhoneIn : ps->iNumPhoneLspOut;
    if (TovixSpeechenhPartRuns(ps->psPhonesigenh))
        TovixAlgCoreSpeechenhIccPhonesigenhProcess(ps->psPhonesigenh, ps->ppcPhoneInSpec, ps->ppcPhoneSigEnhSpec);
    else
    {
        // With 3 inputs and 5 outputs, rows 0 to 2 are copied and rows 3 and 4 get the noise. With
        // more inputs than outputs, the surplus inputs are dropped.
        TovixPalCopy2DComplex(ps->ppcPhoneInSpec, ps->ppcPhoneSigEnhSpec, iPhoneRows, K);
        for (int i = iPhoneRows; i < ps->iNumPhoneLspOut; ++i)
            TovixPalSet1DComplexToTinyNoise(ps->ppcPhoneSigEnhSpec[i], K);
    }
    // Applies to both branches above, since the enhancement was built for K bins only while the
    // phone post-processing works on whole spectra of B bins.
    if (K < B)
        for (int i = 0; i < ps->iNumPhoneLspOut; ++i)
            TovixPalSet1DComplexToTinyNoise(ps->ppcPhoneSigEnhSpec[i] + K, B - K);
    // 11.
    if (TovixSpeechenhPartRuns(ps->psPostprocPhone))
        TovixAlgCoreSpeechenhIccPhonepostprocProcess(ps->psPostprocPhone, ps->ppcPhoneSigEnhSpec, ppfPhoneLspOut);
    else
    {
        // Takes the time signal straight from the input, so the phone enhancement has no effect on
        // the output when this branch is used. Outputs without an input of their own are silent.
        TovixPalCopy2DFloat(ppfPhone, ppfPhoneLspOut, iPhoneRows, R);
        for (int i = iPhoneRows; i < ps->iNumPhoneLspOut; ++i)
            TovixPalSet1DFloatToZero(ppfPhoneLspOut[i], R);
    }
}

// Brings the shared spectra to their start state and then resets the parts that exist. The first
// part to report an error ends the reset and its code is returned, so the parts after it keep
// their old state. The internal reference and phone spectra are left alone, as each frame has them
// written before they are read. ps must not be null, unlike in the free.
int TovixAlgCoreSpeechenhIccReset(tTovixAlgCoreSpeechenhIcc* ps)
{
    const int K = ps->iNumSubbands;
    const int B = ps->iNumBins;
    const int Mi = ps->iNumMicInternal;
    const int L = ps->iNumLspOut;
    // 1.
    TovixPalSet2DComplexToTinyNoise(ps->ppcReferenceSpec, ps->iNumRefIn, B);
    TovixPalSet2DComplexToTinyNoise(ps->ppcMicInSpec, Mi, K);
    TovixPalSet2DFloatToZero(ps->ppfResidualFeedbackEstSpec, Mi, K);
    TovixPalSet2DFloatToZero(ps->ppfResiudalEchoEstSpec, Mi, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcMicFeedbackCancSpec, Mi, K);
    for (int row = 0; row < ps->iNumRows; ++row)
    {
        // Goes by the talkers of this row and not by the width of the table, which is that of the
        // widest row.
        TovixPalSet2DComplexToTinyNoise(ps->pppcTalkerSigEnhSpec[row], ps->piNumTalkersPerRow[row], K);
        for (int t = 0; t < ps->piNumTalkersPerRow[row]; ++t)
            ps->ppbVoiceActive[row][t] = 0;
    }
    for (int k = 0; k < K; ++k)
        ps->pbDecorrNoiseInjection[k] = 0;
    // All B bins are set, including those from K on, which the splitter's replacement in process
    // does not write.
    TovixPalSet2DComplexToTinyNoise(ps->ppcLspEqSpec, L, B);
    TovixPalSet2DComplexToTinyNoise(ps->ppcLspOutSpec, L, B);
    TovixPalSet2DComplexToTinyNoise(ps->ppcLspOutUncorrSpec, L, B);
    // 2.
    int iResult = 0;
    // The assignment inside the condition keeps the code for the return. The test for null comes
    // first, so parts that were not built are skipped.
    if (ps->psPreproc != nullptr && (iResult = TovixAlgCoreSpeechenhIccPreprocReset(ps->psPreproc)) != 0)
        return iResult;
    if (ps->psFeedbackest != nullptr && (iResult = TovixAlgCoreSpeechenhIccFeedbackestReset(ps->psFeedbackest)) != 0)
        return iResult;
    if (ps->psSigenh != nullptr && (iResult = TovixAlgCoreSpeechenhIccSigenhReset(ps->psSigenh)) != 0)
        return iResult;
    if (ps->psSplitterEq != nullptr && (iResult = TovixAlgCoreSpeechenhIccSplitterEqReset(ps->psSplitterEq)) != 0)
        return iResult;
    if (ps->psPostproc != nullptr && (iResult = TovixAlgCoreSpeechenhIccPostprocReset(ps->psPostproc)) != 0)
        return iResult;
    if (ps->psAddoutput != nullptr && (iResult = TovixAlgCoreSpeechenhIccAddoutputReset(ps->psAddoutput)) != 0)
        return iResult;
    if (ps->psFctest != nullptr && (iResult = TovixAlgCoreSpeechenhIccFctestReset(ps->psFctest)) != 0)
        return iResult;
    if (ps->psPhonesigenh != nullptr && (iResult = TovixAlgCoreSpeechenhIccPhonesigenhReset(ps->psPhonesigenh)) != 0)
        return iResult;
    if (ps->psPostprocPhone != nullptr &&
        (iResult = TovixAlgCoreSpeechenhIccPhonepostprocReset(ps->psPostprocPhone)) != 0)
        return iResult;
    if (ps->psHwbuttons != nullptr && (iResult = TovixAlgCoreSpeechenhIccHwbuttonsReset(ps->psHwbuttons)) != 0)
        return iResult;
    return 0;
}

// Also works on a module that is only partly built, which the init relies on when it fails: parts
// with a null pointer are skipped. After an error the remaining parts are not freed one by one,
// but the module itself is destroyed in any case. A null ps counts as done and gives 0.
int TovixAlgCoreSpeechenhIccFree(tTovixAlgCoreSpeechenhIcc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // Goes first because the test was given the whole module at its init and may still refer to
    // the other parts.
    if (ps->psFctest != nullptr)
        iResult = TovixAlgCoreSpeechenhIccFctestFree(ps->psFctest);
    if (iResult == 0 && ps->psAddoutput != nullptr)
        iResult = TovixAlgCoreSpeechenhIccAddoutputFree(ps->psAddoutput);
    if (iResult == 0 && ps->psHwbuttons != nullptr)
        iResult = TovixAlgCoreSpeechenhIccHwbuttonsFree(ps->psHwbuttons);
    if (iResult == 0 && ps->psPostproc != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPostprocFree(ps->psPostproc);
    if (iResult == 0 && ps->psSplitterEq != nullptr)
        iResult = TovixAlgCoreSpeechenhIccSplitterEqFree(ps->psSplitterEq);
    if (iResult == 0 && ps->psSigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhIccSigenhFree(ps->psSigenh);
    if (iResult == 0 && ps->psFeedbackest != nullptr)
        iResult = TovixAlgCoreSpeechenhIccFeedbackestFree(ps->psFeedbackest);
    if (iResult == 0 && ps->psPreproc != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPreprocFree(ps->psPreproc);
    if (iResult == 0 && ps->psPhonesigenh != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhFree(ps->psPhonesigenh);
    if (iResult == 0 && ps->psPostprocPhone != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPhonepostprocFree(ps->psPostprocPhone);
    // ps is invalid from here on, so only local values are used for the result. An error of a part
    // takes precedence over one from the destruction.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
