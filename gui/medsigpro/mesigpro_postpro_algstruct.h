#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_POSTPRO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_POSTPRO_ALGSTRUCT_H
// Parameter object of the ME post-processing: its four time-domain buffers
// registered for the plotter (category "Postprocessing", scenario
// "Signals"), and its lines of "medsigpro_mesigpro.ini" written from the
// live struct: the switches, the low-pass and high-pass cascades behind
// K + "Lp" / K + "Hp" and the gain and delay behind K + "GainAndDelay", as
// the module's init reads them back.  Writers exist exactly for the stages
// enabled when the module was initialised.  GUI thread; the struct must
// outlive the object.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproPostpro;
class TovixAlgstructCommonBiquad;
class TovixAlgstructCommonGainDelay;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproPostpro final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproPostpro(tTovixAlgCoreMedsigproMesigproPostpro* psPostpro,
                                           TovixPlotterCategory* pParent);
    ~TovixAlgstructMedsigproMesigproPostpro();

    // The switches (lines 1 to 6), then the low-pass, the high-pass and the
    // gain-and-delay sections of the enabled stages, each followed by an
    // empty line.
    QString generateIniText() const override;

    // False when a buffer could not be registered (the later ones then are
    // not, and there is no scenario).
    bool signalsRegistered() const { return m_bSignals; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }
    TovixAlgstructCommonBiquad* lowpassWriter() const { return m_pLowpass.get(); }
    TovixAlgstructCommonBiquad* highpassWriter() const { return m_pHighpass.get(); }
    TovixAlgstructCommonGainDelay* gainDelayWriter() const { return m_pGainDelay.get(); }

private:
    tTovixAlgCoreMedsigproMesigproPostpro* m_psPostpro;  // not owned
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pLowpass;
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pHighpass;
    std::unique_ptr<TovixAlgstructCommonGainDelay> m_pGainDelay;
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_pScenario = nullptr;
    bool m_bSignals = false;
};

#endif
