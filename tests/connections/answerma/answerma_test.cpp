// The answering-machine connection: its status-line table, its call-state
// bookkeeping in the communication-system evaluation's record, and a whole
// call against a Python peer playing the device on a socat terminal pair.

#include "connections/answerma/answerma.h"
#include "connections/answerma/answerma_lines.h"
#include "connections/manager/connections.h"
#include "connections/serial/serial_module.h"
#include "connections/serial/serial_ports.h"

#include "core/runtime/shared_field.h"
#include "core/syseval/comsys.h"
#include "core/syseval/syseval.h"
#include "core/top/algcore.h"
#include "core_root_fixture.h"
#include "socat_pair.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace answerma_test
{

// The record as the evaluation leaves it before a call: machine off.
tTovixAlgCoreSysevalComsys idleRecord()
{
    tTovixAlgCoreSysevalComsys s;
    std::memset(&s, 0, sizeof s);
    s.iCallState = TOVIX_COMSYS_CALL_INACTIVE;
    return s;
}

// The module with a wait for the status lines it has handled.
class WatchedAnswerma : public TovixConnectionsAnswerma
{
public:
    WatchedAnswerma(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreSysevalComsys* psComsys)
        : TovixConnectionsAnswerma(psRoot, psComsys, "")
    {
        // The port's status signal comes on the serial thread as well.
        QObject::connect(serialModule(), &TovixSerialModule::connectionStatusChanged, serialModule(),
                         [this](bool, QString) { changed(); }, Qt::DirectConnection);
    }
    void newSerialInput() override
    {
        TovixConnectionsAnswerma::newSerialInput();
        changed();
    }
    void changed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_iEvents++;
        m_changed.notify_all();
    }
    // Ends the serial thread; afterwards everything its last callbacks did
    // is seen here (they ran under the lock).
    void stop()
    {
        stopSerialThread();
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    // True when the condition held within 10 s (tested after each line and
    // each change of the port's status).
    template <typename F>
    bool waitFor(F condition)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return condition(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_iEvents = 0;
};

class AnswermaTest : public CoreRootTest
{
};

// First word found (in the order READY, RINGRING, PICKEDUP, HUNGUP) decides,
// case ignored, anywhere in the line; the ringing flag of the record follows
// only RINGRING and nothing else of the record moves.
TEST_F(AnswermaTest, StatusLinesSetTheFlagsByTheFirstWordFound)
{
    struct Case
    {
        const char* pcLine;
        tTovixConnectionsAnswermaStatus eStatus;
    };
    const Case cases[] = {
        {"READY", TOVIX_ANSWERMA_STATUS_READY},
        {"device ready now", TOVIX_ANSWERMA_STATUS_READY},
        {"RingRing", TOVIX_ANSWERMA_STATUS_RINGRING},
        {"pickedup", TOVIX_ANSWERMA_STATUS_PICKEDUP},
        {"HUNGUP after 3 s", TOVIX_ANSWERMA_STATUS_HUNGUP},
        // READY is tested before RINGRING, RINGRING before HUNGUP.
        {"HUNGUP RINGRING READY", TOVIX_ANSWERMA_STATUS_READY},
        {"HUNGUP ringring", TOVIX_ANSWERMA_STATUS_RINGRING},
        {"RING RING", TOVIX_ANSWERMA_STATUS_NONE},
        {"READ", TOVIX_ANSWERMA_STATUS_NONE},
        {"", TOVIX_ANSWERMA_STATUS_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcLine);
        EXPECT_EQ(TovixConnectionsAnswermaParseLine(c.pcLine, static_cast<int>(std::strlen(c.pcLine))), c.eStatus);
        // The rest of the record is never touched by a status line.
        tTovixAlgCoreSysevalComsys rec = idleRecord();
        rec.iCallState = TOVIX_COMSYS_CALL_RUNNING;
        rec.bRequestPending = 1;
        rec.bRinging = 1;
        tTovixConnectionsAnswermaFlags flags = {1, 1, 1};
        TovixConnectionsAnswermaApplyStatus(c.eStatus, &flags, &rec);
        EXPECT_EQ(rec.iCallState, TOVIX_COMSYS_CALL_RUNNING);
        EXPECT_EQ(rec.bRequestPending, 1);
        if (c.eStatus == TOVIX_ANSWERMA_STATUS_NONE)
        {
            EXPECT_EQ(rec.bRinging, 1);
            EXPECT_EQ(flags.bRinging + flags.bPickedUp + flags.bHungUp, 3);
            continue;
        }
        EXPECT_EQ(rec.bRinging, c.eStatus == TOVIX_ANSWERMA_STATUS_RINGRING ? 1 : 0);
        EXPECT_EQ(flags.bRinging, c.eStatus == TOVIX_ANSWERMA_STATUS_RINGRING ? 1 : 0);
        EXPECT_EQ(flags.bPickedUp, c.eStatus == TOVIX_ANSWERMA_STATUS_PICKEDUP ? 1 : 0);
        EXPECT_EQ(flags.bHungUp, c.eStatus == TOVIX_ANSWERMA_STATUS_HUNGUP ? 1 : 0);
    }
    // A length counts, not the terminator; a null line is no line.
    EXPECT_EQ(TovixConnectionsAnswermaParseLine("HUNGUPX", 5), TOVIX_ANSWERMA_STATUS_NONE);
    EXPECT_EQ(TovixConnectionsAnswermaParseLine(nullptr, 5), TOVIX_ANSWERMA_STATUS_NONE);
}

// The bookkeeping is done at once with the port closed; a request the
// evaluation posted while the machine was already active (a restarted
// evaluation) ends at 0 with the flag clear; deactivate only acts when
// active; a machine without a record only keeps its own flag.
TEST_F(AnswermaTest, CommandsMoveTheCallStateWithThePortClosed)
{
    tTovixAlgCoreSysevalComsys rec = idleRecord();
    {
        TovixConnectionsAnswerma m(psRoot, &rec, "");
        EXPECT_EQ(rec.pvAnswerma, &m);
        struct Step
        {
            void (TovixConnectionsAnswerma::*pfCommand)();
            int iState;
            bool bActive;
        };
        const Step steps[] = {
            {&TovixConnectionsAnswerma::deactivate, TOVIX_COMSYS_CALL_INACTIVE, false},  // not active: nothing
            {&TovixConnectionsAnswerma::activate, TOVIX_COMSYS_CALL_WAITING, true},
            {&TovixConnectionsAnswerma::pickUp, TOVIX_COMSYS_CALL_PICKED_UP, true},
            {&TovixConnectionsAnswerma::activate, TOVIX_COMSYS_CALL_WAITING, true},      // restart while active
            {&TovixConnectionsAnswerma::hangUp, TOVIX_COMSYS_CALL_HUNG_UP, true},
            {&TovixConnectionsAnswerma::reset, TOVIX_COMSYS_CALL_HUNG_UP, true},
            {&TovixConnectionsAnswerma::deactivate, TOVIX_COMSYS_CALL_INACTIVE, false},
        };
        int k = 0;
        for (const Step& s : steps)
        {
            SCOPED_TRACE(k++);
            rec.bRequestPending = 1;
            rec.bRinging = 1;
            (m.*s.pfCommand)();
            EXPECT_EQ(rec.iCallState, s.iState);
            EXPECT_EQ(m.isActive(), s.bActive);
            const bool bActed = s.pfCommand != &TovixConnectionsAnswerma::reset && k != 1;
            EXPECT_EQ(rec.bRequestPending, bActed ? 0 : 1);
        }
        TovixConnectionsAnswerma lone(psRoot, nullptr, "");
        lone.activate();
        lone.pickUp();
        EXPECT_TRUE(lone.isActive());
    }
    EXPECT_EQ(rec.pvAnswerma, nullptr);
}

// A whole call: the peer answers RESET with "Ready" and one "ringRing",
// PICKUP with "PICKEDUP", HANGUP with "line HUNGUP".  The record goes
// -1 -> 0 -> 1 -> 2 -> 3 -> 0 (2 and the last 0 are the evaluation's own
// compare-and-swap moves); a second activation while active sends nothing
// and leaves 0 with the flag clear; the peer receives exactly
// "RESET\r\n", "PICKUP\r\n", "HANGUP\r\n" and the Reset button's "RESET\r\n".
TEST_F(AnswermaTest, WholeCallAgainstAPeerOnASerialLine)
{
    SocatPair pair(false);
    ASSERT_TRUE(pair.linksExist());
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(TOVIX_SOURCE_DIR "/tests/connections/answerma/answerma_peer.py"), pair.peer,
                QStringLiteral("4")});
    ASSERT_TRUE(peer.waitForReadyRead(10000));
    ASSERT_TRUE(peer.readLine().startsWith("open"));

    tTovixAlgCoreSysevalComsys rec = idleRecord();
    std::vector<int> states = {rec.iCallState};
    {
        WatchedAnswerma m(psRoot, &rec);
        m.serialModule()->setWaitms(0);
        m.serialModule()->openSerialPort(pair.device);
        ASSERT_TRUE(m.waitFor([&] { return m.serialModule()->isConnected(); }));

        rec.bRequestPending = 1;
        m.activate();
        states.push_back(rec.iCallState);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&rec.bRequestPending), 0);
        ASSERT_TRUE(m.waitFor([&] { return TovixAlgCoreFieldLoad(&rec.bRinging) == 1; }));
        EXPECT_TRUE(m.isRinging());

        rec.bRequestPending = 1;
        m.pickUp();
        states.push_back(TovixAlgCoreFlagLoad(&rec.iCallState));
        EXPECT_EQ(TovixAlgCoreFieldLoad(&rec.bRinging), 0);
        ASSERT_TRUE(m.waitFor([&] { return m.isPickedUp(); }));
        EXPECT_FALSE(m.isRinging());
        EXPECT_EQ(TovixAlgCoreFieldLoad(&rec.bRinging), 0);

        ASSERT_TRUE(TovixAlgCoreFlagClaim(&rec.iCallState, TOVIX_COMSYS_CALL_PICKED_UP, TOVIX_COMSYS_CALL_RUNNING));
        states.push_back(rec.iCallState);

        rec.bRequestPending = 1;
        m.hangUp();
        states.push_back(rec.iCallState);
        ASSERT_TRUE(m.waitFor([&] { return m.isHungUp(); }));
        EXPECT_FALSE(m.isPickedUp());

        ASSERT_TRUE(TovixAlgCoreFlagClaim(&rec.iCallState, TOVIX_COMSYS_CALL_HUNG_UP, TOVIX_COMSYS_CALL_WAITING));
        states.push_back(rec.iCallState);

        // The evaluation restarted while the machine is on.
        TovixAlgCoreFlagStore(&rec.iCallState, TOVIX_COMSYS_CALL_RUNNING);
        rec.bRequestPending = 1;
        m.activate();
        EXPECT_EQ(rec.iCallState, TOVIX_COMSYS_CALL_WAITING);
        EXPECT_EQ(rec.bRequestPending, 0);

        m.reset();
        ASSERT_TRUE(peer.waitForFinished(10000));
        m.stop();
    }
    EXPECT_EQ(states, (std::vector<int>{-1, 0, 1, 2, 3, 0}));
    // The peer's transcript, without the rest of its "open" line.
    const QByteArray received = peer.readAll().trimmed();
    EXPECT_EQ(received.toStdString(), std::string("b'RESET\\r\\n'\nb'PICKUP\\r\\n'\nb'HANGUP\\r\\n'\nb'RESET\\r\\n'"));
}

// The call state under all three of its writers at once: a worker runs the
// real evaluation's frames (its own compare-and-swap moves, re-posted
// requests), the serial thread applies the peer's status lines, and this
// thread gives the page's commands.  The state stays one of the five call
// states and the peer receives every command once (run under TSan as well).
TEST_F(AnswermaTest, CallStateUnderFramesLinesAndCommandsAtOnce)
{
    SocatPair pair(false);
    ASSERT_TRUE(pair.linksExist());
    const int kRounds = 40;
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(TOVIX_SOURCE_DIR "/tests/connections/answerma/answerma_peer.py"), pair.peer,
                QString::number(1 + 2 * kRounds)});
    ASSERT_TRUE(peer.waitForReadyRead(10000));
    ASSERT_TRUE(peer.readLine().startsWith("open"));

    writeConfigFile("comsys.ini", "iFftSize = 256\r\nbRecEnabled = false\r\nbPlayEnabled = false\r\n");
    tTovixAlgCoreSysevalComsys* ps = TovixAlgCoreSysevalComsysInit(psRoot, psRootProfiler, 64, 8192.0f, 1);
    ASSERT_NE(ps, nullptr);
    {
        WatchedAnswerma m(psRoot, ps);
        m.serialModule()->setWaitms(0);
        m.serialModule()->openSerialPort(pair.device);
        ASSERT_TRUE(m.waitFor([&] { return m.serialModule()->isConnected(); }));

        std::atomic<bool> bStop{false};
        std::atomic<int> iBadStates{0};
        std::thread frames([&] {
            float in[64] = {}, out[64] = {};
            float* ppfIn[1] = {in};
            float* ppfOut[1] = {out};
            while (!bStop.load())
            {
                TovixAlgCoreSysevalComsysProcess(ps, ppfIn, ppfOut);
                const int iState = TovixAlgCoreFlagLoad(&ps->iCallState);
                if (iState < TOVIX_COMSYS_CALL_INACTIVE || iState > TOVIX_COMSYS_CALL_HUNG_UP)
                    iBadStates.fetch_add(1);
            }
        });
        m.activate();
        for (int r = 0; r < kRounds; r++)
        {
            m.pickUp();
            m.hangUp();
            m.activate();  // active: writes 0, sends nothing
        }
        // The peer ends once it has every command.
        ASSERT_TRUE(peer.waitForFinished(20000));
        bStop.store(true);
        frames.join();
        EXPECT_EQ(iBadStates.load(), 0);
        const int iState = TovixAlgCoreFlagLoad(&ps->iCallState);
        EXPECT_GE(iState, int(TOVIX_COMSYS_CALL_INACTIVE));
        EXPECT_LE(iState, int(TOVIX_COMSYS_CALL_HUNG_UP));
        m.stop();
    }
    const QList<QByteArray> lines = peer.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1 + 2 * kRounds);
    EXPECT_EQ(lines.front().toStdString(), "b'RESET\\r\\n'");
    EXPECT_EQ(lines.back().toStdString(), "b'HANGUP\\r\\n'");
    EXPECT_EQ(TovixAlgCoreSysevalComsysFree(ps), 0);
}

// The connections manager hands the machine the communication evaluation of
// the core's system evaluation when it creates it; the machine lets go of
// it when it goes, before the core.
TEST_F(AnswermaTest, ManagerGivesTheMachineTheCoresCommunicationEvaluation)
{
    writeConfigFile("syseval.ini", "Syseval bComsysEvalEnabled = true\r\n");
    writeConfigFile("comsys.ini", "iFftSize = 256\r\nbRecEnabled = false\r\nbPlayEnabled = false\r\n");
    tTovixAlgCoreSyseval* psSyseval =
        TovixAlgCoreSysevalInit(psRoot, psRootProfiler, 64, 16000.0f, 1, 1, 1, 1, 1, 1, nullptr);
    ASSERT_NE(psSyseval, nullptr);
    ASSERT_NE(psSyseval->psComsys, nullptr);
    std::unique_ptr<tTovixAlgCore> psCore(new tTovixAlgCore());
    psCore->psSyseval = psSyseval;
    writeConfigFile("connections.ini", "bAnswermaEnabled = true\r\nANSWERMASerialPort = \"/dev/tovix-no-such-port\"\r\n");
    TovixSerialPortList ports{QStringList{QStringLiteral("/dev/tovix-no-such-port")}};
    {
        TovixConnections manager(psRoot, psRootProfiler, psCore.get(), 64, 16000.0f, &ports);
        ASSERT_TRUE(manager.bAnswermaEnabled());
        QObject* pMachine = manager.module(TovixConnections::ANSWERMA);
        ASSERT_NE(pMachine, nullptr);
        EXPECT_EQ(psSyseval->psComsys->pvAnswerma, static_cast<void*>(static_cast<TovixConnectionsAnswerma*>(pMachine)));
        // A command from its page reaches the evaluation's call state.
        static_cast<TovixConnectionsAnswerma*>(pMachine)->activate();
        EXPECT_EQ(TovixAlgCoreFlagLoad(&psSyseval->psComsys->iCallState), int(TOVIX_COMSYS_CALL_WAITING));
    }
    EXPECT_EQ(psSyseval->psComsys->pvAnswerma, nullptr);
    EXPECT_EQ(TovixAlgCoreSysevalFree(psSyseval), 0);
}

// The module's "connections.ini" section: its heading, an empty line, then
// the serial module's keys indented by three blanks with "ANSWERMA " in front.
TEST_F(AnswermaTest, IniSectionIsTheSerialModulesUnderItsPrefix)
{
    TovixConnectionsAnswerma m(psRoot, nullptr, "");
    const QString t = m.writeIniSection();
    const QString serial = m.serialModule()->writeIniSection(QStringLiteral("   "), QStringLiteral("ANSWERMA "));
    ASSERT_TRUE(t.endsWith(serial));
    const QString head = t.left(t.size() - serial.size());
    EXPECT_TRUE(head.contains(QStringLiteral("ANSWERMA module")));
    EXPECT_TRUE(head.endsWith(QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(serial.contains(QStringLiteral("   ANSWERMA SerialPort")));
}

}  // namespace answerma_test

namespace answerma_test
{

// The section read back: a fresh machine reading the written text (under
// "ANSWERMA" directly before each key, the reader drops the blank) has the
// same settings and writes the same text.
TEST_F(AnswermaTest, IniSectionReadBackByAFreshMachine)
{
    QString first;
    {
        TovixConnectionsAnswerma m(psRoot, nullptr, "");
        ASSERT_TRUE(m.serialModule()->setComport(QStringLiteral("/dev/ttyAM5")));
        m.serialModule()->setWaitms(40);
        m.serialModule()->setBaudrate(19200);
        first = m.writeIniSection();
    }
    writeConfigFile("connections.ini", first.toStdString());
    TovixConnectionsAnswerma again(psRoot, nullptr, "connections.ini");
    EXPECT_EQ(again.serialModule()->getComport(), QStringLiteral("/dev/ttyAM5"));
    EXPECT_EQ(again.serialModule()->getWaitms(), 40);
    EXPECT_EQ(again.serialModule()->getBaudrate(), 19200);
    EXPECT_EQ(again.writeIniSection(), first);
}

}  // namespace answerma_test
