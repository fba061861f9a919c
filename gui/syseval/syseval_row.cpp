// The automatic system evaluation in the program: syseval.ini (with the
// objects of syseval_spchcomsys.ini and comsys.ini), its tab, its block in
// the "Main" diagram and the refresh routing.

#include "app/family/family_row.h"
#include "core/syseval/syseval.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/syseval/syseval_algstruct.h"
#include "gui/syseval/syseval_tab.h"

namespace
{

const TovixFamilyRow kSysevalRow = {
    TOVIX_FAMILY_SYSEVAL,
    {7, tovixFamilyParams<TovixAlgstructSyseval, &tTovixAlgCore::psSyseval>},
    {3, "Automatic system evaluation", "GUI: Initializing algorithmic layout - Automatic system evaluation...",
     tovixFamilyTab<TabAlgoStructureTovixSysEval, &tTovixAlgCore::psSyseval>, true, true},
    {0, nullptr, nullptr},
    {0, nullptr},
    {6, "Auto. system\nevaluation", "Aut. sys.\neval.", 4, 8, 1, 0, 0, "switchToTabSyseval"},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kSysevalRow);
