#ifndef TOVIX_TESTS_CORE_FIXTURE_H
#define TOVIX_TESTS_CORE_FIXTURE_H

// A real core for tests above the core: under a root memory context "Tovix"
// with its root profiler record, reading its configuration from a temporary
// folder.  Header only: only the programs that include it link the core top.

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TestCore
{
public:
    // Writes the configuration files (name, text) into the folder and
    // initialises the core there; false when something failed.
    bool start(const std::vector<std::pair<std::string, std::string>>& files)
    {
        if (!m_dir.isValid())
            return false;
        folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(folder));
        for (const auto& f : files)
            writeFileBytes(folder + f.first, f.second);
        m_previousGlobals = TovixAlgCoreGetGlobals();
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psRootProfiler = psRoot ? TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f) : nullptr;
        if (!psRootProfiler)
            return false;
        core.reset(new tTovixAlgCore());
        TovixAlgCoreInit(core.get(), psRoot, psRootProfiler);
        return core->iInitResult == 0;
    }

    ~TestCore()
    {
        if (core)
            TovixAlgCoreFree(core.get());
        if (psRootProfiler)
            TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        if (psRoot)
            TovixAlgCoreMemmanDeinit(psRoot);
        // The core's record dies here: the previous globals return before
        // the configuration folder is restored.
        if (core)
            TovixAlgCoreSetGlobals(m_previousGlobals == &core->sGlobals ? nullptr : m_previousGlobals);
        m_config.reset();
    }

    std::string folder;  // ends with "/"
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::unique_ptr<tTovixAlgCore> core;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreGlobals* m_previousGlobals = nullptr;
};

#endif
