#ifndef TOVIX_GUI_MEASREC_MEASREC_ALGSTRUCT_H
#define TOVIX_GUI_MEASREC_MEASREC_ALGSTRUCT_H

// Parameter object of the measurements-and-recordings family: registers
// measrec.ini and writes the whole file from the live structs of the top and
// the recordings module, with the recorded entries found by walking every
// memory context and its signal entries.

#include <QDateTime>
#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMeasrec;

class TovixAlgstructMeasrec final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMeasrec(tTovixAlgCoreMeasrec* psMeasrec);
    ~TovixAlgstructMeasrec();
    TovixAlgstructMeasrec(const TovixAlgstructMeasrec&) = delete;
    TovixAlgstructMeasrec& operator=(const TovixAlgstructMeasrec&) = delete;

    QString generateIniText() const override;
    // The same with a given generation time (tests).
    QString generateIniText(const QDateTime& when) const;

private:
    tTovixAlgCoreMeasrec* m_psMeasrec;
};

#endif
