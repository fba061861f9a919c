// The mixer and amplifier simulation in the program: mixer.ini, its tab, its
// shortcut and its block in the "Main" diagram.  It receives no refresh
// requests.

#include "app/family/family_row.h"
#include "core/mixer/mixer.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/mixer/mixer_algstruct.h"
#include "gui/mixer/mixer_tab.h"

namespace
{

const TovixFamilyRow kMixerRow = {
    TOVIX_FAMILY_MIXER,
    {5, tovixFamilyParams<TovixAlgstructMixer, &tTovixAlgCore::psMixer>},
    {9, "Mixer and amplifier simulation", "GUI: Initializing algorithmic layout - Mixer and amplifier simulation...",
     tovixFamilyTab<TabAlgoStructureTovixMixerAndAmpsim, &tTovixAlgCore::psMixer>, false, true},
    {0, nullptr, nullptr},
    {3, "&Mixer"},
    {2, "Mixer and\namplifier sim.", "Mixer and\namp. sim.", 8, 4, 1, 0, 0, "switchToTabMixerAmpsim"},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kMixerRow);
