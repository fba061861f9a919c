/*
 * Builds three nested levels of tab pages over the live core structs: the Parkinson page holds the
 * speech analysis, which holds a page per module, among them speech therapy with tabs of its own.
 * Each constructor makes a module's page when its switch is on and its struct exists, and leaves
 * the member pointer null otherwise. Those pointers then steer the rest: the block diagrams are
 * built from them after the pages, and the start and stop calls test them on the way down from the
 * top page.
 */
#include "gui/medsigpro/logo/parksigpro_tab.h"

#include <QStringList>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/siggen.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/medsigpro/logo/parkpreproc.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parksigana.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "gui/common/filterbank.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/logo/npuzzle_tab.h"
#include "gui/medsigpro/logo/park_overview.h"
#include "gui/medsigpro/logo/parkchain_tab.h"
#include "gui/medsigpro/logo/parkman_tab.h"

namespace
{

// The active flag of a module that has a page, else none (no box).
template <typename T>
T_BOOL* parkActiveOf(const QWidget* pPage, T* ps)
{
    // Hands out the address of the flag inside the core struct, not a copy, so the struct must
    // outlive the box. T can be a struct of any module that has a T_BOOL member bActive. Passing a
    // page as a QWidget pointer needs the page's full class, so its header has to be included here
    // and a forward declaration is not enough.
    return pPage != nullptr && ps != nullptr ? &ps->bActive : nullptr;
}

}  // namespace

// ------------------------------------------------------------ speech therapy

TabAlgoStructureTovixLogoParkSpeechtherapy::TabAlgoStructureTovixLogoParkSpeechtherapy(
    tTovixAlgCoreLogoParkSpeechtherapy* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro.html")), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // Switch and struct are both tested, here and for the pages below: a module that is switched
    // on but has no struct gets no page, and its member stays null.
    if (ps->bSignalSelectorEnabled && ps->psSignalSelector != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSignalSelector, {tr("Output")},
                                                          {tr("Microphone In")}, {tr("N-Puzzle")});
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    if (ps->bNPuzzleEnabled && ps->psNpuzzle != nullptr)
    {
        m_pNpuzzle = new TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle(ps->psNpuzzle, this, nullptr);
        m_pTabs->addTab(m_pNpuzzle, tr("N-Puzzle"));
    }
    if (ps->bSignalGeneratorEnabled && ps->psSignalGenerator != nullptr)
    {
        m_pSiggen = new TabAlgoStructureTovixCommonSiggen(ps->psSignalGenerator, this, nullptr);
        m_pTabs->addTab(m_pSiggen, tr("Signal generation"));
    }
    // Comes after the pages because each block takes its page pointer, which is null for a module
    // that was left out.
    auto* o = new TabAlgoStructureCommonOverviewGui(4, 4, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // Grid positions: a block is one unit wide and high with its upper left corner at the given
    // point, so yLabel is the middle of the row. The selection at 0 ends at 1, where the arrow to
    // the puzzle at 2 begins; the generator at 6 ends at 7, where the arrow to the loudspeaker at
    // 8 begins.
    const double xSel = 0, xPuzzle = 2, xGen = 6, yBlock = 0, yLabel = 0.5;
    locOverviewLabels(o, tr("Microphone"), tr("Mic."), tr("signals"), tr("sig."), -2, yLabel);
    parkOverviewBlock(o, tr("Signal\nSelection"), tr("Sigsel."), m_pSigsel,
                      parkActiveOf(m_pSigsel, ps->psSignalSelector), xSel, yBlock);
    parkOverviewBlock(o, tr("N-Puzzle"), tr("N-Puzzle"), m_pNpuzzle, parkActiveOf(m_pNpuzzle, ps->psNpuzzle), xPuzzle,
                      yBlock);
    parkOverviewBlock(o, tr("Signal\nGeneration"), tr("Siggen."), m_pSiggen,
                      parkActiveOf(m_pSiggen, ps->psSignalGenerator), xGen, yBlock);
    locOverviewLabels(o, tr("Loudspeaker"), tr("Lsp."), tr("output"), tr("out."), 7.9, yLabel);
    locOverviewArrow(o, -2, yLabel, xSel, yLabel);
    locOverviewArrow(o, xSel + 1, yLabel, xPuzzle, yLabel);
    locOverviewArrow(o, xGen + 1, yLabel, 8, yLabel);
    // Called once the last arrow has been added, geometry before junctions; the speech-analysis
    // diagram keeps the same order.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // Built last but placed first. Inserting a tab in front leaves the page shown so far current,
    // so the diagram has to be selected explicitly.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixLogoParkSpeechtherapy::startProcessing()
{
    if (m_pNpuzzle != nullptr)
        m_pNpuzzle->startUpdateTimer();
}

void TabAlgoStructureTovixLogoParkSpeechtherapy::stopProcessing()
{
    // Same null test as at the start: a missing puzzle page makes both calls do nothing.
    if (m_pNpuzzle != nullptr)
        m_pNpuzzle->stopUpdateTimer();
}

// ----------------------------------------------------------- speech analysis

TabAlgoStructureTovixLogoParkSpeechAna::TabAlgoStructureTovixLogoParkSpeechAna(tTovixAlgCoreLogoPark* ps,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro_speechana.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    if (ps->bSigselEnabled && ps->psSigsel != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(
            this, nullptr, ps->psSigsel, {tr("Output")},
            {tr("Microphone In"), tr("Speech Therapy"), tr("Signal generator")}, {tr("Loudspeaker Out")});
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    // The two generators have separate switches and pages. In the diagram this one feeds the
    // signal selection, while the medical one below leads straight to the medical output.
    if (ps->bSiggenEnabledLsp && ps->psSiggenLsp != nullptr)
    {
        m_pSiggenLsp = new TabAlgoStructureTovixCommonSiggen(ps->psSiggenLsp, this, nullptr);
        m_pTabs->addTab(m_pSiggenLsp, tr("Signal generation LspOut"));
    }
    if (ps->bSiggenEnabledMed && ps->psSiggenMed != nullptr)
    {
        m_pSiggenMed = new TabAlgoStructureTovixCommonSiggen(ps->psSiggenMed, this, nullptr);
        m_pTabs->addTab(m_pSiggenMed, tr("Signal generation MedOut"));
    }
    if (ps->bFbAnaEnabled && ps->psFbAna != nullptr)
    {
        // Besides the bank's own struct this page needs the sample rate, which is taken from the
        // Parkinson struct.
        m_pFbAna = new TabAlgoStructureTovixCommonFilterbank(ps->psFbAna, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pFbAna, tr("Analysis Filterbank"));
    }
    if (ps->bSiganaPreproEnabled && ps->psPreproc != nullptr)
    {
        m_pPreproc = new TabAlgoStructureTovixLogoParkPreproc(ps->psPreproc, this, nullptr);
        m_pTabs->addTab(m_pPreproc, tr("Preprocessing"));
    }
    if (ps->bSigAnaEnabled && ps->psSigana != nullptr)
    {
        m_pSigana = new TabAlgoStructureTovixLogoParkSigana(ps->psSigana, this, nullptr);
        m_pTabs->addTab(m_pSigana, tr("Signal analysis"));
    }
    if (ps->bSpeechTherapyEnabled && ps->psSpeechTherapy != nullptr)
    {
        m_pSpeechtherapy = new TabAlgoStructureTovixLogoParkSpeechtherapy(ps->psSpeechTherapy, this, nullptr);
        m_pTabs->addTab(m_pSpeechtherapy, tr("Speech Therapy"));
    }
    if (ps->bRecordingEnabled && ps->psRec != nullptr)
    {
        m_pRec = new TabAlgoStructureTovixLogoParkRec(ps->psRec, this, nullptr);
        m_pTabs->addTab(m_pRec, tr("Recordings"));
    }
    // Has to follow the last page above, since it reads the page members, and to precede the next
    // line, which inserts the m_pOverview it sets.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Draws a fixed layout: blocks, labels and arrows are placed whichever modules exist, and a
// missing module shows in its block's null page and null flag. A block at row y is met by its
// arrows at y + 0.5, so the microphone chain in row 0 runs along 0.5.
void TabAlgoStructureTovixLogoParkSpeechAna::buildOverview()
{
    tTovixAlgCoreLogoPark* ps = m_ps;
    auto* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // Rows: the microphone chain (0), speech therapy (2) and loudspeaker
    // generator (4) into the selection, the medical inputs and generator
    // (6), the ambience simulation into the recording (8).
    locOverviewLabels(o, tr("Microphone"), tr("Mic."), tr("signals"), tr("sig."), -1, 0.5);
    locOverviewLabels(o, tr("EEG input"), tr("EEG"), tr("signals"), tr("inp."), -1, 6.5);
    locOverviewLabels(o, tr("Ambiance simulation"), tr("Amb. sim."), tr("signals"), tr("sig."), -1, 8.5);
    parkOverviewBlock(o, tr("Preprocessing"), tr("Prepro."), m_pPreproc, parkActiveOf(m_pPreproc, ps->psPreproc), 0, 0);
    parkOverviewBlock(o, tr("Signal\nanalysis"), tr("Sig.\nana."), m_pSigana, parkActiveOf(m_pSigana, ps->psSigana), 2,
                      0);
    parkOverviewBlock(o, tr("Recordings"), tr("Rec."), m_pRec, parkActiveOf(m_pRec, ps->psRec), 4, 0);
    parkOverviewBlock(o, tr("Speech\nTherapy"), tr("SpThera"), m_pSpeechtherapy,
                      parkActiveOf(m_pSpeechtherapy, ps->psSpeechTherapy), 2, 2);
    parkOverviewBlock(o, tr("Signal\ngeneration"), tr("Sig.\nGen."), m_pSiggenLsp,
                      parkActiveOf(m_pSiggenLsp, ps->psSiggenLsp), 2, 4);
    // The last argument makes this block three units high, from 2 to 5. So the arrows from speech
    // therapy at 2.5 and from the generator at 4.5 both reach its left edge at 6, and the output
    // leaves at 3.5, its middle.
    parkOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nSel."), m_pSigsel, parkActiveOf(m_pSigsel, ps->psSigsel), 6,
                      2, 3);
    parkOverviewBlock(o, tr("Analysis\nfilterbank"), tr("Ana.\nFb."), m_pFbAna, parkActiveOf(m_pFbAna, ps->psFbAna), 0,
                      6);
    // Has the same caption as the loudspeaker generator's block; the row and the outgoing arrow
    // tell the two apart.
    parkOverviewBlock(o, tr("Signal\ngeneration"), tr("Sig.\nGen."), m_pSiggenMed,
                      parkActiveOf(m_pSiggenMed, ps->psSiggenMed), 6, 6);
    locOverviewLabels(o, tr("Loudspeaker"), tr("Lsp."), tr("output"), tr("out."), 9, 3.5);
    locOverviewLabels(o, tr("Medical"), tr("Med."), tr("output"), tr("out."), 9, 6.5);
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    locOverviewArrow(o, 1, 0.5, 2, 0.5);
    locOverviewArrow(o, 3, 0.5, 4, 0.5);
    locOverviewArrow(o, -1, 6.5, 0, 6.5);
    locOverviewArrow(o, 3, 2.5, 6, 2.5);
    locOverviewArrow(o, 3, 4.5, 6, 4.5);
    locOverviewArrow(o, 7, 3.5, 9, 3.5);
    locOverviewArrow(o, 7, 6.5, 9, 6.5);
    // The ambience path is made of two lines that meet at (4.5, 8.5). The upright one ends at y =
    // 1, the lower edge of the recordings block, whose middle is at x = 4.5. Moving that block
    // means moving both lines.
    locOverviewLine(o, -1, 8.5, 4.5, 8.5);
    locOverviewLine(o, 4.5, 1, 4.5, 8.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// -------------------------------------------------------------- training

TabAlgoStructureTovixLogoParkTraining::TabAlgoStructureTovixLogoParkTraining(TovixWidget* pParentTovixWidget,
                                                                             QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro_training.html"))
{
}

// ------------------------------------------------------------- Parkinson

TabAlgoStructureTovixLogoPark::TabAlgoStructureTovixLogoPark(tTovixAlgCoreLogoPark* ps,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro.html")), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    if (ps->bManagerEnabled && ps->psMan != nullptr)
    {
        m_pMan = new TabAlgoStructureTovixLogoParkMan(ps->psMan, this, nullptr);
        m_pTabs->addTab(m_pMan, tr("Manager"));
    }
    // Made without a switch, so m_pSpeechAna is not null once the constructor is done. The start,
    // stop and tab-switch methods use it without a test and depend on this.
    m_pSpeechAna = new TabAlgoStructureTovixLogoParkSpeechAna(ps, this, nullptr);
    m_pTabs->addTab(m_pSpeechAna, tr("Speech Analysis"));
    // The training page is shown as a page of its own, so that the switch to
    // it has somewhere to go.
    if (ps->bTrainingEnabled)
    {
        m_pTraining = new TabAlgoStructureTovixLogoParkTraining(this, nullptr);
        m_pTabs->addTab(m_pTraining, tr("Training"));
    }
    // A manager page is added first and would otherwise be the one shown.
    m_pTabs->setCurrentWidget(m_pSpeechAna);
}

// The first section picks the receiver and is cut off before the request goes on, so the manager's
// page gets a path relative to itself.
void TabAlgoStructureTovixLogoPark::handleUpdateRequest(const QString& qModulePath)
{
    // Only the test manager's page takes refresh requests ("Man").
    if (m_pMan != nullptr && firstNameSection(qModulePath) == QLatin1String("Man"))
        m_pMan->handleUpdateRequest(remainingNameSections(qModulePath));
}

// A page is told when its switch is on at the time of the call and the page was made at
// construction. The second test is needed because a switch turned on later does not create a page.
// Recording and speech therapy belong to the speech-analysis page and are reached through it;
// speech therapy passes the call on to the puzzle's update timer.
void TabAlgoStructureTovixLogoPark::startProcessing()
{
    if (m_ps->bManagerEnabled && m_pMan != nullptr)
        m_pMan->onProcessingStarted();
    if (m_ps->bRecordingEnabled && m_pSpeechAna->recPage() != nullptr)
        m_pSpeechAna->recPage()->startProcessing();
    if (m_ps->bSpeechTherapyEnabled && m_pSpeechAna->speechtherapyPage() != nullptr)
        m_pSpeechAna->speechtherapyPage()->startProcessing();
}

// Goes through the pages in the same order as the start, with the same tests.
void TabAlgoStructureTovixLogoPark::stopProcessing()
{
    if (m_ps->bManagerEnabled && m_pMan != nullptr)
        m_pMan->onProcessingStopped();
    if (m_ps->bRecordingEnabled && m_pSpeechAna->recPage() != nullptr)
        m_pSpeechAna->recPage()->stopProcessing();
    if (m_ps->bSpeechTherapyEnabled && m_pSpeechAna->speechtherapyPage() != nullptr)
        m_pSpeechAna->speechtherapyPage()->stopProcessing();
}

void TabAlgoStructureTovixLogoPark::switchToTabSpeechAnalysis()
{
    m_pTabs->setCurrentWidget(m_pSpeechAna);
}

// Without a training page the current page simply stays in front.
void TabAlgoStructureTovixLogoPark::switchToTabTraining()
{
    if (m_pTraining != nullptr)
        m_pTabs->setCurrentWidget(m_pTraining);
}
