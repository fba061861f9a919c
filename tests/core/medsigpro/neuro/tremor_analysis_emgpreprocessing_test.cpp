// EMG pre-processing: the stage chain against a float64 scipy model built
// from scipy's own Butterworth designs, the envelope level of band-limited
// Gaussian noise, designs made only by the builder, and setting changes
// from a second thread while frames run.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "core/common/biquad.h"
#include "core/medsigpro/neuro/tremor_analysis_emgpreprocessing.h"
#include "core/runtime/shared_field.h"
#include "tremor_fixture.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing tEmg;

const float kFs = 44100.0f / 32.0f;  // tremor rate of the top at 44.1 kHz, factor 32

// argv: input file, output file, channels, fs, rectify, high-pass, low-pass.
// Prints, per channel, max |core - model| / max |model|.
const char kChainScript[] = R"(
import sys, numpy as np, scipy.signal as s
x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
y = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)
C, fs = int(sys.argv[3]), float(sys.argv[4])
rect, hp, lp = (int(v) for v in sys.argv[5:8])
x = x.reshape(C, -1); y = y.reshape(C, -1)
if hp: x = s.sosfilt(s.butter(4, 50.0, 'highpass', fs=fs, output='sos'), x, axis=1)
r = np.abs(x) if rect else x
if lp: r = s.sosfilt(s.butter(4, 30.0, 'lowpass', fs=fs, output='sos'), r, axis=1)
print(*(np.max(np.abs(y[c] - r[c])) / np.max(np.abs(r[c])) for c in range(C)))
)";

tEmg* initEmg(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf, int F, float fs, int C)
{
    return TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingInit(psRoot, psProf, F, fs, C);
}

// Runs the module over the channel-major signal x [C][N], N a multiple of F;
// the output in the same layout.
std::vector<float> runFrames(tEmg* ps, const std::vector<float>& x, int C, int F)
{
    const int N = static_cast<int>(x.size()) / C;
    std::vector<float> y(x.size());
    FrameRows in(C, F), out(C, F);
    for (int n0 = 0; n0 < N; n0 += F)
    {
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < F; ++n)
                in.data[c][n] = x[c * N + n0 + n];
        TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(ps, in.rows(), out.rows());
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < F; ++n)
            {
                y[c * N + n0 + n] = out.data[c][n];
                EXPECT_EQ(ps->ppfEmgOutput[c][n], out.data[c][n]);
            }
    }
    return y;
}

// Channel 0: white noise plus a 5 Hz tremor and an offset; channel 1 other
// noise, half as strong; channel 2 a 120 Hz burst.
std::vector<float> emgSignal(int C, int N)
{
    std::mt19937 gen(129);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(C) * N);
    for (int c = 0; c < C; ++c)
        for (int n = 0; n < N; ++n)
        {
            const double t = n / double(kFs);
            double v = noise(gen);
            if (c == 0)
                v += 2.0 * std::sin(2.0 * M_PI * 5.0 * t) + 0.3;
            else if (c == 1)
                v *= 0.5;
            else
                v = (n > N / 3 && n < 2 * N / 3 ? 1.5 : 0.1) * std::sin(2.0 * M_PI * 120.0 * t) + 0.1 * v;
            x[c * N + n] = static_cast<float>(v);
        }
    return x;
}

}  // namespace

// Every combination of the three stages, set in the file (a cascade exists
// only when its switch was on at init), against the float64 scipy model:
// within 1e-4 of each channel's peak output (the float cascades with poles
// at 30 and 50 Hz of 1378 Hz carry about 1e-5 of rounding).  Three channels,
// 16-sample frames, 6,400 samples.
TEST_F(TremorTest, EmgStagesMatchScipyModel)
{
    const int C = 3, F = 16, N = 6400;
    const std::vector<float> x = emgSignal(C, N);
    const std::string xPath = writeSamples("emg_in.f32", x);
    for (int iCase = 0; iCase < 8; ++iCase)
    {
        const int rect = iCase & 1, hp = (iCase >> 1) & 1, lp = (iCase >> 2) & 1;
        SCOPED_TRACE(testing::Message() << "rectify " << rect << " high-pass " << hp << " low-pass " << lp);
        writeTremorIni(std::string("bRectificationEnabled = ") + (rect ? "true" : "false") +
                       "\r\nbHighpassBiquadsEnabled = " + (hp ? "true" : "false") +
                       "\r\nbLowpassBiquadsEnabled = " + (lp ? "true" : "false") + "\r\n");
        tEmg* ps = initEmg(psRoot, psRootProfiler, F, kFs, C);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psHighpassBiquad != nullptr, hp == 1);
        EXPECT_EQ(ps->psLowpassBiquad != nullptr, lp == 1);
        const std::vector<float> y = runFrames(ps, x, C, F);
        const std::string yPath = writeSamples("emg_out.f32", y);
        const std::vector<double> err =
            python(kChainScript, " " + xPath + " " + yPath + " " + std::to_string(C) + numbersText(std::vector<double>{kFs}) +
                                     " " + std::to_string(rect) + " " + std::to_string(hp) + " " + std::to_string(lp));
        ASSERT_EQ(err.size(), size_t(C));
        for (int c = 0; c < C; ++c)
        {
            EXPECT_LT(err[c], 1e-4) << "channel " << c;
            RecordProperty("case" + std::to_string(iCase) + "_channel" + std::to_string(c), std::to_string(err[c]));
        }
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);
    }
}

// 60-200 Hz Gaussian noise of sigma (a sum of 400 sines of random phase
// spread evenly over the band, whose sum is Gaussian to well within the
// gate) gives an envelope whose mean is sigma sqrt(2/pi) within 5 %, at two
// levels and two frame lengths; 60 s at 1378 Hz, the first 2 s left out.
TEST_F(TremorTest, EmgEnvelopeOfBandNoiseIsTheRectifiedGaussianMean)
{
    struct Case
    {
        float sigma;
        int F;
    } cases[] = {{1.0f, 16}, {0.05f, 43}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.sigma);
        tEmg* ps = initEmg(psRoot, psRootProfiler, k.F, kFs, 1);
        ASSERT_NE(ps, nullptr);
        const int K = 400;
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
        std::vector<double> pdFreq(K), pdPhase(K);
        for (int i = 0; i < K; ++i)
        {
            pdFreq[i] = 60.0 + 140.0 * (i + 0.5) / K;
            pdPhase[i] = phase(gen);
        }
        const double dAmp = k.sigma * std::sqrt(2.0 / K);
        const int iFrames = int(60.0 * kFs) / k.F;
        const int iSkip = int(2.0 * kFs) / k.F;
        FrameRows in(1, k.F), out(1, k.F);
        double dSum = 0.0;
        long lCount = 0;
        for (int f = 0; f < iFrames; ++f)
        {
            for (int n = 0; n < k.F; ++n)
            {
                const double t = (f * k.F + n) / double(kFs);
                double v = 0.0;
                for (int i = 0; i < K; ++i)
                    v += std::sin(2.0 * M_PI * pdFreq[i] * t + pdPhase[i]);
                in.data[0][n] = static_cast<float>(dAmp * v);
            }
            TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(ps, in.rows(), out.rows());
            if (f >= iSkip)
                for (int n = 0; n < k.F; ++n, ++lCount)
                    dSum += out.data[0][n];
        }
        const double dMean = dSum / lCount;
        const double dExpected = k.sigma * std::sqrt(2.0 / M_PI);
        EXPECT_NEAR(dMean / dExpected, 1.0, 0.05) << "mean " << dMean;
        RecordProperty("envelope_ratio", std::to_string(dMean / dExpected));
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);
    }
}

// Designs are made by the builder only.  Init designs both cascades; a
// setting written into the struct changes nothing until ApplySettings;
// then the next frame filters with the new design (checked against a
// cascade designed directly); a cutoff at or beyond fs/2 or below 0 and a
// section count out of range are refused with a warning and the design
// stays; a file without the high-pass leaves only the low-pass.
TEST_F(TremorTest, EmgDesignsComeFromTheBuilderOnly)
{
    const int F = 16;
    tEmg* ps = initEmg(psRoot, psRootProfiler, F, kFs, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumHighpassBiquadsApplied, 2);
    EXPECT_EQ(ps->fHighpassCutoffApplied, 50.0f);
    EXPECT_EQ(ps->iNumLowpassBiquadsApplied, 2);
    EXPECT_EQ(ps->fLowpassCutoffApplied, 30.0f);

    // A reference cascade of one section at 80 Hz.
    tTovixAlgCoreCommonBiquad* psRef = TovixAlgCoreCommonBiquadInit(
        psRoot, nullptr, nullptr, "", F, kFs, 1, 1, TOVIX_BIQUAD_HIGHPASS, 80.0f, 80.0f);
    ASSERT_NE(psRef, nullptr);
    TovixAlgCoreCommonBiquadDesignHighpass(psRef, 80.0f, kFs);

    ps->bRectificationEnabled = 0;
    ps->bLowpassBiquadsEnabled = 0;
    ps->iNumHighpassBiquads = 1;
    ps->fHighpassCutoff = 80.0f;
    FrameRows in(1, F), out(1, F), ref(1, F);
    in.data[0][0] = 1.0f;  // impulse
    TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(ps, in.rows(), out.rows());
    EXPECT_EQ(ps->psHighpassBiquad->iNumBiquads, 2) << "a frame designed";
    EXPECT_EQ(ps->iNumHighpassBiquadsApplied, 2);

    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(ps), 0);
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(ps), 0) << "nothing to do";
    for (int f = 0; f < 4; ++f)
    {
        for (int n = 0; n < F; ++n)
            in.data[0][n] = ref.data[0][n] = (f == 0 && n == 0) ? 1.0f : 0.0f;
        TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(ps, in.rows(), out.rows());
        TovixAlgCoreCommonBiquadProcess(psRef, ref.rows());
        for (int n = 0; n < F; ++n)
            ASSERT_EQ(out.data[0][n], ref.data[0][n]) << "frame " << f << " sample " << n;
    }
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psRef), 0);

    struct Refused
    {
        int iSections;
        float fCutoff;
    } refused[] = {{1, kFs / 2}, {1, 2000.0f}, {1, -5.0f}, {1, 0.0f}, {17, 80.0f}, {-1, 80.0f}};
    for (const Refused& r : refused)
    {
        SCOPED_TRACE(testing::Message() << r.iSections << " sections at " << r.fCutoff);
        MessageCapture messages;
        ps->iNumHighpassBiquads = r.iSections;
        ps->fHighpassCutoff = r.fCutoff;
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(ps), 1);
        EXPECT_EQ(messages.count("cannot be designed", 2), 1) << messages.dump();
        EXPECT_EQ(ps->iNumHighpassBiquadsApplied, 1);
        EXPECT_EQ(ps->fHighpassCutoffApplied, 80.0f);
        EXPECT_EQ(ps->psHighpassBiquad->iNumBiquads, 1);
    }
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);

    writeTremorIni("bHighpassBiquadsEnabled = false\r\n");
    ps = initEmg(psRoot, psRootProfiler, F, kFs, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psHighpassBiquad, nullptr);
    ASSERT_NE(ps->psLowpassBiquad, nullptr);
    EXPECT_EQ(ps->iNumHighpassBiquadsApplied, 0);
    EXPECT_EQ(ps->iNumLowpassBiquadsApplied, 2);
    ps->bHighpassBiquadsEnabled = 1;  // a switch without its cascade is skipped
    TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(ps, in.rows(), out.rows());
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);
}

// Bad channel counts and rates are refused; 0 channels is a module that
// does nothing.
TEST_F(TremorTest, EmgInitRefusesUnusableShapes)
{
    struct Case
    {
        int F;
        float fs;
        int C;
        bool bMade;
    } cases[] = {{16, kFs, 0, true}, {16, kFs, 64, true}, {16, kFs, 65, false}, {16, kFs, -1, false},
                 {0, kFs, 1, false}, {16, 0.0f, 1, false}, {16, -kFs, 1, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.F << " " << k.fs << " " << k.C);
        tEmg* ps = initEmg(psRoot, psRootProfiler, k.F, k.fs, k.C);
        EXPECT_EQ(ps != nullptr, k.bMade);
        if (ps != nullptr)
        {
            FrameRows in(k.C, k.F), out(k.C, k.F);
            TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(ps, in.rows(), out.rows());
            EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);
        }
    }
}

// 1,000 setting changes from a builder thread (two designs alternating:
// 2 sections at 50 Hz and 1 section at 80 Hz) while frames run.  After
// every frame the set the frame used holds every section of one of the two
// designs, never a mixture (also clean under ThreadSanitizer).
TEST_F(TremorTest, EmgSettingChangesFromAnotherThreadSwapWholeDesigns)
{
    const int F = 16;
    tEmg* ps = initEmg(psRoot, psRootProfiler, F, kFs, 2);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCommonBiquad* psHp = ps->psHighpassBiquad;
    // The two designs' coefficients, made before the threads start.
    std::vector<std::vector<float>> designs[2];
    const struct
    {
        int n;
        float fc;
    } kDesigns[2] = {{2, 50.0f}, {1, 80.0f}};
    for (int d = 0; d < 2; ++d)
    {
        ps->iNumHighpassBiquads = kDesigns[d].n;
        ps->fHighpassCutoff = kDesigns[d].fc;
        ASSERT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(ps), 0);
        for (int s = 0; s < psHp->iNumBiquads; ++s)
            designs[d].push_back({psHp->ppfBiquadNumerator[s][0], psHp->ppfBiquadNumerator[s][1],
                                  psHp->ppfBiquadNumerator[s][2], psHp->ppfBiquadDenominator[s][0],
                                  psHp->ppfBiquadDenominator[s][1]});
    }
    std::atomic<bool> bDone{false};
    std::thread builder([&] {
        for (int i = 0; i < 1000; ++i)
        {
            ps->iNumHighpassBiquads = kDesigns[i % 2].n;
            ps->fHighpassCutoff = kDesigns[i % 2].fc;
            TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(ps);
            TovixAlgCoreFieldStore(&ps->bRectificationEnabled, T_BOOL(i % 3 != 0));
        }
        bDone.store(true);
    });
    FrameRows in(2, F), out(2, F);
    std::mt19937 gen(3);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    int iFrames = 0, iMixed = 0, iNonFinite = 0;
    while (!bDone.load() || iFrames < 100)
    {
        for (auto& row : in.data)
            for (float& v : row)
                v = noise(gen);
        TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(ps, in.rows(), out.rows());
        ++iFrames;
        const tTovixAlgCoreCommonBiquadSet* psSet =
            static_cast<const tTovixAlgCoreCommonBiquadSet*>(psHp->sSwap.sSwap.pvCurrent);
        bool bWhole = false;
        for (int d = 0; d < 2 && !bWhole; ++d)
        {
            bool bSame = psSet->iNumBiquads == static_cast<int>(designs[d].size());
            for (int s = 0; bSame && s < psSet->iNumBiquads; ++s)
                bSame = psSet->ppfNumerator[s][0] == designs[d][s][0] && psSet->ppfNumerator[s][1] == designs[d][s][1] &&
                        psSet->ppfNumerator[s][2] == designs[d][s][2] &&
                        psSet->ppfDenominator[s][0] == designs[d][s][3] &&
                        psSet->ppfDenominator[s][1] == designs[d][s][4];
            bWhole = bSame;
        }
        iMixed += bWhole ? 0 : 1;
        for (const auto& row : out.data)
            for (float v : row)
                iNonFinite += std::isfinite(v) ? 0 : 1;
    }
    builder.join();
    EXPECT_EQ(iMixed, 0) << "of " << iFrames << " frames";
    EXPECT_EQ(iNonFinite, 0);
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);
}
