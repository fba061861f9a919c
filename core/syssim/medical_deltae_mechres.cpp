/*
 * Lifts or lowers each sensor signal around a centre frequency that can change with every sample.
 * Init turns the bandwidth and gain of each sensor into two fixed numbers, pfPeakGain and
 * pfPeakAlpha, which do not depend on the centre. Process therefore needs just one new cosine per
 * sample to follow the frequency input, and keeps the filter memory in ppdApMem between frames. If
 * the settings file was not read, the equaliser is off or the gain is negligible, the signal is
 * merely copied.
 */
#include "core/syssim/medical_deltae_mechres.h"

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

typedef tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes tMr;

const char* const kFile = "syssim_medical_mesim_deltae_mres.ini";
// Compared with the gain in dB, not with the linear factor; 0.001 dB is a factor of about 1.0001.
const float kDeadBand = 0.001f;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMr, bActive, "bActive").byDefault(0).written("%p bActive"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Delta-E mechanical resonance settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Expands to an expression on ps, so it can be used just where a variable of that name is in
// scope.
#define MR_R TovixAlgCoreAtLeastOne(ps->iNumChannels)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMr, pfResFrequency, MR_R),
    TOVIX_MODULE_ARRAY(tMr, pfBandwidth, MR_R),
    TOVIX_MODULE_ARRAY(tMr, pfGaindB, MR_R),
    TOVIX_MODULE_ARRAY(tMr, ppdMechResIn, MR_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMr, ppdMechResOut, MR_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMr, ppdMechResHelpSig, MR_R, 1),
    TOVIX_MODULE_ARRAY(tMr, pfPeakGain, MR_R),
    TOVIX_MODULE_ARRAY(tMr, pfPeakAlpha, MR_R),
    TOVIX_MODULE_ARRAY(tMr, ppdApMem, MR_R, 4),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMr, "MechRes", "Mechanical resonance", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeMechResGetType()
{
    return &kType;
}

// pdOperationPointFreq must hold iNumChannels values and may be null just when that count is zero.
// The values are converted into pfResFrequency and the pointer is not kept.
tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* TovixAlgCoreSyssimMedicalMesimDeltaeMechResInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, const double* pdOperationPointFreq)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f) ||
        (iNumChannels > 0 && pdOperationPointFreq == nullptr))
    {
        TovixAlgCoreMessage("Delta-E mechanical resonance: invalid frameshift, sample rate, channel count or "
                            "operation points.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tMr* ps = TovixAlgCoreSyssimMeCreate<tMr>(&kType, &kSettingsTable, psMemParent, psProfilerParent, pcPrefix,
                                              iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    ps->iNumPeakFilters = 1;
    tTovixAlgCoreConfig* psList = TovixAlgCoreSyssimMeReadSettings(&kSettingsTable, ps, pcPrefix, kFile);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreConfigFree(psList);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // The settings list doubles as the sign that the file was read: without it Process passes the
    // input through, even with bActive set.
    ps->bHasFilter = psList != nullptr ? 1 : 0;
    ps->bEqualizerActive = 1;
    char pcKeyName[TOVIX_TEXT_SIZE];
    // The prefix sits in the middle of this key: prefix "X" gives "ActiveXEqualizer", an empty
    // prefix gives "ActiveEqualizer".
    TovixAlgCoreFormatString(pcKeyName, sizeof(pcKeyName), "Active%sEqualizer", pcPrefix);
    TovixAlgCoreConfigGetBool("", pcKeyName, &ps->bEqualizerActive, psList);
    const float fMaxBandwidth = 0.45f * fSampleRate;
    for (int i = 0; i < iNumChannels; ++i)
    {
        // The defaults go in before the file values are judged, so a refused sensor still has
        // usable settings.
        ps->pfBandwidth[i] = 7.0f;
        ps->pfGaindB[i] = 2.0f;
        char pcSensor[TOVIX_TEXT_SIZE];
        TovixAlgCoreFormatString(pcSensor, sizeof(pcSensor), "%s%d", pcPrefix, i);
        // Read into locals first, so that an unusable value never reaches the module. The two are
        // taken or refused together: a bad gain also discards a good bandwidth.
        T_FLOAT fBandwidth = ps->pfBandwidth[i], fGaindB = ps->pfGaindB[i];
        TovixAlgCoreConfigGetFloat(pcSensor, "fBandwidth", &fBandwidth, psList);
        TovixAlgCoreConfigGetFloat(pcSensor, "fGaindB", &fGaindB, psList);
        // An unusable bandwidth or gain would make the filter unstable.
        if (!(fBandwidth > 0.0f && fBandwidth < fMaxBandwidth) || !(std::fabs(fGaindB) <= 200.0f))
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "%s: %s: bandwidth %g Hz outside (0, %g) Hz or gain %g dB unusable; the defaults "
                                 "are kept.",
                                 kFile, pcSensor, static_cast<double>(fBandwidth), static_cast<double>(fMaxBandwidth),
                                 static_cast<double>(fGaindB));
        else
        {
            ps->pfBandwidth[i] = fBandwidth;
            ps->pfGaindB[i] = fGaindB;
        }
        // The starting centre, kept for information; Process takes the centre from its frequency
        // input instead.
        ps->pfResFrequency[i] = static_cast<T_FLOAT>(pdOperationPointFreq[i]);
        const T_FLOAT V = std::pow(10.0f, ps->pfGaindB[i] / 20.0f);
        const T_FLOAT t = std::tan(static_cast<T_FLOAT>(M_PI) * ps->pfBandwidth[i] / fSampleRate);
        ps->pfPeakGain[i] = (V - 1.0f) * 0.5f;
        // Boost and cut use different formulas so that a cut is the exact inverse of the boost of
        // equal size. With the default 7 Hz at fs = 10000 Hz, t is about 0.0022 and the boost
        // value about -0.9956.
        ps->pfPeakAlpha[i] = V >= 1.0f ? (t - 1.0f) / (t + 1.0f) : (t - V) / (t + V);
    }
    TovixAlgCoreConfigFree(psList);
    return ps;
}

void TovixAlgCoreSyssimMedicalMesimDeltaeMechResProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps,
                                                        double** ppdIn, double** ppdFreq, double** ppdOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const T_FLOAT fTwoPiOverFs = static_cast<T_FLOAT>(2.0 * M_PI) / ps->fSampleRate;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        // Copied before filtering, because the loop below overwrites the input when both frames
        // are the same.
        TovixPalCopy1DDouble(ppdIn[i], ps->ppdMechResIn[i], F);
        if (ppdOut[i] != ppdIn[i])
            TovixPalCopy1DDouble(ppdIn[i], ppdOut[i], F);
        double* pdY = ppdOut[i];
        // Without a filter, with the equaliser off or inside the dead band
        // the input passes unchanged.
        if (ps->bHasFilter && ps->bEqualizerActive && std::fabs(ps->pfGaindB[i]) > kDeadBand)
        {
            const double g = ps->pfPeakGain[i];
            const double a = ps->pfPeakAlpha[i];
            const double* pdF = ppdFreq[i];
            double* m = ps->ppdApMem[i];
            // The memory is worked on in locals and stored back after the loop, so the filter runs
            // on across frame borders without a jump.
            double x1 = m[0], x2 = m[1], y1 = m[2], y2 = m[3];
            for (int k = 0; k < F; ++k)
            {
                // Only this term depends on the centre. At a quarter of the sample rate the cosine
                // is about 0 and the b terms nearly vanish.
                const T_FLOAT c = std::cos(fTwoPiOverFs * static_cast<T_FLOAT>(pdF[k]));
                const T_FLOAT fBeta = -c * (1.0f - static_cast<T_FLOAT>(a));
                const double b = fBeta;
                const double x = pdY[k];
                ps->ppdMechResHelpSig[i][0] = x;
                const double y = -a * x + b * x1 + x2 - b * y1 + a * y2;
                // At the centre the allpass returns -x, so the output is x * (1 + 2g) = V * x; far
                // from it y approaches x and the signal passes unchanged. The default 2 dB gives V
                // of about 1.259 and g of about 0.129.
                pdY[k] = x + g * (x - y);
                // The older value must move first; otherwise both delays would hold the newest
                // sample.
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
            }
            m[0] = x1;
            m[1] = x2;
            m[2] = y1;
            m[3] = y2;
        }
        TovixPalCopy1DDouble(pdY, ps->ppdMechResOut[i], F);
    }
}

// Besides the kept copies this clears the allpass memory, so the first frame after a reset is
// filtered from rest.
int TovixAlgCoreSyssimMedicalMesimDeltaeMechResReset(tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps)
{
    TovixPalSet2DDoubleToZero(ps->ppdMechResIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdMechResOut, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdMechResHelpSig, ps->iNumChannels, 1);
    TovixPalSet2DDoubleToZero(ps->ppdApMem, ps->iNumChannels, 4);
    return 0;
}

int TovixAlgCoreSyssimMedicalMesimDeltaeMechResFree(tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
