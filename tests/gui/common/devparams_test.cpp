// device_parameters.ini: the writer's text read back by the reader gives the
// same seats and positions (6 significant digits), plus the literal lines.

#include "gui/common/devparams.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "core/runtime/deviceparameters.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "ini/ini_text.h"
#include "test_support.h"

namespace gui_common_devparams_test {

namespace
{

class DevparamsWriterTest : public ::testing::Test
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
    void TearDown() override
    {
        MessageCapture capture;
        TovixAlgCoreMemmanDeinit(psParent);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
        m_config.reset();
    }
    void writeDevice(const QString& text)
    {
        // A second call replaces the file, which is how the round trip feeds the written text back
        // to the reader.
        writeFileBytes(m_dir.path().toStdString() + "/device_parameters.ini", iniFileBytes(text).toStdString());
    }
    static QString text(tTovixAlgCoreDeviceparameters* ps)
    {
        TovixAlgstructCommonDevparams writer(ps);
        // A fixed time stamp keeps the text the same on every run.
        return writer.generateIniText(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    }
    // Within the rounding of six significant digits.
    static void expectClose(float fBack, float fWritten)
    {
        // Rounding to six digits is off by at most half a unit in the sixth, a relative error of
        // up to 5e-6 for values just above a power of ten. 1234.567 becomes 1234.57, an error of
        // 0.003 where about 0.0062 is allowed.
        EXPECT_NEAR(fBack, fWritten, 5e-6 * std::fabs(fWritten) + 1e-30);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreMemManagement* psParent = nullptr;
};

}  // namespace

// Two rows of 2 and 1 seats among 4 (the fourth stays at the origin and is
// not written), random positions and directions: written, read back by a
// reader with the same counts, equal to 6 significant digits.
TEST_F(DevparamsWriterTest, WrittenFileReadsBack)
{
    writeDevice(QStringLiteral("iNumRows = 2\r\niNumSeats = 4\r\niNumSeatsInRow0 = 2\r\niNumSeatsInRow1 = 1\r\n"));
    tTovixAlgCoreDeviceparameters* psA = TovixAlgCoreDeviceparametersInit(psParent, 2, 1, 3, 2, 3, 2);
    ASSERT_NE(psA, nullptr);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-3000.0f, 3000.0f);
    for (int s = 0; s < 3; ++s)
    {
        tTovixAlgCoreSeat& seat = psA->psSeat[s];
        seat.fX = u(rng);
        seat.fY = u(rng);
        // The factors move the values to other decimal ranges, up to 0.3 in size here and up to 3
        // for the angles, so the six digits are also tried behind the decimal point.
        seat.fZ = u(rng) * 1e-4f;
        seat.fDirAzimuth = u(rng) / 1000.0f;
        seat.fDirElevation = u(rng) / 1000.0f;
    }
    // The elements of a braced list are evaluated from left to right, so x, y and z take the
    // random numbers in that order.
    for (int i = 0; i < psA->iNumAllMic; ++i)
        psA->psAllMic[i] = tTovixAlgCorePosition3D{u(rng), u(rng), u(rng), 0, 0, 0};
    for (int i = 0; i < psA->iNumAllLsp; ++i)
        psA->psAllLsp[i] = tTovixAlgCorePosition3D{u(rng), u(rng), u(rng), 0, 0, 0};
    const QString t = text(psA);
    writeDevice(t);
    // The text carries no iNumStdMic, so the second reader has to be given the same six arguments
    // as the first to end up with comparable arrays.
    tTovixAlgCoreDeviceparameters* psB = TovixAlgCoreDeviceparametersInit(psParent, 2, 1, 3, 2, 3, 2);
    ASSERT_NE(psB, nullptr);
    // The written keys contain a blank, as in iNum Rows, unlike the iNumRows used above. Without a
    // file there is one row, so reading 2 proves that the reader accepts the blank.
    ASSERT_EQ(psB->iNumRows, 2);
    ASSERT_EQ(psB->iNumSeats, 4);
    EXPECT_EQ(psB->piNumSeatsPerRow[0], 2);
    EXPECT_EQ(psB->piNumSeatsPerRow[1], 1);
    // Includes seat 3, which the text leaves out: both records must give it the same row, index
    // and origin.
    for (int s = 0; s < 4; ++s)
    {
        SCOPED_TRACE("seat " + std::to_string(s));
        EXPECT_EQ(psB->psSeat[s].iRow, psA->psSeat[s].iRow);
        EXPECT_EQ(psB->psSeat[s].iIndexInRow, psA->psSeat[s].iIndexInRow);
        expectClose(psB->psSeat[s].fX, psA->psSeat[s].fX);
        expectClose(psB->psSeat[s].fY, psA->psSeat[s].fY);
        expectClose(psB->psSeat[s].fZ, psA->psSeat[s].fZ);
        expectClose(psB->psSeat[s].fDirAzimuth, psA->psSeat[s].fDirAzimuth);
        expectClose(psB->psSeat[s].fDirElevation, psA->psSeat[s].fDirElevation);
    }
    // Standard and auxiliary positions (the shared output and input records
    // are the standard ones).
    for (int i = 0; i < psA->iNumStdMic + psA->iNumAuxMic; ++i)
    {
        expectClose(psB->psAllMic[i].fX, psA->psAllMic[i].fX);
        expectClose(psB->psAllMic[i].fY, psA->psAllMic[i].fY);
        expectClose(psB->psAllMic[i].fZ, psA->psAllMic[i].fZ);
    }
    for (int i = 0; i < psA->iNumStdLsp + psA->iNumAuxLsp; ++i)
    {
        expectClose(psB->psAllLsp[i].fX, psA->psAllLsp[i].fX);
        expectClose(psB->psAllLsp[i].fY, psA->psAllLsp[i].fY);
        expectClose(psB->psAllLsp[i].fZ, psA->psAllLsp[i].fZ);
    }
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nfSeatRow1Pos0PosX    = ")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nfSeatRow1Pos0DirAzim = ")));
    // Row 1 has one seat, so a second position in it would mean that the spare fourth seat was
    // written.
    EXPECT_FALSE(t.contains(QStringLiteral("fSeatRow1Pos1")));
    EXPECT_TRUE(t.contains(QStringLiteral("% --- Auxillary loudspeaker positions\r\nfAuxLsp0PosX = ")));
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(psB), 0);
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(psA), 0);
}

// Without a file: one row holding both seats at the origin; the text lists
// them at positions 0 and 1, with the counts and the fixed comment lines;
// groups without positions are left out.
TEST_F(DevparamsWriterTest, DefaultRecordAndLiteralLines)
{
    // No writeDevice() call comes first, so Init finds no file in the folder.
    tTovixAlgCoreDeviceparameters* ps = TovixAlgCoreDeviceparametersInit(psParent, 1, 0, 2, 0, 2, 1);
    ASSERT_NE(ps, nullptr);
    const QString t = text(ps);
    // Each piece is searched for on its own, so this checks wording and line breaks but not the
    // order of the pieces; the layout test covers that.
    const char* const expected[] = {
        "% ToVIX configuration file --- Settings of the device parameters\r\n",
        "% Coordnate system (right-handed):\r\n% x-axis from back to right\r\n",
        "% origin:\r\n%    -car: center between driver and co-driver\r\n",
        "% --- Number of rows\r\niNum Rows = 1\r\n\r\n",
        "% --- Total number of seats\r\niNum Seats = 2\r\n\r\n",
        "% --- Seats per row\r\niNum SeatsInRow 0 = 2\r\n\r\n",
        "fSeatRow0Pos0PosX    = 0\r\n",
        "fSeatRow0Pos1DirElev = 0\r\n",
        "% --- Microphone positions\r\nfStdMic0PosX = 0\r\nfStdMic0PosY = 0\r\nfStdMic0PosZ = 0\r\n",
        "% --- Loudspeaker positions\r\nfStdLsp0PosX = 0\r\n",
    };
    for (const char* pc : expected)
        EXPECT_TRUE(t.contains(QString::fromLatin1(pc))) << pc;
    EXPECT_FALSE(t.contains(QStringLiteral("fAuxMic")));
    EXPECT_FALSE(t.contains(QStringLiteral("fAuxLsp")));
    EXPECT_FALSE(t.contains(QStringLiteral("iNumStdMic")));
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(ps), 0);
}

// The text from the counts on, whole: its order, blanks and line breaks are
// the file's layout (a row of one seat and a row of two, one position of
// each kind).
TEST_F(DevparamsWriterTest, WrittenTextKeepsItsLayout)
{
    writeDevice(QStringLiteral("iNumRows = 2\r\niNumSeats = 3\r\niNumSeatsInRow0 = 1\r\niNumSeatsInRow1 = 2\r\n"));
    tTovixAlgCoreDeviceparameters* ps = TovixAlgCoreDeviceparametersInit(psParent, 1, 1, 1, 1, 0, 0);
    ASSERT_NE(ps, nullptr);
    // Seats are numbered through the rows: seat 0 is row 0 position 0, seats 1 and 2 are row 1
    // positions 0 and 1. For s = 2 this gives 100.5 x 2 = 201, 3 - 4 = -1 and 0.5 x 2 = 1, all
    // exact in binary, so their text is exact as well.
    for (int s = 0; s < 3; ++s)
    {
        tTovixAlgCoreSeat& seat = ps->psSeat[s];
        seat.fX = 100.5f * s;
        seat.fY = 3.0f - 2.0f * s;
        seat.fZ = 0.25f;
        seat.fDirAzimuth = 0.5f * s;
        seat.fDirElevation = -0.125f;
    }
    // Standard positions come first in the array and auxiliary ones follow, so index 1 is written
    // as fAuxMic0.
    ps->psAllMic[0] = tTovixAlgCorePosition3D{1, 2, 3, 0, 0, 0};
    ps->psAllMic[1] = tTovixAlgCorePosition3D{4, 5, 6, 0, 0, 0};
    ps->psAllLsp[0] = tTovixAlgCorePosition3D{-1, -2, -3, 0, 0, 0};
    // The last value is small enough to be written with an exponent, as 1e-05.
    ps->psAllLsp[1] = tTovixAlgCorePosition3D{1500, 0.5, 1e-05f, 0, 0, 0};
    const QString t = text(ps);
    const QString expected = QStringLiteral(
        "% --- Number of rows\r\niNum Rows = 2\r\n\r\n"
        "% --- Total number of seats\r\niNum Seats = 3\r\n\r\n"
        "% --- Seats per row\r\niNum SeatsInRow 0 = 1\r\niNum SeatsInRow 1 = 2\r\n\r\n"
        "% --- Seat positions and directions in mm\r\n"
        "fSeatRow0Pos0PosX    = 0\r\nfSeatRow0Pos0PosY    = 3\r\nfSeatRow0Pos0PosZ    = 0.25\r\n"
        "fSeatRow0Pos0DirAzim = 0\r\nfSeatRow0Pos0DirElev = -0.125\r\n\r\n"
        "fSeatRow1Pos0PosX    = 100.5\r\nfSeatRow1Pos0PosY    = 1\r\nfSeatRow1Pos0PosZ    = 0.25\r\n"
        "fSeatRow1Pos0DirAzim = 0.5\r\nfSeatRow1Pos0DirElev = -0.125\r\n\r\n"
        "fSeatRow1Pos1PosX    = 201\r\nfSeatRow1Pos1PosY    = -1\r\nfSeatRow1Pos1PosZ    = 0.25\r\n"
        "fSeatRow1Pos1DirAzim = 1\r\nfSeatRow1Pos1DirElev = -0.125\r\n\r\n"
        "% --- Microphone positions\r\nfStdMic0PosX = 1\r\nfStdMic0PosY = 2\r\nfStdMic0PosZ = 3\r\n\r\n"
        "% --- Auxillary mic positions\r\nfAuxMic0PosX = 4\r\nfAuxMic0PosY = 5\r\nfAuxMic0PosZ = 6\r\n\r\n"
        "% --- Loudspeaker positions\r\nfStdLsp0PosX = -1\r\nfStdLsp0PosY = -2\r\nfStdLsp0PosZ = -3\r\n\r\n"
        "% --- Auxillary loudspeaker positions\r\nfAuxLsp0PosX = 1500\r\nfAuxLsp0PosY = 0.5\r\n"
        "fAuxLsp0PosZ = 1e-05\r\n\r\n");
    // The comparison starts after the header. A result of -1 would mean the line is missing and 0
    // that no header precedes it; both fail.
    const int iAt = t.indexOf(QStringLiteral("% --- Number of rows"));
    ASSERT_GT(iAt, 0) << t.toStdString();
    // mid() runs to the end of the text, so anything added after the last group fails too.
    EXPECT_EQ(t.mid(iAt).toStdString(), expected.toStdString());
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(ps), 0);
}
}  // namespace gui_common_devparams_test
