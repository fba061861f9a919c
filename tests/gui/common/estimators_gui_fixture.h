#ifndef TOVIX_TESTS_GUI_COMMON_ESTIMATORS_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_COMMON_ESTIMATORS_GUI_FIXTURE_H

// Shared pieces of the estimator GUI tests: a root memory context and
// profiler, and INI text written to a temporary file and loaded.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

class EstimatorsGui : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The text written (as writers write it) and loaded; null when either fails.
    tTovixAlgCoreConfig* load(const QString& text);
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    QTemporaryDir dir;
    int iFiles = 0;
};

#endif
