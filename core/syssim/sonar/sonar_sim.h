#ifndef TOVIX_CORE_SYSSIM_SONAR_SONAR_SIM_H
#define TOVIX_CORE_SYSSIM_SONAR_SONAR_SIM_H
// The sonar system simulation: turns what the sonar sends to its projectors
// into what its hydrophones deliver, once per sonar sub-frame of the
// system-simulation top ("SonarSim" in "syssim.ini").
//
// It decides at init which children exist, computes the band of FFT bins
// the channel simulation and the noise generation work in
// (iFirstBin..iLastBin) and runs the children in a fixed order.  Two
// sources of hydrophone signals:
//  - the wave reader plays recorded hydrophone signals (one file per
//    hydrophone, keys "SonarSimWavreader...");
//  - the channel branch: dry-to-wet hardware simulation, channel simulation
//    through the environment (sea, targets) between the positions of the
//    system description, noise, wet-to-dry hardware simulation.
//
// Three consistency rules settle the switches first (each a warning): the
// wave reader wins over the channel simulation; the channel simulation
// needs the environment, the system description and the hardware
// simulation; without it those three are switched off.  The defaults run
// the wave reader alone.  Noise generation adds into the channel's output,
// so without the channel simulation it is refused with a warning.
//
// A child that fails makes init return null after its message; every child
// made so far is freed first, so nothing is left for the leak report.
//
// Threads: init, process, reset and free on the processing thread.  The
// switches are fixed after init; the GUI flips the children's bActive (read
// once per frame).
#include "core/common/wavreader.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/system.h"

// Children of the channel branch (built elsewhere).
struct tTovixAlgCoreSyssimSonarChannelSim;
struct tTovixAlgCoreSyssimSonarNoiseGen;
struct tTovixAlgCoreSyssimSonarHardwareSim;

typedef struct tTovixAlgCoreSyssimSonar
{
    T_BOOL bActive;  // "Active"; read by the parent before each process call
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonWavreader* psWavreader;  // only with bWavereaderEnabled
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment;  // only with bEnvironmentEnabled
    tTovixAlgCoreSyssimSonarSystem* psSystem;  // only with bSystemEnabled
    struct tTovixAlgCoreSyssimSonarChannelSim* psChannelSim;  // only with bChannelsimulationEnabled
    struct tTovixAlgCoreSyssimSonarNoiseGen* psNoiseGen;  // only with bNoisegenerationEnabled
    T_BOOL bWavereaderEnabled;  // default 1
    T_BOOL bChannelsimulationEnabled;  // default 1
    T_BOOL bNoisegenerationEnabled;  // default 0
    T_BOOL bHardwaresimulationEnabled;  // default 1
    T_BOOL bSystemEnabled;  // default 1
    T_BOOL bEnvironmentEnabled;  // default 1
    T_FLOAT fSampleRate;  // Hz, from the parent
    T_INT iFrameshift;  // samples per call, from the parent
    T_INT iFftOrder;  // FFT length in samples ("FFT-order" overrides the parent's)
    T_INT iNumBins;  // iFftOrder / 2 + 1
    T_INT iFirstBin;  // processing band, FFT bins iFirstBin..iLastBin
    T_INT iLastBin;
    T_INT iNumBandBins;  // iLastBin - iFirstBin + 1
    T_FLOAT fProcessingBandwidth;  // Hz, default 40000
    T_FLOAT fCenterFrequency;  // Hz, default 70000
    T_FLOAT fBandwidthOffset;  // percent of the upper band bin, default 10
    T_INT iNumHydrophones;
    T_INT iNumProjectors;
    T_INT iNumTargetSignals;  // rows of ppfTargetSignals (the environment's target capacity)
    T_FLOAT** ppfTargetSignals;  // [iNumTargetSignals][iFrameshift], channel branch only
    T_FLOAT** ppfChanSimIn;  // [iNumProjectors][iFrameshift], channel branch only
    T_FLOAT** ppfChanSimOut;  // [iNumHydrophones][iFrameshift], channel branch only
    struct tTovixAlgCoreSyssimSonarHardwareSim* psHardwareSimWetToDry;
    struct tTovixAlgCoreSyssimSonarHardwareSim* psHardwareSimDryToWet;
    char pcPrefix[TOVIX_TEXT_SIZE];  // the key the parent gives ("SonarSim"): the children's key prefix
} tTovixAlgCoreSyssimSonar;

// Key "Simulation", long name "Simulation"; its parameter table (the keys
// under the parent's key).
const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarGetType();

// psConfig: "syssim.ini" (or null: defaults); pcKey ("SonarSim") names the
// memory context and prefixes every key; pcLongName extends the long name.
tTovixAlgCoreSyssimSonar* TovixAlgCoreSyssimSonarInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                      const char* pcLongName, T_INT iFrameshift, T_INT iFftOrder,
                                                      T_FLOAT fSampleRate, T_INT iNumHydrophones,
                                                      T_INT iNumProjectors);
// ppfHydrophones [iNumHydrophones][iFrameshift] (written), ppfProjectors
// [iNumProjectors][iFrameshift].
void TovixAlgCoreSyssimSonarProcess(tTovixAlgCoreSyssimSonar* ps, T_FLOAT** ppfHydrophones, T_FLOAT** ppfProjectors);
// 0 or the first error of a child.
int TovixAlgCoreSyssimSonarReset(tTovixAlgCoreSyssimSonar* ps);
// 0 or the first error of a child; null accepted.
int TovixAlgCoreSyssimSonarFree(tTovixAlgCoreSyssimSonar* ps);

// The processing band for an FFT of iFftOrder points at fSampleRate (see
// the README): bins k0 = trunc((fc - B/2) / fs * N) (at most iNumBins - 1)
// and k1 = ceil((fc + B/2) / fs * N), widened by o = k1 * offset / 100 bins,
// truncated below and rounded up above, clamped to 0..iNumBins - 1.
void TovixAlgCoreSyssimSonarComputeBand(tTovixAlgCoreSyssimSonar* ps);

#endif
