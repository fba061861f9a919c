#ifndef TOVIX_GUI_CONNECTIONS_CONNECTIONS_GUI_H
#define TOVIX_GUI_CONNECTIONS_CONNECTIONS_GUI_H

// The "Connections" tab of the main window: the overview page "Main" and
// one page per existing connection module, in the order GSM, GPS, TCP/IP,
// UDP/IP audio, OSC, answering machine, hands-free, QuSpin OPM (CAN never
// has one).  It routes GUI update requests of the connections to the pages
// and starts and stops the GPS track recording with real-time processing.
//
// Module pages join through a page factory per switch (setPageFactory): the
// UDP/IP audio, TCP/IP server and magnetometer (QuSpin OPM) pages are built
// in; the pages of other modules register theirs as they are built, and a
// switch without a factory gets no page.  A page
// is connected by name: its signal moduleStatusChanged(bool, QString) feeds
// the module's overview box, its slot handleUpdateRequest(QString) takes
// routed requests, and the GPS page's autoStartRecording() and
// autoStopRecording() follow processing; what a page lacks is skipped.
//
// The main window builds the tab only when the connections manager exists
// (makeConnectionsTab, installed with the window's tab factory).  GUI
// thread only; the manager and its modules outlive the tab.

#include "app/widgets/tovix_widget.h"

class QObject;
class TovixConnections;
class TovixConnectionsOverviewGui;
class TovixConnectionsUdpipAudioGui;
class TovixTabWidget;
struct TovixFamilyTabContext;

class TovixConnectionsGui : public TovixWidget
{
    Q_OBJECT
public:
    // A module's page: the overview page as parent page, the module object
    // of the manager (null when the module is not part of the build) and
    // the parent widget; null: no page.
    typedef QWidget* (*PageFactory)(TovixWidget* pOverview, QObject* pModule, QWidget* pParent);
    // For a switch of TovixConnections (null gives back the built-in
    // factory, or none).  Read by every later construction.
    static void setPageFactory(int iSwitch, PageFactory pfFactory);
    static PageFactory pageFactory(int iSwitch);

    TovixConnectionsGui(TovixConnections* pManager, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    TovixTabWidget* tabWidget() const { return m_pTabs; }
    TovixConnectionsOverviewGui* overview() const { return m_pOverview; }
    // The page of a switch (null when it has none).
    QWidget* page(int iSwitch) const;
    QWidget* gpsPage() const;
    QWidget* gsmPage() const;
    QWidget* tcpipPage() const;
    TovixConnectionsUdpipAudioGui* udpipPage() const;

public slots:
    void switchToTabConnectionsGsm();
    void switchToTabConnectionsCan();
    void switchToTabConnectionsGps();
    void switchToTabConnectionsTcpip();
    void switchToTabConnectionsUdp();
    void switchToTabConnectionsOsc();
    void switchToTabConnectionsAnswerma();
    void switchToTabConnectionsHandsfree();
    void switchToTabConnectionsQuspinOpm();
    // The path after "Connections": its first section names the page.
    void handleUpdateRequest(QString qPath);
    void onProcessingStarted();
    void onProcessingStopped();
    // The main window's start and stop hooks.
    void startProcessing() { onProcessingStarted(); }
    void stopProcessing() { onProcessingStopped(); }

private:
    void showPage(int iSwitch);

    TovixConnections* m_pManager;  // not owned
    TovixTabWidget* m_pTabs;
    TovixConnectionsOverviewGui* m_pOverview;
    QWidget* m_apPages[16] = {};
};

// The tab for the main window's tab factory: null without a connections
// manager (then there is no tab).
QWidget* makeConnectionsTab(const TovixFamilyTabContext& sContext);

#endif
