#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SYSANA_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SYSANA_ALGSTRUCT_H
// Parameter object of the ME system analysis: its progress and generator
// settings registered for the plotter (scenario "System analysis" directly
// under the category given, when every registration succeeded) and its
// section of "medsigpro_mesigpro.ini": the switches, the generator channels'
// wave files (between quotes, so blanks around a name stay), the scenario
// count and the scenario table.  GUI thread; the struct must outlive the
// object.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproSysana;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructMedsigproMesigproSysana final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMedsigproMesigproSysana(tTovixAlgCoreMedsigproMesigproSysana* psSysana,
                                          TovixPlotterCategory* pParent);

    QString generateIniText() const override;

    // Null when a registration failed.
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreMedsigproMesigproSysana* m_psSysana;  // not owned
    TovixPlotterScenario* m_pScenario = nullptr;        // owned by the plot tree
};

#endif
