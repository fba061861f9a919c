/*
 * Builds the pages of four telephony stages, each a tab set with a block diagram in front and the
 * pages of the inner modules behind it. The constructors follow one order: make the tab widget,
 * work out which modules were built, create and add their pages, draw the diagram, then finish it.
 * The module pages must come before the blocks because each block is given its page as target. The
 * helpers hold the shared drawing rules, above all the shift of nominal x places, so the
 * constructors work in nominal coordinates. The speech enhancement page contains the noise
 * suppression page as one of its tabs.
 */
#include "gui/uwsigpro/communication/underwater_telephony_stage_tabs.h"

#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/common/agc.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/limiter.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noisered.h"
#include "core/uwsigpro/communication/underwater_telephony_nele.h"
#include "core/uwsigpro/communication/underwater_telephony_postproc.h"
#include "core/uwsigpro/communication/underwater_telephony_speechenh.h"
#include "gui/common/agc.h"
#include "gui/common/filterbank.h"
#include "gui/common/limiter.h"
#include "gui/common/noiseest_advanced_robust.h"

namespace
{

const int kUwtStageArrow = 6;   // horizontal, head at the end
const int kUwtStageLine = 8;    // vertical, no head
const int kUwtStageTop = 32;
const int kUwtStageBottom = 64;
// The right-hand values are the two above plus 2: 32 + 2 = 34 and 64 + 2 = 66. A top and a bottom
// label at the same place form a two-line pair.
const int kUwtStageTopRight = 34;
const int kUwtStageBottomRight = 66;

// The stages' diagrams are drawn one grid step to the right of their
// nominal places, so that a block of width 1 fills a column (from its left
// edge, an even coordinate) rather than the narrow gap between two columns;
// the left margin (-1) and the right border line (12) stay.
double uwtStageX(double x)
{
    // Both comparisons are strict, so -1 and 12 pass unchanged while 3 becomes 4 and 1.5 becomes
    // 2.5. Nominal places above 11 would land beyond the right border, as 11.5 gives 12.5. The
    // helpers apply the shift themselves, so callers must not add it.
    return x > -1 && x < 12 ? x + 1 : x;
}

// Must run first in a page's constructor, since the module pages and the diagram are added to the
// tab widget it returns. The page is the parent of the tab widget and so deletes it.
TovixTabWidget* uwtStageFrame(TovixWidget* pPage)
{
    auto* pLayout = new QVBoxLayout(pPage);
    auto* pTabs = new TovixTabWidget(pPage);
    pLayout->addWidget(pTabs);
    return pTabs;
}

// The diagram is not yet a tab after this call; uwtStageFinish inserts it once everything has been
// drawn.
TabAlgoStructureCommonOverviewGui* uwtStageMain(TovixWidget* pPage, TovixTabWidget* pTabs)
{
    return new TabAlgoStructureCommonOverviewGui(6, 5, pTabs, QString(), pPage, pPage);
}

// A block with its "On" box one column to the right: bound to the switch
// when the module was built, else grey and bound to nothing.
void uwtStageBlock(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow, bool bBuilt,
                   QWidget* pTarget, double x, double y, double h, T_BOOL* pbSwitch)
{
    // A module can be built and still have no page; the caller then passes a null pTarget with
    // bBuilt true, which keeps the block enabled but without a target.
    o->addPushButton(o, wide, narrow, bBuilt, bBuilt ? pTarget : nullptr, uwtStageX(x), y, 0, 0, 1, h);
    // The column is added before the shift: for a nominal x of 3 the block is drawn at 4 and its
    // box at 5. The box is handed the address of the switch itself, so the stage must outlive the
    // page.
    TovixGuiCommonOverviewCheckBox* pBox =
        o->addCheckBox(o, bBuilt ? pbSwitch : nullptr, uwtStageX(x + 1), y, 0, 0, QObject::tr("On"), QString());
    if (!bBuilt && pBox != nullptr)
        pBox->setEnabled(false);
}

// Takes nominal coordinates and shifts both ends, so an end at -1 or 12 stays on the border while
// the inner end moves with its block.
void uwtStageArrow(TabAlgoStructureCommonOverviewGui* o, double x1, double y1, double x2, double y2)
{
    o->addConnector(0, kUwtStageArrow, uwtStageX(x1), y1, 0, 0, uwtStageX(x2), y2, 0, 0, true);
}

// One x serves both ends, which keeps the line upright after the shift. It has no head and is
// meant for branches, whose direction is shown by the arrow they join.
void uwtStageVertical(TabAlgoStructureCommonOverviewGui* o, double x, double y1, double y2)
{
    o->addConnector(1, kUwtStageLine, uwtStageX(x), y1, 0, 0, uwtStageX(x), y2, 0, 0, true);
}

// "Input" over "spectrum" on the left, the given pair on the right.
void uwtStageEnds(TabAlgoStructureCommonOverviewGui* o, const QString& rightTop, const QString& rightBottom)
{
    // The labels are placed at -1 and 12 without uwtStageX, which would leave these two values as
    // they are.
    const QString input = QObject::tr("Input"), spectrum = QObject::tr("spectrum");
    o->addLabel(input, input, kUwtStageTop, -1, 0.5, 0, 0);
    o->addLabel(spectrum, spectrum, kUwtStageBottom, -1, 0.5, 0, 0);
    o->addLabel(rightTop, rightTop, kUwtStageTopRight, 12, 0.5, -20, 0);
    o->addLabel(rightBottom, rightBottom, kUwtStageBottomRight, 12, 0.5, -20, 0);
}

void uwtStageFinish(TabAlgoStructureCommonOverviewGui* o, TovixTabWidget* pTabs)
{
    // Geometry and junctions are updated here, after the last block and connector, so anything
    // drawn later would miss this pass. The diagram goes in at index 0, ahead of the module pages
    // added earlier, and is then selected so that the stage opens on it.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    pTabs->insertTab(0, o, QObject::tr("Main"));
    pTabs->setCurrentIndex(0);
}

}  // namespace

// ------------------------------------------------------------------ NELE

TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele::TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele(
    tTovixAlgCoreUnderwaterTelephonyNele* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_uwc_nele_overview.html")), m_ps(ps)
{
    m_pTabs = uwtStageFrame(this);
    // The enable alone is not enough, as the struct pointer is dereferenced below. The flag
    // decides three things together: whether there is a page, whether the block is active and
    // whether the box gets a switch.
    const bool bAgc = ps->Automaticgaincontrolenabled && ps->psAgc != nullptr;
    const bool bNdgc = ps->Noisedependentgaincontrolenabled && ps->psNdgc != nullptr;
    if (bAgc)
    {
        // Created without a parent widget; addTab then places it in the tab widget, which takes it
        // over. If the module was not built, m_pAgc keeps its null from the header.
        m_pAgc = new TabAlgoStructureTovixAgc(ps->psAgc, this, nullptr);
        m_pTabs->addTab(m_pAgc, tr("Automatic gain control"));
    }
    m_pMain = uwtStageMain(this, m_pTabs);
    TabAlgoStructureCommonOverviewGui* o = m_pMain;
    // The conditional keeps a null psAgc from being dereferenced, because the argument is
    // evaluated before the helper can look at bAgc.
    uwtStageBlock(o, tr("Automatic\ngain control"), tr("Agc"), bAgc, m_pAgc, 3, 0, 1,
                  bAgc ? &ps->psAgc->bActive : nullptr);
    uwtStageBlock(o, tr("Noise\ndependent\ngain control"), tr("Ndgc"), bNdgc, nullptr, 7, 0, 1,
                  bNdgc ? &ps->psNdgc->bActive : nullptr);
    uwtStageEnds(o, tr("Output"), tr("spectrum"));
    // After the shift the arrows run from -1 to 4, from 5 to 8 and from 9 to 12, and the blocks
    // fill 4 to 5 and 8 to 9, so the ends meet the block edges. Moving a block means moving the
    // arrows on both sides of it.
    uwtStageArrow(o, -1, 0.5, 3, 0.5);
    uwtStageArrow(o, 4, 0.5, 7, 0.5);
    uwtStageArrow(o, 8, 0.5, 12, 0.5);
    uwtStageFinish(o, m_pTabs);
}

// -------------------------------------------------------- post-processing

TabAlgoStructureTovixUwtPostproc::TabAlgoStructureTovixUwtPostproc(tTovixAlgCoreUnderwaterTelephonyPostproc* ps,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_uwc_speech_com_overview.html")),
      m_ps(ps)
{
    m_pTabs = uwtStageFrame(this);
    const bool bSyn = ps->bSynthesisEnabled && ps->psFbSyn != nullptr;
    const bool bLim = ps->bLimiterEnabled && ps->psLimiter != nullptr;
    if (bSyn)
    {
        // The filterbank page also needs the sample rate, which is taken from the post-processing
        // struct.
        m_pFbSyn = new TabAlgoStructureTovixCommonFilterbank(ps->psFbSyn, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pFbSyn, tr("Synthesis Filterbank"));
    }
    if (bLim)
    {
        m_pLimiter = new TabAlgoStructureTovixCommonLimiter(ps->psLimiter, this, nullptr);
        m_pTabs->addTab(m_pLimiter, tr("Limiter"));
    }
    m_pMain = uwtStageMain(this, m_pTabs);
    TabAlgoStructureCommonOverviewGui* o = m_pMain;
    // The blocks follow the signal: synthesis filterbank first, then the limiter, whose output is
    // labelled as the projector's.
    uwtStageBlock(o, tr("Synthesis filterbank"), tr("Syn. filt."), bSyn, m_pFbSyn, 3, 0, 1,
                  bSyn ? &ps->psFbSyn->bActive : nullptr);
    uwtStageBlock(o, tr("Limiter"), tr("Limit."), bLim, m_pLimiter, 7, 0, 1, bLim ? &ps->psLimiter->bActive : nullptr);
    uwtStageEnds(o, tr("Projector"), tr("output"));
    uwtStageArrow(o, -1, 0.5, 3, 0.5);
    uwtStageArrow(o, 4, 0.5, 7, 0.5);
    uwtStageArrow(o, 8, 0.5, 12, 0.5);
    uwtStageFinish(o, m_pTabs);
}

// ------------------------------------------------------ noise suppression

TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnhNoiseSup::
    TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnhNoiseSup(tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_uwc_noise_suppression_overview.html")),
      m_ps(ps)
{
    m_pTabs = uwtStageFrame(this);
    // The two flags are independent, so the diagram can show one block active and the other grey.
    const bool bEst = ps->Noiseestimationenabled && ps->psNoiseEst != nullptr;
    const bool bWiener = ps->WienerFilterenabled && ps->psWiener != nullptr;
    if (bEst)
    {
        m_pNoiseEst = new TabAlgoStructureTovixCommonNoiseestAdvancedRobust(ps->psNoiseEst, this, nullptr);
        m_pTabs->addTab(m_pNoiseEst, tr("Noise estimation"));
    }
    m_pMain = uwtStageMain(this, m_pTabs);
    TabAlgoStructureCommonOverviewGui* o = m_pMain;
    // The estimator starts at row 4 with height 3 and so covers 4 to 7, which holds its outputs at
    // 4.5 and 6.5. The Wiener block covers 0 to 3 and takes inputs at 0.5 and 2.5.
    uwtStageBlock(o, tr("Noise\nestimation"), tr("Noise\nest."), bEst, m_pNoiseEst, 3, 4, 3,
                  bEst ? &ps->psNoiseEst->bActive : nullptr);
    uwtStageBlock(o, tr("Wiener\nfilter"), tr("Wiener"), bWiener, nullptr, 7, 0, 3,
                  bWiener ? &ps->psWiener->bActive : nullptr);
    uwtStageEnds(o, tr("Output"), tr("spectrum"));
    const QString noise = tr("estimated noise"), noiseNarrow = tr("est. noise");
    const QString voice = tr("Voice activity"), voiceNarrow = tr("Voice act.");
    o->addLabel(noise, noiseNarrow, kUwtStageTopRight, 12, 4.5, -20, 0);
    o->addLabel(voice, voiceNarrow, kUwtStageBottomRight, 12, 6.5, -20, 0);
    // The input spectrum runs straight to the Wiener filter. At x 1.5 it branches down to the
    // estimator, and at 5.5 the noise estimate leaves the line at 4.5 and climbs to 2.5 as the
    // filter's second input. The ends of the verticals repeat the arrows' coordinates; they must
    // change together or the lines no longer meet.
    uwtStageArrow(o, -1, 0.5, 7, 0.5);
    uwtStageArrow(o, 1.5, 4.5, 3, 4.5);
    uwtStageVertical(o, 1.5, 0.5, 4.5);
    uwtStageArrow(o, 5.5, 2.5, 7, 2.5);
    uwtStageVertical(o, 5.5, 2.5, 4.5);
    uwtStageArrow(o, 8, 0.5, 12, 0.5);
    uwtStageArrow(o, 4, 4.5, 12, 4.5);
    uwtStageArrow(o, 4, 6.5, 12, 6.5);
    uwtStageFinish(o, m_pTabs);
}

// ----------------------------------------------------- speech enhancement

TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnh::TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnh(
    tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_uwc_speech_enhancement_overview.html")),
      m_ps(ps)
{
    m_pTabs = uwtStageFrame(this);
    const bool bSup = ps->Noisesuppressionenabled && ps->psNoiseSup != nullptr;
    if (bSup)
    {
        // This page brings its own tab set and diagram, so the noise suppression appears as tabs
        // within a tab. Its switch is reachable here, the switches of its inner modules only
        // inside.
        m_pNoiseSup = new TabAlgoStructureTovixSonarsigproUnderwaterTelephonySpeechEnhNoiseSup(ps->psNoiseSup, this,
                                                                                              nullptr);
        m_pTabs->addTab(m_pNoiseSup, tr("Noise suppression"));
    }
    m_pMain = uwtStageMain(this, m_pTabs);
    TabAlgoStructureCommonOverviewGui* o = m_pMain;
    // Height 5 lets one block carry all three outputs, at 0.5, 2.5 and 4.5, matching the rows of
    // the labels on the right border.
    uwtStageBlock(o, tr("Noise\nsuppression"), tr("Noise\nsup."), bSup, m_pNoiseSup, 5, 0, 5,
                  bSup ? &ps->psNoiseSup->bActive : nullptr);
    uwtStageEnds(o, tr("Output"), tr("spectrum"));
    const QString noise = tr("estimated noise"), noiseNarrow = tr("est. noise");
    const QString voice = tr("Voice activity"), voiceNarrow = tr("Voice act.");
    o->addLabel(noise, noiseNarrow, kUwtStageTopRight, 12, 2.5, -20, 0);
    o->addLabel(voice, voiceNarrow, kUwtStageTopRight, 12, 4.5, -20, 0);
    uwtStageArrow(o, -1, 0.5, 5, 0.5);
    uwtStageArrow(o, 6, 0.5, 12, 0.5);
    uwtStageArrow(o, 6, 2.5, 12, 2.5);
    uwtStageArrow(o, 6, 4.5, 12, 4.5);
    uwtStageFinish(o, m_pTabs);
}
