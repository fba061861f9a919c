/*
 * Maps the magnetic field of each sensor, in T, to a momentary resonance frequency in Hz through a
 * polynomial in Newton form. Init settles the polynomial degree first, because the arrays are
 * sized by it, then fills every sensor with a built-in curve and finally lays the values of the
 * module file or of a separate curve file over it. Both sources end in the same per-sensor nodes
 * and Newton coefficients, which Process evaluates sample by sample. The same curve also gives the
 * operation-point frequency, the resonance at the bias field, which other blocks can take as their
 * centre.
 */
#include "core/syssim/medical_deltae_invmagneto.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/polynomial.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/syssim/medical_curve_file.h"
#include "core/syssim/medical_me_blocks.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto tInv;

const char* const kFile = "syssim_medical_mesim_deltae_invmagneto.ini";
const char* const kCurveFile = "inv_magnetostriction.ini";

// The built-in curve: nodes in T, coefficients in dB with their signs.
const int kBuiltinPoints = 5;
const float kBuiltinNodes[kBuiltinPoints] = {-0.0014f, -0.0007f, 0.0f, 0.0007f, 0.0014f};
// Levels hold magnitudes only, so the sign sits in the array below. 77.3326 dB is 10^(77.3326 /
// 20), about 7356 Hz, the curve's value at the first node; 209.586 dB is about 3.015e10 and
// becomes negative through its false entry.
const float kBuiltinCoeffDb[kBuiltinPoints] = {77.3326f, 83.8067f, 142.7486f, 209.586f, 266.6635f};
const bool kBuiltinPositive[kBuiltinPoints] = {true, true, true, false, true};
const double kBuiltinOperationPointTesla = -0.0006;
const int kBuiltinOperationPointBIdx = 9;
// Agrees with the built-in curve at the bias point: the five Newton terms at -0.0006 T are about
// 7355.8 + 12.4 + 1.1 + 1.4 + 1.3 = 7372 Hz. A change to nodes, coefficients or bias has to be
// carried over here, since this number is used directly when a requested curve file is refused.
const double kBuiltinOperationPointFreq = 7372.0;

// The file name has no default in this table; Init stores one before the settings are read. The
// order read here counts only with a usable curve file, otherwise Init replaces it.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tInv, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tInv, bLoadMagnetostriction, "bLoadMagnetostriction")
        .byDefault(0)
        .written("%p bLoadMagnetostriction "),
    TOVIX_PARAM(tInv, pcFileMagnetostriction, "pcFileMagnetostriction").written("%p pcFileMagnetostriction"),
    TOVIX_PARAM(tInv, iPolynomialOrder, "iPolynomialOrder").byDefault(0).written("%p iPolynomialOrder      "),
    TOVIX_PARAM(tInv, fThresholdBias, "fThresholdBias").byDefault(0.0025).unit("T").written("%p fThresholdBias        "),
};
// Index of fThresholdBias in kSettings, used to read this one entry from the curve file. Inserting
// or reordering entries above it requires a new index.
const int kThresholdBiasEntry = 4;
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Delta-E inverse magnetostriction settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define INV_R TovixAlgCoreAtLeastOne(ps->iNumChannels)
// A polynomial of degree n has n + 1 nodes and coefficients. The macro reads the field at
// allocation time, so iPolynomialOrder must be final before the arrays are allocated and must not
// change afterwards.
#define INV_P (ps->iPolynomialOrder + 1)
// ppfMagnetostrictionY is the exception in this list: Init allocates it by name, and only when
// bLoadMagnetostriction is set. Code that touches it has to run under that flag, as readCurveFile
// does.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tInv, pfPolynomialCoeff, INV_R, INV_P),
    TOVIX_MODULE_ARRAY(tInv, ppdNewtonCoeff, INV_R, INV_P),
    TOVIX_MODULE_ARRAY(tInv, ppbNewtonCoeffPositive, INV_R, INV_P),
    TOVIX_MODULE_ARRAY(tInv, pdOperationPointTesla, INV_R),
    TOVIX_MODULE_ARRAY(tInv, piOperationPointBIdx, INV_R),
    TOVIX_MODULE_ARRAY(tInv, pdOperationPointFreq, INV_R),
    TOVIX_MODULE_ARRAY(tInv, ppfMagnetostrictionX, INV_R, INV_P),
    TOVIX_MODULE_ARRAY(tInv, ppdMagnetostrictionX, INV_R, INV_P),
    TOVIX_MODULE_ARRAY_MANAGED(tInv, ppfMagnetostrictionY, INV_R, INV_P),
    TOVIX_MODULE_ARRAY(tInv, ppdInvmagnetoIn, INV_R, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tInv, ppdInvmagnetoOut, INV_R, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tInv, "Invmagneto", "Inverse magnetostriction characteristic curve",
                      TOVIX_MODULE_PROFILER_ALWAYS, kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                      TOVIX_MODULE_COUNT(kTables));

// p_i(x) in double.
double evaluate(const tInv* ps, int i, double x)
{
    double d = 0.0;
    TovixPalNewtonPolynomialEval1DDouble(ps->ppdMagnetostrictionX[i], ps->ppdNewtonCoeff[i], x, &d,
                                         ps->iPolynomialOrder);
    return d;
}

// Gives one sensor a complete starting state, which the readers below use as defaults for absent
// keys. It also runs when a curve file has set another degree, hence the index mapping.
void fillBuiltin(tInv* ps, int i)
{
    const int n = ps->iPolynomialOrder;
    ps->pdOperationPointTesla[i] = kBuiltinOperationPointTesla;
    ps->piOperationPointBIdx[i] = kBuiltinOperationPointBIdx;
    ps->pdOperationPointFreq[i] = kBuiltinOperationPointFreq;
    for (int j = 0; j <= n; ++j)
    {
        // Indices 0..3 and n of the built-in curve (n = 4 is the curve itself).
        const int b = j == n ? kBuiltinPoints - 1 : j;
        // For degrees above 4 the positions between the fourth node and the last have no built-in
        // counterpart and are left alone. With n = 6, j = 0..3 take entries 0..3, j = 4 and 5 are
        // skipped and j = 6 takes entry 4; with n = 2 the entries are 0, 1 and 4.
        if (b >= kBuiltinPoints - 1 && j != n)
            continue;
        const float fMagnitude = std::pow(10.0f, kBuiltinCoeffDb[b] / 20.0f);
        ps->ppdNewtonCoeff[i][j] = kBuiltinPositive[b] ? fMagnitude : -fMagnitude;
        ps->ppbNewtonCoeffPositive[i][j] = kBuiltinPositive[b] ? 1 : 0;
        ps->ppdMagnetostrictionX[i][j] = kBuiltinNodes[b];
        ps->pfPolynomialCoeff[i][j] = static_cast<T_FLOAT>(ps->ppdNewtonCoeff[i][j]);
        ps->ppfMagnetostrictionX[i][j] = kBuiltinNodes[b];
    }
}

bool ascending(const T_FLOAT* pf, int iCount)
{
    return TovixAlgCoreSyssimCurveAscending(pf, iCount);
}

void readAxisNodes(const tTovixAlgCoreConfig* psFile, int s, const char* pcAxis, int iLength, int n, int iPreFactor,
                   T_FLOAT* pfNodes)
{
    TovixAlgCoreSyssimCurveReadAxisNodes(psFile, s, pcAxis, iLength, n, iPreFactor, pfNodes);
}

int readSensorInt(const tTovixAlgCoreConfig* psFile, const char* pcFormat, int s, T_INT iDefault)
{
    return TovixAlgCoreSyssimCurveSensorInt(psFile, pcFormat, s, iDefault);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoGetType()
{
    return &kType;
}

// Returns 0 when the file can be used; Init drops the file on any other result. The key format
// passed here has to match the one readCurveFile uses for the operation point.
int TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoCheckCurveFile(const tTovixAlgCoreConfig* psFile, int iNumChannels,
                                                                 int iOrder, const char* pcFileName)
{
    return TovixAlgCoreSyssimCurveCheckMagnetostriction(psFile, iNumChannels, iOrder, pcFileName, kCurveFile,
                                                        "fSensor%dOperationPointB");
}

namespace
{

// Reads the checked curve file into the rows of its sensors and repeats
// them over the further sensors.
void readCurveFile(tInv* ps, const tTovixAlgCoreConfig* psFile)
{
    const int R = ps->iNumChannels;
    const int n = ps->iPolynomialOrder;
    TovixAlgCoreSyssimCurveReadCounts(psFile, R, &ps->iNumSensor, &ps->iPreFactor);
    // The curve file gives the bias under the module file's key, unprefixed.
    TovixAlgCoreParamRead(&kSettings[kThresholdBiasEntry], ps, "", psFile,
                          ps->iFrameshift, ps->fSampleRate);
    // The curve file counts sensors from 1, the arrays from 0.
    for (int s = 1; s <= ps->iNumSensor; ++s)
    {
        const int j = s - 1;
        char pcKey[64];
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "fSensor%dOperationPointB", s);
        TovixAlgCoreConfigGetDouble("", pcKey, &ps->pdOperationPointTesla[j], psFile);
        ps->piOperationPointBIdx[j] = readSensorInt(psFile, "iSensor%dOperationPointBIdx", s,
                                                    ps->piOperationPointBIdx[j]);
        // The two length fields are shared by all sensors and overwritten in each pass, so after
        // the loop they describe the last sensor in the file.
        ps->iMagnetostrictionLengthY = readSensorInt(psFile, "iSensor%dMagnetostrictionLengthY", s, 0);
        ps->iMagnetostrictionLengthX = readSensorInt(psFile, "iSensor%dMagnetostrictionLengthX", s, 0);
        readAxisNodes(psFile, s, "Y", ps->iMagnetostrictionLengthY, n, ps->iPreFactor, ps->ppfMagnetostrictionY[j]);
        readAxisNodes(psFile, s, "X", ps->iMagnetostrictionLengthX, n, ps->iPreFactor, ps->ppfMagnetostrictionX[j]);
        for (int k = 0; k <= n; ++k)
        {
            ps->pfPolynomialCoeff[j][k] = ps->ppfMagnetostrictionY[j][k];
            ps->ppdNewtonCoeff[j][k] = ps->ppfMagnetostrictionY[j][k];
            ps->ppdMagnetostrictionX[j][k] = ps->ppfMagnetostrictionX[j][k];
            ps->ppbNewtonCoeffPositive[j][k] = ps->ppfMagnetostrictionY[j][k] >= 0.0f ? 1 : 0;
        }
        // Works in place: the row holds the curve's values at the nodes before the call and Newton
        // coefficients after it, so it must follow the copy loop and precede evaluate. Example
        // with n = 1: nodes 0 and 0.001 T with 7000 and 7010 Hz give the coefficients 7000 and 10
        // / 0.001 = 10000, and at 0.0005 T the curve yields 7005 Hz.
        TovixPalNewtonDividedDifferences1DDouble(ps->ppdMagnetostrictionX[j], ps->ppdNewtonCoeff[j], n);
        ps->pdOperationPointFreq[j] = evaluate(ps, j, ps->pdOperationPointTesla[j]);
    }
    // Without sensors in the file the rows keep the built-in curve. The loop below depends on a
    // positive count: zero would copy each row onto itself, and a negative one would read past the
    // last row.
    if (ps->iNumSensor < 1)
        return;
    // Must run upwards, since later rows copy from rows filled in this same loop. With 2 sensors
    // in the file and 5 channels, row 2 copies row 0, row 3 copies row 1 and row 4 copies row 2,
    // which repeats the pattern 0, 1, 0, 1, 0.
    for (int j = ps->iNumSensor; j < R; ++j)
    {
        const int from = j - ps->iNumSensor;
        ps->pdOperationPointTesla[j] = ps->pdOperationPointTesla[from];
        ps->piOperationPointBIdx[j] = ps->piOperationPointBIdx[from];
        ps->pdOperationPointFreq[j] = ps->pdOperationPointFreq[from];
        for (int k = 0; k <= n; ++k)
        {
            ps->ppfMagnetostrictionX[j][k] = ps->ppfMagnetostrictionX[from][k];
            ps->ppdMagnetostrictionX[j][k] = ps->ppdMagnetostrictionX[from][k];
            ps->ppfMagnetostrictionY[j][k] = ps->ppfMagnetostrictionY[from][k];
            ps->pfPolynomialCoeff[j][k] = ps->pfPolynomialCoeff[from][k];
            ps->ppdNewtonCoeff[j][k] = ps->ppdNewtonCoeff[from][k];
            ps->ppbNewtonCoeffPositive[j][k] = ps->ppbNewtonCoeffPositive[from][k];
        }
    }
}

// Per-sensor curves of the module file (without a curve file).
void readSensorCoefficients(tInv* ps, const char* pcPrefix, const tTovixAlgCoreConfig* psList)
{
    const int n = ps->iPolynomialOrder;
    // Nodes, coefficients and signs are collected here first and reach the module only after the
    // check, so a refused sensor does not end up with a mix of built-in and configured curve
    // values.
    T_FLOAT pfX[TOVIX_DELTAE_INVMAGNETO_MAX_ORDER + 1];
    double pdC[TOVIX_DELTAE_INVMAGNETO_MAX_ORDER + 1];
    T_BOOL pbPositive[TOVIX_DELTAE_INVMAGNETO_MAX_ORDER + 1];
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        char pcKey[64];
        double dB = ps->pdOperationPointTesla[i];
        // Sensors count from 0 in these keys, unlike in the curve file: "2fNewtonCoefficient3" is
        // the fourth coefficient of the third sensor.
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dOperationPointB", i);
        TovixAlgCoreConfigGetDouble(pcPrefix, pcKey, &dB, psList);
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dOperationPointBIdx", i);
        TovixAlgCoreConfigGetInt(pcPrefix, pcKey, &ps->piOperationPointBIdx[i], psList);
        for (int j = 0; j <= n; ++j)
        {
            // The level key cannot carry a sign, so the magnitude is read on its own and the sign
            // comes from a separate boolean key. An absent key leaves the built-in value, which
            // lets a file override single coefficients.
            T_FLOAT fMagnitude = static_cast<T_FLOAT>(std::fabs(ps->ppdNewtonCoeff[i][j]));
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dfNewtonCoefficient%d", i, j);
            TovixAlgCoreConfigGetDbAsLinear(pcPrefix, pcKey, &fMagnitude, psList);
            pbPositive[j] = ps->ppbNewtonCoeffPositive[i][j];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dbNewtonCoefficientPositive%d", i, j);
            TovixAlgCoreConfigGetBool(pcPrefix, pcKey, &pbPositive[j], psList);
            pdC[j] = static_cast<T_FLOAT>(pbPositive[j] ? fMagnitude : -fMagnitude);
            pfX[j] = ps->ppfMagnetostrictionX[i][j];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%dfMagnetostrictionX%d", i, j);
            TovixAlgCoreConfigGetFloat(pcPrefix, pcKey, &pfX[j], psList);
        }
        bool bFinite = std::isfinite(dB);
        for (int j = 0; j <= n; ++j)
            bFinite = bFinite && std::isfinite(pdC[j]);
        // Two equal nodes are refused as well, since the order has to be strict. Only this sensor
        // falls back to the built-in curve; the loop goes on with the next one.
        if (!ascending(pfX, n + 1) || !bFinite)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "%s: %s sensor %d: nodes not strictly ascending or values not finite; the built-in "
                                 "curve is used.",
                                 kFile, pcPrefix, i);
            continue;
        }
        ps->pdOperationPointTesla[i] = dB;
        for (int j = 0; j <= n; ++j)
        {
            ps->ppbNewtonCoeffPositive[i][j] = pbPositive[j];
            ps->pfPolynomialCoeff[i][j] = static_cast<T_FLOAT>(pdC[j]);
            ps->ppdNewtonCoeff[i][j] = pdC[j];
            ps->ppfMagnetostrictionX[i][j] = pfX[j];
            ps->ppdMagnetostrictionX[i][j] = pfX[j];
        }
    }
}

}  // namespace

tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    if (iFrameshift < 1 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Inverse magnetostriction: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // Creates the module without its arrays, because their size depends on the degree that is
    // settled further down.
    tInv* ps = TovixAlgCoreSyssimMeCreate<tInv>(&kType, &kSettingsTable, psMemParent, psProfilerParent, pcPrefix,
                                                iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    // Has to come before the settings are read, so that a pcFileMagnetostriction key replaces this
    // name and an absent key leaves it.
    TovixAlgCoreStringCopy(kCurveFile, ps->pcFileMagnetostriction, sizeof(ps->pcFileMagnetostriction));
    // The list stays open after this call, because readSensorCoefficients takes the per-sensor
    // keys from it; each exit below has to free it.
    tTovixAlgCoreConfig* psList = TovixAlgCoreSyssimMeReadSettings(&kSettingsTable, ps, pcPrefix, kFile);

    // The curve file, checked before anything is sized by it.
    tTovixAlgCoreConfig* psCurve = nullptr;
    if (ps->bLoadMagnetostriction)
    {
        // The upper limit also bounds the fixed buffers of size maximum order + 1. Order 0 is
        // accepted and means a constant curve with one node.
        if (ps->iPolynomialOrder < 0 || ps->iPolynomialOrder > TOVIX_DELTAE_INVMAGNETO_MAX_ORDER)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "%s: %siPolynomialOrder = %d outside 0 .. %d; the built-in curve is used.", kFile,
                                 pcPrefix, static_cast<int>(ps->iPolynomialOrder),
                                 static_cast<int>(TOVIX_DELTAE_INVMAGNETO_MAX_ORDER));
        }
        else
        {
            psCurve =
                TovixAlgCoreSyssimCurveFileOpen(ps->pcFileMagnetostriction, pcPrefix, "pcFileMagnetostriction", kFile,
                                                kCurveFile);
            if (psCurve != nullptr &&
                TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoCheckCurveFile(psCurve, iNumChannels,
                                                                            ps->iPolynomialOrder, kCurveFile) != 0)
            {
                // A refused file is released here and the pointer cleared, since the steps below
                // take a non-null psCurve as a usable file.
                TovixAlgCoreConfigFree(psCurve);
                psCurve = nullptr;
            }
        }
    }
    T_INT iNumSensor = 0;
    if (psCurve != nullptr)
        TovixAlgCoreConfigGetInt("", "iNumSensor", &iNumSensor, psCurve);
    // The built-in curve is of degree 4; a curve file sets its own degree.
    const bool bCurve = psCurve != nullptr && iNumSensor > 0;
    // A configured order is discarded here unless a curve file with at least one sensor backs it.
    // This must stay ahead of the allocation, which takes its row lengths from the field.
    if (!bCurve)
        ps->iPolynomialOrder = TOVIX_DELTAE_INVMAGNETO_BUILTIN_ORDER;

    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        (ps->bLoadMagnetostriction && TovixAlgCoreModuleAllocArray(&kType, ps, "ppfMagnetostrictionY") != 0))
    {
        TovixAlgCoreConfigFree(psCurve);
        TovixAlgCoreConfigFree(psList);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Comes before either reader, because both take the values already in the rows as defaults.
    for (int i = 0; i < iNumChannels; ++i)
        fillBuiltin(ps, i);
    // There are three outcomes: without loading, the module file may adjust each curve; with a
    // usable file, that file supplies the curves; with loading requested but the file refused,
    // neither branch runs and the built-in curve and its 7372 Hz remain.
    if (!ps->bLoadMagnetostriction)
    {
        readSensorCoefficients(ps, pcPrefix, psList);
        // Evaluated again after the keys are read, because a new bias point, node or coefficient
        // shifts the resonance. It covers refused sensors too, which then get the built-in curve's
        // value at their bias point.
        for (int i = 0; i < iNumChannels; ++i)
            ps->pdOperationPointFreq[i] = evaluate(ps, i, ps->pdOperationPointTesla[i]);
    }
    else if (psCurve != nullptr)
    {
        readCurveFile(ps, psCurve);
    }
    TovixAlgCoreConfigFree(psCurve);
    TovixAlgCoreConfigFree(psList);
    return ps;
}

void TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps,
                                                           double** ppdIn, double** ppdOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Takes the double-precision nodes and coefficients, not their single-precision twins, so an
    // edit to the latter alone does not change the output.
    TovixAlgCoreSyssimCurveProcess(ppdIn, ppdOut, ps->ppdMagnetostrictionX, ps->ppdNewtonCoeff, ps->iPolynomialOrder,
                                   ps->iNumChannels, ps->iFrameshift, ps->ppdInvmagnetoIn, ps->ppdInvmagnetoOut);
}

// Clears the frame copies only. Curves and operation points come from Init and survive a reset, so
// no file is read again.
int TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoReset(tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps)
{
    TovixPalSet2DDoubleToZero(ps->ppdInvmagnetoIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdInvmagnetoOut, ps->iNumChannels, ps->iFrameshift);
    return 0;
}

int TovixAlgCoreSyssimMedicalMesimDeltaeInvmagnetoFree(tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
