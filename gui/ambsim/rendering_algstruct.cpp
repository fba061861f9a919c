/*
 * Builds one INI section as a string from the live record: the header, the activation switch, then
 * the four submodule flags. Every key line comes from one writer that holds the parameter table,
 * the record and the module key, and each parameter is named by the address of its field, so the
 * text shows the record as it is at the call.
 */
#include "gui/ambsim/rendering_algstruct.h"

#include "core/ambsim/spatial.h"
#include "core/runtime/memman.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

TovixAlgstructAmbsimRendering::TovixAlgstructAmbsimRendering(tTovixAlgCoreAmbsimSpatial* psSpatial)
    : m_psSpatial(psSpatial)
{
}

QString TovixAlgstructAmbsimRendering::generateIniText() const
{
    const tTovixAlgCoreAmbsimSpatial* ps = m_psSpatial;
    // A null key becomes an empty string here, so fromUtf8 is never handed a null pointer.
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreAmbsimSpatialGetType()->ppsTables[0], ps,
                           QString::fromUtf8(pcKey != nullptr ? pcKey : ""));
    const QString qIndent = QStringLiteral("      ");
    // The renderer flags are aligned; the module switch is not.
    const int iFlagColumn = 36;
    QString text = iniSectionHeader(QString(), QStringLiteral("Spatial rendering"));
    text += qIndent + QStringLiteral("% --- Module activation") + kCrLf;
    text += w.line(qIndent, &ps->bActive);
    text += kCrLf;
    text += qIndent + QStringLiteral("% --- Enable spatial rendering submodules") + kCrLf;
    text += w.line(qIndent, &ps->bAmbisonicsEnabled, iFlagColumn);
    text += w.line(qIndent, &ps->bBassEnabled, iFlagColumn);
    text += w.line(qIndent, &ps->bPanningEnabled, iFlagColumn);
    text += w.line(qIndent, &ps->bWfsEnabled, iFlagColumn);
    text += kCrLf;
    return text;
}
