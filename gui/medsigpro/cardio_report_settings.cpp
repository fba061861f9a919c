/*
 * Keeps, for each report address, the last settings record the core accepted, and answers reads
 * from it before falling back to the report's own fields.
 */
#include "gui/medsigpro/cardio_report_settings.h"

#include <map>

#include "core/runtime/shared_field.h"

namespace
{

std::map<const tTovixAlgCoreCardioReport*, tTovixAlgCoreCardioReportRequest>& handedOver()
{
    // Built on the first call and shared by the three functions below.
    static std::map<const tTovixAlgCoreCardioReport*, tTovixAlgCoreCardioReportRequest> s;
    return s;
}

}  // namespace

tTovixAlgCoreCardioReportRequest cardioReportSettings(const tTovixAlgCoreCardioReport* ps)
{
    const auto it = handedOver().find(ps);
    if (it != handedOver().end())
        return it->second;
    tTovixAlgCoreCardioReportRequest s = {};
    TovixAlgCoreCardioReportCopyText(ps->pcName, s.pcName);
    TovixAlgCoreCardioReportCopyText(ps->pcGender, s.pcGender);
    TovixAlgCoreCardioReportCopyText(ps->pcHealthCondition, s.pcHealthCondition);
    s.iAge = ps->iAge;
    s.iHeight = ps->iHeight;
    s.fWeight = ps->fWeight;
    s.bRealTimeProcessing = ps->bRealTimeProcessing;
    s.tRecordingTime = ps->tCurrentTime;
    return s;
}

int cardioReportRequest(tTovixAlgCoreCardioReport* ps, const tTovixAlgCoreCardioReportRequest& sRequest)
{
    const int iResult = TovixAlgCoreCardioReportRequestSettings(ps, &sRequest);
    // Stored only on success, so a refused request leaves the earlier record in force. A later
    // accepted one replaces it whole.
    if (iResult == 0)
        handedOver()[ps] = sRequest;
    return iResult;
}

void cardioReportForget(const tTovixAlgCoreCardioReport* ps)
{
    // Erasing a report that has no record does nothing.
    handedOver().erase(ps);
}
