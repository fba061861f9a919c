// Noise-dependent gain control: band limits, closed-form gain timelines with
// the noise estimate set by the test (the row's selector switched off), the
// hold inside one step, the validation of the file, and the fade requests of
// the music-dependent part against a double-precision model of its level
// tracker, seen through two bool SAL entries of a stand-in post-processing.
//
// Tolerances: gains are sums of at most 600 float steps of 0.008 dB, each
// rounded by at most 2.4e-7 dB near 4.5 dB: 2e-4 dB covers them.  The linear
// subband gains are 10^(s/20) in float: relative 1e-6.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/inv_mel_filterbank.h"
#include "core/common/noiseest.h"
#include "core/common/noiseest_basic.h"
#include "core/runtime/message.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "splittereq_fixture.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGC tNd;

class NdgcTest : public SplitterEqTest
{
protected:
    // One row, the given seatSlots per listener seat; loudspeaker of slot s of
    // seat p is p + s.
    tNd* makeNdgc(const char* pcIni, std::vector<int> seatSlots, int K = 113, int iFft = 256, float fs = 16000.0f,
                  int R = 128, int iMics = 2, int iRefs = 1)
    {
        m_K = K;
        m_listeners = {static_cast<T_INT>(seatSlots.size())};
        m_lspIdx.assign(seatSlots.size(), {});
        m_lsps.assign(seatSlots.size(), {});
        for (size_t p = 0; p < seatSlots.size(); ++p)
        {
            for (int s = 0; s < seatSlots[p]; ++s)
                m_lspIdx[p].push_back(static_cast<T_INT>(p) + s);
            m_lsps[p].iNumLsps = seatSlots[p];
            m_lsps[p].piLsps = m_lspIdx[p].data();
        }
        m_lspRows = {m_lsps.data()};
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tNd* ps = TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(psConfig, psRoot, psRootProfiler, m_lspRows.data(), iMics,
                                                             iFft, K, fs, R, 1, m_listeners.data(), iRefs);
        TovixAlgCoreConfigFree(psConfig);
        m_mic.assign(size_t(iMics), std::vector<T_FLOAT>(size_t(K), 1.0f));
        m_micRows.clear();
        for (auto& v : m_mic)
            m_micRows.push_back(v.data());
        m_music.assign(size_t(iRefs > 0 ? iRefs : 1), std::vector<tTovixAlgCoreComplex>(size_t(K)));
        m_musicRows.clear();
        for (auto& v : m_music)
            m_musicRows.push_back(v.data());
        m_gain.clear();
        m_gainSeat.clear();
        for (size_t p = 0; p < seatSlots.size(); ++p)
        {
            m_gain.emplace_back(size_t(seatSlots[p]), std::vector<T_FLOAT>(size_t(K), -1.0f));
            m_gainSeat.emplace_back();
            for (auto& v : m_gain[p])
                m_gainSeat[p].push_back(v.data());
        }
        m_gainSeatPtr.clear();
        for (auto& v : m_gainSeat)
            m_gainSeatPtr.push_back(v.empty() ? nullptr : v.data());
        m_gainRows = {m_gainSeatPtr.data()};
        return ps;
    }
    void frame(tNd* ps)
    {
        TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(ps, m_micRows.data(), m_musicRows.data(), m_gainRows.data(),
                                                      &m_average);
    }
    // Frames on one thread while another makes kSetterCalls setter calls
    // (set(i) returns the setter's result), waiting for a frame every 100
    // calls so both overlap; after each frame, value() must be one of the
    // two allowed values within fTol.  The last frame runs after the last
    // call.
    struct Race
    {
        int iFrames = 0, iBad = 0, iSetterFailures = 0;
        float fBad = 0.0f;
    };
    template <typename SetFn, typename ValueFn>
    Race raceFramesAgainstSetter(tNd* ps, int kSetterCalls, SetFn set, ValueFn value, float fA, float fB, float fTol)
    {
        std::atomic<bool> bSetterDone{false};
        std::atomic<int> iFrames{0};
        Race r;
        std::thread processing([&] {
            bool bLast = false;
            while (!bLast)
            {
                bLast = bSetterDone.load();
                frame(ps);
                iFrames.fetch_add(1);
                const float v = value();
                if (!(std::fabs(v - fA) < fTol || std::fabs(v - fB) < fTol))
                {
                    ++r.iBad;
                    r.fBad = v;
                }
            }
        });
        std::thread setter([&] {
            for (int i = 1; i <= kSetterCalls; ++i)
            {
                if (i % 100 == 0)
                {
                    const int iSeen = iFrames.load();
                    while (iFrames.load() == iSeen)
                        std::this_thread::yield();
                }
                if (set(i) != 0)
                    ++r.iSetterFailures;
            }
            bSetterDone.store(true);
        });
        setter.join();
        processing.join();
        r.iFrames = iFrames.load();
        return r;
    }
    // The row's estimator is switched off and its estimate set to the level.
    static void holdNoise(tNd* ps, double dDb)
    {
        tTovixAlgCoreCommonNoiseest* psNe = ps->ppsNoiseEst[0];
        psNe->bActive = 0;
        for (T_INT c = 0; c < psNe->iNumChannels; ++c)
            for (T_INT k = 0; k < psNe->iNumSubbands; ++k)
                psNe->ppfNoiseEstMag[c][k] = static_cast<T_FLOAT>(std::pow(10.0, dDb / 20.0));
    }
    int m_K = 0;
    std::vector<T_INT> m_listeners;
    std::vector<std::vector<T_INT>> m_lspIdx;
    std::vector<tTovixAlgCoreSpeechenhIccLspsForListener> m_lsps;
    std::vector<tTovixAlgCoreSpeechenhIccLspsForListener*> m_lspRows;
    std::vector<std::vector<T_FLOAT>> m_mic;
    std::vector<T_FLOAT*> m_micRows;
    std::vector<std::vector<tTovixAlgCoreComplex>> m_music;
    std::vector<tTovixAlgCoreComplex*> m_musicRows;
    std::vector<std::vector<std::vector<T_FLOAT>>> m_gain;
    std::vector<std::vector<T_FLOAT*>> m_gainSeat;
    std::vector<T_FLOAT**> m_gainSeatPtr;
    std::vector<T_FLOAT***> m_gainRows;
    T_FLOAT m_average = -1.0f;
};

TEST_F(NdgcTest, DefaultBandSpansEveryProcessedSubband)
{
    // Hz to subband with N / fs: the default band ends at K for narrowed
    // bands too; configured limits round to the nearest subband.
    struct Case
    {
        int K, iFft;
        float fs;
        const char* ini;
        int iFirst, iEnd;
    } cases[] = {
        {113, 256, 16000.0f, "", 0, 113},
        {94, 512, 44100.0f, "", 0, 94},
        {129, 256, 16000.0f, "", 0, 129},
        {113, 256, 16000.0f, "NDGCCutoffFrequencyLow0 = 1000\nNDGCCutoffFrequencyHigh0 = 3000\n", 16, 48},
        {113, 256, 16000.0f, "NDGCCutoffFrequencyLow0 = 1020\nNDGCCutoffFrequencyHigh0 = 1020\n", 16, 17},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.K) + " " + c.ini);
        tNd* ps = makeNdgc(c.ini, {1}, c.K, c.iFft, c.fs);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->ppiFreqAccCutoffs[0][0], c.iFirst);
        EXPECT_EQ(ps->ppiFreqAccCutoffs[0][1], c.iEnd);
        EXPECT_FLOAT_EQ(ps->pfAccInvBandwidth[0], 1.0f / float(c.iEnd - c.iFirst));
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    }
}

TEST_F(NdgcTest, NoiseStepRampsTheGainAtTheRiseRateAndStopsWithinOneStep)
{
    // Defaults: -60 dB -> 0 dB, -45 dB -> 4.5 dB, rise 1 dB/s.  T = 128/16000
    // s, so 0.008 dB per frame; the gain stops at the last step that stays
    // below 4.5 dB: n = ceil(4.5 / 0.008) - 1 = 562 steps.
    tNd* ps = makeNdgc(nullptr, {2});
    ASSERT_NE(ps, nullptr);
    frame(ps);  // noise at its initial 1e-3 (-60 dB): 0 dB
    EXPECT_EQ(ps->ppppfNDGCGainMel_dB[0][0][0][0], 0.0f);
    EXPECT_FLOAT_EQ(m_gain[0][1][57], 1.0f);
    holdNoise(ps, -45.0);
    const double dStep = 128.0 / 16000.0;
    const int iSteps = int(std::ceil(4.5 / dStep)) - 1;
    int iLastChange = -1;
    float fPrev = ps->ppppfNDGCGainMel_dB[0][0][0][0];
    for (int n = 1; n <= 800; ++n)
    {
        frame(ps);
        const float fNow = ps->ppppfNDGCGainMel_dB[0][0][0][0];
        if (fNow != fPrev)
            iLastChange = n;
        if (n <= iSteps - 1)
        {
            ASSERT_NEAR(fNow, n * dStep, 2e-4) << n;
        }
        fPrev = fNow;
    }
    EXPECT_LE(std::abs(iLastChange - iSteps), 1);
    const double dFinal = ps->ppppfNDGCGainMel_dB[0][0][0][0];
    EXPECT_NEAR(dFinal, iSteps * dStep, 2e-4);
    EXPECT_LT(dFinal, 4.5);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < m_K; k += 16)
            EXPECT_NEAR(m_gain[0][s][k], std::pow(10.0, dFinal / 20.0), 1e-6 * 1.7) << s << " " << k;
    EXPECT_NEAR(m_average, dFinal, 1e-5);

    // Back to -50 dB: target 3 dB, falling at 3 dB/s = 0.024 dB per frame.
    holdNoise(ps, -50.0);
    frame(ps);
    EXPECT_NEAR(ps->ppppfNDGCGainMel_dB[0][0][0][0], dFinal - 3.0 * dStep, 2e-5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

TEST_F(NdgcTest, MappingInterpolatesAndTargetsWithinOneStepHold)
{
    // Rise and fall 40 dB/s = 0.32 dB per frame: targets 0.2 dB away stay
    // out of reach; larger ones are followed up to the last step below them.  Noise -59.3333 dB maps to
    // 0.2 dB, below -60 dB to 0 dB, above -45 dB to 4.5 dB.
    struct Case
    {
        double dNoise;
        double dTargetDb;
    } cases[] = {{-59.0 - 1.0 / 3.0, 0.2}, {-70.0, 0.0}, {-30.0, 4.5}, {-52.5, 2.25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dNoise);
        tNd* ps = makeNdgc("NDGCGainIncrease0 = 40\nNDGCGainDecrease0 = 40\n", {1});
        ASSERT_NE(ps, nullptr);
        holdNoise(ps, c.dNoise);
        for (int n = 0; n < 40; ++n)
            frame(ps);
        EXPECT_NEAR(ps->ppppfInstNDGCGainMel_dB[0][0][0][0], c.dTargetDb, 2e-5);
        const double dS = ps->ppppfNDGCGainMel_dB[0][0][0][0];
        const int iSteps = c.dTargetDb > 0 ? int(std::ceil(c.dTargetDb / 0.32)) - 1 : 0;
        EXPECT_NEAR(dS, 0.32 * iSteps, 1e-5);
        EXPECT_LT(std::abs(dS - c.dTargetDb), 0.32);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    }
}

TEST_F(NdgcTest, TwoAccumulationBandsAddTheirContributions)
{
    // Two bands, default characteristics: each gives up to 9 p / N / 2 dB.
    // Band 0 at -45 dB (2.25 dB), band 1 at -52.5 dB (1.125 dB).
    tNd* ps = makeNdgc("NDGCNumAccumulationBands = 2\n", {1});
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ppiFreqAccCutoffs[0][1], ps->ppiFreqAccCutoffs[1][0]);
    EXPECT_EQ(ps->ppiFreqAccCutoffs[1][1], 113);
    tTovixAlgCoreCommonNoiseest* psNe = ps->ppsNoiseEst[0];
    psNe->bActive = 0;
    psNe->ppfNoiseEstMag[0][0] = static_cast<T_FLOAT>(std::pow(10.0, -45.0 / 20.0));
    psNe->ppfNoiseEstMag[0][1] = static_cast<T_FLOAT>(std::pow(10.0, -52.5 / 20.0));
    frame(ps);
    EXPECT_NEAR(ps->ppppfInstNDGCGainMel_dB[0][0][0][0], 3.375, 2e-5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

TEST_F(NdgcTest, FileValuesThatWouldBreakTheProcessingAreRefused)
{
    struct Case
    {
        const char* ini;
        const char* fragment;
    } cases[] = {
        {"NDGCNumAccumulationBands = 0\n", "NDGCNumAccumulationBands"},
        {"NDGCNumMelBands = -3\n", "NDGCNumMelBands"},
        {"NDGCNumMappingPoints = 1\n", "NDGCNumMappingPoints"},
        {"NDGCGainDecrease0 = -3\n", "NDGCGainDecrease0 = -3 dB/s is not a rate above 0 dB/s, using 3 dB/s."},
        {"NDGCGainIncrease0 = 0\n", "NDGCGainIncrease0 = 0 dB/s is not a rate above 0 dB/s, using 1 dB/s."},
        {"NDGCRowPosLoudspeakerAccBand0MelBand0Noise1 = -60\n", "have the same noise level -60 dB."},
        {"ListenerRow0Pos0Microphone0 = 7\n", "Microphone input 7 for listener (Row=0, Pos=0, Mic=0) does not exist. "
                                              "Set to 1."},
        {"ListenerRow0Pos0Microphone0 = -2\n", "Microphone input -2 for listener (Row=0, Pos=0, Mic=0) does not "
                                               "exist. Set to 0."},
        {"ListenerRow0Pos0NumMicrophones = 0\n", "is below 1. Set to 1."},
        {"NDGCCutoffFrequencyHigh0 = 9000\n", "band 0 greater than the maximum signal processing frequency. Reset to "
                                              "7062 Hz."},
        {"NDGCCutoffFrequencyLow0 = 7062\n", "NDGC accumulation band 0 holds no subband. Using subbands 112 to 112."},
        {"NDGCMDGCGainMindB = 30\n", "Lower gain mapping poT_INT 30.000000 is not allowed. Set to 20.000000."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture messages;
        tNd* ps = makeNdgc(c.ini, {1, 1});
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(messages.contains(c.fragment, TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_GE(ps->iNumAccumulationBands, 1);
        EXPECT_GE(ps->iNumMelBands, 1);
        EXPECT_GE(ps->iNumMappingPoints, 2);
        EXPECT_GT(ps->pfGainInc_dBperFrame[0], 0.0f);
        EXPECT_LT(ps->pfGainDec_dBperFrame[0], 0.0f);
        for (int n = 0; n < 200; ++n)
        {
            for (auto& v : m_mic)
                for (T_FLOAT& f : v)
                    f = 0.001f * float(1 + (n % 13));
            frame(ps);
        }
        for (const auto& seat : m_gain)
            for (const auto& slot : seat)
                for (T_FLOAT g : slot)
                    ASSERT_TRUE(std::isfinite(g) && g > 0.0f);
        EXPECT_TRUE(std::isfinite(m_average));
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    }
}

// The four key forms of a point, general to specific, each overriding the
// one before for the seats and slots it names: seat 0 has one slot, seat 1
// two.  The group tables are read under each form's prefix in that order.
TEST_F(NdgcTest, MoreSpecificPointKeysOverrideTheGeneralOnes)
{
    tNd* ps = makeNdgc("NDGCRowPosLoudspeakerAccBand0MelBand0Gain1 = 1\n"
                       "NDGCRow0PosLoudspeakerAccBand0MelBand0Gain1 = 2\n"
                       "NDGCRow0Pos1LoudspeakerAccBand0MelBand0Gain1 = 3\n"
                       "NDGCRow0Pos1Loudspeaker1AccBand0MelBand0Gain1 = 4\n"
                       "NDGCRowPosLoudspeakerAccBand0MelBand0Noise0 = -70\n"
                       "NDGCRow0Pos0Loudspeaker0AccBand0MelBand0Noise0 = -80\n",
                       {1, 2});
    ASSERT_NE(ps, nullptr);
    struct Case
    {
        int p, s;
        float fGain1, fNoise0;
    } cases[] = {{0, 0, 2.0f, -80.0f}, {1, 0, 3.0f, -70.0f}, {1, 1, 4.0f, -70.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.p * 10 + c.s);
        const tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[0][c.p][c.s][0][0];
        EXPECT_EQ(P[1].fGaindB, c.fGain1);
        EXPECT_EQ(P[0].fNoisedB, c.fNoise0);
        EXPECT_EQ(P[0].fGaindB, 0.0f);
        EXPECT_EQ(P[1].fNoisedB, -45.0f);
        EXPECT_FLOAT_EQ(P[0].fSlope, c.fGain1 / (-45.0f - c.fNoise0));
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

// The per-seat tables and the characteristics handed to the processing are
// cut from single blocks; every piece must be aligned for the type stored
// there, or each store through it is undefined (and traps on strict targets).
TEST_F(NdgcTest, TablesCutFromOneBlockAreAlignedForTheirTypes)
{
    struct Case
    {
        const char* ini;
        std::vector<int> seatSlots;
    } cases[] = {
        {"", {1}},
        {"", {0, 1}},
        {"NDGCNumAccumulationBands = 3\n", {2, 3, 1}},
        {"NDGCNumAccumulationBands = 2\nNDGCNumMappingPoints = 3\n", {3, 0}},
    };
    std::vector<std::string> misaligned;
    auto check = [&misaligned](const void* pv, size_t uAlign, const std::string& what) {
        if (pv != nullptr && reinterpret_cast<uintptr_t>(pv) % uAlign != 0)
            misaligned.push_back(what);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        misaligned.clear();
        tNd* ps = makeNdgc(c.ini, c.seatSlots);
        ASSERT_NE(ps, nullptr);
        const size_t P = alignof(void*), F = alignof(T_FLOAT);
        check(ps->pppfListenerAcc, P, "acc rows");
        check(ps->ppppfInstNDGCGainMel_dB, P, "inst rows");
        check(ps->ppppfNDGCGainMel_dB, P, "gain rows");
        check(ps->ppppppsMappingNoiseToGain, P, "map rows");
        check(ps->ppsMicsForListener, P, "mic rows");
        check(ps->ppiNumMics, P, "mic count rows");
        check(ps->pfCutoffLowHz, F, "low cutoffs");
        check(ps->pfGainIncreasedBs, F, "rise rates");
        check(ps->psPointsEdit, alignof(tTovixNdgcPoint), "points");
        for (size_t p = 0; p < c.seatSlots.size(); ++p)
        {
            const std::string seat = "seat " + std::to_string(p) + " ";
            check(ps->pppfListenerAcc[0], P, seat + "acc");
            check(ps->pppfListenerAcc[0][p], F, seat + "acc values");
            check(&ps->ppsMicsForListener[0][p], alignof(tTovixAlgCoreSpeechenhIccMicsForListener), seat + "mics");
            check(ps->ppsMicsForListener[0][p].piMics, alignof(T_INT), seat + "mic indices");
            check(ps->ppppfInstNDGCGainMel_dB[0][p], P, seat + "inst");
            check(ps->ppppfNDGCGainMel_dB[0][p], P, seat + "gain");
            check(ps->ppppppsMappingNoiseToGain[0][p], P, seat + "map");
            for (int s = 0; s < c.seatSlots[p]; ++s)
            {
                check(ps->ppppfNDGCGainMel_dB[0][p][s], F, seat + "gain values");
                check(ps->ppppppsMappingNoiseToGain[0][p][s], P, seat + "slot map");
                for (T_INT b = 0; b < ps->iNumAccumulationBands; ++b)
                    check(ps->ppppppsMappingNoiseToGain[0][p][s][b], P, seat + "band map");
            }
        }
        const tTovixAlgCoreSpeechenhIccSplitterEqNDGCPointSet* psSet = TovixAlgCoreFrameSwapCurrent(&ps->sPointSwap);
        ASSERT_NE(psSet, nullptr);
        check(psSet, alignof(tTovixAlgCoreSpeechenhIccSplitterEqNDGCPointSet), "point set");
        check(psSet->psPoints, alignof(tTovixNdgcPoint), "point set points");
        check(psSet->pfGainInc_dBperFrame, F, "point set rates");
        EXPECT_TRUE(misaligned.empty()) << ::testing::PrintToString(misaligned);
        frame(ps);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    }
}

TEST_F(NdgcTest, SeatWithoutSlotsHasNoGainsAndDoesNotCountInTheAverage)
{
    tNd* ps = makeNdgc(nullptr, {0, 1});
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->fNormAverageGain, 1.0f);
    holdNoise(ps, -30.0);
    for (int n = 0; n < 10; ++n)
        frame(ps);
    EXPECT_NEAR(m_average, 10 * 0.008, 1e-5);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCReset(ps), 0);
    EXPECT_EQ(ps->ppppfNDGCGainMel_dB[0][1][0][0], 0.0f);
    EXPECT_FLOAT_EQ(ps->ppsNoiseEst[0]->ppfNoiseEstMag[1][0], 0.001f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

// Double-precision model of the music level tracker with its hysteresis:
// frames (1-based) of the fade-out and fade-in transitions.
struct MusicModel
{
    double dAbs = 0.0, dL = 0.5;
    int iBelow = 0, iRise = 0;
    bool bIn = true;
    double dT, dRiseFrames, dFallFrames;
    MusicModel(double T) : dT(T)
    {
        dRiseFrames = std::floor(8.0 / T + 0.5);
        dFallFrames = std::floor(20.0 / T + 0.5);
    }
    // Returns +1 for a fade-out, -1 for a fade-in, 0 otherwise; *pdMargin
    // receives the distance of the level from the threshold it was compared to.
    int step(double x, double* pdMargin)
    {
        dAbs = std::max(x, 1e-15) * 0.5 + 0.5 * dAbs;
        if (dAbs > dL)
        {
            iBelow = 0;
            if (iRise > dRiseFrames)
                dL *= std::pow(10.0, 1.5 / 20.0 * dT);
            else
            {
                dL *= std::pow(10.0, 15.0 / 20.0 * dT);
                ++iRise;
            }
        }
        else if (iBelow < dFallFrames)
        {
            ++iBelow;
            dL *= std::pow(10.0, -0.0125 / 20.0 * dT);
            iRise = int(std::min(double(iRise), dRiseFrames)) + 1;
        }
        else
        {
            dL = std::max(dL * std::pow(10.0, -15.0 / 20.0 * dT), 1e-15);
            iRise = 0;
        }
        const double dLevel = 20.0 * std::log10(dL);
        *pdMargin = std::min(std::abs(dLevel - 0.0), std::abs(dLevel + 3.0));
        if (bIn && dLevel > 0.0)
        {
            bIn = false;
            return 1;
        }
        if (!bIn && dLevel < -3.0)
        {
            bIn = true;
            return -1;
        }
        return 0;
    }
};

TEST_F(NdgcTest, MusicTrajectoryGivesOneFadeOutAndOneFadeInAtTheModelsFrames)
{
    // A stand-in post-processing with its two fade flags.
    tTovixAlgCoreMemManagement* psAlg = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algcore");
    tTovixAlgCoreMemManagement* psSe = TovixAlgCoreMemmanInit(psAlg, "Speechenh", "Speechenh");
    tTovixAlgCoreMemManagement* psIcc = TovixAlgCoreMemmanInit(psSe, "Icc", "Icc");
    tTovixAlgCoreMemManagement* psPost = TovixAlgCoreMemmanInit(psIcc, "Postproc", "Postproc");
    ASSERT_NE(psPost, nullptr);
    T_BOOL bFadeOut = 0, bFadeIn = 0;
    ASSERT_EQ(TovixAlgCoreSalAddSignal(&bFadeOut, psPost, "bFadeOut", "Fade out", 0.0f, 0, TOVIX_SAL_KIND_PARAMETER,
                                       TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr),
              0);
    ASSERT_EQ(TovixAlgCoreSalAddSignal(&bFadeIn, psPost, "bFadeIn", "Fade in", 0.0f, 0, TOVIX_SAL_KIND_PARAMETER,
                                       TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr),
              0);

    tNd* ps = makeNdgc(nullptr, {1}, 113, 256, 16000.0f, 128, 2, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_TRUE(ps->bEnabledMDGC);
    MusicModel model(128.0 / 16000.0);
    // Loud music (each bin magnitude 4, 12 dB) for 2 s, then 0.5 (-6 dB)
    // for 1 s, then silence for 40 s: the level rises past 0 dB, holds, then
    // falls through -3 dB once the 20 s hold is over.
    std::vector<int> outs, ins, modelOuts, modelIns;
    double dMinMargin = 1e9;
    for (int n = 1; n <= 5375; ++n)
    {
        const float fMag = n <= 250 ? 4.0f : (n <= 375 ? 0.5f : 0.0f);
        for (auto& ch : m_music)
            for (size_t k = 0; k < ch.size(); ++k)
                ch[k] = (k % 2) ? tTovixAlgCoreComplex{0.0f, fMag} : tTovixAlgCoreComplex{-fMag, 0.0f};
        frame(ps);
        double dMargin = 0.0;
        const int iEvent = model.step(double(fMag), &dMargin);
        dMinMargin = std::min(dMinMargin, dMargin);
        if (iEvent > 0)
            modelOuts.push_back(n);
        if (iEvent < 0)
            modelIns.push_back(n);
        if (bFadeOut)
            outs.push_back(n);
        if (bFadeIn)
            ins.push_back(n);
        bFadeOut = bFadeIn = 0;  // the post-processing takes the request over
        // Float against double: the slow fall's factor is rounded by at most
        // 3e-8 relative, 2500 times, about 6.5e-4 dB; near the 1e-15 floor a
        // step earlier or later is one whole step, so the floor is left out.
        if (model.dL > 1e-12)
        {
            ASSERT_NEAR(ps->pfMDGCMusicAbsSmoothdB[0], 20.0 * std::log10(model.dL), 2e-3) << n;
        }
    }
    ASSERT_EQ(modelOuts.size(), 1u);
    ASSERT_EQ(modelIns.size(), 1u);
    // The float run may only disagree with the model where the level comes
    // within its rounding (about 1e-3 dB) of a threshold.
    ASSERT_GT(dMinMargin, 2e-3);
    EXPECT_EQ(outs, modelOuts);
    EXPECT_EQ(ins, modelIns);
    EXPECT_GT(modelIns[0] - modelOuts[0], 2500);  // the hold lasted its 20 s
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psAlg), 0);
}

TEST_F(NdgcTest, MusicGainFloorsTheMelGainsWhenAskedFor)
{
    // Music gain 20 dB (level above -3 dB) or -20 dB (below -40 dB); the
    // floor is max(music gain, last point's gain) = 20 dB or 4.5 dB.
    struct Case
    {
        float fMag;
        double dFloor;
    } cases[] = {{4.0f, 20.0}, {0.001f, 4.5}};
    for (const Case& c : cases)
    {
        tNd* ps = makeNdgc("NDGCActiveMDGCGainChar = 1\n", {1});
        ASSERT_NE(ps, nullptr);
        holdNoise(ps, -60.0);  // characteristic alone: 0 dB
        for (auto& ch : m_music)
            for (auto& x : ch)
                x = tTovixAlgCoreComplex{c.fMag, 0.0f};
        for (int n = 0; n < 3000; ++n)
            frame(ps);
        EXPECT_NEAR(ps->ppppfInstNDGCGainMel_dB[0][0][0][0], c.dFloor, 1e-5) << c.fMag;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    }
}

TEST_F(NdgcTest, WithoutMusicReferencesThereIsNoMusicPart)
{
    tNd* ps = makeNdgc(nullptr, {1}, 113, 256, 16000.0f, 128, 2, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bEnabledMDGC, 0);
    EXPECT_EQ(ps->pfMDGCMusicAbsSmoothdB, nullptr);
    frame(ps);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}
}  // namespace

namespace
{
int64_t g_iSetterClockNs = 0;
// Each reading is 2 s after the last, so no warning of the setter is held back.
int64_t setterClock()
{
    g_iSetterClockNs += 2000000000;
    return g_iSetterClockNs;
}

TEST_F(NdgcTest, SetterRefusesIllegalIndicesInOrderAndChangesNothing)
{
    TovixAlgCoreMessageSetClock(&setterClock);
    // Seats {2 slots, 1 slot}, two bands, two mel bands, three points.
    tNd* ps = makeNdgc("NDGCNumAccumulationBands = 2\nNDGCNumMelBands = 2\nNDGCNumMappingPoints = 3\n", {2, 1});
    ASSERT_NE(ps, nullptr);
    const std::string kFn = "TovixAlgCoreSpeechenhIccSplitterEqNDGCParam: ";
    struct Case
    {
        int type, row, pos, slot, band, mel, point, result;
        const char* text;
    } cases[] = {
        {0, 1, 0, 0, 0, 0, 0, -1, "illegal seat row index"},
        {0, -1, 0, 0, 0, 0, 0, -1, "illegal seat row index"},
        {0, 0, 2, 0, 0, 0, 0, -2, "illegal seat position index"},
        {0, 0, -1, 0, 0, 0, 0, -2, "illegal seat position index"},
        {0, 0, 1, 1, 0, 0, 0, -3, "illegal loudspeaker index"},
        {0, 0, 0, -1, 0, 0, 0, -3, "illegal loudspeaker index"},
        {1, 0, 0, 1, 2, 0, 0, -4, "illegal accumulation band index"},
        {1, 0, 0, 1, -1, 0, 0, -4, "illegal accumulation band index"},
        {1, 0, 0, 1, 1, 2, 0, -5, "illegal mel band index"},
        {1, 0, 0, 1, 1, -1, 0, -5, "illegal mel band index"},
        {0, 0, 0, 1, 1, 1, 3, -6, "illegal mapping poT_INT index"},
        {0, 0, 0, 1, 1, 1, -1, -6, "illegal mapping poT_INT index"},
        {2, 0, 0, 1, 1, 1, 2, -6, "illegal mapping poT_INT index"},
        {3, 0, 0, 1, 1, 1, 2, -6, "illegal mapping poT_INT index"},
        {0, 1, 9, 9, 9, 9, 9, -1, "illegal seat row index"},  // the first illegal level decides
        {4, 0, 0, 1, 1, 1, 2, -1, nullptr},
        {-1, 0, 0, 0, 0, 0, 0, -1, nullptr},
    };
    const tTovixNdgcPoint sBefore = ps->ppppppsMappingNoiseToGain[0][0][1][1][1][2];
    const float fIncBefore = ps->pfGainInc_dBperFrame[1];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.result));
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, c.type, 7.0f, c.row, c.pos, c.slot, c.band, c.mel,
                                                              c.point),
                  c.result);
        if (c.text != nullptr)
            EXPECT_EQ(messages.count(kFn + c.text, TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        else
            EXPECT_EQ(messages.entries().size(), 0u) << messages.dump();
    }
    const tTovixNdgcPoint sAfter = ps->ppppppsMappingNoiseToGain[0][0][1][1][1][2];
    EXPECT_EQ(sAfter.fGaindB, sBefore.fGaindB);
    EXPECT_EQ(sAfter.fNoisedB, sBefore.fNoisedB);
    EXPECT_EQ(ps->pfGainInc_dBperFrame[1], fIncBefore);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    TovixAlgCoreMessageSetClock(nullptr);
}

// The file's points are kept in the ranges the setter, the global
// correction and the tab use (noise -120 .. 50 dB, gain -100 .. 60 dB): a
// file's noise of 60 dB was kept, so that after a setter call on that point
// it lay outside the setter's own range.  Values outside are clamped with the
// reader's warning, values that are no number keep the default; the slopes
// are those of the stored points.
TEST_F(NdgcTest, FilePointsAreKeptInTheSettersRanges)
{
    const std::string kKey = "NDGCRowPosLoudspeakerAccBand0MelBand0";
    struct Case
    {
        const char* pcKey;  // after the group's prefix
        const char* pcValue;
        int iPoint;
        bool bNoise;
        float fStored;
        const char* pcWarning;  // after the key; nullptr: none
        int iLevel;
    } cases[] = {
        {"Noise1", "60", 1, true, 50.0f, "Noise1 = 60 is out of range (-120..50), using 50.", TOVIX_MESSAGE_WARNING},
        {"Noise0", "-130", 0, true, -120.0f, "Noise0 = -130 is out of range (-120..50), using -120.",
         TOVIX_MESSAGE_WARNING},
        {"Gain1", "70", 1, false, 60.0f, "Gain1 = 70 is out of range (-100..60), using 60.", TOVIX_MESSAGE_WARNING},
        {"Gain0", "-1e30", 0, false, -100.0f, "Gain0 = -1e+30 is out of range (-100..60), using -100.",
         TOVIX_MESSAGE_WARNING},
        {"Gain1", "nan", 1, false, 4.5f, "Gain1 in speechenh_icc.ini: \"nan\" is refused, the value stays 4.5.",
         TOVIX_MESSAGE_ERROR},
        {"Noise1", "50", 1, true, 50.0f, nullptr, 0},
        {"Gain0", "-100", 0, false, -100.0f, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pcKey) + " = " + c.pcValue);
        MessageCapture messages;
        tNd* ps = makeNdgc((kKey + c.pcKey + " = " + c.pcValue + "\n").c_str(), {1});
        ASSERT_NE(ps, nullptr);
        tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[0][0][0][0][0];
        EXPECT_FLOAT_EQ(c.bNoise ? P[c.iPoint].fNoisedB : P[c.iPoint].fGaindB, c.fStored);
        if (c.pcWarning != nullptr)
        {
            EXPECT_TRUE(messages.contains(kKey + c.pcWarning, c.iLevel)) << messages.dump();
        }
        else
        {
            EXPECT_FALSE(messages.contains("out of range")) << messages.dump();
        }
        const float fSlope = P[1].fNoisedB != P[0].fNoisedB
                                 ? (P[1].fGaindB - P[0].fGaindB) / (P[1].fNoisedB - P[0].fNoisedB)
                                 : 0.0f;
        EXPECT_FLOAT_EQ(P[0].fSlope, fSlope);
        // A setter call on the other member of the point leaves the point
        // within the setter's ranges.
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, c.bNoise ? 0 : 1, 3.0f, 0, 0, 0, 0, 0, c.iPoint), 0);
        for (int i = 0; i < ps->iNumMappingPoints; ++i)
        {
            EXPECT_GE(P[i].fNoisedB, -120.0f);
            EXPECT_LE(P[i].fNoisedB, 50.0f);
            EXPECT_GE(P[i].fGaindB, -100.0f);
            EXPECT_LE(P[i].fGaindB, 60.0f);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    }
}

TEST_F(NdgcTest, SetterUpdatesSlopesClampsValuesAndKeepsRateSigns)
{
    TovixAlgCoreMessageSetClock(&setterClock);
    // Three points per characteristic: (-60, 0), (-50, 3), (-40, 6).
    tNd* ps = makeNdgc("NDGCNumMappingPoints = 3\n", {1});
    ASSERT_NE(ps, nullptr);
    tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[0][0][0][0][0];
    auto set = [&](int type, float v, int point) {
        return TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, type, v, 0, 0, 0, 0, 0, point);
    };
    EXPECT_EQ(set(0, 5.0f, 1), 0);  // (-50, 5): slopes 0.5 and 0.1
    EXPECT_FLOAT_EQ(P[0].fSlope, 0.5f);
    EXPECT_FLOAT_EQ(P[1].fSlope, 0.1f);
    EXPECT_EQ(P[2].fSlope, 0.0f);
    EXPECT_EQ(set(1, -70.0f, 0), 0);  // (-70, 0): only slope 0 changes, 5/20
    EXPECT_FLOAT_EQ(P[0].fSlope, 0.25f);
    EXPECT_FLOAT_EQ(P[1].fSlope, 0.1f);
    EXPECT_EQ(set(1, -30.0f, 2), 0);  // (-30, 6): only slope 1 changes, 1/20
    EXPECT_FLOAT_EQ(P[0].fSlope, 0.25f);
    EXPECT_FLOAT_EQ(P[1].fSlope, 0.05f);
    EXPECT_EQ(set(1, -50.0f, 2), 0);  // same noise as point 1: no infinite slope
    EXPECT_EQ(P[1].fSlope, 0.0f);

    const float fPerFrame = 128.0f / 16000.0f;
    struct Clamp
    {
        int type, point;
        float value, stored;
    } clamps[] = {
        {0, 2, 200.0f, 60.0f},           {0, 2, -500.0f, -100.0f}, {1, 2, 90.0f, 50.0f}, {1, 0, -300.0f, -120.0f},
        {2, 0, 0.1f, 0.1f},              {2, 0, -0.1f, 0.1f},      {3, 1, 0.1f, -0.1f},  {3, 1, -0.1f, -0.1f},
        {2, 1, 5.0f, 50.0f * fPerFrame}, {3, 0, -5.0f, -50.0f * fPerFrame},
        // A rate of 0 would freeze the gain: the file's least rate, 0.01 dB/s.
        {2, 0, 0.0f, 0.01f * fPerFrame}, {3, 1, 0.0f, -0.01f * fPerFrame}, {3, 0, 1e-9f, -0.01f * fPerFrame},
    };
    for (const Clamp& c : clamps)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.value));
        EXPECT_EQ(set(c.type, c.value, c.point), 0);
        const float fStored = c.type == 0   ? P[c.point].fGaindB
                              : c.type == 1 ? P[c.point].fNoisedB
                              : c.type == 2 ? ps->pfGainInc_dBperFrame[c.point]
                                            : ps->pfGainDec_dBperFrame[c.point];
        EXPECT_FLOAT_EQ(fStored, c.stored);
    }
    MessageCapture messages;
    const float fGain = P[1].fGaindB;
    EXPECT_EQ(set(0, std::nanf(""), 1), -7);
    EXPECT_EQ(set(2, INFINITY, 0), -7);
    EXPECT_EQ(P[1].fGaindB, fGain);
    EXPECT_EQ(messages.count("TovixAlgCoreSpeechenhIccSplitterEqNDGCParam: value is not a finite number"), 2);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
    TovixAlgCoreMessageSetClock(nullptr);
}

TEST_F(NdgcTest, FramesSeeEveryPointWithItsSlopeWhileASetterThreadChangesThem)
{
    // Points (-60, g0) and (-40, 8) dB, the noise held at -50 dB: a frame
    // that uses g0 with its own slope gives (g0 + 8) / 2.  A setter thread
    // swings g0 between -20 and 20 (gains -6 and 14) while a processing
    // thread runs frames; a half-updated pair would give 20 + 10 * 1.4 = 34
    // or -20 - 10 * 0.6 = -26.  Tolerance: the noise level in float (log10 of
    // 10^-2.5, about 1e-5 dB) times a slope below 2, plus one rounding of
    // the sum: 1e-3 dB.
    tNd* ps = makeNdgc("NDGCNumMappingPoints = 2\n"
                       "NDGCRowPosLoudspeakerAccBand0MelBand0Noise1 = -40\n"
                       "NDGCRowPosLoudspeakerAccBand0MelBand0Gain1 = 8\n",
                       {1});
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, 0, -20.0f, 0, 0, 0, 0, 0, 0), 0);
    holdNoise(ps, -50.0);
    const int kSetterCalls = 3000;
    const Race r = raceFramesAgainstSetter(
        ps, kSetterCalls,
        [ps](int i) {
            return TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, 0, i % 2 ? 20.0f : -20.0f, 0, 0, 0, 0, 0, 0);
        },
        [ps] { return ps->ppppfInstNDGCGainMel_dB[0][0][0][0]; }, -6.0f, 14.0f, 1e-3f);
    EXPECT_EQ(r.iSetterFailures, 0);
    EXPECT_EQ(r.iBad, 0) << "last inconsistent gain " << r.fBad;
    // The last frame ran after the last call: it used g0 = -20.
    EXPECT_NEAR(ps->ppppfInstNDGCGainMel_dB[0][0][0][0], -6.0f, 1e-3f);
    EXPECT_GE(r.iFrames, kSetterCalls / 100);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

TEST_F(NdgcTest, FramesSeeEachBandWholeWhileASetterThreadMovesIt)
{
    // The microphone spectrum is 1 in subbands 0..15 and 3 above, so band
    // [0, 16) averages 1 and band [16, 64) averages 3 (1,000 and 4,000 Hz at
    // 62.5 Hz per subband).  A setter thread moves the band between the two
    // while a processing thread runs frames; a frame that met the first
    // subband of one band with the end or the inverse width of the other
    // would average something else (0, 1/3, 2.5, 3 x 16/48 ...).  The sums
    // are exact in float: 1e-6.
    tNd* ps = makeNdgc("NDGCCutoffFrequencyLow0 = 0\nNDGCCutoffFrequencyHigh0 = 1000\n", {1});
    ASSERT_NE(ps, nullptr);
    for (int k = 16; k < m_K; ++k)
        for (auto& v : m_mic)
            v[size_t(k)] = 3.0f;
    holdNoise(ps, -50.0);
    const int kSetterCalls = 3000;
    const Race r = raceFramesAgainstSetter(
        ps, kSetterCalls,
        [ps](int i) {
            const bool bHigh = i % 2 != 0;
            return TovixAlgCoreSpeechenhIccSplitterEqNDGCSetBand(ps, 0, bHigh ? 1000.0f : 0.0f,
                                                                 bHigh ? 4000.0f : 1000.0f);
        },
        [ps] { return ps->pppfListenerAcc[0][0][0]; }, 1.0f, 3.0f, 1e-6f);
    EXPECT_EQ(r.iSetterFailures, 0);
    EXPECT_EQ(r.iBad, 0) << "last inconsistent band average " << r.fBad;
    // The last frame ran after the last call: band [0, 16), and the editing
    // table the tabs show holds it too.
    EXPECT_NEAR(ps->pppfListenerAcc[0][0][0], 1.0f, 1e-6f);
    EXPECT_EQ(ps->ppiFreqAccCutoffs[0][0], 0);
    EXPECT_EQ(ps->ppiFreqAccCutoffs[0][1], 16);
    EXPECT_GE(r.iFrames, kSetterCalls / 100);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

TEST_F(NdgcTest, EachRowsNoiseEstimationHasItsOwnSignalPath)
{
    // Three rows of one seat each (one loudspeaker slot), the middle row
    // without seats: every row's selector reads the shared "NDGC" keys, and a
    // path through its context names that row's selector only.
    std::vector<T_INT> listeners = {1, 0, 1};
    std::vector<T_INT> lspIdx = {0, 1};
    std::vector<tTovixAlgCoreSpeechenhIccLspsForListener> lsps(2);
    for (int p = 0; p < 2; ++p)
    {
        lsps[size_t(p)].iNumLsps = 1;
        lsps[size_t(p)].piLsps = &lspIdx[size_t(p)];
    }
    std::vector<tTovixAlgCoreSpeechenhIccLspsForListener*> lspRows = {&lsps[0], nullptr, &lsps[1]};
    tTovixAlgCoreConfig* psConfig = loadIni("ActiveNDGCNoiseest = 0\n");
    tNd* ps = TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(psConfig, psRoot, psRootProfiler, lspRows.data(), 2, 256, 113,
                                                         16000.0f, 128, 3, listeners.data(), 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->ppsNoiseEst[1], nullptr);
    char acNdgc[512];
    TovixAlgCoreMemmanGetModulePath(ps->psMemManagement, acNdgc, sizeof acNdgc);
    struct Row
    {
        int row;
        const char* key;
    } rows[] = {{0, "NDGC"}, {2, "NDGCRow2"}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.key);
        tTovixAlgCoreCommonNoiseest* psNe = ps->ppsNoiseEst[r.row];
        ASSERT_NE(psNe, nullptr);
        EXPECT_EQ(psNe->bActive, 0);  // the shared key reached every row
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, 1}, {TOVIX_SAL_AXIS_SUBBAND, 1}};
        ASSERT_EQ(TovixAlgCoreSalAddSignal(psNe->ppfNoiseEstMag[0], psNe->psMemManagement, "ppfNoiseEstMag",
                                           "Noise estimate", 16000.0f, 128, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                           asDims),
                  0);
    }
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.key);
        const std::string path = std::string(acNdgc) + "." + r.key + ".ppfNoiseEstMag";
        tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignal(psRoot, path.c_str());
        ASSERT_NE(psEntry, nullptr) << path;
        EXPECT_EQ(TovixAlgCoreSalGetData(psEntry), ps->ppsNoiseEst[r.row]->ppfNoiseEstMag[0]);
    }
    EXPECT_EQ(TovixAlgCoreSalFindSignal(psRoot, (std::string(acNdgc) + ".NDGCRow1.ppfNoiseEstMag").c_str()), nullptr);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

TEST_F(NdgcTest, GlobalCorrectionMovesEveryPointWithinItsBoundsAndReachesTheNextFrame)
{
    // Points (-60, 0) and (45, 9) on both seats.  +10 dB noise and +5 dB
    // gain: (-50, 5) and (50, 14), the second noise held at the 50 dB bound,
    // so the slope is 9 / 100; the sums grow by the full corrections.  With
    // the noise held at 0 dB the next frame's target is 5 + 50 * 0.09 = 9.5
    // dB (float: 1e-4 dB).
    tNd* ps = makeNdgc("NDGCRowPosLoudspeakerAccBand0MelBand0Noise1 = 45\n"
                       "NDGCRowPosLoudspeakerAccBand0MelBand0Gain1 = 9\n",
                       {1, 1});
    ASSERT_NE(ps, nullptr);
    holdNoise(ps, 0.0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(ps, 5.0f, 10.0f), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(ps, 0.0f, 0.0f), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(ps, std::nanf(""), 1.0f), -1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(ps, 1.0f, INFINITY), -1);
    EXPECT_FLOAT_EQ(ps->fGlobalCorrNoise, 10.0f);
    EXPECT_FLOAT_EQ(ps->fGlobalCorrGain, 5.0f);
    frame(ps);
    for (int p = 0; p < 2; ++p)
    {
        SCOPED_TRACE(p);
        const tTovixNdgcPoint* P = ps->ppppppsMappingNoiseToGain[0][p][0][0][0];
        EXPECT_FLOAT_EQ(P[0].fNoisedB, -50.0f);
        EXPECT_FLOAT_EQ(P[0].fGaindB, 5.0f);
        EXPECT_FLOAT_EQ(P[1].fNoisedB, 50.0f);
        EXPECT_FLOAT_EQ(P[1].fGaindB, 14.0f);
        EXPECT_FLOAT_EQ(P[0].fSlope, 0.09f);
        EXPECT_NEAR(ps->ppppfInstNDGCGainMel_dB[0][p][0][0], 9.5f, 1e-4f);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

// A remote query reads the summed corrections from its own thread while the
// tab's thread corrects and frames run: every pair it reads belongs to one
// correction (corrections of (0.5, 1) dB keep noise = 2 x gain exactly in
// float up to 2^23), never goes back, and the last one is seen.
TEST_F(NdgcTest, GlobalCorrectionSumsReadFromAnotherThreadArePairsOfOneCorrection)
{
    tNd* ps = makeNdgc("", {1, 1});
    ASSERT_NE(ps, nullptr);
    const int iCorrections = 2000;
    std::atomic<bool> bBad{false};
    std::atomic<int> iReads{0};
    std::thread query([&] {
        float fLast = 0.0f;
        for (;;)
        {
            const tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection s =
                TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums(ps);
            if (s.fNoise != 2.0f * s.fGain || s.fGain < fLast)
                bBad = true;
            fLast = s.fGain;
            iReads.fetch_add(1);
            if (s.fGain == 0.5f * float(iCorrections))
                return;
        }
    });
    std::atomic<bool> bTabDone{false};
    std::thread tab([&] {
        for (int n = 0; n < iCorrections; ++n)
            TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrection(ps, 0.5f, 1.0f);
        bTabDone = true;
    });
    // Frames on this thread until the tab is done and the query has read
    // (the query ends only once it has seen the last correction).
    while (!bTabDone.load() || iReads.load() == 0)
        frame(ps);
    tab.join();
    query.join();
    frame(ps);
    EXPECT_FALSE(bBad.load());
    const tTovixAlgCoreSpeechenhIccSplitterEqNDGCCorrection s = TovixAlgCoreSpeechenhIccSplitterEqNDGCGlobalCorrectionSums(ps);
    EXPECT_EQ(s.fGain, 1000.0f);
    EXPECT_EQ(s.fNoise, 2000.0f);
    EXPECT_EQ(ps->fGlobalCorrGain, 1000.0f);
    EXPECT_EQ(ps->fGlobalCorrNoise, 2000.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}

TEST_F(NdgcTest, HostileSetterValuesKeepTheGainBoundedForTenMinutes)
{
    // A positive decrease, a negative increase, +200 dB and NaN from the
    // network, then ten minutes (75000 frames) of a noise that swings
    // between -70 and -30 dB: the gain stays within the clamped points.
    tNd* ps = makeNdgc(nullptr, {1});
    ASSERT_NE(ps, nullptr);
    auto set = [&](int type, float v, int point) {
        return TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, type, v, 0, 0, 0, 0, 0, point);
    };
    set(3, 0.05f, 0);
    set(2, -0.05f, 0);
    set(0, 200.0f, 1);
    set(0, std::nanf(""), 0);
    for (int n = 0; n < 75000; ++n)
    {
        if (n % 5000 == 0)
            holdNoise(ps, (n / 5000) % 2 ? -70.0 : -30.0);
        frame(ps);
        const float g = ps->ppppfNDGCGainMel_dB[0][0][0][0];
        ASSERT_TRUE(g >= -0.05f && g <= 60.0f) << n << " " << g;
    }
    EXPECT_TRUE(std::isfinite(m_gain[0][0][0]));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}
}  // namespace

namespace
{
TEST_F(NdgcTest, GainsFollowTheFloat32ModelOver3000Frames)
{
    // Two seats on two microphones, two accumulation bands, three mel bands,
    // three points per characteristic (configured per slot), rates per
    // interval; the microphones' band levels wander between about -75 and
    // -25 dB.  Float32 model in numpy (ndgc_ref.py): the same operations in
    // the same order, so the gains agree to the rounding of log10 and pow
    // (a few 1e-7 relative): 1e-4 dB.
    const int K = 40, F = 3000;
    std::string ini = "NDGCNumAccumulationBands = 2\nNDGCNumMelBands = 3\nNDGCNumMappingPoints = 3\n"
                      "NDGCGainIncrease0 = 2\nNDGCGainIncrease1 = 6\nNDGCGainDecrease0 = 4\nNDGCGainDecrease1 = 9\n"
                      "NDGCCutoffFrequencyLow0 = 300\nNDGCCutoffFrequencyHigh0 = 2000\n"
                      "NDGCCutoffFrequencyLow1 = 2000\nNDGCCutoffFrequencyHigh1 = 4800\n";
    for (int p = 0; p < 2; ++p)
        for (int b = 0; b < 2; ++b)
            for (int m = 0; m < 3; ++m)
                for (int i = 0; i < 3; ++i)
                {
                    char ac[200];
                    std::snprintf(ac, sizeof ac,
                                  "NDGCRow0Pos%dLoudspeaker0AccBand%dMelBand%dNoise%d = %g\n"
                                  "NDGCRow0Pos%dLoudspeaker0AccBand%dMelBand%dGain%d = %g\n",
                                  p, b, m, i, -70.0 + 15.0 * i + 2.0 * m + p, p, b, m, i,
                                  (1.0 + b + 0.5 * m) * i - 0.5 * p);
                    ini += ac;
                }
    tNd* ps = makeNdgc(ini.c_str(), {1, 1}, K, 128, 16000.0f, 64, 2, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonNoiseestGetActiveType(ps->ppsNoiseEst[0]), NOISEEST_BASIC);
    std::ostringstream data;
    data.precision(9);
    data << K << ' ' << 2 << ' ' << 3 << ' ' << 3 << ' ' << F << ' ' << 2 << ' ' << 2 << '\n';
    data << ps->ppsNoiseEst[0]->psBasic->fIncreaseFactor << ' ' << ps->ppsNoiseEst[0]->psBasic->fDecreaseFactor << '\n';
    for (int i = 0; i < 2; ++i)
        data << ps->pfGainInc_dBperFrame[i] << ' ';
    for (int i = 0; i < 2; ++i)
        data << ps->pfGainDec_dBperFrame[i] << ' ';
    for (int b = 0; b < 2; ++b)
        data << ps->ppiFreqAccCutoffs[b][0] << ' ' << ps->ppiFreqAccCutoffs[b][1] << ' ' << ps->pfAccInvBandwidth[b]
             << '\n';
    for (int p = 0; p < 2; ++p)
        for (int b = 0; b < 2; ++b)
            for (int m = 0; m < 3; ++m)
                for (int i = 0; i < 3; ++i)
                {
                    const tTovixNdgcPoint& q = ps->ppppppsMappingNoiseToGain[0][p][0][b][m][i];
                    data << q.fNoisedB << ' ' << q.fGaindB << ' ' << q.fSlope << '\n';
                }
    const tTovixAlgCoreCommonInvMelFilterbank* psMel = ps->psInvMelFilterbank;
    for (int m = 0; m < 3; ++m)
    {
        data << psMel->piMelBandEdges[m] << ' ' << psMel->piMelBandLengths[m];
        for (int i = 0; i < psMel->piMelBandLengths[m]; ++i)
            data << ' ' << psMel->ppfMelFilters[m][i];
        data << '\n';
    }
    data << ps->ppsMicsForListener[0][0].piMics[0] << ' ' << ps->ppsMicsForListener[0][1].piMics[0] << '\n';
    std::vector<std::vector<float>> got;  // [frame] seat-major smoothed gains
    uint32_t uSeed = 12345;
    for (int n = 0; n < F; ++n)
    {
        for (int c = 0; c < 2; ++c)
        {
            const double dLevel = -50.0 + 25.0 * std::sin(2.0 * M_PI * n / (700.0 + 300.0 * c));
            for (int k = 0; k < K; ++k)
            {
                uSeed = uSeed * 1664525u + 1013904223u;
                const double dJitter = 0.5 + double(uSeed >> 8) / double(1u << 24);
                m_mic[size_t(c)][size_t(k)] = float(std::pow(10.0, dLevel / 20.0) * dJitter);
                data << m_mic[size_t(c)][size_t(k)] << ' ';
            }
        }
        data << '\n';
        frame(ps);
        std::vector<float> row;
        for (int p = 0; p < 2; ++p)
            for (int m = 0; m < 3; ++m)
                row.push_back(ps->ppppfNDGCGainMel_dB[0][p][0][m]);
        got.push_back(row);
    }
    const std::string dataPath = m_folder + "ndgc_data.txt";
    writeFileBytes(dataPath, data.str());
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/ndgc_ref.py");
    std::istringstream out(runPythonScript(script, m_folder + "ndgc_ref.py", dataPath));
    std::string word;
    int iRows = 0, iLin = 0;
    double dMaxDiff = 0.0, dSpread = 0.0;
    while (out >> word)
    {
        if (word == "lin")
        {
            int s = 0, k = 0;
            double v = 0;
            out >> s >> k >> v;
            ASSERT_NEAR(m_gain[size_t(s)][0][size_t(k)], v, 1e-5 * std::abs(v) + 1e-9) << s << " " << k;
            ++iLin;
            continue;
        }
        const int n = std::stoi(word);
        int s = 0, m = 0;
        double v = 0;
        out >> s >> m >> v;
        const double d = std::abs(got[size_t(n)][size_t(3 * s + m)] - v);
        dMaxDiff = std::max(dMaxDiff, d);
        dSpread = std::max(dSpread, std::abs(v));
        ++iRows;
    }
    EXPECT_EQ(iRows, F * 6);
    EXPECT_EQ(iLin, 2 * K);
    EXPECT_LT(dMaxDiff, 1e-4);
    EXPECT_GT(dSpread, 3.0);  // the gains moved
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps), 0);
}
}  // namespace
