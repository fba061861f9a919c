/*
 * Models a sensor's mechanical resonance as one peak filter followed by a linear attenuation. Init
 * gives each sensor default parameters, replaces them from the module file or a curve file where
 * setSensor accepts them, and hands the result to a peak equaliser with one filter per sensor.
 * Process copies the input across, filters the output rows in place and scales them. The
 * attenuation is applied here from the block's own array, while gain, frequency and bandwidth act
 * through the equaliser, which receives them once in Init. Measured curves from the curve file are
 * only stored and do not affect the filtering.
 */
#include "core/syssim/medical_mfc_res.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/syssim/medical_me_blocks.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimMfcRes tRes;

const char* const kFile = "syssim_medical_mesim_mfc_res.ini";
const char* const kCurveFile = "mech_resonance.ini";
// Keeps the bandwidth away from fs/2, where tan(pi B / fs) has its pole. At fs = 48000 Hz the
// bandwidth must stay below 21600 Hz.
const float kMaxBandwidthInFs = 0.45f;
const float kLowestMeasuredFrequency = 10.0f;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tRes, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tRes, bLoadResonanceCurve, "bLoadResonanceCurve").byDefault(0).written("%p bLoadResonanceCurve"),
    TOVIX_PARAM(tRes, pcFileResonance, "pcFileResonance").written("%p pcFileResonance    "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("MFC resonance settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define RES_R TovixAlgCoreAtLeastOne(ps->iNumChannels)
#define RES_L TovixAlgCoreAtLeastOne(ps->iLengthMeasCurves)
// The three managed arrays depend on a length known only once the curve file is read. They are
// allocated and freed by name, so the strings in readCurveFile and freeMeasuredCurves must match
// the fields here.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tRes, pfResFrequency, RES_R),
    TOVIX_MODULE_ARRAY(tRes, pfBandwidth, RES_R),
    TOVIX_MODULE_ARRAY(tRes, pfGaindB, RES_R),
    TOVIX_MODULE_ARRAY(tRes, pfAttenuation, RES_R),
    TOVIX_MODULE_ARRAY(tRes, ppdResIn, RES_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tRes, ppdResOut, RES_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tRes, ppfMeasFrequency, RES_R, RES_L),
    TOVIX_MODULE_ARRAY_MANAGED(tRes, ppfMeasVoltage, RES_R, RES_L),
    TOVIX_MODULE_ARRAY_MANAGED(tRes, ppfMeasPhase, RES_R, RES_L),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tRes, "Res", "Mechanical resonance", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The four parameters of one sensor as read, before they are taken.
struct tSensor
{
    // getSensor and the defaults in Init fill this struct by position. As all fields share one
    // type, a changed order would swap parameters without any compile error.
    T_FLOAT fResFrequency;
    T_FLOAT fBandwidth;
    T_FLOAT fGaindB;
    T_FLOAT fAttenuation;
};

tSensor getSensor(const tRes* ps, int i)
{
    return tSensor{ps->pfResFrequency[i], ps->pfBandwidth[i], ps->pfGaindB[i], ps->pfAttenuation[i]};
}

// Takes the values when they make a usable filter; else the sensor keeps
// what it had, with an error.
void setSensor(tRes* ps, int i, const tSensor& s, const char* pcFile)
{
    // The gain limit bounds the linear factor: 200 dB is 10^(200/20) = 10^10. Bandwidth is missing
    // here because the range test below covers it.
    const bool bFinite = std::isfinite(s.fResFrequency) && std::isfinite(s.fGaindB) && std::isfinite(s.fAttenuation) &&
                         std::fabs(s.fGaindB) <= 200.0f;
    // Written as negated comparisons so that NaN is refused too: every comparison with NaN is
    // false. An infinite bandwidth fails the upper limit.
    if (!bFinite || !(s.fBandwidth > 0.0f) || !(s.fBandwidth < kMaxBandwidthInFs * ps->fSampleRate))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "%s: channel %d: bandwidth %g Hz outside (0, %g) Hz or values not finite; the defaults "
                             "are kept.",
                             pcFile, i, static_cast<double>(s.fBandwidth),
                             static_cast<double>(kMaxBandwidthInFs * ps->fSampleRate));
        return;
    }
    // All four are taken together or none, so a bad bandwidth also discards a good gain read with
    // it.
    ps->pfResFrequency[i] = s.fResFrequency;
    ps->pfBandwidth[i] = s.fBandwidth;
    ps->pfGaindB[i] = s.fGaindB;
    ps->pfAttenuation[i] = s.fAttenuation;
}


void getPointFloat(const tTovixAlgCoreConfig* psFile, const char* pcFormat, int s, int m, T_FLOAT* pf)
{
    char pcKey[64];
    // The format needs exactly two integer fields, sensor then point, both counted from 1:
    // "fSensor%dPhi%d" with 2 and 3 gives "fSensor2Phi3".
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), pcFormat, s, m);
    TovixAlgCoreConfigGetFloat("", pcKey, pf, psFile);
}

// The tab plots the measured curves against a grid from 10 Hz to fs/2 and
// divides by their span: each sensor's frequencies must be finite, strictly
// ascending and inside that range.
bool measuredCurvesUsable(const tRes* ps)
{
    // Looks only at the sensors the file describes; the further rows are not filled until after
    // this check.
    for (int i = 0; i < ps->iNumSensor; ++i)
    {
        const T_FLOAT* pf = ps->ppfMeasFrequency[i];
        const int L = ps->iLengthMeasCurves;
        // Once the order is known to be ascending, the first and last points bound all the others.
        // Needs L of at least 1, which the caller ensures. At fs = 1000 Hz the allowed range is 10
        // to 500 Hz.
        if (!TovixAlgCoreSyssimCurveAscending(pf, L) || pf[0] < kLowestMeasuredFrequency ||
            pf[L - 1] > 0.5f * ps->fSampleRate)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "%s: sensor %d: measured frequencies not strictly ascending inside %g .. %g Hz; no "
                                 "measured curves.",
                                 kCurveFile, i + 1, static_cast<double>(kLowestMeasuredFrequency),
                                 static_cast<double>(0.5f * ps->fSampleRate));
            // One bad sensor discards the curves of all, since they share one length and one set
            // of arrays. The filter parameters already taken are not affected.
            return false;
        }
    }
    return true;
}

void freeMeasuredCurves(tRes* ps)
{
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppfMeasFrequency");
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppfMeasVoltage");
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppfMeasPhase");
    // The zero length tells later code that there are no curves to walk through.
    ps->iLengthMeasCurves = 0;
}

// The curve file: sensor parameters, measured curves, cyclic repetition.
// False when allocating the curves failed.
bool readCurveFile(tRes* ps, const tTovixAlgCoreConfig* psFile)
{
    const int R = ps->iNumChannels;
    // Has to run before the allocations, whose row length comes from iLengthMeasCurves.
    TovixAlgCoreSyssimCurveMeasuredSize(psFile, R, kCurveFile, &ps->iNumSensor, &ps->iLengthMeasCurves);
    // A length of 0 skips the allocations and is no failure. If one allocation fails, the arrays
    // already made are left to failInit, which destroys the whole module.
    if (ps->iLengthMeasCurves > 0 &&
        (TovixAlgCoreModuleAllocArray(&kType, ps, "ppfMeasFrequency") != 0 ||
         TovixAlgCoreModuleAllocArray(&kType, ps, "ppfMeasVoltage") != 0 ||
         TovixAlgCoreModuleAllocArray(&kType, ps, "ppfMeasPhase") != 0))
        return false;
    for (int s = 1; s <= ps->iNumSensor; ++s)
    {
        const int i = s - 1;
        // Starts from the defaults Init has set, which also remain if setSensor refuses the set.
        // The sensor's measured points are read in either case.
        tSensor sensor = getSensor(ps, i);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dResFrequency", s, &sensor.fResFrequency);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dBandwidth", s, &sensor.fBandwidth);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dGaindB", s, &sensor.fGaindB);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dAttenuation", s, &sensor.fAttenuation);
        setSensor(ps, i, sensor, kCurveFile);
        for (int m = 0; m < ps->iLengthMeasCurves; ++m)
        {
            getPointFloat(psFile, "fSensor%dFrequency%d", s, m + 1, &ps->ppfMeasFrequency[i][m]);
            getPointFloat(psFile, "fSensor%dU_ME%d", s, m + 1, &ps->ppfMeasVoltage[i][m]);
            getPointFloat(psFile, "fSensor%dPhi%d", s, m + 1, &ps->ppfMeasPhase[i][m]);
        }
    }
    // Runs before the repetition below, so that unusable curves are not copied to further sensors.
    if (ps->iLengthMeasCurves > 0 && !measuredCurvesUsable(ps))
        freeMeasuredCurves(ps);
    // Returns true because a file without sensors is no allocation failure; the defaults simply
    // stay.
    if (ps->iNumSensor < 1)
        return true;
    for (int c = ps->iNumSensor; c < R; ++c)
    {
        // Looks back one period: with 3 described sensors and R = 7, sensors 3, 4 and 5 take 0, 1
        // and 2, and sensor 6 takes 3, which already equals 0. The ascending loop makes this work.
        const int from = c - ps->iNumSensor;
        setSensor(ps, c, getSensor(ps, from), kCurveFile);
    }
    TovixAlgCoreSyssimCurveRepeatMeasured(ps->ppfMeasFrequency, ps->ppfMeasVoltage, ps->ppfMeasPhase, ps->iNumSensor, R,
                                          ps->iLengthMeasCurves);
    return true;
}

void readModuleFile(tRes* ps, const char* pcPrefix, const tTovixAlgCoreConfig* psList)
{
    // The callback receives a key prefix for each sensor, so all sensors use the same four key
    // names. Each set starts from the current values and is then judged as a whole by setSensor.
    TovixAlgCoreSyssimForEachSensorKey(ps->iNumChannels, pcPrefix, [&](int i, const char* pcSensor) {
        tSensor sensor = getSensor(ps, i);
        TovixAlgCoreConfigGetFloat(pcSensor, "fResFrequency", &sensor.fResFrequency, psList);
        TovixAlgCoreConfigGetFloat(pcSensor, "fBandwidth", &sensor.fBandwidth, psList);
        TovixAlgCoreConfigGetFloat(pcSensor, "fGaindB", &sensor.fGaindB, psList);
        TovixAlgCoreConfigGetFloat(pcSensor, "fAttenuation", &sensor.fAttenuation, psList);
        setSensor(ps, i, sensor, kFile);
    });
}

// Common exit for failures after the module exists. The equaliser was created on the module's
// memory management and therefore goes first. It returns null so that Init can return its result
// directly; ps must not be used afterwards.
tRes* failInit(tRes* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    if (ps->psPeakEqualizer != nullptr)
        TovixAlgCoreCommonEqualizerPeakFree(ps->psPeakEqualizer);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimMfcResGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedicalMesimMfcRes* TovixAlgCoreSyssimMedicalMesimMfcResInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                                const char* pcKey, T_INT iFrameshift,
                                                                                T_FLOAT fSampleRate, T_INT iNumChannels)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    // The sample rate sets the bandwidth limit and the equaliser's filters. The negated comparison
    // also refuses NaN, and isfinite refuses infinity. Zero channels are allowed and give a block
    // without an equaliser.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f) || !std::isfinite(fSampleRate))
    {
        TovixAlgCoreMessage("MFC resonance: invalid frameshift, sample rate or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tRes* ps = TovixAlgCoreSyssimMeCreate<tRes>(&kType, &kSettingsTable, psMemParent, psProfilerParent, pcPrefix,
                                                iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    ps->iNumPeakFilters = 1;
    TovixAlgCoreStringCopy(kCurveFile, ps->pcFileResonance, sizeof(ps->pcFileResonance));
    tTovixAlgCoreConfig* psList = TovixAlgCoreSyssimMeReadSettings(&kSettingsTable, ps, pcPrefix, kFile);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList);
    // Set before either source is read, as both readers start from these values. At resonance they
    // give 10^(10/20) * 0.0024, about 3.162 * 0.0024 = 0.0076, as overall gain.
    for (int i = 0; i < iNumChannels; ++i)
        setSensor(ps, i, tSensor{1000.0f, 30.0f, 10.0f, 0.0024f}, kFile);
    if (ps->bLoadResonanceCurve)
    {
        TovixAlgCoreConfigFree(psList);
        // Cleared because failInit frees psList as well; a stale pointer would be freed twice if
        // reading the curves fails.
        psList = nullptr;
        tTovixAlgCoreConfig* psCurve =
            TovixAlgCoreSyssimCurveFileOpen(ps->pcFileResonance, pcPrefix, "pcFileResonance", kFile, kCurveFile);
        // No curve file counts as success and leaves the defaults; only a failed allocation while
        // reading ends Init.
        const bool bOk = psCurve == nullptr || readCurveFile(ps, psCurve);
        TovixAlgCoreConfigFree(psCurve);
        if (!bOk)
            return failInit(ps, psList);
        psList = TovixAlgCoreConfigLoad(kFile);  // for the equaliser's own keys
    }
    else
    {
        readModuleFile(ps, pcPrefix, psList);
    }
    // The equaliser reads its keys from the block's file under the module
    // key; the block then sets its one peak per sensor itself.
    if (iNumChannels > 0)
    {
        ps->psPeakEqualizer = TovixAlgCoreCommonEqualizerPeakInit(ps->psMemManagement, psList, pcPrefix, "",
                                                                  iFrameshift, iNumChannels, fSampleRate);
        if (ps->psPeakEqualizer == nullptr)
            return failInit(ps, psList);
        for (int i = 0; i < iNumChannels; ++i)
        {
            // The number of filters is set before filter 0 is filled in.
            if (TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps->psPeakEqualizer, i, ps->iNumPeakFilters) != 0)
                return failInit(ps, psList);
            // The argument order is gain, frequency, bandwidth, unlike tSensor, which starts with
            // frequency and bandwidth. Later changes to the pf arrays would not reach the filter
            // without another such call.
            TovixAlgCoreCommonEqualizerPeakSetPeakFilter(ps->psPeakEqualizer, i, 0, ps->pfGaindB[i],
                                                         ps->pfResFrequency[i], ps->pfBandwidth[i]);
        }
    }
    TovixAlgCoreConfigFree(psList);
    return ps;
}

void TovixAlgCoreSyssimMedicalMesimMfcResProcess(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps, double** ppdIn,
                                                 double** ppdOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iNumChannels;
    const int F = ps->iFrameshift;
    for (int i = 0; i < R; ++i)
    {
        // Recorded before anything is written to the output: when both arguments are the same
        // rows, the equaliser overwrites the input.
        TovixPalCopy1DDouble(ppdIn[i], ps->ppdResIn[i], F);
        // Skips copying a row onto itself. Input and output rows must be either identical or fully
        // separate.
        if (ppdOut[i] != ppdIn[i])
            TovixPalCopy1DDouble(ppdIn[i], ppdOut[i], F);
    }
    if (ps->psPeakEqualizer != nullptr)
        TovixAlgCoreCommonEqualizerPeakProcessDouble(ps->psPeakEqualizer, ppdOut);
    for (int i = 0; i < R; ++i)
    {
        // Linear factor, not dB. It is applied even when there is nothing to boost, so the default
        // 0.0024 lowers the signal by about 52.4 dB away from the resonance.
        const double dAtt = ps->pfAttenuation[i];
        double* pdOut = ppdOut[i];
        for (int t = 0; t < F; ++t)
            pdOut[t] *= dAtt;
        TovixPalCopy1DDouble(pdOut, ps->ppdResOut[i], F);
    }
}

// Parameters and measured curves are kept, so the block can go on with the next signal without a
// new Init.
int TovixAlgCoreSyssimMedicalMesimMfcResReset(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps)
{
    TovixPalSet2DDoubleToZero(ps->ppdResIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdResOut, ps->iNumChannels, ps->iFrameshift);
    if (ps->psPeakEqualizer != nullptr)
        TovixAlgCoreCommonEqualizerPeakReset(ps->psPeakEqualizer);
    return 0;
}

int TovixAlgCoreSyssimMedicalMesimMfcResFree(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps)
{
    // Null when the block was made with zero channels. The equaliser goes before the module whose
    // memory management it was created on.
    if (ps->psPeakEqualizer != nullptr)
        TovixAlgCoreCommonEqualizerPeakFree(ps->psPeakEqualizer);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
