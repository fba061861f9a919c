#include "exo/medical/exo_me_msa_results_current.h"

#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_replay.h"
#include "ini/ini_param_text.h"
#include "plotter/plot_qwt_xyc.h"

#include <QCheckBox>
#include <QColor>
#include <QPen>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QWheelEvent>

#include <cmath>

#include <qwt_interval.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_shapeitem.h>
#include <qwt_scale_div.h>

QString exoMeMsaResultsIniText(const TovixExoMeMsaResultsSettings* ps, const char* pcMode, bool bCam)
{
    const IniParamWriter w(exoMeMsaResultsSettingsTable(), ps, QString::fromLatin1(pcMode));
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
    msMode = mb3D ? QStringLiteral("3D") : (mbCam ? QStringLiteral("CAM") : QStringLiteral("1D"));
    TovixExoMeMsaResultsSettings s;
    exoMeMsaReadResultsSettings(psList, msMode.toLatin1().constData(), &s);
    mdZoomFactor = s.fZoomFactor;
    const int iD = 2147483647;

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
    pC->addWidget(mpSave, 0, iColumn);
    pC->setColumnStretch(iColumn + 1, 1);
    if (!mb3D)
    {
        auto* pInterpolation = new QGroupBox(QStringLiteral("Interpolation"), pControl);
        pInterpolation->setMaximumWidth(400);
        auto* pI = new QGridLayout(pInterpolation);
        if (mbCam)
        {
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
    mpTimePlot->setMinimumHeight(100);
    pT->addWidget(mpTimePlot, 0, 0);
    mpEcgCurve = new QwtPlotCurve(QStringLiteral("ECG"));
    mpEcgCurve->setPen(QPen(Qt::red));
    mpEcgCurve->attach(mpTimePlot);
    mpMcgCurve = new QwtPlotCurve(QStringLiteral("MCG"));
    mpMcgCurve->setPen(QPen(Qt::blue));
    mpMcgCurve->attach(mpTimePlot);
    mpMarker = new QwtPlotMarker();
    mpMarker->setLineStyle(QwtPlotMarker::VLine);
    mpMarker->setLinePen(QPen(Qt::black));
    mpMarker->setXValue(0.0);
    mpMarker->attach(mpTimePlot);
    new QGridLayout(pSpace);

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
    updateTimeDomain();
}

TovixExoMeMsaResultsCurrent::~TovixExoMeMsaResultsCurrent()
{
    if (mbReplayRunning)
        killTimer(miTimerId);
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
        const int iGridType = axis == QLatin1String("Y") ? 1 : (axis == QLatin1String("Z") ? 2 : 0);
        if (mpAxis->count() > 0)
        {
            const std::vector<TovixExoMeMsaParamsDataHandler*>& handlers = mpParams->handlers(iGridType);
            const int iSensor = mpReference->value();
            if (iSensor >= 0 && iSensor < static_cast<int>(handlers.size()) &&
                handlers[static_cast<size_t>(iSensor)]->getDataLength() >= iN)
                mpMcgCurve->setSamples(handlers[static_cast<size_t>(iSensor)]->getXData(),
                                       handlers[static_cast<size_t>(iSensor)]->getYData(), iN);
        }
        mpTimePlot->setAxisScale(QwtPlot::xBottom, -(iN / 2), iN / 2, dFs);
        auto* pLabels = new TovixPlotterGuiPlotQwtXycScaleLabels();
        pLabels->factor = static_cast<float>(1.0 / dFs);
        mpTimePlot->setAxisScaleDraw(QwtPlot::xBottom, pLabels);
        mpTimePlot->replot();
    }
    updateActiveRange();
}

void TovixExoMeMsaResultsCurrent::performNewGrid(int iLX, int iLY, int iNSenX, int iNSenY, int gridType)
{
    Q_UNUSED(iLX);
    Q_UNUSED(iLY);
    Q_UNUSED(iNSenX);
    Q_UNUSED(iNSenY);
    stopClickedButton();
    if (gridType >= 0 && gridType < 3 && !mbAxisListed[gridType])
    {
        static const char* const kAxisNames[3] = {"X", "Y", "Z"};
        int iIndex = 0;
        for (int t = 0; t < gridType; ++t)
            iIndex += mbAxisListed[t] ? 1 : 0;
        mbAxisListed[gridType] = true;
        mpAxis->insertItem(iIndex, QString::fromLatin1(kAxisNames[gridType]));
    }
    updateTimeDomain();
}

void TovixExoMeMsaResultsCurrent::updateActiveRange()
{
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
    const double dStop = std::trunc(dFs * mpStopTime->value() / 1000.0);
    mpActiveRange->setRect(QRectF(QPointF(dStart, y.minValue()), QPointF(dStop, y.maxValue())));
    mpTimePlot->replot();
}

float TovixExoMeMsaResultsCurrent::timeFraction() const
{
    const int iN = dataLength();
    if (iN <= 0)
        return 0.0f;
    return static_cast<float>((iN / 2 + mdCurrentPos) / iN);
}

void TovixExoMeMsaResultsCurrent::advance(double dSamples)
{
    const double dFs = mpParams != nullptr ? mpParams->getSampleRate() : 0.0;
    mdCurrentPos = exoMeMsaReplayAdvance(mdCurrentPos, dSamples, dataLength(), dFs, mpStartTime->value(),
                                         mpStopTime->value());
    mpMarker->setXValue(mdCurrentPos);
    mpTimePlot->replot();
    emit newPosition(timeFraction());
}

void TovixExoMeMsaResultsCurrent::startClickedButton()
{
    if (mbReplayRunning)
    {
        mdCurrentPos = 0.0;
        return;
    }
    miTimerId = startTimer(20, Qt::CoarseTimer);
    mbReplayRunning = miTimerId != 0;
}

void TovixExoMeMsaResultsCurrent::stopClickedButton()
{
    if (!mbReplayRunning)
        return;
    killTimer(miTimerId);
    mbReplayRunning = false;
}

void TovixExoMeMsaResultsCurrent::timerEvent(QTimerEvent* pEvent)
{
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
    mdZoomFactor *= pEvent->angleDelta().y() > 0 ? 1.15 : 0.8695652173913044;
    pEvent->accept();
}

void TovixExoMeMsaResultsCurrent::performSaveResult()
{
    QPixmap picture(size());
    render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    emit newResult(picture);
}

void TovixExoMeMsaResultsCurrent::updateData()
{
    updateTimeDomain();
    emit newPosition(timeFraction());
}

void TovixExoMeMsaResultsCurrent::handleBiLinearInterpolationCheckBox()
{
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
    miInterpolation = 0;
}
