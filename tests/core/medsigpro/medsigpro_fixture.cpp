#include "medsigpro_fixture.h"

#include "core/runtime/message.h"
#include "core/runtime/resman.h"

void CardioTest::SetUp()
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

void CardioTest::TearDown()
{
    m_config.reset();
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

void CardioTest::writeCardioIni(const std::string& text)
{
    writeFileBytes(m_folder + "medsigpro_cardio.ini", text);
}

std::string CardioTest::runReference(const char* pcScript, const std::string& args)
{
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + pcScript);
    EXPECT_FALSE(script.empty()) << pcScript;
    return runPythonScript(script, m_folder + pcScript, args);
}
