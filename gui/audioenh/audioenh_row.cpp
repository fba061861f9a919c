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

std::shared_ptr<TovixAlgstructConfigIni> makeParams(tTovixAlgCore* c)
{
    return std::make_shared<TovixAlgstructAudioenh>(c->psAudioenh);
}

QWidget* makeTab(const TovixFamilyTabContext& c)
{
    if (!c.psCore || !c.psCore->psAudioenh)
        return nullptr;
    return new TabAlgoStructureTovixAudioenh(c.psCore->psAudioenh, c.pParentTovixWidget, c.pParent);
}

const TovixFamilyRow kRow = {
    TOVIX_FAMILY_AUDIOENH,
    {4, makeParams},
    {14, "Audio enhancement", "GUI: Initializing algorithmic layout - Audio enhancement...", makeTab, true, true},
    {0, nullptr, nullptr},
    {2, "&Audio enh."},
    {3, "Audio\nenhancement", "Audio\nenh.", 4, 2, 1, 0, 0, "switchToTabAudioenh"},
};

}  // namespace

TOVIX_FAMILY_ROW(kRow);
