#ifndef TOVIX_TESTS_GUI_COMMON_MODULATION_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_COMMON_MODULATION_GUI_FIXTURE_H

// Shared fixture of the modulation effects' GUI tests: a memory context the
// modules are created under, INI texts loaded through the reader, and the
// check that every freed module left nothing behind.

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"

class ModulationGuiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The text written to a file and loaded by the INI reader (null on failure).
    tTovixAlgCoreConfig* load(const QString& text);

    QTemporaryDir dir;
    int iFile = 0;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
};

#endif
