/*
 * Builds the editing rows of each loudspeaker and routes their signals into the one parameter
 * struct that all rows share. A characteristic slot writes its field and calls recompute(), which
 * derives the curves, commits them and has the page redraw its plot; a band slot stores its values
 * straight into the struct and redraws nothing. The mode decides which group is visible and which
 * curves the plot rows take from the struct, so it is stored before anything is redrawn. Editing
 * signals are connected only after the controls have their first values, so building a row runs
 * none of the editing slots.
 */
#include "gui/speechenh/icc/splittereq/decorr_freqshift_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/decorr_freqshift.h"
#include "plotter/static_plot_vector.h"

using FreqShiftPage = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift;
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift tFs;

namespace
{
const T_FLOAT kTwoPi = 6.2831855f;
// Grid columns of the characteristic rows: label, shape, maximum, slope,
// inflection point, quantisation, with fixed spacers between them.
const int kColumns[6] = {0, 2, 4, 6, 8, 10};
// Width of the controls' scroll area, and the least it is given where the
// page is too narrow for it beside the plot.
const int kControlsWidth = 1050;
const int kControlsMinimumWidth = 600;


// Rounds up to a whole subband, with subbands fSampleRate / iFftOrder apart: for iFftOrder 512 at
// 16000 Hz, 1000 Hz gives 32 and 1010 Hz (32.32) gives 33. fSampleRate must not be zero.
T_INT subbandOf(const tFs* ps, double dHz)
{
    return static_cast<T_INT>(std::ceil(static_cast<T_FLOAT>(ps->iFftOrder) * static_cast<T_FLOAT>(dHz) /
                                        ps->fSampleRate));
}

// Headings start at the second entry of kColumns because column 0 holds the channel labels. They
// sit in row 1 and row 2 is a gap, which is why the loudspeaker rows begin at row 3.
void headerRow(QGridLayout* pGrid)
{
    const char* const apc[5] = {"Characteristics", "Maximum (Hz)", "Slope", "Inflection point (Hz)",
                                "Quantization (Hz)"};
    for (int c = 0; c < 5; ++c)
        pGrid->addWidget(new QLabel(FreqShiftPage::tr(apc[c])), 1, kColumns[c + 1]);
    pGrid->setRowMinimumHeight(2, 10);
    // The odd columns hold no widgets; their minimum width keeps the even columns of kColumns
    // apart.
    for (int c : {1, 3, 5, 7, 9})
        pGrid->setColumnMinimumWidth(c, 10);
}
}  // namespace

// ------------------------------------------------------- characteristic rows

WidgetCharacteristicControl::WidgetCharacteristicControl(tFs* ps, FreqShiftPage* pPage, int iLoudspeaker)
    : QWidget(pPage), m_ps(ps), m_pPage(pPage), m_iLoudspeaker(iLoudspeaker)
{
    hide();  // the controls live in the page's grid
}

// Box 0 (maximum) lands in column 4 and box 3 (quantisation) in column 10, below their headings.
// QGridLayout::addWidget makes the controls children of the grid's parent widget, so they stay
// visible although this object is hidden.
void WidgetCharacteristicControl::placeRow(QGridLayout* pGrid, int iRow, const QStringList& qShapes, int iShape,
                                           QDoubleSpinBox* const apBoxes[4])
{
    pGrid->addWidget(new QLabel(FreqShiftPage::tr("Channel %1").arg(m_iLoudspeaker)), iRow, kColumns[0]);
    m_pShape = new QComboBox();
    m_pShape->addItems(qShapes);
    m_pShape->setCurrentIndex(iShape);
    pGrid->addWidget(m_pShape, iRow, kColumns[1]);
    for (int b = 0; b < 4; ++b)
    {
        m_apBoxes[b] = apBoxes[b];
        pGrid->addWidget(m_apBoxes[b], iRow, kColumns[2 + b]);
    }
}

// Both curves of the loudspeaker and their rotation steps from the shape
// parameters, handed to the next frame, then the plot.
void WidgetCharacteristicControl::recompute()
{
    // Computing comes first, because the commit hands over what the computation has left in the
    // struct. All curves are redrawn, since each of them can be set to show this loudspeaker.
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftComputeCharacteristics(m_ps, m_iLoudspeaker);
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit(m_ps);
    m_pPage->updateAllPlotCurves();
}

// ------------------------------------------------------------ shift characteristic

WidgetFreqShiftControl::WidgetFreqShiftControl(tFs* ps, FreqShiftPage* pPage, int iLoudspeaker, QGridLayout* pGrid,
                                               int iRow)
    : WidgetCharacteristicControl(ps, pPage, iLoudspeaker)
{
    const int i = iLoudspeaker;
    // The order is fixed: showBoxesOfShape() and the slot table below address the boxes by index.
    // The inflection point ends at half the sample rate, so at 8000 Hz for a rate of 16000 Hz.
    QDoubleSpinBox* const apBoxes[4] = {
        tovixDoubleSpinBox(nullptr, 0.0, 5000.0, 10.0, 2, ps->pfShiftMax[i]),
        tovixDoubleSpinBox(nullptr, 0.002, 10.0, 0.025, 3, ps->pfShiftSlope[i]),
        tovixDoubleSpinBox(nullptr, 0.0, ps->fSampleRate / 2.0, 25.0, 2, ps->pfShiftMid[i]),
        tovixDoubleSpinBox(nullptr, 0.1, 350.0, 2.5, 2, ps->pfShiftQuant[i])};
    placeRow(pGrid, iRow, {FreqShiftPage::tr("Constant"), FreqShiftPage::tr("Linear"), FreqShiftPage::tr("S-shape")},
             ps->peShiftCharType[i], apBoxes);
    // Must follow placeRow(), which fills m_apBoxes; until then the pointers are null.
    showBoxesOfShape();
    // QComboBox::activated is sent for a user's choice and not for setCurrentIndex(), so selecting
    // an item from code starts no recomputation.
    connect(m_pShape, QOverload<int>::of(&QComboBox::activated), this, &WidgetFreqShiftControl::readComboBoxFreqShiftFunc);
    // Entry b has to belong to box b; a swapped pair would write one parameter's value into
    // another's field.
    void (WidgetFreqShiftControl::*const apSlots[4])(double) = {
        &WidgetFreqShiftControl::readSpinBoxFreqShiftMax, &WidgetFreqShiftControl::readSpinBoxFreqShiftSlope,
        &WidgetFreqShiftControl::readSpinBoxFreqShiftMid, &WidgetFreqShiftControl::readSpinBoxFreqShiftQuant};
    for (int b = 0; b < 4; ++b)
        connect(m_apBoxes[b], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, apSlots[b]);
}

// Takes the shape from the struct and not from the combo box, so a caller has to store the new
// type first. A hidden box keeps its value and shows it again when the S-shape returns.
void WidgetFreqShiftControl::showBoxesOfShape()
{
    const int iShape = m_ps->peShiftCharType[m_iLoudspeaker];
    // Constant: maximum only; linear: maximum and quantisation; S-shape: all.
    m_apBoxes[1]->setVisible(iShape == Char_SShape);
    m_apBoxes[2]->setVisible(iShape == Char_SShape);
    m_apBoxes[3]->setVisible(iShape == Char_Linear || iShape == Char_SShape);
}

// The item index is stored as the shape type itself, so the items must stay in the order of the
// Char_ values. An index outside that range, such as the -1 of an empty selection, changes
// nothing.
void WidgetFreqShiftControl::readComboBoxFreqShiftFunc(int iIndex)
{
    if (iIndex < Char_Constant || iIndex > Char_SShape)
        return;
    m_ps->peShiftCharType[m_iLoudspeaker] = iIndex;
    showBoxesOfShape();
    {
        // Without the blocker setValue() would run readSpinBoxFreqShiftMax(), which stores the
        // truncated value and recomputes. With 12.5 in the struct, choosing Linear shows 12 while
        // the field stays at 12.5.
        const QSignalBlocker block(m_apBoxes[0]);
        m_apBoxes[0]->setValue(iIndex == Char_SShape ? m_ps->pfShiftMax[m_iLoudspeaker]
                                                     : std::trunc(m_ps->pfShiftMax[m_iLoudspeaker]));
    }
    recompute();
}

// A typed 12.75 is stored as 12. The field has to be written before recompute(), which is given no
// values and works from the struct.
void WidgetFreqShiftControl::readSpinBoxFreqShiftMax(double dValue)
{
    // Whole hertz only.
    m_ps->pfShiftMax[m_iLoudspeaker] = static_cast<T_FLOAT>(std::trunc(dValue));
    recompute();
}

// A plain assignment, unlike the stores of the band values: shape parameters take effect through
// the curves that recompute() commits.
void WidgetFreqShiftControl::readSpinBoxFreqShiftSlope(double dValue)
{
    m_ps->pfShiftSlope[m_iLoudspeaker] = static_cast<T_FLOAT>(dValue);
    recompute();
}

// The inflection point is kept twice, in hertz and as a subband index. Both must be written before
// recompute(), or the two would describe different points; for iFftOrder 512 at 16000 Hz, 2000 Hz
// belongs to subband 64.
void WidgetFreqShiftControl::readSpinBoxFreqShiftMid(double dValue)
{
    m_ps->pfShiftMid[m_iLoudspeaker] = static_cast<T_FLOAT>(dValue);
    m_ps->piShiftMidSb[m_iLoudspeaker] = subbandOf(m_ps, dValue);
    recompute();
}

void WidgetFreqShiftControl::readSpinBoxFreqShiftQuant(double dValue)
{
    m_ps->pfShiftQuant[m_iLoudspeaker] = static_cast<T_FLOAT>(dValue);
    recompute();
}

// ------------------------------------------------- frequency-selective characteristic

WidgetFreqSelPhasemodControl::WidgetFreqSelPhasemodControl(tFs* ps, FreqShiftPage* pPage, int iLoudspeaker,
                                                           QGridLayout* pGrid, int iRow)
    : WidgetCharacteristicControl(ps, pPage, iLoudspeaker)
{
    const int i = iLoudspeaker;
    // The boxes have the same roles at the same indices as in the shift row, but other ranges: the
    // maximum runs from 1 to 100 and cannot be set to zero.
    QDoubleSpinBox* const apBoxes[4] = {
        tovixDoubleSpinBox(nullptr, 1.0, 100.0, 1.0, 2, ps->pfFreqSelPMMax[i]),
        tovixDoubleSpinBox(nullptr, 0.002, 10.0, 0.002, 3, ps->pfFreqSelPMSlope[i]),
        tovixDoubleSpinBox(nullptr, 0.0, ps->fSampleRate / 2.0, 10.0, 2, ps->pfFreqSelPMMid[i]),
        tovixDoubleSpinBox(nullptr, 0.1, 10.0, 0.1, 2, ps->pfFreqSelPMQuant[i])};
    // This list has no Constant item, so its index is one less than the stored type: type 1
    // selects Linear, type 2 S-shape. A stored 0 would give index -1, which a QComboBox shows as
    // no selection.
    placeRow(pGrid, iRow, {FreqShiftPage::tr("Linear"), FreqShiftPage::tr("S-shape")}, ps->peFreqSelPMCharType[i] - 1,
             apBoxes);
    showBoxesOfShape();
    connect(m_pShape, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetFreqSelPhasemodControl::readComboBoxFreqSelPhasemodFunc);
    void (WidgetFreqSelPhasemodControl::*const apSlots[4])(double) = {
        &WidgetFreqSelPhasemodControl::readSpinBoxFreqSelPhasemodMax,
        &WidgetFreqSelPhasemodControl::readSpinBoxFreqSelPhasemodSlope,
        &WidgetFreqSelPhasemodControl::readSpinBoxFreqSelPhasemodMid,
        &WidgetFreqSelPhasemodControl::readSpinBoxFreqSelPhasemodQuant};
    for (int b = 0; b < 4; ++b)
        connect(m_apBoxes[b], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, apSlots[b]);
}

// Box 3, the quantisation, is not touched because both shapes offered here keep it visible.
void WidgetFreqSelPhasemodControl::showBoxesOfShape()
{
    // Linear: no slope and inflection point; S-shape: all.
    const bool bS = m_ps->peFreqSelPMCharType[m_iLoudspeaker] == Char_SShape;
    m_apBoxes[1]->setVisible(bS);
    m_apBoxes[2]->setVisible(bS);
}

// Reverses the offset of the constructor: index 0 is stored as type 1 and index 1 as type 2. The
// type is written before showBoxesOfShape(), which reads it back.
void WidgetFreqSelPhasemodControl::readComboBoxFreqSelPhasemodFunc(int iIndex)
{
    if (iIndex < 0 || iIndex > 1)
        return;
    m_ps->peFreqSelPMCharType[m_iLoudspeaker] = iIndex + 1;
    showBoxesOfShape();
    recompute();
}

// The fraction is kept here, unlike in the shift row: 2.5 is stored as 2.5.
void WidgetFreqSelPhasemodControl::readSpinBoxFreqSelPhasemodMax(double dValue)
{
    m_ps->pfFreqSelPMMax[m_iLoudspeaker] = static_cast<T_FLOAT>(dValue);
    recompute();
}

void WidgetFreqSelPhasemodControl::readSpinBoxFreqSelPhasemodSlope(double dValue)
{
    m_ps->pfFreqSelPMSlope[m_iLoudspeaker] = static_cast<T_FLOAT>(dValue);
    recompute();
}

// Hertz value and subband index change together, ahead of the recomputation, as for the shift
// characteristic.
void WidgetFreqSelPhasemodControl::readSpinBoxFreqSelPhasemodMid(double dValue)
{
    m_ps->pfFreqSelPMMid[m_iLoudspeaker] = static_cast<T_FLOAT>(dValue);
    m_ps->piFreqSelPMMidSb[m_iLoudspeaker] = subbandOf(m_ps, dValue);
    recompute();
}

void WidgetFreqSelPhasemodControl::readSpinBoxFreqSelPhasemodQuant(double dValue)
{
    m_ps->pfFreqSelPMQuant[m_iLoudspeaker] = static_cast<T_FLOAT>(dValue);
    recompute();
}

// ------------------------------------------------------------ phase-modulation band

WidgetPhasemodControl::WidgetPhasemodControl(tFs* ps, FreqShiftPage* pPage, int iLoudspeaker, int iBand,
                                             int iListPosition, QGridLayout* pGrid)
    : QWidget(pPage),
      m_ps(ps),
      m_pPage(pPage),
      m_iLoudspeaker(iLoudspeaker),
      m_iBand(iBand),
      m_iListPosition(iListPosition)
{
    hide();  // the controls live in the page's grid
    const int i = iLoudspeaker, j = iBand;
    // Each band takes three columns and leaves a fourth free: band 0 uses columns 2 to 4, band 1
    // uses 6 to 8. Rows 0 and 1 hold the headings.
    const int iRow = 3 + i, iCol = 4 * j + 2;
    // Labels shared by several bands are made once: the channel label by band 0 of each
    // loudspeaker, the headings by loudspeaker 0.
    if (j == 0)
        pGrid->addWidget(new QLabel(FreqShiftPage::tr("Channel %1").arg(i)), iRow, 0);
    if (i == 0)
    {
        pGrid->addWidget(new QLabel(FreqShiftPage::tr("PM subband %1").arg(j)), 0, iCol, 1, 3);
        pGrid->addWidget(new QLabel(FreqShiftPage::tr("Center frequency(Hz)")), 1, iCol);
        pGrid->addWidget(new QLabel(FreqShiftPage::tr("Amplitude(Hz)")), 1, iCol + 1);
        pGrid->addWidget(new QLabel(FreqShiftPage::tr("Band limit(Hz)")), 1, iCol + 2);
    }
    const int B = ps->iNumPMShiftSubbands;
    const T_FLOAT* pfLim = ps->ppfPMShiftFreqLimit[i];
    m_apBoxes[0] = tovixDoubleSpinBox(nullptr, -80.0, 80.0, 0.5, 2, ps->ppfPMShiftCenter[i][j]);
    // The struct holds the modulation index, the box shows hertz: an index of 2 with fPMFreq 0.5
    // appears as 1 Hz. readSpinBoxPMAmp() divides by the same factor.
    m_apBoxes[1] =
        tovixDoubleSpinBox(nullptr, 0.0, 20.0, 0.1, 2, static_cast<double>(ps->ppfPMShiftAmp[i][j]) * ps->fPMFreq);
    // A band limit stays at least 1 Hz away from its neighbours: with limits 500, 1000 and 2000
    // the middle box allows 501 to 1999. The first band starts at 0 and the last ends at half the
    // sample rate, so pfLim is not read outside its bands.
    m_apBoxes[2] = tovixDoubleSpinBox(nullptr, j == 0 ? 0.0 : pfLim[j - 1] + 1.0,
                                      j == B - 1 ? ps->fSampleRate / 2.0 : pfLim[j + 1] - 1.0, 10.0, 2, pfLim[j]);
    void (WidgetPhasemodControl::*const apSlots[3])(double) = {&WidgetPhasemodControl::readSpinBoxPMCenter,
                                                               &WidgetPhasemodControl::readSpinBoxPMAmp,
                                                               &WidgetPhasemodControl::readSpinBoxPMLimit};
    for (int b = 0; b < 3; ++b)
    {
        pGrid->addWidget(m_apBoxes[b], iRow, iCol + b);
        connect(m_apBoxes[b], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, apSlots[b]);
    }
}

// Beside the centre frequency goes the phase advance per frame, 2 pi times frequency times frame
// period: 10 Hz with fFramePeriod 0.004 gives about 0.251. Both fields have to follow every edit.
void WidgetPhasemodControl::readSpinBoxPMCenter(double dValue)
{
    const int i = m_iLoudspeaker, j = m_iBand;
    TovixAlgCoreFieldStore(&m_ps->ppfPMShiftCenter[i][j], static_cast<T_FLOAT>(dValue));
    TovixAlgCoreFieldStore(&m_ps->ppfPMFactorUpdate[i][j], static_cast<T_FLOAT>(dValue) * kTwoPi * m_ps->fFramePeriod);
}

// Needs a non-zero fPMFreq. With 0.5, an entry of 1 Hz is stored as index 2.
void WidgetPhasemodControl::readSpinBoxPMAmp(double dValue)
{
    const int i = m_iLoudspeaker, j = m_iBand;
    // Shown in Hz, kept as the modulation index; the file's Hz beside it.
    m_ps->ppfPMShiftAmpHz[i][j] = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&m_ps->ppfPMShiftAmp[i][j], static_cast<T_FLOAT>(dValue) / m_ps->fPMFreq);
}

// Stores the limit in hertz and as a subband index, then moves the ranges of the neighbouring
// boxes so that the limits of a loudspeaker stay in ascending order.
void WidgetPhasemodControl::readSpinBoxPMLimit(double dValue)
{
    const int i = m_iLoudspeaker, j = m_iBand;
    m_ps->ppfPMShiftFreqLimit[i][j] = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&m_ps->ppiPMShiftFreqLimitSbb[i][j], subbandOf(m_ps, dValue));
    const QList<WidgetPhasemodControl*>& rows = m_pPage->pmRows();
    // The list runs band by band within a loudspeaker, so the entry before is the next lower band.
    // The test on j keeps band 0 from changing the last band of the previous loudspeaker. For a
    // limit moved to 1500, the lower neighbour may now reach 1499.
    if (j >= 1 && m_iListPosition - 1 >= 0)
        rows[m_iListPosition - 1]->box(2)->setMaximum(dValue - 1.0);
    // Likewise the last band must not reach into the next loudspeaker's first band. The upper
    // neighbour now starts at 1501 in the same example.
    if (j < m_ps->iNumPMShiftSubbands - 1 && m_iListPosition + 1 < rows.size())
        rows[m_iListPosition + 1]->box(2)->setMinimum(dValue + 1.0);
}

// ------------------------------------------------------------------ plot rows

WidgetPlotControl::WidgetPlotControl(TovixStaticPlotVector* pPlot, int iCurve, tFs* ps, QGridLayout* pGrid, int iRow)
    : WidgetDecorrCurveControl(pPlot, iCurve, ps->iNumLoudspeakers, FreqShiftPage::tr("Curve %1").arg(iCurve),
                               FreqShiftPage::tr("Speaker %1: desired characteristics"),
                               FreqShiftPage::tr("Speaker %1: shift characteristics"), pGrid, iRow),
      m_ps(ps)
{
    connect(m_pShow, &QCheckBox::toggled, this, &WidgetPlotControl::updatePlot);
    connect(m_pChoice, QOverload<int>::of(&QComboBox::activated), this, &WidgetPlotControl::updatePlot);
    // First drawing; the base class has already created the check box and the choice list that
    // updatePlot() reads.
    updatePlot();
}

void WidgetPlotControl::updatePlot()
{
    // Hidden first, so that the early return and the phase-modulation mode both leave the curve
    // invisible.
    m_pPlot->setDataVisible(m_iCurve, false);
    if (!m_pShow->isChecked())
        return;
    // Undoes the list order of the base class: index 5 is loudspeaker 2 and odd, so its shift
    // characteristic; index 4 is the desired one of the same loudspeaker.
    const int n = m_pChoice->currentIndex();
    const int i = n / 2;
    const bool bDesired = (n % 2) == 0;
    const int iMode = TovixAlgCoreFieldLoad(&m_ps->ePfcType);
    T_FLOAT* pf = nullptr;
    // Phase modulation also takes the else branch, but its curve is not made visible below.
    if (iMode == PFC_FreqSelPhaseMod)
        pf = bDesired ? m_ps->ppfFreqSelPMDesCharacteristics[i] : m_ps->ppfFreqSelPMCharacteristics[i];
    else
        pf = bDesired ? m_ps->ppfShiftFactorDesCharacteristics[i] : m_ps->ppfShiftFactorCharacteristics[i];
    m_pPlot->showDataLinear(m_iCurve, pf, nullptr, 0.0f, 1.0f);
    m_pPlot->setDataLabel(m_iCurve, bDesired ? FreqShiftPage::tr("Desired characteristics loudspeaker %1").arg(i)
                                             : FreqShiftPage::tr("Shift characteristics loudspeaker %1").arg(i));
    if (iMode == PFC_FreqShift || iMode == PFC_FreqSelPhaseMod)
    {
        m_pPlot->setDataVisible(m_iCurve, true);
        // updateAllPlotCurves() reaches the last curve after the others have set their labels, so
        // the placement is requested once per pass, and not at all while that curve is switched
        // off.
        if (m_iCurve == FreqShiftPage::kNumCurves - 1)
            m_pPlot->setDataLabelPosition(-1);
    }
}

// ----------------------------------------------------------------------- page

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift::TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift(
    tFs* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_freqshift.html")),
      m_ps(ps)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    m_pControls = pScroll;
    pScroll->setWidgetResizable(true);
    pScroll->setFixedWidth(kControlsWidth);
    pLayout->addWidget(pScroll);
    QWidget* pContent = new QWidget();
    QGridLayout* pGrid = new QGridLayout(pContent);
    pScroll->setWidget(pContent);
    const int L = ps->iNumLoudspeakers, B = ps->iNumPMShiftSubbands, K = ps->iNumSubbands;

    // The axis ends at the frequency of K subbands: 257 of 512 at 16000 Hz give 8031.25 Hz. The
    // cast comes before the division, as an integer quotient would be 0 here.
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, static_cast<float>(K) / ps->iFftOrder * ps->fSampleRate, K,
                                       kNumCurves, 0, false, true);
    m_pPlot->setXLabel(tr("Frequency in Hz"));
    // Stretch 1 gives the plot the width that the fixed-width controls leave over.
    pLayout->addWidget(m_pPlot, 1);

    QGroupBox* pModeGroup = new QGroupBox(tr("Phase modulating feedback control type"));
    QGridLayout* pModeGrid = new QGridLayout(pModeGroup);
    m_pMode = new QComboBox();
    // The index is exchanged with ePfcType unchanged, so the items must keep the order of the PFC_
    // values.
    m_pMode->addItems({tr("Frequency shift"), tr("Phase modulation"), tr("Frequency selective phase modulation")});
    m_pMode->setCurrentIndex(ps->ePfcType);
    pModeGrid->addWidget(m_pMode, 0, 0);
    pGrid->addWidget(pModeGroup, 0, 0, 1, 2);

    const char* const apcTitles[NumGroups] = {"Frequency shift", "Phase modulation",
                                              "Frequency selective phase modulation", "Plot control"};
    QGridLayout* apGrids[NumGroups];
    for (int g = 0; g < NumGroups; ++g)
    {
        m_apGroups[g] = new QGroupBox(tr(apcTitles[g]));
        apGrids[g] = new QGridLayout(m_apGroups[g]);
        // The three parameter groups share one grid cell, which works because applyMode() shows
        // just one of them at a time; the plot control has the cell beside it.
        pGrid->addWidget(m_apGroups[g], 1, g == GroupPlotControl ? 1 : 0);
    }
    // The empty row below takes the spare height and keeps the groups at the top.
    pGrid->setRowStretch(2, 1);

    headerRow(apGrids[GroupFreqShift]);
    for (int i = 0; i < L; ++i)
        m_shiftRows.append(new WidgetFreqShiftControl(ps, this, i, apGrids[GroupFreqShift], 3 + i));
    // The list size before the append is the row's own position, i * B + j: with three bands, band
    // 2 of loudspeaker 1 is entry 5. readSpinBoxPMLimit() finds its neighbours through this order,
    // so the loops must not be swapped.
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < B; ++j)
            m_pmRows.append(new WidgetPhasemodControl(ps, this, i, j, m_pmRows.size(), apGrids[GroupPhaseMod]));
    headerRow(apGrids[GroupFreqSelPhaseMod]);
    for (int i = 0; i < L; ++i)
        m_freqSelRows.append(new WidgetFreqSelPhasemodControl(ps, this, i, apGrids[GroupFreqSelPhaseMod], 3 + i));

    applyMode(ps->ePfcType);
    // Made after the plot, because each constructor draws its curve at once. The list order is
    // also the order of redrawing.
    for (int c = 0; c < kNumCurves; ++c)
        m_plotRows.append(new WidgetPlotControl(m_pPlot, c, ps, apGrids[GroupPlotControl], 3 + c));
    connect(m_pMode, QOverload<int>::of(&QComboBox::activated), this, &FreqShiftPage::readComboBoxPFCTypeSelection);
}

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift::~TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift() =
    default;

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift::resizeEvent(QResizeEvent* pEvent)
{
    TovixWidget::resizeEvent(pEvent);
    fitControlsWidth();
}

// Gives the controls what the page has left after margins, plot and spacing, within fixed bounds.
// A page 1500 wide with margins of 9, a plot hint of 500 and spacing 6 leaves 974.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift::fitControlsWidth()
{
    const QLayout* pLayout = m_pControls->parentWidget()->layout();
    if (pLayout == nullptr)
        return;
    // (A pixel to spare for the rounding of the layout's shares.)
    const QMargins margins = pLayout->contentsMargins();
    int iRoom = contentsRect().width() - margins.left() - margins.right() - 2;
    // isVisibleTo() asks whether the plot would appear with the page, so the answer is right even
    // before the page is shown. A plot hidden for phase modulation takes no room.
    if (m_pPlot->isVisibleTo(this))
        iRoom -= m_pPlot->minimumSizeHint().width() + pLayout->spacing();
    // A room of 400 becomes 600, 800 stays 800 and 1400 becomes 1050.
    const int iWidth = qBound(kControlsMinimumWidth, iRoom, kControlsWidth);
    // Set only on a change, since this runs inside resizeEvent() and a new fixed width asks for
    // another layout pass.
    if (m_pControls->width() != iWidth || m_pControls->minimumWidth() != iWidth)
        m_pControls->setFixedWidth(iWidth);
}

// Changes only what is shown and does not write the mode, so the constructor can call it with the
// stored value. Phase modulation has no curve, so plot and plot control disappear and the axis
// label stays as it was.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift::applyMode(int iMode)
{
    m_apGroups[GroupFreqShift]->setVisible(iMode == PFC_FreqShift);
    m_apGroups[GroupPhaseMod]->setVisible(iMode == PFC_PhaseMod);
    m_apGroups[GroupFreqSelPhaseMod]->setVisible(iMode == PFC_FreqSelPhaseMod);
    const bool bPlot = iMode != PFC_PhaseMod;
    m_pPlot->setVisible(bPlot);
    m_apGroups[GroupPlotControl]->setVisible(bPlot);
    if (iMode == PFC_FreqShift)
        m_pPlot->setYLabel(tr("Frequency shift in Hz"));
    else if (iMode == PFC_FreqSelPhaseMod)
        m_pPlot->setYLabel(tr("Modulation index in Hz"));
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift::readComboBoxPFCTypeSelection(int iIndex)
{
    if (iIndex < PFC_FreqShift || iIndex > PFC_FreqSelPhaseMod)
        return;
    // Stored before the redraw, because updatePlot() loads the mode from the struct to choose its
    // curves.
    TovixAlgCoreFieldStore(&m_ps->ePfcType, iIndex);
    applyMode(iIndex);
    updateAllPlotCurves();
}

// Runs after each recomputation and each mode change. Every row decides for itself whether its
// curve is shown.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift::updateAllPlotCurves()
{
    for (WidgetPlotControl* p : m_plotRows)
        p->updatePlot();
}
