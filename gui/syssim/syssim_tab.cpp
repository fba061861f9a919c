/*
 * Shows the system simulation as a row of tabs, one for each module pointer that is set, behind a
 * block diagram whose blocks refer to those same pages. Building can be put off from construction
 * to the first resize, so the refresh and processing entry points must work before any page
 * exists: a refresh is then dropped, while the processing state is kept in m_bProcessing and
 * applied at the end of building. Child pages may come from registered factories and are held as
 * plain widgets, so calls to them go through the Qt meta-object by name.
 */
#include "gui/syssim/syssim_tab.h"

#include <QMetaObject>
#include <QResizeEvent>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/syssim/syssim.h"
#include "gui/syssim/acoustic_tab.h"
#include "gui/syssim/medical_tabs.h"
#include "gui/common/equalizer_fir.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/sigsel.h"
#include "gui/common/wavreader.h"
#include "gui/syssim/overview_blocks.h"
#include "gui/syssim/sonar/sonar_tab.h"

namespace
{

// Returns the slot by reference, so the same function serves for setting and for looking up. The
// index is not checked here; callers pass a value below ChildCount.
TabAlgstructSyssim::ChildFactory& childFactory(int eChild)
{
    // Being local to the function, the array is constructed on the first call, so a factory can be
    // installed even from a static initializer in another source file.
    static TabAlgstructSyssim::ChildFactory s_factories[TabAlgstructSyssim::ChildCount];
    return s_factories[eChild];
}

// Calls the slot when the page has it.
void callIfOffered(QWidget* pPage, const char* pcSignature, const char* pcName)
{
    // A factory may supply a page without these slots. Asking the meta-object first skips such a
    // page quietly, where invokeMethod alone would log a warning. pcSignature needs the parameter
    // list, as in "startProcessing()", while pcName is the bare name. The direct connection means
    // the slot has finished when this returns.
    if (pPage != nullptr && pPage->metaObject()->indexOfMethod(pcSignature) >= 0)
        QMetaObject::invokeMethod(pPage, pcName, Qt::DirectConnection);
}

const int kArrowRight = 6;
const int kArrowUp = 0;
const int kNoHead = 8;
const int kTop = Qt::AlignTop | Qt::AlignLeft;
const int kBottom = Qt::AlignBottom | Qt::AlignLeft;
const int kTopRight = Qt::AlignTop | Qt::AlignRight;
const int kBottomRight = Qt::AlignBottom | Qt::AlignRight;

}  // namespace

// Affects only pages built later, because buildTabs looks up the slot while it creates the child;
// with deferred building that can be well after the tab was constructed. An empty function brings
// back the built-in page.
void TabAlgstructSyssim::setChildFactory(Child eChild, ChildFactory factory)
{
    if (eChild >= 0 && eChild < ChildCount)
        childFactory(eChild) = std::move(factory);
}

TabAlgstructSyssim::TabAlgstructSyssim(tTovixAlgCoreSyssim* psSyssim, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_overview.html")),
      m_psSyssim(psSyssim)
{
    // With deferral the widget stays empty until its first resize event, and the page pointers
    // stay unset until then.
    if (!tovixGuiLayout.deferPageBuilding())
        buildTabs();
}

void TabAlgstructSyssim::resizeEvent(QResizeEvent* pEvent)
{
    TovixWidget::resizeEvent(pEvent);
    // Later resizes find m_bBuilt set and build nothing, so the pages are created once.
    if (!m_bBuilt)
        buildTabs();
}

// Creates the pages in tab order, then the overview, which needs the finished page pointers. A
// module whose pointer is null gets no tab, and its page member stays null.
void TabAlgstructSyssim::buildTabs()
{
    // Set before any child widget is made, so that a resize event delivered during building cannot
    // start a second build.
    m_bBuilt = true;
    tTovixAlgCoreSyssim* ps = m_psSyssim;
    m_pTabs = new TovixTabWidget(this);
    // Returns null without adding a tab when the selection does not exist; the overview then
    // receives that null as the page of its block.
    auto sigsel = [&](tTovixAlgCoreCommonSigsel* psSel, const QString& title, const QStringList& groups,
                      const QStringList& inputs, const QStringList& labels) -> TabAlgoStructureTovixCommonSigsel* {
        if (psSel == nullptr)
            return nullptr;
        TabAlgoStructureTovixCommonSigsel* p = new TabAlgoStructureTovixCommonSigsel(this, this, psSel, groups, inputs,
                                                                                      labels);
        m_pTabs->addTab(p, title);
        return p;
    };
    // The module travels as void* and is cast back according to eChild, so the identifier and the
    // pointer must belong together: ChildSimMic and ChildSimHp take an acoustic simulation,
    // ChildSimSonar a sonar one, ChildSimMedical a medical one. Any other pairing would compile
    // and misread the struct.
    auto child = [&](Child eChild, void* pvModule, const QString& title) {
        if (pvModule == nullptr)
            return;
        // An installed factory goes first. If it returns null, the built-in page is used just as
        // if no factory were installed, so a factory can decline a module.
        QWidget* p = childFactory(eChild) ? childFactory(eChild)(pvModule, this) : nullptr;
        if (p == nullptr && (eChild == ChildSimMic || eChild == ChildSimHp))
            p = new TabAlgstructSyssimAcoustic(static_cast<tTovixAlgCoreSyssimAcoustic*>(pvModule), this, this);
        if (p == nullptr && eChild == ChildSimSonar)
            p = new TabAlgstructSyssimSonar(static_cast<tTovixAlgCoreSyssimSonar*>(pvModule), this, this);
        if (p == nullptr && eChild == ChildSimMedical)
            p = new TabAlgstructSyssimMedical(static_cast<tTovixAlgCoreSyssimMedical*>(pvModule), this, this);
        if (p == nullptr)
            p = new TovixWidget(this, this, QString());
        m_apChildren[eChild] = p;
        m_pTabs->addTab(p, title);
    };

    m_pSigselStdAuxLspIn = sigsel(ps->psSigselStdAuxLspIn, tr("Sigsel lsp"), {tr("Loudspeaker input signals")},
                                  {tr("Std. loudspeaker signal"), tr("Aux. loudspeaker signal")},
                                  {tr("Internal loudspeaker signal")});
    m_pSigselExtLspIn = sigsel(ps->psSigselExtLspIn, tr("Sigsel act ext."), {tr("External actuator input signals")},
                               {tr("External actuator signal")}, {tr("Internal loudspeaker signal")});
    if (ps->psWavreaderLocSource != nullptr)
    {
        m_pWavreader = new TabAlgoStructureTovixCommonWavreader(
            ps->psWavreaderLocSource, tr("Local source"), this, this,
            QStringLiteral("qrc:/res/gui_pc_common_wavreader.html"), 0);
        m_pTabs->addTab(m_pWavreader, tr("Local source"));
    }
    if (ps->psEqualizerLocSource != nullptr)
    {
        m_pEqualizer = new TabAlgstructCommonEqualizerFir(ps->psEqualizerLocSource, this, this,
                                                          QStringLiteral("qrc:/res/gui_pc_common_equalizer_fir.html"));
        m_pTabs->addTab(m_pEqualizer, tr("Local source EQ"));
    }
    child(ChildSimMic, ps->psSimMic, tr("Simulation mic."));
    child(ChildSimHp, ps->psSimHp, tr("Simulation headph."));
    m_pSigselMicOut = sigsel(ps->psSigselMicOut, tr("Sigsel mic."),
                             {tr("Standard microphone output signals"), tr("Aux. microphone output signals"),
                              tr("External microphone output signals")},
                             {tr("Internal microphone signal")},
                             {tr("Standard microphone"), tr("Aux. microphone"), tr("Ext. microphone")});
    m_pSigselHpOut = sigsel(ps->psSigselHpOut, tr("Sigsel headph."), {tr("Headphone output signals")},
                            {tr("Internal headphone signal")}, {tr("Headphone output")});
    m_pSigselMedOut = sigsel(ps->psSigselMedOut, tr("Sigsel med. out."), {tr("Medical output signals")},
                             {tr("Medical output")}, {tr("Internal medical output")});
    m_pSigselMedIn = sigsel(ps->psSigselMedIn, tr("Sigsel med. in."), {tr("Medical input signals")},
                            {tr("Medical input")}, {tr("Internal medical input")});
    if (ps->psSrcMedical != nullptr)
    {
        m_pSrcMedical = new TabAlgoStructureTovixSampleRateConversion(ps->psSrcMedical, this, this);
        m_pTabs->addTab(m_pSrcMedical, tr("SRC med."));
    }
    child(ChildSimMedical, ps->psSimMedical, tr("Simulation med."));
    m_pSigselProjOut = sigsel(ps->psSigselProjOut, tr("Sigsel Projector"), {tr("Syssim. projector input signals")},
                              {tr("Projector signals"), tr("Ext. actuator input")},
                              {tr("Syssim. projector input signals")});
    m_pSigselHydIn = sigsel(ps->psSigselHydIn, tr("Sigsel hydroph."), {tr("Hydrophone signals"), tr("Ext. sensor output")},
                            {tr("Syssim. hydrophone output signals")},
                            {tr("Hydrophone signals"), tr("Ext. sensor output")});
    if (ps->psSrcSonar != nullptr)
    {
        m_pSrcSonar = new TabAlgoStructureTovixSampleRateConversion(ps->psSrcSonar, this, this);
        m_pTabs->addTab(m_pSrcSonar, tr("SRC sonar"));
    }
    child(ChildSimSonar, ps->psSimSonar, tr("Simulation sonar"));

    buildOverview();
    // Built last but placed at index 0, which moves the other tabs up by one; it is then selected
    // explicitly so that it is the page shown at the start.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
    // Catches up when processing began before the pages existed: the earlier call could only
    // record the flag, so it is repeated now that there are pages to inform.
    if (m_bProcessing)
        startProcessing();
}

// Draws on a grid where a block is one unit wide and h units high, with its upper left corner at
// x, y. The microphone simulation at 4, 0 with height 3 thus spans rows 0 to 3, and its output
// arrow leaves at x = 5, y = 1.5, the middle of its right edge. Moving a block means moving its
// connectors and labels too.
void TabAlgstructSyssim::buildOverview()
{
    tTovixAlgCoreSyssim* ps = m_psSyssim;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 7, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // Room for the longest input label ("Ext. actuator input") at the
    // narrow width.
    o->setHorizontalMarginFraction(0.15);
    // A block and its "On" box one unit to the right, bound to the flag
    // (disabled without one).
    auto block = [o](const QString& wide, const QString& narrow, bool bEnabled, QWidget* pPage, double x, double y,
                     double h, T_BOOL* pbFlag) { addSyssimBlock(o, wide, narrow, bEnabled, pPage, x, y, h, pbFlag); };
    tTovixAlgCoreCommonSampleratecon* psMed = ps->psSrcMedical;
    tTovixAlgCoreCommonSampleratecon* psSon = ps->psSrcSonar;
    const QString sel = tr("Signal\nselection");
    const QString src = tr("Sample rate\nconversion");
    const QString srcNarrow = tr("Sample.\nrate co.");

    block(sel, sel, ps->bSigselStdAuxLspInEnabled, m_pSigselStdAuxLspIn, 0, 0, 3, syssimSwitchOf(ps->psSigselStdAuxLspIn));
    block(sel, sel, ps->bSigselExtLspInEnabled, m_pSigselExtLspIn, 0, 4, 1, syssimSwitchOf(ps->psSigselExtLspIn));
    block(tr("Acoustic\nsimulation\nof\nmicrophones"), tr("Acoustic\nsimulation\nof\nmics."), ps->bSimMicEnabled,
          m_apChildren[ChildSimMic], 4, 0, 3, syssimSwitchOf(ps->psSimMic));
    block(sel, sel, ps->bSigselMicOutEnabled, m_pSigselMicOut, 8, 0, 5, syssimSwitchOf(ps->psSigselMicOut));
    block(tr("Local\nsource"), tr("Local\nsource"), ps->bLocalSourceEnabled, m_pWavreader, 0, 6, 1,
          syssimSwitchOf(ps->psWavreaderLocSource));
    block(tr("Equalizer"), tr("Equalizer"), ps->bLocalSourceEqEnabled, m_pEqualizer, 2, 6, 1,
          syssimSwitchOf(ps->psEqualizerLocSource));
    block(tr("Acoustic\nsimulation\nof\nheadphones"), tr("Acoustic\nsimulation\nof\nheadphones"), ps->bSimHpEnabled,
          m_apChildren[ChildSimHp], 4, 4, 3, syssimSwitchOf(ps->psSimHp));
    block(sel, sel, ps->bSigselHpOutEnabled, m_pSigselHpOut, 8, 6, 1, syssimSwitchOf(ps->psSigselHpOut));
    block(sel, sel, ps->bSigselMedOutEnabled, m_pSigselMedOut, 0, 8, 1, syssimSwitchOf(ps->psSigselMedOut));
    // Each rate converter appears as two blocks sharing one page, one for each direction:
    // bActiveDown on the way into the simulation and bActiveUp on the way back. The null test
    // keeps the flag address from being taken through a missing converter.
    block(src, srcNarrow, ps->bSrcMedicalEnabled, m_pSrcMedical, 2, 8, 1,
          psMed != nullptr ? &psMed->bActiveDown : nullptr);
    block(tr("Medical\nsys. sim."), tr("Medical\nsys. sim."), ps->bSimMedicalEnabled, m_apChildren[ChildSimMedical], 4,
          8, 1, syssimSwitchOf(ps->psSimMedical));
    block(src, srcNarrow, ps->bSrcMedicalEnabled, m_pSrcMedical, 6, 8, 1,
          psMed != nullptr ? &psMed->bActiveUp : nullptr);
    block(sel, sel, ps->bSigselMedInEnabled, m_pSigselMedIn, 8, 8, 1, syssimSwitchOf(ps->psSigselMedIn));
    block(sel, sel, ps->bSigselProjOutEnabled, m_pSigselProjOut, 0, 10, 3, syssimSwitchOf(ps->psSigselProjOut));
    block(src, srcNarrow, ps->bSrcSonarEnabled, m_pSrcSonar, 2, 10, 1,
          psSon != nullptr ? &psSon->bActiveDown : nullptr);
    block(tr("Sonar\nsys. sim."), tr("Sonar\nsys. sim."), ps->bSimSonarEnabled, m_apChildren[ChildSimSonar], 4, 10,
          1, syssimSwitchOf(ps->psSimSonar));
    // The passthrough has no module and no page; its one flag both enables the block and is what
    // the "On" box changes. The test is made once, at building: a flag that is set then stays
    // bound after the user clears it, whereas one that is clear then gives a disabled box.
    block(tr("Direct\npassthrough"), tr("Pass-\nthrough"), ps->bSonarPassthroughEnabled, nullptr, 4, 12, 1,
          ps->bSonarPassthroughEnabled ? &ps->bSonarPassthroughEnabled : nullptr);
    block(src, srcNarrow, ps->bSrcSonarEnabled, m_pSrcSonar, 6, 10, 1,
          psSon != nullptr ? &psSon->bActiveUp : nullptr);
    block(sel, sel, ps->bSigselHydInEnabled, m_pSigselHydIn, 8, 10, 3, syssimSwitchOf(ps->psSigselHydIn));

    // Labels: left at column -1, right at column 10 (right-aligned, 20 % of
    // a cell to the left); the first line on top, the second at the bottom.
    auto left = [&](double y, const QString& wide, const QString& narrow, const QString& second) {
        o->addLabel(wide, narrow, kTop, -1, y, 0, 0);
        o->addLabel(second, second, kBottom, -1, y, 0, 0);
    };
    // iFirstUp is given as a distance upwards and negated for the label offset, so 12 becomes -12.
    // It moves only the first line; the second stays in place.
    auto right = [&](double y, const QString& wide, const QString& narrow, const QString& second, int iFirstUp = 0) {
        o->addLabel(wide, narrow, kTopRight, 10, y, -20, -iFirstUp);
        o->addLabel(second, second, kBottomRight, 10, y, -20, 0);
    };
    const QString qSignals = tr("signals");
    left(0.5, tr("Std. loudspeaker"), tr("Std. lsp."), qSignals);
    right(0.5, tr("Std. microphone"), tr("Std. mic."), qSignals);
    left(2.5, tr("Aux. loudspeaker"), tr("Aux. lsp."), qSignals);
    right(2.5, tr("Aux. microphone"), tr("Aux. mic."), qSignals);
    left(4.5, tr("Ext. actuator input"), tr("Lsp. input"), qSignals);
    // The summation node of the hydrophone selection's second output sits
    // on this line half-way to the margin; the first line of the label is
    // raised above the node (22 pixels high) so that its text is not cut
    // short where the node begins.
    right(4.5, tr("Ext. sensor output"), tr("Sens. output"), qSignals, 12);
    right(6.5, tr("Headphone"), tr("Headph."), qSignals);
    left(8.5, tr("Medical"), tr("Medical"), tr("outputs"));
    right(8.5, tr("Medical"), tr("Medical"), tr("sensors"));
    left(12.5, tr("Projector"), tr("Projector"), qSignals);
    right(12.5, tr("Hydrophone"), tr("Hydrophone"), qSignals);

    // The first argument of addConnector is 0 for the horizontal connectors and 1 for the vertical
    // ones. xo1 and xo2 shift the two ends sideways from their grid positions.
    auto arrow = [&](double x1, double y1, double x2, double y2, int xo1 = 0, int xo2 = 0) {
        o->addConnector(0, kArrowRight, x1, y1, xo1, 0, x2, y2, xo2, 0, true);
    };
    auto line = [&](double x1, double y1, double x2, double y2, int xo1 = 0, int xo2 = 0) {
        o->addConnector(0, kNoHead, x1, y1, xo1, 0, x2, y2, xo2, 0, true);
    };
    // Both ends get the same x and the same offset, which keeps the line upright. It runs from y1
    // to y2, so for an upward arrow y1 is the larger value.
    auto vertical = [&](int iKind, double x, double y1, double y2, int xo) {
        o->addConnector(1, iKind, x, y1, xo, 0, x, y2, xo, 0, true);
    };
    arrow(-1, 0.5, 0, 0.5);
    arrow(-1, 2.5, 0, 2.5);
    arrow(-1, 4.5, 0, 4.5);
    arrow(1, 0.5, 4, 0.5);
    // External loudspeaker signals added to the loudspeaker line.
    line(1, 4.5, 2.5, 4.5, 0, -10);
    // The offset of -10 matches the end of the horizontal line before it; with different offsets
    // the corner would come apart.
    vertical(kArrowUp, 2.5, 4.5, 0.5, -10);
    // The loudspeaker line branched into the headphone simulation.
    vertical(kNoHead, 3.6, 0.5, 4.5, 10);
    // Starts where the branch ends, at 3.6 with offset 10, and returns to offset 0 at the block
    // edge.
    arrow(3.6, 4.5, 4, 4.5, 10, 0);
    arrow(5, 1.5, 8, 1.5);
    arrow(9, 0.5, 10, 0.5);
    arrow(9, 2.5, 10, 2.5);
    arrow(9, 4.5, 10, 4.5);
    arrow(1, 6.5, 2, 6.5);
    arrow(3, 6.5, 4, 6.5);
    // The local source branched into the microphone simulation.
    vertical(kNoHead, 3.5, 2.5, 6.5, 0);
    arrow(3.5, 2.5, 4, 2.5);
    arrow(5, 6.5, 8, 6.5);
    arrow(9, 6.5, 10, 6.5);
    // Each x is the right edge of a block, or the left margin, and the arrow spans the gap to the
    // next column: -1 to 0, 1 to 2, and so on up to 9 to 10.
    for (double x : {-1.0, 1.0, 3.0, 5.0, 7.0, 9.0})
        arrow(x, 8.5, x + 1, 8.5);
    arrow(-1, 12.5, 0, 12.5);
    // The external actuator input also into the projector selection.
    vertical(kNoHead, -0.5, 4.5, 10.5, 0);
    arrow(-0.5, 10.5, 0, 10.5);
    for (double x : {1.0, 3.0, 5.0, 7.0})
        arrow(x, 10.5, x + 1, 10.5);
    // The converters are only one unit high at row 10, so the line at 12.5 runs below them,
    // straight from the projector selection to the passthrough.
    arrow(1, 12.5, 4, 12.5);
    arrow(5, 12.5, 8, 12.5);
    arrow(9, 12.5, 10, 12.5);
    // The hydrophone selection's second output into the sensor output line.
    line(9, 10.5, 9.5, 10.5);
    vertical(kArrowUp, 9.5, 10.5, 4.5, 0);
    // Both updates follow the last connector, so that they cover the complete drawing.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgstructSyssim::handleUpdateRequest(const QString& qPath)
{
    // Nothing to refresh yet, and m_pOverview is not set before buildTabs has run.
    if (!m_bBuilt)
        return;
    m_pOverview->updateWidgets();
    // The first section of the path picks the receiver and the remainder is handed on to it. A
    // path starting with "SimHp" reaches only the headphone page, besides the overview, which is
    // updated for every request; an empty path reaches the wav reader and all children.
    const QString first = firstNameSection(qPath);
    const QString rest = remainingNameSections(qPath);
    const bool bAll = first.isEmpty();
    if (m_pWavreader != nullptr && (bAll || first == QLatin1String("WavreaderLocSource")))
        m_pWavreader->handleUpdateRequest(rest);
    // Indexed by Child, so the order must follow the enumerators. A new child needs its key here
    // as well, since an entry left out would be a null pointer in the comparison below.
    const char* const apcKeys[ChildCount] = {"SimMic", "SimHp", "SimMedical", "SonarSim"};
    for (int c = 0; c < ChildCount; ++c)
        if (m_apChildren[c] != nullptr && (bAll || first == QLatin1String(apcKeys[c])) &&
            m_apChildren[c]->metaObject()->indexOfMethod("handleUpdateRequest(QString)") >= 0)
            QMetaObject::invokeMethod(m_apChildren[c], "handleUpdateRequest", Qt::DirectConnection,
                                      Q_ARG(QString, rest));
}

void TabAlgstructSyssim::startProcessing()
{
    // Recorded even when nothing is built yet, because buildTabs reads it at its end.
    m_bProcessing = true;
    if (m_pWavreader != nullptr)
        m_pWavreader->disableFileSelection();
    // Entries are null for modules that do not exist or pages not yet built; callIfOffered skips
    // them.
    for (QWidget* p : {m_apChildren[ChildSimMic], m_apChildren[ChildSimHp], m_apChildren[ChildSimSonar]})
        callIfOffered(p, "startProcessing()", "startProcessing");
}

void TabAlgstructSyssim::stopProcessing()
{
    // Cleared first of all, so that pages built after a stop do not start in the processing state.
    m_bProcessing = false;
    if (m_pWavreader != nullptr)
        m_pWavreader->enableFileSelection();
    for (QWidget* p : {m_apChildren[ChildSimMic], m_apChildren[ChildSimHp], m_apChildren[ChildSimSonar]})
        callIfOffered(p, "stopProcessing()", "stopProcessing");
}
