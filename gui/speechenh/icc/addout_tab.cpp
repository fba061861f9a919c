/*
 * Builds a tab widget with one page for each additional output that is switched on in the core
 * struct, then puts a block diagram of the signal flow in front as "Main". The part pages come
 * first because the diagram takes its links from the page array: a filled slot gives a block that
 * opens its page and an "On" box bound to the part's active flag, an empty slot gives neither. The
 * Block enum is the shared index of the pages, blocks and check boxes. The enable flags are read
 * once, during construction, so a later change of them does not add or remove pages.
 */
#include "gui/speechenh/icc/addout_tab.h"

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/addout.h"
#include "core/speechenh/icc/spksep.h"
#include "gui/common/filterbank.h"
#include "gui/common/limiter_hybrid.h"
#include "gui/speechenh/icc/outmixer_tab.h"
#include "gui/speechenh/icc/spksep_tab.h"

TabAlgoStructureTovixSpeechEnhIccAddOut::TabAlgoStructureTovixSpeechEnhIccAddOut(
    tTovixAlgCoreSpeechenhIccAddoutput* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_add_out_overview.html")),
      m_ps(ps)
{
    m_pTabWidget = new TovixTabWidget(this);
    // The mixer's fields lie directly in the output struct, so its flag alone decides. The parts
    // below have structs of their own and also need a non-null pointer.
    if (ps->bEnabledAddOutMixer)
    {
        m_apPages[kMixer] = new TabAlgoStructureTovixSpeechEnhIccAddOutputMixer(ps, this, nullptr);
        m_pTabWidget->addTab(m_apPages[kMixer], tr("Mixer"));
    }
    // Testing flag and pointer together gives a rule that createOverviewPage() relies on: a
    // non-null page means that the part's struct exists and may be dereferenced.
    if (ps->bEnabledAddOutSpeakerSep && ps->psSpeakerSep != nullptr)
    {
        m_apPages[kSpeakerSep] = new TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep(ps->psSpeakerSep, this,
                                                                                         nullptr);
        m_pTabWidget->addTab(m_apPages[kSpeakerSep], tr("Speaker separation"));
    }
    if (ps->bEnabledSynFbPhoneOut && ps->psSynFbPhoneOut != nullptr)
    {
        m_apPages[kSynFbPhone] =
            new TabAlgoStructureTovixCommonFilterbank(ps->psSynFbPhoneOut, ps->fSampleRate, this, nullptr);
        m_pTabWidget->addTab(m_apPages[kSynFbPhone], tr("Synthesis filterbank network upl."));
    }
    if (ps->bEnabledSynFbRecognizerOut && ps->psSynFbRecognizerOut != nullptr)
    {
        m_apPages[kSynFbRecognizer] =
            new TabAlgoStructureTovixCommonFilterbank(ps->psSynFbRecognizerOut, ps->fSampleRate, this, nullptr);
        m_pTabWidget->addTab(m_apPages[kSynFbRecognizer], tr("Synthesis filterbank recognizer"));
    }
    if (ps->bEnabledLimiterPhone && ps->psLimiterPhone != nullptr)
    {
        m_apPages[kLimiterPhone] = new TabAlgoStructureTovixCommonHardLimiter(ps->psLimiterPhone, this, nullptr);
        m_pTabWidget->addTab(m_apPages[kLimiterPhone], tr("Limiter (network upl.)"));
    }
    if (ps->bEnabledLimiterRecognizer && ps->psLimiterRecognizer != nullptr)
    {
        m_apPages[kLimiterRecognizer] =
            new TabAlgoStructureTovixCommonHardLimiter(ps->psLimiterRecognizer, this, nullptr);
        m_pTabWidget->addTab(m_apPages[kLimiterRecognizer], tr("Limiter (recognizer)"));
    }
    // Has to follow the last page, since the diagram copies the page pointers while it is built. A
    // page made after this call would have a dead block and a disabled box.
    createOverviewPage();
    // Inserting at 0 moves the part pages one to the right, and absent parts leave no gap. With
    // only the mixer and the uplink limiter built, the tabs are Main, Mixer, Limiter, so a tab
    // index is not a Block value.
    m_pTabWidget->insertTab(0, m_pOverviewPage, tr("Main"));
    // A Qt tab widget keeps its current page when another is inserted before it. Without this call
    // the tab would open on the first part page instead of the diagram.
    m_pTabWidget->setCurrentWidget(m_pOverviewPage);
}

// Returns null when the mixer was not enabled at construction, so callers must check. The downcast
// is valid because the constructor puts only this type into the slot, and it needs the complete
// class, which the header merely declares.
TabAlgoStructureTovixSpeechEnhIccAddOutputMixer* TabAlgoStructureTovixSpeechEnhIccAddOut::mixerPage() const
{
    return static_cast<TabAlgoStructureTovixSpeechEnhIccAddOutputMixer*>(m_apPages[kMixer]);
}

TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep* TabAlgoStructureTovixSpeechEnhIccAddOut::speakerSepPage() const
{
    return static_cast<TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep*>(m_apPages[kSpeakerSep]);
}

// Lays out the diagram on a grid from one table row per block, then adds connectors and labels by
// hand at matching coordinates. Moving a block in the table means moving its connectors too.
void TabAlgoStructureTovixSpeechEnhIccAddOut::createOverviewPage()
{
    tTovixAlgCoreSpeechenhIccAddoutput* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o =
        new TabAlgoStructureCommonOverviewGui(5, 4, m_pTabWidget, QString(), this, this);
    m_pOverviewPage = o;
    struct Entry
    {
        QString qWide, qNarrow;
        T_BOOL* pbFlag;
        double x, y, h;
    };
    // Rows must stay in the order of the Block enum, because row i is paired with m_apPages[i].
    // Each condition is tested before the part's pointer is followed, so an absent part yields a
    // null flag and no access through a null struct.
    const Entry entries[kNumBlocks] = {
        {tr("Mixer"), tr("Mixer"), m_apPages[kMixer] != nullptr ? &ps->bActiveAddOutMixer : nullptr, 2, 0, 7},
        {tr("Speaker\nseparation"), tr("Speak.\nsep."),
         m_apPages[kSpeakerSep] != nullptr ? &ps->psSpeakerSep->bActive : nullptr, 4, 0, 1},
        {tr("Synthesis\nfilterbank"), tr("Syn.\nfb."),
         m_apPages[kSynFbPhone] != nullptr ? &ps->psSynFbPhoneOut->bActive : nullptr, 6, 0, 1},
        {tr("Synthesis\nfilterbank"), tr("Syn.\nfb."),
         m_apPages[kSynFbRecognizer] != nullptr ? &ps->psSynFbRecognizerOut->bActive : nullptr, 6, 2, 1},
        {tr("Limiter"), tr("Limiter"), m_apPages[kLimiterPhone] != nullptr ? &ps->psLimiterPhone->bActive : nullptr, 8,
         0, 1},
        {tr("Limiter"), tr("Limiter"),
         m_apPages[kLimiterRecognizer] != nullptr ? &ps->psLimiterRecognizer->bActive : nullptr, 8, 2, 1},
    };
    // Blocks are one unit wide and the box sits at the right edge. The mixer starts at x = 2, so
    // its box is at x = 3, and its height of 7 lets it meet the inputs at y = 0.5 to 6.5.
    for (int i = 0; i < kNumBlocks; ++i)
    {
        const Entry& e = entries[i];
        m_apBlocks[i] = o->addPushButton(o, e.qWide, e.qNarrow, m_apPages[i] != nullptr, m_apPages[i], e.x, e.y, 0, 0,
                                         1, e.h);
        m_apCheckBoxes[i] = o->addCheckBox(o, e.pbFlag, e.x + 1, e.y, 0, 0, tr("On"), QString());
        // A box without a flag has nothing to switch, so it stays visible but cannot be clicked.
        if (e.pbFlag == nullptr)
            m_apCheckBoxes[i]->setEnabled(false);
    }
    const int kTop = Qt::AlignTop, kBottom = Qt::AlignBottom;
    const int kTopRight = Qt::AlignTop | Qt::AlignRight, kBottomRight = Qt::AlignBottom | Qt::AlignRight;
    for (double y : {0.5, 2.5, 4.5, 6.5})
        o->addConnector(0, 6, -1, y, 0, 0, 2, y, 0, 0, true);
    // The upper row is the network uplink and passes through the speaker separation at x = 4 to 5.
    // The recognizer row below has no such block, so its line runs from the mixer's edge at 3
    // straight to the filterbank at 6.
    o->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addConnector(0, 6, 3, 2.5, 0, 0, 6, 2.5, 0, 0, true);
    o->addConnector(0, 6, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    o->addConnector(0, 6, 7, 0.5, 0, 0, 8, 0.5, 0, 0, true);
    o->addConnector(0, 6, 7, 2.5, 0, 0, 8, 2.5, 0, 0, true);
    o->addConnector(0, 6, 9, 0.5, 0, 0, 10, 0.5, 0, 0, true);
    o->addConnector(0, 6, 9, 2.5, 0, 0, 10, 2.5, 0, 0, true);
    o->addLabel(tr("Uncorrelated"), tr("Uncorr."), kTop, -1, 0.5, 0, 0);
    o->addLabel(tr("loudspeaker spectra"), tr("lsp. spec."), kBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Microphone input"), tr("Mic. input"), kTop, -1, 2.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), kBottom, -1, 2.5, 0, 0);
    o->addLabel(tr("Echo cancelled"), tr("Echo canc."), kTop, -1, 4.5, 0, 0);
    o->addLabel(tr("microphone spectra"), tr("mic. spec."), kBottom, -1, 4.5, 0, 0);
    o->addLabel(tr("Enhanced"), tr("Enh."), kTop, -1, 6.5, 0, 0);
    o->addLabel(tr("talker spectra"), tr("talk. spec."), kBottom, -1, 6.5, 0, 0);
    o->addLabel(tr("Network uplink"), tr("Netw. upl."), kTopRight, 9.9, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), kBottomRight, 9.9, 0.5, 0, 0);
    o->addLabel(tr("Recognizer output"), tr("Rec. out"), kTopRight, 9.9, 2.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), kBottomRight, 9.9, 2.5, 0, 0);
    // Runs after the last block and connector has been added, so that both updates cover the whole
    // diagram.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixSpeechEnhIccAddOut::handleUpdateRequest(QString)
{
}
