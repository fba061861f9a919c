#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_COMMUNICATION_TAB_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UNDERWATER_COMMUNICATION_TAB_H
// The underwater communication node's page in the underwater tab: a "Main"
// block diagram (speech and data branch, each with its "On" box) and one
// page per branch the core created at init.  Start and stop of processing
// are passed on to the speech and the data modem tab.  GUI thread; the boxes write the
// branches' switch bytes while frames run (read by the frames once each).

#include "app/widgets/tovix_widget.h"

class TabAlgStructTovixUwcSpeechComm;
class TabAlgStructTovixUwcUwd;
class TabAlgoStructureCommonOverviewGui;
class TovixTabWidget;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixUnderwaterCommunication : public TovixWidget
{
    Q_OBJECT
public:
    // psUwsigpro and its communication node must outlive the tab.
    TabAlgStructTovixUnderwaterCommunication(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                             QWidget* pParent);

    TovixTabWidget* pages() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pMain; }
    TabAlgStructTovixUwcUwd* dataPage() const { return m_pDataPage; }
    TabAlgStructTovixUwcSpeechComm* speechPage() const { return m_pSpeechPage; }

public slots:
    // Slots: the underwater tab finds these hooks by name.
    void startProcessing();
    void stopProcessing();

private:
    void buildMainPage();

    bool m_bBuilt = false;
    tTovixAlgCoreUwsigpro* m_psUwsigpro;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgStructTovixUwcSpeechComm* m_pSpeechPage = nullptr;
    TabAlgStructTovixUwcUwd* m_pDataPage = nullptr;
};

#endif
