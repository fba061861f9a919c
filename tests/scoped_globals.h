#ifndef TOVIX_TESTS_SCOPED_GLOBALS_H
#define TOVIX_TESTS_SCOPED_GLOBALS_H

// Globals of one test whose configuration and recordings folders are both
// the given folder; installed for the object's lifetime.

#include "core/runtime/globals.h"

#include <cstdio>
#include <string>

struct ScopedGlobals
{
    explicit ScopedGlobals(const std::string& folder)
    {
        std::snprintf(config, sizeof config, "%s", folder.c_str());
        std::snprintf(rec, sizeof rec, "%s", folder.c_str());
        g.pcConfigPath = config;
        g.pcRecordingsPath = rec;
        previous = TovixAlgCoreGetGlobals();
        TovixAlgCoreSetGlobals(&g);
    }
    ~ScopedGlobals() { TovixAlgCoreSetGlobals(previous == &g ? nullptr : previous); }
    ScopedGlobals(const ScopedGlobals&) = delete;
    ScopedGlobals& operator=(const ScopedGlobals&) = delete;
    tTovixAlgCoreGlobals g{};
    char config[256];
    char rec[256];
    tTovixAlgCoreGlobals* previous;
};

#endif
