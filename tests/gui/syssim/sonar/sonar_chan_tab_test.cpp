// The sonar simulation's channel page and its ray-tracing pages, offscreen,
// on a ray-traced channel made by the real init: a table of parameter
// changes made while processing stands still (derived sizes against their
// closed forms, which plot was rebuilt and with how many curves and
// points), a value the tracer cannot use restoring the former value and
// buffers, the processing hooks taking the fourteen controls away (and a
// rebuild asked for meanwhile refused), the refresh drawing synthetic plot
// views, the wall styles, the block diagram, the layout check and the
// review picture.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

#include <qwt_plot_curve.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/runtime/config.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core_root_fixture.h"
#include "sonar_sim_fixture.h"
#include "gui/syssim/sonar/sonar_chan_tab.h"
#include "gui/syssim/sonar/sonar_env_tab.h"
#include "gui/syssim/sonar/sonar_ray_tracing_tab.h"
#include "gui/syssim/sonar/sonar_tab.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_syssim_sonar_sonar_chan_tab_test {

namespace
{

typedef tTovixAlgCoreSyssimSonar tSonar;
typedef tTovixAlgCoreSyssimSonarRayTracing tRay;
typedef TabAlgstructSyssimSonarChanFreqRespRayTracing tRayTab;

const float kX = 60.0f, kY = 50.0f, kZ = 40.0f;
const std::string kRayTraced =
    "SonarSimWavereaderEnabled = 0\n"
    "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\nSonarSimEnvEnvironmentalSizeZ[m] = 40\n"
    "SonarSimEnvSoundProfileType = 0\n"
    "SonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
    "SonarSimChanRespRayTracTrTTMaximumrangestepsize[m] = 20\n"
    "SonarSimChanRespRayTracTTRMaximumrangestepsize[m] = 20\n"
    "SonarSimChanRespRayTracTrTRMaximumrangestepsize[m] = 20\n";

class SonarChanTabTest : public SonarSimTest
{
};

// Sets control k of the page as the user would.
void setControl(tRayTab* pTab, int k, double dValue)
{
    QWidget* p = pTab->parameterControls()[k];
    if (QSpinBox* pi = qobject_cast<QSpinBox*>(p))
        pi->setValue(static_cast<int>(dValue));
    else
        qobject_cast<QDoubleSpinBox*>(p)->setValue(dValue);
}

// The derived sizes from the closed forms, in double precision.
struct Sizes
{
    int iStepsXY, iStepsRZ, iAngles, iPolar;
};
Sizes expectedSizes(const tRay* ps)
{
    const double dXY = std::sqrt(double(kX) * kX + double(kY) * kY);
    const double dXYZ = std::sqrt(dXY * dXY + double(kZ) * kZ);
    return {int(std::trunc((ps->iOrderAzimuth + 2) * dXY / double(ps->fMaxRangeStepSize))),
            int(std::trunc((ps->iOrderPolar + ps->iOrderAzimuth + 2) * dXYZ / double(ps->fMinRangeStepSize))),
            int(std::round(double(ps->fMaxAzimuthAngle - ps->fMinAzimuthAngle) / double(ps->fAzimuthAngleStep))),
            int(std::round(double(ps->fMaxPolarAngle - ps->fMinPolarAngle) / double(ps->fPolarAngleStep))) + 1};
}

struct ChangeCase
{
    const char* pcName;
    int iControl;
    double dValue;
    bool bXy, bRz;  // rebuilt
    std::function<bool(const tRay*)> stored;
};

// Every change made while processing stands still: the value stored, the
// derived sizes as their closed forms give them, the plots it affects built
// anew with those sizes (the others kept), the angle grids refilled.
TEST_F(SonarChanTabTest, ParameterChangesRebuildTheirPlots)
{
    const double d = 3.14159265358979323846 / 180.0;
    const ChangeCase cases[] = {
        {"Order azimuth", 7, 3, true, true, [](const tRay* p) { return p->iOrderAzimuth == 3; }},
        {"Max range step", 0, 25, true, false, [](const tRay* p) { return p->fMaxRangeStepSize == 25.0f; }},
        {"Min range step", 1, 7, false, true, [](const tRay* p) { return p->fMinRangeStepSize == 7.0f; }},
        {"Azimuth step", 5, 2.5, true, false,
         [d](const tRay* p) { return p->fAzimuthAngleStep == static_cast<T_FLOAT>(2.5 * d); }},
        {"Min azimuth", 4, 90, true, false,
         [d](const tRay* p) { return p->fMinAzimuthAngle == static_cast<T_FLOAT>(90 * d); }},
        {"Azimuth eigenrays", 6, 7, true, false, [](const tRay* p) { return p->iMaxNumAzimuthEigenrays == 7; }},
        {"Polar step", 10, 0.5, false, true,
         [d](const tRay* p) { return p->fPolarAngleStep == static_cast<T_FLOAT>(0.5 * d); }},
        {"Max polar", 8, 5, false, true, [d](const tRay* p) { return p->fMaxPolarAngle == static_cast<T_FLOAT>(5 * d); }},
        {"Polar eigenrays", 12, 9, false, true, [](const tRay* p) { return p->iMaxNumPolarEigenrays == 9; }},
        {"Order polar", 13, 2, false, true, [](const tRay* p) { return p->iOrderPolar == 2; }},
        {"Gradient", 2, 0.05, false, false,
         [](const tRay* p) { return p->fMaxSoundSpeedGradient == static_cast<T_FLOAT>(0.05); }},
        {"Spreading-loss step", 11, 0.0003, false, false,
         [d](const tRay* p) { return p->fPolarAngleStepSpreadingLoss == static_cast<T_FLOAT>(0.0003 * d); }},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tSonar* ps = init(kRayTraced);
        ASSERT_NE(ps, nullptr);
        TabAlgstructSyssimSonarChanFreqResp tab(ps->psChannelSim, nullptr, nullptr);
        tRayTab* pPage = tab.rayTracingTab(2);
        ASSERT_NE(pPage, nullptr);
        tRay* r = ps->psChannelSim->psRayTracTrTR;
        QPointer<TovixStaticPlotVector> pXy = pPage->xyPlot(), pRz = pPage->rzPlot();
        setControl(pPage, c.iControl, c.dValue);
        EXPECT_TRUE(c.stored(r));
        const Sizes e = expectedSizes(r);
        EXPECT_EQ(r->iNumStepsXY, e.iStepsXY);
        EXPECT_EQ(r->iNumStepsRZ, e.iStepsRZ);
        EXPECT_EQ(r->iNumAzimuthAngles, e.iAngles);
        EXPECT_EQ(r->iNumPolarAngles, e.iPolar);
        EXPECT_EQ(pXy.isNull(), c.bXy);
        EXPECT_EQ(pRz.isNull(), c.bRz);
        EXPECT_EQ(pPage->xyPlot()->getDataSize(), r->iNumStepsXY);
        EXPECT_EQ(pPage->xyPlot()->getNumberOfCurves(), r->iNumAzimuthAngles + r->iMaxNumAzimuthEigenrays + 6);
        EXPECT_EQ(pPage->rzPlot()->getDataSize(), r->iNumStepsRZ);
        EXPECT_EQ(pPage->rzPlot()->getNumberOfCurves(), r->iNumPolarAngles + r->iMaxNumPolarEigenrays + 4);
        // The buffers hold the new sizes and the grids start at the minimum.
        EXPECT_EQ(r->iAllocStepsXY, r->iNumStepsXY);
        EXPECT_EQ(r->iAllocAngles, r->iNumAzimuthAngles);
        ASSERT_NE(r->pfInitialAzimuthAngle, nullptr);
        EXPECT_EQ(r->pfInitialAzimuthAngle[0], r->fMinAzimuthAngle);
        EXPECT_EQ(r->pfInitialPolarAngle[r->iNumPolarAngles - 1],
                  static_cast<T_FLOAT>(r->iNumPolarAngles - 1) * r->fPolarAngleStep + r->fMinPolarAngle);
        // The tracer runs on the new buffers.
        T_FLOAT* apfTx[1] = {ps->psSystem->ppfTxArrayPos[0]};
        T_FLOAT* apfRx[1] = {ps->psSystem->ppfRxArrayPos[0]};
        EXPECT_EQ(TovixAlgCoreSyssimSonarRayTracingProcess(r, apfTx, apfRx, nullptr, nullptr, 1, 1), 0);
    }
}

// A minimum azimuth at the maximum leaves no fan: the tracer refuses its
// sizes, so the former value, sizes and buffers come back, with a message,
// and the control shows the former value.
TEST_F(SonarChanTabTest, UnusableValueRestoresTheFormerBuffers)
{
    tSonar* ps = init(kRayTraced);
    ASSERT_NE(ps, nullptr);
    TabAlgstructSyssimSonarChanFreqResp tab(ps->psChannelSim, nullptr, nullptr);
    tRayTab* pPage = tab.rayTracingTab(0);
    ASSERT_NE(pPage, nullptr);
    tRay* r = ps->psChannelSim->psRayTracTrTT;
    const T_FLOAT fMin = r->fMinAzimuthAngle;
    const int iAngles = r->iNumAzimuthAngles, iSteps = r->iNumStepsXY;
    MessageCapture messages;
    setControl(pPage, 4, 360.0);
    EXPECT_TRUE(messages.contains("former value is kept", 2)) << messages.dump();
    EXPECT_EQ(r->fMinAzimuthAngle, fMin);
    EXPECT_EQ(r->iNumAzimuthAngles, iAngles);
    EXPECT_EQ(r->iNumStepsXY, iSteps);
    EXPECT_EQ(r->iAllocAngles, iAngles);
    ASSERT_NE(r->ppppppfRayTracesXY, nullptr);
    ASSERT_NE(r->pfInitialAzimuthAngle, nullptr);
    EXPECT_EQ(qobject_cast<QDoubleSpinBox*>(pPage->parameterControls()[4])->value(), 0.0);
    EXPECT_EQ(pPage->xyPlot()->getNumberOfCurves(), iAngles + r->iMaxNumAzimuthEigenrays + 6);
}

// The sonar page's start hook reaches every tracer page before it returns:
// the fourteen controls disabled, the plot switch and the selectors not; a
// rebuild asked for meanwhile is refused; the refresh timer runs at 100 ms
// until the stop hook.
TEST_F(SonarChanTabTest, ProcessingTakesTheParametersAway)
{
    tSonar* ps = init(kRayTraced);
    ASSERT_NE(ps, nullptr);
    TabAlgstructSyssimSonar sonar(ps, nullptr, nullptr);
    auto* pChan = qobject_cast<TabAlgstructSyssimSonarChanFreqResp*>(sonar.channelSimTab());
    ASSERT_NE(pChan, nullptr);
    EXPECT_EQ(pChan->refreshTimer()->interval(), 100);
    EXPECT_FALSE(pChan->refreshTimer()->isActive());
    sonar.startProcessing();
    EXPECT_TRUE(pChan->refreshTimer()->isActive());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        tRayTab* pPage = pChan->rayTracingTab(i);
        ASSERT_NE(pPage, nullptr);
        ASSERT_EQ(pPage->parameterControls().size(), 14);
        for (QWidget* p : pPage->parameterControls())
            EXPECT_FALSE(p->isEnabled());
        EXPECT_TRUE(pPage->plotEnabledBox()->isEnabled());
        EXPECT_TRUE(pPage->transmitterBox()->isEnabled());
    }
    tRay* r = ps->psChannelSim->psRayTracTTR;
    const int iOrder = r->iOrderAzimuth, iSteps = r->iNumStepsXY;
    T_FLOAT* pfBuffer = r->ppppppfRayTracesXY;
    MessageCapture messages;
    pChan->rayTracingTab(1)->setOrderAz(iOrder + 2);
    EXPECT_TRUE(messages.contains("cannot change while processing runs", 2)) << messages.dump();
    EXPECT_EQ(r->iOrderAzimuth, iOrder);
    EXPECT_EQ(r->iNumStepsXY, iSteps);
    EXPECT_EQ(r->ppppppfRayTracesXY, pfBuffer);
    EXPECT_EQ(qobject_cast<QSpinBox*>(pChan->rayTracingTab(1)->parameterControls()[7])->value(), iOrder);

    sonar.stopProcessing();
    EXPECT_FALSE(pChan->refreshTimer()->isActive());
    for (QWidget* p : pChan->rayTracingTab(1)->parameterControls())
        EXPECT_TRUE(p->isEnabled());

    // The environment page's north wall reaches the tracers' xy plots
    // through the sonar page.
    auto* pEnv = qobject_cast<TabAlgstructSyssimSonarEnv*>(sonar.environmentTab());
    ASSERT_NE(pEnv, nullptr);
    const tRay* r0 = ps->psChannelSim->psRayTracTrTT;
    const int iNorth = r0->iNumAzimuthAngles + r0->iMaxNumAzimuthEigenrays;
    ASSERT_EQ(ps->psEnvironment->bNorthwallenabled, 1);
    EXPECT_EQ(pChan->rayTracingTab(0)->xyPlot()->curve(iNorth)->pen().style(), Qt::SolidLine);
    pEnv->boundaryBox(TabAlgstructSyssimSonarEnv::NorthWall)->click();
    EXPECT_EQ(ps->psEnvironment->bNorthwallenabled, 0);
    EXPECT_NE(pChan->rayTracingTab(0)->xyPlot()->curve(iNorth)->pen().style(), Qt::SolidLine);
}

// Synthetic plot views: known rows in the plot slot of pair (0, 0); the
// refresh draws them on the tracers whose plot switch is on and leaves the
// others; a wall switch reaches only those too.
TEST_F(SonarChanTabTest, RefreshDrawsThePlotViews)
{
    tSonar* ps = init(kRayTraced);
    ASSERT_NE(ps, nullptr);
    TabAlgstructSyssimSonarChanFreqResp tab(ps->psChannelSim, nullptr, nullptr);
    tRay* const apsTracers[3] = {ps->psChannelSim->psRayTracTrTT, ps->psChannelSim->psRayTracTTR,
                                 ps->psChannelSim->psRayTracTrTR};
    apsTracers[1]->bEnableRayTracesPlot = 0;
    for (int t = 0; t < 3; ++t)
    {
        tRay* r = apsTracers[t];
        uint32_t uSequence = 0;
        const int iSlot = TovixAlgCoreSyssimSonarRayTracingPlotSlot(r, &uSequence);
        const int n = r->iNumStepsXY, m = r->iNumStepsRZ;
        for (int k = 0; k < r->iNumAzimuthAngles; ++k)
            for (int s = 0; s < n; ++s)
            {
                r->ppppppfRayTracesXY[TovixAlgCoreSyssimSonarRayTracingIndexXY(r, iSlot, 0, 0, k, 0, false) + s] =
                    float(s);
                r->ppppppfRayTracesXY[TovixAlgCoreSyssimSonarRayTracingIndexXY(r, iSlot, 0, 0, k, 1, false) + s] =
                    float(k) + 0.5f * float(s) + float(t);
            }
        for (int s = 0; s < m; ++s)
        {
            r->pppppppfEigRayTracesRZ[TovixAlgCoreSyssimSonarRayTracingIndexRZ(r, iSlot, 0, 0, 0, 0, 0, true) + s] =
                2.0f * float(s);
            r->pppppppfEigRayTracesRZ[TovixAlgCoreSyssimSonarRayTracingIndexRZ(r, iSlot, 0, 0, 0, 0, 1, true) + s] =
                -float(s) - float(t);
        }
        r->pppppfMaxRange[TovixAlgCoreSyssimSonarRayTracingIndexMaxRange(r, iSlot, 0, 0, 0)] = 70.0f;
    }
    tab.updateRayTraces();
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE(t);
        const tRay* r = apsTracers[t];
        TovixStaticPlotVector* pXy = tab.rayTracingTab(t)->xyPlot();
        TovixStaticPlotVector* pRz = tab.rayTracingTab(t)->rzPlot();
        const int k = r->iNumAzimuthAngles / 2, s = r->iNumStepsXY - 1;
        const bool bDrawn = t != 1;
        EXPECT_EQ(pXy->getXDataOfCurve(k, s) == float(s), bDrawn);
        EXPECT_EQ(pXy->getYDataOfCurve(k, s) == float(k) + 0.5f * float(s) + float(t), bDrawn);
        const int q = r->iNumPolarAngles, sr = r->iNumStepsRZ - 1;
        EXPECT_EQ(pRz->getXDataOfCurve(q, sr) == 2.0f * float(sr), bDrawn);
        EXPECT_EQ(pRz->getYDataOfCurve(q, sr) == -float(sr) - float(t), bDrawn);
        if (bDrawn)
        {
            // The fan's colours follow the search modes; the max-range line.
            const QColor colour = TovixAlgCoreSyssimSonarRayTracingSearchMode(r->pfInitialAzimuthAngle[k]) == 'y'
                                      ? QColor(255, 0, 0)
                                      : QColor(0, 0, 255);
            EXPECT_EQ(pXy->curve(k)->pen().color(), colour);
            const int iMaxLine = r->iNumPolarAngles + r->iMaxNumPolarEigenrays + 3;
            EXPECT_EQ(pRz->getXDataOfCurve(iMaxLine, 0), 70.0f);
        }
    }
    // The north wall off: dashed on the plotting tracers only.
    tab.updateNorthWall(false);
    for (int t = 0; t < 3; ++t)
    {
        const tRay* r = apsTracers[t];
        const int iNorth = r->iNumAzimuthAngles + r->iMaxNumAzimuthEigenrays;
        EXPECT_EQ(tab.rayTracingTab(t)->xyPlot()->curve(iNorth)->pen().style() == Qt::SolidLine, t == 1) << t;
    }
    tab.updateNorthWall(true);
    const int iNorth0 = apsTracers[0]->iNumAzimuthAngles + apsTracers[0]->iMaxNumAzimuthEigenrays;
    EXPECT_EQ(tab.rayTracingTab(0)->xyPlot()->curve(iNorth0)->pen().style(), Qt::SolidLine);

    // The plot switch hides every curve and stops the tracer's recording.
    tab.rayTracingTab(0)->plotEnabledBox()->setChecked(false);
    EXPECT_EQ(apsTracers[0]->bEnableRayTracesPlot, 0);
    EXPECT_FALSE(tab.rayTracingTab(0)->xyPlot()->curveIsVisible(0));
    EXPECT_FALSE(tab.rayTracingTab(0)->rzPlot()->curveIsVisible(0));
}

// The diagram: blocks enabled by the tracers and the simple model, the
// target-to-receiver convolution never; tracers off: only "Main" and "Main
// convolution".  The layout check and the review pictures.
TEST_F(SonarChanTabTest, DiagramAndLayout)
{
    {
        tSonar* ps = init(kRayTraced);
        ASSERT_NE(ps, nullptr);
        TabAlgstructSyssimSonarChanFreqResp tab(ps->psChannelSim, nullptr, nullptr);
        std::vector<std::string> titles;
        for (int i = 0; i < tab.tabs()->count(); ++i)
            titles.push_back(tab.tabs()->tabText(i).toStdString());
        EXPECT_EQ(titles, (std::vector<std::string>{"Main", "Main convolution", "Ray tracing transmitter to target",
                                                    "Ray tracing target to receiver",
                                                    "Ray tracing transmitter to receiver"}));
        const auto& buttons = tab.overview()->pushButtons();
        ASSERT_EQ(buttons.size(), 7u);
        const bool abEnabled[7] = {true, false, true, true, true, false, true};
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(buttons[i]->isEnabled(), abEnabled[i]) << i;
        for (const QSize& size : {QSize(1100, 700), QSize(1600, 900)})
        {
            // The diagram's labels stand a line apart in its grid, as on the
            // other block diagrams.
            const QStringList diagram = overviewFaultsAt(&tab, size.width(), size.height());
            EXPECT_TRUE(diagram.isEmpty()) << size.width() << ": " << diagram.join(QStringLiteral("; ")).toStdString();
            const QStringList faults = layoutFaultsAt(tab.rayTracingTab(2), size.width(), size.height());
            EXPECT_TRUE(faults.isEmpty()) << size.width() << ": " << faults.join(QStringLiteral("; ")).toStdString();
            tab.grab().save(reviewPicture(QStringLiteral("sonar_sim_channel_%1.png").arg(size.width())));
            tab.rayTracingTab(2)->grab().save(
                reviewPicture(QStringLiteral("sonar_sim_ray_tracing_%1.png").arg(size.width())));
        }
    }
    tSonar* ps = init("SonarSimWavereaderEnabled = 0\nSonarSimEnvEnvironmentalSizeX[m] = 60\n"
                      "SonarSimChanRespRayTracingtransmittertotargetEnabled = 0\n"
                      "SonarSimChanRespRayTracingtargettoreceiverEnabled = 0\n"
                      "SonarSimChanRespRayTracingtransmittertoreceiverEnabled = 0\n");
    ASSERT_NE(ps, nullptr);
    TabAlgstructSyssimSonarChanFreqResp tab(ps->psChannelSim, nullptr, nullptr);
    EXPECT_EQ(tab.tabs()->count(), 2);
    const auto& buttons = tab.overview()->pushButtons();
    ASSERT_EQ(buttons.size(), 7u);
    const bool abEnabled[7] = {true, false, false, false, false, true, true};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(buttons[i]->isEnabled(), abEnabled[i]) << i;
    tab.startProcessing();
    tab.updateRayTraces();
    tab.stopProcessing();
}

}  // namespace

}  // namespace gui_syssim_sonar_sonar_chan_tab_test
