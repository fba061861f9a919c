#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_EVAL_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_EVAL_H
// The test manager's evaluation list: groups, their tests and under each test
// its noise scenarios, with check boxes written back into the plan's scenario
// flags, the walk through the checked items, and each item's status
// ("Ready", "In progress...", "Done", "Preparation...") with the count of
// finished items.
//
// Threads.  GUI thread only.  Commands go through TovixAlgCoreLogoParkManPost;
// the end of the list waits for the core to leave states 3 and 4 on a timer counted
// in polls (kPollMs apart, kMaxPolls at most), never by spinning.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

struct tTovixAlgCoreLogoParkMan;

class EvalManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 5;
    static constexpr int kMaxPolls = 1000;  // 5 s

    EvalManager(tTovixAlgCoreLogoParkMan* psMan, QWidget* pParent);

    QTreeWidget* tree() const { return m_pTree; }
    int finishedCount() const { return m_iFinished; }
    bool waitingForEnd() const { return m_endTimer.isActive() || m_iEndPolls > 0; }

    // Start of processing: list locked, walk from the first item.
    void beginEvaluation();
    // Status of the current item from iState (a refresh of the manager).
    void updateItemStatus();
    // End of an examination: list unlocked, statuses and count cleared.
    void resetEvaluation();

public slots:
    void startNextEval();
    void startExoProgress();
    void stopExoProgress();
    void clickOnModules(QTreeWidgetItem* pItem, int iColumn);
    void disableItems(QTreeWidget* pTree);
    void enableItems(QTreeWidget* pTree);
    int getMaxNumberofTests();
    // One look at iState while the end of the list waits (the timer's tick;
    // tests call it directly).
    void pollEnd();

signals:
    void onNextGroup(const QString& name);
    void onNextMeas(const QString& name);
    void onNextScenario(const QString& name);
    void switchToTabSpeechAnalysisIntern();
    void switchToTabTrainingIntern();
    void onSetProgressBarValue(int iValue);
    void onTestsFinished();
    // The core stayed in state 4 for kMaxPolls looks: the examination is
    // aborted to idle.
    void endTimedOut();

private:
    void finish();
    void advance();
    bool atEnd() const { return !m_pos || **m_pos == nullptr; }

    tTovixAlgCoreLogoParkMan* m_psMan;
    QTreeWidget* m_pTree;
    std::unique_ptr<QTreeWidgetItemIterator> m_pos;
    QTreeWidgetItem* m_pLastReady = nullptr;
    int m_iFinished = 0;
    QTimer m_endTimer;
    int m_iEndPolls = 0;
};

#endif
