#include "app/tabs/message_tab.h"
#include "core/runtime/message.h"
#include "core/runtime/message_list.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace app_tabs_message_tab_test {

namespace {

// Rows of the view as "type|text", and their colours.
QStringList rows(const MessageTab& tab)
{
    QStringList out;
    for (int i = 0; i < tab.view()->topLevelItemCount(); ++i)
    {
        const QTreeWidgetItem* item = tab.view()->topLevelItem(i);
        out << item->text(2) + "|" + item->text(3);
    }
    return out;
}

// Rows whose text starts with the test's marker (the list holds earlier
// messages of the process too).
QStringList marked(const MessageTab& tab, const QString& marker)
{
    QStringList out;
    for (const QString& r : rows(tab))
        if (r.section('|', 1).startsWith(marker))
            out << r;
    return out;
}

class MessageTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process-wide list keeps the messages of earlier tests and of
        // earlier repetitions of this one: each run marks its own.
        static int runs = 0;
        run = QString("R%1 ").arg(++runs);
        tab = std::make_unique<MessageTab>(nullptr, nullptr);
        setCurrentMessageTab(tab.get());
        tab->showAllMessages();  // everything stored so far
    }
    void TearDown() override { tab.reset(); }
    void log(const char* text, int level) { TovixAlgCoreMessage((run + text).toUtf8().constData(), level); }
    QString row(const char* type, const char* text) const { return QString(type) + "|" + run + text; }
    QStringList marked(const MessageTab& t, const char* marker) const
    {
        return app_tabs_message_tab_test::marked(t, run + marker);
    }
    std::unique_ptr<MessageTab> tab;
    QString run;
};

} // namespace

TEST_F(MessageTabTest, LevelsFiltersAndColours)
{
    log("T1 debug", TOVIX_MESSAGE_DEBUG);
    log("T1 info", TOVIX_MESSAGE_INFO);
    log("T1 warning", TOVIX_MESSAGE_WARNING);
    log("T1 error", TOVIX_MESSAGE_ERROR);
    log("T1 odd level", 7);
    tab->showNewMessages();
    EXPECT_EQ(marked(*tab, "T1"), (QStringList{row("Info", "T1 info"), row("Warning", "T1 warning"),
                                               row("Error", "T1 error"), row("Error", "T1 odd level")}));

    // Colours of all four cells.
    for (int i = 0; i < tab->view()->topLevelItemCount(); ++i)
    {
        const QTreeWidgetItem* item = tab->view()->topLevelItem(i);
        QString expected;
        if (item->text(3) == run + "T1 warning")
            expected = "#806000";
        else if (item->text(3) == run + "T1 error")
            expected = "#a00000";
        else if (!item->text(3).startsWith(run + "T1"))
            continue;
        for (int c = 0; c < 4; ++c)
        {
            if (expected.isEmpty())
                EXPECT_EQ(item->foreground(c).style(), Qt::NoBrush) << item->text(3).toStdString();
            else
                EXPECT_EQ(item->foreground(c).color().name(), expected) << item->text(3).toStdString();
        }
    }

    // Debug on: rebuilt in list order with the debug message in place.
    tab->debugBox()->setChecked(true);
    EXPECT_EQ(marked(*tab, "T1"),
              (QStringList{row("Debug", "T1 debug"), row("Info", "T1 info"), row("Warning", "T1 warning"),
                           row("Error", "T1 error"), row("Error", "T1 odd level")}));
    tab->debugBox()->setChecked(false);
    tab->infosBox()->setChecked(false);
    tab->warningsBox()->setChecked(false);
    EXPECT_EQ(marked(*tab, "T1"), (QStringList{row("Error", "T1 error"), row("Error", "T1 odd level")}));
    EXPECT_FALSE(tab->errorsBox()->isVisibleTo(tab.get()));
}

TEST_F(MessageTabTest, ClearKeepsPositionAndFilterChangeRestores)
{
    log("T2 before", TOVIX_MESSAGE_INFO);
    tab->showNewMessages();
    tab->clearMessageTab();
    EXPECT_EQ(tab->view()->topLevelItemCount(), 0);
    log("T2 after", TOVIX_MESSAGE_INFO);
    tab->showNewMessages();
    EXPECT_EQ(rows(*tab), QStringList{row("Info", "T2 after")});
    tab->warningsBox()->setChecked(false);  // rebuild from the whole list
    EXPECT_EQ(marked(*tab, "T2"), (QStringList{row("Info", "T2 before"), row("Info", "T2 after")}));
}

TEST_F(MessageTabTest, ErrorsRequestTheSwitch)
{
    QSignalSpy spy(tab.get(), &MessageTab::requestSwitchToMessageTab);
    log("T3 info", TOVIX_MESSAGE_INFO);
    tab->showNewMessages();
    EXPECT_EQ(spy.count(), 0);
    log("T3 error a", TOVIX_MESSAGE_ERROR);
    log("T3 error b", TOVIX_MESSAGE_ERROR);
    tab->showNewMessages();
    EXPECT_EQ(spy.count(), 2);
    showMessageImmediately((run + "T3 error now").toUtf8().constData(), 3);  // at once, without a tick
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(marked(*tab, "T3").last(), row("Error", "T3 error now"));
}

TEST_F(MessageTabTest, RowsGoToTheCurrentTabAndSurviveItsDeletion)
{
    MessageTab other(nullptr, nullptr);
    other.showAllMessages();
    setCurrentMessageTab(&other);
    log("T4 to other", TOVIX_MESSAGE_INFO);
    tab->showNewMessages();  // called on the old tab, lands in the current one
    EXPECT_TRUE(marked(*tab, "T4").isEmpty());
    EXPECT_EQ(marked(other, "T4"), QStringList{row("Info", "T4 to other")});
    setCurrentMessageTab(tab.get());
    tab.reset();
    EXPECT_EQ(currentMessageTab, nullptr);
    showMessageImmediately((run + "T4 stored without tab").toUtf8().constData(), 1);  // no crash; still stored
    bool found = false;
    for (TovixMessage* m = messageListHead(); m; m = m->next.load())
        found = found || m->text == run + "T4 stored without tab";
    EXPECT_TRUE(found);
}

// Two tabs whose timers both run (the splash window's and the main
// window's, while the splash is still shown): each message appears once in
// the current tab, whichever tab's tick or rebuild comes first.
TEST_F(MessageTabTest, TwoRunningTabsShowEachMessageOnce)
{
    MessageTab mainTab(nullptr, nullptr);
    tab->showAllMessages();
    setCurrentMessageTab(&mainTab);
    mainTab.showAllMessages();
    log("T6 first", TOVIX_MESSAGE_INFO);
    log("T6 second", TOVIX_MESSAGE_WARNING);
    tab->showNewMessages();  // the splash tab's tick
    mainTab.showNewMessages();
    tab->showNewMessages();
    EXPECT_EQ(marked(mainTab, "T6"), (QStringList{row("Info", "T6 first"), row("Warning", "T6 second")}));
    log("T6 third", TOVIX_MESSAGE_INFO);
    mainTab.showNewMessages();
    tab->showNewMessages();
    tab->showAllMessages();  // a filter change on the splash tab
    EXPECT_EQ(marked(mainTab, "T6"),
              (QStringList{row("Info", "T6 first"), row("Warning", "T6 second"), row("Info", "T6 third")}));
    setCurrentMessageTab(tab.get());
}

TEST_F(MessageTabTest, AutoRefreshTimer)
{
    EXPECT_FALSE(tab->isAutoRefreshOn());
    tab->show();
    tab->setAutoRefresh(true);
    EXPECT_TRUE(tab->isAutoRefreshOn());
    log("T5 by timer", TOVIX_MESSAGE_INFO);
    QTRY_COMPARE_WITH_TIMEOUT(marked(*tab, "T5").size(), 1, 3000);
    tab->setAutoRefresh(false);
    EXPECT_FALSE(tab->isAutoRefreshOn());
}

namespace {

// One refresh as the 250 ms timer does it, followed by the layout passes the
// toolkit runs before the next tick.
void refreshAndSettle(MessageTab* pTab)
{
    pTab->showNewMessages();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

// The view sizes itself to its contents; the stretched last column must not
// feed the window's width back into that size: the view's size hint does not
// follow the window's width, and the page of a tab widget in a main window
// keeps its width over 100 refreshes while messages keep arriving.
TEST_F(MessageTabTest, PageWidthIsStableOverHundredRefreshes)
{
    // As in the main window: the page of a tab widget in a main window.
    QMainWindow window;
    auto* tabs = new QTabWidget(&window);
    window.setCentralWidget(tabs);
    auto* page = new MessageTab(nullptr, nullptr);
    tabs->addTab(page, "Messages");
    setCurrentMessageTab(page);
    for (int i = 0; i < 5; ++i)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "T6 a message of some length, number %d", i);
    page->showAllMessages();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    refreshAndSettle(page);
    const int hint = page->view()->sizeHint().width();
    window.resize(window.width() + 300, window.height());
    refreshAndSettle(page);
    EXPECT_EQ(page->view()->sizeHint().width(), hint);

    const int startWidth = window.width();
    int widest = startWidth;
    for (int i = 0; i < 100; ++i)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "T6 refresh %d", i);
        refreshAndSettle(page);
        widest = std::max(widest, window.width());
    }
    EXPECT_EQ(widest, startWidth);
    setCurrentMessageTab(tab.get());
}

}  // namespace app_tabs_message_tab_test
