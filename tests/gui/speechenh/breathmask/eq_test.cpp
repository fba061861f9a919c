// Equaliser-and-combiner and mixer tabs and texts of the breathing mask on
// real modules, offscreen: a gain spin box stores the linear gain and the
// next frame mixes with it; the overview's blocks follow the enabled
// equalisers and its boxes bind their switches; the mixer's text.
#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/fd_equalizer.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/eqmixer.h"
#include "gui/speechenh/breathmask/eq.h"
#include "test_support.h"

namespace gui_speechenh_breathmask_eq_test {

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskSigenhEq tEq;
typedef tTovixAlgCoreComplex Cx;

class BreathmaskEqGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(ps), 0);
        m_config.reset();
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // 1 microphone, 2 loudspeakers, 1 radio downlink, 1 radio uplink, 1 TTS,
    // 1 recognizer output; 9 bins.
    void make(const std::string& ini, int iMics = 1)
    {
        writeFileBytes(m_folder + "speechenh_breathmask.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_breathmask.ini");
        ps = TovixAlgCoreSpeechenhBreathmaskSigenhEqInit(psRoot, psProfiler, psConfig, 128, 22050.0f, iMics, 2, 1, 1,
                                                         1, 1, 9, 16);
        TovixAlgCoreConfigFree(psConfig);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    tEq* ps = nullptr;
};

// A spin box of the matrix set to -6 dB stores 0.5011872 and the next frame
// routes microphone 0 into radio uplink 0 with it; the output box of the
// uplink switches it off from the frame after.
TEST_F(BreathmaskEqGuiTest, MatrixControlsReachTheNextFrame)
{
    make("SigenhEqualizerCombinerActive = true\r\nSigenhMixerEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psMixer, nullptr);
    tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* m = ps->psMixer;
    TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer tab(m, nullptr, nullptr);
    // Input 0 is the microphone, output 2 the radio uplink.
    ASSERT_NE(tab.pairBox(0, 2), nullptr);
    EXPECT_FALSE(tab.pairBox(0, 2)->isChecked());
    tab.pairBox(0, 2)->setChecked(true);
    tab.gainBox(0, 2)->setValue(-6.0);
    EXPECT_EQ(m->ppbInToOutActive[0][2], 1);
    EXPECT_NEAR(m->ppfInToOutGain[0][2], 0.5011872f, 1e-7);
    EXPECT_EQ(tab.gainBox(0, 2)->minimum(), -30.0);
    EXPECT_EQ(tab.gainBox(0, 2)->maximum(), 30.0);

    TestRows<Cx> mic(1, 9, Cx{1.0f, -2.0f}), lsp(2, 9), up(1, 9), radio(1, 9), tts(1, 9);
    TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerProcess(m, mic.ptr(), lsp.ptr(), up.ptr(), radio.ptr(), tts.ptr());
    for (const Cx& c : up.data[0])
        ASSERT_TRUE(c.re == m->ppfInToOutGain[0][2] * 1.0f && c.im == m->ppfInToOutGain[0][2] * -2.0f);
    ASSERT_NE(tab.outputBox(2), nullptr);
    EXPECT_EQ(tab.outputBox(2)->text(), QStringLiteral("Radio Up"));
    EXPECT_EQ(tab.outputBox(0)->text(), QStringLiteral("Mask Lsp"));
    tab.outputBox(2)->setChecked(false);
    TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerProcess(m, mic.ptr(), lsp.ptr(), up.ptr(), radio.ptr(), tts.ptr());
    for (const Cx& c : up.data[0])
        ASSERT_TRUE(c.re == 0.0f && c.im == 0.0f);
}

// Blocks enabled by the equalisers' flags; a flag without channels leaves
// the block enabled and its box disabled; boxes bind the switches; pages for
// the built equalisers (the recognizer's has none) and the mixer.
TEST_F(BreathmaskEqGuiTest, OverviewFollowsTheEqualisers)
{
    make("SigenhEqLspEnabled = true\r\nSigenhEqRadiooutEnabled = true\r\nSigenhEqRecogEnabled = true\r\n"
         "SigenhMixerEnabled = true\r\n",
         0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psEqLsp, nullptr);
    ASSERT_NE(ps->psEqRadioout, nullptr);
    ASSERT_NE(ps->psEqRecog, nullptr);
    TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEq tab(ps, nullptr, nullptr);
    tab.resize(900, 500);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    ASSERT_EQ(tab.tabs()->count(), 3);
    EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
    EXPECT_EQ(tab.tabs()->tabText(1), QStringLiteral("Radio uplink equalizer"));
    EXPECT_EQ(tab.tabs()->tabText(2), QStringLiteral("Mixer"));
    const auto& blocks = tab.overview()->pushButtons();
    const auto& boxes = tab.overview()->checkBoxes();
    ASSERT_EQ(blocks.size(), 6u);
    ASSERT_EQ(boxes.size(), 6u);
    // Order: microphone, radio uplink, recognizer, radio downlink, TTS, mixer.
    const bool abBlock[6] = {true, true, true, false, false, true};
    const bool abBox[6] = {false, true, true, false, false, true};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(blocks[i]->isEnabled(), abBlock[i]) << i;
        EXPECT_EQ(boxes[i]->isEnabled(), abBox[i]) << i;
    }
    ASSERT_EQ(ps->psEqRecog->bActive, 1);
    QTest::mouseClick(boxes[2], Qt::LeftButton, Qt::NoModifier, QPoint(5, boxes[2]->height() / 2));
    EXPECT_EQ(ps->psEqRecog->bActive, 0);
    ASSERT_EQ(ps->psMixer->bActive, 1);
    QTest::mouseClick(boxes[5], Qt::LeftButton, Qt::NoModifier, QPoint(5, boxes[5]->height() / 2));
    EXPECT_EQ(ps->psMixer->bActive, 0);
    QTest::mouseClick(blocks[5], Qt::LeftButton);
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.mixerTab());
}

// The mixer's text: the activation, output switch lines of every role, the
// matrix in its six groups; the equaliser's object returns it only while
// the mixer exists.
TEST_F(BreathmaskEqGuiTest, MixerTextLinesOfEachRole)
{
    make("SigenhMixerEnabled = true\r\nActiveRadioUp0MicIn0 = true\r\nGainRadioUp0MicIn0 = -6\r\n");
    ASSERT_NE(ps, nullptr);
    const QString text = TovixAlgstructSpeechenhBreathmaskSigenhEq(ps).generateIniText();
    for (const char* pc : {"\r\n      Sigenh Mixer Active            = true\r\n",
                           "\r\n      ActiveMaskLsp0            = true\r\n",
                           "\r\n      ActiveEarLsp1             = true\r\n",
                           "\r\n      ActiveRadioUp0            = true\r\n\r\n",
                           "\r\n      ActiveMaskLspMicIn0       = false\r\n",
                           "\r\n      ActiveEarLspRadioDown0    = false\r\n",
                           "\r\n      ActiveMaskLspTtsIn0       = true\r\n",
                           "\r\n      ActiveRadioUp0MicIn0      = true\r\n",
                           "\r\n      GainRadioUp0MicIn0     = -6.00\r\n",
                           "\r\n      GainMaskLspRadioDown0  = 0.00\r\n",
                           "\r\n      GainEarLspTtsIn0       = 0.00\r\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(pc))) << pc << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\r\n      Active")), 3 + 3 * 3);
    EXPECT_EQ(text.count(QStringLiteral("\r\n      Gain")), 3 * 3);
    TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(ps);
    make("");
    EXPECT_TRUE(TovixAlgstructSpeechenhBreathmaskSigenhEq(ps).generateIniText().isEmpty());
}

}  // namespace

}  // namespace gui_speechenh_breathmask_eq_test
