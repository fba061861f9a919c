/*
 * Builds the amplifier's page from the mode and gain found in the struct. From then on each change
 * of the gain box goes through the slot into the struct, narrowed to T_FLOAT.
 */
#include "gui/syssim/medical_mfc_amp_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "core/runtime/shared_field.h"
#include "core/syssim/medical_mfc_amp.h"
#include "gui/syssim/medical_tab_frame.h"

TabAlgoStructureTovixSyssimMedicalMesimMfcAmp::TabAlgoStructureTovixSyssimMedicalMesimMfcAmp(
    tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_mfc_amplifier_overview.html")),
      m_ps(ps)
{
    medicalAmplifierTab(this, ps->iAmplifierMode, ps->fAmplifierGain, 100000.0, QString(), &m_pScroll, &m_pGroup,
                        &m_pMode, &m_pGain);
    // m_pGain is null until medicalAmplifierTab has set it. Connecting afterwards also keeps the
    // initial fill of the box from reaching the slot.
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSyssimMedicalMesimMfcAmp::updateAmplifierGain);
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcAmp::updateAmplifierGain(double dGain)
{
    TovixAlgCoreFieldStore(&m_ps->fAmplifierGain, static_cast<T_FLOAT>(dGain));
}
