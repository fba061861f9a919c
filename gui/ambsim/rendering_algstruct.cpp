#include "gui/ambsim/rendering_algstruct.h"

#include "core/ambsim/spatial.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"

TovixAlgstructAmbsimRendering::TovixAlgstructAmbsimRendering(tTovixAlgCoreAmbsimSpatial* psSpatial)
    : m_psSpatial(psSpatial)
{
}

QString TovixAlgstructAmbsimRendering::generateIniText() const
{
    const tTovixAlgCoreAmbsimSpatial* ps = m_psSpatial;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString qKey = QStringLiteral("      ") + QString::fromUtf8(pcKey != nullptr ? pcKey : "");
    auto line = [&](const char* pcName, T_BOOL bValue) {
        return qKey + QString::fromLatin1(pcName) + iniBoolText(bValue != 0) + kCrLf;
    };
    QString text = iniSectionHeader(QString(), QStringLiteral("Spatial rendering"));
    text += QStringLiteral("      % --- Module activation") + kCrLf;
    text += line(" bActive = ", TovixAlgCoreFieldLoad(&ps->bActive));
    text += kCrLf;
    text += QStringLiteral("      % --- Enable spatial rendering submodules") + kCrLf;
    text += line(" bAmbisonicsEnabled  = ", ps->bAmbisonicsEnabled);
    text += line(" bBassEnabled        = ", ps->bBassEnabled);
    text += line(" bPanningEnabled     = ", ps->bPanningEnabled);
    text += line(" bWfsEnabled         = ", ps->bWfsEnabled);
    text += kCrLf;
    return text;
}
