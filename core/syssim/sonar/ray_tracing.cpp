// Eigenray tracer of the sonar simulation (see ray_tracing.h).
#include "core/syssim/sonar/ray_tracing.h"

#include "core/pal/grid_interpolation.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/syssim/sonar/sonar_alloc.h"
#include "core/syssim/sonar/target.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using tovix_sonar_sim::alloc1D;
using tovix_sonar_sim::alloc2D;
using tovix_sonar_sim::free1D;
using tovix_sonar_sim::free2D;

namespace
{

typedef tTovixAlgCoreSyssimSonarRayTracing tRay;

const T_FLOAT kPi = 3.1415927f;
const T_FLOAT kTwoPi = 6.2831853f;
const T_FLOAT kHalfPi = 1.5707964f;
const T_FLOAT kDegree = 3.1415927f / 180.0f;
// Largest trace buffer, floats (keeps every index inside the integers).
const double kMaxFloats = 1.0e8;

enum
{
    kBottom = 0,
    kSurface = 1,
    kEast = 2,
    kWest = 3,
    kNorth = 4,
    kSouth = 5
};

// Read in this order; angles in degrees (converted after reading), no
// value checked here (the sizes are, see ComputeSizes).
const tTovixAlgCoreParam kParams[] = {
    TOVIX_PARAM(tRay, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tRay, fMaxRangeStepSize, "Maximumrangestepsize[m]").byDefault(200)
        .written("Maximum range step size [m]"),
    TOVIX_PARAM(tRay, fMinRangeStepSize, "Minimumrangestepsize[m]").byDefault(10)
        .written("Minimum range step size [m]"),
    TOVIX_PARAM(tRay, fMaxSoundSpeedGradient, "Maximumsoundspeedgradient|dc(z)/dz|").byDefault(0.018)
        .written("Maximum sound speed gradient |dc(z)/dz|"),
    TOVIX_PARAM(tRay, bEnableRayTracesPlot, "EnableRayTracesPlot").byDefault(1).written("Enable Ray Traces Plot"),
    TOVIX_PARAM(tRay, fMaxAzimuthAngle, "Maximuminitialazimuthangle[deg]").byDefault(360)
        .written("Maximum initial azimuth angle [deg]"),
    TOVIX_PARAM(tRay, fMinAzimuthAngle, "Minimuminitialazimuthangle[deg]").byDefault(0)
        .written("Minimum initial azimuth angle [deg]"),
    TOVIX_PARAM(tRay, fAzimuthAngleStep, "Azimuthanglestepsize[deg]").byDefault(1)
        .written("Azimuth angle step size [deg]"),
    TOVIX_PARAM(tRay, iMaxNumAzimuthEigenrays, "Maxnumberofazimutheigenrays").byDefault(5)
        .written("Max number of azimuth eigenrays"),
    TOVIX_PARAM(tRay, iOrderAzimuth, "Orderazimuth").byDefault(1).written("Order azimuth"),
    TOVIX_PARAM(tRay, fMaxPolarAngle, "Maximuminitialpolarangle[deg]").byDefault(2)
        .written("Maximum initial polar angle [deg]"),
    TOVIX_PARAM(tRay, fMinPolarAngle, "Minimuminitialpolarangle[deg]").byDefault(-2)
        .written("Minimum initial polar angle [deg]"),
    TOVIX_PARAM(tRay, fPolarAngleStep, "Polaranglestepsize[deg]").byDefault(2).written("Polar angle step size [deg]"),
    TOVIX_PARAM(tRay, fPolarAngleStepSpreadingLoss, "Polaranglestepsizeforspreadingloss[deg]").byDefault(0.005)
        .written("Polar angle step size for spreading loss [deg]"),
    TOVIX_PARAM(tRay, iMaxNumPolarEigenrays, "Maxnumberofpolareigenrays").byDefault(5)
        .written("Max number of polar eigenrays"),
    TOVIX_PARAM(tRay, iOrderPolar, "Orderpolar").byDefault(1).written("Order polar"),
};
const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Ray tracing", kParams);
const tTovixAlgCoreParamTable* const kTables[] = {&kTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tRay, "Simulation", "Ray tracing", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

T_FLOAT soundSpeed(const tRay* ps, T_FLOAT z)
{
    return TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(ps->psEnvironment, z);
}

T_FLOAT gradient(const tRay* ps, T_FLOAT z)
{
    return TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeedGradient(ps->psEnvironment, z);
}

bool inBox(const tRay* ps, T_FLOAT x, T_FLOAT y)
{
    const T_FLOAT* pfSize = ps->psEnvironment->pfEnvSize;
    return x >= 0.0f && x <= pfSize[0] && y >= 0.0f && y <= pfSize[1];
}

T_FLOAT surfaceAt(const tRay* ps, T_FLOAT x, T_FLOAT y)
{
    if (ps->bSurfaceOffForRun)
        return 0.0f;
    if (!inBox(ps, x, y))
        return 0.0f;
    const tTovixAlgCoreSyssimSonarEnvironment* e = ps->psEnvironment;
    // A run on the job pool reads the grid the submitting frame copied.
    if (ps->ppfSurfaceForRun != nullptr)
        return TovixPalInterpolateBilinear2DFloat(ps->ppfSurfaceForRun, e->fSurfaceGridStepX, e->fSurfaceGridStepY,
                                                  ps->iSurfaceRowsForRun, ps->iSurfaceColumnsForRun, x, y);
    return TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(e, x, y, 'S');
}

// Depth above which the surface can be met: the submitting frame's for a run
// with a copied grid, else this frame's.
T_FLOAT surfaceThreshold(const tRay* ps)
{
    return ps->ppfSurfaceForRun != nullptr ? ps->fSurfaceThresholdForRun
                                           : TovixAlgCoreFieldLoad(&ps->psEnvironment->sFrame.fSurfaceThreshold);
}

T_FLOAT bottomAt(const tRay* ps, T_FLOAT x, T_FLOAT y)
{
    return inBox(ps, x, y) ? TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps->psEnvironment, x, y, 'B')
                           : ps->psEnvironment->pfEnvSize[2];
}

// 'y' near the x axis (searched against the end point's x line), else 'x'.
char modeOf(T_FLOAT a)
{
    return (a <= 0.7853982f || a >= 5.497787f || (a >= 2.3561945f && a <= 3.9269907f)) ? 'y' : 'x';
}

// Grazing angle of a wall reflection, from the azimuth before it.
T_FLOAT wallGrazing(int iWall, T_FLOAT phi)
{
    switch (iWall)
    {
    case kWest:
        return phi > kPi ? 3.0f * kHalfPi - phi : phi - kHalfPi;
    case kNorth:
        return phi < kHalfPi ? phi : kPi - phi;
    case kEast:
        return phi > kPi ? phi - 3.0f * kHalfPi : kHalfPi - phi;
    default:
        return phi > 3.0f * kHalfPi ? kTwoPi - phi : phi - kPi;
    }
}

// Distance along the azimuth of cosine c and sine s from (x, y) to the first
// wall ahead and the
// walls met there (bits 1 << kEast ...; two at a corner).  Steps end at the
// wall they meet, so a crossing of the end point's line is always found on
// a straight piece, before or after the reflection.
T_FLOAT wallAhead(const tRay* ps, T_FLOAT x, T_FLOAT y, T_FLOAT c, T_FLOAT s, int* piWalls)
{
    const T_FLOAT X = ps->psEnvironment->pfEnvSize[0], Y = ps->psEnvironment->pfEnvSize[1];
    const T_FLOAT kTiny = 1e-7f;
    const T_FLOAT kHuge = 1e30f;
    T_FLOAT tx = kHuge, ty = kHuge;
    int wx = 0, wy = 0;
    if (c > kTiny)
    {
        tx = (X - x) / c;
        wx = 1 << kEast;
    }
    else if (c < -kTiny)
    {
        tx = -x / c;
        wx = 1 << kWest;
    }
    if (s > kTiny)
    {
        ty = (Y - y) / s;
        wy = 1 << kNorth;
    }
    else if (s < -kTiny)
    {
        ty = -y / s;
        wy = 1 << kSouth;
    }
    const T_FLOAT eps = 1e-5f;
    if (tx < ty - eps)
    {
        *piWalls = wx;
        return tx;
    }
    if (ty < tx - eps)
    {
        *piWalls = wy;
        return ty;
    }
    *piWalls = wx | wy;
    return tx < ty ? tx : ty;
}

// Azimuth after a reflection at the walls of bits, in [0, 2 pi).
T_FLOAT reflectedAzimuth(T_FLOAT phi, int iWalls)
{
    const bool bX = (iWalls & ((1 << kEast) | (1 << kWest))) != 0;
    const bool bY = (iWalls & ((1 << kNorth) | (1 << kSouth))) != 0;
    if (bX && bY)
        phi = phi + kPi;
    else if (bX)
        phi = kPi - phi;
    else if (bY)
        phi = kTwoPi - phi;
    while (phi < 0.0f)
        phi += kTwoPi;
    while (phi >= kTwoPi)
        phi -= kTwoPi;
    return phi;
}

bool wallsEnabled(const tRay* ps, int iWalls)
{
    const tTovixAlgCoreSyssimSonarEnvironment* e = ps->psEnvironment;
    // The GUI switches the walls while frames run: the frame's copy.
    const tTovixAlgCoreSyssimSonarEnvironmentSettings* f = &e->sFrame;
    return (!(iWalls & (1 << kEast)) || TovixAlgCoreFieldLoad(&f->bEastWall)) &&
           (!(iWalls & (1 << kWest)) || TovixAlgCoreFieldLoad(&f->bWestWall)) &&
           (!(iWalls & (1 << kNorth)) || TovixAlgCoreFieldLoad(&f->bNorthWall)) &&
           (!(iWalls & (1 << kSouth)) || TovixAlgCoreFieldLoad(&f->bSouthWall));
}

long flat(long i0, long n1, long i1)
{
    return i0 * n1 + i1;
}

void fillZero(T_FLOAT* pf, long n)
{
    if (pf != nullptr && n > 0)
        std::memset(pf, 0, static_cast<size_t>(n) * sizeof(T_FLOAT));
}

bool recording(const tRay* ps)
{
    return TovixAlgCoreFieldLoad(&ps->bEnableRayTracesPlot) != 0;
}

// Row pointers of the pair being traced.
T_FLOAT* xyRow(tRay* ps, int iRay, int iRow, bool bEigen)
{
    return (bEigen ? ps->ppppppfEigRayTracesXY : ps->ppppppfRayTracesXY) +
           TovixAlgCoreSyssimSonarRayTracingIndexXY(ps, ps->iWorkSlot, ps->iPairTrans, ps->iPairRec, iRay, iRow, bEigen);
}

T_FLOAT* rzRow(tRay* ps, int iAzEig, int iRay, bool bEigen)
{
    return (bEigen ? ps->pppppppfEigRayTracesRZ : ps->pppppppfRayTracesRZ) +
           TovixAlgCoreSyssimSonarRayTracingIndexRZ(ps, ps->iWorkSlot, ps->iPairTrans, ps->iPairRec, iAzEig, iRay, 0,
                                                    bEigen);
}

T_FLOAT* boundaryRow(tRay* ps, T_FLOAT* pfBase, int iAzEig)
{
    return pfBase +
           TovixAlgCoreSyssimSonarRayTracingIndexBoundary(ps, ps->iWorkSlot, ps->iPairTrans, ps->iPairRec, iAzEig);
}

T_FLOAT* maxRangePair(tRay* ps, int iAzEig)
{
    return ps->pppppfMaxRange +
           TovixAlgCoreSyssimSonarRayTracingIndexMaxRange(ps, ps->iWorkSlot, ps->iPairTrans, ps->iPairRec, iAzEig);
}

// Interpolated hit between p (previous) and q (current) at target t.
bool crossing(T_FLOAT p, T_FLOAT q, T_FLOAT t)
{
    return (p - t) * (q - t) < 0.0f && p != -1.0f && q != -1.0f;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarRayTracingGetType()
{
    return &kType;
}

// ------------------------------------------------------------ indexing

char TovixAlgCoreSyssimSonarRayTracingSearchMode(T_FLOAT fAzimuth)
{
    return modeOf(fAzimuth);
}

long TovixAlgCoreSyssimSonarRayTracingIndexBoundary(const tTovixAlgCoreSyssimSonarRayTracing* ps, int iSlot, int i,
                                                    int j, int iAzEig)
{
    const long iPair = flat(flat(iSlot, ps->iNumTrans, i), ps->iNumRec, j);
    return (iPair * ps->iMaxNumAzimuthEigenrays + iAzEig) * 2L * ps->iNumStepsRZ;
}

long TovixAlgCoreSyssimSonarRayTracingIndexMaxRange(const tTovixAlgCoreSyssimSonarRayTracing* ps, int iSlot, int i,
                                                    int j, int iAzEig)
{
    const long iPair = flat(flat(iSlot, ps->iNumTrans, i), ps->iNumRec, j);
    return (iPair * ps->iMaxNumAzimuthEigenrays + iAzEig) * 2;
}

long TovixAlgCoreSyssimSonarRayTracingIndexXY(const tTovixAlgCoreSyssimSonarRayTracing* ps, int iSlot, int i, int j,
                                              int iRay, int iRow, bool bEigen)
{
    const long iRays = bEigen ? ps->iMaxNumAzimuthEigenrays : ps->iNumAzimuthAngles;
    const long iPair = flat(flat(iSlot, ps->iNumTrans, i), ps->iNumRec, j);
    return ((iPair * iRays + iRay) * 2 + iRow) * ps->iNumStepsXY;
}

long TovixAlgCoreSyssimSonarRayTracingIndexRZ(const tTovixAlgCoreSyssimSonarRayTracing* ps, int iSlot, int i, int j,
                                              int iAzEig, int iRay, int iRow, bool bEigen)
{
    const long iRays = bEigen ? ps->iMaxNumPolarEigenrays : ps->iNumPolarAngles;
    const long iPair = flat(flat(iSlot, ps->iNumTrans, i), ps->iNumRec, j);
    return (((iPair * ps->iMaxNumAzimuthEigenrays + iAzEig) * iRays + iRay) * 2 + iRow) * ps->iNumStepsRZ;
}

T_FLOAT* TovixAlgCoreSyssimSonarRayTracingGrazingList(const tTovixAlgCoreSyssimSonarRayTracing* ps, int i, int j, int l,
                                                      int n)
{
    const long iLen = ps->iOrderAzimuth + 10;
    const long iPair = flat(i, ps->iNumRec, j);
    return ps->pppppfPolarEigenAnglesReflAngle + ((iPair * ps->iMaxNumPolarEigenrays + l) * TOVIX_RAY_BOUNDARIES + n) * iLen;
}

// ------------------------------------------------------------ sizes and buffers

int TovixAlgCoreSyssimSonarRayTracingComputeSizes(tTovixAlgCoreSyssimSonarRayTracing* ps)
{
    const T_FLOAT* pfSize = ps->psEnvironment->pfEnvSize;
    const bool bSteps = ps->fMaxRangeStepSize > 0.0f && ps->fMinRangeStepSize > 0.0f &&
                        ps->fMinRangeStepSize <= ps->fMaxRangeStepSize && ps->fMaxSoundSpeedGradient > 0.0f;
    const bool bAngles = ps->fAzimuthAngleStep > 0.0f && ps->fMaxAzimuthAngle > ps->fMinAzimuthAngle &&
                         ps->fMinAzimuthAngle >= 0.0f && ps->fMaxAzimuthAngle <= kTwoPi + 1e-4f &&
                         ps->fPolarAngleStep > 0.0f && ps->fMaxPolarAngle >= ps->fMinPolarAngle &&
                         ps->fPolarAngleStepSpreadingLoss > 0.0f && ps->fMaxPolarAngle < kHalfPi &&
                         ps->fMinPolarAngle > -kHalfPi;
    const bool bCounts = ps->iMaxNumAzimuthEigenrays >= 1 && ps->iMaxNumPolarEigenrays >= 1 &&
                         ps->iOrderAzimuth >= 1 && ps->iOrderPolar >= 1 && ps->iMaxNumAzimuthEigenrays <= 1000 &&
                         ps->iMaxNumPolarEigenrays <= 1000 && ps->iOrderAzimuth <= 100 && ps->iOrderPolar <= 100;
    if (!bSteps || !bAngles || !bCounts || !std::isfinite(ps->fMaxRangeStepSize + ps->fMinRangeStepSize +
                                                          ps->fAzimuthAngleStep + ps->fPolarAngleStep))
        return 1;
    const double dAz = std::round(double(ps->fMaxAzimuthAngle - ps->fMinAzimuthAngle) / double(ps->fAzimuthAngleStep));
    const double dPol =
        std::round(double(ps->fMaxPolarAngle - ps->fMinPolarAngle) / double(ps->fPolarAngleStep)) + 1.0;
    const double dXY = std::sqrt(double(pfSize[0]) * pfSize[0] + double(pfSize[1]) * pfSize[1]);
    const double dXYZ = std::sqrt(dXY * dXY + double(pfSize[2]) * pfSize[2]);
    const double dStepsXY = std::trunc((ps->iOrderAzimuth + 2) * dXY / double(ps->fMaxRangeStepSize));
    const double dStepsRZ =
        std::trunc((ps->iOrderPolar + ps->iOrderAzimuth + 2) * dXYZ / double(ps->fMinRangeStepSize));
    if (!(dAz >= 1.0) || dAz > 100000.0 || !(dPol >= 1.0) || dPol > 100000.0 || !(dStepsXY >= 2.0) ||
        !(dStepsRZ >= 2.0))
        return 1;
    const double dPairs = double(ps->iNumTrans > 0 ? ps->iNumTrans : 1) * double(ps->iNumRec > 0 ? ps->iNumRec : 1);
    const double dAzEig = ps->iMaxNumAzimuthEigenrays;
    if (2.0 * dPairs * dAz * 2.0 * dStepsXY > kMaxFloats ||
        2.0 * dPairs * dAzEig * dPol * 2.0 * dStepsRZ > kMaxFloats ||
        2.0 * dPairs * dAzEig * ps->iMaxNumPolarEigenrays * 2.0 * dStepsRZ > kMaxFloats)
        return 1;
    ps->iNumAzimuthAngles = static_cast<T_INT>(dAz);
    ps->iNumPolarAngles = static_cast<T_INT>(dPol);
    ps->iNumStepsXY = static_cast<T_INT>(dStepsXY);
    ps->iNumStepsRZ = static_cast<T_INT>(dStepsRZ);
    ps->iNumAzimuthRows =
        ps->iNumAzimuthAngles > ps->iMaxNumAzimuthEigenrays ? ps->iNumAzimuthAngles : ps->iMaxNumAzimuthEigenrays;
    return 0;
}

int TovixAlgCoreSyssimSonarRayTracingAlloc(tTovixAlgCoreSyssimSonarRayTracing* ps, T_BOOL bKeepPositions)
{
    tTovixAlgCoreMemManagement* m = ps->psMemManagement;
    const int T = ps->iNumTrans > 0 ? ps->iNumTrans : 1, R = ps->iNumRec > 0 ? ps->iNumRec : 1;
    const int A = ps->iNumAzimuthAngles, rows = ps->iNumAzimuthRows, oA = ps->iOrderAzimuth;
    const int AE = ps->iMaxNumAzimuthEigenrays, P = ps->iNumPolarAngles, PE = ps->iMaxNumPolarEigenrays;
    const int oP = ps->iOrderPolar, SX = ps->iNumStepsXY, SR = ps->iNumStepsRZ;
    const int iLists = oA + 10;
    ps->iAllocTrans = T;
    ps->iAllocRec = R;
    ps->iAllocAngles = A;
    ps->iAllocRows = rows;
    ps->iAllocAzEig = AE;
    ps->iAllocOrderAz = oA;
    ps->iAllocPolar = P;
    ps->iAllocPolarEig = PE;
    ps->iAllocOrderPolar = oP;
    ps->iAllocStepsXY = SX;
    ps->iAllocStepsRZ = SR;
    int r = 0;
    r |= alloc1D(&ps->pfInitialAzimuthAngle, A, "pfInitialAzimuthAngle", m);
    r |= alloc2D(&ps->ppfAzimuthYValues, rows, oA, "ppfAzimuthYValues", m);
    r |= alloc2D(&ps->ppfAzimuthXValues, rows, oA, "ppfAzimuthXValues", m);
    r |= alloc2D(&ps->ppfAzimuthEigenAnglesHistory, AE, 4, "ppfAzimuthEigenAnglesHistory", m);
    r |= TovixAlgCoreMemmanAlloc3D(&ps->pppfStartPointPerOrder, rows, oA + 1, 5, int(sizeof(T_FLOAT)),
                                   "pppfStartPointPerOrder", m);
    r |= alloc1D(&ps->pfInitialPolarAngle, P, "pfInitialPolarAngle", m);
    r |= alloc2D(&ps->ppfPolarZValues, rows, P, "ppfPolarZValues", m);
    r |= TovixAlgCoreMemmanAlloc3D(&ps->pppfPolarRValues, rows, P, oP, int(sizeof(T_FLOAT)), "pppfPolarRValues", m);
    r |= alloc2D(&ps->ppfPolarEigenAngles, PE, 3, "ppfPolarEigenAngles", m);
    r |= alloc2D(&ps->ppfPolarEigenAnglesHistory, PE, TOVIX_RAY_RECORD_SIZE, "ppfPolarEigenAnglesHistory", m);
    r |= TovixAlgCoreMemmanAlloc3D(&ps->pppfPolarEigenAnglesReflAngle, PE, TOVIX_RAY_BOUNDARIES, iLists,
                                   int(sizeof(T_FLOAT)), "pppfPolarEigenAnglesReflAngle", m);
    r |= alloc1D(&ps->pppppfPolarEigenAnglesReflAngle, T * R * PE * TOVIX_RAY_BOUNDARIES * iLists,
                 "pppppfPolarEigenAnglesReflAngle", m);
    r |= alloc2D(&ps->ppiNumPolarEigenAngles, T, R, "ppiNumPolarEigenAngles", m);
    r |= alloc1D(&ps->piPolarBranch, P, "piPolarBranch", m);
    r |= TovixAlgCoreMemmanAlloc4D(&ps->ppppfPolarEigenAnglesHistory, T, R, PE, TOVIX_RAY_RECORD_SIZE,
                                   int(sizeof(T_FLOAT)), "ppppfPolarEigenAnglesHistory", m);
    r |= alloc1D(&ps->ppppppfRayTracesXY, 2 * T * R * A * 2 * SX, "ppppppfRayTracesXY", m);
    r |= alloc1D(&ps->ppppppfEigRayTracesXY, 2 * T * R * AE * 2 * SX, "ppppppfEigRayTracesXY", m);
    r |= alloc1D(&ps->pppppppfRayTracesRZ, 2 * T * R * AE * P * 2 * SR, "pppppppfRayTracesRZ", m);
    r |= alloc1D(&ps->pppppppfEigRayTracesRZ, 2 * T * R * AE * PE * 2 * SR, "pppppppfEigRayTracesRZ", m);
    r |= alloc1D(&ps->ppppppfBottomHeightAlongAzEig, 2 * T * R * AE * 2 * SR, "ppppppfBottomHeightAlongAzEig", m);
    r |= alloc1D(&ps->ppppppfSurfaceHeightAlongAzEig, 2 * T * R * AE * 2 * SR, "ppppppfSurfaceHeightAlongAzEig", m);
    if (!bKeepPositions)
    {
        r |= alloc2D(&ps->ppfPosTrans, T, 3, "ppfPosTrans", m);
        r |= alloc2D(&ps->ppfPosRec, R, 4, "ppfPosRec", m);
    }
    r |= alloc1D(&ps->pppppfMaxRange, 2 * T * R * AE * 2, "pppppfMaxRange", m);
    ps->iPlotSlot.store(1, std::memory_order_relaxed);
    ps->iWorkSlot = 0;
    return r != 0 ? 1 : 0;
}

void TovixAlgCoreSyssimSonarRayTracingFree(tTovixAlgCoreSyssimSonarRayTracing* ps, T_BOOL bKeepPositions)
{
    tTovixAlgCoreMemManagement* m = ps->psMemManagement;
    const int T = ps->iAllocTrans, R = ps->iAllocRec, A = ps->iAllocAngles, rows = ps->iAllocRows;
    const int oA = ps->iAllocOrderAz, AE = ps->iAllocAzEig, P = ps->iAllocPolar, PE = ps->iAllocPolarEig;
    const int oP = ps->iAllocOrderPolar, SX = ps->iAllocStepsXY, SR = ps->iAllocStepsRZ;
    const int iLists = oA + 10;
    const int fs = int(sizeof(T_FLOAT));
    free1D(&ps->pfInitialAzimuthAngle, A, m);
    free2D(&ps->ppfAzimuthYValues, rows, oA, m);
    free2D(&ps->ppfAzimuthXValues, rows, oA, m);
    free2D(&ps->ppfAzimuthEigenAnglesHistory, AE, 4, m);
    if (ps->pppfStartPointPerOrder != nullptr)
        TovixAlgCoreMemmanFree3D(reinterpret_cast<void**>(&ps->pppfStartPointPerOrder), rows, oA + 1, 5, fs, m);
    free1D(&ps->pfInitialPolarAngle, P, m);
    free2D(&ps->ppfPolarZValues, rows, P, m);
    if (ps->pppfPolarRValues != nullptr)
        TovixAlgCoreMemmanFree3D(reinterpret_cast<void**>(&ps->pppfPolarRValues), rows, P, oP, fs, m);
    free2D(&ps->ppfPolarEigenAngles, PE, 3, m);
    free2D(&ps->ppfPolarEigenAnglesHistory, PE, TOVIX_RAY_RECORD_SIZE, m);
    if (ps->pppfPolarEigenAnglesReflAngle != nullptr)
        TovixAlgCoreMemmanFree3D(reinterpret_cast<void**>(&ps->pppfPolarEigenAnglesReflAngle), PE,
                                 TOVIX_RAY_BOUNDARIES, iLists, fs, m);
    free1D(&ps->pppppfPolarEigenAnglesReflAngle, T * R * PE * TOVIX_RAY_BOUNDARIES * iLists, m);
    free2D(&ps->ppiNumPolarEigenAngles, T, R, m);
    free1D(&ps->piPolarBranch, P, m);
    if (ps->ppppfPolarEigenAnglesHistory != nullptr)
        TovixAlgCoreMemmanFree4D(reinterpret_cast<void**>(&ps->ppppfPolarEigenAnglesHistory), T, R, PE,
                                 TOVIX_RAY_RECORD_SIZE, fs, m);
    free1D(&ps->ppppppfRayTracesXY, 2 * T * R * A * 2 * SX, m);
    free1D(&ps->ppppppfEigRayTracesXY, 2 * T * R * AE * 2 * SX, m);
    free1D(&ps->pppppppfRayTracesRZ, 2 * T * R * AE * P * 2 * SR, m);
    free1D(&ps->pppppppfEigRayTracesRZ, 2 * T * R * AE * PE * 2 * SR, m);
    free1D(&ps->ppppppfBottomHeightAlongAzEig, 2 * T * R * AE * 2 * SR, m);
    free1D(&ps->ppppppfSurfaceHeightAlongAzEig, 2 * T * R * AE * 2 * SR, m);
    if (!bKeepPositions)
    {
        free2D(&ps->ppfPosTrans, T, 3, m);
        free2D(&ps->ppfPosRec, R, 4, m);
    }
    free1D(&ps->pppppfMaxRange, 2 * T * R * AE * 2, m);
    ps->pppfStartPointPerOrder = nullptr;
    ps->pppfPolarRValues = nullptr;
    ps->pppfPolarEigenAnglesReflAngle = nullptr;
    ps->ppppfPolarEigenAnglesHistory = nullptr;
}

void TovixAlgCoreSyssimSonarRayTracingInitAngles(tTovixAlgCoreSyssimSonarRayTracing* ps)
{
    for (int i = 0; i < ps->iNumAzimuthAngles; ++i)
        ps->pfInitialAzimuthAngle[i] = static_cast<T_FLOAT>(i) * ps->fAzimuthAngleStep + ps->fMinAzimuthAngle;
    for (int m = 0; m < ps->iNumPolarAngles; ++m)
        ps->pfInitialPolarAngle[m] = static_cast<T_FLOAT>(m) * ps->fPolarAngleStep + ps->fMinPolarAngle;
}

tTovixAlgCoreSyssimSonarRayTracing* TovixAlgCoreSyssimSonarRayTracingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, const tTovixAlgCoreConfig* psConfig, const char* pcKey,
    const char* pcDescription, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumTrans,
    T_INT iNumRec)
{
    if (psEnvironment == nullptr || iNumTrans < 0 || iNumRec < 0)
        return nullptr;
    tRay* ps = TovixAlgCoreModuleCreate<tRay>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey,
                                              pcDescription);
    if (ps == nullptr)
        return nullptr;
    char p[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(p, sizeof(p), pcParentPrefix, pcKey);
    ps->psEnvironment = psEnvironment;
    ps->bActive = 1;
    ps->iNumTrans = iNumTrans;
    ps->iNumRec = iNumRec;
    // The settings (angles in degrees until converted below).
    TovixAlgCoreParamTableSetDefaults(&kTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kTable, ps, p, psConfig, iFrameshift, fSampleRate);
    T_FLOAT* const apfAngles[] = {&ps->fMaxAzimuthAngle, &ps->fMinAzimuthAngle, &ps->fAzimuthAngleStep,
                                  &ps->fMaxPolarAngle,   &ps->fMinPolarAngle,   &ps->fPolarAngleStep,
                                  &ps->fPolarAngleStepSpreadingLoss};
    for (T_FLOAT* pf : apfAngles)
        *pf *= kDegree;
    if (TovixAlgCoreSyssimSonarRayTracingComputeSizes(ps) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Ray tracing %s: step sizes, angle ranges or counts unusable (range steps %g..%g m, "
                             "azimuth step %g deg, polar step %g deg, orders %d/%d).",
                             pcKey != nullptr ? pcKey : "", double(ps->fMinRangeStepSize),
                             double(ps->fMaxRangeStepSize), double(ps->fAzimuthAngleStep / kDegree),
                             double(ps->fPolarAngleStep / kDegree), int(ps->iOrderAzimuth), int(ps->iOrderPolar));
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    if (TovixAlgCoreSyssimSonarRayTracingAlloc(ps, 0) != 0)
    {
        TovixAlgCoreSyssimSonarRayTracingDeinit(ps);
        return nullptr;
    }
    TovixAlgCoreSyssimSonarRayTracingInitAngles(ps);
    return ps;
}

int TovixAlgCoreSyssimSonarRayTracingDeinit(tTovixAlgCoreSyssimSonarRayTracing* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreSyssimSonarRayTracingFree(ps, 0);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

// ------------------------------------------------------------ xy legs

int TovixAlgCoreSyssimSonarRayTracingTraceXY(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfStart,
                                             const T_FLOAT* pfEnd, char cMode, T_FLOAT* pfValue, T_FLOAT* pfNext,
                                             T_FLOAT* pfAzimuthRecord, T_FLOAT* pfTraceX, T_FLOAT* pfTraceY)
{
    if (cMode != 'x' && cMode != 'y')
        return -1;
    const T_FLOAT* pfSize = ps->psEnvironment->pfEnvSize;
    const T_FLOAT X = pfSize[0], Y = pfSize[1];
    T_FLOAT x = pfStart[0], y = pfStart[1];
    const T_FLOAT z = pfStart[2];
    T_FLOAT phi = pfStart[3];
    if (!(x >= 0.0f && x <= X && y >= 0.0f && y <= Y))
    {
        *pfValue = -1.0f;
        pfNext[0] = -1.0f;
        pfNext[1] = -1.0f;
        pfNext[2] = z;
        pfNext[3] = 0.0f;
        pfNext[4] = 0.0f;
        return 0;
    }
    if (!(phi >= 0.0f && phi <= kTwoPi))
        return -1;
    const T_FLOAT c0 = soundSpeed(ps, 0.0f);
    const T_FLOAT g = ps->fMaxRangeStepSize;
    const int SX = ps->iNumStepsXY;
    const bool bRec = recording(ps) && pfTraceX != nullptr && pfTraceY != nullptr;
    int i = static_cast<int>(pfStart[4]);
    if (i < 0)
        i = 0;
    if (bRec && i < SX)
    {
        pfTraceX[i] = x;
        pfTraceY[i] = y;
    }
    ++i;
    T_FLOAT L = 0.0f, T = 0.0f;
    const T_FLOAT ex = pfEnd[0], ey = pfEnd[1];
    bool bEnded = false;
    // A leg crosses the end point's line within two box lengths; the bound
    // only keeps a degenerate ray from running on.
    const int iMaxSteps = 4 * SX + 16;
    // The direction's cosine, sine and tangent change only at a wall.
    T_FLOAT fCos = std::cos(phi), fSin = std::sin(phi), fTan = std::tan(phi);
    for (int iStep = 0; iStep < iMaxSteps && !bEnded; ++iStep)
    {
        T_FLOAT fSeg = g;
        int iWalls = 0;
        const T_FLOAT fWall = wallAhead(ps, x, y, fCos, fSin, &iWalls);
        if (fWall < fSeg)
            fSeg = fWall > 0.0f ? fWall : 0.0f;
        else
            iWalls = 0;
        T_FLOAT xn = x + fSeg * fCos, yn = y + fSeg * fSin;
        xn = xn < 0.0f ? 0.0f : (xn > X ? X : xn);
        yn = yn < 0.0f ? 0.0f : (yn > Y ? Y : yn);
        if (bRec && i < SX)
        {
            pfTraceX[i] = xn;
            pfTraceY[i] = yn;
        }
        ++i;
        const T_FLOAT Ln = L + fSeg, Tn = T + fSeg / c0;
        // The end point's line on this straight piece.
        const bool bCrossY = cMode == 'y' && ((x < ex && ex <= xn) || (x > ex && ex >= xn));
        const bool bCrossX = cMode == 'x' && ((y < ey && ey <= yn) || (y > ey && ey >= yn));
        if (bCrossY || bCrossX)
        {
            T_FLOAT v = 0.0f, l = 0.0f;
            if (bCrossY)
            {
                v = xn == ex ? yn : fTan * (ex - x) + y;
                l = xn == ex ? Ln : (ex - x) / fCos + L;
                pfNext[0] = ex;
                pfNext[1] = v;
            }
            else
            {
                v = yn == ey ? xn : (ey - y) / fTan + x;
                l = yn == ey ? Ln : (ey - y) / fSin + L;
                pfNext[0] = v;
                pfNext[1] = ey;
            }
            if (pfAzimuthRecord != nullptr)
            {
                pfAzimuthRecord[2] = l;
                pfAzimuthRecord[3] = (l - L) / c0 + T;
            }
            *pfValue = v;
            pfNext[3] = phi;
            bEnded = true;
            break;
        }
        if (iWalls != 0)
        {
            if (!wallsEnabled(ps, iWalls))
            {
                // Stopped at a wall that is off: this leg and the later ones
                // give no value.
                *pfValue = -1.0f;
                pfNext[0] = -1.0f;
                pfNext[1] = -1.0f;
                pfNext[3] = phi;
                bEnded = true;
                break;
            }
            phi = reflectedAzimuth(phi, iWalls);
            fCos = std::cos(phi);
            fSin = std::sin(phi);
            fTan = std::tan(phi);
        }
        x = xn;
        y = yn;
        L = Ln;
        T = Tn;
    }
    if (!bEnded)
    {
        *pfValue = -1.0f;
        pfNext[0] = x;
        pfNext[1] = y;
        pfNext[3] = phi;
    }
    pfNext[2] = z;
    pfNext[4] = static_cast<T_FLOAT>(i < SX ? i : SX);
    if (bRec)
    {
        const int iLast = (i < SX ? i : SX) - 1;
        for (int k = iLast + 1; k < SX; ++k)
        {
            pfTraceX[k] = pfTraceX[iLast];
            pfTraceY[k] = pfTraceY[iLast];
        }
    }
    return 0;
}

// ------------------------------------------------------------ rz traces

namespace
{

// State of one reflection at a boundary chord (r, h0) -> (r', h1).
struct tChord
{
    T_FLOAT r0, r1, h0, h1;
};

// Intersection of the step (r0, z0) -> (r1, z1) with the boundary chord;
// a step along the chord (zero denominator) reflects at its start.
void hitPoint(const tChord& b, T_FLOAT z0, T_FLOAT z1, T_FLOAT* pri, T_FLOAT* pzi)
{
    const T_FLOAT D = b.h0 - b.h1 - z0 + z1;
    if (D == 0.0f || !std::isfinite(D) || b.r1 == b.r0)
    {
        *pri = b.r0;
        *pzi = z0;
        return;
    }
    const T_FLOAT ri = (b.r0 * z1 - b.r1 * z0 - b.h1 * b.r0 + b.h0 * b.r1) / D;
    *pri = ri;
    *pzi = z0 + (z1 - z0) * (ri - b.r0) / (b.r1 - b.r0);
}

}  // namespace

int TovixAlgCoreSyssimSonarRayTracingTraceRZ(tTovixAlgCoreSyssimSonarRayTracing* ps, T_FLOAT* pfValues,
                                             T_FLOAT* const* ppfGrazing, T_FLOAT* pfRecord, T_FLOAT* pfTrace,
                                             T_FLOAT* pfMaxRange, T_FLOAT* pfSurface, T_FLOAT* pfBottom,
                                             const T_FLOAT* pfS, const T_FLOAT* pfE, T_FLOAT fAzimuth, T_INT iCode,
                                             T_FLOAT fTheta, char cMode, T_INT* piBranch)
{
    if (cMode != 'z' && cMode != 'R')
        return -1;
    const tTovixAlgCoreSyssimSonarEnvironment* e = ps->psEnvironment;
    const T_FLOAT X = e->pfEnvSize[0], Y = e->pfEnvSize[1];
    if (!(pfS[0] >= 0.0f && pfS[0] <= X && pfS[1] >= 0.0f && pfS[1] <= Y))
        return -1;
    const T_FLOAT hsS = surfaceAt(ps, pfS[0], pfS[1]), hbS = bottomAt(ps, pfS[0], pfS[1]);
    if (!(pfS[2] >= hsS && pfS[2] <= hbS))
        return -1;
    if (fTheta - ps->fPolarAngleStep <= -kPi || fTheta + ps->fPolarAngleStep >= kPi || iCode == 0)
        return -1;
    const T_FLOAT cs = soundSpeed(ps, pfS[2]);
    const int SR = ps->iNumStepsRZ;
    const bool bRec = recording(ps) && pfTrace != nullptr;
    const bool bBoundaries = bRec && pfSurface != nullptr && pfBottom != nullptr;
    int i = 0;
    if (bRec)
    {
        pfTrace[0] = 0.0f;
        pfTrace[SR] = -pfS[2];
        if (bBoundaries)
        {
            pfBottom[0] = 0.0f;
            pfBottom[SR] = -hbS;
            pfSurface[0] = 0.0f;
            pfSurface[SR] = -hsS;
        }
        i = 1;
    }
    const int oP = ps->iOrderPolar;
    if ((pfValues == nullptr && pfRecord == nullptr) || oP <= 0)
        return 0;
    const int iLists = ps->iOrderAzimuth + 10;
    const T_FLOAT G = TovixAlgCoreFieldLoad(&ps->fMaxSoundSpeedGradient);
    // The bottom is looked for from its threshold down, and at the latest
    // from the box's depth (a threshold below the box would let rays leave
    // through a flat bottom).
    const T_FLOAT fBottomTest = e->fBottomThreshold < e->pfEnvSize[2] ? e->fBottomThreshold : e->pfEnvSize[2];
    const T_FLOAT fStepMin = ps->fMinRangeStepSize, fStepMax = ps->fMaxRangeStepSize;
    const T_FLOAT delta = TovixAlgCoreFieldLoad(&ps->fPolarAngleStepSpreadingLoss);
    T_FLOAT x = pfS[0], y = pfS[1], z = pfS[2], r = 0.0f, F = 1.0f, a = 1.0f;
    T_FLOAT phi = fAzimuth, theta = fTheta;
    bool bFirst = true;
    int q = iCode < 0 ? -1 : 1;
    int u = 0;
    T_FLOAT th1 = theta - delta, th2 = theta + delta, z1 = z, z2 = z;
    int m = 0, J = 0, K = 0, n = 0;
    int aiCount[TOVIX_RAY_BOUNDARIES] = {0, 0, 0, 0, 0, 0};
    T_FLOAT sigma = 1.0f, g = 1.0f, T = 0.0f, L = 0.0f, w = 0.0f;
    bool bTurned = false, bNan = false, bEnd = false;
    int iFirstKind = 0;  // boundary of the first reflection: 1 surface, 2 bottom
    T_FLOAT zEnd = z;
    auto addGrazing = [&](int iKind, T_FLOAT fAngle) {
        if (ppfGrazing != nullptr && aiCount[iKind] < iLists)
            ppfGrazing[iKind][aiCount[iKind]] = fAngle;
        ++aiCount[iKind];
    };
    // Without recording the steps are bounded as the trace's capacity
    // bounds them with recording.
    int iSteps = 0;
    while (!bEnd)
    {
        const T_FLOAT c = soundSpeed(ps, z), cp = gradient(ps, z);
        if (!bFirst)
        {
            theta = theta + std::cos(theta) * F * cp / c;
            a = F;
            const T_FLOAT fAbs = std::fabs(cp) < G ? std::fabs(cp) : G;
            F = (fStepMax - fStepMin) * (1.0f - fAbs / G) + fStepMin;
        }
        // A step ends where it meets a wall, the surface or the bottom
        // first, and reflects there (one reflection per step: a long step
        // in shallow water would otherwise meet both boundaries in one).
        int iWallBits = 0;
        {
            const T_FLOAT fH = F * std::cos(theta);
            int iBits = 0;
            const T_FLOAT fWall = wallAhead(ps, x, y, std::cos(phi), std::sin(phi), &iBits);
            if (fH > 0.0f && fWall < fH)
            {
                iWallBits = iBits;
                F = fWall > 0.0f ? fWall / std::cos(theta) : 0.0f;
            }
        }
        T_FLOAT rn = r + F * std::cos(theta), zn = z - F * std::sin(theta);
        T_FLOAT xn = x + std::cos(phi) * F * std::cos(theta), yn = y + std::sin(phi) * F * std::cos(theta);
        if (bFirst)
            w = 2.0f * delta * std::cos(theta);
        const T_FLOAT thetaS = theta;
        // 5., 6. Surface or bottom on this step: the step ends at the hit.
        int iHit = 0;
        T_FLOAT fSlope = 0.0f;
        {
            // Boundary depths are looked up only where a boundary can be met.
            tChord sSurf0 = {r, rn, 0.0f, 0.0f}, sBot0 = {r, rn, 0.0f, 0.0f};
            const tChord* psHit = nullptr;
            if (zn <= surfaceThreshold(ps))
            {
                sSurf0.h0 = surfaceAt(ps, x, y);
                sSurf0.h1 = surfaceAt(ps, xn, yn);
                if (zn - sSurf0.h1 <= 0.0f && z - sSurf0.h0 >= 0.0f)
                {
                    iHit = kSurface + 1;
                    psHit = &sSurf0;
                }
            }
            if (psHit == nullptr && zn >= fBottomTest)
            {
                sBot0.h0 = bottomAt(ps, x, y);
                sBot0.h1 = bottomAt(ps, xn, yn);
                if (zn - sBot0.h1 >= 0.0f && z - sBot0.h0 <= 0.0f)
                {
                    iHit = kBottom + 1;
                    psHit = &sBot0;
                }
            }
            if (psHit != nullptr)
            {
                fSlope = -std::atan2(psHit->h1 - psHit->h0, rn - r);
                T_FLOAT ri = 0.0f, zi = 0.0f;
                hitPoint(*psHit, z, zn, &ri, &zi);
                T_FLOAT l = (ri - r) / std::cos(theta);
                if (!(l >= 0.0f))
                    l = 0.0f;
                if (l < F)
                {
                    F = l;
                    iWallBits = 0;
                }
                rn = r + F * std::cos(theta);
                zn = zi;
                xn = x + std::cos(phi) * F * std::cos(theta);
                yn = y + std::sin(phi) * F * std::cos(theta);
            }
        }
        // 3. The end point's line (mode 'z'); met before the reflection,
        // it ends the ray there.
        if (cMode == 'z')
        {
            if (iCode < 0 && ((x < pfE[0] && pfE[0] <= xn) || (x > pfE[0] && pfE[0] >= xn)))
            {
                if (q <= iCode)
                {
                    F = (pfE[0] - x) / (std::cos(theta) * std::cos(phi));
                    rn = r + F * std::cos(theta);
                    zn = z - F * std::sin(theta);
                    yn = y + std::sin(phi) * F * std::cos(theta);
                    xn = pfE[0];
                    bEnd = true;
                    iHit = 0;
                    iWallBits = 0;
                }
                else
                    --q;
            }
            else if (iCode > 0 && ((y < pfE[1] && pfE[1] <= yn) || (y > pfE[1] && pfE[1] >= yn)))
            {
                if (q >= iCode)
                {
                    F = (pfE[1] - y) / (std::cos(theta) * std::sin(phi));
                    rn = r + F * std::cos(theta);
                    zn = z - F * std::sin(theta);
                    xn = x + std::cos(phi) * F * std::cos(theta);
                    yn = pfE[1];
                    bEnd = true;
                    iHit = 0;
                    iWallBits = 0;
                }
                else
                    ++q;
            }
        }
        // 4. Time and length.
        if (pfRecord != nullptr)
        {
            T += F / c;
            L += F;
        }
        // Boundary chords of the step as taken (the auxiliary rays').
        tChord sSurf = {r, rn, 0.0f, 0.0f}, sBot = {r, rn, 0.0f, 0.0f};
        bool bSurfChord = false, bBotChord = false;
        auto surfChord = [&]() -> const tChord& {
            if (!bSurfChord)
            {
                sSurf.h0 = surfaceAt(ps, x, y);
                sSurf.h1 = surfaceAt(ps, xn, yn);
                bSurfChord = true;
            }
            return sSurf;
        };
        auto botChord = [&]() -> const tChord& {
            if (!bBotChord)
            {
                sBot.h0 = bottomAt(ps, x, y);
                sBot.h1 = bottomAt(ps, xn, yn);
                bBotChord = true;
            }
            return sBot;
        };
        const T_FLOAT thetaBeforeBottom = thetaS;
        const bool bBottomHit = iHit == kBottom + 1;
        // The reflection at the end of the step.
        if (iHit != 0)
        {
            const int iKind = iHit - 1;
            if (m == 0)
                iFirstKind = iKind == kSurface ? 1 : 2;
            const T_FLOAT thetaN = theta - 2.0f * (theta - fSlope);
            if (thetaN >= kHalfPi || thetaN <= -kHalfPi)
            {
                bTurned = true;
                if (cMode == 'R' && pfValues != nullptr)
                    for (int k = u; k < oP; ++k)
                        pfValues[k] = -1.0f;
                bEnd = true;
            }
            ++m;
            addGrazing(iKind, std::fabs(theta - fSlope));
            theta = thetaN;
        }
        // 7. Walls (all reflect here), when the step ended at one.
        if (iWallBits != 0 && !bEnd)
        {
            for (int iKind = kEast; iKind <= kSouth; ++iKind)
                if (iWallBits & (1 << iKind))
                    addGrazing(iKind, wallGrazing(iKind, phi));
            phi = reflectedAzimuth(phi, iWallBits);
        }
        // 8. Traces, and the capacity.
        if (bRec)
        {
            if (i < SR)
            {
                pfTrace[i] = rn;
                pfTrace[SR + i] = -zn;
                if (bBoundaries)
                {
                    pfBottom[i] = rn;
                    pfBottom[SR + i] = -bottomAt(ps, xn, yn);
                    pfSurface[i] = rn;
                    pfSurface[SR + i] = -surfaceAt(ps, xn, yn);
                }
            }
            ++i;
        }
        if (++iSteps >= SR - 1)
            bEnd = true;
        // 9. Depth crossings (mode 'R').
        if (cMode == 'R' && pfValues != nullptr && ((z < pfE[2] && pfE[2] < zn) || (z > pfE[2] && pfE[2] > zn)) &&
            u < oP)
        {
            const T_FLOAT th = bBottomHit ? thetaBeforeBottom : thetaS;
            pfValues[u] = std::fabs(pfE[2] - z) / std::tan(std::fabs(th)) + r;
            ++u;
        }
        // 10. Auxiliary rays.
        if (pfRecord != nullptr)
        {
            const T_FLOAT c1 = soundSpeed(ps, z1), c2 = soundSpeed(ps, z2);
            if (!bFirst)
            {
                th1 = th1 + std::cos(thetaS) * a * gradient(ps, z1) / c1;
                th2 = th2 + std::cos(thetaS) * a * gradient(ps, z2) / c2;
            }
            T_FLOAT z1n = z1 - std::tan(th1) * std::cos(thetaS) * F;
            T_FLOAT z2n = z2 - std::tan(th2) * std::cos(thetaS) * F;
            // An auxiliary ray goes on from its hit point with its own
            // reflected angle over the rest of the step's range (the main
            // ray's angle there would bend the two apart by a tenth of their
            // separation and spoil g).
            auto auxReflect = [&](T_FLOAT zOld, T_FLOAT* pzNew, T_FLOAT* pTh, int* piCount) {
                if (*pzNew <= surfaceThreshold(ps) && *pzNew - surfChord().h1 <= 0.0f &&
                    zOld - sSurf.h0 >= 0.0f)
                {
                    const T_FLOAT Kb = -std::atan2(sSurf.h1 - sSurf.h0, rn - r);
                    T_FLOAT ri = 0.0f, zi = 0.0f;
                    hitPoint(sSurf, zOld, *pzNew, &ri, &zi);
                    const T_FLOAT thN = *pTh - 2.0f * (*pTh - Kb);
                    *pzNew = zi - std::tan(thN) * (rn - ri);
                    *pTh = thN;
                    ++*piCount;
                }
                if (*pzNew >= fBottomTest && *pzNew - botChord().h1 >= 0.0f && zOld - sBot.h0 <= 0.0f)
                {
                    const T_FLOAT Kb = -std::atan2(sBot.h1 - sBot.h0, rn - r);
                    T_FLOAT ri = 0.0f, zi = 0.0f;
                    hitPoint(sBot, zOld, *pzNew, &ri, &zi);
                    const T_FLOAT thN = *pTh - 2.0f * (*pTh - Kb);
                    *pzNew = zi - std::tan(thN) * (rn - ri);
                    *pTh = thN;
                    ++*piCount;
                }
            };
            auxReflect(z1, &z1n, &th1, &J);
            auxReflect(z2, &z2n, &th2, &K);
            if (std::isnan(th1) || std::isnan(th2) || std::isnan(z1n) || std::isnan(z2n))
                bNan = true;
            z1 = z1n;
            z2 = z2n;
            if (J == K && (z1 - z2) * sigma < 0.0f)
            {
                ++n;
                sigma = -sigma;
            }
            // 11. Spreading at the end.
            if (bEnd)
            {
                const T_FLOAT fCos = std::cos(thetaS);
                T_FLOAT fSep = 0.0f, fHalf = 1.0f;
                bool bCase = true;
                if (J == K)
                {
                    fSep = std::fabs(z1 - z2);
                    if (n >= J)
                        n -= J;
                }
                else if (m == J)
                {
                    fSep = std::fabs(z1 - zn);
                    fHalf = 2.0f;
                    if (n >= m)
                        n -= m;
                }
                else if (m == K)
                {
                    fSep = std::fabs(zn - z2);
                    fHalf = 2.0f;
                    if (n >= m)
                        n -= m;
                }
                else
                    bCase = false;
                if (bCase)
                {
                    const T_FLOAT fDen = fHalf * fCos * rn * cs * fSep;
                    if (rn <= 1.0f)
                        g = 1.0f;
                    else if (fDen > 0.0f && std::isfinite(fDen))
                        g = std::sqrt(c * w / fDen);
                    else
                        // Coinciding auxiliary rays: spherical spreading
                        // along the path instead of a division by zero.
                        g = 1.0f / (L > 1.0f ? L : 1.0f);
                    if (!std::isfinite(g))
                        g = 1.0f / (L > 1.0f ? L : 1.0f);
                }
            }
        }
        // 12. The step is taken.
        zEnd = zn;
        if (cMode == 'R' && u >= oP)
            bEnd = true;
        bFirst = false;
        x = xn;
        y = yn;
        z = zn;
        r = rn;
    }
    // 5. Capacity, max range, values.
    if (bRec)
    {
        const int iLast = (i < SR ? i : SR) - 1;
        for (int k = iLast + 1; k < SR; ++k)
        {
            pfTrace[k] = pfTrace[iLast];
            pfTrace[SR + k] = pfTrace[SR + iLast];
            if (bBoundaries)
            {
                pfBottom[k] = pfBottom[iLast];
                pfBottom[SR + k] = pfBottom[SR + iLast];
                pfSurface[k] = pfSurface[iLast];
                pfSurface[SR + k] = pfSurface[SR + iLast];
            }
        }
    }
    if (pfMaxRange != nullptr)
    {
        T_FLOAT* pf = &pfMaxRange[cMode == 'z' ? 0 : 1];
        if (r > *pf)
            *pf = r;
    }
    if (piBranch != nullptr)
        *piBranch = bTurned ? -1 : m * 3 + iFirstKind;
    if (cMode == 'z' && pfValues != nullptr)
        *pfValues = bTurned ? -1.0f : zEnd;
    if (cMode == 'R' && pfValues != nullptr)
        for (int k = u; k < oP; ++k)
            pfValues[k] = -1.0f;  // depth crossings never reached
    if (pfRecord != nullptr)
    {
        pfRecord[0] = g;
        pfRecord[1] = T;
        pfRecord[2] = L;
        pfRecord[3] = static_cast<T_FLOAT>(aiCount[kBottom]);
        pfRecord[4] = static_cast<T_FLOAT>(aiCount[kSurface]);
        pfRecord[5] = static_cast<T_FLOAT>(aiCount[kEast]);
        pfRecord[6] = static_cast<T_FLOAT>(aiCount[kWest]);
        pfRecord[7] = static_cast<T_FLOAT>(aiCount[kNorth]);
        pfRecord[8] = static_cast<T_FLOAT>(aiCount[kSouth]);
        pfRecord[9] = static_cast<T_FLOAT>(n);
    }
    return bNan ? -1 : 0;
}

// ------------------------------------------------------------ sweeps

int TovixAlgCoreSyssimSonarRayTracingSweepAzimuth(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfS,
                                                  const T_FLOAT* pfE)
{
    ps->iAzimuthEigenrayCount = 0;
    int k = 0;
    const int A = ps->iNumAzimuthAngles, oA = ps->iOrderAzimuth;
    const bool bRec = recording(ps);
    const T_FLOAT fStep = ps->fAzimuthAngleStep;
    // A grid over the whole circle: the last and the first azimuth are
    // neighbours too.
    const bool bCircle = ps->fMaxAzimuthAngle - ps->fMinAzimuthAngle >= kTwoPi - 0.5f * fStep;
    T_FLOAT afScratch[5], afNext[5];
    auto hit = [&](T_FLOAT fAzimuth, int j, char cMode, int iFrom) {
        if (fAzimuth >= kTwoPi)
            fAzimuth -= kTwoPi;
        T_FLOAT* pf = ps->ppfAzimuthEigenAnglesHistory[k];
        pf[0] = fAzimuth;
        pf[1] = static_cast<T_FLOAT>(cMode == 'y' ? -(j + 1) : (j + 1));
        ++ps->iAzimuthEigenrayCount;
        ++k;
        if (k < ps->iMaxNumAzimuthEigenrays)
            return false;
        if (bRec)
            for (int i2 = iFrom + 1; i2 < A; ++i2)
            {
                fillZero(xyRow(ps, i2, 0, false), ps->iNumStepsXY);
                fillZero(xyRow(ps, i2, 1, false), ps->iNumStepsXY);
            }
        ps->iNumAzimuthEigenrays = ps->iMaxNumAzimuthEigenrays;
        return true;
    };
    for (int j = 0; j < oA; ++j)
    {
        char cPrevMode = 0;
        for (int i = 0; i < A; ++i)
        {
            const T_FLOAT fA = ps->pfInitialAzimuthAngle[i];
            T_FLOAT* pfStart = ps->pppfStartPointPerOrder[i][j];
            if (j == 0)
            {
                pfStart[0] = pfS[0];
                pfStart[1] = pfS[1];
                pfStart[2] = pfS[2];
                pfStart[3] = fA;
                pfStart[4] = 0.0f;
            }
            const char cMode = modeOf(fA);
            T_FLOAT** ppfValues = cMode == 'y' ? ps->ppfAzimuthYValues : ps->ppfAzimuthXValues;
            const int r = TovixAlgCoreSyssimSonarRayTracingTraceXY(
                ps, pfStart, pfE, cMode, &ppfValues[i][j], ps->pppfStartPointPerOrder[i][j + 1], nullptr,
                bRec ? xyRow(ps, i, 0, false) : nullptr, bRec ? xyRow(ps, i, 1, false) : nullptr);
            if (r != 0)
                return r;
            const T_FLOAT t = cMode == 'y' ? pfE[1] : pfE[0];
            const T_FLOAT qv = ppfValues[i][j];
            bool bDone = false;
            if (cMode != cPrevMode)
            {
                // First sample of a mode: in the first leg the previous
                // azimuth is traced once more in this mode, so that no
                // eigenray between the two modes is lost; in later legs
                // (whose starts depend on the mode) only an exact hit counts.
                T_FLOAT p = -1.0f;
                if (i > 0 && j == 0)
                {
                    afScratch[0] = pfS[0];
                    afScratch[1] = pfS[1];
                    afScratch[2] = pfS[2];
                    afScratch[3] = ps->pfInitialAzimuthAngle[i - 1];
                    afScratch[4] = 0.0f;
                    TovixAlgCoreSyssimSonarRayTracingTraceXY(ps, afScratch, pfE, cMode, &p, afNext, nullptr, nullptr,
                                                             nullptr);
                }
                if (i > 0 && j == 0 && crossing(p, qv, t))
                    bDone = hit((t - p) * fStep / (qv - p) + ps->pfInitialAzimuthAngle[i - 1], j, cMode, i);
                else if (qv == t)
                    bDone = hit(fA, j, cMode, i);
            }
            else
            {
                const T_FLOAT p = ppfValues[i - 1][j];
                if (crossing(p, qv, t))
                    bDone = hit((t - p) * fStep / (qv - p) + ps->pfInitialAzimuthAngle[i - 1], j, cMode, i);
                else if (qv == t)
                    bDone = hit(fA, j, cMode, i);
            }
            if (bDone)
                return 0;
            cPrevMode = cMode;
        }
        // The pair (last azimuth, first azimuth) of a full circle.
        if (bCircle && A > 1 && modeOf(ps->pfInitialAzimuthAngle[A - 1]) == modeOf(ps->pfInitialAzimuthAngle[0]))
        {
            const char cMode = modeOf(ps->pfInitialAzimuthAngle[0]);
            T_FLOAT** ppfValues = cMode == 'y' ? ps->ppfAzimuthYValues : ps->ppfAzimuthXValues;
            const T_FLOAT t = cMode == 'y' ? pfE[1] : pfE[0];
            const T_FLOAT p = ppfValues[A - 1][j], qv = ppfValues[0][j];
            if (crossing(p, qv, t) &&
                hit((t - p) * fStep / (qv - p) + ps->pfInitialAzimuthAngle[A - 1], j, cMode, A - 1))
                return 0;
        }
    }
    ps->iNumAzimuthEigenrays = ps->iAzimuthEigenrayCount;
    return 0;
}

int TovixAlgCoreSyssimSonarRayTracingTraceAzimuthEigenrays(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfS,
                                                           const T_FLOAT* pfE)
{
    int iResult = 0;
    const bool bRec = recording(ps);
    const int N = ps->iNumAzimuthEigenrays;
    for (int j = 0; j < ps->iOrderAzimuth; ++j)
        for (int k = 0; k < N; ++k)
        {
            T_FLOAT* pfRecord = ps->ppfAzimuthEigenAnglesHistory[k];
            T_FLOAT* pfStart = ps->pppfStartPointPerOrder[k][j];
            if (j == 0)
            {
                pfStart[0] = pfS[0];
                pfStart[1] = pfS[1];
                pfStart[2] = pfS[2];
                pfStart[3] = pfRecord[0];
                pfStart[4] = 0.0f;
            }
            const int iCode = static_cast<int>(std::fabs(pfRecord[1]));
            if (j >= iCode)
                continue;
            const char cMode = modeOf(pfRecord[0]);
            T_FLOAT** ppfValues = cMode == 'y' ? ps->ppfAzimuthYValues : ps->ppfAzimuthXValues;
            iResult = TovixAlgCoreSyssimSonarRayTracingTraceXY(
                ps, pfStart, pfE, cMode, &ppfValues[k][j], ps->pppfStartPointPerOrder[k][j + 1], pfRecord,
                bRec ? xyRow(ps, k, 0, true) : nullptr, bRec ? xyRow(ps, k, 1, true) : nullptr);
        }
    if (bRec)
        for (int k = N; k < ps->iMaxNumAzimuthEigenrays; ++k)
        {
            fillZero(xyRow(ps, k, 0, true), ps->iNumStepsXY);
            fillZero(xyRow(ps, k, 1, true), ps->iNumStepsXY);
        }
    return iResult;
}

int TovixAlgCoreSyssimSonarRayTracingSweepPolar(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfS,
                                                const T_FLOAT* pfE)
{
    ps->iNumPolarEigenrays = 0;
    int l = 0;
    const bool bRec = recording(ps);
    const int P = ps->iNumPolarAngles, oP = ps->iOrderPolar;
    const T_FLOAT fStep = ps->fPolarAngleStep;
    for (int k = 0; k < ps->iNumAzimuthEigenrays; ++k)
    {
        const T_FLOAT* pfAz = ps->ppfAzimuthEigenAnglesHistory[k];
        T_FLOAT* pfMax = maxRangePair(ps, k);
        pfMax[0] = pfMax[1] = 0.0f;
        bool bFirstZ = true, bFirstR = true;
        for (int m = 0; m < P; ++m)
        {
            const T_FLOAT th = ps->pfInitialPolarAngle[m];
            char cMode = 0;
            if (th >= -0.7853982f && th <= 0.7853982f)
                cMode = 'z';
            else if ((th > 0.7853982f && th < kHalfPi) || (th > -kHalfPi && th < -0.7853982f))
                cMode = 'R';
            else
                continue;
            T_FLOAT* pfValues = cMode == 'z' ? &ps->ppfPolarZValues[k][m] : ps->pppfPolarRValues[k][m];
            const int r = TovixAlgCoreSyssimSonarRayTracingTraceRZ(
                ps, pfValues, nullptr, nullptr, bRec ? rzRow(ps, k, m, false) : nullptr, pfMax, nullptr, nullptr, pfS,
                pfE, pfAz[0], static_cast<T_INT>(pfAz[1]), th, cMode, &ps->piPolarBranch[m]);
            if (r != 0)
                return r;
            auto hit = [&](T_FLOAT fTheta) {
                T_FLOAT* pf = ps->ppfPolarEigenAngles[l];
                pf[0] = fTheta;
                pf[1] = pfAz[0];
                pf[2] = pfAz[1];
                ++ps->iNumPolarEigenrays;
                ++l;
                if (l < ps->iMaxNumPolarEigenrays)
                    return false;
                if (bRec)
                    for (int k2 = k; k2 < ps->iNumAzimuthEigenrays; ++k2)
                        for (int m2 = m + 1; m2 < P; ++m2)
                            fillZero(rzRow(ps, k2, m2, false), 2L * ps->iNumStepsRZ);
                return true;
            };
            bool& bFirst = cMode == 'z' ? bFirstZ : bFirstR;
            const int iCount = cMode == 'z' ? 1 : oP;
            const T_FLOAT t = cMode == 'z' ? pfE[2] : pfAz[2];
            for (int u = 0; u < iCount; ++u)
            {
                const T_FLOAT qv = cMode == 'z' ? ps->ppfPolarZValues[k][m] : ps->pppfPolarRValues[k][m][u];
                bool bDone = false;
                if (bFirst)
                {
                    if (qv == t)
                        bDone = hit(th);
                }
                else
                {
                    const T_FLOAT p =
                        cMode == 'z' ? ps->ppfPolarZValues[k][m - 1] : ps->pppfPolarRValues[k][m - 1][u];
                    // Only neighbours with the same surface and bottom
                    // reflections lie on one branch: a sign change between
                    // two branches is no eigenray.
                    if (crossing(p, qv, t) && ps->piPolarBranch[m - 1] == ps->piPolarBranch[m])
                        bDone = hit((t - p) * fStep / (qv - p) + ps->pfInitialPolarAngle[m - 1]);
                    else if (qv == t)
                        bDone = hit(th);
                }
                if (bDone)
                    return 0;
            }
            if (bFirst)
            {
                bFirst = false;
                (cMode == 'z' ? bFirstR : bFirstZ) = true;
            }
        }
    }
    return 0;
}

int TovixAlgCoreSyssimSonarRayTracingTracePolarEigenrays(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfS,
                                                         const T_FLOAT* pfE)
{
    T_FLOAT fPrev = 361.0f;
    int g = -1, n = 0, iResult = 0;
    const bool bRec = recording(ps);
    const int PE = ps->iMaxNumPolarEigenrays;
    T_FLOAT* appfLists[TOVIX_RAY_BOUNDARIES];
    for (int l = 0; l < ps->iNumPolarEigenrays; ++l)
    {
        const T_FLOAT* pf = ps->ppfPolarEigenAngles[l];
        if (pf[1] != fPrev)
        {
            ++g;
            if (bRec && ps->iNumPolarEigenrays < PE)
                for (int k = n; k < PE; ++k)
                    fillZero(rzRow(ps, g, k, true), 2L * ps->iNumStepsRZ);
            n = 0;
            fPrev = pf[1];
        }
        if (iResult == 0)
        {
            for (int b = 0; b < TOVIX_RAY_BOUNDARIES; ++b)
                appfLists[b] = ps->pppfPolarEigenAnglesReflAngle[l][b];
            iResult = TovixAlgCoreSyssimSonarRayTracingTraceRZ(
                ps, nullptr, appfLists, ps->ppfPolarEigenAnglesHistory[l], bRec ? rzRow(ps, g, l, true) : nullptr,
                nullptr, bRec ? boundaryRow(ps, ps->ppppppfSurfaceHeightAlongAzEig, g) : nullptr,
                bRec ? boundaryRow(ps, ps->ppppppfBottomHeightAlongAzEig, g) : nullptr, pfS, pfE, pf[1],
                static_cast<T_INT>(pf[2]), pf[0], 'z');
        }
        ++n;
    }
    return iResult;
}

void TovixAlgCoreSyssimSonarRayTracingSwapViews(tTovixAlgCoreSyssimSonarRayTracing* ps)
{
    // The slot just written becomes the plot slot; the sequence tells a
    // reader that its copy may have been overwritten.
    ps->uTraceSequence.fetch_add(1, std::memory_order_acq_rel);
    ps->iPlotSlot.store(ps->iWorkSlot, std::memory_order_release);
    ps->iWorkSlot = 1 - ps->iWorkSlot;
    ps->uTraceSequence.fetch_add(1, std::memory_order_acq_rel);
}

int TovixAlgCoreSyssimSonarRayTracingPlotSlot(const tTovixAlgCoreSyssimSonarRayTracing* ps, uint32_t* puSequence)
{
    uint32_t u = ps->uTraceSequence.load(std::memory_order_acquire);
    while ((u & 1u) != 0u)
        u = ps->uTraceSequence.load(std::memory_order_acquire);
    *puSequence = u;
    return ps->iPlotSlot.load(std::memory_order_acquire);
}

bool TovixAlgCoreSyssimSonarRayTracingPlotSlotValid(const tTovixAlgCoreSyssimSonarRayTracing* ps, uint32_t uSequence)
{
    std::atomic_thread_fence(std::memory_order_acquire);
    return ps->uTraceSequence.load(std::memory_order_acquire) == uSequence;
}

int TovixAlgCoreSyssimSonarRayTracingProcess(tTovixAlgCoreSyssimSonarRayTracing* ps, T_FLOAT* const* ppfStart,
                                             T_FLOAT* const* ppfEnd,
                                             struct tTovixAlgCoreSyssimSonarTarget* const* ppsStartTargets,
                                             struct tTovixAlgCoreSyssimSonarTarget* const* ppsEndTargets,
                                             T_INT iNumStart, T_INT iNumEnd)
{
    if ((ppfStart == nullptr && ppsStartTargets == nullptr) || (ppfEnd == nullptr && ppsEndTargets == nullptr))
        return -1;
    if (iNumStart > ps->iNumTrans)
        iNumStart = ps->iNumTrans;
    if (iNumEnd > ps->iNumRec)
        iNumEnd = ps->iNumRec;
    ps->iCurrNumTrans = iNumStart;
    ps->iCurrNumRec = iNumEnd;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    int iResult = 0;
    const int PE = ps->iMaxNumPolarEigenrays, iLists = ps->iOrderAzimuth + 10;
    for (int i = 0; i < iNumStart; ++i)
        for (int j = 0; j < iNumEnd; ++j)
        {
            const T_FLOAT* pfS = ppfStart != nullptr ? ppfStart[i] : ppsStartTargets[i]->pfCurrPos;
            const T_FLOAT* pfE = ppfEnd != nullptr ? ppfEnd[j] : ppsEndTargets[j]->pfCurrPos;
            ps->iPairTrans = i;
            ps->iPairRec = j;
            TovixAlgCoreSyssimSonarRayTracingSweepAzimuth(ps, pfS, pfE);
            iResult = TovixAlgCoreSyssimSonarRayTracingTraceAzimuthEigenrays(ps, pfS, pfE);
            TovixAlgCoreSyssimSonarRayTracingSweepPolar(ps, pfS, pfE);
            TovixAlgCoreSyssimSonarRayTracingTracePolarEigenrays(ps, pfS, pfE);
            for (int a = 0; a < 3; ++a)
            {
                ps->ppfPosTrans[i][a] = pfS[a];
                ps->ppfPosRec[j][a] = pfE[a];
            }
            for (int l = 0; l < PE; ++l)
            {
                std::memcpy(ps->ppppfPolarEigenAnglesHistory[i][j][l], ps->ppfPolarEigenAnglesHistory[l],
                            sizeof(T_FLOAT) * TOVIX_RAY_RECORD_SIZE);
                for (int b = 0; b < TOVIX_RAY_BOUNDARIES; ++b)
                    std::memcpy(TovixAlgCoreSyssimSonarRayTracingGrazingList(ps, i, j, l, b),
                                ps->pppfPolarEigenAnglesReflAngle[l][b], sizeof(T_FLOAT) * iLists);
            }
            ps->ppiNumPolarEigenAngles[i][j] = ps->iNumPolarEigenrays;
        }
    if (recording(ps))
        TovixAlgCoreSyssimSonarRayTracingSwapViews(ps);
    return iResult;
}
