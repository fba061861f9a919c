/*
 * Turns the cardio report into its lines of INI text. A scratch record of the report's own type is
 * filled from two sources, the live switches and the settings record from cardioReportSettings,
 * and the parameter writer then formats each value by its address in that record. The live report
 * is only read here, so generating the text changes nothing in it.
 */
#include "gui/medsigpro/cardio_report_algstruct.h"

#include <memory>

#include "core/medsigpro/cardio_report.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/cardio_report_settings.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"

TovixAlgstructCardioSigProRep::TovixAlgstructCardioSigProRep(tTovixAlgCoreCardioReport* psReport)
    : m_psReport(psReport)
{
}

QString TovixAlgstructCardioSigProRep::generateIniText() const
{
    const tTovixAlgCoreCardioReport* ps = m_psReport;
    // The values written: the switches as they are, the patient record as
    // last handed over, in a record of the report's own type so that the
    // report's table formats every value.
    std::unique_ptr<tTovixAlgCoreCardioReport> psValues(new tTovixAlgCoreCardioReport());
    psValues->bActive = TovixAlgCoreFieldLoad(&ps->bActive);
    psValues->bHtmlOutputActive = TovixAlgCoreFieldLoad(&ps->bHtmlOutputActive);
    const tTovixAlgCoreCardioReportRequest s = cardioReportSettings(ps);
    TovixAlgCoreCardioReportCopyText(s.pcName, psValues->pcName);
    TovixAlgCoreCardioReportCopyText(s.pcGender, psValues->pcGender);
    TovixAlgCoreCardioReportCopyText(s.pcHealthCondition, psValues->pcHealthCondition);
    psValues->iAge = s.iAge;
    psValues->iHeight = s.iHeight;
    psValues->fWeight = s.fWeight;

    const tTovixAlgCoreCardioReport* v = psValues.get();
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // The writer is given v as its record, so the pointers passed to it below must point into v
    // and not into ps. A null key becomes an empty string.
    const IniParamWriter w(TovixAlgCoreCardioReportGetType()->ppsTables[0], v,
                           QString::fromUtf8(pcKey != nullptr ? pcKey : ""));
    const QString qIndent = QStringLiteral("    ");
    // The two switches line up; the record's lines do not.
    const int iSwitchColumn = 28;
    QString text;
    text += w.line(qIndent, &v->bActive, iSwitchColumn) + kCrLf;
    text += w.line(qIndent, &v->bHtmlOutputActive, iSwitchColumn) + kCrLf;
    // The list order is the order of the lines in the text. The casts give all six addresses one
    // type, which the braced list needs.
    for (const void* pv : {static_cast<const void*>(v->pcName), static_cast<const void*>(v->pcGender),
                           static_cast<const void*>(v->pcHealthCondition), static_cast<const void*>(&v->iAge),
                           static_cast<const void*>(&v->iHeight), static_cast<const void*>(&v->fWeight)})
        text += w.paddedLine(qIndent, pv, 1);
    return text;
}
