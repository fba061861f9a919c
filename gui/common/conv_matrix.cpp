/*
 * Builds the tab for a convolution matrix, in which every input has a response to every
 * microphone. Input and output pairs are laid out with the output running fastest, and both the
 * load rows and the initial choices of the plot rows follow that order. A load travels as a signal
 * from row to load page to plot page, which then redraws up to four curves in one shared plot. The
 * engine buttons map by position to the value in eActiveConvType. The selector is not owned, and
 * the plot page needs it and its psParams to be non-null.
 */
#include "gui/common/conv_matrix.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/conv_matrix.h"
#include "core/common/conv_params.h"
#include "core/runtime/shared_field.h"
#include "plotter/static_plot_vector.h"

namespace
{

const QString kConvMatrixPage = QStringLiteral("qrc:/res/gui_pc_common_conv_matrix.html");

}  // namespace

// --------------------------------------------------------------- load row

TabAlgstructCommonConvOlsMatrixLoadChannel::TabAlgstructCommonConvOlsMatrixLoadChannel(
    tTovixAlgCoreCommonConvMatrix* psConv, const QString& qLabel, QGridLayout* pGrid, int iInput, int iOutput,
    int iGridRow)
    : TabAlgstructCommonConvOlsCommonLoadChannel(
          qLabel, pGrid, iGridRow, TovixAlgCoreCommonConvMatrixGetImpulseResponseFileName(psConv, iInput, iOutput),
          TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(psConv, iInput, iOutput) >= 1),
      m_psConv(psConv),
      m_iInput(iInput),
      m_iOutput(iOutput)
{
}

// Turns the selector's 0 for success into true. The pair of input and output given at construction
// is the target and does not change.
bool TabAlgstructCommonConvOlsMatrixLoadChannel::load(const QByteArray& fileName)
{
    return TovixAlgCoreCommonConvMatrixLoadImpulseResponse(m_psConv, m_iInput, m_iOutput, fileName.constData()) == 0;
}

// -------------------------------------------------------------- load page

TabAlgstructCommonConvOlsMatrixLoad::TabAlgstructCommonConvOlsMatrixLoad(tTovixAlgCoreCommonConvMatrix* psConv,
                                                                         QWidget* pParent)
    : QWidget(pParent), m_psConv(psConv)
{
    // Without parameters both counts are 0 and the page stays without rows.
    m_iNumInputs = psConv->psParams != nullptr ? psConv->psParams->iNumInputs : 0;
    m_iNumOutputs = psConv->psParams != nullptr ? psConv->psParams->iNumOutputs : 0;
    m_iNumRows = m_iNumInputs * m_iNumOutputs;
    const tConvLoadPage page = makeConvLoadPage(this);
    // Running grid row over both loops, equal to i * m_iNumOutputs + j. With three outputs, input
    // 1 to microphone 0 is in row 3.
    int r = 0;
    for (int i = 0; i < m_iNumInputs; ++i)
        for (int j = 0; j < m_iNumOutputs; ++j, ++r)
        {
            // The pair addresses the response, while r only places the row in the grid.
            auto* pRow = new TabAlgstructCommonConvOlsMatrixLoadChannel(
                psConv, QString("Impulse response input %1 to Mic %2").arg(i).arg(j), page.pGrid, i, j, r);
            connect(pRow, &TabAlgstructCommonConvOlsMatrixLoadChannel::impulseResponseChanged, this,
                    &TabAlgstructCommonConvOlsMatrixLoad::impulseResponseChanged);
            m_rows << pRow;
        }
    finishConvLoadPage(page);
}

// The rows are created without a Qt parent, so the page has to delete them itself, before its
// child widgets are destroyed by the base class.
TabAlgstructCommonConvOlsMatrixLoad::~TabAlgstructCommonConvOlsMatrixLoad()
{
    qDeleteAll(m_rows);
}

// Covers the file box and the browse button together, so that neither remains as a way to start a
// load.
void TabAlgstructCommonConvOlsMatrixLoad::setRowsEnabled(bool bEnabled)
{
    for (auto* pRow : m_rows)
    {
        pRow->fileBox()->setEnabled(bEnabled);
        pRow->browseButton()->setEnabled(bEnabled);
    }
}

// Does not say which pair has changed; listeners have to refresh everything.
void TabAlgstructCommonConvOlsMatrixLoad::impulseResponseChanged()
{
    emit impulseResponsesChanged();
}

// --------------------------------------------------------------- plot row

TabAlgstructCommonConvOlsMatrixPlotsChannel::TabAlgstructCommonConvOlsMatrixPlotsChannel(
    tTovixAlgCoreCommonConvMatrix* psConv, TovixStaticPlotVector* pPlot, QGridLayout* pGrid, int iRow, int iRowCount)
    : TabAlgstructCommonConvOlsCommonPlotsChannel(pPlot, pGrid, iRow, iRowCount), m_psConv(psConv)
{
    createCommonControls();
    const int NI = psConv->psParams->iNumInputs;
    const int NO = psConv->psParams->iNumOutputs;
    m_pInput = new QComboBox();
    for (int i = 0; i < NI; ++i)
        m_pInput->addItem(QString("Input %1").arg(i));
    // Splits the row number into a pair, the reverse of the load page's numbering. With two
    // outputs, rows 0 to 3 start as 0 to 0, 0 to 1, 1 to 0 and 1 to 1. The test on NO avoids a
    // division by zero.
    m_pInput->setCurrentIndex(NO > 0 ? iRow / NO : 0);
    pGrid->addWidget(m_pInput, iRow, 3);
    m_pTo = new QLabel(QStringLiteral("to"));
    pGrid->addWidget(m_pTo, iRow, 4, Qt::AlignHCenter);
    m_pOutput = new QComboBox();
    for (int j = 0; j < NO; ++j)
        m_pOutput->addItem(QString("Microphone %1").arg(j));
    m_pOutput->setCurrentIndex(NO > 0 ? iRow % NO : 0);
    pGrid->addWidget(m_pOutput, iRow, 5);
    // Only a user's choice sends activated, so the start values set above do not draw; the page
    // calls updatePlot once all rows exist.
    connect(m_pInput, QOverload<int>::of(&QComboBox::activated), this,
            &TabAlgstructCommonConvOlsMatrixPlotsChannel::updatePlot);
    connect(m_pOutput, QOverload<int>::of(&QComboBox::activated), this,
            &TabAlgstructCommonConvOlsMatrixPlotsChannel::updatePlot);
}

// Reads both boxes and fetches that pair's response afresh, so changing either box or loading a
// file is handled by the same path.
void TabAlgstructCommonConvOlsMatrixPlotsChannel::updatePlot()
{
    const int i = m_pInput->currentIndex();
    const int j = m_pOutput->currentIndex();
    showResponse(TovixAlgCoreCommonConvMatrixGetImpulseResponse(m_psConv, i, j),
                 TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(m_psConv, i, j),
                 m_psConv->psParams->fSampleRate, QString("Input %1 to microphone %2").arg(i).arg(j));
}

// -------------------------------------------------------------- plots page

TabAlgstructCommonConvOlsMatrixPlots::TabAlgstructCommonConvOlsMatrixPlots(tTovixAlgCoreCommonConvMatrix* psConv,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psConv(psConv)
{
    const tTovixAlgCoreCommonConvMatrixParams* psParams = psConv->psParams;
    auto* pLayout = new QHBoxLayout(this);
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    auto* pInner = new QWidget();
    auto* pColumn = new QVBoxLayout(pInner);
    pLayout->addWidget(pScroll);

    // Kept at one or more so the plot's vector is not empty; changePlotMode uses the same count
    // for both modes.
    m_iDataSize = std::max<int>(1, psParams->iMaxFilterLength);
    // Time span in milliseconds, for example 2400 taps at 48000 Hz for 50 ms.
    m_fT = float(psParams->iMaxFilterLength) / psParams->fSampleRate * 1000.0f;
    // Created without a parent; adding it to the layout below gives it to this page.
    m_pPlot = new TovixStaticPlotVector(nullptr, 0.0f, m_fT, m_iDataSize, 4, 0, false, true);
    m_pPlot->setYLabel(QStringLiteral("Impulse response"));
    m_pPlot->setXLabel(QStringLiteral("Time in ms"));
    m_pPlot->setXLimits(-0.01f * m_fT, m_fT);
    pLayout->addWidget(m_pPlot);

    auto* pMode = new QGroupBox(QStringLiteral("Convolution mode"));
    auto* pModeLayout = new QHBoxLayout(pMode);
    // The order of the texts and of the flags below must match the numbering of eActiveConvType,
    // because the index n is compared with it here and stored by changeConvMode. A value of 2
    // marks "Overlap-add", provided that engine is enabled.
    const char* const apcTexts[4] = {"OLS CPU", "Non-uniform OLS", "Overlap-add", "FIR"};
    const T_BOOL abEnabled[4] = {psConv->bConvOlsCpuEnabled, psConv->bConvNonUniformEnabled, psConv->bConvOlaEnabled,
                                 psConv->bConvFirEnabled};
    for (int n = 0; n < 4; ++n)
    {
        m_pEngines[n] = new QRadioButton(QString::fromLatin1(apcTexts[n]));
        // An engine that is not enabled is shown unchecked even if it is the active type.
        m_pEngines[n]->setChecked(abEnabled[n] && psConv->eActiveConvType == n);
        // Without bDeviceSelectable all four buttons only show the state and cannot be clicked.
        m_pEngines[n]->setEnabled(abEnabled[n] && psConv->bDeviceSelectable);
        pModeLayout->addWidget(m_pEngines[n]);
    }
    // A separate loop, since changeConvMode reads several entries of m_pEngines and must not run
    // before all are created. It also keeps the setChecked calls above from storing a type.
    for (int n = 0; n < 4; ++n)
        connect(m_pEngines[n], &QRadioButton::toggled, this, &TabAlgstructCommonConvOlsMatrixPlots::changeConvMode);
    pColumn->addWidget(pMode);

    QGroupBox* pPlotMode = makeConvPlotModeBox(&m_pImpulse, &m_pTransfer);
    connect(m_pImpulse, &QRadioButton::toggled, this, &TabAlgstructCommonConvOlsMatrixPlots::changePlotMode);
    pColumn->addWidget(pPlotMode);

    auto* pSelect = new QGroupBox(QStringLiteral("Select impulse response"));
    auto* pGrid = new QGridLayout(pSelect);
    // Caps the rows at four: a 1 by 2 matrix gives two, a 4 by 4 matrix gives four. Every pair can
    // still be reached through the boxes.
    const int iRows = std::min(psParams->iNumInputs * psParams->iNumOutputs, 4);
    for (int r = 0; r < iRows; ++r)
    {
        auto* pRow = new TabAlgstructCommonConvOlsMatrixPlotsChannel(psConv, m_pPlot, pGrid, r, iRows);
        connect(pRow, &TabAlgstructCommonConvOlsCommonPlotsChannel::updateAllLimits, this,
                &TabAlgstructCommonConvOlsMatrixPlots::updateDataLabels);
        m_rows << pRow;
    }
    pColumn->addWidget(pSelect);
    // First drawing, possible only now that m_rows is complete.
    updatePlots();
    pColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Hands pInner to the scroll area once its layout is filled.
    pScroll->setWidget(pInner);
}

TabAlgstructCommonConvOlsMatrixPlots::~TabAlgstructCommonConvOlsMatrixPlots()
{
    qDeleteAll(m_rows);
}

// Limits are refreshed in a second loop, so that each row does so when all curves already show
// their new data.
void TabAlgstructCommonConvOlsMatrixPlots::updatePlots()
{
    for (auto* pRow : m_rows)
        pRow->updatePlot();
    for (auto* pRow : m_rows)
        pRow->updateLimits();
}

// Answers a row's request for new limits by refreshing every row, without fetching or drawing the
// responses again.
void TabAlgstructCommonConvOlsMatrixPlots::updateDataLabels()
{
    for (auto* pRow : m_rows)
        pRow->updateLimits();
}

// Moves the rows to the new mode, then the axis, then redraws. Redrawing earlier would put the new
// curves on the old x values.
void TabAlgstructCommonConvOlsMatrixPlots::changePlotMode()
{
    const bool bFrequency = m_pTransfer->isChecked();
    for (auto* pRow : m_rows)
        pRow->changePlotMode(bFrequency);
    const tTovixAlgCoreCommonConvMatrixParams* psParams = m_psConv->psParams;
    if (bFrequency)
    {
        // From here m_fT is a frequency, half the sample rate; at 48000 Hz the axis runs from -240
        // to 24000.
        m_fT = psParams->fSampleRate * 0.5f;
        m_pPlot->setXLabel(QStringLiteral("Frequency"));
        m_pPlot->setYLabel(QStringLiteral("Transfer function"));
    }
    else
    {
        m_fT = float(psParams->iMaxFilterLength) / psParams->fSampleRate * 1000.0f;
        m_pPlot->setXLabel(QStringLiteral("Time in ms"));
        m_pPlot->setYLabel(QStringLiteral("Impulse response"));
    }
    m_pPlot->setXLimits(-0.01f * m_fT, m_fT);
    // Spreads the unchanged number of points over the new range.
    m_pPlot->setXDataVector(0.0f, m_fT, 0, m_iDataSize);
    updatePlots();
}

// Runs twice per switch, once for the button that goes off and once for the one that goes on. Qt
// has updated both by then, so both runs store the same type.
void TabAlgstructCommonConvOlsMatrixPlots::changeConvMode()
{
    // Starts at the last engine, so index 3 needs no test of its own: if none of the first three
    // is checked, FIR is stored.
    int iType = 3;
    for (int n = 0; n < 3; ++n)
        if (m_pEngines[n]->isChecked())
        {
            iType = n;
            break;
        }
    TovixAlgCoreFieldStore(&m_psConv->eActiveConvType, iType);
}

// -------------------------------------------------------------------- tab

TabAlgstructCommonConvOlsMatrix::TabAlgstructCommonConvOlsMatrix(tTovixAlgCoreCommonConvMatrix* psConv,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kConvMatrixPage)
{
    m_pTabs = new TovixTabWidget(this);
    // The plot page gets this tab as its parent in the TovixWidget chain; its Qt parent comes from
    // addTab.
    m_pPlots = new TabAlgstructCommonConvOlsMatrixPlots(psConv, this, nullptr);
    m_pLoad = new TabAlgstructCommonConvOlsMatrixLoad(psConv, nullptr);
    m_pTabs->addTab(m_pPlots, QStringLiteral("Plots"));
    m_pTabs->addTab(m_pLoad, QStringLiteral("Load"));
    // Any successful change reported by the load page redraws all plot rows, including those
    // showing other pairs.
    connect(m_pLoad, &TabAlgstructCommonConvOlsMatrixLoad::impulseResponsesChanged, m_pPlots,
            &TabAlgstructCommonConvOlsMatrixPlots::updatePlots);
}

// Affects the load page alone; plots and engine buttons stay as they are until enableLoadWidgets
// reverses it.
void TabAlgstructCommonConvOlsMatrix::disableLoadWidgets()
{
    m_pLoad->setRowsEnabled(false);
}

void TabAlgstructCommonConvOlsMatrix::enableLoadWidgets()
{
    m_pLoad->setRowsEnabled(true);
}
