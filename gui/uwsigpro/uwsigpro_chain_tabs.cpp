/*
 * Wraps the common conversion and selection pages in sub-tabs, one class per chain and purpose.
 * The derived constructors work out a gate, the indices into the family's arrays and the texts,
 * and hand them to one of two base constructors, which does the building. A page that is not built
 * leaves its member pointer null; the switching slots and the page getters rest on that. Pages are
 * built in the constructors alone, so a later change of an enable byte neither adds nor removes
 * one.
 */
#include "gui/uwsigpro/uwsigpro_chain_tabs.h"

#include <QStringList>
#include <QVBoxLayout>

#include "app/widgets/tovix_widget.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/sigsel.h"

// The pointer is tested besides the enable byte, so an enabled communication without its struct
// counts as off. The family pointer itself is read unchecked and must not be null.
bool uwsigproSpeechCommOn(const tTovixAlgCoreUwsigpro* ps)
{
    return ps->bUnderwaterCommunicationEnabled && ps->psUnderwaterCommunication != nullptr;
}

namespace
{

// Gives the page a layout without margins, so the tab widget covers it completely. The page is the
// Qt parent of both objects and deletes them with itself; callers must not delete the result.
TovixTabWidget* uwsigproFillingTabs(QWidget* pPage)
{
    QVBoxLayout* pLayout = new QVBoxLayout(pPage);
    pLayout->setContentsMargins(0, 0, 0, 0);
    TovixTabWidget* pTabs = new TovixTabWidget(pPage);
    pLayout->addWidget(pTabs);
    return pTabs;
}

// Handed to TovixWidget by the selection pages; the conversion pages pass an empty string in its
// place.
const QString kUwsigproInputsPage = QStringLiteral("qrc:/res/gui_pc_inputs_sonar.html");

}  // namespace

// ----------------------------------------------------------------- conversion

TovixUwsigproSrcPage::TovixUwsigproSrcPage(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent, int iPath, bool bGate, const QString& qPageText)
    : TovixWidget(pParent, pParentTovixWidget, QString()), psUwsigpro(ps)
{
    // Made before the gate is looked at, so tabs() is valid even for a page that stays empty.
    qTabWidget = uwsigproFillingTabs(this);
    // A closed gate ends the test before the array is read. With an open gate iPath must be a
    // valid index of apsSampleratecon, and a null entry still means no page.
    if (bGate && ps->apsSampleratecon[iPath] != nullptr)
    {
        qTabSrc = new TabAlgoStructureTovixSampleRateConversion(ps->apsSampleratecon[iPath], pParentTovixWidget,
                                                                nullptr);
        qTabWidget->addTab(qTabSrc, qPageText);
    }
}

// Without a conversion page the request is dropped and the empty tab widget stays as it is.
void TovixUwsigproSrcPage::switchToTabSonarsigproSrc()
{
    if (qTabSrc != nullptr)
        qTabWidget->setCurrentWidget(qTabSrc);
}

// This chain hangs on the sonar's enable byte, not on the communication. With bSonarEnabled 1 and
// the conversion byte 0 the gate is false: the tab widget stays empty and srcPage() returns null.
TabAlgStructTovixUwsigproSrc::TabAlgStructTovixUwsigproSrc(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                                           QWidget* pParent)
    : TovixUwsigproSrcPage(ps, pParentTovixWidget, pParent, TOVIX_UWSIGPRO_PATH_TARGET_DETECT,
                           ps->bSonarEnabled && ps->bSamplerateconInputOutputTargetDetectEnabled,
                           tr("Sample rate conversion for target detection"))
{
}

// The communication test comes first in the gate, so the conversion byte alone never opens the
// page.
TabAlgStructTovixUwsigproSrcHyd::TabAlgStructTovixUwsigproSrcHyd(tTovixAlgCoreUwsigpro* ps,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixUwsigproSrcPage(ps, pParentTovixWidget, pParent, TOVIX_UWSIGPRO_PATH_HYD_TELEPHONY,
                           uwsigproSpeechCommOn(ps) && ps->bSamplerateconInputOutputHydroTelephonyEnabled,
                           tr("Sample rate conversion for underwater telephony hyd."))
{
}

TabAlgStructTovixUwsigproSrcMic::TabAlgStructTovixUwsigproSrcMic(tTovixAlgCoreUwsigpro* ps,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixUwsigproSrcPage(ps, pParentTovixWidget, pParent, TOVIX_UWSIGPRO_PATH_MIC_TELEPHONY,
                           uwsigproSpeechCommOn(ps) && ps->bSamplerateconInputOutputMicTelephonyEnabled,
                           tr("Sample rate conversion for underwater telephony mic."))
{
}

// ------------------------------------------------------------------ selection

TovixUwsigproSigselPage::TovixUwsigproSigselPage(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                                 QWidget* pParent, bool bGate, const Side& sInput,
                                                 const Side& sOutput)
    : TovixWidget(pParent, pParentTovixWidget, kUwsigproInputsPage), psUwsigpro(ps)
{
    qTabWidget = uwsigproFillingTabs(this);
    // A closed gate drops both sides at once, whatever their own bytes say, and leaves both page
    // pointers null.
    if (!bGate)
        return;
    // The two arrays run in step: index 0 is the input, index 1 the output, which also fixes the
    // order of the tabs. The second holds the addresses of the member pointers, so the loop fills
    // the members themselves.
    const Side* const apSides[] = {&sInput, &sOutput};
    TabAlgoStructureTovixCommonSigsel** const appPages[] = {&qTabSigselInput, &qTabSigselOutput};
    for (int i = 0; i < 2; ++i)
    {
        const Side& s = *apSides[i];
        // The entry is read before bEnabled is tested, so iSelection must be a valid index for a
        // disabled side too.
        tTovixAlgCoreCommonSigsel* psSel = ps->apsSignalsel[s.iSelection];
        // Each side is skipped on its own: with the input byte 0 and the output byte 1 the output
        // page is the sole tab and inputPage() returns null.
        if (!s.bEnabled || psSel == nullptr)
            continue;
        *appPages[i] = new TabAlgoStructureTovixCommonSigsel(pParentTovixWidget, this, psSel,
                                                             {tr(s.pcOutputTitle)}, {tr(s.pcInputName)},
                                                             {tr(s.pcInputName)});
        qTabWidget->addTab(*appPages[i], tr(s.pcPageText));
    }
}

void TovixUwsigproSigselPage::showInput()
{
    if (qTabSigselInput != nullptr)
        qTabWidget->setCurrentWidget(qTabSigselInput);
}

void TovixUwsigproSigselPage::showOutput()
{
    if (qTabSigselOutput != nullptr)
        qTabWidget->setCurrentWidget(qTabSigselOutput);
}

// The two Side values are temporaries that live until the base constructor returns; it reads them
// there and keeps no reference to them. Their texts are plain literals, translated by the base
// when it builds a page.
TabAlgStructTovixUwsigproSigSel::TabAlgStructTovixUwsigproSigSel(tTovixAlgCoreUwsigpro* ps,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixUwsigproSigselPage(
          ps, pParentTovixWidget, pParent, ps->bSonarEnabled != 0,
          {TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN, ps->bSignalselInputTargetDetectEnabled != 0, "Hydrophone inputs",
           "Hydrophone input", "Hydrophone input for target detection"},
          {TOVIX_UWSIGPRO_SEL_TARGET_DETECT_OUT, ps->bSignalselOutputTargetDetectEnabled != 0, "Projector outputs",
           "Projector output", "Projector outputs of target detection"})
{
}

TabAlgStructTovixUwsigproSigSelHyd::TabAlgStructTovixUwsigproSigSelHyd(tTovixAlgCoreUwsigpro* ps,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixUwsigproSigselPage(
          ps, pParentTovixWidget, pParent, uwsigproSpeechCommOn(ps),
          {TOVIX_UWSIGPRO_SEL_HYD_TELEPHONY_IN, ps->bSignalselInputHydroTelephonyEnabled != 0, "Hydrophone inputs",
           "Hydrophone input", "Hydrophone input for underwater telephony"},
          {TOVIX_UWSIGPRO_SEL_TELEPHONY_TO_PROJ, ps->bSignalselOutputHydroTelephonyEnabled != 0,
           "Loudspeaker outputs", "Loudspeaker output", "Loudspeaker outputs of underwater telephony"})
{
}

TabAlgStructTovixUwsigproSigSelMic::TabAlgStructTovixUwsigproSigSelMic(tTovixAlgCoreUwsigpro* ps,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixUwsigproSigselPage(
          ps, pParentTovixWidget, pParent, uwsigproSpeechCommOn(ps),
          {TOVIX_UWSIGPRO_SEL_MIC_TELEPHONY_IN, ps->bSignalselInputMicTelephonyEnabled != 0, "Microphone inputs",
           "Microphone input", "Microphone input for underwater telephony"},
          {TOVIX_UWSIGPRO_SEL_TELEPHONY_TO_LSP, ps->bSignalselOutputMicTelephonyEnabled != 0, "Projector outputs",
           "Projector output", "Projector outputs of underwater telephony"})
{
}
