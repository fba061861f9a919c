/*
 * Builds a root memory context, a profiler on it and a temporary configuration folder before each
 * test and takes them down in reverse order. Refresh requests arrive through a plain function
 * pointer without context, so they go to one static list, emptied before the receiver is set.
 */
#include "audioenh_fixture.h"

#include "core/runtime/message.h"
#include "core/runtime/resman.h"

namespace
{
// Only processing functions called by the test's own thread post here.
void recordRequest(const char* pcPath)
{
    AudioenhTest::requests().push_back(pcPath);
}
}  // namespace

std::vector<std::string>& AudioenhTest::requests()
{
    static std::vector<std::string> s_requests;
    return s_requests;
}

void AudioenhTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    ASSERT_NE(psRootProfiler, nullptr);
    ASSERT_TRUE(m_dir.isValid());
    m_folder = m_dir.path().toStdString() + "/";
    m_config.reset(new ScopedConfigPath(m_folder));
    requests().clear();
    TovixAlgCoreSetGuiRequestReceiver(&recordRequest);
}

void AudioenhTest::TearDown()
{
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
    m_config.reset();
    // TearDown also runs after a fatal failure in SetUp, so either pointer may still be null.
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

void AudioenhTest::writeConfigFile(const std::string& name, const std::string& text)
{
    writeFileBytes(m_folder + name, text);
}
