#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWC_SPEECH_COMM_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWC_SPEECH_COMM_ALGSTRUCT_H
// Parameter object of the speech communication node: it holds the parameter
// objects of the two telephony variants, each made only for a variant that
// exists and is active at start-up (a variant switched off then has no file
// in the INI registry and no signals for the whole run).  It has no file
// and no signals of its own.  GUI thread; the node must outlive it.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreUwcSpeechComm;
class TovixAlgstructUnderwaterTelephony;
class TovixAlgstructUwcSpeechMadComm;

class TovixAlgstructUwcSpeechComm final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructUwcSpeechComm(tTovixAlgCoreUwcSpeechComm* ps);
    ~TovixAlgstructUwcSpeechComm();
    TovixAlgstructUwcSpeechComm(const TovixAlgstructUwcSpeechComm&) = delete;
    TovixAlgstructUwcSpeechComm& operator=(const TovixAlgstructUwcSpeechComm&) = delete;

    // No file of its own.
    QString generateIniText() const override { return QString(); }
    TovixAlgstructUnderwaterTelephony* analogTelephony() const { return m_pAnalog.get(); }
    TovixAlgstructUwcSpeechMadComm* madTelephony() const { return m_pMad.get(); }

private:
    std::unique_ptr<TovixAlgstructUnderwaterTelephony> m_pAnalog;
    std::unique_ptr<TovixAlgstructUwcSpeechMadComm> m_pMad;
};

#endif
