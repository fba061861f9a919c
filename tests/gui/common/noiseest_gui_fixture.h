#ifndef TOVIX_TESTS_GUI_COMMON_NOISEEST_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_COMMON_NOISEEST_GUI_FIXTURE_H

// Shared pieces of the noise estimation tab and writer tests: a root memory
// context the modules live under, configurations from text, typing into a
// spin box the way a user does, and the plot tree emptied after each test.

#include <QString>

#include <gtest/gtest.h>

#include <string>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"

class QDoubleSpinBox;

class NoiseestGuiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
};

// Loads INI text through a temporary file (null for an empty text).
tTovixAlgCoreConfig* configFromText(const QString& qText);

// Selects the shown text, types, presses Enter.
void typeValue(QDoubleSpinBox* pSpin, const QString& qText);

#endif
