/*
 * Simulates one frame of a sensor array in which the sensors also disturb one another. Init reads
 * the switches and builds the child modules, then Process runs every frame: it selects the field
 * per sensor, adds magnetic coupling, runs the ME simulation, couples the noise that simulation
 * gives out, and selects the output rows. The two ME noise buffers are state shared between
 * frames: what one Process call leaves in them is what the ME simulation finds in the next. A
 * child that is absent or inactive is replaced by zeros or a plain copy, so the buffers stay
 * defined in every configuration.
 */
#include "core/syssim/medical_sensim.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

// Short name for the module struct; the parameter and array macros below take it to reach the
// fields by name.
typedef tTovixAlgCoreSyssimMedicalSensim tSen;

// Sections per coupling cascade: at least the one that silences the
// diagonal.
const double kMaxBiquads = 32;

// All switches default to 0. With the defaults untouched no child is built, and Process then
// writes zeros to the caller's output because no output selection runs.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSen, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tSen, bMeSimEnabled, "bMeSimEnabled").byDefault(0).written("%p bMeSimEnabled"),
    TOVIX_PARAM(tSen, bFluxSimEnabled, "bFluxSimEnabled").byDefault(0).written("%p bFluxSimEnabled"),
    TOVIX_PARAM(tSen, bMiSimEnabled, "bMiSimEnabled").byDefault(0).written("%p bMiSimEnabled"),
    TOVIX_PARAM(tSen, bBiquadMatrixMagnEnabled, "bBiquadMatrixMagnEnabled").byDefault(0).written("%p bBiquadMatrixMagnEnabled"),
    TOVIX_PARAM(tSen, bBiquadMatrixMechEnabled, "bBiquadMatrixMechEnabled").byDefault(0).written("%p bBiquadMatrixMechEnabled"),
    TOVIX_PARAM(tSen, bBiquadMatrixElecEnabled, "bBiquadMatrixElecEnabled").byDefault(0).written("%p bBiquadMatrixElecEnabled"),
    TOVIX_PARAM(tSen, bSigSelSenSimInEnabled, "bSigSelSenSimInEnabled").byDefault(0).written("%p bSigSelSenSimInEnabled"),
    TOVIX_PARAM(tSen, bSigSelSenSimOutEnabled, "bSigSelSenSimOutEnabled").byDefault(0).written("%p bSigSelSenSimOutEnabled"),
};

// One set of four parameters per matrix. X is pasted into the field name and quoted into the key,
// so Magn gives the field iNumBiquadsMagnCoupling and the key "iNumBiquadsMagnCoupling"; a renamed
// field therefore needs the same change here. The cut-off limits are fractions of the sample rate
// while the defaults are in Hz: at 48000 Hz the upper limit 0.5 stands for 24000 Hz.
#define TOVIX_SENSIM_MATRIX(X)                                                                                   \
    TOVIX_PARAM(tSen, iNumBiquads##X##Coupling, "iNumBiquads" #X "Coupling")                                      \
        .byDefault(1)                                                                                            \
        .range(1, kMaxBiquads)                                                                                   \
        .written("%p iNumBiquads" #X "Coupling"),                                                                \
        TOVIX_PARAM(tSen, eBiquadMatrixFilterType##X##Coupling, "eBiquadMatrixFilterType" #X "Coupling")          \
            .byDefault(0)                                                                                        \
            .range(TOVIX_BIQUAD_CUSTOM, TOVIX_BIQUAD_DEEMPHASIS_44K)                                             \
            .written("%p eBiquadMatrixFilterType" #X "Coupling"),                                                \
        TOVIX_PARAM(tSen, fCutOffLow##X##Coupling, "fCutOffLow" #X "Coupling")                                    \
            .byDefault(100.0)                                                                                    \
            .range(0.0, 0.5)                                                                                     \
            .rangeInFs()                                                                                         \
            .unit("Hz")                                                                                          \
            .written("%p fCutOffLow" #X "Coupling"),                                                             \
        TOVIX_PARAM(tSen, fCutOffHigh##X##Coupling, "fCutOffHigh" #X "Coupling")                                  \
            .byDefault(200.0)                                                                                    \
            .range(0.0, 0.5)                                                                                     \
            .rangeInFs()                                                                                         \
            .unit("Hz")                                                                                          \
            .written("%p fCutOffHigh" #X "Coupling")

// Three separate lists rather than one, because Init reads each only when the matrix it belongs to
// is switched on.
const tTovixAlgCoreParam kMagn[] = {TOVIX_SENSIM_MATRIX(Magn)};
const tTovixAlgCoreParam kMech[] = {TOVIX_SENSIM_MATRIX(Mech)};
const tTovixAlgCoreParam kElec[] = {TOVIX_SENSIM_MATRIX(Elec)};
#undef TOVIX_SENSIM_MATRIX

const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Sensor simulation settings", kSettings);
const tTovixAlgCoreParamTable kMagnTable = TOVIX_PARAM_TABLE("Sensor simulation magnetic coupling", kMagn);
const tTovixAlgCoreParamTable kMechTable = TOVIX_PARAM_TABLE("Sensor simulation mechanical coupling", kMech);
const tTovixAlgCoreParamTable kElecTable = TOVIX_PARAM_TABLE("Sensor simulation electric coupling", kElec);
// Init walks this list to set defaults, so a table left out of it would leave its fields without a
// default whenever its matrix is off.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kMagnTable, &kMechTable, &kElecTable};

// Sizes are worked out from the sensor counts in ps, so those must be set before the arrays are
// allocated. A count of 0 still gets one row, which keeps the row pointers valid, while the loops
// use the true count and do not touch that row. The Me, Mi and Flux views are not listed, as they
// own no memory and only point into ppdB, ppfMeasured and ppdMeasured.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSen, ppdInElec, TovixAlgCoreAtLeastOne(ps->iNumDeltaeSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppdB, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppfMeasured, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppdMeasured, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppdMECoupledMechNoise, TovixAlgCoreAtLeastOne(ps->iNumMeSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppdFluxCoupledMechNoise, TovixAlgCoreAtLeastOne(ps->iNumFluxSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppdMICoupledMechNoise, TovixAlgCoreAtLeastOne(ps->iNumMISensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppdMECoupledElecNoise, TovixAlgCoreAtLeastOne(ps->iNumMeSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppdFluxCoupledElecNoise, TovixAlgCoreAtLeastOne(ps->iNumFluxSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, ppdMICoupledElecNoise, TovixAlgCoreAtLeastOne(ps->iNumMISensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, pfNoiseSum, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, pppfBiquadMatrixMagnCoupling, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, pppfBiquadMatrixMechCoupling, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tSen, pppfBiquadMatrixElecCoupling, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
};
// The same description serves creation, array allocation, array release and destruction, so an
// array added to kArrays is allocated and freed with no further code.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSen, "SenSim", "Sensor simulation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Works for any child struct with a bActive field: selections, matrices and the ME simulation. A
// null child counts as not running, which is how a part that was switched off in Init is skipped
// in Process. The flag is loaded at each call, so a child can be paused between frames without a
// new Init.
template <typename T>
bool runs(const T* psChild)
{
    return psChild != nullptr && TovixAlgCoreFieldLoad(&psChild->bActive);
}

// Common exit for failures once the module exists. Free tests each child pointer, so this can be
// called with only some of the children built. It returns null so that Init can return its result
// directly.
tSen* failInit(tSen* ps, tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreConfigFree(psList);
    TovixAlgCoreSyssimMedicalSensimFree(ps);
    return nullptr;
}

// A coupling matrix of S x S cascades with the given defaults; null when
// there are no sensors or the matrix cannot be made (the coupling is then
// off).
tTovixAlgCoreCommonBiquadMatrix* makeMatrix(tSen* ps, const tTovixAlgCoreConfig* psList, const char* pcKey,
                                            const char* pcName, T_INT iNumBiquads, T_INT iType, T_FLOAT fLow,
                                            T_FLOAT fHigh)
{
    // Null here is not treated as an error: Init clears the enable switch and carries on without
    // this coupling.
    if (ps->iNumSensors < 1)
        return nullptr;
    // The child's key is the module key followed by the matrix name, for example
    // "SimMedicalSenSim" and "BiquadMatrixMagnCoupling" give
    // "SimMedicalSenSimBiquadMatrixMagnCoupling".
    char pcChild[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%s%s", pcKey, pcName);
    return TovixAlgCoreCommonBiquadMatrixInit(ps->psMemManagement, ps->psProfiler, psList, pcChild, ps->iFrameshift,
                                              ps->fSampleRate, ps->iNumSensors, ps->iNumSensors, iNumBiquads, iType,
                                              fLow, fHigh);
}

// No sensor is coupled onto itself: section 0 of every diagonal cascade
// passes nothing.  0, or 1 when a cascade has no section.
int silenceDiagonal(tTovixAlgCoreCommonBiquadMatrix* psMatrix)
{
    // A coupling that is switched off has no diagonal to silence, so it counts as success.
    if (psMatrix == nullptr)
        return 0;
    // The row index serves for both indices because makeMatrix builds square matrices. With all
    // five coefficients at zero, section 0 puts out zeros, and later sections in the cascade then
    // have nothing to filter, whatever their type. For 4 sensors this silences (0,0), (1,1), (2,2)
    // and (3,3) and leaves the other 12 cascades as configured.
    for (int i = 0; i < psMatrix->iNumRows; ++i)
        if (TovixAlgCoreCommonBiquadMatrixSetCoefficients(psMatrix, i, i, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f) != 0)
            return 1;
    return 0;
}

// Filters the ME rows' noise (rows 0 .. iNumMeSensors - 1 of every slice)
// through a coupling matrix and gives each ME sensor the sum of what reaches
// it; ppdNoise [iNumMeSensors][F] in and out.
void coupleNoise(tSen* ps, tTovixAlgCoreCommonBiquadMatrix* psMatrix, T_FLOAT*** pppfWork, double** ppdNoise,
                 bool bMeRuns)
{
    // S counts the slices and the sources in each slice, but only the first nME rows carry noise.
    // The results for receivers from nME upwards are computed and not used.
    const int S = ps->iNumSensors;
    const int nME = ps->iNumMeSensors;
    const int F = ps->iFrameshift;
    // The matrix filters in place, so the buffer still holds the last frame's output. Without
    // this, rows from nME upwards, which the copy below does not write, would be fed back in as
    // input.
    TovixPalSet3DFloatToZero(pppfWork, S, S, F);
    // Each receiving sensor has its own slice with a full copy of the sources, since every cascade
    // (i, j) filters source j differently.
    if (bMeRuns)
        for (int i = 0; i < S; ++i)
            TovixPalConvert2DDoubleTo2DFloat(ppdNoise, pppfWork[i], nME, F);
    // The filters run even when the ME simulation does not. They then get zeros, so their memory
    // fades out as it would in silence rather than freezing and sounding again later.
    TovixAlgCoreCommonBiquadMatrixProcess(psMatrix, pppfWork);
    // The filter tails are dropped here and ppdNoise is left alone; Process has already zeroed it
    // for this case.
    if (!bMeRuns)
        return;
    // Overwriting ppdNoise row by row is possible only because the sources were copied into
    // pppfWork beforehand; the sums read the copies.
    for (int i = 0; i < nME; ++i)
    {
        // One scratch row shared by all receivers and by both noise couplings, so it has to be
        // cleared for each sensor.
        T_FLOAT* pfSum = ps->pfNoiseSum;
        TovixPalSet1DFloatToZero(pfSum, F);
        for (int j = 0; j < S; ++j)
        {
            // Row j of slice i now holds what source j contributes to sensor i. With 3 ME sensors,
            // sensor 0 gets (0,1) plus (0,2), as (0,0) is silenced.
            const T_FLOAT* pf = pppfWork[i][j];
            for (int t = 0; t < F; ++t)
                pfSum[t] += pf[t];
        }
        for (int t = 0; t < F; ++t)
            ppdNoise[i][t] = pfSum[t];
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalSensimGetType()
{
    return &kType;
}

tTovixAlgCoreSyssimMedicalSensim* TovixAlgCoreSyssimMedicalSensimInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumDeltaeSensors, T_INT iNumMfcSensors, T_INT iNumFluxSensors,
    T_INT iNumMISensors)
{
    // The sample rate test is written as a negation so that NaN is refused along with zero and
    // negative values. Sensor counts of zero are accepted, even all four at once.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumDeltaeSensors < 0 || iNumMfcSensors < 0 ||
        iNumFluxSensors < 0 || iNumMISensors < 0)
    {
        TovixAlgCoreMessage("Sensor simulation: invalid frameshift, sample rate or sensor counts.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    tSen* ps = TovixAlgCoreModuleCreate<tSen>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                              pcPrefix);
    // Nothing else has been opened or built yet, so there is nothing for failInit to release.
    if (ps == nullptr)
        return nullptr;
    ps->iNumDeltaeSensors = iNumDeltaeSensors;
    ps->iNumMfcSensors = iNumMfcSensors;
    ps->iNumFluxSensors = iNumFluxSensors;
    ps->iNumMISensors = iNumMISensors;
    // Both kinds of ME sensor share one block of rows. For example 2 and 1 ME sensors, 1 flux-gate
    // and 2 MI sensors give iNumMeSensors = 3 and iNumSensors = 6.
    ps->iNumMeSensors = iNumDeltaeSensors + iNumMfcSensors;
    ps->iNumSensors = ps->iNumMeSensors + iNumFluxSensors + iNumMISensors;
    // Defaults go into every table first, so the parameters of a matrix that is off, whose table
    // is not read below, still hold defined values.
    for (const tTovixAlgCoreParamTable* psTable : kTables)
        TovixAlgCoreParamTableSetDefaults(psTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim_medical_sensim.ini");
    // The general settings have to be read first: their switches decide which of the matrix tables
    // are read next.
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
    if (ps->bBiquadMatrixMagnEnabled)
        TovixAlgCoreParamTableRead(&kMagnTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
    if (ps->bBiquadMatrixMechEnabled)
        TovixAlgCoreParamTableRead(&kMechTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
    if (ps->bBiquadMatrixElecEnabled)
        TovixAlgCoreParamTableRead(&kElecTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int S = ps->iNumSensors;
    char pcChild[TOVIX_TEXT_SIZE];
    if (ps->bSigSelSenSimInEnabled)
    {
        // One input group with all sensors is split into three groups, listed as ME, flux-gate,
        // MI. Process must hand over its output pointers in this same order.
        const T_INT piIn[1] = {S};
        const T_INT piOut[3] = {ps->iNumMeSensors, iNumFluxSensors, iNumMISensors};
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSigSelSenSimIn", pcPrefix);
        ps->psSigSelSenSimIn = TovixAlgCoreCommonSigselInit(psMem, psProf, psList, pcChild, "Sensor sim in",
                                                            iFrameshift, fSampleRate, iFrameshift, 1, piIn, 3, piOut);
        // Unlike a coupling, a selection that was asked for and cannot be made fails the whole
        // Init.
        if (ps->psSigSelSenSimIn == nullptr)
            return failInit(ps, psList);
        // Set here because runs() would otherwise skip the selection if its own flag were off; the
        // module's switch alone decides at this point.
        ps->psSigSelSenSimIn->bActive = 1;
    }
    // A coupling or ME simulation that cannot be made counts as switched off.
    if (ps->bBiquadMatrixMagnEnabled)
    {
        ps->psBiquadMatrixMagnCoupling =
            makeMatrix(ps, psList, pcPrefix, "BiquadMatrixMagnCoupling", ps->iNumBiquadsMagnCoupling,
                       ps->eBiquadMatrixFilterTypeMagnCoupling, ps->fCutOffLowMagnCoupling, ps->fCutOffHighMagnCoupling);
        // Afterwards the switch tells whether the matrix exists, not merely whether it was
        // requested.
        ps->bBiquadMatrixMagnEnabled = ps->psBiquadMatrixMagnCoupling != nullptr;
    }
    if (ps->bMeSimEnabled)
    {
        // This child gets no psList, only its key, and the two ME counts separately, since only
        // the first kind has excitation rows.
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sMeSim", pcPrefix);
        ps->psMeSim = TovixAlgCoreSyssimMedicalMesimInit(psMem, psProf, pcChild, iFrameshift, fSampleRate,
                                                         iNumDeltaeSensors, iNumMfcSensors);
        ps->bMeSimEnabled = ps->psMeSim != nullptr;
    }
    if (ps->bBiquadMatrixMechEnabled)
    {
        ps->psBiquadMatrixMechCoupling =
            makeMatrix(ps, psList, pcPrefix, "BiquadMatrixMechCoupling", ps->iNumBiquadsMechCoupling,
                       ps->eBiquadMatrixFilterTypeMechCoupling, ps->fCutOffLowMechCoupling, ps->fCutOffHighMechCoupling);
        ps->bBiquadMatrixMechEnabled = ps->psBiquadMatrixMechCoupling != nullptr;
    }
    if (ps->bBiquadMatrixElecEnabled)
    {
        ps->psBiquadMatrixElecCoupling =
            makeMatrix(ps, psList, pcPrefix, "BiquadMatrixElecCoupling", ps->iNumBiquadsElecCoupling,
                       ps->eBiquadMatrixFilterTypeElecCoupling, ps->fCutOffLowElecCoupling, ps->fCutOffHighElecCoupling);
        ps->bBiquadMatrixElecEnabled = ps->psBiquadMatrixElecCoupling != nullptr;
    }
    if (ps->bSigSelSenSimOutEnabled)
    {
        // The mirror of the input selection: three groups in the order ME, flux-gate, MI are
        // merged into one group of S rows.
        const T_INT piIn[3] = {ps->iNumMeSensors, iNumFluxSensors, iNumMISensors};
        const T_INT piOut[1] = {S};
        TovixAlgCoreFormatString(pcChild, sizeof(pcChild), "%sSigSelSenSimOut", pcPrefix);
        ps->psSigSelSenSimOut = TovixAlgCoreCommonSigselInit(psMem, psProf, psList, pcChild, "Sensor sim out",
                                                             iFrameshift, fSampleRate, iFrameshift, 3, piIn, 1, piOut);
        if (ps->psSigSelSenSimOut == nullptr)
            return failInit(ps, psList);
        ps->psSigSelSenSimOut->bActive = 1;
    }
    // Allocation comes after the counts are set and before the views are formed from the row
    // pointers.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, psList);
    // The list is kept until here because the selections and matrices above read from it. Clearing
    // the pointer stops the last failInit below from handing over a list that has already been
    // freed.
    TovixAlgCoreConfigFree(psList);
    psList = nullptr;

    const int nME = ps->iNumMeSensors;
    // The views are offsets into the row tables, so writing through one changes the full buffer
    // too. With 3 ME, 2 MI and 1 flux-gate sensors, ME starts at row 0, MI at row 3 and flux-gate
    // at row 5. They would dangle if the arrays were allocated again.
    ps->ppdBMe = ps->ppdB;
    ps->ppdBMi = ps->ppdB + nME;
    ps->ppdBFlux = ps->ppdB + nME + iNumMISensors;
    ps->ppfMeasuredMe = ps->ppfMeasured;
    ps->ppfMeasuredMi = ps->ppfMeasured + nME;
    ps->ppfMeasuredFlux = ps->ppfMeasured + nME + iNumMISensors;
    ps->ppdMeasuredMe = ps->ppdMeasured;
    ps->ppdMeasuredMi = ps->ppdMeasured + nME;
    ps->ppdMeasuredFlux = ps->ppdMeasured + nME + iNumMISensors;

    // Done last, once every matrix that will exist has been built. A diagonal left open would let
    // a sensor's own signal in a second time, so a failure here ends Init.
    if (silenceDiagonal(ps->psBiquadMatrixMagnCoupling) != 0 || silenceDiagonal(ps->psBiquadMatrixMechCoupling) != 0 ||
        silenceDiagonal(ps->psBiquadMatrixElecCoupling) != 0)
        return failInit(ps, psList);
    return ps;
}

void TovixAlgCoreSyssimMedicalSensimProcess(tTovixAlgCoreSyssimMedicalSensim* ps, T_FLOAT** ppfExcitation,
                                            double** ppdBIn, T_FLOAT** ppfMechNoise, T_FLOAT** ppfOut)
{
    // Lives until the function returns, so the measurement spans the whole frame.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int S = ps->iNumSensors;
    const int nME = ps->iNumMeSensors;
    const int nMI = ps->iNumMISensors;
    const int nFlux = ps->iNumFluxSensors;

    // Every frame starts from the selected field: the coupling below adds
    // onto it, never onto the last frame's sum.
    TovixPalSet2DDoubleToZero(ps->ppdB, S, F);
    // Without the selection ppdB keeps the zeros set above.
    if (runs(ps->psSigSelSenSimIn))
    {
        double** apdIn[1] = {ppdBIn};
        // Group order, not row order: flux-gate comes second here although its rows lie behind the
        // MI rows in ppdB.
        double** apdOut[3] = {ps->ppdBMe, ps->ppdBFlux, ps->ppdBMi};
        TovixAlgCoreCommonSigselProcessDouble(ps->psSigSelSenSimIn, apdIn, apdOut);
    }

    if (runs(ps->psBiquadMatrixMagnCoupling))
    {
        T_FLOAT*** pppfWork = ps->pppfBiquadMatrixMagnCoupling;
        // No clearing is needed, unlike in coupleNoise, because all S rows of each slice are
        // overwritten. The source is ppdBIn and not ppdB, so the sums written below cannot feed
        // into the coupling of later rows.
        for (int i = 0; i < S; ++i)
            TovixPalConvert2DDoubleTo2DFloat(ppdBIn, pppfWork[i], S, F);
        TovixAlgCoreCommonBiquadMatrixProcess(ps->psBiquadMatrixMagnCoupling, pppfWork);
        for (int i = 0; i < S; ++i)
        {
            // Adds to the selected field instead of replacing it. With S = 3, row 0 gains the
            // outputs of (0,0), (0,1) and (0,2), the first of which is zero.
            double* pdB = ps->ppdB[i];
            for (int j = 0; j < S; ++j)
            {
                const T_FLOAT* pf = pppfWork[i][j];
                for (int t = 0; t < F; ++t)
                    pdB[t] += pf[t];
            }
        }
    }

    // Kept for the whole frame, so the noise couplings below follow the same decision as this
    // block even if the child's flag changes meanwhile.
    const bool bMeRuns = ps->bMeSimEnabled && nME > 0 && runs(ps->psMeSim);
    if (bMeRuns)
    {
        // The simulation works in double. Excitation is converted for the first kind of ME sensor
        // only, and ppfExcitation is not read at all when the simulation does not run.
        TovixPalConvert2DFloatTo2DDouble(ppfExcitation, ps->ppdInElec, ps->iNumDeltaeSensors, F);
        TovixAlgCoreSyssimMedicalMesimProcess(ps->psMeSim, ps->ppdInElec, ps->ppdBMe, ps->ppdMeasuredMe,
                                              ps->ppdMECoupledMechNoise, ps->ppdMECoupledElecNoise);
    }
    else
    {
        // Without the simulation ME sensors act as ideal ones: the reading is the field. The noise
        // is cleared because nothing else would remove the last frame's values, and the external
        // noise added below would pile up frame after frame.
        TovixPalCopy2DDouble(ps->ppdBMe, ps->ppdMeasuredMe, nME, F);
        TovixPalSet2DDoubleToZero(ps->ppdMECoupledMechNoise, nME, F);
        TovixPalSet2DDoubleToZero(ps->ppdMECoupledElecNoise, nME, F);
    }
    // These sensors are ideal too. Their noise rows are zeroed each frame so that the external
    // noise added later is this frame's alone.
    TovixPalCopy2DDouble(ps->ppdBMi, ps->ppdMeasuredMi, nMI, F);
    TovixPalSet2DDoubleToZero(ps->ppdMICoupledMechNoise, nMI, F);
    TovixPalSet2DDoubleToZero(ps->ppdMICoupledElecNoise, nMI, F);
    TovixPalCopy2DDouble(ps->ppdBFlux, ps->ppdMeasuredFlux, nFlux, F);
    TovixPalSet2DDoubleToZero(ps->ppdFluxCoupledMechNoise, nFlux, F);
    TovixPalSet2DDoubleToZero(ps->ppdFluxCoupledElecNoise, nFlux, F);

    // Has to follow the ME simulation, as it replaces the noise that simulation has just put out
    // with the noise arriving at each sensor. When the matrix does not run the buffer is zeroed,
    // so a sensor's own noise does not come back to it uncoupled.
    if (runs(ps->psBiquadMatrixMechCoupling))
        coupleNoise(ps, ps->psBiquadMatrixMechCoupling, ps->pppfBiquadMatrixMechCoupling, ps->ppdMECoupledMechNoise,
                    bMeRuns);
    else
        TovixPalSet2DDoubleToZero(ps->ppdMECoupledMechNoise, nME, F);

    // External mechanical noise: ME rows, then flux-gate rows, then MI rows.
    // The ME rows reach the ME sensors in the next frame.
    TovixPalAdd2DFloatTo2DDouble(ppfMechNoise, ps->ppdMECoupledMechNoise, nME, F);
    // The caller's rows follow a different order from the internal buffers. With 3 ME, 1 flux-gate
    // and 2 MI sensors, row 3 here is flux-gate and rows 4 and 5 are MI, whereas ppdB has MI at
    // rows 3 and 4.
    TovixPalAdd2DFloatTo2DDouble(ppfMechNoise + nME, ps->ppdFluxCoupledMechNoise, nFlux, F);
    TovixPalAdd2DFloatTo2DDouble(ppfMechNoise + nME + nFlux, ps->ppdMICoupledMechNoise, nMI, F);

    // Same scheme as the mechanical noise, but with no external part: the next frame sees only
    // what the ME sensors coupled out.
    if (runs(ps->psBiquadMatrixElecCoupling))
        coupleNoise(ps, ps->psBiquadMatrixElecCoupling, ps->pppfBiquadMatrixElecCoupling, ps->ppdMECoupledElecNoise,
                    bMeRuns);
    else
        TovixPalSet2DDoubleToZero(ps->ppdMECoupledElecNoise, nME, F);

    // One call covers all three sensor types, since the measured views lie in the same S rows.
    TovixPalConvert2DDoubleTo2DFloat(ps->ppdMeasured, ps->ppfMeasured, S, F);
    if (runs(ps->psSigSelSenSimOut))
    {
        // Order must match the input groups given to the output selection in Init: ME, flux-gate,
        // MI.
        T_FLOAT** appfIn[3] = {ps->ppfMeasuredMe, ps->ppfMeasuredFlux, ps->ppfMeasuredMi};
        T_FLOAT** appfOut[1] = {ppfOut};
        TovixAlgCoreCommonSigselProcess(ps->psSigSelSenSimOut, appfIn, appfOut);
    }
    else
        TovixPalSet2DFloatToZero(ppfOut, S, F);
}

// Returns the signal state to silence: filter memories, the ME simulation and the buffers.
// Settings, coefficients and active flags stay, so the diagonals need no silencing here. ps must
// not be null.
int TovixAlgCoreSyssimMedicalSensimReset(tTovixAlgCoreSyssimMedicalSensim* ps)
{
    if (ps->psMeSim != nullptr)
        TovixAlgCoreSyssimMedicalMesimReset(ps->psMeSim);
    if (ps->psBiquadMatrixMagnCoupling != nullptr)
        TovixAlgCoreCommonBiquadMatrixReset(ps->psBiquadMatrixMagnCoupling);
    if (ps->psBiquadMatrixMechCoupling != nullptr)
        TovixAlgCoreCommonBiquadMatrixReset(ps->psBiquadMatrixMechCoupling);
    if (ps->psBiquadMatrixElecCoupling != nullptr)
        TovixAlgCoreCommonBiquadMatrixReset(ps->psBiquadMatrixElecCoupling);
    const int F = ps->iFrameshift;
    const int S = ps->iNumSensors;
    const int nME = ps->iNumMeSensors;
    TovixPalSet2DDoubleToZero(ps->ppdInElec, ps->iNumDeltaeSensors, F);
    TovixPalSet2DFloatToZero(ps->ppfMeasured, S, F);
    TovixPalSet2DDoubleToZero(ps->ppdMeasured, S, F);
    TovixPalSet2DDoubleToZero(ps->ppdB, S, F);
    // These two carry over from frame to frame, so clearing them is what keeps old noise out of
    // the first frame after a reset.
    TovixPalSet2DDoubleToZero(ps->ppdMECoupledMechNoise, nME, F);
    TovixPalSet2DDoubleToZero(ps->ppdMECoupledElecNoise, nME, F);
    TovixPalSet2DDoubleToZero(ps->ppdMICoupledMechNoise, ps->iNumMISensors, F);
    TovixPalSet2DDoubleToZero(ps->ppdMICoupledElecNoise, ps->iNumMISensors, F);
    TovixPalSet2DDoubleToZero(ps->ppdFluxCoupledMechNoise, ps->iNumFluxSensors, F);
    TovixPalSet2DDoubleToZero(ps->ppdFluxCoupledElecNoise, ps->iNumFluxSensors, F);
    TovixPalSet1DFloatToZero(ps->pfNoiseSum, F);
    TovixPalSet3DFloatToZero(ps->pppfBiquadMatrixMagnCoupling, S, S, F);
    TovixPalSet3DFloatToZero(ps->pppfBiquadMatrixMechCoupling, S, S, F);
    TovixPalSet3DFloatToZero(ps->pppfBiquadMatrixElecCoupling, S, S, F);
    return 0;
}

// Accepts null and modules that Init built only in part, which is why each child is tested before
// it is freed.
int TovixAlgCoreSyssimMedicalSensimFree(tTovixAlgCoreSyssimMedicalSensim* ps)
{
    if (ps == nullptr)
        return 0;
    // The views into these arrays are invalid from here on.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    if (ps->psMeSim != nullptr)
        TovixAlgCoreSyssimMedicalMesimFree(ps->psMeSim);
    if (ps->psBiquadMatrixMagnCoupling != nullptr)
        TovixAlgCoreCommonBiquadMatrixFree(ps->psBiquadMatrixMagnCoupling);
    if (ps->psBiquadMatrixMechCoupling != nullptr)
        TovixAlgCoreCommonBiquadMatrixFree(ps->psBiquadMatrixMechCoupling);
    if (ps->psBiquadMatrixElecCoupling != nullptr)
        TovixAlgCoreCommonBiquadMatrixFree(ps->psBiquadMatrixElecCoupling);
    if (ps->psSigSelSenSimIn != nullptr)
        TovixAlgCoreCommonSigselFree(ps->psSigSelSenSimIn);
    if (ps->psSigSelSenSimOut != nullptr)
        TovixAlgCoreCommonSigselFree(ps->psSigSelSenSimOut);
    // Must be last: ps holds the child pointers read above.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
