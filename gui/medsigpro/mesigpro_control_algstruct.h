#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_CONTROL_ALGSTRUCT_H
// Parameter objects of the ME control branch's carrier compensation and DC
// anti-field control: their buffers registered for the plotter (category
// "Carrier compensation" with the scenarios "Cost functions" and "Parameters
// and states"; the scenario "DC anti field control (delta-E)"), and their
// lines of "medsigpro_mesigpro.ini" written from the live structs, which the
// modules' readers take back value for value.  Built by the control
// branch's object while the module exists; the structs must outlive them.
// GUI thread; the texts read the structs while frames may run.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproControlCarcan;
struct tTovixAlgCoreMedsigproMesigproControlDcantifield;
class TovixPlotterCategory;

class TovixAlgstructMedsigproMesigproControlCarcan final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproControlCarcan(tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan,
                                                 TovixPlotterCategory* pParent);

    // 12 setting lines, an empty line, per channel 7 lines and an empty
    // line, a final empty line.
    QString generateIniText() const override;
    // False when a buffer could not be registered (the rest then is not,
    // and no scenario is made).
    bool signalsRegistered() const { return m_bSignals; }
    TovixPlotterCategory* category() const { return m_pCategory; }

private:
    tTovixAlgCoreMedsigproMesigproControlCarcan* m_psCarcan;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    bool m_bSignals = false;
};

class TovixAlgstructMedsigproMesigproControlDcantifield final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproControlDcantifield(tTovixAlgCoreMedsigproMesigproControlDcantifield* psDc,
                                                      TovixPlotterCategory* pParent);

    // "bActive" (not read back), the gains in dB, the smoothing in dB/s,
    // then per channel its bins, offset and switches.
    QString generateIniText() const override;
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreMedsigproMesigproControlDcantifield* m_psDc;  // not owned
    bool m_bSignals = false;
};

#endif
