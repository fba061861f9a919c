#ifndef TOVIX_CORE_UWSIGPRO_SONAR_CFAR_H
#define TOVIX_CORE_UWSIGPRO_SONAR_CFAR_H
// Constant-false-alarm-rate detector of the sonar.  Per ping it squares one
// range-by-beam map of correlation magnitudes (X), estimates every cell's
// background by one of six types, marks X > threshold in a byte detection
// map and writes X / threshold as its output map.
//
//   0 "Spatial VI CFAR"                                   variability-index CFAR along range
//   1 "Monoparam. temporal CFAR"                          recursive mean times a multiplier
//   2 "Biparam. temporal CFAR"                            mean + multiplier times the deviation
//   3 "Fusion of VI CFAR and monoparam. temporal CFAR"    range and azimuth VI with type 1
//   4 "Fusion of VI CFAR and biparam. temporal CFAR"      range and azimuth VI with type 2
//   5 "Ordered statistic CFAR"                            k-th smallest training cell times a multiplier
//
// Float maps are [range cell j][beam b]; the detection map is [b][j].
//
// Window sizes: the guard cells along range are clamped at init so that
// G_r + n < N_r / 2 (a warning names the value used), which keeps a range
// interior and makes the ordered-statistic window fit; the CFAR tab's later
// changes of n and G_r are clamped the same way at the next ping (the sort
// list is allocated for the largest n that fits, so a larger n needs no
// allocation).  A map too short for any window refuses type 5 at init; a
// later switch to type 5 on such a map detects nothing.
//
// The tab fields (n, G_r, G_a, k, type, P_fa, K_VI, K_MR, w, the table
// indices, bClipDisplay, bMakeDisplayData) are shared fields read once per
// ping; a recalculation request is a flag the tab raises after writing the
// values it belongs to.
#include <cstdint>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_SONAR_CFAR_NUM_CANDIDATES = 1998  // multiplier candidates of the searches
};

// The tab's values as one ping read them (once, at its start), the range
// guard cells after the clamp.
typedef struct tTovixAlgCoreSonarCfarPingSettings
{
    T_INT iType;
    T_FLOAT fFalseAlarmRate;
    uint32_t iTrainingsCellsPerWindow, iGuardCellsRange, iGuardCellsAzimuth;
    T_FLOAT fForgettingFactor, fFusionWeight, fVariabilityThreshold, fMeanRatioThreshold;
    T_INT iOsOrder;
    uint32_t iBiFalseAlarmIdx, iBiForgettingIdx;
} tTovixAlgCoreSonarCfarPingSettings;

typedef struct tTovixAlgCoreSonarCfar
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_FLOAT fRangeCellLength;  // m
    uint32_t iNumRangeCells;   // N_r
    uint32_t iNumBeams;        // N_b
    uint32_t iNumTrainingsCells;
    uint32_t iNumTrainingsCellsPerWindow;  // n
    uint32_t iNumGuardCellsRange;          // G_r
    uint32_t iNumGuardCellsAzimuth;        // G_a
    // alpha_2n, alpha_n, K_VI, K_MR, and the last range VI_A, VI_B, MR.
    T_FLOAT afViParams[7];
    // Last decision along range / azimuth: non-variable leading, lagging,
    // same means, and the chosen multiplier (0: alpha_2n, 1: alpha_n).
    T_BOOL bRangeLeadNonVariable, bRangeLagNonVariable, bRangeSameMeans;
    T_INT iRangeMultiplierIdx;
    T_BOOL bAzimuthLeadNonVariable, bAzimuthLagNonVariable, bAzimuthSameMeans;
    T_INT iAzimuthMultiplierIdx;
    T_INT iCfarOsOrder;        // k, 1-based
    T_FLOAT fOsMultiplier;     // alpha_OS
    T_FLOAT fTempMultiplier;   // alpha_T
    T_FLOAT fCfarForgettingFactor;     // dB/s
    T_FLOAT fForgettingFactor;         // beta, linear
    T_FLOAT fStartupForgettingFactor;  // beta_k
    uint32_t iNumStartupPings;
    uint32_t iPingCount;
    uint32_t iNumLearningPings;  // L
    uint32_t iBiFalseAlarmIdx;   // rows: 1e-3, 1e-4, 1e-5
    uint32_t iBiForgettingIdx;   // columns: 0.0625, 0.125, 0.25, 0.5
    T_FLOAT fCfarFalseAlarmRate;
    T_FLOAT fFusionWeight;       // w
    T_FLOAT** ppfThresholdMultiplierBiParam;  // [3][4]
    T_INT iCfarType;
    T_BOOL bRecalcCaMultipliers, bRecalcTempMultiplier, bRecalcLearning, bRecalcOsMultiplier;
    // Display curve.
    T_FLOAT fDispMin, fDisp1, fDisp2, fDispSlope1, fDispSlope2, fDispOffset1, fDispOffset0, fDispE0, fDispLambda;
    T_BOOL bClipDisplay;
    T_BOOL bMakeDisplayData;
    T_FLOAT** ppfSquaredInputData;  // X
    T_FLOAT* pfHelp;
    T_FLOAT** ppfLeadSumRange;    // T_R
    T_FLOAT** ppfLeadSumAzimuth;  // T_A
    T_FLOAT** ppfHelp1;
    T_FLOAT** ppfHelp2;
    T_FLOAT** ppfMeanTempCfar;    // mu
    T_FLOAT** ppfMeanVarCfar;     // sigma^2
    T_FLOAT** ppfMonoTempThresh;  // T_T
    T_FLOAT** ppfFusionThresh;    // T_F
    T_FLOAT* pfSortList;          // [2 n_max]
    T_FLOAT** ppfOsThreshRange;   // T_OS
    // Searches' tables (allocated once so that a request served in a ping
    // allocates nothing).
    T_FLOAT* pfThresholdMultiplierSet;  // [TOVIX_SONAR_CFAR_NUM_CANDIDATES]
    T_FLOAT* pfFalseAlarmTable;         // [TOVIX_SONAR_CFAR_NUM_CANDIDATES]
    uint32_t iMaxTrainingsCellsPerWindow;  // n_max: largest n whose window fits the map
    uint32_t iUsedGuardCellsRange;         // G_r after the clamp, last ping
    uint32_t iUsedTrainingsCellsPerWindow; // n after the clamp, last ping
    uint32_t iCaMultiplierWindow;          // n the CA multipliers were computed for
    T_BOOL bOsRefusedReported;
    T_INT iLastCfarType;
    tTovixAlgCoreSonarCfarPingSettings sLastPing;  // what the last ping used
    uint32_t iHelpLength;  // n at init: length of pfHelp (the tab may change n)  // a change of type restarts the learning
    // The ping in progress, from TovixAlgCoreSonarCfarBegin to its last step:
    // the caller's maps, the phase and the row or beam it goes on from.
    const T_FLOAT* const* ppfStepInput;
    T_FLOAT** ppfStepOutput;
    T_BOOL** ppbStepDetection;
    T_FLOAT** ppfStepDisplay;
    T_INT iStepPhase;
    T_INT iStepCursor;
    T_INT iStepRequests;     // what the ping claimed (recalculations, a change of type)
    uint32_t iStepPingCount; // the ping count the temporal means start from
    T_BOOL bStepDisplay, bStepClip;
} tTovixAlgCoreSonarCfar;

tTovixAlgCoreSonarCfar* TovixAlgCoreSonarCfarInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, T_INT iNumRangeCells, T_INT iNumBeams,
                                                  T_INT iNumTrainingsCells, T_INT iNumGuardCellsRange,
                                                  T_INT iNumGuardCellsAzimuth, T_INT iCfarOsOrder, T_INT iCfarType,
                                                  T_FLOAT fFalseAlarmRate, T_FLOAT fVariabilityThreshold,
                                                  T_FLOAT fMeanRatioThreshold, T_FLOAT fForgettingFactorDbPerS,
                                                  T_FLOAT fRangeCellLength);

// ppfInput, ppfOutput, ppfDisplay [N_r][N_b]; ppbDetection [N_b][N_r].
// Allocates nothing.
//
// The same ping in steps: Begin takes the maps (they must stay until the
// last step) and the tab's values; each Step does a bounded part (a few
// thousand cells) and returns false after the last.  Steps give the results
// of one Process call to the bit; the profiler counts the ping once, with
// the steps' times added.
void TovixAlgCoreSonarCfarBegin(tTovixAlgCoreSonarCfar* ps, const T_FLOAT* const* ppfInput, T_FLOAT** ppfOutput,
                                T_BOOL** ppbDetection, T_FLOAT** ppfDisplay);
bool TovixAlgCoreSonarCfarStep(tTovixAlgCoreSonarCfar* ps);
void TovixAlgCoreSonarCfarProcess(tTovixAlgCoreSonarCfar* ps, const T_FLOAT* const* ppfInput, T_FLOAT** ppfOutput,
                                  T_BOOL** ppbDetection, T_FLOAT** ppfDisplay);
int TovixAlgCoreSonarCfarReset(tTovixAlgCoreSonarCfar* ps);
int TovixAlgCoreSonarCfarFree(tTovixAlgCoreSonarCfar* ps);

// alpha_T for the monoparametric temporal CFAR (fallback 8.5887).
T_FLOAT TovixAlgCoreSonarCfarCalcTemporalMultiplier(tTovixAlgCoreSonarCfar* ps, T_FLOAT fFalseAlarmRate,
                                                    T_FLOAT fForgettingFactor);
// alpha_OS for the k-th of 2n cells, n the module's current window (fallback 12.4694).
T_FLOAT TovixAlgCoreSonarCfarCalcOsMultiplier(tTovixAlgCoreSonarCfar* ps, T_FLOAT fFalseAlarmRate, T_INT iOrder);

// Display curve of one squared value (dB image with contrast enhancement).
T_FLOAT TovixAlgCoreSonarCfarDisplayValue(const tTovixAlgCoreSonarCfar* ps, T_FLOAT fX, uint32_t j, T_BOOL bClip);

#endif
