// R-wave detection: the adaptive detector against a frame-by-frame float32
// numpy model, the Part's edge cases as a table of pulse trains, and the
// detection quality on synthetic ECGs with known R peaks, all configured
// through "medsigpro_cardio.ini".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_rwavdet.h"
#include "medsigpro_fixture.h"

namespace
{

typedef tTovixAlgCoreCardioRwavdet tRwavdet;

const char kKey[] = "FeatExt";

struct Detection
{
    std::vector<int> markers;
    std::vector<float> ecg;  // ECG output of the module
};

// Whole frames of one channel through the detection (after a reset).
Detection detect(tRwavdet* ps, const std::vector<float>& x)
{
    TovixAlgCoreCardioRwavdetReset(ps);
    Detection d;
    Rows ecg(1, ps->iFrameshift), marker(1, ps->iFrameshift);
    const int F = ps->iFrameshift;
    for (size_t s = 0; s + F <= x.size(); s += F)
    {
        std::copy(x.begin() + s, x.begin() + s + F, ecg.data[0].begin());
        TovixAlgCoreCardioRwavdetProcess(ps, ecg.rows(), marker.rows());
        for (int j = 0; j < F; ++j)
        {
            if (marker.data[0][j] == 1.0f)
                d.markers.push_back(int(s) + j);
            else
                EXPECT_EQ(marker.data[0][j], 0.0f);
        }
        d.ecg.insert(d.ecg.end(), ecg.data[0].begin(), ecg.data[0].end());
    }
    return d;
}

// The default pre-processing of one channel (whole frames).
std::vector<float> preprocess(tTovixAlgCoreMemManagement* psRoot, const std::vector<float>& x, float fs)
{
    tTovixAlgCoreCardioPrepro* ps = TovixAlgCoreCardioPreproInit(psRoot, nullptr, kF, fs, 1);
    EXPECT_NE(ps, nullptr);
    std::vector<float> y(x.size() / kF * kF);
    Rows in(1, kF), out(1, kF);
    for (size_t s = 0; s + kF <= x.size(); s += kF)
    {
        std::copy(x.begin() + s, x.begin() + s + kF, in.data[0].begin());
        TovixAlgCoreCardioPreproProcess(ps, in.rows(), out.rows());
        std::copy(out.data[0].begin(), out.data[0].end(), y.begin() + s);
    }
    EXPECT_EQ(TovixAlgCoreCardioPreproFree(ps), 0);
    return y;
}

struct Score
{
    int iBeats = 0;     // true beats that can be detected
    int iFound = 0;     // of them matched by a marker
    int iMarkers = 0;   // markers in the scored span
    int iJitter = 0;    // largest deviation of a matched marker's offset from their median
    int iLag = 0;       // median marker-to-R offset of the matches
};

// Markers against true R peaks: the common lag is the one (up to 0.7 s) that
// puts most markers within +-3 ms of R + lag; a marker within +-30 ms of
// R + lag matches.  Beats of the first second and those whose marker would
// fall after the end are not scored.
Score score(const std::vector<int>& markers, const std::vector<int>& peaks, int n, double fs)
{
    Score s;
    if (markers.empty())
        return s;
    auto near = [&](int t, int tol) {
        auto it = std::lower_bound(peaks.begin(), peaks.end(), t - tol);
        return it != peaks.end() && *it <= t + tol;
    };
    int iBest = -1;
    for (int L = 0; L < int(0.7 * fs); ++L)
    {
        int iHits = 0;
        for (int m : markers)
            iHits += near(m - L, int(0.003 * fs)) ? 1 : 0;
        if (iHits > iBest)
        {
            iBest = iHits;
            s.iLag = L;
        }
    }
    const int tol = int(0.03 * fs);
    const int iFrom = int(fs);
    std::vector<int> offsets;
    for (int r : peaks)
    {
        if (r < iFrom || r + s.iLag + tol >= n)
            continue;
        ++s.iBeats;
        auto it = std::lower_bound(markers.begin(), markers.end(), r + s.iLag - tol);
        if (it != markers.end() && *it <= r + s.iLag + tol)
        {
            ++s.iFound;
            offsets.push_back(*it - r);
        }
    }
    // Jitter: the largest deviation from the median offset of the matches.
    if (!offsets.empty())
    {
        std::vector<int> sorted = offsets;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const int iMedian = sorted[sorted.size() / 2];
        for (int o : offsets)
            s.iJitter = std::max(s.iJitter, std::abs(o - iMedian));
        s.iLag = iMedian;
    }
    for (size_t k = 0; k < markers.size(); ++k)
        if (markers[k] >= iFrom + s.iLag - tol && markers[k] + tol < n)
            ++s.iMarkers;
    return s;
}

std::vector<int> parseInts(const std::string& text)
{
    std::vector<int> v;
    std::istringstream in(text);
    int k;
    while (in >> k)
        v.push_back(k);
    return v;
}

}  // namespace

// The adaptive detector's markers are those of the frame-by-frame float32
// model, bit for bit, for the defaults and for changed parameters, on a
// pre-processed synthetic ECG of one minute.
TEST_F(CardioTest, RwavdetMarkersEqualTheFrameModel)
{
    struct Case
    {
        const char* pcIni;
        const char* pcModelArgs;  // factor, falling a1, b0, rising a1, b0, delay, refractory, peak, delay line
    };
    const Case cases[] = {
        {"", "0.7 0.995 0.005 0.995 0.005 0.4 0.2 1 1"},
        {"FeatExtAdaptthreshfSignalMaxToThresholdFactor = 0.6\nFeatExtAdaptthreshbPeakDetectionEnabled = false\n"
         "FeatExtAdaptthreshfRisingAdaptiveThresholdIIRFilter_b0 = 0.01\n"
         "FeatExtAdaptthreshfRisingAdaptiveThresholdIIRFilter_a1 = 0.99\n"
         "FeatExtAdaptthreshfFallingAdaptiveThresholdIIRFilter_a1 = 0.98\n"
         "FeatExtAdaptthreshfFallingAdaptiveThresholdIIRFilter_b0 = 0.02\n"
         "FeatExtAdaptthreshfDelayInSec = 0.25\nFeatExtAdaptthreshfMinDistBetweenRWavesInSec = 0.3\n",
         "0.6 0.98 0.02 0.99 0.01 0.25 0.3 0 1"},
        {"AdaptthreshDelayActive = false\n", "0.7 0.995 0.005 0.995 0.005 0.4 0.2 1 0"},
    };
    SyntheticEcgSpec spec;
    spec.dSeconds = 60.0;
    const SyntheticEcg ecg = makeSyntheticEcg(spec);
    writeCardioIni("");
    const std::vector<float> x = preprocess(psRoot, ecg.samples, kFs);
    const std::string file = m_folder + "ecg.f32";
    writeFileBytes(file, std::string(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(float)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeCardioIni(c.pcIni);
        tRwavdet* ps = TovixAlgCoreCardioRwavdetInit(psRoot, psRootProfiler, kKey, kF, kFs, 1);
        ASSERT_NE(ps, nullptr);
        const Detection d = detect(ps, x);
        const std::vector<int> model =
            parseInts(runReference("rwavdet_ref.py", file + " 64 1000 " + std::string(c.pcModelArgs)));
        std::printf("%zu markers, model %zu\n", d.markers.size(), model.size());
        EXPECT_GT(model.size(), 60u);
        EXPECT_EQ(d.markers, model);
        EXPECT_EQ(TovixAlgCoreCardioRwavdetFree(ps), 0);
    }
}

// The Part's edge cases on pulse trains (1 kHz, frameshift 64): the delay
// line's size and the ECG lag; isolated one-sample spikes are never marked
// with peak detection, a pulse is marked at its first falling sample, two
// peaks 0.1 s apart give one marker, without peak detection the first sample
// above the threshold is marked, without the delay line nothing is delayed,
// and the output selection routes the fixed-threshold detector.
TEST_F(CardioTest, RwavdetEdgeCases)
{
    writeCardioIni("");
    {
        tRwavdet* ps = TovixAlgCoreCardioRwavdetInit(psRoot, psRootProfiler, kKey, kF, kFs, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psAdaptthresh, nullptr);
        EXPECT_EQ(ps->psThresh, nullptr);
        EXPECT_EQ(ps->psSigsel, nullptr);
        EXPECT_EQ(ps->psAdaptthresh->iDelayInFrames, 7);
        EXPECT_EQ(ps->psAdaptthresh->iDelayInSamples, 448);
        std::vector<float> x(20 * kF, 0.0f);
        x[100] = 0.5f;
        const Detection d = detect(ps, x);
        EXPECT_EQ(d.ecg[500], 0.5f);
        EXPECT_EQ(std::count(d.ecg.begin(), d.ecg.end(), 0.0f), long(d.ecg.size()) - 1);
        EXPECT_EQ(TovixAlgCoreCardioRwavdetFree(ps), 0);
    }
    // A pattern repeated every second from sample 0 on; markers scored after
    // the first three seconds, as positions inside the period (input time).
    struct Case
    {
        const char* pcName;
        const char* pcIni;
        std::vector<std::pair<int, float>> pattern;  // (offset in the period, value)
        int iLag;                                    // ECG lag in samples
        std::vector<int> expected;                   // marked offsets in a period
    };
    const Case cases[] = {
        {"isolated spikes", "", {{100, 1.0f}, {600, 1.0f}}, 400, {}},
        {"pulse marked at its first falling sample", "", {{100, 0.5f}, {101, 1.0f}, {102, 0.9f}, {103, 0.5f}}, 400,
         {102}},
        {"two peaks 0.1 s apart", "",
         {{100, 0.5f}, {101, 1.0f}, {102, 0.9f}, {200, 0.5f}, {201, 1.0f}, {202, 0.9f}}, 400, {102}},
        {"without peak detection", "FeatExtAdaptthreshbPeakDetectionEnabled = 0\n",
         {{100, 0.5f}, {101, 1.0f}, {102, 0.9f}}, 400, {101}},
        {"without the delay line (threshold 0)", "AdaptthreshDelayActive = 0\n",
         {{100, 0.5f}, {101, 1.0f}, {102, 0.9f}}, 0, {102}},
        {"fixed threshold through the selection",
         "FeatExtbEcgrwavedetThreshEnabled = 1\nFeatExtbSigselEnabled = 1\nFeatExtThreshfThreshold = 0.6\n",
         {{100, 0.5f}, {101, 1.0f}, {102, 0.9f}, {103, 0.5f}}, 0, {101, 102}},
        {"selection without the fixed detector", "FeatExtbSigselEnabled = 1\n",
         {{100, 0.5f}, {101, 1.0f}, {102, 0.9f}}, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeCardioIni(c.pcIni);
        tRwavdet* ps = TovixAlgCoreCardioRwavdetInit(psRoot, psRootProfiler, kKey, kF, kFs, 1);
        ASSERT_NE(ps, nullptr);
        std::vector<float> x(8 * 1000 / kF * kF, 0.0f);
        for (size_t s = 0; s < x.size(); s += 1000)
            for (const auto& p : c.pattern)
                if (s + p.first < x.size())
                    x[s + p.first] = p.second;
        const Detection d = detect(ps, x);
        std::vector<int> marked;
        for (int m : d.markers)
            if (m - std::max(c.iLag, 0) >= 3000)
                marked.push_back((m - std::max(c.iLag, 0)) % 1000);
        std::sort(marked.begin(), marked.end());
        marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
        EXPECT_EQ(marked, c.expected);
        if (c.iLag >= 0)
            EXPECT_EQ(d.ecg[3000 + c.pattern[0].first + c.iLag], c.pattern[0].second);
        else
            EXPECT_EQ(std::count(d.ecg.begin(), d.ecg.end(), 0.0f), long(d.ecg.size()));
        EXPECT_EQ(TovixAlgCoreCardioRwavdetFree(ps), 0);
    }
}

// The reference recording of the review (5 min at 1 kHz / 64, 75 BPM with
// the RR modulation, wander, mains and noise sigma 0.05) after the default
// pre-processing: every beat is found, no false marker, and every marker
// lies at the same lag behind its R peak within 1 sample.
TEST_F(CardioTest, RwavdetFindsEveryBeatOfTheSyntheticRecording)
{
    writeCardioIni("");
    const SyntheticEcg ecg = makeSyntheticEcg(SyntheticEcgSpec());
    const std::vector<float> x = preprocess(psRoot, ecg.samples, kFs);
    tRwavdet* ps = TovixAlgCoreCardioRwavdetInit(psRoot, psRootProfiler, kKey, kF, kFs, 1);
    ASSERT_NE(ps, nullptr);
    const Detection d = detect(ps, x);
    const Score s = score(d.markers, ecg.rPeaks, int(x.size()), kFs);
    std::printf("%d of %d beats, %d markers, lag %d samples, jitter %d samples\n", s.iFound, s.iBeats, s.iMarkers,
                s.iLag, s.iJitter);
    EXPECT_GE(s.iBeats, 370);
    EXPECT_EQ(s.iFound, s.iBeats);
    EXPECT_EQ(s.iMarkers, s.iFound);
    EXPECT_LE(s.iJitter, 1);
    EXPECT_GT(s.iLag, 400);
    EXPECT_EQ(TovixAlgCoreCardioRwavdetFree(ps), 0);
}

// Sensitivity and positive predictive value >= 0.995 at 10 and 20 dB over
// 50 to 180 BPM (two minutes each); 5 dB is printed only.
TEST_F(CardioTest, RwavdetSensitivityAndPpvOverRatesAndNoise)
{
    writeCardioIni("");
    tRwavdet* ps = TovixAlgCoreCardioRwavdetInit(psRoot, psRootProfiler, kKey, kF, kFs, 1);
    ASSERT_NE(ps, nullptr);
    for (double dSnr : {20.0, 10.0, 5.0})
        for (double dBpm : {50.0, 75.0, 120.0, 180.0})
        {
            SyntheticEcgSpec spec;
            spec.dSeconds = 120.0;
            spec.dBpm = dBpm;
            spec.dNoiseSigma = -1.0;
            spec.dSnrDb = dSnr;
            spec.uSeed = unsigned(dBpm + dSnr);
            const SyntheticEcg ecg = makeSyntheticEcg(spec);
            const std::vector<float> x = preprocess(psRoot, ecg.samples, kFs);
            const Detection d = detect(ps, x);
            const Score s = score(d.markers, ecg.rPeaks, int(x.size()), kFs);
            const double dSe = s.iBeats > 0 ? double(s.iFound) / s.iBeats : 0.0;
            const double dPpv = s.iMarkers > 0 ? double(s.iFound) / s.iMarkers : 0.0;
            std::printf("%4.0f dB %5.0f BPM: Se %.4f PPV %.4f (%d beats, %d markers, jitter %d)\n", dSnr, dBpm, dSe,
                        dPpv, s.iBeats, s.iMarkers, s.iJitter);
            if (dSnr >= 10.0)
            {
                EXPECT_GE(dSe, 0.995) << dSnr << " dB, " << dBpm << " BPM";
                EXPECT_GE(dPpv, 0.995) << dSnr << " dB, " << dBpm << " BPM";
            }
        }
    EXPECT_EQ(TovixAlgCoreCardioRwavdetFree(ps), 0);
}

// Realism check on a real recording (not gated): scipy's bundled 5-minute
// ECG at 360 Hz through the default pre-processing and detection; prints the
// beat count and rate, and the agreement with mne's ECG event finder when
// that package is installed.
TEST_F(CardioTest, RwavdetOnTheBundledRecording)
{
    writeCardioIni("");
    const std::string file = m_folder + "record.f32";
    std::istringstream out(runReference("ecg_record.py", file));
    int n = 0, iMne = 0;
    ASSERT_TRUE(bool(out >> n >> iMne));
    std::vector<int> peer;
    for (int e; out >> e;)
        peer.push_back(e);
    const std::string bytes = readFileBytes(file);
    ASSERT_EQ(bytes.size(), size_t(n) * sizeof(float));
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    std::memcpy(x.data(), bytes.data(), bytes.size());
    const float fs = 360.0f;
    const std::vector<float> y = preprocess(psRoot, x, fs);
    tRwavdet* ps = TovixAlgCoreCardioRwavdetInit(psRoot, psRootProfiler, kKey, kF, fs, 1);
    ASSERT_NE(ps, nullptr);
    const Detection d = detect(ps, y);
    const double dSeconds = double(y.size()) / fs;
    std::printf("bundled recording: %zu beats in %.0f s (%.1f BPM)\n", d.markers.size(), dSeconds,
                60.0 * double(d.markers.size()) / dSeconds);
    if (iMne != 0)
    {
        const Score s = score(d.markers, peer, int(y.size()), fs);
        std::printf("against mne's find_ecg_events: %d of its %d scored events marked here, %d markers, lag %d "
                    "samples\n",
                    s.iFound, s.iBeats, s.iMarkers, s.iLag);
    }
    else
        std::printf("mne cannot be imported by /usr/bin/python3: the peer comparison is skipped\n");
    EXPECT_GT(d.markers.size(), 200u);
    EXPECT_EQ(TovixAlgCoreCardioRwavdetFree(ps), 0);
}
