#ifndef TOVIX_CORE_UWSIGPRO_SONAR_CCA_H
#define TOVIX_CORE_UWSIGPRO_SONAR_CCA_H
// Connected-component analysis of one ping's detection map: the 8-connected
// regions of set cells are labelled in a single pass (rows = beams, columns =
// range cells), each keeps its size, peak and bounding box, and every region
// becomes one contact record at its peak, newest region first.
//
// Maps: the amplitude map is [range cell][beam], the detection map
// [beam][range cell].  Regions come from a pool of R·C/4 records and pixels
// from a matrix of R × C records, both allocated at init: process allocates
// nothing.  When a pass needs more regions than the pool holds, further
// regions are not created (those cells stay unlabelled) and this is reported
// once (again only after a reset).
//
// The contact-generation tab writes bCcaActive, bSpeedFilter, bClutterFilter,
// fSpeedMin and fSpeedMax while the sonar runs (shared fields, read once per
// call).
#include <cstdint>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/sonar/contacts.h"

struct tTovixAlgCoreSonarCcaRegion;

typedef struct tTovixAlgCoreSonarCcaPixel
{
    struct tTovixAlgCoreSonarCcaPixel* psNext;      // next pixel of the same region
    struct tTovixAlgCoreSonarCcaRegion* psRegion;   // owning region; null: not set (or not labelled)
} tTovixAlgCoreSonarCcaPixel;

typedef struct tTovixAlgCoreSonarCcaRegion
{
    tTovixAlgCoreSonarCcaPixel* psFirstPixel;
    tTovixAlgCoreSonarCcaPixel* psLastPixel;
    struct tTovixAlgCoreSonarCcaRegion* psPrev;  // region list (newest first)
    struct tTovixAlgCoreSonarCcaRegion* psNext;
    T_FLOAT fCount;      // pixels
    T_FLOAT fPeakRange;  // range cell of the peak
    T_FLOAT fPeakBeam;   // beam of the peak
    T_FLOAT fPeakValue;
    uint32_t iMinRange, iMaxRange, iMinBeam, iMaxBeam;
} tTovixAlgCoreSonarCcaRegion;

enum
{
    TOVIX_SONAR_CCA_REGION_FLOATS = 8  // per region in the region list output
};

typedef struct tTovixAlgCoreSonarCca
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_BOOL bCcaAvailable;
    T_BOOL bCcaActive;      // tab: "CCA active:"
    T_BOOL bSpeedFilter;    // tab: "Speed filter active:"
    T_BOOL bClutterFilter;  // tab: clutter filter switch
    T_FLOAT fClutterSpeedMin, fClutterSpeedMax;  // m/s
    T_FLOAT fSpeedMin, fSpeedMax;                // m/s, wanted contacts
    T_BOOL bDopplerDataUsage;                    // both filters act only when set
    T_FLOAT fDetectionTime;                      // s, two-way (kept)
    T_INT iNumSimulatedTargets;
    T_INT iMaxContacts;
    T_INT iNumRows;  // R: beams
    T_INT iNumCols;  // C: range cells
    T_FLOAT fFanWidth;           // degrees
    T_FLOAT fAngularResolution;  // degrees
    T_FLOAT fRangeCellLength;    // m, the two-way path of one range cell as sampled (see below)
    tTovixAlgCoreSonarCcaPixel** ppSLabelsCCLLabels;  // [R][C]
    tTovixAlgCoreSonarCcaRegion* psRegionBuffer;      // [R·C/4]
    T_INT iRegionPoolSize;
    T_INT iRegionPoolFill;
    T_BOOL bPoolFullReported;
    T_INT iNumRegionsRefused;  // in the last pass
    tTovixAlgCoreSonarCcaRegion* psRegionList;  // newest region
} tTovixAlgCoreSonarCca;

// The range-cell length that the contact ranges use: the samples one cell
// really covers (nearest(fs/c·L)) times c/fs, not the configured length.
T_FLOAT TovixAlgCoreSonarCcaEffectiveCellLength(T_INT iRangeCellSamples, T_FLOAT fSoundVelocity,
                                                T_FLOAT fSampleRate);

// fRangeCellLength: as TovixAlgCoreSonarCcaEffectiveCellLength gives it.
// Null on failure (what was made is freed).
tTovixAlgCoreSonarCca* TovixAlgCoreSonarCcaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, T_FLOAT fDetectionTime, T_INT iMaxContacts,
                                                T_INT iNumCols, T_INT iNumRows, T_FLOAT fFanWidth,
                                                T_FLOAT fAngularResolution, T_INT iNumSimulatedTargets,
                                                T_BOOL bDopplerDataUsage, T_FLOAT fRangeCellLength);

// ppfAmplitude [C][R], ppbDetection [R][C]; psContacts has room for
// iMaxContacts; pfRegions room for R·C/4 regions of eight floats (peak range,
// peak beam, count, peak value, min range, max range, min beam, max beam).
// With bCcaActive off *piNumContacts and the records stay as they were.
void TovixAlgCoreSonarCcaProcess(tTovixAlgCoreSonarCca* ps, T_INT iSignalType,
                                 tTovixAlgCoreSonarContactData* psContacts, const T_FLOAT* const* ppfAmplitude,
                                 const T_BOOL* const* ppbDetection, T_INT* piNumContacts, T_FLOAT* pfRegions,
                                 T_INT* piNumSimulatedTargets, T_FLOAT* pfReserved);

// The speed filters as one ping uses them (the tab's shared fields read
// once; both filters off without Doppler data).
typedef struct tTovixAlgCoreSonarCcaSpeedFilters
{
    T_BOOL bSpeed, bClutter;
    T_FLOAT fSpeedMin, fSpeedMax;
    T_FLOAT fClutterSpeedMin, fClutterSpeedMax;
} tTovixAlgCoreSonarCcaSpeedFilters;

tTovixAlgCoreSonarCcaSpeedFilters TovixAlgCoreSonarCcaLoadSpeedFilters(const tTovixAlgCoreSonarCca* ps);
// 1 when a contact of this radial speed (m/s) is marked as filtered out:
// outside [fSpeedMin, fSpeedMax] with the speed filter, strictly inside
// (fClutterSpeedMin, fClutterSpeedMax) with the clutter filter.
T_BOOL TovixAlgCoreSonarCcaFilteredOut(const tTovixAlgCoreSonarCcaSpeedFilters* psFilters, T_FLOAT fSpeed);

// No state across pings; re-arms the "pool full" report.  0.
int TovixAlgCoreSonarCcaReset(tTovixAlgCoreSonarCca* ps);
int TovixAlgCoreSonarCcaFree(tTovixAlgCoreSonarCca* ps);

#endif
