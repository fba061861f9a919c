// The cardio window's preferences page: its explanation group, the local
// information page (plug-ins off, no navigation away from the program's
// resources) and its layout.

#include "exo/exo_displays.h"
#include "exo/medical/exo_cardio.h"

#include "layout_checks.h"
#include "test_support_gui.h"

#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace exo_web_exo_cardio_tab_test {

namespace
{
// Upper limit in milliseconds, not a fixed delay: qWaitFor returns as soon as its condition holds,
// so the full minute passes only when no load finishes.
const int kCardioTabWaitMs = 60000;
}

TEST(ExoCardioTab, ExplainsAndShowsTheLocalInformationPage)
{
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_CARDIO);
    ASSERT_NE(psFactory, nullptr);
    EXPECT_STREQ(psFactory->pcPreferencesTitle, "HRV analysis");
    QWidget* pWidget = psFactory->pfPreferences(nullptr, nullptr);
    // The factory hands back a raw pointer. It gets an owner before the ASSERT below, since a
    // failing ASSERT returns from the test at once.
    std::unique_ptr<QWidget> owner(pWidget);
    auto* pTab = qobject_cast<TabTovixExoCardio*>(pWidget);
    ASSERT_NE(pTab, nullptr);
    QSignalSpy changed(pTab, SIGNAL(paramsChanged()));
    // Called directly, with no control touched, to show that one slot call gives exactly one
    // paramsChanged.
    pTab->slotParamsChanged();
    EXPECT_EQ(changed.count(), 1);

    QStringList titles;
    for (QGroupBox* pBox : pTab->findChildren<QGroupBox*>())
        titles << pBox->title();
    // The joined text fixes the number and the order of the boxes together, and index 0 below
    // relies on that order for the HRV box.
    EXPECT_EQ(titles.join('|').toStdString(), "HRV analysis|Information");
    auto* pHrv = pTab->findChildren<QGroupBox*>()[0];
    EXPECT_EQ(pHrv->minimumHeight(), 200);
    EXPECT_EQ(pHrv->minimumWidth(), 300);
    // Equal minimum and maximum pin the width at 300, while the height only has a lower bound of
    // 200.
    EXPECT_EQ(pHrv->maximumWidth(), 300);
    const QList<QLabel*> labels = pHrv->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels[0]->wordWrap());
    EXPECT_TRUE(labels[0]->text().startsWith("Currently the HRV analysis has no parameters"));

    ASSERT_NE(pTab->mpInfoView, nullptr);
    QWebEnginePage* pPage = pTab->mpInfoView->page();
    EXPECT_FALSE(pPage->settings()->testAttribute(QWebEngineSettings::PluginsEnabled));
    // Attached before the wait below runs the event loop, through which the page's load result
    // arrives.
    QSignalSpy loaded(pTab->mpInfoView, SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, kCardioTabWaitMs));
    EXPECT_TRUE(loaded.takeFirst().at(0).toBool());
    EXPECT_EQ(pTab->mpInfoView->url().toString().toStdString(), "qrc:/res/gui_pc_exo_cardio_info.html");
    EXPECT_EQ(pTab->mpInfoView->title().toStdString(), "HRV measures");

    // A link to a file or an outside address is not followed.
    loaded.clear();
    pTab->mpInfoView->load(QUrl(QStringLiteral("file:///etc/hostname")));
    // A refused load is still expected to report loadFinished. Its success flag is not looked at;
    // the unchanged address on the next line is the proof.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 5000));
    EXPECT_EQ(pTab->mpInfoView->url().toString().toStdString(), "qrc:/res/gui_pc_exo_cardio_info.html");

    for (const QSize size : {QSize(900, 500), QSize(1400, 800)})
    {
        const QStringList faults = layoutFaultsAt(pTab, size.width(), size.height());
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
    // An empty path means no picture is wanted, so nothing is saved.
    const QString review = reviewPicture(QStringLiteral("exo_cardio_tab.png"));
    if (!review.isEmpty())
        pTab->grab().save(review);
}

}  // namespace exo_web_exo_cardio_tab_test
