#ifndef TOVIX_GUI_SYSEVAL_SYSEVAL_PAGES_H
#define TOVIX_GUI_SYSEVAL_SYSEVAL_PAGES_H
// Pages of the two evaluations of the system evaluation family.
//
// Speech communication: an "Evaluation control" page (Preparation and Run
// follow the evaluation's state at every refresh and hand their work to the
// job pool; a tree of the tests with the ambience scenarios below each) and
// an empty "Overview".  Communication: its block diagram ("Main": detector,
// playback, recording with their "On" boxes) and the playback's wave reader
// and mixing matrix.  GUI thread; the records must outlive the pages.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSysevalComsys;
struct tTovixAlgCoreSysevalComsysPlay;
struct tTovixAlgCoreSysevalSpchcomsys;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonMixmatrix;
class TabAlgoStructureTovixCommonWavreader;
class TovixTabWidget;

class TabAlgstructSysEvalSpchcomsysControl : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSysEvalSpchcomsysControl(tTovixAlgCoreSysevalSpchcomsys* psSpchcomsys,
                                         TovixWidget* pParentTovixWidget, QWidget* pParent);
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* preparationButton() const { return m_pPreparation; }
    QPushButton* runButton() const { return m_pRun; }
    QTreeWidget* inputTree() const { return m_pInputTree; }
    QTreeWidget* evaluationTree() const { return m_pEvaluationTree; }

    // Buttons after the evaluation's state: 1 Preparation, 3 Run, else none.
    void handleUpdateRequest();

public slots:
    void clickOnModules(QTreeWidgetItem* pItem, int iColumn);
    void preparation();
    void run();

private:
    tTovixAlgCoreSysevalSpchcomsys* m_psSpchcomsys;  // not owned
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pPreparation = nullptr;
    QPushButton* m_pRun = nullptr;
    QTreeWidget* m_pInputTree = nullptr;
    QTreeWidget* m_pEvaluationTree = nullptr;
};

class TabAlgstructSysEvalSpchcomsysOverview : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSysEvalSpchcomsysOverview(tTovixAlgCoreSysevalSpchcomsys* psSpchcomsys,
                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgstructSysEvalSpchcomsys : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSysEvalSpchcomsys(tTovixAlgCoreSysevalSpchcomsys* psSpchcomsys, TovixWidget* pParentTovixWidget,
                                  QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgstructSysEvalSpchcomsysControl* controlPage() const { return m_pControl; }
    TabAlgstructSysEvalSpchcomsysOverview* overviewPage() const { return m_pOverview; }

public slots:
    void handleUpdateRequest(const QString& qPath);

private:
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgstructSysEvalSpchcomsysControl* m_pControl = nullptr;
    TabAlgstructSysEvalSpchcomsysOverview* m_pOverview = nullptr;
};

class TabAlgoStructureTovixSysevalComsysPlay : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSysevalComsysPlay(tTovixAlgCoreSysevalComsysPlay* psPlay, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }

private:
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixCommonWavreader* m_pWavreader = nullptr;
    TabAlgoStructureTovixCommonMixmatrix* m_pMixmatrix = nullptr;
};

class TabAlgoStructureTovixSysevalComsys : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSysevalComsys(tTovixAlgCoreSysevalComsys* psComsys, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSysevalComsysPlay* playPage() const { return m_pPlay; }

public slots:
    // Every "On" box re-reads its flag (the call sequence switches them).
    void handleUpdateRequest(const QString& qPath);

private:
    void buildOverview();

    tTovixAlgCoreSysevalComsys* m_psComsys;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSysevalComsysPlay* m_pPlay = nullptr;
};

#endif
