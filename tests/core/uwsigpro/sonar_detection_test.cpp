// The sonar's detection (CFAR on every spread's map, display maps, contacts)
// on synthetic detector inputs: Rayleigh magnitudes (squared: chi-square
// with two degrees of freedom, mean 1) with single-cell targets at known
// cells.  Through the sonar's detection job, inline and with a pool of two
// workers: one contact at each target's cell, range from the effective cell
// length, azimuth from the beam, level from the target's amplitude.  The
// detection module alone: the spreads' detections joined (a table of
// cases), the display modes, the CFAR switched off, a failing CFAR.
#include <gtest/gtest.h>

#include "core/runtime/profiler.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

const int kF = 64;
const float kFs = 44100.0f;

struct Target
{
    int iSpread, j, b;
    float fAmplitude;
};

// Rayleigh magnitudes: a^2 exponential with mean 1.
void fillNoise(std::mt19937& rng, float** ppfMap, int R, int B)
{
    std::uniform_real_distribution<double> u(1e-12, 1.0);
    for (int j = 0; j < R; ++j)
        for (int b = 0; b < B; ++b)
            ppfMap[j][b] = float(std::sqrt(-std::log(u(rng))));
}

// The contact nearest to cell (j, b), or null.
const tTovixAlgCoreSonarContactData* contactAt(const tTovixAlgCoreSonarContactData* ps, int n, float fRange,
                                               float fAzimuth)
{
    for (int i = 0; i < n; ++i)
        if (std::fabs(ps[i].fRange - fRange) < 1e-3f && std::fabs(ps[i].fAzimuth - fAzimuth) < 1e-3f)
            return &ps[i];
    return nullptr;
}

class SonarDetectionTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        setTovixJobPool(nullptr);
        m_pool.reset();
        CoreRootTest::TearDown();
    }
    std::unique_ptr<TovixJobPool> m_pool;
};

// Every child off but the detection and the receive beamformer's switch (the
// beam count); a CFAR window with a range interior.
const char kIni[] =
    "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\nEnableTracking = false\n"
    "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\nEnableOutputNormalization = false\n"
    "ActivatePreprocAndAnalysisFilterbank = false\nActivatePostprocAndAnalysisFilterbank = false\n"
    "EnableDetection = true\nEnableReceiveBeamformer = true\nEnableCfar = true\nEnableCca = true\n"
    "DetNumGuardCellsRange = 4\nDetNumGuardCellsAzimuth = 2\nDetCfarType = 0\nDetCfarFalseAlarmRate = 0.0001\n";

TEST_F(SonarDetectionTest, JobFindsTargetsOnNoise)
{
    writeConfigFile("sonar.ini", kIni);
    const Target targets[] = {{0, 100, 5, 30.0f}, {0, 400, 30, 30.0f}, {0, 800, 55, 50.0f}, {0, 950, 12, 30.0f}};
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "no pool");
        if (iPool)
        {
            m_pool.reset(createJobPool(2, 16));
            setTovixJobPool(m_pool.get());
        }
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, kF, kFs, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psDetection, nullptr);
        const int R = ps->iNumRangeCells, B = ps->iNumBeams;
        ASSERT_EQ(R, 1016);
        ASSERT_EQ(B, 61);
        // The CFAR and CCA run once per ping: their budget is the ping,
        // 690 frames of 64 samples (1.0014 s), not one frame (1.45 ms).
        const int iPingMicroseconds = int(690.0f * 64.0f / kFs * 1e6f + 0.5f);
        EXPECT_EQ(ps->psDetection->psProfiler->iFramePeriod, iPingMicroseconds);
        EXPECT_EQ(ps->psDetection->psCfar->psProfiler->iFramePeriod, iPingMicroseconds);
        EXPECT_EQ(ps->psDetection->psCca->psProfiler->iFramePeriod, iPingMicroseconds);
        // The ranges use the 29 samples a cell really covers, not 1 m.
        const float fCell = 29.0f * ps->fSoundVelocity / kFs;
        std::mt19937 rng(97);
        for (int iPing = 1; iPing <= 3; ++iPing)
        {
            SCOPED_TRACE(iPing);
            T_FLOAT** ppfMap = ps->ppppfDetectorInputData[ps->iJobBufferIndex][0];
            fillNoise(rng, ppfMap, R, B);
            for (const Target& t : targets)
                ppfMap[t.j][t.b] = t.fAmplitude;
            // The window's last frame submits the ping's job.
            ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
            TovixAlgCoreSonarSubmitDetectionJob(ps);
            TovixAlgCoreSonarWaitForDetection(ps);
            const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
            ASSERT_NE(psSet, nullptr);
            EXPECT_EQ(psSet->iPingNumber, iPing);
            // P_fa 1e-4 on 62k cells: a few false alarms at most.
            EXPECT_GE(psSet->iNumContacts, 4);
            EXPECT_LE(psSet->iNumContacts, 4 + 30);
            for (const Target& t : targets)
            {
                SCOPED_TRACE(t.j);
                const tTovixAlgCoreSonarContactData* pc = contactAt(
                    psSet->psContactData, psSet->iNumContacts, t.j * 0.5f * fCell, t.b * 2.0f - 60.0f);
                ASSERT_NE(pc, nullptr);
                EXPECT_NEAR(pc->fLevel, 20.0f * std::log10(t.fAmplitude), 1e-4f);
                EXPECT_EQ(pc->fElevation, 90.0f);
                EXPECT_EQ(pc->iTrackNumber, 0);
                EXPECT_EQ(pc->fSignalType, float(ps->peSigType[0]));
            }
            // Display mode 0: the ping's map, and the sum over the spreads.
            for (const Target& t : targets)
            {
                EXPECT_EQ(psSet->pppfDetectorMap[0][t.j][t.b], t.fAmplitude);
                EXPECT_EQ(psSet->pppfDetectorMap[1][t.j][t.b], t.fAmplitude);
            }
            TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
            // The job cleared the buffer it read.
            EXPECT_EQ(ps->ppppfDetectorInputData[1 - ps->iJobBufferIndex][0][targets[0].j][targets[0].b], 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
}

// The detection module alone on R x B maps of S spreads.
struct DetectionRig
{
    int R, B, S;
    tTovixAlgCoreSonarDetection* ps = nullptr;
    std::vector<std::vector<std::vector<float>>> input, display;
    std::vector<std::vector<float*>> inputRows, displayRows;
    std::vector<float**> inputMaps, displayMaps;
    std::vector<std::vector<T_BOOL>> detection;
    std::vector<T_BOOL*> detectionRows;
    std::vector<tTovixAlgCoreSonarContactData> contacts;
    std::vector<float> regions;
    T_INT iNumContacts = 0;

    DetectionRig(int r, int b, int s)
        : R(r), B(b), S(s), input(s, std::vector<std::vector<float>>(r, std::vector<float>(b))),
          display(s, std::vector<std::vector<float>>(r, std::vector<float>(b))), inputRows(s), displayRows(s),
          detection(b, std::vector<T_BOOL>(r)), contacts(300), regions(size_t(8) * (r * b / 4 + 1))
    {
        for (int i = 0; i < s; ++i)
        {
            for (int j = 0; j < r; ++j)
            {
                inputRows[i].push_back(input[i][j].data());
                displayRows[i].push_back(display[i][j].data());
            }
            inputMaps.push_back(inputRows[i].data());
            displayMaps.push_back(displayRows[i].data());
        }
        for (int i = 0; i < b; ++i)
            detectionRows.push_back(detection[i].data());
    }
    bool init(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProf, int iType = 0, bool bCfar = true)
    {
        ps = TovixAlgCoreSonarDetectionInit(psMem, psProf, kF, kFs, 0.7f, 300, R, B, 29, float(2 * (B - 1)), 2.0f,
                                            32, 4, 1, 16, iType, 1e-4f, 2.89f, 1.806f, -293.5138f, 10, 0, S, 1.0f,
                                            1500.0f, 1, bCfar ? 1 : 0);
        return ps != nullptr;
    }
    void process()
    {
        const T_INT iType = 2;
        T_INT iSim = 0;
        T_FLOAT fReserved = 0.0f;
        TovixAlgCoreSonarDetectionProcess(ps, &iType, contacts.data(), detectionRows.data(), &iNumContacts,
                                          regions.data(), &iSim, &fReserved, inputMaps.data(), displayMaps.data(), 0);
    }
    float range(int j) const { return j * 0.5f * (29.0f * 1500.0f / kFs); }
    float azimuth(int b) const { return b * 2.0f - float(B - 1); }
};

// Several spreads: the contacts come from the OR of the spreads' detections,
// each with the amplitude of the spread that detected it (the largest when
// several did); with one spread, the CFAR's map and spread 0's amplitudes.
TEST_F(SonarDetectionTest, SpreadsJoinedWithTheDetectingSpreadsAmplitude)
{
    struct Expected
    {
        int j, b;
        float fAmplitude;
    };
    struct Case
    {
        const char* name;
        int S;
        std::vector<Target> targets;
        std::vector<Expected> expected;  // contacts that must exist
        std::vector<Expected> absent;    // cells without a contact
    };
    const Case cases[] = {
        {"one spread", 1, {{0, 150, 3, 30.0f}}, {{150, 3, 30.0f}}, {}},
        {"only spread 0 detects", 2, {{0, 150, 3, 30.0f}}, {{150, 3, 30.0f}}, {}},
        {"only spread 1 detects", 2, {{1, 150, 3, 30.0f}}, {{150, 3, 30.0f}}, {}},
        {"both, spread 1 louder", 2, {{0, 150, 3, 20.0f}, {1, 150, 3, 40.0f}}, {{150, 3, 40.0f}}, {}},
        {"both, spread 0 louder", 2, {{0, 150, 3, 40.0f}, {1, 150, 3, 20.0f}}, {{150, 3, 40.0f}}, {}},
        {"one target per spread", 3,
         {{0, 80, 1, 30.0f}, {1, 220, 5, 35.0f}, {2, 150, 3, 25.0f}},
         {{80, 1, 30.0f}, {220, 5, 35.0f}, {150, 3, 25.0f}}, {}},
        {"a weak echo in one spread only", 2, {{0, 150, 3, 1.2f}}, {}, {{150, 3, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DetectionRig rig(300, 7, c.S);
        ASSERT_TRUE(rig.init(psRoot, psRootProfiler));
        std::mt19937 rng(5);
        for (int s = 0; s < c.S; ++s)
        {
            fillNoise(rng, rig.inputMaps[s], rig.R, rig.B);
            // Quiet around the targets so that only the targets detect.
            for (int j = 60; j < 240; ++j)
                for (int b = 0; b < rig.B; ++b)
                    rig.input[s][j][b] = 1.0f;
        }
        for (const Target& t : c.targets)
            rig.input[t.iSpread][t.j][t.b] = t.fAmplitude;
        rig.process();
        for (const Expected& e : c.expected)
        {
            SCOPED_TRACE(e.j);
            EXPECT_EQ(rig.detection[e.b][e.j], 1);
            const tTovixAlgCoreSonarContactData* pc =
                contactAt(rig.contacts.data(), rig.iNumContacts, rig.range(e.j), rig.azimuth(e.b));
            ASSERT_NE(pc, nullptr);
            EXPECT_NEAR(pc->fLevel, 20.0f * std::log10(e.fAmplitude), 1e-4f);
            EXPECT_EQ(pc->fSignalType, 2.0f);
        }
        for (const Expected& e : c.absent)
        {
            EXPECT_EQ(rig.detection[e.b][e.j], 0);
            EXPECT_EQ(contactAt(rig.contacts.data(), rig.iNumContacts, rig.range(e.j), rig.azimuth(e.b)), nullptr);
        }
        // No contact inside the quiet block but the targets'.
        int iInBlock = 0;
        for (int i = 0; i < rig.iNumContacts; ++i)
            if (rig.contacts[i].fRange > rig.range(60) && rig.contacts[i].fRange < rig.range(239))
                ++iInBlock;
        EXPECT_EQ(iInBlock, int(c.expected.size()));
        EXPECT_EQ(TovixAlgCoreSonarDetectionFree(rig.ps), 0);
    }
}

// The display matrices by mode; mode 1 leaves 1e-6 in the map's exact zeros.
TEST_F(SonarDetectionTest, DisplayModes)
{
    for (int iMode : {0, 1, 2, 3, 7})
    {
        SCOPED_TRACE(iMode);
        DetectionRig rig(200, 5, 2);
        ASSERT_TRUE(rig.init(psRoot, psRootProfiler));
        std::mt19937 rng(11);
        for (int s = 0; s < 2; ++s)
            fillNoise(rng, rig.inputMaps[s], rig.R, rig.B);
        rig.input[1][17][2] = 0.0f;
        rig.input[0][90][4] = 0.0f;
        const auto original = rig.input;
        rig.ps->iDisplayMode = iMode;
        rig.process();
        for (int s = 0; s < 2; ++s)
            for (int j = 0; j < rig.R; ++j)
                for (int b = 0; b < rig.B; ++b)
                {
                    const float x = original[s][j][b];
                    float fExpected;
                    switch (iMode)
                    {
                    case 0:
                        fExpected = x;
                        break;
                    case 1:
                        fExpected = 10.0f * std::log10(x == 0.0f ? 1e-6f : x);
                        ASSERT_EQ(rig.input[s][j][b], x == 0.0f ? 1e-6f : x);
                        break;
                    case 2:
                        fExpected = 10.0f * std::log10(rig.ps->pppfCfarFilteredData[s][j][b]);
                        break;
                    default:
                        fExpected = rig.ps->pppfModifiedCfarFilteredDataToPlot[s][j][b];
                        break;
                    }
                    ASSERT_FLOAT_EQ(rig.display[s][j][b], fExpected) << s << " " << j << " " << b;
                }
        if (iMode != 1)
        {
            EXPECT_EQ(rig.input, original);
        }
        EXPECT_EQ(TovixAlgCoreSonarDetectionFree(rig.ps), 0);
    }
}

// The profiler tree: the detection's node holds its "One" node ("Fill and
// acc buffer") beside the CFAR and CCA nodes, never started by a ping; it
// goes with the module.
TEST_F(SonarDetectionTest, ProfilerNodesOfTheDetection)
{
    DetectionRig rig(200, 5, 2);
    ASSERT_TRUE(rig.init(psRoot, psRootProfiler));
    const tTovixAlgCoreProfiler* psFill = rig.ps->psProfilerFill;
    ASSERT_NE(psFill, nullptr);
    EXPECT_STREQ(TovixAlgCoreProfilerGetName(psFill), "One");
    EXPECT_STREQ(TovixAlgCoreProfilerGetDescription(psFill), "Fill and acc buffer");
    EXPECT_EQ(psFill->psParent, rig.ps->psProfiler);
    std::mt19937 rng(3);
    for (int s = 0; s < 2; ++s)
        fillNoise(rng, rig.inputMaps[s], rig.R, rig.B);
    rig.process();
    EXPECT_EQ(TovixAlgCoreProfilerGetMean(psFill), 0.0f);
    EXPECT_EQ(TovixAlgCoreSonarDetectionFree(rig.ps), 0);
    for (const tTovixAlgCoreProfiler* p = psRootProfiler; p != nullptr; p = TovixAlgCoreProfilerGetNext(p))
        EXPECT_STRNE(TovixAlgCoreProfilerGetDescription(p), "Fill and acc buffer");
}

// With the CFAR off the detection map is the caller's and the CCA labels it;
// a CFAR that cannot be made leaves no CCA and no module.
TEST_F(SonarDetectionTest, CfarOffAndCfarFailing)
{
    {
        DetectionRig rig(100, 5, 1);
        ASSERT_TRUE(rig.init(psRoot, psRootProfiler, 0, false));
        EXPECT_EQ(rig.ps->psCfar, nullptr);
        ASSERT_NE(rig.ps->psCca, nullptr);
        for (int j = 0; j < rig.R; ++j)
            for (int b = 0; b < rig.B; ++b)
                rig.input[0][j][b] = 1.0f;
        rig.input[0][40][2] = 9.0f;
        rig.detection[2][40] = 1;
        rig.detection[2][41] = 1;
        rig.process();
        EXPECT_EQ(rig.detection[2][40], 1);
        EXPECT_EQ(rig.detection[2][41], 1);
        ASSERT_EQ(rig.iNumContacts, 1);
        EXPECT_NEAR(rig.contacts[0].fRange, rig.range(40), 1e-4f);
        EXPECT_NEAR(rig.contacts[0].fLevel, 20.0f * std::log10(9.0f), 1e-4f);
        EXPECT_EQ(TovixAlgCoreSonarDetectionFree(rig.ps), 0);
    }
    {
        // The ordered-statistic window cannot fit 20 range cells.
        MessageCapture messages;
        tTovixAlgCoreMemManagement* psFirstChild = TovixAlgCoreMemmanGetNext(psRoot);
        DetectionRig rig(20, 5, 1);
        EXPECT_FALSE(rig.init(psRoot, psRootProfiler, 5));
        EXPECT_EQ(messages.count("cfar module inititialization failed!", TOVIX_MESSAGE_ERROR), 1) << messages.dump();
        EXPECT_EQ(messages.count("cca module inititialization failed!", TOVIX_MESSAGE_ERROR), 1) << messages.dump();
        EXPECT_EQ(TovixAlgCoreMemmanGetNext(psRoot), psFirstChild) << "a context was left";
    }
}

}  // namespace

namespace
{

// A multiplier search the CFAR tab asks for runs as a job of its own: the
// CFAR keeps its multipliers until the search is done, and the next ping
// applies them (inline, without a pool: the ping that asked).  Beta 0.459
// at P_fa 1e-3 gives alpha_T = 16.43; the ordered statistic k = 16 of 32
// gives alpha_OS = 12.83.
TEST_F(SonarDetectionTest, MultiplierSearchRunsAsItsOwnJob)
{
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "no pool");
        if (iPool)
        {
            m_pool.reset(createJobPool(2, 16));
            setTovixJobPool(m_pool.get());
        }
        DetectionRig rig(200, 5, 1);
        ASSERT_TRUE(rig.init(psRoot, psRootProfiler));
        tTovixAlgCoreSonarCfar* psCfar = rig.ps->psCfar;
        std::mt19937 rng(23);
        fillNoise(rng, rig.inputMaps[0], rig.R, rig.B);
        rig.process();
        EXPECT_EQ(rig.ps->iSearchesApplied, 0);
        psCfar->fCfarFalseAlarmRate = 1e-3f;
        psCfar->fForgettingFactor = 0.459f;
        psCfar->iCfarOsOrder = 16;
        psCfar->bRecalcTempMultiplier = 1;
        psCfar->bRecalcOsMultiplier = 1;
        rig.process();
        if (iPool)
        {
            TovixAlgCoreJobmanWait(rig.ps->sSearchJob);
            rig.process();
        }
        EXPECT_EQ(rig.ps->iSearchesApplied, 1);
        EXPECT_EQ(rig.ps->bSearchPending, 0);
        EXPECT_NEAR(psCfar->fTempMultiplier, 16.43f, 0.01f);
        EXPECT_NEAR(psCfar->fOsMultiplier, 12.83f, 0.01f);
        EXPECT_EQ(psCfar->bRecalcTempMultiplier, 0);
        // A reset waits for a running search and applies it.
        psCfar->bRecalcTempMultiplier = 1;
        psCfar->fForgettingFactor = 0.25f;
        rig.process();
        EXPECT_EQ(TovixAlgCoreSonarDetectionReset(rig.ps), 0);
        EXPECT_EQ(rig.ps->iSearchesApplied, 2);
        EXPECT_EQ(psCfar->fTempMultiplier, TovixAlgCoreSonarCfarCalcTemporalMultiplier(psCfar, 1e-3f, 0.25f));
        EXPECT_EQ(TovixAlgCoreSonarDetectionFree(rig.ps), 0);
    }
}

}  // namespace
