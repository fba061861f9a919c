// The TCP/IP remote-control server on loopback with a Python client
// (remote_client.py): the protocol's edge cases as one table over a real
// socket, the noise-to-gain mapping of a real NDGC module reached through a
// core record, the login, numbers that are not finite, the server's
// clients, restarts and refused listens, and its section of
// "connections.ini".

#include "connections/tcpip/remote_client.h"
#include "connections/tcpip/remote_command_interpreter.h"
#include "connections/tcpip/tcpip.h"

#include "core/hwtest/hwtest.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "core/speechenh/speechenh.h"
#include "core/top/algcore.h"
#include "core_root_fixture.h"
#include "test_support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace tcpip_loopback_test
{

typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGC tNd;

// The dotted requests the interpreter posts.
std::mutex g_postedMutex;
std::vector<std::string> g_posted;

void collectRequest(const char* pcText)
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.push_back(pcText);
}

std::vector<std::string> takePosted()
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    std::vector<std::string> out;
    out.swap(g_posted);
    return out;
}

const char kMappingPath[] = "AlgCore.Speechenh.Icc.SplitterEq.NDGC.MappingNoiseGain";
const char kCorrectionPath[] = "AlgStruct.Speechenh.Icc.SplitterEq.NDGC.GlobalCorrection";

class TcpipTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        takePosted();
        TovixAlgCoreSetGuiRequestReceiver(&collectRequest);
        core.reset(new tTovixAlgCore());
        hwtest.reset(new tTovixAlgCoreHwtest());
        hwtest->iFrameCounter = -1;
    }
    void TearDown() override
    {
        module.reset();
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        if (ndgc != nullptr)
        {
            // Everything the module made, also the characteristics it
            // published while reading its bands, goes back.
            MessageCapture messages;
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ndgc), 0);
            EXPECT_FALSE(messages.contains("Memory leak")) << messages.dump();
        }
        ndgc = nullptr;
        CoreRootTest::TearDown();
    }

    // Row 0 with two listener seats of two loudspeakers each (seat p, slot s
    // drives loudspeaker p + s), one mel band, two mapping points; the
    // module hangs below the core record as in the running system.
    void makeNdgc()
    {
        listeners = {2};
        lspIdx = {{0, 1}, {1, 2}};
        lsps.resize(2);
        for (int p = 0; p < 2; ++p)
        {
            lsps[size_t(p)].iNumLsps = 2;
            lsps[size_t(p)].piLsps = lspIdx[size_t(p)].data();
        }
        lspRows = {lsps.data()};
        writeConfigFile("speechenh_icc.ini", "NDGCNumMelBands = 1\nNDGCNumMappingPoints = 2\n");
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        ndgc = TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(psConfig, psRoot, psRootProfiler, lspRows.data(), 2, 256, 113,
                                                          16000.0f, 128, 1, listeners.data(), 1);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ndgc, nullptr);
        splitterEq.reset(new tTovixAlgCoreSpeechenhIccSplitterEq());
        splitterEq->psNdgc = ndgc;
        icc.reset(new tTovixAlgCoreSpeechenhIcc());
        icc->psSplitterEq = splitterEq.get();
        speechenh.reset(new tTovixAlgCoreSpeechenh());
        speechenh->bIccEnabled = 1;
        speechenh->psIcc = icc.get();
        core->sMainParams.bSpeechenhEnabled = 1;
        core->psSpeechenh = speechenh.get();
    }

    // The module on a free loopback port, listening.  What the test's own
    // threads share with the server thread (connections to its signals,
    // the core's records) is set up before the thread starts: the
    // ordering through the socket is invisible to the thread sanitizer.
    void startServer(const std::string& ini = std::string(), std::function<void()> beforeStart = nullptr)
    {
        if (!ini.empty())
            writeConfigFile("connections.ini", ini);
        module.reset(new TovixConnectionsTcpip(core.get()));
        if (beforeStart)
            beforeStart();
        module->setServerAddress(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
        module->startServerThread();
        ASSERT_TRUE(QTest::qWaitFor([&] { return module->isListening(); }, 20000));
    }

    // The server as startServer starts it, with the lines of its
    // connection protocol kept (lineCount).
    void startServerKeepingProtocol()
    {
        startServer(std::string(), [&] {
            QObject::connect(module.get(), &TovixConnectionsTcpip::newTcpProtocolItem, module.get(),
                             [&](QString s) {
                                 std::lock_guard<std::mutex> lock(linesMutex);
                                 lines << s;
                             },
                             Qt::DirectConnection);
        });
    }
    int lineCount(const QString& s)
    {
        std::lock_guard<std::mutex> lock(linesMutex);
        return lines.count(s);
    }

    std::vector<tTovixNdgcPoint> points(int iPos, int iSlot)
    {
        std::vector<tTovixNdgcPoint> p(2);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCGetPoints(ndgc, 0, iPos, iSlot, 0, 0, p.data(), 2), 2);
        return p;
    }

    std::unique_ptr<tTovixAlgCore> core;
    std::unique_ptr<tTovixAlgCoreHwtest> hwtest;
    std::unique_ptr<tTovixAlgCoreSpeechenh> speechenh;
    std::unique_ptr<tTovixAlgCoreSpeechenhIcc> icc;
    std::unique_ptr<tTovixAlgCoreSpeechenhIccSplitterEq> splitterEq;
    tNd* ndgc = nullptr;
    std::vector<T_INT> listeners;
    std::vector<std::vector<T_INT>> lspIdx;
    std::vector<tTovixAlgCoreSpeechenhIccLspsForListener> lsps;
    std::vector<tTovixAlgCoreSpeechenhIccLspsForListener*> lspRows;
    std::unique_ptr<TovixConnectionsTcpip> module;
    std::mutex linesMutex;
    QStringList lines;
};

// Every request of the table on one connection, in order: the reply, the
// requests posted to the main object and the state it leaves.
TEST_F(TcpipTest, EdgeCasesOverLoopback)
{
    makeNdgc();
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(ndgc, -12.5f, 1e-05f), 0);
    core->sMainParams.bHwTestEnabled = 1;
    core->psHwtest = hwtest.get();
    startServer();
    RemoteClient client;
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.connectTo(module->getPort())) << client.errors().constData();

    enum Setup
    {
        NONE,
        STOPPED,      // run flag clear
        RUNNING,      // run flag set
    };
    struct Row
    {
        Setup eSetup;
        std::string request;
        std::string reply;
        std::vector<std::string> posted;
        int iSelftestCounter;  // afterwards; -2: not looked at
    };
    const std::string M = kMappingPath, G = kCorrectionPath;
    const std::vector<Row> rows = {
        {STOPPED, "Get:Gui.Pc.startAudioProcessing:SIGNAL%Foo|", "Info:Gui.Pc.stopAudioProcessing:SIGNAL%Error:Command|",
         {}, -2},
        {RUNNING, "Get:Gui.Pc.startAudioProcessing:SIGNAL|", "Info:Gui.Pc.startAudioProcessing:SIGNAL|", {}, -2},
        {NONE, "|", "Error:Command|", {}, -2},
        {NONE, "Set:Gui.Pc.stopAudioProcessing:SIGNAL", "Error:Transmission", {}, -2},
        {NONE, "junk#Set:Gui.Pc.stopAudioProcessing:SIGNAL#more|tail", "Info:Gui.Pc.stopAudioProcessing:SIGNAL|",
         {"Tovix.System.Stop"}, -2},
        {NONE, "Get:Gui.Pc.stopAudioProcessing:SIGNAL|", "Info:Gui.Pc.stopAudioProcessing:SIGNAL|",
         {"Tovix.System.Stop"}, -2},
        {NONE, "Set:Gui.Pc.startAudioProcessing:SIGNAL|", "Info:Gui.Pc.startAudioProcessing:SIGNAL|",
         {"Tovix.System.Start"}, -2},
        // A failed "Pw" lets the following commands run (no password set).
        {NONE, "Set:Gui.Pc.startAudioProcessing:SIGNAL%Pw:guess%Set:Gui.Pc.stopAudioProcessing:SIGNAL|",
         "Info:Gui.Pc.startAudioProcessing:SIGNAL%Pw:Failed%Info:Gui.Pc.stopAudioProcessing:SIGNAL|",
         {"Tovix.System.Start", "Tovix.System.Stop"}, -2},
        {NONE, "Pw:|", "Pw:Success|", {}, -2},
        {NONE, "Pw|", "Pw:Success|", {}, -2},
        // The connection stays open: the next row uses it.
        {NONE, "Disco|", "Disconnected|", {}, -2},
        {NONE, "Set:AlgCore.Speechenh.Icc.startSelftest:SIGNAL|", "Info:AlgCore.startSelftest:SIGNAL|", {}, 0},
        {NONE, "Get:AlgCore.Speechenh.Icc.stopSelftest:SIGNAL|", "Info:AlgCore.startSelftest:SIGNAL|", {}, -1},
        {NONE, "Get:" + G + ":T_FLOAT|", "Info:" + G + ":T_FLOAT:-12.5_1e-05|", {}, -2},
        {NONE, "Set:" + G + ":T_FLOAT:5|", "Info:" + G + ":T_FLOAT:-12.5_1e-05|", {}, -2},
        {RUNNING, "Get:Gui.Pc.startAudioProcessing.x:SIGNAL|", "Info:Gui.Pc.startAudioProcessing:SIGNAL|", {}, -2},
        {NONE, "Get:gui.Pc.startAudioProcessing:SIGNAL|", "Error:Path|", {}, -2},
        {NONE, "Get:Gui.Pc:SIGNAL|", "Error:Path|", {}, -2},
        {NONE, "Get:AlgCore.Speechenh.Icc.SplitterEq.NDGC:SIGNAL|", "Error:Path|", {}, -2},
        // Fewer fields than the verb reads.
        {NONE, "Get:Gui.Pc.startAudioProcessing|", "Error:Command|", {}, -2},
        {NONE, "Set|", "Error:Command|", {}, -2},
        {NONE, "Hello:Gui.Pc.startAudioProcessing:SIGNAL|", "Error:Command|", {}, -2},
    };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + r.request);
        if (r.eSetup == STOPPED || r.eSetup == RUNNING)
            core->bRun.store(r.eSetup == RUNNING ? 1 : 0);
        EXPECT_EQ(client.send(QByteArray::fromStdString(r.request)).toStdString(), r.reply);
        EXPECT_EQ(takePosted(), r.posted);
        if (r.iSelftestCounter != -2)
        {
            EXPECT_EQ(TovixAlgCoreFieldLoad(&hwtest->iFrameCounter), r.iSelftestCounter);
        }
    }
    // "Set" on the global correction changed nothing.
    const tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection c =
        TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums(ndgc);
    EXPECT_EQ(c.fGain, -12.5f);
    EXPECT_EQ(c.fNoise, 1e-05f);
}

// The mapping of the module: "Set" with T_FLOAT[2][1][2][2] writes talker t
// to loudspeaker |t + s - 1| of seat positions s = 0 and 1, and "Get"
// reads seat 0's loudspeakers back with the slopes the setter computed.
TEST_F(TcpipTest, MappingReachesTheLoudspeakersOfBothSeats)
{
    makeNdgc();
    const float fIncBefore = ndgc->pfGainInc_dBperFrame[0];
    startServer();
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(module->getPort())) << client.errors().constData();
    const std::string M = kMappingPath;
    const std::string set = "Set:" + M + ":T_FLOAT[2][1][2][2]:1/-40,6/-20_2/-40,7/-20";
    EXPECT_EQ(client.send(QByteArray::fromStdString(set + "|")).toStdString(),
              "Info:" + M + ":T_FLOAT[2][1][2][2]:1/-40,6/-20_2/-40,7/-20|");
    struct Expect
    {
        int iPos, iSlot;
        float fGain0, fGain1;
    } expect[] = {{0, 1, 1, 6}, {1, 0, 1, 6}, {0, 0, 2, 7}, {1, 1, 2, 7}};
    for (const Expect& e : expect)
    {
        SCOPED_TRACE("seat " + std::to_string(e.iPos) + " slot " + std::to_string(e.iSlot));
        const std::vector<tTovixNdgcPoint> p = points(e.iPos, e.iSlot);
        EXPECT_EQ(p[0].fGaindB, e.fGain0);
        EXPECT_EQ(p[0].fNoisedB, -40.0f);
        EXPECT_EQ(p[1].fGaindB, e.fGain1);
        EXPECT_EQ(p[1].fNoisedB, -20.0f);
        // 5 dB of gain over 20 dB of noise.
        EXPECT_EQ(p[0].fSlope, 0.25f);
    }
    EXPECT_EQ(client.send(QByteArray::fromStdString("Get:" + M + ".extra:anything|")).toStdString(),
              "Info:" + M + ":T_FLOAT[2][1][2][3]:2/-40/0.25,7/-20/0_1/-40/0.25,6/-20/0|");

    // The third and fourth numbers are the rates of the interval from the
    // point on; the last point has none: the setter refuses those, and the
    // reply is the echo all the same.
    MessageCapture messages;
    const std::string rates = "Set:" + M + ":T_FLOAT[1][1][2][4]:3/-30/0.05/0.07,8/-10/0.05/0.07";
    EXPECT_EQ(client.send(QByteArray::fromStdString(rates + "|")).toStdString(),
              "Info:" + M + ":T_FLOAT[1][1][2][4]:3/-30/0.05/0.07,8/-10/0.05/0.07|");
    EXPECT_NE(fIncBefore, 0.05f);
    // Talker 0 went to slot 1 of seat 0 and slot 0 of seat 1 (read in the
    // builders' turn, which also orders the rates' reads below).
    EXPECT_EQ(points(0, 1)[0].fGaindB, 3.0f);
    EXPECT_EQ(points(1, 0)[1].fNoisedB, -10.0f);
    EXPECT_FLOAT_EQ(ndgc->pfGainInc_dBperFrame[0], 0.05f);
    EXPECT_FLOAT_EQ(ndgc->pfGainDec_dBperFrame[0], -0.07f);
    EXPECT_TRUE(messages.contains("illegal mapping", TOVIX_MESSAGE_WARNING)) << messages.dump();

    // A value with fewer parts than the kind announces writes what is there.
    EXPECT_EQ(client.send(QByteArray::fromStdString("Set:" + M + ":T_FLOAT[2][1][2][2]:-5/-35|")).toStdString(),
              "Info:" + M + ":T_FLOAT[2][1][2][2]:-5/-35|");
    EXPECT_EQ(points(0, 1)[0].fGaindB, -5.0f);
    EXPECT_EQ(points(0, 1)[0].fNoisedB, -35.0f);
    EXPECT_EQ(points(0, 0)[0].fGaindB, 2.0f);
}

// Kinds whose dimensions do not fit the module, kinds without four
// bracketed numbers and numbers that are not finite: an error reply, and
// nothing is written.
TEST_F(TcpipTest, RefusedMappingsWriteNothing)
{
    makeNdgc();
    startServer();
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(module->getPort())) << client.errors().constData();
    const std::vector<tTovixNdgcPoint> before = points(0, 0);
    const std::string M = kMappingPath;
    struct Case
    {
        std::string kindAndValue;
        std::string reply;
    } cases[] = {
        {"T_FLOAT[3][1][2][2]:1/-40", "Error:Setup:Talker"},
        {"T_FLOAT[2][2][2][2]:1/-40", "Error:Setup:Sbb"},
        {"T_FLOAT[2][1][3][2]:1/-40", "Error:Setup:MappingPoints"},
        // Two digits are read as one number, not as two characters.
        {"T_FLOAT[2][1][10][2]:1/-40", "Error:Setup:MappingPoints"},
        {"T_FLOAT[2][1][2]:1/-40", "Error:Setup:Kind"},
        {"T_FLOAT[2][1][2][2][2]:1/-40", "Error:Setup:Kind"},
        {"T_FLOAT[2][x][2][2]:1/-40", "Error:Setup:Kind"},
        {"T_FLOAT:1/-40", "Error:Setup:Kind"},
        {"T_FLOAT[2][1][2][2]:1/nan", "Error:Value"},
        {"T_FLOAT[2][1][2][2]:9/-40,inf/-20", "Error:Value"},
        {"T_FLOAT[2][1][2][2]:9/-40_-inf/-20", "Error:Value"},
        {"T_FLOAT[2][1][2][2]:1e39/-40", "Error:Value"},
        {"T_FLOAT[2][1][2][2]", "Error:Value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kindAndValue);
        EXPECT_EQ(client.send(QByteArray::fromStdString("Set:" + M + ":" + c.kindAndValue + "|")).toStdString(),
                  c.reply + "|");
        const std::vector<tTovixNdgcPoint> after = points(0, 0);
        EXPECT_EQ(after[0].fGaindB, before[0].fGaindB);
        EXPECT_EQ(after[0].fNoisedB, before[0].fNoisedB);
        EXPECT_EQ(after[1].fGaindB, before[1].fGaindB);
    }
    // A text that is no number is 0.
    EXPECT_EQ(client.send(QByteArray::fromStdString("Set:" + M + ":T_FLOAT[1][1][1][1]:abc|")).toStdString(),
              "Info:" + M + ":T_FLOAT[1][1][1][1]:abc|");
    EXPECT_EQ(points(0, 1)[0].fGaindB, 0.0f);
}

// Without the speech enhancement, its ICC, splitter or NDGC module the
// mapping and the correction answer "Error:Path" and nothing is followed.
TEST_F(TcpipTest, MissingRecordsAnswerErrorPath)
{
    makeNdgc();
    RemoteCommandInterpreter interpreter(core.get(), nullptr);
    const QByteArray get = QByteArray("Get:") + kMappingPath + ":T_FLOAT%Get:" + kCorrectionPath + ":T_FLOAT|";
    EXPECT_TRUE(interpreter.interpret(get, QString()).startsWith("Info:"));
    auto cut = [&](int iWhich) {
        switch (iWhich)
        {
        case 0: core->sMainParams.bSpeechenhEnabled = 0; break;
        case 1: core->psSpeechenh = nullptr; break;
        case 2: speechenh->bIccEnabled = 0; break;
        case 3: speechenh->psIcc = nullptr; break;
        case 4: icc->psSplitterEq = nullptr; break;
        case 5: splitterEq->psNdgc = nullptr; break;
        }
    };
    for (int w = 0; w < 6; ++w)
    {
        SCOPED_TRACE(w);
        core->sMainParams.bSpeechenhEnabled = 1;
        core->psSpeechenh = speechenh.get();
        speechenh->bIccEnabled = 1;
        speechenh->psIcc = icc.get();
        icc->psSplitterEq = splitterEq.get();
        splitterEq->psNdgc = ndgc;
        cut(w);
        EXPECT_EQ(interpreter.interpret(get, QString()), QByteArray("Error:Path%Error:Path|"));
    }
    // The hardware-test family off: the self test is not touched.
    core->psHwtest = hwtest.get();
    core->sMainParams.bHwTestEnabled = 0;
    EXPECT_EQ(interpreter.interpret("Set:AlgCore.Speechenh.Icc.startSelftest:SIGNAL|", QString()),
              QByteArray("Info:AlgCore.startSelftest:NOT_ENABLED|"));
    EXPECT_EQ(hwtest->iFrameCounter, -1);
    RemoteCommandInterpreter noCore(nullptr, nullptr);
    EXPECT_EQ(noCore.interpret(get, QString()), QByteArray("Error:Path%Error:Path|"));
    EXPECT_EQ(noCore.interpret("Get:Gui.Pc.startAudioProcessing:SIGNAL|", QString()),
              QByteArray("Info:Gui.Pc.stopAudioProcessing:SIGNAL|"));
    EXPECT_EQ(noCore.interpret("Set:AlgCore.Speechenh.Icc.stopSelftest:SIGNAL|", QString()),
              QByteArray("Info:AlgCore.startSelftest:NOT_ENABLED|"));
}

// With a password (read from the file, blanks and ';' kept by the quotes)
// every connection passes "Pw" before "Get" and "Set" run; the login holds
// for the connection only; the password never reaches the messages.
TEST_F(TcpipTest, PasswordLoginPerConnection)
{
    MessageCapture messages;
    startServer("Tcpip Password = \"s3cret pw;x\"\n");
    ASSERT_TRUE(module->hasPassword());
    const std::vector<std::pair<std::string, std::string>> first = {
        {"Get:Gui.Pc.startAudioProcessing:SIGNAL|", "Error:Login|"},
        {"Pw:wrong%Set:Gui.Pc.stopAudioProcessing:SIGNAL|", "Pw:Failed%Error:Login|"},
        {"Pw:s3cret pw|", "Pw:Failed|"},
        {"Disco%Foo|", "Disconnected%Error:Command|"},
        {"Pw:s3cret pw;x%Get:Gui.Pc.startAudioProcessing:SIGNAL|", "Pw:Success%Info:Gui.Pc.stopAudioProcessing:SIGNAL|"},
        {"Set:Gui.Pc.stopAudioProcessing:SIGNAL|", "Info:Gui.Pc.stopAudioProcessing:SIGNAL|"},
        // A failed "Pw" ends the login.
        {"Pw:S3cret pw;x%Set:Gui.Pc.stopAudioProcessing:SIGNAL|", "Pw:Failed%Error:Login|"},
    };
    {
        RemoteClient client;
        ASSERT_TRUE(client.connectTo(module->getPort())) << client.errors().constData();
        for (const auto& r : first)
        {
            SCOPED_TRACE(r.first);
            EXPECT_EQ(client.send(QByteArray::fromStdString(r.first)).toStdString(), r.second);
        }
        EXPECT_EQ(takePosted(), (std::vector<std::string>{"Tovix.System.Stop"}));
        ASSERT_TRUE(client.close());
    }
    RemoteClient second;
    ASSERT_TRUE(second.connectTo(module->getPort())) << second.errors().constData();
    EXPECT_EQ(second.send("Set:Gui.Pc.startAudioProcessing:SIGNAL|").toStdString(), "Error:Login|");
    EXPECT_TRUE(takePosted().empty());
    // Written back between quotes, read back the same.
    const QString section = module->writeIniSection();
    EXPECT_TRUE(section.contains(QStringLiteral("Tcpip Password          = \"s3cret pw;x\"\r\n")))
        << section.toStdString();
    EXPECT_FALSE(messages.contains("s3cret")) << messages.dump();
    EXPECT_TRUE(messages.contains("TCP/IP connection: Error:Login|", TOVIX_MESSAGE_WARNING)) << messages.dump();
}

// A clock of the message limiter that moves on by two seconds at every
// reading, so that every limited message is written.
std::atomic<int64_t> g_limiterNs{1};
int64_t hurriedLimiterClock()
{
    return g_limiterNs.fetch_add(INT64_C(2000000000)) + INT64_C(2000000000);
}

// After a failed login the server answers that client's address again only
// after a wait that doubles (250 ms, 500 ms, ... at most 4 s) on the test's
// own clock; reconnecting does not end it, a successful login clears it.
// Each failure is logged with the address and the wait, never with what was
// sent; one request tries one password however many "Pw" it holds.
TEST_F(TcpipTest, FailedLoginsMakeTheClientWaitLongerEachTime)
{
    TovixAlgCoreMessageSetClock(&hurriedLimiterClock);
    MessageCapture messages;
    std::atomic<int64_t> nowMs{1000};
    startServer("Tcpip Password = \"good pw\"\n",
                [&] { module->setLoginClock([&nowMs] { return nowMs.load(); }); });
    const QByteArray get = "Get:Gui.Pc.startAudioProcessing:SIGNAL|";
    const QByteArray getReply = "Error:Login|";
    std::unique_ptr<RemoteClient> client(new RemoteClient);
    ASSERT_TRUE(client->connectTo(module->getPort())) << client->errors().constData();
    // A request sent while the client waits is not read until the test's
    // clock has passed its wait; then it is answered.
    auto heldFor = [&](int64_t iWaitMs) {
        const int iHandled = module->requestsHandled();
        const int iPauses = module->pausesAfterFailedLogin();
        EXPECT_TRUE(client->write(get));
        // Two pauses after the write: the server has looked at the client
        // and left its request unread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return module->pausesAfterFailedLogin() >= iPauses + 2; }, 20000));
        nowMs += iWaitMs - 1;
        const int iPausesLater = module->pausesAfterFailedLogin();
        EXPECT_TRUE(QTest::qWaitFor([&] { return module->pausesAfterFailedLogin() >= iPausesLater + 2; }, 20000));
        EXPECT_EQ(module->requestsHandled(), iHandled);
        EXPECT_EQ(client->poll(), QByteArray());
        nowMs += 1;
        EXPECT_EQ(client->read(), getReply);
        EXPECT_EQ(module->requestsHandled(), iHandled + 1);
    };
    const int64_t waits[] = {250, 500, 1000, 2000, 4000, 4000};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // Three passwords in one request: the first is tried, the others
        // fail unchecked (the good one too).
        EXPECT_EQ(client->send("Pw:bad-7Qx" + QByteArray::number(i) + "%Pw:other-9Zk%Pw:good pw|"),
                  QByteArray("Pw:Failed%Pw:Failed%Pw:Failed|"));
        const std::string logged = "TCP/IP server: failed login from 127.0.0.1 (" + std::to_string(i + 1) +
                                   " in a row); it is answered again in " + std::to_string(waits[i]) + " ms.";
        EXPECT_TRUE(QTest::qWaitFor([&] { return messages.contains(logged, TOVIX_MESSAGE_WARNING); }, 20000))
            << messages.dump();
        if (i == 2)
        {
            // A new connection from the same address waits as well.
            ASSERT_TRUE(client->close());
            client.reset(new RemoteClient);
            ASSERT_TRUE(client->connectTo(module->getPort())) << client->errors().constData();
        }
        heldFor(waits[i]);
    }
    // The right password, alone in its request: the client is answered at
    // once from now on, and the next failure starts from 250 ms again.
    EXPECT_EQ(client->send("Pw:good pw%" + get), QByteArray("Pw:Success%Info:Gui.Pc.stopAudioProcessing:SIGNAL|"));
    EXPECT_EQ(client->send("Pw:again-3Vw|"), QByteArray("Pw:Failed|"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return messages.contains(
                "TCP/IP server: failed login from 127.0.0.1 (1 in a row); it is answered again in 250 ms.");
        },
        20000))
        << messages.dump();
    heldFor(250);
    for (const char* secret : {"bad-7Qx", "other-9Zk", "good pw", "again-3Vw"})
        EXPECT_FALSE(messages.contains(secret)) << secret << "\n" << messages.dump();
    module.reset();
    TovixAlgCoreMessageSetClock(nullptr);
}

// Fifty clients that connect and go at once, before a real one: each is
// dropped as soon as it is seen to have gone, and the server never pauses
// while a connection waits, so the real client is served as if they had
// not been there.
TEST_F(TcpipTest, GoneConnectionsDoNotDelayTheNextClient)
{
    startServerKeepingProtocol();
    RemoteClient flood, client;
    ASSERT_TRUE(flood.dead(50, module->getPort())) << flood.errors().constData();
    ASSERT_TRUE(client.connectTo(module->getPort())) << client.errors().constData();
    EXPECT_EQ(client.send("Pw:|").toStdString(), "Pw:Success|");
    EXPECT_EQ(lineCount(QStringLiteral("Client connected")), 51);
    EXPECT_EQ(lineCount(QStringLiteral("Client disconnected")), 50);
    EXPECT_EQ(module->pausedMsWithWork(), 0);
    EXPECT_EQ(module->requestsHandled(), 1);
    module.reset();
}

// Equal texts match, any difference does not; the comparison visits every
// byte of the longer text.
// A reply goes to the send queue as a copy of its bytes: the queue, which
// the GUI thread's notices grow, never shares the buffer of the array the
// server thread's request made (nor a notice's).
TEST_F(TcpipTest, QueuedTextsAreCopiesOfTheirBytes)
{
    module.reset(new TovixConnectionsTcpip(core.get()));
    const QByteArray reply = module->interpreter()->handleRequest("Disco|", QString(), nullptr);
    ASSERT_EQ(reply, QByteArray("Disconnected|"));
    const QByteArray queued = module->queuedText();
    EXPECT_EQ(queued, reply);
    EXPECT_NE(queued.constData(), reply.constData());
    const QByteArray notice = RemoteCommandInterpreter::startedNotification();
    TovixConnectionsTcpip other(core.get());
    other.queueText(notice);
    EXPECT_EQ(other.queuedText(), notice);
    EXPECT_NE(other.queuedText().constData(), notice.constData());
}

TEST(RemoteCommandInterpreterPassword, ComparesWholeTexts)
{
    struct Case
    {
        const char* pcGiven;
        const char* pcExpected;
        bool bMatch;
    } cases[] = {{"", "", true},         {"abc", "abc", true},  {"abc", "abd", false}, {"abc", "ab", false},
                 {"ab", "abc", false},   {"", "a", false},      {"Abc", "abc", false}, {"a b;c", "a b;c", true}};
    for (const Case& c : cases)
        EXPECT_EQ(RemoteCommandInterpreter::passwordMatches(c.pcGiven, c.pcExpected), c.bMatch)
            << c.pcGiven << " / " << c.pcExpected;
}

// A second client waits as the pending connection while the first is
// served; once the first has gone it is accepted, gets what was queued
// meanwhile (a processing notice) and the reply to what it sent while it
// waited.
TEST_F(TcpipTest, SecondClientWaitsForTheFirst)
{
    startServerKeepingProtocol();
    RemoteClient a, b;
    ASSERT_TRUE(a.connectTo(module->getPort())) << a.errors().constData();
    EXPECT_EQ(a.send("Pw:|").toStdString(), "Pw:Success|");
    ASSERT_TRUE(b.connectTo(module->getPort())) << b.errors().constData();
    ASSERT_TRUE(b.write("Disco|"));
    // The first client is still the one served.
    EXPECT_EQ(a.send("Get:Gui.Pc.startAudioProcessing:SIGNAL|").toStdString(),
              "Info:Gui.Pc.stopAudioProcessing:SIGNAL|");
    EXPECT_EQ(lineCount(QStringLiteral("Client connected")), 1);
    ASSERT_TRUE(a.close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineCount(QStringLiteral("Client disconnected")) == 1; }, 20000));
    module->notifyProcessingStarted();
    // The reply to what it sent may come before or after the notice: the
    // server takes the waiting client as soon as the first has gone.
    QByteArray got;
    const QByteArray notice = RemoteCommandInterpreter::startedNotification();
    const QByteArray want = notice + "Disconnected|";
    for (int i = 0; i < 4 && got.size() < want.size(); ++i)
        got += b.read();
    EXPECT_TRUE(got == want || got == "Disconnected|" + notice) << got.constData();
    EXPECT_EQ(lineCount(QStringLiteral("Client connected")), 2);
    // The server thread ends before the lines it reports to.
    module.reset();
}

// Stop, then Start on another port at once: the new thread waits for the
// old one and listens on the new port; "x" as port gives a free port.
TEST_F(TcpipTest, RestartListensOnTheNewPort)
{
    startServer();
    const int iFirst = module->getPort();
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int iSecond = probe.serverPort();
    probe.close();
    module->stopServer();
    EXPECT_FALSE(module->isServerRunning());
    module->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(iSecond));
    module->startServerThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->isListening() && module->getPort() == iSecond; }, 20000));
    EXPECT_NE(iFirst, iSecond);
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(iSecond)) << client.errors().constData();
    EXPECT_EQ(client.send("Pw:|").toStdString(), "Pw:Success|");
    ASSERT_TRUE(client.close());

    module->stopServer();
    module->setServerAddress(QStringLiteral("127.0.0.1"), QStringLiteral("x"));
    module->startServerThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->isListening(); }, 20000));
    EXPECT_GT(module->getPort(), 0);
    RemoteClient third;
    ASSERT_TRUE(third.connectTo(module->getPort())) << third.errors().constData();
    EXPECT_EQ(third.send("Disco|").toStdString(), "Disconnected|");
}

// A port that is taken, and an address off the loopback interface without
// a password: the listen is refused at level 3, the thread ends, the state
// signal says so, and a later start works.
TEST_F(TcpipTest, RefusedListensShowAsNotRunning)
{
    module.reset(new TovixConnectionsTcpip(core.get()));
    std::mutex statesMutex;
    std::vector<bool> states;
    QObject::connect(module.get(), &TovixConnectionsTcpip::serverStateChanged, module.get(),
                     [&](bool bListening, QString) {
                         std::lock_guard<std::mutex> lock(statesMutex);
                         states.push_back(bListening);
                     },
                     Qt::DirectConnection);
    auto firstState = [&](bool* pbState) {
        std::lock_guard<std::mutex> lock(statesMutex);
        if (states.empty())
            return false;
        *pbState = states.front();
        return true;
    };
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    struct Case
    {
        QString address;
        QString port;
        std::string message;
    } cases[] = {{QStringLiteral("127.0.0.1"), QString::number(taken.serverPort()), "couldn't start listening"},
                 {QStringLiteral("0.0.0.0"), QStringLiteral("0"), "needs a password"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        MessageCapture messages;
        {
            std::lock_guard<std::mutex> lock(statesMutex);
            states.clear();
        }
        module->setServerAddress(c.address, c.port);
        module->startServerThread();
        bool bState = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return firstState(&bState); }, 20000));
        EXPECT_FALSE(bState);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !module->isServerRunning() && module->isFinished(); }, 20000));
        EXPECT_FALSE(module->isListening());
        EXPECT_TRUE(messages.contains("TCP/IP server couldn't start listening!", TOVIX_MESSAGE_ERROR))
            << messages.dump();
        EXPECT_TRUE(messages.contains(c.message)) << messages.dump();
    }
    // With a password the server listens on every interface.
    ASSERT_TRUE(module->setPassword(QStringLiteral("pw")));
    module->setServerAddress(QStringLiteral("0.0.0.0"), QStringLiteral("0"));
    module->startServerThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->isListening(); }, 20000));
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(module->getPort())) << client.errors().constData();
    EXPECT_EQ(client.send("Get:Gui.Pc.startAudioProcessing:SIGNAL|").toStdString(), "Error:Login|");
    // The server thread ends before the states it reports to.
    module.reset();
}

// Passwords the file cannot keep are refused without showing them.
TEST_F(TcpipTest, UnkeepablePasswordsAreRefused)
{
    module.reset(new TovixConnectionsTcpip(core.get()));
    MessageCapture messages;
    for (const char* pc : {"a%b", "a\"b", "a\nb", "a\rb"})
    {
        EXPECT_FALSE(module->setPassword(QString::fromLatin1(pc)));
        EXPECT_FALSE(module->hasPassword());
    }
    EXPECT_FALSE(module->setPassword(QString(TovixConnectionsTcpip::PASSWORD_MAX_BYTES + 1, QLatin1Char('p'))));
    EXPECT_EQ(messages.count("TCP/IP server: a password", TOVIX_MESSAGE_WARNING), 5) << messages.dump();
    EXPECT_FALSE(messages.contains("a%b")) << messages.dump();
}

// The section as written, read back by a new module and written again: the
// same text; the defaults when the file has none.
TEST_F(TcpipTest, SectionReadsBackToTheSameText)
{
    module.reset(new TovixConnectionsTcpip(core.get()));
    EXPECT_EQ(module->writeIniSection().toStdString(),
              "%-----------------------------------------------------------------------------------------------------------------\r\n"
              "% TCP/IP module settings\r\n"
              "%-----------------------------------------------------------------------------------------------------------------\r\n"
              "Tcpip ActiveOnStartup   = false\r\n"
              "Tcpip Address           = 127.0.0.1\r\n"
              "Tcpip Port              = 9876\r\n"
              "Tcpip Password          = \"\"\r\n"
              "\r\n");
    module.reset();
    writeConfigFile("connections.ini", "Tcpip Address = 127.0.0.2\nTcpip Port = 4321\nTcpip Password = a b;c\n"
                                       "TcpipActiveOnStartup = false\n");
    module.reset(new TovixConnectionsTcpip(core.get()));
    EXPECT_EQ(module->getPort(), 4321);
    EXPECT_EQ(module->getAddressText(), QStringLiteral("127.0.0.2"));
    const QString text = module->writeIniSection();
    // Unquoted, the reader dropped the blank and ended the value at ';'.
    EXPECT_TRUE(text.contains(QStringLiteral("Tcpip Password          = \"ab\"\r\n"))) << text.toStdString();
    module.reset();
    writeConfigFile("connections.ini", text.toStdString());
    module.reset(new TovixConnectionsTcpip(core.get()));
    EXPECT_EQ(module->writeIniSection(), text);
    // A port outside 0..65535 keeps the default, with a warning.
    module.reset();
    MessageCapture messages;
    writeConfigFile("connections.ini", "Tcpip Port = 70000\n");
    module.reset(new TovixConnectionsTcpip(core.get()));
    EXPECT_EQ(module->getPort(), 9876);
    EXPECT_TRUE(messages.contains("70000", TOVIX_MESSAGE_WARNING)) << messages.dump();
}

// A password whose line holds a carriage return cannot be written back: it
// is not used (no password), with a warning that does not show it, and the
// section reads back to itself.
TEST_F(TcpipTest, APasswordTheFileCannotKeepIsNotUsedAndNotShown)
{
    writeConfigFile("connections.ini", "Tcpip Password = \"s3cr\"\x1a" "et\rpw\nTcpip Port = 4322\n");
    MessageCapture messages;
    module.reset(new TovixConnectionsTcpip(core.get()));
    EXPECT_FALSE(module->hasPassword());
    EXPECT_EQ(module->getPort(), 4322);
    EXPECT_TRUE(messages.contains("Tcpip Password holds a character a configuration file cannot keep",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
    EXPECT_FALSE(messages.contains("s3cr")) << messages.dump();
    const QString text = module->writeIniSection();
    module.reset();
    writeConfigFile("connections.ini", text.toStdString());
    module.reset(new TovixConnectionsTcpip(core.get()));
    EXPECT_EQ(module->writeIniSection(), text);
}

// A server switched on in the file listens on the configured address and
// port from construction on.
TEST_F(TcpipTest, ActiveOnStartupListensAtOnce)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int iPort = probe.serverPort();
    probe.close();
    writeConfigFile("connections.ini", "Tcpip ActiveOnStartup = true\nTcpip Port = " + std::to_string(iPort) + "\n");
    module.reset(new TovixConnectionsTcpip(core.get()));
    EXPECT_TRUE(module->isServerRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->isListening(); }, 20000));
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(iPort)) << client.errors().constData();
    EXPECT_EQ(client.send("Disco|").toStdString(), "Disconnected|");
}

// A client thread sends mapping writes and reads, correction reads and
// self-test commands as fast as the server takes them, while this thread
// queues processing notices, a processing thread runs NDGC frames and reads
// the self-test counter, and a tab thread calls the setter too.  Every reply
// comes back whole and in order, and every notice queued while the client
// was there reaches it (checked under the thread sanitizer).
TEST_F(TcpipTest, ClientHammersWhileNoticesQueueAndFramesRun)
{
    makeNdgc();
    core->sMainParams.bHwTestEnabled = 1;
    core->psHwtest = hwtest.get();
    startServer();
    const int iPort = module->getPort();
    const std::string M = kMappingPath, G = kCorrectionPath;
    const QByteArray request = QByteArray::fromStdString(
        "Set:" + M + ":T_FLOAT[2][1][2][4]:1/-40/0.01/0.02,6/-20_2/-40,7/-20%Get:" + M + ":T_FLOAT%Get:" + G +
        ":T_FLOAT%Set:AlgCore.Speechenh.Icc.startSelftest:SIGNAL%Get:AlgCore.Speechenh.Icc.stopSelftest:SIGNAL|");
    const int kRequests = 8;
    std::atomic<bool> bConnected{false}, bClientDone{false}, bStop{false};
    std::atomic<int> iGoodReplies{0}, iNotices{0}, iSent{0};
    const QByteArray notice = RemoteCommandInterpreter::startedNotification();
    std::thread client([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(iPort));
        if (!socket.waitForConnected(20000))
        {
            bClientDone = true;
            return;
        }
        bConnected = true;
        QByteArray pending;
        // Splits what came into '|'-ended texts; counts notices and replies.
        auto drain = [&](bool bWantReply) {
            for (;;)
            {
                const int iBar = pending.indexOf('|');
                if (iBar >= 0)
                {
                    const QByteArray text = pending.left(iBar + 1);
                    pending.remove(0, iBar + 1);
                    if (text == notice)
                        ++iNotices;
                    else
                    {
                        if (text.startsWith("Info:" + QByteArray::fromStdString(M) + ":T_FLOAT[2][1][2][4]") &&
                            text.contains("%Info:AlgCore.startSelftest:SIGNAL%Info:AlgCore.startSelftest:SIGNAL|"))
                            ++iGoodReplies;
                        return true;
                    }
                    continue;
                }
                if (!bWantReply && socket.bytesAvailable() == 0)
                    return false;
                if (!socket.waitForReadyRead(20000))
                    return false;
                pending += socket.readAll();
            }
        };
        // At least kRequests, and on until notices came between them (the
        // server answers faster than this thread's notices may start).
        for (int i = 0; i < kRequests || (iNotices.load() == 0 && i < 100000); ++i)
        {
            socket.write(request);
            socket.waitForBytesWritten(20000);
            ++iSent;
            if (!drain(true))
                break;
        }
        bClientDone = true;
        // The last round trip after the notices ended: everything queued
        // before it has come.
        while (!bStop)
            std::this_thread::yield();
        socket.write("Disco|");
        socket.waitForBytesWritten(20000);
        drain(true);
        socket.disconnectFromHost();
    });
    std::atomic<int> iFrames{0};
    std::thread processing([&] {
        std::vector<std::vector<T_FLOAT>> mic(2, std::vector<T_FLOAT>(113, 0.01f));
        T_FLOAT* ppfMic[2] = {mic[0].data(), mic[1].data()};
        std::vector<tTovixAlgCoreComplex> music(113, tTovixAlgCoreComplex{0.1f, 0.0f});
        tTovixAlgCoreComplex* ppcMusic[1] = {music.data()};
        std::vector<std::vector<T_FLOAT>> gain(4, std::vector<T_FLOAT>(113, 0.0f));
        T_FLOAT* apfSlots[4] = {gain[0].data(), gain[1].data(), gain[2].data(), gain[3].data()};
        T_FLOAT** appfSeats[2] = {&apfSlots[0], &apfSlots[2]};
        T_FLOAT*** pppfRows[1] = {appfSeats};
        T_FLOAT fAverage = 0.0f;
        while (!bClientDone)
        {
            TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(ndgc, ppfMic, ppcMusic, pppfRows, &fAverage);
            ++iFrames;
            EXPECT_TRUE(std::isfinite(fAverage));
            (void)TovixAlgCoreFieldLoad(&hwtest->iFrameCounter);
            (void)core->bRun.load();
        }
    });
    // A tab's changes, one per 64 frames of the processing (a person does
    // not outpace the frames; a tighter loop would only starve the
    // builders' turn).
    std::thread tab([&] {
        int iLast = 0;
        for (int i = 0; !bClientDone; ++i)
        {
            const int iNow = iFrames.load();
            if (iNow - iLast < 64)
            {
                std::this_thread::yield();
                continue;
            }
            iLast = iNow;
            TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ndgc, 0, float(i % 10), 0, 1, 1, 0, 0, 1);
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bConnected.load() || bClientDone.load(); }, 20000));
    // Up to 20 notices ahead of the client's replies, so the queue is fed
    // all along without growing without bound.
    int iQueued = 0;
    while (!bClientDone)
    {
        if (iQueued < (iGoodReplies.load() + 1) * 20)
        {
            module->notifyProcessingStarted();
            ++iQueued;
        }
        else
            std::this_thread::yield();
    }
    bStop = true;
    client.join();
    processing.join();
    tab.join();
    EXPECT_GE(iSent.load(), kRequests);
    EXPECT_EQ(iGoodReplies.load(), iSent.load());
    EXPECT_EQ(iNotices.load(), iQueued);
    EXPECT_GT(iQueued, 0);
}

}  // namespace tcpip_loopback_test
