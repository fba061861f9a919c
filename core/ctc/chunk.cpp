/*
 * Describes a band of bins that is taken from one channel's spectrum and placed in another's, and
 * supplies the per-frame phase rotation such a move needs. Read creates a record from the
 * configuration and derives its bins from the frequencies; Usable then has to approve it before
 * its channels and bins serve as indices. The modulator functions keep no state of their own: the
 * caller owns the modulators and terms, sets them up once and advances them once per frame.
 */
#include "core/ctc/chunk.h"

#include <cmath>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"

namespace
{

typedef tTovixAlgCoreCtcChunk tChunk;

// A factor of 0 or less would make the compressed width round(L / c)
// undefined or negative: refused, the record keeps 1.
bool checkCompFactor(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    // NaN fails the first comparison and infinity the second, so both are refused along with zero
    // and negative values.
    if (dValue > 0.0 && std::isfinite(dValue))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %g must be above 0, using %g.", pcFile, pcKey, dValue,
                         dKeep);
    return false;
}

// Channels and frequencies get only a lower limit here. Their upper limits depend on the channel
// counts and the spectrum size, which Usable receives from its caller.
const tTovixAlgCoreParam kChunkParams[] = {
    TOVIX_PARAM(tChunk, iChIn, "i%pChIn").min(0).ownerChecks(),
    TOVIX_PARAM(tChunk, iChOut, "i%pChOut").min(0).ownerChecks(),
    TOVIX_PARAM(tChunk, fStartFreqIn, "f%pStartFreqIn").min(0).ownerChecks().unit("Hz"),
    TOVIX_PARAM(tChunk, fStartFreqOut, "f%pStartFreqOut").min(0).ownerChecks().unit("Hz"),
    TOVIX_PARAM(tChunk, fGain, "f%pGain"),
    TOVIX_PARAM(tChunk, fCompFactor, "f%pCompFactor").byDefault(1).range(0.01, 100).ownerChecks(checkCompFactor),
    TOVIX_PARAM(tChunk, bRef, "b%pRef"),
    TOVIX_PARAM(tChunk, fLen, "f%pLen").min(0).ownerChecks().unit("Hz"),
};
const tTovixAlgCoreParamTable kChunkTable = TOVIX_PARAM_TABLE("CTC chunk", kChunkParams);
const tTovixAlgCoreParamTable* const kTables[] = {&kChunkTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tChunk, "Chunk", "CTC chunk", TOVIX_MODULE_PROFILER_NONE,
                                                        nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

T_INT toBins(T_FLOAT fHz, T_INT iFftLength, T_FLOAT fSampleRate)
{
    // 1500 Hz at 48000 Hz with an FFT length of 512 gives bin 16. A sample rate of 0 gives
    // infinity or NaN, which becomes -1 below and is refused by Usable as a negative value.
    const T_FLOAT fBins = fHz / fSampleRate * static_cast<T_FLOAT>(iFftLength);
    // Values far outside any spectrum stay far outside (and are refused by
    // the users) instead of overflowing the conversion.
    if (!std::isfinite(fBins))
        return -1;
    // The limit fits the integer type and leaves room for the subtraction of a length from the bin
    // count in Usable.
    if (fBins > 1e8f)
        return 100000000;
    if (fBins < -1e8f)
        return -100000000;
    return TovixAlgCoreMathRound(fBins);
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreCtcChunkGetTable()
{
    return &kChunkTable;
}

const tTovixAlgCoreModuleType* TovixAlgCoreCtcChunkGetType()
{
    return &kType;
}

void TovixAlgCoreCtcChunkPrefix(T_INT iIndex, char* pcPrefix, int iSize)
{
    TovixAlgCoreFormatString(pcPrefix, iSize, "Chunk%d", static_cast<int>(iIndex));
}

// Must be repeated whenever a frequency, the FFT length or the sample rate changes, or the bins go
// stale. Start and length are rounded separately, so start plus length can differ by a bin from
// the rounded end frequency.
void TovixAlgCoreCtcChunkUpdateBins(tTovixAlgCoreCtcChunk* ps, T_INT iFftLength, T_FLOAT fSampleRate)
{
    ps->iStartBinIn = toBins(ps->fStartFreqIn, iFftLength, fSampleRate);
    ps->iStartBinOut = toBins(ps->fStartFreqOut, iFftLength, fSampleRate);
    ps->iLenBins = toBins(ps->fLen, iFftLength, fSampleRate);
}

tTovixAlgCoreCtcChunk* TovixAlgCoreCtcChunkRead(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig,
                                                T_INT iIndex, T_INT iFftLength, T_FLOAT fSampleRate)
{
    char pcPrefix[32];
    TovixAlgCoreCtcChunkPrefix(iIndex, pcPrefix, sizeof(pcPrefix));
    tChunk* ps = TovixAlgCoreModuleCreate<tChunk>(&kType, psMem, nullptr, 1, fSampleRate, pcPrefix);
    if (ps == nullptr)
        return nullptr;
    // The order matters: defaults first, the configured values over them, and the bins last
    // because they are computed from the frequencies just read.
    TovixAlgCoreParamTableSetDefaults(&kChunkTable, ps);
    TovixAlgCoreParamTableRead(&kChunkTable, ps, pcPrefix, psConfig, 1, fSampleRate);
    TovixAlgCoreCtcChunkUpdateBins(ps, iFftLength, fSampleRate);
    return ps;
}

void TovixAlgCoreCtcChunkFree(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreCtcChunk** pps)
{
    // The caller's pointer is cleared after the release, so a second call on it does nothing.
    if (pps == nullptr || *pps == nullptr)
        return;
    TovixAlgCoreModuleDestroy(&kType, *pps);
    *pps = nullptr;
}

bool TovixAlgCoreCtcChunkUsable(const tTovixAlgCoreCtcChunk* ps, T_INT iIndex, T_INT iNumChannelsIn,
                                T_INT iNumChannelsOut, T_INT iNumBins, const char* pcOwner)
{
    // Keeps the first reason found. The null test precedes every access to the record, and the
    // length test precedes the band tests that subtract it. With 257 bins and a length of 20,
    // start 237 covers bins 237 to 256 and passes, while 238 is refused. A length of 0 is
    // accepted.
    const char* pcWhy = nullptr;
    if (ps == nullptr)
        pcWhy = "no record";
    else if (ps->iChIn < 0 || ps->iChIn >= iNumChannelsIn)
        pcWhy = "its input channel does not exist";
    else if (ps->iChOut < 0 || ps->iChOut >= iNumChannelsOut)
        pcWhy = "its output channel does not exist";
    else if (ps->iLenBins < 0)
        pcWhy = "its length is negative";
    else if (ps->iStartBinIn < 0 || ps->iStartBinIn > iNumBins - ps->iLenBins)
        pcWhy = "its input band lies outside the spectrum";
    else if (ps->iStartBinOut < 0 || ps->iStartBinOut > iNumBins - ps->iLenBins)
        pcWhy = "its output band lies outside the spectrum";
    if (pcWhy == nullptr)
        return true;
    // Split in two because the detailed message reads fields of the record.
    if (ps == nullptr)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: chunk %d has no record. Chunk dropped.", pcOwner,
                             static_cast<int>(iIndex));
    else
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: chunk %d (channel %d -> %d, bins %d -> %d, %d bins) is not used: %s "
                             "(%d input and %d output channels, %d bins).",
                             pcOwner, static_cast<int>(iIndex), static_cast<int>(ps->iChIn),
                             static_cast<int>(ps->iChOut), static_cast<int>(ps->iStartBinIn),
                             static_cast<int>(ps->iStartBinOut), static_cast<int>(ps->iLenBins), pcWhy,
                             static_cast<int>(iNumChannelsIn), static_cast<int>(iNumChannelsOut),
                             static_cast<int>(iNumBins));
    return false;
}

double TovixAlgCoreCtcMovePhase(long long llMoveBins, T_INT iFrameshift, T_INT iFftLength)
{
    // No rotation for an invalid length, which also keeps the remainders below from dividing by
    // zero.
    if (iFftLength < 1)
        return 0.0;
    const long long N = iFftLength;
    // Whole turns are removed in integers, so a large shift costs no precision. Reducing both
    // factors first keeps the product below N squared, within 64 bits.
    const long long llTurns = ((llMoveBins % N) * (iFrameshift % N)) % N;  // |.| < N
    // The remainder takes the sign of the dividend, so N is added to make it non-negative. With a
    // hop of 128 and length 512, a move of 3 bins gives 384 and a phase of -1.5 pi; a move of -3
    // gives -384, then 128, and -0.5 pi.
    const long long llPositive = (llTurns + N) % N;
    return -2.0 * M_PI * static_cast<double>(llPositive) / static_cast<double>(N);
}

void TovixAlgCoreCtcModulatorInit(long long llMoveBins, T_INT iFrameshift, T_INT iFftLength,
                                  tTovixAlgCoreComplex* pcModulator, tTovixAlgCoreComplex* pcTerm)
{
    const double dPhi = TovixAlgCoreCtcMovePhase(llMoveBins, iFrameshift, iFftLength);
    pcTerm->re = static_cast<T_FLOAT>(std::cos(dPhi));
    pcTerm->im = static_cast<T_FLOAT>(std::sin(dPhi));
    // Starts at 1, so the first frame is not rotated unless the modulator is advanced before use.
    pcModulator->re = 1.0f;
    pcModulator->im = 0.0f;
}

void TovixAlgCoreCtcModulatorsAdvance(tTovixAlgCoreComplex* pcModulators, const tTovixAlgCoreComplex* pcTerms,
                                      T_INT iNum)
{
    for (int i = 0; i < iNum; ++i)
    {
        tTovixAlgCoreComplex& m = pcModulators[i];
        const tTovixAlgCoreComplex& t = pcTerms[i];
        // Both parts go into temporaries because each needs the old m.re and m.im. With a term of
        // i, the modulator runs through 1, i, -1, -i and back to 1.
        const T_FLOAT re = m.re * t.re - m.im * t.im;
        const T_FLOAT im = m.re * t.im + m.im * t.re;
        const T_FLOAT fMag = std::sqrt(re * re + im * im);
        // Scaling back to length 1 at every step stops rounding errors from slowly growing or
        // shrinking the signal. A modulator of length 0 stays 0 and does not become NaN.
        const T_FLOAT fInv = fMag > 0.0f ? 1.0f / fMag : 0.0f;
        m.re = re * fInv;
        m.im = im * fInv;
    }
}
