#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_NEURO_NERVE_FIXTURE_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_NEURO_NERVE_FIXTURE_H
// Shared set-up of the nerve-analysis tests: the root context and the
// configuration folder of CoreRootTest, "neuro_nerve_analysis.ini" written
// there, and the numerical references run with /usr/bin/python3.
#include <string>
#include <vector>

#include "core_root_fixture.h"
#include "test_support.h"

class NerveTest : public CoreRootTest
{
protected:
    void writeNerveIni(const std::string& text);
    // Runs the script text with the arguments; what it printed, split at
    // blanks and line ends into numbers.
    std::vector<double> python(const std::string& script, const std::string& args);
};

// Numbers as text for a script's argument list (full float precision).
std::string numbersText(const std::vector<double>& values);
std::string numbersText(const std::vector<float>& values);

#endif
