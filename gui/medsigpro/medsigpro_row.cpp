// The medical signal processing in the program.  Its parameter object and
// tab are still to come: until then the tab is a plain page with the title;
// the shortcut, the block in the "Main" diagram, the refresh routing and
// the processing hooks are already its own.

#include "app/family/family_row.h"
#include "core/top/family.h"

namespace
{

const TovixFamilyRow kMedsigproRow = {
    TOVIX_FAMILY_MEDSIGPRO,
    {9, nullptr},
    {10, "Medical signal processing", "GUI: Initializing algorithmic layout - Medical signal processing...",
     nullptr, true, true},
    {5, "startProcessing", "stopProcessing"},
    {7, "Med. proc."},
    {8, "Medical\nsignal proc.", "Medical\nsig. pro.", 4, 12, 1, 0, 0, "switchToTabMedsigpro"},
};

}  // namespace

TOVIX_FAMILY_ROW(kMedsigproRow);
