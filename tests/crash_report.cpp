#include "crash_report.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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

class CurrentTest : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo& info) override
    {
        std::snprintf(g_pcTest, sizeof(g_pcTest), "%s.%s", info.test_suite_name(), info.name());
    }
    // A death after the last test (at exit) names the test that ran last.
    void OnTestEnd(const testing::TestInfo& info) override
    {
        std::snprintf(g_pcTest, sizeof(g_pcTest), "(after %s.%s)", info.test_suite_name(), info.name());
    }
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
    void* ppFrames[24];
    const int iFrames = backtrace(ppFrames, 24);
    backtrace_symbols_fd(ppFrames, iFrames, g_iFd);
}

void onFatalSignal(int iSignal)
{
    report(iSignal);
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
    const testing::TestInfo* psRunning = testing::UnitTest::GetInstance()->current_test_info();
    if (psRunning != nullptr)
        std::snprintf(g_pcTest, sizeof(g_pcTest), "%s.%s", psRunning->test_suite_name(), psRunning->name());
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
