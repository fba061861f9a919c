#ifndef TOVIX_GUI_AMBSIM_AMBSIM_TAB_H
#define TOVIX_GUI_AMBSIM_AMBSIM_TAB_H
// The ambience simulation's family tab: "Scenario control" and "Overview".
// The overview holds the "Main" block diagram of the family's signal flow
// (ten blocks, each with its "On" box bound to its module's bActive) and
// one page per module the core built (its enable byte set and its record
// present).  Refresh requests are routed by the module path's first
// section; processing start and stop reach the control page and lock the
// ambiance signals' file selection.  Operations before the tab is built do
// nothing.  GUI thread; the top must outlive the tab.

#include <QString>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgstructAmbsimAmbsig;
class TabAlgstructAmbsimCalib;
class TabAlgstructAmbsimControl;
class TabAlgstructAmbsimLombardspk;
class TabAlgstructAmbsimPostproc;
class TabAlgstructAmbsimPreproc;
class TabAlgstructAmbsimRendering;
class TabAlgstructAmbsimSiggen;
class TabAlgstructAmbsimSigsplit;
class TabAlgstructAmbsimVidPlay;
class TabAlgstructAmbsimVsources;
struct tTovixAlgCoreAmbsim;

class TabAlgstructAmbsimOverview : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimOverview(tTovixAlgCoreAmbsim* psAmbsim, TovixWidget* pParentTovixWidget, QWidget* pParent);

    void handleUpdateRequest(const QString& path);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* diagram() const { return m_pDiagram; }
    TabAlgstructAmbsimAmbsig* ambsigPage() const { return m_pAmbsig; }
    TabAlgstructAmbsimSiggen* siggenPage() const { return m_pSiggen; }
    TabAlgstructAmbsimCalib* calibPage() const { return m_pCalib; }
    TabAlgstructAmbsimVidPlay* vidplayPage() const { return m_pVidPlay; }
    TabAlgstructAmbsimLombardspk* lombardspkPage() const { return m_pLombardspk; }

private:
    void buildDiagram();

    bool m_bBuilt = false;
    tTovixAlgCoreAmbsim* m_psAmbsim;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pDiagram = nullptr;
    TabAlgstructAmbsimSiggen* m_pSiggen = nullptr;
    TabAlgstructAmbsimSigsplit* m_pSigsplit = nullptr;
    TabAlgstructAmbsimAmbsig* m_pAmbsig = nullptr;
    TabAlgstructAmbsimPreproc* m_pPreproc = nullptr;
    TabAlgstructAmbsimVsources* m_pVsources = nullptr;
    TabAlgstructAmbsimLombardspk* m_pLombardspk = nullptr;
    TabAlgstructAmbsimCalib* m_pCalib = nullptr;
    TabAlgstructAmbsimRendering* m_pRendering = nullptr;
    TabAlgstructAmbsimPostproc* m_pPostproc = nullptr;
    TabAlgstructAmbsimVidPlay* m_pVidPlay = nullptr;
};

class TabAlgstructAmbsim : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsim(tTovixAlgCoreAmbsim* psAmbsim, TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgstructAmbsimControl* control() const { return m_pControl; }
    TabAlgstructAmbsimOverview* overview() const { return m_pOverview; }

public slots:
    void handleUpdateRequest(const QString& path);
    void startProcessing();
    void stopProcessing();

private:
    bool m_bBuilt = false;
    tTovixAlgCoreAmbsim* m_psAmbsim;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgstructAmbsimControl* m_pControl = nullptr;
    TabAlgstructAmbsimOverview* m_pOverview = nullptr;
};

#endif
