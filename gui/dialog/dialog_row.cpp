// The dialog system in the program: dialog.ini, the "Dialog system" tab, its
// shortcut and its block in the "Main" diagram.

#include "app/family/family_row.h"
#include "core/dialog/dialog.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/dialog/dialog_tab.h"

namespace
{

const TovixFamilyRow kDialogRow = {
    TOVIX_FAMILY_DIALOG,
    {8, tovixFamilyParams<TovixAlgstructDialog, &tTovixAlgCore::psDialog>},
    {6, "Dialog system", "GUI: Initializing algorithmic layout - Dialog system...",
     tovixFamilyTab<TabAlgoStructureTovixDialog, &tTovixAlgCore::psDialog>, true, true},
    {0, nullptr, nullptr},
    {8, "Dialog sys."},
    {11, "Dialog\nsystem", "Dialog\nsystem", 12, 8, 1, 0, 0, "switchToTabDialogSystem"},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kDialogRow);
