/*
 * Builds the channel page's tabs and block diagram and refreshes the ray trace plots while
 * processing runs. The constructor makes the convolution and tracer pages first, because the
 * diagram's blocks are given those pages, and then puts the diagram in front. Afterwards
 * startProcessing and stopProcessing lock or free the tracer controls and switch the timer, whose
 * timeouts call updateRayTraces. That slot and the four wall slots share one filter,
 * forPlottingTracers, which reads the plot switches afresh on each call.
 */
#include "gui/syssim/sonar/sonar_chan_tab.h"

#include <QTimer>

#include "app/widgets/overview_page.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "gui/common/conv_matrix.h"
#include "gui/syssim/overview_blocks.h"
#include "gui/syssim/sonar/sonar_ray_tracing_tab.h"

namespace
{

const int kChanArrowRight = 6;
const int kChanArrowUp = 0;
const int kChanNoHead = 8;
const int kChanRefreshMs = 100;

}  // namespace

TabAlgstructSyssimSonarChanFreqResp::TabAlgstructSyssimSonarChanFreqResp(
    tTovixAlgCoreSyssimSonarChannelSim* psChannelSim, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_overview.html")),
      m_ps(psChannelSim)
{
    m_pTabs = new TovixTabWidget(this);
    tTovixAlgCoreSyssimSonarChannelSim* ps = m_ps;
    m_pConv = new TabAlgstructCommonConvOlsMatrix(ps->psConv, this, nullptr);
    m_pTabs->addTab(m_pConv, tr("Main convolution"));
    // The index used here also selects the diagram's rows and the tracers in forPlottingTracers,
    // so all these arrays must keep one order.
    const T_BOOL abEnabled[3] = {ps->bRayTracingTrTTEnabled, ps->bRayTracingTTREnabled, ps->bRayTracingTrTREnabled};
    tTovixAlgCoreSyssimSonarRayTracing* const apsTracers[3] = {ps->psRayTracTrTT, ps->psRayTracTTR, ps->psRayTracTrTR};
    const char* const apcTitles[3] = {"Ray tracing transmitter to target", "Ray tracing target to receiver",
                                      "Ray tracing transmitter to receiver"};
    for (int i = 0; i < 3; ++i)
        if (abEnabled[i] && apsTracers[i] != nullptr)
        {
            m_apRayTracing[i] = new TabAlgstructSyssimSonarChanFreqRespRayTracing(apsTracers[i], this, nullptr);
            m_pTabs->addTab(m_apRayTracing[i], tr(apcTitles[i]));
        }
    buildOverview();
    // The diagram is built last but belongs first, hence index 0. It is selected explicitly
    // because the convolution page was added earlier and would otherwise stay current.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &TabAlgstructSyssimSonarChanFreqResp::updateRayTraces);
    m_pTimer->setInterval(kChanRefreshMs);
    // Set last: until then startProcessing and stopProcessing return at once, without touching the
    // timer or the pages.
    m_bBuilt = true;
}

void TabAlgstructSyssimSonarChanFreqResp::buildOverview()
{
    tTovixAlgCoreSyssimSonarChannelSim* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    addSyssimBlock(o, tr("Main \nconvolution"), tr("Main \nconv."), true, m_pConv, 6, 0, 3,
                   ps->bActive && ps->psConv != nullptr ? &ps->psConv->bActive : nullptr);
    addSyssimBlock(o, tr("Convolution \ntarget\nto receiver"), tr("Conv. \ntar. \nto rec."), false, nullptr, 6, 8, 3,
                   nullptr);
    const char* const apcWide[3] = {"Ray tracing \nto target", "Ray tracing \nto receiver", "Ray tracing \ntrans. to rec."};
    const char* const apcNarrow[3] = {"Ray. trac. \nto tar.", "Ray. trac. \nto rec.", "Ray. trac. \ntrans. to rec."};
    tTovixAlgCoreSyssimSonarRayTracing* const apsTracers[3] = {ps->psRayTracTrTT, ps->psRayTracTTR, ps->psRayTracTrTR};
    // Rows 2, 4 and 6 for i = 0, 1 and 2, which leaves row 8 of the same column for the simple
    // model. A page exists only for a non-null tracer, so the test on the page also guards the
    // access to bActive.
    for (int i = 0; i < 3; ++i)
        addSyssimBlock(o, tr(apcWide[i]), tr(apcNarrow[i]), m_apRayTracing[i] != nullptr, m_apRayTracing[i], 2,
                       2 + 2 * i, 1, m_apRayTracing[i] != nullptr ? &apsTracers[i]->bActive : nullptr);
    o->addPushButton(o, tr("Simple \nmodel"), tr("Simple \nmodel"), ps->bSimpleChannelSimulationEnabled != 0, nullptr,
                     2, 8, 0, 0, 1, 1);
    o->addPushButton(o, tr("Channel \nresponse \ncalculation"), tr("Chan. resp. \ncalc."), true, nullptr, 4, 2, 0, 0, 1,
                     7);

    const int iTop = Qt::AlignTop | Qt::AlignLeft, iBottom = Qt::AlignBottom | Qt::AlignLeft;
    struct Place
    {
        const char *pcUpperWide, *pcUpperNarrow, *pcLowerWide, *pcLowerNarrow;
        double y;
    };
    const Place places[] = {{"Projector", "Proj.", "signals", "signals", 0.5},
                            {"Environmental", "Env.", "parameters", "params", 4.25},
                            {"System", "Sys.", "parameters", "params", 6.75},
                            {"Target", "Targ.", "signals", "signals", 10.5}};
    for (const Place& p : places)
    {
        o->addLabel(tr(p.pcUpperWide), tr(p.pcUpperNarrow), iTop, -1, p.y, 0, 0);
        o->addLabel(tr(p.pcLowerWide), tr(p.pcLowerNarrow), iBottom, -1, p.y, 0, 0);
    }
    o->addLabel(tr("Hydrophone"), tr("Hyd."), Qt::AlignTop | Qt::AlignRight, 10, 0.5, -20, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignRight, 10, 0.5, -20, 0);

    // The first number is 0 for a horizontal and 1 for a vertical line; the head and the two end
    // points as x, y follow. The vertical at x = 1 spreads the environmental parameters from y =
    // 4.25 to all four blocks of column 2, and the two at x = 1.5 do the same for the system
    // parameters entering at 6.75. On the right, the lower convolution's output runs to x = 8.5
    // and up to join the hydrophone signals at y = 0.5.
    const SyssimLine lines[] = {
        {0, kChanArrowRight, -1, 0.5, 6, 0.5},    {0, kChanArrowRight, 1, 2.25, 2, 2.25},
        {0, kChanNoHead, -1, 4.25, 1, 4.25},      {0, kChanArrowRight, 1, 4.25, 2, 4.25},
        {0, kChanArrowRight, 1, 8.25, 2, 8.25},   {1, kChanNoHead, 1, 2.25, 1, 8.25},
        {0, kChanArrowRight, 1, 6.25, 2, 6.25},   {0, kChanArrowRight, -1, 6.75, 2, 6.75},
        {0, kChanArrowRight, 1.5, 2.75, 2, 2.75}, {0, kChanArrowRight, 1.5, 4.75, 2, 4.75},
        {1, kChanNoHead, 1.5, 2.75, 1.5, 6.75},   {0, kChanArrowRight, 1.5, 8.75, 2, 8.75},
        {1, kChanNoHead, 1.5, 8.75, 1.5, 6.75},   {0, kChanArrowRight, -1, 10.5, 6, 10.5},
        {0, kChanArrowRight, 7, 0.5, 10, 0.5},    {0, kChanNoHead, 7, 8.5, 8.5, 8.5},
        {1, kChanArrowUp, 8.5, 8.5, 8.5, 0.5},    {0, kChanArrowRight, 3, 2.5, 4, 2.5},
        {0, kChanArrowRight, 3, 4.5, 4, 4.5},     {0, kChanArrowRight, 3, 6.5, 4, 6.5},
        {0, kChanArrowRight, 3, 8.5, 4, 8.5},     {0, kChanNoHead, 5, 4.5, 5.5, 4.5},
        {1, kChanNoHead, 5.5, 4.5, 5.5, 2.5},     {0, kChanArrowRight, 5.5, 2.5, 6, 2.5},
        {0, kChanArrowRight, 5, 8.5, 6, 8.5},
    };
    addSyssimLines(o, lines);
    o->updateConnectorGeometry();
}

template <typename F>
void TabAlgstructSyssimSonarChanFreqResp::forPlottingTracers(F f)
{
    tTovixAlgCoreSyssimSonarRayTracing* const apsTracers[3] = {m_ps->psRayTracTrTT, m_ps->psRayTracTTR,
                                                                m_ps->psRayTracTrTR};
    // The page test must come first: without a page the tracer pointer may be null, and the plot
    // switch is read through it.
    for (int i = 0; i < 3; ++i)
        if (m_apRayTracing[i] != nullptr && apsTracers[i]->bEnableRayTracesPlot)
            f(m_apRayTracing[i]);
}

void TabAlgstructSyssimSonarChanFreqResp::startProcessing()
{
    if (!m_bBuilt)
        return;
    for (int i : {1, 0, 2})
        if (m_apRayTracing[i] != nullptr)
            m_apRayTracing[i]->disableControls();
    // Starting a running QTimer restarts its interval, so a repeated call leaves it alone and the
    // next redraw is not put off.
    if (!m_pTimer->isActive())
        m_pTimer->start();
}

void TabAlgstructSyssimSonarChanFreqResp::stopProcessing()
{
    if (!m_bBuilt)
        return;
    for (int i : {1, 0, 2})
        if (m_apRayTracing[i] != nullptr)
            m_apRayTracing[i]->enableControls();
    if (m_pTimer->isActive())
        m_pTimer->stop();
}

// As for the other three walls, the style goes only to tracers that are plotting at the moment of
// the change.
void TabAlgstructSyssimSonarChanFreqResp::updateNorthWall(bool bEnabled)
{
    forPlottingTracers([bEnabled](TabAlgstructSyssimSonarChanFreqRespRayTracing* p) { p->setNorthWallStyle(bEnabled); });
}

void TabAlgstructSyssimSonarChanFreqResp::updateSouthWall(bool bEnabled)
{
    forPlottingTracers([bEnabled](TabAlgstructSyssimSonarChanFreqRespRayTracing* p) { p->setSouthWallStyle(bEnabled); });
}

void TabAlgstructSyssimSonarChanFreqResp::updateWestWall(bool bEnabled)
{
    forPlottingTracers([bEnabled](TabAlgstructSyssimSonarChanFreqRespRayTracing* p) { p->setWestWallStyle(bEnabled); });
}

void TabAlgstructSyssimSonarChanFreqResp::updateEastWall(bool bEnabled)
{
    forPlottingTracers([bEnabled](TabAlgstructSyssimSonarChanFreqRespRayTracing* p) { p->setEastWallStyle(bEnabled); });
}

// With every plot switched off this does nothing, so the timer can keep running and the redraws
// resume at the first timeout after a switch is turned on.
void TabAlgstructSyssimSonarChanFreqResp::updateRayTraces()
{
    forPlottingTracers([](TabAlgstructSyssimSonarChanFreqRespRayTracing* p) {
        p->updateRayTracesXy();
        p->updateRayTracesRz();
    });
}
