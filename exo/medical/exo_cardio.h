#ifndef TOVIX_EXO_MEDICAL_EXO_CARDIO_H
#define TOVIX_EXO_MEDICAL_EXO_CARDIO_H
// The cardio window: the HRV analysis of the running cardio chain on a
// second screen.  Docks in an inner main window (heart rate, interval
// choosers, histograms, eight measures, spectrum, Poincare plot, tachogram,
// live plotter, pictures, patient record, global controls); their layout is
// kept in "window_settings_exo_cardio.ini", the live plotter's settings in
// "plotter_cardio_liveview.ini", both in the configuration folder.  Every
// 100 ms the panels re-read the core's structs (one timer for the whole
// life of the window).  Without the R-wave analysis the window stays empty
// and saves nothing.  GUI thread only.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class QDockWidget;
class QLabel;
class QMainWindow;
class QMouseEvent;
class QPushButton;
class QScrollArea;
class QTimerEvent;
class QTextBrowser;
class QUrl;
class QWebEngineView;
class TovixBPMControl;
class TovixPlotterGui;
struct tTovixAlgCore;
struct tTovixAlgCoreCardioReport;
struct tTovixAlgCoreCardioRwaveanalysis;

// The R-wave analysis behind the medical family, cardiology, its signal
// processing and feature extraction, or null where a switch is off or one of
// its histograms or its parameter extraction is missing.
tTovixAlgCoreCardioRwaveanalysis* exoCardioFindRwave(const tTovixAlgCore* psCore);
// The switch that keeps the R-wave analysis from the window, as the user
// sets it ("medsigpro_cardio.ini: CardSigPro bFeatureextractionEnabled =
// true"); empty when the window has its data.
QString exoCardioRwaveGap(const tTovixAlgCore* psCore);
// The report module of the same chain when its switch is on, else null.
tTovixAlgCoreCardioReport* exoCardioFindReport(const tTovixAlgCore* psCore);
// A report page that may be handed to the desktop: an existing regular
// ".html" file at or below the root folder (links resolved).  Empty for
// anything else.
QString exoCardioReportPage(const QString& qRoot, const QString& qPath);

class TovixExoCardio : public QWidget, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    enum
    {
        RefreshMs = 100
    };

    // ppWindowSlot (may be null) receives the window once it is built and is
    // cleared by the destructor.
    TovixExoCardio(tTovixAlgCore* psCore, TovixAlgstructConfigIni** ppWindowSlot, QWidget* pParent = nullptr);
    ~TovixExoCardio() override;

    // A header only: the window has no settings of its own.
    QString generateIniText() const override;

    void onProcessingStarted();
    void onProcessingStopped();
    void restoreDockLocations();
    void saveDockLayout();
    // The shown text of the patient record (right column), in row order.
    QStringList patientValues() const;

    TovixAlgstructConfigIni** mppWindowSlot;
    tTovixAlgCoreCardioRwaveanalysis* psRwaveAnalysis;
    tTovixAlgCoreCardioReport* psReport;
    QScrollArea* mpScroll = nullptr;
    QMainWindow* mpInner = nullptr;
    QList<QDockWidget*> mDocks;  // in the order they were made
    TovixBPMControl* mpControl = nullptr;
    TovixPlotterGui* mpPlotter = nullptr;
    QList<QLabel*> mPatientValues;
    QPushButton* mpStart = nullptr;
    QPushButton* mpStop = nullptr;
    QPushButton* mpReset = nullptr;
    QPushButton* mpShowReport = nullptr;
    QPushButton* mpShowPrevious = nullptr;
    int miTimer = 0;
    // Shows a notice to the user (a modal message box by default).
    std::function<void(QWidget*, const QString&)> mNotice;

signals:
    void toggleFullscreen();
    void updatePlots();

public slots:
    void startTovixProcessing();
    void stopTovixProcessing();
    void resetTovixProcessing();

private slots:
    void showHtmlReport();
    void showPreviousHtmlReports();

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    QDockWidget* addDock(QDockWidget* pDock);
    QDockWidget* addDock(const QString& title, const QString& objectName, QWidget* pContent);
    QWidget* picture(const QString& qResource, int iWidth);
    void openReport(const QString& qPath);
    void writePlotterSettings();
};

// The window's page in the extra-window settings: an explanation and the
// local information page.
class TabTovixExoCardio : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoCardio(void* pvSettings, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    void* mpvSettings;
    // The information page; it loads only the program's own resources.
    QWebEngineView* mpInfoView = nullptr;
    // Its text instead, where no web view can run (root without the
    // sandbox switch).
    QTextBrowser* mpInfoText = nullptr;

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged() { emit paramsChanged(); }
};

#endif
