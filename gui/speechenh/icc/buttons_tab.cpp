/*
 * Writes the button module's ini section from its parameter tables and builds the tab that
 * simulates the buttons. A click runs one slot, which calls the core's button action with the
 * module's memory management and its number of loudspeaker outputs. The parameter boxes work
 * directly on the core struct's fields, and the volume slots read their step from there at each
 * click, so an edited step applies from the next press.
 */
#include "gui/speechenh/icc/buttons_tab.h"
#include "ini/ini_line_break.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/buttons.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{


}  // namespace

// Each line is found by the address of a field, so the pointers handed to the writers must point
// to the members of this very struct and not to copies. The order of the calls is the order of the
// lines in the file.
QString writeIccHwbuttonsIniSection(const tTovixAlgCoreSpeechenhIccHwbuttons* ps)
{
    const IniParamWriter w(TovixAlgCoreSpeechenhIccHwbuttonsGetType()->ppsTables[0], ps,
                           QStringLiteral("IccHwbuttons"));
    QString text = iniSectionHeader(QString(), QStringLiteral("ICC module: hardware buttons"));
    // The casts give the list a single element type. A braced list of int and float pointers would
    // not compile in a range-based for.
    for (const void* pv : {static_cast<const void*>(&ps->bActive), static_cast<const void*>(&ps->iNumButtons),
                           static_cast<const void*>(&ps->iSubsample), static_cast<const void*>(&ps->iDebounceThreshold),
                           static_cast<const void*>(&ps->fGainIncDb), static_cast<const void*>(&ps->fGainDecDb)})
        text += w.line(pv);
    // The root, pin and name entries are in the type's second table, so they need a writer of
    // their own.
    const IniParamWriter gpio(TovixAlgCoreSpeechenhIccHwbuttonsGetType()->ppsTables[1], ps,
                              QStringLiteral("IccHwbuttons"));
    text += gpio.line(ps->pcGpioRoot) + kCrLf;
    text += QStringLiteral("%--- Hardcoded mapping of buttons: 0 (toggle on/off), 1 (vol up), 2 (vol down)") + kCrLf;
    // Button i takes the role numbered i in the mapping comment above: with three buttons, pin 0
    // toggles, pin 1 raises and pin 2 lowers the volume. A count of 0 writes no pin lines.
    for (int i = 0; i < ps->iNumButtons; ++i)
    {
        text += gpio.line(&ps->piPin[i]);
        // Names are letters, digits and '_' (others are refused at init).
        text += gpio.line(ps->ppcPinName[i]);
        text += kCrLf;
    }
    return text;
}

TabAlgoStructureTovixSpeechEnhIccHwbuttons::TabAlgoStructureTovixSpeechEnhIccHwbuttons(
    tTovixAlgCoreSpeechenhIccHwbuttons* psHwbuttons, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psHwbuttons)
{
    tTovixAlgCoreSpeechenhIccHwbuttons* ps = psHwbuttons;
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QGroupBox* pSimulation = new QGroupBox(tr("Hardware button simulation"), this);
    QGridLayout* pSimGrid = new QGridLayout(pSimulation);
    const char* apcTexts[5] = {"On/off", "Vol +", "Vol -", "Fade in", "Fade out"};
    typedef void (TabAlgoStructureTovixSpeechEnhIccHwbuttons::*Slot)();
    // Same order as apcTexts. The index also becomes the position in m_apButtons, which button(i)
    // exposes, so the two arrays and the numbering in the header have to change together.
    const Slot apfSlots[5] = {&TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotOnOff,
                              &TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotVolUp,
                              &TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotVolDown,
                              &TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotFadeIn,
                              &TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotFadeOut};
    for (int i = 0; i < 5; ++i)
    {
        m_apButtons[i] = new QPushButton(tr(apcTexts[i]), pSimulation);
        pSimGrid->addWidget(m_apButtons[i], i, 0);
        connect(m_apButtons[i], &QPushButton::clicked, this, apfSlots[i]);
    }
    pLayout->addWidget(pSimulation);
    keepMinimumWidth(pSimulation, 0);
    QGroupBox* pParameters = new QGroupBox(tr("Parameters"), this);
    QGridLayout* pGrid = new QGridLayout(pParameters);
    m_pActive = new TovixGuiCheckBox(tr("Active"), &ps->bActive, pParameters);
    pGrid->addWidget(m_pActive, 0, 0, 1, 2);
    // Exactly one of the two pointers is set in a row, and that choice selects the integer or the
    // float spin box below.
    struct Row
    {
        const char* pcLabel;
        int* piValue;
        float* pfValue;
    };
    const Row aRows[] = {{"Subsample:", &ps->iSubsample, nullptr},
                         {"Debounce threshold:", &ps->iDebounceThreshold, nullptr},
                         {"Gain Inc [dB]:", nullptr, &ps->fGainIncDb},
                         {"Gain Dec [dB]:", nullptr, &ps->fGainDecDb}};
    // Row 0 of the grid holds the "Active" box, so entry r goes to row r + 1: "Gain Inc [dB]:"
    // with r = 2 lands in row 3. The bound of 4 has to follow the length of aRows.
    for (int r = 0; r < 4; ++r)
    {
        pGrid->addWidget(new QLabel(tr(aRows[r].pcLabel), pParameters), r + 1, 0);
        TovixGuiSpinBox* pBox =
            aRows[r].piValue != nullptr
                ? new TovixGuiSpinBox(aRows[r].piValue, TOVIX_SCALE_INT, 0, 0.0f, 0, 100, 1.0f)
                : new TovixGuiSpinBox(aRows[r].pfValue, TOVIX_SCALE_FLOAT, 0, 0.0f, 0.0f, 100.0f, 1.0f);
        // The spin box was made without a parent. Adding it to the layout gives it to the group
        // box, which then deletes it.
        pGrid->addWidget(pBox, r + 1, 1);
    }
    pLayout->addWidget(pParameters);
    pLayout->addStretch(1);
}

// The gain argument is 0 because toggling needs no step. Afterwards the GUI is notified under the
// mute path of the gain and delay module; the other four slots send no such notice.
void TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotOnOff()
{
    TovixAlgCoreSpeechenhIccHwbuttonsAction(m_ps->psMemManagement, TOVIX_HWBUTTONS_ON_OFF, 0.0f, m_ps->iNumLspOut);
    TovixAlgCoreNotifyGui("Tovix.Algcore.Speechenh.Icc.Postproc.Gaindelay.Mute");
}

// The step is read through the shared-field access, because the field belongs to the core struct
// and the spin box can change it between clicks.
void TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotVolUp()
{
    TovixAlgCoreSpeechenhIccHwbuttonsAction(m_ps->psMemManagement, TOVIX_HWBUTTONS_VOL_UP,
                                            TovixAlgCoreFieldLoad(&m_ps->fGainIncDb), m_ps->iNumLspOut);
}

// The step is passed exactly as stored, without a change of sign. With 3.0 in the field the action
// receives 3.0, and the direction comes from the action code alone.
void TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotVolDown()
{
    TovixAlgCoreSpeechenhIccHwbuttonsAction(m_ps->psMemManagement, TOVIX_HWBUTTONS_VOL_DOWN,
                                            TovixAlgCoreFieldLoad(&m_ps->fGainDecDb), m_ps->iNumLspOut);
}

// Like on/off, the fades have no step, so the gain argument is 0; the action code tells fade in
// from fade out.
void TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotFadeIn()
{
    TovixAlgCoreSpeechenhIccHwbuttonsAction(m_ps->psMemManagement, TOVIX_HWBUTTONS_FADE_IN, 0.0f, m_ps->iNumLspOut);
}

void TabAlgoStructureTovixSpeechEnhIccHwbuttons::slotFadeOut()
{
    TovixAlgCoreSpeechenhIccHwbuttonsAction(m_ps->psMemManagement, TOVIX_HWBUTTONS_FADE_OUT, 0.0f, m_ps->iNumLspOut);
}
