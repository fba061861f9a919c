#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWC_MAD_COMM_TAB_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWC_MAD_COMM_TAB_H
// The MAD telephony's page in the speech communication tab: one "Main" block
// diagram of the full MAD design (fifteen blocks; of them only the analog
// modulation and demodulation work in this system).  No block opens a page;
// every "On" box switches the whole MAD telephony (bound only when it was
// active at start-up, else grey).  GUI thread; the boxes write the switch
// byte while frames run.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TovixTabWidget;
struct tTovixAlgCoreUwcMadComm;

class TabAlgoStructureTovixUwcMadComm : public TovixWidget
{
    Q_OBJECT
public:
    // psMadComm must outlive the tab.
    TabAlgoStructureTovixUwcMadComm(tTovixAlgCoreUwcMadComm* psMadComm, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent);

    TovixTabWidget* pages() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pMain; }

private:
    void buildMainPage();

    bool m_bBuilt = false;
    tTovixAlgCoreUwcMadComm* m_psMadComm;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
};

#endif
