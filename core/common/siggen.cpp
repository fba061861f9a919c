/*
 * Mixes up to seven kinds of test signal into the output channels, frame by frame. Init reads how
 * many channels each source gets, gives every source its own run of rows in one shared buffer, and
 * creates a child module for each source that has rows, with noise using one filter per channel.
 * In each Process call the sources write or clear their rows, and the mixing matrix then turns the
 * whole buffer into the outputs. An optional control record lets the owner steer some sources, and
 * it has to be freed while the generator still exists.
 */
#include "core/common/siggen.h"

#include <cstdio>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSiggen tSiggen;
typedef tTovixAlgCoreCommonSiggenExternalControl tControl;
typedef tTovixAlgCoreCommonSiggenWavreaderControl tWavControl;

// Uniform noise in [-a, a) has the power a^2 / 3; this a gives about 1.
const T_FLOAT kNoiseAmplitude = 1.7334033f;

// The counts carry no fixed default here because theirs depends on the number of outputs. Init
// therefore writes the defaults into the struct before it reads these entries.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSiggen, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSiggen, iNumChannelsWaveread, "iNumChannelsWaveread").range(0, 64).ownerChecks().shape(),
    TOVIX_PARAM(tSiggen, iNumChannelsSinegen, "iNumChannelsSinegen").range(0, 64).ownerChecks().shape(),
    TOVIX_PARAM(tSiggen, iNumChannelsNoise, "iNumChannelsNoise").range(0, 64).ownerChecks().shape(),
    TOVIX_PARAM(tSiggen, iNumChannelsDcgen, "iNumChannelsDcgen").range(0, 64).ownerChecks().shape(),
    TOVIX_PARAM(tSiggen, iNumChannelsTriggen, "iNumChannelsTriggen").range(0, 64).ownerChecks().shape(),
    TOVIX_PARAM(tSiggen, iNumChannelsChirpgen, "iNumChannelsChirpgen").range(0, 64).ownerChecks().shape(),
    TOVIX_PARAM(tSiggen, iNumChannelsColoredNoise, "iNumChannelsColoredNoise").range(0, 64).ownerChecks().shape(),
    TOVIX_PARAM(tSiggen, bNoiseActive, "bNoiseActive").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Signal generator settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are expressions over the struct, so the counts and iNumChannelsMixIn must be final
// before the arrays are allocated. The lower bound of one keeps both arrays non-empty when every
// count is 0.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSiggen, ppfMixIn, TovixAlgCoreAtLeastOne(ps->iNumChannelsMixIn),
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tSiggen, ppsNoise, TovixAlgCoreAtLeastOne(ps->iNumChannelsNoise)),
};
// The same descriptor has to serve creation, array allocation and destruction, since it is what
// tells those calls which arrays belong to the struct.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSiggen, "Siggen", "Signalgenerator", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Writes iLength zeros into each row. With iRows 0 it touches nothing, which matters because the
// row pointer of a source without channels may point at the rows of the next source.
void zeroRows(T_FLOAT** ppfRows, int iRows, int iLength)
{
    for (int i = 0; i < iRows; ++i)
        TovixPalSet1DFloatToValue(ppfRows[i], iLength, 0.0f);
}

// Frees every child that exists; the first failing result, or 0.
int freeChildren(tSiggen* ps)
{
    // Each pointer is cleared after its free, so a second call skips that child. The null tests
    // also let this run on a half-built generator, which relies on the child pointers being null
    // until Init sets them.
    int iResult = 0;
    // Remembers only the first failure and lets the remaining frees go on. Results of 0, 3 and 5
    // in that order give 3, and the third child is still freed.
    auto keep = [&iResult](int r) {
        if (iResult == 0 && r != 0)
            iResult = r;
    };
    if (ps->psMixmatrix != nullptr)
        keep(TovixAlgCoreCommonMixmatrixFree(ps->psMixmatrix));
    ps->psMixmatrix = nullptr;
    if (ps->psWavreader != nullptr)
        keep(TovixAlgCoreCommonWavreaderFree(ps->psWavreader));
    ps->psWavreader = nullptr;
    if (ps->psSingen != nullptr)
        keep(TovixAlgCoreCommonSiggenSingenFree(ps->psSingen));
    ps->psSingen = nullptr;
    if (ps->psDcgen != nullptr)
        keep(TovixAlgCoreCommonSiggenDcgenFree(ps->psDcgen));
    ps->psDcgen = nullptr;
    if (ps->psTriggen != nullptr)
        keep(TovixAlgCoreCommonSiggenTriggenFree(ps->psTriggen));
    ps->psTriggen = nullptr;
    if (ps->psChirpgen != nullptr)
        keep(TovixAlgCoreCommonSiggenChirpgenFree(ps->psChirpgen));
    ps->psChirpgen = nullptr;
    // The array itself can be absent when Init stops at the array allocation. If an earlier source
    // fails instead, the array exists but holds no filters yet, so each slot is tested too.
    if (ps->ppsNoise != nullptr)
        for (int i = 0; i < ps->iNumChannelsNoise; ++i)
        {
            if (ps->ppsNoise[i] != nullptr)
                keep(TovixAlgCoreCommonBiquadFree(ps->ppsNoise[i]));
            ps->ppsNoise[i] = nullptr;
        }
    if (ps->psColoredNoisegen != nullptr)
        keep(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps->psColoredNoisegen));
    ps->psColoredNoisegen = nullptr;
    return iResult;
}

// Common exit for every failure after the struct exists. A null message means that the failure is
// not reported here, as with the noise filters, which have already reported theirs. It returns
// null so that Init can return its result directly.
tSiggen* failInit(tSiggen* ps, const char* pcMessage)
{
    if (pcMessage != nullptr)
        TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_ERROR);
    // The children go first, because the pointers to them are in the struct that the next call
    // destroys.
    freeChildren(ps);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

// The records the owner drives the sources with: one per source (each
// source declares its own) under one that holds them, and the wave reader's
// channel switches.
const tTovixAlgCoreModuleArray kWavControlArrays[] = {
    TOVIX_MODULE_ARRAY(tWavControl, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
// The switch array is sized by iNumChannels of the record itself, so that count has to be set
// while the record is being created.
const tTovixAlgCoreRecordType kWavControlType =
    TOVIX_RECORD_TYPE(tWavControl, "psExternalControl", kWavControlArrays);
// This record holds pointers to the records of the sources and has no arrays of its own.
const tTovixAlgCoreRecordType kControlType = TOVIX_RECORD_TYPE_PLAIN(tControl, "psExternalControl");

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenGetType()
{
    return &kType;
}

// Builds the generator in a fixed order: defaults, settings, clamping and summing of the counts,
// arrays, row pointers, children. Each step uses results of the one before. It returns either a
// complete generator or null, and on failure whatever was built is released through failInit.
tTovixAlgCoreCommonSiggen* TovixAlgCoreCommonSiggenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey,
                                                        const char* pcCaller, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                        T_INT iNumChannelsOut)
{
    TovixAlgCoreMessage("Initialization of signal generator module...", TOVIX_MESSAGE_DEBUG);
    // Rejected before anything is created, so there is nothing to undo. Zero outputs are accepted,
    // a frameshift of zero is not.
    if (iFrameshift < 1 || iNumChannelsOut < 0)
        return nullptr;
    tSiggen* ps = TovixAlgCoreModuleCreate<tSiggen>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannelsOut = iNumChannelsOut;
    // Shares the outputs evenly among the seven sources, rounding down but giving each at least
    // one row. 16 outputs give 2 rows per source and 14 matrix inputs; 5 outputs give 1 row per
    // source and 7 inputs.
    int iDefault = iNumChannelsOut / 7;
    if (iDefault < 1)
        iDefault = 1;
    ps->iNumChannelsWaveread = iDefault;
    ps->iNumChannelsSinegen = iDefault;
    ps->iNumChannelsNoise = iDefault;
    ps->iNumChannelsDcgen = iDefault;
    ps->iNumChannelsTriggen = iDefault;
    ps->iNumChannelsChirpgen = iDefault;
    ps->iNumChannelsColoredNoise = iDefault;
    ps->iNumBiquadsNoise = 8;
    ps->bNoiseActive = 0;
    ps->bActive = 1;
    // The key is taken back from the memory context, not from pcModuleKey. It selects the settings
    // below and is the prefix of the child names.
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // The range only bounds the tab; a count read from the file is used as
    // it is, except that a negative count is taken as 0 (it would shift the
    // rows of the later sources).
    for (int i = 0; i < kSettingsTable.iNumParams; ++i)
        TovixAlgCoreParamRead(&kSettings[i], ps, pcKey, psConfig, iFrameshift, fSampleRate);
    // Pointers to the fields, so that clamping a count changes the struct itself. A new source
    // must be added here as well, or its rows would be missing from the sum that sizes the buffer.
    T_INT* const piCounts[] = {&ps->iNumChannelsWaveread, &ps->iNumChannelsSinegen,  &ps->iNumChannelsNoise,
                               &ps->iNumChannelsDcgen,    &ps->iNumChannelsTriggen,  &ps->iNumChannelsChirpgen,
                               &ps->iNumChannelsColoredNoise};
    ps->iNumChannelsMixIn = 0;
    for (T_INT* piCount : piCounts)
    {
        if (*piCount < 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Signal generator %s: a source count of %d is taken as 0.",
                                 pcKey, *piCount);
            *piCount = 0;
        }
        ps->iNumChannelsMixIn += *piCount;
    }
    // These flags are set once and mean that the source has rows and, after a successful Init,
    // that its child exists. Process relies on this when it reads a child's bActive without a null
    // test. Switching a source on and off at run time goes through bActive or bNoiseActive
    // instead.
    ps->bWavereadEnabled = ps->iNumChannelsWaveread > 0;
    ps->bSinegenEnabled = ps->iNumChannelsSinegen > 0;
    ps->bNoiseEnabled = ps->iNumChannelsNoise > 0;
    ps->bDcgenEnabled = ps->iNumChannelsDcgen > 0;
    ps->bTriggenEnabled = ps->iNumChannelsTriggen > 0;
    ps->bChirpgenEnabled = ps->iNumChannelsChirpgen > 0;
    ps->bColoredNoiseEnabled = ps->iNumChannelsColoredNoise > 0;
    ps->bMixmatrixEnabled = ps->iNumChannelsMixIn > 0;
    // Has to come after the clamping and the sum, which fix the array sizes, and before the row
    // pointers, which point into ppfMixIn.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, nullptr);
    // Lays the sources out one after the other. Counts of 2, 1, 0, 1, 1, 1, 1 give the start rows
    // 0, 2, 3, 3, 4, 5, 6 and a total of 7. The matrix gets its inputs in this order, so moving a
    // source would change which input it feeds.
    int iRow = 0;
    ps->ppfMixInWaveread = ps->ppfMixIn + iRow;
    iRow += ps->iNumChannelsWaveread;
    ps->ppfMixInSinegen = ps->ppfMixIn + iRow;
    iRow += ps->iNumChannelsSinegen;
    ps->ppfMixInNoise = ps->ppfMixIn + iRow;
    iRow += ps->iNumChannelsNoise;
    ps->ppfMixInDcgen = ps->ppfMixIn + iRow;
    iRow += ps->iNumChannelsDcgen;
    ps->ppfMixInTriggen = ps->ppfMixIn + iRow;
    iRow += ps->iNumChannelsTriggen;
    ps->ppfMixInChirpgen = ps->ppfMixIn + iRow;
    iRow += ps->iNumChannelsChirpgen;
    ps->ppfMixInColoredNoise = ps->ppfMixIn + iRow;

    char pcChild[TOVIX_TEXT_SIZE];
    // Every call overwrites the one shared buffer and returns it, so a name is valid only until
    // the next call. Names that do not fit are cut by snprintf.
    auto child = [&](const char* pcSuffix) {
        std::snprintf(pcChild, sizeof(pcChild), "%s%s", pcKey, pcSuffix);
        return pcChild;
    };
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int R = iFrameshift;
    const float fs = fSampleRate;
    // The matrix takes all source rows as inputs and the generator's outputs as outputs. With no
    // source rows at all it is not created, and Process then delivers silence.
    if (ps->bMixmatrixEnabled)
    {
        ps->psMixmatrix = TovixAlgCoreCommonMixmatrixInit(psMem, psProf, psConfig, child("Mixmatrix"), R, fs,
                                                          ps->iNumChannelsMixIn, iNumChannelsOut);
        // Without the matrix the sources could not reach the outputs.
        if (ps->psMixmatrix == nullptr)
            return failInit(ps, "Mixing matrix of signal generator initialisation failed!");
    }
    if (ps->bWavereadEnabled)
    {
        ps->psWavreader = TovixAlgCoreCommonWavreaderInit(psMem, psProf, psConfig, "Wavreader", "psWavreader", pcKey,
                                                          R, fs, ps->iNumChannelsWaveread);
        if (ps->psWavreader == nullptr)
            return failInit(ps, "Signal generator wave reader initialisation failed!");
    }
    if (ps->bSinegenEnabled)
    {
        child("Singen");
        ps->psSingen = TovixAlgCoreCommonSiggenSingenInit(psMem, psProf, psConfig, pcChild, pcChild, R, fs,
                                                          ps->iNumChannelsSinegen);
        if (ps->psSingen == nullptr)
            return failInit(ps, "Sine wave generator of signal generator initialisation failed!");
    }
    if (ps->bDcgenEnabled)
    {
        child("Dcgen");
        ps->psDcgen = TovixAlgCoreCommonSiggenDcgenInit(psMem, psProf, psConfig, pcChild, pcChild, R, fs,
                                                        ps->iNumChannelsDcgen);
        if (ps->psDcgen == nullptr)
            return failInit(ps, "DC generator of signal generator initialisation failed!");
    }
    if (ps->bTriggenEnabled)
    {
        child("Triggen");
        ps->psTriggen = TovixAlgCoreCommonSiggenTriggenInit(psMem, psProf, psConfig, pcChild, pcChild, R, fs,
                                                            ps->iNumChannelsTriggen);
        if (ps->psTriggen == nullptr)
            return failInit(ps, "Trigger generator of signal generator initialisation failed!");
    }
    if (ps->bChirpgenEnabled)
    {
        child("Chirpgen");
        ps->psChirpgen = TovixAlgCoreCommonSiggenChirpgenInit(psMem, psProf, psConfig, pcChild, pcChild, R, fs,
                                                              ps->iNumChannelsChirpgen);
        if (ps->psChirpgen == nullptr)
            return failInit(ps, "Chirp generator of signal generator initialisation failed!");
    }
    if (ps->bNoiseEnabled)
    {
        bool bFailed = false;
        // The loop goes on after a failure, so each channel that fails is reported. The filters
        // that did succeed are freed by failInit, which skips the null slots.
        for (int i = 0; i < ps->iNumChannelsNoise; ++i)
        {
            std::snprintf(pcChild, sizeof(pcChild), "%s%s%d", pcKey, "NoiseCh", i);
            // One filter per noise channel, each made for a single channel. The last two arguments
            // follow the sample rate: at 48000 they are 6000 and 12000.
            ps->ppsNoise[i] = TovixAlgCoreCommonBiquadInit(psMem, psProf, psConfig, pcChild, R, fs, 1,
                                                           ps->iNumBiquadsNoise, 3, fs * 0.125f, fs * 0.25f);
            if (ps->ppsNoise[i] == nullptr)
            {
                TovixAlgCoreMessage("Noise generator of signal generator initialisation failed!", TOVIX_MESSAGE_ERROR);
                bFailed = true;
            }
        }
        if (bFailed)
            return failInit(ps, nullptr);
    }
    if (ps->bColoredNoiseEnabled)
    {
        ps->psColoredNoisegen = TovixAlgCoreCommonSiggenColoredNoisegenInit(
            psMem, psProf, psConfig, child("Colorednoisegen"), pcCaller, R, fs, ps->iNumChannelsColoredNoise);
        if (ps->psColoredNoisegen == nullptr)
            return failInit(ps, "Colored noise generator of signal generator initialisation failed!");
    }
    return ps;
}

// Fills one frame of iFrameshift samples for each of the iNumChannelsOut rows of ppfOut. The
// sources write to separate rows, so their order among themselves is free, but the matrix must run
// last. psControl may be null, in which case the sources that take a control record are passed
// null.
void TovixAlgCoreCommonSiggenProcess(tTovixAlgCoreCommonSiggen* ps, tControl* psControl, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iFrameshift;
    // The outputs are cleared first because the matrix may be absent or switched off, and then
    // nothing else writes to them.
    zeroRows(ppfOut, ps->iNumChannelsOut, R);

    // The active flag is read again in every call, so a source can be switched between frames. A
    // source that is off must have its rows cleared, since the matrix reads all rows and would
    // otherwise repeat the last frame over and over.
    if (ps->bSinegenEnabled && TovixAlgCoreFieldLoad(&ps->psSingen->bActive))
        TovixAlgCoreCommonSiggenSingenProcess(ps->psSingen, psControl != nullptr ? psControl->psSingenControl : nullptr,
                                              ps->ppfMixInSinegen);
    else
        zeroRows(ps->ppfMixInSinegen, ps->iNumChannelsSinegen, R);

    // The owner's switches are copied to the reader before it runs, so they act in this same
    // frame. While bEnabled is 0 the reader keeps the flags it has, including those stored by
    // earlier frames.
    if (psControl != nullptr && psControl->psWavreaderControl != nullptr && psControl->psWavreaderControl->bEnabled &&
        ps->psWavreader != nullptr)
    {
        const tWavControl* psWav = psControl->psWavreaderControl;
        // Stops at the smaller of the two counts, so neither the switch array nor the reader's
        // channel array is overrun.
        for (int i = 0; i < psWav->iNumChannels && i < ps->psWavreader->iNumChannels; ++i)
            TovixAlgCoreFieldStore(&ps->psWavreader->psWaveAbstraction[i].bActive, psWav->pbActive[i]);
    }
    if (ps->bWavereadEnabled && TovixAlgCoreFieldLoad(&ps->psWavreader->bActive))
        TovixAlgCoreCommonWavreaderProcess(ps->psWavreader, ps->ppfMixInWaveread);
    else
        zeroRows(ps->ppfMixInWaveread, ps->iNumChannelsWaveread, R);

    if (ps->bDcgenEnabled && TovixAlgCoreFieldLoad(&ps->psDcgen->bActive))
        TovixAlgCoreCommonSiggenDcgenProcess(ps->psDcgen, psControl != nullptr ? psControl->psDcgenControl : nullptr,
                                             ps->ppfMixInDcgen);
    else
        zeroRows(ps->ppfMixInDcgen, ps->iNumChannelsDcgen, R);

    if (ps->bTriggenEnabled && TovixAlgCoreFieldLoad(&ps->psTriggen->bActive))
        TovixAlgCoreCommonSiggenTriggenProcess(ps->psTriggen, ps->ppfMixInTriggen);
    else
        zeroRows(ps->ppfMixInTriggen, ps->iNumChannelsTriggen, R);

    if (ps->bChirpgenEnabled && TovixAlgCoreFieldLoad(&ps->psChirpgen->bActive))
        TovixAlgCoreCommonSiggenChirpgenProcess(ps->psChirpgen,
                                                psControl != nullptr ? psControl->psChirpgenControl : nullptr,
                                                ps->ppfMixInChirpgen);
    else
        zeroRows(ps->ppfMixInChirpgen, ps->iNumChannelsChirpgen, R);

    // Noise has no child module with a flag of its own, so its switch is in this struct. It is off
    // by default, and the noise rows stay at zero until it is set.
    if (ps->bNoiseEnabled && TovixAlgCoreFieldLoad(&ps->bNoiseActive))
        for (int i = 0; i < ps->iNumChannelsNoise; ++i)
        {
            TovixPalSet1DFloatToRandomUniform(R, ps->ppfMixInNoise[i], kNoiseAmplitude);
            // The filter handles one channel, so the address of a single row pointer serves as its
            // list of channels. The row was filled with fresh noise just before and is shaped in
            // place.
            TovixAlgCoreCommonBiquadProcess(ps->ppsNoise[i], &ps->ppfMixInNoise[i]);
        }
    else
        zeroRows(ps->ppfMixInNoise, ps->iNumChannelsNoise, R);

    if (ps->bColoredNoiseEnabled && TovixAlgCoreFieldLoad(&ps->psColoredNoisegen->bActive))
        TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps->psColoredNoisegen, ps->ppfMixInColoredNoise);
    else
        zeroRows(ps->ppfMixInColoredNoise, ps->iNumChannelsColoredNoise, R);

    // If the matrix is off, the zeros written at the start remain as the output.
    if (ps->bMixmatrixEnabled && ps->psMixmatrix != nullptr && TovixAlgCoreFieldLoad(&ps->psMixmatrix->bActive))
        TovixAlgCoreCommonMixmatrixProcess(ps->psMixmatrix, ps->ppfMixIn, ppfOut);

}

// Passes the reset on to the children that exist and returns 0 whatever they report. Counts, row
// pointers and the active flags held in this struct stay as they are.
int TovixAlgCoreCommonSiggenReset(tTovixAlgCoreCommonSiggen* ps)
{
    if (ps->psWavreader != nullptr)
        TovixAlgCoreCommonWavreaderReset(ps->psWavreader);
    if (ps->psSingen != nullptr)
        TovixAlgCoreCommonSiggenSingenReset(ps->psSingen);
    if (ps->psTriggen != nullptr)
        TovixAlgCoreCommonSiggenTriggenReset(ps->psTriggen);
    if (ps->psChirpgen != nullptr)
        TovixAlgCoreCommonSiggenChirpgenReset(ps->psChirpgen);
    // Tests that the filters exist, not that noise is switched on, so they are reset even while
    // the noise is silent.
    if (ps->bNoiseEnabled)
        for (int i = 0; i < ps->iNumChannelsNoise; ++i)
            TovixAlgCoreCommonBiquadReset(ps->ppsNoise[i]);
    if (ps->psColoredNoisegen != nullptr)
        TovixAlgCoreCommonSiggenColoredNoisegenReset(ps->psColoredNoisegen);
    return 0;
}

// Accepts null. The children are released before the struct, and the first child failure is
// returned to the caller.
int TovixAlgCoreCommonSiggenFree(tTovixAlgCoreCommonSiggen* ps)
{
    if (ps == nullptr)
        return 0;
    const int iChildren = freeChildren(ps);
    if (iChildren != 0)
        return iChildren;  // the struct is left to the memory context's teardown
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

// Returns null when there is no wave reader as well as when the allocation fails.
// InitExternalControl calls it only with a reader present, so there null can only mean a failure.
tTovixAlgCoreCommonSiggenWavreaderControl* TovixAlgCoreCommonSiggenInitWavreaderControl(tTovixAlgCoreCommonSiggen* ps)
{
    if (ps == nullptr || ps->psWavreader == nullptr)
        return nullptr;
    return TovixAlgCoreRecordCreate<tWavControl>(&kWavControlType, ps->psMemManagement, [&](tWavControl* p) {
        // The record starts disabled, so creating it does not change which reader channels play.
        // The owner has to fill pbActive and set bEnabled before Process takes the switches over.
        p->bEnabled = 0;
        p->iNumChannels = ps->iNumChannelsWaveread;
        p->psWavreader = ps->psWavreader;
    });
}

// Creates a control record for each of the sine, DC, chirp and wave sources that exists. The
// others have none, and pointers for absent sources are left unset. The result is a full set or
// null, never a partial one.
tTovixAlgCoreCommonSiggenExternalControl* TovixAlgCoreCommonSiggenInitExternalControl(tTovixAlgCoreCommonSiggen* ps)
{
    if (ps == nullptr)
        return nullptr;
    tControl* psControl = TovixAlgCoreRecordCreate<tControl>(&kControlType, ps->psMemManagement, [](tControl*) {});
    if (psControl == nullptr)
        return nullptr;
    bool bFailed = false;
    // The assignment sits inside the comparison: the new record is stored and at the same time
    // tested for null. A failure is only noted, and the remaining records are still tried.
    if (ps->psSingen != nullptr)
        bFailed |= (psControl->psSingenControl = TovixAlgCoreCommonSiggenSingenInitExternalControl(ps->psSingen)) ==
                   nullptr;
    if (ps->psDcgen != nullptr)
        bFailed |= (psControl->psDcgenControl = TovixAlgCoreCommonSiggenDcgenInitExternalControl(ps->psDcgen)) ==
                   nullptr;
    if (ps->psChirpgen != nullptr)
        bFailed |= (psControl->psChirpgenControl =
                        TovixAlgCoreCommonSiggenChirpgenInitExternalControl(ps->psChirpgen)) == nullptr;
    if (ps->psWavreader != nullptr)
        bFailed |= (psControl->psWavreaderControl = TovixAlgCoreCommonSiggenInitWavreaderControl(ps)) == nullptr;
    if (bFailed)
    {
        TovixAlgCoreMessage("Signal generator: the external control could not be allocated.", TOVIX_MESSAGE_ERROR);
        // The free function tests the records of the sources one by one, so it can also take a set
        // in which some were not created.
        TovixAlgCoreCommonSiggenFreeExternalControl(ps, psControl);
        return nullptr;
    }
    return psControl;
}

// Needs the generator alive, because the records are given back through its children and its
// memory context. Call it before TovixAlgCoreCommonSiggenFree. Null for either argument does
// nothing.
int TovixAlgCoreCommonSiggenFreeExternalControl(tTovixAlgCoreCommonSiggen* ps, tControl* psControl)
{
    if (ps == nullptr || psControl == nullptr)
        return 0;
    if (psControl->psDcgenControl != nullptr)
        TovixAlgCoreCommonSiggenDcgenFreeExternalControl(ps->psDcgen, psControl->psDcgenControl);
    if (psControl->psChirpgenControl != nullptr)
        TovixAlgCoreCommonSiggenChirpgenFreeExternalControl(ps->psChirpgen, psControl->psChirpgenControl);
    if (psControl->psSingenControl != nullptr)
        TovixAlgCoreCommonSiggenSingenFreeExternalControl(ps->psSingen, psControl->psSingenControl);
    // The wave reader's record is freed before the one that holds it, because the pointer to it is
    // stored in the holder.
    TovixAlgCoreRecordFree(&kWavControlType, &psControl->psWavreaderControl, ps->psMemManagement);
    TovixAlgCoreRecordFree(&kControlType, &psControl, ps->psMemManagement);
    return 0;
}

// Works on the control record alone and needs no generator. Sources without a record are skipped,
// and the records stay allocated for further use.
int TovixAlgCoreCommonSiggenDeactivateExternalControl(tControl* psControl)
{
    if (psControl == nullptr)
        return 0;
    if (psControl->psSingenControl != nullptr)
        TovixAlgCoreCommonSiggenSingenDeactivateExternalControl(psControl->psSingenControl);
    // Clears only the switches and leaves bEnabled as it is. The zeros reach the reader in the
    // next Process call that finds bEnabled set.
    if (psControl->psWavreaderControl != nullptr)
        TovixPalSet1DBoolToValue(psControl->psWavreaderControl->pbActive, psControl->psWavreaderControl->iNumChannels,
                                 0);
    if (psControl->psChirpgenControl != nullptr)
        TovixAlgCoreCommonSiggenChirpgenDeactivateExternalControl(psControl->psChirpgenControl);
    if (psControl->psDcgenControl != nullptr)
        TovixAlgCoreCommonSiggenDcgenDeactivateExternalControl(psControl->psDcgenControl);
    return 0;
}
