// Matrix convolution selector: which engines exist and run, the messages of
// the enable switches, the registered gains, and response changes while a
// processing thread runs every engine type (frame-exact against a sequential
// run, and a stress run for the thread sanitizer).

#include "core/common/conv_matrix.h"

#include <cmath>

#include "conv_fixture.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "test_support.h"

namespace
{

class ConvMatrixTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("conv_matrix");
        writeFir(folder + "dirac.fir", {1.0f});
        writeFir(folder + "zeros.fir", {0.0f});
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        systems.reset();
        ConvTest::TearDown();
    }
    tTovixAlgCoreCommonConvMatrix* make(int N, int I, int O, const std::string& text)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        tTovixAlgCoreCommonConvMatrix* ps = TovixAlgCoreCommonConvMatrixInit(psRoot, psRootProfiler, psConfig, "",
                                                                             "", "Sim", N, 48000.0f, I, O);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Only the engine of type t, selected.
    static std::string onlyEngine(int t)
    {
        const char* keys[] = {"ConvOlsCpuEnabled", "ConvNonUniformEnabled", "ConvOlaEnabled", "ConvFirEnabled"};
        std::string text = "SimConveActiveConvType = " + std::to_string(t) + "\r\n";
        for (int k = 0; k < 4; ++k)
            text += std::string("SimConv") + keys[k] + " = " + (k == t ? "1" : "0") + "\r\n";
        return text;
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
};

}  // namespace

// Without keys only the overlap-save engine exists and runs: with the
// default responses output j is input j.
TEST_F(ConvMatrixTest, DefaultsRunOverlapSaveOnly)
{
    tTovixAlgCoreCommonConvMatrix* ps = make(64, 2, 2, "");
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->psConvOlsCpu, nullptr);
    EXPECT_EQ(ps->psConvNonuniform, nullptr);
    EXPECT_EQ(ps->psConvOla, nullptr);
    EXPECT_EQ(ps->psConvFir, nullptr);
    EXPECT_EQ(ps->eActiveConvType, TOVIX_CONV_TYPE_OLS);
    const std::vector<std::vector<float>> x = {noise(64 * 4, 1), noise(64 * 4, 2)};
    const std::vector<std::vector<float>> y = runFrames(
        x, 64, 2, [ps](float** in, float** out) { TovixAlgCoreCommonConvMatrixProcess(ps, in, out); });
    for (int c = 0; c < 2; ++c)
        for (size_t n = 0; n < x[c].size(); ++n)
            ASSERT_NEAR(y[c][n], x[c][n], 1e-6);
    EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(ps), 0);
}

TEST_F(ConvMatrixTest, SelectedTypeIsEnabledWithItsMessage)
{
    MessageCapture capture;
    tTovixAlgCoreCommonConvMatrix* ps = make(64, 1, 1, "SimConvConvOlsCpuEnabled = 0\r\nSimConveActiveConvType = 2\r\n");
    ASSERT_NE(ps, nullptr);
    const std::vector<MessageCapture::Entry> entries = capture.entries();
    int iFirst = -1, iSecond = -1;
    for (size_t k = 0; k < entries.size(); ++k)
    {
        if (entries[k].text == "Non convolution type enabled!" && entries[k].level == TOVIX_MESSAGE_WARNING)
            iFirst = static_cast<int>(k);
        if (entries[k].text == "Selected convolution type (OLA)  automatically enabled!" &&
            entries[k].level == TOVIX_MESSAGE_WARNING)
            iSecond = static_cast<int>(k);
    }
    EXPECT_GE(iFirst, 0) << capture.dump();
    EXPECT_GT(iSecond, iFirst) << capture.dump();
    EXPECT_EQ(ps->psConvOlsCpu, nullptr);
    EXPECT_EQ(ps->psConvNonuniform, nullptr);
    EXPECT_NE(ps->psConvOla, nullptr);
    EXPECT_EQ(ps->psConvFir, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(ps), 0);
    const struct
    {
        int type;
        const char* message;
    } others[] = {{0, "Selected convolution type (OLS) automatically enabled!"},
                  {1, "Selected convolution type (Non-Uniform)  automatically enabled!"},
                  {3, "Selected convolution type (FIR)  automatically enabled!"}};
    for (const auto& o : others)
    {
        MessageCapture c;
        ps = make(64, 1, 1,
                  "SimConvConvOlsCpuEnabled = 0\r\nSimConveActiveConvType = " + std::to_string(o.type) + "\r\n");
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(c.contains(o.message, TOVIX_MESSAGE_WARNING)) << c.dump();
        EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(ps), 0);
    }
}

// A type outside 0 .. 3, or one whose engine does not exist or is inactive,
// gives silent outputs.
TEST_F(ConvMatrixTest, TypesWithoutARunningEngineAreSilent)
{
    tTovixAlgCoreCommonConvMatrix* ps = make(32, 1, 1, "");
    ASSERT_NE(ps, nullptr);
    const std::vector<std::vector<float>> x = {noise(32 * 4, 3)};
    auto silent = [&] {
        const std::vector<float> y =
            runFrames(x, 32, 1, [ps](float** in, float** out) { TovixAlgCoreCommonConvMatrixProcess(ps, in, out); })[0];
        for (float v : y)
            if (v != 0.0f)
                return false;
        return true;
    };
    EXPECT_FALSE(silent());
    for (int t : {1, 2, 3, 7, -1})
    {
        TovixAlgCoreFieldStore(&ps->eActiveConvType, t);
        EXPECT_TRUE(silent()) << t;
    }
    TovixAlgCoreFieldStore(&ps->eActiveConvType, 0);
    TovixAlgCoreFieldStore(&ps->psConvOlsCpu->bActive, 0);
    EXPECT_TRUE(silent());
    EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(ps), 0);
}

// The active flag and the three gain tables are parameters of the
// selector's context.
TEST_F(ConvMatrixTest, RegistersItsGains)
{
    tTovixAlgCoreCommonConvMatrix* ps = make(64, 2, 3, "");
    ASSERT_NE(ps, nullptr);
    const struct
    {
        const char* name;
        const void* data;
        const char* description;
    } entries[] = {{"bActive", &ps->bActive, "Active flag"},
                   {"pfGainFactorInput", ps->psParams->pfGainFactorInput, "Input gain factors"},
                   {"pfGainFactorOutput", ps->psParams->pfGainFactorOutput, "Output gain factors"},
                   {"ppfGainFactorInternal", ps->psParams->ppfGainFactorInternal, "Internal gain factors"}};
    for (const auto& e : entries)
    {
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psMemManagement, e.name);
        ASSERT_NE(psEntry, nullptr) << e.name;
        EXPECT_EQ(psEntry, TovixAlgCoreSalFindSignalByData(ps->psMemManagement, e.data)) << e.name;
    }
    EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(ps), 0);
}

// Every engine type: pair loads from a builder thread while processing runs
// are taken over at the next frame, bit for bit as in a sequential run.
TEST_F(ConvMatrixTest, LoadsFromABuilderThreadTakeEffectAtTheNextFrame)
{
    const int N = 32, C = 2, iFrames = 60;
    writeFir(folder + "a.fir", decayingResponse(500, 4));
    writeFir(folder + "b.fir", decayingResponse(90, 5));
    const std::vector<float> x = noise(N * C * iFrames, 6);
    ScopedJobPool pool(2);
    for (int t = 0; t < 4; ++t)
    {
        SCOPED_TRACE(t);
        tTovixAlgCoreCommonConvMatrix* psSequential = make(N, C, C, onlyEngine(t));
        tTovixAlgCoreCommonConvMatrix* psThreaded = make(N, C, C, onlyEngine(t));
        ASSERT_NE(psSequential, nullptr);
        ASSERT_NE(psThreaded, nullptr);
        auto scheduleFor = [&](tTovixAlgCoreCommonConvMatrix* ps) {
            EditSchedule s;
            s.iChannels = C;
            s.iLength = N;
            s.iFrames = iFrames;
            s.fill = framesFrom(x, C, N);
            s.process = [ps](float** ppf) { TovixAlgCoreCommonConvMatrixProcess(ps, ppf, ppf); };
            s.during = [](int) {};
            s.between = [this, ps](int f) {
                if (f % 7 == 2)
                    TovixAlgCoreCommonConvMatrixLoadImpulseResponse(ps, (f / 7) % 2, (f / 14) % 2,
                                                                    (folder + (f % 2 ? "a.fir" : "b.fir")).c_str());
            };
            return s;
        };
        EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
        EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(psSequential), 0);
        EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(psThreaded), 0);
    }
}

// Stress for the thread sanitizer: 1,000 loads (the long response as long
// as the store's cap, so that the non-uniform engine has blocks on worker
// jobs) while a processing thread runs each engine type frame after frame;
// no sample NaN, infinite or beyond the responses' gain.
TEST_F(ConvMatrixTest, ThousandLoadsWhileProcessingEveryType)
{
    const int N = 32, C = 2;
    const std::vector<float> hLong = decayingResponse(1000, 7), hShort = decayingResponse(40, 8);
    writeFir(folder + "long.fir", hLong);
    writeFir(folder + "short.fir", hShort);
    float fLimit = 0.0f;
    for (float v : hLong)
        fLimit += std::fabs(v);
    ScopedJobPool pool(2);
    for (int t = 0; t < 4; ++t)
    {
        SCOPED_TRACE(t);
        tTovixAlgCoreCommonConvMatrix* ps = make(N, C, C, onlyEngine(t));
        ASSERT_NE(ps, nullptr);
        int iFailed = 0;
        {
            // Two inputs into each output: at most twice one path's gain.
            NoiseProcessingThread processing(C, N, 2.02f * fLimit + 1.0f,
                                             [ps](float** ppf) { TovixAlgCoreCommonConvMatrixProcess(ps, ppf, ppf); });
            for (int i = 0; i < 1000; ++i)
                if (TovixAlgCoreCommonConvMatrixLoadImpulseResponse(
                        ps, i % C, (i / C) % C, (folder + (i % 3 == 0 ? "long.fir" : "short.fir")).c_str()) != 0)
                    ++iFailed;
            processing.finish();
            EXPECT_FALSE(processing.bad());
            EXPECT_GT(processing.frames(), 10);
        }
        EXPECT_EQ(iFailed, 0);
        EXPECT_EQ(TovixAlgCoreCommonConvMatrixFree(ps), 0);
    }
}
