#ifndef TOVIX_APP_WINDOW_GUI_PC_H
#define TOVIX_APP_WINDOW_GUI_PC_H

// The main window of the PC layout.
//
// Left: a fixed column of controls (logo, Start/Stop, global gain, file
// playback, Undock/Redock, one shortcut row per enabled family with its "On"
// box bound to the family module's bActive byte, connections, measurements,
// user window, Exit).  Right: a horizontal splitter holding a vertical
// splitter (the algorithmic tab tree above the visualisation pages) and,
// while pages are undocked, the dock area.
//
// The algorithmic tab tree has the "Main" block diagram, then the window's
// own tabs (IO manager, user window) and one tab per enabled family, in the
// order of the tab steps.  What the window knows of a family (title, tab
// constructor, shortcut row, refresh routing, start and stop hooks) comes
// from the family's application row (app/family/family_row.h); a family
// without a tab constructor gets a plain page with its title, so the tabs
// always follow the core's enable bytes.  Which tabs exist is decided once,
// by buildMainWindow.
//
// Requests: the GUI controller hands over every GUI update request that is
// not a system request, without the product word ("Algcore.Speechenh.Icc");
// handleGuiUpdateRequest passes the rest of the path to the tab that owns it
// by calling that tab's handleUpdateRequest(QString) slot.  Start, Stop, Exit
// and closing the window only post "Tovix.System.Start" / "Stop" / "Exit";
// the buttons change when the controller reports the outcome.
//
// window_settings_main.ini in the configuration folder keeps size, position,
// splitters and the undocked pages from one run to the next: read while the
// window is built, written by the destructor.  GUI thread only.

#include <QList>
#include <QMainWindow>
#include <QObjectList>
#include <QPointer>
#include <QString>

#include <functional>

#include "app/family/family_row.h"
#include "core/runtime/types.h"
#include "core/top/family.h"

class FaderWidget;
class IOManager;
class IOManagerGui;
class MessageTab;
class QCheckBox;
class QDial;
class QDockWidget;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSize;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class QwtSlider;
class TabAlgoStructureTovixMain;
class TabMemoryManagement;
class TovixGuiMain;
class TovixGuiPcTaT;
class TovixGuiSettings;
class TovixPlotterAddPlots;
class TovixTabWidget;
class TovixWidget;
class UndockedWidget;
struct tTovixAlgCore;

class TovixGuiPc : public QMainWindow
{
    Q_OBJECT

public:
    // Tabs after "Main": one per family (the family's TOVIX_FAMILY_ index),
    // then the window's own.
    enum Tab
    {
        TAB_SPEECHENH = TOVIX_FAMILY_SPEECHENH,
        TAB_AUDIOENH = TOVIX_FAMILY_AUDIOENH,
        TAB_MIXER = TOVIX_FAMILY_MIXER,
        TAB_AMBSIM = TOVIX_FAMILY_AMBSIM,
        TAB_SYSEVAL = TOVIX_FAMILY_SYSEVAL,
        TAB_MEDSIGPRO = TOVIX_FAMILY_MEDSIGPRO,
        TAB_UWSIGPRO = TOVIX_FAMILY_UWSIGPRO,
        TAB_SYSSIM = TOVIX_FAMILY_SYSSIM,
        TAB_DIALOG = TOVIX_FAMILY_DIALOG,
        TAB_CTCPRE = TOVIX_FAMILY_CTCPRE,
        TAB_CTCPOST = TOVIX_FAMILY_CTCPOST,
        TAB_HWTEST = TOVIX_FAMILY_HWTEST,
        TAB_MEASREC = TOVIX_FAMILY_MEASREC,
        TAB_IOMANAGER = TOVIX_FAMILY_COUNT,
        TAB_CONNECTIONS,
        TAB_EXO,
        NUM_TABS
    };

    // What a tab constructor gets (app/family/family_row.h).
    using TabContext = TovixFamilyTabContext;
    using TabFactory = std::function<QWidget*(const TabContext&)>;
    // Puts a constructor in place of a tab's own (its family row's, or the
    // window's for its own tabs); null takes the override back.  A
    // constructor that gives null makes the plain page.  Read by every later
    // buildMainWindow.
    static void setTabFactory(int iTab, TabFactory factory);
    static QString tabTitle(int iTab);

    TovixGuiPc(TovixGuiMain* pGuiMain, TovixGuiSettings* pSettings);
    // Writes the window settings.
    ~TovixGuiPc() override;

    // Builds every widget; called once, right after construction.
    void buildMainWindow();
    // Whether the families' tabs are built when first shown (or asked for)
    // instead of in buildMainWindow; the program's window does so.  Before
    // buildMainWindow.
    void setFamilyTabsBuiltWhenShown(bool bDeferred) { m_bDeferFamilyTabs = bDeferred; }
    static QString styleSheetText();
    // The I/O manager to use when the controller has none (a controller
    // without main object: tools and tests).  Before buildMainWindow.
    void setIoManagerFallback(IOManager* pIoManager) { m_pIoManagerOverride = pIoManager; }

    // window_settings_main.ini in the configuration folder.
    static QString windowSettingsFile();
    void readWindowSettings();
    void writeWindowSettings();

    // Docking.  The dock area is a "Docked widgets" group at the right end of
    // the horizontal splitter holding a main window for the dock widgets.
    void undockPage(QTabWidget* pTabWidget, int iIndex, const QList<int>& qTabPath);
    void createDockArea();
    void ensureDockArea();
    QMainWindow* dockHostWindow();
    void removeDockAreaIfEmpty();
    void connectTabSelection(QTabWidget* pTabWidget);

    // Widgets and state, for the controller and for tests.
    TovixTabWidget* algorithmicTabWidget() const { return m_pAlgTabs; }
    TovixTabWidget* visualizationTabWidget() const { return m_pVisuTabs; }
    TabAlgoStructureTovixMain* mainTab() const { return m_pMainTab; }
    // A family's tab is built when it is first shown (or asked for here);
    // until then the tab tree holds an empty page in its place.
    QWidget* tab(int iTab) { return builtTab(iTab); }
    // Whether the tab was built already (false for a tab that is not there).
    bool isTabBuilt(int iTab) const { return m_apTabs[iTab] != nullptr; }
    MessageTab* messageTab() const { return m_pMessageTab; }
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* undockButton() const { return m_pUndock; }
    QPushButton* redockButton() const { return m_pRedock; }
    QGroupBox* shortcutsGroup() const { return m_pShortcuts; }
    // The widget holding the control column's groups.
    QWidget* controlColumn() const { return m_pColumn; }
    // The "Connections" group (null without a connections manager).
    QGroupBox* connectionsGroup() const { return m_pConnectionsGroup; }
    QDial* gainDial() const { return m_pGainDial; }
    QLabel* gainLabel() const { return m_pGainLabel; }
    // The "Simulation control" group (null unless the master plays files).
    QPushButton* fileStepButton() const { return m_pFileStep; }
    QCheckBox* fileStepBox() const { return m_pFileStepBox; }
    QCheckBox* fileTimeBox() const { return m_pFileTimeBox; }
    QwtSlider* fileSpeedSlider() const { return m_pFileSpeed; }
    QLabel* fileSpeedLabel() const { return m_pFileSpeedLabel; }
    QGroupBox* dockGroup() const { return m_pDockGroup; }
    QMainWindow* dockWindow() const { return m_pDockWindow; }
    TovixPlotterAddPlots* additionalPlotters() const;
    QSplitter* horizontalSplitter() const { return m_pSplitterHor; }
    QSplitter* verticalSplitter() const { return m_pSplitterVer; }
    TovixGuiPcTaT* tatPane() const { return m_pTaT; }
    FaderWidget* fader() const;
    const QList<UndockedWidget*>& undockedWidgets() const { return m_undocked; }
    const QList<int>& currentTabPath() const { return m_currentTabPath; }
    QTabWidget* undockSource() const { return m_pUndockSource; }
    float correctionGainTotal() const { return m_fCorrGainTotal; }
    float correctionNoiseTotal() const { return m_fCorrNoiseTotal; }

    // The window's children, then those of a launched user window (the
    // controller scales their fonts).
    Q_INVOKABLE QObjectList childObjects() const;
    bool isExoLaunched() const;

public slots:
    // Builds the family tabs still waiting to be shown (a user window is
    // about to open and may read what they register).
    void buildEveryFamilyTab();
    void handleGuiUpdateRequest(const QString& qPath);
    void onProcessingStarted();
    void onProcessingStopped();
    void disableProcessingButtons();
    void fadeIn(int iDurationMs);
    void launchDefaultExo();
    void hideExo();

    void updateAllPlots();
    void slotStartAudioProcessing();
    void slotStopAudioProcessing();
    void slotExit();
    void slotFileStep();
    void slotFileStepControl();
    void slotFileTimeControl();
    void slotFileSetSpeed();
    void stepControlEnabled(bool bOn);
    void stepTimeSimEnabled(bool bOn);
    void slotSetGlobalGain(int iDb);

    void switchToMessageTab();
    void switchToTabMainProcessing();
    void switchToTabIOManager();
    void switchToTabInputsLsp();
    void switchToTabInputsAudio();
    void switchToTabInputsStandardMic();
    void switchToTabInputsHydro();
    void switchToTabInputsPhone();
    void switchToTabInputsDialog();
    void switchToTabInputsAuxMic();
    void switchToTabInputsMed();
    void switchToTabOutputsMic();
    void switchToTabOutputsHeadphone();
    void switchToTabOutputsProjector();
    void switchToTabOutputsPhone();
    void switchToTabOutputsDialog();
    void switchToTabOutputsStandardLoudspeaker();
    void switchToTabOutputsAuxLoudspeaker();
    void switchToTabOutputsMed();
    void switchToTabAmbsim();
    void switchToTabSyseval();
    void switchToTabSysevalIcc();
    void switchToTabCtcPre();
    void switchToTabCtcPost();
    void switchToTabDialogSystem();
    void switchToTabMeasrec();
    void switchToTabMeasrecMeas();
    void switchToTabMeasrecRec();
    void switchToTabSpeechenh();
    void switchToTabSpeechenhIcc();
    void switchToTabSpeechenhBreathmask();
    void switchToTabMixerAmpsim();
    void switchToTabMedsigpro();
    void switchToTabUwsigpro();
    void switchToTabSyssim();
    void switchToTabAudioenh();
    void switchToTabHardwareTest();
    void switchToTabExo();
    void switchToTabConnections();
    void switchToTabConnectionsGps();
    void switchToTabConnectionsGsm();
    void switchToTabConnectionsTcpip();
    void switchToTabConnectionsUdpipAudio();

    // Makes a family's tab current (nothing when it was not built): the
    // target of the family blocks and the shortcut buttons.
    void switchToFamilyTab(int iFamily);

    // Declared with float, the name the string connections of the tabs use.
    void passGlobalCorrection(float fCorrGain, float fCorrNoise);
    void onShiftClickLogo();
    void onUndockWidget();
    void onRedockAllWidgets();
    void onRedockWidget(UndockedWidget* pHolder);
    void onNewTabSelection();

signals:
    void sigPassGlobalCorr(float fCorrGain, float fCorrNoise);

protected:
    // Leaves the window open and posts "Tovix.System.Exit".
    void closeEvent(QCloseEvent* pEvent) override;
    // Fits the contents' minimum to the first-start size again (fonts may
    // have been scaled since the build).
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void buildControlColumn(QVBoxLayout* pColumn);
    void buildShortcuts(QVBoxLayout* pColumn);
    void buildConnectionShortcuts(QVBoxLayout* pColumn);
    void buildGainControl(QVBoxLayout* pColumn);
    void buildSimulationControl(QVBoxLayout* pColumn);
    void fitControlColumn();
    void fitColumnScroll();
    // The contents' minimum fits the window's first-start size: the tab
    // trees give up minimum width beyond the room the control column leaves
    // them (their pages scroll), and a column higher than the window lets
    // its shortcut rows scroll in the height left to them.
    void fitMinimumToSize(const QSize& size);
    // The I/O manager tab when it is the real one (the file controls go
    // through it to the master's file page).
    IOManagerGui* ioManagerTab() const;
    void buildAlgorithmicTabs();
    void buildVisualizationPages();
    void chooseStartPage();
    // Builds a tab and puts it at the index of the tab tree (at its end for -1).
    QWidget* buildTab(int iTab, const TovixFamilyRow* psRow, int iIndex = -1);
    void callHooks(bool bStart);
    // Makes the tab current (nothing when it was not built); true when it was.
    bool showTab(int iTab);
    // Makes the tab current and calls its slot (int argument when iArg >= 0).
    void showTabAndCall(int iTab, const char* pcSlot, int iArg = -1);
    void logCreatedObjects(QWidget* pTab);
    // The empty page that stands for a family's tab until it is shown.
    void addDeferredTab(int iTab, const TovixFamilyRow* psRow);
    // The tab, built now in place of its empty page when it was not yet.
    QWidget* builtTab(int iTab);
    // The page at the index of the tab tree, built when it was deferred.
    QWidget* builtPageAt(int iIndex);
    // Connections and hooks of a family's tab once it exists.
    void attachFamilyTab(int iTab, QWidget* pTab);
    // Gives an undocked page its own window (qDocked: its size in the tab).
    void floatUndockedPage(QDockWidget* pDock, QWidget* pPage, const QSize& qDocked);

    TovixGuiMain* m_pGuiMain;
    TovixGuiSettings* m_pSettings;
    tTovixAlgCore* m_psCore = nullptr;
    IOManager* m_pIoManager = nullptr;
    IOManager* m_pIoManagerOverride = nullptr;
    int m_iButtonWidth = 76;
    int m_iButtonHeight = 26;
    int m_iColumnWidth = 160;

    QWidget* m_pCentral = nullptr;
    // The control column's groups; it scrolls when the window is lower than
    // they need.
    QWidget* m_pColumn = nullptr;
    QScrollArea* m_pColumnScroll = nullptr;
    int m_iLeftMargin = -1;  // of the central layout, without the scroll bar
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pUndock = nullptr;
    QPushButton* m_pRedock = nullptr;
    QGroupBox* m_pShortcuts = nullptr;
    QGroupBox* m_pConnectionsGroup = nullptr;
    QDial* m_pGainDial = nullptr;
    QLabel* m_pGainLabel = nullptr;
    QPushButton* m_pFileStep = nullptr;
    QCheckBox* m_pFileStepBox = nullptr;
    QCheckBox* m_pFileTimeBox = nullptr;
    QwtSlider* m_pFileSpeed = nullptr;
    QLabel* m_pFileSpeedLabel = nullptr;
    QSplitter* m_pSplitterHor = nullptr;
    QSplitter* m_pSplitterVer = nullptr;
    TovixTabWidget* m_pAlgTabs = nullptr;
    TovixTabWidget* m_pVisuTabs = nullptr;
    TovixWidget* m_pRootWidget = nullptr;
    TabAlgoStructureTovixMain* m_pMainTab = nullptr;
    QWidget* m_apTabs[NUM_TABS] = {};
    QWidget* m_apDeferred[NUM_TABS] = {};             // empty pages of tabs not built yet
    const TovixFamilyRow* m_apDeferredRows[NUM_TABS] = {};
    bool m_bDeferFamilyTabs = false;
    bool m_bReplacingPage = false;                    // a deferred page is being swapped for its tab
    bool m_bProcessing = false;                       // real-time processing runs (for tabs built later)
    TabMemoryManagement* m_pMemoryTab = nullptr;
    MessageTab* m_pMessageTab = nullptr;
    QPointer<TovixPlotterAddPlots> m_pAddPlots;  // "Additional plotters", also without its tab
    QWidget* m_apStartPages[7] = {};  // by start-page position; [0] unused

    QList<int> m_currentTabPath;
    QTabWidget* m_pUndockSource = nullptr;
    QList<UndockedWidget*> m_undocked;
    QGroupBox* m_pDockGroup = nullptr;
    QMainWindow* m_pDockWindow = nullptr;
    QPointer<FaderWidget> m_pFader;
    TovixGuiPcTaT* m_pTaT = nullptr;
    float m_fCorrGainTotal = 0.0f;
    float m_fCorrNoiseTotal = 0.0f;
};

// Makes the GUI controller build this window for the PC layout.
void installPcMainWindow();

#endif
