/*
 * Sets up the runtime for each test in a fixed order (memory root, profiler, configuration folder)
 * and takes it down in reverse. A test then calls make() with the text of the file, which is
 * written, loaded and turned into the canceller in ps; until then ps is null. make() overwrites ps
 * without freeing the old canceller, so a test that calls it again must first free ps itself.
 */
#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_GUI_FIXTURE_H

// A real feedback canceller (M 2, L 3) built from a "speechenh_icc.ini" in
// a temporary configuration folder, for the pages that steer it.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "test_support_gui.h"

class FeedbcancGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_TRUE(m_dir.isValid());
        // The closing slash is needed because file names are appended to this string directly.
        m_folder = m_dir.path().toStdString() + "/";
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("parameters"));
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        // ps is null if the test never called make() or freed the canceller itself. The memory
        // root goes last, since canceller and profiler were both created with it.
        if (ps != nullptr)
            TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        m_config.reset();
        if (psProfiler != nullptr)
            TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // M 2, L 3, FFT N (K N / 2 + 1).
    void make(const std::string& text, float fs = 16000.0f, int R = 64, int N = 64)
    {
        writeFileBytes(m_folder + "speechenh_icc.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        ps = TovixAlgCoreSpeechenhIccFeedbcancInit(psConfig, psRoot, psProfiler, nullptr, nullptr, N, N / 2 + 1, fs, R,
                                                   2, 3);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
