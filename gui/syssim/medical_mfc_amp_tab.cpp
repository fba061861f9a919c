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
    QGridLayout* pGrid = medicalTabFrame(this, tr("Amplifier parameter"), {}, &m_pScroll, &m_pGroup);
    pGrid->addWidget(new QLabel(tr("Amplifier mode"), m_pGroup), 0, 0);
    m_pMode = new QLabel(QStringLiteral(" = ") + QString::number(ps->iAmplifierMode), m_pGroup);
    pGrid->addWidget(m_pMode, 0, 1);
    pGrid->addWidget(new QLabel(tr("Amplifier gain"), m_pGroup), 1, 0);
    m_pGain = new QDoubleSpinBox(m_pGroup);
    m_pGain->setDecimals(3);
    m_pGain->setRange(0.0, 100000.0);
    m_pGain->setSingleStep(5.0);
    m_pGain->setValue(static_cast<double>(ps->fAmplifierGain));
    pGrid->addWidget(m_pGain, 1, 1);
    pGrid->addWidget(new QLabel(QString(), m_pGroup), 1, 2);
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSyssimMedicalMesimMfcAmp::updateAmplifierGain);
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcAmp::updateAmplifierGain(double dGain)
{
    TovixAlgCoreFieldStore(&m_ps->fAmplifierGain, static_cast<T_FLOAT>(dGain));
}
