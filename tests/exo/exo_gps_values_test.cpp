// Values of the GPS map window: speed read-out, attitude rotation of the
// 3-D scene and the position log line.

#include "exo/exo_gps_values.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace
{

TEST(ExoGpsValues, SpeedText)
{
    EXPECT_EQ(exoGpsSpeedText(99.99f), QStringLiteral("99.99"));
    EXPECT_EQ(exoGpsSpeedText(100.0f), QStringLiteral("HIGH"));
    EXPECT_EQ(exoGpsSpeedText(0.0f), QStringLiteral("0.00"));
    EXPECT_EQ(exoGpsSpeedText(3.5f), QStringLiteral("3.50"));
    EXPECT_EQ(exoGpsSpeedText(std::nanf("")), QStringLiteral("HIGH"));
}

struct GpsAttitudeCase
{
    double dRoll, dPitch, dYaw, x, y, z, dAngle;
};

// The three worked examples, then angles drawn at random (numpy seed 7)
// with the reference from scipy.spatial.transform.Rotation: from_euler("ZYX",
// [-yaw, pitch, roll - 90]) as a quaternion with w >= 0, passed as
// (qx, qz, -qy) and 2 acos(w). Tolerance 1e-4: the angles go in as floats
// (6 decimals of a degree round to about 1e-5), on the axis and the angle in degrees.
TEST(ExoGpsValues, RotationMatchesReferenceQuaternions)
{
    const double h = std::sqrt(0.5);
    const GpsAttitudeCase cases[] = {
        {90, 0, 0, 0, 0, 0, 0},
        {90, 0, 90, 0, -h, 0, 90},
        {0, 0, 0, -h, 0, 0, 90},
        {45.034368, 142.996968, 99.246848, 0.588909968, 0.011553435, -0.660078325, 124.423380298},
        {-98.925412, -71.940137, 134.479240, 0.270016409, 0.168478778, 0.761721372, 111.286199925},
        {-178.104490, 115.642231, 106.944994, -0.700727286, 0.659630533, 0.042711372, 148.860509171},
        {-11.543417, -70.908326, -79.766780, -0.248976115, -0.014463097, 0.686102770, 93.776841862},
        {-88.246948, -19.772530, 1.637373, -0.984972208, -0.171870659, -0.011448237, 178.554268630},
        {19.259047, 178.380102, 105.358291, 0.643444239, 0.341748965, -0.500832763, 124.283810247},
        {43.984523, 176.025653, -102.488869, 0.725842951, -0.269417997, 0.565286649, 146.925962205},
        {-122.323668, 40.514258, -164.180877, 0.028538584, 0.212888346, -0.905761766, 137.145272942},
        {-167.155100, 5.359975, -12.165831, 0.773423308, 0.029658678, -0.111743718, 102.891165755},
        {150.180398, 46.521452, 5.082353, 0.475307556, -0.233045521, -0.320937605, 76.494239057},
    };
    for (const GpsAttitudeCase& c : cases)
    {
        TovixExoGpsRotation r = exoGpsRotation(float(c.dRoll), float(c.dPitch), float(c.dYaw));
        // The formula's quaternion may be the negative of the reference one:
        // the same rotation, angle 360 - a about the reversed axis.
        if (r.dAngle > 180.0 + 1e-9)
            r = TovixExoGpsRotation{-r.x, -r.y, -r.z, 360.0 - r.dAngle};
        EXPECT_NEAR(r.x, c.x, 1e-4) << c.dRoll << " " << c.dPitch << " " << c.dYaw;
        EXPECT_NEAR(r.y, c.y, 1e-4) << c.dRoll << " " << c.dPitch << " " << c.dYaw;
        EXPECT_NEAR(r.z, c.z, 1e-4) << c.dRoll << " " << c.dPitch << " " << c.dYaw;
        EXPECT_NEAR(r.dAngle, c.dAngle, 1e-4) << c.dRoll << " " << c.dPitch << " " << c.dYaw;
    }
}

TEST(ExoGpsValues, LogLineAndAppend)
{
    const QString line = exoGpsLogLine(43.35f, 5.1615f, 3.5f, 270.0f, 100);
    EXPECT_EQ(line, QStringLiteral(";43.35; 5.1615;3.5;270;100\n"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Thu Dec 17 2026_log.csv"));
    QString error;
    ASSERT_EQ(exoGpsLogAppend(path, line, &error), 0) << error.toStdString();
    ASSERT_EQ(exoGpsLogAppend(path, line, &error), 0) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), line + line);
    const QString bad = dir.filePath(QStringLiteral("missing/x_log.csv"));
    EXPECT_EQ(exoGpsLogAppend(bad, line, &error), -1);
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
}

}  // namespace
