// The main control unit's search-area decision: the map's maximum and the
// connected area of cells above a share of it, grown around the maximum or
// around each track's prediction.  The growth is depth first with an
// explicit stack (a recursion would be as deep as the map has cells).
#include <cfloat>
#include <cmath>

#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"

namespace
{

typedef tTovixAlgCoreSonarMainCtrlDecision tDec;
typedef tTovixAlgCoreSonarMainCtrlGrowth tGrowth;

const double kRadToDeg = 180.0 / 3.14159265358979323846;

// Number of map cells. It sizes the stack and also limits the probes of one growth, and the two
// must stay tied together for the stack to be large enough.
int cellsOf(const tDec* ps)
{
    return ps->sGeo.iMapNumRange * ps->sGeo.iMapNumAzimuth * ps->sGeo.iMapNumElevation;
}

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDec, pppfDecisionMap, ps->sGeo.iMapNumRange, ps->sGeo.iMapNumAzimuth,
                       ps->sGeo.iMapNumElevation),
    TOVIX_MODULE_ARRAY(tDec, piStack, 4 * ps->iStackCapacity),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tDec, "MainCtrlDecision", "Decision module",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Nearest integer, halves away from zero.
int nearest(double d)
{
    // 2.5 becomes 3 and -2.5 becomes -3; a plain floor(d + 0.5) would turn -2.5 into -2.
    return int(d < 0.0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
}

// Steps 1 to 5 of one probe at (r, a, e); true when the cell was accepted
// (then *pa holds the azimuth the call goes on with).
bool probe(tDec* ps, tGrowth* g, int r, int* pa, int e)
{
    const int Nr = ps->sGeo.iMapNumRange, Na = ps->sGeo.iMapNumAzimuth, Ne = ps->sGeo.iMapNumElevation;
    const int h = Na / 2;
    int a = *pa;
    // Range may be negative, meaning beyond the origin, and azimuth may leave the map by up to
    // half a turn on either side: with 36 azimuth cells a runs from -18 to 53. Elevation does not
    // wrap.
    if (!(-Nr < r && r < Nr && -h <= a && a < h + Na && 0 <= e && e < Ne))
        return false;
    // Positions outside the map were turned away above without using up the limit. Probes of cells
    // below the threshold do count. Once the limit is reached every further probe fails and the
    // stack empties.
    if (g->iProbes >= g->iProbeLimit)
        return false;
    ++g->iProbes;
    int k = r;
    if (r < 0)
    {
        // Through the origin to the opposite side.
        k = -r;
        a -= h;
        *pa = a;
    }
    // One correction by Na is enough, because a lies between -2h and h + Na - 1 here: of 36 cells,
    // -1 becomes 35 and 40 becomes 4.
    const int j = a < 0 ? a + Na : a < Na ? a : a - Na;
    T_FLOAT& fCell = ps->pppfDecisionMap[k][j][e];
    // Strictly above the threshold; written as a negation so that a NaN cell is refused too.
    if (!(fCell > g->fThreshold))
        return false;
    g->fSum += fCell;
    // Marks the cell as taken. For a threshold of at least FLT_MIN it cannot be accepted a second
    // time; below that the probe limit is what ends the growth.
    fCell = FLT_MIN;
    // The extremes use the unwrapped indices, so an area across azimuth 0, say a = -2 to 3,
    // measures 5 steps and not nearly the full circle.
    const int aiIdx[3] = {r, a, e};
    for (int d = 0; d < 3; ++d)
    {
        if (aiIdx[d] > g->aiMax[d])
            g->aiMax[d] = aiIdx[d];
        else if (aiIdx[d] < g->aiMin[d])
            g->aiMin[d] = aiIdx[d];
    }
    return true;
}

// The extremes start at the seed itself. If the seed is refused, sum and extents therefore come
// out as 0.
void startGrowth(tGrowth* g, T_FLOAT fThreshold, int r, int a, int e, int iLimit)
{
    g->fThreshold = fThreshold;
    g->fSum = 0.0f;
    g->aiMin[0] = g->aiMax[0] = r;
    g->aiMin[1] = g->aiMax[1] = a;
    g->aiMin[2] = g->aiMax[2] = e;
    g->iProbes = 0;
    g->iProbeLimit = iLimit;
}

// Extents are differences of indices, not cell counts: range cells 4 to 7 give 3, at a resolution
// of 0.5 an extent of 1.5, and a single cell gives 0.
void writeExtents(const tDec* ps, const tGrowth* g, tTovixAlgCoreSonarMainCtrlDecisionResult* psOut)
{
    psOut->iRangeCells = g->aiMax[0] - g->aiMin[0];
    psOut->iAzimuthCells = g->aiMax[1] - g->aiMin[1];
    psOut->iElevationCells = g->aiMax[2] - g->aiMin[2];
    psOut->fRangeExtent = T_FLOAT(psOut->iRangeCells) * ps->sGeo.fMapRangeResolution;
    psOut->fAzimuthExtent = T_FLOAT(psOut->iAzimuthCells) * ps->sGeo.fMapAzimuthResolution;
    psOut->fElevationExtent = T_FLOAT(psOut->iElevationCells) * ps->sGeo.fMapElevationResolution;
}

// The growth overwrites the cells it accepts, so it works on a copy. The caller's map stays
// intact, and each prediction starts from an unmarked one.
void copyMap(tDec* ps, T_FLOAT*** pppfMap)
{
    TovixPalCopy3DFloat(pppfMap, ps->pppfDecisionMap, ps->sGeo.iMapNumRange, ps->sGeo.iMapNumAzimuth,
                        ps->sGeo.iMapNumElevation);
}

}  // namespace

tTovixAlgCoreSonarMainCtrlDecision* TovixAlgCoreSonarMainCtrlDecisionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo)
{
    TovixAlgCoreMessage("Initialization of the main control decision module...", 0);
    tDec* ps = TovixAlgCoreModuleCreate<tDec>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The geometry sizes both arrays and has to be in place before they are allocated.
    ps->sGeo = *psGeo;
    // Every frame below the top has accepted a cell, i.e. used a probe: at
    // most one frame per cell plus the one being entered.
    ps->iStackCapacity = cellsOf(ps) + 2;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMessage("Main control unit decision map allocation failed!", 3);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixAlgCoreSonarMainCtrlDecisionReset(ps);
    return ps;
}

// Adds the connected area around (r, a, e) to psGrowth, which startGrowth must have set up, and
// marks its cells in pppfDecisionMap. That map must hold a fresh copy, or cells taken by an
// earlier growth are missing.
void TovixAlgCoreSonarMainCtrlDecisionGrow(tTovixAlgCoreSonarMainCtrlDecision* ps,
                                           tTovixAlgCoreSonarMainCtrlGrowth* psGrowth, T_INT r, T_INT a, T_INT e)
{
    // A frame: r, a, e and the next neighbour to visit (0 .. 4; 5: all
    // visited, go on with e - 1 in the same frame; -1: not probed yet).
    int* S = ps->piStack;
    int n = 0;
    auto push = [&](int rr, int aa, int ee) {
        S[4 * n] = rr;
        S[4 * n + 1] = aa;
        S[4 * n + 2] = ee;
        S[4 * n + 3] = -1;
        ++n;
    };
    push(r, a, e);
    while (n > 0)
    {
        // Fetched anew in each round, as a push or a pop changes which frame is on top.
        int* f = &S[4 * (n - 1)];
        if (f[3] < 0)
        {
            if (!probe(ps, psGrowth, f[0], &f[1], f[2]))
            {
                --n;
                continue;
            }
            f[3] = 0;
        }
        // The counter moves on before the neighbour is pushed, so that this frame continues with
        // the next neighbour once that one has been popped.
        const int c = f[3]++;
        // Read after the probe, which may have replaced the frame's azimuth.
        const int fr = f[0], fa = f[1], fe = f[2];
        switch (c)
        {
        case 0: push(fr + 1, fa, fe); break;
        case 1: push(fr - 1, fa, fe); break;
        case 2: push(fr, fa + 1, fe); break;
        case 3: push(fr, fa - 1, fe); break;
        case 4: push(fr, fa, fe + 1); break;
        // Going down in elevation reuses the frame and needs no further stack entry. It ends at
        // the latest at e = -1, where the probe fails and the frame is popped.
        default:
            // The tail of the call: the same frame with e - 1.
            f[2] = fe - 1;
            f[3] = -1;
            break;
        }
    }
}

// Modes 0 and 1 report the position of the maximum, and mode 1 also grows the area around it. Mode
// 2 grows one area per predicted track. Any other mode, or mode 2 without a prediction, writes
// just the maximum and the threshold and leaves the other fields of psOut as they were.
void TovixAlgCoreSonarMainCtrlDecisionProcess(tTovixAlgCoreSonarMainCtrlDecision* ps, T_FLOAT*** pppfMap,
                                              T_INT iMode, const tTovixAlgCoreSonarMainCtrlPrediction* psPrediction,
                                              T_FLOAT fThresholdWeight,
                                              tTovixAlgCoreSonarMainCtrlDecisionResult* psOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tTovixAlgCoreSonarMctrlGeometry& geo = ps->sGeo;
    int k0 = 0, j0 = 0, i0 = 0;
    const T_FLOAT M = TovixPalGetMaxValAndIndex3DFloat(pppfMap, geo.iMapNumRange, geo.iMapNumAzimuth,
                                                       geo.iMapNumElevation, &k0, &j0, &i0);
    psOut->fMaximum = M;
    // A maximum of 0.8 with weight 0.5 gives a threshold of 0.4. With a weight of 1 even the
    // maximum itself would fail the strict comparison, and the area would be empty.
    const T_FLOAT T = M * fThresholdWeight;
    psOut->fThreshold = T;
    tGrowth g;
    if (iMode == 0 || iMode == 1)
    {
        psOut->iRangeIndex = k0;
        psOut->iAzimuthIndex = j0;
        psOut->iElevationIndex = i0;
        psOut->fCentreRange = T_FLOAT(k0) * geo.fMapRangeResolution;
        psOut->fCentreAzimuth = T_FLOAT(j0) * geo.fMapAzimuthResolution;
        psOut->fCentreElevation = T_FLOAT(i0) * geo.fMapElevationResolution;
    }
    if (iMode == 1)
    {
        copyMap(ps, pppfMap);
        startGrowth(&g, T, k0, j0, i0, cellsOf(ps));
        TovixAlgCoreSonarMainCtrlDecisionGrow(ps, &g, k0, j0, i0);
        psOut->fSum = g.fSum;
        writeExtents(ps, &g, psOut);
    }
    else if (iMode == 2 && psPrediction != nullptr)
    {
        T_FLOAT fBest = 0.0f;
        for (int i = 0; i < psPrediction->iNumLists; ++i)
        {
            const tTovixAlgCoreSonarMainCtrlPredList* p = &psPrediction->psLists[psPrediction->piOrder[i]];
            const T_FLOAT* xp = p->pfPredictedStateEstX;
            const T_FLOAT* x = p->pfStateEstX;
            const double dRange = std::sqrt(double(xp[0]) * xp[0] + double(xp[1]) * xp[1] + double(xp[2]) * xp[2]);
            const double dAz = std::fabs(std::atan2(double(x[1]), double(x[0])) * kRadToDeg);
            // A range of 10.3 at a resolution of 0.5 gives 20.6, so cell 21. A track beyond the
            // map's last range cell fails the first probe and ends with sum 0.
            const int r = nearest(dRange / geo.fMapRangeResolution);
            const int a = nearest(dAz / geo.fMapAzimuthResolution);
            psOut->iRangeIndex = r;
            psOut->iAzimuthIndex = a;
            psOut->iElevationIndex = 0;
            copyMap(ps, pppfMap);
            startGrowth(&g, T, r, a, 0, cellsOf(ps));
            TovixAlgCoreSonarMainCtrlDecisionGrow(ps, &g, r, a, 0);
            psOut->fSum = g.fSum;
            // The extents kept are those of the area with the largest sum; on a tie the later list
            // in piOrder wins. Starting from 0, even an empty area writes its extents of 0.
            if (fBest <= g.fSum)
            {
                writeExtents(ps, &g, psOut);
                fBest = g.fSum;
            }
        }
    }
}

int TovixAlgCoreSonarMainCtrlDecisionReset(tTovixAlgCoreSonarMainCtrlDecision* ps)
{
    // The stack needs no clearing, since every growth starts with it empty.
    TovixPalSet3DFloatToZero(ps->pppfDecisionMap, ps->sGeo.iMapNumRange, ps->sGeo.iMapNumAzimuth,
                             ps->sGeo.iMapNumElevation);
    return 0;
}

int TovixAlgCoreSonarMainCtrlDecisionFree(tTovixAlgCoreSonarMainCtrlDecision* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
