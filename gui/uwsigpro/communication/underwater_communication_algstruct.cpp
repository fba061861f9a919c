/*
 * Builds the node's settings text from the live struct and keeps the object in the ini registry
 * from construction to destruction. iniText runs top to bottom: header, the node's own switch,
 * then an enable line per branch, with the branch's inner switches below it when that branch
 * exists. Values are loaded from the struct on each call, so nothing is cached here.
 * generateIniText is the same path with the current time in the header.
 */
#include "gui/uwsigpro/communication/underwater_communication_algstruct.h"

#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "gui/uwsigpro/communication/uwc_speech_comm_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{

// A switch line: the key, the blanks the file has always had, "= ", the
// value and one blank.
QString uwcSwitchLine(const IniParamWriter& w, const void* pvField, int iBlanks)
{
    const T_BOOL b = TovixAlgCoreFieldLoad(static_cast<const T_BOOL*>(pvField));
    const QString value = iniBoolText(b != 0) + QStringLiteral(" ");
    return w.paddedLine(QString(), pvField, iBlanks, &value);
}

}  // namespace

TovixAlgstructUnderwaterCommunication::TovixAlgstructUnderwaterCommunication(
    tTovixAlgCoreUnderwaterCommunication* psComm)
    : m_psComm(psComm)
{
    registerIniFile(this, QStringLiteral("Underwater communication"),
                    QStringLiteral("sonar_processing_underwatercommunication.ini"));
    // Decided once, from the state at construction: a branch that is missing now leaves
    // speechComm() null for the object's whole life.
    if (psComm->bUnderwaterSpeechCommEnabled && psComm->psSpeechComm != nullptr)
        m_pSpeechComm = std::make_unique<TovixAlgstructUwcSpeechComm>(psComm->psSpeechComm);
}

TovixAlgstructUnderwaterCommunication::~TovixAlgstructUnderwaterCommunication()
{
    // Runs before m_pSpeechComm is destroyed, so the registry drops this object while it is still
    // complete.
    unregisterIniFile(this);
}

QString TovixAlgstructUnderwaterCommunication::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructUnderwaterCommunication::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreUnderwaterCommunication* ps = m_psComm;
    const IniParamWriter w(TovixAlgCoreUnderwaterCommunicationTable(), ps);
    QString text = iniFileHeader(QStringLiteral("Settings of the underwater communication module"),
                                 IniHeaderStyle::Standard, when);
    text += kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    const T_BOOL bActive = TovixAlgCoreFieldLoad(&ps->bActive);
    const QString active = iniBoolText(bActive != 0);
    text += w.paddedLine(QString(), &ps->bActive, 1, &active);
    text += kCrLf;
    text += iniRuleLine(QString()) + QStringLiteral("% Enable or disable individual modules (set to 'true' or 'false')") +
            kCrLf + iniRuleLine(QString());
    text += uwcSwitchLine(w, &ps->bUnderwaterSpeechCommEnabled, 42);
    // The enable line above is written either way; the inner lines dereference psSpeechComm and so
    // need both tests. They use a second writer because their fields lie in the branch's struct,
    // described by another table.
    if (ps->bUnderwaterSpeechCommEnabled && ps->psSpeechComm != nullptr)
    {
        const IniParamWriter ws(TovixAlgCoreUwcSpeechCommTable(), ps->psSpeechComm);
        text += uwcSwitchLine(ws, &ps->psSpeechComm->bUnderwaterSpeechCommActive, 40);
        // The two telephony switches the speech node reads from this file:
        // written, so that a regenerated file keeps the variants it runs.
        text += uwcSwitchLine(ws, &ps->psSpeechComm->bAnalogCommEnabled, 49);
        text += uwcSwitchLine(ws, &ps->psSpeechComm->bMadCommEnabled, 52);
    }
    text += uwcSwitchLine(w, &ps->bUnderwaterDataCommEnabled, 44);
    // Same rule as for speech: without the data struct the file ends with the enable line.
    if (ps->bUnderwaterDataCommEnabled && ps->psDataComm != nullptr)
    {
        const IniParamWriter wd(TovixAlgCoreUwdActivationTable(), ps->psDataComm);
        text += uwcSwitchLine(wd, &ps->psDataComm->bActive, 40);
    }
    return text;
}
