/*
 * Creates folders directly with POSIX calls and forwards user control, GPS and gain requests to
 * functions the application has registered. The dated folder functions share one helper that
 * builds a path and passes it to makePath. The forwarding functions load the current hook table,
 * check the entry they need and call it, or report its absence through a once-only flag. The table
 * pointer, the window service and those flags are the shared state, all atomic. Until
 * TovixAppServicesInstall has run, the GPS and gain calls fall back to their "not available"
 * results.
 */
#include "core/runtime/app_services.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <sys/types.h>

#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/types.h"

namespace
{

std::atomic<const TovixAppServiceHooks*> gHooks{nullptr};

// A missing service is said once per kind, so per-frame callers cannot
// flood the message list.
std::atomic<bool> gToldControls{false};
// Fallback for a hook table that has no user controls entry; an entry in the table takes
// precedence.
std::atomic<TovixUserControlsService> gWindowService{nullptr};
std::atomic<bool> gToldGps{false};
std::atomic<bool> gToldAgc{false};

// exchange sets the flag and returns its old value in one step, so when several threads arrive
// together only the first sees false and reports.
void tellMissing(std::atomic<bool>& bTold, const char* pcText)
{
    if (!bTold.exchange(true))
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
}

bool isFolder(const char* pcPath)
{
    struct stat s;
    return stat(pcPath, &s) == 0 && S_ISDIR(s.st_mode);
}

// A folder name given by a caller must stay inside its base folder.
bool nameIsSafe(const char* pcName)
{
    return std::strchr(pcName, '/') == nullptr && std::strchr(pcName, '\\') == nullptr &&
           std::strstr(pcName, "..") == nullptr;
}

// Shared body of the measurement and recording variants, which differ in the dated prefix and the
// message texts. The base is joined as given: "data/" with the name "a" becomes "data/./a/". An
// existing folder counts as success, so repeating a name reuses its folder.
int createDatedDirectory(const char* pcBase, const char* pcName, char* pcOut, int iOutSize, const char* pcDatedPrefix,
                         const char* pcKind, const char* pcTooLong, const char* pcCannotCreate)
{
    if (pcBase == nullptr || pcOut == nullptr || iOutSize < 1)
        return -1;
    if (pcName == nullptr)
        pcName = "";
    if (!nameIsSafe(pcName))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Invalid %s directory name: %.160s", pcKind, pcName);
        // Leaves an empty string, so a caller that overlooks the -1 does not go on with an old
        // path in its buffer.
        pcOut[0] = '\0';
        return -1;
    }
    int iResult;
    if (pcName[0] != '\0')
        iResult = TovixAlgCoreFormatString(pcOut, iOutSize, "%s./%s/", pcBase, pcName);
    else
    {
        // Local time, with tm_year counted from 1900 and tm_mon from 0: 125 and 0 are written as
        // "2025-01". The fields are zero-padded, so names with the same prefix sort by time.
        const time_t iNow = std::time(nullptr);
        struct tm sTime;
        std::memset(&sTime, 0, sizeof(sTime));
        TovixAlgCoreLocalTime(&sTime, &iNow);
        iResult = TovixAlgCoreFormatString(pcOut, iOutSize, "%s%s%04d-%02d-%02d_%02d-%02d-%02d/", pcBase,
                                           pcDatedPrefix, sTime.tm_year + 1900, sTime.tm_mon + 1, sTime.tm_mday,
                                           sTime.tm_hour, sTime.tm_min, sTime.tm_sec);
    }
    if (iResult != 0)
    {
        TovixAlgCoreMessage(pcTooLong, TOVIX_MESSAGE_WARNING);
        return -1;
    }
    if (makePath(pcOut) != 0)
    {
        // The text, then the folder and the reason.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s %s: %s", pcCannotCreate, pcOut, std::strerror(errno));
        return -1;
    }
    return 0;
}

const TovixAppServiceHooks* hooks()
{
    // The acquire pairs with the release in TovixAppServicesInstall: a thread that sees the new
    // pointer also sees the table contents written before it was installed.
    return gHooks.load(std::memory_order_acquire);
}

// Common path of the numeric GPS getters. A null list, a missing hook and a failed read all end in
// -1.0, but only the missing hook is reported here.
double gpsRead(void* pvList, int iUserId, TovixGpsQuantity eQuantity)
{
    if (pvList == nullptr)
        return -1.0;
    const TovixAppServiceHooks* ps = hooks();
    if (ps == nullptr || ps->pfGpsRead == nullptr)
    {
        tellMissing(gToldGps, "GPS readings are not available: no GPS service is installed.");
        return -1.0;
    }
    double dValue = -1.0;
    if (ps->pfGpsRead(pvList, iUserId, eQuantity, &dValue) != 0)
        return -1.0;
    return dValue;
}

}  // namespace

int makePath(const char* pcPath)
{
    if (pcPath == nullptr || pcPath[0] == '\0')
        return -1;
    // Working copy, because the loop below cuts the path in place; it holds at most 4095
    // characters plus the terminator.
    char pc[4096];
    const size_t iLength = std::strlen(pcPath);
    if (iLength >= sizeof(pc))
        return -1;
    std::memcpy(pc, pcPath, iLength + 1);
    for (size_t i = 0; i < iLength; i++)
    {
        if (pc[i] == '\\')
            pc[i] = '/';
    }
    // Create each prefix that ends before a separator, then the whole path.
    for (size_t i = 1; i <= iLength; i++)
    {
        if (i < iLength && pc[i] != '/')
            continue;
        const char cSaved = pc[i];
        pc[i] = '\0';
        if (mkdir(pc, 0777) != 0 && errno != EEXIST)
        {
            pc[i] = cSaved;
            return -1;
        }
        pc[i] = cSaved;
    }
    // EEXIST is also what mkdir reports when a plain file has that name, so the final check
    // confirms that the path really is a folder.
    return isFolder(pc) ? 0 : -1;
}

// mkdir tests and creates in one step, so two callers cannot both obtain the same new folder. With
// iFirst 1 and "run" and "run_2" present, the result is "run_3".
int makeFreshFolder(const char* pcStem, int iFirst, char* pcOut, size_t uOutSize)
{
    for (int n = iFirst; n < 1000; n++)
    {
        if (n == 1)
            std::snprintf(pcOut, uOutSize, "%s", pcStem);
        else
            std::snprintf(pcOut, uOutSize, "%s_%d", pcStem, n);
        if (mkdir(pcOut, 0777) == 0)
            return 0;
        // Only a taken name is worth another number. Other errors, such as a missing parent, end
        // the search, since parents are not created here.
        if (errno != EEXIST)
            break;
    }
    return -1;
}

int createMeasurementDirectory(const char* pcBase, const char* pcName, char* pcOut, int iOutSize)
{
    return createDatedDirectory(pcBase, pcName, pcOut, iOutSize, "meas_", "measurements",
                                "Measurements directory path too long.", "Could not create measurements directory.");
}

int createRecordingDirectory(const char* pcBase, const char* pcName, char* pcOut, int iOutSize)
{
    return createDatedDirectory(pcBase, pcName, pcOut, iOutSize, "./rec_", "recording",
                                "Recording directory path too long.", "Could not create recording directory.");
}

void TovixAppServicesInstall(const TovixAppServiceHooks* psHooks)
{
    gHooks.store(psHooks, std::memory_order_release);
    // Clearing the flags lets a hook missing from the new table be reported again.
    gToldControls = false;
    gToldGps = false;
    gToldAgc = false;
}

namespace
{

void setUserControlsEnabled(void* pvWindow, bool bEnabled)
{
    if (pvWindow == nullptr)
        return;
    // The hook table is asked first and the separately installed window service second; the
    // warning comes only when neither provides a function.
    const TovixAppServiceHooks* ps = hooks();
    TovixUserControlsService pf = ps != nullptr ? ps->pfSetUserControlsEnabled : nullptr;
    if (pf == nullptr)
        pf = gWindowService.load(std::memory_order_acquire);
    if (pf == nullptr)
    {
        tellMissing(gToldControls, "User controls cannot be locked: no window service is installed.");
        return;
    }
    pf(pvWindow, bEnabled);
}

} // namespace

// Independent of the hook table: a later TovixAppServicesInstall leaves this service in place.
void TovixAppServicesInstallWindowService(TovixUserControlsService pfService)
{
    gWindowService.store(pfService, std::memory_order_release);
}

void disableUserControls(void* pvWindow) { setUserControlsEnabled(pvWindow, false); }

void enableUserControls(void* pvWindow) { setUserControlsEnabled(pvWindow, true); }

// These getters differ only in the quantity requested. The -1.0 failure value converts to float
// exactly, so it can still be compared with -1.0f.
float gpsGetAccelerationX(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_ACCELERATION_X)); }
float gpsGetAccelerationY(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_ACCELERATION_Y)); }
float gpsGetAccelerationZ(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_ACCELERATION_Z)); }
float gpsGetRotationalAccelerationX(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_ROTATIONAL_ACCELERATION_X)); }
float gpsGetRotationalAccelerationY(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_ROTATIONAL_ACCELERATION_Y)); }
float gpsGetRotationalAccelerationZ(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_ROTATIONAL_ACCELERATION_Z)); }
float gpsGetMagneticFieldX(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_MAGNETIC_FIELD_X)); }
float gpsGetMagneticFieldY(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_MAGNETIC_FIELD_Y)); }
float gpsGetMagneticFieldZ(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_MAGNETIC_FIELD_Z)); }
float gpsGetLatitude(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_LATITUDE)); }
float gpsGetLongitude(void* pv, int iId) { return static_cast<float>(gpsRead(pv, iId, TOVIX_GPS_LONGITUDE)); }

int gpsGetTimeSinceLastUpdate(void* pv, int iId)
{
    // The cast drops the fraction, so 2.9 becomes 2, while the failure value stays -1.
    return static_cast<int>(gpsRead(pv, iId, TOVIX_GPS_TIME_SINCE_LAST_UPDATE));
}

bool gpsIsActive(void* pvList, int iUserId)
{
    if (pvList == nullptr)
        return false;
    const TovixAppServiceHooks* ps = hooks();
    if (ps == nullptr || ps->pfGpsIsActive == nullptr)
    {
        // Shares its flag with gpsRead, so a missing GPS service gives one message whichever
        // function notices it first.
        tellMissing(gToldGps, "GPS readings are not available: no GPS service is installed.");
        return false;
    }
    return ps->pfGpsIsActive(pvList, iUserId);
}

void setAnalogAgcActive(void* pvIoManager, bool bOn)
{
    // Checked before the hook, so a call without a manager stays silent and does not use up the
    // single warning.
    if (pvIoManager == nullptr)
        return;
    const TovixAppServiceHooks* ps = hooks();
    if (ps == nullptr || ps->pfSetAnalogAgcActive == nullptr)
    {
        tellMissing(gToldAgc, "The analog gain control cannot be switched: no I/O service is installed.");
        return;
    }
    ps->pfSetAnalogAgcActive(pvIoManager, bOn);
}
