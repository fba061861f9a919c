// The ambience simulation in the program: "ambsim.ini" with one
// "scenario_%d.ini" per scenario and "lombardspk.ini", the shortcut, the
// "Ambiance simulation" tab (scenario control and overview), the block in
// the "Main" diagram, the refresh routing and the processing hooks.

#include "app/family/family_row.h"
#include "core/ambsim/ambsim.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/ambsim/ambsim_algstruct.h"
#include "gui/ambsim/ambsim_tab.h"

namespace
{

const TovixFamilyRow kAmbsimRow = {
    TOVIX_FAMILY_AMBSIM,
    {6, tovixFamilyParams<TovixAlgstructAmbsim, &tTovixAlgCore::psAmbsim>},
    {2, "Ambiance simulation", "GUI: Initializing algorithmic layout - Ambiance simulation...",
     tovixFamilyTab<TabAlgstructAmbsim, &tTovixAlgCore::psAmbsim>, true, true},
    {2, "startProcessing", "stopProcessing"},
    {4, "&Amb. sim."},
    {7, "Ambiance\nsimulation", "Amb.\nsim.", 4, 10, 1, 0, 0, "switchToTabAmbsim"},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kAmbsimRow);
