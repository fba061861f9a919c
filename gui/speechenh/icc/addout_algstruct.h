#ifndef TOVIX_GUI_SPEECHENH_ICC_ADDOUT_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_ADDOUT_ALGSTRUCT_H
// Parameter object of the ICC additional outputs: its section of
// "speechenh_icc.ini" (switches, speaker separation, synthesis filterbanks,
// limiters with their thresholds in dB, the mixer table), the output
// spectra registered for plotting under the category "Additional outputs"
// and the speaker separation's object.  The ICC parameter object creates it
// when the additional outputs are enabled and appends its text.
// GUI thread; the core struct must outlive the object.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenhIccAddoutput;
class TovixAlgstructSpeechenhIccAddoutSpeakerSep;
class TovixPlotterCategory;

class TovixAlgstructSpeechenhIccAddout final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccAddout(tTovixAlgCoreSpeechenhIccAddoutput* psAddout, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccAddout();
    TovixAlgstructSpeechenhIccAddout(const TovixAlgstructSpeechenhIccAddout&) = delete;
    TovixAlgstructSpeechenhIccAddout& operator=(const TovixAlgstructSpeechenhIccAddout&) = delete;

    QString generateIniText() const override;
    TovixAlgstructSpeechenhIccAddoutSpeakerSep* speakerSep() const { return m_pSpeakerSep.get(); }
    bool registered() const { return m_bRegistered; }

private:
    tTovixAlgCoreSpeechenhIccAddoutput* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSpeechenhIccAddoutSpeakerSep> m_pSpeakerSep;
    bool m_bRegistered = false;
};

// The mixer's block of the section (written when the mixer is enabled).
QString tovixAddoutMixerIniText(const tTovixAlgCoreSpeechenhIccAddoutput* ps);

#endif
