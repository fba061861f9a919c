#ifndef TOVIX_TESTS_CORE_RUNTIME_MODULE_CHAIN_FIXTURE_H
#define TOVIX_TESTS_CORE_RUNTIME_MODULE_CHAIN_FIXTURE_H

// A small module tree built with the module framework, the way the start-up
// sequence and the family tops build it:
//   root context "Tovix" ("ToVIX") with the root profiler record,
//   Algcore -> Speechenh -> Icc, each a 64-byte module with its own context
//   and profiler record.
// Tests allocate in the contexts, break things, and check the reports.

#include <gtest/gtest.h>

#include "core/runtime/memman.h"
#include "core/runtime/module.h"
#include "core/runtime/profiler.h"

// A 64-byte module struct: bActive, context, profiler record, payload.
typedef struct tTestModule64
{
    unsigned char bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    char pcPayload[40];
} tTestModule64;
static_assert(sizeof(tTestModule64) == 64, "test module must be a 64-byte module");

struct ModuleChain
{
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    tTestModule64* psAlgcore = nullptr;
    tTestModule64* psSpeechenh = nullptr;
    tTestModule64* psIcc = nullptr;

    // Builds the whole chain; 0 on success, else the first failing init's result.
    int build(int iFrameShift = 64, float fSampleRate = 44100.0f);
    // One module under a parent module (or under the root when psParent is null).
    static int initModule(tTestModule64** ppsModule, tTovixAlgCoreMemManagement* psParentMem,
                          tTovixAlgCoreProfiler* psParentProfiler, const char* pcKey, const char* pcLongName,
                          int iFrameShift = 64, float fSampleRate = 44100.0f);
    static int freeModule(tTestModule64** ppsModule);
    // Frees what is left, innermost first, then the root.  Returns the root
    // teardown's result.
    int teardown();
};

class ModuleChainTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    ModuleChain chain;
};

#endif
