#ifndef TOVIX_TESTS_CORE_AMBSIM_AMBSIM_FIXTURE_H
#define TOVIX_TESTS_CORE_AMBSIM_AMBSIM_FIXTURE_H
// Shared set-up of the ambience-simulation tests: a root memory context and
// profiler (the teardown checks that nothing leaked), a temporary
// configuration folder for "ambsim.ini" and what the tests write beside it,
// and a loaded configuration list that the teardown frees.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core_root_fixture.h"
#include "test_support.h"

class AmbsimTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // Writes "ambsim.ini" and loads it; the list lives until the teardown.
    const tTovixAlgCoreConfig* loadAmbsimIni(const std::string& text);
    // Runs a reference script of this folder with /usr/bin/python3 on a
    // data file written by the test; what it printed.
    std::string runReference(const std::string& script, const std::string& dataFile);

    tTovixAlgCoreConfig* psList = nullptr;
};

#endif
