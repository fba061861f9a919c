/*
 * Edits the soft and hard thresholds of a hybrid limiter in dB below full scale. Each threshold is
 * kept twice in the module, linear and in dB: the boxes start from the linear value, and each slot
 * writes both forms so that they stay in step.
 */
#include "gui/common/limiter_hybrid.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/scroll_page.h"
#include "core/common/limiter_hybrid.h"
#include "core/runtime/shared_field.h"

TabAlgoStructureTovixCommonHardLimiter::TabAlgoStructureTovixCommonHardLimiter(
    tTovixAlgCoreCommonLimiterHybrid* psLimiter, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_hardlimiter.html")),
      m_psLimiter(psLimiter)
{
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);

    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Parameters"), pInner);
    QGridLayout* pGroupGrid = new QGridLayout(pGroup);
    pGroupGrid->setRowMinimumHeight(0, 10);
    m_pSoft = new QDoubleSpinBox(pGroup);
    m_pSoft->setObjectName(QStringLiteral("SoftThreshold"));
    m_pSoft->setRange(0.0, 30.0);
    m_pSoft->setSingleStep(1.0);
    // Turns the linear threshold into positive dB below full scale: 0.1 gives 20.0 and 1.0 gives
    // 0. A larger number in the box therefore means a lower threshold. Results outside 0 to 30 are
    // clamped by the box, while the module keeps its own value.
    m_pSoft->setValue(-20.0 * std::log10(double(psLimiter->fSoftThresholdLin)));
    pGroupGrid->addWidget(m_pSoft, 1, 0);
    pGroupGrid->addWidget(new QLabel(QStringLiteral("Softlimiter threshold (dB)"), pGroup), 1, 1);
    m_pHard = new QDoubleSpinBox(pGroup);
    m_pHard->setObjectName(QStringLiteral("HardThreshold"));
    m_pHard->setRange(0.0, 30.0);
    m_pHard->setSingleStep(0.5);
    m_pHard->setValue(-20.0 * std::log10(double(psLimiter->fHardThresholdLin)));
    pGroupGrid->addWidget(m_pHard, 2, 0);
    pGroupGrid->addWidget(new QLabel(QStringLiteral("Hardlimiter threshold (dB)"), pGroup), 2, 1);
    pGrid->addWidget(pGroup, 0, 0);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 1);

    // Connected after the initial values are set, so opening the page does not write rounded or
    // clamped thresholds back to the module.
    connect(m_pSoft, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonHardLimiter::updateSoftLimiter);
    connect(m_pHard, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonHardLimiter::updateHardLimiter);
}

void TabAlgoStructureTovixCommonHardLimiter::updateSoftLimiter(double dThresholdInDb)
{
    TovixAlgCoreFieldStore(&m_psLimiter->fSoftThresholdLin,
                           TovixAlgCoreCommonLimiterHybridThresholdLin(float(dThresholdInDb)));
    // The dB value must follow each change too, because the limiter's INI section is written from
    // this field and not from the linear one.
    TovixAlgCoreFieldStore(&m_psLimiter->fSoftThreshold, float(dThresholdInDb));
}

void TabAlgoStructureTovixCommonHardLimiter::updateHardLimiter(double dThresholdInDb)
{
    TovixAlgCoreFieldStore(&m_psLimiter->fHardThresholdLin,
                           TovixAlgCoreCommonLimiterHybridThresholdLin(float(dThresholdInDb)));
    TovixAlgCoreFieldStore(&m_psLimiter->fHardThreshold, float(dThresholdInDb));
}
