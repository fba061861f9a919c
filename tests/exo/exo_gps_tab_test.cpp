// The GPS map window's preferences tab: information only, its page compiled
// in, nothing clipped; and the window's row in the display table.

#include "exo/exo_displays.h"
#include "exo/exo_gps.h"

#include "layout_checks.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBrowser>

namespace exo_gps_tab_test
{

TEST(ExoGpsTab, InformationOnlyWithItsPages)
{
    // The tab receives this float's address; the check for 0 further down shows that building the
    // page wrote nothing through it.
    float fValue = 0.0f;
    TabTovixExoGps tab(&fValue, nullptr);
    QGroupBox* pTracker = nullptr;
    QGroupBox* pInformation = nullptr;
    // findChildren searches the whole widget tree, so nesting does not matter; a changed title
    // leaves its pointer null and stops the test at the ASSERTs.
    for (QGroupBox* p : tab.findChildren<QGroupBox*>())
    {
        if (p->title() == QStringLiteral("GPS tracker"))
            pTracker = p;
        if (p->title() == QStringLiteral("Information"))
            pInformation = p;
    }
    ASSERT_NE(pTracker, nullptr);
    ASSERT_NE(pInformation, nullptr);
    // Equal minimum and maximum fix the width at 300 for every tab size.
    EXPECT_EQ(pTracker->minimumWidth(), 300);
    EXPECT_EQ(pTracker->maximumWidth(), 300);
    EXPECT_GE(pTracker->minimumHeight(), 200);
    QLabel* pNote = pTracker->findChild<QLabel*>();
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->text(),
              QStringLiteral("Currently the GPS module has no parameters that can be adjusted during run time."));
    EXPECT_TRUE(pNote->wordWrap());
    QTextBrowser* pBrowser = pInformation->findChild<QTextBrowser*>();
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(pBrowser->source(), QUrl(QStringLiteral("qrc:/res/gui_pc_exo_gps_info.html")));
    // source() gives only the address; text from the page shows that it was really loaded.
    EXPECT_TRUE(pBrowser->toPlainText().contains(QStringLiteral("Keep map centered to position")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/gui_pc_exo_gps_overview.html")));
    EXPECT_EQ(fValue, 0.0f);

    // The spy counts only what is emitted after its creation, so it comes before the slot call.
    QSignalSpy changed(&tab, SIGNAL(paramsChanged()));
    tab.slotParamsChanged();
    EXPECT_EQ(changed.count(), 1);

    // Joining the faults into one string makes a failure print them all, with the width telling
    // which size failed.
    for (const QSize& s : {QSize(800, 300), QSize(1200, 500)})
        EXPECT_EQ(layoutFaultsAt(&tab, s.width(), s.height()).join('\n').toStdString(), "") << s.width();
    tab.resize(900, 320);
    EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("exo_gps_tab.png"))));
}

// Kind 13 has its display and its preferences tab in the table, and no
// settings record.
TEST(ExoGpsTab, DisplayRow)
{
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_GPS);
    ASSERT_NE(psFactory, nullptr);
    EXPECT_STREQ(psFactory->pcPreferencesTitle, "GPS");
    // Both callbacks are checked for presence only; neither is called here.
    EXPECT_NE(psFactory->pfStarted, nullptr);
    EXPECT_NE(psFactory->pfStopped, nullptr);
    EXPECT_STREQ(exoKind(TOVIX_EXO_KIND_GPS)->pcTitle, "GPS");
    EXPECT_EQ(exoKind(TOVIX_EXO_KIND_GPS)->iMinWidth, 1080);
    EXPECT_EQ(exoKind(TOVIX_EXO_KIND_GPS)->iMinHeight, 720);
}

}  // namespace exo_gps_tab_test
