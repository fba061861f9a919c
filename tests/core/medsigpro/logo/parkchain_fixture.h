/*
 * Builds a memory root, a profiler on it and globals tied to a temporary folder before each test;
 * a derived fixture runs this SetUp first and this TearDown last, after freeing what it made on
 * root.
 */
#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_LOGO_PARKCHAIN_FIXTURE_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_LOGO_PARKCHAIN_FIXTURE_H
// A memory root, a profiler and a temporary configuration folder for the
// modules of the Parkinson chain.

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

class ParkChainFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // path() ends without a slash, and names are appended directly: folder + "a.ini".
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
    }
    void TearDown() override
    {
        // The profiler was made on root, so it goes while root still exists.
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        globals.reset();
    }
    void write(const std::string& name, const std::string& text) { writeFileBytes(folder + name, text); }
    // Runs a reference script of this folder with /usr/bin/python3.
    std::string python(const char* pcScript, const std::string& args)
    {
        const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + pcScript);
        // EXPECT, since ASSERT cannot be used in a function returning a value; the run goes on
        // after a failure.
        EXPECT_FALSE(script.empty()) << pcScript;
        return runPythonScript(script, folder + pcScript, args);
    }

    // Declared first, so destroyed last; its destructor deletes the folder and its files.
    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedGlobals> globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
};

#endif
