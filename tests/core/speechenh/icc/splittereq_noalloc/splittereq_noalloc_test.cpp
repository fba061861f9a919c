// The splitter and equaliser's frame allocates nothing (counting allocation
// functions, see alloc_counter.h; a program of its own): every sub-module
// created, 500 frames with the switches changed between frames.

#include "core/speechenh/icc/splittereq/splittereq.h"
#include "core/speechenh/icc/splittereq/decorr.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

// Runs many frames and requires that two counts, one of allocations and one of the memory
// manager's blocks, are the same after them as before. The first test drives the whole module, the
// second the decorrelation alone through its own init, process and reset. Both build the
// configuration, root memory context, profiler and buffers themselves, and process one frame
// before the counts are read, so that neither set-up nor a first frame is measured. Release runs
// from the module through the profiler to the root context.
TEST(SplitterEqNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // The load below names the file without its folder, so the path has to be set before it.
    ScopedConfigPath config(folder);
    // The de-esser and the decorrelation must be asked for, since the loop below writes to their
    // switches without a null check.
    writeFileBytes(folder + "speechenh_icc.ini", "EnabledDeEsserFd = 1\nEnabledDecorrelation = 1\nEnabledPhaseEq = 1\n");
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    // K is the number of bins of the transform length 256 passed to init: 256 / 2 + 1 = 129.
    const int K = 129, L = 8, B = 129;
    const T_INT talkers[] = {3, 3}, listeners[] = {2, 2};
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = TovixAlgCoreSpeechenhIccSplitterEqInit(
        psConfig, psRoot, psProfiler, 64, 16000.0f, 256, K, 2, L, 2, talkers, listeners, 1);
    // Released before ps is checked, so the list is gone even if init failed and the assertion
    // ends the test.
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);

    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> x(2);
    // Row pointers into x, whose vectors must not be resized from here on.
    std::vector<std::vector<tTovixAlgCoreComplex*>> xr(2);
    std::vector<tTovixAlgCoreComplex**> xt;
    std::vector<std::vector<T_BOOL>> v(2, std::vector<T_BOOL>(3, 1));
    std::vector<T_BOOL*> vt;
    for (int r = 0; r < 2; ++r)
    {
        x[r].assign(3, std::vector<tTovixAlgCoreComplex>(K, tTovixAlgCoreComplex{0.5f, -0.25f}));
        for (auto& row : x[r])
            xr[r].push_back(row.data());
    }
    // A second loop, because adding to xr[r] can move its storage: the address of a row list may
    // be taken only once that list is complete.
    for (int r = 0; r < 2; ++r)
    {
        xt.push_back(xr[r].data());
        vt.push_back(v[r].data());
    }
    std::vector<T_BOOL> noise(K, 0);
    std::vector<std::vector<float>> mic(2, std::vector<float>(K, 1.0f));
    std::vector<float*> mt = {mic[0].data(), mic[1].data()};
    std::vector<tTovixAlgCoreComplex> ref(B);
    std::vector<tTovixAlgCoreComplex*> rt = {ref.data()};
    std::vector<std::vector<tTovixAlgCoreComplex>> o1(L, std::vector<tTovixAlgCoreComplex>(B)), o2 = o1;
    std::vector<tTovixAlgCoreComplex*> p1, p2;
    for (int l = 0; l < L; ++l)
    {
        p1.push_back(o1[l].data());
        p2.push_back(o2[l].data());
    }
    TovixAlgCoreSpeechenhIccSplitterEqProcess(ps, mt.data(), vt.data(), noise.data(), xt.data(), rt.data(), p1.data(),
                                              p2.data());
    ASSERT_NE(ps->psNdgc, nullptr);
    // The ini text has no entry for this setting, so the test makes sure of it instead of relying
    // on the default.
    ASSERT_TRUE(ps->psNdgc->bEnabledMDGC);
    const long iBefore = tovixTestAllocations();
    const int iBlocks = TovixAlgCoreMemmanGetBlockCount();
    for (int n = 0; n < 500; ++n)
    {
        // Loud music, then none: the NDGC asks for a fade-out through the
        // signal layer (a path walk) on the way.
        for (auto& c : ref)
            c = tTovixAlgCoreComplex{n < 150 ? 8.0f : 0.0f, 0.0f};
        // n % 2 and n % 3 together visit all six talker seats in six frames. The value written
        // changes every 7 frames: frame 7 is the first to write 1, to seat (1, 1).
        v[n % 2][n % 3] = static_cast<T_BOOL>((n / 7) % 2);
        // The different periods mix the states: all five switches are off at frame 0, the de-esser
        // comes on at 20, the talker map at 30, and at 40 the combination comes on as the de-esser
        // goes off. The whole pattern would repeat after 1200 frames, so not within this loop.
        ps->psSplitter->bActive = static_cast<T_BOOL>((n / 50) % 2);
        ps->psSplitter->bActiveMapTalkerToListener = static_cast<T_BOOL>((n / 30) % 2);
        ps->psFseqcomb->bActive = static_cast<T_BOOL>((n / 40) % 2);
        ps->psDecorr->bActive = static_cast<T_BOOL>((n / 60) % 2);
        ps->psDeEsserFd->bActive = static_cast<T_BOOL>((n / 20) % 2);
        TovixAlgCoreSpeechenhIccSplitterEqProcess(ps, mt.data(), vt.data(), noise.data(), xt.data(), rt.data(),
                                                  p1.data(), p2.data());
    }
    EXPECT_EQ(tovixTestAllocations() - iBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocks);
    // Module and profiler were made with psRoot and have to be released before it.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

TEST(SplitterEqNoAlloc, DecorrelationFramesWithEveryBranchAllocateNothing)
{
    // Every branch, each frequency-shift variant and mode, every mixing type
    // and masking type in turn, the switches flipped between frames.
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    // Each pass builds and releases everything anew, so the second variant starts from a fresh
    // root context.
    for (const char* pcExtended : {"0", "1"})
    {
        writeFileBytes(folder + "speechenh_icc.ini",
                       std::string("EnabledDecorrelationNoiseEstVad = 1\nEnabledDecorrelationNonlinearProcessing = 1\n"
                                   "EnabledDecorrelationNoiseGenerator = 1\nDecorrelationNoiseGenMaskingType = 3\n"
                                   "DecorrelationMixType = 4\nDecorrelationMixerActiveDivDetNoiseInjection = 1\n"
                                   "EnabledDecorrelationFrequencyShiftExtended = ") +
                           pcExtended + "\n");
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        // 512 / 2 + 1 = 257 bins for the transform length given to init.
        const int K = 257, L = 8;
        tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps =
            TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(psConfig, psRoot, psProfiler, L, 512, K, 16000.0f, 128);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        std::vector<std::vector<tTovixAlgCoreComplex>> in(L, std::vector<tTovixAlgCoreComplex>(K)), o1 = in, o2 = in;
        std::vector<tTovixAlgCoreComplex*> pi, p1, p2;
        for (int l = 0; l < L; ++l)
        {
            // The real part is zero at multiples of 13 and the imaginary part on loudspeaker 0, so
            // bin 0 of loudspeaker 0 has no magnitude at all and that case is run too.
            for (int k = 0; k < K; ++k)
                in[l][k] = tTovixAlgCoreComplex{0.01f * float(k % 13), -0.02f * float(l)};
            pi.push_back(in[l].data());
            p1.push_back(o1[l].data());
            p2.push_back(o2[l].data());
        }
        std::vector<T_BOOL> inj(K, 0);
        for (int k = 0; k < K; k += 17)
            inj[k] = 1;
        TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(ps, pi.data(), p1.data(), p2.data(), inj.data());
        const long iBefore = tovixTestAllocations();
        const int iBlocks = TovixAlgCoreMemmanGetBlockCount();
        for (int n = 0; n < 600; ++n)
        {
            // The mixing type changes every 20 frames and the masking type every 30, which repeats
            // after 100 and 120 frames. Their common cycle is 600 frames, so the loop meets all 20
            // pairs. Init ran with the highest value of both, 4 and 3.
            ps->psMixer->eMixType = (n / 20) % 5;
            ps->psNoisegen->eMaskingType = (n / 30) % 4;
            // The frequency shift may be absent, so it is checked; the other sub-modules must
            // exist in both passes.
            if (ps->psFreqshift != nullptr)
                ps->psFreqshift->ePfcType = (n / 25) % 3;
            // On for 140 frames, then off for 70: the first pause covers frames 140 to 209.
            ps->psMixer->bActive = static_cast<T_BOOL>((n / 70) % 3 != 2);
            ps->psVadNoiseest->bActive = static_cast<T_BOOL>((n / 45) % 2);
            ps->psNonlin->bActive = static_cast<T_BOOL>((n / 35) % 2);
            TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(ps, pi.data(), p1.data(), p2.data(), inj.data());
            // The reset lies inside the counted stretch, so it must not allocate either, and the
            // frames after it run from the reset state.
            if (n == 300)
                TovixAlgCoreSpeechenhIccSplitterEqDecorrReset(ps);
        }
        EXPECT_EQ(tovixTestAllocations() - iBefore, 0);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocks);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}
