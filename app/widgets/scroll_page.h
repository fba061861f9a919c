#ifndef TOVIX_APP_WIDGETS_SCROLL_PAGE_H
#define TOVIX_APP_WIDGETS_SCROLL_PAGE_H
// The frame of a parameter tab whose controls may not fit: a resizable
// scroll area filling the tab (the tab's horizontal box holds it), its
// content widget laid out in a grid.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

// The content's grid; the content widget (the parent of the tab's group
// boxes) comes back through ppContent, the area through ppScroll where it is
// given.  GUI thread.
inline QGridLayout* scrollGridPage(QWidget* pPage, QWidget** ppContent, QScrollArea** ppScroll = nullptr)
{
    auto* pOuter = new QHBoxLayout(pPage);
    auto* pScroll = new QScrollArea(pPage);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    auto* pContent = new QWidget;
    auto* pGrid = new QGridLayout(pContent);
    pScroll->setWidget(pContent);
    *ppContent = pContent;
    if (ppScroll != nullptr)
        *ppScroll = pScroll;
    return pGrid;
}

// A resizable scroll area filling the tab (the tab's vertical box holds
// it): the layout of the content widget, made before the widget goes into
// the area (a widget given its layout later would stay hidden); the
// content comes back through ppContent.  GUI thread.
template <typename Layout>
inline Layout* scrollPageLayout(QWidget* pPage, QWidget** ppContent)
{
    auto* pOuter = new QVBoxLayout(pPage);
    auto* pScroll = new QScrollArea(pPage);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    auto* pContent = new QWidget(pScroll);
    Layout* pLayout = new Layout(pContent);
    pScroll->setWidget(pContent);
    *ppContent = pContent;
    return pLayout;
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
