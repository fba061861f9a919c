#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_FREQDEMOD_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_FREQDEMOD_ALGSTRUCT_H
// Parameter object of the ME signal processing's frequency demodulation:
// the four per-channel phase buffers registered for the plotter (scenario
// "Frequency demdulation" directly under the parent's category) and the
// module's three lines of "medsigpro_mesigpro.ini" under the fixed prefix
// its init reads them with.  The band width is written as the bins the
// module copies, converted back to Hz.  GUI thread; the struct must outlive
// the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproSigproFreqdemodulation final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSigproFreqdemodulation(
        tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* psFreqdemod, TovixPlotterCategory* pParent);

    // Three lines, no banner and no empty line.
    QString generateIniText() const override;

    // Null when a buffer could not be registered.
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* m_psFreqdemod;  // not owned
    TovixPlotterScenario* m_pScenario = nullptr;
};

#endif
