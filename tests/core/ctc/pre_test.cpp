#include "core/ctc/pre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "core/common/filterbank_synthesis.h"
#include "core/ctc/post.h"
#include "core/runtime/message.h"
#include "ctc_fixture.h"

namespace core_ctc_pre_test {

namespace
{

const double kFs = 44100.0;
const int kR = 64;
const int kN = 256;
const int kK = kN / 2 + 1;

const std::string kOnlyCombiner =
    "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
    "bGainEnabled = false\n";

double gccPhat(const std::vector<double>& x, const std::vector<double>& y)
{
    const std::string a = writeTempDoubles(x, "x");
    const std::string b = writeTempDoubles(y, "y");
    std::ostringstream cmd;
    cmd << "/usr/bin/python3 " << TOVIX_TEST_SOURCE_DIR << "/pre_ref.py gccphat " << kFs << " " << a << " " << b;
    std::string out;
    const int rc = runCommand(cmd.str(), &out);
    std::remove(a.c_str());
    std::remove(b.c_str());
    std::istringstream s(out);
    double d = NAN;
    if (rc != 0 || !(s >> d))
        return NAN;
    return d;
}

}  // namespace

class CtcPreTest : public CtcTest
{
};

// Ground truth: channel 1 carries channel 0's noise 10 ms (441 samples)
// later.  The first estimate starts after 2 s (1378 frames) and completes
// 689 frames later; after 3.5 s the estimate reads -10 ms and the alignment
// delays channel 0 by +10 ms, both within +-2.2 ms (1.5 samples of the
// 689 Hz correlation axis; the narrow 3-bin reference band biases the
// estimate by about 2 ms, see the notes printed).  The peer, a numpy GCC-PHAT
// over the full band of the same two signals, finds 10 ms within 0.1 ms.  The
// aligned spectra of both channels, synthesised again, are within 2.2 ms of
// each other (GCC-PHAT).
TEST_F(CtcPreTest, ADelayedChannelIsEstimatedAndAligned)
{
    writeConfig("ctc_pre.ini", kOnlyCombiner);
    const int iFrames = static_cast<int>(3.5 * kFs / kR);  // 2411
    const int iLag = 441;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<double> src(static_cast<size_t>(iFrames * kR + iLag));
    for (double& v : src)
        v = u(gen);
    std::vector<double> x0(src.begin() + iLag, src.end()), x1(src.begin(), src.end() - iLag);

    tTovixAlgCoreCtcPre* ps = TovixAlgCoreCtcPreInit(psRoot, psRootProfiler, kR, static_cast<float>(kFs), 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psCombDelayCorrection, nullptr);
    tTovixAlgCoreCtcPreCombDelayCorrection* psComb = ps->psCombDelayCorrection;
    ASSERT_NE(psComb->psDelayEst, nullptr);
    ASSERT_NE(psComb->psSigAlign, nullptr);
    tTovixAlgCoreCommonFilterbankSynthesis* psSyn = TovixAlgCoreCommonFilterbankSynthesisInit(
        psRoot, nullptr, nullptr, "", "FB", "", 0, kN, kN, kR, static_cast<float>(kFs), 2, 1);
    ASSERT_NE(psSyn, nullptr);
    TestRows<float> in(2, kR), out(1, kR), aligned(2, kR);
    TestRows<tTovixAlgCoreComplex> spectra(2, kK);
    std::vector<double> y0, y1;
    int iConverged = -1;
    for (int m = 0; m < iFrames; ++m)
    {
        for (int i = 0; i < kR; ++i)
        {
            in.data[0][i] = static_cast<float>(x0[static_cast<size_t>(m * kR + i)]);
            in.data[1][i] = static_cast<float>(x1[static_cast<size_t>(m * kR + i)]);
        }
        TovixAlgCoreCtcPreProcess(ps, in.ptr(), out.ptr());
        // The input is not changed (the analysis works on a copy).
        ASSERT_EQ(in.data[0][5], static_cast<float>(x0[static_cast<size_t>(m * kR + 5)]));
        if (iConverged < 0 && std::fabs(psComb->psDelayEst->pfDelayGUI[0] + 10.0f) <= 2.2f)
            iConverged = m;
        if (m >= iFrames - 300)
        {
            for (int c = 0; c < 2; ++c)
                spectra.data[c].assign(psComb->ppcAnaOut[c], psComb->ppcAnaOut[c] + kK);
            TovixAlgCoreCommonFilterbankSynthesisProcess(psSyn, spectra.ptr(), aligned.ptr());
            y0.insert(y0.end(), aligned.data[0].begin(), aligned.data[0].end());
            y1.insert(y1.end(), aligned.data[1].begin(), aligned.data[1].end());
        }
    }
    const float fEstimate = psComb->psDelayEst->pfDelayGUI[0];
    const float fTarget = psComb->psSigAlign->pfDelayTarget[0];
    const double dPeer = gccPhat(x0, x1);
    const double dResidual = gccPhat(y0, y1);
    std::printf("estimate %.3f ms (error %.3f), target of channel 0 %.3f ms, applied %.3f ms, first within 2.2 ms "
                "after %d frames (%.2f s); GCC-PHAT peer %.4f ms (error %.4f); residual after alignment %.3f ms\n",
                fEstimate, fEstimate + 10.0, fTarget, psComb->psSigAlign->pfDelayActual[0], iConverged,
                iConverged * kR / kFs, dPeer, dPeer - 10.0, dResidual);
    EXPECT_NEAR(fEstimate, -10.0, 2.2);
    EXPECT_NEAR(fTarget, 10.0, 2.2);
    EXPECT_NEAR(dPeer, 10.0, 0.1);
    EXPECT_LE(std::fabs(dResidual), 2.2);
    EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisFree(psSyn), 0);
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
}

// CTC post's phone channel splitter (1 -> 2) followed by this combination
// (2 -> 1): a tone at bin 33.3 (sub-channel 1 of the splitter) comes back at
// bin 33.3 with amplitude 1 +- 0.01 and 50 dB SNR or more (numpy
// least-squares fit).  The reference band cleared in the moved copy lies at
// bins 25 .. 29, away from the tone.
TEST_F(CtcPreTest, SplitterThenCombinationReturnsTheTone)
{
    writeConfig("ctc_post.ini",
                "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\n"
                "bDelayEnabled = false\nbGainEnabled = false\n");
    writeConfig("ctc_pre.ini", kOnlyCombiner);
    tTovixAlgCoreCtcPost* psPost = TovixAlgCoreCtcPostInit(psRoot, psRootProfiler, kR, static_cast<float>(kFs), 1, 2);
    tTovixAlgCoreCtcPre* psPre = TovixAlgCoreCtcPreInit(psRoot, psRootProfiler, kR, static_cast<float>(kFs), 1, 2);
    ASSERT_NE(psPost, nullptr);
    ASSERT_NE(psPre, nullptr);
    const double f = 33.3 * kFs / kN;
    const int iFrames = 700;
    const std::vector<double> x = sineWave(f, kFs, iFrames * kR);
    TestRows<float> a(1, kR), b(2, kR), c(1, kR);
    std::vector<double> y;
    for (int m = 0; m < iFrames; ++m)
    {
        for (int i = 0; i < kR; ++i)
            a.data[0][i] = static_cast<float>(x[static_cast<size_t>(m * kR + i)]);
        TovixAlgCoreCtcPostProcess(psPost, a.ptr(), b.ptr());
        TovixAlgCoreCtcPreProcess(psPre, b.ptr(), c.ptr());
        if (m >= 20)
            y.insert(y.end(), c.data[0].begin(), c.data[0].end());
    }
    double dAmp = 0, dSnr = 0;
    ASSERT_TRUE(fitSinusoid(y, f, kFs, &dAmp, &dSnr));
    std::printf("round trip: amplitude %.5f, SNR %.1f dB\n", dAmp, dSnr);
    EXPECT_NEAR(dAmp, 1.0, 0.01);
    EXPECT_GE(dSnr, 50.0);
    EXPECT_EQ(TovixAlgCoreCtcPreFree(psPre), 0);
    EXPECT_EQ(TovixAlgCoreCtcPostFree(psPost), 0);
}

// Without a running combiner the first min(in, out) input rows pass (all
// other stages off) and rows without an input are zero; with as many
// inputs as outputs the combiner exists but does not run.
TEST_F(CtcPreTest, WithoutTheCombinerTheFittingRowsPass)
{
    struct Case
    {
        const char* pcFile;
        int iIn;
        int iOut;
        bool bCombinerExists;
    };
    const Case cases[] = {
        {"bCombinerEnabled = false\n", 3, 2, false},
        {"bCombinerEnabled = false\n", 1, 2, false},
        {"", 2, 2, true},
    };
    for (const Case& t : cases)
    {
        writeConfig("ctc_pre.ini", kOnlyCombiner + t.pcFile);
        tTovixAlgCoreCtcPre* ps =
            TovixAlgCoreCtcPreInit(psRoot, psRootProfiler, kR, static_cast<float>(kFs), t.iOut, t.iIn);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psCombDelayCorrection != nullptr, t.bCombinerExists);
        TestRows<float> in(t.iIn, kR), out(t.iOut, kR, 9.0f);
        for (int m = 0; m < 3; ++m)
        {
            for (int c = 0; c < t.iIn; ++c)
                for (int i = 0; i < kR; ++i)
                    in.data[c][i] = static_cast<float>(m * 1000 + c * 100 + i);
            TovixAlgCoreCtcPreProcess(ps, in.ptr(), out.ptr());
            for (int c = 0; c < t.iOut; ++c)
                for (int i = 0; i < kR; ++i)
                    ASSERT_EQ(out.data[c][i], c < t.iIn ? in.data[c][i] : 0.0f) << t.iIn << " -> " << t.iOut;
        }
        EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
    }
}

// A stage that cannot be created leaves out itself and the stages after it:
// 40000 phone inputs with FFT length 16384 need 2.6 GB of input spectra, so
// the combiner cannot be allocated; the equaliser, delay and gain are not
// created either.  Their enable bytes are cleared (the tabs and the writer
// then see them absent), the module still runs and copies the first row.
TEST_F(CtcPreTest, AFailedStageLeavesOutItselfAndTheStagesAfterIt)
{
    writeConfig("ctc_pre.ini", "iFftOrder = 16384\n");
    MessageCapture capture;
    tTovixAlgCoreCtcPre* ps = TovixAlgCoreCtcPreInit(psRoot, psRootProfiler, kR, static_cast<float>(kFs), 1, 40000);
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->psTransqual, nullptr);
    EXPECT_NE(ps->psMonostereo, nullptr);
    EXPECT_EQ(ps->psCombDelayCorrection, nullptr);
    EXPECT_EQ(ps->psEqualizer, nullptr);
    EXPECT_EQ(ps->psDelay, nullptr);
    EXPECT_EQ(ps->psGain, nullptr);
    EXPECT_EQ(ps->bTransqualEnabled, 1);
    EXPECT_EQ(ps->bMonostereoEnabled, 1);
    EXPECT_EQ(ps->bCombinerEnabled, 0);
    EXPECT_EQ(ps->bEqualizerEnabled, 0);
    EXPECT_EQ(ps->bDelayEnabled, 0);
    EXPECT_EQ(ps->bGainEnabled, 0);
    EXPECT_TRUE(capture.contains("the combiner stage is left out", TOVIX_MESSAGE_ERROR));
    EXPECT_TRUE(capture.contains("the gain stage is left out", TOVIX_MESSAGE_ERROR));
    ps->psTransqual->bActive = 0;
    ps->psMonostereo->bActive = 0;
    TestRows<float> in(40000, kR, 0.25f), out(1, kR);
    TovixAlgCoreCtcPreProcess(ps, in.ptr(), out.ptr());
    EXPECT_EQ(out.data[0][7], 0.25f);
    EXPECT_EQ(TovixAlgCoreCtcPreReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
}

}  // namespace core_ctc_pre_test
