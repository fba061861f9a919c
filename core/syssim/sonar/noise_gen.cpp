// Noise generation of the sonar simulation (see noise_gen.h).
#include "core/syssim/sonar/noise_gen.h"

#include "core/pal/matrix.h"
#include "core/pal/pal_nd.h"
#include "core/pal/pal_window.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/sonar_alloc.h"

#include <cmath>
#include <cstdio>

namespace
{

// The four source kinds are handled through this one struct: each source Init returns a tSource
// pointer as its own type, and they differ only in the module type and the density formula
// applied.
typedef tTovixAlgCoreSyssimSonarNoiseGen tGen;
typedef tTovixAlgCoreSyssimSonarShippingNoise tSource;
typedef tTovixAlgCoreSyssimSonarSpatialCorrelation tCorr;

const T_FLOAT kTwoPi = 6.2831853f;
// Written into every pfNoiseGain entry before the configuration is read, so the table has a valid
// value to fall back on.
const T_FLOAT kDefaultNoiseGain = 30.0f;

const tTovixAlgCoreParam kSourceParams[] = {
    TOVIX_PARAM(tSource, bActive, "Active").byDefault(1),
};
const tTovixAlgCoreParamTable kSourceTable = TOVIX_PARAM_TABLE("Noise source", kSourceParams);
const tTovixAlgCoreParamTable* const kSourceTables[] = {&kSourceTable};
// Both sizes are evaluated from the instance, so iNumBins and iNumHydrophones must be set before
// the arrays are allocated. pfNoiseMsd is the builder's working copy of the density; the frames
// normally read a separate block made from it.
const tTovixAlgCoreModuleArray kSourceArrays[] = {
    TOVIX_MODULE_ARRAY(tSource, pfNoiseMsd, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSource, ppcComplexNoiseFreq, TovixAlgCoreAtLeastOne(ps->iNumHydrophones), ps->iNumBins),
};
// Only the node and the long name vary. Arrays and parameter table are the same for all four,
// which lets sourceInit take the type as an argument.
#define TOVIX_NOISE_SOURCE_TYPE(node, longName)                                                                   \
    TOVIX_MODULE_TYPE(tSource, node, longName, TOVIX_MODULE_PROFILER_ALWAYS, kSourceArrays,                     \
                      TOVIX_MODULE_COUNT(kSourceArrays), kSourceTables, TOVIX_MODULE_COUNT(kSourceTables))
const tTovixAlgCoreModuleType kShippingType =
    TOVIX_NOISE_SOURCE_TYPE("NoiseGenShippingnoise", "Noise generation for shipping noise");
const tTovixAlgCoreModuleType kThermalType =
    TOVIX_NOISE_SOURCE_TYPE("NoiseGenThermalnoise", "Noise generation for thermal noise");
const tTovixAlgCoreModuleType kTurbulenceType =
    TOVIX_NOISE_SOURCE_TYPE("NoiseGenTurbulencenoise", "Noise generation for turbulence noise");
const tTovixAlgCoreModuleType kWindType = TOVIX_NOISE_SOURCE_TYPE("NoiseGenWindnoise", "Noise generation for wind noise");

const tTovixAlgCoreParam kCorrParams[] = {
    TOVIX_PARAM(tCorr, bActive, "Active").byDefault(1),
};
const tTovixAlgCoreParamTable kCorrTable = TOVIX_PARAM_TABLE("Spatial correlation", kCorrParams);
const tTovixAlgCoreParamTable* const kCorrTables[] = {&kCorrTable};
// Each mixing matrix holds one square matrix per bin, so memory grows with the square of the
// hydrophone count: 257 bins and 8 hydrophones make 257 * 64 = 16448 values per field. The two
// temp vectors hold one column, one value per hydrophone.
const tTovixAlgCoreModuleArray kCorrArrays[] = {
    TOVIX_MODULE_ARRAY(tCorr, pppfIsotropicMixingMatrix, ps->iNumBins, ps->iNumHydrophones, ps->iNumHydrophones),
    TOVIX_MODULE_ARRAY(tCorr, pppDirectionalMixingMatrix, ps->iNumBins, ps->iNumHydrophones, ps->iNumHydrophones),
    TOVIX_MODULE_ARRAY(tCorr, ppfDistanceMatrix, ps->iNumHydrophones, ps->iNumHydrophones),
    TOVIX_MODULE_ARRAY(tCorr, pcIsotropicTempNoiseFreq, ps->iNumHydrophones),
    TOVIX_MODULE_ARRAY(tCorr, pcDirectionalTempNoiseFreq, ps->iNumHydrophones),
    TOVIX_MODULE_ARRAY(tCorr, pfSincVector, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCorr, pfBesselVector, ps->iNumBins),
};
const tTovixAlgCoreModuleType kCorrType =
    TOVIX_MODULE_TYPE(tCorr, "SpatialCorrelation", "Spatial correlation", TOVIX_MODULE_PROFILER_ALWAYS, kCorrArrays,
                      TOVIX_MODULE_COUNT(kCorrArrays), kCorrTables, TOVIX_MODULE_COUNT(kCorrTables));

// A gain that is not a finite number keeps the default gain.
bool finiteGain(const tTovixAlgCoreParam*, const char*, const char*, double dValue, double)
{
    // False for NaN and for both infinities.
    return std::isfinite(dValue);
}

// The gains are written straight into the pfNoiseGain array, so this table may only be read once
// the arrays exist. That is why the generator allocates before it reads, while a source reads
// first.
const tTovixAlgCoreParam kGenParams[] = {
    TOVIX_PARAM(tGen, bActive, "Active").byDefault(1),
    TOVIX_PARAM_ARRAY(tGen, pfNoiseGain, "Hyd%dNoiseGain", ps->iNumHydrophones).ownerChecks(finiteGain),
};
const tTovixAlgCoreParamTable kGenTable = TOVIX_PARAM_TABLE("Noise generation", kGenParams);
const tTovixAlgCoreParamTable* const kGenTables[] = {&kGenTable};
// Thermal noise and the final sum go into ppcNoiseFreq. The isotropic and directional parts have
// their own spectra because each is mixed with a different matrix before the sum.
const tTovixAlgCoreModuleArray kGenArrays[] = {
    TOVIX_MODULE_ARRAY(tGen, pfNoiseGain, ps->iNumHydrophones),
    TOVIX_MODULE_ARRAY(tGen, ppcNoiseFreq, ps->iNumHydrophones, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tGen, ppcIsotropicNoiseFreq, ps->iNumHydrophones, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tGen, ppcDirectionalNoiseFreq, ps->iNumHydrophones, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tGen, ppfNoiseBuffer, ps->iNumHydrophones, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kGenType =
    TOVIX_MODULE_TYPE(tGen, "NoiseGen", "Noise generation", TOVIX_MODULE_PROFILER_ALWAYS, kGenArrays,
                      TOVIX_MODULE_COUNT(kGenArrays), kGenTables, TOVIX_MODULE_COUNT(kGenTables));

// One immutable density as handed from the builder to the frames. A change of wind or shipping
// makes a new block instead of editing the one a frame may be reading.
typedef tTovixAlgCoreSyssimSonarNoiseMsd tMsd;
const tTovixAlgCoreModuleArray kMsdArrays[] = {
    TOVIX_MODULE_ARRAY(tMsd, pfMsd, TovixAlgCoreAtLeastOne(ps->iNumBins)),
};
const tTovixAlgCoreRecordType kMsdType = TOVIX_RECORD_TYPE(tMsd, "psNoiseMsd", kMsdArrays);

// Has the owner as first argument because the block was made in the owner's memory management; the
// swap and the module destruction take this function as their release callback. psMsd is a
// by-value copy, so the caller's own pointer is not cleared.
void freeMsd(tSource* ps, tMsd* psMsd)
{
    TovixAlgCoreRecordFree(&kMsdType, &psMsd, ps->psMemManagement);
}

// A block holding a copy of pfNoiseMsd, or null.
tMsd* copyOfMsd(tSource* ps)
{
    // The length of pfMsd comes from the block's own iNumBins, so the lambda has to set it as part
    // of the creation.
    tMsd* psMsd = TovixAlgCoreRecordCreate<tMsd>(&kMsdType, ps->psMemManagement,
                                                 [&](tMsd* p) { p->iNumBins = ps->iNumBins; });
    if (psMsd == nullptr)
        return nullptr;
    // A deep copy: recomputing pfNoiseMsd later does not change a block that is already in use.
    for (int k = 0; k < ps->iNumBins; ++k)
        psMsd->pfMsd[k] = ps->pfNoiseMsd[k];
    return psMsd;
}

// Init: the density just computed becomes the one in use; null (the source
// freed) when no block could be made.
tSource* installMsd(tSource* ps)
{
    // Null passes through, so each Init can forward the result of sourceInit without a separate
    // failure path.
    if (ps == nullptr)
        return nullptr;
    tMsd* psMsd = copyOfMsd(ps);
    if (psMsd == nullptr)
    {
        TovixAlgCoreSyssimSonarNoiseSourceFree(ps);
        return nullptr;
    }
    // From here on the swap holds the block. It is released with the source in NoiseSourceFree, or
    // by a later setter once a frame has replaced it.
    TovixAlgCoreFrameSwapInstall(&ps->sMsdSwap, psMsd);
    return ps;
}

// Builder side: pfNoiseMsd (just recomputed) handed over for the next frame.
int handOverMsd(tSource* ps)
{
    // The block retired by the frames is freed here, on the builder side, so that the frame path
    // itself never has to free memory.
    freeMsd(ps, TovixAlgCoreFrameSwapCollect(&ps->sMsdSwap));
    tMsd* psMsd = copyOfMsd(ps);
    // On failure nothing is handed over and the frames go on with the density they have, although
    // pfNoiseMsd already holds the new values.
    if (psMsd == nullptr)
        return -1;
    TovixAlgCoreFrameSwapHandOver(&ps->sMsdSwap, psMsd, ps, freeMsd);
    return 0;
}

// Bins from 0 Hz up to half the sampling rate: 512 gives 256 + 1 = 257. The ceiling matters for an
// odd order only, where 5 gives 3.5 and thus 4 bins. All modules here use this function, so their
// spectra agree in length.
T_INT numBins(T_INT iFftOrder)
{
    return static_cast<T_INT>(std::ceil(static_cast<double>(iFftOrder) * 0.5 + 1.0));
}

// Kilohertz of bin k.
T_FLOAT kiloHertz(int k, T_FLOAT fBinWidth)
{
    // With 46.875 Hz per bin (48000 Hz, order 1024), bin 10 is at 0.46875 kHz. The density
    // formulas below all take the frequency in kHz.
    return static_cast<T_FLOAT>(k) * fBinWidth / 1000.0f;
}

// Decibels to an amplitude factor, hence the division by 20 and not 10: 40 dB gives 100, -20 dB
// gives 0.1.
T_FLOAT magnitude(T_FLOAT fLevelDb)
{
    return TovixAlgCoreMathPow10(fLevelDb / 20.0f);
}

// Does the part the four sources have in common. The result is not ready for use: the caller must
// fill pfNoiseMsd and pass the source to installMsd, and psRng has to be set before the first
// frame.
tSource* sourceInit(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                    tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                    const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
                    T_INT iFftOrder, T_INT iNumChannels)
{
    // Also keeps the division by iFftOrder below away from zero.
    if (iFftOrder < 2 || iNumChannels < 1)
        return nullptr;
    tSource* ps = TovixAlgCoreModuleCreate<tSource>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcKey, pcLongName);
    if (ps == nullptr)
        return nullptr;
    char pcPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(pcPrefix, sizeof(pcPrefix), pcParentPrefix, pcKey);
    // Defaults go in before the configuration, so a value that is read replaces the default and
    // not the other way round.
    TovixAlgCoreParamTableSetDefaults(&kSourceTable, ps, iFrameshift, fSampleRate);
    ps->iNumHydrophones = iNumChannels;
    ps->fFrequencyResolution = fSampleRate / static_cast<T_FLOAT>(iFftOrder);
    ps->iNumBins = numBins(iFftOrder);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSourceTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // Needs the counts set above, because the array sizes are computed from them.
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        // The plain destruction is enough here, since no density block has been installed yet.
        TovixAlgCoreModuleDestroy(psType, ps);
        return nullptr;
    }
    return ps;
}

// Adds the rows of ppcFrom into ppcTo.
void addSpectra(tTovixAlgCoreComplex** ppcTo, tTovixAlgCoreComplex* const* ppcFrom, int iRows, int iBins)
{
    for (int r = 0; r < iRows; ++r)
    {
        tTovixAlgCoreComplex* pcTo = ppcTo[r];
        const tTovixAlgCoreComplex* pcFrom = ppcFrom[r];
        for (int k = 0; k < iBins; ++k)
        {
            pcTo[k].re += pcFrom[k].re;
            pcTo[k].im += pcFrom[k].im;
        }
    }
}

// A source runs only when both the generator's switch and its own "Active" are on. A skipped
// source draws no random numbers, and a density handed to it waits until it runs again.
bool sourceOn(const T_BOOL* pbEnabled, const tSource* psSource)
{
    // The null test must stay first, because the last operand reads a member of the source.
    return psSource != nullptr && TovixAlgCoreFieldLoad(pbEnabled) && TovixAlgCoreFieldLoad(&psSource->bActive);
}

// Column i of the spectra becomes v + M v; iUpper limits the inner sum to
// k <= j (a lower-triangular factor) or runs over every k.
void mixBin(T_FLOAT* const* ppfM, tTovixAlgCoreComplex** ppcSpectra, tTovixAlgCoreComplex* pcTemp, int iBin, int C,
            bool bLowerOnly)
{
    // The column is copied first because the results overwrite it in place and later rows still
    // need the old values. Example with rows (1, 0) and (0.5, 0.8) and v = (2, 1): the results are
    // 2 + 2 = 4 and 1 + 1 + 0.8 = 2.8. Reading the updated first value instead would give 3.8 for
    // the second.
    for (int j = 0; j < C; ++j)
        pcTemp[j] = ppcSpectra[j][iBin];
    for (int j = 0; j < C; ++j)
    {
        const T_FLOAT* pfRow = ppfM[j];
        // With a lower factor row j stops at its diagonal, so elements above the diagonal are
        // never read and about half the multiplications are saved.
        const int iEnd = bLowerOnly ? j + 1 : C;
        T_FLOAT re = 0.0f, im = 0.0f;
        for (int k = 0; k < iEnd; ++k)
        {
            re += pfRow[k] * pcTemp[k].re;
            im += pfRow[k] * pcTemp[k].im;
        }
        // Added to the old value, not assigned: each hydrophone keeps its own noise and gets the
        // mixed noise on top.
        ppcSpectra[j][iBin].re += re;
        ppcSpectra[j][iBin].im += im;
    }
}

// Divides the matrix by its largest element (when that is positive).
void normaliseByLargest(T_FLOAT** ppfM, int C)
{
    // The comparison is signed, so a negative element never sets the scale: 4, 2 and -8 are
    // divided by 4 and become 1, 0.5 and -2.
    T_FLOAT fMax = ppfM[0][0];
    for (int j = 0; j < C; ++j)
        for (int k = 0; k < C; ++k)
            if (ppfM[j][k] > fMax)
                fMax = ppfM[j][k];
    // Written as a negation so that a NaN maximum leaves the matrix alone as well, besides
    // avoiding a division by zero.
    if (!(fMax > 0.0f))
        return;
    const T_FLOAT fScale = 1.0f / fMax;
    for (int j = 0; j < C; ++j)
        for (int k = 0; k < C; ++k)
            ppfM[j][k] *= fScale;
}

// The unnormalised sinc, sin(x) / x, with its limit 1 at 0. The callers pass frequency times
// distance over speed of sound, which is not negative.
T_FLOAT sincOf(T_FLOAT x)
{
    return x > 0.0f ? std::sin(x) / x : 1.0f;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarNoiseGenGetType()
{
    return &kGenType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarNoiseSourceTable()
{
    return &kSourceTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarSpatialCorrelationTable()
{
    return &kCorrTable;
}

// ------------------------------------------------------------ densities

void TovixAlgCoreSyssimSonarShippingNoiseSpectrum(T_FLOAT* pfMsd, T_INT iNumBins, T_FLOAT fBinWidth,
                                                  T_FLOAT fShippingActivity)
{
    for (int k = 0; k < iNumBins; ++k)
    {
        // In kHz, as the formula expects; bin 0 gives exactly 0, which the two offsets inside the
        // logarithms below take care of.
        const T_FLOAT f = kiloHertz(k, fBinWidth);
        // An activity of 0.5 is neutral, 0 lowers the level by 10 dB and 1 raises it by 10 dB. At
        // 1 kHz and 0.5 the level is 40 - 60 * log10(1.03) = 39.2 dB, a factor of about 91. The
        // 1e-10 keeps the logarithm finite at 0 Hz, where the level falls to about -129 dB.
        pfMsd[k] = magnitude(40.0f + 20.0f * (fShippingActivity - 0.5f) + 26.0f * std::log10(f + 1e-10f) -
                             60.0f * std::log10(f + 0.03f));
    }
}

void TovixAlgCoreSyssimSonarThermalNoiseSpectrum(T_FLOAT* pfMsd, T_INT iNumBins, T_FLOAT fBinWidth)
{
    // Rises by 20 dB per decade: -15 dB at 1 kHz, 5 dB at 10 kHz. At 0 Hz the small offset gives
    // -15 - 200 = -215 dB, practically nothing, so bin 0 needs no special case.
    for (int k = 0; k < iNumBins; ++k)
        pfMsd[k] = magnitude(-15.0f + 20.0f * std::log10(kiloHertz(k, fBinWidth) + 1e-10f));
}

void TovixAlgCoreSyssimSonarTurbulenceNoiseSpectrum(T_FLOAT* pfMsd, T_INT iNumBins, T_FLOAT fBinWidth)
{
    // Bin 0 is written outside the loop, so an empty spectrum has to be turned away first.
    if (iNumBins < 1)
        return;
    // The level falls with frequency, so the formula would explode at 0 Hz: with the 1e-10 offset
    // it gives 17 + 300 = 317 dB. The fixed value is 5.35 * 20 = 107 dB, which is what the formula
    // yields at 1 Hz (17 + 90).
    pfMsd[0] = TovixAlgCoreMathPow10(5.35f);
    for (int k = 1; k < iNumBins; ++k)
        pfMsd[k] = magnitude(17.0f - 30.0f * std::log10(kiloHertz(k, fBinWidth) + 1e-10f));
}

void TovixAlgCoreSyssimSonarWindNoiseSpectrum(T_FLOAT* pfMsd, T_INT iNumBins, T_FLOAT fBinWidth, T_FLOAT fWindSpeed)
{
    if (iNumBins < 1)
        return;
    // log10(0) at 0 Hz: the density is 0 there, set explicitly.
    pfMsd[0] = 0.0f;
    // A negative or NaN wind speed counts as calm; its square root would otherwise spread NaN over
    // every bin.
    const T_FLOAT fWind = fWindSpeed > 0.0f ? std::sqrt(fWindSpeed) : 0.0f;
    for (int k = 1; k < iNumBins; ++k)
    {
        const T_FLOAT f = kiloHertz(k, fBinWidth);
        // Starts at bin 1, so the first logarithm needs no offset. Each unit of the root adds 7.5
        // dB: a wind speed of 4 gives 15 dB, and at 1 kHz 50 + 15 - 40 * log10(1.4) = 59.2 dB, a
        // factor of about 907.
        pfMsd[k] = magnitude(50.0f + 7.5f * fWind + 20.0f * std::log10(f) - 40.0f * std::log10(f + 0.4f));
    }
}

// ------------------------------------------------------------ sources

tTovixAlgCoreSyssimSonarShippingNoise* TovixAlgCoreSyssimSonarShippingNoiseInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, T_FLOAT fShippingActivity)
{
    tSource* ps = sourceInit(&kShippingType, psMemParent, psProfilerParent, psConfig, pcKey, pcLongName,
                             pcParentPrefix, iFrameshift, fSampleRate, iFftOrder, iNumChannels);
    if (ps != nullptr)
        TovixAlgCoreSyssimSonarShippingNoiseSpectrum(ps->pfNoiseMsd, ps->iNumBins, ps->fFrequencyResolution,
                                                     fShippingActivity);
    // Must follow the spectrum, because installMsd copies pfNoiseMsd as it stands.
    return installMsd(ps);
}

tTovixAlgCoreSyssimSonarThermalNoise* TovixAlgCoreSyssimSonarThermalNoiseInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels)
{
    // Thermal noise takes no environment value; its density depends on the bin frequencies alone.
    tSource* ps = sourceInit(&kThermalType, psMemParent, psProfilerParent, psConfig, pcKey, pcLongName, pcParentPrefix,
                             iFrameshift, fSampleRate, iFftOrder, iNumChannels);
    if (ps != nullptr)
        TovixAlgCoreSyssimSonarThermalNoiseSpectrum(ps->pfNoiseMsd, ps->iNumBins, ps->fFrequencyResolution);
    return installMsd(ps);
}

tTovixAlgCoreSyssimSonarTurbulenceNoise* TovixAlgCoreSyssimSonarTurbulenceNoiseInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels)
{
    tSource* ps = sourceInit(&kTurbulenceType, psMemParent, psProfilerParent, psConfig, pcKey, pcLongName,
                             pcParentPrefix, iFrameshift, fSampleRate, iFftOrder, iNumChannels);
    if (ps != nullptr)
        TovixAlgCoreSyssimSonarTurbulenceNoiseSpectrum(ps->pfNoiseMsd, ps->iNumBins, ps->fFrequencyResolution);
    return installMsd(ps);
}

tTovixAlgCoreSyssimSonarWindNoise* TovixAlgCoreSyssimSonarWindNoiseInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, T_FLOAT fWindSpeed)
{
    // The wind speed is used for the starting density and not stored by this function; later
    // values come in through WindNoiseSetSpeed.
    tSource* ps = sourceInit(&kWindType, psMemParent, psProfilerParent, psConfig, pcKey, pcLongName, pcParentPrefix,
                             iFrameshift, fSampleRate, iFftOrder, iNumChannels);
    if (ps != nullptr)
        TovixAlgCoreSyssimSonarWindNoiseSpectrum(ps->pfNoiseMsd, ps->iNumBins, ps->fFrequencyResolution, fWindSpeed);
    return installMsd(ps);
}

int TovixAlgCoreSyssimSonarShippingNoiseSetActivity(tTovixAlgCoreSyssimSonarShippingNoise* ps,
                                                    T_FLOAT fShippingActivity)
{
    // A source that was not created has nothing to update, which counts as success.
    if (ps == nullptr)
        return 0;
    // Writes the builder's working copy, not the block the frames read. Calls for the same source
    // must not overlap, since they share that array and nothing locks it here.
    TovixAlgCoreSyssimSonarShippingNoiseSpectrum(ps->pfNoiseMsd, ps->iNumBins, ps->fFrequencyResolution,
                                                 fShippingActivity);
    return handOverMsd(ps);
}

int TovixAlgCoreSyssimSonarWindNoiseSetSpeed(tTovixAlgCoreSyssimSonarWindNoise* ps, T_FLOAT fWindSpeed)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreSyssimSonarWindNoiseSpectrum(ps->pfNoiseMsd, ps->iNumBins, ps->fFrequencyResolution, fWindSpeed);
    // The new density is heard from the next processed frame of this source on; -1 means the old
    // one stays in use.
    return handOverMsd(ps);
}

// The returned array belongs to the block in use, not to the caller. Don't keep the pointer: once
// a frame takes over a newer density, the block behind it can be freed by the next setter call.
const T_FLOAT* TovixAlgCoreSyssimSonarNoiseSourceCurrentMsd(const tTovixAlgCoreSyssimSonarShippingNoise* ps)
{
    const tMsd* psMsd = TovixAlgCoreFrameSwapCurrent(&ps->sMsdSwap);
    return psMsd != nullptr ? psMsd->pfMsd : nullptr;
}

void TovixAlgCoreSyssimSonarNoiseSourceProcess(tTovixAlgCoreSyssimSonarShippingNoise* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The density set last, taken over at this frame boundary.
    tMsd* psPrevious = nullptr;
    const tMsd* psMsd = TovixAlgCoreFrameSwapAcquire(&ps->sMsdSwap, &psPrevious);
    // Only given back here; the next setter call collects and frees it.
    if (psPrevious != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sMsdSwap, psPrevious);
    // Read once for the whole frame, so all hydrophones use the same density. The working copy
    // serves only when no block is present.
    const T_FLOAT* pfMsd = psMsd != nullptr ? psMsd->pfMsd : ps->pfNoiseMsd;
    for (int h = 0; h < ps->iNumHydrophones; ++h)
    {
        tTovixAlgCoreComplex* pc = ps->ppcComplexNoiseFreq[h];
        // A fresh draw per hydrophone, so the channels start out independent; any relation between
        // them is added later by the spatial mixing. psRng must have been set by NoiseGenInit.
        TovixPalRngSet1DComplexToRandomSpectrum(ps->psRng, pc, ps->iNumBins, 1.0f, 1.0f);
        for (int k = 0; k < ps->iNumBins; ++k)
        {
            // The same real factor on both parts changes the magnitude of the bin and leaves its
            // random phase alone.
            pc[k].re *= pfMsd[k];
            pc[k].im *= pfMsd[k];
        }
    }
}

int TovixAlgCoreSyssimSonarNoiseSourceFree(tTovixAlgCoreSyssimSonarShippingNoise* ps)
{
    if (ps == nullptr)
        return 0;
    // The four source types share their arrays: any of them releases a source.
    return TovixAlgCoreModuleDestroy(&kShippingType, ps, &tSource::sMsdSwap, &freeMsd);
}

// ------------------------------------------------------------ spatial correlation

T_FLOAT TovixAlgCoreSyssimSonarBesselCoherence(T_FLOAT fOmega, T_FLOAT fDistance, T_FLOAT fSpeedOfSound)
{
    // Dimensionless phase over the distance: angular frequency times travel time.
    const T_FLOAT x = fOmega * fDistance / fSpeedOfSound;
    // Covers 0 Hz, zero distance and NaN, and keeps the divisions by x below valid. 1 is also the
    // limit for small x.
    if (!(x > 0.0f))
        return 1.0f;
    if (x < 2.4f)
    {
        const T_FLOAT fSqrt3 = 1.7320508f;
        // A short sum of sines stands in for 2 * J1(x) / x, J1 being the Bessel function of order
        // one. At x = 1 the bracket is about 2.640, and 2 * 2.640 / 6 gives 0.880.
        return (2.0f / x) * (std::sin(x) + std::sin(x * 0.5f) + fSqrt3 * std::sin(fSqrt3 * x * 0.5f)) / 6.0f;
    }
    // The usual large-argument form of J1, with 2.3561945 = 3/4 pi. At x = 2.4 it gives about
    // 0.429 where the sum of sines gives 0.433, so the curve has only a small step at the switch.
    return (2.0f / x) * std::sqrt(2.0f / (3.1415927f * x)) * std::cos(x - 2.3561945f);
}

tTovixAlgCoreSyssimSonarSpatialCorrelation* TovixAlgCoreSyssimSonarSpatialCorrelationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumChannels, T_FLOAT fSpeedOfSound, tTovixAlgCoreSyssimSonarSystem* psSystem)
{
    // The system must supply a position for every channel, and the speed of sound is a divisor
    // throughout; the negated comparison rejects NaN too.
    if (iFftOrder < 2 || iNumChannels < 1 || psSystem == nullptr || psSystem->iNumHydrophones < iNumChannels ||
        !(fSpeedOfSound > 0.0f))
        return nullptr;
    tCorr* ps =
        TovixAlgCoreModuleCreate<tCorr>(&kCorrType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey,
                                        pcLongName);
    if (ps == nullptr)
        return nullptr;
    char pcPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(pcPrefix, sizeof(pcPrefix), pcParentPrefix, pcKey);
    TovixAlgCoreParamTableSetDefaults(&kCorrTable, ps, iFrameshift, fSampleRate);
    ps->iNumHydrophones = iNumChannels;
    ps->fFrequencyResolution = fSampleRate / static_cast<T_FLOAT>(iFftOrder);
    ps->iNumBins = numBins(iFftOrder);
    ps->fSpeedOfSound = fSpeedOfSound;
    // Diagonals slightly above 1 keep the matrices factorable when hydrophones are close or the
    // frequency is low and the other elements approach 1. For two channels with coherence 1, a
    // diagonal of 1 gives a determinant of 0, while 1.001 gives 0.002 and 1.1 gives 0.21.
    ps->fIsotropicDiagonal = 1.001f;
    ps->fDirectionalDiagonal = 1.1f;
    ps->psSystem = psSystem;
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kCorrTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kCorrType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kCorrType, ps);
        return nullptr;
    }
    const int C = iNumChannels, B = ps->iNumBins;
    const T_FLOAT c = fSpeedOfSound;
    for (int i = 0; i < B; ++i)
    {
        const T_FLOAT w = ps->fFrequencyResolution * kTwoPi * static_cast<T_FLOAT>(i);
        // Both vectors are taken at distance 1, in the unit of the hydrophone positions.
        ps->pfBesselVector[i] = TovixAlgCoreSyssimSonarBesselCoherence(w, 1.0f, c);
        ps->pfSincVector[i] = sincOf(w / c);
    }
    T_FLOAT** ppfPos = psSystem->ppfRxArrayPos;
    for (int j = 0; j < C; ++j)
        for (int k = 0; k < C; ++k)
        {
            const T_FLOAT dx = ppfPos[j][0] - ppfPos[k][0], dy = ppfPos[j][1] - ppfPos[k][1],
                          dz = ppfPos[j][2] - ppfPos[k][2];
            // Straight-line distance, so the matrix is symmetric with zeros on the diagonal.
            ps->ppfDistanceMatrix[j][k] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    for (int i = 0; i < B; ++i)
    {
        const T_FLOAT w = ps->fFrequencyResolution * kTwoPi * static_cast<T_FLOAT>(i);
        for (int j = 0; j < C; ++j)
            for (int k = 0; k < C; ++k)
            {
                const T_FLOAT d = ps->ppfDistanceMatrix[j][k];
                // The diagonal is set explicitly, since the sinc at distance 0 would give plain 1
                // without the margin.
                ps->pppfIsotropicMixingMatrix[i][j][k] =
                    j == k ? ps->fIsotropicDiagonal : sincOf(w * d / c);
                // Frequency 0 and distance 0 are split off so that the diagonal gets its raised
                // value. Off the diagonal they give coherence 1, as happens for all pairs in bin 0
                // and for two hydrophones at the same position.
                if (d > 0.0f && w > 0.0f)
                    ps->pppDirectionalMixingMatrix[i][j][k] = TovixAlgCoreSyssimSonarBesselCoherence(w, d, c);
                else
                    ps->pppDirectionalMixingMatrix[i][j][k] = j == k ? ps->fDirectionalDiagonal : 1.0f;
            }
    }
    // Lower factors of bins 1 .. B - 1 (bin 0 keeps its matrix): first every
    // isotropic one, then, when all succeeded, the directional ones.
    bool bOk = true;
    // Factored in place, so the coherence matrix of the bin is gone afterwards. The first bin that
    // fails ends both loops and makes the whole Init fail.
    for (int i = 1; i < B && bOk; ++i)
        bOk = TovixPalCholesky2DFloat(ps->pppfIsotropicMixingMatrix[i], C) == 0;
    for (int i = 1; i < B && bOk; ++i)
        bOk = TovixPalCholesky2DFloat(ps->pppDirectionalMixingMatrix[i], C) == 0;
    if (!bOk)
    {
        TovixAlgCoreSyssimSonarSpatialCorrelationFree(ps);
        return nullptr;
    }
    // Comes after the factorisation and includes bin 0, whose isotropic elements 1.001 and 1
    // become 1 and 0.999. Scaling first would change the factors, as they go with the square root
    // of the matrix.
    for (int i = 0; i < B; ++i)
    {
        normaliseByLargest(ps->pppfIsotropicMixingMatrix[i], C);
        normaliseByLargest(ps->pppDirectionalMixingMatrix[i], C);
    }
    return ps;
}

void TovixAlgCoreSyssimSonarSpatialCorrelationProcess(tTovixAlgCoreSyssimSonarSpatialCorrelation* ps,
                                                      tTovixAlgCoreComplex** ppcIsotropic,
                                                      tTovixAlgCoreComplex** ppcDirectional)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumHydrophones;
    // Bin 0 holds the full coherence matrix, the others lower factors.
    mixBin(ps->pppfIsotropicMixingMatrix[0], ppcIsotropic, ps->pcIsotropicTempNoiseFreq, 0, C, false);
    // Passing false is essential here: bin 0 was never factored, and its elements above the
    // diagonal count.
    mixBin(ps->pppDirectionalMixingMatrix[0], ppcDirectional, ps->pcDirectionalTempNoiseFreq, 0, C, false);
    // Works in place on both fields, so all sources of a part must have been added before this
    // runs.
    for (int i = 1; i < ps->iNumBins; ++i)
    {
        mixBin(ps->pppfIsotropicMixingMatrix[i], ppcIsotropic, ps->pcIsotropicTempNoiseFreq, i, C, true);
        mixBin(ps->pppDirectionalMixingMatrix[i], ppcDirectional, ps->pcDirectionalTempNoiseFreq, i, C, true);
    }
}

void TovixAlgCoreSyssimSonarSpatialCorrelationMixFull(const tTovixAlgCoreSyssimSonarSpatialCorrelation* ps,
                                                      T_FLOAT*** pppfMatrix, tTovixAlgCoreComplex** ppcSpectra,
                                                      tTovixAlgCoreComplex* pcTemp)
{
    // Uses complete rows in every bin with a matrix chosen by the caller; ps supplies the sizes
    // only. pppfMatrix needs iNumBins square matrices, and pcTemp room for one value per
    // hydrophone.
    for (int i = 0; i < ps->iNumBins; ++i)
        mixBin(pppfMatrix[i], ppcSpectra, pcTemp, i, ps->iNumHydrophones, false);
}

int TovixAlgCoreSyssimSonarSpatialCorrelationFree(tTovixAlgCoreSyssimSonarSpatialCorrelation* ps)
{
    // psSystem is borrowed and stays with its owner.
    return TovixAlgCoreModuleDestroy(&kCorrType, ps);
}

// ------------------------------------------------------------ generation

tTovixAlgCoreSyssimSonarNoiseGen* TovixAlgCoreSyssimSonarNoiseGenInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumHydrophones, T_INT iFirstBin, T_INT iLastBin,
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, tTovixAlgCoreSyssimSonarSystem* psSystem)
{
    // At least half overlap is required: a frameshift of 256 needs an order of 512 or more.
    if (iFrameshift < 1 || iFftOrder < 2 * iFrameshift || iNumHydrophones < 1 || !(fSampleRate > 0.0f) ||
        psEnvironment == nullptr || psSystem == nullptr)
        return nullptr;
    // 1. The module and what it is given.
    tGen* ps = TovixAlgCoreModuleCreate<tGen>(&kGenType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey,
                                              pcLongName);
    if (ps == nullptr)
        return nullptr;
    char pcPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(pcPrefix, sizeof(pcPrefix), pcParentPrefix, pcKey);
    TovixAlgCoreParamTableSetDefaults(&kGenTable, ps, iFrameshift, fSampleRate);
    // Set in code, as kGenTable has no keys for these switches. All four sources and the
    // correlation are therefore created below, and the switches then act per frame.
    ps->bShippingnoiseEnabled = ps->bThermalnoiseEnabled = ps->bTurbulencenoiseEnabled = ps->bWindnoiseEnabled = 1;
    ps->bSpatialCorrelationEnabled = 1;
    ps->iFftOrder = iFftOrder;
    ps->iNumHydrophones = iNumHydrophones;
    ps->fFrequencyResolution = fSampleRate / static_cast<T_FLOAT>(iFftOrder);
    ps->iFirstBin = iFirstBin;
    ps->iLastBin = iLastBin;
    ps->iNumBins = numBins(iFftOrder);
    ps->psEnvironment = psEnvironment;
    ps->psSystem = psSystem;
    // One generator state for all sources, kept inside this module.
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    // 2., 3. Gains and spectra.
    if (TovixAlgCoreModuleAllocArrays(&kGenType, ps) != 0)
    {
        // Called on a half-built module here and below, so it relies on every child pointer being
        // null until its child exists.
        TovixAlgCoreSyssimSonarNoiseGenFree(ps);
        return nullptr;
    }
    for (int h = 0; h < iNumHydrophones; ++h)
        ps->pfNoiseGain[h] = kDefaultNoiseGain;
    if (psConfig != nullptr)
    {
        // After the default gains, so that configured values win.
        TovixAlgCoreParamTableRead(&kGenTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    }
    // 4. The synthesis filterbank, with a Hann window when N = 2M.
    ps->psFbSyn = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, nullptr, "FBSyn",
                                                           "Synthesis filterbank", "FBSyn", 0, iFftOrder, iFftOrder,
                                                           iFrameshift, fSampleRate, iNumHydrophones, 0);
    if (ps->psFbSyn == nullptr)
    {
        TovixAlgCoreSyssimSonarNoiseGenFree(ps);
        return nullptr;
    }
    // Compares the sizes the filterbank ended up with, not the arguments passed to it.
    if (ps->psFbSyn->iFftSize == 2 * ps->psFbSyn->iFrameshift)
    {
        const int L = ps->psFbSyn->iWindowLength;
        TovixPalSet1DFloatToHannWindow(ps->psFbSyn->pfWindow, L);
        // The scaled window is the plain one with 1 / FFT size folded in. It has to be rewritten
        // together with pfWindow, or the filterbank would keep scaling with its previous window.
        if (ps->psFbSyn->pfWindowScaled != nullptr)
        {
            const T_FLOAT fScale = 1.0f / static_cast<T_FLOAT>(ps->psFbSyn->iFftSize);
            for (int l = 0; l < L; ++l)
                ps->psFbSyn->pfWindowScaled[l] = ps->psFbSyn->pfWindow[l] * fScale;
        }
    }
    else
        TovixAlgCoreMessage("FFT-Order of Noise Generation Module is not double the size of the Frameshift. Therefore "
                            "the Window of the Synthesis FB will be wrong and will probably lead to wrong noise "
                            "amplitudes!",
                            TOVIX_MESSAGE_WARNING);
    // 5. The sources, 6. the spatial correlation.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    // Each step below stores its pointer and then tests it. After a failure the remaining steps
    // are skipped, and what was already stored is released by the common cleanup.
    bool bOk = true;
    if (ps->bShippingnoiseEnabled)
        bOk = (ps->psShippingnoise = TovixAlgCoreSyssimSonarShippingNoiseInit(
                   psMem, psProf, psConfig, "Shippingnoise", "Shipping noise generation", pcPrefix, iFrameshift,
                   fSampleRate, iFftOrder, iNumHydrophones, psEnvironment->fCurrentShippingActivity)) != nullptr;
    if (bOk && ps->bThermalnoiseEnabled)
        bOk = (ps->psThermalnoise = TovixAlgCoreSyssimSonarThermalNoiseInit(
                   psMem, psProf, psConfig, "Thermalnoise", "Thermal noise generation", pcPrefix, iFrameshift,
                   fSampleRate, iFftOrder, iNumHydrophones)) != nullptr;
    if (bOk && ps->bTurbulencenoiseEnabled)
        bOk = (ps->psTurbulencenoise = TovixAlgCoreSyssimSonarTurbulenceNoiseInit(
                   psMem, psProf, psConfig, "Turbulencenoise", "Turbulence noise generation", pcPrefix, iFrameshift,
                   fSampleRate, iFftOrder, iNumHydrophones)) != nullptr;
    if (bOk && ps->bWindnoiseEnabled)
        bOk = (ps->psWindnoise = TovixAlgCoreSyssimSonarWindNoiseInit(
                   psMem, psProf, psConfig, "Windnoise", "Wind noise generation", pcPrefix, iFrameshift, fSampleRate,
                   iFftOrder, iNumHydrophones, psEnvironment->fCurrentWindSpeed)) != nullptr;
    // The matrices are built for the speed of sound and the hydrophone positions as they are at
    // this moment.
    if (bOk && ps->bSpatialCorrelationEnabled)
        bOk = (ps->psSpatialCorrelation = TovixAlgCoreSyssimSonarSpatialCorrelationInit(
                   psMem, psProf, psConfig, "SpatialCorrelation", "Spatial Correlation", pcPrefix, iFrameshift,
                   fSampleRate, iFftOrder, iNumHydrophones, psEnvironment->fSpeedOfSound, psSystem)) != nullptr;
    if (!bOk)
    {
        TovixAlgCoreSyssimSonarNoiseGenFree(ps);
        return nullptr;
    }
    tSource* const apsSources[4] = {ps->psShippingnoise, ps->psThermalnoise, ps->psTurbulencenoise, ps->psWindnoise};
    // The sources point into this module, so they must not outlive it. Sharing one state works
    // because the frame runs them one after another on the same thread.
    for (tSource* psSource : apsSources)
        if (psSource != nullptr)
            psSource->psRng = &ps->sRng;
    return ps;
}

void TovixAlgCoreSyssimSonarNoiseGenProcess(tTovixAlgCoreSyssimSonarNoiseGen* ps, T_FLOAT** ppfFrame)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int H = ps->iNumHydrophones, B = ps->iNumBins;
    // 1. Clear.
    TovixPalSet2DComplexToZero(ps->ppcNoiseFreq, H, B);
    // The sources add to these spectra, so without clearing, the noise of earlier frames would
    // pile up.
    TovixPalSet2DComplexToZero(ps->ppcIsotropicNoiseFreq, H, B);
    TovixPalSet2DComplexToZero(ps->ppcDirectionalNoiseFreq, H, B);
    // 2. The sources: thermal to the total, turbulence to the isotropic
    // part, shipping and wind to the directional part.
    auto add = [&](const T_BOOL* pbEnabled, tSource* psSource, tTovixAlgCoreComplex** ppcTo) {
        // The switches are read anew in every frame; a source that is off leaves the cleared
        // spectrum untouched.
        if (!sourceOn(pbEnabled, psSource))
            return;
        TovixAlgCoreSyssimSonarNoiseSourceProcess(psSource);
        addSpectra(ppcTo, psSource->ppcComplexNoiseFreq, H, B);
    };
    // Goes directly to the total and bypasses the spatial mixing, so thermal noise stays
    // independent between hydrophones.
    add(&ps->bThermalnoiseEnabled, ps->psThermalnoise, ps->ppcNoiseFreq);
    add(&ps->bTurbulencenoiseEnabled, ps->psTurbulencenoise, ps->ppcIsotropicNoiseFreq);
    // Shipping and wind are summed before the mixing, so one pass with the directional matrix
    // serves both.
    add(&ps->bShippingnoiseEnabled, ps->psShippingnoise, ps->ppcDirectionalNoiseFreq);
    add(&ps->bWindnoiseEnabled, ps->psWindnoise, ps->ppcDirectionalNoiseFreq);
    // 3. Spatial mixing.
    tCorr* psCorr = ps->psSpatialCorrelation;
    // When the correlation is off, both parts are still summed below, only unmixed.
    if (psCorr != nullptr && TovixAlgCoreFieldLoad(&ps->bSpatialCorrelationEnabled) &&
        TovixAlgCoreFieldLoad(&psCorr->bActive))
        TovixAlgCoreSyssimSonarSpatialCorrelationProcess(psCorr, ps->ppcIsotropicNoiseFreq,
                                                         ps->ppcDirectionalNoiseFreq);
    // 4. Sum, 5. frames, 6. added to the channel output.
    addSpectra(ps->ppcIsotropicNoiseFreq, ps->ppcDirectionalNoiseFreq, H, B);
    // The isotropic spectrum already contains the directional part at this point, so this one
    // addition brings both into the total. It no longer holds the isotropic noise alone until the
    // next frame clears it.
    addSpectra(ps->ppcNoiseFreq, ps->ppcIsotropicNoiseFreq, H, B);
    // Overlaps with the preceding frames through the filterbank's memory, so it runs even when
    // every source is off and lets the last noise fade out.
    TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psFbSyn, ps->ppcNoiseFreq, ps->ppfNoiseBuffer);
    // ppfFrame already carries the channel output and needs iNumHydrophones rows of iFrameshift
    // samples; the noise is added, not assigned.
    for (int h = 0; h < H; ++h)
    {
        T_FLOAT* pfOut = ppfFrame[h];
        const T_FLOAT* pfNoise = ps->ppfNoiseBuffer[h];
        for (int n = 0; n < ps->iFrameshift; ++n)
            pfOut[n] += pfNoise[n];
    }
}

int TovixAlgCoreSyssimSonarNoiseGenReset(tTovixAlgCoreSyssimSonarNoiseGen* ps)
{
    // Reset clears the spectra and the filterbank's overlap. The random generator is not reseeded
    // and the densities stay, so the noise after a reset does not repeat the earlier sequence.
    TovixPalSet2DComplexToZero(ps->ppcNoiseFreq, ps->iNumHydrophones, ps->iNumBins);
    TovixPalSet2DComplexToZero(ps->ppcIsotropicNoiseFreq, ps->iNumHydrophones, ps->iNumBins);
    TovixPalSet2DComplexToZero(ps->ppcDirectionalNoiseFreq, ps->iNumHydrophones, ps->iNumBins);
    TovixAlgCoreCommonFilterbankSynthesisReset(ps->psFbSyn);
    return 0;
}

int TovixAlgCoreSyssimSonarNoiseGenFree(tTovixAlgCoreSyssimSonarNoiseGen* ps)
{
    if (ps == nullptr)
        return 0;
    // The children were made with this module's memory management as parent, so they go before the
    // module itself. psEnvironment and psSystem are borrowed and not released.
    if (ps->psFbSyn != nullptr)
        TovixAlgCoreCommonFilterbankSynthesisFree(ps->psFbSyn);
    ps->psFbSyn = nullptr;
    TovixAlgCoreSyssimSonarNoiseSourceFree(ps->psShippingnoise);
    TovixAlgCoreSyssimSonarNoiseSourceFree(ps->psThermalnoise);
    TovixAlgCoreSyssimSonarNoiseSourceFree(ps->psTurbulencenoise);
    TovixAlgCoreSyssimSonarNoiseSourceFree(ps->psWindnoise);
    // The sources were freed through these pointers just before; clearing them leaves no dangling
    // pointer in the module.
    ps->psShippingnoise = ps->psThermalnoise = ps->psTurbulencenoise = ps->psWindnoise = nullptr;
    TovixAlgCoreSyssimSonarSpatialCorrelationFree(ps->psSpatialCorrelation);
    ps->psSpatialCorrelation = nullptr;
    return TovixAlgCoreModuleDestroy(&kGenType, ps);
}
