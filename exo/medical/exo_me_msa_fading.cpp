/*
 * Shows how the averaged beat settles. Every half second each plot asks its fading state whether a
 * snapshot is due, copies the beat from the core, puts it into one of its curves and renews the
 * opacity of them all. The page holds the timer, the count bar and the reset button, whose click
 * reaches the core as a flag. Beside a magnetic plot a small scene shows the grids with a sensor
 * routed to that channel; null entries in the item lists mark the channels without one and decide
 * whether the view is in the layout.
 */
#include "exo/medical/exo_me_msa_fading.h"

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/shared_field.h"
#include "exo/medical/exo_me_msa_params.h"
#include "plotter/plot_qwt_xyc.h"

#include <QColor>
#include <QFont>
#include <QDebug>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QPixmap>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QTimer>

#include <algorithm>

#include <qwt_interval.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>
#include <qwt_thermo.h>

namespace
{
// Grid lines of one direction as markers kept in pvMarkers.
void exoMsaFadingAddLines(QwtPlot* pPlot, QwtPlotMarker::LineStyle eStyle, const double* pdLines, int n,
                          const QPen& pen, std::vector<QwtPlotMarker*>* pvMarkers)
{
    for (int i = 0; i < n; ++i)
    {
        QwtPlotMarker* pMarker = new QwtPlotMarker();
        pMarker->setLineStyle(eStyle);
        pMarker->setLinePen(pen);
        // A vertical line uses only x and a horizontal one only y, so the other coordinate is set
        // to zero.
        pMarker->setValue(eStyle == QwtPlotMarker::VLine ? pdLines[i] : 0.0,
                          eStyle == QwtPlotMarker::HLine ? pdLines[i] : 0.0);
        pMarker->attach(pPlot);
        pvMarkers->push_back(pMarker);
    }
}

QPen exoMsaFadingPen(bool bEcg, int iAlpha)
{
    QPen pen(bEcg ? QColor(255, 0, 0, iAlpha) : QColor(0, 0, 255, iAlpha));
    pen.setWidth(0);
    pen.setStyle(Qt::SolidLine);
    return pen;
}

}  // namespace

void exoMeMsaAddGridLines(QwtPlot* pPlot, double dLow, double dHigh, int iStep, std::vector<QwtPlotMarker*>* pvVertical,
                          std::vector<QwtPlotMarker*>* pvHorizontal)
{
    QPen pen(Qt::gray);
    pen.setStyle(Qt::DashLine);
    pen.setWidth(0);
    // The markers copy their positions, so one buffer serves the vertical lines first and the
    // horizontal ones after; its size also caps the number of lines per direction.
    static double s_dLines[TOVIX_EXO_MSA_MAX_GRID_LINES];  // GUI thread only
    const int nV = exoMeMsaGridLines(dLow, dHigh, exoMeMsaGridSampleStep(iStep), s_dLines,
                                     TOVIX_EXO_MSA_MAX_GRID_LINES);
    exoMsaFadingAddLines(pPlot, QwtPlotMarker::VLine, s_dLines, nV, pen, pvVertical);
    // The spacing comes from the scale the axis holds at this moment, so the plot must have worked
    // out its axes before. A range of -2 to 3 has a width of 5 and gives a spacing of 1.
    const QwtInterval range = pPlot->axisScaleDiv(QwtPlot::yLeft).interval().normalized();
    const int nH = exoMeMsaGridLines(range.minValue(), range.maxValue(), range.width() / 5, s_dLines,
                                     TOVIX_EXO_MSA_MAX_GRID_LINES);
    exoMsaFadingAddLines(pPlot, QwtPlotMarker::HLine, s_dLines, nH, pen, pvHorizontal);
}

void exoMeMsaDeleteGridLines(std::vector<QwtPlotMarker*>* pvVertical, std::vector<QwtPlotMarker*>* pvHorizontal)
{
    // Deleting a marker also detaches it from its plot. Call this while the plot exists, because a
    // plot deletes its attached items when it goes. The cleared lists make a second call harmless.
    for (QwtPlotMarker* p : *pvVertical)
        delete p;
    for (QwtPlotMarker* p : *pvHorizontal)
        delete p;
    pvVertical->clear();
    pvHorizontal->clear();
}

FadingPlot::FadingPlot(int iChannel, bool bEcg, tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot,
                       TovixExoMeMsaParams* pParams, QWidget* pParent)
    : QWidget(pParent), mpCore(psCore), mppWindowSlot(ppWindowSlot), mpParams(pParams), miChannel(iChannel),
      mbEcg(bEcg)
{
    exoMeMsaFadingInit(&msFading);
    miLength = std::max(0, static_cast<int>(psCore->iAveragedBufferLength));
    mpdX.resize(static_cast<size_t>(miLength));
    mpdY.assign(static_cast<size_t>(miLength), 0.0);
    mvCopy.assign(static_cast<size_t>(miLength), 0.0f);
    // Puts x = 0 at sample miLength / 2, the middle of the averaged beat: 1000 samples run from
    // -500 to 499.
    for (int i = 0; i < miLength; ++i)
        mpdX[static_cast<size_t>(i)] = i - miLength / 2;

    QGridLayout* pGrid = new QGridLayout(this);
    pGrid->setContentsMargins(0, 0, 0, 0);
    mpPlot = new QwtPlot(this);
    mpPlot->setCanvasBackground(Qt::white);
    pGrid->addWidget(mpPlot, 0, 0);
    mpPlot->setMaximumHeight(200);
    mpPlot->setMinimumHeight(130);
    mpPlot->setMouseTracking(true);

    for (int k = 0; k < miNumCurves; ++k)
    {
        QwtPlotCurve* pCurve = new QwtPlotCurve();
        // setSamples copies the arrays, so every curve keeps its own snapshot although all are
        // filled from the same mpdY.
        pCurve->setSamples(mpdX.data(), mpdY.data(), miLength);
        pCurve->setPen(exoMsaFadingPen(true, 255 * k / miNumCurves));
        pCurve->attach(mpPlot);
        mvCurves.push_back(pCurve);
    }

    // The x values are samples, so a tick step of fFs gives one major tick per second, and the
    // labels get the factor 1 / fFs: at 250 Hz, sample 500 stands for 2 s. A rate of zero or less
    // becomes 1 to keep the division defined.
    const float fFs = psCore->fSampleRate > 0.0f ? psCore->fSampleRate : 1.0f;
    mpPlot->setAxisAutoScale(QwtPlot::yLeft, true);
    mpPlot->setAxisScale(QwtPlot::xBottom, -(miLength / 2), miLength / 2, fFs);
    TovixPlotterGuiPlotQwtXycScaleLabels* pLabels = new TovixPlotterGuiPlotQwtXycScaleLabels();
    pLabels->factor = 1.0f / fFs;
    mpPlot->setAxisScaleDraw(QwtPlot::xBottom, pLabels);
    // Works out the automatic amplitude scale now, since developBackground reads it for the
    // horizontal lines.
    mpPlot->replot();
    mpPlot->setAutoReplot(false);

    developBackground();

    QFont font(this->font().family(), 8);
    QwtText left(bEcg ? QStringLiteral("Amplitude (a.u.)") : QStringLiteral("Amplitude in pT"));
    left.setFont(font);
    mpPlot->setAxisTitle(QwtPlot::yLeft, left);
    QwtText bottom(QStringLiteral("Time in seconds"));
    bottom.setFont(font);
    mpPlot->setAxisTitle(QwtPlot::xBottom, bottom);
    // Reserves the same label width in every plot, so that stacked canvases line up while the
    // labels fit into 50 pixels.
    if (QwtScaleDraw* pLeft = mpPlot->axisScaleDraw(QwtPlot::yLeft))
        pLeft->setMinimumExtent(50);
}

void FadingPlot::developBackground()
{
    // One vertical line every fifteenth of the beat (at least one sample
    // apart), five bands on the amplitude axis.
    const int iEcgLength =
        (mpParams && mpParams->mpEcgDataHandler) ? mpParams->mpEcgDataHandler->getDataLength() : miLength;
    exoMeMsaAddGridLines(mpPlot, -(miLength / 2), miLength / 2, iEcgLength / 15, &mvVertical, &mvHorizontal);
}

void FadingPlot::deleteBackground()
{
    exoMeMsaDeleteGridLines(&mvVertical, &mvHorizontal);
}

void FadingPlot::updatePlot()
{
    const int n = TovixAlgCoreFieldLoad(&mpCore->iNumAveraged);
    // Taken before the tick, so that it names the curve due for this snapshot even if the tick
    // moves the state on.
    const int iCurrent = msFading.iCurrentCurve;
    const tExoMeMsaFading sBefore = msFading;
    if (exoMeMsaFadingTick(&msFading, n) < 0)
        return;
    // A beat the processing thread wrote during the copy is taken at the
    // next tick: the snapshot waits.
    if (miLength > 0 && !TovixAlgCoreCardioAveragingCopyBeat(mpCore, mbEcg ? 1 : 0, miChannel, mvCopy.data(),
                                                             miLength))
    {
        // Undoes the tick; otherwise the state would count a snapshot that was never drawn.
        msFading = sBefore;
        return;
    }
    // The amplitude scale may have changed since the lines were made, so they are rebuilt rather
    // than kept.
    deleteBackground();
    developBackground();
    for (int i = 0; i < miLength; ++i)
        mpdY[static_cast<size_t>(i)] = mvCopy[static_cast<size_t>(i)];
    QwtPlotCurve* pCurve = mvCurves[static_cast<size_t>(iCurrent)];
    // A reset hides all curves; each comes back only when it receives a new snapshot.
    pCurve->setVisible(true);
    pCurve->setSamples(mpdX.data(), mpdY.data(), miLength);
    for (int k = 0; k < miNumCurves; ++k)
        mvCurves[static_cast<size_t>(k)]->setPen(exoMsaFadingPen(mbEcg, exoMeMsaFadingAlpha(&msFading, k)));
    emit updateLimits();
    mpPlot->replot();
}

void FadingPlot::resetClickedButton()
{
    // Only raises the flag for the processing side. The curves are zeroed and hidden at once,
    // without waiting for the averages to be cleared.
    TovixAlgCoreFieldStore(&mpCore->bReset, 1);
    std::fill(mpdY.begin(), mpdY.end(), 0.0);
    for (QwtPlotCurve* pCurve : mvCurves)
    {
        pCurve->setSamples(mpdX.data(), mpdY.data(), miLength);
        pCurve->setVisible(false);
    }
    mpPlot->replot();
}

TovixExoMeMsaFading::TovixExoMeMsaFading(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot,
                                         TovixExoMeMsaParams* pParams, QWidget* pParent)
    : QWidget(pParent), mpCore(psCore), mpParams(pParams)
{
    QGridLayout* pMain = new QGridLayout(this);
    pMain->setSpacing(6);
    pMain->setRowStretch(0, 10);
    pMain->setRowStretch(1, 20);
    pMain->setRowStretch(3, 70);

    QGroupBox* pCount = new QGroupBox(QStringLiteral("Number of averages"), this);
    pCount->setMaximumHeight(100);
    QHBoxLayout* pCountRow = new QHBoxLayout(pCount);
    mpThermo = new QwtThermo(pCount);
    mpThermo->setOrientation(Qt::Horizontal);
    mpThermo->setScaleStepSize(1.0);
    mpThermo->setScale(0.0, 2.0);
    mpThermo->setOriginMode(QwtThermo::OriginMinimum);
    mpThermo->setScalePosition(QwtThermo::LeadingScale);
    mpThermo->setValue(psCore->iNumAveraged);
    mpReset = new QPushButton(QStringLiteral("Reset"), pCount);
    // 150 x 25, or taller when the style's font needs it.
    mpReset->setFixedSize(150, std::max(25, mpReset->sizeHint().height()));
    pCountRow->addWidget(mpThermo);
    pCountRow->addWidget(mpReset);
    pMain->addWidget(pCount, 0, 0);
    // Lets code ask for a reset through the button, so that one clicked signal reaches all plots;
    // click() has no effect while the button is disabled.
    connect(this, &TovixExoMeMsaFading::clickReset, mpReset, &QPushButton::click);

    QGroupBox* pEcg = new QGroupBox(QStringLiteral("ECG signal"), this);
    pEcg->setFixedHeight(175);
    QHBoxLayout* pEcgRow = new QHBoxLayout(pEcg);
    pEcgRow->addItem(new QSpacerItem(245, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    mpEcgPlot = new FadingPlot(0, true, psCore, ppWindowSlot, pParams, pEcg);
    // Counts as the last plot when there are no magnetic channels, so that the updateLimits
    // connection below has a sender.
    mpLastPlot = mpEcgPlot;
    pEcgRow->addWidget(mpEcgPlot);
    pEcgRow->addItem(new QSpacerItem(22, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // 175 pixels, or what the plot's minimum needs with the style's font.
    pEcg->setFixedHeight(std::max(175, pEcg->minimumSizeHint().height()));
    pMain->addWidget(pEcg, 1, 0);

    QGroupBox* pMcg = new QGroupBox(QStringLiteral("MCG signal"), this);
    QHBoxLayout* pMcgRow = new QHBoxLayout(pMcg);
    QScrollArea* pScroll = new QScrollArea(pMcg);
    pScroll->setMaximumHeight(2000);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pScroll);
    pInner->setMinimumWidth(600);
    pInner->setMaximumWidth(10000);
    QGridLayout* pChannels = new QGridLayout(pInner);
    const int iNumMe = std::max(0, static_cast<int>(psCore->iNumMeChannels));
    for (int i = 0; i < iNumMe; ++i)
    {
        pChannels->addWidget(new QLabel(QStringLiteral("Ch. ") + QString::number(i), pInner), i, 0);
        FadingPlot* pPlot = new FadingPlot(i, false, psCore, ppWindowSlot, pParams, pInner);
        pPlot->setMinimumHeight(100);
        pChannels->addWidget(pPlot, i, 2);
        pChannels->setRowMinimumHeight(i, 200);
        mvPlots.push_back(pPlot);
        mpLastPlot = pPlot;
    }
    // Column 1 is kept free for the channel views: 200 pixels hold a view of 180, and the plots do
    // not move sideways when one appears or goes.
    pChannels->setColumnMinimumWidth(1, 200);
    mpChannels = pChannels;
    pScroll->setWidget(pInner);
    pMcgRow->addWidget(pScroll);
    pMcg->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pMain->addWidget(pMcg, 3, 0);

    mpTimer = new QTimer(this);
    mpTimer->setInterval(500);
    std::vector<FadingPlot*> all(1, mpEcgPlot);
    all.insert(all.end(), mvPlots.begin(), mvPlots.end());
    // Slots run in the order of their connection: the ECG plot, the channels by index, then
    // updateWidgets. When the last plot takes a snapshot, it therefore adjusts the bar's scale
    // before the new count is set.
    for (FadingPlot* pPlot : all)
    {
        connect(mpTimer, &QTimer::timeout, pPlot, &FadingPlot::updatePlot);
        connect(mpReset, &QPushButton::clicked, pPlot, &FadingPlot::resetClickedButton);
    }
    connect(mpTimer, &QTimer::timeout, this, &TovixExoMeMsaFading::updateWidgets);
    connect(mpLastPlot, &FadingPlot::updateLimits, this, &TovixExoMeMsaFading::updateLimits);

    // A small view per magnetic channel, shown beside its plot while a grid
    // sensor is routed to it.
    QColor lightBlue = QColor(Qt::blue).lighter(195);
    for (int i = 0; i < iNumMe; ++i)
    {
        QGraphicsScene* pScene = new QGraphicsScene(this);
        QGraphicsView* pView = new QGraphicsView(pScene, pInner);
        pView->setRenderHint(QPainter::Antialiasing, true);
        pView->setRenderHint(QPainter::SmoothPixmapTransform, true);
        pView->setBackgroundBrush(lightBlue);
        // At a quarter of the scale a view of 180 pixels covers about 720 scene units each way.
        pView->scale(0.25, 0.25);
        pView->hide();
        mvScenes.push_back(pScene);
        mvViews.push_back(pView);
        mvBackgrounds.push_back(nullptr);
    }
    performNewBackground();
    // One entry per channel for each grid type; null means that no sensor of that grid is routed
    // to the channel.
    for (auto& items : mvGridItems)
        items.assign(static_cast<size_t>(iNumMe), nullptr);
    mpTimer->start();
}

TovixExoMeMsaFadingMappingGrid::TovixExoMeMsaFadingMappingGrid(int iLX, int iLY, int iNSenX, int iNSenY,
                                                               int iGridType, int iSensor)
    : miSensor(iSensor), miGridType(iGridType)
{
    mpGridScene = new QGraphicsScene();
    mpView = new QGraphicsView(mpGridScene);
    // A view does not own its scene; as a child of the view the scene is deleted with it.
    mpGridScene->setParent(mpView);
    const int iWidth = iLX * iNSenX, iHeight = iLY * iNSenY;
    mpFrame = mpGridScene->addRect(0, 0, iWidth, iHeight, QPen(Qt::black, 4), QBrush(QColor(0, 0, 0, 100)));
    mpFrame->setOpacity(0.4);
    static const Qt::GlobalColor kFrameColours[3] = {Qt::green, Qt::blue, Qt::yellow};
    if (iGridType >= 0 && iGridType <= 2)
        mpFrame->setBrush(QBrush(kFrameColours[iGridType], Qt::SolidPattern));
    else
        qDebug() << "undefined Grid";
    // Stays 0 unless both counts are positive, which also keeps the modulo and the division below
    // away from zero.
    const int iNum = iNSenX > 0 && iNSenY > 0 ? iNSenX * iNSenY : 0;
    for (int k = 0; k < iNum; ++k)
    {
        // Sensor k in column k mod nX, row k div nX counted from the bottom.
        const double dCx = (k % iNSenX + 0.5) * iLX;
        // Scene y grows downwards, hence the subtraction. With 4 x 4 sensors 40 apart, sensor 5
        // sits in column 1 of the second row from the bottom: x = 1.5 * 40 = 60, y = (3 - 1 + 0.5)
        // * 40 = 100.
        const double dCy = (iNSenY - 1 - k / iNSenX + 0.5) * iLY;
        const bool bMarked = k == iSensor;
        mvDots.push_back(mpGridScene->addEllipse(dCx - miDotSize / 2.0, dCy - miDotSize / 2.0, miDotSize, miDotSize,
                                                 bMarked ? QPen(Qt::black, 4) : QPen(Qt::gray),
                                                 bMarked ? QBrush(Qt::black) : QBrush(QColor(0, 0, 0, 100))));
    }
    mpView->setStyleSheet(QStringLiteral("background: transparent"));
    mpView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mpView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(mpView);
    // Equal minimum and maximum fix the size at the frame plus 10, so 4 sensors of 40 give 170.
    // performNewGridPos uses this size for centring.
    setMinimumSize(iWidth + 10, iHeight + 10);
    setMaximumSize(iWidth + 10, iHeight + 10);
    resize(iWidth + 10, iHeight + 10);
    setFlag(QGraphicsItem::ItemIsMovable, false);
}

// Rebuilds the markers of one grid type in all channel scenes and leaves the other types alone.
// The routing is asked from the parameters page, which must have handled a new grid before this
// runs. New markers stay at the scene origin until performNewGridPos moves them.
void TovixExoMeMsaFading::performNewGrid(int iLX, int iLY, int iNSenX, int iNSenY, int gridType)
{
    if (gridType >= 0 && gridType <= 2)
    {
        std::vector<TovixExoMeMsaFadingMappingGrid*>& items = mvGridItems[gridType];
        for (TovixExoMeMsaFadingMappingGrid*& pItem : items)
        {
            delete pItem;  // leaves its scene
            pItem = nullptr;
        }
        for (size_t i = 0; i < items.size() && mpParams != nullptr; ++i)
        {
            const int iSensor = mpParams->getSensorOfChannel(gridType, static_cast<int>(i));
            if (iSensor < 0 || iNSenX <= 0 || iNSenY <= 0)
                continue;
            items[i] = new TovixExoMeMsaFadingMappingGrid(iLX, iLY, iNSenX, iNSenY, gridType, iSensor);
            mvScenes[i]->addItem(items[i]);
        }
    }
    updateChannelViews();
}

void TovixExoMeMsaFading::performNewAngle(int, int) {}

void TovixExoMeMsaFading::performNewGridPos(int iX, int iY, int gridType)
{
    if (gridType < 0 || gridType > 2)
        return;
    // The given position is the marker's centre, while setPos places its top left corner: centre
    // 400 and width 170 give 315.
    for (TovixExoMeMsaFadingMappingGrid* pItem : mvGridItems[gridType])
        if (pItem != nullptr)
            pItem->setPos(iX - pItem->size().width() / 2, iY - pItem->size().height() / 2);
}

void TovixExoMeMsaFading::performNewBackground()
{
    if (mpParams == nullptr || mpParams->mpImageLoad == nullptr || mpParams->mpImageLoad->mpBackgroundImage == nullptr)
        return;
    for (size_t i = 0; i < mvScenes.size(); ++i)
    {
        // Deleting an item takes it out of its scene; on the first pass the entry is null and the
        // delete does nothing.
        delete mvBackgrounds[i];
        mvBackgrounds[i] = mvScenes[i]->addPixmap(*mpParams->mpImageLoad->mpBackgroundImage);
        mvBackgrounds[i]->setTransformationMode(Qt::SmoothTransformation);
        mvBackgrounds[i]->setZValue(0);
        mvViews[i]->setFixedSize(180, 180);
        mvViews[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        mvViews[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

bool TovixExoMeMsaFading::channelViewListed(int i) const
{
    return mpChannels->indexOf(mvViews[static_cast<size_t>(i)]) >= 0;
}

void TovixExoMeMsaFading::updateChannelViews()
{
    for (size_t i = 0; i < mvViews.size(); ++i)
    {
        bool bAny = false;
        // One marker of any grid type is enough: a channel routed in grids 0 and 2 keeps its view
        // when grid 0 drops it.
        for (const auto& items : mvGridItems)
            bAny = bAny || (i < items.size() && items[i] != nullptr);
        QGraphicsView* pView = mvViews[i];
        // The layout itself records whether a view is in use, so no separate flag can disagree
        // with it, and unchanged views are left alone.
        const bool bListed = mpChannels->indexOf(pView) >= 0;
        if (bAny && !bListed)
        {
            mpChannels->addWidget(pView, static_cast<int>(i), 1);
            pView->show();
        }
        else if (!bAny && bListed)
        {
            // removeWidget only ends the layout's control; the view would remain a visible child,
            // so hide has to follow.
            mpChannels->removeWidget(pView);
            pView->hide();
        }
    }
}

void TovixExoMeMsaFading::performAveragingReset()
{
    emit clickReset();
}

void TovixExoMeMsaFading::updateWidgets()
{
    mpThermo->setValue(TovixAlgCoreFieldLoad(&mpCore->iNumAveraged));
}

void TovixExoMeMsaFading::updateLimits()
{
    // A threshold of 50 gives a scale from 0 to 50 in steps of 10. The division is in floating
    // point, so 12 gives steps of 2.4 rather than 2.
    const int iThreshold = mpLastPlot->threshold();
    mpThermo->setScaleStepSize(iThreshold / 5.0);
    mpThermo->setScale(0.0, iThreshold);
}
