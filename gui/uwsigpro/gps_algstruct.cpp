#include "gui/uwsigpro/gps_algstruct.h"

#include "core/runtime/param_table.h"
#include "core/uwsigpro/gps.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

TovixAlgstructUwsigproGps::TovixAlgstructUwsigproGps(tTovixAlgCoreUwsigproGps* psGpsIn) : psGps(psGpsIn)
{
    registerIniFile(this, QStringLiteral("   Gps asynch"), QStringLiteral("gps_asynch.ini"));
}

TovixAlgstructUwsigproGps::~TovixAlgstructUwsigproGps()
{
    unregisterIniFile(this);
}

QString TovixAlgstructUwsigproGps::generateIniText() const
{
    const tTovixAlgCoreUwsigproGps* ps = psGps;
    const IniParamWriter w(TovixAlgCoreUwsigproGpsGetType()->ppsTables[0], ps);
    const QString indent = QStringLiteral("   ");
    // Values end with one blank, as the file has always had them; texts are
    // quoted, so blanks, ';' and the like inside a folder name survive.
    const auto line = [&](const void* pvField) { return w.lineWithValue(indent, pvField, w.value(pvField) + ' '); };
    QString text = iniFileHeader(QStringLiteral("Settings of the asynchronous GPS module")) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += w.line(&ps->bActive) + kCrLf;
    text += iniSectionHeader(indent, QStringLiteral("Parameters"));
    text += line(ps->sMapDataDirectory);
    text += line(ps->sLogDataDirectory);
    text += line(&ps->iPlotPathLength);
    // Read by the module at init: without it a saved file would switch the
    // position filter off at the next start.
    text += line(&ps->bKalmanActive);
    text += line(ps->sMapTileHost);
    text += line(ps->sMapProvidersRepository);
    text += kCrLf;
    return text;
}
