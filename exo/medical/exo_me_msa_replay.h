#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_REPLAY_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_REPLAY_H
// Arithmetic of the beat replay and of the averaging-process view, free of
// Qt: how far a timer tick or a step button moves the replay position, how
// the position wraps inside the active range (and never leaves the beat), the
// background grid lines of the time plots, and the fading snapshots taken
// while the averaging converges.  Positions are samples relative to the beat
// centre: 0 is sample N / 2 (integer division).

enum
{
    TOVIX_EXO_MSA_FADING_CURVES = 10,     // snapshots overlaid in a fading plot
    TOVIX_EXO_MSA_MAX_GRID_LINES = 4096   // background lines a plot draws at most
};

// Advance of one 20 ms replay tick: (float)(fs x speed) / 28.57142857142857
// x 0.01 samples (speed in hundredths of real time).
double exoMeMsaReplayTickAdvance(double dSampleRate, int iSpeed);
// Advance of one step button: fs x step / 1000 samples, negative for "<<".
double exoMeMsaReplayStepAdvance(double dSampleRate, int iStepMs, bool bForward);

// The position after moving dPos by dAdvance in a beat of iLength samples at
// dSampleRate with the active range iStartMs .. iStopMs (ms from the centre):
// past the end of the beat or past the stop it wraps to -(N/2), below the
// start it goes to the start; the result always lies in -(N/2) .. N/2 - 1 so
// that every read stays inside the beat.  0 for an empty beat; a position
// that is not a number restarts at -(N/2).
double exoMeMsaReplayAdvance(double dPos, double dAdvance, int iLength, double dSampleRate, int iStartMs,
                             int iStopMs);

// Sample index of a replay position: pos + N/2, clamped into 0 .. N - 1; -1
// for an empty beat.
int exoMeMsaReplayIndex(double dPos, int iLength);

// Spacing of vertical background lines in samples: the whole part of
// dSamples, at least 1 (a rate below 5 Hz or a beat shorter than 15 samples
// would otherwise never move).
int exoMeMsaGridSampleStep(double dSamples);

// Background grid lines of an axis from dLow to dHigh: 0, then step, 2 step
// ... below dHigh, then -step, -2 step ... above dLow, at most iMax values
// into pdOut.  Returns their number; 0 for a step or an axis width that is
// not positive (nothing to divide), so a caller can never loop for ever.
int exoMeMsaGridLines(double dLow, double dHigh, double dStep, double* pdOut, int iMax);

// One fading plot: the threshold of averages after which the next snapshot
// is taken (1, 2, 4 ...) and the ring slot that takes it.
struct tExoMeMsaFading
{
    int iThreshold;
    int iCurrentCurve;
};

void exoMeMsaFadingInit(tExoMeMsaFading* ps);
// One timer tick with iNumAverages averages so far: a count below half the
// threshold means the averaging was restarted (threshold back to 1); a count
// above the threshold takes a snapshot.  Returns the ring slot that takes the
// snapshot (then the next slot becomes current and the threshold doubles), or
// -1 when no snapshot is due.
int exoMeMsaFadingTick(tExoMeMsaFading* ps, int iNumAverages);
// Opacity 0..229 of ring slot iSlot: the newest snapshot (the slot before the
// current one) is the most opaque, the oldest (the current slot) is clear.
int exoMeMsaFadingAlpha(const tExoMeMsaFading* ps, int iSlot);

#endif
