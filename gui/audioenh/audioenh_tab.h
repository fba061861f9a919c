#ifndef TOVIX_GUI_AUDIOENH_AUDIOENH_TAB_H
#define TOVIX_GUI_AUDIOENH_AUDIOENH_TAB_H
// Family tab of the audio enhancement: the block diagram ("Main"), the
// input signal selection, the spatial panning (when built) and the signal
// generator.  Refresh paths below "Audioenh" whose first section is the
// panning's key go to the panning page.  GUI thread; the module must
// outlive the tab.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreAudioenh;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixAudioenhSpatialpanning;
class TabAlgoStructureTovixCommonSiggen;
class TabAlgoStructureTovixCommonSigsel;
class TovixTabWidget;

class TabAlgoStructureTovixAudioenh : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAudioenh(tTovixAlgCoreAudioenh* psAudioenh, TovixWidget* pParentTovixWidget,
                                  QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixAudioenhSpatialpanning* spatialpanningPage() const { return m_pSpatialpanning; }
    TabAlgoStructureTovixCommonSiggen* siggenPage() const { return m_pSiggen; }
    TabAlgoStructureTovixCommonSigsel* sigselPage() const { return m_pSigsel; }

public slots:
    // qPath: the module path after "Audioenh".
    void handleUpdateRequest(const QString& qPath);

private:
    void buildOverview();

    tTovixAlgCoreAudioenh* m_psAudioenh;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixAudioenhSpatialpanning* m_pSpatialpanning = nullptr;
    TabAlgoStructureTovixCommonSiggen* m_pSiggen = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
};

#endif
