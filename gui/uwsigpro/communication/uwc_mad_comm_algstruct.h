#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWC_MAD_COMM_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWC_MAD_COMM_ALGSTRUCT_H
// Parameter object of the MAD telephony: registers
// "sonar_processing_mad_telephony.ini" ("MAD telephony"), writes its text
// (the telephony's switch) and offers the two energy buffers to the plotter
// under "MAD Telephony Signals".  Built only for a MAD telephony active at
// start-up.  GUI thread; the MAD node must outlive the object.

#include <QDateTime>
#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreUwcMadComm;
class TovixPlotterCategory;

class TovixAlgstructUwcSpeechMadComm final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructUwcSpeechMadComm(tTovixAlgCoreUwcMadComm* ps);
    ~TovixAlgstructUwcSpeechMadComm();
    TovixAlgstructUwcSpeechMadComm(const TovixAlgstructUwcSpeechMadComm&) = delete;
    TovixAlgstructUwcSpeechMadComm& operator=(const TovixAlgstructUwcSpeechMadComm&) = delete;

    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;
    // The root plot category (it lives in the category tree).
    TovixPlotterCategory* category() const { return m_pCategory; }
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreUwcMadComm* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    bool m_bSignals = false;
};

#endif
