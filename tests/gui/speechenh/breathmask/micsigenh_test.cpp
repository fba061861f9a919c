// Microphone signal enhancement of the breathing mask: its parameter
// object (plot registration, section text, round trip of the text through
// the real reader) and its tab built offscreen (pages, overview blocks and
// the boxes bound to the stages' switches), on real core modules.
#include <QCheckBox>
#include <QLayout>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/widgets/info_tab.h"
#include "app/widgets/overview_page.h"
#include "core/common/noiseest.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/sal.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/feedbackest.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/noisefeedbsupp.h"
#include "gui/common/noiseest.h"
#include "gui/speechenh/breathmask/micsigenh.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

namespace gui_speechenh_breathmask_micsigenh_test {

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskMicsigenh tMic;

// Noise estimation with two schemes, the advanced one active.
const char* const kNoiseest =
    "SigenhMicsigenhNoiseestEnabled = true\r\nActiveSigenhMicsigenhNoiseest = true\r\n"
    "EnabledSigenhMicsigenhNoiseestBasic = true\r\nEnabledSigenhMicsigenhNoiseestAdvanced = true\r\n"
    "SigenhMicsigenhNoiseestActiveType = 2\r\n";

class MicsigenhGuiTest : public ::testing::Test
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
        // A parameter object made without a parent category starts the plot
        // tree; drop it so that the next test starts without one.
        delete getPlotterCategoryRoot();
        for (tMic* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(ps), 0);
        m_config.reset();
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // The module as the mask builds it (22050 Hz, frame shift 128, FFT 512,
    // 2 microphones, 1 loudspeaker reference) from the file text.
    tMic* make(const std::string& ini)
    {
        writeFileBytes(m_folder + "speechenh_breathmask.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_breathmask.ini");
        tMic* ps = TovixAlgCoreSpeechenhBreathmaskMicsigenhInit(psRoot, psProfiler, psConfig, 128, 22050.0f, 512, 257,
                                                                2, 1);
        TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    std::vector<tMic*> m_modules;
};

// Only the noise estimation built: the activation block, the 110-dash
// banner and the noise-estimation section, nothing else; read back through
// the real reader the text gives a module that writes the same text.
TEST_F(MicsigenhGuiTest, SectionTextRoundTripsThroughTheReader)
{
    tMic* ps = make(std::string("SigenhMicsisgenhActive = true\r\n") + kNoiseest);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psNoiseest, nullptr);
    // Values away from the defaults.
    TovixAlgCoreCommonNoiseestSetType(ps->psNoiseest, 0, 0);
    ps->psNoiseest->bActive = 0;
    const QString text = TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(ps, nullptr).generateIniText();
    const QString banner = QStringLiteral("      %") + QString(110, QLatin1Char('-')) + QStringLiteral("\r\n");
    EXPECT_TRUE(text.contains(QStringLiteral("Microphone signal enhancement module activation")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n      Sigenh Micsisgenh Active = true\r\n\r\n")));
    EXPECT_EQ(text.count(banner), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("      % Noise estimation \r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sigenh Micsigenh Noiseest ActiveType = 0")));
    for (const char* pc : {"Feedbackest", "Breathdet", "Noisefeedbsupp", "Spectshift"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(pc))) << pc;
    EXPECT_FALSE(text.contains(QLatin1Char('\n') + QStringLiteral("      Sigenh") + QLatin1Char('\n')));

    // The mask's parameter object writes the six enable keys; the rest is
    // this section.
    tMic* ps2 = make("SigenhMicsigenhNoiseestEnabled = true\r\n" + text.toStdString());
    ASSERT_NE(ps2, nullptr);
    EXPECT_EQ(ps2->bActive, 1);
    ASSERT_NE(ps2->psNoiseest, nullptr);
    EXPECT_EQ(ps2->psNoiseest->bActive, 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestGetActiveType(ps2->psNoiseest), 0);
    EXPECT_EQ(ps2->psNoiseest->bEnabledBasic, 1);
    EXPECT_EQ(ps2->psNoiseest->bEnabledAdvanced, 1);
    EXPECT_EQ(TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(ps2, nullptr).generateIniText(), text);
}

// Without noise estimation only the activation block is written.
TEST_F(MicsigenhGuiTest, SectionTextWithoutStagesIsTheActivationBlock)
{
    tMic* ps = make("");
    ASSERT_NE(ps, nullptr);
    const QString text = TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(ps, nullptr).generateIniText();
    EXPECT_EQ(text, iniSectionHeader(QStringLiteral("      "),
                                     QStringLiteral("Microphone signal enhancement module activation")) +
                        QStringLiteral("      Sigenh Micsisgenh Active = false\r\n\r\n"));
}

// The plot category, the selector's object below it, the two registered
// magnitudes and the "NoiseEst" scenario (plot setting 6, display mode 2,
// plot channels 0 and 1).
TEST_F(MicsigenhGuiTest, PlotRegistrationOfTheNoiseEstimate)
{
    tMic* ps = make(kNoiseest);
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pParent = new TovixPlotterCategory(QStringLiteral("Breathing mask"), nullptr, true, nullptr);
    {
        TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh params(ps, pParent);
        ASSERT_NE(params.category(), nullptr);
        EXPECT_EQ(params.category()->getFullName(), QStringLiteral("Breathing mask.Microphone signal enhancement"));
        EXPECT_NE(params.noiseest(), nullptr);
        for (const char* pc : {"NoiseEst", "SmoothedMag"})
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psNoiseest->psMemManagement, pc), nullptr) << pc;
        ASSERT_NE(params.noiseScenario(), nullptr);
        EXPECT_EQ(params.noiseScenario()->getName(), QStringLiteral("NoiseEst"));
        EXPECT_EQ(params.noiseScenario()->getNumSignals(), 2);
    }
    delete getPlotterCategoryRoot();
}

// Offscreen: "Main" first and current, the noise-estimation page after it;
// the noise block opens the page, its box writes the selector's switch, the
// blocks and boxes of the stages that do not exist are disabled; the
// information page resolves.
TEST_F(MicsigenhGuiTest, TabShowsTheStagesAndBindsTheirSwitches)
{
    const bool bWas = TovixWidget::infoTabsEnabled();
    TovixWidget::setInfoTabsEnabled(true);
    tMic* ps = make(kNoiseest);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh tab(ps, nullptr, nullptr);
        tab.resize(900, 500);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
        ASSERT_NE(tab.infoTab(), nullptr);
        EXPECT_TRUE(tab.infoTab()->isAvailable());
        EXPECT_EQ(tab.infoTab()->url(),
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_breath_mask_sigenh_micsigenh.html"));
        ASSERT_EQ(tab.tabs()->count(), 2);
        EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
        EXPECT_EQ(tab.tabs()->tabText(1), QStringLiteral("Noise estimation"));
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        const auto& blocks = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        ASSERT_EQ(blocks.size(), 6u);
        ASSERT_EQ(boxes.size(), 6u);
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            EXPECT_EQ(blocks[i]->isEnabled(), i == 1) << i;
            EXPECT_EQ(boxes[i]->isEnabled(), i == 1) << i;
        }
        EXPECT_EQ(blocks[3]->qNarrowText, QStringLiteral("Noise\nand\nfeedb.\nsupp."));
        EXPECT_EQ(boxes[1]->x, 1.0);
        EXPECT_EQ(boxes[1]->y, 2.0);
        ASSERT_EQ(ps->psNoiseest->bActive, 1);
        QTest::mouseClick(boxes[1], Qt::LeftButton, Qt::NoModifier, QPoint(5, boxes[1]->height() / 2));
        EXPECT_EQ(ps->psNoiseest->bActive, 0);
        EXPECT_FALSE(boxes[1]->isChecked());
        QTest::mouseClick(blocks[1], Qt::LeftButton);
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.noiseestPage());
    }
    TovixWidget::setInfoTabsEnabled(bWas);
}

// The tab has one layout, without margins, holding its tab widget; a second
// layout made after the tab widget installed one would be refused and left
// behind.
TEST_F(MicsigenhGuiTest, TabHasOneLayoutHoldingItsTabWidget)
{
    tMic* ps = make(kNoiseest);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.findChildren<QLayout*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    ASSERT_NE(tab.layout(), nullptr);
    EXPECT_EQ(tab.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(tab.layout()->count(), 1);
    EXPECT_GE(tab.layout()->indexOf(tab.tabs()), 0);
}

// With the detection and the suppression as well: their signals are
// registered, the "NoiseEst" scenario carries the two gains after the
// estimates, the "Breathing" scenario the decision; on the tab their blocks
// are enabled and the suppression's box writes its switch.
TEST_F(MicsigenhGuiTest, FurtherStagesAreRegisteredAndBound)
{
    tMic* ps = make(std::string(kNoiseest) +
                    "SigenhMicsigenhBreathdetEnabled = true\r\nSigenhMicsigenhNoisefeedbsuppEnabled = true\r\n"
                    "SigenhMicsigenhNoisefeedbsuppActive = true\r\nSigenhMicsigenhSpecshiftEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psBreathdet, nullptr);
    ASSERT_NE(ps->psNoisefeedbsupp, nullptr);
    TovixPlotterCategory* pParent = new TovixPlotterCategory(QStringLiteral("Breathing mask"), nullptr, true, nullptr);
    {
        TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh params(ps, pParent);
        for (const char* pc : {"ppfFeatures", "iBreathing"})
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psBreathdet->psMemManagement, pc), nullptr) << pc;
        for (const char* pc : {"ppfAttFactorBreath", "ppfAttFactorNoiseFeedback"})
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psNoisefeedbsupp->psMemManagement, pc), nullptr) << pc;
        ASSERT_NE(params.noiseScenario(), nullptr);
        EXPECT_EQ(params.noiseScenario()->getNumSignals(), 4);
        ASSERT_NE(params.breathScenario(), nullptr);
        EXPECT_EQ(params.breathScenario()->getName(), QStringLiteral("Breathing"));
        EXPECT_EQ(params.breathScenario()->getNumSignals(), 1);
        const QString text = params.generateIniText();
        for (const char* pc : {"SigenhMicsigenhBreathdetActive", "SigenhMicsigenhNoisefeedbsuppActive",
                               "SigenhMicsigenhSpectshiftShiftedSubbands"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(pc))) << pc;
    }
    delete getPlotterCategoryRoot();
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh tab(ps, nullptr, nullptr);
    tab.resize(900, 500);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    const auto& blocks = tab.overview()->pushButtons();
    const auto& boxes = tab.overview()->checkBoxes();
    ASSERT_EQ(blocks.size(), 6u);
    const bool abExists[6] = {false, true, true, true, true, false};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(blocks[i]->isEnabled(), abExists[i]) << i;
        EXPECT_EQ(boxes[i]->isEnabled(), abExists[i]) << i;
    }
    ASSERT_EQ(ps->psNoisefeedbsupp->bActive, 1);
    QTest::mouseClick(boxes[3], Qt::LeftButton, Qt::NoModifier, QPoint(5, boxes[3]->height() / 2));
    EXPECT_EQ(ps->psNoisefeedbsupp->bActive, 0);
    // Pages: noise estimation, breathing detection, suppression, spectral
    // shifting.
    ASSERT_EQ(tab.tabs()->count(), 5);
    EXPECT_EQ(tab.tabs()->tabText(2), QStringLiteral("Breathing detection"));
    EXPECT_EQ(tab.tabs()->tabText(3), QStringLiteral("Noise and feedback suppression"));
    EXPECT_EQ(tab.tabs()->tabText(4), QStringLiteral("Spectral shifting"));
    // The suppression page: 7 parameter rows and 5 switches with the
    // detection; an edit writes the linear factor and the configured dB the
    // INI text carries.
    auto* pSupp = qobject_cast<TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp*>(
        tab.page(QStringLiteral("Noise and feedback suppression")));
    ASSERT_NE(pSupp, nullptr);
    EXPECT_EQ(pSupp->activeFlagCount(), 5);
    ASSERT_NE(pSupp->parameterBox(6), nullptr);
    pSupp->parameterBox(0)->setValue(6.0);
    EXPECT_NEAR(ps->psNoisefeedbsupp->fOverestNoise, std::pow(10.0, 0.6), 1e-5);
    EXPECT_NEAR(ps->psNoisefeedbsupp->fOverestNoiseDb, 6.0, 1e-5);
    pSupp->parameterBox(3)->setValue(-30.0);
    EXPECT_NEAR(ps->psNoisefeedbsupp->fFloorBreathing, std::pow(10.0, -1.5), 1e-7);
    EXPECT_NEAR(ps->psNoisefeedbsupp->fFloorBreathingDb, 30.0, 1e-4);
    QTest::mouseClick(blocks[2], Qt::LeftButton);
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.page(QStringLiteral("Breathing detection")));
    // The detection page writes its switches and thresholds.
    auto* pDet = qobject_cast<TabAlgoStructureTovixBreathingDetection*>(tab.page(QStringLiteral("Breathing detection")));
    ASSERT_NE(pDet, nullptr);
    ASSERT_EQ(ps->psBreathdet->bBreathingOutCodebookActive, 1);
    pDet->outBox()->setChecked(false);
    EXPECT_EQ(ps->psBreathdet->bBreathingOutCodebookActive, 0);
    pDet->inThreshold()->setValue(2.5);
    EXPECT_FLOAT_EQ(ps->psBreathdet->fBreathingInThreshold, 2.5f);
}

// The feedback estimation's page (reverberation off): the decay of each of
// the two loudspeakers into microphone 0 in dB/s, written as the per-frame
// factor 10^(dB/s x F / (20 fs)).
TEST_F(MicsigenhGuiTest, FeedbackPageWritesTheDecayFactor)
{
    tMic* ps = make("SigenhMicsigenhFeedbackestEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psFeedbackest, nullptr);
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh tab(ps, nullptr, nullptr);
    auto* pPage = qobject_cast<TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhFeedbackest*>(
        tab.page(QStringLiteral("Feedback estimation")));
    ASSERT_NE(pPage, nullptr);
    ASSERT_NE(pPage->decayBox(0), nullptr);
    EXPECT_EQ(pPage->decayBox(1), nullptr);  // one loudspeaker reference
    pPage->decayBox(0)->setValue(-60.0);
    EXPECT_NEAR(ps->psFeedbackest->ppfDecayFactor[0][0], std::pow(10.0, -60.0 * 128.0 / (20.0 * 22050.0)), 1e-6);
}

// Every pair's decay (the page edits microphone 0, the file every pair)
// survives saving and loading: written in dB per second under the key the
// feedback estimation reads, read back into a fresh module, written again
// identically.  A file value that is not the default comes back too.
TEST_F(MicsigenhGuiTest, FeedbackDecaysSurviveSaveAndReload)
{
    tMic* ps = make("SigenhMicsigenhFeedbackestEnabled = true\r\n"
                    "SigenhMicsigenhFeedbackestDecayFactorLsp0Mic1 = -40\r\n");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhBreathmaskFeedbackest* fe = ps->psFeedbackest;
    ASSERT_NE(fe, nullptr);
    ASSERT_FALSE(fe->bReverberation);
    ASSERT_GE(fe->iNumMics, 2);
    auto factorOf = [](double dbPerS) { return std::pow(10.0, dbPerS * 128.0 / (20.0 * 22050.0)); };
    EXPECT_NEAR(fe->ppfDecayFactor[0][1], factorOf(-40.0), 1e-6);
    {
        TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh tab(ps, nullptr, nullptr);
        auto* pPage = qobject_cast<TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhFeedbackest*>(
            tab.page(QStringLiteral("Feedback estimation")));
        ASSERT_NE(pPage, nullptr);
        pPage->decayBox(0)->setValue(-60.0);
    }
    const QString text = TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(ps, nullptr).generateIniText();
    EXPECT_TRUE(text.contains(QStringLiteral("      Sigenh Micsigenh Feedbackest DecayFactor Lsp0 Mic0 = -60\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("      Sigenh Micsigenh Feedbackest DecayFactor Lsp0 Mic1 = -40\r\n")))
        << text.toStdString();
    tMic* ps2 = make("SigenhMicsigenhFeedbackestEnabled = true\r\n" + text.toStdString());
    ASSERT_NE(ps2, nullptr);
    ASSERT_NE(ps2->psFeedbackest, nullptr);
    for (int l = 0; l < fe->iNumLsps; ++l)
        for (int m = 0; m < fe->iNumMics; ++m)
            EXPECT_NEAR(ps2->psFeedbackest->ppfDecayFactor[l][m], fe->ppfDecayFactor[l][m], 1e-6) << l << " " << m;
    EXPECT_EQ(TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(ps2, nullptr).generateIniText(), text);
}

}  // namespace

}  // namespace gui_speechenh_breathmask_micsigenh_test
