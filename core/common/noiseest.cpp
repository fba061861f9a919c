/*
 * Runs one of several noise estimation schemes behind a common set of entry points and publishes
 * the active scheme's arrays through the module struct. Init settles which schemes are enabled,
 * picks a usable active type, builds the schemes and then publishes their arrays with applySwitch.
 * After that, SetType merely posts a request in iPendingSwitch, and the next Process entry,
 * BeginFrame or Reset carries it out through takeSwitch before touching a scheme. The arrays
 * belong to the schemes and stay allocated until Free, so a switch exchanges pointers and, on
 * request, copies the values. Processing dereferences the active scheme unchecked; this holds
 * because processable admits enabled types only and Init fails if an enabled scheme cannot be
 * built.
 */
#include "core/common/noiseest.h"

#include "core/common/noiseest_advanced.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNoiseest tNoiseest;

// The enable flags take their defaults from the caller's permissions; the
// type gets its own fallback (with its messages) after reading.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNoiseest, bActive, "Active%pNoiseest").byDefault(1),
    TOVIX_PARAM(tNoiseest, bEnabledBasic, "Enabled%pNoiseestBasic"),
    TOVIX_PARAM(tNoiseest, bEnabledBasicExtended, "Enabled%pNoiseestBasicExtended"),
    TOVIX_PARAM(tNoiseest, bEnabledAdvanced, "Enabled%pNoiseestAdvanced"),
    TOVIX_PARAM(tNoiseest, bEnabledAdvancedRobust, "Enabled%pNoiseestAdvancedRobust"),
    TOVIX_PARAM(tNoiseest, eActiveType, "NoiseestActiveType")
        .byDefault(NOISEEST_BASIC)
        .range(0, 3)
        .ownerChecks()
        .written("%pNoiseest ActiveType")
        .alsoWritten("Noiseest Active Type", TOVIX_NOISEEST_SPELLING_WORDS),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Noise estimation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The two one-element arrays are allocated and released by hand (their
// element is an array pointer, not a value).
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNoiseest, "Noiseest", "Noise estimation", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kTables, TOVIX_MODULE_COUNT(kTables));

// Indexed directly by the type value, so the order must follow the NOISEEST_ values. The basic
// extended text keeps the later indexes in step, although the fallback search does not choose that
// type.
const char* const kFallbackText[] = {
    "Noise estimation type %d not available. Set to NOISEEST_BASIC instead.",
    "Noise estimation type %d not available. Set to NOISEEST_BASIC_EXTENDED instead.",
    "Noise estimation type %d not available. Set to NOISEEST_ADVANCED instead.",
    "Noise estimation type %d not available. Set to NOISEEST_ADVANCED_ROBUST instead.",
};

// Schemes that can be active, in the order of the fallback.
const T_INT kProcessable[] = {NOISEEST_BASIC, NOISEEST_ADVANCED, NOISEEST_ADVANCED_ROBUST};

// A scheme's switch and its arrays (null where the scheme is not built).
struct tScheme
{
    // Comes from the enable flag alone and says nothing about whether the scheme has been built
    // yet.
    bool bEnabled;
    T_FLOAT** ppfSmoothed;
    T_FLOAT** ppfEstimates;
};

// Maps a type value to its flag and arrays in one place, so that processable and applySwitch need
// no switch of their own. The returned pointers are the scheme's own arrays, not copies.
tScheme schemeOf(const tNoiseest* ps, T_INT eType)
{
    switch (eType)
    {
    case NOISEEST_BASIC:
        // The flag is reported even without a built scheme. Init depends on this: it tests the
        // types with processable before buildSchemes has run, when all scheme pointers are still
        // null.
        if (ps->psBasic == nullptr)
            return {ps->bEnabledBasic != 0, nullptr, nullptr};
        return {ps->bEnabledBasic != 0, ps->psBasic->ppfSmoothedMag, ps->psBasic->ppfNoiseEstMag};
    case NOISEEST_BASIC_EXTENDED:
        if (ps->psBasicExtended == nullptr)
            return {ps->bEnabledBasicExtended != 0, nullptr, nullptr};
        return {ps->bEnabledBasicExtended != 0, ps->psBasicExtended->ppfSmoothedMag1,
                ps->psBasicExtended->ppfNoiseEstMag};
    case NOISEEST_ADVANCED:
        if (ps->psAdvanced == nullptr)
            return {ps->bEnabledAdvanced != 0, nullptr, nullptr};
        return {ps->bEnabledAdvanced != 0, ps->psAdvanced->ppfSmoothedMag, ps->psAdvanced->ppfNoiseEstMag};
    case NOISEEST_ADVANCED_ROBUST:
        if (ps->psAdvancedRobust == nullptr)
            return {ps->bEnabledAdvancedRobust != 0, nullptr, nullptr};
        return {ps->bEnabledAdvancedRobust != 0, ps->psAdvancedRobust->ppfSmoothedMag,
                ps->psAdvancedRobust->ppfNoiseEstMag};
    // Any value outside the four types counts as disabled, so processable refuses a negative or
    // too large type without a range check of its own.
    default:
        return {false, nullptr, nullptr};
    }
}

// A type that can be active: enabled, and a scheme the processing entries run.
bool processable(const tNoiseest* ps, T_INT eType)
{
    // Basic extended is refused even when enabled and built, because the processing entries have
    // no case for it. Letting it through would make it active with estimates that no entry
    // updates.
    return eType != NOISEEST_BASIC_EXTENDED && schemeOf(ps, eType).bEnabled;
}

// Makes eType the active scheme (processing side, or init before processing).
void applySwitch(tNoiseest* ps, T_INT eType, bool bCopy)
{
    // Works in three steps: look up the new arrays, optionally carry the old values over, then
    // publish. The copy comes first so that a reader following the new pointers finds the carried
    // values instead of stale ones.
    const tScheme sScheme = schemeOf(ps, eType);
    T_FLOAT** ppfNewEstimates = sScheme.ppfEstimates;
    T_FLOAT** ppfNewSmoothed = sScheme.ppfSmoothed;
    // A scheme without arrays changes nothing at all: the pointers and eActiveType both stay with
    // the old scheme.
    if (ppfNewEstimates == nullptr)
        return;
    const T_INT C = ps->iNumChannels;
    const T_INT K = ps->iNumSubbands;
    // On the first call from Init there is no old scheme to copy from, hence the null test next to
    // bCopy. All schemes are built with the same C and K, so the copy needs no size check.
    if (bCopy && ps->ppfNoiseEstMag != nullptr)
    {
        // The old scheme's arrays keep their values; a switch to the active
        // scheme copies nothing.
        if (ps->bSmoothedMagnitude && ps->ppfSmoothedMag != nullptr && ppfNewSmoothed != nullptr &&
            ppfNewSmoothed != ps->ppfSmoothedMag)
            TovixPalCopy2DFloat(ps->ppfSmoothedMag, ppfNewSmoothed, C, K);
        if (ppfNewEstimates != ps->ppfNoiseEstMag)
            TovixPalCopy2DFloat(ps->ppfNoiseEstMag, ppfNewEstimates, C, K);
    }
    // Owners may read the published pointers from another thread (a plot
    // registered on the one-element arrays); the arrays themselves live from
    // init to free, so a single-word store is enough.
    TovixAlgCoreFieldStore(&ps->ppfNoiseEstMag, ppfNewEstimates);
    // Without smoothed magnitudes ppfSmoothedMag keeps the null that Init gave it, and that null
    // is what the one-element array then publishes.
    if (ps->bSmoothedMagnitude)
        TovixAlgCoreFieldStore(&ps->ppfSmoothedMag, ppfNewSmoothed);
    TovixAlgCoreFieldStore(&ps->pppfSmoothedMag[0], ps->ppfSmoothedMag);
    TovixAlgCoreFieldStore(&ps->pppfNoiseEstMag[0], ps->ppfNoiseEstMag);
    // Stored last, after all four pointers. On the processing side the entries read the type only
    // after takeSwitch has returned, so they see type and pointers together.
    TovixAlgCoreFieldStore(&ps->eActiveType, eType);
}

// Frame boundary: takes over a requested switch.  The request is cleared
// only after the new type is stored, so a reader that sees no request sees
// the new type; a request posted meanwhile waits for the next boundary.
void takeSwitch(tNoiseest* ps)
{
    // A request is the type in the low 8 bits plus the copy flag; a negative value means none.
    // NOISEEST_ADVANCED with copy, for example, is split by the mask 0xff into the type and by the
    // flag test into bCopy.
    T_INT iRequest = __atomic_load_n(&ps->iPendingSwitch, __ATOMIC_ACQUIRE);
    if (iRequest < 0)
        return;
    applySwitch(ps, iRequest & 0xff, (iRequest & TOVIX_NOISEEST_SWITCH_COPY) != 0);
    // Clears the request only if it is still the one just applied. If SetType has posted a
    // different one since the load, the exchange fails and that one stays. An identical one is
    // cleared too, which loses nothing, as its scheme is already active.
    __atomic_compare_exchange_n(&ps->iPendingSwitch, &iRequest, -1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

void warnLimited(tNoiseest* ps, const char* pcText)
{
    // The warnings arise in the processing entries and could repeat with every frame, so they go
    // through the limiter. Both kinds share the one limiter of the module.
    TovixAlgCoreMessageLimited(&ps->sLimiter, pcText, TOVIX_MESSAGE_WARNING);
}

// Skips schemes that were not built, so it also serves an Init that failed halfway. It relies on
// the scheme pointers being null from creation on.
void freeSchemes(tNoiseest* ps)
{
    if (ps->psAdvancedRobust != nullptr)
        TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps->psAdvancedRobust);
    if (ps->psAdvanced != nullptr)
        TovixAlgCoreCommonNoiseestAdvancedFree(ps->psAdvanced);
    if (ps->psBasicExtended != nullptr)
        TovixAlgCoreCommonNoiseestBasicExtendedFree(ps->psBasicExtended);
    if (ps->psBasic != nullptr)
        TovixAlgCoreCommonNoiseestBasicFree(ps->psBasic);
    // Nulling the pointers makes a second call harmless and lets schemeOf report the schemes as
    // not built.
    ps->psAdvancedRobust = nullptr;
    ps->psAdvanced = nullptr;
    ps->psBasicExtended = nullptr;
    ps->psBasic = nullptr;
}

// Builds the enabled schemes; false after the first failure (reported).
bool buildSchemes(tNoiseest* ps, const tTovixAlgCoreConfig* psConfig, const char* pcInfix)
{
    // The schemes are created under this module's own memory management, which therefore has to
    // outlive them. After a failure the schemes already built stay in place, and the caller
    // releases them with Free.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_FLOAT fs = ps->fSampleRate;
    const T_INT K = ps->iNumSubbands;
    const T_INT R = ps->iFrameshift;
    const T_INT C = ps->iNumChannels;
    char pcPrefix[TOVIX_TEXT_SIZE];
    if (ps->bEnabledBasic)
    {
        // The infix goes in front of the scheme name: "Echo" gives "EchoNoiseestBasic", an empty
        // infix "NoiseestBasic". The buffer is reused for the robust scheme further down.
        TovixAlgCoreFormatString(pcPrefix, sizeof(pcPrefix), "%sNoiseestBasic", pcInfix);
        ps->psBasic =
            TovixAlgCoreCommonNoiseestBasicInit(psMem, psConfig, pcPrefix, ps->bSmoothedMagnitude, fs, K, R, C);
        if (ps->psBasic == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the basic noise estimation module has not been successful.",
                                TOVIX_MESSAGE_ERROR);
            return false;
        }
        TovixAlgCoreMessage("Initialization of the basic noise estimation module has been successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledBasicExtended)
    {
        ps->psBasicExtended = TovixAlgCoreCommonNoiseestBasicExtendedInit(psMem, 1, 1, fs, K, R, C);
        if (ps->psBasicExtended == nullptr)
        {
            TovixAlgCoreMessage(
                "Initialization of the basic extended noise estimation module has not been successful.",
                TOVIX_MESSAGE_ERROR);
            return false;
        }
        TovixAlgCoreMessage("Initialization of the basic extendednoise estimation module has been successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledAdvanced)
    {
        ps->psAdvanced = TovixAlgCoreCommonNoiseestAdvancedInit(psMem, fs, K, R, C);
        if (ps->psAdvanced == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the advanced noise estimation module has not been successful.",
                                TOVIX_MESSAGE_ERROR);
            return false;
        }
        TovixAlgCoreMessage("Initialization of the advanced estimation module has been successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bEnabledAdvancedRobust)
    {
        TovixAlgCoreFormatString(pcPrefix, sizeof(pcPrefix), "%sNoiseestAdvancedRobust", pcInfix);
        ps->psAdvancedRobust = TovixAlgCoreCommonNoiseestAdvancedRobustInit(psMem, ps->psProfiler, psConfig,
                                                                             pcPrefix, fs, K, R, C);
        if (ps->psAdvancedRobust == nullptr)
        {
            TovixAlgCoreMessage(
                "Initialization of the advanced robust noise estimation module has not been successful.",
                TOVIX_MESSAGE_ERROR);
            return false;
        }
        TovixAlgCoreMessage("Initialization of the advanced robust noise estimation module has been successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    return true;
}

// The basic scheme built without smoothing updates its estimates from smoothed
// magnitudes only.
void warnIfUnsmoothedBasic(tTovixAlgCoreCommonNoiseest* ps)
{
    // psBasic needs no null test here, since the callers come from the NOISEEST_BASIC case, which
    // requires a built basic scheme.
    if (ps->psBasic->ppfSmoothedMag == nullptr)
        warnLimited(ps, "Noise estimation: the basic scheme without smoothing takes smoothed magnitudes only; "
                        "the estimates are not updated.");
}

void warnComplexOnlyAdvanced(tTovixAlgCoreCommonNoiseest* ps)
{
    warnLimited(ps, "Noise estimation: the advanced scheme takes complex spectra only; the estimates are not "
                    "updated.");
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestGetType()
{
    return &kType;
}

tTovixAlgCoreCommonNoiseest* TovixAlgCoreCommonNoiseestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psConfig, const char* pcInfix,
                                                            T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                            T_INT iFrameshift, T_INT iNumChannels,
                                                            T_BOOL bSmoothedMagnitude, T_BOOL bBasicAllowed,
                                                            T_BOOL bBasicExtendedAllowed, T_BOOL bAdvancedAllowed,
                                                            T_BOOL bAdvancedRobustAllowed)
{
    TovixAlgCoreMessage("Initialization of noise estimation...", TOVIX_MESSAGE_DEBUG);
    // The infix is used below as a %s argument, so null is turned into an empty string first.
    if (pcInfix == nullptr)
        pcInfix = "";
    tNoiseest* ps = TovixAlgCoreModuleCreate<tNoiseest>(&kType, psMemParent, psProfilerParent, iFrameshift,
                                                        fSampleRate, pcInfix, pcInfix);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->bSmoothedMagnitude = bSmoothedMagnitude ? 1 : 0;
    ps->bBasicAllowed = bBasicAllowed ? 1 : 0;
    ps->bBasicExtendedAllowed = bBasicExtendedAllowed ? 1 : 0;
    ps->bAdvancedAllowed = bAdvancedAllowed ? 1 : 0;
    ps->bAdvancedRobustAllowed = bAdvancedRobustAllowed ? 1 : 0;
    // Has to be negative before any entry runs: a 0 would be taken as a pending request for type
    // 0.
    ps->iPendingSwitch = -1;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // The position between defaults and reading matters. Earlier, the table defaults would
    // overwrite the permissions; later, the configuration could not switch a scheme off.
    ps->bEnabledBasic = ps->bBasicAllowed;
    ps->bEnabledBasicExtended = ps->bBasicExtendedAllowed;
    ps->bEnabledAdvanced = ps->bAdvancedAllowed;
    ps->bEnabledAdvancedRobust = ps->bAdvancedRobustAllowed;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcInfix, psConfig, iFrameshift, fSampleRate);
    // Permission overrides the configuration, silently.
    ps->bEnabledBasic = ps->bEnabledBasic && ps->bBasicAllowed;
    // A scheme ends up enabled only if both sides agree: permission 0 with configured 1 gives 0,
    // permission 1 with configured 0 gives 0, and permission 1 with no configured value keeps the
    // default 1.
    ps->bEnabledBasicExtended = ps->bEnabledBasicExtended && ps->bBasicExtendedAllowed;
    ps->bEnabledAdvanced = ps->bEnabledAdvanced && ps->bAdvancedAllowed;
    ps->bEnabledAdvancedRobust = ps->bEnabledAdvancedRobust && ps->bAdvancedRobustAllowed;

    // A configured type that cannot be active (not enabled, the basic
    // extended scheme, or no type at all) falls back to the first that can.
    if (!processable(ps, ps->eActiveType))
    {
        // The first usable entry of kProcessable wins. With basic extended configured and only
        // advanced and advanced robust enabled besides it, basic is passed over as disabled and
        // advanced is chosen.
        T_INT eFallback = -1;
        for (T_INT eType : kProcessable)
            if (eFallback < 0 && processable(ps, eType))
                eFallback = eType;
        if (eFallback < 0)
        {
            // Separates two causes: basic extended is enabled but cannot be active, or nothing is
            // enabled at all.
            if (ps->bEnabledBasicExtended)
                TovixAlgCoreMessage("No noise estimation type enabled that can be processed (basic, advanced or "
                                    "advanced robust). At least one must be enabled.",
                                    TOVIX_MESSAGE_ERROR);
            else
                TovixAlgCoreMessage("No noise estimation type enabled. At least one must be enabled.",
                                    TOVIX_MESSAGE_ERROR);
            TovixAlgCoreCommonNoiseestFree(ps);
            return nullptr;
        }
        // The message needs the rejected type, so it is issued before eActiveType is overwritten.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, kFallbackText[eFallback], ps->eActiveType);
        ps->eActiveType = eFallback;
    }

    // Evaluated left to right and stopped at the first failure, so Free may meet any partly built
    // state and tests each pointer. The one-element arrays must exist before applySwitch, which
    // writes their element 0.
    if (!buildSchemes(ps, psConfig, pcInfix) ||
        TovixAlgCoreMemmanAlloc1D(&ps->pppfSmoothedMag, 1, static_cast<int>(sizeof(T_FLOAT**)), "pppfSmoothedMag",
                                  ps->psMemManagement) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&ps->pppfNoiseEstMag, 1, static_cast<int>(sizeof(T_FLOAT**)), "pppfNoiseEstMag",
                                  ps->psMemManagement) != 0)
    {
        TovixAlgCoreCommonNoiseestFree(ps);
        return nullptr;
    }
    // Null marks that no scheme is published yet.
    ps->ppfSmoothedMag = nullptr;
    ps->ppfNoiseEstMag = nullptr;
    applySwitch(ps, ps->eActiveType, false);
    return ps;
}

void TovixAlgCoreCommonNoiseestProcess(tTovixAlgCoreCommonNoiseest* ps, tTovixAlgCoreComplex** ppcSpectra)
{
    // The switch is taken before the type is read, so a whole call runs on one scheme. It also
    // lies outside the profiler scope, which starts on the next line and lasts until the function
    // returns.
    takeSwitch(ps);
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    switch (ps->eActiveType)
    {
    case NOISEEST_BASIC:
        warnIfUnsmoothedBasic(ps);
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psBasic, ppcSpectra);
        break;
    case NOISEEST_ADVANCED:
        TovixAlgCoreCommonNoiseestAdvancedProcess(ps->psAdvanced, ppcSpectra);
        break;
    case NOISEEST_ADVANCED_ROBUST:
        TovixAlgCoreCommonNoiseestAdvancedRobustProcess(ps->psAdvancedRobust, ppcSpectra);
        break;
    default:
        break;
    }
}

void TovixAlgCoreCommonNoiseestProcessMagnitude(tTovixAlgCoreCommonNoiseest* ps, T_FLOAT** ppfMagnitude)
{
    takeSwitch(ps);
    switch (ps->eActiveType)
    {
    case NOISEEST_BASIC:
        warnIfUnsmoothedBasic(ps);
        TovixAlgCoreCommonNoiseestBasicProcess(ps->psBasic, ppfMagnitude);
        break;
    case NOISEEST_ADVANCED:
        // The estimates remain published with their previous values; only the update is skipped
        // for this call.
        warnComplexOnlyAdvanced(ps);
        break;
    case NOISEEST_ADVANCED_ROBUST:
        TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps->psAdvancedRobust, ppfMagnitude);
        break;
    default:
        break;
    }
}

void TovixAlgCoreCommonNoiseestProcessSmoothed(tTovixAlgCoreCommonNoiseest* ps, T_FLOAT** ppfSmoothedMag)
{
    takeSwitch(ps);
    switch (ps->eActiveType)
    {
    case NOISEEST_BASIC:
        // No warning is needed here, because smoothed magnitudes are the input that the basic
        // scheme accepts even when built without smoothing.
        TovixAlgCoreCommonNoiseestBasicProcessSmoothed(ps->psBasic, ppfSmoothedMag);
        break;
    case NOISEEST_ADVANCED:
        warnComplexOnlyAdvanced(ps);
        break;
    case NOISEEST_ADVANCED_ROBUST:
        TovixAlgCoreCommonNoiseestAdvancedRobustProcessSmoothed(ps->psAdvancedRobust, ppfSmoothedMag);
        break;
    default:
        break;
    }
}

void TovixAlgCoreCommonNoiseestBeginFrame(tTovixAlgCoreCommonNoiseest* ps)
{
    // Takes a posted switch without running an estimator, so the owner sees the new arrays before
    // it processes. A Process call later in the frame can still take a request posted in between.
    takeSwitch(ps);
}

int TovixAlgCoreCommonNoiseestSetType(tTovixAlgCoreCommonNoiseest* ps, T_INT eType, T_BOOL bCopy)
{
    // Checked before posting, so takeSwitch does not have to validate. A refused type also returns
    // 0 and leaves an earlier request pending; GetActiveType shows which type applies.
    if (!processable(ps, eType))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Noise estimation type %d not available. Used type not changed.",
                             eType);
        return 0;
    }
    // There is a single slot, so the last request before a frame boundary wins: advanced with copy
    // followed by basic without copy applies basic alone and copies nothing. The release store
    // pairs with the acquire load in takeSwitch.
    __atomic_store_n(&ps->iPendingSwitch, eType | (bCopy ? TOVIX_NOISEEST_SWITCH_COPY : 0), __ATOMIC_RELEASE);
    return 0;
}

T_INT TovixAlgCoreCommonNoiseestGetActiveType(const tTovixAlgCoreCommonNoiseest* ps)
{
    // A pending type is reported as if already active, so a caller reads back what it has just
    // set. The request must be read before eActiveType: takeSwitch stores the type first and
    // clears the request afterwards, so seeing no request guarantees the new type.
    const T_INT iRequest = __atomic_load_n(&ps->iPendingSwitch, __ATOMIC_ACQUIRE);
    if (iRequest >= 0)
        return iRequest & 0xff;
    return __atomic_load_n(&ps->eActiveType, __ATOMIC_ACQUIRE);
}

int TovixAlgCoreCommonNoiseestReset(tTovixAlgCoreCommonNoiseest* ps)
{
    // A pending switch is taken first, so values it copies are reset as well and do not reappear
    // at the next frame. As this changes the active scheme, Reset belongs on the processing side.
    takeSwitch(ps);
    int iResult = 0;
    if (ps->psBasic != nullptr)
        iResult = TovixAlgCoreCommonNoiseestBasicReset(ps->psBasic);
    // All built schemes are reset, not just the active one, so a later switch does not bring back
    // old estimates. The first non-zero result stops the chain and is returned.
    if (iResult == 0 && ps->psBasicExtended != nullptr)
        iResult = TovixAlgCoreCommonNoiseestBasicExtendedReset(ps->psBasicExtended);
    if (iResult == 0 && ps->psAdvanced != nullptr)
        iResult = TovixAlgCoreCommonNoiseestAdvancedReset(ps->psAdvanced);
    if (iResult == 0 && ps->psAdvancedRobust != nullptr)
        iResult = TovixAlgCoreCommonNoiseestAdvancedRobustReset(ps->psAdvancedRobust);
    return iResult;
}

int TovixAlgCoreCommonNoiseestFree(tTovixAlgCoreCommonNoiseest* ps)
{
    if (ps == nullptr)
        return 0;
    // Init calls this for its own failures too, so either one-element array may still be null.
    if (ps->pppfNoiseEstMag != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->pppfNoiseEstMag, 1, static_cast<int>(sizeof(T_FLOAT**)), ps->psMemManagement);
    if (ps->pppfSmoothedMag != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->pppfSmoothedMag, 1, static_cast<int>(sizeof(T_FLOAT**)), ps->psMemManagement);
    // The schemes go before the module is destroyed, because they were created under its memory
    // management and their pointers are kept in ps.
    freeSchemes(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
