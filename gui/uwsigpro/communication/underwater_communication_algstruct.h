#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_COMMUNICATION_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_COMMUNICATION_ALGSTRUCT_H
// Parameter object of the underwater communication node:
// "sonar_processing_underwatercommunication.ini" written from the live node
// (its switch, which branches exist and their switches, the speech branch's
// telephony switches); it holds the speech branch's parameter object.  The node must
// outlive it.  GUI thread; the switches are read while frames may run.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreUnderwaterCommunication;
class TovixAlgstructUwcSpeechComm;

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
    // The speech branch's parameter object (null without the branch).
    TovixAlgstructUwcSpeechComm* speechComm() const { return m_pSpeechComm.get(); }

private:
    tTovixAlgCoreUnderwaterCommunication* m_psComm;  // not owned
    std::unique_ptr<TovixAlgstructUwcSpeechComm> m_pSpeechComm;
};

#endif
