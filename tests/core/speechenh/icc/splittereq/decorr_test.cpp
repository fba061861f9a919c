// Decorrelation parent: which branches exist, what the outputs hold when a
// branch or the mixer does not run, reset, and the whole module at its
// limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "splittereq_fixture.h"
#include "test_support.h"

namespace
{
// Drives the decorrelation parent module from Init through Process to Free and checks which
// sub-modules come into being and what they leave in the branch buffers and the two outputs. A
// Frame holds one fixed input and two prefilled outputs, so a cell that Process skips keeps its
// marker value. The fixture's make() builds a module from configuration text, and the tests then
// reach into its public fields to switch parts off or change types between frames. The last test
// hashes the outputs bit by bit under each instruction set, which needs the same seed, input and
// frame order on each run.
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorr tDc;

// One input frame with its outputs. The input varies by bin and row, so swapped indices show: row
// 1, bin 3 holds 0.28 and -0.25. The outputs are two bins wider than K, which gives each row a
// guard area behind the processed bins.
struct Frame
{
    // The sizes in the initializer list are the parameters, not the members of the same name; this
    // matters because the members L and K are declared last and so are set after the buffers are
    // built.
    Frame(int L, int K) : in(L, K), out1(L, K + 2), out2(L, K + 2), inj(K, 0), L(L), K(K)
    {
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                in.data[l][k] = tTovixAlgCoreComplex{0.25f + 0.01f * float(k), -0.125f * float(l + 1)};
        for (Spectra* s : {&out1, &out2})
            for (auto& r : s->data)
                for (auto& c : r)
                    c = tTovixAlgCoreComplex{55.0f, 55.0f};
    }
    void run(tDc* ps) { TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(ps, in.ptr(), out1.ptr(), out2.ptr(), inj.data()); }
    Spectra in, out1, out2;
    std::vector<T_BOOL> inj;
    int L, K;
};

// Tells the tiny filler noise of an idle branch from both real signal and plain zeros. One
// component above 1e-10 gives false at once, and so does a block whose real parts are all exactly
// zero, hence a buffer that was merely cleared does not pass.
bool tiny(tTovixAlgCoreComplex** pp, int L, int K)
{
    bool bNonZero = false;
    for (int l = 0; l < L; ++l)
        for (int k = 0; k < K; ++k)
        {
            if (std::fabs(pp[l][k].re) > 1e-10f || std::fabs(pp[l][k].im) > 1e-10f)
                return false;
            bNonZero = bNonZero || pp[l][k].re != 0.0f;
        }
    return bNonZero;
}

class DecorrTest : public SplitterEqTest
{
protected:
    // Takes the sizes as L, K, N while Init wants L, N, K, so keep the two orders apart when
    // adding a call. The trailing 64 is the frame shift.
    tDc* make(const char* pcIni, int L = 2, int K = 33, int N = 64)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tDc* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(psConfig, psRoot, psRootProfiler, L, N, K, 16000.0f, 64);
        // The configuration is released before the module runs its first frame, so these tests
        // also depend on Init having read whatever it needs from it.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};
}  // namespace

TEST_F(DecorrTest, WithoutAConfigurationFileOnlyTheBasicShiftAndTheMixerExist)
{
    MessageCapture messages;
    tDc* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->psFreqshiftbasic, nullptr);
    EXPECT_NE(ps->psMixer, nullptr);
    EXPECT_EQ(ps->psFreqshift, nullptr);
    EXPECT_EQ(ps->psVadNoiseest, nullptr);
    EXPECT_EQ(ps->psNonlin, nullptr);
    EXPECT_EQ(ps->psNoisegen, nullptr);
    EXPECT_EQ(ps->ppfLspSmoothedMag, nullptr);
    EXPECT_TRUE(messages.contains("Initialization of the loudspeaker signal frequency shift module has been successful",
                                  TOVIX_MESSAGE_DEBUG));
    EXPECT_TRUE(messages.contains(
        "Initialization of the loudspeaker signal Decorrelation Mixer module has been successful", TOVIX_MESSAGE_DEBUG));
    Frame f(2, 33);
    for (int n = 0; n < 3; ++n)
        f.run(ps);
    EXPECT_TRUE(tiny(ps->ppcDecorrNonlinOut, 2, 33));
    EXPECT_TRUE(tiny(ps->ppcDecorrNoiseOut, 2, 33));
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 33; ++k)
            EXPECT_EQ(ps->ppbDecorrVadOut[l][k], 0);
    // With K = 33 the last processed bin is 32, so index 33 is the first guard cell and must still
    // hold the 55 from the Frame constructor.
    EXPECT_EQ(f.out1.data[1][33].re, 55.0f);  // beyond the first K bins nothing is touched
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
}

TEST_F(DecorrTest, TheNoiseGeneratorBringsTheNoiseEstimationWithIt)
{
    MessageCapture messages;
    // The noise estimation is switched off explicitly here, not just left out, so the test shows
    // that the generator's need overrides a written setting and that this is reported exactly
    // once.
    tDc* ps = make("EnabledDecorrelationNoiseGenerator = 1\nEnabledDecorrelationNoiseEstVad = 0\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("Decorrelation noise generator cannot work without noise estimation. Enable noise "
                             "estimation module.",
                             TOVIX_MESSAGE_WARNING),
              1);
    ASSERT_NE(ps->psVadNoiseest, nullptr);
    ASSERT_NE(ps->psNoisegen, nullptr);
    // These compare addresses, not values: the parent's two magnitude pointers are aliases into
    // the arrays of the nested noise estimation. They are therefore valid only as long as that
    // sub-module lives, and are null when it was not created, as the first test checks.
    EXPECT_EQ(ps->ppfLspSmoothedMag, ps->psVadNoiseest->psNoiseEst->ppfSmoothedMag);
    EXPECT_EQ(ps->ppfLspNoiseEstMag, ps->psVadNoiseest->psNoiseEst->ppfNoiseEstMag);
    Frame f(2, 33);
    f.run(ps);
    EXPECT_FALSE(tiny(ps->ppcDecorrNoiseOut, 2, 33));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
}

TEST_F(DecorrTest, BranchOutputsAndTheOutputsFollowTheSwitches)
{
    // The extended switch only selects the kind of shift; the plain frequency shift switch decides
    // whether there is one at all. With extended = 1 and the plain switch at 0, neither object
    // exists, and the shift branch must deliver filler noise.
    tDc* ps = make("EnabledDecorrelationFrequencyShiftExtended = 1\nEnabledDecorrelationFrequencyShift = 0\n"
                   "EnabledDecorrelationNonlinearProcessing = 1\nActiveDecorrelationMixer = 0\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psFreqshift, nullptr);
    EXPECT_EQ(ps->psFreqshiftbasic, nullptr);
    ASSERT_NE(ps->psNonlin, nullptr);
    EXPECT_EQ(ps->psMixer->bActive, 0);
    Frame f(2, 33);
    f.run(ps);
    EXPECT_TRUE(tiny(ps->ppcDecorrFreqshiftOut, 2, 33));
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 33; ++k)
        {
            // Exact equality is intended: with its remaining settings at their defaults, the
            // nonlinear branch hands the input through unchanged, so no tolerance is needed.
            EXPECT_EQ(ps->ppcDecorrNonlinOut[l][k].re, f.in.data[l][k].re);
            EXPECT_EQ(ps->ppcDecorrNonlinOut[l][k].im, f.in.data[l][k].im);
            // Without an active mixer: the input, and no stale uncorrelated part.
            EXPECT_EQ(f.out1.data[l][k].re, f.in.data[l][k].re);
            EXPECT_EQ(f.out2.data[l][k].re, 0.0f);
            EXPECT_EQ(f.out2.data[l][k].im, 0.0f);
        }
    // The nonlinearity switched off falls back to tiny noise from the next frame.
    ps->psNonlin->bActive = 0;
    // The same Frame and module are used again, so the nonlinear buffer still holds the input
    // copied in the first run. The check after this run shows that the old content is overwritten
    // and not left standing.
    f.run(ps);
    EXPECT_TRUE(tiny(ps->ppcDecorrNonlinOut, 2, 33));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);

    // The mixer can be missing in two ways: present but inactive, as above, or not created, as
    // here with a null pointer. Both must end in the same fallback, input to the first output and
    // zeros to the second. Checking the last row and last bin shows that the copy covers the full
    // size.
    ps = make("EnabledDecorrelationMixer = 0\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psMixer, nullptr);
    Frame g(2, 33);
    g.run(ps);
    EXPECT_EQ(g.out1.data[1][32].im, g.in.data[1][32].im);
    EXPECT_EQ(g.out2.data[1][32].im, 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
}

TEST_F(DecorrTest, ResetClearsSignalStateAndKeepsTheParameters)
{
    tDc* ps = make("EnabledDecorrelationNoiseEstVad = 1\nEnabledDecorrelationFrequencyShiftExtended = 1\n"
                   "DecorrelationMixType = 2\nDecorrelationCopyTypeLsp1 = 1\n");
    ASSERT_NE(ps, nullptr);
    Frame f(2, 33);
    // Enough frames to move the smoothed magnitudes, flags and modulation phase away from their
    // starting values; otherwise the checks after the reset would hold even if it did nothing.
    for (int n = 0; n < 50; ++n)
        f.run(ps);
    // Written straight into the field after Init, so the value is in no configuration. If Reset
    // went back to defaults instead of leaving parameters alone, the 3.0 would be lost.
    ps->psVadNoiseest->fMinimumSnr = 3.0f;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrReset(ps), 0);
    EXPECT_EQ(ps->psVadNoiseest->fMinimumSnr, 3.0f);
    EXPECT_EQ(ps->psMixer->eMixType, Signal_Copy);
    EXPECT_EQ(ps->psMixer->peCopyDecorrType[1], Decorr_FreqShift);
    // The starting magnitude is 0.5, not zero. The pointer is the parent's alias, so this also
    // shows that the reset reaches the nested noise estimation.
    EXPECT_EQ(ps->ppfLspSmoothedMag[1][4], 0.5f);
    EXPECT_EQ(ps->ppbDecorrVadOut[1][4], 0);
    EXPECT_TRUE(tiny(ps->ppcDecorrFreqshiftOut, 2, 33));
    // After a reset the phase stands one update step in, not at zero. Code that relies on the
    // phase of the first frame has to count from there.
    EXPECT_EQ(ps->psFreqshift->fPMPhase, ps->psFreqshift->fPMPhaseUpdate);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
}

TEST_F(DecorrTest, EveryBranchAtTheLimitsRunsCleanly)
{
    // Mixer limits at fs/2 while K < N/2 + 1, band limits of the extended
    // shift beyond the row, every mixing and masking type: the address
    // sanitizer build runs this too.
    for (const char* pcExtended : {"0", "1"})
    {
        SCOPED_TRACE(pcExtended);
        const std::string ini =
            std::string("EnabledDecorrelationNoiseGenerator = 1\nEnabledDecorrelationNonlinearProcessing = 1\n"
                        "DecorrelationNoiseGenMaskingType = 3\nDecorrelationMixType = 0\n"
                        "DecorrelationMixerActiveDivDetNoiseInjection = 1\nPFCType = 1\n"
                        "EnabledDecorrelationFrequencyShiftExtended = ") +
            pcExtended + "\n";
        // N = 128 would give 65 bins up to fs/2, but only K = 40 are handed over. Rows are thus
        // shorter than the transform suggests, and a loop that ran to N/2 + 1 would leave the row.
        tDc* ps = make(ini.c_str(), 3, 40, 128);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(ps, 5);
        // Set after Init so that the limit reaches Process as it stands. Bin 64 is N/2, well
        // beyond the last valid index 39, so the processing itself has to stop at K.
        for (int l = 0; l < 3; ++l)
            ps->psMixer->ppiFreqselFreqlimits[l][5] = 64;  // fs/2 in bins, K = 40
        Frame f(3, 40);
        for (int k = 0; k < 40; k += 7)
            f.inj[k] = 1;
        for (int n = 0; n < 400; ++n)
        {
            // The two types change at different paces, every 10 and every 15 frames, so they meet
            // in shifting combinations: frame 45 runs mixing type 4 with masking type 3. Changing
            // them on a running module also covers switching in the middle of a signal, with the
            // state of the previous type still in place.
            ps->psMixer->eMixType = (n / 10) % 6;
            ps->psNoisegen->eMaskingType = (n / 15) % 5;
            f.run(ps);
            for (int l = 0; l < 3; ++l)
                for (int k = 0; k < 40; ++k)
                    ASSERT_TRUE(std::isfinite(f.out1.data[l][k].re) && std::isfinite(f.out2.data[l][k].im)) << n;
        }
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(f.out1.data[l][40].re, 55.0f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
    }
}

// Every module of the decorrelation is born through one helper: each refuses
// a size below 1 or a sample rate that is not positive (nothing created, so
// the root context reports no leak), and takes usable sizes.
TEST_F(DecorrTest, EveryModuleRefusesSizesItCannotUse)
{
    // One set of sizes and the verdict expected from all six Init functions. The field order
    // follows the initializer rows below, with R before fs although the Init calls take fs before
    // R.
    struct Sizes
    {
        int L, N, K, R;
        float fs;
        bool bUsable;
    };
    // The first row is the usable control; each further row spoils exactly one value by setting it
    // to zero, so a failure points to the one check that is lacking.
    const Sizes aCases[] = {{2, 64, 33, 64, 16000.0f, true}, {0, 64, 33, 64, 16000.0f, false},
                            {2, 0, 33, 64, 16000.0f, false}, {2, 64, 0, 64, 16000.0f, false},
                            {2, 64, 33, 0, 16000.0f, false}, {2, 64, 33, 64, 0.0f, false}};
    for (const Sizes& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "L " << c.L << ", N " << c.N << ", K " << c.K << ", R " << c.R
                                        << ", fs " << c.fs);
        tDc* psDc = TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(nullptr, psRoot, psRootProfiler, c.L, c.N, c.K, c.fs,
                                                                 c.R);
        auto* psNl = TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinInit(nullptr, psRoot, psRootProfiler, c.L, c.N, c.K,
                                                                        c.fs, c.R);
        auto* psFs = TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftInit(nullptr, psRoot, psRootProfiler, c.L, c.N,
                                                                           c.K, c.fs, c.R);
        auto* psFb = TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicInit(nullptr, psRoot, psRootProfiler, c.L,
                                                                                c.N, c.K, c.fs, c.R);
        auto* psMx = TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerInit(nullptr, psRoot, psRootProfiler, 1, 1, 1, c.L,
                                                                       c.N, c.K, c.fs, c.R);
        auto* psNg = TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenInit(nullptr, psRoot, psRootProfiler, c.L, c.N,
                                                                          c.K, c.fs, c.R);
        EXPECT_EQ(psDc != nullptr, c.bUsable);
        EXPECT_EQ(psNl != nullptr, c.bUsable);
        EXPECT_EQ(psFs != nullptr, c.bUsable);
        EXPECT_EQ(psFb != nullptr, c.bUsable);
        EXPECT_EQ(psMx != nullptr, c.bUsable);
        EXPECT_EQ(psNg != nullptr, c.bUsable);
        // Each pointer is tested before it is used, since in the refused cases all of them are
        // expected to be null. The objects are then freed in the reverse of the order in which
        // they were created.
        if (psNl != nullptr)
        {
            EXPECT_EQ(psNl->iNumLoudspeakers, c.L);
            EXPECT_EQ(psNl->iFftOrder, c.N);
            EXPECT_EQ(psNl->iNumSubbands, c.K);
            EXPECT_EQ(psNl->iFrameshift, c.R);
            EXPECT_EQ(psNl->fSampleRate, c.fs);
        }
        if (psNg != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(psNg), 0);
        }
        if (psMx != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(psMx), 0);
        }
        if (psFb != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(psFb), 0);
        }
        if (psFs != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(psFs), 0);
        }
        if (psNl != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinFree(psNl), 0);
        }
        if (psDc != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(psDc), 0);
        }
    }
}

namespace
{
// FNV-1a over the bytes of the first K bins of every row.
void hashRows(uint64_t* pu, tTovixAlgCoreComplex* const* pp, int L, int K)
{
    // The running hash comes in and goes out through pu, so calls can be chained and their order
    // counts. Hashing raw bytes is stricter than comparing floats: 0.0 and -0.0 are equal as
    // numbers but give different hashes. Only K bins per row enter, so the guard cells have no
    // influence, and the unsigned product simply wraps at 64 bits.
    for (int l = 0; l < L; ++l)
    {
        const unsigned char* pb = reinterpret_cast<const unsigned char*>(pp[l]);
        for (size_t i = 0; i < size_t(K) * sizeof(tTovixAlgCoreComplex); ++i)
            *pu = (*pu ^ pb[i]) * 0x100000001B3ull;
    }
}
}  // namespace

TEST_F(DecorrTest, EveryMixingAndShiftTypeKeepsItsRecordedBits)
{
    // 70 frames of a fixed input through a table of configurations (every
    // mixing type, every VAD mode of the VAD-controlled mix (3: no bins),
    // every shift and masking type, the whole splitter frame's size with
    // every branch), from a fixed seed, under every instruction set: both
    // outputs hashed frame by frame.  After 20 quiet frames the input's
    // level swings by 40 dB every 8 frames and from band to band, so the VAD
    // flags change from frame to frame and from bin to bin.  The hashes were
    // recorded from the per-bin loops as first written; any change of a
    // value's arithmetic changes them.
    struct Case
    {
        // Points into the strings of pIni, which must therefore outlive the case table. The sizes
        // are in the order of make(), L, K, N.
        const char* pcIni;
        int L, K, N;
        uint64_t uHash;
    };
    // A noise estimate that falls fast (to the quiet level within a few
    // frames) and rises slowly.
    const std::string sVad = "DecorrelationVadNoiseestDecrease = 1000\n";
    const std::string sAll =
        "EnabledDecorrelationFrequencyShiftExtended = 1\nEnabledDecorrelationNonlinearProcessing = 1\n"
        "EnabledDecorrelationNoiseGenerator = 1\nEnabledDecorrelationNoiseEstVad = 1\n" +
        sVad;
    const std::string pIni[] = {
        sAll + "DecorrelationNoiseGenMaskingType = 3\nDecorrelationMixType = 4\n",
        sAll + "DecorrelationNoiseGenMaskingType = 3\nDecorrelationMixType = 4\n"
               "DecorrelationMixerVadControlledModeNoise = 0\nDecorrelationMixerVadControlledModeFreqshift = 1\n"
               "DecorrelationMixerVadControlledUncorrOverestNoise = 3\n"
               "DecorrelationMixerVadControlledUncorrOverestFreqshift = -2\n",
        sAll + "DecorrelationNoiseGenMaskingType = 2\nDecorrelationMixType = 4\n"
               "DecorrelationMixerVadControlledModeNoise = 2\nDecorrelationMixerVadControlledModeFreqshift = 2\n",
        sAll + "DecorrelationNoiseGenMaskingType = 0\nDecorrelationMixType = 0\nPFCType = 1\n"
               "DecorrelationMixerActiveDivDetNoiseInjection = 1\nDecorrelationTypeLsp0MSbb1 = 1\n"
               "DecorrelationTypeLsp0MSbb2 = 2\nDecorrelationTypeLsp1MSbb3 = 3\nDecorrelationTypeLsp1MSbb0 = 1\n",
        sAll + "DecorrelationNoiseGenMaskingType = 1\nDecorrelationMixType = 1\nPFCType = 2\n"
               "DecorrelationGainFreqshiftLsp0 = 0.25\nDecorrelationGainNonlinLsp0 = 0.25\n"
               "DecorrelationGainNoiseLsp1 = 0.5\n",
        sAll + "DecorrelationNoiseGenMaskingType = 3\nDecorrelationMixType = 2\nDecorrelationCopyTypeLsp0 = 1\n"
               "DecorrelationCopyTypeLsp1 = 2\nDecorrelationCopyTypeLsp2 = 3\n",
        sAll + "DecorrelationMixType = 3\nDecorrelationMixerUnweightedAddSignal = 1\n"
               "DecorrelationMixerUnweightedAddSignalOnlyWhenVad = 1\nDecorrelationMixerUnweightedAddSignalType = 1\n",
        "EnabledDecorrelationNoiseGenerator = 1\nEnabledDecorrelationNoiseEstVad = 1\nDecorrelationMixType = 4\n"
        "DecorrelationMixerVadControlledModeFreqshift = 0\n" + sVad,
        sAll + "DecorrelationMixType = 4\nDecorrelationMixerVadControlledModeNoise = 3\n"
               "DecorrelationMixerVadControlledModeFreqshift = 2\n"
               "DecorrelationMixerVadControlledUncorrOverestFreqshift = 4\n",
        sAll + "DecorrelationNoiseGenMaskingType = 3\nDecorrelationMixType = 4\n"
               "DecorrelationNoiseGenPeNumMelbands = 9\nDecorrelationNoiseGenPeNumSfNeg = 3\n"
               "DecorrelationNoiseGenPeNumSfPos = 2\n",
    };
    const Case pCases[] = {
        {pIni[0].c_str(), 8, 257, 512, 0x6db6f3d314536ac4ull},  // the splitter frame's size (b)
        {pIni[1].c_str(), 3, 257, 512, 0xda3a4830e8306c65ull},
        {pIni[2].c_str(), 2, 40, 128, 0x8e4aeba188c45c64ull},
        {pIni[3].c_str(), 2, 129, 256, 0xc335551b953881b1ull},
        {pIni[4].c_str(), 2, 65, 128, 0x9a19236dccc4fc15ull},
        {pIni[5].c_str(), 3, 33, 64, 0xdd20c93f4e77e005ull},
        {pIni[6].c_str(), 2, 129, 256, 0x9d1619823881d37dull},
        {pIni[7].c_str(), 3, 71, 140, 0x88a9f8abe57dc404ull},
        {pIni[8].c_str(), 2, 98, 196, 0x5acf4b4ecd9b36f4ull},
        {pIni[9].c_str(), 2, 129, 256, 0x6eb2e40eddbcbf24ull},
    };
    const int kQuiet = 20;  // frames at the low level first: the noise estimates settle there
    // The call returns the level actually granted, which on a processor without AVX2 may be lower
    // than the one asked for. The loop then runs from the plain code up to that level, and each
    // level has to reproduce the same recorded hash.
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int iIsa = TOVIX_PAL_ISA_PLAIN; iIsa <= iBest; ++iIsa)
    {
        ASSERT_EQ(TovixPalLimitIsa(iIsa), iIsa);
        int iCase = 0;
        for (const Case& c : pCases)
        {
            SCOPED_TRACE("isa " + std::to_string(iIsa) + " case " + std::to_string(iCase++));
            MessageCapture messages;
            // A fresh module for each case and level, created after the limit is set, so no state
            // is carried over from one instruction set to the next.
            tDc* ps = make(c.pcIni, c.L, c.K, c.N);
            ASSERT_NE(ps, nullptr);
            EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();  // used as written
            TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(ps, 11);
            Frame f(c.L, c.K);
            for (int k = 0; k < c.K; k += 5)
                f.inj[size_t(k)] = 1;
            // Generator and hash start anew for each case, so the input depends on the sizes alone
            // and is identical at each level. Changing this start, the multiplier or the number of
            // draws per bin invalidates the recorded hashes.
            unsigned u = 7;
            uint64_t uHash = 0xCBF29CE484222325ull;
            int iVadOn = 0, iVadOff = 0;
            for (int n = 0; n < kQuiet + 50; ++n)
            {
                for (int l = 0; l < c.L; ++l)
                    for (int k = 0; k < c.K; ++k)
                    {
                        // Integer divisions make blocks of 8 frames and 16 bins. At n = 24, l = 0,
                        // bin 0 gives 3 % 3 = 0 and is loud, while bin 16 gives 4 % 3 = 1 and
                        // stays at 0.01. At n = 16 bin 16 would be loud too, but the quiet phase
                        // still holds it down.
                        const float fLevel = n >= kQuiet && ((n / 8 + k / 16 + l) % 3) == 0 ? 1.0f : 0.01f;
                        u = u * 1664525u + 1013904223u;
                        // The upper 24 bits fit a float exactly, so the scaling to the range from
                        // -1 up to but not including 1 adds no rounding. The first draw from u = 7
                        // gives 1025555898, shifted 4006077, and so a is about -0.522.
                        const float a = float(u >> 8) / 8388608.0f - 1.0f;
                        u = u * 1664525u + 1013904223u;
                        const float b = float(u >> 8) / 8388608.0f - 1.0f;
                        f.in.data[size_t(l)][size_t(k)] = tTovixAlgCoreComplex{fLevel * a, fLevel * b};
                    }
                f.run(ps);
                // Both outputs go into one hash, the first before the second in each frame; the
                // recorded values depend on this order.
                hashRows(&uHash, f.out1.ptr(), c.L, c.K);
                hashRows(&uHash, f.out2.ptr(), c.L, c.K);
                for (int l = 0; l < c.L; ++l)
                    for (int k = 0; k < c.K; ++k)
                        (ps->ppbDecorrVadOut[l][k] != 0 ? iVadOn : iVadOff) += 1;
            }
            // Guards the meaning of the hash: without enough decisions of both kinds, one side of
            // the VAD-controlled mix would hardly be run. The bound is one frame's worth of bins,
            // for the first case 2056 out of 143920 decisions over 70 frames.
            EXPECT_GT(iVadOn, c.L * c.K) << "the VAD must change from bin to bin";
            EXPECT_GT(iVadOff, c.L * c.K);
            EXPECT_EQ(uHash, c.uHash) << std::hex << "0x" << uHash;
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
        }
    }
    // The limit is not tied to a module and outlasts the test, so it is raised again for whatever
    // runs next in this process.
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
}
