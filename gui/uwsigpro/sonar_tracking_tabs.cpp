/*
 * Builds the tracking page of the sonar tab and its nested pages from the stages the tracker has,
 * and draws the two block diagrams that lead to them. Both branch constructors follow one
 * sequence: make the tab widget, construct a page for each existing stage, add the pages, draw the
 * diagram from the page pointers, then finish. Built pages are also kept in qBuilt, and the start
 * and stop of processing travel down that list. The check boxes receive addresses of active bytes
 * inside the core structs, so those structs must outlive the pages.
 */
#include "gui/uwsigpro/sonar_tracking_tabs.h"

#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/sonar_tracksim_tab.h"

using namespace sonar_tab;

namespace
{

// Follows two pointers without a null test, so the sonar must exist before any page here is
// constructed.
tTovixAlgCoreSonarTracking* tracking(tTovixAlgCoreUwsigpro* ps)
{
    return ps->psSonar->psTracking;
}

// The active byte of a stage when it was built (a stage's first byte).
template <typename T>
T_BOOL* activeOf(bool bEnabled, T* psStage)
{
    // Null means that the check box gets nothing to bind to. Both tests are needed, since a stage
    // can be enabled by its flag and still have no struct.
    return bEnabled && psStage != nullptr ? &psStage->bActive : nullptr;
}

// Adds a built page and keeps it for the processing hooks.
void addPage(TovixTabWidget* pTabs, std::vector<TovixSonarStagePage*>* pBuilt, TovixSonarStagePage* pPage,
             const char* pcTitle)
{
    // A stage without a page leaves no gap: the next page takes its place, so a tab's index
    // depends on which stages exist and must not be used to identify a page.
    if (pPage == nullptr)
        return;
    pTabs->addTab(pPage, QObject::tr(pcTitle));
    pBuilt->push_back(pPage);
}

}  // namespace

// ------------------------------------------------------- pages with pages

void TovixSonarTrackingBranchPage::startProcessing()
{
    // The flag is set by finishTabs, so a hook that arrives during construction does nothing.
    // Because track updating is itself a branch page in the tracking page's list, one call on the
    // tracking page also reaches gating, estimation, merging and prediction.
    if (bConstructed)
        for (TovixSonarStagePage* p : qBuilt)
            p->startProcessing();
}

// Visits the pages in the same order as the start, which is the order of the tabs.
void TovixSonarTrackingBranchPage::stopProcessing()
{
    if (bConstructed)
        for (TovixSonarStagePage* p : qBuilt)
            p->stopProcessing();
}

// ----------------------------------------------------------- leaf pages

TovixSonarTrackingLeafPage::TovixSonarTrackingLeafPage(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                                       QWidget* pParent, const QString& qInfoPage)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent, qInfoPage)
{
    // The tab widget comes first because the diagram switches it. No blocks are added between the
    // last two calls, which leaves the diagram empty.
    makeTabs();
    makeMainPage(7, 5);
    finishTabs();
}

// The page name is joined to its prefix and suffix by literal concatenation, so pcPage has to be a
// string literal, not a variable. "gui_pc_sonar_track_extraction_overview" becomes
// "qrc:/res/gui_pc_sonar_track_extraction_overview.html".
#define TOVIX_TRACKING_LEAF(Class, pcPage)                                                                   \
    Class::Class(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)                 \
        : TovixSonarTrackingLeafPage(ps, pParentTovixWidget, pParent, QStringLiteral("qrc:/res/" pcPage ".html")) \
    {                                                                                                          \
    }

// A class listed here must also be declared through the header's matching macro. The prediction
// page names the same information page as its parent, track updating.
TOVIX_TRACKING_LEAF(TabAlgStructTovixTrackextraction, "gui_pc_sonar_track_extraction_overview")
TOVIX_TRACKING_LEAF(TabAlgStructTovixTrackcancellation, "gui_pc_sonar_track_cancellation_overview")
TOVIX_TRACKING_LEAF(TabAlgStructTovixTrackinitialisation, "gui_pc_sonar_track_initialisation_overview")
TOVIX_TRACKING_LEAF(TabAlgStructTovixTrackupdatingGating, "gui_pc_sonar_track_updating_gating_overview")
TOVIX_TRACKING_LEAF(TabAlgStructTovixTrackupdatingEstimation, "gui_pc_sonar_track_updating_estimation_overview")
TOVIX_TRACKING_LEAF(TabAlgStructTovixTrackupdatingMerging, "gui_pc_sonar_track_updating_merging_overview")
TOVIX_TRACKING_LEAF(TabAlgStructTovixTrackupdatingPrediction, "gui_pc_sonar_track_updating_overview")

#undef TOVIX_TRACKING_LEAF

// ----------------------------------------------------------- track updating

TabAlgStructTovixTrackupdating::TabAlgStructTovixTrackupdating(tTovixAlgCoreUwsigpro* ps,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSonarTrackingBranchPage(ps, pParentTovixWidget, pParent,
                                   QStringLiteral("qrc:/res/gui_pc_sonar_track_updating_overview.html"))
{
    // Read without a null test; the tracking page constructs this page only after checking that
    // the track updating struct exists.
    const tTovixAlgCoreSonarTrackUpdating* U = tracking(ps)->psTrackUpdating;
    makeTabs();
    // The tracker makes every updating stage it has; a stage exists when it
    // was made.
    if (U->psGating != nullptr)
        qGating = new TabAlgStructTovixTrackupdatingGating(ps, this, nullptr);
    // The page gets this object as its TovixWidget parent but no QWidget parent, because addPage
    // hands it to the tab widget afterwards.
    if (U->psEstimation != nullptr)
        qEstimation = new TabAlgStructTovixTrackupdatingEstimation(ps, this, nullptr);
    if (U->psMerging != nullptr)
        qMerging = new TabAlgStructTovixTrackupdatingMerging(ps, this, nullptr);
    if (U->psPrediction != nullptr)
        qPrediction = new TabAlgStructTovixTrackupdatingPrediction(ps, this, nullptr);
    // The order of these calls sets both the order of the tabs and the order in which the
    // processing hooks run.
    addPage(qTabs, &qBuilt, qGating, "Gating");
    addPage(qTabs, &qBuilt, qEstimation, "Estimation");
    addPage(qTabs, &qBuilt, qMerging, "Merging");
    addPage(qTabs, &qBuilt, qPrediction, "Prediction");
    // Has to follow the construction of the pages, whose pointers the blocks take as targets, and
    // precede finishTabs, which lays out the finished diagram.
    buildMainPage();
    finishTabs();
}

// Draws gating, estimation and merging as a chain in the middle row, with prediction below gating.
// It creates its overview directly, with the title "Track Updating", instead of going through
// makeMainPage.
void TabAlgStructTovixTrackupdating::buildMainPage()
{
    tTovixAlgCoreSonarTrackUpdating* U = tracking(psUwsigpro)->psTrackUpdating;
    TabAlgoStructureCommonOverviewGui* o =
        new TabAlgoStructureCommonOverviewGui(3, 3, qTabs, QStringLiteral("Track Updating"), this, nullptr);
    // makeMainPage is bypassed here, so the member is set by hand; mainPage() returns it.
    qMain = o;
    // Blocks are one unit wide and high and sit on even coordinates, which leaves a unit between
    // neighbours for lines and texts. Estimation at (2, 2) covers 2 to 3 both ways, so its lines
    // meet it at height 2.5.
    const struct
    {
        const char* pcText;
        QWidget* pPage;
        tTovixAlgCoreSonarTrackingStage* psStage;
        double x, y;
    } aBlocks[] = {
        {"Gating", qGating, U->psGating, 0, 2},
        {"Estimation", qEstimation, U->psEstimation, 2, 2},
        {"Merging", qMerging, U->psMerging, 4, 2},
        {"Prediction", qPrediction, U->psPrediction, 0, 4},
    };
    // These stages have no enable flags of their own, so the existence of the struct decides
    // everything: a missing stage gives a disabled block, a null page and a null active byte.
    for (const auto& b : aBlocks)
        addSwitchedBlock(o, tr(b.pcText), tr(b.pcText), b.psStage != nullptr, b.pPage,
                         activeOf(true, b.psStage), b.x, b.y, 1, 1);
    addLinePair(o, tr("Track"), tr("Track"), tr("hypotheses"), tr("hypotheses"), -1, 4.5, 0, false);
    o->addLabel(tr("Contacts"), tr("Contacts"), Qt::AlignTop, -1, 2.5, 0, -1);
    addLinePair(o, tr("Obsolete"), tr("Obsolete"), tr("hypotheses"), tr("hypotheses"), 1.5, 4.5, 0, false);
    // Short texts: the merging block's "On" box sits above the line, the
    // block itself reaches below it.
    addLinePair(o, tr("Updated"), tr("Updated"), tr("hypotheses"), tr("hypotheses"), 5.5, 2.5, 0, false);
    addLinePair(o, tr("Unassociated"), tr("Unassociated"), tr("contacts"), tr("contacts"), 5.5, 0.5, 0, false);
    // Coordinates are in block units, with y growing downwards; -1 and 6 are the outer ends left
    // and right. A path with a corner takes two entries: unassociated contacts leave the top of
    // gating at (0.5, 2), rise to 0.5 and then run right to 6. A moved block needs its line ends
    // moved too.
    const DiagramLine aLines[] = {
        {kLineHorizontal, kArrowRight, -1, 2.5, 0, 2.5},  {kLineVertical, kNoArrow, 0.5, 2, 0.5, 0.5},
        {kLineHorizontal, kArrowRight, 0.5, 0.5, 6, 0.5}, {kLineHorizontal, kArrowRight, -1, 4.5, 0, 4.5},
        {kLineHorizontal, kArrowRight, 1, 2.5, 2, 2.5},   {kLineHorizontal, kArrowRight, 3, 2.5, 4, 2.5},
        {kLineHorizontal, kArrowRight, 5, 2.5, 6, 2.5},   {kLineVertical, kArrowUp, 4.5, 3, 4.5, 4.5},
        {kLineHorizontal, kNoArrow, 1, 4.5, 4.5, 4.5},    {kLineVertical, kArrowUp, 0.5, 4, 0.5, 3},
    };
    addLines(o, aLines, int(sizeof(aLines) / sizeof(aLines[0])));
}


// ----------------------------------------------------------------- tracking

TabAlgStructTovixSonarTracking::TabAlgStructTovixSonarTracking(tTovixAlgCoreUwsigpro* ps,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSonarTrackingBranchPage(ps, pParentTovixWidget, pParent,
                                   QStringLiteral("qrc:/res/gui_pc_sonar_tracking_overview.html"))
{
    // A page needs both its enable flag and its struct. A stage that lacks either keeps a null
    // page pointer, which addPage and the diagram accept.
    const tTovixAlgCoreSonarTracking* T = tracking(ps);
    makeTabs();
    if (T->bEnableTrackSimulation && T->psTrackSimulation != nullptr)
        qSimulation = new TabAlgStructTovixTracksimulation(ps, this, nullptr);
    if (T->bEnableTrackUpdating && T->psTrackUpdating != nullptr)
        qUpdating = new TabAlgStructTovixTrackupdating(ps, this, nullptr);
    if (T->bEnableTrackExtraction && T->psTrackExtraction != nullptr)
        qExtraction = new TabAlgStructTovixTrackextraction(ps, this, nullptr);
    if (T->bEnableTrackCancellation && T->psTrackCancellation != nullptr)
        qCancellation = new TabAlgStructTovixTrackcancellation(ps, this, nullptr);
    if (T->bEnableTrackInitialisation && T->psTrackInitialisation != nullptr)
        qInitialisation = new TabAlgStructTovixTrackinitialisation(ps, this, nullptr);
    // Simulation comes first and initialisation last, whatever order the blocks have in the
    // diagram.
    addPage(qTabs, &qBuilt, qSimulation, "Track simulation");
    addPage(qTabs, &qBuilt, qUpdating, "Track updating");
    addPage(qTabs, &qBuilt, qExtraction, "Track extraction");
    addPage(qTabs, &qBuilt, qCancellation, "Track cancellation");
    addPage(qTabs, &qBuilt, qInitialisation, "Track initialisation");
    buildMainPage();
    finishTabs();
}

// Places updating, extraction and cancellation in the middle row, simulation above and
// initialisation below. Unlike in track updating, each block has an enable flag, which is passed
// separately from the active byte.
void TabAlgStructTovixSonarTracking::buildMainPage()
{
    tTovixAlgCoreSonarTracking* T = tracking(psUwsigpro);
    TabAlgoStructureCommonOverviewGui* o = makeMainPage(3, 3);
    const struct
    {
        const char* pcText;
        bool bEnabled;
        QWidget* pPage;
        T_BOOL* pbActive;
        double x, y;
    } aBlocks[] = {
        {"Track\nsimulation", T->bEnableTrackSimulation != 0, qSimulation,
         activeOf(T->bEnableTrackSimulation, T->psTrackSimulation), 0, 0},
        {"Track\nupdating", T->bEnableTrackUpdating != 0, qUpdating,
         activeOf(T->bEnableTrackUpdating, T->psTrackUpdating), 0, 2},
        {"Track\ninitialisation", T->bEnableTrackInitialisation != 0, qInitialisation,
         activeOf(T->bEnableTrackInitialisation, T->psTrackInitialisation), 2, 4},
        {"Track\nextraction", T->bEnableTrackExtraction != 0, qExtraction,
         activeOf(T->bEnableTrackExtraction, T->psTrackExtraction), 2, 2},
        {"Track\ncancellation", T->bEnableTrackCancellation != 0, qCancellation,
         activeOf(T->bEnableTrackCancellation, T->psTrackCancellation), 4, 2},
    };
    // The same text serves wide and narrow pages. The box works on the stage's active byte itself,
    // not on a copy kept by the page.
    for (const auto& b : aBlocks)
        addSwitchedBlock(o, tr(b.pcText), tr(b.pcText), b.bEnabled, b.pPage, b.pbActive, b.x, b.y, 1, 1);
    addLinePair(o, tr("Updated"), tr("Updated"), tr("tracks"), tr("tracks"), 5.5, 0.5, 0, false);
    o->addLabel(tr("Contacts"), tr("Contacts"), Qt::AlignTop, -1, 2.5, 0, -1);
    addLinePair(o, tr("Unassociated"), tr("Unassociated"), tr("contacts"), tr("contacts"), 1, 4.5, 0, false);
    addLinePair(o, tr("Updated"), tr("Updated"), tr("tracks"), tr("tracks"), 5.5, 4.5, 0, false);
    // Contacts enter updating at 2.5. The unassociated ones branch off in two pieces, down from
    // (0.5, 2.5) to 4.5 and then right to initialisation at x = 2.
    const DiagramLine aLines[] = {
        {kLineHorizontal, kArrowRight, 1, 0.5, 6, 0.5},   {kLineHorizontal, kArrowRight, -1, 2.5, 0, 2.5},
        {kLineHorizontal, kArrowRight, 1, 2.5, 2, 2.5},   {kLineHorizontal, kArrowRight, 3, 2.5, 4, 2.5},
        {kLineVertical, kNoArrow, 0.5, 2.5, 0.5, 4.5},    {kLineHorizontal, kArrowRight, 0.5, 4.5, 2, 4.5},
        {kLineHorizontal, kArrowRight, 3, 4.5, 6, 4.5},   {kLineVertical, kArrowDown, 4.5, 3, 4.5, 4.5},
    };
    addLines(o, aLines, int(sizeof(aLines) / sizeof(aLines[0])));
}


// Compares with the untranslated name, while the tab title goes through tr(), so senders must use
// the English source text in any language. The page receives the path without its first section.
void TabAlgStructTovixSonarTracking::handleUpdateRequest(const QString& qModulePath)
{
    if (qSimulation != nullptr && firstNameSection(qModulePath) == QLatin1String("Track simulation"))
        qSimulation->handleUpdateRequest(remainingNameSections(qModulePath));
}
