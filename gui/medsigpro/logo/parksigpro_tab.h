#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKSIGPRO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKSIGPRO_TAB_H
// Tabs of the Parkinson top: the Parkinson tab with its pages (the speech
// analysis always, the training page with its switch), the speech-analysis
// tab with the block diagram of the chain and a page per module that
// exists, and the speech-therapy tab.  Every block is enabled only when its
// module exists and carries an "On" box bound to the module's active flag
// then.  The processing hooks pass the main window's start and stop on to
// the pages that take part (the recording locks its maximum length while
// processing runs).  GUI thread; the structs must outlive the tabs.
#include <QString>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonSiggen;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixLogoParkPreproc;
class TabAlgoStructureTovixLogoParkMan;
class TabAlgoStructureTovixLogoParkRec;
class TabAlgoStructureTovixLogoParkSigana;
class TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle;
struct tTovixAlgCoreLogoPark;
struct tTovixAlgCoreLogoParkSpeechtherapy;

class TabAlgoStructureTovixLogoParkSpeechtherapy : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkSpeechtherapy(tTovixAlgCoreLogoParkSpeechtherapy* ps,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    // The n-puzzle page's live update follows processing; without that
    // page there is nothing to start or stop.
    void startProcessing();
    void stopProcessing();
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle* npuzzlePage() const { return m_pNpuzzle; }

private:
    tTovixAlgCoreLogoParkSpeechtherapy* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pSiggen = nullptr;
    TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle* m_pNpuzzle = nullptr;
};

class TabAlgoStructureTovixLogoParkSpeechAna : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkSpeechAna(tTovixAlgCoreLogoPark* ps, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixLogoParkPreproc* preprocPage() const { return m_pPreproc; }
    TabAlgoStructureTovixLogoParkSigana* siganaPage() const { return m_pSigana; }
    TabAlgoStructureTovixLogoParkSpeechtherapy* speechtherapyPage() const { return m_pSpeechtherapy; }
    TabAlgoStructureTovixLogoParkRec* recPage() const { return m_pRec; }

private:
    void buildOverview();

    tTovixAlgCoreLogoPark* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pSiggenLsp = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pSiggenMed = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFbAna = nullptr;
    TabAlgoStructureTovixLogoParkPreproc* m_pPreproc = nullptr;
    TabAlgoStructureTovixLogoParkSigana* m_pSigana = nullptr;
    TabAlgoStructureTovixLogoParkSpeechtherapy* m_pSpeechtherapy = nullptr;
    TabAlgoStructureTovixLogoParkRec* m_pRec = nullptr;
};

class TabAlgoStructureTovixLogoParkTraining : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkTraining(TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixLogoPark : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoPark(tTovixAlgCoreLogoPark* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Paths whose first section is "Man" go to the test manager's page (when
    // it exists); every other path is dropped.
    void handleUpdateRequest(const QString& qModulePath);
    void startProcessing();
    void stopProcessing();
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureTovixLogoParkSpeechAna* speechAnalysisPage() const { return m_pSpeechAna; }
    TabAlgoStructureTovixLogoParkTraining* trainingPage() const { return m_pTraining; }
    TabAlgoStructureTovixLogoParkMan* managerPage() const { return m_pMan; }

public slots:
    void switchToTabSpeechAnalysis();
    void switchToTabTraining();

private:
    tTovixAlgCoreLogoPark* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixLogoParkSpeechAna* m_pSpeechAna = nullptr;
    TabAlgoStructureTovixLogoParkTraining* m_pTraining = nullptr;
    TabAlgoStructureTovixLogoParkMan* m_pMan = nullptr;
};

#endif
