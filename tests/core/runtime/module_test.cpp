#include "core/runtime/module.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "module_chain_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace core_runtime_module_test {

namespace
{

std::string pathOf(const tTovixAlgCoreMemManagement* psMem)
{
    char pc[TOVIX_TEXT_SIZE];
    TovixAlgCoreMemmanGetModulePath(psMem, pc, sizeof(pc));
    return pc;
}

}  // namespace

TEST_F(ModuleChainTest, InitCreatesContextStructAndProfiler)
{
    MessageCapture capture;
    tTestModule64* psGain = nullptr;
    ASSERT_EQ(ModuleChain::initModule(&psGain, chain.psIcc->psMemManagement, chain.psIcc->psProfiler, "Gain", "Gain",
                                      128, 48000.0f),
              0);
    EXPECT_TRUE(capture.contains("Init: Tovix.Algcore.Speechenh.Icc.Gain", TOVIX_MESSAGE_DEBUG));
    EXPECT_EQ(pathOf(psGain->psMemManagement), "Tovix.Algcore.Speechenh.Icc.Gain");
    // The zeroed struct is a block named by the key in the module's own context.
    EXPECT_STREQ(TovixAlgCoreMemmanGetVariableName(psGain->psMemManagement, psGain), "Gain");
    EXPECT_EQ(psGain->pcPayload[0], 0);
    EXPECT_EQ(psGain->psProfiler->iFramePeriod, 2667);
    EXPECT_EQ(psGain->psProfiler->psParent, chain.psIcc->psProfiler);
    EXPECT_STREQ(psGain->psProfiler->pcName, "Gain");

    MessageCapture freeing;
    EXPECT_EQ(ModuleChain::freeModule(&psGain), 0);
    EXPECT_TRUE(freeing.contains("Deinit: Tovix.Algcore.Speechenh.Icc.Gain", TOVIX_MESSAGE_DEBUG));
    EXPECT_EQ(freeing.count("", TOVIX_MESSAGE_ERROR) + freeing.count("", TOVIX_MESSAGE_WARNING), 0) << freeing.dump();
    EXPECT_EQ(chain.psIcc->psMemManagement->psNext, nullptr);
    EXPECT_EQ(chain.psIcc->psProfiler->psNext, nullptr);
}

TEST_F(ModuleChainTest, InitNamedOverridesKeyAndSuffixesName)
{
    struct Case
    {
        const char* pcOverride;
        const char* pcSuffix;
        const char* pcPath;
        const char* pcName;
    };
    const Case cases[] = {
        {"", "", "Tovix.Algcore.Speechenh.Icc.Gain", "Gain"},
        {nullptr, nullptr, "Tovix.Algcore.Speechenh.Icc.Gain", "Gain"},
        {"", "left", "Tovix.Algcore.Speechenh.Icc.Gain", "Gain (left)"},
        {"Mic2", "", "Tovix.Algcore.Speechenh.Icc.Mic2", "Gain"},
        {"Mic2", "right", "Tovix.Algcore.Speechenh.Icc.Mic2", "Gain (right)"},
    };
    for (const Case& c : cases)
    {
        tTestModule64* ps = nullptr;
        tTovixAlgCoreMemManagement* psMem = nullptr;
        tTovixAlgCoreProfiler* psProfiler = nullptr;
        ASSERT_EQ(TovixAlgCoreModuleInitNamed(&ps, &psMem, chain.psIcc->psMemManagement, &psProfiler,
                                              chain.psIcc->psProfiler, 64, "Gain", "Gain", 64, 44100.0f,
                                              c.pcOverride, c.pcSuffix),
                  0);
        EXPECT_EQ(pathOf(psMem), c.pcPath);
        EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(psMem), c.pcName);
        EXPECT_STREQ(psProfiler->pcDescription, c.pcName);
        EXPECT_EQ(TovixAlgCoreModuleDeinit(&ps, 64, psMem, psProfiler), 0);
        EXPECT_EQ(ps, nullptr);
    }
}

TEST_F(ModuleChainTest, ModuleWithoutOwnContextOrProfiler)
{
    tTovixAlgCoreMemManagement* psIcc = chain.psIcc->psMemManagement;
    const int iOwn0 = psIcc->iOwnBytes;
    MessageCapture capture;
    tTestModule64* ps = nullptr;
    ASSERT_EQ(TovixAlgCoreModuleInit(&ps, nullptr, psIcc, nullptr, nullptr, 64, "Stateless", "Stateless", 64,
                                     44100.0f),
              0);
    EXPECT_EQ(capture.count("Init:"), 0);
    EXPECT_EQ(psIcc->iOwnBytes, iOwn0 + TovixAlgCoreMemmanComputeBlockSize(64, 0, nullptr));
    EXPECT_EQ(psIcc->psNext, nullptr);
    // Freed without naming a context: only the struct goes, and Icc's
    // records and counters follow.
    EXPECT_EQ(TovixAlgCoreModuleDeinit(&ps, 64, nullptr, nullptr), 0);
    EXPECT_EQ(ps, nullptr);
    EXPECT_EQ(psIcc->iOwnBytes, iOwn0);
    EXPECT_STREQ(TovixAlgCoreMemmanGetVariableName(psIcc, psIcc->psAllocList->pvData), "psProfiler");
    EXPECT_EQ(capture.count("Deinit:"), 0);

    // No context at all: only the struct is freed.
    ASSERT_EQ(TovixAlgCoreModuleInit(&ps, nullptr, nullptr, nullptr, nullptr, 64, "psLoose", "Loose", 64, 44100.0f),
              0);
    EXPECT_EQ(TovixAlgCoreModuleDeinit(&ps, 64, nullptr, nullptr), 0);
    EXPECT_EQ(ps, nullptr);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
}

TEST_F(ModuleChainTest, FailedInitsReportTheirCause)
{
    MessageCapture capture;
    tTestModule64* ps = nullptr;
    // The context cannot be created (key too long).
    const std::string sLong(300, 'k');
    EXPECT_EQ(ModuleChain::initModule(&ps, chain.psIcc->psMemManagement, chain.psIcc->psProfiler, sLong.c_str(), "X"),
              -1);
    EXPECT_EQ(ps, nullptr);
    // The profiler record cannot be created: the context stays, and the
    // parent's teardown reports and frees it.
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    EXPECT_EQ(TovixAlgCoreModuleInit(&ps, &psMem, chain.psIcc->psMemManagement, &psProfiler, chain.psIcc->psProfiler,
                                     64, "Broken", "Broken module", 0, 44100.0f),
              -1);
    EXPECT_EQ(psProfiler, nullptr);
    ASSERT_NE(psMem, nullptr);
    MessageCapture teardown;
    EXPECT_EQ(ModuleChain::freeModule(&chain.psIcc), 0);
    EXPECT_TRUE(teardown.contains(
        "The module Broken module (Tovix.Algcore.Speechenh.Icc.Broken) has not been de-initialized!"));
}

TEST_F(ModuleChainTest, NoOpAndFree64)
{
    EXPECT_EQ(TovixAlgCoreNoOp(), 0);
    int (*pfReset)(void*) = &TovixAlgCoreNoOp;
    EXPECT_EQ(pfReset(chain.psIcc), 0);
    // Free64 reads context and profiler from the struct's second and third fields.
    EXPECT_EQ(TovixAlgCoreModuleFree64(chain.psIcc), 0);
    chain.psIcc = nullptr;
    EXPECT_EQ(chain.psSpeechenh->psMemManagement->psNext, nullptr);
    EXPECT_EQ(chain.psSpeechenh->psProfiler->psNext, nullptr);
}

TEST(ModuleFramework, FrameCounterWrapsAtTwoToTheThirty)
{
    TovixAlgCoreSetFrameClock(64, 44100.0f);
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    EXPECT_EQ(psGlobals->iFrameCounterLimit, 1073741824);
    EXPECT_EQ(TovixAlgCoreGetFrameCounter(), 0);
    for (int i = 0; i < 689; i++)
        TovixAlgCoreAdvanceFrameCounter();
    EXPECT_EQ(TovixAlgCoreGetFrameCounter(), 689);
    EXPECT_NEAR(TovixAlgCoreGetTimeSinceReset(), 689.0 * 64.0 / 44100.0, 1e-4);

    psGlobals->iFrameCounter.store(1073741822);
    EXPECT_EQ(TovixAlgCoreAdvanceFrameCounter(), 1073741823);
    const float fBefore = TovixAlgCoreGetTimeSinceReset();
    EXPECT_NEAR(fBefore, 1073741823.0 * 64.0 / 44100.0, 1e-6 * 1073741823.0 * 64.0 / 44100.0);
    EXPECT_EQ(TovixAlgCoreAdvanceFrameCounter(), 0);
    EXPECT_EQ(TovixAlgCoreGetFrameCounter(), 0);
    EXPECT_FLOAT_EQ(TovixAlgCoreGetTimeSinceReset(), 0.0f);
    EXPECT_EQ(TovixAlgCoreAdvanceFrameCounter(), 1);

    TovixAlgCoreResetFrameCounter();
    EXPECT_EQ(TovixAlgCoreGetFrameCounter(), 0);
}

TEST(ModuleFramework, EveryInitFailsWithMemoryManagementOff)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreResmanGetSettings()->bMemmanEnabled = 0;
    ModuleChain chain;
    EXPECT_EQ(chain.build(), -1);
    EXPECT_EQ(chain.psRoot, nullptr);
    tTestModule64* ps = nullptr;
    tTovixAlgCoreMemManagement sFake{};
    EXPECT_EQ(ModuleChain::initModule(&ps, &sFake, nullptr, "Algcore", "Algorithmic core"), -1);
    EXPECT_EQ(ps, nullptr);
    EXPECT_EQ(chain.teardown(), 0);
    TovixAlgCoreResmanSetDefaults();
}

}  // namespace core_runtime_module_test
