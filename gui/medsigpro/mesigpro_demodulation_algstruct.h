#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_DEMODULATION_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_DEMODULATION_ALGSTRUCT_H
// Parameter object of the ME pre-processing's time-domain demodulation: the
// in-phase and quadrature products before and after the rate conversion
// and the phase offsets registered for the plotter (category "Time domain
// demodulation", scenario "Signals"), and its lines of
// "medsigpro_mesigpro.ini" (switch, post-filter cutoff and sections, the
// type of every channel) as the module's init reads them back.  GUI
// thread; the struct must outlive the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproPreproDemodulation;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproPreproDemodulation final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproPreproDemodulation(tTovixAlgCoreMedsigproMesigproPreproDemodulation* psDemod,
                                                      TovixPlotterCategory* pParent);

    // Four setting lines, then one type line per channel; no empty lines.
    QString generateIniText() const override;

    // False when a buffer could not be registered (the later ones then are
    // not, and there is neither category nor scenario).
    bool signalsRegistered() const { return m_pScenario != nullptr; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreMedsigproMesigproPreproDemodulation* m_psDemod;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_pScenario = nullptr;
};

#endif
