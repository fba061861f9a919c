// The line rules of the GSM modem and the hands-free unit: every line of
// the input (cut at line feeds) is read in both states of the hands-free
// unit and by the GSM modem.
//
// Checked: a link taken is 1 to 8 digits (device output never becomes
// command text), a LIST answer is seen only while it is awaited and sets no
// call flag, and the GSM rule agrees with a case-insensitive search.

#include "connections/phone/phone_lines.h"
#include "fuzz_support.h"

#include <QList>

#include <cstdlib>

namespace
{

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (const QByteArray& raw : input.split('\n'))
    {
        const QString line = QString::fromUtf8(raw);
        for (bool bList : {true, false})
        {
            TovixHandsfreeLine l;
            TovixHandsfreeParseLine(line, bList, &l);
            check(!l.bListAnswer || bList);
            if (l.bListAnswer)
                check(!l.bRing && !l.bCallStarts && !l.bCallEnds);
            if (l.bLinkOk)
            {
                check(!l.qsLink.isEmpty() && l.qsLink.size() <= 8);
                for (const QChar c : l.qsLink)
                    check(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
            }
            else
                check(l.qsLink.isEmpty());
        }
        check(TovixGsmLineRings(line) == line.toLower().contains(QLatin1String("ring")));
    }
    return 0;
}
