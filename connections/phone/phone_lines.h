#ifndef TOVIX_CONNECTIONS_PHONE_PHONE_LINES_H
#define TOVIX_CONNECTIONS_PHONE_PHONE_LINES_H

// The line rules of the telephone devices, apart from their threads and
// ports: what one received line means.
//
// GSM modem: a line holding "ring" in any case announces a call.
//
// Hands-free unit, while the answer to "LIST" is awaited: only a line that
// holds "LIST", "CONNECTED" and "HFP" (any case) counts; its second field
// (one blank separates fields, so two in a row delimit an empty one) is the
// link, taken only when it is 1 to 8 digits.  Afterwards: "RING" (any case)
// with a first field exactly "HFP" rings, "STATUS "call" 1" starts a call,
// and "STATUS "call" 0", "NO CARRIER" or "ERROR" end both (after the start
// is looked at, so a line with both ends the call).

#include <QString>

bool TovixGsmLineRings(const QString& line);

struct TovixHandsfreeLine
{
    bool bListAnswer = false;  // the awaited LIST answer
    bool bLinkOk = false;      // its link is digits (then in qsLink)
    QString qsLink;
    bool bRing = false;
    bool bCallStarts = false;
    bool bCallEnds = false;
};

void TovixHandsfreeParseLine(const QString& line, bool bListRequested, TovixHandsfreeLine* psLine);

#endif
