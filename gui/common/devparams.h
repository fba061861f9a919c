#ifndef TOVIX_GUI_COMMON_DEVPARAMS_H
#define TOVIX_GUI_COMMON_DEVPARAMS_H

// Parameter object of the device parameters: registers
// device_parameters.ini and writes it from the live record (seats row by
// row, then the positions of the standard and auxiliary microphones and
// loudspeakers).  The counts of microphones and loudspeakers are not written:
// they come from parameters.ini at the next start.  GUI thread only; the
// record must outlive the object.

#include <QDateTime>
#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreDeviceparameters;

class TovixAlgstructCommonDevparams final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCommonDevparams(tTovixAlgCoreDeviceparameters* psDevparams);
    ~TovixAlgstructCommonDevparams();
    TovixAlgstructCommonDevparams(const TovixAlgstructCommonDevparams&) = delete;
    TovixAlgstructCommonDevparams& operator=(const TovixAlgstructCommonDevparams&) = delete;

    QString generateIniText() const override;
    // The same with a given generation time (tests).
    QString generateIniText(const QDateTime& when) const;

private:
    tTovixAlgCoreDeviceparameters* m_psDevparams;  // not owned
};

#endif
