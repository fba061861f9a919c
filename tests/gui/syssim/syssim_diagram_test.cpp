// The system simulation's block diagram beyond its blocks: every connector
// (orientation, head, both ends with their offsets) and every signal label
// (texts, side, row) against the diagram as it is drawn on paper, so that a
// line or a label lost or moved fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/syssim/syssim.h"
#include "core_root_fixture.h"
#include "gui/syssim/syssim_tab.h"
#include "test_support_gui.h"

namespace gui_syssim_syssim_diagram_test {

namespace
{

// Heads of the diagram's lines (the overview page's connector kinds).
const int kRight = 6;  // horizontal, arrow at the right end
const int kUp = 0;     // vertical, arrow at the top
const int kNone = 8;   // no arrow

// One connector: orientation (0 horizontal, 1 vertical), head, and the two
// ends in half cells with their offsets in per cent of a cell; each axis
// holds its smaller position first, as the page stores them.
struct Line
{
    int iOrientation, iKind;
    double x1, y1;
    int xo1;
    double x2, y2;
    int xo2;
    bool operator<(const Line& o) const
    {
        return std::tie(iOrientation, iKind, x1, y1, xo1, x2, y2, xo2) <
               std::tie(o.iOrientation, o.iKind, o.x1, o.y1, o.xo1, o.x2, o.y2, o.xo2);
    }
    bool operator==(const Line& o) const { return !(*this < o) && !(o < *this); }
};

std::string text(const Line& l)
{
    char pc[128];
    std::snprintf(pc, sizeof pc, "%s %d (%g, %g%+d%%) - (%g, %g%+d%%)", l.iOrientation ? "vertical" : "horizontal",
                  l.iKind, l.x1, l.y1, l.xo1, l.x2, l.y2, l.xo2);
    return pc;
}

Line across(int iKind, double x1, double x2, double y, int xo1 = 0, int xo2 = 0)
{
    return {0, iKind, x1, y, xo1, x2, y, xo2};
}

Line upright(int iKind, double x, double y1, double y2, int xo)
{
    return {1, iKind, x, std::min(y1, y2), xo, x, std::max(y1, y2), xo};
}

// The diagram's lines: loudspeaker signals into their selections, the
// loudspeaker line through the microphone simulation, the external input
// added to it and branched into the headphone simulation, the local source
// through its equaliser, the medical row, the sonar row with its
// passthrough and the hydrophone selection's second output.
std::vector<Line> drawnLines()
{
    std::vector<Line> v = {
        across(kRight, -1, 0, 0.5),
        across(kRight, -1, 0, 2.5),
        across(kRight, -1, 0, 4.5),
        across(kRight, 1, 4, 0.5),
        across(kNone, 1, 2.5, 4.5, 0, -10),
        upright(kUp, 2.5, 4.5, 0.5, -10),
        upright(kNone, 3.6, 0.5, 4.5, 10),
        across(kRight, 3.6, 4, 4.5, 10, 0),
        across(kRight, 5, 8, 1.5),
        across(kRight, 9, 10, 0.5),
        across(kRight, 9, 10, 2.5),
        across(kRight, 9, 10, 4.5),
        across(kRight, 1, 2, 6.5),
        across(kRight, 3, 4, 6.5),
        upright(kNone, 3.5, 6.5, 2.5, 0),
        across(kRight, 3.5, 4, 2.5),
        across(kRight, 5, 8, 6.5),
        across(kRight, 9, 10, 6.5),
        across(kRight, -1, 0, 12.5),
        upright(kNone, -0.5, 4.5, 10.5, 0),
        across(kRight, -0.5, 0, 10.5),
        across(kRight, 1, 4, 12.5),
        across(kRight, 5, 8, 12.5),
        across(kRight, 9, 10, 12.5),
        across(kNone, 9, 9.5, 10.5),
        upright(kUp, 9.5, 10.5, 4.5, 0),
    };
    for (double x : {-1.0, 1.0, 3.0, 5.0, 7.0, 9.0})
        v.push_back(across(kRight, x, x + 1, 8.5));
    for (double x : {1.0, 3.0, 5.0, 7.0})
        v.push_back(across(kRight, x, x + 1, 10.5));
    std::sort(v.begin(), v.end());
    return v;
}

class SyssimDiagramTest : public CoreRootTest
{
};

}  // namespace

TEST_F(SyssimDiagramTest, ConnectorsAndLabelsAsDrawn)
{
    writeConfigFile("syssim.ini", "SysSimulationActive = 1\n");
    tTovixAlgCoreSyssim* ps =
        TovixAlgCoreSyssimInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 1, 1, 2, 2, 1, 1, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    TabAlgstructSyssim tab(ps, nullptr, nullptr);
    // The page splits a line where it meets a summation node and marks the
    // meeting points, so a line of the drawing is the run of the segments
    // on its row (or column) between its ends, gaps at the nodes of at most
    // half a cell, its head on the segment at its head's end.
    std::vector<Line> shown;
    for (const TovixGuiCommonOverviewConnector* c : tab.overview()->connectors())
        shown.push_back({c->orientation(), c->kind(), c->x1(), c->y1(), c->xo1(), c->x2(), c->y2(), c->xo2()});
    const std::vector<Line> expected = drawnLines();
    auto along = [](const Line& l, bool bEnd) { return l.iOrientation == 0 ? (bEnd ? l.x2 : l.x1) : (bEnd ? l.y2 : l.y1); };
    auto sameTrack = [](const Line& a, const Line& b) {
        return a.iOrientation == b.iOrientation &&
               (a.iOrientation == 0 ? a.y1 == b.y1 : (a.x1 == b.x1 && a.xo1 == b.xo1));
    };
    auto inside = [&](const Line& seg, const Line& l) {
        return sameTrack(seg, l) && along(seg, false) >= along(l, false) - 1e-9 &&
               along(seg, true) <= along(l, true) + 1e-9;
    };
    for (const Line& l : expected)
    {
        std::vector<Line> run;
        for (const Line& seg : shown)
            if (inside(seg, l))
                run.push_back(seg);
        std::sort(run.begin(), run.end(), [&](const Line& a, const Line& b) { return along(a, false) < along(b, false); });
        bool bCovered = !run.empty() && along(run.front(), false) == along(l, false) &&
                        along(run.back(), true) == along(l, true);
        for (size_t i = 1; bCovered && i < run.size(); ++i)
            bCovered = along(run[i], false) - along(run[i - 1], true) <= 0.5;
        EXPECT_TRUE(bCovered) << "not drawn whole: " << text(l);
        if (!bCovered)
            continue;
        // The head: a right arrow on the segment that ends at the right, an
        // up arrow on the one that starts at the top, no head at all.
        const Line& head = l.iKind == kUp ? run.front() : run.back();
        EXPECT_EQ(head.iKind, l.iKind) << "head of " << text(l);
        if (l.iKind == kNone)
        {
            for (const Line& seg : run)
            {
                EXPECT_EQ(seg.iKind, kNone) << "a head on " << text(l);
            }
        }
    }
    for (const Line& seg : shown)
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const Line& l) { return inside(seg, l); }))
            << "not drawn on paper: " << text(seg);

    // Signal labels: a first line (wide and narrow text) and a second word
    // in one cell, left of the blocks at -1 or right of them at 10.
    struct Label
    {
        double x, y;
        const char *pcWide, *pcNarrow;
    };
    const Label labels[] = {
        {-1, 0.5, "Std. loudspeaker", "Std. lsp."}, {10, 0.5, "Std. microphone", "Std. mic."},
        {-1, 2.5, "Aux. loudspeaker", "Aux. lsp."}, {10, 2.5, "Aux. microphone", "Aux. mic."},
        {-1, 4.5, "Ext. actuator input", "Lsp. input"}, {10, 4.5, "Ext. sensor output", "Sens. output"},
        {10, 6.5, "Headphone", "Headph."},          {-1, 8.5, "Medical", "Medical"},
        {10, 8.5, "Medical", "Medical"},            {-1, 12.5, "Projector", "Projector"},
        {10, 12.5, "Hydrophone", "Hydrophone"},
    };
    const Label seconds[] = {{-1, 0.5, "signals", "signals"},  {10, 0.5, "signals", "signals"},
                             {-1, 2.5, "signals", "signals"},  {10, 2.5, "signals", "signals"},
                             {-1, 4.5, "signals", "signals"},  {10, 4.5, "signals", "signals"},
                             {10, 6.5, "signals", "signals"},  {-1, 8.5, "outputs", "outputs"},
                             {10, 8.5, "sensors", "sensors"},  {-1, 12.5, "signals", "signals"},
                             {10, 12.5, "signals", "signals"}};
    std::vector<const TovixGuiCommonOverviewLabel*> left(tab.overview()->labels().begin(),
                                                          tab.overview()->labels().end());
    for (const Label* pList : {labels, seconds})
        for (int i = 0; i < 11; ++i)
        {
            const Label& l = pList[i];
            auto it = std::find_if(left.begin(), left.end(), [&](const TovixGuiCommonOverviewLabel* p) {
                return p->x == l.x && p->y == l.y && p->qWideText == l.pcWide && p->qNarrowText == l.pcNarrow;
            });
            EXPECT_NE(it, left.end()) << "no label \"" << l.pcWide << "\" at (" << l.x << ", " << l.y << ")";
            if (it != left.end())
                left.erase(it);
        }
    EXPECT_TRUE(left.empty()) << left.size() << " labels more than drawn, the first \""
                              << (left.empty() ? std::string() : left[0]->qWideText.toStdString()) << "\"";
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

}  // namespace gui_syssim_syssim_diagram_test
