#ifndef TOVIX_GUI_SPEECHENH_ICC_PHONESIGENH_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_PHONESIGENH_ALGSTRUCT_H
// Parameter objects of the ICC phone signal enhancement and its parts: each
// writes its section of "speechenh_icc.ini" from the live struct (CR LF line
// ends, blanks inside keys for alignment, which the reader removes).  The
// ICC parameter object creates the top object when the phone signal
// enhancement is enabled and inserts its text into the ICC file; the top
// object creates those of the enabled parts.  GUI thread; the core structs
// must outlive the objects.
//
// State names are written in double quotes; the core refuses names with
// control characters, '%' or '"', so every written line reads back.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenhIcc;
struct tTovixAlgCoreSpeechenhIccPhonesigenh;
struct tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec;
struct tTovixAlgCoreSpeechenhIccPhonesigenhMixer;
struct tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc;
struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedet;
struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana;
class TovixAlgstructCommonNoiseest;
class TovixAlgstructCommonSigsel;
class TovixPlotterCategory;

// Mixer and decorrelation: no text of its own.
class TovixAlgstructSpeechenhIccPhonesigenhMixanddec final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccPhonesigenhMixanddec(tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps,
                                                   TovixPlotterCategory* pCategory);
    QString generateIniText() const override { return QString(); }

private:
};

// State-driven mixer: switches, counts, and every state's name and matrix.
class TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps,
                                                          TovixPlotterCategory* pCategory);
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* m_ps;  // not owned
};

// State analysis: state numbers and the four frame counts.
class TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps, TovixPlotterCategory* pCategory);
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* m_ps;  // not owned
};

// State detection with the sections of its VAD, voice-activity analysis,
// noise analysis and state analysis (those that exist).
class TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet(tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps,
                                                             TovixPlotterCategory* pCategory);
    ~TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana> m_pStateana;
};

// Spatial processing: its switches, the two signal selections, the state
// detection and the mixer.
class TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc(tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps,
                                                     TovixPlotterCategory* pCategory);
    ~TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselSignal;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselNoise;
    std::unique_ptr<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet> m_pStatedet;
    std::unique_ptr<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer> m_pMixer;
};

// The phone signal enhancement's section of "speechenh_icc.ini".
class TovixAlgstructSpeechenhIccPhoneSigEnh final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccPhoneSigEnh(tTovixAlgCoreSpeechenhIcc* psIcc, tTovixAlgCoreSpeechenhIccPhonesigenh* ps,
                                          TovixPlotterCategory* pCategory);
    ~TovixAlgstructSpeechenhIccPhoneSigEnh();
    TovixAlgstructSpeechenhIccPhoneSigEnh(const TovixAlgstructSpeechenhIccPhoneSigEnh&) = delete;
    TovixAlgstructSpeechenhIccPhoneSigEnh& operator=(const TovixAlgstructSpeechenhIccPhoneSigEnh&) = delete;

    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhIccPhonesigenh* m_ps;         // not owned
    std::unique_ptr<TovixAlgstructCommonNoiseest> m_pNoiseest;
    std::unique_ptr<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc> m_pSpatialProc;
    std::unique_ptr<TovixAlgstructSpeechenhIccPhonesigenhMixanddec> m_pMixanddec;
};

#endif
