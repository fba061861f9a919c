// The user window control tab's exo.ini text while displays whose
// preferences pages show web pages (the cardio window's information page, the
// Parkinson window's task view) are switched on: in the web-page program,
// whose sanitizer rules know the web engine's page loads.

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

}  // namespace exo_web_exo_gui_pages_test

