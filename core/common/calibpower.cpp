/*
 * Scales each input channel by its correction gain and, while calibration is on, finds a test
 * tone, measures it and suggests a better gain. Init reads the settings, allocates the arrays,
 * loads the stored gains and builds a peak and a notch filter. Process compares a tone tracker
 * behind the peak filter with a background tracker behind the notch filter, and a counter per
 * channel turns that comparison into the state in peCalibState. ApplySuggestion multiplies a
 * finished suggestion into the gain and saves it; Free saves once more before it releases the
 * memory. A suggestion is stored before the state that announces it.
 */
#include "core/common/calibpower.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/common/equalizer_peak.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonCalibpower tCalib;

// The smoothing, rise and fall keys hold per-frame factors; their defaults
// come from dB/s values at init (they depend on the frame rate).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCalib, bLoadGainsFromFile, "bLoadGainsFromFile").byDefault(1),
    TOVIX_PARAM(tCalib, bSaveGainsToFile, "bSaveGainsToFile").byDefault(1),
    TOVIX_PARAM(tCalib, bMakeActiveOnStartup, "bMakeActiveOnStartup").byDefault(1),
    TOVIX_PARAM(tCalib, fFilterCenterFrequency, "fFilterCenterFrequency").byDefault(1000.0).unit("Hz"),
    TOVIX_PARAM(tCalib, fFilterBandwidth, "fFilterBandwidth").byDefault(30.0).unit("Hz"),
    TOVIX_PARAM(tCalib, fFilterGaindB, "fFilterGaindB").byDefault(30.0).unit("dB"),
    TOVIX_PARAM(tCalib, fSmoothingBetaNotch, "fSmoothingBetaNotch"),
    TOVIX_PARAM(tCalib, fSmoothingBetaPeak, "fSmoothingBetaPeak"),
    TOVIX_PARAM(tCalib, fIncSlow, "fIncSlow"),
    TOVIX_PARAM(tCalib, fDecSlow, "fDecSlow"),
    TOVIX_PARAM(tCalib, fDecFast, "fDecFast"),
    TOVIX_PARAM(tCalib, fTargetLevelLinear, "fTargetLevelLinear").byDefault(0.1),
    TOVIX_PARAM(tCalib, fThreshold, "fThreshold").byDefault(1.9952623149688795),  // 10^0.3
    TOVIX_PARAM(tCalib, fThresholdCounterMaxS, "fThresholdCounterMaxS").byDefault(3.0).unit("s"),
    TOVIX_PARAM(tCalib, fToleratedAberrationdB, "fToleratedAberrationdB").byDefault(1.0).unit("dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Power calibration settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The dimensions are expressions on ps, so iNumChannels and iFrameshift must be set before the
// arrays are allocated. ppfPowers is indexed by quantity first and channel second, unlike the
// frame buffers, which start with the channel.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCalib, piThresholdCounter, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tCalib, ppfInCalibrated, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCalib, ppfPeakFiltered, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCalib, ppfNotchFiltered, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCalib, ppfPowers, CALIBPOWER_NUM_POWERS, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tCalib, pfCorrectionGain, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tCalib, pfCorrectionGainSuggested, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tCalib, peCalibState, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
// Ties the arrays and the settings table to the struct. Create, allocation and destroy must all be
// given this same descriptor.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCalib, "Calibration", "Power calibration", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The low mark (10 below the maximum) must lie above the 11 frames that
// announce a tone: otherwise a tone is never announced and a measurement,
// which ends only when the counter restarting from 0 is below the mark,
// never ends.
const int kMinThresholdCounterMax = 22;

// Frames of a duration in seconds, truncated; durations too long for a
// frame counter (or not a number) count as the longest one, negative ones
// as 0.
const double kMaxFrames = 1073741824.0;  // 2^30

T_INT framesOf(T_FLOAT fSeconds, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    // Computed in double and truncated: 48000 Hz with a frameshift of 480 is 100 frames per
    // second, so 3 s gives 300 frames and 0.005 s gives 0.
    const double dFrames =
        static_cast<double>(fSampleRate) / static_cast<double>(iFrameshift) * static_cast<double>(fSeconds);
    // The test is negated because NaN fails every comparison: it lands here and returns 0 instead
    // of reaching the integer cast, which is undefined for NaN and for values out of range.
    if (!(dFrames < kMaxFrames))
        return std::isnan(dFrames) ? 0 : static_cast<T_INT>(kMaxFrames);
    return dFrames > 0.0 ? static_cast<T_INT>(dFrames) : 0;
}

// Result of reading the gains file.
enum
{
    GAINS_READ = 0,
    // Also the result when the path does not fit its buffer. Init only warns about it and leaves
    // saving on, so a later save creates the file.
    GAINS_MISSING = -1,
    // Any length other than 4 bytes per channel, and also a failed seek or a short read.
    GAINS_WRONG_LENGTH = -2,
    // The length fits, but a value is NaN, infinite or negative.
    GAINS_INVALID = -3
};

// Loads all gains or none: pfCorrectionGain is written only after every value has passed its
// check, so a bad value in the last channel cannot leave the first ones changed. Init must have
// set both gain arrays to 1 before, because the early returns touch neither of them.
int readGains(tCalib* ps)
{
    char pcPath[TOVIX_TEXT_SIZE * 2];
    if (TovixAlgCoreCommonCalibpowerGainsFilePath(ps, pcPath, static_cast<int>(sizeof(pcPath))) != 0)
        return GAINS_MISSING;
    FILE* psFile = std::fopen(pcPath, "rb");
    if (psFile == nullptr)
        return GAINS_MISSING;
    // The file has no header, so its length is the only sign of the channel count: 2 channels need
    // exactly 8 bytes.
    const long lExpected = 4L * ps->iNumChannels;
    int iResult = GAINS_READ;
    if (std::fseek(psFile, 0, SEEK_END) != 0 || std::ftell(psFile) != lExpected || std::fseek(psFile, 0, SEEK_SET) != 0)
        iResult = GAINS_WRONG_LENGTH;
    // The suggestions (all 1 afterwards) take the values until every one
    // has been checked.
    T_FLOAT* pfScratch = ps->pfCorrectionGainSuggested;
    for (int c = 0; c < ps->iNumChannels && iResult == GAINS_READ; c++)
    {
        unsigned char auc[4];
        if (std::fread(auc, 1, 4, psFile) != 4)
        {
            iResult = GAINS_WRONG_LENGTH;
            break;
        }
        // Assembled by shifts, so the file reads the same on a host of either byte order: the
        // bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
        const uint32_t u = static_cast<uint32_t>(auc[0]) | (static_cast<uint32_t>(auc[1]) << 8) |
                           (static_cast<uint32_t>(auc[2]) << 16) | (static_cast<uint32_t>(auc[3]) << 24);
        std::memcpy(&pfScratch[c], &u, 4);
        // A gain must scale the signal: finite and not negative.
        if (!std::isfinite(pfScratch[c]) || pfScratch[c] < 0.0f)
            iResult = GAINS_INVALID;
    }
    std::fclose(psFile);
    if (iResult == GAINS_READ)
        for (int c = 0; c < ps->iNumChannels; c++)
            ps->pfCorrectionGain[c] = pfScratch[c];
    // Runs after failures too, so that no file value is left behind as a suggestion. A suggestion
    // of 1 leaves the gain as it is when applied.
    for (int c = 0; c < ps->iNumChannels; c++)
        pfScratch[c] = 1.0f;
    return iResult;
}

// The store comes before the notification, so that a page which re-reads because of it finds the
// new state.
void setState(tCalib* ps, int c, int iState)
{
    TovixAlgCoreFieldStore(&ps->peCalibState[c], iState);
    // A few times per calibration, never per frame: the page re-reads.
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
}

// Builds an equaliser with one peak section per channel at the test tone frequency. Init calls it
// twice, with the negative gain for the notch and the positive one for the peak, so both filters
// share centre and bandwidth. With a null result Process skips that filter.
tTovixAlgCoreCommonEqualizerPeak* makeFilter(tCalib* ps, T_FLOAT fGaindB)
{
    tTovixAlgCoreCommonEqualizerPeak* psEq = TovixAlgCoreCommonEqualizerPeakInit(
        ps->psMemManagement, nullptr, "", "", ps->iFrameshift, ps->iNumChannels, ps->fSampleRate);
    if (psEq == nullptr)
        return nullptr;
    for (int c = 0; c < ps->iNumChannels; c++)
    {
        // Section 0 must exist before it can be set and switched on below.
        if (psEq->piNumPeakFilters[c] < 1)
            TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(psEq, c, 1);
        TovixAlgCoreCommonEqualizerPeakSetPeakFilter(psEq, c, 0, fGaindB, ps->fFilterCenterFrequency,
                                                     ps->fFilterBandwidth);
        TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(psEq, c, 0, 1);
    }
    // One commit after the loop covers the sections of all channels.
    TovixAlgCoreCommonEqualizerPeakCommit(psEq);
    return psEq;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonCalibpowerGetType()
{
    return &kType;
}

// Mean square of the frame, smoothed over time. Four samples of 0.5 have a mean square of 0.25;
// with fBeta 0.5 and an old power of 1 the result is 0.125 + 0.5 = 0.625. A beta of 0 keeps no
// history, a beta of 1 ignores the frame. iFrameshift must be at least 1, which Init ensures.
void TovixAlgCoreCommonCalibpowerUpdatePower(const T_FLOAT* pfRow, T_FLOAT* pfPower, T_FLOAT fBeta, T_INT iFrameshift)
{
    T_FLOAT fSum = 0.0f;
    for (int n = 0; n < iFrameshift; n++)
        fSum += pfRow[n] * pfRow[n];
    *pfPower = (1.0f - fBeta) * fSum / static_cast<T_FLOAT>(iFrameshift) + fBeta * *pfPower;
}

// Load and save both take the path from here, so they cannot disagree about the file. A key such
// as "PA Calib.1" becomes "PA_Calib_1_calibration.cfg".
int TovixAlgCoreCommonCalibpowerGainsFilePath(const tTovixAlgCoreCommonCalibpower* ps, char* pcPath, int iSize)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    char pcSafe[TOVIX_TEXT_SIZE];
    int i = 0;
    for (; pcKey != nullptr && pcKey[i] != '\0' && i < TOVIX_TEXT_SIZE - 1; i++)
    {
        const char ch = pcKey[i];
        const bool bSafe = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                           ch == '_' || ch == '-';
        pcSafe[i] = bSafe ? ch : '_';
    }
    pcSafe[i] = '\0';
    const char* pcFolder = TovixAlgCoreGetConfigPath();
    if (pcFolder == nullptr)
        pcFolder = "";
    const size_t uLen = std::strlen(pcFolder);
    // An empty folder gets no separator: a leading "/" would turn the relative name into one at
    // the root of the file system.
    const bool bSeparator = uLen > 0 && pcFolder[uLen - 1] != '/' && pcFolder[uLen - 1] != '\\';
    const int iWritten =
        std::snprintf(pcPath, static_cast<size_t>(iSize), "%s%s%s_calibration.cfg", pcFolder, bSeparator ? "/" : "",
                      pcSafe);
    // snprintf returns the length the full text would have had, so a value of iSize or more means
    // that pcPath holds a cut name which must not be used.
    return (iWritten < 0 || iWritten >= iSize) ? -1 : 0;
}

// Writes every gain to a temporary file beside the target and renames it as the last step. The
// byte order is the one readGains expects. Both ApplySuggestion and Free come through here.
int TovixAlgCoreCommonCalibpowerSaveGains(const tTovixAlgCoreCommonCalibpower* ps)
{
    char pcPath[TOVIX_TEXT_SIZE * 2];
    char pcTemp[TOVIX_TEXT_SIZE * 2 + 8];
    if (TovixAlgCoreCommonCalibpowerGainsFilePath(ps, pcPath, static_cast<int>(sizeof(pcPath))) != 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Saving calibration gains failed: the file name is too long.");
        return -1;
    }
    // pcTemp is 8 bytes longer than pcPath, so ".tmp" fits after even the longest path.
    std::snprintf(pcTemp, sizeof(pcTemp), "%s.tmp", pcPath);
    FILE* psFile = std::fopen(pcTemp, "wb");
    if (psFile == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Saving calibration gains failed: cannot create %s.", pcTemp);
        return -1;
    }
    bool bOk = true;
    for (int c = 0; c < ps->iNumChannels && bOk; c++)
    {
        uint32_t u;
        // Loaded as a shared field, since the page can change a gain while the file is being
        // written.
        const float fGain = TovixAlgCoreFieldLoad(&ps->pfCorrectionGain[c]);
        std::memcpy(&u, &fGain, 4);
        const unsigned char auc[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                      static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
        bOk = std::fwrite(auc, 1, 4, psFile) == 4;
    }
    // Buffered bytes reach the file only at close: a failing close is a
    // failed write too.
    if (std::fclose(psFile) != 0)
        bOk = false;
    // The rename is tried only when every write and the close succeeded. Up to here the existing
    // gains file has not been touched; on failure the temporary file is removed.
    if (!bOk || std::rename(pcTemp, pcPath) != 0)
    {
        std::remove(pcTemp);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Saving calibration gains failed: cannot write %s.", pcPath);
        return -1;
    }
    return 0;
}

tTovixAlgCoreCommonCalibpower* TovixAlgCoreCommonCalibpowerInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcKey, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumChannels)
{
    // The comparison on the rate is negated so that NaN is rejected as well. The later code
    // divides by iFrameshift.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Power calibration: frameshift %d, sample rate %g and %d channels cannot be used.",
                             static_cast<int>(iFrameshift), static_cast<double>(fSampleRate),
                             static_cast<int>(iNumChannels));
        return nullptr;
    }
    tCalib* ps = TovixAlgCoreModuleCreate<tCalib>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                  pcKey, pcKey);
    if (ps == nullptr)
        return nullptr;
    // Must precede the allocation below, which takes its channel dimension from this field.
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // These defaults depend on the frame rate, so the table cannot hold them. They are set before
    // the configuration is read, so that a configured key still wins. fSmoothingBetaMeasurement
    // and fMeasurementTimeS have no key and keep the values set here at start.
    ps->fSmoothingBetaNotch = TovixAlgCoreMathDbPerSecondToFactor(-500.0f, fSampleRate, iFrameshift);
    ps->fSmoothingBetaPeak = TovixAlgCoreMathDbPerSecondToFactor(-500.0f, fSampleRate, iFrameshift);
    ps->fSmoothingBetaMeasurement = TovixAlgCoreMathDbPerSecondToFactor(-20.0f, fSampleRate, iFrameshift);
    ps->fIncSlow = TovixAlgCoreMathDbPerSecondToFactor(200.0f, fSampleRate, iFrameshift);
    ps->fDecSlow = TovixAlgCoreMathDbPerSecondToFactor(-60.0f, fSampleRate, iFrameshift);
    ps->fDecFast = TovixAlgCoreMathDbPerSecondToFactor(-300.0f, fSampleRate, iFrameshift);
    ps->fMeasurementTimeS = 3.0f;
    const char* pcPrefix = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);

    // Everything from here to the allocation is derived from settings and has to follow the read.
    ps->fFilterGainLinear = std::pow(10.0f, ps->fFilterGaindB / 20.0f);
    ps->iThresholdCounterMax = framesOf(ps->fThresholdCounterMaxS, fSampleRate, iFrameshift);
    if (ps->iThresholdCounterMax < kMinThresholdCounterMax)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: fThresholdCounterMaxS = %g s is too short for a measurement, using %d frames.",
                             pcPrefix, static_cast<double>(ps->fThresholdCounterMaxS), kMinThresholdCounterMax);
        ps->iThresholdCounterMax = kMinThresholdCounterMax;
    }
    // Distance of 10 frames between full and low mark: with 300 frames the low mark is 290, so a
    // tone that drops out for up to 10 frames does not end a running measurement.
    ps->iThresholdCounterLow = ps->iThresholdCounterMax - 10;
    ps->iMeasurementFramesLeft = framesOf(ps->fMeasurementTimeS, fSampleRate, iFrameshift);
    ps->bActive = ps->bMakeActiveOnStartup;

    // On failure the module is already destroyed here, so there is nothing left to free.
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    // Tone and background tracker start equal. Their ratio of 1 is below the default threshold, so
    // no tone is seen until the signal has moved them apart.
    for (int r = 0; r < CALIBPOWER_NUM_POWERS; r++)
        for (int c = 0; c < iNumChannels; c++)
            ps->ppfPowers[r][c] = 1.0f;
    for (int c = 0; c < iNumChannels; c++)
    {
        ps->pfCorrectionGain[c] = 1.0f;
        ps->pfCorrectionGainSuggested[c] = 1.0f;
    }
    if (ps->bLoadGainsFromFile)
    {
        const int iRead = readGains(ps);
        // A missing file leaves all gains at 1 and is only a warning.
        if (iRead == GAINS_MISSING)
            TovixAlgCoreMessage("Calibration gains file not found.", TOVIX_MESSAGE_WARNING);
        else if (iRead != GAINS_READ)
        {
            TovixAlgCoreMessage(iRead == GAINS_WRONG_LENGTH
                                    ? "Loading calibration gains file failed: Channel count differs."
                                    : "Loading calibration gains file failed: a gain is not a finite positive value.",
                                TOVIX_MESSAGE_ERROR);
            // Keep the file as it is for the user to inspect.
            ps->bSaveGainsToFile = 0;
        }
    }
    ps->psNotchFilter = makeFilter(ps, -ps->fFilterGaindB);
    ps->psPeakFilter = makeFilter(ps, ps->fFilterGaindB);
    return ps;
}

// Runs once per frame. The first loop always refreshes the corrected copy; the rest is skipped
// while calibration is off, and then counters, trackers and states keep their last values.
void TovixAlgCoreCommonCalibpowerProcess(tTovixAlgCoreCommonCalibpower* ps, T_FLOAT* const* ppfIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumChannels;
    const int R = ps->iFrameshift;
    for (int c = 0; c < M; c++)
    {
        const T_FLOAT fGain = TovixAlgCoreFieldLoad(&ps->pfCorrectionGain[c]);
        for (int n = 0; n < R; n++)
            ps->ppfInCalibrated[c][n] = ppfIn[c][n] * fGain;
    }
    if (!TovixAlgCoreFieldLoad(&ps->bCalibrationActive))
    {
        return;
    }

    // The peak filter raises the tone by fFilterGaindB, so its input is lowered by the same
    // amount. With 30 dB the scale is about 0.032: the tone comes out at its original level and
    // sound far from it about 30 dB lower. That lets the peak power be compared with the target
    // directly.
    const T_FLOAT fScale = 1.0f / ps->fFilterGainLinear;
    for (int c = 0; c < M; c++)
        for (int n = 0; n < R; n++)
        {
            ps->ppfPeakFiltered[c][n] = ps->ppfInCalibrated[c][n] * fScale;
            ps->ppfNotchFiltered[c][n] = ps->ppfInCalibrated[c][n];
        }
    if (ps->psPeakFilter != nullptr && ps->psPeakFilter->bActive)
        TovixAlgCoreCommonEqualizerPeakProcess(ps->psPeakFilter, ps->ppfPeakFiltered);
    if (ps->psNotchFilter != nullptr && ps->psNotchFilter->bActive)
        TovixAlgCoreCommonEqualizerPeakProcess(ps->psNotchFilter, ps->ppfNotchFiltered);

    // The calibration page changes these while frames run: one copy each
    // per frame.
    const T_FLOAT fBetaPeak = TovixAlgCoreFieldLoad(&ps->fSmoothingBetaPeak);
    const T_FLOAT fBetaNotch = TovixAlgCoreFieldLoad(&ps->fSmoothingBetaNotch);
    const T_FLOAT fBetaMeasurement = TovixAlgCoreFieldLoad(&ps->fSmoothingBetaMeasurement);
    const T_FLOAT fIncSlow = TovixAlgCoreFieldLoad(&ps->fIncSlow);
    const T_FLOAT fDecSlow = TovixAlgCoreFieldLoad(&ps->fDecSlow);
    const T_FLOAT fDecFast = TovixAlgCoreFieldLoad(&ps->fDecFast);
    const T_FLOAT fThreshold = TovixAlgCoreFieldLoad(&ps->fThreshold);
    const T_FLOAT fTargetLevel = TovixAlgCoreFieldLoad(&ps->fTargetLevelLinear);
    const T_FLOAT fTolerated = TovixAlgCoreFieldLoad(&ps->fToleratedAberrationdB);
    const T_FLOAT fMeasurementTime = TovixAlgCoreFieldLoad(&ps->fMeasurementTimeS);

    T_FLOAT** P = ps->ppfPowers;
    const T_FLOAT fFloor = TOVIX_CALIBPOWER_TRACKER_FLOOR;
    // The sum must cover all channels before any channel is judged, which is why the powers and
    // the decisions are in two separate loops.
    ps->fPeakPowerSum = 0.0f;
    for (int c = 0; c < M; c++)
    {
        TovixAlgCoreCommonCalibpowerUpdatePower(ps->ppfPeakFiltered[c], &P[CALIBPOWER_P_PEAK][c], fBetaPeak, R);
        // The tracker follows by a factor per frame, up when the peak power is above it and down
        // otherwise. It falls faster than the background tracker by default, so the ratio
        // collapses soon after a tone stops.
        P[CALIBPOWER_P_TONE][c] *= P[CALIBPOWER_P_PEAK][c] > P[CALIBPOWER_P_TONE][c] ? fIncSlow : fDecFast;
        ps->fPeakPowerSum += P[CALIBPOWER_P_PEAK][c];
        TovixAlgCoreCommonCalibpowerUpdatePower(ps->ppfNotchFiltered[c], &P[CALIBPOWER_P_NOTCH][c], fBetaNotch, R);
        P[CALIBPOWER_P_BACKGROUND][c] *=
            P[CALIBPOWER_P_NOTCH][c] > P[CALIBPOWER_P_BACKGROUND][c] ? fIncSlow : fDecSlow;
        // Multiplicative trackers at 0 could never rise again.
        if (!(P[CALIBPOWER_P_TONE][c] >= fFloor))
            P[CALIBPOWER_P_TONE][c] = fFloor;
        // Written as a negation so that a NaN tracker is also put back to the floor.
        if (!(P[CALIBPOWER_P_BACKGROUND][c] >= fFloor))
            P[CALIBPOWER_P_BACKGROUND][c] = fFloor;
    }

    // fThreshold is an amplitude ratio while the trackers are powers, so it is squared: the
    // default of about 2 asks for about 4 times the background power, or 6 dB.
    const T_FLOAT fThreshold2 = fThreshold * fThreshold;
    for (int c = 0; c < M; c++)
    {
        // Powers are not negative, so at most one channel can hold more than half of the sum. This
        // keeps crosstalk on other inputs from counting, and it lets all channels share the single
        // iMeasurementFramesLeft.
        const bool bTone = P[CALIBPOWER_P_TONE][c] > fThreshold2 * P[CALIBPOWER_P_BACKGROUND][c] &&
                           P[CALIBPOWER_P_PEAK][c] > 0.5f * ps->fPeakPowerSum;
        // A reference: the assignments to iCounter further down change the stored counter.
        int& iCounter = ps->piThresholdCounter[c];
        if (bTone)
            iCounter = iCounter < ps->iThresholdCounterMax ? iCounter + 1 : ps->iThresholdCounterMax;
        else
            iCounter = iCounter > 0 ? iCounter - 1 : 0;
        const int iState = TovixAlgCoreFieldLoad(&ps->peCalibState[c]);
        // Reached only in a frame with a tone, because a frame without one has just lowered the
        // counter below the maximum.
        if (iCounter == ps->iThresholdCounterMax)
        {
            if (iState == CALIBPOWER_MEASURING)
            {
                P[CALIBPOWER_P_MEASURED][c] = (1.0f - fBetaMeasurement) * P[CALIBPOWER_P_PEAK][c] +
                                              fBetaMeasurement * P[CALIBPOWER_P_MEASURED][c];
                ps->iMeasurementFramesLeft--;
                // Clearing the counter while the state is still measuring is what ends the
                // measurement: in the next frame the counter is 0 or 1, below the low mark, and
                // the branch for finishing runs.
                if (ps->iMeasurementFramesLeft <= 0)
                    iCounter = 0;
            }
            else
            {
                // Starts the average at the current power, so nothing of an earlier measurement
                // enters the new one.
                P[CALIBPOWER_P_MEASURED][c] = P[CALIBPOWER_P_PEAK][c];
                setState(ps, c, CALIBPOWER_MEASURING);
                ps->iMeasurementFramesLeft = framesOf(fMeasurementTime, ps->fSampleRate, R);
            }
        }
        else if (iCounter < ps->iThresholdCounterLow)
        {
            // Finishes a measurement, either because its time is up or because the tone was lost:
            // from 300 the counter needs 11 frames without a tone to get to 289, below the mark of
            // 290.
            if (iState == CALIBPOWER_MEASURING)
            {
                iCounter = 0;
                // Puts the tone tracker down by 20 dB, so that it has to climb again before the
                // next detection.
                P[CALIBPOWER_P_TONE][c] /= 100.0f;
                // The page reads the suggestion after the state change.
                if (P[CALIBPOWER_P_MEASURED][c] > 0.0f)
                    TovixAlgCoreFieldStore(&ps->pfCorrectionGainSuggested[c],
                                           fTargetLevel / std::sqrt(P[CALIBPOWER_P_MEASURED][c]));
                // With a target of 0.1, a tone of RMS 0.05 has power 0.0025 and gives a suggestion
                // of 2, or 6 dB: off target at 1 dB tolerance. RMS 0.095 gives about 1.05, or 0.45
                // dB, which is on target. The absolute value treats too loud and too quiet alike.
                const T_FLOAT fAberration = std::fabs(20.0f * std::log10(ps->pfCorrectionGainSuggested[c]));
                setState(ps, c, fAberration < fTolerated ? CALIBPOWER_ON_TARGET : CALIBPOWER_OFF_TARGET);
            }
            else if (iCounter > 10 && (iState == CALIBPOWER_WAITING || iState == CALIBPOWER_APPLIED))
                setState(ps, c, CALIBPOWER_DETECTED);
            else if (iCounter == 0 && iState == CALIBPOWER_DETECTED)
                setState(ps, c, CALIBPOWER_WAITING);
        }
    }
}

// The measurement was made on the corrected signal, so the suggestion is relative to the gain in
// force: 1.5 with a suggestion of 2 becomes 3. When the save fails the result is -1, but the new
// gain and the applied state stay in effect.
int TovixAlgCoreCommonCalibpowerApplySuggestion(tTovixAlgCoreCommonCalibpower* ps, T_INT iChannel)
{
    if (iChannel < 0 || iChannel >= ps->iNumChannels)
        return -1;
    TovixAlgCoreFieldStore(&ps->pfCorrectionGain[iChannel],
                           ps->pfCorrectionGain[iChannel] *
                               TovixAlgCoreFieldLoad(&ps->pfCorrectionGainSuggested[iChannel]));
    TovixAlgCoreFieldStore(&ps->peCalibState[iChannel], static_cast<T_INT>(CALIBPOWER_APPLIED));
    // Persisted at once: a crash must not lose a calibration.
    return ps->bSaveGainsToFile ? TovixAlgCoreCommonCalibpowerSaveGains(ps) : 0;
}

// Order matters: the gains are saved while their array still exists, and the filters, which were
// created under this module's memory management, go before the module itself. If a filter reports
// a failed free, the module is left allocated.
void TovixAlgCoreCommonCalibpowerFree(tTovixAlgCoreCommonCalibpower* ps)
{
    if (ps == nullptr)
        return;
    TovixAlgCoreMessage("Deinitialization of the microphone calibpower module...", TOVIX_MESSAGE_DEBUG);
    if (ps->bSaveGainsToFile && ps->pfCorrectionGain != nullptr)
        TovixAlgCoreCommonCalibpowerSaveGains(ps);
    if (ps->psPeakFilter != nullptr && TovixAlgCoreCommonEqualizerPeakFree(ps->psPeakFilter) != 0)
        return;
    ps->psPeakFilter = nullptr;
    if (ps->psNotchFilter != nullptr && TovixAlgCoreCommonEqualizerPeakFree(ps->psNotchFilter) != 0)
        return;
    ps->psNotchFilter = nullptr;
    TovixAlgCoreModuleDestroy(&kType, ps);
}
