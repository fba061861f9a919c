// Per-channel convolution selector: engines by configuration, which one
// runs, responses handed to every engine, index errors, and response
// changes while a processing thread runs (frame-exact against a sequential
// run, and a stress run for the thread sanitizer).

#include "core/common/conv_diag.h"

#include <cmath>

#include "conv_fixture.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "test_support.h"

namespace
{

class ConvDiagTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("conv_diag");
        writeFir(folder + "dirac.fir", {1.0f});
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        systems.reset();
        ConvTest::TearDown();
    }
    tTovixAlgCoreCommonConvDiag* make(int N, int iChannels, const std::string& text)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        tTovixAlgCoreCommonConvDiag* ps =
            TovixAlgCoreCommonConvDiagInit(psRoot, psRootProfiler, psConfig, "", "", "Sim", N, 48000.0f, iChannels);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    static std::vector<std::vector<float>> run(tTovixAlgCoreCommonConvDiag* ps,
                                               const std::vector<std::vector<float>>& x)
    {
        return runFrames(x, ps->iFrameshift, ps->iNumChannels,
                         [ps](float** in, float** out) { TovixAlgCoreCommonConvDiagProcess(ps, in, out); });
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
};

const char* const kBothEngines = "SimConvConvNonUniformEnabled = 1\r\n";

}  // namespace

// Without keys only the overlap-save engine exists; the default dirac
// responses pass the input.
TEST_F(ConvDiagTest, DefaultsRunOverlapSaveOnDiracResponses)
{
    tTovixAlgCoreCommonConvDiag* ps = make(64, 2, "");
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->psConvOls, nullptr);
    EXPECT_EQ(ps->psConvNonuniform, nullptr);
    EXPECT_EQ(ps->bDeviceSelectable, 1);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Conv");
    const std::vector<std::vector<float>> x = {noise(64 * 4, 1), noise(64 * 4, 2)};
    const std::vector<std::vector<float>> y = run(ps, x);
    for (int c = 0; c < 2; ++c)
        for (size_t n = 0; n < x[c].size(); ++n)
            ASSERT_NEAR(y[c][n], x[c][n], 1e-6);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagFree(ps), 0);
}

// Both engines: overlap-save runs and the non-uniform engine stands by; with
// overlap-save switched off the non-uniform engine runs only once its own
// flag is set; with both off the outputs are silent.
TEST_F(ConvDiagTest, OverlapSaveRunsFirstThenTheActiveNonUniformEngine)
{
    const int N = 32;
    tTovixAlgCoreCommonConvDiag* ps = make(N, 1, kBothEngines);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psConvOls, nullptr);
    ASSERT_NE(ps->psConvNonuniform, nullptr);
    EXPECT_EQ(ps->psConvNonuniform->bActive, 0);
    std::vector<float> h(500, 0.0f);
    h[300] = 1.0f;
    TovixAlgCoreCommonConvDiagSetMaxFilterLength(ps, 2000);
    ASSERT_EQ(TovixAlgCoreCommonConvDiagSetImpulseResponse(ps, h.data(), 500, 0), 0);
    const std::vector<float> x = noise(N * 30, 3);
    auto delayedBy300 = [&x](const std::vector<float>& y) {
        double d = 0.0;
        for (size_t n = 0; n < y.size(); ++n)
            d = std::max(d, std::fabs(double(y[n]) - (n >= 300 ? x[n - 300] : 0.0)));
        return d;
    };
    EXPECT_LT(delayedBy300(run(ps, {x})[0]), 1e-5);
    TovixAlgCoreFieldStore(&ps->psConvOls->bActive, 0);
    const std::vector<float> ySilent = run(ps, {x})[0];
    for (float v : ySilent)
        ASSERT_EQ(v, 0.0f);
    TovixAlgCoreFieldStore(&ps->psConvNonuniform->bActive, 1);
    TovixAlgCoreCommonConvDiagReset(ps);
    EXPECT_LT(delayedBy300(run(ps, {x})[0]), 1e-5);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagFree(ps), 0);
}

// A bad channel gives the store's message and -1; no engine is touched.
TEST_F(ConvDiagTest, BadChannelIsRefused)
{
    tTovixAlgCoreCommonConvDiag* ps = make(64, 4, kBothEngines);
    ASSERT_NE(ps, nullptr);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreCommonConvDiagLoadImpulseResponse(ps, 5, (folder + "dirac.fir").c_str()), -1);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponse(ps, 4), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps, -1), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseLength(ps, 9), 0);
    EXPECT_EQ(capture.count("Convolution: Channel index exceeds valid range.", TOVIX_MESSAGE_WARNING), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(TovixAlgCoreFrameSwapCollect(&ps->psConvOls->psSwap[c]), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseLength(ps, 3), 1);
    EXPECT_STREQ(TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(ps, 3), (folder + "dirac.fir").c_str());
    EXPECT_EQ(TovixAlgCoreCommonConvDiagFree(ps), 0);
}

// Responses loaded from a builder thread while processing runs are taken
// over at the frame after the load: bit for bit the output of the same
// loads made between the frames of a sequential run (both engines, the
// non-uniform one with its tail on a job pool).
TEST_F(ConvDiagTest, LoadsFromABuilderThreadTakeEffectAtTheNextFrame)
{
    const int N = 32, C = 2, iFrames = 80;
    writeFir(folder + "a.fir", decayingResponse(700, 4));
    writeFir(folder + "b.fir", decayingResponse(150, 5));
    const std::vector<float> x = noise(N * C * iFrames, 6);
    ScopedJobPool pool(2);
    for (const char* engine : {"", "SimConvConvOlsEnabled = 0\r\nSimConvConvNonUniformEnabled = 1\r\n"})
    {
        SCOPED_TRACE(engine);
        tTovixAlgCoreCommonConvDiag* psSequential = make(N, C, engine);
        tTovixAlgCoreCommonConvDiag* psThreaded = make(N, C, engine);
        ASSERT_NE(psSequential, nullptr);
        ASSERT_NE(psThreaded, nullptr);
        auto scheduleFor = [&](tTovixAlgCoreCommonConvDiag* ps) {
            EditSchedule s;
            s.iChannels = C;
            s.iLength = N;
            s.iFrames = iFrames;
            s.fill = framesFrom(x, C, N);
            s.process = [ps](float** ppf) { TovixAlgCoreCommonConvDiagProcess(ps, ppf, ppf); };
            s.during = [](int) {};
            s.between = [this, ps](int f) {
                if (f % 9 == 3)
                    TovixAlgCoreCommonConvDiagLoadImpulseResponse(ps, (f / 9) % 2,
                                                                  (folder + (f % 2 ? "a.fir" : "b.fir")).c_str());
            };
            return s;
        };
        EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
        EXPECT_EQ(TovixAlgCoreCommonConvDiagFree(psSequential), 0);
        EXPECT_EQ(TovixAlgCoreCommonConvDiagFree(psThreaded), 0);
    }
}

// Stress for the thread sanitizer: 1,000 loads of a long and a short
// response (the long one as long as the store's cap, so that the non-uniform
// engine has blocks on worker jobs) while a processing thread runs each
// engine frame after frame.  No output sample may be NaN, infinite or beyond
// the responses' gain.
TEST_F(ConvDiagTest, ThousandLoadsWhileProcessing)
{
    const int N = 32, C = 2;
    const std::vector<float> hLong = decayingResponse(1000, 7), hShort = decayingResponse(40, 8);
    writeFir(folder + "long.fir", hLong);
    writeFir(folder + "short.fir", hShort);
    float fLimit = 0.0f;
    for (float v : hLong)
        fLimit += std::fabs(v);
    ScopedJobPool pool(2);
    for (const char* engine : {"", "SimConvConvOlsEnabled = 0\r\nSimConvConvNonUniformEnabled = 1\r\n"})
    {
        SCOPED_TRACE(engine);
        tTovixAlgCoreCommonConvDiag* ps = make(N, C, engine);
        ASSERT_NE(ps, nullptr);
        int iFailed = 0;
        {
            NoiseProcessingThread processing(C, N, 1.01f * fLimit + 1.0f,
                                             [ps](float** ppf) { TovixAlgCoreCommonConvDiagProcess(ps, ppf, ppf); });
            for (int i = 0; i < 1000; ++i)
                if (TovixAlgCoreCommonConvDiagLoadImpulseResponse(
                        ps, i % C, (folder + (i % 3 == 0 ? "long.fir" : "short.fir")).c_str()) != 0)
                    ++iFailed;
            processing.finish();
            EXPECT_FALSE(processing.bad());
            EXPECT_GT(processing.frames(), 10);
        }
        EXPECT_EQ(iFailed, 0);
        EXPECT_EQ(TovixAlgCoreCommonConvDiagFree(ps), 0);
    }
}
