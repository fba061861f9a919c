// A whole call through the program's own request path: the communication-
// system evaluation runs its frames on a worker thread and posts its dotted
// requests; the GUI controller's queue hands them on the GUI thread to a
// window that routes "Connections.*" to the real connections tab, which
// hands "ANSWERMA.*" to the answering machine's page; the machine talks to
// a Python peer on a socat terminal pair.  The peer answers RESET with
// "Ready" and one "ringRing", PICKUP with "PICKEDUP", HANGUP with
// "line HUNGUP"; the caller ends the call with the hang-up key "#".
#include "app/main/gui_main.h"
#include "connections/answerma/answerma.h"
#include "connections/manager/connections.h"
#include "connections/serial/serial_module.h"
#include "connections/serial/serial_ports.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syseval/comsys.h"
#include "core_root_fixture.h"
#include "gui/connections/answerma_gui.h"
#include "gui/connections/connections_gui.h"
#include "ini/ini_registry.h"
#include "socat_pair.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace app_main_answerma_call_test {

namespace {

// Stands in for the main window: its routing of "Connections" requests.
class ConnectionsWindow : public QWidget
{
    Q_OBJECT
public:
    TovixConnectionsGui* pTab = nullptr;
    QStringList routed;
public slots:
    void handleGuiUpdateRequest(const QString& path)
    {
        routed << path;
        const QString kFirst = QStringLiteral("Connections.");
        if (pTab != nullptr && path.startsWith(kFirst))
            pTab->handleUpdateRequest(path.mid(kFirst.size()));
    }
    void onProcessingStarted() {}
    void onProcessingStopped() {}
    void disableProcessingButtons() {}
    void updateAllPlots() {}
};

class AnswermaCall : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // The machine lets go of the record before the record goes.
        if (machine != nullptr)
            machine->setEvaluationRecord(nullptr);
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSysevalComsysFree(ps), 0);
        }
        delete tab;
        connections.reset();
        gui.reset();
        freeIniFileList();
        TovixGuiMain::setMainWindowFactory(nullptr);
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        CoreRootTest::TearDown();
    }
    std::unique_ptr<TovixGuiMain> gui;
    std::unique_ptr<TovixConnections> connections;
    TovixConnectionsGui* tab = nullptr;
    ConnectionsWindow* window = nullptr;
    TovixConnectionsAnswerma* machine = nullptr;
    tTovixAlgCoreSysevalComsys* ps = nullptr;
};

const int kCallF = 64;
const float kCallFs = 8192.0f;

}  // namespace

TEST_F(AnswermaCall, RequestsTravelFromTheEvaluationToTheDeviceAndBack)
{
    SocatPair pair(false);
    ASSERT_TRUE(pair.linksExist());
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(TOVIX_SOURCE_DIR "/tests/connections/answerma/answerma_peer.py"), pair.peer,
                QStringLiteral("3")});
    ASSERT_TRUE(peer.waitForReadyRead(10000));
    ASSERT_TRUE(peer.readLine().startsWith("open"));

    writeConfigFile("connections.ini", "bAnswermaEnabled = true\r\nANSWERMASerialPort = \"" +
                                           pair.device.toStdString() + "\"\r\n");
    writeConfigFile("comsys.ini", "iFftSize = 256\r\niHangup = 12\r\nbRecEnabled = false\r\nbPlayEnabled = false\r\n");
    TovixSerialPortList ports{QStringList{pair.device}};
    connections = std::make_unique<TovixConnections>(psRoot, psRootProfiler, nullptr, kCallF, kCallFs, &ports);
    ASSERT_TRUE(connections->bAnswermaEnabled());
    TovixConnectionsAnswerma* pMachine =
        qobject_cast<TovixConnectionsAnswerma*>(connections->module(TovixConnections::ANSWERMA));
    ASSERT_NE(pMachine, nullptr);
    tab = new TovixConnectionsGui(connections.get(), nullptr, nullptr);
    TovixConnectionsAnswermaGui* pPage =
        qobject_cast<TovixConnectionsAnswermaGui*>(tab->page(TovixConnections::ANSWERMA));
    ASSERT_NE(pPage, nullptr);
    EXPECT_FALSE(pPage->controlBox()->isEnabled());

    TovixGuiMain::setMainWindowFactory([this](TovixGuiMain*) {
        window = new ConnectionsWindow;
        return window;
    });
    gui = std::make_unique<TovixGuiMain>(nullptr, true);
    gui->setSystemRequestHandler([](const QString&) {});
    TovixAlgCoreSetGuiRequestReceiver(queueSystemRequest);
    gui->requestState(3, true, nullptr);
    ASSERT_EQ(gui->state(), 4);
    ASSERT_NE(window, nullptr);
    window->pTab = tab;

    ps = TovixAlgCoreSysevalComsysInit(psRoot, psRootProfiler, kCallF, kCallFs, 1);
    ASSERT_NE(ps, nullptr);
    machine = pMachine;
    pMachine->setEvaluationRecord(ps);

    // The port opens; its status reaches the page on the GUI thread.  The
    // loop sleeps until an event comes (a busy machine may take long to run
    // the port's thread); the guard only ends a wait for a status that never
    // comes.
    pMachine->serialModule()->openSerialPort(pair.device);
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(60000);
    while (!pPage->controlBox()->isEnabled() && guard.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(pPage->controlBox()->isEnabled());

    // The processing side: frames of silence, of "#" while the call runs.
    // A posted request is answered before the next frame (a real frame
    // clock gives the GUI about a second before the re-post).  Frames of a
    // call that waits for the device cost a fraction of a microsecond, and
    // the device's ring comes back only after the serial module's pause of
    // 150 ms after each command: the bound on frames must outlast that by
    // far on a fast machine (2 million frames did not), so it is a bound
    // that only a call that never moves on reaches.
    std::vector<int> states = {TovixAlgCoreFlagLoad(&ps->iCallState)};
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        float in[kCallF] = {}, out[kCallF] = {};
        float* ppfIn[1] = {in};
        float* ppfOut[1] = {out};
        long t = 0;
        for (long j = 0; j < 200000000 && !(states.size() >= 6 && states.back() == 0); j++)
        {
            const int iState = TovixAlgCoreFlagLoad(&ps->iCallState);
            for (int n = 0; n < kCallF; n++, t++)
                in[n] = iState != TOVIX_COMSYS_CALL_RUNNING
                            ? 0.0f
                            : float(0.3 * std::sin(2 * 3.14159265358979 * 941 * double(t) / kCallFs) +
                                    0.3 * std::sin(2 * 3.14159265358979 * 1477 * double(t) / kCallFs));
            TovixAlgCoreSysevalComsysProcess(ps, ppfIn, ppfOut);
            for (long w = 0; w < 200000000 && TovixAlgCoreFieldLoad(&ps->bRequestPending); w++)
                std::this_thread::yield();
            const int iNow = TovixAlgCoreFlagLoad(&ps->iCallState);
            if (iNow != states.back())
                states.push_back(iNow);
        }
        bDone.store(true);
    });
    while (!bDone.load())
    {
        gui->tick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    worker.join();

    EXPECT_EQ(states, (std::vector<int>{-1, 0, 1, 2, 3, 0}));
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->bRequestPending), 0);
    EXPECT_TRUE(window->routed.contains(QStringLiteral("Connections.ANSWERMA.Activate")));
    EXPECT_TRUE(window->routed.contains(QStringLiteral("Connections.ANSWERMA.PickUp")));
    EXPECT_TRUE(window->routed.contains(QStringLiteral("Connections.ANSWERMA.HangUp")));
    // Activation through the page: Activate off, the call buttons on.
    EXPECT_FALSE(pPage->activateButton()->isEnabled());
    EXPECT_TRUE(pPage->hangUpButton()->isEnabled());
    // The peer may have ended already while the loop above ran the events
    // (waitForFinished is false for a process that has finished).
    EXPECT_TRUE(peer.state() == QProcess::NotRunning || peer.waitForFinished(10000));
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.readAll().trimmed().toStdString(),
              std::string("b'RESET\\r\\n'\nb'PICKUP\\r\\n'\nb'HANGUP\\r\\n'"));

    // The evaluation restarted while the machine is on: its Activate leaves
    // the call ready with the request done.
    TovixAlgCoreFieldStore(&ps->iCallState, TOVIX_COMSYS_CALL_INACTIVE);
    TovixAlgCoreFieldStore(&ps->bRequestPending, 1);
    pPage->handleUpdateRequest(QStringLiteral("Activate"));
    EXPECT_EQ(ps->iCallState, TOVIX_COMSYS_CALL_WAITING);
    EXPECT_EQ(ps->bRequestPending, 0);
}

}  // namespace app_main_answerma_call_test

#include "answerma_call_test.moc"
