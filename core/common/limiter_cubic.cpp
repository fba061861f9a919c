#include "core/common/limiter_cubic.h"

#include <cmath>

#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonLimiterCubic tCubic;
// Read by the owning limiter under its prefix.
const tTovixAlgCoreParam kScales[] = {
    TOVIX_PARAM(tCubic, fMaxInputScale, "MaxInputScale").byDefault(1),
    TOVIX_PARAM(tCubic, fMaxOutputScale, "MaxOutputScale").byDefault(1),
};
const tTovixAlgCoreParamTable kScalesTable = TOVIX_PARAM_TABLE("Cubic limiter scales", kScales);
const tTovixAlgCoreParamTable* const kTables[] = {&kScalesTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCubic, "Cubicsoftlim", "Cubic soft limiter", TOVIX_MODULE_PROFILER_NONE, nullptr, 0, kTables,
                      TOVIX_MODULE_COUNT(kTables));

inline T_FLOAT curve(T_FLOAT x, T_FLOAT I, T_FLOAT O)
{
    const T_FLOAT fSaturation = 2.0f / 3.0f * O;
    if (x < -I)
        return -fSaturation;
    if (x > I)
        return fSaturation;
    // Here -I <= x <= I; with I = 0 only x = 0 is left, which u = 0/0 would
    // turn into a NaN.
    if (!(I > 0.0f))
        return 0.0f;
    // The cube in double precision (a product: the same value as a power
    // function to far below float resolution, without its cost).
    const double u = static_cast<double>(x / I);
    return O * static_cast<T_FLOAT>(u - u * u * u / 3.0);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonLimiterCubicGetType()
{
    return &kType;
}

T_FLOAT TovixAlgCoreCommonLimiterCubicCurve(T_FLOAT x, T_FLOAT I, T_FLOAT O)
{
    return curve(x, I, O);
}

tTovixAlgCoreCommonLimiterCubic* TovixAlgCoreCommonLimiterCubicInit(tTovixAlgCoreMemManagement* psMem,
                                                                    T_INT iFrameshift, T_INT iNumChannels,
                                                                    T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of cubic soft limiter...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 0 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Cubic soft limiter: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // A part of its owner: no context or profiler record of its own.
    tCubic* ps = TovixAlgCoreModuleCreateInOwner<tCubic>(&kType, psMem, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kScalesTable, ps);
    return ps;
}

void TovixAlgCoreCommonLimiterCubicProcess(tTovixAlgCoreCommonLimiterCubic* ps, T_FLOAT** ppfFrames)
{
    const T_FLOAT I = TovixAlgCoreFieldLoad(&ps->fMaxInputScale);
    const T_FLOAT O = TovixAlgCoreFieldLoad(&ps->fMaxOutputScale);
    int iUndefined = 0;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        T_FLOAT* pf = ppfFrames[c];
        for (int n = 0; n < ps->iFrameshift; ++n)
        {
            if (std::isnan(pf[n]))
            {
                ++iUndefined;
                pf[n] = 0.0f;
                continue;
            }
            pf[n] = curve(pf[n], I, O);
        }
    }
    if (iUndefined > 0)
        TovixAlgCoreMessageLimited(&ps->sUndefinedLimiter, "Limiter: detected undefined number",
                                   TOVIX_MESSAGE_WARNING);
}

int TovixAlgCoreCommonLimiterCubicFree(tTovixAlgCoreCommonLimiterCubic* ps)
{
    return TovixAlgCoreModuleDestroyInOwner(&kType, ps);
}
