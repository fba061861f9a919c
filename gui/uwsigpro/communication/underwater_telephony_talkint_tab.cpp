/*
 * Lets the operator set the talk intention's modes and thresholds and shows its result per
 * channel. The constructor loads the current fields into the controls and connects the signals
 * afterwards, so filling in the controls writes nothing back. From then on each slot stores one
 * field, while a timer polls the output flags in the other direction and recolours the lamps. No
 * lock is held across fields: each is loaded or stored singly, so two settings changed in a row
 * may reach the frames at different times.
 */
#include "gui/uwsigpro/communication/underwater_telephony_talkint_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>

#include "app/widgets/bound_controls.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_telephony_talkint.h"

namespace
{

const char kTalkLampOff[] = "QPushButton {background-color: gray; color: black;}";
const char kTalkLampOn[] = "QPushButton {background-color: green; color: black;}";
const char kTalkButtonHeld[] = "QPushButton {background-color: gray; color: black;}";
const char kTalkButtonReleased[] = "QPushButton {color: black;}";
// At 10 ms the lamps are polled about a hundred times a second, which is why changeColor skips
// lamps whose flag is unchanged. A flag that goes on and off again between two ticks is not shown.
const int kTalkLampPeriodMs = 10;
const Qt::Alignment kTalkCentred = Qt::AlignHCenter | Qt::AlignVCenter;

}  // namespace

TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt(
    tTovixAlgCoreUnderwaterTelephonyTalkInt* psTalkInt, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_uwc_talk_intention_overview.html")),
      m_psTalkInt(psTalkInt)
{
    auto* pOuter = new QHBoxLayout(this);
    m_pScrollArea = new QScrollArea(this);
    // The content follows the size of the viewport, and scroll bars appear once the viewport is
    // smaller than the content needs.
    m_pScrollArea->setWidgetResizable(true);
    pOuter->addWidget(m_pScrollArea);
    m_pContent = new QWidget(m_pScrollArea);
    m_pScrollArea->setWidget(m_pContent);
    auto* pGrid = new QGridLayout(m_pContent);

    // Group "Talk intention".
    auto* pTalk = new QGroupBox(tr("Talk intention"), m_pContent);
    auto* pTalkGrid = new QGridLayout(pTalk);
    pTalkGrid->setAlignment(Qt::AlignTop);
    pTalkGrid->addWidget(new QLabel(tr("active"), pTalk), 0, 1, kTalkCentred);
    // The tick is set before any signal is connected, so it does not come back as a store. The
    // boxes are not exclusive: several modes can be ticked at once, and no slot clears another
    // mode.
    auto box = [pTalk, pTalkGrid](int iRow, const QString& label, T_BOOL bTicked) {
        pTalkGrid->addWidget(new QLabel(label, pTalk), iRow, 0);
        auto* p = new QCheckBox(pTalk);
        p->setChecked(bTicked != 0);
        pTalkGrid->addWidget(p, iRow, 1, kTalkCentred);
        return p;
    };
    m_pPushToTalkBox = box(1, tr("Push to talk"), TovixAlgCoreFieldLoad(&psTalkInt->Pushtotalkactive));
    m_pVoiceBox = box(2, tr("Automatic \nVoice detection"), TovixAlgCoreFieldLoad(&psTalkInt->Voiceactivitydetectionactive));
    m_pPermanentBox = box(3, tr("Permamnent on"), TovixAlgCoreFieldLoad(&psTalkInt->Permanenton));
    m_pPushToTalkButton = new TovixGuiPushButton(tr("&Push to talk"), 0, pTalk);
    // The button starts in the state checkBoxPtTStateChanged would give it, since that slot has
    // not run yet.
    m_pPushToTalkButton->setEnabled(TovixAlgCoreFieldLoad(&psTalkInt->Pushtotalkactive) != 0);
    pTalkGrid->addWidget(m_pPushToTalkButton, 4, 0);
    pTalkGrid->addWidget(new QLabel(tr("Output Signal:"), pTalk), 5, 0);
    // Lamps are created once, for the channel count found now. Their number is later the bound for
    // reading ppbOut, so the count must not shrink while the page exists.
    for (int i = 0; i < psTalkInt->iNumChannels; i++)
    {
        pTalkGrid->addWidget(new QLabel(tr("Channel ") + QString::number(i), pTalk), 6, i, kTalkCentred);
        auto* pLamp = new QPushButton(pTalk);
        pLamp->setStyleSheet(QLatin1String(kTalkLampOff));
        pTalkGrid->addWidget(pLamp, 7, i, kTalkCentred);
        pTalkGrid->setColumnMinimumWidth(i, 85);
        m_lamps.append(pLamp);
        // The 0 matches the grey style just set. If the two differed, changeColor could take the
        // lamp as up to date and leave the wrong colour standing.
        m_lampShown.append(0);
    }
    pGrid->addWidget(pTalk, 0, 0, Qt::AlignTop);

    // Group "VAD parameters".
    auto* pVad = new QGroupBox(tr("VAD parameters"), m_pContent);
    auto* pVadGrid = new QGridLayout(pVad);
    pVadGrid->setAlignment(Qt::AlignTop);
    pVadGrid->addWidget(new QLabel(tr("Voice activity"), pVad), 1, 0, kTalkCentred);
    pVadGrid->addWidget(new QLabel(tr("threshold"), pVad), 2, 0, kTalkCentred);
    m_pThresholdBox = new QDoubleSpinBox(pVad);
    // The range is set before the value, because setValue clamps to the range in force. The box
    // also rounds to its default two decimals: a field of 0.333 shows as 0.33, but keeps 0.333
    // until the operator changes the box.
    m_pThresholdBox->setRange(0.0, 1.0);
    m_pThresholdBox->setSingleStep(0.05);
    m_pThresholdBox->setValue(TovixAlgCoreFieldLoad(&psTalkInt->Voiceactivitythresh));
    pVadGrid->addWidget(m_pThresholdBox, 3, 0, kTalkCentred);
    pVadGrid->addWidget(new QLabel(tr("Num. subbands"), pVad), 4, 0, kTalkCentred);
    pVadGrid->addWidget(new QLabel(tr("with voice"), pVad), 5, 0, kTalkCentred);
    pVadGrid->addWidget(new QLabel(tr("treshold"), pVad), 6, 0, kTalkCentred);
    m_pSubbandsBox = new QSpinBox(pVad);
    // The upper limit is the number of bins, but at least 1 so that the range stays valid: 129
    // bins give 1 to 129, 0 bins give 1 to 1. A stored threshold outside the range is shown
    // clamped, while the field itself stays as it was until the box changes.
    m_pSubbandsBox->setRange(1, psTalkInt->iNumBins > 1 ? psTalkInt->iNumBins : 1);
    m_pSubbandsBox->setSingleStep(1);
    m_pSubbandsBox->setValue(TovixAlgCoreFieldLoad(&psTalkInt->Subbandswithvoicethresh));
    pVadGrid->addWidget(m_pSubbandsBox, 7, 0, kTalkCentred);
    // The group is as wide as its title at least (its controls are narrower).
    pVad->setMinimumWidth(pVad->fontMetrics().horizontalAdvance(pVad->title()) + 4 * pVadGrid->spacing() + 24);
    pGrid->addWidget(pVad, 0, 1, Qt::AlignTop);
    // The expanding spacer in column 2 takes the spare width, so the two groups stay together at
    // the left.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);

    // The connections to lambdas are kept in a list so that the destructor can cut them one by
    // one.
    m_connections.append(connect(m_pPushToTalkBox, &QCheckBox::stateChanged, this,
                                 [this](int iState) { checkBoxPtTStateChanged(iState); }));
    m_connections.append(connect(m_pVoiceBox, &QCheckBox::stateChanged, this,
                                 [this](int iState) { checkBoxVADStateChanged(iState); }));
    m_connections.append(connect(m_pPermanentBox, &QCheckBox::stateChanged, this,
                                 [this](int iState) { checkBoxPermanentOnStateChanged(iState); }));
    m_connections.append(
        connect(m_pPushToTalkButton, &QPushButton::pressed, this, [this]() { changePushToTalkState(1); }));
    m_connections.append(
        connect(m_pPushToTalkButton, &QPushButton::released, this, [this]() { changePushToTalkState(0); }));
    connect(&m_timer, &QTimer::timeout, this, &TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::changeColor);
    m_timer.start(kTalkLampPeriodMs);
    // Shows the current flags at once instead of after the first timer period.
    changeColor();
    connect(m_pThresholdBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::readSpinbox1);
    connect(m_pSubbandsBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::readSpinbox2);
}

TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::~TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt()
{
    // The child widgets are deleted later, in the base class destructor, when the members of this
    // class are already gone. Stopping the timer and cutting the lambdas here keeps them from
    // running on a half-destroyed page.
    m_timer.stop();
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
}

// Defined here because the header merely declares TovixGuiPushButton; the conversion to
// QPushButton needs the full class.
QPushButton* TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::pushToTalkButton() const
{
    return m_pPushToTalkButton;
}

void TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::changePushToTalkState(T_BOOL bButtonPressedState)
{
    // The field follows the button while it is held: pressed stores 1, released stores 0.
    TovixAlgCoreFieldStore(&m_psTalkInt->bPushToTalkPressed, bButtonPressedState ? 1 : 0);
    m_pPushToTalkButton->setStyleSheet(QLatin1String(bButtonPressedState ? kTalkButtonHeld : kTalkButtonReleased));
    m_pPushToTalkButton->update();
}

void TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::checkBoxPtTStateChanged(T_INT iState)
{
    // stateChanged delivers a Qt::CheckState, where checked is 2, so the comparison turns 2 into 1
    // before it is stored. Unticking also disables the button, so it cannot be pressed while the
    // mode is off.
    m_pPushToTalkButton->setEnabled(iState > 0);
    TovixAlgCoreFieldStore(&m_psTalkInt->Pushtotalkactive, iState > 0 ? 1 : 0);
}

void TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::checkBoxVADStateChanged(T_INT iState)
{
    TovixAlgCoreFieldStore(&m_psTalkInt->Voiceactivitydetectionactive, iState > 0 ? 1 : 0);
}

void TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::checkBoxPermanentOnStateChanged(T_INT iState)
{
    TovixAlgCoreFieldStore(&m_psTalkInt->Permanenton, iState > 0 ? 1 : 0);
}

void TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::readSpinbox1(double dValue)
{
    TovixAlgCoreFieldStore(&m_psTalkInt->Voiceactivitythresh, static_cast<T_FLOAT>(dValue));
}

void TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::readSpinbox2(int iValue)
{
    // With Qt's default keyboard tracking this runs while the operator types: entering 12 can
    // store 1 first and then 12, and the frames may use the intermediate value.
    TovixAlgCoreFieldStore(&m_psTalkInt->Subbandswithvoicethresh, iValue);
}

void TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt::changeColor()
{
    for (int i = 0; i < m_lamps.size(); i++)
    {
        // Only the value 1 counts as on; any other value shows grey. The result is reduced to 0 or
        // 1 so that it can be compared with m_lampShown.
        const int iOn = TovixAlgCoreFieldLoad(&m_psTalkInt->ppbOut[i]) == 1 ? 1 : 0;
        if (iOn == m_lampShown[i])
            continue;
        // For flags read as 0, 1, 1, 0 on four ticks, a grey lamp is restyled twice, on the second
        // and the fourth, and m_iLampStyleChanges grows by 2.
        m_lampShown[i] = iOn;
        m_lamps[i]->setStyleSheet(QLatin1String(iOn ? kTalkLampOn : kTalkLampOff));
        m_lamps[i]->update();
        ++m_iLampStyleChanges;
    }
}
