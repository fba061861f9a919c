// device_parameters.ini writer.

#include "gui/common/devparams.h"
#include "ini/ini_line_break.h"

#include "core/runtime/deviceparameters.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{


QString line(const QString& text)
{
    return text + kCrLf;
}

// Positions of one group: three lines and an empty line per position.
QString positions(const QString& heading, const QString& stem, const tTovixAlgCorePosition3D* psPos, int iCount)
{
    if (iCount <= 0 || psPos == nullptr)
        return QString();
    QString t = line(QStringLiteral("% --- ") + heading);
    for (int i = 0; i < iCount; ++i)
    {
        const QString key = stem + QString::number(i);
        t += line(key + QStringLiteral("PosX = ") + iniFloatText(psPos[i].fX));
        t += line(key + QStringLiteral("PosY = ") + iniFloatText(psPos[i].fY));
        t += line(key + QStringLiteral("PosZ = ") + iniFloatText(psPos[i].fZ));
        t += kCrLf;
    }
    return t;
}

}  // namespace

TovixAlgstructCommonDevparams::TovixAlgstructCommonDevparams(tTovixAlgCoreDeviceparameters* psDevparams)
    : m_psDevparams(psDevparams)
{
    registerIniFile(this, QStringLiteral("Device parameters"), QStringLiteral("device_parameters.ini"));
}

TovixAlgstructCommonDevparams::~TovixAlgstructCommonDevparams()
{
    unregisterIniFile(this);
}

QString TovixAlgstructCommonDevparams::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixAlgstructCommonDevparams::generateIniText(const QDateTime& when) const
{
    QString t = iniFileHeader(QStringLiteral("Settings of the device parameters"), IniHeaderStyle::Standard, when);
    const tTovixAlgCoreDeviceparameters* ps = m_psDevparams;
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
    t += line(QStringLiteral("% --- Number of rows"));
    t += line(QStringLiteral("iNum Rows = ") + QString::number(ps->iNumRows));
    t += kCrLf;
    t += line(QStringLiteral("% --- Total number of seats"));
    t += line(QStringLiteral("iNum Seats = ") + QString::number(ps->iNumSeats));
    t += kCrLf;
    if (ps->iNumRows > 0 && ps->piNumSeatsPerRow != nullptr)
    {
        t += line(QStringLiteral("% --- Seats per row"));
        for (int r = 0; r < ps->iNumRows; ++r)
            t += line(QStringLiteral("iNum SeatsInRow ") + QString::number(r) + QStringLiteral(" = ") +
                      QString::number(ps->piNumSeatsPerRow[r]));
        t += kCrLf;
        t += line(QStringLiteral("% --- Seat positions and directions in mm"));
        // Seats in the order the reader fills them: row by row, never more
        // than iNumSeats.
        int s = 0;
        for (int r = 0; r < ps->iNumRows; ++r)
            for (int p = 0; p < ps->piNumSeatsPerRow[r] && s < ps->iNumSeats && ps->psSeat != nullptr; ++p, ++s)
            {
                const tTovixAlgCoreSeat& seat = ps->psSeat[s];
                const QString key = QStringLiteral("fSeatRow") + QString::number(r) + QStringLiteral("Pos") +
                                    QString::number(p);
                t += line(key + QStringLiteral("PosX    = ") + iniFloatText(seat.fX));
                t += line(key + QStringLiteral("PosY    = ") + iniFloatText(seat.fY));
                t += line(key + QStringLiteral("PosZ    = ") + iniFloatText(seat.fZ));
                t += line(key + QStringLiteral("DirAzim = ") + iniFloatText(seat.fDirAzimuth));
                t += line(key + QStringLiteral("DirElev = ") + iniFloatText(seat.fDirElevation));
                t += kCrLf;
            }
    }
    t += positions(QStringLiteral("Microphone positions"), QStringLiteral("fStdMic"), ps->psStdMic, ps->iNumStdMic);
    t += positions(QStringLiteral("Auxillary mic positions"), QStringLiteral("fAuxMic"), ps->psAuxMic,
                   ps->iNumAuxMic);
    t += positions(QStringLiteral("Loudspeaker positions"), QStringLiteral("fStdLsp"), ps->psStdLsp, ps->iNumStdLsp);
    t += positions(QStringLiteral("Auxillary loudspeaker positions"), QStringLiteral("fAuxLsp"), ps->psAuxLsp,
                   ps->iNumAuxLsp);
    return t;
}
