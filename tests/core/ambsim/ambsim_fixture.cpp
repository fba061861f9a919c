/*
 * Keeps one configuration list at a time for the ambience tests: each load frees the previous list
 * and the teardown frees the last one before the base teardown; reference scripts are read from
 * the source tree.
 */
#include "ambsim_fixture.h"

#include "core/runtime/message.h"
#include "core/runtime/resman.h"

void AmbsimTest::TearDown()
{
    TovixAlgCoreConfigFree(psList);
    psList = nullptr;
    CoreRootTest::TearDown();
}

const tTovixAlgCoreConfig* AmbsimTest::loadAmbsimIni(const std::string& text)
{
    TovixAlgCoreConfigFree(psList);
    writeConfigFile("ambsim.ini", text);
    psList = TovixAlgCoreConfigLoad((m_folder + "ambsim.ini").c_str());
    return psList;
}

std::string AmbsimTest::runReference(const std::string& script, const std::string& dataFile)
{
    const std::string text = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + script);
    return runPythonScript(text, m_folder + script, dataFile);
}
