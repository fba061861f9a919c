#ifndef TOVIX_CONNECTIONS_COMMON_NMEA_CHECKSUM_H
#define TOVIX_CONNECTIONS_COMMON_NMEA_CHECKSUM_H

// The NMEA 0183 checksum, shared by the GPS receivers on a serial line and
// over TCP: the line starts with "$", its last "*" stands after position 0,
// the (at most two) characters after it are hexadecimal (either case), and
// they equal the exclusive or of the characters between "$" and "*".
// Trailing "\r" are not part of the checksum field.

#include <QByteArray>

bool TovixNmeaChecksumOk(const QByteArray& line);

#endif
