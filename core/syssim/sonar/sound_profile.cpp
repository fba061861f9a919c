// Sound-speed profiles over depth: closed forms per profile kind, the tables
// the environment keeps, and the linear lookups the ray tracers use.
// Temperature and salinity do not enter: the formulas are taken at 0 degC and
// salinity 0, with their constants as the workbench has always used them.
#include "core/syssim/sonar/environment.h"

#include <cmath>

namespace
{

const double kConstantSpeed = 1500.0;  // m/s, kinds without a formula of their own

T_FLOAT lookup(const T_FLOAT* pfTable, T_INT iCount, T_FLOAT fStep, T_FLOAT fDepth)
{
    if (pfTable == nullptr || iCount < 1)
        return static_cast<T_FLOAT>(kConstantSpeed);
    const T_FLOAT fLast = pfTable[iCount - 1];
    if (!(fStep > 0.0f))
        return fLast;
    const T_FLOAT fIndex = fDepth / fStep;
    // A depth that is not a number, or one so far outside that the index
    // would not fit an int, reads the last entry like any depth below the
    // table.
    if (!(fIndex > -1.0f && fIndex < static_cast<T_FLOAT>(iCount)))
        return fLast;
    const T_INT i = static_cast<T_INT>(fIndex);  // toward zero
    if (i + 1 <= 0 || i + 1 >= iCount)
        return fLast;
    return pfTable[i] + (fDepth - static_cast<T_FLOAT>(i) * fStep) * (pfTable[i + 1] - pfTable[i]) / fStep;
}

}  // namespace

double TovixAlgCoreSyssimSonarSoundSpeedOf(T_INT iSoundProfileType, double z)
{
    switch (iSoundProfileType)
    {
    case TOVIX_SONAR_PROFILE_MEDWIN:
        // 1449.2 - 46.9 (salinity term at S - 35 = -35) + 0.016 z
        return 1449.2 - 46.9 + 0.016 * z;
    case TOVIX_SONAR_PROFILE_MACKENZIE:
        return 1448.96 - 46.9 + 0.0163 * z + 1.675e-7 * z * z;
    case TOVIX_SONAR_PROFILE_LEROY:
        return 1401.14 + z / 61.0;
    case TOVIX_SONAR_PROFILE_MUNK:
    {
        const double dEta = (z - 1300.0) / 650.0;
        return 1500.0 * (1.0 + 0.00737 * (dEta - 1.0 + std::exp(-dEta)));
    }
    default:  // none, DelGrosso, table (no table is read) and unknown kinds
        return kConstantSpeed;
    }
}

double TovixAlgCoreSyssimSonarSoundSpeedGradientOf(T_INT iSoundProfileType, double z)
{
    switch (iSoundProfileType)
    {
    case TOVIX_SONAR_PROFILE_MEDWIN:
        return 0.016;
    case TOVIX_SONAR_PROFILE_MACKENZIE:
        return 0.0163 + 3.35e-7 * z;
    case TOVIX_SONAR_PROFILE_LEROY:
        return 1.0 / 61.0;
    case TOVIX_SONAR_PROFILE_MUNK:
        // 1500 * 0.00737 = 11.055
        return 11.055 * (1.0 / 650.0) * (1.0 - std::exp((z - 1300.0) / (-650.0)));
    default:
        return 0.0;
    }
}

void TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedProfile(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    if (ps->pfSoundSpeedProfile == nullptr)
        return;
    for (T_INT i = 0; i < ps->iNumProfileDepths; ++i)
        ps->pfSoundSpeedProfile[i] = static_cast<T_FLOAT>(TovixAlgCoreSyssimSonarSoundSpeedOf(
            ps->iSoundProfileType, static_cast<double>(i) * static_cast<double>(ps->fProfileDepthStep)));
}

void TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedGradient(tTovixAlgCoreSyssimSonarEnvironment* ps)
{
    if (ps->pfSoundSpeedGradient == nullptr)
        return;
    for (T_INT i = 0; i < ps->iNumGradientDepths; ++i)
        ps->pfSoundSpeedGradient[i] = static_cast<T_FLOAT>(TovixAlgCoreSyssimSonarSoundSpeedGradientOf(
            ps->iSoundProfileType, static_cast<double>(i) * static_cast<double>(ps->fGradientDepthStep)));
}

T_FLOAT TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(const tTovixAlgCoreSyssimSonarEnvironment* ps, T_FLOAT fDepth)
{
    return lookup(ps->pfSoundSpeedProfile, ps->iNumProfileDepths, ps->fProfileDepthStep, fDepth);
}

T_FLOAT TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeedGradient(const tTovixAlgCoreSyssimSonarEnvironment* ps,
                                                                T_FLOAT fDepth)
{
    return lookup(ps->pfSoundSpeedGradient, ps->iNumGradientDepths, ps->fGradientDepthStep, fDepth);
}
