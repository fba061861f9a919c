/*
 * Builds one page per switched-on part of the neurology module and then a block diagram that links
 * to those pages. The constructor stores each page it creates in a member and leaves the member
 * null where the switch is off or the core struct is missing. buildOverview() reads the same
 * members to decide where a block leads and which flag its box gets, so it has to run after the
 * last page is built. The positions in m_apSigsel and m_apSrc are what ties the two halves
 * together: an index changed in one must be changed in the other.
 */
#include "gui/medsigpro/neuro/neuro_tab.h"

#include "app/widgets/overview_page.h"
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/neuro/neuro.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/neuro/nerve_analysis_tab.h"
#include "gui/medsigpro/neuro/neuro_overview_parts.h"
#include "gui/medsigpro/neuro/tremor_analysis_tab.h"

namespace
{

// Ends in " - " because neuroProgress() joins its two arguments without a separator. The two
// analysis pages pass a different prefix.
const char* const kNeuroPath = "Neurologic signal processing - ";

// Returns the address of the core struct's own flag, not a copy, so a box bound to it works on the
// value in the struct. It is a template because selections and analyses have different struct
// types that share just the member bActive.
template <typename T>
T_BOOL* neuroActive(QWidget* pPage, T* ps)
{
    // The page is tested as well as the struct: a struct may exist while its switch is off. With
    // psSigselMicIn set but its switch 0, m_apSigsel[1] is null and the result is null too.
    return pPage != nullptr && ps != nullptr ? &ps->bActive : nullptr;
}

}  // namespace

// ps must not be null, since its switches are read without a test. The switches are evaluated once
// here; changing one later neither adds nor removes a page. Tabs appear in the order of the
// addTab() calls, with the diagram put in front at the end.
TabAlgoStructureTovixNeuro::TabAlgoStructureTovixNeuro(tTovixAlgCoreNeuro* ps, TovixWidget* pParentTovixWidget,
                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    const QString analysis = tr("Analysis input");
    // Switch and pointer are both required, here and for the pages below. When either is missing,
    // the array entry keeps its null from the header, which buildOverview() relies on.
    if (ps->bSignalselEnhMedToNerveAnalysisEnabled && ps->psSigselEnhMedIn != nullptr)
    {
        // The four signal names correspond to the rows the diagram draws behind this block, at
        // 2.5, 4.5, 6.5 and 8.5.
        m_apSigsel[0] = new TabAlgoStructureTovixCommonSigsel(
            this, nullptr, ps->psSigselEnhMedIn, {tr("ENG"), tr("MNG"), tr("EMG"), tr("Acc.")}, {tr("Medical enh.")},
            {tr("ENG"), tr("MNG"), tr("EMG"), tr("Acc.")});
        m_pTabs->addTab(m_apSigsel[0], tr("Input Med signal selection"));
    }
    if (ps->bSignalselAuxMicToNerveAnalysisEnabled && ps->psSigselMicIn != nullptr)
    {
        m_apSigsel[1] = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselMicIn, {tr("Mic input")},
                                                              {tr("Mic input")}, {tr("MIC")});
        m_pTabs->addTab(m_apSigsel[1], tr("Input Mic signal selection"));
    }
    if (ps->bSignalselNerveAnalysisToAuxLspEnabled && ps->psSigselLspOut != nullptr)
    {
        // Reported before the page is constructed, so that the message names the step in progress
        // rather than one already finished.
        neuroProgress(kNeuroPath, "Lsp SigSel out...");
        m_apSigsel[2] = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselLspOut, {tr("Lsp output")},
                                                              {analysis}, {tr("Lsp output")});
        m_pTabs->addTab(m_apSigsel[2], tr("Signal Selection LspOut"));
    }
    if (ps->bSignalselNerveAnalysisToMedOutEnabled && ps->psSigselMedOut != nullptr)
    {
        neuroProgress(kNeuroPath, "Med SigSel out...");
        m_apSigsel[3] = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselMedOut, {tr("Med output")},
                                                              {analysis}, {tr("Med output")});
        m_pTabs->addTab(m_apSigsel[3], tr("Signal Selection MedOut"));
    }
    // One row per converter. The row number is also the index into m_apSrc.
    struct Converter
    {
        T_BOOL bSwitch;
        tTovixAlgCoreCommonSampleratecon* psSrc;
        const char* pcProgress;
        // Holds the source text, not the translation: QT_TR_NOOP only marks the string for the
        // translation tools, and tr() looks it up when the tab is added.
        const char* pcTitle;
    };
    // The order must match the indices used in buildOverview(): 0 tremor, 1 nerve, 2 microphone, 3
    // loudspeaker, 4 medical output. Swapping two rows would attach pages to the wrong blocks.
    const Converter aConverters[5] = {
        {ps->bSamplerateconMedToTremorAnalysisEnabled, ps->psSrcTremorIn, "Med SRC in ...",
         QT_TR_NOOP("SRC for Tremor Med in")},
        {ps->bSamplerateconMedToNerveAnalysisEnabled, ps->psSrcNerveIn, "Med SRC in...", QT_TR_NOOP("SRC for Med in")},
        {ps->bSamplerateconAuxMicToNerveAnalysisEnabled, ps->psSrcMicIn, "Mic SRC in...",
         QT_TR_NOOP("SRC for Mic in")},
        {ps->bSamplerateconNeuroAuxLspEnabled, ps->psSrcLspOut, "Lsp SRC out...", QT_TR_NOOP("SRC for Lsp out")},
        {ps->bSamplerateconNeuroMedOutEnabled, ps->psSrcMedOut, "Med SRC out...", QT_TR_NOOP("SRC for Med out")},
    };
    for (int i = 0; i < 5; ++i)
    {
        const Converter& c = aConverters[i];
        // A skipped converter leaves a gap instead of moving the later ones up. With just the
        // loudspeaker converter on, the page is stored at index 3 and the other entries stay null.
        if (!c.bSwitch || c.psSrc == nullptr)
            continue;
        neuroProgress(kNeuroPath, c.pcProgress);
        m_apSrc[i] = new TabAlgoStructureTovixSampleRateConversion(c.psSrc, this, nullptr);
        m_pTabs->addTab(m_apSrc[i], tr(c.pcTitle));
    }
    if (ps->bNeuroNerveAnalysis && ps->psNerveAnalysis != nullptr)
    {
        neuroProgress("Medical signal processing - Neuro - ", "Nerve analysis ...");
        m_pNerve = new TabAlgoStructureTovixNerveAnalysis(ps->psNerveAnalysis, this, nullptr);
        m_pTabs->addTab(m_pNerve, tr("Nerve analysis"));
    }
    if (ps->bNeuroTremorAnalysisEnabled && ps->psTremorAnalysis != nullptr)
    {
        neuroProgress("Medical signal processing - Neuro - ", "Tremor analysis ...");
        m_pTremor = new TabAlgoStructureTovixTremorAnalysis(ps->psTremorAnalysis, this, nullptr);
        m_pTabs->addTab(m_pTremor, tr("Tremor analysis"));
    }
    buildOverview();
    // Inserting at 0 moves the pages already added one place to the right. Qt keeps the current
    // page when a tab is inserted before it, so the diagram must also be selected explicitly to be
    // the one shown first.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Positions are in grid cells: a block is given by its left column, top row, width and height, and
// the lines run along the rows' centres. The nerve analysis at row 2 with height 3 spans 2 to 5
// and so takes in the rows 2.5 and 4.5; the tremor analysis spans 6 to 9 and takes in 6.5 and 8.5.
void TabAlgoStructureTovixNeuro::buildOverview()
{
    tTovixAlgCoreNeuro* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o =
        new TabAlgoStructureCommonOverviewGui(10, 5, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview = o;
    // Rows (centre lines): microphone 0.5, ENG 2.5, MNG 4.5, EMG 6.5,
    // accelerometer 8.5; loudspeaker output 0.5, medical output 4.5.
    // Columns: selections 0, converters 4, analyses 8, output converters 12,
    // output selections 16, each "On" box right of its block; the column
    // after a boxed block stays free of blocks, so that a box never lies on
    // a block however narrow the page.
    locOverviewLabels(o, tr("Aux. microphone"), tr("Aux. mic."), tr("signals"), tr("sig."), -1, 0.5);
    // The medical selection starts at row 2 and is 7 high, so its centre is 2 + 7 / 2 = 5.5, where
    // label and arrow meet it.
    locOverviewLabels(o, tr("Enh. medical"), tr("Enh. med."), tr("input signals"), tr("i. sig."), -1, 5.5);
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    locOverviewArrow(o, -1, 5.5, 0, 5.5);
    const QString sel = tr("Signal\nselection"), selNarrow = tr("Sig.\nsel.");
    locOverviewBlock(o, sel, selNarrow, ps->bSignalselAuxMicToNerveAnalysisEnabled != 0, m_apSigsel[1],
                     neuroActive(m_apSigsel[1], ps->psSigselMicIn), 0, 0, 1, 1);
    locOverviewBlock(o, sel, selNarrow, ps->bSignalselEnhMedToNerveAnalysisEnabled != 0, m_apSigsel[0],
                     neuroActive(m_apSigsel[0], ps->psSigselEnhMedIn), 0, 2, 1, 7);
    locOverviewLabels(o, tr("Micro."), tr("Mic."), tr("signals"), tr("sig."), 3, 0.5);
    locOverviewLabels(o, tr("ENG input"), tr("ENG"), QString(), QString(), 3, 2.5);
    locOverviewLabels(o, tr("MNG input"), tr("MNG"), QString(), QString(), 3, 4.5);
    locOverviewLabels(o, tr("EMG input"), tr("EMG"), tr("signals"), tr("sig."), 3, 6.5);
    locOverviewLabels(o, tr("Accelerometer"), tr("Acc."), tr("signals"), tr("sig."), 3, 8.5);
    for (double y : {0.5, 2.5, 4.5, 6.5, 8.5})
    {
        // From the right edge of the selections (0 + 1) to the converters at column 4. The second
        // arrow, from 5 to 8, is left out for the microphone row 0.5, because no analysis block
        // lies on that row.
        locOverviewArrow(o, 1, y, 4, y);
        if (y > 1)
            locOverviewArrow(o, 5, y, 8, y);
    }
    // The converters run while their switches are on whatever their
    // direction flags say: their boxes are shown disabled.
    const QString src = tr("Sample rate\nconversion"), srcNarrow = tr("SRC");
    locOverviewBlock(o, src, srcNarrow, ps->bSamplerateconAuxMicToNerveAnalysisEnabled != 0, m_apSrc[2], nullptr, 4, 0,
                     1, 1);
    locOverviewBlock(o, src, srcNarrow, ps->bSamplerateconMedToNerveAnalysisEnabled != 0, m_apSrc[1], nullptr, 4, 2, 1,
                     3);
    locOverviewBlock(o, src, srcNarrow, ps->bSamplerateconMedToTremorAnalysisEnabled != 0, m_apSrc[0], nullptr, 4, 6,
                     1, 3);
    // The microphone path reaches the nerve analysis from above.
    locOverviewLine(o, 5, 0.5, 8.5, 0.5);
    // Ends at the nerve analysis' upper edge: row 2, and column 8.5 as the middle of a block that
    // starts at 8 and is one wide.
    o->addConnector(1, 2, 8.5, 0.5, 0, 0, 8.5, 2, 0, 0, true);
    locOverviewBlock(o, tr("Nerve\nanalysis"), tr("Nerve\nana."), ps->bNeuroNerveAnalysis != 0, m_pNerve,
                     neuroActive(m_pNerve, ps->psNerveAnalysis), 8, 2, 1, 3);
    locOverviewBlock(o, tr("Tremor\nanalysis"), tr("Tremor\nana."), ps->bNeuroTremorAnalysisEnabled != 0, m_pTremor,
                     neuroActive(m_pTremor, ps->psTremorAnalysis), 8, 6, 1, 3);
    // The nerve analysis feeds both outputs.
    locOverviewLine(o, 9, 3.5, 9.5, 3.5);
    // The branch to the loudspeaker leaves the block at 3.5, one row above the medical output's
    // arrow at 4.5, and climbs in column 9.5, so the two paths stay apart.
    locOverviewLine(o, 9.5, 0.5, 9.5, 3.5);
    locOverviewArrow(o, 9.5, 0.5, 12, 0.5);
    locOverviewArrow(o, 9, 4.5, 12, 4.5);
    locOverviewLabels(o, tr("Loudspk."), tr("Lsp."), tr("signals"), tr("sig."), 10.5, 0.5);
    locOverviewLabels(o, tr("Medical out."), tr("Med. out."), tr("signals"), tr("sig."), 10.5, 4.5);
    locOverviewBlock(o, src, srcNarrow, ps->bSamplerateconNeuroAuxLspEnabled != 0, m_apSrc[3], nullptr, 12, 0, 1, 1);
    locOverviewBlock(o, src, srcNarrow, ps->bSamplerateconNeuroMedOutEnabled != 0, m_apSrc[4], nullptr, 12, 4, 1, 1);
    locOverviewBlock(o, sel, selNarrow, ps->bSignalselNerveAnalysisToAuxLspEnabled != 0, m_apSigsel[2],
                     neuroActive(m_apSigsel[2], ps->psSigselLspOut), 16, 0, 1, 1);
    locOverviewBlock(o, sel, selNarrow, ps->bSignalselNerveAnalysisToMedOutEnabled != 0, m_apSigsel[3],
                     neuroActive(m_apSigsel[3], ps->psSigselMedOut), 16, 4, 1, 1);
    // Both output rows share the same columns: converter to selection from 13 to 16, selection to
    // the closing label from 17 to 19.
    for (double y : {0.5, 4.5})
    {
        locOverviewArrow(o, 13, y, 16, y);
        locOverviewArrow(o, 17, y, 19, y);
    }
    locOverviewLabels(o, tr("Aux. loud-"), tr("Aux. Lsp."), tr("speaker signals"), tr("sig."), 19, 0.5);
    locOverviewLabels(o, tr("Medical out."), tr("Med."), tr("output signals"), tr("sig."), 19, 4.5);
    // Both calls come after the last connector, geometry before junctions. New lines or arrows
    // belong above them.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
