/*
 * Builds three labelled spin boxes from the core struct's current values and wires their changes
 * back into it. The boxes are filled first and connected last, so building the page neither writes
 * to the struct nor commits. Afterwards values flow one way, from a box through its slot into the
 * field and on to the commit function; nothing here copies later core changes back into the boxes.
 */
#include "gui/speechenh/icc/splittereq/fseqcomb_eqbfs_page.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/scroll_page.h"
#include "core/speechenh/icc/splittereq/fseqcomb_eqbfs.h"

namespace
{
QDoubleSpinBox* addRow(QGridLayout* pGrid, int iRow, const QString& qLabel, double dStep, double dMax,
                       double dValue)
{
    pGrid->addWidget(new QLabel(qLabel), iRow, 0);
    QDoubleSpinBox* p = new QDoubleSpinBox();
    p->setFixedWidth(75);
    // Decimals and range must be set before the value, because QDoubleSpinBox rounds and clamps in
    // setValue and its default maximum is 99.99. With that default still in place, a stored shift
    // of 250 Hz would show as 99.99.
    p->setDecimals(2);
    p->setRange(0.0, dMax);
    p->setSingleStep(dStep);
    p->setValue(dValue);
    pGrid->addWidget(p, iRow, 2, Qt::AlignRight);
    return p;
}
}  // namespace

TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs::TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* psEqbfs, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_fseqcomb_eqfs.html")),
      m_psEqbfs(psEqbfs)
{
    QWidget* pInner = nullptr;
    QGridLayout* pInnerGrid = scrollGridPage(this, &pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Equalizer based Freqshift parameters"));
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->setRowMinimumHeight(0, 20);
    pInnerGrid->addWidget(pGroup, 1, 1);
    pInnerGrid->addItem(new QSpacerItem(1, 3, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);
    // Half the sampling rate bounds both frequencies, e.g. 8000 Hz at a rate of 16000 Hz. It is
    // read once, so the limits stay as they were when the page was built.
    const double dHalfFs = 0.5 * static_cast<double>(psEqbfs->fSampleRate);
    m_pShift = addRow(pGrid, 1, QStringLiteral("Frequency shift (Hz)"), 0.1, dHalfFs, psEqbfs->fShiftHz);
    m_pShiftLimit =
        addRow(pGrid, 2, QStringLiteral("Frequency shift lower limit (Hz)"), 0.1, dHalfFs, psEqbfs->fShiftLimitHz);
    m_pWeight = addRow(pGrid, 3, QStringLiteral("Equalizer weight factor"), 0.01, 10.0, psEqbfs->fEqualizerWeightFactor);
    pGrid->addItem(new QSpacerItem(1, 3, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 3);
    typedef TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs tPage;
    // The typed member pointer selects the double overload where valueChanged is overloaded, as in
    // Qt 5.
    void (QDoubleSpinBox::*changed)(double) = &QDoubleSpinBox::valueChanged;
    connect(m_pShift, changed, this, &tPage::readSpinBoxShiftHz);
    connect(m_pShiftLimit, changed, this, &tPage::readSpinBoxShiftLimitHz);
    connect(m_pWeight, changed, this, &tPage::readSpinBoxEqualizerWeightFactor);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs::readSpinBoxShiftHz(double dValue)
{
    m_psEqbfs->fShiftHz = static_cast<float>(dValue);
    // The field is written before the commit, which receives only the struct. Of the three slots
    // only this one passes true, since a new shift has to restart the phasor.
    TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(m_psEqbfs, true);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs::readSpinBoxShiftLimitHz(double dValue)
{
    m_psEqbfs->fShiftLimitHz = static_cast<float>(dValue);
    TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(m_psEqbfs, false);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs::readSpinBoxEqualizerWeightFactor(double dValue)
{
    m_psEqbfs->fEqualizerWeightFactor = static_cast<float>(dValue);
    TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(m_psEqbfs, false);
}
