// Impulse-response measurement in a loopback: each microphone frame is the
// loudspeaker outputs of the earlier frames convolved with known responses
// (one frame of harness latency, no noise).  The ".fir" files are read by an
// independent Python reader and compared with the known responses; the log,
// the folder rules and the end of a pair are checked as well.

#include "core/measrec/measrec.h"
#include "core/measrec/measrec_impres.h"
#include "core/measrec/measrec_meas.h"
#include "core/pal/random.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <atomic>
#include <functional>
#include <thread>
#include <random>
#include <string>
#include <vector>

namespace core_measrec_measrec_impres_test {

namespace
{

const int F = 64;
const float kFs = 44100.0f;

// Reads a ".fir" (int32 count, float32 samples, little-endian) and a raw
// float32 reference; prints the count and the normalised misalignment
// 10 log10(|m - h|^2 / |h|^2) over the file's length.
const char* const kReader = R"PY(
import sys, struct
import numpy as np
fir, ref = sys.argv[1], sys.argv[2]
d = open(fir, 'rb').read()
n, = struct.unpack('<i', d[:4])
assert len(d) == 4 + 4 * n, 'size %d for count %d' % (len(d), n)
m = np.frombuffer(d[4:], dtype='<f4').astype(np.float64)
h = np.fromfile(ref, dtype='<f4').astype(np.float64)
hp = np.zeros(n); k = min(n, h.size); hp[:k] = h[:k]
mis = 10 * np.log10(np.sum((m - hp) ** 2) / np.sum(hp ** 2))
print('%d %.2f' % (n, mis))
)PY";

class Impres : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        std::snprintf(config, sizeof config, "%s", folder.c_str());
        std::snprintf(meas, sizeof meas, "%smeasurements/", folder.c_str());
        QDir().mkpath(QString::fromUtf8(meas));
        globals.pcConfigPath = config;
        globals.pcRecordingsPath = config;
        globals.pcMeasurementsPath = meas;
        previous = TovixAlgCoreGetGlobals();
        TovixAlgCoreSetGlobals(&globals);
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(root, nullptr);
        rootProfiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", F, kFs);
        core = TovixAlgCoreMemmanInit(root, "Algcore", "Algorithmic core");
    }
    void TearDown() override
    {
        if (top != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMeasrecFree(top), 0);
        }
        top = nullptr;
        if (jobPool != nullptr)
        {
            setTovixJobPool(nullptr);
            delete jobPool;
            jobPool = nullptr;
        }
        TovixAlgCoreProfilerDeinit(rootProfiler, root);
        TovixAlgCoreMemmanDeinit(core);
        TovixAlgCoreMemmanDeinit(root);
        TovixAlgCoreSetGlobals(previous == &globals ? nullptr : previous);
    }
    void makeTop(const std::string& ini, int stdMic, int auxMic, int stdLsp, int auxLsp)
    {
        QFile f(QString::fromStdString(folder + "measrec.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini.c_str());
        f.close();
        const tTovixAlgCoreMeasrecChannels channels = {stdMic, auxMic, stdLsp, auxLsp, &latency};
        top = TovixAlgCoreMeasrecCreate(core, rootProfiler, nullptr, F, kFs, core, &channels);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(top->psMeas, nullptr);
        imp = top->psMeas->psImpres;
        ASSERT_NE(imp, nullptr);
        numMic = stdMic + auxMic;
        numLsp = stdLsp + auxLsp;
        numStdMic = stdMic;
        numStdLsp = stdLsp;
        lspHistory.assign(numLsp, std::vector<float>());
        micFrames.assign(numMic, std::vector<float>(F));
        lspFrames.assign(numLsp, std::vector<float>(F));
        paths.assign(numLsp * numMic, std::vector<float>());
        frames = 0;
    }
    void freeTop()
    {
        if (top != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMeasrecFree(top), 0);
        }
        top = nullptr;
        imp = nullptr;
    }
    std::vector<float> readFir(const std::string& path)
    {
        const std::string d = readFile(path);
        int32_t n = 0;
        if (d.size() < 4)
            return {};
        std::memcpy(&n, d.data(), 4);
        if (n < 0 || d.size() != 4 + 4 * size_t(n))
            return {};
        std::vector<float> v(static_cast<size_t>(n));
        std::memcpy(v.data(), d.data() + 4, 4 * size_t(n));
        return v;
    }
    // One frame of the loopback: microphones from the loudspeaker outputs of
    // the earlier frames, then the measurements with silent loudspeakers.
    void frame()
    {
        const long t0 = long(frames) * F;
        for (int j = 0; j < numMic; ++j)
            for (int n = 0; n < F; ++n)
            {
                double s = 0.0;
                const long t = t0 + n - F;  // one frame of latency
                for (int i = 0; i < numLsp; ++i)
                {
                    const std::vector<float>& h = paths[i * numMic + j];
                    const std::vector<float>& x = lspHistory[i];
                    for (long k = 0; k < long(h.size()) && t - k >= 0; ++k)
                        s += double(h[k]) * x[t - k];
                }
                micFrames[j][n] = float(s) + (micNoise > 0.0f ? micNoise * noise(noiseGen) : 0.0f);
            }
        std::vector<float*> stdMic, auxMic, stdLsp, auxLsp;
        for (int j = 0; j < numMic; ++j)
            (j < numStdMic ? stdMic : auxMic).push_back(micFrames[j].data());
        for (int i = 0; i < numLsp; ++i)
        {
            std::fill(lspFrames[i].begin(), lspFrames[i].end(), 0.0f);
            (i < numStdLsp ? stdLsp : auxLsp).push_back(lspFrames[i].data());
        }
        TovixAlgCoreMeasrecProcess(top, stdMic.data(), auxMic.data(), stdLsp.data(), auxLsp.data());
        for (int i = 0; i < numLsp; ++i)
            lspHistory[i].insert(lspHistory[i].end(), lspFrames[i].begin(), lspFrames[i].end());
        ++frames;
    }
    // Runs a requested measurement to its end (at most iLimit frames).
    int runMeasurement(int iLimit)
    {
        TovixAlgCoreFlagStore(&imp->bStartRequest, 1);
        frame();
        if (afterFirstFrame)
            afterFirstFrame();
        // With a pool the start job runs beside the processing: the
        // measurement begins with the first frame after it has ended.
        if (jobPool != nullptr)
            jobPool->waitUntilPendingAtMost(0);
        EXPECT_EQ(TovixAlgCoreFlagLoad(&imp->bRunning), 1);
        int n = 1;
        while (TovixAlgCoreFlagLoad(&imp->bRunning) && n < iLimit)
        {
            frame();
            ++n;
        }
        if (jobPool != nullptr)
            jobPool->waitUntilPendingAtMost(0);
        EXPECT_FALSE(TovixAlgCoreMeasrecMeasImpresBusy(imp));
        return n;
    }
    std::string readFile(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly))
            return std::string();
        return f.readAll().toStdString();
    }
    // 100 samples of delay, then an exponentially decaying random tail.
    static std::vector<float> response(unsigned seed, float gain)
    {
        std::mt19937 gen(seed);
        std::normal_distribution<float> nd(0.0f, 1.0f);
        std::vector<float> h(1600, 0.0f);
        for (int i = 0; i < 1500; ++i)
            h[100 + i] = gain * nd(gen) * std::exp(-float(i) / 250.0f);
        return h;
    }
    std::string writeReference(const std::vector<float>& h, const std::string& name)
    {
        const std::string path = folder + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(h.data(), sizeof(float), h.size(), f);
        std::fclose(f);
        return path;
    }

    QTemporaryDir dir;
    std::string folder;
    char config[256];
    char meas[256];
    float latency = -1.0f;
    float micNoise = 0.0f;  // RMS of white Gaussian noise added to every microphone
    std::mt19937 noiseGen{7};
    std::normal_distribution<float> noise{0.0f, 1.0f};
    TovixJobPool* jobPool = nullptr;
    std::function<void()> afterFirstFrame;
    tTovixAlgCoreGlobals globals{};
    tTovixAlgCoreGlobals* previous = nullptr;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreMemManagement* core = nullptr;
    tTovixAlgCoreProfiler* rootProfiler = nullptr;
    tTovixAlgCoreMeasrec* top = nullptr;
    tTovixAlgCoreMeasrecMeasImpres* imp = nullptr;
    int numMic = 0, numLsp = 0, numStdMic = 0, numStdLsp = 0;
    long frames = 0;
    std::vector<std::vector<float>> lspHistory, micFrames, lspFrames, paths;
};

// The derived sizes at R = 64, fs = 44.1 kHz with the defaults.
TEST_F(Impres, SizesFollowFromFrameShiftRateAndDurations)
{
    makeTop("", 1, 0, 1, 0);
    EXPECT_EQ(imp->iFftLength, 256);
    EXPECT_EQ(imp->iNumBlocksPerFft, 4);
    EXPECT_EQ(imp->iNumBins, 129);
    EXPECT_EQ(imp->iIrLength, 2456);
    EXPECT_EQ(imp->iNumPartitions, 39);
    EXPECT_EQ(imp->iMaxFrames, 551);
    EXPECT_EQ(imp->iMinFrames, 275);
    EXPECT_NEAR(imp->fSmoothingFactor, 0.0954f, 5e-5f);
    EXPECT_NEAR(imp->fErrorThreshold, 1000.0f, 1e-2f);
}

// Two loudspeakers (standard, auxiliary) and two microphones (standard,
// auxiliary), two of the four pairs selected: each selected pair's file
// holds its known response with a misalignment of at most -20 dB, the log
// holds the parameter block and the reached errors, and the unselected
// pairs get no file.
TEST_F(Impres, LoopbackIdentifiesTheKnownResponses)
{
    makeTop("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\n"
            "MeasureImpulseResponseAuxLsp1ToAuxMic1 = true\r\n"
            "ImpulseResponseMeasurementFoldername = \"loop\"\r\n",
            1, 1, 1, 1);
    paths[0 * 2 + 0] = response(1, 0.5f);
    paths[0 * 2 + 1] = response(2, 0.3f);
    paths[1 * 2 + 0] = response(3, 0.2f);
    paths[1 * 2 + 1] = response(4, 0.4f);
    latency = 12.5f;
    const int n = runMeasurement(2000);
    EXPECT_LT(n, 2000);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&imp->bRunning), 0);
    const std::string out = std::string(meas) + "./loop/";
    EXPECT_STREQ(imp->pcMeasurementPath, out.c_str());
    struct Pair
    {
        const char* name;
        int lsp, mic;
    };
    const Pair pairs[] = {{"lsp0_to_mic0", 0, 0}, {"auxlsp0_to_auxmic0", 1, 1}};
    const std::string log = readFile(out + "log.txt");
    for (const Pair& p : pairs)
    {
        SCOPED_TRACE(p.name);
        const std::string ref = writeReference(paths[p.lsp * 2 + p.mic], std::string(p.name) + ".ref");
        const std::string result = runPythonScript(kReader, folder + "fir_reader.py",
                                                   out + "impulse_response_" + p.name + ".fir " + ref);
        int count = 0;
        double mis = 0.0;
        ASSERT_EQ(std::sscanf(result.c_str(), "%d %lf", &count, &mis), 2) << result;
        RecordProperty(std::string(p.name) + "_misalignment_dB", std::to_string(mis));
        RecordProperty(std::string(p.name) + "_frames", std::to_string(n));
        EXPECT_EQ(count, 2200);
        EXPECT_LE(mis, -20.0) << result;
        const float err = imp->ppfFinalError[p.lsp][p.mic];
        RecordProperty(std::string(p.name) + "_error_dB", std::to_string(10.0 * std::log10(err)));
        EXPECT_LE(10.0 * std::log10(err), -30.0);
        char line[128];
        std::snprintf(line, sizeof line, "%s ... %.2f dB\r\n", p.name, 10.0 * std::log10(double(err)));
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "impulse_response_lsp0_to_auxmic0.fir")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "impulse_response_auxlsp0_to_mic0.fir")));
    EXPECT_EQ(imp->ppfFinalError[0][1], 1.0f);
    EXPECT_EQ(log.find("Logfile of ToVIX impulse response measurement\r\n" + std::string(46, '=') +
                       "\r\n\r\n\r\nMeasurement parameters\r\n-----------------------\r\n\r\n"
                       "Sample rate ................................. 44100.0 Hz\r\n"
                       "Impulse response length ..................... 49.9 ms\r\n"
                       "Measurement duration per impulse response ... 800.0 ms\r\n"
                       "Target measurement error .................... -30.0 dB\r\n"
                       "Internal noise generator gain ............... -30.0 dB\r\n"
                       "NLMS step size .............................. 0.700\r\n"
                       "Overall input output delay .................. 12.50 ms\r\n"
                       "\r\n\r\nMeasurement error\r\n------------------\r\n\r\n"),
              0u)
        << log;
}

// A second measurement with the same folder name goes to a fresh folder;
// nothing selected: one frame per pair of the grid, no file, the log holds
// its title only, and the loudspeakers stay silent.
TEST_F(Impres, MeasurementsNeverShareAFolder)
{
    makeTop("ImpulseResponseMeasurementFoldername = \"same\"\r\n", 2, 0, 1, 1);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(runMeasurement(100), 1 + 2 * 2);
        const std::string out = std::string(meas) + (k == 0 ? "./same/" : "./same_2/");
        EXPECT_STREQ(imp->pcMeasurementPath, out.c_str());
        EXPECT_EQ(readFile(out + "log.txt"),
                  "Logfile of ToVIX impulse response measurement\r\n" + std::string(46, '=') + "\r\n\r\n\r\n");
        EXPECT_EQ(QDir(QString::fromStdString(out)).entryList(QDir::Files).size(), 1);
    }
    for (const std::vector<float>& x : lspHistory)
        for (float v : x)
            ASSERT_EQ(v, 0.0f);
}

// A pair whose error cannot fall below the target (the microphone is pure
// noise unrelated to the loudspeaker) ends after the maximum duration with
// its file and its reached error in the log; a folder name that leaves the
// measurements folder is refused and the measurement does not start.
TEST_F(Impres, APairEndsAtTheMaximumDurationAndBadFoldersAreRefused)
{
    makeTop("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMaxMeasurementDuration = 100\r\n"
            "ImpulseResponseMeasurementFoldername = \"short\"\r\n",
            1, 0, 1, 0);
    EXPECT_EQ(imp->iMaxFrames, 68);
    EXPECT_EQ(imp->iMinFrames, 68);
    paths[0].clear();
    const int n = runMeasurement(500);
    EXPECT_EQ(n, 68 + 1);  // the stop request is served one frame later
    const std::string out = std::string(meas) + "./short/";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(out + "impulse_response_lsp0_to_mic0.fir")));

    std::snprintf(imp->pcFoldername, sizeof imp->pcFoldername, "%s", "../outside");
    // A refused folder must not leave the log in the working directory.
    QFile::remove("log.txt");
    MessageCapture capture;
    TovixAlgCoreFlagStore(&imp->bStartRequest, 1);
    frame();
    EXPECT_EQ(TovixAlgCoreFlagLoad(&imp->bRunning), 0);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&imp->bStartRequest), 0);
    EXPECT_TRUE(capture.contains("Could not start measurement.", TOVIX_MESSAGE_ERROR)) << capture.dump();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "outside")));
    EXPECT_FALSE(QFile::exists("log.txt"));
}

// Microphone noise of -40 dBFS (RMS 0.01) against a response that brings
// the -30 dB excitation to about -15 dB at the microphone: the error cannot
// fall to the -30 dB target, so the pair runs its 551 frames and the log
// shows the reached error.  Steady-state NLMS leaves the error at the noise
// power times (1 + M), M = mu / (2 - mu) = 0.54 for white input, so the
// reached error lies between the noise-to-microphone ratio and 2 dB above
// it; 1 dB more on either side covers the smoothed power estimate (about
// ten frames of memory).  The response itself stays within the misalignment
// that the noise allows (about M times the noise-to-signal ratio, -28 dB):
// at most -20 dB.
TEST_F(Impres, MicrophoneNoiseEndsThePairAtTheMaximumDuration)
{
    makeTop("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\n"
            "ImpulseResponseMeasurementFoldername = \"noisy\"\r\n",
            1, 0, 1, 0);
    paths[0] = response(5, 0.5f);
    micNoise = 0.01f;
    double dEnergy = 0.0;
    for (float v : paths[0])
        dEnergy += double(v) * v;
    const double dExcitation = std::pow(10.0, -30.0 / 10.0);  // a^2 / 3 with a = 10^(-30/20) / 0.5771
    const double dSignal = dExcitation * dEnergy;
    const double dNoise = double(micNoise) * micNoise;
    const double dFloor = 10.0 * std::log10(dNoise / (dSignal + dNoise));
    ASSERT_GT(dFloor, -30.0 + 3.0);  // the target is out of reach

    const int n = runMeasurement(2000);
    EXPECT_EQ(n, 551 + 1);  // the stop request is served one frame later
    const double dReached = 10.0 * std::log10(double(imp->ppfFinalError[0][0]));
    RecordProperty("noise_floor_dB", std::to_string(dFloor));
    RecordProperty("reached_error_dB", std::to_string(dReached));
    EXPECT_GE(dReached, dFloor - 1.0);
    EXPECT_LE(dReached, dFloor + 2.0 + 1.0);
    const std::string out = std::string(meas) + "./noisy/";
    char line[128];
    std::snprintf(line, sizeof line, "lsp0_to_mic0 ... %.2f dB\r\n", dReached);
    const std::string log = readFile(out + "log.txt");
    EXPECT_NE(log.find(line), std::string::npos) << log;
    const std::string ref = writeReference(paths[0], "noisy.ref");
    const std::string result =
        runPythonScript(kReader, folder + "fir_reader.py", out + "impulse_response_lsp0_to_mic0.fir " + ref);
    int count = 0;
    double mis = 0.0;
    ASSERT_EQ(std::sscanf(result.c_str(), "%d %lf", &count, &mis), 2) << result;
    RecordProperty("noisy_misalignment_dB", std::to_string(mis));
    EXPECT_EQ(count, 2200);
    EXPECT_LE(mis, -20.0) << result;
}

// The responses are the same wherever they are made: by the write jobs run
// at once (no pool), by the write jobs on a real pool beside the
// processing, and on the processing thread (the filter copy held, as when
// pairs end faster than the writer).  Two pairs of one loudspeaker follow
// each other directly.  Only the transform set-up and scratch differ, so
// the files agree to float rounding of the K*P transforms that make each
// sample: 1e-5 of the response's peak.
TEST_F(Impres, ResponsesAreTheSameWhereverTheyAreMade)
{
    const char* const names[] = {"lsp0_to_mic0", "lsp0_to_mic1"};
    const struct
    {
        const char* what;
        bool pool;
        bool held;
    } runs[] = {{"write jobs run at once", false, false},
                {"write jobs on a pool", true, false},
                {"made on the processing thread", false, true}};
    std::vector<std::vector<float>> first;
    for (const auto& r : runs)
    {
        SCOPED_TRACE(r.what);
        freeTop();
        if (r.pool)
        {
            jobPool = createJobPool(2, 64);
            setTovixJobPool(jobPool);
        }
        TovixPalSetRandomUniformState(12345u);
        makeTop("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMeasureImpulseResponseStdLsp0ToStdMic1 = true\r\n"
                "ImpulseResponseMeasurementFoldername = \"where\"\r\n",
                2, 0, 1, 0);
        paths[0] = response(6, 0.5f);
        paths[1] = response(7, 0.3f);
        afterFirstFrame = [&]() {
            if (r.held)
                TovixAlgCoreFlagStore(&imp->iSnapshotPair, T_INT(1000));
        };
        runMeasurement(3000);
        const std::string out(imp->pcMeasurementPath);
        for (int k = 0; k < 2; ++k)
        {
            SCOPED_TRACE(names[k]);
            const std::vector<float> v = readFir(out + "impulse_response_" + names[k] + ".fir");
            ASSERT_EQ(v.size(), 2200u);
            if (first.size() < 2)
            {
                first.push_back(v);
                continue;
            }
            float fPeak = 0.0f;
            for (float x : first[k])
                fPeak = std::max(fPeak, std::fabs(x));
            for (size_t i = 0; i < v.size(); ++i)
                ASSERT_NEAR(v[i], first[k][i], 1e-5f * fPeak) << i;
        }
        freeTop();
        if (jobPool != nullptr)
        {
            setTovixJobPool(nullptr);
            delete jobPool;
            jobPool = nullptr;
        }
    }
}

// The tab writes parameters and the selection from the GUI thread while the
// processing thread measures and the jobs write: a writer thread stores
// the values the module already holds, again and again, through the same
// relaxed stores the tab uses, and polls the state as the tab does.  The
// files equal those of a run without the writer (to the 1e-5 of the peak
// that separates the two places a response can be made), and the run is
// clean under ThreadSanitizer.
TEST_F(Impres, ConcurrentTabWritesOfUnchangedValuesLeaveTheResults)
{
    const char* const names[] = {"lsp0_to_mic0", "lsp0_to_mic1"};
    std::vector<std::vector<float>> first;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        freeTop();
        jobPool = createJobPool(2, 64);
        setTovixJobPool(jobPool);
        TovixPalSetRandomUniformState(777u);
        makeTop("MeasureImpulseResponseStdLsp0ToStdMic0 = true\r\nMeasureImpulseResponseStdLsp0ToStdMic1 = true\r\n"
                "ImpulseResponseMeasurementFoldername = \"tab\"\r\n",
                2, 0, 1, 0);
        paths[0] = response(8, 0.5f);
        paths[1] = response(9, 0.3f);
        std::atomic<bool> stop{false};
        std::thread writer;
        if (run == 1)
        {
            const float fStep = imp->fStepSize, fError = imp->fMeasurementError, fThreshold = imp->fErrorThreshold;
            const float fGain = imp->fNoiseGeneratorGain, fAmplitude = imp->fNoiseAmplitude;
            const float fDuration = imp->fMaxMeasurementDuration;
            const int iIrNext = imp->iIrLengthNext, iMaxNext = imp->iMaxFramesNext;
            writer = std::thread([&, fStep, fError, fThreshold, fGain, fAmplitude, fDuration, iIrNext, iMaxNext]() {
                long polls = 0;
                while (!stop.load())
                {
                    TovixAlgCoreFieldStore(&imp->fStepSize, fStep);
                    TovixAlgCoreFieldStore(&imp->fMeasurementError, fError);
                    TovixAlgCoreFieldStore(&imp->fErrorThreshold, fThreshold);
                    TovixAlgCoreFieldStore(&imp->fNoiseGeneratorGain, fGain);
                    TovixAlgCoreFieldStore(&imp->fNoiseAmplitude, fAmplitude);
                    TovixAlgCoreFieldStore(&imp->fMaxMeasurementDuration, fDuration);
                    TovixAlgCoreFieldStore(&imp->iIrLengthNext, iIrNext);
                    TovixAlgCoreFieldStore(&imp->iMaxFramesNext, iMaxNext);
                    for (int j = 0; j < 2; ++j)
                        TovixAlgCoreFieldStore(&imp->ppbMeasureActive[0][j], T_BOOL(1));
                    polls += TovixAlgCoreMeasrecMeasImpresBusy(imp) ? 1 : 0;
                    std::this_thread::yield();
                }
                (void)polls;
            });
        }
        runMeasurement(3000);
        stop.store(true);
        if (writer.joinable())
            writer.join();
        const std::string out(imp->pcMeasurementPath);
        for (int k = 0; k < 2; ++k)
        {
            SCOPED_TRACE(names[k]);
            const std::vector<float> v = readFir(out + "impulse_response_" + names[k] + ".fir");
            ASSERT_EQ(v.size(), 2200u);
            if (first.size() < 2)
            {
                first.push_back(v);
                continue;
            }
            float fPeak = 0.0f;
            for (float x : first[k])
                fPeak = std::max(fPeak, std::fabs(x));
            for (size_t i = 0; i < v.size(); ++i)
                ASSERT_NEAR(v[i], first[k][i], 1e-5f * fPeak) << i;
        }
        freeTop();
        setTovixJobPool(nullptr);
        delete jobPool;
        jobPool = nullptr;
    }
}

}  // namespace

}  // namespace core_measrec_measrec_impres_test
