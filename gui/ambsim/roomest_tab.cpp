/*
 * Lets the user pick loudspeaker/microphone pairs and draws their estimated responses as time
 * curves, spectra or a filter spectrogram. Each selection row forwards its control values to
 * drawCurve, which does the drawing in all three modes; updateAllPlots repeats this for every row.
 * A refresh enters through handleUpdateRequest, which computes the shared axis limits first, then
 * draws and enables the controls. Everything that reads results is gated by resultsReady, since
 * the buffers are filled elsewhere. The row number is also the curve number in the plot.
 */
#include "gui/ambsim/roomest_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

#include "core/ambsim/roomest.h"
#include "core/common/nlms.h"
#include "core/runtime/shared_field.h"
#include "plotter/static_plot_matrix.h"
#include "plotter/static_plot_vector.h"

namespace
{

// Subwoofers are not measured, so 8 loudspeakers with 2 subwoofers give 6. The clamp to 0 keeps
// loops and row counts valid if the subwoofers outnumber the loudspeakers.
int measuredLoudspeakers(const tTovixAlgCoreAmbsimRoomest* ps)
{
    return std::max(0, ps->iNumLsp - ps->iNumSub);
}

}  // namespace

// -------------------------------------------------------- selection row

ImpulseResponseSelection::ImpulseResponseSelection(QGridLayout* pGrid, int iRow, TabAlgstructAmbsimCalibRoomest* pPage,
                                                   tTovixAlgCoreAmbsimRoomest* psRoomest)
    : QWidget(pPage), m_psRoomest(psRoomest), m_pPage(pPage), m_iRow(iRow)
{
    // This object is a child of the page and would otherwise appear as an empty widget on it. An
    // explicit hide() keeps it hidden when the page is shown.
    hide();
    // The controls belong to the grid's widget and not to this hidden object, or they would be
    // hidden with it.
    QWidget* pOwner = pGrid->parentWidget();
    // Grid row 0 is left free; the page gives it a minimum height as a top margin.
    const int r = iRow + 1;
    m_pOn = new QCheckBox(tr("On"), pOwner);
    // Only the first row starts switched on. The state is set before the signals are connected, so
    // nothing is drawn during construction.
    m_pOn->setChecked(iRow == 0);
    m_pOffset = new QDoubleSpinBox(pOwner);
    m_pOffset->setRange(-25.0, 25.0);
    m_pOffset->setSingleStep(0.005);
    m_pOffset->setValue(0.0);
    m_pOffsetLabel = new QLabel(tr("Offset"), pOwner);
    m_pSpeaker = new QComboBox(pOwner);
    // Entries are added in index order, so the combo box index is itself the loudspeaker index;
    // the microphones work the same way. Sorting or filtering the entries would break getSpeaker
    // and getMic.
    for (int i = 0; i < measuredLoudspeakers(psRoomest); ++i)
        m_pSpeaker->addItem(QString::number(i));
    m_pSpeaker->setMinimumWidth(40);
    m_pTo = new QLabel(tr("to"), pOwner);
    m_pMic = new QComboBox(pOwner);
    for (int i = 0; i < psRoomest->iNumMic; ++i)
        m_pMic->addItem(QString::number(i));
    m_pMic->setMinimumWidth(40);
    pGrid->addWidget(m_pOn, r, 0);
    pGrid->addWidget(m_pOffset, r, 1);
    pGrid->addWidget(m_pOffsetLabel, r, 2);
    pGrid->addWidget(m_pSpeaker, r, 3);
    pGrid->addWidget(m_pTo, r, 4);
    pGrid->addWidget(m_pMic, r, 5);
    connect(m_pOn, &QCheckBox::stateChanged, this, &ImpulseResponseSelection::updatePlot);
    connect(m_pOffset, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ImpulseResponseSelection::updatePlot);
    // activated fires on user choices only, so setting the index from code does not redraw. The
    // check box and the offset redraw on any change.
    connect(m_pSpeaker, QOverload<int>::of(&QComboBox::activated), this, &ImpulseResponseSelection::updatePlot);
    connect(m_pMic, QOverload<int>::of(&QComboBox::activated), this, &ImpulseResponseSelection::updatePlot);
}

// Redraws this row's curve only. Before results exist a change is merely kept in the controls and
// is picked up by the next full redraw.
void ImpulseResponseSelection::updatePlot()
{
    if (m_pPage->resultsReady())
        m_pPage->drawCurve(m_iRow, getSpeaker(), getMic(), getOffset(), getPlotActive());
}

bool ImpulseResponseSelection::getPlotActive()
{
    return m_pOn->isChecked();
}

float ImpulseResponseSelection::getOffset()
{
    return static_cast<float>(m_pOffset->value());
}

// Gives -1 when the box is empty; drawCurve rejects negative indices.
int ImpulseResponseSelection::getSpeaker()
{
    return m_pSpeaker->currentIndex();
}

int ImpulseResponseSelection::getMic()
{
    return m_pMic->currentIndex();
}

// ------------------------------------------------------------------ page

TabAlgstructAmbsimCalibRoomest::TabAlgstructAmbsimCalibRoomest(tTovixAlgCoreAmbsimRoomest* psRoomest,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_calib_overview.html")),
      m_psRoomest(psRoomest)
{
    tTovixAlgCoreAmbsimRoomest* ps = psRoomest;
    m_pGrid = new QGridLayout(this);

    m_pPlotControl = new QGroupBox(tr("Plot control"), this);
    m_pPlotControl->setFixedWidth(310);
    // Both groups stay disabled until computePlotRanges has run once.
    m_pPlotControl->setEnabled(false);
    m_pPlotControlGrid = new QGridLayout(m_pPlotControl);
    m_pImpulse = new QRadioButton(tr("Impulse response"), m_pPlotControl);
    m_pImpulse->setChecked(true);
    m_pFrequency = new QRadioButton(tr("Frequency response"), m_pPlotControl);
    m_pSpectrogram = new QRadioButton(tr("Spectrogram"), m_pPlotControl);
    m_pAxisMode = new QComboBox(m_pPlotControl);
    m_pAxisMode->addItem(tr("Logarithmic frequency axis"));
    m_pAxisMode->addItem(tr("Linear frequency axis"));
    // Index 0 means logarithmic; drawCurve tests for exactly this index, so the order of the two
    // entries matters.
    m_pAxisMode->setCurrentIndex(0);
    m_pPlotControlGrid->addWidget(m_pImpulse, 0, 0);
    m_pPlotControlGrid->addWidget(m_pFrequency, 1, 0);
    m_pPlotControlGrid->addWidget(m_pSpectrogram, 2, 0);
    // Below the buttons: beside them the group would need 485 pixels.
    m_pPlotControlGrid->addWidget(m_pAxisMode, 3, 0);
    m_pPlotControlGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 4, 1);

    m_pSelectionGroup = new QGroupBox(tr("Impulse response selection"), this);
    m_pSelectionGroup->setFixedWidth(310);
    m_pSelectionGroup->setEnabled(false);
    QHBoxLayout* pBox = new QHBoxLayout(m_pSelectionGroup);
    QScrollArea* pScroll = new QScrollArea(m_pSelectionGroup);
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pScroll);
    m_pSelectionGrid = new QGridLayout(pInner);
    pScroll->setWidget(pInner);
    pBox->addWidget(pScroll);

    // One row per pair: 6 measured loudspeakers and 4 microphones give 24 rows, and the same
    // number of curves in the plot.
    m_iNumRows = measuredLoudspeakers(ps) * std::max(0, ps->iNumMic);
    for (int i = 0; i < m_iNumRows; ++i)
        m_rows.push_back(new ImpulseResponseSelection(m_pSelectionGrid, i, this, ps));
    m_pSelectionGrid->setRowMinimumHeight(0, 10);
    // Takes up the spare space below and to the right of the controls, which fill rows 1 to
    // m_iNumRows and columns 0 to 5.
    m_pSelectionGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding),
                              m_iNumRows > 0 ? m_iNumRows + 2 : 2, 6);
    // The groups are 310 pixels wide, or as wide as a whole selection row
    // needs (with the application's font it does not fit into 310).
    pScroll->setMinimumWidth(pInner->sizeHint().width() + pScroll->verticalScrollBar()->sizeHint().width() +
                             2 * pScroll->frameWidth());
    const int iGroupWidth = std::max(310, m_pSelectionGroup->minimumSizeHint().width());
    m_pSelectionGroup->setFixedWidth(iGroupWidth);
    m_pPlotControl->setFixedWidth(iGroupWidth);

    const int L = irLength();
    const float fs = ps->fSampleRate;
    // The time axis spans the whole response: 4800 samples at 48000 Hz end at 100 ms. A sample
    // rate of 0 gives an empty axis in place of a division by zero.
    m_pCurves = new TovixStaticPlotVector(this, 0.0f, fs > 0.0f ? L / fs * 1000.0f : 0.0f, L, m_iNumRows, 0, false,
                                          true);
    m_pCurves->setXLabel(tr("Time in ms"));
    m_pCurves->setYLabel(tr("Impulse response"));
    m_pCurves->setYLimits(-0.1f, 0.1f);
    for (int i = 0; i < m_iNumRows; ++i)
        m_pCurves->setDataColor(i, m_pCurves->getDefaultColor(i));
    m_pCurves->show();
    m_pCurves->setMinimumSize(300, 300);

    m_pMatrix = new TovixStaticPlotMatrix(this, -30.0f, 0.0f);
    m_pMatrix->setXLabel(tr("Lag"));
    m_pMatrix->setYLabel(tr("Subband"));
    m_pMatrix->setYLabel(tr("PSD in dB"), 1);
    m_pMatrix->hide();
    m_pMatrix->setMinimumSize(300, 300);

    // The buttons share a parent and so exclude each other; one slot is enough because drawCurve
    // asks which one is checked.
    for (QRadioButton* p : {m_pImpulse, m_pFrequency, m_pSpectrogram})
        connect(p, &QRadioButton::clicked, this, &TabAlgstructAmbsimCalibRoomest::updateAllPlots);
    connect(m_pAxisMode, QOverload<int>::of(&QComboBox::activated), this,
            &TabAlgstructAmbsimCalibRoomest::updateAxisMode);

    m_pGrid->addWidget(m_pPlotControl, 0, 0);
    m_pGrid->addWidget(m_pSelectionGroup, 1, 0);
    // Curves and matrix have a column each, but one of them is hidden at a time, so the visible
    // one gets the space.
    m_pGrid->addWidget(m_pCurves, 0, 1, 2, 1);
    m_pGrid->addWidget(m_pMatrix, 0, 2, 2, 1);
}

// A length of 0 also makes resultsReady false, which keeps every reader away from the NLMS when it
// is disabled or not allocated.
int TabAlgstructAmbsimCalibRoomest::irLength() const
{
    const tTovixAlgCoreAmbsimRoomest* ps = m_psRoomest;
    return ps->bNlmsEnabled && ps->psNlms != nullptr ? ps->psNlms->iImpulseResponseLength : 0;
}

bool TabAlgstructAmbsimCalibRoomest::resultsReady() const
{
    // The result job publishes the responses before it sets the flag; the
    // done flag alone would let the page read them while they are computed.
    return TovixAlgCoreFlagLoad(&m_psRoomest->bResultsReady) != 0 && irLength() > 0 &&
           m_psRoomest->pppfImpulseResponse != nullptr;
}

// Skips the latency: with F = 512 and S = 128 the segment starts at sample 1024 - 128 - 1 = 895.
// Nothing is checked here, so callers need resultsReady() and valid indices. The arguments come
// loudspeaker first, the array is indexed microphone first.
const float* TabAlgstructAmbsimCalibRoomest::segment(int iSpeaker, int iMic) const
{
    const tTovixAlgCoreAmbsimRoomest* ps = m_psRoomest;
    // The responses are held [microphone][loudspeaker]; the part before
    // 2F - S - 1 is the filterbank's latency.
    return ps->pppfImpulseResponse[iMic][iSpeaker] + (2 * ps->iFftSize - ps->iFrameshift - 1);
}

void TabAlgstructAmbsimCalibRoomest::handleUpdateRequest(const QString& qPath)
{
    (void)qPath;
    if (resultsReady())
        computePlotRanges();
}

// Finds limits over all pairs, not just the selected ones, so that curves stay comparable when the
// selection changes. Call it only when resultsReady() holds, as it reads the buffers directly.
void TabAlgstructAmbsimCalibRoomest::computePlotRanges()
{
    const tTovixAlgCoreAmbsimRoomest* ps = m_psRoomest;
    const int L = irLength(), S = measuredLoudspeakers(ps), M = ps->iNumMic;
    if (S > 0 && M > 0)
    {
        m_fIrMin = m_fIrMax = ps->pppfImpulseResponse[0][0][0];
        for (int m = 0; m < M; ++m)
            for (int s = 0; s < S; ++s)
                for (int k = 0; k < L; ++k)
                {
                    const float v = ps->pppfImpulseResponse[m][s][k];
                    m_fIrMin = std::min(m_fIrMin, v);
                    m_fIrMax = std::max(m_fIrMax, v);
                }
        // Leaves a margin around the curves: -0.05 to 0.1 becomes -0.06 to 0.12.
        m_fIrMin *= 1.2f;
        m_fIrMax *= 1.2f;
        float fMin = ps->ppppfAbsFilterMatrix[0][0][0][0], fMax = fMin;
        for (int m = 0; m < M; ++m)
            for (int s = 0; s < S; ++s)
                for (int b = 0; b < ps->iNumBins; ++b)
                    for (int p = 0; p < ps->iNumPartitions; ++p)
                    {
                        const float v = ps->ppppfAbsFilterMatrix[m][s][b][p];
                        // Zero magnitudes are skipped because their logarithm would be minus
                        // infinity.
                        if (v > 0.0f)
                        {
                            // A start value of 0 is replaced by the first positive one.
                            fMin = fMin > 0.0f ? std::min(fMin, v) : v;
                            fMax = std::max(fMax, v);
                        }
                    }
        // If no positive value was found, the previous limits stay in force.
        if (fMin > 0.0f && fMax > 0.0f)
        {
            // The values are squared magnitudes, hence 10 and not 20 times the logarithm. With
            // fMin = 1e-9 and fMax = 1 the limits are first -95 and 5 dB; the cap of 60 dB then
            // raises the lower one to -55, so that very small values do not flatten the colour
            // scale.
            m_fZMin = 10.0f * std::log10(fMin) - 5.0f;
            m_fZMax = 10.0f * std::log10(fMax) + 5.0f;
            if (m_fZMin < m_fZMax - 60.0f)
                m_fZMin = m_fZMax - 60.0f;
        }
    }
    m_fFMin = -80.0f;
    m_fFMax = 10.0f;
    // The limits must be set by now, since drawCurve applies them.
    updateAllPlots();
    m_pPlotControl->setEnabled(true);
    m_pSelectionGroup->setEnabled(true);
}

void TabAlgstructAmbsimCalibRoomest::updateAllPlots()
{
    // All curves are hidden first, so rows that are switched off, or a page without results, leave
    // nothing visible. drawCurve shows the active ones again. In spectrogram mode the rows share
    // one matrix, so the last active row is the one that remains.
    for (int i = 0; i < m_iNumRows; ++i)
        m_pCurves->setDataVisible(i, false);
    if (!resultsReady())
        return;
    for (int i = 0; i < m_iNumRows; ++i)
    {
        ImpulseResponseSelection* r = m_rows[size_t(i)];
        drawCurve(i, r->getSpeaker(), r->getMic(), r->getOffset(), r->getPlotActive());
    }
}

void TabAlgstructAmbsimCalibRoomest::updateAxisMode()
{
    // The axis choice affects the frequency response only, so the other modes need no redraw.
    if (m_pFrequency->isChecked())
        updateAllPlots();
}

// Draws one pair as curve iCurve, or hides the curve if the row is off. The mode comes from the
// radio buttons. Impulse and frequency responses set up the axes and the data, then share the
// label and visibility code at the end; the spectrogram replaces the curve plot and returns early.
void TabAlgstructAmbsimCalibRoomest::drawCurve(int iCurve, int iSpeaker, int iMic, float fOffset, bool bActive)
{
    tTovixAlgCoreAmbsimRoomest* ps = m_psRoomest;
    // Covers the -1 of empty combo boxes and also guarantees m_iNumRows > 0, on which the division
    // for the label step relies.
    if (iCurve < 0 || iCurve >= m_iNumRows || !resultsReady() || iSpeaker < 0 ||
        iSpeaker >= measuredLoudspeakers(ps) || iMic < 0 || iMic >= ps->iNumMic)
        return;
    if (!bActive)
    {
        m_pCurves->setDataVisible(iCurve, false);
        return;
    }
    const float fs = ps->fSampleRate;
    const int L = irLength(), F = ps->iFftSize, S = ps->iFrameshift;
    if (!m_pSpectrogram->isChecked())
        m_pCurves->setDataLabel(iCurve, tr("Loudspeaker %1 to microphone %2").arg(iSpeaker).arg(iMic));
    // The plot functions take a non-const pointer, so the constness from segment() has to be cast
    // away.
    float* pfSegment = const_cast<float*>(segment(iSpeaker, iMic));
    float fXMax = 0.0f;
    if (m_pImpulse->isChecked())
    {
        m_pCurves->setXDataVector(0.0f, L / fs * 1000.0f, 0);
        // The count keeps the read inside the response: with L = 4096, F = 512 and S = 128, 3200
        // samples are shown from sample 895, ending before 4096. It drops to 0 when the response
        // is shorter than the skipped part.
        m_pCurves->showDataLinear(iCurve, pfSegment, nullptr, fOffset, 1.0f, std::max(0, L + S - 2 * F));
        m_pCurves->setXAxisScale(0);
        // The axis stops 10 samples before the end of the shown data, in the example above at 3190
        // samples.
        fXMax = (L + S - 2 * F - 10) / fs * 1000.0f;
        m_pCurves->setXLimits(0.0f, fXMax);
        m_pCurves->setYLimits(m_fIrMin, m_fIrMax);
        m_pCurves->setXLabel(tr("Time in ms"));
        m_pCurves->setYLabel(tr("Impulse response"));
    }
    else if (m_pFrequency->isChecked())
    {
        // Length from the segment's start to the last sample: 4096 - 1024 + 128 + 1 = 3201, and
        // 895 + 3201 is exactly 4096.
        const int n = std::max(0, L - 2 * F + S + 1);
        m_pCurves->computeAbsDFT(pfSegment, fs, false, n, n);
        // Points beyond the n bins computed would show the values of an
        // earlier curve.
        const int iPoints = std::min(n, L - F - F / 2 + 1);
        // No data is passed; the curve shows what computeAbsDFT has just produced, so that call
        // has to come first.
        m_pCurves->showDataDB(iCurve, nullptr, nullptr, fOffset, 1.0f, std::max(0, iPoints));
        const bool bLog = m_pAxisMode->currentIndex() == 0;
        // A logarithmic axis cannot begin at 0, so it starts at 10 Hz; the linear one starts at 0.
        m_pCurves->setXAxisScale(bLog ? 1 : 0, bLog ? 10.0f : 0.0f);
        fXMax = fs / 2.0f - 10.0f;
        m_pCurves->setXLimits(bLog ? 10.0f : 0.0f, fXMax);
        m_pCurves->setYLimits(m_fFMin, m_fFMax);
        m_pCurves->setXLabel(tr("Frequency in Hz"));
        m_pCurves->setYLabel(tr("Frequency response in dB"));
    }
    if (m_pSpectrogram->isChecked())
    {
        m_pMatrix->show();
        m_pCurves->hide();
        m_pMatrix->setZLimits(m_fZMin, m_fZMax);
        // Takes the filter magnitudes of the pair directly, as bins by partitions, so neither the
        // latency skip nor the row's offset applies here. The dB conversion is left to the plot,
        // and the limits set above are already in dB.
        m_pMatrix->setSpectrogramData(ps->ppppfAbsFilterMatrix[iMic][iSpeaker], ps->iNumBins, ps->iNumPartitions,
                                      TovixStaticPlotMatrix::Bilinear, TovixStaticPlotMatrix::PowerDb);
        return;
    }
    m_pMatrix->hide();
    m_pCurves->show();
    const float fYLo = m_pImpulse->isChecked() ? m_fIrMin : m_fFMin;
    const float fYHi = m_pImpulse->isChecked() ? m_fIrMax : m_fFMax;
    // Spreads the labels over the height so that they do not overlap: from -80 to 10 dB with 6
    // rows the step is 15, which puts curve 0's label at 8.5 and curve 1's at -6.5.
    const float fStep = (fYHi - fYLo) / static_cast<float>(m_iNumRows);
    m_pCurves->setDataLabelPosition(iCurve, 0.95f * fXMax, fYHi - (iCurve + 0.1f) * fStep);
    // Needed because updateAllPlots, or switching the row off earlier, has hidden the curve.
    m_pCurves->setDataVisible(iCurve, true);
}
