#ifndef TOVIX_GUI_SPEECHENH_ICC_PHONEPOSTPROC_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_PHONEPOSTPROC_TAB_H
// Tab of the ICC phone post-processing: a block diagram of its two stages
// (synthesis filterbank, limiter) with their run switches, and the common
// tabs of the stages that exist.  The ICC tab adds it when the phone
// post-processing exists.  GUI thread; the core struct must outlive the tab.

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSpeechenhIccPhonepostproc;
class TabAlgoStructureCommonOverviewGui;

class TabAlgoStructureTovixSpeechenhIccPhonepostproc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechenhIccPhonepostproc(tTovixAlgCoreSpeechenhIccPhonepostproc* psPhonepostproc,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    QWidget* filterbankPage() const { return m_pSynFB; }
    QWidget* limiterPage() const { return m_pLimiter; }

private:
    void buildOverview();

    tTovixAlgCoreSpeechenhIccPhonepostproc* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_pSynFB = nullptr;
    QWidget* m_pLimiter = nullptr;
};

#endif
