#ifndef TOVIX_CORE_SYSSIM_SONAR_SURFACE_H
#define TOVIX_CORE_SYSSIM_SONAR_SURFACE_H
// The moving sea surface of the sonar environment: a grid of surface depths
// over the box, synthesised from a wind-driven wave spectrum spread around
// the wind direction, advanced in time per wave number and brought back to
// space by 2-D inverse FFTs.
//
// One transform serves two frames: the Hermitian parts h(k) = S(k) +
// conj(S(-k)) of two frames' shifted spectra, the second times j, go into one
// inverse FFT, whose real part is (twice) the first frame's field and whose
// imaginary part the second's.  The frame that takes the waiting field also
// makes the next transform's input (both spectra and parts), the other one
// runs the transform, so that both frames do about the same work.  A frame
// after a change (spectrum, direction, reset, calm) or next to a fresh start
// transforms its own spectrum.  The depths agree with one transform per
// frame to float rounding.
//
// Grids: Rx x Ry points (the environment's piSurfaceRes).  The spectral
// arrays are flat blocks of Rx * Ry complex values, element (s, t) at
// s * Ry + t, where wave-number index i (kx = 2 pi / X * (i - Rx / 2)) is
// kept at row s = (i + Rx / 2) mod Rx (the zero wave number at row 0, the
// order the inverse FFT takes), likewise for y.  The depth grids are
// [x index][y index] in m, between 0 and the environment's fSurfaceThreshold.
//
// Only what is read is kept: the spectrum and its directional product (wind
// changes), the angular frequencies, the drawn Gaussian numbers, the shifted
// spectrum, the wave field and three depth grids: the one published last
// (the current surface), one a view of the GUI thread may hold while it
// draws, and the one the frame writes, so that neither the frame's readers
// nor the view ever read a grid being written.  Frame after frame the
// shifted spectrum itself rotates by one complex product per point
// (exp(j w dt)); it is taken afresh
// from cos and sin every TOVIX_SONAR_SURFACE_REANCHOR frames, after a
// spectrum or direction change and after a reset, so that rounding cannot
// build up.  The shifted spectrum and the wave field are 64-byte aligned
// views into their blocks, so that the 2-D FFT runs on them directly.
#include "core/pal/fft.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/sonar/sonar_head.h"

struct tTovixAlgCoreSyssimSonarEnvironment;

enum
{
    TOVIX_SONAR_SURFACE_GRIDS = 3,
    TOVIX_SONAR_SURFACE_REANCHOR = 256,
    TOVIX_SONAR_SURFACE_ALIGN_PAD = 8  // complex values: room for a 64-byte aligned start
};

typedef struct tTovixAlgCoreSyssimSonarSurface : tTovixAlgCoreSyssimSonarHead
{
    T_FLOAT fFramePeriod;  // s
    T_INT iNumPlotSlots;  // frames of one impulse-response length
    T_INT iFrameCounter;  // frames since init or reset
    T_INT iImpulseResponseLength;  // samples: twice the box diagonal at 1500 m/s
    T_INT iRx;
    T_INT iRy;
    tTovixAlgCoreComplex* pcSurfaceSpectrum;  // [Rx * Ry] H0: amplitude times Gaussian numbers
    tTovixAlgCoreComplex* pcTimeSurfaceSpectrum;  // [Rx * Ry] H0 times the directional spread
    tTovixAlgCoreComplex* pcTimeShiftSurfaceSpectrum;  // [Rx * Ry] the above advanced to time t (aligned view)
    tTovixAlgCoreComplex* pcGaussianRandNumber;  // [Rx * Ry] normalised, drawn once at init
    tTovixAlgCoreComplex* pcSurfaceWaves;  // [Rx * Ry] wave field, [x][y] (aligned view); Re * fWaveScale is used
    T_FLOAT fWaveScale;  // 1 / largest |Re| of pcSurfaceWaves (1 when that is 0)
    T_FLOAT* pfW;  // [Rx * Ry] angular frequency in rad/s per wave number
    tTovixAlgCoreComplex* pcPhasorStep;  // [Rx * Ry] exp(j w dt), dt = one frame of wave time
    T_INT iPhasorFrame;  // frame pcTimeShiftSurfaceSpectrum belongs to (-1: none)
    tTovixAlgCoreComplex* pcTimeShiftBlock;  // [Rx * Ry + TOVIX_SONAR_SURFACE_ALIGN_PAD] owns the view above
    tTovixAlgCoreComplex* pcSurfaceWavesBlock;  // [Rx * Ry + TOVIX_SONAR_SURFACE_ALIGN_PAD]
    // [Rx * Ry] the Hermitian parts of two frames' shifted spectra, the
    // second times j (aligned view): their transform's real part is the
    // first frame's field, its imaginary part the second's.
    tTovixAlgCoreComplex* pcPairSpectrum;
    tTovixAlgCoreComplex* pcPairBlock;  // [Rx * Ry + TOVIX_SONAR_SURFACE_ALIGN_PAD]
    T_INT iPendingFrame;  // frame whose field waits in the imaginary parts of pcSurfaceWaves (-1: none)
    T_INT iPreparedFrame;  // frame whose part pcPairSpectrum holds already (-1: none)
    T_FLOAT*** pppfSurfaceGrids;  // [TOVIX_SONAR_SURFACE_GRIDS][Rx][Ry] depths in m
    T_FLOAT** ppfCurrentSurface;  // the grid written last (processing thread; views use HoldGrid)
    T_INT iPlotSlot;  // grid written by the last frame
    T_INT iPublishedGrid;  // index of ppfCurrentSurface (written by the frames, flag access)
    T_INT iViewGrid;  // grid a view holds, -1 none (written by the view, flag access)
    T_INT iSpectrumCount;  // spectrum rebuilds since init (for tests and the profiler view)
    tTovixAlgCorePalFft2D* psFft2D;
    struct tTovixAlgCoreSyssimSonarEnvironment* psEnvironment;
} tTovixAlgCoreSyssimSonarSurface;

// Reads from the environment: pfEnvSize (x, y), piSurfaceRes, the spread of
// the wind direction, and the frame's copy of wind speed, direction and
// surface threshold (sFrame).  Null when the box is so small that twice its
// diagonal at 1500 m/s is shorter than the FFT length less
// one frame (level-3 message), or on an allocation or FFT failure; all that
// was made is freed then.
tTovixAlgCoreSyssimSonarSurface* TovixAlgCoreSyssimSonarSurfaceInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    struct tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, const char* pcKey, const char* pcDescription,
    const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder);
// One frame: with wind of at least 1 m/s the waves advance (five times real
// time) into the next grid, else that grid is flat at depth 0 and the time
// restarts.  Returns the profiler's time.
T_FLOAT TovixAlgCoreSyssimSonarSurfaceProcess(tTovixAlgCoreSyssimSonarSurface* ps);
int TovixAlgCoreSyssimSonarSurfaceReset(tTovixAlgCoreSyssimSonarSurface* ps);
// A view on another thread (the 3-D scene) holds the current grid while it
// reads it: the frames write the other grids meanwhile and publish them, and
// the held grid stays as it is until ReleaseGrid.  One holder at a time; the
// grid is [x index][y index] in m.
const T_FLOAT* const* TovixAlgCoreSyssimSonarSurfaceHoldGrid(tTovixAlgCoreSyssimSonarSurface* ps);
void TovixAlgCoreSyssimSonarSurfaceReleaseGrid(tTovixAlgCoreSyssimSonarSurface* ps);
int TovixAlgCoreSyssimSonarSurfaceFree(tTovixAlgCoreSyssimSonarSurface* ps);
// Angular frequencies, spectrum and directional product for the current
// wind speed (after a wind-speed change).
void TovixAlgCoreSyssimSonarSurfaceComputeSpectrum(tTovixAlgCoreSyssimSonarSurface* ps);
// Directional product for the current wind direction (after a change).
void TovixAlgCoreSyssimSonarSurfaceApplyDirection(tTovixAlgCoreSyssimSonarSurface* ps);

// Steps of the above, exposed for tests.
void TovixAlgCoreSyssimSonarSurfaceDrawGaussianNumbers(tTovixAlgCoreSyssimSonarSurface* ps);
// Replaces the Gaussian numbers by pcNumbers (Rx * Ry, stored order), then
// normalises them as drawn ones are; the caller rebuilds the spectrum.
void TovixAlgCoreSyssimSonarSurfaceSetGaussianNumbers(tTovixAlgCoreSyssimSonarSurface* ps,
                                                      const tTovixAlgCoreComplex* pcNumbers);
// Shifted spectrum at fTime, back to space, real part of the wave field
// divided by its largest magnitude (fWaveScale then 1).
void TovixAlgCoreSyssimSonarSurfaceShiftInTime(tTovixAlgCoreSyssimSonarSurface* ps, T_FLOAT fTime);
void TovixAlgCoreSyssimSonarSurfaceInverseFft(tTovixAlgCoreSyssimSonarSurface* ps);
T_FLOAT TovixAlgCoreSyssimSonarSurfaceDirectionalSpreading(const tTovixAlgCoreSyssimSonarSurface* ps, T_FLOAT fKx,
                                                           T_FLOAT fKy);
T_FLOAT TovixAlgCoreSyssimSonarSurfaceGaussian(T_FLOAT fA, T_FLOAT fB, T_FLOAT fSigma);

#endif
