#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_ALGSTRUCT_H
// Parameter object of the ICC splitter and equaliser.  Built once by the ICC
// parameter object (GUI thread) on the live module after the core init
// succeeded; it never talks to the tabs, both point to the same struct.
//
// It adds the plot category "Splitter and equalizer" under the given parent,
// the objects of the sub-modules that exist (frequency-shift equaliser
// combination, decorrelation, NDGC with the noise estimation of its first
// seat row, adaptive splitter, de-esser), registers the internal loudspeaker
// spectra and every listener seat's NDGC gain array with the signal layer and
// offers them in the scenarios "NDGC gain" and, with the splitter's loss
// control, "Loss control".  The first failed registration ends the
// construction there, without scenarios; the text stays available.
//
// It registers no INI file: the ICC parameter object inserts its text into
// "speechenh_icc.ini" (see splittereq_ini_text.h).
#include <QString>

#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructCommonDeEsserFd;
class TovixAlgstructCommonNoiseest;
class TovixAlgstructSpeechenhIccSplittereqDecorr;
class TovixAlgstructSpeechenhIccSplittereqFseqcomb;
class TovixAlgstructSpeechenhIccSplittereqNdgc;
class TovixAlgstructSpeechenhIccSplittereqSplitter;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreSpeechenhIccSplitterEq;

class TovixAlgstructSpeechenhIccSplittereq : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccSplittereq(tTovixAlgCoreSpeechenhIccSplitterEq* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccSplittereq();
    TovixAlgstructSpeechenhIccSplittereq(const TovixAlgstructSpeechenhIccSplittereq&) = delete;
    TovixAlgstructSpeechenhIccSplittereq& operator=(const TovixAlgstructSpeechenhIccSplittereq&) = delete;

    QString generateIniText() const override;

    tTovixAlgCoreSpeechenhIccSplitterEq* module() const { return m_ps; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null when the sub-module was not created.
    TovixAlgstructSpeechenhIccSplittereqFseqcomb* fseqcomb() const { return m_pFseqcomb.get(); }
    TovixAlgstructSpeechenhIccSplittereqSplitter* splitter() const { return m_pSplitter.get(); }
    TovixAlgstructSpeechenhIccSplittereqDecorr* decorr() const { return m_pDecorr.get(); }
    TovixAlgstructSpeechenhIccSplittereqNdgc* ndgc() const { return m_pNdgc.get(); }
    TovixAlgstructCommonDeEsserFd* deEsser() const { return m_pDeEsser.get(); }
    TovixAlgstructCommonNoiseest* ndgcNoiseest() const { return m_pNdgcNoiseest.get(); }
    // Null after a failed registration (the second also without loss control).
    TovixPlotterScenario* ndgcGainScenario() const { return m_pNdgcGain; }
    TovixPlotterScenario* lossControlScenario() const { return m_pLossControl; }
    bool registrationFailed() const { return m_bFailed; }

private:
    void registerSignals();
    void makeScenarios();

    tTovixAlgCoreSpeechenhIccSplitterEq* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqFseqcomb> m_pFseqcomb;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqSplitter> m_pSplitter;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorr> m_pDecorr;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqNdgc> m_pNdgc;
    std::unique_ptr<TovixAlgstructCommonDeEsserFd> m_pDeEsser;
    std::unique_ptr<TovixAlgstructCommonNoiseest> m_pNdgcNoiseest;
    // The plot tree owns its nodes.
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_pNdgcGain = nullptr;
    TovixPlotterScenario* m_pLossControl = nullptr;
    bool m_bFailed = false;
};

#endif
