#include "core/report/report_plot.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "plstream.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "core/runtime/memman.h"
#include "core/runtime/message.h"

static_assert(sizeof(PLFLT) == sizeof(double), "PLplot is expected in double precision");

namespace
{

// One figure at a time: the stream, its owner thread and a busy flag.  The
// flag (not a held mutex) lets Open and End pair up across calls.
std::mutex gStateMutex;
std::condition_variable gFree;
bool gBusy = false;
std::thread::id gOwner;
plstream* gStream = nullptr;

// PLplot keeps its loaded drivers, and cairo and fontconfig their font
// caches, for the life of the process; the leak checker of the sanitizer
// build would report them at exit.  Calls into the library are marked so
// that only those allocations are exempt.
struct LibraryCall
{
#if defined(__SANITIZE_ADDRESS__)
    LibraryCall() { __lsan_disable(); }
    ~LibraryCall() { __lsan_enable(); }
#else
    LibraryCall() {}
#endif
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;
};

// The open stream when the calling thread owns the figure, else null.
plstream* stream()
{
    std::lock_guard<std::mutex> lock(gStateMutex);
    if (!gBusy || gOwner != std::this_thread::get_id())
        return nullptr;
    return gStream;
}

// PLplot's own errors (limits it refuses, a call out of order) go to the
// message list at most once a second instead of to stderr.  Only the thread
// that holds the figure calls into PLplot, so the limiter needs no lock.
tTovixAlgCoreMessageLimiter gAbortLimiter = {0, 0, 1000};

void reportAbort(PLCHAR_VECTOR pcText)
{
    char pcMessage[TOVIX_MESSAGE_POST_TEXT_SIZE];
    std::snprintf(pcMessage, sizeof(pcMessage), "Plot: %s", pcText != nullptr ? pcText : "");
    size_t n = std::strlen(pcMessage);
    while (n > 0 && (pcMessage[n - 1] == '\n' || pcMessage[n - 1] == '\r'))
        pcMessage[--n] = '\0';
    TovixAlgCoreMessageLimited(&gAbortLimiter, pcMessage, TOVIX_MESSAGE_WARNING);
}

// PLplot ends the process on an unknown device: ask its device list first.
bool deviceKnown(const char* pcDevice)
{
    // The caller provides the arrays; their size goes in, the count comes out.
    enum { kMaxDevices = 128 };
    const char* ppcMenuTable[kMaxDevices] = {};
    const char* ppcNameTable[kMaxDevices] = {};
    const char** ppcMenu = ppcMenuTable;
    const char** ppcNames = ppcNameTable;
    int iCount = kMaxDevices;
    LibraryCall sCall;
    plgDevs(&ppcMenu, &ppcNames, &iCount);
    if (iCount > kMaxDevices)
        iCount = kMaxDevices;
    bool bKnown = false;
    for (int i = 0; i < iCount && !bKnown; i++)
        bKnown = ppcNames[i] != nullptr && std::strcmp(ppcNames[i], pcDevice) == 0;
    return bKnown;
}

}  // namespace

int TovixAlgCorePlotOpen(const char* pcFileName, const char* pcDevice, int iRed, int iGreen, int iBlue, int iWidth,
                         int iHeight)
{
    if (pcFileName == nullptr || pcDevice == nullptr)
        return EINVAL;
    // The folder part (before the last "/") must exist; a bare name lies in
    // the current folder.
    const char* pcSlash = std::strrchr(pcFileName, '/');
    if (pcSlash != nullptr)
    {
        char pcFolder[TOVIX_TEXT_SIZE];
        const size_t iLength = static_cast<size_t>(pcSlash - pcFileName);
        if (iLength >= sizeof(pcFolder))
            return ENAMETOOLONG;
        std::memcpy(pcFolder, pcFileName, iLength);
        pcFolder[iLength] = '\0';
        if (iLength > 0 && access(pcFolder, F_OK) != 0)
            return errno != 0 ? errno : ENOENT;
    }
    if (iWidth < 1 || iHeight < 1)
        return EINVAL;

    std::unique_lock<std::mutex> lock(gStateMutex);
    gFree.wait(lock, [] { return !gBusy; });
    gBusy = true;
    gOwner = std::this_thread::get_id();
    lock.unlock();

    int iResult = 0;
    if (!deviceKnown(pcDevice))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "The plot device %s is not available; the figure %s is not drawn.",
                             pcDevice, pcFileName);
        iResult = ENODEV;
    }
    else
    {
        // PLplot also ends the process when it cannot create the file.
        FILE* ps = std::fopen(pcFileName, "wb");
        if (ps == nullptr)
        {
            iResult = errno != 0 ? errno : EACCES;
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Could not create the figure file %s.", pcFileName);
        }
        else
            std::fclose(ps);
    }
    if (iResult != 0)
    {
        lock.lock();
        gBusy = false;
        gFree.notify_one();
        return iResult;
    }

    LibraryCall sCall;
    plsabort(reportAbort);
    plstream* ps = new plstream();
    char pcVersion[80];
    ps->gver(pcVersion);
    ps->sdev(pcDevice);
    ps->sfnam(pcFileName);
    ps->scolbg(iRed, iGreen, iBlue);
    ps->spage(0.0, 0.0, iWidth, iHeight, 0, 0);
    ps->init();
    lock.lock();
    gStream = ps;
    return 0;
}

void TovixAlgCorePlotEnd()
{
    plstream* ps = stream();
    if (ps == nullptr)
        return;
    {
        LibraryCall sCall;
        delete ps;  // ends the stream and closes the file
    }
    std::lock_guard<std::mutex> lock(gStateMutex);
    gStream = nullptr;
    gBusy = false;
    gFree.notify_one();
}

void TovixAlgCorePlotEnvironment(double dXMin, double dXMax, double dYMin, double dYMax, int iJustification,
                                 int iAxisStyle)
{
    LibraryCall sCall;
    if (plstream* ps = stream())
        ps->env(dXMin, dXMax, dYMin, dYMax, iJustification, iAxisStyle);
}

void TovixAlgCorePlotBox(int iLineStyle, const char* pcXOptions, float fXTick, int iXSubticks,
                         const char* pcYOptions, float fYTick, int iYSubticks)
{
    LibraryCall sCall;
    if (plstream* ps = stream())
    {
        ps->lsty(iLineStyle);
        ps->box(pcXOptions ? pcXOptions : "", fXTick, iXSubticks, pcYOptions ? pcYOptions : "", fYTick, iYSubticks);
        ps->lsty(1);
    }
}

void TovixAlgCorePlotLine(int iNumPoints, const double* pdX, const double* pdY, int iColor)
{
    plstream* ps = stream();
    if (ps == nullptr || iNumPoints < 1 || pdX == nullptr || pdY == nullptr)
        return;
    LibraryCall sCall;
    ps->col0(iColor);
    ps->line(iNumPoints, pdX, pdY);
}

void TovixAlgCorePlotLineDecimated(int iNumPoints, int iStep, const double* pdX, const double* pdY, int iColor)
{
    if (iNumPoints < 1 || pdX == nullptr || pdY == nullptr)
        return;
    if (iStep < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Plot: the decimation step %d is not allowed.", iStep);
        return;
    }
    const int m = (iNumPoints + iStep - 1) / iStep;
    double* pdLocx = nullptr;
    double* pdLocy = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(&pdLocx, m, static_cast<int>(sizeof(double)), "pdLocx", nullptr) != 0)
        return;
    if (TovixAlgCoreMemmanAlloc1D(&pdLocy, m, static_cast<int>(sizeof(double)), "pdLocy", nullptr) != 0)
    {
        TovixAlgCoreMemmanFree1D(&pdLocx, m, static_cast<int>(sizeof(double)), nullptr);
        return;
    }
    for (int k = 0; k < iNumPoints; k += iStep)
    {
        pdLocx[k / iStep] = pdX[k];
        pdLocy[k / iStep] = pdY[k];
    }
    TovixAlgCorePlotLine(m, pdLocx, pdLocy, iColor);
    TovixAlgCoreMemmanFree1D(&pdLocx, m, static_cast<int>(sizeof(double)), nullptr);
    TovixAlgCoreMemmanFree1D(&pdLocy, m, static_cast<int>(sizeof(double)), nullptr);
}

void TovixAlgCorePlotPoints(int iNumPoints, const double* pdX, const double* pdY, int iSymbol, int iColor)
{
    plstream* ps = stream();
    if (ps == nullptr || iNumPoints < 1 || pdX == nullptr || pdY == nullptr)
        return;
    LibraryCall sCall;
    ps->col0(iColor);
    ps->poin(iNumPoints, pdX, pdY, iSymbol);
}

void TovixAlgCorePlotLabels(const char* pcXLabel, const char* pcYLabel, const char* pcTitle, int iColor)
{
    LibraryCall sCall;
    if (plstream* ps = stream())
    {
        ps->col0(iColor);
        ps->lab(pcXLabel ? pcXLabel : "", pcYLabel ? pcYLabel : "", pcTitle ? pcTitle : "");
    }
}

void TovixAlgCorePlotSetCharSize(double dDefault, double dScale)
{
    if (plstream* ps = stream())
        ps->schr(dDefault, dScale);
}

void TovixAlgCorePlotSetColorMap(int iIndex, int iRed, int iGreen, int iBlue)
{
    if (plstream* ps = stream())
        ps->scol0(iIndex, iRed, iGreen, iBlue);
}

void TovixAlgCorePlotSetColor(int iIndex)
{
    if (plstream* ps = stream())
        ps->col0(iIndex);
}

void TovixAlgCorePlotSetWidth(double dWidth)
{
    if (plstream* ps = stream())
        ps->width(dWidth);
}
