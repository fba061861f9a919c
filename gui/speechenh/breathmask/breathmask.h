#ifndef TOVIX_GUI_SPEECHENH_BREATHMASK_BREATHMASK_H
#define TOVIX_GUI_SPEECHENH_BREATHMASK_BREATHMASK_H

// Parameter objects of the breathing mask: one per core struct of the top
// and its three stages.  The top object registers "speechenh_breathmask.ini"
// ("   Breathing mask system"), builds the plot category "Breathing mask",
// registers the loudspeaker and microphone spectra ("ppcLspOut" "LspPsd",
// "ppcMicIn" "MicPsd") for plotting, and writes the whole file from the live
// structs: its own keys, the stages' enable flags, then the stages' texts.
// The base-station switch is written whether or not the signal enhancement
// exists, so a saved file restores it.
//
// Built by the speech-enhancement parameter object (through the family
// factory) after the core init; the structs must outlive the objects.  GUI
// thread.

#include <QString>

#include <memory>
#include <vector>

#include "ini/config_ini.h"

class TovixAlgstructCommonAgc;
class TovixAlgstructCommonBiquad;
class TovixAlgstructCommonEqualizerPeak;
class TovixAlgstructCommonFdEqualizer;
class TovixAlgstructSpeechenhBreathmaskSigenhEq;
class TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh;
class TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh;
class TovixPlotterCategory;
struct tTovixAlgCoreSpeechenhBreathmask;
struct tTovixAlgCoreSpeechenhBreathmaskPostproc;
struct tTovixAlgCoreSpeechenhBreathmaskPreproc;
struct tTovixAlgCoreSpeechenhBreathmaskSigenh;

class TovixAlgstructSpeechenhBreathmaskPreproc : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSpeechenhBreathmaskPreproc(tTovixAlgCoreSpeechenhBreathmaskPreproc* ps);
    ~TovixAlgstructSpeechenhBreathmaskPreproc();
    TovixAlgstructSpeechenhBreathmaskPreproc(const TovixAlgstructSpeechenhBreathmaskPreproc&) = delete;
    TovixAlgstructSpeechenhBreathmaskPreproc& operator=(const TovixAlgstructSpeechenhBreathmaskPreproc&) = delete;
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhBreathmaskPreproc* m_ps;  // not owned
    // Reference, microphone, radio, TTS; null where the high-pass is absent.
    std::unique_ptr<TovixAlgstructCommonBiquad> m_apHighpass[4];
};

class TovixAlgstructSpeechenhBreathmaskPostproc : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhBreathmaskPostproc(tTovixAlgCoreSpeechenhBreathmaskPostproc* ps,
                                              TovixPlotterCategory* pCategory);
    ~TovixAlgstructSpeechenhBreathmaskPostproc();
    TovixAlgstructSpeechenhBreathmaskPostproc(const TovixAlgstructSpeechenhBreathmaskPostproc&) = delete;
    TovixAlgstructSpeechenhBreathmaskPostproc& operator=(const TovixAlgstructSpeechenhBreathmaskPostproc&) = delete;
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhBreathmaskPostproc* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonAgc> m_pAgc;
    std::unique_ptr<TovixAlgstructCommonAgc> m_pNdgc;
    std::unique_ptr<TovixAlgstructCommonEqualizerPeak> m_pEqLoudsp;
    std::unique_ptr<TovixAlgstructCommonEqualizerPeak> m_pEqRadio;
};

class TovixAlgstructSpeechenhBreathmaskSigenh : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhBreathmaskSigenh(tTovixAlgCoreSpeechenhBreathmaskSigenh* ps,
                                            TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhBreathmaskSigenh();
    TovixAlgstructSpeechenhBreathmaskSigenh(const TovixAlgstructSpeechenhBreathmaskSigenh&) = delete;
    TovixAlgstructSpeechenhBreathmaskSigenh& operator=(const TovixAlgstructSpeechenhBreathmaskSigenh&) = delete;
    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh* micsigenh() const { return m_pMic.get(); }
    TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh* radiosigenh() const { return m_pRadio.get(); }
    TovixAlgstructSpeechenhBreathmaskSigenhEq* eq() const { return m_pEq.get(); }

private:
    tTovixAlgCoreSpeechenhBreathmaskSigenh* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;   // owned by the plot tree
    std::unique_ptr<TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh> m_pMic;
    std::unique_ptr<TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh> m_pRadio;
    std::unique_ptr<TovixAlgstructSpeechenhBreathmaskSigenhEq> m_pEq;
    // The equaliser and combiner's five equalisers (null where not built).
    std::unique_ptr<TovixAlgstructCommonFdEqualizer> m_apFdEq[5];
};

class TovixAlgstructSpeechenhBreathmask final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhBreathmask(tTovixAlgCoreSpeechenhBreathmask* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhBreathmask();
    TovixAlgstructSpeechenhBreathmask(const TovixAlgstructSpeechenhBreathmask&) = delete;
    TovixAlgstructSpeechenhBreathmask& operator=(const TovixAlgstructSpeechenhBreathmask&) = delete;

    // The whole of "speechenh_breathmask.ini".
    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructSpeechenhBreathmaskPreproc* preproc() const { return m_pPre.get(); }
    TovixAlgstructSpeechenhBreathmaskSigenh* sigenh() const { return m_pSig.get(); }
    TovixAlgstructSpeechenhBreathmaskPostproc* postproc() const { return m_pPost.get(); }
    // False when a spectrum could not be registered.
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreSpeechenhBreathmask* m_ps;        // not owned
    TovixPlotterCategory* m_pCategory = nullptr;   // owned by the plot tree
    std::unique_ptr<TovixAlgstructSpeechenhBreathmaskPreproc> m_pPre;
    std::unique_ptr<TovixAlgstructSpeechenhBreathmaskSigenh> m_pSig;
    std::unique_ptr<TovixAlgstructSpeechenhBreathmaskPostproc> m_pPost;
    bool m_bSignals = false;
};

#endif
