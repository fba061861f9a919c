#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_PAGE_FRAME_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_PAGE_FRAME_H
// The frame of the sonar simulation's parameter pages: the page's horizontal
// box holds a scroll area (its widget resizable) whose content widget lays
// its group boxes out from left to right.
#include <QHBoxLayout>
#include <QScrollArea>
#include <QWidget>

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

#endif
