#ifndef TOVIX_TESTS_CORE_SPEECHENH_PAS_PAS_FIXTURE_H
#define TOVIX_TESTS_CORE_SPEECHENH_PAS_PAS_FIXTURE_H
// Shared set-up of the public-address tests: the speech-enhancement fixture
// (root context, profiler, configuration folder) and a driver that owns the
// family's input and output rows.
#include <memory>
#include <string>

#include "core/speechenh/pas/pas.h"
#include "core/speechenh/speechenh_fixture.h"

struct PasDriver
{
    PasDriver(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, int F, float fs, int iMics,
              int iLsps);
    ~PasDriver();
    void process();
    tTovixAlgCoreSpeechenhPas* ps = nullptr;
    std::unique_ptr<Rows> in, out;
};

// "Key = value" lines joined with CRLF.
std::string iniLines(std::initializer_list<std::string> lines);

#endif
