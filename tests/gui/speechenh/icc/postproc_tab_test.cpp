// ICC post-processing's parameter object and tabs over a real
// post-processing: its section reads back through the real reader into a
// fresh post-processing and is written again the same, also while a fade
// runs; the gain-and-delay page writes gains in dB, clamps the "Correct"
// offsets to the gain range and a delay to the line, and re-reads only what
// a refresh request names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <string>

#include "../speechenh_gui_fixture.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/config.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/postproc.h"
#include "gui/speechenh/icc/postproc_algstruct.h"
#include "gui/speechenh/icc/postproc_tab.h"

namespace gui_speechenh_icc_postproc_tab_test {

namespace
{

const char kPostproc[] =
    "EnabledAudioEffects = false\r\n"
    "PostprocMaxDelay = 20\r\nActivePostprocDelay = true\r\n"
    "PostprocLoudspeaker0Gain = -6\r\nPostprocLoudspeaker1Gain = 3.5\r\n"
    "PostprocLoudspeaker1Mute = true\r\nPostprocLoudspeaker1Delay = 5\r\n"
    "PostprocFadeInTime = 256\r\nPostprocFadeOutTime = 128\r\n"
    "SoftlimiterThreshold = 6\r\nHardlimiterThreshold = 0.5\r\n";

class IccPostprocGuiTest : public SpeechenhGuiTest
{
protected:
    void TearDown() override
    {
        for (tTovixAlgCoreSpeechenhIccPostproc* ps : m_made)
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPostprocFree(ps), 0);
        SpeechenhGuiTest::TearDown();
    }
    // Two loudspeakers at 16 kHz / 64, FFT 256, from the text.
    tTovixAlgCoreSpeechenhIccPostproc* make(const std::string& text)
    {
        writeConfigFile("postproc.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("postproc.ini");
        tTovixAlgCoreSpeechenhIccPostproc* ps = TovixAlgCoreSpeechenhIccPostprocInit(
            psRoot, psRootProfiler, psConfig, 256, 129, 64, 2, 16000.0f, 1, 0, 1);
        TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
        {
            TovixAlgCoreSpeechenhIccPostprocReset(ps);
            m_made.push_back(ps);
        }
        return ps;
    }
    void run(tTovixAlgCoreSpeechenhIccPostproc* ps, int iFrames)
    {
        TestRows<tTovixAlgCoreComplex> eq(2, 129), spec(2, 129), uncorr(2, 129);
        TestRows<T_FLOAT> out(2, 64);
        for (int k = 0; k < iFrames; ++k)
            TovixAlgCoreSpeechenhIccPostprocProcess(ps, eq.ptr(), out.ptr(), spec.ptr(), uncorr.ptr());
    }
    std::vector<tTovixAlgCoreSpeechenhIccPostproc*> m_made;
};

}  // namespace

TEST_F(IccPostprocGuiTest, SectionRoundTripsAndKeepsTheConfiguredGainsDuringAFade)
{
    tTovixAlgCoreSpeechenhIccPostproc* ps = make(kPostproc);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psDelay, nullptr);
    ASSERT_NE(ps->psLimiter, nullptr);
    TovixAlgstructSpeechenhIccPostproc object(ps, nullptr);
    ASSERT_TRUE(object.registered());
    const tTovixAlgCoreSalEntry* psMute = TovixAlgCoreSalFindInContext(ps->psMemManagement, "pbMuteChannel");
    ASSERT_NE(psMute, nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetNumDimensions(psMute), 1);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psMute, 0), 2);
    const QString first = object.generateIniText();
    EXPECT_TRUE(first.contains(QStringLiteral("\r\n   Postproc Loudspeaker0 Gain =  -6.00\r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("\r\n   Postproc Loudspeaker1 Gain =   3.50\r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("\r\n   Postproc MaxDelay = 20.00\r\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("\r\n   Postproc Loudspeaker1 Delay =   5.00\r\n")));
    // A fade-out half-way: the file keeps the configured gains.
    ps->bFadeOut = 1;
    run(ps, 10);
    ASSERT_EQ(ps->iFadeRunning, 2);
    EXPECT_LT(TovixAlgCoreSpeechenhIccPostprocAppliedGain(ps, 0), 0.5f * ps->pfGainsPerChannel[0]);
    EXPECT_EQ(object.generateIniText().toStdString(), first.toStdString());

    tTovixAlgCoreSpeechenhIccPostproc* psFresh = make(first.toStdString());
    ASSERT_NE(psFresh, nullptr);
    // Gains pass through "%.2f" dB: exact here, both are two-decimal values.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(psFresh->pfGainsPerChannel[i], ps->pfGainsPerChannel[i]);
        EXPECT_EQ(psFresh->pbMuteChannel[i], ps->pbMuteChannel[i]);
        EXPECT_EQ(psFresh->psDelay->piChannelSpecDelayInSamples[i], ps->psDelay->piChannelSpecDelayInSamples[i]);
    }
    EXPECT_NEAR(psFresh->pfGainsPerChannel[0], 0.5011872f, 1e-7);
    EXPECT_EQ(psFresh->psDelay->piChannelSpecDelayInSamples[1], 80);
    EXPECT_EQ(psFresh->psDelay->iMaxDelay, ps->psDelay->iMaxDelay);
    EXPECT_EQ(psFresh->psDelay->bActive, 1);
    EXPECT_EQ(psFresh->iFadeInFrames, ps->iFadeInFrames);
    EXPECT_EQ(psFresh->iFadeOutFrames, ps->iFadeOutFrames);
    EXPECT_EQ(psFresh->psLimiter->fSoftThreshold, 6.0f);
    EXPECT_EQ(psFresh->psLimiter->fHardThreshold, 0.5f);
    EXPECT_EQ(psFresh->psEqualizer != nullptr, ps->psEqualizer != nullptr);
    TovixAlgstructSpeechenhIccPostproc again(psFresh, nullptr);
    EXPECT_EQ(again.generateIniText().toStdString(), first.toStdString());
}

TEST_F(IccPostprocGuiTest, GainAndDelayPageWritesClampsAndRereadsOnRequest)
{
    tTovixAlgCoreSpeechenhIccPostproc* ps = make(kPostproc);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixSpeechEnhIccSynFbPostPro tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay* page = tab.gainDelayPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->channels().size(), 2);
    EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
    EXPECT_DOUBLE_EQ(page->maxDelayMs(), 20.0);
    EXPECT_EQ(page->maxDelayLabel()->text(), QStringLiteral("Maximum possible delay: 20.00 ms"));

    // -6 dB typed: 10^(-6/20) = 0.50118723 (float within one ulp).
    page->channels()[0]->gainBox()->setValue(0.0);
    page->channels()[0]->gainBox()->setValue(-6.0);
    EXPECT_NEAR(ps->pfGainsPerChannel[0], 0.5011872f, 6e-8);
    // 1000 ms into the 20 ms line: held at the last sample (319 of 320).
    page->channels()[1]->delayBox()->setValue(1000.0);
    EXPECT_EQ(ps->psDelay->piChannelSpecDelayInSamples[1], 319);
    EXPECT_FLOAT_EQ(ps->psDelay->pfChannelSpecDelayInMs[1], 319.0f / 16.0f);
    // "Correct" with +50 dB: the offset box holds 40 at most, and the gain
    // boxes' range (up to 40 dB) clamps: -6 dB becomes 34 dB, 3.5 dB 40 dB.
    page->gainOffsetBox()->setValue(50.0);
    EXPECT_DOUBLE_EQ(page->gainOffsetBox()->value(), 40.0);
    QTest::mouseClick(page->correctButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(page->gainOffsetBox()->value(), 0.0);
    EXPECT_NEAR(20.0 * std::log10(double(ps->pfGainsPerChannel[0])), 34.0, 1e-5);
    EXPECT_NEAR(20.0 * std::log10(double(ps->pfGainsPerChannel[1])), 40.0, 1e-5);
    QTest::mouseClick(page->correctButton(), Qt::LeftButton);
    page->gainOffsetBox()->setValue(50.0);
    QTest::mouseClick(page->correctButton(), Qt::LeftButton);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(20.0 * std::log10(double(ps->pfGainsPerChannel[i])), 40.0, 1e-5) << i;

    // A request for "Mute" re-reads the mute-all box only.
    ps->bMuteAll = 1;
    ps->pfGainsPerChannel[0] = 0.25f;
    tab.handleUpdateRequest(QStringLiteral("Gaindelay.Mute"));
    EXPECT_TRUE(page->muteAllBox()->isChecked());
    EXPECT_NEAR(page->channels()[0]->gainBox()->value(), 40.0, 1e-9);
    EXPECT_FLOAT_EQ(ps->pfGainsPerChannel[0], 0.25f);
    // "Gain" re-reads the gains (and writes nothing back).
    tab.handleUpdateRequest(QStringLiteral("Gaindelay.Gain"));
    EXPECT_NEAR(page->channels()[0]->gainBox()->value(), 20.0 * std::log10(0.25), 0.01);
    EXPECT_FLOAT_EQ(ps->pfGainsPerChannel[0], 0.25f);
    // The delay header box and its slot write the line's run switch.
    QTest::mouseClick(page->delayActiveBox(), Qt::LeftButton, {}, QPoint(4, page->delayActiveBox()->height() / 2));
    EXPECT_EQ(ps->psDelay->bActive, 0);
}

TEST_F(IccPostprocGuiTest, OverviewGreysTheStagesThatAreNotBuilt)
{
    tTovixAlgCoreSpeechenhIccPostproc* ps =
        make(std::string(kPostproc) + "EnabledEqualizer = false\r\nEnabledLimiter = false\r\n");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixSpeechEnhIccSynFbPostPro tab(ps, nullptr, nullptr);
    const auto& blocks = tab.overview()->pushButtons();
    const auto& boxes = tab.overview()->checkBoxes();
    ASSERT_EQ(blocks.size(), 5u);
    ASSERT_EQ(boxes.size(), 5u);
    // Synthesis, equaliser, gain and delay, effects, limiter.
    const bool abBuilt[5] = {true, false, true, false, false};
    for (int b = 0; b < 5; ++b)
    {
        EXPECT_EQ(blocks[size_t(b)]->isEnabled(), abBuilt[b]) << b;
        EXPECT_EQ(boxes[size_t(b)]->isEnabled(), abBuilt[b]) << b;
    }
    QStringList titles;
    for (int i = 0; i < tab.tabs()->count(); ++i)
        titles << tab.tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Main", "Gain and delay", "Synthesis filterbank (loudspeaker signal)"}));
    TovixAlgstructSpeechenhIccPostproc object(ps, nullptr);
    const QString text = object.generateIniText();
    EXPECT_FALSE(text.contains(QStringLiteral("Peakfilter EQ")));
    EXPECT_FALSE(text.contains(QStringLiteral("SoftlimiterThreshold")));
    EXPECT_TRUE(text.contains(QStringLiteral("Preprocessing for internal feedback")));
}

}  // namespace gui_speechenh_icc_postproc_tab_test
