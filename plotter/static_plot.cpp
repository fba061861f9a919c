/*
 * Provides the base plot that other plots derive from, with its axis handling, mouse zoom,
 * properties popup and image export. A double click makes the popup read the shown scales into its
 * boxes; Apply sends the typed values back through setYLimits() and setXLimits(), and the wheel
 * zoom ends in setYLimits() too, so clamping and widening hold for both. The cached bounds are
 * separate from the shown scales: the get functions refresh them, and the scale-mode setters take
 * their maximum from them. Exports ask for a file name through one replaceable dialog function,
 * and data export is left to the derived class by way of a signal.
 */
#include "plotter/static_plot.h"

#include "ini/app_data_folder.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QWheelEvent>

#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_magnifier.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_panner.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>

#include <cmath>

#include "core/runtime/message.h"

namespace
{

const float kLimit = 1e15f;  // axis limits beyond it are replaced

// The holder is a function-local static, built on first use, so a dialog can be installed at any
// point of start-up. It begins empty, which selects the Qt file dialog.
TovixStaticPlotSaveDialog& saveDialog()
{
    static TovixStaticPlotSaveDialog dialog;
    return dialog;
}

// Image formats of "Save plot": filter extension and writer format name.
struct ImageFormat
{
    // Kept with its leading dot: it is searched for in the filter text and appended to the file
    // name as it stands, while the comparison with a typed suffix skips the dot.
    const char* pcExtension;
    const char* pcFormat;
};
const ImageFormat kImageFormats[] = {{".jpeg", "JPEG"}, {".png", "PNG"}, {".tif", "TIF"}, {".bmp", "BMP"}};

}  // namespace

void setTovixStaticPlotSaveDialog(const TovixStaticPlotSaveDialog& dialog)
{
    saveDialog() = dialog;
}

QString tovixStaticPlotSaveFileName(QWidget* pParent, const QString& qCaption, const QString& qFolder,
                                    const QString& qFilter, QString* pqSelectedFilter)
{
    if (saveDialog())
        return saveDialog()(pParent, qCaption, qFolder, qFilter, pqSelectedFilter);
    return QFileDialog::getSaveFileName(pParent, qCaption, qFolder, qFilter, pqSelectedFilter);
}

QString tovixStaticPlotExportFolder()
{
    return tovixApplicationDataFolder() + QStringLiteral("/tovix/plot");
}

// ---------------------------------------------------------------- the plot

TovixStaticPlot::TovixStaticPlot(QWidget* pParent, float fXmin, float fXmax)
    : QwtPlot(pParent), m_fXmin(fXmin), m_fXmax(fXmax)
{
    // Once attached, the grid belongs to the plot, which deletes its items when it is destroyed.
    m_pGrid = new QwtPlotGrid;
    m_pGrid->attach(this);

    QFont qFont(QStringLiteral("Helvetica"), 9);
    qFont.setWeight(75);
    // Font and colour are set before the first label. The label setters only exchange the text of
    // this one object and hand it to the axis, so a look set later would miss the titles already
    // given.
    m_qAxisTitle.setFont(qFont);
    m_qAxisTitle.setColor(Qt::black);
    setXLabel(QStringLiteral("xlabel"));
    setYLabel(QStringLiteral("ylabel"), QwtPlot::yLeft);
    setYLabel(QStringLiteral("ylabel right"), QwtPlot::yRight);

    m_pMagnifier = new QwtPlotMagnifier(canvas());
    // The right y axis is left out of both the magnifier and the panner, so they move the left and
    // bottom scales while the right one stands still. The wheel handler below can still zoom the
    // right axis.
    m_pMagnifier->setAxisEnabled(QwtPlot::yRight, false);
    m_pMagnifier->setEnabled(false);
    m_pPanner = new QwtPlotPanner(canvas());
    m_pPanner->setAxisEnabled(QwtPlot::yRight, false);
    m_pPanner->setEnabled(false);

    setToolTip(tr("Double click on the plot to set its properties"));

    // A child of the plot, so it is deleted with it. The slot connected next is pure virtual here;
    // the call goes through the virtual table and reaches the derived class's export.
    m_pProperties = new PlotProptertiesGuiHandle(this);
    connect(m_pProperties, &PlotProptertiesGuiHandle::exportDataToFile, this, &TovixStaticPlot::exportDataToFile);
}

TovixStaticPlot::~TovixStaticPlot() = default;

// True only with both switched on; if just one of them were enabled, this would report false.
bool TovixStaticPlot::zoomerEnabled() const
{
    return m_pMagnifier->isEnabled() && m_pPanner->isEnabled();
}

void TovixStaticPlot::setYLabel(QString sLabel, int iAxisId)
{
    m_qAxisTitle.setText(sLabel);
    setAxisTitle(iAxisId, m_qAxisTitle);
}

void TovixStaticPlot::setXLabel(QString sLabel)
{
    m_qAxisTitle.setText(sLabel);
    setAxisTitle(QwtPlot::xBottom, m_qAxisTitle);
}

void TovixStaticPlot::setXLimits(T_FLOAT fXmin, T_FLOAT fXmax, T_FLOAT fStepSize)
{
    if (fXmin < -kLimit)
    {
        TovixAlgCoreMessage("Static plotter: lower limit of the x-axis seems to be too low. Reset to -1e15.",
                            TOVIX_MESSAGE_DEBUG);
        fXmin = -kLimit;
    }
    if (fXmax > kLimit)
    {
        TovixAlgCoreMessage("Static plotter: upper limit of the x-axis seems to be too high. Reset to 1e15.",
                            TOVIX_MESSAGE_DEBUG);
        fXmax = kLimit;
    }
    // A step of 0 leaves the tick spacing to Qwt.
    setAxisScale(QwtPlot::xBottom, fXmin, fXmax, fStepSize);
}

void TovixStaticPlot::setYLimits(T_FLOAT fYmin, T_FLOAT fYmax, int iAxisId, T_FLOAT fStepSize)
{
    if (fYmin < -kLimit)
    {
        TovixAlgCoreMessage("Static plotter: lower limit of the y-axis seems to be too low. Reset to -1e15.",
                            TOVIX_MESSAGE_DEBUG);
        fYmin = -kLimit;
    }
    if (fYmax > kLimit)
    {
        TovixAlgCoreMessage("Static plotter: upper limit of the y-axis seems to be too high. Reset to 1e15.",
                            TOVIX_MESSAGE_DEBUG);
        fYmax = kLimit;
    }
    // A range narrower than 5 % of the lower limit is opened up by that much
    // on both sides, so that a constant curve is not drawn on the frame.
    const T_FLOAT fWiden = 0.05f * std::fabs(fYmin);
    // For example, 100 to 102 has a margin of 5, and 105 lies above 102, so the axis becomes 95 to
    // 107. A range of 100 to 110 passes unchanged.
    if (fYmin + fWiden > fYmax)
    {
        fYmin -= fWiden;
        fYmax += fWiden;
    }
    // Worked out after the widening, so that the ticks divide the range really shown: 5 ticks over
    // 0 to 100 give a step of 25. A step passed by the caller takes precedence over the tick
    // count.
    if (m_iNumYTicks > 1 && fStepSize == 0.0f)
        fStepSize = (fYmax - fYmin) / static_cast<T_FLOAT>(m_iNumYTicks - 1);
    setAxisScale(iAxisId, fYmin, fYmax, fStepSize);
}

// The axis takes ownership of the new engine and drops the old one. An unknown mode returns before
// anything is changed. The scale ends at the cached m_fXmax, which setXLimits() does not update;
// getXmax() does.
void TovixStaticPlot::setXAxisScale(T_INT iMode, T_FLOAT fScaleXmin)
{
    if (iMode == 0)
        setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine(10));
    else if (iMode == 1)
        setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine(10));
    else
        return;
    setAxisScale(QwtPlot::xBottom, fScaleXmin, m_fXmax, 0);
}

// Works as setXAxisScale(), but m_fYmax serves both y axes. It starts at 0 and getYmax()
// overwrites it with the bound of whichever axis was asked, so ask for the same axis before
// changing its mode.
void TovixStaticPlot::setYAxisScale(T_INT iMode, T_FLOAT fScaleYmin, int iAxisId)
{
    if (iMode == 0)
        setAxisScaleEngine(iAxisId, new QwtLinearScaleEngine(10));
    else if (iMode == 1)
        setAxisScaleEngine(iAxisId, new QwtLogScaleEngine(10));
    else
        return;
    setAxisScale(iAxisId, fScaleYmin, m_fYmax, 0);
}

void TovixStaticPlot::enableZoomer(bool bEnabled)
{
    m_pMagnifier->setEnabled(bEnabled);
    m_pPanner->setEnabled(bEnabled);
}

void TovixStaticPlot::setNumYTicks(T_INT iNumYTicks)
{
    if (iNumYTicks > 0)
        m_iNumYTicks = iNumYTicks;
}

QString TovixStaticPlot::getAxisTitle(int iAxisId)
{
    if (!axisEnabled(iAxisId))
        return QString();
    return axisTitle(iAxisId).text();
}

// The list is empty until a derived class fills it, so the range check also covers a plot without
// curves.
QString TovixStaticPlot::getDataLabel(int iCurve)
{
    if (iCurve < 0 || iCurve >= m_dataLabels.size())
        return QString();
    return m_dataLabels[iCurve]->label().text();
}

float TovixStaticPlot::getXmin()
{
    m_fXmin = static_cast<float>(axisScaleDiv(QwtPlot::xBottom).lowerBound());
    return m_fXmin;
}

// The stored value matters beyond the return: calling this before setXAxisScale() carries the
// shown upper limit over to the new scale.
float TovixStaticPlot::getXmax()
{
    m_fXmax = static_cast<float>(axisScaleDiv(QwtPlot::xBottom).upperBound());
    return m_fXmax;
}

float TovixStaticPlot::getYmin(T_INT iAxisId)
{
    m_fYmin = static_cast<float>(axisScaleDiv(iAxisId).lowerBound());
    return m_fYmin;
}

float TovixStaticPlot::getYmax(T_INT iAxisId)
{
    m_fYmax = static_cast<float>(axisScaleDiv(iAxisId).upperBound());
    return m_fYmax;
}

void TovixStaticPlot::mouseDoubleClickEvent(QMouseEvent* pmEvent)
{
    // The popup is a window of its own, hence global coordinates. Its frame is 340 by 260, so
    // moving it 150 left and 75 up puts the mouse inside it.
    m_pProperties->showAt(pmEvent->globalX() - 150, pmEvent->globalY() - 75);
}

void TovixStaticPlot::wheelEvent(QWheelEvent* pMouseEvent)
{
    // Accepted even when nothing is zoomed, so that a scroll area around the plot does not scroll
    // along.
    pMouseEvent->accept();
    // Forward turns zoom in, backward turns zoom out, whatever the size of
    // the step (high-resolution wheels and touch pads send parts of a notch).
    const int iDelta = pMouseEvent->angleDelta().y();
    if (iDelta == 0)
        return;
    const double dFactor = iDelta > 0 ? 0.9 : 1.1;

    // The event position is relative to the whole plot, but invTransform() expects canvas pixels;
    // without the mapping the zoom centre would be off by the width of the axis and title area.
    const QPoint qCanvasPos = canvas()->mapFrom(this, pMouseEvent->position().toPoint());
    int iAxis = QwtPlot::yLeft;
    if (axisEnabled(QwtPlot::yRight))
    {
        // With both y axes in use, the horizontal position picks the one to zoom. On an x scale of
        // 0 to 10, a pointer at 7 lies past 5 and selects the right axis.
        const double dX = invTransform(QwtPlot::xBottom, qCanvasPos.x());
        if (dX > 0.5 * axisScaleDiv(QwtPlot::xBottom).upperBound())
            iAxis = QwtPlot::yRight;
    }
    // The value under the pointer is the fixed point of the zoom. On 0 to 100 with the pointer at
    // 40, one forward event gives (0 - 40) * 0.9 + 40 = 4 and (100 - 40) * 0.9 + 40 = 94, and 40
    // stays where it was.
    const double dY0 = invTransform(iAxis, qCanvasPos.y());
    const QwtScaleDiv& div = axisScaleDiv(iAxis);
    const double dLower = (div.lowerBound() - dY0) * dFactor + dY0;
    const double dUpper = (div.upperBound() - dY0) * dFactor + dY0;
    // Both bounds are computed before this call replaces the scale they are read from. Step 0 lets
    // the ticks be worked out afresh for the new range.
    setYLimits(static_cast<T_FLOAT>(dLower), static_cast<T_FLOAT>(dUpper), iAxis, 0);
}

// ------------------------------------------------------------- the popup

PlotProptertiesGuiHandle::PlotProptertiesGuiHandle(QWidget* pParent)
    : QWidget(pParent), m_pPlot(static_cast<TovixStaticPlot*>(pParent))
{
    // The parent must be a TovixStaticPlot, since the cast above is not checked.
    createLayout();
    // Without an explicit hide, this empty child would appear on the plot as soon as the plot is
    // shown.
    hide();
}

void PlotProptertiesGuiHandle::createLayout()
{
    // This is a public slot; the check makes a repeated call harmless, where a second pass would
    // double the widgets and leave the first set orphaned in the old frame.
    if (m_pFrame != nullptr)
        return;
    // The popup flag makes the frame a top-level window that closes on a click outside it,
    // although it remains a child of this widget and is deleted with it.
    m_pFrame = new QFrame(this, Qt::Popup);
    m_pFrame->setLineWidth(3);
    m_pFrame->setFrameShape(QFrame::WinPanel);
    m_pFrame->setFrameShadow(QFrame::Raised);

    auto spinBox = [this](double dInitial) {
        auto* p = new QDoubleSpinBox(m_pFrame);
        // The range must come before the value: a new spin box starts at 0 to 99.99 and would turn
        // the initial -100 into 0. The initial values themselves last only until showAt() fills
        // the boxes.
        p->setRange(-92000.0, 92000.0);
        p->setValue(dInitial);
        return p;
    };
    m_pTitle = new QLabel(tr("Modify plot properties"), m_pFrame);
    m_pYRangeLabel = new QLabel(tr("Change y-axis range:"), m_pFrame);
    m_pLeftUpper = spinBox(30.0);
    m_pLeftUpperLabel = new QLabel(tr("Upper (left)"), m_pFrame);
    m_pLeftLower = spinBox(-100.0);
    m_pLeftLowerLabel = new QLabel(tr("Lower (left)"), m_pFrame);
    m_pRightUpper = spinBox(0.0);
    m_pRightUpperLabel = new QLabel(tr("Upper (right)"), m_pFrame);
    m_pRightLower = spinBox(0.0);
    m_pRightLowerLabel = new QLabel(tr("Lower (right)"), m_pFrame);
    m_pApply = new QPushButton(tr("Apply"), m_pFrame);
    m_pOk = new QPushButton(tr("Ok"), m_pFrame);
    m_pCancel = new QPushButton(tr("Cancel"), m_pFrame);
    m_pXRangeLabel = new QLabel(tr("Change x-axis range:"), m_pFrame);
    m_pXUpper = spinBox(0.0);
    m_pXUpperLabel = new QLabel(tr("Upper (right)"), m_pFrame);
    m_pXLower = spinBox(0.0);
    m_pXLowerLabel = new QLabel(tr("Lower (left)"), m_pFrame);
    m_pSavePlot = new QPushButton(tr("Save plot"), m_pFrame);
    m_pSaveData = new QPushButton(tr("Save data"), m_pFrame);
    m_pExportLabel = new QLabel(tr("Export:"), m_pFrame);
    m_pSpacer = new QLabel(QString(), m_pFrame);

    connect(m_pApply, &QPushButton::clicked, this, &PlotProptertiesGuiHandle::mPushButtonApplyClicked);
    connect(m_pOk, &QPushButton::clicked, this, &PlotProptertiesGuiHandle::mPushButtonOkClicked);
    connect(m_pCancel, &QPushButton::clicked, this, &PlotProptertiesGuiHandle::mPushButtonCancelClicked);
    connect(m_pSavePlot, &QPushButton::clicked, this, &PlotProptertiesGuiHandle::mPushButtonExportPlotToFile);
    connect(m_pSaveData, &QPushButton::clicked, this, &PlotProptertiesGuiHandle::mPushButtonExportPlotDataToFile);
    m_pFrame->close();
    hide();
}

void PlotProptertiesGuiHandle::showAt(int x, int y)
{
    m_pFrame->setGeometry(x, y, 340, 260);

    // Filled from the live scales on every opening, so the boxes follow a wheel zoom made in
    // between, and edits that were typed but not applied are gone.
    auto fill = [this](QDoubleSpinBox* pUpper, QDoubleSpinBox* pLower, int iAxis) {
        const QwtScaleDiv& div = m_pPlot->axisScaleDiv(iAxis);
        pUpper->setValue(div.upperBound());
        pLower->setValue(div.lowerBound());
    };
    fill(m_pLeftUpper, m_pLeftLower, QwtPlot::yLeft);
    fill(m_pRightUpper, m_pRightLower, QwtPlot::yRight);
    fill(m_pXUpper, m_pXLower, QwtPlot::xBottom);
    for (QDoubleSpinBox* p : {m_pLeftUpper, m_pLeftLower, m_pRightUpper, m_pRightLower, m_pXUpper, m_pXLower})
        p->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Boxes of a switched-off axis are greyed but still filled, because Apply writes all three
    // axes whether they are enabled or not.
    const bool bLeft = m_pPlot->axisEnabled(QwtPlot::yLeft);
    const bool bRight = m_pPlot->axisEnabled(QwtPlot::yRight);
    const bool bX = m_pPlot->axisEnabled(QwtPlot::xBottom);
    for (QWidget* p : std::initializer_list<QWidget*>{m_pLeftUpper, m_pLeftLower, m_pLeftUpperLabel, m_pLeftLowerLabel})
        p->setEnabled(bLeft);
    for (QWidget* p :
         std::initializer_list<QWidget*>{m_pRightUpper, m_pRightLower, m_pRightUpperLabel, m_pRightLowerLabel})
        p->setEnabled(bRight);
    for (QWidget* p : std::initializer_list<QWidget*>{m_pXUpper, m_pXLower, m_pXUpperLabel, m_pXLowerLabel})
        p->setEnabled(bX);

    // Built once and kept, since a widget accepts only one layout; later openings just refill the
    // boxes.
    if (m_pLayout == nullptr)
    {
        m_pLayout = new QGridLayout(m_pFrame);
        m_pLayout->addWidget(m_pTitle, 1, 0, 1, 4);
        m_pLayout->addWidget(m_pYRangeLabel, 2, 0, 1, 2);
        m_pLayout->addWidget(m_pLeftUpper, 3, 0);
        m_pLayout->addWidget(m_pLeftUpperLabel, 3, 1);
        m_pLayout->addWidget(m_pRightUpper, 3, 2);
        m_pLayout->addWidget(m_pRightUpperLabel, 3, 3);
        m_pLayout->addWidget(m_pLeftLower, 4, 0);
        m_pLayout->addWidget(m_pLeftLowerLabel, 4, 1);
        m_pLayout->addWidget(m_pRightLower, 4, 2);
        m_pLayout->addWidget(m_pRightLowerLabel, 4, 3);
        m_pLayout->addWidget(m_pXRangeLabel, 5, 0, 1, 2);
        m_pLayout->addWidget(m_pXLower, 6, 0);
        m_pLayout->addWidget(m_pXLowerLabel, 6, 1);
        m_pLayout->addWidget(m_pXUpper, 6, 2);
        m_pLayout->addWidget(m_pXUpperLabel, 6, 3);
        m_pLayout->addWidget(m_pExportLabel, 7, 0);
        m_pLayout->addWidget(m_pSavePlot, 8, 0);
        m_pLayout->addWidget(m_pSaveData, 8, 1);
        m_pLayout->addWidget(m_pSpacer, 9, 0);
        m_pLayout->addWidget(m_pOk, 10, 1);
        m_pLayout->addWidget(m_pCancel, 10, 2);
        m_pLayout->addWidget(m_pApply, 10, 3);
    }
    // Returns at once and does not wait for the user; the buttons act through their slots.
    m_pFrame->show();
}

// The popup stays open. Since setYLimits() may widen a range, the axis can differ from the typed
// numbers: 100 to 102 shows as 95 to 107, and the boxes follow only at the next opening.
void PlotProptertiesGuiHandle::mPushButtonApplyClicked()
{
    m_pPlot->setYLimits(static_cast<T_FLOAT>(m_pLeftLower->value()), static_cast<T_FLOAT>(m_pLeftUpper->value()),
                        QwtPlot::yLeft, 0);
    m_pPlot->setYLimits(static_cast<T_FLOAT>(m_pRightLower->value()), static_cast<T_FLOAT>(m_pRightUpper->value()),
                        QwtPlot::yRight, 0);
    m_pPlot->setXLimits(static_cast<T_FLOAT>(m_pXLower->value()), static_cast<T_FLOAT>(m_pXUpper->value()), 0);
}

void PlotProptertiesGuiHandle::mPushButtonOkClicked()
{
    mPushButtonApplyClicked();
    m_pFrame->close();
}

// Undoes nothing: ranges already set with Apply stay in force, and only edits not yet applied are
// dropped.
void PlotProptertiesGuiHandle::mPushButtonCancelClicked()
{
    m_pFrame->close();
}

void PlotProptertiesGuiHandle::mPushButtonExportPlotDataToFile()
{
    // The plot's constructor connected this signal to its own export slot, so the popup needs no
    // knowledge of the data or its format.
    emit exportDataToFile();
}

void PlotProptertiesGuiHandle::mPushButtonExportPlotToFile()
{
    // The popup must not be part of the picture.
    m_pFrame->close();
    // The picture is taken before the file dialog opens, so it shows the plot as it was at the
    // click.
    tovixPlotSaveImage(m_pPlot->grab(), m_pPlot, "Static plotter");
}

bool tovixPlotSaveImage(const QPixmap& qPixmap, QWidget* pDialogParent, const char* pcWho)
{
    // Preselects PNG, so the text must match its entry in the filter list below, in translations
    // as well. The translated filters must also keep their extensions, because the format is
    // recognised by them.
    QString qFilter = QObject::tr("Portable Network Graphics file (*.png)");
    QString qName = tovixStaticPlotSaveFileName(
        pDialogParent, QObject::tr("Save Image"), tovixStaticPlotExportFolder(),
        QObject::tr("JPEG file (*.jpeg);;Portable Network Graphics file (*.png);;Tiff Bitmap(*.tif);;Windows "
                    "Bitmap(*.bmp);;"),
        &qFilter);
    if (qName.isEmpty())
        return false;
    const ImageFormat* psFormat = nullptr;
    // The chosen filter decides the format, not the typed name: "JPEG file (*.jpeg)" contains
    // ".jpeg" and selects JPEG. Each extension occurs in just one of the offered filters, so the
    // order of the table does not matter.
    for (const ImageFormat& format : kImageFormats)
        if (qFilter.contains(QLatin1String(format.pcExtension)))
        {
            psFormat = &format;
            break;
        }
    if (psFormat == nullptr)
        return false;
    // A known image extension at the end of the name gives way to the one of
    // the chosen format; the rest of the path stays as the user typed it.
    const QString qSuffix = QFileInfo(qName).suffix();
    // With JPEG chosen, "a.PNG" becomes "a.jpeg", while "run.v2" keeps its ending, which is not in
    // the table, and becomes "run.v2.jpeg".
    for (const ImageFormat& format : kImageFormats)
        if (qSuffix.compare(QLatin1String(format.pcExtension + 1), Qt::CaseInsensitive) == 0)
        {
            // One more than the suffix length, to take the dot away as well.
            qName.chop(qSuffix.size() + 1);
            break;
        }
    qName += QLatin1String(psFormat->pcExtension);
    if (!qPixmap.save(qName, psFormat->pcFormat))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: the plot could not be saved as %s.", pcWho,
                             qName.toUtf8().constData());
        return false;
    }
    return true;
}
