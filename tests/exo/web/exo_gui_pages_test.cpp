// The user window control tab's exo.ini text while displays whose
// preferences pages show web pages (the cardio window's information page) are
// switched on: in the web-page program, whose sanitizer rules know the web
// engine's page loads (and GStreamer, which the video player's tab starts).

#include "exo/exo_gui_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

namespace exo_web_exo_gui_pages_test
{

using exo_gui_fixture::ExoGuiTest;

// The ME display's section comes from the display in the ME slot, between
// the Parkinson and the localisation sections, only while one is there; the
// cardio slot writes nothing.
TEST_F(ExoGuiTest, MeSlotTextJoinsTheFileWhileADisplayIsThere)
{
    struct SlotText final : TovixAlgstructConfigIni
    {
        QString generateIniText() const override { return QStringLiteral("   Me Marker = 1\r\n\r\n"); }
    } display;
    writeExoIni("ParkinsonEnabled = true\r\nMeEnabled = true\r\nMeLocalizationEnabled = true\r\n"
                "CardioEnabled = true\r\n");
    auto gui = make();
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4));
    const QString without = gui->generateIniTextAt(when);
    EXPECT_FALSE(without.contains("Me Marker"));
    auto** ppMe = static_cast<TovixAlgstructConfigIni**>(gui->exoSettings(9));
    auto** ppCardio = static_cast<TovixAlgstructConfigIni**>(gui->exoSettings(11));
    ASSERT_NE(ppMe, nullptr);
    ASSERT_NE(ppCardio, nullptr);
    EXPECT_EQ(*ppMe, nullptr);
    *ppMe = &display;
    *ppCardio = &display;
    const QString with = gui->generateIniTextAt(when);
    EXPECT_EQ(with.count("Me Marker"), 1);
    const int iMe = with.indexOf("   Me Marker = 1\r\n");
    EXPECT_GT(iMe, with.indexOf("Parkinson parameters"));
    EXPECT_LT(iMe, with.indexOf("Localization parameters"));
    EXPECT_EQ(QString(with).remove("   Me Marker = 1\r\n\r\n").toStdString(), without.toStdString());
    *ppMe = nullptr;
    *ppCardio = nullptr;
}

// Every kind switched on with values of their own: write, read, write.
TEST_F(ExoGuiTest, WriteReadWriteIdentical)
{
    QString ini = "LaunchFullScreenActive = false\r\nOpenDefaultModuleOnStartup = false\r\nDefaultModule = Tremor\r\n"
                  "pcLayoutFileName = \"/a b/exo.qss\"\r\nVidPlay Vidfile = \"/videos/road 1.mp4\"\r\n"
                  "Webpage ShowControls = false\r\nWebpage StartPage = \"/srv/a b.html\"\r\n"
                  "Webpage AllowedHosts = \"10.0.0.5, intranet.local\"\r\nLevelMeter DesiredFps = 7\r\nLevelMeter LevelFloor = -45.5\r\n"
                  "ICC PostprocGainCorrectionMax = 4.5\r\nMeLocalization q3DObjPath = \"/obj/coil.obj\"\r\n"
                  "Npuzzle sWebAddress = \"qrc:/res/game page.html\"\r\n"
                  "SonarOperator PPIGeneralLatitude = 12.5\r\nSonarSimulator PPISimLabelsBoxColor = #11223344\r\n";
    for (const char* pc : {"MedInt", "MedInt3D", "VidPlay", "Webpage", "LevelMeter", "ICC", "SonarOperator",
                           "SonarSimulator", "Parkinson", "Me", "MeLocalization", "Cardio", "Npuzzle", "Gps",
                           "Tremor"})
        ini += QString("%1Enabled = true\r\n").arg(pc);
    writeExoIni(ini);
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4));
    const QString first = make()->generateIniTextAt(when);
    EXPECT_TRUE(first.contains("   VidPlay Vidfile       = \"/videos/road 1.mp4\"\r\n"));
    EXPECT_TRUE(first.contains("   MeLocalization q3DObjPath        = \"/obj/coil.obj\"\r\n"));
    EXPECT_TRUE(first.contains("   Npuzzle sWebAddress              = \"qrc:/res/game page.html\"\r\n"))
        << first.toStdString();
    EXPECT_TRUE(first.contains("DefaultModule              = Tremor\r\n"));
    EXPECT_TRUE(first.contains("#11223344   % Note: Colors in argb"));
    for (const char* pc : {"Medical interface parameters", "Medical interface 3D parameters", "Npuzzle parameters",
                           "Tremor parameters", "Sonar operator global parameters", "Sonar simulator global parameters"})
        EXPECT_TRUE(first.contains(pc)) << pc;
    freeIniFileList();
    writeExoIni(first);
    const QString second = make()->generateIniTextAt(when);
    EXPECT_EQ(second.toStdString(), first.toStdString());
}

}  // namespace exo_web_exo_gui_pages_test

