/*
 * Builds the speech-enhancement tab from the live core struct and routes clicks, refresh requests
 * and processing start and stop through it. The constructor first creates the empty pages, then
 * fills in the family tabs and the selection and converter tabs, and draws the block diagram last,
 * because the diagram's blocks need the finished family tabs. Three pointer arrays, indexed by the
 * enums of the class, record what was built; a null entry means that the stage has no tab, and the
 * switching slots rely on that. Family tabs from other libraries are known only as plain widgets,
 * so their extra slots and signals are looked up by name at run time. Factories must therefore be
 * installed before the tab is constructed.
 */
#include "gui/speechenh/speechenh_tab.h"

#include <QMetaObject>

#include <map>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/runtime/message.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/eventdetect/eventdetect.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/eventdetect/eventdetect_gui.h"

namespace
{

std::map<TabAlgoStructureTovixSpeechEnh::Family, TabAlgoStructureTovixSpeechEnh::FamilyFactory>& speechenhTabFactories()
{
    // A function-local static is created on first use, so a library can install its factory during
    // static initialisation without depending on the order in which translation units are
    // initialised.
    static std::map<TabAlgoStructureTovixSpeechEnh::Family, TabAlgoStructureTovixSpeechEnh::FamilyFactory> s_map;
    return s_map;
}

// Asks the meta-object whether a widget has a given slot or signal, since the ICC tab's concrete
// class is not known here. A null object gives false, so callers may pass a missing family tab
// directly. The signature is normalised first, which makes spacing in the text irrelevant, but the
// argument types must still match.
bool speechenhTabHasMethod(QObject* pObject, const char* pcSignature)
{
    return pObject != nullptr &&
           pObject->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(pcSignature)) >= 0;
}

}  // namespace

TabAlgoStructureTovixSpeechEnhSubtab::TabAlgoStructureTovixSpeechEnhSubtab(TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_pTabs(new TovixTabWidget(this))
{
}

// A second factory for the same family replaces the first. Tabs already built keep their widgets,
// as the map is read only while a tab is being constructed. An empty function counts as not
// installed.
void TabAlgoStructureTovixSpeechEnh::setFamilyFactory(Family eFamily, FamilyFactory factory)
{
    speechenhTabFactories()[eFamily] = std::move(factory);
}

// The struct pointer is kept for the tab's lifetime, and the overview hands addresses of its flags
// to the check boxes, so a core that is rebuilt needs a new tab as well.
TabAlgoStructureTovixSpeechEnh::TabAlgoStructureTovixSpeechEnh(tTovixAlgCoreSpeechenh* psSpeechenh,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/speechenh_overview.html")), m_ps(psSpeechenh)
{
    // 1.
    m_pTabs = new TovixTabWidget(this);
    // Both pages exist before the builders run because buildSelectionTabs() adds to them. They
    // start without a parent and get one when they are added to the tab widget below.
    m_pSigselPage = new TabAlgoStructureTovixSpeechEnhSubtab(this, nullptr);
    m_pSrcPage = new TabAlgoStructureTovixSpeechEnhSubtab(this, nullptr);
    // 2. - 5.
    buildFamilyTabs();
    // This only fills the two pages; they join the tab bar afterwards, behind the family tabs, and
    // are added even when no selection or converter was built.
    buildSelectionTabs();
    m_pTabs->addTab(m_pSigselPage, tr("Signal selection"));
    m_pTabs->addTab(m_pSrcPage, tr("Sample rate conversion"));
    // 6.
    buildOverview();
    // The overview is built last but inserted at index 0. Inserting in front of the current page
    // leaves that page current, so the overview has to be selected explicitly to be what the user
    // sees first.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Creates the sub-tabs in the order of the table and stores each one under its enum value. A
// family that is skipped leaves its entry null, which later turns its overview block and its
// switching slot into no-ops.
void TabAlgoStructureTovixSpeechEnh::buildFamilyTabs()
{
    tTovixAlgCoreSpeechenh* ps = m_ps;
    struct Row
    {
        Family eFamily;
        bool bEnabled;
        const char* pcMessage;
        const char* pcName;
    };
    // A family needs both its enable flag and its struct, since the tabs work on the struct. Work
    // bench communication has no flag of its own here and repeats the condition of the
    // public-address system, so the two are offered together or not at all, as far as their
    // factories allow.
    const Row aRows[] = {
        {Family::Icc, ps->bIccEnabled && ps->psIcc != nullptr,
         "GUI: Initializing algorithmic layout - Speech enhancement - ICC...", "In-car communication"},
        {Family::Breathmask, ps->bBreathmaskEnabled && ps->psBreathmask != nullptr,
         "GUI: Initializing algorithmic layout - Speech enhancement - Breathing mask...", "Breathing mask"},
        {Family::Pas, ps->bPasEnabled && ps->psPas != nullptr,
         "GUI: Initializing algorithmic layout - Speech enhancement - Public address system...",
         "Public address system"},
        {Family::Workbenchcomm, ps->bPasEnabled && ps->psPas != nullptr,
         "GUI: Initializing algorithmic layout - Speech enhancement - Work bench comm...", "Work bench communication"},
        {Family::Eventdetect, ps->bEventdetectEnabled && ps->psEventdetect != nullptr,
         "GUI: Initializing algorithmic layout - Speech enhancement - Event detection...", "Event detection"},
    };
    for (const Row& r : aRows)
    {
        // Event detection's tab lives here; the others come through the
        // speechenhTabFactories of their libraries.
        auto it = speechenhTabFactories().find(r.eFamily);
        const bool bOwn = r.eFamily == Family::Eventdetect;
        // The order of the tests matters: the iterator is compared with end() before it is
        // dereferenced, and an empty std::function is rejected because calling it would throw.
        // Event detection bypasses both tests, so its iterator may be end() and is not used below.
        if (!r.bEnabled || (!bOwn && (it == speechenhTabFactories().end() || !it->second)))
            continue;
        TovixAlgCoreMessage(r.pcMessage, TOVIX_MESSAGE_INFO);
        QWidget* pTab = bOwn ? new TabAlgoStructureTovixSpeechEnhEventdetect(ps->psEventdetect, this, nullptr)
                             : it->second(ps, this);
        // A factory may decline by returning null. The family is then treated like a disabled one,
        // although its progress message has already been issued.
        if (pTab == nullptr)
            continue;
        // The enum value is the array index, so m_apFamily must have room for each value of
        // Family; a new family needs a larger array as well as a table row.
        m_apFamily[int(r.eFamily)] = pTab;
        m_pTabs->addTab(pTab, tr(r.pcName));
        // The connection uses the text form because pTab is only a QWidget to this code. Checking
        // for the signal first avoids a connect that fails at run time with a warning when the ICC
        // tab does not offer it.
        if (r.eFamily == Family::Icc && speechenhTabHasMethod(pTab, "sigPassGlobalCorr(float,float)"))
            connect(pTab, SIGNAL(sigPassGlobalCorr(float, float)), this, SLOT(passGlobalCorrection(float, float)));
    }
}

// Adds one tab per active signal selection and rate converter to the two gathering pages. Both
// tables are indexed by the enums Selection and Converter, and the same index is used later by
// showSelection() and showConverter().
void TabAlgoStructureTovixSpeechEnh::buildSelectionTabs()
{
    tTovixAlgCoreSpeechenh* ps = m_ps;
    struct Sel
    {
        // A selection gets a tab only if its family is enabled, its own path flag is set and its
        // struct exists.
        bool bFamily;
        T_BOOL bPath;
        tTovixAlgCoreCommonSigsel* psSel;
        QStringList outputs;
        QStringList inputs;
        QStringList channels;
        const char* pcName;
    };
    // The rows must stay in the order of the enum Selection, since the position here becomes the
    // index in m_apSigsel. The array bound rejects surplus rows at compile time, but a missing row
    // would be zero-filled and silently skipped, and a swapped pair would open the wrong tab.
    const Sel aSel[NumSelections] = {
        {ps->bIccEnabled != 0, ps->bSigselReferenceToIcc, ps->psSigselReferenceToIcc, {"Reference input"},
         {"ICC reference input"}, {"Reference input"}, "Signal selection ICC reference input"},
        {ps->bIccEnabled != 0, ps->bSigselMicToIcc, ps->psSigselMicToIcc, {"Microphone input"},
         {"ICC microphone input"}, {"Standard microphone"}, "Signal selection ICC microphone input"},
        {ps->bIccEnabled != 0, ps->bSigselPhoneToIcc, ps->psSigselPhoneToIcc, {"Phone input"}, {"ICC phone input"},
         {"Phone input"}, "Signal selection ICC phone input"},
        {ps->bIccEnabled != 0, ps->bSigselIccToOutputs, ps->psSigselIccToOutputs,
         {"Loudspeaker output", "Phone output", "Recognizer output"},
         {"ICC loudspeaker output", "ICC network uplink", "ICC recognizer output", "ICC phone loudspeaker output"},
         {"Loudspeaker output", "Phone output", "Recognizer output"}, "Signal selection ICC output"},
        {ps->bBreathmaskEnabled != 0, ps->bSigselMicToBreathmask, ps->psSigselMicToBreathmask, {"Microphone input"},
         {"Breathmask microphone input"}, {"Standard microphone"}, "Signal selection breathing mask microphone input"},
        {ps->bBreathmaskEnabled != 0, ps->bSigselRadioToBreathmask, ps->psSigselRadioToBreathmask, {"Radio input"},
         {"Breathmask radio input"}, {"Radio input"}, "Signal selection breathing mask radio input"},
        {ps->bBreathmaskEnabled != 0, ps->bSigselTtsToBreathmask, ps->psSigselTtsToBreathmask, {"TTS input"},
         {"Breathmask TTS input"}, {"TTS input"}, "Signal selection breathing mask input TTS input"},
        {ps->bBreathmaskEnabled != 0, ps->bSigselBreathmaskToLsp, ps->psSigselBreathmaskToLsp, {"Loudspeaker output"},
         {"Loudspeaker signal"}, {"Breathmask loudspeaker output"}, "Signal selection breathing mask loudspeaker output"},
        {ps->bBreathmaskEnabled != 0, ps->bSigselBreathmaskToRadio, ps->psSigselBreathmaskToRadio, {"Radio output"},
         {"Radio uplink signal"}, {"Breathmask radio output"}, "Signal selection breathing mask radio output"},
        {ps->bBreathmaskEnabled != 0, ps->bSigselBreathmaskToRecognizer, ps->psSigselBreathmaskToRecognizer,
         {"Recognizer output"}, {"Recognizer signal"}, {"Breathmask recognizer output"},
         "Signal selection recognizer breathing mask output"},
        {ps->bPasEnabled != 0, ps->bSigselMicToPas, ps->psSigselMicToPas, {"Microphone input"},
         {"PAS microphone input"}, {"Standard microphone"}, "Signal selection public address system input"},
        {ps->bPasEnabled != 0, ps->bSigselPasToLsp, ps->psSigselPasToLsp, {"Loudspeaker output"},
         {"Loudspeaker signal"}, {"PAS loudspeaker output"}, "Signal selection PAS output"},
        {ps->bEventdetectEnabled != 0, ps->bSigselMicToEvtDet, ps->psSigselMicToEvtDet, {"Microphone input"},
         {"Event detect microphone input"}, {"Standard microphone"}, "Signal selection event detection input"},
        {ps->bEventdetectEnabled != 0, ps->bSigselEventToOut, ps->psSigselEventToOut, {"Event detect output"},
         {"Event detect output"}, {"Output"}, "Signal selection event detection output"},
    };
    struct Src
    {
        bool bBuild;
        tTovixAlgCoreCommonSampleratecon* psSrc;
        const char* pcName;
    };
    // The order must follow the enum Converter. Only the ICC converter is tied to an extra flag;
    // for the others the family enable and an existing struct decide.
    const Src aSrc[NumConverters] = {
        {ps->bIccEnabled && ps->bSrcIcc, ps->psSrcIcc, "Sample rate conversion ICC"},
        {ps->bBreathmaskEnabled != 0, ps->psSrcBreathmask, "Sample rate conversion breathing mask"},
        {ps->bPasEnabled != 0, ps->psSrcPas, "Sample rate conversion public address system"},
        {ps->bEventdetectEnabled != 0, ps->psSrcEventdetectIn, "Sample rate conversion event detection input"},
        {ps->bEventdetectEnabled != 0, ps->psSrcEventdetectOut, "Sample rate conversion event detection output"},
    };
    // Each family's selections, then its converters.
    const int aiSelEnd[] = {SelMicToBreathmask, SelMicToPas, SelMicToEvtDet, NumSelections};
    // The ends are exclusive. With the enum values, family 0 covers selections 0 to 3 and
    // converter 0, family 1 selections 4 to 9 and converter 1, family 2 selections 10 and 11 and
    // converter 2, and family 3 selections 12 and 13 and converters 3 and 4.
    const int aiSrcEnd[] = {SrcBreathmask, SrcPas, SrcEventdetectIn, NumConverters};
    // The counters live outside the family loop and are not reset, so each family continues where
    // the previous one stopped.
    int iSel = 0, iSrc = 0;
    for (int f = 0; f < 4; ++f)
    {
        for (; iSel < aiSelEnd[f]; ++iSel)
        {
            const Sel& s = aSel[iSel];
            // A skipped selection keeps its null entry, and the index still advances, so later
            // entries stay aligned with the enum.
            if (!s.bFamily || !s.bPath || s.psSel == nullptr)
                continue;
            m_apSigsel[iSel] =
                new TabAlgoStructureTovixCommonSigsel(this, nullptr, s.psSel, s.outputs, s.inputs, s.channels);
            m_pSigselPage->tabs()->addTab(m_apSigsel[iSel], tr(s.pcName));
        }
        for (; iSrc < aiSrcEnd[f]; ++iSrc)
        {
            const Src& c = aSrc[iSrc];
            if (!c.bBuild || c.psSrc == nullptr)
                continue;
            m_apSrc[iSrc] = new TabAlgoStructureTovixSampleRateConversion(c.psSrc, this, nullptr);
            m_pSrcPage->tabs()->addTab(m_apSrc[iSrc], tr(c.pcName));
        }
    }
}

// Draws one row per family with five blocks: input selection, converter, the family itself,
// converter, output selection. Rows of disabled families are drawn too, but their buttons are
// passed as disabled and their boxes have no flag. familyTab() is read here, so buildFamilyTabs()
// must have run.
void TabAlgoStructureTovixSpeechEnh::buildOverview()
{
    tTovixAlgCoreSpeechenh* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 16, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // A pointer to a member slot lets the table carry the click target of each block; clicked()
    // passes a bool, which Qt drops for slots without parameters.
    typedef void (TabAlgoStructureTovixSpeechEnh::*Slot)();
    struct Row
    {
        double y;
        double h;
        bool bEnabled;
        QString qFamily, qFamilyNarrow;
        QWidget* pFamilyTab;
        Slot pfSelIn, pfSrcIn, pfSrcOut, pfSelOut;
        // Flags of the boxes right of the five blocks (null: unbound).
        T_BOOL* apbFlag[5];
    };
    // These helpers return the address of a run byte inside the live struct, or null when the
    // family is off or the struct is absent. The pointer test comes before the member's address is
    // taken. One converter struct carries both directions: the down byte belongs to the block
    // before the family, the up byte to the block behind it.
    auto srcDown = [](bool b, tTovixAlgCoreCommonSampleratecon* p) { return b && p ? &p->bActiveDown : nullptr; };
    auto srcUp = [](bool b, tTovixAlgCoreCommonSampleratecon* p) { return b && p ? &p->bActiveUp : nullptr; };
    auto selOn = [](bool b, tTovixAlgCoreCommonSigsel* p) { return b && p ? &p->bActive : nullptr; };
    const bool bIcc = ps->bIccEnabled != 0, bBm = ps->bBreathmaskEnabled != 0, bPas = ps->bPasEnabled != 0,
               bEd = ps->bEventdetectEnabled != 0;
    // The first two numbers are the row's top and height in grid units, with one unit left free
    // between rows: ICC takes 0 to 3, so the breathing mask starts at 4. The public-address and
    // work bench rows bind the same flags and open the same selection and converter tabs, so a
    // switch in one row acts on the other as well.
    const Row aRows[] = {
        {0, 3, bIcc, tr("In-car\ncomm."), tr("In-car\ncomm."), familyTab(Family::Icc),
         &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelIccInput, &TabAlgoStructureTovixSpeechEnh::switchToTabSrcIcc,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSrcIcc, &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelIccOutput,
         {bIcc ? &ps->bSigselIccInOn : nullptr, srcDown(bIcc, ps->psSrcIcc),
          bIcc && ps->psIcc ? &ps->psIcc->bActive : nullptr, srcUp(bIcc, ps->psSrcIcc),
          bIcc ? &ps->bSigselIccOutOn : nullptr}},
        {4, 3, bBm, tr("Breathing\nmask"), tr("Breath.\nmask"), familyTab(Family::Breathmask),
         &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelBreathmaskInput,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSrcBreathmask,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSrcBreathmask,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelBreathmaskOutput,
         {bBm ? &ps->bSigselBreathmaskInOn : nullptr, srcDown(bBm, ps->psSrcBreathmask),
          bBm && ps->psBreathmask ? &ps->psBreathmask->bActive : nullptr, srcUp(bBm, ps->psSrcBreathmask),
          bBm ? &ps->bSigselBreathmaskOutOn : nullptr}},
        {8, 1, bPas, tr("PA\nsystem"), tr("PA\nsystem"), familyTab(Family::Pas),
         &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelPasInput, &TabAlgoStructureTovixSpeechEnh::switchToTabSrcPas,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSrcPas, &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelPasOutput,
         {bPas ? &ps->bSigselPasInOn : nullptr, srcDown(bPas, ps->psSrcPas),
          bPas && ps->psPas ? &ps->psPas->bActive : nullptr, srcUp(bPas, ps->psSrcPas),
          bPas ? &ps->bSigselPasOutOn : nullptr}},
        {10, 1, bPas, tr("Work bench\ncomm."), tr("WB\ncomm"), familyTab(Family::Workbenchcomm),
         &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelPasInput, &TabAlgoStructureTovixSpeechEnh::switchToTabSrcPas,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSrcPas, &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelPasOutput,
         {bPas ? &ps->bSigselPasInOn : nullptr, srcDown(bPas, ps->psSrcPas),
          bPas && ps->psPas ? &ps->psPas->bActive : nullptr, srcUp(bPas, ps->psSrcPas),
          bPas ? &ps->bSigselPasOutOn : nullptr}},
        // Event detection has no selection switches: its boxes bind the
        // selections' and converters' own run bytes (never the family
        // enable, which stays as init set it), and none without the family.
        {12, 1, bEd, tr("Event\ndetection"), tr("Event\ndetect"), familyTab(Family::Eventdetect),
         &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelEventdetectInput,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSrcEventdetectIn,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSrcEventdetectOut,
         &TabAlgoStructureTovixSpeechEnh::switchToTabSigSelEventdetectOutput,
         {selOn(bEd && ps->bSigselMicToEvtDet, ps->psSigselMicToEvtDet),
          srcDown(bEd && ps->bSrcEventdetectIn, ps->psSrcEventdetectIn),
          bEd && ps->psEventdetect ? &ps->psEventdetect->bActive : nullptr,
          srcUp(bEd && ps->bSrcEventdetectOut, ps->psSrcEventdetectOut),
          selOn(bEd && ps->bSigselEventToOut, ps->psSigselEventToOut)}},
    };
    const QString qSel = tr("Signal\nselection"), qSelNarrow = tr("Sig.\nsel.");
    const QString qSrc = tr("Sample rate\nconversion"), qSrcNarrow = tr("Sample.\nrate co.");
    for (const Row& r : aRows)
    {
        const QString aqWide[5] = {qSel, qSrc, r.qFamily, qSrc, qSel};
        const QString aqNarrow[5] = {qSelNarrow, qSrcNarrow, r.qFamilyNarrow, qSrcNarrow, qSelNarrow};
        // The middle block has no slot because it is given its family tab as a target widget
        // instead; the outer four are connected to slots that choose a page and a tab within it.
        const Slot apfSlots[5] = {r.pfSelIn, r.pfSrcIn, nullptr, r.pfSrcOut, r.pfSelOut};
        for (int b = 0; b < 5; ++b)
        {
            QWidget* pTarget = b == 2 ? r.pFamilyTab : nullptr;
            // Buttons sit in the even columns 0, 2, 4, 6 and 8, and each check box in the odd
            // column to the right of its button. A missing family tab passes a null target.
            TovixGuiCommonOverviewPushButton* pButton =
                o->addPushButton(o, aqWide[b], aqNarrow[b], r.bEnabled, pTarget, 2 * b, r.y, 0, 0, 1, r.h);
            if (apfSlots[b] != nullptr && pButton != nullptr)
                connect(pButton, &QPushButton::clicked, this, apfSlots[b]);
            TovixGuiCommonOverviewCheckBox* pBox =
                o->addCheckBox(o, r.apbFlag[b], 2 * b + 1, r.y, 0, 0, tr("On"), QString());
            // A box without a flag has nothing to switch, so it is disabled rather than left
            // clickable without effect.
            if (pBox != nullptr && r.apbFlag[b] == nullptr)
                pBox->setEnabled(false);
        }
        // Lines through the row at mid-height.
        const double yMid = r.y + 0.5 * r.h;
        // For the ICC row yMid is 0 + 0.5 * 3 = 1.5. The first line comes in from column -1 to
        // block column 0; the others run from the previous block's box column to the next block,
        // for example 1 to 2 for b = 1 and 7 to 8 for b = 4. The line after the loop leads from
        // column 9 out to 9.9.
        for (int b = 0; b < 5; ++b)
            o->addConnector(0, 6, b == 0 ? -1.0 : 2.0 * b - 1.0, yMid, 0, 0, 2.0 * b, yMid, 0, 0, true);
        o->addConnector(0, 6, 9, yMid, 0, 0, 9.9, yMid, 0, 0, true);
    }
    // Each signal name is split into two labels at the same grid position, one aligned to the top
    // and one to the bottom, so that the halves do not overlap. Inputs align left at column -1,
    // outputs right at column 9.9.
    const int iTopLeft = Qt::AlignTop | Qt::AlignLeft, iBottomLeft = Qt::AlignBottom | Qt::AlignLeft;
    const int iTopRight = Qt::AlignTop | Qt::AlignRight, iBottomRight = Qt::AlignBottom | Qt::AlignRight;
    struct Label
    {
        double y;
        const char *pcTop, *pcTopNarrow, *pcBottom, *pcBottomNarrow;
    };
    // These positions are fixed and do not depend on which families are enabled. They share the
    // grid of the rows, so moving a row means checking the labels beside it.
    const Label aInputs[] = {{0.5, "Reference", "Ref.", "signals", "signals"},
                             {2.5, "Microphone", "Mic.", "signals", "signals"},
                             {4.5, "Phone", "Phone", "downlink signals", "downl."},
                             {6.5, "TTS output", "TTS", "signals", "output"}};
    for (const Label& l : aInputs)
    {
        o->addLabel(tr(l.pcTop), tr(l.pcTopNarrow), iTopLeft, -1, l.y, 0, 0);
        o->addLabel(tr(l.pcBottom), tr(l.pcBottomNarrow), iBottomLeft, -1, l.y, 0, 0);
    }
    const Label aOutputs[] = {{0.5, "Loudspeaker", "Lsp.", "signals", "signals"},
                              {2.5, "Phone uplink", "Phone", "signals", "upl."},
                              {4.5, "Input", "Recog.", "for recog.", "output"}};
    for (const Label& l : aOutputs)
    {
        o->addLabel(tr(l.pcTop), tr(l.pcTopNarrow), iTopRight, 9.9, l.y, 0, 0);
        o->addLabel(tr(l.pcBottom), tr(l.pcBottomNarrow), iBottomRight, 9.9, l.y, 0, 0);
    }
    // Both updates come after the last row, so that they cover the connectors of the whole
    // diagram.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// ------------------------------------------------------------ switching

void TabAlgoStructureTovixSpeechEnh::switchToTabSpeechenhIcc()
{
    // Without an ICC tab the current page stays as it is.
    if (QWidget* p = familyTab(Family::Icc))
        m_pTabs->setCurrentWidget(p);
}

void TabAlgoStructureTovixSpeechEnh::switchToTabSpeechenhBreathmask()
{
    if (QWidget* p = familyTab(Family::Breathmask))
        m_pTabs->setCurrentWidget(p);
}

void TabAlgoStructureTovixSpeechEnh::switchToTabSpeechenhPas()
{
    // The PAS block of the overview opens the PAS tab; this slot leaves the
    // page as it is.
}

void TabAlgoStructureTovixSpeechEnh::switchToTabSpeechenhEventdetect()
{
    if (QWidget* p = familyTab(Family::Eventdetect))
        m_pTabs->setCurrentWidget(p);
}

// The gathering page comes to the front even if selection i has no tab; the page then shows
// whichever inner tab was current. The index is not checked and must lie between 0 and
// NumSelections - 1.
void TabAlgoStructureTovixSpeechEnh::showSelection(int i)
{
    m_pTabs->setCurrentWidget(m_pSigselPage);
    if (m_apSigsel[i] != nullptr)
        m_pSigselPage->tabs()->setCurrentWidget(m_apSigsel[i]);
}

// Works like showSelection() on the converter page, with an index below NumConverters.
void TabAlgoStructureTovixSpeechEnh::showConverter(int i)
{
    m_pTabs->setCurrentWidget(m_pSrcPage);
    if (m_apSrc[i] != nullptr)
        m_pSrcPage->tabs()->setCurrentWidget(m_apSrc[i]);
}

// A block of the diagram can stand for several selections but opens just one. The ICC input block
// goes to the reference selection, and the microphone and phone selections are reached from there
// through the page's own tabs.
void TabAlgoStructureTovixSpeechEnh::switchToTabSigSelIccInput() { showSelection(SelReferenceToIcc); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSigSelIccOutput() { showSelection(SelIccToOutputs); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSigSelBreathmaskInput() { showSelection(SelMicToBreathmask); }
// The loudspeaker selection represents the three breathing mask outputs.
void TabAlgoStructureTovixSpeechEnh::switchToTabSigSelBreathmaskOutput() { showSelection(SelBreathmaskToLsp); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSigSelPasInput() { showSelection(SelMicToPas); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSigSelPasOutput() { showSelection(SelPasToLsp); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSigSelEventdetectInput() { showSelection(SelMicToEvtDet); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSigSelEventdetectOutput() { showSelection(SelEventToOut); }
// Both converter blocks of the ICC row lead here, since one converter struct and one tab serve the
// two directions.
void TabAlgoStructureTovixSpeechEnh::switchToTabSrcIcc() { showConverter(SrcIcc); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSrcBreathmask() { showConverter(SrcBreathmask); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSrcPas() { showConverter(SrcPas); }
// Event detection has separate converters for input and output, so its two blocks need separate
// slots.
void TabAlgoStructureTovixSpeechEnh::switchToTabSrcEventdetectIn() { showConverter(SrcEventdetectIn); }
void TabAlgoStructureTovixSpeechEnh::switchToTabSrcEventdetectOut() { showConverter(SrcEventdetectOut); }

// Receives the ICC tab's signal and emits it again as this tab's own, so that a receiver can
// connect to this tab without knowing the ICC tab.
void TabAlgoStructureTovixSpeechEnh::passGlobalCorrection(float fCorrGain, float fCorrNoise)
{
    emit sigPassGlobalCorr(fCorrGain, fCorrNoise);
}

// ------------------------------------------------- requests and hooks

void TabAlgoStructureTovixSpeechEnh::handleUpdateRequest(const QString& qModulePath)
{
    // For "Icc.Postproc.Gaindelay.Mute" the first section matches and the ICC tab receives
    // "Postproc.Gaindelay.Mute". Paths that start with another section are ignored, as is each
    // path when there is no ICC tab.
    QWidget* pIcc = familyTab(Family::Icc);
    if (pIcc == nullptr || firstNameSection(qModulePath) != QLatin1String("Icc"))
        return;
    // The slot is optional, so it is looked up before the call. The direct connection runs it at
    // once in the calling thread, and the refresh has been carried out when this method returns.
    if (speechenhTabHasMethod(pIcc, "handleUpdateRequest(QString)"))
        QMetaObject::invokeMethod(pIcc, "handleUpdateRequest", Qt::DirectConnection,
                                  Q_ARG(QString, remainingNameSections(qModulePath)));
}

void TabAlgoStructureTovixSpeechEnh::startProcessing()
{
    QWidget* pIcc = familyTab(Family::Icc);
    // A null pIcc needs no test of its own because speechenhTabHasMethod() answers false for it.
    // The call is direct, so the ICC tab has handled the start before control returns to the
    // caller.
    if (m_ps->bIccEnabled && speechenhTabHasMethod(pIcc, "startProcessing()"))
        QMetaObject::invokeMethod(pIcc, "startProcessing", Qt::DirectConnection);
}

void TabAlgoStructureTovixSpeechEnh::stopProcessing()
{
    QWidget* pIcc = familyTab(Family::Icc);
    // Mirrors startProcessing() with the same conditions, so an ICC tab that offers both slots
    // gets its stop under the same enable flag as its start.
    if (m_ps->bIccEnabled && speechenhTabHasMethod(pIcc, "stopProcessing()"))
        QMetaObject::invokeMethod(pIcc, "stopProcessing", Qt::DirectConnection);
}
