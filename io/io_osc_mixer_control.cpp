/*
 * Forwards mixer calls to the OSC connection; fromConnections makes a wrapper only when that
 * connection exists.
 */
#include "io/io_osc_mixer_control.h"

#include "connections/manager/connections.h"
#include "connections/osc/osc_connection.h"

bool IOOscMixerControl::isSoundcardSupported(const QString& deviceName) const
{
    return m_pOsc->isOscDevice(deviceName);
}

void IOOscMixerControl::sendInputGain(int iChannel, float fGainDb)
{
    m_pOsc->sendGain(iChannel, fGainDb);
}

// The caller owns the returned object; a module of another type fails the cast and gives null too.
IOOscMixerControl* IOOscMixerControl::fromConnections(const TovixConnections* pConnections)
{
    if (pConnections == nullptr)
        return nullptr;
    TovixConnectionsOSC* pOsc = qobject_cast<TovixConnectionsOSC*>(pConnections->module(TovixConnections::OSC));
    return pOsc != nullptr ? new IOOscMixerControl(pOsc) : nullptr;
}
