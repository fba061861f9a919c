#include "app/widgets/tovix_widget.h"

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/info_tab.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace app_widgets_tovix_widget_test {

namespace
{

// Pages compiled into this test program (info_pages/info_pages.qrc).
const QString kRootPage = QStringLiteral("qrc:/res/gui_pc_test_root.html");
const QString kFamilyPage = QStringLiteral("qrc:/res/gui_pc_test_family.html");
const QString kModulePage = QStringLiteral("qrc:/res/gui_pc_test_module.html");
const QString kMissingPage = QStringLiteral("qrc:/res/gui_pc_test_missing.html");

class RecordingView : public InfoTabView
{
public:
    void loadInfoPage(const QString& qUrl) override { loaded << qUrl; }
    QStringList loaded;
};

class TovixWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tovixGuiLayout.setDefaults();
        TovixWidget::setInfoTabsEnabled(true);
        InfoTab::setInformationView(&view);
    }
    void TearDown() override
    {
        InfoTab::setInformationView(nullptr);
        TovixWidget::setInfoTabsEnabled(true);
        tovixGuiLayout.setDefaults();
    }
    QString lastLoaded() const { return view.loaded.isEmpty() ? QString() : view.loaded.last(); }
    RecordingView view;
};

// Main page (root) > family tabs { family with a page, family without } >
// module tabs of the first family { module with a page, module whose page is
// not compiled in }.
struct TabTree
{
    TovixWidget root{nullptr, nullptr, kRootPage};
    TovixTabWidget* families;
    TovixWidget* family;
    TovixWidget* familyWithoutPage;
    TovixTabWidget* modules;
    TovixWidget* module;
    TovixWidget* moduleWithoutPage;

    TabTree()
    {
        families = new TovixTabWidget(&root);
        family = new TovixWidget(nullptr, &root, kFamilyPage);
        familyWithoutPage = new TovixWidget(nullptr, &root, QString());
        families->addTab(family, "Family");
        families->addTab(familyWithoutPage, "Other");
        modules = new TovixTabWidget(family);
        module = new TovixWidget(nullptr, family, kModulePage);
        moduleWithoutPage = new TovixWidget(nullptr, family, kMissingPage);
        modules->addTab(module, "Module");
        modules->addTab(moduleWithoutPage, "Missing");
        root.resize(640, 480);
    }
};

} // namespace

TEST(InfoTab, PageIsAvailableExactlyWhenItsResourceExists)
{
    struct Case
    {
        QString qUrl;
        QString qResource;
        bool bAvailable;
    };
    const Case cases[] = {
        {kModulePage, ":/res/gui_pc_test_module.html", true},
        {kMissingPage, ":/res/gui_pc_test_missing.html", false},
        {"gui_pc_test_module.html", "", false}, // no ':'
        {QString(), "", false},
        {"qrc:/res/gui_pc_test_module.html:extra", ":/res/gui_pc_test_module.html", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.qUrl.toStdString());
        InfoTab descriptor(c.qUrl);
        EXPECT_EQ(descriptor.resourcePath(), c.qResource);
        EXPECT_EQ(descriptor.isAvailable(), c.bAvailable);
        EXPECT_EQ(descriptor.showInfoPage(), c.bAvailable) << "also without an information view";
    }
}

TEST_F(TovixWidgetTest, InnermostVisibleTabWithAPageShowsIt)
{
    TabTree tree;
    EXPECT_TRUE(tree.root.isRootWidget());
    EXPECT_FALSE(tree.module->isRootWidget());
    EXPECT_EQ(tree.module->parentTovixWidget(), tree.family);

    tree.root.show();
    EXPECT_EQ(lastLoaded(), kModulePage) << view.loaded.join(", ").toStdString();
    EXPECT_EQ(view.loaded.count(), 1) << "the enclosing tabs leave the module's page alone";

    // A module whose page is not compiled in hands over to its family.
    tree.modules->setCurrentIndex(1);
    EXPECT_EQ(lastLoaded(), kFamilyPage);

    // A family without a page hands over to the root, which shows nothing: the
    // information view keeps what it showed.
    const int iLoads = view.loaded.count();
    tree.families->setCurrentIndex(1);
    EXPECT_EQ(view.loaded.count(), iLoads);

    // Back to the family: its current module has no page, so the family's own.
    tree.families->setCurrentIndex(0);
    EXPECT_EQ(lastLoaded(), kFamilyPage);
    tree.modules->setCurrentIndex(0);
    EXPECT_EQ(lastLoaded(), kModulePage);
}

TEST_F(TovixWidgetTest, RootNeverShowsItsPage)
{
    TovixWidget root(nullptr, nullptr, kRootPage);
    ASSERT_NE(root.infoTab(), nullptr);
    root.show();
    EXPECT_TRUE(view.loaded.isEmpty());
}

TEST_F(TovixWidgetTest, SwitchedOffInfoPagesMakeNoDescriptorsAndShowNothing)
{
    TovixWidget::setInfoTabsEnabled(false);
    TabTree tree;
    EXPECT_EQ(tree.module->infoTab(), nullptr);
    EXPECT_EQ(tree.family->infoTab(), nullptr);
    tree.root.show();
    tree.modules->setCurrentIndex(1);
    tree.families->setCurrentIndex(1);
    EXPECT_TRUE(view.loaded.isEmpty());

    // Only widgets built afterwards see the switch again.
    TovixWidget::setInfoTabsEnabled(true);
    EXPECT_EQ(tree.module->infoTab(), nullptr);
}

TEST_F(TovixWidgetTest, PagesTakeTheLayoutMetrics)
{
    TabTree tree;
    EXPECT_EQ(tree.module->contentsMargins(), QMargins(3, 3, 3, 3));
    QLayout* pLayout = tree.family->layout(); // made by the module tab widget
    ASSERT_NE(pLayout, nullptr);
    pLayout->setSpacing(17);
    pLayout->setContentsMargins(9, 9, 9, 9);
    tree.root.show();
    EXPECT_EQ(pLayout->spacing(), 3);
    EXPECT_EQ(pLayout->contentsMargins(), QMargins(0, 0, 0, 0));
}

// --- Tab widget ------------------------------------------------------------

namespace
{
std::vector<QColor> titleColors(const TovixTabWidget& tabs)
{
    std::vector<QColor> colors;
    for (int i = 0; i < tabs.count(); ++i)
        colors.push_back(tabs.tabBar()->tabTextColor(i));
    return colors;
}
const QColor kBlack(Qt::black);
const QColor kGray(Qt::gray);
} // namespace

// A page that lays out more than its tab has room for scrolls over its
// controls instead of being squeezed (and of forcing the window's minimum);
// a page that places its elements by hand, or holds a child outside its
// layout, stays as it is.
TEST_F(TovixWidgetTest, PagesLargerThanTheirTabScroll)
{
    QWidget host;
    TovixTabWidget* pTabs = new TovixTabWidget(&host);
    QWidget* pTall = new QWidget;
    QVBoxLayout* pColumn = new QVBoxLayout(pTall);
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < 30; ++i)
    {
        buttons.push_back(new QPushButton(QString("Button %1").arg(i)));
        pColumn->addWidget(buttons.back());
    }
    pTabs->addTab(pTall, "tall");
    QWidget* pPlaced = new QWidget;
    QPushButton* pByHand = new QPushButton("By hand", pPlaced);
    pByHand->setGeometry(10, 10, 100, 30);
    pTabs->addTab(pPlaced, "placed");
    QWidget* pMixed = new QWidget;
    (new QVBoxLayout(pMixed))->addWidget(new QPushButton("In layout"));
    QPushButton* pOutside = new QPushButton("Outside", pMixed);
    pTabs->addTab(pMixed, "mixed");
    host.resize(400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();

    EXPECT_EQ(host.size(), QSize(400, 300)) << "the page's minimum does not force the window's";
    auto* pScroll = pTall->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(pScroll, nullptr);
    EXPECT_TRUE(pScroll->widgetResizable());
    EXPECT_EQ(pScroll->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(TovixTabWidget::pageContent(pTall), pScroll->widget());
    EXPECT_EQ(pColumn->parentWidget(), pScroll->widget()) << "the page's layout, with its controls";
    EXPECT_EQ(buttons.back()->parentWidget(), pScroll->widget());
    EXPECT_EQ(pScroll->geometry(), pTall->contentsRect());
    EXPECT_GE(pScroll->widget()->height(), pColumn->minimumSize().height()) << "the controls are not squeezed";
    EXPECT_TRUE(pScroll->verticalScrollBar()->isVisible());

    EXPECT_EQ(pByHand->parentWidget(), pPlaced);
    EXPECT_EQ(TovixTabWidget::pageContent(pPlaced), pPlaced);
    EXPECT_EQ(pOutside->parentWidget(), pMixed);
    EXPECT_EQ(TovixTabWidget::pageContent(pMixed), pMixed);
}

// A tab widget among the controls of a page that scrolls already keeps its
// pages as they are: they take their room from the outer scroll area.
TEST_F(TovixWidgetTest, PagesOfATabWidgetInsideAScrollingPageDoNotScrollAgain)
{
    QScrollArea outer;
    outer.setWidgetResizable(true);
    QWidget* pControls = new QWidget;
    TovixTabWidget* pTabs = new TovixTabWidget;
    pTabs->setPagesScroll(false);
    QWidget* pPage = new QWidget;
    QVBoxLayout* pColumn = new QVBoxLayout(pPage);
    for (int i = 0; i < 30; ++i)
        pColumn->addWidget(new QPushButton(QString("Button %1").arg(i)));
    pTabs->addTab(pPage, "page");
    (new QVBoxLayout(pControls))->addWidget(pTabs);
    outer.setWidget(pControls);
    outer.resize(400, 300);
    outer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));
    QCoreApplication::processEvents();

    EXPECT_EQ(pPage->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
    EXPECT_EQ(TovixTabWidget::pageContent(pPage), pPage);
    EXPECT_GE(pPage->height(), pColumn->minimumSize().height()) << "the outer scroll area gives the page its room";
}

TEST_F(TovixWidgetTest, CurrentTabTitleIsBlackAndOthersGray)
{
    TovixTabWidget tabs;
    EXPECT_TRUE(tabs.isMovable());
    QWidget* pages[4];
    for (QWidget*& p : pages)
        p = new QWidget;
    EXPECT_EQ(tabs.addTab(pages[0], "a"), 0);
    tabs.addTab(pages[1], "b");
    EXPECT_EQ(tabs.addTab(pages[2], "c"), 2);
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kBlack, kGray, kGray}));

    tabs.setCurrentIndex(2);
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kGray, kGray, kBlack}));

    // addTab colours tab 0 black whichever tab is current.
    tabs.addTab(pages[3], "d");
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kBlack, kGray, kGray, kGray}));

    // Selecting the current index again still recolours.
    tabs.setCurrentIndex(2);
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kGray, kGray, kBlack, kGray}));

    // Selection by page: through the currentChanged connection.
    tabs.setCurrentWidget(pages[1]);
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kGray, kBlack, kGray, kGray}));
    // A user's click on the tab bar goes the same way.
    tabs.tabBar()->setCurrentIndex(3);
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kGray, kGray, kGray, kBlack}));
}

// A disabled tab's title is lighter than every enabled one's, whichever
// tab is current, also when the tab was switched through the base class
// (put right when the widget is shown); and it shows so: the darkest pixel
// of its title on the tab bar is lighter than an enabled other tab's.
TEST_F(TovixWidgetTest, DisabledTabTitleLooksDisabled)
{
    const QColor kLight = TovixTabWidget::disabledTitleColor();
    ASSERT_GT(kLight.lightness(), kGray.lightness());
    TovixTabWidget tabs;
    for (const char* pcTitle : {"Plan", "Tracker", "Predictor 3D", "Decision"})
        tabs.addTab(new QWidget, QString::fromLatin1(pcTitle));
    tabs.setTabEnabled(2, false);
    EXPECT_FALSE(tabs.isTabEnabled(2));
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kBlack, kGray, kLight, kGray}));
    tabs.setCurrentIndex(3);
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kGray, kGray, kLight, kBlack}));
    tabs.setTabEnabled(2, true);
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kGray, kGray, kGray, kBlack}));
    // Through the base class: the colour is put right when shown.
    static_cast<QTabWidget&>(tabs).setTabEnabled(1, false);
    tabs.resize(640, 200);
    tabs.show();
    EXPECT_EQ(titleColors(tabs), (std::vector<QColor>{kGray, kLight, kGray, kBlack}));
    const QImage bar = tabs.tabBar()->grab().toImage();
    auto darkest = [&bar, &tabs](int iTab) {
        const QRect r = tabs.tabBar()->tabRect(iTab).adjusted(6, 6, -6, -6);
        int iMin = 255;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                iMin = std::min(iMin, qGray(bar.pixel(x, y)));
        return iMin;
    };
    EXPECT_GT(darkest(1), darkest(0) + 40) << "disabled " << darkest(1) << ", enabled " << darkest(0);
    tabs.hide();
}

TEST_F(TovixWidgetTest, TabWidgetJoinsItsParentsLayout)
{
    QWidget withLayout;
    QVBoxLayout* pLayout = new QVBoxLayout(&withLayout);
    TovixTabWidget* pInLayout = new TovixTabWidget(&withLayout);
    EXPECT_GE(pLayout->indexOf(pInLayout), 0);

    QWidget withoutLayout;
    TovixTabWidget* pNewLayout = new TovixTabWidget(&withoutLayout);
    ASSERT_NE(qobject_cast<QHBoxLayout*>(withoutLayout.layout()), nullptr);
    EXPECT_GE(withoutLayout.layout()->indexOf(pNewLayout), 0);
    EXPECT_EQ(pNewLayout->contentsMargins(), QMargins(0, 0, 0, 0));

    TovixTabWidget orphan;
    EXPECT_EQ(orphan.parentWidget(), nullptr);
}

TEST_F(TovixWidgetTest, AnimationGrowsTheInnermostCurrentPage)
{
    QWidget host;
    host.resize(640, 480);
    TovixTabWidget* pOuter = new TovixTabWidget(&host);
    QWidget* pPlain = new QWidget;
    QWidget* pNested = new QWidget;
    pOuter->addTab(pPlain, "plain");
    pOuter->addTab(pNested, "nested");
    TovixTabWidget* pInner = new TovixTabWidget(pNested);
    QWidget* pInnerPage = new QWidget;
    pInner->addTab(pInnerPage, "inner");
    host.show();
    pOuter->setCurrentIndex(1); // lay the nested page out once, without animation
    pOuter->setCurrentIndex(0);
    EXPECT_FALSE(pOuter->animationEnabled());

    tovixGuiLayout.setAnimation(true, 100);
    const QRect full = pInnerPage->geometry();
    ASSERT_GT(full.height(), 50);
    pOuter->setCurrentIndex(1);
    EXPECT_TRUE(pOuter->animationEnabled());
    EXPECT_EQ(pOuter->animationDuration(), 100);
    EXPECT_EQ(pNested->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly), nullptr)
        << "the page holding the nested tab widget is not the one animated";
    ASSERT_EQ(pInnerPage->findChildren<QPropertyAnimation*>().size(), 1) << "one tab change, one animation";
    QPropertyAnimation* pAnimation = pInnerPage->findChild<QPropertyAnimation*>();
    const int w = full.width();
    const int h = full.height();
    EXPECT_EQ(pAnimation->startValue().toRect(), QRect(int(0.05f * w), int(0.05f * h), int(0.9f * w), int(0.9f * h)));
    EXPECT_EQ(pAnimation->endValue().toRect(), QRect(0, 0, w, h));
    EXPECT_EQ(pAnimation->duration(), 100);

    // An animation deletes itself when it ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pInnerPage->findChild<QPropertyAnimation*>() == nullptr; }));
    EXPECT_EQ(pInnerPage->geometry(), QRect(0, 0, w, h)) << "the page ends at its full size";
    EXPECT_EQ(pInnerPage->findChild<QPropertyAnimation*>(), nullptr) << "an animation deletes itself";

    // Selecting the current tab again replays the animation once.
    pOuter->setCurrentIndex(1);
    EXPECT_EQ(pInnerPage->findChildren<QPropertyAnimation*>().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pInnerPage->findChild<QPropertyAnimation*>() == nullptr; }));
    EXPECT_EQ(pInnerPage->geometry(), QRect(0, 0, w, h));
}

TEST_F(TovixWidgetTest, LowPagesAreSwitchedWithoutAnimation)
{
    tovixGuiLayout.setAnimation(true, 100);
    TovixTabWidget tabs;
    QWidget* pFirst = new QWidget;
    QWidget* pSecond = new QWidget;
    tabs.addTab(pFirst, "first");
    tabs.addTab(pSecond, "second");
    tabs.resize(300, 60);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    tabs.setCurrentIndex(1);
    ASSERT_LE(pSecond->height(), 50);
    EXPECT_EQ(pSecond->findChild<QPropertyAnimation*>(), nullptr);
}

}  // namespace app_widgets_tovix_widget_test
