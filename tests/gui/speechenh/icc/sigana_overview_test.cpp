// Signal-analysis overview page: the hand-laid geometry against an
// independent evaluation of the layout rules (Python, with single-precision
// L and G), the narrow/wide texts at the threshold, the element counts, and
// the blocks and boxes of disabled analyses.  Offscreen with scale 1;
// pictures are saved for review.

#include "gui/speechenh/icc/sigana_overview.h"

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/sigana.h"
#include "test_support_gui.h"

namespace gui_speechenh_icc_sigana_overview_test {

namespace
{

using Page = TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview;

// One line "W index x y width height" per element: the nine blocks (mean,
// min./max., magnitude, clipping, density, noise, VAD, crest factor,
// diagnosis), their boxes, the four labels, the 28 lines and the 7 dots in
// the order of the rule table.
const char* const kGeometryScript = R"PY(
import sys
import numpy as np
def t(x):
    return int(x)
def half(x):
    return t(x / 2)
for W in map(int, sys.argv[1:]):
    B = 90 if W >= 1200 else 80
    H, C = 38, 18
    L = t(np.float32(W) * np.float32(0.14))
    G = t(np.float32(W - 4 * B - 2 * L - 45) / np.float32(3))
    X0, X1, X2, X3 = L, L + B + G, L + 2 * B + 2 * G, L + 3 * B + 3 * G
    Y0, Y1, Y2, Y3 = 15, H + 30, 2 * H + 45, 3 * H + 60
    XB = L - half(L) + 20
    XG1 = L + B + half(G)
    XG2 = L + 2 * B + G + half(G)
    blocks = [(X0, Y0, H), (X0, Y1, H), (X0, Y2, H), (X0, Y3, H), (X2, Y3, H),
              (X1, Y2, H), (X2, Y2, H), (X2, Y1, H), (X3, Y0, 4 * H + 45)]
    rects = [(x, y, B, h) for x, y, h in blocks]
    rects += [(x + B + 5, y, 45, C) for x, y, h in blocks]
    rects += [(20, 15, L - 20, half(H) - 3), (20, half(H) + 18, L - 20, half(H) - 3),
              (X3 + B + 55, 2 * H + 30, L - 45, half(H) - 3),
              (X3 + B + 55, 2 * H + half(H) + 33, L - 45, half(H) - 3)]
    rects += [
        (20, 15, L - 20, H), (XB - half(G), half(H) + 15, G, 4 * H + 35),
        (XB, Y1, half(L) - 20, H), (XB, Y2, half(L) - 20, H), (XB, Y3, half(L) - 20, H),
        (XB, 4 * H + 50, 2 * B + half(3 * G) + half(L) - 20, H),
        (X1 + B, Y3 + half(H), G, H - 10), (XG2, Y3, half(G), H),
        (X0 + B, Y0, 2 * B + 3 * G, H), (X0 + B, Y1, B + 2 * G, H), (X0 + B, half(H) + 27, G, H + 3),
        (XG1, 27, 2 * B + half(5 * G), H),
        (X0 + B, Y2, G, H), (X0 + B, Y1 + half(H) + 12, G, H + 3), (XG1, H + 42, B + half(3 * G), H),
        (XG2, 39, B + half(3 * G), H), (X1 + B, Y1 + half(H) + 3, G, 9), (X1 + B, half(H) + 39, G, 26),
        (XG2, 2 * H + 33, half(G), H), (X1 + B, Y1 + half(H) + 9, G, H - 5),
        (X0 + B, Y3, half(G), H), (X0 + B, Y3 - 7, G, half(H + 15)),
        (XG1, Y3 - half(H + 15), 2 * B + half(5 * G), H), (X2 + B, Y3, G, H), (X1 + B, Y2, G, H),
        (X2 + B, Y2, G, H), (X2 + B, Y1, G, H), (X3 + B, 2 * H + 30, L + 25, H)]
    rects += [(XB - 5, y + half(H - 10), 10, 10) for y in (Y0, Y1, Y2, Y3)]
    rects += [(XG1 - 5, Y1 + half(H - 10), 10, 10), (XG1 - 5, Y2 + half(H - 10), 10, 10),
              (XG2 - 5, Y1 + half(H - 10) + 12, 10, 10)]
    for i, r in enumerate(rects):
        print(W, i, *r)
)PY";

std::vector<QWidget*> elementsInTableOrder(const Page& page)
{
    std::vector<QWidget*> list;
    for (int i = 0; i < Page::NumAnalyses; ++i)
        list.push_back(page.block(i));
    for (int i = 0; i < Page::NumAnalyses; ++i)
        list.push_back(page.onBox(i));
    for (int i = 0; i < Page::NumLabels; ++i)
        list.push_back(page.label(i));
    for (int i = 0; i < Page::NumConnectors; ++i)
        list.push_back(static_cast<QWidget*>(page.connector(i)));
    for (int i = 0; i < Page::NumDots; ++i)
        list.push_back(static_cast<QWidget*>(page.dot(i)));
    return list;
}

}  // namespace

class SiganaOverview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T_BOOL* const enabled[] = {&sa.bEnabledMean,     &sa.bEnabledMinMax,   &sa.bEnabledMagnitudeEst,
                                   &sa.bEnabledClipping, &sa.bEnabledNoiseEst, &sa.bEnabledVAD,
                                   &sa.bEnabledCrestFac, &sa.bEnabledDiagnosis};
        for (T_BOOL* p : enabled)
            *p = 1;
        T_BOOL* const active[] = {&sa.bActiveMean,     &sa.bActiveMinMax,   &sa.bActiveMagnitudeEst,
                                  &sa.bActiveClipping, &sa.bActiveNoiseEst, &sa.bActiveVAD,
                                  &sa.bActiveCrestFac, &sa.bActiveDiagnosis};
        for (T_BOOL* p : active)
            *p = 1;
    }
    static void showAt(Page& page, int W)
    {
        page.resize(W, 320);
        if (!page.isVisible())
        {
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        }
        ASSERT_EQ(page.width(), W);
    }
    tTovixAlgCoreSpeechenhIccSigana sa{};
};

// Every element at four widths against the evaluated rules, exact.
TEST_F(SiganaOverview, GeometryFollowsTheLayoutRules)
{
    const std::vector<int> widths = {1000, 1199, 1200, 1500};
    std::string args;
    for (int W : widths)
        args += " " + std::to_string(W);
    const std::string script =
        QDir::tempPath().toStdString() + "/sigana_overview_geometry_" + std::to_string(::getpid()) + ".py";
    const std::string out = runPythonScript(kGeometryScript, script, args);
    std::remove(script.c_str());
    ASSERT_FALSE(out.empty());
    Page page(&sa, nullptr, nullptr);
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
        EXPECT_TRUE(placedInDiagram(elements[size_t(i)], QRect(x, y, w, h))) << "W " << W << " element " << i;
        ++iChecked;
    }
    EXPECT_EQ(iChecked, 4 * (2 * 9 + 4 + 28 + 7));
}

// The figures of a 1000-pixel page, and the text switch at 1200.
TEST_F(SiganaOverview, NarrowAndWidePages)
{
    Page page(&sa, nullptr, nullptr);
    showAt(page, 1000);
    EXPECT_EQ(page.label(Page::LabelInput)->width(), 120);  // L - 20 with L = 140
    EXPECT_EQ(page.block(Page::Mean)->x(), 140);
    EXPECT_EQ(page.block(Page::Noiseest)->x(), 140 + 80 + 118);  // G = 118
    EXPECT_EQ(page.block(Page::Diagnosis)->geometry(), QRect(734, 15, 80, 197));
    EXPECT_EQ(page.block(Page::Minmax)->text(), QStringLiteral("Min./max.\ntracking"));
    EXPECT_EQ(page.block(Page::Vad)->text(), QStringLiteral("VAD"));
    EXPECT_EQ(page.onBox(Page::Mean)->text(), QString());
    page.grab().save(reviewPicture(QStringLiteral("sigana_overview_1000.png")));
    showAt(page, 1199);
    EXPECT_EQ(page.block(Page::Minmax)->text(), QStringLiteral("Min./max.\ntracking"));
    showAt(page, 1200);
    EXPECT_EQ(page.block(Page::Mean)->width(), 90);
    EXPECT_EQ(page.block(Page::Minmax)->text(), QStringLiteral("Min. and\nmax. tracking"));
    EXPECT_EQ(page.block(Page::Vad)->text(), QStringLiteral("Voice activity\ndetection"));
    for (int i = 0; i < Page::NumAnalyses; ++i)
        EXPECT_EQ(page.onBox(i)->text(), QStringLiteral("On")) << i;
    page.grab().save(reviewPicture(QStringLiteral("sigana_overview_1200.png")));
    showAt(page, 1000);
    EXPECT_EQ(page.block(Page::Magnitude)->text(), QStringLiteral("Magn.\nest."));
    // Exactly the page's own elements: four labels, nine blocks and boxes,
    // 28 lines (arrow heads to the right or none) and 7 filled dots.
    EXPECT_EQ(page.findChildren<QPushButton*>().size(), 9);
    EXPECT_EQ(page.findChildren<QCheckBox*>().size(), 9);
    EXPECT_EQ(page.findChildren<QLabel*>().size(), 4);
    int iLines = 0, iDots = 0;
    for (QObject* p : page.children())
    {
        if (Connector* c = dynamic_cast<Connector*>(p))
        {
            ++iLines;
            EXPECT_TRUE(c->kind() == 6 || c->kind() == 8);
            EXPECT_TRUE(c->kind() != 6 || c->orientation() == 0);  // arrows point right
        }
        if (Splitter* s = dynamic_cast<Splitter*>(p))
        {
            ++iDots;
            EXPECT_TRUE(s->isFilled());
        }
    }
    EXPECT_EQ(iLines, 28);
    EXPECT_EQ(iDots, 7);
}

// A disabled analysis: disabled block, disabled unchecked box that no later
// change of the flag reaches; clicking it emits nothing.
TEST_F(SiganaOverview, DisabledAnalyses)
{
    sa.bEnabledClipping = 0;
    sa.bActiveClipping = 1;
    sa.bActiveVAD = 0;
    Page page(&sa, nullptr, nullptr);
    showAt(page, 1000);
    EXPECT_FALSE(page.block(Page::Clipping)->isEnabled());
    EXPECT_FALSE(page.onBox(Page::Clipping)->isEnabled());
    EXPECT_FALSE(page.onBox(Page::Clipping)->isChecked());
    EXPECT_FALSE(page.block(Page::ProbabilityDensity)->isEnabled());  // never set by the core
    EXPECT_TRUE(page.onBox(Page::Vad)->isEnabled());
    EXPECT_FALSE(page.onBox(Page::Vad)->isChecked());
    QSignalSpy clicked(&page, &Page::switchToTabClipping);
    QTest::mouseClick(page.block(Page::Clipping), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    page.onBox(Page::Clipping)->setChecked(true);  // not connected
    sa.bActiveClipping = 0;
    page.onBox(Page::Clipping)->setChecked(false);
    EXPECT_EQ(sa.bActiveClipping, 0);
    QSignalSpy vad(&page, &Page::switchToTabVad);
    QTest::mouseClick(page.block(Page::Vad), Qt::LeftButton);
    EXPECT_EQ(vad.count(), 1);
    // The density estimation has no processing: its switch is off, cannot be
    // used and says why, also where a struct arrives with it enabled (whose
    // block still opens the page).
    EXPECT_FALSE(page.onBox(Page::ProbabilityDensity)->isEnabled());
    EXPECT_FALSE(page.onBox(Page::ProbabilityDensity)->toolTip().isEmpty());
    EXPECT_FALSE(page.block(Page::ProbabilityDensity)->toolTip().isEmpty());
    sa.bEnabledProbDensEst = 1;
    sa.bActiveProbDensEst = 1;
    Page enabled(&sa, nullptr, nullptr);
    EXPECT_TRUE(enabled.block(Page::ProbabilityDensity)->isEnabled());
    EXPECT_FALSE(enabled.onBox(Page::ProbabilityDensity)->isEnabled());
    EXPECT_FALSE(enabled.onBox(Page::ProbabilityDensity)->isChecked());
    EXPECT_TRUE(enabled.onBox(Page::ProbabilityDensity)->toolTip().contains("not available"));
    enabled.onBox(Page::ProbabilityDensity)->setChecked(true);
    enabled.onBox(Page::ProbabilityDensity)->setChecked(false);
    EXPECT_EQ(sa.bActiveProbDensEst, 1);
    QSignalSpy density(&enabled, &Page::switchToTabProbabilityDensity);
    QTest::mouseClick(enabled.block(Page::ProbabilityDensity), Qt::LeftButton);
    EXPECT_EQ(density.count(), 1);
}

}  // namespace gui_speechenh_icc_sigana_overview_test
