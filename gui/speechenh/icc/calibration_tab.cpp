/*
 * Lets the user set the calibration limit and the adaptation slope in dB, and turns each into the
 * factors that the core works with. An edit calls one slot, which stores the dB value together
 * with the two factors derived from it, so that the three fields of a group describe the same
 * setting.
 */
#include "gui/speechenh/icc/calibration_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/scroll_page.h"
#include "core/runtime/maths.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/calibration.h"

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration(
    tTovixAlgCoreSpeechenhIccCalibration* psCalibration, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_preproanafb_calibration.html")),
      m_psCalibration(psCalibration)
{
    using Page = TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration;
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"), pInner);
    QGridLayout* pGroupGrid = new QGridLayout(pGroup);

    // Values are set before the boxes are connected, so building the page
    // writes nothing.
    m_pMaxCalibration = new QDoubleSpinBox(pGroup);
    // The box rounds to two decimals and clamps to its range for display only: a stored 3.456 is
    // shown as 3.46, and 60 as 50. The core field keeps its value until the user edits the box.
    m_pMaxCalibration->setDecimals(2);
    m_pMaxCalibration->setSingleStep(0.5);
    m_pMaxCalibration->setRange(0.0, 50.0);
    m_pMaxCalibration->setValue(psCalibration->fMaxCalibration);
    // QOverload picks the signal that carries a double, since Qt 5 also has a valueChanged that
    // carries a text.
    connect(m_pMaxCalibration, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Page::readSpinBoxCalFac);
    m_pSlope = new QDoubleSpinBox(pGroup);
    m_pSlope->setDecimals(2);
    m_pSlope->setSingleStep(0.5);
    m_pSlope->setRange(0.0, 500.0);
    m_pSlope->setValue(psCalibration->fIncDec);
    connect(m_pSlope, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Page::readSpinBoxCalSlopeFac);

    pGroupGrid->setRowMinimumHeight(0, 10);
    pGroupGrid->addWidget(m_pMaxCalibration, 1, 0);
    pGroupGrid->addWidget(new QLabel(tr("Maximum calibration (dB)"), pGroup), 1, 1);
    pGroupGrid->addWidget(m_pSlope, 2, 0);
    pGroupGrid->addWidget(new QLabel(tr("Calibration slope inc/dec in (dB/s)"), pGroup), 2, 1);
    pGrid->addWidget(pGroup, 0, 0);
    // The expanding spacer takes up the spare space, which keeps the group in the upper left
    // corner when the page grows.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 1);
}

// One slope serves both directions, with the sign reversed for falling. With a frameshift of 160
// at 16000 Hz a frame lasts 10 ms, so 10 dB/s means a step of +0.1 dB or -0.1 dB per frame. The
// sample rate and frameshift are needed for this, so the factors hold only for the current
// framing.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration::readSpinBoxCalSlopeFac(double dValue)
{
    tTovixAlgCoreSpeechenhIccCalibration* C = m_psCalibration;
    const float x = static_cast<float>(dValue);
    TovixAlgCoreFieldStore(&C->fIncDec, x);
    TovixAlgCoreFieldStore(&C->fIncFactor, TovixAlgCoreMathDbPerSecondToFactor(x, C->fSampleRate, C->iFrameshift));
    TovixAlgCoreFieldStore(&C->fDecFactor, TovixAlgCoreMathDbPerSecondToFactor(-x, C->fSampleRate, C->iFrameshift));
}

// The limits lie symmetrically around 0 dB: a setting of 12 gives the factors for -12 dB and +12
// dB. A setting of 0 makes both limits 1, which leaves no room for a correction. The box allows no
// negative values, so the minimum cannot exceed the maximum.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration::readSpinBoxCalFac(double dValue)
{
    tTovixAlgCoreSpeechenhIccCalibration* C = m_psCalibration;
    const float x = static_cast<float>(dValue);
    TovixAlgCoreFieldStore(&C->fMaxCalibration, x);
    TovixAlgCoreFieldStore(&C->fMinFactor, TovixAlgCoreMathDbToLinear(-x));
    TovixAlgCoreFieldStore(&C->fMaxFactor, TovixAlgCoreMathDbToLinear(x));
}
