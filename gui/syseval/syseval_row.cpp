// The automatic system evaluation in the program.  Its parameter object and
// tab are still to come: until then the tab is a plain page with the title;
// the block in the "Main" diagram and the refresh routing are already its
// own.

#include "app/family/family_row.h"
#include "core/top/family.h"

namespace
{

const TovixFamilyRow kSysevalRow = {
    TOVIX_FAMILY_SYSEVAL,
    {7, nullptr},
    {3, "Automatic system evaluation", "GUI: Initializing algorithmic layout - Automatic system evaluation...",
     nullptr, true, true},
    {0, nullptr, nullptr},
    {0, nullptr},
    {6, "Auto. system\nevaluation", "Aut. sys.\neval.", 4, 8, 1, 0, 0, "switchToTabSyseval"},
};

}  // namespace

TOVIX_FAMILY_ROW(kSysevalRow);
