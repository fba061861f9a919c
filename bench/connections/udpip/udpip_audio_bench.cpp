// Processor time of the UDP/IP audio stream module's thread while it
// streams 735 datagrams/s each way (60 frames of 2 channels at 44.1 kHz, 512
// bytes) on loopback: a sender thread paces the peer's datagrams and plays
// the processing side (writes the uplink ring, drains the downlink ring).
// The module's thread time comes from /proc (thread "UDP/IP audio"); its
// fair peer is a plain blocking receive-and-send loop doing the same socket
// work, measured alternately in the same run.  Counters: cpu_percent of
// one core, and datagrams received.
//
//   ./build/bench/bench_connections_udpip --benchmark_min_time=1x

#include "connections/common/ringbuffer.h"
#include "connections/common/ringbuffer_multichannel.h"
#include "connections/udpip/udpip_audio.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Loads one receiving thread with paced datagrams and takes its share of a core from the processor
// time read out of /proc before and after the load, divided by the wall time between. Both
// benchmarks share pacedSend for the load and threadCpu for the readings, so they differ in the
// thread under test and in the work done each period. Sockets are bound to port 0, and boundPort
// tells the other side which port to use. In the module's benchmark the ini file has to be closed
// before the config is loaded, and the module has to be receiving before its thread is looked up
// by name.
const int kRate = 735;       // datagrams per second
// /proc counts in clock ticks, usually 100 per second; one tick of 10 ms in 10 s is 0.1 % of a
// core, so a shorter run would give a coarser cpu_percent.
const int kSeconds = 10;     // per measurement
const int kFrames = 60;

double clockTicks() { return static_cast<double>(sysconf(_SC_CLK_TCK)); }

// utime + stime of a thread of this process, in seconds (-1: not found).
double threadCpu(pid_t tid)
{
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The thread name stands in parentheses and may itself hold spaces, as "UDP/IP audio" does, so
    // counting fields from the start of the line would go wrong. The search is for the last ')'.
    const size_t close = s.rfind(')');
    // A thread that has ended has no stat file, the string stays empty, and this is where -1 comes
    // from.
    if (close == std::string::npos)
        return -1.0;
    std::vector<std::string> fields;
    std::string word;
    // Skips ") " so that the state letter becomes fields[0]; field 14 is then index 11 and field
    // 15 index 12. The loop runs one past the last character so that the final word is pushed too.
    for (size_t i = close + 2; i <= s.size(); i++)
        if (i == s.size() || s[i] == ' ')
        {
            fields.push_back(word);
            word.clear();
        }
        else
            word += s[i];
    // Fields after the name start at "state" (field 3): utime is 14, stime 15.
    return fields.size() > 13 ? (std::stod(fields[11]) + std::stod(fields[12])) / clockTicks() : -1.0;
}

pid_t threadNamed(const char* pcName)
{
    DIR* d = opendir("/proc/self/task");
    pid_t found = -1;
    // With no directory the condition is null at once and the result stays -1. The scan does not
    // stop at a match, so of several threads with the same name the last one listed is returned.
    while (dirent* e = d != nullptr ? readdir(d) : nullptr)
    {
        if (e->d_name[0] == '.')
            continue;
        // The kernel keeps at most 15 characters of a thread name; the 12 of "UDP/IP audio" fit,
        // so the whole name can be compared.
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string comm;
        std::getline(f, comm);
        if (comm == pcName)
            found = static_cast<pid_t>(std::stol(e->d_name));
    }
    if (d != nullptr)
        closedir(d);
    return found;
}

// Port 0 lets the kernel choose a free port; boundPort reads it back.
int udpSocket(int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

int boundPort(int fd)
{
    sockaddr_in a = {};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

std::string datagram(int counter)
{
    std::string d(512, '\0');
    // Eight 32-bit words in host byte order make a 32-byte header with the frame count in word 3
    // and the counter in word 6. The 480 bytes left stay zero, which is 60 frames x 2 channels x 4
    // bytes.
    const int32_t h[8] = {0x42424242, 1, 2, kFrames, 0, 0, counter, 0};
    std::memcpy(&d[0], h, sizeof h);
    return d;
}

// Sends kRate datagrams per second to the port for kSeconds; each period
// also calls the side's work (ring traffic).
template <typename Work>
void pacedSend(int fd, int port, std::atomic<bool>& stop, Work work)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    // Integer division gives 1360544 ns, so 735 periods fall only 160 ns short of a second.
    const long periodNs = 1000000000L / kRate;
    for (int i = 0; i < kRate * kSeconds && !stop.load(); i++)
    {
        // The counter starts at 1 and wraps within 1024 values: i = 1022 sends 1023, i = 1023
        // sends 0.
        const std::string d = datagram((i + 1) % 1024);
        sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        work();
        // The deadline advances from the previous deadline, not from the current time, so the time
        // spent in sendto and work does not add up to a slower rate. After a late period the sleep
        // returns at once until the schedule is caught up.
        next.tv_nsec += periodNs;
        if (next.tv_nsec >= 1000000000L)
        {
            next.tv_nsec -= 1000000000L;
            next.tv_sec++;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

void BM_ModuleThreadAt735DatagramsPerSecond(benchmark::State& state)
{
    QTemporaryDir dir;
    // The globals keep a pointer to this buffer, not to the temporary QString data. The trailing
    // slash is needed because file names are appended directly.
    static char folder[512];
    std::snprintf(folder, sizeof folder, "%s/", dir.path().toUtf8().constData());
    char* pcPrevious = TovixAlgCoreGetGlobals()->pcConfigPath;
    TovixAlgCoreGetGlobals()->pcConfigPath = folder;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Tovix");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "Tovix", 64, 44100.0f);
    for (auto _ : state)
    {
        const int peer = udpSocket(0);
        const int listen = udpSocket(0);
        const int portIn = boundPort(listen);
        // This socket only serves to find a free port number; it is closed so that the module can
        // take the port.
        close(listen);
        std::FILE* f = std::fopen((std::string(folder) + "connections.ini").c_str(), "w");
        // PortOut is the peer's own port, so what the module sends arrives on the socket that
        // pacedSend sends from and the work below drains.
        std::fprintf(f, "Udpipaudio RemoteAddress = 127.0.0.1\nUdpipaudio PortIn = %d\nUdpipaudio PortOut = %d\n"
                        "Udpipaudio EnabledPacketLossAnalytics = true\n",
                     portIn, boundPort(peer));
        std::fclose(f);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
        TovixConnectionsUdpipAudio m(psRoot, psProfiler, psList, kFrames, 44100.0f);
        TovixAlgCoreConfigFree(psList);
        m.setAddressAndPorts("127.0.0.1", QString::number(boundPort(peer)), QString::number(portIn));
        m.startThread();
        // Start-up has to be over before the thread is looked up and its first processor time is
        // taken.
        while (!m.isReceiving())
            std::this_thread::yield();
        const pid_t tid = threadNamed("UDP/IP audio");
        std::vector<std::vector<float>> rows(2, std::vector<float>(kFrames, 0.25f));
        std::vector<float*> p = {rows[0].data(), rows[1].data()};
        std::vector<std::vector<float>> in(2, std::vector<float>(kFrames));
        std::vector<float*> q = {in[0].data(), in[1].data()};
        std::atomic<bool> stop{false};
        const double cpu0 = threadCpu(tid);
        timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        pacedSend(peer, portIn, stop, [&] {
            // One block goes into the uplink ring per period, while the downlink ring is read
            // until it has nothing more to give.
            TovixConnectionsCommonRingbuffer::write(m.uplinkTime(), p.data(), 0);
            while (TovixConnectionsCommonRingbufferMultichannel::read(m.downlinkTime(), q.data(), 0))
            {
            }
            // The module's datagrams to the peer are read and dropped.
            char buf[600];
            // MSG_DONTWAIT ends the loop when the queue is empty; a blocking recv would hold up
            // the pacing.
            while (recv(peer, buf, sizeof buf, MSG_DONTWAIT) > 0)
            {
            }
        });
        clock_gettime(CLOCK_MONOTONIC, &t1);
        const double cpu1 = threadCpu(tid);
        const double wall = static_cast<double>(t1.tv_sec - t0.tv_sec) + 1e-9 * static_cast<double>(t1.tv_nsec - t0.tv_nsec);
        // For example, 0.05 s of processor time in 10 s of wall time gives 0.5.
        state.counters["cpu_percent"] = 100.0 * (cpu1 - cpu0) / wall;
        state.counters["received"] = static_cast<double>(m.receiver().iAccepted.load());
        state.counters["sent"] = static_cast<double>(m.datagramsSent());
        state.counters["lost"] = static_cast<double>(m.receiver().iLostPackets.load());
        m.stopThread();
        // The thread must have finished before m goes out of scope at the end of the iteration.
        m.wait();
        close(peer);
    }
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    // The folder is deleted with dir on return, so the global must not keep pointing to its name.
    TovixAlgCoreGetGlobals()->pcConfigPath = pcPrevious;
}

// The peer: one thread that blocks in recv and answers every datagram with
// one of the same size, the least any receiver of this stream does.
void BM_PlainBlockingLoopAt735DatagramsPerSecond(benchmark::State& state)
{
    for (auto _ : state)
    {
        const int sender = udpSocket(0);
        const int receiver = udpSocket(0);
        const int port = boundPort(receiver);
        timeval tv = {0, 100000};
        // The 100 ms timeout lets the loop look at stop again after the last datagram; without it
        // recv would block for good and join would hang.
        setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::atomic<bool> stop{false};
        std::atomic<pid_t> tid{-1};
        std::atomic<long> received{0};
        std::thread loop([&] {
            // /proc lists threads by kernel id, which std::thread does not provide, so the thread
            // reports its own. The -1 it replaces is what the main thread waits on.
            tid.store(static_cast<pid_t>(gettid()));
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<uint16_t>(boundPort(sender)));
            char buf[600];
            while (!stop.load())
                if (recv(receiver, buf, sizeof buf, 0) > 0)
                {
                    received.fetch_add(1);
                    sendto(receiver, buf, 512, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                }
        });
        while (tid.load() < 0)
            std::this_thread::yield();
        const double cpu0 = threadCpu(tid.load());
        timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        pacedSend(sender, port, stop, [&] {
            char buf[600];
            while (recv(sender, buf, sizeof buf, MSG_DONTWAIT) > 0)
            {
            }
        });
        clock_gettime(CLOCK_MONOTONIC, &t1);
        // Read before the thread is stopped, because its /proc entry disappears when it ends.
        const double cpu1 = threadCpu(tid.load());
        stop.store(true);
        loop.join();
        const double wall = static_cast<double>(t1.tv_sec - t0.tv_sec) + 1e-9 * static_cast<double>(t1.tv_nsec - t0.tv_nsec);
        state.counters["cpu_percent"] = 100.0 * (cpu1 - cpu0) / wall;
        state.counters["received"] = static_cast<double>(received.load());
        close(sender);
        close(receiver);
    }
}

}  // namespace

// Alternating, one measurement each per repetition.
BENCHMARK(BM_ModuleThreadAt735DatagramsPerSecond)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
// One iteration already lasts ten seconds. Real time is reported because the calling thread sleeps
// through most of it.
BENCHMARK(BM_PlainBlockingLoopAt735DatagramsPerSecond)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
