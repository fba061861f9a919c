#ifndef TOVIX_CORE_SPEECHENH_SPEECHENH_H
#define TOVIX_CORE_SPEECHENH_SPEECHENH_H
// Speech-enhancement top: the core's speech-enhancement family.  Once per
// main frame it selects the input channels of each of its four families
// (in-car communication, breathing mask, public-address system, event
// detection), converts them to the family's own rate and frame shift, runs
// the family on complete family frames, converts the family's outputs back
// and adds them into its loudspeaker, phone and recognizer outputs.
//
// A family runs at the main rate divided by a whole number (its call ratio),
// on frames that span that many main frames; between its calls its output
// blocks hold its last frame.  "speechenh.ini" switches the families and
// holds the fourteen signal selections ("ReferenceToIcc...",
// "SigSelIccToOutputs..." and so on).  Of the families the in-car
// communication, the breathing mask, the public-address system and event
// detection are built.  Event
// detection runs on complete event-detection frames, like the other families
// (a frame spanning several main frames is processed once).
//
// Ownership: the module owns every selection, converter, buffer and family;
// parameter objects and tabs only point into it.  Threads: init and free on
// the start-up and shut-down jobs, process and reset on the processing
// thread.  The six selection switches, bActive and the families' bActive are
// read once per frame (tabs store them with relaxed atomics).  Process
// allocates, locks and logs nothing.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/pas/pas.h"

// Kept light: the core's own headers include this one.  The families,
// selections and converters have their own headers.
struct tTovixAlgCoreDeviceparameters;
struct tTovixAlgCoreSpeechenhIcc;
struct tTovixAlgCoreSpeechenhBreathmask;
struct tTovixAlgCoreSpeechenhEventdetect;  // core/speechenh/eventdetect/eventdetect.h
struct tTovixAlgCoreCommonSigsel;
struct tTovixAlgCoreCommonSampleratecon;


typedef struct tTovixAlgCoreSpeechenh
{
    T_BOOL bActive;  // "SpeechEnhancementActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreMemManagement* psMemManagementSigsel;
    tTovixAlgCoreMemManagement* psMemManagementSampleratecon;
    tTovixAlgCoreProfiler* psProfiler;
    // Family enables, fixed at init.
    T_BOOL bIccEnabled;
    T_BOOL bBreathmaskEnabled;
    T_BOOL bPasEnabled;
    T_BOOL bEventdetectEnabled;
    // Path flags: the selection of the path exists and may be used.
    T_BOOL bSigselReferenceToIcc;
    T_BOOL bSigselMicToIcc;
    T_BOOL bSigselPhoneToIcc;
    T_BOOL bSigselMicToBreathmask;
    T_BOOL bSigselRadioToBreathmask;
    T_BOOL bSigselTtsToBreathmask;
    T_BOOL bSigselMicToPas;
    T_BOOL bSigselMicToEvtDet;
    T_BOOL bSigselIccToOutputs;
    T_BOOL bSigselBreathmaskToRadio;
    T_BOOL bSigselBreathmaskToRecognizer;
    T_BOOL bSigselBreathmaskToLsp;
    T_BOOL bSigselPasToLsp;
    T_BOOL bSigselEventToOut;
    // Converter flags: the converter is created and consulted.
    T_BOOL bSrcIcc;
    T_BOOL bSrcBreathmask;
    T_BOOL bSrcBreathmaskTts;
    T_BOOL bSrcPas;
    T_BOOL bSrcEventdetectIn;
    T_BOOL bSrcEventdetectOut;
    // Selection switches (tabs): off means default routing (the ICC outputs
    // then reach no output at all).
    T_BOOL bSigselIccInOn;
    T_BOOL bSigselIccOutOn;
    T_BOOL bSigselBreathmaskInOn;
    T_BOOL bSigselBreathmaskOutOn;
    T_BOOL bSigselPasInOn;
    T_BOOL bSigselPasOutOn;
    // Rates (Hz) and frame shifts (samples): main, then per family.
    T_FLOAT fSampleRate;
    T_FLOAT fIccSampleRate;
    T_FLOAT fBreathmaskSampleRate;
    T_FLOAT fBreathmaskTtsSampleRate;
    T_FLOAT fPasSampleRate;
    T_FLOAT fEventdetectSampleRate;
    T_INT iFrameshift;
    T_INT iIccFrameshift;
    T_INT iBreathmaskFrameshift;
    T_INT iBreathmaskTtsFrameshift;
    T_INT iPasFrameshift;
    T_INT iEventdetectFrameshift;
    // Main counts, given by the core.
    T_INT iNumMicIn;
    T_INT iNumPhoneIn;
    T_INT iNumTtsIn;
    T_INT iNumReferenceIn;
    T_INT iNumLspOut;
    T_INT iNumPhoneOut;
    T_INT iNumRecognizerOut;
    // Family counts, read back after each family's init (0 when absent).
    T_INT iNumIccReferenceIn;
    T_INT iNumIccMicIn;
    T_INT iNumIccPhoneIn;
    T_INT iNumBreathmaskMicIn;
    T_INT iNumBreathmaskRadioIn;
    T_INT iNumBreathmaskTtsIn;
    T_INT iNumPasMicIn;
    T_INT iNumEventdetectMicIn;
    T_INT piNumIccOut[4];  // loudspeaker, phone, recognizer, phone loudspeaker
    T_INT iNumBreathmaskLspOut;
    T_INT iNumBreathmaskRadioOut;
    T_INT iNumBreathmaskRecognizerOut;
    T_INT iNumPasLspOut;
    T_INT iNumEventdetectOut;
    // Frame buffers [rows][samples] with their row groups.
    T_FLOAT** ppfAllSelectedToIcc;
    T_FLOAT** ppfReferenceSelectedToIcc;
    T_FLOAT** ppfMicSelectedToIcc;
    T_FLOAT** ppfPhoneSelectedToIcc;
    T_FLOAT** ppfAllSelectedToBreathmask;
    T_FLOAT** ppfMicSelectedToBreathmask;
    T_FLOAT** ppfRadioSelectedToBreathmask;
    T_FLOAT** ppfTtsSelectedToBreathmask;
    T_FLOAT** ppfMicSelectedToPas;
    T_FLOAT** ppfMicSelectedToEventdetect;
    T_FLOAT** ppfAllConvertedToIcc;
    T_FLOAT** ppfReferenceConvertedToIcc;
    T_FLOAT** ppfMicConvertedToIcc;
    T_FLOAT** ppfPhoneConvertedToIcc;
    T_FLOAT** ppfAllConvertedToBreathmask;
    T_FLOAT** ppfMicConvertedToBreathmask;
    T_FLOAT** ppfRadioConvertedToBreathmask;
    T_FLOAT** ppfTtsConvertedToBreathmask;
    T_FLOAT** ppfMicConvertedToPas;
    T_FLOAT** ppfMicConvertedToEventdetect;
    T_FLOAT** ppfAllIcc;
    T_FLOAT** ppfIccToLsp;
    T_FLOAT** ppfIccToPhone;
    T_FLOAT** ppfIccToRecognizer;
    T_FLOAT** ppfIccToPhoneLsp;
    T_FLOAT** ppfAllBreathmask;
    T_FLOAT** ppfBreathmaskToLsp;
    T_FLOAT** ppfBreathmaskToRadio;
    T_FLOAT** ppfBreathmaskToRecognizer;
    T_FLOAT** ppfPasToLsp;
    T_FLOAT** ppfEventdetectToOutput;
    T_FLOAT** ppfAllIccConverted;
    T_FLOAT** ppfIccConvertedToLsp;
    T_FLOAT** ppfIccConvertedToPhone;
    T_FLOAT** ppfIccConvertedToRecognizer;
    T_FLOAT** ppfIccConvertedToPhoneLsp;
    T_FLOAT** ppfAllBreathmaskConverted;
    T_FLOAT** ppfBreathmaskConvertedToLsp;
    T_FLOAT** ppfBreathmaskConvertedToRadio;
    T_FLOAT** ppfBreathmaskConvertedToRecognizer;
    T_FLOAT** ppfPasConvertedToLsp;
    T_FLOAT** ppfEventdetectConvertedToOutput;
    // Families.
    tTovixAlgCoreSpeechenhIcc* psIcc;
    tTovixAlgCoreSpeechenhPas* psPas;
    tTovixAlgCoreSpeechenhBreathmask* psBreathmask;
    tTovixAlgCoreSpeechenhEventdetect* psEventdetect;
    // Signal selections, one per path flag.
    tTovixAlgCoreCommonSigsel* psSigselReferenceToIcc;
    tTovixAlgCoreCommonSigsel* psSigselMicToIcc;
    tTovixAlgCoreCommonSigsel* psSigselPhoneToIcc;
    tTovixAlgCoreCommonSigsel* psSigselMicToBreathmask;
    tTovixAlgCoreCommonSigsel* psSigselRadioToBreathmask;
    tTovixAlgCoreCommonSigsel* psSigselTtsToBreathmask;
    tTovixAlgCoreCommonSigsel* psSigselMicToPas;
    tTovixAlgCoreCommonSigsel* psSigselMicToEvtDet;
    tTovixAlgCoreCommonSigsel* psSigselIccToOutputs;
    tTovixAlgCoreCommonSigsel* psSigselBreathmaskToLsp;
    tTovixAlgCoreCommonSigsel* psSigselBreathmaskToRadio;
    tTovixAlgCoreCommonSigsel* psSigselBreathmaskToRecognizer;
    tTovixAlgCoreCommonSigsel* psSigselPasToLsp;
    tTovixAlgCoreCommonSigsel* psSigselEventToOut;
    // Conversion state: the call ratio is the number of main frames per
    // family frame, the sub-frame length the family-rate samples one main
    // frame contributes, the call phase the slot of the current main frame.
    tTovixAlgCoreCommonSampleratecon* psSrcIcc;
    T_INT iIccCallRatio;
    T_INT iIccSubFrameLength;
    T_INT iIccCallPhase;
    tTovixAlgCoreCommonSampleratecon* psSrcBreathmask;
    tTovixAlgCoreCommonSampleratecon* psSrcBreathmaskTts;
    T_INT iBreathmaskCallRatio;
    T_INT iBreathmaskSubFrameLength;
    T_INT iBreathmaskCallPhase;
    T_INT iBreathmaskTtsCallRatio;
    T_INT iBreathmaskTtsSubFrameLength;
    T_INT iBreathmaskTtsCallPhase;
    tTovixAlgCoreCommonSampleratecon* psSrcPas;
    T_INT iPasCallRatio;
    T_INT iPasSubFrameLength;
    T_INT iPasCallPhase;
    tTovixAlgCoreCommonSampleratecon* psSrcEventdetectIn;
    tTovixAlgCoreCommonSampleratecon* psSrcEventdetectOut;
    T_INT iEventdetectCallRatio;
    T_INT iEventdetectSubFrameLength;
    T_INT iEventdetectCallPhase;
} tTovixAlgCoreSpeechenh;

// Parameter tables of the top module (for writers and tests).
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhGetType();

// Call ratio and sub-frame length of a family with frame shift iFamilyFrameshift
// at fFamilyRate under the main frame shift and rate (products in single
// precision).  0, or -1 when the family frame does not span a whole number of
// main frames at a whole-number rate divisor (ratio and length untouched).
int TovixAlgCoreSpeechenhCallRatio(T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFamilyFrameshift,
                                   T_FLOAT fFamilyRate, T_INT* piCallRatio, T_INT* piSubFrameLength);

// The core passes its "Algcore" context and profiler and the counts of
// parameters.ini; the device parameters are not used.  Null on failure
// (after the level-3 message of what failed).
tTovixAlgCoreSpeechenh* TovixAlgCoreSpeechenhInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                                  tTovixAlgCoreDeviceparameters* psDeviceparameters, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumPhoneIn,
                                                  T_INT iNumTtsIn, T_INT iNumReferenceIn, T_INT iNumLspOut,
                                                  T_INT iNumPhoneOut, T_INT iNumRecognizerOut);
// Every signal [channels][iFrameshift]; the three outputs are written.
void TovixAlgCoreSpeechenhProcess(tTovixAlgCoreSpeechenh* ps, T_FLOAT** ppfMic, T_FLOAT** ppfPhoneIn, T_FLOAT** ppfTtsIn,
                                  T_FLOAT** ppfReference, T_FLOAT** ppfLspOut, T_FLOAT** ppfPhoneOut,
                                  T_FLOAT** ppfRecognizerOut);
// 0, or the first non-zero code of a family or converter reset.
int TovixAlgCoreSpeechenhReset(tTovixAlgCoreSpeechenh* ps);
// The result of the final module deinit.
int TovixAlgCoreSpeechenhFree(tTovixAlgCoreSpeechenh* ps);

#endif
