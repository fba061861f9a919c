// The medical signal processing in the program: "medsigpro.ini" and the
// files of its children, the "Medical signal processing" tab, its shortcut
// and its block in the "Main" diagram.

#include "app/family/family_row.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/medsigpro/medsigpro_algstruct.h"
#include "gui/medsigpro/logo/logo_tab.h"
#include "gui/medsigpro/medsigpro_tab.h"
#include "gui/medsigpro/neuro/neuro_algstruct.h"
#include "gui/medsigpro/neuro/neuro_tab.h"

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
    nullptr,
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

// The neurology module's object and pages, built by the medical object and
// tab when the module exists.
const bool kNeuroFactoriesInstalled = [] {
    TovixAlgstructMedsigpro::setChildFactory(
        TovixAlgstructMedsigpro::Child::Neuro,
        [](void* pvNeuro, TovixPlotterCategory* pTop) -> std::shared_ptr<TovixAlgstructConfigIni> {
            return std::make_shared<TovixAlgstructNeuro>(static_cast<tTovixAlgCoreNeuro*>(pvNeuro), pTop);
        });
    TabAlgoStructureTovixMedsigpro::setChildFactory(TabAlgoStructureTovixMedsigpro::Child::Neuro,
                                                    [](void* pvNeuro, TovixWidget* pOwner) -> QWidget* {
                                                        return new TabAlgoStructureTovixNeuro(
                                                            static_cast<tTovixAlgCoreNeuro*>(pvNeuro), pOwner, nullptr);
                                                    });
    return true;
}();

}  // namespace

TOVIX_FAMILY_ROW(kMedsigproRow);
