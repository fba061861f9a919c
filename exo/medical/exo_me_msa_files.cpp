/*
 * Reads outside input for the multi-sensor analysis: an averaged beat from a data file, and ini
 * settings for the sensor grids and the results views. A beat passes a chain of checks from file
 * name to data, and the first one that fails gives the result code, which can be turned into text.
 * The settings go through static parameter tables whose key names hold a placeholder for the grid
 * or view prefix. Both settings readers first put the structure back to its defaults, so a key
 * missing from the list leaves a known value.
 */
#include "exo/medical/exo_me_msa_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "core/runtime/config.h"
#include "core/runtime/datafile.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "exo/medical/exo_me_msa_maths.h"

namespace
{
// Indexed by grid type, so the order 0 X, 1 Y, 2 Z has to stay.
const char* const kMsaGridPrefixes[3] = {"X", "Y", "Z"};
const int kMsaMaxDistance = 10000;

// A regular file under the name as the data-file reader resolves it.
bool msaIsRegularFile(const char* pcFileName)
{
    char pcPath[2 * TOVIX_TEXT_SIZE];
    const char* pcFolder = TovixAlgCoreGetGlobals()->pcBinarydataPath;
    // The folder is put straight in front of a relative name with no separator added, so it has to
    // end in a slash itself: "/data/" and "beat.tvb" give "/data/beat.tvb". Absolute names, and
    // all names when no folder is set, are used as they are.
    if (pcFileName[0] == '/' || pcFolder == nullptr)
        std::snprintf(pcPath, sizeof pcPath, "%s", pcFileName);
    else
        std::snprintf(pcPath, sizeof pcPath, "%s%s", pcFolder, pcFileName);
    struct stat sInfo;
    // stat follows symbolic links, so a link to a regular file passes while a folder or a device
    // does not.
    return stat(pcPath, &sInfo) == 0 && S_ISREG(sInfo.st_mode);
}
}  // namespace

int exoMeMsaLoadBeat(const char* pcFileName, tTovixAlgCoreMemManagement* psMem, int iLength, float* pfOut)
{
    // Cleared before the first check, so that the early returns below also leave a zero beat.
    for (int i = 0; i < iLength; ++i)
        pfOut[i] = 0.0f;
    if (pcFileName == nullptr || pcFileName[0] == '\0')
        return TOVIX_EXO_MSA_BEAT_NO_NAME;
    // Tested before opening, so that a missing file gets a code of its own instead of counting as
    // unreadable.
    if (!msaIsRegularFile(pcFileName))
        return TOVIX_EXO_MSA_BEAT_NO_FILE;
    int iCode = TOVIX_EXO_MSA_BEAT_OK;
    tTovixAlgCoreTvbFileInfo* psInfo = TovixAlgCoreTvbReaderOpen(pcFileName, psMem);
    // The order matters: the handle is tested before its fields are read, and the layout before
    // the elements. With iLength 1000 a file of 1 x 1000 goes on, one of 1000 x 1 is a shape
    // error.
    if (psInfo == nullptr || TovixAlgCoreTvbGetError(psInfo) != 0)
        iCode = TOVIX_EXO_MSA_BEAT_UNREADABLE;
    else if (psInfo->iNumDims != 2 || TovixAlgCoreTvbGetDimensionSize(psInfo, 0) != 1 ||
             TovixAlgCoreTvbGetDimensionSize(psInfo, 1) != iLength)
        iCode = TOVIX_EXO_MSA_BEAT_SHAPE;
    else if (psInfo->iElementFormat != 2 || psInfo->iElementSize != 4)
        iCode = TOVIX_EXO_MSA_BEAT_FORMAT;
    else
    {
        // The reader takes one pointer per row; with a single row the data goes straight into the
        // caller's buffer.
        float* ppfRow[1] = {pfOut};
        if (TovixAlgCoreTvbReaderRead(psInfo, ppfRow) != 0)
            iCode = TOVIX_EXO_MSA_BEAT_DATA;
    }
    // A handle that reports an error is still closed here; only a null one has nothing to close.
    if (psInfo != nullptr)
        TovixAlgCoreTvbReaderClose(psInfo, psMem);
    // A read that failed half way may have filled part of the buffer, so it is cleared again.
    if (iCode != TOVIX_EXO_MSA_BEAT_OK)
        for (int i = 0; i < iLength; ++i)
            pfOut[i] = 0.0f;
    return iCode;
}

const char* exoMeMsaBeatReason(int iCode)
{
    switch (iCode)
    {
    case TOVIX_EXO_MSA_BEAT_OK: return "accepted";
    case TOVIX_EXO_MSA_BEAT_NO_NAME: return "no file name";
    case TOVIX_EXO_MSA_BEAT_NO_FILE: return "no such file";
    case TOVIX_EXO_MSA_BEAT_UNREADABLE: return "not a readable data file";
    case TOVIX_EXO_MSA_BEAT_SHAPE: return "shape is not 1 x the data length";
    case TOVIX_EXO_MSA_BEAT_FORMAT: return "elements are not 4-byte floats";
    // Takes TOVIX_EXO_MSA_BEAT_DATA as well as any unknown code.
    default: return "data cannot be read";
    }
}

const tTovixAlgCoreParamTable* exoMeMsaGridSettingsTable()
{
    // The prefix takes the place of %p, so grid type 0 reads "iXNumSensorX". Both arrays are
    // static because the caller keeps a pointer to the table, which refers to the parameters.
    typedef TovixExoMeMsaGridSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iNumSensorX, "i%pNumSensorX").column(15),
        TOVIX_PARAM(T, iNumSensorY, "i%pNumSensorY").column(15),
        TOVIX_PARAM(T, iDistanceX, "i%pDistanceX").column(15),
        TOVIX_PARAM(T, iDistanceY, "i%pDistanceY").column(15),
        TOVIX_PARAM(T, iPosX, "i%pPosX").column(15),
        TOVIX_PARAM(T, iPosY, "i%pPosY").column(15),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Multi-sensor analysis grid", kParams);
    return &kTable;
}

int exoMeMsaReadGrid(const tTovixAlgCoreConfig* psList, int iGridType, TovixExoMeMsaGridSettings* ps)
{
    *ps = TovixExoMeMsaGridSettings();
    // The range test also guards the prefix array, which has three entries.
    if (psList == nullptr || iGridType < 0 || iGridType > 2)
        return 0;
    TovixAlgCoreParamTableRead(exoMeMsaGridSettingsTable(), ps, kMsaGridPrefixes[iGridType], psList, 1, 1.0f);
    // A missing count is still 0 here, so a grid that is not configured ends quietly, without a
    // message.
    if (ps->iNumSensorX <= 0 || ps->iNumSensorY <= 0)
        return 0;
    if (ps->iNumSensorX > TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE || ps->iNumSensorY > TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE)
    {
        TovixAlgCoreMessagef(2, "exo.ini: the %s grid of %d x %d sensors is refused (at most %d per side)",
                             kMsaGridPrefixes[iGridType], ps->iNumSensorX, ps->iNumSensorY,
                             int(TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE));
        return 0;
    }
    if (ps->iDistanceX <= 0)
        ps->iDistanceX = 10;
    if (ps->iDistanceY <= 0)
        ps->iDistanceY = 10;
    // With at most 64 sensors per side this limit keeps a grid's side at 640000 pixels or less,
    // well within an int when the spacing is multiplied by the count.
    if (ps->iDistanceX > kMsaMaxDistance || ps->iDistanceY > kMsaMaxDistance)
    {
        TovixAlgCoreMessagef(2, "exo.ini: the %s grid's sensor spacing %d x %d is refused (at most %d pixels)",
                             kMsaGridPrefixes[iGridType], ps->iDistanceX, ps->iDistanceY, kMsaMaxDistance);
        return 0;
    }
    return 1;
}

const tTovixAlgCoreParamTable* exoMeMsaResultsSettingsTable()
{
    typedef TovixExoMeMsaResultsSettings T;
    // Each written name equals its key once the blanks are taken out; keep the two in step when
    // adding a line. Entries with clamp move to the nearer limit, so an arrow length of 20 becomes
    // 10, while the zoom factor has a range without clamp.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iStartTime, "%pStarttime").written("%p Start time").comment("   % ms"),
        TOVIX_PARAM(T, iStopTime, "%pStoptime").written("%p Stop time").comment("   % ms"),
        TOVIX_PARAM(T, iSpeed, "%pSpeed").written("%p Speed").range(0, 2147483647).clamp().comment("   % x0.01 realtime"),
        TOVIX_PARAM(T, iStep, "%pStep").written("%p Step").range(0, 2147483647).clamp().comment("   % ms"),
        TOVIX_PARAM(T, fZoomFactor, "%pZoomfactor").written("%p Zoomfactor").range(1e-6, 1e6),
        TOVIX_PARAM(T, iReferenceSensor, "%pMEreferencechannel").written("%p ME reference channel").range(0, 100).clamp(),
        TOVIX_PARAM(T, dArrowLength, "%pArrowlength").written("%p Arrow length").range(0.01, 10.0).clamp(),
        TOVIX_PARAM(T, iInterpolationFactor, "%pInterpolationfactor").written("%p Interpolation factor").range(1, 5).clamp(),
        TOVIX_PARAM(T, iAdditionalFactor, "%pInterpolationadditionalfactor(background)")
            .written("%p Interpolation additional factor (background)")
            .range(1, 5).clamp(),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Multi-sensor analysis results view", kParams);
    return &kTable;
}

int exoMeMsaReadResultsSettings(const tTovixAlgCoreConfig* psList, const char* pcMode,
                                TovixExoMeMsaResultsSettings* ps)
{
    *ps = TovixExoMeMsaResultsSettings();
    if (psList == nullptr || pcMode == nullptr)
        return 0;
    return TovixAlgCoreParamTableRead(exoMeMsaResultsSettingsTable(), ps, pcMode, psList, 1, 1.0f);
}
