#ifndef TOVIX_CORE_PAL_RANDOM_H
#define TOVIX_CORE_PAL_RANDOM_H

// The two process-wide pseudo-random generators of the core.
//
// Uniform: a 32-bit linear congruential generator (state 1 at program start)
// for single values, noise vectors and white-noise spectra.  Normal: a
// 128-layer Ziggurat on a 32-bit shift-register generator, ready on its first
// use.  Both repeat the same sequences for the same order of calls; their
// states carry no lock, so draws from several threads interleave in one
// sequence (module init, which draws most, runs on one thread at a time).
// Nothing here allocates.

#include <cstdint>

#include "core/runtime/types.h"

// One uniform step; x / 2^32 in [0, 1).
T_FLOAT TovixPalGetRandomUniform();
// Each element (x / 2^31 - 1) * fAmplitude from one step; count <= 0 does nothing.
void TovixPalSet1DFloatToRandomUniform(int iCount, T_FLOAT* pfVector, T_FLOAT fAmplitude);
// re from one step scaled by fA, im from the next scaled by fB.
void TovixPalSet1DComplexToRandomUniform(int iCount, tTovixAlgCoreComplex* pcVector, T_FLOAT fA, T_FLOAT fB);
// Uniform noise of +-1e-10 in both parts (keeps later logarithms finite).
void TovixPalSet1DComplexToTinyNoise(tTovixAlgCoreComplex* pcVector, int iCount);
// One-sided white-noise spectrum of iCount bins (a real FFT's bins) with
// power fA^2 per bin when fA = fB; count <= 0 does nothing.
void TovixPalSet1DComplexToRandomSpectrum(tTovixAlgCoreComplex* pcVector, int iCount, T_FLOAT fA, T_FLOAT fB);

// One standard-normal value.
T_FLOAT TovixPalGetRandomGaussian();
// Builds the tables and seeds the shift register, once; later calls do nothing.
void TovixPalInitRandomGaussian(int iSeed);
// Slow path of TovixPalGetRandomGaussian (layer rejection and tail).
T_FLOAT TovixPalGetRandomGaussianTail();

// A generator pair of its own (the same two generators as above, one
// state per owner): a module that draws on a thread of its own (a pool job)
// keeps one, so that its draws neither race with the shared state nor
// depend on what other threads draw meanwhile.  Seeded with the shared
// generators' start states it repeats their sequences.  Nothing allocates;
// the Ziggurat tables are shared, built once (thread-safe) by the seed.
enum
{
    TOVIX_PAL_RANDOM_UNIFORM_START = 1,          // the shared uniform state at program start
    TOVIX_PAL_RANDOM_GAUSSIAN_START = 3492292    // the shared shift-register state on first use
};
typedef struct tTovixPalRandomState
{
    uint32_t uUniform;  // linear congruential state
    uint32_t uShift;    // shift-register state of the normal generator
    int32_t iHz;        // last signed draw
    uint32_t uIz;       // its layer
    uint32_t uJz;       // shift-register state before the last step
} tTovixPalRandomState;

// Sets both states (a shift-register state 0 gives the default seed).
void TovixPalRandomStateSeed(tTovixPalRandomState* ps, uint32_t uUniformState, uint32_t uGaussianState);
// One uniform value in [0, 1) and one standard-normal value, as
// TovixPalGetRandomUniform and TovixPalGetRandomGaussian on this state.
T_FLOAT TovixPalRandomStateUniform(tTovixPalRandomState* ps);
T_FLOAT TovixPalRandomStateGaussian(tTovixPalRandomState* ps);
// A noise vector as TovixPalSet1DFloatToRandomUniform, on this state.
void TovixPalRandomStateSet1DFloatUniform(tTovixPalRandomState* ps, int iCount, T_FLOAT* pfVector, T_FLOAT fAmplitude);

// State access for tests and reproducible runs.
uint32_t TovixPalGetRandomUniformState();
void TovixPalSetRandomUniformState(uint32_t uState);
// Builds the tables if needed and sets the shift-register state (0, which
// would lock the shift register at 0, gives the default seed 3492292).
void TovixPalSetRandomGaussianState(uint32_t uState);
uint32_t TovixPalGetRandomGaussianState();

#endif
