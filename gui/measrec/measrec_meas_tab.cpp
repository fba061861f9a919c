/*
 * Builds the measurement tabs that the core has enabled and forwards processing, tab switching and
 * refresh requests to them. A tab that was not created keeps a null pointer, which each forwarding
 * method tests before use. The impulse-response tab drives the analysis tab through signals
 * connected in the constructor.
 */
#include "gui/measrec/measrec_meas_tab.h"

#include <QVBoxLayout>

#include "core/measrec/measrec.h"
#include "core/top/algcore.h"
#include "gui/measrec/measrec_meas_complexity.h"
#include "gui/measrec/measrec_meas_impres.h"
#include "gui/measrec/measrec_meas_impres_ana.h"

TabAlgoStructureTovixMeasrecMeas::TabAlgoStructureTovixMeasrecMeas(tTovixAlgCore* psCore,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_measurements_overview.html")),
      m_psCore(psCore)
{
    QVBoxLayout* v = new QVBoxLayout(this);
    m_pTabs = new TovixTabWidget(this);
    v->addWidget(m_pTabs);
    // Without a core or a measurement module, m is null and the page keeps an empty tab widget.
    const tTovixAlgCoreMeasrec* t = psCore ? psCore->psMeasrec : nullptr;
    const tTovixAlgCoreMeasrecMeas* m = t ? t->psMeas : nullptr;
    if (m && m->bImpulseResponseEnabled && m->psImpres)
    {
        m_pImpres = new TabAlgoStructureTovixMeasrecMeasImpres(psCore, this, m_pTabs);
        m_pTabs->addTab(m_pImpres, tr("Impulse responses"));
        // The impulse-response tab has to exist first, because the analysis constructor asks it
        // for the maximum plot length.
        m_pAnalysis = new TabAlgoStructureTovixMeasrecMeasImpresAna(m->psImpres, m_pImpres, this, m_pTabs);
        m_pTabs->addTab(m_pAnalysis, tr("Impulse response analysis"));
        // Within this page, this connection is what tells the analysis tab to load new results.
        connect(m_pImpres, &TabAlgoStructureTovixMeasrecMeasImpres::updateIrMeasAnalysisTab, m_pAnalysis,
                &TabAlgoStructureTovixMeasrecMeasImpresAna::updateAfterNewMeasurement);
        connect(m_pImpres, &TabAlgoStructureTovixMeasrecMeasImpres::enableIrMeasAnalysisTab, this,
                &TabAlgoStructureTovixMeasrecMeas::enableIrMeasAnalysisTab);
    }
    if (m && m->bComplexityEnabled && m->psComplexity)
    {
        m_pComplexity = new TabAlgoStructureTovixMeasrecMeasComplexity(m->psComplexity, this, m_pTabs);
        m_pTabs->addTab(m_pComplexity, tr("Computational complexity"));
    }
}

void TabAlgoStructureTovixMeasrecMeas::startProcessing()
{
    // The analysis tab is not told about processing; it depends on the signals above.
    if (m_pImpres)
        m_pImpres->startProcessing();
    if (m_pComplexity)
        m_pComplexity->startProcessing();
}

void TabAlgoStructureTovixMeasrecMeas::stopProcessing()
{
    if (m_pImpres)
        m_pImpres->stopProcessing();
    if (m_pComplexity)
        m_pComplexity->stopProcessing();
}

void TabAlgoStructureTovixMeasrecMeas::switchToTabMeasComplexity()
{
    if (m_pComplexity)
        m_pTabs->setCurrentWidget(m_pComplexity);
}

void TabAlgoStructureTovixMeasrecMeas::switchToTabMeasImpres()
{
    if (m_pImpres)
        m_pTabs->setCurrentWidget(m_pImpres);
}

void TabAlgoStructureTovixMeasrecMeas::switchToTabMeasImpresAna()
{
    if (m_pAnalysis)
        m_pTabs->setCurrentWidget(m_pAnalysis);
}

void TabAlgoStructureTovixMeasrecMeas::enableIrMeasAnalysisTab(bool bEnabled)
{
    // Disables the content of the page; the tab itself stays in the tab widget.
    if (m_pAnalysis)
        m_pAnalysis->setEnabled(bEnabled);
}

void TabAlgoStructureTovixMeasrecMeas::handleUpdateRequest(QString qModulePath)
{
    const QString qFirst = qModulePath.section(QLatin1Char('.'), 0, 0);
    // The first path element picks the tab and is removed: "Impres.A.B" arrives as "A.B", plain
    // "Impres" as an empty path. Other paths are ignored.
    if (qFirst == QLatin1String("Impres") && m_pImpres)
        m_pImpres->handleUpdateRequest(qModulePath.section(QLatin1Char('.'), 1));
}
