/*
 * Surrounds each test with a temporary directory and a memory root, and turns INI text into a
 * loaded config by way of a numbered file.
 */
#include "modulation_gui_fixture.h"

#include "ini/ini_text.h"
#include "test_support.h"

void ModulationGuiTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
}

void ModulationGuiTest::TearDown()
{
    // Starts capturing before the deinit, whose messages are then searched.
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

tTovixAlgCoreConfig* ModulationGuiTest::load(const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("effect%1.ini").arg(iFile++));
    EXPECT_TRUE(writeIniFile(path, text));
    return TovixAlgCoreConfigLoad(path.toUtf8().constData());
}
