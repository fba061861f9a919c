#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGANA_TAB_H
// Tab of the ME signal analysis: the pages of its two selections, its
// analysis filterbank, its spectrum analyser and time-domain analysis (those
// enabled at construction) and, as "Main", its block diagram, whose blocks
// open the pages and whose "On" boxes switch the children.  Refresh
// requests of the time-domain analysis reach its page.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixMedsigproMesigproSiganaTdana;
struct tTovixAlgCoreMedsigproMesigproSigana;

class TabAlgoStructureTovixMedsigproMesigproSigana : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigana(tTovixAlgCoreMedsigproMesigproSigana* psSigana,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

    // A path whose first section is the time-domain analysis's key goes,
    // without it, to that page; others change nothing.
    void handleUpdateRequest(const QString& qModulePath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // The page of the order 1..5 (selection to analysis, filterbank,
    // selection to the spectrum analyser, spectrum analyser, time-domain
    // analysis), null where it was not built.
    QWidget* page(int iOrder) const { return iOrder >= 1 && iOrder <= 5 ? m_apPages[iOrder] : nullptr; }
    TabAlgoStructureTovixMedsigproMesigproSiganaTdana* tdanaPage() const { return m_pTdana; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproMesigproSigana* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_apPages[6] = {};
    TabAlgoStructureTovixMedsigproMesigproSiganaTdana* m_pTdana = nullptr;
};

#endif
