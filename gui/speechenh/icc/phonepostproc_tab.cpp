/*
 * Shows the phone post-processing as a tab widget, with one page per existing stage and a block
 * diagram in front. The constructor makes the stage pages first and then calls buildOverview(),
 * which takes the page pointers and the addresses of the stages' bActive fields for its buttons
 * and switches. A stage that does not exist leaves its page pointer null, and its button receives
 * that null.
 */
#include "gui/speechenh/icc/phonepostproc_tab.h"

#include "app/widgets/overview_page.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/limiter_hybrid.h"
#include "core/speechenh/icc/phonepostproc.h"
#include "gui/common/filterbank.h"
#include "gui/common/limiter_hybrid.h"

TabAlgoStructureTovixSpeechenhIccPhonepostproc::TabAlgoStructureTovixSpeechenhIccPhonepostproc(
    tTovixAlgCoreSpeechenhIccPhonepostproc* psPhonepostproc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psPhonepostproc)
{
    tTovixAlgCoreSpeechenhIccPhonepostproc* ps = psPhonepostproc;
    m_pTabs = new TovixTabWidget(this);
    if (ps->psSynFB != nullptr)
    {
        m_pSynFB = new TabAlgoStructureTovixCommonFilterbank(ps->psSynFB, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pSynFB, tr("Synthesis filterbank (loudspeaker signal)"));
    }
    if (ps->psLimiter != nullptr)
    {
        m_pLimiter = new TabAlgoStructureTovixCommonHardLimiter(ps->psLimiter, this, nullptr);
        m_pTabs->addTab(m_pLimiter, tr("Limiter"));
    }
    // m_pTabs and both page pointers must be settled before this call. The overview goes in at
    // index 0, ahead of pages added earlier, so it is selected explicitly instead of relying on
    // which page is current by then.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSpeechenhIccPhonepostproc::buildOverview()
{
    tTovixAlgCoreSpeechenhIccPhonepostproc* ps = m_ps;
    auto* o = new TabAlgoStructureCommonOverviewGui(2, 2, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    o->addPushButton(o, tr("Sythesis\nfilterbank"), tr("Syn.\nFB."), m_pSynFB != nullptr, m_pSynFB, 0, 0, 0, 0, 1, 1);
    // The conditional forms the address of bActive when the stage exists; without a stage the
    // switch gets null and is disabled below.
    TovixGuiCommonOverviewCheckBox* pSynBox =
        o->addCheckBox(o, ps->psSynFB != nullptr ? &ps->psSynFB->bActive : nullptr, 1, 0, 0, 0, tr("On"), QString());
    if (pSynBox != nullptr && ps->psSynFB == nullptr)
        pSynBox->setEnabled(false);
    o->addPushButton(o, tr("Limiter"), tr("Lim."), m_pLimiter != nullptr, m_pLimiter, 2, 0, 0, 0, 1, 1);
    TovixGuiCommonOverviewCheckBox* pLimBox = o->addCheckBox(
        o, ps->psLimiter != nullptr ? &ps->psLimiter->bActive : nullptr, 3, 0, 0, 0, tr("On"), QString());
    if (pLimBox != nullptr && ps->psLimiter == nullptr)
        pLimBox->setEnabled(false);
    // Input, between the stages, output (from the limiter's switch on, so
    // that no line runs under it).
    const double adFrom[] = {-1, 1, 3};
    // Paired with adFrom this gives three lines, from -1 to 0, from 1 to 2 and from 3 to 4, around
    // the buttons at 0 and 2.
    const double adTo[] = {0, 2, 4};
    for (int c = 0; c < 3; ++c)
        o->addConnector(0, 6, adFrom[c], 0.5, 0, 0, adTo[c], 0.5, 0, 0, true);
    o->addLabel(tr("Phone loudspeaker"), tr("Phone lsp."), Qt::AlignTop | Qt::AlignLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), Qt::AlignBottom | Qt::AlignLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("Phone loudspeaker"), tr("Phone lsp."), Qt::AlignTop | Qt::AlignRight, 3.9, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignRight, 3.9, 0.5, 0, 0);
    o->updateConnectorJunctions();
    o->updateConnectorGeometry();
}
