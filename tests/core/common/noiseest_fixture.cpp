#include "noiseest_fixture.h"

#include <cmath>

double NoiseScene::trueMagnitude(int iFrame) const
{
    return 2.0 * sigma(iFrame) * std::sqrt(2.0 / 3.141592653589793);
}

int NoiseScene::framesSinceBurst(int iFrame) const
{
    if (iFrame < iFirstBurst)
        return 1 << 30;
    const int iInPeriod = (iFrame - iFirstBurst) % iBurstPeriod;
    return iInPeriod < iBurstFrames ? 0 : iInPeriod - iBurstFrames + 1;
}

double NoiseScene::burstLevelDb(int k) const
{
    // Spread over the burst bins from 8 to 20 dB.
    const int iBurstBins = (iBins - 5 - iFirstBurstBin) / 4 + 1;
    const int i = (k - iFirstBurstBin) / 4;
    return 8.0 + 12.0 * double(i) / double(iBurstBins > 1 ? iBurstBins - 1 : 1);
}

void NoiseScene::fill(int iFrame, tTovixAlgCoreComplex** ppc)
{
    const double s = sigma(iFrame);
    const bool bBurst = inBurst(iFrame);
    for (int c = 0; c < iChannels; ++c)
        for (int k = 0; k < iBins; ++k)
        {
            double re = s * normal(gen);
            double im = s * normal(gen);
            if (bBurst && isBurstBin(k))
            {
                // A tone whose |re| + |im| averages the given level above the
                // noise: amplitude A has mean |re| + |im| of A * 4 / pi over
                // the phase.
                const double a = trueMagnitude(iFrame) * std::pow(10.0, burstLevelDb(k) / 20.0) * 3.141592653589793 /
                                 4.0;
                const double p = phase(gen);
                re += a * std::cos(p);
                im += a * std::sin(p);
            }
            ppc[c][k] = {float(re), float(im)};
        }
}
