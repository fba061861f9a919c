/*
 * Resolves the names of measured-curve files, checks and samples the curves they describe, and
 * runs the resulting Newton polynomials over frames of samples. A name passes the usability test
 * before it is opened, with a default file as fallback. The magnetostriction check then goes
 * through sensors one by one, reading just the sampled nodes, and keeps nothing, so that a faulty
 * file is rejected before a model takes values from it. The count readers rely on that check and
 * limit numbers without reporting it. The frame step in turn relies on ascending nodes, since it
 * clamps to the first and the last one.
 */
#include "core/syssim/medical_curve_file.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/polynomial.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"

bool TovixAlgCoreSyssimCurveFileNameUsable(const char* pcName, const char* pcKey, const char* pcModuleFile)
{
    const size_t uLength = std::strlen(pcName);
    // An empty name is refused without a message of its own; the opener then reports the switch to
    // the default file.
    if (uLength == 0)
        return false;
    const char* pcFolder = TovixAlgCoreGetConfigPath();
    const size_t uFolder = pcFolder != nullptr ? std::strlen(pcFolder) : 0;
    const bool bAbsolute = TovixAlgCoreIsAbsolutePath(pcName);
    // "key = name" of 255 bytes or more reached the reader's cap.
    const size_t uLine = std::strlen(pcKey) + 3 + uLength;
    // A line that reached the reader's cap may have lost its end and still look like a valid
    // shorter name, so length alone decides. With the cap at 255, a 20-character key leaves room
    // for 231 characters of name: 20 + 3 + 231 = 254 passes, one more is refused.
    if (uLength + (bAbsolute ? 0 : uFolder) >= TOVIX_CONFIG_TEXT_SIZE - 1 || uLine >= TOVIX_CONFIG_TEXT_SIZE - 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: curve file name \"%.40s...\" is too long (at most %d characters).",
                             pcModuleFile, pcName, static_cast<int>(TOVIX_CONFIG_TEXT_SIZE) - 2);
        return false;
    }
    if (bAbsolute)
        return true;
    // Walks the name component by component, with both slash kinds as separators on every
    // platform. Only a component of exactly two dots is refused: "a/../b" fails, while "a..b/c"
    // and ".../c" pass.
    for (const char* p = pcName; *p != '\0';)
    {
        const char* q = p;
        while (*q != '\0' && *q != '/' && *q != '\\')
            ++q;
        if (q - p == 2 && p[0] == '.' && p[1] == '.')
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: curve file \"%s\" leaves the configuration folder; refused.",
                                 pcModuleFile, pcName);
            return false;
        }
        // Steps over the separator, or stays on the terminator so that the outer loop ends.
        p = *q != '\0' ? q + 1 : q;
    }
    return true;
}

tTovixAlgCoreConfig* TovixAlgCoreSyssimCurveFileOpen(const char* pcConfigured, const char* pcPrefix,
                                                      const char* pcKeyName, const char* pcModuleFile,
                                                      const char* pcDefaultName)
{
    char pcKey[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%s%s", pcPrefix, pcKeyName);
    tTovixAlgCoreConfig* psCurve = nullptr;
    // A refused name and a failed load both leave psCurve null, so they share the fallback below.
    // The default name is loaded without the usability test.
    if (TovixAlgCoreSyssimCurveFileNameUsable(pcConfigured, pcKey, pcModuleFile))
        psCurve = TovixAlgCoreConfigLoad(pcConfigured);
    if (psCurve != nullptr)
        return psCurve;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Change path in '%s' for '%s'. Started ToVIX with default values! ",
                         pcModuleFile, pcDefaultName);
    psCurve = TovixAlgCoreConfigLoad(pcDefaultName);
    if (psCurve == nullptr)
    {
        TovixAlgCoreMessage("Want to load curves for ME Sim, but no data available!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s couldn't be found", pcDefaultName);
    }
    return psCurve;
}

int TovixAlgCoreSyssimCurveNodePoint(int k, int n, int iLength)
{
    // Taking the last node first also covers n = 0, where the division below would be by zero.
    if (k == n)
        return iLength - 1;
    // With iLength = 10 and n = 4, h is 2.5 and the nodes take points 0, 2, 5, 7 and 9. With
    // iLength = n, the last two nodes would share a point, which is why the check asks for at
    // least n + 1 points.
    const float h = static_cast<float>(iLength) / static_cast<float>(n);
    const int m = static_cast<int>(static_cast<float>(k) * h);
    // Keeps a product rounded up in single precision from indexing past the axis.
    return m < iLength - 1 ? m : iLength - 1;
}

void TovixAlgCoreSyssimCurveReadAxisNodes(const tTovixAlgCoreConfig* psFile, int s, const char* pcAxis, int iLength,
                                          int n, int iPreFactor, T_FLOAT* pfNodes)
{
    // Points are counted from 1 in the file, hence the + 1: point 5 of sensor 1 on the X axis is
    // "fSensor1MagnetostrictionX6". The caller must have ruled out iPreFactor = 0.
    for (int k = 0; k <= n; ++k)
    {
        char pcKey[64];
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "fSensor%dMagnetostriction%s%d", s, pcAxis,
                                 TovixAlgCoreSyssimCurveNodePoint(k, n, iLength) + 1);
        // Set anew for each node, so a missing key cannot inherit the previous node's value. Two
        // missing X points are then equal and fail the ascending test.
        T_FLOAT f = 0.0f;
        TovixAlgCoreConfigGetFloat("", pcKey, &f, psFile);
        pfNodes[k] = f / static_cast<T_FLOAT>(iPreFactor);
    }
}

// pcFormat is used as a format string with s as its only argument, so it must hold exactly one %d.
int TovixAlgCoreSyssimCurveSensorInt(const tTovixAlgCoreConfig* psFile, const char* pcFormat, int s, T_INT iDefault)
{
    char pcKey[64];
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), pcFormat, s);
    T_INT i = iDefault;
    TovixAlgCoreConfigGetInt("", pcKey, &i, psFile);
    return i;
}

// Strictness matters because Newton coefficients come from dividing by node differences, and equal
// nodes would divide by zero. An empty list passes.
bool TovixAlgCoreSyssimCurveAscending(const T_FLOAT* pf, int iCount)
{
    for (int j = 0; j < iCount; ++j)
        if (!std::isfinite(pf[j]) || (j > 0 && !(pf[j] > pf[j - 1])))
            return false;
    return true;
}

void TovixAlgCoreSyssimCurveSensorFloat(const tTovixAlgCoreConfig* psFile, const char* pcFormat, int s, T_FLOAT* pf)
{
    char pcKey[64];
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), pcFormat, s);
    TovixAlgCoreConfigGetFloat("", pcKey, pf, psFile);
}

void TovixAlgCoreSyssimCurveRepeatMeasured(T_FLOAT** ppfA, T_FLOAT** ppfB, T_FLOAT** ppfC, int iNumSensor, int R,
                                           int iLength)
{
    // Without a described sensor there is no row to repeat, and a negative count would index past
    // the rows; the arrays stay as they are.
    if (iNumSensor < 1 || iLength < 1)
        return;
    // Rows must be filled in ascending order, because later ones copy rows filled here. With 2
    // sensors and R = 5, rows 2 and 3 take rows 0 and 1, and row 4 takes row 2, which already
    // holds row 0.
    for (int c = iNumSensor; c < R; ++c)
        for (int m = 0; m < iLength; ++m)
        {
            ppfA[c][m] = ppfA[c - iNumSensor][m];
            ppfB[c][m] = ppfB[c - iNumSensor][m];
            ppfC[c][m] = ppfC[c - iNumSensor][m];
        }
}

namespace
{

// Returns -1 so that a check can report the fault and leave in one statement.
int curveError(const char* pcFileName, const char* pcWhat, int s)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: sensor %d: %s; the built-in curve is used.", pcFileName, s, pcWhat);
    return -1;
}

}  // namespace

int TovixAlgCoreSyssimCurveCheckMagnetostriction(const tTovixAlgCoreConfig* psFile, int iNumChannels, int iOrder,
                                                 const char* pcFileName, const char* pcDefaultName,
                                                 const char* pcExtraKey)
{
    T_INT iNumSensor = 0;
    TovixAlgCoreConfigGetInt("", "iNumSensor", &iNumSensor, psFile);
    if (iNumSensor <= 0)
        return 0;  // nothing described: the built-in curve, no fault
    // Sensors beyond the model's channels are neither read nor checked, so faults in their entries
    // do not reject the file.
    if (iNumSensor > iNumChannels)
        iNumSensor = iNumChannels;
    T_INT iPreFactor = 0;
    if (TovixAlgCoreConfigGetInt("", "iPreFactor", &iPreFactor, psFile) != 0 || iPreFactor == 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: iPreFactor missing or 0; the built-in curve is used.",
                             pcFileName);
        return -1;
    }
    const int n = iOrder;
    // Order 0 still needs 2 points, and order 5 needs 6.
    const int iMinPoints = n + 1 > 2 ? n + 1 : 2;
    // Holds one axis at a time; the limit on iOrder is what keeps the node reads inside it.
    T_FLOAT pfNodes[TOVIX_SYSSIM_CURVE_MAX_ORDER + 1];
    for (int s = 1; s <= iNumSensor; ++s)
    {
        const int iLengthY = TovixAlgCoreSyssimCurveSensorInt(psFile, "iSensor%dMagnetostrictionLengthY", s, 0);
        const int iLengthX = TovixAlgCoreSyssimCurveSensorInt(psFile, "iSensor%dMagnetostrictionLengthX", s, 0);
        // If both lengths are missing they read 0 and pass here, then fail the range test below.
        if (iLengthX != iLengthY)
        {
            char pcText[160];
            TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                     "Axes of loaded magnetostriction curve have to be of same length, see %s",
                                     pcDefaultName);
            return curveError(pcFileName, pcText, s);
        }
        if (iLengthY < iMinPoints || iLengthY > TOVIX_SYSSIM_CURVE_MAX_POINTS)
        {
            char pcText[160];
            TovixAlgCoreFormatString(pcText, sizeof(pcText), "curve length %d outside %d .. %d", iLengthY, iMinPoints,
                                     static_cast<int>(TOVIX_SYSSIM_CURVE_MAX_POINTS));
            return curveError(pcFileName, pcText, s);
        }
        TovixAlgCoreSyssimCurveReadAxisNodes(psFile, s, "X", iLengthX, n, iPreFactor, pfNodes);
        if (!TovixAlgCoreSyssimCurveAscending(pfNodes, n + 1))
            return curveError(pcFileName, "flux nodes not strictly ascending or not finite", s);
        // Reuses the buffer once the X nodes have passed. Y values may rise, fall or repeat; they
        // only have to be finite.
        TovixAlgCoreSyssimCurveReadAxisNodes(psFile, s, "Y", iLengthY, n, iPreFactor, pfNodes);
        for (int k = 0; k <= n; ++k)
            if (!std::isfinite(pfNodes[k]))
                return curveError(pcFileName, "curve values not finite", s);
        if (pcExtraKey != nullptr)
        {
            // A missing key leaves 0, which passes.
            double d = 0.0;
            char pcKey[64];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), pcExtraKey, s);
            TovixAlgCoreConfigGetDouble("", pcKey, &d, psFile);
            if (!std::isfinite(d))
                return curveError(pcFileName, "operation point not finite", s);
        }
    }
    return 0;
}

void TovixAlgCoreSyssimCurveReadCounts(const tTovixAlgCoreConfig* psFile, int iNumChannels, T_INT* piNumSensor,
                                       T_INT* piPreFactor)
{
    T_INT iNumSensor = 0;
    TovixAlgCoreConfigGetInt("", "iNumSensor", &iNumSensor, psFile);
    *piNumSensor = iNumSensor < 0 ? 0 : (iNumSensor > iNumChannels ? iNumChannels : iNumSensor);
    TovixAlgCoreConfigGetInt("", "iPreFactor", piPreFactor, psFile);
}

void TovixAlgCoreSyssimCurveMeasuredSize(const tTovixAlgCoreConfig* psFile, int iNumChannels, const char* pcFileName,
                                         T_INT* piNumSensor, T_INT* piLength)
{
    T_INT iNumSensor = 0, iLength = 0;
    TovixAlgCoreConfigGetInt("", "iNumSensor", &iNumSensor, psFile);
    TovixAlgCoreConfigGetInt("", "iLengthMeasCurves", &iLength, psFile);
    *piNumSensor = iNumSensor < 0 ? 0 : (iNumSensor > iNumChannels ? iNumChannels : iNumSensor);
    // A length of 0 means no measured curves and is no error, whereas 1 is reported and then
    // treated as 0.
    if (iLength != 0 && (iLength < 2 || iLength > TOVIX_SYSSIM_CURVE_MAX_POINTS))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: iLengthMeasCurves = %d outside 2 .. %d; no measured curves.",
                             pcFileName, static_cast<int>(iLength), static_cast<int>(TOVIX_SYSSIM_CURVE_MAX_POINTS));
        iLength = 0;
    }
    *piLength = *piNumSensor > 0 ? iLength : 0;
}

void TovixAlgCoreSyssimCurveProcess(double** ppdIn, double** ppdOut, double* const* ppdNodes,
                                    double* const* ppdCoefficients, int n, int R, int F, double** ppdInCopy,
                                    double** ppdOutCopy)
{
    for (int i = 0; i < R; ++i)
    {
        double* pdIn = ppdIn[i];
        double* pdOut = ppdOut[i];
        // The copy must come before the loop, which overwrites the input with clamped values.
        TovixPalCopy1DDouble(pdIn, ppdInCopy[i], F);
        const double dLo = ppdNodes[i][0];
        const double dHi = ppdNodes[i][n];
        for (int t = 0; t < F; ++t)
        {
            // A polynomial can run away quickly outside its nodes, so x is held between them. For
            // nodes from -2 to 3, an input of 5 becomes 3 and minus infinity becomes -2. A NaN
            // fails both range comparisons and so reaches the last test.
            double x = pdIn[t];
            if (x < dLo)
                x = dLo;
            else if (x > dHi)
                x = dHi;
            else if (x != x)
                x = dLo;  // a NaN field would poison every later block
            pdIn[t] = x;
            double d = 0.0;
            TovixPalNewtonPolynomialEval1DDouble(ppdNodes[i], ppdCoefficients[i], x, &d, n);
            pdOut[t] = d;
        }
        TovixPalCopy1DDouble(pdOut, ppdOutCopy[i], F);
    }
}
