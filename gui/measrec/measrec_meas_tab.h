#ifndef TOVIX_GUI_MEASREC_MEASREC_MEAS_TAB_H
#define TOVIX_GUI_MEASREC_MEASREC_MEAS_TAB_H

// "Measurements" page of the measurements-and-recordings family tab: the
// impulse-response tab and its analysis tab when that measurement is
// enabled, the computational-complexity tab when that one is; the start and
// stop of processing forwarded to them, refresh requests of the
// impulse-response module routed to its tab.  GUI thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCore;
class TabAlgoStructureTovixMeasrecMeasComplexity;
class TabAlgoStructureTovixMeasrecMeasImpres;
class TabAlgoStructureTovixMeasrecMeasImpresAna;

class TabAlgoStructureTovixMeasrecMeas : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMeasrecMeas(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent = nullptr);

    TovixTabWidget* tabWidget() const { return m_pTabs; }
    TabAlgoStructureTovixMeasrecMeasComplexity* complexityPage() const { return m_pComplexity; }
    TabAlgoStructureTovixMeasrecMeasImpres* impresPage() const { return m_pImpres; }
    TabAlgoStructureTovixMeasrecMeasImpresAna* analysisPage() const { return m_pAnalysis; }

public slots:
    void startProcessing();
    void stopProcessing();
    void switchToTabMeasComplexity();
    void switchToTabMeasImpres();
    void switchToTabMeasImpresAna();
    void enableIrMeasAnalysisTab(bool bEnabled);
    // Paths below "Meas": "Impres..." goes to the impulse-response tab; the
    // complexity measurement posts none.
    void handleUpdateRequest(QString qModulePath);

private:
    tTovixAlgCore* m_psCore;
    TovixTabWidget* m_pTabs;
    TabAlgoStructureTovixMeasrecMeasComplexity* m_pComplexity = nullptr;
    TabAlgoStructureTovixMeasrecMeasImpres* m_pImpres = nullptr;
    TabAlgoStructureTovixMeasrecMeasImpresAna* m_pAnalysis = nullptr;
};

#endif
