/*
 * Turns the names announced for the next scenario into the core fields of the coming measurement.
 * ExoSender hands the names to a ParkManWriter, which queues writes until it gets the core's GUI
 * lock and then runs them in order. parkWriteNextMeas looks the names up in the plan and copies
 * group, test, page and scenario data into the struct. Separate helpers translate the plan's type
 * names into codes and task pages into local URLs.
 */
#include "gui/medsigpro/logo/parkman_exam.h"

#include "app/tabs/local_web_view.h"

#include "core/medsigpro/logo/parkman.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace
{

struct ParkTaskCodeRow
{
    int iGroupKind;
    const char* pcTestType;
    int iTaskCode;
};

// Training "Free Speech" is 7 and "Read Text" 8.
const ParkTaskCodeRow kParkTaskCodeRows[] = {
    {1, "Sustained Vowel", 1}, {1, "Read Text", 2},       {1, "Short Sentences", 3}, {1, "Free Speech", 4},
    {1, "Repeated Syllables", 5}, {2, "Sustained Vowel", 6}, {2, "Free Speech", 7},     {2, "Read Text", 8},
};

// pcField must have room for TOVIX_TEXT_SIZE bytes: a longer text is cut to one byte less, so the
// end mark still fits. Source and field must not overlap.
void parkExamStore(char* pcField, const char* pcText)
{
    const size_t n = strnlen(pcText, TOVIX_TEXT_SIZE - 1);
    std::memcpy(pcField, pcText, n);
    pcField[n] = '\0';
}

void parkExamWarn(const QString& text)
{
    TovixAlgCoreMessage(text.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
}

}  // namespace

// Names are compared exactly, including case. "Training" with "Read Text" gives kind 2 and code 8;
// "Analysis" with the same test gives 1 and 2. An unknown group type returns false with both
// outputs untouched; an unknown test type returns true with the kind set and the task code left as
// it was.
bool parkTaskCodes(const char* pcGroupType, const char* pcTestType, int* piGroupKind, int* piTaskCode)
{
    int iKind = 0;
    if (std::strcmp(pcGroupType, "Analysis") == 0)
        iKind = 1;
    else if (std::strcmp(pcGroupType, "Training") == 0)
        iKind = 2;
    else
        return false;
    *piGroupKind = iKind;
    for (const ParkTaskCodeRow& row : kParkTaskCodeRows)
        if (row.iGroupKind == iKind && std::strcmp(row.pcTestType, pcTestType) == 0)
            *piTaskCode = row.iTaskCode;
    return true;
}

// Meant to run under the GUI lock, as a write of ParkManWriter. The fields are written only after
// all three names have matched, so false means the struct is unchanged.
bool parkWriteNextMeas(tTovixAlgCoreLogoParkMan* ps, const QString& groupName, const QString& testName,
                       const QString& scenarioName)
{
    const QByteArray group = groupName.toUtf8(), test = testName.toUtf8(), scenario = scenarioName.toUtf8();
    for (int g = 0; g < ps->iNumGroups; g++)
    {
        const tTovixAlgCoreLogoParkManGroupInfo& gi = ps->psGroupInfo[g];
        if (std::strcmp(gi.pcName, group.constData()) != 0)
            continue;
        for (int t = 0; t < gi.iNumTests; t++)
        {
            const tTovixAlgCoreLogoParkManTestInfo& ti = gi.psTestInfo[t];
            if (std::strcmp(ti.pcName, test.constData()) != 0)
                continue;
            for (int s = 0; s < ps->iNumNoiseScenarios; s++)
            {
                const tTovixAlgCoreLogoParkManScenarioInfo& si = ps->psNoiseScenarioInfo[s];
                if (std::strcmp(si.pcName, scenario.constData()) != 0)
                    continue;
                parkExamStore(ps->pcGroupName, gi.pcName);
                parkTaskCodes(gi.pcType, ti.pcType, &ps->iGroupKind, &ps->iTaskCode);
                parkExamStore(ps->pcHtmlStart, ti.pcHtmlStart);
                parkExamStore(ps->pcHtmlRun, ti.pcHtmlRun);
                parkExamStore(ps->pcTestName, ti.pcName);
                parkExamStore(ps->pcNoiseScenarioName, si.pcName);
                ps->iNoiseScenarioIndex = si.iIndex;
                // Index -1 stands for a scenario with nothing to load, so it is reported ready at
                // once. For another index only the load request is raised, and bScenarioReady is
                // not touched here.
                if (si.iIndex == -1)
                {
                    TovixAlgCoreFieldStore(&ps->bScenarioReady, 1);
                    ps->bLoadScenario = 0;
                }
                else
                    ps->bLoadScenario = 1;
                return true;
            }
        }
    }
    return false;
}

QUrl parkTaskPageUrl(const QString& configFolder, const char* pcPage)
{
    const QString page = QString::fromUtf8(pcPage);
    const QUrl url = tovixLocalPageBelow(configFolder, page);
    // The caller gets the empty URL as the sign of refusal. Backslashes are turned into slashes
    // for the message only; the lookup used the page as given.
    if (url.isEmpty())
        parkExamWarn(QStringLiteral("Test manager: the task page \"%1\" is not an HTML file below the configuration "
                                    "folder; it is not shown.")
                         .arg(QString(page).replace(QLatin1Char('\\'), QLatin1Char('/'))));
    return url;
}

ParkManWriter::ParkManWriter(tTovixAlgCoreLogoParkMan* psMan, QObject* parent) : QObject(parent), m_psMan(psMan)
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &ParkManWriter::poll);
}

void ParkManWriter::write(std::function<void(tTovixAlgCoreLogoParkMan*)> fn)
{
    m_queue.push_back(std::move(fn));
    // A write that finds the queue empty tries the lock at once, so it may run before this call
    // returns. Later ones join the queue and share the count of looks already running.
    if (m_queue.size() == 1)
    {
        m_polls = 0;
        poll();
    }
}

void ParkManWriter::poll()
{
    if (m_queue.empty())
    {
        m_timer.stop();
        return;
    }
    if (TovixAlgCoreLogoParkManGuiTryLock(m_psMan))
    {
        // A write queued from inside a write waits for the next tick.
        std::vector<std::function<void(tTovixAlgCoreLogoParkMan*)>> batch;
        batch.swap(m_queue);
        // One lock covers the whole batch, run in the order queued; written() follows once for all
        // of it, after the unlock.
        for (auto& fn : batch)
            fn(m_psMan);
        TovixAlgCoreLogoParkManGuiUnlock(m_psMan);
        m_polls = 0;
        m_timer.stop();
        emit written();
        return;
    }
    if (++m_polls >= kMaxPolls)
    {
        // Giving up drops the whole queue, including writes added late in the wait; none of them
        // runs.
        m_queue.clear();
        m_polls = 0;
        m_timer.stop();
        parkExamWarn(QStringLiteral("Test manager: the processing did not release the measurement for 5 s; the "
                                    "write was given up."));
        emit timedOut();
        return;
    }
    if (!m_timer.isActive())
        m_timer.start();
}

ExoSender::ExoSender(tTovixAlgCoreLogoParkMan* psMan, ParkManWriter* pWriter, QObject* pExoWindow, QObject* parent)
    : QObject(parent), m_psMan(psMan), m_pWriter(pWriter), m_pExoWindow(pExoWindow)
{
}

void ExoSender::setNextScenario(const QString& name)
{
    // The names are taken now: a later announcement must not change a write
    // still waiting for the lock.
    const QString group = m_groupName, test = m_testName;
    // The write may run within this call or on a later timer tick, so the sender must still exist
    // then. onNextMeas is emitted while the lock is held, and only if the names were found in the
    // plan.
    m_pWriter->write([this, group, test, name](tTovixAlgCoreLogoParkMan* ps) {
        if (parkWriteNextMeas(ps, group, test, name))
            emit onNextMeas();
    });
}
