#ifndef TOVIX_GUI_MEASREC_MEASREC_MEAS_TAB_H
#define TOVIX_GUI_MEASREC_MEASREC_MEAS_TAB_H

// "Measurements" page of the measurements-and-recordings family tab: one
// sub-tab per enabled measurement (so far the computational-complexity
// tab), the start and stop of processing forwarded to them.  GUI thread
// only.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCore;
class TabAlgoStructureTovixMeasrecMeasComplexity;

class TabAlgoStructureTovixMeasrecMeas : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMeasrecMeas(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent = nullptr);

    TovixTabWidget* tabWidget() const { return m_pTabs; }
    TabAlgoStructureTovixMeasrecMeasComplexity* complexityPage() const { return m_pComplexity; }

public slots:
    void startProcessing();
    void stopProcessing();
    void switchToTabMeasComplexity();
    // Paths below "Meas"; the complexity measurement posts none.
    void handleUpdateRequest(QString qModulePath);

private:
    tTovixAlgCore* m_psCore;
    TovixTabWidget* m_pTabs;
    TabAlgoStructureTovixMeasrecMeasComplexity* m_pComplexity = nullptr;
};

#endif
