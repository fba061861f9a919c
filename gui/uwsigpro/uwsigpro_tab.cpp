/*
 * Builds the family's sub-tabs, draws the block diagram that leads to them, and passes refresh
 * requests and the start and stop of processing on to the sub-tabs concerned. The constructor sets
 * the order: first the module pages, then the diagram, whose table copies the page pointers, and
 * last the flag that lets the processing hooks through. A null page pointer stands for a module
 * without a page throughout. The communication factory is shared by the whole program and has to
 * be set before a tab is constructed.
 */
#include "gui/uwsigpro/uwsigpro_tab.h"

#include <QMetaObject>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/gps_tab.h"
#include "gui/uwsigpro/pelmaron_tab.h"
#include "gui/uwsigpro/sonar_tab.h"
#include "gui/uwsigpro/sonar_tab_support.h"
#include "gui/uwsigpro/uwsigpro_chain_tabs.h"

using namespace sonar_tab;

namespace
{

// A local static is created at the first call, so the setter works however early it is called.
// Until then the std::function is empty and tests as false.
TabAlgStructTovixUwsigpro::CommunicationFactory& uwsigproCommunicationFactory()
{
    static TabAlgStructTovixUwsigpro::CommunicationFactory s_factory;
    return s_factory;
}

// Calls a slot without arguments when the object has it.
void uwsigproCallHook(QObject* pTab, const char* pcSlot)
{
    // A communication without a tab arrives here as null and is passed over.
    if (pTab == nullptr)
        return;
    // indexOfMethod() looks for a full signature, invokeMethod() for the bare name:
    // "startProcessing" is looked up as "startProcessing()" and invoked as "startProcessing".
    const QByteArray qSignature = QByteArray(pcSlot) + "()";
    // The lookup first keeps Qt from printing a warning for a tab that lacks the slot. A plain
    // member function that is not declared as a slot or invokable is not found. The direct
    // connection runs the slot before this call returns.
    if (pTab->metaObject()->indexOfMethod(qSignature.constData()) >= 0)
        QMetaObject::invokeMethod(pTab, pcSlot, Qt::DirectConnection);
}

}  // namespace

// Replaces the factory set before. Tabs already constructed keep the communication tab they have,
// since the factory is asked in the constructor alone.
void TabAlgStructTovixUwsigpro::setCommunicationFactory(CommunicationFactory factory)
{
    uwsigproCommunicationFactory() = std::move(factory);
}

TabAlgStructTovixUwsigpro::TabAlgStructTovixUwsigpro(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_uwsigpro_overview.html")),
      psUwsigpro(ps)
{
    qTabWidget = new TovixTabWidget(this);
    TovixTabWidget* t = qTabWidget;
    // The struct pointer is tested along with the enable byte because buildOverview() reads
    // psPelmaron->bActive once this page exists. The GPS and sonar conditions below keep the same
    // rule for their structs; dropping a pointer test there would let the diagram read through
    // null.
    qTabPelmaron = addStagePage<TabAlgStructPelmaron>(ps->bPelmaronEnabled && ps->psPelmaron != nullptr, ps, this, t,
                                                      tr("Pelmaron"));
    qTabGps = addStagePage<TabAlgStructTovixUwsigproGps>(ps->bGpsEnabled && ps->psGps != nullptr, ps, this, t,
                                                         tr("GPS"));
    // Here just the selection bytes count; whether the chain itself is on is tested inside the
    // page. With the sonar off and one of these bytes set, the sub-tab is asked for but holds no
    // page.
    qTabSigSel = addStagePage<TabAlgStructTovixUwsigproSigSel>(
        ps->bSignalselInputTargetDetectEnabled || ps->bSignalselOutputTargetDetectEnabled, ps, this, t,
        tr("Signal selection"));
    qTabSigSelHyd = addStagePage<TabAlgStructTovixUwsigproSigSelHyd>(
        ps->bSignalselInputHydroTelephonyEnabled || ps->bSignalselOutputHydroTelephonyEnabled, ps, this, t,
        tr("Signal selection-hydrophon"));
    qTabSigSelMic = addStagePage<TabAlgStructTovixUwsigproSigSelMic>(
        ps->bSignalselInputMicTelephonyEnabled || ps->bSignalselOutputMicTelephonyEnabled, ps, this, t,
        tr("Signal selection-microphon"));
    // One byte covers the conversion at the input and at the output, which is why both conversion
    // blocks of a chain in the diagram lead to the same page.
    qTabSrc = addStagePage<TabAlgStructTovixUwsigproSrc>(ps->bSamplerateconInputOutputTargetDetectEnabled != 0, ps,
                                                         this, t, tr("Sample rate conversion"));
    qTabSrcHyd = addStagePage<TabAlgStructTovixUwsigproSrcHyd>(ps->bSamplerateconInputOutputHydroTelephonyEnabled != 0,
                                                               ps, this, t, tr("Sample rate conversion-hydrophon"));
    qTabSrcMic = addStagePage<TabAlgStructTovixUwsigproSrcMic>(ps->bSamplerateconInputOutputMicTelephonyEnabled != 0,
                                                               ps, this, t, tr("Sample rate conversion-microphon"));
    qTabSonar = addStagePage<TabAlgStructTovixSonar>(ps->bSonarEnabled && ps->psSonar != nullptr, ps, this, t,
                                                     tr("SONAR"));
    // Calling an empty std::function would throw, so the factory is tested before it is used.
    if (uwsigproSpeechCommOn(ps) && uwsigproCommunicationFactory())
    {
        // The factory may still return null; then no tab is added, and the diagram shows the block
        // without a page.
        qTabUnderwaterCommunication = uwsigproCommunicationFactory()(ps, this);
        if (qTabUnderwaterCommunication != nullptr)
            qTabWidget->addTab(qTabUnderwaterCommunication, tr("Underwater communication"));
    }
    // Must follow the last page: the diagram's table takes the pointers as they are now, and a
    // page made later would appear there as absent.
    buildOverview();
    // The diagram goes in front of the module pages although it is made last. It is then selected
    // explicitly, because inserting a page before others does not bring it to the front.
    qTabWidget->insertTab(0, qOverview, tr("Main"));
    qTabWidget->setCurrentWidget(qOverview);
    // Set last, so that startProcessing() and stopProcessing() do nothing on a tab that is still
    // being built.
    bConstructed = true;
}

void TabAlgStructTovixUwsigpro::buildOverview()
{
    tTovixAlgCoreUwsigpro* ps = psUwsigpro;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, qTabWidget, QString(), this, nullptr);
    qOverview = o;
    // Each block with its "On" box one unit to its right: the box shows the
    // module's own active byte, or the family's for the chains' blocks.
    T_BOOL* pbFamily = &ps->bActive;
    // A module's active byte is reached only behind the test of its page, so pbActive is null
    // exactly when pPage is. A block is one unit wide and h high: SONAR at x 4, y 0 with h 5 spans
    // rows 0 to 5 and so takes the lines ending at y 0.5, 2.5 and 4.5. The chains' blocks share
    // the family's byte, so none of their boxes switches a single chain.
    const struct
    {
        const char* pcWide;
        const char* pcNarrow;
        QWidget* pPage;
        T_BOOL* pbActive;
        double x, y, h, xBox, yBox;
    } aBlocks[] = {
        {"GPS", "GPS", qTabGps, qTabGps != nullptr ? &ps->psGps->bActive : nullptr, 0, 0, 1, 1, 0},
        {"Pelmaron", "Pel.", qTabPelmaron, qTabPelmaron != nullptr ? &ps->psPelmaron->bActive : nullptr, 0, 2, 1, 1,
         2},
        {"Signal\nselection", "Signal\nselection", qTabSigSel, qTabSigSel != nullptr ? pbFamily : nullptr, 0, 4, 1, 1,
         4},
        {"Sample rate\nconversion", "Sample rate\nconversion", qTabSrc, qTabSrc != nullptr ? pbFamily : nullptr, 2, 4,
         1, 3, 4},
        {"SONAR", "SONAR", qTabSonar, qTabSonar != nullptr ? &ps->psSonar->bActive : nullptr, 4, 0, 5, 5, 2},
        {"Sample rate\nconversion", "Sample rate\nconversion", qTabSrc, qTabSrc != nullptr ? pbFamily : nullptr, 6, 2,
         1, 7, 2},
        {"Signal\nselection", "Signal\nselection", qTabSigSel, qTabSigSel != nullptr ? pbFamily : nullptr, 8, 2, 1, 9,
         2},
        {"Signal\nselection", "Signal\nselection", qTabSigSelHyd, qTabSigSelHyd != nullptr ? pbFamily : nullptr, 0, 6,
         1, 1, 6},
        {"Sample rate\nconversion", "Sample rate\nconversion", qTabSrcHyd, qTabSrcHyd != nullptr ? pbFamily : nullptr,
         2, 6, 1, 3, 6},
        {"Underwater\ncomm.", "UW-\ncomm.", qTabUnderwaterCommunication,
         qTabUnderwaterCommunication != nullptr ? pbFamily : nullptr, 4, 6, 3, 5, 6},
        {"Sample rate\nconversion", "Sample rate\nconversion", qTabSrcHyd, qTabSrcHyd != nullptr ? pbFamily : nullptr,
         6, 6, 1, 7, 6},
        {"Signal\nselection", "Signal\nselection", qTabSigSelHyd, qTabSigSelHyd != nullptr ? pbFamily : nullptr, 8, 6,
         1, 9, 6},
        {"Signal\nselection", "Signal\nselection", qTabSigSelMic, qTabSigSelMic != nullptr ? pbFamily : nullptr, 0, 8,
         1, 1, 8},
        {"Sample rate\nconversion", "Sample rate\nconversion", qTabSrcMic, qTabSrcMic != nullptr ? pbFamily : nullptr,
         2, 8, 1, 3, 8},
        {"Sample rate\nconversion", "Sample rate\nconversion", qTabSrcMic, qTabSrcMic != nullptr ? pbFamily : nullptr,
         6, 8, 1, 7, 8},
        {"Signal\nselection", "Signal\nselection", qTabSigSelMic, qTabSigSelMic != nullptr ? pbFamily : nullptr, 8, 8,
         1, 9, 8},
    };
    // Blocks without a page are drawn too, with their box disabled, so the picture keeps its shape
    // whichever modules exist.
    for (const auto& b : aBlocks)
    {
        o->addPushButton(o, tr(b.pcWide), tr(b.pcNarrow), b.pPage != nullptr, b.pPage, b.x, b.y, 0, 0, 1, b.h);
        o->addCheckBox(o, b.pbActive, b.xBox, b.yBox, 0, 0, tr("On"), QString())->setEnabled(b.pbActive != nullptr);
    }
    // Sources stand left of the blocks at x -1, sinks on the right at x 10, each at the height
    // where its line starts or ends.
    addLinePair(o, tr("Hydrophone"), tr("Hydrophone"), tr("signals"), tr("signals"), -1, 4.5, 0, false);
    addLinePair(o, tr("Microphon"), tr("Microphon"), tr("signals"), tr("signals"), -1, 8.5, 0, false);
    addLinePair(o, tr("Loudspeaker"), tr("Loudspeaker"), tr("signals"), tr("signals"), 10, 8.5, -20, true);
    addLinePair(o, tr("Projector"), tr("Projector"), tr("signals"), tr("signals"), 10, 2.5, -20, true);
    o->addLabel(tr("Hydrophone"), tr("Hyd."), Qt::AlignCenter, 1.5, 6, 0, 0);
    o->addLabel(tr("Microphone"), tr("Mic."), Qt::AlignCenter, 1.5, 8, 0, 0);
    o->addLabel(tr("Loudspeaker"), tr("Lsp."), Qt::AlignCenter, 7.5, 8, 0, 0);
    o->addLabel(tr("Projector"), tr("Proj."), Qt::AlignCenter, 7.5, 6, 0, 0);
    // Halves are the middles of one-unit blocks: the selection at y 4 is met at y 4.5. Its path
    // runs -1 to 0, 1 to 2 and 3 to 4, leaving gaps where the blocks at x 0 and 2 sit. The
    // vertical at x -0.5 branches the hydrophone signals down to the row at 6.5; the one at 9.5
    // leads that row's output up to the projector line at 2.5.
    const DiagramLine aLines[] = {
        {kLineHorizontal, kArrowRight, 0.5, 0.5, 4, 0.5},    {kLineHorizontal, kArrowRight, 0.5, 2.5, 4, 2.5},
        {kLineHorizontal, kArrowRight, -1, 4.5, 0, 4.5},     {kLineHorizontal, kArrowRight, 1, 4.5, 2, 4.5},
        {kLineHorizontal, kArrowRight, 3, 4.5, 4, 4.5},      {kLineHorizontal, kArrowRight, 5, 2.5, 6, 2.5},
        {kLineHorizontal, kArrowRight, 7, 2.5, 8, 2.5},      {kLineHorizontal, kArrowRight, 9, 2.5, 10, 2.5},
        {kLineHorizontal, kArrowRight, -0.5, 6.5, 0, 6.5},   {kLineVertical, kNoArrow, -0.5, 4.5, -0.5, 6.5},
        {kLineHorizontal, kArrowRight, 1, 6.5, 2, 6.5},      {kLineHorizontal, kArrowRight, 3, 6.5, 4, 6.5},
        {kLineHorizontal, kArrowRight, 5, 6.5, 6, 6.5},      {kLineHorizontal, kArrowRight, 7, 6.5, 8, 6.5},
        {kLineHorizontal, kNoArrow, 9, 6.5, 9.5, 6.5},       {kLineVertical, kArrowUp, 9.5, 6.5, 9.5, 2.5},
        {kLineHorizontal, kArrowRight, -1, 8.5, 0, 8.5},     {kLineHorizontal, kArrowRight, 1, 8.5, 2, 8.5},
        {kLineHorizontal, kArrowRight, 3, 8.5, 4, 8.5},      {kLineHorizontal, kArrowRight, 5, 8.5, 6, 8.5},
        {kLineHorizontal, kArrowRight, 7, 8.5, 8, 8.5},      {kLineHorizontal, kArrowRight, 9, 8.5, 10, 8.5},
    };
    addLines(o, aLines, int(sizeof(aLines) / sizeof(aLines[0])));
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// The first section of the path picks the receiver. The sonar tab gets the rest of the path to
// route further, while the ping reader's page is refreshed as a whole and the rest is not used.
// Other first sections are ignored.
void TabAlgStructTovixUwsigpro::handleUpdateRequest(const QString& qModulePath)
{
    if (qTabSonar == nullptr)
        return;
    const QString qFirst = firstNameSection(qModulePath);
    if (qFirst == QLatin1String("Sonar"))
        qTabSonar->handleUpdateRequest(remainingNameSections(qModulePath));
    else if (qFirst == QLatin1String("Pelmaron") && qTabPelmaron != nullptr)
        qTabPelmaron->updateWidgets();
}

// The enable bytes are read at each call, not remembered from construction. The sonar tab is
// started before the communication tab.
void TabAlgStructTovixUwsigpro::startProcessing()
{
    if (!bConstructed)
        return;
    if (psUwsigpro->bSonarEnabled && qTabSonar != nullptr)
        qTabSonar->startProcessing();
    if (psUwsigpro->bUnderwaterCommunicationEnabled)
        uwsigproCallHook(qTabUnderwaterCommunication, "startProcessing");
}

// Same order as at the start, the sonar first. The bytes are read again here, so they must still
// be set for the stop to reach the tabs that were started.
void TabAlgStructTovixUwsigpro::stopProcessing()
{
    if (!bConstructed)
        return;
    if (psUwsigpro->bSonarEnabled && qTabSonar != nullptr)
        qTabSonar->stopProcessing();
    if (psUwsigpro->bUnderwaterCommunicationEnabled)
        uwsigproCallHook(qTabUnderwaterCommunication, "stopProcessing");
}
