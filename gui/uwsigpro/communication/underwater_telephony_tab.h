#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_TAB_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_TAB_H
// The analog telephony's page in the speech communication tab: a "Main"
// block diagram of the transmit and receive chains (eleven blocks, each with
// an "On" box on its stage's switch) and one page per stage the telephony
// built.  A stage not built has a grey block and box and no page; the two
// bandpass blocks open nothing.  GUI thread; the boxes write the stages'
// switch bytes while frames run.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TovixTabWidget;
struct tTovixAlgCoreUnderwaterTelephony;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixAnalogUnderwaterTelephony : public TovixWidget
{
    Q_OBJECT
public:
    // The telephony is reached through the underwater top (its
    // communication node, speech node, analog telephony); all must outlive
    // the tab.
    TabAlgStructTovixAnalogUnderwaterTelephony(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                               QWidget* pParent);

    TovixTabWidget* pages() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pMain; }

public slots:
    // Nothing to do at the start and stop of processing.
    void startProcessing() {}
    void stopProcessing() {}

private:
    tTovixAlgCoreUnderwaterTelephony* telephony() const;
    void buildMainPage();

    bool m_bBuilt = false;
    tTovixAlgCoreUwsigpro* m_psUwsigpro;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
    QWidget* m_pFbAnaHyd = nullptr;
    QWidget* m_pFbAnaMic = nullptr;
    QWidget* m_pFbSyn = nullptr;
    QWidget* m_pModulation = nullptr;
    QWidget* m_pDemodulation = nullptr;
    QWidget* m_pSpeechEnh = nullptr;
    QWidget* m_pNele = nullptr;
    QWidget* m_pTalkInt = nullptr;
    QWidget* m_pPostproc = nullptr;
};

#endif
