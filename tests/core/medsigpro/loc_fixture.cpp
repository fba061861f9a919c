/*
 * Hands float data to the Python references as raw native bytes and turns the text they print back
 * into doubles.
 */
#include "loc_fixture.h"

#include <cstring>
#include <sstream>

std::string LocalizationTest::runReference(const char* pcScript, const std::string& args)
{
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + pcScript);
    EXPECT_FALSE(script.empty()) << pcScript;
    return runPythonScript(script, m_folder + pcScript, args);
}

void appendFloats(std::string* pBytes, const float* pf, int n)
{
    // Offset of the new bytes: 8 bytes held and n = 3 resize to 20, and the copy fills 8 to 19.
    const size_t iOld = pBytes->size();
    pBytes->resize(iOld + sizeof(float) * size_t(n));
    std::memcpy(&(*pBytes)[iOld], pf, sizeof(float) * size_t(n));
}

std::vector<double> numbersOf(const std::string& text)
{
    // Reading ends at the first token that is not a number, so "1.5 x 2" yields one value.
    std::istringstream in(text);
    std::vector<double> values;
    double d;
    while (in >> d)
        values.push_back(d);
    return values;
}
