/*
 * Runs the reference scripts and turns numbers into argument text and printed text back into
 * numbers, so tests can compare results as plain vectors.
 */
#include "nerve_fixture.h"

#include <cstdio>
#include <sstream>

#include "core/medsigpro/neuro/nerve_analysis_ini.h"

void NerveTest::writeNerveIni(const std::string& text)
{
    writeConfigFile(kTovixNerveAnalysisIniFile, text);
}

std::vector<double> NerveTest::python(const std::string& script, const std::string& args)
{
    const std::string out = runPythonScript(script, m_folder + "reference.py", args);
    std::istringstream in(out);
    std::vector<double> values;
    double d;
    // Reading stops at the first token that is no number, so callers also check the size.
    while (in >> d)
        values.push_back(d);
    EXPECT_FALSE(values.empty()) << "the reference printed: " << out;
    return values;
}

std::string numbersText(const std::vector<double>& values)
{
    std::string text;
    char pc[64];
    for (double d : values)
    {
        // 17 digits bring a double back exactly; the leading blank lets lists be joined.
        std::snprintf(pc, sizeof(pc), " %.17g", d);
        text += pc;
    }
    return text;
}

std::string numbersText(const std::vector<float>& values)
{
    return numbersText(std::vector<double>(values.begin(), values.end()));
}
