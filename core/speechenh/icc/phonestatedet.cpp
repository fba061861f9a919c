/*
 * Decides frame by frame whether phone channels carry speech, which channel talks, and whether a
 * pause holds noise that differs between channels, then passes these results to the state
 * analysis. StatedetProcess runs the stages in a fixed order: the voice activity decision opens
 * either the channel search or the noise comparison, and the state analysis comes last. The stages
 * exchange results through fields of the parent struct, and the channel search reads the VAD's
 * threshold through a pointer. An Init stores sizes, sets defaults and reads the configuration
 * before it derives values or allocates arrays.
 */
#include "core/speechenh/icc/phonestatedet.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedet tSd;
typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad tVad;
typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana tVaana;
typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana tNa;

// ------------------------------------------------------------ tables

const tTovixAlgCoreParam kSdSettings[] = {
    TOVIX_PARAM(tSd, bActive, "ActivePhonesigenhStatedet").byDefault(1),
    TOVIX_PARAM(tSd, bVadEnabled, "EnabledStatedetVad").written("Enabled Statedet Vad").column(36).byDefault(1).shape(),
    TOVIX_PARAM(tSd, bVadAnalysisEnabled, "EnabledStatedetVadAnalysis").written("Enabled Statedet VadAnalysis").column(36).byDefault(1).shape(),
    TOVIX_PARAM(tSd, bNoiseAnalysisEnabled, "EnabledStatedetNoiseAnalysis").written("Enabled Statedet NoiseAnalysis").byDefault(1).shape(),
    TOVIX_PARAM(tSd, bStateAnalysisEnabled, "EnabledStatedetStateAnalysis").written("Enabled Statedet StateAnalysis").byDefault(1).shape(),
};
// The four Enabled keys are consulted in Init, where they decide which stages are created;
// changing one afterwards neither creates nor frees a stage. The stages' own bActive fields
// differ: StatedetProcess loads them per frame, so a stage can be paused and resumed.
const tTovixAlgCoreParamTable kSdTable = TOVIX_PARAM_TABLE("Phone state detection", kSdSettings);
const tTovixAlgCoreParamTable* const kSdTables[] = {&kSdTable};
// The size expression refers to ps->iNumChannels, so Init has to store the channel count before it
// calls TovixAlgCoreModuleAllocArrays.
const tTovixAlgCoreModuleArray kSdArrays[] = {
    TOVIX_MODULE_ARRAY(tSd, pfVoiceActivity, ps->iNumChannels),
};
// The same descriptor must go to ModuleCreate, ModuleAllocArrays and ModuleDestroy. A new
// per-channel array belongs in the list above, so that it is allocated along with the others.
const tTovixAlgCoreModuleType kSdType =
    TOVIX_MODULE_TYPE(tSd, "Statedet", "State detection", TOVIX_MODULE_PROFILER_UNDER_PARENT, kSdArrays,
                      TOVIX_MODULE_COUNT(kSdArrays), kSdTables, TOVIX_MODULE_COUNT(kSdTables));

// VadMaxVADFreq has no default here because it depends on the sample rate; VadInit fills it in.
// Its range is a fraction of the sample rate, so 0.5 means 8000 Hz at 16 kHz. The activity is a
// mean of gains no larger than 1, so a threshold above 1 cannot be reached, while a threshold of 0
// is met even by silence.
const tTovixAlgCoreParam kVadSettings[] = {
    TOVIX_PARAM(tVad, bActive, "ActiveStatedetVad").written("Active Statedet Vad").byDefault(1),
    TOVIX_PARAM(tVad, fOverestdB, "VadOverestdB").written("Vad OverestdB").column(28).byDefault(1.5).range(-100, 100).unit("dB"),
    TOVIX_PARAM(tVad, fSmoothingdBps, "VadSmoothingdBps").written("Vad SmoothingdBps").column(28).byDefault(300).range(0, 100000).unit("dB/s"),
    TOVIX_PARAM(tVad, fActivityThreshold, "VadActivityThreshold").written("Vad Activity Threshold").byDefault(0.5).range(0, 100),
    TOVIX_PARAM(tVad, fMaxVADFreq, "VadMaxVADFreq").written("Vad Max VAD Freq").column(28).range(0, 0.5).rangeInFs().clamp().unit("Hz"),
    TOVIX_PARAM(tVad, iGracePeriod, "VadGracePeriod").written("Vad Grace Period").column(28).byDefault(0).range(0, 1000000),
};
const tTovixAlgCoreParamTable kVadTable = TOVIX_PARAM_TABLE("Phone VAD", kVadSettings);
const tTovixAlgCoreParamTable* const kVadTables[] = {&kVadTable};
// Gains and magnitudes are sized for the full iNumSubbands, not for iMaxVADBin, so that SetMaxFreq
// can raise the limit during processing without a new allocation.
const tTovixAlgCoreModuleArray kVadArrays[] = {
    TOVIX_MODULE_ARRAY(tVad, piFramesWithNoSpeech, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tVad, ppfWienerFilter, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tVad, ppfPhoneMag, ps->iNumChannels, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kVadType =
    TOVIX_MODULE_TYPE(tVad, "Vad", "Voice activity detection", TOVIX_MODULE_PROFILER_UNDER_PARENT, kVadArrays,
                      TOVIX_MODULE_COUNT(kVadArrays), kVadTables, TOVIX_MODULE_COUNT(kVadTables));

const tTovixAlgCoreParam kVaanaSettings[] = {
    TOVIX_PARAM(tVaana, bActive, "ActiveStatedetVaana").written("Active Statedet Vaana").byDefault(1),
};
const tTovixAlgCoreParamTable kVaanaTable = TOVIX_PARAM_TABLE("Phone voice activity analysis", kVaanaSettings);
const tTovixAlgCoreParamTable* const kVaanaTables[] = {&kVaanaTable};
// This stage owns no arrays, which is why VaanaInit has no allocation step.
const tTovixAlgCoreModuleType kVaanaType =
    TOVIX_MODULE_TYPE(tVaana, "Vaana", "Voice activity analysis", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kVaanaTables, TOVIX_MODULE_COUNT(kVaanaTables));

// iNumMelBands must keep its value after Init: Process and Reset loop up to it over arrays
// allocated with that size. fMaxFreq is built into the filterbank during Init, so a later write to
// the field would not change the analysis.
const tTovixAlgCoreParam kNaSettings[] = {
    TOVIX_PARAM(tNa, bActive, "ActiveStatedetNoiseana").written("Active Statedet Noiseana").byDefault(1),
    TOVIX_PARAM(tNa, iNumMelBands, "NoiseanaNumMelBands").written("Noiseana NumMelBands").column(35).byDefault(12).range(1, 128).shape(),
    TOVIX_PARAM(tNa, fMaxFreq, "NoiseanaMaxFreq").written("Noiseana MaxFreq").column(35).range(0, 0.5).rangeInFs().clamp().unit("Hz").shape(),
    TOVIX_PARAM(tNa, fMagThreshold, "NoiseanaMagThreshold").written("Noiseana MagThreshold").column(35).byDefault(0.5).range(0, 1000),
    TOVIX_PARAM(tNa, fPhaseThreshold, "NoiseanaPhaseThreshold").written("Noiseana PhaseThreshold").column(35).byDefault(0.05).range(0, 1000),
    TOVIX_PARAM(tNa, fSmoothingMagdBps, "NoiseanaSmoothingMagdBps").written("Noiseana SmoothingMagdBps").column(35).byDefault(300).range(0, 100000).unit("dB/s"),
    TOVIX_PARAM(tNa, fSmoothingPhaseRadps, "NoiseanaSmoothingPhaseRadps").written("Noiseana SmoothingPhaseRadps").column(35).byDefault(8).range(0, 100000)
        .unit("rad/s"),
};
const tTovixAlgCoreParamTable kNaTable = TOVIX_PARAM_TABLE("Phone noise analysis", kNaSettings);
const tTovixAlgCoreParamTable* const kNaTables[] = {&kNaTable};
// ppfPhoneMag and ppfPhonePhase are the smoother states and must survive from one frame to the
// next. ppfTemp, pfTemp and pfDeltaPhase are rewritten on each run of Process. The last two have
// no channel dimension because they hold differences between channels 0 and 1.
const tTovixAlgCoreModuleArray kNaArrays[] = {
    TOVIX_MODULE_ARRAY(tNa, ppfPhoneMag, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNa, ppfPhonePhase, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNa, pfDeltaPhase, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tNa, ppfPhoneInMel, ps->iNumChannels, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tNa, ppfTemp, ps->iNumChannels, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tNa, pfTemp, ps->iNumMelBands),
};
const tTovixAlgCoreModuleType kNaType =
    TOVIX_MODULE_TYPE(tNa, "Noiseana", "Noise analysis", TOVIX_MODULE_PROFILER_UNDER_PARENT, kNaArrays,
                      TOVIX_MODULE_COUNT(kNaArrays), kNaTables, TOVIX_MODULE_COUNT(kNaTables));

// Turns a speed in dB per second into the step of a first-order smoother, s += a * (x - s). The
// remaining distance shrinks by fDbps * R / fs dB per frame. With 300 dB/s, R = 128 and fs = 16000
// that is 2.4 dB, so a = 1 - 10^(-0.12), about 0.24. A speed of 0 gives a = 0 and freezes the
// smoothed value.
float smoothingFactor(float fDbps, int R, float fs)
{
    return 1.0f - std::pow(10.0f, -fDbps * static_cast<float>(R) / (20.0f * fs));
}

// Bins below fHz: trunc(K / (fs / 2) * f), limited to 0 .. K.
int binsBelow(int K, float fs, float fHz)
{
    // With K = 128 and fs = 16000, 4000 Hz gives 128 / 8000 * 4000 = 64 bins, and 8000 Hz gives
    // the full 128.
    const float f = static_cast<float>(K) / (fs / 2.0f) * fHz;
    // The negated test also sends NaN to 0, which a plain f <= 0 would let through to the integer
    // cast.
    if (!(f > 0.0f))
        return 0;
    // The comparison is made in float before the cast, because converting a float too large for
    // int is undefined.
    return f >= static_cast<float>(K) ? K : static_cast<int>(f);
}

}  // namespace

// The descriptors have internal linkage, so these getters are how other source files reach them.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetGetType() { return &kSdType; }
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadGetType() { return &kVadType; }
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaGetType() { return &kVaanaType; }
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaGetType() { return &kNaType; }

// ------------------------------------------------------------------ VAD

tVad* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadInit(tTovixAlgCoreMemManagement* psMemParent,
                                                         tTovixAlgCoreProfiler* psProfilerParent,
                                                         const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                         T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the ICC voice activity detection module...", TOVIX_MESSAGE_DEBUG);
    // The sample rate is a divisor in the smoothing factor and in the bin count, so it must be
    // positive; the negated form rejects NaN too.
    if (iNumChannels < 1 || iNumSubbands < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tVad* ps = TovixAlgCoreModuleCreate<tVad>(&kVadType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Both counts must be in place before the setters and the allocation below: SetMaxFreq limits
    // its bin to iNumSubbands, and the array sizes are taken from these fields.
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kVadTable, ps);
    // Placed after the defaults and before the configuration, so that half the sample rate holds
    // unless the configuration names another limit.
    ps->fMaxVADFreq = fSampleRate / 2.0f;
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kVadTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // The configuration fills in the file values alone. Passing each one back through its setter
    // computes the derived value that Process uses.
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetOverestimation(ps, ps->fOverestdB);
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetSmoothing(ps, ps->fSmoothingdBps);
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetMaxFreq(ps, ps->fMaxVADFreq);
    if (TovixAlgCoreModuleAllocArrays(&kVadType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadFree(ps);
        return nullptr;
    }
    // Must come after the configuration is read, since Reset copies iGracePeriod into the
    // counters, and after the allocation, since it writes the arrays.
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadReset(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetOverestimation(tVad* ps, T_FLOAT fDb)
{
    TovixAlgCoreFieldStore(&ps->fOverestdB, fDb);
    // The divisor is 10 and not 20 because the factor multiplies the squared noise in Process. The
    // default of 1.5 dB gives about 1.41, so a bin needs a smoothed magnitude above roughly 1.19
    // times the noise before its gain leaves 0.
    TovixAlgCoreFieldStore(&ps->fOverestimation, std::pow(10.0f, fDb / 10.0f));
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetSmoothing(tVad* ps, T_FLOAT fDbps)
{
    TovixAlgCoreFieldStore(&ps->fSmoothingdBps, fDbps);
    TovixAlgCoreFieldStore(&ps->fSmoothingFactor, smoothingFactor(fDbps, ps->iFrameshift, ps->fSampleRate));
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetMaxFreq(tVad* ps, T_FLOAT fHz)
{
    // Callers at run time do not pass through the parameter table's range, so the limit is applied
    // again here. This also keeps the stored frequency in step with the bin count derived from it.
    if (fHz > ps->fSampleRate / 2.0f)
        fHz = ps->fSampleRate / 2.0f;
    TovixAlgCoreFieldStore(&ps->fMaxVADFreq, fHz);
    TovixAlgCoreFieldStore(&ps->iMaxVADBin, binsBelow(ps->iNumSubbands, ps->fSampleRate, fHz));
}

// Hands out the address and not the value, so the voice activity analysis follows later changes of
// the threshold. The pointer is valid for as long as the VAD module exists.
T_FLOAT* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadGetThreshold(tVad* ps)
{
    return &ps->fActivityThreshold;
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadProcess(tVad* ps, T_FLOAT** ppfNoise,
                                                           tTovixAlgCoreComplex** ppcSpectra,
                                                           T_FLOAT* pfVoiceActivity, T_BOOL* pbSpeech)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    *pbSpeech = 0;
    // Each setting is loaded once into a local, so one frame uses the same value for its channels
    // and bins even if a setter runs meanwhile. The settings are loaded separately, so two changes
    // made together may take effect in different frames.
    const int iBins = TovixAlgCoreFieldLoad(&ps->iMaxVADBin);
    const float a = TovixAlgCoreFieldLoad(&ps->fSmoothingFactor);
    const float fOver = TovixAlgCoreFieldLoad(&ps->fOverestimation);
    const float fThreshold = TovixAlgCoreFieldLoad(&ps->fActivityThreshold);
    const int iGrace = TovixAlgCoreFieldLoad(&ps->iGracePeriod);
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        const tTovixAlgCoreComplex* pcX = ppcSpectra[c];
        const float* pfN = ppfNoise[c];
        float* pfM = ps->ppfPhoneMag[c];
        float* pfW = ps->ppfWienerFilter[c];
        float fSum = 0.0f;
        for (int k = 0; k < iBins; ++k)
        {
            // Sum of absolute parts instead of the root of squares: 3 + 4i counts as 7, not 5. The
            // result lies between 1 and about 1.41 times the true magnitude.
            const float m = std::fabs(pcX[k].re) + std::fabs(pcX[k].im);
            pfM[k] += a * (m - pfM[k]);
            // The gain uses the smoothed magnitude, not the current one. With a smoothed magnitude
            // of 2, noise 1 and overestimation 1.41, it is 1 - 1.41 / 4, about 0.65; with
            // magnitude 1 it would be -0.41 and is floored below.
            const float fM2 = pfM[k] * pfM[k];
            // A bin with no signal at all carries no speech (never 0/0).
            float W = fM2 > 0.0f ? 1.0f - pfN[k] * pfN[k] * fOver / fM2 : 0.0f;
            // Written as a negation so that a NaN gain also becomes 0 and cannot spread into the
            // channel's sum.
            if (!(W > 0.0f))
                W = 0.0f;
            pfW[k] = W;
            fSum += W;
        }
        // Plain mean over the evaluated bins, so it stays between 0 and 1. Four bins with gains
        // 0.65, 0, 0 and 0.9 give about 0.39, which is below the default threshold of 0.5. The
        // test on iBins avoids a division by zero when the frequency limit leaves no bin.
        const float fActivity = iBins > 0 ? fSum / static_cast<float>(iBins) : 0.0f;
        pfVoiceActivity[c] = fActivity;
        if (fActivity < fThreshold)
        {
            // Counts quiet frames since the channel last reached the threshold. With a grace
            // period of 3 the counter goes 1, 2 and still reports speech; the next increment
            // reaches 3, fails the test and is taken back to 2. Taking it back parks the counter,
            // so a long pause cannot overflow it. Periods of 0 and 1 add no extra frames. The flag
            // is set but not cleared here, so one channel is enough for speech.
            if (++ps->piFramesWithNoSpeech[c] < iGrace)
                *pbSpeech = 1;
            else
                --ps->piFramesWithNoSpeech[c];
        }
        else
        {
            *pbSpeech = 1;
            // A frame at or above the threshold restarts the grace period for this channel alone.
            ps->piFramesWithNoSpeech[c] = 0;
        }
    }
}

// Clears the per-bin state and leaves the settings and their derived values alone.
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadReset(tVad* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        // Starts with the grace period already used up. From 0, a silent start with a period of 3
        // would report two frames of speech; from 3, the increment gives 4, fails the test and
        // returns to 3.
        ps->piFramesWithNoSpeech[c] = ps->iGracePeriod;
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            ps->ppfWienerFilter[c][k] = 0.0f;
            ps->ppfPhoneMag[c][k] = 0.0f;
        }
    }
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadFree(tVad* ps)
{
    // Null is accepted because StatedetFree calls this for stages that were not created.
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kVadType, ps);
}

// ------------------------------------------------- voice-activity analysis

tVaana* TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                             tTovixAlgCoreProfiler* psProfilerParent,
                                                             const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                             T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                             T_INT iNumChannels, const T_FLOAT* pfActivityThreshold)
{
    TovixAlgCoreMessage("Initialization of the ICC voice activity analysis module...", TOVIX_MESSAGE_DEBUG);
    // Process starts its search at channel 0, so at least one channel has to exist.
    if (iNumChannels < 1)
        return nullptr;
    tVaana* ps =
        TovixAlgCoreModuleCreate<tVaana>(&kVaanaType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    // Borrowed from the VAD and not owned: the VAD must exist for as long as Process is called on
    // this module.
    ps->pfActivityThreshold = pfActivityThreshold;
    TovixAlgCoreParamTableSetDefaults(&kVaanaTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kVaanaTable, ps, "", psConfig, iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaProcess(tVaana* ps, const T_FLOAT* pfVoiceActivity,
                                                             T_INT* piActiveChannel)
{
    int iMax = 0;
    // The strict comparison lets the lowest index win a tie: activities 0.7, 0.9, 0.9 select
    // channel 1.
    for (int c = 1; c < ps->iNumChannels; ++c)
        if (pfVoiceActivity[c] > pfVoiceActivity[iMax])
            iMax = c;
    // Without a threshold pointer the limit is 0, so a channel with any activity qualifies.
    const float fThreshold =
        ps->pfActivityThreshold != nullptr ? TovixAlgCoreFieldLoad(ps->pfActivityThreshold) : 0.0f;
    // Below the limit the output is left untouched on purpose of the grace period: the VAD still
    // reports speech there, and the caller's previous channel stays selected until the speech flag
    // drops.
    if (pfVoiceActivity[iMax] > fThreshold)
        *piActiveChannel = iMax;
}

// Nothing is carried between frames in this module; the selected channel is kept in the parent
// struct, which resets it itself.
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaReset(tVaana* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaFree(tVaana* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kVaanaType, ps);
}

// ------------------------------------------------------- noise analysis

tNa* TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                             tTovixAlgCoreProfiler* psProfilerParent,
                                                             const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                             T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                             T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the ICC noise analysis module...", TOVIX_MESSAGE_DEBUG);
    // Process compares channel 0 with channel 1, so fewer than two channels cannot be analysed.
    if (iNumChannels < 2 || iNumSubbands < 2 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tNa* ps = TovixAlgCoreModuleCreate<tNa>(&kNaType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->bSmoothing = 1;
    TovixAlgCoreParamTableSetDefaults(&kNaTable, ps);
    ps->fMaxFreq = fSampleRate / 2.0f;
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kNaTable, ps, "", psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaSetSmoothingMag(ps, ps->fSmoothingMagdBps);
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaSetSmoothingPhase(ps, ps->fSmoothingPhaseRadps);
    // Comes after the configuration is read, because the band count and upper frequency fix the
    // filterbank's shape. It gets its memory from this module's own management, so it has to be
    // freed before the module is destroyed.
    ps->psMelFilterbank = TovixAlgCoreCommonMelFilterbankInit(
        ps->psMemManagement, binsBelow(iNumSubbands, fSampleRate, ps->fMaxFreq), ps->iNumMelBands, ps->fMaxFreq);
    if (ps->psMelFilterbank == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the noise analysis module has not been successful", TOVIX_MESSAGE_ERROR);
        // NoiseanaFree skips a null filterbank, so the same call serves this failure and the later
        // one, where the filterbank already exists.
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaFree(ps);
        return nullptr;
    }
    TovixAlgCoreMessage("Initialization of the noise analysis module has been successful", TOVIX_MESSAGE_DEBUG);
    if (TovixAlgCoreModuleAllocArrays(&kNaType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaSetSmoothingMag(tNa* ps, T_FLOAT fDbps)
{
    TovixAlgCoreFieldStore(&ps->fSmoothingMagdBps, fDbps);
    TovixAlgCoreFieldStore(&ps->fSmoothingMag, smoothingFactor(fDbps, ps->iFrameshift, ps->fSampleRate));
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaSetSmoothingPhase(tNa* ps, T_FLOAT fRadps)
{
    TovixAlgCoreFieldStore(&ps->fSmoothingPhaseRadps, fRadps);
    TovixAlgCoreFieldStore(&ps->fSmoothingPhase,
                           1.0f - static_cast<float>(ps->iFrameshift) * fRadps / ps->fSampleRate);
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaProcess(tNa* ps, tTovixAlgCoreComplex** ppcSpectra,
                                                                T_BOOL* pbSpatialNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    const int B = ps->iNumMelBands;
    const float aMag = TovixAlgCoreFieldLoad(&ps->fSmoothingMag);
    const float aPhase = TovixAlgCoreFieldLoad(&ps->fSmoothingPhase);
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        const tTovixAlgCoreComplex* pcX = ppcSpectra[c];
        float* pfM = ps->ppfPhoneMag[c];
        float* pfP = ps->ppfPhonePhase[c];
        for (int k = 0; k < K; ++k)
        {
            const float m = std::fabs(pcX[k].re) + std::fabs(pcX[k].im);
            // With the real part first the angle is pi/2 minus the usual one, up to a full turn.
            // Both compared channels use the same convention, so swapping the arguments in one
            // place would upset the difference.
            const float phase = std::atan2(pcX[k].re, pcX[k].im);
            pfM[k] += aMag * (m - pfM[k]);
            pfP[k] += aPhase * (phase - pfP[k]);
        }
        // The filterbank was set up for the bins below fMaxFreq, so that limit affects the level
        // comparison; the phase comparison further down uses the full K bins.
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFilterbank, pfM, ps->ppfPhoneInMel[c]);
        // log10 of 20 times the band value; a band of exactly 0 is taken at
        // the smallest normal float so that no infinity reaches the deltas.
        for (int b = 0; b < B; ++b)
        {
            // The factor 20 cancels when two channels are subtracted, so it matters just for the
            // floor below. Band values 1.0 and 0.1 differ by 1.0 after the logarithm.
            float v = 20.0f * ps->ppfPhoneInMel[c][b];
            // The negated test catches zero, negative values and NaN alike.
            if (!(v > 1.17549435e-38f))
                v = 1.17549435e-38f;
            ps->ppfTemp[c][b] = std::log10(v);
        }
    }
    float fSum = 0.0f;
    for (int b = 0; b < B; ++b)
    {
        // Taking the absolute value per band before averaging keeps a surplus in one band from
        // cancelling a deficit in another: differences of +0.6 and -0.6 average to 0.6, not 0. The
        // default threshold of 0.5 corresponds to a typical level ratio of about 3.2.
        ps->pfTemp[b] = std::fabs(ps->ppfTemp[0][b] - ps->ppfTemp[1][b]);
        fSum += ps->pfTemp[b];
    }
    ps->fDeltaSignal = fSum / static_cast<float>(B);
    fSum = 0.0f;
    for (int k = 0; k < K; ++k)
    {
        ps->pfDeltaPhase[k] = std::fabs(ps->ppfPhonePhase[0][k] - ps->ppfPhonePhase[1][k]);
        fSum += ps->pfDeltaPhase[k];
    }
    // Mean over the subbands, compared with its own threshold: differences of 0.02 and 0.12 give
    // 0.07, which exceeds the default 0.05. Either the level or the phase is enough to report
    // spatial noise.
    ps->fDeltaPhase = fSum / static_cast<float>(K);
    *pbSpatialNoise = (ps->fDeltaSignal > TovixAlgCoreFieldLoad(&ps->fMagThreshold) ||
                       ps->fDeltaPhase > TovixAlgCoreFieldLoad(&ps->fPhaseThreshold))
                          ? 1
                          : 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaReset(tNa* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int b = 0; b < ps->iNumMelBands; ++b)
            ps->ppfPhoneInMel[c][b] = 0.0f;
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaFree(tNa* ps)
{
    if (ps == nullptr)
        return 0;
    // The module is destroyed even if freeing the filterbank fails, and the earlier error is the
    // one returned.
    int iResult = 0;
    if (ps->psMelFilterbank != nullptr)
        iResult = TovixAlgCoreCommonMelFilterbankFree(ps->psMelFilterbank);
    ps->psMelFilterbank = nullptr;
    const int iDeinit = TovixAlgCoreModuleDestroy(&kNaType, ps);
    return iResult != 0 ? iResult : iDeinit;
}

// ------------------------------------------------------ state detection

tSd* TovixAlgCoreSpeechenhIccPhonesigenhStatedetInit(tTovixAlgCoreMemManagement* psMemParent,
                                                     tTovixAlgCoreProfiler* psProfilerParent,
                                                     const tTovixAlgCoreConfig* psConfig,
                                                     tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer,
                                                     T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                     T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the ICC state detection module...", TOVIX_MESSAGE_DEBUG);
    // Two channels are required here even when the noise comparison is disabled, although the VAD
    // alone would accept one.
    if (iNumChannels < 2)
        return nullptr;
    tSd* ps = TovixAlgCoreModuleCreate<tSd>(&kSdType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->psMixer = psMixer;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSdTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSdTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Shared exit for a stage that could not be created: it logs the text, then frees the stages
    // built so far. Stages not reached yet must still be null at that point, since StatedetFree
    // passes their pointers on.
    auto fail = [ps](const char* pcText) -> tSd* {
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetFree(ps);
        return nullptr;
    };
    // The other stages are switched off with the VAD because their input comes from its decision.
    // It also guarantees that psVad is set when the analysis below asks for its threshold.
    if (!ps->bVadEnabled)
    {
        ps->bVadAnalysisEnabled = 0;
        ps->bNoiseAnalysisEnabled = 0;
        ps->bStateAnalysisEnabled = 0;
        TovixAlgCoreMessage("All state detection modules have been disabled because the required VAD module is not "
                            "enabled!",
                            TOVIX_MESSAGE_WARNING);
    }
    else
    {
        ps->psVad = TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                       iFrameshift, fSampleRate, iNumSubbands,
                                                                       iNumChannels);
        if (ps->psVad == nullptr)
            return fail("Initialization of the voice activity detection module has not been successful");
        TovixAlgCoreMessage("Initialization of the voice activity detection module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->bVadAnalysisEnabled)
    {
        ps->psVaana = TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumSubbands, iNumChannels,
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadGetThreshold(ps->psVad));
        if (ps->psVaana == nullptr)
            return fail("Initialization of the voice activity analysis module has not been successful");
        TovixAlgCoreMessage("Initialization of the voice activity analysis module has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    // NoiseanaInit logs its own success, so this block has no message for it.
    if (ps->bNoiseAnalysisEnabled)
    {
        ps->psNoiseana = TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumSubbands, iNumChannels);
        if (ps->psNoiseana == nullptr)
            return fail("Initialization of the noise analysis module has not been successful");
    }
    if (ps->bStateAnalysisEnabled)
    {
        ps->psStateana = TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaInit(
            ps->psMemManagement, ps->psProfiler, psConfig, psMixer, iFrameshift, fSampleRate, iNumSubbands,
            iNumChannels);
        if (ps->psStateana == nullptr)
            return fail("Initialization of the state analysis module has not been successful");
        TovixAlgCoreMessage("Initialization of the state analysis module has been successful", TOVIX_MESSAGE_DEBUG);
    }
    if (TovixAlgCoreModuleAllocArrays(&kSdType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetFree(ps);
        return nullptr;
    }
    // Channel 0 is a valid result, so "none" needs -1 and not a zeroed field.
    ps->iActiveChannel = -1;
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetProcess(tSd* ps, tTovixAlgCoreComplex** ppcSpectra,
                                                        T_FLOAT** ppfNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // With the VAD missing or inactive the frame counts as a pause, so the noise analysis below
    // may run on it. pfVoiceActivity then keeps its old values, which is harmless to the channel
    // search because that needs the activity flag.
    if (ps->psVad != nullptr && TovixAlgCoreFieldLoad(&ps->psVad->bActive))
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadProcess(ps->psVad, ppfNoise, ppcSpectra, ps->pfVoiceActivity,
                                                              &ps->bGeneralActivity);
    else
        ps->bGeneralActivity = 0;
    // The index is reset to -1 as soon as speech ends. While speech lasts it carries over between
    // frames, which lets VaanaProcess keep the last talker during the grace period.
    if (ps->bGeneralActivity && ps->psVaana != nullptr && TovixAlgCoreFieldLoad(&ps->psVaana->bActive))
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaProcess(ps->psVaana, ps->pfVoiceActivity,
                                                                &ps->iActiveChannel);
    else
        ps->iActiveChannel = -1;
    // Runs in pauses alone, so the noise smoothers stand still during speech and continue from the
    // values of the last pause.
    if (!ps->bGeneralActivity && ps->psNoiseana != nullptr && TovixAlgCoreFieldLoad(&ps->psNoiseana->bActive))
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaProcess(ps->psNoiseana, ppcSpectra, &ps->bSpatialNoise);
    else
        ps->bSpatialNoise = 0;
    // Has to come last, because it takes the three results settled above for this same frame.
    if (ps->psStateana != nullptr && TovixAlgCoreFieldLoad(&ps->psStateana->bActive))
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaProcess(ps->psStateana, ps->bGeneralActivity,
                                                                   ps->iActiveChannel, ps->bSpatialNoise);
}

// Clears the parent's results first and then resets the existing stages in processing order. The
// first error ends the chain and is returned, leaving later stages as they were.
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetReset(tSd* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
        ps->pfVoiceActivity[c] = 0.0f;
    ps->iActiveChannel = -1;
    ps->bSpatialNoise = 0;
    ps->bGeneralActivity = 0;
    int iResult = 0;
    if (ps->psVad != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadReset(ps->psVad);
    if (iResult == 0 && ps->psVaana != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaReset(ps->psVaana);
    if (iResult == 0 && ps->psNoiseana != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaReset(ps->psNoiseana);
    if (iResult == 0 && ps->psStateana != nullptr)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaReset(ps->psStateana);
    return iResult;
}

int TovixAlgCoreSpeechenhIccPhonesigenhStatedetFree(tSd* ps)
{
    if (ps == nullptr)
        return 0;
    // The stages are freed before the parent because they were created from its memory management
    // and profiler. The first error skips the remaining stage calls, but the parent is destroyed
    // in either case and that first error is returned.
    int iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadFree(ps->psVad);
    if (iResult == 0)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaFree(ps->psVaana);
    if (iResult == 0)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaFree(ps->psNoiseana);
    if (iResult == 0)
        iResult = TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaFree(ps->psStateana);
    ps->psVad = nullptr;
    ps->psVaana = nullptr;
    ps->psNoiseana = nullptr;
    ps->psStateana = nullptr;
    const int iDeinit = TovixAlgCoreModuleDestroy(&kSdType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
