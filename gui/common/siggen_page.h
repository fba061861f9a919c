#ifndef TOVIX_GUI_COMMON_SIGGEN_PAGE_H
#define TOVIX_GUI_COMMON_SIGGEN_PAGE_H
// The frame of a signal generator's tab: a resizable scroll area filling
// the tab, its content's grid giving column 0 (the generator's group box:
// fixed width, title and rows top-aligned) 60 and column 1 40 of the width.

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QString>
#include <QWidget>

// The group box's grid (top-aligned); the scroll area and the content come
// back through ppScroll and ppContent where they are given.  GUI thread.
inline QGridLayout* siggenGroupPage(QWidget* pPage, const QString& qTitle, QScrollArea** ppScroll = nullptr,
                                    QWidget** ppContent = nullptr)
{
    QHBoxLayout* pLayout = new QHBoxLayout(pPage);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget;
    QGridLayout* pContentGrid = new QGridLayout(pContent);
    QGroupBox* pGroup = new QGroupBox(qTitle);
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pGroup->setAlignment(Qt::AlignTop);
    pContentGrid->addWidget(pGroup, 0, 0);
    pContentGrid->setColumnStretch(0, 60);
    pContentGrid->setColumnStretch(1, 40);
    QGridLayout* pGroupGrid = new QGridLayout(pGroup);
    pGroupGrid->setAlignment(Qt::AlignTop);
    pScroll->setWidget(pContent);
    pLayout->addWidget(pScroll);
    if (ppScroll != nullptr)
        *ppScroll = pScroll;
    if (ppContent != nullptr)
        *ppContent = pContent;
    return pGroupGrid;
}

#endif
