/*
 * Builds the pages and the block diagram that show one seat's microphone combination. The
 * constructor resolves the selected seat to its core structure, builds the sub-pages its flags and
 * type admit, and only then the diagram, because the diagram's buttons take the page pointers as
 * targets. The check boxes get addresses of active flags inside the same core structure, through
 * activeFlag. None of that structure is owned here, so it has to outlive the page.
 */
#include "gui/speechenh/icc/sigenh/miccomb_tab.h"

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "core/speechenh/icc/sigenh/miccomb_calib.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "gui/speechenh/icc/sigenh/combpf_tab.h"
#include "gui/speechenh/icc/sigenh/miccomb_subtabs.h"
#include "gui/speechenh/icc/sigenh/snrcomb_tab.h"

// m_psMiccomb is looked up with m_iRow and m_iPos, so these two must stay declared before it in
// the class: members are initialised in declaration order, not in list order. The selected seat
// needs a valid combiner entry, since it is dereferenced without a test.
TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_miccomb.html")),
      m_psSigenh(psSigenh), m_iRow(psSigenh->iRowSelected), m_iPos(psSigenh->iPosSelected),
      m_psMiccomb(psSigenh->pppsCombpf[m_iRow][m_iPos]->psMiccomb)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = m_psMiccomb;
    // Read once and kept: both the page filter below and the diagram compare this copy with 1, so
    // they agree with each other. It has to be set before either runs.
    m_iType = TovixAlgCoreSpeechenhIccSigenhCombpfNextType(psSigenh->pppsCombpf[m_iRow][m_iPos]);
    m_pTabWidget = new TovixTabWidget(this);
    struct Page
    {
        T_BOOL bEnabled;
        bool bGscOnly;
        QString qTitle;
    };
    // Indexed by Sub, so the rows must keep the order of that enumeration.
    const Page pages[kNumSubs] = {
        {M->bEnabledDelay, false, tr("Delay compensation")},
        {M->bEnabledFixedbf, false, tr("Fixed beamformer")},
        {M->bEnabledCalib, true, tr("Calibration")},
        {M->bEnabledAdaptc, true, tr("Adapt control")},
        {M->bEnabledBlock, true, tr("Blocking matrix")},
        {M->bEnabledInterfc, true, tr("Interf. cancellation")},
        {M->bEnabledResinterfest, true, tr("Res. interf. estimation")},
    };
    // Pages that would not be shown are not built at all.
    for (int i = 0; i < kNumSubs; ++i)
        if (pages[i].bEnabled && (!pages[i].bGscOnly || m_iType > 1))
        {
            // A skipped entry leaves its m_apSubTabs slot null. Tab positions therefore differ
            // from Sub values: with only delay and calibration enabled at type 2, calibration (Sub
            // 2) is added as tab 1 and moves to tab 2 once Main is inserted. Use subTab(i) to find
            // a page, not the tab index.
            m_apSubTabs[i] = createSubTab(i, pages[i].qTitle);
            m_pTabWidget->addTab(m_apSubTabs[i], pages[i].qTitle);
        }
    createOverviewPage();
    m_pTabWidget->insertTab(0, m_pOverviewPage, tr("Main"));
    // Qt's tab widgets keep their current page when another is inserted in front of it, so Main
    // has to be selected explicitly.
    m_pTabWidget->setCurrentWidget(m_pOverviewPage);
}

// The pages start without a Qt parent; adding them to the tab widget gives them one. Their Tovix
// parent is this page from the start.
QWidget* TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb::createSubTab(int i, const QString& qTitle)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = m_psSigenh;
    switch (i)
    {
    case kDelay: return new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay(ps, this, nullptr);
    case kFixedbf: return new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf(ps, this, nullptr);
    case kCalib: return new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib(ps, this, nullptr);
    case kAdaptc: return new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc(ps, this, nullptr);
    case kBlock: return new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock(ps, this, nullptr);
    case kInterfc: return new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc(ps, this, nullptr);
    case kResinterfest:
        return new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombResinterfest(ps, this, nullptr);
    // Not reached from the constructor, whose indices all have a case above; it is the only branch
    // that uses the title.
    default: return new TabAlgoStructureTovixSpeechEnhIccSigEnhPendingPage(qTitle, this, nullptr);
    }
}

// Gives the address of the module's live flag, not a copy, or null when the module is disabled or
// has no structure. The combiner type is not considered, so callers must test it themselves for
// the GSC modules.
T_BOOL* TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb::activeFlag(int i) const
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = m_psMiccomb;
    switch (i)
    {
    case kDelay: return M->bEnabledDelay && M->psDelay != nullptr ? &M->psDelay->bActive : nullptr;
    case kFixedbf: return M->bEnabledFixedbf && M->psFixedbf != nullptr ? &M->psFixedbf->bActive : nullptr;
    case kCalib: return M->bEnabledCalib && M->psCalib != nullptr ? &M->psCalib->bActive : nullptr;
    case kAdaptc: return M->bEnabledAdaptc && M->psAdaptc != nullptr ? &M->psAdaptc->bActive : nullptr;
    case kBlock: return M->bEnabledBlock && M->psBlock != nullptr ? &M->psBlock->bActive : nullptr;
    case kInterfc: return M->bEnabledInterfc && M->psInterfc != nullptr ? &M->psInterfc->bActive : nullptr;
    case kResinterfest:
        return M->bEnabledResinterfest && M->psResinterfest != nullptr ? &M->psResinterfest->bActive : nullptr;
    default: return nullptr;
    }
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb::createOverviewPage()
{
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(6, 3, m_pTabWidget, QString(), this,
                                                                                 this);
    m_pOverviewPage = o;
    const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = m_psMiccomb;
    const bool bGsc = m_iType > 1;
    struct Block
    {
        QString qWide, qNarrow;
        double x, y;
        int yo;
        double w, h;
        // In each row bx equals x + w and by equals y, which ties the box to the block's right
        // edge: adaptation control at x 6, width 1 has its box at 7. Change both when moving a
        // block.
        double bx, by;
        int byo;
    };
    // Block geometry, then the place of its check box.
    const Block blocks[kNumSubs] = {
        {tr("Delay\ncompensation"), tr("Delay\ncomp."), 0, 0, 0, 1, 2, 1, 0, 0},
        {tr("Fixed\nbeamformer"), tr("Fixed\nbeam."), 2, 0, 0, 1, 1, 3, 0, 0},
        {tr("Calibration"), tr("Calib."), 4, 3, -6, 1, 1.4, 5, 3, 0},
        {tr("Adaptation\ncontrol"), tr("Adapt.\ncontrol"), 6, 1, -6, 1, 1.4, 7, 1, -6},
        {tr("Blocking\nmatrix"), tr("Block.\nmat."), 6, 3, -6, 1, 1.4, 7, 3, -6},
        {tr("Interference\ncancellation"), tr("Interf.\ncanc."), 8, 1, 0, 1, 3, 9, 1, -6},
        {tr("Res. interf.\nestimation"), tr("Interf.\nest."), 10, 2, 0, 1, 1, 11, 2, 0},
    };
    // Order of addition on the page: delay, fixed beamformer, adaptation
    // control, calibration, blocking matrix, interference canceller,
    // residual interference.
    const int order[kNumSubs] = {kDelay, kFixedbf, kAdaptc, kCalib, kBlock, kInterfc, kResinterfest};
    for (int i : order)
    {
        const Block& b = blocks[i];
        // Delay and fixed beamformer follow their own enable flags, the other blocks the type
        // alone. At type 1 the GSC blocks are still added, but switched off and without a target
        // page.
        const bool bOn = i == kDelay ? M->bEnabledDelay != 0 : i == kFixedbf ? M->bEnabledFixedbf != 0 : bGsc;
        m_apBlocks[i] = o->addPushButton(o, b.qWide, b.qNarrow, bOn, bOn ? m_apSubTabs[i] : nullptr, b.x, b.y, 0,
                                         b.yo, b.w, b.h);
    }
    const int boxOrder[kNumSubs] = {kDelay, kFixedbf, kAdaptc, kCalib, kBlock, kInterfc, kResinterfest};
    for (int i : boxOrder)
    {
        const Block& b = blocks[i];
        T_BOOL* pbFlag = activeFlag(i);
        m_apCheckBoxes[i] = o->addCheckBox(o, pbFlag, b.bx, b.by, 0, b.byo, tr("On"), QString());
        // A flag can exist although the type does not use its module, for instance an enabled
        // calibration at type 1. The type is therefore tested again, and such a box stays
        // disabled.
        const bool bOn = pbFlag != nullptr && (i == kDelay || i == kFixedbf || bGsc);
        m_apCheckBoxes[i]->setEnabled(bOn);
    }

    const int kTop = Qt::AlignTop, kBottom = Qt::AlignBottom;
    const int kTopRight = Qt::AlignTop | Qt::AlignRight, kBottomRight = Qt::AlignBottom | Qt::AlignRight;
    // Captions are mostly split into a top-aligned and a bottom-aligned half at one anchor, the
    // height of the line they name: both halves here sit at y 0.5, like the first line of the
    // table below.
    o->addLabel(tr("Delay"), tr("Delay"), kTop, -1, 0.5, 0, 0);
    o->addLabel(tr("estimation"), tr("est."), kBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Microphone"), tr("Mic."), kTop, -1, 1.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), kBottom, -1, 1.5, 0, 0);
    o->addLabel(tr("Voice activity"), tr("VAD"), kTop, -1, 3, 0, -10);
    o->addLabel(tr("detection"), QString(), kBottom, -1, 3, 0, -10);
    o->addLabel(tr("Instationary detection"), tr("Instat.det."), kBottom, -1, 4.75, 0, 0);
    o->addLabel(tr("Noise, echo and feedback"), tr("Noise."), kTop, -1, 4, 0, 0);
    o->addLabel(tr("power spectral density"), tr("psd."), kBottom, -1, 4, 0, 0);
    o->addLabel(tr("Talker instat noise,"), tr("Noise"), kTopRight, 12, 0.5, -30, 0);
    o->addLabel(tr("echo and feedback mag."), tr("mag."), kBottomRight, 12, 0.5, -30, 0);
    o->addLabel(tr("Talker"), tr("Talk."), kTopRight, 12, 1.5, -30, 0);
    o->addLabel(tr("output spectrum."), tr("spec."), kBottomRight, 12, 1.5, -30, 0);
    o->addLabel(tr("Interference"), tr("Interf."), kTopRight, 12, 2.5, -30, 0);
    o->addLabel(tr("output spectrum."), tr("spec."), kBottomRight, 12, 2.5, -30, 0);

    // The first number is 0 where both ends share their y and 1 where they share their x. The ends
    // are plain coordinates, not references to blocks: the third row runs from x 1, the right edge
    // of the delay block, to x 2, the left edge of the fixed beamformer. Moving a block means
    // editing the rows that touch it.
    static const tTovixOverviewLineOffset kLines[] = {
        {0, 6, -1, 0.5, 0, 0, 0, 0.5, 0, 0},           {0, 6, -1, 1.5, 0, 0, 0, 1.5, 0, 0},
        {0, 6, 1, 0.5, 0, 0, 2, 0.5, 0, 0},            {0, 6, 1.5, 3.5, 10, 0, 4, 3.5, 0, 0},
        {1, 8, 1.5, 0.5, 10, 0, 1.5, 3.5, 10, 0},      {0, 6, 3, 0.5, 0, 0, 12, 0.5, -20, 0},
        {1, 2, 10.5, 0.5, 0, 0, 10.5, 2, 0, 0},        {1, 2, 4.5, 1.5, 0, 10, 4.5, 3, 0, -6},
        {0, 8, -1, 3, 0, -10, 1.5, 3, -10, -10},       {1, 8, 1.5, 1.5, -10, 10, 1.5, 3, -10, -10},
        {1, 0, 3, 1, -30, 0, 3, 1.5, -30, 10},         {0, 6, 1.5, 1.5, -10, 10, 6, 1.5, 0, 10},
        {1, 0, 2, 1, 44, 0, 2, 4.75, 44, 0},           {1, 0, 2, 1, 22, 0, 2, 4, 22, 0},
        {0, 8, -1, 4, 0, 0, 2, 4, 22, 0},              {0, 8, -1, 4.75, 0, 0, 8, 4.75, 30, 0},
        {0, 6, 9, 2.5, 0, 0, 10, 2.5, 0, 0},           {0, 6, 9, 1.5, 0, 0, 12, 1.5, -20, 0},
        {0, 6, 11, 2.5, 0, 0, 12, 2.5, -20, 0},        {0, 6, 5, 3.5, 0, 10, 6, 3.5, 0, 10},
        {1, 8, 5.5, 0.5, 0, 0, 5.5, 3.5, 0, -10},      {0, 6, 5.5, 3.5, 0, -10, 6, 3.5, 0, -10},
        {0, 6, 5.5, 1.5, 0, -10, 6, 1.5, 0, -10},      {1, 0, 6.5, 4, -20, 8, 6.5, 4.75, -20, 0},
        {1, 2, 6.5, 2, 20, 0, 6.5, 3, 20, -6},         {1, 0, 6.5, 2, -20, 8, 6.5, 3, -20, 0},
        {1, 2, 8.5, 0.5, 0, 0, 8.5, 1, 0, 0},          {0, 6, 7, 1.5, 0, 0, 8, 1.5, 0, 0},
        {1, 0, 8, 4, 30, 0, 8, 4.75, 30, 0},           {0, 6, 7, 3.5, 0, 0, 8, 3.5, 0, 0},
    };
    addOverviewLines(o, kLines);
    // Both updates run last, when the blocks, boxes, labels and lines are all on the page.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
