/*
 * Steers a cascade of two-pole filters whose coefficients are blended from a grid of prototype
 * filters. Init reads the grid sizes, allocates the arrays from them, reads the prototypes into
 * those arrays, creates the biquad child and loads a first position. SetPosition blends the
 * prototypes around a point into one set of section coefficients and commits it to the biquad,
 * which Process then runs over the frame. The tables describe keys and arrays to the runtime, and
 * the small accessors turn a flat item number into a place in the nested arrays.
 */
#include "core/common/lpcwah.h"

#include <cmath>

#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCommonLpcwah tLpcwah;

// The sizes, read before the prototypes' arrays are allocated.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tLpcwah, bActive, "Active").byDefault(1).written("%pActive"),
    TOVIX_PARAM(tLpcwah, iNumPoles, "NumPoles").byDefault(6).min(2).ownerChecks().shape().written("%pNum Poles"),
    TOVIX_PARAM(tLpcwah, iVowelspaceDim1, "VowelspaceDim1")
        .byDefault(3)
        .min(1)
        .ownerChecks()
        .shape()
        .written("%pVowelspace Dim1"),
    TOVIX_PARAM(tLpcwah, iVowelspaceDim2, "VowelspaceDim2")
        .byDefault(3)
        .min(1)
        .ownerChecks()
        .shape()
        .written("%pVowelspace Dim2"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Lpcwah settings", kSettings);

// The prototypes of the D1 x D2 vowel space, kept [y][x] and keyed with the
// x index first; the items of names and poles count y, then x, then pole.
int lpcwahNumVowels(const tLpcwah* ps)
{
    // Counts nothing until the pole array exists, so the item accessors never index a grid that
    // has not been allocated.
    return ps->pppcPrototypePoles != nullptr ? ps->iVowelspaceDim1 * ps->iVowelspaceDim2 : 0;
}

void* lpcwahVowelName(const void* pvOwner, int i, int)
{
    const tLpcwah* ps = static_cast<const tLpcwah*>(pvOwner);
    // The range test comes first because a valid i implies a non-empty grid, which rules out a
    // division by a zero iVowelspaceDim2 below.
    if (i < 0 || i >= lpcwahNumVowels(ps) || ps->pppchVowelName == nullptr)
        return nullptr;
    return ps->pppchVowelName[i / ps->iVowelspaceDim2][i % ps->iVowelspaceDim2];
}

tTovixAlgCoreComplex* lpcwahVowelPole(const void* pvOwner, int i)
{
    const tLpcwah* ps = static_cast<const tLpcwah*>(pvOwner);
    if (i < 0 || ps->iNumPoles < 1 || i >= lpcwahNumVowels(ps) * ps->iNumPoles)
        return nullptr;
    // The pole counts fastest, then x, then y. With 6 poles and iVowelspaceDim2 = 3, item 40 is
    // vowel 6, pole 4, and vowel 6 lies at y = 2, x = 0.
    const int iVowel = i / ps->iNumPoles;
    return &ps->pppcPrototypePoles[iVowel / ps->iVowelspaceDim2][iVowel % ps->iVowelspaceDim2][i % ps->iNumPoles];
}

void* lpcwahVowelPoleReal(const void* pvOwner, int i, int)
{
    tTovixAlgCoreComplex* pc = lpcwahVowelPole(pvOwner, i);
    return pc != nullptr ? &pc->re : nullptr;
}

void* lpcwahVowelPoleImag(const void* pvOwner, int i, int)
{
    tTovixAlgCoreComplex* pc = lpcwahVowelPole(pvOwner, i);
    return pc != nullptr ? &pc->im : nullptr;
}

// x and y of vowel item i.
int lpcwahVowelKey(const void* pvOwner, int i, int, const char**, int* piIndices)
{
    const tLpcwah* ps = static_cast<const tLpcwah*>(pvOwner);
    if (ps->iVowelspaceDim2 < 1)
        return -1;
    // Must mirror the order used by lpcwahVowelName, or a key would set another vowel's slot. With
    // iVowelspaceDim2 = 3, item 5 gives x = 2, y = 1, hence the key "Vowelx2y1Name".
    piIndices[0] = i % ps->iVowelspaceDim2;
    piIndices[1] = i / ps->iVowelspaceDim2;
    return 0;
}

// x, y and the pole of pole item i.
int lpcwahVowelPoleKey(const void* pvOwner, int i, int, const char**, int* piIndices)
{
    const tLpcwah* ps = static_cast<const tLpcwah*>(pvOwner);
    if (ps->iVowelspaceDim2 < 1 || ps->iNumPoles < 1)
        return -1;
    // Same split as in lpcwahVowelPole, but handed out as x, y, pole to match the placeholders of
    // the key pattern.
    const int iVowel = i / ps->iNumPoles;
    piIndices[0] = iVowel % ps->iVowelspaceDim2;
    piIndices[1] = iVowel / ps->iVowelspaceDim2;
    piIndices[2] = i % ps->iNumPoles;
    return 0;
}

// A name longer than its slot is cut to the slot (with the formatter's
// message).
int lpcwahParseVowelName(void* pvField, const char* pcText)
{
    // The text is an argument of "%s" and not the format itself, so a percent sign in a name is
    // copied as it stands. The return value is 0 for a shortened name too.
    TovixAlgCoreFormatString(static_cast<char*>(pvField), TOVIX_LPCWAH_NAME_LENGTH, "%s", pcText);
    return 0;
}

void lpcwahFormatVowelName(const void* pvField, char* pcText, int iSize)
{
    TovixAlgCoreFormatString(pcText, iSize, "%s", static_cast<const char*>(pvField));
}

// Gains 1 and poles 0 until the file sets them; names "nov" (set by init).
const tTovixAlgCoreParam kLpcwahVowels[] = {
    TOVIX_PARAM_MATRIX(tLpcwah, ppfPrototypeGain, "Vowelx%dy%dGain", ps->iVowelspaceDim1, ps->iVowelspaceDim2)
        .columnFirst()
        .byDefault(1)
        .written("%pVowel x%d y%d Gain"),
    TOVIX_PARAM_ITEMS_AT(tLpcwah, char[TOVIX_LPCWAH_NAME_LENGTH], "Vowelx%dy%dName", lpcwahNumVowels(ps),
                         lpcwahVowelName)
        .custom(lpcwahParseVowelName, lpcwahFormatVowelName)
        .bare()
        .keyParts(lpcwahVowelKey)
        .written("%pVowel x%d y%d Name"),
    TOVIX_PARAM_ITEMS_AT(tLpcwah, T_FLOAT, "Vowelx%dy%dPole%dReal", lpcwahNumVowels(ps) * ps->iNumPoles,
                         lpcwahVowelPoleReal)
        .byDefault(0)
        .keyParts(lpcwahVowelPoleKey)
        .written("%pVowel x%d y%d Pole%d Real"),
    TOVIX_PARAM_ITEMS_AT(tLpcwah, T_FLOAT, "Vowelx%dy%dPole%dImag", lpcwahNumVowels(ps) * ps->iNumPoles,
                         lpcwahVowelPoleImag)
        .byDefault(0)
        .keyParts(lpcwahVowelPoleKey)
        .written("%pVowel x%d y%d Pole%d Imag"),
};
const tTovixAlgCoreParamTable kLpcwahVowelsTable = TOVIX_PARAM_TABLE("Lpcwah vowels", kLpcwahVowels);
// Kept as two tables because the settings have to be read before the arrays exist and the vowels
// only afterwards.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kLpcwahVowelsTable};

// The extents are expressions on ps, so the sizes must be final before the allocation. The
// accessors and SetPosition index by the same fields, so changing one later would break the
// indexing.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tLpcwah, pppcPrototypePoles, ps->iVowelspaceDim1, ps->iVowelspaceDim2, ps->iNumPoles),
    TOVIX_MODULE_ARRAY(tLpcwah, ppfPrototypeGain, ps->iVowelspaceDim1, ps->iVowelspaceDim2),
    TOVIX_MODULE_ARRAY(tLpcwah, pppchVowelName, ps->iVowelspaceDim1, ps->iVowelspaceDim2, TOVIX_LPCWAH_NAME_LENGTH),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tLpcwah, "Lpcwah", "LPC wahwah", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Raises a value below iMin to iMin and warns with the old value: a NumPoles of 1 becomes 2, while
// 2 passes silently.
void atLeast(T_INT* piValue, int iMin, const char* pcPrefix, const char* pcKey)
{
    if (*piValue >= iMin)
        return;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s LPC wahwah: %s (%i) below %i. Reset to %i.", pcPrefix, pcKey,
                         int(*piValue), iMin, iMin);
    *piValue = iMin;
}

// A NaN fails the first comparison and comes out as fLo, so the conversion to an integer index in
// SetPosition always gets a number in range.
float clampFloat(float f, float fLo, float fHi)
{
    return f >= fLo ? (f <= fHi ? f : fHi) : fLo;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonLpcwahGetType()
{
    return &kType;
}

tTovixAlgCoreCommonLpcwah* TovixAlgCoreCommonLpcwahInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of common audio effects LPC whawha...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // Written as a negated comparison so that a NaN sample rate is refused too. Zero channels are
    // accepted.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("LPC wahwah: invalid frameshift, channel count or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tLpcwah* ps = TovixAlgCoreModuleCreate<tLpcwah>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iVowelNameLength = TOVIX_LPCWAH_NAME_LENGTH;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // An empty space or a cascade without sections would index outside the
    // grid and leave nothing to filter with.
    atLeast(&ps->iNumPoles, 2, pcPrefix, "NumPoles");
    atLeast(&ps->iVowelspaceDim1, 1, pcPrefix, "VowelspaceDim1");
    atLeast(&ps->iVowelspaceDim2, 1, pcPrefix, "VowelspaceDim2");
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;

    // The vowel table carries no default for the names, so they are filled here, before the read,
    // which can then replace them.
    for (int y = 0; y < ps->iVowelspaceDim1; ++y)
        for (int x = 0; x < ps->iVowelspaceDim2; ++x)
            TovixAlgCoreStringCopy("nov", ps->pppchVowelName[y][x], TOVIX_LPCWAH_NAME_LENGTH);
    // With the defaults of gain 1 and poles 0, each section gets numerator 1, 0, 0 and denominator
    // terms of 0, which leaves the signal unchanged until a prototype is configured.
    TovixAlgCoreParamTableSetDefaults(&kLpcwahVowelsTable, ps);
    TovixAlgCoreParamTableRead(&kLpcwahVowelsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);

    // One section takes two poles, so the default of 6 poles gives 3 sections. The child uses this
    // module's memory management, which is why Free releases it first.
    ps->psBiquad = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, nullptr, "", iFrameshift,
                                                fSampleRate, iNumChannels, ps->iNumPoles / 2, TOVIX_BIQUAD_OWNER, 0.0f,
                                                0.0f);
    if (ps->psBiquad == nullptr)
    {
        TovixAlgCoreMessage("Initialization of biquad module for LPC wahwah failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Gives the cascade its first coefficients before any frame is processed. A 3 x 3 space starts
    // at y = x = 1.5, the mean of the four prototypes in rows and columns 1 and 2.
    TovixAlgCoreCommonLpcwahSetPosition(ps, ps->iVowelspaceDim1 * 0.5f, ps->iVowelspaceDim2 * 0.5f);
    return ps;
}

int TovixAlgCoreCommonLpcwahSetPosition(tTovixAlgCoreCommonLpcwah* ps, T_FLOAT fY, T_FLOAT fX)
{
    const int D1 = ps->iVowelspaceDim1;
    const int D2 = ps->iVowelspaceDim2;
    const float y = clampFloat(fY, 0.0f, static_cast<float>(D1 - 1));
    const float x = clampFloat(fX, 0.0f, static_cast<float>(D2 - 1));
    // Truncation equals rounding down here because the clamped position is never negative.
    const int iy = static_cast<int>(y);
    const int ix = static_cast<int>(x);
    const float fy = y - static_cast<float>(iy);
    const float fx = x - static_cast<float>(ix);
    // On the last row or column there is no further neighbour. The fraction is 0 there, so the
    // weights set to zero take nothing away and the four still sum to 1.
    const bool bRight = ix + 1 < D2;
    const bool bUp = iy + 1 < D1;
    // Example: y = 0.25, x = 1.5 in a 3 x 3 space gives iy = 0, ix = 1 and the weights 0.375,
    // 0.375, 0.125, 0.125.
    const float w00 = (1.0f - fy) * (1.0f - fx);
    const float w01 = bRight ? (1.0f - fy) * fx : 0.0f;
    const float w10 = bUp ? fy * (1.0f - fx) : 0.0f;
    const float w11 = (bRight && bUp) ? fy * fx : 0.0f;
    // Repeats the last index at the border, since the sums below read all four corners even where
    // a weight is 0.
    const int ix1 = bRight ? ix + 1 : ix;
    const int iy1 = bUp ? iy + 1 : iy;

    float** ppfG = ps->ppfPrototypeGain;
    const float G = w00 * ppfG[iy][ix] + w01 * ppfG[iy][ix1] + w10 * ppfG[iy1][ix] + w11 * ppfG[iy1][ix1];
    const float g = std::sqrt(std::sqrt(G));

    tTovixAlgCoreComplex*** pppcP = ps->pppcPrototypePoles;
    // Real and imaginary parts are blended with the same weights, so conjugate pairs stay
    // conjugate. As the weights are not negative and sum to 1, corner poles inside the unit circle
    // give a blended pole inside it, which keeps the sections stable at every position.
    auto pole = [&](int m) {
        tTovixAlgCoreComplex c;
        c.re = w00 * pppcP[iy][ix][m].re + w01 * pppcP[iy][ix1][m].re + w10 * pppcP[iy1][ix][m].re +
               w11 * pppcP[iy1][ix1][m].re;
        c.im = w00 * pppcP[iy][ix][m].im + w01 * pppcP[iy][ix1][m].im + w10 * pppcP[iy1][ix][m].im +
               w11 * pppcP[iy1][ix1][m].im;
        return c;
    };
    // All sections go into the editing tables first and reach the
    // processing thread as one set.
    tTovixAlgCoreCommonBiquad* psBiquad = ps->psBiquad;
    const int iSections = ps->iNumPoles / 2;
    // Checked before the first write, so a biquad without room for the sections keeps its tables
    // untouched and nothing is committed. The result is still 0.
    if (psBiquad->ppfBiquadNumerator == nullptr || psBiquad->iNumBiquads < iSections)
        return 0;
    for (int k = 0; k < iSections; ++k)
    {
        // Poles 2k and 2k + 1 form one section, so a prototype has to list conjugate partners next
        // to each other.
        const tTovixAlgCoreComplex p1 = pole(2 * k);
        const tTovixAlgCoreComplex p2 = pole(2 * k + 1);
        T_FLOAT* pfB = psBiquad->ppfBiquadNumerator[k];
        T_FLOAT* pfA = psBiquad->ppfBiquadDenominator[k];
        pfB[0] = g;
        pfB[1] = 0.0f;
        pfB[2] = 0.0f;
        // Expands (1 - p1 z^-1)(1 - p2 z^-1) without storing the leading 1. Only real parts are
        // kept, as the imaginary parts cancel for a conjugate pair: 0.5 + 0.5i and 0.5 - 0.5i give
        // -1 and 0.5.
        pfA[0] = -(p1.re + p2.re);
        pfA[1] = p1.re * p2.re - p1.im * p2.im;
    }
    TovixAlgCoreCommonBiquadCommit(psBiquad);
    return 0;
}

T_FLOAT TovixAlgCoreCommonLpcwahProcess(tTovixAlgCoreCommonLpcwah* ps, T_FLOAT** ppfFrame)
{
    // bActive is not looked at here; a caller that wants the effect off must skip the call.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixAlgCoreCommonBiquadProcess(ps->psBiquad, ppfFrame);
    return sProfile.Stop();
}

int TovixAlgCoreCommonLpcwahReset(tTovixAlgCoreCommonLpcwah* ps)
{
    // The past samples live in the cascade; this module keeps no signal state of its own.
    return TovixAlgCoreCommonBiquadReset(ps->psBiquad);
}

int TovixAlgCoreCommonLpcwahFree(tTovixAlgCoreCommonLpcwah* ps)
{
    if (ps == nullptr)
        return 0;
    // If the child cannot be freed, its error is returned and the module stays allocated.
    const int iResult = TovixAlgCoreModuleFreeChild(&ps->psBiquad, TovixAlgCoreCommonBiquadFree);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
