/*
 * Shows the results of a finished impulse-response measurement as an error matrix or as curves for
 * the pairs chosen in the selection rows. A row holds combo indexes; the tab's updatePlot turns
 * them into a loudspeaker with realLsp and into a result row with pairOf, then draws in the mode
 * given by the radio buttons. A new measurement enters through updateAfterNewMeasurement, which
 * derives the axis ranges and copies the error matrix, then refills the combo boxes, and draws
 * last because drawing reads all of these. Results are read only while hasResults is true.
 */
#include "gui/measrec/measrec_meas_impres_ana.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <qwt_plot.h>

#include "core/measrec/measrec_impres.h"
#include "gui/measrec/measrec_meas_impres.h"
#include "plotter/static_plot_matrix.h"
#include "plotter/static_plot_vector.h"

namespace
{
// Row i owns curves 2 * i and 2 * i + 1, so the last row uses curves 4 and 5. The odd curve is
// visible only in error evolution, which draws two powers per pair.
const int kRows = 3;
const int kCurves = 2 * kRows;

// Pair index of response iResponse of the loudspeaker (over all), or -1.
int pairOf(const tTovixAlgCoreMeasrecMeasImpres* ps, int iLsp, int iResponse)
{
    if (iLsp < 0 || iLsp >= ps->iNumLsp || iResponse < 0 || iResponse >= ps->piNumIrPerLsp[iLsp])
        return -1;
    // The responses of one loudspeaker have consecutive pair indexes: with a first pair of 4,
    // response 2 is pair 6.
    const int p = ps->piRowFirstPair[iLsp] + iResponse;
    return p < ps->iNumPairs ? p : -1;
}

// Loudspeaker (over all) of a loudspeaker combo index: the iCombo-th one
// with measured pairs; iNumLsp when there is none.
int realLsp(const tTovixAlgCoreMeasrecMeasImpres* ps, int iCombo)
{
    // Loudspeakers without responses are passed over uncounted: with 2, 0 and 3 responses, combo
    // index 1 gives loudspeaker 2. The -1 of an empty combo box matches nothing, because the count
    // is at least 0 when compared, and the resulting iNumLsp is then rejected by pairOf.
    int iCount = -1;
    for (int i = 0; i < ps->iNumLsp; ++i)
        if (ps->piNumIrPerLsp[i] > 0 && ++iCount == iCombo)
            return i;
    return ps->iNumLsp;
}
}  // namespace

// ------------------------------------------------------------ IRSelection

IRSelection::IRSelection(QGridLayout* pGrid, int iIndex, TabAlgoStructureTovixMeasrecMeasImpresAna* pTab,
                         tTovixAlgCoreMeasrecMeasImpres* psImpres)
    : QWidget(nullptr), m_iIndex(iIndex), m_pTab(pTab), m_ps(psImpres)
{
    // The controls become children of the widget that holds the grid, not of this row object,
    // which only keeps pointers to them and receives their signals.
    QWidget* pParent = pGrid->parentWidget();
    m_pOn = new QCheckBox(tr("On"), pParent);
    m_pOn->setChecked(iIndex == 0);
    m_pOffset = new QDoubleSpinBox(pParent);
    m_pOffset->setRange(-25.0, 25.0);
    m_pOffset->setSingleStep(0.005);
    m_pOffset->setDecimals(3);
    m_pLsp = new QComboBox(pParent);
    m_pLsp->addItem(tr("Loudspeaker"));
    m_pLsp->setMinimumWidth(130);
    m_pMic = new QComboBox(pParent);
    m_pMic->addItem(tr("Microphone"));
    m_pMic->setMinimumWidth(120);
    // Grid row 0 is left free; the tab gives it a minimum height as a gap under the group title.
    const int r = iIndex + 1;
    pGrid->addWidget(m_pOn, r, 0);
    pGrid->addWidget(m_pOffset, r, 1);
    pGrid->addWidget(new QLabel(tr("Offset"), pParent), r, 2);
    pGrid->addWidget(m_pLsp, r, 3);
    pGrid->addWidget(new QLabel(tr("to"), pParent), r, 4);
    pGrid->addWidget(m_pMic, r, 5);
    // Connected after the defaults are set, so that setting them does not call into the tab, which
    // is still under construction at this point.
    connect(m_pOn, &QCheckBox::stateChanged, this, &IRSelection::updatePlot);
    connect(m_pOffset, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &IRSelection::updatePlot);
    // activated is emitted for a choice by the user, not for changes made by code, so clearing and
    // refilling the boxes causes no plot updates in between.
    connect(m_pLsp, QOverload<int>::of(&QComboBox::activated), this, &IRSelection::updateComboBoxMic);
    connect(m_pMic, QOverload<int>::of(&QComboBox::activated), this, &IRSelection::updatePlot);
}

bool IRSelection::getPlotActive()
{
    return m_pOn->isChecked();
}

float IRSelection::getOffset()
{
    return float(m_pOffset->value());
}

int IRSelection::getSpeaker()
{
    return m_pLsp->currentIndex();
}

int IRSelection::getMic()
{
    return m_pMic->currentIndex();
}

int IRSelection::getRealIdxSpeaker()
{
    if (m_ps == nullptr)
        return 0;
    return realLsp(m_ps, getSpeaker());
}

int IRSelection::getRealIdxMic()
{
    if (m_ps == nullptr)
        return 0;
    // The microphone combo box counts responses within the chosen loudspeaker's row, so its index
    // has to go through the pair to reach a microphone number.
    const int p = pairOf(m_ps, getRealIdxSpeaker(), getMic());
    return p >= 0 ? m_ps->piPairMic[p] : m_ps->iNumMic;
}

void IRSelection::updateComboBoxMic()
{
    // Without results the placeholder entry stays in the box.
    if (!m_pTab->hasResults())
        return;
    m_pMic->clear();
    const int l = getRealIdxSpeaker();
    // Entry k must stand for response k, because updatePlot passes the combo index on as the
    // response index. The loop ends at the first response that has no pair; an invalid loudspeaker
    // leaves the box empty with index -1. After the clear, the first entry added becomes current,
    // so a change of loudspeaker returns to its first response.
    for (int k = 0; pairOf(m_ps, l, k) >= 0; ++k)
    {
        // Auxiliary microphones are numbered after the standard ones: with 4 standard microphones,
        // number 5 is shown as "Aux Microphone 1".
        const int j = m_ps->piPairMic[pairOf(m_ps, l, k)];
        m_pMic->addItem(j < m_ps->iNumStdMic ? tr("Microphone %1").arg(j)
                                              : tr("Aux Microphone %1").arg(j - m_ps->iNumStdMic));
    }
    // Refilling by code emits no activated signal, so the row is redrawn explicitly.
    m_pTab->updatePlot(m_iIndex, getSpeaker(), getMic(), getOffset(), getPlotActive());
}

void IRSelection::updatePlot()
{
    if (m_pTab->hasResults())
        m_pTab->updatePlot(m_iIndex, getSpeaker(), getMic(), getOffset(), getPlotActive());
}

// ---------------------------------------------------------- analysis tab

TabAlgoStructureTovixMeasrecMeasImpresAna::TabAlgoStructureTovixMeasrecMeasImpresAna(
    tTovixAlgCoreMeasrecMeasImpres* psImpres, TabAlgoStructureTovixMeasrecMeasImpres* pImpresTab,
    TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_measurements_impulseresponses_analysis.html")),
      m_ps(psImpres)
{
    QVBoxLayout* v = new QVBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pScroll);
    QGridLayout* g = new QGridLayout(pInner);

    m_pNoData = new QLabel(tr("No data to show. Run impulse response measurement first!"), pInner);
    m_pNoData->setFixedWidth(470);
    g->addWidget(m_pNoData, 0, 0);

    m_pControl = new QGroupBox(tr("Plot control"), pInner);
    m_pControl->setFixedWidth(470);
    QGridLayout* cg = new QGridLayout(m_pControl);
    cg->setRowMinimumHeight(0, 10);
    // The array index is the mode number returned by getPlotMode, while the layout order differs:
    // mode 3 stands first and is the default. The shared parent makes the buttons exclude each
    // other.
    m_pModes[3] = new QRadioButton(tr("Error matrix"), m_pControl);
    m_pModes[0] = new QRadioButton(tr("Impulse response"), m_pControl);
    m_pModes[1] = new QRadioButton(tr("Frequency response"), m_pControl);
    m_pModes[2] = new QRadioButton(tr("Error evolution"), m_pControl);
    m_pModes[3]->setChecked(true);
    cg->addWidget(m_pModes[3], 1, 0);
    cg->addWidget(m_pModes[0], 2, 0);
    cg->addWidget(m_pModes[1], 3, 0);
    m_pAxis = new QComboBox(m_pControl);
    m_pAxis->addItem(tr("Logarithmic frequency axis"));
    m_pAxis->addItem(tr("Linear frequency axis"));
    cg->addWidget(m_pAxis, 3, 1);
    cg->addWidget(m_pModes[2], 4, 0);
    cg->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 5, 2);
    for (QRadioButton* b : m_pModes)
        connect(b, &QRadioButton::clicked, this, &TabAlgoStructureTovixMeasrecMeasImpresAna::updateAllPlots);
    connect(m_pAxis, QOverload<int>::of(&QComboBox::activated), this,
            &TabAlgoStructureTovixMeasrecMeasImpresAna::updateAxisMode);
    g->addWidget(m_pControl, 1, 0);

    m_pSelectionGroup = new QGroupBox(tr("Impulse response selection"), pInner);
    m_pSelectionGroup->setFixedWidth(470);
    QGridLayout* sg = new QGridLayout(m_pSelectionGroup);
    sg->setRowMinimumHeight(0, 10);
    // The rows are created before the plots exist. This works because their constructor only
    // stores the tab pointer and calls nothing on it.
    for (int i = 0; i < kRows; ++i)
        m_rows.append(new IRSelection(sg, i, this, psImpres));
    // The rows are created without a parent; this hands their deletion to the group box.
    for (IRSelection* r : m_rows)
        r->setParent(m_pSelectionGroup);
    sg->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 5, 6);
    g->addWidget(m_pSelectionGroup, 2, 0);
    // Both groups stay disabled until updateAfterNewMeasurement has filled them.
    m_pControl->setEnabled(false);
    m_pSelectionGroup->setEnabled(false);

    const float fs = psImpres ? psImpres->fSampleRate : 1.0f;
    // The number of points per curve is fixed here; updatePlot reads it back through getDataSize
    // and cuts longer series to it.
    const int iDataSize = pImpresTab ? pImpresTab->getMaxPlotLength() : 1;
    m_pCurves = new TovixStaticPlotVector(pInner, 0.0f, psImpres ? psImpres->iIrLength / fs * 1000.0f : 1.0f,
                                          iDataSize, kCurves, 0, false, true);
    m_pCurves->setMinimumSize(300, 300);
    m_pCurves->setXLabel(tr("Time in ms"));
    m_pCurves->setYLabel(tr("Impulse response"));
    m_pCurves->setYLimits(-0.1f, 0.1f);
    for (int c = 0; c < kCurves; ++c)
    {
        // Both curves of a row share a colour, for example curves 4 and 5 take default colour 2,
        // and c % 2 tells them apart.
        m_pCurves->setDataColor(c, m_pCurves->getDefaultColor(c / 2), c % 2);
        m_pCurves->setDataVisible(c, false);
    }
    // The matrix is the default mode, so the curve plot starts hidden; updatePlot shows one of the
    // two and hides the other.
    m_pCurves->hide();
    g->addWidget(m_pCurves, 0, 1, 3, 1);

    m_pMatrix = new TovixStaticPlotMatrix(pInner, psImpres ? psImpres->fMeasurementError : -30.0f, 0.0f);
    m_pMatrix->setMinimumSize(300, 300);
    m_pMatrix->setXLabel(tr("Microphone"));
    m_pMatrix->setYLabel(tr("Loudspeaker"), QwtPlot::yLeft);
    m_pMatrix->setYLabel(tr("Measurement error in dB"), QwtPlot::yRight);
    g->addWidget(m_pMatrix, 0, 2, 3, 1);

    pScroll->setWidget(pInner);
    v->addWidget(pScroll);
}

bool TabAlgoStructureTovixMeasrecMeasImpresAna::hasResults() const
{
    // The pointer tests come first, so a tab built without a module simply reports no results.
    // While the module is busy the answer is false even if arrays of an earlier run exist.
    return m_ps != nullptr && m_ps->ppfImpulseResponse != nullptr && m_ps->iNumLspMeasured > 0 &&
           !TovixAlgCoreMeasrecMeasImpresBusy(m_ps);
}

int TabAlgoStructureTovixMeasrecMeasImpresAna::getPlotMode()
{
    if (m_pModes[3]->isChecked())
        return 3;
    if (m_pModes[2]->isChecked())
        return 2;
    if (m_pModes[1]->isChecked())
        return 1;
    // Impulse response is what remains when none of the other three buttons is checked.
    return 0;
}

void TabAlgoStructureTovixMeasrecMeasImpresAna::updateAfterNewMeasurement()
{
    if (!hasResults())
        return;
    const tTovixAlgCoreMeasrecMeasImpres* p = m_ps;
    // One range over all pairs is used for every row, so the curves of different pairs can be
    // compared on the same axis. Reading the first sample relies on hasResults having found a
    // measured loudspeaker.
    m_fYMin = m_fYMax = p->ppfImpulseResponse[0][0];
    for (int k = 0; k < p->iNumPairs; ++k)
        for (int n = 0; n < p->iIrLength; ++n)
        {
            m_fYMin = std::fmin(m_fYMin, p->ppfImpulseResponse[k][n]);
            m_fYMax = std::fmax(m_fYMax, p->ppfImpulseResponse[k][n]);
        }
    // Leaves room around the curves: samples from -0.5 to 0.8 give an axis from -0.6 to 0.96.
    m_fYMin *= 1.2f;
    m_fYMax *= 1.2f;

    float fMin = std::fmin(p->ppfPowerError[0][0], p->ppfPowerIn[0][0]);
    float fMax = std::fmax(p->ppfPowerError[0][0], p->ppfPowerIn[0][0]);
    for (int k = 0; k < p->iNumPairs; ++k)
        for (int n = 0; n < p->iMaxFrames; ++n)
        {
            const float e = p->ppfPowerError[k][n];
            const float y = p->ppfPowerIn[k][n];
            // Frames in which either power is zero are left out, as zero has no value in dB.
            if (e > 0.0f && y > 0.0f)
            {
                fMin = std::fmin(fMin, std::fmin(e, y));
                fMax = std::fmax(fMax, std::fmax(e, y));
            }
        }
    // Silent first frames would start the range at 0 (minus infinity in dB).
    if (!(fMin > 0.0f))
        fMin = fMax > 0.0f ? fMax : 1e-15f;
    if (!(fMax > 0.0f))
        fMax = 1e-15f;
    // These are powers, hence the factor 10, with a margin of 5 dB at each end. The span is then
    // held to 60 dB: powers from 1e-9 to 1 give -95 to 5, and the lower end is raised to -55.
    m_fPMin = 10.0f * std::log10(fMin) - 5.0f;
    m_fPMax = 10.0f * std::log10(fMax) + 5.0f;
    if (m_fPMin < m_fPMax - 60.0f)
        m_fPMin = m_fPMax - 60.0f;
    // The frequency response has a fixed range in dB that does not depend on the measured data.
    m_fFMin = -80.0f;
    m_fFMax = 10.0f;
    m_finalError.assign(size_t(p->iNumLsp) * size_t(p->iNumMic), 0.0f);
    // The row pointers lead into m_finalError and must be rebuilt after each assign, which may
    // move its storage. With 3 microphones, the row of loudspeaker 2 starts at element 6.
    m_finalErrorRows.assign(size_t(p->iNumLsp), nullptr);
    for (int i = 0; i < p->iNumLsp; ++i)
    {
        m_finalErrorRows[size_t(i)] = m_finalError.data() + size_t(i) * size_t(p->iNumMic);
        for (int j = 0; j < p->iNumMic; ++j)
            m_finalErrorRows[size_t(i)][j] = p->ppfFinalError[i][j];
    }
    // Must precede updateAllPlots, which reads the combo indexes set here.
    updateComboBoxesLsp();
    updateAllPlots();
    m_pNoData->hide();
    m_pControl->setEnabled(true);
    m_pSelectionGroup->setEnabled(true);
}

void TabAlgoStructureTovixMeasrecMeasImpresAna::updateComboBoxesLsp()
{
    if (m_ps == nullptr)
        return;
    for (IRSelection* r : m_rows)
    {
        r->speakerBox()->clear();
        // This filter and order must match realLsp, which counts the same loudspeakers to turn a
        // combo index back into a number.
        for (int i = 0; i < m_ps->iNumLsp; ++i)
            if (m_ps->piNumIrPerLsp[i] > 0)
                r->speakerBox()->addItem(i < m_ps->iNumStdLsp ? tr("Loudspeaker %1").arg(i)
                                                               : tr("Aux Loudspeaker %1").arg(i - m_ps->iNumStdLsp));
    }
    // The microphone lists depend on the loudspeaker now current, so they follow once the
    // loudspeaker boxes are filled. Each call also redraws its row.
    for (IRSelection* r : m_rows)
        r->updateComboBoxMic();
}

void TabAlgoStructureTovixMeasrecMeasImpresAna::updateAllPlots()
{
    for (int c = 0; c < kCurves; ++c)
        m_pCurves->setDataVisible(c, false);
    for (int i = 0; i < m_rows.size(); ++i)
        updatePlot(i, m_rows[i]->getSpeaker(), m_rows[i]->getMic(), m_rows[i]->getOffset(),
                   m_rows[i]->getPlotActive());
}

void TabAlgoStructureTovixMeasrecMeasImpresAna::updateAxisMode()
{
    // The axis choice matters to the frequency response alone; in other modes it is picked up when
    // that mode is next drawn.
    if (m_pModes[1]->isChecked())
        updateAllPlots();
}

// Draws one selection row in the current mode. iLsp and iMic are combo indexes, not device
// numbers; they are translated here at every call, so a stale or empty selection ends in hiding
// the row's curves.
void TabAlgoStructureTovixMeasrecMeasImpresAna::updatePlot(int iCurve, int iLsp, int iMic, float fOffset,
                                                           bool bPlotActive)
{
    const int c0 = 2 * iCurve;
    const int c1 = 2 * iCurve + 1;
    const tTovixAlgCoreMeasrecMeasImpres* p = m_ps;
    const bool bResults = hasResults();
    const int l = bResults ? realLsp(p, iLsp) : -1;
    const int iPair = bResults ? pairOf(p, l, iMic) : -1;
    // No results, the row switched off, or combo indexes that name no
    // measured pair.
    if (!bPlotActive || iPair < 0 || c1 >= kCurves)
    {
        // The curve indexes are checked again because this branch is also taken for a row number
        // beyond the last one, which has no curves to hide.
        if (c1 < kCurves && c0 >= 0)
        {
            m_pCurves->setDataVisible(c0, false);
            m_pCurves->setDataVisible(c1, false);
        }
        return;
    }
    const int iMode = getPlotMode();
    const int m = p->piPairMic[iPair];
    const bool bAuxLsp = l >= p->iNumStdLsp;
    const bool bAuxMic = m >= p->iNumStdMic;
    // Auxiliary devices are labelled from 0 again: with 4 standard loudspeakers, loudspeaker 5
    // becomes "Aux loudspeaker 1".
    const int iLspNo = bAuxLsp ? l - p->iNumStdLsp : l;
    const int iMicNo = bAuxMic ? m - p->iNumStdMic : m;
    const QString qPair = (bAuxLsp ? tr("Aux loudspeaker %1") : tr("Loudspeaker %1")).arg(iLspNo) +
                          (bAuxMic ? tr(" to aux microphone %1") : tr(" to microphone %1")).arg(iMicNo);
    const float fs = p->fSampleRate;
    const int N = p->iFftLength;
    const int R = p->iFrameshift;
    const int iDataSize = m_pCurves->getDataSize();
    T_FLOAT* pfIr = p->ppfImpulseResponse[iPair];
    float fXMax = 0.0f, fYLo = 0.0f, fYHi = 0.0f;
    switch (iMode)
    {
    case 0:
    {
        m_pCurves->setDataLabel(c0, qPair);
        // The display starts at sample N - 1, which becomes time 0. With iIrLength 5120 and N
        // 1024, L is 4096 and samples 1023 to 5118 are read, inside the response.
        const int L = p->iIrLength - N < iDataSize ? p->iIrLength - N : iDataSize;
        // The time vector spans the full curve capacity, not L, so the spacing of the points does
        // not change when fewer samples are drawn.
        m_pCurves->setXDataVector(0.0f, iDataSize / fs * 1000.0f, 0);
        m_pCurves->showDataLinear(c0, pfIr + N - 1, nullptr, fOffset, 1.0f, L);
        m_pCurves->setXAxisScale(0);
        // The axis ends 10 samples early: in the example above, at 16000 Hz, 4086 samples give
        // 255.375 ms.
        fXMax = (p->iIrLength - N - 10) / fs * 1000.0f;
        m_pCurves->setXLimits(0.0f, fXMax);
        fYLo = m_fYMin;
        fYHi = m_fYMax;
        m_pCurves->setXLabel(tr("Time in ms"));
        m_pCurves->setYLabel(tr("Impulse response"));
        break;
    }
    case 1:
    {
        m_pCurves->setDataLabel(c0, qPair);
        // Takes everything from sample N - 1 to the end: 5120 - 1024 + 1 = 4097 samples, the last
        // being 5119. A longer L would read past the response.
        int L = p->iIrLength - N + 1;
        if (L > iDataSize)
            L = iDataSize;
        const bool bLog = m_pAxis->currentIndex() == 0;
        // showDataDB is handed no series of its own here, so keep the transform directly before
        // it.
        m_pCurves->computeAbsDFT(pfIr + N - 1, fs, false, L, L);
        m_pCurves->showDataDB(c0, nullptr, nullptr, fOffset, 1.0f, L);
        m_pCurves->setXAxisScale(bLog ? 1 : 0, bLog ? 10.0f : 0.0f);
        fXMax = fs / 2.0f - 10.0f;
        // A logarithmic axis cannot begin at 0, so it begins at 10 Hz. The upper end lies 10 Hz
        // below half the sample rate, for example 23990 Hz at 48000 Hz.
        m_pCurves->setXLimits(bLog ? 10.0f : 0.0f, fXMax);
        fYLo = m_fFMin;
        fYHi = m_fFMax;
        m_pCurves->setXLabel(tr("Frequency in Hz"));
        m_pCurves->setYLabel(tr("Frequency response in dB"));
        break;
    }
    case 2:
    {
        m_pCurves->setDataLabel(c0, qPair + tr(": Microphone power "));
        m_pCurves->setDataLabel(c1, qPair + tr(": Error power"));
        const int L = p->iMaxFrames < iDataSize ? p->iMaxFrames : iDataSize;
        // One point stands for one frame of R samples. The cast makes the product a float one,
        // which cannot overflow int for long measurements.
        m_pCurves->setXDataVector(0.0f, float(iDataSize) * R / fs * 1000.0f, 0);
        m_pCurves->showDataDB(c0, p->ppfPowerIn[iPair], nullptr, fOffset, 0.5f, L);
        m_pCurves->showDataDB(c1, p->ppfPowerError[iPair], nullptr, fOffset, 0.5f, L);
        m_pCurves->setXAxisScale(0);
        // Ends 10 frames early: 1000 frames with a shift of 256 at 16000 Hz give 15840 ms.
        fXMax = float(p->iMaxFrames - 10) * R / fs * 1000.0f;
        m_pCurves->setXLimits(0.0f, fXMax);
        fYLo = m_fPMin;
        fYHi = m_fPMax;
        m_pCurves->setXLabel(tr("Measurement time in ms"));
        m_pCurves->setYLabel(tr("Error evolution"));
        break;
    }
    default:
        // The matrix covers all pairs, so every active row with a valid pair draws the same
        // picture, whatever its selection or offset.
        m_pMatrix->setZLimits(p->fMeasurementError, 0.0f);
        // The copy is empty until updateAfterNewMeasurement has run, even if the module already
        // holds results.
        if (m_finalErrorRows.empty())
            return;
        m_pMatrix->setSpectrogramData(m_finalErrorRows.data(), p->iNumLsp, p->iNumMic,
                                      TovixStaticPlotMatrix::NearestNeighbor, TovixStaticPlotMatrix::PowerDb);
        m_pMatrix->show();
        m_pCurves->hide();
        // Leaves before the code below, which would show the curve plot again and hide the matrix.
        return;
    }
    m_pCurves->setYLimits(fYLo, fYHi);
    m_pMatrix->hide();
    m_pCurves->show();
    // Each row gets a third of the height for its labels so that they do not overlap. With limits
    // of -80 and 10, h is 30, and row 1 puts its labels at -23 and -35.
    const float h = (fYHi - fYLo) / 3.0f;
    m_pCurves->setDataLabelPosition(c0, 0.95f * fXMax, fYHi - (iCurve + 0.1f) * h);
    m_pCurves->setDataLabelPosition(c1, 0.95f * fXMax, fYHi - (iCurve + 0.5f) * h);
    m_pCurves->setDataVisible(c0, true);
    m_pCurves->setDataVisible(c1, iMode == 2);
}
