// Frequency-domain equaliser: parameter files written by freqeq_par.py with
// their messages, gains applied exactly, the phase equaliser against the
// delayed input times its phase factor (1e-6), and a click through analysis,
// equaliser and synthesis delayed by the configured group delay (+-1 sample).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/splittereq/freqeq.h"
#include "splittereq_fixture.h"

namespace
{
// Runs the frequency-domain equaliser on small parameter sets and compares its tables, messages
// and output with values worked out in the tests. Parameter files have to be on disk before makeEq
// is called, because Init reads them and reports its warnings while it does so. Process then
// changes the spectra in place, so a test refills or copies its input before each call. The module
// that makeEq returns belongs to the test, which releases it with the matching Free.
class FreqeqTest : public SplitterEqTest
{
protected:
    // Runs the Python script with the folder, the case name and the table size as arguments, so
    // pcCase must be a case the script knows. The helper has to return void for ASSERT_EQ to
    // compile.
    void writeParFiles(const char* pcCase, int L, int K)
    {
        const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/freqeq_par.py");
        const std::string out = runPythonScript(script, m_folder + "freqeq_par.py",
                                                m_folder + " " + pcCase + " " + std::to_string(L) + " " +
                                                    std::to_string(K));
        ASSERT_EQ(out, "ok\n");
    }
    // Builds an equaliser for a frame shift of 64 samples at 16 kHz from the given keys. The
    // result can be null, which the callers check before they use it.
    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* makeEq(const char* pcIni, int L, int K, int N = 256)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps = TovixAlgCoreSpeechenhIccSplitterEqFreqeqInit(
            psConfig, psRoot, psRootProfiler, 64, 16000.0f, L, K, N);
        // The configuration is released right after Init, so whatever the module needs later has
        // to be held in the module itself.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Keeps the warnings in the order they were raised and drops other levels. Comparing the whole
// list therefore checks text, number and order at once, and an unexpected extra warning fails the
// test.
std::vector<std::string> warningsOf(const MessageCapture& m)
{
    std::vector<std::string> v;
    for (const MessageCapture::Entry& e : m.entries())
        if (e.level == TOVIX_MESSAGE_WARNING)
            v.push_back(e.text);
    return v;
}
}  // namespace

TEST_F(FreqeqTest, ParameterFilesGiveTheirValuesAndMessages)
{
    const int L = 2, K = 5;
    const std::string mag = "Frequency EQ parameter file 'frequency_domain_eq_mag.par'";
    // One run of the script and what Init must make of it: gains are linear factors and delays are
    // in ms, both indexed by loudspeaker and then subband. The limits of +-40 dB are factors of
    // 100 and 0.01 applied to the magnitude with the sign kept, so -1e+06 becomes -100, while 0
    // and -2 pass unchanged and without a message. Values that are not finite fall back to the
    // neutral 1 or 0 ms.
    struct Case
    {
        const char* name;
        std::vector<std::string> warnings;
        std::vector<std::vector<float>> gains;
        std::vector<std::vector<float>> delays;
    } cases[] = {
        {"full",
         {},
         {{0.5f, 0.625f, 0.75f, 0.875f, 1.0f}, {1.125f, 1.25f, 1.375f, 1.5f, 1.625f}},
         {{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, {0.5f, 0.75f, 1.0f, 1.25f, 1.5f}}},
        {"partial", {}, {{1, 2, 1, 1, 1}, {1, 1, 1, 1, 0.5f}}, {{0, 0, 0, 0, 0}, {0, 0, 1.5f, 0, 0}}},
        {"missing",
         {"Frequency EQ parameter file 'frequency_domain_eq_mag.par' could not be opened. Use default settings.",
          "Frequency EQ parameter file 'frequency_domain_eq_phase.par' could not be opened. Use default settings."},
         {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"above",
         {mag + ": Loudspeaker0Subband0 = 1000 is beyond +-40 dB, using 100.",
          mag + ": Loudspeaker0Subband1 = -1e+06 is beyond +-40 dB, using -100.",
          mag + ": Loudspeaker1Subband0 = 0.0001 is beyond +-40 dB, using 0.01.",
          "Phase equalizer delay for loudspeaker 0, subband 0 too large. Reset to maximum delay."},
         {{100, -100, 1, 1, 1}, {0.01f, 0, -2, 1, 1}},
         {{5, 5, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"negative",
         {"Phase equalizer delay for loudspeaker 1, subband 3 is negative. Set to 0 ms."},
         {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"nonfinite",
         {mag + ": Loudspeaker0Subband0 is not a finite number, using 1.",
          mag + ": Loudspeaker0Subband1 is not a finite number, using 1.",
          mag + ": Loudspeaker1Subband0 is not a finite number, using 1.",
          mag + ": Loudspeaker1Subband1 is not a finite number, using 1.",
          "Frequency EQ parameter file 'frequency_domain_eq_phase.par': Loudspeaker0Subband2 is not a finite number, "
          "using 0 ms.",
          "Frequency EQ parameter file 'frequency_domain_eq_phase.par': Loudspeaker1Subband1 is not a finite number, "
          "using 0 ms."},
         {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases write to the same folder, so "missing" relies on the files of the case before
        // it being gone.
        writeParFiles(c.name, L, K);
        // The capture has to exist before makeEq, since the messages under test are raised during
        // Init.
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps = makeEq("EnabledPhaseEq = 1\n", L, K);
        ASSERT_NE(ps, nullptr) << messages.dump();
        ASSERT_NE(ps->psPhaseEq, nullptr);
        EXPECT_EQ(warningsOf(messages), c.warnings) << messages.dump();
        for (int i = 0; i < L; ++i)
            for (int k = 0; k < K; ++k)
            {
                // Exact comparison works because the values of "full" are multiples of 1/8 and
                // 1/4, which a float holds without rounding, and the replaced values are the same
                // float constants.
                EXPECT_EQ(ps->ppfFreqResponse[i][k], c.gains[i][k]) << i << "," << k;
                EXPECT_EQ(ps->psPhaseEq->ppfDelayInMs[i][k], c.delays[i][k]) << i << "," << k;
            }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(ps), 0);
    }
}

// Refused means that the value is replaced by 5 ms with a single message; Init still returns a
// usable module.
TEST_F(FreqeqTest, MaximumDelayOutsideItsRangeIsRefused)
{
    for (const char* pc : {"PhaseEqMaxDelay = 2000\n", "PhaseEqMaxDelay = -1\n", "PhaseEqMaxDelay = 0\n",
                           "PhaseEqMaxDelay = nan\n"})
    {
        SCOPED_TRACE(pc);
        // The warnings about the missing files do not disturb the count below, which looks only
        // for the texts about the key.
        writeParFiles("missing", 1, 3);
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps = makeEq((std::string("EnabledPhaseEq = 1\n") + pc).c_str(), 1, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->fPhaseEqMaxDelay, 5.0f);
        // "nan" is no number: refused by the reader before the range check.
        EXPECT_EQ(messages.count("Frequency EQ: PhaseEqMaxDelay = ", TOVIX_MESSAGE_WARNING) +
                      messages.count("Key PhaseEqMaxDelay in", TOVIX_MESSAGE_ERROR),
                  1)
            << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(ps), 0);
    }
}

TEST_F(FreqeqTest, GainsAreAppliedExactlyAndFollowTheSwitches)
{
    const int L = 2, K = 5;
    writeParFiles("full", L, K);
    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps = makeEq("ActiveMagnitudeEqLoudspeaker1 = 0\n", L, K);
    ASSERT_NE(ps, nullptr);
    // Without EnabledPhaseEq no phase equaliser is created, and Reset has to succeed with that
    // pointer null.
    EXPECT_EQ(ps->psPhaseEq, nullptr);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFreqeqReset(ps), 0);
    Spectra x(L, K);
    // Restores the input before each step, because Process overwrites it and the gains would
    // otherwise pile up from step to step.
    auto fill = [&]() {
        for (int i = 0; i < L; ++i)
            for (int k = 0; k < K; ++k)
                x.data[i][k] = tTovixAlgCoreComplex{0.3f + 0.1f * float(k), -0.7f + 0.01f * float(i)};
    };
    struct Step
    {
        // The switch for all loudspeakers, then those of loudspeakers 0 and 1. The steps cover
        // each loudspeaker off alone, both on, and the common switch off while both of their own
        // are on.
        T_BOOL bGlobal, b0, b1;
    } steps[] = {{1, 1, 0}, {1, 1, 1}, {0, 1, 1}, {1, 0, 1}};
    for (const Step& s : steps)
    {
        ps->bActiveMagnitudeEq = s.bGlobal;
        ps->pbMagEqActive[0] = s.b0;
        ps->pbMagEqActive[1] = s.b1;
        fill();
        TovixAlgCoreSpeechenhIccSplitterEqFreqeqProcess(ps, x.ptr());
        for (int i = 0; i < L; ++i)
        {
            // A gain acts only when the common switch and the loudspeaker's own are both set. In
            // step {1, 0, 1} loudspeaker 0 stays as it was, while subband 2 of loudspeaker 1 is
            // multiplied by 1.375, taking its real part from about 0.5 to about 0.6875.
            const bool bOn = s.bGlobal && (i == 0 ? s.b0 : s.b1);
            for (int k = 0; k < K; ++k)
            {
                const float g = bOn ? ps->ppfFreqResponse[i][k] : 1.0f;
                // These repeat the float expressions of fill term by term; a different order or
                // double arithmetic could round differently and break the exact comparison.
                const float re = 0.3f + 0.1f * float(k), im = -0.7f + 0.01f * float(i);
                ASSERT_EQ(x.data[i][k].re, bOn ? re * g : re);
                ASSERT_EQ(x.data[i][k].im, bOn ? im * g : im);
            }
        }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(ps), 0);
}

TEST_F(FreqeqTest, PhaseEqualiserGivesTheDelayedInputTimesItsPhaseFactor)
{
    const int L = 2, K = 129, N = 256, R = 64;
    const double fs = 16000.0;
    writeParFiles("full", L, K);  // delays 0.25 k + 0.5 i ms, limited to 5 ms
    // The magnitude equaliser is switched off because "full" also holds gains other than 1, which
    // would scale the expected output.
    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps =
        makeEq("EnabledPhaseEq = 1\nEnabledMagnitudeEq = 0\nActivePhaseEqLoudspeaker1 = 1\n", L, K, N);
    ASSERT_NE(ps, nullptr);
    const int F = 12;
    std::vector<std::vector<std::vector<std::complex<double>>>> in(F, std::vector<std::vector<std::complex<double>>>(
                                                                          L, std::vector<std::complex<double>>(K)));
    unsigned u = 5;
    // Pseudo-random values in [-1, 1) from a fixed seed, so each run sees the same input. They are
    // multiples of 2^-23 and fit a float exactly.
    auto rnd = [&u]() {
        u = u * 1664525u + 1013904223u;
        return double(u >> 8) / double(1u << 23) - 1.0;
    };
    Spectra x(L, K);
    for (int f = 0; f < F; ++f)
    {
        for (int i = 0; i < L; ++i)
            for (int k = 0; k < K; ++k)
            {
                x.data[i][k] = tTovixAlgCoreComplex{float(rnd()), float(rnd())};
                // The copy is taken before Process overwrites x, and later frames look back into
                // it.
                in[f][i][k] = std::complex<double>(x.data[i][k].re, x.data[i][k].im);
            }
        TovixAlgCoreSpeechenhIccSplitterEqFreqeqProcess(ps, x.ptr());
        for (int i = 0; i < L; ++i)
            for (int k = 0; k < K; ++k)
            {
                const double ms = std::min(0.25 * k + 0.5 * i, 5.0);
                const double d = ms * fs / 1000.0;
                // Splits the delay into whole frames, rounded half up, and a remainder from -32 up
                // to but not including 32 samples that is done as phase. Subband 10 of loudspeaker
                // 0 has 2.5 ms = 40 samples: c = int(1.125) = 1 and frac = -24, a phase advance.
                // Subband 6 has 24 samples: c = 0 and frac = 24. The limit of 5 ms is 80 samples,
                // so c is at most 1.
                const int c = int(d / R + 0.5);
                const double frac = d - c * R;
                // Frames from before the start count as zero, so a subband with c = 1 must be
                // silent in frame 0.
                const std::complex<double> want =
                    f - c >= 0 ? in[f - c][i][k] * std::polar(1.0, -2.0 * M_PI * frac * k / N) : 0.0;
                ASSERT_NEAR(x.data[i][k].re, want.real(), 1e-6) << f << " " << i << " " << k;
                ASSERT_NEAR(x.data[i][k].im, want.imag(), 1e-6) << f << " " << i << " " << k;
            }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFreqeqReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(ps), 0);
}

TEST_F(FreqeqTest, AClickThroughTheFilterbanksIsDelayedByTheGroupDelay)
{
    const int N = 256, R = 64, K = N / 2 + 1, iLen = 64 * 60, iClick = 1000;
    const float fs = 16000.0f;
    // One loudspeaker, every subband delayed by 2.5 ms = 40 samples (one
    // frame and -24 samples of phase).
    std::string phase;
    for (int k = 0; k < K; ++k)
        phase += "Loudspeaker0Subband" + std::to_string(k) + " = 2.5\n";
    // The delay lies below the 5 ms maximum, so it is used in full. Being equal in all subbands,
    // it gives a linear phase that moves the click without smearing it.
    writeConfigFile("parameters/frequency_domain_eq_phase.par", phase);
    // Returns the sample index of the largest output magnitude, the first one on a tie, or -1 if
    // the output is all zero. Each call builds its own filterbanks and equaliser, so no state
    // passes from the plain run to the delayed one.
    auto peakOf = [&](bool bEq) {
        tTovixAlgCoreCommonFilterbankAnalysis* psA = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, psRootProfiler, nullptr, nullptr, nullptr, nullptr, 0, N, R, fs, 1, 0);
        tTovixAlgCoreCommonFilterbankSynthesis* psS = TovixAlgCoreCommonFilterbankSynthesisInit(
            psRoot, psRootProfiler, nullptr, nullptr, nullptr, nullptr, 0, N, N, R, fs, 1, 0);
        tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* psEq =
            makeEq("EnabledPhaseEq = 1\nEnabledMagnitudeEq = 0\n", 1, K, N);
        // EXPECT is used since ASSERT cannot return from a lambda that yields an int.
        EXPECT_TRUE(psA != nullptr && psS != nullptr && psEq != nullptr);
        std::vector<float> frame(R), out(R);
        float* pIn = frame.data();
        float* pOut = out.data();
        Spectra spec(1, K);
        int iPeak = -1;
        float fPeak = 0.0f;
        for (int n0 = 0; n0 < iLen; n0 += R)
        {
            // The click is placed by its index in the whole signal: sample 1000 is n = 40 of the
            // frame starting at 960.
            for (int n = 0; n < R; ++n)
                frame[n] = n0 + n == iClick ? 1.0f : 0.0f;
            TovixAlgCoreCommonFilterbankAnalysisProcess(psA, &pIn, spec.ptr());
            if (bEq)
                TovixAlgCoreSpeechenhIccSplitterEqFreqeqProcess(psEq, spec.ptr());
            TovixAlgCoreCommonFilterbankSynthesisProcess(psS, spec.ptr(), &pOut);
            for (int n = 0; n < R; ++n)
                if (std::fabs(out[n]) > fPeak)
                {
                    fPeak = std::fabs(out[n]);
                    iPeak = n0 + n;
                }
        }
        TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(psEq);
        TovixAlgCoreCommonFilterbankSynthesisFree(psS);
        TovixAlgCoreCommonFilterbankAnalysisFree(psA);
        return iPeak;
    };
    const int iPlain = peakOf(false);
    const int iDelayed = peakOf(true);
    // Also catches the -1 of a silent output before the difference is formed.
    ASSERT_GE(iPlain, iClick);
    // Taking the difference of both runs cancels the delay of the filterbanks themselves, leaving
    // only that of the equaliser.
    EXPECT_NEAR(iDelayed - iPlain, 40, 1) << iPlain << " " << iDelayed;
}
