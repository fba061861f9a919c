// The cubic limiter's page: scales store at once, and the plotted curve is
// the module's transfer curve over +-(I + 2).

#include "gui/common/limiter_cubic.h"

#include <QDoubleSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "core/common/limiter_cubic.h"
#include "core/runtime/memman.h"
#include "plotter/static_plot_vector.h"

namespace gui_common_limiter_cubic_test {

namespace
{

// The closed form of the limiter (double precision).
double cubicCurve(double x, double I, double O)
{
    // Beyond +-I the cubic would turn back towards zero, so both ends are held. At u = 1 it gives
    // 1 - 1/3 = 2/3, so the held value joins the curve without a jump.
    if (x < -I)
        return -2.0 / 3.0 * O;
    if (x > I)
        return 2.0 / 3.0 * O;
    const double u = x / I;
    return O * (u - u * u * u / 3.0);
}

}  // namespace

TEST(LimiterCubicGui, ScalesStoreAtOnceAndTheCurveFollowsTheClosedForm)
{
    tTovixAlgCoreCommonLimiterCubic* ps = TovixAlgCoreCommonLimiterCubicInit(nullptr, 64, 1, 48000.0f);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCubicLimiter tab(ps, nullptr, nullptr);
        tab.show();
        EXPECT_EQ(ps->fMaxInputScale, 1.0f);
        EXPECT_DOUBLE_EQ(tab.inputScaleBox()->minimum(), 0.3);
        EXPECT_DOUBLE_EQ(tab.outputScaleBox()->minimum(), 0.0);

        struct Case
        {
            const char* box;  // "in" or "out"
            double dValue;
            float I, O;       // scales afterwards
            int iSaturated;   // int(2 / d), d = 2 (I + 2) / 65
        };
        const Case cases[] = {
            {nullptr, 0.0, 1.0f, 1.0f, 21},  // as built
            {"in", 2.5, 2.5f, 1.0f, 14},
            {"out", 0.5, 2.5f, 0.5f, 14},
            {"in", 10.0, 10.0f, 0.5f, 5},
            {"in", 0.3, 0.3f, 0.5f, 28},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "I " << c.I << " O " << c.O);
            // The first row has no box and checks the curve drawn by the constructor, before any
            // scale was changed.
            if (c.box != nullptr)
                (std::string(c.box) == "in" ? tab.inputScaleBox() : tab.outputScaleBox())->setValue(c.dValue);
            EXPECT_FLOAT_EQ(ps->fMaxInputScale, c.I);
            EXPECT_FLOAT_EQ(ps->fMaxOutputScale, c.O);
            EXPECT_EQ(tab.saturatedPointsPerEnd(), c.iSaturated);
            const double d = 2.0 * (c.I + 2.0) / 65.0;
            TovixStaticPlotVector* pPlot = tab.curvePlot();
            for (int k = 0; k < 66; ++k)
            {
                // 66 points span 65 steps, so k = 65 lands on +(I + 2).
                const double x = -(c.I + 2.0) + k * d;
                EXPECT_NEAR(pPlot->getXDataOfCurve(0, k), x, 1e-5) << k;
                EXPECT_NEAR(pPlot->getYDataOfCurve(0, k), cubicCurve(x, c.I, c.O), 1e-6) << k;
                // The ends lie in saturation.
                if (k < c.iSaturated)
                {
                    // Exact comparison is possible here because a saturated point is a constant
                    // that depends on O alone, not a value of the cubic.
                    EXPECT_EQ(tab.curveY()[k], -2.0f / 3.0f * c.O);
                }
                if (k >= 66 - c.iSaturated)
                {
                    EXPECT_EQ(tab.curveY()[k], 2.0f / 3.0f * c.O);
                }
            }
        }
    }
    TovixAlgCoreCommonLimiterCubicFree(ps);
}

}  // namespace gui_common_limiter_cubic_test
