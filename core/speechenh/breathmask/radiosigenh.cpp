/*
 * Builds and frees the radio enhancement stage and its three optional parts: noise estimation,
 * noise suppression and bandwidth extension. The settings are read while the stage is created, and
 * the Enabled flags then decide which parts Init adds; if one cannot be made, the stage is freed
 * again and null is returned. Free releases the parts before the stage that owns them. The
 * bandwidth extension is a small module of its own, with its own settings table and type, created
 * through the same helper as the stage.
 */
#include "core/speechenh/breathmask/radiosigenh.h"

#include "core/runtime/param_table.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskRadiosigenh tRadio;
typedef tTovixAlgCoreSpeechenhBreathmaskBandwidthext tBwe;

// The Enabled flags are looked at only in Init, so changing one later neither adds nor removes a
// part. The Active switches are separate from them: a part can be built and still be switched off.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tRadio, bActive, "SigenhRadiosigenhActive")
        .byDefault(0)
        .written("Sigenh Radiosigenh Active")
        .column(60),
    TOVIX_PARAM(tRadio, bBandwidthextEnabled, "SigenhRadiosigenhBandwidthextEnabled")
        .written("Sigenh Radiosigenh Bandwidthext Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tRadio, bNoiseestEnabled, "SigenhRadiosigenhNoiseestEnabled")
        .written("Sigenh Radiosigenh Noiseest Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tRadio, bNoisesuppEnabled, "SigenhRadiosigenhNoisesuppEnabled")
        .written("Sigenh Radiosigenh Noisesupp Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
    // The noise suppression's switch, read once it is built.
    TOVIX_PARAM_CHILD(tRadio, psNoisesupp, bActive, "SigenhRadiosigenhNoisesuppActive")
        .written("Sigenh Radiosigenh Noisesupp Active")
        .column(50),
};
// Taken by position as the last of the five entries (index 4). A new setting must be placed before
// it, or Init would read the wrong entry after building the noise suppression.
const tTovixAlgCoreParam* const kNoisesuppSwitch = &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - 1];
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Radio signal enhancement", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tRadio, "Radiosigenh", "Radio signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                      kTables, TOVIX_MODULE_COUNT(kTables));

// The extension's switch sits in its own table, not in the stage's, so it is read when the
// extension is created and not at all while the part is disabled.
const tTovixAlgCoreParam kBweSettings[] = {
    TOVIX_PARAM(tBwe, bActive, "SigenhRadiosigenhBandwidthextActive")
        .byDefault(0)
        .written("Sigenh Radiosigenh Bandwidthext Active")
        .column(50),
};
const tTovixAlgCoreParamTable kBweTable = TOVIX_PARAM_TABLE("Bandwidth extension", kBweSettings);
const tTovixAlgCoreParamTable* const kBweTables[] = {&kBweTable};
const tTovixAlgCoreModuleType kBweType =
    TOVIX_MODULE_TYPE(tBwe, "Bandwidthext", "Bandwidth extension", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                      kBweTables, TOVIX_MODULE_COUNT(kBweTables));

// Frees a stage that is only partly built; the null tests in Free cover the parts that Init had
// not reached yet.
tRadio* failed(tRadio* ps)
{
    TovixAlgCoreSpeechenhBreathmaskRadiosigenhFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType()
{
    return &kType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskBandwidthextGetType()
{
    return &kBweType;
}

tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* TovixAlgCoreSpeechenhBreathmaskRadiosigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels)
{
    // 1.
    const auto setUp = [&](tRadio* ps) {
        // The creation helper takes the frame shift and the sample rate as arguments of its own;
        // the two sizes it does not take are filled in here.
        ps->iNumSubbands = iNumSubbands;
        ps->iNumChannels = iNumChannels;
    };
    tRadio* ps = TovixSpeechenhPartCreate<tRadio>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                                  iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // 2.  Basic scheme only.
    if (ps->bNoiseestEnabled)
    {
        // The result goes into ps before it is tested, so the stage already owns each finished
        // part if a later step fails.
        ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                        "SigenhRadiosigenh", fSampleRate, iNumSubbands, iFrameshift,
                                                        iNumChannels, 1, 1, 0, 0, 0);
        if (ps->psNoiseest == nullptr)
            return failed(ps);
    }
    // 3.
    if (ps->bNoisesuppEnabled)
    {
        // Unlike the other two parts, this one is created without the configuration and the
        // profiler. Its switch is therefore read separately below, and only after the null test,
        // since the entry writes into the new object.
        ps->psNoisesupp = TovixAlgCoreCommonNoisered3TermsInit(ps->psMemManagement, iNumSubbands, iNumChannels);
        if (ps->psNoisesupp == nullptr)
            return failed(ps);
        if (psConfig != nullptr)
            TovixAlgCoreParamRead(kNoisesuppSwitch, ps, "", psConfig, iFrameshift, fSampleRate);
    }
    // 4.
    if (ps->bBandwidthextEnabled)
    {
        ps->psBandwidthext = TovixAlgCoreSpeechenhBreathmaskBandwidthextInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumSubbands, iNumChannels);
        if (ps->psBandwidthext == nullptr)
            return failed(ps);
    }
    return ps;
}

// Parts are released in the order extension, estimation, suppression, and the stage comes last
// because they were made with its memory management. Each pointer is cleared once its part has
// been handed to its free function.
int TovixAlgCoreSpeechenhBreathmaskRadiosigenhFree(tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psBandwidthext != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskBandwidthextFree(ps->psBandwidthext);
    ps->psBandwidthext = nullptr;
    if (iResult == 0 && ps->psNoiseest != nullptr)
    {
        iResult = TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
        ps->psNoiseest = nullptr;
    }
    if (iResult == 0 && ps->psNoisesupp != nullptr)
    {
        TovixAlgCoreCommonNoisered3TermsFree(ps->psNoisesupp);  // result not used
        ps->psNoisesupp = nullptr;
    }
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    // A non-zero result from a part wins over that of the stage's own removal: if the extension
    // returns 2 and the removal 0, the caller gets 2.
    return iResult != 0 ? iResult : iDeinit;
}

// The extension owns no parts, so one creation call is all it takes and its null on failure goes
// straight back to the stage's Init, which then undoes the stage.
tTovixAlgCoreSpeechenhBreathmaskBandwidthext* TovixAlgCoreSpeechenhBreathmaskBandwidthextInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels)
{
    const auto setUp = [&](tBwe* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumChannels = iNumChannels;
    };
    return TovixSpeechenhPartCreate<tBwe>(&kBweType, &kBweTable, psMemParent, psProfilerParent, psConfig,
                                          iFrameshift, fSampleRate, setUp);
}

int TovixAlgCoreSpeechenhBreathmaskBandwidthextFree(tTovixAlgCoreSpeechenhBreathmaskBandwidthext* ps)
{
    return TovixAlgCoreModuleDestroy(&kBweType, ps);
}
