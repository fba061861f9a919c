#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "crash_report.h"
#include "scoped_env.h"

namespace
{

std::string fileText(const std::string& name)
{
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers take the fault signals (SIGSEGV, SIGBUS, SIGFPE) and report
// them themselves; the reports of ours are then for aborts.
constexpr bool kSanitizerTakesFaults = true;
#else
constexpr bool kSanitizerTakesFaults = false;
#endif

}  // namespace

// The test programs' own crash reports (tests/crash_report.h), checked here
// with the first program every area builds on.
//
// A test program that dies of a signal leaves a report in the shared file:
// the program, the signal, the test, the last fatal Qt message, and a
// backtrace through the library that gave up.  Each case dies in a process
// of its own (a death test) and is read back here.
TEST(CrashReport, ADeathLeavesProgramSignalTestMessageAndBacktrace)
{
#ifdef GTEST_FLAG_SET
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#else
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
#endif
    // The dying process must not report into the file of a run that is
    // going on around this test.
    ScopedEnv noRunLog("TOVIX_CRASH_LOG", "");
    // The dying process runs this test again from the start (a fresh
    // program): the folder goes to it through the environment.
    std::unique_ptr<QTemporaryDir> dir;
    std::string folder;
    if (const char* pcInherited = std::getenv("TOVIX_CRASH_REPORT_TEST_FOLDER"))
        folder = pcInherited;
    else
    {
        dir.reset(new QTemporaryDir);
        ASSERT_TRUE(dir->isValid());
        folder = dir->path().toStdString();
    }
    ScopedEnv shared("TOVIX_CRASH_REPORT_TEST_FOLDER", folder);
    struct Case
    {
        const char* pcName;
        int iSignal;
        std::function<void()> die;
        const char* pcExpected;  // in the report besides program, signal and test
    };
    const Case cases[] = {
        {"fatal message", SIGABRT, [] { qFatal("the frame ring of %s is gone", "device 2"); },
         "  last fatal message: the frame ring of device 2 is gone\n"},
        {"abort", SIGABRT, [] { std::abort(); }, "libc.so"},
        {"segmentation fault", SIGSEGV, [] { std::raise(SIGSEGV); }, "libc.so"},
    };
    int iCase = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        const std::string file = folder + "/crashes_" + std::to_string(iCase++) + ".log";
        if (c.iSignal != SIGABRT && kSanitizerTakesFaults)
        {
            // The sanitizer's own report of the fault (with its stack), and
            // none of ours: the handler leaves the fault signals to it.
            EXPECT_EXIT(
                {
                    tovixTestInstallCrashReport(file.c_str(), "/somewhere/tovix_core_runtime_tests");
                    c.die();
                },
                [](int iStatus) { return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) != 0; },
                "Sanitizer:DEADLYSIGNAL");
            EXPECT_EQ(fileText(file), "");
            continue;
        }
        EXPECT_EXIT(
            {
                tovixTestInstallCrashReport(file.c_str(), "/somewhere/tovix_core_runtime_tests");
                c.die();
            },
            testing::KilledBySignal(c.iSignal), "");
        const std::string report = fileText(file);
        const std::string head = "Crash report: tovix_core_runtime_tests (process ";
        EXPECT_EQ(report.rfind(head, 0), 0u) << report;
        EXPECT_NE(report.find(") died of signal " + std::to_string(c.iSignal) + " (" + strsignal(c.iSignal) +
                              ") in CrashReport.ADeathLeavesProgramSignalTestMessageAndBacktrace\n"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find(c.pcExpected), std::string::npos) << report;
        // The backtrace names the program's own frames too.
        EXPECT_NE(report.find("CrashReport_ADeathLeavesProgramSignalTestMessageAndBacktrace_Test::TestBody()"),
                  std::string::npos)
            << report;
    }
}
