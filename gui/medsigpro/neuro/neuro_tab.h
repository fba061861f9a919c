#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_NEURO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_NEURO_TAB_H
// Tab of the neurology module: a page per selection, converter and analysis
// switched on when the tab is built, and the "Main" diagram.  The "On"
// boxes of the selections and analyses write their bActive (relaxed atomic
// stores; the processing reads them per frame: an unticked selection
// copies, an unticked analysis is bypassed).  The converters run while
// their switches are on whatever their direction flags say, so their boxes
// are shown disabled.  GUI thread; the struct must outlive the tab.
#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
struct tTovixAlgCoreNeuro;

class TabAlgoStructureTovixNeuro : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixNeuro(tTovixAlgCoreNeuro* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    void buildOverview();

    tTovixAlgCoreNeuro* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    // Selections: medical input, microphone, loudspeaker, medical output.
    QWidget* m_apSigsel[4] = {};
    // Converters: tremor in, nerve in, microphone in, loudspeaker out,
    // medical out.
    QWidget* m_apSrc[5] = {};
    QWidget* m_pNerve = nullptr;
    QWidget* m_pTremor = nullptr;
};

#endif
