// Noise generation of the decorrelation: power of the random spectra, the
// spreading function, the taper and the checks of the settings.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/speechenh/icc/splittereq/decorr_noisegen.h"
#include "core/runtime/message.h"
#include "splittereq_fixture.h"
#include "test_support.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen tNg;

class DecorrNoisegenTest : public SplitterEqTest
{
protected:
    // The caller frees the generator. As in the init call, N is passed before K there, while this
    // helper takes K first.
    tNg* make(const char* pcIni, int L, int K, int N = 64)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tNg* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenInit(psConfig, psRoot, psRootProfiler, L, N, K,
                                                                       16000.0f, 64);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// A matrix with the row pointers the module expects. The pointers refer to the vectors in data, so
// a copy of the object would keep pointing at the rows of the original.
struct Rows
{
    Rows(int L, int K, float v) : data(L, std::vector<float>(K, v))
    {
        for (auto& r : data)
            ptrs.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};
}  // namespace

TEST_F(DecorrNoisegenTest, TypesZeroToTwoHaveTheMeanPowerOfTheirLevelInEveryBin)
{
    // 16 loudspeakers x 1000 frames per bin: the relative standard error of
    // the mean power is 0.89 / sqrt(16000) = 0.7 % for the real edge bins
    // (uniform values) and 0.5 % inside, so 3 % lies above 4 sigma.
    const int L = 16, K = 33, F = 1000;
    struct Case
    {
        const char* ini;
        int type;
        double level;
    };
    // The settings are levels in dB of amplitude: 6 dB is 10^(6/20) = 10^0.3, about 2, and -12 dB
    // is 10^-0.6, about 0.25. Without a configuration the generator uses type 0 at 10^-1.5, which
    // is -30 dB.
    const Case cases[] = {
        {nullptr, 0, std::pow(10.0, -1.5)},
        {"DecorrelationNoiseGenMaskingType = 1\nDecorrelationNoiseGenOverestSignal = 6\n", 1, std::pow(10.0, 0.3)},
        {"DecorrelationNoiseGenMaskingType = 2\nDecorrelationNoiseGenOverestNoise = -12\n", 2, std::pow(10.0, -0.6)},
    };
    // One shape rises with the bin and the other falls, so a type that used the wrong input would
    // miss the expected power in nearly all bins.
    Rows smoothed(L, K, 0.0f), noise(L, K, 0.0f);
    for (int l = 0; l < L; ++l)
        for (int k = 0; k < K; ++k)
        {
            smoothed.data[l][k] = 0.01f * float(k + 1);
            noise.data[l][k] = 0.5f / float(k + 1);
        }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        tNg* ps = make(c.ini, L, K);
        ASSERT_NE(ps, nullptr);
        // A fixed seed makes the statistics repeatable: the same build either passes each time or
        // fails each time.
        TovixPalRngSeed(&ps->sRng, 99);
        Spectra out(L, K);
        std::vector<double> power(K, 0.0);
        for (int f = 0; f < F; ++f)
        {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenProcess(ps, smoothed.ptrs.data(), noise.ptrs.data(),
                                                                    out.ptr());
            for (int l = 0; l < L; ++l)
                for (int k = 0; k < K; ++k)
                {
                    // Type 1 follows the smoothed signal and type 2 the noise estimate, while type
                    // 0 is flat. Dividing by the shape leaves the level alone, so a single
                    // expected value serves for each bin.
                    const double shape = c.type == 1 ? smoothed.data[l][k] : (c.type == 2 ? noise.data[l][k] : 1.0);
                    const double re = out.data[l][k].re / shape, im = out.data[l][k].im / shape;
                    power[k] += re * re + im * im;
                }
        }
        // A uniform value has a fourth moment of 9/5 of its squared variance, so its power
        // scatters by sqrt(0.8) = 0.89 of the mean. Inner bins average two such parts, which
        // lowers this to 0.63.
        for (int k = 0; k < K; ++k)
            EXPECT_NEAR(power[k] / (L * F), c.level * c.level, 0.03 * c.level * c.level) << k;
        // The first and last bin of a real signal's spectrum have no imaginary part, hence the
        // exact zero.
        EXPECT_EQ(out.data[3][0].im, 0.0f);
        EXPECT_EQ(out.data[3][K - 1].im, 0.0f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(ps), 0);
    }
}

TEST_F(DecorrNoisegenTest, SpreadingFunctionAndTaperHaveTheirValues)
{
    tNg* ps = make(nullptr, 1, 65, 128);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iSpreadFunctionLength, 6);
    // The length is 1 + 4 + 1: one tap for the band above, one for the band itself and four for
    // the bands below. The largest tap, at index 1, is the band's own.
    const double taps[6] = {0.16999, 0.42245, 0.25736, 0.10214, 0.03597, 0.0121};
    double sum = 0.0;
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(ps->pfSpreadFunction[i], taps[i], 1e-5) << i;
        sum += ps->pfSpreadFunction[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    // Each factor the square of the one before in float; what would be a
    // denormal (2.2e-40) and everything after it is 0.
    ASSERT_EQ(ps->iTaperLength, 10);
    // The factors are 0.7, 0.49, 0.2401 and so on, 0.7 to the power 2^t. They are compared
    // exactly, so the test squares in float as well; a call to pow could differ in the last bit.
    float c = 0.7f;
    for (int t = 0; t < 8; ++t)
    {
        EXPECT_EQ(ps->pfTaper[t], c) << t;
        c = c * c;
    }
    EXPECT_NEAR(ps->pfTaper[2], 0.2401, 1e-7);
    EXPECT_EQ(ps->pfTaper[8], 0.0f);
    EXPECT_EQ(ps->pfTaper[9], 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(ps), 0);
}

TEST_F(DecorrNoisegenTest, PerceptualTypeSpreadsMelBandsAndTapersTheTop)
{
    const int L = 2, K = 65;
    tNg* ps = make("DecorrelationNoiseGenMaskingType = 3\nDecorrelationNoiseGenPeNumMelbands = 12\n", L, K, 128);
    ASSERT_NE(ps, nullptr);
    Rows smoothed(L, K, 0.0f);
    for (int l = 0; l < L; ++l)
        for (int k = 0; k < K; ++k)
            smoothed.data[l][k] = 0.1f + 0.05f * float((k * (l + 3)) % 7);
    Spectra out(L, K);
    // Type 3 gets no noise rows at all here; the checks below derive its threshold from the
    // smoothed signal alone.
    TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenProcess(ps, smoothed.ptrs.data(), nullptr, out.ptr());
    const int B = 12;
    for (int l = 0; l < L; ++l)
    {
        // Spreading in double from the module's mel values: band 0 is never a source.
        for (int j = 0; j < B; ++j)
        {
            double acc = 0.0;
            for (int t = 0; t < 6; ++t)
            {
                // Tap 1 is the band itself, tap 0 the band above. Band 0 thus receives from band 1
                // only, and band 11 from bands 11 down to 7, because band 12 does not exist.
                const int src = j - t + 1;
                if (src > 0 && src < B)
                    acc += double(ps->ppfPeMelSpec[l][src]) * ps->pfSpreadFunction[t];
            }
            EXPECT_NEAR(ps->ppfPeMelSpread[l][j], acc, 1e-6 * (1.0 + acc)) << j;
        }
        std::vector<float> back(K);
        TovixAlgCoreCommonInvMelFilterbankProcess(ps->psInvMelFilterbank, ps->ppfPeMelSpread[l], back.data());
        for (int k = 0; k < K; ++k)
        {
            // The taper covers the last ten bins: bin 55 is multiplied by 0.7, and bins 63 and 64
            // by 0.
            const float taper = k >= K - 10 ? ps->pfTaper[k - (K - 10)] : 1.0f;
            EXPECT_EQ(ps->ppfPeSpreadSpec[l][k], back[k] * taper) << k;
            // The noise never exceeds its uniform bound times the threshold.
            EXPECT_LE(std::fabs(out.data[l][k].re), 1.7320508f * ps->ppfPeSpreadSpec[l][k] + 1e-12f);
            // Values are either exactly 0 or at least the smallest normal float, so the steep
            // taper must not leave denormals in the output.
            EXPECT_TRUE(out.data[l][k].re == 0.0f || std::fabs(out.data[l][k].re) >= FLT_MIN);
        }
        EXPECT_EQ(out.data[l][K - 1].re, 0.0f);
    }
    // The reset has to clear the spread spectra of the last frame; one value in the second
    // loudspeaker's row stands for each buffer.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenReset(ps), 0);
    EXPECT_EQ(ps->ppfPeSpreadSpec[1][5], 0.0f);
    EXPECT_EQ(ps->ppfPeMelSpread[1][5], 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(ps), 0);
}

TEST_F(DecorrNoisegenTest, SettingsThatWouldSizeArraysWronglyAreReplaced)
{
    struct Case
    {
        const char* ini;
        const char* warning;
        int neg, pos, mel;
    };
    // The last three columns are the values expected afterwards. Both lengths return to 1 and 4
    // even if just one of them was refused, and a refused number of mel bands becomes 23. With 129
    // subbands, 130 is the smallest number of bands above the limit.
    const Case cases[] = {
        {"DecorrelationNoiseGenPeNumSfNeg = 10\nDecorrelationNoiseGenPeNumSfPos = 20\n",
         "Length of spreading function is too high. Reset to default values", 1, 4, 23},
        {"DecorrelationNoiseGenPeNumSfNeg = -3\n", "Length of spreading function is too high", 1, 4, 23},
        {"DecorrelationNoiseGenPeNumSfPos = -1\n", "Length of spreading function is too high", 1, 4, 23},
        // A sum beyond the int range is refused, not wrapped.
        {"DecorrelationNoiseGenPeNumSfNeg = 1\nDecorrelationNoiseGenPeNumSfPos = 2147483647\n",
         "Length of spreading function is too high", 1, 4, 23},
        {"DecorrelationNoiseGenPeNumMelbands = 0\n", "Number of mel bands 0", 1, 4, 23},
        {"DecorrelationNoiseGenPeNumMelbands = -4\n", "Number of mel bands -4", 1, 4, 23},
        // More mel bands than subbands (129 here) would only size arrays
        // without end (a crafted file could stall the init).
        {"DecorrelationNoiseGenPeNumMelbands = 130\n", "Number of mel bands 130", 1, 4, 23},
        {"DecorrelationNoiseGenPeNumMelbands = 2000000\n", "Number of mel bands 2000000", 1, 4, 23},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture messages;
        tNg* ps = make(c.ini, 1, 129, 256);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains(c.warning, TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_EQ(ps->iPeNumSfNeg, c.neg);
        EXPECT_EQ(ps->iPeNumSfPos, c.pos);
        EXPECT_EQ(ps->iPeNumMelbands, c.mel);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(ps), 0);
    }
}

TEST_F(DecorrNoisegenTest, FewSubbandsTaperWhatThereIsAndUnknownTypesKeepTheOutput)
{
    tNg* ps = make("DecorrelationNoiseGenMaskingType = 3\nDecorrelationNoiseGenPeNumMelbands = 2\n"
                   "DecorrelationNoiseGenPeNumSfPos = 1\n",
                   1, 6, 10);
    ASSERT_NE(ps, nullptr);
    // The row has six bins, so the taper is shortened from ten to six and does not start before
    // bin 0.
    EXPECT_EQ(ps->iTaperLength, 6);
    Rows smoothed(1, 6, 1.0f);
    Spectra out(1, 6);
    TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenProcess(ps, smoothed.ptrs.data(), smoothed.ptrs.data(),
                                                            out.ptr());
    // The type is changed after the init, so the processing itself meets the unknown value. The
    // preset 3 and 4 must still be there afterwards.
    ps->eMaskingType = 4;
    for (auto& c : out.data[0])
        c = tTovixAlgCoreComplex{3.0f, 4.0f};
    TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenProcess(ps, smoothed.ptrs.data(), smoothed.ptrs.data(),
                                                            out.ptr());
    EXPECT_EQ(out.data[0][2].re, 3.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(ps), 0);
}
