// The ME pre-processing's parameter object and tab over modules made by the
// real init from a "medsigpro_mesigpro.ini" in the temporary configuration
// folder (two ME channels, one external and one internal modulation input,
// 64 samples at 8 kHz in, 16 samples at 2 kHz out): the text with every
// stage off and with every stage on, read back by the init for both
// instances in one file; the buffers registered for plotting; the tab's
// pages, blocks, "On" boxes and refresh routing; the layout at 1100 and
// 1600 px.
#include <gtest/gtest.h>

#include <QFile>
#include <QDoubleSpinBox>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/delay.h"
#include "core/common/gain.h"
#include "core/common/gain_delay.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/mesigpro_prepro.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/common/gain_delay.h"
#include "gui/medsigpro/mesigpro_prepro_algstruct.h"
#include "gui/medsigpro/mesigpro_prepro_filter.h"
#include "gui/medsigpro/mesigpro_demodulation_tab.h"
#include "gui/medsigpro/mesigpro_prepro_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_prepro_test {

const char kIniName[] = "medsigpro_mesigpro.ini";
const int kFIn = 64;
const int kFOut = 16;
const float kFsIn = 8000.0f;
const float kFsOut = 2000.0f;
const int kChannels = 2;

// Every stage off; equal rates, so the demodulation stays off too.
std::string allOff(const std::string& k)
{
    return k + "bPreFilterEnabled = false\n" + k + "bSigselModulationSignalEnabled = false\n" + k +
           "bDemodulationEnabled = false\n" + k + "bPostFilterEnabled = false\n" + k +
           "bGainAndDelayEnabled = false\n";
}

std::string allOn(const std::string& k)
{
    return k + "bGainAndDelayEnabled = true\n" + k + "GainAndDelaybDelayEnabled = true\n" + k +
           "PreFilterpbActive[1] = true\n" + k + "PreFilterCh1NumBiquads = 2\n" + k + "PostFilterpbActive[0] = true\n" +
           k + "PostFilterCh0FilterType = 1\n" + k + "PostFilterCh0Cutoff = 300\n";
}

class MesigproPreproTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tTovixAlgCoreMedsigproMesigproPrepro* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }

    void writeIni(const std::string& ini)
    {
        QFile::remove(QString::fromStdString(m_folder + kIniName));
        writeConfigFile(kIniName, ini);
    }

    tTovixAlgCoreMedsigproMesigproPrepro* make(const char* pcKey, bool bRateChange = true)
    {
        tTovixAlgCoreMedsigproMesigproPrepro* ps = TovixAlgCoreMedsigproMesigproPreproInit(
            psRoot, psRootProfiler, pcKey, kFIn, bRateChange ? kFOut : kFIn, kFsIn, bRateChange ? kFsOut : kFsIn,
            kChannels, 1, 1);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

    std::vector<tTovixAlgCoreMedsigproMesigproPrepro*> m_modules;
};

// With every stage off: the switches and four empty lines, for both
// instance keys; the tab shows only "Main", every block disabled and every
// "On" box unbound and disabled.
TEST_F(MesigproPreproTest, EveryStageOffWritesTheSwitchesOnly)
{
    for (const char* pcKey : {"Prepro", "SppPrepro"})
    {
        SCOPED_TRACE(pcKey);
        const QString k = QString::fromLatin1(pcKey);
        writeIni(allOff(pcKey) + pcKey + std::string("bActive = false\n"));
        tTovixAlgCoreMedsigproMesigproPrepro* ps = make(pcKey, false);
        ASSERT_NE(ps, nullptr);
        TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro off"), nullptr, true, nullptr);
        TovixAlgstructMedsigproMesigproPrepro object(ps, pRoot, QStringLiteral("Preprocessing (ME)"));
        const QString expected = QStringLiteral(
                                     "    K bActive                        = false\r\n"
                                     "\r\n"
                                     "    K bPreFilterEnabled              = false\r\n"
                                     "    K bSigselModulationSignalEnabled = false\r\n"
                                     "    K bDemodulationEnabled           = false\r\n"
                                     "    K bPostFilterEnabled             = false\r\n"
                                     "    K bGainAndDelayEnabled           = false\r\n"
                                     "\r\n"
                                     "\r\n\r\n\r\n\r\n")
                                     .replace(QStringLiteral("K "), k + QLatin1Char(' '));
        EXPECT_EQ(object.generateIniText(), expected);

        TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), QStringList({"Main"}));
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
        for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
            EXPECT_FALSE(b->isEnabled()) << b->qWideText.toStdString();
        EXPECT_EQ(tab.overview()->checkBoxes().size(), 5);
        for (TovixGuiCommonOverviewCheckBox* c : tab.overview()->checkBoxes())
        {
            EXPECT_FALSE(c->isEnabled());
            EXPECT_EQ(c->flag(), nullptr);
        }
        delete pRoot;
    }
}

// Every stage on in both instances, changed after the init (a gain, a
// delay, a modulation selection, a cascade, a channel flag), both texts in
// one file: each instance reads back its own values, and written again
// gives the same text.  The sections come in their order under their
// banners, with no "nan" anywhere.
TEST_F(MesigproPreproTest, BothInstancesReadBackFromOneFile)
{
    writeIni(allOn("Prepro") + allOn("SppPrepro"));
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro round trip"), nullptr, true, nullptr);
    QString file;
    std::vector<QString> texts;
    const char* const keys[] = {"Prepro", "SppPrepro"};
    for (int i = 0; i < 2; ++i)
    {
        tTovixAlgCoreMedsigproMesigproPrepro* ps = make(keys[i]);
        ASSERT_NE(ps, nullptr);
        ASSERT_TRUE(ps->bGainAndDelayEnabled && ps->psGainAndDelay != nullptr && ps->psGainAndDelay->psDelay);
        ASSERT_NE(ps->psSigselModulation, nullptr);
        ps->psGainAndDelay->psGain->pfGains[1] = 0.5f + float(i);
        ps->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[0] = 2.0f + float(i);
        ps->psGainAndDelay->psDelay->piChannelSpecDelayInSamples[0] = int((2.0f + float(i)) * kFsOut / 1000.0f);
        ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psSigselModulation, 1, 1, 0, 0), 0);
        ps->psPreFilter->pbActive[0] = 1;
        ps->psPostFilter->bActive = 0;
        TovixAlgstructMedsigproMesigproPrepro object(ps, pRoot, QString::fromLatin1(keys[i]));
        const QString text = object.generateIniText();
        texts.push_back(text);
        file += text;
        const QString head = QStringLiteral(
                                 "    K bActive                        = true\r\n"
                                 "\r\n"
                                 "    K bPreFilterEnabled              = true\r\n"
                                 "    K bSigselModulationSignalEnabled = true\r\n"
                                 "    K bDemodulationEnabled           = true\r\n"
                                 "    K bPostFilterEnabled             = true\r\n"
                                 "    K bGainAndDelayEnabled           = true\r\n"
                                 "\r\n"
                                 "    %---------------------------------------------------------------------------------------------------------\r\n"
                                 "    % Preprocessing / Pre filter\r\n"
                                 "    %---------------------------------------------------------------------------------------------------------\r\n"
                                 "    K PreFilter bActive      = true\r\n"
                                 "    K PreFilter pbActive[0]   = true\r\n")
                                 .replace(QStringLiteral("K "), QString::fromLatin1(keys[i]) + QLatin1Char(' '))
                                 .replace(QStringLiteral(" PreFilter"), QStringLiteral("PreFilter"));
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("=\\s*[-+]?(nan|inf)"),
                                                      QRegularExpression::CaseInsensitiveOption)))
            << text.toStdString();
        int iAt = 0;
        for (const char* pcBanner : {"% Preprocessing / Pre filter", "% Preprocessing / Modulation signal selection",
                                     "% Preprocessing / Demodulation", "% Preprocessing / Post filter",
                                     "% Gain and delay"})
        {
            const int iNext = text.indexOf(QStringLiteral("    ") + QLatin1String(pcBanner) + "\r\n", iAt);
            EXPECT_GT(iNext, iAt) << pcBanner;
            iAt = std::max(iAt, iNext);
        }
        EXPECT_TRUE(text.contains(QStringLiteral("    ") + keys[i] + QStringLiteral("GainAndDelay ")));
        EXPECT_TRUE(text.contains(QStringLiteral("    %") + QString(105, QLatin1Char('-')) + "\r\n"));
    }
    writeIni(file.toStdString());
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(keys[i]);
        tTovixAlgCoreMedsigproMesigproPrepro* psA = m_modules[std::size_t(i)];
        tTovixAlgCoreMedsigproMesigproPrepro* psB = make(keys[i]);
        ASSERT_NE(psB, nullptr);
        ASSERT_NE(psB->psGainAndDelay, nullptr);
        // Gains go through the file in dB with two decimals (0.005 dB is a
        // factor within 6e-4 of 1).
        EXPECT_NEAR(psB->psGainAndDelay->psGain->pfGains[1], 0.5f + float(i), 6e-4f * (0.5f + float(i)));
        EXPECT_NEAR(psB->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[0], 2.0f + float(i), 1e-3f);
        EXPECT_EQ(psB->psSigselModulation->ppiSignalMapping[1][1], 0);
        EXPECT_EQ(psB->psSigselModulation->ppiChannelMapping[1][1], 0);
        EXPECT_EQ(psB->psPreFilter->pbActive[0], 1);
        EXPECT_EQ(psB->psPreFilter->pbActive[1], 1);
        EXPECT_EQ(psB->psPreFilter->ppsColoredNoise[1]->iNumBiquads, 2);
        EXPECT_EQ(psB->psPostFilter->bActive, 0);
        EXPECT_EQ(psB->psPostFilter->ppsColoredNoise[0]->iFilterType, psA->psPostFilter->ppsColoredNoise[0]->iFilterType);
        TovixAlgstructMedsigproMesigproPrepro again(psB, pRoot, QStringLiteral("again ") + keys[i]);
        EXPECT_EQ(again.generateIniText(), texts[std::size_t(i)]);
    }
    delete pRoot;
}

// The six buffers registered in order with their rates, two dimensions
// (channel, sample) each, and the scenario "Signals" holding them in the
// display order; a refused registration ends the list there, no scenario.
TEST_F(MesigproPreproTest, BuffersAreRegisteredForPlotting)
{
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro plots"), nullptr, true, nullptr);
    {
        TovixAlgstructMedsigproMesigproPrepro object(ps, pRoot, QStringLiteral("Preprocessing (ME)"));
        ASSERT_NE(object.category(), nullptr);
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Preprocessing (ME)"));
        struct Expected
        {
            const char* pcName;
            float fRate;
            int iShift;
        };
        for (const Expected& e : {Expected{"ppfMePreFiltered", kFsIn, kFIn}, Expected{"ppfMeDemodulated", kFsOut, kFOut},
                                  Expected{"ppfMePostFiltered", kFsOut, kFOut},
                                  Expected{"ppfMeGainedAndDelayed", kFsOut, kFOut},
                                  Expected{"ppfInternalModulationsignal", kFsIn, kFIn},
                                  Expected{"ppfInternalModulationsignalQuad", kFsIn, kFIn}})
        {
            SCOPED_TRACE(e.pcName);
            const tTovixAlgCoreSalEntry* p = TovixAlgCoreSalFindInContext(ps->psMemManagement, e.pcName);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(TovixAlgCoreSalGetSampleRate(p), e.fRate);
            ASSERT_EQ(TovixAlgCoreSalGetNumDimensions(p), 2);
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(p, 0), kChannels);
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(p, 1), e.iShift);
        }
        ASSERT_NE(object.signalsScenario(), nullptr);
        EXPECT_EQ(object.signalsScenario()->getName(), QStringLiteral("Signals"));
        ASSERT_EQ(object.signalsScenario()->getNumSignals(), 6);
        const QStringList order = {"Prefiltered",  "Modulation signal (I)", "Modulation signal (Q)",
                                   "Demodulated", "Postfiltered",          "Synchronized"};
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(object.signalsScenario()->getSignalDescription(s), order[s]);
    }
    tTovixAlgCoreMedsigproMesigproPrepro* psFail = make("SppPrepro");
    ASSERT_NE(psFail, nullptr);
    T_FLOAT** ppfSaved = psFail->ppfMePostFiltered;
    psFail->ppfMePostFiltered = nullptr;
    TovixAlgstructMedsigproMesigproPrepro failed(psFail, pRoot, QStringLiteral("Preprocessing (Spp)"));
    psFail->ppfMePostFiltered = ppfSaved;
    EXPECT_NE(TovixAlgCoreSalFindInContext(psFail->psMemManagement, "ppfMeDemodulated"), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psFail->psMemManagement, "ppfMeGainedAndDelayed"), nullptr);
    EXPECT_EQ(failed.signalsScenario(), nullptr);
    EXPECT_NE(failed.category(), nullptr);
    delete pRoot;
}

// Every stage on: the pages in order, each block opens its page, each "On"
// box switches its stage; an update naming the gain and delay reaches the
// equalization page, other paths change nothing.
TEST_F(MesigproPreproTest, TabPagesBlocksAndRefresh)
{
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()),
              QStringList({"Main", "Pre filter", "Modulation signal selection", "Demodulation", "Post filter", "Equalization"}));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    const TabAlgoStructureCommonOverviewGui* o = tab.overview();
    struct Block
    {
        const char* pcText;
        QWidget* pPage;
        T_BOOL* pbFlag;
    };
    const Block blocks[] = {
        {"Pre filter", tab.preFilterPage(), &ps->psPreFilter->bActive},
        {"Demodulation", tab.demodulationPage(), &ps->psDemodulation->bActive},
        {"Post filter", tab.postFilterPage(), &ps->psPostFilter->bActive},
        {"Equalization", tab.equalizationPage(), &ps->psGainAndDelay->bActive},
        {"Signal\nselection", tab.sigselPage(), &ps->psSigselModulation->bActive},
    };
    for (const Block& b : blocks)
    {
        SCOPED_TRACE(b.pcText);
        TovixGuiCommonOverviewPushButton* pButton = overviewBlock(o, QString::fromLatin1(b.pcText));
        ASSERT_NE(pButton, nullptr);
        EXPECT_TRUE(pButton->isEnabled());
        if (b.pPage != nullptr)
        {
            tab.tabs()->setCurrentIndex(0);
            pButton->click();
            EXPECT_EQ(tab.tabs()->currentWidget(), b.pPage);
        }
        TovixGuiCommonOverviewCheckBox* pBox = overviewBoxRightOf(o, pButton);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->flag(), b.pbFlag);
        const T_BOOL before = *b.pbFlag;
        pBox->click();
        EXPECT_NE(*b.pbFlag, before);
    }

    ASSERT_NE(tab.equalizationPage(), nullptr);
    ASSERT_FALSE(tab.equalizationPage()->channelWidgets().isEmpty());
    QDoubleSpinBox* pGain = tab.equalizationPage()->channelWidgets()[0]->gainBox();
    const double dShown = pGain->value();
    ps->psGainAndDelay->psGain->pfGains[0] = 10.0f;  // 20 dB
    tab.handleUpdateRequest(QStringLiteral("PreproPreFilter"));
    tab.handleUpdateRequest(QStringLiteral("GainAndDelay"));
    EXPECT_EQ(pGain->value(), dShown);
    tab.handleUpdateRequest(QStringLiteral("PreproGainAndDelay"));
    EXPECT_NEAR(pGain->value(), 20.0, 1e-3);
}

// A tab without equalization ignores the same update.
TEST_F(MesigproPreproTest, RefreshWithoutEqualizationChangesNothing)
{
    writeIni("");
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("SppPrepro");
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->psGainAndDelay, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.equalizationPage(), nullptr);
    tab.handleUpdateRequest(QStringLiteral("SppPreproGainAndDelay"));
    TovixGuiCommonOverviewPushButton* pButton = overviewBlock(tab.overview(), QStringLiteral("Equalization"));
    ASSERT_NE(pButton, nullptr);
    EXPECT_FALSE(pButton->isEnabled());
}

// The diagram and every page at 1100 and 1600 px without clipped,
// overlapping or squeezed controls; pictures for review.
TEST_F(MesigproPreproTest, TabShowsNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPrepro tab(ps, nullptr, nullptr);
    for (int iPage = 0; iPage < tab.tabs()->count(); ++iPage)
    {
        SCOPED_TRACE(iPage);
        tab.tabs()->setCurrentIndex(iPage);
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file =
                reviewPicture(QStringLiteral("medsigpro_mesigpro_prepro_%1_%2.png").arg(iPage).arg(iWidth));
            if (!file.isEmpty())
                tab.grab().save(file);
        }
    }
}

// A muted channel (gain 0, written "-inf" dB, which the reader accepts) and
// values gone bad (NaN gain and delay, written as 0 with a warning): no
// "nan" in the text, and the init reads every value back as a number.
TEST_F(MesigproPreproTest, GainAndDelayWithoutFiniteTextStillReadBack)
{
    writeIni(allOn("Prepro"));
    tTovixAlgCoreMedsigproMesigproPrepro* ps = make("Prepro");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psGainAndDelay, nullptr);
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    ps->psGainAndDelay->psGain->pfGains[0] = 0.0f;
    ps->psGainAndDelay->psGain->pfGains[1] = fNan;
    ps->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[1] = fNan;
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Prepro bad values"), nullptr, true, nullptr);
    const QString text = TovixAlgstructMedsigproMesigproPrepro(ps, pRoot, QStringLiteral("bad")).generateIniText();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("=\\s*[-+]?nan"),
                                                  QRegularExpression::CaseInsensitiveOption)))
        << text.toStdString();
    writeIni(text.toStdString());
    tTovixAlgCoreMedsigproMesigproPrepro* psB = make("Prepro");
    ASSERT_NE(psB, nullptr);
    ASSERT_NE(psB->psGainAndDelay, nullptr);
    for (int c = 0; c < kChannels; ++c)
    {
        EXPECT_TRUE(std::isfinite(psB->psGainAndDelay->psGain->pfGains[c])) << c;
        EXPECT_TRUE(std::isfinite(psB->psGainAndDelay->psDelay->pfChannelSpecDelayInMs[c])) << c;
    }
    EXPECT_EQ(psB->psGainAndDelay->psGain->pfGains[0], 0.0f);
    delete pRoot;
}

}  // namespace gui_medsigpro_mesigpro_prepro_test
