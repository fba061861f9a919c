#ifndef TOVIX_CONNECTIONS_GPS_GPS_H
#define TOVIX_CONNECTIONS_GPS_GPS_H

// A GPS receiver on a serial line: its GPRMC sentences become the texts of
// the GPS page, and while a recording runs every usable fix is written as a
// track point of a GPX file "gpsdata_<local date and time>.gpx" in the
// recordings folder.  A recording starts and stops by hand or with
// real-time processing ("GPS StartStopRecording Automatically"); a note
// entered on the page goes into the next track point.
//
// Sentences with a bad checksum or garbled numbers are refused whole (a
// rate-limited warning says so); see gps_rmc.h.  A GPX file that cannot be
// opened or written is reported with its name (level 3).
//
// Threads: lines arrive on the serial module's thread (newSerialInput);
// the page, the buttons and the processing hooks run on the GUI thread.
// One lock guards the texts, the note, the automatic switch and the
// recording (file, writer, clock); the line handler holds it for its whole
// run, the getters and setters for theirs.  bRecording is an atomic, read
// without the lock.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "connections/common/common_module.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

class QFile;
class QXmlStreamWriter;
class TovixSerialModule;
struct TovixGpsRmc;

class TovixConnectionsGps : public QObject, public TovixConnectionsCommonModule
{
    Q_OBJECT
public:
    // Reads "GPSStartStopRecordingAutomatically" and makes the serial module
    // "GPS" (its thread starts at once).
    explicit TovixConnectionsGps(tTovixAlgCoreMemManagement* psMemParent);
    // Ends a running recording (the file complete), then the serial thread.
    ~TovixConnectionsGps() override;

    static const tTovixAlgCoreParamTable* paramTable();

    void newSerialInput() override;
    // One received line, as newSerialInput hands it on.
    void handleLine(const QString& line);

    // 0, or 1 when the file cannot be opened (no recording runs then).
    int startRecording();
    void stopRecording();
    bool isRecording() const { return m_bRecording.load(); }
    bool isAutoRecord() const;
    void setAutoRecord(bool b);
    void setTrackPointInfo(const QString& note);

    QString getDateText() const;
    QString getTimeText() const;
    QString getLatitudeText() const;
    QString getLongitudeText() const;
    QString getSpeedText() const;
    QString getElapsedTimeText() const;
    QString getRecordingFileName() const;
    TovixSerialModule* getSerialModule() const { return m_pSerial; }

    QString writeIniSection() const;

    // Milliseconds since an arbitrary start (tests put their own clock
    // here; the default is a monotonic clock).
    void setClock(std::function<qint64()> clock);

private:
    void writeTrackPoint(const TovixGpsRmc& rmc, qint64 iElapsedMs);
    // The writer or the file reports an error: said once per recording.
    void checkWrite();

    mutable std::mutex m_mutex;
    TovixSerialModule* m_pSerial = nullptr;  // owned
    std::function<qint64()> m_clock;
    qint64 m_iStartMs = 0;
    QString qsDate;
    QString qsTime;
    QString qsLatitude;
    QString qsLongitude;
    QString qsSpeed;
    QString qsElapsedTime;
    QString qsTrackPointInfo;
    std::atomic<bool> m_bRecording{false};
    bool bAutoRecord = false;
    bool m_bWriteFailed = false;
    QString m_qsFileName;
    std::unique_ptr<QFile> m_pFile;
    std::unique_ptr<QXmlStreamWriter> m_pWriter;
    tTovixAlgCoreMessageLimiter m_sRefusedLimiter = {0, 0, 0};
};

#endif
