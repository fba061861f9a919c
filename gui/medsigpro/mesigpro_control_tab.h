#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_TAB_H
// Page "Control" of the ME signal processing tab: the block diagram "Main"
// of the control branch (the DC path in its upper row, the carrier path in
// its lower one) and one sub-tab per child the branch created (its switches
// are fixed at init).  Refresh paths whose first section is the carrier
// compensation's module key go to its page with the rest of the path; other
// paths are dropped.  GUI thread; the structs must outlive the tab.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMedsigproMesigproControl;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureMedsigproMesigproControlDcantifield;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixMedsigproMesigproControlCarcan;

class TabAlgoStructureTovixMedsigproMesigproControl : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproControl(tTovixAlgCoreMedsigproMesigproControl* psControl,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonSigsel* sigselAnaPage() const { return m_pSigselAna; }
    TabAlgoStructureMedsigproMesigproControlDcantifield* dcantifieldPage() const { return m_pDcantifield; }
    TabAlgoStructureTovixCommonFilterbank* anaFBPage() const { return m_pAnaFB; }
    TabAlgoStructureTovixCommonFilterbank* anaFBDcPage() const { return m_pAnaFBDc; }
    TabAlgoStructureTovixCommonSigsel* sigselAnaDcPage() const { return m_pSigselAnaDc; }
    TabAlgoStructureTovixCommonSigsel* sigselPage() const { return m_pSigsel; }
    TabAlgoStructureTovixMedsigproMesigproControlCarcan* carcanPage() const { return m_pCarcan; }

public slots:
    // qModulePath: the path below "Control" ("ControlCarcan").
    void handleUpdateRequest(const QString& qModulePath);

private:
    void buildOverview();

    tTovixAlgCoreMedsigproMesigproControl* m_psControl;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselAna = nullptr;
    TabAlgoStructureMedsigproMesigproControlDcantifield* m_pDcantifield = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pAnaFB = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pAnaFBDc = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselAnaDc = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixMedsigproMesigproControlCarcan* m_pCarcan = nullptr;
};

#endif
