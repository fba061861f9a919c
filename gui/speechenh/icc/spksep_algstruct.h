#ifndef TOVIX_GUI_SPEECHENH_ICC_SPKSEP_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_SPKSEP_ALGSTRUCT_H
// Parameter object of the ICC speaker separation: its INI lines (written
// inside the additional outputs' section), its registered signals and the
// plot scenario "Separation filter" under the category "Speaker separation".
// GUI thread; the core struct must outlive the object.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep;
class TovixAlgstructCommonNoiseest;
class TovixPlotterCategory;

class TovixAlgstructSpeechenhIccAddoutSpeakerSep final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccAddoutSpeakerSep(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* psSpeakerSep,
                                               TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccAddoutSpeakerSep();
    TovixAlgstructSpeechenhIccAddoutSpeakerSep(const TovixAlgstructSpeechenhIccAddoutSpeakerSep&) = delete;
    TovixAlgstructSpeechenhIccAddoutSpeakerSep& operator=(const TovixAlgstructSpeechenhIccAddoutSpeakerSep&) = delete;

    QString generateIniText() const override;
    // False when a registration failed (the scenario is then not built).
    bool registered() const { return m_bRegistered; }

private:
    tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonNoiseest> m_pNoiseest;
    bool m_bRegistered = false;
};

#endif
