#ifndef TOVIX_TESTS_CORE_COMMON_NOISEEST_FIXTURE_H
#define TOVIX_TESTS_CORE_COMMON_NOISEEST_FIXTURE_H

// Shared pieces of the noise estimation tests: complex spectra with a
// tTovixAlgCoreComplex** view, and the synthetic scene of the tracking tests
// (white noise with tone bursts and a noise step, generated per subband).

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/runtime/types.h"

// Rows of complex bins.
struct Spectra
{
    Spectra(int iRows, int iCols)
        : data(iRows, std::vector<tTovixAlgCoreComplex>(iCols, tTovixAlgCoreComplex{0.0f, 0.0f})), rows(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            rows[r] = data[r].data();
    }
    tTovixAlgCoreComplex** ptr() { return rows.data(); }
    void fill(float re, float im)
    {
        for (auto& row : data)
            for (auto& c : row)
                c = {re, im};
    }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

// Subband scene: in every bin complex Gaussian noise whose real and
// imaginary parts have the standard deviation sigma(frame); sigma is 0.01
// and steps up by 10 dB at iStepFrame.  Tone bursts of iBurstFrames frames
// every iBurstPeriod frames (from iFirstBurst on) add a complex tone of
// random phase in the burst bins, each burst bin at its own level between 8
// and 20 dB above the mean noise magnitude.  The true noise magnitude in the
// estimators' measure (the mean of |re| + |im|) is 2 sigma sqrt(2 / pi).
struct NoiseScene
{
    int iChannels = 2;
    int iBins = 65;
    float fSampleRate = 44100.0f;
    int iFrameshift = 64;
    int iStepFrame = 1 << 30;         // no step unless set
    int iFirstBurst = 2000;
    int iBurstFrames = 689;           // 1 s
    int iBurstPeriod = 2756;          // 4 s
    int iFirstBurstBin = 10;          // burst bins: every fourth from here to iBins - 5
    uint32_t uSeed = 7;

    double sigma(int iFrame) const { return iFrame >= iStepFrame ? 0.01 * std::sqrt(10.0) : 0.01; }
    double trueMagnitude(int iFrame) const;
    bool isBurstBin(int k) const { return k >= iFirstBurstBin && k <= iBins - 5 && (k - iFirstBurstBin) % 4 == 0; }
    bool inBurst(int iFrame) const
    {
        return iFrame >= iFirstBurst && (iFrame - iFirstBurst) % iBurstPeriod < iBurstFrames;
    }
    // Frames since the last burst ended (a large number before the first).
    int framesSinceBurst(int iFrame) const;
    // Level of the tone in bin k above the mean noise magnitude, dB (8 ... 20).
    double burstLevelDb(int k) const;

    // Fills frame iFrame of every channel (the generator advances with it:
    // call for frames 0, 1, 2 ... in order).
    void fill(int iFrame, tTovixAlgCoreComplex** ppc);

    std::mt19937 gen{uSeed};
    std::normal_distribution<double> normal{0.0, 1.0};
    std::uniform_real_distribution<double> phase{0.0, 6.283185307179586};
};

#endif
