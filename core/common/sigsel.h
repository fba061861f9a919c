#ifndef TOVIX_CORE_COMMON_SIGSEL_H
#define TOVIX_CORE_COMMON_SIGSEL_H
// Signal selection: feeds every channel of a set of output signals from one
// channel of a set of input signals, or fills it with zeros or uniform noise,
// or leaves it as the embedding module left it.  Signals are groups of
// channels of iFrameLength elements each (samples, or bins of subband
// signals): frames are passed as [signal][channel][element].
//
// The choice of output channel (i, j) is the pair
//   (ppiSignalMapping[i][j], ppiChannelMapping[i][j]):
// an input signal index m >= 0 with a channel c of that signal, or one of
// the negative codes below (channel -1, or -2 with the noise code -2 as the
// tab writes it).  The pair comes from the INI section (keys
// "<key>SelectSignal<i>_<j>", "<key>SelectChannel<i>_<j>" and "<key>Active")
// and is changed at run time with TovixAlgCoreCommonSigselSetSelection.
//
// Threads.  The two mapping tables are the pair as configured and shown: the
// tab and the section writer read them, init and SetSelection write them,
// all on the builder side (init, GUI).  The processing functions read the
// pair from pllRoutes only, where SetSelection stores signal and channel
// together as one word (relaxed atomic store, one load per output channel
// and frame).  A frame therefore never combines a new signal with the
// channel of the previous choice, and a channel outside its signal can never
// be read.  One builder at a time.
#include <cstdint>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Values of a ppiSignalMapping entry below 0 (an entry >= 0 is an input
// signal index).
typedef enum tTovixAlgCoreCommonSigselCode
{
    TOVIX_SIGSEL_ZEROS = -1,        // "Zeros"
    TOVIX_SIGSEL_NOISE_M50DB = -2,  // "Random noise (-50 dBov)"
    TOVIX_SIGSEL_NOISE_M30DB = -3,  // "Random noise (-30 dBov)"
    TOVIX_SIGSEL_NOISE_0DB = -4,    // "Random noise (0 dBov)"
    TOVIX_SIGSEL_DO_NOTHING = -5    // "Do nothing"
} tTovixAlgCoreCommonSigselCode;

typedef struct tTovixAlgCoreCommonSigsel
{
    T_BOOL bActive;                       // owners run the process functions only while set
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameLength;                   // elements per channel and frame
    T_INT iNumSignalsIn;
    T_INT iNumSignalsOut;
    T_INT* piNumChannelsIn;               // [iNumSignalsIn]
    T_INT* piNumChannelsOut;              // [iNumSignalsOut]
    T_INT** ppiSignalMapping;             // [iNumSignalsOut][channels of the output]
    T_INT** ppiChannelMapping;            // [iNumSignalsOut][channels of the output]
    T_FLOAT* pfNoiseBuffer;               // [iFrameLength] noise of the adding variant
    // Processing side: two words per output channel, output channels in
    // order.  First the pair: the channel in the upper 32 bits, the signal or
    // code in the lower 32 bits.  Then the output channel's place, fixed by
    // the channel counts: its channel in the upper 32 bits, its signal in the
    // lower 32 bits.  A frame walks all routes with one pointer.
    T_INT iNumRoutes;                     // channels of all outputs
    int64_t* pllRoutes;                   // [2 * iNumRoutes]
    const int64_t* pllRoutesEnd;          // pllRoutes + 2 * iNumRoutes
    T_INT* piFirstRoute;                  // [iNumSignalsOut] index of each output's first route
} tTovixAlgCoreCommonSigsel;

// Key, arrays and parameters: "Active", "SelectSignal%d_%d" and
// "SelectChannel%d_%d" (output signal, output channel), each with the key as
// prefix.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonSigselGetType();
// Name of the selection keys' second spelling, the keys as they are read
// (padded as the feedback estimation's section aligns them).
#define TOVIX_SIGSEL_SPELLING_PLAIN "plain"

// pcKey: memory-context key and INI prefix ("Signalsel" when null or
// empty); pcCaller: the user's name, put into the long name and messages.
// piNumChannelsIn / piNumChannelsOut give the channels of each signal (they
// are copied).  Null on failure (negative sizes, allocation).
tTovixAlgCoreCommonSigsel* TovixAlgCoreCommonSigselInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                        const char* pcCaller, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                        T_INT iFrameLength, T_INT iNumSignalsIn,
                                                        const T_INT* piNumChannelsIn, T_INT iNumSignalsOut,
                                                        const T_INT* piNumChannelsOut);
// 0 or the deinit error; null accepted.
int TovixAlgCoreCommonSigselFree(tTovixAlgCoreCommonSigsel* psSigsel);

// One frame.  None of them looks at bActive.
// Float signals: the selected channel is copied into the output channel.
void TovixAlgCoreCommonSigselProcess(tTovixAlgCoreCommonSigsel* psSigsel, T_FLOAT*** pppfIn, T_FLOAT*** pppfOut);
// Float signals: the selected channel or noise is added to the output channel
// (zeros and "do nothing" add nothing).
void TovixAlgCoreCommonSigselProcessAdd(tTovixAlgCoreCommonSigsel* psSigsel, T_FLOAT*** pppfIn,
                                        T_FLOAT*** pppfOut);
// Complex and double signals: copies and zeros; the noise codes leave the
// output unchanged.
void TovixAlgCoreCommonSigselProcessComplex(tTovixAlgCoreCommonSigsel* psSigsel, tTovixAlgCoreComplex*** pppcIn,
                                            tTovixAlgCoreComplex*** pppcOut);
void TovixAlgCoreCommonSigselProcessDouble(tTovixAlgCoreCommonSigsel* psSigsel, double*** pppdIn,
                                           double*** pppdOut);

// Builder side (GUI thread or owner): output channel (iOut, iOutChannel)
// takes input channel iInChannel of input signal iSignal, or the code
// iSignal < 0 (iInChannel is then stored as it is given, -1 or -2).  Both
// tables and the processing copy change; the next frame uses the new pair.
// 0, or 1 when an index is outside the module's signals and channels
// (nothing changed).
int TovixAlgCoreCommonSigselSetSelection(tTovixAlgCoreCommonSigsel* psSigsel, T_INT iOut, T_INT iOutChannel,
                                         T_INT iSignal, T_INT iInChannel);

// Amplitude of the uniform noise of a noise code (values in [-A, A), power
// A^2 / 3), 0 for any other value.
T_FLOAT TovixAlgCoreCommonSigselNoiseAmplitude(T_INT iCode);

#endif
