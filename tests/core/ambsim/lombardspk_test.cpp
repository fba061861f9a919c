// Lombard speaker: the level of a noise level (midpoints), the transition
// statistics, the checks of the data set at init, the measured noise level,
// the gain adaptation and its limits, the chain of utterances with one
// silent frame between them, and loads by a job pool while frames run,
// also beside reader commands from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ambsim_fixture.h"
#include "core/ambsim/ambsig.h"
#include "core/ambsim/lombardspk.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace core_ambsim_lombardspk_test {

namespace
{

typedef tTovixAlgCoreAmbsimLombardspk tLombard;
typedef tTovixAlgCoreAmbsimLombardspkSignalsel tSel;
typedef tTovixAlgCoreAmbsimLombardspkState tState;

const int kF = 64;
const float kFs = 44100.0f;
const int kN = 512;
const int kBins = kN / 2 + 1;
const int kBurst = 1000;  // samples of a recording: 16 frames (the last one partly)

class LombardspkTest : public AmbsimTest
{
protected:
    void SetUp() override
    {
        AmbsimTest::SetUp();
        ASSERT_EQ(runReference("lombard_ref.py", m_dir.path().toStdString() + " " + std::to_string(kBurst)), "ok\n");
    }
    // A state with the given levels (noise dB), transitions and type.
    std::string state(int i, const std::string& type, const std::vector<float>& levels,
                      const std::vector<std::pair<float, int>>& transitions, int iOutput = 0)
    {
        const std::string p = "StateId " + std::to_string(i) + " ";
        std::string t = p + "UtteranceType = " + type + "\n" + p + "iNumLombardLevel = " +
                        std::to_string(levels.size()) + "\n" + p + "iNumTransition = " +
                        std::to_string(transitions.size()) + "\n" + p + "iOutputChannel = " +
                        std::to_string(iOutput) + "\n";
        for (size_t l = 0; l < levels.size(); ++l)
            t += p + "ppcWavFileNameLombardLevelNo" + std::to_string(l) + " = burst_l" + std::to_string(l % 4) +
                 ".wav\n" + p + "pfNoiseLevel" + std::to_string(l) + " = " + std::to_string(levels[l]) + "\n";
        for (size_t k = 0; k < transitions.size(); ++k)
            t += p + "pfTransitionProb" + std::to_string(k) + " = " + std::to_string(transitions[k].first) + "\n" +
                 p + "piTransitionID" + std::to_string(k) + " = " + std::to_string(transitions[k].second) + "\n";
        return t;
    }
    void writeLombardIni(int iStates, const std::string& states, const std::string& extra = "")
    {
        writeConfigFile("lombardspk.ini", "CommonPath = " + m_folder + "\niNumStatesOfDataSet = " +
                                              std::to_string(iStates) + "\nfSignalselGlobalGaindB = 0\n" + extra +
                                              states);
    }
    tSel* makeSel(int iLsp = 2)
    {
        return TovixAlgCoreAmbsimLombardspkSignalselInit(psRoot, psRootProfiler, kF, kN, kFs, 1, iLsp);
    }
    // Noise magnitudes that measure fDb.
    static void setNoise(TestRows<float>& mag, float fDb)
    {
        for (auto& row : mag.data)
            for (auto& v : row)
                v = std::pow(10.0f, fDb / 20.0f);
    }
};

double frameEnergy(const float* pf)
{
    double e = 0.0;
    for (int n = 0; n < kF; ++n)
        e += double(pf[n]) * pf[n];
    return e;
}

}  // namespace

TEST_F(LombardspkTest, LevelOfANoiseLevelByMidpoints)
{
    writeLombardIni(1, state(0, "question", {40.0f, 50.0f, 60.0f}, {{1.0f, 0}}));
    tState* ps = TovixAlgCoreAmbsimLombardspkStateInit(psRoot, psRootProfiler, kF, kFs, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iUtteranceType, int(TOVIX_UTTERANCE_QUESTION));
    EXPECT_EQ(std::string(ps->ppcWavFileName[1]), m_folder + "burst_l1.wav");
    const struct
    {
        float x;
        int level;
    } cases[] = {{44.9f, 0}, {45.1f, 1}, {55.1f, 2}, {45.0f, -1}, {55.0f, -1}, {-1e9f, 0}, {200.0f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TovixAlgCoreAmbsimLombardspkStateGetLevelIndex(ps, c.x), c.level) << c.x;
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkStateFree(ps), 0);
}

// 10^4 draws of a state with three transitions: chi-square with two degrees
// of freedom, p = exp(-chi2 / 2) > 0.001.
TEST_F(LombardspkTest, TransitionsFollowTheirProbabilities)
{
    writeLombardIni(3, state(0, "question", {40.0f}, {{0.2f, 0}, {0.3f, 1}, {0.5f, 2}}) +
                           state(1, "answer", {40.0f}, {{1.0f, 0}}) + state(2, "answer", {40.0f}, {{1.0f, 0}}));
    tState* ps = TovixAlgCoreAmbsimLombardspkStateInit(psRoot, psRootProfiler, kF, kFs, 0);
    ASSERT_NE(ps, nullptr);
    tTovixPalRng sRng;
    TovixPalRngSeed(&sRng, 12345);
    const int T = 10000;
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < T; ++i)
    {
        const int s = TovixAlgCoreAmbsimLombardspkStateDrawNextState(ps, &sRng);
        ASSERT_GE(s, 0);
        ASSERT_LE(s, 2);
        ++counts[s];
    }
    const double p[3] = {0.2, 0.3, 0.5};
    double chi2 = 0.0;
    for (int k = 0; k < 3; ++k)
        chi2 += (counts[k] - T * p[k]) * (counts[k] - T * p[k]) / (T * p[k]);
    const double dP = std::exp(-chi2 / 2.0);
    std::cout << "chi-square " << chi2 << ", p " << dP << "\n";
    EXPECT_GT(dP, 0.001);
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkStateFree(ps), 0);
}

TEST_F(LombardspkTest, DataSetIsCheckedAtInit)
{
    struct Case
    {
        const char* name;
        int iStates;
        std::string states;
        std::string extra;
        bool bMade;
        bool bDataSet;
        const char* message;
    };
    const Case cases[] = {
        {"probabilities normalised", 2,
         state(0, "question", {40.0f}, {{0.5f, 1}, {1.5f, 0}}) + state(1, "answer", {40.0f}, {{1.0f, 0}}), "", true,
         true, "are normalised to 1"},
        {"target outside dropped", 2,
         state(0, "question", {40.0f}, {{0.5f, 1}, {0.5f, 7}}) + state(1, "answer", {40.0f}, {{1.0f, 0}}), "", true,
         true, "outside the data set; it is dropped"},
        {"output channel outside", 1, state(0, "question", {40.0f}, {{1.0f, 0}}, 5), "", true, true,
         "iOutputChannel = 5 is outside"},
        {"no active state", 2, state(0, "question", {}, {{1.0f, 1}}) + state(1, "answer", {40.0f}, {}), "", true,
         false, "No active state found"},
        // Its arrays keep the file's two transitions (they are released with
        // that count: the memory balance below).
        {"no transition with a probability", 2,
         state(0, "question", {40.0f}, {{0.0f, 1}, {0.0f, 0}}) + state(1, "answer", {40.0f}, {{1.0f, 0}}), "", true,
         true, "StateId0 has no transition with a probability; it is deactivated"},
        {"no states", 0, "", "", true, false, "No states found"},
        {"data set without readers", 1, state(0, "question", {40.0f}, {{1.0f, 0}}),
         "bSignalselWavreaderEnabled = false\n", false, false, "the data set needs the wave readers"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeLombardIni(c.iStates, c.states, c.extra);
        MessageCapture messages;
        const int64_t i64Before = psRoot->i64TotalBytes;
        tSel* ps = makeSel();
        EXPECT_EQ(ps != nullptr, c.bMade);
        EXPECT_TRUE(messages.contains(c.message)) << messages.dump();
        if (ps == nullptr)
            continue;
        EXPECT_EQ(ps->bDataSetEnabled != 0, c.bDataSet);
        if (c.bDataSet)
        {
            const tState* ps0 = ps->ppsDataSet[0];
            double dSum = 0.0;
            for (int t = 0; t < ps0->iNumTransition; ++t)
            {
                dSum += ps0->pfTransitionProb[t];
                EXPECT_LT(ps0->piTransitionID[t], c.iStates);
            }
            EXPECT_NEAR(dSum, 1.0, 1e-6);
            EXPECT_LT(ps0->iOutputChannel, 2);
        }
        EXPECT_EQ(TovixAlgCoreAmbsimLombardspkSignalselFree(ps), 0);
        EXPECT_EQ(psRoot->i64TotalBytes, i64Before) << "bytes left behind";
    }
    // The module refuses a signal selection without noise estimation.
    writeLombardIni(1, state(0, "question", {40.0f}, {{1.0f, 0}}), "bNoiseestimationEnabled = false\n");
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkInit(psRoot, psRootProfiler, kF, kFs, 1, 2), nullptr);
    EXPECT_TRUE(messages.contains("needs the noise estimation"));
}

// The measured level against a direct computation, and the factor of the
// gain adaptation with its limits.
TEST_F(LombardspkTest, NoiseLevelAndGainAdaptation)
{
    writeLombardIni(1, state(0, "statement", {60.0f}, {{1.0f, 0}}));
    tSel* ps = makeSel();
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreAmbsimLombardspkSignalselReset(ps), 0);
    TestRows<float> mag(1, kBins), out(2, kF);
    for (int k = 0; k < kBins; ++k)
        mag.data[0][k] = 0.001f * (1.0f + 0.37f * float(k % 11));
    TovixAlgCoreAmbsimLombardspkSignalselProcess(ps, mag.ptr(), out.ptr());
    double dMean = 0.0;
    for (int k = 0; k < kBins; ++k)
        dMean += mag.data[0][k];
    dMean /= kBins;
    EXPECT_NEAR(TovixAlgCoreFieldLoad(&ps->fNoiseLevelDb), 20.0 * std::log10(dMean), 1e-4);
    const struct
    {
        float fNoiseDb;
        float fGain;
    } cases[] = {{20.0f, 0.1f}, {60.0f, 1.0f}, {70.0f, 1.7782794f}, {200.0f, 7.0f}, {-1000.0f, 0.05f}};
    for (const auto& c : cases)
    {
        setNoise(mag, c.fNoiseDb);
        TovixAlgCoreAmbsimLombardspkSignalselProcess(ps, mag.ptr(), out.ptr());
        EXPECT_NEAR(ps->fLGAGain, c.fGain, 1e-4 * c.fGain) << c.fNoiseDb;
    }
    for (auto& v : mag.data[0])
        v = 0.0f;
    TovixAlgCoreAmbsimLombardspkSignalselProcess(ps, mag.ptr(), out.ptr());
    EXPECT_EQ(ps->fLGAGain, 0.05f);
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkSignalselFree(ps), 0);
}

// Question and answer alternate, each followed by exactly one silent frame;
// the answer goes to its own output row.  +10 dB of noise raises the
// utterances by 5 dB (one level, recording at 50 dB).
TEST_F(LombardspkTest, UtterancesAlternateWithOneSilentFrameAndFollowTheNoise)
{
    writeLombardIni(2, state(0, "question", {50.0f}, {{1.0f, 1}}, 0) + state(1, "answer", {50.0f}, {{1.0f, 0}}, 1));
    tSel* ps = makeSel();
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreAmbsimLombardspkSignalselReset(ps), 0);
    TestRows<float> mag(1, kBins), out(2, kF);
    const int iUtteranceFrames = (kBurst + kF - 1) / kF;
    double adEnergy[2] = {0.0, 0.0};
    for (int iNoise = 0; iNoise < 2; ++iNoise)
    {
        setNoise(mag, iNoise == 0 ? 50.0f : 60.0f);
        // One frame sets the gain for this noise; the chain then starts again
        // from state 0, so both runs cover the same utterances.
        TovixAlgCoreAmbsimLombardspkSignalselProcess(ps, mag.ptr(), out.ptr());
        ASSERT_EQ(TovixAlgCoreAmbsimLombardspkSignalselReset(ps), 0);
        std::vector<int> rows;  // row that sounded in each frame, -1 for silence
        for (int t = 0; t < 4 * (iUtteranceFrames + 1) + 2; ++t)
        {
            TovixAlgCoreAmbsimLombardspkSignalselProcess(ps, mag.ptr(), out.ptr());
            const double e0 = frameEnergy(out.data[0].data()), e1 = frameEnergy(out.data[1].data());
            ASSERT_FALSE(e0 > 0.0 && e1 > 0.0);
            rows.push_back(e0 > 0.0 ? 0 : (e1 > 0.0 ? 1 : -1));
            adEnergy[iNoise] += e0 + e1;
        }
        // Runs: utterance frames of one row, then one silent frame, then the other row.
        int iRuns = 0;
        for (size_t t = 1; t + 1 < rows.size(); ++t)
            if (rows[t] == -1)
            {
                ++iRuns;
                EXPECT_NE(rows[t - 1], -1) << "two silent frames at " << t;
                EXPECT_NE(rows[t + 1], -1) << t;
                EXPECT_NE(rows[t - 1], rows[t + 1]) << t;
            }
        EXPECT_EQ(iRuns, 4);
    }
    const double dRiseDb = 10.0 * std::log10(adEnergy[1] / adEnergy[0]);
    std::cout << "+10 dB of noise: output " << dRiseDb << " dB\n";
    EXPECT_NEAR(dRiseDb, 5.0, 0.5);
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkSignalselFree(ps), 0);
}

// The whole module with a job pool: utterances loaded by jobs while frames
// run (also under the thread sanitizer); a reset waits for a pending job.
TEST_F(LombardspkTest, LoadsByJobsWhileFramesRun)
{
    writeLombardIni(3, state(0, "question", {40.0f, 50.0f, 60.0f, 70.0f}, {{0.5f, 1}, {0.5f, 2}}) +
                           state(1, "answer", {40.0f, 50.0f, 60.0f, 70.0f}, {{1.0f, 0}}) +
                           state(2, "control_state", {40.0f}, {{1.0f, 0}}));
    TovixJobPool* pPool = createJobPool(2, 16);
    ASSERT_NE(pPool, nullptr);
    TovixJobPool* pBefore = tovixJobPool();
    setTovixJobPool(pPool);
    tLombard* ps = TovixAlgCoreAmbsimLombardspkInit(psRoot, psRootProfiler, kF, kFs, 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreAmbsimLombardspkReset(ps), 0);
    TestRows<float> mic(1, kF), out(2, kF);
    tTovixPalRng sRng;
    TovixPalRngSeed(&sRng, 99);
    int iSounding = 0;
    for (int t = 0; t < 3000; ++t)
    {
        for (int n = 0; n < kF; ++n)
            mic.data[0][n] = 0.01f * TovixPalRngSymmetric(&sRng);
        TovixAlgCoreAmbsimLombardspkProcess(ps, mic.ptr(), out.ptr());
        // Frames run back to back here, far faster than in real time: every
        // 8th frame gives a pending load the time a real frame period would
        // (the job runs beside the frames in between).
        if (t % 8 == 7 && ps->psSignalsel->bLoadPending)
            TovixAlgCoreJobmanWait(ps->psSignalsel->sLoadJob);
        iSounding += frameEnergy(out.data[0].data()) + frameEnergy(out.data[1].data()) > 0.0 ? 1 : 0;
        if (t == 1500)
        {
            ASSERT_EQ(TovixAlgCoreAmbsimLombardspkReset(ps), 0);
        }
    }
    EXPECT_GT(iSounding, 1000);
    EXPECT_TRUE(std::isfinite(TovixAlgCoreFieldLoad(&ps->psSignalsel->fNoiseLevelDb)));
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkFree(ps), 0);
    setTovixJobPool(pBefore);
    delete pPool;
}

// The processing thread runs frames of 1 ms (32 samples at 32 kHz) of the
// ambiance signals and the Lombard speaker back to back, while a second
// thread, like the pages, posts 10^4 reader commands (start, stop,
// fade-out) and reads and sets the atomics, and the Lombard speaker's loads
// run as jobs on a pool of two workers.  The commands are spread over the
// frames by the frame count (the poster waits for frame i / 4 before command
// i, yielding; no sleep, no clock), and the frames go on until the poster is
// done and 100 utterances were loaded and swapped in.  Run under the thread
// sanitizer in the sanitizer build.
TEST_F(LombardspkTest, ReaderCommandsAndLombardLoadsWhileFramesRunAtOneKilohertz)
{
    const int F = 32;
    const float fs = 32000.0f;
    const int iCommands = 10000, iLoads = 100;
    ASSERT_EQ(runReference("ambsig_ref.py", "write " + m_dir.path().toStdString() + " " + std::to_string(400 * F)),
              "ok\n");
    writeLombardIni(3, state(0, "question", {40.0f, 50.0f, 60.0f, 70.0f}, {{0.5f, 1}, {0.5f, 2}}) +
                           state(1, "answer", {40.0f, 50.0f, 60.0f, 70.0f}, {{1.0f, 0}}) +
                           state(2, "statement", {40.0f, 60.0f}, {{1.0f, 0}}, 1));
    const std::string scene = "AmbsimAmbsigWavreaderLspFileName0 = " + m_folder + "lsp0.wav\n" +
                              "AmbsimAmbsigWavreaderLspFileName1 = " + m_folder + "lsp1.wav\n" +
                              "AmbsimAmbsigWavreaderRefFileName0 = " + m_folder + "ref0.wav\n";
    TovixJobPool* pPool = createJobPool(2, 16);
    ASSERT_NE(pPool, nullptr);
    TovixJobPool* pBefore = tovixJobPool();
    setTovixJobPool(pPool);
    tTovixAlgCoreAmbsimAmbsig* psAmbsig = TovixAlgCoreAmbsimAmbsigInit(
        psRoot, psRootProfiler, loadAmbsimIni(scene), "Ambsig", "Ambiance signals", "Ambsim", F, fs, 256, 2, 1);
    tLombard* ps = TovixAlgCoreAmbsimLombardspkInit(psRoot, psRootProfiler, F, fs, 1, 2);
    ASSERT_NE(psAmbsig, nullptr);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreAmbsimLombardspkReset(ps), 0);
    tSel* psSel = ps->psSignalsel;
    ASSERT_TRUE(psSel->bDataSetEnabled);

    std::atomic<int> iFrames(0);
    std::atomic<bool> bDone(false);
    std::thread poster([&] {
        long lSeen = 0;
        for (int i = 0; i < iCommands; ++i)
        {
            while (iFrames.load() < i / 4)
                std::this_thread::yield();
            switch (i % 4)
            {
            case 0: TovixAlgCoreAmbsimAmbsigStartPlayback(psAmbsig); break;
            case 1: TovixAlgCoreAmbsimAmbsigStopPlayback(psAmbsig); break;
            case 2: TovixAlgCoreAmbsimAmbsigStartFadeOut(psAmbsig); break;
            default: TovixAlgCoreFieldStore(&psSel->fLGAInc, i % 8 == 3 ? 0.5f : 0.4f); break;
            }
            lSeen += TovixAlgCoreFieldLoad(&psAmbsig->iLspReaderState) +
                     TovixAlgCoreFieldLoad(&psAmbsig->bRefStateChanged) + TovixAlgCoreFieldLoad(&psSel->iCurrentState) +
                     TovixAlgCoreFieldLoad(&psSel->iCurrentLevel);
            (void)TovixAlgCoreFieldLoad(&psSel->fNoiseLevelDb);
        }
        EXPECT_GE(lSeen, 0);
        bDone = true;
    });

    TestRows<tTovixAlgCoreComplex> lsp(2, 256 / 2 + 1), ref(1, 256 / 2 + 1);
    TestRows<float> mic(1, F), out(2, F);
    tTovixPalRng sRng;
    TovixPalRngSeed(&sRng, 5);
    const tTovixAlgCoreCommonWavreader* psPlaying = psSel->psPlayReader;
    int iSwaps = 0;
    const int iMaxFrames = 20000000;  // a bound: the loads never stall
    while ((!bDone.load() || iSwaps < iLoads) && iFrames.load() < iMaxFrames)
    {
        for (int n = 0; n < F; ++n)
            mic.data[0][n] = 0.01f * TovixPalRngSymmetric(&sRng);
        TovixAlgCoreAmbsimAmbsigProcess(psAmbsig, lsp.ptr(), ref.ptr());
        TovixAlgCoreAmbsimLombardspkProcess(ps, mic.ptr(), out.ptr());
        if (psSel->psPlayReader != psPlaying)
        {
            psPlaying = psSel->psPlayReader;
            ++iSwaps;
        }
        iFrames.fetch_add(1);
    }
    poster.join();
    EXPECT_GE(iSwaps, iLoads);
    EXPECT_GE(iFrames.load(), iCommands / 4);
    // The reader still takes a command at the next frame.
    TovixAlgCoreAmbsimAmbsigStartPlayback(psAmbsig);
    TovixAlgCoreAmbsimAmbsigProcess(psAmbsig, lsp.ptr(), ref.ptr());
    EXPECT_EQ(TovixAlgCoreFieldLoad(&psAmbsig->iLspReaderState), int(TOVIX_WAVREADER_START_CALLED));
    EXPECT_TRUE(std::isfinite(TovixAlgCoreFieldLoad(&psSel->fNoiseLevelDb)));
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(psAmbsig), 0);
    setTovixJobPool(pBefore);
    delete pPool;
}

}  // namespace core_ambsim_lombardspk_test
