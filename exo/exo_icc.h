#ifndef TOVIX_EXO_EXO_ICC_H
#define TOVIX_EXO_EXO_ICC_H
// The in-car communication panel of the extra window: start and stop of
// processing, the ICC on and off, a gain correction of the ICC loudspeaker
// gains and the switches of the feedback, echo and noise reduction stages of
// the running ICC.  It writes the live fields of the ICC modules from the GUI
// thread, each as one relaxed store (core/runtime/shared_field.h).
//
// The gain correction is taken back from the ICC loudspeaker gains when the
// window goes, so that a window opened again applies the stored correction
// to the gains as configured and never on top of an earlier one.  The "ICC"
// button shows the post-processing's live mute state.

#include <QPushButton>
#include <QString>
#include <QWidget>

#include "exo/exo_show_controls_tab.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;
class TovixExoWindow;
struct TovixExoIccSettings;
struct tTovixAlgCore;
struct tTovixAlgCoreSpeechenhIcc;
struct tTovixAlgCoreSpeechenhIccPostproc;

class TovixToggleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TovixToggleButton(const QString& label, QWidget* pParent = nullptr);
    static QString styleSheetText();

public slots:
    void setButtonStyle(bool bToggled);

private:
    QString m_label;
};

class TovixExoIcc : public QWidget
{
    Q_OBJECT
public:
    TovixExoIcc(tTovixAlgCore* psCore, TovixExoIccSettings* psSettings, TovixExoWindow* pParent);
    ~TovixExoIcc() override;
    // The linear correction in place on the ICC loudspeaker gains.
    float appliedGainCorrection() const { return m_fAppliedCorrection; }

    void onProcessingStarted();
    void onProcessingStopped();
    void applySettings();

    tTovixAlgCoreSpeechenhIcc* icc() const { return m_psIcc; }
    QWidget* navigation() const { return m_pNavigation; }
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* windowButton() const { return m_pWindowButton; }
    TovixToggleButton* iccButton() const { return m_pIcc; }
    QSlider* gainSlider() const { return m_pSlider; }
    QLabel* gainLabel() const { return m_pGainLabel; }
    QGroupBox* mainBox() const { return m_pMainBox; }
    QGroupBox* enhancementBox() const { return m_pEnhBox; }
    // The reduction buttons in the order of the settings record.
    enum
    {
        DISTURBANCE, FEEDBACK, FEEDBACK_CANC, FEEDBACK_POST, ECHO, ECHO_CANC, ECHO_POST, NOISE, NOISE_STAT,
        NOISE_INSTAT, NOISE_INTERF, NUM_BUTTONS
    };
    TovixToggleButton* button(int i) const { return m_apButtons[i]; }

signals:
    void toggleFullscreen();

public slots:
    void emitToggleFullscreen();
    void startAudioProcessing();
    void stopAudioProcessing();
    void muteIcc(bool bAct);
    void setGain(int iGain);
    void activateDisturbanceRed(bool bAct);
    void activateFeedbackRed(bool bAct);
    void activateFrCancellation(bool bAct);
    void activateFrPostfilter(bool bAct);
    void activateEchoRed(bool bAct);
    void activateErCancellation(bool bAct);
    void activateErPostfilter(bool bAct);
    void activateNoiseRed(bool bAct);
    void activateNrStationary(bool bAct);
    void activateNrInstationary(bool bAct);
    void activateNrInterference(bool bAct);

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    bool postprocEnabled() const;
    void labelWindowButton();
    // Sets one noise-reduction switch of every enabled post filter.
    void setPostfilterSwitch(int iSwitch, bool bAct);

    tTovixAlgCore* m_psCore;
    TovixExoIccSettings* m_psSettings;
    TovixExoWindow* m_pWindow;
    tTovixAlgCoreSpeechenhIcc* m_psIcc = nullptr;
    QWidget* m_pNavigation;
    QPushButton* m_pStart;
    QPushButton* m_pStop;
    QPushButton* m_pWindowButton;
    QGroupBox* m_pMainBox;
    QGroupBox* m_pEnhBox;
    TovixToggleButton* m_pIcc;
    QSlider* m_pSlider;
    QLabel* m_pGainLabel;
    TovixToggleButton* m_apButtons[NUM_BUTTONS] = {};
    float m_fAppliedCorrection = 1.0f;
};

class TabTovixExoIcc : public TovixExoShowControlsTab
{
public:
    TabTovixExoIcc(bool* pbShowControls, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);
};

#endif
