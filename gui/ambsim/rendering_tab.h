#ifndef TOVIX_GUI_AMBSIM_RENDERING_TAB_H
#define TOVIX_GUI_AMBSIM_RENDERING_TAB_H
// Page of the spatial rendering: one tab "Main" with the block diagram of
// the four renderers (amplitude panning, Ambisonics, wave field synthesis,
// bass management) between the virtual sources and the auxiliary
// loudspeaker spectra.  A renderer's "On" box is bound to its bActive when
// its flag is set (only Ambisonics is ever built) and disabled otherwise;
// the blocks lead to no page.  No refresh of its own.  GUI thread; the
// record must outlive the page.

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreAmbsimSpatial;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiCommonOverviewCheckBox;

class TabAlgstructAmbsimRendering : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimRendering(tTovixAlgCoreAmbsimSpatial* psSpatial, TovixWidget* pParentTovixWidget,
                                QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // The "On" boxes from top to bottom: panning, Ambisonics, WFS, bass.
    TovixGuiCommonOverviewCheckBox* onBox(int i) const { return m_apOn[i]; }

private:
    tTovixAlgCoreAmbsimSpatial* m_psSpatial;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TovixGuiCommonOverviewCheckBox* m_apOn[4] = {};
};

#endif
