/*
 * Builds the tab that plots and loads the impulse responses of a per-channel convolution, where
 * response i runs from input i to microphone i. The load page has one row per channel and passes
 * each row's change signal on as its own; the tab connects that signal to the plot page's
 * updatePlots. The plot page draws up to four rows into one shared plot and keeps the axis end
 * m_fT and the point count m_iDataSize for it. Pages and rows share one selector pointer without
 * owning it, and the plot page reads psParams directly, so both must be non-null and stay valid as
 * long as the tab.
 */
#include "gui/common/conv_diag.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/conv_diag.h"
#include "core/common/conv_nonuniform.h"
#include "core/common/conv_ols.h"
#include "core/common/conv_params.h"
#include "core/runtime/shared_field.h"
#include "plotter/static_plot_vector.h"

namespace
{

const QString kConvDiagPage = QStringLiteral("qrc:/res/gui_pc_common_conv_diag.html");

// Yields 0 when the selector or its parameters are missing, so the loops over channels simply
// create no rows.
int channelsOf(const tTovixAlgCoreCommonConvDiag* ps)
{
    return ps != nullptr && ps->psParams != nullptr ? ps->psParams->iNumChannels : 0;
}

}  // namespace

// --------------------------------------------------------------- load row

TabAlgstructCommonConvOlsDiagLoadChannel::TabAlgstructCommonConvOlsDiagLoadChannel(tTovixAlgCoreCommonConvDiag* psConv,
                                                                                   const QString& qLabel,
                                                                                   QGridLayout* pGrid, int iChannel)
    : TabAlgstructCommonConvOlsCommonLoadChannel(
          qLabel, pGrid, iChannel, TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(psConv, iChannel),
          TovixAlgCoreCommonConvDiagGetImpulseResponseLength(psConv, iChannel) >= 1),
      m_psConv(psConv),
      m_iChannel(iChannel)
{
}

// The selector reports success as 0, which becomes true here. The row's fixed channel decides
// which response is replaced.
bool TabAlgstructCommonConvOlsDiagLoadChannel::load(const QByteArray& fileName)
{
    return TovixAlgCoreCommonConvDiagLoadImpulseResponse(m_psConv, m_iChannel, fileName.constData()) == 0;
}

// Brings the file box in line with the name the selector holds now, for when that name was changed
// from outside this row. A null name is treated as an empty text.
void TabAlgstructCommonConvOlsDiagLoadChannel::fileNameChanged()
{
    const char* pcName = TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(m_psConv, m_iChannel);
    const QString qName = QString::fromUtf8(pcName != nullptr ? pcName : "");
    // The match is exact and case-sensitive, so names that differ only in case are separate
    // entries.
    int iIndex = m_pFileBox->findText(qName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iIndex < 0)
    {
        // An unknown name is appended, which makes it the last entry: with three entries before,
        // its index is 3.
        m_pFileBox->addItem(qName);
        iIndex = m_pFileBox->count() - 1;
    }
    // When the name is already the selected one nothing happens, so an unchanged name does not
    // load its file again.
    if (iIndex != m_pFileBox->currentIndex())
    {
        m_pFileBox->setCurrentIndex(iIndex);
        getNewFile(qName);
    }
}

// -------------------------------------------------------------- load page

TabAlgstructCommonConvOlsDiagLoad::TabAlgstructCommonConvOlsDiagLoad(tTovixAlgCoreCommonConvDiag* psConv,
                                                                     QWidget* pParent)
    : QWidget(pParent), m_psConv(psConv)
{
    const tConvLoadPage page = makeConvLoadPage(this);
    for (int i = 0; i < channelsOf(psConv); ++i)
    {
        // The index i serves as channel number and as grid row, so the rows stand in channel
        // order.
        auto* pRow = new TabAlgstructCommonConvOlsDiagLoadChannel(
            psConv, QString("Impulse response input %1 to Mic %2").arg(i).arg(i), page.pGrid, i);
        connect(pRow, &TabAlgstructCommonConvOlsDiagLoadChannel::impulseResponseChanged, this,
                &TabAlgstructCommonConvOlsDiagLoad::impulseResponseChanged);
        m_rows << pRow;
    }
    finishConvLoadPage(page);
}

// The rows have no Qt parent, so nothing else deletes them. This body runs before the QWidget
// destructor removes the child widgets, so the rows go first.
TabAlgstructCommonConvOlsDiagLoad::~TabAlgstructCommonConvOlsDiagLoad()
{
    qDeleteAll(m_rows);
}

// Locks both ways a user can pick a file, the box and the browse button. Calls from code, such as
// fileNamesChanged, still reach the rows.
void TabAlgstructCommonConvOlsDiagLoad::setRowsEnabled(bool bEnabled)
{
    for (auto* pRow : m_rows)
    {
        pRow->fileBox()->setEnabled(bEnabled);
        pRow->browseButton()->setEnabled(bEnabled);
    }
}

// Turns the signal of a single row into one signal of the page, so a listener need not know the
// rows.
void TabAlgstructCommonConvOlsDiagLoad::impulseResponseChanged()
{
    emit impulseResponsesChanged();
}

void TabAlgstructCommonConvOlsDiagLoad::fileNamesChanged()
{
    for (auto* pRow : m_rows)
        pRow->fileNameChanged();
}

// --------------------------------------------------------------- plot row

TabAlgstructCommonConvOlsDiagPlotsChannel::TabAlgstructCommonConvOlsDiagPlotsChannel(
    tTovixAlgCoreCommonConvDiag* psConv, TovixStaticPlotVector* pPlot, QGridLayout* pGrid, int iRow, int iRowCount)
    : TabAlgstructCommonConvOlsCommonPlotsChannel(pPlot, pGrid, iRow, iRowCount), m_psConv(psConv)
{
    createCommonControls();
    m_pChoice = new QComboBox();
    for (int i = 0; i < channelsOf(psConv); ++i)
        m_pChoice->addItem(QString("Input %1").arg(i) + " to " + QString("microphone %1").arg(i));
    // Row r starts with channel r. The page never creates more rows than there are channels, so
    // the index is valid and the box is not empty.
    m_pChoice->setCurrentIndex(iRow);
    // activated is sent for a user's choice only, so setting the index from code does not draw;
    // the page draws the first picture itself through updatePlots.
    connect(m_pChoice, QOverload<int>::of(&QComboBox::activated), this,
            &TabAlgstructCommonConvOlsDiagPlotsChannel::updatePlot);
    pGrid->addWidget(m_pChoice, iRow, 3);
}

// Fetches the response of the chosen channel again on each call, so a newly loaded file shows up
// without the row keeping any data.
void TabAlgstructCommonConvOlsDiagPlotsChannel::updatePlot()
{
    const int k = m_pChoice->currentIndex();
    showResponse(TovixAlgCoreCommonConvDiagGetImpulseResponse(m_psConv, k),
                 TovixAlgCoreCommonConvDiagGetImpulseResponseLength(m_psConv, k), m_psConv->psParams->fSampleRate,
                 QString("Input %1 to microphone %2").arg(k).arg(k));
}

// -------------------------------------------------------------- plots page

TabAlgstructCommonConvOlsDiagPlots::TabAlgstructCommonConvOlsDiagPlots(tTovixAlgCoreCommonConvDiag* psConv,
                                                                       QWidget* pParent)
    : QWidget(pParent), m_psConv(psConv)
{
    const tTovixAlgCoreCommonConvParams* psParams = psConv->psParams;
    auto* pLayout = new QHBoxLayout(this);
    // The controls keep the width their texts need (the scroll area takes
    // it below); the plot gets the rest.
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    auto* pInner = new QWidget();
    auto* pColumn = new QVBoxLayout(pInner);
    pLayout->addWidget(pScroll);

    // At least one point, so that a maximum length of 0 still gives the plot a non-empty vector.
    m_iDataSize = std::max<int>(1, psParams->iMaxFilterLength);
    // Length of the longest possible response in milliseconds: 4800 taps at 48000 Hz give 100 ms.
    m_fT = float(psParams->iMaxFilterLength) / psParams->fSampleRate * 1000.0f;
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, m_fT, m_iDataSize, 4, 0, false, true);
    m_pPlot->setYLabel(QStringLiteral("Impulse response"));
    m_pPlot->setXLabel(QStringLiteral("Time [ms]"));
    // One percent of the range stays free to the left of zero, so the first sample does not lie on
    // the frame; 100 ms gives limits of -1 and 100.
    m_pPlot->setXLimits(-0.01f * m_fT, m_fT);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pLayout->addWidget(m_pPlot);

    auto* pMode = new QGroupBox(QStringLiteral("Convolution mode"));
    auto* pModeLayout = new QHBoxLayout(pMode);
    m_pOls = new QRadioButton(QStringLiteral("Overlap-save"));
    m_pNonuniform = new QRadioButton(QStringLiteral("Multi-threaded OLS"));
    m_pTimeDomain = new QRadioButton(QStringLiteral("Time-domain"));
    // The engine pointer is tested before bActive is read, because an engine may be switched off
    // or not exist. The buttons are set before the connection below, so building the page stores
    // nothing in the selector.
    m_pOls->setChecked(psConv->bConvOlsEnabled && psConv->psConvOls != nullptr && psConv->psConvOls->bActive);
    m_pNonuniform->setChecked(psConv->bConvNonUniformEnabled && psConv->psConvNonuniform != nullptr &&
                              psConv->psConvNonuniform->bActive);
    m_pOls->setEnabled(psConv->bConvOlsEnabled && psConv->bDeviceSelectable);
    m_pNonuniform->setEnabled(psConv->bConvNonUniformEnabled && psConv->bDeviceSelectable);
    // Never selectable here; changeConvMode has no engine switch for it.
    m_pTimeDomain->setEnabled(false);
    pModeLayout->addWidget(m_pOls);
    pModeLayout->addWidget(m_pNonuniform);
    pModeLayout->addWidget(m_pTimeDomain);
    // A change from one of the two selectable engines to the other flips m_pOls in both
    // directions, so its signal alone is enough and the slot runs once per change.
    connect(m_pOls, &QRadioButton::toggled, this, &TabAlgstructCommonConvOlsDiagPlots::changeConvMode);
    pColumn->addWidget(pMode);

    QGroupBox* pPlotMode = makeConvPlotModeBox(&m_pImpulse, &m_pTransfer);
    connect(m_pImpulse, &QRadioButton::toggled, this, &TabAlgstructCommonConvOlsDiagPlots::changePlotMode);
    pColumn->addWidget(pPlotMode);

    auto* pSelect = new QGroupBox(QStringLiteral("Select impulse response"));
    auto* pGrid = new QGridLayout(pSelect);
    // With two channels there are two rows, with sixteen there are four; the choice box of each
    // row still reaches every channel.
    const int iRows = std::min(channelsOf(psConv), 4);
    for (int r = 0; r < iRows; ++r)
    {
        auto* pRow = new TabAlgstructCommonConvOlsDiagPlotsChannel(psConv, m_pPlot, pGrid, r, iRows);
        // A row asking for new limits makes the page refresh the limits of all rows, since they
        // share one plot.
        connect(pRow, &TabAlgstructCommonConvOlsCommonPlotsChannel::updateAllLimits, this,
                &TabAlgstructCommonConvOlsDiagPlots::updateDataLabels);
        m_rows << pRow;
    }
    pColumn->addWidget(pSelect);
    updatePlots();
    pColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The scroll area takes ownership of pInner. The column is complete by now, which the size
    // hint used next depends on.
    pScroll->setWidget(pInner);
    // Room for the controls, the frame on both sides and a vertical scroll bar, so the bar does
    // not cover them when it appears. A hint of 300 with a frame of 1 and a bar of 16 gives 318.
    pScroll->setMinimumWidth(pInner->minimumSizeHint().width() + 2 * pScroll->frameWidth() +
                             pScroll->verticalScrollBar()->sizeHint().width());
    // Layout item 1 is the plot, added after the scroll area, so extra width goes to it.
    pLayout->setStretch(1, 1);
}

TabAlgstructCommonConvOlsDiagPlots::~TabAlgstructCommonConvOlsDiagPlots()
{
    qDeleteAll(m_rows);
}

// Works in two passes: every curve is redrawn first, and only then are limits refreshed, so no row
// works out limits while another still shows old data.
void TabAlgstructCommonConvOlsDiagPlots::updatePlots()
{
    for (auto* pRow : m_rows)
        pRow->updatePlot();
    for (auto* pRow : m_rows)
        pRow->updateLimits();
}

void TabAlgstructCommonConvOlsDiagPlots::updateDataLabels()
{
    for (auto* pRow : m_rows)
        pRow->updateLimits();
}

// Switches all rows and the shared axis between time and frequency. The rows change first and
// updatePlots comes last, so the curves are drawn with the new mode and the new x values.
void TabAlgstructCommonConvOlsDiagPlots::changePlotMode()
{
    const bool bFrequency = m_pTransfer->isChecked();
    for (auto* pRow : m_rows)
        pRow->changePlotMode(bFrequency);
    const tTovixAlgCoreCommonConvParams* psParams = m_psConv->psParams;
    if (bFrequency)
    {
        // m_fT now holds hertz instead of milliseconds: half the sample rate, 24000 at 48000 Hz.
        m_fT = psParams->fSampleRate * 0.5f;
        m_pPlot->setXLabel(QStringLiteral("Frequency [Hz]"));
        m_pPlot->setYLabel(QStringLiteral("Magnitude frequency response [dB]"));
    }
    else
    {
        m_fT = float(psParams->iMaxFilterLength) / psParams->fSampleRate * 1000.0f;
        m_pPlot->setXLabel(QStringLiteral("Time [ms]"));
        m_pPlot->setYLabel(QStringLiteral("Impulse response"));
    }
    m_pPlot->setXLimits(-0.01f * m_fT, m_fT);
    // The number of points is the same in both modes; only the range they are spread over changes.
    m_pPlot->setXDataVector(0.0f, m_fT, 0, m_iDataSize);
    updatePlots();
}

// Writes both switches from the buttons, so that picking one engine also turns the other off.
// Choosing overlap-save stores 1 there and 0 in the non-uniform engine; an engine that is not
// enabled or not present is left alone.
void TabAlgstructCommonConvOlsDiagPlots::changeConvMode()
{
    if (m_psConv->bConvOlsEnabled && m_psConv->psConvOls != nullptr)
        TovixAlgCoreFieldStore(&m_psConv->psConvOls->bActive, m_pOls->isChecked() ? 1 : 0);
    if (m_psConv->bConvNonUniformEnabled && m_psConv->psConvNonuniform != nullptr)
        TovixAlgCoreFieldStore(&m_psConv->psConvNonuniform->bActive, m_pNonuniform->isChecked() ? 1 : 0);
}

// -------------------------------------------------------------------- tab

TabAlgstructCommonConvOlsDiag::TabAlgstructCommonConvOlsDiag(tTovixAlgCoreCommonConvDiag* psConv,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kConvDiagPage)
{
    m_pTabs = new TovixTabWidget(this);
    m_pPlots = new TabAlgstructCommonConvOlsDiagPlots(psConv, nullptr);
    m_pLoad = new TabAlgstructCommonConvOlsDiagLoad(psConv, nullptr);
    m_pTabs->addTab(m_pPlots, QStringLiteral("Plots"));
    m_pTabs->addTab(m_pLoad, QStringLiteral("Load"));
    // A load on one page redraws all rows of the other, whichever channel it was for.
    connect(m_pLoad, &TabAlgstructCommonConvOlsDiagLoad::impulseResponsesChanged, m_pPlots,
            &TabAlgstructCommonConvOlsDiagPlots::updatePlots);
}

// Blocks loading from the page while the plots and the engine choice stay usable.
void TabAlgstructCommonConvOlsDiag::disableLoadWidgets()
{
    m_pLoad->setRowsEnabled(false);
}

void TabAlgstructCommonConvOlsDiag::enableLoadWidgets()
{
    m_pLoad->setRowsEnabled(true);
}
