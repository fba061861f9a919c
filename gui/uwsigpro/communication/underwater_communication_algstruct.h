#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_COMMUNICATION_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_COMMUNICATION_ALGSTRUCT_H
// Parameter object of the underwater communication node:
// "sonar_processing_underwatercommunication.ini" written from the live node
// (its switch, which branches exist and their switches).  The node must
// outlive it.  GUI thread; the switches are read while frames may run.

#include <QDateTime>
#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreUnderwaterCommunication;

class TovixAlgstructUnderwaterCommunication final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructUnderwaterCommunication(tTovixAlgCoreUnderwaterCommunication* psComm);
    ~TovixAlgstructUnderwaterCommunication();
    TovixAlgstructUnderwaterCommunication(const TovixAlgstructUnderwaterCommunication&) = delete;
    TovixAlgstructUnderwaterCommunication& operator=(const TovixAlgstructUnderwaterCommunication&) = delete;

    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;

private:
    tTovixAlgCoreUnderwaterCommunication* m_psComm;  // not owned
};

#endif
