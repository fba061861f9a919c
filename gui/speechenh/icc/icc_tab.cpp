/*
 * Builds the ICC page of the speech-enhancement GUI: a tab widget with one sub-page for each
 * enabled part and, in front of them, a clickable signal-flow diagram. The sub-pages come first,
 * because the diagram takes their pointers as button targets. Some pages are constructed directly,
 * others through factories in a shared map that has to be filled before an ICC page is
 * constructed. Afterwards the page acts as a relay: update requests go down to a part by the first
 * section of their path, start and stop go to the two pages that take them, and the splitter's
 * correction values come up as a signal of this page.
 */
#include "gui/speechenh/icc/icc_tab.h"

#include <QMetaObject>

#include <map>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"
#include "gui/speechenh/icc/addout_tab.h"
#include "gui/speechenh/icc/buttons_tab.h"
#include "gui/speechenh/icc/fctest_tab.h"
#include "gui/speechenh/icc/page_routes.h"
#include "gui/speechenh/icc/feedbackest/feedbackest_tab.h"
#include "gui/speechenh/icc/postproc_tab.h"
#include "gui/speechenh/icc/preproc_tab.h"
#include "gui/speechenh/icc/phonepostproc_tab.h"
#include "gui/speechenh/icc/phonesigenh_tab.h"
#include "gui/speechenh/icc/sigenh/sigenh_tab.h"
#include "gui/speechenh/icc/splittereq/splittereq_tab.h"
#include "gui/speechenh/speechenh_tab.h"

namespace
{

using Part = TabAlgoStructureTovixSpeechEnhIcc::Part;

std::map<Part, TabAlgoStructureTovixSpeechEnhIcc::PartFactory>& iccTabPartFactories()
{
    // Built on the first call, so a factory can be registered at any point of start-up without
    // depending on the initialisation order of other statics. There is one map for the process,
    // shared by every ICC page.
    static std::map<Part, TabAlgoStructureTovixSpeechEnhIcc::PartFactory> s_map;
    return s_map;
}

// The run byte that every part struct starts with (null for no struct).
T_BOOL* runByte(void* pvPart)
{
    // Holds only while the run flag stays the first member of each part struct. The void pointer
    // hides the type, so the compiler would not notice a member placed before it, and the
    // overview's check box would then work on the wrong byte.
    return static_cast<T_BOOL*>(pvPart);
}

const char* const kIccTabInfoPage = "qrc:/res/gui_pc_speech_enhancement_icc_overview.html";

}  // namespace

void TabAlgoStructureTovixSpeechEnhIcc::setPartFactory(Part ePart, PartFactory factory)
{
    // A second registration for the same part replaces the first. Pages already built keep what
    // they have, since the map is read only while the sub-tabs are being made. An empty function
    // may be stored and counts as no factory.
    iccTabPartFactories()[ePart] = std::move(factory);
}

// The initialiser list already reads psSpeechenh->psIcc, and both build steps read through m_ps,
// so neither pointer may be null; the factory in installIccFamilyTab tests both before it
// constructs a page.
TabAlgoStructureTovixSpeechEnhIcc::TabAlgoStructureTovixSpeechEnhIcc(tTovixAlgCoreSpeechenh* psSpeechenh,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kIccTabInfoPage)),
      m_psSpeechenh(psSpeechenh),
      m_ps(psSpeechenh->psIcc)
{
    // Must run before buildOverview, which hands m_pTabs and the page pointers set here to the
    // diagram.
    buildSubTabs();
    buildOverview();
    // The overview is built last but shown first, hence the insertion at index 0. A tab inserted
    // in front of the current one does not become current by itself, so it is selected explicitly.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Describes the parts in a table, then makes the enabled ones in table order, which is also the
// order of their tabs. Each page pointer is stored as a side effect of its make function, for the
// overview and the request routing to use later.
void TabAlgoStructureTovixSpeechEnhIcc::buildSubTabs()
{
    tTovixAlgCoreSpeechenhIcc* ps = m_ps;
    m_pTabs = new TovixTabWidget(this);
    struct Row
    {
        bool bEnabled;
        const char* pcPart;
        const char* pcLabel;
        // Deferred construction: the table can list every part while a page is constructed only
        // when the loop reaches an enabled row, so a null part struct is never handed to a page's
        // constructor from here.
        std::function<QWidget*()> make;
    };
    auto fromFactory = [this, ps](Part e) {
        // The inner lambda copies the part because it runs later, when the outer call's argument
        // no longer exists. The result is stored even when it is null, so the overview sees a
        // missing page as a null target.
        return [this, ps, e]() -> QWidget* {
            auto it = iccTabPartFactories().find(e);
            QWidget* p = it != iccTabPartFactories().end() && it->second ? it->second(ps, this) : nullptr;
            m_apParts[int(e)] = p;
            return p;
        };
    };
    // The parts in their page order; a part whose struct the core could not
    // build counts as disabled.
    const Row aRows[] = {
        {ps->bEnabledPreproc && ps->psPreproc != nullptr, "Preprocessing", "Preprocessing and analysis filterbank",
         [this, ps]() -> QWidget* {
             return m_pPreproc = new TabAlgoStructureTovixSpeechEnhIccPreProAnaFb(ps->psPreproc, this, nullptr);
         }},
        {ps->bEnabledFeedbackest && ps->psFeedbackest != nullptr, "Feedback estimation",
         "Echo and feedback estimation",
         [this, ps]() -> QWidget* {
             return m_pFeedbackest = new TabAlgoStructureTovixSpeechEnhIccEchoFeedback(ps->psFeedbackest, this,
                                                                                        nullptr);
         }},
        {ps->bEnabledSigenh && ps->psSigenh != nullptr, "Signal enhancement", "Signal enhancement",
         [this, ps]() -> QWidget* {
             return m_pSigenh = new TabAlgoStructureTovixSpeechEnhIccSigEnh(ps, ps->psSigenh, this, nullptr);
         }},
        {ps->bEnabledSplitterEq && ps->psSplitterEq != nullptr, "Splitter and equalizer", "Splitter and equalizer",
         fromFactory(Part::SplitterEq)},
        {ps->bEnabledPostproc && ps->psPostproc != nullptr, "Postprocessing",
         "Synthesis filterbank and postprocessing",
         [this, ps]() -> QWidget* {
             return m_pPostproc = new TabAlgoStructureTovixSpeechEnhIccSynFbPostPro(ps->psPostproc, this, nullptr);
         }},
        {ps->bEnabledAdditionalOutputs != 0, "Additional outputs", "Additional outputs",
         fromFactory(Part::AdditionalOutputs)},
        {ps->bEnabledFeedbackCancellationTest && ps->psFctest != nullptr, "Feedback cancelation test",
         "Feedback cancelation test",
         [this, ps]() -> QWidget* {
             return m_pFctest = new TabAlgoStructureTovixSpeechEnhIccFcTest(ps->psFctest, this, nullptr);
         }},
        {ps->bEnabledPhonesigenh != 0, "Phone signal enhancement", "Phone signal enhancement",
         fromFactory(Part::PhoneSigEnh)},
        {ps->bEnabledPostProcPhone && ps->psPostprocPhone != nullptr, "Synthesis filterbank for phone signals",
         "Synthesis filterbank and postprocessing phone", fromFactory(Part::PhonePostproc)},
        {ps->bEnabledHwbuttons && ps->psHwbuttons != nullptr, "Hardware buttons interface", "Hardware buttons",
         [this, ps]() -> QWidget* {
             return m_pHwbuttons = new TabAlgoStructureTovixSpeechEnhIccHwbuttons(ps->psHwbuttons, this, nullptr);
         }},
    };
    for (const Row& r : aRows)
    {
        if (!r.bEnabled)
            continue;
        // Logged before the page is made, so the last message names the part under construction.
        // It also appears for a part whose factory then yields no page.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "GUI: Initializing algorithmic layout - Speech enhancement - ICC - %s...",
                             r.pcPart);
        QWidget* pTab = r.make();
        // Reached for a part without a factory, or whose factory declined. The additional outputs
        // and the phone signal enhancement depend on this, as their rows test only the enable flag
        // and leave the struct test to the factory.
        if (pTab == nullptr)
            continue;
        // The pages are created with a null parent widget and are taken over by the tab widget
        // here.
        m_pTabs->addTab(pTab, tr(r.pcLabel));
        // From here on only the splitter's page matters, the one source of the global correction.
        // pTab is not null at this point, so an empty splitter entry cannot match it.
        if (pTab != m_apParts[int(Part::SplitterEq)])
            continue;
        // The splitter's own tab declares its signal with T_FLOAT, which the
        // meta-object keeps by that name: connect it by its member.
        if (auto* pSplitter = qobject_cast<TabAlgoStructureTovixSpeechEnhIccSplitterEq*>(pTab))
            connect(pSplitter, &TabAlgoStructureTovixSpeechEnhIccSplitterEq::sigPassGlobalCorr, this,
                    &TabAlgoStructureTovixSpeechEnhIcc::passGlobalCorrection);
        else if (iccPageHasMethod(pTab, "sigPassGlobalCorr(float,float)"))
            connect(pTab, SIGNAL(sigPassGlobalCorr(float, float)), this, SLOT(passGlobalCorrection(float, float)));
    }
}

// Draws the signal flow on a common coordinate grid: blocks, connectors and labels share the same
// units. Coordinates are literal, so moving a block means editing the connectors that touch it as
// well. The feedback-cancellation test and the hardware buttons have a tab but no block.
void TabAlgoStructureTovixSpeechEnhIcc::buildOverview()
{
    tTovixAlgCoreSpeechenhIcc* ps = m_ps;
    auto* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    struct Block
    {
        const char* pcWide;
        const char* pcNarrow;
        QWidget* pTarget;  // null for a part without a page
        T_BOOL* pbActive;
        double x, y, h;
    };
    // Gives the address of the live flag in the core struct, not a copy of its value, or null when
    // the part is off or has no struct. The struct pointer is looked at only after the enable flag
    // has been found set.
    auto on = [](bool bEnabled, void* pvPart) { return bEnabled && pvPart != nullptr ? runByte(pvPart) : nullptr; };
    const bool bPreproc = ps->bEnabledPreproc && ps->psPreproc != nullptr;
    const bool bSigenh = ps->bEnabledSigenh && ps->psSigenh != nullptr;
    const bool bSplitter = ps->bEnabledSplitterEq && ps->psSplitterEq != nullptr;
    const bool bPostproc = ps->bEnabledPostproc && ps->psPostproc != nullptr;
    const bool bFeedbackest = ps->bEnabledFeedbackest && ps->psFeedbackest != nullptr;
    const bool bAddout = ps->bEnabledAdditionalOutputs && ps->psAddoutput != nullptr;
    const bool bPhone = ps->bEnabledPhonesigenh && ps->psPhonesigenh != nullptr;
    const bool bPhonePost = ps->bEnabledPostProcPhone && ps->psPostprocPhone != nullptr;
    // The page pointer and the run flag are independent. A factory-made part with a struct but no
    // page still has its flag bound to the check box, while its button stays inactive.
    const Block aBlocks[] = {
        {"Preproc.\nand\nanalysis\nfilterbank", "Preproc.\nand\nana.\nfilterb.", m_pPreproc,
         on(bPreproc, ps->psPreproc), 0, 0, 7},
        {"Signal\nenhancement", "Signal\nenh.", m_pSigenh, on(bSigenh, ps->psSigenh), 4, 0, 3},
        {"Splitter and\nequalizer", "Split. and\nequalizer", m_apParts[int(Part::SplitterEq)],
         on(bSplitter, ps->psSplitterEq), 6, 0, 3},
        {"Syn. filterbank\nand postproc.", "Syn. fil.\na.post.", m_pPostproc, on(bPostproc, ps->psPostproc), 8, 0, 3},
        {"Echo and\nfeedb. est.", "Ech. a.\nfdb. est.", m_pFeedbackest,
         on(bFeedbackest, ps->psFeedbackest), 2, 0, 3},
        {"Additional\noutputs", "Additional\noutputs", m_apParts[int(Part::AdditionalOutputs)],
         on(bAddout, ps->psAddoutput), 8, 4, 1},
        {"Phone signal\nenhancement", "Phone sig.\nenh.", m_apParts[int(Part::PhoneSigEnh)],
         on(bPhone, ps->psPhonesigenh), 4, 6, 1},
        {"Syn. filterbank\nand postproc.", "Syn a. post.\n proc. ", m_apParts[int(Part::PhonePostproc)],
         on(bPhonePost, ps->psPostprocPhone), 8, 6, 1},
    };
    for (const Block& b : aBlocks)
    {
        // A block opens its part's page (made only for an enabled part);
        // without one it stays inactive.
        o->addPushButton(o, tr(b.pcWide), tr(b.pcNarrow), b.pTarget != nullptr, b.pTarget, b.x, b.y, 0, 0, 1, b.h);
        // Placed at the block's right edge: the signal enhancement starts at x 4, so its box goes
        // to x 5.
        o->addCheckBox(o, b.pbActive, b.x + 1, b.y, 0, 0, tr("On"), QString());
    }
    // H and V give a segment's direction. In the table below, A stands on segments that end at a
    // block or at the diagram's border, N on those that another segment carries on.
    const int H = 0, V = 1, A = 6, N = 8;
    // Each entry is direction, kind, then x and y of both ends. A bent path takes several entries:
    // the one from the analysis block to the splitter runs along y 5.1 from x 1 to 5.8, follows
    // the vertical at x 5.8 between 5.1 and 2.8, and enters the splitter at x 6, y 2.8, inside its
    // height of 0 to 3.
    const tTovixOverviewLine aLines[] = {
        {H, A, -1, 0.5, 0, 0.5},   {H, A, -1, 2.5, 0, 2.5},   {H, A, 1, 0.5, 2, 0.5},     {H, A, 3, 0.5, 4, 0.5},
        {V, N, 3.5, 0.5, 3.5, 4.5}, {H, A, 3.5, 4.5, 8, 4.5}, {H, A, 1, 2.5, 2, 2.5},     {V, N, 1.5, 0.5, 1.5, 4.8},
        {H, A, 1.5, 4.8, 8, 4.8}, {H, N, 1, 5.1, 5.8, 5.1},   {V, N, 5.8, 2.8, 5.8, 5.1}, {H, A, 5.8, 2.8, 6, 2.8},
        {H, A, 5, 0.5, 6, 0.5},   {H, A, 5, 2, 6, 2},         {V, N, 5.7, 2, 5.7, 4.2},   {H, A, 5.7, 4.2, 8, 4.2},
        {H, A, 7, 0.5, 8, 0.5},   {H, A, 9, 0.5, 10, 0.5},    {H, A, 3, 1.5, 4, 1.5},     {H, A, 3, 2.5, 4, 2.5},
        {H, A, 9, 4.5, 10, 4.5},  {H, A, 9, 4.8, 10, 4.8},    {H, A, -1, 6.5, 0, 6.5},    {H, A, 1, 6.5, 4, 6.5},
        {H, A, 5, 6.5, 8, 6.5},   {H, A, 9, 6.5, 10, 6.5},
    };
    addOverviewLines(o, aLines);
    struct Label
    {
        const char* pcWide;
        const char* pcNarrow;
        int iAlignment;
        double x, y;
    };
    const int T = Qt::AlignTop, B = Qt::AlignBottom, TR = Qt::AlignTop | Qt::AlignRight,
              BR = Qt::AlignBottom | Qt::AlignRight;
    // A label's y repeats that of the connector it names, and the top and bottom entries with
    // equal y form one two-line caption. The network and recognizer outputs have connectors of
    // their own at 4.5 and 4.8, so each gets a single line.
    const Label aLabels[] = {
        {"Microphone", "Mic.", T, -1, 0.5},
        {"signals", "signals", B, -1, 0.5},
        {"Reference", "Ref.", T, -1, 2.5},
        {"signals", "signals", B, -1, 2.5},
        {"Phone", "Phone", T, -1, 6.5},
        {"signals", "signals", B, -1, 6.5},
        {"Loudspeaker", "Lsp.", TR, 9.9, 0.5},
        {"signals", "signals", BR, 9.9, 0.5},
        {"Network uplink", "Network upl.", TR, 9.9, 4.5},
        {"Recognizer out", "Recogn. out", BR, 9.9, 4.8},
        {"Phone loudspeaker", "Phone lsp.", TR, 9.9, 6.5},
        {"signals", "signals", BR, 9.9, 6.5},
    };
    for (const Label& l : aLabels)
        o->addLabel(tr(l.pcWide), tr(l.pcNarrow), l.iAlignment, l.x, l.y, 0, 0);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Re-emits the splitter's values unchanged, so a listener connects to this page whether or not a
// splitter page exists. The string-based connect in buildSubTabs finds this slot by name and
// parameter types at run time, so a rename here would still compile and only that connection would
// fail.
void TabAlgoStructureTovixSpeechEnhIcc::passGlobalCorrection(float fCorrGain, float fCorrNoise)
{
    emit sigPassGlobalCorr(fCorrGain, fCorrNoise);
}

// Consumes the first section of the path and passes the remainder to the page it names. With
// "Sigenh" in front, for example, the signal enhancement page gets whatever follows. The
// comparison is case-sensitive, and a first section that matches no key is ignored.
void TabAlgoStructureTovixSpeechEnhIcc::handleUpdateRequest(const QString& qModulePath)
{
    const QString first = firstNameSection(qModulePath);
    const QString rest = remainingNameSections(qModulePath);
    if (first == QLatin1String("Fctest"))
    {
        // The test page is refreshed as a whole, so the rest of the path is not used.
        if (m_pFctest != nullptr)
            m_pFctest->updateStatus();
        return;
    }
    struct Route
    {
        const char* pcKey;
        QObject* pTab;
    };
    const Route aRoutes[] = {
        {"Preproc", m_pPreproc},
        {"Feedbackest", m_pFeedbackest},
        {"Sigenh", m_pSigenh},
        {"Splittereq", m_apParts[int(Part::SplitterEq)]},
        {"Postproc", m_pPostproc},
        {"Addoutput", m_apParts[int(Part::AdditionalOutputs)]},
        {"Phonesigenh", m_apParts[int(Part::PhoneSigEnh)]},
    };
    for (const Route& r : aRoutes)
        if (first == QLatin1String(r.pcKey))
        {
            iccPageForwardRequest(r.pTab, rest);
            return;
        }
}

void TabAlgoStructureTovixSpeechEnhIcc::startProcessing()
{
    if (m_ps->bEnabledFeedbackCancellationTest && m_pFctest != nullptr)
        m_pFctest->startProcessing();
    // The phone page comes from a factory and is held as a plain widget, so its method is called
    // by name; the test page has a concrete type and is called directly.
    if (m_ps->bEnabledPhonesigenh)
        iccPageInvoke(m_apParts[int(Part::PhoneSigEnh)], "startProcessing", "startProcessing()");
}

// Mirror of startProcessing, with the same conditions and the same order of pages.
void TabAlgoStructureTovixSpeechEnhIcc::stopProcessing()
{
    if (m_ps->bEnabledFeedbackCancellationTest && m_pFctest != nullptr)
        m_pFctest->stopProcessing();
    if (m_ps->bEnabledPhonesigenh)
        iccPageInvoke(m_apParts[int(Part::PhoneSigEnh)], "stopProcessing", "stopProcessing()");
}

// Registers the part factories and then the factory of the ICC page itself. It has to run before
// the first ICC page is constructed, because a part without a factory at that moment gets no tab
// and is not looked up again. The lambdas capture nothing, so they can stay registered for the
// life of the process.
void installIccFamilyTab()
{
    // The parts' own pages; a part whose struct the core could not build
    // gets none.
    using Tab = TabAlgoStructureTovixSpeechEnhIcc;
    Tab::setPartFactory(Part::SplitterEq, [](tTovixAlgCoreSpeechenhIcc* ps, TovixWidget* pOwner) -> QWidget* {
        if (ps == nullptr || ps->psSplitterEq == nullptr)
            return nullptr;
        return new TabAlgoStructureTovixSpeechEnhIccSplitterEq(ps->psSplitterEq, pOwner, nullptr);
    });
    Tab::setPartFactory(Part::AdditionalOutputs,
                        [](tTovixAlgCoreSpeechenhIcc* ps, TovixWidget* pOwner) -> QWidget* {
                            // This test decides whether the part gets a page, since its table row
                            // checks the enable flag alone; the same holds for the phone signal
                            // enhancement below.
                            if (ps == nullptr || ps->psAddoutput == nullptr)
                                return nullptr;
                            return new TabAlgoStructureTovixSpeechEnhIccAddOut(ps->psAddoutput, pOwner, nullptr);
                        });
    Tab::setPartFactory(Part::PhoneSigEnh, [](tTovixAlgCoreSpeechenhIcc* ps, TovixWidget* pOwner) -> QWidget* {
        if (ps == nullptr || ps->psPhonesigenh == nullptr)
            return nullptr;
        return new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh(ps->psPhonesigenh, pOwner, nullptr);
    });
    Tab::setPartFactory(Part::PhonePostproc, [](tTovixAlgCoreSpeechenhIcc* ps, TovixWidget* pOwner) -> QWidget* {
        if (ps == nullptr || ps->psPostprocPhone == nullptr)
            return nullptr;
        return new TabAlgoStructureTovixSpeechenhIccPhonepostproc(ps->psPostprocPhone, pOwner, nullptr);
    });
    TabAlgoStructureTovixSpeechEnh::setFamilyFactory(
        TabAlgoStructureTovixSpeechEnh::Family::Icc,
        [](tTovixAlgCoreSpeechenh* psSpeechenh, TovixWidget* pOwner) -> QWidget* {
            // Without an ICC struct no page is made, which keeps the constructor's precondition.
            if (psSpeechenh == nullptr || psSpeechenh->psIcc == nullptr)
                return nullptr;
            return new TabAlgoStructureTovixSpeechEnhIcc(psSpeechenh, pOwner, nullptr);
        });
}
