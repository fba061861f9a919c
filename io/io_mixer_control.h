#ifndef TOVIX_IO_IO_MIXER_CONTROL_H
#define TOVIX_IO_IO_MIXER_CONTROL_H

// The sound card's mixer control as the sound-card device sees it: whether
// the card's input gains can be driven, and the gain of one input channel.
// The connections' OSC connection implements it; the I/O manager hands it
// to the master sound card (null when there is none).
//
// sendInputGain runs on the audio callback thread after every frame on
// which the analog gain control ran: an implementation must not block,
// lock or allocate there (the OSC connection patches messages encoded once
// and hands them to a non-blocking socket).

#include <QString>

class IOSoundcardMixerControl
{
public:
    virtual ~IOSoundcardMixerControl() = default;
    // True when the mixer of the card with this device name (compared
    // case-sensitively) can be driven.
    virtual bool isSoundcardSupported(const QString& deviceName) const = 0;
    // Input channel iChannel's analog gain in dB.
    virtual void sendInputGain(int iChannel, float fGainDb) = 0;
};

#endif
