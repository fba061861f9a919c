/*
 * Shows the operator panel for the ICC and writes its switches and gain straight into the running
 * core structures. The constructor looks up the ICC state once, builds the controls from the
 * settings record and connects them to slots. The enhancement buttons form a tree: a group slot
 * enables its children and calls their slots, down to the leaves that store flags in the
 * cancellers or the postfilters. Without ICC state the panel still appears, but its setting boxes
 * are disabled. The gain slider scales the core's channel gains relative to the correction already
 * applied, and the destructor takes that correction out again.
 */
#include "exo/exo_icc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "core/common/noisered.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/postproc.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/post.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/speechenh.h"
#include "core/top/algcore.h"
#include "exo/exo_settings.h"
#include "exo/exo_window.h"

namespace
{
// These values index the array apb in setPostfilterSwitch, so a change of order here needs the
// same change there.
enum
{
    SWITCH_STAT,
    SWITCH_INSTAT,
    SWITCH_ECHO,
    SWITCH_FEEDBACK,
    SWITCH_INTERF
};
}  // namespace

TovixToggleButton::TovixToggleButton(const QString& label, QWidget* pParent) : QPushButton(pParent), m_label(label)
{
    setCheckable(true);
    setStyleSheet(styleSheetText());
    connect(this, &QPushButton::toggled, this, &TovixToggleButton::setButtonStyle);
    // A new button is unchecked, so this emits toggled and setButtonStyle writes the first text.
    // Placed before the connect, it would leave the button without a caption.
    setChecked(true);
}

// A widget's own sheet takes precedence over the one set on the window, so these buttons keep
// their colours whatever layout file is loaded: green for on, red for off, paler when disabled.
QString TovixToggleButton::styleSheetText()
{
    return QStringLiteral(
        "QPushButton { border: 1px solid gray; border-radius: 5px; font-weight: bold; margin-top: 0px; }"
        " QPushButton:checked { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #61A375, stop: 1 #B3D5BC); }"
        " QPushButton:checked:hover { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #41945A, stop: 1 #B3D5BC); }"
        " QPushButton:!checked { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #C25D5D, stop: 1 #F0C4C4); }"
        " QPushButton:!checked:hover { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #B33E3E, stop: 1 #F0C4C4); }"
        " QPushButton:checked:disabled { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #B3D5BC, stop: 1 #EEEEEE); }"
        " QPushButton:!checked:disabled { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #F0C4C4, stop: 1 #EEEEEE); }");
}

// A label ending in a line break puts the state on a second line: "Postfilter\n" becomes
// "Postfilter" with "(on)" below it.
void TovixToggleButton::setButtonStyle(bool bToggled)
{
    setText((bToggled ? QStringLiteral("%1 (on)") : QStringLiteral("%1 (off)")).arg(m_label));
}

// psSettings must not be null, since it is read without a test; the host creates this display only
// with a settings record.
TovixExoIcc::TovixExoIcc(tTovixAlgCore* psCore, TovixExoIccSettings* psSettings, TovixExoWindow* pParent)
    : QWidget(pParent), m_psCore(psCore), m_psSettings(psSettings), m_pWindow(pParent)
{
    // m_psIcc stays null if any link of this chain is missing or switched off. It is not looked up
    // again later, so the ICC structure has to outlive this widget.
    if (m_psCore != nullptr && m_psCore->sMainParams.bSpeechenhEnabled && m_psCore->psSpeechenh != nullptr &&
        m_psCore->psSpeechenh->bIccEnabled)
        m_psIcc = m_psCore->psSpeechenh->psIcc;

    QHBoxLayout* pLayout = new QHBoxLayout(this);
    m_pNavigation = new QWidget(this);
    m_pNavigation->setFixedWidth(150);
    QVBoxLayout* pNav = new QVBoxLayout(m_pNavigation);
    pNav->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pLogoBox = new QGroupBox(tr("Zel"), m_pNavigation);
    QVBoxLayout* pLogoLayout = new QVBoxLayout(pLogoBox);
    QLabel* pLogo = new QLabel(pLogoBox);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.png")).scaledToWidth(120));
    pLogoLayout->addWidget(pLogo);
    QGroupBox* pAudioBox = new QGroupBox(tr("Audio control"), m_pNavigation);
    QVBoxLayout* pAudio = new QVBoxLayout(pAudioBox);
    m_pStart = new QPushButton(tr("Start"), pAudioBox);
    m_pStop = new QPushButton(tr("Stop"), pAudioBox);
    pAudio->addWidget(m_pStart);
    pAudio->addWidget(m_pStop);
    // Relaxed order is enough, as the flag just selects which button starts enabled and no other
    // data is read on the strength of it.
    const bool bRunning = m_psCore != nullptr && m_psCore->bRun.load(std::memory_order_relaxed);
    m_pStart->setEnabled(!bRunning);
    m_pStop->setEnabled(bRunning);
    QGroupBox* pWindowBox = new QGroupBox(tr("Window control"), m_pNavigation);
    QVBoxLayout* pWindowLayout = new QVBoxLayout(pWindowBox);
    m_pWindowButton = new QPushButton(pWindowBox);
    pWindowLayout->addWidget(m_pWindowButton);
    pNav->addWidget(pLogoBox);
    pNav->addWidget(pAudioBox);
    pNav->addWidget(pWindowBox);
    pNav->addStretch(1);
    pLayout->addWidget(m_pNavigation);
    connect(m_pStart, &QPushButton::clicked, this, &TovixExoIcc::startAudioProcessing);
    connect(m_pStop, &QPushButton::clicked, this, &TovixExoIcc::stopAudioProcessing);
    connect(m_pWindowButton, &QPushButton::clicked, this, &TovixExoIcc::emitToggleFullscreen);

    QWidget* pMain = new QWidget(this);
    QVBoxLayout* pMainLayout = new QVBoxLayout(pMain);
    pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pMainBox = new QGroupBox(tr("ICC main settings"), pMain);
    QGridLayout* pGrid = new QGridLayout(m_pMainBox);
    m_pIcc = new TovixToggleButton(QStringLiteral("ICC"), m_pMainBox);
    m_pIcc->setFixedHeight(50);
    pGrid->addWidget(m_pIcc, 0, 0, 3, 1, Qt::AlignVCenter);
    // Connected to clicked, not toggled, so the setChecked calls below set the button without
    // writing the mute flag back to the core.
    connect(m_pIcc, &QPushButton::clicked, this, &TovixExoIcc::muteIcc);
    // The button shows the live state where there is one.
    if (postprocEnabled())
        m_pIcc->setChecked(!TovixAlgCoreFieldLoad(&m_psIcc->psPostproc->bMuteAll));
    else
        m_pIcc->setChecked(m_psSettings->MuteIcc);

    m_pGainLabel = new QLabel(m_pMainBox);
    m_pSlider = new QSlider(Qt::Horizontal, m_pMainBox);
    // The range has to come before the value: a slider starts with 0 to 99 and would clamp a
    // correction of -6 to 0. The slider works in whole dB, and the casts cut fractions toward
    // zero, 3.7 giving 3.
    m_pSlider->setRange(static_cast<int>(m_psSettings->PostprocGainCorrectionMin),
                        static_cast<int>(m_psSettings->PostprocGainCorrectionMax));
    m_pSlider->setSingleStep(1);
    m_pSlider->setPageStep(1);
    m_pSlider->setTickInterval(5);
    m_pSlider->setTickPosition(QSlider::TicksBelow);
    m_pSlider->setValue(static_cast<int>(m_psSettings->PostprocGainCorrection));
    pGrid->addWidget(m_pGainLabel, 0, 1, 1, 3);
    pGrid->addWidget(m_pSlider, 1, 1, 1, 3);
    pGrid->addWidget(new QLabel(QStringLiteral("%1 dB").arg(m_psSettings->PostprocGainCorrectionMin, 0, 'g'), m_pMainBox),
                     2, 1, Qt::AlignLeft);
    pGrid->addWidget(new QLabel(QStringLiteral("0 dB"), m_pMainBox), 2, 2, Qt::AlignCenter);
    pGrid->addWidget(new QLabel(QStringLiteral("%1 dB").arg(m_psSettings->PostprocGainCorrectionMax, 0, 'g'), m_pMainBox),
                     2, 3, Qt::AlignRight);
    connect(m_pSlider, &QSlider::valueChanged, this, &TovixExoIcc::setGain);
    // Called directly because the slider got its value before the connect. Relying on the signal
    // would not do either: a correction of 0 changes nothing on a new slider, so none would be
    // emitted and the caption would stay empty.
    setGain(static_cast<int>(m_psSettings->PostprocGainCorrection));
    pMainLayout->addWidget(m_pMainBox);

    m_pEnhBox = new QGroupBox(tr("Signal enhancement"), pMain);
    QGridLayout* pEnh = new QGridLayout(m_pEnhBox);
    // One row ties a button to its grid place, its slot and its settings field; the member
    // pointers let a single loop handle all of them.
    struct ButtonSpec
    {
        const char* pcLabel;
        int iRow, iColumn, iSpan, iHeight;
        void (TovixExoIcc::*pfSlot)(bool);
        bool TovixExoIccSettings::*pbSetting;
    };
    // The rows must stand in the order of the button indices, because the slots find their buttons
    // through names such as m_apButtons[FEEDBACK].
    const ButtonSpec specs[NUM_BUTTONS] = {
        {"Disturbance reduction", 0, 0, 7, 30, &TovixExoIcc::activateDisturbanceRed, &TovixExoIccSettings::ActiveDisturbanceRed},
        {"Feedback reduction", 1, 0, 2, 30, &TovixExoIcc::activateFeedbackRed, &TovixExoIccSettings::ActiveFeedbackRed},
        {"Cancellation\n", 2, 0, 1, 50, &TovixExoIcc::activateFrCancellation, &TovixExoIccSettings::ActiveFeedbackRedCancellation},
        {"Postfilter\n", 2, 1, 1, 50, &TovixExoIcc::activateFrPostfilter, &TovixExoIccSettings::ActiveFeedbackRedPostfilter},
        {"Echo reduction", 1, 2, 2, 30, &TovixExoIcc::activateEchoRed, &TovixExoIccSettings::ActiveEchoRed},
        {"Cancellation\n", 2, 2, 1, 50, &TovixExoIcc::activateErCancellation, &TovixExoIccSettings::ActiveEchoRedCancellation},
        {"Postfilter\n", 2, 3, 1, 50, &TovixExoIcc::activateErPostfilter, &TovixExoIccSettings::ActiveEchoRedPostfilter},
        {"Noise reduction", 1, 4, 3, 30, &TovixExoIcc::activateNoiseRed, &TovixExoIccSettings::ActiveNoiseRed},
        {"Stationary\n", 2, 4, 1, 50, &TovixExoIcc::activateNrStationary, &TovixExoIccSettings::ActiveNoiseRedStationary},
        {"Instationary\n", 2, 5, 1, 50, &TovixExoIcc::activateNrInstationary, &TovixExoIccSettings::ActiveNoiseRedInstationary},
        {"Interference\n", 2, 6, 1, 50, &TovixExoIcc::activateNrInterference, &TovixExoIccSettings::ActiveNoiseRedInterference},
    };
    // All buttons are created before the first state is set below, since a group slot reaches for
    // its children in m_apButtons, which sit at higher indices.
    for (int i = 0; i < NUM_BUTTONS; ++i)
    {
        m_apButtons[i] = new TovixToggleButton(QString::fromLatin1(specs[i].pcLabel), m_pEnhBox);
        m_apButtons[i]->setFixedHeight(specs[i].iHeight);
        pEnh->addWidget(m_apButtons[i], specs[i].iRow, specs[i].iColumn, 1, specs[i].iSpan);
        connect(m_apButtons[i], &QPushButton::toggled, this, specs[i].pfSlot);
    }
    // Buttons start out checked, so setChecked emits toggled just for settings that are false, and
    // their slots then store 0 in the core.
    if (m_psIcc != nullptr)
        for (int i = 0; i < NUM_BUTTONS; ++i)
            m_apButtons[i]->setChecked(m_psSettings->*specs[i].pbSetting);
    pMainLayout->addWidget(m_pEnhBox);
    pMainLayout->addStretch(1);
    pLayout->addWidget(pMain);
    pLayout->addStretch(1);

    if (m_psIcc != nullptr)
    {
        // Buttons whose processing stage is not enabled in the core are hidden. The two
        // cancellations depend on their own flags, while the postfilter and noise buttons share
        // one condition, as they all act on the same combined postfilter.
        const tTovixAlgCoreSpeechenhIccFeedbackest* psFe = m_psIcc->psFeedbackest;
        const bool bFe = m_psIcc->bEnabledFeedbackest && psFe != nullptr;
        m_apButtons[FEEDBACK_CANC]->setVisible(bFe && psFe->bEnabledFeedbackCancellation);
        m_apButtons[ECHO_CANC]->setVisible(bFe && psFe->bEnabledEchoCancellation);
        const bool bPost = m_psIcc->bEnabledSigenh && m_psIcc->psSigenh != nullptr && m_psIcc->psSigenh->bEnabledCombPost;
        for (int i : {FEEDBACK_POST, ECHO_POST, NOISE, NOISE_STAT, NOISE_INSTAT, NOISE_INTERF})
            m_apButtons[i]->setVisible(bPost);
    }
    else
    {
        m_pMainBox->setEnabled(false);
        m_pEnhBox->setEnabled(false);
    }
    m_pNavigation->setVisible(m_psSettings->ShowControls);
    labelWindowButton();
}

TovixExoIcc::~TovixExoIcc()
{
    // The stored correction stays absolute: the next window applies it to
    // the gains as they were before this one.
    if (postprocEnabled() && m_fAppliedCorrection != 1.0f)
    {
        tTovixAlgCoreSpeechenhIccPostproc* psPost = m_psIcc->psPostproc;
        // The same count as in setGain, so exactly the channels that were scaled are scaled back.
        // A gain of 0.5 raised by 20 dB stands at 5.0 and returns to 0.5 when divided by 10.
        const int n = m_psIcc->iNumLspOut < psPost->iNumLspOut ? m_psIcc->iNumLspOut : psPost->iNumLspOut;
        if (psPost->pfGainsPerChannel != nullptr)
            for (int i = 0; i < n; ++i)
                TovixAlgCoreFieldStore(&psPost->pfGainsPerChannel[i],
                                       TovixAlgCoreFieldLoad(&psPost->pfGainsPerChannel[i]) / m_fAppliedCorrection);
    }
}

// Guards each access to psPostproc in this class; call it before touching the mute flag or the
// channel gains.
bool TovixExoIcc::postprocEnabled() const
{
    return m_psIcc != nullptr && m_psIcc->bEnabledPostproc && m_psIcc->psPostproc != nullptr;
}

void TovixExoIcc::labelWindowButton()
{
    m_pWindowButton->setText(m_pWindow != nullptr && m_pWindow->isFullscreen() ? tr("Windowed") : tr("Fullscreen"));
}

void TovixExoIcc::onProcessingStarted()
{
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(true);
}

void TovixExoIcc::onProcessingStopped()
{
    m_pStart->setEnabled(true);
    m_pStop->setEnabled(false);
}

// ShowControls is the one setting taken over while the window is open; the others are read at
// construction.
void TovixExoIcc::applySettings()
{
    m_pNavigation->setVisible(m_psSettings->ShowControls);
}

void TovixExoIcc::emitToggleFullscreen()
{
    emit toggleFullscreen();
    // The host's slot runs inside the emit, as both objects live in the GUI thread, so the mode
    // has already changed when the caption is chosen.
    labelWindowButton();
}

// This just sends the request. The two buttons change over when onProcessingStarted or
// onProcessingStopped is called.
void TovixExoIcc::startAudioProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Start");
}

void TovixExoIcc::stopAudioProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
}

void TovixExoIcc::muteIcc(bool bAct)
{
    // The button means "ICC on" while the core's flag means "muted", hence the inversion.
    if (postprocEnabled())
        TovixAlgCoreFieldStore(&m_psIcc->psPostproc->bMuteAll, bAct ? 0 : 1);
}

void TovixExoIcc::setGain(int iGain)
{
    if (!postprocEnabled())
        return;
    tTovixAlgCoreSpeechenhIccPostproc* psPost = m_psIcc->psPostproc;
    // Decibels to an amplitude factor: 20 dB gives 10, 6 dB about 2, and 0 dB exactly 1.
    const float g = std::pow(10.0f, static_cast<float>(iGain) / 20.0f);
    const float gPrev = m_fAppliedCorrection;
    // The smaller count keeps the index inside both the ICC's outputs and the postprocessing's
    // channels.
    const int n = m_psIcc->iNumLspOut < psPost->iNumLspOut ? m_psIcc->iNumLspOut : psPost->iNumLspOut;
    // The gains already contain the previous correction, so it is divided out as the new one goes
    // in. Moving from 20 dB to 6 dB multiplies by about 2 / 10, and the channels keep their ratios
    // to one another.
    if (psPost->pfGainsPerChannel != nullptr)
        for (int i = 0; i < n; ++i)
            TovixAlgCoreFieldStore(&psPost->pfGainsPerChannel[i],
                                   TovixAlgCoreFieldLoad(&psPost->pfGainsPerChannel[i]) * g / gPrev);
    // Must follow the loop, which still needs the old factor; the next call and the destructor
    // divide by this value.
    m_fAppliedCorrection = g;
    m_pGainLabel->setText(tr("ICC gain correction: %1 dB").arg(iGain));
}

// Switching a group off disables the buttons below it but leaves them checked, so their choice
// survives. With Stationary off and the other noise buttons on, switching off stores 0 for all
// three; switching on again stores 0 for Stationary and 1 for the other two.
void TovixExoIcc::activateDisturbanceRed(bool bAct)
{
    for (int i : {FEEDBACK, ECHO, NOISE})
        m_apButtons[i]->setEnabled(bAct);
    activateFeedbackRed(bAct && m_apButtons[FEEDBACK]->isChecked());
    activateEchoRed(bAct && m_apButtons[ECHO]->isChecked());
    activateNoiseRed(bAct && m_apButtons[NOISE]->isChecked());
}

// Runs both from its own button and from activateDisturbanceRed. The passed value therefore
// counts, not the button's own state, which may still be checked while the whole tree is off.
void TovixExoIcc::activateFeedbackRed(bool bAct)
{
    for (int i : {FEEDBACK_CANC, FEEDBACK_POST})
        m_apButtons[i]->setEnabled(bAct);
    activateFrCancellation(bAct && m_apButtons[FEEDBACK_CANC]->isChecked());
    activateFrPostfilter(bAct && m_apButtons[FEEDBACK_POST]->isChecked());
}

void TovixExoIcc::activateEchoRed(bool bAct)
{
    for (int i : {ECHO_CANC, ECHO_POST})
        m_apButtons[i]->setEnabled(bAct);
    activateErCancellation(bAct && m_apButtons[ECHO_CANC]->isChecked());
    activateErPostfilter(bAct && m_apButtons[ECHO_POST]->isChecked());
}

void TovixExoIcc::activateNoiseRed(bool bAct)
{
    for (int i : {NOISE_STAT, NOISE_INSTAT, NOISE_INTERF})
        m_apButtons[i]->setEnabled(bAct);
    activateNrStationary(bAct && m_apButtons[NOISE_STAT]->isChecked());
    activateNrInstationary(bAct && m_apButtons[NOISE_INSTAT]->isChecked());
    activateNrInterference(bAct && m_apButtons[NOISE_INTERF]->isChecked());
}

// A leaf of the tree: it returns quietly if the canceller is absent, so the group slots can call
// it without checking.
void TovixExoIcc::activateFrCancellation(bool bAct)
{
    if (m_psIcc == nullptr || !m_psIcc->bEnabledFeedbackest || m_psIcc->psFeedbackest == nullptr ||
        !m_psIcc->psFeedbackest->bEnabledFeedbackCancellation)
        return;
    tTovixAlgCoreSpeechenhIccFeedbcanc* psCanc = m_psIcc->psFeedbackest->psFeedbcanc;
    if (psCanc == nullptr || psCanc->ppbActiveConvolution == nullptr)
        return;
    // There is one flag per microphone and loudspeaker pair, so 4 microphones and 2 loudspeakers
    // give 8 stores. Both limits are tested in each dimension because the ICC and the canceller
    // keep their own counts.
    for (int m = 0; m < m_psIcc->iNumMicIn && m < psCanc->iNumMics; ++m)
        for (int l = 0; l < m_psIcc->iNumLspOut && l < psCanc->iNumLsps; ++l)
            TovixAlgCoreFieldStore(&psCanc->ppbActiveConvolution[m][l], bAct ? 1 : 0);
}

// Same pattern as activateFrCancellation, but the second index runs over the reference inputs
// instead of the loudspeakers.
void TovixExoIcc::activateErCancellation(bool bAct)
{
    if (m_psIcc == nullptr || !m_psIcc->bEnabledFeedbackest || m_psIcc->psFeedbackest == nullptr ||
        !m_psIcc->psFeedbackest->bEnabledEchoCancellation)
        return;
    tTovixAlgCoreSpeechenhIccEchocanc* psCanc = m_psIcc->psFeedbackest->psEchocanc;
    if (psCanc == nullptr || psCanc->ppbActiveConvolution == nullptr)
        return;
    for (int m = 0; m < m_psIcc->iNumMicIn && m < psCanc->iNumMics; ++m)
        for (int r = 0; r < m_psIcc->iNumRefIn && r < psCanc->iNumRefs; ++r)
            TovixAlgCoreFieldStore(&psCanc->ppbActiveConvolution[m][r], bAct ? 1 : 0);
}

// Sets one suppression flag in the postfilter of each talker in each row. Rows may differ in
// length: with 2 talkers in the first and 1 in the second, up to 3 postfilters are written.
void TovixExoIcc::setPostfilterSwitch(int iSwitch, bool bAct)
{
    if (m_psIcc == nullptr || !m_psIcc->bEnabledSigenh || m_psIcc->psSigenh == nullptr ||
        !m_psIcc->psSigenh->bEnabledCombPost || m_psIcc->psSigenh->pppsCombpf == nullptr ||
        m_psIcc->psSigenh->piNumTalkersPerRow == nullptr)
        return;
    const tTovixAlgCoreSpeechenhIccSigenh* psSig = m_psIcc->psSigenh;
    for (int r = 0; r < psSig->iNumRows; ++r)
        for (int p = 0; p < psSig->piNumTalkersPerRow[r]; ++p)
        {
            tTovixAlgCoreSpeechenhIccSigenhCombpf* psComb =
                psSig->pppsCombpf[r] != nullptr ? psSig->pppsCombpf[r][p] : nullptr;
            // A talker without a postfilter is skipped and the remaining ones are still switched.
            if (psComb == nullptr || !psComb->bEnabledPost || psComb->psPost == nullptr ||
                psComb->psPost->psNoisered == nullptr)
                continue;
            tTovixAlgCoreCommonNoisered5Terms* psN = psComb->psPost->psNoisered;
            // Ordered as the SWITCH_ values: SWITCH_STAT (0) picks bStatNoiseSupp and
            // SWITCH_FEEDBACK (3) picks bTerm4. iSwitch is not range checked, so callers must pass
            // one of those constants.
            T_BOOL* apb[] = {&psN->bStatNoiseSupp, &psN->bInstatNoiseSupp, &psN->bEchoSupp, &psN->bTerm4,
                             &psN->bResInterfSupp};
            TovixAlgCoreFieldStore(apb[iSwitch], bAct ? 1 : 0);
        }
}

// The button table needs slots that take a single bool, so these five bind the switch number.
void TovixExoIcc::activateFrPostfilter(bool bAct) { setPostfilterSwitch(SWITCH_FEEDBACK, bAct); }
void TovixExoIcc::activateErPostfilter(bool bAct) { setPostfilterSwitch(SWITCH_ECHO, bAct); }
void TovixExoIcc::activateNrStationary(bool bAct) { setPostfilterSwitch(SWITCH_STAT, bAct); }
void TovixExoIcc::activateNrInstationary(bool bAct) { setPostfilterSwitch(SWITCH_INSTAT, bAct); }
void TovixExoIcc::activateNrInterference(bool bAct) { setPostfilterSwitch(SWITCH_INTERF, bAct); }

void TovixExoIcc::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    // Accepting the event keeps it from travelling on to the parent window.
    pEvent->accept();
}

// Adds no behaviour of its own; the base tab gets the flag to edit, the title and the help page.
TabTovixExoIcc::TabTovixExoIcc(bool* pbShowControls, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixExoShowControlsTab(pbShowControls, tr("ICC preferences"),
                              QStringLiteral("qrc:/res/gui_pc_exo_icc_overview.html"), pParentTovixWidget, pParent)
{
}
