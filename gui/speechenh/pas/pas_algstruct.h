#ifndef TOVIX_GUI_SPEECHENH_PAS_PAS_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_PAS_PAS_ALGSTRUCT_H
// Parameter objects of the public-address system: "speechenh_pas.ini"
// written from the live structs (the top's keys, then the sections of the
// pre-processing, the signal enhancement and the post-processing), the
// microphone spectra and the signal enhancement's VAD and noise-reduction
// buffers registered for plotting, with the plot categories "Public address
// system", "Internal signals", "Preprocessing" and "Signal Enhancement".
//
// Every key written is one the PAS modules read (blanks removed), except
// "ActivePreproc" and "ActivePostproc", which nothing reads.  Built by the
// speech-enhancement parameter object through the factory below; GUI thread;
// the core structs must outlive the objects.

#include <QString>

#include <memory>

#include "core/speechenh/pas/pas.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenh;
class TovixAlgstructCommonBiquad;
class TovixAlgstructCommonEqualizerPeak;
class TovixAlgstructCommonFdEqualizer;
class TovixAlgstructCommonNoiseest;
class TovixPlotterCategory;

class TovixAlgstructSpeechenhPasPreproc final : public TovixAlgstructConfigIni
{
public:
    // psPas: the module owning the stage (the pre-/de-emphasis section count is its key).
    TovixAlgstructSpeechenhPasPreproc(tTovixAlgCoreSpeechenhPasPreproc* ps, const tTovixAlgCoreSpeechenhPas* psPas,
                                      TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhPasPreproc();
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhPasPreproc* m_ps;      // not owned
    const tTovixAlgCoreSpeechenhPas* m_psPas;  // not owned
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pHighpass;
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pPreEmphase;
};

class TovixAlgstructSpeechenhPasSigenh final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhPasSigenh(tTovixAlgCoreSpeechenhPasSigenh* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhPasSigenh();
    QString generateIniText() const override;
    // False when a signal could not be registered (no scenarios then).
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreSpeechenhPasSigenh* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonNoiseest> m_pNoiseest;
    bool m_bSignals = false;
};

class TovixAlgstructSpeechenhPasRoomEffects final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhPasRoomEffects(tTovixAlgCoreSpeechenhPasRoomEffects* ps, TovixPlotterCategory* pParent);
    // The room effects read no keys: an empty text.
    QString generateIniText() const override { return QString(); }

private:
};

class TovixAlgstructSpeechenhPasPostproc
{
public:
    explicit TovixAlgstructSpeechenhPasPostproc(tTovixAlgCoreSpeechenhPasPostproc* ps);
    ~TovixAlgstructSpeechenhPasPostproc();
    QString writeIniSection() const;

private:
    tTovixAlgCoreSpeechenhPasPostproc* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pDeEmphase;
    std::unique_ptr<TovixAlgstructCommonEqualizerPeak> m_pEqualizer;
    std::unique_ptr<TovixAlgstructCommonFdEqualizer> m_pFreqEq;
};

class TovixAlgstructSpeechenhPas final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhPas(tTovixAlgCoreSpeechenhPas* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhPas();
    TovixAlgstructSpeechenhPas(const TovixAlgstructSpeechenhPas&) = delete;
    TovixAlgstructSpeechenhPas& operator=(const TovixAlgstructSpeechenhPas&) = delete;

    // The whole of "speechenh_pas.ini".
    QString generateIniText() const override;
    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructSpeechenhPasSigenh* sigenh() const { return m_pSigenh.get(); }
    // False when "ppcMicInSpec" could not be registered.
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreSpeechenhPas* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // lives in the category tree
    std::unique_ptr<TovixAlgstructSpeechenhPasPreproc> m_pPreproc;
    std::unique_ptr<TovixAlgstructSpeechenhPasSigenh> m_pSigenh;
    std::unique_ptr<TovixAlgstructSpeechenhPasPostproc> m_pPostproc;
    std::unique_ptr<TovixAlgstructSpeechenhPasRoomEffects> m_pRoomEffects;
    bool m_bSignals = false;
};

// The factory the speech-enhancement parameter object calls for the PAS
// family: null when the PAS was not built.
std::shared_ptr<TovixAlgstructConfigIni> makeSpeechenhPasAlgstruct(tTovixAlgCoreSpeechenh* psSpeechenh,
                                                                   TovixPlotterCategory* pCategory);

#endif
