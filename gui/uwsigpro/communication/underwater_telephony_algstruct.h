#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_ALGSTRUCT_H
// Parameter object of the analog underwater telephony: registers
// "sonar_processing_underwatertelephony.ini" ("   Underwater telephony"),
// writes its whole text from the live structs (switches, enables, the
// filterbank and frequency-shift switches with every shifting band, and the
// stages' sections), offers the nine internal buffers to the plotter under
// "Underwater Telephony Signals" and holds the stages' objects.  Built only
// for a telephony that is active at start-up.  GUI thread; the telephony
// must outlive the object.

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

#include "ini/config_ini.h"

struct tTovixAlgCoreUnderwaterTelephony;
class TovixAlgstructUnderwaterTelephonyBandpass;
class TovixAlgstructUnderwaterTelephonyNele;
class TovixAlgstructUnderwaterTelephonySpeechEnh;
class TovixAlgstructUnderwaterTelephonyTalkInt;
class TovixPlotterCategory;

class TovixAlgstructUnderwaterTelephony final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructUnderwaterTelephony(tTovixAlgCoreUnderwaterTelephony* ps);
    ~TovixAlgstructUnderwaterTelephony();
    TovixAlgstructUnderwaterTelephony(const TovixAlgstructUnderwaterTelephony&) = delete;
    TovixAlgstructUnderwaterTelephony& operator=(const TovixAlgstructUnderwaterTelephony&) = delete;

    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;

    // The root plot category (it lives in the category tree; the object
    // does not delete it).
    TovixPlotterCategory* category() const { return m_pCategory; }
    // False when a buffer could not be registered (no scenarios then).
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreUnderwaterTelephony* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructUnderwaterTelephonySpeechEnh> m_pSpeechEnh;
    std::unique_ptr<TovixAlgstructUnderwaterTelephonyTalkInt> m_pTalkInt;
    std::unique_ptr<TovixAlgstructUnderwaterTelephonyNele> m_pNele;
    std::unique_ptr<TovixAlgstructUnderwaterTelephonyBandpass> m_pMicBandpass;
    std::vector<std::unique_ptr<TovixAlgstructUnderwaterTelephonyBandpass>> m_hydBandpasses;
    TovixPlotterCategory* m_pCategory = nullptr;
    bool m_bSignals = false;
};

#endif
