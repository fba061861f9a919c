#ifndef TOVIX_GUI_AMBSIM_CONTROL_TAB_H
#define TOVIX_GUI_AMBSIM_CONTROL_TAB_H
// The "Scenario control" page of the ambience simulation: starts and stops
// the scene's players, steps through the scenarios (wrapping at both ends)
// and drives the top's control states.  Preparation, Run and every scenario
// switch are submitted as jobs, so the GUI thread never waits for the
// pause handshake; the info list logs one row per control state the top
// reports through its refresh requests.  The buttons follow the player's
// and the top's states and whether processing runs.  GUI thread; the top
// must outlive the page (a null top gives an inert page).

#include <QString>
#include <QVector>

#include "app/widgets/tovix_widget.h"

class QPushButton;
class QTreeWidget;
class TabAlgstructAmbsimScenesScenario;
struct tTovixAlgCoreAmbsim;

class TabAlgstructAmbsimControl : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimControl(tTovixAlgCoreAmbsim* psAmbsim, TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Refresh by the path the family tab received ("" : everything,
    // "Ambsig": the start/stop buttons, "Ambsim": a state row and the
    // preparation/run buttons).
    void handleUpdateRequest(const QString& path);
    void startProcessing();
    void stopProcessing();

    // The text of a control state ("" for none) and the colour of a row
    // type ("" for none).
    static QString stateText(int iState);
    static QString rowColour(int iType);

    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* previousButton() const { return m_pPrevious; }
    QPushButton* nextButton() const { return m_pNext; }
    QPushButton* preparationButton() const { return m_pPreparation; }
    QPushButton* runButton() const { return m_pRun; }
    QTreeWidget* infoList() const { return m_pInfo; }
    TovixTabWidget* scenarioTabs() const { return m_pScenarios; }
    bool processingRunning() const { return m_bProcessingRunning; }
    bool stoppedByOperator() const { return m_bStoppedByOperator; }

public slots:
    void startScenario();
    void stopScenario();
    void nextScenario();
    void previousScenario();
    void preparation();
    void run();
    void currentScenarioChanged(int iScenario);

private:
    QString currentScenarioName() const;
    void appendRow(const QString& message, int iType);
    void step(int iDelta);

    tTovixAlgCoreAmbsim* m_psAmbsim;  // not owned
    bool m_bProcessingRunning = false;
    bool m_bStoppedByOperator = false;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pPrevious = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pPreparation = nullptr;
    QPushButton* m_pRun = nullptr;
    QTreeWidget* m_pInfo = nullptr;
    TovixTabWidget* m_pScenarios = nullptr;
    QVector<TabAlgstructAmbsimScenesScenario*> m_pages;
};

#endif
