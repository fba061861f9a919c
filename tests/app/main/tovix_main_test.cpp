// The main settings file: every key through the real writer and reader, the
// switch that is written but never read, and the run limit's lower bound.

#include "app/main/tovix_main.h"

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace app_main_tovix_main_test {

namespace
{

// A globals record with its twelve 256-byte folder buffers, as the main
// object allocates them.
struct PathRecord
{
    tTovixAlgCoreGlobals sGlobals{};
    char aacBuffers[TOVIX_NUM_MAIN_PATHS][256] = {};
    PathRecord()
    {
        const tTovixAlgCoreParamTable* psPaths = TovixMainSettings::pathTable();
        for (int i = 0; i < psPaths->iNumParams && i < TOVIX_NUM_MAIN_PATHS; ++i)
            *static_cast<char**>(TovixAlgCoreParamElement(&psPaths->psParams[i], &sGlobals, 0, 0)) = aacBuffers[i];
    }
    PathRecord(const PathRecord&) = delete;
    PathRecord& operator=(const PathRecord&) = delete;
};

class MainSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writes the text and reads it with the settings' reader.
    void readBack(const QString& text, TovixMainSettings* psSettings)
    {
        const std::string path = m_dir.path().toStdString() + "/main.ini";
        writeFileBytes(path, text.toStdString());
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.c_str());
        ASSERT_NE(psList, nullptr);
        psSettings->readMainSettings(psList);  // frees the list
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(MainSettingsTest, EveryKeyRoundTripsThroughTheWriterAndTheReader)
{
    ASSERT_EQ(TovixMainSettings::pathTable()->iNumParams, TOVIX_NUM_MAIN_PATHS);
    PathRecord a;
    TovixMainSettings first(&a.sGlobals);
    // Paths are texts of the record's own buffers: the test names each.
    std::map<std::string, std::string> paths;
    const tTovixAlgCoreParamTable* psPaths = TovixMainSettings::pathTable();
    for (int i = 0; i < psPaths->iNumParams; ++i)
        paths[psPaths->psParams[i].pcKey] = std::string("/data/tovix ") + std::to_string(i) + "/";
    setParamTestValues(TovixMainSettings::paramTable(), &first, 1.0f, 1);
    setParamTestValues(psPaths, &a.sGlobals, 1.0f, 1, {}, paths);
    ASSERT_GT(first.runDurationMs(), 0) << "the run limit is written only when set";
    const QString text = first.generateIniText();

    PathRecord b;
    TovixMainSettings second(&b.sGlobals);
    MessageCapture capture;
    readBack(text, &second);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    QStringList differences = paramDifferences(TovixMainSettings::paramTable(), &first, &second, 1.0f, 1);
    differences += paramDifferences(psPaths, &a.sGlobals, &b.sGlobals, 1.0f, 1);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
}

// bAlgstructEnabled is written from the object but never read: a file read
// back leaves it as it was.
TEST_F(MainSettingsTest, TheAlgorithmicStructureSwitchIsWrittenButNotRead)
{
    TovixMainSettings first;
    setParamTestValues(TovixMainSettings::writtenOnlyTable(), &first, 1.0f, 1);
    ASSERT_EQ(first.bAlgstructEnabled, 0);
    const QString text = first.generateIniText();
    EXPECT_TRUE(text.contains("\r\n      bAlgstructEnabled        = false\r\n")) << text.toStdString();
    TovixMainSettings second;
    readBack(text, &second);
    EXPECT_EQ(second.bAlgstructEnabled, 1);
}

TEST_F(MainSettingsTest, ANegativeRunLimitIsNoLimitAndAMissingKeyKeepsTheValue)
{
    TovixMainSettings settings;
    readBack("iRunDurationMs = 250\r\n", &settings);
    EXPECT_EQ(settings.runDurationMs(), 250);
    readBack("bGuiEnabled = false\r\n", &settings);
    EXPECT_EQ(settings.runDurationMs(), 250);
    EXPECT_EQ(settings.bGuiEnabled, 0);
    MessageCapture capture;
    readBack("iRunDurationMs = -5\r\n", &settings);
    EXPECT_EQ(settings.runDurationMs(), 0);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
}

}  // namespace app_main_tovix_main_test
