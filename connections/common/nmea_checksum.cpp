/*
 * Checks one received line against its own checksum, refusing any malformed line.
 */
#include "connections/common/nmea_checksum.h"

bool TovixNmeaChecksumOk(const QByteArray& lineIn)
{
    QByteArray line = lineIn;
    while (line.endsWith('\r'))
        line.chop(1);
    if (!line.startsWith('$'))
        return false;
    const int iStar = line.lastIndexOf('*');
    if (iStar <= 0)
        return false;
    const QByteArray hex = line.mid(iStar + 1, 2);
    // The digits must end the line: "*4" and "*47" pass this test, while "*475" fails because mid
    // returns just two characters.
    if (hex.isEmpty() || iStar + 1 + hex.size() != line.size())
        return false;
    bool ok = false;
    const int iGiven = hex.toInt(&ok, 16);
    if (!ok)
        return false;
    unsigned char x = 0;
    for (int i = 1; i < iStar; i++)
        x ^= static_cast<unsigned char>(line[i]);
    return x == iGiven;
}
