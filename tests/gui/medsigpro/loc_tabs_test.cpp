// Tabs of the localisation, built offscreen on real trees: the pages per
// configuration (only the array geometry; every switch on), the "On" boxes
// bound or disabled, the read-only geometry page, the autocorrelation's
// frames box, the combination's default-signal box, the conversion's
// coefficient edits (reaching the cascade through its published set, the
// response plot against scipy's sosfreqz, text that is no number, an
// unstable section refused), every page without layout faults at 1100 and
// 1600 px (pictures for review), and every control driven while the
// localisation runs on another thread, compared bit for bit with a
// sequential run of the same changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot_curve.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/biquad.h"
#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_bpsrc.h"
#include "core/medsigpro/loc_posest.h"
#include "core/pal/random.h"
#include "core/runtime/frame_swap.h"
#include "gui/medsigpro/loc_posest_tab.h"
#include "gui/medsigpro/loc_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "loc_tree_fixture.h"
#include "plotter/plot_biquad_src.h"
#include "test_support_gui.h"

namespace gui_medsigpro_loc_tabs_test {

namespace
{

const char* const kLocBlocks[] = {"Signal\n selection", "Equalizer",        "Bandpass\n sample rate\n conversion",
                                  "Array\n geometry",   "Position\n est.",  "Signal\n analysis",
                                  "Kalman\n filter"};

// The texts of a grid's column at the rows given, "" where nothing is.
QString labelAt(QGridLayout* g, int r, int c)
{
    QLayoutItem* pItem = g->itemAtPosition(r, c);
    auto* pLabel = pItem != nullptr ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
    return pLabel != nullptr ? pLabel->text() : QString();
}

// Types into the edit and leaves it, as a user does.
void enter(QLineEdit* pEdit, const QString& text)
{
    pEdit->selectAll();
    pEdit->clear();
    QTest::keyClicks(pEdit, text);
    QTest::keyClick(pEdit, Qt::Key_Return);
}

std::vector<double> curveValues(const QwtPlotCurve* pCurve, bool bX)
{
    std::vector<double> v;
    for (size_t i = 0; i < pCurve->data()->size(); ++i)
        v.push_back(bX ? pCurve->data()->sample(i).x() : pCurve->data()->sample(i).y());
    return v;
}

void writeDoubles(const std::string& path, const std::vector<double>& values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 8));
}

// Level in dB at the plotted frequencies of the cascade whose sections
// subtract their feedback terms (scipy's own sign), then the group delay in
// ms at the midpoints between neighbouring frequencies.
const char* const kResponseScript = R"(
import sys
import numpy as np
from scipy import signal
fs = float(sys.argv[3])
c = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 5)
f = np.fromfile(sys.argv[2], dtype=np.float64)
sos = np.column_stack([c[:, 0], c[:, 1], c[:, 2], np.ones(len(c)), c[:, 3], c[:, 4]])
_, h = signal.sosfreqz(sos, worN=f, fs=fs)
for v in np.abs(h):
    print(repr(float(20 * np.log10(v + 1e-300))))
mid = 0.5 * (f[1:] + f[:-1])
delay = np.zeros(len(mid))
for s in sos:
    _, d = signal.group_delay((s[:3], s[3:]), w=mid, fs=fs)
    delay += d
for v in delay / fs * 1000.0:
    print(repr(float(v)))
)";

// The plot shows the cascade of the coefficients (b0 b1 b2 a1 a2 per
// section, y = ... - a1 y(n-1) - a2 y(n-2)) at fs: the level within 0.01 dB
// above -120 dB (the plot floors each section's magnitude at 1e-10), the
// group delay (a forward difference of the phase) within 1 % at the
// midpoint of its two points where both lie above -60 dB.
void expectResponse(const PlotBiQuadSrc* pPlot, const std::vector<double>& coefficients, double fs)
{
    QTemporaryDir dir;
    const std::vector<double> f = curveValues(pPlot->magnitudeCurve(), true);
    const std::vector<double> level = curveValues(pPlot->magnitudeCurve(), false);
    const std::vector<double> gd = curveValues(pPlot->groupDelayCurve(), false);
    ASSERT_EQ(f.size(), size_t(PlotBiQuadSrc::kNumPoints));
    const std::string pc = dir.filePath("c.bin").toStdString(), pf = dir.filePath("f.bin").toStdString();
    writeDoubles(pc, coefficients);
    writeDoubles(pf, f);
    std::istringstream in(runPythonScript(kResponseScript, dir.filePath("loc_src.py").toStdString(),
                                          pc + " " + pf + " " + std::to_string(fs)));
    std::vector<double> reference;
    double d;
    while (in >> d)
        reference.push_back(d);
    const size_t m = f.size();
    ASSERT_EQ(reference.size(), 2 * m - 1);
    int iLevels = 0, iDelays = 0;
    for (size_t i = 0; i < m; ++i)
    {
        if (reference[i] > -120.0)
        {
            EXPECT_NEAR(level[i], reference[i], 0.01) << "at " << f[i] << " Hz";
            ++iLevels;
        }
        if (i > 0 && reference[i] > -60.0 && reference[i - 1] > -60.0)
        {
            const double dMid = reference[m + i - 1];
            EXPECT_NEAR(gd[i], dMid, 0.01 * std::fabs(dMid) + 1e-6) << "at " << f[i] << " Hz";
            ++iDelays;
        }
    }
    EXPECT_GT(iLevels, 100);
    EXPECT_GT(iDelays, 20);
}

std::vector<double> sectionTable(const tTovixAlgCoreCommonBiquad* psBiquad)
{
    std::vector<double> c;
    for (int k = 0; k < psBiquad->iNumBiquads; ++k)
        c.insert(c.end(), {psBiquad->ppfBiquadNumerator[k][0], psBiquad->ppfBiquadNumerator[k][1],
                           psBiquad->ppfBiquadNumerator[k][2], psBiquad->ppfBiquadDenominator[k][0],
                           psBiquad->ppfBiquadDenominator[k][1]});
    return c;
}

// The set the processing thread filters with.
const tTovixAlgCoreCommonBiquadSet* setInUse(const tTovixAlgCoreCommonBiquad* psBiquad)
{
    return TovixAlgCoreFrameSwapCurrent(&psBiquad->sSwap);
}

}  // namespace

// The pages of each tab per configuration: only the array geometry (the
// other blocks disabled with disabled boxes, the geometry's own box
// disabled since nothing reads it) and every switch on (the seven pages in
// their order, the conversion's and the geometry's boxes still disabled,
// the others bound; the position estimation's four pages, MUSIC and the
// beamformer without a page).
TEST_F(LocTreeTest, PagesPerConfiguration)
{
    {
        SCOPED_TRACE("only array geometry");
        tTovixAlgCoreMedsigproLoc* ps = make(nullptr);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixMedsigproLoc tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), QStringList({"Main", "Array geometry"}));
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        EXPECT_EQ(tab.overview()->narrowWidthThreshold(), 1325);
        for (const char* pcBlock : kLocBlocks)
        {
            SCOPED_TRACE(pcBlock);
            TovixGuiCommonOverviewPushButton* b = overviewBlock(tab.overview(), QString::fromLatin1(pcBlock));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->isEnabled(), std::strcmp(pcBlock, "Array\n geometry") == 0);
            TovixGuiCommonOverviewCheckBox* c = overviewBoxRightOf(tab.overview(), b);
            ASSERT_NE(c, nullptr);
            EXPECT_FALSE(c->isEnabled());
            EXPECT_EQ(c->flag(), nullptr);
        }
        overviewBlock(tab.overview(), QStringLiteral("Array\n geometry"))->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.arraygeometryPage());
        tab.handleUpdateRequest(QStringLiteral("Posest.Acf"));  // dropped, nothing happens
    }
    {
        SCOPED_TRACE("all on");
        tTovixAlgCoreMedsigproLoc* ps = make(kLocAllOn);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixMedsigproLoc tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), QStringList({"Main", "Signal selection", "Equalizer", "Signal analysis",
                                                   "Bandpass SRC", "Array geometry", "Position estimation",
                                                   "Kalman filter"}));
        const T_BOOL* const pbExpected[7] = {&ps->psSigsel->bActive, &ps->psEqualizer->bActive, nullptr, nullptr,
                                             &ps->psPosest->bActive, &ps->psSigana->bActive, &ps->psKalman->bActive};
        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE(kLocBlocks[i]);
            TovixGuiCommonOverviewPushButton* b = overviewBlock(tab.overview(), QString::fromLatin1(kLocBlocks[i]));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isEnabled());
            TovixGuiCommonOverviewCheckBox* c = overviewBoxRightOf(tab.overview(), b);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->flag(), pbExpected[i]);
            EXPECT_EQ(c->isEnabled(), pbExpected[i] != nullptr);
        }
        overviewBlock(tab.overview(), QStringLiteral("Kalman\n filter"))->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.kalmanPage());
        ASSERT_NE(tab.posestPage(), nullptr);
        TabAlgoStructureTovixMedsigproLocPosest* p = tab.posestPage();
        EXPECT_EQ(overviewTitles(p->tabs()),
                  QStringList({"Main", "Autocorrelation", "Matched filter", "Minimum norm", "Combination"}));
        EXPECT_EQ(p->overview()->narrowWidthThreshold(), 1325);
        for (const char* pcBlock : {"MUSIC", "Beamformer"})
        {
            TovixGuiCommonOverviewPushButton* b = overviewBlock(p->overview(), QString::fromLatin1(pcBlock));
            ASSERT_NE(b, nullptr) << pcBlock;
            EXPECT_TRUE(b->isEnabled());
            b->click();
            EXPECT_EQ(p->tabs()->currentIndex(), 0) << pcBlock;  // no page to switch to
        }
        EXPECT_EQ(overviewBoxRightOf(p->overview(), overviewBlock(p->overview(), QStringLiteral("MUSIC")))->flag(),
                  &ps->psPosest->psMusic->bActive);
        overviewBlock(p->overview(), QStringLiteral("Combination"))->click();
        EXPECT_EQ(p->tabs()->currentWidget(), p->combPage());
    }
    {
        SCOPED_TRACE("position estimation without estimators");
        tTovixAlgCoreMedsigproLoc* ps = make("bPosestEnabled = true\n");
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixMedsigproLocPosest p(ps->psPosest, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(p.tabs()), QStringList({"Main"}));
        for (TovixGuiCommonOverviewPushButton* b : p.overview()->pushButtons())
            EXPECT_FALSE(b->isEnabled()) << b->qWideText.toStdString();
        for (TovixGuiCommonOverviewCheckBox* c : p.overview()->checkBoxes())
        {
            EXPECT_FALSE(c->isEnabled());
            EXPECT_EQ(c->flag(), nullptr);
        }
    }
}

// The read-only geometry page: four sensors (type 0) give four position
// rows, the orientation header and four orientation rows; the limits and
// spacings of the grid, an axis of one point with the spacing 0.
TEST_F(LocTreeTest, ArrayGeometryPageShowsElementsAndGrid)
{
    std::string text = kLocGrid10;
    text.replace(text.find("piResPoints2 = 10"), 17, "piResPoints2 = 1");
    tTovixAlgCoreMedsigproLoc* ps = make(locIni({}).c_str(), text.c_str());
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproLocArraygeometry page(ps->psArraygeometry, nullptr, nullptr);
    EXPECT_EQ(page.elementsGroup()->title(), QStringLiteral("Sensors "));
    auto* g = qobject_cast<QGridLayout*>(page.elementsGroup()->layout());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(labelAt(g, 0, 0), QStringLiteral("Position"));
    EXPECT_EQ(labelAt(g, 0, 1), QStringLiteral("X"));
    EXPECT_EQ(labelAt(g, 1, 0), QStringLiteral("No. 0:"));
    EXPECT_EQ(labelAt(g, 2, 1), QStringLiteral("8"));
    EXPECT_EQ(labelAt(g, 4, 3), QStringLiteral("-2"));
    EXPECT_EQ(labelAt(g, 5, 0), QStringLiteral("Orientation"));
    EXPECT_EQ(labelAt(g, 6, 0), QStringLiteral("No. 0:"));
    EXPECT_EQ(labelAt(g, 9, 0), QStringLiteral("No. 3:"));
    EXPECT_EQ(labelAt(g, 9, 3), QStringLiteral("1"));
    EXPECT_EQ(g->rowCount(), 10);
    auto* r = qobject_cast<QGridLayout*>(page.gridGroup()->layout());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(labelAt(r, 1, 0), QStringLiteral("X:"));
    EXPECT_EQ(labelAt(r, 1, 2), QStringLiteral("10"));
    EXPECT_EQ(labelAt(r, 5, 1), QStringLiteral("1.11111"));
    EXPECT_EQ(labelAt(r, 7, 1), QStringLiteral("0"));
    EXPECT_EQ(page.leadfieldGroup()->title(), QStringLiteral("Leadfield matrix "));

    tTovixAlgCoreMedsigproLoc* psCoils = make(nullptr);
    ASSERT_NE(psCoils, nullptr);
    TabAlgoStructureTovixMedsigproLocArraygeometry coils(psCoils->psArraygeometry, nullptr, nullptr);
    EXPECT_EQ(coils.elementsGroup()->title(), QStringLiteral("Coils "));
}

// The autocorrelation page on a ring of four frames: the frames box offers
// 1 to 4 and stores k N; the mode box stores its index and enables the
// frames box in linear mode, the smoothing box in recursive mode.
TEST_F(LocTreeTest, AutocorrelationPageStoresWholeFrames)
{
    tTovixAlgCoreMedsigproLoc* ps = make(kLocAllOn);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproLocPosestAcf* a = ps->psPosest->psAcf;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->iRingbufferFramesMax, 4);
    TabAlgoStructureTovixMedsigproLocPosestAcf page(a, nullptr, nullptr);
    EXPECT_EQ(page.framesBox()->minimum(), 1);
    EXPECT_EQ(page.framesBox()->maximum(), 4);
    EXPECT_EQ(page.framesBox()->value(), 4);
    // Recursive by default.
    EXPECT_EQ(page.modeBox()->currentIndex(), 1);
    EXPECT_FALSE(page.framesBox()->isEnabled());
    EXPECT_TRUE(page.smoothingBox()->isEnabled());
    page.modeBox()->setCurrentIndex(0);
    EXPECT_EQ(a->eAcfMode, 0);
    EXPECT_TRUE(page.framesBox()->isEnabled());
    EXPECT_FALSE(page.smoothingBox()->isEnabled());
    page.framesBox()->setValue(2);
    EXPECT_EQ(a->iAcfLength, 2 * a->iFrameshift);
    EXPECT_EQ(a->iFrameshift, 10);
    page.framesBox()->setValue(9);
    EXPECT_EQ(a->iAcfLength, 4 * a->iFrameshift);
    // The smoothing rate in dB/s: 0 is no smoothing.
    EXPECT_DOUBLE_EQ(page.smoothingBox()->minimum(), 0.0);
    page.smoothingBox()->setValue(0.0);
    EXPECT_FLOAT_EQ(a->fSmoothingFactor, 0.0f);
    page.modeBox()->setCurrentIndex(1);
    EXPECT_EQ(a->eAcfMode, 1);
}

// The combination page: the default-signal box disables the selection and
// the three use boxes and enables the noise level; the selection made
// before stays; the boxes store their check states.
TEST_F(LocTreeTest, CombinationDefaultSignalDisablesTheSelection)
{
    tTovixAlgCoreMedsigproLoc* ps = make(kLocAllOn);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproLocPosestComb* c = ps->psPosest->psComb;
    ASSERT_NE(c, nullptr);
    TabAlgoStructureTovixMedsigproLocPosestComb page(c, nullptr, nullptr);
    EXPECT_FALSE(page.defaultSignalBox()->isChecked());
    EXPECT_FALSE(page.noiseLevelBox()->isEnabled());
    page.selectionBox()->setCurrentIndex(0);
    EXPECT_EQ(c->ePosComb, 0);
    page.minnormBox()->click();
    EXPECT_EQ(c->bCombMinnorm, 0);
    page.defaultSignalBox()->click();
    EXPECT_NE(c->iDefaultSignal, 0);
    for (QWidget* w : {static_cast<QWidget*>(page.selectionBox()), static_cast<QWidget*>(page.beamformerBox()),
                       static_cast<QWidget*>(page.minnormBox()), static_cast<QWidget*>(page.musicBox())})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(page.noiseLevelBox()->isEnabled());
    EXPECT_EQ(c->ePosComb, 0);
    page.noiseLevelBox()->setValue(0.25);
    EXPECT_FLOAT_EQ(c->fNoiseLevel, 0.25f);
    page.defaultSignalBox()->click();
    EXPECT_EQ(c->iDefaultSignal, 0);
    EXPECT_TRUE(page.selectionBox()->isEnabled());
    EXPECT_FALSE(page.noiseLevelBox()->isEnabled());
    EXPECT_EQ(page.selectionBox()->currentIndex(), 0);
    page.minnormBox()->click();
    EXPECT_NE(c->bCombMinnorm, 0);
}

// The conversion page: the parameter rows; "a1 = 0.5" in a section reaches
// the cascade's published set (taken over at the next frame) and the plot's
// denominator (1 + 0.5 z^-1 + a2 z^-2), and the plotted response equals
// scipy's sosfreqz of the cascade; "abc" stores 0; "a2 = 1.2" is refused
// with a message and leaves the cascade and the plot as they were.
TEST_F(LocTreeTest, ConversionEditsReachTheCascade)
{
    tTovixAlgCoreMedsigproLoc* ps = make(kLocAllOn);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproLocBpsrc* b = ps->psBpsrc;
    ASSERT_NE(b, nullptr);
    tTovixAlgCoreCommonBiquad* q = b->psBiquad;
    TabAlgoStructureTovixMedsigproLocBpsrc page(b, nullptr, nullptr);
    page.resize(1200, 800);
    page.show();
    EXPECT_EQ(labelAt(page.parameterGrid(), 1, 1), QStringLiteral("1000 Hz"));
    EXPECT_EQ(labelAt(page.parameterGrid(), 4, 1), QStringLiteral("100 Hz"));
    EXPECT_EQ(labelAt(page.parameterGrid(), 5, 1), QStringLiteral("10"));
    EXPECT_EQ(labelAt(page.parameterGrid(), 7, 1), QStringLiteral("4"));
    ASSERT_EQ(page.sections().size(), 4);
    EXPECT_EQ(page.sections()[2]->title(), QStringLiteral("Bi-quad filter 2"));
    EXPECT_EQ(page.sections()[1]->coefficientEdit(3)->text(),
              QString::number(double(q->ppfBiquadDenominator[1][0]), 'f', 10));
    expectResponse(page.responsePlot(), sectionTable(q), 1000.0);

    WidgetBpSrcBiQuadFilter* s = page.sections()[1];
    const float fA2 = q->ppfBiquadDenominator[1][1];
    ASSERT_TRUE(WidgetBpSrcBiQuadFilter::isStable(0.5f, fA2));
    enter(s->coefficientEdit(3), QStringLiteral("0.5"));
    EXPECT_FLOAT_EQ(q->ppfBiquadDenominator[1][0], 0.5f);
    EXPECT_FLOAT_EQ(b->ppfFilterDenominator[1][0], -0.5f);
    EXPECT_FLOAT_EQ(b->ppfFilterDenominator[1][1], -fA2);
    runFrame(ps, 0);
    EXPECT_FLOAT_EQ(setInUse(q)->ppfDenominator[1][0], 0.5f);
    EXPECT_FLOAT_EQ(setInUse(q)->ppfDenominator[1][1], fA2);
    expectResponse(page.responsePlot(), sectionTable(q), 1000.0);

    enter(s->coefficientEdit(1), QStringLiteral("abc"));
    EXPECT_EQ(q->ppfBiquadNumerator[1][1], 0.0f);
    EXPECT_EQ(s->coefficientEdit(1)->text(), QStringLiteral("0.0000000000"));
    runFrame(ps, 1);
    EXPECT_EQ(setInUse(q)->ppfNumerator[1][1], 0.0f);

    const std::vector<double> before = sectionTable(q);
    const std::vector<double> plottedBefore = curveValues(page.responsePlot()->magnitudeCurve(), false);
    MessageCapture messages;
    enter(s->coefficientEdit(4), QStringLiteral("1.2"));
    EXPECT_TRUE(messages.contains("would not be stable", 2)) << messages.dump();
    EXPECT_EQ(sectionTable(q), before);
    EXPECT_EQ(s->coefficientEdit(4)->text(), QString::number(double(fA2), 'f', 10));
    EXPECT_FLOAT_EQ(b->ppfFilterDenominator[1][1], -fA2);
    runFrame(ps, 2);
    EXPECT_FLOAT_EQ(setInUse(q)->ppfDenominator[1][1], fA2);
    EXPECT_EQ(curveValues(page.responsePlot()->magnitudeCurve(), false), plottedBefore);
    // The stability rule at its edges.
    EXPECT_FALSE(WidgetBpSrcBiQuadFilter::isStable(0.0f, 1.0f));
    EXPECT_FALSE(WidgetBpSrcBiQuadFilter::isStable(1.5f, 0.5f));
    EXPECT_FALSE(WidgetBpSrcBiQuadFilter::isStable(-1.0f, 0.0f));
    EXPECT_TRUE(WidgetBpSrcBiQuadFilter::isStable(-1.4f, 0.5f));
    page.hide();
}

// Every new page at 1100 and 1600 px without clipped, overlapping or
// squeezed controls; pictures for review.
TEST_F(LocTreeTest, PagesShowNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    tTovixAlgCoreMedsigproLoc* ps = make(kLocAllOn);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproLocPosest* p = ps->psPosest;
    struct Page
    {
        const char* pcName;
        std::function<QWidget*()> make;
    };
    const Page pages[] = {
        {"loc", [&] { return new TabAlgoStructureTovixMedsigproLoc(ps, nullptr, nullptr); }},
        {"arraygeometry",
         [&] { return new TabAlgoStructureTovixMedsigproLocArraygeometry(ps->psArraygeometry, nullptr, nullptr); }},
        {"bpsrc", [&] { return new TabAlgoStructureTovixMedsigproLocBpsrc(ps->psBpsrc, nullptr, nullptr); }},
        {"kalman", [&] { return new TabAlgoStructureTovixMedsigproLocKalman(ps->psKalman, nullptr, nullptr); }},
        {"posest", [&] { return new TabAlgoStructureTovixMedsigproLocPosest(p, nullptr, nullptr); }},
        {"posest_acf", [&] { return new TabAlgoStructureTovixMedsigproLocPosestAcf(p->psAcf, nullptr, nullptr); }},
        {"posest_comb", [&] { return new TabAlgoStructureTovixMedsigproLocPosestComb(p->psComb, nullptr, nullptr); }},
    };
    for (const Page& page : pages)
    {
        SCOPED_TRACE(page.pcName);
        std::unique_ptr<QWidget> pPage(page.make());
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(pPage.get(), iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file =
                reviewPicture(QStringLiteral("medsigpro_loc_%1_%2.png").arg(page.pcName).arg(iWidth));
            if (!file.isEmpty())
                pPage->grab().save(file);
        }
    }
}

namespace
{

// One change made on the tabs before a frame.
struct LocChange
{
    enum Kind
    {
        LocBox,       // click the iIndex-th bound "On" box of the localisation's diagram
        PosestBox,    // click the iIndex-th bound "On" box of the position estimation's diagram
        AcfMode,      // the autocorrelation's mode to iIndex
        AcfFrames,    // the window to iIndex frames
        AcfSmoothing, // the smoothing rate to dValue dB/s
        CombSelect,   // the selection to iIndex
        CombUse,      // click the iIndex-th use box
        CombDefault,  // click the default-signal box
        CombNoise,    // the noise level to dValue
        Coefficient,  // section iIndex / 5, coefficient iIndex % 5 to dValue
    } eKind;
    int iFrame;
    int iIndex;
    double dValue;
};

const LocChange kLocChanges[] = {
    {LocChange::AcfMode, 5, 0, 0},          {LocChange::AcfFrames, 10, 2, 0},
    {LocChange::Coefficient, 15, 8, 0.4},   {LocChange::CombSelect, 20, 0, 0},
    {LocChange::CombUse, 25, 0, 0},         {LocChange::PosestBox, 30, 1, 0},
    {LocChange::PosestBox, 34, 1, 0},       {LocChange::AcfFrames, 38, 4, 0},
    {LocChange::LocBox, 42, 3, 0},          {LocChange::LocBox, 46, 3, 0},
    {LocChange::CombDefault, 50, 0, 0},     {LocChange::CombNoise, 52, 0, 0.5},
    {LocChange::CombDefault, 60, 0, 0},     {LocChange::AcfMode, 64, 1, 0},
    {LocChange::AcfSmoothing, 66, 0, 30.0}, {LocChange::Coefficient, 70, 0, 0.25},
    {LocChange::PosestBox, 74, 3, 0},       {LocChange::CombUse, 78, 2, 0},
    {LocChange::LocBox, 82, 4, 0},          {LocChange::LocBox, 88, 4, 0},
    {LocChange::CombSelect, 90, 1, 0},      {LocChange::PosestBox, 94, 3, 0},
    {LocChange::Coefficient, 96, 16, 0.3},  {LocChange::LocBox, 100, 0, 0},
    {LocChange::LocBox, 104, 0, 0},         {LocChange::PosestBox, 108, 0, 0},
};
const int kLocChangeFrames = 120;

std::vector<TovixGuiCommonOverviewCheckBox*> boundBoxes(const TabAlgoStructureCommonOverviewGui* o)
{
    std::vector<TovixGuiCommonOverviewCheckBox*> boxes;
    for (TovixGuiCommonOverviewCheckBox* c : o->checkBoxes())
        if (c->flag() != nullptr)
            boxes.push_back(c);
    return boxes;
}

void makeLocChanges(TabAlgoStructureTovixMedsigproLoc& tab, int iFrame)
{
    TabAlgoStructureTovixMedsigproLocPosest* p = tab.posestPage();
    TabAlgoStructureTovixMedsigproLocPosestAcf* a = p->acfPage();
    TabAlgoStructureTovixMedsigproLocPosestComb* c = p->combPage();
    for (const LocChange& ch : kLocChanges)
    {
        if (ch.iFrame != iFrame)
            continue;
        switch (ch.eKind)
        {
        case LocChange::LocBox:
            boundBoxes(tab.overview())[size_t(ch.iIndex)]->click();
            break;
        case LocChange::PosestBox:
            boundBoxes(p->overview())[size_t(ch.iIndex)]->click();
            break;
        case LocChange::AcfMode:
            a->modeBox()->setCurrentIndex(ch.iIndex);
            break;
        case LocChange::AcfFrames:
            a->framesBox()->setValue(ch.iIndex);
            break;
        case LocChange::AcfSmoothing:
            a->smoothingBox()->setValue(ch.dValue);
            break;
        case LocChange::CombSelect:
            c->selectionBox()->setCurrentIndex(ch.iIndex);
            break;
        case LocChange::CombUse:
            (ch.iIndex == 0 ? c->beamformerBox() : ch.iIndex == 1 ? c->minnormBox() : c->musicBox())->click();
            break;
        case LocChange::CombDefault:
            c->defaultSignalBox()->click();
            break;
        case LocChange::CombNoise:
            c->noiseLevelBox()->setValue(ch.dValue);
            break;
        case LocChange::Coefficient:
        {
            WidgetBpSrcBiQuadFilter* s = tab.bpsrcPage()->sections()[ch.iIndex / 5];
            s->coefficientEdit(ch.iIndex % 5)->setText(QString::number(ch.dValue));
            s->updateParametersBiQuadFilter();
            break;
        }
        }
    }
}

// Writes of the values the controls already show, and refreshes of what
// they show, as the tabs do all the time.
void restoreAndRefresh(TabAlgoStructureTovixMedsigproLoc& tab)
{
    for (const TabAlgoStructureCommonOverviewGui* o : {tab.overview(), tab.posestPage()->overview()})
        for (TovixGuiCommonOverviewCheckBox* c : boundBoxes(o))
        {
            c->valueChanged2(c->isChecked());
            c->updateValue();
        }
    TabAlgoStructureTovixMedsigproLocPosestAcf* a = tab.posestPage()->acfPage();
    a->acfchanged();
    a->setAcfLength();
    a->smoothingBox()->valueChanged2(a->smoothingBox()->value());
    a->smoothingBox()->updateValue();
    TabAlgoStructureTovixMedsigproLocPosestComb* c = tab.posestPage()->combPage();
    c->posCombChanged();
    c->combBeamfStateChanged();
    c->combMinnormStateChanged();
    c->combMusicStateChanged();
    c->defaultChanged();
    c->setNoiseLevel();
}

// The localisation's outputs of one frame, byte for byte: raw and enhanced
// estimates, the correlation matrix, the converted signals.
void recordFrame(const tTovixAlgCoreMedsigproLoc* ps, std::vector<unsigned char>* pOut)
{
    auto append = [pOut](const void* p, size_t n) {
        const unsigned char* pc = static_cast<const unsigned char*>(p);
        pOut->insert(pOut->end(), pc, pc + n);
    };
    for (int t = 0; t < ps->iNumTargets; ++t)
    {
        append(ps->ppfSrcEstRaw[t], 6 * sizeof(T_FLOAT));
        append(ps->ppfSrcEstEnh[t], 6 * sizeof(T_FLOAT));
    }
    for (int m = 0; m < ps->iNumSensors; ++m)
    {
        append(ps->psPosest->ppfRxx[m], size_t(ps->iNumSensors) * sizeof(T_FLOAT));
        append(ps->ppfSRCOutMedSig[m], size_t(ps->iFrameshiftOut) * sizeof(T_FLOAT));
    }
}

bool allFinite(const std::vector<unsigned char>& bytes)
{
    const size_t n = bytes.size() / sizeof(T_FLOAT);
    for (size_t i = 0; i < n; ++i)
    {
        T_FLOAT f;
        std::memcpy(&f, bytes.data() + i * sizeof(T_FLOAT), sizeof(T_FLOAT));
        if (!std::isfinite(f))
            return false;
    }
    return true;
}

}  // namespace

// The tabs' changes reach the processing thread at the frame they are made
// for: the localisation runs frames on its own thread, stopping before each
// change frame until the GUI thread has made the change, otherwise both run
// freely (the GUI thread re-storing and refreshing every control all the
// time); a second tree of the same configuration then runs the same changes
// at the same frames in one thread.  Every frame's outputs must be equal bit
// for bit, and finite.  (Run under ThreadSanitizer too.)
TEST_F(LocTreeTest, ChangesFromTheTabsMatchASequentialRunAtTheSameFrames)
{
    tTovixAlgCoreMedsigproLoc* psLive = make(kLocAllOn);
    tTovixAlgCoreMedsigproLoc* psReference = make(kLocAllOn);
    ASSERT_NE(psLive, nullptr);
    ASSERT_NE(psReference, nullptr);
    TabAlgoStructureTovixMedsigproLoc liveTab(psLive, nullptr, nullptr);
    TabAlgoStructureTovixMedsigproLoc referenceTab(psReference, nullptr, nullptr);
    for (TabAlgoStructureTovixMedsigproLoc* t : {&liveTab, &referenceTab})
    {
        ASSERT_NE(t->posestPage(), nullptr);
        ASSERT_NE(t->posestPage()->acfPage(), nullptr);
        ASSERT_NE(t->posestPage()->combPage(), nullptr);
        ASSERT_NE(t->bpsrcPage(), nullptr);
        ASSERT_EQ(boundBoxes(t->overview()).size(), 5u);
        ASSERT_EQ(boundBoxes(t->posestPage()->overview()).size(), 6u);
    }

    // The default signal draws from the process-wide generator: both runs
    // start from the same state (the GUI thread draws nothing).
    const uint32_t uRandomState = TovixPalGetRandomUniformState();
    std::vector<unsigned char> live, reference;
    std::atomic<int> iWaitingAt{-1};
    std::atomic<int> iAcknowledged{-1};
    std::atomic<bool> bDone{false};
    std::thread processing([&] {
        for (int f = 0; f < kLocChangeFrames; ++f)
        {
            for (const LocChange& c : kLocChanges)
            {
                if (c.iFrame == f)
                {
                    iWaitingAt.store(f);
                    while (iAcknowledged.load() != f)
                        std::this_thread::yield();
                    break;
                }
            }
            runFrame(psLive, f);
            recordFrame(psLive, &live);
        }
        bDone.store(true);
    });
    int iLastAcknowledged = -1;
    int iRefreshes = 0;
    while (!bDone.load())
    {
        const int iAt = iWaitingAt.load();
        if (iAt != iLastAcknowledged && iAt >= 0)
        {
            makeLocChanges(liveTab, iAt);
            iLastAcknowledged = iAt;
            iAcknowledged.store(iAt);
            continue;
        }
        restoreAndRefresh(liveTab);
        ++iRefreshes;
    }
    processing.join();

    TovixPalSetRandomUniformState(uRandomState);
    for (int f = 0; f < kLocChangeFrames; ++f)
    {
        makeLocChanges(referenceTab, f);
        runFrame(psReference, f);
        recordFrame(psReference, &reference);
    }

    // The changes took, alike in both trees.
    const tTovixAlgCoreMedsigproLocPosest* pl = psLive->psPosest;
    const tTovixAlgCoreMedsigproLocPosest* pr = psReference->psPosest;
    EXPECT_EQ(pl->psAcf->eAcfMode, 1);
    EXPECT_EQ(pl->psAcf->iAcfLength, 4 * pl->iFrameshift);
    EXPECT_EQ(pl->psAcf->fSmoothingFactor, pr->psAcf->fSmoothingFactor);
    EXPECT_EQ(pl->psComb->ePosComb, 1);
    EXPECT_EQ(pl->psComb->bCombBeamf, 0);
    EXPECT_EQ(pl->psComb->bCombMusic, 0);
    EXPECT_EQ(pl->psComb->iDefaultSignal, 0);
    EXPECT_FLOAT_EQ(pl->psComb->fNoiseLevel, 0.5f);
    EXPECT_EQ(pl->psAcf->bActive, 0);
    EXPECT_FLOAT_EQ(setInUse(psLive->psBpsrc->psBiquad)->ppfDenominator[1][0], 0.4f);
    EXPECT_FLOAT_EQ(setInUse(psLive->psBpsrc->psBiquad)->ppfNumerator[0][0], 0.25f);
    EXPECT_FLOAT_EQ(setInUse(psLive->psBpsrc->psBiquad)->ppfNumerator[3][1], 0.3f);
    EXPECT_GT(iRefreshes, 0);

    ASSERT_EQ(live.size(), reference.size());
    EXPECT_TRUE(allFinite(live));
    const size_t iPerFrame = live.size() / size_t(kLocChangeFrames);
    int iFirstDiffering = -1, iDifferingFrames = 0;
    for (int f = 0; f < kLocChangeFrames; ++f)
        if (std::memcmp(live.data() + size_t(f) * iPerFrame, reference.data() + size_t(f) * iPerFrame, iPerFrame) !=
            0)
        {
            if (iFirstDiffering < 0)
                iFirstDiffering = f;
            ++iDifferingFrames;
        }
    EXPECT_EQ(iDifferingFrames, 0) << "first differing frame " << iFirstDiffering;
}

}  // namespace gui_medsigpro_loc_tabs_test
