/*
 * Gives each test its own root memory context and profiler. Teardown deletes the plot tree, then
 * the profiler, and closes the memory context last, since that call reports whatever is still
 * allocated.
 */
#include "estimators_gui_fixture.h"

#include "core/runtime/message.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "test_support.h"

void EstimatorsGui::SetUp()
{
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
    ASSERT_NE(psRootProfiler, nullptr);
    ASSERT_TRUE(dir.isValid());
}

void EstimatorsGui::TearDown()
{
    // The plot tree owns the nodes the parameter objects made; a tree left
    // behind would be the next test's.
    delete getPlotterCategoryRoot();
    TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    // Must exist before the context is closed, as the report it is searched for comes from that
    // call.
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    EXPECT_FALSE(capture.contains("still allocated")) << capture.dump();
}

tTovixAlgCoreConfig* EstimatorsGui::load(const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("estimators_%1.ini").arg(iFiles++));
    if (!writeIniFile(path, text))
        return nullptr;
    return TovixAlgCoreConfigLoad(path.toUtf8().constData());
}
