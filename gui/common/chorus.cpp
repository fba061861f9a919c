/*
 * Saves a chorus's settings as INI text and builds the page on which they are edited while it
 * runs. Both work on the same live struct: the page's controls are bound to its fields and the
 * writer reads those fields, so the text holds the current settings. Delay and depth are kept in
 * samples and turned into milliseconds for the page and the text. On the page the slots keep
 * dependent things in step: delay and depth limit each other, the modulation type greys labels,
 * and a new cutoff redesigns the low-pass. A preset works through the same controls, so it sets
 * off the same slots.
 */
#include "gui/common/chorus.h"
#include "ini/ini_active_line.h"
#include "ini/ini_line_break.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/common/biquad.h"
#include "core/common/chorus.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"

namespace
{


// Index of each control in m_pSpin, m_pLabel and pcLabels. The layout loops run over kBlend to
// kFeedback and kDelay to kCutoff, so both groups must stay contiguous and in label order.
enum
{
    kBlend = 0,
    kFeedforward = 1,
    kFeedback = 2,
    kDelay = 3,
    kDepth = 4,
    kFrequency = 5,
    kCutoff = 6
};

// Samples as whole milliseconds, halves away from zero.
int samplesToMs(int iSamples, float fSampleRate)
{
    // At 48000 Hz, 480 samples give 10, and 72 samples give 1.5, which rounds to 2. The sample
    // rate must not be zero.
    return static_cast<int>(std::round(static_cast<float>(iSamples) * 1000.0f / fSampleRate));
}

}  // namespace

// Returns an empty string when there is no parameter object or it holds no chorus. Keys are picked
// by the address of a field, so the writer has to be built on the same struct whose fields are
// passed to it.
QString writeChorusIniSection(const TovixAlgstructCommonChorus* pParams, const QString& qActiveMode,
                              const QString& qPrefix, const QString& qIndent)
{
    const tTovixAlgCoreCommonChorus* ps = pParams != nullptr ? pParams->chorus() : nullptr;
    if (ps == nullptr)
        return QString();
    const QString I = qIndent;
    const IniParamWriter w(TovixAlgCoreCommonChorusGetType()->ppsTables[0], ps, qPrefix);
    auto line = [&](const void* pvElement, int iBlanks, const QString& qValue = QString()) {
        return iniPaddedLine(w, I, pvElement, iBlanks, qValue);
    };
    QString text = iniActiveModeLines(w, I, qActiveMode, &ps->bActive);
    text += I + QStringLiteral("% --- Gain parameters (range from -1 to 1)") + kCrLf;
    text += line(&ps->fGainBlend, 7, w.fixed(&ps->fGainBlend, 7, 4));
    text += line(&ps->fGainFeedforward, 1, w.fixed(&ps->fGainFeedforward, 7, 4));
    text += line(&ps->fGainFeedback, 4, w.fixed(&ps->fGainFeedback, 7, 4));
    text += kCrLf;
    text += I + QStringLiteral("% --- Delay modulation type (0: no modulation, 1: sinusoid, 2: lowpass filtered noise)") +
            kCrLf;
    text += w.line(I, &ps->eDelaymodType);
    text += kCrLf;
    text += I + QStringLiteral("% --- General delay line parameters (in ms)") + kCrLf;
    // The lengths in use, in ms as the file gives them.
    text += line(&ps->iDelayLineLengthMs, 1, QString::number(samplesToMs(ps->iDelayLineLength, ps->fSampleRate)));
    // The key belongs to the millisecond field but the value comes from the sample count, because
    // the page edits the sample count and leaves the millisecond field alone. Writing the
    // millisecond field itself would lose changes made on the page.
    text += line(&ps->iDelaymodDelayMs, 3, QString::number(samplesToMs(ps->iDelaymodDelay, ps->fSampleRate)));
    text += line(&ps->iDelaymodDepthMs, 3, QString::number(samplesToMs(ps->iDelaymodDepth, ps->fSampleRate)));
    text += kCrLf;
    text += I + QStringLiteral("% --- Modulation frequency for sinusoidal modulation signal (in Hz)") + kCrLf;
    text += line(&ps->fDelaymodFrequency, 1, w.fixed(&ps->fDelaymodFrequency, 6, 2));
    text += kCrLf;
    text += I + QStringLiteral("% --- Parameters for lowpass filtered random modulation signal (cut-off in Hz)") + kCrLf;
    // An existing low-pass tells the section count really in use; the configured count stands in
    // when there is none. The number is padded to three characters.
    const int iSections = ps->psLowpass != nullptr ? ps->psLowpass->iNumBiquads : ps->iDelaymodLowpassNumBiquads;
    text += line(&ps->iDelaymodLowpassNumBiquads, 1, QString::number(iSections).rightJustified(3));
    text += line(&ps->fDelaymodLowpassCutoffFreq, 1, w.fixed(&ps->fDelaymodLowpassCutoffFreq, 6, 2));
    text += kCrLf;
    return text;
}

// The chorus must exist, since its sample rate is read at once, and must outlive the page, whose
// controls keep pointers to its fields. Spin boxes and labels are created before the slots first
// run, because the slots use them unchecked.
TabAlgoStructureTovixCommonAudioEffectsChorus::TabAlgoStructureTovixCommonAudioEffectsChorus(
    tTovixAlgCoreCommonChorus* psChorus, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psChorus(psChorus)
{
    tTovixAlgCoreCommonChorus* ps = m_psChorus;
    const float fs = ps->fSampleRate;

    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);

    auto* pGains = new QGroupBox(tr("Gain parameters"), pInner);
    auto* pGainsGrid = new QGridLayout(pGains);
    auto* pMod = new QGroupBox(tr("Delay modulation parameters"), pInner);
    auto* pModGrid = new QGridLayout(pMod);
    auto* pPresets = new QGroupBox(tr("Presets"), pInner);
    auto* pPresetsGrid = new QGridLayout(pPresets);
    pGrid->addWidget(pGains, 0, 0);
    pGrid->addWidget(pMod, 0, 1);
    pGrid->addWidget(pPresets, 0, 2);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);

    auto floatBox = [&](T_FLOAT* pf, float fMin, float fMax, float fStep, int iDecimals) {
        auto* p = new TovixGuiSpinBox(pf, TOVIX_SCALE_FLOAT, 0, 0.0f, fMin, fMax, fStep);
        p->setDecimals(iDecimals);
        p->updateValue();
        return p;
    };
    // Milliseconds: samples shown as "seconds" of frames of 1000 samples.
    auto msBox = [&](T_INT* pi) {
        // At 48000 Hz a field of 480 samples shows as 480 * 1000 / 48000 = 10.0. The maximum of
        // 1000000 is only provisional for both boxes: updateSpinBoxLimits replaces it before the
        // constructor ends.
        auto* p = new TovixGuiSpinBox(pi, TOVIX_SCALE_FRAMES_AS_S, 1000, fs, 0, 1000000, 1.0f);
        p->setDecimals(1);
        p->updateValue();
        return p;
    };
    m_pSpin[kBlend] = floatBox(&ps->fGainBlend, -1.0f, 1.0f, 0.01f, 3);
    m_pSpin[kFeedforward] = floatBox(&ps->fGainFeedforward, -1.0f, 1.0f, 0.01f, 3);
    m_pSpin[kFeedback] = floatBox(&ps->fGainFeedback, -1.0f, 1.0f, 0.01f, 3);
    m_pSpin[kDelay] = msBox(&ps->iDelaymodDelay);
    m_pSpin[kDepth] = msBox(&ps->iDelaymodDepth);
    m_pSpin[kFrequency] = floatBox(&ps->fDelaymodFrequency, 0.1f, 1000.0f, 1.0f, 2);
    m_pSpin[kCutoff] = floatBox(&ps->fDelaymodLowpassCutoffFreq, 0.1f, 5000.0f, 1.0f, 2);
    const char* const pcLabels[7] = {"Blend",
                                     "Feedforward",
                                     "Feedback",
                                     "Delay (ms)",
                                     "Modulation depth (ms)",
                                     "Modulation frequency (Hz)",
                                     "Lowpass cutoff frequency (Hz)"};
    for (int i = 0; i < 7; ++i)
    {
        m_pLabel[i] = new QLabel(tr(pcLabels[i]));
        m_pSpin[i]->setObjectName(QString::fromLatin1(pcLabels[i]));
    }
    for (int i = kBlend; i <= kFeedback; ++i)
    {
        pGainsGrid->addWidget(m_pSpin[i], i, 0);
        pGainsGrid->addWidget(m_pLabel[i], i, 1);
    }
    pGainsGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 2);

    // The item order equals the type codes 0, 1 and 2, as the constructor uses the stored code
    // directly as the index.
    m_pType = new QComboBox(pMod);
    m_pType->addItems({tr("No modulation"), tr("Sinusoidal modulation"), tr("Random signal modulation")});
    pModGrid->addWidget(m_pType, 0, 0, 1, 2);
    for (int i = kDelay; i <= kCutoff; ++i)
    {
        // Row 0 holds the type box, so kDelay lands in row 1 and kCutoff in row 4, just above the
        // spacer in row 5.
        pModGrid->addWidget(m_pSpin[i], i - kDelay + 1, 0);
        pModGrid->addWidget(m_pLabel[i], i - kDelay + 1, 1);
    }
    pModGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 2);

    m_pPreset = new QComboBox(pPresets);
    m_pPreset->addItems({tr("Custom"), tr("Vibrato"), tr("Flanger"), tr("Standard chorus"), tr("White chorus"),
                         tr("Doubling"), tr("Echo")});
    pPresetsGrid->addWidget(m_pPreset, 0, 0, 1, 2);
    pPresetsGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 2);

    connect(m_pSpin[kDelay], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonAudioEffectsChorus::updateSpinBoxLimits);
    connect(m_pSpin[kDepth], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonAudioEffectsChorus::updateSpinBoxLimits);
    updateSpinBoxLimits();
    connect(m_pSpin[kCutoff], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonAudioEffectsChorus::updateLowpassCutoff);
    connect(m_pType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonAudioEffectsChorus::readComboBoxDelaymodType);
    // An index outside the list (an unknown type) shows no item; the slot
    // still runs once to set the labels.
    const int iType = ps->eDelaymodType;
    m_pType->setCurrentIndex(iType >= 0 && iType <= 2 ? iType : -1);
    // Needed although the signal is connected: a filled combo box already stands at index 0, so
    // setting 0 again emits nothing and the labels would stay enabled.
    readComboBoxDelaymodType(m_pType->currentIndex());
    // QComboBox emits activated only for a choice by the user, even of the item already shown, so
    // picking the same preset again restores its values.
    connect(m_pPreset, QOverload<int>::of(&QComboBox::activated), this,
            &TabAlgoStructureTovixCommonAudioEffectsChorus::readComboBoxPreset);
}

void TabAlgoStructureTovixCommonAudioEffectsChorus::updateSpinBoxLimits()
{
    const tTovixAlgCoreCommonChorus* ps = m_psChorus;
    const double k = 1000.0 / ps->fSampleRate;
    const int L = ps->iDelayLineLength;
    const int D = ps->iDelaymodDelay;
    const int A = ps->iDelaymodDepth;
    // The range changes below may clamp a box, which writes its field and
    // calls this slot again: the innermost call leaves consistent limits.
    m_pSpin[kDelay]->setMaximum((L - A) * k);
    // Delay plus depth must fit into the line, and depth must not exceed delay, or the modulated
    // delay would fall below zero. Take 48000 Hz, a line of 9600 samples, delay 7200 and depth
    // 960: the delay may reach (9600 - 960) / 48 = 180 ms and the depth min(150, 50) = 50 ms.
    m_pSpin[kDepth]->setMaximum(std::min(D * k, (L - D) * k));
    m_pSpin[kDelay]->updateValue();
    m_pSpin[kDepth]->updateValue();
}

// Stores the type and greys the labels of parameters it does not use. Only labels change; the spin
// boxes stay editable. Index -1 stores no modulation but leaves these three labels enabled, unlike
// index 0.
void TabAlgoStructureTovixCommonAudioEffectsChorus::readComboBoxDelaymodType(int iIdx)
{
    TovixAlgCoreFieldStore(&m_psChorus->eDelaymodType,
                           iIdx == 1 ? TOVIX_CHORUS_MOD_SINE : (iIdx == 2 ? TOVIX_CHORUS_MOD_NOISE : TOVIX_CHORUS_MOD_NONE));
    bool bCutoff = true, bFrequency = true, bDepth = true;
    if (iIdx == 0)
        bCutoff = bFrequency = bDepth = false;
    else if (iIdx == 1)
        bCutoff = false;
    else if (iIdx == 2)
        bFrequency = false;
    m_pLabel[kCutoff]->setEnabled(bCutoff);
    m_pLabel[kFrequency]->setEnabled(bFrequency);
    m_pLabel[kDepth]->setEnabled(bDepth);
}

void TabAlgoStructureTovixCommonAudioEffectsChorus::readComboBoxPreset(int iIdx)
{
    struct Preset
    {
        double dBlend, dFeedforward, dFeedback;
        int iType;
        double dDelay, dDepth, dFrequency, dCutoff;  // NaN: unchanged
    };
    // Marks a value the preset leaves as it is. Each row gives a delay, so only depth, frequency
    // and cutoff are tested for it below.
    const double n = std::nan("");
    static const Preset presets[] = {
        {0.0, 1.0, 0.0, 1, 1.5, 1.5, 2.5, n},                  // Vibrato
        {0.7071, 0.7071, -0.7071, 1, 1.5, 1.5, 0.7, n},        // Flanger
        {1.0, 0.7071, 0.0, 2, 20.0, 20.0, n, 2.0},             // Standard chorus
        {0.7071, 1.0, 0.7071, 2, 20.0, 20.0, n, 2.0},          // White chorus
        {0.7071, 0.7071, 0.0, 2, 70.0, 70.0, n, 2.0},          // Doubling
        {1.0, 0.0, 0.7071, 0, 150.0, n, n, n},                 // Echo
    };
    if (iIdx < 1 || iIdx > 6)
        return;  // "Custom" changes nothing
    // The list shows "Custom" at index 0, which has no row, so "Echo" at index 6 reads presets[5].
    const Preset& p = presets[iIdx - 1];
    // In this order; each change writes its field through the control, and
    // each change of a millisecond box moves the limits of the next.  The
    // gain boxes show three decimals: the gains are stored as the preset
    // gives them (0.7071, not the 0.707 the box shows), whatever the box
    // showed before.
    const T_FLOAT pfGains[3] = {static_cast<T_FLOAT>(p.dBlend), static_cast<T_FLOAT>(p.dFeedforward),
                                static_cast<T_FLOAT>(p.dFeedback)};
    T_FLOAT* const ppfGainFields[3] = {&m_psChorus->fGainBlend, &m_psChorus->fGainFeedforward,
                                       &m_psChorus->fGainFeedback};
    for (int i = 0; i < 3; ++i)
    {
        m_pSpin[kBlend + i]->setValue(static_cast<double>(pfGains[i]));
        TovixAlgCoreFieldStore(ppfGainFields[i], pfGains[i]);
    }
    m_pType->setCurrentIndex(p.iType);
    // The delay goes first because it bounds the depth. Coming from 1.5 ms, a depth of 70 ms would
    // be cut to 1.5; with the delay already at 70 it fits if the line is long enough. On a 100 ms
    // line the depth maximum becomes min(70, 30), so the box holds 30.
    m_pSpin[kDelay]->setValue(p.dDelay);
    if (!std::isnan(p.dDepth))
        m_pSpin[kDepth]->setValue(p.dDepth);
    if (!std::isnan(p.dFrequency))
        m_pSpin[kFrequency]->setValue(p.dFrequency);
    if (!std::isnan(p.dCutoff))
        m_pSpin[kCutoff]->setValue(p.dCutoff);
}

// The bound control stores the cutoff frequency, but the filter runs on coefficients, which have
// to be designed anew from it. Without a low-pass only the stored number changes.
void TabAlgoStructureTovixCommonAudioEffectsChorus::updateLowpassCutoff(double dCutoff)
{
    if (m_psChorus->psLowpass != nullptr)
        TovixAlgCoreCommonBiquadDesignLowpass(m_psChorus->psLowpass, static_cast<float>(dCutoff),
                                              m_psChorus->fSampleRate);
}
