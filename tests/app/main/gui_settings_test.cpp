/*
 * Checks how TovixGuiSettings reads gui.ini, spreads the values and writes them back as text. The
 * usual path is to write a gui.ini into a temporary folder, construct a settings object, which
 * reads the file and fills the global tovixGuiLayout, then compare members or feed
 * generateIniText() to a second object. Because the layout is one global shared by the settings
 * objects, its values have to be copied before another object is constructed. The fixture
 * redirects the configuration path and APPDATA for each test and resets the shared state
 * afterwards. The last test stands apart and covers the text variant helpers without a registry.
 */
#include "app/main/gui_settings.h"

#include "app/widgets/tovix_widget.h"
#include "core/runtime/param_table.h"
#include "ini/ini_registry.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace app_main_gui_settings_test {

namespace
{

// A configuration folder for gui.ini and an application-data folder for the
// user's main settings file, both empty at the start of every test.
class GuiSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        freeIniFileList(); // entries left by other tests of this program
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its two folders.
        ASSERT_TRUE(m_config.isValid());
        ASSERT_TRUE(m_appData.isValid());
        // QTemporaryDir::path() has no trailing slash, so it is added here, as the two write
        // helpers below add theirs.
        m_configPath.reset(new ScopedConfigPath((m_config.path() + "/").toStdString()));
        // qgetenv returns an empty array both for an unset and for an empty variable, so the flag
        // is needed to tell the two apart when restoring.
        m_hadAppData = qEnvironmentVariableIsSet("APPDATA");
        m_oldAppData = qgetenv("APPDATA");
        // The user's main.ini is looked up below APPDATA and overrides layout keys. Without this
        // redirection a file on the developer's own machine could change the expected layout
        // values.
        qputenv("APPDATA", m_appData.path().toUtf8());
    }
    void TearDown() override
    {
        if (m_hadAppData)
            qputenv("APPDATA", m_oldAppData);
        else
            qunsetenv("APPDATA");
        m_configPath.reset();
        freeIniFileList();
        // The info tab switch and the layout are global, so they outlive the settings object. A
        // test that reads bInfoTabEnabled = false would otherwise leave the tabs off for later
        // tests in the same process.
        TovixWidget::setInfoTabsEnabled(true);
        tovixGuiLayout.setDefaults();
    }
    // Call this before constructing the settings, since the file is read during construction.
    // Several tests call it again and count on the new text replacing the old one completely.
    void writeGuiIni(const std::string& text) { writeFileBytes((m_config.path() + "/gui.ini").toStdString(), text); }
    void writeUserMainIni(const std::string& text)
    {
        // The temporary folder starts empty, and mkpath creates both missing levels; writing the
        // file needs them in place.
        QDir(m_appData.path()).mkpath("ToVIX/config");
        writeFileBytes((m_appData.path() + "/ToVIX/config/main.ini").toStdString(), text);
    }

    QTemporaryDir m_config;
    QTemporaryDir m_appData;
    // Declared after the folders. Members are destroyed in reverse order, so this object goes
    // before the folder whose path it was given.
    std::unique_ptr<ScopedConfigPath> m_configPath;
    bool m_hadAppData = false;
    QByteArray m_oldAppData;
};

// A copy of the layout's values, detached from the global. It lets a test keep what the first
// settings object loaded while a second one overwrites tovixGuiLayout.
struct LayoutValues
{
    bool bEnableAnimation;
    int iAnimationDuration;
    bool bEnableAutoscale;
    float fGuiAutoscaleAdjust;
    float fGuiScaleFactorX;
    float fGuiScaleFactorY;
    float fZoomFactorInfoTab;
    QString qLayoutFileName;
    bool bShowDisabledAudioSources;
};

LayoutValues layoutValues()
{
    const TovixGuiLayoutSettings& l = tovixGuiLayout;
    // The values are matched to the fields by position. Swapping two neighbours of the same type,
    // such as the X and Y scale factors, would still compile, so keep this order equal to the
    // struct's.
    return {l.isAnimationEnabled(), l.animationDuration(), l.isAutoscaleEnabled(), l.autoscaleAdjust(),
            l.scaleFactorX(),       l.scaleFactorY(),      l.zoomFactorInfoTab(),  l.layoutFileName(),
            l.showDisabledAudioSources()};
}

// Compares member by member with EXPECT, so one run reports every member that differs. The list is
// kept by hand: a new setting is compared here only once it is added.
void expectSameSettings(const TovixGuiSettings& a, const TovixGuiSettings& b)
{
    EXPECT_EQ(a.iLayout, b.iLayout);
    EXPECT_EQ(a.iNumOfAdditionalPlotters, b.iNumOfAdditionalPlotters);
    EXPECT_EQ(a.bFadeInEnabled, b.bFadeInEnabled);
    EXPECT_EQ(a.iFadeInDuration, b.iFadeInDuration);
    EXPECT_EQ(a.bSplashScreenEnabled, b.bSplashScreenEnabled);
    EXPECT_EQ(a.bSplashScreenStartupActive, b.bSplashScreenStartupActive);
    EXPECT_EQ(a.bSplashScreenShutdownActive, b.bSplashScreenShutdownActive);
    EXPECT_EQ(a.bSplashScreenShutdownHaltOnErrors, b.bSplashScreenShutdownHaltOnErrors);
    EXPECT_EQ(a.bHideMainWindow, b.bHideMainWindow);
    EXPECT_EQ(a.iGlobalGainMax, b.iGlobalGainMax);
    EXPECT_EQ(a.iGlobalGainMin, b.iGlobalGainMin);
    EXPECT_EQ(a.bGlobalGainEnabled, b.bGlobalGainEnabled);
    EXPECT_EQ(a.bPlotterEnabled, b.bPlotterEnabled);
    EXPECT_EQ(a.bInfoTabEnabled, b.bInfoTabEnabled);
    EXPECT_EQ(a.bIniTabEnabled, b.bIniTabEnabled);
    EXPECT_EQ(a.bHtmlResultTabEnabled, b.bHtmlResultTabEnabled);
    EXPECT_EQ(a.bAboutTabEnabled, b.bAboutTabEnabled);
    EXPECT_EQ(a.bNewsTabEnabled, b.bNewsTabEnabled);
    EXPECT_EQ(a.bConsoleTabEnabled, b.bConsoleTabEnabled);
    EXPECT_EQ(a.qActiveVisuTabAtStartup, b.qActiveVisuTabAtStartup);
}

void expectSameLayout(const LayoutValues& a, const LayoutValues& b)
{
    EXPECT_EQ(a.bEnableAnimation, b.bEnableAnimation);
    EXPECT_EQ(a.iAnimationDuration, b.iAnimationDuration);
    EXPECT_EQ(a.bEnableAutoscale, b.bEnableAutoscale);
    // The floats are compared exactly, not within a tolerance. 0.875 has an exact binary form, but
    // 1.3, used for the zoom, has not, so the written text must carry enough digits to give the
    // same float again.
    EXPECT_EQ(a.fGuiAutoscaleAdjust, b.fGuiAutoscaleAdjust);
    EXPECT_EQ(a.fGuiScaleFactorX, b.fGuiScaleFactorX);
    EXPECT_EQ(a.fGuiScaleFactorY, b.fGuiScaleFactorY);
    EXPECT_EQ(a.fZoomFactorInfoTab, b.fZoomFactorInfoTab);
    EXPECT_EQ(a.qLayoutFileName, b.qLayoutFileName);
    EXPECT_EQ(a.bShowDisabledAudioSources, b.bShowDisabledAudioSources);
}

} // namespace

TEST_F(GuiSettingsTest, WithoutGuiIniEveryDefaultHolds)
{
    // No gui.ini has been written at this point, so construction finds the folder empty and has to
    // cope with a missing file.
    TovixGuiSettings settings;
    EXPECT_EQ(settings.iLayout, 0);
    EXPECT_TRUE(settings.bSplashScreenEnabled);
    EXPECT_TRUE(settings.bSplashScreenStartupActive);
    EXPECT_TRUE(settings.bSplashScreenShutdownActive);
    EXPECT_TRUE(settings.isInfoTabEnabled());
    EXPECT_TRUE(settings.isIniTabEnabled());
    EXPECT_TRUE(settings.bHtmlResultTabEnabled);
    EXPECT_TRUE(settings.isAboutTabEnabled());
    EXPECT_TRUE(settings.isNewsTabEnabled());
    EXPECT_TRUE(settings.isPlotterEnabled());
    EXPECT_FALSE(settings.isConsoleTabEnabled());
    EXPECT_EQ(settings.qActiveVisuTabAtStartup, "news");
    EXPECT_EQ(settings.startupTabIndex(), 4);
    EXPECT_EQ(settings.iGlobalGainMax, 60);
    EXPECT_EQ(settings.iGlobalGainMin, -60);
    EXPECT_EQ(settings.iFadeInDuration, 3000);
    EXPECT_EQ(settings.dAutoscaleFactor, 1.0);
    EXPECT_TRUE(tovixGuiLayout.isValid());
    EXPECT_EQ(tovixGuiLayout.contentMarginLeft(), 3);
    EXPECT_EQ(tovixGuiLayout.layoutSpacing(), 3);
    // With both scale factors at 1 these are the unscaled block sizes; the override test below
    // multiplies the same 90 and 38.
    EXPECT_EQ(TovixGuiSettings::overviewBlockWidth(), 90);
    EXPECT_EQ(TovixGuiSettings::overviewBlockHeight(), 38);
    EXPECT_EQ(TovixGuiSettings::heightInset(), 8);
    EXPECT_EQ(TovixGuiSettings::widthInset(), 10);
}

TEST_F(GuiSettingsTest, RegistersGuiIniAndInvalidatesTheLayoutWhenGone)
{
    {
        TovixGuiSettings settings;
        // SetUp emptied the list, so its head can only be the entry that the constructor above has
        // just registered.
        IniFileListEntry* pEntry = getIniFileList();
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->displayName, "GUI settings");
        EXPECT_EQ(pEntry->iniFileName, "gui.ini");
        EXPECT_EQ(pEntry->object, &settings);
        EXPECT_EQ(getIniFileText(pEntry), settings.generateIniText());
        // The entry points at the settings object, so it is dropped while that object still
        // exists. The closing brace then destroys the object, which is what marks the global
        // layout invalid.
        freeIniFileList();
    }
    EXPECT_FALSE(tovixGuiLayout.isValid());
}

TEST_F(GuiSettingsTest, StartPageIsStoredInLowerCase)
{
    struct Case
    {
        const char* pcValue;
        const char* pcStored;
        int iIndex;
    };
    // An empty value falls back to news. An unknown name is kept as text but opens index 0, the
    // same as plotter, which is why both the stored name and the index are checked.
    const Case cases[] = {
        {"Console", "console", 5}, {"", "news", 4}, {"ABOUT", "about", 6}, {"plotter", "plotter", 0},
        {"nowhere", "nowhere", 0},
        // Quoted, the blanks stay in the value: a page name has none, and
        // the name written back bare reads back the same.
        {"\"Con sole\"", "console", 5}, {"\"no where\"", "nowhere", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcValue);
        writeGuiIni(std::string("qActiveVisuTabAtStartup = ") + c.pcValue + "\r\n");
        std::string text;
        {
            // The inner scope ends this object before the file is rewritten, so the second read
            // starts from the text alone. For the quoted "Con sole", console is stored, written
            // without quotes and read back as console.
            TovixGuiSettings settings;
            EXPECT_EQ(settings.qActiveVisuTabAtStartup.toStdString(), c.pcStored);
            EXPECT_EQ(settings.startupTabIndex(), c.iIndex);
            text = settings.generateIniText().toStdString();
        }
        freeIniFileList();
        writeGuiIni(text);
        TovixGuiSettings again;
        EXPECT_EQ(again.qActiveVisuTabAtStartup.toStdString(), c.pcStored);
        freeIniFileList();
    }
}

TEST_F(GuiSettingsTest, UserMainSettingsOverrideLayoutKeysOfGuiIni)
{
    writeGuiIni("fGuiScaleFactorX = 1.2\r\nfGuiScaleFactorY = 1.25\r\niLayout = 2\r\n");
    writeUserMainIni("fGuiScaleFactorX = 1.5\r\niLayout = 1\r\n");
    TovixGuiSettings settings;
    // The override works key by key: X is in both files and the user's 1.5 wins over 1.2, while Y
    // is only in gui.ini and keeps its 1.25.
    EXPECT_FLOAT_EQ(tovixGuiLayout.scaleFactorX(), 1.5f);
    EXPECT_FLOAT_EQ(tovixGuiLayout.scaleFactorY(), 1.25f);
    EXPECT_EQ(settings.iLayout, 2) << "only layout keys come from the user's file";
    // The width follows the X factor: 90 * 1.5 = 135. Had gui.ini's 1.2 been used, it would be
    // 108.
    EXPECT_EQ(TovixGuiSettings::overviewBlockWidth(), 135);
    EXPECT_EQ(TovixGuiSettings::overviewBlockWidthNarrow(), 120);
    EXPECT_EQ(TovixGuiSettings::overviewBlockHeight(), 47); // 38 * 1.25 = 47.5, truncated
    EXPECT_EQ(TovixGuiSettings::userMainSettingsFile(), m_appData.path() + "/ToVIX/config/main.ini");
}

TEST_F(GuiSettingsTest, InfoTabSwitchReachesTheWidgets)
{
    writeGuiIni("bInfoTabEnabled = false\r\n");
    TovixGuiSettings settings;
    EXPECT_FALSE(settings.isInfoTabEnabled());
    // The widgets take the switch from a static of TovixWidget, not from the settings object, so
    // construction alone has to pass it on.
    EXPECT_FALSE(TovixWidget::infoTabsEnabled());
}

TEST_F(GuiSettingsTest, WrittenTextReadsBackIntoAFreshObject)
{
    // Every key away from its default, so a key that is not written or not
    // read shows up.
    writeGuiIni("bFadeInEnabled = true\r\n"
                "iFadeInDuration = 1234\r\n"
                "bSplashScreenEnabled = false\r\n"
                "bSplashScreenStartupActive = false\r\n"
                "bSplashScreenShutdownActive = false\r\n"
                "bSplashScreenShutdownHaltOnErrors = false\r\n"
                "bHideMainWindow = true\r\n"
                "iLayout = 1\r\n"
                "bGlobalGainEnabled = true\r\n"
                "bPlotterEnabled = false\r\n"
                "bInfoTabEnabled = false\r\n"
                "bIniTabEnabled = false\r\n"
                "bHtmlResultTabEnabled = false\r\n"
                "bAboutTabEnabled = false\r\n"
                "bNewsTabEnabled = false\r\n"
                "bConsoleTabEnabled = true\r\n"
                "qActiveVisuTabAtStartup = Html\r\n"
                "iNumOfAdditionalPlotters = 3\r\n"
                "iGlobalGainMax = 24\r\n"
                "iGlobalGainMin = -36\r\n"
                "bEnableAnimation = true\r\n"
                "iAnimationDuration = 450\r\n"
                "bEnableAutoscale = false\r\n"
                "fGuiAutoscaleAdjust = 0.875\r\n"
                "fGuiScaleFactorX = 1.125\r\n"
                "fGuiScaleFactorY = 0.75\r\n"
                "fZoomFactorInfoTab = 1.3\r\n"
                "pcLayoutFileName = \"styles/dark blue.qss\"\r\n"
                "bShowDisabledAudioSources = false\r\n");
    // Two of the values above decide what is written at all: the gain limits appear only with
    // bGlobalGainEnabled true, and the scale factors keep their values only with bEnableAutoscale
    // false. Changing either would break the comparison below.
    TovixGuiSettings first;
    ASSERT_EQ(first.qActiveVisuTabAtStartup, "html");
    ASSERT_EQ(first.iGlobalGainMax, 24);
    ASSERT_EQ(tovixGuiLayout.layoutFileName(), "styles/dark blue.qss");
    // Both the copy and the text must be taken before the second object exists, because
    // constructing it loads tovixGuiLayout anew.
    const LayoutValues firstLayout = layoutValues();
    const QString qText = first.generateIniText();

    writeGuiIni(qText.toUtf8().toStdString());
    TovixGuiSettings second;
    expectSameSettings(first, second);
    expectSameLayout(firstLayout, layoutValues());
    // section() counts from 0, so starting at 7 leaves out the first seven lines of each text.
    EXPECT_EQ(second.generateIniText().section("\r\n", 7), qText.section("\r\n", 7)) << "same text after the header";
}

// Every key of both tables (the settings' own and the layout metrics'), each
// away from the value it had, written by the settings and read back into a
// fresh object.
TEST_F(GuiSettingsTest, EveryKeyOfBothTablesRoundTripsThroughTheWriterAndTheReader)
{
    const tTovixAlgCoreParamTable* psOwn = TovixGuiSettings::paramTable();
    const tTovixAlgCoreParamTable* psLayout = TovixGuiLayoutSettings::paramTable();
    std::unique_ptr<TovixGuiSettings> first(new TovixGuiSettings);
    // The start page is read in lower case; with autoscale the writer keeps
    // the scale factors at 1 (computed at every start).
    setParamTestValues(psOwn, first.get(), 1.0f, 1, {}, {{"qActiveVisuTabAtStartup", "console"}});
    // This has to follow the construction of the first object, which would otherwise load its own
    // layout values over the test values.
    setParamTestValues(psLayout, &tovixGuiLayout, 1.0f, 1, {{"bEnableAutoscale", 0}},
                       {{"pcLayoutFileName", "styles/dark blue.qss"}});
    ASSERT_TRUE(first->bGlobalGainEnabled) << "the global gain keys are written only when enabled";
    const QString qText = first->generateIniText();
    // A full copy of the global, since constructing the second object overwrites it. Comparing the
    // global with itself would never show a difference.
    const TovixGuiLayoutSettings written = tovixGuiLayout;
    writeGuiIni(qText.toUtf8().toStdString());

    // The first object stays alive beside this one because its members are the expected values for
    // the settings' own table.
    TovixGuiSettings second;
    QStringList differences = paramDifferences(psOwn, first.get(), &second, 1.0f, 1);
    differences += paramDifferences(psLayout, &written, &tovixGuiLayout, 1.0f, 1);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << qText.toStdString();
}

TEST_F(GuiSettingsTest, TextHasTheFileLayout)
{
    TovixGuiSettings settings;
    const QString qText = settings.generateIniText();
    EXPECT_TRUE(qText.startsWith("%" + QString(113, '-') + "\r\n"));
    EXPECT_TRUE(qText.contains("% ToVIX configuration file --- Settings of the graphical user interface (GUI)\r\n"));
    // Pins the last key of the file along with the blank line after it, so a key appended behind
    // it fails here.
    EXPECT_TRUE(qText.endsWith("iNumOfAdditionalPlotters = 0\r\n\r\n"));
    // Every CR LF contains one LF, so equal counts mean that no LF stands without its CR.
    EXPECT_EQ(qText.count("\n"), qText.count("\r\n")) << "CR LF on every line";
    const char* lines[] = {
        "\r\n\r\n%" /* banner: blank line, rule */,
        "% Fade-in effect\r\n",
        "bFadeInEnabled  = false\r\n",
        "iFadeInDuration = 3000\r\n",
        "bHideMainWindow  = false\r\n",
        "bSplashScreenEnabled              = true\r\n",
        "bSplashScreenShutdownHaltOnErrors = true\r\n",
        "iLayout             = 0\r\n\r\n",
        "% --- Enable animation (overwrite below scaling factors) \r\nbEnableAnimation    = false\r\n\r\n",
        "iAnimationDuration  = 300\r\n",
        "fGuiAutoscaleAdjust = 1\r\n",
        "fGuiScaleFactorX    = 1\r\nfGuiScaleFactorY    = 1\r\n\r\n",
        "fZoomFactorInfoTab  = 1\r\n",
        "pcLayoutFileName    = \"\"\r\n",
        "bShowDisabledAudioSources         = true\r\n",
        "bGlobalGainEnabled                = false\r\n",
        "bAboutTabEnabled                  = true\r\n\r\n",
        "% --- [\"plotter\"/\"info\"/\"ini\"/\"html\"/\"news\"/\"console\"/\"about\"]\r\n",
        "qActiveVisuTabAtStartup               = news\r\n",
        "% Additional plots\r\n",
    };
    // Each piece is searched for on its own. The padding before the equals sign and the line ends
    // inside a piece are part of the match, so realigning a column of keys fails here.
    for (const char* pcLine : lines)
        EXPECT_TRUE(qText.contains(QString::fromUtf8(pcLine))) << pcLine;
}

TEST_F(GuiSettingsTest, AutoscaledFactorsAreWrittenAsOneButTheZoomAsIs)
{
    writeGuiIni("bEnableAutoscale = true\r\nfGuiScaleFactorX = 1.4\r\n");
    TovixGuiSettings settings;
    // Setting the factors after loading stands for values computed at run time. They differ from
    // both the 1.4 in the file and the 1 expected in the text, so neither can be mistaken for the
    // other.
    tovixGuiLayout.setScaleFactorX(1.75f);
    tovixGuiLayout.setScaleFactorY(1.5f);
    tovixGuiLayout.setZoomFactorInfoTab(1.25f);
    const QString qText = settings.generateIniText();
    EXPECT_TRUE(qText.contains("fGuiScaleFactorX    = 1\r\nfGuiScaleFactorY    = 1\r\n"));
    EXPECT_TRUE(qText.contains("fZoomFactorInfoTab  = 1.25\r\n"));
}

TEST_F(GuiSettingsTest, GlobalGainSectionOnlyWhenEnabled)
{
    TovixGuiSettings settings;
    settings.iGlobalGainMax = 12;
    settings.iGlobalGainMin = -12;
    // The limits are already 12 and -12 in memory, but the switch is off, so the text leaves them
    // out and the reread below gets the defaults 60 and -60.
    QString qText = settings.generateIniText();
    EXPECT_FALSE(qText.contains("Global gain\r\n"));
    EXPECT_FALSE(qText.contains("iGlobalGainMax"));
    writeGuiIni(qText.toUtf8().toStdString());
    {
        TovixGuiSettings reread;
        EXPECT_EQ(reread.iGlobalGainMax, 60);
        EXPECT_EQ(reread.iGlobalGainMin, -60);
    }

    settings.bGlobalGainEnabled = true;
    qText = settings.generateIniText();
    EXPECT_TRUE(qText.contains("% Global gain\r\n"));
    // The unit follows the value as a comment on the same line. The reread below shows that the
    // reader stops before it and takes 12, not the whole rest of the line.
    EXPECT_TRUE(qText.contains("iGlobalGainMax = 12 % dB\r\niGlobalGainMin = -12 % dB\r\n"));
    writeGuiIni(qText.toUtf8().toStdString());
    TovixGuiSettings reread;
    EXPECT_EQ(reread.iGlobalGainMax, 12);
    EXPECT_EQ(reread.iGlobalGainMin, -12);
}

TEST_F(GuiSettingsTest, UnparsableValuesAreRefusedAndTheDefaultsStay)
{
    // A number or a boolean that the reader cannot take as a whole is
    // refused with an error that names it; the setting keeps its default.
    writeGuiIni("iFadeInDuration = fast\r\nfGuiScaleFactorX = wide\r\nbHideMainWindow = maybe\r\nbPlotterEnabled = yes\r\n");
    // Must exist before the settings object, since the refusals are reported while its constructor
    // reads the file.
    MessageCapture messages;
    TovixGuiSettings settings;
    // Saved now because the second object below reloads the shared layout; afterwards the value
    // left by the refused "wide" could no longer be seen.
    const float fScaleX = tovixGuiLayout.scaleFactorX();
    writeGuiIni("");
    TovixGuiSettings defaults;
    EXPECT_EQ(fScaleX, tovixGuiLayout.scaleFactorX());
    EXPECT_EQ(settings.iFadeInDuration, defaults.iFadeInDuration);
    EXPECT_EQ(settings.bHideMainWindow, defaults.bHideMainWindow);
    EXPECT_EQ(settings.bPlotterEnabled, defaults.bPlotterEnabled);
    // Two numbers, fast and wide, and two booleans, maybe and yes. The counts are needed beside
    // the values: bPlotterEnabled is true by default, so accepting yes would give the same setting
    // as refusing it.
    EXPECT_EQ(messages.count("Could not parse number!", TOVIX_MESSAGE_ERROR), 2) << messages.dump();
    EXPECT_EQ(messages.count("Could not parse boolean (true, false, 1 or 0)!", TOVIX_MESSAGE_ERROR), 2)
        << messages.dump();
    EXPECT_TRUE(messages.contains("Key iFadeInDuration in gui.ini: \"fast\" is refused, the value stays "))
        << messages.dump();
}

TEST(TextVariants, WithoutARegistryTextsStayUnchanged)
{
    // A precondition for the rest: with a registry in place the helpers could change the texts,
    // and the checks below would say nothing about the case without one.
    ASSERT_EQ(textVariantRegistry, nullptr);
    QPushButton button("Feedback cancellation");
    QLabel label("Microphones");
    setButtonTextVariant(&button, true);
    setButtonTextVariant2(&button, true);
    setLabelTextVariant(&label, true);
    EXPECT_EQ(button.text(), "Feedback cancellation");
    EXPECT_EQ(label.text(), "Microphones");
    // The setters above leave the old text alone, whereas the direct lookup answers with a null
    // result, not with the button's current text.
    EXPECT_TRUE(textVariant(nullptr, &button, false).isNull());
}

}  // namespace app_main_gui_settings_test
