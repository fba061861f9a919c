#include "gui/measrec/measrec_meas_tab.h"

#include <QVBoxLayout>

#include "core/measrec/measrec.h"
#include "core/top/algcore.h"
#include "gui/measrec/measrec_meas_complexity.h"

TabAlgoStructureTovixMeasrecMeas::TabAlgoStructureTovixMeasrecMeas(tTovixAlgCore* psCore,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_measurements_overview.html")),
      m_psCore(psCore)
{
    QVBoxLayout* v = new QVBoxLayout(this);
    m_pTabs = new TovixTabWidget(this);
    v->addWidget(m_pTabs);
    const tTovixAlgCoreMeasrec* t = psCore ? psCore->psMeasrec : nullptr;
    const tTovixAlgCoreMeasrecMeas* m = t ? t->psMeas : nullptr;
    if (m && m->bComplexityEnabled && m->psComplexity)
    {
        m_pComplexity = new TabAlgoStructureTovixMeasrecMeasComplexity(m->psComplexity, this, m_pTabs);
        m_pTabs->addTab(m_pComplexity, tr("Computational complexity"));
    }
}

void TabAlgoStructureTovixMeasrecMeas::startProcessing()
{
    if (m_pComplexity)
        m_pComplexity->startProcessing();
}

void TabAlgoStructureTovixMeasrecMeas::stopProcessing()
{
    if (m_pComplexity)
        m_pComplexity->stopProcessing();
}

void TabAlgoStructureTovixMeasrecMeas::switchToTabMeasComplexity()
{
    if (m_pComplexity)
        m_pTabs->setCurrentWidget(m_pComplexity);
}

void TabAlgoStructureTovixMeasrecMeas::handleUpdateRequest(QString qModulePath)
{
    (void)qModulePath;
}
