/*
 * Shows a recorded beat as curves over time and as maps over space, and replays it. One widget
 * serves three modes, 1D with up to three flux maps, CAM with the arrow map, and 3D with controls
 * only, so much of the code branches on the mode. The position mdCurrentPos, in samples from the
 * middle of the record, drives the display: the timer and the step buttons change it through
 * advance(), which moves the marker and hands the maps a time fraction. Grids, positions, angles
 * and pictures come in through the performNew methods. Maps, overlays and backgrounds move in and
 * out of their scenes as boxes are ticked, and belong to this widget while outside.
 */
#include "exo/medical/exo_me_msa_results_current.h"

#include "exo/medical/exo_me_msa_fading.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_replay.h"
#include "exo/medical/exo_me_msa_result_cam.h"
#include "exo/medical/exo_me_msa_result_xyc.h"
#include "ini/ini_param_text.h"
#include "plotter/plot_qwt_xyc.h"

#include <QCheckBox>
#include <QColor>
#include <QPen>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QScrollBar>
#include <QSplitter>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include <qwt_interval.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_shapeitem.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

namespace
{
// Takes an item out of the scene it stands in (the caller then owns it).
void exoMsaResultsTakeOut(QGraphicsItem* pItem)
{
    // An item without a scene is left alone, so callers need not know whether it is shown.
    if (pItem != nullptr && pItem->scene() != nullptr)
        pItem->scene()->removeItem(pItem);
}

void exoMsaResultsPutIn(QGraphicsScene* pScene, QGraphicsItem* pItem)
{
    // Does nothing for an item already in this scene, so updateView() can run any number of times.
    if (pItem != nullptr && pItem->scene() != pScene)
    {
        exoMsaResultsTakeOut(pItem);
        pScene->addItem(pItem);
    }
}

// Bound of the time spin boxes when the record's length is not known yet
// (no record, or no rate): one minute, far beyond any beat.  The longest
// record is held below about 2.8 hours (seven digits).
const int kExoMsaResultsNoRecordMs = 60000;
const int kExoMsaResultsLongestMs = 9999999;

// D of the replay controls: the record's length in milliseconds, so that
// times stay within the beat (and the boxes only as wide as their values).
int exoMsaResultsSpanMs(int iN, double dFs)
{
    // Written as a negation so that a rate that is not a number also takes the fallback.
    if (iN <= 0 || !(dFs > 0.0))
        return kExoMsaResultsNoRecordMs;
    const double dMs = static_cast<double>(iN) / dFs * 1000.0;
    // The limit is tested in double, before the cast, because a value too large for an int has no
    // defined conversion. The lower bound matters for tiny records: 1 sample at 4000 Hz is 0.25
    // ms, which would truncate to 0 and leave the boxes no range.
    return dMs >= static_cast<double>(kExoMsaResultsLongestMs) ? kExoMsaResultsLongestMs
                                                               : std::max(1, static_cast<int>(dMs));
}

template <typename T>
void exoMsaResultsDelete(T** ppItem)
{
    // The item leaves its scene before it is deleted, and the pointer is cleared so that a second
    // call, or a later null test, finds nothing.
    exoMsaResultsTakeOut(*ppItem);
    delete *ppItem;
    *ppItem = nullptr;
}
}  // namespace

QString exoMeMsaResultsIniText(const TovixExoMeMsaResultsSettings* ps, const char* pcMode, bool bCam)
{
    const IniParamWriter w(exoMeMsaResultsSettingsTable(), ps, QString::fromLatin1(pcMode));
    // Six significant digits hide the float's rounding: 1.15 held as a float would otherwise show
    // up as 1.14999998 in the text.
    const QString zoom = QString::number(static_cast<double>(ps->fZoomFactor), 'g', 6);
    QString t;
    t += w.paddedLine(QString(), &ps->iStartTime, 2);
    t += w.paddedLine(QString(), &ps->iStopTime, 3);
    t += w.paddedLine(QString(), &ps->iSpeed, 7);
    t += w.paddedLine(QString(), &ps->iStep, 8);
    t += w.paddedLine(QString(), &ps->fZoomFactor, 2, &zoom);
    t += w.paddedLine(QString(), &ps->iReferenceSensor, 2);
    t += QStringLiteral("\r\n");
    if (bCam)
    {
        // The three keys stand with their "=" one column after the longest.
        const QString arrow = QString::number(ps->dArrowLength, 'g', 6);
        t += w.paddedLine(QString(), &ps->dArrowLength, 33, &arrow);
        t += w.paddedLine(QString(), &ps->iInterpolationFactor, 25);
        t += w.paddedLine(QString(), &ps->iAdditionalFactor, 1);
        t += QStringLiteral("\r\n");
    }
    return t;
}

TovixExoMeMsaResultsCurrent::TovixExoMeMsaResultsCurrent(TovixExoMeMsaParams* pParams, QWidget* pParent, bool b3D,
                                                         bool bCam, const tTovixAlgCoreConfig* psList)
    : QWidget(pParent), mpParams(pParams), mb3D(b3D && !bCam), mbCam(bCam)
{
    // The same mode name is used to read the settings here and to write them in generateIniText(),
    // so a changed name would no longer find settings saved before.
    msMode = mb3D ? QStringLiteral("3D") : (mbCam ? QStringLiteral("CAM") : QStringLiteral("1D"));
    TovixExoMeMsaResultsSettings s;
    exoMeMsaReadResultsSettings(psList, msMode.toLatin1().constData(), &s);
    mdZoomFactor = s.fZoomFactor;
    const int iN = dataLength();
    // Without a record or a rate this is the one minute fallback; a record of 1000 samples at 1000
    // Hz gives 1000 ms.
    const int iD = exoMsaResultsSpanMs(iN, sampleRate());

    auto* pGrid = new QGridLayout(this);
    pGrid->setSpacing(6);
    auto* pControl = new QGroupBox(QStringLiteral("Control"), this);
    auto* pTime = new QGroupBox(QStringLiteral("Time domain"), this);
    auto* pSpace = new QGroupBox(QStringLiteral("Space domain"), this);
    pGrid->addWidget(pControl, 0, 0);
    pGrid->addWidget(pTime, 1, 0);
    pGrid->addWidget(pSpace, 2, 0);
    pGrid->setRowStretch(0, 5);
    pGrid->setRowStretch(1, 22);
    pGrid->setRowStretch(2, 75);

    auto* pC = new QGridLayout(pControl);
    mpStart = new QPushButton(QStringLiteral("Start"), pControl);
    mpStop = new QPushButton(QStringLiteral("Stop"), pControl);
    auto spin = [pControl](int lo, int hi, int value, const char* pcSuffix) {
        auto* p = new QSpinBox(pControl);
        // The range must come before the value: a new spin box ends at 99, so a stop time of 500
        // ms set first would be cut to 99. A setting beyond the range is held at its nearest end.
        p->setRange(lo, hi);
        p->setValue(value);
        p->setSuffix(QString::fromLatin1(pcSuffix));
        return p;
    };
    mpStartTime = spin(-iD, iD, s.iStartTime, " ms");
    mpStopTime = spin(-iD, iD, s.iStopTime, " ms");
    mpSpeed = spin(0, iD, s.iSpeed, "x0.01");
    mpStep = spin(0, iD, s.iStep, " ms");
    mpReference = spin(0, 100, s.iReferenceSensor, "");
    mpReference->setPrefix(QStringLiteral("Sensor "));
    mpStepBackward = new QPushButton(QStringLiteral("<<"), pControl);
    mpStepForward = new QPushButton(QStringLiteral(">>"), pControl);
    // Starts empty; performNewGrid() adds an entry when a grid of that direction first arrives.
    mpAxis = new QComboBox(pControl);
    mpSave = new QPushButton(QStringLiteral("Save"), pControl);
    pC->addWidget(mpStart, 0, 0);
    pC->addWidget(mpStop, 1, 0);
    pC->addWidget(mpStartTime, 0, 1);
    pC->addWidget(mpStopTime, 1, 1);
    pC->addWidget(new QLabel(QStringLiteral("Speed:"), pControl), 0, 2);
    pC->addWidget(mpSpeed, 1, 2);
    pC->addWidget(mpStepBackward, 0, 3);
    pC->addWidget(new QLabel(QStringLiteral("Step size:"), pControl), 1, 3);
    pC->addWidget(mpStepForward, 0, 4);
    pC->addWidget(mpStep, 1, 4);
    pC->addWidget(mpAxis, 0, 5);
    pC->addWidget(mpReference, 1, 5);
    // Next free column of the control grid, moved on by the blocks below according to the mode. In
    // 1D the grid box takes 6, Save 7, the stretch 8, Dimension 9 and Interpolation 10; in CAM the
    // arrow length takes 6, Save 7 and Interpolation 9.
    int iColumn = 6;
    if (mbCam)
    {
        mpArrowLength = new QDoubleSpinBox(pControl);
        mpArrowLength->setRange(0.01, 10.0);
        mpArrowLength->setDecimals(2);
        mpArrowLength->setSingleStep(0.01);
        mpArrowLength->setValue(s.dArrowLength);
        pC->addWidget(new QLabel(QStringLiteral("Arrow length:"), pControl), 0, iColumn);
        pC->addWidget(mpArrowLength, 1, iColumn);
        ++iColumn;
    }
    if (!mb3D && !mbCam)
    {
        // Exists in 1D mode only, so code that reads it must first make sure of that mode, as
        // updateView() does by its early returns.
        mpGrids = new QCheckBox(QStringLiteral("Grids"), pControl);
        pC->addWidget(mpGrids, 0, iColumn);
        ++iColumn;
        connect(mpGrids, &QCheckBox::clicked, this, &TovixExoMeMsaResultsCurrent::updateView);
    }
    if (mb3D)
    {
        auto* pHeight = new QSlider(Qt::Horizontal, pControl);
        pHeight->setRange(0, 100);
        pHeight->setSingleStep(1);
        pHeight->setEnabled(false);
        pC->addWidget(new QLabel(QStringLiteral("Height:"), pControl), 0, iColumn);
        pC->addWidget(pHeight, 1, iColumn);
        ++iColumn;
        const char* const pcDirections[4] = {"Left", "Up", "Right", "Down"};
        const int iRows[4] = {1, 0, 1, 1};
        const int iColumns[4] = {0, 1, 2, 1};
        for (int i = 0; i < 4; ++i)
        {
            auto* pButton = new QPushButton(QString::fromLatin1(pcDirections[i]), pControl);
            pButton->setFixedWidth(std::max(40, pButton->minimumSizeHint().width()));
            pC->addWidget(pButton, iRows[i], iColumn + iColumns[i]);
        }
        iColumn += 3;
    }
    pC->addWidget(mpSave, 0, iColumn);
    pC->setColumnStretch(iColumn + 1, 1);
    if (!mb3D && !mbCam)
    {
        auto* pDimension = new QGroupBox(QStringLiteral("Dimension"), pControl);
        pDimension->setMaximumWidth(400);
        auto* pD = new QGridLayout(pDimension);
        const char* const pcAxes[3] = {"X", "Y", "Z"};
        for (int v = 0; v < 3; ++v)
        {
            mpDimension[v] = new QCheckBox(QString::fromLatin1(pcAxes[v]), pDimension);
            // Stays disabled until performNewGrid() has a map for this direction to show.
            mpDimension[v]->setEnabled(false);
            pD->addWidget(mpDimension[v], 0, v);
            connect(mpDimension[v], &QCheckBox::clicked, this, &TovixExoMeMsaResultsCurrent::updateView);
        }
        pC->addWidget(pDimension, 0, iColumn + 2, 2, 1);
        ++iColumn;
    }
    if (!mb3D)
    {
        auto* pInterpolation = new QGroupBox(QStringLiteral("Interpolation"), pControl);
        pInterpolation->setMaximumWidth(400);
        auto* pI = new QGridLayout(pInterpolation);
        if (mbCam)
        {
            // The two factors exist in CAM mode only, and the two check boxes of the other branch
            // in 1D mode only.
            mpFactor = spin(1, 5, s.iInterpolationFactor, "");
            mpAdditionalFactor = spin(1, 5, s.iAdditionalFactor, "");
            pI->addWidget(new QLabel(QStringLiteral("Factor"), pInterpolation), 0, 0);
            pI->addWidget(mpFactor, 0, 1);
            pI->addWidget(new QLabel(QStringLiteral("Add. factor (background)"), pInterpolation), 1, 0);
            pI->addWidget(mpAdditionalFactor, 1, 1);
        }
        else
        {
            mpBiLinear = new QCheckBox(QStringLiteral("Bi linear"), pInterpolation);
            mpNone = new QCheckBox(QStringLiteral("None"), pInterpolation);
            // Setting the state in code does not emit clicked, so the handler does not run here.
            mpBiLinear->setChecked(true);
            pI->addWidget(mpBiLinear, 0, 0);
            pI->addWidget(mpNone, 1, 0);
            connect(mpBiLinear, &QCheckBox::clicked, this,
                    &TovixExoMeMsaResultsCurrent::handleBiLinearInterpolationCheckBox);
            connect(mpNone, &QCheckBox::clicked, this, &TovixExoMeMsaResultsCurrent::handleNoneInterpolationCheckBox);
        }
        pC->addWidget(pInterpolation, 0, iColumn + 2, 2, 1);
    }
    auto* pT = new QGridLayout(pTime);
    mpTimePlot = new QwtPlot(pTime);
    mpTimePlot->setCanvasBackground(Qt::white);
    mpTimePlot->setMinimumHeight(200);
    mpTimePlot->setMaximumHeight(600);
    mpTimePlot->setMouseTracking(true);
    pT->addWidget(mpTimePlot, 0, 0);
    const QFont titleFont(font().family(), 8);
    const char* const pcTitles[3] = {"Amplitude (a.u.)", "Amplitude in pT", "Time in seconds"};
    const int iAxes[3] = {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom};
    for (int i = 0; i < 3; ++i)
    {
        QwtText title(QString::fromLatin1(pcTitles[i]));
        title.setFont(titleFont);
        mpTimePlot->setAxisTitle(iAxes[i], title);
    }
    mpTimePlot->enableAxis(QwtPlot::yRight, true);
    mpEcgCurve = new QwtPlotCurve(QStringLiteral("ECG"));
    mpEcgCurve->setPen(QPen(Qt::black, 2));
    mpEcgCurve->attach(mpTimePlot);
    mpMcgCurve = new QwtPlotCurve(QStringLiteral("MCG"));
    mpMcgCurve->setPen(QPen(Qt::red, 2));
    // The field strengths have their own right axis, because their pT range has nothing to do with
    // the ECG's units on the left.
    mpMcgCurve->setYAxis(QwtPlot::yRight);
    mpMcgCurve->attach(mpTimePlot);
    auto* pLegend = new QwtPlotLegendItem();
    pLegend->setAlignment(Qt::AlignTop | Qt::AlignRight);
    pLegend->setBackgroundBrush(QColor(255, 255, 255, 200));
    pLegend->attach(mpTimePlot);
    mpMarker = new QwtPlotMarker(QStringLiteral("Current pos."));
    mpMarker->setLineStyle(QwtPlotMarker::VLine);
    mpMarker->setLinePen(QPen(Qt::blue, 2, Qt::DashDotLine));
    mpMarker->setLabel(QwtText(QStringLiteral("Current pos.")));
    mpMarker->setLabelAlignment(Qt::AlignTop | Qt::AlignRight);
    mpMarker->setLabelOrientation(Qt::Horizontal);
    mpMarker->setXValue(0.0);
    mpMarker->attach(mpTimePlot);
    // A positive length also proves that the parameters and their ECG handler exist, since
    // dataLength() returns 0 without them. The curve copies the samples, so it does not depend on
    // the handler's arrays afterwards.
    if (iN > 0)
        mpEcgCurve->setSamples(pParams->mpEcgDataHandler->getXData(), pParams->mpEcgDataHandler->getYData(), iN);
    developBackground();
    buildSpaceDomain(pSpace);

    // Signals are connected only after the boxes hold their settings and the plot exists; the
    // slots behind them use the plot, the marker and the maps.
    connect(mpStart, &QPushButton::released, this, &TovixExoMeMsaResultsCurrent::startClickedButton);
    connect(mpStop, &QPushButton::released, this, &TovixExoMeMsaResultsCurrent::stopClickedButton);
    connect(mpStepForward, &QPushButton::released, this, &TovixExoMeMsaResultsCurrent::stepForwardClickedButton);
    connect(mpStepBackward, &QPushButton::released, this, &TovixExoMeMsaResultsCurrent::stepBackwardClickedButton);
    connect(mpSave, &QPushButton::clicked, this, &TovixExoMeMsaResultsCurrent::performSaveResult);
    connect(mpStartTime, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TovixExoMeMsaResultsCurrent::updateActiveRange);
    connect(mpStopTime, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TovixExoMeMsaResultsCurrent::updateActiveRange);
    connect(mpAxis, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovixExoMeMsaResultsCurrent::updateTimeDomain);
    connect(mpReference, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TovixExoMeMsaResultsCurrent::updateTimeDomain);
    // Comes last because it needs the curves, the marker and the connected controls in place; the
    // background call likewise needs the scenes.
    updateTimeDomain();
    performNewBackground();
}

TovixExoMeMsaResultsCurrent::~TovixExoMeMsaResultsCurrent()
{
    if (mbReplayRunning)
        killTimer(miTimerId);
    // Items out of their scenes are ours; those in a scene go with it.
    for (int v = 0; v < 3; ++v)
    {
        // The scenes are children of this widget and are still alive here, as Qt deletes children
        // after this body. Each item can therefore be taken out and deleted first, and no scene
        // deletes it again. The maps also point at miInterpolation, which must outlive them.
        exoMsaResultsDelete(&mpMaps[v]);
        exoMsaResultsDelete(&mpOverlays[v]);
        exoMsaResultsDelete(&mpBackgrounds[v]);
    }
    exoMeMsaDeleteGridLines(&mvVerticalLines, &mvHorizontalLines);
}

void TovixExoMeMsaResultsCurrent::buildSpaceDomain(QWidget* pSpace)
{
    auto* pS = new QGridLayout(pSpace);
    mpSplitter = new QSplitter(pSpace);
    pS->addWidget(mpSplitter, 0, 0);
    // 3D and CAM stop here without the three scenes. Other methods test miNumViews for 3 before
    // they touch the scenes, the views or the Dimension boxes.
    if (mb3D || mbCam)
        return;
    miNumViews = 3;
    for (int v = 0; v < 3; ++v)
    {
        mpScenes[v] = new QGraphicsScene(pSpace);
        mpViews[v] = new QGraphicsView(mpScenes[v]);
        QGraphicsView* pView = mpViews[v];
        pView->setMinimumHeight(20);
        // New views start at the zoom kept in mdZoomFactor, so they match what the wheel has
        // reached or the settings held.
        pView->scale(mdZoomFactor, mdZoomFactor);
        pView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pView->setRenderHint(QPainter::Antialiasing, true);
        pView->setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The views stand in the splitter in X, Y, Z order, each shown
        // while its map is.
        mpSplitter->addWidget(pView);
        pView->hide();
        // This list is what wheelEvent() zooms, so a view has to be in it exactly as long as it
        // exists.
        mvViews.push_back(pView);
    }
    // The three views scroll together.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            if (a != b)
            {
                connect(mpViews[a]->horizontalScrollBar(), &QScrollBar::valueChanged,
                        mpViews[b]->horizontalScrollBar(), &QScrollBar::setValue);
                connect(mpViews[a]->verticalScrollBar(), &QScrollBar::valueChanged, mpViews[b]->verticalScrollBar(),
                        &QScrollBar::setValue);
            }
}

TovixExoMeMsaResultsSettings TovixExoMeMsaResultsCurrent::settings() const
{
    TovixExoMeMsaResultsSettings s;
    s.iStartTime = mpStartTime->value();
    s.iStopTime = mpStopTime->value();
    s.iSpeed = mpSpeed->value();
    s.iStep = mpStep->value();
    s.fZoomFactor = static_cast<float>(mdZoomFactor);
    s.iReferenceSensor = mpReference->value();
    // The CAM controls are not created in the other modes; there the defaults of the settings
    // stay.
    if (mbCam)
    {
        s.dArrowLength = mpArrowLength->value();
        s.iInterpolationFactor = mpFactor->value();
        s.iAdditionalFactor = mpAdditionalFactor->value();
    }
    return s;
}

QString TovixExoMeMsaResultsCurrent::generateIniText() const
{
    const TovixExoMeMsaResultsSettings s = settings();
    return exoMeMsaResultsIniText(&s, msMode.toLatin1().constData(), mbCam);
}

int TovixExoMeMsaResultsCurrent::dataLength() const
{
    // Zero stands for no record, and callers use it as their test before they touch the handler.
    if (mpParams == nullptr || mpParams->mpEcgDataHandler == nullptr)
        return 0;
    return mpParams->mpEcgDataHandler->getDataLength();
}

double TovixExoMeMsaResultsCurrent::sampleRate() const
{
    return mpParams != nullptr ? mpParams->getSampleRate() : 0.0;
}

void TovixExoMeMsaResultsCurrent::updateTimeDomain()
{
    const int iN = dataLength();
    const double dFs = sampleRate();
    if (iN > 0 && dFs > 0.0)
    {
        TovixExoMeMsaParamsDataHandler* pEcg = mpParams->mpEcgDataHandler;
        mpEcgCurve->setSamples(pEcg->getXData(), pEcg->getYData(), iN);
        // The axis entries stand in X, Y, Z order with only the grids that
        // arrived; the entry's text names the grid.
        const QString axis = mpAxis->currentText();
        // An empty box reads as X here, but the count test below then skips the field curve.
        const int iGridType = axis == QLatin1String("Y") ? 1 : (axis == QLatin1String("Z") ? 2 : 0);
        if (mpAxis->count() > 0)
        {
            const std::vector<TovixExoMeMsaParamsDataHandler*>& handlers = mpParams->handlers(iGridType);
            const int iSensor = mpReference->value();
            // The number of the reference sensor may exceed the grid's sensors, and a sensor's
            // record may be shorter than the ECG's. In both cases the curve keeps its former
            // samples, as reading iN values would run past the array.
            if (iSensor >= 0 && iSensor < static_cast<int>(handlers.size()) &&
                handlers[static_cast<size_t>(iSensor)]->getDataLength() >= iN)
                mpMcgCurve->setSamples(handlers[static_cast<size_t>(iSensor)]->getXData(),
                                       handlers[static_cast<size_t>(iSensor)]->getYData(), iN);
        }
        // The axis counts samples around the middle of the record, with a major step of one
        // second: 1000 samples at 250 Hz run from -500 to 500 in steps of 250. The scale draw's
        // factor of 1 / rate stands for seconds per sample, in line with the axis title.
        mpTimePlot->setAxisScale(QwtPlot::xBottom, -(iN / 2), iN / 2, dFs);
        auto* pLabels = new TovixPlotterGuiPlotQwtXycScaleLabels();
        pLabels->factor = static_cast<float>(1.0 / dFs);
        // The plot takes ownership of the scale draw and deletes the one before, so a fresh object
        // per call does not pile up.
        mpTimePlot->setAxisScaleDraw(QwtPlot::xBottom, pLabels);
        // This replot settles the automatic axis ranges for the new samples before the lines are
        // rebuilt; the second one draws those lines.
        mpTimePlot->replot();
        updateBackground();
        mpTimePlot->replot();
    }
    // Runs without a record too, and after the replots, because the green range takes its height
    // from the left axis.
    updateActiveRange();
}

void TovixExoMeMsaResultsCurrent::developBackground()
{
    // One vertical line every 0.2 s (at least one sample apart), five bands
    // on the left axis.
    const int iN = dataLength();
    // At 1000 Hz the lines stand 200 samples apart. The limits must match the axis set in
    // updateTimeDomain().
    exoMeMsaAddGridLines(mpTimePlot, -(iN / 2), iN / 2, static_cast<int>(sampleRate() / 5.0), &mvVerticalLines,
                         &mvHorizontalLines);
}

void TovixExoMeMsaResultsCurrent::deleteBackground()
{
    exoMeMsaDeleteGridLines(&mvVerticalLines, &mvHorizontalLines);
}

void TovixExoMeMsaResultsCurrent::updateBackground()
{
    // Deleting first keeps one set of lines; the two lists would otherwise grow at every replay
    // step.
    deleteBackground();
    developBackground();
}

void TovixExoMeMsaResultsCurrent::performNewGrid(int iLX, int iLY, int iNSenX, int iNSenY, int gridType)
{
    // Halts the replay before maps are replaced, even when the direction turns out to be invalid;
    // it does not start again on its own.
    stopClickedButton();
    if (gridType < 0 || gridType > 2)
        return;
    if (!mbAxisListed[gridType])
    {
        static const char* const kAxisNames[3] = {"X", "Y", "Z"};
        int iIndex = 0;
        // Counts the listed directions before this one, which gives its place in X, Y, Z order.
        // With only Z listed, an arriving X gets index 0 and an arriving Y also 0; with X and Z
        // listed, Y gets 1.
        for (int t = 0; t < gridType; ++t)
            iIndex += mbAxisListed[t] ? 1 : 0;
        mbAxisListed[gridType] = true;
        mpAxis->insertItem(iIndex, QString::fromLatin1(kAxisNames[gridType]));
    }
    const bool bSensors = iNSenX > 0 && iNSenY > 0;
    if (miNumViews == 3)
    {
        for (int v = 0; v < 3; ++v)
            if (mpMaps[v] == nullptr)
                mpDimension[v]->setChecked(false);
        const int v = gridType;
        if (mpMaps[v] != nullptr)
        {
            // The old map cannot change its size, so it is deleted and built anew. The background
            // is only taken out, as the picture does not depend on the grid and serves the next
            // map.
            exoMsaResultsDelete(&mpMaps[v]);
            exoMsaResultsTakeOut(mpBackgrounds[v]);
            mpViews[v]->hide();
            // The new map therefore starts hidden, until the user ticks its box again.
            mpDimension[v]->setChecked(false);
            mpDimension[v]->setEnabled(false);
            exoMsaResultsDelete(&mpOverlays[v]);
        }
        // An empty grid leaves the direction without a map and its box disabled.
        if (bSensors)
        {
            // The map keeps the address of miInterpolation and not its value, so the check box
            // handlers only need to write that member.
            mpMaps[v] = new TovixExoMeMsaResultXYC(&miInterpolation, mpParams, iLX, iLY, iNSenX, iNSenY, gridType);
            // Stacking order in the scene: picture at 0, colour map at 1, sensor grid at 2.
            mpMaps[v]->setZValue(1);
            mpDimension[v]->setEnabled(true);
            mpOverlays[v] = new TovixExoMeMsaMappingGrid(false, iLX, iLY, iNSenX, iNSenY, gridType);
            mpOverlays[v]->setZValue(2);
        }
    }
    if (mbCam && gridType == 2)
    {
        if (mpCamView != nullptr)
        {
            // The view leaves the zoom list before it is deleted, or the next wheel turn would use
            // a dangling pointer.
            mvViews.erase(std::remove(mvViews.begin(), mvViews.end(), mpCamView), mvViews.end());
            delete mpCamView;
            mpCamView = nullptr;
        }
        // Deleting the scene also drops the three spin box connections made for it below, so only
        // the newest map listens to them.
        delete mpCamMap;
        mpCamMap = nullptr;
        if (bSensors)
        {
            mpCamMap = new TovixExoMeMsaResultCAM(mpParams, iLX, iLY, mpFactor->value(), mpAdditionalFactor->value(),
                                                  mpArrowLength->value(), this);
            mpCamView = new QGraphicsView(mpCamMap);
            mpCamView->scale(mdZoomFactor, mdZoomFactor);
            mvViews.insert(mvViews.begin(), mpCamView);
            mpCamMap->buildGrid(iNSenX, iNSenY, iLX, iLY);
            connect(mpFactor, QOverload<int>::of(&QSpinBox::valueChanged), mpCamMap,
                    &TovixExoMeMsaResultCAM::changeIp);
            connect(mpAdditionalFactor, QOverload<int>::of(&QSpinBox::valueChanged), mpCamMap,
                    &TovixExoMeMsaResultCAM::changeDensityFactor);
            connect(mpArrowLength, QOverload<double>::of(&QDoubleSpinBox::valueChanged), mpCamMap,
                    &TovixExoMeMsaResultCAM::changeArrowLength);
            // The view has no parent until updateView() puts it into the splitter, which then owns
            // it. The redraw after it gives the new map the current time at once.
            updateView();
            updateSpaceDomain();
        }
    }
    updateTimeDomain();
}

void TovixExoMeMsaResultsCurrent::performNewGridPos(int iX, int iY, int gridType)
{
    if (gridType < 0 || gridType > 2)
        return;
    if (miNumViews == 3 && mpMaps[gridType] != nullptr)
    {
        const double w = mpMaps[gridType]->size().width();
        const double h = mpMaps[gridType]->size().height();
        // The map is 80 pixels wider than its sensors, to the right. Moving it by half of that
        // centres the sensors on iX: with a width of 400 it starts at iX - 160, and its 320 pixels
        // of sensors end at iX + 160.
        mpMaps[gridType]->setPos(iX - w / 2 + 40, iY - h / 2);
        if (mpOverlays[gridType] != nullptr)
            mpOverlays[gridType]->setPos(iX - w / 2 + 39, iY - h / 2 - 5);
    }
    // Passes the direction along, so the arrow map itself sees which grid moved.
    if (mpCamMap != nullptr)
        mpCamMap->setMapPos(iX, iY, gridType);
}

void TovixExoMeMsaResultsCurrent::performNewAngle(int, int gridType)
{
    // The mapping announces every 15 degree turn on its own.
    if (miNumViews != 3 || gridType < 0 || gridType > 2 || mpMaps[gridType] == nullptr)
        return;
    // Each call turns by a fixed step from the present rotation, so the angle passed in is not
    // used and a repeated call adds up.
    mpMaps[gridType]->setRotation(mpMaps[gridType]->rotation() + 15.0);
    if (mpOverlays[gridType] != nullptr)
        mpOverlays[gridType]->setRotation(mpOverlays[gridType]->rotation() + 15.0);
}

void TovixExoMeMsaResultsCurrent::performNewBackground()
{
    // Leaves in CAM and 3D mode, and while no picture is loaded; pictures shown before then stay.
    if (miNumViews != 3 || mpParams == nullptr || mpParams->mpImageLoad == nullptr ||
        mpParams->mpImageLoad->mpBackgroundImage == nullptr)
        return;
    for (int v = 0; v < 3; ++v)
    {
        // Deleting also takes the old picture out of its scene, so updateView() below has to put
        // the new one in.
        exoMsaResultsDelete(&mpBackgrounds[v]);
        mpBackgrounds[v] = new QGraphicsPixmapItem(*mpParams->mpImageLoad->mpBackgroundImage);
        mpBackgrounds[v]->setTransformationMode(Qt::SmoothTransformation);
        mpBackgrounds[v]->setZValue(0);
    }
    // A shown map gets its new picture at once.
    updateView();
}

void TovixExoMeMsaResultsCurrent::updateView()
{
    if (mbCam)
    {
        if (mpCamView == nullptr)
            return;
        // Later calls find the view in the splitter and do not move it. Inserting it hands
        // ownership to the splitter.
        if (mpSplitter->indexOf(mpCamView) < 0)
            mpSplitter->insertWidget(0, mpCamView);
        // The scene gets no mouse input, so its arrows and cells are for viewing only.
        mpCamView->setInteractive(false);
        mpCamView->setDragMode(QGraphicsView::NoDrag);
        mpCamView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        mpCamView->show();
        return;
    }
    if (miNumViews != 3)
        return;
    for (int v = 0; v < 3; ++v)
    {
        // Nothing to do without a map: performNewGrid() has already hidden the view and taken the
        // picture out.
        if (mpMaps[v] == nullptr)
            continue;
        if (mpDimension[v]->isChecked())
        {
            exoMsaResultsPutIn(mpScenes[v], mpMaps[v]);
            if (mpGrids->isChecked())
                exoMsaResultsPutIn(mpScenes[v], mpOverlays[v]);
            else
                exoMsaResultsTakeOut(mpOverlays[v]);
            exoMsaResultsPutIn(mpScenes[v], mpBackgrounds[v]);
            mpViews[v]->show();
        }
        else
        {
            mpViews[v]->hide();
            // Items out of the scene stay alive with their place and rotation, so ticking the box
            // again shows them as they were.
            exoMsaResultsTakeOut(mpMaps[v]);
            exoMsaResultsTakeOut(mpOverlays[v]);
            exoMsaResultsTakeOut(mpBackgrounds[v]);
        }
    }
}

void TovixExoMeMsaResultsCurrent::updateSpaceDomain()
{
    const float f = timeFraction();
    // Hidden maps are updated too, so they are current when their box is ticked.
    for (TovixExoMeMsaResultXYC* pMap : mpMaps)
        if (pMap != nullptr)
            pMap->setTime(f);
    if (mpCamMap != nullptr)
        mpCamMap->redraw(f);
    emit newPosition(f);
}

void TovixExoMeMsaResultsCurrent::updateActiveRange()
{
    // Made on first use and then kept; later calls only move the rectangle.
    if (mpActiveRange == nullptr)
    {
        mpActiveRange = new QwtPlotShapeItem();
        mpActiveRange->setPen(QPen(QColor(0, 255, 0, 60)));
        mpActiveRange->setBrush(QColor(0, 255, 0, 60));
        mpActiveRange->attach(mpTimePlot);
    }
    const double dFs = sampleRate();
    const QwtInterval y = mpTimePlot->axisInterval(QwtPlot::yLeft);
    // Whole samples, truncated (in double: a range of minutes at a high rate
    // does not fit an int).
    const double dStart = std::trunc(dFs * mpStartTime->value() / 1000.0);
    // Truncation goes towards zero: at 250 Hz, 10 ms is 2.5 samples and becomes 2, while -10 ms
    // becomes -2.
    const double dStop = std::trunc(dFs * mpStopTime->value() / 1000.0);
    mpActiveRange->setRect(QRectF(QPointF(dStart, y.minValue()), QPointF(dStop, y.maxValue())));
    mpTimePlot->replot();
}

float TovixExoMeMsaResultsCurrent::timeFraction() const
{
    const int iN = dataLength();
    if (iN <= 0)
        return 0.0f;
    // Maps the centred position to a fraction of the record: with 1000 samples, position 0 gives
    // 0.5 and -500 gives 0. The halving is in whole samples, as in the plot's axis limits.
    return static_cast<float>((iN / 2 + mdCurrentPos) / iN);
}

void TovixExoMeMsaResultsCurrent::advance(double dSamples)
{
    const double dFs = mpParams != nullptr ? mpParams->getSampleRate() : 0.0;
    // The one place where the replay position moves by an amount; the start and stop times are
    // read anew, so a change takes effect during a replay.
    mdCurrentPos = exoMeMsaReplayAdvance(mdCurrentPos, dSamples, dataLength(), dFs, mpStartTime->value(),
                                         mpStopTime->value());
    mpMarker->setXValue(mdCurrentPos);
    mpTimePlot->replot();
    // Follows the position so that curves, maps and listeners to newPosition agree once this
    // returns.
    updateTimeDomain();
    updateSpaceDomain();
}

void TovixExoMeMsaResultsCurrent::startClickedButton()
{
    if (mbReplayRunning)
    {
        // Start during a replay jumps to the middle of the record and lets the running timer go
        // on; a second timer would double the speed and leave one that is never killed.
        mdCurrentPos = 0.0;
        return;
    }
    miTimerId = startTimer(20, Qt::CoarseTimer);
    // startTimer() returns 0 when it fails, and the replay then counts as stopped.
    mbReplayRunning = miTimerId != 0;
}

void TovixExoMeMsaResultsCurrent::stopClickedButton()
{
    if (!mbReplayRunning)
        return;
    // The position is kept, so a later start goes on from here.
    killTimer(miTimerId);
    mbReplayRunning = false;
}

void TovixExoMeMsaResultsCurrent::timerEvent(QTimerEvent* pEvent)
{
    // Ticks of other timers are not for the replay and must not move it.
    if (!mbReplayRunning || pEvent->timerId() != miTimerId)
        return;
    const double dFs = mpParams != nullptr ? mpParams->getSampleRate() : 0.0;
    advance(exoMeMsaReplayTickAdvance(dFs, mpSpeed->value()));
}

void TovixExoMeMsaResultsCurrent::stepForwardClickedButton()
{
    const double dFs = mpParams != nullptr ? mpParams->getSampleRate() : 0.0;
    advance(exoMeMsaReplayStepAdvance(dFs, mpStep->value(), true));
}

void TovixExoMeMsaResultsCurrent::stepBackwardClickedButton()
{
    const double dFs = mpParams != nullptr ? mpParams->getSampleRate() : 0.0;
    advance(exoMeMsaReplayStepAdvance(dFs, mpStep->value(), false));
}

void TovixExoMeMsaResultsCurrent::wheelEvent(QWheelEvent* pEvent)
{
    // The second factor is 1 / 1.15, so a step in and a step out cancel and the zoom does not
    // drift.
    const double dFactor = pEvent->angleDelta().y() > 0 ? 1.15 : 0.8695652173913044;
    for (QGraphicsView* pView : mvViews)
    {
        pView->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        pView->scale(dFactor, dFactor);
    }
    // Kept even when there is no view yet, because a view built later and the saved settings both
    // take their zoom from it.
    mdZoomFactor *= dFactor;
    pEvent->accept();
}

void TovixExoMeMsaResultsCurrent::performSaveResult()
{
    // Draws the whole widget, controls and children included, at its present size, and leaves it
    // to the receiver of the signal to store the picture.
    QPixmap picture(size());
    render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    emit newResult(picture);
}

void TovixExoMeMsaResultsCurrent::updateData()
{
    updateTimeDomain();
    // The maps take their sensor values again even though the time is unchanged, which brings in
    // the new data.
    updateSpaceDomain();
}

void TovixExoMeMsaResultsCurrent::handleBiLinearInterpolationCheckBox()
{
    // The two boxes act as a pair with exactly one ticked: ticking this one clears the other, and
    // clicking it off ticks it again. Changes made in code do not emit clicked, so the handlers do
    // not call each other.
    if (mpBiLinear->isChecked())
        mpNone->setChecked(false);
    else
        mpBiLinear->setChecked(true);
    miInterpolation = 1;
}

void TovixExoMeMsaResultsCurrent::handleNoneInterpolationCheckBox()
{
    if (mpNone->isChecked())
        mpBiLinear->setChecked(false);
    else
        mpNone->setChecked(true);
    // The value must stay 0 or 1, as the raster data treats only 1 as bilinear.
    miInterpolation = 0;
}
