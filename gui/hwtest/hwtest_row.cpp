// The hardware test in the program: its plot category, the "Hardware test"
// tab, which processing start enables and stop disables.  No block in the
// "Main" diagram, no shortcut.

#include "app/family/family_row.h"
#include "core/hwtest/hwtest.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/hwtest/hwtest_tab.h"

namespace
{

const TovixFamilyRow kHwtestRow = {
    TOVIX_FAMILY_HWTEST,
    {3, tovixFamilyParams<TovixAlgstructHwtest, &tTovixAlgCore::psHwtest>},
    {15, "Hardware test", nullptr, tovixFamilyTab<TabAlgoStructureTovixHwtest, &tTovixAlgCore::psHwtest>, true, true},
    {10, "enableTest", "disableTest"},
    {0, nullptr},
    {0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kHwtestRow);
