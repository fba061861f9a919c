// Frequency-shift equaliser combination tab, its two parameter pages and
// its plot objects, on real core modules: which pages and blocks exist, what
// each spin box writes (the value and the values derived from it, as the
// processing thread sees them after the next frame), equal thresholds set in
// the tab, missing information pages, and spin boxes driven while a second
// thread runs frames (clean under the ThreadSanitizer build).
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/widgets/info_tab.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/splittereq/fseqcomb.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_aeqc_page.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_eqbfs_page.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_plots.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_tab.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

namespace gui_speechenh_icc_splittereq_fseqcomb_tab_test {

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb tFs;
typedef TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc AeqcPage;

const float kFs = 16000.0f;
const int kFft = 256;
const int kR = 64;
// kFft / 2 + 1 subbands, spaced kFs / kFft = 62.5 Hz apart.
const int kK = 129;
// Frame period in seconds: 64 / 16000 = 0.004. It turns the dB/s rates of the spin boxes into
// factors per frame.
const double kT = double(kR) / kFs;

// One core combination with its buffers ([rows][talkers][K]).
class FseqcombGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // A test that frees the module itself sets ps back to null, so it is not freed a second
        // time here. The module goes before its memory root.
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
        }
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // Creates the module and fills its buffers. It may be called again within a test once the
    // previous module has been freed, since ps is simply overwritten. The flags choose which
    // children remain.
    void make(bool bAeqc = true, bool bEqbfs = true)
    {
        ps = TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(nullptr, psRoot, nullptr, 2, talkers, kFft, kK, kFs, kR);
        ASSERT_NE(ps, nullptr);
        // Without a configuration both children exist; the switches that a
        // file would give are emulated by dropping a child before the tab
        // is built.
        if (!bAeqc)
        {
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(ps->psAeqc);
            // The pointer is cleared together with the enable flag, so that neither the tab nor
            // the later Free of the parent meets the released child.
            ps->psAeqc = nullptr;
            ps->bEnabledAeqc = 0;
        }
        if (!bEqbfs)
        {
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(ps->psEqbfs);
            ps->psEqbfs = nullptr;
            ps->bEnabledEqbfs = 0;
        }
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < talkers[r]; ++s)
            {
                // A floor of 1e-3 with a single 1.0 at subband 40 (2500 Hz) is a 60 dB peak, a
                // clear target for the automatic control.
                in[r][s].assign(kK, {1e-3f, 0.0f});
                in[r][s][40] = {1.0f, 0.0f};
                out[r][s].assign(kK, {0.0f, 0.0f});
                inRows[r][s] = in[r][s].data();
                outRows[r][s] = out[r][s].data();
            }
        for (int r = 0; r < 2; ++r)
        {
            // Process takes an array of rows, each an array of talker pointers. These tables only
            // point into the fixture's vectors, so the vectors must not be resized while frames
            // run.
            inTable[r] = inRows[r];
            outTable[r] = outRows[r];
        }
    }
    // Runs one frame. Values set through the pages reach the processing side here, so tests call
    // it before looking at a current parameter set.
    void frame() { TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(ps, inTable, outTable); }
    // Looks at the real and imaginary part of every subband of the three talker seats. The unused
    // fourth slot, row 1 talker 1, stays empty and is skipped.
    bool outputFinite() const
    {
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < talkers[r]; ++s)
                for (const auto& c : out[r][s])
                    if (!std::isfinite(c.re) || !std::isfinite(c.im))
                        return false;
        return true;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tFs* ps = nullptr;
    // Two talkers in row 0 and one in row 1. The unequal rows reveal code that mixes up rows and
    // talkers, and their sum of 3 is used in the phasor test.
    T_INT talkers[2] = {2, 1};
    std::vector<tTovixAlgCoreComplex> in[2][2], out[2][2];
    tTovixAlgCoreComplex* inRows[2][2] = {};
    tTovixAlgCoreComplex* outRows[2][2] = {};
    tTovixAlgCoreComplex** inTable[2] = {};
    tTovixAlgCoreComplex** outTable[2] = {};
};

TEST_F(FseqcombGuiTest, PagesAndBlocksFollowTheChildrenThatExist)
{
    // The tab count is 1 for the main page plus 1 for each child present.
    struct
    {
        bool aeqc, eqbfs;
        int tabs;
    } cases[] = {{true, true, 3}, {false, true, 2}, {true, false, 2}, {false, false, 1}};
    for (auto c : cases)
    {
        make(c.aeqc, c.eqbfs);
        TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb tab(ps, nullptr, nullptr);
        tab.resize(1200, 400);
        tab.show();
        // The simulated mouse clicks below need a window that is really on screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
        EXPECT_EQ(tab.tabs()->count(), c.tabs);
        EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
        EXPECT_EQ(tab.aeqcPage() != nullptr, c.aeqc);
        EXPECT_EQ(tab.eqbfsPage() != nullptr, c.eqbfs);
        const auto& blocks = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        // The diagram keeps both blocks and both boxes even when a child is gone; a missing child
        // only disables its pair.
        ASSERT_EQ(blocks.size(), 2u);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(blocks[0]->isEnabled(), c.aeqc);
        EXPECT_EQ(blocks[1]->isEnabled(), c.eqbfs);
        EXPECT_EQ(boxes[0]->isEnabled(), c.aeqc);
        EXPECT_EQ(boxes[1]->isEnabled(), c.eqbfs);
        EXPECT_EQ(tab.overview()->connectors().size(), 3u);
        EXPECT_EQ(tab.overview()->labels().size(), 4u);
        if (c.aeqc)
        {
            EXPECT_EQ(tab.tabs()->tabText(1), QStringLiteral("Automatic eq control"));
            QTest::mouseClick(blocks[0], Qt::LeftButton);
            EXPECT_EQ(tab.tabs()->currentWidget(), tab.aeqcPage());
            // The "On" box writes the control's run switch.
            boxes[0]->setChecked(false);
            EXPECT_EQ(ps->psAeqc->bActive, 0);
            boxes[0]->setChecked(true);
            EXPECT_EQ(ps->psAeqc->bActive, 1);
        }
        if (c.eqbfs)
        {
            // The second page moves up when the first is missing: index 2 with the automatic
            // control, index 1 without.
            EXPECT_EQ(tab.tabs()->tabText(c.aeqc ? 2 : 1), QStringLiteral("Eq based freqshift"));
            QTest::mouseClick(blocks[1], Qt::LeftButton);
            EXPECT_EQ(tab.tabs()->currentWidget(), tab.eqbfsPage());
            boxes[1]->setChecked(false);
            EXPECT_EQ(ps->psEqbfs->bActive, 0);
        }
        // Also called in the cases where that child was dropped, so the request must be harmless
        // without its page. Nothing more than a normal return is checked.
        tab.handleUpdateRequest(QStringLiteral("Aeqc"));
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
        // Lets the next case call make() and keeps TearDown from freeing this module again.
        ps = nullptr;
    }
}

TEST_F(FseqcombGuiTest, BlockDiagramTextsAndPlaces)
{
    make();
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb tab(ps, nullptr, nullptr);
    const TabAlgoStructureCommonOverviewGui* p = tab.overview();
    // Positions are in grid columns, not pixels, so they can be checked before the window is
    // shown. Each block starts at x, and its "On" box sits one column further, at x + 1.
    const struct
    {
        const char *wide, *narrow;
        double x;
    } blocks[] = {{"Automatic\neq control", "Auto. eq.\ncontrol", 0}, {"EQ based\neq freqshift", "EQ based\n freqshift", 2}};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(p->pushButtons()[i]->qWideText, QString::fromLatin1(blocks[i].wide));
        EXPECT_EQ(p->pushButtons()[i]->qNarrowText, QString::fromLatin1(blocks[i].narrow));
        EXPECT_EQ(p->pushButtons()[i]->x1, blocks[i].x);
        EXPECT_EQ(p->pushButtons()[i]->y1, 0.0);
        EXPECT_EQ(p->checkBoxes()[i]->x, blocks[i].x + 1);
        EXPECT_EQ(p->checkBoxes()[i]->qWideText, QStringLiteral("On"));
        EXPECT_EQ(p->checkBoxes()[i]->qNarrowText, QString());
    }
    // The signal path from left to right: input into block 0, block 0 to block 1, and block 1 to
    // the output. The blocks fill the gaps, columns 0 to 1 and 2 to 3.
    const double ends[3][2] = {{-1, 0}, {1, 2}, {3, 4}};
    for (size_t i = 0; i < 3; ++i)
    {
        const TovixGuiCommonOverviewConnector* c = p->connectors()[i];
        EXPECT_EQ(c->kind(), 6);
        EXPECT_EQ(c->x1(), ends[i][0]);
        EXPECT_EQ(c->x2(), ends[i][1]);
        // Blocks start at y = 0, and all connectors run level at 0.5.
        EXPECT_EQ(c->y1(), 0.5);
        EXPECT_EQ(c->y2(), 0.5);
    }
    // Each end of the path has a two-line caption made of two labels in the same column, -1 for
    // the input and 4 for the output.
    const struct
    {
        const char *wide, *narrow;
        double x;
    } labels[] = {{"Enhanced talker", "Enh. talk.", -1},
                  {"spectra", "spec.", -1},
                  {"Filtered talker", "Filt. talk.", 4},
                  {"spectra", "spec.", 4}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p->labels()[i]->qWideText, QString::fromLatin1(labels[i].wide));
        EXPECT_EQ(p->labels()[i]->qNarrowText, QString::fromLatin1(labels[i].narrow));
        EXPECT_EQ(p->labels()[i]->x, labels[i].x);
    }
    // Wide texts on a wide page, narrow ones on a narrow page.
    tab.resize(1600, 400);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // The layout switches while events are processed after the resize, so the test waits for it
    // instead of reading the state at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->isWideLayout(); }));
    tab.resize(700, 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p->isWideLayout(); }));
}

// Table-driven: for each box it sets a value, checks the stored dB, dB/s or Hz field at once, runs
// a frame and checks the derived value in the set that the processing then uses.
TEST_F(FseqcombGuiTest, EverySpinBoxWritesItsValueAndWhatFollowsFromIt)
{
    make();
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* a = ps->psAeqc;
    AeqcPage page(a, nullptr, nullptr);
    EXPECT_EQ(a->fPeakThresholdLowdB, 4.0f);  // building wrote nothing
    // Fetches the current set anew on every call. A pointer kept from before a frame could refer
    // to a set that is no longer the current one.
    const auto set = [&]() { return TovixAlgCoreFrameSwapCurrent(&a->sSwap); };
    const double T = kT;
    // Subbands per Hz, 256 / 16000 = 0.016. A window of 312.5 Hz thus becomes 5 subbands, and a
    // notch width of 125 Hz becomes 2, whose inverse is 0.5.
    const double bph = kFft / double(kFs);
    struct Row
    {
        AeqcPage::Box box;
        double value;
        // A pointer to member, so that the one loop below can read a different field of the
        // control for each row.
        float tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::*field;
        // The derived value the processing side uses after the next frame,
        // and its closed form.
        std::function<double()> derived;
        double expected;
    };
    // The order of the rows matters, since the settings build up. The slope row relies on the high
    // threshold of 12 dB set just before it and on depths still at -14 and -1 dB: (0.1995 -
    // 0.8913) / (3.981 - 1.995) is about -0.348. Rates become 10^(-rate * T / 20) or 1 minus that;
    // 250 dB/s gives 1 - 10^-0.05, about 0.109.
    const Row rows[] = {
        {AeqcPage::SmoothConstSlowUp, 0.5, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fSmoothConstSlowUpdBs,
         [&] { return set()->fSmoothConstSlowUp; }, 1.0 - std::pow(10.0, -0.5 * T / 20)},
        {AeqcPage::SmoothConstSlowDown, 12.5,
         &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fSmoothConstSlowDowndBs,
         [&] { return set()->fSmoothConstSlowDown; }, std::pow(10.0, -12.5 * T / 20)},
        {AeqcPage::MaSize, 312.5, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fMaSizeHz,
         [&] { return set()->iMaSize; }, 5.0},
        {AeqcPage::PeakThresholdHigh, 12.0, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fPeakThresholdHighdB,
         [&] { return set()->fPeakThresholdHigh; }, std::pow(10.0, 12.0 / 20)},
        {AeqcPage::PeakThresholdLow, 6.0, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fPeakThresholdLowdB,
         [&] { return set()->fNotchDepthSlope; },
         (std::pow(10.0, -14.0 / 20) - std::pow(10.0, -1.0 / 20)) / (std::pow(10.0, 0.6) - std::pow(10.0, 0.3))},
        {AeqcPage::SmoothedNormFilterFactor, 0.25,
         &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fSmoothedNormFilterFactor,
         [&] { return set()->fSmoothedNormFilterFactor; }, 0.25},
        {AeqcPage::SmoothConstFast, 250, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fSmoothConstFastdBs,
         [&] { return set()->fSmoothConstFast; }, 1.0 - std::pow(10.0, -250 * T / 20)},
        {AeqcPage::PeakThresholdFast, -10, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fPeakThresholdFastdB,
         [&] { return set()->fPeakThresholdFast; }, std::pow(10.0, -10.0 / 20)},
        {AeqcPage::FilterSmoothConst, 2, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fFilterSmoothConstdBs,
         [&] { return set()->fFilterSmoothConst; }, std::pow(10.0, -2 * T / 20)},
        {AeqcPage::NotchWidth, 125, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fNotchWidthHz,
         [&] { return set()->fNotchWidthInv; }, 1.0 / (125 * bph)},
        {AeqcPage::MaxNotchAtt, 20, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fMaxNotchAttdB,
         [&] { return set()->fMinFilterGain; }, 0.1},
        {AeqcPage::NotchDepthHigh, -20, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fNotchDepthHighdB,
         [&] { return set()->fNotchDepthHigh; }, 0.1},
        {AeqcPage::NotchDepthLow, -3, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fNotchDepthLowdB,
         [&] { return set()->fNotchDepthLow; }, std::pow(10.0, -3.0 / 20)},
        {AeqcPage::NotchDepthFast, -8, &tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc::fMaxNotchDepthFastdB,
         [&] { return set()->fMaxNotchDepthFast; }, std::pow(10.0, -8.0 / 20)},
    };
    for (const Row& r : rows)
    {
        page.spinBox(r.box)->setValue(r.value);
        // Checked before the frame: the field itself is written by the box directly, and only the
        // derived set waits for the processing side.
        EXPECT_FLOAT_EQ(a->*(r.field), float(r.value)) << r.box;
        frame();
        // The tolerance is 1e-6 absolute for expectations up to 1 and relative above that, for
        // example 5e-6 for the window size of 5.
        EXPECT_NEAR(r.derived(), r.expected, 1e-6 * std::max(1.0, std::abs(r.expected))) << r.box;
    }
    // The window lengths follow M = 5.
    EXPECT_EQ(a->piMaWinLen[64], 10);
    // Subband 2 has only two subbands below it, so its window is cut at the lower end of the
    // spectrum: 2 + 5 = 7 instead of the full 10 found at subband 64.
    EXPECT_FLOAT_EQ(set()->pfMaWinLen[2], 7.0f);
    // The threshold boxes bound each other, as do the depth boxes.
    EXPECT_DOUBLE_EQ(page.spinBox(AeqcPage::PeakThresholdHigh)->minimum(), 6.0);
    EXPECT_DOUBLE_EQ(page.spinBox(AeqcPage::PeakThresholdLow)->maximum(), 12.0);
    // The depths are negative, and the one for the high threshold is the deeper, so here the high
    // box gets the maximum and the low box the minimum, the reverse of the threshold pair.
    EXPECT_DOUBLE_EQ(page.spinBox(AeqcPage::NotchDepthHigh)->maximum(), -3.0);
    EXPECT_DOUBLE_EQ(page.spinBox(AeqcPage::NotchDepthLow)->minimum(), -20.0);
}

TEST_F(FseqcombGuiTest, AValueOutsideABoxRangeIsShownClampedAndKeptUntilTheBoxChanges)
{
    make();
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* a = ps->psAeqc;
    a->fSmoothConstSlowUpdBs = 5.0f;  // the file allows any rate >= 0, the box 0 to 1
    AeqcPage page(a, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(page.spinBox(AeqcPage::SmoothConstSlowUp)->value(), 1.0);
    // Building the page must not write the clamped 1.0 back; opening the tab would otherwise
    // change a setting that came from the file.
    EXPECT_EQ(a->fSmoothConstSlowUpdBs, 5.0f);
    page.spinBox(AeqcPage::SmoothConstSlowUp)->setValue(0.5);
    EXPECT_EQ(a->fSmoothConstSlowUpdBs, 0.5f);
}

TEST_F(FseqcombGuiTest, EqualThresholdsFromTheTabGiveNoNaN)
{
    // The peak of 60 dB over its neighbours drives the normalised value far
    // above the thresholds; both boxes at 0 dB, then both at 20 dB.
    make();
    AeqcPage page(ps->psAeqc, nullptr, nullptr);
    // The upper end of this box's range, so the slow smoothing rises as fast as the tab allows.
    page.spinBox(AeqcPage::SmoothConstSlowUp)->setValue(1.0);
    for (double th : {0.0, 20.0})
    {
        // The high box is set twice because the boxes bound each other. Going to 0 dB with the low
        // threshold at 4 dB, the first call stops at 4, the second brings the low one to 0, and
        // only the third gets the high one to 0. Going up to 20 dB the first call already
        // succeeds.
        page.spinBox(AeqcPage::PeakThresholdHigh)->setValue(th);
        page.spinBox(AeqcPage::PeakThresholdLow)->setValue(th);
        page.spinBox(AeqcPage::PeakThresholdHigh)->setValue(th);
        ASSERT_EQ(ps->psAeqc->fPeakThresholdLowdB, ps->psAeqc->fPeakThresholdHighdB);
        // The slope is a quotient with the difference of the two linear thresholds below the line.
        // With equal thresholds that difference is 0, and the slope has to be 0 instead of
        // infinite or NaN.
        EXPECT_EQ(ps->psAeqc->fNotchDepthSlope, 0.0f);
        // 200 frames are 0.8 s of signal. Checking after each one reports the first frame that
        // goes wrong.
        for (int n = 0; n < 200; ++n)
        {
            frame();
            ASSERT_TRUE(outputFinite()) << th << " " << n;
        }
    }
    // Finite output alone would also pass if the control did nothing. A gain below 0.5 somewhere
    // in row 0, talker 0 shows that the notch was really applied.
    float fLowest = 1.0f;
    for (int k = 0; k < kK; ++k)
        fLowest = std::min(fLowest, ps->pppfEqFilter[0][0][k]);
    EXPECT_LT(fLowest, 0.5f);
}

TEST_F(FseqcombGuiTest, ShiftBoxRestartsThePhasorAtTheNextFrame)
{
    make();
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* e = ps->psEqbfs;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs page(e, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(page.shiftBox()->value(), 50.0);
    EXPECT_DOUBLE_EQ(page.shiftLimitBox()->value(), 1500.0);
    // Moves the phasor away from its starting point, so that the restart checked below can be told
    // from mere continuation.
    for (int n = 0; n < 3; ++n)
        frame();
    page.shiftBox()->setValue(187.5);  // 3 subbands at 16 kHz / 256
    EXPECT_EQ(e->iShift, 3);
    // Phase advance per frame period: 2 pi * 187.5 * 0.004 = 1.5 pi, so the step is (0, -1). It is
    // computed when the box changes, before any frame runs.
    const double a = 2.0 * M_PI * 187.5 * kT;
    EXPECT_NEAR(e->cPhaseStep.re, std::cos(a), 1e-6);
    EXPECT_NEAR(e->cPhaseStep.im, std::sin(a), 1e-6);
    frame();
    // Restarted at the step, then advanced once per talker seat (3 seats).
    EXPECT_NEAR(e->cPhasor.re, std::cos(4 * a), 1e-5);
    // 4a = 6 pi, so the phasor is expected at (1, 0).
    EXPECT_NEAR(e->cPhasor.im, std::sin(4 * a), 1e-5);
    page.shiftLimitBox()->setValue(1000.0);
    // 1000 Hz / 62.5 Hz = 16 subbands.
    EXPECT_EQ(e->iShiftLimit, 16);
    page.weightBox()->setValue(0.5);
    // One frame takes over both changes, the limit and the weight.
    frame();
    EXPECT_EQ(TovixAlgCoreFrameSwapCurrent(&e->sSwap)->iShiftLimit, 16);
    EXPECT_EQ(TovixAlgCoreFrameSwapCurrent(&e->sSwap)->fEqualizerWeightFactor, 0.5f);
    // Three more seats lead from 4a to 7a = 10.5 pi, which is (0, 1). A restart would have given
    // (1, 0) again, so the two outcomes cannot be confused.
    EXPECT_NEAR(e->cPhasor.re, std::cos(7 * a), 1e-5);  // not restarted by those
}

TEST_F(FseqcombGuiTest, ParameterPagesNameTheirInformationPages)
{
    // The combination tab has none; each parameter page names its own.  A
    // page that is not compiled in leaves its information tab unavailable
    // without breaking the tab.
    make();
    // The switch is static and shared by all widgets, so its old value is kept and put back for
    // the tests that follow. It is turned on before the tab is built.
    const bool bWas = TovixWidget::infoTabsEnabled();
    TovixWidget::setInfoTabsEnabled(true);
    {
        TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb tab(ps, nullptr, nullptr);
        tab.resize(900, 400);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
        EXPECT_EQ(tab.infoTab(), nullptr);
        const struct
        {
            TovixWidget* page;
            const char* url;
        } pages[] = {
            {tab.aeqcPage(), "qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_fseqcomb_aeqc.html"},
            {tab.eqbfsPage(), "qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_fseqcomb_eqfs.html"},
        };
        for (const auto& p : pages)
        {
            ASSERT_NE(p.page->infoTab(), nullptr);
            EXPECT_EQ(p.page->infoTab()->url(), QString::fromLatin1(p.url));
            EXPECT_TRUE(p.page->infoTab()->isAvailable());
            // A page of a tab widget is visible only while it is the current one and its window is
            // shown, hence the show() above and the selection here.
            tab.tabs()->setCurrentWidget(p.page);
            EXPECT_TRUE(p.page->isVisible());
        }
        // Built on its own with an address that has no resource behind it. It must report this and
        // refuse to show, not fail while being constructed.
        InfoTab missing(QStringLiteral("qrc:/res/gui_pc_no_such_page.html"));
        EXPECT_FALSE(missing.isAvailable());
        EXPECT_FALSE(missing.showInfoPage());
    }
    TovixWidget::setInfoTabsEnabled(bWas);
}

TEST_F(FseqcombGuiTest, PlotObjectsRegisterTheFiltersAndMagnitudesPerRow)
{
    // Run with and without the automatic control. The filter plots belong to the combination and
    // must be there in both cases; the control's own plots only in the first.
    struct
    {
        bool aeqc;
    } cases[] = {{true}, {false}};
    for (auto c : cases)
    {
        make(c.aeqc, true);
        // The plot tree owns its categories (the template chain), as in the
        // program.
        TovixPlotterCategory* pIcc =
            new TovixPlotterCategory(QStringLiteral("In-car communication"), nullptr, true, nullptr);
        auto params = registerFseqcombPlotSignals(ps, pIcc);
        // The full name joins the parent's name and its own with a dot, which shows that the new
        // category was hung below pIcc.
        EXPECT_EQ(params->category()->getFullName(), QStringLiteral("In-car communication.Freqshift eq combination"));
        ASSERT_NE(params->category(), nullptr);
        EXPECT_EQ(params->category()->getName(), QStringLiteral("Freqshift eq combination"));
        ASSERT_NE(params->filterScenario(), nullptr);
        // One signal per row, not per talker seat: 2, although there are 3 seats.
        EXPECT_EQ(params->filterScenario()->getNumSignals(), 2);
        EXPECT_EQ(params->filterScenario()->getYAxisLogMin(), -40.0f);
        EXPECT_EQ(params->filterScenario()->getYAxisLogMax(), 0.0f);
        // The rows are registered under names with a row suffix in the module's own memory
        // context, and the control's signals further down in the control's context.
        for (const char* pc : {"pppfEqFilter_row0", "pppfEqFilter_row1"})
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, pc), nullptr) << pc;
        EXPECT_EQ(params->aeqc() != nullptr, c.aeqc);
        if (c.aeqc)
        {
            EXPECT_EQ(params->aeqc()->category()->getName(), QStringLiteral("Automatic equalizer control"));
            ASSERT_NE(params->aeqc()->slowScenario(), nullptr);
            EXPECT_EQ(params->aeqc()->slowScenario()->getNumSignals(), 2);
            EXPECT_EQ(params->aeqc()->normScenario()->getYAxisLogMax(), 20.0f);
            for (const char* pc : {"pppfSigInSmoothSlow_row1", "pppfSigInSmoothNorm_row0"})
                EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psAeqc->psMemManagement, pc), nullptr) << pc;
        }
        // The returned object refers to categories and to core data, so it is released first, then
        // the category tree, then the module.
        params.reset();
        // The tree root is process-wide: leave none behind for later tests.
        delete getPlotterCategoryRoot();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(FseqcombGuiTest, SpinBoxesDrivenWhileFramesRun)
{
    // A processing thread runs frames while this (GUI) thread turns every
    // spin box of both pages through a cycle of values, including equal
    // thresholds and a window of no subband.  No NaN; under ThreadSanitizer
    // no report.
    make();
    AeqcPage aeqc(ps->psAeqc, nullptr, nullptr);
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs eqbfs(ps->psEqbfs, nullptr, nullptr);
    // The flags and the counter are shared by both threads. Plain variables would be data races
    // themselves and would show up in the ThreadSanitizer run.
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int> frames{0};
    // Captures by reference, so everything it uses must outlive the thread; the join below ensures
    // that on the normal path. The output buffers are both written and checked in this thread, and
    // the GUI thread never reads them.
    std::thread processing([&] {
        while (!stop.load())
        {
            frame();
            if (!outputFinite())
                finite.store(false);
            frames.fetch_add(1);
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        // Every fourth pass asks for 0 Hz, the window of no subband. Others vary, for example i =
        // 5 gives 200 Hz, or 3.2 subbands before conversion to a whole number.
        aeqc.spinBox(AeqcPage::MaSize)->setValue(i % 4 == 0 ? 0.0 : 40.0 * (i % 9));
        // Both thresholds get the same target. On the way up they meet, as at i = 1 with 3 dB
        // each. When the cycle drops from 6 back to 2, the high box is held by the low one and
        // stays above it for that pass, so equal and unequal pairs both occur.
        aeqc.spinBox(AeqcPage::PeakThresholdHigh)->setValue(2.0 + i % 5);
        aeqc.spinBox(AeqcPage::PeakThresholdLow)->setValue(2.0 + i % 5);
        aeqc.spinBox(AeqcPage::NotchWidth)->setValue(1.0 + 30.0 * (i % 6));
        aeqc.spinBox(AeqcPage::NotchDepthFast)->setValue(-1.0 * (i % 30));
        aeqc.spinBox(AeqcPage::SmoothConstFast)->setValue(50.0 + i % 100);
        // The cycle lengths 17 and 20 differ from those of the other boxes, so the combinations
        // keep changing over the 300 passes. A shift of 0 Hz is included.
        eqbfs.shiftBox()->setValue(10.0 * (i % 17));
        eqbfs.weightBox()->setValue(0.1 * (i % 20));
        eqbfs.shiftLimitBox()->setValue(100.0 * (i % 20));
    }
    // Let the processing side take the last sets over before stopping.
    const int iSeen = frames.load();
    // The frame running when iSeen was read may have begun before the last setValue(). Waiting for
    // three more counts ensures that whole frames have started after it.
    while (frames.load() <= iSeen + 2)
        std::this_thread::yield();
    stop.store(true);
    // Joined before the sets are compared: their members are not atomic, so this thread may read
    // them only once the processing thread has ended.
    processing.join();
    EXPECT_TRUE(finite.load());
    // After all the overlapping changes, the processing side must hold the values last set in the
    // GUI, not an earlier set.
    EXPECT_EQ(TovixAlgCoreFrameSwapCurrent(&ps->psAeqc->sSwap)->iMaSize, ps->psAeqc->iMaSize);
    EXPECT_EQ(TovixAlgCoreFrameSwapCurrent(&ps->psEqbfs->sSwap)->iShift, ps->psEqbfs->iShift);
}
}  // namespace

}  // namespace gui_speechenh_icc_splittereq_fseqcomb_tab_test
