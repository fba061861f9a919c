// Processor time and threads of sixteen magnetometer sensors (eight of each
// kind) with open lines on pseudo-terminals, idle and while a device thread
// sends each sensor 200 answer lines a second (data and value lines).  The
// fair peer does the same parsing with one plain thread per line that waits
// in poll() and cuts lines itself; both are measured alternately in one run.
// Counters: cpu_percent of one core for all line threads together (the
// process's time less the device thread's), and the threads the sensors
// add (the peer has one per line).
//
//   ./build-bench/bench/bench_connections_quspinopm --benchmark_min_time=1x

#include "connections/quspinopm/quspin_lines.h"
#include "connections/quspinopm/quspin_sensor.h"
#include "connections/quspinopm/quspinopm.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

const int kSensors = 16;
const int kPerKind = 8;
const int kSeconds = 5;

double cpuOf(int who)
{
    rusage u;
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int threadCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task"))
    {
        while (const dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

struct Lines
{
    int master[kSensors];
    int slave[kSensors];
    std::string path[kSensors];
    Lines()
    {
        for (int k = 0; k < kSensors; k++)
        {
            char name[256] = {};
            openpty(&master[k], &slave[k], name, nullptr, nullptr);
            termios t;
            tcgetattr(slave[k], &t);
            cfmakeraw(&t);
            tcsetattr(slave[k], TCSANOW, &t);
            fcntl(master[k], F_SETFL, fcntl(master[k], F_GETFL) | O_NONBLOCK);
            path[k] = name;
        }
    }
    ~Lines()
    {
        for (int k = 0; k < kSensors; k++)
        {
            close(master[k]);
            close(slave[k]);
        }
    }
};

// Sends iRate lines a second to every line for kSeconds (0: only waits);
// returns the device thread's own processor time.
double device(const Lines& lines, int iRate)
{
    const double t0 = cpuOf(RUSAGE_THREAD);
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const int iPasses = iRate > 0 ? iRate * kSeconds : 1;
    const long periodNs = iRate > 0 ? 1000000000L / iRate : 1000000000L * kSeconds;
    for (int i = 0; i < iPasses; i++)
    {
        for (int k = 0; k < kSensors && iRate > 0; k++)
        {
            const char* pc = k < kPerKind ? (i % 2 ? "!8388708\r\n" : "~x932800\r\n") : "!60000@0.5^12\r\n";
            (void)!write(lines.master[k], pc, std::strlen(pc));
        }
        next.tv_nsec += periodNs % 1000000000L;
        next.tv_sec += periodNs / 1000000000L;
        if (next.tv_nsec >= 1000000000L)
        {
            next.tv_nsec -= 1000000000L;
            next.tv_sec++;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    return cpuOf(RUSAGE_THREAD) - t0;
}

// The fair peer: a thread per line, poll(), read, cut at line feeds, parse.
void peerLine(int fd, bool bQzfm, const std::atomic<bool>* pStop)
{
    tTovixQzfmLineState z;
    tTovixQtfmLineState t;
    std::string pending;
    while (!pStop->load())
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[512];
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r <= 0)
            continue;
        pending.append(buf, static_cast<size_t>(r));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos)
        {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            const QString q = QString::fromStdString(line);
            if (bQzfm)
                TovixQzfmParseLine(q, &z);
            else
                TovixQtfmParseLine(q, &t);
        }
    }
}

void BM_SixteenSensors(benchmark::State& state)
{
    const int iRate = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    static char folder[512];
    std::snprintf(folder, sizeof folder, "%s/", dir.path().toUtf8().constData());
    TovixAlgCoreGetGlobals()->pcConfigPath = folder;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Tovix");
    Lines lines;
    std::string ini = "iNumberOfQzfmSensors = 8\niNumberOfQtfmSensors = 8\n";
    for (int k = 0; k < kSensors; k++)
    {
        const std::string name = std::string(k < kPerKind ? "QzfmSerialModule" : "QtfmSerialModule") +
                                 std::to_string(k % kPerKind);
        ini += name + "SerialPort = \"" + lines.path[k] + "\"\n";
    }
    std::FILE* f = std::fopen((std::string(folder) + "connections.ini").c_str(), "w");
    std::fputs(ini.c_str(), f);
    std::fclose(f);
    for (auto _ : state)
    {
        // The sensor modules.
        {
            const int iBefore = threadCount();
            TovixConnectionsQuspinopm m(psRoot);
            state.counters["threads_module"] = threadCount() - iBefore;
            std::atomic<int> iOpen{0};
            for (int k = 0; k < kSensors; k++)
            {
                TovixConnectionsQuspinSensor* p = k < kPerKind ? static_cast<TovixConnectionsQuspinSensor*>(m.qzfmSensor(k))
                                                               : m.qtfmSensor(k - kPerKind);
                QObject::connect(p, &TovixConnectionsQuspinSensor::sensorConnectionStatusChanged, p,
                                 [&iOpen](bool b, int) { iOpen += b ? 1 : -1; }, Qt::DirectConnection);
                p->connectSensor(QString::fromStdString(lines.path[k]));
            }
            while (iOpen.load() < kSensors)
                std::this_thread::yield();
            const double c0 = cpuOf(RUSAGE_SELF);
            const double w0 = now();
            double dDevice = 0.0;
            std::thread d([&] { dDevice = device(lines, iRate); });
            d.join();
            state.counters["cpu_percent_module"] = 100.0 * (cpuOf(RUSAGE_SELF) - c0 - dDevice) / (now() - w0);
        }
        // The fair peer.
        {
            std::atomic<bool> bStop{false};
            // One thread per line by construction.
            std::vector<std::thread> peers;
            std::vector<int> fds;
            for (int k = 0; k < kSensors; k++)
            {
                fds.push_back(open(lines.path[k].c_str(), O_RDWR | O_NOCTTY));
                peers.emplace_back(peerLine, fds.back(), k < kPerKind, &bStop);
            }
            const double c0 = cpuOf(RUSAGE_SELF);
            const double w0 = now();
            double dDevice = 0.0;
            std::thread d([&] { dDevice = device(lines, iRate); });
            d.join();
            state.counters["cpu_percent_peer"] = 100.0 * (cpuOf(RUSAGE_SELF) - c0 - dDevice) / (now() - w0);
            bStop = true;
            for (std::thread& t : peers)
                t.join();
            for (int fd : fds)
                close(fd);
        }
    }
    TovixAlgCoreMemmanDeinit(psRoot);
}

} // namespace

BENCHMARK(BM_SixteenSensors)->Arg(0)->Arg(200)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);
