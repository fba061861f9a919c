// The underwater signal processing in the program: "uwsigpro.ini" and the
// files of its children, the "Underwater signal processing" tab with its
// refresh routing and processing hooks, and its block in the "Main"
// diagram.

#include "app/family/family_row.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/communication/underwater_communication_tab.h"
#include "gui/uwsigpro/uwsigpro_algstruct.h"
#include "gui/uwsigpro/uwsigpro_tab.h"

namespace
{

// The underwater communication's tab joins the family's tab through its
// factory.
QWidget* makeUwsigproTab(const TovixFamilyTabContext& c)
{
    TabAlgStructTovixUwsigpro::setCommunicationFactory([](tTovixAlgCoreUwsigpro* ps, TovixWidget* pOwner) -> QWidget* {
        return ps->psUnderwaterCommunication != nullptr
                   ? new TabAlgStructTovixUnderwaterCommunication(ps, pOwner, nullptr)
                   : nullptr;
    });
    return tovixFamilyTab<TabAlgStructTovixUwsigpro, &tTovixAlgCore::psUwsigpro>(c);
}

// The data modem is driven by its tab (it sends the typed or configured
// messages and says what arrived): a modem with a message to send at the
// start ("pcMessageOnStart", an unattended run) has the family's tab built
// with the window.
bool uwsigproTabNeededAtStart(const tTovixAlgCore* psCore)
{
    const tTovixAlgCoreUwsigpro* ps = psCore != nullptr ? psCore->psUwsigpro : nullptr;
    return ps != nullptr && ps->psUnderwaterCommunication != nullptr &&
           ps->psUnderwaterCommunication->psDataComm != nullptr &&
           ps->psUnderwaterCommunication->psDataComm->pcMessageOnStart[0] != '\0';
}

const TovixFamilyRow kUwsigproRow = {
    TOVIX_FAMILY_UWSIGPRO,
    {10, tovixFamilyParams<TovixAlgstructUwsigpro, &tTovixAlgCore::psUwsigpro>},
    {11, "Underwater signal processing", "GUI: Initializing algorithmic layout - Underwater signal processing...",
     makeUwsigproTab, true, true},
    {3, "startProcessing", "stopProcessing"},
    {0, nullptr},
    {4, "Underwater\nsignal proc.", "Underwater\nsig. pro.", 4, 4, 1, 0, 0, "switchToTabUwsigpro"},
    uwsigproTabNeededAtStart,
};

}  // namespace

TOVIX_FAMILY_ROW(kUwsigproRow);
