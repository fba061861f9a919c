/*
 * Runs the ME branch of the medical family frame by frame: it takes ME, modulation and Spp inputs
 * at the full rate, brings ME and Spp to a lower rate when the converter is on, passes ME through
 * signal processing and post-processing, and converts the result back up. Analysis, control and
 * the signal generator hang on the same frame and share one external control structure, through
 * which the generator is steered. Init settles counts, rates and FFT length before it creates
 * children and then arrays, since both are sized from them. Process works in the arrays held by
 * the struct, and Free also takes down a half-built module.
 */
#include "core/medsigpro/mesigpro.h"

#include <cmath>

#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigpro tMe;

const char kFileName[] = "medsigpro_mesigpro.ini";

// Channel counts, the FFT length and the factor are checked by the init
// (their own messages).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMe, bActive, "bMesigproActive").byDefault(1),
    TOVIX_PARAM(tMe, iNumMe, "iNumMe").range(0, TOVIX_MESIGPRO_MAX_CHANNELS).ownerChecks().shape(),
    TOVIX_PARAM(tMe, iNumModIn, "iNumModIn").range(0, TOVIX_MESIGPRO_MAX_CHANNELS).ownerChecks().shape(),
    TOVIX_PARAM(tMe, iNumSppIn, "iNumSppIn").range(0, TOVIX_MESIGPRO_MAX_CHANNELS).ownerChecks().shape(),
    TOVIX_PARAM(tMe, iNumModOut, "iNumModOut").range(0, TOVIX_MESIGPRO_MAX_CHANNELS).ownerChecks().shape(),
    TOVIX_PARAM(tMe, bMEPreproEnabled, "bMEPreproEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bSppPreproEnabled, "bSppPreproEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bSignalgeneratorEnabled, "bSignalgeneratorEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bSigproEnabled, "bSigproEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bSRCEnabled, "bSRCEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bPostprocessingEnabled, "bPostprocessingEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bSystemAnalysisEnabled, "bSystemAnalysisEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bControlEnabled, "bControlEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bSignalAnalysisEnabled, "bSignalAnalysisEnabled").byDefault(0),
    TOVIX_PARAM(tMe, bInputspecEnabled, "bInputspecEnabled").byDefault(0),
    TOVIX_PARAM(tMe, iFftOrder, "iFftOrder").range(1, 1 << 24).ownerChecks().shape(),
    TOVIX_PARAM(tMe, iDownSampleFactor, "iDownSampleFactor").byDefault(2).range(1, 344).ownerChecks().shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME signal processing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The shapes are expressions on ps, so the channel counts and iFrameshiftLow must be final before
// the arrays are allocated. Each group has at least one row, so a count of 0 still gives a valid
// row table. ppfPreprocessed holds the ME rows followed by the Spp rows in one block.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMe, ppfMeIn, TovixAlgCoreAtLeastOne(ps->iNumMe), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppfModIn, TovixAlgCoreAtLeastOne(ps->iNumModIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppfSppIn, TovixAlgCoreAtLeastOne(ps->iNumSppIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMe, ppfMeSigproOut, TovixAlgCoreAtLeastOne(ps->iNumMe), ps->iFrameshiftLow),
    TOVIX_MODULE_ARRAY(tMe, ppfMePostproOut, TovixAlgCoreAtLeastOne(ps->iNumMe), ps->iFrameshiftLow),
    TOVIX_MODULE_ARRAY(tMe, ppfPreprocessed, TovixAlgCoreAtLeastOne(ps->iNumMe + ps->iNumSppIn), ps->iFrameshiftLow),
    TOVIX_MODULE_ARRAY(tMe, ppfSRCUpOut, TovixAlgCoreAtLeastOne(ps->iNumMe), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMe, "Mesigpro", "ME signal processing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Smallest power of two >= x (x > 0).
int powerOfTwoAtLeast(double x)
{
    // Doubling from 1 gives 65536 for 48000 and 32768 for 24000; a value of 1 or less gives 1. The
    // bound at 1 << 30 ends the loop before the shift could overflow an int.
    int n = 1;
    while (n < x && n < (1 << 30))
        n <<= 1;
    return n;
}

bool isPowerOfTwo(int n)
{
    // A power of two has a single bit set, so clearing the lowest set bit leaves 0: 16 & 15 is 0,
    // while 12 & 11 is 8. The test n > 0 is needed because 0 would pass the bit test.
    return n > 0 && (n & (n - 1)) == 0;
}

// A count read from the file: negative gives 0 with the message, above the
// bound the bound.
void checkCount(T_INT* piCount, const char* pcNegative, const char* pcName)
{
    // The value is corrected in place, because children and arrays are later sized from the field
    // itself.
    if (*piCount < 0)
    {
        TovixAlgCoreMessage(pcNegative, TOVIX_MESSAGE_WARNING);
        *piCount = 0;
    }
    else if (*piCount > TOVIX_MESIGPRO_MAX_CHANNELS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %d is above %d, using %d.", kFileName, pcName,
                             int(*piCount), TOVIX_MESIGPRO_MAX_CHANNELS, TOVIX_MESIGPRO_MAX_CHANNELS);
        *piCount = TOVIX_MESIGPRO_MAX_CHANNELS;
    }
}

// Children in their order of creation (after a failure none is created
// and the init fails).
enum Child
{
    // The values also index kSwitchOf, kFailure and kSuccess, so a new or moved child needs the
    // same change in all three tables.
    kMePrepro,
    kSppPrepro,
    kSrc,
    kSigpro,
    kPostpro,
    // Must stay ahead of system analysis, control and input spectrum: the first takes the external
    // control made together with the generator, the other two take its number of sine channels.
    kSiggen,
    kSysana,
    kControl,
    kSigana,
    kInputspec,
    kNumChildren
};
// Pointers to members let createChild test and clear the switch of a child by its index alone.
T_BOOL tMe::*const kSwitchOf[kNumChildren] = {
    &tMe::bMEPreproEnabled, &tMe::bSppPreproEnabled, &tMe::bSRCEnabled,         &tMe::bSigproEnabled,
    &tMe::bPostprocessingEnabled, &tMe::bSignalgeneratorEnabled, &tMe::bSystemAnalysisEnabled, &tMe::bControlEnabled,
    &tMe::bSignalAnalysisEnabled, &tMe::bInputspecEnabled,
};
// A null entry means that no message is given; the converter pair fails silently here.
const char* const kFailure[kNumChildren] = {
    "Preprocessing (ME) inititialization failed!",
    "Preprocessing (Spp) inititialization failed!",
    nullptr,
    "Signal processing (ME)  inititialization failed!",
    "Postprocessing (ME) inititialization failed!",
    "Signalgenerator (ME) inititialization failed!",
    "System analysis (ME) inititialization failed!",
    "Control (ME) inititialization failed!",
    "Signal analysis (ME) inititialization failed!",
    "Input spectrum analyzer inititialization failed!",
};
const char* const kSuccess[kNumChildren] = {
    "Preprocessing (ME)  inititialization successful.",
    "Preprocessing (Spp)  inititialization successful.",
    nullptr,
    "Signal processing (ME)  inititialization successful.",
    nullptr,
    "Signalgenerator (ME) inititialization successful.",
    "System analysis (ME) inititialization successful.",
    "Control (ME) inititialization successful.",
    "Signal analysis (ME) inititialization successful.",
    "Input spectrum analyzer inititialization successful.",
};

// Carrier channels: the generator's sine channels when it has its sine source.
int carrierCount(const tMe* ps)
{
    // Gives 0 when there is no generator or its sine source is off, so the control and the input
    // spectrum are then created for no carriers. The result is meaningful only once the
    // generator's turn in the creation order has passed.
    return ps->psSiggen != nullptr && ps->psSiggen->bSinegenEnabled ? ps->psSiggen->iNumChannelsSinegen : 0;
}

bool externalControlComplete(const tTovixAlgCoreCommonSiggenExternalControl* psC)
{
    // System analysis needs all four generator controls. Process asks less of the control child,
    // for which the sine control is enough.
    return psC != nullptr && psC->psSingenControl != nullptr && psC->psDcgenControl != nullptr &&
           psC->psChirpgenControl != nullptr && psC->psWavreaderControl != nullptr;
}

// Creates child c if its switch is set and returns false only when a wanted child could not be
// made. Whatever was created up to then stays in ps, where the module's free finds it.
bool createChild(tMe* ps, const tTovixAlgCoreConfig* psList, int c)
{
    // A child that is switched off counts as success, so the loop in the init goes on to the next
    // one.
    if (!(ps->*kSwitchOf[c]))
        return true;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int F = ps->iFrameshift, FL = ps->iFrameshiftLow;
    const T_FLOAT fs = ps->fSampleRate, fsL = ps->fSampleRateLow;
    bool bCreated = false;
    switch (c)
    {
    case kMePrepro:
        // The pre-processing gets both frame shifts and both rates because it delivers its output
        // at the low rate itself; in Process it takes the place of the down converter.
        ps->psMePrepro = TovixAlgCoreMedsigproMesigproPreproInit(psMem, psProf, "Prepro", F, FL, fs, fsL, ps->iNumMe,
                                                                 ps->iNumModIn, ps->iNumModOut);
        bCreated = ps->psMePrepro != nullptr;
        break;
    case kSppPrepro:
        ps->psSppPrepro = TovixAlgCoreMedsigproMesigproPreproInit(psMem, psProf, "SppPrepro", F, FL, fs, fsL,
                                                                  ps->iNumSppIn, ps->iNumModIn, ps->iNumModOut);
        bCreated = ps->psSppPrepro != nullptr;
        break;
    case kSrc:
        // The ME converter works in both directions: down before the processing and up again for
        // the output.
        ps->psSrcMe = TovixAlgCoreCommonSamplerateconInit(psMem, psProf, F, FL, fs, fsL, ps->iNumMe, ps->iNumMe, 4);
        if (ps->psSrcMe != nullptr)
        {
            ps->psSrcMe->bActiveDown = 1;
            ps->psSrcMe->bActiveUp = 1;
            // Spp channels are not brought back to the full rate, hence 0 output channels and the
            // upward direction off.
            ps->psSrcSpp = TovixAlgCoreCommonSamplerateconInit(psMem, psProf, F, FL, fs, fsL, ps->iNumSppIn, 0, 4);
            if (ps->psSrcSpp != nullptr)
            {
                ps->psSrcSpp->bActiveDown = 1;
                ps->psSrcSpp->bActiveUp = 0;
            }
        }
        // Both converters must exist, as Process calls them on bSRCEnabled alone without testing
        // the pointers. If the second fails, the first remains in ps and is released by the free.
        bCreated = ps->psSrcMe != nullptr && ps->psSrcSpp != nullptr;
        break;
    case kSigpro:
        ps->psSigpro = TovixAlgCoreMedsigproMesigproSigproInit(psMem, psProf, FL, fsL, ps->iNumMe, ps->iNumSppIn,
                                                               ps->iFftOrder, ps->iNumBins);
        bCreated = ps->psSigpro != nullptr;
        break;
    case kPostpro:
        ps->psPostpro = TovixAlgCoreMedsigproMesigproPostproInit(psMem, psProf, FL, fsL, ps->iNumMe);
        bCreated = ps->psPostpro != nullptr;
        break;
    case kSiggen:
        ps->psSiggen = TovixAlgCoreCommonSiggenInit(psMem, psProf, psList, "Siggen", "Signalgenerator", F, fs,
                                                    ps->iNumModOut);
        bCreated = ps->psSiggen != nullptr;
        // The external control is made only when a child that steers the generator is switched on;
        // otherwise the generator is processed with a null control. If it cannot be made, the
        // generator as a whole counts as failed.
        if (bCreated && (ps->bSystemAnalysisEnabled || ps->bControlEnabled))
        {
            ps->psSiggenExternalControl = TovixAlgCoreCommonSiggenInitExternalControl(ps->psSiggen);
            bCreated = ps->psSiggenExternalControl != nullptr;
        }
        break;
    case kSysana:
        // Receives the external control created with the generator. With the generator switched
        // off there is none, and Process then skips the system analysis.
        ps->psSysana = TovixAlgCoreMedsigproMesigproSysanaInit(psMem, psProf, psList, FL, fsL, ps->iNumMe,
                                                               ps->psSiggenExternalControl);
        bCreated = ps->psSysana != nullptr;
        break;
    case kSigana:
        ps->psSigana = TovixAlgCoreMedsigproMesigproSiganaInit(psMem, psProf, FL, fsL, ps->iNumMe, ps->iNumSppIn,
                                                               ps->iFftOrder, ps->iNumBins);
        bCreated = ps->psSigana != nullptr;
        break;
    case kInputspec:
        // Runs at the full rate, since Process feeds it the caller's ME input before any
        // conversion.
        ps->psInputspec = TovixAlgCoreMagsigenhInputspecInit(psMem, psProf, "Inputspec", F, fs, ps->iNumMe,
                                                             carrierCount(ps));
        bCreated = ps->psInputspec != nullptr;
        break;
    case kControl:
        // Takes the low frame shift and rate before the full ones, the reverse of the
        // pre-processing's argument order; swapping them would still compile.
        ps->psControl = TovixAlgCoreMedsigproMesigproControlInit(psMem, psProf, psList, FL, F, fsL, fs, ps->iNumMe,
                                                                 carrierCount(ps), ps->iFftOrder, ps->iNumBins);
        bCreated = ps->psControl != nullptr;
        break;
    default:
        bCreated = false;
        break;
    }
    if (bCreated)
    {
        if (kSuccess[c] != nullptr)
            TovixAlgCoreMessage(kSuccess[c], TOVIX_MESSAGE_DEBUG);
        return true;
    }
    if (kFailure[c] != nullptr)
        TovixAlgCoreMessage(kFailure[c], TOVIX_MESSAGE_ERROR);
    ps->*kSwitchOf[c] = 0;
    return false;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproGetType()
{
    return &kType;
}

// The channel counts passed in are starting values that the configuration file may replace; the
// final ones are in the struct. Returns null on a bad frame shift or rate, or when a child or an
// allocation fails, after releasing what had been built.
tTovixAlgCoreMedsigproMesigpro* TovixAlgCoreMedsigproMesigproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumMe, T_INT iNumModIn, T_INT iNumSppIn,
                                                                  T_INT iNumModOut)
{
    TovixAlgCoreMessage("Initialization of the ME signal processing module...", TOVIX_MESSAGE_DEBUG);
    // Written as a negated comparison so that a NaN rate is refused too.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tMe* ps = TovixAlgCoreModuleCreate<tMe>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The low rate and frame start equal to the full ones and change only if the converter is
    // accepted below. The plain copies in Process rely on this equality when the converter is off.
    ps->fSampleRateLow = fSampleRate;
    ps->iFrameshiftLow = iFrameshift;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    // The order matters: table defaults first, then the caller's counts and the FFT length over
    // them, then the file, which has the last word.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    ps->iNumMe = iNumMe;
    ps->iNumModIn = iNumModIn;
    ps->iNumSppIn = iNumSppIn;
    ps->iNumModOut = iNumModOut;
    // Long enough for one second of samples at the full rate: 48000 gives 65536.
    ps->iFftOrder = powerOfTwoAtLeast(fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);

    const char kInputs[] = "Invalid number of input channels for MEG signal processing. Set to zero!";
    checkCount(&ps->iNumMe, kInputs, "iNumMe");
    checkCount(&ps->iNumModIn, kInputs, "iNumModIn");
    checkCount(&ps->iNumSppIn, kInputs, "iNumSppIn");
    checkCount(&ps->iNumModOut, "Invalid number of output channels for MEG signal processing. Set to zero!",
               "iNumModOut");
    // Without ME channels these two children have nothing to work on; with their switches cleared
    // they are not created, and Process takes its copy branches with zero rows.
    if (ps->iNumMe == 0)
    {
        ps->bMEPreproEnabled = 0;
        ps->bSigproEnabled = 0;
    }

    if (ps->bSRCEnabled)
    {
        // A factor below 1 is refused, and is passed to the support test as 0 rather than as a
        // negative number.
        const int iFactor = ps->iDownSampleFactor;
        if (!TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(iFactor > 0 ? iFactor : 0, iFrameshift) ||
            iFactor < 1)
        {
            TovixAlgCoreMessage("Downsample factor not supported. SRC will be disabled.", TOVIX_MESSAGE_WARNING);
            ps->bSRCEnabled = 0;
        }
        else if (iFactor == 1)
        {
            TovixAlgCoreMessage("SRC disabled because ratio is equal one.", TOVIX_MESSAGE_INFO);
            ps->bSRCEnabled = 0;
        }
        else
        {
            // For example, 48000 Hz with a frame of 128 and factor 2 become 24000 Hz and 64. The
            // frame is divided as an integer, so a factor that did not divide it would make frame
            // and rate disagree.
            ps->fSampleRateLow = fSampleRate / static_cast<T_FLOAT>(iFactor);
            ps->iFrameshiftLow = iFrameshift / iFactor;
        }
    }

    // The FFT length is a power of two above 0 (0 would pass a test by the
    // nearest power, and no filterbank takes it).
    if (!isPowerOfTwo(ps->iFftOrder))
    {
        TovixAlgCoreMessage("Fft order should be of power 2. Default value will be used.", TOVIX_MESSAGE_WARNING);
        // The replacement follows the low rate, unlike the starting value above: at 24000 Hz it is
        // 32768.
        ps->iFftOrder = powerOfTwoAtLeast(ps->fSampleRateLow);
    }
    // Number of bins of a real spectrum from 0 to half the sample rate: 32768 gives 16385. It must
    // be known before the loop, as several children are created with it.
    ps->iNumBins = ps->iFftOrder / 2 + 1;

    bool bAll = true;
    for (int c = 0; c < kNumChildren && bAll; ++c)
        bAll = createChild(ps, psList, c);
    // Released only after the loop, because the generator, the system analysis and the control are
    // handed the list while they are created.
    TovixAlgCoreConfigFree(psList);
    if (!bAll)
    {
        // Children after the failing one were never created.
        TovixAlgCoreMedsigproMesigproFree(ps);
        return nullptr;
    }

    // The autotune's corrections reach the ME pre-processing's gain and delay.
    if (ps->psMePrepro != nullptr && ps->psMePrepro->bGainAndDelayEnabled && ps->psSigana != nullptr &&
        ps->psSigana->psTdana != nullptr)
    {
        // Made after the loop because the condition looks into two finished children. The signal
        // analysis gets this structure at the end of a frame and the pre-processing at the start,
        // so a correction takes effect one frame later.
        ps->psPreproExtcon = TovixAlgCoreMedsigproMesigproPreproExtconInit(ps->psMemManagement, ps->iNumMe);
        if (ps->psPreproExtcon == nullptr)
        {
            TovixAlgCoreMedsigproMesigproFree(ps);
            return nullptr;
        }
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMedsigproMesigproFree(ps);
        return nullptr;
    }
    // Both are views into ppfPreprocessed and own no memory. With 2 ME and 3 Spp channels the
    // block has 5 rows, and the Spp view begins at row 2.
    ps->ppfMePreprocessed = ps->ppfPreprocessed;
    ps->ppfSppPreprocessed = ps->ppfPreprocessed + ps->iNumMe;
    return ps;
}

// The caller's tables must have as many rows as the counts in ps, which the configuration may have
// set differently from the init's arguments. All signals at this interface are at the full rate.
void TovixAlgCoreMedsigproMesigproProcess(tTovixAlgCoreMedsigproMesigpro* ps, T_FLOAT** ppfMeIn, T_FLOAT** ppfModIn,
                                          T_FLOAT** ppfSppIn, T_FLOAT** ppfMeOut, T_FLOAT** ppfModOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift, FL = ps->iFrameshiftLow;
    const int M = ps->iNumMe, S = ps->iNumSppIn;

    if (TovixMedsigproChildRuns(&ps->bInputspecEnabled, ps->psInputspec))
        TovixAlgCoreMagsigenhInputspecProcess(ps->psInputspec, ppfMeIn);

    TovixPalCopy2DFloat(ppfMeIn, ps->ppfMeIn, M, F);
    TovixPalCopy2DFloat(ppfModIn, ps->ppfModIn, ps->iNumModIn, F);
    TovixPalCopy2DFloat(ppfSppIn, ps->ppfSppIn, S, F);

    // Three ways lead to the low-rate ME signal: the pre-processing, the down converter, or a
    // copy. The copy may use length F because without the converter both frame shifts are equal.
    // If the pre-processing's bActive is cleared while frames run, the next frame falls through to
    // one of the others.
    if (TovixMedsigproChildRuns(&ps->bMEPreproEnabled, ps->psMePrepro))
        TovixAlgCoreMedsigproMesigproPreproProcess(ps->psMePrepro, ps->ppfMeIn, ps->ppfModIn, ppfModOut,
                                                   ps->ppfMePreprocessed, ps->psPreproExtcon);
    else if (ps->bSRCEnabled)
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcMe, ps->ppfMeIn, ps->ppfMePreprocessed);
    else
        TovixPalCopy2DFloat(ps->ppfMeIn, ps->ppfMePreprocessed, M, F);

    // Same choice for Spp, but with a null correction structure, as the autotune's corrections are
    // meant for the ME channels.
    if (TovixMedsigproChildRuns(&ps->bSppPreproEnabled, ps->psSppPrepro))
        TovixAlgCoreMedsigproMesigproPreproProcess(ps->psSppPrepro, ps->ppfSppIn, ps->ppfModIn, ppfModOut,
                                                   ps->ppfSppPreprocessed, nullptr);
    else if (ps->bSRCEnabled)
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcSpp, ps->ppfSppIn, ps->ppfSppPreprocessed);
    else
        TovixPalCopy2DFloat(ps->ppfSppIn, ps->ppfSppPreprocessed, S, F);

    // From here to the up conversion the frame length is FL; a stage that does not run hands its
    // input on unchanged.
    if (TovixMedsigproChildRuns(&ps->bSigproEnabled, ps->psSigpro))
        TovixAlgCoreMedsigproMesigproSigproProcess(ps->psSigpro, ps->ppfMePreprocessed, ps->ppfSppPreprocessed,
                                                   ps->ppfMeSigproOut);
    else
        TovixPalCopy2DFloat(ps->ppfMePreprocessed, ps->ppfMeSigproOut, M, FL);

    if (TovixMedsigproChildRuns(&ps->bPostprocessingEnabled, ps->psPostpro))
        TovixAlgCoreMedsigproMesigproPostproProcess(ps->psPostpro, ps->ppfMeSigproOut, ps->ppfMePostproOut);
    else
        TovixPalCopy2DFloat(ps->ppfMeSigproOut, ps->ppfMePostproOut, M, FL);

    // Depends on the converter switch alone: the signal is at the low rate even if the
    // pre-processing, not the down converter, brought it there.
    if (ps->bSRCEnabled)
        TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcMe, ps->ppfMePostproOut, ps->ppfSRCUpOut);
    else
        TovixPalCopy2DFloat(ps->ppfMePostproOut, ps->ppfSRCUpOut, M, F);

    // System analysis and control come before the generator, so what they set in the external
    // control already shapes the modulation output of this frame.
    if (externalControlComplete(ps->psSiggenExternalControl) &&
        TovixMedsigproChildRuns(&ps->bSystemAnalysisEnabled, ps->psSysana))
        TovixAlgCoreMedsigproMesigproSysanaProcess(ps->psSysana, ps->ppfMePreprocessed, ps->psSiggenExternalControl);
    // Gets the ME signal at both rates, matching the two frame shifts it was created with.
    if (ps->psSiggenExternalControl != nullptr && ps->psSiggenExternalControl->psSingenControl != nullptr &&
        TovixMedsigproChildRuns(&ps->bControlEnabled, ps->psControl))
        TovixAlgCoreMedsigproMesigproControlProcess(ps->psControl, ps->ppfMeIn, ps->ppfMePreprocessed, nullptr,
                                                    ps->psSiggenExternalControl);

    // ppfModOut has already been handed to the pre-processing stages; when the generator does not
    // run, the output is silenced here whatever it held.
    if (TovixMedsigproChildRuns(&ps->bSignalgeneratorEnabled, ps->psSiggen))
        TovixAlgCoreCommonSiggenProcess(ps->psSiggen, ps->psSiggenExternalControl, ppfModOut);
    else
        TovixPalSet2DFloatToZero(ppfModOut, ps->iNumModOut, F);

    // Comes after post-processing because it analyses that stage's output together with the
    // low-rate Spp signals.
    if (TovixMedsigproChildRuns(&ps->bSignalAnalysisEnabled, ps->psSigana))
        TovixAlgCoreMedsigproMesigproSiganaProcess(ps->psSigana, ps->ppfMePostproOut, ps->ppfSppPreprocessed, nullptr,
                                                   ps->psPreproExtcon);

    TovixPalCopy2DFloat(ps->ppfSRCUpOut, ppfMeOut, M, F);
}

// Clears the signal arrays, then resets the children that are switched on. The first non-zero
// result is returned and keeps the remaining children from being reset. A child's bActive plays no
// part, so a paused child is reset as well.
int TovixAlgCoreMedsigproMesigproReset(tTovixAlgCoreMedsigproMesigpro* ps)
{
    const int F = ps->iFrameshift, FL = ps->iFrameshiftLow;
    const int M = ps->iNumMe;
    TovixPalSet2DFloatToZero(ps->ppfMeIn, M, F);
    TovixPalSet2DFloatToZero(ps->ppfModIn, ps->iNumModIn, F);
    TovixPalSet2DFloatToZero(ps->ppfSppIn, ps->iNumSppIn, F);
    // One call clears the ME and the Spp views, as both lie in this block.
    TovixPalSet2DFloatToZero(ps->ppfPreprocessed, M + ps->iNumSppIn, FL);
    TovixPalSet2DFloatToZero(ps->ppfMeSigproOut, M, FL);
    TovixPalSet2DFloatToZero(ps->ppfMePostproOut, M, FL);
    TovixPalSet2DFloatToZero(ps->ppfSRCUpOut, M, F);
    int iResult = 0;
    if (ps->psMePrepro != nullptr && ps->bMEPreproEnabled)
        iResult = TovixAlgCoreMedsigproMesigproPreproReset(ps->psMePrepro);
    if (iResult == 0 && ps->psSppPrepro != nullptr && ps->bSppPreproEnabled)
        iResult = TovixAlgCoreMedsigproMesigproPreproReset(ps->psSppPrepro);
    if (iResult == 0 && ps->psSigpro != nullptr && ps->bSigproEnabled)
        iResult = TovixAlgCoreMedsigproMesigproSigproReset(ps->psSigpro);
    if (iResult == 0 && ps->psPostpro != nullptr && ps->bPostprocessingEnabled)
        iResult = TovixAlgCoreMedsigproMesigproPostproReset(ps->psPostpro);
    if (iResult == 0 && ps->psSiggen != nullptr && ps->bSignalgeneratorEnabled)
        iResult = TovixAlgCoreCommonSiggenReset(ps->psSiggen);
    if (iResult == 0 && ps->psSysana != nullptr && ps->bSystemAnalysisEnabled)
        iResult = TovixAlgCoreMedsigproMesigproSysanaReset(ps->psSysana);
    // Done regardless of an earlier failure, so the generator is not left under a steering value
    // from before the reset.
    if (ps->psSiggenExternalControl != nullptr)
        TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psSiggenExternalControl);
    if (iResult == 0 && ps->psControl != nullptr && ps->bControlEnabled)
    {
        iResult = TovixAlgCoreMedsigproMesigproControlReset(ps->psControl);
        // Repeated so that the external control is also inactive once the control child has been
        // reset.
        if (ps->psSiggenExternalControl != nullptr)
            TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psSiggenExternalControl);
    }
    if (iResult == 0 && ps->psSigana != nullptr && ps->bSignalAnalysisEnabled)
        iResult = TovixAlgCoreMedsigproMesigproSiganaReset(ps->psSigana);
    if (iResult == 0 && ps->psInputspec != nullptr && ps->bInputspecEnabled)
        iResult = TovixAlgCoreMagsigenhInputspecReset(ps->psInputspec);
    return iResult;
}

// Also called by the init on a partly built module, so children and arrays may be absent at this
// point. After a result of 0 the pointer must not be used again.
int TovixAlgCoreMedsigproMesigproFree(tTovixAlgCoreMedsigproMesigpro* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    // Must precede the generator's free, as it still needs the generator as an argument. Its
    // result starts the chain: if it is not 0, none of the children below is freed and the module
    // is abandoned.
    int iResult = TovixAlgCoreCommonSiggenFreeExternalControl(ps->psSiggen, ps->psSiggenExternalControl);
    ps->psSiggenExternalControl = nullptr;
    if (ps->psPreproExtcon != nullptr)
    {
        // Returned to the module's own memory context, so this has to happen before the module is
        // destroyed at the end.
        TovixAlgCoreMedsigproMesigproPreproExtconFree(ps->psMemManagement, ps->psPreproExtcon);
        ps->psPreproExtcon = nullptr;
    }
    TovixMedsigproFreeChild(&iResult, &ps->psMePrepro, TovixAlgCoreMedsigproMesigproPreproFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSppPrepro, TovixAlgCoreMedsigproMesigproPreproFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigpro, TovixAlgCoreMedsigproMesigproSigproFree);
    TovixMedsigproFreeChild(&iResult, &ps->psPostpro, TovixAlgCoreMedsigproMesigproPostproFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSiggen, TovixAlgCoreCommonSiggenFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSysana, TovixAlgCoreMedsigproMesigproSysanaFree);
    TovixMedsigproFreeChild(&iResult, &ps->psControl, TovixAlgCoreMedsigproMesigproControlFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigana, TovixAlgCoreMedsigproMesigproSiganaFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSrcMe, TovixAlgCoreCommonSamplerateconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSrcSpp, TovixAlgCoreCommonSamplerateconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psInputspec, TovixAlgCoreMagsigenhInputspecFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
