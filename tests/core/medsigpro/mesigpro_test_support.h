#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_MESIGPRO_TEST_SUPPORT_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_MESIGPRO_TEST_SUPPORT_H
// What the tests of the ME chain share: a cascade's sections as the
// reference script reads them, and the script itself.
#include <string>
#include <vector>

#include "core/common/biquad.h"
#include "test_support.h"

// Sections of a cascade's editing tables, b0 b1 b2 a1 a2 each.
inline std::vector<double> mesigproSectionsOf(const tTovixAlgCoreCommonBiquad* ps)
{
    std::vector<double> v;
    for (int s = 0; s < ps->iNumBiquads; ++s)
    {
        for (int k = 0; k < 3; ++k)
            v.push_back(ps->ppfBiquadNumerator[s][k]);
        for (int k = 0; k < 2; ++k)
            v.push_back(ps->ppfBiquadDenominator[s][k]);
    }
    return v;
}

// Runs mesigpro_ref.py (beside the tests) from the folder with the arguments;
// what it printed.
inline std::string runMesigproReference(const std::string& folder, const std::string& args)
{
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "mesigpro_ref.py");
    return runPythonScript(script, folder + "mesigpro_ref.py", args);
}

#endif
