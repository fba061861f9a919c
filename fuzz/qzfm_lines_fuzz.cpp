// The QZFM magnetometer's answer lines: the input is cut at line feeds (as
// the serial module does, carriage returns removed, empty lines dropped)
// and every line goes through one state, as from one sensor.
//
// Checked: the result holds only the known change bits; a status change
// leaves the line's text as the status; an identification holds the line.

#include "connections/quspinopm/quspin_lines.h"
#include "fuzz_support.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdlib>

namespace
{

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    bytes.replace('\r', QByteArray());
    tTovixQzfmLineState s;
    for (const QByteArray& piece : bytes.split('\n'))
    {
        if (piece.isEmpty())
            continue;
        const QString line = QString::fromUtf8(piece);
        const int iBits = TovixQzfmParseLine(line, &s);
        check((iBits & ~(TOVIX_OPM_IGNORED | ((1 << 13) - 1))) == 0);
        if (iBits & TOVIX_QZFM_STATUS)
            check(s.qsStatus == line.mid(1));
        if (iBits & TOVIX_QZFM_IDENTIFIER)
            check(s.qsIdentifier == line);
    }
    return 0;
}
