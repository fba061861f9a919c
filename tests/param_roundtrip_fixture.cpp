/*
 * Fills a parameter table's owner with recognisable values and later compares two owners element
 * by element. Both walks go entry, row, column and skip the same keyless elements, so what the
 * setter changes is what the comparison looks at. A running element number picks each value, which
 * keeps the result repeatable and neighbouring elements mostly unlike. Numbers are chosen as file
 * values, converted to stored ones, and compared in stored form. The caller writes and reads the
 * file between the two steps.
 */
#include "param_roundtrip_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// Values exactly written by 'g' with six digits; the exponent forms check
// that such texts read back too.
const double kPlain[] = {0.375, -1.5, 12.25, 440.5, 1e-06, 1.25e+06, -0.0625, 3.5, 7.75, 100.125};
// Candidates for the two decibel kinds, with both signs so that an entry limited to one side of
// zero still has some to take.
const double kDb[] = {-6.5, 3.25, -40.0, 12.0, -0.5};
// Candidates for smoothing and factor entries, all above zero.
const double kRate[] = {2.5, 10.0, 40.0, 6.25, 80.0};

// Limits are inclusive and count only where the entry's flag declares them; an entry with neither
// flag accepts every value. d is a file value, not a stored one.
bool inRange(const tTovixAlgCoreParam* p, double d, float fs)
{
    if ((p->iFlags & TOVIX_PARAM_HAS_MIN) != 0 && d < TovixAlgCoreParamMin(p, fs))
        return false;
    if ((p->iFlags & TOVIX_PARAM_HAS_MAX) != 0 && d > TovixAlgCoreParamMax(p, fs))
        return false;
    return true;
}

// A file value for element number n of the entry, different from dPresent.
double pick(const tTovixAlgCoreParam* p, double dPresent, int n, float fs)
{
    const double* pd = kPlain;
    int iCount = static_cast<int>(sizeof(kPlain) / sizeof(kPlain[0]));
    if (p->iKind == TOVIX_PARAM_DB || p->iKind == TOVIX_PARAM_POWER_DB)
    {
        pd = kDb;
        iCount = static_cast<int>(sizeof(kDb) / sizeof(kDb[0]));
    }
    else if (p->iKind == TOVIX_PARAM_SMOOTHING || p->iKind == TOVIX_PARAM_FACTOR)
    {
        pd = kRate;
        iCount = static_cast<int>(sizeof(kRate) / sizeof(kRate[0]));
    }
    const bool bInteger = p->iStorage == TOVIX_PARAM_STORE_INT;
    // The search starts at n, so neighbouring elements try different candidates first and a mix-up
    // between them shows. Four passes over the list's length bound it: 40 tries for the plain
    // list, 20 for the others.
    for (int k = 0; k < 4 * iCount; ++k)
    {
        // Integers step up from the present value by 1 to 7: with 4 present, n = 9 and k = 0, this
        // gives 4 + 1 + 2 = 7.
        double d = bInteger ? std::floor(dPresent) + 1 + ((n + k) % 7) : pd[(n + k) % iCount];
        // Near the upper limit there is no room to step up, so the candidate restarts at the lower
        // one: with a range of 0 to 6, the 7 becomes 0 + 9 % 3 = 0.
        if (bInteger && (p->iFlags & TOVIX_PARAM_HAS_MAX) != 0 && d > TovixAlgCoreParamMax(p, fs))
            d = std::ceil(TovixAlgCoreParamMin(p, fs)) + ((n + k) % 3);
        // The gap to the present value scales with the candidate, so rounding from the
        // stored-to-file conversion does not pass for a new value.
        if (inRange(p, d, fs) && std::fabs(d - dPresent) > 1e-9 * (1.0 + std::fabs(d)))
            return d;
    }
    // No candidate fitted: the element keeps its value, as with a range that holds a single
    // integer.
    return dPresent;
}

// Plain values and seconds must match exactly. The other kinds pass through a conversion, so an
// expected 0.5 may be off by about 5e-6; the small constant keeps the bound above zero when 0 is
// expected.
bool close(const tTovixAlgCoreParam* p, double dGot, double dExpected)
{
    if (p->iKind == TOVIX_PARAM_PLAIN || p->iKind == TOVIX_PARAM_SECONDS)
        return dGot == dExpected;
    return std::fabs(dGot - dExpected) <= 1e-5 * std::fabs(dExpected) + 1e-12;
}

// An element its owner gives no key for is in no file: the test leaves it.
bool hasKey(const tTovixAlgCoreParam* p, const void* pvOwner, int iRow, int iCol)
{
    // Without a key callback the key does not depend on the owner, so the element counts as having
    // one. Otherwise a non-zero result from the formatting means no key, and the text itself is
    // dropped.
    if (p->pfKeyParts == nullptr)
        return true;
    char pcKey[TOVIX_TEXT_SIZE];
    return TovixAlgCoreParamFormatKey(p, "", iRow, iCol, pcKey, sizeof(pcKey), pvOwner) == 0;
}

// A text of the test with the element's row in place of its "%d".
std::string rowText(std::string text, int iRow)
{
    // Only the first "%d" is replaced; a text without one is used unchanged for every row.
    const size_t iAt = text.find("%d");
    if (iAt != std::string::npos)
        text.replace(iAt, 2, std::to_string(iRow));
    return text;
}

}  // namespace

void setParamTestValues(const tTovixAlgCoreParamTable* psTable, void* pvOwner, float fSampleRate, int iFrameshift,
                        const std::map<std::string, double>& fixed, const std::map<std::string, std::string>& texts)
{
    int n = 0;
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &psTable->psParams[k];
        const auto itFixed = fixed.find(p->pcKey);
        // A shape entry is touched only when the test fixes its value.
        if ((p->iFlags & TOVIX_PARAM_SHAPE) != 0 && itFixed == fixed.end())
            continue;
        const int iRows = TovixAlgCoreParamRows(p, pvOwner);
        for (int r = 0; r < iRows; ++r)
        {
            const int iCols = TovixAlgCoreParamColumns(p, pvOwner, r);
            // The loop header advances n, so keyless elements use up a number too, while entries
            // skipped as shapes do not.
            for (int c = 0; c < iCols; ++c, ++n)
            {
                if (!hasKey(p, pvOwner, r, c))
                    continue;
                void* pv = TovixAlgCoreParamElement(p, pvOwner, r, c);
                switch (p->iStorage)
                {
                case TOVIX_PARAM_STORE_CHARS:
                {
                    // A text of the test where it gives one (a file the
                    // owner's reader opens), with the element's row for
                    // "%d"; else a text of its own.
                    const auto itText = texts.find(p->pcKey);
                    if (itText == texts.end())
                    {
                        std::snprintf(static_cast<char*>(pv), static_cast<size_t>(p->iTextSize), "test_value_%d", n);
                        continue;
                    }
                    // The text goes through "%s" so that a percent sign left in it is not taken as
                    // a format; a text longer than the entry's buffer is cut.
                    std::snprintf(static_cast<char*>(pv), static_cast<size_t>(p->iTextSize), "%s",
                                  rowText(itText->second, r).c_str());
                    continue;
                }
                case TOVIX_PARAM_STORE_CUSTOM:
                {
                    // The owner's own type: written and compared as it is,
                    // or as the test's text makes it.
                    const auto itText = texts.find(p->pcKey);
                    if (itText != texts.end() && p->pfParse != nullptr)
                    {
                        // Items of a container get texts of their own.
                        p->pfParse(pv, rowText(itText->second, r).c_str());
                    }
                    continue;
                }
                case TOVIX_PARAM_STORE_COMPLEX:
                {
                    tTovixAlgCoreComplex* pc = static_cast<tTovixAlgCoreComplex*>(pv);
                    // The offset of 3 makes the two parts differ, so swapped parts are noticed: n
                    // = 8 gives 7.75 and -1.5.
                    pc->re = static_cast<T_FLOAT>(kPlain[n % 10]);
                    pc->im = static_cast<T_FLOAT>(kPlain[(n + 3) % 10]);
                    continue;
                }
                default:
                    break;
                }
                // Texts, custom types and complex values have already moved on to the next column,
                // so a fixed value reaches only numbers and booleans. It is a file value and is
                // not checked against the range.
                if (itFixed != fixed.end())
                {
                    TovixAlgCoreParamSetStored(p, pvOwner, r, c,
                                               TovixAlgCoreParamFileToStored(p, itFixed->second, iFrameshift,
                                                                             fSampleRate));
                    continue;
                }
                const double dStored = TovixAlgCoreParamGetStored(p, pvOwner, r, c);
                // Flipping is the only change a boolean has, so this comes before the candidates.
                if (p->iStorage == TOVIX_PARAM_STORE_TBOOL || p->iStorage == TOVIX_PARAM_STORE_BOOL)
                {
                    TovixAlgCoreParamSetStored(p, pvOwner, r, c, dStored != 0.0 ? 0.0 : 1.0);
                    continue;
                }
                // Seconds move by 3 to 7 in stored units (n = 4 adds 7), without going through a
                // file value.
                if (p->iKind == TOVIX_PARAM_SECONDS)
                {
                    TovixAlgCoreParamSetStored(p, pvOwner, r, c, dStored + 3 + n % 5);
                    continue;
                }
                // The limits and candidates are in file units, so the present value is converted
                // before the choice and the chosen one converted back.
                const double dFile = TovixAlgCoreParamStoredToFile(p, dStored, iFrameshift, fSampleRate);
                const double dNew = pick(p, dFile, n, fSampleRate);
                TovixAlgCoreParamSetStored(p, pvOwner, r, c,
                                           TovixAlgCoreParamFileToStored(p, dNew, iFrameshift, fSampleRate));
            }
        }
    }
}

// An empty list means that every compared element came back. The expected owner decides the row
// and column counts and which elements have a key.
QStringList paramDifferences(const tTovixAlgCoreParamTable* psTable, const void* pvExpected, const void* pvGot,
                             float fSampleRate, int iFrameshift)
{
    (void)fSampleRate;
    (void)iFrameshift;
    QStringList differences;
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &psTable->psParams[k];
        const int iRows = TovixAlgCoreParamRows(p, pvExpected);
        if (TovixAlgCoreParamRows(p, pvGot) != iRows)
        {
            differences << QStringLiteral("%1: %2 rows, expected %3")
                               .arg(p->pcKey)
                               .arg(TovixAlgCoreParamRows(p, pvGot))
                               .arg(iRows);
            // With different row counts the elements cannot be paired, so the entry gets this one
            // message.
            continue;
        }
        for (int r = 0; r < iRows; ++r)
        {
            const int iCols = TovixAlgCoreParamColumns(p, pvExpected, r);
            for (int c = 0; c < iCols; ++c)
            {
                if (!hasKey(p, pvExpected, r, c))
                    continue;
                char pcKey[TOVIX_TEXT_SIZE];
                TovixAlgCoreParamFormatKey(p, "", r, c, pcKey, sizeof(pcKey), pvExpected);
                const void* pvE = TovixAlgCoreParamElementConst(p, pvExpected, r, c);
                const void* pvG = TovixAlgCoreParamElementConst(p, pvGot, r, c);
                if (pvE == nullptr || pvG == nullptr)
                {
                    differences << QStringLiteral("%1: missing element").arg(pcKey);
                    continue;
                }
                if (p->iStorage == TOVIX_PARAM_STORE_CHARS)
                {
                    if (std::strcmp(static_cast<const char*>(pvE), static_cast<const char*>(pvG)) != 0)
                        differences << QStringLiteral("%1: got \"%2\", expected \"%3\"")
                                           .arg(pcKey, static_cast<const char*>(pvG), static_cast<const char*>(pvE));
                    continue;
                }
                if (p->iStorage == TOVIX_PARAM_STORE_CUSTOM)
                {
                    // Custom types are opaque here, so they are compared by the text their own
                    // entry formats.
                    char pcE[TOVIX_TEXT_SIZE] = {0}, pcG[TOVIX_TEXT_SIZE] = {0};
                    p->pfFormat(pvE, pcE, sizeof(pcE));
                    p->pfFormat(pvG, pcG, sizeof(pcG));
                    if (std::strcmp(pcE, pcG) != 0)
                        differences << QStringLiteral("%1: got \"%2\", expected \"%3\"").arg(pcKey, pcG, pcE);
                    continue;
                }
                if (p->iStorage == TOVIX_PARAM_STORE_COMPLEX)
                {
                    const tTovixAlgCoreComplex* e = static_cast<const tTovixAlgCoreComplex*>(pvE);
                    const tTovixAlgCoreComplex* g = static_cast<const tTovixAlgCoreComplex*>(pvG);
                    if (e->re != g->re || e->im != g->im)
                        differences << QStringLiteral("%1: got (%2, %3), expected (%4, %5)")
                                           .arg(pcKey)
                                           .arg(g->re)
                                           .arg(g->im)
                                           .arg(e->re)
                                           .arg(e->im);
                    continue;
                }
                const double dE = TovixAlgCoreParamGetStored(p, pvExpected, r, c);
                const double dG = TovixAlgCoreParamGetStored(p, pvGot, r, c);
                // The order of the arguments matters: the tolerance scales with the expected
                // value. Nine digits in the message keep differences visible that six would round
                // away.
                if (!close(p, dG, dE))
                    differences << QStringLiteral("%1: got %2, expected %3").arg(pcKey).arg(dG, 0, 'g', 9).arg(dE, 0, 'g', 9);
            }
        }
    }
    return differences;
}

// Adds up the entries' own counts for this owner; a table without entries gives 0.
int paramElementCount(const tTovixAlgCoreParamTable* psTable, const void* pvOwner)
{
    int n = 0;
    for (int k = 0; k < psTable->iNumParams; ++k)
        n += TovixAlgCoreParamCount(&psTable->psParams[k], pvOwner);
    return n;
}
