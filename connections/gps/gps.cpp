/*
 * Takes text lines from a serial port, keeps the latest valid RMC sentence as display texts and,
 * while recording, appends track points to a GPX file. newSerialInput() fetches a line and
 * handleLine() parses it, then stores the texts and writes the point under m_mutex. The same mutex
 * guards the clock, the file, its writer and the settings, so getters and start or stop calls may
 * come from other threads. writeTrackPoint() and checkWrite() take no lock themselves and must be
 * called with it held.
 */
#include "connections/gps/gps.h"

#include "connections/gps/gps_rmc.h"
#include "connections/serial/serial_module.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamWriter>

namespace
{

// Read twice: for this module's own parameters and, by name, for the serial module.
const char* const kGpsIniFile = "connections.ini";
const char* const kGpsPcTimeFormat = "yyyy-MM-ddThh:mm:ss:zzzZ";

QString gpsPcTime()
{
    return QDateTime::currentDateTime().toString(QString::fromLatin1(kGpsPcTimeFormat));
}

}  // namespace

// One table serves the defaults, the reading in the constructor and the writing in
// writeIniSection(). It is static, so the returned pointer stays valid.
const tTovixAlgCoreParamTable* TovixConnectionsGps::paramTable()
{
    typedef TovixConnectionsGps T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bAutoRecord, "GPSStartStopRecordingAutomatically")
            .byDefault(0)
            .written("GPS StartStopRecording Automatically"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("GPS module", kParams);
    return &kTable;
}

TovixConnectionsGps::TovixConnectionsGps(tTovixAlgCoreMemManagement* psMemParent)
{
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, "GPS", "GPS module");
    // The clock function shares ownership of the timer, which therefore lives until setClock()
    // replaces the function or the module goes away.
    std::shared_ptr<QElapsedTimer> timer(new QElapsedTimer);
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
    // Defaults are set before the file is read, so they stand when it cannot be loaded.
    TovixAlgCoreParamTableSetDefaults(paramTable(), this);
    if (tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kGpsIniFile))
    {
        TovixAlgCoreParamTableRead(paramTable(), this, "", psList, 1, 1.0f);
        TovixAlgCoreConfigFree(psList);
    }
    qsElapsedTime = QStringLiteral("Time elapsed:");
    // At most about one warning per second for refused sentences, as a noisy line could produce
    // one with every sentence.
    m_sRefusedLimiter.iIntervalMs = 1000;
    m_pSerial = new TovixSerialModule(this, psMemManagement, "GPS", kGpsIniFile);
    // Comes last: newSerialInput() dereferences m_pSerial and handleLine() needs the clock and the
    // limiter, so all of them must be in place before lines arrive.
    m_pSerial->connectOnStartup();
}

TovixConnectionsGps::~TovixConnectionsGps()
{
    // Ends a running recording first, so the track file gets its closing tags. The serial module
    // goes next, before the memory management it was given.
    stopRecording();
    delete m_pSerial;
    m_pSerial = nullptr;
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
}

// Elapsed times are differences from m_iStartMs, which startRecording() reads from the clock in
// use then. Changing the clock during a recording would mix two time bases.
void TovixConnectionsGps::setClock(std::function<qint64()> clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

void TovixConnectionsGps::newSerialInput()
{
    handleLine(m_pSerial->lastReceivedLine());
}

void TovixConnectionsGps::handleLine(const QString& line)
{
    TovixGpsRmc rmc;
    // Parsing uses only local data and is done before the lock is taken, so other kinds of
    // sentences never hold up the getters.
    const TovixGpsRmcResult e = TovixGpsParseRmc(line, &rmc);
    if (e == TOVIX_GPS_RMC_NOT_RMC)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A refused sentence changes nothing: the texts of the last good one stay and no track point
    // is written.
    if (e != TOVIX_GPS_RMC_OK)
    {
        TovixAlgCoreMessageLimited(&m_sRefusedLimiter,
                                   e == TOVIX_GPS_RMC_BAD_CHECKSUM
                                       ? "GPS: a GPRMC sentence with a wrong or missing checksum was dropped."
                                       : "GPS: a GPRMC sentence with garbled fields was dropped.",
                                   TOVIX_MESSAGE_WARNING);
        return;
    }
    qsDate = rmc.qsDate;
    qsTime = rmc.qsTime;
    qsLatitude = rmc.qsLatitude;
    qsLongitude = rmc.qsLongitude;
    qsSpeed = rmc.qsSpeed;
    if (m_bRecording.load())
    {
        // For t = 3725400 ms: s = 3725, h = 1, m = 125 / 60 = 2 and 5 seconds remain, shown as
        // 01:02:05. Hours are not wrapped at 24.
        const qint64 t = m_clock() - m_iStartMs;
        const qint64 s = t / 1000;
        const qint64 h = s / 3600;
        const qint64 m = (s - 3600 * h) / 60;
        qsElapsedTime = QString::asprintf("Time elapsed: %02d:%02d:%02d", static_cast<int>(h), static_cast<int>(m),
                                          static_cast<int>(s - 3600 * h - 60 * m));
        // The elapsed time above is updated even when the sentence gives no track point.
        if (rmc.trackPoint())
            writeTrackPoint(rmc, t);
    }
    // Units go only into the display texts; the track file takes the bare values from rmc.
    qsTime += QStringLiteral(" UTC");
    qsSpeed += QStringLiteral(" km/h");
}

// Needs m_mutex held and a running recording, since m_pWriter and m_pFile are used without a null
// check.
void TovixConnectionsGps::writeTrackPoint(const TovixGpsRmc& rmc, qint64 iElapsedMs)
{
    QXmlStreamWriter& w = *m_pWriter;
    w.writeStartElement(QStringLiteral("trkpt"));
    w.writeAttribute(QStringLiteral("lat"), rmc.qsLatitude);
    w.writeAttribute(QStringLiteral("lon"), rmc.qsLongitude);
    if (!qsTrackPointInfo.isEmpty())
    {
        w.writeTextElement(QStringLiteral("desc"), qsTrackPointInfo);
        // A note belongs to one point only: it is cleared once written, so the next point has no
        // desc element unless a new note is set.
        qsTrackPointInfo.clear();
    }
    w.writeTextElement(QStringLiteral("status"), rmc.qsStatus);
    w.writeTextElement(QStringLiteral("time"), rmc.qsDate + QLatin1Char('T') + rmc.qsTime + QLatin1Char('Z'));
    w.writeTextElement(QStringLiteral("timepc"), gpsPcTime());
    // Time since the start of the recording in seconds with three decimals: 12345 ms becomes
    // 12.345.
    w.writeTextElement(QStringLiteral("timerec"),
                       QString::number(static_cast<double>(static_cast<float>(iElapsedMs) / 1000.0f), 'f', 3));
    w.writeTextElement(QStringLiteral("speed"), rmc.qsSpeed);
    w.writeTextElement(QStringLiteral("trackang"), rmc.qsCourse);
    w.writeEndElement();
    // Each point reaches the file at once: a crash keeps the track so far.
    m_pFile->flush();
    checkWrite();
}

void TovixConnectionsGps::checkWrite()
{
    // Only the first failure of a recording is reported; otherwise each further point would repeat
    // the message. startRecording() resets the flag.
    if (m_bWriteFailed || m_pFile == nullptr)
        return;
    if (m_pWriter->hasError() || m_pFile->error() != QFileDevice::NoError)
    {
        m_bWriteFailed = true;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "GPS: writing the track file %s failed: %s.",
                             m_qsFileName.toUtf8().constData(), m_pFile->errorString().toUtf8().constData());
    }
}

// Returns 0 when recording runs, also if it was already running, and 1 when the file cannot be
// opened.
int TovixConnectionsGps::startRecording()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRecording.load())
        return 0;
    const char* pcFolder = TovixAlgCoreGetGlobals()->pcRecordingsPath;
    // The folder is put in front as it is, so it has to end with a separator. Without a folder the
    // name is relative to the working directory.
    m_qsFileName = QString::fromUtf8(pcFolder != nullptr ? pcFolder : "") + QStringLiteral("gpsdata_") +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) +
                   QStringLiteral(".gpx");
    std::unique_ptr<QFile> file(new QFile(m_qsFileName));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "GPS: the track file %s cannot be opened: %s.",
                             m_qsFileName.toUtf8().constData(), file->errorString().toUtf8().constData());
        return 1;
    }
    // Taken over only after a successful open, so a failed start leaves no half-open file behind.
    m_pFile = std::move(file);
    m_bWriteFailed = false;
    m_iStartMs = m_clock();
    // The writer keeps a plain pointer to the file, so the file must outlive it; stopRecording()
    // resets them in that order.
    m_pWriter.reset(new QXmlStreamWriter(m_pFile.get()));
    m_pWriter->setAutoFormatting(true);
    m_pWriter->writeStartDocument(QStringLiteral("1.0"));
    m_pWriter->writeStartElement(QStringLiteral("gpx"));
    m_pWriter->writeAttribute(QStringLiteral("creator"), QStringLiteral("ToVIX ") + iniVersionText());
    m_pWriter->writeAttribute(QStringLiteral("starttimepc"), gpsPcTime());
    m_pWriter->writeTextElement(QStringLiteral("metadata"), QStringLiteral("GPS data recorded with ToVIX"));
    m_pWriter->writeStartElement(QStringLiteral("trk"));
    m_pWriter->writeTextElement(QStringLiteral("name"), QStringLiteral("Track name here"));
    // gpx, trk and trkseg are left open on purpose: track points are appended inside them until
    // stopRecording() closes all three.
    m_pWriter->writeStartElement(QStringLiteral("trkseg"));
    m_pFile->flush();
    checkWrite();
    m_bRecording.store(true);
    return 0;
}

void TovixConnectionsGps::stopRecording()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bRecording.load())
        return;
    m_bRecording.store(false);
    // Closes every element that is still open; without it the file would not be well-formed XML.
    m_pWriter->writeEndDocument();
    m_pFile->flush();
    // Checked before closing, so a write error is reported as such. The test after close() speaks
    // up only if no write failed, which avoids a second message for the same file.
    checkWrite();
    m_pFile->close();
    if (!m_bWriteFailed && m_pFile->error() != QFileDevice::NoError)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "GPS: closing the track file %s failed: %s.",
                             m_qsFileName.toUtf8().constData(), m_pFile->errorString().toUtf8().constData());
    m_pWriter.reset();
    m_pFile.reset();
}

// The flag is only stored and returned: handleLine() does not look at it, and a recording begins
// only through startRecording().
bool TovixConnectionsGps::isAutoRecord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return bAutoRecord;
}

void TovixConnectionsGps::setAutoRecord(bool b)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bAutoRecord = b;
}

// Kept until the next track point is written; a second note set before that replaces the first.
void TovixConnectionsGps::setTrackPointInfo(const QString& note)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    qsTrackPointInfo = note;
}

// Each getter copies its text under the lock, so handleLine() cannot change it halfway. Two
// getters called in turn may still return texts from different sentences.
#define TOVIX_GPS_GETTER(name, field)                      \
    QString TovixConnectionsGps::name() const              \
    {                                                      \
        std::lock_guard<std::mutex> lock(m_mutex);         \
        return field;                                      \
    }
TOVIX_GPS_GETTER(getDateText, qsDate)
TOVIX_GPS_GETTER(getTimeText, qsTime)
TOVIX_GPS_GETTER(getLatitudeText, qsLatitude)
TOVIX_GPS_GETTER(getLongitudeText, qsLongitude)
TOVIX_GPS_GETTER(getSpeedText, qsSpeed)
TOVIX_GPS_GETTER(getElapsedTimeText, qsElapsedTime)
TOVIX_GPS_GETTER(getRecordingFileName, m_qsFileName)
#undef TOVIX_GPS_GETTER

QString TovixConnectionsGps::writeIniSection() const
{
    QString t = iniSectionHeader(QString(), QStringLiteral("GPS module"));
    {
        // The lock covers only the parameter line and is released before the serial module is
        // called, as m_mutex is not recursive and must not be held while other modules run.
        std::lock_guard<std::mutex> lock(m_mutex);
        const IniParamWriter w(paramTable(), this);
        t += w.line(&bAutoRecord);
    }
    t += QStringLiteral("\r\n");
    t += m_pSerial->writeIniSection(QStringLiteral("   "), QStringLiteral("GPS "));
    return t;
}
