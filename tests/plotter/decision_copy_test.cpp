// The decision plot's display copy taken from the main control unit: the
// geometry, the first elevation cell of each map, the decision, and zero
// maps where the unit has no extraction.

#include <vector>

#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "plotter/decision_plot.h"
#include "test_support_gui.h"

TEST(DecisionCopy, TakesGeometryFirstElevationAndDecision)
{
    const int R = 5, A = 4, E = 3;
    // [range][azimuth][elevation], value 100 r + 10 a + e.
    std::vector<float> values(R * A * E);
    std::vector<float*> rows(R * A);
    std::vector<float**> planes(R);
    for (int r = 0; r < R; ++r)
    {
        for (int a = 0; a < A; ++a)
        {
            rows[r * A + a] = values.data() + (r * A + a) * E;
            for (int e = 0; e < E; ++e)
                rows[r * A + a][e] = float(100 * r + 10 * a + e);
        }
        planes[r] = rows.data() + r * A;
    }
    tTovixAlgCoreSonarMctrlUnit unit;
    unit.sGeo = tTovixAlgCoreSonarMctrlGeometry();
    unit.sGeo.fMapRangeStart = 10;
    unit.sGeo.fMapRangeStop = 30;
    unit.sGeo.fMapRangeSpan = 20;
    unit.sGeo.fMapRangeResolution = 5;
    unit.sGeo.iMapNumRange = R;
    unit.sGeo.fMapAzimuthStart = -30;
    unit.sGeo.fMapAzimuthStop = 30;
    unit.sGeo.fMapAzimuthSpan = 60;
    unit.sGeo.fMapAzimuthResolution = 20;
    unit.sGeo.iMapNumAzimuth = A;
    unit.pppfDecisionMapMain = planes.data();
    unit.psExtraction = nullptr;
    tTovixAlgCoreSonarMainCtrlDecisionResult result = {};
    result.iRangeIndex = 3;
    result.iAzimuthIndex = 1;
    result.iRangeCells = 2;
    result.iAzimuthCells = -3;

    TovixDecisionDisplayCopy copy;
    copy.copyFrom(&unit, &result);
    EXPECT_EQ(copy.iNumRangeCells, R);
    EXPECT_EQ(copy.iNumAzimuthCells, A);
    EXPECT_EQ(copy.fRangeSpan, 20.0f);
    EXPECT_EQ(copy.fAzimuthResolution, 20.0f);
    for (int r = 0; r < R; ++r)
        for (int a = 0; a < A; ++a)
        {
            EXPECT_EQ(copy.at(TovixDecisionDisplayCopy::MAIN, r, a), float(100 * r + 10 * a));
            EXPECT_EQ(copy.at(TovixDecisionDisplayCopy::REDUCTION, r, a), 0.0f);
        }
    EXPECT_EQ(copy.iDecisionRangeCell, 3);
    EXPECT_EQ(copy.iDecisionAzimuthCell, 1);
    EXPECT_EQ(copy.iRangeOfInterestCells, 2);
    EXPECT_EQ(copy.iAzimuthOfInterestCells, -3);
    // Null unit: nothing changes.
    copy.copyFrom(nullptr, nullptr);
    EXPECT_EQ(copy.iNumRangeCells, R);
}
