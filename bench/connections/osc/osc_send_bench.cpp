// Cost of one gain command of the OSC mixer control (the bank and gain
// datagrams the sound card's analog gain control sends per input channel
// and frame) to a loopback receiver, tracing off: the connection's
// messages encoded once with their float patched, against building and
// encoding two fresh messages per call and formatting the trace text, the
// plain way.  Both send through the same kind of non-blocking socket, in
// alternating rounds of one run; the receiver drains in between.  Target:
// under 10 us per call.
//
//   ./build-bench/bench/bench_connections_osc

#include "connections/osc/osc_connection.h"
#include "connections/osc/osc_packet.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// A receiver on 127.0.0.1 that is drained without waiting.
struct OscBenchReceiver
{
    int iSocket = -1;
    int iPort = 0;
    OscBenchReceiver()
    {
        iSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a;
        std::memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int iBuffer = 8 << 20;
        ::setsockopt(iSocket, SOL_SOCKET, SO_RCVBUF, &iBuffer, sizeof iBuffer);
        ::bind(iSocket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(iSocket, reinterpret_cast<sockaddr*>(&a), &n);
        iPort = ntohs(a.sin_port);
    }
    ~OscBenchReceiver() { ::close(iSocket); }
    void drain()
    {
        char ac[256];
        while (::recv(iSocket, ac, sizeof ac, MSG_DONTWAIT) > 0)
        {
        }
    }
};

// The connection, configured to send to the receiver.
struct OscBenchSetup
{
    QTemporaryDir dir;
    char acFolder[512];
    char* pcPrevious;
    tTovixAlgCoreMemManagement* psRoot;
    OscBenchReceiver receiver;
    std::unique_ptr<TovixConnectionsOSC> osc;
    OscBenchSetup()
    {
        std::snprintf(acFolder, sizeof acFolder, "%s/", dir.path().toUtf8().constData());
        pcPrevious = TovixAlgCoreGetGlobals()->pcConfigPath;
        TovixAlgCoreGetGlobals()->pcConfigPath = acFolder;
        std::FILE* f = std::fopen((std::string(acFolder) + "connections.ini").c_str(), "w");
        std::fprintf(f, "OSC pcIP = 127.0.0.1\nOSC iPort = %d\n", receiver.iPort);
        std::fclose(f);
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Tovix");
        osc.reset(new TovixConnectionsOSC(nullptr, psRoot, QStringLiteral("connections.ini")));
    }
    ~OscBenchSetup()
    {
        osc.reset();
        TovixAlgCoreMemmanDeinit(psRoot);
        TovixAlgCoreGetGlobals()->pcConfigPath = pcPrevious;
    }
};

// The plain way: two fresh messages per call, each encoded and its trace
// text formatted, sent through the same port.
void plainSendGain(OSCPort* pPort, int iChannel, float fGainDb)
{
    OSCMessage bank(QStringLiteral("/setBankStart"));
    bank.addArgument(QVariant(static_cast<float>(iChannel)));
    OSCMessage gain(QStringLiteral("/2/gain"));
    gain.addArgument(QVariant(fGainDb / 65.0f));
    for (OSCMessage* m : {&bank, &gain})
    {
        const QByteArray bytes = m->toByteArray();
        const QString trace = QStringLiteral("Writing OSC packet: %1 to %2 port %3")
                                  .arg(QString::fromLatin1(bytes.toPercentEncoding()), pPort->address().toString())
                                  .arg(pPort->port());
        benchmark::DoNotOptimize(trace);
        pPort->sendBytes(bytes.constData(), bytes.size());
    }
}

const int kCallsPerRound = 2000;

void BM_SendGainAlternating(benchmark::State& state)
{
    OscBenchSetup s;
    const bool bEncodedOnce = state.range(0) == 0;
    int iChannel = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerRound; i++)
        {
            const float fGainDb = static_cast<float>(i % 130) * 0.5f;
            if (bEncodedOnce)
                s.osc->sendGain(iChannel, fGainDb);
            else
                plainSendGain(s.osc->oscPort(), iChannel, fGainDb);
            iChannel = (iChannel + 1) & 7;
        }
        state.PauseTiming();
        s.receiver.drain();
        state.ResumeTiming();
    }
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(kCallsPerRound),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["dropped"] = s.osc->oscPort()->droppedCount();
}

}  // namespace

// Arg 0: encoded once (the connection); 1: fresh messages with the trace
// text.  Repetitions interleave the two.
BENCHMARK(BM_SendGainAlternating)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
