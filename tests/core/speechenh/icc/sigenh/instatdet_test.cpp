// Instationarity detection of a seat: a float64 model over 3,000 frames
// (instatdet_ref.py), the closed-form time of the long-term decision, wind
// bursts on one microphone under coherent speech, the one- and
// two-microphone seats, and the checks of the file values that size or
// index (wind range inside the K bins, mel band counts).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/speechenh/icc/sigenh/instatdet.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_instatdet_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet tInstat;

const float kFs = 16000.0f;
const int kN = 256, kR = 64, kK = 129;

class InstatdetTest : public SigenhTest
{
protected:
    tInstat* make(const std::string& text, int M, int K = kK, float fs = kFs)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tInstat* ps =
            TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetInit(psRoot, psRootProfiler, psConfig, kR, fs, kN, K, M, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

struct InstatFrame
{
    InstatFrame(int M, int K)
        : X(M, K), Nn(M, K, 0.01f), F(M, K, 0.0001f), S(M, K, 0.0f), D(M, K, T_BOOL(0)),
          L(static_cast<size_t>(M), T_BOOL(0))
    {
    }
    void run(tInstat* ps)
    {
        TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetProcess(ps, X.ptr(), Nn.ptr(), F.ptr(), S.ptr(), D.ptr(), L.data());
    }
    CxRows X;
    Rows<float> Nn, F, S;
    Rows<T_BOOL> D;
    std::vector<T_BOOL> L;
};

// Speech common to every microphone (gains per microphone, a delay of one
// sample between neighbours), independent noise, and wind: independent
// low-pass noise below about 400 Hz on the windy microphone while iBurst.
struct SceneSource
{
    explicit SceneSource(unsigned seed) : rng(seed) {}
    void fill(InstatFrame& fr, int M, int K, bool bSpeech, int iWindy, float fWindGain, float fNoise = 0.01f)
    {
        std::vector<tTovixAlgCoreComplex> s(static_cast<size_t>(K));
        for (int k = 0; k < K; ++k)
        {
            // A falling speech spectrum, 30 dB above the noise at low bins.
            const float a = bSpeech ? 0.3f / (1.0f + k / 20.0f) : 0.0f;
            s[k] = {a * g(rng), a * g(rng)};
        }
        for (int m = 0; m < M; ++m)
        {
            const float fGain = 1.0f + 0.1f * m;
            for (int k = 0; k < K; ++k)
            {
                const float ph = -6.2831853f * k * m / kN;
                const float c = std::cos(ph), sn = std::sin(ph);
                tTovixAlgCoreComplex v = {fGain * (s[k].re * c - s[k].im * sn), fGain * (s[k].re * sn + s[k].im * c)};
                v.re += fNoise * g(rng);
                v.im += fNoise * g(rng);
                if (m == iWindy && k < 7)
                {
                    v.re += fWindGain * g(rng);
                    v.im += fWindGain * g(rng);
                }
                fr.X.data[m][k] = v;
                fr.Nn.data[m][k] = fNoise * 1.25f;
                fr.F.data[m][k] = 0.0001f;
            }
        }
    }
    std::mt19937 rng;
    std::normal_distribution<float> g{0.0f, 1.0f};
};

TEST_F(InstatdetTest, FollowsTheFloat64ModelOverThreeThousandFrames)
{
    const int M = 3, K = kK;
    tInstat* ps = make("Combpf Row0 Pos0 Instatdet Offset Corr Change = 20\n", M);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetReset(ps), 0);
    const int B = ps->iNumMelBands;
    {
        std::ofstream os(m_folder + "params.txt");
        os.precision(10);
        os << "M " << M << "\nK " << K << "\nB " << B << "\nE " << ps->iComfortNoiseExtension << "\nlo "
           << ps->iWindEstDetectRangeLowBin << "\nhi " << ps->iWindEstDetectRangeHighBin << "\nalpha "
           << ps->fSmoothing << "\ndecay " << ps->fWindEstPsdSmoothDecay << "\nsnr " << ps->fOffsetVadMinSNR
           << "\nsfr " << ps->fOffsetVadMinSFR << "\nact " << ps->fOffsetVadActThreshold << "\nwind "
           << int(ps->bActiveWindNoiseEst) << "\nspeech " << ps->fWindEstPsdNormSpeechThreshold << "\ndthr "
           << ps->fWindEstDetectThreshold << "\nchange " << ps->fOffsetCorrChange << "\nmaxcorr "
           << ps->fOffsetCorrMaxCorr << "\napply " << int(ps->bActiveOffsetCorr) << "\nweight " << ps->fWindEstWeight
           << "\ntdiff " << ps->fThresholdDiff << "\ncthr " << ps->fComfortNoiseThreshold << "\nsbb "
           << ps->fWindEstDetectThresholdSbb << "\ninc " << ps->fScoreIncrement << "\ndec " << ps->fScoreDecrement
           << "\nlower " << ps->fScoreLowerLimit << "\nupper " << ps->fScoreUpperLimit << "\nsthr "
           << ps->fScoreThreshold << "\nithr " << ps->fInstatDetThreshold << "\nmel";
        for (int b = 0; b < B; ++b)
        {
            std::vector<double> row(static_cast<size_t>(K), 0.0);
            for (int i = 0; i < ps->psMelfb->piMelBandLengths[b] - 1; ++i)
                row[static_cast<size_t>(ps->psMelfb->piMelBandEdges[b] + i)] = ps->psMelfb->ppfMelFilters[b][i];
            for (double w : row)
                os << ' ' << w;
        }
        os << "\nedges";
        for (int b = 0; b < B + 2; ++b)
            os << ' ' << ps->psMelfb->piMelBandEdges[b];
        os << '\n';
    }
    std::ofstream in(m_folder + "in.f32", std::ios::binary), out(m_folder + "out.bin", std::ios::binary);
    InstatFrame fr(M, K);
    SceneSource src(7u);
    std::mt19937 rng(8u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (int n = 0; n < 3000; ++n)
    {
        const bool bSpeech = (n / 120) % 3 != 2;
        // Wind bursts on microphone 1; contact noise (broadband, some 20 to 50 dB up)
        // on microphone 2 for 500 frames, long enough for the long-term
        // decision.
        const bool bWind = (n >= 400 && n < 800) || (n >= 1500 && n < 1650);
        src.fill(fr, M, K, bSpeech, bWind ? 1 : -1, 0.5f);
        if (n >= 2000 && n < 2500)
            for (int k = 0; k < K; ++k)
            {
                fr.X.data[2][k].re += 3.0f * g(rng);
                fr.X.data[2][k].im += 3.0f * g(rng);
            }
        for (int m = 0; m < M; ++m)
            in.write(reinterpret_cast<const char*>(fr.X.data[m].data()), sizeof(tTovixAlgCoreComplex) * K);
        for (int m = 0; m < M; ++m)
            in.write(reinterpret_cast<const char*>(fr.Nn.data[m].data()), sizeof(float) * K);
        for (int m = 0; m < M; ++m)
            in.write(reinterpret_cast<const char*>(fr.F.data[m].data()), sizeof(float) * K);
        fr.run(ps);
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
                out.put(static_cast<char>(fr.D.data[m][k] ? 1 : 0));
        for (int m = 0; m < M; ++m)
            out.put(static_cast<char>(fr.L[m] ? 1 : 0));
        for (int m = 0; m < M; ++m)
            out.write(reinterpret_cast<const char*>(fr.S.data[m].data()), sizeof(float) * K);
        out.write(reinterpret_cast<const char*>(ps->pfWindNoiseDetect), sizeof(float) * M);
    }
    in.close();
    out.close();
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/instatdet_ref.py " + m_folder, &output), 0)
        << output;
    std::printf("%s", output.c_str());
    std::istringstream is(output);
    std::string name;
    double value = 0.0;
    int iChecked = 0;
    while (is >> name >> value)
    {
        ++iChecked;
        if (name == "frames")
        {
            EXPECT_EQ(value, 3000.0);
        }
        else if (name == "short_mismatch" || name == "long_mismatch")
        {
            EXPECT_EQ(value, 0.0) << name;
        }
        else if (name == "long_true" || name == "short_true")
        {
            EXPECT_GT(value, 100.0) << name << ": the scene must exercise the decisions";
        }
        else if (name == "detect_dev")
        {
            // A range mean of 7 float32 terms in [0, 1].
            EXPECT_LE(value, 1e-5);
        }
        else if (name == "spec_dev")
        {
            // |X| times 1 - P1/P0 from float32 cross-spectra smoothed over
            // some 40 frames: relative rounding of a few 1e-6, grown where
            // 1 - C is small.
            EXPECT_LE(value, 1e-3);
        }
    }
    EXPECT_EQ(iChecked, 7) << output;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps), 0);
}

// Defaults: 75 % of the score range per second from 0 is 0.3 per frame at
// 16 kHz / 64; the score must exceed 75, i.e. 250 steps reach exactly 75 and
// the 251st frame (1.004 s) sets the decision.  Levels 30 dB apart in every
// band give a mean excess of 30 dB from the first frame (both microphones
// smooth from 0 alike).
TEST_F(InstatdetTest, LongTermDecisionAfterTheClosedFormNumberOfFrames)
{
    tInstat* ps = make("Combpf Row0 Pos0 Instatdet Active Wind Noise Est = false\n", 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->fScoreIncrement, 0.3f);
    InstatFrame fr(2, kK);
    for (int k = 0; k < kK; ++k)
    {
        fr.X.data[0][k] = {0.0f, 0.0f};
        fr.X.data[1][k] = {0.0f, 0.0f};
        fr.X.data[0][k] = {31.6227766f * 0.01f, 0.0f};
        fr.X.data[1][k] = {0.01f, 0.0f};
        fr.Nn.data[0][k] = fr.Nn.data[1][k] = 1.0f;  // VAD off: offsets stay 0
    }
    int iFirst = -1;
    for (int n = 1; n <= 400 && iFirst < 0; ++n)
    {
        fr.run(ps);
        EXPECT_FALSE(fr.L[1]);
        if (fr.L[0])
            iFirst = n;
    }
    EXPECT_EQ(iFirst, 251);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps), 0);
}

// Wind on the last-but-one or last microphone under coherent speech: its
// range mean of 1 - C reaches the threshold 0.2 in every burst frame after
// the cross-spectra have settled, the others stay below; for M = 2 both
// microphones use the pair's cross-spectrum.
TEST_F(InstatdetTest, WindBurstsAreFoundOnTheWindyMicrophoneOnly)
{
    for (int M : {2, 3})
    {
        tInstat* ps = make("", M);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetReset(ps);
        InstatFrame fr(M, kK);
        SceneSource src(11u);
        int iBurstFrames = 0, iHits = 0, iFalse = 0, iQuietFalse = 0;
        for (int n = 0; n < 2000; ++n)
        {
            const bool bBurst = (n % 500) >= 200 && (n % 500) < 400;
            src.fill(fr, M, kK, true, bBurst ? 1 : -1, 0.5f);
            fr.run(ps);
            const bool bSettled = bBurst && (n % 500) >= 260;  // some 1.5 time constants of 60 dB/s
            for (int m = 0; m < M; ++m)
            {
                const bool bFlag = ps->pfWindNoiseDetect[m] >= 0.2f;
                if (m == 1 && bSettled)
                {
                    ++iBurstFrames;
                    iHits += bFlag;
                }
                if (m != 1)
                    iFalse += bFlag;
                if (m == 1 && !bBurst && (n % 500) < 150 && n > 500)
                    iQuietFalse += bFlag;
            }
        }
        EXPECT_EQ(iHits, iBurstFrames) << "M " << M;
        EXPECT_EQ(iFalse, 0) << "M " << M;
        EXPECT_EQ(iQuietFalse, 0) << "M " << M;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps), 0);
    }
}

// The time-domain wind scene of wind_scene.py (independent of the C++): a
// coherent talker and car noise on three microphones and low-pass wind
// bursts on microphone 1, 6 dB above the talker below 400 Hz.
// scipy.signal.coherence confirms the scene (pairs with the windy microphone
// incoherent below 400 Hz, the other pair coherent); the wind score of
// microphone 1 reaches 0.2 in every burst frame once the cross-spectra have
// followed (60 dB/s: 0.25 s), and stays below 0.2 on microphones 0 and 2
// (but for a rare frame, at most 1 %) and on microphone 1 from 1.5 s after
// each burst (its auto-spectrum forgets the wind at 60 dB/s).  With the wind
// 20 dB above the talker the neighbours' coherence with the windy
// microphone is estimated from some 40 frames in which the wind's cross
// terms outweigh the talker, so they are flagged now and then too: printed,
// not checked.
TEST_F(InstatdetTest, TimeDomainWindSceneFlagsTheWindyMicrophone)
{
    for (double windDb : {6.0, 20.0})
    {
        std::string output;
        ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/wind_scene.py " + m_folder + " " +
                                 std::to_string(windDb),
                             &output),
                  0)
            << output;
        std::istringstream is(output);
        std::string name;
        double frames = 0.0, cohWindy = 1.0, cohClean = 0.0;
        is >> name >> frames >> name >> cohWindy >> name >> cohClean;
        EXPECT_LT(cohWindy, 0.2) << windDb;
        EXPECT_GT(cohClean, 0.8) << windDb;
        const std::string spec = readFileBytes(m_folder + "mics.f32"), bursts = readFileBytes(m_folder + "bursts.u8");
        const int F = static_cast<int>(frames), M = 3;
        ASSERT_EQ(spec.size(), size_t(F) * M * kK * sizeof(tTovixAlgCoreComplex));
        ASSERT_EQ(bursts.size(), size_t(F));
        tInstat* ps = make("", M);
        ASSERT_NE(ps, nullptr);
        InstatFrame fr(M, kK);
        int iSinceChange = 0, iBurstFrames = 0, iHits = 0, iNeighbours = 0, iAfter = 0;
        for (int f = 0; f < F; ++f)
        {
            for (int m = 0; m < M; ++m)
                std::memcpy(&fr.X.data[m][0], spec.data() + (size_t(f) * M + m) * kK * sizeof(tTovixAlgCoreComplex),
                            size_t(kK) * sizeof(tTovixAlgCoreComplex));
            fr.run(ps);
            // 1: the frame's window lies inside a burst; 2: it overlaps one.
            const bool bBurst = bursts[size_t(f)] == 1, bQuiet = bursts[size_t(f)] == 0;
            iSinceChange = f > 0 && bursts[size_t(f - 1)] != bursts[size_t(f)] ? 0 : iSinceChange + 1;
            const int iSettle = bBurst ? 63 : 375;  // 0.25 s and 1.5 s
            if (bBurst && iSinceChange >= iSettle)
            {
                ++iBurstFrames;
                iHits += ps->pfWindNoiseDetect[1] >= 0.2f;
            }
            iNeighbours += ps->pfWindNoiseDetect[0] >= 0.2f || ps->pfWindNoiseDetect[2] >= 0.2f;
            iAfter += bQuiet && iSinceChange >= iSettle && f > 125 && ps->pfWindNoiseDetect[1] >= 0.2f;
        }
        std::printf("wind %.0f dB: coherence %.3f (windy pairs) %.3f (clean pair); microphone 1 flagged in %d of %d "
                    "burst frames; neighbours flagged in %d of %d frames\n",
                    windDb, cohWindy, cohClean, iHits, iBurstFrames, iNeighbours, F);
        EXPECT_GT(iBurstFrames, 700) << windDb;
        EXPECT_EQ(iHits, iBurstFrames) << windDb;
        EXPECT_EQ(iAfter, 0) << windDb;
        if (windDb == 6.0)
        {
            // Estimated coherence: a rare frame of a neighbour may touch the
            // threshold near the end of a burst.
            EXPECT_LE(iNeighbours, F / 100);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps), 0);
    }
}

// One microphone: it is its own reference, so nothing is ever instationary.
TEST_F(InstatdetTest, OneMicrophoneNeverDecides)
{
    tInstat* ps = make("", 1);
    ASSERT_NE(ps, nullptr);
    InstatFrame fr(1, kK);
    SceneSource src(3u);
    for (int n = 0; n < 300; ++n)
    {
        src.fill(fr, 1, kK, n % 2 == 0, 0, 2.0f);
        fr.run(ps);
        for (int k = 0; k < kK; ++k)
        {
            ASSERT_EQ(fr.S.data[0][k], 1.0e-15f);
            ASSERT_FALSE(fr.D.data[0][k]);
        }
        ASSERT_FALSE(fr.L[0]);
    }
    EXPECT_EQ(ps->pfScore[0], 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps), 0);
}

// File values that size or index: the wind range stays inside the K bins
// (K = 113 when the ICC limits the bandwidth to 7 kHz) with low <= high,
// and a mel band count that would leave a band without bins is replaced.
TEST_F(InstatdetTest, FileValuesAreKeptInsideWhatTheyIndex)
{
    const struct
    {
        const char* text;
        int K;
        int lo, hi, bands;
        const char* warning;
    } cases[] = {
        {"", 113, 0, 7, 10, nullptr},
        {"Combpf Row0 Pos0 Instatdet Wind Est Detect Range High Hz = 8000\n", 113, 0, 112, 10, "lies above the 113"},
        {"Combpf Row0 Pos0 Instatdet Wind Est Detect Range High Hz = 9000\n", 129, 0, 7, 10, "is not available. Set to 400"},
        {"Combpf Row0 Pos0 Instatdet Wind Est Detect Range Low Hz = 1000\n", 129, 7, 7, 10, "above the high edge"},
        {"Combpf Row0 Pos0 Instatdet Num Mel Bands = 0\n", 129, 0, 7, 10, "Num Mel Bands 0"},
        {"Combpf Row0 Pos0 Instatdet Num Mel Bands = 64\n", 129, 0, 7, 10, "Num Mel Bands 64"},
        {"Combpf Row0 Pos0 Instatdet Num Mel Bands = 20\n", 129, 0, 7, 20, nullptr},
    };
    for (const auto& c : cases)
    {
        MessageCapture messages;
        tInstat* ps = make(c.text, 3, c.K);
        ASSERT_NE(ps, nullptr) << c.text;
        EXPECT_EQ(ps->iWindEstDetectRangeLowBin, c.lo) << c.text;
        EXPECT_EQ(ps->iWindEstDetectRangeHighBin, c.hi) << c.text;
        EXPECT_FLOAT_EQ(ps->fWindEstDetectRangeNorm, 1.0f / float(c.hi - c.lo + 1)) << c.text;
        EXPECT_EQ(ps->iNumMelBands, c.bands) << c.text;
        if (c.warning != nullptr)
            EXPECT_EQ(messages.count(c.warning, 2), 1) << c.text << messages.dump();
        else
            EXPECT_EQ(messages.count("", 2), 0) << c.text << messages.dump();
        // Run: every level finite (no empty band), no read past K (ASan).
        InstatFrame fr(3, c.K);
        SceneSource src(5u);
        for (int n = 0; n < 50; ++n)
        {
            src.fill(fr, 3, c.K, true, 1, 1.0f);
            fr.run(ps);
        }
        for (int m = 0; m < 3; ++m)
            for (int b = 0; b < ps->iNumMelBands; ++b)
                EXPECT_TRUE(std::isfinite(ps->pfMicInMelMag[m][b]) && std::isfinite(ps->ppfNoiseMelMag[m][b]))
                    << c.text << " band " << b;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps), 0);
    }
}

// Refused wind values warn in the order of their keys, the high range edge
// above half the sample rate among them, and each takes its default; a
// refused high edge at a sample rate below 800 Hz warns once.
TEST_F(InstatdetTest, RefusedWindValuesWarnInKeyOrderAndTakeTheirDefaults)
{
    const std::string text = "Combpf Row0 Pos0 Instatdet Wind Est Weight = 2\n"
                             "Combpf Row0 Pos0 Instatdet Wind Est Detect Range High Hz = 9000\n"
                             "Combpf Row0 Pos0 Instatdet Wind Est Psd Smooth Const = -1\n";
    {
        MessageCapture messages;
        tInstat* ps = make(text, 3, kK, 16000.0f);
        ASSERT_NE(ps, nullptr);
        std::vector<std::string> warnings;
        for (const MessageCapture::Entry& e : messages.entries())
            if (e.level == 2 && e.text.find("is not available") != std::string::npos)
                warnings.push_back(e.text);
        ASSERT_EQ(warnings.size(), 3u) << messages.dump();
        EXPECT_NE(warnings[0].find("Psd Smooth Const -1.000000 for Row 0 and Pos 0 is not available. Set to 60."),
                  std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[1].find("Range High Hz 9000.000000 for Row 0 and Pos 0 is not available. Set to 400."),
                  std::string::npos)
            << warnings[1];
        EXPECT_NE(warnings[2].find("Windest Weight 2.000000 for Row 0 and Pos 0 is not available. Set to 0.9."),
                  std::string::npos)
            << warnings[2];
        EXPECT_EQ(ps->fWindEstPsdSmoothConst, 60.0f);
        EXPECT_EQ(ps->fWindEstDetectRangeHighHz, 400.0f);
        EXPECT_EQ(ps->fWindEstWeight, 0.9f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps), 0);
    }
    {
        MessageCapture messages;
        tInstat* ps = make("Combpf Row0 Pos0 Instatdet Wind Est Detect Range High Hz = -5\n", 3, kK, 600.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(messages.count("Range High Hz -5.000000 for Row 0 and Pos 0 is not available", 2), 1)
            << messages.dump();
        EXPECT_EQ(messages.count("Range High Hz 400.000000 for Row 0 and Pos 0 is not available", 2), 0) << messages.dump();
        EXPECT_EQ(ps->fWindEstDetectRangeHighHz, 400.0f);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps), 0);
    }
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_instatdet_test
