/*
 * Splits a multichannel frame into signal groups and drives control outputs from two of them with
 * a proportional-integral controller. The top module loads one configuration, clamps its channel
 * counts and makes up to three children: a signal selection, the active shielding and the QZFM
 * module. In each frame the selection, or a plain copy when it is not running, fills the group
 * buffers; the shielding then turns the frame means of its medical and reference groups into one
 * target per output and ramps to it. The controller carries errors, actuations and targets from
 * frame to frame, so frames must come in order, and its reset starts it afresh. Each init settles
 * its counts before it allocates, because the array tables take their sizes from those counts.
 */
#include "core/medsigpro/opmenhancement.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproOpmenhancement tOpm;
typedef tTovixAlgCoreMedsigproOpmenhancementActiveshielding tShield;
typedef tTovixAlgCoreMedsigproOpmenhancementQzfm tQzfm;

// The top init loads this file once and hands the same list to every child. The three modules all
// have a field bActive, so each needs a key of its own for it: bOpmEnhancementActive,
// bActiveShieldingActive and bQzfmEnhancementActive.
const char kFileName[] = "opm_enhancement.ini";
const char kInitText[] = "Initialization of the medical signal processing module...";

// ------------------------------------------------------- active shielding

const tTovixAlgCoreParam kShieldSettings[] = {
    TOVIX_PARAM(tShield, bActive, "bActiveShieldingActive").byDefault(0),
    TOVIX_PARAM(tShield, iNumberOfActiveShieldedSensors, "iNumberOfActiveShieldedSensors").range(0, 64).shape(),
    TOVIX_PARAM(tShield, iNumberOfInputChannelsPerActiveShieldedSensor,
                "iNumberOfInputChannelsPerActiveShieldedSensor")
        .byDefault(1)
        .range(1, 64)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM(tShield, iNumberOfOutputChannelsPerActiveShieldedSensor,
                "iNumberOfOutputChannelsPerActiveShieldedSensor")
        .byDefault(6)
        .range(1, 64)
        .ownerChecks()
        .shape(),
    // The control target and constants the tab edits: written to and read
    // from the file so that a saved tuning survives a restart.
    TOVIX_PARAM(tShield, fControlTargetValue, "fControlTargetValue").byDefault(0.0).range(-100000, 100000),
    TOVIX_PARAM(tShield, fProportionalControlConstant, "fProportionalControlConstant")
        .byDefault(0.001)
        .range(-1000, 1000),
    TOVIX_PARAM(tShield, fIntegralControlConstant, "fIntegralControlConstant").byDefault(0.0001).range(-1000, 1000),
};
// These entries write into arrays whose sizes depend on the settings above, so they form a table
// of their own that is read only after the arrays exist. Merging the two tables would make the
// read touch unallocated rows.
const tTovixAlgCoreParam kShieldSensors[] = {
    TOVIX_PARAM_ARRAY(tShield, pbSensorMeasuresTotalField, "pbSensorMeasuresTotalField_sensor%d",
                      ps->iNumberOfActiveShieldedSensors)
        .byDefault(0),
    TOVIX_PARAM_MATRIX(tShield, ppfOutputWeights, "ppfOutputWeights_sensor%d_channel%d",
                       ps->iNumberOfActiveShieldedSensors, ps->iNumberOfOutputChannelsPerActiveShieldedSensor)
        .byDefault(1.0)
        .range(-1000, 1000),
};
const tTovixAlgCoreParamTable kShieldSettingsTable = TOVIX_PARAM_TABLE("Active shielding settings", kShieldSettings);
const tTovixAlgCoreParamTable kShieldSensorsTable = TOVIX_PARAM_TABLE("Active shielding sensors", kShieldSensors);
const tTovixAlgCoreParamTable* const kShieldTables[] = {&kShieldSettingsTable, &kShieldSensorsTable};

// Shape shared by the controller's working arrays: one row per shielded sensor, one column per
// reference channel. The process function copies whole rows of iNumReferenceInput values between
// them, so their shapes must stay equal.
#define TOVIX_SHIELD_SENSOR_ROWS(field) \
    TOVIX_MODULE_ARRAY(tShield, field, TovixAlgCoreAtLeastOne(ps->iNumberOfActiveShieldedSensors), \
                       TovixAlgCoreAtLeastOne(ps->iNumReferenceInput))
// The sizes are expressions on ps, so every count named here must hold its final value before
// TovixAlgCoreModuleAllocArrays runs. Zero sensors, inputs or outputs are legal, which is why
// those counts go through TovixAlgCoreAtLeastOne; iFrameshift does not need it, as the init
// rejects values below 1.
const tTovixAlgCoreModuleArray kShieldArrays[] = {
    TOVIX_MODULE_ARRAY(tShield, pbSensorMeasuresTotalField, TovixAlgCoreAtLeastOne(ps->iNumberOfActiveShieldedSensors)),
    TOVIX_MODULE_ARRAY(tShield, pbFrameTotalField, TovixAlgCoreAtLeastOne(ps->iNumberOfActiveShieldedSensors)),
    TOVIX_MODULE_ARRAY(tShield, pfMeanMedicalInput, TovixAlgCoreAtLeastOne(ps->iNumMedicalInput)),
    TOVIX_MODULE_ARRAY(tShield, pfMeanReferenceInput, TovixAlgCoreAtLeastOne(ps->iNumReferenceInput)),
    TOVIX_MODULE_ARRAY(tShield, pfErrorWeights, TovixAlgCoreAtLeastOne(ps->iNumReferenceInput)),
    TOVIX_SHIELD_SENSOR_ROWS(ppfErrorValues),
    TOVIX_SHIELD_SENSOR_ROWS(ppfWeightedErrorValues),
    TOVIX_SHIELD_SENSOR_ROWS(ppfPreviousErrorValues),
    TOVIX_SHIELD_SENSOR_ROWS(ppfPreviousActuationValues),
    TOVIX_SHIELD_SENSOR_ROWS(ppfActuationValues),
    TOVIX_MODULE_ARRAY(tShield, ppfOutputWeights, TovixAlgCoreAtLeastOne(ps->iNumberOfActiveShieldedSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumberOfOutputChannelsPerActiveShieldedSensor)),
    TOVIX_MODULE_ARRAY(tShield, pfPreviousOutputTargetValues, TovixAlgCoreAtLeastOne(ps->iNumOutput)),
    TOVIX_MODULE_ARRAY(tShield, pfOutputTargetValues, TovixAlgCoreAtLeastOne(ps->iNumOutput)),
    TOVIX_MODULE_ARRAY(tShield, ppfInputSignal, TovixAlgCoreAtLeastOne(ps->iNumMedicalInput), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tShield, ppfOutputSignal, TovixAlgCoreAtLeastOne(ps->iNumOutput), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tShield, pfSignalDummy, ps->iFrameshift),
};
#undef TOVIX_SHIELD_SENSOR_ROWS
// Create, array allocation and destroy must all be given this same descriptor, since it holds the
// list of arrays that belong to the module.
const tTovixAlgCoreModuleType kShieldType =
    TOVIX_MODULE_TYPE(tShield, "OpmenhancementActiveshielding", "Active Shielding", TOVIX_MODULE_PROFILER_ALWAYS,
                      kShieldArrays, TOVIX_MODULE_COUNT(kShieldArrays), kShieldTables,
                      TOVIX_MODULE_COUNT(kShieldTables));

// ------------------------------------------------------------ QZFM

const tTovixAlgCoreParam kQzfmSettings[] = {
    TOVIX_PARAM(tQzfm, bActive, "bQzfmEnhancementActive").byDefault(0),
    TOVIX_PARAM(tQzfm, iNumberOfQzfmSensors, "iNumberOfQzfmSensors").byDefault(1).range(0, 64),
    TOVIX_PARAM(tQzfm, iNumberOfMedicalChannelsPerSensor, "iNumberOfMedicalChannelsPerSensor").byDefault(1).range(0,
                                                                                                                  64),
    TOVIX_PARAM(tQzfm, iNumberOfStatusChannelsPerSensor, "iNumberOfStatusChannelsPerSensor").byDefault(3).range(0, 64),
};
const tTovixAlgCoreParamTable kQzfmTable = TOVIX_PARAM_TABLE("QZFM enhancement settings", kQzfmSettings);
const tTovixAlgCoreParamTable* const kQzfmTables[] = {&kQzfmTable};
// The row count is iNumMedical, the argument passed by the owner, and not the sensor and channel
// counts read from the settings table.
const tTovixAlgCoreModuleArray kQzfmArrays[] = {
    TOVIX_MODULE_ARRAY(tQzfm, ppfInputSignal, TovixAlgCoreAtLeastOne(ps->iNumMedical), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kQzfmType =
    TOVIX_MODULE_TYPE(tQzfm, "Qzfmenhancement", "QZFM enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kQzfmArrays,
                      TOVIX_MODULE_COUNT(kQzfmArrays), kQzfmTables, TOVIX_MODULE_COUNT(kQzfmTables));

// ------------------------------------------------------ OPM enhancement

// The counts are clamped by the init.
const tTovixAlgCoreParam kOpmSettings[] = {
    TOVIX_PARAM(tOpm, bActive, "bOpmEnhancementActive").byDefault(0),
    TOVIX_PARAM(tOpm, bInputSignalSelectionEnabled, "bInputSignalSelectionEnabled").byDefault(0),
    TOVIX_PARAM(tOpm, bActiveShieldingEnabled, "bActiveShieldingEnabled").byDefault(0),
    TOVIX_PARAM(tOpm, bQzfmEnhancementEnabled, "bQzfmEnhancementEnabled").byDefault(0),
    TOVIX_PARAM(tOpm, iNumberOfMedicalInputChannelsForActiveShielding,
                "iNumberOfMedicalInputChannelsForActiveShielding")
        .byDefault(1)
        .range(0, 64)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM(tOpm, iNumberOfReferenceInputChannelsForActiveShielding,
                "iNumberOfReferenceInputChannelsForActiveShielding")
        .byDefault(3)
        .range(0, 64)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM(tOpm, iNumberOfMedicalInputChannelsForQzfmEnhancement,
                "iNumberOfMedicalInputChannelsForQzfmEnhancement")
        .byDefault(1)
        .range(0, 64)
        .ownerChecks()
        .shape(),
    TOVIX_PARAM(tOpm, iNumberOfStatusInputChannelsForQzfmEnhancement,
                "iNumberOfStatusInputChannelsForQzfmEnhancement")
        .byDefault(3)
        .range(0, 64)
        .ownerChecks()
        .shape(),
};
const tTovixAlgCoreParamTable kOpmTable = TOVIX_PARAM_TABLE("OPM enhancement settings", kOpmSettings);
const tTovixAlgCoreParamTable* const kOpmTables[] = {&kOpmTable};
// Each group buffer has exactly the row count that the init has clamped to the input count, and
// the same counts are later used for the copies and for the selection's outputs. A new group needs
// a row here, a count in the init and a slot in apppfSelOut.
const tTovixAlgCoreModuleArray kOpmArrays[] = {
    TOVIX_MODULE_ARRAY(tOpm, ppfMedicalInputSignal, TovixAlgCoreAtLeastOne(ps->iNumMedicalInput), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tOpm, ppfMedicalInputSignalForActiveShielding,
                       TovixAlgCoreAtLeastOne(ps->iNumberOfMedicalInputChannelsForActiveShielding), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tOpm, ppfReferenceInputSignalForActiveShielding,
                       TovixAlgCoreAtLeastOne(ps->iNumberOfReferenceInputChannelsForActiveShielding), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tOpm, ppfMedicalInputSignalForQzfmEnhancement,
                       TovixAlgCoreAtLeastOne(ps->iNumberOfMedicalInputChannelsForQzfmEnhancement), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tOpm, ppfStatusInputSignalForQzfmEnhancement,
                       TovixAlgCoreAtLeastOne(ps->iNumberOfStatusInputChannelsForQzfmEnhancement), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kOpmType =
    TOVIX_MODULE_TYPE(tOpm, "Opmenhancement", "OPM enhancement", TOVIX_MODULE_PROFILER_ALWAYS, kOpmArrays,
                      TOVIX_MODULE_COUNT(kOpmArrays), kOpmTables, TOVIX_MODULE_COUNT(kOpmTables));

// Limits from above only. A negative count passes through unchanged, which the init relies on: it
// tests for negatives afterwards and switches the affected feature off.
int atMost(int n, int iMax)
{
    return n > iMax ? iMax : n;
}

// Sums in double so that a long frame of floats does not lose small samples to rounding. n must be
// at least 1; the callers pass iFrameshift, which the init has checked.
float meanOf(const T_FLOAT* pf, int n)
{
    double d = 0.0;
    for (int i = 0; i < n; ++i)
        d += pf[i];
    return static_cast<float>(d / n);
}

}  // namespace

// ------------------------------------------------------- active shielding

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproOpmenhancementActiveshieldingGetType()
{
    return &kShieldType;
}

// Returns null for a bad argument or a failed allocation. An unusable channel layout is not a
// failure: it yields a module with zero sensors. The caller keeps ownership of psConfig, which is
// only read during this call.
tTovixAlgCoreMedsigproOpmenhancementActiveshielding* TovixAlgCoreMedsigproOpmenhancementActiveshieldingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMedicalInput,
    T_INT iNumReferenceInput, T_INT iNumOutput)
{
    TovixAlgCoreMessage(kInitText, TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumMedicalInput < 0 || iNumReferenceInput < 0 || iNumOutput < 0)
        return nullptr;
    tShield* ps = TovixAlgCoreModuleCreate<tShield>(&kShieldType, psMemParent, psProfilerParent, iFrameshift,
                                                    fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMedicalInput = iNumMedicalInput;
    ps->iNumReferenceInput = iNumReferenceInput;
    ps->iNumOutput = iNumOutput;
    TovixAlgCoreParamTableSetDefaults(&kShieldSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kShieldSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Both values can come from the file, so they are checked here before they serve as divisors
    // below.
    const int P = ps->iNumberOfInputChannelsPerActiveShieldedSensor;
    const int K = ps->iNumberOfOutputChannelsPerActiveShieldedSensor;
    // Each pair of outputs follows one reference channel, and a sensor needs
    // at least one input and one output: else there is no sensor to shield.
    if (P < 1 || K < 1 || K > 2 * iNumReferenceInput)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: active shielding with %d input and %d output channels per sensor for %d reference "
                             "channels (at least 1 each, at most two outputs per reference channel) is disabled.",
                             kFileName, P, K, int(iNumReferenceInput));
        // The module is still returned. With zero sensors the process function drives no output
        // and only fills the outputs with silence, and the products S * P and S * K that index the
        // channels are never formed for a real sensor.
        ps->bActive = 0;
        ps->iNumberOfActiveShieldedSensors = 0;
    }
    else
    {
        // The sensor count follows from the channels at hand and replaces whatever the file gave.
        // With 4 medical inputs, 12 outputs, P = 1 and K = 6 the inputs allow 4 sensors and the
        // outputs 2, so 2 are shielded. Rounding down guarantees that s * P + P - 1 and s * K + K
        // - 1 stay inside the channel arrays.
        const int iByInputs = iNumMedicalInput / P, iByOutputs = iNumOutput / K;
        ps->iNumberOfActiveShieldedSensors = iByInputs < iByOutputs ? iByInputs : iByOutputs;
    }
    if (TovixAlgCoreModuleAllocArrays(&kShieldType, ps) != 0)
    {
        TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree(ps);
        return nullptr;
    }
    // Defaults come first so that a key missing from the file, or a missing file, still leaves
    // usable weights of 1. This has to follow the allocation, since the values go straight into
    // the new arrays.
    TovixAlgCoreParamTableSetDefaults(&kShieldSensorsTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kShieldSensorsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Clears the controller's memory, which the first frame reads as its previous values.
    TovixAlgCoreMedsigproOpmenhancementActiveshieldingReset(ps);
    return ps;
}

// Handles one frame of iFrameshift samples per channel. The controller makes one step per frame
// from the channel means, so its constants act per frame and not per second: halving iFrameshift
// doubles the number of integral steps in the same time. ppfMedical, ppfReference and ppfOut need
// iNumMedicalInput, iNumReferenceInput and iNumOutput rows.
void TovixAlgCoreMedsigproOpmenhancementActiveshieldingProcess(
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps, T_FLOAT** ppfMedical, T_FLOAT** ppfReference,
    T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    const int S = ps->iNumberOfActiveShieldedSensors;
    const int P = ps->iNumberOfInputChannelsPerActiveShieldedSensor;
    const int R = ps->iNumReferenceInput;
    const int K = ps->iNumberOfOutputChannelsPerActiveShieldedSensor;
    // Loaded once into locals so that all sensors of this frame work with the same target and
    // constants, even if the tab writes new ones meanwhile.
    const float t = TovixAlgCoreFieldLoad(&ps->fControlTargetValue);
    const float kp = TovixAlgCoreFieldLoad(&ps->fProportionalControlConstant);
    const float ki = TovixAlgCoreFieldLoad(&ps->fIntegralControlConstant);

    for (int m = 0; m < ps->iNumMedicalInput; ++m)
        ps->pfMeanMedicalInput[m] = meanOf(ppfMedical[m], N);
    double dNorm = 0.0;
    for (int r = 0; r < R; ++r)
    {
        ps->pfMeanReferenceInput[r] = meanOf(ppfReference[r], N);
        dNorm += double(ps->pfMeanReferenceInput[r]) * ps->pfMeanReferenceInput[r];
    }
    // Length of the vector of reference means. When all means are zero it is replaced by 1, which
    // turns the division below into 0 / 1 instead of 0 / 0; all weights are then 0 and no NaN
    // enters the stored controller state.
    ps->fReferenceNorm = static_cast<float>(std::sqrt(dNorm));
    if (ps->fReferenceNorm == 0.0f)
        ps->fReferenceNorm = 1.0f;
    // Each weight is the share of one reference channel in the total field, between 0 and 1. Means
    // of 3, -4 and 0 give a norm of 5 and weights of 0.6, 0.8 and 0, so a direction without field
    // adds no error.
    for (int r = 0; r < R; ++r)
        ps->pfErrorWeights[r] = std::fabs(ps->pfMeanReferenceInput[r]) / ps->fReferenceNorm;

    for (int s = 0; s < S; ++s)
    {
        // Read once per sensor and kept in a local, so that the choice of channels, the error loop
        // and the actuation loop agree within the frame.
        const bool bTotal = TovixAlgCoreFieldLoad(&ps->pbSensorMeasuresTotalField[s]) != 0;
        ps->pbFrameTotalField[s] = bTotal;
        // A total-field sensor has one value that is compared with every reference channel.
        // Otherwise input r of the sensor is paired with reference r, so the count is limited by
        // both: P = 1 and R = 3 gives 1 pair, or 3 when the sensor measures the total field.
        const int iEvaluated = bTotal ? R : (P < R ? P : R);
        for (int r = 0; r < iEvaluated; ++r)
        {
            // With P = 3, sensor 1 reads medical channels 3, 4 and 5 for references 0, 1 and 2; as
            // a total-field sensor it reads channel 3 for all of them.
            const float m = ps->pfMeanMedicalInput[bTotal ? s * P : s * P + r];
            // The two cases amount to the target minus the size of m, with that size given the
            // sign of the reference mean. For t = 0 and a positive reference, m = 2 and m = -2
            // both give -2; for a negative reference both give 2. A mean of +0 counts as positive.
            const bool bSame = std::signbit(ps->pfMeanReferenceInput[r]) == std::signbit(m);
            ps->ppfErrorValues[s][r] = bSame ? t - m : m + t;
        }
        for (int r = 0; r < R; ++r)
            ps->ppfWeightedErrorValues[s][r] = ps->ppfErrorValues[s][r] * ps->pfErrorWeights[r];
        // Incremental form of the controller: the change from the last actuation is kp * (e -
        // ePrev) + ki * (e + ePrev), so the integral lives in the previous actuation and needs no
        // sum of its own. With kp = 0.001, ki = 0.0001 and a steady weighted error of 10 from a
        // reset, the first frame gives 0.011 and the next 0.011 + 0.011 - 0.009 = 0.013.
        // Components that have no input channel of their own are held at 0.
        for (int r = 0; r < R; ++r)
            ps->ppfActuationValues[s][r] =
                (!bTotal && r >= P) ? 0.0f
                                    : (kp + ki) * ps->ppfWeightedErrorValues[s][r] +
                                          ps->ppfPreviousActuationValues[s][r] -
                                          (kp - ki) * ps->ppfPreviousErrorValues[s][r];
        // Outputs go in pairs: k = 0 and 1 follow reference 0, k = 2 and 3 follow reference 1. The
        // init refuses K above twice the reference count, which keeps k / 2 inside the actuation
        // row.
        for (int k = 0; k < K; ++k)
        {
            const int o = s * K + k;
            const float fTarget =
                ps->ppfActuationValues[s][k / 2] * TovixAlgCoreFieldLoad(&ps->ppfOutputWeights[s][k]);
            ps->pfOutputTargetValues[o] = fTarget;
            const float fPrevious = ps->pfPreviousOutputTargetValues[o];
            const float fRise = fTarget - fPrevious;
            // Ramps linearly from the last target to the new one, to avoid a step at the frame
            // border. The last sample stops one increment short, since the next frame begins
            // exactly at this target: from 0 to 1 with N = 4 gives 0, 0.25, 0.5, 0.75, and the
            // next frame starts at 1.
            for (int n = 0; n < N; ++n)
                ps->pfSignalDummy[n] = fPrevious + static_cast<float>(n) * fRise / static_cast<float>(N);
            TovixPalCopy1DFloat(ps->pfSignalDummy, ppfOut[o], N);
            TovixPalCopy1DFloat(ps->pfSignalDummy, ps->ppfOutputSignal[o], N);
        }
    }
    // Outputs no sensor drives stay silent.
    for (int o = S * K; o < ps->iNumOutput; ++o)
        TovixPalSet1DFloatToZero(ppfOut[o], N);
    TovixPalCopy2DFloat(ppfMedical, ps->ppfInputSignal, ps->iNumMedicalInput, N);

    // The history may be overwritten only now, after the actuations and ramps above have used the
    // old values. The weighted errors are stored, not the raw ones, because the controller formula
    // works on weighted errors in both terms.
    for (int s = 0; s < S; ++s)
    {
        TovixPalCopy1DFloat(ps->ppfWeightedErrorValues[s], ps->ppfPreviousErrorValues[s], R);
        TovixPalCopy1DFloat(ps->ppfActuationValues[s], ps->ppfPreviousActuationValues[s], R);
    }
    // Just the S * K driven outputs have a target; the entries beyond them keep the zeros from the
    // reset.
    TovixPalCopy1DFloat(ps->pfOutputTargetValues, ps->pfPreviousOutputTargetValues, S * K);
}

// Forgets the errors, the integral part held in the actuations and the last targets, so the next
// frame ramps up from 0. Settings and output weights stay as they are.
int TovixAlgCoreMedsigproOpmenhancementActiveshieldingReset(tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps)
{
    const int S = ps->iNumberOfActiveShieldedSensors;
    TovixPalSet2DFloatToZero(ps->ppfPreviousErrorValues, S, ps->iNumReferenceInput);
    TovixPalSet2DFloatToZero(ps->ppfPreviousActuationValues, S, ps->iNumReferenceInput);
    TovixPalSet1DFloatToZero(ps->pfPreviousOutputTargetValues, ps->iNumOutput);
    return 0;
}

// Also used by the init when its allocation fails, so it can meet a module whose arrays are not
// all there.
int TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree(tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps)
{
    return TovixAlgCoreModuleDestroy(&kShieldType, ps);
}

// ------------------------------------------------------------ QZFM

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproOpmenhancementQzfmGetType()
{
    return &kQzfmType;
}

// Makes the module, reads its settings and allocates the input buffer. The three argument checks
// come before the create call, so a refusal leaves nothing to free.
tTovixAlgCoreMedsigproOpmenhancementQzfm* TovixAlgCoreMedsigproOpmenhancementQzfmInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMedical,
    T_INT iNumStatus)
{
    if (iFrameshift < 1 || iNumMedical < 0 || iNumStatus < 0)
        return nullptr;
    tQzfm* ps = TovixAlgCoreModuleCreate<tQzfm>(&kQzfmType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMedical = iNumMedical;
    ps->iNumStatus = iNumStatus;
    TovixAlgCoreParamTableSetDefaults(&kQzfmTable, ps);
    TovixAlgCoreParamTableRead(&kQzfmTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kQzfmType, ps) != 0)
    {
        TovixAlgCoreMedsigproOpmenhancementQzfmFree(ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreMedsigproOpmenhancementQzfmFree(tTovixAlgCoreMedsigproOpmenhancementQzfm* ps)
{
    return TovixAlgCoreModuleDestroy(&kQzfmType, ps);
}

// ------------------------------------------------------ OPM enhancement

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproOpmenhancementGetType()
{
    return &kOpmType;
}

// A child that cannot be made does not fail this init: an error is logged, the features that
// depend on it are switched off, and the module is returned. Null comes back only for a bad
// iFrameshift or iNumInput, or when the module itself or its arrays cannot be created.
tTovixAlgCoreMedsigproOpmenhancement* TovixAlgCoreMedsigproOpmenhancementInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumInput, T_INT iNumMedicalInput, T_INT iNumOutput)
{
    TovixAlgCoreMessage(kInitText, TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumInput < 0)
        return nullptr;
    tOpm* ps = TovixAlgCoreModuleCreate<tOpm>(&kOpmType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumInput = iNumInput;
    ps->iNumMedicalInput = iNumMedicalInput;
    ps->iNumOutput = iNumOutput;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kOpmTable, ps);
    TovixAlgCoreParamTableRead(&kOpmTable, ps, "", psList, iFrameshift, fSampleRate);

    // No group may have more rows than the input, since the plain copy in the process function
    // reads each group straight from ppfIn. With 4 inputs, a configured reference count of 6
    // becomes 4. iNumInput is not negative here, so this step cannot itself produce a negative
    // count.
    ps->iNumMedicalInput = atMost(ps->iNumMedicalInput, iNumInput);
    T_INT* const piShield[] = {&ps->iNumberOfMedicalInputChannelsForActiveShielding,
                               &ps->iNumberOfReferenceInputChannelsForActiveShielding};
    T_INT* const piQzfm[] = {&ps->iNumberOfMedicalInputChannelsForQzfmEnhancement,
                             &ps->iNumberOfStatusInputChannelsForQzfmEnhancement};
    for (T_INT* pi : piShield)
        *pi = atMost(*pi, iNumInput);
    for (T_INT* pi : piQzfm)
        *pi = atMost(*pi, iNumInput);
    if (ps->iNumMedicalInput < 0)
        ps->iNumMedicalInput = 0;
    // A negative count is set to 0 and disables the feature it belongs to, while a count of 0
    // given as such leaves the feature enabled. These fixes must come before the children are
    // made, as their inits reject negative counts.
    for (T_INT* pi : piShield)
        if (*pi < 0)
        {
            *pi = 0;
            ps->bActiveShieldingEnabled = 0;
        }
    if (ps->iNumOutput < 0)
    {
        ps->iNumOutput = 0;
        ps->bActiveShieldingEnabled = 0;
    }
    for (T_INT* pi : piQzfm)
        if (*pi < 0)
        {
            *pi = 0;
            ps->bQzfmEnhancementEnabled = 0;
        }

    bool bFailed = false;
    if (ps->bInputSignalSelectionEnabled)
    {
        const T_INT piIn[1] = {iNumInput};
        // The order of these five counts must match the slots of apppfSelOut: the medical output
        // first, then the two shielding groups, then the two QZFM groups. Swapping entries in one
        // place alone would send signals into buffers of a different size.
        const T_INT piOut[5] = {ps->iNumMedicalInput, ps->iNumberOfMedicalInputChannelsForActiveShielding,
                                ps->iNumberOfReferenceInputChannelsForActiveShielding,
                                ps->iNumberOfMedicalInputChannelsForQzfmEnhancement,
                                ps->iNumberOfStatusInputChannelsForQzfmEnhancement};
        ps->psInputSignalSelection = TovixAlgCoreCommonSigselInit(
            ps->psMemManagement, ps->psProfiler, psList, "OpmEnhancementInputSignalSelection",
            "OPM enhancement input signal selection", iFrameshift, fSampleRate, iFrameshift, 1, piIn, 5, piOut);
        if (ps->psInputSignalSelection == nullptr)
        {
            TovixAlgCoreMessage("Medical signal processing: OPM enhancement input signal selection init failed!",
                                TOVIX_MESSAGE_ERROR);
            bFailed = true;
            // Without the selection the group buffers would hold plain copies of the first input
            // rows instead of the chosen channels, so both features that feed on them are switched
            // off as well.
            ps->bInputSignalSelectionEnabled = 0;
            ps->bActiveShieldingEnabled = 0;
            ps->bQzfmEnhancementEnabled = 0;
        }
    }
    if (!bFailed && ps->bActiveShieldingEnabled)
    {
        ps->psActiveshielding = TovixAlgCoreMedsigproOpmenhancementActiveshieldingInit(
            ps->psMemManagement, ps->psProfiler, psList, iFrameshift, fSampleRate,
            ps->iNumberOfMedicalInputChannelsForActiveShielding, ps->iNumberOfReferenceInputChannelsForActiveShielding,
            ps->iNumOutput);
        if (ps->psActiveshielding == nullptr)
        {
            TovixAlgCoreMessage("Medical signal processing: OPM enhancement active shielding init failed!",
                                TOVIX_MESSAGE_ERROR);
            bFailed = true;
            // A failed shielding also takes the QZFM module out, but the selection stays and goes
            // on delivering the medical output.
            ps->bActiveShieldingEnabled = 0;
            ps->bQzfmEnhancementEnabled = 0;
        }
    }
    if (!bFailed && ps->bQzfmEnhancementEnabled)
    {
        ps->psQzfm = TovixAlgCoreMedsigproOpmenhancementQzfmInit(
            ps->psMemManagement, ps->psProfiler, psList, iFrameshift, fSampleRate,
            ps->iNumberOfMedicalInputChannelsForQzfmEnhancement, ps->iNumberOfStatusInputChannelsForQzfmEnhancement);
        if (ps->psQzfm == nullptr)
        {
            TovixAlgCoreMessage("Medical signal processing: OPM enhancement QZFM enhancement init failed!",
                                TOVIX_MESSAGE_ERROR);
            ps->bQzfmEnhancementEnabled = 0;
        }
    }
    // The last reader of the list is done. Freeing it before the allocation below means that the
    // failure path there has only the module to clean up.
    TovixAlgCoreConfigFree(psList);
    if (TovixAlgCoreModuleAllocArrays(&kOpmType, ps) != 0)
    {
        TovixAlgCoreMedsigproOpmenhancementFree(ps);
        return nullptr;
    }
    // These four pointers exist only once the arrays are allocated and then stay fixed. Slot 0 is
    // left out because it is the caller's medical buffer, which is set anew in every frame.
    ps->apppfSelOut[1] = ps->ppfMedicalInputSignalForActiveShielding;
    ps->apppfSelOut[2] = ps->ppfReferenceInputSignalForActiveShielding;
    ps->apppfSelOut[3] = ps->ppfMedicalInputSignalForQzfmEnhancement;
    ps->apppfSelOut[4] = ps->ppfStatusInputSignalForQzfmEnhancement;
    return ps;
}

// Writes both ppfMedicalOut and ppfOut in every frame, whichever children run. The group buffers
// must be filled before the shielding is called, since it reads two of them.
void TovixAlgCoreMedsigproOpmenhancementProcess(tTovixAlgCoreMedsigproOpmenhancement* ps, T_FLOAT** ppfIn,
                                                T_FLOAT** ppfMedicalOut, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    // The pointer is tested first, as it is null when the selection is disabled or could not be
    // made. The active flag is read per frame, so clearing it changes over to the plain copy
    // without a new init.
    if (ps->psInputSignalSelection != nullptr && TovixAlgCoreFieldLoad(&ps->psInputSignalSelection->bActive))
    {
        T_FLOAT** apppfIn[1] = {ppfIn};
        ps->apppfSelOut[0] = ppfMedicalOut;
        TovixAlgCoreCommonSigselProcess(ps->psInputSignalSelection, apppfIn, ps->apppfSelOut);
    }
    else
    {
        // Each group starts at input row 0.
        TovixPalCopy2DFloat(ppfIn, ppfMedicalOut, ps->iNumMedicalInput, N);
        // The groups overlap: with 1 medical and 3 reference channels, input row 0 serves as the
        // medical channel and as the first reference channel.
        TovixPalCopy2DFloat(ppfIn, ps->ppfMedicalInputSignalForActiveShielding,
                            ps->iNumberOfMedicalInputChannelsForActiveShielding, N);
        TovixPalCopy2DFloat(ppfIn, ps->ppfReferenceInputSignalForActiveShielding,
                            ps->iNumberOfReferenceInputChannelsForActiveShielding, N);
        TovixPalCopy2DFloat(ppfIn, ps->ppfMedicalInputSignalForQzfmEnhancement,
                            ps->iNumberOfMedicalInputChannelsForQzfmEnhancement, N);
        TovixPalCopy2DFloat(ppfIn, ps->ppfStatusInputSignalForQzfmEnhancement,
                            ps->iNumberOfStatusInputChannelsForQzfmEnhancement, N);
    }
    // The zeroing in the other branch matters, because ppfOut would otherwise keep the caller's
    // old samples while the shielding is off.
    if (TovixMedsigproChildRuns(&ps->bActiveShieldingEnabled, ps->psActiveshielding))
        TovixAlgCoreMedsigproOpmenhancementActiveshieldingProcess(
            ps->psActiveshielding, ps->ppfMedicalInputSignalForActiveShielding,
            ps->ppfReferenceInputSignalForActiveShielding, ppfOut);
    else
        TovixPalSet2DFloatToZero(ppfOut, ps->iNumOutput, N);
    // The QZFM enhancement computes nothing.
}

// Only the shielding is reset from here. When it is missing or disabled there is nothing to do and
// the result is 0, the same value as a successful reset.
int TovixAlgCoreMedsigproOpmenhancementReset(tTovixAlgCoreMedsigproOpmenhancement* ps)
{
    if (ps->psActiveshielding != nullptr && ps->bActiveShieldingEnabled)
        return TovixAlgCoreMedsigproOpmenhancementActiveshieldingReset(ps->psActiveshielding);
    return 0;
}

// Accepts null. The module's own arrays go first, then the children, and the module itself last,
// because the child pointers are stored in it and the children were created under its memory
// management. iResult is passed through every child's free and on to the final step.
int TovixAlgCoreMedsigproOpmenhancementFree(tTovixAlgCoreMedsigproOpmenhancement* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kOpmType, ps);
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psInputSignalSelection, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psActiveshielding, TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree);
    TovixMedsigproFreeChild(&iResult, &ps->psQzfm, TovixAlgCoreMedsigproOpmenhancementQzfmFree);
    return TovixMedsigproFinishFree(&kOpmType, ps, iResult);
}
