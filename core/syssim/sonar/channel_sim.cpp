// Channel simulation of the sonar simulation (see channel_sim.h).
#include "core/syssim/sonar/channel_sim.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "core/syssim/sonar/sonar_alloc.h"
#include "core/syssim/sonar/surface.h"
#include "core/syssim/sonar/target.h"
#include "core/uwsigpro/common/propagation.h"

#include <cmath>
#include <cstdio>

using tovix_sonar_sim::alloc1D;
using tovix_sonar_sim::alloc2D;
using tovix_sonar_sim::free1D;
using tovix_sonar_sim::free2D;

namespace
{

typedef tTovixAlgCoreSyssimSonarChannelSim tChan;

// Delay resolutions below this give tables beyond any sensible size.
const double kMinDeltaSample = 1.0e-3;

// With no key read, the simple switch and the three tracer switches are on together. Init then
// keeps the simple simulation and clears the tracer switches, so a ray-traced run has to turn
// SimpleChannelSimulationEnabled off explicitly.
const tTovixAlgCoreParam kParams[] = {
    TOVIX_PARAM(tChan, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tChan, fDeltaSample, "DeltaSample").byDefault(0.02).range(kMinDeltaSample, 1.0).written("Delta Sample"),
    TOVIX_PARAM(tChan, bRayTracingTrTTEnabled, "RayTracingtransmittertotargetEnabled").byDefault(1)
        .written("Ray Tracing transmitter to target Enabled"),
    TOVIX_PARAM(tChan, bRayTracingTTREnabled, "RayTracingtargettoreceiverEnabled").byDefault(1)
        .written("Ray Tracing target to receiver Enabled"),
    TOVIX_PARAM(tChan, bRayTracingTrTREnabled, "RayTracingtransmittertoreceiverEnabled").byDefault(1)
        .written("Ray Tracing transmitter to receiver Enabled"),
    TOVIX_PARAM(tChan, bSimpleChannelSimulationEnabled, "SimpleChannelSimulationEnabled").byDefault(1)
        .written("Simple Channel Simulation Enabled"),
    TOVIX_PARAM(tChan, iRayTracingFrameInterval, "RayTracingFrameInterval").byDefault(1).range(1, 1000)
        .written("Ray Tracing Frame Interval"),
};
const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Channel simulation", kParams);
const tTovixAlgCoreParamTable* const kTables[] = {&kTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tChan, "Simulation", "Channel Simulation",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

void error(const char* pcText)
{
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
}

// Unwinds a partly built module through the normal Free. That works because Init stores each size
// in ps before the allocation that uses it, and each sub-module pointer in ps as soon as it is
// returned. A new allocation in Init has to keep that order and needs its counterpart in Free.
tChan* failInit(tChan* ps)
{
    TovixAlgCoreSyssimSonarChannelSimFree(ps);
    return nullptr;
}

// The engine the convolution runs, when it is one whose blocks this module
// can fill: its current input sets and FFT length.
tTovixAlgCoreCommonConvOlsCpuInput** engineSets(const tTovixAlgCoreCommonConvMatrix* psConv, T_INT* piFftLength)
{
    // The overlap-add and the overlap-save engine use the same input-set type, so the callers need
    // not know which one runs. When nullptr is returned, *piFftLength is left untouched, which is
    // why the callers start it at 0.
    if (psConv->eActiveConvType == TOVIX_CONV_TYPE_OLA && psConv->psConvOla != nullptr)
    {
        *piFftLength = psConv->psConvOla->iFftLength;
        return psConv->psConvOla->ppsCurrent;
    }
    if (psConv->eActiveConvType == TOVIX_CONV_TYPE_OLS && psConv->psConvOlsCpu != nullptr)
    {
        *piFftLength = psConv->psConvOlsCpu->iFftLength;
        return psConv->psConvOlsCpu->ppsCurrent;
    }
    return nullptr;
}

// Points the block tables at the engine's current rows.
void refreshBlocks(tChan* ps)
{
    // Has to run again after each step of the engine and before any response is written, because
    // the tables hold borrowed pointers to the rows that were current at the last call. The rows
    // belong to the engine; only the pointer tables are this module's.
    T_INT iFft = 0;
    tTovixAlgCoreCommonConvOlsCpuInput** ppsSets = engineSets(ps->psConv, &iFft);
    for (int p = 0; p < ps->iNumProjectors; ++p)
    {
        const tTovixAlgCoreCommonConvOlsCpuInput* psSet = ppsSets != nullptr ? ppsSets[p] : nullptr;
        for (int o = 0; o < ps->iNumHydrophones; ++o)
        {
            // A set that is too small gives a null entry instead of a short row. clearBlocks and
            // PlacePath then skip the pair, so no index can run past the engine's blocks. With N =
            // 2M there are two blocks per FFT, and the last term asks for exactly iNumBlocks
            // blocks.
            const bool bFits = psSet != nullptr && o < psSet->iNumOutputs && psSet->iNumBins == ps->iNumBins &&
                               psSet->piNumberBlocks[o] >= ps->iNumBlocks + ps->iNumBlocksPerFft - 2;
            ps->ppppcFilter[p][o] = bFits ? psSet->pppcFilter[o] : nullptr;
            ps->pppbNonSparseIndicatorFilter[p][o] = bFits ? psSet->ppbNonSparseIndicatorFilter[o] : nullptr;
        }
    }
}

int maxPathsPerPair(const tChan* ps);

// pfTemp needs room for three values and holds a - b afterwards. The differences (3, 4, 12) give
// 13.
T_FLOAT distance(const T_FLOAT* a, const T_FLOAT* b, T_FLOAT* pfTemp)
{
    pfTemp[0] = a[0] - b[0];
    pfTemp[1] = a[1] - b[1];
    pfTemp[2] = a[2] - b[2];
    return std::sqrt(pfTemp[0] * pfTemp[0] + pfTemp[1] * pfTemp[1] + pfTemp[2] * pfTemp[2]);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarChannelSimGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimSonarChannelSim* TovixAlgCoreSyssimSonarChannelSimInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcDescription, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iFirstBin, T_INT iLastBin, T_INT iNumBandBins, T_INT iNumHydrophones, T_INT iNumProjectors,
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, tTovixAlgCoreSyssimSonarSystem* psSystem)
{
    // The comparisons with fSampleRate are negated so that a NaN is refused too. The band must lie
    // inside the N/2 + 1 bins of a real transform and agree with its own count: bins 10 to 21 need
    // iNumBandBins = 12. Fewer channels than the system has are accepted, and the first ones are
    // then used.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftOrder < 2 || iNumHydrophones < 1 || iNumProjectors < 1 ||
        psEnvironment == nullptr || psSystem == nullptr || iFirstBin < 0 || iLastBin >= iFftOrder / 2 + 1 ||
        iNumBandBins != iLastBin - iFirstBin + 1 || iNumBandBins < 1 || psSystem->iNumHydrophones < iNumHydrophones ||
        psSystem->iNumProjectors < iNumProjectors)
    {
        error("Channel simulation: frameshift, FFT length, band, channel counts, environment or system unusable.");
        return nullptr;
    }
    // 1., 2. The module, its defaults and what it is given.
    tChan* ps = TovixAlgCoreModuleCreate<tChan>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey,
                                                pcDescription);
    // Nothing exists yet that Free could release, so this exit returns directly instead of going
    // through failInit.
    if (ps == nullptr)
        return nullptr;
    char pcPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(pcPrefix, sizeof(pcPrefix), pcParentPrefix, pcKey);
    // The defaults go in before the keys are read, so a null psConfig still leaves a complete set
    // of parameters.
    TovixAlgCoreParamTableSetDefaults(&kTable, ps, iFrameshift, fSampleRate);
    ps->psEnvironment = psEnvironment;
    ps->psSystem = psSystem;
    ps->iFftOrder = iFftOrder;
    ps->iNumBins = iFftOrder / 2 + 1;
    ps->iFirstBin = iFirstBin;
    ps->iLastBin = iLastBin;
    ps->iNumBandBins = iNumBandBins;
    ps->iNumHydrophones = iNumHydrophones;
    ps->iNumProjectors = iNumProjectors;
    // The one frequency at which absorption and surface reflection are evaluated; each path
    // therefore has a single amplitude for the whole band. Halves round upwards: bins 10 and 21
    // give 15.5 and so bin 16.
    ps->iCenterBin = static_cast<T_INT>(std::lround(0.5 * static_cast<double>(iFirstBin + iLastBin)));
    // 3. Keys.
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // 4. Simple and ray-traced simulation exclude each other.
    const bool bAnyTracer = ps->bRayTracingTrTTEnabled || ps->bRayTracingTTREnabled || ps->bRayTracingTrTREnabled;
    // From here on exactly one mode is in force, and bSimpleChannelSimulationEnabled alone tells
    // which. In the ray-traced mode a single tracer may still be off; its pointer then stays null
    // and the paths that need it are left out.
    if (ps->bSimpleChannelSimulationEnabled && bAnyTracer)
    {
        TovixAlgCoreMessage("Simple and complex simulation are enabled! Use the simple simulation.",
                            TOVIX_MESSAGE_WARNING);
        ps->bRayTracingTrTTEnabled = ps->bRayTracingTTREnabled = ps->bRayTracingTrTREnabled = 0;
    }
    else if (!ps->bSimpleChannelSimulationEnabled && !bAnyTracer)
    {
        TovixAlgCoreMessage("Simple and complex simulation are deactivated! Use the simple simulation.",
                            TOVIX_MESSAGE_WARNING);
        ps->bSimpleChannelSimulationEnabled = 1;
    }
    // 5. Profilers.
    ps->psProfilerResponse = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "1",
                                                      "Channel response calculation", iFrameshift, fSampleRate);
    ps->psProfilerSimple = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "2",
                                                    "Channel simulation simple", iFrameshift, fSampleRate);
    // 6. The tracers of the ray-traced simulation.
    struct TracerSetup
    {
        T_BOOL bEnabled;
        tTovixAlgCoreSyssimSonarRayTracing** pps;
        const char* pcKey;
        const char* pcDescription;
        int iStart, iEnd;
        const char* pcFailure;
    };
    const int iTargets = psEnvironment->iMaximumNumberOfTargets;
    // The targets are the receiving end of the first tracer and the transmitting end of the
    // second, which lets an echo be joined over a common target index. Both are sized for the
    // maximum number of targets, since the current number may change from frame to frame.
    const TracerSetup asTracers[3] = {
        {ps->bRayTracingTrTTEnabled, &ps->psRayTracTrTT, "RayTracTrTT", "Ray Taracing transmitter to target",
         iNumProjectors, iTargets, "Initialization of ray tracing(transmitter to target) for sonar system simulation failed!"},
        {ps->bRayTracingTTREnabled, &ps->psRayTracTTR, "RayTracTTR", "Ray Taracing target to receiver", iTargets,
         iNumHydrophones, "Initialization of ray tracing(target to receiver) for sonar system simulation failed!"},
        {ps->bRayTracingTrTREnabled, &ps->psRayTracTrTR, "RayTracTrTR", "Ray Taracing transmitter to receiver",
         iNumProjectors, iNumHydrophones,
         "Initialization of ray tracing(transmitter to receiver) for sonar system simulation failed!"},
    };
    if (!ps->bSimpleChannelSimulationEnabled)
        for (const TracerSetup& t : asTracers)
        {
            if (!t.bEnabled)
                continue;
            *t.pps = TovixAlgCoreSyssimSonarRayTracingInit(ps->psMemManagement, ps->psProfiler, psEnvironment,
                                                           psConfig, t.pcKey, t.pcDescription, pcPrefix, iFrameshift,
                                                           fSampleRate, t.iStart, t.iEnd);
            // The result already sits in ps through t.pps, so failInit also releases the tracers
            // created in earlier passes of this loop.
            if (*t.pps == nullptr)
            {
                error(t.pcFailure);
                return failInit(ps);
            }
        }
    // 9. Sizes (the engine's transform must be N = 2M: the blocks of a path
    // then never wrap).
    const T_FLOAT* pfSize = psEnvironment->pfEnvSize;
    // The length covers twice the diagonal of the box. A box of 10 x 10 x 5 has a diagonal of 15;
    // at a sound speed of 1500 the 30 there and back take 0.02 s, which is 960 samples at 48000
    // Hz.
    const double dDiagonal =
        std::sqrt(double(pfSize[0]) * pfSize[0] + double(pfSize[1]) * pfSize[1] + double(pfSize[2]) * pfSize[2]);
    const double dLength = std::ceil(dDiagonal * 2.0 / double(psEnvironment->fSpeedOfSound) * double(fSampleRate));
    // The division above may already have produced an infinity or a NaN from a zero sound speed.
    // The negated comparisons and the upper limit catch both before the value is cast to an
    // integer, where they would be undefined.
    if (!(psEnvironment->fSpeedOfSound > 0.0f) || !(dLength >= 1.0) || dLength > 1.0e8)
    {
        error("Channel simulation: the environment's size and sound speed give no usable impulse-response length.");
        return failInit(ps);
    }
    ps->iImpulseResponseLength = static_cast<T_INT>(dLength);
    const int M = iFrameshift, N = iFftOrder, L = ps->iImpulseResponseLength;
    // With M = 512, N = 1024 and L = 960 the quotient is -0.125, its ceiling 0 and the count 1. L
    // = 10000 gives 17.53, hence 18 + 1 = 19 blocks. When N = 2M the count drops below 1 as soon
    // as L is no longer than M, which is refused further down.
    ps->iNumBlocks = static_cast<T_INT>(std::ceil(double(L - N) / double(M))) + 1;
    ps->iNumBlocksPerFft = static_cast<T_INT>(std::ceil(double(N) / double(M)));
    // In single precision, as the rows are indexed (N / 0.02 is 51200 there).
    ps->iNumDiracDelays = TovixAlgCoreMathCeil(static_cast<T_FLOAT>(N) / ps->fDeltaSample * 0.5f) + 1;
    // PlacePath relies on this ratio: two blocks per FFT mean that a path falls into exactly one
    // block, with a remaining delay below M. It is checked before the convolution is built, so a
    // wrong FFT order fails early.
    if (N != 2 * M)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Channel simulation: the FFT length %d is not twice the frameshift %d; the responses "
                             "cannot be placed. Set FFT-order to %d!",
                             N, M, 2 * M);
        return failInit(ps);
    }
    if (ps->iNumBlocks < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Channel simulation: an impulse response of %d samples leaves no block of %d samples "
                             "(the box is too small for the FFT length %d).",
                             L, M, N);
        return failInit(ps);
    }
    // 7. The matrix convolution, 8. its engine.
    ps->psConv = TovixAlgCoreCommonConvMatrixInit(ps->psMemManagement, ps->psProfiler, psConfig, "Conv", "Convolution",
                                                  pcPrefix, iFrameshift, fSampleRate, iNumProjectors, iNumHydrophones);
    if (ps->psConv == nullptr)
    {
        error("Initialization of convolution for sonar system simulation failed!");
        return failInit(ps);
    }
    T_INT iEngineFft = 0;
    // This one call answers two questions: whether the active engine has blocks that can be
    // filled, and which length it transforms. The length must equal N, because the delay rows are
    // computed for N points and would mean other delays in a spectrum of another size.
    if (engineSets(ps->psConv, &iEngineFft) == nullptr)
    {
        error("Just Ola and Ols for matrix convolution are usable in sonar system simulation!");
        return failInit(ps);
    }
    if (iEngineFft != N)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Channel simulation: the convolution transforms %d points, not the FFT length %d.",
                             static_cast<int>(iEngineFft), N);
        return failInit(ps);
    }
    // 10. Scratch, delay table, block tables.
    const int iRows = ps->iNumDiracDelays, K = iNumBandBins;
    // Kept in ps because Free has to pass the same row count. An environment without targets still
    // gets one row, so the allocation is not empty.
    ps->iJobTargetRows = TovixAlgCoreAtLeastOne(iTargets);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (alloc1D(&ps->pfTempImpulseresp, L, "pfTempImpulseresp", psMem) != 0 ||
        alloc1D(&ps->pfTempDist, 3, "pfTempDist", psMem) != 0 ||
        alloc1D(&ps->pcDiracDelay, K, "pcDiracDelay", psMem) != 0 ||
        alloc2D(&ps->ppcDiracDelay, iRows, K, "ppcDiracDelay", psMem) != 0 ||
        alloc2D(&ps->ppppcFilter, iNumProjectors, iNumHydrophones, "ppppcFilter", psMem) != 0 ||
        alloc2D(&ps->pppbNonSparseIndicatorFilter, iNumProjectors, iNumHydrophones, "pppbNonSparseIndicatorFilter",
                psMem) != 0 ||
        alloc2D(&ps->ppfJobTxPos, iNumProjectors, 3, "ppfJobTxPos", psMem) != 0 ||
        alloc2D(&ps->ppfJobRxPos, iNumHydrophones, 3, "ppfJobRxPos", psMem) != 0 ||
        alloc2D(&ps->ppfJobTargetPos, ps->iJobTargetRows, 3, "ppfJobTargetPos", psMem) != 0)
        return failInit(ps);
    // The dimensions are stored before the allocation since both handOverSurface and Free use
    // them. Only the ray-traced mode has a job that needs its own copy of the grid.
    if (psEnvironment->psSurface != nullptr && !ps->bSimpleChannelSimulationEnabled)
    {
        ps->iJobSurfaceRows = psEnvironment->psSurface->iRx;
        ps->iJobSurfaceColumns = psEnvironment->psSurface->iRy;
        if (alloc2D(&ps->ppfJobSurface, ps->iJobSurfaceRows, ps->iJobSurfaceColumns, "ppfJobSurface", psMem) != 0)
            return failInit(ps);
    }
    // The two path sets of the ray-traced mode.
    if (!ps->bSimpleChannelSimulationEnabled)
    {
        const int iPairs = iNumProjectors * iNumHydrophones;
        const int iMax = maxPathsPerPair(ps);
        // A negative iMax signals that the count itself did not fit an int. The second test keeps
        // the byte size of a whole path set within 31 bits, which also keeps iPairs * iMax
        // representable for the allocation here and in Free. Zero is allowed, for instance with
        // just one of the two echo tracers on; no path is then ever stored.
        if (iMax < 0 || (iMax > 0 && long(iMax) * iPairs > 0x7fffffffL / long(sizeof(tTovixAlgCoreSyssimSonarChannelPath))))
        {
            error("Channel simulation: the tracers' eigenray counts give too many paths per pair.");
            return failInit(ps);
        }
        ps->iMaxPathsPerPair = iMax;
        // Two sets, so that a trace can fill one while the frames go on placing the other.
        // iPathSlot names the one being placed.
        for (int s = 0; s < 2; ++s)
            if (alloc1D(&ps->apsPaths[s], TovixAlgCoreAtLeastOne(iPairs * iMax), "apsPaths", psMem) != 0 ||
                alloc1D(&ps->apiNumPaths[s], iPairs, "apiNumPaths", psMem) != 0)
                return failInit(ps);
    }
    // 11. Delay rows e^(-j 2 pi k i delta / N) of the band bins.
    const double dStep = -2.0 * 3.14159265358979323846 * double(ps->fDeltaSample) / double(N);
    for (int i = 0; i < iRows; ++i)
        for (int k = 0; k < K; ++k)
        {
            const double a = dStep * double(iFirstBin + k) * double(i);
            ps->ppcDiracDelay[i][k].re = static_cast<T_FLOAT>(std::cos(a));
            ps->ppcDiracDelay[i][k].im = static_cast<T_FLOAT>(std::sin(a));
        }
    // 12. Zero responses of length L: the engine allocates its blocks.
    ps->psConv->psParams->iMaxFilterLength = L;
    for (int o = 0; o < iNumHydrophones; ++o)
        for (int p = 0; p < iNumProjectors; ++p)
            if (TovixAlgCoreCommonConvMatrixSetImpulseResponse(ps->psConv, ps->pfTempImpulseresp, L, p, o) != 0)
            {
                error("Initialization of convolution for sonar system simulation failed!");
                return failInit(ps);
            }
    if (ps->psConv->psConvOla != nullptr)
        TovixAlgCoreCommonConvOlaTakeOverSets(ps->psConv->psConvOla);
    if (ps->psConv->psConvOlsCpu != nullptr)
        TovixAlgCoreCommonConvOlsCpuTakeOverSets(ps->psConv->psConvOlsCpu);
    // Comes after the sets are taken over, because it reads the engine's current sets. The loop
    // below then insists on blocks for each pair once; in later frames a pair without them is
    // merely skipped.
    refreshBlocks(ps);
    for (int p = 0; p < iNumProjectors; ++p)
        for (int o = 0; o < iNumHydrophones; ++o)
            if (ps->ppppcFilter[p][o] == nullptr)
            {
                error("Channel simulation: the convolution has no blocks for every projector and hydrophone.");
                return failInit(ps);
            }
    // 13. The first responses.
    TovixAlgCoreSyssimSonarChannelSimComputeResponses(ps);
    free1D(&ps->pfTempImpulseresp, L, psMem);
    return ps;
}

// Adds one path, an impulse at fDelay samples scaled by cAmplitude, straight into the partitioned
// spectra, without an inverse or forward transform. The flags of the pair have to be cleared
// before the first path of a new response, or the paths are added to the old one. Just the band
// bins are written. The shared scratch pcDiracDelay means that two calls on the same module must
// not overlap.
void TovixAlgCoreSyssimSonarChannelSimPlacePath(tTovixAlgCoreSyssimSonarChannelSim* ps, T_INT iProjector,
                                                T_INT iHydrophone, T_FLOAT fDelay, tTovixAlgCoreComplex cAmplitude)
{
    tTovixAlgCoreComplex** ppcBlocks = ps->ppppcFilter[iProjector][iHydrophone];
    T_BOOL* pbFlags = ps->pppbNonSparseIndicatorFilter[iProjector][iHydrophone];
    // Unusable paths are dropped silently: one NaN or infinity would otherwise spread through a
    // whole block and from there into the output. The negated comparison covers a NaN delay as
    // well.
    if (ppcBlocks == nullptr || !(fDelay >= 0.0f) || !std::isfinite(fDelay) || !std::isfinite(cAmplitude.re) ||
        !std::isfinite(cAmplitude.im))
        return;
    const int M = ps->iFrameshift, N = ps->iFftOrder, P = ps->iNumBlocksPerFft;
    const double d = fDelay;
    const int e = static_cast<int>(d / M);
    // Delays from iNumBlocks * M samples on lie beyond the stored response and are left out.
    if (e >= ps->iNumBlocks)
        return;
    // With N = 2M, P is 2, so s0 and b0 both equal e and the loop runs once. Example for M = 512:
    // a delay of 1300 samples gives e = 2, and the delay left inside block 2 is 1300 - 1024 = 276
    // samples, below N/2 and therefore directly in the table.
    const int s0 = e - P + 2;
    const int b0 = s0 > 0 ? s0 : 0;
    const int w = s0 < 0 ? e : P;
    const int K = ps->iNumBandBins, k0 = ps->iFirstBin;
    for (int b = b0; b <= e; ++b)
    {
        double f = d - double(b) * M;
        int iBlock = b;
        bool bConjugate = false;
        // The table ends at N/2. For an integer bin, a delay f equals the conjugate of the delay N
        // - f, so with N = 1024 a delay of 700 can use the row of 324 with its imaginary part
        // negated.
        if (f > 0.5 * N)
        {
            iBlock = b + w;
            f = double(N) - f;
            bConjugate = true;
        }
        // The delay is rounded to the nearest row, so the error is at most half of fDeltaSample.
        // At 0.02, 276 samples become row 13800. The check below protects the table when rounding
        // or a changed resolution leads outside it.
        const long lRow = std::lround(f / double(ps->fDeltaSample));
        if (lRow < 0 || lRow >= ps->iNumDiracDelays)
            continue;
        const tTovixAlgCoreComplex* pcRow = ps->ppcDiracDelay[lRow];
        tTovixAlgCoreComplex* pcDelay = ps->pcDiracDelay;
        for (int k = 0; k < K; ++k)
        {
            pcDelay[k].re = pcRow[k].re;
            pcDelay[k].im = bConjugate ? -pcRow[k].im : pcRow[k].im;
        }
        // A block already in use gets the path added, a free one set.
        tTovixAlgCoreComplex* pcBins = ppcBlocks[iBlock] + k0;
        const T_FLOAT ar = cAmplitude.re, ai = cAmplitude.im;
        // The flag tells whether the block has been written for the present response. The first
        // path overwrites whatever the spectrum still holds from the frame before, and the
        // following ones sum onto it; this is what allows clearBlocks to leave the spectra alone.
        if (pbFlags[iBlock])
            for (int k = 0; k < K; ++k)
            {
                pcBins[k].re += ar * pcDelay[k].re - ai * pcDelay[k].im;
                pcBins[k].im += ar * pcDelay[k].im + ai * pcDelay[k].re;
            }
        else
        {
            for (int k = 0; k < K; ++k)
            {
                pcBins[k].re = ar * pcDelay[k].re - ai * pcDelay[k].im;
                pcBins[k].im = ar * pcDelay[k].im + ai * pcDelay[k].re;
            }
            pbFlags[iBlock] = 1;
        }
    }
}

namespace
{

bool tracerOn(const tTovixAlgCoreSyssimSonarRayTracing* psTracer)
{
    // A tracer that was not created and one that is switched off are treated alike: it is not run
    // and its old rays are not collected.
    return psTracer != nullptr && TovixAlgCoreFieldLoad(&psTracer->bActive) != 0;
}

tTovixAlgCoreComplex mul(tTovixAlgCoreComplex a, tTovixAlgCoreComplex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Reflection factors of one eigenray (i, j, l) of a tracer multiplied into
// *pcWalls, *pcBottom (complex) and *pfSurface (real).
void reflectionFactors(const tChan* ps, const tTovixAlgCoreSyssimSonarRayTracing* psTracer, int i, int j, int l,
                       tTovixAlgCoreComplex* pcWalls, tTovixAlgCoreComplex* pcBottom, T_FLOAT* pfSurface)
{
    const tTovixAlgCoreSyssimSonarChannelReflections* e = &ps->sJobReflections;
    // One row per eigenray, as this module reads it: [0] spreading factor, [1] travel time, [2]
    // length, [3] bottom hits, [4] surface hits, [5] to [8] hits on the four walls, [9] caustics.
    // The counts are stored as floats and are cast back before use.
    const T_FLOAT* r = psTracer->ppppfPolarEigenAnglesHistory[i][j][l];
    const int iLists = psTracer->iOrderAzimuth + 10;
    const int nBottom = static_cast<int>(r[3]), nSurface = static_cast<int>(r[4]);
    const T_FLOAT* pfBottom = TovixAlgCoreSyssimSonarRayTracingGrazingList(psTracer, i, j, l, 0);
    const T_FLOAT* pfSurf = TovixAlgCoreSyssimSonarRayTracingGrazingList(psTracer, i, j, l, 1);
    // Each bottom hit has its own grazing angle and hence its own factor. The angle lists hold
    // iLists entries, so the second condition stops the reading at their end even when the ray
    // counts more hits.
    for (int n = 0; n < nBottom && n < iLists; ++n)
        *pcBottom = mul(*pcBottom, TovixAlgCoreUwsigproCommonBottomReflection(pfBottom[n], e->iBottomType));
    for (int n = 0; n < nSurface && n < iLists; ++n)
        *pfSurface *= TovixAlgCoreUwsigproCommonSurfaceReflection(
            pfSurf[n], e->fWindSpeed, e->fRoughnessRms, e->fRoughnessMeanAbs, 1500.0f, ps->iCenterBin,
            ps->fSampleRate, ps->iFftOrder, e->iSurfacemodelType);
    // Wall w is paired with column 5 + w, so the order of acWalls in copyJobInputs must match:
    // east, west, north, south. A ray with r[5] = 2 is multiplied by the east coefficient twice.
    for (int w = 0; w < 4; ++w)
        for (int n = 0; n < static_cast<int>(r[5 + w]); ++n)
            *pcWalls = mul(*pcWalls, e->acWalls[w]);
}

// Every block of pair (p, o) empty for the new responses; false when the
// pair has no blocks.
bool clearBlocks(tChan* ps, int p, int o)
{
    T_BOOL* pbFlags = ps->pppbNonSparseIndicatorFilter[p][o];
    if (pbFlags == nullptr)
        return false;
    // Clearing the flags is enough and much cheaper than zeroing the spectra, since PlacePath
    // overwrites a block whose flag is 0. A pair that receives no path afterwards is left with all
    // of these flags at 0.
    for (int b = 0; b < ps->iNumBlocks; ++b)
        pbFlags[b] = 0;
    return true;
}

// A phase of -pi/2 per caustic.
tTovixAlgCoreComplex causticPhase(int n)
{
    static const tTovixAlgCoreComplex acPhase[4] = {{1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}};
    // The double modulo keeps the index in 0 to 3 for negative counts too: n = 5 gives 1, a factor
    // of -j, and n = -1 gives 3, a factor of +j.
    return acPhase[((n % 4) + 4) % 4];
}

// One eigenray of a tracer: pair (i, j), eigenray l.
struct tEigenray
{
    const tTovixAlgCoreSyssimSonarRayTracing* psTracer;
    int i, j, l;
};

// The path along eigenray a (and then b, for a target echo): delay of the
// summed travel times, amplitude of the walls, the bottom, the caustics'
// phase, the surface, the absorption over the summed length and the
// spreading fSpreading.
tTovixAlgCoreSyssimSonarChannelPath eigenrayPath(const tChan* ps, const tEigenray& a, const tEigenray* pb,
                                                 T_FLOAT fSpreading)
{
    tTovixAlgCoreComplex cWalls = {1.0f, 0.0f}, cBottom = {1.0f, 0.0f};
    T_FLOAT fSurface = 1.0f;
    // For an echo the factors of the return ray are multiplied onto those of the outgoing one, and
    // the caustics are added before the phase is taken. Absorption is evaluated once over the
    // whole length instead of per leg.
    const T_FLOAT* ra = a.psTracer->ppppfPolarEigenAnglesHistory[a.i][a.j][a.l];
    reflectionFactors(ps, a.psTracer, a.i, a.j, a.l, &cWalls, &cBottom, &fSurface);
    T_FLOAT fTime = ra[1], fLength = ra[2];
    int n = static_cast<int>(ra[9]);
    if (pb != nullptr)
    {
        const T_FLOAT* rb = pb->psTracer->ppppfPolarEigenAnglesHistory[pb->i][pb->j][pb->l];
        reflectionFactors(ps, pb->psTracer, pb->i, pb->j, pb->l, &cWalls, &cBottom, &fSurface);
        fTime += rb[1];
        fLength += rb[2];
        n += static_cast<int>(rb[9]);
    }
    tTovixAlgCoreComplex cA = mul(cWalls, cBottom);
    if (n != 0)
        cA = mul(cA, causticPhase(n));
    const T_FLOAT fScale = fSurface *
                           TovixAlgCoreUwsigproCommonSeaWaterAbsorption(fLength, ps->iCenterBin, ps->fSampleRate,
                                                                        ps->iFftOrder) *
                           fSpreading;
    cA.re *= fScale;
    cA.im *= fScale;
    // The delay is in samples, as PlacePath expects it: legs of 0.1 s and 0.15 s at 48000 Hz give
    // 12000.
    return {fTime * ps->fSampleRate, cA};
}

// The most paths a pair can have with the tracers as they are allocated.
int maxPathsPerPair(const tChan* ps)
{
    long n = 0;
    // Counts the same combinations that the trace job stores: each outgoing ray with each return
    // ray per target, plus the direct rays. Four targets with 5 rays each way and 5 direct rays
    // give 4 * 5 * 5 + 5 = 105. The allocated limits are used, not the current numbers, so the
    // path sets need not grow at run time.
    if (ps->psRayTracTrTT != nullptr && ps->psRayTracTTR != nullptr)
        n += long(ps->psEnvironment->iMaximumNumberOfTargets) * ps->psRayTracTrTT->iMaxNumPolarEigenrays *
             ps->psRayTracTTR->iMaxNumPolarEigenrays;
    if (ps->psRayTracTrTR != nullptr)
        n += ps->psRayTracTrTR->iMaxNumPolarEigenrays;
    return n > 0x7fffffffL ? -1 : static_cast<int>(n);
}

// The geometry and the reflection settings of this frame, for the job.
void copyJobInputs(tChan* ps)
{
    // Call this only while no job is pending, because a running job reads these very buffers.
    // After it the job no longer needs the environment for positions or reflection settings, which
    // may change while it runs.
    const tTovixAlgCoreSyssimSonarEnvironment* e = ps->psEnvironment;
    for (int p = 0; p < ps->iNumProjectors; ++p)
        TovixPalCopy1DFloat(ps->psSystem->ppfTxArrayPos[p], ps->ppfJobTxPos[p], 3);
    for (int o = 0; o < ps->iNumHydrophones; ++o)
        TovixPalCopy1DFloat(ps->psSystem->ppfRxArrayPos[o], ps->ppfJobRxPos[o], 3);
    int iTargets = TovixAlgCoreFieldLoad(&e->iNumberOfTargets);
    if (iTargets > e->iMaximumNumberOfTargets)
        iTargets = e->iMaximumNumberOfTargets;
    int t = 0;
    // Copying stops at the first empty slot, so that rows 0 to iJobTargets - 1 are filled without
    // gaps: with slots 0 and 1 set and slot 2 empty, iJobTargets is 2.
    for (; t < iTargets && e->ppsTargets[t] != nullptr; ++t)
        TovixPalCopy1DFloat(e->ppsTargets[t]->pfCurrPos, ps->ppfJobTargetPos[t], 3);
    ps->iJobTargets = t;
    tTovixAlgCoreSyssimSonarChannelReflections* r = &ps->sJobReflections;
    r->iBottomType = TovixAlgCoreFieldLoad(&e->iBottomType);
    r->iSurfacemodelType = TovixAlgCoreFieldLoad(&e->iSurfacemodelType);
    r->fWindSpeed = TovixAlgCoreFieldLoad(&e->sFrame.fWindSpeed);
    r->fRoughnessRms = e->fSurfaceRoughnessRms;
    r->fRoughnessMeanAbs = e->fSurfaceRoughnessMeanAbs;
    r->acWalls[0] = e->cReflectionCoeffEast;
    r->acWalls[1] = e->cReflectionCoeffWest;
    r->acWalls[2] = e->cReflectionCoeffNorth;
    r->acWalls[3] = e->cReflectionCoeffSouth;
}

// The set the finished job wrote becomes the front one.
void takeOverJob(tChan* ps)
{
    // The caller must know that the job has finished; from here on the former front set is the one
    // the next trace overwrites. Nothing is copied, just the slot index flips.
    ps->iPathSlot = 1 - ps->iPathSlot;
    ps->iPlacedFrame = ps->iJobFrame;
    ps->bJobPending = 0;
}

// Places the front path set into the block spectra.
void placePaths(tChan* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfilerResponse);
    const int s = ps->iPathSlot;
    for (int p = 0; p < ps->iNumProjectors; ++p)
        for (int o = 0; o < ps->iNumHydrophones; ++o)
        {
            // The whole response is rebuilt even when no new trace has arrived, because
            // refreshBlocks may have pointed the tables at other rows since the last frame.
            if (!clearBlocks(ps, p, o))
                continue;
            const int iPair = p * ps->iNumHydrophones + o;
            // The sets are flat, with iMaxPathsPerPair entries reserved per pair. With 2
            // hydrophones and 105 paths, projector 1 and hydrophone 0 form pair 2, starting at
            // entry 210.
            const tTovixAlgCoreSyssimSonarChannelPath* psPath =
                ps->apsPaths[s] + static_cast<long>(iPair) * ps->iMaxPathsPerPair;
            for (int n = 0; n < ps->apiNumPaths[s][iPair]; ++n)
                TovixAlgCoreSyssimSonarChannelSimPlacePath(ps, p, o, psPath[n].fDelay, psPath[n].cAmplitude);
        }
}

// What the tracers of a job read of the surface: at depth 0 while it is
// off, else a copy of this frame's grid and threshold (the frames go on
// rewriting the grids while the job runs).  A trace on this thread reads
// the environment itself.
void handOverSurface(tChan* ps, bool bJob)
{
    const tTovixAlgCoreSyssimSonarEnvironment* e = ps->psEnvironment;
    const bool bSurface = TovixAlgCoreFieldLoad(&e->sFrame.bSurface) && e->psSurface != nullptr &&
                          e->psSurface->ppfCurrentSurface != nullptr && ps->ppfJobSurface != nullptr;
    if (bJob && bSurface)
        for (int x = 0; x < ps->iJobSurfaceRows; ++x)
            TovixPalCopy1DFloat(e->psSurface->ppfCurrentSurface[x], ps->ppfJobSurface[x], ps->iJobSurfaceColumns);
    for (tTovixAlgCoreSyssimSonarRayTracing* psTracer : {ps->psRayTracTrTT, ps->psRayTracTTR, ps->psRayTracTrTR})
        if (psTracer != nullptr)
        {
            // A job gets either the copied grid or the order to trace without a surface, so that
            // it does not turn to the live grid. On the calling thread both stay unset. The values
            // are written in each run, as those of the previous one would otherwise still apply,
            // and no job may be pending meanwhile.
            psTracer->bSurfaceOffForRun = bJob && !bSurface ? 1 : 0;
            psTracer->ppfSurfaceForRun = bJob && bSurface ? ps->ppfJobSurface : nullptr;
            psTracer->iSurfaceRowsForRun = ps->iJobSurfaceRows;
            psTracer->iSurfaceColumnsForRun = ps->iJobSurfaceColumns;
            psTracer->fSurfaceThresholdForRun = TovixAlgCoreFieldLoad(&e->sFrame.fSurfaceThreshold);
        }
}

// The ray-traced responses.  The tracers run in every k-th computation
// (as a job when bOnPool and a pool is published); the front path set is
// placed in every one.
void computeRayTracedResponses(tChan* ps, bool bOnPool)
{
    // Polls without waiting, so a slow trace does not hold up the frame; until it is done the
    // older paths are simply placed again.
    if (ps->bJobPending && TovixAlgCoreJobmanIsDone(ps->sJob))
        takeOverJob(ps);
    // The request is remembered in bTraceDue instead of being acted on at once: if the previous
    // job is still running in a due frame, the new trace starts in the first call after it has
    // finished. With an interval of 3 the counter runs 0, 1, 2, 0 and a trace falls due at each 0.
    if (ps->iResponseCount % ps->iRayTracingFrameInterval == 0)
        ps->bTraceDue = 1;
    ++ps->iResponseCount;
    // Resetting keeps the counter from growing without end. The comparison is >= so that it also
    // recovers when the interval is made smaller between two calls.
    if (ps->iResponseCount >= ps->iRayTracingFrameInterval)
        ps->iResponseCount = 0;
    if (ps->bTraceDue && !ps->bJobPending)
    {
        ps->bTraceDue = 0;
        // The inputs and the surface must be complete before the job is submitted, since it may
        // start at once on another thread. The frame number is noted with them and becomes
        // iPlacedFrame when the result is taken over.
        copyJobInputs(ps);
        ps->iJobFrame = ps->iFrameCount;
        const int iBack = 1 - ps->iPathSlot;
        const bool bJob = bOnPool;
        handOverSurface(ps, bJob);
        if (bJob)
        {
            ps->sJob = TovixAlgCoreJobmanAddJob(&TovixAlgCoreSyssimSonarChannelSimTraceJob, ps, iBack, false);
            ps->bJobPending = 1;
            // Without a pool the job has run inside the submission.
            if (ps->sJob.psRecord == nullptr)
                takeOverJob(ps);
        }
        else
        {
            // The new paths are placed in this same call, whereas those of a job still running on
            // the pool appear in a later one.
            TovixAlgCoreSyssimSonarChannelSimTraceJob(ps, iBack);
            takeOverJob(ps);
        }
    }
    placePaths(ps);
    ++ps->iFrameCount;
}

int computeResponses(tChan* ps, bool bOnPool)
{
    if (!ps->bSimpleChannelSimulationEnabled)
    {
        computeRayTracedResponses(ps, bOnPool);
        return 0;
    }
    // The simple mode knows one path per target, from projector to target to hydrophone. It has no
    // direct path and no reflections, and it works on the live positions because everything
    // happens on this thread.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfilerSimple);
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = ps->psEnvironment;
    const T_FLOAT c = psEnv->fSpeedOfSound;
    const int iTargets = TovixAlgCoreFieldLoad(&psEnv->iNumberOfTargets);
    for (int o = 0; o < ps->iNumHydrophones; ++o)
        for (int p = 0; p < ps->iNumProjectors; ++p)
        {
            if (!clearBlocks(ps, p, o))
                continue;
            const T_FLOAT* pfProj = ps->psSystem->ppfTxArrayPos[p];
            const T_FLOAT* pfHyd = ps->psSystem->ppfRxArrayPos[o];
            for (int t = 0; t < iTargets && t < psEnv->iMaximumNumberOfTargets; ++t)
            {
                const tTovixAlgCoreSyssimSonarTarget* psTarget = psEnv->ppsTargets[t];
                if (psTarget == nullptr)
                    continue;
                const T_FLOAT fLength = distance(pfProj, psTarget->pfCurrPos, ps->pfTempDist) +
                                        distance(pfHyd, psTarget->pfCurrPos, ps->pfTempDist);
                // Excludes the case where projector, target and hydrophone coincide, which would
                // divide by zero below, as well as positions that are not finite and an unusable
                // sound speed.
                if (!(fLength > 0.0f) || !std::isfinite(fLength) || !(c > 0.0f))
                    continue;
                const T_FLOAT fAlpha = TovixAlgCoreUwsigproCommonSeaWaterAbsorption(fLength, ps->iCenterBin,
                                                                                   ps->fSampleRate, ps->iFftOrder);
                const tTovixAlgCoreComplex cAmplitude = {fAlpha / fLength, 0.0f};
                // Example: legs of 30 and 45 at a sound speed of 1500 take 0.05 s, that is 2400
                // samples at 48000 Hz. With M = 512 the path goes into block 4 with 352 samples
                // left, and its amplitude is the absorption divided by 75.
                TovixAlgCoreSyssimSonarChannelSimPlacePath(ps, p, o, fLength / c * ps->fSampleRate, cAmplitude);
            }
        }
    return 0;
}

}  // namespace

void TovixAlgCoreSyssimSonarChannelSimTraceJob(void* pvChannel, int iSlot)
{
    // May run on a pool thread while the frames continue. It therefore reads the copied inputs and
    // writes only path set iSlot, which must be the back one; the block spectra are left to
    // placePaths on the calling thread.
    tChan* ps = static_cast<tChan*>(pvChannel);
    tTovixAlgCoreSyssimSonarRayTracing* psTT = ps->psRayTracTrTT;
    tTovixAlgCoreSyssimSonarRayTracing* psTR = ps->psRayTracTTR;
    tTovixAlgCoreSyssimSonarRayTracing* psD = ps->psRayTracTrTR;
    // The switches are read once, so the same decision governs running a tracer and collecting its
    // rays. Otherwise a switch changed during the job could mix in rays of an earlier trace.
    const bool bTT = tracerOn(psTT), bTR = tracerOn(psTR), bD = tracerOn(psD);
    const int iTargets = ps->iJobTargets;
    if (bTT)
        TovixAlgCoreSyssimSonarRayTracingProcess(psTT, ps->ppfJobTxPos, ps->ppfJobTargetPos, nullptr, nullptr,
                                                 ps->iNumProjectors, iTargets);
    if (bTR)
        TovixAlgCoreSyssimSonarRayTracingProcess(psTR, ps->ppfJobTargetPos, ps->ppfJobRxPos, nullptr, nullptr,
                                                 iTargets, ps->iNumHydrophones);
    if (bD)
        TovixAlgCoreSyssimSonarRayTracingProcess(psD, ps->ppfJobTxPos, ps->ppfJobRxPos, nullptr, nullptr,
                                                 ps->iNumProjectors, ps->iNumHydrophones);
    const int iMax = ps->iMaxPathsPerPair;
    for (int p = 0; p < ps->iNumProjectors; ++p)
        for (int o = 0; o < ps->iNumHydrophones; ++o)
        {
            const int iPair = p * ps->iNumHydrophones + o;
            tTovixAlgCoreSyssimSonarChannelPath* psPath = ps->apsPaths[iSlot] + static_cast<long>(iPair) * iMax;
            int n = 0;
            // An echo needs both legs, so with one of the two tracers off there are no echoes,
            // just the direct rays if that tracer is on. The bound on t keeps to the targets that
            // both tracers have really processed.
            if (bTT && bTR)
                for (int t = 0; t < iTargets && t < psTT->iCurrNumRec && t < psTR->iCurrNumTrans; ++t)
                    for (int l = 0; l < psTR->ppiNumPolarEigenAngles[t][o]; ++l)
                        for (int m = 0; m < psTT->ppiNumPolarEigenAngles[p][t] && n < iMax; ++m)
                        {
                            const T_FLOAT* r1 = psTT->ppppfPolarEigenAnglesHistory[p][t][m];
                            const T_FLOAT* r2 = psTR->ppppfPolarEigenAnglesHistory[t][o][l];
                            // Joins the spreading of the two legs as if their reciprocals were
                            // distances: factors of 1/20 and 1/5 give 20 + 5 = 25 and so 1/25.
                            // That matches the division by the total length in the simple mode. A
                            // factor of 0 makes the sum infinite, and the pair of rays is skipped.
                            const T_FLOAT fDen = 1.0f / r1[0] + 1.0f / r2[0];
                            if (!(fDen > 0.0f) || !std::isfinite(fDen))
                                continue;
                            const tEigenray sOut = {psTT, p, t, m}, sBack = {psTR, t, o, l};
                            psPath[n++] = eigenrayPath(ps, sOut, &sBack, 1.0f / fDen);
                        }
            if (bD && p < psD->iCurrNumTrans && o < psD->iCurrNumRec)
                for (int l = 0; l < psD->ppiNumPolarEigenAngles[p][o] && n < iMax; ++l)
                {
                    const tEigenray sDirect = {psD, p, o, l};
                    psPath[n++] = eigenrayPath(ps, sDirect, nullptr, psD->ppppfPolarEigenAnglesHistory[p][o][l][0]);
                }
            // Written for each pair, also when it is 0; otherwise the count of an earlier trace in
            // this slot would bring its old paths back.
            ps->apiNumPaths[iSlot][iPair] = n;
        }
}

int TovixAlgCoreSyssimSonarChannelSimFinishJob(tTovixAlgCoreSyssimSonarChannelSim* ps)
{
    // Waits for a pending job and keeps its result: the paths become the front set. Anything that
    // resets or releases the buffers, or traces on the calling thread, has to come through here
    // first, because the job uses the same tracers and inputs.
    if (ps->bJobPending)
    {
        TovixAlgCoreJobmanWait(ps->sJob);
        takeOverJob(ps);
    }
    ps->sJob = tTovixAlgCoreJob{nullptr, 0};
    return 0;
}

int TovixAlgCoreSyssimSonarChannelSimComputeResponses(tTovixAlgCoreSyssimSonarChannelSim* ps)
{
    // With no job left pending, a trace that is due can run on this thread straight away. In
    // between the due calls the front paths are just placed again, including those of the job
    // finished here.
    TovixAlgCoreSyssimSonarChannelSimFinishJob(ps);
    return computeResponses(ps, false);
}

float TovixAlgCoreSyssimSonarChannelSimProcess(tTovixAlgCoreSyssimSonarChannelSim* ps, T_FLOAT** ppfHydrophones,
                                               T_FLOAT** ppfProjectors, T_FLOAT**)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    // The responses of the previous frame, then those for the next one (on
    // the engine's rows as they are after this frame).
    TovixAlgCoreCommonConvMatrixProcess(ps->psConv, ppfProjectors, ppfHydrophones);
    refreshBlocks(ps);
    computeResponses(ps, true);
    return TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreSyssimSonarChannelSimReset(tTovixAlgCoreSyssimSonarChannelSim* ps)
{
    TovixAlgCoreSyssimSonarChannelSimFinishJob(ps);
    ps->iFrameCount = 0;
    for (int p = 0; p < ps->iNumProjectors; ++p)
        for (int o = 0; o < ps->iNumHydrophones; ++o)
        {
            tTovixAlgCoreComplex** ppcBlocks = ps->ppppcFilter[p][o];
            T_BOOL* pbFlags = ps->pppbNonSparseIndicatorFilter[p][o];
            if (ppcBlocks == nullptr)
                continue;
            // Here the spectra are zeroed as well as the flags, over all iNumBins and not just the
            // band, so that nothing of the old channel is left in these blocks.
            for (int b = 0; b < ps->iNumBlocks; ++b)
            {
                TovixPalSet1DComplexToZero(ppcBlocks[b], ps->iNumBins);
                pbFlags[b] = 0;
            }
        }
    return TovixAlgCoreCommonConvMatrixReset(ps->psConv);
}

int TovixAlgCoreSyssimSonarChannelSimFree(tTovixAlgCoreSyssimSonarChannelSim* ps)
{
    if (ps == nullptr)
        return 0;
    // Must come first: a job still running would go on using the tracers and path sets released
    // below.
    TovixAlgCoreSyssimSonarChannelSimFinishJob(ps);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int iPairs = ps->iNumProjectors * ps->iNumHydrophones;
    for (int s = 0; s < 2; ++s)
    {
        // The sizes repeat the expressions used at allocation, including the minimum of one
        // element. If Init failed before iMaxPathsPerPair was set, there is no path set to match.
        free1D(&ps->apsPaths[s], TovixAlgCoreAtLeastOne(iPairs * ps->iMaxPathsPerPair), psMem);
        free1D(&ps->apiNumPaths[s], iPairs, psMem);
    }
    free2D(&ps->ppfJobTxPos, ps->iNumProjectors, 3, psMem);
    free2D(&ps->ppfJobRxPos, ps->iNumHydrophones, 3, psMem);
    free2D(&ps->ppfJobTargetPos, ps->iJobTargetRows, 3, psMem);
    free2D(&ps->ppfJobSurface, ps->iJobSurfaceRows, ps->iJobSurfaceColumns, psMem);
    free2D(&ps->ppcDiracDelay, ps->iNumDiracDelays, ps->iNumBandBins, psMem);
    tTovixAlgCoreSyssimSonarRayTracing** appsTracers[] = {&ps->psRayTracTrTT, &ps->psRayTracTTR, &ps->psRayTracTrTR};
    for (tTovixAlgCoreSyssimSonarRayTracing** pp : appsTracers)
        if (*pp != nullptr)
        {
            const int r = TovixAlgCoreSyssimSonarRayTracingDeinit(*pp);
            *pp = nullptr;
            // A failing tracer ends the release here and its code goes to the caller. The pointer
            // is cleared beforehand, so the tracer is not released a second time.
            if (r != 0)
            {
                TovixAlgCoreModuleAbandon(&kType, ps);
                return r;
            }
        }
    free1D(&ps->pfTempDist, 3, psMem);
    free1D(&ps->pcDiracDelay, ps->iNumBandBins, psMem);
    free1D(&ps->pfTempImpulseresp, ps->iImpulseResponseLength, psMem);
    // Releases the pointer tables alone. The rows they point to belong to the convolution, which
    // is freed right after them.
    free2D(&ps->ppppcFilter, ps->iNumProjectors, ps->iNumHydrophones, psMem);
    free2D(&ps->pppbNonSparseIndicatorFilter, ps->iNumProjectors, ps->iNumHydrophones, psMem);
    if (ps->psConv != nullptr)
    {
        const int r = TovixAlgCoreCommonConvMatrixFree(ps->psConv);
        ps->psConv = nullptr;
        if (r != 0)
        {
            TovixAlgCoreModuleAbandon(&kType, ps);
            return r;
        }
    }
    tTovixAlgCoreProfiler** apps[] = {&ps->psProfilerResponse, &ps->psProfilerSimple};
    for (tTovixAlgCoreProfiler** pp : apps)
        if (*pp != nullptr)
        {
            TovixAlgCoreProfilerDeinit(*pp, psMem);
            *pp = nullptr;
        }
    // Comes last, since the calls above still use ps and its memory management.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
