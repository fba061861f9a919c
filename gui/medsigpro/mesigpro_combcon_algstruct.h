#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_COMBCON_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_COMBCON_ALGSTRUCT_H
// Parameter object of the ME signal processing's combiner control: its
// noise band, correlation matrices (shown as colour maps) and spectra
// registered for the plotter (category "Combiner control", three
// scenarios), and its lines of "medsigpro_mesigpro.ini": the smoothing
// constants and the background increase as rates in dB/s, the switching
// threshold in dB, each under the key the module's init reads.  The parent
// sets the indent of the lines (setIniPrefix) before each text.  GUI
// thread; the struct must outlive the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSigproCombcon;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproSigproCombcon final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSigproCombcon(tTovixAlgCoreMedsigproMesigproSigproCombcon* psCombcon,
                                                 TovixPlotterCategory* pParent);

    void setIniPrefix(const QString& qPrefix) { m_qPrefix = qPrefix; }
    // Eleven lines, three of them empty.
    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    // The three scenarios, or null when a buffer could not be registered.
    TovixPlotterScenario* scenario(int i) const { return i >= 0 && i < 3 ? m_apScenarios[i] : nullptr; }

private:
    tTovixAlgCoreMedsigproMesigproSigproCombcon* m_psCombcon;  // not owned
    QString m_qPrefix;
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_apScenarios[3] = {nullptr, nullptr, nullptr};
};

#endif
