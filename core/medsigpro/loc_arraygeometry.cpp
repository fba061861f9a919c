#include "core/medsigpro/loc_arraygeometry.h"

#include <cmath>

#include "core/medsigpro/loc_ini.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocArraygeometry tGeometry;

// Grid-point warnings of one init, at most; the rest are counted.
const int kMaxPointWarnings = 8;

// The limits default to 0 .. 10 on every axis (init writes them: the table
// keeps one default per entry).
const tTovixAlgCoreParam kGrid[] = {
    TOVIX_PARAM_MATRIX(tGeometry, ppfLim, "ppfLim%d%d", 3, 2).range(-1e6, 1e6).ownerChecks(),
    TOVIX_PARAM_ARRAY(tGeometry, piResPoints, "piResPoints%d", 3)
        .byDefault(10)
        .range(1, kTovixLocMaxResPoints)
        .clamp(),
};
// Defaults depend on the element; init writes them before reading.
const tTovixAlgCoreParam kGiven[] = {
    TOVIX_PARAM_MATRIX(tGeometry, ppfInPos, "ppfInPos%d%d", ps->iNumGiven, 3).range(-1e6, 1e6).ownerChecks(),
    TOVIX_PARAM_MATRIX(tGeometry, ppfInDir, "ppfInDir%d%d", ps->iNumGiven, 3).range(-1e6, 1e6).ownerChecks(),
};
const tTovixAlgCoreParamTable kGridTable = TOVIX_PARAM_TABLE("Array geometry grid", kGrid);
const tTovixAlgCoreParamTable kGivenTable = TOVIX_PARAM_TABLE("Array geometry elements", kGiven);
const tTovixAlgCoreParamTable* const kTables[] = {&kGridTable, &kGivenTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tGeometry, ppfLim, 3, 2),
    TOVIX_MODULE_ARRAY(tGeometry, piResPoints, 3),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, ppfLfMat, TovixAlgCoreAtLeastOne(ps->iNumGiven),
                               TovixAlgCoreAtLeastOne(ps->iNumPotDip)),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, ppfDipPos, TovixAlgCoreAtLeastOne(ps->iNumPotDip), 3),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, ppfDipDir, TovixAlgCoreAtLeastOne(ps->iNumPotDip), 3),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, ppfPotDip, TovixAlgCoreAtLeastOne(ps->iNumPotDip), 6),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, ppfInPos, TovixAlgCoreAtLeastOne(ps->iNumGiven), 3),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, ppfInDir, TovixAlgCoreAtLeastOne(ps->iNumGiven), 3),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, pfDistPos, 3),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, pfHelp1, 3),
    TOVIX_MODULE_ARRAY_MANAGED(tGeometry, pfHelp2, 3),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tGeometry, "Arraygeometry", "Array geometry", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Values that are not finite would make whole rows of the lead field NaN.
void replaceNonFinite(T_FLOAT* pfValue, T_FLOAT fDefault, const char* pcKey, int i, int j)
{
    if (std::isfinite(*pfValue))
        return;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Array geometry: %s%d%d is not finite. Set to %g.", pcKey, i, j,
                         double(fDefault));
    *pfValue = fDefault;
}

T_FLOAT gridCoordinate(const tGeometry* ps, int iAxis, int n)
{
    const int P = ps->piResPoints[iAxis];
    const double dMin = ps->ppfLim[iAxis][0];
    if (P < 2)
        return T_FLOAT(dMin);
    return T_FLOAT(dMin + n * (double(ps->ppfLim[iAxis][1]) - dMin) / (P - 1));
}

void buildGrid(tGeometry* ps)
{
    const int Px = ps->piResPoints[0], Py = ps->piResPoints[1], Pz = ps->piResPoints[2];
    for (int iz = 0; iz < Pz; ++iz)
        for (int iy = 0; iy < Py; ++iy)
            for (int ix = 0; ix < Px; ++ix)
                for (int m = 0; m < 3; ++m)
                {
                    T_FLOAT* pf = ps->ppfPotDip[((iz * Py + iy) * Px + ix) * 3 + m];
                    pf[0] = gridCoordinate(ps, 0, ix);
                    pf[1] = gridCoordinate(ps, 1, iy);
                    pf[2] = gridCoordinate(ps, 2, iz);
                    pf[3] = m == 0 ? 1.0f : 0.0f;
                    pf[4] = m == 1 ? 1.0f : 0.0f;
                    pf[5] = m == 2 ? 1.0f : 0.0f;
                }
    for (int i = 0; i < ps->iNumPotDip; ++i)
        for (int k = 0; k < 3; ++k)
        {
            ps->ppfDipPos[i][k] = ps->ppfPotDip[i][k];
            ps->ppfDipDir[i][k] = ps->ppfPotDip[i][k + 3];
        }
}

bool tooClose(const T_FLOAT* pfA, const T_FLOAT* pfB)
{
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k)
        d2 += (double(pfA[k]) - pfB[k]) * (double(pfA[k]) - pfB[k]);
    return !(d2 >= kTovixLocMinDistance * kTovixLocMinDistance);
}

void computeLeadField(tGeometry* ps)
{
    int iWarnings = 0;
    for (int k = 0; k < ps->iNumGiven; ++k)
        for (int j = 0; j < ps->iNumPotDip; ++j)
        {
            const T_FLOAT* pfDipPos = ps->ppfDipPos[j];
            const T_FLOAT* pfDipDir = ps->ppfDipDir[j];
            const T_FLOAT* pfElemPos = ps->ppfInPos[k];
            const T_FLOAT* pfElemDir = ps->ppfInDir[k];
            double dEntry = 0.0;
            if (ps->eTargetType == 0)
                dEntry = TovixAlgCoreMedsigproLocLeadField(pfDipPos, pfDipDir, pfElemPos, pfElemDir);
            else if (ps->eTargetType == 1)
                dEntry = TovixAlgCoreMedsigproLocLeadField(pfElemPos, pfElemDir, pfDipPos, pfDipDir);
            ps->ppfLfMat[k][j] = T_FLOAT(dEntry);
            // One warning per element and grid point (its first dipole).
            if ((ps->eTargetType == 0 || ps->eTargetType == 1) && j % 3 == 0 && tooClose(pfDipPos, pfElemPos))
            {
                if (iWarnings < kMaxPointWarnings)
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Array geometry: element %d lies on grid point %d (%g, %g, %g); its "
                                         "lead-field entries are set to 0.",
                                         k, j / 3, double(pfDipPos[0]), double(pfDipPos[1]), double(pfDipPos[2]));
                ++iWarnings;
            }
        }
    if (iWarnings > kMaxPointWarnings)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Array geometry: %d further elements lie on grid points; their entries are 0.",
                             iWarnings - kMaxPointWarnings);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocArraygeometryGetType()
{
    return &kType;
}

double TovixAlgCoreMedsigproLocLeadField(const T_FLOAT* pfSource, const T_FLOAT* pfMoment, const T_FLOAT* pfPoint,
                                         const T_FLOAT* pfSensing)
{
    double r[3];
    double dR2 = 0.0, dMr = 0.0;
    for (int k = 0; k < 3; ++k)
    {
        r[k] = double(pfPoint[k]) - pfSource[k];
        dR2 += r[k] * r[k];
        dMr += double(pfMoment[k]) * r[k];
    }
    if (!(dR2 >= kTovixLocMinDistance * kTovixLocMinDistance))
        return 0.0;
    const double dR = std::sqrt(dR2);
    const double dR5 = dR2 * dR2 * dR;
    double dEntry = 0.0;
    for (int k = 0; k < 3; ++k)
        dEntry += double(pfSensing[k]) * (3.0 * dMr * r[k] - dR2 * pfMoment[k]);
    dEntry /= dR5;
    // Float range: a field point that is close but not too close can still
    // overflow a float, and far ones underflow harmlessly.
    if (!std::isfinite(dEntry) || std::fabs(dEntry) > 1e37)
        return 0.0;
    return dEntry;
}

tTovixAlgCoreMedsigproLocArraygeometry* TovixAlgCoreMedsigproLocArraygeometryInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumGiven, T_INT eTargetType)
{
    TovixAlgCoreMessage("Initialization of the array geometry module...", TOVIX_MESSAGE_DEBUG);
    tGeometry* ps = TovixAlgCoreModuleCreate<tGeometry>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->eTargetType = eTargetType;
    ps->iNumGiven = iNumGiven > 0 ? iNumGiven : 0;
    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    tTovixAlgCoreConfig* psList = nullptr;
    if (!bFailed)
    {
        psList = TovixAlgCoreConfigLoad(kTovixLocArraygeometryIniFile);
        for (int a = 0; a < 3; ++a)
        {
            ps->ppfLim[a][0] = 0.0f;
            ps->ppfLim[a][1] = 10.0f;
        }
        TovixAlgCoreParamTableSetDefaults(&kGridTable, ps);
        TovixAlgCoreParamTableRead(&kGridTable, ps, "", psList, iFrameshift, fSampleRate);
        for (int a = 0; a < 3; ++a)
        {
            replaceNonFinite(&ps->ppfLim[a][0], 0.0f, "ppfLim", a, 0);
            replaceNonFinite(&ps->ppfLim[a][1], 10.0f, "ppfLim", a, 1);
            if (ps->ppfLim[a][0] == ps->ppfLim[a][1])
                ps->piResPoints[a] = 1;
        }
        const long long llPoints =
            (long long)ps->piResPoints[0] * ps->piResPoints[1] * (long long)ps->piResPoints[2];
        if (3 * llPoints > kTovixLocMaxPotDip)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "Array geometry: a grid of %d x %d x %d points exceeds %d dipoles. Initialization "
                                 "failed.",
                                 int(ps->piResPoints[0]), int(ps->piResPoints[1]), int(ps->piResPoints[2]),
                                 kTovixLocMaxPotDip);
            bFailed = true;
        }
        else
        {
            ps->iNumPotDip = int(3 * llPoints);
        }
    }
    if (!bFailed)
    {
        const char* const apcArrays[] = {"ppfLfMat", "ppfDipPos", "ppfDipDir", "ppfPotDip", "ppfInPos",
                                         "ppfInDir", "pfDistPos", "pfHelp1",   "pfHelp2"};
        for (const char* pcName : apcArrays)
            bFailed = bFailed || TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0;
    }
    if (!bFailed)
    {
        buildGrid(ps);
        for (int j = 0; j < ps->iNumGiven; ++j)
        {
            ps->ppfInPos[j][0] = T_FLOAT(j);
            ps->ppfInDir[j][0] = 1.0f;
        }
        TovixAlgCoreParamTableRead(&kGivenTable, ps, "", psList, iFrameshift, fSampleRate);
        for (int j = 0; j < ps->iNumGiven; ++j)
            for (int k = 0; k < 3; ++k)
            {
                replaceNonFinite(&ps->ppfInPos[j][k], k == 0 ? T_FLOAT(j) : 0.0f, "ppfInPos", j, k);
                replaceNonFinite(&ps->ppfInDir[j][k], k == 0 ? 1.0f : 0.0f, "ppfInDir", j, k);
            }
        computeLeadField(ps);
    }
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreMedsigproLocArraygeometryFree(tTovixAlgCoreMedsigproLocArraygeometry* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
