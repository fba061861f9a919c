// The decision plot's display copy taken from a set the main control unit
// published: the geometry, the four maps, the decision and the build; a
// null set changes nothing.  (The core's own test checks what the unit
// publishes: first elevation cells, zero maps where it lacks them.)

#include <vector>

#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "plotter/decision_plot.h"
#include "test_support_gui.h"

TEST(DecisionCopy, TakesGeometryMapsAndDecisionOfAPublishedSet)
{
    const int R = 5, A = 4;
    // Map m, cell (r, a): 1000 m + 100 r + 10 a.
    std::vector<float> maps(size_t(TOVIX_MCTRL_NUM_MAPS) * R * A);
    for (int m = 0; m < TOVIX_MCTRL_NUM_MAPS; ++m)
        for (int r = 0; r < R; ++r)
            for (int a = 0; a < A; ++a)
                maps[(size_t(m) * R + r) * A + a] = float(1000 * m + 100 * r + 10 * a);
    tTovixAlgCoreSonarMctrlDecisionSet set;
    set.iReaders.store(0);
    set.iBuild = 7;
    set.sGeo = tTovixAlgCoreSonarMctrlGeometry();
    set.sGeo.fMapRangeStart = 10;
    set.sGeo.fMapRangeStop = 30;
    set.sGeo.fMapRangeSpan = 20;
    set.sGeo.fMapRangeResolution = 5;
    set.sGeo.iMapNumRange = R;
    set.sGeo.fMapAzimuthStart = -30;
    set.sGeo.fMapAzimuthStop = 30;
    set.sGeo.fMapAzimuthSpan = 60;
    set.sGeo.fMapAzimuthResolution = 20;
    set.sGeo.iMapNumAzimuth = A;
    set.pfMaps = maps.data();
    set.sResult = tTovixAlgCoreSonarMainCtrlDecisionResult();
    set.sResult.iRangeIndex = 3;
    set.sResult.iAzimuthIndex = 1;
    set.sResult.iRangeCells = 2;
    set.sResult.iAzimuthCells = -3;

    TovixDecisionDisplayCopy copy;
    copy.copyFrom(&set);
    EXPECT_EQ(copy.iNumRangeCells, R);
    EXPECT_EQ(copy.iNumAzimuthCells, A);
    EXPECT_EQ(copy.fRangeSpan, 20.0f);
    EXPECT_EQ(copy.fAzimuthResolution, 20.0f);
    for (int r = 0; r < R; ++r)
        for (int a = 0; a < A; ++a)
        {
            EXPECT_EQ(copy.at(TovixDecisionDisplayCopy::MAIN, r, a), float(100 * r + 10 * a));
            EXPECT_EQ(copy.at(TovixDecisionDisplayCopy::PREDICTION, r, a), float(1000 + 100 * r + 10 * a));
            EXPECT_EQ(copy.at(TovixDecisionDisplayCopy::REDUCTION, r, a), float(3000 + 100 * r + 10 * a));
        }
    EXPECT_EQ(copy.iDecisionRangeCell, 3);
    EXPECT_EQ(copy.iDecisionAzimuthCell, 1);
    EXPECT_EQ(copy.iRangeOfInterestCells, 2);
    EXPECT_EQ(copy.iAzimuthOfInterestCells, -3);
    EXPECT_EQ(copy.iBuild, 7);
    EXPECT_EQ(copy.fRangeStart, 10.0f);
    EXPECT_EQ(copy.fAzimuthStop, 30.0f);
    // Null set or unit: nothing changes.
    copy.copyFrom(nullptr);
    EXPECT_FALSE(copy.take(nullptr));
    EXPECT_EQ(copy.iNumRangeCells, R);
    EXPECT_EQ(copy.iBuild, 7);
}
