#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_SPECTRUM_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_SPECTRUM_ALGSTRUCT_H
// Parameter object of the ME signal analysis's spectrum analyser: its nine
// buffers registered for the plotter (category "Spectrum analyzer" with the
// scenarios "Spectra", "LOD estimation" and "Linear spectrum density" when
// every buffer was registered) and the module's lines of
// "medsigpro_mesigpro.ini" behind its module key.  GUI thread; the struct
// must outlive the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSiganaSpec;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproSiganaSpec final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSiganaSpec(tTovixAlgCoreMedsigproMesigproSiganaSpec* psSpec,
                                              TovixPlotterCategory* pParent);

    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    // The three scenarios, null when a registration failed.
    TovixPlotterScenario* scenario(int i) const { return i >= 0 && i < 3 ? m_apScenarios[i] : nullptr; }

private:
    tTovixAlgCoreMedsigproMesigproSiganaSpec* m_psSpec;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;         // owned by the plot tree
    TovixPlotterScenario* m_apScenarios[3] = {nullptr, nullptr, nullptr};
};

#endif
