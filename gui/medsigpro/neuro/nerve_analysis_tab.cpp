/*
 * Builds the tab pages through which the nerve analysis is switched, set and watched. The top
 * widget first creates pages for the children whose switch is on and whose struct exists, then
 * draws a block diagram that links to them, so the diagram depends on page pointers the
 * constructor has just filled. The pre-processing and conduction speed pages repeat this pattern
 * one level down with shared helpers. Controls are given addresses inside the core structs, while
 * the output page works the other way round: a timer polls the results and shows them.
 */
#include "gui/medsigpro/neuro/nerve_analysis_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QScrollArea>
#include <QTimerEvent>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/nerve_analysis.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "gui/common/biquad.h"
#include "gui/common/offset_removal.h"
#include "gui/common/siggen_triggen.h"
#include "gui/common/sigsel.h"

namespace
{

const int kTop = Qt::AlignTop | Qt::AlignHCenter;
const int kBottom = Qt::AlignBottom | Qt::AlignHCenter;
// Shared by the stage diagrams and the main diagram, so that they use one threshold; the empty
// diagrams do not set it.
const int kNarrowThreshold = 1325;
const QString kBiquadPage = QStringLiteral("qrc:/res/gui_pc_common_biquad.html");
const QString kTriggerPage = QStringLiteral("qrc:/res/gui_pc_nerve_analysis_trigger_overview.html");

// A block with its "On" box in the next column.  The box is bound to the
// flag only when the page exists and the processing reads the flag
// (bConsulted); otherwise it is shown disabled.
void block(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow, QWidget* pPage,
           T_BOOL* pbFlag, bool bConsulted, double x, double y, double w, double h)
{
    // The block takes w by h cells from (x, y) and its box sits at x + 1. With a width of 1 the
    // next block can start at x + 2: blocks at 0, 2 and 4 leave columns 1, 3 and 5 for the boxes.
    o->addPushButton(o, wide, narrow, pPage != nullptr, pPage, x, y, 0, 0, w, h);
    // All three conditions are needed. With the low-pass struct present but its switch off, pPage
    // is null, so the box gets no address although pbFlag is valid.
    const bool bBound = pPage != nullptr && pbFlag != nullptr && bConsulted;
    TovixGuiCommonOverviewCheckBox* pBox =
        o->addCheckBox(o, bBound ? pbFlag : nullptr, x + 1, y, 0, 0, QObject::tr("On"), QString());
    // An unbound box must not look operable, since a click would reach no flag. The null test
    // covers addCheckBox returning no box.
    if (!bBound && pBox != nullptr)
        pBox->setEnabled(false);
}

// Straight connector between two grid points. A y of 0.5 is the middle of row 0 and 2.5 the middle
// of row 2; an x of -1 lies left of the first block, where the input labels stand.
void arrow(TabAlgoStructureCommonOverviewGui* o, double x1, double y1, double x2, double y2)
{
    o->addConnector(0, 6, x1, y1, 0, 0, x2, y2, 0, 0, true);
}

// Puts two captions on the same point and separates them by alignment alone, so both move together
// when x or y changes.
void labels(TabAlgoStructureCommonOverviewGui* o, const QString& topWide, const QString& topNarrow,
            const QString& bottomWide, const QString& bottomNarrow, double x, double y)
{
    o->addLabel(topWide, topNarrow, kTop, x, y, 0, 0);
    o->addLabel(bottomWide, bottomNarrow, kBottom, x, y, 0, 0);
}

// A tab widget whose "Main" page is an empty diagram of 3 x 6 cells.
TovixTabWidget* emptyDiagram(TovixWidget* pOwner, const QString& infoPage)
{
    // This diagram gets no connectors, so it does not need the geometry and junction updates of
    // finishDiagram.
    TovixTabWidget* pTabs = new TovixTabWidget(pOwner);
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 6, pTabs, infoPage, pOwner, nullptr);
    pTabs->insertTab(0, o, QObject::tr("Main"));
    pTabs->setCurrentWidget(o);
    return pTabs;
}

// The diagram of a stage on the ENG and MNG lines (3 x 4 cells), made the
// owner's overview: both inputs at the left with their arrows into the first
// block.
TabAlgoStructureCommonOverviewGui* stageDiagram(TovixTabWidget* pTabs, const QString& infoPage, TovixWidget* pOwner)
{
    // The caller receives the diagram before it is a tab: it still has to add its blocks and
    // arrows and then pass it to finishDiagram. The inputs arrive at 0.5 and 2.5, so the first
    // block must start at column 0 and cover rows 0 to 2, as a block at y 0 with height 3 does.
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 4, pTabs, infoPage, pOwner, nullptr);
    o->setNarrowWidthThreshold(kNarrowThreshold);
    labels(o, QObject::tr("ENG input"), QObject::tr("ENG"), QObject::tr("signals"), QObject::tr("sig."), -1, 0.5);
    labels(o, QObject::tr("MNG input"), QObject::tr("MNG"), QObject::tr("signals"), QObject::tr("sig."), -1, 2.5);
    arrow(o, -1, 0.5, 0, 0.5);
    arrow(o, -1, 2.5, 0, 2.5);
    return o;
}

// Connector geometry and junctions of a finished diagram, then the diagram as
// the "Main" tab, shown.
void finishDiagram(TovixTabWidget* pTabs, TabAlgoStructureCommonOverviewGui* o)
{
    // Geometry comes before junctions, and both come after the caller's last arrow.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // Index 0 puts the diagram before the pages added earlier: Detrending at 0 and Lowpass at 1
    // move to 1 and 2. A QTabWidget keeps its current page across such an insertion, so without
    // setCurrentWidget a child page would stay in front.
    pTabs->insertTab(0, o, QObject::tr("Main"));
    pTabs->setCurrentWidget(o);
}

QLCDNumber* display(QWidget* pParent)
{
    QLCDNumber* p = new QLCDNumber(pParent);
    p->setSegmentStyle(QLCDNumber::Flat);
    // QLCDNumber gives the decimal point a position of its own by default, so a fractional value
    // has seven positions left for digits.
    p->setDigitCount(8);
    // setFixedSize sets minimum and maximum together, and the next call raises the maximum alone.
    // The display can therefore take sizes from 150 x 30 to 300 x 75, as the layout allows.
    p->setFixedSize(150, 30);
    p->setMaximumSize(300, 75);
    return p;
}

}  // namespace

// ------------------------------------------------------------ pre-processing

TabAlgoStructureTovixAnalysisPreprocessing::TabAlgoStructureTovixAnalysisPreprocessing(
    tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_nerve_analysis_preprocessing_overview.html")),
      m_ps(ps)
{
    // The pages come first and the diagram last, since block() decides from the page pointers
    // whether a box is bound. The pages are created without a widget parent; addTab hands them to
    // the tab widget, which then owns them.
    m_pTabs = new TovixTabWidget(this);
    // The enable switch decides once, at construction, whether there is a page, whereas bActive is
    // what the "On" box switches later. Changing the enable switch afterwards adds or removes no
    // page.
    if (ps->bDetrendEnabled && ps->psOffsetRemoval != nullptr)
    {
        m_pDetrending = new TabAlgoStructureTovixCommonOffsetremoval(ps->psOffsetRemoval, this, nullptr);
        m_pTabs->addTab(m_pDetrending, tr("Detrending"));
    }
    if (ps->bLowpassEnabled && ps->psLowpass != nullptr)
    {
        m_pLowpass = new TabAlgoStructureTovixCommonBiquadPlot(ps->psLowpass, this, nullptr, kBiquadPage);
        m_pTabs->addTab(m_pLowpass, tr("Lowpass"));
    }
    // Uses the same page class and help page as the low-pass; the struct and the caption make the
    // difference.
    if (ps->bNotchEnabled && ps->psNotch != nullptr)
    {
        m_pNotch = new TabAlgoStructureTovixCommonBiquadPlot(ps->psNotch, this, nullptr, kBiquadPage);
        m_pTabs->addTab(m_pNotch, tr("Notch 50Hz"));
    }
    TabAlgoStructureCommonOverviewGui* o =
        stageDiagram(m_pTabs, QStringLiteral("qrc:/res/gui_pc_nerve_analysis_preprocessing_overview.html"), this);
    m_pOverview = o;
    // The null test guards forming the address of bActive. The block spans rows 0 to 2, so one
    // stage and one flag serve both the ENG line at 0.5 and the MNG line at 2.5.
    block(o, tr("Detrending"), tr("Detrend."), m_pDetrending,
          ps->psOffsetRemoval != nullptr ? &ps->psOffsetRemoval->bActive : nullptr, true, 0, 0, 1, 3);
    // The arrow pair crosses the box column, from the right edge of this block at x 1 to the left
    // edge of the next at 2.
    arrow(o, 1, 0.5, 2, 0.5);
    arrow(o, 1, 2.5, 2, 2.5);
    block(o, tr("Lowpass"), tr("LP."), m_pLowpass, ps->psLowpass != nullptr ? &ps->psLowpass->bActive : nullptr,
          true, 2, 0, 1, 3);
    arrow(o, 3, 0.5, 4, 0.5);
    arrow(o, 3, 2.5, 4, 2.5);
    block(o, tr("Notch 50Hz"), tr("Notch"), m_pNotch, ps->psNotch != nullptr ? &ps->psNotch->bActive : nullptr,
          true, 4, 0, 1, 3);
    arrow(o, 5, 0.5, 6, 0.5);
    arrow(o, 5, 2.5, 6, 2.5);
    // The output labels stand at x 6, where the last arrow pair ends. A further stage would have
    // to shift both by two columns.
    labels(o, tr("ENG output"), tr("ENG"), tr("signals"), tr("sig."), 6, 0.5);
    labels(o, tr("MNG output"), tr("MNG"), tr("signals"), tr("sig."), 6, 2.5);
    finishDiagram(m_pTabs, o);
}

// ------------------------------------------------------------ averaging

TabAlgoStructureTovixAnalysisAveraging::TabAlgoStructureTovixAnalysisAveraging(
    tTovixAlgCoreNeuroNerveAnalysisAveraging* /*ps*/, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_nerve_analysis_averaging_overview.html"))
{
    // The averaging struct is not read, so the page looks the same whatever its settings are.
    m_pTabs = emptyDiagram(this, QStringLiteral("qrc:/res/gui_pc_nerve_analysis_averaging_overview.html"));
}

// ------------------------------------------------------------ conduction speed

TabAlgoStructureTovixAnalysisNervconductionspeedXCorr::TabAlgoStructureTovixAnalysisNervconductionspeedXCorr(
    tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pContent);
    QGroupBox* pGroup = new QGroupBox(tr("Parameter"));
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGridLayout* pGroupGrid = new QGridLayout(pGroup);
    pGroupGrid->addWidget(new QLabel(tr("Distance between sensors (ds):")), 0, 0);
    // The box is given the address of fDistance, so no change handler is needed here. The step of
    // 0.1 matches the one decimal set below; with no decimals, a step from 2.0 to 2.1 would not be
    // visible.
    m_pDistance = new TovixGuiSpinBox(&ps->fDistance, 0, ps->iFrameshift, ps->fSampleRate, 0.0f, 50.0f, 0.1f);
    m_pDistance->setDecimals(1);
    m_pDistance->setSuffix(tr(" cm"));
    m_pDistance->updateValue();
    pGroupGrid->addWidget(m_pDistance, 0, 1);
    pGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
    pGrid->setColumnStretch(0, 60);
    // Column 1 holds no widget; its stretch of 40 against 60 keeps that share of the width blank
    // beside the group.
    pGrid->setColumnStretch(1, 40);
    // The content is handed over after its grid has been set, as QScrollArea requires: with a
    // layout added later the widget would not become visible. The scroll area takes ownership of
    // it.
    pScroll->setWidget(pContent);
    pLayout->addWidget(pScroll);
}

TabAlgoStructureTovixAnalysisNervconductionspeed::TabAlgoStructureTovixAnalysisNervconductionspeed(
    tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_nerve_analysis_ncs_overview.html"))
{
    m_pTabs = new TovixTabWidget(this);
    // If the selection or the correlation gets no page, its block is still drawn below, with a
    // disabled box.
    if (ps->bSigSelNCSEnabled && ps->psSigsel != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigsel, {tr("Med in")},
                                                          {tr("Med input")}, {tr("Med in")});
        m_pTabs->addTab(m_pSigsel, tr("NCS Med signal selection"));
    }
    if (ps->bXCorrNCSEnabled && ps->psCrossCorrelation != nullptr)
    {
        // The page gets the whole conduction speed struct rather than psCrossCorrelation, because
        // the distance, the frame shift and the sample rate it uses are held there.
        m_pXCorr = new TabAlgoStructureTovixAnalysisNervconductionspeedXCorr(ps, this, nullptr);
        m_pTabs->addTab(m_pXCorr, tr("Calculation NCS"));
    }
    TabAlgoStructureCommonOverviewGui* o = stageDiagram(m_pTabs, QString(), this);
    m_pOverview = o;
    block(o, tr("Signal\nselection"), tr("Sig.\nsel.."), m_pSigsel,
          ps->psSigsel != nullptr ? &ps->psSigsel->bActive : nullptr, true, 0, 0, 1, 3);
    // One arrow at 1.5, the middle of the three rows, replaces the usual pair: after the selection
    // the diagram no longer draws ENG and MNG separately.
    arrow(o, 1, 1.5, 2, 1.5);
    // The correlation runs whenever the estimation runs: its own byte is
    // read by nothing, so its box is shown disabled.
    block(o, tr("Calculation \nNCS"), tr("NCS est."), m_pXCorr,
          ps->psCrossCorrelation != nullptr ? &ps->psCrossCorrelation->bActive : nullptr, false, 2, 0, 1, 3);
    finishDiagram(m_pTabs, o);
}

// ------------------------------------------------------------ placeholders

TabAlgoStructureTovixNerveAnalysisFilterbank::TabAlgoStructureTovixNerveAnalysisFilterbank(
    tTovixAlgCoreNeuroNerveAnalysisPlaceholder* /*ps*/, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kTriggerPage)
{
    // The returned tab widget need not be stored, because it is created with this page as its
    // parent.
    emptyDiagram(this, kTriggerPage);
}

TabAlgoStructureTovixAnalysisNervlocalization::TabAlgoStructureTovixAnalysisNervlocalization(
    tTovixAlgCoreNeuroNerveAnalysisPlaceholder* /*ps*/, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kTriggerPage)
{
    // Shares the help page with the filterbank and likewise leaves its struct unread.
    emptyDiagram(this, kTriggerPage);
}

// ------------------------------------------------------------ output page

TabAlgoStructureTovixAnalysisOverview::TabAlgoStructureTovixAnalysisOverview(tTovixAlgCoreNeuroNerveAnalysis* ps,
                                                                             TovixWidget* pParentTovixWidget,
                                                                             QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_nerve_analysis_output_overview.html")),
      m_ps(ps)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget;
    QGridLayout* pContentGrid = new QGridLayout(pContent);
    QGroupBox* pOutput = new QGroupBox(tr("Output parameter"));
    QGridLayout* pOutputGrid = new QGridLayout(pOutput);
    QGroupBox* pCalculated = new QGroupBox(tr("Calculated parameter"));
    QGridLayout* pGrid = new QGridLayout(pCalculated);
    pGrid->addWidget(new QLabel(tr("Nerve conduction speed:")), 0, 0);
    m_pSpeed = display(pCalculated);
    pGrid->addWidget(m_pSpeed, 0, 1);
    m_pSpeedUnit = new QLabel(tr("m/s"));
    pGrid->addWidget(m_pSpeedUnit, 0, 2);
    pGrid->addWidget(new QLabel(tr("Number of averages:")), 1, 0);
    m_pAverages = display(pCalculated);
    pGrid->addWidget(m_pAverages, 1, 1);
    pOutputGrid->addWidget(pCalculated, 0, 0, Qt::AlignTop);
    pContentGrid->addWidget(pOutput, 0, 0, Qt::AlignTop);
    pContentGrid->setColumnStretch(0, 60);
    pContentGrid->setColumnStretch(1, 40);
    pScroll->setWidget(pContent);
    pLayout->addWidget(pScroll);
    // The id is kept so that timerEvent can tell this timer from others. Until the first tick,
    // about a second after construction, the displays show the zero a QLCDNumber starts with. A
    // coarse timer may be off by up to five percent, which does not matter for a readout.
    m_iTimer = startTimer(1000, Qt::CoarseTimer);
}

void TabAlgoStructureTovixAnalysisOverview::timerEvent(QTimerEvent* pEvent)
{
    // Ticks of other timers go to the base class. A null event counts as this page's own tick, so
    // a direct call with nullptr refreshes the displays at once.
    if (pEvent != nullptr && pEvent->timerId() != m_iTimer)
    {
        TovixWidget::timerEvent(pEvent);
        return;
    }
    const tTovixAlgCoreNeuroNerveAnalysis* ps = m_ps;
    // Without the struct the display is left untouched; the averages below follow the same rule.
    if (ps->psNerveconductionspeed != nullptr)
    {
        const tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* psNcs = ps->psNerveconductionspeed;
        // Read once into a local, so the value tested for being finite is also the value
        // displayed, even if the processing stores a new one meanwhile.
        const T_FLOAT fSpeed = TovixAlgCoreFieldLoad(&psNcs->fConductionSpeed);
        // The flag alone is not enough: 52.3 with the flag set is shown, while infinity with the
        // flag set and 52.3 with the flag clear both give "-".
        const bool bValid = TovixAlgCoreFieldLoad(&psNcs->bSpeedValid) != 0 && std::isfinite(fSpeed);
        if (bValid)
        {
            m_pSpeed->display(double(fSpeed));
            // Set again on each valid tick, because an earlier invalid one may have changed the
            // unit to "n/a".
            m_pSpeedUnit->setText(tr("m/s"));
        }
        else
        {
            m_pSpeed->display(QStringLiteral("-"));
            m_pSpeedUnit->setText(tr("n/a"));
        }
    }
    if (ps->psAveraging != nullptr)
        m_pAverages->display(int(TovixAlgCoreFieldLoad(&ps->psAveraging->iNumAverages)));
}

// ------------------------------------------------------------ nerve analysis

TabAlgoStructureTovixNerveAnalysis::TabAlgoStructureTovixNerveAnalysis(tTovixAlgCoreNeuroNerveAnalysis* ps,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_nerve_analysis_overview.html")),
      m_ps(ps)
{
    // The child tabs follow the order of the tests below, not the signal flow. A child that fails
    // its test keeps a null page pointer, and buildOverview then draws its block with a disabled
    // box.
    m_pTabs = new TovixTabWidget(this);
    const char* const pcLead = "GUI: Initializing algorithmic layout - Medical signal processing - Neuro - Nerve analysis - ";
    // Joins the common lead and the part, so a message ends for example in "Nerve analysis -
    // Averaging...".
    auto progress = [pcLead](const char* pcPart) {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "%s%s", pcLead, pcPart);
    };
    if (ps->bNeuroFilterbank && ps->psFilterbank != nullptr)
    {
        progress("Filterbank...");
        m_pFilterbank = new TabAlgoStructureTovixNerveAnalysisFilterbank(ps->psFilterbank, this, nullptr);
        m_pTabs->addTab(m_pFilterbank, tr("Analysis filterbank"));
    }
    if (ps->bNeuroAverage && ps->psAveraging != nullptr)
    {
        progress("Averaging...");
        m_pAveraging = new TabAlgoStructureTovixAnalysisAveraging(ps->psAveraging, this, nullptr);
        m_pTabs->addTab(m_pAveraging, tr("Averaging"));
    }
    if (ps->bNeuroNerveconsp && ps->psNerveconductionspeed != nullptr)
    {
        progress("Nerve con. speed...");
        m_pSpeed = new TabAlgoStructureTovixAnalysisNervconductionspeed(ps->psNerveconductionspeed, this, nullptr);
        m_pTabs->addTab(m_pSpeed, tr("Nerve conduction speed"));
    }
    if (ps->bNeuroNerveloca && ps->psLocalization != nullptr)
    {
        progress("Nerve loca...");
        m_pLocalization = new TabAlgoStructureTovixAnalysisNervlocalization(ps->psLocalization, this, nullptr);
        m_pTabs->addTab(m_pLocalization, tr("Nerve localization"));
    }
    if (ps->bNeuroPrepro && ps->psPreprocessing != nullptr)
    {
        progress("Preprocessing...");
        m_pPrepro = new TabAlgoStructureTovixAnalysisPreprocessing(ps->psPreprocessing, this, nullptr);
        m_pTabs->addTab(m_pPrepro, tr("Preprocessing"));
    }
    // A third test is needed because the page is built from the trigger generator nested in the
    // signal generation. The outer pointer must be tested first: && stops at the first false
    // operand and so prevents a null dereference.
    if (ps->bNeuroSiggen && ps->psSignalgeneration != nullptr &&
        ps->psSignalgeneration->psTriggerGenerator != nullptr)
    {
        progress("Signal generation...");
        m_pSiggen =
            new TabAlgoStructureTovixCommonSiggenTriggen(ps->psSignalgeneration->psTriggerGenerator, this, nullptr);
        m_pTabs->addTab(m_pSiggen, tr("Signal generation"));
    }
    // Created without a condition, so the diagram can link to it in every configuration. It gets
    // the whole struct and tests the children itself on each tick.
    m_pOutput = new TabAlgoStructureTovixAnalysisOverview(ps, this, nullptr);
    m_pTabs->addTab(m_pOutput, tr("Output overview"));
    // Must follow the creation of the last page, since it passes the page pointers on to block().
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Draws the signal flow from the inputs at the left to the outputs at the right and leaves the
// result in m_pOverview. Inserting it as a tab is left to the constructor.
void TabAlgoStructureTovixNerveAnalysis::buildOverview()
{
    tTovixAlgCoreNeuroNerveAnalysis* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(
        4, 9, m_pTabs, QStringLiteral("qrc:/res/gui_pc_nerve_analysis_overview.html"), this, nullptr);
    o->setNarrowWidthThreshold(kNarrowThreshold);
    m_pOverview = o;
    // Rows: 0 microphones, 2 ENG, 4 MNG, 8 trigger; columns 0 .. 7 in pairs
    // of block and "On" box.
    labels(o, tr("Microphone"), tr("Mic"), tr("signals"), tr("sig."), -1, 0.5);
    labels(o, tr("ENG input"), tr("ENG"), tr("signals"), tr("sig."), -1, 2.5);
    labels(o, tr("MNG input"), tr("MNG"), tr("signals"), tr("sig."), -1, 4.5);
    arrow(o, -1, 0.5, 0, 0.5);
    arrow(o, -1, 2.5, 0, 2.5);
    arrow(o, -1, 4.5, 0, 4.5);
    // bConsulted is false here, so the box stays disabled even when page and struct exist. The
    // localization below is drawn the same way.
    block(o, tr("Analysis\nfilterbank"), tr("Ana.\nfilterb."), m_pFilterbank,
          ps->psFilterbank != nullptr ? &ps->psFilterbank->bActive : nullptr, false, 0, 0, 1, 1);
    block(o, tr("Pre-\nprocessing"), tr("Pre-\nproc."), m_pPrepro,
          ps->psPreprocessing != nullptr ? &ps->psPreprocessing->bActive : nullptr, true, 0, 2, 1, 3);
    // The box switches bActive of the signal generation as a whole, while the page behind the
    // block belongs to the trigger generator inside it.
    block(o, tr("Trigger sig.\ngenerator"), tr("Trig. sig.\ngen."), m_pSiggen,
          ps->psSignalgeneration != nullptr ? &ps->psSignalgeneration->bActive : nullptr, true, 0, 8, 1, 1);
    arrow(o, 1, 2.5, 2, 2.5);
    arrow(o, 1, 4.5, 2, 4.5);
    // The pulses go to the medical outputs and, as trigger, to the averaging.
    arrow(o, 1, 8.5, 8, 8.5);
    // Runs from (2.5, 8.5) on the pulse line to (2.5, 5), the lower edge of the averaging block,
    // which starts at row 2 and is 3 high. If that block moves, this connector has to move with
    // it.
    o->addConnector(1, 8, 2.5, 8.5, 0, 0, 2.5, 5, 0, 0, true);
    block(o, tr("Averaging"), tr("Avr."), m_pAveraging,
          ps->psAveraging != nullptr ? &ps->psAveraging->bActive : nullptr, true, 2, 2, 1, 3);
    arrow(o, 3, 2.5, 4, 2.5);
    arrow(o, 3, 4.5, 4, 4.5);
    // The audio generator has no page and no byte.
    block(o, tr("Audio signal\ngenerator"), tr("Audio sig.\ngen."), nullptr, nullptr, false, 4, 0, 1, 1);
    block(o, tr("Nerve\nconduction\nspeed\nestimation"), tr("Nerve\ncond.\nspeed\nest."), m_pSpeed,
          ps->psNerveconductionspeed != nullptr ? &ps->psNerveconductionspeed->bActive : nullptr, true, 4, 2, 1, 3);
    block(o, tr("Nerve\nlocalization"), tr("Nerve\nloc."), m_pLocalization,
          ps->psLocalization != nullptr ? &ps->psLocalization->bActive : nullptr, false, 4, 6, 1, 1);
    arrow(o, 5, 2.5, 6, 2.5);
    // Added without block(), since the output page has no flag to switch. The page exists in every
    // case, hence the fixed true.
    o->addPushButton(o, tr("Output \noverview"), tr("Overview"), true, m_pOutput, 6, 2, 0, 0, 1, 1);
    // Passes above the speed and output blocks, which start at row 2, and ends at the "Lsp.
    // output" label at x 8.
    arrow(o, 5, 0.5, 8, 0.5);
    labels(o, tr("Lsp. output"), tr("Lsp. out."), tr("signals"), tr("sig."), 8, 0.5);
    labels(o, tr("Med. output"), tr("Med.out."), tr("signals"), tr("sig."), 8, 8.5);
    // The same closing updates as in finishDiagram, again after the last connector.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
