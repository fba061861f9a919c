// The medical signal processing in the program: "medsigpro.ini" and the
// files of its children, the "Medical signal processing" tab, its shortcut
// and its block in the "Main" diagram.

#include "app/family/family_row.h"
#include "core/medsigpro/medsigpro.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/medsigpro/medsigpro_algstruct.h"
#include "gui/medsigpro/medsigpro_tab.h"

namespace
{

const TovixFamilyRow kMedsigproRow = {
    TOVIX_FAMILY_MEDSIGPRO,
    {9, tovixFamilyParams<TovixAlgstructMedsigpro, &tTovixAlgCore::psMedsigpro>},
    {10, "Medical signal processing", "GUI: Initializing algorithmic layout - Medical signal processing...",
     tovixFamilyTab<TabAlgoStructureTovixMedsigpro, &tTovixAlgCore::psMedsigpro>, true, true},
    {5, "startProcessing", "stopProcessing"},
    {7, "Med. proc."},
    {8, "Medical\nsignal proc.", "Medical\nsig. pro.", 4, 12, 1, 0, 0, "switchToTabMedsigpro"},
};

}  // namespace

TOVIX_FAMILY_ROW(kMedsigproRow);
