#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_PREPROC_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_PREPROC_GUI_FIXTURE_H

// A real ICC pre-processing (16 kHz, frameshift 64, FFT 256: 129 bins)
// built from a "speechenh_icc.ini" in a temporary configuration folder, as
// the ICC top builds it (it reads "ActivePreproc" and
// "PreDeEmphaseNumBiquads" itself).  Lines given to make() come first, so
// they win over the base lines (the reader keeps the first of two equal
// keys).  Also a plot tree whose root is removed with the guard.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/speechenh/icc/preproc.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

class PreprocPlotTree
{
public:
    PreprocPlotTree()
    {
        EXPECT_EQ(getPlotterCategoryRoot(), nullptr);
        parent = new TovixPlotterCategory(QStringLiteral("Speech enhancement"), nullptr, true, nullptr);
    }
    ~PreprocPlotTree() { delete getPlotterCategoryRoot(); }
    TovixPlotterCategory* parent;
};

struct PreprocSizes
{
    int iMics = 4;
    int iMicsInternal = 2;
    int iRefs = 2;
    int iPhones = 1;
    int aiRefInternal[2] = {2, 1};
};

class PreprocGuiTest : public ::testing::Test
{
protected:
    static constexpr float kFs = 16000.0f;
    static constexpr int kF = 64;

    void SetUp() override
    {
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
        release();
        m_config.reset();
        if (psProfiler != nullptr)
            TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    void release()
    {
        if (ps != nullptr)
            TovixAlgCoreSpeechenhIccPreprocFree(ps);
        ps = nullptr;
        m_mic = tTovixAlgCoreSpeechenhIccSiganaResults();
        m_ref = tTovixAlgCoreSpeechenhIccSiganaResults();
    }
    // Builds the pre-processing from the lines (plus phone signal
    // enhancement, so that the phone stages exist).
    void make(const std::string& lines, const PreprocSizes& sizes = PreprocSizes())
    {
        release();
        m_sizes = sizes;
        writeFileBytes(m_folder + "speechenh_icc.ini", lines + "\r\nEnabledPhonesigenh = true\r\n");
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        T_INT iPreEmphasis = 1;
        TovixAlgCoreConfigGetInt("", "PreDeEmphaseNumBiquads", &iPreEmphasis, psConfig);
        ps = TovixAlgCoreSpeechenhIccPreprocInit(psRoot, psProfiler, psConfig, &m_mic, &m_ref, 256, 129, kF, kFs,
                                                 sizes.iMics, sizes.iMicsInternal, sizes.iRefs, sizes.iPhones, 0,
                                                 iPreEmphasis, m_sizes.aiRefInternal);
        if (ps != nullptr)
            TovixAlgCoreConfigGetBool("", "ActivePreproc", &ps->bActive, psConfig);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTovixAlgCoreSpeechenhIccPreproc* ps = nullptr;
    tTovixAlgCoreSpeechenhIccSiganaResults m_mic{};
    tTovixAlgCoreSpeechenhIccSiganaResults m_ref{};
    PreprocSizes m_sizes;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
