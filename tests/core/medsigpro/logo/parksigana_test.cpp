// Signal analysis: the A-weighted level against a numpy model of the whole
// measure, the level difference of 100 Hz and 1 kHz tones against the A
// curve, the pitch of harmonic vowels, the results per task code, and the
// vowel-duration scan against a numpy model of its rule (run as a job with
// and without the pool).

#include "core/medsigpro/logo/parksigana.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "parkchain_fixture.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace core_medsigpro_logo_parksigana_test {

namespace
{

const double kPi = 3.14159265358979323846;

class ParkSigana : public ParkChainFixture
{
protected:
    tTovixAlgCoreLogoParkSigana* init(int F, float fs)
    {
        tTovixAlgCoreLogoParkSigana* ps = TovixAlgCoreLogoParkSiganaInit(root, profiler, F, fs, 1);
        if (ps != nullptr)
            ps->bActive = 1;
        return ps;
    }
    // Runs the frames of x with the task code; returns the results per frame.
    std::vector<std::vector<float>> run(tTovixAlgCoreLogoParkSigana* ps, const std::vector<float>& x, int task)
    {
        const int F = ps->iFrameshift;
        std::vector<std::vector<float>> results;
        std::vector<float> frame(F);
        float* rows[1] = {frame.data()};
        float res[3] = {-5.0f, -5.0f, -5.0f};
        for (size_t k = 0; k + F <= x.size(); k += F)
        {
            std::copy(x.begin() + long(k), x.begin() + long(k + F), frame.begin());
            TovixAlgCoreLogoParkSiganaProcess(ps, rows, res, task);
            results.push_back({res[0], res[1], res[2]});
        }
        return results;
    }
};

TEST_F(ParkSigana, AWeightedLevelEqualsTheNumpyModelOnNoiseAndTones)
{
    const int F = 64;
    const float fs = 44100.0f;
    tTovixAlgCoreLogoParkSigana* ps = init(F, fs);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFftSize, 64);
    EXPECT_EQ(ps->iPitchHistory, 1024);
    // Noise at three levels, then tones of several frequencies and levels.
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> x;
    for (float a : {1e-3f, 0.1f, 0.7f})
        for (int n = 0; n < 40 * F; n++)
            x.push_back(a * noise(rng));
    for (double f : {100.0, 440.0, 1000.0, 3150.0, 8000.0})
        for (double a : {0.01, 0.5})
            for (int n = 0; n < 20 * F; n++)
                x.push_back(float(a * std::sin(2 * kPi * f * n / fs + 0.4)));
    writeFileBytes(folder + "in.f32", std::string(reinterpret_cast<const char*>(x.data()), x.size() * 4));
    const auto results = run(ps, x, 2);
    python("parksigana_ref.py", "level " + folder + "in.f32 " + folder + "ref.f64 44100 64");
    const std::vector<double> ref = readRawValues<double>(folder + "ref.f64");
    ASSERT_EQ(ref.size(), results.size());
    double worst = 0.0;
    for (size_t k = 0; k < ref.size(); k++)
    {
        worst = std::max(worst, std::fabs(results[k][1] - ref[k]));
        EXPECT_EQ(results[k][2], -1.0f);
    }
    std::printf("A-weighted level: largest difference to the numpy model %.5f dB over %zu frames\n", worst,
                ref.size());
    EXPECT_LT(worst, 0.01);
    EXPECT_EQ(TovixAlgCoreLogoParkSiganaFree(ps), 0);
}

// Tones of equal amplitude at 100 Hz and 1 kHz differ by the A curve's
// -19.14 dB (up to the leakage of the window into neighbouring bins), for
// every start phase.  Frames long enough to resolve 100 Hz.
TEST_F(ParkSigana, HundredHertzLiesNineteenDecibelsBelowOneKilohertz)
{
    struct Case
    {
        int F;
        float fs;
    };
    for (const Case& c : {Case{4096, 51200.0f}, Case{2048, 25600.0f}})
    {
        tTovixAlgCoreLogoParkSigana* ps = init(c.F, c.fs);
        ASSERT_NE(ps, nullptr);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> phase(0.0, 2 * kPi);
        double sum = 0.0;
        for (int p = 0; p < 64; p++)
        {
            const double ph = phase(rng);
            float level[2];
            for (int t = 0; t < 2; t++)
            {
                std::vector<float> x(size_t(c.F));
                for (int n = 0; n < c.F; n++)
                    x[size_t(n)] = float(std::sin(2 * kPi * (t == 0 ? 100.0 : 1000.0) * n / c.fs + ph));
                level[t] = run(ps, x, 3).back()[1];
            }
            sum += level[0] - level[1];
        }
        const double mean = sum / 64;
        std::printf("%d samples at %g Hz: 100 Hz - 1 kHz = %.3f dB (A curve -19.145 dB)\n", c.F, double(c.fs), mean);
        EXPECT_NEAR(mean, -19.1, 0.4);
        EXPECT_EQ(TovixAlgCoreLogoParkSiganaFree(ps), 0);
    }
}

TEST_F(ParkSigana, PitchOfHarmonicVowelsAndResultsPerTask)
{
    const int F = 64;
    const float fs = 44100.0f;
    tTovixAlgCoreLogoParkSigana* ps = init(F, fs);
    ASSERT_NE(ps, nullptr);
    for (double f0 : {100.0, 150.0, 220.0})
    {
        std::vector<float> x(size_t(F) * 100);
        for (size_t n = 0; n < x.size(); n++)
            for (int k = 1; k <= 10; k++)
                x[n] += float(0.5 / k * std::sin(2 * kPi * f0 * k * double(n) / fs + 0.7 * k));
        const auto results = run(ps, x, 1);
        double worst = 0.0;
        for (size_t k = 20; k < results.size(); k++)  // once the history holds the vowel
        {
            worst = std::max(worst, std::fabs(results[k][0] / f0 - 1.0));
            EXPECT_EQ(results[k][1], -1.0f);
            EXPECT_EQ(results[k][2], -5.0f);  // the vowel duration is not written per frame
        }
        std::printf("pitch of %g Hz: largest relative error %.4f\n", f0, worst);
        EXPECT_LT(worst, 0.01) << f0;
    }
    // Results by task code: 5 pitch only, 6..8 nothing written; a silent
    // frame gives a finite level.
    std::vector<float> silence(size_t(F) * 20, 0.0f);
    EXPECT_EQ(run(ps, silence, 5).back()[1], -1.0f);
    EXPECT_EQ(run(ps, silence, 5).back()[2], -1.0f);
    EXPECT_EQ(run(ps, silence, 7).back()[0], -5.0f);
    const float level = run(ps, silence, 4).back()[1];
    EXPECT_TRUE(std::isfinite(level));
    EXPECT_GE(level, -128.0f);
    EXPECT_EQ(TovixAlgCoreLogoParkSiganaReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreLogoParkSiganaFree(ps), 0);
}

TEST_F(ParkSigana, VowelDurationEqualsTheNumpyModelWithAndWithoutThePool)
{
    const float fs = 44100.0f;
    const std::string out = python("parksigana_ref.py", "vowel " + folder + "vowel.f32 44100");
    long S = -1, E = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "S %ld E %ld", &S, &E), 2) << out;
    const std::vector<float> x = readRawValues<float>(folder + "vowel.f32");
    ASSERT_EQ(x.size(), size_t(5 * 44100));
    const int N = TovixAlgCoreLogoParkVowelDurationBlockLength(fs, 10.0f);
    EXPECT_EQ(N, 441);
    const int maxBlocks = int((x.size() + size_t(N) - 1) / size_t(N)) + 3;
    std::vector<float> env(static_cast<size_t>(maxBlocks));
    std::vector<int> idx(static_cast<size_t>(maxBlocks));
    for (int threads : {0, 2})
    {
        SCOPED_TRACE("threads " + std::to_string(threads));
        TovixJobPool* pool = threads ? createJobPool(threads, 8) : nullptr;
        setTovixJobPool(pool);
        float result = 0.0f;
        tTovixAlgCoreLogoParkVowelDuration scan{};
        scan.pfSignal = x.data();
        scan.iNumSamples = int(x.size());
        scan.fSampleRate = fs;
        scan.fOffanaBlockLengthMs = 10.0f;
        scan.iMaxBlocks = maxBlocks;
        scan.pfTimeEnvelope = env.data();
        scan.piTimeEnvelopeIndex = idx.data();
        scan.pfResult = &result;
        TovixAlgCoreJobmanWait(TovixAlgCoreJobmanAddJob(TovixAlgCoreLogoParkVowelDurationJob, &scan, 0, false));
        EXPECT_EQ(scan.iStart, S);
        EXPECT_EQ(scan.iEnd, E);
        EXPECT_NEAR(result, 3.0, 0.02);
        std::printf("vowel of 3.000 s: %.4f s (onset %d, offset %d)\n", double(result), scan.iStart, scan.iEnd);
        setTovixJobPool(nullptr);
        delete pool;
    }
    // No positive maximum: no onset; a vowel still sounding at the end: no
    // offset; both give -1.  A partial last block counts its missing samples
    // as zero.
    struct Case
    {
        std::vector<float> signal;
        float duration;
    };
    const Case cases[] = {{std::vector<float>(2000, -0.5f), -1.0f},
                          {std::vector<float>(2000, 0.0f), -1.0f},
                          {std::vector<float>(2000, 0.5f), -1.0f}};
    for (const Case& c : cases)
    {
        float result = 0.0f;
        tTovixAlgCoreLogoParkVowelDuration scan{};
        scan.pfSignal = c.signal.data();
        scan.iNumSamples = int(c.signal.size());
        scan.fSampleRate = fs;
        scan.fOffanaBlockLengthMs = 10.0f;
        scan.iMaxBlocks = maxBlocks;
        scan.pfTimeEnvelope = env.data();
        scan.piTimeEnvelopeIndex = idx.data();
        scan.pfResult = &result;
        EXPECT_EQ(TovixAlgCoreLogoParkVowelDurationScan(&scan), c.duration);
        EXPECT_EQ(result, c.duration);
    }
}

}  // namespace

}  // namespace core_medsigpro_logo_parksigana_test
