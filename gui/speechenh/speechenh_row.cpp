// The speech enhancement in the program: speechenh.ini with the objects of
// its families (in-car communication, breathing mask, public address), the
// "Speech enhancement" tab with theirs, its block in the "Main" diagram.

#include "app/family/family_row.h"
#include "core/speechenh/speechenh.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/speechenh/breathmask/breathmask.h"
#include "gui/speechenh/breathmask/breathmask_tab.h"
#include "gui/speechenh/icc/icc_algstruct.h"
#include "gui/speechenh/icc/icc_tab.h"
#include "gui/speechenh/pas/pas_algstruct.h"
#include "gui/speechenh/pas/pas_tab.h"
#include "gui/speechenh/speechenh_algstruct.h"
#include "gui/speechenh/speechenh_tab.h"

namespace
{

// The families' objects join the top's object through its factories.
std::shared_ptr<TovixAlgstructConfigIni> makeParams(tTovixAlgCore* c)
{
    // The factories are installed here, before the last line builds the top's object, because a
    // family without a factory at that moment gets no object. Installing them again on a later
    // call does no harm to this order.
    TovixAlgstructSpeechenh::setFamilyFactory(TovixAlgstructSpeechenh::Family::Pas, makeSpeechenhPasAlgstruct);
    installIccFamilyParameterObject();
    TovixAlgstructSpeechenh::setFamilyFactory(
        TovixAlgstructSpeechenh::Family::Breathmask,
        [](tTovixAlgCoreSpeechenh* ps, TovixPlotterCategory* pCategory) -> std::shared_ptr<TovixAlgstructConfigIni> {
            // An absent breathing mask struct yields null, which the factory contract allows and
            // which means that nothing is built for this family.
            return ps->psBreathmask != nullptr
                       ? std::make_shared<TovixAlgstructSpeechenhBreathmask>(ps->psBreathmask, pCategory)
                       : nullptr;
        });
    return tovixFamilyParams<TovixAlgstructSpeechenh, &tTovixAlgCore::psSpeechenh>(c);
}

// So do the families' tabs.
QWidget* makeSpeechenhTab(const TovixFamilyTabContext& c)
{
    // The context is checked before anything is installed, so without a core or its
    // speech-enhancement struct the result is null and the tab's factories stay untouched.
    if (!c.psCore || !c.psCore->psSpeechenh)
        return nullptr;
    installIccFamilyTab();
    using Tab = TabAlgoStructureTovixSpeechEnh;
    Tab::setFamilyFactory(Tab::Family::Pas, makeSpeechenhPasTab);
    // Work bench communication has a tab factory but no entry among the parameter-object families
    // above; its tab depends on the public-address enable and struct.
    Tab::setFamilyFactory(Tab::Family::Workbenchcomm, makeSpeechenhWorkbenchcommTab);
    Tab::setFamilyFactory(Tab::Family::Breathmask, [](tTovixAlgCoreSpeechenh* ps, TovixWidget* pOwner) -> QWidget* {
        return ps->psBreathmask != nullptr ? new TabAlgoStructureTovixSpeechEnhBreathmask(ps->psBreathmask, pOwner, pOwner)
                                           : nullptr;
    });
    return tovixFamilyTab<TabAlgoStructureTovixSpeechEnh, &tTovixAlgCore::psSpeechenh>(c);
}

// The method names in this row are plain text that the compiler cannot check. "startProcessing"
// and "stopProcessing" match slots of the tab class, so a rename there has to be repeated here.
const TovixFamilyRow kSpeechenhRow = {
    TOVIX_FAMILY_SPEECHENH,
    {2, makeParams},
    {8, "Speech enhancement", "GUI: Initializing algorithmic layout - Speech enhancement...", makeSpeechenhTab, true,
     true},
    {6, "startProcessing", "stopProcessing"},
    {0, nullptr},
    {5, "Speech\nenhancement", "Speech\nenh.", 8, 6, 1, 0, 0, "switchToTabSpeechenh"},
    nullptr,
};

}  // namespace

TOVIX_FAMILY_ROW(kSpeechenhRow);
