#ifndef TOVIX_GUI_AMBSIM_AMBSIG_TAB_H
#define TOVIX_GUI_AMBSIM_AMBSIG_TAB_H
// Page of the ambiance signals: the block diagram "Main" (the loudspeaker
// and reference wave readers, each followed by its analysis filterbank, an
// "On" box beside every block) and one sub-page per wave reader and
// filterbank that is enabled and exists.  A refresh re-applies that rule and
// forwards "Wavreader" paths to both reader pages; while processing runs
// only the reference reader's file selection is locked.  The page owns its
// sub-pages in the info-page cascade.  GUI thread; the record must outlive
// the page.

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreAmbsimAmbsig;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonWavreader;

class TabAlgstructAmbsimAmbsig : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimAmbsig(tTovixAlgCoreAmbsimAmbsig* psAmbsig, TovixWidget* pParentTovixWidget, QWidget* pParent);

    void handleUpdateRequest(const QString& qPath);
    void disableFileSelection();
    void enableFileSelection();

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonWavreader* wavreaderRefPage() const { return m_pWavreaderRef; }
    TabAlgoStructureTovixCommonFilterbank* filterbankRefPage() const { return m_pFilterbankRef; }
    TabAlgoStructureTovixCommonWavreader* wavreaderLspPage() const { return m_pWavreaderLsp; }
    TabAlgoStructureTovixCommonFilterbank* filterbankLspPage() const { return m_pFilterbankLsp; }

private:
    void updateSubPages();
    void buildOverview();

    tTovixAlgCoreAmbsimAmbsig* m_psAmbsig;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonWavreader* m_pWavreaderRef = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFilterbankRef = nullptr;
    TabAlgoStructureTovixCommonWavreader* m_pWavreaderLsp = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFilterbankLsp = nullptr;
};

#endif
