// Stand-in of the MFC sensor model (see medical_me_models.h).
#include "core/syssim/medical_me_models.h"

#include "core/runtime/module_type.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimMfc tMfc;

// The type registers neither arrays nor settings tables, so a successful module creation already
// completes the init and no allocation step follows it.
const tTovixAlgCoreModuleType kMfcType = TOVIX_MODULE_TYPE(tMfc, "Mfc", "Magnetic frequency conversion",
                                                           TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

template <typename T>
T* create(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
          tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey, T_INT iFrameshift, T_FLOAT fSampleRate,
          T_INT iNumChannels)
{
    // Refused before anything is created, so there is nothing to release. Zero sensors are
    // accepted; the frame loop then simply does nothing.
    if (iFrameshift < 1 || iNumChannels < 0)
        return nullptr;
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps != nullptr)
        ps->iNumChannels = iNumChannels;
    return ps;
}

// The ideal sensor: field plus the noise that reaches it; the noise is
// passed on as it came.
void sense(int iNumChannels, int F, double** ppdMagnIn, double** ppdOut, double** ppdElec, double** ppdMech)
{
    // Overwrites ppdOut instead of adding to it: field 2, electric noise 0.5 and mechanical noise
    // 0.25 give 2.75. Both noise rows are only read, so the caller finds them unchanged for its
    // output routing.
    for (int i = 0; i < iNumChannels; ++i)
        for (int t = 0; t < F; ++t)
            ppdOut[i][t] = ppdMagnIn[i][t] + ppdElec[i][t] + ppdMech[i][t];
}

}  // namespace

tTovixAlgCoreSyssimMedicalMesimMfc* TovixAlgCoreSyssimMedicalMesimMfcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          const char* pcKey, T_INT iFrameshift,
                                                                          T_FLOAT fSampleRate, T_INT iNumChannels)
{
    return create<tMfc>(&kMfcType, psMemParent, psProfilerParent, pcKey, iFrameshift, fSampleRate, iNumChannels);
}

// Does not test bActive itself; the simulation checks it each frame and bypasses the model when it
// is off.
void TovixAlgCoreSyssimMedicalMesimMfcProcess(tTovixAlgCoreSyssimMedicalMesimMfc* ps, double** ppdMagnIn,
                                              double** ppdOut, double** ppdCoupledElecNoise,
                                              double** ppdCoupledMechNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    sense(ps->iNumChannels, ps->iFrameshift, ppdMagnIn, ppdOut, ppdCoupledElecNoise, ppdCoupledMechNoise);
}

// Each output sample depends only on the inputs of the same sample, so no history has to be
// cleared.
int TovixAlgCoreSyssimMedicalMesimMfcReset(tTovixAlgCoreSyssimMedicalMesimMfc*)
{
    return 0;
}

// Must pass the same type descriptor that the init created the module with.
int TovixAlgCoreSyssimMedicalMesimMfcFree(tTovixAlgCoreSyssimMedicalMesimMfc* ps)
{
    return TovixAlgCoreModuleDestroy(&kMfcType, ps);
}
