/*
 * Works frame by frame on double rows [sensor][sample]: float noise is rendered and accumulated,
 * rows are summed in place, a gain is applied while its input and output are recorded, and a
 * closing step settles a model's outputs and hands its noise on. The functions keep no state; what
 * lasts between frames lies in the caller's rows and in the generator.
 */
#include "core/syssim/medical_me_blocks.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"

void TovixAlgCoreSyssimAddNoise(tTovixAlgCoreCommonSiggen* psGen, T_FLOAT** ppf, double** ppd, int R, int F)
{
    for (int i = 0; i < R; ++i)
        TovixPalSet1DFloatToZero(ppf[i], F);
    TovixAlgCoreCommonSiggenProcess(psGen, nullptr, ppf);
    for (int i = 0; i < R; ++i)
        for (int t = 0; t < F; ++t)
            ppd[i][t] += static_cast<double>(ppf[i][t]);
}

void TovixAlgCoreSyssimAdd2D(double** ppdDst, double* const* ppdSrc, int R, int F)
{
    for (int i = 0; i < R; ++i)
        for (int t = 0; t < F; ++t)
            ppdDst[i][t] += ppdSrc[i][t];
}

void TovixAlgCoreSyssimFinishOutput(double** ppdAmpOut, double** ppdTmp, double* const* ppdElecNoise,
                                    double* const* ppdMechNoise, double** ppdOut, double** ppdCoupledElecNoise,
                                    double** ppdCoupledMechNoise, int R, int F)
{
    // The copy is taken before the noise goes in, so that ppdOut counts the noise once. With
    // amplifier output 5, noise 1 and coupled noise 2, ppdAmpOut ends at 6 and ppdOut at 1 + 5 + 2
    // = 8.
    TovixPalCopy2DDouble(ppdAmpOut, ppdTmp, R, F);
    TovixAlgCoreSyssimAdd2D(ppdAmpOut, ppdOut, R, F);
    TovixAlgCoreSyssimAdd2D(ppdOut, ppdTmp, R, F);
    TovixAlgCoreSyssimAdd2D(ppdOut, ppdCoupledElecNoise, R, F);
    // Overwrites the incoming coupled noise, so it must follow the addition above that still reads
    // it.
    TovixPalCopy2DDouble(ppdElecNoise, ppdCoupledElecNoise, R, F);
    TovixPalCopy2DDouble(ppdMechNoise, ppdCoupledMechNoise, R, F);
}

void TovixAlgCoreSyssimGainFrame(double** ppdIn, double** ppdOut, double g, double** ppdInCopy, double** ppdOutCopy,
                                 int R, int F)
{
    for (int i = 0; i < R; ++i)
    {
        const double* pdIn = ppdIn[i];
        double* pdOut = ppdOut[i];
        double* pdCopy = ppdInCopy[i];
        for (int t = 0; t < F; ++t)
        {
            // Read before the write to pdOut, which may be the same row as pdIn.
            const double x = pdIn[t];
            pdCopy[t] = x;
            pdOut[t] = g * x;
        }
        TovixPalCopy1DDouble(pdOut, ppdOutCopy[i], F);
    }
}
