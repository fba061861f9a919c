#include "connections/quspinopm/quspin_lines.h"

namespace
{

// Character at position iPos counted from 1; a NUL character past the end.
QChar charAt(const QString& line, int iPos)
{
    return iPos >= 1 && iPos <= line.size() ? line.at(iPos - 1) : QChar();
}

// The digit at position iPos, 0 when there is none.
int digitAt(const QString& line, int iPos)
{
    const QChar c = charAt(line, iPos);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

// A number read in the C locale (QString's own conversion); 0 when the text
// does not parse.
float floatOf(const QString& text)
{
    bool bOk = false;
    const float f = text.toFloat(&bOk);
    return bOk ? f : 0.0f;
}

int intOf(const QString& text)
{
    bool bOk = false;
    const int i = text.toInt(&bOk);
    return bOk ? i : 0;
}

// A status line "#text": true when the text is new (stored then).
bool takeStatus(const QString& line, QString* pqsStatus)
{
    const QString text = line.mid(1);
    if (text == *pqsStatus)
        return false;
    *pqsStatus = text;
    return true;
}

// Stores a flag; the bit when it changed.
int setFlag(bool* pbFlag, bool bValue, int iBit)
{
    if (*pbFlag == bValue)
        return 0;
    *pbFlag = bValue;
    return iBit;
}

} // namespace

int TovixQzfmParseLine(const QString& line, tTovixQzfmLineState* ps)
{
    const QChar first = charAt(line, 1);
    if (first == QLatin1Char('#'))
        return takeStatus(line, &ps->qsStatus) ? TOVIX_QZFM_STATUS : 0;
    if (first == QLatin1Char('|'))
    {
        ps->iCode = digitAt(line, 2);
        ps->bFlag = charAt(line, 3) == QLatin1Char('1');
        switch (ps->iCode)
        {
        case 1:
            return setFlag(&ps->bLaserOn, ps->bFlag, TOVIX_QZFM_LASER_ON);
        case 2:
            return setFlag(&ps->bCellTemperatureLock, ps->bFlag, TOVIX_QZFM_CELL_TEMPERATURE_LOCK);
        case 3:
            return setFlag(&ps->bLaserLock, ps->bFlag, TOVIX_QZFM_LASER_LOCK);
        case 4:
            return setFlag(&ps->bFieldZeroing, ps->bFlag, TOVIX_QZFM_FIELD_ZEROING);
        case 5:
            // "1" marks a slave sensor.
            return setFlag(&ps->bMaster, !ps->bFlag, TOVIX_QZFM_MASTER);
        default:
            return TOVIX_OPM_IGNORED;
        }
    }
    if (first == QLatin1Char('~'))
    {
        // The second character carries nothing the workbench uses.
        ps->iCode = digitAt(line, 3);
        const float fValue = floatOf(line.mid(3));
        switch (ps->iCode)
        {
        case 4:
            ps->fNumber = fValue;
            ps->fCellTemperatureError = fValue;
            return TOVIX_QZFM_CELL_TEMPERATURE_ERROR;
        case 5:
            ps->fNumber = fValue;
            ps->fCellTemperatureControlVoltage = fValue;
            return TOVIX_QZFM_CELL_TEMPERATURE_VOLTAGE;
        case 7:
            ps->fNumber = fValue;
            ps->fBz = fValue - ps->fFieldOffset;
            return TOVIX_QZFM_BZ;
        case 8:
            ps->fNumber = fValue;
            ps->fBy = fValue - ps->fFieldOffset;
            return TOVIX_QZFM_BY;
        case 9:
            ps->fNumber = fValue;
            ps->fB0 = fValue - ps->fFieldOffset;
            return TOVIX_QZFM_B0;
        default:
            return TOVIX_OPM_IGNORED;
        }
    }
    if (first == QLatin1Char('!'))
    {
        ps->fNumber = floatOf(line.mid(1));
        ps->fMagnetometerOutput = (ps->fNumber - ps->fDataOffset) * ps->fDataScale;
        return TOVIX_QZFM_OUTPUT;
    }
    if (line.contains(QLatin1String("QuSpin")))
    {
        ps->qsIdentifier = line;
        return TOVIX_QZFM_IDENTIFIER;
    }
    return TOVIX_OPM_IGNORED;
}

int TovixQtfmParseLine(const QString& line, tTovixQtfmLineState* ps)
{
    const QChar first = charAt(line, 1);
    if (first == QLatin1Char('#'))
        return takeStatus(line, &ps->qsStatus) ? TOVIX_QTFM_STATUS : 0;
    if (first == QLatin1Char('*'))
    {
        const int iCode = digitAt(line, 2);
        ps->iCode = iCode;
        ps->bLaserOn = iCode != 0;
        ps->bLaserLock = iCode >= 2;
        ps->bRfLock = iCode == 3 || iCode == 5;
        ps->bCellTemperatureLock = iCode >= 4;
        return TOVIX_QTFM_STATE;
    }
    if (first == QLatin1Char('!'))
    {
        const int iCaret = line.indexOf(QLatin1Char('^'));
        const int iAt = line.indexOf(QLatin1Char('@'));
        ps->iCycleCounter = iCaret >= 0 ? intOf(line.mid(iCaret + 1)) : 0;
        if (iAt < 0)
            ps->fSignalStrength = 0.0f;
        else if (iCaret > iAt)
            ps->fSignalStrength = floatOf(line.mid(iAt + 1, iCaret - iAt - 1));
        else
            // No "^" after the "@": the strength runs to the end.
            ps->fSignalStrength = floatOf(line.mid(iAt + 1));
        ps->fRawValue = floatOf(iAt >= 0 ? line.mid(1, iAt - 1) : line.mid(1));
        ps->fOutput = ps->fScaleFactor * ps->fRawValue;
        ps->qsOutputText = QString::number(static_cast<double>(ps->fOutput), 'f', 4);
        int iResult = TOVIX_QTFM_OUTPUT;
        // A strength that is not a number never equals the last one.
        if (!(ps->fSignalStrength == ps->fLastSignalStrength))
            iResult |= TOVIX_QTFM_SIGNAL_STRENGTH;
        ps->fLastSignalStrength = ps->fSignalStrength;
        if (ps->iCycleCounter != ps->iLastCycleCounter)
            iResult |= TOVIX_QTFM_CYCLE_COUNTER;
        ps->iLastCycleCounter = ps->iCycleCounter;
        return iResult;
    }
    if (line.contains(QLatin1String("QTFA")))
    {
        ps->qsIdentifier = line;
        return TOVIX_QTFM_IDENTIFIER;
    }
    if (line.contains(QLatin1String("Firmware")))
    {
        ps->qsFirmware = line.mid(9);
        return TOVIX_QTFM_FIRMWARE;
    }
    return TOVIX_OPM_IGNORED;
}
