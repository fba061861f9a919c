#ifndef TOVIX_CONNECTIONS_COMMON_LINE_ASSEMBLER_H
#define TOVIX_CONNECTIONS_COMMON_LINE_ASSEMBLER_H

// Text lines out of a byte stream that arrives in arbitrary pieces (a serial
// line, a TCP stream): a line feed ends a line, empty lines are dropped, the
// text after the last line feed waits for the next piece.  Carriage returns
// are removed where the caller asks for it.
//
// The text waiting for its line feed is capped: a line that grows beyond the
// cap is dropped up to its line feed and counted, so a peer that never sends
// a line feed cannot grow the buffer.  One thread feeds an assembler.

#include <QByteArray>
#include <QList>

class TovixLineAssembler
{
public:
    explicit TovixLineAssembler(int iMaxLine, bool bStripCarriageReturns = false)
        : m_iMaxLine(iMaxLine), m_bStripCr(bStripCarriageReturns)
    {
    }

    // Complete, non-empty lines of the stream so far, in order.  *piDropped
    // counts the over-long lines dropped in this call (may be null).
    QList<QByteArray> feed(const QByteArray& chunk, int* piDropped = nullptr);
    // Bytes waiting for their line feed.
    int pendingBytes() const { return m_pending.size(); }
    int maxLine() const { return m_iMaxLine; }
    void clear();

private:
    QByteArray m_pending;
    int m_iMaxLine;
    bool m_bStripCr;
    bool m_bDiscarding = false;  // inside an over-long line
};

#endif
