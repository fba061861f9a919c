#ifndef TOVIX_BENCH_IO_IO_BENCH_CORE_H
#define TOVIX_BENCH_IO_IO_BENCH_CORE_H

// The core that the I/O benchmarks run their devices around: the
// application object the devices' Qt parts need, a root memory context and
// profiler, and the core record with its globals, taken down in the reverse
// order and the previous globals restored.

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"

#include <QCoreApplication>

#include <memory>

class IoBenchCore
{
public:
    // configPath: the configuration folder (ends with "/"), kept alive by
    // the caller for the core's lifetime.
    explicit IoBenchCore(char* configPath)
    {
        static int argc = 1;
        static char name[] = "bench_io";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
        (void)app;
        TovixAlgCoreGetGlobals()->pcConfigPath = configPath;
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        core.reset(new tTovixAlgCore());
        m_psPreviousGlobals = TovixAlgCoreGetGlobals();
        TovixAlgCoreInit(core.get(), psRoot, psProfiler);
        TovixAlgCoreGetGlobals()->pcConfigPath = configPath;  // the core's own record from here on
    }
    ~IoBenchCore()
    {
        TovixAlgCoreFree(core.get());
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        TovixAlgCoreSetGlobals(m_psPreviousGlobals == &core->sGlobals ? nullptr : m_psPreviousGlobals);
    }
    IoBenchCore(const IoBenchCore&) = delete;
    IoBenchCore& operator=(const IoBenchCore&) = delete;

    bool ok() const { return core->iInitResult == 0; }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    std::unique_ptr<tTovixAlgCore> core;

private:
    tTovixAlgCoreGlobals* m_psPreviousGlobals = nullptr;
};

#endif
