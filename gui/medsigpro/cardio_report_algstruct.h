#ifndef TOVIX_GUI_MEDSIGPRO_CARDIO_REPORT_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_CARDIO_REPORT_ALGSTRUCT_H
// Parameter object of the cardio report: its lines of the cardiology INI
// text (the two switches and the patient record, keys under the report's
// memory-context key), values through the report's parameter table.  The
// patient record is the one the tab handed over last (the report itself
// takes it at its next start).  No file and no plots of its own; the
// cardiology object inserts the text.  GUI thread; the report must outlive
// the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreCardioReport;

class TovixAlgstructCardioSigProRep final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCardioSigProRep(tTovixAlgCoreCardioReport* psReport);
    ~TovixAlgstructCardioSigProRep() = default;
    TovixAlgstructCardioSigProRep(const TovixAlgstructCardioSigProRep&) = delete;
    TovixAlgstructCardioSigProRep& operator=(const TovixAlgstructCardioSigProRep&) = delete;

    QString generateIniText() const override;

private:
    tTovixAlgCoreCardioReport* m_psReport;  // not owned
};

#endif
