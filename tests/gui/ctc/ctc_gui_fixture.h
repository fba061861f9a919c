#ifndef TOVIX_TESTS_GUI_CTC_CTC_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_CTC_CTC_GUI_FIXTURE_H

// Set-up of the channel transmission GUI tests: a root memory context and
// profiler, a configuration folder of the test's own for "ctc_pre.ini",
// "ctc_post.ini", "ctc.ini" and "transqual.ini", and CTC pre or post built
// from it.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "test_support_gui.h"

struct tTovixAlgCoreCtcPost;
struct tTovixAlgCoreCtcPre;

// A written INI text without its generation date and time lines, so that
// two writings of the same settings compare equal.
QString withoutDateLines(const QString& text);

class CtcGuiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void writeConfig(const std::string& name, const std::string& text) const;
    // CTC post from the files written so far (null on failure).
    tTovixAlgCoreCtcPost* makePost(int iIn, int iOut, float fs = 44100.0f, int R = 64);
    // CTC pre likewise, 64 samples a frame at 44.1 kHz.
    tTovixAlgCoreCtcPre* makePre(int iIn, int iOut);

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::string configFolder;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
