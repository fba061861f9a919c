#include "core/ctc/pre_comb_delay_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/ctc/pre.h"
#include "core/runtime/message.h"
#include "ctc_fixture.h"

namespace core_ctc_pre_comb_delay_correction_test {

namespace
{

const double kFs = 44100.0;
const int kR = 64;
const int kN = 256;
const int kK = kN / 2 + 1;
const double kBin = kFs / kN;

const std::string kOnlyCombiner =
    "bTransqualEnabled = false\nbMonostereoEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\n"
    "bGainEnabled = false\n";

std::string chunk(int i, int iIn, int iOut, double fStartIn, double fStartOut, double fLen, double fComp, bool bRef)
{
    char pc[512];
    std::snprintf(pc, sizeof pc,
                  "iChunk%dChIn = %d\niChunk%dChOut = %d\nfChunk%dStartFreqIn = %.10g\nfChunk%dStartFreqOut = %.10g\n"
                  "fChunk%dLen = %.10g\nfChunk%dGain = 1\nfChunk%dCompFactor = %.10g\nbChunk%dRef = %s\n",
                  i, iIn, i, iOut, i, fStartIn, i, fStartOut, i, fLen, i, i, fComp, i, bRef ? "true" : "false");
    return pc;
}

}  // namespace

class CombDelayCorrectionTest : public CtcTest
{
protected:
    // Runs the frames of the two inputs through a 2 -> 1 CTC pre and returns
    // the output after iSkip frames.
    std::vector<double> run(const std::string& file, const std::vector<std::vector<double>>& x, int iSkip)
    {
        writeConfig("ctc_pre.ini", kOnlyCombiner + file);
        std::vector<double> y;
        tTovixAlgCoreCtcPre* ps = TovixAlgCoreCtcPreInit(psRoot, psRootProfiler, kR, static_cast<float>(kFs), 1, 2);
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return y;
        TestRows<float> in(2, kR), out(1, kR);
        const int M = static_cast<int>(x[0].size()) / kR;
        for (int m = 0; m < M; ++m)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < kR; ++n)
                    in.data[c][n] = static_cast<float>(x[static_cast<size_t>(c)][static_cast<size_t>(m * kR + n)]);
            TovixAlgCoreCtcPreProcess(ps, in.ptr(), out.ptr());
            if (m >= iSkip)
                y.insert(y.end(), out.data[0].begin(), out.data[0].end());
        }
        EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
        return y;
    }
};

// A chunk moved 9 bins up (input channel 1, bins 15..34, to bins 24..43 of
// the output): a tone at bin 24.3 arrives at bin 33.3, coherent across
// frames, with amplitude 1 +- 0.01 and 60 dB SNR (numpy fit).  The move
// turns by exp(+j 2 pi 9 R / N) per frame; the opposite turn would cancel
// the tone.  A reference chunk over the same band adds nothing.
TEST_F(CombDelayCorrectionTest, AChunkMovedNineBinsUpKeepsAToneCoherent)
{
    const std::string file = "bChCombinerEnabled = false\nbChunkBasedCombinerEnabled = true\niNumOfChunk = 2\n" +
                             chunk(0, 1, 0, 15 * kBin, 24 * kBin, 20 * kBin, 1.0, false) +
                             chunk(1, 0, 0, 15 * kBin, 24 * kBin, 20 * kBin, 1.0, true);
    const int iFrames = 700;
    const std::vector<std::vector<double>> x = {sineWave(24.3 * kBin, kFs, iFrames * kR),
                                                sineWave(24.3 * kBin, kFs, iFrames * kR)};
    const std::vector<double> y = run(file, x, 20);
    double dAmp = 0, dSnr = 0;
    ASSERT_TRUE(fitSinusoid(y, 33.3 * kBin, kFs, &dAmp, &dSnr));
    std::printf("chunk moved up: amplitude %.5f, SNR %.1f dB\n", dAmp, dSnr);
    EXPECT_NEAR(dAmp, 1.0, 0.01);
    EXPECT_GE(dSnr, 60.0);
}

// Which combination runs: the signal combination when enabled and active,
// else the chunk-based combiner when enabled and active, else silence.
TEST_F(CombDelayCorrectionTest, TheCombinationFollowsItsSwitches)
{
    struct Case
    {
        bool bSignalCombination;  // the tone is where the signal combination puts it
        bool bChunk;              // the tone is where the chunk puts it
    };
    const std::string c0 = "iNumOfChunk = 1\n" + chunk(0, 0, 0, 10 * kBin, 40 * kBin, 10 * kBin, 1.0, false);
    const std::string sets[] = {
        "bChCombinerEnabled = true\nbChunkBasedCombinerEnabled = true\n" + c0,
        "bChCombinerEnabled = true\nbSignalCombinationActive = false\nbChunkBasedCombinerEnabled = true\n" + c0,
        "bChCombinerEnabled = false\nbChunkBasedCombinerEnabled = false\n" + c0,
        "bChCombinerEnabled = false\nbChunkBasedCombinerEnabled = true\nbChunkPhoneChannelCombinerActive = false\n" +
            c0,
    };
    const Case cases[] = {{true, false}, {false, true}, {false, false}, {false, false}};
    const int iFrames = 300;
    const std::vector<std::vector<double>> x = {sineWave(14.5 * kBin, kFs, iFrames * kR),
                                                std::vector<double>(static_cast<size_t>(iFrames * kR), 0.0)};
    for (size_t i = 0; i < 4; ++i)
    {
        const std::vector<double> y = run(sets[i], x, 20);
        double dAmpSame = 0, dAmpMoved = 0, dSnr = 0;
        ASSERT_TRUE(fitSinusoid(y, 14.5 * kBin, kFs, &dAmpSame, &dSnr));
        ASSERT_TRUE(fitSinusoid(y, 44.5 * kBin, kFs, &dAmpMoved, &dSnr));
        EXPECT_NEAR(dAmpSame, cases[i].bSignalCombination ? 1.0 : 0.0, 0.01) << "set " << i;
        EXPECT_NEAR(dAmpMoved, cases[i].bChunk ? 1.0 : 0.0, 0.01) << "set " << i;
    }
}

// The chunk combiner on spectra: a chunk whose output starts at bin 0 keeps
// bin 0 real (re + im); a compression factor of 1.2 rounds to 1 and keeps
// every bin; factor 2 repeats the first bin of every pair; a later chunk's
// turn also turns what an earlier chunk added in the overlap.
TEST_F(CombDelayCorrectionTest, ChunksPlaceRepeatAndTurnOnSpectra)
{
    writeConfig("ctc_pre.ini", "iNumOfChunk = 3\n" + chunk(0, 0, 0, 0, 0, 4 * kBin, 1.2, false) +
                                   chunk(1, 1, 0, 10 * kBin, 20 * kBin, 4 * kBin, 2.0, false) +
                                   chunk(2, 1, 0, 30 * kBin, 21 * kBin, 2 * kBin, 1.0, false));
    tTovixAlgCoreCtcPre* psPre = TovixAlgCoreCtcPreInit(psRoot, psRootProfiler, kR, static_cast<float>(kFs), 1, 2);
    ASSERT_NE(psPre, nullptr);
    ASSERT_EQ(psPre->iNumOfChunk, 3);
    tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps =
        psPre->psCombDelayCorrection->psChunkBasedPhoneCombiner;
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> in(2, kK), out(1, kK);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kK; ++k)
            in.data[c][k] = tTovixAlgCoreComplex{static_cast<float>(c * 100 + k + 1), 0.5f};
    TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerProcess(in.ptr(), out.ptr(), ps, psPre->ppsChunk);
    auto turned = [&](tTovixAlgCoreComplex x, int c) {
        const tTovixAlgCoreComplex m = ps->pcModulators[c];
        return tTovixAlgCoreComplex{x.re * m.re - x.im * m.im, x.re * m.im + x.im * m.re};
    };
    // Chunk 0: bins 0..3 of channel 0 in place, turned by its phasor (1.2
    // is not exactly 1, so the turn counts round(4 / 1.2) = 3 more bins, as
    // the splitter's does), bin 0 folded real.
    const tTovixAlgCoreComplex t0 = turned(in.data[0][0], 0);
    EXPECT_NEAR(out.data[0][0].re, t0.re + t0.im, 1e-5);
    EXPECT_EQ(out.data[0][0].im, 0.0f);
    for (int k = 1; k < 4; ++k)
    {
        const tTovixAlgCoreComplex t = turned(in.data[0][k], 0);
        EXPECT_NEAR(out.data[0][k].re, t.re, 1e-5);
        EXPECT_NEAR(out.data[0][k].im, t.im, 1e-5);
    }
    // Chunk 1 (pairs repeated), then chunk 2 over bins 21..22 turns the sum.
    const tTovixAlgCoreComplex b20 = turned(in.data[1][10], 1);
    const tTovixAlgCoreComplex b22 = turned(in.data[1][12], 1);
    EXPECT_NEAR(out.data[0][20].re, b20.re, 1e-4);
    EXPECT_NEAR(out.data[0][20].im, b20.im, 1e-4);
    const tTovixAlgCoreComplex s21 = turned(
        tTovixAlgCoreComplex{b20.re + in.data[1][30].re, b20.im + in.data[1][30].im}, 2);
    const tTovixAlgCoreComplex s22 = turned(
        tTovixAlgCoreComplex{b22.re + in.data[1][31].re, b22.im + in.data[1][31].im}, 2);
    EXPECT_NEAR(out.data[0][21].re, s21.re, 1e-3);
    EXPECT_NEAR(out.data[0][21].im, s21.im, 1e-3);
    EXPECT_NEAR(out.data[0][22].re, s22.re, 1e-3);
    EXPECT_NEAR(out.data[0][22].im, s22.im, 1e-3);
    EXPECT_EQ(out.data[0][30].re, 0.0f);
    EXPECT_EQ(TovixAlgCoreCtcPreFree(psPre), 0);
}

// Settings that cannot work are refused at init with level-3 messages that
// name the limit, and the child stays absent (the combiner runs without it);
// a repetition shorter than one estimate is only warned about.
TEST_F(CombDelayCorrectionTest, UnusableSettingsAreRefusedWithTheirLimit)
{
    struct Case
    {
        const char* pcName;
        int iIn, iOut, iS, iFft;
        float fBRef, fRepetition, fComp;
        const char* pcMessage;
        int iLevel;
        bool bEstimation, bCombination, bChunk;
    };
    const Case cases[] = {
        {"band of 2 bins", 2, 1, 2, kN, 300.0f, 2.0f, 1.0f, "needs at least 3 bins", TOVIX_MESSAGE_ERROR, false, true,
         true},
        {"repetition", 2, 1, 2, kN, 500.0f, 0.0001f, 1.0f, "less than one frame", TOVIX_MESSAGE_ERROR, false, true,
         true},
        {"short repetition", 2, 1, 2, kN, 500.0f, 0.5f, 1.0f, "no delay will ever be estimated",
         TOVIX_MESSAGE_WARNING, true, true, true},
        // 34 bins of 689 Hz need a correlation transform of 128 > 64.
        {"short analysis FFT", 2, 1, 2, 64, 23428.0f, 2.0f, 1.0f, "shorter than the correlation transform",
         TOVIX_MESSAGE_ERROR, false, false, true},
        {"too many inputs", 5, 2, 2, kN, 500.0f, 2.0f, 1.0f, "more input channels than sub-channels",
         TOVIX_MESSAGE_ERROR, true, false, true},
        {"compression", 2, 1, 2, kN, 500.0f, 2.0f, 0.4f, "rounds to no bin", TOVIX_MESSAGE_ERROR, true, true, true},
    };
    for (const Case& t : cases)
    {
        char pc[64];
        std::snprintf(pc, sizeof pc, "fChunk0CompFactor = %g\n", static_cast<double>(t.fComp));
        writeConfig("ctc_pre.ini", std::string("iNumOfChunk = 1\niChunk0ChIn = 0\niChunk0ChOut = 0\nfChunk0Len = "
                                               "1000\n") +
                                       pc);
        tTovixAlgCoreCtcChunk* psChunk = nullptr;
        {
            tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("ctc_pre.ini");
            psChunk = TovixAlgCoreCtcChunkRead(psRoot, psConfig, 0, kN, static_cast<float>(kFs));
            TovixAlgCoreConfigFree(psConfig);
        }
        ASSERT_NE(psChunk, nullptr);
        MessageCapture capture;
        tTovixAlgCoreCtcPreCombDelayCorrection* ps = TovixAlgCoreCtcPreCombDelayCorrectionInit(
            nullptr, psRoot, psRootProfiler, kR, static_cast<float>(kFs), t.iIn, t.iOut, t.iS, t.iFft, t.fBRef, 3500.0f,
            -2.99f, t.fRepetition, 500.0f, 50.0f, 1, &psChunk);
        ASSERT_NE(ps, nullptr) << t.pcName;
        EXPECT_TRUE(capture.contains(t.pcMessage, t.iLevel)) << t.pcName << "\n" << capture.dump();
        EXPECT_EQ(ps->psDelayEst != nullptr, t.bEstimation) << t.pcName;
        EXPECT_EQ(ps->psSignalCombination != nullptr, t.bCombination) << t.pcName;
        ASSERT_NE(ps->psChunkBasedPhoneCombiner, nullptr) << t.pcName;
        EXPECT_EQ(ps->psChunkBasedPhoneCombiner->pbChunkUsable[0] != 0, t.fComp >= 0.5f) << t.pcName;
        // It runs without what it left out.
        TestRows<float> in(t.iIn, kR, 0.1f), out(t.iOut, kR);
        for (int m = 0; m < 5; ++m)
            TovixAlgCoreCtcPreCombDelayCorrectionProcess(ps, in.ptr(), out.ptr());
        EXPECT_EQ(TovixAlgCoreCtcPreCombDelayCorrectionFree(ps), 0);
        TovixAlgCoreCtcChunkFree(psRoot, &psChunk);
    }
}

}  // namespace core_ctc_pre_comb_delay_correction_test
