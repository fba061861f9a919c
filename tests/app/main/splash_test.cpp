// The splash window as a user meets it: its size while messages arrive, and
// the compiled-in pictures.

#include "app/main/splash.h"
#include "app/tabs/message_tab.h"
#include "core/runtime/message.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace app_main_splash_test {

namespace {

// One tick of the message tab's timer, then the layout passes the toolkit
// runs before the next tick.
void refreshAndSettle()
{
    refreshCurrentMessageTab();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

// The message view sizes itself to its contents and stretches its last
// column; the two must not feed each other.  The view's size hint does not
// follow the window's width, and with messages arriving the window keeps
// its size over 100 refreshes.  (The window is widened first, so that the
// check does not depend on how wide earlier messages of the process made it.)
TEST(Splash, SizeIsStableOverHundredRefreshes)
{
    TovixGuiPcSplash splash;
    for (int i = 0; i < 5; ++i)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "S1 a start-up message of some length, number %d", i);
    splash.showSplash(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    refreshAndSettle();
    QTreeWidget* view = splash.messageTab()->view();
    const int hint = view->sizeHint().width();
    splash.resize(splash.width() + 300, splash.height());
    refreshAndSettle();
    EXPECT_EQ(view->sizeHint().width(), hint);

    const QSize start = splash.size();
    QSize largest = start;
    for (int i = 0; i < 100; ++i)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "S1 refresh %d", i);
        refreshAndSettle();
        largest = largest.expandedTo(splash.size());
    }
    EXPECT_EQ(largest, start);
    splash.hideSplash();
    setCurrentMessageTab(nullptr);
}

// Both pictures are compiled in: the splash shows the product picture, the
// main window's logo the emblem.
TEST(Splash, PicturesAreCompiledIn)
{
    EXPECT_FALSE(QPixmap(TovixGuiPcLogo::productPicture()).isNull());
    EXPECT_FALSE(QPixmap(TovixGuiPcLogo::makerPicture()).isNull());

    TovixGuiPcSplash splash;
    QPixmap shown;
    for (const QLabel* label : splash.findChildren<QLabel*>())
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            shown = label->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), 210);
    EXPECT_EQ(splash.label()->text(), "Starting ToVIX...");

    TovixGuiPcLogo logo("Logo", 200);
    const QLabel* picture = logo.findChild<QLabel*>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).width(), 140);  // 0.7 of the box width
}

}  // namespace app_main_splash_test
