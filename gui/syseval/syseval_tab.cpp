/*
 * Builds the tab of the system evaluation from one tTovixAlgCoreSyseval. The family tab first
 * creates a page for each part that is switched on, then draws the block diagram, because the
 * blocks take the page pointers as their targets, and finally puts the diagram in front as "Main".
 * A click on one of the four selection blocks of the speech branch runs through a slot of the
 * family tab into showSelection(), which raises the selection tab and then one page inside it. The
 * "On" boxes work on flags inside the module's own structures. Refresh requests are handed on by
 * the first section of their path.
 */
#include "gui/syseval/syseval_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/syseval/comsys.h"
#include "core/syseval/spchcomsys.h"
#include "core/syseval/syseval.h"
#include "gui/common/sigsel.h"
#include "gui/syseval/syseval_pages.h"

namespace
{

// Goes into each addConnector() call of this diagram; one value is enough because all of its
// connectors run from left to right.
const int kSysevalArrowRight = 6;
const int kSysevalLabelGap = 3;  // pixels between a label and the signal line

// Names of one selection page: group title, input-signal name, channel
// label, tab title.
struct SysevalSelectionNames
{
    const char* pcGroup;
    const char* pcInput;
    const char* pcChannel;
    const char* pcTitle;
};

// The row number is shared by apSel, m_apPages and show(): 0 standard microphone, 1 auxiliary
// microphone, 2 standard loudspeaker, 3 auxiliary loudspeaker. Reordering one of them means
// reordering all. QT_TRANSLATE_NOOP only marks the texts; the lookup happens with tr() in the
// constructor below, so the context given here must stay that class's name.
const SysevalSelectionNames kSysevalSelectionNames[4] = {
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Std. mic. input Spchcomsys"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Standard microphone"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel",
                       "Speech communication system evaluation standard microphone input"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Standard microphone input signals for Spchcomsys")},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Aux. mic. input Spchcomsys"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Auxiliary microphone"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel",
                       "Speech communication system evaluation auxiliary microphone input"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Auxiliary microphone input signals for Spchcomsys")},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Std. lsp. input Spchcomsys"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Standard loudspeaker"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel",
                       "Speech communication system evaluation standard loudspeaker input"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Standard loudspeaker input signals for Spchcomsys")},
    {QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Spchcomsys aux. lsp. output"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Auxiliary loudspeaker output"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel",
                       "Speech communication system evaluation auxiliary loudspeaker"),
     QT_TRANSLATE_NOOP("TabAlgoStructureTovixSysEvalSigSel", "Auxiliary loudspeaker output signals for Spchcomsys")},
};

}  // namespace

// ------------------------------------------------------------ selections

TabAlgoStructureTovixSysEvalSigSel::TabAlgoStructureTovixSysEvalSigSel(tTovixAlgCoreSyseval* psSyseval,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    // Created before the early return, so tabs() gives a valid widget even when the evaluation is
    // off and all four page pointers stay null.
    m_pTabs = new TovixTabWidget(this);
    tTovixAlgCoreSyseval* ps = psSyseval;
    if (!ps->bSpchcomsysEvalEnabled)
        return;
    // Same order as the rows of kSysevalSelectionNames, since the loop uses one index for both.
    tTovixAlgCoreCommonSigsel* const apSel[4] = {ps->psSigselStdMic, ps->psSigselAuxMic, ps->psSigselStdLsp,
                                                 ps->psSigselAuxLsp};
    for (int i = 0; i < 4; i++)
    {
        // A missing selection leaves its slot null and adds no tab, so slot and tab position can
        // differ: without the auxiliary microphone, the standard loudspeaker is slot 2 but the
        // second tab.
        if (apSel[i] == nullptr)
            continue;
        const SysevalSelectionNames& n = kSysevalSelectionNames[i];
        // The names go in as lists; each list has a single entry, so a selection page shows one
        // input group with one channel label.
        m_apPages[i] = new TabAlgoStructureTovixCommonSigsel(this, this, apSel[i], {tr(n.pcGroup)}, {tr(n.pcInput)},
                                                             {tr(n.pcChannel)});
        m_pTabs->addTab(m_apPages[i], tr(n.pcTitle));
    }
}

// Selects by page pointer and not by tab position, because positions move up when a selection is
// missing. For a page that was not created, the current tab simply stays.
void TabAlgoStructureTovixSysEvalSigSel::show(int i)
{
    if (m_apPages[i] != nullptr)
        m_pTabs->setCurrentWidget(m_apPages[i]);
}

// The family tab passes the addresses of this slot and the next three to showSelection(), so all
// four must keep the same signature without arguments.
void TabAlgoStructureTovixSysEvalSigSel::switchToTabSysevalSigSelStdMicInputSpchcomsys()
{
    show(0);
}

void TabAlgoStructureTovixSysEvalSigSel::switchToTabSysevalSigSelAuxMicInputSpchcomsys()
{
    show(1);
}

void TabAlgoStructureTovixSysEvalSigSel::switchToTabSysevalSigSelStdLspInputSpchcomsys()
{
    show(2);
}

void TabAlgoStructureTovixSysEvalSigSel::switchToTabSysevalSigSelAuxLspOutputSpchcomsys()
{
    show(3);
}

// The module pointer is accepted but not read. The family tab can therefore create this page on
// bSampleratconEnabled alone, without testing psSampleratecon.
TabAlgoStructureTovixSysEvalSampleRateConversion::TabAlgoStructureTovixSysEvalSampleRateConversion(
    tTovixAlgCoreSyseval*, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    m_pTabs = new TovixTabWidget(this);
}

// ----------------------------------------------------------- family tab

TabAlgoStructureTovixSysEval::TabAlgoStructureTovixSysEval(tTovixAlgCoreSyseval* psSyseval,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psSyseval(psSyseval)
{
    tTovixAlgCoreSyseval* ps = psSyseval;
    // buildOverview() passes this widget to the diagram, so it has to exist before that call.
    m_pTabs = new TovixTabWidget(this);
    // Flag and pointer are both required, and buildOverview() uses the same condition for bSpch,
    // so the block is enabled exactly when this page exists.
    if (ps->bSpchcomsysEvalEnabled && ps->psSpchcomsys != nullptr)
    {
        m_pSpchcomsys = new TabAlgstructSysEvalSpchcomsys(ps->psSpchcomsys, this, this);
        m_pTabs->addTab(m_pSpchcomsys, tr("Speech communication system evaluation"));
    }
    // One enabled selection is enough for the tab. Which pages it holds is decided inside, by
    // bSpchcomsysEvalEnabled and the selection pointers.
    if (ps->bSigselStdMicEnabled || ps->bSigselAuxMicEnabled || ps->bSigselStdLspEnabled || ps->bSigselAuxLspEnabled)
    {
        m_pSigsel = new TabAlgoStructureTovixSysEvalSigSel(ps, this, this);
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    if (ps->bSampleratconEnabled)
    {
        m_pSampleratecon = new TabAlgoStructureTovixSysEvalSampleRateConversion(ps, this, this);
        m_pTabs->addTab(m_pSampleratecon, tr("Sample rate conversion"));
    }
    if (ps->bComsysEvalEnabled && ps->psComsys != nullptr)
    {
        m_pComsys = new TabAlgoStructureTovixSysevalComsys(ps->psComsys, this, this);
        m_pTabs->addTab(m_pComsys, tr("Communication system evaluation"));
    }
    if (ps->bSigselPhoneDownEnabled && ps->psSigselPhoneDown != nullptr)
    {
        // This single selection is a tab of its own and needs no inner tab widget, hence no slot
        // to pick a page: its block refers to it directly.
        m_pPhoneDown = new TabAlgoStructureTovixCommonSigsel(this, this, ps->psSigselPhoneDown, {tr("Phone downlink")},
                                                             {tr("Channel")}, {tr("Com. sys. eval. input")});
        m_pTabs->addTab(m_pPhoneDown, tr("Com. sys. input signal selection"));
    }
    // Must follow the creation of all pages: the blocks receive the page pointers by value, and a
    // page made later would have reached its block as null.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Draws two chains on one grid: the speech evaluation at y 0 to 5 and the phone row at y 6. Blocks
// stand at even x and are one column wide, so the odd columns are left for the arrows: block at 0,
// arrow from 1 to 2, block at 2. The signal line of a row lies half a cell below its y.
void TabAlgoStructureTovixSysEval::buildOverview()
{
    tTovixAlgCoreSyseval* ps = m_psSyseval;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const bool bSpch = ps->bSpchcomsysEvalEnabled && ps->psSpchcomsys != nullptr;
    // Both rate-conversion blocks of the speech chain share this module but switch different
    // flags, bActiveDown and bActiveUp. Null here disables both boxes.
    tTovixAlgCoreCommonSampleratecon* psSrc = ps->bSampleratconEnabled ? ps->psSampleratecon : nullptr;

    // A block with its "On" box one column to the right (disabled when the
    // module does not exist).
    auto block = [&](const QString& wide, const QString& narrow, bool bEnabled, QWidget* pPage, double x, double y,
                     double h, T_BOOL* pbFlag) {
        TovixGuiCommonOverviewPushButton* pButton =
            o->addPushButton(o, wide, narrow, bEnabled, pPage, x, y, 0, 0, 1, h);
        // Receives the address of the flag, not its value, so the box acts on the module itself.
        TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, pbFlag, x + 1, y, 0, 0, tr("On"), QString());
        if (pbFlag == nullptr && pBox != nullptr)
            pBox->setEnabled(false);
        // Returned so that the selection blocks can be connected to a slot as well.
        return pButton;
    };
    // Two-line labels: the first line above the signal line, the second
    // below it, kept a few pixels apart; output labels end a fifth of a cell
    // before the right edge, where the arrows end.
    auto labels = [&](const QString& first, const QString& firstNarrow, const QString& second,
                      const QString& secondNarrow, double x, double y, int iAlign) {
        // iAlign is tested as a bit mask: Qt::AlignHCenter gives an offset of 0, Qt::AlignRight
        // gives -20.
        const int xo = (iAlign & Qt::AlignRight) != 0 ? -20 : 0;
        o->addLabel(first, firstNarrow, Qt::AlignTop | iAlign, x, y + 0.5, xo, -kSysevalLabelGap);
        o->addLabel(second, secondNarrow, Qt::AlignBottom | iAlign, x, y + 0.5, xo, kSysevalLabelGap);
    };

    // Three input rows of the speech-communication evaluation.
    struct Row
    {
        QString first, firstNarrow;
        T_BOOL bEnabled;
        // May be null; the row is still drawn, with its box disabled.
        tTovixAlgCoreCommonSigsel* psSel;
        // Slot of the family tab that opens the matching inner page.
        void (TabAlgoStructureTovixSysEval::*pfSlot)();
    };
    const Row rows[3] = {
        {tr("Std. mic."), tr("Std. mic."), ps->bSigselStdMicEnabled, ps->psSigselStdMic,
         &TabAlgoStructureTovixSysEval::switchToTabSysevalSigSelStdMicInputIcc},
        {tr("Aux. mic."), tr("Aux. mic."), ps->bSigselAuxMicEnabled, ps->psSigselAuxMic,
         &TabAlgoStructureTovixSysEval::switchToTabSysevalSigSelAuxMicInputIcc},
        {tr("Std loudspeaker"), tr("Std. lsp."), ps->bSigselStdLspEnabled, ps->psSigselStdLsp,
         &TabAlgoStructureTovixSysEval::switchToTabSysevalSigSelStdLspInputIcc},
    };
    for (int r = 0; r < 3; r++)
    {
        // Rows at y 0, 2 and 4 put the signal lines at 0.5, 2.5 and 4.5, all within the conversion
        // block below, which reaches from 0 to 5.
        const double y = 2.0 * r;
        labels(rows[r].first, rows[r].firstNarrow, tr("signals"), tr("signals"), -1, y, Qt::AlignHCenter);
        TovixGuiCommonOverviewPushButton* p =
            block(tr("Signal\nselection"), tr("Sig.\nsel."), rows[r].bEnabled != 0, m_pSigsel, 0, y, 1,
                  rows[r].psSel != nullptr ? &rows[r].psSel->bActive : nullptr);
        // All three buttons have the same page, m_pSigsel, which cannot tell them apart. The slot
        // adds the choice of the inner page.
        connect(p, &QPushButton::clicked, this, rows[r].pfSlot);
        o->addConnector(0, kSysevalArrowRight, -1, y + 0.5, 0, 0, 0, y + 0.5, 0, 0, true);
        o->addConnector(0, kSysevalArrowRight, 1, y + 0.5, 0, 0, 2, y + 0.5, 0, 0, true);
    }
    block(tr("Sample\nrate\nconversion"), tr("Samp.\nrat.\nconv."), ps->bSampleratconEnabled != 0, m_pSampleratecon,
          2, 0, 5, psSrc != nullptr ? &psSrc->bActiveDown : nullptr);
    block(tr("Speech\ncomm.\nsystem\nevaluation"), tr("Spch.\ncomm.\nsys.\neval."), bSpch, m_pSpchcomsys, 4, 0, 5,
          bSpch ? &ps->psSpchcomsys->bActive : nullptr);
    block(tr("Sample rate\nconversion"), tr("Samp. rat.\nconv."), ps->bSampleratconEnabled != 0, m_pSampleratecon, 6,
          0, 1, psSrc != nullptr ? &psSrc->bActiveUp : nullptr);
    TovixGuiCommonOverviewPushButton* pAuxLsp =
        block(tr("Signal\nselection"), tr("Sig.\nsel."), ps->bSigselAuxLspEnabled != 0, m_pSigsel, 8, 0, 1,
              ps->psSigselAuxLsp != nullptr ? &ps->psSigselAuxLsp->bActive : nullptr);
    connect(pAuxLsp, &QPushButton::clicked, this, &TabAlgoStructureTovixSysEval::switchToTabSysevalSigSelAuxLspOutputIcc);
    // Behind the evaluation only the top row goes on: arrows 3 to 4, 5 to 6 and 7 to 8 join the
    // blocks at x 2, 4, 6 and 8.
    for (double x : {3.0, 5.0, 7.0})
        o->addConnector(0, kSysevalArrowRight, x, 0.5, 0, 0, x + 1, 0.5, 0, 0, true);
    o->addConnector(0, kSysevalArrowRight, 9, 0.5, 0, 0, 10, 0.5, 0, 0, true);
    labels(tr("Aux. loudspeaker"), tr("Aux. lsp."), tr("signals"), tr("signals"), 10, 0, Qt::AlignRight);

    // The phone row of the communication evaluation.
    const bool bComsys = ps->bComsysEvalEnabled && ps->psComsys != nullptr;
    labels(tr("Phone"), tr("Ph."), tr("(downlink)"), tr("down"), -1, 6, Qt::AlignHCenter);
    block(tr("Signal\nselection"), tr("Sig.\nsel."), ps->bSigselPhoneDownEnabled != 0, m_pPhoneDown, 0, 6, 1,
          ps->psSigselPhoneDown != nullptr ? &ps->psSigselPhoneDown->bActive : nullptr);
    // The two conversions of this row and the uplink selection have neither page nor flag here, so
    // their boxes are drawn disabled; only the button follows the module's enable flag.
    block(tr("Sample rate\nconversion"), tr("Samp. rat.\nconv."), ps->bSampleratconComsysEnabled != 0, nullptr, 2, 6, 1,
          nullptr);
    block(tr("Comm. sys.\nevaluation"), tr("Comsys.\neval."), bComsys, m_pComsys, 4, 6, 1,
          bComsys ? &ps->psComsys->bActive : nullptr);
    block(tr("Sample rate\nconversion"), tr("Samp. rat.\nconv."), ps->bSampleratconComsysEnabled != 0, nullptr, 6, 6, 1,
          nullptr);
    block(tr("Signal\nselection"), tr("Sig.\nsel."), ps->bSigselPhoneUpEnabled != 0, nullptr, 8, 6, 1, nullptr);
    // Six arrows fill the gaps around the blocks at x 0, 2, 4, 6 and 8, from the downlink label at
    // -1 to the uplink label at 10.
    for (double x : {-1.0, 1.0, 3.0, 5.0, 7.0, 9.0})
        o->addConnector(0, kSysevalArrowRight, x, 6.5, 0, 0, x + 1, 6.5, 0, 0, true);
    labels(tr("Phone"), tr("Ph."), tr("(uplink)"), tr("up."), 10, 6, Qt::AlignRight);
    // Both updates come after the last addConnector(), so that they cover the complete set of
    // lines.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Raises the outer tab first and then calls the inner slot. The null test is needed because the
// diagram draws the selection blocks even when no selection tab was created.
void TabAlgoStructureTovixSysEval::showSelection(void (TabAlgoStructureTovixSysEvalSigSel::*pfSlot)())
{
    if (m_pSigsel == nullptr)
        return;
    m_pTabs->setCurrentWidget(m_pSigsel);
    (m_pSigsel->*pfSlot)();
}

void TabAlgoStructureTovixSysEval::switchToTabSysevalSigSelStdMicInputIcc()
{
    showSelection(&TabAlgoStructureTovixSysEvalSigSel::switchToTabSysevalSigSelStdMicInputSpchcomsys);
}

// A click on the "Aux. mic." block, for example, comes here, goes through showSelection() and ends
// in show(1) of the selection tab.
void TabAlgoStructureTovixSysEval::switchToTabSysevalSigSelAuxMicInputIcc()
{
    showSelection(&TabAlgoStructureTovixSysEvalSigSel::switchToTabSysevalSigSelAuxMicInputSpchcomsys);
}

void TabAlgoStructureTovixSysEval::switchToTabSysevalSigSelStdLspInputIcc()
{
    showSelection(&TabAlgoStructureTovixSysEvalSigSel::switchToTabSysevalSigSelStdLspInputSpchcomsys);
}

void TabAlgoStructureTovixSysEval::switchToTabSysevalSigSelAuxLspOutputIcc()
{
    showSelection(&TabAlgoStructureTovixSysEvalSigSel::switchToTabSysevalSigSelAuxLspOutputSpchcomsys);
}

// Passes the whole path on, with the evaluation's own name still in front, so the receiver has to
// skip that section itself. A path that starts with another name, or whose page does not exist, is
// ignored.
void TabAlgoStructureTovixSysEval::handleUpdateRequest(const QString& qPath)
{
    const QString first = firstNameSection(qPath);
    if (first == QStringLiteral("Spchcomsyseval") && m_pSpchcomsys != nullptr)
        m_pSpchcomsys->handleUpdateRequest(qPath);
    else if (first == QStringLiteral("Comsys") && m_pComsys != nullptr)
        m_pComsys->handleUpdateRequest(qPath);
}
