#include "connections/phone/phone_lines.h"

#include <QStringList>

namespace
{

bool phoneHas(const QString& line, const char* pcWord)
{
    return line.contains(QLatin1String(pcWord), Qt::CaseInsensitive);
}

bool phoneLinkDigits(const QString& s)
{
    if (s.isEmpty() || s.size() > 8)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

}  // namespace

bool TovixGsmLineRings(const QString& line)
{
    return phoneHas(line, "ring");
}

void TovixHandsfreeParseLine(const QString& line, bool bListRequested, TovixHandsfreeLine* psLine)
{
    *psLine = TovixHandsfreeLine();
    if (bListRequested)
    {
        if (!phoneHas(line, "LIST") || !phoneHas(line, "CONNECTED") || !phoneHas(line, "HFP"))
            return;
        psLine->bListAnswer = true;
        const QString link = line.split(QLatin1Char(' ')).value(1);
        psLine->bLinkOk = phoneLinkDigits(link);
        if (psLine->bLinkOk)
            psLine->qsLink = link;
        return;
    }
    psLine->bRing = phoneHas(line, "RING") && line.split(QLatin1Char(' ')).value(0) == QLatin1String("HFP");
    psLine->bCallStarts = phoneHas(line, "STATUS \"call\" 1");
    psLine->bCallEnds = phoneHas(line, "STATUS \"call\" 0") || phoneHas(line, "NO CARRIER") || phoneHas(line, "ERROR");
}
