#include "ambsim_fixture.h"

#include "core/runtime/message.h"
#include "core/runtime/resman.h"

void AmbsimTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    ASSERT_NE(psRootProfiler, nullptr);
    ASSERT_TRUE(m_dir.isValid());
    m_folder = m_dir.path().toStdString() + "/";
    m_config.reset(new ScopedConfigPath(m_folder));
}

void AmbsimTest::TearDown()
{
    TovixAlgCoreConfigFree(psList);
    psList = nullptr;
    m_config.reset();
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

void AmbsimTest::writeConfigFile(const std::string& name, const std::string& text)
{
    writeFileBytes(m_folder + name, text);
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
