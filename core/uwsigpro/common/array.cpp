/*
 * Reads an array setup from a configuration list, or takes built-in values without one, and turns
 * it into element coordinates for a linear or circular array. The init function creates the module
 * and lets buildSetup fill its Params; the free function undoes a complete or a partly built
 * setup. Shadowing weights are a separate step after init and can be recomputed for another beam
 * count. The last three functions work on caller-supplied arrays: positions become delays in
 * samples, delays become complex weights per bin, and weighted spectra are summed per element.
 */
#include "core/uwsigpro/common/array.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreUwsigproCommonArray tArray;
typedef tTovixAlgCoreUwsigproCommonArrayParams tParams;
typedef tTovixAlgCoreUwsigproCommonUlaParams tUla;
typedef tTovixAlgCoreUwsigproCommonCircArrayParams tCirc;

const int kMaxDims = TOVIX_UWSIGPRO_ARRAY_MAX_DIMENSIONS;
const double kPi = 3.14159265358979323846;

// "CenterX", "CenterY", "CenterZ" (and the axis keys): one letter per
// coordinate.
int axisKeyParts(const void*, int iRow, int, const char** ppcNames, int*)
{
    static const char* const kAxis[kMaxDims] = {"X", "Y", "Z"};
    // Rows 0 to 2 have a letter; outside them the result is -1 and ppcNames stays untouched.
    if (iRow < 0 || iRow >= kMaxDims)
        return -1;
    ppcNames[0] = kAxis[iRow];
    return 0;
}

// Only reports: the result is true for an out-of-range value too. The limit itself is applied in
// buildSetup, which clamps the stored count to 1..3 before the arrays that depend on it are set
// up.
bool checkDimensions(const tTovixAlgCoreParam*, const char*, const char*, double dValue, double)
{
    if (dValue < 1.0 || dValue > double(kMaxDims))
        TovixAlgCoreMessage("Number of dimensions not supported currently set to range - one to three", 3);
    return true;
}

// Read in this order (see TovixAlgCoreUwsigproCommonArrayParamsInit); the
// keys take the setup's key in front ("RxBfArrayType").  The circular
// array's extent is also accepted as "CaAngularExtend", the spelling older
// files carry.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tParams, iNumDimensions, "Dimensions").byDefault(2).range(1, kMaxDims).ownerChecks(checkDimensions),
    TOVIX_PARAM(tParams, eArrayType, "ArrayType").byDefault(0).range(0, 1).ownerChecks(),
    TOVIX_PARAM_ARRAY(tParams, pfCenter, "Center%s", ps->iNumDimensions).keyParts(axisKeyParts).byDefault(0).unit("m"),
    TOVIX_PARAM_CHILD(tParams, ptCircArrayParams, fRadius, "CaRadius").byDefault(0.29).unit("m"),
    TOVIX_PARAM_CHILD(tParams, ptCircArrayParams, iAngularExtend, "CircularArrayAngularExtend")
        .alias("CaAngularExtend")
        .byDefault(360)
        .unit("degrees"),
    TOVIX_PARAM_CHILD_ARRAY(tParams, ptULAParams, pfDir, "UlaDirection%s", ps->iNumDimensions).keyParts(axisKeyParts),
    TOVIX_PARAM_CHILD(tParams, ptULAParams, fInterStaveDistance, "UlaInterStaveDistance").unit("m"),
    TOVIX_PARAM(tParams, bShadowingActive, "ShadowingActive").byDefault(0),
    TOVIX_PARAM(tParams, fShadowingAngularExtend, "ShadowingAngularExtend").byDefault(150).unit("degrees"),
    TOVIX_PARAM(tParams, eShadowingWindowType, "ShadowingWindowType").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Array setup", kSettings);

// Rows of kSettings.
enum
{
    // These values index kSettings in readEntry, so the order here must match the table row by
    // row. A row inserted in one place only would make buildSetup read a different setting from
    // the one it names.
    kDimensions,
    kArrayType,
    kCenter,
    kRadius,
    kExtend,
    kDirection,
    kSpacing,
    kShadowingActive,
    kShadowingExtend,
    kShadowingWindow
};

void readEntry(int iRow, tParams* p, const char* pcPrefix, const tTovixAlgCoreConfig* psList, tArray*)
{
    TovixAlgCoreParamRead(&kSettings[iRow], p, pcPrefix, psList, 1, 1.0f);
}

// Starts the linear array along the first axis with the given spacing. A failure of the second
// allocation leaves the struct in place; freeUla copes with that half-built state.
int newUla(tParams* p, tTovixAlgCoreMemManagement* psMem, T_FLOAT fSpacing)
{
    if (TovixAlgCoreMemmanAlloc0D(&p->ptULAParams, int(sizeof(tUla)), "Params.ptULAParams", psMem) != 0)
        return 1;
    p->ptULAParams->fInterStaveDistance = fSpacing;
    if (TovixAlgCoreMemmanAlloc1D(&p->ptULAParams->pfDir, kMaxDims, int(sizeof(T_FLOAT)), "Params.ptULAParams->pfDir",
                                  psMem) != 0)
        return 1;
    for (int i = 0; i < kMaxDims; ++i)
        p->ptULAParams->pfDir[i] = i == 0 ? 1.0f : 0.0f;
    return 0;
}

// The direction vector goes first because its pointer lives inside the struct freed after it.
void freeUla(tParams* p, tTovixAlgCoreMemManagement* psMem)
{
    if (p->ptULAParams == nullptr)
        return;
    if (p->ptULAParams->pfDir != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&p->ptULAParams->pfDir), kMaxDims, int(sizeof(T_FLOAT)),
                                 psMem);
    TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&p->ptULAParams), int(sizeof(tUla)), psMem);
}

// The vector has kMaxDims entries whatever iNumDimensions says, so freeCenter can pass the same
// size even though the dimension count is read between the two calls.
int newCenter(tParams* p, tTovixAlgCoreMemManagement* psMem)
{
    if (TovixAlgCoreMemmanAlloc1D(&p->pfCenter, kMaxDims, int(sizeof(T_FLOAT)), "Params.pfCenter", psMem) != 0)
        return 1;
    for (int i = 0; i < kMaxDims; ++i)
        p->pfCenter[i] = 0.0f;
    return 0;
}

void freeCenter(tParams* p, tTovixAlgCoreMemManagement* psMem)
{
    if (p->pfCenter != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&p->pfCenter), kMaxDims, int(sizeof(T_FLOAT)), psMem);
}

// Fills ppfElementPositions[dimension][element]. It needs the centre, and either the angles of the
// circular array or the axis and spacing of the linear one.
void computePositions(tParams* p)
{
    const int N = p->iNumElements, dims = p->iNumDimensions;
    if (p->eArrayType == TOVIX_UWSIGPRO_ARRAY_CIRCULAR)
    {
        const tCirc* c = p->ptCircArrayParams;
        for (int i = 0; i < N; ++i)
        {
            const double phi = c->pfArrayAngularPos[i];
            for (int k = 0; k < dims; ++k)
            {
                // The circle lies in the plane of the first two coordinates; a third coordinate
                // stays at the centre's value, and with one dimension only the cosine part
                // remains.
                double v = p->pfCenter[k];
                if (k == 0)
                    v += c->fRadius * std::cos(phi);
                else if (k == 1)
                    v += c->fRadius * std::sin(phi);
                p->ppfElementPositions[k][i] = T_FLOAT(v);
            }
        }
        return;
    }
    // Linear: c + (i - (N - 1) / 2) d u with u the unit axis.
    const T_FLOAT* pfDir = p->ptULAParams->pfDir;
    // Only the dimensions in use count towards the length. With two dimensions a direction of (0,
    // 0, 1) therefore has length 0 and falls back to the first axis, as a non-finite length does.
    double norm = 0.0;
    for (int k = 0; k < dims; ++k)
        norm += double(pfDir[k]) * pfDir[k];
    norm = std::sqrt(norm);
    double u[kMaxDims] = {1.0, 0.0, 0.0};
    if (norm > 0.0 && std::isfinite(norm))
        for (int k = 0; k < dims; ++k)
            u[k] = pfDir[k] / norm;
    else
        TovixAlgCoreMessage("The array axis has no length; the array lies along the first axis.", 2);
    const double d = p->ptULAParams->fInterStaveDistance;
    for (int i = 0; i < N; ++i)
    {
        // Offsets are symmetric about the centre: 4 elements with d = 0.3 lie at -0.45, -0.15,
        // 0.15 and 0.45, and with an odd count the middle element lies on the centre itself.
        const double off = (double(i) - double(N - 1) / 2.0) * d;
        for (int k = 0; k < dims; ++k)
            p->ppfElementPositions[k][i] = T_FLOAT(p->pfCenter[k] + off * u[k]);
    }
}

// Returns 1 at the first failure without releasing what it has allocated so far; the init function
// hands the partly built record to the free function for that.
int buildSetup(tArray* ps, const tTovixAlgCoreConfig* psList, const char* pcKey, T_INT iNumBeams, T_INT iNumElements)
{
    tParams* p = &ps->Params;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    p->iNumBeams = iNumBeams;
    p->iNumElements = iNumElements;
    p->iNumDimensions = 2;
    p->eArrayType = TOVIX_UWSIGPRO_ARRAY_ULA;
    p->bShadowingActive = 0;
    p->eShadowingWindowType = 0;
    p->fShadowingAngularExtend = 150.0f;
    if (newCenter(p, psMem) != 0 || newUla(p, psMem, 0.03f) != 0)
        return 1;
    if (TovixAlgCoreMemmanAlloc0D(&p->ptCircArrayParams, int(sizeof(tCirc)), "Params.ptCircArrayParams", psMem) != 0)
        return 1;
    p->ptCircArrayParams->iAngularExtend = 360;
    p->ptCircArrayParams->fRadius = 0.29f;
    if (psList != nullptr)
    {
        // The built-in centre and linear setup are dropped so that both start afresh for the
        // values read. The linear part is rebuilt only if the type read is not circular.
        freeCenter(p, psMem);
        freeUla(p, psMem);
        readEntry(kDimensions, p, pcKey, psList, ps);
        // The clamped count is the row count of the position matrix and the loop limit over the
        // three-entry vectors, so it has to be within 1..3 from here on.
        if (p->iNumDimensions < 1)
            p->iNumDimensions = 1;
        if (p->iNumDimensions > kMaxDims)
            p->iNumDimensions = kMaxDims;
        readEntry(kArrayType, p, pcKey, psList, ps);
        if (p->eArrayType != TOVIX_UWSIGPRO_ARRAY_ULA && p->eArrayType != TOVIX_UWSIGPRO_ARRAY_CIRCULAR)
            TovixAlgCoreMessage("Array type not supported!", 3);
        if (newCenter(p, psMem) != 0)
            return 1;
        readEntry(kCenter, p, pcKey, psList, ps);
        if (p->eArrayType == TOVIX_UWSIGPRO_ARRAY_CIRCULAR)
        {
            readEntry(kRadius, p, pcKey, psList, ps);
            readEntry(kExtend, p, pcKey, psList, ps);
        }
        else
        {
            // The table gives direction and spacing no default, so newUla sets starting values
            // before they are read. The spacing starts at 0.3 here, not at the 0.03 used without a
            // list.
            if (newUla(p, psMem, 0.3f) != 0)
                return 1;
            readEntry(kDirection, p, pcKey, psList, ps);
            readEntry(kSpacing, p, pcKey, psList, ps);
        }
        readEntry(kShadowingActive, p, pcKey, psList, ps);
        readEntry(kShadowingExtend, p, pcKey, psList, ps);
        readEntry(kShadowingWindow, p, pcKey, psList, ps);
    }
    // The free functions take the matrix sizes from these copies, so a later change of the working
    // counts cannot make them disagree with what was allocated.
    p->iAllocDimensions = p->iNumDimensions;
    p->iAllocElements = p->iNumElements;
    if (TovixAlgCoreMemmanAlloc2D(&p->ppfElementPositions, p->iNumDimensions, p->iNumElements, int(sizeof(T_FLOAT)),
                                  "Params.ppfElementPositions", psMem) != 0)
        return 1;
    tCirc* c = p->ptCircArrayParams;
    if (TovixAlgCoreMemmanAlloc1D(&c->pfArrayAngularPos, p->iNumElements, int(sizeof(T_FLOAT)),
                                  "Params.ptCircArrayParams->pfArrayAngularPos", psMem) != 0)
        return 1;
    if (p->eArrayType == TOVIX_UWSIGPRO_ARRAY_CIRCULAR)
    {
        // The extent is divided by the element count, not by the count minus one, so a full circle
        // does not place two elements on one spot. With 360 degrees and 4 elements the step is 90
        // degrees, and the angles are 0, 90, 180 and 270 from the start angle.
        c->fAngularStep = T_FLOAT(float(c->iAngularExtend) / float(p->iNumElements) / 180.0f * float(kPi));
        for (int i = 0; i < p->iNumElements; ++i)
            c->pfArrayAngularPos[i] = c->fStartAngle + float(i) * c->fAngularStep;
    }
    else if (p->eArrayType != TOVIX_UWSIGPRO_ARRAY_ULA || p->ptULAParams == nullptr)
        return 1;
    // Reached only with a supported type: an unknown one got just a message when it was read, and
    // the branch above ends the setup with 1.
    computePositions(p);
    p->ppfElementShadowing = nullptr;
    return 0;
}

// Uses iAllocBeams, the beam count at allocation, because iNumBeams may have changed since.
void freeShadowing(tParams* p, tTovixAlgCoreMemManagement* psMem)
{
    if (p->ppfElementShadowing != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&p->ppfElementShadowing), p->iAllocBeams,
                                 p->iAllocElements, int(sizeof(T_FLOAT)), psMem);
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUwsigproCommonArrayParamTable()
{
    return &kSettingsTable;
}

tTovixAlgCoreUwsigproCommonArray* TovixAlgCoreUwsigproCommonArrayParamsInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psList,
    const char* pcKey, const char* pcLongName, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumBeams,
    T_INT iNumElements)
{
    TovixAlgCoreMessage("Initialization of the array parameters module...", 0);
    // At least one element is required, since the angular step divides by the count. Zero beams
    // are accepted here, because no matrix is sized by beams until the shadowing is determined.
    if (iNumElements < 1 || iNumBeams < 0)
        return nullptr;
    void* pv = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    if (TovixAlgCoreModuleInit(&pv, &psMem, psMemParent, psProfilerParent != nullptr ? &psProfiler : nullptr,
                               psProfilerParent, int(sizeof(tArray)), pcKey, pcLongName, iFrameshift,
                               fSampleRate) != 0 ||
        pv == nullptr)
    {
        // A failed module init may already have created the memory context, which is then taken
        // down here.
        if (psMem != nullptr)
            TovixAlgCoreModuleDeinit(&pv, int(sizeof(tArray)), psMem, psProfiler);
        return nullptr;
    }
    tArray* ps = static_cast<tArray*>(pv);
    // Both must be stored before buildSetup runs: it allocates through this context, and the free
    // function reads them from the record if the setup fails.
    ps->psMemManagement = psMem;
    ps->psProfiler = psProfiler;
    if (buildSetup(ps, psList, pcKey, iNumBeams, iNumElements) != 0)
    {
        TovixAlgCoreUwsigproCommonArrayParamsFree(ps);
        return nullptr;
    }
    return ps;
}

// Accepts null and partly built records, checking the pointers before releasing what they refer
// to. The module record goes last because it holds Params and the profiler pointer.
int TovixAlgCoreUwsigproCommonArrayParamsFree(tTovixAlgCoreUwsigproCommonArray* ps)
{
    if (ps == nullptr)
        return 0;
    tParams* p = &ps->Params;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    if (p->ppfElementPositions != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&p->ppfElementPositions), p->iAllocDimensions,
                                 p->iAllocElements, int(sizeof(T_FLOAT)), psMem);
    freeShadowing(p, psMem);
    freeCenter(p, psMem);
    freeUla(p, psMem);
    if (p->ptCircArrayParams != nullptr)
    {
        if (p->ptCircArrayParams->pfArrayAngularPos != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&p->ptCircArrayParams->pfArrayAngularPos),
                                     p->iAllocElements, int(sizeof(T_FLOAT)), psMem);
        TovixAlgCoreMemmanFree0D(reinterpret_cast<void**>(&p->ptCircArrayParams), int(sizeof(tCirc)), psMem);
    }
    void* pv = ps;
    return TovixAlgCoreModuleDeinit(&pv, int(sizeof(tArray)), psMem, ps->psProfiler);
}

// Builds a [beam][element] matrix with 1 where an element takes part in a beam and 0 elsewhere. It
// may be called repeatedly; the previous matrix is replaced.
int TovixAlgCoreUwsigproCommonDetermineElementShadowing(tTovixAlgCoreUwsigproCommonArray* ps, T_INT iNumBeams,
                                                        T_FLOAT fBeamStep)
{
    tParams* p = &ps->Params;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // Must come before the new beam count is stored, as the old matrix is freed with the old
    // iAllocBeams. A call with fewer than one beam still drops the old matrix, then returns 1.
    freeShadowing(p, psMem);
    if (iNumBeams < 1)
        return 1;
    p->iNumBeams = iNumBeams;
    const int N = p->iAllocElements;
    if (p->eArrayType != TOVIX_UWSIGPRO_ARRAY_ULA && p->eArrayType != TOVIX_UWSIGPRO_ARRAY_CIRCULAR)
        return 0;
    p->iAllocBeams = iNumBeams;
    if (TovixAlgCoreMemmanAlloc2D(&p->ppfElementShadowing, iNumBeams, N, int(sizeof(T_FLOAT)),
                                  "Params.ppfElementShadowing", psMem) != 0)
        return 1;
    // In a linear array all elements take part in each beam, and the beam step has no influence.
    if (p->eArrayType == TOVIX_UWSIGPRO_ARRAY_ULA)
    {
        for (int b = 0; b < iNumBeams; ++b)
            for (int j = 0; j < N; ++j)
                p->ppfElementShadowing[b][j] = 1.0f;
        return 0;
    }
    for (int b = 0; b < iNumBeams; ++b)
        for (int j = 0; j < N; ++j)
            p->ppfElementShadowing[b][j] = 0.0f;
    // Back to degrees, the unit of the shadowing extent and the beam step.
    const double step = double(p->ptCircArrayParams->fAngularStep) * 180.0 / kPi;
    // An array without spread (extent 0) or a non-finite extent lets every
    // element take part.
    const double dW = step > 0.0 ? std::ceil(double(p->fShadowingAngularExtend) / step) : double(N);
    // W is the number of neighbouring elements per beam, limited to 0..N. With 8 elements on 360
    // degrees the step is 45, and an extent of 150 gives ceil(3.33) = 4.
    int W = !std::isfinite(dW) || dW > double(N) ? N : (dW < 0.0 ? 0 : int(dW));
    T_FLOAT* pfShadowWin = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(&pfShadowWin, TovixAlgCoreAtLeastOne(W), int(sizeof(T_FLOAT)), "pfShadowWin",
                                  psMem) != 0)
        return 1;
    for (int i = 0; i < W; ++i)
        pfShadowWin[i] = 1.0f;
    for (int b = 0; b < iNumBeams; ++b)
    {
        long first = 0;
        if (step > 0.0)
        {
            // Index of the first element in the sector around beam b. In the same example beam 0
            // gives -75 / 45 = -1.67, rounded to -2. The size check keeps lround within the range
            // of long; otherwise the sector starts at element 0.
            const double x = (double(b) * fBeamStep - double(p->fShadowingAngularExtend) / 2.0) / step;
            first = std::isfinite(x) && std::fabs(x) < 1e9 ? std::lround(x) : 0;
        }
        // The remainder keeps the sign of a negative index, hence the added N: -2 becomes 6, and
        // beam 0 gets elements 6, 7, 0 and 1. As W is at most N, no element is written twice.
        first %= N;
        if (first < 0)
            first += N;
        for (int i = 0; i < W; ++i)
            p->ppfElementShadowing[b][(first + i) % N] = pfShadowWin[i];
    }
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&pfShadowWin), TovixAlgCoreAtLeastOne(W),
                             int(sizeof(T_FLOAT)), psMem);
    return 0;
}

// Writes ppfDelays[beam][element] in samples, as the projection of the element position on the
// beam direction. Directions lie in the plane of the first two coordinates, so three dimensions
// return 1.
int TovixAlgCoreUwsigproCommonArrayAuxFuncCalcDelays(tTovixAlgCoreMemManagement* psMem, T_FLOAT** ppfPositions,
                                                     T_INT iNumBeams, T_INT iNumElements, T_INT iNumDimensions,
                                                     T_FLOAT fBeamStep, T_FLOAT fSampleRate, T_FLOAT fSoundSpeed,
                                                     T_FLOAT** ppfDelays)
{
    if (iNumDimensions > 2)
        return 1;
    // The negated comparisons also turn away NaN, which a plain "<= 0" would let through.
    if (iNumDimensions < 1 || !(fBeamStep > 0.0f) || !(fSoundSpeed > 0.0f))
        return 1;
    T_FLOAT* pfElementProjection = nullptr;
    T_FLOAT* pfDirVec = nullptr;
    int iResult = TovixAlgCoreMemmanAlloc1D(&pfElementProjection, iNumDimensions, int(sizeof(T_FLOAT)),
                                            "TovixAlgCoreUwsigproCommonArrayAuxFuncCalcDelays:pfElementProjection_Local",
                                            psMem);
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreMemmanAlloc1D(&pfDirVec, iNumDimensions, int(sizeof(T_FLOAT)),
                                        "TovixAlgCoreUwsigproCommonArrayAuxFuncCalcDelays:pfDirVec_Local", psMem);
    if (iResult != 0)
    {
        // The first buffer is already allocated when the second fails, so it is released before
        // the error is passed on.
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&pfElementProjection), iNumDimensions,
                                 int(sizeof(T_FLOAT)), psMem);
        return iResult;
    }
    // Centres the fan of beams around 0 degrees on the grid of the beam step. For 19 beams of 10
    // degrees, k0 is trunc(9.5) = 9 and phi runs from -90 to 90; for 36 beams k0 is 1 and phi runs
    // from -170 to 180.
    const double k0 = std::trunc((360.0 / fBeamStep - iNumBeams) * 0.5 + 1.0);
    for (int b = 0; b < iNumBeams; ++b)
    {
        const double phi = ((k0 + b) * fBeamStep - 180.0) * kPi / 180.0;
        // Phi is measured from the negative second axis: 0 degrees gives (0, -1) and 90 degrees
        // gives (1, 0).
        pfDirVec[0] = T_FLOAT(std::sin(phi));
        if (iNumDimensions > 1)
            pfDirVec[1] = T_FLOAT(-std::cos(phi));
        for (int j = 0; j < iNumElements; ++j)
        {
            double s = 0.0;
            for (int k = 0; k < iNumDimensions; ++k)
            {
                pfElementProjection[k] = ppfPositions[k][j] * pfDirVec[k];
                s += pfElementProjection[k];
            }
            // Positive for elements displaced towards the beam direction. A projection of 0.3 m at
            // 48000 Hz and 1500 m/s gives 9.6 samples; fractions are kept.
            ppfDelays[b][j] = T_FLOAT(s * fSampleRate / fSoundSpeed);
        }
    }
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&pfDirVec), iNumDimensions, int(sizeof(T_FLOAT)), psMem);
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&pfElementProjection), iNumDimensions, int(sizeof(T_FLOAT)),
                             psMem);
    return 0;
}

// Turns delays into unit-magnitude phase factors. Flag 1 gives the complex conjugates of flag 0;
// other flags return -1 and leave the table untouched.
int TovixAlgCoreUwsigproCommonArrayAuxFuncCalcSteeringVectors(int iDirectionFlag, T_INT iNumBeams, T_INT iNumElements,
                                                              T_INT iFirstBin, T_INT iLastBin, T_INT iFftLength,
                                                              T_FLOAT** ppfDelays, tTovixAlgCoreComplex*** pppcTable)
{
    if (iDirectionFlag != 0 && iDirectionFlag != 1)
        return -1;
    const double sigma = iDirectionFlag == 0 ? 1.0 : -1.0;
    for (int b = 0; b < iNumBeams; ++b)
        for (int j = 0; j < iNumElements; ++j)
            for (int k = iFirstBin; k <= iLastBin; ++k)
            {
                // Bins are addressed by absolute number with iLastBin included, so a row must
                // reach that far. A delay of 2 samples at bin 1 of an FFT of 8 gives pi / 2, that
                // is 0 + 1i for flag 0.
                const double arg = sigma * 2.0 * kPi * k * ppfDelays[b][j] / iFftLength;
                pppcTable[b][j][k].re = T_FLOAT(std::cos(arg));
                pppcTable[b][j][k].im = T_FLOAT(std::sin(arg));
            }
    return 0;
}

// Adds to ppcElements instead of overwriting it, so several beams can be summed by repeated calls;
// the caller clears the bins before the first one.
void TovixAlgCoreUwsigproCommonArrayAuxFuncAddWeightedSpectrum(const tTovixAlgCoreComplex* pcSpectrum,
                                                               tTovixAlgCoreComplex** ppcWeights,
                                                               tTovixAlgCoreComplex** ppcElements, T_INT iNumElements,
                                                               T_INT iFirstBin, T_INT iLastBin)
{
    for (int j = 0; j < iNumElements; ++j)
        for (int k = iFirstBin; k <= iLastBin; ++k)
        {
            // Both factors are copied before the sums are written, so updating re cannot alter the
            // inputs of im.
            const tTovixAlgCoreComplex s = pcSpectrum[k], w = ppcWeights[j][k];
            ppcElements[j][k].re += s.re * w.re - s.im * w.im;
            ppcElements[j][k].im += s.re * w.im + s.im * w.re;
        }
}
