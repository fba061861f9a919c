// device_parameters.ini writer.

#include "gui/common/devparams.h"
#include "ini/ini_line_break.h"

#include "core/runtime/deviceparameters.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{


QString line(const QString& text)
{
    return text + kCrLf;
}

// Positions of one group: three lines and an empty line per position.
QString positions(const IniParamWriter& w, const QString& heading, const tTovixAlgCorePosition3D* psPos, int iCount)
{
    // A group with no elements or no array returns an empty text, heading included, so it leaves
    // no trace in the file.
    if (iCount <= 0 || psPos == nullptr)
        return QString();
    QString t = line(QStringLiteral("% --- ") + heading);
    // w.line takes the address of a field, not its value, so the elements of the live array are
    // passed and not copies of them.
    for (int i = 0; i < iCount; ++i)
        t += w.line(&psPos[i].fX) + w.line(&psPos[i].fY) + w.line(&psPos[i].fZ) + kCrLf;
    return t;
}

}  // namespace

TovixAlgstructCommonDevparams::TovixAlgstructCommonDevparams(tTovixAlgCoreDeviceparameters* psDevparams)
    : m_psDevparams(psDevparams)
{
    // The registry gets this pointer here and gives it up in the destructor; as the class cannot
    // be copied, one registration belongs to one object.
    registerIniFile(this, QStringLiteral("Device parameters"), QStringLiteral("device_parameters.ini"));
}

TovixAlgstructCommonDevparams::~TovixAlgstructCommonDevparams()
{
    unregisterIniFile(this);
}

QString TovixAlgstructCommonDevparams::generateIniText() const
{
    // The clock is read only here. The overload below takes the time as an argument, so a caller
    // can fix it.
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixAlgstructCommonDevparams::generateIniText(const QDateTime& when) const
{
    QString t = iniFileHeader(QStringLiteral("Settings of the device parameters"), IniHeaderStyle::Standard, when);
    const tTovixAlgCoreDeviceparameters* ps = m_psDevparams;
    // Without a record the text ends after the header, before anything below dereferences the
    // pointer.
    if (ps == nullptr)
        return t;
    t += kCrLf;
    t += iniRuleLine(QString());
    for (const char* pc : {"% Coordinates of loudspeakers, microphones, and seats (listeners and speaker)",
                           "% Coordnate system (right-handed):", "% x-axis from back to right",
                           "% y-axis from left to front", "% z-axis from bottom to top", "% origin:",
                           "%    -car: center between driver and co-driver", "%    -audio room: center of the room"})
        t += line(QString::fromLatin1(pc));
    t += iniRuleLine(QString());
    t += kCrLf + kCrLf;
    int iNumTables = 0;
    const tTovixAlgCoreParamTable* const* ppsTables = TovixAlgCoreDeviceparametersGetTables(&iNumTables);
    const IniParamWriter w({ppsTables[0], ppsTables[1], ppsTables[2], ppsTables[3]}, ps);
    t += line(QStringLiteral("% --- Number of rows"));
    t += w.line(&ps->iNumRows);
    t += kCrLf;
    t += line(QStringLiteral("% --- Total number of seats"));
    t += w.line(&ps->iNumSeats);
    t += kCrLf;
    // Both seat sections need the row table: with no rows or no array, neither heading appears.
    if (ps->iNumRows > 0 && ps->piNumSeatsPerRow != nullptr)
    {
        t += line(QStringLiteral("% --- Seats per row"));
        for (int r = 0; r < ps->iNumRows; ++r)
            t += w.line(&ps->piNumSeatsPerRow[r]);
        t += kCrLf;
        t += line(QStringLiteral("% --- Seat positions and directions in mm"));
        // Seats in the order the reader fills them: row by row, never more
        // than iNumSeats.
        int s = 0;
        // s runs on across the rows while p starts again in each. With rows of 2 and 3 seats and
        // iNumSeats 4, row 0 writes seats 0 and 1, and row 1 writes 2 and 3 and stops before its
        // third. A null psSeat leaves only the heading.
        for (int r = 0; r < ps->iNumRows; ++r)
            for (int p = 0; p < ps->piNumSeatsPerRow[r] && s < ps->iNumSeats && ps->psSeat != nullptr; ++p, ++s)
            {
                // A reference, so that the addresses given to w.line lie inside the record.
                const tTovixAlgCoreSeat& seat = ps->psSeat[s];
                t += w.line(&seat.fX) + w.line(&seat.fY) + w.line(&seat.fZ) + w.line(&seat.fDirAzimuth) +
                     w.line(&seat.fDirElevation) + kCrLf;
            }
    }
    t += positions(w, QStringLiteral("Microphone positions"), ps->psStdMic, ps->iNumStdMic);
    t += positions(w, QStringLiteral("Auxillary mic positions"), ps->psAuxMic, ps->iNumAuxMic);
    t += positions(w, QStringLiteral("Loudspeaker positions"), ps->psStdLsp, ps->iNumStdLsp);
    t += positions(w, QStringLiteral("Auxillary loudspeaker positions"), ps->psAuxLsp, ps->iNumAuxLsp);
    return t;
}
