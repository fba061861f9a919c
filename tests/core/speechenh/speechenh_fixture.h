#ifndef TOVIX_TESTS_CORE_SPEECHENH_SPEECHENH_FIXTURE_H
#define TOVIX_TESTS_CORE_SPEECHENH_SPEECHENH_FIXTURE_H
// Shared set-up of the speech-enhancement and ICC frame tests: a root memory
// context and profiler (the teardown checks that nothing leaked), a
// temporary configuration folder for real INI files, and a frame driver that
// owns the main input and output rows.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"
#include "core_root_fixture.h"
#include "test_support.h"

using Rows = TestRows<T_FLOAT>;

class SpeechenhTest : public CoreRootTest
{
protected:
    // Runs a reference script of this folder with the arguments; its output.
    std::string runRef(const std::string& script, const std::string& args);
};

// The speech-enhancement top with its main rows: F samples per row.
struct TopDriver
{
    TopDriver(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, int F, float fs, int iMics,
              int iPhones, int iTts, int iRefs, int iLsps, int iPhoneOut, int iRecognizer);
    ~TopDriver();
    void process();
    tTovixAlgCoreSpeechenh* ps = nullptr;
    int F;
    Rows mic, phone, tts, ref, lsp, phoneOut, recognizer;
};

// Text of the ICC file with only the named parts enabled (the others off).
std::string iccIni(const std::string& extraLines, bool bPreproc = false, bool bPostproc = false,
                   bool bPhonepost = false);

#endif
