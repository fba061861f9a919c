/*
 * Readers reach the current record through one atomic pointer; storing null brings back the static
 * default, so the path getter need only check the path itself.
 */
#include "core/runtime/globals.h"

namespace {

tTovixAlgCoreGlobals g_defaultGlobals{};
std::atomic<tTovixAlgCoreGlobals*> g_globals{&g_defaultGlobals};

} // namespace

tTovixAlgCoreGlobals* TovixAlgCoreGetGlobals()
{
    return g_globals.load(std::memory_order_acquire);
}

void TovixAlgCoreSetGlobals(tTovixAlgCoreGlobals* psGlobals)
{
    g_globals.store(psGlobals ? psGlobals : &g_defaultGlobals, std::memory_order_release);
}

const char* TovixAlgCoreGetConfigPath()
{
    const char* path = TovixAlgCoreGetGlobals()->pcConfigPath;
    return path ? path : "";
}
