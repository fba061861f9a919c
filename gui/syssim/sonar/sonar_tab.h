#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_TAB_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_TAB_H
// Page of the sonar system simulation inside the system-simulation tab: the
// block diagram ("Main") from the projector signals through the dry-to-wet
// hardware, the channel simulation (or the wave reader), the noise and the
// wet-to-dry hardware to the hydrophone signals, whose "On" boxes switch the
// children while frames run, and one page per child.  Which blocks are
// enabled, which pages exist and which flag each box is bound to is decided
// once, from the module's switches when the page is built.
//
// The environment page is TabAlgstructSyssimSonarEnv and the channel
// simulation's TabAlgstructSyssimSonarChanFreqResp; a factory installed with
// setPageFactory replaces either (an empty factory function: a page without
// controls under the same title).  Either page may offer the signals
// shippingActivityChanged(float), windSpeedChanged(float) and the four wall
// signals, and the slots startProcessing() and stopProcessing(), which this
// page connects and calls.  GUI thread; the module must outlive the page.
#include <QString>

#include <functional>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSyssimSonar;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonWavreader;
class TabAlgstructSyssimSonarHardwareSim;
class TabAlgstructSyssimSonarNoiseGen;
class TabAlgstructSyssimSonarSys;
class TovixTabWidget;

class TabAlgstructSyssimSonar : public TovixWidget
{
    Q_OBJECT
public:
    enum Page
    {
        PageEnvironment,
        PageChannelSim,
        PageCount
    };
    // Builds the page on the module's environment (PageEnvironment) or
    // channel simulation (PageChannelSim) struct, which may be null; an empty
    // function gives a page without controls.
    using PageFactory = std::function<QWidget*(void* pvModule, TovixWidget* pOwner)>;
    static void setPageFactory(Page ePage, PageFactory factory);

    TabAlgstructSyssimSonar(tTovixAlgCoreSyssimSonar* psSonar, TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    QWidget* environmentTab() const { return m_pEnvironment; }
    QWidget* channelSimTab() const { return m_pChannelSim; }
    TabAlgstructSyssimSonarSys* systemTab() const { return m_pSystem; }
    TabAlgstructSyssimSonarHardwareSim* dryToWetTab() const { return m_pDryToWet; }
    TabAlgstructSyssimSonarHardwareSim* wetToDryTab() const { return m_pWetToDry; }
    TabAlgstructSyssimSonarNoiseGen* noiseGenTab() const { return m_pNoiseGen; }
    TabAlgoStructureTovixCommonWavreader* wavreaderTab() const { return m_pWavreader; }

signals:
    void switchToTabMainProcessing();

public slots:
    // Any path refreshes the boxes of the block diagram.
    void handleUpdateRequest(QString qModulePath);
    // Processing starts / stops: forwarded to the channel-simulation and the
    // environment pages (nothing happens before the page is built).
    void startProcessing();
    void stopProcessing();

private:
    void buildOverview();
    void connectEnvironment();

    tTovixAlgCoreSyssimSonar* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonWavreader* m_pWavreader = nullptr;
    TabAlgstructSyssimSonarHardwareSim* m_pWetToDry = nullptr;
    TabAlgstructSyssimSonarHardwareSim* m_pDryToWet = nullptr;
    QWidget* m_pEnvironment = nullptr;
    TabAlgstructSyssimSonarSys* m_pSystem = nullptr;
    QWidget* m_pChannelSim = nullptr;
    TabAlgstructSyssimSonarNoiseGen* m_pNoiseGen = nullptr;
    bool m_bBuilt = false;  // the hooks act only once the constructor has finished
};

#endif
