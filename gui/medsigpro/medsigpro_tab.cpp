/*
 * Builds the medical tab with a page for each child that is enabled and allocated, then draws a
 * block diagram whose blocks lead to those pages. The constructor stores each page in a member;
 * buildOverview() reads these members to decide which blocks are on, so it has to run after the
 * last page. Two pages come from factories held in a static map, with a text page as the
 * substitute. Afterwards the tab only forwards: refresh paths go to the page named by their first
 * section, start and stop go to the logopedic page.
 */
#include "gui/medsigpro/medsigpro_tab.h"

#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

#include <map>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/message.h"
#include "gui/common/equalizer_fir.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/cardio_tab.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/loc_tab.h"
#include "gui/medsigpro/sigenh_tab.h"

namespace
{

// A function-local static exists from its first use, so factories can be installed by static
// initialisers of other source files before main() starts, independent of their order.
std::map<TabAlgoStructureTovixMedsigpro::Child, TabAlgoStructureTovixMedsigpro::ChildFactory>& childFactories()
{
    static std::map<TabAlgoStructureTovixMedsigpro::Child, TabAlgoStructureTovixMedsigpro::ChildFactory> s_map;
    return s_map;
}

// Calls the widget's slot without arguments, where it has one.
void medsigproCallSlot(QWidget* pWidget, const char* pcSlot)
{
    // Covers a page that was never built, so callers need no test of their own.
    if (pWidget == nullptr)
        return;
    // Qt looks methods up by their full signature: "startProcessing" has to become
    // "startProcessing()" here, while invokeMethod() below takes the bare name.
    const QByteArray signature = QByteArray(pcSlot) + "()";
    // Looking the slot up first keeps invokeMethod() from printing a warning for a page without
    // it. The direct connection runs the slot before this function returns.
    if (pWidget->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(pWidget, pcSlot, Qt::DirectConnection);
}

}  // namespace

// The page has no QWidget parent of its own at first; adding it to a tab widget gives it one.
TabAlgoStructureTovixMedsigproPlaceholder::TabAlgoStructureTovixMedsigproPlaceholder(
    const QString& qText, TovixWidget* pParentTovixWidget)
    : TovixWidget(nullptr, pParentTovixWidget, QString())
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    QLabel* pLabel = new QLabel(qText, this);
    pLabel->setWordWrap(true);
    // The top alignment keeps the text at the upper edge instead of centring it in the free
    // height.
    pLayout->addWidget(pLabel, 0, Qt::AlignTop);
}

// A second call for the same child replaces the first factory. Tabs already built are not
// affected, so factories have to be installed before the tab is constructed.
void TabAlgoStructureTovixMedsigpro::setChildFactory(Child eChild, ChildFactory factory)
{
    childFactories()[eChild] = std::move(factory);
}

// Returns a page in every case: the factory's, or the placeholder if no factory is installed, the
// stored function is empty, or the factory returns null. The constructor can therefore add the
// result without a test. For the logopedics without a factory the untranslated text reads "The
// pages of the logopedic signal processing are not available in this program."
QWidget* TabAlgoStructureTovixMedsigpro::buildChild(Child eChild, void* pvChild, const QString& qName)
{
    // find() is used because operator[] would insert an empty entry for a missing child.
    auto it = childFactories().find(eChild);
    QWidget* pTab = (it != childFactories().end() && it->second) ? it->second(pvChild, this) : nullptr;
    if (pTab == nullptr)
        pTab = new TabAlgoStructureTovixMedsigproPlaceholder(
            tr("The pages of the %1 are not available in this program.").arg(qName), this);
    return pTab;
}

// The order of the blocks below is the order of the sub-tabs. A page's member stays null if its
// child is off or has no struct, and that null is what later keeps the diagram block off and the
// refresh path unused.
TabAlgoStructureTovixMedsigpro::TabAlgoStructureTovixMedsigpro(tTovixAlgCoreMedsigpro* psMedsigpro,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_overview.html")),
      m_ps(psMedsigpro)
{
    tTovixAlgCoreMedsigpro* ps = psMedsigpro;
    m_pTabs = new TovixTabWidget(this);
    const char* const pcLead = "GUI: Initializing algorithmic layout - Medical signal processing - ";
    // Puts the page's name between the common lead and three dots, for instance "GUI: Initializing
    // algorithmic layout - Medical signal processing - Localization...". The joined QByteArray is
    // a temporary that lives until the message call has returned, so the callee gets a valid
    // pointer for the length of the call.
    auto progress = [pcLead](const char* pcName) {
        TovixAlgCoreMessage((QByteArray(pcLead) + pcName + "...").constData(), TOVIX_MESSAGE_INFO);
    };
    if (ps->bSigenhEnabled && ps->psSigenh != nullptr)
    {
        progress("Signal enhancement");
        m_pSigenh = new TabAlgoStructureTovixSigenh(ps->psSigenh, this, nullptr);
        m_pTabs->addTab(m_pSigenh, tr("Signal enhancement"));
    }
    if (ps->bCardioEnabled && ps->psCardio != nullptr)
    {
        progress("Cardiologic signal processing");
        m_pCardio = new TabAlgoStructureTovixCardio(ps->psCardio, this, nullptr);
        m_pTabs->addTab(m_pCardio, tr("Cardiologic signal processing"));
    }
    // No test for a factory is needed here, as buildChild() falls back to the placeholder; the
    // neurology's block in the diagram is then on and leads to that text page.
    if (ps->bNeuroEnabled && ps->pvNeuro != nullptr)
    {
        progress("Neurologic signal processing");
        m_pNeuro = buildChild(Child::Neuro, ps->pvNeuro, tr("neurologic signal processing"));
        m_pTabs->addTab(m_pNeuro, tr("Neurologic signal processing"));
    }
    if (ps->bLogoEnabled && ps->pvLogo != nullptr)
    {
        progress("Logopedic signal processing");
        m_pLogo = buildChild(Child::Logo, ps->pvLogo, tr("logopedic signal processing"));
        m_pTabs->addTab(m_pLogo, tr("Logopedic signal processing"));
    }
    if (ps->bSiggenEnabled && ps->psSiggen != nullptr)
    {
        progress("Signalgenerator");
        m_pSiggen = new TabAlgoStructureTovixCommonSiggen(ps->psSiggen, this, nullptr);
        m_pTabs->addTab(m_pSiggen, tr("Signalgenerator"));
    }
    if (ps->bSigselExcOutEnabled && ps->psSigselExcOut != nullptr)
    {
        progress("Signal selection (exc)");
        m_pSigselExcOut = new TabAlgoStructureTovixCommonSigsel(this, this, ps->psSigselExcOut, {tr("Excitation")},
                                                                {tr("Excitation")}, {tr("Excitation")});
        m_pTabs->addTab(m_pSigselExcOut, tr("Signal selection (Excitation Output)"));
    }
    if (ps->bLocEnabled && ps->psLoc != nullptr)
    {
        progress("Localization");
        m_pLoc = new TabAlgoStructureTovixMedsigproLoc(ps->psLoc, this, nullptr);
        m_pTabs->addTab(m_pLoc, tr("Localization"));
    }
    if (ps->bExcSigEqEnabled && ps->psExcSigEq != nullptr)
    {
        m_pEq = new TabAlgstructCommonEqualizerFir(ps->psExcSigEq, this, nullptr,
                                                   QStringLiteral("qrc:/res/gui_pc_common_equalizer_fir.html"));
        m_pTabs->addTab(m_pEq, tr("Equalizer"));
    }
    if (ps->bSigselMedOutEnabled && ps->psSigselMedOut != nullptr)
    {
        m_pSigselMedOut = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigselMedOut, {tr("Medical output")},
            {tr("Excitation signal"), tr("Enhanced med. output signal"), tr("Cardiologic signal"),
             tr("Neurologic signal"), tr("Logopedic signal")},
            {tr("Med. output")});
        m_pTabs->addTab(m_pSigselMedOut, tr("Signal selection (Medical Output)"));
    }
    if (ps->bSigselLspOutEnabled && ps->psSigselLspOut != nullptr)
    {
        m_pSigselLspOut = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigselLspOut, {tr("Loudspeaker output")},
            {tr("Logopedic signal"), tr("Cardiologic signal"), tr("Neurologic signal")}, {tr("Lsp. output")});
        m_pTabs->addTab(m_pSigselLspOut, tr("Signal selection (Loudspeaker Output)"));
    }
    // Comes last because the diagram needs the finished pages. Index 0 moves it in front of them,
    // and selecting it explicitly makes it the page shown first, whichever children were added
    // before.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Blocks, labels and lines share one coordinate grid with x growing to the right and y downwards.
// The tables are tied to each other by their numbers only: moving a block means moving the ends of
// its lines and the labels beside it as well.
void TabAlgoStructureTovixMedsigpro::buildOverview()
{
    tTovixAlgCoreMedsigpro* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // The threshold is the one from the localisation's overview header.
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    // The first byte of every child's struct is its bActive.
    auto flag = [](bool bOn, void* pv) { return bOn ? static_cast<T_BOOL*>(pv) : nullptr; };
    // Position and height of a block in grid units; the width is 1 for all of them and is passed
    // in the loop below. The two texts are the wide and the narrow caption.
    struct Block
    {
        const char* pcWide;
        const char* pcNarrow;
        double x, y, h;
        bool bOn;
        QWidget* pPage;
        void* pvChild;
    };
    // The state is taken from the pages, not from the enable flags, so a child whose flag is set
    // but whose struct is missing is drawn as off.
    const bool bSigenh = m_pSigenh != nullptr, bSiggen = m_pSiggen != nullptr, bExc = m_pSigselExcOut != nullptr,
               bLoc = m_pLoc != nullptr, bEq = m_pEq != nullptr, bLogo = m_pLogo != nullptr,
               bCardio = m_pCardio != nullptr, bNeuro = m_pNeuro != nullptr, bLsp = m_pSigselLspOut != nullptr,
               bMed = m_pSigselMedOut != nullptr;
    // "Analysis" has neither page nor struct and is therefore fixed to off. The loudspeaker
    // selection starts at y 0 with height 3, so its right edge is x 9 and its middle y 1.5, where
    // its output arrow begins; the medical selection at y 4 has its middle at 5.5 in the same way.
    const Block aBlocks[] = {
        {"Signal\nenhancement", "Signal\nenh.", 0, 4, 1, bSigenh, m_pSigenh, ps->psSigenh},
        {"Analysis", "Ana.", 0, 6, 1, false, nullptr, nullptr},
        {"Signal\ngeneration", "Signal\ngen.", 0, 8, 1, bSiggen, m_pSiggen, ps->psSiggen},
        {"Signal\nselection", "Signal\nsel.", 2, 8, 1, bExc, m_pSigselExcOut, ps->psSigselExcOut},
        {"Localization", "Loc.", 4, 2, 1, bLoc, m_pLoc, ps->psLoc},
        {"Equalizer", "Eq.", 4, 8, 1, bEq, m_pEq, ps->psExcSigEq},
        {"Logopedic\nsig. proc.", "Logop.\nsig. proc", 6, 0, 1, bLogo, m_pLogo, ps->pvLogo},
        {"Cardiologic\nsig. proc.", "Cardiol.\nsig. proc.", 6, 2, 1, bCardio, m_pCardio, ps->psCardio},
        {"Neurologic\nsig. proc.", "Neurol.\nsig. proc.", 6, 4, 1, bNeuro, m_pNeuro, ps->pvNeuro},
        {"Signal\nselection", "Signal\nsel.", 8, 0, 3, bLsp, m_pSigselLspOut, ps->psSigselLspOut},
        {"Signal\nselection", "Signal\nsel.", 8, 4, 3, bMed, m_pSigselMedOut, ps->psSigselMedOut},
    };
    for (const Block& b : aBlocks)
        locOverviewBlock(o, tr(b.pcWide), tr(b.pcNarrow), b.bOn, b.pPage, flag(b.bOn, b.pvChild), b.x, b.y, 1, b.h);

    const int iLeft = Qt::AlignLeft, iCentre = Qt::AlignHCenter, iRight = Qt::AlignRight;
    // A label consists of two texts, the upper aligned to the top and the lower to the bottom,
    // each with its own y.
    struct Label
    {
        const char* pcUpperWide;
        const char* pcUpperNarrow;
        const char* pcLowerWide;
        const char* pcLowerNarrow;
        double x, yUpper, yLower;
        int iAlign;
    };
    // The two y values differ in one entry only: the enhanced input signals and the medical output
    // signals belong to two parallel lines, at y 4.5 and 4.75.
    const Label aLabels[] = {
        {"Aux. microphone", "Aux. mic.", "signals", "sig.", -1, 2, 2, iLeft},
        {"Medical input", "Med. i.", "signals", "sig.", -1, 4.5, 4.5, iLeft},
        {"Recognition", "Recog.", "result", "res.", -1, 6.5, 6.5, iLeft},
        {"Ambiance simulation", "Amb. sim.", "loudspeaker signals", "lsp.", -1, 0.25, 0.25, iLeft},
        {"Enh. medical input signals", "Enh. med. i. sig.", "Medical output signals", "Med. o. sig.", 2.5, 4.5, 4.75,
         iCentre},
        {"Excitation", "Ex.", "signals", "sig.", 3.5, 8.5, 8.5, iCentre},
        {"Loudspeaker", "Lsp.", "output signals", "output", 9.9, 1.45, 1.45, iRight},
        {"Medical", "Med.", "output signals", "output", 9.9, 5.45, 5.45, iRight},
    };
    for (const Label& l : aLabels)
    {
        o->addLabel(tr(l.pcUpperWide), tr(l.pcUpperNarrow), Qt::AlignTop | l.iAlign, l.x, l.yUpper, 0, 0);
        o->addLabel(tr(l.pcLowerWide), tr(l.pcLowerNarrow), Qt::AlignBottom | l.iAlign, l.x, l.yLower, 0, 0);
    }

    // x1, y1, x2, y2, arrowhead at the right end.
    struct Line
    {
        double x1, y1, x2, y2;
        bool bArrow;
    };
    // A bent connection is a chain of straight pieces, and its last piece carries the arrowhead.
    // The auxiliary microphone runs from (-1, 2) to (1, 2), up to (1, 0.5) and right to (6, 0.5),
    // the left edge of the logopedic block. A vertical piece at x 5.8 branches off it down to y
    // 4.25 and feeds the cardiologic block at 2.25 and the neurologic one at 4.25.
    const Line aLines[] = {
        {-1, 2, 1, 2, false},         {1, 2, 1, 0.5, false},        {1, 0.5, 6, 0.5, true},
        {5.8, 2.25, 6, 2.25, true},   {5.8, 4.25, 6, 4.25, true},   {5.8, 0.5, 5.8, 4.25, false},
        {-1, 4.5, 0, 4.5, true},      {-1, 6.5, 0, 6.5, true},      {5.3, 2.75, 5.7, 2.75, false},
        {1, 4.5, 5.3, 4.5, false},    {1, 4.75, 5.3, 4.75, false},  {5.3, 4.5, 5.3, 2.75, false},
        {5.3, 4.75, 5.3, 6.25, false}, {5.3, 6.25, 8, 6.25, true},  {5.7, 0.75, 6, 0.75, true},
        {5.7, 0.75, 5.7, 4.75, false}, {5.7, 2.75, 6, 2.75, true},  {5.7, 4.75, 6, 4.75, true},
        {1, 8.5, 2, 8.5, true},       {3.5, 2.25, 3.5, 4.5, false}, {3.5, 2.25, 4, 2.25, true},
        {3, 8.5, 4, 8.5, true},       {3.75, 2.75, 3.75, 8.5, false}, {3.75, 2.75, 4, 2.75, true},
        {-1, 0.25, 6, 0.25, true},    {7, 4.75, 7.5, 4.75, false},  {7.5, 4.75, 7.5, 5.5, false},
        {7.5, 5.5, 8, 5.5, true},     {7, 0.75, 7.75, 0.75, false}, {7.75, 0.75, 7.75, 4.25, false},
        {7.75, 4.25, 8, 4.25, true},  {7, 2.75, 7.6, 2.75, false},  {7.6, 2.75, 7.6, 4.75, false},
        {7.6, 4.75, 8, 4.75, true},   {5, 8.5, 7, 8.5, false},      {7, 8.5, 7, 6.75, false},
        {7, 6.75, 8, 6.75, true},     {7, 4.5, 7.5, 4.5, false},    {7.5, 4.5, 7.5, 2.5, false},
        {7.5, 2.5, 8, 2.5, true},     {7, 2.5, 7.25, 2.5, false},   {7.25, 2.5, 7.25, 1.5, false},
        {7.25, 1.5, 8, 2, true},      {7, 0.5, 8, 0.5, true},       {9, 1.5, 10, 1.5, true},
        {9, 5.5, 10, 5.5, true},
    };
    for (const Line& l : aLines)
    {
        if (l.bArrow)
            locOverviewArrow(o, l.x1, l.y1, l.x2, l.y2);
        else
            locOverviewLine(o, l.x1, l.y1, l.x2, l.y2);
    }
    // Both updates work on the finished set of connectors, so they follow the last line, geometry
    // before junctions.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Splits off the first section and hands on the remainder, so "Card" followed by further sections
// reaches the cardiologic page without "Card". A name whose page was not built fails its
// condition, matches no later one, and the request ends without effect.
void TabAlgoStructureTovixMedsigpro::handleUpdateRequest(const QString& qModulePath)
{
    const QString first = firstNameSection(qModulePath);
    const QString rest = remainingNameSections(qModulePath);
    if (first == QLatin1String("Logo") && m_pLogo != nullptr)
    {
        // This page is known only as a QWidget, so its slot is looked up and called by name. The
        // signature says QString because Qt normalises a const QString& parameter to that form.
        if (m_pLogo->metaObject()->indexOfMethod("handleUpdateRequest(QString)") >= 0)
            QMetaObject::invokeMethod(m_pLogo, "handleUpdateRequest", Qt::DirectConnection, Q_ARG(QString, rest));
    }
    else if (first == QLatin1String("Sigenh") && m_pSigenh != nullptr)
        m_pSigenh->handleUpdateRequest(rest);
    else if (first == QLatin1String("Card") && m_pCardio != nullptr)
        m_pCardio->handleUpdateRequest(rest);
    else if (first == QLatin1String("Loc") && m_pLoc != nullptr)
        m_pLoc->handleUpdateRequest(rest);
}

// The flag is read at the time of the call; the page pointer is that of construction, so enabling
// the logopedics later reaches no page.
void TabAlgoStructureTovixMedsigpro::startProcessing()
{
    if (m_ps->bLogoEnabled)
        medsigproCallSlot(m_pLogo, "startProcessing");
}

void TabAlgoStructureTovixMedsigpro::stopProcessing()
{
    if (m_ps->bLogoEnabled)
        medsigproCallSlot(m_pLogo, "stopProcessing");
}
