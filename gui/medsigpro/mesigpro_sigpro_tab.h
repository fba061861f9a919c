#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGPRO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_SIGPRO_TAB_H
// Tab of the ME frequency-domain signal processing: the pages of its
// filterbanks and enabled children and, as "Main", its block diagram, whose
// blocks open the pages and whose "On" boxes switch the children.  Below
// 1600 px the blocks show their narrow texts.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
struct tTovixAlgCoreMedsigproMesigproSigpro;

class TabAlgoStructureTovixMedsigproMesigproSigpro : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigpro(tTovixAlgCoreMedsigproMesigproSigpro* psSigpro,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // The page of the table's row 1..11, or null where it was not built.
    QWidget* page(int iRow) const { return iRow >= 1 && iRow <= 11 ? m_apPages[iRow] : nullptr; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproMesigproSigpro* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_apPages[12] = {};
};

#endif
