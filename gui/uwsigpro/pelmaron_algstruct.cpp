/*
 * Produces the text of pelmaron.ini from the live reader struct and keeps the object registered
 * for that file during its lifetime. generateIniText() supplies the current time and leaves the
 * work to iniText(). There a writer is given field addresses and the module's first parameter
 * table, so a field's key and value come from the same entry. Nothing is cached: the text shows
 * the struct as it is at the call.
 */
#include "gui/uwsigpro/pelmaron_algstruct.h"

#include "core/uwsigpro/pelmaron.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"

namespace
{

// Column where the values of the static parameters start.
const int kValueColumn = 28;

}  // namespace

TovixAlgstructPelmaron::TovixAlgstructPelmaron(tTovixAlgCoreUwsigproPelmaron* psPelmaron) : m_psPelmaron(psPelmaron)
{
    registerIniFile(this, QStringLiteral("   Pelmaron"), QStringLiteral("pelmaron.ini"));
}

// The registry was given this object's address, so the entry has to go before the object does.
TovixAlgstructPelmaron::~TovixAlgstructPelmaron()
{
    unregisterIniFile(this);
}

QString TovixAlgstructPelmaron::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

// Taking the time as an argument makes the text repeatable: the same struct contents and the same
// `when` give the same header and values.
QString TovixAlgstructPelmaron::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreUwsigproPelmaron* ps = m_psPelmaron;
    const IniParamWriter w(TovixAlgCoreUwsigproPelmaronGetType()->ppsTables[0], ps);
    // Added after the last line of a group to set the groups of static parameters apart.
    const QString lf = QStringLiteral("\n");
    QString text = iniFileHeader(QStringLiteral("Settings of the Pelmaron module"), IniHeaderStyle::Standard, when);
    text += kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += w.line(QString(), &ps->bActive, 0) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Static parameters"));
    text += QStringLiteral("% Two possible receiver types: Mod_1 = 0 and Mod_2 = 1 (Important for correct reading of "
                           "data)") +
            kCrLf;
    text += w.line(QString(), &ps->eReceiverType, kValueColumn);
    text += w.line(QString(), &ps->iNumHydrophones, kValueColumn);
    text += w.line(QString(), &ps->iSamplesPerHydrophonePing, kValueColumn) + lf;
    text += w.line(QString(), &ps->fCurentSamplerate, kValueColumn);
    text += w.line(QString(), &ps->fDesiredSamplerate, kValueColumn) + lf;
    text += w.line(QString(), &ps->fStartFrequency, kValueColumn);
    text += w.line(QString(), &ps->fStopFrequency, kValueColumn);
    text += w.line(QString(), &ps->fCentreFrequency, kValueColumn) + lf;
    text += w.line(QString(), &ps->dCompass, kValueColumn) + lf;
    // The folder the reader plays from, for the reader of the file (the
    // reader itself takes its folder below the configuration folder).
    text += iniKeyPadding(QStringLiteral("PelmaronDataPhat"), kValueColumn) +
            iniQuotedText(QString::fromLocal8Bit(ps->pcDataDirectory)) + kCrLf;
    text += w.line(QString(), &ps->bResetEnabled, kValueColumn);
    return text;
}
