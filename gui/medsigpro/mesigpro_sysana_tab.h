#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SYSANA_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SYSANA_TAB_H
// Tab of the ME system analysis: "Active on Start", Start, Stop and Reset,
// the progress of the current scenario and of all, the elapsed time, and the
// read-only scenario table.  Start, Stop and Reset post a request the module
// serves at the top of its next frame (a restart never meets a running
// frame); the progress display follows the module's refresh requests.

#include "app/widgets/tovix_widget.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class TovixGuiCheckBox;
struct tTovixAlgCoreMedsigproMesigproSysana;

class TabAlgoStructureTovixMedsigproMesigproSysana : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSysana(tTovixAlgCoreMedsigproMesigproSysana* psSysana,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

    // The path after the module's key (not used): the progress is shown anew.
    void handleUpdateRequest(const QString& qModulePath);

    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* resetButton() const { return m_pReset; }
    TovixGuiCheckBox* activeOnStartBox() const { return m_pActiveOnStart; }
    QLabel* scenarioLabel() const { return m_pScenario; }
    QLabel* timeLabel() const { return m_pTime; }
    QProgressBar* scenarioBar() const { return m_pScenarioBar; }
    QProgressBar* overallBar() const { return m_pOverallBar; }
    QTreeWidget* scenarioTree() const { return m_pTree; }

public slots:
    void startScenarios();
    void stopScenarios();
    void resetScenarios();

private:
    tTovixAlgCoreMedsigproMesigproSysana* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixGuiCheckBox* m_pActiveOnStart = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pReset = nullptr;
    QLabel* m_pScenario = nullptr;
    QProgressBar* m_pScenarioBar = nullptr;
    QProgressBar* m_pOverallBar = nullptr;
    QLabel* m_pTime = nullptr;
    QTreeWidget* m_pTree = nullptr;
};

#endif
