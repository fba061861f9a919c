#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_PAGE_FRAME_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_PAGE_FRAME_H
// The frame of the sonar simulation's parameter pages: the page's horizontal
// box holds a scroll area (its widget resizable) whose content widget lays
// its group boxes out from left to right.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

#include "core/runtime/types.h"

// The content's horizontal box; the caller fills it and then hands the
// content to the scroll area with sonarPageFrameDone.
inline QHBoxLayout* sonarPageFrame(QWidget* pPage, QScrollArea** ppScroll, QWidget** ppContent)
{
    QHBoxLayout* pPageLayout = new QHBoxLayout(pPage);
    *ppScroll = new QScrollArea(pPage);
    (*ppScroll)->setWidgetResizable(true);
    pPageLayout->addWidget(*ppScroll);
    *ppContent = new QWidget(*ppScroll);
    return new QHBoxLayout(*ppContent);
}

inline void sonarPageFrameDone(QScrollArea* pScroll, QWidget* pContent)
{
    pScroll->setWidget(pContent);
}

// Checked: the box returns to its saved maximum height; otherwise its
// maximum height is saved where piSaveHeight points and becomes 20 pixels
// (or the title's height where the style needs more), and a folded box shows
// its title only: its rows would not fit.
inline void sonarCollapseGroupbox(QGroupBox* pBox, T_INT* piSaveHeight, bool bChecked)
{
    const int kCollapsedHeight = 20;
    for (QWidget* pChild : pBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        pChild->setVisible(bChecked);
    if (bChecked)
        pBox->setMaximumHeight(*piSaveHeight);
    else
    {
        *piSaveHeight = pBox->maximumHeight();
        pBox->setMaximumHeight(std::max(kCollapsedHeight, pBox->minimumSizeHint().height()));
    }
}

#endif
