#ifndef TOVIX_TESTS_GUI_COMMON_UTILITY_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_COMMON_UTILITY_GUI_FIXTURE_H

// Root memory context and profiler record, and a temporary configuration
// folder, for the tabs and writers of the mixer, the hardware test and the
// dialog system (kept here, below the families, so that each of their tests
// can include it).  Teardown checks that nothing leaked.

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "ini/ini_text.h"
#include "test_support_gui.h"

class UtilityGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(folder));
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_NE(psRootProfiler, nullptr);
    }

    void TearDown() override
    {
        MessageCapture capture;
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
        m_config.reset();
    }

    // Stores a generated text as the configuration file the reader takes.
    void writeConfig(const std::string& name, const QString& text)
    {
        writeFileBytes(folder + name, iniFileBytes(text).toStdString());
    }

    static void typeInto(QDoubleSpinBox* pBox, const QString& text)
    {
        pBox->selectAll();
        QTest::keyClicks(pBox, text);
        QTest::keyClick(pBox, Qt::Key_Enter);
    }

    std::string folder;  // ends with "/"
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
