#ifndef TOVIX_APP_WINDOW_PLOTTER_ADD_PLOTS_H
#define TOVIX_APP_WINDOW_PLOTTER_ADD_PLOTS_H

// The "Additional plotters" page of the main window: any number of further
// plotter windows, each a dock widget of a separate top-level window (the
// plotter area) or of the main window's dock area, with their control
// sides as pages of a tab widget whose last tab "+" makes one more.
//
// gui.ini's "iNumOfAdditionalPlotters" is the number of plotters; the
// area's dock layout, size and position and which plotters live in the main
// window are kept in "window_settings_plotters.ini" in the configuration
// folder (read at construction, written at destruction).  GUI thread only.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QDockWidget;
class QMainWindow;
class QPushButton;
class TovixGuiSettings;
class TovixPlotterGui;
class TovixTabWidget;
struct tTovixAlgCore;

// One additional plotter inside its dock widget: the plotter window (its
// controls go to the page's tab widget) and a "Switch window" button.
class DockedWidget : public QWidget
{
    Q_OBJECT
public:
    DockedWidget(int iId, int iFrameshift, float fSampleRate, QWidget* pParent);

    int id() const { return m_iId; }
    TovixPlotterGui* plotter() const { return m_pPlotter; }
    QPushButton* switchButton() const { return m_pSwitch; }

signals:
    void switchMainWindow(int iId);

public slots:
    void onSwitchMainWindow();

private:
    int m_iId;
    TovixPlotterGui* m_pPlotter;
    QPushButton* m_pSwitch;
};

class TovixPlotterAddPlots : public QWidget
{
    Q_OBJECT
public:
    // pDockHost: the main window's dock area window, or null while it has
    // none (it is then asked for when a plotter first moves there, provided
    // pParent is the main window).
    TovixPlotterAddPlots(QWidget* pParent, TovixGuiSettings* pSettings, tTovixAlgCore* psCore,
                         QMainWindow* pDockHost);
    // Writes the window settings.
    ~TovixPlotterAddPlots() override;

    // "window_settings_plotters.ini" in the configuration folder.
    static QString windowSettingsFile();
    static QString areaStyleSheet();

    TovixTabWidget* tabWidget() const { return m_pTabs; }
    QMainWindow* areaWindow() const { return m_pArea; }
    QMainWindow* mainDockHost() const { return m_pMainDockHost.data(); }
    int count() const { return m_iCount; }
    QDockWidget* dock(int i) const;
    DockedWidget* dockedWidget(int i) const;
    // The main window sets it when it creates its dock area.
    void setMainDockHost(QMainWindow* pHost) { m_pMainDockHost = pHost; }
    // Whether plotter i lives in the main window's dock area.
    bool isInMainWindow(int i) const;

public slots:
    // The "+" tab (index = count) makes one more plotter; other tabs nothing.
    void addPlot(int iIndex);
    // Moves plotter iId between the area window and the main window.
    void onSwitchMainWindow(int iId);

private:
    void createPlot(bool bFloating);
    void readWindowSettings();
    void writeWindowSettings();
    // Hidden when no dock is left in it, else shown.
    void updateAreaVisibility();

    TovixGuiSettings* m_pSettings;
    tTovixAlgCore* m_psCore;
    QWidget* m_pParent;
    TovixTabWidget* m_pTabs = nullptr;
    QMainWindow* m_pArea;
    // Cleared by itself when the main window deletes its dock area.
    QPointer<QMainWindow> m_pMainDockHost;
    QList<QPointer<QDockWidget>> m_docks;
    QList<bool> m_inMain;  // per plotter: lives in the main window's dock area
    int m_iCount = 0;
};

#endif
