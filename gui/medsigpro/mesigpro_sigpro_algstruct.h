#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGPRO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGPRO_ALGSTRUCT_H
// Parameter object of the ME frequency-domain signal processing ("Sigpro"):
// its spectra registered for the plotter (category "Signal enhancement"
// with the scenarios "Spectra (full)", "Spectra (selected)" and
// "Spectrogram"), the objects of its enabled children, and its part of
// "medsigpro_mesigpro.ini": its switches, then the children's sections in a
// fixed order with fixed blank lines between them, the post equaliser under
// the key that carries the FFT length.  GUI thread; the structs must
// outlive the object.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSigpro;
class TovixAlgstructCommonCombiner;
class TovixAlgstructCommonFdEqualizer;
class TovixAlgstructCommonSigsel;
class TovixAlgstructMedsigproMesigproSigproCombcon;
class TovixAlgstructMedsigproMesigproSigproFreqdemodulation;
class TovixAlgstructMedsigproMesigproSigproNoisered;
class TovixAlgstructMedsigproMesigproSigproSubsel;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproSigpro final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSigpro(tTovixAlgCoreMedsigproMesigproSigpro* psSigpro, TovixPlotterCategory* pParent);
    ~TovixAlgstructMedsigproMesigproSigpro();

    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    // The three scenarios, null when a registration failed.
    TovixPlotterScenario* scenario(int i) const { return i >= 0 && i < 3 ? m_apScenarios[i] : nullptr; }
    int registeredSignals() const { return m_iRegistered; }
    TovixAlgstructMedsigproMesigproSigproNoisered* noisered() const { return m_pNoisered.get(); }

private:
    tTovixAlgCoreMedsigproMesigproSigpro* m_psSigpro;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_apScenarios[3] = {nullptr, nullptr, nullptr};
    int m_iRegistered = 0;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigproSubsel> m_apSubsel[3];
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigproFreqdemodulation> m_pFreqdemod;
    std::unique_ptr<TovixAlgstructCommonCombiner> m_pCombiner;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigproNoisered> m_pNoisered;
    std::unique_ptr<TovixAlgstructMedsigproMesigproSigproCombcon> m_pCombcon;
    std::unique_ptr<TovixAlgstructCommonFdEqualizer> m_pPostEq;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
};

#endif
