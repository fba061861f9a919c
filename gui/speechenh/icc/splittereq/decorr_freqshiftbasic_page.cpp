/*
 * Builds the Qt page that edits the phase modulation of each loudspeaker and shifting band
 * straight in the algorithm's structure, and plots the result. A changed spin box calls a slot of
 * its band row, which stores the value together with what is derived from it and then emits
 * updatePlot. The page forwards that signal to its plot rows, and these read the structure again,
 * so controls and curves share no other state. The plot has to exist before the plot rows, since
 * each row draws itself while being constructed.
 */
#include "gui/speechenh/icc/splittereq/decorr_freqshiftbasic_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <cmath>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/decorr_freqshiftbasic.h"
#include "plotter/static_plot_vector.h"

using BasicPage = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic;
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic tFb;

namespace
{
// Turns a frequency in Hz times the frame period in seconds into a phase step in radians per
// frame.
const T_FLOAT kDecorrFreqshiftbasicPageTwoPi = 6.2831855f;

}  // namespace

// ---------------------------------------------------------------- band row

WidgetPhasemodControlBasic::WidgetPhasemodControlBasic(BasicPage* pPage, tFb* ps, int iLoudspeaker, int iBand,
                                                       int iListPosition, QGridLayout* pGrid)
    : QWidget(pPage),
      m_pPage(pPage),
      m_ps(ps),
      m_iLoudspeaker(iLoudspeaker),
      m_iBand(iBand),
      m_iListPosition(iListPosition)
{
    hide();  // the controls live in the page's grid
    const int i = iLoudspeaker, j = iBand, B = ps->iNumPMShiftSubbands;
    // Grid rows 0 and 1 hold the headings and row 2 the horizontal line, so loudspeaker 0 starts
    // at row 3.
    const int iRow = 3 + i;
    const T_FLOAT fModFreq = ps->pfModFreq[i];
    // The modulation frequency belongs to the loudspeaker, so one box serves its whole row. Its
    // minimum of 0.01 keeps zero from being entered, as the amplitude slot divides by this
    // frequency.
    if (j == 0)
    {
        m_pFrequency = tovixDoubleSpinBox(nullptr, 0.01, 50.0, 0.1, 2, fModFreq);
        pGrid->addWidget(m_pFrequency, iRow, 2);
        connect(m_pFrequency, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &WidgetPhasemodControlBasic::readSpinBoxPMFrequency);
    }
    const T_FLOAT* pfLim = ps->ppfPMShiftFreqLimit[i];
    m_apBoxes[0] = tovixDoubleSpinBox(nullptr, -5000.0, 5000.0, 0.5, 2, ps->ppfPMShiftCenter[i][j]);
    // The structure holds the amplitude as a modulation index, Hz divided by the modulation
    // frequency. An index of 5 at 2 Hz is therefore shown as 10 Hz.
    m_apBoxes[1] =
        tovixDoubleSpinBox(nullptr, 0.0, 5000.0, 0.5, 2, static_cast<double>(ps->ppfPMShiftAmp[i][j]) * fModFreq);
    // A limit may move only between the limits of the bands beside it; the first band starts from
    // 0 and the last ends at fBandwidth. One step is one FFT bin, such as 31.25 Hz for 16000 Hz
    // and an order of 512.
    m_apBoxes[2] =
        tovixDoubleSpinBox(nullptr, j == 0 ? 0.0 : pfLim[j - 1], j == B - 1 ? ps->fBandwidth : pfLim[j + 1],
                                        static_cast<double>(ps->fSampleRate) / ps->iFftOrder, 2, pfLim[j]);
    // Same order as m_apBoxes: centre, amplitude, limit. The loop below pairs them by index.
    void (WidgetPhasemodControlBasic::*const apSlots[3])(double) = {
        &WidgetPhasemodControlBasic::readSpinBoxPMCenter, &WidgetPhasemodControlBasic::readSpinBoxPMAmp,
        &WidgetPhasemodControlBasic::readSpinBoxPMLimit};
    for (int b = 0; b < 3; ++b)
    {
        // Each band takes four columns, the first for the vertical line: band 1 has its line in
        // column 7 and its boxes in columns 8 to 10.
        pGrid->addWidget(m_apBoxes[b], iRow, 4 * j + 4 + b);
        // Connected after the box has received its start value, so building the row writes nothing
        // back.
        connect(m_apBoxes[b], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, apSlots[b]);
    }
}

void WidgetPhasemodControlBasic::readSpinBoxPMFrequency(double dValue)
{
    const int i = m_iLoudspeaker;
    // Taken before the store further down replaces it, because the scaling needs both frequencies.
    // Going from 2 Hz to 4 Hz turns an index of 5 into 2.5, which is still 10 Hz, so the amplitude
    // boxes need no update.
    const T_FLOAT fOld = m_ps->pfModFreq[i];
    const T_FLOAT fNew = static_cast<T_FLOAT>(dValue);
    // The amplitudes in Hz stay: their modulation indices scale.
    for (int j = 0; j < m_ps->iNumPMShiftSubbands; ++j)
        TovixAlgCoreFieldStore(&m_ps->ppfPMShiftAmp[i][j], m_ps->ppfPMShiftAmp[i][j] * fOld / fNew);
    TovixAlgCoreFieldStore(&m_ps->pfModFreq[i], fNew);
    // The phase step per frame must follow the frequency: 2 Hz with a frame period of 8 ms gives
    // about 0.1005 rad.
    TovixAlgCoreFieldStore(&m_ps->pfModAngleUpdate[i], fNew * kDecorrFreqshiftbasicPageTwoPi * m_ps->fFramePeriod);
    emit updatePlot();
}

void WidgetPhasemodControlBasic::readSpinBoxPMCenter(double dValue)
{
    const int i = m_iLoudspeaker, j = m_iBand;
    TovixAlgCoreFieldStore(&m_ps->ppfPMShiftCenter[i][j], static_cast<T_FLOAT>(dValue));
    // Phase advance per frame for the constant part of the shift. It takes the sign of the centre,
    // so a negative centre turns the phase the other way.
    TovixAlgCoreFieldStore(&m_ps->ppfPMFactorUpdate[i][j],
                           static_cast<T_FLOAT>(dValue) * kDecorrFreqshiftbasicPageTwoPi * m_ps->fFramePeriod);
    emit updatePlot();
}

void WidgetPhasemodControlBasic::readSpinBoxPMAmp(double dValue)
{
    const int i = m_iLoudspeaker, j = m_iBand;
    // The value in Hz is kept beside the index derived from it on the next line.
    m_ps->ppfPMShiftAmpHz[i][j] = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&m_ps->ppfPMShiftAmp[i][j], static_cast<T_FLOAT>(dValue) / m_ps->pfModFreq[i]);
    emit updatePlot();
}

// Stores the limit in Hz and as a bin edge, then moves the range ends of the neighbouring limit
// boxes so that the limits of one loudspeaker stay in rising order.
void WidgetPhasemodControlBasic::readSpinBoxPMLimit(double dValue)
{
    const int i = m_iLoudspeaker, j = m_iBand;
    m_ps->ppfPMShiftFreqLimit[i][j] = static_cast<T_FLOAT>(dValue);
    // Entry j is the lower edge of band j and entry j + 1 its exclusive upper edge, which is also
    // where band j + 1 begins. With an order of 512 and 16000 Hz, a limit of 8000 Hz gives 514 *
    // 8000 / 16000 = 257, just past the last bin, 256.
    TovixAlgCoreFieldStore(&m_ps->ppiPMShiftFreqLimitSbb[i][j + 1],
                           static_cast<T_INT>(std::ceil(static_cast<T_FLOAT>(m_ps->iFftOrder + 2) *
                                                        static_cast<T_FLOAT>(dValue) / m_ps->fSampleRate)));
    // The list runs through the bands of one loudspeaker before the next, so list neighbours are
    // band neighbours only inside a loudspeaker. With three bands, position 3 is band 0 of
    // loudspeaker 1 and position 2 belongs to loudspeaker 0; the tests on j keep these two apart.
    const QList<WidgetPhasemodControlBasic*>& rows = m_pPage->bandRows();
    if (j >= 1 && m_iListPosition - 1 >= 0)
        rows[m_iListPosition - 1]->box(2)->setMaximum(dValue);
    if (j < m_ps->iNumPMShiftSubbands - 1 && m_iListPosition + 1 < rows.size())
        rows[m_iListPosition + 1]->box(2)->setMinimum(dValue);
    emit updatePlot();
}

// ---------------------------------------------------------------- plot row

WidgetPlotControlBasic::WidgetPlotControlBasic(TovixStaticPlotVector* pPlot, int iCurve, tFb* ps, QGridLayout* pGrid,
                                               int iRow)
    : WidgetDecorrCurveControl(pPlot, iCurve, ps->iNumLoudspeakers, BasicPage::tr("Curve %1").arg(iCurve),
                               BasicPage::tr("Lsp %1: Shift center frequency"),
                               BasicPage::tr("Lsp %1: Modulation amplitude"), pGrid, iRow),
      m_ps(ps)
{
    connect(m_pShow, &QCheckBox::toggled, this, &WidgetPlotControlBasic::updatePlot);
    // QComboBox::activated reports a user's choice only; code that sets the index has to call
    // updatePlot itself.
    connect(m_pChoice, QOverload<int>::of(&QComboBox::activated), this, &WidgetPlotControlBasic::updatePlot);
    updatePlot();
}

void WidgetPlotControlBasic::updatePlot()
{
    // Hidden first, so an unticked curve is done at the return below and a ticked one reappears
    // once its new data and label are set.
    m_pPlot->setDataVisible(m_iCurve, false);
    if (!m_pShow->isChecked())
        return;
    // Entries alternate between centre and amplitude for each loudspeaker: entry 5 is the
    // amplitude of loudspeaker 2.
    const int n = m_pChoice->currentIndex();
    const int i = n / 2;
    const bool bCenter = (n % 2) == 0;
    const int K = m_ps->iNumSubbands;
    // A staircase over the bands, 0 above the last band's limit.
    std::vector<T_FLOAT> y(static_cast<size_t>(K), 0.0f);
    const T_INT* piEdge = m_ps->ppiPMShiftFreqLimitSbb[i];
    for (int j = 0; j < m_ps->iNumPMShiftSubbands; ++j)
    {
        const T_FLOAT v = bCenter ? m_ps->ppfPMShiftCenter[i][j] : m_ps->ppfPMShiftAmp[i][j];
        // Both edges are clamped to the bins of y, so an edge outside 0 to K cannot cause a write
        // past the vector.
        const int lo = piEdge[j] < 0 ? 0 : piEdge[j];
        const int hi = piEdge[j + 1] > K ? K : piEdge[j + 1];
        for (int k = lo; k < hi; ++k)
            y[static_cast<size_t>(k)] = v;
        // Clears what an earlier band left above this one, so the later band wins where edges are
        // out of order. For an empty band the clearing starts at its lower edge.
        for (int k = hi > lo ? hi : lo; k < K; ++k)
            y[static_cast<size_t>(k)] = 0.0f;
    }
    m_pPlot->showDataLinear(m_iCurve, y.data(), nullptr, 0.0f, 1.0f);
    m_pPlot->setDataLabel(m_iCurve, bCenter ? BasicPage::tr("Shifting center frequency lsp %1").arg(i)
                                            : BasicPage::tr("Shifting amplitude lsp %1").arg(i));
    m_pPlot->setDataLabelPosition(-1);
    m_pPlot->setDataVisible(m_iCurve, true);
}

// ---------------------------------------------------------------------- page

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic::
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic(tFb* ps, TovixWidget* pParentTovixWidget,
                                                                    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral(
                      "qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_freqshift_basic.html")),
      m_ps(ps)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pLayout->addWidget(pScroll);
    QWidget* pContent = new QWidget();
    QGridLayout* pGrid = new QGridLayout(pContent);
    pScroll->setWidget(pContent);
    const int L = ps->iNumLoudspeakers, B = ps->iNumPMShiftSubbands;

    // The number of points equals the length of the vector that updatePlot passes in, one value
    // per subband.
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, ps->fBandwidth, ps->iNumSubbands, kNumCurves, 0, false, true);
    m_pPlot->setXLabel(tr("Frequency in Hz"));
    m_pPlot->setYLabel(tr("Frequency shift in Hz"));
    pLayout->addWidget(m_pPlot, 1);

    m_pBypass = new TovixGuiCheckBox(tr("Copy input directly to output (bypass frequency shift module)"), &ps->bBypass);
    pGrid->addWidget(m_pBypass, 0, 0, 1, 2);
    m_pPmGroup = new QGroupBox(tr("Phase modulation"));
    m_pPlotGroup = new QGroupBox(tr("Plot control"));
    pGrid->addWidget(m_pPmGroup, 1, 0);
    pGrid->addWidget(m_pPlotGroup, 1, 1);
    pGrid->setRowStretch(2, 1);

    QGridLayout* g = new QGridLayout(m_pPmGroup);
    g->addWidget(new QLabel(tr("Loud-")), 0, 0);
    g->addWidget(new QLabel(tr("speaker")), 1, 0);
    g->addWidget(new QLabel(tr("Modulation")), 0, 2);
    g->addWidget(new QLabel(tr("frequency")), 1, 2);
    g->addWidget(new TovixLine(QFrame::VLine), 0, 1, L + 3, 1);
    for (int j = 0; j < B; ++j)
    {
        g->addWidget(new TovixLine(QFrame::VLine), 0, 4 * j + 3, L + 3, 1);
        g->addWidget(new QLabel(tr("Phase modulation subband %1").arg(j)), 0, 4 * j + 4, 1, 3);
        g->addWidget(new QLabel(tr("Center")), 1, 4 * j + 4);
        g->addWidget(new QLabel(tr("Amplitude")), 1, 4 * j + 5);
        g->addWidget(new QLabel(tr("Limit")), 1, 4 * j + 6);
    }
    g->addWidget(new TovixLine(QFrame::HLine), 2, 0, 1, 4 * B + 6);
    for (int i = 0; i < L; ++i)
    {
        g->addWidget(new QLabel(QStringLiteral("%1").arg(i)), 3 + i, 0);
        for (int j = 0; j < B; ++j)
        {
            // The list size before the append is the new row's own position, which
            // readSpinBoxPMLimit uses to find its neighbours.
            WidgetPhasemodControlBasic* p = new WidgetPhasemodControlBasic(this, ps, i, j, m_bandRows.size(), g);
            m_bandRows.append(p);
            connect(p, &WidgetPhasemodControlBasic::updatePlot, this, &BasicPage::updateAllPlotCurves);
        }
    }
    g->setRowMinimumHeight(L + 3, 10);
    const char* const apcNotes[3] = {"Center: modulation center frequency in Hz",
                                     "Amplitude: modulation amplitude in Hz",
                                     "Limit: upper limit of the modulation subband in Hz"};
    for (int n = 0; n < 3; ++n)
        g->addWidget(new QLabel(tr(apcNotes[n])), L + 4 + n, 0, 1, 7);

    QGridLayout* pPlotGrid = new QGridLayout(m_pPlotGroup);
    for (int c = 0; c < kNumCurves; ++c)
        m_plotRows.append(new WidgetPlotControlBasic(m_pPlot, c, ps, pPlotGrid, 3 + c));
}

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic::
    ~TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic() = default;

// Redraws every curve whichever row has changed, because each curve picks its loudspeaker on its
// own and the signal does not say which one was edited.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic::updateAllPlotCurves()
{
    for (WidgetPlotControlBasic* p : m_plotRows)
        p->updatePlot();
}
