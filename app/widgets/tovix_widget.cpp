#include "app/widgets/tovix_widget.h"
#include "app/widgets/list_columns.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/info_tab.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLayout>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{
// Switch for information pages (gui.ini bInfoTabEnabled).
bool s_bInfoTabsEnabled = true;
// Set once a widget of the current show cascade has shown its page; cleared by
// every hide event and every construction.
bool s_bInfoPageShown = false;

// The scroll area a page's controls move into.
const char* const kPageScrollName = "tovix_page_scroll";

// True when the widget lies in the layout or in one of its inner layouts.
bool layoutHolds(QLayout* pLayout, const QWidget* pWidget)
{
    for (int i = 0; i < pLayout->count(); ++i)
    {
        QLayoutItem* pItem = pLayout->itemAt(i);
        if (pItem->widget() == pWidget || (pItem->layout() != nullptr && layoutHolds(pItem->layout(), pWidget)))
            return true;
    }
    return false;
}

// A page can scroll when its layout holds every child it shows: a child
// placed by hand would stay behind the scroll area.  A page that is one
// scroll area already, or scrolls already, is left alone.
bool canScroll(QWidget* pPage)
{
    QLayout* pLayout = pPage->layout();
    if (pLayout == nullptr || pLayout->count() == 0 ||
        pPage->findChild<QScrollArea*>(kPageScrollName, Qt::FindDirectChildrenOnly) != nullptr)
        return false;
    if (pLayout->count() == 1 && qobject_cast<QAbstractScrollArea*>(pLayout->itemAt(0)->widget()) != nullptr)
        return false;
    for (QObject* pChild : pPage->children())
    {
        auto* pWidget = qobject_cast<QWidget*>(pChild);
        if (pWidget == nullptr || pWidget->isWindow() ||
            (pWidget->isHidden() && pWidget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        if (!layoutHolds(pLayout, pWidget))
            return false;
    }
    return true;
}

// Moves the page's layout, and with it its controls, into a frameless,
// widget-resizable scroll area that fills the page.
void letPageScroll(QWidget* pPage)
{
    if (!canScroll(pPage))
        return;
    QLayout* pLayout = pPage->layout();
    QWidget* pContent = new QWidget;
    pContent->setObjectName(QStringLiteral("tovix_page_content"));
    pContent->setLayout(pLayout); // takes it off the page, with its widgets
    QScrollArea* pScroll = new QScrollArea(pPage);
    pScroll->setObjectName(QLatin1String(kPageScrollName));
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setWidgetResizable(true);
    pScroll->setWidget(pContent);
    QVBoxLayout* pOuter = new QVBoxLayout(pPage);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->setSpacing(tovixGuiLayout.layoutSpacing());
    pOuter->addWidget(pScroll);
}

// Lets its page scroll when the page is polished, that is complete and about
// to be shown for the first time; then goes.
class PageScroller : public QObject
{
public:
    explicit PageScroller(QWidget* pPage) : QObject(pPage) { pPage->installEventFilter(this); }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Polish)
        {
            pWatched->removeEventFilter(this);
            letPageScroll(static_cast<QWidget*>(pWatched));
            deleteLater();
        }
        return false;
    }
};
} // namespace

TovixWidget::TovixWidget(QWidget* pParent, TovixWidget* pParentTovixWidget, const QString& qPageName)
    : QWidget(pParent), m_pParentTovixWidget(pParentTovixWidget)
{
    if (!qPageName.isEmpty() && s_bInfoTabsEnabled)
        m_pInfoTab = new InfoTab(qPageName);
    m_bRoot = (pParentTovixWidget == nullptr);
    s_bInfoPageShown = false;
    setContentsMargins(tovixGuiLayout.contentMarginLeft(), tovixGuiLayout.contentMarginTop(),
                       tovixGuiLayout.contentMarginRight(), tovixGuiLayout.contentMarginBottom());
}

TovixWidget::~TovixWidget()
{
    delete m_pInfoTab;
}

void TovixWidget::setInfoTabsEnabled(bool bEnabled)
{
    s_bInfoTabsEnabled = bEnabled;
}

bool TovixWidget::infoTabsEnabled()
{
    return s_bInfoTabsEnabled;
}

void TovixWidget::showEvent(QShowEvent* pEvent)
{
    // Children receive their show events before their parents: the innermost
    // visible tab with a page wins, the enclosing ones leave it alone.
    if (!m_bRoot && !s_bInfoPageShown)
    {
        if (m_pInfoTab && m_pInfoTab->showInfoPage())
            s_bInfoPageShown = true;
        else if (m_pParentTovixWidget)
            m_pParentTovixWidget->showEvent(pEvent); // virtual: the owner's override runs too
    }
    // The page's layout, and the one of its controls when the page scrolls.
    QWidget* pContent = TovixTabWidget::pageContent(this);
    for (QLayout* pLayout : {layout(), pContent != this ? pContent->layout() : nullptr})
        if (pLayout != nullptr)
        {
            pLayout->setSpacing(tovixGuiLayout.layoutSpacing());
            pLayout->setContentsMargins(0, 0, 0, 0);
        }
}

void TovixWidget::hideEvent(QHideEvent* pEvent)
{
    s_bInfoPageShown = false;
}

// ---------------------------------------------------------------------------

TovixTabWidget::TovixTabWidget(QWidget* pParent) : QTabWidget(pParent)
{
    setMovable(true);
    connect(this, &QTabWidget::currentChanged, this, &TovixTabWidget::changeTovixSlot);
    if (pParent)
    {
        if (QLayout* pLayout = pParent->layout())
            pLayout->addWidget(this);
        else
            (new QHBoxLayout(pParent))->addWidget(this);
    }
    setContentsMargins(0, 0, 0, 0);
}

QColor TovixTabWidget::currentTitleColor()
{
    return QColor(Qt::black);
}

QColor TovixTabWidget::otherTitleColor()
{
    return QColor(Qt::gray);
}

QColor TovixTabWidget::disabledTitleColor()
{
    return QColor(212, 212, 212);
}

void TovixTabWidget::recolourTitles(int iCurrent)
{
    for (int i = 0; i < count(); ++i)
        tabBar()->setTabTextColor(i, !isTabEnabled(i) ? disabledTitleColor()
                                     : i == iCurrent  ? currentTitleColor()
                                                      : otherTitleColor());
}

void TovixTabWidget::setTabEnabled(int iIndex, bool bEnabled)
{
    QTabWidget::setTabEnabled(iIndex, bEnabled);
    recolourTitles(currentIndex());
}

void TovixTabWidget::showEvent(QShowEvent* pEvent)
{
    recolourTitles(currentIndex());
    QTabWidget::showEvent(pEvent);
}

int TovixTabWidget::addTab(QWidget* pPage, const QString& qTitle)
{
    const int iIndex = QTabWidget::addTab(pPage, qTitle);
    // Tab 0 black, every other gray, whichever is current (the next tab change
    // puts it right).
    recolourTitles(0);
    return iIndex;
}

QWidget* TovixTabWidget::pageContent(QWidget* pPage)
{
    const auto* pScroll = pPage->findChild<QScrollArea*>(kPageScrollName, Qt::FindDirectChildrenOnly);
    return pScroll != nullptr && pScroll->widget() != nullptr ? pScroll->widget() : pPage;
}

void TovixTabWidget::setPreferredHeightCap(int iHeight)
{
    m_iPreferredHeightCap = std::max(0, iHeight);
    updateGeometry();
}

QSize TovixTabWidget::sizeHint() const
{
    QSize hint = QTabWidget::sizeHint();
    if (m_iPreferredHeightCap > 0 && hint.height() > m_iPreferredHeightCap)
        hint.setHeight(std::max(m_iPreferredHeightCap, minimumSizeHint().height()));
    return hint;
}

void TovixTabWidget::tabInserted(int iIndex)
{
    QTabWidget::tabInserted(iIndex);
    QWidget* pPage = widget(iIndex);
    if (pPage == nullptr || !m_bPagesScroll)
        return;
    if (pPage->testAttribute(Qt::WA_WState_Polished))
        letPageScroll(pPage);
    else
        new PageScroller(pPage);
}

void TovixTabWidget::setCurrentIndex(int iIndex)
{
    // A new index reaches changeTovixSlot through currentChanged; handled a
    // second time, the animation would read the page's geometry while the
    // first animation has shrunk it and leave the page at 90 % of its size.
    // The index that is already current is recoloured (and animated) once.
    const int iPrevious = currentIndex();
    QTabWidget::setCurrentIndex(iIndex);
    if (currentIndex() == iPrevious && iIndex == iPrevious)
        changeTovixSlot(iIndex);
}

void TovixTabWidget::setCurrentWidget(QWidget* pPage)
{
    QTabWidget::setCurrentWidget(pPage);
}

namespace
{

// The innermost tab widget below tw along the current pages.
QTabWidget* innermostTabWidget(QTabWidget* pTabWidget)
{
    QWidget* pPage = pTabWidget->currentWidget();
    if (!pPage)
        return pTabWidget;
    for (QObject* pChild : TovixTabWidget::pageContent(pPage)->children())
    {
        if (pChild->inherits("QTabWidget") || pChild->inherits("TovixTabWidget"))
        {
            QTabWidget* pChildTabs = static_cast<QTabWidget*>(pChild);
            QTabWidget* pDeeper = innermostTabWidget(pChildTabs);
            return pDeeper->currentWidget() ? pDeeper : pChildTabs;
        }
    }
    return pTabWidget;
}

} // namespace

void TovixTabWidget::changeTovixSlot(int iIndex)
{
    recolourTitles(iIndex);

    m_bAnimationEnabled = tovixGuiLayout.isAnimationEnabled();
    m_iAnimationDuration = tovixGuiLayout.animationDuration();
    if (!m_bAnimationEnabled)
        return;

    QTabWidget* pInnermost = innermostTabWidget(this);
    QWidget* pPage = pInnermost->currentWidget() ? pInnermost->currentWidget() : pInnermost;
    const QRect geometry = pPage->geometry();
    const int w = geometry.width();
    const int h = geometry.height();
    if (geometry.isEmpty() || h <= 50)
        return;

    // Grow from a centred rectangle of 90 % to the full page.
    pPage->hide();
    QPropertyAnimation* pAnimation = new QPropertyAnimation(pPage, "geometry", pPage); // dies with the page
    pAnimation->setDuration(m_iAnimationDuration);
    pAnimation->setStartValue(QRect(static_cast<int>(0.05f * w), static_cast<int>(0.05f * h),
                                    static_cast<int>(0.9f * w), static_cast<int>(0.9f * h)));
    pAnimation->setEndValue(QRect(0, 0, w, h));
    pPage->show();
    pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

void fitListColumnsToContents(QTreeView* pView)
{
    if (pView == nullptr)
        return;
    pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pView->header()->setStretchLastSection(false);
}

QGroupBox* connectionProtocolGroup(QWidget* pParent, QTreeWidget** ppList)
{
    QGroupBox* pGroup = new QGroupBox(QObject::tr("Connection protocol"), pParent);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    QTreeWidget* pList = new QTreeWidget(pGroup);
    pList->setColumnCount(3);
    pList->setHeaderLabels({QObject::tr("Date"), QObject::tr("Time"), QObject::tr("Message")});
    pList->setAlternatingRowColors(true);
    pList->setColumnWidth(0, 100);
    pList->setColumnWidth(1, 100);
    fitListColumnsToContents(pList);
    pGrid->addWidget(pList, 0, 0);
    *ppList = pList;
    return pGroup;
}
