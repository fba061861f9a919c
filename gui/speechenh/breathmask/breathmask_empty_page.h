#ifndef TOVIX_GUI_SPEECHENH_BREATHMASK_BREATHMASK_EMPTY_PAGE_H
#define TOVIX_GUI_SPEECHENH_BREATHMASK_BREATHMASK_EMPTY_PAGE_H
// The page of a breathing-mask stage without controls of its own: the
// page's tab widget (flush with its edges) holding an empty diagram "Main".

#include <QString>
#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"

inline void breathmaskEmptyPage(TovixWidget* pPage)
{
    QVBoxLayout* pLayout = new QVBoxLayout(pPage);
    pLayout->setContentsMargins(0, 0, 0, 0);
    TovixTabWidget* pTabs = new TovixTabWidget(pPage);
    pLayout->addWidget(pTabs);
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 6, pTabs, QString(), pPage, pPage);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    pTabs->addTab(o, QStringLiteral("Main"));
    pTabs->setCurrentWidget(o);
}

#endif
