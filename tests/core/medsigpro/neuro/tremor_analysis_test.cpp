// Tremor analysis module: the posture sequence against its closed form
// (trace and phase lengths in frames), the window's pause, stop and start
// served at frame boundaries (the tables of the tremor window), the chain's
// switches, and the feature extraction taking the power test's spectra
// with identical results.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/runtime/shared_field.h"
#include "tremor_fixture.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysis tTremor;

std::string timesIni(double dInstruction, double dRecording, double dCorrection, const std::string& extra = "")
{
    char pc[256];
    std::snprintf(pc, sizeof(pc), "fInstructionTime = %.9g\r\nfRecordingTime = %.9g\r\nfCorrectionTime = %.9g\r\n",
                  dInstruction, dRecording, dCorrection);
    return pc + extra;
}

// Runs one frame of zeros (or the given rows).
struct Runner
{
    Runner(tTremor* p) : ps(p), acc(p->iNumAccChannels, p->iFrameshift), emg(p->iNumEmgChannels, p->iFrameshift) {}
    int frame()
    {
        TovixAlgCoreNeuroTremorAnalysisProcess(ps, acc.rows(), emg.rows());
        return ps->iSequenceState;
    }
    tTremor* ps;
    FrameRows acc, emg;
};

// Frames a phase of t seconds lasts: ceil(t fs / R), at least one.
int phaseFrames(double t, double fs, int R)
{
    const int n = int(std::ceil(t * fs / R - 1e-9));
    return n < 1 ? 1 : n;
}

bool wholeNumber(double t, double fs, int R)
{
    const double d = t * fs / R;
    return std::fabs(d - std::round(d)) < 1e-4;
}

}  // namespace

// One examination from the first frame: the trace of states and the frames
// each phase lasts against ceil(time fs / R) (the phase timed from its
// entry; the first from frame 0), exact unless time fs / R is a whole
// number, where float rounding may add or take one frame.  With all times
// 0 the examination takes three 3 s countdowns plus one frame per other
// phase.  After it the state stays 0.
TEST_F(TremorTest, PostureSequenceFollowsItsClosedForm)
{
    struct Case
    {
        float fs;
        int R;
        double ti, tr, tc;
    } cases[] = {{1378.125f, 2, 2.0, 3.0, 1.0}, {500.0f, 64, 0.768, 2.25, 0.7}, {1378.125f, 2, 0.0, 0.0, 0.0},
                 {44100.0f / 64.0f, 1, 1.0, 1.5, 0.25}};
    const std::vector<int> kTrace = {1, 9, 2, 3, 7, 9, 4, 5, 8, 9, 6, 10, 0};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.fs << " Hz, R " << k.R << ", times " << k.ti << " " << k.tr << " "
                                        << k.tc);
        writeTremorIni(timesIni(k.ti, k.tr, k.tc));
        tTremor* ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, k.R, k.fs, 1, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iSequenceState, 0);
        EXPECT_EQ(ps->iCorrectionRequest, 1);
        Runner run(ps);
        std::vector<int> trace{1}, entry{0};
        const int iLimit = int(40.0 * k.fs / k.R);
        for (int f = 1; f <= iLimit && !(trace.back() == 0 && trace.size() > 1); ++f)
        {
            const int s = run.frame();
            if (s != trace.back())
            {
                trace.push_back(s);
                entry.push_back(f);
            }
        }
        ASSERT_EQ(trace, kTrace);
        for (size_t i = 0; i + 1 < trace.size(); ++i)
        {
            const int s = trace[i];
            const double t = (s == 1 || s == 3 || s == 5)   ? k.ti
                             : (s == 2 || s == 4 || s == 6) ? k.tr
                             : (s == 7 || s == 8)           ? k.tc
                             : s == 9                       ? 3.0
                                                            : 0.0;
            const int iExpected = phaseFrames(t, k.fs, k.R);
            const int iFrames = entry[i + 1] - entry[i];
            if (wholeNumber(t, k.fs, k.R) && t > 0.0)
            {
                EXPECT_NEAR(iFrames, iExpected, 1) << "state " << s << " (phase " << i << ")";
            }
            else
            {
                EXPECT_EQ(iFrames, iExpected) << "state " << s << " (phase " << i << ")";
            }
        }
        if (k.ti == 0.0 && k.tr == 0.0)
        {
            const double dSeconds = entry.back() * k.R / double(k.fs);
            EXPECT_GE(dSeconds, 9.0);
            EXPECT_LE(dSeconds, 9.0 + 12.0 * k.R / k.fs);
        }
        for (int f = 0; f < 50; ++f)
            ASSERT_EQ(run.frame(), 0);
        EXPECT_EQ(ps->iReturnState, 0);
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
    }
}

// A pause in every state, served at the next frame: the new state of the
// window's table, iPaused set and the sequence frozen while frames still
// run; a start then times the instruction phase afresh (a full
// instruction time).  A stop clears the sequence; frames that still run
// after it leave it at 0, and the first frame after the next start begins
// a new examination.
TEST_F(TremorTest, PauseStopAndStartAreServedAtFrameBoundaries)
{
    const float fs = 500.0f;
    const int R = 50;  // 0.1 s per frame
    const double ti = 0.55, tr = 0.45, tc = 0.35;
    writeTremorIni(timesIni(ti, tr, tc));
    struct Case
    {
        int iAt;     // state in which the pause comes
        int iNth;    // its n-th visit (state 9 comes three times)
        int iAfter;  // state after the pause
    } cases[] = {{1, 1, 1}, {9, 1, 1}, {2, 1, 1}, {3, 1, 3}, {7, 1, 3}, {9, 2, 3}, {4, 1, 3},
                 {5, 1, 5}, {8, 1, 5}, {9, 3, 5}, {6, 1, 5}, {10, 1, 0}, {0, 1, 1}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "pause in state " << k.iAt << " (visit " << k.iNth << ")");
        tTremor* ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, R, fs, 1, 1);
        ASSERT_NE(ps, nullptr);
        Runner run(ps);
        int iVisits = 0, iPrev = -1;
        for (int f = 0; f < 1000 && iVisits < k.iNth; ++f)
        {
            const int s = run.frame();
            if (s == k.iAt && s != iPrev)
                ++iVisits;
            iPrev = s;
        }
        ASSERT_EQ(iVisits, k.iNth);
        TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_PAUSE);
        EXPECT_EQ(ps->iSequenceState, k.iAt) << "nothing changes before the frame";
        EXPECT_EQ(run.frame(), k.iAfter);
        EXPECT_EQ(ps->iPaused, 1);
        for (int f = 0; f < 30; ++f)
            ASSERT_EQ(run.frame(), k.iAfter) << "frozen while paused";
        TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_START);
        int iFrames = 0;
        while (run.frame() == k.iAfter && iFrames < 100)
            ++iFrames;
        EXPECT_EQ(ps->iPaused, 0);
        if (k.iAfter != 0)
        {
            EXPECT_EQ(iFrames + 1, phaseFrames(ti, fs, R)) << "a full instruction phase";
        }
        else
        {
            EXPECT_EQ(iFrames, 100) << "idle stays idle";
        }
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
    }

    // Stop in the hold recording, with frames still running afterwards.
    tTremor* ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, R, fs, 1, 1);
    ASSERT_NE(ps, nullptr);
    Runner run(ps);
    while (run.frame() != 4)
    {
    }
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_STOP);
    for (int f = 0; f < 5; ++f)
    {
        EXPECT_EQ(run.frame(), 0);
        EXPECT_EQ(ps->iFrameCount, 0);
        EXPECT_EQ(ps->fSequenceTime, 0.0f);
        EXPECT_EQ(ps->fStateStartTime, 0.0f);
        EXPECT_EQ(ps->iReturnState, 0);
        EXPECT_EQ(ps->iCorrectionRequest, 1);
    }
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_START);
    EXPECT_EQ(run.frame(), 1);
    EXPECT_EQ(ps->iFrameCount, 1);
    int iFrames = 1;
    while (run.frame() == 1)
        ++iFrames;
    EXPECT_EQ(iFrames + 1, phaseFrames(ti, fs, R)) << "the new examination's first instruction";
    // Stop then start before one frame: a new examination; start then stop:
    // stopped (the last word counts); pause then start: resumed.
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_STOP);
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_START);
    EXPECT_EQ(run.frame(), 1);
    EXPECT_EQ(ps->iFrameCount, 1);
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_START);
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_STOP);
    EXPECT_EQ(run.frame(), 0);
    EXPECT_EQ(run.frame(), 0);
    EXPECT_EQ(ps->iFrameCount, 0);
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_START);
    EXPECT_EQ(run.frame(), 1);
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_PAUSE);
    TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_START);
    run.frame();
    EXPECT_EQ(ps->iPaused, 0);
    EXPECT_EQ(ps->iFrameCount, 2);
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
}

// The chain's switches: with every stage off the inputs still reach
// ppfAccEnh / ppfEmgEnh and piTestOut stays 0; the accelerometer stage
// changes nothing; the classification leaves its outputs 0; the EMG stage
// writes its envelope into ppfEmgEnh; every child gets bActive, and a child
// whose bActive is cleared is bypassed.
TEST_F(TremorTest, ChainSwitches)
{
    struct Case
    {
        const char* pcIni;
        bool bEmg;
    } cases[] = {
        {"", false},
        {"bAccpreprocessingEnabled = true\r\nbClassificationEnabled = true\r\n", false},
        {"bEmgpreprocessingEnabled = true\r\nbSignaltestEnabled = true\r\nbFeatureextractionEnabled = true\r\n"
         "bAccpreprocessingEnabled = true\r\nbClassificationEnabled = true\r\n",
         true},
    };
    const float fs = 500.0f;
    const int F = 32, A = 2, E = 2;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pcIni);
        writeTremorIni(k.pcIni);
        tTremor* ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, F, fs, A, E);
        ASSERT_NE(ps, nullptr);
        for (const void* pv : {static_cast<const void*>(ps->psEmgpreprocessing),
                               static_cast<const void*>(ps->psAccpreprocessing),
                               static_cast<const void*>(ps->psSignaltest),
                               static_cast<const void*>(ps->psFeatureextraction),
                               static_cast<const void*>(ps->psClassification)})
            if (pv != nullptr)
            {
                EXPECT_EQ(*static_cast<const T_BOOL*>(pv), 1);
            }
        Runner run(ps);
        std::mt19937 gen(1);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        for (int f = 0; f < 20; ++f)
        {
            for (auto* rows : {&run.acc, &run.emg})
                for (auto& row : rows->data)
                    for (float& v : row)
                        v = noise(gen);
            const std::vector<std::vector<float>> acc = run.acc.data, emg = run.emg.data;
            run.frame();
            for (int c = 0; c < A; ++c)
                for (int n = 0; n < F; ++n)
                {
                    ASSERT_EQ(ps->ppfAccEnh[c][n], acc[c][n]);
                    ASSERT_EQ(ps->ppfAccOut[c][n], 0.0f);
                }
            for (int c = 0; c < E; ++c)
                for (int n = 0; n < F; ++n)
                {
                    if (!k.bEmg)
                    {
                        ASSERT_EQ(ps->ppfEmgEnh[c][n], emg[c][n]);
                    }
                    else
                    {
                        ASSERT_EQ(ps->ppfEmgEnh[c][n], ps->psEmgpreprocessing->ppfEmgOutput[c][n]);
                    }
                    ASSERT_EQ(ps->ppfEmgOut[c][n], 0.0f);
                }
            for (int c = 0; c < A + E; ++c)
                ASSERT_EQ(ps->piTestOut[c], 0);  // signal test off or its tests off
        }
        EXPECT_EQ(ps->iFrameCount, 20);
        if (k.bEmg)
        {
            // The EMG stage's "On" box cleared: bypassed from the next frame.
            TovixAlgCoreFieldStore(&ps->psEmgpreprocessing->bActive, T_BOOL(0));
            run.emg.data[0][0] = -3.0f;
            run.frame();
            EXPECT_EQ(ps->ppfEmgEnh[0][0], -3.0f);
        }
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
    }
}

// The feature extraction takes the power test's spectra when both run with
// one FFT length: its dB spectra are bit-identical to a module that runs
// both analyses, and piTestOut is the power test's decision.
TEST_F(TremorTest, SharedSpectraGiveIdenticalFeatures)
{
    writeTremorIni(
        "bSignaltestEnabled = true\r\nbFeatureextractionEnabled = true\r\nbZerotestEnabled = true\r\n"
        "bKStestEnabled = true\r\nbPowertestEnabled = true\r\nbCombinerEnabled = true\r\niFftOrder = 256\r\n");
    const float fs = 1378.125f;
    const int F = 2, A = 3, E = 3;
    tTremor* psShared = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, F, fs, A, E);
    tTremor* psOwn = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, F, fs, A, E);
    ASSERT_NE(psShared, nullptr);
    ASSERT_NE(psOwn, nullptr);
    psOwn->bShareSpectra = 0;
    Runner a(psShared), b(psOwn);
    std::mt19937 gen(2);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const int T = 600;
    int iPassed = 0;
    for (int t = 0; t < T; ++t)
    {
        for (int c = 0; c < A; ++c)
            for (int n = 0; n < F; ++n)
                a.acc.data[c][n] = b.acc.data[c][n] =
                    c == 0 ? 2.0f * std::sin(2.0f * float(M_PI) * 6.0f * (t * F + n) / fs) + 0.05f * noise(gen)
                           : noise(gen);
        for (int c = 0; c < E; ++c)
            for (int n = 0; n < F; ++n)
                a.emg.data[c][n] = b.emg.data[c][n] = noise(gen);
        a.frame();
        b.frame();
        const auto* pa = psShared->psFeatureextraction;
        const auto* pb = psOwn->psFeatureextraction;
        for (int c = 0; c < A; ++c)
            for (int k = 0; k < pa->iNumBins; ++k)
                ASSERT_EQ(pa->ppfSmoothedLogPsdAcc[c][k], pb->ppfSmoothedLogPsdAcc[c][k]) << t;
        for (int c = 0; c < E; ++c)
            for (int k = 0; k < pa->iNumBins; ++k)
                ASSERT_EQ(pa->ppfSmoothedLogPsdEmg[c][k], pb->ppfSmoothedLogPsdEmg[c][k]) << t;
        for (int c = 0; c < A + E; ++c)
        {
            ASSERT_EQ(psShared->piTestOut[c], psOwn->piTestOut[c]);
            ASSERT_EQ(psShared->piTestOut[c], psShared->psSignaltest->piPowertestOut[c]);
        }
        iPassed += psShared->piTestOut[0];
    }
    EXPECT_EQ(psShared->iSharedSpectraFrames, T);
    EXPECT_EQ(psOwn->iSharedSpectraFrames, 0);
    EXPECT_GT(iPassed, T / 2) << "the 6 Hz tremor row passes";
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(psShared), 0);
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(psOwn), 0);
}

// A window thread raises pause, start and stop requests and reads the
// sequence fields while frames run; every state read is one of the table's
// and the sequence keeps running once the requests end (clean under
// ThreadSanitizer).
TEST_F(TremorTest, WindowRequestsWhileFramesRun)
{
    writeTremorIni(timesIni(0.01, 0.01, 0.01, "bSignaltestEnabled = true\r\nbPowertestEnabled = true\r\n"));
    tTremor* ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, 8, 1000.0f, 1, 1);
    ASSERT_NE(ps, nullptr);
    std::atomic<bool> bDone{false};
    std::atomic<int> iBadStates{0};
    std::thread window([&] {
        const int kRequests[] = {TOVIX_TREMOR_REQUEST_PAUSE, TOVIX_TREMOR_REQUEST_START, TOVIX_TREMOR_REQUEST_STOP,
                                 TOVIX_TREMOR_REQUEST_START};
        for (int i = 0; i < 2000; ++i)
        {
            TovixAlgCoreNeuroTremorAnalysisRequest(ps, kRequests[i % 4]);
            const int s = TovixAlgCoreFieldLoad(&ps->iSequenceState);
            if (s < 0 || s > 10)
                iBadStates++;
            (void)TovixAlgCoreFieldLoad(&ps->fSequenceTime);
        }
        TovixAlgCoreNeuroTremorAnalysisRequest(ps, TOVIX_TREMOR_REQUEST_START);
        bDone.store(true);
    });
    Runner run(ps);
    int iFrames = 0;
    while (!bDone.load() || iFrames < 100)
    {
        run.frame();
        ++iFrames;
    }
    window.join();
    EXPECT_EQ(iBadStates.load(), 0);
    run.frame();  // serves what the window raised last
    const int iCount = ps->iFrameCount;
    for (int f = 0; f < 10; ++f)
        run.frame();
    EXPECT_EQ(ps->iFrameCount, iCount + 10) << "running after the last start";
    EXPECT_EQ(ps->iPaused, 0);
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
}

// Each node's saved switch, "<node key> bActive" under "Module activation"
// (the reader drops the blank), is what its parent sets after init; a node
// without such a line is on, and the bare "bActive" every module reads
// decides nothing.
TEST_F(TremorTest, SavedNodeSwitchesAreReadBack)
{
    const std::string allOn = "bEmgpreprocessingEnabled = true\r\nbAccpreprocessingEnabled = true\r\n"
                              "bSignaltestEnabled = true\r\nbFeatureextractionEnabled = true\r\n"
                              "bClassificationEnabled = true\r\nbZerotestEnabled = true\r\nbKStestEnabled = true\r\n"
                              "bPowertestEnabled = true\r\nbCombinerEnabled = true\r\n";
    const struct
    {
        const char* pcLines;
        int emg, acc, sig, feat, cls, zero, ks, power, comb;
    } cases[] = {
        {"", 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {"bActive = false\r\n", 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {"    EMGpre bActive = false\r\n    Featextr bActive = false\r\n    KStest bActive = false\r\n", 0, 1, 1,
         0, 1, 1, 0, 1, 1},
        {"    ACCpre bActive = false\r\n    Class bActive = false\r\n    Sigtest bActive = true\r\n"
         "    Pwrtest bActive = false\r\n    Comb bActive = false\r\n    Zerotest bActive = false\r\n",
         1, 0, 1, 1, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcLines);
        writeConfigFile("neuro_tremor_analysis.ini", allOn + c.pcLines);
        tTremor* ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, 32, 1000.0f, 1, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psSignaltest, nullptr);
        const tTovixAlgCoreNeuroTremorAnalysisSignaltest* psSig = ps->psSignaltest;
        EXPECT_EQ(ps->psEmgpreprocessing->bActive, c.emg);
        EXPECT_EQ(ps->psAccpreprocessing->bActive, c.acc);
        EXPECT_EQ(psSig->bActive, c.sig);
        EXPECT_EQ(ps->psFeatureextraction->bActive, c.feat);
        EXPECT_EQ(ps->psClassification->bActive, c.cls);
        EXPECT_EQ(psSig->psZerotest->bActive, c.zero);
        EXPECT_EQ(psSig->psKstest->bActive, c.ks);
        EXPECT_EQ(psSig->psPowertest->bActive, c.power);
        EXPECT_EQ(psSig->psCombiner->bActive, c.comb);
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
    }
}
