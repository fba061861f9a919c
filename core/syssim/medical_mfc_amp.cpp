/*
 * Multiplies the samples of all sensor rows by one common gain. Init reads the settings and,
 * outside the constant-gain mode, replaces the configured gain by the quotient of the two
 * capacitances. Process then depends on the gain field alone and keeps copies of the frame's input
 * and output in the module's arrays. There are no child modules to release, so Free only destroys
 * the module.
 */
#include "core/syssim/medical_mfc_amp.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/medical_me_blocks.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimMfcAmp tAmp;

const char* const kFile = "syssim_medical_mesim_mfc_amp.ini";
// The decibel values use a factor of 20: -206.0206 / 20 = -10.30103, and 10 to that power is
// 5.0e-11 F. The two defaults differ by 22.6963 dB, which is the default ratio of about 13.64.
const double kAmplifierCapacityDb = -206.0206;  // 50 pF
const double kSensorCapacityDb = -183.3243;     // 682 pF

// The capacitance entries are marked db(), so their defaults are in dB while the fields hold
// farads; fAmplifierGain has no such mark and is a plain factor. In the default mode 2 the gain
// from the file is overwritten during Init, so it counts only in mode 1.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAmp, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tAmp, iAmplifierMode, "iAmplifierMode").byDefault(2).written("%p iAmplifierMode    "),
    TOVIX_PARAM(tAmp, fAmplifierGain, "fAmplifierGain").byDefault(10000.0).written("%p fAmplifierGain    "),
    TOVIX_PARAM(tAmp, fSensorCapacity, "fSensorCapacity")
        .db()
        .byDefault(kSensorCapacityDb)
        .unit("dB")
        .written("%p fSensorCapacity   "),
    TOVIX_PARAM(tAmp, fAmplifierCapacity, "fAmplifierCapacity")
        .db()
        .byDefault(kAmplifierCapacityDb)
        .unit("dB")
        .written("%p fAmplifierCapacity"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("MFC amplifier settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The row count has a lower bound because Init accepts 0 sensors here as well.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAmp, ppdAmpIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAmp, ppdAmpOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tAmp, "Amp", "Amplifier", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimMfcAmpGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedicalMesimMfcAmp* TovixAlgCoreSyssimMedicalMesimMfcAmpInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                                const char* pcKey, T_INT iFrameshift,
                                                                                T_FLOAT fSampleRate, T_INT iNumChannels)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    // The sample rate goes untested: the gain does not depend on it.
    if (iFrameshift < 1 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("MFC amplifier: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The settings have to be loaded before the gain is derived, since that step reads the mode
    // and both capacitances.
    tAmp* ps = TovixAlgCoreSyssimMeCreateFromFile<tAmp>(&kType, &kSettingsTable, psMemParent, psProfilerParent,
                                                        pcPrefix, kFile, iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    // Taken as configured: a strange capacity gives a strange gain, which
    // the tab shows and may replace.
    if (ps->iAmplifierMode != 1)
        ps->fAmplifierGain = ps->fSensorCapacity / ps->fAmplifierCapacity;
    return ps;
}

// The mode and the capacitances are not consulted here, so changing them after Init leaves the
// gain alone; only a write to fAmplifierGain takes effect. The single load gives the whole frame
// the same factor even if the field changes meanwhile.
void TovixAlgCoreSyssimMedicalMesimMfcAmpProcess(tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps, double** ppdIn,
                                                 double** ppdOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixAlgCoreSyssimGainFrame(ppdIn, ppdOut, TovixAlgCoreFieldLoad(&ps->fAmplifierGain), ps->ppdAmpIn, ps->ppdAmpOut,
                                ps->iNumChannels, ps->iFrameshift);
}

// Clears only the copies of the last frame; the gain, including one set after Init, survives a
// reset.
int TovixAlgCoreSyssimMedicalMesimMfcAmpReset(tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps)
{
    TovixPalSet2DDoubleToZero(ps->ppdAmpIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdAmpOut, ps->iNumChannels, ps->iFrameshift);
    return 0;
}

// Passes on the result of the destruction; ps must not be used afterwards.
int TovixAlgCoreSyssimMedicalMesimMfcAmpFree(tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
