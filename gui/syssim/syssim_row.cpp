// The system simulation in the program: syssim.ini, the "System simulation"
// tab, its shortcut, its block in the "Main" diagram (1.5 units high), the
// refresh routing and the processing hooks.

#include "app/family/family_row.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/syssim/syssim_algstruct.h"
#include "gui/syssim/syssim_tab.h"

namespace
{

const TovixFamilyRow kSyssimRow = {
    TOVIX_FAMILY_SYSSIM,
    {13, tovixFamilyParams<TovixAlgstructSyssim, &tTovixAlgCore::psSyssim>},
    {12, "System simulation", "GUI: Initializing algorithmic layout - System simulation...",
     tovixFamilyTab<TabAlgstructSyssim, &tTovixAlgCore::psSyssim>, true, true},
    {7, "startProcessing", "stopProcessing"},
    {1, "&Sys. sim."},
    {1, "System\nsimulation", "Sys.\nsim.", 8, 2, 1.5, -6, -7, "switchToTabSyssim"},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kSyssimRow);
