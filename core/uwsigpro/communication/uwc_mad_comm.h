#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UWC_MAD_COMM_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UWC_MAD_COMM_H
// Mixed analog-digital telephony: its one working stage, the analog
// modulation, multiplies the first microphone channel by a 25 kHz carrier
// for the projector and the first hydrophone channel by the same carrier for
// the loudspeaker, in the time domain, every frame in both directions:
//   y[n] = x[n] cos(2 pi fc n / fs + phi),
// each direction with its own phase, carried from frame to frame (reduced
// modulo 2 pi), so each carrier is continuous over frames.  The carrier is
// not refused above half the sample rate: it aliases, and init warns at
// level 2 when fs < 2 (25 kHz + 4 kHz), the speech band around the carrier.
//
// Key, file "sonar_processing_mad_telephony.ini", no prefix: "bMadCommActive"
// (default 1), tested by the owner.  The energy-reduction rows stay zero;
// they are there for plotting.
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreUwcMadCommAnaMod
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_FLOAT fCarrierFrequency;  // 25000 Hz
    T_BOOL bTransmit;           // direction of the current call
    T_FLOAT* pfMicInput;        // [N]
    T_FLOAT* pfHydInput;        // [N]
    T_FLOAT* pfModOut;          // [N]
    T_FLOAT* pfCosModSig;       // [N] transmit carrier of the frame
    T_FLOAT* pfCosDemodSig;     // [N] receive carrier of the frame
    T_FLOAT* pfCosModSigPhi;    // [1] transmit phase at the next frame, [0, 2 pi)
    T_FLOAT* pfCosDemodSigPhi;  // [1] receive phase at the next frame, [0, 2 pi)
    T_FLOAT* pfModulatedPart1;  // [N]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreUwcMadCommAnaMod;

typedef struct tTovixAlgCoreUwcMadComm
{
    T_BOOL bMadCommActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumTxChannels;
    T_INT iNumRxChannels;
    T_INT iNumLspChannels;
    T_BOOL bAnaModEnabled;
    T_FLOAT** ppfEnergyRedTX;  // [1][N], zero
    T_FLOAT** ppfEnergyRedRX;  // [1][N], zero
    T_FLOAT** ppfModOutTX;     // [1][N]
    T_FLOAT** ppfModOutRX;     // [1][N]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreUwcMadCommAnaMod* psAnaMod;
} tTovixAlgCoreUwcMadComm;

const tTovixAlgCoreParamTable* TovixAlgCoreUwcMadCommTable();

tTovixAlgCoreUwcMadComm* TovixAlgCoreUwcMadCommInit(tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                    T_FLOAT fSampleRate);
// Row 0 of each: microphone and hydrophone in, projector and loudspeaker
// out (the loudspeaker rows beyond the first are not touched).
void TovixAlgCoreUwcMadCommProcess(tTovixAlgCoreUwcMadComm* ps, T_FLOAT** ppfHydIn, T_FLOAT** ppfMicIn,
                                   T_FLOAT** ppfProjOut, T_FLOAT** ppfLspOut);
int TovixAlgCoreUwcMadCommReset(tTovixAlgCoreUwcMadComm* ps);
int TovixAlgCoreUwcMadCommFree(tTovixAlgCoreUwcMadComm* ps);

tTovixAlgCoreUwcMadCommAnaMod* TovixAlgCoreUwcMadCommAnaModInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate);
// pfMic, pfHyd [N] in; pfOut [N] the modulated frame of the direction
// bTransmit chooses (when inactive the last one again).
void TovixAlgCoreUwcMadCommAnaModProcess(tTovixAlgCoreUwcMadCommAnaMod* ps, const T_FLOAT* pfMic,
                                         const T_FLOAT* pfHyd, T_FLOAT* pfOut);
int TovixAlgCoreUwcMadCommAnaModReset(tTovixAlgCoreUwcMadCommAnaMod* ps);
int TovixAlgCoreUwcMadCommAnaModFree(tTovixAlgCoreUwcMadCommAnaMod* ps);

#endif
