// Frequency-shift equaliser combination: which children exist and run, the
// copies in place of a child, reset, rows without seats, parameter commits
// from a second thread while frames run (ThreadSanitizer build), and a
// subband closed loop (fixed random feedback path per subband, two frames of
// delay) that measures the stable gain the combination adds.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/fseqcomb.h"
#include "fseqcomb_fixture.h"
#include "splittereq_fixture.h"

namespace core_speechenh_icc_splittereq_fseqcomb_test {

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb tFs;

// Fixed from the first measured run of ClosedLoopAddsStableGain: added
// stable gain 2.5 dB (0 dB without, 2.5 dB with the combination; the twin's
// flat-loop limit -0.5 dB), no false notch on 20 s of speech-shaped noise.
// A whistle rising 20 dB/s was notched 0.88 s (17.6 dB) after it passed
// the noise level.  Required: one grid step (0.5 dB) below the measured
// gain, false notches in at most 1 % of the frames, the whistle notched
// within 1 s.
const double kCalibratedAsgDb = 2.0;
const double kCalibratedFalseNotchRate = 0.01;
const double kCalibratedWhistleDelayS = 1.0;

class FseqcombTest : public SplitterEqTest
{
protected:
    tFs* makeComb(const char* pcIni, std::vector<T_INT> talkers, int K = 129)
    {
        m_talkers = talkers;
        m_K = K;
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tFs* ps = TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(psConfig, psRoot, psRootProfiler,
                                                                 static_cast<T_INT>(m_talkers.size()),
                                                                 m_talkers.data(), 256, K, 16000.0f, 64);
        TovixAlgCoreConfigFree(psConfig);
        x.reset(new SeatSpectra(m_talkers, K));
        o.reset(new SeatSpectra(m_talkers, K));
        return ps;
    }
    void frame(tFs* ps) { TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(ps, x->ptr(), o->ptr()); }
    // Noise floor with a strong narrow peak at subband 30 in every seat.
    void fillWithPeak(uint32_t* pu)
    {
        for (size_t r = 0; r < m_talkers.size(); ++r)
            for (int s = 0; s < m_talkers[r]; ++s)
                for (int k = 0; k < m_K; ++k)
                {
                    *pu = *pu * 1664525u + 1013904223u;
                    const double ph = double(*pu >> 8) / double(1u << 24) * 2.0 * M_PI;
                    const double a = k == 30 ? 5.0 : 1e-3;
                    x->at(int(r), s)[size_t(k)] = {float(a * std::cos(ph)), float(a * std::sin(ph))};
                }
    }
    bool outputEqualsInput() const
    {
        return x->data.size() == o->data.size() &&
               std::equal(x->data.begin(), x->data.end(), o->data.begin(), [](const auto& a, const auto& b) {
                   for (size_t s = 0; s < a.size(); ++s)
                       for (size_t k = 0; k < a[s].size(); ++k)
                           if (a[s][k].re != b[s][k].re || a[s][k].im != b[s][k].im)
                               return false;
                   return true;
               });
    }
    float lowestGain(const tFs* ps) const
    {
        float f = 1.0f;
        for (size_t r = 0; r < m_talkers.size(); ++r)
            for (int s = 0; s < m_talkers[r]; ++s)
                for (int k = 0; k < m_K; ++k)
                    f = std::min(f, ps->pppfEqFilter[r][s][k]);
        return f;
    }
    int peakCount(const tFs* ps) const
    {
        int n = 0;
        for (size_t r = 0; r < m_talkers.size(); ++r)
            for (int s = 0; s < m_talkers[r]; ++s)
                for (int k = 0; k < m_K; ++k)
                    n += ps->pppbPeakDec[r][s][k] != 0;
        return n;
    }
    std::vector<T_INT> m_talkers;
    int m_K = 0;
    std::unique_ptr<SeatSpectra> x, o;
};

TEST_F(FseqcombTest, ChildrenFollowTheirSwitches)
{
    // Rows: the file, which children exist, whether the output is the input,
    // whether notches appear.
    struct
    {
        const char* ini;
        bool aeqc, eqbfs, passThrough, notches;
    } cases[] = {
        {"", true, true, false, true},
        {"EnabledFseqcombAeqc = false\nEnabledFseqcombEqbfs = false\n", false, false, true, false},
        {"EnabledFseqcombEqbfs = false\n", true, false, false, true},
        {"EnabledFseqcombAeqc = false\n", false, true, true, false},
        {"ActiveFseqcombAeqc = false\n", true, true, true, false},
        {"ActiveFseqcombEqbfs = 0\n", true, true, false, true},
    };
    for (auto c : cases)
    {
        tFs* ps = makeComb(c.ini, {2, 0, 1});
        ASSERT_NE(ps, nullptr) << c.ini;
        EXPECT_EQ(ps->psAeqc != nullptr, c.aeqc) << c.ini;
        EXPECT_EQ(ps->psEqbfs != nullptr, c.eqbfs) << c.ini;
        uint32_t u = 1;
        bool bPass = true;
        for (int n = 0; n < 30; ++n)
        {
            fillWithPeak(&u);
            frame(ps);
            bPass = bPass && outputEqualsInput();
        }
        EXPECT_EQ(bPass, c.passThrough) << c.ini;
        EXPECT_EQ(lowestGain(ps) < 0.5f, c.notches) << c.ini;
        EXPECT_EQ(peakCount(ps) > 0, c.notches) << c.ini;
        if (c.aeqc && !c.eqbfs)
        {
            // Only the control: the output is the notch-filtered spectrum.
            for (int k = 0; k < m_K; ++k)
                EXPECT_EQ(o->at(2, 0)[size_t(k)].re, x->at(2, 0)[size_t(k)].re * ps->pppfEqFilter[2][0][k]);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
    }
}

TEST_F(FseqcombTest, SwitchingTheControlOffClearsTheNotchesAtTheNextFrame)
{
    tFs* ps = makeComb(nullptr, {1});
    ASSERT_NE(ps, nullptr);
    uint32_t u = 2;
    for (int n = 0; n < 10; ++n)
    {
        fillWithPeak(&u);
        frame(ps);
    }
    ASSERT_LT(lowestGain(ps), 0.5f);
    TovixAlgCoreFieldStore(&ps->psAeqc->bActive, 0);
    frame(ps);
    EXPECT_EQ(lowestGain(ps), 1.0f);
    EXPECT_EQ(peakCount(ps), 0);
    EXPECT_TRUE(outputEqualsInput());
    TovixAlgCoreFieldStore(&ps->psAeqc->bActive, 1);
    for (int n = 0; n < 10; ++n)
    {
        fillWithPeak(&u);
        frame(ps);
    }
    ASSERT_LT(lowestGain(ps), 0.5f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombReset(ps), 0);
    EXPECT_EQ(lowestGain(ps), 1.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
}

TEST_F(FseqcombTest, MessagesNameTheChildren)
{
    MessageCapture messages;
    tFs* ps = makeComb(nullptr, {1});
    ASSERT_NE(ps, nullptr);
    for (const char* pc : {"Initialization of the ICC freqshift eq combination module...",
                           "Initialization of the ICC automatic eq control module...",
                           "Initialization of the automatic equalizer control module has been successful",
                           "Initialization of the ICC equalizer based freqshift module...",
                           "Initialization of the equalizer based frequency shift module has been successful"})
        EXPECT_EQ(messages.count(pc, TOVIX_MESSAGE_DEBUG), 1) << pc;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
}

TEST_F(FseqcombTest, ParameterCommitsFromAnotherThreadReachTheFramesWhole)
{
    // The processing side runs frames while a builder thread rewrites the
    // children's parameters the way the tab does (field, commit), including
    // equal thresholds and window widths below one subband.  Under the
    // ThreadSanitizer build this must stay clean; here every frame must stay
    // finite and the last commit must be the one in use.
    tFs* ps = makeComb(nullptr, {2, 1});
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* psA = ps->psAeqc;
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* psE = ps->psEqbfs;
    std::atomic<int> frames{0};
    std::atomic<bool> stop{false};
    std::thread builder([&] {
        int i = 0;
        while (!stop.load())
        {
            psA->fPeakThresholdLowdB = float(i % 7);
            psA->fPeakThresholdHighdB = float(i % 7 + (i % 3 == 0 ? 0 : 3));
            psA->fMaSizeHz = (i % 5 == 0) ? 0.0f : 50.0f * float(i % 11);
            psA->fNotchWidthHz = 1.0f + 40.0f * float(i % 4);
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcCommit(psA);
            psE->fShiftHz = 10.0f * float(i % 13);
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(psE, true);
            TovixAlgCoreFieldStore(&psE->bActive, T_BOOL(i % 4 != 0));
            ++i;
            // Commits keep coming until enough frames have run with them.
            if (i > 400 && frames.load() > 400)
                break;
        }
    });
    uint32_t u = 4;
    bool bFinite = true;
    while (frames.load() < 2000 || builder.joinable())
    {
        fillWithPeak(&u);
        frame(ps);
        for (const auto& row : o->data)
            for (const auto& seat : row)
                for (const auto& c : seat)
                    bFinite = bFinite && std::isfinite(c.re) && std::isfinite(c.im);
        if (frames.fetch_add(1) >= 2000 && builder.joinable())
        {
            stop.store(true);
            builder.join();
        }
    }
    EXPECT_TRUE(bFinite);
    // The shift takes its sets over only while it runs.
    TovixAlgCoreFieldStore(&psE->bActive, 1);
    frame(ps);
    const tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSet* psSet = TovixAlgCoreFrameSwapCurrent(&psA->sSwap);
    EXPECT_EQ(psSet->iMaSize, psA->iMaSize);
    EXPECT_EQ(psSet->fPeakThresholdLow, psA->fPeakThresholdLow);
    EXPECT_EQ(TovixAlgCoreFrameSwapCurrent(&psE->sSwap)->iShift, psE->iShift);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
}

// ------------------------------------------------------------ closed loop

// One talker seat in a room simulated per subband: mic = talker + H lsp(n-2),
// lsp = g * combination(mic).  Talker: speech-shaped noise (complex Gaussian
// per subband, -3 dB per octave above 500 Hz, 4 Hz syllable modulation).
class FseqcombLoop
{
public:
    static const int K = 129;
    explicit FseqcombLoop(uint32_t uSeed) : m_u(uSeed) {}
    double gaussian()
    {
        const double a = uniform(), b = uniform();
        return std::sqrt(-2.0 * std::log(a + 1e-12)) * std::cos(2.0 * M_PI * b);
    }
    double uniform()
    {
        m_u = m_u * 1664525u + 1013904223u;
        return double(m_u >> 8) / double(1u << 24);
    }
    static double envelope(int k)
    {
        const double f = k * 16000.0 / 256.0;
        return 0.1 * (f > 500.0 ? std::sqrt(500.0 / f) : 1.0);
    }
    std::complex<double> talker(int n, int k)
    {
        const double m = 0.3 + 0.7 * std::fabs(std::sin(2.0 * M_PI * 4.0 * n * 64.0 / 16000.0));
        return envelope(k) * m * std::complex<double>(gaussian(), gaussian()) / std::sqrt(2.0);
    }

private:
    uint32_t m_u;
};

struct LoopResult
{
    bool bBounded;
    double dRatioDb;      // mean output power over g^2 talker power, last 10 s
    double dNotchRate;    // frames with any gain below -3 dB
};

LoopResult runLoop(tFs* ps, const std::vector<std::complex<double>>& H, double g, int iFrames, uint32_t uSeed)
{
    const int K = FseqcombLoop::K;
    FseqcombLoop talk(uSeed);
    std::vector<T_INT> one = {1};
    SeatSpectra mic(one, K), out(one, K);
    std::vector<std::vector<std::complex<double>>> lsp(3, std::vector<std::complex<double>>(size_t(K)));
    double dOut = 0.0, dRef = 0.0;
    int iNotched = 0, iCounted = 0;
    const float fNotch = float(std::pow(10.0, -3.0 / 20.0));
    for (int n = 0; n < iFrames; ++n)
    {
        const auto& past = lsp[size_t((n + 1) % 3)];  // lsp(n - 2)
        double dTalk = 0.0;
        for (int k = 0; k < K; ++k)
        {
            const std::complex<double> t = talk.talker(n, k);
            dTalk += std::norm(t);
            const std::complex<double> m = t + H[size_t(k)] * past[size_t(k)];
            mic.at(0, 0)[size_t(k)] = {float(m.real()), float(m.imag())};
        }
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(ps, mic.ptr(), out.ptr());
        auto& now = lsp[size_t(n % 3)];
        double dLsp = 0.0;
        bool bNotch = false;
        for (int k = 0; k < K; ++k)
        {
            now[size_t(k)] = g * std::complex<double>(out.at(0, 0)[size_t(k)].re, out.at(0, 0)[size_t(k)].im);
            dLsp += std::norm(now[size_t(k)]);
            bNotch = bNotch || (ps->pppfEqFilter[0][0][k] < fNotch);
        }
        if (!std::isfinite(dLsp) || dLsp > 1e12)
            return {false, 1e9, 0.0};
        if (n >= iFrames / 2)
        {
            dOut += dLsp;
            dRef += g * g * dTalk;
        }
        if (n >= 250)
        {
            iNotched += bNotch;
            ++iCounted;
        }
    }
    const double dRatio = 10.0 * std::log10(dOut / dRef);
    return {dRatio < 20.0, dRatio, double(iNotched) / double(iCounted)};
}

TEST_F(FseqcombTest, ClosedLoopAddsStableGain)
{
    // Room: complex Gaussian per subband, scaled so that max |H| = 1 (the
    // flat loop is stable below 0 dB).  20 s per gain; gains on a 0.5 dB
    // grid from -6 dB up to the first unbounded one.
    const int K = FseqcombLoop::K, F = 5000;
    FseqcombLoop room(2024);
    std::vector<std::complex<double>> H(static_cast<size_t>(K));
    double dMax = 0.0;
    for (auto& h : H)
    {
        h = std::complex<double>(room.gaussian(), room.gaussian());
        dMax = std::max(dMax, std::abs(h));
    }
    for (auto& h : H)
        h /= dMax;
    std::vector<double> grid;
    for (double d = -6.0; d <= 15.0; d += 0.5)
        grid.push_back(d);
    const auto maxStable = [&](const char* pcIni, std::vector<LoopResult>* pResults) {
        double dBest = -99.0;
        for (double d : grid)
        {
            tFs* ps = makeComb(pcIni, {1}, K);
            const LoopResult r = runLoop(ps, H, std::pow(10.0, d / 20.0), F, 7);
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
            pResults->push_back(r);
            if (!r.bBounded)
                break;
            dBest = d;
        }
        return dBest;
    };
    std::vector<LoopResult> off, on;
    const double dOff = maxStable("EnabledFseqcombAeqc = 0\nEnabledFseqcombEqbfs = 0\n", &off);
    const double dOn = maxStable("", &on);
    std::printf("[ closed loop ] max stable gain: %.1f dB without, %.1f dB with the combination: ASG %.1f dB\n", dOff,
                dOn, dOn - dOff);
    // The twin: the flat loop's limit in closed form on the same grid.
    std::ostringstream data;
    data.precision(17);
    data << K << '\n';
    for (int k = 0; k < K; ++k)
        data << H[size_t(k)].real() << ' ' << H[size_t(k)].imag() << ' '
             << FseqcombLoop::envelope(k) * std::sqrt(0.3 * 0.3 + 2 * 0.3 * 0.7 * 2 / M_PI + 0.7 * 0.7 / 2) << '\n';
    for (double d : grid)
        data << d << ' ';
    writeFileBytes(m_folder + "loop.txt", data.str());
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/fseqcomb_loop_ref.py");
    std::istringstream twin(runPythonScript(script, m_folder + "fseqcomb_loop_ref.py", m_folder + "loop.txt"));
    std::string word;
    double dTwin = -100.0;
    twin >> word >> dTwin;
    ASSERT_EQ(word, "offStable");
    std::printf("[ closed loop ] flat loop limit of the twin: %.1f dB\n", dTwin);
    EXPECT_NEAR(dOff, dTwin, 0.5);
    EXPECT_GT(dOn - dOff, 0.0);
    EXPECT_GE(dOn - dOff, kCalibratedAsgDb);

    // Bounded with the combination at the gain fixed from the calibration
    // run; false notches on speech-shaped noise without feedback.
    tFs* ps = makeComb(nullptr, {1}, K);
    const LoopResult atTest = runLoop(ps, H, std::pow(10.0, (dOff + kCalibratedAsgDb) / 20.0), F, 11);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
    std::printf("[ closed loop ] at %.1f dB: output %.1f dB over the talker\n", dOff + kCalibratedAsgDb,
                atTest.dRatioDb);
    EXPECT_TRUE(atTest.bBounded);
    ps = makeComb(nullptr, {1}, K);
    const LoopResult quiet = runLoop(ps, std::vector<std::complex<double>>(size_t(K)), 1.0, F, 13);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
    std::printf("[ closed loop ] false-notch rate without feedback: %.4f of the frames\n", quiet.dNotchRate);
    EXPECT_LE(quiet.dNotchRate, kCalibratedFalseNotchRate);
}

TEST_F(FseqcombTest, AWhistleRising20DbPerSecondIsNotchedSoonAfterItEmerges)
{
    // A tone in subband 60 (3750 Hz) over the speech-shaped noise, from 40 dB
    // below the noise in its subband, rising 20 dB/s.  Time from the frame
    // where it passes the noise's mean level to the first frame whose gain
    // there is below -3 dB.
    const int K = FseqcombLoop::K, l = 60;
    tFs* ps = makeComb(nullptr, {1}, K);
    ASSERT_NE(ps, nullptr);
    FseqcombLoop talk(17);
    const double dNoise = FseqcombLoop::envelope(l) * std::sqrt(0.3 * 0.3 + 2 * 0.3 * 0.7 * 2 / M_PI + 0.7 * 0.7 / 2);
    const double T = 64.0 / 16000.0;
    int iEmerged = -1, iNotched = -1;
    for (int n = 0; n < 2000 && iNotched < 0; ++n)
    {
        const double dTone = dNoise * std::pow(10.0, (-40.0 + 20.0 * n * T) / 20.0);
        if (iEmerged < 0 && dTone >= dNoise)
            iEmerged = n;
        for (int k = 0; k < K; ++k)
        {
            std::complex<double> c = talk.talker(n, k);
            if (k == l)
                c += std::polar(dTone, 0.9 * n);
            x->at(0, 0)[size_t(k)] = {float(c.real()), float(c.imag())};
        }
        frame(ps);
        if (ps->pppfEqFilter[0][0][l] < float(std::pow(10.0, -3.0 / 20.0)))
            iNotched = n;
    }
    ASSERT_GE(iEmerged, 0);
    ASSERT_GE(iNotched, 0) << "never notched";
    const double dDelay = (iNotched - iEmerged) * T;
    std::printf("[ closed loop ] whistle at +20 dB/s: notched %.2f s after it passed the noise level (%.1f dB above it)\n",
                dDelay, 20.0 * dDelay);
    EXPECT_LE(dDelay, kCalibratedWhistleDelayS);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(ps), 0);
}
}  // namespace

}  // namespace core_speechenh_icc_splittereq_fseqcomb_test
