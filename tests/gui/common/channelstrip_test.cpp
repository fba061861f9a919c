// Channel strip: the section (a strip holding every cell type, written under
// a prefix with blanks, read back under the prefix without them and written
// again gives the same text; the lines of the strip's own keys), the tab
// offscreen (pages, the "Main" page's elements against the grid, the "On"
// boxes driving the switches and the audio) and the parameter object.

#include "gui/common/channelstrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/common/channelstrip.h"
#include "core/common/chorus.h"
#include "core/common/compressor.h"
#include "core/common/deesser.h"
#include "core/common/flange.h"
#include "core/common/limiter.h"
#include "core/common/mixmatrix.h"
#include "core/common/nonlinearity.h"
#include "core/common/reverberation_fdn.h"
#include "gui/common/chorus.h"
#include "gui/common/compressor_params.h"
#include "gui/common/flange.h"
#include "gui/common/limiter.h"
#include "gui/common/mixmatrix.h"
#include "gui/common/nonlinearity.h"
#include "gui/common/reverberation_fdn.h"
#include "modulation_gui_fixture.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

namespace gui_common_channelstrip_test {

namespace
{

class ChannelstripGui : public ModulationGuiTest
{
protected:
    tTovixAlgCoreCommonChannelstrip* create(const QString& text, int iChannels = 2)
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonChannelstrip* ps = TovixAlgCoreCommonChannelstripInit(
            psRoot, nullptr, psConfig, "PostprocAudioEffects", 64, 48000.0f, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // A strip of the given grid and cell codes (row by row), limiter on or
    // off, and every mixer passing row i to output i at 0 dB.
    tTovixAlgCoreCommonChannelstrip* grid(int R, int Cols, const std::vector<int>& codes, bool bLimiter,
                                          int iChannels = 2)
    {
        QString ini = QStringLiteral("PostprocAudioEffectsNumberEffectRows = %1\n"
                                     "PostprocAudioEffectsNumberEffectColumns = %2\n"
                                     "PostprocAudioEffectsEnabledLimiter = %3\n")
                          .arg(R)
                          .arg(Cols)
                          .arg(bLimiter ? "true" : "false");
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < Cols; ++c)
                ini += QStringLiteral("PostprocAudioEffectsEffectTypeRow%1Col%2 = %3\n")
                           .arg(r)
                           .arg(c)
                           .arg(codes[size_t(r * Cols + c)]);
        for (int c = 0; c < Cols; ++c)
            for (int k = 0; k < iChannels; ++k)
                for (int i = 0; i < (c == Cols - 1 ? 1 : R); ++i)
                    ini += QStringLiteral("PostprocAudioEffectsMixerCol%1Channel%2In%3Out%3Active = 1\n")
                               .arg(c)
                               .arg(k)
                               .arg(i);
        return create(ini, iChannels);
    }
};

QStringList pageNames(QTabWidget* p)
{
    QStringList names;
    for (int i = 0; i < p->count(); ++i)
        names << p->tabText(i);
    return names;
}

// The element of the "Main" page placed at the grid position (x, y).
template <typename T>
T* at(const std::vector<T*>& elements, double x, double y)
{
    for (T* p : elements)
        if (p->x == x && p->y == y)
            return p;
    return nullptr;
}

TovixGuiCommonOverviewPushButton* blockAt(TabAlgoStructureCommonOverviewGui* p, double x, double y)
{
    for (TovixGuiCommonOverviewPushButton* b : p->pushButtons())
        if (b->x1 == x && b->y1 == y)
            return b;
    return nullptr;
}

void clickBox(QCheckBox* p)
{
    // The page is not shown: click through the button's own path (toggle,
    // then clicked), as a mouse click does.
    p->click();
}

}  // namespace

TEST_F(ChannelstripGui, EveryCellTypeWrittenReadAndWrittenAgainIsIdentical)
{
    QString ini = QStringLiteral("PostprocAudioEffectsNumberEffectRows = 3\nPostprocAudioEffectsNumberEffectColumns = 4\n"
                                 "PostprocAudioEffectsEnabledLimiter = true\n");
    for (int code = 1; code <= 12; ++code)
        ini += QStringLiteral("PostprocAudioEffectsEffectTypeRow%1Col%2 = %3\n")
                   .arg((code - 1) / 4)
                   .arg((code - 1) % 4)
                   .arg(code);
    ini += QStringLiteral("PostprocAudioEffectsMixerCol1Channel1In2Out0Active = 1\n"
                          "PostprocAudioEffectsMixerCol1Channel1In2Out0Gain = -3\n");
    tTovixAlgCoreCommonChannelstrip* psWriter = create(ini);
    ASSERT_NE(psWriter, nullptr);
    // An edit of the reverberator (code 9 at row 2, column 0) is kept.
    auto* psFdn = static_cast<tTovixAlgCoreCommonReverberationFdn*>(psWriter->pppvChstripModules[2][0]);
    ASSERT_NE(psFdn, nullptr);
    TovixAlgCoreCommonReverberationFdnSetDelay(&psFdn->psDelayLines[4], 333);
    psFdn->psGains->pfGains[2] = -0.55f;
    const QString text = writeChannelstripIniSection(psWriter, QString(), QStringLiteral("Postproc AudioEffects"),
                                                     QStringLiteral("   "));
    EXPECT_TRUE(text.startsWith(QStringLiteral("   Postproc AudioEffects Active = true\r\n\r\n"
                                               "   % --- Enable limiter at the end of the effect chain\r\n"
                                               "   Postproc AudioEffects Enabled Limiter = true\r\n\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("      Postproc AudioEffects EffectType Row1 Col2 = 7\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("      %    12 - Limiter\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("      %     0 - No effect\r\n")));
    tTovixAlgCoreCommonChannelstrip* psReader = create(text);
    ASSERT_NE(psReader, nullptr);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(psReader->ppeFxType[r][c], psWriter->ppeFxType[r][c]);
            EXPECT_EQ(psReader->pppvChstripModules[r][c] != nullptr, psWriter->pppvChstripModules[r][c] != nullptr);
        }
    auto* psFdnRead = static_cast<tTovixAlgCoreCommonReverberationFdn*>(psReader->pppvChstripModules[2][0]);
    EXPECT_EQ(psFdnRead->psDelayLines[4].iDelay, 333);
    EXPECT_EQ(psFdnRead->psGains->pfGains[2], -0.55f);
    EXPECT_EQ(psReader->pppsMixingMatrices[1][1]->ppbActivationMatrix[2][0], 1);
    const QString again = writeChannelstripIniSection(psReader, QString(), QStringLiteral("Postproc AudioEffects"),
                                                      QStringLiteral("   "));
    EXPECT_EQ(again.toStdString(), text.toStdString());
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(psWriter), 0);
}

TEST_F(ChannelstripGui, EmptyCellsAndAStripWithoutLimiter)
{
    tTovixAlgCoreCommonChannelstrip* ps =
        create(QStringLiteral("PostprocAudioEffectsNumberEffectRows = 1\nPostprocAudioEffectsNumberEffectColumns = 1\n"
                              "PostprocAudioEffectsEnabledLimiter = false\n"));
    ASSERT_NE(ps, nullptr);
    const QString text = writeChannelstripIniSection(ps, QStringLiteral("noactive"), QStringLiteral("Fx"), QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("% --- Enable limiter")));
    EXPECT_TRUE(text.contains(QStringLiteral("Effect (Row, Col)=(0, 0): Disabled\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Limiter at the end of the effect chain")));
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// Pages in the order "Main", the mixers by column, the cells column by
// column (rows within a column, empty cells without a page), "Limiter";
// every block opens its page, an empty cell's block and box are disabled
// and its block shows no effect name.
TEST_F(ChannelstripGui, PagesAndBlocksFollowTheGrid)
{
    // Row 0: chorus, empty, compressor; row 1: nonlinearity, FDN, limiter.
    tTovixAlgCoreCommonChannelstrip* ps = grid(2, 3, {1, 0, 10, 8, 9, 12}, true);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsChstrip tab(ps, nullptr, nullptr);
        QTabWidget* pTabs = tab.tabs();
        EXPECT_EQ(pageNames(pTabs), (QStringList{"Main", "Mixer 0", "Mixer 1", "Mixer 2", "FX (0,0)", "FX (1,0)",
                                                 "FX (1,1)", "FX (0,2)", "FX (1,2)", "Limiter"}));
        EXPECT_EQ(pTabs->currentIndex(), 0);
        EXPECT_EQ(pTabs->widget(0), tab.overview());
        EXPECT_EQ(tab.cellTab(0, 1), nullptr);
        EXPECT_NE(tab.limiterTab(), nullptr);
        TabAlgoStructureCommonOverviewGui* pMain = tab.overview();
        EXPECT_EQ(pMain->columns(), 7);
        EXPECT_EQ(pMain->rows(), 2);
        struct Block
        {
            double x, y;
            const char* text;
            const char* page;  // null: disabled
        };
        const Block blocks[] = {
            {0, 0, "FX (0,0)\nChorus", "FX (0,0)"},        {0, 2, "FX (1,0)\nNonlinearity", "FX (1,0)"},
            {4, 0, "FX (0,1)\n", nullptr},                 {4, 2, "FX (1,1)\nFDN reverb", "FX (1,1)"},
            {8, 0, "FX (0,2)\nCompressor", "FX (0,2)"},    {8, 2, "FX (1,2)\nLimiter", "FX (1,2)"},
            {2, 0, "Mixer 0", "Mixer 0"},                  {6, 0, "Mixer 1", "Mixer 1"},
            {10, 0, "Mixer 2", "Mixer 2"},                 {12, 0, "Limiter", "Limiter"},
        };
        EXPECT_EQ(pMain->pushButtons().size(), std::size(blocks));
        for (const Block& b : blocks)
        {
            SCOPED_TRACE(b.text);
            TovixGuiCommonOverviewPushButton* p = blockAt(pMain, b.x, b.y);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->qWideText, QString::fromLatin1(b.text));
            EXPECT_EQ(p->isEnabled(), b.page != nullptr);
            if (b.page == nullptr)
                continue;
            pTabs->setCurrentIndex(0);
            p->click();
            EXPECT_EQ(pTabs->tabText(pTabs->currentIndex()), QString::fromLatin1(b.page));
        }
        // Mixer blocks span both rows' grid (2R high), cells one line pair.
        EXPECT_EQ(blockAt(pMain, 2, 0)->y2, 4.0);
        EXPECT_EQ(blockAt(pMain, 0, 2)->y2, 3.0);
        // Every "On" box: the cells' at 4c + 1, the mixers' at 4c + 3, the
        // limiter's at 4C + 1; the empty cell's is disabled.
        EXPECT_EQ(pMain->checkBoxes().size(), 6u + 3u + 1u);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
            {
                TovixGuiCommonOverviewCheckBox* pBox = at(pMain->checkBoxes(), 4 * c + 1, 2 * r);
                ASSERT_NE(pBox, nullptr) << r << c;
                EXPECT_EQ(pBox->flag(), TovixAlgCoreCommonChannelstripCellActive(ps, r, c));
                EXPECT_EQ(pBox->isEnabled(), !(r == 0 && c == 1));
                EXPECT_EQ(pBox->qWideText, QStringLiteral("On"));
                EXPECT_TRUE(pBox->qNarrowText.isEmpty());
            }
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(at(pMain->checkBoxes(), 4 * c + 3, 0)->flag(), &ps->pppsMixingMatrices[c][0]->bActive);
        EXPECT_EQ(at(pMain->checkBoxes(), 13, 0)->flag(), &ps->psLimiter->bActive);
        // Lines: into and out of each cell, the input bus, to and from the
        // limiter; the input bus is the only vertical one.
        int iVertical = 0;
        for (const TovixGuiCommonOverviewConnector* p : pMain->connectors())
            iVertical += p->orientation() == 1 ? 1 : 0;
        EXPECT_GE(iVertical, 1);
        EXPECT_GE(pMain->connectors().size(), 6u * 2u + 1u + 2u);
        QStringList labels;
        for (const TovixGuiCommonOverviewLabel* p : pMain->labels())
            labels << QStringLiteral("%1@%2").arg(p->qWideText).arg(p->x);
        EXPECT_EQ(labels, (QStringList{"Audio@-1", "input@-1", "Audio@13.8", "output@13.8"}));
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// One row and no limiter: two grid rows, one-high mixers, no input bus, a
// disabled "Limiter" block and box, no "Limiter" page.
TEST_F(ChannelstripGui, OneRowWithoutLimiter)
{
    tTovixAlgCoreCommonChannelstrip* ps = grid(1, 2, {5, 0}, false);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsChstrip tab(ps, nullptr, nullptr);
        EXPECT_EQ(pageNames(tab.tabs()), (QStringList{"Main", "Mixer 0", "Mixer 1", "FX (0,0)"}));
        EXPECT_EQ(tab.limiterTab(), nullptr);
        TabAlgoStructureCommonOverviewGui* pMain = tab.overview();
        EXPECT_EQ(pMain->columns(), 5);
        EXPECT_EQ(pMain->rows(), 2);
        EXPECT_EQ(blockAt(pMain, 0, 0)->qWideText, QStringLiteral("FX (0,0)\nBiquad"));
        EXPECT_EQ(blockAt(pMain, 2, 0)->y2, 1.0);
        EXPECT_FALSE(blockAt(pMain, 8, 0)->isEnabled());
        TovixGuiCommonOverviewCheckBox* pLimiterBox = at(pMain->checkBoxes(), 9, 0);
        ASSERT_NE(pLimiterBox, nullptr);
        EXPECT_FALSE(pLimiterBox->isEnabled());
        EXPECT_EQ(pLimiterBox->flag(), nullptr);
        for (const TovixGuiCommonOverviewConnector* p : pMain->connectors())
            EXPECT_EQ(p->orientation(), 0);
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// The cells' and the limiters' "On" boxes write their modules' switches and
// show them.
TEST_F(ChannelstripGui, OnBoxesSwitchCellsAndLimiters)
{
    tTovixAlgCoreCommonChannelstrip* ps = grid(2, 1, {2, 12}, true);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsChstrip tab(ps, nullptr, nullptr);
        TabAlgoStructureCommonOverviewGui* pMain = tab.overview();
        auto* psFlange = static_cast<tTovixAlgCoreCommonFlange*>(ps->pppvChstripModules[0][0]);
        auto* psCellLimiter = static_cast<tTovixAlgCoreCommonLimiter*>(ps->pppvChstripModules[1][0]);
        struct Case
        {
            double x, y;
            T_BOOL* pbFlag;
        };
        for (const Case& c : {Case{1, 0, &psFlange->bActive}, Case{1, 2, &psCellLimiter->bActive},
                              Case{5, 0, &ps->psLimiter->bActive}})
        {
            SCOPED_TRACE(c.x + 10 * c.y);
            TovixGuiCommonOverviewCheckBox* pBox = at(pMain->checkBoxes(), c.x, c.y);
            ASSERT_NE(pBox, nullptr);
            ASSERT_EQ(*c.pbFlag, 1);
            EXPECT_TRUE(pBox->isChecked());
            clickBox(pBox);
            EXPECT_EQ(*c.pbFlag, 0);
            EXPECT_FALSE(pBox->isChecked());
            clickBox(pBox);
            EXPECT_EQ(*c.pbFlag, 1);
            // A switch set elsewhere is shown after the page re-reads.
            *c.pbFlag = 0;
            pMain->updateWidgets();
            EXPECT_FALSE(pBox->isChecked());
            *c.pbFlag = 1;
            pMain->updateWidgets();
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// A mixer's "On" box switches its column for every channel: off, the next
// frame is silent on all channels; on again, the strip (empty cells, 0 dB
// routes, no limiter) passes the input exactly.  A click on any mixer box
// brings every column's channels in line with channel 0.
TEST_F(ChannelstripGui, MixerBoxSwitchesTheColumnForEveryChannel)
{
    const int C = 3, F = 64;
    tTovixAlgCoreCommonChannelstrip* ps = grid(2, 2, {0, 0, 0, 0}, false, C);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonChannelstripReset(ps), 0);
    std::vector<std::vector<float>> frame(C, std::vector<float>(F));
    std::vector<float*> rows(C);
    auto run = [&]() {
        for (int k = 0; k < C; ++k)
        {
            for (int n = 0; n < F; ++n)
                frame[size_t(k)][size_t(n)] = float(k + 1) * 0.01f * float(n - 20);
            rows[size_t(k)] = frame[size_t(k)].data();
        }
        TovixAlgCoreCommonChannelstripProcess(ps, rows.data());
    };
    auto passes = [&]() {
        for (int k = 0; k < C; ++k)
            for (int n = 0; n < F; ++n)
                if (frame[size_t(k)][size_t(n)] != float(k + 1) * 0.01f * float(n - 20))
                    return false;
        return true;
    };
    auto silent = [&]() {
        for (int k = 0; k < C; ++k)
            for (int n = 0; n < F; ++n)
                if (frame[size_t(k)][size_t(n)] != 0.0f)
                    return false;
        return true;
    };
    {
        TabAlgoStructureTovixCommonAudioEffectsChstrip tab(ps, nullptr, nullptr);
        TabAlgoStructureCommonOverviewGui* pMain = tab.overview();
        run();
        EXPECT_TRUE(passes());
        for (int iCol = 0; iCol < 2; ++iCol)
        {
            SCOPED_TRACE(iCol);
            TovixGuiCommonOverviewCheckBox* pBox = at(pMain->checkBoxes(), 4 * iCol + 3, 0);
            ASSERT_NE(pBox, nullptr);
            clickBox(pBox);
            for (int k = 0; k < C; ++k)
                EXPECT_EQ(ps->pppsMixingMatrices[iCol][k]->bActive, 0) << k;
            EXPECT_EQ(ps->pppsMixingMatrices[1 - iCol][C - 1]->bActive, 1);
            run();
            EXPECT_TRUE(silent());
            clickBox(pBox);
            for (int k = 0; k < C; ++k)
                EXPECT_EQ(ps->pppsMixingMatrices[iCol][k]->bActive, 1) << k;
            run();
            EXPECT_TRUE(passes());
        }
        // Channel 2 of column 1 switched off elsewhere: a click on column 0's
        // box (off and on again) restores it from channel 0.
        ps->pppsMixingMatrices[1][2]->bActive = 0;
        TovixGuiCommonOverviewCheckBox* pFirst = at(pMain->checkBoxes(), 3, 0);
        clickBox(pFirst);
        EXPECT_EQ(ps->pppsMixingMatrices[1][2]->bActive, 1);
        clickBox(pFirst);
        EXPECT_EQ(ps->pppsMixingMatrices[1][2]->bActive, 1);
        EXPECT_EQ(ps->pppsMixingMatrices[0][2]->bActive, 1);
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// A strip of every cell type builds a page for each cell, of the cell's own
// tab class.
TEST_F(ChannelstripGui, EveryCellTypeGetsItsPage)
{
    std::vector<int> codes(12);
    for (int i = 0; i < 12; ++i)
        codes[size_t(i)] = i + 1;
    tTovixAlgCoreCommonChannelstrip* ps = grid(3, 4, codes, true);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsChstrip tab(ps, nullptr, nullptr);
        const char* const classes[12] = {"TabAlgoStructureTovixCommonAudioEffectsChorus",
                                         "TabAlgoStructureTovixCommonAudioEffectsFlange",
                                         "TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation",
                                         "TabAlgoStructureTovixCommonAudioEffectsLpcwah",
                                         "TabAlgoStructureTovixCommonBiquadPlot",
                                         "TabAlgoStructureTovixCommonConvFir",
                                         "TabAlgstructCommonEqualizerPeak",
                                         "TabAlgoStructureTovixCommonNonlinearity",
                                         "TabAlgoStructureTovixCommonReverberationFdn",
                                         "TabAlgoStructureTovixCommonAudioEffectsCompressor",
                                         "TabAlgoStructureTovixCommonAudioEffectsDeEsser",
                                         "TabAlgoStructureTovixCommonLimiter"};
        for (int i = 0; i < 12; ++i)
        {
            QWidget* p = tab.cellTab(i / 4, i % 4);
            ASSERT_NE(p, nullptr) << i;
            EXPECT_STREQ(p->metaObject()->className(), classes[i]);
            EXPECT_EQ(tab.tabs()->indexOf(p), 1 + 4 + (i % 4) * 3 + i / 4) << i;
        }
        EXPECT_EQ(tab.tabs()->count(), 1 + 4 + 12 + 1);
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// The parameter object: the "Channel strip" category under the parent with
// the flanger's, nonlinearity's, compressor's and de-esser's categories
// beneath it; a typed object for the cells that have one, nothing for the
// reverberator and empty cells; one object per mixer and channel; the final
// limiter's; the section written through the object is the strip's.
TEST_F(ChannelstripGui, ParameterObjectHoldsEveryCellMixerAndLimiter)
{
    ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
    // Row 0: chorus, flanger, nonlinearity, empty; row 1: compressor,
    // de-esser, FDN, limiter.
    tTovixAlgCoreCommonChannelstrip* ps = grid(2, 4, {1, 2, 8, 0, 10, 11, 9, 12}, true);
    ASSERT_NE(ps, nullptr);
    {
        auto* pParent = new TovixPlotterCategory(QStringLiteral("Postproc"), nullptr, true, nullptr);
        TovixAlgstructCommonChannelstrip object;
        EXPECT_EQ(registerChannelstripPlotSignals(&object, ps, pParent), &object);
        EXPECT_EQ(object.strip(), ps);
        ASSERT_NE(object.category(), nullptr);
        EXPECT_EQ(object.category()->getFullName(), QStringLiteral("Postproc.Channel strip"));
        QStringList children;
        for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
            if (p->getParent() == object.category())
                children << p->getName();
        children.sort();
        EXPECT_EQ(children, (QStringList{"Compressor", "De-esser (time-domain)", "Flange", "Nonlinearity"}));
        const auto* c00 = object.cell(0, 0);
        ASSERT_NE(c00, nullptr);
        ASSERT_NE(c00->chorus(), nullptr);
        EXPECT_EQ(c00->chorus()->chorus(), ps->pppvChstripModules[0][0]);
        ASSERT_NE(object.cell(0, 1), nullptr);
        ASSERT_NE(object.cell(0, 1)->flange(), nullptr);
        EXPECT_EQ(object.cell(0, 1)->flange()->flange(), ps->pppvChstripModules[0][1]);
        ASSERT_NE(object.cell(0, 2), nullptr);
        ASSERT_NE(object.cell(0, 2)->nonlinearity(), nullptr);
        EXPECT_EQ(object.cell(0, 2)->nonlinearity()->nonlinearity(), ps->pppvChstripModules[0][2]);
        EXPECT_EQ(object.cell(0, 3), nullptr);
        ASSERT_NE(object.cell(1, 0), nullptr);
        ASSERT_NE(object.cell(1, 0)->compressor(), nullptr);
        EXPECT_EQ(object.cell(1, 0)->compressor()->compressor(), ps->pppvChstripModules[1][0]);
        ASSERT_NE(object.cell(1, 1), nullptr);
        ASSERT_NE(object.cell(1, 1)->deEsser(), nullptr);
        EXPECT_EQ(object.cell(1, 1)->deEsser()->deEsser(), ps->pppvChstripModules[1][1]);
        EXPECT_EQ(object.cell(1, 2), nullptr);
        ASSERT_NE(object.cell(1, 3), nullptr);
        ASSERT_NE(object.cell(1, 3)->limiter(), nullptr);
        EXPECT_EQ(object.cell(1, 3)->limiter()->limiter(), ps->pppvChstripModules[1][3]);
        EXPECT_EQ(object.cell(1, 3)->chorus(), nullptr);
        EXPECT_EQ(object.cell(1, 3)->effectType(), 12);
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 2; ++k)
            {
                ASSERT_NE(object.mixer(c, k), nullptr);
                EXPECT_EQ(object.mixer(c, k)->mixmatrix(), ps->pppsMixingMatrices[c][k]);
            }
        EXPECT_EQ(object.mixer(4, 0), nullptr);
        EXPECT_EQ(object.mixer(0, 2), nullptr);
        ASSERT_NE(object.limiter(), nullptr);
        EXPECT_EQ(object.limiter()->limiter(), ps->psLimiter);
        EXPECT_EQ(writeChannelstripIniSection(&object, QString(), QStringLiteral("Fx"), QString()),
                  writeChannelstripIniSection(ps, QString(), QStringLiteral("Fx"), QString()));
        delete getPlotterCategoryRoot();
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// Laid out on a page of 1100 x 420 pixels: no two blocks overlap, each
// column's cells stand left of its mixer, which spans both rows, and the
// limiter stands right of the last mixer.  The page is saved for review.
TEST_F(ChannelstripGui, MainPageLayoutFollowsTheGrid)
{
    tTovixAlgCoreCommonChannelstrip* ps = grid(2, 3, {1, 0, 10, 8, 9, 12}, true);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsChstrip tab(ps, nullptr, nullptr);
        tab.resize(1100, 420);
        tab.show();
        QApplication::processEvents();
        TabAlgoStructureCommonOverviewGui* pMain = tab.overview();
        ASSERT_TRUE(pMain->isVisible());
        const std::vector<TovixGuiCommonOverviewPushButton*>& blocks = pMain->pushButtons();
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            EXPECT_FALSE(blocks[i]->geometry().isEmpty()) << blocks[i]->qWideText.toStdString();
            for (size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_FALSE(blocks[i]->geometry().intersects(blocks[j]->geometry()))
                    << blocks[i]->qWideText.toStdString() << " / " << blocks[j]->qWideText.toStdString();
        }
        for (int c = 0; c < 3; ++c)
        {
            const QRect mixer = blockAt(pMain, 4 * c + 2, 0)->geometry();
            for (int r = 0; r < 2; ++r)
            {
                const QRect cell = blockAt(pMain, 4 * c, 2 * r)->geometry();
                EXPECT_LT(cell.right(), mixer.left()) << r << c;
                EXPECT_LE(mixer.top(), cell.top()) << r << c;
                EXPECT_GE(mixer.bottom(), cell.bottom()) << r << c;
            }
        }
        EXPECT_LT(blockAt(pMain, 10, 0)->geometry().right(), blockAt(pMain, 12, 0)->geometry().left());
        const QString review = reviewPicture(QStringLiteral("channelstrip_main.png"));
        if (!review.isEmpty())
            tab.grab().save(review);
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(ps), 0);
}

// Edits made on the strip's pages are saved with the strip's section: a
// delay and a gain typed on the reverberator's page and the nonlinearity
// switched off on "Main" come back in a strip read from the section, whose
// pages show them.
TEST_F(ChannelstripGui, EditsOnThePagesSurviveTheSection)
{
    tTovixAlgCoreCommonChannelstrip* psWriter = grid(1, 2, {9, 8}, true);
    ASSERT_NE(psWriter, nullptr);
    QString text;
    {
        TabAlgoStructureTovixCommonAudioEffectsChstrip tab(psWriter, nullptr, nullptr);
        blockAt(tab.overview(), 0, 0)->click();
        auto* pFdn = qobject_cast<TabAlgoStructureTovixCommonReverberationFdn*>(tab.tabs()->currentWidget());
        ASSERT_NE(pFdn, nullptr);
        pFdn->delayField(2)->setValue(777.0);
        pFdn->gainField(5)->setValue(-0.35);
        clickBox(at(tab.overview()->checkBoxes(), 5, 0));
        text = writeChannelstripIniSection(psWriter, QString(), QStringLiteral("Postproc AudioEffects"),
                                           QStringLiteral("   "));
    }
    auto* psFdnW = static_cast<tTovixAlgCoreCommonReverberationFdn*>(psWriter->pppvChstripModules[0][0]);
    EXPECT_EQ(psFdnW->psDelayLines[2].iDelay, 777);
    tTovixAlgCoreCommonChannelstrip* psReader = create(text);
    ASSERT_NE(psReader, nullptr);
    auto* psFdn = static_cast<tTovixAlgCoreCommonReverberationFdn*>(psReader->pppvChstripModules[0][0]);
    ASSERT_NE(psFdn, nullptr);
    EXPECT_EQ(psFdn->psDelayLines[2].iDelay, 777);
    EXPECT_EQ(psFdn->psGains->pfGains[5], psFdnW->psGains->pfGains[5]);
    EXPECT_EQ(*TovixAlgCoreCommonChannelstripCellActive(psReader, 0, 1), 0);
    {
        TabAlgoStructureTovixCommonAudioEffectsChstrip tab(psReader, nullptr, nullptr);
        EXPECT_FALSE(at(tab.overview()->checkBoxes(), 5, 0)->isChecked());
        EXPECT_TRUE(at(tab.overview()->checkBoxes(), 1, 0)->isChecked());
        auto* pFdn = qobject_cast<TabAlgoStructureTovixCommonReverberationFdn*>(tab.cellTab(0, 0));
        ASSERT_NE(pFdn, nullptr);
        EXPECT_EQ(pFdn->delayField(2)->value(), 777.0);
    }
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonChannelstripFree(psWriter), 0);
}

}  // namespace gui_common_channelstrip_test
