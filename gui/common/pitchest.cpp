/*
 * Builds the tab for four pitch estimation parameters and the object that offers the module's
 * input and result for plotting. In the tab, a helper creates each row and connects its box to a
 * slot, and the slot writes the edited value into the module's field, with percent turned back
 * into a fraction. Since the boxes are connected before they are filled, building the tab already
 * runs the slots. The parameter object works separately: it describes the two buffers to the
 * signal layer and adds them to a plot scenario.
 */
#include "gui/common/pitchest.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "core/common/pitchest.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// One row: label, spin box, unit.  The box is connected before its value is
// set, so the module receives the shown value once.
template <typename Slot>
QDoubleSpinBox* addRow(QGridLayout* pGrid, int iRow, const QString& label, double dMin, double dMax, double dStep,
                       double dValue, const QString& unit, bool bValueFirst, TabAlgoStructureTovixCommonPitchest* pTab,
                       Slot slot)
{
    QDoubleSpinBox* pBox = new QDoubleSpinBox;
    QObject::connect(pBox, qOverload<double>(&QDoubleSpinBox::valueChanged), pTab, slot);
    pBox->setSingleStep(dStep);
    if (bValueFirst)
    {
        pBox->setValue(dValue);
        pBox->setRange(dMin, dMax);
    }
    else
    {
        // A new box holds 0, so a range starting at 0 leaves its value alone and setValue is the
        // first to emit. The range has to come before the value here, because a new box ends at
        // 99.99 and would cut a larger value, such as 400 Hz, down to that.
        pBox->setRange(dMin, dMax);
        pBox->setValue(dValue);
    }
    // The grid is already installed on the group box, so adding the label, box and unit also makes
    // the group box their parent and owner.
    pGrid->addWidget(new QLabel(label), iRow, 0);
    pGrid->addWidget(pBox, iRow, 1);
    pGrid->addWidget(new QLabel(unit), iRow, 2);
    return pBox;
}

}  // namespace

TabAlgoStructureTovixCommonPitchest::TabAlgoStructureTovixCommonPitchest(tTovixAlgCoreCommonPitchest* psPitchest,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_pitchest.html")),
      m_psPitchest(psPitchest)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget;
    QGridLayout* pInnerGrid = new QGridLayout(pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Pitch estimation parameters"));
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->setAlignment(Qt::AlignTop);
    // The frame's values are read before the boxes exist: setting a value
    // writes it back through the slots.
    const double dClip = psPitchest->fClipThreshold * 100.0;
    // The fields hold fractions and the boxes show percent: 0.35 is shown as 35. A box keeps two
    // decimals by default, so one unit of its last digit is 0.0001 in the field.
    const double dPeak = psPitchest->fPeakHeight * 100.0;
    const double dMin = psPitchest->fFreqMin;
    const double dMax = psPitchest->fFreqMax;
    m_pClip = addRow(pGrid, 0, QStringLiteral("Center Clipping Threshold"), 0.0, 100.0, 0.1, dClip,
                     QStringLiteral("%"), false, this, &TabAlgoStructureTovixCommonPitchest::onClipThreshChanged);
    m_pPeak = addRow(pGrid, 1, QStringLiteral("Minimum ACF Peak Height"), 0.0, 100.0, 0.1, dPeak,
                     QStringLiteral("%"), false, this, &TabAlgoStructureTovixCommonPitchest::onPeakHeightChanged);
    m_pFreqMin = addRow(pGrid, 2, QStringLiteral("Minimum Pitch Frequency"), 1.0, 500.0, 1.0, dMin,
                        QStringLiteral("Hz"), true, this, &TabAlgoStructureTovixCommonPitchest::onFreqMinChanged);
    m_pFreqMax = addRow(pGrid, 3, QStringLiteral("Maximum Pitch Frequency"), 1.0, 500.0, 1.0, dMax,
                        QStringLiteral("Hz"), false, this, &TabAlgoStructureTovixCommonPitchest::onFreqMaxChanged);
    pInnerGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
    pInnerGrid->setColumnStretch(0, 60);
    pInnerGrid->setColumnStretch(1, 40);
    pScroll->setWidget(pInner);
    pLayout->addWidget(pScroll);
}

// Takes percent and stores a fraction, the inverse of the scaling in the constructor: 35 becomes
// 0.35. Both factors of 100 must change together. The running module uses this field, so it is
// written in one store.
void TabAlgoStructureTovixCommonPitchest::onClipThreshChanged(double dValue)
{
    TovixAlgCoreFieldStore(&m_psPitchest->fClipThreshold, static_cast<float>(dValue / 100.0));
}

void TabAlgoStructureTovixCommonPitchest::onPeakHeightChanged(double dValue)
{
    TovixAlgCoreFieldStore(&m_psPitchest->fPeakHeight, static_cast<float>(dValue / 100.0));
}

// Frequencies are in Hz on both sides, so they are stored without the factor of 100 that the two
// percent slots need.
void TabAlgoStructureTovixCommonPitchest::onFreqMaxChanged(double dValue)
{
    TovixAlgCoreFieldStore(&m_psPitchest->fFreqMax, static_cast<float>(dValue));
}

void TabAlgoStructureTovixCommonPitchest::onFreqMinChanged(double dValue)
{
    TovixAlgCoreFieldStore(&m_psPitchest->fFreqMin, static_cast<float>(dValue));
}

// ------------------------------------------------------------ parameter object

TovixAlgstructCommonPitchest::TovixAlgstructCommonPitchest(tTovixAlgCoreCommonPitchest* psPitchest,
                                                           TovixPlotterCategory* pParent)
    : m_psPitchest(psPitchest)
{
    tTovixAlgCoreCommonPitchest* ps = psPitchest;
    const int C = ps->iNumChannels;
    // A null pParent is accepted; the scenario is then created without a root as well.
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Pitch estimation"), pParent, true,
                                           pParent != nullptr ? pParent->getRoot() : nullptr);
    // The input is laid out as channels by samples of one frame. The pitch has only a channel
    // axis, one value per channel for a frame, and so is registered below with iFrameshift where
    // the input passes 1.
    const tTovixAlgCoreSalDim asIn[2] = {{TOVIX_SAL_AXIS_CHANNEL, C}, {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}};
    const tTovixAlgCoreSalDim asOut[1] = {{TOVIX_SAL_AXIS_CHANNEL, C}};
    const int iResult = TovixAlgCoreSalAddSignal(ps->ppfMicIn, ps->psMemManagement, "ppfMicIn",
                                                 "Microphone input signals", ps->fSampleRate, 1, TOVIX_SAL_KIND_SIGNAL,
                                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                                 asIn);
    // The scenario gets just the buffer's address, without name or axes, so the registration that
    // supplies them has to run first. With no channels the scenario stays without signals.
    if (C > 0)
        m_pScenario->addSignal(ps->psMemManagement, ps->ppfMicIn);
    if (iResult == 0)
        TovixAlgCoreSalAddSignal(ps->pfPitchOut, ps->psMemManagement, "pfPitchOut", "Pitch estimate", ps->fSampleRate,
                                 ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asOut);
    if (C > 0)
        m_pScenario->addSignal(ps->psMemManagement, ps->pfPitchOut);
}
