/*
 * Builds the analog telephony page in two passes. The constructor first creates one page for each
 * stage that exists and keeps its pointer in a member. buildMainPage then draws the block diagram
 * and hands those pointers to the blocks as their targets, so the stage pages must come first.
 * Both passes fetch the telephony through telephony() and repeat the same tests of enable flag and
 * node pointer, which keeps a coloured block and its page in step. The "On" boxes receive the
 * address of a switch in the core structures, so these must stay in place while the page lives.
 */
#include "gui/uwsigpro/communication/underwater_telephony_tab.h"

#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/freqshiftbasic.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/common/filterbank.h"
#include "gui/common/freqshift.h"
#include "gui/uwsigpro/communication/underwater_telephony_stage_tabs.h"
#include "gui/uwsigpro/communication/underwater_telephony_talkint_tab.h"

namespace
{

const int kUwtTabArrow = 6;
const int kUwtTabTop = Qt::AlignTop | Qt::AlignLeft;
const int kUwtTabBottom = Qt::AlignBottom | Qt::AlignLeft;
const int kUwtTabTopRight = Qt::AlignTop | Qt::AlignRight;
const int kUwtTabBottomRight = Qt::AlignBottom | Qt::AlignRight;
const int kUwtTabCentred = Qt::AlignHCenter | Qt::AlignBottom | Qt::AlignVCenter;

}  // namespace

// psUwsigpro must not be null, because telephony() dereferences it. A null telephony is allowed:
// no stage page is added and the tab holds just "Main", with grey blocks.
TabAlgStructTovixAnalogUnderwaterTelephony::TabAlgStructTovixAnalogUnderwaterTelephony(
    tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_uwc_speech_com_overview.html")),
      m_psUwsigpro(psUwsigpro)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    tTovixAlgCoreUnderwaterTelephony* ps = telephony();
    if (ps != nullptr)
    {
        const T_FLOAT fs = ps->fSampleRate;
        // pPage is a reference to the member, so the pointer is kept for buildMainPage as well as
        // added as a tab. Tabs follow the order of the calls and skipped stages leave no gap, so a
        // page's index depends on the configuration; find a page by its member, not by a fixed
        // index.
        auto add = [this](QWidget*& pPage, QWidget* pNew, const QString& title) {
            pPage = pNew;
            m_pTabs->addTab(pNew, title);
        };
        // Both halves of the test count: the flag says the stage is configured, the pointer that
        // its node exists. If either fails, the member stays null. A change to such a test must
        // also be made in buildMainPage, or an enabled block could end up with no page behind it.
        if (ps->FbAnaMicEnabled && ps->psFbAnaMic != nullptr)
            add(m_pFbAnaMic, new TabAlgoStructureTovixCommonFilterbank(ps->psFbAnaMic, fs, this, nullptr),
                tr("Analysis filterbank (microphon)"));
        if (ps->SpeechEnhEnabled && ps->psSpeechEnh != nullptr)
            add(m_pSpeechEnh, new TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnh(ps->psSpeechEnh, this,
                                                                                               nullptr),
                tr("Speech enhancement"));
        if (ps->ModulatorEnabled && ps->psModulation != nullptr)
            add(m_pModulation, new TabAlgoStructureTovixCommonFrequencyshift(ps->psModulation, this, nullptr),
                tr("Modulation"));
        // This stage pairs the flag FbSynMicEnabled with the node psFbSynLsp; the diagram uses the
        // same pair for its block.
        if (ps->FbSynMicEnabled && ps->psFbSynLsp != nullptr)
            add(m_pFbSyn, new TabAlgoStructureTovixCommonFilterbank(ps->psFbSynLsp, fs, this, nullptr),
                tr("Synthesis filterbank (Lsp Out)"));
        if (ps->FbAnaHydroEnabled && ps->psFbAnaHyd != nullptr)
            add(m_pFbAnaHyd, new TabAlgoStructureTovixCommonFilterbank(ps->psFbAnaHyd, fs, this, nullptr),
                tr("Analysis filterbank (hydrophone)"));
        if (ps->DemodulatorEnabled && ps->psDemodulation != nullptr)
            add(m_pDemodulation, new TabAlgoStructureTovixCommonFrequencyshift(ps->psDemodulation, this, nullptr),
                tr("Demodulation"));
        if (ps->NeleEnabled && ps->psNele != nullptr)
            add(m_pNele, new TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele(ps->psNele, this, nullptr),
                tr("Near end listening enhancement"));
        if (ps->TalkIntEnabled && ps->psTalkInt != nullptr)
            add(m_pTalkInt,
                new TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt(ps->psTalkInt, this, nullptr),
                tr("Talk intention"));
        if (ps->PostprocessingEnabled && ps->psPostproc != nullptr)
            add(m_pPostproc, new TabAlgoStructureTovixUwtPostproc(ps->psPostproc, this, nullptr),
                tr("Postprocessing (Projector out)"));
    }
    // The diagram reads the page members while it is built, so this call follows the last add. Its
    // page then goes in at index 0, ahead of the stage pages, and is selected explicitly because a
    // stage page may already be the current one.
    buildMainPage();
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    m_pTabs->setCurrentIndex(0);
    m_bBuilt = true;
}

tTovixAlgCoreUnderwaterTelephony* TabAlgStructTovixAnalogUnderwaterTelephony::telephony() const
{
    // The walk stops at the first missing node. The last pointer is returned as it is and may be
    // null too, so callers need a single null test for every level.
    const tTovixAlgCoreUnderwaterCommunication* psComm = m_psUwsigpro->psUnderwaterCommunication;
    if (psComm == nullptr || psComm->psSpeechComm == nullptr)
        return nullptr;
    return psComm->psSpeechComm->psAnalogTelephony;
}

void TabAlgStructTovixAnalogUnderwaterTelephony::buildMainPage()
{
    tTovixAlgCoreUnderwaterTelephony* ps = telephony();
    auto* o = new TabAlgoStructureCommonOverviewGui(6, 5, m_pTabs, QString(), this, this);
    m_pMain = o;
    // A block and its box on the stage's switch (grey and unbound when the
    // stage was not built).
    auto block = [o](const QString& wide, const QString& narrow, double x, double y, double h, bool bBuilt,
                     QWidget* pTarget, T_BOOL* pbSwitch) {
        o->addPushButton(o, wide, narrow, bBuilt, bBuilt ? pTarget : nullptr, x, y, 0, 0, 1, h);
        // A block is one unit wide, so x + 1 puts the box at its right edge: the block at 2.5 gets
        // its box at 3.5. The box writes straight to the byte behind pbSwitch.
        TovixGuiCommonOverviewCheckBox* pBox =
            o->addCheckBox(o, bBuilt ? pbSwitch : nullptr, x + 1, y, 0, 0, tr("On"), QString());
        if (!bBuilt && pBox != nullptr)
            pBox->setEnabled(false);
    };
    // bTel leads each condition below, so short-circuit evaluation keeps a null ps from being
    // dereferenced.
    const bool bTel = ps != nullptr;
    const bool bFbMic = bTel && ps->FbAnaMicEnabled && ps->psFbAnaMic != nullptr;
    const bool bSe = bTel && ps->SpeechEnhEnabled && ps->psSpeechEnh != nullptr;
    const bool bMicBp = bTel && ps->MicBandpassEnabled && ps->psMicBandpass != nullptr;
    const bool bMod = bTel && ps->ModulatorEnabled && ps->psModulation != nullptr;
    const bool bPost = bTel && ps->PostprocessingEnabled && ps->psPostproc != nullptr;
    const bool bTalk = bTel && ps->TalkIntEnabled && ps->psTalkInt != nullptr;
    const bool bFbHyd = bTel && ps->FbAnaHydroEnabled && ps->psFbAnaHyd != nullptr;
    // The hydrophone bandpass has no node pointer to test here. Its switch, HydroBandpassActive,
    // lies in the telephony structure itself, unlike the other stages, whose bActive lies in their
    // own node.
    const bool bHydBp = bTel && ps->HydroBandpassEnabled;
    const bool bDemod = bTel && ps->DemodulatorEnabled && ps->psDemodulation != nullptr;
    const bool bNele = bTel && ps->NeleEnabled && ps->psNele != nullptr;
    const bool bFbSyn = bTel && ps->FbSynMicEnabled && ps->psFbSynLsp != nullptr;
    const QString analysis = tr("Analysis\nfilterbank"), analysisNarrow = tr("Analysis fb.");
    const QString bandpass = tr("Bandpass"), bandpassNarrow = tr("Bandpass.");
    // The address of the switch is formed only when the flag is true, since the node pointer may
    // be null otherwise. The same pattern guards the calls below.
    block(analysis, analysisNarrow, 0.5, 0, 1, bFbMic, m_pFbAnaMic, bFbMic ? &ps->psFbAnaMic->bActive : nullptr);
    // Height 3 makes this block span y 0 to 3, which leaves room on its right side for three
    // outputs, at 0.5, 1.5 and 2.5.
    block(tr("Speech\nenhancement"), tr("Speech\nenh."), 2.5, 0, 3, bSe, m_pSpeechEnh,
          bSe ? &ps->psSpeechEnh->bActive : nullptr);
    block(bandpass, bandpassNarrow, 4.5, 0, 1, bMicBp, nullptr, bMicBp ? &ps->psMicBandpass->bActive : nullptr);
    block(tr("Modulator"), tr("Modulator"), 6.5, 0, 1, bMod, m_pModulation, bMod ? &ps->psModulation->bActive : nullptr);
    block(tr("Postprocessing"), tr("postproc"), 8.5, 0, 1, bPost, m_pPostproc, bPost ? &ps->psPostproc->bActive : nullptr);
    block(tr("Talk\nintention"), tr("Talk\nint."), 8.5, 2, 1, bTalk, m_pTalkInt, bTalk ? &ps->psTalkInt->bActive : nullptr);
    block(analysis, analysisNarrow, 0.5, 4, 1, bFbHyd, m_pFbAnaHyd, bFbHyd ? &ps->psFbAnaHyd->bActive : nullptr);
    block(bandpass, bandpassNarrow, 2.5, 4, 1, bHydBp, nullptr, bHydBp ? &ps->HydroBandpassActive : nullptr);
    block(tr("Demodulator"), tr("Demodulator"), 4.5, 4, 1, bDemod, m_pDemodulation,
          bDemod ? &ps->psDemodulation->bActive : nullptr);
    block(tr("Near-end\nlistening\nenhancement"), tr("Nele"), 6.5, 4, 3, bNele, m_pNele,
          bNele ? &ps->psNele->bActive : nullptr);
    block(tr("Synthesis\nfilterbank"), tr("Synthesis fb."), 8.5, 4, 1, bFbSyn, m_pFbSyn,
          bFbSyn ? &ps->psFbSynLsp->bActive : nullptr);

    const QString qSignals = tr("signals");
    auto left = [o, &qSignals](double y, const QString& wide, const QString& narrow) {
        // Both labels share one anchor point and are told apart by their top and bottom alignment
        // alone.
        o->addLabel(wide, narrow, kUwtTabTop, -1, y, 0, 0);
        o->addLabel(qSignals, qSignals, kUwtTabBottom, -1, y, 0, 0);
    };
    auto right = [o, &qSignals](double y, const QString& wide, const QString& narrow) {
        o->addLabel(wide, narrow, kUwtTabTopRight, 12, y, -20, 0);
        o->addLabel(qSignals, qSignals, kUwtTabBottomRight, 12, y, -20, 0);
    };
    left(0.5, tr("Microphone"), tr("Mic."));
    left(4.5, tr("Hydrophone"), tr("Hyd."));
    right(0.5, tr("Projector"), tr("Prj."));
    right(4.5, tr("Loudspeaker"), tr("Lsp."));
    o->addLabel(tr("estimated"), tr("est."), kUwtTabCentred, 5.5, 5.5, 0, 0);
    o->addLabel(tr("noise"), tr("noise"), kUwtTabCentred, 5.5, 6.5, 0, 0);

    auto arrow = [o](double x1, double y1, double x2, double y2) {
        o->addConnector(0, kUwtTabArrow, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    // Kind 8 is the value the MAD tab names kMadTabNoHead. It serves for the legs of a bent line
    // whose last leg carries the arrow head.
    auto plain = [o](int iOrientation, double x1, double y1, double x2, double y2) {
        o->addConnector(iOrientation, 8, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    // Both chains have five blocks at the same x positions, so one loop draws them at the
    // mid-heights 0.5 and 4.5. A block at 2.5 ends at 3.5, where the arrow to the next one at 4.5
    // starts. Moving a block means moving these ends too.
    for (double y : {0.5, 4.5})
    {
        arrow(-1, y, 0.5, y);
        arrow(1.5, y, 2.5, y);
        arrow(3.5, y, 4.5, y);
        arrow(5.5, y, 6.5, y);
        arrow(7.5, y, 8.5, y);
        arrow(9.5, y, 12, y);
    }
    // Runs from the lower part of the speech enhancement to the middle of the talk intention
    // block, which spans y 2 to 3.
    arrow(3.5, 2.5, 8.5, 2.5);
    // The noise estimate's path in three legs: out of the speech enhancement at y 1.5, down at x 4
    // across the receive chain, then into the near-end listening enhancement at y 6.5, inside its
    // span of 4 to 7.
    plain(0, 3.5, 1.5, 4, 1.5);
    plain(1, 4, 1.5, 4, 6.5);
    arrow(4, 6.5, 6.5, 6.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
