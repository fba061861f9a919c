// The audio enhancement in the program: audioenh.ini and spatial_panning.ini,
// the "Audio enhancement" tab, its shortcut and its block in the "Main"
// diagram.

#include "app/family/family_row.h"
#include "core/audioenh/audioenh.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/audioenh/audioenh_algstruct.h"
#include "gui/audioenh/audioenh_tab.h"

namespace
{

const TovixFamilyRow kAudioenhRow = {
    TOVIX_FAMILY_AUDIOENH,
    {4, tovixFamilyParams<TovixAlgstructAudioenh, &tTovixAlgCore::psAudioenh>},
    {14, "Audio enhancement", "GUI: Initializing algorithmic layout - Audio enhancement...",
     tovixFamilyTab<TabAlgoStructureTovixAudioenh, &tTovixAlgCore::psAudioenh>, true, true},
    {0, nullptr, nullptr},
    {2, "&Audio enh."},
    {3, "Audio\nenhancement", "Audio\nenh.", 4, 2, 1, 0, 0, "switchToTabAudioenh"},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kAudioenhRow);
