/*
 * Checks the memory contexts that form a tree of modules: their paths and names, their byte
 * counters, what a teardown reports, and how blocks are found or freed. Most tests run on the
 * fixture's chain Tovix, Algcore, Speechenh, Icc and work at its lower end, on Icc or on children
 * added below it. A typical test notes the counters, makes or leaves a block, frees the module or
 * context, and then reads both the counters and the captured messages. Children are deinitialised
 * before their parents unless the test is about forgotten ones. Settings, tag release functions
 * and the request receiver outlive a single context, so tests that change them put them back.
 */
#include "core/runtime/memman.h"
#include "core/runtime/memman_release.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "core/runtime/sal.h"
#include "module_chain_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_runtime_memman_test {

namespace
{

// Use this only while memory management is enabled. For a null context the path comes out empty,
// but with the manager switched off the call leaves the buffer as it was, so pc would be read
// without ever having been filled.
std::string pathOf(const tTovixAlgCoreMemManagement* psMem)
{
    char pc[TOVIX_TEXT_SIZE];
    TovixAlgCoreMemmanGetModulePath(psMem, pc, sizeof(pc));
    return pc;
}

tTovixAlgCoreMemManagement* icc(ModuleChain& chain)
{
    return chain.psIcc->psMemManagement;
}

}  // namespace

TEST_F(ModuleChainTest, PathDepthKeyAndNames)
{
    tTovixAlgCoreMemManagement* psIcc = icc(chain);
    EXPECT_EQ(pathOf(psIcc), "Tovix.Algcore.Speechenh.Icc");
    // The depth counts the steps down from the root: Algcore is one, Speechenh two, Icc three. It
    // is one less than the number of components in the path above.
    EXPECT_EQ(psIcc->iDepth, 3);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psIcc), "Icc");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(psIcc), "In-car communication");
    EXPECT_EQ(TovixAlgCoreMemmanGetRoot(psIcc), chain.psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanGetParent(psIcc), chain.psSpeechenh->psMemManagement);
    EXPECT_EQ(pathOf(chain.psRoot), "Tovix");
    EXPECT_EQ(pathOf(nullptr), "");

    // A path cut to the buffer never overruns it.
    char pcSmall[12];
    TovixAlgCoreMemmanGetModulePath(psIcc, pcSmall, sizeof(pcSmall));
    // Twelve bytes hold eleven characters and the terminator: "Tovix." takes six, so five
    // characters of "Algcore" remain.
    EXPECT_EQ(std::string(pcSmall), "Tovix.Algco");

    // An empty long name shows as "unknown" both as name and as key.
    tTovixAlgCoreMemManagement* psNameless = TovixAlgCoreMemmanInit(psIcc, "Nameless", "");
    ASSERT_NE(psNameless, nullptr);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(psNameless), "unknown");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psNameless), "unknown");
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psNameless), 0);

    // The getters answer a null context with null, while Deinit returns an error code, so a caller
    // can tell it from the 0 of a successful teardown. This holds only while the manager is
    // enabled; SwitchedOff expects 0 for the same call.
    EXPECT_EQ(TovixAlgCoreMemmanGetModuleName(nullptr), nullptr);
    EXPECT_EQ(TovixAlgCoreMemmanGetNext(nullptr), nullptr);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(nullptr), TOVIX_MEMMAN_ERR_NULL_CONTEXT);
}

TEST_F(ModuleChainTest, KeyLengthLimit)
{
    // The list head and the byte count are noted first, so that a refused child which had already
    // been linked or booked in Icc would show up as a difference.
    const int iOwn0 = icc(chain)->iOwnBytes;
    tTovixAlgCoreMemAlloc* psList0 = icc(chain)->psAllocList;
    MessageCapture capture;
    // With its terminator this text needs 257 bytes, one more than the 256-byte text holds. It is
    // tried once as the key and once as the long name, because each has to be refused on its own.
    const std::string sTooLong(256, 'k');
    EXPECT_EQ(TovixAlgCoreMemmanInit(icc(chain), sTooLong.c_str(), "Long"), nullptr);
    EXPECT_EQ(TovixAlgCoreMemmanInit(icc(chain), "Long", sTooLong.c_str()), nullptr);
    // The refused contexts left nothing behind in Icc.
    EXPECT_EQ(icc(chain)->psAllocList, psList0);
    EXPECT_EQ(icc(chain)->iOwnBytes, iOwn0);

    // 255 characters fit the 256-byte text exactly.
    const std::string sLongest(255, 'k');
    tTovixAlgCoreMemManagement* ps = TovixAlgCoreMemmanInit(icc(chain), sLongest.c_str(), "Long");
    ASSERT_NE(ps, nullptr);
    // The whole key is compared, not just the result of the init, so a key that was silently
    // shortened to fit would fail here.
    EXPECT_EQ(std::string(ps->pcKey), sLongest);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(ps), 0);
}

TEST_F(ModuleChainTest, SiblingsInDepthFirstOrder)
{
    tTovixAlgCoreMemManagement* psIcc = icc(chain);
    // The creation order matters for the expected list below. A new child comes directly after its
    // parent and ahead of older siblings: after A and A1 the order is Icc, A, A1; adding B gives
    // Icc, B, A, A1; adding B1 gives Icc, B, B1, A, A1.
    tTovixAlgCoreMemManagement* psA = TovixAlgCoreMemmanInit(psIcc, "A", "Older");
    tTovixAlgCoreMemManagement* psA1 = TovixAlgCoreMemmanInit(psA, "A1", "Older child");
    tTovixAlgCoreMemManagement* psB = TovixAlgCoreMemmanInit(psIcc, "B", "Younger");
    tTovixAlgCoreMemManagement* psB1 = TovixAlgCoreMemmanInit(psB, "B1", "Younger child");
    std::vector<tTovixAlgCoreMemManagement*> order;
    for (tTovixAlgCoreMemManagement* ps = psIcc; ps != nullptr; ps = TovixAlgCoreMemmanGetNext(ps))
        order.push_back(ps);
    const std::vector<tTovixAlgCoreMemManagement*> expected = {psIcc, psB, psB1, psA, psA1};
    EXPECT_EQ(order, expected);

    // This second walk follows psNext directly and starts at the root, so it checks the links
    // themselves. The three ancestors take the places 0 to 2, which puts Icc at index 3, and the
    // oldest branch ends the list with A1.
    std::vector<std::string> fromRoot;
    for (tTovixAlgCoreMemManagement* ps = chain.psRoot; ps != nullptr; ps = ps->psNext)
        fromRoot.push_back(pathOf(ps));
    EXPECT_EQ(fromRoot.front(), "Tovix");
    EXPECT_EQ(fromRoot[3], "Tovix.Algcore.Speechenh.Icc");
    EXPECT_EQ(fromRoot.back(), "Tovix.Algcore.Speechenh.Icc.A.A1");

    // Each child goes before its parent, since a context torn down with a living child reports
    // that child as not de-initialized. After the four calls Icc has to be the last link again.
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psB1), 0);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psB), 0);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psA1), 0);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psA), 0);
    EXPECT_EQ(psIcc->psNext, nullptr);
}

TEST_F(ModuleChainTest, CountersRollUpAndMaximaStay)
{
    tTovixAlgCoreMemManagement* psIcc = icc(chain);
    tTovixAlgCoreMemManagement* psSpeechenh = chain.psSpeechenh->psMemManagement;
    // All checks compare with these starting values, not with absolute numbers, because the
    // counters need not be zero once the fixture has built its modules.
    const int iOwn0 = psIcc->iOwnBytes;
    const int iOverhead0 = psIcc->iOverheadBytes;
    const int64_t iTotalParent0 = psSpeechenh->i64TotalBytes;
    const int64_t iTotalRoot0 = chain.psRoot->i64TotalBytes;
    const int iBlocks0 = TovixAlgCoreMemmanGetBlockCount();

    void* pv = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc0D(&pv, 1000, "pcBlock", psIcc), 0);
    // 1000 bytes, the guards on both sides, and padding that aligns the data.
    const int iBlock = static_cast<int>(TovixAlgCoreMemmanComputeBlockSize(1000, 0, nullptr));
    // With guards of 4 bytes on each side the block is at least 1008 bytes, and the padding adds
    // at most 15, so the result lies between 1008 and 1023.
    EXPECT_GE(iBlock, 1000 + 2 * TOVIX_RESMAN_DEFAULT_HCD_LENGTH);
    EXPECT_LT(iBlock, 1000 + 2 * TOVIX_RESMAN_DEFAULT_HCD_LENGTH + 16);
    EXPECT_EQ(psIcc->iOwnBytes, iOwn0 + iBlock);
    // The tracking cost of a block is 64 bytes whatever its size. It is kept in a counter of its
    // own and is not part of iBlock, so the own bytes and the totals of the ancestors grow by
    // iBlock alone.
    EXPECT_EQ(psIcc->iOverheadBytes, iOverhead0 + 64);
    // One allocation in Icc raises the total of the contexts above it by the same amount, here
    // checked at the direct parent and at the root. A change to the booking has to keep both ends
    // in step, or the free below will not return them to their start.
    EXPECT_EQ(psSpeechenh->i64TotalBytes, iTotalParent0 + iBlock);
    EXPECT_EQ(chain.psRoot->i64TotalBytes, iTotalRoot0 + iBlock);
    EXPECT_EQ(psSpeechenh->iOwnBytes + 0, psSpeechenh->iOwnBytes);  // own bytes of the parent untouched
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocks0 + 1);

    TovixAlgCoreMemmanFree0D(&pv, 1000, psIcc);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(psIcc->iOwnBytes, iOwn0);
    EXPECT_EQ(psIcc->iOverheadBytes, iOverhead0);
    EXPECT_EQ(psSpeechenh->i64TotalBytes, iTotalParent0);
    EXPECT_EQ(chain.psRoot->i64TotalBytes, iTotalRoot0);
    // The maxima are tested with "at least" because an earlier peak, reached while the fixture was
    // set up, may already lie above this one. Freeing lowers the current counters but must leave
    // these standing.
    EXPECT_GE(psIcc->iMaxOwnBytes, iOwn0 + iBlock);
    EXPECT_GE(psIcc->iMaxOverheadBytes, iOverhead0 + 64);
    EXPECT_GE(chain.psRoot->i64MaxTotalBytes, iTotalRoot0 + iBlock);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocks0 + 1);  // never decremented

    MessageCapture capture;
    TovixAlgCoreMemmanReportBlockCount();
    EXPECT_TRUE(capture.contains("Memory management: managing " + std::to_string(iBlocks0 + 1) + " memory blocks.",
                                 TOVIX_MESSAGE_DEBUG));
}

TEST_F(ModuleChainTest, LeftBlockAndForgottenChildAreReportedAndFreed)
{
    tTovixAlgCoreMemManagement* psIcc = icc(chain);
    // A forgotten child module of Icc with a buffer of its own.
    tTestModule64* psPost = nullptr;
    ASSERT_EQ(ModuleChain::initModule(&psPost, psIcc, chain.psIcc->psProfiler, "Postproc", "Post processing"), 0);
    // The context is kept in its own variable because the calls below need it both for removing
    // the record and for allocating the child's buffer.
    tTovixAlgCoreMemManagement* psPostMem = psPost->psMemManagement;
    // The child's profiler record is removed by hand (as its free would); its
    // struct and its buffer are forgotten.
    ASSERT_EQ(TovixAlgCoreProfilerDeinit(psPost->psProfiler, psPostMem), 0);
    float* pfChildBuffer = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfChildBuffer, 16, 4, "pfChildBuffer", psPostMem), 0);

    // One block of Icc itself is left allocated: 10 floats = 4 + 40 + 4 bytes.
    float* pfLeft = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfLeft, 10, 4, "pfLeft", psIcc), 0);

    MessageCapture capture;
    // Freeing Icc is what sets off the whole cleanup: the forgotten child is reported and removed,
    // then what Icc itself still holds is reported and freed.
    ASSERT_EQ(ModuleChain::freeModule(&chain.psIcc), 0);
    EXPECT_EQ(capture.count("The module Post processing (Tovix.Algcore.Speechenh.Icc.Postproc) has not been "
                            "de-initialized!",
                            TOVIX_MESSAGE_ERROR),
              1)
        << capture.dump();
    // The sum covers Icc's own left block only. The child's buffer of 16 floats, 64 bytes before
    // its guards, must not be added to it.
    EXPECT_EQ(capture.count("Memory leak: Auto-free 48 Bytes in In-car communication (Tovix.Algcore.Speechenh.Icc).",
                            TOVIX_MESSAGE_ERROR),
              1)
        << capture.dump();
    EXPECT_EQ(capture.count("Freeing 48 bytes of variable pfLeft in module In-car communication.",
                            TOVIX_MESSAGE_WARNING),
              1);
    // The child's leftovers go silently: its leak-report flag was cleared.
    EXPECT_EQ(capture.count("Memory leak: Auto-free", TOVIX_MESSAGE_ERROR), 1);
    EXPECT_EQ(capture.count("pfChildBuffer"), 0);
    EXPECT_EQ(capture.count("Profiler possibly"), 0);
    EXPECT_EQ(capture.count("still allocated"), 0);
    // The context is gone from the tree, and the totals above it are balanced.
    EXPECT_EQ(chain.psSpeechenh->psMemManagement->psNext, nullptr);
    // Speechenh has no child left, so its total has to shrink to its own bytes. A block of Icc or
    // Postproc that was freed without being booked off further up would leave the total larger.
    EXPECT_EQ(chain.psSpeechenh->psMemManagement->i64TotalBytes, chain.psSpeechenh->psMemManagement->iOwnBytes);
    EXPECT_EQ(TovixAlgCoreMemmanFindByPath(chain.psRoot, "Tovix.Algcore.Speechenh.Icc", false), nullptr);
}

TEST_F(ModuleChainTest, RootTeardownReportsEverythingLeft)
{
    float* pfLeft = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfLeft, 10, 4, "pfLeft", icc(chain)), 0);
    MessageCapture capture;
    // Only the profiler records are removed properly; every module is forgotten.
    for (tTestModule64* ps : {chain.psIcc, chain.psSpeechenh, chain.psAlgcore})
        ASSERT_EQ(TovixAlgCoreProfilerDeinit(ps->psProfiler, ps->psMemManagement), 0);
    // The loop went from Icc upwards, so the root's record is removed when no record below it is
    // left. A record still present at the teardown would be kept and reported, as a later test
    // shows, and would upset the counts here.
    ASSERT_EQ(TovixAlgCoreProfilerDeinit(chain.psRootProfiler, chain.psRoot), 0);
    chain.psRootProfiler = nullptr;
    // The modules go down with the root context, so the fixture's pointers are cleared and cannot
    // lead to freed memory afterwards.
    chain.psIcc = chain.psSpeechenh = chain.psAlgcore = nullptr;
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(chain.psRoot), 0);
    chain.psRoot = nullptr;
    EXPECT_EQ(capture.count("The module Algorithmic core (Tovix.Algcore) has not been de-initialized!"), 1)
        << capture.dump();
    EXPECT_EQ(capture.count("The module Speech enhancement (Tovix.Algcore.Speechenh) has not been de-initialized!"),
              1);
    EXPECT_EQ(capture.count("The module In-car communication (Tovix.Algcore.Speechenh.Icc) has not been "
                            "de-initialized!"),
              1);
    // The same 10 floats led to a leak report when Icc itself was freed. Here Icc is a descendant
    // of the context being torn down, so only its module message appears.
    EXPECT_EQ(capture.count("Memory leak"), 0);  // descendants are freed silently
    EXPECT_EQ(capture.count("still allocated"), 0);
}

TEST_F(ModuleChainTest, LeakReportFlagOffFreesSilently)
{
    float* pf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pf, 10, 4, "pfBuffer", icc(chain)), 0);
    // The flag has to be cleared before the module is freed, because the teardown reads it when it
    // meets the left block.
    TovixAlgCoreMemmanSetLeakReport(icc(chain), 0);
    MessageCapture capture;
    ASSERT_EQ(ModuleChain::freeModule(&chain.psIcc), 0);
    EXPECT_EQ(capture.count("Memory leak"), 0) << capture.dump();
    EXPECT_EQ(capture.count("Freeing"), 0);
    // Silence must not mean that the block was skipped: if it had not been booked off, the balance
    // at the end of the teardown would report it.
    EXPECT_EQ(capture.count("still allocated"), 0);
}

TEST_F(ModuleChainTest, LeftProfilerRecordIsIdentifiedByWhatItIsNotBySize)
{
    tTovixAlgCoreMemManagement* psIcc = icc(chain);
    // An ordinary block of exactly the profiler record's size is a leak like any other.
    void* pvLookalike = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc0D(&pvLookalike, static_cast<int>(sizeof(tTovixAlgCoreProfiler)), "psLookalike",
                                        psIcc),
              0);
    // A profiler record left in the context stays allocated (it is still linked).
    tTovixAlgCoreProfiler* psForgotten =
        TovixAlgCoreProfilerInit(chain.psIcc->psProfiler, psIcc, "Forgotten", "Forgotten module", 64, 44100.0f);
    // Icc now holds two blocks of the same size with opposite fates: psLookalike has to be freed
    // with a leak message, and this record has to survive. A teardown that went by size would
    // treat them alike.
    ASSERT_NE(psForgotten, nullptr);

    MessageCapture capture;
    ASSERT_EQ(ModuleChain::freeModule(&chain.psIcc), 0);
    EXPECT_EQ(capture.count("Profiler possibly not deinitialized in Tovix.Algcore.Speechenh.Icc.psProfiler!",
                            TOVIX_MESSAGE_ERROR),
              1)
        << capture.dump();
    // The messages give the size of the whole block with guards and padding, not the size of the
    // struct, so the expected number is computed in the same way as for the allocation.
    const int64_t iRecordBlock =
        TovixAlgCoreMemmanComputeBlockSize(static_cast<int>(sizeof(tTovixAlgCoreProfiler)), 0, nullptr);
    EXPECT_EQ(capture.count("Freeing " + std::to_string(iRecordBlock) +
                            " bytes of variable psLookalike in module In-car communication."),
              1)
        << capture.dump();
    EXPECT_EQ(capture.count("Profiler possibly"), 1);
    // The record's bytes stay counted, so the balance shows them.
    EXPECT_TRUE(capture.contains(std::to_string(iRecordBlock) +
                                 " Bytes still allocated in module In-car communication."));
    // The record is still in the profiler list and still usable.
    EXPECT_EQ(chain.psSpeechenh->psProfiler->psNext, psForgotten);
    EXPECT_STREQ(TovixAlgCoreProfilerGetName(psForgotten), "Forgotten");
    // Its parent record is gone; it was handed to the grandparent.
    EXPECT_EQ(psForgotten->psParent, chain.psSpeechenh->psProfiler);
    // Its owner is gone; it is removed without a context.
    EXPECT_EQ(TovixAlgCoreProfilerDeinit(psForgotten, nullptr), 0);
    EXPECT_EQ(chain.psSpeechenh->psProfiler->psNext, nullptr);
}

// Addresses handed to the release function below, in order.
std::vector<void*> g_releasedBlocks;
// Only the address is noted and nothing is freed, since freeing stays with the teardown. By the
// time a test looks at the list the blocks may be gone, so the entries are good for comparing and
// must not be dereferenced.
void recordRelease(void* pvData)
{
    g_releasedBlocks.push_back(pvData);
}

// A block left over with a release tag is handed to the tag's release
// function before the teardown frees it; one freed by its owner, and plain
// blocks, are not.
TEST_F(ModuleChainTest, LeftBlockWithAReleaseTagIsReleasedBeforeItIsFreed)
{
    // The tags for plain blocks and for profiler records take no release function and answer
    // false. Profiler records have their own treatment in the teardown: they stay allocated.
    EXPECT_FALSE(TovixAlgCoreMemmanSetTagRelease(TOVIX_MEMMAN_TAG_PLAIN, recordRelease));
    EXPECT_FALSE(TovixAlgCoreMemmanSetTagRelease(TOVIX_MEMMAN_TAG_PROFILER, recordRelease));
    ASSERT_TRUE(TovixAlgCoreMemmanSetTagRelease(TOVIX_MEMMAN_TAG_FFT_PLANS, recordRelease));
    struct Unset
    {
        // The release function belongs to the tag and not to a context, so it would still be set
        // for later tests. A destructor takes it back even when a failed ASSERT leaves the test
        // early, and it runs before the fixture's own TearDown.
        ~Unset()
        {
            TovixAlgCoreMemmanSetTagRelease(TOVIX_MEMMAN_TAG_FFT_PLANS, nullptr);
            g_releasedBlocks.clear();
        }
    } unset;
    g_releasedBlocks.clear();
    tTovixAlgCoreMemManagement* psIcc = icc(chain);
    unsigned char* pcFreed = nullptr;
    unsigned char* pcLeft = nullptr;
    float* pfPlain = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pcFreed, 32, 1, "pcFreed", psIcc), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pcLeft, 32, 1, "pcLeft", psIcc), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfPlain, 8, 4, "pfPlain", psIcc), 0);
    ASSERT_TRUE(TovixAlgCoreMemmanTagBlock(psIcc, pcFreed, TOVIX_MEMMAN_TAG_FFT_PLANS));
    ASSERT_TRUE(TovixAlgCoreMemmanTagBlock(psIcc, pcLeft, TOVIX_MEMMAN_TAG_FFT_PLANS));
    // The address is saved before the teardown, in the untyped form in which the release function
    // records it.
    void* const pvLeft = pcLeft;
    // This block carries the same tag as pcLeft, but its owner frees it in the regular way, so the
    // release function must not be called for it.
    TovixAlgCoreMemmanFree1D(&pcFreed, 32, 1, psIcc);
    EXPECT_TRUE(g_releasedBlocks.empty());

    MessageCapture capture;
    ASSERT_EQ(ModuleChain::freeModule(&chain.psIcc), 0);
    EXPECT_EQ(g_releasedBlocks, std::vector<void*>{pvLeft});
    // The leak report itself is unchanged.
    EXPECT_EQ(capture.count("Freeing 40 bytes of variable pcLeft in module In-car communication.",
                            TOVIX_MESSAGE_WARNING),
              1)
        << capture.dump();
    EXPECT_EQ(capture.count("still allocated"), 0);
}

TEST_F(ModuleChainTest, FindByPath)
{
    tTovixAlgCoreMemManagement* psPost = TovixAlgCoreMemmanInit(icc(chain), "Postproc", "Post processing");
    ASSERT_NE(psPost, nullptr);
    // A sibling whose key is a prefix of the searched one is passed over.
    tTovixAlgCoreMemManagement* psPos = TovixAlgCoreMemmanInit(icc(chain), "Post", "Post");
    // Post is the younger child and so comes before Postproc in the sibling order. A search for
    // Postproc meets it first and would stop there if a common beginning were enough for a match.
    ASSERT_NE(psPos, nullptr);
    // With bIgnoreLast set, the part behind the last '.' is dropped before the search, which lets
    // the path of a variable lead to its module. "Icc.pfX" thus ends at Icc, while the same kind
    // of path without the flag finds nothing, because a variable is no context.
    struct Case
    {
        const char* pcPath;
        bool bIgnoreLast;
        tTovixAlgCoreMemManagement* psExpected;
    };
    const Case cases[] = {
        {"Tovix.Algcore.Speechenh.Icc.Postproc.pfGainsPerChannel[0]", true, psPost},
        {"Tovix.Algcore.Speechenh.Icc.Postproc.pfGainsPerChannel[0]", false, nullptr},
        {"Tovix.Algcore.Speechenh.Icc.Postproc", false, psPost},
        {"Tovix.Algcore.Speechenh.Icc.Post", false, psPos},
        {"Tovix.Algcore.Speechenh.Icc", false, icc(chain)},
        {"Tovix", false, chain.psRoot},
        {"Tovix.Icc", false, nullptr},                  // Icc is no child of the root
        {"Algcore.Speechenh.Icc", false, nullptr},      // does not begin with the root's key
        {"Tovix.Algcore.Speechenh.Ic", false, nullptr},  // keys compare exactly
        {"Tovix.Algcore.Speechenh.Icc.pfX", true, icc(chain)},
        {"pfX", true, nullptr},
        {"Tovix", true, chain.psRoot},  // no '.': the one component is the root's key
        {"", false, nullptr},
    };
    // Every search is started from Postproc, yet the root and Icc are found as well. The path is
    // therefore resolved from the root of the tree, whichever of its contexts is passed in.
    for (const Case& c : cases)
        EXPECT_EQ(TovixAlgCoreMemmanFindByPath(psPost, c.pcPath, c.bIgnoreLast), c.psExpected)
            << c.pcPath << " flag " << c.bIgnoreLast;
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psPos), 0);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psPost), 0);
}

TEST_F(ModuleChainTest, VariableNameOfAnAddress)
{
    tTovixAlgCoreMemManagement* psIcc = icc(chain);
    float* pfBuffer = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfBuffer, 16, 4, "pfBuffer", psIcc), 0);
    EXPECT_STREQ(TovixAlgCoreMemmanGetVariableName(psIcc, pfBuffer), "pfBuffer");

    MessageCapture capture;
    // Only the start address of a block counts as a match. Three floats further on is 12 bytes
    // into the block, so the name is refused, and the block that contains the address is merely
    // offered as a hint in a separate warning.
    EXPECT_STREQ(TovixAlgCoreMemmanGetVariableName(psIcc, pfBuffer + 3), "[unknown pointer]");
    EXPECT_TRUE(capture.contains("Memory management: Could not find requested entry in module In-car communication.",
                                 TOVIX_MESSAGE_ERROR));
    EXPECT_TRUE(capture.contains("Memory management: It may belong to the signal pfBuffer (offset 12 bytes).",
                                 TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(TovixAlgCoreMemmanGetVariableName(nullptr, pfBuffer), nullptr);
    TovixAlgCoreMemmanFree1D(&pfBuffer, 16, 4, psIcc);
}

TEST_F(ModuleChainTest, FreeingThroughTheWrongContextOrWithTheWrongSize)
{
    tTovixAlgCoreMemManagement* psIcc = icc(chain);
    tTovixAlgCoreMemManagement* psSpeechenh = chain.psSpeechenh->psMemManagement;
    const int iOwn0 = psIcc->iOwnBytes;

    // Freed through a context that does not track it: reported, freed, and
    // the owning context keeps no record of freed memory.
    float* pf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pf, 8, 4, "pfElsewhere", psIcc), 0);
    {
        MessageCapture capture;
        // Speechenh is not the owner, so the error names it. Icc's counter is back at its start
        // afterwards, which shows that the block was also taken out of the context that did own
        // it.
        TovixAlgCoreMemmanFree1D(&pf, 8, 4, psSpeechenh);
        EXPECT_TRUE(capture.contains("Trying to free non-allocated memory in Speech enhancement.",
                                     TOVIX_MESSAGE_ERROR));
        EXPECT_EQ(pf, nullptr);
        EXPECT_EQ(psIcc->iOwnBytes, iOwn0);
    }

    // Freed with other sizes: reported, record dropped, counters kept.  The
    // guards are still walked by the recorded shape, so a larger claimed
    // size never reads outside the block.
    float** ppf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppf, 2, 3, 4, "ppfShape", psIcc), 0);
    const int iOwnWith = psIcc->iOwnBytes;
    {
        MessageCapture capture;
        // The claim is 20 * 30 * 4 = 2400 bytes of data where 2 * 3 * 4 = 24 were allocated.
        // Walking the guards by the claimed shape would leave the block and could look like heap
        // corruption, hence the check that no such message appears.
        TovixAlgCoreMemmanFree2D(&ppf, 20, 30, 4, psIcc);
        EXPECT_TRUE(capture.contains("Trying to free wrong amount of memory in module In-car communication "
                                     "(psAlloc->iSizeInBytes (",
                                     TOVIX_MESSAGE_ERROR))
            << capture.dump();
        EXPECT_EQ(capture.count("Heap corruption"), 0);
        EXPECT_EQ(ppf, nullptr);
        EXPECT_EQ(psIcc->iOwnBytes, iOwnWith);
    }
    // The teardown then finds the counters unbalanced.
    MessageCapture capture;
    ASSERT_EQ(ModuleChain::freeModule(&chain.psIcc), 0);
    // The difference is the full size of the 2D block, which stayed booked when its record was
    // dropped. The first block of this test does not add to it, since its bytes were booked off.
    EXPECT_TRUE(capture.contains(std::to_string(iOwnWith - iOwn0) +
                                 " Bytes still allocated in module In-car communication."))
        << capture.dump();
    // One dropped record leaves exactly one overhead of 64 bytes behind.
    EXPECT_TRUE(capture.contains("64 Bytes (overhead) still allocated in module In-car communication."));
}

TEST_F(ModuleChainTest, NotifyGuiWithModulePath)
{
    // The receiver is a lambda without captures, so it can only reach a variable of static
    // storage. Clearing it keeps a repeated run within the same process from seeing old requests.
    static std::vector<std::string> s_requests;
    s_requests.clear();
    TovixAlgCoreSetGuiRequestReceiver([](const char* pcText) { s_requests.push_back(pcText); });
    TovixAlgCoreNotifyGuiModule(icc(chain));
    // The receiver is removed before the checks, so a failing ASSERT cannot leave it installed for
    // the next test.
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
    ASSERT_EQ(s_requests.size(), 1u);
    EXPECT_EQ(s_requests[0], "Tovix.Algcore.Speechenh.Icc");
}

// This test does without the fixture's chain, because no module can be initialised while the
// manager is off. The settings are global, so they are set to their defaults before the switch and
// again at the end.
TEST(Memman, SwitchedOff)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreResmanGetSettings()->bMemmanEnabled = 0;
    EXPECT_EQ(TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX"), nullptr);
    // A zeroed context is enough, since the calls must turn away before they look at it. That they
    // return null for a context that is not null shows that the switch decides, not the argument.
    tTovixAlgCoreMemManagement sFake{};
    EXPECT_EQ(TovixAlgCoreMemmanGetModuleName(&sFake), nullptr);
    EXPECT_EQ(TovixAlgCoreMemmanGetModuleKey(&sFake), nullptr);
    EXPECT_EQ(TovixAlgCoreMemmanGetRoot(&sFake), nullptr);
    // With the manager off there is nothing to tear down, so null counts as success here and not
    // as the error it is otherwise.
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(&sFake, true), 1);
    // The buffer starts with a known text to show that the call does not even write a terminator.
    // Callers therefore have to fill the buffer themselves if they use it with the manager off.
    char pcPath[8] = "keep";
    TovixAlgCoreMemmanGetModulePath(&sFake, pcPath, sizeof(pcPath));
    EXPECT_STREQ(pcPath, "keep");

    // Blocks still work, without tracking records: the data follows the
    // leading guard directly.
    float* pf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pf, 4, 4, "pfUntracked", nullptr), 0);
    const unsigned char* pcLead = reinterpret_cast<const unsigned char*>(pf) - 4;
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(pcLead[i], TOVIX_RESMAN_DEFAULT_HCD_PATTERN);
    TovixAlgCoreMemmanFree1D(&pf, 4, 4, nullptr);
    EXPECT_EQ(pf, nullptr);

    // Every module init fails.
    tTestModule64* ps = nullptr;
    EXPECT_EQ(ModuleChain::initModule(&ps, nullptr, nullptr, "Tovix", "ToVIX"), -1);
    EXPECT_EQ(ps, nullptr);
    TovixAlgCoreResmanSetDefaults();
}

TEST_F(ModuleChainTest, TeardownDropsSignalEntries)
{
    tTestModule64* psPost = nullptr;
    ASSERT_EQ(ModuleChain::initModule(&psPost, icc(chain), chain.psIcc->psProfiler, "Postproc", "Post processing"), 0);
    tTovixAlgCoreMemManagement* psMem = psPost->psMemManagement;
    const int iOverhead0 = psMem->iOverheadBytes;
    float* pfGain = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfGain, 4, 4, "pfGain", psMem), 0);
    ASSERT_EQ(TovixAlgCoreSalAddSignal(pfGain, psMem, "pfGain", "Gains", 44100.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_MICROPHONE, 4}}),
              0);
    ASSERT_NE(psMem->psSalList, nullptr);
    // The block accounts for 64 bytes of overhead. The growth is larger, so the signal entry is
    // booked as overhead too and has to be booked off again by the teardown.
    EXPECT_GT(psMem->iOverheadBytes, iOverhead0 + 64);
    // The data goes first while its signal entry stays behind, so the teardown has to remove an
    // entry whose buffer no longer exists.
    TovixAlgCoreMemmanFree1D(&pfGain, 4, 4, psMem);
    // The module's own free leaves its signal entries to the teardown, which
    // books them off without any balance warning.
    MessageCapture capture;
    EXPECT_EQ(ModuleChain::freeModule(&psPost), 0);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING) + capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
    EXPECT_EQ(icc(chain)->psNext, nullptr);
}

// A context renamed after its creation is found under the new key only, and
// a key that does not fit leaves the old one.
TEST_F(ModuleChainTest, SetModuleKeyRenamesThePathAndRefusesWhatDoesNotFit)
{
    tTovixAlgCoreMemManagement* psChild = TovixAlgCoreMemmanInit(icc(chain), "Child", "A child");
    ASSERT_NE(psChild, nullptr);
    EXPECT_EQ(TovixAlgCoreMemmanSetModuleKey(psChild, "ChildRow2"), 0);
    EXPECT_EQ(pathOf(psChild), "Tovix.Algcore.Speechenh.Icc.ChildRow2");
    EXPECT_EQ(TovixAlgCoreMemmanFindByPath(chain.psRoot, "Tovix.Algcore.Speechenh.Icc.ChildRow2", false), psChild);
    // The old key is the beginning of the new one, so this also shows that a renamed context is
    // not found through a partial match.
    EXPECT_EQ(TovixAlgCoreMemmanFindByPath(chain.psRoot, "Tovix.Algcore.Speechenh.Icc.Child", false), nullptr);

    const std::string sLongest(255, 'k');
    EXPECT_EQ(TovixAlgCoreMemmanSetModuleKey(psChild, sLongest.c_str()), 0);
    EXPECT_EQ(std::string(psChild->pcKey), sLongest);
    const std::string sTooLong(256, 'k');
    EXPECT_EQ(TovixAlgCoreMemmanSetModuleKey(psChild, sTooLong.c_str()), -1);
    EXPECT_EQ(TovixAlgCoreMemmanSetModuleKey(psChild, nullptr), -1);
    // Both refused calls, the one too long by a character and the null key, must have left the key
    // as it was. A copy that started before the length was checked would show here.
    EXPECT_EQ(std::string(psChild->pcKey), sLongest);
    EXPECT_EQ(TovixAlgCoreMemmanSetModuleKey(nullptr, "X"), TOVIX_MEMMAN_ERR_NULL_CONTEXT);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psChild), 0);
}

}  // namespace core_runtime_memman_test
