/*
 * Exercises how the device geometry is read: seat rows, microphone and loudspeaker counts, and 3D
 * positions. Tests that need a file write ini text into a temporary directory, call Init with the
 * counts that hold unless the file overrides them, check the structure and give it back with Free.
 * The current structure is also reachable through a getter, which yields null again after Free or
 * a failed Init.
 */
#include "core/runtime/deviceparameters.h"

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

class DevparamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        TovixAlgCoreResmanSetDefaults();
        psParent = TovixAlgCoreMemmanInit(nullptr, "Params", "Main parameters");
        ASSERT_NE(psParent, nullptr);
    }
    // Leaks are reported as messages during Deinit, so the capture has to exist before that call.
    // A test that forgets Free fails here.
    void TearDown() override
    {
        MessageCapture capture;
        TovixAlgCoreMemmanDeinit(psParent);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
        m_config.reset();
    }
    // Must run before Init. Tests that call it again rely on the new text replacing the old.
    void writeDevice(const std::string& text)
    {
        writeFileBytes(m_dir.path().toStdString() + "/device_parameters.ini", text);
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the directory it points to.
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreMemManagement* psParent = nullptr;
};

}  // namespace

TEST_F(DevparamsTest, WithoutFileOneRowHoldsBothDefaultSeats)
{
    // The counts are, in order: standard and auxiliary microphones, standard and auxiliary
    // loudspeakers, loudspeaker inputs, microphone outputs.
    tTovixAlgCoreDeviceparameters* ps = TovixAlgCoreDeviceparametersInit(psParent, 4, 2, 3, 1, 3, 4);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreGetDeviceparameters(), ps);
    EXPECT_EQ(ps->iNumRows, 1);
    EXPECT_EQ(ps->iNumSeats, 2);
    EXPECT_EQ(ps->piNumSeatsPerRow[0], 2);
    for (int s = 0; s < 2; s++)
    {
        EXPECT_EQ(ps->psSeat[s].iRow, 0);
        EXPECT_EQ(ps->psSeat[s].iIndexInRow, s);
        EXPECT_EQ(ps->psSeat[s].fX, 0.0f);
    }
    // The totals count outputs and inputs separately (4 + 2 + 4 = 10 microphones), although
    // psMicOut and psLspIn alias the standard records at the start of each array.
    EXPECT_EQ(ps->iNumAllMic, 4 + 2 + 4);
    EXPECT_EQ(ps->iNumAllLsp, 3 + 1 + 3);
    EXPECT_EQ(ps->psStdMic, ps->psAllMic);
    EXPECT_EQ(ps->psAuxMic, ps->psAllMic + 4);
    EXPECT_EQ(ps->psMicOut, ps->psAllMic);
    EXPECT_EQ(ps->psAuxLsp, ps->psAllLsp + 3);
    EXPECT_EQ(ps->psLspIn, ps->psAllLsp);
    EXPECT_EQ(ps->psAuxLsp[0].fAzimuth, 0.0f);
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreGetDeviceparameters(), nullptr);
}

TEST_F(DevparamsTest, SeatsAreAssignedRowByRowAndTooManyFail)
{
    const std::string rows = "iNumRows = 2\niNumSeatsInRow0 = 2\niNumSeatsInRow1 = 1\n"
                             "fSeatRow0Pos1PosX = 10\nfSeatRow0Pos1DirAzim = 0.5\nfSeatRow1Pos0PosZ = -3\n"
                             "fSeatRow1Pos0DirElev = 0.25\n";
    writeDevice(rows + "iNumSeats = 3\n");
    tTovixAlgCoreDeviceparameters* ps = TovixAlgCoreDeviceparametersInit(psParent, 1, 0, 1, 0, 1, 1);
    ASSERT_NE(ps, nullptr);
    // Pairs of row and index in that row. Row 0 takes seats 0 and 1, so the key for row 1,
    // position 0 lands in psSeat[2].
    const int expected[3][2] = {{0, 0}, {0, 1}, {1, 0}};
    for (int s = 0; s < 3; s++)
    {
        EXPECT_EQ(ps->psSeat[s].iRow, expected[s][0]) << s;
        EXPECT_EQ(ps->psSeat[s].iIndexInRow, expected[s][1]) << s;
    }
    EXPECT_FLOAT_EQ(ps->psSeat[1].fX, 10.0f);
    EXPECT_FLOAT_EQ(ps->psSeat[1].fDirAzimuth, 0.5f);
    EXPECT_FLOAT_EQ(ps->psSeat[2].fZ, -3.0f);
    EXPECT_FLOAT_EQ(ps->psSeat[2].fDirElevation, 0.25f);
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(ps), 0);

    writeDevice(rows + "iNumSeats = 2\n");
    MessageCapture capture;
    // 2 + 1 seats do not fit into 2, and Init refuses rather than dropping one. No Free follows,
    // so the check in TearDown also covers whatever the failed call had allocated.
    EXPECT_EQ(TovixAlgCoreDeviceparametersInit(psParent, 1, 0, 1, 0, 1, 1), nullptr);
    EXPECT_TRUE(capture.contains("the rows hold 3 seats, but iNumSeats is 2", TOVIX_MESSAGE_ERROR));
    EXPECT_EQ(TovixAlgCoreGetDeviceparameters(), nullptr);

    // Negative row counts count as empty rows.
    writeDevice("iNumRows = 2\niNumSeats = 1\niNumSeatsInRow0 = -4\niNumSeatsInRow1 = 1\n");
    // The -4 counts as 0, so the rows add up to 0 + 1 = 1 and match iNumSeats. With all six counts
    // zero, both position arrays stay null.
    ps = TovixAlgCoreDeviceparametersInit(psParent, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->piNumSeatsPerRow[0], 0);
    EXPECT_EQ(ps->psSeat[0].iRow, 1);
    EXPECT_EQ(ps->psAllMic, nullptr);
    EXPECT_EQ(ps->psAllLsp, nullptr);
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(ps), 0);
}

TEST_F(DevparamsTest, PositionsSharedRecordsAndAngles)
{
    writeDevice("iNumAuxLsp = 2\n"
                "fStdMic0PosX = 1\nfStdMic1PosY = 2\nfAuxMic0PosZ = 3\n"
                "fStdMicOut0PosX = 5\n"
                "fStdMicOut2PosX = 99\n"  // no third standard microphone: not read
                "fAuxLsp0PosY = 1000\nfStdLsp0PosZ = 7\nfStdLspIn0PosZ = 8\n");
    // Two standard microphones, three microphone outputs: the outputs share
    // the standard records only as far as those go.
    tTovixAlgCoreDeviceparameters* ps = TovixAlgCoreDeviceparametersInit(psParent, 2, 1, 1, 0, 1, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->psStdMic[0].fX, 5.0f);  // overwritten by the microphone output key
    EXPECT_FLOAT_EQ(ps->psStdMic[1].fY, 2.0f);
    EXPECT_FLOAT_EQ(ps->psAuxMic[0].fZ, 3.0f);
    // Output 2 has no standard record to share. Index 2 of the shared array is already
    // psAuxMic[0], so a missing bound would put the 99 there; the scan covers all 2 + 1 + 3
    // records.
    for (int i = 0; i < ps->iNumAllMic; i++)
        EXPECT_NE(ps->psAllMic[i].fX, 99.0f) << i;
    EXPECT_FLOAT_EQ(ps->psStdLsp[0].fZ, 8.0f);

    const tTovixAlgCorePosition3D& a = ps->psAuxLsp[0];
    // For the point (0, 1000, 0) the azimuth is a quarter turn from the x axis, and the polar
    // angle, measured from the z axis, is also pi / 2.
    EXPECT_NEAR(a.fDistance, 1000.0f, 1e-3f);
    EXPECT_NEAR(a.fAzimuth, static_cast<float>(M_PI / 2), 1e-6f);
    EXPECT_NEAR(a.fPolarAngle, static_cast<float>(M_PI / 2), 1e-6f);
    // The file raises the auxiliary loudspeakers from 0 to 2 but gives the second no position. At
    // distance 0 the angles have no defined value, so they must come out as 0 and not as NaN.
    const tTovixAlgCorePosition3D& origin = ps->psAuxLsp[1];
    EXPECT_EQ(origin.fAzimuth, 0.0f);
    EXPECT_EQ(origin.fPolarAngle, 0.0f);
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(ps), 0);
}

TEST_F(DevparamsTest, CountKeysAndTheirLimits)
{
    writeDevice("iNumStdMic = 3\niNumAuxMic = -1\niNumStdLsp = 1\niNumLspIn = 4\niNumAuxLsp = 100000\n");
    MessageCapture capture;
    tTovixAlgCoreDeviceparameters* ps = TovixAlgCoreDeviceparametersInit(psParent, 1, 2, 2, 2, 2, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumStdMic, 3);
    EXPECT_EQ(ps->iNumAuxMic, 2);  // refused: keeps the core's count
    EXPECT_EQ(ps->iNumStdLsp, 4);  // iNumLspIn sets the standard loudspeakers
    EXPECT_EQ(ps->iNumLspIn, 2);
    EXPECT_EQ(ps->iNumAuxLsp, 2);
    EXPECT_EQ(ps->iNumAllLsp, 4 + 2 + 2);
    // One warning each for -1 and 100000. The iNumStdLsp value of 1 that gives way to iNumLspIn
    // adds none.
    EXPECT_EQ(capture.count("out of range", TOVIX_MESSAGE_WARNING), 2);
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(ps), 0);
}
