#ifndef TOVIX_CORE_COMMON_DEESSER_FD_H
#define TOVIX_CORE_COMMON_DEESSER_FD_H
// Frequency-domain de-esser: per channel a copy of the spectrum is weighted
// with a band-pass magnitude response (male or female voice) and drives the
// per-subband side chains of a frequency-domain compressor, so each subband
// is reduced according to its own band-passed level.  The band-passes are
// one-channel frequency-domain equalisers named prefix + "BpMale" and
// prefix + "BpFemale" (their switches and response files are configuration
// of the equalisers, fd_equalizer.h); the compressor reads its keys with the
// prefix + "Compressor".  With flat equalisers the module is the plain
// frequency-domain compressor.  Each channel runs through its own delay line
// of the chosen band-pass (fd_equalizer.h), so a channel's result does not
// depend on the other channels.
//
// Threads.  A tab writes pbMale (one byte per channel) and the compressor's
// fields from the GUI thread; the processing thread reads pbMale once per
// frame.
#include "core/common/compressor_fd.h"
#include "core/common/deesser_head.h"
#include "core/common/fd_equalizer.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonDeEsserFd : tTovixAlgCoreCommonDeEsserHead
{
    T_INT iNumSubbands;
    T_INT iFftSize;                    // of the filterbank that made the spectra
    tTovixAlgCoreComplex** ppcBpSignal;  // [channels][subbands] band spectra: the side chains
    tTovixAlgCoreComplex** ppcInput;     // [channels][subbands] before processing (plots)
    tTovixAlgCoreComplex** ppcOutput;    // [channels][subbands] after processing (plots)
    tTovixAlgCoreCommonFdEqualizer* psEqualizerMale;
    tTovixAlgCoreCommonFdEqualizer* psEqualizerFemale;
    tTovixAlgCoreCommonCompressorFd* psCompressor;
} tTovixAlgCoreCommonDeEsserFd;

// Key "DeEsserFd"; keys "Active", "MaleChannel%d".
const tTovixAlgCoreModuleType* TovixAlgCoreCommonDeEsserFdGetType();

tTovixAlgCoreCommonDeEsserFd* TovixAlgCoreCommonDeEsserFdInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumChannels,
                                                              T_INT iNumSubbands, T_INT iFftSize);
// ppcSpectra [channels][subbands] in place.
void TovixAlgCoreCommonDeEsserFdProcess(tTovixAlgCoreCommonDeEsserFd* ps, tTovixAlgCoreComplex** ppcSpectra);
// 0, or the first non-zero result of the equalisers' resets.
int TovixAlgCoreCommonDeEsserFdReset(tTovixAlgCoreCommonDeEsserFd* ps);
int TovixAlgCoreCommonDeEsserFdFree(tTovixAlgCoreCommonDeEsserFd* ps);

#endif
