#ifndef TOVIX_APP_WIDGETS_SCROLL_PAGE_H
#define TOVIX_APP_WIDGETS_SCROLL_PAGE_H
// The frame of a parameter tab whose controls may not fit: a resizable
// scroll area filling the tab (the tab's box holds it), its content widget
// laid out by the caller's layout.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

// The frame with the tab's box of type PageBox and the content's layout of
// type Layout, made before the content goes into the area (a widget given
// its layout later would stay hidden): the layout; the content widget (the
// parent of the tab's group boxes) comes back through ppContent, the area
// through ppScroll where it is given.  GUI thread.
template <typename PageBox, typename Layout>
inline Layout* scrollFrame(QWidget* pPage, QWidget** ppContent, QScrollArea** ppScroll = nullptr)
{
    auto* pOuter = new PageBox(pPage);
    auto* pScroll = new QScrollArea(pPage);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    auto* pContent = new QWidget(pScroll);
    Layout* pLayout = new Layout(pContent);
    pScroll->setWidget(pContent);
    *ppContent = pContent;
    if (ppScroll != nullptr)
        *ppScroll = pScroll;
    return pLayout;
}

// The tab's horizontal box holding the area, the content in a grid.
inline QGridLayout* scrollGridPage(QWidget* pPage, QWidget** ppContent, QScrollArea** ppScroll = nullptr)
{
    return scrollFrame<QHBoxLayout, QGridLayout>(pPage, ppContent, ppScroll);
}

// The tab's horizontal box with the area on its left and the content in a
// column; what stands beside the area (a plot) goes into the box, pRow.
struct TovixScrollColumnPage
{
    QHBoxLayout* pRow;
    QScrollArea* pScroll;
    QWidget* pContent;
    QVBoxLayout* pColumn;
};
inline TovixScrollColumnPage scrollColumnPage(QWidget* pPage)
{
    TovixScrollColumnPage sPage;
    sPage.pColumn = scrollFrame<QHBoxLayout, QVBoxLayout>(pPage, &sPage.pContent, &sPage.pScroll);
    sPage.pRow = static_cast<QHBoxLayout*>(pPage->layout());
    return sPage;
}

// The tab's vertical box holding the area.
template <typename Layout>
inline Layout* scrollPageLayout(QWidget* pPage, QWidget** ppContent)
{
    return scrollFrame<QVBoxLayout, Layout>(pPage, ppContent);
}

// The same area flush with the tab's edges (no margins around it).
template <typename Layout>
inline Layout* flushScrollPageLayout(QWidget* pPage, QWidget** ppContent)
{
    Layout* pLayout = scrollPageLayout<Layout>(pPage, ppContent);
    pPage->layout()->setContentsMargins(0, 0, 0, 0);
    return pLayout;
}

#endif
