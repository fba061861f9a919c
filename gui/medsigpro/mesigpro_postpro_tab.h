#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_POSTPRO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_POSTPRO_TAB_H
// Tab of the ME post-processing: a "Main" block diagram (detrending,
// high-pass, low-pass, equalization, each with its "On" box bound to the
// stage's bActive) and one page per stage enabled when the module was
// initialised.  A stage that was off has a disabled block and box.

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMedsigproMesigproPostpro;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonBiquadPlot;
class TabAlgoStructureTovixCommonGainDelay;
class TabAlgoStructureTovixCommonOffsetremoval;
class TovixTabWidget;

class TabAlgoStructureTovixMedsigproMesigproPostpro : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproPostpro(tTovixAlgCoreMedsigproMesigproPostpro* psPostpro,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonOffsetremoval* detrendingPage() const { return m_pDetrending; }
    TabAlgoStructureTovixCommonBiquadPlot* highpassPage() const { return m_pHighpass; }
    TabAlgoStructureTovixCommonBiquadPlot* lowpassPage() const { return m_pLowpass; }
    TabAlgoStructureTovixCommonGainDelay* equalizationPage() const { return m_pEqualization; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproMesigproPostpro* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonOffsetremoval* m_pDetrending = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pHighpass = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pLowpass = nullptr;
    TabAlgoStructureTovixCommonGainDelay* m_pEqualization = nullptr;
};

#endif
