// Voice activity of the decorrelation against a double-precision model of
// the basic noise estimation it owns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/speechenh/icc/splittereq/decorr_vadnoiseest.h"
#include "core/runtime/message.h"
#include "splittereq_fixture.h"
#include "test_support.h"

namespace
{
// Checks the voice activity flags by running the module next to a double-precision model of its
// two recursions, a smoothed magnitude and a noise estimate that climbs or falls by a fixed factor
// per frame. Each flag is compared exactly with the module's own float values and loosely with the
// model, as rounding may tip a close decision. A second test feeds silence until the estimate
// rests on its floor.
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest tVn;

class DecorrVadTest : public SplitterEqTest
{
protected:
    tVn* make(const char* pcIni, int L, int K)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tVn* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestInit(psConfig, psRoot, psRootProfiler, L, K,
                                                                          16000.0f, 64);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};
}  // namespace

TEST_F(DecorrVadTest, FlagsFollowTheModelOfSmoothedMagnitudeAgainstNoiseEstimate)
{
    struct Case
    {
        // The numbers must repeat what the text configures; the first row stands for the built-in
        // defaults. snrDb is in dB, while T, inc and dec are rates in dB per second.
        const char* ini;
        double snrDb;
        double T, inc, dec;
    };
    const Case cases[] = {
        {nullptr, 6.0, 300.0, 3.0, 10.0},
        {"DecorrelationVadMiniumSnr = 0\n", 0.0, 300.0, 3.0, 10.0},
        {"DecorrelationVadMiniumSnr = 3\nDecorrelationVadSmoothingTimeCostantMagnitude = 100\n"
         "DecorrelationVadNoiseestIncrease = 6\nDecorrelationVadNoiseestDecrease = 20\n",
         3.0, 100.0, 6.0, 20.0},
    };
    const int L = 2, K = 17, F = 600;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini ? c.ini : "(no file)");
        tVn* ps = make(c.ini, L, K);
        ASSERT_NE(ps, nullptr);
        EXPECT_NEAR(ps->fMinimumSnr, std::pow(10.0, c.snrDb / 20.0), 1e-6);
        const double R = 64.0 / 16000.0;
        // R is the frame period of 4 ms. With T = 300 the remaining share per frame is 10^-0.06 =
        // 0.871, so alpha is about 0.129.
        const double alpha = 1.0 - std::pow(10.0, -c.T / 20.0 * R);
        const double up = std::pow(10.0, c.inc / 20.0 * R), down = std::pow(10.0, -c.dec / 20.0 * R);
        std::vector<double> S(L * K, 0.5), N(L * K, 0.5);
        Spectra in(L, K);
        // The 7 is neither flag value, so a flag that Process fails to write is caught in the
        // first frame.
        std::vector<std::vector<T_BOOL>> vad(L, std::vector<T_BOOL>(K, 7));
        std::vector<T_BOOL*> vadRows = {vad[0].data(), vad[1].data()};
        int iDiffer = 0, iActive = 0;
        for (int f = 0; f < F; ++f)
        {
            // Speech-like bursts over a noise floor, different per bin.
            for (int l = 0; l < L; ++l)
                for (int k = 0; k < K; ++k)
                {
                    // Bin 0 changes every 40 frames, bin 16 every 152, so the bins drift apart. In
                    // row 0, bin 0 is loud in frames 0 to 39, in row 1 first in frames 80 to 119.
                    const bool burst = ((f / (40 + 7 * k)) + l) % 3 == 0;
                    const float a = (burst ? 0.3f : 0.01f) * (1.0f + 0.5f * std::sin(0.37f * float(f + k)));
                    in.data[l][k] = tTovixAlgCoreComplex{a, -0.5f * a};
                }
            TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestProcess(ps, in.ptr(), vadRows.data());
            for (int l = 0; l < L; ++l)
                for (int k = 0; k < K; ++k)
                {
                    const int n = l * K + k;
                    const double m = std::fabs(double(in.data[l][k].re)) + std::fabs(double(in.data[l][k].im)) + 1e-10;
                    // The order matters: the noise estimate is compared with the magnitude already
                    // updated in this frame, and the flag uses both new values. On a tie the
                    // estimate falls.
                    S[n] += alpha * (m - S[n]);
                    N[n] *= S[n] > N[n] ? up : down;
                    N[n] = std::max(N[n], 1e-10);
                    // The module's own values: the flag is exactly S > snr * N in float.
                    const float fS = ps->psNoiseEst->ppfSmoothedMag[l][k];
                    const float fN = ps->psNoiseEst->ppfNoiseEstMag[l][k];
                    ASSERT_EQ(vad[l][k], fS > ps->fMinimumSnr * fN ? 1 : 0) << f << ' ' << l << ' ' << k;
                    // Float recursions follow the double model to a few ulps per frame.
                    ASSERT_NEAR(fS, S[n], 1e-4 * S[n]) << f;
                    ASSERT_NEAR(fN, N[n], 1e-4 * N[n]) << f;
                    const bool model = S[n] > std::pow(10.0, c.snrDb / 20.0) * N[n];
                    iDiffer += model != (vad[l][k] != 0);
                    iActive += vad[l][k];
                }
        }
        // Only decisions within rounding of the threshold may differ.
        EXPECT_LE(iDiffer, 2);
        EXPECT_GT(iActive, 0);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestReset(ps), 0);
        EXPECT_EQ(ps->psNoiseEst->ppfSmoothedMag[1][3], 0.5f);
        EXPECT_EQ(ps->psNoiseEst->ppfNoiseEstMag[0][2], 0.5f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestFree(ps), 0);
    }
}

TEST_F(DecorrVadTest, SilenceDrivesTheEstimateToItsFloorAndClearsTheFlags)
{
    tVn* ps = make("ActiveDecorrelationVad = 0\n", 1, 5);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    // The switch for the voice activity is also handed on to the nested noise estimation.
    EXPECT_EQ(ps->psNoiseEst->bActive, 0);
    Spectra in(1, 5);
    // The flags start at 1, so zeros at the end show that Process clears them even when inactive.
    std::vector<T_BOOL> vad(5, 1);
    T_BOOL* rows[1] = {vad.data()};
    // By the default rate of 10 dB per second a frame lowers the estimate by 0.04 dB. From 0.5
    // down to 1e-10 is about 194 dB, or some 4850 frames, so 20000 leave ample room.
    for (int f = 0; f < 20000; ++f)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestProcess(ps, in.ptr(), rows);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(vad[k], 0);
        EXPECT_EQ(ps->psNoiseEst->ppfNoiseEstMag[0][k], 1e-10f);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestFree(ps), 0);
}
