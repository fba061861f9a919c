#ifndef TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWC_SPEECH_COMM_TAB_H
#define TOVIX_GUI_UWSIGPRO_COMMUNICATION_UWC_SPEECH_COMM_TAB_H
// The speech communication's page in the communication tab: a "Main" block
// diagram with a block and an "On" box per telephony variant that exists,
// and one page per such variant ("Analog Telephony", "MAD Telephony").  A
// variant that was off at start-up has a grey block and an unbound, grey
// box.  The start and stop of processing reach the analog page once the
// page is built.  GUI thread; the boxes write the variants' switch bytes
// while frames run.

#include "app/widgets/tovix_widget.h"

class TabAlgStructTovixAnalogUnderwaterTelephony;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixUwcMadComm;
class TovixTabWidget;
struct tTovixAlgCoreUwcSpeechComm;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixUwcSpeechComm : public TovixWidget
{
    Q_OBJECT
public:
    // The node and the underwater top must outlive the page.
    TabAlgStructTovixUwcSpeechComm(tTovixAlgCoreUwcSpeechComm* psSpeechComm, tTovixAlgCoreUwsigpro* psUwsigpro,
                                   TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* pages() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pMain; }
    TabAlgStructTovixAnalogUnderwaterTelephony* analogPage() const { return m_pAnalog; }
    TabAlgoStructureTovixUwcMadComm* madPage() const { return m_pMad; }

public slots:
    void startProcessing();
    void stopProcessing();

private:
    void buildMainPage();

    bool m_bBuilt = false;
    tTovixAlgCoreUwcSpeechComm* m_psSpeechComm;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgStructTovixAnalogUnderwaterTelephony* m_pAnalog = nullptr;
    TabAlgoStructureTovixUwcMadComm* m_pMad = nullptr;
};

#endif
