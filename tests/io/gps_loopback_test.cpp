// The underwater family's GPS module on the real GPS device of the I/O
// layer, fed by a Python NMEA receiver on loopback: a fix moving north at
// 1/3600 degree per second (111.32 km/h), one fix per second of frames at
// 44.1 kHz / 64, for 120 s.  The device is asked through the I/O manager's
// service hooks, as the program does.

#include "core/runtime/app_services.h"
#include "core/uwsigpro/gps.h"
#include "core_fixture.h"
#include "io/io_async_abstract.h"
#include "io/io_gps_async.h"
#include "io/io_manager.h"
#include "io/io_types.h"
#include "test_support.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace io_gps_loopback_test {

TEST(GpsLoopback, GpsLoopbackTrack)
{
    QProcess peer;
    peer.start("/usr/bin/python3", {QStringLiteral(TOVIX_TEST_SOURCE_DIR "/nmea_peer.py")});
    ASSERT_TRUE(peer.waitForStarted(30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.canReadLine(); }, 30000)) << peer.readAllStandardError().data();
    const int iPort = QString::fromLatin1(peer.readLine()).trimmed().toInt();
    ASSERT_GT(iPort, 0);

    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\nbAsyncGpsEnabled = true\n"
                                       "AGPS0Active = true\nAGPS0UserDefinedId = 999\nAGPS0IPAddress = 127.0.0.1\n"
                                       "AGPS0Port = " + std::to_string(iPort) + "\n"},
                            {"gps_asynch.ini", "GpsActive = true\nbKalmanActive = true\n"}}));
    IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
    ASSERT_EQ(io.init(), 0);
    IOGpsAsync* pDevice = dynamic_cast<IOGpsAsync*>(io.findAsyncIOByType(IO_AGPS));
    ASSERT_NE(pDevice, nullptr);
    pDevice->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDevice->connectionPassDone(); }, 30000));
    TovixAppServicesInstall(IOManagerServiceHooks());

    tTovixAlgCoreUwsigproGps* ps = TovixAlgCoreUwsigproGpsInit(test.psRoot, test.psRootProfiler, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    ps->pIoManager = &io;
    const double dLat0 = 54.4, dLon = 10.2, dRate = 1.0 / 3600.0;
    const int iFrames = int(120.0 * 44100.0 / 64.0);
    int iSecond = -1;
    for (int frame = 0; frame < iFrames; ++frame)
    {
        const int iNow = frame * 64 / 44100;
        if (iNow != iSecond)
        {
            // The next fix, and frames only once the device has it.
            iSecond = iNow;
            const double dLat = dLat0 + dRate * iSecond;
            const float fBefore = gpsGetLatitude(&io, 999);
            const QByteArray line = QByteArray::number(dLat, 'f', 9) + " " + QByteArray::number(dLon, 'f', 9) + "\n";
            peer.write(line);
            ASSERT_TRUE(peer.waitForBytesWritten(30000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return gpsGetLatitude(&io, 999) != fBefore; }, 30000))
                << "second " << iSecond;
            EXPECT_NEAR(gpsGetLatitude(&io, 999), dLat, 1e-5);
        }
        TovixAlgCoreUwsigproGpsProcess(ps);
    }
    const double dTrue = 2.0 * M_PI * 6378.137 / 360.0;
    std::printf("speed %.4f km/h (truth %.4f), course %.3f, latitude %.6f (fix %.6f)\n", ps->fSpeed, dTrue,
                ps->fCourse, TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(ps->psKalman),
                dLat0 + dRate * iSecond);
    EXPECT_NEAR(ps->fSpeed, dTrue, 0.005 * dTrue);
    EXPECT_TRUE(ps->fCourse < 1.0f || ps->fCourse > 359.0f) << ps->fCourse;
    EXPECT_TRUE(ps->bFixValid);
    EXPECT_TRUE(gpsIsActive(&io, 999));

    EXPECT_EQ(TovixAlgCoreUwsigproGpsFree(ps), 0);
    TovixAppServicesInstall(nullptr);
    peer.closeWriteChannel();
    EXPECT_TRUE(peer.waitForFinished(30000));
}

}  // namespace io_gps_loopback_test
