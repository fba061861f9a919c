#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_GUI_FIXTURE_H
// A real loudspeaker decorrelation for the page tests: settings given as
// key/value pairs (a list in memory, no file), and frames of processing on
// demand with the buffers the splitter and equaliser would hand it.  The
// pages are built with DejaVu Sans as the application font (restored after
// each test), so that nothing depends on the fonts of the machine.
#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "test_support_gui.h"

class DecorrGuiTest : public ::testing::Test
{
protected:
    typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorr tDc;
    typedef std::vector<std::pair<std::string, std::string>> Keys;
    static constexpr float kFs = 16000.0f;
    static constexpr int kFft = 256;
    static constexpr int kR = 64;
    static constexpr int kK = 129;

    // Every branch created; the basic frequency shift unless bExtended.
    static Keys allBranches(bool bExtended)
    {
        return {{"EnabledDecorrelationNoiseEstVad", "1"},
                {"EnabledDecorrelationNonlinearProcessing", "1"},
                {"EnabledDecorrelationNoiseGenerator", "1"},
                {"EnabledDecorrelationFrequencyShiftExtended", bExtended ? "1" : "0"}};
    }

    void SetUp() override
    {
        m_previousFont = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
        }
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        QApplication::setFont(m_previousFont);
    }
    tDc* make(const Keys& keys, int L = 2, int K = kK)
    {
        m_config.assign(keys.size(), tTovixAlgCoreConfig{});
        for (size_t i = 0; i < keys.size(); ++i)
        {
            std::snprintf(m_config[i].pcKey, sizeof m_config[i].pcKey, "%s", keys[i].first.c_str());
            std::snprintf(m_config[i].pcValue, sizeof m_config[i].pcValue, "%s", keys[i].second.c_str());
            m_config[i].psNext = i + 1 < keys.size() ? &m_config[i + 1] : nullptr;
        }
        ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(m_config.empty() ? nullptr : m_config.data(), psRoot,
                                                          nullptr, L, kFft, K, kFs, kR);
        if (ps != nullptr)
        {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(ps, 11);
            m_in.reset(new TestRows<tTovixAlgCoreComplex>(L, K, tTovixAlgCoreComplex{0.5f, -0.25f}));
            m_out1.reset(new TestRows<tTovixAlgCoreComplex>(L, K));
            m_out2.reset(new TestRows<tTovixAlgCoreComplex>(L, K));
            m_inject.assign(size_t(K), 0);
        }
        return ps;
    }
    void frame()
    {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(ps, m_in->ptr(), m_out1->ptr(), m_out2->ptr(),
                                                        m_inject.data());
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tDc* ps = nullptr;
    std::vector<tTovixAlgCoreConfig> m_config;
    std::unique_ptr<TestRows<tTovixAlgCoreComplex>> m_in;
    std::unique_ptr<TestRows<tTovixAlgCoreComplex>> m_out1;
    std::unique_ptr<TestRows<tTovixAlgCoreComplex>> m_out2;
    std::vector<T_BOOL> m_inject;
    QFont m_previousFont;
};

#endif
