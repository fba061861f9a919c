/*
 * Makes the parameter object of the analog and of the MAD telephony, each only when its variant is
 * enabled, exists and is active at construction; otherwise that pointer stays empty and its getter
 * returns null.
 */
#include "gui/uwsigpro/communication/uwc_speech_comm_algstruct.h"

#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/communication/uwc_mad_comm.h"
#include "gui/uwsigpro/communication/underwater_telephony_algstruct.h"
#include "gui/uwsigpro/communication/uwc_mad_comm_algstruct.h"

TovixAlgstructUwcSpeechComm::TovixAlgstructUwcSpeechComm(tTovixAlgCoreUwcSpeechComm* ps)
{
    if (ps->bAnalogCommEnabled && ps->psAnalogTelephony != nullptr && ps->psAnalogTelephony->bActive)
        m_pAnalog = std::make_unique<TovixAlgstructUnderwaterTelephony>(ps->psAnalogTelephony);
    if (ps->bMadCommEnabled && ps->psMadComm != nullptr && ps->psMadComm->bMadCommActive)
        m_pMad = std::make_unique<TovixAlgstructUwcSpeechMadComm>(ps->psMadComm);
}

// Defined here because unique_ptr must see the complete types to delete them, and the header only
// declares them.
TovixAlgstructUwcSpeechComm::~TovixAlgstructUwcSpeechComm() = default;
