/*
 * Builds the pages of the ME frequency-domain processing and the block diagram that leads to them.
 * The constructor creates a child's page when the child's switch is set and its struct exists, and
 * files it in m_apPages under a fixed row number. buildOverview reads that table to decide which
 * blocks get a page and a switch, so it has to run after the last page is added. A row left null
 * still has its block drawn. The switches are looked at once, at construction, so a child enabled
 * later gains no page here.
 */
#include "gui/medsigpro/mesigpro_sigpro_tab.h"

#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_sigpro.h"
#include "gui/common/combiner.h"
#include "gui/common/fd_equalizer.h"
#include "gui/common/filterbank.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/mesigpro_combcon_tab.h"
#include "gui/medsigpro/mesigpro_freqdemod_tab.h"
#include "gui/medsigpro/mesigpro_noisered_tab.h"
#include "gui/medsigpro/mesigpro_subsel_tab.h"

namespace
{

// Width below which the diagram shows its narrow texts.
const int kSigproNarrowThreshold = 1600;

}  // namespace

TabAlgoStructureTovixMedsigproMesigproSigpro::TabAlgoStructureTovixMedsigproMesigproSigpro(
    tTovixAlgCoreMedsigproMesigproSigpro* psSigpro, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psSigpro)
{
    tTovixAlgCoreMedsigproMesigproSigpro* ps = psSigpro;
    QVBoxLayout* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pOuter->addWidget(m_pTabs);
    // The row number links the page table to the diagram and is not the tab position, since pages
    // that are not built leave no gap among the tabs. If just rows 1 and 7 exist, row 7 is the
    // second tab here and the third once "Main" has been put in front.
    const auto add = [&](int iRow, QWidget* pPage, const QString& title) {
        m_apPages[iRow] = pPage;
        m_pTabs->addTab(pPage, title);
    };
    if (ps->bFilterbanks && ps->psAnaFbMe != nullptr)
        add(1, new TabAlgoStructureTovixCommonFilterbank(ps->psAnaFbMe, ps->fSampleRate, this, nullptr),
            tr("Analysis filterbank"));
    if (ps->bNoiseSignalSelection && ps->psSigsel != nullptr)
        add(2,
            new TabAlgoStructureTovixCommonSigsel(
                this, this, ps->psSigsel, {tr("Reference sensor spectrum"), tr("Signal reference sensor spectrum")},
                {tr("Supplementary sensor spectrum")},
                {tr("Reference sensor spectrum"), tr("Signal reference sensor spectrum")}),
            tr("Signal selection"));
    if (ps->bSubbandSelectionEnabled && ps->psSubselSignalRef != nullptr)
    {
        add(3, new TabAlgoStructureTovixMedsigproMesigproSigproSubsel(ps->psSubselMe, this, nullptr),
            tr("Subband selection"));
        add(4, new TabAlgoStructureTovixMedsigproMesigproSigproSubsel(ps->psSubselRef, this, nullptr),
            tr("Subband selection (ref)"));
        add(5, new TabAlgoStructureTovixMedsigproMesigproSigproSubsel(ps->psSubselSignalRef, this, nullptr),
            tr("Subband selection (signal ref)"));
    }
    if (ps->bPostEqMeEnabled && ps->psPostEqMe != nullptr)
        add(6, new TabAlgoStructureTovixCommonFdEqualizer(this, ps->psPostEqMe, nullptr), tr("Post. EQ ME"));
    if (ps->bNoiseReductionEnabled && ps->psNoisered != nullptr)
        add(7, new TabAlgoStructureTovixMedsigproMesigproSigproNoisered(ps->psNoisered, this, nullptr),
            tr("Noise reduction"));
    if (ps->bDemodulationEnabled && ps->psFreqdemod != nullptr)
        add(8, new TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation(ps->psFreqdemod, this, nullptr),
            tr("Frequency demodulation"));
    if (ps->bCombinerFreqEnabled && ps->psCombiner != nullptr)
        add(9, new TabAlgoStructureTovixCommonCombiner(ps->psCombiner, this, nullptr), tr("Combiner"));
    if (ps->bCombinerControlEnabled && ps->psCombcon != nullptr)
        add(10, new TabAlgoStructureTovixMedsigproMesigproSigproCombcon(ps->psCombcon, this, nullptr),
            tr("Combiner control"));
    // Row 11 hangs on the same bFilterbanks switch as row 1, but tests its own struct.
    if (ps->bFilterbanks && ps->psSynFbMe != nullptr)
        add(11, new TabAlgoStructureTovixCommonFilterbank(ps->psSynFbMe, ps->fSampleRate, this, nullptr),
            tr("Synthesis filterbank"));
    buildOverview();
    // When child pages exist, the first of them is already current, and inserting a tab in front
    // keeps it so; "Main" therefore has to be selected explicitly.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixMedsigproMesigproSigpro::buildOverview()
{
    tTovixAlgCoreMedsigproMesigproSigpro* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(8, 3, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kSigproNarrowThreshold);
    m_pOverview = o;
    const int kTop = Qt::AlignTop, kBottom = Qt::AlignBottom;
    const int kTopRight = Qt::AlignTop | Qt::AlignRight, kBottomRight = Qt::AlignBottom | Qt::AlignRight;
    // A block with its "On" box, bound to the child's switch when its page
    // exists.
    const auto block = [&](const QString& wide, const QString& narrow, int iRow, T_BOOL* pbFlag, double x, double y,
                           double h) {
        // The page decides, not the flag: a child that has a struct but no page passes a null
        // switch to its block.
        QWidget* pPage = m_apPages[iRow];
        locOverviewBlock(o, wide, narrow, pPage != nullptr, pPage, pPage != nullptr ? pbFlag : nullptr, x, y, 1, h);
    };
    // The flag is worked out before block looks at the page, so a child whose struct is null must
    // be caught here; it yields a null flag instead of a member address taken through a null
    // pointer.
    const auto flag = [](auto* psChild) -> T_BOOL* { return psChild != nullptr ? &psChild->bActive : nullptr; };

    o->addLabel(tr("ME sensor"), tr("ME"), kTop, -1, 0.5, 0, 0);
    o->addLabel(tr("input signals"), tr("in"), kBottom, -1, 0.5, 0, 0);
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    o->addLabel(tr("Suppl. sensor"), tr("Suppl."), kTop, -1, 2.5, 0, 0);
    o->addLabel(tr("input signals"), tr("in"), kBottom, -1, 2.5, 0, 0);
    locOverviewArrow(o, -1, 2.5, 0, 2.5);
    // Blocks are one unit wide and stand at even x positions. Their heights follow the three
    // signal paths at y 0.5, 2.5 and 4.5: this block covers y 0 to 3 and so meets the upper two.
    block(tr("Analysis\nfilterbank"), tr("Ana. FB"), 1, flag(ps->psAnaFbMe), 0, 0, 3);
    // The ME path passes above the signal selection, straight from x 1 to the subband selection at
    // x 4, while the path at y 2.5 ends at x 2, where the signal selection begins.
    locOverviewArrow(o, 1, 0.5, 4, 0.5);
    locOverviewArrow(o, 1, 2.5, 2, 2.5);
    block(tr("Signal\nselection"), tr("Sig.\nsel."), 2, flag(ps->psSigsel), 2, 2, 3);
    locOverviewArrow(o, 3, 2.5, 4, 2.5);
    locOverviewArrow(o, 3, 4.5, 4, 4.5);
    block(tr("Subband\nselection"), tr("Sub.\nsel."), 3, flag(ps->psSubselMe), 4, 0, 1);
    block(tr("Subband\nselection"), tr("Sub.\nsel."), 4, flag(ps->psSubselRef), 4, 2, 1);
    block(tr("Subband\nselection"), tr("Sub.\nsel."), 5, flag(ps->psSubselSignalRef), 4, 4, 1);
    for (double r : {0.0, 2.0, 4.0})
        locOverviewArrow(o, 5, r + 0.5, 6, r + 0.5);
    // A height of 5 lets the block take in all three arrows drawn by the loop above.
    block(tr("Noise\nreduction"), tr("Noise\nred."), 7, flag(ps->psNoisered), 6, 0, 5);
    locOverviewArrow(o, 7, 0.5, 8, 0.5);
    // Row 6 is drawn to the right of row 7: x follows the signal flow, the row number just picks
    // the page.
    block(tr("Postequalizer"), tr("Post. EQ"), 6, flag(ps->psPostEqMe), 8, 0, 1);
    locOverviewArrow(o, 9, 0.5, 10, 0.5);
    block(tr("Frequency\ndemodulation"), tr("Freq.\ndem."), 8, flag(ps->psFreqdemod), 10, 0, 1);
    locOverviewArrow(o, 11, 0.5, 12, 0.5);
    block(tr("Combiner"), tr("Comb."), 9, flag(ps->psCombiner), 12, 0, 1);
    locOverviewArrow(o, 13, 0.5, 14, 0.5);
    // From the combiner control's output back up into the combiner.
    o->addConnector(0, 6, 12, 2.5, 0, 0, 11.5, 2.5, 0, 0, true);
    // The line leaves the arrow between demodulation and combiner at its middle, x 11.5, and drops
    // to y 2.5, where connector 0 meets the left edge of the combiner control.
    locOverviewLine(o, 11.5, 0.5, 11.5, 2.5);
    block(tr("Combiner\ncontrol"), tr("Comb.\ncon."), 10, flag(ps->psCombcon), 12, 2, 1);
    // Joins the top edge of the combiner control (y 2) to the bottom edge of the combiner (y 1) at
    // the middle of both blocks.
    o->addConnector(1, 0, 12.5, 2.0, 0, 0, 12.5, 1.0, 0, 0, true);
    block(tr("Synthesis\nfilterbank"), tr("Syn. FB"), 11, flag(ps->psSynFbMe), 14, 0, 1);
    locOverviewArrow(o, 15, 0.5, 16, 0.5);
    o->addLabel(tr("ME sensor"), tr("ME"), kTopRight, 15.9, 0.5, 0, 0);
    o->addLabel(tr("output signals"), tr("out"), kBottomRight, 15.9, 0.5, 0, 0);
    // Both updates come after the last connector has been added, so that they cover connectors 0
    // and 1.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
