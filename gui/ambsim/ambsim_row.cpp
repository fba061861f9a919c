// The ambience simulation in the program.  Its parameter object and tab are
// still to come: until then the tab is a plain page with the title; the
// shortcut, the block in the "Main" diagram, the refresh routing and the
// processing hooks are already its own.

#include "app/family/family_row.h"
#include "core/top/family.h"

namespace
{

const TovixFamilyRow kAmbsimRow = {
    TOVIX_FAMILY_AMBSIM,
    {6, nullptr},
    {2, "Ambiance simulation", "GUI: Initializing algorithmic layout - Ambiance simulation...", nullptr, true, true},
    {2, "startProcessing", "stopProcessing"},
    {4, "&Amb. sim."},
    {7, "Ambiance\nsimulation", "Amb.\nsim.", 4, 10, 1, 0, 0, "switchToTabAmbsim"},
};

}  // namespace

TOVIX_FAMILY_ROW(kAmbsimRow);
