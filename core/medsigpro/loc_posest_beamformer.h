#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_BEAMFORMER_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_BEAMFORMER_H
// Beamformer of the position estimation: minimum-variance distortionless
// beams w_p = R^-1 a_p / (a_p^T R^-1 a_p) for every potential source p (a_p:
// its lead-field pattern over the M sensors, R the sensors' correlation
// matrix), their outputs over the frame (Np x N), the output level per
// source (standard deviation over the frame, divided by the largest level)
// and the T strongest sources in decreasing order.  Estimate t copies the
// first five values of its source (position, orientation x and y; the
// orientation's z stays 0); its value is the squared deviation of the
// levels over the grid, taken before the chosen source's level is zeroed.
//
// The work runs as a job of the core's job pool: the frame that finds no job
// running copies R and the sensor frame, submits the job and hands out the
// estimates of the last finished job; frames that find it running only
// count (iThreadFrameCounter).  The job writes its own result set, taken
// over whole by the first frame that finds the job done.  Without a pool the
// job runs inside the submission and its results are handed out in the
// same frame (the reference behaviour).  Reset and free wait for a running
// job.
//
// A correlation matrix that is not positive definite (all zero when the
// autocorrelation is off) gives zero weights; all levels 0 are not
// normalised and every value is then 0 (absent).  Reads no configuration
// key.
#include "core/medsigpro/loc_posest_part.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosestBeamformer : tTovixAlgCoreMedsigproLocPosestPart
{
    T_INT iNumPotSrc;                // Np
    T_INT iNumTargets;               // T
    T_FLOAT** ppfLfMatTransp;        // [Np][M] lead-field pattern of source p
    T_FLOAT** ppfPotDip;             // [Np][6]
    T_INT iAcfBufferIdxPrev;         // 0 at init
    T_INT iAcfBufferIdxJob;          // 1 at init: the copy the job reads
    tTovixAlgCoreJob sJob;           // the submitted job (processing thread)
    T_BOOL bJobPending;              // sJob is submitted and not yet taken over
    T_FLOAT*** pppfAcf;              // [2][M][M]
    T_FLOAT** ppfAcfInv;             // [M][M] (job)
    T_FLOAT** ppfChol;               // [M][M] Cholesky factor (job)
    T_FLOAT* pfInStd;                // [Np] output levels (job)
    T_FLOAT** ppfInData;             // [M][N] the sensor frame the job reads
    T_FLOAT** ppfBeamfOut;           // [Np][N] beam outputs (job)
    T_FLOAT** ppfHelp;               // [Np][M] beam weights (job)
    T_FLOAT* pfHelp;                 // [M]
    T_FLOAT* pfTmp;                  // [M]
    T_INT iThreadFrameCounter;       // frames that found the job running
    T_FLOAT** ppfSrcEstJob;          // [T][6] estimates the job writes
    T_FLOAT* pfSrcValJob;            // [T]
    T_FLOAT** ppfSrcEst;             // [T][6] estimates handed out
    T_FLOAT* pfSrcVal;               // [T]
} tTovixAlgCoreMedsigproLocPosestBeamformer;

// Key "Beamf"; no parameter set.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestBeamformerGetType();

// ppfLfMat [M][Np] (one row per sensor) and ppfPotSrc [Np][6] are copied.
tTovixAlgCoreMedsigproLocPosestBeamformer* TovixAlgCoreMedsigproLocPosestBeamformerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, T_INT iNumSensors, T_INT iNumPotSrc,
    T_INT iNumTargets);
// ppfSensors [M][N], ppfRxx [M][M] -> ppfEst [T][6], pfVal [T].
void TovixAlgCoreMedsigproLocPosestBeamformerProcess(tTovixAlgCoreMedsigproLocPosestBeamformer* ps,
                                                     T_FLOAT** ppfSensors, T_FLOAT** ppfRxx, T_FLOAT** ppfEst,
                                                     T_FLOAT* pfVal);
// The job (context: the beamformer, argument: the correlation buffer).
void TovixAlgCoreMedsigproLocPosestBeamformerJob(void* pvBeamformer, int iBuffer);
// Waits for a running job, then clears the job bookkeeping.  0.
int TovixAlgCoreMedsigproLocPosestBeamformerReset(tTovixAlgCoreMedsigproLocPosestBeamformer* ps);
int TovixAlgCoreMedsigproLocPosestBeamformerFree(tTovixAlgCoreMedsigproLocPosestBeamformer* ps);

// The beams' output: Y (Np x N) = W (Np x M) X (M x N), every sum in
// increasing m.
void TovixAlgCoreMedsigproLocPosestBeamformerProduct(T_FLOAT** ppfW, T_FLOAT** ppfX, T_FLOAT** ppfY, T_INT iNumPotSrc,
                                                     T_INT iNumSensors, T_INT iFrameshift);

#endif
