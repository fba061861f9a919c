#ifndef TOVIX_EXO_MEDICAL_EXO_PARKINSON_H
#define TOVIX_EXO_MEDICAL_EXO_PARKINSON_H
// The Parkinson task window: what the patient sees during a speech
// examination.  A logo, the buttons Start, Stop, Results and Exit, and the
// task area with the instruction of the current task, either a task page
// from the configuration folder (in a local-only web view) or a built-in
// German text.  The test manager (the Parkinson tab's "Manager" page)
// connects to the window's slots and signals by name, feeds it the next
// measurement and receives its Start and Stop.
//
// The window works only over the Parkinson chain (medical family,
// logopedic module, Parkinson top, test manager); otherwise it stays empty
// for its whole life and posts nothing.
//
// Threads.  GUI thread, except the user controls: the Parkinson top enables
// and disables them from the processing thread through the window service
// (exo_user_controls.h), which only emits; queued connections bring the
// change to enableUserControls / disableUserControls here.  Before the
// window goes it clears bExoConnected and the manager's pExoWindow and waits
// for a call in flight, so the core never calls a deleted window.

#include "app/widgets/tovix_widget.h"

#include <QString>
#include <QWidget>

class QGridLayout;
class QGroupBox;
class QLabel;
class QMouseEvent;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QWebEngineView;
class TovixExoUserControls;
class TovixLocalOnlyInterceptor;
struct TovixExoParkinsonValue;
struct tTovixAlgCore;
struct tTovixAlgCoreLogoPark;
struct tTovixAlgCoreLogoParkMan;

// The Parkinson top behind the medical family and the logopedic module, or
// null where a switch is off; the test manager is its psMan when
// bManagerEnabled.
tTovixAlgCoreLogoPark* exoParkinsonFindTop(const tTovixAlgCore* psCore);
// The switch that keeps the test manager from the window, as the user sets
// it ("parksigpro.ini: bManagerEnabled = true"); empty when it runs.
QString exoParkinsonGap(const tTovixAlgCore* psCore);

class TovixExoParkinson : public QWidget
{
    Q_OBJECT
public:
    TovixExoParkinson(tTovixAlgCore* psCore, TovixExoParkinsonValue* psSetting, QWidget* pParent = nullptr);
    ~TovixExoParkinson() override;

    static const char* const kWelcomeText;
    static const char* const kHintText;
    static const char* const kWaitingText;
    static const char* const kHoldVowelText;
    static const char* const kFinalText;

    bool isBound() const { return m_psMan != nullptr; }
    tTovixAlgCoreLogoParkMan* manager() const { return m_psMan; }
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* resultsButton() const { return m_pResults; }
    QPushButton* exitButton() const { return m_pExit; }
    QLabel* mainLabel() const { return m_pMainLabel; }
    QLabel* hintLabel() const { return m_pHintLabel; }
    QWebEngineView* webView() const { return m_pView; }
    const TovixLocalOnlyInterceptor* interceptor() const { return m_pInterceptor; }

    // Called (queued) when the core enables or disables the controls.
    void enableUserControls();
    void disableUserControls();
    void onProcessingStopped();
    void applySettings();

signals:
    void toggleFullscreen();
    void onStopProgress();
    void onStartProgress();
    void onEnableUserControls(bool bEnabled);
    void onDisableUserControls(bool bEnabled);

public slots:
    void prepareNewMeas();
    void startProgress();
    void stopProgress();
    void setFinalText();
    void disableText();
    void enableText();
    void loadWebview();
    void shutdownTovix();
    void showResults();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void loadPage(const char* pcPage);
    void applyTaskSize();

    TovixExoParkinsonValue* m_psSetting;
    tTovixAlgCoreLogoPark* m_psPark = nullptr;
    tTovixAlgCoreLogoParkMan* m_psMan = nullptr;
    TovixExoUserControls* m_pControls = nullptr;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pInner = nullptr;
    QGroupBox* m_pTask = nullptr;
    QGridLayout* m_pTaskGrid = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pResults = nullptr;
    QPushButton* m_pExit = nullptr;
    QLabel* m_pMainLabel = nullptr;
    QLabel* m_pHintLabel = nullptr;
    QWebEngineView* m_pView = nullptr;
    TovixLocalOnlyInterceptor* m_pInterceptor = nullptr;
    QString m_mainText;
};

// The window's page in the extra-window settings: the one float setting of
// its section ("dummy" under "Parkinson").
class TabTovixExoParkinson : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoParkinson(TovixExoParkinsonValue* psSetting, TovixWidget* pParentTovixWidget,
                         QWidget* pParent = nullptr);

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged() { emit paramsChanged(); }
};

#endif
