#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_TAB_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_TAB_H
// The test manager's page of the Parkinson tab ("Manager"): the box
// "Control" (Start, Stop and the progress of the examination) above the
// patient form "Input" whose Ok enters the patient data and makes the
// evaluation folder, the evaluation list, and the box "Exo view": the task
// page the patient sees (a local-only web view, made when the first page is
// shown) or the task text, with Start and Stop mirroring the task window's.
// Start and Stop post the manager's commands; the data go in through the
// manager's lock word (ParkManWriter), never by spinning on the GUI thread.
// Buttons, edits and boxes have minimum sizes (never fixed ones), so that
// larger fonts do not clip them.
//
// The task window.  At each start of processing the tab takes the window
// the core holds (pExoWindow, a QObject of the extra window) and, once for
// its lifetime, connects to the window's slots and signals by name
// (startProgress, stopProgress, setFinalText, prepareNewMeas, loadWebview;
// onStartProgress, onStopProgress); the window is held weakly, so a window
// that goes takes its connections with it.  GUI thread; the manager struct
// must outlive the tab.

#include "app/widgets/tovix_widget.h"

#include <QPointer>
#include <QString>

class EvalManager;
class ExoSender;
class ParkManWriter;
class QGridLayout;
class QGroupBox;
class QLabel;
class QResizeEvent;
class QWebEngineView;
class TovixLocalOnlyInterceptor;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct tTovixAlgCoreLogoParkMan;

class ControlManager : public QWidget
{
    Q_OBJECT
public:
    ControlManager(tTovixAlgCoreLogoParkMan* psMan, QWidget* pParent);
    void setMaxNumberOfTests(int iMax);
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QProgressBar* progressBar() const { return m_pProgress; }

signals:
    void onStartPressed();

public slots:
    void startProgress();
    void stopProgress();
    void setProgressBar(int iValue);

private:
    tTovixAlgCoreLogoParkMan* m_psMan;
    int m_iMaxNumberOfTests = 0;
    QPushButton* m_pStart;
    QPushButton* m_pStop;
    QProgressBar* m_pProgress;
};

class TabAlgoStructureTovixLogoParkMan : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkMan(tTovixAlgCoreLogoParkMan* psMan, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent);
    // A request whose first section is "Man" (the rest is ignored).
    void handleUpdateRequest(const QString& qModulePath);
    void onProcessingStarted();
    void onProcessingStopped();

    ControlManager* controlManager() const { return m_pControl; }
    ParkManWriter* writer() const { return m_pWriter; }
    EvalManager* evalManager() const { return m_pEval; }
    // Null until processing starts with a task window bound.
    ExoSender* exoSender() const { return m_pSender; }
    QLineEdit* nameEdit() const { return m_pName; }
    QLineEdit* ageEdit() const { return m_pAge; }
    QLineEdit* genderEdit() const { return m_pGender; }
    QLineEdit* severityEdit() const { return m_pSeverity; }
    QPushButton* okButton() const { return m_pOk; }
    QGroupBox* exoViewBox() const { return m_pExoBox; }
    QLabel* taskLabel() const { return m_pTaskLabel; }
    QPushButton* exoStartButton() const { return m_pExoStart; }
    QPushButton* exoStopButton() const { return m_pExoStop; }
    // Null until a task page was shown.
    QWebEngineView* webView() const { return m_pView; }
    const TovixLocalOnlyInterceptor* interceptor() const { return m_pInterceptor; }
    // The bound task window (null before the binding or once it went) and
    // whether its connections were made.
    QObject* exoWindow() const { return m_pWindow.data(); }
    bool windowConnected() const { return m_bWindowConnected; }

    static const char* const kTaskText;    // the task text before the first page
    static const char* const kHoldVowel;   // the task without task pages
    static const char* const kThanksText;  // after the last item

signals:
    void switchToTabSpeechAnalysis();
    void switchToTabTraining();
    void onTestsFinished();

public slots:
    void inputOkButtonClicked();
    void fireSwitchToTabSpeechAnalysis() { emit switchToTabSpeechAnalysis(); }
    void fireSwitchToTabTraining() { emit switchToTabTraining(); }
    void medExoStartclicked();
    void medExoStopclicked();
    void stopExoProgress();
    void showStopText();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void bindTaskWindow();
    void showTaskPage(const char* pcPage);

    tTovixAlgCoreLogoParkMan* m_psMan;
    ParkManWriter* m_pWriter;
    ControlManager* m_pControl;
    EvalManager* m_pEval;
    ExoSender* m_pSender = nullptr;
    QLineEdit* m_pName;
    QLineEdit* m_pAge;
    QLineEdit* m_pGender;
    QLineEdit* m_pSeverity;
    QPushButton* m_pOk;
    QGroupBox* m_pExoBox;
    QGridLayout* m_pExoGrid;
    QLabel* m_pTaskLabel;
    QPushButton* m_pExoStart;
    QPushButton* m_pExoStop;
    QWebEngineView* m_pView = nullptr;
    TovixLocalOnlyInterceptor* m_pInterceptor = nullptr;
    QPointer<QObject> m_pWindow;
    bool m_bWindowConnected = false;
};

#endif
