/*
 * Builds a page of spin boxes showing the ray tracer's parameters beside two plots, one seen from
 * above and one along range and depth, that draw from the tracer's own buffers. Most edits go
 * through rebuild, which frees the buffers, recomputes the sizes, allocates again and recreates
 * the affected plots; two values are stored directly because they take no rebuild. A refresh picks
 * one buffer slot and one transmitter and receiver pair, turns them into offsets and passes the
 * curves to the plot. Each plot addresses its curves by number, so the build, refresh and style
 * methods must agree on one curve order. The order of the boxes in m_controls is shared in the
 * same way between the constructor and showControlValues.
 */
#include "gui/syssim/sonar/sonar_ray_tracing_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "gui/syssim/sonar/sonar_page_frame.h"
#include "plotter/static_plot_vector.h"

namespace
{

// Radians in one degree: dividing by it gives degrees, multiplying gives radians.
const double kRayDegree = 3.14159265358979323846 / 180.0;
// Marks the selected azimuth eigenray in the xy-plane and also colours the rays of the Rz-plane,
// which belong to that same eigenray.
const QColor kRayEigenColour(102, 0, 204);

// Offsets of the wall curves behind the rays and eigenrays. They must follow the row order of the
// coordinate tables in buildXyPlot.
enum
{
    kWallNorth = 0,
    kWallSouth = 1,
    kWallWest = 2,
    kWallEast = 3
};

// The plot replots once when the batch of curve changes is done, not after
// each one (a refresh changes hundreds of curves).
class RayBatch
{
public:
    // The former setting is remembered, so a plot whose automatic replot was already off stays
    // that way afterwards.
    explicit RayBatch(TovixStaticPlotVector* pPlot) : m_pPlot(pPlot), m_bAuto(pPlot->autoReplot())
    {
        m_pPlot->setAutoReplot(false);
    }
    // Runs on every way out of the scope. The replot is explicit, so the changes appear even where
    // automatic replotting was off before.
    ~RayBatch()
    {
        m_pPlot->setAutoReplot(m_bAuto);
        m_pPlot->replot();
    }
    // A copy would restore the setting and replot a second time, so copying is ruled out.
    RayBatch(const RayBatch&) = delete;
    RayBatch& operator=(const RayBatch&) = delete;

private:
    // Not owned; the plot must outlive the batch, so no plot may be deleted while one is open on
    // it.
    TovixStaticPlotVector* m_pPlot;
    bool m_bAuto;
};

// Widens before dividing, so the quotient is formed in double: a quarter turn of 1.5708 rad gives
// about 90.
double rayDeg(T_FLOAT fRadians)
{
    return static_cast<double>(fRadians) / kRayDegree;
}

// Not an exact inverse once a box has rounded the degrees: 0.005 rad is 0.2865 degrees, shows as
// 0.29 with two decimals and comes back as about 0.00506 rad.
T_FLOAT rayRad(double dDegrees)
{
    return static_cast<T_FLOAT>(dDegrees * kRayDegree);
}

}  // namespace

// The boxes receive their values before any signal is connected, so filling them starts no
// rebuild. The tracer and its environment must be set up already, because sizes and parameters are
// read straight away.
TabAlgstructSyssimSonarChanFreqRespRayTracing::TabAlgstructSyssimSonarChanFreqRespRayTracing(
    tTovixAlgCoreSyssimSonarRayTracing* psTracer, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_overview.html")),
      m_ps(psTracer)
{
    tTovixAlgCoreSyssimSonarRayTracing* ps = m_ps;
    const T_FLOAT* pfSize = ps->psEnvironment->pfEnvSize;
    QHBoxLayout* pContentLayout = sonarPageFrame(this, &m_pScroll, &m_pContent);
    QWidget* pLeft = new QWidget(m_pContent);
    QVBoxLayout* pLeftLayout = new QVBoxLayout(pLeft);
    pLeftLayout->setContentsMargins(0, 0, 0, 0);
    pContentLayout->addWidget(pLeft);
    QWidget* pRight = new QWidget(m_pContent);
    QVBoxLayout* pRightLayout = new QVBoxLayout(pRight);
    pRightLayout->setContentsMargins(0, 0, 0, 0);
    pContentLayout->addWidget(pRight, 1);

    // Returns the grid rather than the box; the helpers below get back to the box through the
    // grid's parentWidget().
    auto group = [&](const QString& title) {
        QGroupBox* p = new QGroupBox(title, pLeft);
        pLeftLayout->addWidget(p);
        return new QGridLayout(p);
    };
    // Each call also appends to m_controls, so the sequence of intBox and doubleBox calls fixes
    // the index under which showControlValues finds a box.
    auto intBox = [&](QGridLayout* g, const QString& label, int iMin, int iMax, int iValue) {
        QWidget* pBox = g->parentWidget();
        // An empty QGridLayout already reports one row, so the first entry lands in row 1 and
        // later ones follow below it.
        const int iRow = g->rowCount();
        g->addWidget(new QLabel(label, pBox), iRow, 0);
        QSpinBox* p = new QSpinBox(pBox);
        // The range comes before the value, since a spin box clamps to its current range. A tracer
        // value outside the range is shown clamped while the tracer keeps its own.
        p->setRange(iMin, iMax);
        p->setValue(iValue);
        g->addWidget(p, iRow, 1);
        m_controls.append(p);
        return p;
    };
    auto doubleBox = [&](QGridLayout* g, const QString& label, double dMin, double dMax, double dStep, int iDecimals,
                         double dValue) {
        QWidget* pBox = g->parentWidget();
        const int iRow = g->rowCount();
        g->addWidget(new QLabel(label, pBox), iRow, 0);
        QDoubleSpinBox* p = new QDoubleSpinBox(pBox);
        // Decimals must come first: Qt rounds range and value to the current precision, and with
        // the default of two decimals a minimum of 0.0001 would become 0.
        p->setDecimals(iDecimals);
        p->setRange(dMin, dMax);
        p->setSingleStep(dStep);
        p->setValue(dValue);
        g->addWidget(p, iRow, 1);
        m_controls.append(p);
        return p;
    };
    const int iLargest = static_cast<int>(std::max({pfSize[0], pfSize[1], pfSize[2]}));
    QGridLayout* g = group(tr("Step size parameters"));
    // The upper limit is half the largest extent: 1000 x 800 x 100 allows up to 500. An extent
    // below 2 would halve to 0, so the limit is held at 1, the lower end of the range.
    QSpinBox* pMaxRange = intBox(g, tr("Maximum range step size [m]: "), 1, std::max(1, iLargest / 2),
                                 static_cast<int>(ps->fMaxRangeStepSize));
    QSpinBox* pMinRange = intBox(g, tr("Minimum range step size [m]: "), 1, 50, static_cast<int>(ps->fMinRangeStepSize));
    QDoubleSpinBox* pGrad = doubleBox(g, tr("Maximum sound speed gradient: "), 0.0, 0.1, 0.0001, 4,
                                      static_cast<double>(ps->fMaxSoundSpeedGradient));
    g = group(tr("Ray tracing parameters in xy-plane"));
    QDoubleSpinBox* pMaxAz =
        doubleBox(g, tr("Maximum initial azimuth angle [deg]: "), 0.0, 360.0, 0.1, 2, rayDeg(ps->fMaxAzimuthAngle));
    QDoubleSpinBox* pMinAz =
        doubleBox(g, tr("Minimum initial azimuth angle [deg]: "), 0.0, 360.0, 0.1, 2, rayDeg(ps->fMinAzimuthAngle));
    QDoubleSpinBox* pAzStep =
        doubleBox(g, tr("Azimuth angle step size [deg]: "), 0.1, 180.0, 0.1, 2, rayDeg(ps->fAzimuthAngleStep));
    QSpinBox* pAzEig = intBox(g, tr("Max number of azimuth eigenrays: "), 1, 50, ps->iMaxNumAzimuthEigenrays);
    QSpinBox* pOrderAz = intBox(g, tr("Order azimuth: "), 1, 50, ps->iOrderAzimuth);
    g = group(tr("Ray tracing parameters in Rz-plane"));
    QDoubleSpinBox* pMaxPol =
        doubleBox(g, tr("Maximum initial polar angle [deg]: "), -180.0, 180.0, 0.1, 2, rayDeg(ps->fMaxPolarAngle));
    QDoubleSpinBox* pMinPol =
        doubleBox(g, tr("Minimum initial polar angle [deg]: "), -180.0, 180.0, 0.1, 2, rayDeg(ps->fMinPolarAngle));
    QDoubleSpinBox* pPolStep =
        doubleBox(g, tr("Polar angle step size [deg]: "), 0.1, 10.0, 0.1, 2, rayDeg(ps->fPolarAngleStep));
    QDoubleSpinBox* pSpr = doubleBox(g, tr("Polar angle step size for spr. loss [deg]: "), 0.0001, 10.0, 0.0001, 4,
                                     rayDeg(ps->fPolarAngleStepSpreadingLoss));
    QSpinBox* pPolEig = intBox(g, tr("Max number of polar eigenrays: "), 1, 50, ps->iMaxNumPolarEigenrays);
    QSpinBox* pOrderPol = intBox(g, tr("Order polar: "), 1, 50, ps->iOrderPolar);

    // The widgets of this group stay out of m_controls, so disableControls leaves them usable
    // while processing runs.
    g = group(tr("Plot control"));
    QWidget* pPlotBox = g->parentWidget();
    m_pEnablePlotLabel = new QLabel(tr("Enable plot:\t"), pPlotBox);
    g->addWidget(m_pEnablePlotLabel, 0, 0);
    m_pEnablePlot = new QCheckBox(pPlotBox);
    m_pEnablePlot->setChecked(ps->bEnableRayTracesPlot != 0);
    g->addWidget(m_pEnablePlot, 0, 1);
    // Selectors count from zero. A count of 0 would give a maximum of -1, which is raised to 0 to
    // keep the range valid.
    auto selector = [&](const QString& label, int iRow, int iMax) {
        g->addWidget(new QLabel(label, pPlotBox), iRow, 0);
        QSpinBox* p = new QSpinBox(pPlotBox);
        p->setRange(0, std::max(0, iMax));
        p->setValue(0);
        g->addWidget(p, iRow, 1);
        return p;
    };
    m_pTransmitter = selector(tr("Transmitter: "), 1, ps->iCurrNumTrans - 1);
    m_pReceiver = selector(tr("Receiver: "), 2, ps->iCurrNumRec - 1);
    // Starts with the single choice 0; updateRayTracesXy widens the range to the eigenrays found.
    m_pAzEig = selector(tr("Az. eigenray: "), 3, 0);
    pLeftLayout->addStretch(1);

    QGroupBox* pXy = new QGroupBox(tr("Ray traces in the xy-plane"), pRight);
    m_pXyLayout = new QGridLayout(pXy);
    QGroupBox* pRz = new QGroupBox(tr("Ray traces in the Rz-plane"), pRight);
    m_pRzLayout = new QGridLayout(pRz);
    pRightLayout->addWidget(pXy, 1);
    pRightLayout->addWidget(pRz, 1);
    // Both builders end with a refresh that reads the three selectors, so these must exist by now.
    // The xy plot goes first because its refresh sets the range of the eigenray selector that the
    // Rz plot reads.
    buildXyPlot();
    buildRzPlot();
    sonarPageFrameDone(m_pScroll, m_pContent);

    // From here on a user's edit reaches its setter, and through it the tracer.
    connect(pMaxRange, QOverload<int>::of(&QSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxRangeStepSize);
    connect(pMinRange, QOverload<int>::of(&QSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMinRangeStepSize);
    connect(pGrad, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxSoundSpeedGrad);
    connect(pMaxAz, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxAzAngle);
    connect(pMinAz, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMinAzAngle);
    connect(pAzStep, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setAzAngleStepSize);
    connect(pAzEig, QOverload<int>::of(&QSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxNumAzEig);
    connect(pOrderAz, QOverload<int>::of(&QSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setOrderAz);
    connect(pMaxPol, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxPolAngle);
    connect(pMinPol, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMinPolAngle);
    connect(pPolStep, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setPolAngleStepSize);
    connect(pSpr, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setPolAngleStepSizeForSprLoss);
    connect(pPolEig, QOverload<int>::of(&QSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxNumPolEig);
    connect(pOrderPol, QOverload<int>::of(&QSpinBox::valueChanged), this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::setOrderPol);
    connect(m_pEnablePlot, &QCheckBox::toggled, this, &TabAlgstructSyssimSonarChanFreqRespRayTracing::updatePlotEnabled);
}

// The child widgets go with their Qt parents; the tracer is not freed here.
TabAlgstructSyssimSonarChanFreqRespRayTracing::~TabAlgstructSyssimSonarChanFreqRespRayTracing() = default;

// ---------------------------------------------------------------- plots

void TabAlgstructSyssimSonarChanFreqRespRayTracing::buildXyPlot()
{
    const tTovixAlgCoreSyssimSonarRayTracing* ps = m_ps;
    const T_FLOAT* pfSize = ps->psEnvironment->pfEnvSize;
    const int a = ps->iNumAzimuthAngles, e = ps->iMaxNumAzimuthEigenrays;
    // Created without a parent; adding it to the layout below gives it the group box as parent.
    // The curve count is fixed here, which is why a change of a or e needs a new plot.
    m_pXyPlot = new TovixStaticPlotVector(nullptr, 0.0f, pfSize[0], ps->iNumStepsXY, a + e + 6, 2, false, false);
    m_pXyPlot->setXLimits(0.0f, pfSize[0]);
    m_pXyPlot->setYLimits(0.0f, pfSize[1]);
    m_pXyPlot->setXLabel(QStringLiteral("X"));
    m_pXyPlot->setYLabel(QStringLiteral("Y"));
    m_pXyPlot->setXDataVector(0.0f, 1.0f, 0);
    // The walls: north y = Y, south y = 0, west x = 0, east x = X.
    T_FLOAT afX[4][2] = {{0.0f, pfSize[0]}, {0.0f, pfSize[0]}, {0.0f, 0.0f}, {pfSize[0], pfSize[0]}};
    T_FLOAT afY[4][2] = {{pfSize[1], pfSize[1]}, {0.0f, 0.0f}, {0.0f, pfSize[1]}, {0.0f, pfSize[1]}};
    for (int w = 0; w < 4; ++w)
        m_pXyPlot->showDataLinear(a + e + w, afY[w], afX[w], 0.0f, 1.0f, 2);
    const tTovixAlgCoreSyssimSonarEnvironment* env = ps->psEnvironment;
    // The wall styles go through m_pXyPlot, so they can be set only after the new plot has been
    // assigned.
    setNorthWallStyle(env->bNorthwallenabled != 0);
    setSouthWallStyle(env->bSouthwallenabled != 0);
    setWestWallStyle(env->bWestwallenabled != 0);
    setEastWallStyle(env->bEastwallenabled != 0);
    m_pXyPlot->setDataColor(a + e + 4, QColor(0, 0, 250), 1);
    m_pXyPlot->setDataColor(a + e + 5, QColor(255, 0, 0), 1);
    m_pXyLayout->addWidget(m_pXyPlot, 0, 0);
    // Fills the new plot at once from whatever buffers exist, so a rebuilt plot does not wait for
    // the next refresh to show its rays.
    updateRayTracesXy();
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::buildRzPlot()
{
    const tTovixAlgCoreSyssimSonarRayTracing* ps = m_ps;
    const T_FLOAT* pfSize = ps->psEnvironment->pfEnvSize;
    const int p = ps->iNumPolarAngles, q = ps->iMaxNumPolarEigenrays;
    m_pRzPlot = new TovixStaticPlotVector(nullptr, 0.0f, pfSize[0], ps->iNumStepsRZ, p + q + 4, 1, false, false);
    // Depth is drawn downwards as negative values: a depth of 100 gives an axis from -100 to 0.
    // The range axis is left to the refresh, which knows how far the rays reach.
    m_pRzPlot->setYLimits(-pfSize[2], 0.0f);
    m_pRzPlot->setXLabel(QStringLiteral("R"));
    m_pRzPlot->setYLabel(QStringLiteral("Z"));
    m_pRzPlot->setXDataVector(0.0f, 1.0f, 0);
    // These colours are set once, unlike in the xy plot, where search mode and selection can
    // change them at each refresh.
    for (int k = 0; k < p; ++k)
        m_pRzPlot->setDataColor(k, kRayEigenColour);
    for (int k = p; k < p + q; ++k)
    {
        m_pRzPlot->setDataColor(k, QColor(0, 255, 0));
        m_pRzPlot->setLinieWidth(k, 2);
    }
    m_pRzPlot->setDataColor(p + q, QColor(0, 0, 255));
    m_pRzPlot->setLinieWidth(p + q, 2);
    m_pRzPlot->setDataColor(p + q + 1, QColor(153, 76, 0));
    m_pRzPlot->setLinieWidth(p + q + 1, 2);
    m_pRzPlot->setDataColor(p + q + 2, QColor(0, 0, 250), 1);
    m_pRzPlot->setDataColor(p + q + 3, QColor(255, 0, 0), 1);
    m_pRzLayout->addWidget(m_pRzPlot, 0, 0);
    updateRayTracesRz();
}

// Returns the buffer slot to draw and the chosen pair. The selectors got their ranges when the
// page was built, so the choice is limited again to what is allocated: with 2 transmitters
// allocated, a selected 3 becomes 1. A refresh calls this once and uses the one slot for all its
// curves.
int TabAlgstructSyssimSonarChanFreqRespRayTracing::selectedSlot(int* piTrans, int* piRec) const
{
    uint32_t uSequence = 0;
    const int iSlot = TovixAlgCoreSyssimSonarRayTracingPlotSlot(m_ps, &uSequence);
    *piTrans = std::min(m_pTransmitter->value(), std::max(0, m_ps->iAllocTrans - 1));
    *piRec = std::min(m_pReceiver->value(), std::max(0, m_ps->iAllocRec - 1));
    return iSlot;
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::updateRayTracesXy()
{
    const tTovixAlgCoreSyssimSonarRayTracing* ps = m_ps;
    // Without a plot or trace buffers there is nothing to draw, and the plot keeps its present
    // content.
    if (m_pXyPlot == nullptr || ps->ppppppfRayTracesXY == nullptr || ps->ppppppfEigRayTracesXY == nullptr)
        return;
    const int a = ps->iNumAzimuthAngles, e = ps->iMaxNumAzimuthEigenrays, n = ps->iNumStepsXY;
    int i = 0, j = 0;
    const int iSlot = selectedSlot(&i, &j);
    // Opened after the early return, so a refresh that does nothing also replots nothing. It lives
    // to the end of the method and so covers the visibility loop too.
    const RayBatch batch(m_pXyPlot);
    {
        // Lowering the maximum can change the value and emit valueChanged; blocking keeps the
        // refresh from setting off the selector's listeners.
        const QSignalBlocker block(m_pAzEig);
        const int iValue = m_pAzEig->value();
        // Limited by the eigenrays found as well as by the room for them: 3 found with room for 5
        // gives a maximum of 2, and a former choice of 4 drops to 2. None found leaves only 0.
        m_pAzEig->setMaximum(std::max(0, std::min(ps->iNumAzimuthEigenrays, e) - 1));
        m_pAzEig->setValue(iValue);
    }
    for (int k = 0; k < a; ++k)
    {
        // Offsets into one flat buffer: component 0 is x, component 1 is y, each a run of n
        // points. The last argument chooses between the ray and the eigenray layout and must match
        // the buffer it is added to.
        const long x = TovixAlgCoreSyssimSonarRayTracingIndexXY(ps, iSlot, i, j, k, 0, false);
        const long y = TovixAlgCoreSyssimSonarRayTracingIndexXY(ps, iSlot, i, j, k, 1, false);
        // Rays searched in mode 'y' are red and the others blue; without an angle table all are
        // blue.
        const bool bModeY = ps->pfInitialAzimuthAngle != nullptr &&
                            TovixAlgCoreSyssimSonarRayTracingSearchMode(ps->pfInitialAzimuthAngle[k]) == 'y';
        m_pXyPlot->setDataColor(k, bModeY ? QColor(255, 0, 0) : QColor(0, 0, 255));
        m_pXyPlot->showDataLinear(k, ps->ppppppfRayTracesXY + y, ps->ppppppfRayTracesXY + x, 0.0f, 1.0f, n);
    }
    // Colour and width are set for every eigenray each time, so the one selected before loses its
    // emphasis when the selection moves.
    for (int k = 0; k < e; ++k)
    {
        const long x = TovixAlgCoreSyssimSonarRayTracingIndexXY(ps, iSlot, i, j, k, 0, true);
        const long y = TovixAlgCoreSyssimSonarRayTracingIndexXY(ps, iSlot, i, j, k, 1, true);
        const bool bSelected = k == m_pAzEig->value();
        m_pXyPlot->setDataColor(a + k, bSelected ? kRayEigenColour : QColor(0, 255, 0));
        m_pXyPlot->setLinieWidth(a + k, bSelected ? 2 : 1);
        m_pXyPlot->showDataLinear(a + k, ps->ppppppfEigRayTracesXY + y, ps->ppppppfEigRayTracesXY + x, 0.0f, 1.0f, n);
    }
    // The selected receiver's lines and marker.
    if (ps->ppfPosRec != nullptr)
    {
        // A receiver at (300, 200) in a 1000 x 800 area gets a horizontal line from (0, 200) to
        // (1000, 200) and a vertical one from (300, 0) to (300, 800).
        const T_FLOAT* pfSize = ps->psEnvironment->pfEnvSize;
        const T_FLOAT* pfRec = ps->ppfPosRec[j];
        T_FLOAT afH[2] = {pfRec[1], pfRec[1]}, afHx[2] = {0.0f, pfSize[0]};
        T_FLOAT afV[2] = {0.0f, pfSize[1]}, afVx[2] = {pfRec[0], pfRec[0]};
        m_pXyPlot->showDataLinear(a + e + 4, afH, afHx, 0.0f, 1.0f, 2);
        m_pXyPlot->showDataLinear(a + e + 5, afV, afVx, 0.0f, 1.0f, 2);
        // The marker takes y before x, the same order as the curve data.
        m_pXyPlot->SetDataMarker(0, 0, pfRec[1], pfRec[0]);
    }
    // Applied to all curves, walls included, so a plot recreated by rebuild also follows the
    // current plot switch.
    const bool bShow = ps->bEnableRayTracesPlot != 0;
    for (int k = 0; k < m_pXyPlot->getNumberOfCurves(); ++k)
        m_pXyPlot->setDataVisible(k, bShow);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::updateRayTracesRz()
{
    const tTovixAlgCoreSyssimSonarRayTracing* ps = m_ps;
    // The range table is needed as well, since the axis limit and the receiver's range come from
    // it.
    if (m_pRzPlot == nullptr || ps->pppppppfRayTracesRZ == nullptr || ps->pppppppfEigRayTracesRZ == nullptr ||
        ps->pppppfMaxRange == nullptr)
        return;
    const int p = ps->iNumPolarAngles, q = ps->iMaxNumPolarEigenrays, n = ps->iNumStepsRZ;
    int i = 0, j = 0;
    const int iSlot = selectedSlot(&i, &j);
    const RayBatch batch(m_pRzPlot);
    // The selector was last limited by an xy refresh, and rebuild creates the Rz plot before the
    // xy plot, so its value is bounded here by the buffer's own dimension: with room for 3
    // eigenrays, 4 becomes 2.
    const int az = std::min(m_pAzEig->value(), ps->iMaxNumAzimuthEigenrays - 1);
    for (int k = 0; k < p; ++k)
    {
        // The azimuth index is the same for every curve, so the whole plot is the vertical section
        // along one azimuth eigenray. Component 0 is the range, component 1 the height.
        const long r = TovixAlgCoreSyssimSonarRayTracingIndexRZ(ps, iSlot, i, j, az, k, 0, false);
        const long z = TovixAlgCoreSyssimSonarRayTracingIndexRZ(ps, iSlot, i, j, az, k, 1, false);
        m_pRzPlot->showDataLinear(k, ps->pppppppfRayTracesRZ + z, ps->pppppppfRayTracesRZ + r, 0.0f, 1.0f, n);
    }
    for (int k = 0; k < q; ++k)
    {
        const long r = TovixAlgCoreSyssimSonarRayTracingIndexRZ(ps, iSlot, i, j, az, k, 0, true);
        const long z = TovixAlgCoreSyssimSonarRayTracingIndexRZ(ps, iSlot, i, j, az, k, 1, true);
        m_pRzPlot->showDataLinear(p + k, ps->pppppppfEigRayTracesRZ + z, ps->pppppppfEigRayTracesRZ + r, 0.0f, 1.0f, n);
    }
    // One offset serves surface and bottom. Each block holds n ranges followed by n heights, so
    // with n = 500 the heights start at b + 500.
    const long b = TovixAlgCoreSyssimSonarRayTracingIndexBoundary(ps, iSlot, i, j, az);
    m_pRzPlot->showDataLinear(p + q, ps->ppppppfSurfaceHeightAlongAzEig + b + n, ps->ppppppfSurfaceHeightAlongAzEig + b,
                              0.0f, 1.0f, n);
    m_pRzPlot->showDataLinear(p + q + 1, ps->ppppppfBottomHeightAlongAzEig + b + n,
                              ps->ppppppfBottomHeightAlongAzEig + b, 0.0f, 1.0f, n);
    // The larger of the two ranges plus a margin of 10 ends the axis: 950 and 1200 give 1210. The
    // first entry also places the receiver's vertical line and marker.
    const T_FLOAT* pfMax = ps->pppppfMaxRange + TovixAlgCoreSyssimSonarRayTracingIndexMaxRange(ps, iSlot, i, j, az);
    const T_FLOAT fZ = ps->psEnvironment->pfEnvSize[2];
    m_pRzPlot->setXLimits(0.0f, std::max(pfMax[0], pfMax[1]) + 10.0f);
    // The receiver's depth counts downwards, hence the sign change: 40 is drawn at -40. Without
    // receiver positions the line lies at 0.
    const T_FLOAT fDepth = ps->ppfPosRec != nullptr ? ps->ppfPosRec[j][2] : 0.0f;
    T_FLOAT afH[2] = {-fDepth, -fDepth}, afHx[2] = {-10000.0f, 10000.0f};
    T_FLOAT afV[2] = {-fZ, fZ}, afVx[2] = {pfMax[0], pfMax[0]};
    m_pRzPlot->showDataLinear(p + q + 2, afH, afHx, 0.0f, 1.0f, 2);
    m_pRzPlot->showDataLinear(p + q + 3, afV, afVx, 0.0f, 1.0f, 2);
    m_pRzPlot->SetDataMarker(0, 0, -fDepth, pfMax[0]);
    const bool bShow = ps->bEnableRayTracesPlot != 0;
    for (int k = 0; k < m_pRzPlot->getNumberOfCurves(); ++k)
        m_pRzPlot->setDataVisible(k, bShow);
}

// Changes only the style of an existing curve. With 36 azimuth angles and room for 5 eigenrays,
// the east wall is curve 36 + 5 + 3 = 44. Without a plot the call has no effect; buildXyPlot reads
// the enable flags again when it makes one.
void TabAlgstructSyssimSonarChanFreqRespRayTracing::setWallStyle(int iWall, bool bEnabled)
{
    if (m_pXyPlot == nullptr)
        return;
    m_pXyPlot->setDataColor(m_ps->iNumAzimuthAngles + m_ps->iMaxNumAzimuthEigenrays + iWall, QColor(0, 0, 0),
                            bEnabled ? 0 : 1);
    // The style is set outside a RayBatch, so the plot is redrawn explicitly.
    m_pXyPlot->replot();
}

// The four wall slots differ only in the curve offset they pass; they change the drawing and leave
// the environment's flags alone.
void TabAlgstructSyssimSonarChanFreqRespRayTracing::setNorthWallStyle(bool bEnabled)
{
    setWallStyle(kWallNorth, bEnabled);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setSouthWallStyle(bool bEnabled)
{
    setWallStyle(kWallSouth, bEnabled);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setWestWallStyle(bool bEnabled)
{
    setWallStyle(kWallWest, bEnabled);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setEastWallStyle(bool bEnabled)
{
    setWallStyle(kWallEast, bEnabled);
}

// Besides greying out the boxes this sets the flag that makes rebuild refuse a change, so a setter
// called from code is held back too.
void TabAlgstructSyssimSonarChanFreqRespRayTracing::disableControls()
{
    m_bProcessing = true;
    for (QWidget* p : m_controls)
        p->setEnabled(false);
}

// Clears the flag as well, so that rebuild accepts changes again.
void TabAlgstructSyssimSonarChanFreqRespRayTracing::enableControls()
{
    m_bProcessing = false;
    for (QWidget* p : m_controls)
        p->setEnabled(true);
}

// --------------------------------------------------------------- setters

void TabAlgstructSyssimSonarChanFreqRespRayTracing::showControlValues()
{
    // Puts the tracer's values back into the boxes after rebuild has refused or undone a change;
    // the box would otherwise keep showing the rejected entry.
    const tTovixAlgCoreSyssimSonarRayTracing* ps = m_ps;
    // Entry k belongs to m_controls[k], in the order the constructor created the boxes, with
    // angles in degrees. A box added or moved there needs the same change here, including the
    // count of 14.
    const double adValues[14] = {ps->fMaxRangeStepSize,
                                 ps->fMinRangeStepSize,
                                 ps->fMaxSoundSpeedGradient,
                                 rayDeg(ps->fMaxAzimuthAngle),
                                 rayDeg(ps->fMinAzimuthAngle),
                                 rayDeg(ps->fAzimuthAngleStep),
                                 double(ps->iMaxNumAzimuthEigenrays),
                                 double(ps->iOrderAzimuth),
                                 rayDeg(ps->fMaxPolarAngle),
                                 rayDeg(ps->fMinPolarAngle),
                                 rayDeg(ps->fPolarAngleStep),
                                 rayDeg(ps->fPolarAngleStepSpreadingLoss),
                                 double(ps->iMaxNumPolarEigenrays),
                                 double(ps->iOrderPolar)};
    for (int k = 0; k < m_controls.size() && k < 14; ++k)
    {
        // Without the block, setValue would call the box's setter and enter rebuild again,
        // possibly with a value rounded by the box.
        const QSignalBlocker block(m_controls[k]);
        // The box type decides the conversion; an integer box drops the fraction, so a step of
        // 12.7 shows as 12.
        if (QSpinBox* p = qobject_cast<QSpinBox*>(m_controls[k]))
            p->setValue(static_cast<int>(adValues[k]));
        else if (QDoubleSpinBox* pd = qobject_cast<QDoubleSpinBox*>(m_controls[k]))
            pd->setValue(adValues[k]);
    }
}

// Changes one tracer field that the buffer sizes depend on. It returns true when the requested
// value is in force, including when it already was, and false when processing runs or the former
// value had to be restored. iRebuild names the plots to recreate; the buffers are reallocated
// whatever it holds.
template <typename T>
bool TabAlgstructSyssimSonarChanFreqRespRayTracing::rebuild(T* pField, T value, int iRebuild)
{
    tTovixAlgCoreSyssimSonarRayTracing* ps = m_ps;
    if (m_bProcessing)
    {
        // The tracer runs in the frames: its buffers change only while they
        // stand still.
        TovixAlgCoreMessage("Ray tracing: this parameter cannot change while processing runs.", 2);
        showControlValues();
        return false;
    }
    // An unchanged value keeps the buffers and the traces in them.
    if (*pField == value)
        return true;
    const T old = *pField;
    // The buffers go while the field still holds the value they were sized for; only then is the
    // new value written.
    TovixAlgCoreSyssimSonarRayTracingFree(ps, 1);
    *pField = value;
    // Both calls report success with 0. Allocation is tried only when the sizes could be computed,
    // and bSizes later tells the two failures apart in the message.
    const bool bSizes = TovixAlgCoreSyssimSonarRayTracingComputeSizes(ps) == 0;
    bool bDone = bSizes && TovixAlgCoreSyssimSonarRayTracingAlloc(ps, 1) == 0;
    if (!bDone)
    {
        // Clears what a failed allocation may have left before the old value returns. Sizes and
        // buffers are then made again, since the former buffers are already gone.
        TovixAlgCoreSyssimSonarRayTracingFree(ps, 1);
        *pField = old;
        TovixAlgCoreMessage(bSizes ? "Ray tracing: the buffers for the new value could not be allocated; the former "
                                     "value is kept."
                                   : "Ray tracing: the tracer cannot use this value; the former value is kept.",
                            2);
        if (TovixAlgCoreSyssimSonarRayTracingComputeSizes(ps) != 0 || TovixAlgCoreSyssimSonarRayTracingAlloc(ps, 1) != 0)
        {
            // Even the former value could not be restored; what was allocated is released, and the
            // tracer is left without its buffers.
            TovixAlgCoreMessage("Ray tracing: the buffers could not be allocated again.", 3);
            TovixAlgCoreSyssimSonarRayTracingFree(ps, 1);
        }
        showControlValues();
    }
    // The plots follow the sizes (also the restored ones, whose buffers are new).
    if (iRebuild & RebuildRz)
    {
        // The build methods overwrite the pointer, so the old plot is deleted first. The null
        // pointer makes the refresh and style methods skip a plot that is not there.
        delete m_pRzPlot;
        m_pRzPlot = nullptr;
    }
    if (iRebuild & RebuildXy)
    {
        delete m_pXyPlot;
        m_pXyPlot = nullptr;
    }
    if (iRebuild & RebuildRz)
        buildRzPlot();
    if (iRebuild & RebuildXy)
        buildXyPlot();
    // New buffers need their initial angles filled in again, which is possible only when both
    // angle arrays were allocated.
    if (ps->pfInitialAzimuthAngle != nullptr && ps->pfInitialPolarAngle != nullptr)
        TovixAlgCoreSyssimSonarRayTracingInitAngles(ps);
    return bDone;
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxRangeStepSize(int iValue)
{
    rebuild(&m_ps->fMaxRangeStepSize, static_cast<T_FLOAT>(iValue), RebuildXy);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMinRangeStepSize(int iValue)
{
    rebuild(&m_ps->fMinRangeStepSize, static_cast<T_FLOAT>(iValue), RebuildRz);
}

// Stored without rebuild: buffers and plots stay as they are, and the store itself does not test
// the processing flag. During processing only the disabled box holds edits back.
void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxSoundSpeedGrad(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fMaxSoundSpeedGradient, static_cast<T_FLOAT>(dValue));
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxAzAngle(double dValue)
{
    // The box works in degrees and the tracer in radians: 90 is stored as about 1.5708. The
    // comparison with the current value in rebuild is therefore made in radians.
    rebuild(&m_ps->fMaxAzimuthAngle, rayRad(dValue), RebuildXy);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMinAzAngle(double dValue)
{
    rebuild(&m_ps->fMinAzimuthAngle, rayRad(dValue), RebuildXy);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setAzAngleStepSize(double dValue)
{
    rebuild(&m_ps->fAzimuthAngleStep, rayRad(dValue), RebuildXy);
}

// The number of eigenrays shifts the curves behind them: going from 5 to 8 with 36 rays moves the
// first wall from curve 41 to 44, so the xy plot must be made anew.
void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxNumAzEig(int iValue)
{
    rebuild(&m_ps->iMaxNumAzimuthEigenrays, static_cast<T_INT>(iValue), RebuildXy);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setOrderAz(int iValue)
{
    // The one setter here that recreates both plots.
    rebuild(&m_ps->iOrderAzimuth, static_cast<T_INT>(iValue), RebuildXy | RebuildRz);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxPolAngle(double dValue)
{
    rebuild(&m_ps->fMaxPolarAngle, rayRad(dValue), RebuildRz);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMinPolAngle(double dValue)
{
    rebuild(&m_ps->fMinPolarAngle, rayRad(dValue), RebuildRz);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setPolAngleStepSize(double dValue)
{
    rebuild(&m_ps->fPolarAngleStep, rayRad(dValue), RebuildRz);
}

// Stored directly like the sound speed gradient, after conversion to radians.
void TabAlgstructSyssimSonarChanFreqRespRayTracing::setPolAngleStepSizeForSprLoss(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fPolarAngleStepSpreadingLoss, rayRad(dValue));
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setMaxNumPolEig(int iValue)
{
    // Surface, bottom and receiver lines are numbered behind the eigenrays, so a new maximum needs
    // a new Rz plot.
    rebuild(&m_ps->iMaxNumPolarEigenrays, static_cast<T_INT>(iValue), RebuildRz);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::setOrderPol(int iValue)
{
    rebuild(&m_ps->iOrderPolar, static_cast<T_INT>(iValue), RebuildRz);
}

void TabAlgstructSyssimSonarChanFreqRespRayTracing::updatePlotEnabled(bool bEnabled)
{
    // The flag is stored for later refreshes, which read it for their curves; the loop below
    // applies it to the present plots without waiting for one.
    TovixAlgCoreFieldStore(&m_ps->bEnableRayTracesPlot, bEnabled ? 1 : 0);
    for (TovixStaticPlotVector* pPlot : {m_pXyPlot, m_pRzPlot})
        if (pPlot != nullptr)
        {
            // One batch per plot, closed at the end of each pass, so each plot is redrawn once.
            const RayBatch batch(pPlot);
            for (int k = 0; k < pPlot->getNumberOfCurves(); ++k)
                pPlot->setDataVisible(k, bEnabled);
        }
}
