// Main of the plotter benchmarks: the widget benchmarks need an application
// object (the offscreen platform without a display).  It lives on this
// stack, so it ends before the process's static objects and Qt's own global
// objects are destroyed; one created on first use and held in a static ended
// after them and crashed the exit.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
