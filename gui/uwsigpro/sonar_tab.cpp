/*
 * Builds the sonar tab: a page for each stage that is enabled and present, plus a block diagram in
 * front that links to those pages. The constructor makes the pages first, because the diagram's
 * buttons take the page pointers, and registers the tab in the sonar's pTabSonar at the end; the
 * destructor withdraws that entry. Afterwards the tab only forwards calls. Refresh requests go to
 * one page by the first section of their path, while the processing hooks and the operator
 * window's calls go to two differently chosen lists of pages. A null page pointer means that the
 * stage has no page.
 */
#include "gui/uwsigpro/sonar_tab.h"

#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/filterbanks.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/sonar_detection_tab.h"
#include "gui/uwsigpro/sonar_mchcorr_tab.h"
#include "gui/uwsigpro/sonar_mctrl_tabs.h"
#include "gui/uwsigpro/sonar_siggen_tabs.h"
#include "gui/uwsigpro/sonar_stage_tabs.h"
#include "gui/uwsigpro/sonar_tab_support.h"
#include "gui/uwsigpro/sonar_tracking_tabs.h"

using namespace sonar_tab;

namespace
{

// A stage of the chain as the tab sees it: its enable flag is set and the
// sonar made it.
template <typename T>
bool sonarStageBuilt(T_BOOL bEnabled, const T* psStage)
{
    // Both conditions count: a flag set for a stage that was not created, or a stage whose flag is
    // cleared, is treated as not built.
    return bEnabled != 0 && psStage != nullptr;
}

// Gives the address of the stage's own bActive, so a check box can work on the core's flag
// directly. Null for a stage that is not built, which makes addSwitchedBlock disable the box.
template <typename T>
T_BOOL* sonarStageActive(T_BOOL bEnabled, T* psStage)
{
    return sonarStageBuilt(bEnabled, psStage) ? &psStage->bActive : nullptr;
}

}  // namespace

TabAlgStructTovixSonar::TabAlgStructTovixSonar(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_sonar_overview.html")), psUwsigpro(ps)
{
    tTovixAlgCoreSonar* S = ps->psSonar;
    qTabWidget = new TovixTabWidget(this);
    TovixTabWidget* t = qTabWidget;
    // The same test is used again in buildOverview for each block, so that a button is enabled
    // under the condition under which its page was requested here.
    qTabPreproc = addStagePage<TabAlgStructTovixSonarPreproc>(
        sonarStageBuilt(S->bActivatePreprocAndAnalysisFilterbank, S->psPreprocFilterbank), ps, this, t,
        tr("Preproc. and analy.fb."));
    qTabReceiveBf = addStagePage<TabAlgStructTovixSonarReceiveBf>(
        sonarStageBuilt(S->bEnableReceiveBeamformer, S->psReceiveBeamformer), ps, this, t, tr("Receive beamformer"));
    qTabMultichannelCorr = addStagePage<TabAlgStructTovixSonarMultichannelCorr>(
        sonarStageBuilt(S->bEnableMultichannelCorrelation, S->psMchCorr), ps, this, t, tr("Multichannel correlation"));
    qTabSiggen = addStagePage<TabAlgStructTovixSonarSiggen>(
        sonarStageBuilt(S->bEnableSignalGeneration, S->psSignalGeneration), ps, this, t, tr("Signal generation"));
    qTabDetection = addStagePage<TabAlgStructTovixSonarDetection>(sonarStageBuilt(S->bEnableDetection, S->psDetection), ps,
                                                             this, t, tr("Detection"));
    qTabTracking = addStagePage<TabAlgStructTovixSonarTracking>(sonarStageBuilt(S->bEnableTracking, S->psTracking), ps,
                                                           this, t, tr("Tracking"));
    qTabMainCtrl = addStagePage<TabAlgStructTovixSonarMainCtrl>(
        sonarStageBuilt(S->bEnableMainControlUnit, S->psMctrlUnit), ps, this, t, tr("Main control unit"));
    qTabNormout = addStagePage<TabAlgStructTovixSonarNormout>(
        sonarStageBuilt(S->bEnableOutputNormalization, S->psOutputNormalization), ps, this, t,
        tr("Output normalization"));
    // Must follow the page creation above: the block table copies the qTab pointers, and a page
    // made later would leave its button without a target.
    buildOverview();
    qTabWidget->insertTab(0, qOverview, tr("Main"));
    // Inserting at index 0 does not select the new tab; QTabWidget keeps the page that was current
    // before, so the diagram is selected explicitly.
    qTabWidget->setCurrentWidget(qOverview);
    // Stored as its QObject: the operator window reaches the tab through the
    // meta-object (connectExoSonarOperator, disconnectExoSonarOperator).
    S->pTabSonar = static_cast<QObject*>(this);
    // startProcessing and stopProcessing do nothing until this is set.
    bConstructed = true;
}

// Clears the sonar's pointer only if it still names this tab. If a second tab has registered
// itself before this one is destroyed, pTabSonar already points to the second and must stay. The
// comparison uses the same QObject conversion as the store in the constructor. psUwsigpro itself
// is dereferenced here, so it must still be alive.
TabAlgStructTovixSonar::~TabAlgStructTovixSonar()
{
    if (psUwsigpro->psSonar != nullptr && psUwsigpro->psSonar->pTabSonar == static_cast<QObject*>(this))
        psUwsigpro->psSonar->pTabSonar = nullptr;
}

// Lays out the chain on one grid. Blocks stand at even x, and the odd unit to the right of each
// holds its check box and the arrow to the next block. The main row is at y 2, with its signal
// line at 2.5.
void TabAlgStructTovixSonar::buildOverview()
{
    tTovixAlgCoreSonar* S = psUwsigpro->psSonar;
    TabAlgoStructureCommonOverviewGui* o =
        new TabAlgoStructureCommonOverviewGui(7, 10, qTabWidget, QString(), this, nullptr);
    qOverview = o;
    // For each block, bOn enables the button and pbActive the check box. Both come from the same
    // flag and stage pointer, which must be kept in step when a row is edited. The main control
    // unit has height 5 and so covers y 2 to 7, which lets the arrows from detection at y 4.5 and
    // tracking at y 6.5 end on its left edge at x 6.
    const struct
    {
        const char* pcWide;
        const char* pcNarrow;
        bool bOn;
        QWidget* pPage;
        T_BOOL* pbActive;
        double x, y, h;
    } aBlocks[] = {
        {"Preproc. and\nanalaysis fb.", "Preproc. and\nanalaysis fb.",
         sonarStageBuilt(S->bActivatePreprocAndAnalysisFilterbank, S->psPreprocFilterbank), qTabPreproc,
         sonarStageActive(S->bActivatePreprocAndAnalysisFilterbank, S->psPreprocFilterbank), 0, 2, 1},
        {"Receive\nbeamformer", "Rx\nbeamformer", sonarStageBuilt(S->bEnableReceiveBeamformer, S->psReceiveBeamformer),
         qTabReceiveBf, sonarStageActive(S->bEnableReceiveBeamformer, S->psReceiveBeamformer), 2, 2, 1},
        {"Multichannel\ncorrelator", "Multichannel\ncorrelator",
         sonarStageBuilt(S->bEnableMultichannelCorrelation, S->psMchCorr), qTabMultichannelCorr,
         sonarStageActive(S->bEnableMultichannelCorrelation, S->psMchCorr), 4, 2, 1},
        {"Detection", "Detection", sonarStageBuilt(S->bEnableDetection, S->psDetection), qTabDetection,
         sonarStageActive(S->bEnableDetection, S->psDetection), 4, 4, 1},
        {"Tracking", "Tracking", sonarStageBuilt(S->bEnableTracking, S->psTracking), qTabTracking,
         sonarStageActive(S->bEnableTracking, S->psTracking), 4, 6, 1},
        {"Main control\nunit", "Main control\nunit", sonarStageBuilt(S->bEnableMainControlUnit, S->psMctrlUnit),
         qTabMainCtrl, sonarStageActive(S->bEnableMainControlUnit, S->psMctrlUnit), 6, 2, 5},
        {"Signal\ngeneration", "Signal\ngeneration", sonarStageBuilt(S->bEnableSignalGeneration, S->psSignalGeneration),
         qTabSiggen, sonarStageActive(S->bEnableSignalGeneration, S->psSignalGeneration), 8, 2, 1},
        // The synthesis never opens a page; its box switches the filterbank.
        {"Synth. and\npostproc. fb.", "Synth. and\npostproc. fb.",
         sonarStageBuilt(S->bActivatePostprocAndAnalysisFilterbank, S->psSynthesisFilterbank), nullptr,
         sonarStageActive(S->bActivatePostprocAndAnalysisFilterbank, S->psSynthesisFilterbank), 10, 2, 1},
        {"Output\nnormalization", "Out.\nnorm.",
         sonarStageBuilt(S->bEnableOutputNormalization, S->psOutputNormalization), qTabNormout,
         sonarStageActive(S->bEnableOutputNormalization, S->psOutputNormalization), 12, 2, 1},
    };
    // The width is 1 for each block, which puts a check box at x + 1: signal generation at x 8 has
    // its box at x 9.
    for (const auto& b : aBlocks)
        addSwitchedBlock(o, tr(b.pcWide), tr(b.pcNarrow), b.bOn, b.pPage, b.pbActive, b.x, b.y, 1, b.h);
    addLinePair(o, tr("Hydrophone"), tr("Hydrophone"), tr("signals"), tr("signals"), -1, 2.5, 0, false);
    addLinePair(o, tr("Projector"), tr("Projector"), tr("signals"), tr("signals"), 14, 2.5, -20, true);
    // The main path runs along y 2.5 from the hydrophones at x -1 to the projectors at x 14,
    // except that the correlator's output goes down x 4.5 through detection and tracking, and both
    // of these feed the control unit. Two return paths run above the row: from the control unit at
    // y 0.5 back to the beamformer, and from the signal generation at y 1 back to the correlator.
    // Their different heights keep the horizontal parts apart.
    const DiagramLine aLines[] = {
        {kLineHorizontal, kArrowRight, -1, 2.5, 0, 2.5},   {kLineHorizontal, kArrowRight, 1, 2.5, 2, 2.5},
        {kLineHorizontal, kArrowRight, 3, 2.5, 4, 2.5},    {kLineVertical, kArrowDown, 4.5, 3, 4.5, 4},
        {kLineVertical, kArrowDown, 4.5, 5, 4.5, 6},       {kLineHorizontal, kArrowRight, 5, 4.5, 6, 4.5},
        {kLineHorizontal, kArrowRight, 5, 6.5, 6, 6.5},    {kLineHorizontal, kArrowRight, 7, 2.5, 8, 2.5},
        {kLineHorizontal, kArrowRight, 9, 2.5, 10, 2.5},   {kLineHorizontal, kArrowRight, 11, 2.5, 12, 2.5},
        {kLineHorizontal, kArrowRight, 13, 2.5, 14, 2.5},  {kLineVertical, kNoArrow, 6.5, 2, 6.5, 0.5},
        {kLineHorizontal, kNoArrow, 6.5, 0.5, 2.5, 0.5},   {kLineVertical, kArrowDown, 2.5, 0.5, 2.5, 2},
        {kLineVertical, kNoArrow, 8.5, 2, 8.5, 1},         {kLineHorizontal, kNoArrow, 8.5, 1, 4.5, 1},
        {kLineVertical, kArrowDown, 4.5, 1, 4.5, 2},
    };
    addLines(o, aLines, int(sizeof(aLines) / sizeof(aLines[0])));
    // Done here, after the last connector is added, because this tab is not a TovixSonarStagePage
    // and has no finishTabs to do it.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Strips the first section of the path and hands the rest to the page it names. Other names, and
// requests for a stage without a page, are ignored.
void TabAlgStructTovixSonar::handleUpdateRequest(const QString& qModulePath)
{
    const QString qFirst = firstNameSection(qModulePath);
    if (qFirst == QLatin1String("MctrlUnit"))
    {
        if (qTabMainCtrl != nullptr)
            qTabMainCtrl->handleUpdateRequest(remainingNameSections(qModulePath));
    }
    else if (qFirst == QLatin1String("Tracking"))
    {
        if (qTabTracking != nullptr)
            qTabTracking->handleUpdateRequest(remainingNameSections(qModulePath));
    }
}

std::vector<TovixSonarStagePage*> TabAlgStructTovixSonar::hookPages() const
{
    // The stages enabled now, in the hooks' order; output normalisation has
    // no hooks.
    const tTovixAlgCoreSonar* S = psUwsigpro->psSonar;
    // The flags are read on each call, unlike the page pointers, which are fixed at construction.
    // A stage disabled since then drops out, and one enabled since then has a null page and is
    // filtered out below.
    TovixSonarStagePage* const apPages[] = {
        S->bEnableDetection ? qTabDetection : nullptr,
        S->bEnableTracking ? qTabTracking : nullptr,
        S->bEnableMainControlUnit ? qTabMainCtrl : nullptr,
        S->bActivatePreprocAndAnalysisFilterbank ? qTabPreproc : nullptr,
        S->bEnableReceiveBeamformer ? qTabReceiveBf : nullptr,
        S->bEnableSignalGeneration ? qTabSiggen : nullptr,
        S->bEnableMultichannelCorrelation ? qTabMultichannelCorr : nullptr,
    };
    std::vector<TovixSonarStagePage*> pages;
    for (TovixSonarStagePage* p : apPages)
        if (p != nullptr)
            pages.push_back(p);
    return pages;
}

// Goes by the page pointers alone and ignores the enable flags. The list is therefore the same on
// each call, and disconnectExoSonarOperator reaches the pages that connectExoSonarOperator
// reached, even if a stage was disabled in between.
std::vector<TovixSonarStagePage*> TabAlgStructTovixSonar::operatorPages() const
{
    // Every built stage but the tracking, in the operator window's order.
    std::vector<TovixSonarStagePage*> pages;
    // The casts give the elements one common type, which the braced list needs to be deduced as an
    // initializer_list.
    for (TovixSonarStagePage* p : {static_cast<TovixSonarStagePage*>(qTabPreproc),
                                   static_cast<TovixSonarStagePage*>(qTabReceiveBf),
                                   static_cast<TovixSonarStagePage*>(qTabMultichannelCorr),
                                   static_cast<TovixSonarStagePage*>(qTabDetection),
                                   static_cast<TovixSonarStagePage*>(qTabMainCtrl),
                                   static_cast<TovixSonarStagePage*>(qTabSiggen),
                                   static_cast<TovixSonarStagePage*>(qTabNormout)})
        if (p != nullptr)
            pages.push_back(p);
    return pages;
}

void TabAlgStructTovixSonar::startProcessing()
{
    if (bConstructed)
        for (TovixSonarStagePage* p : hookPages())
            p->startProcessing();
}

// Builds the list anew, so it reaches the stages enabled at the time of stopping.
void TabAlgStructTovixSonar::stopProcessing()
{
    if (bConstructed)
        for (TovixSonarStagePage* p : hookPages())
            p->stopProcessing();
}

void TabAlgStructTovixSonar::connectExoSonarOperator(QWidget* pWindow)
{
    for (TovixSonarStagePage* p : operatorPages())
        p->connectExoSonarOperator(pWindow);
}

void TabAlgStructTovixSonar::disconnectExoSonarOperator()
{
    for (TovixSonarStagePage* p : operatorPages())
        p->disconnectExoSonarOperator();
}
