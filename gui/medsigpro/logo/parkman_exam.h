#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_EXAM_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_EXAM_H
// The test manager's writes into the manager core struct, without widgets:
// the settings of the next measurement (group, test, scenario names, task
// code, task pages, scenario to load), the task pages as local URLs, and the
// writer that takes the manager's lock word on a timer.
//
// Threads.  GUI thread only.  The measurement's fields are written while the
// GUI holds the lock word (TovixAlgCoreLogoParkManGuiTryLock); the core skips
// its manager branch for the frame instead of waiting.  The GUI never spins:
// ParkManWriter retries every 5 ms and gives up after 1000 tries (5 s) with
// a level-2 message, leaving the examination where it was.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

struct tTovixAlgCoreLogoParkMan;

// Group kind and task code of a group type ("Analysis", "Training") and a
// test type.  An unknown group type: false, nothing written.  A test type
// the group does not know: the kind is written, the code is left unchanged.
bool parkTaskCodes(const char* pcGroupType, const char* pcTestType, int* piGroupKind, int* piTaskCode);

// The next measurement: the first group named groupName with a test named
// testName whose scenario list holds scenarioName.  Writes the names (cut to
// 255 bytes), kind and code, pages, the scenario index and the loading flags
// (silence: ready at once; another scenario: to be loaded).  False when
// nothing matched (nothing written).  The caller holds the lock word.
bool parkWriteNextMeas(tTovixAlgCoreLogoParkMan* ps, const QString& groupName, const QString& testName,
                       const QString& scenarioName);

// A task page named in the plan (relative to the configuration folder, '\'
// taken as '/') as a local-file URL.  Refused (empty URL, level-2 message):
// an empty name, an absolute name, a name leading out of the folder, a name
// not ending in ".html" or ".htm".
QUrl parkTaskPageUrl(const QString& configFolder, const char* pcPage);

// Runs a write under the manager's lock word as soon as the core lets it.
class ParkManWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 5;
    static constexpr int kMaxPolls = 1000;  // 5 s

    explicit ParkManWriter(tTovixAlgCoreLogoParkMan* psMan, QObject* parent = nullptr);

    // Queues a write; writes run in order, each under the lock.  A write that
    // can run at once runs before this returns.
    void write(std::function<void(tTovixAlgCoreLogoParkMan*)> fn);
    bool busy() const { return !m_queue.empty(); }

public slots:
    // One try (the timer's tick; tests call it directly).
    void poll();

signals:
    void written();
    // The lock stayed taken for kMaxPolls tries: the queued writes are dropped.
    void timedOut();

private:
    tTovixAlgCoreLogoParkMan* m_psMan;
    QTimer m_timer;
    int m_polls = 0;
    std::vector<std::function<void(tTovixAlgCoreLogoParkMan*)>> m_queue;
};

// Turns the announcements of the next group, test and scenario into the
// settings of the next measurement.  The group and test names are kept; the
// scenario's announcement writes them, with the scenario, through the writer
// (under the lock word) and then emits onNextMeas so the task window prepares
// the new measurement.  Nothing matched: nothing written, no signal.
class ExoSender : public QObject
{
    Q_OBJECT
public:
    ExoSender(tTovixAlgCoreLogoParkMan* psMan, ParkManWriter* pWriter, QObject* pExoWindow,
              QObject* parent = nullptr);

    const QString& groupName() const { return m_groupName; }
    const QString& testName() const { return m_testName; }
    QObject* exoWindow() const { return m_pExoWindow; }
    tTovixAlgCoreLogoParkMan* man() const { return m_psMan; }

public slots:
    void setNextGroup(const QString& name) { m_groupName = name; }
    void setNextMeas(const QString& name) { m_testName = name; }
    void setNextScenario(const QString& name);

signals:
    void onNextMeas();

private:
    tTovixAlgCoreLogoParkMan* m_psMan;
    ParkManWriter* m_pWriter;
    QObject* m_pExoWindow;
    QString m_groupName;
    QString m_testName;
};

#endif
