#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_FEATUREEXTRACTION_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_FEATUREEXTRACTION_H
// Cardio feature extraction (long name "Feature extraction"): picks the 12 ME
// channels and the one ECG channel out of the pre-processed signal through
// two signal selections (K + "MeSigsel", K + "RwaveSigsel") and drives, in
// this order, the R-wave detection (key K) on the ECG channel, the ME
// averaging (K + "Mcgaveraging") on the ME channels, the delayed ECG and the
// markers, and the R-wave analysis (K + "rwavealysis") on the markers.
//
// Configuration "medsigpro_cardio.ini": the five presence switches behind
// K.  A child whose init fails has its switch cleared (level-3 message), no
// later child is created and the init returns null.  A child paused by its
// bActive leaves the buffers it would write as they are.
#include "core/common/sigsel.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_rwavdet.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCardioFeatureextraction
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumEcgChannels;            // 1
    T_INT iNumEcgChannelsIn;
    T_INT iNumMeChannels;             // 12
    T_INT iNumMeChannelsIn;
    T_BOOL bEcgsigselEnabled;
    T_BOOL bMeSigselEnabled;
    T_INT iAveragedBufferLength;      // the averaging's A, 0 without it
    T_BOOL bEcgrwavdetEnabled;
    T_BOOL bRwaveanalysis;
    T_BOOL bMeaveragingEnabled;
    T_FLOAT** ppfMeRows;              // view: the first ME rows of ppfSamplerateIn
    T_FLOAT** ppfMePreproOut;         // [ME][F]
    T_FLOAT** ppfEcgRows;             // view: the ECG row of ppfSamplerateIn
    T_FLOAT** ppfEcgrwavdetEcgOut;    // [EC][F]
    T_FLOAT** ppfEcgrwavdetRWaveOut;  // [EC][F]
    T_FLOAT** ppfSamplerateIn;        // [ME + EC][F]
    T_FLOAT** ppfAveragedBuffer;      // [ME][A]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonSigsel* psRwaveSigsel;
    tTovixAlgCoreCommonSigsel* psMeSigsel;
    tTovixAlgCoreCardioRwavdet* psRwavdet;
    tTovixAlgCoreCardioAveraging* psAveraging;
    tTovixAlgCoreCardioRwaveanalysis* psRwaveanalysis;
    // Signal tables handed to the selections (inputs set per frame).
    T_FLOAT** apppfMeSelIn[1];
    T_FLOAT** apppfMeSelOut[1];
    T_FLOAT** apppfEcgSelIn[2];
    T_FLOAT** apppfEcgSelOut[1];
} tTovixAlgCoreCardioFeatureextraction;

const tTovixAlgCoreModuleType* TovixAlgCoreCardioFeatureextractionGetType();

tTovixAlgCoreCardioFeatureextraction* TovixAlgCoreCardioFeatureextractionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMeChannelsIn, T_INT iNumEcgChannelsIn);
// ppfMeIn [ME in][F], ppfEcgIn [ECG in][F].
void TovixAlgCoreCardioFeatureextractionProcess(tTovixAlgCoreCardioFeatureextraction* ps, T_FLOAT** ppfMeIn,
                                                T_FLOAT** ppfEcgIn);
int TovixAlgCoreCardioFeatureextractionReset(tTovixAlgCoreCardioFeatureextraction* ps);
int TovixAlgCoreCardioFeatureextractionFree(tTovixAlgCoreCardioFeatureextraction* ps);

#endif
