#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_CHAN_TAB_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_CHAN_TAB_H
// "Channel Sim." page of the sonar simulation: the channel model's block
// diagram ("Main"), the main convolution's page and one page per ray tracer
// enabled when the page is built.  While processing runs the tracers'
// parameter controls are disabled (before the first frame) and a 100 ms
// timer redraws the traces of every tracer whose plot switch is on; the
// environment page's wall switches reach the tracers' xy plots.  GUI thread.
#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSyssimSonarChannelSim;
class QTimer;
class TabAlgoStructureCommonOverviewGui;
class TabAlgstructCommonConvOlsMatrix;
class TabAlgstructSyssimSonarChanFreqRespRayTracing;
class TovixTabWidget;

class TabAlgstructSyssimSonarChanFreqResp : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarChanFreqResp(tTovixAlgCoreSyssimSonarChannelSim* psChannelSim,
                                        TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgstructCommonConvOlsMatrix* convolutionTab() const { return m_pConv; }
    // 0 transmitter to target, 1 target to receiver, 2 transmitter to receiver; null when disabled.
    TabAlgstructSyssimSonarChanFreqRespRayTracing* rayTracingTab(int i) const { return m_apRayTracing[i]; }
    QTimer* refreshTimer() const { return m_pTimer; }

signals:
    void switchToTabMainProcessing();

public slots:
    void startProcessing();
    void stopProcessing();
    void updateNorthWall(bool bEnabled);
    void updateSouthWall(bool bEnabled);
    void updateWestWall(bool bEnabled);
    void updateEastWall(bool bEnabled);
    void updateRayTraces();

private:
    void buildOverview();
    // The tracers whose tab exists and whose plot switch is on, in the order
    // transmitter to target, target to receiver, transmitter to receiver.
    template <typename F>
    void forPlottingTracers(F f);

    tTovixAlgCoreSyssimSonarChannelSim* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgstructSyssimSonarChanFreqRespRayTracing* m_apRayTracing[3] = {};
    TabAlgstructCommonConvOlsMatrix* m_pConv = nullptr;
    QTimer* m_pTimer = nullptr;
    bool m_bBuilt = false;
};

#endif
