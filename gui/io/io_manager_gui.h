#ifndef TOVIX_GUI_IO_IO_MANAGER_GUI_H
#define TOVIX_GUI_IO_IO_MANAGER_GUI_H

// The main window's "IO manager" tab: one page per device, the two signal
// mapping pages and a "Main" page with the frame path as a block diagram
// (devices, input mapping, algorithmic core, output mapping, devices) whose
// blocks lead to the pages.  It is also the main window's one entry to the
// I/O pages: file-playback controls, the actions that open a mapper page and
// update requests for I/O paths go through it.
//
// Device pages plug in by device type: registerDevicePage and
// registerAsyncDevicePage name the constructor of a type's page; a type
// without one gets the plain page base with no information page.  The pages
// of the sound card, file, g.tec, NI, UDP, ECG and GPS devices are
// registered by this library itself; the pages other libraries add register
// before the tab is built.
//
// The tab is built once from the devices the I/O manager holds then and does
// not follow later changes; it keeps no reference to the manager.  The pages
// belong to the tab widget.  GUI thread only.

#include <QList>
#include <QString>

#include <functional>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class IOAbstract;
class IOAbstractGui;
class IOAsyncAbstract;
class IOAsyncAbstractGui;
class IOFileGui;
class IOManager;
class IOSignalMapperGui;
class TabAlgoStructureCommonOverviewGui;

class IOManagerGui : public TovixWidget
{
    Q_OBJECT
public:
    using DevicePageFactory = std::function<IOAbstractGui*(IOAbstract*, TovixWidget*, QWidget*)>;
    using AsyncDevicePageFactory = std::function<IOAsyncAbstractGui*(IOAsyncAbstract*, TovixWidget*, QWidget*)>;
    // Constructor of the pages of one device type (IOType / IOAsyncType);
    // an empty function restores the default: the library's own page of
    // that type, else the plain page base.
    static void registerDevicePage(int iType, DevicePageFactory factory);
    static void registerAsyncDevicePage(int iType, AsyncDevicePageFactory factory);

    IOManagerGui(IOManager* pIoManager, TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~IOManagerGui() override;

    // The file operations act when page 0 (the master's) is a file device
    // page and do nothing otherwise.
    // The main window reaches them through the meta-object.
    Q_INVOKABLE void setFileStepControl(bool bOn);
    Q_INVOKABLE void setFileTimeSimulation(bool bOn);
    Q_INVOKABLE void fileStep();
    Q_INVOKABLE void setFileSpeed(T_FLOAT fFactor);

    TovixTabWidget* tabs() const { return m_pTabWidget; }
    const QList<IOAbstractGui*>& devicePages() const { return m_devicePages; }
    const QList<IOAsyncAbstractGui*>& asyncDevicePages() const { return m_asyncPages; }
    IOSignalMapperGui* inputMappingPage() const { return m_pMapperIn; }
    IOSignalMapperGui* outputMappingPage() const { return m_pMapperOut; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return m_pMainPage; }

signals:
    void switchToMainOverviewTab();
    void stepControlEnabled(bool bOn);
    void stepTimeSimEnabled(bool bOn);

public slots:
    // The group argument (IOChannelGroup) has no further effect.
    void switchToTabMapperIn(int iGroup);
    void switchToTabMapperOut(int iGroup);
    void switchToTabMapperDirectly(int iIndex);
    // Drops the first section of the path and hands the rest to every
    // synchronous device page.
    void handleUpdateRequest(const QString& qPath);

private:
    void addDevicePage(IOAbstract* pDevice);
    void addAsyncDevicePage(IOAsyncAbstract* pDevice);
    void buildMainPage();
    IOFileGui* masterFilePage() const;

    QList<IOAbstractGui*> m_devicePages;
    QList<IOAsyncAbstractGui*> m_asyncPages;
    TovixTabWidget* m_pTabWidget;
    IOSignalMapperGui* m_pMapperIn = nullptr;
    IOSignalMapperGui* m_pMapperOut = nullptr;
    TovixWidget* m_pParentTovixWidget;
    TabAlgoStructureCommonOverviewGui* m_pMainPage = nullptr;
    int m_iInputSum = 0;
    int m_iOutputSum = 0;
};

#endif
