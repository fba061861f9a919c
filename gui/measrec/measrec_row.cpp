// The measurements and recordings in the program: measrec.ini (built by the
// start-up job with the module, not by the root parameter object) and the
// "Measurements and recordings" tab over the core record.  No block in the
// "Main" diagram; the control column's "Meas. and record." group stands for
// its shortcut.

#include "app/family/family_row.h"
#include "core/measrec/measrec.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/measrec/measrec_algstruct.h"
#include "gui/measrec/measrec_tab.h"

namespace
{

QWidget* makeMeasrecTab(const TovixFamilyTabContext& c)
{
    return new TabAlgoStructureTovixMeasrec(c.psCore, c.pParentTovixWidget, c.pParent);
}

const TovixFamilyRow kMeasrecRow = {
    TOVIX_FAMILY_MEASREC,
    {0, tovixFamilyParams<TovixAlgstructMeasrec, &tTovixAlgCore::psMeasrec>},
    {7, "Measurements and recordings", "GUI: Initializing algorithmic layout - Measurements and recordings...",
     makeMeasrecTab, true, true},
    {1, "startProcessing", "stopProcessing"},
    {0, nullptr},
    {0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kMeasrecRow);
