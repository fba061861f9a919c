// NMEA text of a GPS receiver: checksum, the recommended-minimum sentence
// and the receiver's own sensor sentences, and the joining of a TCP stream
// into lines.  Checksums of the test sentences are computed here by the
// definition (exclusive or of the characters between "$" and "*").

#include "io/io_nmea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace io_io_nmea_test {

namespace
{

// "$" + body + "*" + two upper-case hex digits of the XOR of the body.
std::string sentence(const std::string& body, bool bLowerCase = false)
{
    unsigned x = 0;
    for (unsigned char c : body)
        x ^= c;
    char hex[3];
    std::snprintf(hex, sizeof hex, bLowerCase ? "%02x" : "%02X", x);
    return "$" + body + "*" + hex;
}

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<int>(s.size()));
}

const std::string kRmcBody = "GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W";

} // namespace

// The example sentence and its variants, against values worked out by hand:
// 48 + 7.038/60 degrees north, 11 + 31/60 degrees east, 22.4 knots x 1.852.
// Tolerances: single precision of the stored values (about 1e-7 relative).
TEST(Nmea, RecommendedMinimumSentence)
{
    struct Case
    {
        const char* name;
        std::string body;
        bool bLower;
        float fLat, fLon, fSeconds;
    };
    const double lat = 48.0 + 7.038 / 60.0, lon = 11.0 + 31.0 / 60.0;
    const std::vector<Case> cases = {
        {"north east", kRmcBody, false, float(lat), float(lon), 19.0f},
        {"lower-case checksum", kRmcBody, true, float(lat), float(lon), 19.0f},
        {"south west", "GPRMC,123519.000,A,4807.0380,S,01131.0000,W,022.4,084.4,230394,003.1,W", false, float(-lat),
         float(-lon), 19.0f},
        {"no coordinates", "GPRMC,123519.000,V,,,,,022.4,084.4,230394,003.1,W", false, -1.0f, -1.0f, 19.0f},
        // The seconds are whatever follows hhmm, for any number of decimals.
        {"two decimals", "GPRMC,123519.25,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W", false, float(lat),
         float(lon), 19.25f},
        {"no decimals", "GPRMC,123507,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W", false, float(lat),
         float(lon), 7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IOGpsAsyncRmcData rmc;
        IOGpsAsyncSensorData sensors;
        ASSERT_EQ(ioNmeaParseLine(bytes(sentence(c.body, c.bLower) + "\r"), &rmc, &sensors), IO_NMEA_GPRMC);
        EXPECT_EQ(rmc.iHours, 12);
        EXPECT_EQ(rmc.iMinutes, 35);
        EXPECT_FLOAT_EQ(rmc.fSeconds, c.fSeconds);
        EXPECT_NEAR(rmc.fLatitude, c.fLat, 1e-5);
        EXPECT_NEAR(rmc.fLongitude, c.fLon, 1e-5);
        EXPECT_NEAR(rmc.fSpeed, 22.4 * 1.852, 1e-5 * 41.5);
        EXPECT_EQ(rmc.iDay, 23);
        EXPECT_EQ(rmc.iMonth, 3);
        EXPECT_EQ(rmc.iYear, 94);
        EXPECT_EQ(sensors.fAccelerationX, 0.0f);
    }
}

// The three sensor sentences fill their own fields only; the time field is
// the last one each sends.
TEST(Nmea, SensorSentences)
{
    IOGpsAsyncRmcData rmc;
    IOGpsAsyncSensorData s;
    EXPECT_EQ(ioNmeaParseLine(bytes(sentence("PZELA,0.125,-0.5,1.0,1,250")), &rmc, &s), IO_NMEA_PZELA);
    EXPECT_EQ(s.fAccelerationX, 0.125f);
    EXPECT_EQ(s.fAccelerationY, -0.5f);
    EXPECT_EQ(s.fAccelerationZ, 1.0f);
    EXPECT_EQ(s.bAccelerationFlag, 1);
    EXPECT_EQ(s.iTimeSinceLastUpdate, 250);
    EXPECT_EQ(ioNmeaParseLine(bytes(sentence("PZELM,21.5,-3.25,40,17")), &rmc, &s), IO_NMEA_PZELM);
    EXPECT_EQ(s.fMagneticFieldX, 21.5f);
    EXPECT_EQ(s.fMagneticFieldY, -3.25f);
    EXPECT_EQ(s.fMagneticFieldZ, 40.0f);
    EXPECT_EQ(s.iTimeSinceLastUpdate, 17);
    EXPECT_EQ(ioNmeaParseLine(bytes(sentence("PZELG,1.5,2.5,-3.5,9")), &rmc, &s), IO_NMEA_PZELG);
    EXPECT_EQ(s.fRotationX, 1.5f);
    EXPECT_EQ(s.fRotationZ, -3.5f);
    EXPECT_EQ(s.iTimeSinceLastUpdate, 9);
    EXPECT_EQ(s.fAccelerationX, 0.125f);
    EXPECT_EQ(rmc.fLatitude, -1.0f);
    // A sentence without a known tag is ignored; a text that is no number
    // leaves the value as it was.
    EXPECT_EQ(ioNmeaParseLine(bytes(sentence("GPGGA,1,2,3")), &rmc, &s), IO_NMEA_NONE);
    // The kind is read from the address field only: a tag inside a data
    // field, or as part of a longer address, is no sentence of that kind and
    // changes nothing.
    for (const char* body : {"GPTXT,01,01,02,PZELA,9,9,9,1,1", "GPGGA,GPRMC,9,9", "XPZELM,9,9,9,1", "PZELGX,9,9,9,1",
                             "PZEL,9,9,9,1"})
    {
        SCOPED_TRACE(body);
        EXPECT_EQ(ioNmeaParseLine(bytes(sentence(body)), &rmc, &s), IO_NMEA_NONE);
    }
    EXPECT_EQ(s.fAccelerationX, 0.125f);
    EXPECT_EQ(s.fMagneticFieldX, 21.5f);
    EXPECT_EQ(s.fRotationX, 1.5f);
    EXPECT_EQ(rmc.fLatitude, -1.0f);
    EXPECT_EQ(ioNmeaParseLine(bytes(sentence("PZELG,x,2.5,-3.5,9")), &rmc, &s), IO_NMEA_PZELG);
    EXPECT_EQ(s.fRotationX, 1.5f);
}

TEST(Nmea, ChecksumFailures)
{
    const std::string good = sentence(kRmcBody);
    const std::vector<std::string> bad = {
        good.substr(1),                           // no "$"
        good.substr(0, good.size() - 3),          // no "*"
        good.substr(0, good.size() - 1),          // cut in the checksum
        good.substr(0, good.size() - 2) + "GG",   // not hexadecimal
        "$" + kRmcBody + "*00",                   // wrong value
        sentence(kRmcBody).replace(10, 1, "9"),   // a changed character
        good + "7",                               // three digits
        "*",
        "$*",
        "",
    };
    EXPECT_TRUE(ioNmeaChecksumOk(bytes(good)));
    for (const std::string& line : bad)
    {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ioNmeaChecksumOk(bytes(line)));
        IOGpsAsyncRmcData rmc;
        IOGpsAsyncSensorData s;
        EXPECT_EQ(ioNmeaParseLine(bytes(line), &rmc, &s), IO_NMEA_BAD_CHECKSUM);
        EXPECT_EQ(rmc.fLatitude, -1.0f);
    }
}

// A stream cut at every byte boundary gives each line once, complete; a
// chunk with several lines gives all of them; an over-long line is dropped
// up to its line feed and the next line is whole again.
TEST(Nmea, LineAssemblerJoinsTheStream)
{
    const std::string a = sentence("PZELA,0.1,0.2,0.3,0,5") + "\r\n";
    const std::string b = sentence(kRmcBody) + "\r\n";
    const std::string c = sentence("PZELM,1,2,3,6") + "\r\n";
    const std::string stream = a + b + c;
    for (size_t cut1 = 0; cut1 <= stream.size(); cut1++)
    {
        IONmeaLineAssembler asm1;
        QList<QByteArray> lines = asm1.feed(bytes(stream.substr(0, cut1)));
        lines += asm1.feed(bytes(stream.substr(cut1)));
        ASSERT_EQ(lines.size(), 3) << cut1;
        EXPECT_EQ(lines[0], bytes(a.substr(0, a.size() - 1)));
        EXPECT_EQ(lines[1], bytes(b.substr(0, b.size() - 1)));
        EXPECT_EQ(lines[2], bytes(c.substr(0, c.size() - 1)));
        EXPECT_EQ(asm1.pendingBytes(), 0);
    }
    IONmeaLineAssembler asm2;
    int iDropped = 0;
    const std::string longLine(3000, 'x');
    QList<QByteArray> lines = asm2.feed(bytes(longLine.substr(0, 1500)), &iDropped);
    EXPECT_EQ(iDropped, 1);
    EXPECT_LE(asm2.pendingBytes(), IONmeaLineAssembler::MAX_LINE);
    lines += asm2.feed(bytes(longLine.substr(1500) + "\n" + b), &iDropped);
    EXPECT_EQ(iDropped, 0);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], bytes(b.substr(0, b.size() - 1)));
}

}  // namespace io_io_nmea_test
