#include "crash_report.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Everything the handler writes is prepared here beforehand: the handler
// itself only formats into fixed buffers and writes.
int g_iFd = -1;
char g_pcProgram[128] = "";
char g_pcTest[256] = "(no test running)";
char g_pcFatal[512] = "";
QtMessageHandler g_previousHandler = nullptr;
// The program's own frames carry no names in a backtrace (its symbols are
// not exported): the binutils' line finder names them from the program
// file, when it is there.
const char* const kAddr2line = "/usr/bin/addr2line";
bool g_bAddr2line = false;
char g_pcExe[1024] = "";
uintptr_t g_iExeBase = 0;
const int kMaxFrames = 26;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers report faults themselves, better than a backtrace can.
const int kSignals[] = {SIGABRT};
#else
const int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE};
#endif

void copyText(char* pcDst, size_t iSize, const char* pcSrc)
{
    std::strncpy(pcDst, pcSrc != nullptr ? pcSrc : "", iSize - 1);
    pcDst[iSize - 1] = '\0';
}

// The test a report names: "Suite.Name", or "(after Suite.Name)" once it
// has ended (a death at exit names the test that ran last).
void noteTest(const testing::TestInfo& info, bool bEnded)
{
    std::snprintf(g_pcTest, sizeof(g_pcTest), bEnded ? "(after %s.%s)" : "%s.%s", info.test_suite_name(),
                  info.name());
}

class CurrentTest : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo& info) override { noteTest(info, false); }
    void OnTestEnd(const testing::TestInfo& info) override { noteTest(info, true); }
};

// Keeps the text of a fatal message (Qt aborts right after the handlers ran)
// and hands every message on.
void keepFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg)
        copyText(g_pcFatal, sizeof(g_pcFatal), message.toLocal8Bit().constData());
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

void writeText(const char* pc)
{
    size_t iLeft = std::strlen(pc);
    while (iLeft > 0)
    {
        const ssize_t iWritten = write(g_iFd, pc, iLeft);
        if (iWritten <= 0)
            return;
        pc += iWritten;
        iLeft -= static_cast<size_t>(iWritten);
    }
}

// Names of frames [iFirst, iEnd) of the program itself, one line each
// ("function at file:line", "??" where the file holds no line table), by a
// child process that runs the line finder on the program file.
void nameOwnFrames(void* const* ppFrames, int iFirst, int iEnd)
{
    static char s_ppcOffsets[kMaxFrames][24];
    static char* s_ppArgv[kMaxFrames + 8];
    int iArg = 0;
    s_ppArgv[iArg++] = const_cast<char*>(kAddr2line);
    s_ppArgv[iArg++] = const_cast<char*>("-f");
    s_ppArgv[iArg++] = const_cast<char*>("-C");
    s_ppArgv[iArg++] = const_cast<char*>("-p");
    s_ppArgv[iArg++] = const_cast<char*>("-e");
    s_ppArgv[iArg++] = g_pcExe;
    for (int i = iFirst; i < iEnd; i++)
    {
        // A return address points after its call: one byte back is inside it.
        const uintptr_t iOffset = reinterpret_cast<uintptr_t>(ppFrames[i]) - g_iExeBase - 1;
        std::snprintf(s_ppcOffsets[i], sizeof(s_ppcOffsets[i]), "0x%lx", static_cast<unsigned long>(iOffset));
        s_ppArgv[iArg++] = s_ppcOffsets[i];
    }
    s_ppArgv[iArg] = nullptr;
    const pid_t iChild = fork();
    if (iChild == 0)
    {
        dup2(g_iFd, 1);
        dup2(g_iFd, 2);
        execv(kAddr2line, s_ppArgv);
        _exit(127);
    }
    if (iChild > 0)
    {
        int iStatus = 0;
        waitpid(iChild, &iStatus, 0);
    }
}

bool inProgram(void* pv)
{
    Dl_info sInfo;
    return g_bAddr2line && dladdr(pv, &sInfo) != 0 && reinterpret_cast<uintptr_t>(sInfo.dli_fbase) == g_iExeBase;
}

// The frames below the handler, a line each, in order: those of the
// program by name, those of the libraries as the C library prints them.
__attribute__((noinline)) void writeBacktrace()
{
    void* ppFrames[kMaxFrames];
    const int iFrames = backtrace(ppFrames, kMaxFrames);
    // Frames 0 and 1 are this function and the handler.
    int i = 2;
    while (i < iFrames)
    {
        if (!inProgram(ppFrames[i]))
        {
            backtrace_symbols_fd(ppFrames + i, 1, g_iFd);
            i++;
            continue;
        }
        int iEnd = i + 1;
        while (iEnd < iFrames && inProgram(ppFrames[iEnd]))
            iEnd++;
        nameOwnFrames(ppFrames, i, iEnd);
        i = iEnd;
    }
}

void report(int iSignal)
{
    char pcLine[1024];
    std::snprintf(pcLine, sizeof(pcLine), "Crash report: %s (process %ld) died of signal %d (%s) in %s\n",
                  g_pcProgram, static_cast<long>(getpid()), iSignal, strsignal(iSignal), g_pcTest);
    writeText(pcLine);
    if (g_pcFatal[0] != '\0')
    {
        std::snprintf(pcLine, sizeof(pcLine), "  last fatal message: %s\n", g_pcFatal);
        writeText(pcLine);
    }
}

__attribute__((noinline)) void onFatalSignal(int iSignal)
{
    report(iSignal);
    writeBacktrace();
    // The handler was installed to run once: the signal now ends the
    // process as it would have without us.
    raise(iSignal);
}

}  // namespace

bool tovixTestInstallCrashReport(const char* pcFile, const char* pcProgram)
{
    if (g_iFd >= 0)
        return true;
    g_iFd = open(pcFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_iFd < 0)
        return false;
    const char* pcSlash = pcProgram != nullptr ? std::strrchr(pcProgram, '/') : nullptr;
    copyText(g_pcProgram, sizeof(g_pcProgram), pcSlash != nullptr ? pcSlash + 1 : pcProgram);
    // The first backtrace loads the unwinder, which allocates: done here,
    // not in the handler.
    void* ppFrame[1];
    backtrace(ppFrame, 1);
    // The program file and where it is loaded, for the names of its frames.
    const ssize_t iExeLength = readlink("/proc/self/exe", g_pcExe, sizeof(g_pcExe) - 1);
    Dl_info sSelf;
    if (iExeLength > 0 && dladdr(reinterpret_cast<void*>(&tovixTestInstallCrashReport), &sSelf) != 0)
    {
        g_pcExe[iExeLength] = '\0';
        g_iExeBase = reinterpret_cast<uintptr_t>(sSelf.dli_fbase);
        g_bAddr2line = access(kAddr2line, X_OK) == 0;
    }
    const testing::TestInfo* psRunning = testing::UnitTest::GetInstance()->current_test_info();
    if (psRunning != nullptr)
        noteTest(*psRunning, false);
    testing::UnitTest::GetInstance()->listeners().Append(new CurrentTest);
    g_previousHandler = qInstallMessageHandler(keepFatalMessage);
    struct sigaction sAction;
    std::memset(&sAction, 0, sizeof(sAction));
    sAction.sa_handler = onFatalSignal;
    sAction.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&sAction.sa_mask);
    for (int iSignal : kSignals)
        sigaction(iSignal, &sAction, nullptr);
    return true;
}

void tovixTestInstallCrashReportFromEnvironment(const char* pcProgram)
{
    const char* pcFile = std::getenv("TOVIX_CRASH_LOG");
    if (pcFile != nullptr && pcFile[0] != '\0' && !tovixTestInstallCrashReport(pcFile, pcProgram))
        std::fprintf(stderr, "Crash reports: %s cannot be opened; none are written.\n", pcFile);
}
