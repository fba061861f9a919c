// One way to be born and to die: a module type creates the struct with its
// head filled, allocates its listed arrays and releases exactly those again,
// also after a failure half way.

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace
{

struct tKitModule
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_INT iLength;
    T_FLOAT** ppfRing;     // [max(channels, 1)][iLength + iFrameshift]
    T_INT* piIndex;        // [max(channels, 1)]
    T_INT iNumStates;
    T_FLOAT*** pppfState;  // [iNumStates][2][2], managed
};

// No profiler field and no rate: the head is filled as far as it exists.
struct tKitPlain
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_INT iNumChannels;
};

// Switches of its own instead of bActive; rows of different lengths and a
// table of pointers to sub-modules.
struct tKitShapes
{
    T_BOOL bActiveUp;
    tTovixAlgCoreMemManagement* psMemManagement;
    T_INT iNumBands;
    T_INT* piLengths;        // [iNumBands]
    T_FLOAT** ppfBands;      // [iNumBands][max(piLengths[b], 1)], managed
    T_INT iNumRows;
    tKitPlain*** pppsItems;  // [iNumRows][2] pointers
};

const tTovixAlgCoreModuleArray kShapeArrays[] = {
    TOVIX_MODULE_ARRAY(tKitShapes, piLengths, ps->iNumBands),
    TOVIX_MODULE_ARRAY_ROWS_MANAGED(tKitShapes, ppfBands, ps->iNumBands, TovixAlgCoreAtLeastOne(ps->piLengths[row])),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tKitShapes, pppsItems, ps->iNumRows, 2),
};
const tTovixAlgCoreModuleType kShapesType =
    TOVIX_MODULE_TYPE(tKitShapes, "Shapes", "Shapes", TOVIX_MODULE_PROFILER_NONE, kShapeArrays,
                      TOVIX_MODULE_COUNT(kShapeArrays), nullptr, 0);

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tKitModule, ppfRing, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iLength + ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tKitModule, piIndex, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY_MANAGED(tKitModule, pppfState, ps->iNumStates, 2, 2),
};

tTovixAlgCoreModuleType kitType(int iProfiling)
{
    return TOVIX_MODULE_TYPE(tKitModule, "Kit", "Kit module", iProfiling, kArrays, TOVIX_MODULE_COUNT(kArrays),
                             nullptr, 0);
}

class ModuleTypeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
        ASSERT_NE(psRootProfiler, nullptr);
    }
    void TearDown() override
    {
        MessageCapture capture;
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

}  // namespace

TEST_F(ModuleTypeTest, CreateFillsTheHeadAndDestroyReleasesEveryArray)
{
    const tTovixAlgCoreModuleType type = kitType(TOVIX_MODULE_PROFILER_ALWAYS);
    tKitModule* ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, 64, 48000.0f, "Kit2", "left");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_NE(ps->psMemManagement, nullptr);
    EXPECT_NE(ps->psProfiler, nullptr);
    EXPECT_EQ(ps->iFrameshift, 64);
    EXPECT_EQ(ps->fSampleRate, 48000.0f);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Kit2");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(ps->psMemManagement), "Kit module (left)");

    ps->iNumChannels = 0;  // arrays still get one row
    ps->iLength = 100;
    ASSERT_EQ(TovixAlgCoreModuleAllocArrays(&type, ps), 0);
    ASSERT_NE(ps->ppfRing, nullptr);
    ASSERT_NE(ps->piIndex, nullptr);
    EXPECT_EQ(ps->pppfState, nullptr);  // managed: left to the module
    ps->ppfRing[0][163] = 1.0f;         // last sample of the one row
    EXPECT_STREQ(TovixAlgCoreMemmanGetVariableName(ps->psMemManagement, ps->ppfRing), "ppfRing");
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(ps->psMemManagement, false), 0);
    // Every array goes with its module: the context teardown would report
    // any left-over block as a leak (checked in TearDown).
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&type, ps), 0);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
    EXPECT_TRUE(capture.contains("Deinit: Tovix.Kit2", TOVIX_MESSAGE_DEBUG));
}

TEST_F(ModuleTypeTest, ManagedArraysAreResizedByNameAndReleasedByDestroy)
{
    const tTovixAlgCoreModuleType type = kitType(TOVIX_MODULE_PROFILER_NONE);
    tKitModule* ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, 32, 16000.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psProfiler, nullptr);
    ps->iNumChannels = 3;
    ps->iLength = 8;
    ps->iNumStates = 3;
    ASSERT_EQ(TovixAlgCoreModuleAllocArrays(&type, ps), 0);
    ASSERT_EQ(TovixAlgCoreModuleAllocArray(&type, ps, "pppfState"), 0);
    ps->pppfState[2][1][1] = 5.0f;
    // Resize: release with the old shape, change it, allocate again.
    TovixAlgCoreModuleFreeArray(&type, ps, "pppfState");
    EXPECT_EQ(ps->pppfState, nullptr);
    ps->iNumStates = 5;
    ASSERT_EQ(TovixAlgCoreModuleAllocArray(&type, ps, "pppfState"), 0);
    EXPECT_EQ(ps->pppfState[4][1][1], 0.0f);  // zeroed
    EXPECT_EQ(TovixAlgCoreModuleAllocArray(&type, ps, "pfNoSuchArray"), -1);
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(ps->psMemManagement, false), 0);
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&type, ps), 0);
}

TEST_F(ModuleTypeTest, AFailedAllocationHalfWayLeavesNothingBehindAfterDestroy)
{
    const tTovixAlgCoreModuleType type = kitType(TOVIX_MODULE_PROFILER_UNDER_PARENT);
    tKitModule* ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    ps->iNumChannels = 2;
    ps->iLength = 1 << 30;  // ring rows beyond the allocator's limit
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreModuleAllocArrays(&type, ps), 1);
    EXPECT_EQ(ps->ppfRing, nullptr);
    EXPECT_EQ(ps->piIndex, nullptr);  // not reached
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&type, ps), 0);
}

TEST_F(ModuleTypeTest, ProfilerRecordsFollowTheTypesPolicy)
{
    struct Case
    {
        int iProfiling;
        bool bParent;
        bool bRecord;
    };
    const Case cases[] = {
        {TOVIX_MODULE_PROFILER_NONE, true, false},          {TOVIX_MODULE_PROFILER_NONE, false, false},
        {TOVIX_MODULE_PROFILER_ALWAYS, true, true},         {TOVIX_MODULE_PROFILER_ALWAYS, false, true},
        {TOVIX_MODULE_PROFILER_UNDER_PARENT, true, true},   {TOVIX_MODULE_PROFILER_UNDER_PARENT, false, false},
    };
    for (const Case& c : cases)
    {
        const tTovixAlgCoreModuleType type = kitType(c.iProfiling);
        tKitModule* ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, c.bParent ? psRootProfiler : nullptr,
                                                              64, 44100.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psProfiler != nullptr, c.bRecord) << c.iProfiling << " " << c.bParent;
        EXPECT_EQ(TovixAlgCoreModuleDestroy(&type, ps), 0);
    }

    // A struct without a profiler field never gets one.
    static const tTovixAlgCoreModuleType plain =
        TOVIX_MODULE_TYPE(tKitPlain, "Plain", "Plain", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);
    tKitPlain* psPlain = TovixAlgCoreModuleCreate<tKitPlain>(&plain, psRoot, psRootProfiler, 64, 44100.0f);
    ASSERT_NE(psPlain, nullptr);
    EXPECT_EQ(psPlain->bActive, 1);
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&plain, psPlain), 0);
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&plain, nullptr), 0);
}

TEST_F(ModuleTypeTest, RowsOfTheirOwnLengthAndTablesOfPointersAreReleasedAsAllocated)
{
    tKitShapes* ps = TovixAlgCoreModuleCreate<tKitShapes>(&kShapesType, psRoot, nullptr, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActiveUp, 0);  // not a head field
    ps->iNumBands = 3;
    ps->iNumRows = 4;
    ASSERT_EQ(TovixAlgCoreModuleAllocArrays(&kShapesType, ps), 0);
    EXPECT_EQ(ps->ppfBands, nullptr);  // managed: the lengths are not known yet
    ASSERT_NE(ps->pppsItems, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(ps->pppsItems[r][c], nullptr);
    tKitPlain sItem{};
    ps->pppsItems[3][1] = &sItem;  // the last element holds a whole pointer (guards checked below)
    const int piLengths[3] = {5, 0, 17};
    for (int b = 0; b < 3; ++b)
        ps->piLengths[b] = piLengths[b];
    ASSERT_EQ(TovixAlgCoreModuleAllocArray(&kShapesType, ps, "ppfBands"), 0);
    // Each row has its own length (an empty band still one element); writing
    // the last element of each must leave every guard intact.
    for (int b = 0; b < 3; ++b)
        ps->ppfBands[b][TovixAlgCoreAtLeastOne(piLengths[b]) - 1] = 1.0f;
    EXPECT_STREQ(TovixAlgCoreMemmanGetVariableName(ps->psMemManagement, ps->ppfBands[2]), "ppfBands");
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(ps->psMemManagement, false), 0);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&kShapesType, ps), 0);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();

    // A row beyond the allocator's limit: the rows before it and the table
    // are released by Destroy all the same.
    ps = TovixAlgCoreModuleCreate<tKitShapes>(&kShapesType, psRoot, nullptr, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    ps->iNumBands = 3;
    ASSERT_EQ(TovixAlgCoreModuleAllocArrays(&kShapesType, ps), 0);
    ps->piLengths[0] = 4;
    ps->piLengths[1] = 1 << 30;
    ps->piLengths[2] = 4;
    EXPECT_EQ(TovixAlgCoreModuleAllocArray(&kShapesType, ps, "ppfBands"), 1);
    ASSERT_NE(ps->ppfBands, nullptr);
    EXPECT_NE(ps->ppfBands[0], nullptr);
    EXPECT_EQ(ps->ppfBands[1], nullptr);
    EXPECT_EQ(ps->ppfBands[2], nullptr);
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&kShapesType, ps), 0);
}

// A module whose profiler record refuses the frameshift or rate is not
// created, and its half-made context goes with it: the parent's teardown
// (TearDown) finds nothing left to report.
TEST_F(ModuleTypeTest, CreateRefusedByTheProfilerLeavesNoContextBehind)
{
    const tTovixAlgCoreModuleType type = kitType(TOVIX_MODULE_PROFILER_ALWAYS);
    const struct
    {
        int iFrameshift;
        float fSampleRate;
    } cases[] = {{0, 48000.0f}, {64, 0.0f}, {-1, -1.0f}};
    for (const auto& c : cases)
    {
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, c.iFrameshift, c.fSampleRate,
                                                       "Refused"),
                  nullptr)
            << c.iFrameshift << " " << c.fSampleRate;
        EXPECT_TRUE(capture.contains("Deinit: Tovix.Refused", TOVIX_MESSAGE_DEBUG)) << capture.dump();
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
    }
    // The key is free again for a module that is created.
    tKitModule* ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, 64, 48000.0f, "Refused");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&type, ps), 0);
}

namespace
{

// A block the module hands to its processing thread: sized by its own fields.
struct tKitSet
{
    T_INT iNumSections;
    T_INT iNumChannels;
    T_FLOAT** ppfCoeffs;    // [iNumSections][3]
    T_FLOAT*** pppfState;   // [iNumChannels][iNumSections][2]
    T_FLOAT* pfScratch;     // managed: the set's owner allocates it later
    T_INT piRowLength[3];
    T_FLOAT** ppfRows;      // [3][piRowLength[r]], managed; no row where the length is 0
};
const tTovixAlgCoreModuleArray kSetArrays[] = {
    TOVIX_MODULE_ARRAY(tKitSet, ppfCoeffs, ps->iNumSections, 3),
    TOVIX_MODULE_ARRAY(tKitSet, pppfState, ps->iNumChannels, ps->iNumSections, 2),
    TOVIX_MODULE_ARRAY_MANAGED(tKitSet, pfScratch, ps->iNumSections),
    TOVIX_MODULE_ARRAY_ROWS_MANAGED(tKitSet, ppfRows, 3, ps->piRowLength[row]),
};
const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE(tKitSet, "psKitSet", kSetArrays);

}  // namespace

TEST_F(ModuleTypeTest, RecordsAreSizedByTheirOwnFieldsAndReleasedWhole)
{
    const tTovixAlgCoreModuleType type = kitType(TOVIX_MODULE_PROFILER_NONE);
    tKitModule* ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, 32, 16000.0f);
    ASSERT_NE(ps, nullptr);
    struct Case
    {
        int iSections;
        int iChannels;
        bool bCreated;
    };
    const Case cases[] = {{4, 2, true}, {1, 1, true}, {2, 1 << 30, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iChannels);
        MessageCapture capture;
        tKitSet* psSet = TovixAlgCoreRecordCreate<tKitSet>(&kSetType, ps->psMemManagement, [&](tKitSet* p) {
            p->iNumSections = c.iSections;
            p->iNumChannels = c.iChannels;
        });
        ASSERT_EQ(psSet != nullptr, c.bCreated);
        if (psSet != nullptr)
        {
            EXPECT_STREQ(TovixAlgCoreMemmanGetVariableName(ps->psMemManagement, psSet), "psKitSet");
            EXPECT_EQ(psSet->pfScratch, nullptr);
            psSet->ppfCoeffs[c.iSections - 1][2] = 1.0f;
            psSet->pppfState[c.iChannels - 1][c.iSections - 1][1] = 2.0f;
            EXPECT_EQ(psSet->ppfRows, nullptr);
            psSet->piRowLength[0] = c.iSections;
            psSet->piRowLength[2] = 5;
            ASSERT_EQ(TovixAlgCoreRecordAllocArray(&kSetType, psSet, "ppfRows", ps->psMemManagement), 0);
            EXPECT_EQ(TovixAlgCoreRecordAllocArray(&kSetType, psSet, "ppfNone", ps->psMemManagement), -1);
            ASSERT_NE(psSet->ppfRows[0], nullptr);
            EXPECT_EQ(psSet->ppfRows[1], nullptr);
            psSet->ppfRows[2][4] = 3.0f;
            ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&psSet->pfScratch, c.iSections, static_cast<int>(sizeof(T_FLOAT)),
                                                "pfScratch", ps->psMemManagement),
                      0);
            EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(ps->psMemManagement, false), 0);
            TovixAlgCoreRecordFree(&kSetType, &psSet, ps->psMemManagement);
            EXPECT_EQ(psSet, nullptr);
        }
    }
    TovixAlgCoreRecordFree(&kSetType, nullptr, ps->psMemManagement);
    // A block left over by a record would be reported as a leak here.
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&type, ps), 0);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

TEST_F(ModuleTypeTest, AllocArraysOrDestroyEndsTheModuleOnlyWhenAnArrayCannotBeHad)
{
    const tTovixAlgCoreModuleType type = kitType(TOVIX_MODULE_PROFILER_UNDER_PARENT);
    tKitModule* ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, 64, 44100.0f, "Fits");
    ASSERT_NE(ps, nullptr);
    ps->iNumChannels = 2;
    ps->iLength = 16;
    ASSERT_EQ(TovixAlgCoreModuleAllocArraysOrDestroy(&type, ps), 0);
    ps->ppfRing[1][79] = 1.0f;
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&type, ps), 0);

    ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, 64, 44100.0f, "TooLong");
    ASSERT_NE(ps, nullptr);
    ps->iNumChannels = 2;
    ps->iLength = 1 << 30;  // ring rows beyond the allocator's limit
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreModuleAllocArraysOrDestroy(&type, ps), 1);
    // The module and its context are gone (a leak would show in TearDown).
    EXPECT_TRUE(capture.contains("Deinit: Tovix.TooLong", TOVIX_MESSAGE_DEBUG)) << capture.dump();
}

namespace
{

// Free functions of a child that count their calls; a child whose
// iNumChannels is negative cannot be freed (its value is the error).
int g_iChildFrees = 0;
int freeKitChild(tKitPlain* ps)
{
    ++g_iChildFrees;
    return ps->iNumChannels < 0 ? -ps->iNumChannels : 0;
}

}  // namespace

TEST_F(ModuleTypeTest, ChildrenAreFreedInOrderUntilOneFailsAndAFailedOneStays)
{
    tKitPlain sFreeable{};
    tKitPlain sStuck{};
    sStuck.iNumChannels = -7;
    struct Case
    {
        tKitPlain* psChild;
        int iResult;      // of the free
        bool bNullAfter;  // the owner's pointer
        int iFrees;       // calls of the child's free
    };
    const Case cases[] = {
        {nullptr, 0, true, 0},
        {&sFreeable, 0, true, 1},
        {&sStuck, 7, false, 1},
    };
    for (const Case& c : cases)
    {
        tKitPlain* psChild = c.psChild;
        g_iChildFrees = 0;
        EXPECT_EQ(TovixAlgCoreModuleFreeChild(&psChild, freeKitChild), c.iResult);
        EXPECT_EQ(psChild == nullptr, c.bNullAfter);
        EXPECT_EQ(g_iChildFrees, c.iFrees);
    }

    // A parent's chain: the stuck child ends it, the ones after it stay.
    tKitPlain* apsChildren[] = {&sFreeable, nullptr, &sStuck, &sFreeable};
    int iResult = 0;
    g_iChildFrees = 0;
    for (tKitPlain*& psChild : apsChildren)
        TovixAlgCoreModuleFreeChild(&iResult, &psChild, freeKitChild);
    EXPECT_EQ(iResult, 7);
    EXPECT_EQ(g_iChildFrees, 2);
    EXPECT_EQ(apsChildren[0], nullptr);
    EXPECT_EQ(apsChildren[2], &sStuck);
    EXPECT_EQ(apsChildren[3], &sFreeable);
}

TEST_F(ModuleTypeTest, KeyPrefixIsTheGivenPrefixAndTheContextsKeyElseTheGivenOrTheTypesKey)
{
    const tTovixAlgCoreModuleType type = kitType(TOVIX_MODULE_PROFILER_NONE);
    tKitModule* ps = TovixAlgCoreModuleCreate<tKitModule>(&type, psRoot, psRootProfiler, 64, 44100.0f, "Kit7");
    ASSERT_NE(ps, nullptr);
    // Without a context of its own (a module part of its owner's struct, no
    // memory management) the key comes from the caller or the type.
    static const tTovixAlgCoreModuleType plain =
        TOVIX_MODULE_TYPE(tKitPlain, "Plain", "Plain", TOVIX_MODULE_PROFILER_NONE, nullptr, 0, nullptr, 0);
    tKitPlain sNoContext{};
    struct Case
    {
        const tTovixAlgCoreModuleType* psType;
        const void* pvModule;
        const char* pcModuleKey;
        const char* pcKeyPrefix;
        const char* pcExpected;
    };
    const Case cases[] = {
        {&type, ps, "Other", "Top.", "Top.Kit7"},
        {&type, ps, nullptr, nullptr, "Kit7"},
        {&plain, &sNoContext, "Given", "Top.", "Top.Given"},
        {&plain, &sNoContext, "", "Top.", "Top.Plain"},
        {&plain, &sNoContext, nullptr, nullptr, "Plain"},
    };
    for (const Case& c : cases)
    {
        char acPrefix[32];
        EXPECT_EQ(TovixAlgCoreModuleKeyPrefix(c.psType, c.pvModule, c.pcModuleKey, c.pcKeyPrefix, acPrefix,
                                              sizeof(acPrefix)),
                  0);
        EXPECT_STREQ(acPrefix, c.pcExpected);
    }
    MessageCapture capture;
    char acShort[6];
    EXPECT_NE(TovixAlgCoreModuleKeyPrefix(&type, ps, nullptr, "Top.", acShort, sizeof(acShort)), 0);
    EXPECT_STREQ(acShort, "Top.K");
    EXPECT_EQ(TovixAlgCoreModuleDestroy(&type, ps), 0);
}
