#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_ALGSTRUCT_H
// Parameter object of the ME noise reduction's cancellation and suppression
// control: its 23 buffers registered for the plotter with the scenarios
// "Control", "Background estimation" and "Stepsize classic", and its part
// of "medsigpro_mesigpro.ini": the smoothing, background and per-channel
// and per-reference settings, levels in dB and rates in dB/s, each under
// the key the control's init reads.  GUI thread; the structs must outlive
// the object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSigproNoisered;
struct tTovixAlgCoreMedsigproMesigproSigproNoiseredControl;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproSigproNoiseredControl final : public TovixAlgstructConfigIni
{
public:
    // The noise reduction gives two of its buffers to "Stepsize classic".
    TovixAlgstructMedsigproMesigproSigproNoiseredControl(tTovixAlgCoreMedsigproMesigproSigproNoisered* psNoisered,
                                                         tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psControl,
                                                         TovixPlotterCategory* pParent);

    // No heading of its own; starts with an empty line.
    QString generateIniText() const override;

    // Number of buffers registered (23 when none failed).
    int registeredSignals() const { return m_iRegistered; }
    // 0 "Control", 1 "Background estimation", 2 "Stepsize classic".
    TovixPlotterScenario* scenario(int i) const { return i >= 0 && i < 3 ? m_apScenarios[i] : nullptr; }

private:
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* m_psControl;  // not owned
    int m_iRegistered = 0;
    TovixPlotterScenario* m_apScenarios[3] = {nullptr, nullptr, nullptr};
};

#endif
