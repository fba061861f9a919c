/*
 * Cuts a byte stream into lines, carrying the unfinished tail in m_pending and the skipping of an
 * over-long line in m_bDiscarding from one feed to the next.
 */
#include "connections/common/line_assembler.h"

QList<QByteArray> TovixLineAssembler::feed(const QByteArray& chunk, int* piDropped)
{
    QList<QByteArray> lines;
    int iDropped = 0;
    int iStart = 0;
    while (iStart < chunk.size())
    {
        const int iEnd = chunk.indexOf('\n', iStart);
        const int iStop = iEnd < 0 ? chunk.size() : iEnd;
        if (!m_bDiscarding)
        {
            // Refers to the chunk's bytes without copying; append copies them into m_pending.
            QByteArray piece = QByteArray::fromRawData(chunk.constData() + iStart, iStop - iStart);
            if (m_bStripCr && piece.contains('\r'))
            {
                piece.detach();
                piece.replace("\r", "");
            }
            // With a cap of 10 and 6 bytes pending, a piece of 4 fits and one of 5 drops the line,
            // counted once however many chunks it spans.
            if (m_pending.size() + piece.size() > m_iMaxLine)
            {
                // Too long: dropped up to its line feed.
                m_pending.clear();
                m_bDiscarding = true;
                ++iDropped;
            }
            else
                m_pending.append(piece.constData(), piece.size());
        }
        if (iEnd < 0)
            break;
        if (!m_bDiscarding && !m_pending.isEmpty())
            lines.append(m_pending);
        m_pending.clear();
        m_bDiscarding = false;
        iStart = iEnd + 1;
    }
    if (piDropped != nullptr)
        *piDropped = iDropped;
    return lines;
}

void TovixLineAssembler::clear()
{
    m_pending.clear();
    m_bDiscarding = false;
}
