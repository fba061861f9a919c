// The sound card with eight inputs on a JACK dummy server for ten seconds of
// the card (6891 buffers of 64 samples at 44.1 kHz), the analog gain control
// on for every input and its gains going to the mixer through the OSC
// connection (a loopback receiver drains them), beside the same card with
// the gain control off, alternately in one run.
//
// Reported per run: the card's xruns (buffers the driver flagged as late or
// lost) and the datagrams per buffer.  The server is the one named in
// JACK_DEFAULT_SERVER, started before the program with eight capture
// channels, for example:
//   jackd --no-realtime --name tovix_bench -d dummy -r 44100 -p 256 -C 8 -P 2

#include "io_bench_core.h"

#include "connections/manager/connections.h"
#include "connections/serial/serial_ports.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"
#include "io/io_manager.h"
#include "io/io_osc_mixer_control.h"
#include "io/io_portaudio.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <pa_jack.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

const long long kTenSecondsOfBuffers = 10 * 44100 / 64 + 1;

void oscBenchWrite(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr)
    {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

void cardBenchmark(benchmark::State& state, bool bGainControl)
{
    const char* pcServer = std::getenv("JACK_DEFAULT_SERVER");
    if (pcServer == nullptr || pcServer[0] == '\0')
    {
        state.SkipWithError("JACK_DEFAULT_SERVER names no JACK dummy server with eight inputs");
        return;
    }
    setenv("JACK_NO_START_SERVER", "1", 1);

    const int iSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (iSocket < 0 || ::bind(iSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(iSocket, reinterpret_cast<sockaddr*>(&a), &n) != 0)
    {
        state.SkipWithError("no loopback receiver");
        return;
    }

    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    static char configPath[512];
    std::snprintf(configPath, sizeof configPath, "%s", folder.c_str());
    oscBenchWrite(folder + "parameters.ini", "fSampleRate = 44100\niFrameshift = 64\niNumAudioIn = 8\n"
                                             "iNumHeadphoneOut = 2\n");
    std::string io = "eMasterIOType = PA\nbFileEnabled = false\nPA pcAudioDriver = JACK\n";
    if (bGainControl)
    {
        io += "PA bAnalogGainControlEnabled = true\nPAAagc bActive = true\nPAAagc fTimeNoAction = 0\n";
        for (int c = 0; c < 8; c++)
            io += "PAAagc pbChannelActiveCh" + std::to_string(c) + " = true\n";
    }
    oscBenchWrite(folder + "io.ini", io);
    oscBenchWrite(folder + "connections.ini", "bOscEnabled = true\nOSC pcIP = 127.0.0.1\nOSC iPort = " +
                                                  std::to_string(ntohs(a.sin_port)) +
                                                  "\nOSC SupportedDevices = \"system\"\n");

    IoBenchCore bench(configPath);
    {
        TovixSerialPortList noPorts;
        TovixConnections connections(bench.psRoot, bench.psProfiler, nullptr, 64, 44100.0f, &noPorts);
        std::unique_ptr<IOOscMixerControl> mixer(IOOscMixerControl::fromConnections(&connections));
        PaJack_SetClientName("tovix_bench_card");
        IOManager manager(bench.psRoot, bench.psProfiler, bench.core.get(), nullptr, false);
        manager.setSoundcardMixerControl(mixer.get());
        const IOPortaudio* pa = nullptr;
        if (bench.ok() && mixer != nullptr && manager.init() == 0)
            pa = dynamic_cast<const IOPortaudio*>(manager.master());
        if (pa == nullptr || pa->iNumInputs != 8 || pa->bAnalogGainControlEnabled != (bGainControl ? 1 : 0))
        {
            state.SkipWithError("set-up failed (a JACK dummy server with eight inputs?)");
        }
        else
        {
            manager.setPlotterEnabled(false);
            manager.startIOs();
            char acBuffer[256];
            long long iDatagrams = 0, iBuffers = 0, iXruns = 0;
            for (auto _ : state)
            {
                const long long c0 = pa->callbackCount();
                const long long x0 = pa->xrunCount();
                pollfd p = {iSocket, POLLIN, 0};
                while (pa->callbackCount() < c0 + kTenSecondsOfBuffers)
                    if (::poll(&p, 1, 100) > 0 && ::recv(iSocket, acBuffer, sizeof acBuffer, 0) > 0)
                        iDatagrams++;
                iBuffers += pa->callbackCount() - c0;
                iXruns += pa->xrunCount() - x0;
            }
            state.counters["xruns"] = static_cast<double>(iXruns);
            state.counters["buffers"] = static_cast<double>(iBuffers);
            state.counters["datagrams/buffer"] = static_cast<double>(iDatagrams) / static_cast<double>(iBuffers);
        }
    }
    ::close(iSocket);
}

void BM_EightInputCardGainControlToOsc(benchmark::State& state)
{
    cardBenchmark(state, true);
}

void BM_EightInputCardGainControlOff(benchmark::State& state)
{
    cardBenchmark(state, false);
}

}  // namespace

// One iteration is ten seconds of the card; alternately, twice each.
BENCHMARK(BM_EightInputCardGainControlToOsc)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EightInputCardGainControlOff)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EightInputCardGainControlToOsc)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_EightInputCardGainControlOff)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
