// The underwater signal processing in the program.  Its parameter object and
// tab are still to come: until then the tab is a plain page with the title;
// the block in the "Main" diagram, the refresh routing and the processing
// hooks are already its own.

#include "app/family/family_row.h"
#include "core/top/family.h"

namespace
{

const TovixFamilyRow kUwsigproRow = {
    TOVIX_FAMILY_UWSIGPRO,
    {10, nullptr},
    {11, "Underwater signal processing", "GUI: Initializing algorithmic layout - Underwater signal processing...",
     nullptr, true, true},
    {3, "startProcessing", "stopProcessing"},
    {0, nullptr},
    {4, "Underwater\nsignal proc.", "Underwater\nsig. pro.", 4, 4, 1, 0, 0, "switchToTabUwsigpro"},
};

}  // namespace

TOVIX_FAMILY_ROW(kUwsigproRow);
