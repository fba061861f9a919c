// The signal enhancement's frame allocates nothing (counting allocation
// functions, see alloc_counter.h; a program of its own): 2 rows of 2 seats,
// 8 microphones, every child at its default (SNR combination, postfilter,
// voice activity detection), speech-like frames with the tab switching
// children between frames, then 200,000 frames of digital silence whose
// outputs stay finite; and the same layout with every seat on combiner type
// 1, 2 or 3 (localisation, delay compensation, fixed beamformer,
// calibration, blocking matrix, interference canceller, adaptation control)
// and the advanced localisation (two arrays of four) on.
// The memory manager's block count is watched too.
#include "core/speechenh/icc/sigenh/sigenh.h"

#include "core/runtime/memman.h"
#include "core/runtime/module.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Two measured phases share one baseline: 2000 speech-like frames with children being switched,
// then 200,000 silent ones. Setup and one warm-up frame come before the baseline, so their
// allocations do not count.
TEST(SigenhNoAlloc, FramesAllocateNothingAndSilenceStaysFinite)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    // K is 256 / 2 + 1 = 129, the number of bins of a real 256-point transform. The 8 microphones
    // make 4 pairs, one for each of the 2 x 2 seats.
    const int M = 8, K = 129, E = 1;
    const int seats[2] = {2, 2};
    tTovixAlgCoreSpeechenhIccSigenh* ps = TovixAlgCoreSpeechenhIccSigenhInit(psRoot, psProfiler, nullptr, 64, 16000.0f,
                                                                             256, K, M, 2, E, seats, seats, nullptr);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhReset(ps), 0);
    // Every buffer gets its final size here, and a frame only overwrites elements. That keeps the
    // test's own code from allocating while it counts, and keeps the data() pointers collected
    // below valid. The external reference ext is never written, so it stays zero.
    std::vector<std::vector<tTovixAlgCoreComplex>> mic(M, std::vector<tTovixAlgCoreComplex>(K)),
        ext(E, std::vector<tTovixAlgCoreComplex>(K));
    std::vector<std::vector<float>> echo(M, std::vector<float>(K)), fb(M, std::vector<float>(K));
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> out(
        2, std::vector<std::vector<tTovixAlgCoreComplex>>(2, std::vector<tTovixAlgCoreComplex>(K)));
    std::vector<tTovixAlgCoreComplex*> pMic, pExt;
    std::vector<float*> pEcho, pFb;
    for (int i = 0; i < M; ++i)
    {
        pMic.push_back(mic[i].data());
        pEcho.push_back(echo[i].data());
        pFb.push_back(fb[i].data());
    }
    pExt.push_back(ext[0].data());
    std::vector<std::vector<tTovixAlgCoreComplex*>> pOutRows(2);
    std::vector<tTovixAlgCoreComplex**> pOut;
    for (int r = 0; r < 2; ++r)
    {
        for (int s = 0; s < 2; ++s)
            pOutRows[r].push_back(out[r][s].data());
    }
    // A second loop on purpose: push_back may move a row's storage, so the address of a row is
    // taken only when that row has both of its seats.
    for (int r = 0; r < 2; ++r)
        pOut.push_back(pOutRows[r].data());
    T_BOOL flags[2][2] = {{0, 0}, {0, 0}};
    T_BOOL* pFlags[2] = {flags[0], flags[1]};
    // A fixed seed gives the same signal in every run, so a failure can be repeated.
    std::mt19937 rng(4u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    // Builds the input of frame n and runs it. The talker changes every 100 frames in a cycle of
    // five: n = 250 gives talker 2, n = 450 gives 4, which means nobody speaks, and n = 500 starts
    // again at 0.
    auto frame = [&](int n, bool bSilence) {
        const int iTalker = (n / 100) % 5;
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
            {
                // Integer division maps microphones to talkers: talker 2 is heard on microphones 4
                // and 5 with amplitude 0.3, while the other six carry only the 0.01 background
                // noise.
                const float s = !bSilence && iTalker < 4 && i / 2 == iTalker ? 0.3f : 0.0f;
                // Silence is exact zero, not just a low level, so any division by a signal power
                // or any decaying state meets its worst case.
                mic[i][k] = bSilence ? tTovixAlgCoreComplex{0.0f, 0.0f}
                                     : tTovixAlgCoreComplex{0.01f * g(rng) + s * g(rng), 0.01f * g(rng) + s * g(rng)};
                echo[i][k] = bSilence ? 0.0f : 0.001f;
                fb[i][k] = bSilence ? 0.0f : 0.001f;
            }
        // Advanced once per frame and before the processing, the same order as in Frames::frame
        // below.
        TovixAlgCoreAdvanceFrameCounter();
        TovixAlgCoreSpeechenhIccSigenhProcess(ps, pMic.data(), pFb.data(), pEcho.data(), pExt.data(), pOut.data(),
                                              pFlags);
    };
    // One frame before the baseline, so that anything set up on first use is not taken for an
    // allocation per frame.
    frame(0, false);
    // The counter has already seen the setup, so only its difference from this value is tested.
    // The memory manager's blocks are counted separately, because a block taken from that manager
    // need not show in the allocation functions.
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int n = 1; n <= 2000; ++n)
    {
        // The tab switches children between frames.
        ps->pppsCombpf[0][1]->psPost->bActive = (n / 300) % 2 == 0;
        // The periods of 300, 400, 250, 350 and 700 frames differ, so the switches run through
        // many combinations. At n = 350 the postfilter of seat [0][1] and the selection of seat
        // [1][1] are off, while this seat, the talker selection and the voice activity detection
        // are on.
        ps->pppsCombpf[1][0]->bActive = (n / 400) % 2 == 0;
        ps->pppsCombpf[1][1]->psSigSel->bActive = (n / 250) % 2 == 0;
        // The odd sense here starts this child off, while the other four start on.
        ps->psTalkerSigSel->bActive = (n / 350) % 2 == 1;
        ps->psVad->bActive = (n / 700) % 2 == 0;
        frame(n, false);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    // Puts the switches into a known state for the silent phase. After n = 2000 seat [1][0] would
    // still be off (2000 / 400 = 5, odd) and the talker selection on (2000 / 350 = 5, odd).
    ps->pppsCombpf[0][1]->psPost->bActive = 1;
    ps->pppsCombpf[1][0]->bActive = 1;
    ps->pppsCombpf[1][1]->psSigSel->bActive = 1;
    ps->psTalkerSigSel->bActive = 0;
    ps->psVad->bActive = 1;
    // The results are gathered in one flag and checked once at the end, which avoids an
    // expectation for each value and a flood of messages after the first bad one.
    bool bFinite = true;
    // Many frames are needed because recursive averages fed with zeros shrink slowly towards the
    // denormal range and may only then turn a quotient into an infinity or NaN.
    for (int n = 0; n < 200000; ++n)
    {
        // With bSilence set, n no longer shapes the input; it only picks the bin checked below.
        // Looking at bin n % K of each output keeps the loop cheap and still visits each bin about
        // 200,000 / 129 = 1550 times.
        frame(n, true);
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 2; ++s)
                bFinite = bFinite && std::isfinite(out[r][s][n % K].re) && std::isfinite(out[r][s][n % K].im);
    }
    // After the last frame every bin is checked, together with the postfilter gains, whose NaN
    // could hide behind an output that is replaced or switched off.
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < K; ++k)
                bFinite = bFinite && std::isfinite(out[r][s][k].re) && std::isfinite(out[r][s][k].im) &&
                          std::isfinite(ps->pppsCombpf[r][s]->psPost->psNoisered->ppfAttFactor[0][k]);
    EXPECT_TRUE(bFinite);
    // Still measured from the first baseline, so it covers both phases.
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    // Taken down in the reverse order of creation: the module uses the profiler and the memory
    // manager, and the profiler uses the memory manager, so the root goes last.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

namespace
{

// Microphones, references and outputs of a 2 x 2 layout with 8 microphones;
// frame(n) feeds talker n / 100 % 5 (none for 4) on its microphone pair.
struct Frames
{
    static const int M = 8, K = 129;
    // The pointer tables refer to the vectors of this same object, and pFlags to its own flags. A
    // copy would still point into the original, so the struct is to be built in place and not
    // copied.
    Frames()
        : mic(M, std::vector<tTovixAlgCoreComplex>(K)), ext(1, std::vector<tTovixAlgCoreComplex>(K)),
          echo(M, std::vector<float>(K, 0.001f)), fb(M, std::vector<float>(K, 0.001f)),
          out(2, std::vector<std::vector<tTovixAlgCoreComplex>>(2, std::vector<tTovixAlgCoreComplex>(K)))
    {
        for (int i = 0; i < M; ++i)
        {
            pMic.push_back(mic[i].data());
            pEcho.push_back(echo[i].data());
            pFb.push_back(fb[i].data());
        }
        pExt.push_back(ext[0].data());
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 2; ++s)
                pOutRows[r].push_back(out[r][s].data());
        // Runs after the rows are complete, since filling a row can move the storage whose address
        // is taken here.
        for (int r = 0; r < 2; ++r)
            pOut.push_back(pOutRows[r].data());
    }
    // The same talker pattern as in the first test, without the silent mode. Echo and feedback
    // keep the constant 0.001 from the constructor, and the external reference stays zero.
    void frame(tTovixAlgCoreSpeechenhIccSigenh* ps, int n)
    {
        const int iTalker = (n / 100) % 5;
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
            {
                const float s = iTalker < 4 && i / 2 == iTalker ? 0.3f : 0.0f;
                mic[i][k] = {0.01f * g(rng) + s * g(rng), 0.01f * g(rng) + s * g(rng)};
            }
        TovixAlgCoreAdvanceFrameCounter();
        TovixAlgCoreSpeechenhIccSigenhProcess(ps, pMic.data(), pFb.data(), pEcho.data(), pExt.data(), pOut.data(),
                                              pFlags);
    }
    std::vector<std::vector<tTovixAlgCoreComplex>> mic, ext;
    std::vector<std::vector<float>> echo, fb;
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> out;
    std::vector<tTovixAlgCoreComplex*> pMic, pExt;
    std::vector<float*> pEcho, pFb;
    std::vector<tTovixAlgCoreComplex*> pOutRows[2];
    std::vector<tTovixAlgCoreComplex**> pOut;
    T_BOOL flags[2][2] = {{0, 0}, {0, 0}};
    T_BOOL* pFlags[2] = {flags[0], flags[1]};
    // The generator belongs to the object, and the test builds a new object for each combiner
    // type, so the three types get the same signal.
    std::mt19937 rng{4u};
    std::normal_distribution<float> g{0.0f, 1.0f};
};

}  // namespace

// Each pass of the loop writes a configuration, builds a complete module from it, measures it and
// frees everything, so the combiner types do not share any module state.
TEST(SigenhNoAlloc, BeamformingCombinerFramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The closing slash is needed because file names are simply appended to the folder.
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    for (int iType = 1; iType <= 3; ++iType)
    {
        SCOPED_TRACE(iType);
        // For type 2 the text holds the localisation switch and four lines such as "Combpf Row1
        // Pos0 Miccomb Type = 2". The file is written anew for each type.
        std::ostringstream text;
        text << "Enabled Sigenh Loc Adv = true\n";
        for (int r = 0; r < 2; ++r)
            for (int p = 0; p < 2; ++p)
                text << "Combpf Row" << r << " Pos" << p << " Miccomb Type = " << iType << "\n";
        writeFileBytes(folder + "speechenh_icc.ini", text.str());
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        const int seats[2] = {2, 2};
        tTovixAlgCoreSpeechenhIccSigenh* ps = TovixAlgCoreSpeechenhIccSigenhInit(
            psRoot, psProfiler, psConfig, 64, 16000.0f, 256, Frames::K, Frames::M, 2, 1, seats, seats, nullptr);
        // Freed before the reset and the first frame, so the module may use the configuration
        // during its initialisation only.
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        // Shows that the switch in the file took effect, and guards the loop below, which writes
        // through this pointer.
        ASSERT_NE(ps->psLocadv, nullptr);
        for (int r = 0; r < 2; ++r)
            for (int p = 0; p < 2; ++p)
            {
                // Without this check a misspelt key would leave the default combiner in place, and
                // the test would pass without running the code it is meant for.
                ASSERT_EQ(ps->pppsCombpf[r][p]->iMiccombType, iType);
                ASSERT_NE(ps->pppsCombpf[r][p]->psLoc, nullptr);
            }
        ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhReset(ps), 0);
        // The constructor allocates all the buffers, so it has to stand before the baseline; the
        // warm-up frame follows for the same reason as in the first test.
        Frames frames;
        frames.frame(ps, 0);
        const long lBefore = tovixTestAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int n = 1; n <= 2000; ++n)
        {
            // The tab switches the localisation and the canceller between
            // frames.
            ps->pppsCombpf[0][0]->psLoc->bActive = (n / 300) % 2 == 0;
            ps->psLocadv->bActive = (n / 700) % 2 == 0;
            // The canceller is optional in the combiner, so it is switched only where it exists.
            if (ps->pppsCombpf[1][1]->psMiccomb->psInterfc != nullptr)
                ps->pppsCombpf[1][1]->psMiccomb->psInterfc->bActive = (n / 450) % 2 == 0;
            frames.frame(ps, n);
        }
        EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        // Looks at the outputs of the last frame only, but at every bin of all four seats.
        bool bFinite = true;
        for (int r = 0; r < 2; ++r)
            for (int p = 0; p < 2; ++p)
                for (int k = 0; k < Frames::K; ++k)
                    bFinite = bFinite && std::isfinite(frames.out[r][p][k].re) && std::isfinite(frames.out[r][p][k].im);
        EXPECT_TRUE(bFinite);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhFree(ps), 0);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}
