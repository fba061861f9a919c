#ifndef TOVIX_GUI_MEDSIGPRO_CARDIO_REPORT_SETTINGS_H
#define TOVIX_GUI_MEDSIGPRO_CARDIO_REPORT_SETTINGS_H
// The patient data and time settings of a cardio report as the GUI last
// handed them over.  The report takes a request only at its next start, so
// its own fields may still hold the previous data; the tab and the report's
// INI writer both go by the request the user entered last.  Without a
// request since the report's init the report's fields hold (no processing
// thread writes them then).  GUI thread only.

#include "core/medsigpro/cardio_report.h"

// The report's settings: the last request handed over, or its fields.
tTovixAlgCoreCardioReportRequest cardioReportSettings(const tTovixAlgCoreCardioReport* ps);
// Hands the settings over (TovixAlgCoreCardioReportRequestSettings) and keeps
// them when the report took them; the core's result (1: a text refused with
// its message).
int cardioReportRequest(tTovixAlgCoreCardioReport* ps, const tTovixAlgCoreCardioReportRequest& sRequest);
// Forgets what was handed to this report (the tab, when it goes, so that a
// report later built at the same address starts from its own fields).
void cardioReportForget(const tTovixAlgCoreCardioReport* ps);

#endif
