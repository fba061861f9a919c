// The per-channel filter of the ME pre-processing over modules made by its
// real init from a "medsigpro_mesigpro.ini" in the temporary configuration
// folder: the written text (switch, channel flags, cascades of active
// channels only) read back by a second init, for the pre filter and the
// post filter under both instance keys; the tab's channel switches, pages
// and "Copy settings from #0 to all" driven offscreen; the general page and
// a filter page without layout faults at 1100 and 1600 px.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/biquad.h"
#include "core/medsigpro/mesigpro_prepro.h"
#include "core/runtime/config.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/mesigpro_prepro_filter.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_prepro_filter_test {

const char kIniName[] = "medsigpro_mesigpro.ini";
const int kF = 32;
const float kFs = 8000.0f;

class MesigproPreproFilterTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tTovixAlgCoreMedsigproMesigproPreproFilter* ps : m_filters)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproFilterFree(ps), 0);
        m_filters.clear();
        CoreRootTest::TearDown();
    }

    // The module from the file's text (empty: no file), or null.
    tTovixAlgCoreMedsigproMesigproPreproFilter* makeFilter(const std::string& ini, const char* pcKey, int iChannels)
    {
        QFile::remove(QString::fromStdString(m_folder + kIniName));
        if (!ini.empty())
            writeConfigFile(kIniName, ini);
        tTovixAlgCoreMedsigproMesigproPreproFilter* ps = TovixAlgCoreMedsigproMesigproPreproFilterInit(
            psRoot, psRootProfiler, kFs, kF, pcKey, pcKey, iChannels);
        if (ps != nullptr)
            m_filters.push_back(ps);
        return ps;
    }

    std::vector<tTovixAlgCoreMedsigproMesigproPreproFilter*> m_filters;
};

// Everything of a cascade that its file carries.
void expectSameCascade(const tTovixAlgCoreCommonBiquad* a, const tTovixAlgCoreCommonBiquad* b)
{
    EXPECT_EQ(a->bActive, b->bActive);
    EXPECT_EQ(a->iFilterType, b->iFilterType);
    ASSERT_EQ(a->iNumBiquads, b->iNumBiquads);
    // Cutoffs are written with their fixed decimals (well below 0.01 Hz).
    EXPECT_NEAR(a->fCutoff, b->fCutoff, 0.01f);
    EXPECT_NEAR(a->fCutoffHigh, b->fCutoffHigh, 0.01f);
    for (int i = 0; i < a->iNumBiquads; ++i)
        for (int k = 0; k < 3; ++k)
        {
            // Coefficients are written with 10 decimals.
            EXPECT_NEAR(a->ppfBiquadNumerator[i][k], b->ppfBiquadNumerator[i][k], 1e-6f);
            if (k < 2)
            {
                EXPECT_NEAR(a->ppfBiquadDenominator[i][k], b->ppfBiquadDenominator[i][k], 1e-6f);
            }
        }
}

// The exact lines of a filter with channel 0 off and channel 1 on as a
// 2-section low-pass: no cascade keys for channel 0, channel 1's cascade
// with its activation line and section count under the blank-separated key.
TEST_F(MesigproPreproFilterTest, TextWritesCascadesOfActiveChannelsOnly)
{
    tTovixAlgCoreMedsigproMesigproPreproFilter* ps = makeFilter(
        "PreproPreFilterbActive = false\n"
        "PreproPreFilterpbActive[1] = true\n"
        "PreproPreFilterCh1FilterType = 1\n"
        "PreproPreFilterCh1NumBiquads = 2\n"
        "PreproPreFilterCh1Cutoff = 1000\n",
        "PreproPreFilter", 2);
    ASSERT_NE(ps, nullptr);
    const TovixAlgstructMedsigproMesigproPreproFilter object(ps);
    const QString text = object.generateIniText();
    const QString expected = QStringLiteral(
        "    PreproPreFilter bActive      = false\r\n"
        "    PreproPreFilter pbActive[0]   = false\r\n"
        "    PreproPreFilter pbActive[1]   = true\r\n"
        "    Active PreproPreFilter Ch 1     = true\r\n"
        "\r\n"
        "    PreproPreFilter Ch 1 NumBiquads =  2\r\n"
        "\r\n"
        "    % --- Filter type: 0=set filter parameters directly, 1=butterworth lowpass\r\n"
        "    %                  2=butterworth highpass, 3=butterworth bandpass\r\n"
        "    PreproPreFilter Ch 1 FilterType = 1\r\n"
        "\r\n"
        "    % --- Butterworth lowpass 3dB-cutoff frequency in Hz\r\n"
        "    PreproPreFilter Ch 1 Cutoff     =  1000.00\r\n"
        "\r\n");
    EXPECT_EQ(text, expected) << text.toStdString();
}

// Written, read back by a second init: every flag and every active
// cascade as before, for both filters of both instances; a channel that was
// off gets the module's defaults again (band-pass of 4 sections, fs/8 to fs/4).
TEST_F(MesigproPreproFilterTest, TextReadsBackThroughTheInit)
{
    for (const char* pcKey : {"PreproPreFilter", "PreproPostFilter", "SppPreproPreFilter", "SppPreproPostFilter"})
    {
        SCOPED_TRACE(pcKey);
        const std::string k(pcKey);
        struct Case
        {
            bool bChannel2On;
        };
        for (const Case c : {Case{true}, Case{false}})
        {
            SCOPED_TRACE(c.bChannel2On);
            const std::string ini = k + "pbActive[0] = true\n" + k + "pbActive[1] = true\n" + k +
                                    "pbActive[2] = true\n" + k + "Ch0FilterType = 1\n" + k + "Ch0NumBiquads = 3\n" +
                                    k + "Ch0Cutoff = 700\n" + k + "Ch1FilterType = 2\n" + k +
                                    "Ch1NumBiquads = 1\n" + k + "Ch1Cutoff = 250.5\n" + k + "Ch2Cutoff = 600\n" + k +
                                    "Ch2CutoffHigh = 2500\n" + k + "Ch2NumBiquads = 5\n";
            tTovixAlgCoreMedsigproMesigproPreproFilter* psA = makeFilter(ini, pcKey, 3);
            ASSERT_NE(psA, nullptr);
            psA->bActive = 0;
            psA->ppsColoredNoise[1]->bActive = 0;
            psA->pbActive[2] = c.bChannel2On ? 1 : 0;
            const QString text = TovixAlgstructMedsigproMesigproPreproFilter(psA).generateIniText();
            EXPECT_EQ(text.contains(QStringLiteral(" Ch 2 ")), c.bChannel2On);

            tTovixAlgCoreMedsigproMesigproPreproFilter* psB = makeFilter(text.toStdString(), pcKey, 3);
            ASSERT_NE(psB, nullptr);
            EXPECT_EQ(psB->bActive, 0);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(psB->pbActive[ch], psA->pbActive[ch]) << ch;
            expectSameCascade(psA->ppsColoredNoise[0], psB->ppsColoredNoise[0]);
            expectSameCascade(psA->ppsColoredNoise[1], psB->ppsColoredNoise[1]);
            EXPECT_EQ(psB->ppsColoredNoise[1]->bActive, 0);
            const tTovixAlgCoreCommonBiquad* ps2 = psB->ppsColoredNoise[2];
            if (c.bChannel2On)
            {
                expectSameCascade(psA->ppsColoredNoise[2], ps2);
            }
            else
            {
                EXPECT_EQ(ps2->iFilterType, TOVIX_BIQUAD_BANDPASS);
                EXPECT_EQ(ps2->iNumBiquads, 4);
                EXPECT_FLOAT_EQ(ps2->fCutoff, kFs / 8.0f);
                EXPECT_FLOAT_EQ(ps2->fCutoffHigh, kFs / 4.0f);
            }
            // Written again, the restored module gives the same text.
            EXPECT_EQ(TovixAlgstructMedsigproMesigproPreproFilter(psB).generateIniText(), text);
        }
    }
}

// Pages, titles and switches: one check box per channel bound to its flag,
// one filter page per channel on its own cascade, "General control" first.
TEST_F(MesigproPreproFilterTest, TabBuildsOnePagePerChannelAndBindsTheSwitches)
{
    tTovixAlgCoreMedsigproMesigproPreproFilter* ps = makeFilter("PreproPreFilterpbActive[1] = true\n", "PreproPreFilter", 3);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPreproFilter tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()),
              QStringList({"General control", "Filter channel 0", "Filter channel 1", "Filter channel 2"}));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    EXPECT_EQ(tab.parameterGroup()->title(), QStringLiteral("Parameter"));
    EXPECT_EQ(tab.controlGroup()->title(), QStringLiteral("General control"));
    EXPECT_EQ(tab.copyButton()->text(), QStringLiteral("Copy settings from #0 to all"));
    ASSERT_EQ(tab.filterPages().size(), 3u);
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        TovixGuiCheckBox* pBox = tab.channelBox(c);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->text(), QStringLiteral("Channel %1").arg(c));
        EXPECT_EQ(pBox->flag(), &ps->pbActive[c]);
        EXPECT_EQ(pBox->isChecked(), c == 1);
        pBox->click();
        EXPECT_EQ(ps->pbActive[c] != 0, c != 1);
        EXPECT_EQ(tab.filterPages()[std::size_t(c)]->getCutoff(), ps->ppsColoredNoise[c]->fCutoff);
        EXPECT_EQ(tab.tabs()->widget(c + 1), tab.filterPages()[std::size_t(c)]);
    }
    EXPECT_EQ(tab.channelBox(3), nullptr);
}

// Channel 0 set to a low-pass on its page, then copied: every other
// channel's cascade is designed the same (coefficients too), its upper
// cutoff box holds channel 0's upper cutoff, its flag is untouched.
TEST_F(MesigproPreproFilterTest, CopyGivesEveryChannelTheFirstChannelsDesign)
{
    tTovixAlgCoreMedsigproMesigproPreproFilter* ps =
        makeFilter("PreproPostFilterpbActive[2] = true\nPreproPostFilterCh0CutoffHigh = 3100\n", "PreproPostFilter", 3);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPreproFilter tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixCommonBiquadPlot* p0 = tab.filterPages()[0];
    p0->filterTypeBox()->setCurrentIndex(TOVIX_BIQUAD_LOWPASS);
    p0->numBiquadsBox()->setValue(2);
    p0->cutoffBox()->setValue(450.0);
    ASSERT_EQ(ps->ppsColoredNoise[0]->iFilterType, TOVIX_BIQUAD_LOWPASS);
    ASSERT_EQ(ps->ppsColoredNoise[0]->iNumBiquads, 2);
    ASSERT_NEAR(ps->ppsColoredNoise[0]->fCutoff, 450.0f, 0.01f);
    const float fUpper = ps->ppsColoredNoise[0]->fCutoffHigh;

    tab.copyButton()->click();
    for (int c = 1; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        TabAlgoStructureTovixCommonBiquadPlot* p = tab.filterPages()[std::size_t(c)];
        EXPECT_EQ(p->filterTypeBox()->currentIndex(), TOVIX_BIQUAD_LOWPASS);
        EXPECT_EQ(p->numBiquadsBox()->value(), 2);
        EXPECT_NEAR(p->cutoffBox()->value(), 450.0, 0.01);
        EXPECT_NEAR(p->cutoffHighBox()->value(), fUpper, 0.01);
        expectSameCascade(ps->ppsColoredNoise[0], ps->ppsColoredNoise[c]);
    }
    EXPECT_EQ(ps->pbActive[0], 0);
    EXPECT_EQ(ps->pbActive[1], 0);
    EXPECT_EQ(ps->pbActive[2], 1);
}

// With one channel the button changes nothing; with none the general page
// shows both groups, the first empty, and the button does nothing.
TEST_F(MesigproPreproFilterTest, CopyWithOneOrNoChannelChangesNothing)
{
    for (int iChannels : {1, 0})
    {
        SCOPED_TRACE(iChannels);
        tTovixAlgCoreMedsigproMesigproPreproFilter* ps = makeFilter("", "PreproPreFilter", iChannels);
        ASSERT_NE(ps, nullptr);
        TovixAlgstructMedsigproMesigproPreproFilter object(ps);
        const QString before = object.generateIniText();
        TabAlgoStructureTovixMedsigproMesigproPreproFilter tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.tabs()->count(), 1 + iChannels);
        EXPECT_EQ(tab.parameterGroup()->findChildren<TovixGuiCheckBox*>().size(), iChannels);
        tab.copyButton()->click();
        EXPECT_EQ(object.generateIniText(), before);
        if (iChannels == 0)
        {
            EXPECT_EQ(before, QStringLiteral("    PreproPreFilter bActive      = true\r\n"));
        }
    }
}

// The general page and the tab with a filter page shown, at 1100 and
// 1600 px, without clipped, overlapping or squeezed controls; pictures for
// review.
TEST_F(MesigproPreproFilterTest, TabShowsNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    tTovixAlgCoreMedsigproMesigproPreproFilter* ps = makeFilter("", "PreproPreFilter", 4);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPreproFilter tab(ps, nullptr, nullptr);
    for (int iPage : {0, 1})
    {
        tab.tabs()->setCurrentIndex(iPage);
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file =
                reviewPicture(QStringLiteral("medsigpro_mesigpro_prepro_filter_%1_%2.png").arg(iPage).arg(iWidth));
            if (!file.isEmpty())
                tab.grab().save(file);
        }
    }
}

}  // namespace gui_medsigpro_mesigpro_prepro_filter_test
