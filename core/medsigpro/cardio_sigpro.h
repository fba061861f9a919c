#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_SIGPRO_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_SIGPRO_H
// Cardiology signal processing container (key "CardSigPro", long name
// "Cardiology signal processing"): each frame the pre-processing cleans the
// enhanced medical input into ppfPreproMedical, then the feature extraction
// (key "CardSigProFeatExt") and the HTML report (key "Rep") work on that
// buffer, in this order, so the report sees the RR intervals the feature
// extraction found in the same frame.  Without the pre-processing the buffer
// stays zero (the input is not copied).
//
// Configuration "medsigpro_cardio.ini", read once at init behind the
// container's key: "bActive", "bPreprocessingEnabled",
// "bFeatureextractionEnabled", "bReportEnabled" (all false by default).
//
// A child whose init fails has its switch cleared with a level-3 message
// (the later children are still created), so that process, reset and free
// never meet a missing child.  The report takes the RR-duration histogram of
// the feature extraction's R-wave analysis; without one it runs without RR
// statistics (its warning).
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_report.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCardioSigpro
{
    T_BOOL bActive;                    // set by the cardiology module after init
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bPreprocessingEnabled;
    T_BOOL bFeatureextractionEnabled;
    T_BOOL bReportEnabled;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMedIn;
    T_INT iNumMedOut;                  // kept for the tabs
    T_INT iNumEcgChannelsIn;           // = iNumMedIn
    T_INT iNumMeChannelsIn;            // = iNumMedIn
    T_FLOAT** ppfPreproMedical;        // [iNumMedIn][iFrameshift]
    tTovixAlgCoreCardioPrepro* psPrepro;
    tTovixAlgCoreCardioFeatureextraction* psFeatureextraction;
    tTovixAlgCoreCardioReport* psReport;
} tTovixAlgCoreCardioSigpro;

// Key "CardSigPro", its array and its four keys.
const tTovixAlgCoreModuleType* TovixAlgCoreCardioSigproGetType();

tTovixAlgCoreCardioSigpro* TovixAlgCoreCardioSigproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumMedIn, T_INT iNumMedOut);
// ppfMedIn [iNumMedIn][iFrameshift].
void TovixAlgCoreCardioSigproProcess(tTovixAlgCoreCardioSigpro* ps, T_FLOAT** ppfMedIn);
int TovixAlgCoreCardioSigproReset(tTovixAlgCoreCardioSigpro* ps);
int TovixAlgCoreCardioSigproFree(tTovixAlgCoreCardioSigpro* ps);

#endif
