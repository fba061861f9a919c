#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_MUSIC_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_MUSIC_H
// MUSIC estimate of the position estimation: the singular value
// decomposition of the sensors' correlation matrix R (M x M) splits it into
// a signal subspace of E dimensions (E excitation signals) and a noise
// subspace spanned by the remaining M - E left singular vectors S; with the
// projector P = S S^T every potential source p scores 1 / (a_p^T P a_p)
// (a_p its lead-field pattern, unnormalised; the form summed as |S^T a_p|^2,
// which rounding cannot make negative; score 0 where the form is 0 or not
// finite), divided by the largest score.  The E best sources are the
// estimates (first five values of the source's row; the orientation's z
// stays 0); estimate e's value is the mean score after the scores of the
// earlier estimates were set to 0, squared when handed out.  The scores
// summed over the third axis and the orientations give the xy, xz and yz
// maps (each divided by its largest cell) for display.
//
// Decomposition, scores and maps run as a job of the core's job pool, with
// the same hand-over as the beamformer: the frame that finds no job running
// copies R into the second buffer, submits the job and hands out the set of
// the last finished job; frames that find it running only count.  Without
// a pool the job runs inside the submission (reference behaviour).  Reset
// and free wait for a running job.  An all-zero correlation matrix scores
// no source; all scores 0 (or a map whose cells are all 0) are left
// unnormalised, and the values are then 0 (absent).
//
// Needs E < M (a noise subspace); the frame creates it only then.  Reads no
// configuration key.
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosestMusic
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iRxxBufferIdxPrev;         // 0 at init
    T_INT iRxxBufferIdxJob;          // 1 at init: the copy the job decomposes
    tTovixAlgCoreJob sJob;           // the submitted job (processing thread)
    T_BOOL bJobPending;              // sJob is submitted and not yet taken over
    T_INT iNumSensors;               // M
    T_INT iNumPotSrc;                // Np
    T_INT iNumExcSignals;            // E
    T_INT iMaxSvdIterations;         // 30
    T_INT iResPointsX, iResPointsY, iResPointsZ;
    T_FLOAT** ppfLfMat;              // [M][Np]
    T_FLOAT** ppfPotDip;             // [Np][6]
    T_FLOAT*** pppfRxx;              // [2][M][M]; the job's copy becomes U
    T_FLOAT** ppfV;                  // [M][M] right singular vectors
    T_FLOAT** ppfS;                  // [M][M - E] noise-subspace basis
    T_FLOAT** ppfP;                  // [M][M] projector onto the noise subspace
    T_FLOAT* pfW;                    // [M] singular values
    T_FLOAT* pfTmpSvd1;              // [M]
    T_FLOAT* pfTmpSvd2;              // [M]
    T_FLOAT* pfHelp;                 // [M]
    T_FLOAT* pfHelp2;                // [M]
    T_FLOAT* pfMusicVal;             // [Np] scores
    T_FLOAT** ppfDipValXY;           // [Rx][Ry]
    T_FLOAT** ppfDipValXZ;           // [Rx][Rz]
    T_FLOAT** ppfDipValYZ;           // [Ry][Rz]
    T_FLOAT** ppfSrcEstJob;          // [E][6] estimates the job writes
    T_FLOAT* pfSrcValJob;            // [E] mean scores the job writes
    T_FLOAT** ppfSrcEst;             // [E][6] estimates of the last finished job
    T_FLOAT* pfSrcVal;               // [E]
    T_INT iThreadFrameCounter;       // frames that found the job running
} tTovixAlgCoreMedsigproLocPosestMusic;

// Key "Music"; no parameter set.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestMusicGetType();

// ppfLfMat [M][Np] (its first M rows), ppfPotSrc [Np][6] are copied;
// piResPoints [3] the grid's points along x, y, z (Np = 3 Rx Ry Rz).
tTovixAlgCoreMedsigproLocPosestMusic* TovixAlgCoreMedsigproLocPosestMusicInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, const T_INT* piResPoints, T_INT iNumSensors,
    T_INT iNumPotSrc, T_INT iNumExcSignals);
// ppfRxx [M][M] -> ppfEst [E][6], pfVal [E].
void TovixAlgCoreMedsigproLocPosestMusicProcess(tTovixAlgCoreMedsigproLocPosestMusic* ps, T_FLOAT** ppfRxx,
                                                T_FLOAT** ppfEst, T_FLOAT* pfVal);
// The job (context: MUSIC, argument: the correlation buffer).
void TovixAlgCoreMedsigproLocPosestMusicJob(void* pvMusic, int iBuffer);
int TovixAlgCoreMedsigproLocPosestMusicReset(tTovixAlgCoreMedsigproLocPosestMusic* ps);
int TovixAlgCoreMedsigproLocPosestMusicFree(tTovixAlgCoreMedsigproLocPosestMusic* ps);

#endif
