#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_TALKER_ACTIVITY_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_TALKER_ACTIVITY_H
// Talker activity of all seats, embedded in the signal-enhancement top and
// handed by address to the seats and their microphone combinations.  Per-seat
// tables are [row][position] with as many positions per row as the widest
// row has (entries beyond a row's seat count stay zero).
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSigenhTalkerActivity
{
    T_BOOL bVoiceActivityDetected;  // the detection found a talker in the last frame it ran
    T_BOOL bVadActive;              // copy of the detection's bActive (0 without a detection)
    T_INT iNumActiveTalkers;        // seats whose voice flag was set when the frame began
    T_INT*** pppiVoiceActiveSbb;    // [row][seat][subband], written by the seat's adaptation control
    T_INT* piNumActiveTalkersSbb;   // [subband]: active seats per subband; while a seat runs, the others only
    T_INT** ppiVoiceActive;         // [row][seat], written by the seat's adaptation control
} tTovixAlgCoreSpeechenhIccSigenhTalkerActivity;

#endif
