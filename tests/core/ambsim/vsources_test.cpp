// Virtual sources: spectra equal a direct filterbank call on the wave
// frames weighted by the trajectory's gains; positions are published; an
// inactive trajectory leaves gain 1 and the last positions; a source
// without a file still gets its spectrum (the filterbank's tiny noise).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ambsim_fixture.h"
#include "core/ambsim/vsources.h"

namespace core_ambsim_vsources_test {

namespace
{

typedef tTovixAlgCoreAmbsimVsources tVsrc;

const int kF = 64;
const float kFs = 44100.0f;
const int kN = 256;
const int kBins = kN / 2 + 1;

class VsourcesTest : public AmbsimTest
{
protected:
    void SetUp() override
    {
        AmbsimTest::SetUp();
        ASSERT_EQ(runReference("ambsig_ref.py", "write " + m_dir.path().toStdString() + " 12800"), "ok\n");
        // Source 0 plays lsp0.wav and moves from (1, 0) to (0, 2) in 1 s at
        // -6 dB to 0 dB; source 1 has no file and stays at (-1, -1).
        writeConfigFile("ambsim.ini", "VsourcesFileName0 = " + m_folder +
                                          "lsp0.wav\n"
                                          "TrajectMovingSource0NumPos = 2\n"
                                          "TrajectMovingSource0Pos0X = 1\nTrajectMovingSource0Pos0Y = 0\n"
                                          "TrajectMovingSource0Pos0gainIndB = -6\n"
                                          "TrajectMovingSource0Pos1X = 0\nTrajectMovingSource0Pos1Y = 2\n"
                                          "TrajectMovingSource0Pos1timeInS = 1\n"
                                          "TrajectMovingSource1Pos0X = -1\nTrajectMovingSource1Pos0Y = -1\n");
    }
};

}  // namespace

TEST_F(VsourcesTest, SpectraOfTheWeightedFramesAndPositions)
{
    tVsrc* ps = TovixAlgCoreAmbsimVsourcesInit(psRoot, psRootProfiler, kF, kFs, kN, 2);
    ASSERT_NE(ps, nullptr);
    // The same file through a plain reader and a filterbank made alike.
    const std::string ini = "PlainFileName0 = " + m_folder + "lsp0.wav\n";
    writeConfigFile("plain.ini", ini);
    tTovixAlgCoreConfig* psPlain = TovixAlgCoreConfigLoad((m_folder + "plain.ini").c_str());
    tTovixAlgCoreCommonWavreader* psReader =
        TovixAlgCoreCommonWavreaderInit(psRoot, psRootProfiler, psPlain, "Plain", "", "", kF, kFs, 2);
    TovixAlgCoreConfigFree(psPlain);
    ASSERT_NE(psReader, nullptr);
    tTovixAlgCoreCommonFilterbankAnalysis* psFb =
        TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, psRootProfiler, nullptr, "", "", "", 0, kN, kF, kFs, 2, 1);
    ASSERT_NE(psFb, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonBiquadSetFilterType(psFb->psPreEmphasis, nullptr, "Preemphase", 7), 0);
    TestRows<tTovixAlgCoreComplex> y(2, kBins), y2(2, kBins);
    TestRows<float> x(2, kF);
    tTovixAlgCorePosition3D pos[2] = {};
    for (int t = 0; t < 100; ++t)
    {
        TovixAlgCoreAmbsimVsourcesProcess(ps, y.ptr(), pos);
        TovixAlgCoreCommonWavreaderProcess(psReader, x.ptr());
        for (int i = 0; i < 2; ++i)
            for (int n = 0; n < kF; ++n)
                x.data[i][n] *= ps->pfGains[i];
        TovixAlgCoreCommonFilterbankAnalysisProcess(psFb, x.ptr(), y2.ptr());
        ASSERT_EQ(std::memcmp(y.data[0].data(), y2.data[0].data(), sizeof(tTovixAlgCoreComplex) * kBins), 0)
            << "frame " << t;
        // The source without a file: silence analysed, which the filterbank
        // gives as noise of amplitude 1e-10 (white, not bounded by it).
        for (int k = 0; k < kBins; ++k)
            ASSERT_LE(std::fabs(y.data[1][k].re), 1e-9f);
        if (t == 0)
        {
            EXPECT_NEAR(ps->pfGains[0], std::pow(10.0, -6.0 / 20.0), 1e-4);
            EXPECT_EQ(pos[1].fX, -1.0f);
            EXPECT_EQ(pos[1].fY, -1.0f);
        }
    }
    // 100 frames of 64 samples: 0.145 s along the way from (1, 0) to (0, 2).
    EXPECT_LT(pos[0].fX, 1.0f);
    EXPECT_GT(pos[0].fY, 0.0f);
    EXPECT_GT(ps->pfGains[0], std::pow(10.0, -6.0 / 20.0));
    TovixAlgCoreCommonFilterbankAnalysisFree(psFb);
    TovixAlgCoreCommonWavreaderFree(psReader);
    EXPECT_EQ(TovixAlgCoreAmbsimVsourcesFree(ps), 0);
}

TEST_F(VsourcesTest, InactiveStagesKeepGainOneAndGiveTinyNoise)
{
    tVsrc* ps = TovixAlgCoreAmbsimVsourcesInit(psRoot, psRootProfiler, kF, kFs, kN, 2);
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> y(2, kBins);
    tTovixAlgCorePosition3D pos[2] = {};
    TovixAlgCoreAmbsimVsourcesProcess(ps, y.ptr(), pos);
    ps->psTrajectory->bActive = 0;
    ps->psFilterbank->bActive = 0;
    const tTovixAlgCorePosition3D kept = pos[0];
    TovixAlgCoreAmbsimVsourcesProcess(ps, y.ptr(), pos);
    EXPECT_EQ(ps->pfGains[0], 1.0f);
    EXPECT_EQ(ps->pfGains[1], 1.0f);
    EXPECT_EQ(std::memcmp(&pos[0], &kept, sizeof(kept)), 0);
    bool bNonZero = false;
    for (auto& row : y.data)
        for (auto& c : row)
        {
            ASSERT_LE(std::fabs(c.re), 1e-10f);
            ASSERT_LE(std::fabs(c.im), 1e-10f);
            bNonZero = bNonZero || c.re != 0.0f;
        }
    EXPECT_TRUE(bNonZero);
    EXPECT_EQ(TovixAlgCoreAmbsimVsourcesReset(ps), 0);
    EXPECT_EQ(ps->psWavreader->psWaveAbstraction[0].iPlayPos, 0);
    EXPECT_EQ(TovixAlgCoreAmbsimVsourcesFree(ps), 0);
}

}  // namespace core_ambsim_vsources_test
