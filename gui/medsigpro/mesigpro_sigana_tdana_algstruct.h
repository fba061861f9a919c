#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_TDANA_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_TDANA_ALGSTRUCT_H
// Parameter object of the ME signal analysis's time-domain analysis: its
// maxima, minima, delays and cross-correlations registered for the plotter
// (category "Time domain analysis", scenarios "Overtime" with the chain's
// post-processed signal and "Cross-correlation" when every buffer was
// registered) and the module's lines of "medsigpro_mesigpro.ini" behind its
// module key.  GUI thread; the struct must outlive the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSiganaTdana;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproSiganaTdana final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSiganaTdana(tTovixAlgCoreMedsigproMesigproSiganaTdana* psTdana,
                                               TovixPlotterCategory* pParent);

    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    // "Overtime" (0) and "Cross-correlation" (1), null when a registration failed.
    TovixPlotterScenario* scenario(int i) const { return i >= 0 && i < 2 ? m_apScenarios[i] : nullptr; }

private:
    tTovixAlgCoreMedsigproMesigproSiganaTdana* m_psTdana;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;           // owned by the plot tree
    TovixPlotterScenario* m_apScenarios[2] = {nullptr, nullptr};
};

#endif
