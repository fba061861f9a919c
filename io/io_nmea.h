#ifndef TOVIX_IO_IO_NMEA_H
#define TOVIX_IO_IO_NMEA_H

// NMEA 0183 text from a GPS receiver: the line assembler for a TCP byte
// stream and the parsers of the sentences the GPS device keeps (GPRMC and
// the receiver's own PZELA, PZELM and PZELG).
//
// The values are single aligned 32-bit fields: the device's thread writes
// them whole (relaxed atomic stores), the core reads them whole by user id
// without a lock; a reader may see fields of two different sentences.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "connections/common/line_assembler.h"

// Values of the last GPRMC sentence.
struct IOGpsAsyncRmcData
{
    int iHours = -1;
    int iMinutes = -1;
    float fSeconds = -1.0f;
    int iYear = -1;       // two digits
    int iMonth = -1;
    int iDay = -1;
    float fLatitude = -1.0f;   // degrees, north positive; -1 when the sentence has none
    float fLongitude = -1.0f;  // degrees, east positive; -1 when the sentence has none
    float fSpeed = 0.0f;       // km/h
    QString qLastText = QStringLiteral("NO VALID SENTENCE");
    QString qTimeUnit = QStringLiteral("UTC");
    QString qSpeedUnit = QStringLiteral("km/h");
};

// Values of the last proprietary sentences.
struct IOGpsAsyncSensorData
{
    float fAccelerationX = 0.0f;  // g
    float fAccelerationY = 0.0f;
    float fAccelerationZ = 0.0f;
    float fMagneticFieldX = 0.0f;  // microtesla
    float fMagneticFieldY = 0.0f;
    float fMagneticFieldZ = 0.0f;
    float fRotationX = 0.0f;  // degrees per second
    float fRotationY = 0.0f;
    float fRotationZ = 0.0f;
    int iTimeSinceLastUpdate = 0;  // as the receiver sends it
    int bAccelerationFlag = 0;
    QString qSensorText = QStringLiteral("NO VALID SENTENCE");
    QString qAccelerationUnit = QStringLiteral("g");
    QString qMagneticFieldUnit = QStringLiteral("microT");
    QString qRotationUnit = QStringLiteral("degrees/s");
};

// Joins the chunks of a byte stream into lines.  Every complete line (ended
// by "\n"; a "\r" before it is kept) is returned once; the rest waits for
// the next chunk.  A line that grows beyond the cap is dropped up to its
// end (a sentence has at most 82 characters), so the buffer stays bounded.
class IONmeaLineAssembler : public TovixLineAssembler
{
public:
    enum { MAX_LINE = 1024 };
    IONmeaLineAssembler() : TovixLineAssembler(MAX_LINE) {}
};

enum IONmeaSentence
{
    IO_NMEA_NONE = 0,  // no known tag: ignored
    IO_NMEA_BAD_CHECKSUM,
    IO_NMEA_PZELA,
    IO_NMEA_PZELM,
    IO_NMEA_PZELG,
    IO_NMEA_GPRMC
};

// The NMEA checksum: the line starts with "$", its last "*" stands after
// position 0, the (at most two) characters after it are hexadecimal (either
// case), and they equal the exclusive or of the characters between "$" and
// "*".  A trailing "\r" is not part of the checksum field.
bool ioNmeaChecksumOk(const QByteArray& line);

// Checks and parses one line into the records (only the sentence's own
// fields change).  The tag is the first of PZELA, PZELM, PZELG, GPRMC that
// the line contains.  A numeric field that does not parse leaves its value
// unchanged (an empty coordinate field gives -1 as a missing coordinate).
IONmeaSentence ioNmeaParseLine(const QByteArray& line, IOGpsAsyncRmcData* psRmc, IOGpsAsyncSensorData* psSensors);

#endif
