// The sonar system simulation (see sonar_sim.h): switches, consistency
// rules, processing band, children, frame.
#include "core/syssim/sonar/sonar_sim.h"

#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/hardware_sim.h"
#include "core/syssim/sonar/noise_gen.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#include <cmath>
#include <cstdio>

namespace
{

// Runs one simulated sonar front end per frame: projector signals go in, hydrophone signals come
// out, either played from wave files or computed through hardware, channel and noise models. Init
// reads the switches, makes them consistent, derives the FFT bins of the processing band and then
// builds the children in dependency order, so the environment and the system exist before whatever
// takes them. In the channel branch Process passes data from dry-to-wet hardware through the
// channel and optional noise to wet-to-dry hardware, using buffers held in the module struct. A
// failed Init unwinds through Free, which therefore has to cope with a half-built module.
typedef tTovixAlgCoreSyssimSonar tSonar;

// Bounds of the band settings (values outside are refused with the
// reader's warning and the default stays): they keep the bin arithmetic
// inside the integers.
const double kMaxFrequency = 1.0e7;  // Hz
// Percent of the upper bin index, so the largest setting widens the band by ten times that index
// on each side; the clamps in the band computation then cut it back to the existing bins.
const double kMaxOffset = 1000.0;  // percent
// Limits the FFT length read from the settings. Values up to 65536 also convert to float exactly,
// which the bin arithmetic relies on.
const double kMaxFftOrder = 65536;

// Read in this order, under the key the parent gives.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSonar, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tSonar, bWavereaderEnabled, "WavereaderEnabled").byDefault(1).written("Wavereader Enabled"),
    TOVIX_PARAM(tSonar, bChannelsimulationEnabled, "ChannelsimulationEnabled").byDefault(1).written("Channelsimulation Enabled"),
    TOVIX_PARAM(tSonar, bNoisegenerationEnabled, "NoisegenerationEnabled").byDefault(0).written("Noisegeneration Enabled"),
    TOVIX_PARAM(tSonar, bHardwaresimulationEnabled, "HardwaresimulationEnabled").byDefault(1).written("Hardware simulation Enabled"),
    TOVIX_PARAM(tSonar, bEnvironmentEnabled, "EnvironmentEnabled").byDefault(1).written("Environment Enabled"),
    TOVIX_PARAM(tSonar, bSystemEnabled, "SystemEnabled").byDefault(1).written("System Enabled"),
    // The parent's FFT length stays when the file has none (no default here).
    TOVIX_PARAM(tSonar, iFftOrder, "FFT-order").range(2, kMaxFftOrder).shape(),
    TOVIX_PARAM(tSonar, fProcessingBandwidth, "ProcessingBandwidth[Hz]")
        .written("Processing Bandwidth [Hz]")
        .byDefault(40000)
        .range(0, kMaxFrequency)
        .unit("Hz"),
    TOVIX_PARAM(tSonar, fCenterFrequency, "CenterFrequency[Hz]").written("Center Frequency     [Hz]").byDefault(70000).range(0, kMaxFrequency).unit("Hz"),
    TOVIX_PARAM(tSonar, fBandwidthOffset, "BandwidthOffset[Proz.]").written("Bandwidth Offset  [Proz.]").byDefault(10).range(0, kMaxOffset).unit("%"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Sonar system simulation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The channel branch's buffers: allocated by that branch, released here.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppfTargetSignals, TovixAlgCoreAtLeastOne(ps->iNumTargetSignals),
                               ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppfChanSimIn, TovixAlgCoreAtLeastOne(ps->iNumProjectors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY_MANAGED(tSonar, ppfChanSimOut, TovixAlgCoreAtLeastOne(ps->iNumHydrophones), ps->iFrameshift),
};
// Ties the struct to its buffers and settings. Create, the array allocation and Destroy all go
// through this one record, and the buffer sizes in it are expressions on the module's own fields,
// so those counts must be set before an allocation and stay unchanged until the module is
// destroyed.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSonar, "Simulation", "Simulation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Truncation toward zero and rounding up of bin positions, with the value
// kept far inside the integers first (the band settings are bounded, the
// sample rate is not).
const T_FLOAT kBinLimit = 1.0e9f;

// Clamps to plus or minus 1e9. Two such values still add up to only 2e9, which fits a 32-bit
// integer, so the band computation can add or subtract two bounded positions without overflow.
T_FLOAT bounded(T_FLOAT f)
{
    // The negated comparison also catches NaN, which fails every ordering test and so becomes the
    // lower limit. Written as f <= -kBinLimit it would let NaN through to the integer conversion,
    // which is undefined for it.
    if (!(f > -kBinLimit))
        return -kBinLimit;
    return f < kBinLimit ? f : kBinLimit;
}

T_INT truncated(T_FLOAT f)
{
    // The cast drops the fraction: 266.67 becomes 266 and -3.7 becomes -3. Bounding comes first
    // because converting a float outside the integer's range is undefined behaviour.
    return static_cast<T_INT>(bounded(f));
}

void warn(const char* pcText)
{
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
}

// The three rules in their order, then the refusal of the noise.
void consistencyRules(tSonar* ps)
{
    // The wave reader wins over the channel simulation. This must come first, because the later
    // rules test the channel switch it may clear. With the defaults alone both are on: the channel
    // simulation goes off here, the next rule then clears environment, system and hardware, and a
    // pure wave reader setup remains after two warnings.
    if (ps->bWavereaderEnabled && ps->bChannelsimulationEnabled)
    {
        warn("Wavereader and channelsimulation have been enabled. Just keep wavereader enabled!");
        ps->bChannelsimulationEnabled = 0;
    }
    const bool bAnyPart = ps->bEnvironmentEnabled || ps->bSystemEnabled || ps->bHardwaresimulationEnabled;
    const bool bAllParts = ps->bEnvironmentEnabled && ps->bSystemEnabled && ps->bHardwaresimulationEnabled;
    // After this rule the three part switches equal the channel switch: all on with it, all off
    // without it. Init and Process build on that, for example when Process uses the environment
    // and both hardware simulations without testing them.
    if (ps->bChannelsimulationEnabled && !bAllParts)
    {
        warn("Channelsimulation is enabled. Set Environment, System and Hardware simulation enabled!");
        ps->bEnvironmentEnabled = ps->bSystemEnabled = ps->bHardwaresimulationEnabled = 1;
    }
    else if (!ps->bChannelsimulationEnabled && bAnyPart)
    {
        warn("Channelsimulation is disabled. Set Environment, System and Hardware simulation disabled!");
        ps->bEnvironmentEnabled = ps->bSystemEnabled = ps->bHardwaresimulationEnabled = 0;
    }
    // The noise is added into the channel's output, which only the channel
    // simulation has.
    if (ps->bNoisegenerationEnabled && !ps->bChannelsimulationEnabled)
    {
        warn("Noisegeneration needs the channelsimulation (not with the wavereader). Set Noisegeneration disabled!");
        ps->bNoisegenerationEnabled = 0;
    }
}

// The wave reader plays its files at the simulation's rate whatever rate
// they were recorded at (its loads at init do not compare rates): a file
// of another rate would give every echo the wrong delay and frequency, so
// it is said, once per file.
void warnOfOtherRates(const tTovixAlgCoreCommonWavreader* psReader, float fSampleRate)
{
    for (int c = 0; c < psReader->iNumChannels; ++c)
    {
        // The index is the hydrophone number as well as the reader's channel, which is why the
        // message can name the hydrophone by it.
        const tTovixAlgCoreCommonWavreaderWaveAbstraction& s = psReader->psWaveAbstraction[c];
        // Channels without a loaded file are skipped, since they have no rate to compare. Example:
        // a 96000 Hz recording played at 192000 Hz runs twice as fast, so an echo at 10 ms arrives
        // at 5 ms and a 30 kHz tone sounds at 60 kHz. The mismatch is only reported; init carries
        // on.
        if (s.bLoaded && !(s.fFileSampleRate == fSampleRate))
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "SonarSim: '%s' is recorded at %g Hz, the simulation runs at %g Hz; hydrophone %d "
                                 "plays it at the simulation's rate.",
                                 s.pcFileName, double(s.fFileSampleRate), double(fSampleRate), c);
    }
}

// Frees the module after a failed init (its children included).
tSonar* failInit(tSonar* ps)
{
    // Returns null so that a failing step in Init can clean up and leave in one statement. ps must
    // not be touched afterwards, as Free destroys the struct too.
    TovixAlgCoreSyssimSonarFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarGetType()
{
    return &kType;
}

// Converts the band from Hz to an inclusive range of FFT bins. Example with N = 1024, fs = 192000
// and the default band (70000 Hz centre, 40000 Hz wide, 10 percent): the edges 50000 and 90000 Hz
// give k0 = 266 and k1 = 480, the widening is 48, so the first bin is 218, the last one 528 cut to
// 512, and 295 bins remain. It needs the FFT length, a positive sample rate and the band settings
// in place.
void TovixAlgCoreSyssimSonarComputeBand(tTovixAlgCoreSyssimSonar* ps)
{
    const T_FLOAT N = static_cast<T_FLOAT>(ps->iFftOrder);
    const T_FLOAT fs = ps->fSampleRate;
    const T_FLOAT B = ps->fProcessingBandwidth;
    const T_FLOAT fc = ps->fCenterFrequency;
    // Bins from zero up to half the sample rate, both included; N = 1024 gives 513, numbered 0 to
    // 512.
    ps->iNumBins = ps->iFftOrder / 2 + 1;
    T_INT k0 = truncated((fc - B * 0.5f) / fs * N);
    // Keeps a band that starts above half the sample rate from giving a first bin beyond the last.
    // With N = 512 and fs = 48000 the default band has k0 = 533, cut to 256; less the widening of
    // 96 the first bin is 160. Uncut it would be 437 against a last bin of 256, and the count
    // would be negative.
    if (k0 >= ps->iNumBins)
        k0 = ps->iNumBins - 1;
    // The lower edge is rounded down and the upper one up, so bins that the band only partly
    // covers are included.
    const T_INT k1 = TovixAlgCoreMathCeil(bounded((fc + B * 0.5f) / fs * N));
    // The widening is a percentage of the upper bin index.
    const T_FLOAT o = static_cast<T_FLOAT>(k1) * ps->fBandwidthOffset / 100.0f;
    ps->iFirstBin = k0 - truncated(o);
    if (ps->iFirstBin < 0)
        ps->iFirstBin = 0;
    ps->iLastBin = k1 + TovixAlgCoreMathCeil(bounded(o));
    if (ps->iLastBin > ps->iNumBins - 1)
        ps->iLastBin = ps->iNumBins - 1;
    // Both ends count, hence the plus one. With the settings inside their ranges the clamps leave
    // at least one bin.
    ps->iNumBandBins = ps->iLastBin - ps->iFirstBin + 1;
}

tTovixAlgCoreSyssimSonar* TovixAlgCoreSyssimSonarInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                      const char* pcLongName, T_INT iFrameshift, T_INT iFftOrder,
                                                      T_FLOAT fSampleRate, T_INT iNumHydrophones,
                                                      T_INT iNumProjectors)
{
    // The negated test refuses a NaN sample rate along with zero and negative ones; the band
    // computation divides by it. Zero hydrophones or projectors are accepted, and the buffers then
    // still get one row. Nothing is allocated yet, so a plain return is enough.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumHydrophones < 0 || iNumProjectors < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Sonar system simulation: frame shift %d, sample rate %f or channel counts %d, %d "
                             "unusable.",
                             static_cast<int>(iFrameshift), static_cast<double>(fSampleRate),
                             static_cast<int>(iNumHydrophones), static_cast<int>(iNumProjectors));
        return nullptr;
    }
    // 1. The module, its defaults and what the parent gives.
    tSonar* ps = TovixAlgCoreModuleCreate<tSonar>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                  pcKey, pcLongName);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // Set after the defaults and before the settings are read: a length in the settings replaces
    // the parent's, otherwise the parent's stays.
    ps->iFftOrder = iFftOrder;
    ps->iNumHydrophones = iNumHydrophones;
    ps->iNumProjectors = iNumProjectors;
    std::snprintf(ps->pcPrefix, sizeof(ps->pcPrefix), "%s", pcKey != nullptr ? pcKey : "");

    // 2. The switches and the band, then 3. the rules.
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, ps->pcPrefix, psConfig, iFrameshift, fSampleRate);
    // Catches a parent's length that was too small and not replaced by the settings. A frame shift
    // of 256 gives 512. It has to happen before the band is computed and before the children
    // receive the length.
    if (ps->iFftOrder < 2)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Sonar system simulation: FFT order %d below 2. Set to twice the frameshift (%d).",
                             static_cast<int>(ps->iFftOrder), static_cast<int>(2 * iFrameshift));
        ps->iFftOrder = 2 * iFrameshift;
    }
    consistencyRules(ps);

    // 4. The processing band.
    TovixAlgCoreSyssimSonarComputeBand(ps);

    // The children live on this module's own memory manager and profiler, not the parent's, so
    // they have to be freed before the module is destroyed.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    // 5. Environment.
    if (ps->bEnvironmentEnabled)
    {
        ps->psEnvironment = TovixAlgCoreSyssimSonarEnvironmentInit(psMem, psProf, psConfig, "Env",
                                                                   "Environment discribing module", ps->pcPrefix,
                                                                   iFrameshift, fSampleRate, ps->iFftOrder);
        if (ps->psEnvironment == nullptr)
        {
            TovixAlgCoreMessage("Environment for sonar system simulation failed!", TOVIX_MESSAGE_ERROR);
            return failInit(ps);
        }
        // Sets the row count of ppfTargetSignals, so it must be known before the channel branch
        // allocates that buffer.
        ps->iNumTargetSignals = ps->psEnvironment->iMaximumNumberOfTargets;
    }
    // 6. System description (positions default to the environment's size).
    if (ps->bSystemEnabled)
    {
        static const T_FLOAT kNoEnvironment[3] = {500.0f, 500.0f, 500.0f};
        const T_FLOAT* pfEnvSize = ps->psEnvironment != nullptr ? ps->psEnvironment->pfEnvSize : kNoEnvironment;
        ps->psSystem = TovixAlgCoreSyssimSonarSystemInit(psMem, psProf, psConfig, "Sys", "System describing module",
                                                         ps->pcPrefix, iFrameshift, fSampleRate, ps->iFftOrder,
                                                         iNumHydrophones, iNumProjectors, pfEnvSize);
        if (ps->psSystem == nullptr)
        {
            TovixAlgCoreMessage("System for sonar system simulation failed!", TOVIX_MESSAGE_ERROR);
            return failInit(ps);
        }
    }
    // 7. Hardware simulation: wet to dry, then dry to wet.
    bool bFailed = false;
    if (ps->bHardwaresimulationEnabled)
    {
        // The argument before the system pointer selects the direction: 1 for wet to dry, 0 for
        // dry to wet. Both directions get the same channel counts.
        ps->psHardwareSimWetToDry = TovixAlgCoreSyssimSonarHardwareSimInit(
            psMem, psProf, psConfig, "HardwareSimWetToDry", "Hardwase simulation wet to dry", ps->pcPrefix, iFrameshift,
            fSampleRate, ps->iFftOrder, iNumHydrophones, iNumProjectors, 1, ps->psSystem);
        if (ps->psHardwareSimWetToDry == nullptr)
        {
            TovixAlgCoreMessage("Initialization of hardwase simulation wet to dry failed!", TOVIX_MESSAGE_ERROR);
            // The failure is only noted here. It keeps the wave reader from being made, while the
            // channel branch still builds the channel simulation before it gives up.
            bFailed = true;
        }
        else
        {
            ps->psHardwareSimDryToWet = TovixAlgCoreSyssimSonarHardwareSimInit(
                psMem, psProf, psConfig, "HardwareSimDryToWet", "Hardwase simulation dry to wet", ps->pcPrefix,
                iFrameshift, fSampleRate, ps->iFftOrder, iNumHydrophones, iNumProjectors, 0, ps->psSystem);
            if (ps->psHardwareSimDryToWet == nullptr)
            {
                TovixAlgCoreMessage("Initialization of hardwase simulation dry to wet failed!", TOVIX_MESSAGE_ERROR);
                bFailed = true;
            }
        }
    }
    // 8. The wave reader plays the hydrophone signals.  It is made without
    // the list and then reads its keys under this module's key, so that its
    // files are opened once.
    if (ps->bWavereaderEnabled && !bFailed)
    {
        ps->psWavreader = TovixAlgCoreCommonWavreaderInit(psMem, psProf, nullptr, "Wavreader", "Hydrophones",
                                                          "SonarHydrophoneData", iFrameshift, fSampleRate,
                                                          TovixAlgCoreAtLeastOne(iNumHydrophones));
        if (ps->psWavreader == nullptr)
        {
            TovixAlgCoreMessage("Wavereader for sonar system simulation failed!", TOVIX_MESSAGE_ERROR);
            return failInit(ps);
        }
        TovixAlgCoreCommonWavreaderReadConfig(ps->psWavreader, psConfig, ps->pcPrefix);
        // Has to follow the reading of the keys, which say what to load, and precede the rate
        // check, which looks at loaded files only.
        if (TovixAlgCoreCommonWavreaderLoadFiles(ps->psWavreader) != 0)
        {
            TovixAlgCoreMessage("Wavereader for sonar system simulation failed!", TOVIX_MESSAGE_ERROR);
            return failInit(ps);
        }
        warnOfOtherRates(ps->psWavreader, fSampleRate);
    }
    else if (ps->bChannelsimulationEnabled)
    {
        // The channel branch: channel simulation and its three buffers.
        ps->psChannelSim = TovixAlgCoreSyssimSonarChannelSimInit(
            psMem, psProf, psConfig, "ChanResp", "Channel response", ps->pcPrefix, iFrameshift, fSampleRate,
            ps->iFftOrder, ps->iFirstBin, ps->iLastBin, ps->iNumBandBins, iNumHydrophones, iNumProjectors,
            ps->psEnvironment, ps->psSystem);
        if (ps->psChannelSim == nullptr)
        {
            TovixAlgCoreMessage("Initialization of simulation channel for sonar system simulation failed!",
                                TOVIX_MESSAGE_ERROR);
            return failInit(ps);
        }
        // From here on an existing channel simulation implies both hardware simulations, which is
        // why Process calls them without a null test.
        if (bFailed || ps->psHardwareSimWetToDry == nullptr || ps->psHardwareSimDryToWet == nullptr)
            return failInit(ps);
        // The buffers are looked up by field name, so these strings must match the entries of
        // kArrays. The first failure stops the chain, and failInit releases what was already
        // allocated.
        if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppfTargetSignals") != 0 ||
            TovixAlgCoreModuleAllocArray(&kType, ps, "ppfChanSimIn") != 0 ||
            TovixAlgCoreModuleAllocArray(&kType, ps, "ppfChanSimOut") != 0)
            return failInit(ps);
    }
    if (bFailed)
        return failInit(ps);
    // 9. Noise generation (refused by the rules above without the channel
    // simulation).
    if (ps->bNoisegenerationEnabled)
    {
        // The noise generator covers the same bins as the channel simulation. It is handed the
        // environment and the system but does not own them.
        ps->psNoiseGen = TovixAlgCoreSyssimSonarNoiseGenInit(psMem, psProf, psConfig, "NoiseGen", "Noise generation",
                                                             ps->pcPrefix, iFrameshift, fSampleRate, ps->iFftOrder,
                                                             iNumHydrophones, ps->iFirstBin, ps->iLastBin,
                                                             ps->psEnvironment, ps->psSystem);
        if (ps->psNoiseGen == nullptr)
        {
            TovixAlgCoreMessage("Initialization of noise generation for sonar system simulation failed!",
                                TOVIX_MESSAGE_ERROR);
            return failInit(ps);
        }
    }
    return ps;
}

// Produces one frame. ppfHydrophones must hold iNumHydrophones rows of iFrameshift samples. The
// projectors are not read while the wave reader plays or the channel is switched off.
void TovixAlgCoreSyssimSonarProcess(tTovixAlgCoreSyssimSonar* ps, T_FLOAT** ppfHydrophones, T_FLOAT** ppfProjectors)
{
    // Lives until the function is left, so the early returns are covered as well.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    // The switch is looked up again on every frame. With the reader switched off, control falls
    // through to the zeroing below and, as there is no channel simulation beside a reader, the
    // hydrophones stay silent.
    if (ps->psWavreader != nullptr && TovixAlgCoreFieldLoad(&ps->psWavreader->bActive))
    {
        // The reader was made with at least one channel, so with no hydrophones there would be no
        // row for it to fill.
        if (ps->iNumHydrophones > 0)
            TovixAlgCoreCommonWavreaderProcess(ps->psWavreader, ppfHydrophones);
        return;
    }
    TovixPalSet2DFloatToZero(ppfHydrophones, ps->iNumHydrophones, F);
    if (ps->psChannelSim == nullptr)
        return;
    // Read once and kept, so a change of the switch during the frame cannot mix the two branches.
    const bool bChannel = TovixAlgCoreFieldLoad(&ps->psChannelSim->bActive) != 0;
    if (bChannel)
    {
        // Projectors through the hardware and the channel; then the
        // environment moves for the next frame.
        TovixAlgCoreSyssimSonarHardwareSimProcess(ps->psHardwareSimDryToWet, ppfProjectors, ps->ppfChanSimIn);
        TovixAlgCoreSyssimSonarChannelSimProcess(ps->psChannelSim, ps->ppfChanSimOut, ps->ppfChanSimIn,
                                                 ps->ppfTargetSignals);
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps->psEnvironment);
    }
    else
        TovixPalSet2DFloatToZero(ps->ppfChanSimOut, ps->iNumHydrophones, F);
    // The noise goes in before the wet-to-dry hardware and so passes through it like the echoes.
    // With the channel off, the zeroed buffer makes the frame pure noise; without that zeroing,
    // noise would pile up on the previous frame's output.
    if (ps->psNoiseGen != nullptr && TovixAlgCoreFieldLoad(&ps->psNoiseGen->bActive))
        TovixAlgCoreSyssimSonarNoiseGenProcess(ps->psNoiseGen, ps->ppfChanSimOut);
    TovixAlgCoreSyssimSonarHardwareSimProcess(ps->psHardwareSimWetToDry, ps->ppfChanSimOut, ppfHydrophones);
}

int TovixAlgCoreSyssimSonarReset(tTovixAlgCoreSyssimSonar* ps)
{
    // The buffer exists only in the channel branch, so the wave reader setup skips this.
    if (ps->ppfTargetSignals != nullptr)
        TovixPalSet2DFloatToZero(ps->ppfTargetSignals, ps->iNumTargetSignals, ps->iFrameshift);
    if (ps->psEnvironment != nullptr)
        TovixAlgCoreSyssimSonarEnvironmentReset(ps->psEnvironment);
    if (ps->psHardwareSimDryToWet != nullptr)
        TovixAlgCoreSyssimSonarHardwareSimReset(ps->psHardwareSimDryToWet);
    if (ps->psHardwareSimWetToDry != nullptr)
        TovixAlgCoreSyssimSonarHardwareSimReset(ps->psHardwareSimWetToDry);
    int iResult = 0;
    // Init makes either the reader or the channel simulation, so one branch at most has something
    // to reset.
    if (ps->bWavereaderEnabled && ps->psWavreader != nullptr)
        iResult = TovixAlgCoreCommonWavreaderReset(ps->psWavreader);
    else if (ps->psChannelSim != nullptr)
        iResult = TovixAlgCoreSyssimSonarChannelSimReset(ps->psChannelSim);
    if (ps->psNoiseGen != nullptr && TovixAlgCoreFieldLoad(&ps->psNoiseGen->bActive))
        iResult = TovixAlgCoreSyssimSonarNoiseGenReset(ps->psNoiseGen);
    return iResult;
}

// Accepts null and a module whose init stopped halfway, so each optional child is tested first.
// Pointers are cleared as the children go.
int TovixAlgCoreSyssimSonarFree(tTovixAlgCoreSyssimSonar* ps)
{
    if (ps == nullptr)
        return 0;
    // The buffers go with the module's arrays at the end.  The children
    // that use the environment and the system go first.
    int iResult = 0;
    if (ps->psNoiseGen != nullptr)
    {
        iResult = TovixAlgCoreSyssimSonarNoiseGenFree(ps->psNoiseGen);
        ps->psNoiseGen = nullptr;
    }
    if (ps->psChannelSim != nullptr)
    {
        const int r = TovixAlgCoreSyssimSonarChannelSimFree(ps->psChannelSim);
        ps->psChannelSim = nullptr;
        // Keeps the first failure: if the noise generator gave 0 and this gives 3, 3 is carried on
        // to the final return, whatever the later steps yield with 0.
        iResult = iResult != 0 ? iResult : r;
    }
    // Their results are ignored.
    TovixAlgCoreSyssimSonarHardwareSimFree(ps->psHardwareSimWetToDry);
    // Neither call is guarded, and in a wave reader setup no hardware simulation was ever made, so
    // this function has to accept null.
    TovixAlgCoreSyssimSonarHardwareSimFree(ps->psHardwareSimDryToWet);
    ps->psHardwareSimWetToDry = ps->psHardwareSimDryToWet = nullptr;
    if (ps->psEnvironment != nullptr)
    {
        const int r = TovixAlgCoreSyssimSonarEnvironmentFree(ps->psEnvironment);
        ps->psEnvironment = nullptr;
        if (r != 0)
            return r;
    }
    if (ps->psSystem != nullptr)
    {
        const int r = TovixAlgCoreSyssimSonarSystemFree(ps->psSystem);
        ps->psSystem = nullptr;
        if (r != 0)
            return r;
    }
    if (ps->psWavreader != nullptr)
    {
        const int r = TovixAlgCoreCommonWavreaderFree(ps->psWavreader);
        ps->psWavreader = nullptr;
        if (r != 0)
            return r;
    }
    // Last, because it releases the struct itself along with the buffers, whose sizes are still
    // read from its fields. ps is invalid after this.
    const int r = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : r;
}
