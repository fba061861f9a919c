#ifndef TOVIX_TESTS_CORE_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_FIXTURE_H
#define TOVIX_TESTS_CORE_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_FIXTURE_H
// Shared by the feedback-canceller and coupling-factor tests: a temporary
// configuration folder (with its "parameters" folder) holding a real
// "speechenh_icc.ini", tables of [M][L][K] floats with their pointer views,
// and the text records the numpy models read.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "echocanc_fixture.h"
#include "test_support.h"

class IccConfigFolderTest : public EchocancTest
{
protected:
    void SetUp() override
    {
        EchocancTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("parameters"));
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        m_config.reset();
        EchocancTest::TearDown();
    }
    // Writes "speechenh_icc.ini" and loads it (the caller frees the list).
    tTovixAlgCoreConfig* loadIni(const std::string& text)
    {
        writeFileBytes(m_folder + "speechenh_icc.ini", text);
        tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        EXPECT_NE(ps, nullptr);
        return ps;
    }
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

struct FloatTables
{
    FloatTables(int M, int L, int K) : rows(static_cast<size_t>(M * L)), ptrs(static_cast<size_t>(M))
    {
        for (auto& r : rows)
            r.assign(static_cast<size_t>(K), 0.0f);
        for (int m = 0; m < M; ++m)
        {
            ptrs[m].resize(static_cast<size_t>(L));
            for (int l = 0; l < L; ++l)
                ptrs[m][l] = rows[static_cast<size_t>(m * L + l)].data();
        }
        for (int m = 0; m < M; ++m)
            top.push_back(ptrs[m].data());
    }
    float*** ptr() { return top.data(); }
    std::vector<std::vector<float>> rows;
    std::vector<std::vector<float*>> ptrs;
    std::vector<float**> top;
};

inline void putRecord(std::FILE* f, const char* name, const std::vector<double>& v)
{
    std::fprintf(f, "%s", name);
    for (double d : v)
        std::fprintf(f, " %.9g", d);
    std::fprintf(f, "\n");
}

#endif
