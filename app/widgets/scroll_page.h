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
// boxes) comes back through ppContent.  GUI thread.
inline QGridLayout* scrollGridPage(QWidget* pPage, QWidget** ppContent)
{
    auto* pOuter = new QHBoxLayout(pPage);
    auto* pScroll = new QScrollArea(pPage);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    auto* pContent = new QWidget;
    auto* pGrid = new QGridLayout(pContent);
    pScroll->setWidget(pContent);
    *ppContent = pContent;
    return pGrid;
}

// The same area flush with the tab's edges (no margins around it): the
// content widget, for the caller to lay out.  GUI thread.
inline QWidget* flushScrollPage(QWidget* pPage)
{
    auto* pOuter = new QVBoxLayout(pPage);
    pOuter->setContentsMargins(0, 0, 0, 0);
    auto* pScroll = new QScrollArea(pPage);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    auto* pContent = new QWidget(pScroll);
    pScroll->setWidget(pContent);
    return pContent;
}

#endif
