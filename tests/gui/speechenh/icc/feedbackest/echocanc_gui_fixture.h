/*
 * Gives the page tests a working canceller to edit and run without any GUI main window. SetUp()
 * brings up the memory root, the profiler and a private configuration folder; a test then calls
 * make() to build ps, constructs its page on ps, changes controls and calls frame() so that posted
 * commands take effect. Checks read the fields of ps directly, since frame() drops the processed
 * output. TearDown() takes everything down in reverse order.
 */
#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_GUI_FIXTURE_H

// A real echo canceller (16 kHz, frameshift 64, FFT 256: K 129) built from a
// "speechenh_icc.ini" in a temporary configuration folder, for the pages
// that steer it.  Lines given to make() come first, so they win over the
// base switches (the reader keeps the first of two equal keys).

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "test_support_gui.h"

// Every operation enabled and active.
inline const char* echocancGuiBaseText()
{
    // The projection filter is the one operation left off. Each piece ends in a newline because
    // the caller's lines are put directly in front.
    return "EnabledECDelayEstimation = true\nEnabledECConvolution = true\nEnabledECAdaptation = true\n"
           "EnabledECStepsizeComp = true\nEnabledECNoiseest = true\nEnabledECRad = true\n"
           "EnabledECProjectionFilter = false\nEnabledECShadowFilters = true\nEnabledECCouplingFactors = true\n"
           "EnabledECStepsizeControl = true\nEnabledECEnclosureDislocationDetection = true\n"
           "EnabledECLocalSpeechDetection = true\n"
           "ActiveECConvolution = true\nActiveECAdaptation = true\nActiveECStepsizeComp = true\n"
           "ActiveECNoiseest = true\nActiveECRad = true\nActiveECDelayEstimation = true\n"
           "ActiveECShadowFilters = true\nActiveECCouplingFactors = true\nActiveECStepsizeControl = true\n"
           "ActiveECEnclosureDislocationDetection = true\nActiveECHardRoomChangeDetection = true\n"
           "ActiveECLocalSpeechDetection = true\nActiveECResidualechoEstimation = true\n"
           "ECOperationBandwidth = 8000\nECImpRespLengthInMs = 30\n";
}

class EchocancGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, yet googletest still runs TearDown(), which is
        // why the teardown checks ps and psProfiler for null.
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        // The canceller goes first because it was created with both the profiler and the memory
        // root.
        release();
        m_config.reset();
        if (psProfiler != nullptr)
            TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    void release()
    {
        if (ps != nullptr)
            TovixAlgCoreSpeechenhIccEchocancFree(ps);
        ps = nullptr;
    }
    void make(const std::string& lines, int M = 2, int R = 2)
    {
        // A second make() frees the previous canceller, so pages and field pointers taken from the
        // old ps must not be used afterwards.
        release();
        // Extra lines must end with a newline, or the last one would run into the first base
        // switch. "EnabledECRad = false\n" comes before the base "true" and so wins.
        writeFileBytes(m_folder + "speechenh_icc.ini", lines + echocancGuiBaseText());
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        ps = TovixAlgCoreSpeechenhIccEchocancInit(psConfig, psRoot, psProfiler, 16000.0f, 256, 64, 129, M, R);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
    }
    // One frame of seeded noise (references) and a weak echo of reference 0
    // plus noise (microphones); commands posted before are applied at its
    // start.
    void frame()
    {
        const int M = ps->iNumMics, R = ps->iNumRefs, K = ps->iNumSubbands;
        TestRows<tTovixAlgCoreComplex> mic(M, K), ref(R, K), out(M, K);
        TestRows<T_FLOAT> residual(M, K);
        std::normal_distribution<float> g;
        for (auto& row : ref.data)
            for (auto& v : row)
                v = {g(m_gen), g(m_gen)};
        // Every microphone hears reference 0 at 0.3 in the same frame, with its own noise at 0.01,
        // about 30 dB lower; other references add no echo.
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
                mic.data[size_t(m)][size_t(k)] = {0.3f * ref.data[0][size_t(k)].re + 0.01f * g(m_gen),
                                                  0.3f * ref.data[0][size_t(k)].im + 0.01f * g(m_gen)};
        T_BOOL bRemote = 0;
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, mic.ptr(), ref.ptr(), out.ptr(), residual.ptr(), &bRemote);
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTovixAlgCoreSpeechenhIccEchocanc* ps = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    // Continues across frames, so only one thread at a time may call frame(); each test starts
    // again from the same seed.
    std::mt19937 m_gen{5};
};

#endif
