#ifndef TOVIX_GUI_SPEECHENH_ICC_POSTPROC_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_POSTPROC_ALGSTRUCT_H
// Parameter object of the ICC post-processing: its section of
// "speechenh_icc.ini" written from the live struct, the per-loudspeaker mute
// flags registered as the parameter "pbMuteChannel", the audio effects'
// plot signals (when the effects are built).  The ICC parameter object
// creates it when the post-processing is enabled and puts its text into the
// ICC file.  The gains written are the configured ones; a fade running at
// the moment of writing only scales them on the processing side.
// GUI thread; the core struct must outlive the object.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenhIccPostproc;
class TovixAlgstructCommonBiquad;
class TovixAlgstructCommonChannelstrip;
class TovixPlotterCategory;

class TovixAlgstructSpeechenhIccPostproc final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccPostproc(tTovixAlgCoreSpeechenhIccPostproc* psPostproc, TovixPlotterCategory* pCategory);
    ~TovixAlgstructSpeechenhIccPostproc();
    TovixAlgstructSpeechenhIccPostproc(const TovixAlgstructSpeechenhIccPostproc&) = delete;
    TovixAlgstructSpeechenhIccPostproc& operator=(const TovixAlgstructSpeechenhIccPostproc&) = delete;

    // The post-processing section (no file header).
    QString generateIniText() const override;
    // False when "pbMuteChannel" could not be registered.
    bool registered() const { return m_bRegistered; }

private:
    tTovixAlgCoreSpeechenhIccPostproc* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pDeEmphase;
    std::unique_ptr<TovixAlgstructCommonChannelstrip> m_pAudioEffects;
    bool m_bRegistered = false;
};

#endif
