// The medical signal processing in the program: "medsigpro.ini" and the
// files of its children, the "Medical signal processing" tab, its shortcut
// and its block in the "Main" diagram.

#include "app/family/family_row.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/medsigpro.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/medsigpro/medsigpro_algstruct.h"
#include "gui/medsigpro/logo/logo_tab.h"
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

// The logopedic module's pages, built by the medical tab when the module
// exists.
const bool kLogoTabFactoryInstalled = [] {
    TabAlgoStructureTovixMedsigpro::setChildFactory(TabAlgoStructureTovixMedsigpro::Child::Logo,
                                                    [](void* pvLogo, TovixWidget* pOwner) -> QWidget* {
                                                        return new TabAlgoStructureTovixLogo(
                                                            static_cast<tTovixAlgCoreLogo*>(pvLogo), pOwner, nullptr);
                                                    });
    return true;
}();

}  // namespace

TOVIX_FAMILY_ROW(kMedsigproRow);
