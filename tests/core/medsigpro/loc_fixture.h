#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_LOC_FIXTURE_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_LOC_FIXTURE_H
// Shared set-up of the localisation tests: the root memory context and
// profiler with a temporary configuration folder (CoreRootTest), the two
// configuration files written by hand, and the numpy references beside the
// tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_root_fixture.h"
#include "test_support.h"

class LocalizationTest : public CoreRootTest
{
protected:
    void writeLocIni(const std::string& text) { writeConfigFile("localization.ini", text); }
    void writeGeometryIni(const std::string& text) { writeConfigFile("arraygeometry.ini", text); }
    // Path of a data file in the configuration folder.
    std::string dataPath(const char* pcName) const { return m_folder + pcName; }
    // Runs a script beside the tests with /usr/bin/python3; what it printed.
    std::string runReference(const char* pcScript, const std::string& args);
};

// Appends rows of floats to a float32 file image.
void appendFloats(std::string* pBytes, const float* pf, int n);
// The numbers a reference printed, in order.
std::vector<double> numbersOf(const std::string& text);

#endif
