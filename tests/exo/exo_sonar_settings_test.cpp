// Sonar window settings in exo.ini and the colour texts they use.

#include "exo/exo_color_text.h"
#include "exo/exo_sonar_settings.h"

#include "core/runtime/config.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace
{

// Holds one pair for both directions. ColourToText feeds in the colour and expects the text, while
// TextToColour feeds in the text and expects the colour. In the second use a default QColor(),
// which is invalid, means the text has to be refused.
struct ColourTextCase
{
    QColor colour;
    const char* pcText;
};

TEST(ExoColorText, ColourToText)
{
    // A name is written only when the colour matches it in full, alpha included. Anything else
    // becomes eight hex digits with alpha first, followed by the note. White with alpha 200 gives
    // c8 for the alpha and then ffffff, while fully opaque white gives the name.
    const ColourTextCase cases[] = {
        {QColor(255, 255, 255, 200), "#c8ffffff   % Note: Colors in argb"},
        {QColor(0, 191, 255), "#ff00bfff   % Note: Colors in argb"},
        {QColor(197, 198, 198), "#ffc5c6c6   % Note: Colors in argb"},
        {QColor(255, 255, 255, 255), "white"},
        {QColor(Qt::darkCyan), "darkCyan"},
        {QColor(Qt::lightGray), "lightGray"},
        {QColor(Qt::darkYellow), "darkYellow"},
        // Red with another alpha is not the named red.
        {QColor(255, 0, 0, 128), "#80ff0000   % Note: Colors in argb"},
    };
    for (const ColourTextCase& c : cases)
        EXPECT_EQ(iniColorText(c.colour).toStdString(), c.pcText);
}

TEST(ExoColorText, TextToColour)
{
    // Names match in any letter case. Hex text needs exactly six digits, which give an opaque
    // colour, or eight, with alpha first: #80ff0000 is red at alpha 128. The three-digit form #f00
    // is refused although QColor itself would parse it, and so are nine digits, non-hex letters
    // and empty text.
    const ColourTextCase cases[] = {
        {QColor(Qt::darkCyan), "darkCyan"},
        {QColor(Qt::darkCyan), "DARKCYAN"},
        {QColor(Qt::darkCyan), "dArKcYaN"},
        {QColor(Qt::lightGray), "lightGray"},
        {QColor(Qt::white), "White"},
        {QColor(255, 0, 0, 128), "#80ff0000"},
        {QColor(0, 255, 0), "#00ff00"},
        // Seven letters: a toolkit name outside the table.
        {QColor(135, 206, 235), "skyblue"},
        {QColor(), "#f00"},
        {QColor(), ""},
        {QColor(), "#zzzzzz"},
        {QColor(), "#80ff00001"},
        // A toolkit name of another length is not taken.
        {QColor(), "yellowgreen"},
        {QColor(), "pink"},
    };
    for (const ColourTextCase& c : cases)
    {
        const QColor got = iniColorFromText(QString::fromLatin1(c.pcText));
        // Validity is compared on its own because an invalid QColor still returns an rgba() value,
        // that of opaque black. Comparing rgba() alone could not tell a refused text from black.
        EXPECT_EQ(got.isValid(), c.colour.isValid()) << c.pcText;
        if (c.colour.isValid())
        {
            EXPECT_EQ(got.rgba(), c.colour.rgba()) << c.pcText;
        }
    }
}

TEST(ExoColorText, EveryColourReadsBackAsWritten)
{
    // The reader cuts at '%' and drops blanks, as the INI reader does.
    for (int i = 0; i < 500; ++i)
    {
        // The multipliers are odd, so each channel takes all 256 values within the first 256
        // steps, and each runs in a different order. For i = 1 the channels are 37, 91, 13 and
        // alpha 53, written as #35255b0d. For i = 0 the colour is fully transparent black, which
        // must not lose its alpha.
        const QColor colour((i * 37) % 256, (i * 91) % 256, (i * 13) % 256, (i * 53) % 256);
        QString text = iniColorText(colour);
        // A colour written by name has no '%', so its whole text is kept. For the hex form the cut
        // drops the note, and removing blanks drops the padding in front of it.
        text = text.left(text.indexOf('%') < 0 ? text.size() : text.indexOf('%')).remove(' ');
        EXPECT_EQ(iniColorFromText(text).rgba(), colour.rgba()) << text.toStdString();
    }
}

// Gives each test its own temporary folder as the configuration path, so exo.ini and the default
// map folders stay away from real settings. The order of the two members matters: config is built
// from dir.path(), and on destruction it goes before the folder is deleted.
class ExoSonarSettingsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScopedConfigPath config{(dir.path() + "/").toStdString()};

    // Puts the text into exo.ini and parses it through the bare file name, which is found by way
    // of the configuration path set above. The caller owns the returned list and releases it with
    // TovixAlgCoreConfigFree.
    tTovixAlgCoreConfig* load(const QString& text)
    {
        writeFileBytes((dir.path() + "/exo.ini").toStdString(), text.toStdString());
        return TovixAlgCoreConfigLoad("exo.ini");
    }

    static QString lineOf(const QString& text, const QString& start)
    {
        for (const QString& line : text.split("\r\n"))
            if (line.startsWith(start))
                return line;
        return QString();
    }
};

TEST_F(ExoSonarSettingsTest, DefaultsWithoutFile)
{
    TovixExoSonarSettings op;
    TovixExoSonarSimulatorSettings sim;
    // A null list stands for a missing file. The read functions must accept it and still leave the
    // settings at their defaults.
    exoReadSonarSettings(&op, nullptr);
    exoReadSonarSimulatorSettings(&sim, nullptr);
    EXPECT_EQ(op.DesiredFps, 1);
    EXPECT_EQ(sim.DesiredFps, 1);
    EXPECT_FLOAT_EQ(op.VerticalPos, 300.0f);
    EXPECT_EQ(op.GlobalPPIIntensityTotalMax, 100000);
    EXPECT_DOUBLE_EQ(op.PPIGeneralLatitude, 43.323293);
    EXPECT_DOUBLE_EQ(sim.PPIGeneralLongitude, 5.122765);
    EXPECT_EQ(op.PPISimLabelBackgroundColor.rgba(), QColor(255, 255, 255, 200).rgba());
    EXPECT_EQ(sim.PPISimTargetPathsColor.rgba(), QColor(0, 191, 255).rgba());
    EXPECT_EQ(op.PredictorAzimuthStart, -180);
    EXPECT_FLOAT_EQ(op.PredictorTimeDisplayTimeStamps, -10.0f);
    EXPECT_DOUBLE_EQ(op.dMapRotationApplied, 0.0);
    EXPECT_DOUBLE_EQ(sim.dMapRotationApplied, 0.0);
    EXPECT_FALSE(sim.bShowMap);
    EXPECT_TRUE(op.startTilesCopied.isEmpty());
    // The map folders lie below the configuration folder, never at the root.
    EXPECT_EQ(op.MapOfflineDirectory, QDir(dir.path()).filePath("TovixMapOffline"));
    EXPECT_EQ(sim.MapCacheDirectory, QDir(dir.path()).filePath("TovixMapTileCache"));
}

TEST_F(ExoSonarSettingsTest, GoldenLines)
{
    TovixExoSonarSettings op;
    TovixExoSonarSimulatorSettings sim;
    // The default folders depend on the temporary path, which differs from run to run, so fixed
    // ones are set before the text is compared.
    op.MapOfflineDirectory = "/maps/offline";
    sim.MapCacheDirectory = "/maps/cache";
    const QString t = exoSonarSettingsText(op);
    const QString u = exoSonarSimulatorSettingsText(sim);
    // These lines pin the text character by character, including column padding, tabs, quotes and
    // trailing notes. The checks append a line end, so extra text after a value fails as well. The
    // latitude default 43.323293 appears as 43.3233, since six significant digits are written.
    const char* const lines[] = {
        "   SonarOperator DesiredFps                              = 1",
        "      SonarOperator Global PPI Auto Intensity Scale      = true",
        "      SonarOperator Global PPI Initial Intensity Max     = 25000",
        "      SonarOperator Map Offline Directory                = \"/maps/offline\"",
        "      SonarOperator Map Cache Size                       = 1000\t\t %Number of tiles in the cache",
        "      SonarOperator Map Use High Dpi Maps                = false\t\t %Use higher resolution if available",
        "      SonarOperator PPI Sim Label Background Color       = #c8ffffff   % Note: Colors in argb",
        "      SonarOperator PPI Sim Labels Text Color            = black",
        "      SonarOperator PPI General Latitude                 = 43.3233",
        "      SonarOperator PPI Show Detection Marker         = false",
        "      SonarOperator MultiPPI Detection Markers Width  = 10",
        "      SonarOperator Predictor Time Display TimeStamps    = -10",
    };
    for (const char* pc : lines)
        EXPECT_TRUE(t.contains(QString::fromLatin1(pc) + "\r\n")) << pc;
    // The tile host entry is a single line split over two adjacent literals, which the compiler
    // joins.
    const char* const simLines[] = {
        "   SonarSimulator DesiredFps                             = 1",
        "      SonarSimulator Map Cache Directory                 = \"/maps/cache\"",
        "      SonarSimulator Map Tile Host                       = \"\"\t\t %File or loopback address only; "
        "empty: the offline directory",
        "      SonarSimulator PPI Sim Target Paths Color          = #ff00bfff   % Note: Colors in argb",
        "      SonarSimulator Tracking PPI Show Target Marker     = false",
        "      SonarSimulator PPI Detection Markers Heigth        = 10",
    };
    for (const char* pc : simLines)
        EXPECT_TRUE(u.contains(QString::fromLatin1(pc) + "\r\n")) << pc;
    // Sections in their order; keys without a written line stay out.
    const char* const order[] = {"Sonar operator global parameters", "Sonar operator PPI plots parameters",
                                 "% --- Global", "Map Offline Directory", "% --- Tracking specific parameters",
                                 "% --- Detection specific parameters", "% --- Single PPI plot",
                                 "% --- Simulation specific parameters", "% --- Multi PPI plot",
                                 "% --- Predictor plot", "Predictor Time Display TimeStamps"};
    // Starting at -1 makes the first search begin at position 0. Each later search begins just
    // after the previous hit, so a heading that is missing or too early yields -1 and fails the
    // comparison.
    int at = -1;
    for (const char* pc : order)
    {
        const int i = t.indexOf(QString::fromLatin1(pc), at + 1);
        EXPECT_GT(i, at) << pc;
        at = i;
    }
    // The extents can be read from a file but are not written, so their keys must not appear in
    // the output.
    EXPECT_FALSE(t.contains("VerticalPos"));
    EXPECT_FALSE(u.contains("Horizontal"));
    // Equal counts mean that each line feed is part of a CR LF pair.
    EXPECT_EQ(t.count("\r\n"), t.count('\n'));
}

// Every keyed field (also those once written under a key never read back)
// survives write -> read, and the second write gives the same text.
TEST_F(ExoSonarSettingsTest, WriteReadWrite)
{
    TovixExoSonarSettings op;
    TovixExoSonarSimulatorSettings sim;
    // Keyed by field name, these give the text and colour fields values that survive parsing. They
    // cover a folder with a blank, a loopback address, a colour with alpha, a named colour and an
    // opaque hex colour.
    const std::map<std::string, std::string> texts = {
        {"MapOfflineDirectory", "/data/tiles offline"},
        {"MapCacheDirectory", "/data/cache"},
        {"MapTileHost", "http://127.0.0.1:8080/tiles/"},
        {"PPISimLabelsTextColor", "#40102030"},
        {"PPISimLabelsBoxColor", "darkMagenta"},
        {"MultiPPISimHeadingVelColor", "#ff0a0b0c"},
    };
    // The settings of each window are spread over a common table and one of its own, so both have
    // to be walked to reach all keyed fields.
    for (const tTovixAlgCoreParamTable* p : {exoSonarCommonTable(&op), exoSonarSettingsTable()})
        setParamTestValues(p, &op, 1.0f, 1, {}, texts);
    for (const tTovixAlgCoreParamTable* p : {exoSonarCommonTable(&sim), exoSonarSimulatorSettingsTable()})
        setParamTestValues(p, &sim, 1.0f, 1, {}, texts);
    // Both windows share one file. The SonarOperator and SonarSimulator prefixes keep equal key
    // names apart.
    const QString text = exoSonarSettingsText(op) + exoSonarSimulatorSettingsText(sim);

    tTovixAlgCoreConfig* psList = load(text);
    ASSERT_NE(psList, nullptr);
    TovixExoSonarSettings op2;
    TovixExoSonarSimulatorSettings sim2;
    exoReadSonarSettings(&op2, psList);
    exoReadSonarSimulatorSettings(&sim2, psList);
    // The list is released before the values are compared, so the settings read from it must not
    // point into it.
    TovixAlgCoreConfigFree(psList);

    // The extents are never written: they come back as defaults.
    op.VerticalPos = op.VerticalNeg = op.HorizontalPos = op.HorizontalNeg = 300.0f;
    sim.VerticalPos = sim.VerticalNeg = sim.HorizontalPos = sim.HorizontalNeg = 300.0f;
    for (const tTovixAlgCoreParamTable* p : {exoSonarCommonTable(&op), exoSonarSettingsTable()})
        EXPECT_EQ(paramDifferences(p, &op, &op2, 1.0f, 1).join("\n").toStdString(), "");
    for (const tTovixAlgCoreParamTable* p : {exoSonarCommonTable(&sim), exoSonarSimulatorSettingsTable()})
        EXPECT_EQ(paramDifferences(p, &sim, &sim2, 1.0f, 1).join("\n").toStdString(), "");
    // Every keyed field is in one of the two tables.
    EXPECT_EQ(paramElementCount(exoSonarCommonTable(&op), &op) + paramElementCount(exoSonarSettingsTable(), &op), 85);
    EXPECT_EQ(paramElementCount(exoSonarCommonTable(&sim), &sim) +
                  paramElementCount(exoSonarSimulatorSettingsTable(), &sim),
              47);
    EXPECT_EQ(sim2.MapTileHost, "http://127.0.0.1:8080/tiles/");
    // The text #40102030 has alpha first, whereas the QColor constructor takes it last.
    EXPECT_EQ(op2.PPISimLabelsTextColor.rgba(), QColor(0x10, 0x20, 0x30, 0x40).rgba());
    EXPECT_EQ(op2.MapOfflineDirectory, "/data/tiles offline");
    // Comparing the whole text also covers key order, notes and formatting, which the field
    // comparison does not see.
    EXPECT_EQ((exoSonarSettingsText(op2) + exoSonarSimulatorSettingsText(sim2)).toStdString(), text.toStdString());
}

TEST_F(ExoSonarSettingsTest, ReadsBothSpellingsOfRenamedKeys)
{
    // A file of the older form (the keys as once read), and one with both.
    tTovixAlgCoreConfig* psList = load("SonarOperator UseHighDpiMaps = true\r\n"
                                       "SonarOperator fPredictorTimeDisplayTimeStamps = -4\r\n"
                                       "SonarSimulator PPIDetMarkersWidth = 7\r\n"
                                       "SonarSimulator PPIDetectionMarkersWidth = 9\r\n"
                                       "SonarOperator VerticalPos = 120\r\n"
                                       "SonarSimulator DesiredFps = 12\r\n"
                                       "SonarOperator PPISimHeadingLongColor = #f00\r\n");
    ASSERT_NE(psList, nullptr);
    TovixExoSonarSettings op;
    TovixExoSonarSimulatorSettings sim;
    exoReadSonarSettings(&op, psList);
    exoReadSonarSimulatorSettings(&sim, psList);
    TovixAlgCoreConfigFree(psList);
    EXPECT_TRUE(op.UseHighDpiMaps);
    EXPECT_FLOAT_EQ(op.PredictorTimeDisplayTimeStamps, -4.0f);
    // Both spellings are in the file, with 7 and 9. The value under PPIDetectionMarkersWidth is
    // the one that has to win.
    EXPECT_EQ(sim.PPIDetMarkersWidth, 9);
    // An extent entered in the file is honoured, although the writer would not put it back.
    EXPECT_FLOAT_EQ(op.VerticalPos, 120.0f);
    // The simulator's rate is its own.
    EXPECT_EQ(sim.DesiredFps, 12);
    // The file sets the rate for the simulator only, so the operator keeps its default.
    EXPECT_EQ(op.DesiredFps, 1);
    // An unusable colour text gives the invalid colour, as the display gets it.
    EXPECT_FALSE(op.PPISimHeadingLongColor.isValid());
}

// Free text cannot end the value, add a key or cut the line.
TEST_F(ExoSonarSettingsTest, HostileFolderNames)
{
    // The cases try a line break, a closing quote before the break, a comment sign and a lone line
    // feed. The last stays on one line and mixes special characters, so its exact result can be
    // checked.
    const char* const hostile[] = {
        "/x\r\nSonarOperator DesiredFps = 99",
        "/x\"\r\nSonarOperator DesiredFps = 99\r\n\"",
        "/x%; SonarOperator DesiredFps = 99",
        "/x\nSonarOperator DesiredFps = 99",
        "/a;b \"c\" %d",
    };
    for (const char* pc : hostile)
    {
        TovixExoSonarSettings op;
        op.MapCacheDirectory = QString::fromLatin1(pc);
        // The capture has to exist before the text is written, because the messages checked below
        // come from that step.
        MessageCapture messages;
        const QString text = exoSonarSettingsText(op);
        int keyLines = 0;
        // Only a line that begins with the key counts. Injected text that stays inside the folder
        // value is harmless here, while a real extra line would raise the count to 2.
        for (const QString& line : text.split("\r\n"))
            keyLines += line.trimmed().startsWith("SonarOperator DesiredFps") ? 1 : 0;
        EXPECT_EQ(keyLines, 1) << pc;
        EXPECT_EQ(text.count('\n'), text.count("\r\n")) << pc;
        tTovixAlgCoreConfig* psList = load(text);
        TovixExoSonarSettings back;
        exoReadSonarSettings(&back, psList);
        TovixAlgCoreConfigFree(psList);
        // A value of 99 would mean that the injected key had been read as a setting.
        EXPECT_EQ(back.DesiredFps, 1) << pc;
        EXPECT_FALSE(back.MapCacheDirectory.contains('\n') || back.MapCacheDirectory.contains('"') ||
                     back.MapCacheDirectory.contains('%'))
            << pc;
        EXPECT_TRUE(back.MapCacheDirectory.startsWith("/")) << pc;
        // The writer says what it changed.
        EXPECT_GT(messages.entries().size(), 0u) << pc;
        if (QString::fromLatin1(pc).startsWith("/a;b"))
        {
            // Both quotes and the percent sign each become an underscore, while the semicolon and
            // the blanks are kept.
            EXPECT_EQ(back.MapCacheDirectory.toStdString(), "/a;b _c_ _d");
        }
        // The next line is still read.
        EXPECT_DOUBLE_EQ(back.MapCacheSize, 1000.0) << pc;
    }
}

}  // namespace
