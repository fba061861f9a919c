// The channel transmission before and after the processing in the program:
// ctc_pre.ini and ctc_post.ini, the "CTC pre" and "CTC post" tabs and their
// blocks in the "Main" diagram.  Neither receives refresh requests.

#include "app/family/family_row.h"
#include "core/ctc/post.h"
#include "core/ctc/pre.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/ctc/post.h"
#include "gui/ctc/pre.h"

namespace
{

// The pre-processing's diagram (flag false: not the post-processing's).
QWidget* makePreTab(const TovixFamilyTabContext& c)
{
    if (!c.psCore || !c.psCore->psCtcPre)
        return nullptr;
    return new TabAlgoStructureTovixCtcPre(c.psCore->psCtcPre, c.pParentTovixWidget, false, c.pParent);
}

const TovixFamilyRow kPreRow = {
    TOVIX_FAMILY_CTCPRE,
    {11, tovixFamilyParams<TovixAlgstructCtcPre, &tTovixAlgCore::psCtcPre>},
    {4, "CTC pre", "GUI: Initializing algorithmic layout - Channel transmission characteristics...", makePreTab, false,
     true},
    {0, nullptr, nullptr},
    {0, nullptr},
    {10, "Chan. transm.\nchar. (pre)", "Ch. transm.\nchar. (pre)", 4, 6, 1, 0, 0, "switchToTabCtcPre"},
    nullptr,
};

// Built right after CTC pre, under the same progress message and without an
// object count of its own.
const TovixFamilyRow kPostRow = {
    TOVIX_FAMILY_CTCPOST,
    {12, tovixFamilyParams<TovixAlgstructCtcPost, &tTovixAlgCore::psCtcPost>},
    {5, "CTC post", nullptr, tovixFamilyTab<TabAlgoStructureTovixCtcPost, &tTovixAlgCore::psCtcPost>, false, false},
    {0, nullptr, nullptr},
    {0, nullptr},
    {9, "Chan. transm.\nchar. (post)", "Ch. transm.\nchar. (post)", 12, 6, 1, 0, 0, "switchToTabCtcPost"},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kPreRow);
TOVIX_FAMILY_ROW(kPostRow);
