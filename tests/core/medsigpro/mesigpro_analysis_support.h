#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_MESIGPRO_ANALYSIS_SUPPORT_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_MESIGPRO_ANALYSIS_SUPPORT_H
// What the tests of the ME signal analysis, the input spectrum analyser and
// the system analysis share: their reference script and raw files for it.
#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

// Runs mesigpro_analysis_ref.py (beside the tests) from the folder with the
// arguments; what it printed.
inline std::string runAnalysisReference(const std::string& folder, const std::string& args)
{
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "mesigpro_analysis_ref.py");
    return runPythonScript(script, folder + "mesigpro_analysis_ref.py", args);
}

inline void writeFloats(const std::string& path, const std::vector<float>& v)
{
    std::FILE* pf = std::fopen(path.c_str(), "wb");
    if (pf == nullptr)
        return;
    std::fwrite(v.data(), sizeof(float), v.size(), pf);
    std::fclose(pf);
}

#endif
