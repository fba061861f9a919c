/*
 * Builds the tab tree for the breathing mask: a top page, a page per stage, and inside the stages
 * a page per processing module. The stage constructors first create pages for the core structs
 * that exist, then list the diagram's blocks, labels and lines in tables, draw them with fill()
 * and hand the diagram to finishOverview(), which places it in front as "Main". Page pointers flow
 * from the tab creation into the block tables, and a module that is absent leaves its pointer null
 * there. Check boxes and spin boxes receive addresses inside the core structs, so user input acts
 * on those structs and not on a copy.
 */
#include "gui/speechenh/breathmask/breathmask_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/scroll_page.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "core/speechenh/breathmask/postproc.h"
#include "core/speechenh/breathmask/preproc.h"
#include "core/speechenh/breathmask/sigenh.h"
#include "gui/common/agc.h"
#include "gui/common/biquad.h"
#include "gui/common/equalizer_peak.h"
#include "gui/common/filterbank.h"
#include "gui/common/limiter.h"
#include "gui/speechenh/breathmask/eq.h"
#include "gui/speechenh/breathmask/micsigenh.h"
#include "gui/speechenh/breathmask/radiosigenh.h"

namespace
{

// One module in a diagram: a button plus its "On" check box. Positions and sizes are in diagram
// grid units and may be fractional. fill() gives the box the same y and yo as the button. In the
// tables below xBox equals x + w, the block's right edge, for example 7 + 1.2 = 8.2, so change it
// whenever x or w changes.
struct Block
{
    const char* pcWide;
    const char* pcNarrow;
    double x, y;
    int yo;  // row offset in percent
    double w, h;
    // Taken from the stage's enable flag, while pPage and pbActive follow from the module pointer.
    // The two sources are independent, so an entry must fill in both.
    bool bEnabled;
    QWidget* pPage;
    double xBox;
    T_BOOL* pbActive;  // null: the box stays unbound and disabled
};

// One line of caption text. A two-line caption is two entries at the same point, one aligned to
// the top and one to the bottom, such as "Loudspeaker" and "signals" at (-1, 0.5). Move both
// entries together.
struct Label
{
    const char* pcWide;
    const char* pcNarrow;
    int iAlign;
    double x, y;
    int yo;
};

// One straight connector. In the tables below, entries with orientation 0 keep y constant and
// entries with orientation 1 keep x constant, so a bend takes two entries that share an end point.
struct Line
{
    int iOrientation, iKind;
    double x1, y1;
    // Applies to the start point only; fill() passes 0 as the offset of the end point.
    int yo1;
    double x2, y2;
};

// Held as int to match Label::iAlign. The first letter gives the horizontal side (L, R or C for
// centre), the second the vertical one (T or B).
const int kLT = Qt::AlignLeft | Qt::AlignTop, kLB = Qt::AlignLeft | Qt::AlignBottom;
const int kRT = Qt::AlignRight | Qt::AlignTop, kRB = Qt::AlignRight | Qt::AlignBottom;
const int kCT = Qt::AlignHCenter | Qt::AlignTop, kCB = Qt::AlignHCenter | Qt::AlignBottom;

// Draws the three tables into the diagram. The arrays are taken by reference so that their lengths
// are deduced: a table can gain or lose rows without a count to maintain. A table cannot be empty,
// because C++ has no zero-length arrays. The pages named in the blocks must have been created
// before the call.
template <size_t NB, size_t NL, size_t NC>
void fill(TabAlgoStructureCommonOverviewGui* o, const Block (&blocks)[NB], const Label (&labels)[NL],
          const Line (&lines)[NC])
{
    // A block is drawn even when its module was not built; its page and flag pointers are then
    // null, so the diagram keeps the same shape in each configuration.
    for (const Block& b : blocks)
    {
        o->addPushButton(o, QString::fromUtf8(b.pcWide), QString::fromUtf8(b.pcNarrow), b.bEnabled, b.pPage, b.x, b.y,
                         0, b.yo, b.w, b.h);
        // Shares the row and row offset of the button above, so a block moved by yo takes its box
        // along.
        o->addCheckBox(o, b.pbActive, b.xBox, b.y, 0, b.yo, QStringLiteral("On"), QString());
    }
    for (const Label& l : labels)
        o->addLabel(QString::fromUtf8(l.pcWide), QString::fromUtf8(l.pcNarrow), l.iAlign, l.x, l.y, 0, l.yo);
    for (const Line& c : lines)
        o->addConnector(c.iOrientation, c.iKind, c.x1, c.y1, 0, c.yo1, c.x2, c.y2, 0, 0, true);
    // Both updates run once, after the last connector has been added, so they work on the complete
    // set. Adding a connector later would call for running them again, in this order.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Gives the address of a module's live bActive flag, or null when the module does not exist, so
// the block tables can be written without a null test per entry. It accepts any struct type with a
// T_BOOL member called bActive.
template <typename M>
T_BOOL* activeOf(M* ps)
{
    return ps != nullptr ? &ps->bActive : nullptr;
}

}  // namespace

// ------------------------------------------------------------- stage base

TabAlgoStructureTovixSpeechEnhBreathmaskStage::TabAlgoStructureTovixSpeechEnhBreathmaskStage(
    TovixWidget* pParentTovixWidget, QWidget* pParent, const QString& qInfoPage)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage)
{
    // Passing this to the constructor installs the layout on the page. Zero margins let the tab
    // widget reach the page's edges; otherwise each nesting level of tabs would add another
    // border.
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    // Created in the base constructor, so it exists before a derived constructor's body starts
    // adding its module pages.
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
}

// Finds a tab by its title. The comparison is exact and case-sensitive and the first match wins,
// so the titles given to addTab() in this code also serve as lookup keys: rewording one changes
// what a caller has to ask for. "Main" is found only after finishOverview() has run.
QWidget* TabAlgoStructureTovixSpeechEnhBreathmaskStage::page(const QString& qTitle) const
{
    for (int i = 0; i < m_pTabs->count(); ++i)
        if (m_pTabs->tabText(i) == qTitle)
            return m_pTabs->widget(i);
    // The normal result for a module that was not built, since no tab was added for it. Callers
    // have to test for null.
    return nullptr;
}

// Last step of a stage constructor. The diagram can only be drawn once the module pages exist,
// because its blocks point to them, yet it has to be the first tab. Hence it is inserted at index
// 0, which moves the other tabs one place to the right.
void TabAlgoStructureTovixSpeechEnhBreathmaskStage::finishOverview(TabAlgoStructureCommonOverviewGui* pOverview)
{
    m_pOverview = pOverview;
    m_pTabs->insertTab(0, pOverview, QStringLiteral("Main"));
    // Needed because a tab widget keeps its current page when another is inserted in front of it.
    // Without this call a stage with modules would open on its first module page.
    m_pTabs->setCurrentWidget(pOverview);
}

// --------------------------------------------------------------- gain tab

TabAlgoStructureTovixSpeechEnhBreathmaskPostprocGain::TabAlgoStructureTovixSpeechEnhBreathmaskPostprocGain(
    tTovixAlgCoreSpeechenhBreathmaskPostprocGain* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    // Filled in by the call below with the widget inside the scroll area. The group box needs that
    // widget as its parent, not this, in order to scroll with the page.
    QWidget* pInner = nullptr;
    QGridLayout* pInnerGrid = flushScrollPageLayout<QGridLayout>(this, &pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Parameters"), pInner);
    pInnerGrid->addWidget(pGroup, 0, 0);
    // The two spacers take up the free width in column 1 and the free height in row 1, which holds
    // the group box in the upper left corner when the page grows.
    pInnerGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    pInnerGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    QGridLayout* G = new QGridLayout(pGroup);
    G->setAlignment(Qt::AlignTop);
    G->setRowMinimumHeight(0, 10);
    // Local description of one possible gain control. pf is null exactly when bExists is false, so
    // bExists must be tested before pf is used.
    struct Row
    {
        bool bExists;
        T_FLOAT* pf;
        const char* pcLabel;
    };
    // The output counts are checked before an element address is formed, so neither gain array is
    // touched when it has no such entry. The table covers two loudspeaker gains and one radio
    // gain; higher counts add no further rows.
    const Row rows[] = {{ps->iNumLspOut >= 1, ps->iNumLspOut >= 1 ? &ps->pfGain[0] : nullptr, "Gain Lsp 0 [dB]"},
                        {ps->iNumLspOut >= 2, ps->iNumLspOut >= 2 ? &ps->pfGain[1] : nullptr, "Gain Lsp 1 [dB]"},
                        {ps->iNumRadioOut >= 1, ps->iNumRadioOut >= 1 ? &ps->pfGainRadio[0] : nullptr,
                         "Gain Radio 0 [dB]"}};
    // Counts the rows actually built, not the table entries, so a skipped gain leaves no gap. With
    // one loudspeaker and one radio output, "Gain Lsp 0" lands in grid row 0 and "Gain Radio 0" in
    // row 1.
    int r = 0;
    for (const Row& row : rows)
    {
        if (!row.bExists)
            continue;
        // The box gets the address of the gain and the amplitude scale, and works in dB from -40
        // to 40 in steps of 0.5. As an amplitude ratio that range runs from 0.01 to 100.
        TovixGuiSpinBox* pBox = new TovixGuiSpinBox(row.pf, TOVIX_SCALE_AMPLITUDE_DB, ps->iFrameshift, ps->fSampleRate,
                                                    -40.0f, 40.0f, 0.5f);
        pBox->setParent(pGroup);
        // One decimal is enough to show the 0.5 dB step. It is set before the first updateValue(),
        // so the initial gain is already displayed with it.
        pBox->setDecimals(1);
        pBox->updateValue();
        G->addWidget(pBox, r, 0);
        G->addWidget(new QLabel(QString::fromLatin1(row.pcLabel), pGroup), r, 1);
        // m_boxes and m_labels grow together, so one index addresses a box and its text. The index
        // follows the built rows, not the output number: with a single loudspeaker output, index 1
        // is the radio gain.
        m_boxes.append(pBox);
        m_labels.append(QString::fromLatin1(row.pcLabel));
        ++r;
    }
}

// ---------------------------------------------------------------- TTS tab

TabAlgoStructureTovixSpeechEnhBreathmaskSigenhTtssigenh::TabAlgoStructureTovixSpeechEnhBreathmaskSigenhTtssigenh(
    tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh*, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhBreathmaskStage(pParentTovixWidget, pParent, QString())
{
    // The core struct is not read, hence the unnamed parameter. The diagram goes in without
    // blocks, labels or lines, and "Main" is the page's only tab.
    finishOverview(new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this, this));
}

// ----------------------------------------------------- pre-processing tab

TabAlgoStructureTovixSpeechEnhBreathmaskPreproc::TabAlgoStructureTovixSpeechEnhBreathmaskPreproc(
    tTovixAlgCoreSpeechenhBreathmaskPreproc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhBreathmaskStage(pParentTovixWidget, pParent, QString())
{
    const QString qBiquadPage = QStringLiteral("qrc:/res/gui_pc_common_biquad.html");
    // The order loudspeaker, microphone, radio, TTS is shared by this array, the titles and the
    // first four entries of apPages. The block table picks pages by these indices, so reordering
    // one means reordering them all.
    tTovixAlgCoreCommonBiquad* const apHp[4] = {ps->psHighpassLsp, ps->psHighpassMic, ps->psHighpassRadio,
                                                ps->psHighpassTts};
    const char* const titles[4] = {"Highpass Loudspeaker", "Highpass Microphone", "Highpass Phone", "Highpass Tts"};
    // Entries 0 to 3 are the high-pass pages and entry 4 is the analysis filterbank. The empty
    // braces set all five to null, which is what the block table needs for modules that are not
    // built.
    QWidget* apPages[5] = {};
    for (int i = 0; i < 4; ++i)
        if (apHp[i] != nullptr)
        {
            apPages[i] = new TabAlgoStructureTovixCommonBiquadPlot(apHp[i], this, m_pTabs, qBiquadPage);
            m_pTabs->addTab(apPages[i], QString::fromLatin1(titles[i]));
        }
    // The loudspeaker instance stands for the filterbank as a whole: it supplies the page here,
    // and in the block table the flag behind the single "On" box.
    if (ps->psAnaFbLsp != nullptr)
    {
        apPages[4] = new TabAlgoStructureTovixCommonFilterbank(ps->psAnaFbLsp, ps->fSampleRate, this, m_pTabs);
        m_pTabs->addTab(apPages[4], QStringLiteral("Analysis filterbank"));
    }
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 4, m_pTabs, QString(), this, this);
    // Each high-pass sits on the row of its channel, at y = 0, 2, 4 and 6. The filterbank block
    // starts at y = 0 with height 7, so it spans the four channel lines at 0.5, 2.5, 4.5 and 6.5.
    const Block blocks[] = {
        {"Highpass", "HP", 2, 0, 0, 1, 1, ps->bHighpassLspEnabled != 0, apPages[0], 3, activeOf(ps->psHighpassLsp)},
        {"Highpass", "HP", 2, 2, 0, 1, 1, ps->bHighpassMicEnabled != 0, apPages[1], 3, activeOf(ps->psHighpassMic)},
        {"Highpass", "HP", 2, 4, 0, 1, 1, ps->bHighpassRadioEnabled != 0, apPages[2], 3,
         activeOf(ps->psHighpassRadio)},
        {"Highpass", "HP", 2, 6, 0, 1, 1, ps->bHighpassTtsEnabled != 0, apPages[3], 3, activeOf(ps->psHighpassTts)},
        {"Analysis\nfilterbank", "Ana.\nfilterb.", 4, 0, 0, 1, 7, ps->bAnaFbEnabled != 0, apPages[4], 5,
         activeOf(ps->psAnaFbLsp)},
    };
    const Label labels[] = {
        {"Loudspeaker", "Loudsp.", kLT, -1, 0.5, 0},     {"signals", "signals", kLB, -1, 0.5, 0},
        {"Microphone", "Mic.", kLT, -1, 2.5, 0},         {"signals", "signals", kLB, -1, 2.5, 0},
        {"Radio down-", "Radio", kLT, -1, 4.5, 0},       {"link signals", "signals", kLB, -1, 4.5, 0},
        {"Dialog (TTS)", "Dialog", kLT, -1, 6.5, 0},     {"signals", "signals", kLB, -1, 6.5, 0},
        {"Loudspeaker", "Loudsp.", kRT, 7.93, 0.5, 0},   {"spectrum", "spec.", kRB, 7.93, 0.5, 0},
        {"Microphone", "Mic.", kRT, 7.93, 2.5, 0},       {"spectrum", "spec.", kRB, 7.93, 2.5, 0},
        {"Radio down-", "Radio", kRT, 7.93, 4.5, 0},     {"link spectrum", "spec.", kRB, 7.93, 4.5, 0},
        {"Dialog (TTS)", "Dialog", kRT, 7.93, 6.5, 0},   {"spectrum", "spec.", kRB, 7.93, 6.5, 0},
    };
    // Each channel is drawn as three pieces that stop at the block edges: -1 to 2, 3 to 4 and 5 to
    // 8. The gaps are the high-pass (x = 2, width 1) and the filterbank (x = 4, width 1). The line
    // height is the middle of the high-pass, for example 2 + 1/2 = 2.5. Moving a block means
    // adjusting these numbers as well.
    const Line lines[] = {
        {0, 6, -1, 0.5, 0, 2, 0.5}, {0, 6, 3, 0.5, 0, 4, 0.5}, {0, 6, 5, 0.5, 0, 8, 0.5},
        {0, 6, -1, 2.5, 0, 2, 2.5}, {0, 6, 3, 2.5, 0, 4, 2.5}, {0, 6, 5, 2.5, 0, 8, 2.5},
        {0, 6, -1, 4.5, 0, 2, 4.5}, {0, 6, 3, 4.5, 0, 4, 4.5}, {0, 6, 5, 4.5, 0, 8, 4.5},
        {0, 6, -1, 6.5, 0, 2, 6.5}, {0, 6, 3, 6.5, 0, 4, 6.5}, {0, 6, 5, 6.5, 0, 8, 6.5},
    };
    fill(o, blocks, labels, lines);
    finishOverview(o);
}

// ------------------------------------------------- signal-enhancement tab

TabAlgoStructureTovixSpeechEnhBreathmaskSigenh::TabAlgoStructureTovixSpeechEnhBreathmaskSigenh(
    tTovixAlgCoreSpeechenhBreathmaskSigenh* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhBreathmaskStage(
          pParentTovixWidget, pParent, QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_breath_mask_sigenh.html"))
{
    // These start as null and stay so for a sub-module without a core struct; the block table
    // below reads all four either way.
    QWidget* pMic = nullptr;
    QWidget* pRadio = nullptr;
    QWidget* pTts = nullptr;
    QWidget* pEq = nullptr;
    if (ps->psMicsigenh != nullptr)
    {
        pMic = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh(ps->psMicsigenh, this, m_pTabs);
        m_pTabs->addTab(pMic, QStringLiteral("Microphone signal enhancement"));
    }
    if (ps->psRadiosigenh != nullptr)
    {
        pRadio = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenh(ps->psRadiosigenh, this, m_pTabs);
        m_pTabs->addTab(pRadio, QStringLiteral("Radio signal enhancement"));
    }
    if (ps->psTtssigenh != nullptr)
    {
        pTts = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhTtssigenh(ps->psTtssigenh, this, m_pTabs);
        m_pTabs->addTab(pTts, QStringLiteral("Tts signal enhancement"));
    }
    if (ps->psEq != nullptr)
    {
        pEq = new TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEq(ps->psEq, this, m_pTabs);
        m_pTabs->addTab(pEq, QStringLiteral("Equalizer and combiner"));
    }
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(6, 4, m_pTabs, QString(), this, this);
    // The microphone block has height 3 because several lines leave it at different heights. The
    // equaliser starts at y = 1 with an offset of -10 percent, so its upper edge lies at 0.9: the
    // line at y = 1 meets its side instead of its corner, and the noise line at 0.5 passes above
    // it.
    const Block blocks[] = {
        {"Microphone\nsignal enhancement", "Mic.\nsig. enh.", 2, 0, 0, 2, 3, ps->bMicsigenhEnabled != 0, pMic, 4,
         activeOf(ps->psMicsigenh)},
        {"Radio signal enhancement", "Radio sig. enh.", 2, 4, 0, 2, 1, ps->bRadiosigenhEnabled != 0, pRadio, 4,
         activeOf(ps->psRadiosigenh)},
        {"TTS signal enhancement", "TTS sig. enh.", 2, 6, 0, 2, 1, ps->bTtssigenhEnabled != 0, pTts, 4,
         activeOf(ps->psTtssigenh)},
        {"Equalizer\nand\ncombiner", "Equalizer\nand\ncombiner", 7, 1, -10, 1.2, 6, ps->bEqEnabled != 0, pEq, 8.2,
         activeOf(ps->psEq)},
    };
    // The captions of the equaliser's three outputs carry the same -15 percent offset as the start
    // of their connectors, so change the offset in both tables together.
    const Label labels[] = {
        {"Loudspeaker", "Loudsp.", kLT, -1, 0.5, 0},
        {"spectrum", "spec.", kLB, -1, 0.5, 0},
        {"Microphone", "Mic.", kLT, -1, 2.5, 0},
        {"spectrum", "spec.", kLB, -1, 2.5, 0},
        {"Radio down-", "Radio", kLT, -1, 4.5, 0},
        {"link spectrum", "spec.", kLB, -1, 4.5, 0},
        {"Dialog (TTS)", "Dialog", kLT, -1, 6.5, 0},
        {"spectrum", "spec.", kLB, -1, 6.5, 0},
        {"Enh. mic. spec. for Loudsp.", "Enh. mic. spec.", kCT, 5, 1, 0},
        {"Radio uplink spectrum", "Radio uplink spec.", kCT, 5, 2.2, 0},
        {"Recognition spectrum", "Recog. spec.", kCT, 5, 2.9, 0},
        {"Loudspeaker", "Loudsp.", kRT, 11.93, 2.5, -15},
        {"spectrum", "spec.", kRB, 11.93, 2.5, -15},
        {"Noise", "Noise", kRT, 11.93, 0.5, 0},
        {"estimation", "est.", kRB, 11.93, 0.5, 0},
        {"Radio uplink", "Radio", kRT, 11.93, 4.5, -15},
        {"spectrum", "uplink", kRB, 11.93, 4.5, -15},
        {"Recognizer", "Recog.", kRT, 11.93, 6.5, -15},
        {"spectrum", "spec.", kRB, 11.93, 6.5, -15},
    };
    // The noise estimate runs from x = 4 straight to 12, past the equaliser. The three outputs
    // start at 8.2, the equaliser's right edge (7 + 1.2).
    const Line lines[] = {
        {0, 6, -1, 0.5, 0, 2, 0.5},  {0, 6, -1, 2.5, 0, 2, 2.5},   {0, 6, -1, 4.5, 0, 2, 4.5},
        {0, 6, -1, 6.5, 0, 2, 6.5},  {0, 6, 4, 0.5, 0, 12, 0.5},   {0, 6, 4, 1, 0, 7, 1},
        {0, 6, 4, 2.2, 0, 7, 2.2},   {0, 6, 4, 2.9, 0, 7, 2.9},    {0, 6, 4, 4.5, 0, 7, 4.5},
        {0, 6, 4, 6.5, 0, 7, 6.5},   {0, 6, 8.2, 4.5, -15, 12, 4.5}, {0, 6, 8.2, 6.5, -15, 12, 6.5},
        {0, 6, 8.2, 2.5, -15, 12, 2.5},
    };
    fill(o, blocks, labels, lines);
    finishOverview(o);
}

// ---------------------------------------------------- post-processing tab

TabAlgoStructureTovixSpeechEnhBreathmaskPostproc::TabAlgoStructureTovixSpeechEnhBreathmaskPostproc(
    tTovixAlgCoreSpeechenhBreathmaskPostproc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhBreathmaskStage(pParentTovixWidget, pParent, QString())
{
    // All seven are passed to the block table, so each needs a defined null value for the case
    // that its module is absent.
    QWidget* pAgc = nullptr;
    QWidget* pNdgc = nullptr;
    QWidget* pSyn = nullptr;
    QWidget* pEqL = nullptr;
    QWidget* pEqR = nullptr;
    QWidget* pLim = nullptr;
    QWidget* pGain = nullptr;
    // The assignment inside the argument stores the page before addTab() is entered, so the tab
    // and the block in the diagram refer to the same widget. The other modules use the same
    // pattern.
    if (ps->psAgc != nullptr)
        m_pTabs->addTab(pAgc = new TabAlgoStructureTovixAgc(ps->psAgc, this, m_pTabs),
                        QStringLiteral("Automatic gain controll"));
    if (ps->psNdgc != nullptr)
        m_pTabs->addTab(pNdgc = new TabAlgoStructureTovixAgc(ps->psNdgc, this, m_pTabs),
                        QStringLiteral("Noise dependent gain controll"));
    if (ps->psSynFbLsp != nullptr)
        m_pTabs->addTab(pSyn = new TabAlgoStructureTovixCommonFilterbank(ps->psSynFbLsp, ps->fSampleRate, this,
                                                                         m_pTabs),
                        QStringLiteral("Sythesis filterbank"));
    if (ps->psTdEqLoudsp != nullptr)
        m_pTabs->addTab(pEqL = new TabAlgstructCommonEqualizerPeak(this, ps->psTdEqLoudsp, m_pTabs),
                        QStringLiteral("Time-domain equalizer Loudspeaker"));
    if (ps->psTdEqRadio != nullptr)
        m_pTabs->addTab(pEqR = new TabAlgstructCommonEqualizerPeak(this, ps->psTdEqRadio, m_pTabs),
                        QStringLiteral("Time-domain equalizer Phone"));
    if (ps->psLimiterLsp != nullptr)
        m_pTabs->addTab(pLim = new TabAlgoStructureTovixCommonLimiter(ps->psLimiterLsp, this, m_pTabs),
                        QStringLiteral("Soft limiter"));
    if (ps->psGain != nullptr)
        m_pTabs->addTab(pGain = new TabAlgoStructureTovixSpeechEnhBreathmaskPostprocGain(ps->psGain, this, m_pTabs),
                        QStringLiteral("Lsp Gain"));
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, this);
    // NDGC stands on the loudspeaker row (y = 0) and AGC on the radio row (y = 4). Gain and
    // limiter have height 5, so one block of each covers both rows, while the filterbank with
    // height 9 also reaches the recogniser line at 8.5.
    const Block blocks[] = {
        {"AGC", "AGC", 0, 4, 0, 1, 1, ps->bAgcEnabled != 0, pAgc, 1, activeOf(ps->psAgc)},
        {"NDGC", "NDGC", 0, 0, 0, 1, 1, ps->bNdgcEnabled != 0, pNdgc, 1, activeOf(ps->psNdgc)},
        {"Sythesis\nfilterbank", "Syn.\nfilterb.", 2, 0, 0, 1, 9, ps->bSynfbEnabled != 0, pSyn, 3,
         activeOf(ps->psSynFbLsp)},
        {"Time-domain\nequalizer", "Td.\nequalizer.", 4, 0, 0, 1, 1, ps->bTdEqLoudspEnabled != 0, pEqL, 5,
         activeOf(ps->psTdEqLoudsp)},
        {"Time-domain\nequalizer", "Td.\nequalizer.", 4, 4, 0, 1, 1, ps->bTdEqRadioEnabled != 0, pEqR, 5,
         activeOf(ps->psTdEqRadio)},
        {"Gain", "Gain", 6, 0, 0, 1, 5, ps->bGainEnabled != 0, pGain, 7, activeOf(ps->psGain)},
        {"Limiter", "Limiter", 8, 0, 0, 1, 5, ps->bLimiterEnabled != 0, pLim, 9, activeOf(ps->psLimiterLsp)},
    };
    const Label labels[] = {
        {"Loudspeaker", "Loudsp.", kLT, -1, 0.5, 0},  {"signals", "signals", kLB, -1, 0.5, 0},
        {"Noise", "Noise", kLT, -1, 2.5, 0},          {"estimation", "est.", kLB, -1, 2.5, 0},
        {"Radio uplink", "Radio", kLT, -1, 4.5, 0},   {"signals", "signals", kLB, -1, 4.5, 0},
        {"Recognizer", "Recog.", kLT, -1, 8.5, 0},    {"signals", "signals", kLB, -1, 8.5, 0},
        {"Loudspeaker", "Loudsp.", kRT, 9.93, 0.5, 0}, {"signals", "signals", kRB, 9.93, 0.5, 0},
        {"Radio uplink", "Radio", kRT, 9.93, 4.5, 0}, {"signals", "signals", kRB, 9.93, 4.5, 0},
        {"Recognizer", "Recog.", kRT, 9.93, 8.5, 0},  {"signals", "signals", kRB, 9.93, 8.5, 0},
    };
    // The noise estimate takes two pieces: along y = 2.5 to x = 0.5, then vertically between 2.5
    // and 1, the lower edge of NDGC, so it enters that block from below. The recogniser line goes
    // from the filterbank at x = 3 directly to 10, since no later block lies on its row.
    const Line lines[] = {
        {0, 6, -1, 0.5, 0, 0, 0.5}, {0, 8, -1, 2.5, 0, 0.5, 2.5}, {1, 0, 0.5, 1, 0, 0.5, 2.5},
        {0, 6, -1, 4.5, 0, 0, 4.5}, {0, 6, -1, 8.5, 0, 2, 8.5},   {0, 6, -1, 0.5, 0, 2, 0.5},
        {0, 6, -1, 4.5, 0, 2, 4.5}, {0, 6, 3, 0.5, 0, 4, 0.5},    {0, 6, 3, 4.5, 0, 4, 4.5},
        {0, 6, 3, 8.5, 0, 10, 8.5}, {0, 6, 5, 0.5, 0, 6, 0.5},    {0, 6, 7, 0.5, 0, 8, 0.5},
        {0, 6, 9, 0.5, 0, 10, 0.5}, {0, 6, 5, 4.5, 0, 6, 4.5},    {0, 6, 7, 4.5, 0, 8, 4.5},
        {0, 6, 9, 4.5, 0, 10, 4.5},
    };
    fill(o, blocks, labels, lines);
    finishOverview(o);
}

// ----------------------------------------------------------- the mask tab

TabAlgoStructureTovixSpeechEnhBreathmask::TabAlgoStructureTovixSpeechEnhBreathmask(
    tTovixAlgCoreSpeechenhBreathmask* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhBreathmaskStage(
          pParentTovixWidget, pParent, QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_breath_mask_overview.html"))
{
    QWidget* pPre = nullptr;
    QWidget* pSig = nullptr;
    QWidget* pPost = nullptr;
    // Creating a stage page here builds that stage's own tabs and diagram within its constructor,
    // so the tree below it is complete before the top diagram is drawn.
    if (ps->psPreproc != nullptr)
        m_pTabs->addTab(pPre = new TabAlgoStructureTovixSpeechEnhBreathmaskPreproc(ps->psPreproc, this, m_pTabs),
                        QStringLiteral("Preprocessing and analysis filterbank"));
    if (ps->psSigenh != nullptr)
        m_pTabs->addTab(pSig = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenh(ps->psSigenh, this, m_pTabs),
                        QStringLiteral("Signal enhancement"));
    if (ps->psPostproc != nullptr)
        m_pTabs->addTab(pPost = new TabAlgoStructureTovixSpeechEnhBreathmaskPostproc(ps->psPostproc, this, m_pTabs),
                        QStringLiteral("Synthesis filterbank and postprocessing"));
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(
        6, 6, m_pTabs, QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_breath_mask_overview.html"), this, this);
    // The stages start at y = 1, which leaves row 0 free for the line that leads from the output
    // back to the input.
    const Block blocks[] = {
        {"Preprocessing\nand\nanalysis\nfilterbank", "Prepro.\nand\nana.\nfilterb.", 0, 1, 0, 1.2, 9,
         ps->bPreprocEnabled != 0, pPre, 1.2, activeOf(ps->psPreproc)},
        {"Signal\nenhancement", "Sig.\nenh.", 4, 1, 0, 1.2, 9, ps->bSigenhEnabled != 0, pSig, 5.2,
         activeOf(ps->psSigenh)},
        {"Synthesis\nfilterbank\nand\npostprocessing", "Syn.\nfilterb.\nand\npostpro.", 8, 1, 0, 1.2, 9,
         ps->bPostprocEnabled != 0, pPost, 9.2, activeOf(ps->psPostproc)},
    };
    const Label labels[] = {
        {"Microphone", "Mic", kLT, -1, 4.5, 0},          {"signals", "signals", kLB, -1, 4.5, 0},
        {"Radio down-", "Radio", kLT, -1, 6.5, 0},       {"link signals", "signals", kLB, -1, 6.5, 0},
        {"Dialog (TTS)", "Dialog", kLT, -1, 8.5, 0},     {"signals", "signals", kLB, -1, 8.5, 0},
        {"Loudspeaker", "Loudsp.", kCT, 2.7, 2.5, 0},    {"spectrum", "spec.", kCB, 2.7, 2.5, 0},
        {"Microphone", "Mic", kCT, 2.7, 4.5, 0},         {"spectrum", "spec.", kCB, 2.7, 4.5, 0},
        {"Radio down-", " Radio down-", kCT, 2.7, 6.5, 0}, {"link spectrum", "link", kCB, 2.7, 6.5, 0},
        {"Dialog (TTS)", "Dialog", kCT, 2.7, 8.5, 0},    {"spectrum", "spec.", kCB, 2.7, 8.5, 0},
        {"Noise", "Nosie", kCT, 6.7, 2.5, 0},            {"estimation", "est.", kCB, 6.7, 2.5, 0},
        {"Loudspeaker", "Loudsp.", kCT, 6.7, 4.5, 0},    {"spectrum", "spec.", kCB, 6.7, 4.5, 0},
        {"Radio uplink", " Radio", kCT, 6.7, 6.5, 0},    {"spectrum", "uplink", kCB, 6.7, 6.5, 0},
        {"Recognizer", "Recog.", kCT, 6.7, 8.5, 0},      {"spectrum", "spec.", kCB, 6.7, 8.5, 0},
        {"Loudspeaker", "Loudsp.", kRT, 11.93, 3, 0},    {"signals", "signals", kRB, 11.93, 3, 0},
        {"Radio uplink", "Radio", kRT, 11.93, 5.5, 0},   {"signals", "uplink", kRB, 11.93, 5.5, 0},
        {"Recognizer", "Recog.", kRT, 11.93, 8, 0},      {"signals", "signals", kRB, 11.93, 8, 0},
    };
    // The last three entries form the loudspeaker feedback: from the output at (10, 3) to y = 0,
    // back over the blocks to x = -0.6, then to y = 2.5, where the first entry leads into the
    // preprocessing. That input therefore starts at -0.6 instead of -1 and has no caption at the
    // left edge.
    const Line lines[] = {
        {0, 6, -0.6, 2.5, 0, 0, 2.5}, {0, 6, -1, 4.5, 0, 0, 4.5},   {0, 6, -1, 6.5, 0, 0, 6.5},
        {0, 6, -1, 8.5, 0, 0, 8.5},   {0, 6, 1.2, 2.5, 0, 4, 2.5},  {0, 6, 1.2, 4.5, 0, 4, 4.5},
        {0, 6, 1.2, 6.5, 0, 4, 6.5},  {0, 6, 1.2, 8.5, 0, 4, 8.5},  {0, 6, 5.2, 2.5, 0, 8, 2.5},
        {0, 6, 5.2, 4.5, 0, 8, 4.5},  {0, 6, 5.2, 6.5, 0, 8, 6.5},  {0, 6, 5.2, 8.5, 0, 8, 8.5},
        {0, 6, 9.2, 3, 0, 12, 3},     {0, 6, 9.2, 5.5, 0, 12, 5.5}, {0, 6, 9.2, 8, 0, 12, 8},
        {1, 8, 10, 3, 0, 10, 0},      {0, 8, 10, 0, 0, -0.6, 0},    {1, 8, -0.6, 0, 0, -0.6, 2.5},
    };
    fill(o, blocks, labels, lines);
    finishOverview(o);
}

// Accepts the request and discards its string, so a call changes neither the pages nor the core
// values.
void TabAlgoStructureTovixSpeechEnhBreathmask::handleUpdateRequest(QString)
{
}
