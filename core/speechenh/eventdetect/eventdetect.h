#ifndef TOVIX_CORE_SPEECHENH_EVENTDETECT_EVENTDETECT_H
#define TOVIX_CORE_SPEECHENH_EVENTDETECT_EVENTDETECT_H
// Event detection, a family of the speech-enhancement top: a fixed chain of
// optional stages around the siren detection,
//   input selection ("SirenIn") -> rate conversion to the siren rate ->
//   siren detection -> rate conversion back -> output selection ("SirenOut"),
// each bridged by a copy (or zeros) when it is not built or not active.
//
// "eventdetect.ini" (no prefix): "bSirenEnabled", "fEventdetectSampleRate",
// "iEventdetectFrameshift", "bSignalselSirenInputEnabled",
// "bSignalselSirenOutputEnabled", "bSamplerateconSirenInEnabled",
// "bSamplerateconSirenOutEnabled", "iNumSirenInput", "iNumSirenOutput" and,
// with the siren detection, "fSampleRateSiren", "iFrameshiftSiren",
// "iNumInputToSiren", "iNumSirenToOutput"; the selections read their keys
// with the prefixes "SirenIn" and "SirenOut".  Counts, frame shifts and rates
// that cannot size a buffer (negative, or above 64 channels or 16384
// samples) are refused (level 3, init fails).
//
// The siren detection is built for the siren side's frame length (the input
// converter's output length when that converter exists).  Bypass copies
// between rows of different lengths copy the shorter length and zero the
// rest.  Threads: init, reset and free on the start-up and shut-down jobs,
// process on the processing thread; the stages' bActive bytes are written
// by the overview page and read once per frame.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhEventdetectSiren;
struct tTovixAlgCoreCommonSigsel;
struct tTovixAlgCoreCommonSamplerateconV2;

typedef struct tTovixAlgCoreSpeechenhEventdetect
{
    T_BOOL bActive;
    T_BOOL bSirenEnabled;
    T_BOOL bSignalselSirenInputEnabled;
    T_BOOL bSignalselSirenOutputEnabled;
    T_BOOL bSamplerateconSirenInEnabled;
    T_BOOL bSamplerateconSirenOutEnabled;
    T_FLOAT fEventdetectSampleRate;
    T_FLOAT fSampleRateSiren;
    T_INT iEventdetectFrameshift;
    T_INT iFrameshiftSiren;
    T_INT iNumSirenInput;
    T_INT iNumSirenOutput;
    T_INT iNumInputToSiren;
    T_INT iNumSirenToOutput;
    T_FLOAT** ppfInputSelectToSiren;      // [iNumInputToSiren][iEventdetectFrameshift]
    T_FLOAT** ppfInputConvertedToSiren;   // [iNumInputToSiren][iFrameshiftSiren]
    T_FLOAT** ppfSirenToOutput;           // [iNumSirenToOutput][iFrameshiftSiren]
    T_FLOAT** ppfSirenConvertedToOutput;  // [iNumSirenToOutput][iOutputRowLength]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreSpeechenhEventdetectSiren* psSiren;
    struct tTovixAlgCoreCommonSigsel* psSigselSirenIn;
    struct tTovixAlgCoreCommonSigsel* psSigselSirenOut;
    struct tTovixAlgCoreCommonSamplerateconV2* psSamplerateconSirenIn;
    struct tTovixAlgCoreCommonSamplerateconV2* psSamplerateconSirenOut;
    // Row length of ppfSirenConvertedToOutput: the event-detection frame
    // shift, or the output converter's longest output when that is longer.
    T_INT iOutputRowLength;
    // Valid samples in the rows of ppfSirenToOutput (the siren side's last
    // frame).
    T_INT iSirenCount;
    // "iFrameshiftSiren" as the file gave it (before the input converter set
    // the siren side's length), for the writer.
    T_INT iFrameshiftSirenSetting;
} tTovixAlgCoreSpeechenhEventdetect;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhEventdetectGetType();
// The module's switch as its file is written (no init reads it).
const struct tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhEventdetectShownSwitchTable();

tTovixAlgCoreSpeechenhEventdetect* TovixAlgCoreSpeechenhEventdetectInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                        T_INT iNumInput, T_INT iNumOutput);
// ppfIn [iNumSirenInput][iEventdetectFrameshift], ppfOut
// [iNumSirenOutput][iEventdetectFrameshift].
void TovixAlgCoreSpeechenhEventdetectProcess(tTovixAlgCoreSpeechenhEventdetect* ps, T_FLOAT** ppfIn,
                                             T_FLOAT** ppfOut);
int TovixAlgCoreSpeechenhEventdetectReset(tTovixAlgCoreSpeechenhEventdetect* ps);
int TovixAlgCoreSpeechenhEventdetectFree(tTovixAlgCoreSpeechenhEventdetect* ps);

// The frame check of the input converter (single precision): 0 when a
// siren frame of iFrameshiftSiren samples at fSampleRateSiren lasts a whole
// number (0 included) of event-detection frames, else -1.
int TovixAlgCoreSpeechenhEventdetectFrameCheck(T_INT iEventdetectFrameshift, T_FLOAT fEventdetectSampleRate,
                                               T_INT iFrameshiftSiren, T_FLOAT fSampleRateSiren);

#endif
