/*
 * Builds a seat's mel filterbank such that every band has some weight, lowering the number of
 * bands when the requested one does not work. Each candidate is built, checked and freed again if
 * a band is empty; a failed build ends the search at once.
 */
#include "core/speechenh/icc/sigenh/seat_mel.h"

#include "core/runtime/message.h"

namespace
{

// Every band sums at least one non-zero weight.
bool everyBandHasWeight(const tTovixAlgCoreCommonMelFilterbank* psMel)
{
    for (T_INT j = 0; j < psMel->iNumMelBands; ++j)
    {
        T_FLOAT fSum = 0.0f;
        // A band of length 1 or less sums nothing and counts as empty.
        for (T_INT i = 0; i < psMel->piMelBandLengths[j] - 1; ++i)
            fSum += psMel->ppfMelFilters[j][i];
        if (!(fSum > 0.0f))
            return false;
    }
    return true;
}

// Null has two meanings: with *pbFailed set the build failed, otherwise the band count was
// rejected and a smaller one may be tried.
tTovixAlgCoreCommonMelFilterbank* tryBands(tTovixAlgCoreMemManagement* psMem, T_INT K, T_INT B, T_FLOAT fMax,
                                           bool* pbFailed)
{
    tTovixAlgCoreCommonMelFilterbank* psMel = TovixAlgCoreCommonMelFilterbankInit(psMem, K, B, fMax);
    if (psMel == nullptr)
    {
        *pbFailed = true;
        return nullptr;
    }
    if (everyBandHasWeight(psMel))
        return psMel;
    TovixAlgCoreCommonMelFilterbankFree(psMel);
    return nullptr;
}

}  // namespace

tTovixAlgCoreCommonMelFilterbank* TovixSigenhSeatMelInit(tTovixAlgCoreMemManagement* psMem, T_INT K, T_INT N,
                                                         T_FLOAT fs, T_INT* piBands, const char* pcWarning, T_INT iRow,
                                                         T_INT iPos)
{
    if (K < 1 || N < 1 || !(fs > 0.0f))
        return nullptr;
    // Upper band edge; K = 128, N = 256 and 16000 Hz give 8000 Hz.
    const T_FLOAT fMax = static_cast<T_FLOAT>(K) / static_cast<T_FLOAT>(N) * fs;
    const T_INT iMax = K / 2 > 1 ? K / 2 : 1;
    bool bFailed = false;
    const T_INT B = *piBands;
    if (B >= 1 && B <= iMax)
    {
        tTovixAlgCoreCommonMelFilterbank* psMel = tryBands(psMem, K, B, fMax, &bFailed);
        if (psMel != nullptr || bFailed)
            return psMel;
    }
    // With K = 12 and 8 bands requested, iMax is 6, so 6 down to 1 are tried.
    for (T_INT b = iMax < 10 ? iMax : 10; b >= 1; --b)
    {
        tTovixAlgCoreCommonMelFilterbank* psMel = tryBands(psMem, K, b, fMax, &bFailed);
        if (bFailed)
            return nullptr;
        if (psMel != nullptr)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcWarning, int(B), int(iRow), int(iPos), int(b));
            *piBands = b;
            return psMel;
        }
    }
    return nullptr;
}

// The pointer is cleared only on success, so a repeated call then does nothing.
int TovixSigenhSeatMelFree(tTovixAlgCoreCommonMelFilterbank** ppsMel)
{
    if (*ppsMel == nullptr)
        return 0;
    const int iResult = TovixAlgCoreCommonMelFilterbankFree(*ppsMel);
    if (iResult == 0)
        *ppsMel = nullptr;
    return iResult;
}
