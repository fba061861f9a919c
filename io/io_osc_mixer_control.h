#ifndef TOVIX_IO_IO_OSC_MIXER_CONTROL_H
#define TOVIX_IO_IO_OSC_MIXER_CONTROL_H

// The sound card's mixer control through the connections' OSC connection:
// the supported cards are the connection's list, and an input gain goes out
// as its gain command (encoded once, sent without waiting, so the audio
// callback can call it every frame).

#include "io/io_mixer_control.h"

class TovixConnections;
class TovixConnectionsOSC;

class IOOscMixerControl : public IOSoundcardMixerControl
{
public:
    explicit IOOscMixerControl(TovixConnectionsOSC* pOsc) : m_pOsc(pOsc) {}

    bool isSoundcardSupported(const QString& deviceName) const override;
    void sendInputGain(int iChannel, float fGainDb) override;

    // The connections' OSC connection wrapped (null when there is none).
    static IOOscMixerControl* fromConnections(const TovixConnections* pConnections);

private:
    TovixConnectionsOSC* m_pOsc;  // not owned; outlives the I/O manager
};

#endif
