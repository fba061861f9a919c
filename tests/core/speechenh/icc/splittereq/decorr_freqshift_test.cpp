// Extended frequency shift of the decorrelation: characteristics against
// numpy, a constant 50 Hz shift on a tone, the mode-2 phase swing, mode 1
// confined to the row, renormalisation, reset and long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/pal/random_fast.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/splittereq/decorr_freqshift.h"
#include "core/speechenh/icc/splittereq/decorr_freqshiftbasic.h"
#include "decorr_tone.h"
#include "splittereq_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_splittereq_decorr_freqshift_test {

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift tFs;

// Fixture that builds the module from ini text and runs the reference script. Each test owns the
// struct it gets from make and frees it itself, usually checking that the free returns 0.
class DecorrFreqshiftTest : public SplitterEqTest
{
protected:
    // Builds the module from an ini string, or from the defaults when pcIni is null. The result of
    // the init is handed on unchecked, so callers assert that it is not null before using it.
    tFs* make(const char* pcIni, int L = 1, int K = 129, int N = 256, float fs = 16000.0f)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        // The init takes N before K, while make takes K before N: make(ini, 2, 100, 256) means 100
        // subbands and N = 256. The hop is fixed at 64 samples, which at 16 kHz is 4 ms per frame.
        tFs* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftInit(psConfig, psRoot, psRootProfiler, L, N, K, fs,
                                                                        64);
        // The configuration is gone before the first frame, so everything the module needs later
        // has to be taken over during the init.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Runs the reference script and collects the numbers it prints. Reading stops at the first
    // token that is not a number, so a script that fails gives a short or empty vector; callers
    // assert the size before they index it.
    std::vector<double> python(const std::string& args)
    {
        std::istringstream s(runPythonScript(shiftRefScript(), m_folder + "decorr_shift_ref.py", args));
        std::vector<double> v;
        double d;
        while (s >> d)
            v.push_back(d);
        return v;
    }
};
}  // namespace

TEST_F(DecorrFreqshiftTest, DefaultsWithoutAConfigurationFile)
{
    // Two speakers are built and the second is inspected, so defaults that reached only speaker 0
    // would show.
    tFs* ps = make(nullptr, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ePfcType, PFC_FreqShift);
    EXPECT_EQ(ps->iNumPMShiftSubbands, 3);
    EXPECT_EQ(ps->peShiftCharType[1], Char_SShape);
    EXPECT_FLOAT_EQ(ps->pfShiftMax[1], 50.0f);
    EXPECT_EQ(ps->piShiftMidSb[1], 89);  // ceil(256 x 5515 / 16000)
    const float centres[3] = {5, 12, 40}, amps[3] = {3, 4, 10}, limits[3] = {500, 2000, 8000};
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_FLOAT_EQ(ps->ppfPMShiftCenter[1][j], centres[j]);
        EXPECT_FLOAT_EQ(ps->ppfPMShiftAmp[1][j], amps[j]);  // index at 1 Hz
        EXPECT_FLOAT_EQ(ps->ppfPMShiftFreqLimit[1][j], limits[j]);
    }
    // 8000 Hz x 256 / 16000 = 128, the last index of a row of 129 subbands.
    EXPECT_EQ(ps->ppiPMShiftFreqLimitSbb[1][2], 128);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

TEST_F(DecorrFreqshiftTest, CharacteristicsEqualNumpy)
{
    // One configuration and the parameters that must result from it: freqSel selects which pair of
    // curves is compared, and shape, M, a, mid (in Hz) and Q go to the reference.
    struct Case
    {
        const char* ini;
        bool freqSel;
        int shape;
        double M, a, mid, Q;
    };
    // The numbers must list the effective values, including defaults the ini text does not
    // mention. The two null entries build the same module but look at different curves, hence
    // their different M and Q.
    const Case cases[] = {
        {"FreqSelPMCharacteristicsLsp0 = 1\n", true, 1, 25.0, 0.04, 5515.0, 1.3},
        {nullptr, true, 2, 25.0, 0.04, 5515.0, 1.3},
        {nullptr, false, 2, 50.0, 0.04, 5515.0, 2.0},
        {"ShiftCharacteristicsLsp0 = 1\nShiftFunMaxLsp0 = 33\nShiftFunQuantParaLsp0 = 0.7\n", false, 1, 33.0, 0.04,
         5515.0, 0.7},
        {"ShiftCharacteristicsLsp0 = 0\nShiftFunMaxLsp0 = 12.5\n", false, 0, 12.5, 0.04, 5515.0, 2.0},
        {"ShiftFunSlopeParaLsp0 = 0.1\nShiftFunMidParaLsp0 = 3000\n", false, 2, 50.0, 0.1, 3000.0, 2.0},
    };
    // One run of the reference for every case.
    std::ostringstream args;
    args << "char";
    // The reference wants the middle as a subband, rounded up as in the module: 3000 Hz gives 256
    // x 3000 / 16000 = 48, and 5515 Hz gives 88.24, so 89.
    for (const Case& c : cases)
        args << ' ' << c.shape << ' ' << c.M << ' ' << c.a << ' ' << int(std::ceil(256.0 * c.mid / 16000.0)) << ' '
             << c.Q << " 129";
    const std::vector<double> all = python(args.str());
    const size_t n = sizeof(cases) / sizeof(cases[0]);
    // Three numbers per subband, so 6 x 3 x 129 = 2322 values. The assertion stops the test before
    // the pointer arithmetic below can run past a short result.
    ASSERT_EQ(all.size(), n * 3u * 129u);
    for (size_t i = 0; i < n; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.ini ? c.ini : "(defaults)");
        tFs* ps = make(c.ini);
        ASSERT_NE(ps, nullptr);
        // Each case occupies 387 values, so case 2 starts at 774. Within a subband's triple, entry
        // 1 belongs to the first curve compared below and entry 2 to the second; entry 0 is not
        // used.
        const double* ref = all.data() + i * 3u * 129u;
        const float* pfD = c.freqSel ? ps->ppfFreqSelPMDesCharacteristics[0] : ps->ppfShiftFactorDesCharacteristics[0];
        const float* pfS = c.freqSel ? ps->ppfFreqSelPMCharacteristics[0] : ps->ppfShiftFactorCharacteristics[0];
        for (int k = 0; k < 129; ++k)
        {
            // float exp and division against double: a few ulps of M.
            EXPECT_NEAR(pfD[k], ref[3 * k + 1], 4e-7 * c.M) << k;
            EXPECT_NEAR(pfS[k], ref[3 * k + 2], 4e-7 * c.M) << k;
        }
        // An anchor that does not depend on the script: 25 / 1.3 = 19.23, so the stepped curve
        // ends at 19 whole steps, 19 x 1.3 = 24.7, and does not reach its maximum of 25.
        if (c.freqSel && c.shape == 1)
        {
            EXPECT_NEAR(pfS[128], 24.7, 1e-5);
            EXPECT_NEAR(pfS[128] / 1.3, 19.0, 1e-5);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
    }
}

TEST_F(DecorrFreqshiftTest, AConstantFiftyHertzShiftMovesAToneByFiftyHertz)
{
    tFs* ps = make("ShiftCharacteristicsLsp0 = 0\nShiftFunMaxLsp0 = 50\n");
    ASSERT_NE(ps, nullptr);
    const std::string path = m_folder + "tone_fs50.txt";
    // The same instance serves the whole tone. The shift comes from factors that turn on from
    // frame to frame, so starting a new instance per frame would lose the rotation.
    ASSERT_TRUE(toneThroughStage(psRoot, psRootProfiler, 1000.0, 500, [&](Spectra& in, Spectra& out) {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
    }, path));
    const std::vector<double> fit = python("fit " + path + " 16000 4000");
    // The fit returns the frequency first and the level second; this test compares the frequency
    // alone.
    ASSERT_EQ(fit.size(), 2u);
    EXPECT_NEAR(fit[0], 1050.0, 0.5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

TEST_F(DecorrFreqshiftTest, ModeTwoSwingsThePhaseOfEverySubbandByItsDeviationOverPmFreq)
{
    // PMFreq 62.5 Hz at 16 kHz and R = 64 steps the modulator by pi / 2, so
    // the first frame samples the sine's peak exactly.
    tFs* ps = make("PFCType = 2\nPMFreq = 62.5\nFreqSelPMCharacteristicsLsp0 = 1\n");
    ASSERT_NE(ps, nullptr);
    // With a real input of 1 the argument of each output bin is the phase the module applied, so
    // no reference phase has to be subtracted.
    Spectra in(1, 129), out(1, 129);
    for (auto& c : in.data[0])
        c = tTovixAlgCoreComplex{1.0f, 0.0f};
    std::vector<double> peak(129, 0.0);
    // A quarter turn per frame (62.5 x 64 / 16000 = 0.25) makes eight frames two full periods of
    // the modulator. The largest absolute phase is kept, so the sign of the swing does not matter,
    // and at about 0.4 rad atan2 is far from its wrap at pi.
    for (int f = 0; f < 8; ++f)
    {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
        for (int k = 0; k < 129; ++k)
            peak[k] = std::max(peak[k], std::fabs(std::atan2(double(out.data[0][k].im), double(out.data[0][k].re))));
    }
    for (int k = 0; k < 129; ++k)
        EXPECT_NEAR(peak[k], ps->ppfFreqSelPMCharacteristics[0][k] / 62.5, 1e-4) << k;
    // The loop above compares with the struct's own curve and would accept a wrong one. This line
    // ties the last subband to a fixed number: 24.7 / 62.5 = 0.3952 rad.
    EXPECT_NEAR(peak[128], 24.7 / 62.5, 1e-4);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

TEST_F(DecorrFreqshiftTest, ModeOneStaysInsideTheRowAndPassesTheBinsAboveTheLastBand)
{
    // fs 16 kHz with the 11025 Hz replacement for band 3 and only 100 of 129
    // subbands processed: limits point beyond the row.
    MessageCapture messages;
    tFs* ps = make("PFCType = 1\nNumPMShiftSubbands = 4\n", 2, 100, 256);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Limit Frequency 0.000000 for Speaker 0 and PM Subband 3 is not available. Set to "
                                  "11025. ",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
    // 11025 Hz lies at 11025 x 256 / 16000 = 176.4 subbands, while a row holds 100. The process
    // has to stop at the end of the row and not at the limit.
    EXPECT_GT(ps->ppiPMShiftFreqLimitSbb[0][3], 100);
    // Each output row has three more bins than the module is told about, so a write just past K
    // lands in memory the test owns and can check.
    Spectra in(2, 100), out(2, 103);
    for (int l = 0; l < 2; ++l)
    {
        for (int k = 0; k < 100; ++k)
            in.data[l][k] = tTovixAlgCoreComplex{1.0f, float(k)};
        // The marker also fills the processed bins. One that was left unwritten would keep the
        // magnitude 77 x sqrt(2) = 108.9, which no input bin reaches, since they end near 99.
        for (auto& c : out.data[l])
            c = tTovixAlgCoreComplex{77.0f, 77.0f};
    }
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
    for (int l = 0; l < 2; ++l)
    {
        // Phase modulation turns a bin without changing its magnitude. The tolerance grows with k
        // because float rounding is relative to the size of the value.
        for (int k = 0; k < 100; ++k)
            EXPECT_NEAR(std::hypot(out.data[l][k].re, out.data[l][k].im), std::hypot(1.0, double(k)),
                        1e-5 * (1.0 + k))
                << k;
        EXPECT_EQ(out.data[l][100].re, 77.0f);
    }
    // Limits below K: above the last band the input passes unchanged.
    ps->ppiPMShiftFreqLimitSbb[1][0] = 10;
    ps->ppiPMShiftFreqLimitSbb[1][1] = 20;
    ps->ppiPMShiftFreqLimitSbb[1][2] = 30;
    ps->ppiPMShiftFreqLimitSbb[1][3] = 5;  // not above the previous: writes nothing
    // No commit is needed here: the band limits are expected to act from the struct in the next
    // frame, unlike the characteristics, which wait for a commit.
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
    // The highest limit set above is 30, so 31 is where the untouched part of the row begins.
    for (int k = 31; k < 100; ++k)
    {
        EXPECT_EQ(out.data[1][k].re, in.data[1][k].re);
        EXPECT_EQ(out.data[1][k].im, in.data[1][k].im);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

TEST_F(DecorrFreqshiftTest, RenormalisationAndResetFollowTheirRules)
{
    // With a tolerance of 0.01 the magnitude 1.005 is left alone and 1.02 is brought back to 1.
    // The bound applies to the magnitude itself; the square of 1.005, 1.010025, would already lie
    // outside.
    tFs* ps = make("ShiftControlMaxAberration = 0.01\nShiftControlStepsize = 3\n", 2, 5, 8);
    ASSERT_NE(ps, nullptr);
    Spectra in(2, 5), out(2, 5);
    ps->ppcShiftFactors[0][0] = tTovixAlgCoreComplex{1.005f, 0.0f};
    ps->ppcShiftFactors[0][1] = tTovixAlgCoreComplex{0.0f, 1.02f};
    // A step of 1 + 0i leaves the two factors where they are when the frame turns them, so a
    // change seen afterwards comes from the renormalisation.
    for (auto* u : {&ps->ppcShiftFactorUpdate[0][0], &ps->ppcShiftFactorUpdate[0][1]})
        *u = tTovixAlgCoreComplex{1.0f, 0.0f};
    // The process works with committed steps, so the edits above need a commit before the frame.
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit(ps), 0);
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
    EXPECT_FLOAT_EQ(ps->ppcShiftFactors[0][0].re, 1.005f);
    EXPECT_FLOAT_EQ(ps->ppcShiftFactors[0][1].im, 1.0f);
    // Three visits per frame: subbands 0, 1 and 2 of speaker 0, and the position rests on 3.
    EXPECT_EQ(ps->iShiftControlSubband, 3);
    // The second frame goes on from there with subbands 3 and 4 of speaker 0, then 0 of speaker 1,
    // which leaves the position at speaker 1, subband 1.
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
    EXPECT_EQ(ps->iShiftControlLsp, 1);
    EXPECT_EQ(ps->iShiftControlSubband, 1);
    // Reset puts the factors and the modulator phase one step from their start, so they equal
    // their update values. The renormalisation position is not reset and stays at speaker 1.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftReset(ps), 0);
    EXPECT_EQ(ps->ppcShiftFactors[1][4].re, ps->ppcShiftFactorUpdate[1][4].re);
    EXPECT_EQ(ps->fPMPhase, ps->fPMPhaseUpdate);
    EXPECT_EQ(ps->iShiftControlLsp, 1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

TEST_F(DecorrFreqshiftTest, PhasesStayInTheirRangeOverAMillionFramesAtMinusEightyHertz)
{
    // Both directions of wrapping are exercised: -80 Hz turns the band phases by -0.32 of a turn
    // per frame, and 300 Hz advances the modulator by 300 x 64 / 16000 = 1.2 turns, more than one
    // wrap in a single frame.
    tFs* ps = make("PFCType = 1\nPMShiftCenterLsp0PMSbb0 = -80\nPMShiftCenterLsp0PMSbb1 = -80\n"
                   "PMShiftCenterLsp0PMSbb2 = -80\nPMFreq = 300\n",
                   1, 17, 32);
    ASSERT_NE(ps, nullptr);
    Spectra in(1, 17), out(1, 17);
    for (auto& c : in.data[0])
        c = tTovixAlgCoreComplex{0.5f, 0.25f};
    const float fTwoPi = 6.2831855f;
    bool bOk = true;
    for (long f = 0; f < 1000000 && bOk; ++f)
    {
        // Switching the mode in the struct halfway gives modes 1 and 2 half a million frames each,
        // without rebuilding the module or restarting the phases.
        if (f == 500000)
            ps->ePfcType = PFC_FreqSelPhaseMod;
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
        // A NaN phase fails these comparisons too. Once bOk is false the loop ends, so a failure
        // does not cost the remaining frames.
        bOk = bOk && ps->fPMPhase >= 0.0f && ps->fPMPhase < fTwoPi;
        for (int j = 0; j < 3; ++j)
            bOk = bOk && ps->ppfPMFactor[0][j] >= 0.0f && ps->ppfPMFactor[0][j] < fTwoPi;
        // The output is sampled every 1024 frames to keep the run short; the phases are checked in
        // each frame.
        if ((f & 1023) == 0)
            for (int k = 0; k < 17; ++k)
                bOk = bOk && std::isfinite(out.data[0][k].re);
    }
    EXPECT_TRUE(bOk);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

TEST_F(DecorrFreqshiftTest, ConfigurationValuesOutOfRangeAreReplacedWithTheirWarnings)
{
    struct Case
    {
        const char* ini;
        const char* warning;
    };
    // A refused value does not make the init fail: it is replaced and reported. For the band
    // values the replacement is that band's own default, such as 12 for the centre of band 1 and
    // 10 for the amplitude of band 2.
    const Case cases[] = {
        {"PFCType = 3\n", "PFC Type 3 is not available. Set to 0 (PFC_FreqShift). "},
        {"ShiftControlStepsize = 0\n", "Shift Control Stepsize 0.000000 is not available. Set to 10. "},
        {"PMFreq = 0\n", "Modulation frequency 0.000000 is not available. Set to 1. "},
        {"ShiftCharacteristicsLsp0 = 5\n", "Shift Characteristics 5.000000 for Speaker 0 is not available."},
        {"PMShiftCenterLsp0PMSbb1 = 90\n",
         "Phasemodulation Center Frequency 90.000000 for Speaker 0 and PM Subband 1 is not available. Set to 12. "},
        {"PMShiftAmpLsp0PMSbb2 = 25\n",
         "Phasemodulation Amplitude 25.000000 for Speaker 0 and PM Subband 2 is not available. Set to 10. "},
        {"PMShiftFreqLimitLsp0PMSbb1 = 100\n",
         "Limit Frequency 100.000000 for Speaker 0 and PM Subband 1 is not available. Set to 2000. "},
        {"FreqSelPMMaxLsp0 = 0.5\n", "Frequency Selective PM Max 0.500000 for Speaker 0 is not available. Set to 10. "},
        {"NumPMShiftSubbands = 6\n", "Set to 3."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        // The capture has to exist before make, since the warnings are raised during the init. A
        // new one per case keeps a message of an earlier case from satisfying this one.
        MessageCapture messages;
        tFs* ps = make(c.ini);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains(c.warning, TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
    }
}

// The band amplitudes keep the Hz that were read (or used after a refusal)
// beside the modulation indices (Hz / PMFreq) that the process uses.
TEST_F(DecorrFreqshiftTest, BandAmplitudesKeepTheirHertzBesideTheIndices)
{
    MessageCapture messages;
    tFs* ps = make("PMFreq = 2\nPMShiftAmpLsp0PMSbb0 = 8\nPMShiftAmpLsp0PMSbb1 = 25\n");
    ASSERT_NE(ps, nullptr);
    const float hz[3] = {8.0f, 4.0f, 10.0f};  // 25 Hz is refused and replaced by band 1's 4 Hz
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_FLOAT_EQ(ps->ppfPMShiftAmpHz[0][j], hz[j]) << j;
        // The replacement for a refused value is divided as well: 8, 4 and 10 Hz at a PMFreq of 2
        // Hz give the indices 4, 2 and 5.
        EXPECT_FLOAT_EQ(ps->ppfPMShiftAmp[0][j], hz[j] / 2.0f) << j;
    }
    EXPECT_TRUE(messages.contains("Phasemodulation Amplitude 25.000000 for Speaker 0 and PM Subband 1",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

// Mode 0 with a characteristic far beyond the row (a constant 1e30 Hz)
// moves every subband out of it: the output holds only tiny noise.
TEST_F(DecorrFreqshiftTest, ShiftsBeyondTheRowLeaveOnlyTinyNoise)
{
    // 1e30 fits into a float and is accepted, but it means a move of 1e30 x 256 / 16000 = 1.6e28
    // subbands, far beyond the range of an int.
    tFs* ps = make("ShiftCharacteristicsLsp0 = 0\nShiftFunMaxLsp0 = 1e30\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->ePfcType, PFC_FreqShift);
    Spectra in(1, 129), out(1, 129);
    for (int k = 0; k < 129; ++k)
        in.data[0][k] = tTovixAlgCoreComplex{1.0f, -1.0f};
    // More than one frame, so that factors already turned by their steps are covered too.
    for (int m = 0; m < 3; ++m)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
    for (int k = 0; k < 129; ++k)
    {
        // The input bins have parts of size 1, so a single one that stayed in the row would exceed
        // this bound by far. A NaN fails it as well.
        EXPECT_LE(std::fabs(out.data[0][k].re), 1e-10f) << k;
        EXPECT_LE(std::fabs(out.data[0][k].im), 1e-10f) << k;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

// A step count beyond the number of factors renormalises each factor once
// per frame (2 x 5 here) instead of stalling the frame with 2^31 visits.
TEST_F(DecorrFreqshiftTest, RenormalisationVisitsEachFactorAtMostOncePerFrame)
{
    tFs* ps = make("ShiftControlMaxAberration = 0.01\nShiftControlStepsize = 2147483647\n", 2, 5, 8);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iShiftControlStepsize, 2147483647);
    Spectra in(2, 5), out(2, 5);
    ps->ppcShiftFactors[0][1] = tTovixAlgCoreComplex{0.0f, 1.02f};
    ps->ppcShiftFactors[1][4] = tTovixAlgCoreComplex{0.9f, 0.0f};
    // Steps of 1 + 0i again, so that the rotation does not disturb the two factors. One is too
    // large and one too small, at 1.02 and 0.9, as the bound works in both directions.
    for (auto* u : {&ps->ppcShiftFactorUpdate[0][1], &ps->ppcShiftFactorUpdate[1][4]})
        *u = tTovixAlgCoreComplex{1.0f, 0.0f};
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit(ps), 0);
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
    EXPECT_FLOAT_EQ(ps->ppcShiftFactors[0][1].im, 1.0f);
    EXPECT_FLOAT_EQ(ps->ppcShiftFactors[1][4].re, 1.0f);
    // Ten visits end behind the last factor. The position rests at subband 5, equal to K, and is
    // not wrapped until the next visit.
    EXPECT_EQ(ps->iShiftControlLsp, 1);
    EXPECT_EQ(ps->iShiftControlSubband, 5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

// The characteristics a frame uses change only at a commit: a curve
// recomputed in the struct does nothing until it is committed, and then the
// module behaves exactly like one configured with that value from the start
// (mode 2 carries no noise, so the outputs compare bit for bit).
TEST_F(DecorrFreqshiftTest, RecomputedCharacteristicsApplyFromTheCommit)
{
    tFs* ps = make("PFCType = 2\n", 2);
    tFs* psRef = make("PFCType = 2\nFreqSelPMMaxLsp1 = 60\n", 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psRef, nullptr);
    std::vector<tTovixAlgCoreComplex> in(129), out(129), outRef(129);
    for (int k = 0; k < 129; ++k)
        in[size_t(k)] = tTovixAlgCoreComplex{std::cos(0.3f * k), std::sin(0.7f * k)};
    // Both speakers read the same row. Only speaker 1 is configured differently in the reference,
    // so the output of speaker 0 goes to scratch rows.
    tTovixAlgCoreComplex* ppIn[2] = {in.data(), in.data()};
    std::vector<tTovixAlgCoreComplex> scratch(129), scratchRef(129);
    tTovixAlgCoreComplex* ppOut[2] = {scratch.data(), out.data()};
    tTovixAlgCoreComplex* ppOutRef[2] = {scratchRef.data(), outRef.data()};
    // Both instances advance by the same number of frames, which keeps their modulator phases
    // equal; without that the outputs could not match bit for bit.
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f)
        {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, ppIn, ppOut);
            TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(psRef, ppIn, ppOutRef);
        }
    };
    ps->pfFreqSelPMMax[1] = 60.0f;
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftComputeCharacteristics(ps, 1);
    // Recomputing must give exactly the curve the init gives, or the comparison after the commit
    // would fail for a reason unrelated to it.
    for (int k = 0; k < 129; ++k)
        ASSERT_EQ(ps->ppfFreqSelPMCharacteristics[1][k], psRef->ppfFreqSelPMCharacteristics[1][k]) << k;
    frames(3);
    int iDiffering = 0;
    for (int k = 0; k < 129; ++k)
        iDiffering += out[size_t(k)].re != outRef[size_t(k)].re ? 1 : 0;
    EXPECT_GT(iDiffering, 60);  // the old curve (maximum 25 Hz) is still in use
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit(ps), 0);
    // No reset precedes these frames: the commit exchanges the curves and lets the modulator phase
    // run on, as in the reference.
    frames(2);
    for (int k = 0; k < 129; ++k)
    {
        ASSERT_EQ(out[size_t(k)].re, outRef[size_t(k)].re) << k;
        ASSERT_EQ(out[size_t(k)].im, outRef[size_t(k)].im) << k;
    }
    // Reset takes its rotation steps from the committed curves.
    ps->pfShiftMax[0] = 400.0f;
    ps->peShiftCharType[0] = Char_Constant;
    // This writes new steps into ppcShiftFactorUpdate, while the committed ones still belong to
    // the old curve. Although the module runs in mode 2, the reset sets these factors too.
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftComputeCharacteristics(ps, 0);
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftReset(ps);
    // After the first reset the factor holds the old committed step and differs from the struct's
    // new one; after commit and reset the two agree.
    EXPECT_NE(ps->ppcShiftFactors[0][5].im, ps->ppcShiftFactorUpdate[0][5].im);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit(ps), 0);
    TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftReset(ps);
    EXPECT_EQ(ps->ppcShiftFactors[0][5].im, ps->ppcShiftFactorUpdate[0][5].im);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(psRef), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

}  // namespace core_speechenh_icc_splittereq_decorr_freqshift_test

namespace core_speechenh_icc_splittereq_decorr_freqshift_test {

// Moves that change every few bins (runs of 1 to 6 bins, moves -3 to +3
// bins, so that some targets receive two sources and some sources leave the
// row), committed, then one frame under every instruction set against a
// scalar model: the tiny noise from a copy of the generator, then
// out[t] += in[k] f[k] bin by bin in source order, with the rounding of
// each product before its sum.  Equal to the bit, and the factors turned by
// their steps alike.
TEST_F(DecorrFreqshiftTest, ShiftedBinsCollectTheirProductsInSourceOrderToTheBit)
{
    const int L = 2, K = 129;
    tFs* ps = make("", L, K, 256);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->ePfcType, PFC_FreqShift);
    for (int i = 0; i < L; ++i)
        for (int k = 0; k < K; ++k)
        {
            // For k = 10 and i = 0 the divisor is 1 + 10 % 6 = 5, so iRun = 2 and the move is 2 %
            // 7 - 3 = -1. The model below repeats this formula and has to change with it.
            const int iRun = (k + 3 * i) / (1 + (k + i) % 6);
            const int iMove = iRun % 7 - 3;
            // The quarter bin points away from zero, so rounding and truncation both give iMove
            // and a small error in the division cannot tip it. A move of -2 becomes -2.25 bins, or
            // -140.625 Hz at 62.5 Hz per bin.
            ps->ppfShiftFactorCharacteristics[i][k] = (float(iMove) + (iMove < 0 ? -0.25f : 0.25f)) / ps->fBinsPerHz;
            const float w = 0.01f * float(k + i);
            ps->ppcShiftFactorUpdate[i][k] = tTovixAlgCoreComplex{std::cos(w), std::sin(w)};
            // These start values are generally off the unit circle: k = 10, i = 0 gives (-0.416,
            // 0.141). Renormalisation would alter them, which is why it is switched off for the
            // frame below.
            ps->ppcShiftFactors[i][k] = tTovixAlgCoreComplex{std::cos(0.2f * float(k)), std::sin(0.3f * float(k + i))};
        }
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftCommit(ps), 0);
    Spectra in(L, K), out(L, K);
    for (int i = 0; i < L; ++i)
        for (int k = 0; k < K; ++k)
            in.data[i][k] = tTovixAlgCoreComplex{0.5f + std::sin(0.7f * float(k + 11 * i)), std::cos(1.3f * float(k))};
    // The return value is the level actually in force, so the loop ends at the best one this
    // machine offers.
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int iIsa = TOVIX_PAL_ISA_PLAIN; iIsa <= iBest; ++iIsa)
    {
        SCOPED_TRACE("isa " + std::to_string(iIsa));
        ASSERT_EQ(TovixPalLimitIsa(iIsa), iIsa);
        // The generator is copied before the frame. The model then draws the same noise as the
        // process will, without advancing the module's own generator.
        tTovixPalRng sRng = ps->sRng;
        Spectra want(L, K), wantF(L, K);
        TovixPalRngSet2DComplexToTinyNoise(&sRng, want.ptr(), L, K);
        int iShared = 0, iLeaving = 0;
        for (int i = 0; i < L; ++i)
        {
            std::vector<int> hits(K, 0);
            for (int k = 0; k < K; ++k)
            {
                const tTovixAlgCoreComplex x = in.data[i][k], f = ps->ppcShiftFactors[i][k];
                const tTovixAlgCoreComplex u = ps->ppcShiftFactorUpdate[i][k];
                // The frame multiplies by the factor as it stands and turns it for the next frame,
                // so the model keeps the turned factor apart from f. This also applies to bins
                // that leave the row, hence its place before the skip.
                wantF.data[i][k] = tTovixAlgCoreComplex{f.re * u.re - f.im * u.im, f.re * u.im + f.im * u.re};
                const int iRun = (k + 3 * i) / (1 + (k + i) % 6);
                const int t = k + iRun % 7 - 3;
                if (t < 0 || t >= K)
                {
                    ++iLeaving;
                    continue;
                }
                // The post-increment compares the old count with 1, so a target is counted when
                // its second source arrives and not again for a third.
                iShared += hits[size_t(t)]++ == 1 ? 1 : 0;
                want.data[i][t].re += x.re * f.re - x.im * f.im;
                want.data[i][t].im += x.re * f.im + x.im * f.re;
            }
        }
        // These guard the test pattern: without shared targets the order of the sums would go
        // untested, and without leaving sources the ends of the row would.
        EXPECT_GT(iShared, 5);
        EXPECT_GT(iLeaving, 1);
        const int iSteps = ps->iShiftControlStepsize;
        ps->iShiftControlStepsize = 0;  // no renormalisation in this frame
        TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftProcess(ps, in.ptr(), out.ptr());
        ps->iShiftControlStepsize = iSteps;
        for (int i = 0; i < L; ++i)
            for (int k = 0; k < K; ++k)
            {
                ASSERT_EQ(out.data[i][k].re, want.data[i][k].re) << i << ' ' << k;
                ASSERT_EQ(out.data[i][k].im, want.data[i][k].im) << i << ' ' << k;
                ASSERT_EQ(ps->ppcShiftFactors[i][k].re, wantF.data[i][k].re) << i << ' ' << k;
                ASSERT_EQ(ps->ppcShiftFactors[i][k].im, wantF.data[i][k].im) << i << ' ' << k;
            }
    }
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(ps), 0);
}

}  // namespace core_speechenh_icc_splittereq_decorr_freqshift_test
