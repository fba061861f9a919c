// The underwater signal processing in the program: "uwsigpro.ini" and the
// files of its children; the tab is still a plain page with the title, the
// block in the "Main" diagram, the refresh routing and the processing hooks
// are already its own.

#include "app/family/family_row.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/uwsigpro_algstruct.h"

namespace
{

const TovixFamilyRow kUwsigproRow = {
    TOVIX_FAMILY_UWSIGPRO,
    {10, tovixFamilyParams<TovixAlgstructUwsigpro, &tTovixAlgCore::psUwsigpro>},
    {11, "Underwater signal processing", "GUI: Initializing algorithmic layout - Underwater signal processing...",
     nullptr, true, true},
    {3, "startProcessing", "stopProcessing"},
    {0, nullptr},
    {4, "Underwater\nsignal proc.", "Underwater\nsig. pro.", 4, 4, 1, 0, 0, "switchToTabUwsigpro"},
};

}  // namespace

TOVIX_FAMILY_ROW(kUwsigproRow);
