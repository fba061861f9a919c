// "gps_asynch.ini" from the live GPS module: its layout, and every setting
// back through the module's own reader.

#include "core_root_fixture.h"
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cstring>

#include "core/runtime/message.h"
#include "core/uwsigpro/gps.h"
#include "gui/uwsigpro/gps_algstruct.h"
#include "ini/ini_registry.h"
#include "test_support_gui.h"

namespace
{

// Writes GPS settings out as ini text and reads that text back in. The fixture turns a text into a
// module by way of a file on disk, and the tests change fields in the resulting struct and let
// TovixAlgstructUwsigproGps generate new text from them. One test compares that text with the
// exact layout; the others feed it to a second module and compare fields. A generator object
// always lives in a scope that closes before its module is freed, because it works on the module's
// own struct.
class GpsAlgstructTest : public CoreRootTest
{
protected:
    // Each call replaces the same file before the module reads it, so a second init sees only the
    // new text. An empty text leaves every setting to the module itself. The caller frees the
    // result.
    tTovixAlgCoreUwsigproGps* init(const QString& text)
    {
        writeConfigFile("gps_asynch.ini", text.toStdString());
        return TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, 64, 6400.0f);
    }
};

// The text without the two lines that carry the clock.
QString withoutClock(QString text)
{
    // The class [^\r]* stops at the carriage return, so a match takes one line with its ending and
    // leaves the neighbours alone.
    return text.remove(QRegularExpression(QStringLiteral("% (Date|Time) of generation: [^\r]*\r\n")));
}

void setText(char* pcField, const char* pcText)
{
    // Clearing the whole field first removes the tail of a longer earlier text, and copying at
    // most size - 1 characters keeps the last byte zero. The field must have the full
    // TOVIX_UWSIGPRO_GPS_PATH_SIZE bytes.
    std::memset(pcField, 0, TOVIX_UWSIGPRO_GPS_PATH_SIZE);
    std::strncpy(pcField, pcText, TOVIX_UWSIGPRO_GPS_PATH_SIZE - 1);
}

TEST_F(GpsAlgstructTest, TextHasTheFileLayout)
{
    tTovixAlgCoreUwsigproGps* ps = init(QString());
    ASSERT_NE(ps, nullptr);
    ps->bActive = 1;
    setText(ps->sMapDataDirectory, "/maps/kiel bay");
    setText(ps->sLogDataDirectory, "/logs");
    ps->iPlotPathLength = 25;
    {
        TovixAlgstructUwsigproGps object(ps);
        const QString text = object.generateIniText();
        // Both rules end in the same column: 1 + 113 characters here, 3 + 1 + 110 for the indented
        // one, 114 each.
        const QString rule = QLatin1Char('%') + QString(113, QLatin1Char('-')) + QStringLiteral("\r\n");
        const QString rule3 = QStringLiteral("   %") + QString(110, QLatin1Char('-')) + QStringLiteral("\r\n");
        // Names are padded to 18 characters before " = ". sMapProvidersRepository has 23, so it
        // gets no padding and its equals sign stands further right.
        const QString body = rule + QStringLiteral("% Module activation\r\n") + rule +
                             QStringLiteral("Gps Active = true\r\n\r\n") + rule3 + QStringLiteral("   % Parameters\r\n") +
                             rule3 +
                             QStringLiteral("   sMapDataDirectory  = \"/maps/kiel bay\" \r\n"
                                            "   sLogDataDirectory  = \"/logs\" \r\n"
                                            "   iPlotPathLength    = 25 \r\n"
                                            "   bKalmanActive      = false \r\n"
                                            "   sMapTileHost       = \"\" \r\n"
                                            "   sMapProvidersRepository = \"\" \r\n\r\n");
        // Start and end are compared separately because the clock lines between them differ from
        // run to run.
        EXPECT_TRUE(text.startsWith(rule + QStringLiteral("% ToVIX configuration file --- Settings of the "
                                                          "asynchronous GPS module\r\n% \r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" h\r\n% ToVIX version:      3.4.0\r\n") + rule + QStringLiteral("\r\n") +
                                  body))
            << text.toStdString();
        // Registered under its display name and file.
        bool bFound = false;
        // Entries are matched by the object's address, so those of other objects don't matter.
        // Without bFound, a missing entry would skip both checks and pass.
        for (const IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
            if (e->object == &object)
            {
                bFound = true;
                EXPECT_EQ(e->displayName, QStringLiteral("   Gps asynch"));
                EXPECT_EQ(e->iniFileName, QStringLiteral("gps_asynch.ini"));
            }
        EXPECT_TRUE(bFound);
    }
    TovixAlgCoreUwsigproGpsFree(ps);
}

TEST_F(GpsAlgstructTest, EverySettingComesBackThroughTheModulesReader)
{
    // Texts a folder or address may hold; the reader drops blanks outside
    // quotes and ends a value at ';' outside them, so both need the quotes.
    const struct
    {
        const char* pcMap;
        const char* pcLog;
        const char* pcHost;
        const char* pcRepository;
    } aCases[] = {
        {"a b", "x;y", "", ""},
        {"/maps/kiel_2024", "/var/log/gps log", "http://127.0.0.1:8080/", "file:///srv/osm/"},
        {"", "", "", ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pcMap);
        tTovixAlgCoreUwsigproGps* ps = init(QString());
        ASSERT_NE(ps, nullptr);
        ps->bActive = 1;
        // Set after init has run, so the filter expected in psBack depends on this flag passing
        // through the text.
        ps->bKalmanActive = 1;
        ps->iPlotPathLength = 17;
        setText(ps->sMapDataDirectory, c.pcMap);
        setText(ps->sLogDataDirectory, c.pcLog);
        setText(ps->sMapTileHost, c.pcHost);
        setText(ps->sMapProvidersRepository, c.pcRepository);
        QString text;
        {
            TovixAlgstructUwsigproGps object(ps);
            text = object.generateIniText();
        }
        // The first module stays alive beside the second; both hang on the same root, and each is
        // freed on its own.
        tTovixAlgCoreUwsigproGps* psBack = init(text);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bActive, 1);
        EXPECT_EQ(psBack->bKalmanActive, 1);
        EXPECT_NE(psBack->psKalman, nullptr);  // the position filter survives a save
        EXPECT_EQ(psBack->iPlotPathLength, 17);
        EXPECT_STREQ(psBack->sMapDataDirectory, c.pcMap);
        EXPECT_STREQ(psBack->sLogDataDirectory, c.pcLog);
        EXPECT_STREQ(psBack->sMapTileHost, c.pcHost);
        EXPECT_STREQ(psBack->sMapProvidersRepository, c.pcRepository);
        {
            TovixAlgstructUwsigproGps object(psBack);
            // Saving what was just read must give the same text again. The clock lines are dropped
            // since the two texts may be generated in different seconds.
            EXPECT_EQ(withoutClock(object.generateIniText()), withoutClock(text));
        }
        TovixAlgCoreUwsigproGpsFree(psBack);
        TovixAlgCoreUwsigproGpsFree(ps);
    }
}

TEST_F(GpsAlgstructTest, CharactersAFileCannotKeepAreWrittenAsUnderscoresWithAWarning)
{
    tTovixAlgCoreUwsigproGps* ps = init(QString());
    ASSERT_NE(ps, nullptr);
    setText(ps->sMapDataDirectory, "50%");
    setText(ps->sLogDataDirectory, "say \"x\"");
    QString text;
    {
        MessageCapture messages;
        TovixAlgstructUwsigproGps object(ps);
        text = object.generateIniText();
        // The count is per setting, not per character: "50%" loses one character and the log
        // folder two quotes, yet two warnings are expected, not three.
        EXPECT_EQ(messages.count("written as '_'", TOVIX_MESSAGE_WARNING), 2);
    }
    tTovixAlgCoreUwsigproGps* psBack = init(text);
    ASSERT_NE(psBack, nullptr);
    EXPECT_STREQ(psBack->sMapDataDirectory, "50_");
    EXPECT_STREQ(psBack->sLogDataDirectory, "say _x_");
    TovixAlgCoreUwsigproGpsFree(psBack);
    TovixAlgCoreUwsigproGpsFree(ps);
}

}  // namespace
