/*
 * Shapes each electrical signal with two peak filters in series and then scales it by an
 * attenuation factor. Init sets defaults, overrides them from either the module file or a curve
 * file, and derives the filter coefficients from whatever was accepted. Both sources pass their
 * values through setSensor, which takes a sensor's set as a whole or leaves the sensor unchanged.
 * In Process the frequency input moves both peaks together, by its distance from the sensor's
 * operation point. The filter memories live in the module and link one frame to the next.
 */
#include "core/syssim/medical_deltae_res.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/syssim/medical_curve_file.h"
#include "core/syssim/medical_me_blocks.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimDeltaeRes tRes;

const char* const kFile = "syssim_medical_mesim_deltae_res.ini";
const char* const kCurveFile = "resonance.ini";
// The tangent used for the coefficients has a pole at half the sample rate; this limit keeps the
// bandwidth clear of it.
const float kMaxBandwidthInFs = 0.45f;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tRes, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tRes, bLoadResonanceCurve, "bLoadResonanceCurve").byDefault(0).written("%p bLoadResonanceCurve"),
    TOVIX_PARAM(tRes, pcFileResonance, "pcFileResonance").written("%p pcFileResonance    "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Delta-E resonance settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Refers to a variable named ps at the place of use. A channel count of zero, which Init accepts,
// is sized as one.
#define RES_R TovixAlgCoreAtLeastOne(ps->iNumChannels)
// Most sizes follow from the channel count and the frameshift. The measured curves also depend on
// iLengthMeasCurves, which is known only after the curve file has been examined, so readCurveFile
// allocates those itself.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tRes, pdOperationPointFreq, RES_R),
    TOVIX_MODULE_ARRAY(tRes, ppfResFrequency, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdResFrequency, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, pfBandwidth, RES_R),
    TOVIX_MODULE_ARRAY(tRes, ppfGaindB, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, pfAttenuation, RES_R),
    TOVIX_MODULE_ARRAY(tRes, pdAttenuation, RES_R),
    TOVIX_MODULE_ARRAY(tRes, ppdV, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdGamma, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdAlpha, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdBeta, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdPeakFiltApMemInput1, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdPeakFiltApMemInput2, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdPeakFiltApMemOutput1, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdPeakFiltApMemOutput2, RES_R, 2),
    TOVIX_MODULE_ARRAY(tRes, ppdElecIn, RES_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tRes, ppdFreqIn, RES_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tRes, ppdResOut, RES_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tRes, ppfMeasFrequency, RES_R, TovixAlgCoreAtLeastOne(ps->iLengthMeasCurves)),
    TOVIX_MODULE_ARRAY_MANAGED(tRes, ppfMeasConductance, RES_R, TovixAlgCoreAtLeastOne(ps->iLengthMeasCurves)),
    TOVIX_MODULE_ARRAY_MANAGED(tRes, ppfMeasPhase, RES_R, TovixAlgCoreAtLeastOne(ps->iLengthMeasCurves)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tRes, "Res", "Resonance", TOVIX_MODULE_PROFILER_ALWAYS, kArrays, TOVIX_MODULE_COUNT(kArrays),
                      kTables, TOVIX_MODULE_COUNT(kTables));

// The six parameters of one sensor, as read before they are taken.
struct tSensor
{
    // Index 0 holds the value of the Bp key and index 1 that of the Br key; pfGaindB uses the same
    // order, and so do the module's two-column arrays.
    T_FLOAT pfFreq[2];
    T_FLOAT fBandwidth;
    T_FLOAT pfGaindB[2];
    // A linear factor, not dB.
    T_FLOAT fAttenuation;
};

// Fills the struct with the sensor's present values, so that a reader can override single entries
// and hand the complete set to setSensor.
void getSensor(const tRes* ps, int i, tSensor* p)
{
    p->pfFreq[0] = ps->ppfResFrequency[i][0];
    p->pfFreq[1] = ps->ppfResFrequency[i][1];
    p->fBandwidth = ps->pfBandwidth[i];
    p->pfGaindB[0] = ps->ppfGaindB[i][0];
    p->pfGaindB[1] = ps->ppfGaindB[i][1];
    p->fAttenuation = ps->pfAttenuation[i];
}

// Takes the values when they make a stable filter; else the sensor keeps
// what it had, with an error.
void setSensor(tRes* ps, int i, const tSensor* p, const char* pcFile)
{
    // The frequencies need only be finite, because they enter the filter through a cosine, and the
    // attenuation lies outside the recursion. The gain limit of 200 dB keeps V between 1e-10 and
    // 1e10.
    const bool bFinite = std::isfinite(p->pfFreq[0]) && std::isfinite(p->pfFreq[1]) &&
                         std::isfinite(p->pfGaindB[0]) && std::isfinite(p->pfGaindB[1]) &&
                         std::isfinite(p->fAttenuation) && std::fabs(p->pfGaindB[0]) <= 200.0f &&
                         std::fabs(p->pfGaindB[1]) <= 200.0f;
    // The negated comparisons also refuse a NaN bandwidth. At fs = 10000 Hz the bandwidth must lie
    // strictly between 0 and 4500 Hz.
    if (!bFinite || !(p->fBandwidth > 0.0f) || !(p->fBandwidth < kMaxBandwidthInFs * ps->fSampleRate))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "%s: channel %d: bandwidth %g Hz outside (0, %g) Hz or values not finite; the defaults "
                             "are kept.",
                             pcFile, i, static_cast<double>(p->fBandwidth),
                             static_cast<double>(kMaxBandwidthInFs * ps->fSampleRate));
        // Nothing has been written so far, so one bad value leaves all six parameters of the
        // sensor as they were.
        return;
    }
    ps->ppfResFrequency[i][0] = p->pfFreq[0];
    ps->ppfResFrequency[i][1] = p->pfFreq[1];
    ps->pfBandwidth[i] = p->fBandwidth;
    ps->ppfGaindB[i][0] = p->pfGaindB[0];
    ps->ppfGaindB[i][1] = p->pfGaindB[1];
    ps->pfAttenuation[i] = p->fAttenuation;
}


// The curve file: sensor parameters, measured curves, cyclic repetition.
// False when allocating the curves failed.
bool readCurveFile(tRes* ps, const tTovixAlgCoreConfig* psFile)
{
    const int R = ps->iNumChannels;
    // Sets the number of described sensors and the curve length, which the allocations and loops
    // below rely on.
    TovixAlgCoreSyssimCurveMeasuredSize(psFile, R, kCurveFile, &ps->iNumSensor, &ps->iLengthMeasCurves);
    if (ps->iLengthMeasCurves > 0 &&
        (TovixAlgCoreModuleAllocArray(&kType, ps, "ppfMeasFrequency") != 0 ||
         TovixAlgCoreModuleAllocArray(&kType, ps, "ppfMeasConductance") != 0 ||
         TovixAlgCoreModuleAllocArray(&kType, ps, "ppfMeasPhase") != 0))
        return false;
    // The file counts sensors from 1 and the arrays from 0, so the keys of "fSensor1..." fill row
    // 0.
    for (int s = 1; s <= ps->iNumSensor; ++s)
    {
        const int i = s - 1;
        tSensor sensor;
        // Starts from the defaults that Init has already stored, so the file values are overrides.
        getSensor(ps, i, &sensor);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dResFrequencyBp", s, &sensor.pfFreq[0]);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dResFrequencyBr", s, &sensor.pfFreq[1]);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dBandwidth", s, &sensor.fBandwidth);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dGaindBBp", s, &sensor.pfGaindB[0]);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dGaindBBr", s, &sensor.pfGaindB[1]);
        TovixAlgCoreSyssimCurveSensorFloat(psFile, "fSensor%dAttenuation", s, &sensor.fAttenuation);
        setSensor(ps, i, &sensor, kCurveFile);
        // Points are counted from 1 in the keys as well: sensor 2 with m = 0 reads
        // "fSensor2Frequency1". These values are stored without the check that setSensor makes.
        for (int m = 0; m < ps->iLengthMeasCurves; ++m)
        {
            char pcKey[64];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "fSensor%dFrequency%d", s, m + 1);
            TovixAlgCoreConfigGetFloat("", pcKey, &ps->ppfMeasFrequency[i][m], psFile);
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "fSensor%dConductance%d", s, m + 1);
            TovixAlgCoreConfigGetFloat("", pcKey, &ps->ppfMeasConductance[i][m], psFile);
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "fSensor%dPhase%d", s, m + 1);
            TovixAlgCoreConfigGetFloat("", pcKey, &ps->ppfMeasPhase[i][m], psFile);
        }
    }
    // With no described sensor there is nothing to repeat; the defaults stay, and this is not a
    // failure.
    if (ps->iNumSensor < 1)
        return true;
    // Must run upwards, because a source row may itself be a copy made earlier in this loop. With
    // 2 described sensors and R = 5, row 2 copies row 0, row 3 copies row 1 and row 4 copies row
    // 2, which equals row 0.
    for (int c = ps->iNumSensor; c < R; ++c)
    {
        const int from = c - ps->iNumSensor;
        tSensor sensor;
        getSensor(ps, from, &sensor);
        setSensor(ps, c, &sensor, kCurveFile);
    }
    TovixAlgCoreSyssimCurveRepeatMeasured(ps->ppfMeasFrequency, ps->ppfMeasConductance, ps->ppfMeasPhase, ps->iNumSensor, R,
                                          ps->iLengthMeasCurves);
    return true;
}

// Reads the per-sensor keys of the module file. Each sensor is checked on its own, so a refused
// one does not affect its neighbours.
void readModuleFile(tRes* ps, const char* pcPrefix, const tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreSyssimForEachSensorKey(ps->iNumChannels, pcPrefix, [&](int i, const char* pcSensor) {
        tSensor sensor;
        getSensor(ps, i, &sensor);
        TovixAlgCoreConfigGetFloat(pcSensor, "fResFrequencyBp", &sensor.pfFreq[0], psList);
        TovixAlgCoreConfigGetFloat(pcSensor, "fResFrequencyBr", &sensor.pfFreq[1], psList);
        TovixAlgCoreConfigGetFloat(pcSensor, "fBandwidth", &sensor.fBandwidth, psList);
        TovixAlgCoreConfigGetFloat(pcSensor, "fGaindBBp", &sensor.pfGaindB[0], psList);
        TovixAlgCoreConfigGetFloat(pcSensor, "fGaindBBr", &sensor.pfGaindB[1], psList);
        // Read with a conversion from dB, because Process multiplies the samples by this value
        // directly.
        TovixAlgCoreConfigGetDbAsLinear(pcSensor, "fAttenuation", &sensor.fAttenuation, psList);
        setSensor(ps, i, &sensor, kFile);
    });
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeResGetType()
{
    return &kType;
}

// Returns null for unusable arguments or a failed creation or allocation. An unusable parameter
// set or a curve file that cannot be opened still gives a working module with default values. The
// operation points are copied, so the caller's array is not needed afterwards.
tTovixAlgCoreSyssimMedicalMesimDeltaeRes* TovixAlgCoreSyssimMedicalMesimDeltaeResInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, const double* pdOperationPointFreq)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f) ||
        (iNumChannels > 0 && pdOperationPointFreq == nullptr))
    {
        TovixAlgCoreMessage("Delta-E resonance: invalid frameshift, sample rate, channel count or operation points.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tRes* ps = TovixAlgCoreSyssimMeCreate<tRes>(&kType, &kSettingsTable, psMemParent, psProfilerParent, pcPrefix,
                                                iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    ps->iNumPeakFilters = 2;
    // The settings table gives this name no default, so it is put in place before the settings are
    // read.
    TovixAlgCoreStringCopy(kCurveFile, ps->pcFileResonance, sizeof(ps->pcFileResonance));
    tTovixAlgCoreConfig* psList = TovixAlgCoreSyssimMeReadSettings(&kSettingsTable, ps, pcPrefix, kFile);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreConfigFree(psList);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // About 2.2e-6 as a linear factor.
    const float fDefaultAttenuation = std::pow(10.0f, -113.1515f / 20.0f);
    for (int i = 0; i < iNumChannels; ++i)
    {
        // All defaults must be stored before a file is read, since getSensor starts from them and
        // setSensor falls back on them.
        ps->pdOperationPointFreq[i] = pdOperationPointFreq[i];
        ps->pfBandwidth[i] = 7.0f;
        ps->ppfResFrequency[i][0] = 7370.0f;
        ps->ppfResFrequency[i][1] = 7375.0f;
        ps->ppfGaindB[i][0] = 7.0f;
        ps->ppfGaindB[i][1] = -7.0f;
        ps->pfAttenuation[i] = fDefaultAttenuation;
    }
    bool bOk = true;
    if (ps->bLoadResonanceCurve)
    {
        // The curve file replaces the per-sensor keys of the module file, so the list is released
        // early; the null keeps the common release below from freeing it twice.
        TovixAlgCoreConfigFree(psList);
        psList = nullptr;
        tTovixAlgCoreConfig* psCurve =
            TovixAlgCoreSyssimCurveFileOpen(ps->pcFileResonance, pcPrefix, "pcFileResonance", kFile, kCurveFile);
        if (psCurve != nullptr)
            bOk = readCurveFile(ps, psCurve);
        TovixAlgCoreConfigFree(psCurve);
    }
    else
    {
        readModuleFile(ps, pcPrefix, psList);
    }
    TovixAlgCoreConfigFree(psList);
    // Checked after both lists are released, so this exit has just the module left to destroy.
    if (!bOk)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Runs after either source, so the coefficients match the values that were accepted. Changing
    // a parameter later has no effect on gain or width unless they are derived again.
    for (int i = 0; i < iNumChannels; ++i)
    {
        ps->pdAttenuation[i] = ps->pfAttenuation[i];
        // One tangent serves both peaks, because a sensor has a single bandwidth.
        const T_FLOAT t = std::tan(static_cast<T_FLOAT>(M_PI) * ps->pfBandwidth[i] / fSampleRate);
        for (int j = 0; j < 2; ++j)
        {
            ps->ppdResFrequency[i][j] = ps->ppfResFrequency[i][j];
            const T_FLOAT V = std::pow(10.0f, ps->ppfGaindB[i][j] / 20.0f);
            ps->ppdV[i][j] = V;
            // Half of V - 1, because the filter output adds this factor times (x - y), and that
            // difference reaches 2x at the centre. The default +7 dB gives V of about 2.239 and a
            // factor of about 0.619; -7 dB gives about 0.447 and -0.277.
            ps->ppdGamma[i][j] = (static_cast<double>(V) - 1.0) * 0.5;
            // For a cut, V enters the formula so that it exactly undoes a boost of equal size,
            // centre and bandwidth. With 7 Hz at fs = 10000 Hz, the default boost gets about
            // -0.9956 and the default cut about -0.9902.
            const T_FLOAT alpha = V >= 1.0f ? (t - 1.0f) / (t + 1.0f) : (t - V) / (t + V);
            ps->ppdAlpha[i][j] = alpha;
            const T_FLOAT c = std::cos(static_cast<T_FLOAT>(2.0 * M_PI) * ps->ppfResFrequency[i][j] / fSampleRate);
            // The value for a signal resting at the operation point; Process replaces it from the
            // first sample on when the peak is in use.
            ps->ppdBeta[i][j] = -static_cast<double>(c) * (1.0 - ps->ppdAlpha[i][j]);
        }
    }
    return ps;
}

// Filters in the caller's buffer: after the call ppdElecIn holds the signal behind both peaks but
// before the attenuation, unless ppdOut is the same buffer. ppdFreq must be a separate buffer,
// because the second peak reads it again after the first has changed the signal.
void TovixAlgCoreSyssimMedicalMesimDeltaeResProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps, double** ppdElecIn,
                                                    double** ppdFreq, double** ppdOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const double dOmega = 2.0 * M_PI / static_cast<double>(ps->fSampleRate);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        double* pdX = ppdElecIn[i];
        const double* pdF = ppdFreq[i];
        TovixPalCopy1DDouble(pdF, ps->ppdFreqIn[i], F);
        // Must come before the filter loop, which overwrites pdX.
        TovixPalCopy1DDouble(pdX, ps->ppdElecIn[i], F);
        // The second pass takes the output of the first as its input, so the two gains multiply.
        for (int j = 0; j < 2; ++j)
        {
            double x1 = ps->ppdPeakFiltApMemInput1[i][j];
            double x2 = ps->ppdPeakFiltApMemInput2[i][j];
            double y1 = ps->ppdPeakFiltApMemOutput1[i][j];
            double y2 = ps->ppdPeakFiltApMemOutput2[i][j];
            // The outputs feed back into the recursion, so a NaN left here would turn every later
            // sample into NaN. Starting from zero lets the filter recover at a frame border.
            if (y1 != y1)
                y1 = 0.0;
            if (y2 != y2)
                y2 = 0.0;
            const double g = ps->ppdGamma[i][j];
            // This band applies to g, not to dB: 0.001 is V within 0.002 of 1, about 0.017 dB. A
            // skipped peak leaves the signal and its stored memory untouched.
            if (g >= -0.001 && g <= 0.001)
                continue;
            const double a = ps->ppdAlpha[i][j];
            const double dOp = ps->pdOperationPointFreq[i];
            const double dRes = ps->ppfResFrequency[i][j];
            double b = ps->ppdBeta[i][j];
            for (int k = 0; k < F; ++k)
            {
                // Both peaks shift by the distance of the momentary frequency from the operation
                // point. With an operation point of 7372 Hz and an input of 7374 Hz, the default
                // centres 7370 and 7375 Hz move to 7372 and 7377 Hz.
                b = -std::cos(dOmega * (pdF[k] - dOp + dRes)) * (1.0 - a);
                const double x = pdX[k];
                // The second-order allpass, with the terms grouped by coefficient to save two
                // multiplications.
                const double y = a * (y2 - x) + b * (x1 - y1) + x2;
                pdX[k] = x + g * (x - y);
                // Each older value is moved before the newer one is overwritten.
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
            }
            // Holds the coefficient of the last sample in the frame, not a setting.
            ps->ppdBeta[i][j] = b;
            ps->ppdPeakFiltApMemInput1[i][j] = x1;
            ps->ppdPeakFiltApMemInput2[i][j] = x2;
            ps->ppdPeakFiltApMemOutput1[i][j] = y1;
            ps->ppdPeakFiltApMemOutput2[i][j] = y2;
        }
        const double dAtt = ps->pdAttenuation[i];
        double* pdOut = ppdOut[i];
        // Applied once after both peaks, so the filters work on the unscaled signal.
        for (int k = 0; k < F; ++k)
            pdOut[k] = pdX[k] * dAtt;
        TovixPalCopy1DDouble(pdOut, ps->ppdResOut[i], F);
    }
}

// Clears the kept copies of the last frame; coefficients and sensor parameters are not touched.
int TovixAlgCoreSyssimMedicalMesimDeltaeResReset(tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps)
{
    // The allpass memories carry on across a reset.
    TovixPalSet2DDoubleToZero(ps->ppdElecIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdFreqIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdResOut, ps->iNumChannels, ps->iFrameshift);
    return 0;
}

int TovixAlgCoreSyssimMedicalMesimDeltaeResFree(tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
