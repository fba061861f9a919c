// Decorrelation mixer: every mixing type and the noise injection against a
// numpy reference, the init checks with their warnings, and band limits
// beyond the row.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/speechenh/icc/splittereq/decorr_mixer.h"
#include "core/runtime/message.h"
#include "splittereq_fixture.h"
#include "test_support.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer tMx;

// One frame of mixer input together with its two output buffers. vadRows holds raw pointers into
// vadData, so a copied object would still point at the rows of its source, and resizing vadData
// after construction would leave the pointers dangling.
struct MixInputs
{
    // The output rows are three bins longer than K, so a write past the row lands where the test
    // can inspect it. The parameters hide the members L and K, which are declared last and
    // therefore initialised after the spectra; the initialisers read the arguments. Renaming the
    // parameters would make the spectra take their size from members that are not set yet.
    MixInputs(int L, int K) : in(L, K), fs(L, K), nl(L, K), nz(L, K), out1(L, K + 3), out2(L, K + 3), L(L), K(K)
    {
        vadData.assign(L, std::vector<T_BOOL>(K, 0));
        for (int i = 0; i < L; ++i)
            vadRows.push_back(vadData[i].data());
        inj.assign(K, 0);
        // Multiples of 1/64: every product with a gain of eighths and every
        // sum here is exact in float.
        unsigned u = 12345u;
        // The unsigned product wraps by definition, so the same start value gives the same inputs
        // in each case and on each platform. Seven bits are taken, 0 to 127, which map to -1.0 up
        // to 63/64; a raw 96, for example, becomes 32/64 = 0.5.
        auto next = [&u]() {
            u = u * 1664525u + 1013904223u;
            return float(int((u >> 9) % 128u) - 64) / 64.0f;
        };
        for (Spectra* s : {&in, &fs, &nl, &nz})
            for (auto& r : s->data)
                for (auto& c : r)
                    c = tTovixAlgCoreComplex{next(), next()};
        // Continues the sequence where the spectra ended, so the flags change with the bin and the
        // loudspeaker, and changing the fill order above changes them too.
        for (int i = 0; i < L; ++i)
            for (int k = 0; k < K; ++k)
                vadData[i][k] = ((u = u * 1664525u + 1013904223u) >> 20) & 1u;
        // Bins 2, 7, 12 and so on are marked. There is one row of marks for the loudspeakers
        // together, unlike the VAD flags, which have a row per loudspeaker.
        for (int k = 0; k < K; ++k)
            inj[k] = (k % 5) == 2;
        // Sentinels behind the first K bins must stay.
        for (Spectra* s : {&out1, &out2})
            for (auto& r : s->data)
                for (auto& c : r)
                    c = tTovixAlgCoreComplex{77.0f, -77.0f};
    }
    // The outputs are overwritten in place. A test can therefore call this repeatedly on one
    // object, as the commit test does, and see what a change in the mixer's settings did to the
    // same input.
    void run(tMx* ps)
    {
        TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerProcess(ps, in.ptr(), fs.ptr(), nl.ptr(), nz.ptr(),
                                                             vadRows.data(), out1.ptr(), out2.ptr(), inj.data());
    }
    Spectra in, fs, nl, nz, out1, out2;
    std::vector<std::vector<T_BOOL>> vadData;
    std::vector<T_BOOL*> vadRows;
    std::vector<T_BOOL> inj;
    int L, K;
};

// One set of mixer settings, filled by position in the table of cases, so the order of the fields
// matters: swapping two of the same type would still compile. The test writes them straight into
// the mixer and also passes them to the reference script.
struct MixCase
{
    const char* name;
    int mix;
    bool inject;
    bool addNoise, addSignal, onlyVad;
    int sigType;
    int modeNoise, modeFs;
    float ovNoise, ovFs;
};

class DecorrMixerTest : public SplitterEqTest
{
protected:
    // Builds a mixer from ini text, or without a configuration when pcIni is null. The caller owns
    // the result and has to free it after checking it for null. The defaults belong together: K =
    // 33 is N / 2 + 1 for N = 64.
    tMx* make(const char* pcIni, bool bFs = true, bool bNl = true, bool bNz = true, int L = 3, int K = 33,
              int N = 64)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        // The init takes N before K, the reverse of the order in this helper. Both are int, so the
        // compiler would not notice a mix-up.
        tMx* ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerInit(psConfig, psRoot, psRootProfiler, bFs, bNl, bNz,
                                                                    L, N, K, 16000.0f, 64);
        // The configuration is freed before the mixer runs for the first time, so the tests also
        // depend on the mixer not reading it after the init.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};
}  // namespace

TEST_F(DecorrMixerTest, EveryMixingTypeAndTheInjectionEqualNumpy)
{
    // The gain factors 0.125, 0.25, 0.5, 1 and 2 are powers of two, which keeps the products exact
    // in float. The position in this table is also the case number that the reference prints, so
    // the loops below have to keep the order.
    const MixCase cases[] = {
        {"freqsel", 0, false, true, false, false, 0, 1, 0, 1.0f, 1.0f},
        {"freqsel+inject", 0, true, true, false, false, 0, 1, 0, 1.0f, 1.0f},
        {"weighted", 1, false, true, false, false, 0, 1, 0, 1.0f, 1.0f},
        {"copy", 2, true, true, false, false, 0, 1, 0, 1.0f, 1.0f},
        {"unweighted noise", 3, false, true, false, false, 0, 1, 0, 1.0f, 1.0f},
        {"unweighted input on vad", 3, false, true, true, true, 0, 1, 0, 1.0f, 1.0f},
        {"unweighted shift", 3, true, false, true, false, 1, 1, 0, 1.0f, 1.0f},
        {"vad controlled", 4, false, true, false, false, 0, 1, 0, 0.5f, 2.0f},
        {"vad controlled always/never", 4, true, true, false, false, 0, 2, 3, 0.25f, 1.0f},
        {"vad controlled on vad", 4, false, true, false, false, 0, 0, 1, 1.0f, 0.125f},
    };
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/decorr_mixer_ref.py");
    // Every case first, then one run of the reference over all of them.
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> out1s, out2s;
    std::string files;
    int iCase = 0;
    for (const MixCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh mixer without a configuration, so no setting carries over
        // from the case before.
        tMx* ps = make(nullptr);
        ASSERT_NE(ps, nullptr);
        MixInputs x(ps->iNumLoudspeakers, ps->iNumSubbands);
        ps->eMixType = c.mix;
        ps->bActiveDivDetNoiseInjection = c.inject;
        ps->bUnweightedAddNoise = c.addNoise;
        ps->bUnweightedAddSignal = c.addSignal;
        ps->bUnweightedAddSignalOnlyWhenVad = c.onlyVad;
        ps->iUnweightedAddSignalType = c.sigType;
        ps->iVadControlledModeNoise = c.modeNoise;
        ps->iVadControlledModeFreqshift = c.modeFs;
        ps->fVadControlledUncorrOverestNoise = c.ovNoise;
        ps->fVadControlledUncorrOverestFreqshift = c.ovFs;
        // Bands in bins: one empty band, one past the row, one invalid type.
        const int limits[6] = {0, 4, 4, 19, 30, 40};
        // The types are rotated by the loudspeaker index, so the same band gets a different type
        // in each row. The invalid 7 falls on band 4 (bins 30 to 32 of the row) for loudspeaker 0,
        // on band 3 (19 to 29) for loudspeaker 1 and on band 2 (4 to 18) for loudspeaker 2.
        const int types[5] = {1, 2, 3, 0, 7};
        const float gains[3][3] = {{0.25f, 0.125f, 0.5f}, {0.0f, 0.0f, 0.0f}, {0.375f, 0.375f, 0.25f}};
        // The tables have fixed sizes, so this loop relies on the three loudspeakers and five
        // bands that make(nullptr) yields. The limits and gains are written without a commit, and
        // the comparison with the reference expects them to be in force all the same.
        for (int i = 0; i < x.L; ++i)
        {
            for (int j = 0; j < 5; ++j)
                ps->ppeDecorrType[i][j] = types[(j + i) % 5];
            for (int j = 0; j <= 5; ++j)
                ps->ppiFreqselFreqlimits[i][j] = limits[j];
            // The three triples leave different shares for the input: 1 - 0.875 = 0.125 for
            // loudspeaker 0, the whole input for loudspeaker 1, and 1 - 1.0 = 0 for loudspeaker 2.
            ps->pfGainFreqshift[i] = gains[i][0];
            ps->pfGainNonlin[i] = gains[i][1];
            ps->pfGainNoise[i] = gains[i][2];
            ps->peCopyDecorrType[i] = i;  // 0, 1, 2
        }
        x.run(ps);

        // Nine significant digits are enough to bring a float back unchanged, and multiples of
        // 1/64 need at most six decimals. The text file therefore adds no rounding to the
        // comparison.
        std::ostringstream d;
        d.precision(9);
        d << "P L " << x.L << "\nP K " << x.K << "\nP B 5\nP mix " << c.mix << "\nP inject " << c.inject
          << "\nP addNoise " << c.addNoise << "\nP addSignal " << c.addSignal << "\nP onlyVad " << c.onlyVad
          << "\nP sigType " << c.sigType << "\nP modeNoise " << c.modeNoise << "\nP modeFs " << c.modeFs
          << "\nP ovNoise " << c.ovNoise << "\nP ovFs " << c.ovFs << '\n';
        const char* names[4] = {"in", "fs", "nl", "nz"};
        Spectra* sp[4] = {&x.in, &x.fs, &x.nl, &x.nz};
        for (int s = 0; s < 4; ++s)
            for (int i = 0; i < x.L; ++i)
                for (int k = 0; k < x.K; ++k)
                    d << names[s] << ' ' << i << ' ' << k << ' ' << sp[s]->data[i][k].re << ' '
                      << sp[s]->data[i][k].im << '\n';
        for (int i = 0; i < x.L; ++i)
        {
            for (int k = 0; k < x.K; ++k)
                d << "vad " << i << ' ' << k << ' ' << int(x.vadData[i][k]) << '\n';
            for (int j = 0; j <= 5; ++j)
                d << "lim " << i << ' ' << j << ' ' << limits[j] << '\n';
            // Read back from the mixer, not from the table, because the types were rotated per
            // loudspeaker.
            for (int j = 0; j < 5; ++j)
                d << "type " << i << ' ' << j << ' ' << ps->ppeDecorrType[i][j] << '\n';
            d << "copy " << i << ' ' << i << '\n';
            d << "g " << i << ' ' << gains[i][0] << ' ' << gains[i][1] << ' ' << gains[i][2] << '\n';
        }
        for (int k = 0; k < x.K; ++k)
            d << "inj " << k << ' ' << int(x.inj[k]) << '\n';
        // The files are numbered in the order of the cases and handed to the script in that order.
        // The case number in its output is later used as an index into out1s, out2s and cases.
        const std::string file = m_folder + "mixer_data" + std::to_string(iCase++) + ".txt";
        writeFileBytes(file, d.str());
        files += " " + file;
        out1s.push_back(x.out1.data);
        out2s.push_back(x.out2.data);
        // The three bins behind the row must still hold the sentinel, also for the band that was
        // given the limit 40 with only 33 bins in the row.
        for (int l = 0; l < x.L; ++l)
            for (int b = x.K; b < x.K + 3; ++b)
            {
                EXPECT_EQ(x.out1.data[l][b].re, 77.0f);
                EXPECT_EQ(x.out2.data[l][b].re, 77.0f);
            }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(ps), 0);
    }
    const std::string out = runPythonScript(script, m_folder + "decorr_mixer_ref.py", files);
    std::istringstream lines(out);
    int n = 0, cs = 0, i = 0, k = 0;
    double r1, i1, r2, i2;
    // Exact arithmetic on the test's values; 1e-7 leaves room for the
    // mixer's tiny noise (1e-10).
    while (lines >> cs >> i >> k >> r1 >> i1 >> r2 >> i2)
    {
        ++n;
        SCOPED_TRACE(cases[cs].name);
        ASSERT_NEAR(out1s[cs][i][k].re, r1, 1e-7) << i << ' ' << k;
        ASSERT_NEAR(out1s[cs][i][k].im, i1, 1e-7) << i << ' ' << k;
        ASSERT_NEAR(out2s[cs][i][k].re, r2, 1e-7) << i << ' ' << k;
        ASSERT_NEAR(out2s[cs][i][k].im, i2, 1e-7) << i << ' ' << k;
    }
    // Ten cases with 3 loudspeakers and 33 bins make 990 records. On a mismatch the script's whole
    // output is shown.
    ASSERT_EQ(n, iCase * 3 * 33) << out;
}

// Having no configuration and having one that lacks the mix type are two different defaults: the
// first gives Add_Unweighted, the second Mix_Freqsel.
TEST_F(DecorrMixerTest, DefaultsWithoutAndWithAConfigurationFile)
{
    tMx* ps = make(nullptr, true, false, false, 2, 257, 512);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->eMixType, Add_Unweighted);
    EXPECT_EQ(ps->bUnweightedAddNoise, 1);
    EXPECT_EQ(ps->iNumMixBands, 5);
    // The default edges are 1600, 3200, 4800, 6400 and 8000 Hz, rounded up to bins: 1600 x 512 /
    // 16000 = 51.2 gives 52, and 8000 Hz gives exactly 256. The upper edge is exclusive, so bin
    // 256 of the 257 belongs to no band.
    const int bins[6] = {0, 52, 103, 154, 205, 256};
    for (int j = 0; j <= 5; ++j)
        EXPECT_EQ(ps->ppiFreqselFreqlimits[1][j], bins[j]) << j;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(ps), 0);

    ps = make("DecorrelationMixerActiveDivDetNoiseInjection = 1\n", true, false, false, 2, 257, 512);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->eMixType, Mix_Freqsel);
    // The last bin lies outside every band: it carries the input, and the
    // uncorrelated part is 0 there rather than whatever the buffer held.
    MixInputs x(2, 257);
    // The file switched the injection on. It is switched off again here so that the checks see the
    // plain frequency selection.
    ps->bActiveDivDetNoiseInjection = 0;
    x.run(ps);
    EXPECT_EQ(x.out1.data[0][256].re, x.in.data[0][256].re);
    // The buffer held the sentinel 77, so an exact 0 shows that the bin was written. Inside a
    // band, as for bin 100 below, the uncorrelated part may carry the tiny noise and is compared
    // with a bound instead.
    EXPECT_EQ(x.out2.data[0][256].re, 0.0f);
    EXPECT_EQ(x.out1.data[1][100].im, x.in.data[1][100].im);
    EXPECT_LE(std::fabs(x.out2.data[1][100].im), 1e-10f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(ps), 0);
}

TEST_F(DecorrMixerTest, SettingsThatCannotBeUsedAreReplacedWithTheirWarnings)
{
    // gNl and gN are the nonlinear and noise gains expected for loudspeaker 0 after the init's
    // corrections. bNl and bNz say whether those two sources exist; without its source, a type or
    // gain that needs it is refused.
    struct Case
    {
        const char* ini;
        bool bNl, bNz;
        const char* warning;
        float gNl, gN;
    };
    // The gains are granted in the order frequency shift, nonlinear, noise, each from what is left
    // of 1. With 0.5, 0.4 and 0.3 the noise is cut to 0.1; with 0.9, 0.4 and 0.3 the nonlinear
    // gain is cut to 0.1 and nothing remains for the noise.
    const Case cases[] = {
        {"DecorrelationNumMixBands = 0\n", true, true, "Number of mixing subbands 0.000000 is not available", 0, 0},
        {"DecorrelationNumMixBands = 17\n", true, true, "Number of mixing subbands 17.000000", 0, 0},
        {"DecorrelationMixType = 9\n", true, true, "Mix type 9.000000 is not available. Set to 0 (Mix_Freqsel). ", 0,
         0},
        {"DecorrelationGainFreqshiftLsp0 = 0.5\nDecorrelationGainNonlinLsp0 = 0.4\nDecorrelationGainNoiseLsp0 = 0.3\n",
         true, true, "Frequency Shift Gain set to 0.500000, Nonlinear Processing Gain set to 0.400000 and Noise Gain "
                     "set to 0.100000. ",
         0.4f, 0.1f},
        {"DecorrelationGainFreqshiftLsp0 = 0.9\nDecorrelationGainNonlinLsp0 = 0.4\nDecorrelationGainNoiseLsp0 = 0.3\n",
         true, true, "Sum of Gains must be below 1.", 0.1f, 0.0f},
        {"DecorrelationGainNoiseLsp0 = 0.3\n", true, false,
         "Noise gain 0.300000 for loudspeaker 0 is not available (Noise Generation disabled). Set to 0. ", 0, 0},
        {"DecorrelationTypeLsp0MSbb2 = 3\n", true, false,
         "Decorrelation type 3(Decorr_Noise) for mixing subband 2 and loudspeaker 0 is not available.", 0, 0},
        {"DecorrelationTypeLsp0MSbb2 = 2\n", false, true,
         "Decorrelation type 2(Decorr_Nonlin) for mixing subband 2 and loudspeaker 0 is not available.", 0, 0},
        {"DecorrelationCopyTypeLsp1 = 5\n", true, true,
         "Decorrelation copy type 5.000000 for  loudspeaker 1 is not available.", 0, 0},
        {"DecorrelationFrequencyMaxLsp0MSbb0 = -5\n", true, true,
         "Lower frequency -5.000000 for mixing subband 0 for loudspeaker 0 is not available. Set to 1600.", 0, 0},
        {"DecorrelationFrequencyMaxLsp0MSbb1 = 100\n", true, true,
         "Frequency limits have to be increasing. Set to 3200.", 0, 0},
        {"DecorrelationFrequencyMaxLsp0MSbb4 = 9000\n", true, true,
         "Upper frequency 9000.000000 for mixing subband 4 for loudspeaker 0 is not available. Set to 8000.", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        // Has to exist before make, because the warnings are raised during the init.
        MessageCapture messages;
        tMx* ps = make(c.ini, true, c.bNl, c.bNz, 2, 257, 512);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains(c.warning, TOVIX_MESSAGE_WARNING)) << messages.dump();
        // From here on the checks are the same for each case: whatever was refused, the mixer must
        // end up with five bands, a valid mix type, type 0 in band 2, copy type 0 and limits that
        // do not decrease.
        EXPECT_EQ(ps->iNumMixBands, 5);
        EXPECT_GE(ps->eMixType, 0);
        EXPECT_LE(ps->eMixType, 4);
        EXPECT_FLOAT_EQ(ps->pfGainNonlin[0], c.gNl);
        EXPECT_FLOAT_EQ(ps->pfGainNoise[0], c.gN);
        EXPECT_EQ(ps->ppeDecorrType[0][2], 0);
        EXPECT_EQ(ps->peCopyDecorrType[1], 0);
        for (int j = 0; j < 5; ++j)
            EXPECT_LE(ps->ppiFreqselFreqlimits[0][j], ps->ppiFreqselFreqlimits[0][j + 1]);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(ps), 0);
    }
}

// Loudspeaker 0 takes the nonlinear input in band 4 and loudspeaker 1 the frequency-shifted one.
// Bin 99, the last of the row, must come from that band although its upper edge is set to 256, and
// the sentinel in bin 100 must survive.
TEST_F(DecorrMixerTest, BandLimitsBeyondTheRowStayInsideIt)
{
    // A tab may set the last limit to fs/2 (bin N/2) while the rows hold
    // K < N/2 + 1 bins; the run under the address sanitizer proves that no
    // read or write leaves the rows.
    tMx* ps = make("DecorrelationMixType = 0\nDecorrelationTypeLsp0MSbb4 = 2\nDecorrelationTypeLsp1MSbb4 = 1\n", true,
                   true, true, 2, 100, 512);
    ASSERT_NE(ps, nullptr);
    MixInputs x(2, 100);
    for (int i = 0; i < 2; ++i)
        ps->ppiFreqselFreqlimits[i][5] = 256;
    x.run(ps);
    EXPECT_EQ(x.out1.data[0][99].re, x.nl.data[0][99].re);
    EXPECT_EQ(x.out1.data[1][99].re, x.fs.data[1][99].re);
    EXPECT_EQ(x.out1.data[1][100].re, 77.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(ps), 0);
}

// The band limits keep the values in Hz that were used (after the checks)
// beside their bin edges ceil(Hz x N / fs), so that a configuration written
// back holds Hz.
TEST_F(DecorrMixerTest, BandLimitsKeepTheirHertzBesideTheBins)
{
    struct Case
    {
        const char* ini;
        int hz[5];
    };
    const Case cases[] = {
        {"", {1600, 3200, 4800, 6400, 8000}},
        {"DecorrelationFrequencyMaxLsp0MSbb0 = 1000\nDecorrelationFrequencyMaxLsp0MSbb4 = 9000\n",
         {1000, 3200, 4800, 6400, 8000}},
        {"DecorrelationFrequencyMaxLsp0MSbb1 = 100\n", {1600, 3200, 4800, 6400, 8000}},
        {"DecorrelationFrequencyMaxLsp0MSbb2 = 4001\n", {1600, 3200, 4001, 6400, 8000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture messages;
        tMx* ps = make(c.ini, true, true, true, 2, 257, 512);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->ppiFreqselFreqlimits[0][0], 0);
        for (int j = 0; j < 5; ++j)
        {
            // Hz value j belongs to limit j + 1, since limit 0 is the fixed lower edge at bin 0. A
            // replaced value is stored as replaced: 9000 appears as 8000, and 100, which lies
            // below the edge before it, as 3200.
            EXPECT_EQ(ps->ppiFreqselFreqMaxHz[0][j], c.hz[j]) << j;
            // The product is a whole number and is divided once, so 1000 Hz gives exactly 32 and
            // the rounding up adds nothing, while 4001 Hz gives 128.032 and thus 129.
            EXPECT_EQ(ps->ppiFreqselFreqlimits[0][j + 1], int(std::ceil(double(c.hz[j]) * 512.0 / 16000.0))) << j;
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(ps), 0);
    }
}

// Band edges and gain triples travel together: after a commit the frame
// works on the committed copy, and fields changed later (a triple half
// rewritten, an edge moved) have no effect until the next commit.  Weighted
// addition is exact here (values in 1/64, gains in eighths).
TEST_F(DecorrMixerTest, BandEdgesAndGainsApplyFromTheCommit)
{
    tMx* ps = make("DecorrelationMixType = 1\n", true, true, true, 1, 33, 64);
    ASSERT_NE(ps, nullptr);
    MixInputs m(1, 33);
    // Reads the buffers of m by reference, so it judges the latest run. Whatever the three gains
    // leave of 1 goes to the input. A failed ASSERT_EQ leaves just this lambda; the test itself
    // goes on.
    auto expectWeighted = [&](float gFs, float gNl, float gN) {
        const float g0 = 1.0f - gFs - gNl - gN;
        for (int k = 0; k < 33; ++k)
        {
            const auto& in = m.in.data[0][k];
            ASSERT_EQ(m.out1.data[0][k].re,
                      gFs * m.fs.data[0][k].re + gNl * m.nl.data[0][k].re + gN * m.nz.data[0][k].re + g0 * in.re)
                << k;
        }
    };
    ps->pfGainFreqshift[0] = 0.25f;
    ps->pfGainNoise[0] = 0.5f;
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerCommit(ps), 0);
    m.run(ps);
    expectWeighted(0.25f, 0.0f, 0.5f);
    // Half of a new triple written: the frame keeps the committed one.
    ps->pfGainNonlin[0] = 0.5f;
    m.run(ps);
    expectWeighted(0.25f, 0.0f, 0.5f);
    ps->pfGainNoise[0] = 0.125f;
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerCommit(ps), 0);
    m.run(ps);
    expectWeighted(0.25f, 0.5f, 0.125f);
    // Band edges: every band unprocessed but band 1 noise; its upper edge moves.
    ps->eMixType = Mix_Freqsel;
    ps->ppeDecorrType[0][1] = Decorr_Noise;
    const int iOldEdge = ps->ppiFreqselFreqlimits[0][2];
    // With 64 points at 16 kHz the edge of 3200 Hz is bin 13 and moves to 17, still below the next
    // edge at 20. Bin 14 therefore stays input until the commit and is noise after it, while bin
    // 17 remains input because the edge is exclusive.
    ps->ppiFreqselFreqlimits[0][2] = iOldEdge + 4;
    m.run(ps);
    EXPECT_EQ(m.out1.data[0][iOldEdge + 1].re, m.in.data[0][iOldEdge + 1].re);
    EXPECT_EQ(m.out1.data[0][iOldEdge - 1].re, m.nz.data[0][iOldEdge - 1].re);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerCommit(ps), 0);
    m.run(ps);
    EXPECT_EQ(m.out1.data[0][iOldEdge + 1].re, m.nz.data[0][iOldEdge + 1].re);
    EXPECT_EQ(m.out1.data[0][iOldEdge + 4].re, m.in.data[0][iOldEdge + 4].re);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(ps), 0);
}
