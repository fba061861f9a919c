/*
 * Checks the pages that show the channel splitter of CTC post: the axis labels that restart with
 * every period, the map of sub-channels drawn as coloured squares, the list of chunk records, and
 * the choice of pages by configuration. Each GUI test builds a splitter or a whole CTC post in the
 * fixture's memory context, opens a page on it and reads the widgets back. The page sits in an
 * inner block so that it is destroyed before the module whose data it was given is freed.
 */
#include "gui/ctc/post_channel_splitter.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_item.h>

#include "app/widgets/overview_page.h"
#include "core/ctc/post.h"
#include "ctc_gui_fixture.h"

namespace gui_ctc_post_channel_splitter_test {

namespace
{

using SplitterGui = CtcGuiTest;

TEST_F(SplitterGui, RepeatingDrawLabelsRestartEveryPeriod)
{
    RepeatingDraw draw(20);
    // A label is the value's remainder by the period of 20: 45 gives 5, while 20 and 60 fall on a
    // restart and give 0. 2.5 shows that a fraction is kept.
    const std::pair<double, const char*> cases[] = {{0, "0"}, {5, "5"}, {20, "0"}, {45, "5"}, {60, "0"}, {2.5, "2.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(draw.label(c.first).text(), QString::fromLatin1(c.second)) << c.first;
}

// One square per output: sub-channel i of input j at height 20 i, column 4 j,
// in palette colour M i + j; beyond ten colours the palette repeats.
TEST_F(SplitterGui, SubChannelMapDrawsOneSquarePerOutputWithAWrappingPalette)
{
    struct Case
    {
        int iIn, iOut;
    };
    // The small case has one input and stays within the palette. The large one has 12 outputs, so
    // colour indices run to 11 and pass the ten colours.
    for (const Case& c : {Case{1, 2}, Case{6, 12}})
    {
        tTovixAlgCoreCtcPostPhoneChannelSplitter* ps = TovixAlgCoreCtcPostPhoneChannelSplitterInit(
            nullptr, psRoot, psRootProfiler, 256, 64, c.iIn, c.iOut, 2, 44100.0f, 500.0f, 3500.0f);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter page(ps, nullptr, nullptr);
            // Each input has two sub-channels, so the outputs split into two rows of M squares: 12
            // outputs give M = 6.
            const int M = c.iOut / 2;
            std::vector<QwtPlotCurve*> curves;
            // The list is filtered to curves, which makes the static_cast valid. The checks below
            // rely on its order, row by row from sub-channel 0.
            for (QwtPlotItem* p : page.plot()->itemList(QwtPlotItem::Rtti_PlotCurve))
                curves.push_back(static_cast<QwtPlotCurve*>(p));
            ASSERT_EQ(static_cast<int>(curves.size()), c.iOut);
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < M; ++j)
                {
                    // With M = 6, sub-channel 1 of input 2 is curve 8, with its first corner at
                    // (8, 20) and the opposite one, sample 2, at (12, 24).
                    const QwtPlotCurve* pCurve = curves[static_cast<size_t>(i * M + j)];
                    EXPECT_EQ(pCurve->pen().color(),
                              TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter::paletteColour(M * i + j));
                    EXPECT_EQ(pCurve->pen().width(), 4);
                    EXPECT_EQ(pCurve->sample(0), QPointF(4.0 * j, 20.0 * i));
                    EXPECT_EQ(pCurve->sample(2), QPointF(4.0 * j + 4, 20.0 * i + 4));
                }
        }
        EXPECT_EQ(TovixAlgCoreCtcPostPhoneChannelSplitterFree(ps), 0);
    }
    // The first and last palette entries, then one past the end: index 11 wraps to entry 1, red.
    EXPECT_EQ(TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter::paletteColour(0), QColor(0, 0, 0));
    EXPECT_EQ(TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter::paletteColour(9), QColor(0, 255, 255));
    EXPECT_EQ(TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter::paletteColour(11), QColor(255, 0, 0));
}

// The chunk page lists every record with its values as read; the splitter
// page has a phone-splitter page only when one of the two is selected.
TEST_F(SplitterGui, ChunkPageAndSplitterPages)
{
    // The two records set different keys, so a value shown in the wrong box is noticed. Chunk 0
    // leaves out the reference flag and must show false; chunk 1 sets it.
    writeConfig("ctc_post.ini",
                "bChSplitterEnabled = false\nbChunkBasedSplitterEnabled = true\niNumOfChunk = 2\n"
                "iChunk0ChOut = 1\nfChunk0StartFreqIn = 1000.5\nfChunk0Len = 3000\nfChunk0Gain = 2\n"
                "bChunk1Ref = true\nfChunk1CompFactor = 0.75\n");
    tTovixAlgCoreCtcPost* ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 2);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCtcPostChannelSplitter page(ps->psChannelSplitter, nullptr, nullptr);
        ASSERT_NE(page.phoneSplitterPage(), nullptr);
        // The phone-splitter page is expected at position 2, behind two other tabs.
        EXPECT_EQ(page.tabs()->indexOf(page.phoneSplitterPage()), 2);
        EXPECT_EQ(page.tabs()->tabText(2), QStringLiteral("Phone signal splitter"));
        // Both splitter kinds use the same tab title, so the cast is what proves that the
        // chunk-based page was chosen.
        auto* pChunks =
            qobject_cast<TabAlgoStructureTovixCtcPostChannelSplitterChunkBasedPhoneSplitter*>(page.phoneSplitterPage());
        ASSERT_NE(pChunks, nullptr);
        const QList<QGroupBox*> boxes = pChunks->inner()->findChildren<QGroupBox*>();
        // The search goes through all nested widgets, so the inner page may hold no group box
        // besides the one per chunk record. Fatal, as both boxes are indexed below.
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0]->title(), QStringLiteral("Chunk 0"));
        QStringList texts0, texts1;
        for (QLabel* p : boxes[0]->findChildren<QLabel*>())
            texts0 << p->text();
        for (QLabel* p : boxes[1]->findChildren<QLabel*>())
            texts1 << p->text();
        // QStringList::contains compares whole strings, so ": 2" is met only by a label with
        // exactly that text, not by one that merely begins with it.
        EXPECT_TRUE(texts0.contains(QStringLiteral(": 1000.5")));
        EXPECT_TRUE(texts0.contains(QStringLiteral(": 2")));
        EXPECT_TRUE(texts0.contains(QStringLiteral(": false")));
        EXPECT_TRUE(texts1.contains(QStringLiteral(": true")));
        EXPECT_TRUE(texts1.contains(QStringLiteral(": 0.75")));
        EXPECT_EQ(page.overview()->pushButtons().size(), 3u);
        // Comparing addresses shows that the check box is bound to the module's own active flag,
        // not to a copy of it.
        EXPECT_EQ(page.overview()->checkBoxes()[1]->flag(), &ps->psChannelSplitter->psChunkBasedPhoneSplitter->bActive);
    }
    EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);

    // Replaces the first file. The chunk-based switch is now absent and defaults to false, so
    // neither phone splitter is selected.
    writeConfig("ctc_post.ini", "bChSplitterEnabled = false\n");
    ps = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 2);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCtcPostChannelSplitter page(ps->psChannelSplitter, nullptr, nullptr);
        EXPECT_EQ(page.phoneSplitterPage(), nullptr);
        // Without a phone-splitter page three tabs remain, and the overview has two buttons where
        // the chunk case had three.
        EXPECT_EQ(page.tabs()->count(), 3);
        EXPECT_EQ(page.overview()->pushButtons().size(), 2u);
    }
    EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
}

// The map asks for 40 pixels per labelled tick as its preferred height, but
// a page holding it needs no more than the plot's axes: a tab page lower
// than the preferred height still shows it whole.
TEST_F(SplitterGui, SubChannelMapPageNeedsOnlyTheRoomOfTheAxes)
{
    tTovixAlgCoreCtcPostPhoneChannelSplitter* ps = TovixAlgCoreCtcPostPhoneChannelSplitterInit(
        nullptr, psRoot, psRootProfiler, 256, 64, 1, 2, 2, 44100.0f, 500.0f, 3500.0f);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter page(ps, nullptr, nullptr);
        // The plot's minimum and the layout's margins.
        const QSize plot = page.plot()->minimumSizeHint();
        // The 30 pixels leave room for the layout's margins around the plot's own minimum.
        EXPECT_LE(page.minimumSizeHint().height(), plot.height() + 30);
        EXPECT_LE(page.minimumSizeHint().width(), plot.width() + 30);
        // A page that took the plot's preferred height as its minimum would fail here, since its
        // minimum has to stay more than 100 pixels below that height.
        EXPECT_LT(page.minimumSizeHint().height() + 100, page.plot()->sizeHint().height());
    }
    EXPECT_EQ(TovixAlgCoreCtcPostPhoneChannelSplitterFree(ps), 0);
}

}  // namespace

}  // namespace gui_ctc_post_channel_splitter_test
