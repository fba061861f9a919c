#ifndef TOVIX_GUI_AMBSIM_AMBSIM_BLOCKS_H
#define TOVIX_GUI_AMBSIM_AMBSIM_BLOCKS_H
// Pieces shared by the ambience simulation's pages: a block of a block
// diagram with its "On" box one unit to the right, the switch a box binds
// to, and the rule by which a page keeps its optional sub-pages.

#include <QObject>
#include <QString>
#include <QTabWidget>

#include "app/widgets/overview_page.h"
#include "core/runtime/types.h"

// Connector kinds used by the diagrams.
enum
{
    kAmbsimArrowDown = 2,
    kAmbsimArrowRight = 6,
    kAmbsimNoHead = 8
};

// The block (opening pPage when enabled) and its box bound to pbFlag; the
// box is disabled without a flag.
inline void addAmbsimBlock(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow,
                           bool bEnabled, QWidget* pPage, double x, double y, double w, double h, T_BOOL* pbFlag)
{
    o->addPushButton(o, wide, narrow, bEnabled, pPage, x, y, 0, 0, w, h);
    TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, pbFlag, x + w, y, 0, 0, QObject::tr("On"), QString());
    if (pbFlag == nullptr && pBox != nullptr)
        pBox->setEnabled(false);
}

// The switch of a sub-module: null while it is disabled or missing.
template <typename T>
T_BOOL* ambsimSwitchOf(T_BOOL bEnabled, T* psPart)
{
    return bEnabled && psPart != nullptr ? &psPart->bActive : nullptr;
}

// A sub-page is built and inserted (an index beyond the count appends) when
// it is missing while its module is enabled and exists, and removed only
// when the module is both disabled and gone; otherwise it stays as it is.
template <typename Page, typename Make>
void updateAmbsimSubPage(QTabWidget* pTabs, Page** ppPage, T_BOOL bEnabled, const void* pvRecord, int iIndex,
                         const QString& title, Make make)
{
    if (*ppPage == nullptr && bEnabled && pvRecord != nullptr)
    {
        *ppPage = make();
        pTabs->insertTab(iIndex, *ppPage, title);
    }
    else if (*ppPage != nullptr && !bEnabled && pvRecord == nullptr)
    {
        pTabs->removeTab(pTabs->indexOf(*ppPage));
        delete *ppPage;
        *ppPage = nullptr;
    }
}

#endif
