// Decorrelation container and its block diagram over a real decorrelation:
// the hand-laid geometry against an independent evaluation of the layout
// rules (Python), the narrow and wide texts at the threshold, the "On" boxes
// against the branches' switches (and what the processing then does), the
// blocks of branches that do not exist, and which page each block opens.
// Offscreen with scale 1; pictures are saved for review.

#include "gui/speechenh/icc/splittereq/decorr_tab.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <sstream>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>

#include <atomic>
#include <cmath>
#include <thread>

#include "app/widgets/bound_controls.h"
#include "app/widgets/info_tab.h"
#include "app/widgets/overview_page.h"
#include "decorr_gui_fixture.h"
#include "gui/speechenh/icc/splittereq/decorr_branch_pages.h"
#include "gui/speechenh/icc/splittereq/decorr_freqshift_page.h"
#include "gui/speechenh/icc/splittereq/decorr_freqshiftbasic_page.h"
#include "gui/speechenh/icc/splittereq/decorr_mixer_page.h"
#include "gui/speechenh/icc/splittereq/decorr_overview_page.h"

namespace gui_speechenh_icc_splittereq_decorr_tab_test {

namespace
{

using Page = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview;
using Container = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr;

// One line "W index x y width height" per element: the five blocks (noise
// estimation, frequency shift, nonlinear processing, noise generator,
// mixer), their boxes, the six labels (input pair, first output pair, second
// output pair), the 16 lines and the 5 dots in the order of the rule table.
const char* const kGeometryScript = R"PY(
import sys
for W in map(int, sys.argv[1:]):
    bw = 90 if W >= 1200 else 80
    bh, ch = 38, 18
    m = int(0.14 * W)
    g = int((W - 5 * bw - 2 * m - 45) * 0.25)
    o = min(45, max(ch, g - 5))  # the "On" box ends before the next block
    xa, xb, xc = m + bw, m + bw + g, m + 2 * bw + g
    xd, xe, xf = m + 2 * bw + 2 * g, m + 3 * bw + 3 * g, m + 5 * bw + 4 * g
    y0, y1, y2, y3 = 15, bh + 30, 2 * bh + 45, 3 * bh + 60
    half = bh // 2
    blocks = [(xb, y3, bh), (xd, y0, bh), (xd, y1, bh), (xd, y2, bh), (xe, y0, 3 * bh + 30)]
    rects = [(x, y, bw, h) for x, y, h in blocks]
    rects += [(x + bw + 5, y, o, ch) for x, y, h in blocks]
    rects += [(20, 15, xb - 20, half - 3), (20, half + 18, xb - 20, half - 3),
              (xf + 55, 15, m - 45, half - 3), (xf + 55, half + 18, m - 45, half - 3),
              (xf + 35, y1, m - 25, half - 3), (xf + 35, y1 + half + 3, m - 25, half - 3)]
    rects += [(20, 15, xd - 20, bh), (xa - bw // 2, half + 15, bw, 3 * bh + 75),
              (xc - bw // 2, half + 15, bw, 2 * bh + 30), (xa, 3 * bh + 90, 3 * g + 3 * bw - bw // 3, bh),
              (xa, y3, g, bh), (xb + bw, y3, bw // 3 + 2 * g + bw, bh),
              (xc, y1, g, bh), (xc, y2, g, bh),
              (xd + bw, y0, g, bh), (xd + bw, y1, g, bh), (xd + bw, y2, g, bh),
              (xd, 3 * bh + 45, bw, half + 15),
              (xe + bw, y0, g + m + 25 + bw, bh), (xe + bw, y1, g + m + 25 + bw, bh),
              (int(xe - 0.5 * bw + bw // 3), 3 * bh + 45, bw, half + 15),
              (int(0.5 * bw + xe - bw // 3), 3 * bh + 45, bw, half + 45)]
    rects += [(x, y, 10, 10) for x, y in ((xa - 5, half + 10), (xc - 5, half + 10), (xc - 5, y1 + half - 5),
                                          (xa - 5, y3 + half - 5), (xd + bw // 2 - 5, y3 + half - 5))]
    for i, r in enumerate(rects):
        print(W, i, *r)
)PY";

std::vector<QWidget*> elementsInTableOrder(const Page& page)
{
    std::vector<QWidget*> list;
    for (int i = 0; i < Page::NumBlocks; ++i)
        list.push_back(page.block(i));
    for (int i = 0; i < Page::NumBlocks; ++i)
        list.push_back(page.onBox(i));
    for (int i = 0; i < Page::NumLabels; ++i)
        list.push_back(page.label(i));
    for (int i = 0; i < Page::NumConnectors; ++i)
        list.push_back(static_cast<QWidget*>(page.connector(i)));
    for (int i = 0; i < Page::NumDots; ++i)
        list.push_back(static_cast<QWidget*>(page.dot(i)));
    return list;
}

void choose(QComboBox* p, int i)
{
    p->setCurrentIndex(i);
    emit p->activated(i);
}

// Every control of every page once, with values that change on each round
// (n), the way a user would (spin boxes, combos, boxes, blocks).
void driveEverySlot(Container& tab, int n)
{
    Page* o = tab.overview();
    for (int b = 0; b < Page::NumBlocks; ++b)
        if (o->onBox(b)->isEnabled())
        {
            o->onBox(b)->click();
            o->onBox(b)->click();
        }
    for (int b = 0; b < Page::NumBlocks; ++b)
        if (o->block(b)->isEnabled())
            o->block(b)->click();
    const double s = (n % 7) / 7.0;  // 0 .. 6/7
    if (auto* m = static_cast<TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer*>(tab.page(Container::PageMixer)))
    {
        choose(m->mixTypeBox(), n % 5);
        m->injectionBox()->click();
        for (WidgetFreqSelMixControl* r : m->freqSelRows())
        {
            choose(r->typeBox(), n % r->typeBox()->count());
            r->limitBox()->setValue(r->limitBox()->minimum() + s * (r->limitBox()->maximum() - r->limitBox()->minimum()));
        }
        for (WidgetGainMixControl* r : m->gainRows())
            for (QDoubleSpinBox* b : {r->freqshiftBox(), r->nonlinBox(), r->noiseBox()})
                if (b != nullptr)
                    b->setValue(s * b->maximum());
        for (WidgetSignalCopyControl* r : m->copyRows())
            choose(r->typeBox(), (n + 1) % r->typeBox()->count());
        choose(m->unweightedSignalTypeBox(), n % 2);
        for (int i = 0; i < 3; ++i)
            m->unweightedBox(i)->click();
        m->vcaModeNoiseBox()->setCurrentIndex(n % 4);
        m->vcaModeFreqshiftBox()->setCurrentIndex((n + 2) % 4);
        m->vcaOverestBox(0)->setValue(-60.0 + 90.0 * s);
        m->vcaOverestBox(1)->setValue(30.0 - 90.0 * s);
    }
    if (auto* e =
            static_cast<TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseest*>(tab.page(Container::PageNoiseest)))
    {
        e->minimumSnrBox()->setValue(-30.0 + 60.0 * s);
        for (QDoubleSpinBox* b : e->timeConstantGroup()->findChildren<QDoubleSpinBox*>())
            b->setValue(b->minimum() + s * (b->maximum() - b->minimum()));
    }
    if (auto* g =
            static_cast<TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen*>(tab.page(Container::PageNoiseGen)))
    {
        g->maskingTypeBox()->setCurrentIndex(n % 4);
        for (int i = 0; i < 4; ++i)
            g->levelBox(i)->setValue(-40.0 + 30.0 * s);
    }
    if (auto* f = static_cast<TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift*>(
            tab.page(Container::PageFreqShift)))
    {
        choose(f->modeBox(), n % 3);
        for (WidgetFreqShiftControl* r : f->shiftRows())
        {
            choose(r->shapeBox(), n % 3);
            for (int b = 0; b < 4; ++b)
                r->box(b)->setValue(r->box(b)->minimum() + s * (r->box(b)->maximum() - r->box(b)->minimum()));
        }
        for (WidgetFreqSelPhasemodControl* r : f->freqSelRows())
        {
            choose(r->shapeBox(), n % 2);
            for (int b = 0; b < 4; ++b)
                r->box(b)->setValue(r->box(b)->minimum() + s * (r->box(b)->maximum() - r->box(b)->minimum()));
        }
        for (WidgetPhasemodControl* r : f->pmRows())
            for (int b = 0; b < 3; ++b)
                r->box(b)->setValue(r->box(b)->minimum() + s * (r->box(b)->maximum() - r->box(b)->minimum()));
        for (WidgetPlotControl* r : f->plotRows())
        {
            choose(r->choiceBox(), n % r->choiceBox()->count());
            r->curveBox()->click();
            r->curveBox()->click();
        }
    }
    if (auto* f = static_cast<TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic*>(
            tab.page(Container::PageFreqShiftBasic)))
    {
        f->bypassBox()->click();
        for (WidgetPhasemodControlBasic* r : f->bandRows())
        {
            if (r->frequencyBox() != nullptr)
                r->frequencyBox()->setValue(0.01 + 49.99 * s);
            for (int b = 0; b < 3; ++b)
                r->box(b)->setValue(r->box(b)->minimum() + s * (r->box(b)->maximum() - r->box(b)->minimum()));
        }
        for (WidgetPlotControlBasic* r : f->plotRows())
        {
            choose(r->choiceBox(), n % r->choiceBox()->count());
            r->curveBox()->click();
            r->curveBox()->click();
        }
    }
}

void showAt(QWidget& page, int W)
{
    page.resize(W, 320);
    if (!page.isVisible())
    {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    ASSERT_EQ(page.width(), W);
}

}  // namespace

class DecorrTab : public DecorrGuiTest
{
};

// Every element at three widths against the evaluated rules, exact.
TEST_F(DecorrTab, OverviewGeometryFollowsTheLayoutRules)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    const std::vector<int> widths = {1199, 1200, 1600};
    std::string args;
    for (int W : widths)
        args += " " + std::to_string(W);
    const std::string out =
        runPythonScript(kGeometryScript, QDir::tempPath().toStdString() + "/decorr_overview_geometry.py", args);
    ASSERT_FALSE(out.empty());
    Page page(ps, nullptr, nullptr);
    const std::vector<QWidget*> elements = elementsInTableOrder(page);
    std::istringstream lines(out);
    int W = 0, i = 0, x = 0, y = 0, w = 0, h = 0, iChecked = 0, iCurrent = -1;
    while (lines >> W >> i >> x >> y >> w >> h)
    {
        if (W != iCurrent)
        {
            showAt(page, W);
            iCurrent = W;
        }
        ASSERT_LT(size_t(i), elements.size());
        EXPECT_EQ(elements[size_t(i)]->geometry(), QRect(x, y, w, h)) << "W " << W << " element " << i;
        ++iChecked;
    }
    EXPECT_EQ(iChecked, 3 * (2 * 5 + 6 + 16 + 5));
    // Hand-worked figures at 1200 px: m = 168, g = int(369 * 0.25) = 92.
    showAt(page, 1200);
    EXPECT_EQ(page.block(Page::Mixer)->geometry(), QRect(168 + 270 + 276, 15, 90, 144));
    EXPECT_EQ(page.block(Page::NoiseEst)->geometry(), QRect(168 + 90 + 92, 174, 90, 38));
}

// Texts and arrow kinds: narrow below 1200 px, wide from 1200 px; the
// generator's first text lasts until the first layout.
TEST_F(DecorrTab, OverviewTextsFollowTheWidth)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    Page page(ps, nullptr, nullptr);
    EXPECT_EQ(page.block(Page::NoiseGen)->text(), QStringLiteral("Noise\n Generation"));
    showAt(page, 1199);
    const char* const narrow[] = {"N.est.\n/VAD", "Freq.\n shift", "Non.\n lin.", "Noise.\n gen.", "Mix."};
    const char* const wide[] = {"Noise est.\n/VAD", "Frequency\n shift", "Nonlinear\n processing", "Noise\n generator",
                                "Mixer"};
    for (int i = 0; i < Page::NumBlocks; ++i)
    {
        EXPECT_EQ(page.block(i)->text(), QString::fromUtf8(narrow[i])) << i;
        EXPECT_EQ(page.block(i)->width(), 80) << i;
        EXPECT_EQ(page.onBox(i)->text(), QString()) << i;
    }
    EXPECT_EQ(page.label(Page::LabelUncorr)->text(), QStringLiteral("Uncorr. lsp."));
    EXPECT_EQ(page.label(Page::LabelUncorrSpectra)->text(), QStringLiteral("spectra"));
    page.grab().save(reviewPicture(QStringLiteral("decorr_overview_1199.png")));
    showAt(page, 1200);
    for (int i = 0; i < Page::NumBlocks; ++i)
    {
        EXPECT_EQ(page.block(i)->text(), QString::fromUtf8(wide[i])) << i;
        EXPECT_EQ(page.block(i)->width(), 90) << i;
        EXPECT_EQ(page.onBox(i)->text(), QStringLiteral("On")) << i;
    }
    EXPECT_EQ(page.label(Page::LabelUncorr)->text(), QStringLiteral("Uncorrelated loudspeaker"));
    EXPECT_EQ(page.label(Page::LabelUncorrSpectra)->text(), QStringLiteral("component spectra"));
    EXPECT_EQ(page.label(Page::LabelInput)->text(), QStringLiteral("Loudspeaker"));
    page.grab().save(reviewPicture(QStringLiteral("decorr_overview_1200.png")));
    // Arrow heads: right on horizontal lines, up on vertical ones, or none.
    for (int i = 0; i < Page::NumConnectors; ++i)
    {
        const Connector* c = page.connector(i);
        EXPECT_TRUE(c->kind() == 8 || c->kind() == (c->orientation() == 0 ? 6 : 0)) << i;
    }
    int iDots = 0;
    for (QObject* p : page.children())
        if (Splitter* s = dynamic_cast<Splitter*>(p))
            iDots += s->isFilled() ? 1 : 0;
    EXPECT_EQ(iDots, 5);
}

// Each box writes its own branch's switch and nothing else, and the
// processing follows it from the next frame: with the mixer off the input
// passes to the loudspeaker spectra.
TEST_F(DecorrTab, OnBoxesSwitchTheirBranches)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    Page page(ps, nullptr, nullptr);
    showAt(page, 1200);
    T_BOOL* const flags[Page::NumBlocks] = {&ps->psVadNoiseest->bActive, &ps->psFreqshiftbasic->bActive,
                                            &ps->psNonlin->bActive, &ps->psNoisegen->bActive,
                                            &ps->psMixer->bActive};
    for (int i = 0; i < Page::NumBlocks; ++i)
    {
        EXPECT_TRUE(page.block(i)->isEnabled()) << i;
        EXPECT_TRUE(page.onBox(i)->isEnabled()) << i;
        EXPECT_TRUE(page.onBox(i)->isChecked()) << i;
    }
    for (int i = 0; i < Page::NumBlocks; ++i)
    {
        page.onBox(i)->click();
        for (int j = 0; j < Page::NumBlocks; ++j)
            EXPECT_EQ(*flags[j], j == i ? 0 : 1) << i << " " << j;
        page.onBox(i)->click();
        EXPECT_EQ(*flags[i], 1) << i;
    }
    page.onBox(Page::Mixer)->click();
    frame();
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < kK; ++k)
            ASSERT_EQ(m_out1->data[l][k].re, m_in->data[l][k].re) << l << " " << k;
    // The nonlinear branch off: its output becomes tiny noise.
    page.onBox(Page::Nonlin)->click();
    frame();
    for (int k = 0; k < kK; ++k)
        ASSERT_LT(std::abs(ps->ppcDecorrNonlinOut[0][k].re), 1e-10f) << k;
}

// A branch that was not created: its block and box are disabled and the box
// is unchecked; the others stay usable.  A box shows the switch of the
// moment the page was built.
TEST_F(DecorrTab, MissingBranchesAreDisabled)
{
    ASSERT_NE(make({{"EnabledDecorrelationNonlinearProcessing", "1"}, {"ActiveDecorrelationNonlinearProcessing", "0"}}),
              nullptr);
    Page page(ps, nullptr, nullptr);
    showAt(page, 1000);
    const bool enabled[Page::NumBlocks] = {false, true, true, false, true};
    for (int i = 0; i < Page::NumBlocks; ++i)
    {
        EXPECT_EQ(page.block(i)->isEnabled(), enabled[i]) << i;
        EXPECT_EQ(page.onBox(i)->isEnabled(), enabled[i]) << i;
        EXPECT_EQ(page.onBox(i)->isChecked(), enabled[i] && i != Page::Nonlin) << i;
    }
    page.onBox(Page::Nonlin)->click();
    EXPECT_EQ(ps->psNonlin->bActive, 1);
    ps->psNonlin->bActive = 0;
    EXPECT_TRUE(page.onBox(Page::Nonlin)->isChecked());  // not re-read
}

// The frequency-shift block and box follow the variant that was created.
TEST_F(DecorrTab, FrequencyShiftBlockFollowsTheVariant)
{
    for (bool bExtended : {false, true})
    {
        SCOPED_TRACE(bExtended);
        ASSERT_NE(make(allBranches(bExtended)), nullptr);
        {
            Page page(ps, nullptr, nullptr);
            QSignalSpy ext(&page, &Page::switchToTabFreqShift);
            QSignalSpy basic(&page, &Page::switchToTabFreqShiftBasic);
            QSignalSpy mixer(&page, &Page::switchToTabDecorrMixer);
            page.block(Page::FreqShift)->click();
            page.block(Page::Mixer)->click();
            EXPECT_EQ(ext.count(), bExtended ? 1 : 0);
            EXPECT_EQ(basic.count(), bExtended ? 0 : 1);
            EXPECT_EQ(mixer.count(), 1);
            page.onBox(Page::FreqShift)->click();
            T_BOOL* pb = bExtended ? &ps->psFreqshift->bActive : &ps->psFreqshiftbasic->bActive;
            EXPECT_EQ(*pb, 0);
            EXPECT_TRUE(bExtended ? ps->psFreqshiftbasic == nullptr : ps->psFreqshift == nullptr);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
        ps = nullptr;
    }
}

// The container starts on "Main"; a block whose page is missing leaves the
// current page alone.
TEST_F(DecorrTab, ContainerStartsOnTheBlockDiagram)
{
    ASSERT_NE(make({}), nullptr);
    Container tab(ps, nullptr, nullptr);
    ASSERT_NE(tab.overview(), nullptr);
    EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
    tab.overview()->block(Page::NoiseEst)->click();  // disabled: nothing happens
    tab.switchToTabNoiseest();
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
    EXPECT_EQ(tab.page(Container::PageNoiseest), nullptr);
}

// With every branch, the pages come in their order and each block opens
// its page.
TEST_F(DecorrTab, ContainerHoldsOnePagePerBranch)
{
    for (bool bExtended : {false, true})
    {
        SCOPED_TRACE(bExtended);
        ASSERT_NE(make(allBranches(bExtended)), nullptr);
        {
            Container tab(ps, nullptr, nullptr);
            QStringList titles;
            for (int i = 0; i < tab.tabs()->count(); ++i)
                titles << tab.tabs()->tabText(i);
            EXPECT_EQ(titles.join('|'), QStringLiteral("Main|Noise estimation|Frequency shifting|Nonlinear "
                                                       "processing|Noise generator|Mixer"));
            EXPECT_EQ(tab.page(Container::PageFreqShift) != nullptr, bExtended);
            EXPECT_EQ(tab.page(Container::PageFreqShiftBasic) != nullptr, !bExtended);
            const int pages[Page::NumBlocks] = {Container::PageNoiseest,
                                                bExtended ? Container::PageFreqShift : Container::PageFreqShiftBasic,
                                                Container::PageNonlin, Container::PageNoiseGen, Container::PageMixer};
            for (int b = 0; b < Page::NumBlocks; ++b)
            {
                tab.overview()->block(b)->click();
                EXPECT_EQ(tab.tabs()->currentWidget(), tab.page(pages[b])) << b;
            }
            // Every page names a compiled-in information page that exists.
            for (QWidget* p : {static_cast<QWidget*>(tab.overview()), tab.page(pages[0]), tab.page(pages[1]),
                               tab.page(pages[2]), tab.page(pages[3]), tab.page(pages[4])})
            {
                const InfoTab* pInfo = static_cast<TovixWidget*>(p)->infoTab();
                ASSERT_NE(pInfo, nullptr);
                EXPECT_TRUE(pInfo->isAvailable()) << pInfo->url().toStdString();
            }
            // The pages belong to the block diagram in the tab tree.
            EXPECT_EQ(static_cast<TovixWidget*>(tab.page(Container::PageMixer))->parentTovixWidget(), tab.overview());
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
        ps = nullptr;
    }
}

// A processing thread runs the decorrelation for 5 s of frames (1250 at
// 16 kHz and 64 samples) while this thread drives every slot of every page;
// both go on until the other has demonstrably done its part.  No output is
// ever NaN or infinite; the thread-sanitizer build runs the same test.
TEST_F(DecorrTab, PagesAndProcessingRunTogether)
{
    for (bool bExtended : {false, true})
    {
        SCOPED_TRACE(bExtended);
        ASSERT_NE(make(allBranches(bExtended)), nullptr);
        {
            Container tab(ps, nullptr, nullptr);
            std::atomic<int> iRounds{0};
            std::atomic<bool> bDone{false};
            std::atomic<int> iBadFrames{0};
            std::thread processing([&]() {
                int iFrames = 0;
                while (iFrames < 1250 || iRounds.load() < 3)
                {
                    frame();
                    ++iFrames;
                    for (int l = 0; l < 2; ++l)
                        for (int k = 0; k < kK; ++k)
                            if (!std::isfinite(m_out1->data[l][k].re) || !std::isfinite(m_out1->data[l][k].im) ||
                                !std::isfinite(m_out2->data[l][k].re) || !std::isfinite(m_out2->data[l][k].im))
                            {
                                iBadFrames.fetch_add(1);
                                l = 2;
                                break;
                            }
                }
                bDone.store(true);
            });
            int n = 0;
            while (!bDone.load())
            {
                driveEverySlot(tab, n++);
                iRounds.store(n);
            }
            processing.join();
            EXPECT_EQ(iBadFrames.load(), 0);
            EXPECT_GE(n, 3);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
        ps = nullptr;
    }
}

}  // namespace gui_speechenh_icc_splittereq_decorr_tab_test
