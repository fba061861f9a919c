/*
 * Turns blocks of flux density samples into sensor deflection, using one Newton polynomial per
 * sensor. Init settles where the curves come from and what degree they have, then allocates the
 * arrays, loads the built-in curve into each sensor and lets the module file or a curve file
 * replace it. Degree and array width must agree, so the degree is final before allocation. Process
 * reads the double-precision nodes and coefficients that Init left behind and changes neither. The
 * anonymous namespace holds the tables that describe settings and arrays, and the readers that
 * Init calls.
 */
#include "core/syssim/medical_mfc_nlmagneto.h"

#include <cmath>

#include "core/pal/pal_nd.h"
#include "core/pal/polynomial.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/syssim/medical_me_blocks.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto tNl;

const char* const kFile = "syssim_medical_mesim_mfc_nlmagneto.ini";
const char* const kCurveFile = "magnetostriction.ini";

// The built-in curve: coefficient magnitudes in dB, signs, nodes in T.
const int kBuiltinPoints = TOVIX_MFC_NLMAGNETO_BUILTIN_ORDER + 1;
// Stored as 20 log10 |c|, since the coefficients span some thirty decades: -67.9189 dB is about
// 4.02e-4, negative by its flag, while 544.082 dB is about 1.6e27, still inside float range.
// Coefficients, signs and nodes belong together by index; changing one array alone gives another
// curve.
const float kBuiltinCoeffDb[kBuiltinPoints] = {-67.9189f, 13.6201f,  72.8402f,  128.0991f, 185.0285f, 242.1243f,
                                               301.5753f, 351.2782f, 390.7398f, 433.8193f, 480.2647f, 544.082f};
const bool kBuiltinPositive[kBuiltinPoints] = {false, false, false, false, true, true,
                                               false, true,  false, false, false, true};
// Strictly ascending and symmetric about zero. The outer two are also the clamping limits, so the
// built-in curve covers -2.5 mT to 2.5 mT.
const float kBuiltinNodes[kBuiltinPoints] = {-0.0025f,        -0.00209184014f, -0.00158162997f, -0.00117347005f,
                                             -0.00066327001f, -0.000255099993f, 0.000255099993f, 0.00066327001f,
                                             0.00117347005f,  0.00158162997f,  0.00209184014f,  0.0025f};

// The file name has no default in this table; Init puts one in before the settings are read.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNl, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tNl, bLoadMagnetostriction, "bLoadMagnetostriction")
        .byDefault(0)
        .written("%p bLoadMagnetostriction "),
    TOVIX_PARAM(tNl, pcFileMagnetostriction, "pcFileMagnetostriction").written("%p pcFileMagnetostriction"),
    TOVIX_PARAM(tNl, iPolynomialOrder, "iPolynomialOrder")
        .byDefault(TOVIX_MFC_NLMAGNETO_BUILTIN_ORDER)
        .written("%p iPolynomialOrder      "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Nonlinear magnetostriction settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define NL_R TovixAlgCoreAtLeastOne(ps->iNumChannels)
// Degree n needs n + 1 coefficients and nodes, so the built-in degree 11 gives 12 columns. The
// macro reads the field through ps, which ties the array widths to the degree Init has settled.
#define NL_P (ps->iPolynomialOrder + 1)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNl, ppfNewtonCoeff, NL_R, NL_P),
    TOVIX_MODULE_ARRAY(tNl, ppdNewtonCoeff, NL_R, NL_P),
    TOVIX_MODULE_ARRAY(tNl, ppbNewtonCoeffPositive, NL_R, NL_P),
    TOVIX_MODULE_ARRAY(tNl, ppfMagnetostrictionX, NL_R, NL_P),
    TOVIX_MODULE_ARRAY(tNl, ppdMagnetostrictionX, NL_R, NL_P),
    TOVIX_MODULE_ARRAY(tNl, ppfMagnetostrictionY, NL_R, NL_P),
    TOVIX_MODULE_ARRAY(tNl, ppdNlmagnetoIn, NL_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNl, ppdNlmagnetoOut, NL_R, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNl, "Nlmagneto", "Nonlinear magnetostriction characteristic curve",
                      TOVIX_MODULE_PROFILER_ALWAYS, kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                      TOVIX_MODULE_COUNT(kTables));

// The built-in curve into sensor i: min(n + 1, 12) entries (the rows are
// n + 1 wide; a curve file replaces them).
void fillBuiltin(tNl* ps, int i)
{
    // A curve file may ask for another degree. With n = 5 the rows have 6 columns and only 6
    // entries are written; with n = 20 the 12 built-in entries are written and columns 12 to 20
    // wait for readCurveFile.
    const int P = ps->iPolynomialOrder + 1 < kBuiltinPoints ? ps->iPolynomialOrder + 1 : kBuiltinPoints;
    for (int j = 0; j < P; ++j)
    {
        const float fMagnitude = std::pow(10.0f, kBuiltinCoeffDb[j] / 20.0f);
        ps->ppfNewtonCoeff[i][j] = kBuiltinPositive[j] ? fMagnitude : -fMagnitude;
        // Widened from the float value rather than computed again in double, so both copies hold
        // the same number.
        ps->ppdNewtonCoeff[i][j] = ps->ppfNewtonCoeff[i][j];
        ps->ppbNewtonCoeffPositive[i][j] = kBuiltinPositive[j] ? 1 : 0;
        ps->ppfMagnetostrictionX[i][j] = kBuiltinNodes[j];
        ps->ppdMagnetostrictionX[i][j] = kBuiltinNodes[j];
    }
}

// Per-sensor coefficients of the module file (without a curve file); a
// sensor whose nodes are not strictly ascending or whose values are not
// finite keeps the built-in curve.
void readSensorCoefficients(tNl* ps, const char* pcPrefix, const tTovixAlgCoreConfig* psList)
{
    // This is 11 whenever the function runs: Init calls it only without bLoadMagnetostriction, and
    // has then put the degree back to the built-in one. The local arrays of 12 entries rely on
    // that.
    const int n = ps->iPolynomialOrder;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        T_FLOAT pfX[kBuiltinPoints];
        T_FLOAT pfC[kBuiltinPoints];
        T_BOOL pbPositive[kBuiltinPoints];
        for (int i = 0; i <= n; ++i)
        {
            char pcKey[64];
            // The file gives magnitudes in dB, which cannot carry a sign, so the current
            // coefficient goes in as its absolute value and the flag read below restores the sign.
            T_FLOAT fMagnitude = std::fabs(ps->ppfNewtonCoeff[c][i]);
            // Sensors and coefficients both count from 0 here, as in "0fNewtonCoefficient3"; the
            // curve file counts its sensors from 1.
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dfNewtonCoefficient%d", c, i);
            TovixAlgCoreConfigGetDbAsLinear(pcPrefix, pcKey, &fMagnitude, psList);
            pbPositive[i] = ps->ppbNewtonCoeffPositive[c][i];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dbNewtonCoefficientPositive%d", c, i);
            TovixAlgCoreConfigGetBool(pcPrefix, pcKey, &pbPositive[i], psList);
            pfC[i] = pbPositive[i] ? fMagnitude : -fMagnitude;
            pfX[i] = ps->ppfMagnetostrictionX[c][i];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dfMagnetostrictionX%d", c, i);
            TovixAlgCoreConfigGetFloat(pcPrefix, pcKey, &pfX[i], psList);
        }
        // Everything is collected in locals and judged as a whole, so a refused sensor never ends
        // up with a mixture of new and built-in values.
        bool bFinite = true;
        for (int i = 0; i <= n; ++i)
            bFinite = bFinite && std::isfinite(pfC[i]);
        if (!TovixAlgCoreSyssimCurveAscending(pfX, n + 1) || !bFinite)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "%s: %s sensor %d: nodes not strictly ascending or values not finite; the built-in "
                                 "curve is used.",
                                 kFile, pcPrefix, c);
            // The rows still hold what fillBuiltin wrote; the remaining sensors are read as usual.
            continue;
        }
        for (int i = 0; i <= n; ++i)
        {
            ps->ppbNewtonCoeffPositive[c][i] = pbPositive[i];
            ps->ppfNewtonCoeff[c][i] = pfC[i];
            ps->ppdNewtonCoeff[c][i] = pfC[i];
            ps->ppfMagnetostrictionX[c][i] = pfX[i];
            ps->ppdMagnetostrictionX[c][i] = pfX[i];
        }
    }
}

// Reads the checked curve file into its sensors' rows and repeats them over
// the further sensors.
void readCurveFile(tNl* ps, const tTovixAlgCoreConfig* psFile)
{
    const int R = ps->iNumChannels;
    const int n = ps->iPolynomialOrder;
    // The loop below writes row s - 1 for each described sensor, so the count must not exceed the
    // allocated rows.
    TovixAlgCoreSyssimCurveReadCounts(psFile, R, &ps->iNumSensor, &ps->iPreFactor);
    for (int s = 1; s <= ps->iNumSensor; ++s)
    {
        const int c = s - 1;
        // Both length fields are single values shared by all sensors: each pass overwrites them,
        // and afterwards they hold the lengths of the last described sensor.
        ps->iMagnetostrictionLengthY = TovixAlgCoreSyssimCurveSensorInt(psFile, "iSensor%dMagnetostrictionLengthY", s, 0);
        TovixAlgCoreSyssimCurveReadAxisNodes(psFile, s, "Y", ps->iMagnetostrictionLengthY, n, ps->iPreFactor,
                                             ps->ppfMagnetostrictionY[c]);
        ps->iMagnetostrictionLengthX = TovixAlgCoreSyssimCurveSensorInt(psFile, "iSensor%dMagnetostrictionLengthX", s, 0);
        TovixAlgCoreSyssimCurveReadAxisNodes(psFile, s, "X", ps->iMagnetostrictionLengthX, n, ps->iPreFactor,
                                             ps->ppfMagnetostrictionX[c]);
        for (int k = 0; k <= n; ++k)
        {
            ps->ppfNewtonCoeff[c][k] = ps->ppfMagnetostrictionY[c][k];
            // The double row starts as the curve values because the divided differences work in
            // place. The float row keeps the plain curve values and is not converted.
            ps->ppdNewtonCoeff[c][k] = ps->ppfMagnetostrictionY[c][k];
            ps->ppdMagnetostrictionX[c][k] = ps->ppfMagnetostrictionX[c][k];
        }
        // Replaces values by coefficients: nodes 0 and 2 with values 1 and 5 become c_0 = 1 and
        // c_1 = (5 - 1) / (2 - 0) = 2. Two equal nodes would make a divisor zero, so the nodes
        // must be distinct.
        TovixPalNewtonDividedDifferences1DDouble(ps->ppdMagnetostrictionX[c], ps->ppdNewtonCoeff[c], n);
    }
    // With no described sensor there is no row to repeat from.
    if (ps->iNumSensor < 1)
        return;
    for (int c = ps->iNumSensor; c < R; ++c)
    {
        // Repeats cyclically by looking back one period. With 2 described sensors and R = 5, row 2
        // copies row 0, row 3 copies row 1 and row 4 copies row 2, itself a copy of row 0. This
        // needs ascending c.
        const int from = c - ps->iNumSensor;
        for (int k = 0; k <= n; ++k)
        {
            ps->ppfMagnetostrictionX[c][k] = ps->ppfMagnetostrictionX[from][k];
            ps->ppdMagnetostrictionX[c][k] = ps->ppdMagnetostrictionX[from][k];
            ps->ppfMagnetostrictionY[c][k] = ps->ppfMagnetostrictionY[from][k];
            ps->ppfNewtonCoeff[c][k] = ps->ppfNewtonCoeff[from][k];
            ps->ppdNewtonCoeff[c][k] = ps->ppdNewtonCoeff[from][k];
            ps->ppbNewtonCoeffPositive[c][k] = ps->ppbNewtonCoeffPositive[from][k];
        }
    }
}

// The curve file when one is asked for, opened and checked; null otherwise
// (with the reason said).
tTovixAlgCoreConfig* openCurveFile(tNl* ps, const char* pcPrefix)
{
    if (!ps->bLoadMagnetostriction)
        return nullptr;
    // Tested before the file is opened because the degree sizes the arrays and sets how many nodes
    // are taken from each curve.
    if (ps->iPolynomialOrder < 1 || ps->iPolynomialOrder > TOVIX_SYSSIM_CURVE_MAX_ORDER)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: %siPolynomialOrder = %d outside 1 .. %d; the built-in curve is used.",
                             kFile, pcPrefix, static_cast<int>(ps->iPolynomialOrder),
                             static_cast<int>(TOVIX_SYSSIM_CURVE_MAX_ORDER));
        return nullptr;
    }
    tTovixAlgCoreConfig* psCurve =
        TovixAlgCoreSyssimCurveFileOpen(ps->pcFileMagnetostriction, pcPrefix, "pcFileMagnetostriction", kFile,
                                        kCurveFile);
    if (psCurve != nullptr && TovixAlgCoreSyssimCurveCheckMagnetostriction(psCurve, ps->iNumChannels,
                                                                           ps->iPolynomialOrder, kCurveFile,
                                                                           kCurveFile, nullptr) != 0)
    {
        TovixAlgCoreConfigFree(psCurve);
        return nullptr;
    }
    T_INT iNumSensor = 0;
    if (psCurve != nullptr)
        TovixAlgCoreConfigGetInt("", "iNumSensor", &iNumSensor, psCurve);
    // A file that could not be opened also ends here, since the count then stays 0.
    if (iNumSensor <= 0)
    {
        TovixAlgCoreConfigFree(psCurve);
        return nullptr;
    }
    // The caller owns the configuration and has to free it.
    return psCurve;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    if (iFrameshift < 1 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Nonlinear magnetostriction: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tNl* ps = TovixAlgCoreSyssimMeCreate<tNl>(&kType, &kSettingsTable, psMemParent, psProfilerParent, pcPrefix,
                                              iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    // Must come before the settings are read, or it would overwrite a configured name.
    TovixAlgCoreStringCopy(kCurveFile, ps->pcFileMagnetostriction, sizeof(ps->pcFileMagnetostriction));
    tTovixAlgCoreConfig* psList = TovixAlgCoreSyssimMeReadSettings(&kSettingsTable, ps, pcPrefix, kFile);

    // The curve file, checked before anything is sized by it; without a
    // usable one the built-in curve and its degree.
    tTovixAlgCoreConfig* psCurve = openCurveFile(ps, pcPrefix);
    // Also drops a degree set in the module file: iPolynomialOrder = 5 without a usable curve
    // becomes 11 again, matching the twelve built-in entries.
    if (psCurve == nullptr)
        ps->iPolynomialOrder = TOVIX_MFC_NLMAGNETO_BUILTIN_ORDER;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreConfigFree(psCurve);
        TovixAlgCoreConfigFree(psList);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Gives every sensor a complete curve first, so the readers below only have to replace what
    // they accept.
    for (int c = 0; c < iNumChannels; ++c)
        fillBuiltin(ps, c);
    // When a curve file was asked for but is not usable, neither branch runs: the built-in curve
    // stays and the coefficient keys of the module file are not consulted.
    if (!ps->bLoadMagnetostriction)
        readSensorCoefficients(ps, pcPrefix, psList);
    else if (psCurve != nullptr)
        readCurveFile(ps, psCurve);
    TovixAlgCoreConfigFree(psCurve);
    TovixAlgCoreConfigFree(psList);
    return ps;
}

void TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoProcess(tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps, double** ppdIn,
                                                       double** ppdOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Evaluation uses the double arrays; the float copies play no part, so a change to the curve
    // must reach the ppd rows to be heard in the output.
    TovixAlgCoreSyssimCurveProcess(ppdIn, ppdOut, ps->ppdMagnetostrictionX, ps->ppdNewtonCoeff, ps->iPolynomialOrder,
                                   ps->iNumChannels, ps->iFrameshift, ps->ppdNlmagnetoIn, ps->ppdNlmagnetoOut);
}

// The polynomial has no memory from one sample to the next, so only the two recorded blocks are
// cleared; nodes and coefficients stay.
int TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoReset(tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps)
{
    TovixPalSet2DDoubleToZero(ps->ppdNlmagnetoIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdNlmagnetoOut, ps->iNumChannels, ps->iFrameshift);
    return 0;
}

int TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
