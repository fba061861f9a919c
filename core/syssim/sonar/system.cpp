// System description of the sonar simulation (see system.h).
#include "core/syssim/sonar/system.h"

#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/syssim/sonar/sonar_alloc.h"

#include <cmath>
#include <cstdio>

using tovix_sonar_sim::alloc1D;
using tovix_sonar_sim::alloc2D;
using tovix_sonar_sim::free1D;
using tovix_sonar_sim::free2D;
using tovix_sonar_sim::initModule;

namespace
{

typedef tTovixAlgCoreSyssimSonarSystem tSys;

const T_FLOAT kElementSpacing = 0.03f;  // m between neighbouring default elements
// Flat sensitivities, pressure per volt for the projectors and volt per pressure for the
// hydrophones, written to each bin of a side whose curve cannot be used.
const T_FLOAT kDefaultTransmitting = 2.4e7f;
const T_FLOAT kDefaultReceiving = 1.25e-10f;
// Default curve files, kept below the configuration folder (never against
// the working directory).
const char* const kDefaultFile[2] = {"sonar/syssim_ray_tracing/tx_s_curve.txt",
                                     "sonar/syssim_ray_tracing/rx_s_curve.txt"};
// Index 0 is the transmitter and 1 the receiver; kDefaultFile, ppcFileName, ppcSensitivityName and
// the iSide arguments below use the same order.
const char* const kSide[2] = {"transmitter", "receiver"};

// Spreads n elements symmetrically about the middle of the box in x. With n = 4 and fSizeX = 10
// the offsets are -1.5, -0.5, 0.5 and 1.5 spacings, giving x = 4.955, 4.985, 5.015 and 5.045; a
// single element sits exactly at fSizeX / 2. With n = 0 the array is not touched, so it need not
// be allocated.
void defaultPositions(T_FLOAT** ppfPos, int n, T_FLOAT fSizeX)
{
    for (int i = 0; i < n; ++i)
    {
        ppfPos[i][0] = fSizeX * 0.5f - (static_cast<T_FLOAT>(n - 1) * 0.5f - static_cast<T_FLOAT>(i)) * kElementSpacing;
        ppfPos[i][1] = 0.0f;
        ppfPos[i][2] = 0.0f;
    }
}

// Owner check of the position entries: looks at the value alone and turns down NaN and infinities.
// Whether a position lies inside the environment is not tested here.
bool finitePosition(const tTovixAlgCoreParam*, const char*, const char*, double dValue, double)
{
    return std::isfinite(dValue);
}

// One table entry per coordinate: column 0, 1 or 2 picks x, y or z in the rows of a position
// array, and %d in the key stands for the element's number.
#define SYS_POSITION(field, count, column, key, spelled) \
    TOVIX_PARAM_COLUMN(tSys, field, key, count, column).written(spelled).ownerChecks(finitePosition)
// The position entries take their row counts from the instance, so the counts must be set and the
// position arrays allocated before this table is read into it.
const tTovixAlgCoreParam kSysParams[] = {
    TOVIX_PARAM(tSys, pcCommonPath, "CommonPath").written("Common Path"),
    TOVIX_PARAM(tSys, ppcSensitivityName[0], "Transmittersensitivityfilename")
        .written("Transmitter sensitivity file name"),
    TOVIX_PARAM(tSys, ppcSensitivityName[1], "Receiversensitivityfilename").written("Receiver sensitivity file name"),
    SYS_POSITION(ppfTxArrayPos, ps->iNumProjectors, 0, "Proj%dPosX[m]", "Proj%d Pos X [m]"),
    SYS_POSITION(ppfTxArrayPos, ps->iNumProjectors, 1, "Proj%dPosY[m]", "Proj%d Pos Y [m]"),
    SYS_POSITION(ppfTxArrayPos, ps->iNumProjectors, 2, "Proj%dPosZ[m]", "Proj%d Pos Z [m]"),
    SYS_POSITION(ppfRxArrayPos, ps->iNumHydrophones, 0, "Hyd%dPosX[m]", "Hyd%d Pos X [m]"),
    SYS_POSITION(ppfRxArrayPos, ps->iNumHydrophones, 1, "Hyd%dPosY[m]", "Hyd%d Pos Y [m]"),
    SYS_POSITION(ppfRxArrayPos, ps->iNumHydrophones, 2, "Hyd%dPosZ[m]", "Hyd%d Pos Z [m]"),
};
#undef SYS_POSITION
const tTovixAlgCoreParamTable kSysTable = TOVIX_PARAM_TABLE("Sonar simulation system", kSysParams);

// Opens the configured curve of one side, else the default file.
FILE* openCurve(tSys* ps, int iSide)
{
    FILE* pFile = TovixAlgCoreFileOpenRegular(ps->ppcFileName[iSide], nullptr);
    if (pFile != nullptr)
        return pFile;
    TovixAlgCoreMessagef(2, "System describing module: reading the file with %s sensitivity failed! Use the default file.",
                         kSide[iSide]);
    // Without a configuration folder there is no default file to try; the null result makes
    // readSide fall back to the constant.
    const char* pcFolder = TovixAlgCoreGetConfigPath();
    if (pcFolder == nullptr || pcFolder[0] == '\0')
        return nullptr;
    char pcName[TOVIX_TEXT_SIZE];
    std::snprintf(pcName, sizeof(pcName), "%s", pcFolder);
    TovixAlgCoreAppendPathSeparator(pcName, sizeof(pcName));
    TovixAlgCoreStringConcat(pcName, sizeof(pcName), kDefaultFile[iSide]);
    // The configured name is replaced even if the default file then fails to open, so that later
    // messages name the file that was tried last.
    std::snprintf(ps->ppcFileName[iSide], TOVIX_TEXT_SIZE, "%s", pcName);
    return TovixAlgCoreFileOpenRegular(ps->ppcFileName[iSide], nullptr);
}

// Reads one curve into pfRow [iNumBins]; null on success, else the reason.
// pfFileRate receives the file's rate once it was read.
const char* readCurve(tSys* ps, int iSide, FILE* pFile, T_FLOAT* pfRow, T_FLOAT* pfFileRate)
{
    // fscanf writes through float and int pointers, hence plain locals instead of T_FLOAT and
    // T_INT. The blank in the formats skips any white space, line breaks included, and a missing
    // comma after the last value does no harm because only the conversion is counted.
    float fRate = 0.0f;
    int iN = 0;
    if (std::fscanf(pFile, "%f ,", &fRate) != 1 || !std::isfinite(fRate))
        return "no sample rate";
    *pfFileRate = fRate;
    if (std::fscanf(pFile, "%d ,", &iN) != 1)
        return "no FFT length";
    // An exact comparison without tolerance. The file's rate has been handed to the caller by now,
    // so the message about the mismatch can show both rates.
    if (fRate != ps->fSampleRate)
        return "made for another sample rate";
    // Checked before the allocation, which bounds the buffer to 65536 / 2 + 1 = 32769 values
    // whatever the file announces.
    if (iN < 2 || iN > TOVIX_SONAR_MAX_SENSITIVITY_FFT || iN % 2 != 0)
        return "FFT length odd or out of 2..65536";
    const int iColumns = iN / 2 + 1;
    T_FLOAT* pfFile = nullptr;
    // Running out of memory here counts as an unusable curve: the side gets its constant and init
    // goes on.
    if (alloc1D(&pfFile, iColumns, "pfSensitivityFromFile", ps->psMemManagement) != 0)
        return "no memory for the curve";
    const char* pcReason = nullptr;
    for (int k = 0; k < iColumns; ++k)
    {
        float v = 0.0f;
        if (std::fscanf(pFile, "%f ,", &v) != 1 || !std::isfinite(v))
        {
            // Leaves the loop instead of returning, so that pfFile is still freed below.
            pcReason = "fewer values than announced, or one that is not a finite number";
            break;
        }
        pfFile[k] = v;
    }
    if (pcReason == nullptr)
    {
        // Bin m of the simulation lies at m * N / FFT length on the file's
        // bins (same rate): linear between neighbours, the last value beyond.
        for (int m = 0; m < ps->iNumBins; ++m)
        {
            // The product is formed in double: m = 32768 with iN = 65536 gives 2^31, one more than
            // a 32-bit int holds. Example: a file of FFT length 512 in a simulation of 1024 puts
            // bin 3 at 1.5, halfway between the file's values 1 and 2. With equal lengths the
            // positions are whole numbers and the values are copied unchanged.
            const double dPos = static_cast<double>(m) * iN / ps->iFftOrder;
            const int k = static_cast<int>(dPos);
            // For an even iFftOrder the last bin lands exactly on the last column, where pfFile[k
            // + 1] would lie past the end of the buffer.
            if (k >= iColumns - 1)
                pfRow[m] = pfFile[iColumns - 1];
            else
                pfRow[m] = static_cast<T_FLOAT>(pfFile[k] + (dPos - k) * (pfFile[k + 1] - pfFile[k]));
        }
        if (iColumns != ps->iNumBins)
            TovixAlgCoreMessagef(2,
                                 "System describing module: the %s sensitivity curve %s has %d values for %d "
                                 "bins; resampled.",
                                 kSide[iSide], ps->ppcFileName[iSide], iColumns,
                                 static_cast<int>(ps->iNumBins));
    }
    free1D(&pfFile, iColumns, ps->psMemManagement);
    return pcReason;
}

// One side: table [iRows][iNumBins] from its file or the constant.
int readSide(tSys* ps, int iSide, FILE* pFile, T_FLOAT*** pppfTable, int iRows, T_FLOAT fConstant, const char* pcName)
{
    // Set before the early return, so both fields are valid for a side without transducers too.
    // The rate stays the simulation's unless readCurve gets one from the file.
    ps->piNfftHalfPlusOneFromFile[iSide] = ps->iNumBins;
    ps->pfSampeRateFromFile[iSide] = ps->fSampleRate;
    if (iRows < 1)
        return 0;
    const int iResult = alloc2D(pppfTable, iRows, ps->iNumBins, pcName, ps->psMemManagement);
    if (iResult != 0)
        return iResult;
    T_FLOAT** ppf = *pppfTable;
    // Any non-null reason selects the constant; this one stands when there is no file to read.
    const char* pcReason = "no file";
    // The curve goes straight into row 0, which readCurve writes only once all values were read; a
    // failure leaves the row for the constant to fill.
    if (pFile != nullptr)
        pcReason = readCurve(ps, iSide, pFile, ppf[0], &ps->pfSampeRateFromFile[iSide]);
    if (pcReason != nullptr)
    {
        if (pFile == nullptr)
            TovixAlgCoreMessagef(2, "System describing module: reading the file with %s sensitivity failed! Use default "
                                    "values.",
                                 kSide[iSide]);
        else
            TovixAlgCoreMessagef(2, "System describing module: %s sensitivity file %s: %s (%f Hz, simulation %f Hz). "
                                    "Use default values.",
                                 kSide[iSide], ps->ppcFileName[iSide], pcReason,
                                 static_cast<double>(ps->pfSampeRateFromFile[iSide]),
                                 static_cast<double>(ps->fSampleRate));
        for (int m = 0; m < ps->iNumBins; ++m)
            ppf[0][m] = fConstant;
    }
    // The table has one row per transducer although the side has a single curve, so row 0 is
    // copied to the others.
    for (int r = 1; r < iRows; ++r)
        for (int m = 0; m < ps->iNumBins; ++m)
            ppf[r][m] = ppf[0][m];
    return 0;
}

}  // namespace

// Opens both files first, then fills the transmitter's table and, if that worked, the receiver's.
// A missing or bad file is no error; only a failed table allocation gives a nonzero result. Both
// files are closed in either case, and tables already made are left for SystemFree.
int TovixAlgCoreSyssimSonarSystemReadSensitivity(tTovixAlgCoreSyssimSonarSystem* ps)
{
    ps->pTxSensitivityFile = openCurve(ps, 0);
    ps->pRxSensitivityFile = openCurve(ps, 1);
    int iResult = readSide(ps, 0, ps->pTxSensitivityFile, &ps->ppfTransmittingSensitivityLin, ps->iNumProjectors,
                           kDefaultTransmitting, "ppfTransmittingSensitivityLin");
    if (iResult == 0)
        iResult = readSide(ps, 1, ps->pRxSensitivityFile, &ps->ppfReceivingSensitivityLin, ps->iNumHydrophones,
                           kDefaultReceiving, "ppfReceivingSensitivityLin");
    if (ps->pTxSensitivityFile != nullptr)
        TovixAlgCoreFileClose(ps->pTxSensitivityFile);
    if (ps->pRxSensitivityFile != nullptr)
        TovixAlgCoreFileClose(ps->pRxSensitivityFile);
    ps->pTxSensitivityFile = ps->pRxSensitivityFile = nullptr;
    return iResult;
}

tTovixAlgCoreSyssimSonarSystem* TovixAlgCoreSyssimSonarSystemInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumHydrophones, T_INT iNumProjectors, const T_FLOAT* pfEnvSize)
{
    // Runs before anything is allocated, so there is nothing to free. The negated comparison also
    // turns down a NaN rate. Zero hydrophones or projectors are allowed and simply get no arrays.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftOrder < 2 || iFftOrder > TOVIX_SONAR_MAX_SENSITIVITY_FFT ||
        iNumHydrophones < 0 || iNumProjectors < 0)
    {
        TovixAlgCoreMessagef(3, "System describing module: unusable set-up (frame %d, rate %f, FFT %d, %d hydrophones, "
                                "%d projectors).",
                             static_cast<int>(iFrameshift), static_cast<double>(fSampleRate),
                             static_cast<int>(iFftOrder), static_cast<int>(iNumHydrophones),
                             static_cast<int>(iNumProjectors));
        return nullptr;
    }
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tSys* ps = initModule<tSys>(&psMem, psMemParent, &psProfiler, psProfilerParent, "SonarSystem",
                        "Sonar system simulation system", iFrameshift, fSampleRate, iFftOrder, pcKey,
                        pcLongName);
    if (ps == nullptr)
        return nullptr;
    // The sizes are set before the allocations because the parameter table, readSide and
    // SystemFree all take their dimensions from these fields.
    ps->iNumBins = iFftOrder / 2 + 1;
    ps->iNumProjectors = iNumProjectors;
    ps->iNumHydrophones = iNumHydrophones;
    char pcPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreSyssimSonarJoinPrefix(pcPrefix, sizeof(pcPrefix), pcParentPrefix, pcKey);
    // Results are collected with OR and tested once, before any of the arrays is written.
    int iFail = 0;
    if (iNumProjectors > 0)
        iFail |= alloc2D(&ps->ppfTxArrayPos, iNumProjectors, 3, "ppfTxArrayPos", psMem);
    if (iNumHydrophones > 0)
        iFail |= alloc2D(&ps->ppfRxArrayPos, iNumHydrophones, 3, "ppfRxArrayPos", psMem);
    iFail |= alloc2D(&ps->ppcFileName, 2, TOVIX_TEXT_SIZE, "ppcFileName", psMem);
    iFail |= alloc1D(&ps->piNfftHalfPlusOneFromFile, 2, "piNfftHalfPlusOneFromFile", psMem);
    iFail |= alloc1D(&ps->pfSampeRateFromFile, 2, "pfSampeRateFromFile", psMem);
    if (iFail == 0)
    {
        // Without an environment size the default arrays are centred on x = 0.
        const T_FLOAT fSizeX = pfEnvSize != nullptr ? pfEnvSize[0] : 0.0f;
        // Defaults come before the table read, which then overwrites them with configured
        // positions.
        defaultPositions(ps->ppfTxArrayPos, iNumProjectors, fSizeX);
        defaultPositions(ps->ppfRxArrayPos, iNumHydrophones, fSizeX);
        ps->ppcFileName[0][0] = ps->ppcFileName[1][0] = '\0';
        ps->pcCommonPath[0] = ps->ppcSensitivityName[0][0] = ps->ppcSensitivityName[1][0] = '\0';
        if (psConfig != nullptr)
        {
            TovixAlgCoreParamTableRead(&kSysTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
            // The two parts are joined without a separator, so the common path has to end in its
            // own: "curves/" and "tx.txt" give "curves/tx.txt".
            for (int i = 0; i < 2; ++i)
                TovixAlgCoreFormatString(ps->ppcFileName[i], TOVIX_TEXT_SIZE, "%s%s", ps->pcCommonPath,
                                         ps->ppcSensitivityName[i]);
        }
        // Needs the joined file names, hence after the configuration; it also runs without one,
        // going through the default files and constants.
        iFail |= TovixAlgCoreSyssimSonarSystemReadSensitivity(ps);
    }
    if (iFail != 0)
    {
        // One exit for every failure after the module was made, whether an array or a sensitivity
        // table could not be allocated.
        TovixAlgCoreSyssimSonarSystemFree(ps);
        return nullptr;
    }
    return ps;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarSystemTable()
{
    return &kSysTable;
}

// Releases the arrays with the dimensions they were allocated with, so the counts and iNumBins
// must not change after init. Null is accepted and returns 0.
int TovixAlgCoreSyssimSonarSystemFree(tTovixAlgCoreSyssimSonarSystem* ps)
{
    if (ps == nullptr)
        return 0;
    // Copied out because the manager is still needed for the last step, which releases the
    // structure itself.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    free2D(&ps->ppfTxArrayPos, ps->iNumProjectors, 3, psMem);
    free2D(&ps->ppfRxArrayPos, ps->iNumHydrophones, 3, psMem);
    free2D(&ps->ppcFileName, 2, TOVIX_TEXT_SIZE, psMem);
    free1D(&ps->pfSampeRateFromFile, 2, psMem);
    free2D(&ps->ppfTransmittingSensitivityLin, ps->iNumProjectors, ps->iNumBins, psMem);
    free2D(&ps->ppfReceivingSensitivityLin, ps->iNumHydrophones, ps->iNumBins, psMem);
    free1D(&ps->piNfftHalfPlusOneFromFile, 2, psMem);
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tSys)), psMem, ps->psProfiler);
}
