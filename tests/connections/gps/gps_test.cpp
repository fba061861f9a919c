// The GPS receiver on a serial line: GPRMC sentences into texts (the
// sentence cases, 200 random sentences against the exact degrees and 200
// against gpsbabel's NMEA reader), refused sentences, the GPX track read back
// by an independent XML reader, by gpsbabel and by gpxpy and checked by
// xmllint, notes, the elapsed time on an injected clock, a file that cannot
// be opened, the section of connections.ini, and a sentence through a
// pseudo-terminal.

#include "connections/gps/gps.h"
#include "connections/gps/gps_rmc.h"

#include "connections/serial/serial_module.h"
#include "core/runtime/message.h"
#include "core_root_fixture.h"
#include "pty_pair.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The sentence body with "$", "*" and its checksum.
QString gpsSentence(const QString& body)
{
    // The checksum is the exclusive-or of the characters between "$" and "*", neither of them
    // included. Starting from 0 leaves the first character unchanged, and an empty body would give
    // "00".
    unsigned char x = 0;
    for (const char c : body.toLatin1())
        x ^= static_cast<unsigned char>(c);
    // Two upper-case hexadecimal digits with a leading zero, so a checksum of 5 is written "05"
    // and the field keeps its fixed width.
    return QStringLiteral("$") + body + QStringLiteral("*") + QString::asprintf("%02X", x);
}

// Only the status and the position vary; time, speed, course and date are fixed, so tests can
// expect the same texts for them each time. The result has no "$" and no checksum: pass it through
// gpsSentence, or the parser refuses it.
QString gpsRmcBody(const QString& status, const QString& lat, const QString& ns, const QString& lon,
                   const QString& ew)
{
    return QStringLiteral("GPRMC,144621.000,%1,%2,%3,%4,%5,1.38,0.00,100913,,,A").arg(status, lat, ns, lon, ew);
}

// The checksum is written out here instead of coming from gpsSentence, so the tests that parse
// this line also check the parser against a value the helper did not compute.
const char* const kPartSentence = "$GPRMC,144621.000,A,4318.9060,N,00509.0082,E,1.38,0.00,100913,,,A*6D";

// What a packaged tool prints on its standard output (its errors go to the
// test's), with the text given on its standard input; "" when it failed.
QByteArray gpsToolOutput(const QString& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return QByteArray();
    p.write(input);
    // Closing the input gives the tool its end of file, also when no input was passed. A program
    // that reads its input to the end would otherwise wait until the timeout below.
    p.closeWriteChannel();
    // A timeout, a crash and a non-zero exit code all end in the same empty result. A tool that
    // succeeds without printing looks alike, so callers check for an empty result or for the
    // number of points they expect.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// Why a packaged reader cannot run here, or "" when it can.
std::string gpsMissingReader(const char* pcTool)
{
    // The lookup follows PATH and finds executables only; a Python package has to be probed by
    // importing it. The reason is returned as text because GTEST_SKIP leaves only the function it
    // stands in, so the test body itself must skip.
    if (QStandardPaths::findExecutable(QString::fromLatin1(pcTool)).isEmpty())
        return std::string(pcTool) + " is not installed (scripts/setup.sh installs it)";
    return "";
}

// The track points of gpsbabel's GPX output as "lat lon" pairs.
std::vector<std::pair<double, double>> gpsbabelPoints(const QByteArray& gpx)
{
    std::vector<std::pair<double, double>> out;
    // The pattern needs lat directly before lon and plain decimals without an exponent. A point
    // written in another form is not matched and shows up as a wrong count in the caller.
    const QRegularExpression point(QStringLiteral("<trkpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\""));
    QRegularExpressionMatchIterator it = point.globalMatch(QString::fromUtf8(gpx));
    while (it.hasNext())
    {
        const QRegularExpressionMatch m = it.next();
        out.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

}  // namespace

// The sentence cases: texts, validity, and what is refused.
TEST(GpsRmc, SentenceCases)
{
    // The date field 100913 is day, month, year and becomes 2013-09-10; the fraction of the time
    // field 144621.000 does not appear in the time text.
    TovixGpsRmc r;
    ASSERT_EQ(TovixGpsParseRmc(QString::fromLatin1(kPartSentence), &r), TOVIX_GPS_RMC_OK);
    EXPECT_EQ(r.qsDate, QStringLiteral("2013-09-10"));
    EXPECT_EQ(r.qsTime, QStringLiteral("14:46:21"));
    // 43 + 18.9060 / 60 is 43.3151 degrees. The expected text is the single-precision value one
    // step (2^-18) below the nearest one, 43.3151016235, which the case with five decimals
    // expects. With four decimals the parser is therefore held to this exact value, not to the
    // closest float.
    EXPECT_EQ(r.qsLatitude, QStringLiteral("43.3150978088"));
    EXPECT_EQ(r.qsLongitude, QStringLiteral("5.1501369476"));
    // The sentence gives knots: 1.38 * 1.852 = 2.5558, shown as 2.56 km/h.
    EXPECT_EQ(r.qsSpeed, QStringLiteral("2.56"));
    EXPECT_EQ(r.qsCourse, QStringLiteral("0.00"));
    EXPECT_TRUE(r.trackPoint());

    // The texts and the three flags count only in rows with the result OK; rows for refused
    // sentences fill them with empty strings and false, and the loop does not look at them.
    struct Case
    {
        const char* pcName;
        QString line;
        TovixGpsRmcResult eResult;
        const char* pcLat;
        const char* pcLon;
        bool bLatValid, bLonValid, bPoint;
    };
    // The rows separate two kinds of bad position. A well-formed value outside its range, such as
    // 90.5 or 181 degrees, is parsed and shown but flagged invalid, while a malformed field, such
    // as 60 minutes or a longitude with two degree digits, refuses the whole sentence. The limit
    // of 180 itself is valid. Lower-case hemispheres keep the value but clear both flags. A track
    // point needs status A and both flags. The GNRMC row has a correct checksum (6D xor P xor N =
    // 73), so its talker alone causes the refusal.
    const Case cases[] = {
        {"south and west", gpsSentence(gpsRmcBody("A", "4318.9060", "S", "00509.0082", "W")), TOVIX_GPS_RMC_OK,
         "-43.3150978088", "-5.1501369476", true, true, true},
        {"lower-case hemispheres", gpsSentence(gpsRmcBody("A", "4318.9060", "n", "00509.0082", "e")),
         TOVIX_GPS_RMC_OK, "43.3150978088", "5.1501369476", false, false, false},
        {"longitude 180 W", gpsSentence(gpsRmcBody("A", "0000.0000", "N", "18000.0000", "W")), TOVIX_GPS_RMC_OK,
         "0.0000000000", "-180.0000000000", true, true, true},
        {"longitude 181 E", gpsSentence(gpsRmcBody("A", "0000.0000", "N", "18100.0000", "E")), TOVIX_GPS_RMC_OK,
         "0.0000000000", "181.0000000000", true, false, false},
        {"latitude 90.5", gpsSentence(gpsRmcBody("A", "9030.0000", "N", "00000.0000", "E")), TOVIX_GPS_RMC_OK,
         "90.5000000000", "0.0000000000", false, true, false},
        {"status void", gpsSentence(gpsRmcBody("V", "4318.9060", "N", "00509.0082", "E")), TOVIX_GPS_RMC_OK,
         "43.3150978088", "5.1501369476", true, true, false},
        {"no fix: empty fields", gpsSentence(gpsRmcBody("V", "", "", "", "")), TOVIX_GPS_RMC_OK, "0.0000000000",
         "0.0000000000", false, false, false},
        // Other than four decimals: the nearest float (numpy's float32 of
        // the exact degrees).
        {"five decimals of minutes", gpsSentence(gpsRmcBody("A", "4318.90600", "N", "00509.00820", "E")),
         TOVIX_GPS_RMC_OK, "43.3151016235", "5.1501364708", true, true, true},
        {"two decimals of minutes", gpsSentence(gpsRmcBody("A", "4318.91", "N", "00509.01", "E")), TOVIX_GPS_RMC_OK,
         "43.3151664734", "5.1501665115", true, true, true},
        {"other talker", QStringLiteral("$GNRMC,144621.000,A,4318.9060,N,00509.0082,E,1.38,0.00,100913,,,A*73"),
         TOVIX_GPS_RMC_NOT_RMC, "", "", false, false, false},
        {"other sentence", gpsSentence(QStringLiteral("GPGGA,144621.000,4318.9060,N,00509.0082,E,1,08,1.0,1.0,M,,,,")),
         TOVIX_GPS_RMC_NOT_RMC, "", "", false, false, false},
        {"wrong checksum", QString::fromLatin1(kPartSentence).replace(QStringLiteral("*6D"), QStringLiteral("*6E")),
         TOVIX_GPS_RMC_BAD_CHECKSUM, "", "", false, false, false},
        {"no checksum", QStringLiteral("$GPRMC,144621.000,A,4318.9060,N,00509.0082,E,1.38,0.00,100913,,,A"),
         TOVIX_GPS_RMC_BAD_CHECKSUM, "", "", false, false, false},
        {"letters in the latitude", gpsSentence(gpsRmcBody("A", "43x8.9060", "N", "00509.0082", "E")),
         TOVIX_GPS_RMC_GARBLED, "", "", false, false, false},
        {"minutes of 60", gpsSentence(gpsRmcBody("A", "4360.0000", "N", "00509.0082", "E")), TOVIX_GPS_RMC_GARBLED,
         "", "", false, false, false},
        {"longitude of two degree digits", gpsSentence(gpsRmcBody("A", "4318.9060", "N", "0509.0082", "E")),
         TOVIX_GPS_RMC_GARBLED, "", "", false, false, false},
        {"negative latitude", gpsSentence(gpsRmcBody("A", "-4318.906", "N", "00509.0082", "E")),
         TOVIX_GPS_RMC_GARBLED, "", "", false, false, false},
        {"garbled speed",
         gpsSentence(QStringLiteral("GPRMC,144621.000,A,4318.9060,N,00509.0082,E,1.3x,0.00,100913,,,A")),
         TOVIX_GPS_RMC_GARBLED, "", "", false, false, false},
        {"garbled date",
         gpsSentence(QStringLiteral("GPRMC,144621.000,A,4318.9060,N,00509.0082,E,1.38,0.00,10O913,,,A")),
         TOVIX_GPS_RMC_GARBLED, "", "", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        TovixGpsRmc x;
        // A wrong result ends the whole test here, because the fields compared below would mean
        // nothing after it.
        ASSERT_EQ(TovixGpsParseRmc(c.line, &x), c.eResult) << c.line.toStdString();
        if (c.eResult != TOVIX_GPS_RMC_OK)
            continue;
        EXPECT_EQ(x.qsLatitude.toStdString(), c.pcLat);
        EXPECT_EQ(x.qsLongitude.toStdString(), c.pcLon);
        EXPECT_EQ(x.bLatitudeValid, c.bLatValid);
        EXPECT_EQ(x.bLongitudeValid, c.bLonValid);
        EXPECT_EQ(x.trackPoint(), c.bPoint);
    }
}

// 200 random sentences with four decimals of minutes and 200 with five,
// against the exact degrees of what they say: within 2e-5 degrees (the
// single-precision resolution near 180), five decimals within 1 m.
TEST(GpsRmc, RandomSentencesAgreeWithTheExactDegrees)
{
    // The fixed seed makes a failure repeatable. The generator's sequence is set by the C++
    // standard but the distributions are not, so another standard library may build other
    // sentences from it.
    std::mt19937 rng(20261217);
    double dMaxDegrees = 0.0;
    double dMaxMetresFive = 0.0;
    for (int iDecimals : {4, 5})
        for (int k = 0; k < 200; k++)
        {
            // With at most 89 or 179 whole degrees and minutes below 60, latitude stays under 90
            // and longitude under 180. That is why each sentence here must parse and count as a
            // track point.
            std::uniform_int_distribution<int> latDeg(0, 89), lonDeg(0, 179), minutes(0, 59);
            std::uniform_int_distribution<long> frac(0, iDecimals == 4 ? 9999 : 99999);
            const int iLatDeg = latDeg(rng), iLatMin = minutes(rng), iLonDeg = lonDeg(rng), iLonMin = minutes(rng);
            const long iLatFrac = frac(rng), iLonFrac = frac(rng);
            const bool bSouth = (rng() & 1) != 0, bWest = (rng() & 1) != 0;
            // The star takes the field width from iDecimals, which keeps the leading zeros of the
            // fraction: 5 degrees, 7 minutes and a fraction of 46 give "0507.0046" with four
            // decimals. Unpadded, "0507.46" would be another position.
            const QString lat = QString::asprintf("%02d%02d.%0*ld", iLatDeg, iLatMin, iDecimals, iLatFrac);
            const QString lon = QString::asprintf("%03d%02d.%0*ld", iLonDeg, iLonMin, iDecimals, iLonFrac);
            const QString line = gpsSentence(gpsRmcBody("A", lat, bSouth ? "S" : "N", lon, bWest ? "W" : "E"));
            TovixGpsRmc r;
            ASSERT_EQ(TovixGpsParseRmc(line, &r), TOVIX_GPS_RMC_OK) << line.toStdString();
            // The reference is computed in double precision from the drawn integers, not from the
            // sentence text, so it shares no step with the parser. For 43, 18 and 9060 with four
            // decimals: 43 + (18 + 0.9060) / 60 = 43.3151.
            const double dScale = std::pow(10.0, iDecimals);
            const double dLat = (iLatDeg + (iLatMin + iLatFrac / dScale) / 60.0) * (bSouth ? -1 : 1);
            const double dLon = (iLonDeg + (iLonMin + iLonFrac / dScale) / 60.0) * (bWest ? -1 : 1);
            const double dErrLat = std::fabs(r.qsLatitude.toDouble() - dLat);
            const double dErrLon = std::fabs(r.qsLongitude.toDouble() - dLon);
            dMaxDegrees = std::max(dMaxDegrees, std::max(dErrLat, dErrLon));
            if (iDecimals == 5)
            {
                // Metres on the sphere of 6371 km.
                const double dMetre = 6371000.0 * M_PI / 180.0;
                // One degree of latitude is about 111195 m on this sphere. A degree of longitude
                // shrinks with the cosine of the latitude, to half of that at 60 degrees, so the
                // longitude error is scaled before the two are combined.
                const double dM = dMetre * std::hypot(dErrLat, dErrLon * std::cos(dLat * M_PI / 180.0));
                dMaxMetresFive = std::max(dMaxMetresFive, dM);
            }
            EXPECT_TRUE(r.trackPoint());
        }
    // Between 128 and 180 degrees neighbouring single-precision values lie 2^-16, about 1.5e-5
    // degrees, apart, so this bound is a little more than one step.
    EXPECT_LE(dMaxDegrees, 2e-5);
    // Rounding a longitude near 180 to the nearest float costs at most half a step, 7.6e-6 degrees
    // or about 0.85 m at the equator. A whole step of error there would be 1.7 m and would fail.
    EXPECT_LE(dMaxMetresFive, 1.0);
    std::printf("largest error %.3g degrees; five decimals %.3f m\n", dMaxDegrees, dMaxMetresFive);
}

// The same kind of random sentences read by gpsbabel's NMEA reader: every
// sentence is a track point, within 2e-5 degrees of ours, and with five
// decimals of minutes within 1 m.
TEST(GpsRmc, RandomSentencesAgreeWithGpsbabel)
{
    const std::string missing = gpsMissingReader("gpsbabel");
    if (!missing.empty())
        GTEST_SKIP() << missing;
    std::mt19937 rng(20261218);
    QByteArray nmea;
    // ours, decimals and the lines of nmea grow together, one entry per sentence, so an index
    // means the same sentence in each of them and later in gpsbabel's points.
    std::vector<TovixGpsRmc> ours;
    std::vector<int> decimals;
    for (int k = 0; k < 200; k++)
    {
        // Even k gives four decimals and odd k five, 100 sentences of each. k also serves as the
        // number of seconds after 10:00:00, so the last sentence, k = 199, carries the time
        // 10:03:19.
        const int iDecimals = k % 2 == 0 ? 4 : 5;
        std::uniform_int_distribution<int> latDeg(0, 89), lonDeg(0, 179), minutes(0, 59);
        std::uniform_int_distribution<long> frac(0, iDecimals == 4 ? 9999 : 99999);
        // The order in which these arguments draw from rng is unspecified in C++, so compilers may
        // build different sentences from one seed. The comparison does not depend on it, because
        // both readers get the same finished line.
        const QString lat = QString::asprintf("%02d%02d.%0*ld", latDeg(rng), minutes(rng), iDecimals, frac(rng));
        const QString lon = QString::asprintf("%03d%02d.%0*ld", lonDeg(rng), minutes(rng), iDecimals, frac(rng));
        const bool bSouth = (rng() & 1) != 0, bWest = (rng() & 1) != 0;
        // One second apart, so that no reader takes two for one point.
        const QString body = QStringLiteral("GPRMC,%1,A,%2,%3,%4,%5,1.38,0.00,100913,,,A")
                                 .arg(QString::asprintf("%02d%02d%02d.000", 10 + k / 3600, k / 60 % 60, k % 60), lat,
                                      bSouth ? "S" : "N", lon, bWest ? "W" : "E");
        const QString line = gpsSentence(body);
        TovixGpsRmc r;
        ASSERT_EQ(TovixGpsParseRmc(line, &r), TOVIX_GPS_RMC_OK) << line.toStdString();
        ours.push_back(r);
        decimals.push_back(iDecimals);
        nmea += line.toLatin1() + "\r\n";
    }
    // The folder and the file in it are removed when the test leaves this scope, so gpsbabel has
    // to finish before then; gpsToolOutput waits for it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("random.nmea")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(nmea);
    // The written data may still sit in the file's buffer. Without closing it first, gpsbabel
    // could read a shortened file.
    f.close();
    const std::vector<std::pair<double, double>> theirs = gpsbabelPoints(gpsToolOutput(
        QStringLiteral("gpsbabel"),
        {QStringLiteral("-i"), QStringLiteral("nmea"), QStringLiteral("-f"), f.fileName(), QStringLiteral("-o"),
         QStringLiteral("gpx"), QStringLiteral("-F"), QStringLiteral("-")}));
    // This catches a failed tool, whose output is empty, as well as sentences that gpsbabel
    // dropped or merged. It must stop the test, since the loop below indexes both lists together.
    ASSERT_EQ(theirs.size(), ours.size());
    double dMaxDegrees = 0.0, dMaxMetresFive = 0.0;
    for (size_t i = 0; i < ours.size(); i++)
    {
        const double dErrLat = std::fabs(ours[i].qsLatitude.toDouble() - theirs[i].first);
        const double dErrLon = std::fabs(ours[i].qsLongitude.toDouble() - theirs[i].second);
        dMaxDegrees = std::max(dMaxDegrees, std::max(dErrLat, dErrLon));
        if (decimals[i] == 5)
        {
            const double dMetre = 6371000.0 * M_PI / 180.0;
            dMaxMetresFive = std::max(dMaxMetresFive, dMetre * std::hypot(dErrLat, dErrLon * std::cos(theirs[i].first *
                                                                                                      M_PI / 180.0)));
        }
    }
    EXPECT_LE(dMaxDegrees, 2e-5);
    EXPECT_LE(dMaxMetresFive, 1.0);
    std::printf("against gpsbabel: largest difference %.3g degrees; five decimals %.3f m\n", dMaxDegrees,
                dMaxMetresFive);
}

namespace
{

// Fixture for the module tests. A test calls make(), which writes connections.ini and builds the
// module on the inherited psRoot, and then feeds lines to handleLine directly instead of through a
// port. The module asks iNowMs for the time, so elapsed times change only when a test changes that
// field.
class GpsModuleTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        // Comes after the base SetUp because it takes m_folder, which this fixture inherits.
        globals.reset(new ScopedGlobals(m_folder));
    }
    void TearDown() override
    {
        // The module goes first, while the globals and the memory root it was built on still
        // exist. A test may already have reset it; resetting an empty pointer does nothing.
        gps.reset();
        globals.reset();
        CoreRootTest::TearDown();
    }
    void make(const std::string& ini = "")
    {
        // The file has to be there before the constructor runs, since a new module takes its
        // settings from it. The default argument writes an empty file.
        writeConfigFile("connections.ini", ini);
        gps.reset(new TovixConnectionsGps(psRoot));
        // The lambda keeps a pointer to the fixture and reads iNowMs at each call. TearDown
        // destroys the module before the fixture goes, so the pointer does not outlive its target.
        gps->setClock([this] { return iNowMs; });
    }
    // The track points of a GPX file as an independent reader sees them:
    // one line "lat lon|desc|status|time|timerec|speed|trackang" each.
    std::vector<std::string> readTrack(const QString& file)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The script checks the fixed parts of the file with assertions and prints one line per
        // point. It prints "-" for an element that is absent and nothing for one that is empty, so
        // a point without a note can be told from one with an empty note.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                "g = E.parse(sys.argv[1]).getroot()\n"
                                "assert g.tag == 'gpx' and g.get('creator') == 'ToVIX 3.4.0'\n"
                                "assert g.find('metadata').text == 'GPS data recorded with ToVIX'\n"
                                "assert g.find('trk/name').text == 'Track name here'\n"
                                "for p in g.findall('trk/trkseg/trkpt'):\n"
                                "    t = lambda n: (p.find(n).text or '') if p.find(n) is not None else '-'\n"
                                "    print('%.10f %.10f|%s|%s|%s|%s|%s|%s' % (float(p.get('lat')), "
                                "float(p.get('lon')), t('desc'), t('status'), t('time'), t('timerec'), "
                                "t('speed'), t('trackang')))\n"),
                 file});
        p.waitForFinished(30000);
        std::vector<std::string> out;
        // A failed assertion or a parse error adds a line of its own. An empty list would look
        // like a track without points and let the test of the empty recording pass.
        if (p.exitCode() != 0)
            out.push_back("reader failed");
        for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
            if (!l.isEmpty())
                out.push_back(l.toStdString());
        return out;
    }
    // xmllint only parses here; it does not check the file against the GPX schema. The result is
    // also false when xmllint cannot be started.
    bool wellFormed(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    std::unique_ptr<ScopedGlobals> globals;
    std::unique_ptr<TovixConnectionsGps> gps;
    // The clock does not start at 0, so a module that showed the clock itself instead of the time
    // since the start of the recording would fail.
    qint64 iNowMs = 1000;
};

}  // namespace

// A recording: the Part's sentence gives its texts and a track point; a
// void sentence only the elapsed time; a refused one nothing (one
// warning); a note entered before the recording goes into its first point,
// of two notes only the second; the file is well-formed and read back with
// the same coordinates.
TEST_F(GpsModuleTest, RecordingWritesTheTrackAsSent)
{
    make();
    EXPECT_FALSE(gps->isRecording());
    gps->setTrackPointInfo(QStringLiteral("first note"));
    // This replaces the first note. Its "<" and "&" must be escaped in the file, and the XML
    // reader must return them unchanged, which shows that they were escaped exactly once.
    gps->setTrackPointInfo(QStringLiteral("second <note> & more"));
    ASSERT_EQ(gps->startRecording(), 0);
    EXPECT_TRUE(gps->isRecording());
    EXPECT_TRUE(gps->getRecordingFileName().startsWith(QString::fromStdString(m_folder) + "gpsdata_"));
    EXPECT_TRUE(gps->getRecordingFileName().endsWith(QStringLiteral(".gpx")));

    // 3723456 ms after the start is 1 h, 2 min and 3.456 s. The text drops the fraction and shows
    // 01:02:03, while the file keeps it as 3723.456.
    iNowMs = 1000 + 3723456;
    gps->handleLine(QString::fromLatin1(kPartSentence));
    EXPECT_EQ(gps->getDateText(), QStringLiteral("2013-09-10"));
    EXPECT_EQ(gps->getTimeText(), QStringLiteral("14:46:21 UTC"));
    EXPECT_EQ(gps->getLatitudeText(), QStringLiteral("43.3150978088"));
    EXPECT_EQ(gps->getLongitudeText(), QStringLiteral("5.1501369476"));
    EXPECT_EQ(gps->getSpeedText(), QStringLiteral("2.56 km/h"));
    EXPECT_EQ(gps->getElapsedTimeText(), QStringLiteral("Time elapsed: 01:02:03"));

    // One second later the void sentence moves the elapsed time on to 01:02:04 but adds no point
    // to the track.
    iNowMs += 1000;
    gps->handleLine(gpsSentence(gpsRmcBody("V", "4318.9060", "N", "00509.0082", "E")));
    EXPECT_EQ(gps->getElapsedTimeText(), QStringLiteral("Time elapsed: 01:02:04"));
    {
        MessageCapture messages;
        // The first line has a changed digit under its old checksum, the second a correct checksum
        // over an unreadable latitude. The two refusals, though for different reasons, share one
        // warning.
        gps->handleLine(QString::fromLatin1(kPartSentence).replace(QStringLiteral("4318"), QStringLiteral("4319")));
        gps->handleLine(gpsSentence(gpsRmcBody("A", "43x8.9060", "N", "00509.0082", "E")));
        EXPECT_EQ(messages.count("was dropped", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
    }
    // 180 W is still in range, so this becomes the second point. The clock has not moved since the
    // void sentence, hence 3724.456, and the note was used up by the first point, hence the "-" in
    // its place.
    gps->handleLine(gpsSentence(gpsRmcBody("A", "4318.9060", "S", "18000.0000", "W")));
    const QString file = gps->getRecordingFileName();
    gps->stopRecording();
    EXPECT_FALSE(gps->isRecording());
    EXPECT_TRUE(wellFormed(file));
    EXPECT_EQ(readTrack(file),
              (std::vector<std::string>{
                  "43.3150978088 5.1501369476|second <note> & more|A|2013-09-10T14:46:21Z|3723.456|2.56|0.00",
                  "-43.3150978088 -180.0000000000|-|A|2013-09-10T14:46:21Z|3724.456|2.56|0.00"}));
}

// The recorded track read back by two packaged GPX readers, gpsbabel and
// gpxpy: the same points with the coordinates the file holds (gpsbabel
// prints nine decimals, so within half of their last one).
TEST_F(GpsModuleTest, TheTrackReadsBackInPackagedReaders)
{
    std::string missing = gpsMissingReader("gpsbabel");
    // gpxpy is a Python package and not an executable, so a small script imports it. A failed
    // import ends Python with an error code, which gpsToolOutput turns into an empty result and
    // the test into a skip.
    if (missing.empty() && gpsToolOutput(QStringLiteral("/usr/bin/python3"),
                                         {QStringLiteral("-c"), QStringLiteral("import gpxpy; print('ok')")})
                               .isEmpty())
        missing = "python3-gpxpy is not installed (scripts/setup.sh installs it)";
    if (!missing.empty())
        GTEST_SKIP() << missing;
    make();
    ASSERT_EQ(gps->startRecording(), 0);
    const QString file = gps->getRecordingFileName();
    gps->handleLine(QString::fromLatin1(kPartSentence));
    // 179 + 59.99999 / 60 is 179.9999998 degrees, closer to 180 than to the next lower float, so
    // the module stores 180 W. That value is still valid, and the sentence gives a second point.
    gps->handleLine(gpsSentence(gpsRmcBody("A", "0130.12345", "S", "17959.99999", "W")));
    gps->stopRecording();
    ASSERT_TRUE(wellFormed(file));
    const std::vector<std::string> track = readTrack(file);
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track[0].substr(0, track[0].find('|')), "43.3150978088 5.1501369476");

    const QByteArray viaGpxpy = gpsToolOutput(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, gpxpy\n"
                        "g = gpxpy.parse(open(sys.argv[1]))\n"
                        "for t in g.tracks:\n"
                        "    for s in t.segments:\n"
                        "        for p in s.points:\n"
                        "            print('%.10f %.10f' % (p.latitude, p.longitude))\n"),
         file});
    std::vector<std::string> fromGpxpy;
    for (const QByteArray& l : viaGpxpy.split('\n'))
        if (!l.isEmpty())
            fromGpxpy.push_back(l.toStdString());
    std::vector<std::string> fromFile;
    for (const std::string& t : track)
        fromFile.push_back(t.substr(0, t.find('|')));
    // Both sides were printed with ten decimals, so the strings can be compared exactly, in order
    // and in number. A failed gpxpy run leaves its list empty and fails here.
    EXPECT_EQ(fromGpxpy, fromFile);

    const std::vector<std::pair<double, double>> viaGpsbabel = gpsbabelPoints(gpsToolOutput(
        QStringLiteral("gpsbabel"), {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), file,
                                     QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"),
                                     QStringLiteral("-")}));
    ASSERT_EQ(viaGpsbabel.size(), 2u);
    for (size_t i = 0; i < 2; i++)
    {
        const QStringList ll = QString::fromStdString(fromFile[i]).split(QLatin1Char(' '));
        EXPECT_NEAR(viaGpsbabel[i].first, ll[0].toDouble(), 5e-10) << i;
        EXPECT_NEAR(viaGpsbabel[i].second, ll[1].toDouble(), 5e-10) << i;
    }
    EXPECT_LT(viaGpsbabel[1].first, 0.0);
    EXPECT_LT(viaGpsbabel[1].second, 0.0);
}

// A recording without any usable sentence is a complete file with an empty
// track segment; stopping twice changes nothing.
TEST_F(GpsModuleTest, AnEmptyRecordingIsAWholeFile)
{
    make();
    ASSERT_EQ(gps->startRecording(), 0);
    const QString file = gps->getRecordingFileName();
    // A line that is no sentence at all must neither add a point nor end the recording.
    gps->handleLine(QStringLiteral("noise"));
    gps->stopRecording();
    gps->stopRecording();
    EXPECT_TRUE(wellFormed(file));
    EXPECT_TRUE(readTrack(file).empty());
}

// A recordings folder that does not exist: 1, no recording, the message
// names the file.
TEST_F(GpsModuleTest, AFileThatCannotBeOpenedIsReported)
{
    make();
    // The folder is changed after the module was built, and the message below names the new path,
    // so the module looks the folder up when a recording starts.
    std::snprintf(globals->rec, sizeof globals->rec, "%snot/there/", m_folder.c_str());
    MessageCapture messages;
    EXPECT_EQ(gps->startRecording(), 1);
    EXPECT_FALSE(gps->isRecording());
    EXPECT_TRUE(messages.contains("not/there/gpsdata_", TOVIX_MESSAGE_ERROR)) << messages.dump();
    // After the failed start, a good sentence and a stop must get by without an open file. There
    // is nothing to compare; the test only has to get through both calls.
    gps->handleLine(QString::fromLatin1(kPartSentence));
    gps->stopRecording();
}

// The section: the automatic switch and the serial settings, read back.
TEST_F(GpsModuleTest, SectionRoundTrip)
{
    // The switch is spelled without the blanks that the written section puts into it, and it must
    // be recognised all the same.
    make("GPSStartStopRecordingAutomatically = true\nGPS Baudrate = 4800\n");
    EXPECT_TRUE(gps->isAutoRecord());
    const QString text = gps->writeIniSection();
    EXPECT_TRUE(text.startsWith(QStringLiteral("%")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n% GPS module\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nGPS StartStopRecording Automatically = true\r\n\r\n")))
        << text.toStdString();
    // The value is flipped before the second write, so the new module has to take it from the new
    // text and not from the file make() wrote. The old module is destroyed before its successor is
    // built on the same root.
    gps->setAutoRecord(false);
    const QString off = gps->writeIniSection();
    gps.reset();
    writeConfigFile("connections.ini", off.toStdString());
    gps.reset(new TovixConnectionsGps(psRoot));
    EXPECT_FALSE(gps->isAutoRecord());
    EXPECT_EQ(gps->getSerialModule()->getBaudrate(), 4800);
    // Writing what was just read gives the same text again, so repeated saving and loading does
    // not alter the section.
    EXPECT_EQ(gps->writeIniSection(), off);
}

// The Part's sentence through a pseudo-terminal: the serial thread hands
// the line over and the texts follow.
TEST_F(GpsModuleTest, ASentenceThroughAPseudoTerminal)
{
    make();
    PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    std::mutex m;
    std::condition_variable cv;
    bool bConnected = false;
    int iLines = 0;
    TovixSerialModule* serial = gps->getSerialModule();
    // A direct connection runs the lambda in the thread that emits the signal. The test thread
    // blocks on the condition variable and runs no event loop, so a queued call would never
    // arrive. The shared variables are used from two threads and need the mutex.
    QObject::connect(serial, &TovixSerialModule::connectionStatusChanged, serial,
                     [&](bool b, QString) {
                         std::lock_guard<std::mutex> lock(m);
                         bConnected = b;
                         cv.notify_all();
                     },
                     Qt::DirectConnection);
    QObject::connect(serial, &TovixSerialModule::newSerialInputData, serial,
                     [&] {
                         std::lock_guard<std::mutex> lock(m);
                         iLines++;
                         cv.notify_all();
                     },
                     Qt::DirectConnection);
    serial->openSerialPort(QString::fromStdString(pty.path));
    {
        std::unique_lock<std::mutex> lock(m);
        // The condition is tested before waiting and after each wake-up, so a connection made
        // before this point is not missed and a spurious wake-up does not count.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return bConnected; }));
    }
    // The second line only marks the end of the first: once it is signalled, the serial thread has
    // finished handling the position sentence. It is not an RMC sentence, so it leaves the texts
    // as they are.
    const std::string text = std::string(kPartSentence) + "\r\n$GPGGA,1*00\r\n";
    // The test plays the receiver and writes to the master side, while the module has the other
    // end open as its serial port.
    ASSERT_EQ(::write(pty.master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    {
        // The line handler runs after the signal: wait for the next line.
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return iLines >= 2; }));
    }
    EXPECT_EQ(gps->getLatitudeText(), QStringLiteral("43.3150978088"));
    EXPECT_EQ(gps->getTimeText(), QStringLiteral("14:46:21 UTC"));
    // The module goes (closing its port) while the receivers above live.
    gps.reset();
}
