#ifndef TOVIX_TESTS_CRASH_REPORT_H
#define TOVIX_TESTS_CRASH_REPORT_H

// Crash reports of the test programs.  A test program that dies of a signal
// (an abort, a segmentation fault) leaves, besides its own output, a short
// report in one shared file: program, signal, the test that was running,
// the last fatal Qt message and a backtrace.  ./test.sh names the file
// (TOVIX_CRASH_LOG) and prints it after the summary of the run, where a
// long log that is shown only in part still shows it.

// Installs the report for this process when the environment names a file
// (TOVIX_CRASH_LOG); does nothing otherwise.  Call once, after
// testing::InitGoogleTest.
void tovixTestInstallCrashReportFromEnvironment(const char* pcProgram);

// Installs the report into pcFile (appended to); false when it cannot be
// opened.  Handlers for SIGABRT, SIGSEGV, SIGBUS, SIGILL and SIGFPE write the
// report and let the signal end the process as it would have.
bool tovixTestInstallCrashReport(const char* pcFile, const char* pcProgram);

#endif
