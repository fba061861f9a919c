// The underwater family's frame paths allocate nothing on the processing
// thread: the GPS module with smoothing (predictions, fix checks, device
// readings through the service hooks), and the recorded-ping reader with a
// job pool (its loader opens and reads files on a worker; the processing
// thread only waits for finished jobs).  This program replaces the global
// allocation functions by counting ones (alloc_counter.cpp, hence a program
// of its own).

#include "core/runtime/app_services.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/uwsigpro/gps.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/cca.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/uwd.h"

#include "../uwsigpro/communication/uwd_fixture.h"
#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>
#include <string>

namespace
{

int g_iList = 0;
double g_dLat = 54.4;

int readDevice(void* pvList, int iUserId, TovixGpsQuantity eQuantity, double* pdValue)
{
    if (pvList != &g_iList || iUserId != 999)
        return -1;
    *pdValue = eQuantity == TOVIX_GPS_LATITUDE ? g_dLat : eQuantity == TOVIX_GPS_LONGITUDE ? 10.2 : 0.3;
    return 0;
}

bool deviceActive(void* pvList, int)
{
    return pvList == &g_iList;
}

const TovixAppServiceHooks kHooks = {nullptr, readDevice, deviceActive, nullptr};

class UwsigproNoAlloc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(m_folder));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    }
    void TearDown() override
    {
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        m_config.reset();
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
};

// The sonar's ping cycle over three pings (receive windows, idle frames,
// detection jobs with their hand-over and published results), without a
// pool and with a pool of two workers.
TEST_F(UwsigproNoAlloc, SonarPingCycleAllocatesNothing)
{
    writeFileBytes(m_folder + "sonar.ini", "EnableMainControlUnit = false\nEnableDetection = true\n");
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool);
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psProfiler, 64, 44100.0f, 2, 2, 0.05f);
        ASSERT_NE(ps, nullptr);
        TestRows<float> in(2, 64, 0.25f), out(2, 64);
        TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
        const long lBefore = tovixTestThreadAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int i = 0; i < 3 * ps->iFramesBetweenPings; ++i)
        {
            TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
            // Frames here run far faster than real time: on a loaded machine
            // a ping's job could still run when the next ping submits, and
            // that ping would be dropped (with its message).  Each ping's job
            // ends before the next ping, as at the real frame rate.
            if ((i + 1) % ps->iFramesBetweenPings == 0)
                TovixAlgCoreSonarWaitForDetection(ps);
        }
        EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        EXPECT_EQ(ps->iJobsSubmitted, 3);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

// The transmit side over two pings in each transmit mode (notch, steered
// beam, pseudo-omnidirectional, omnidirectional) with pulses of every type,
// and with the wave-file reader (played, zeroed and rewound after each
// pulse): nothing allocated on the processing thread.
TEST_F(UwsigproNoAlloc, SonarTransmitSideAllocatesNothing)
{
    // A pulse file of five frames, 16-bit PCM at 44.1 kHz.
    std::string wav = "RIFF" + littleEndian32(36 + 640) + "WAVEfmt " + littleEndian32(16) +
                      std::string("\x01\x00\x01\x00", 4) + littleEndian32(44100) + littleEndian32(88200) +
                      std::string("\x02\x00\x10\x00", 4) + "data" + littleEndian32(640);
    for (int i = 0; i < 320; ++i)
        wav += std::string{char(i & 0xff), char(0x10)};
    writeFileBytes(m_folder + "pulse.wav", wav);
    const std::string signals =
        "EnableMainControlUnit = false\nEnableDetection = false\nMaximumNumberProcessedSignals = 7\n"
        "NumberProcessedSignals = 7\nSigGenSignal0Type = 0\nSigGenSignal1Type = 1\nSigGenSignal2Type = 2\n"
        "SigGenSignal3Type = 3\nSigGenSignal4Type = 4\nSigGenSignal5Type = 5\nSigGenSignal6Type = 6\n"
        "TxBfNumberOfBeamAreas = 9\nTxBfSteeringDirectionSignal3 = 30\n";
    const std::string texts[] = {
        signals + "TxBfBeamformerType = 0\n", signals + "TxBfBeamformerType = 1\n",
        signals + "TxBfBeamformerType = 2\n", signals + "TxBfBeamformerType = 3\n",
        "EnableMainControlUnit = false\nEnableDetection = false\nActivateSignalPrototyping = false\n"
        "WavreaderFileName0 = " + m_folder + "pulse.wav\n"};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        writeFileBytes(m_folder + "sonar.ini", text);
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psProfiler, 64, 44100.0f, 4, 8, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psSignalGeneration, nullptr);
        TestRows<float> in(4, 64, 0.25f), out(8, 64);
        TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
        const long lBefore = tovixTestThreadAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int i = 0; i < 2 * ps->iFramesBetweenPings; ++i)
            TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
        EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        if (text.find("pulse.wav") != std::string::npos)
        {
            EXPECT_EQ(ps->psSignalGeneration->psFilereader->iRewinds, 2);
            EXPECT_TRUE(ps->psSignalGeneration->psFilereader->psWavreader->psWaveAbstraction[0].bLoaded);
        }
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
}

// The receive chain per window frame (analysis filterbank, receive
// beamformer, Doppler stretching and the correlator with its scratch) for
// one signal and one spread, three signals by five spreads, and limited
// correlation with gapless sectors; the reference pulse is fed as the
// signal generation would leave it.
TEST_F(UwsigproNoAlloc, SonarReceiveChainAllocatesNothing)
{
    const char* const configs[] = {
        "EnableMainControlUnit = false\nEnableDetection = false\nEnableSignalGeneration = false\n",
        "EnableMainControlUnit = false\nEnableDetection = false\nEnableSignalGeneration = false\n"
        "MaximumNumberProcessedSignals = 3\nNumberProcessedSignals = 3\nMchCorrNumberSpreads = 5\n"
        "MchCorrMaxTargetSpeed = 8\nMchCorrMinTargetSpeed = -8\n",
        "EnableMainControlUnit = false\nEnableDetection = false\nEnableSignalGeneration = false\n"
        "MaximumNumberProcessedSignals = 3\nNumberProcessedSignals = 3\nMchCorrNumberSpreads = 2\n"
        "MchCorrEnabledLimitedCorr = true\nMchCorrLimitedCorrAngularWidth = 30\nMchCorrPreventOverlapping = true\n"
        "TxBfSteeringDirectionSignal0 = -40\nTxBfSteeringDirectionSignal1 = 0\nTxBfSteeringDirectionSignal2 = 40\n",
    };
    for (const char* pcConfig : configs)
    {
        SCOPED_TRACE(pcConfig);
        writeFileBytes(m_folder + "sonar.ini", pcConfig);
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psProfiler, 64, 44100.0f, 8, 4, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psMchCorr, nullptr);
        std::mt19937 gen(1);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        TestRows<float> in(8, 64), out(4, 64);
        const auto frame = [&](int c) {
            for (int i = 0; i < ps->iNumberProcessedSignals; ++i)
                for (int n = 0; n < 64; ++n)
                    ps->ppfGenSignTimeFrame[i][n] = c >= 1 && c <= ps->iPulseFrames ? std::sin(0.3f * n + i) : 0.0f;
            for (auto& row : in.data)
                for (float& v : row)
                    v = noise(gen);
            TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
        };
        frame(0);
        const long lBefore = tovixTestThreadAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int c = 1; c < 2 * ps->iFramesBetweenPings; ++c)
            frame(c % ps->iFramesBetweenPings);
        EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
}

// The cognitive main control unit over 40 pings of simulated tracks (two
// path laws, then five: tracks made while it runs), inline and with a pool,
// every decision mode: nothing allocated on any thread once the first
// cycle has run, the memory manager's block count unchanged.
TEST_F(UwsigproNoAlloc, SonarMainControlUnitCyclesAllocateNothing)
{
    writeFileBytes(m_folder + "sonar.ini",
                   "EnableMainControlUnit = true\nMctrlUnitEnableCognitiveMode = true\nEnableTracking = true\n"
                   "EnableDetection = true\nEnableCfar = false\nEnableCca = false\n"
                   "EnableMultichannelCorrelation = false\nEnableSignalGeneration = false\n");
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool);
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psMctrlUnit, nullptr);
        tTovixAlgCoreSonarTrackSimulation* psSim = ps->psTracking->psTrackSimulation;
        for (int i = 0; i < 5; ++i)
        {
            tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
            law.fStartPosX = 80.0f + 40.0f * float(i);
            law.fStartPosY = -60.0f + 30.0f * float(i);
            law.fStartVelX = float(i % 2);
            ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, i, &law));
        }
        TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, 2);
        TovixAlgCoreFieldStore(&psSim->bPathLawsSet, 1);
        auto ping = [&] {
            ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
            TovixAlgCoreSonarSubmitDetectionJob(ps);
            TovixAlgCoreSonarWaitForDetection(ps);
            ps->iPingFrameCounter = 0;
            TovixAlgCoreSonarMctrlUnitProcess(ps->psMctrlUnit, ps);
        };
        ping();
        const long lBefore = tovixTestAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int p = 0; p < 40; ++p)
        {
            if (p == 20)
                TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, 5);
            TovixAlgCoreFieldStore(&ps->iDecisionMode, p % 3);
            TovixAlgCoreFieldStore(&ps->iExtractionMode, p % 6);
            ping();
        }
        EXPECT_EQ(tovixTestAllocations(), lBefore);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        EXPECT_EQ(ps->psMctrlUnit->iCycles, 41);
        EXPECT_EQ(ps->psMctrlUnit->psExtraction->psPrediction->iNumLists, 5);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

// The detection job with its CFAR, display maps and contacts on two Doppler
// spreads of noise with targets, 20 pings, without a pool and with a pool of
// two workers: nothing allocated on any thread.
TEST_F(UwsigproNoAlloc, SonarDetectionJobAllocatesNothing)
{
    writeFileBytes(m_folder + "sonar.ini", "EnableMainControlUnit = false\nEnableDetection = true\n"
                                           "MchCorrNumberSpreads = 2\nDetNumGuardCellsRange = 4\n"
                                           "DetCfarFalseAlarmRate = 0.0001\n");
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool);
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psDetection, nullptr);
        ASSERT_EQ(ps->iNumberSpreads, 2);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(1e-6f, 1.0f);
        const long lBefore = tovixTestAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        int iMinContacts = 1000;
        for (int iPing = 0; iPing < 20; ++iPing)
        {
            T_FLOAT*** pppfMaps = ps->ppppfDetectorInputData[ps->iJobBufferIndex];
            for (int s = 0; s < 2; ++s)
                for (int j = 0; j < ps->iNumRangeCells; ++j)
                    for (int b = 0; b < ps->iNumBeams; ++b)
                        pppfMaps[s][j][b] = std::sqrt(-std::log(u(rng)));
            pppfMaps[0][300][10] = 40.0f;
            pppfMaps[1][700][40] = 40.0f;
            ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
            TovixAlgCoreSonarSubmitDetectionJob(ps);
            TovixAlgCoreSonarWaitForDetection(ps);
            iMinContacts = ps->iNumContacts < iMinContacts ? ps->iNumContacts : iMinContacts;
        }
        EXPECT_EQ(tovixTestAllocations(), lBefore);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        EXPECT_GE(iMinContacts, 2);
        EXPECT_EQ(ps->iJobsSubmitted, 20);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

// The connected-component analysis of 50 random 1016 × 61 detection maps
// (10 % density, merges and the region list included) and of a map with
// more isolated cells than its region pool.
TEST_F(UwsigproNoAlloc, SonarCcaAllocatesNothing)
{
    const int R = 61, C = 1016;
    tTovixAlgCoreSonarCca* ps =
        TovixAlgCoreSonarCcaInit(psRoot, psProfiler, 64, 44100.0f, 0.7f, 300, C, R, 120.0f, 2.0f, 3, 1, 0.98f);
    ASSERT_NE(ps, nullptr);
    std::vector<T_BOOL> det(size_t(R * C));
    std::vector<T_FLOAT> amp(size_t(R * C), 1.0f);
    std::vector<const T_BOOL*> detRows(static_cast<size_t>(R));
    std::vector<const T_FLOAT*> ampRows(static_cast<size_t>(C));
    for (int r = 0; r < R; ++r)
        detRows[size_t(r)] = &det[size_t(r * C)];
    for (int c = 0; c < C; ++c)
        ampRows[size_t(c)] = &amp[size_t(c * R)];
    std::vector<tTovixAlgCoreSonarContactData> contacts(300);
    std::vector<T_FLOAT> regions(size_t(R * C / 4 * TOVIX_SONAR_CCA_REGION_FLOATS));
    std::mt19937 rng(5);
    std::bernoulli_distribution set(0.1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<std::vector<T_BOOL>> maps(50, std::vector<T_BOOL>(det.size()));
    for (auto& m : maps)
        for (T_BOOL& b : m)
            b = set(rng) ? 1 : 0;
    for (T_FLOAT& a : amp)
        a = value(rng);
    std::vector<T_BOOL> spread(det.size());
    for (int r = 0; r < R; r += 2)
        for (int c = 0; c < C; c += 2)
            spread[size_t(r * C + c)] = 1;
    maps.push_back(spread);
    T_INT iNum = 0, iSim = 0;
    T_FLOAT fReserved = 0.0f;
    const long lBefore = tovixTestThreadAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (const auto& m : maps)
    {
        std::copy(m.begin(), m.end(), det.begin());
        TovixAlgCoreSonarCcaProcess(ps, 1, contacts.data(), ampRows.data(), detRows.data(), &iNum, regions.data(),
                                    &iSim, &fReserved);
        EXPECT_GT(iNum, 0);
    }
    EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_EQ(TovixAlgCoreSonarCcaFree(ps), 0);
}

// The CFAR detector at 1016 x 61, every type over 14 pings (learning
// included), with the display curve, a temporal-multiplier request served
// in a ping and the tab raising the training window.
TEST_F(UwsigproNoAlloc, SonarCfarAllocatesNothing)
{
    const int Nr = 1016, Nb = 61;
    std::vector<float> in(size_t(Nr * Nb)), out(in.size()), disp(in.size());
    std::vector<T_BOOL> det(in.size());
    std::vector<const T_FLOAT*> inRows(static_cast<size_t>(Nr));
    std::vector<T_FLOAT*> outRows(static_cast<size_t>(Nr)), dispRows(static_cast<size_t>(Nr));
    std::vector<T_BOOL*> detRows(static_cast<size_t>(Nb));
    for (int j = 0; j < Nr; ++j)
    {
        inRows[size_t(j)] = &in[size_t(j * Nb)];
        outRows[size_t(j)] = &out[size_t(j * Nb)];
        dispRows[size_t(j)] = &disp[size_t(j * Nb)];
    }
    for (int b = 0; b < Nb; ++b)
        detRows[size_t(b)] = &det[size_t(b * Nr)];
    std::mt19937 rng(3);
    std::exponential_distribution<float> e(1.0f);
    for (float& v : in)
        v = std::sqrt(e(rng));
    for (int iType = 0; iType <= 5; ++iType)
    {
        SCOPED_TRACE(iType);
        tTovixAlgCoreSonarCfar* ps = TovixAlgCoreSonarCfarInit(psRoot, psProfiler, 64, 44100.0f, Nr, Nb, 32, 4, 2, 16,
                                                               iType, 1e-3f, 2.89f, 1.806f, -293.5138f, 0.9864f);
        ASSERT_NE(ps, nullptr);
        ps->bMakeDisplayData = 1;
        MessageCapture messages;
        const long lBefore = tovixTestThreadAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int p = 0; p < 14; ++p)
        {
            if (p == 7)
            {
                ps->bRecalcTempMultiplier = 1;
                ps->bRecalcOsMultiplier = 1;
                ps->iNumTrainingsCellsPerWindow = 24;
            }
            TovixAlgCoreSonarCfarProcess(ps, inRows.data(), outRows.data(), detRows.data(), dispRows.data());
        }
        EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        EXPECT_EQ(TovixAlgCoreSonarCfarFree(ps), 0);
        EXPECT_EQ(messages.count("", 3), 0) << messages.dump();
    }
}

}  // namespace

// 5,000 frames at 44.1 kHz / 64: 72 predictions and 7 fix checks, the fix
// moving every second.
TEST_F(UwsigproNoAlloc, GpsSmoothingAllocatesNothing)
{
    writeFileBytes(m_folder + "gps_asynch.ini", "GpsActive = true\nbKalmanActive = true\n");
    TovixAppServicesInstall(&kHooks);
    tTovixAlgCoreUwsigproGps* ps = TovixAlgCoreUwsigproGpsInit(psRoot, psProfiler, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    ps->pIoManager = &g_iList;
    TovixAlgCoreUwsigproGpsProcess(ps);
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int i = 0; i < 5000; ++i)
    {
        g_dLat = 54.4 + (i / 690) / 3600.0;
        TovixAlgCoreUwsigproGpsProcess(ps);
    }
    EXPECT_EQ(tovixTestAllocations(), lBefore);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(ps->bFixValid);
    EXPECT_GT(ps->fSpeed, 50.0f);
    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);
    TovixAppServicesInstall(nullptr);
}

// Three files of one ping each, played for 1,000 frames (several pings,
// file changes and block conversions) with a pool of two workers.
TEST_F(UwsigproNoAlloc, PingReaderWithAPoolAllocatesNothingOnTheProcessingThread)
{
    writeFileBytes(m_folder + "pelmaron.ini", "NumberofHydrophons = 2\nSamplesperHydrophonPing = 680\n"
                                              "CurentSamplerate = 60000\nDesiredSamplerate = 240000\n"
                                              "CentreFrequency = 60000\n");
    ASSERT_EQ(::mkdir((m_folder + "pelmaron").c_str(), 0700), 0);
    std::string ping = "$DATA\n";
    for (int i = 0; i < 2 * 680; ++i)
        ping += std::string{char(i), char(i >> 4), char(7 * i), char(i >> 6)};
    for (int k = 0; k < 3; ++k)
        writeFileBytes(m_folder + "pelmaron/p" + std::to_string(k) + ".sig",
                       "$SIGNAL_FILE\nSampleRate = 60000\nArray Size = 2 * 680\n" + ping);
    std::unique_ptr<TovixJobPool> pool(createJobPool(2, 16));
    setTovixJobPool(pool.get());
    tTovixAlgCoreUwsigproPelmaron* ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, psProfiler, 64, 240000.0f);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreUwsigproPelmaronProcess(ps);
    const long lBefore = tovixTestThreadAllocations();
    for (int i = 0; i < 1000; ++i)
        TovixAlgCoreUwsigproPelmaronProcess(ps);
    EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
    EXPECT_GE(ps->iPingCount, 10);
    EXPECT_EQ(ps->iOpenedOnProcessingThread, 0);
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
    setTovixJobPool(nullptr);
}

// Files of two geometries (2 * 680 at 60 kHz and 3 * 500 at 48 kHz) in one
// folder: the reader switches between them at ping boundaries, the new
// buffers and converters made and the old ones freed by the loader on the
// pool, never on the processing thread.
TEST_F(UwsigproNoAlloc, PingReaderSwitchingGeometryAllocatesNothingOnTheProcessingThread)
{
    writeFileBytes(m_folder + "pelmaron.ini", "NumberofHydrophons = 2\nSamplesperHydrophonPing = 680\n"
                                              "CurentSamplerate = 60000\nDesiredSamplerate = 240000\n"
                                              "CentreFrequency = 60000\n");
    ASSERT_EQ(::mkdir((m_folder + "pelmaron").c_str(), 0700), 0);
    const struct
    {
        const char* pcHeader;
        int iCells;
    } asFiles[] = {{"SampleRate = 60000\nArray Size = 2 * 680\n", 2 * 680},
                   {"SampleRate = 48000\nArray Size = 3 * 500\n", 3 * 500},
                   {"SampleRate = 60000\nArray Size = 2 * 680\n", 2 * 680},
                   {"SampleRate = 48000\nArray Size = 3 * 500\n", 3 * 500}};
    for (int k = 0; k < 4; ++k)
    {
        std::string ping = "$DATA\n";
        for (int i = 0; i < asFiles[k].iCells; ++i)
            ping += std::string{char(i), char(i >> 4), char(7 * i), char(i >> 6)};
        writeFileBytes(m_folder + "pelmaron/p" + std::to_string(k) + ".sig",
                       std::string("$SIGNAL_FILE\n") + asFiles[k].pcHeader + ping);
    }
    std::unique_ptr<TovixJobPool> pool(createJobPool(2, 16));
    setTovixJobPool(pool.get());
    tTovixAlgCoreUwsigproPelmaron* ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, psProfiler, 64, 240000.0f);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreUwsigproPelmaronProcess(ps);
    const long lBefore = tovixTestThreadAllocations();
    int iSwitches = 0, iRows = ps->iNumHydrophones;
    for (int i = 0; i < 2000; ++i)
    {
        TovixAlgCoreUwsigproPelmaronProcess(ps);
        if (ps->iNumHydrophones != iRows)
        {
            ++iSwitches;
            iRows = ps->iNumHydrophones;
        }
    }
    EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
    EXPECT_GE(iSwitches, 4);
    EXPECT_GE(ps->iPingCount, 10);
    EXPECT_EQ(ps->iOpenedOnProcessingThread, 0);
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
    setTovixJobPool(nullptr);
}

// The family frame: the sonar on a factor-4 clock (slot sub-sampling), a
// second top with the converter pair and both target-detection selections,
// 1,000 frames each.
TEST_F(UwsigproNoAlloc, FamilyFrameAllocatesNothing)
{
    const char* const texts[] = {
        "SonarSignalProcessingActive = true\nbSonarEnabled = true\niFrameshiftTargetDetect = 64\n"
        "fSampleRateTargetDetect = 11025\n",
        "SonarSignalProcessingActive = true\nbSonarEnabled = true\niFrameshiftTargetDetect = 32\n"
        "fSampleRateTargetDetect = 22050\nbSamplerateconInputOutputTargetDetectEnabled = true\n"
        "bSamplerateconDownTarDetectActive = true\nbSamplerateconUpTarDetectActive = true\n"
        "bSignalselInputTargetDetectEnabled = true\nMicToSonarActive = true\n"
        "bSignalselOutputTargetDetectEnabled = true\nSonarToLspActive = true\n",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        writeFileBytes(m_folder + "uwsigpro.ini", text);
        tTovixAlgCoreUwsigpro* ps = TovixAlgCoreUwsigproInit(psRoot, psProfiler, 64, 44100.0f, 2, 2, 1, 2);
        ASSERT_NE(ps, nullptr);
        TestRows<float> hyd(2, 64, 0.25f), mic(1, 64), proj(2, 64), lsp(2, 64);
        TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
        const long lBefore = tovixTestAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int i = 0; i < 1000; ++i)
            TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
        EXPECT_EQ(tovixTestAllocations(), lBefore);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        EXPECT_GT(ps->psSonar->iProcessCount, 200);
        EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
    }
}

// The tracking over 200 pings: three moving targets and 20 clutter
// contacts per ping with simulated tracks on two path laws, then pings of
// 300 free contacts without updating until the store's pool is full (its refusal said once,
// with the message clock standing still, before counting): nothing
// allocated, no memory block made or given back.
// A message clock that stands still (and is not 0, "never"): a limiter
// holds back everything after its first message.
int64_t stillMessageClock()
{
    return 1;
}

TEST_F(UwsigproNoAlloc, SonarTrackingAllocatesNothing)
{
    tTovixAlgCoreSonarTracking* ps = TovixAlgCoreSonarTrackingInit(psRoot, psProfiler, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
    law.fStartPosX = 200.0f;
    law.fStartVelY = 1.0f;
    ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(ps->psTrackSimulation, 0, &law));
    law.fStartPosX = -100.0f;
    ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(ps->psTrackSimulation, 1, &law));
    TovixAlgCoreFieldStore(&ps->psTrackSimulation->bPathLawsSet, 1);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> range(20.0f, 500.0f), azimuth(-60.0f, 60.0f);
    std::vector<tTovixAlgCoreSonarContactData> contacts(300);
    auto ping = [&](int p, int n, bool bTargets) {
        for (int j = 0; j < n; ++j)
        {
            contacts[size_t(j)] = tTovixAlgCoreSonarContactData();
            contacts[size_t(j)].fRange = range(rng);
            contacts[size_t(j)].fAzimuth = azimuth(rng);
            contacts[size_t(j)].fElevation = 90.0f;
        }
        if (bTargets)
            for (int t = 0; t < 3; ++t)
            {
                contacts[size_t(t)].fRange = 100.0f + 100.0f * t + 0.5f * p;
                contacts[size_t(t)].fAzimuth = -30.0f + 30.0f * t;
            }
        TovixAlgCoreSonarTrackingProcess(ps, contacts.data(), n);
    };
    ping(0, 23, true);
    TovixAlgCoreMessageSetClock(&stillMessageClock);
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int p = 1; p < 200; ++p)
        ping(p, 23, true);
    EXPECT_EQ(tovixTestAllocations(), lBefore);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_GT(TovixAlgCoreSonarTrackingCountLists(ps->psTrackList), 3);
    // Fill the pool (no updating: every contact is free and opens tracks):
    // the first refusal is said (allocating its message).
    TovixAlgCoreFieldStore(&ps->psTrackUpdating->bActive, 0);
    int p = 200;
    while (ps->psTrackList->psPool->iRefused == 0 && p < 400)
        ping(p++, 300, false);
    ASSERT_GT(ps->psTrackList->psPool->iRefused, 0);
    const long lFull = tovixTestAllocations();
    for (int k = 0; k < 20; ++k)
        ping(p++, 300, false);
    EXPECT_EQ(tovixTestAllocations(), lFull);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    TovixAlgCoreMessageSetClock(nullptr);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

// The speech node with both telephonies, every stage of the analog one
// created (speech enhancement, NELE with AGC and noise-dependent gain, talk
// intention with voice detection, post-processing with limiter): frames in
// every path choice (receive, push to talk, test mode) allocate nothing.
TEST_F(UwsigproNoAlloc, TelephonyFramesAllocateNothing)
{
    writeFileBytes(m_folder + "sonar_processing_underwatercommunication.ini", "bUnderwaterSpeechCommEnabled = true\n");
    writeFileBytes(m_folder + "sonar_processing_underwatertelephony.ini",
                   "TalkIntVoiceactivitydetectionactive = true\n");
    tTovixAlgCoreUnderwaterCommunication* ps =
        TovixAlgCoreUnderwaterCommunicationInit(psRoot, psProfiler, 64, 96000.0f, 2, 1, 1, 1, 256);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreUnderwaterTelephony* psTel = ps->psSpeechComm->psAnalogTelephony;
    ASSERT_NE(psTel, nullptr);
    ASSERT_NE(psTel->psTalkInt, nullptr);
    ASSERT_NE(ps->psSpeechComm->psMadComm, nullptr);
    TestRows<float> mic(2, 64), hyd(1, 64), proj(1, 64), lsp(1, 64);
    for (int n = 0; n < 64; ++n)
    {
        mic.data[0][n] = mic.data[1][n] = 0.3f * std::sin(0.2f * n);
        hyd.data[0][n] = 0.2f * std::sin(1.1f * n);
    }
    TovixAlgCoreUnderwaterCommunicationProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
    const long lBefore = tovixTestThreadAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int i = 0; i < 300; ++i)
    {
        TovixAlgCoreFieldStore(&psTel->psTalkInt->bPushToTalkPressed, T_BOOL(i / 50 % 2));
        TovixAlgCoreFieldStore(&psTel->TestmodeActive, T_BOOL(i >= 200));
        TovixAlgCoreUnderwaterCommunicationProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
    }
    EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(ps), 0);
}

// The data modem's frames while packages go round its loop: the chirp
// search (in both of its energy forms), the package timing search spread
// over frames, the bit decisions and the decoder.
TEST_F(UwsigproNoAlloc, DataModemFramesAllocateNothing)
{
    for (int iForm : {TOVIX_UWD_ENERGY_SLIDING, TOVIX_UWD_ENERGY_TRANSFORM})
    {
        SCOPED_TRACE(iForm);
        // The data modem example's set.
        UwdModemFile file;
        file.iChirpLength = 512;
        writeFileBytes(m_folder + "sonar_processing_underwater_data_comm.ini", file.text());
        tTovixAlgCoreUwd* ps = TovixAlgCoreUwdInit(psRoot, psProfiler, 256, 48000.0f);
        ASSERT_NE(ps, nullptr);
        ps->psReceiver->iChirpEnergyForm = iForm;
        ASSERT_EQ(TovixAlgCoreUwdSlidingChirpSearch(ps->psReceiver, 1), iForm == TOVIX_UWD_ENERGY_SLIDING ? 1 : 0);
        ASSERT_LT(ps->psReceiver->iTimingShiftsPerFrame, 2 * ps->psReceiver->iTimingReach + 1);
        std::vector<T_INT> bits(28 * 4);
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = T_INT((i * 7 + 3) % 5 < 2);
        ASSERT_GE(TovixAlgCoreUwdWriteMessage(ps->psCoder, ps->psGeneratorSending, bits.data(), T_INT(bits.size())),
                  0);
        TovixAlgCoreUwdProcess(ps);
        const long lBefore = tovixTestThreadAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int i = 0; i < 60; ++i)
            TovixAlgCoreUwdProcess(ps);
        EXPECT_EQ(tovixTestThreadAllocations(), lBefore);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
        EXPECT_GE(ps->psDecoder->iNumPackagesReceived, 3);
        EXPECT_EQ(TovixAlgCoreUwdReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
    }
}
