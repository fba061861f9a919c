/*
 * Offers the peak detection and notch adaptation parameters of one core struct as spin boxes in
 * nested groups. The constructor fills each box from the struct and only then connects it to its
 * slot. An edit is converted to float, written to its field and followed by a commit of the whole
 * struct. The slow thresholds and the slow notch depths form two pairs in which each box limits
 * the range of the other, and their slots move these limits with every edit so that the order
 * within a pair is kept.
 */
#include "gui/speechenh/icc/splittereq/fseqcomb_aeqc_page.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/scroll_page.h"
#include "core/speechenh/icc/splittereq/fseqcomb_aeqc.h"

namespace
{
typedef TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc tPage;

// Hands back the group and, through ppGrid, the grid already installed in it. The group has no
// parent yet; it gets one when the caller adds it to an outer grid.
QGroupBox* fseqcombAeqcPageGroup(const QString& qTitle, QGridLayout** ppGrid)
{
    QGroupBox* p = new QGroupBox(qTitle);
    *ppGrid = new QGridLayout(p);
    return p;
}

// A vertically expanding spacer of 1 x 3 px below the last row.
void closeGroup(QGridLayout* pGrid, int iRow, int iColumn)
{
    // The spacer takes up the spare height, so the rows above stay together at the top of the
    // group.
    pGrid->addItem(new QSpacerItem(1, 3, QSizePolicy::Minimum, QSizePolicy::Expanding), iRow, iColumn);
}
}  // namespace

TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* psAeqc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_fseqcomb_aeqc.html")),
      m_psAeqc(psAeqc)
{
    QWidget* pInner = nullptr;
    QGridLayout* pInnerGrid = scrollGridPage(this, &pInner);

    QGridLayout* pPeakGrid = nullptr;
    QGridLayout* pNotchGrid = nullptr;
    pInnerGrid->addWidget(fseqcombAeqcPageGroup(QStringLiteral("Peak detection parameters"), &pPeakGrid), 1, 1);
    pInnerGrid->addWidget(fseqcombAeqcPageGroup(QStringLiteral("Notch adaptation parameters"), &pNotchGrid), 1, 2);

    const tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps = psAeqc;
    // Half the sample rate is the highest frequency the signal can contain and bounds both widths
    // given in Hz: 16000 Hz gives a limit of 8000 Hz.
    const double dHalfFs = 0.5 * static_cast<double>(ps->fSampleRate);
    QGridLayout* pGrid = nullptr;
    // Each call of the helper points pGrid at the new group's grid, so the addRow calls that
    // follow belong to the group created last. Moving a row past the next helper call would put it
    // into another group.
    pPeakGrid->addWidget(fseqcombAeqcPageGroup(QStringLiteral("Slow peak detection"), &pGrid), 1, 1);
    m_apBoxes[SmoothConstSlowUp] =
        addRow(pGrid, 1, QStringLiteral("Time constant slow up (dB/s)"), 0.001, 0, 1, 4, ps->fSmoothConstSlowUpdBs);
    m_apBoxes[SmoothConstSlowDown] = addRow(pGrid, 2, QStringLiteral("Time constant slow down (dB/s)"), 0.1, 0, 100,
                                            2, ps->fSmoothConstSlowDowndBs);
    m_apBoxes[MaSize] = addRow(pGrid, 3, QStringLiteral("Moving average window width (Hz)"), 1, 0, dHalfFs, 2,
                               ps->fMaSizeHz);
    // The upper limit is the current high threshold, and the box below starts at the current low
    // one. With 3 dB and 6 dB the ranges are 0 to 6 and 3 to 100.
    m_apBoxes[PeakThresholdLow] = addRow(pGrid, 4, QStringLiteral("Lower peak threshold slow (dB)"), 0.01, 0,
                                         ps->fPeakThresholdHighdB, 2, ps->fPeakThresholdLowdB);
    m_apBoxes[PeakThresholdHigh] = addRow(pGrid, 5, QStringLiteral("Upper peak threshold slow (dB)"), 0.01,
                                          ps->fPeakThresholdLowdB, 100, 2, ps->fPeakThresholdHighdB);
    m_apBoxes[SmoothedNormFilterFactor] = addRow(pGrid, 6, QStringLiteral("Smoothed norm filter factor"), 0.05, 0, 1,
                                                 3, ps->fSmoothedNormFilterFactor);
    closeGroup(pGrid, 7, 3);
    pPeakGrid->addWidget(fseqcombAeqcPageGroup(QStringLiteral("Fast peak detection"), &pGrid), 1, 2);
    m_apBoxes[SmoothConstFast] =
        addRow(pGrid, 1, QStringLiteral("Time constant fast (dB/s)"), 0.5, 0, 10000, 2, ps->fSmoothConstFastdBs);
    m_apBoxes[PeakThresholdFast] =
        addRow(pGrid, 2, QStringLiteral("Peak threshold fast (dB)"), 0.5, -1000, 1000, 2, ps->fPeakThresholdFastdB);
    closeGroup(pGrid, 3, 0);

    // The group spans two rows, so it stands beside both the slow group in row 1 and the fast
    // group in row 2.
    pNotchGrid->addWidget(fseqcombAeqcPageGroup(QStringLiteral("General parameters"), &pGrid), 1, 1, 2, 1);
    m_apBoxes[FilterSmoothConst] = addRow(pGrid, 1, QStringLiteral("Time constant filter (dB/s)"), 0.01, 0, 10000, 2,
                                          ps->fFilterSmoothConstdBs);
    m_apBoxes[NotchWidth] =
        addRow(pGrid, 2, QStringLiteral("Notch width (Hz)"), 1, 1, dHalfFs, 2, ps->fNotchWidthHz);
    m_apBoxes[MaxNotchAtt] =
        addRow(pGrid, 3, QStringLiteral("Max notch attenuation (dB)"), 0.1, 0, 10000, 3, ps->fMaxNotchAttdB);
    closeGroup(pGrid, 4, 0);
    pNotchGrid->addWidget(fseqcombAeqcPageGroup(QStringLiteral("Slow adaptation parameters"), &pGrid), 1, 2);
    // Depths are zero or negative, and "high" means deeper, so the high value is the lower limit
    // here. With low -3 dB and high -12 dB this box runs from -12 to 0 and the next one from
    // -10000 to -3.
    m_apBoxes[NotchDepthLow] = addRow(pGrid, 1, QStringLiteral("Notch depth low (dB)"), 0.1, ps->fNotchDepthHighdB, 0,
                                      3, ps->fNotchDepthLowdB);
    m_apBoxes[NotchDepthHigh] = addRow(pGrid, 2, QStringLiteral("Notch depth high (dB)"), 0.1, -10000,
                                       ps->fNotchDepthLowdB, 3, ps->fNotchDepthHighdB);
    closeGroup(pGrid, 3, 0);
    pNotchGrid->addWidget(fseqcombAeqcPageGroup(QStringLiteral("Fast adaptation parameters"), &pGrid), 2, 2);
    // The fast depth stands alone: no other box limits it, and it limits none.
    m_apBoxes[NotchDepthFast] =
        addRow(pGrid, 1, QStringLiteral("Notch depth fast (dB)"), 0.1, -10000, 0, 3, ps->fMaxNotchDepthFastdB);
    closeGroup(pGrid, 2, 0);

    // Connected only now, so that building the page writes nothing.
    void (QDoubleSpinBox::*changed)(double) = &QDoubleSpinBox::valueChanged;
    // The loop below pairs box i with entry i, so this list must follow the order of the box enum
    // exactly. A swapped entry would still compile but write a value into the wrong field.
    void (tPage::*const apfSlots[NumBoxes])(double) = {
        &tPage::readSpinBoxSmoothConstSlowUpdBs, &tPage::readSpinBoxSmoothConstSlowDowndBs,
        &tPage::readSpinBoxMaSizeHz,             &tPage::readSpinBoxPeakThresholdLow,
        &tPage::readSpinBoxPeakThresholdHigh,    &tPage::readSpinBoxSmoothedNormFilterFactor,
        &tPage::readSpinBoxSmoothConstFastdBs,   &tPage::readSpinBoxPeakThresholdFast,
        &tPage::readSpinBoxFilterSmoothConstdBs, &tPage::readSpinBoxNotchWidthHz,
        &tPage::readSpinBoxMaxNotchAtt,          &tPage::readSpinBoxNotchDepthLow,
        &tPage::readSpinBoxNotchDepthHigh,       &tPage::readSpinBoxNotchDepthFast,
    };
    for (int i = 0; i < NumBoxes; ++i)
        connect(m_apBoxes[i], changed, this, apfSlots[i]);
}

// Puts the label into column 0 and the box into column 2 of the given row. Both are created
// without a parent; the grid passes them to the group it is installed in, which then owns them.
QDoubleSpinBox* TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::addRow(QGridLayout* pGrid, int iRow,
                                                                               const QString& qLabel, double dStep,
                                                                               double dMin, double dMax,
                                                                               int iDecimals, double dValue)
{
    pGrid->addWidget(new QLabel(qLabel), iRow, 0);
    QDoubleSpinBox* p = new QDoubleSpinBox();
    p->setFixedWidth(75);
    // Decimals first: the range and the value are rounded to them.
    p->setDecimals(iDecimals);
    // The range has to be set before the value, because setValue clamps to the range in force and
    // a new box only covers 0 to 99.99.
    p->setRange(dMin, dMax);
    p->setSingleStep(dStep);
    // The box may show a rounded or clamped value while the core keeps its own until the first
    // edit: 0.126 with two decimals appears as 0.13, and the field stays at 0.126.
    p->setValue(dValue);
    pGrid->addWidget(p, iRow, 2, Qt::AlignRight);
    return p;
}

// The commit always gets m_psAeqc, so pfField has to point into that struct.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::store(float* pfField, double dValue)
{
    *pfField = static_cast<float>(dValue);
    // The commit follows the assignment; in the other order it would run with the previous value.
    TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcCommit(m_psAeqc);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxSmoothConstSlowUpdBs(double dValue)
{
    store(&m_psAeqc->fSmoothConstSlowUpdBs, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxSmoothConstSlowDowndBs(double dValue)
{
    store(&m_psAeqc->fSmoothConstSlowDowndBs, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxMaSizeHz(double dValue)
{
    store(&m_psAeqc->fMaSizeHz, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxPeakThresholdLow(double dValue)
{
    store(&m_psAeqc->fPeakThresholdLowdB, dValue);
    // The high box cannot fall below the new low value. As the low box was itself limited to the
    // high value, this does not change the high value: with high at 6, setting low to 4 gives the
    // range 4 to 100 and the 6 stays, so the other slot is not triggered.
    m_apBoxes[PeakThresholdHigh]->setMinimum(dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxPeakThresholdHigh(double dValue)
{
    store(&m_psAeqc->fPeakThresholdHighdB, dValue);
    // The counterpart: lowering high from 6 to 5 limits the low box to 5, which its value cannot
    // exceed already.
    m_apBoxes[PeakThresholdLow]->setMaximum(dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxSmoothedNormFilterFactor(double dValue)
{
    store(&m_psAeqc->fSmoothedNormFilterFactor, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxSmoothConstFastdBs(double dValue)
{
    store(&m_psAeqc->fSmoothConstFastdBs, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxPeakThresholdFast(double dValue)
{
    store(&m_psAeqc->fPeakThresholdFastdB, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxFilterSmoothConstdBs(double dValue)
{
    store(&m_psAeqc->fFilterSmoothConstdBs, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxNotchWidthHz(double dValue)
{
    store(&m_psAeqc->fNotchWidthHz, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxMaxNotchAtt(double dValue)
{
    store(&m_psAeqc->fMaxNotchAttdB, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxNotchDepthLow(double dValue)
{
    m_psAeqc->fNotchDepthLowdB = static_cast<float>(dValue);
    // The deeper value may come up to the new low depth but not past it. With high at -12, setting
    // low to -5 gives the high box the range -10000 to -5, and its value stays.
    m_apBoxes[NotchDepthHigh]->setMaximum(dValue);
    TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcCommit(m_psAeqc);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxNotchDepthHigh(double dValue)
{
    m_psAeqc->fNotchDepthHighdB = static_cast<float>(dValue);
    // Mirrors the slot above: setting high to -20 lets the low box go down to -20. The limit is
    // moved before the commit, and as the low value already lies inside it, one edit leads to one
    // commit.
    m_apBoxes[NotchDepthLow]->setMinimum(dValue);
    TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcCommit(m_psAeqc);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc::readSpinBoxNotchDepthFast(double dValue)
{
    store(&m_psAeqc->fMaxNotchDepthFastdB, dValue);
}
