#ifndef TOVIX_GUI_SYSEVAL_SYSEVAL_TAB_H
#define TOVIX_GUI_SYSEVAL_SYSEVAL_TAB_H
// Family tab of the system evaluation: the block diagram ("Main"), the
// speech-communication evaluation, its four signal selections, the (empty)
// rate-conversion tab, the communication evaluation and its phone-downlink
// selection, each only when its part exists.  Refresh paths below "Syseval"
// go to the evaluation named by their first section.  GUI thread; the
// module must outlive the tab.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSyseval;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSysevalComsys;
class TabAlgstructSysEvalSpchcomsys;
class TovixTabWidget;

// The four selections of the speech-communication evaluation.
class TabAlgoStructureTovixSysEvalSigSel : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSysEvalSigSel(tTovixAlgCoreSyseval* psSyseval, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    // Standard microphones, auxiliary microphones, standard loudspeakers,
    // auxiliary loudspeakers (null when not created).
    TabAlgoStructureTovixCommonSigsel* page(int i) const { return m_apPages[i]; }

public slots:
    void switchToTabSysevalSigSelStdMicInputSpchcomsys();
    void switchToTabSysevalSigSelAuxMicInputSpchcomsys();
    void switchToTabSysevalSigSelStdLspInputSpchcomsys();
    void switchToTabSysevalSigSelAuxLspOutputSpchcomsys();

private:
    void show(int i);

    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_apPages[4] = {};
};

// The rate conversion has no settings of its own: a tab widget without
// pages.
class TabAlgoStructureTovixSysEvalSampleRateConversion : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSysEvalSampleRateConversion(tTovixAlgCoreSyseval* psSyseval, TovixWidget* pParentTovixWidget,
                                                     QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }

private:
    TovixTabWidget* m_pTabs = nullptr;
};

class TabAlgoStructureTovixSysEval : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSysEval(tTovixAlgCoreSyseval* psSyseval, TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgstructSysEvalSpchcomsys* spchcomsysTab() const { return m_pSpchcomsys; }
    TabAlgoStructureTovixSysEvalSigSel* sigselTab() const { return m_pSigsel; }
    TabAlgoStructureTovixSysEvalSampleRateConversion* samplerateconTab() const { return m_pSampleratecon; }
    TabAlgoStructureTovixSysevalComsys* comsysTab() const { return m_pComsys; }
    TabAlgoStructureTovixCommonSigsel* phoneDownTab() const { return m_pPhoneDown; }

public slots:
    // qPath: the module path after "Syseval".
    void handleUpdateRequest(const QString& qPath);
    void switchToTabSysevalSigSelStdMicInputIcc();
    void switchToTabSysevalSigSelAuxMicInputIcc();
    void switchToTabSysevalSigSelStdLspInputIcc();
    void switchToTabSysevalSigSelAuxLspOutputIcc();

private:
    void buildOverview();
    void showSelection(void (TabAlgoStructureTovixSysEvalSigSel::*pfSlot)());

    tTovixAlgCoreSyseval* m_psSyseval;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgstructSysEvalSpchcomsys* m_pSpchcomsys = nullptr;
    TabAlgoStructureTovixSysEvalSigSel* m_pSigsel = nullptr;
    TabAlgoStructureTovixSysEvalSampleRateConversion* m_pSampleratecon = nullptr;
    TabAlgoStructureTovixSysevalComsys* m_pComsys = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pPhoneDown = nullptr;
};

#endif
