// Adaptation control and residual interference estimation of a seat: the
// hold counters and VAD bins in closed form, the blocking and canceller
// windows of the one-seat and two-seat cases, the factor steps, and soaks
// with zero blocking outputs and zero interference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc tAdaptc;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest tRes;

const int kK = 129;

// The talker-activity record of one row of two seats.
struct Record
{
    Record() : sbb(2, std::vector<T_INT>(kK, 0)), sbbRows{sbb[0].data(), sbb[1].data()}, counts(kK, 0)
    {
        sbbRow = sbbRows;
        voiceRow = voice;
        talker.pppiVoiceActiveSbb = &sbbRow;
        talker.ppiVoiceActive = &voiceRow;
        talker.piNumActiveTalkersSbb = counts.data();
    }
    std::vector<std::vector<T_INT>> sbb;
    T_INT* sbbRows[2];
    T_INT** sbbRow = nullptr;
    T_INT voice[2] = {0, 0};
    T_INT* voiceRow = nullptr;
    std::vector<T_INT> counts;
    tTovixAlgCoreSpeechenhIccSigenhTalkerActivity talker{};
};

class MiccombAdaptcTest : public SigenhTest
{
protected:
    tAdaptc* make(const std::string& text, float fs, int R)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tAdaptc* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcInit(psConfig, psRoot, psRootProfiler, 256, kK,
                                                                           fs, R, 2, 1, m_seats, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    T_INT m_seats[1] = {2};
};

// One frame: the fixed beamformer output at power x2 per subband, the two
// fixed blocking outputs at power b2.
struct AdaptFrame
{
    AdaptFrame() : X(kK), B(2, kK), noiseOnly(kK), blockSbb(kK), interfcSbb(kK), longFlags(3, 0) {}
    void run(tAdaptc* ps, Record& rec, float x2, float b2)
    {
        for (int k = 0; k < kK; ++k)
        {
            X[k] = {std::sqrt(x2), 0.0f};
            B.data[0][k] = B.data[1][k] = {0.0f, std::sqrt(b2)};
        }
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcProcess(ps, &rec.talker, noiseOnly.data(), longFlags.data(),
                                                                 X.data(), B.ptr(), blockSbb.data(),
                                                                 interfcSbb.data());
    }
    std::vector<tTovixAlgCoreComplex> X;
    CxRows B;
    std::vector<T_BOOL> noiseOnly, blockSbb, interfcSbb, longFlags;
};

TEST_F(MiccombAdaptcTest, HoldCountersAndVadBinsFollowTheRates)
{
    struct Case
    {
        float fs;
        int R;
        double block, interfc;
    } cases[] = {{16000.0f, 64, 125.0, 750.0}, {44100.0f, 64, 344.53125, 2067.1875}};
    for (const Case& c : cases)
    {
        tAdaptc* ps = make("", c.fs, c.R);
        ASSERT_NE(ps, nullptr);
        EXPECT_NEAR(ps->fBlockAdaptFrames, c.block, 1e-4);
        EXPECT_NEAR(ps->fInterfcAdaptFrames, c.interfc, 1e-3);
        EXPECT_EQ(ps->fBlockAdaptCounter, ps->fBlockAdaptFrames);
        if (c.fs == 16000.0f)
        {
            EXPECT_EQ(ps->iLowVadBin, 24);
            EXPECT_EQ(ps->iHighVadBin, 64);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(ps), 0);
    }
    MessageCapture messages;
    tAdaptc* ps = make("Combpf Row0 Pos0 Miccomb Adaptc Low Vad Freq = 5000\n"
                       "Combpf Row0 Pos0 Miccomb Adaptc High Vad Freq = 8000\n",
                       16000.0f, 64);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iHighVadBin, kK - 1);
    EXPECT_EQ(ps->fLowVadFreq, 5000.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(ps), 0);
    ps = make("Combpf Row0 Pos0 Miccomb Adaptc Low Vad Freq = 5000\n", 16000.0f, 64);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->fLowVadFreq, 1500.0f);
    EXPECT_TRUE(messages.contains("Miccomb Adaptation control low vad frequency 5000.000000 for Row 0 and Pos 0 is not "
                                  "available. Set to 1500.000000. ",
                                  2))
        << messages.dump();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(ps), 0);
}

// One seat talks alone, then stops: the blocking matrix adapts while it
// talks and for 125 frames after; the canceller from 750 frames after.
TEST_F(MiccombAdaptcTest, OneSeatAloneOpensBothWindowsForTheirHoldTimes)
{
    tAdaptc* ps = make("", 16000.0f, 64);
    ASSERT_NE(ps, nullptr);
    Record rec;
    AdaptFrame fr;
    fr.run(ps, rec, 1.0f, 1.0f);
    EXPECT_FALSE(ps->bAdaptBlock);  // the counter starts at its hold value
    for (int f = 0; f < 200; ++f)
    {
        fr.run(ps, rec, 100.0f, 1e-4f);
        ASSERT_EQ(rec.voice[0], 1);
        ASSERT_TRUE(ps->bAdaptBlock);
        ASSERT_FALSE(ps->bAdaptInterfc);
    }
    EXPECT_TRUE(ps->bTalkerDetected);
    int f0 = -1, iBlockFrames = 0, iInterfcStart = -1;
    for (int f = 0; f < 1200; ++f)
    {
        fr.run(ps, rec, 1.0f, 1.0f);
        if (f0 < 0 && rec.voice[0] == 0)
            f0 = f;
        if (f0 >= 0)
        {
            iBlockFrames += ps->bAdaptBlock ? 1 : 0;
            if (iInterfcStart < 0 && ps->bAdaptInterfc)
                iInterfcStart = f - f0;
        }
    }
    ASSERT_GE(f0, 0);
    EXPECT_EQ(iBlockFrames, 125);
    EXPECT_EQ(iInterfcStart, 750);
    // Another seat talks while the own seat is silent: the canceller adapts
    // at once, the blocking matrix not at all.
    rec.voice[1] = 1;
    fr.run(ps, rec, 1.0f, 1.0f);
    EXPECT_TRUE(ps->bAdaptInterfc);
    EXPECT_FALSE(ps->bAdaptBlock);
    // Both talk: no blocking adaptation, counter at the hold.
    fr.run(ps, rec, 100.0f, 1e-4f);
    rec.voice[1] = 1;
    fr.run(ps, rec, 100.0f, 1e-4f);
    EXPECT_FALSE(ps->bAdaptBlock);
    EXPECT_EQ(ps->fBlockAdaptCounter, ps->fBlockAdaptFrames);
    EXPECT_FALSE(ps->bAdaptInterfc);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcReset(ps), 0);
    EXPECT_FALSE(ps->bTalkerDetected);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(ps), 0);
}

// Every fixed blocking output zero (neighbours instationary) through a long
// noise-only stretch: ratio, average and decisions stay finite.
TEST_F(MiccombAdaptcTest, ZeroBlockingOutputsKeepTheRatiosFinite)
{
    tAdaptc* ps = make("", 16000.0f, 64);
    ASSERT_NE(ps, nullptr);
    Record rec;
    AdaptFrame fr;
    fr.longFlags = {0, 1, 0};
    for (int f = 0; f < 200000; ++f)
        fr.run(ps, rec, 1e-3f, 1.0f);
    for (int k = 0; k < kK; ++k)
    {
        ASSERT_TRUE(std::isfinite(ps->pfAdaptcMovingAveragePowerRatio[k]));
        ASSERT_LE(ps->pfAdaptcMovingAveragePowerRatio[k], 1e6f);
        ASSERT_TRUE(std::isfinite(ps->pfAdaptcNormalizedPowerRatio[k]));
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(ps), 0);
}

class MiccombResinterfestTest : public SigenhTest
{
protected:
    tRes* make(int U, int iType)
    {
        m_numBlockOut = U;
        return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestInit(nullptr, psRoot, psRootProfiler, 256, kK,
                                                                          16000.0f, 64, iType, &m_numBlockOut);
    }
    T_INT m_numBlockOut = 0;
};

TEST_F(MiccombResinterfestTest, FactorsStepByExactFactorsAndTheEstimateIsTheLargerMagnitude)
{
    tRes* ps = make(3, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumBlockSignals, 2);
    EXPECT_EQ(ps->pfBlockFactor[0], 0.5f);
    std::vector<tTovixAlgCoreComplex> interf(kK, {2.0f, 0.0f}), X(kK, {1.0f, 0.0f});
    CxRows B(3, kK);
    for (int k = 0; k < kK; ++k)
        B.data[0][k] = B.data[1][k] = B.data[2][k] = {0.1f, 0.0f};
    std::vector<T_BOOL> longFlags(3, 0), noiseOnly(kK, 1), noiseNone(kK, 0);
    std::vector<float> out(kK);
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestProcess(ps, longFlags.data(), noiseOnly.data(),
                                                                   interf.data(), B.ptr(), X.data(), out.data());
    // Interference power 4 > 1: x0.998; block power 0.5 * 0.02 < 1: x1.001.
    EXPECT_EQ(ps->pfInterfFactor[0], 0.998f);
    EXPECT_EQ(ps->pfBlockFactor[0], 0.5f * 1.001f);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestProcess(ps, longFlags.data(), noiseNone.data(),
                                                                   interf.data(), B.ptr(), X.data(), out.data());
    EXPECT_EQ(ps->pfInterfFactor[0], 0.998f);
    EXPECT_FLOAT_EQ(out[0], std::sqrt(4.0f * 0.998f));
    // Type 3 counts U blocking signals.
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestSetType(ps, 3);
    EXPECT_EQ(ps->iNumBlockSignals, 3);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestFree(ps), 0);
}

// An empty seat: no interference estimate and no blocking power in 200,000
// noise-only frames; the factors must not climb to overflow.
TEST_F(MiccombResinterfestTest, ZeroPowersInNoiseOnlyFramesStayFinite)
{
    tRes* ps = make(3, 3);
    ASSERT_NE(ps, nullptr);
    std::vector<tTovixAlgCoreComplex> interf(kK, {0.0f, 0.0f}), X(kK, {1.0f, 0.0f});
    CxRows B(3, kK);
    std::vector<T_BOOL> longFlags(3, 0), noiseOnly(kK, 1);
    std::vector<float> out(kK);
    for (int f = 0; f < 200000; ++f)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestProcess(ps, longFlags.data(), noiseOnly.data(),
                                                                       interf.data(), B.ptr(), X.data(), out.data());
    for (int k = 0; k < kK; ++k)
    {
        ASSERT_EQ(out[k], 0.0f);
        ASSERT_LE(ps->pfInterfFactor[k], 1e6f);
        ASSERT_LE(ps->pfBlockFactor[k], 1e6f);
    }
    // Then a real interference arrives: the estimate is finite and tracks.
    for (int k = 0; k < kK; ++k)
        interf[k] = {0.5f, 0.0f};
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestProcess(ps, longFlags.data(), noiseOnly.data(),
                                                                   interf.data(), B.ptr(), X.data(), out.data());
    for (int k = 0; k < kK; ++k)
        ASSERT_TRUE(std::isfinite(out[k]) && out[k] > 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestFree(ps), 0);
}

}  // namespace

namespace
{

// 3,000 frames of noise with bursts of the own talker (strong in the fixed
// beamformer, weak in the blocking outputs), of another seat's talker
// (strong in both, its voice flag set in the record) and of both, a
// long-term instationary microphone for a while, and the per-subband counts
// of active seats changing: a float32 numpy model of the adaptation control
// (given the module's noise estimate, a tested module of its own) decides
// every flag alike and follows the normalised ratios.
TEST_F(MiccombAdaptcTest, FollowsTheModelOverThreeThousandFrames)
{
    tAdaptc* ps = make("Combpf Row0 Pos0 Miccomb Adaptc Block Adapt Time = 200\n"
                       "Combpf Row0 Pos0 Miccomb Adaptc Interfc Adapt Time = 600\n",
                       16000.0f, 64);
    ASSERT_NE(ps, nullptr);
    const std::string stem = m_folder + "adaptc";
    {
        std::ofstream os(stem + ".txt");
        os.precision(9);
        os << "K " << kK << "\nNB " << ps->iNumBlockOut << "\ninc " << ps->fIncFactorLin << "\ndec "
           << ps->fDecFactorLin << "\nthr " << ps->fControlThresholdLin << "\nthrsbb " << ps->fControlThresholdSbbLin
           << "\nlow " << ps->iLowVadBin << "\nhigh " << ps->iHighVadBin << "\ninvbins " << ps->fInvNumVadBins
           << "\ninvblock " << ps->fInvNumBlockOut << "\nhblock " << ps->fBlockAdaptFrames << "\nhinterfc "
           << ps->fInterfcAdaptFrames << "\n";
    }
    std::ofstream bin(stem + ".f32", std::ios::binary);
    Record rec;
    std::mt19937 rng(8u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::uniform_int_distribution<int> count(0, 2);
    std::vector<tTovixAlgCoreComplex> X(kK);
    CxRows B(2, kK);
    std::vector<T_BOOL> longFlags(3, 0), noiseOnly(kK), adaptBlock(kK), adaptInterfc(kK);
    for (int f = 0; f < 3000; ++f)
    {
        const int iPhase = (f / 120) % 6;  // 0 noise, 1 own, 2 noise, 3 other, 4 both, 5 noise
        const bool bOwn = iPhase == 1 || iPhase == 4, bOther = iPhase == 3 || iPhase == 4;
        rec.voice[1] = bOther ? 1 : 0;
        longFlags[1] = f >= 1500 && f < 1600;
        for (int k = 0; k < kK; ++k)
        {
            rec.counts[size_t(k)] = count(rng);
            const float fOwn = bOwn ? 6.0f : 0.0f, fOther = bOther ? 4.0f : 0.0f;
            X[size_t(k)] = {g(rng) + fOwn * g(rng) + fOther * g(rng), g(rng) + fOwn * g(rng) + fOther * g(rng)};
            for (int b = 0; b < 2; ++b)
                B.data[b][k] = {g(rng) + 0.2f * fOwn * g(rng) + fOther * g(rng),
                                g(rng) + 0.2f * fOwn * g(rng) + fOther * g(rng)};
        }
        std::vector<float> r = {float(rec.voice[1])};
        for (int m = 0; m < 3; ++m)
            r.push_back(float(longFlags[m]));
        for (int k = 0; k < kK; ++k)
            r.push_back(float(rec.counts[size_t(k)]));
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcProcess(ps, &rec.talker, noiseOnly.data(), longFlags.data(),
                                                                X.data(), B.ptr(), adaptBlock.data(),
                                                                adaptInterfc.data());
        auto put = [&r](const tTovixAlgCoreComplex* p) {
            for (int k = 0; k < kK; ++k)
            {
                r.push_back(p[k].re);
                r.push_back(p[k].im);
            }
        };
        put(X.data());
        put(B.rows[0]);
        put(B.rows[1]);
        for (int k = 0; k < kK; ++k)
            r.push_back(ps->psNoiseest->ppfNoiseEstMag[0][k]);
        for (int k = 0; k < kK; ++k)
            r.push_back(float(noiseOnly[size_t(k)]));
        for (int k = 0; k < kK; ++k)
            r.push_back(float(adaptBlock[size_t(k)]));
        for (int k = 0; k < kK; ++k)
            r.push_back(float(adaptInterfc[size_t(k)]));
        for (int k = 0; k < kK; ++k)
            r.push_back(ps->pfAdaptcNormalizedPowerRatio[k]);
        r.push_back(float(rec.voice[0]));
        r.push_back(float(ps->bAdaptBlock));
        r.push_back(float(ps->bAdaptInterfc));
        bin.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * sizeof(float)));
    }
    bin.close();
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/miccomb_adaptc_ref.py " + stem, &output), 0)
        << output;
    std::printf("%s", output.c_str());
    std::istringstream is(output);
    std::string name;
    double value = 0.0;
    std::map<std::string, double> got;
    while (is >> name >> value)
        got[name] = value;
    ASSERT_EQ(got.size(), 5u) << output;
    EXPECT_EQ(got["flags"], 0.0) << output;  // differing decisions
    // Same float32 operations in the same order: ulps only.
    EXPECT_LE(got["ratio"], 1e-4) << output;
    // The scene reaches every state.
    EXPECT_GE(got["blockframes"], 200.0) << output;
    EXPECT_GE(got["interfcframes"], 200.0) << output;
    EXPECT_GE(got["voiceframes"], 200.0) << output;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(ps), 0);
}

}  // namespace
