#ifndef TOVIX_CORE_CTC_POST_PHONE_CHANNEL_SPLITTER_H
#define TOVIX_CORE_CTC_POST_PHONE_CHANNEL_SPLITTER_H
// Phone channel splitter of CTC post: cuts every input spectrum into S
// consecutive bands of B bins, moves each band down to baseband as an output
// spectrum of its own and writes a common reference band of input channel 0
// into every output spectrum.
//
// Sub-channel 0 of input c (output c S) takes input bins 0 .. B-1; sub-channel
// s > 0 (output c S + s) takes input bin s(B+1) - 1 (its real part) as its DC
// and bins s(B+1) .. s(B+1) + B - 1 as bins 1 .. B.  A band moved down by
// D = s(B+1) - 1 bins is rotated by exp(-j 2 pi D R / N) per frame, so it
// stays coherent across the overlapping frames of the filterbank (at the
// defaults, B = 20 and R / N = 1/4, the rotation is 1).  Output bins the
// splitter does not fill are zero.
//
// The layout is checked at init: at least In x S output spectra, every input
// bin used (up to S(B+1) - 2) and the reference band inside N/2 + 1 bins, a
// reference start bin of 0 or more.  A layout outside these limits is
// reported at level 3 and the splitter never runs (bLayoutValid 0).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCtcPostPhoneChannelSplitter
{
    T_BOOL bActive;                          // key "bPhoneChannelSplitterActive", default 1
    tTovixAlgCoreComplex* pcModulators;      // [S-1] phase of sub-channels 1 .. S-1, unit magnitude
    tTovixAlgCoreComplex* pcModulationTerms; // [S-1] per-frame phase step
    T_INT iFftOrder;                         // N (the FFT length)
    T_INT iFrameshift;                       // R
    T_FLOAT fSampleRate;                     // Hz
    T_INT iNumChannelsIn;
    T_INT iNumChannelsOut;
    T_INT iNumSubChannelsPerChannel;         // S
    T_FLOAT fBRefSig;                        // Hz
    T_INT iBRefSig;                          // bins
    T_FLOAT fBSubChannel;                    // Hz
    T_INT iBSubChannel;                      // B, bins
    T_INT iRefSigStartBin;                   // first bin of the reference band
    tTovixAlgCoreComplex* pcRefSig;          // [iBRefSig] reference band of the current frame
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bLayoutValid;                     // 0: the layout does not fit; never runs
    T_INT iNumModulators;                    // S - 1 (0 for an invalid layout)
    T_INT iNumRefBins;                       // iBRefSig (0 for an invalid layout)
} tTovixAlgCoreCtcPostPhoneChannelSplitter;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPostPhoneChannelSplitterGetType();

tTovixAlgCoreCtcPostPhoneChannelSplitter* TovixAlgCoreCtcPostPhoneChannelSplitterInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iFrameshift, T_INT iNumChannelsIn,
    T_INT iNumChannelsOut, T_INT iNumSubChannelsPerChannel, T_FLOAT fSampleRate, T_FLOAT fBRefSig,
    T_FLOAT fBSubChannel);
// ppcIn [iNumChannelsIn][N/2+1], ppcOut [iNumChannelsOut][N/2+1], distinct.
// Does nothing for an invalid layout (the owner checks bLayoutValid).
void TovixAlgCoreCtcPostPhoneChannelSplitterProcess(tTovixAlgCoreCtcPostPhoneChannelSplitter* ps,
                                                    tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreCtcPostPhoneChannelSplitterFree(tTovixAlgCoreCtcPostPhoneChannelSplitter* ps);

#endif
