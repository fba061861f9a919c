#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_PREPRO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_PREPRO_TAB_H
// Tab of one ME pre-processing instance: the block diagram ("Main") and one
// page per stage enabled at the module's init (pre filter, modulation
// signal selection, post filter, equalization).  The diagram's "On" boxes
// switch the stages while frames run.  GUI thread; the module must outlive
// the tab.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMedsigproMesigproPrepro;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonGainDelay;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixMedsigproMesigproPreproFilter;
class TabAlgoStructureTovixMedsigproMesigproPreproDemodulation;

class TabAlgoStructureTovixMedsigproMesigproPrepro : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproPrepro(tTovixAlgCoreMedsigproMesigproPrepro* psPrepro,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

    // A path whose first section is the gain and delay's module key goes,
    // without that section, to the equalization page; others change nothing.
    void handleUpdateRequest(QString qModulePath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixMedsigproMesigproPreproFilter* preFilterPage() const { return m_pPreFilter; }
    TabAlgoStructureTovixCommonSigsel* sigselPage() const { return m_pSigsel; }
    TabAlgoStructureTovixMedsigproMesigproPreproFilter* postFilterPage() const { return m_pPostFilter; }
    TabAlgoStructureTovixMedsigproMesigproPreproDemodulation* demodulationPage() const { return m_pDemodulation; }
    TabAlgoStructureTovixCommonGainDelay* equalizationPage() const { return m_pEqualization; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproMesigproPrepro* m_psPrepro;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixMedsigproMesigproPreproFilter* m_pPreFilter = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixMedsigproMesigproPreproFilter* m_pPostFilter = nullptr;
    TabAlgoStructureTovixMedsigproMesigproPreproDemodulation* m_pDemodulation = nullptr;
    TabAlgoStructureTovixCommonGainDelay* m_pEqualization = nullptr;
};

#endif
