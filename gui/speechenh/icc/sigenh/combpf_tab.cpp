/*
 * Builds a settings page for one seat of a signal-enhancement struct that it points to but does
 * not own. The three selectors feed slots that follow one path: check the seat with seat(), store
 * the new choice in the core struct, then call rebuild(). That order matters, because the diagram
 * and its connections are derived from the stored row, position and requested combiner type.
 * Sub-tabs are built before the diagram, since a block can open a page just when that page's
 * pointer is already in m_apSubTabs. The on/off slots bypass the rebuild and write a flag of the
 * current seat directly.
 */
#include "gui/speechenh/icc/sigenh/combpf_tab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/sigenh/headori_tab.h"
#include "gui/speechenh/icc/sigenh/instatdet_tab.h"
#include "gui/speechenh/icc/sigenh/loc_tab.h"
#include "gui/speechenh/icc/sigenh/miccomb_tab.h"
#include "gui/speechenh/icc/sigenh/post_tab.h"
#include "gui/speechenh/icc/sigenh/snrcomb_tab.h"

namespace
{
const char* const kInfoPage = "qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf.html";

// Qt alignment flags of the diagram labels.
const int kCombpfTabTop = Qt::AlignTop;
const int kCombpfTabBottom = Qt::AlignBottom;
const int kCombpfTabTopRight = Qt::AlignTop | Qt::AlignRight;
const int kCombpfTabBottomRight = Qt::AlignBottom | Qt::AlignRight;

// Connector kinds: right arrow, up arrow, plain line.
const int kCombpfTabRight = 6;
const int kCombpfTabUp = 0;
// Used for stretches of a route that continue in another kLines entry, so that an arrowhead
// appears just where a route ends.
const int kLine = 8;
} // namespace

// The empty string takes the place where the combiner page hands kInfoPage to the base class, so
// this page names no info page.
TabAlgoStructureTovixSpeechEnhIccSigEnhPendingPage::TabAlgoStructureTovixSpeechEnhIccSigEnhPendingPage(
    const QString& qTitle, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    QGridLayout* pLayout = new QGridLayout(this);
    QLabel* pLabel = new QLabel(tr("%1: the settings of this module are not shown in this version.").arg(qTitle),
                                this);
    // The object name lets the text be found with findChild() or a style sheet, independent of the
    // translated wording.
    pLabel->setObjectName(QStringLiteral("pendingPageText"));
    pLayout->addWidget(pLabel, 0, 0, Qt::AlignTop | Qt::AlignLeft);
}

// The order of steps matters: settle the selection, fill the selectors, connect them, create the
// tab widget, then build sub-tabs and diagram. The row and seat slots end in rebuild(), which
// needs the tab widget, so they must not fire earlier.
TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kInfoPage)), m_psSigenh(psSigenh)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = psSigenh;
    // The seat shown first: the selected one when it exists, otherwise the
    // first seat of the layout (a row 0 without seats has no position 0).
    if (seat(ps->iRowSelected, ps->iPosSelected) == nullptr)
    {
        // With seats per row {0, 2} and nothing valid selected, row 0 fails because position 0 >=
        // 0 seats, and row 1, position 0 is stored. If no row qualifies, the stored selection
        // stays as it was and the seat below becomes null.
        for (int r = 0; r < ps->iNumRows; ++r)
            if (seat(r, 0) != nullptr)
            {
                TovixAlgCoreFieldStore(&ps->iRowSelected, r);
                TovixAlgCoreFieldStore(&ps->iPosSelected, 0);
                break;
            }
    }
    // Set once and not updated by later row or seat changes. Slots that need the seat shown now
    // must use currentSeat() or seat() instead.
    m_psCombpf = seat(ps->iRowSelected, ps->iPosSelected);
    QGridLayout* pLayout = new QGridLayout(this);

    m_pLabelCombinationMode = new QLabel(tr("Combination mode: "), this);
    m_pComboBoxModeSelection = new QComboBox(this);
    m_pComboBoxModeSelection->setEditable(false);
    updateComboBoxModeSelection(ps->iRowSelected, ps->iPosSelected);
    // activated is emitted for a user's choice, not for clear() or setCurrentIndex(), so refilling
    // this box from code does not request a type. It also fires when the user picks the entry that
    // is already current, which then rebuilds the page again.
    connect(m_pComboBoxModeSelection, QOverload<int>::of(&QComboBox::activated), this,
            &TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::setMiccombModeIndex);

    m_pLabelTalkingPassenger = new QLabel(tr("Talking passenger: "), this);
    m_pComboBoxRow = new QComboBox(this);
    m_pComboBoxRow->setEditable(false);
    int iRowEntry = 0;
    for (int r = 0; r < ps->iNumRows; ++r)
        if (ps->piNumTalkersPerRow[r] > 0)
        {
            // The count before addItem() is the index the new entry will get. Rows without seats
            // are left out, so with seats {0, 2, 2} and row 2 selected the entry is 1, not 2.
            if (r == ps->iRowSelected)
                iRowEntry = m_pComboBoxRow->count();
            // The real row number travels as item data, because the entry index differs from it as
            // soon as an empty row is skipped.
            m_pComboBoxRow->addItem(tr("Row %1").arg(r), QVariant(r));
        }
    m_pComboBoxRow->setCurrentIndex(m_pComboBoxRow->count() > 0 ? iRowEntry : -1);
    // currentIndexChanged also fires for changes made by code, so the connection comes after the
    // filling. Connected earlier, the first entry would start a rebuild while m_pTabWidget is
    // still null.
    connect(m_pComboBoxRow, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::setRowIndex);

    m_pComboBoxSeat = new QComboBox(this);
    m_pComboBoxSeat->setEditable(false);
    // A non-null seat proves that iRowSelected is in range, so it may index piNumTalkersPerRow
    // here.
    if (m_psCombpf != nullptr)
        for (int p = 0; p < ps->piNumTalkersPerRow[ps->iRowSelected]; ++p)
            m_pComboBoxSeat->addItem(tr("Seat %1").arg(p));
    m_pComboBoxSeat->setCurrentIndex(m_pComboBoxSeat->count() > 0 ? ps->iPosSelected : -1);
    connect(m_pComboBoxSeat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::setSeatIndex);
    // Without any seat there is nothing to select or switch.
    if (m_psCombpf == nullptr)
    {
        // The mode selector needs no line here: updateComboBoxModeSelection() has already emptied
        // and disabled it for a null seat.
        m_pComboBoxRow->setEnabled(false);
        m_pComboBoxSeat->setEnabled(false);
    }

    pLayout->addWidget(m_pLabelTalkingPassenger, 0, 0);
    pLayout->addWidget(m_pComboBoxRow, 0, 1);
    pLayout->addWidget(m_pComboBoxSeat, 0, 2);
    pLayout->addWidget(m_pLabelCombinationMode, 0, 3);
    pLayout->addWidget(m_pComboBoxModeSelection, 0, 4);
    // The expanding spacer in column 5 takes up the spare width and keeps the selectors together
    // on the left.
    pLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed), 0, 5);
    m_pTabWidget = new TovixTabWidget(this);
    // Spans the six columns 0 to 5, spacer column included.
    pLayout->addWidget(m_pTabWidget, 1, 0, 1, 6);

    if (m_psCombpf != nullptr)
        createSubTabs(m_psCombpf, TovixAlgCoreSpeechenhIccSigenhCombpfNextType(m_psCombpf),
                      {QStringLiteral("Microphone signal")});
    // Runs even without a seat, which gives a diagram whose blocks and boxes are disabled. With a
    // seat it must follow createSubTabs(), whose pages become the blocks' targets.
    createOverviewPage();
    showOverviewPage();
}

tTovixAlgCoreSpeechenhIccSigenhCombpf* TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::seat(int iRow, int iPos) const
{
    const tTovixAlgCoreSpeechenhIccSigenh* ps = m_psSigenh;
    // The tests run left to right, and iRow is checked before it indexes piNumTalkersPerRow.
    // Callers may therefore pass -1 from an empty selector and get null back. With two seats in a
    // row, positions 0 and 1 pass and 2 is rejected.
    if (!ps->bEnabledCombPost || ps->pppsCombpf == nullptr || iRow < 0 || iRow >= ps->iNumRows || iPos < 0 ||
        iPos >= ps->piNumTalkersPerRow[iRow])
        return nullptr;
    return ps->pppsCombpf[iRow][iPos];
}

tTovixAlgCoreSpeechenhIccSigenhCombpf* TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::currentSeat() const
{
    // Reads the selectors, not iRowSelected and iPosSelected. An empty selector yields -1, which
    // seat() turns into null.
    return seat(getCurrentRowIndex(), m_pComboBoxSeat->currentIndex());
}

T_INT TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::getCurrentRowIndex() const
{
    if (m_pComboBoxRow == nullptr || m_pComboBoxRow->currentIndex() < 0)
        return -1;
    // Returns the row number stored with the entry. With seats {0, 2}, entry 0 yields row 1.
    return m_pComboBoxRow->currentData(Qt::UserRole).toInt();
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::updateComboBoxModeSelection(int iRow, int iPos)
{
    // Cleared before the checks, so a seat without a usable combiner leaves an empty, disabled box
    // and no entries of the previous seat.
    m_pComboBoxModeSelection->clear();
    const tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(iRow, iPos);
    if (S == nullptr || !S->bEnabledMiccomb || S->psMiccomb == nullptr)
    {
        m_pComboBoxModeSelection->setEnabled(false);
        return;
    }
    const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = S->psMiccomb;
    m_pComboBoxModeSelection->setEnabled(true);
    // The item data is the combiner type; the index is just its place among the offered entries.
    // Without the SNR entry, index 0 carries type 1 and index 1 carries type 2, so readers must go
    // through itemData().
    if (M->bEnabledSnrcomb)
        m_pComboBoxModeSelection->addItem(tr("SNR-based combination"), QVariant(0));
    if (M->bFixedbfPossible)
        m_pComboBoxModeSelection->addItem(tr("Fixed beamformer"), QVariant(1));
    // This one flag offers both GSC types, 2 and 3, which differ in the blocking matrix.
    if (M->bGscPossible)
    {
        m_pComboBoxModeSelection->addItem(tr("GSC beamformer (fixed blocking matrix)"), QVariant(2));
        m_pComboBoxModeSelection->addItem(tr("GSC beamformer (adaptive blocking matrix)"), QVariant(3));
    }
    // The entry is found by its type. If the seat's type is not among those offered, findData()
    // returns -1 and the box shows no current entry.
    m_pComboBoxModeSelection->setCurrentIndex(
        m_pComboBoxModeSelection->findData(QVariant(TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S)), Qt::UserRole,
                                           Qt::MatchExactly));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::showOverviewPage()
{
    // Inserted at index 0, so the diagram is the first tab although it is created after the
    // sub-tabs.
    m_pTabWidget->insertTab(0, m_pOverviewPage, tr("Main"));
    m_pTabWidget->setCurrentWidget(m_pOverviewPage);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::deleteSubTabs()
{
    // Iterates by reference so that the array entry itself is set to null. addBlock later reads a
    // null entry as "no page", which a dangling pointer would defeat.
    for (QWidget*& pTab : m_apSubTabs)
        if (pTab != nullptr)
        {
            // removeTab() detaches the page without deleting it, so the delete that follows is
            // needed to free it.
            m_pTabWidget->removeTab(m_pTabWidget->indexOf(pTab));
            delete pTab;
            pTab = nullptr;
        }
    if (m_pOverviewPage != nullptr)
    {
        m_pTabWidget->removeTab(m_pTabWidget->indexOf(m_pOverviewPage));
        delete m_pOverviewPage;
        m_pOverviewPage = nullptr;
    }
    // The diagram's elements went with the page.
    for (int i = 0; i < kNumBlocks; ++i)
    {
        // The array entries are plain pointers that are not cleared when the widgets die, so
        // block() and blockCheckBox() would otherwise return dangling ones.
        m_apBlocks[i] = nullptr;
        m_apCheckBoxes[i] = nullptr;
    }
}

// The argument t decides which combiner pages exist: type 0 gets the SNR page if that is enabled,
// and types from 1 on get the general combiner page. Pages that are not created leave their
// m_apSubTabs entry null, so the array must have been cleared before a repeated call.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::createSubTabs(tTovixAlgCoreSpeechenhIccSigenhCombpf* S, int t,
                                                                 const QStringList& inputNames)
{
    // Group titles and channel prefixes of the two signal selections: the
    // main array, then each reference array.
    QStringList outputNames{QStringLiteral("Main array signals")};
    QStringList channelLabels{QStringLiteral("Main array signal")};
    // With iNumRefArray = 2 both lists end up with three entries: the main array, then reference
    // arrays 0 and 1. They must stay the same length and in the same order, as they describe the
    // same groups.
    for (int a = 0; a < S->iNumRefArray; ++a)
    {
        outputNames << QStringLiteral("Reference array %1 signals").arg(a);
        channelLabels << QStringLiteral("Ref array %1 signal").arg(a);
    }
    // Records the page under its SubTab index and appends its tab, so the order of the add calls
    // below sets the tab order.
    auto add = [this](int i, QWidget* pPage, const QString& qTitle) {
        m_apSubTabs[i] = pPage;
        m_pTabWidget->addTab(pPage, qTitle);
    };
    const tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = S->psMiccomb;
    if (S->bEnabledSigSel && S->psSigSel != nullptr)
        add(kSigSel,
            new TabAlgoStructureTovixCommonSigsel(this, this, S->psSigSel, outputNames, inputNames, channelLabels),
            tr("Signal selection 1"));
    if (S->bEnabledInstatdet)
        add(kInstatdet, new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet(m_psSigenh, this, nullptr),
            tr("Instat. detection"));
    // Type 0 gets no localization page; createOverviewPage() disables the matching block and check
    // box for that type.
    if (S->bEnabledLoc && t > 0)
        add(kLoc, new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc(m_psSigenh, this, nullptr), tr("Localization"));
    if (S->bEnabledMiccomb && M != nullptr && t >= 1)
        add(kMiccomb, new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb(m_psSigenh, this, nullptr),
            tr("Microphone combination"));
    // Excludes the case above through t, so at most one tab titled "Microphone combination"
    // exists.
    if (S->bEnabledMiccomb && M != nullptr && t == 0 && M->bEnabledSnrcomb)
        add(kSnrcomb, new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb(m_psSigenh, this, nullptr),
            tr("Microphone combination"));
    if (S->bEnabledPost)
        add(kPost, new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPost(m_psSigenh, this, nullptr), tr("Postfilter"));
    if (S->bEnabledHeadOriEstSigSel && S->psHeadOriEstSigSel != nullptr)
        add(kHeadOriEstSigSel,
            new TabAlgoStructureTovixCommonSigsel(this, this, S->psHeadOriEstSigSel, outputNames, inputNames,
                                                  channelLabels),
            tr("Signal selection 2"));
    if (S->bEnabledHeadOriEst)
        add(kHeadOriEst, new TabAlgoStructureTovixSpeechenhIccSigenhCombpfHeadorientationest(m_psSigenh, this, nullptr),
            tr("Head orientation estimation"));
}

// Callers store the new row, position or requested type first, because createOverviewPage() takes
// no arguments and reads them from the core structs. A null S leaves just the diagram, with its
// blocks disabled.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::rebuild(tTovixAlgCoreSpeechenhIccSigenhCombpf* S, int t)
{
    deleteSubTabs();
    if (S != nullptr)
        createSubTabs(S, t, {QStringLiteral("Input signal"), QStringLiteral("Microphone signal")});
    createOverviewPage();
    showOverviewPage();
    ++m_iRebuilds;
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::setMiccombModeIndex(int iIndex)
{
    // Done before the checks, so the diagram comes to the front even when the index is rejected
    // below.
    if (m_pOverviewPage != nullptr)
        m_pTabWidget->setCurrentWidget(m_pOverviewPage);
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = currentSeat();
    if (S == nullptr || S->psMiccomb == nullptr || !S->bEnabledMiccomb || iIndex < 0 ||
        iIndex >= m_pComboBoxModeSelection->count())
        return;
    // Takes the type from the item data, since the index shifts when some types are not offered.
    const int t = m_pComboBoxModeSelection->itemData(iIndex, Qt::UserRole).toInt();
    // Holds the last type chosen through this slot. Row and seat changes do not touch it, so it
    // need not match the seat shown.
    m_iMiccombMode = t;
    // The seat takes the type over, with every copy, count and factor that
    // follows from it, at the start of its next frame (or at its reset).
    TovixAlgCoreSpeechenhIccSigenhCombpfRequestType(S, t);
    // Must follow the request: the sub-tabs are chosen by t, but the diagram asks the seat for its
    // next type, and the two have to agree.
    rebuild(S, t);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::setRowIndex()
{
    // Rejects the -1 of an empty selector before the row is used as an index.
    const int iRow = getCurrentRowIndex();
    if (iRow < 0 || iRow >= m_psSigenh->iNumRows)
        return;
    tTovixAlgCoreSpeechenhIccSigenh* ps = m_psSigenh;
    // Position 0 is stored before the new row. Going from position 2 of one row to a row with a
    // single seat, the opposite order would briefly leave the pair (new row, 2), which does not
    // exist.
    TovixAlgCoreFieldStore(&ps->iPosSelected, 0);
    {
        // The refill and the selection of position 0 are part of this change.
        const QSignalBlocker blocker(m_pComboBoxSeat);
        const int iSeats = ps->piNumTalkersPerRow[iRow];
        // The labels depend on the position alone, so a row with the same number of seats can keep
        // the existing entries.
        if (m_pComboBoxSeat->count() != iSeats)
        {
            m_pComboBoxSeat->clear();
            for (int p = 0; p < iSeats; ++p)
                m_pComboBoxSeat->addItem(tr("Seat %1").arg(p));
        }
        TovixAlgCoreFieldStore(&ps->iRowSelected, iRow);
        m_pComboBoxSeat->setCurrentIndex(0);
    }
    // The row is listed because it has seats, yet seat() still returns null when bEnabledCombPost
    // is off. Type 0 then stands in, as there is no seat to ask.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(iRow, 0);
    updateComboBoxModeSelection(iRow, 0);
    rebuild(S, S != nullptr ? TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S) : 0);
}

// Runs for changes by the user or by code, except while setRowIndex() blocks the selector's
// signals; without that block one row change could rebuild the page twice. An index of -1, as
// after clear(), ends at the null check.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::setSeatIndex(int iIndex)
{
    const int iRow = getCurrentRowIndex();
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(iRow, iIndex);
    if (S == nullptr)
        return;
    // Stored before the rebuild, because the diagram looks its seat up through this field.
    TovixAlgCoreFieldStore(&m_psSigenh->iPosSelected, iIndex);
    updateComboBoxModeSelection(iRow, iIndex);
    rebuild(S, TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::setActive(T_BOOL* pbFlag, bool bActive)
{
    // Writes exactly 1 or 0 in the core's own flag type; a null pointer is ignored.
    if (pbFlag != nullptr)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(bActive ? 1 : 0));
}

// Each sub-module struct starts with its bActive flag.
#define TOVIX_COMBPF_SWITCH(Name, member)                                                        \
    void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::activateIccSigEnhCombpf##Name(bool bActive) \
    {                                                                                            \
        tTovixAlgCoreSpeechenhIccSigenhCombpf* S = currentSeat();                                \
        if (S != nullptr && S->member != nullptr)                                                \
            setActive(&S->member->bActive, bActive);                                             \
    }
// Each use generates one slot: (Loc, psLoc) becomes activateIccSigEnhCombpfLoc, which writes
// psLoc->bActive. The seat is looked up at call time, so the slot follows the selectors, and it
// does nothing when the seat or the sub-module struct is null.
TOVIX_COMBPF_SWITCH(SigSel, psSigSel)
TOVIX_COMBPF_SWITCH(Instatdet, psInstatdet)
TOVIX_COMBPF_SWITCH(Loc, psLoc)
TOVIX_COMBPF_SWITCH(Miccomb, psMiccomb)
TOVIX_COMBPF_SWITCH(Post, psPost)
TOVIX_COMBPF_SWITCH(HeadOriEstSigSel, psHeadOriEstSigSel)
TOVIX_COMBPF_SWITCH(HeadOriEst, psHeadOriEst)
#undef TOVIX_COMBPF_SWITCH

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf::createOverviewPage()
{
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabWidget, QString(), this,
                                                                                 this);
    m_pOverviewPage = o;
    // Margins of 15 % of the page (not 12 %): the input labels end before
    // the first blocks, and the output labels clear the postfilter's "On"
    // box, at every page width from 1,100 pixels on.
    o->setHorizontalMarginFraction(0.15);
    tTovixAlgCoreSpeechenhIccSigenh* ps = m_psSigenh;
    // Uses the stored selection, whereas currentSeat() uses the selectors, so the stored fields
    // must already be up to date.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* S = seat(ps->iRowSelected, ps->iPosSelected);
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M =
        S != nullptr && S->bEnabledMiccomb ? S->psMiccomb : nullptr;
    // This is the requested type, so the diagram shows a new mode at once, even if the seat has
    // yet to take it over.
    const int t = S != nullptr ? TovixAlgCoreSpeechenhIccSigenhCombpfNextType(S) : 0;

    // A block is enabled only when its condition holds and its page exists.
    auto addBlock = [&](int i, const QString& qWide, const QString& qNarrow, bool bEnabled, QWidget* pTarget,
                        double x, double y, double w, double h) {
        // Both conditions are needed: a sub-module may be present while its page was not created
        // for the current type, and a block without a target would lead nowhere.
        const bool bOn = bEnabled && pTarget != nullptr;
        m_apBlocks[i] = o->addPushButton(o, qWide, qNarrow, bOn, bOn ? pTarget : nullptr, x, y, 0, 0, w, h);
    };
    auto addBox = [&](int i, T_BOOL* pbFlag, double x, double y, int xo = 0, int yo = 0) {
        m_apCheckBoxes[i] = o->addCheckBox(o, pbFlag, x, y, xo, yo, tr("On"), QString());
        // A null flag means the sub-module is absent; its box still appears, but cannot be ticked.
        if (pbFlag == nullptr)
            m_apCheckBoxes[i]->setEnabled(false);
    };
    // These conditions guard the flag addresses below: &S->psSigSel->bActive may be formed just
    // when S and the sub-module pointer are non-null.
    const bool bSigSel = S != nullptr && S->bEnabledSigSel && S->psSigSel != nullptr;
    const bool bSigSel2 = S != nullptr && S->bEnabledHeadOriEstSigSel && S->psHeadOriEstSigSel != nullptr;
    const bool bInstat = S != nullptr && S->bEnabledInstatdet && S->psInstatdet != nullptr;
    const bool bHeadOri = S != nullptr && S->bEnabledHeadOriEst && S->psHeadOriEst != nullptr;
    const bool bLoc = S != nullptr && S->bEnabledLoc && S->psLoc != nullptr;
    const bool bPost = S != nullptr && S->bEnabledPost && S->psPost != nullptr;

    addBlock(kBlockSigSel, tr("Signal\nselection 1"), tr("Signal\nselection 1"), bSigSel, m_apSubTabs[kSigSel], 0, 0,
             1, 5);
    addBox(kBlockSigSel, bSigSel ? &S->psSigSel->bActive : nullptr, 1, 0);
    addBlock(kBlockHeadOriEstSigSel, tr("Signal\nselection 2"), tr("Signal\nselection 2"), bSigSel2,
             m_apSubTabs[kHeadOriEstSigSel], 0, 6, 1, 3);
    addBox(kBlockHeadOriEstSigSel, bSigSel2 ? &S->psHeadOriEstSigSel->bActive : nullptr, 1, 6);
    addBlock(kBlockInstatdet, tr("Instat.\ndetection"), tr("Instat.\ndetection"), bInstat, m_apSubTabs[kInstatdet],
             2, 0, 1.1, 1);
    addBox(kBlockInstatdet, bInstat ? &S->psInstatdet->bActive : nullptr, 3.1, 0);
    addBlock(kBlockHeadOriEst, tr("Head orientation\n estimation"), tr("Head ori.\nest."), bHeadOri,
             m_apSubTabs[kHeadOriEst], 2, 6, 1.1, 3);
    addBox(kBlockHeadOriEst, bHeadOri ? &S->psHeadOriEst->bActive : nullptr, 3.1, 6);
    addBlock(kBlockLoc, tr("Localization"), tr("Loc."), bLoc, m_apSubTabs[kLoc], 4, 0, 1, 1);
    addBox(kBlockLoc, bLoc ? &S->psLoc->bActive : nullptr, 5, 0);
    if (t == 0)
    {
        // For type 0 the block has no page to open, but its box may have received a valid flag, so
        // the box has to be disabled explicitly.
        m_apBlocks[kBlockLoc]->setEnabled(false);
        m_apCheckBoxes[kBlockLoc]->setEnabled(false);
    }
    // When M is null this general block stays visible, disabled, so the diagram keeps its shape.
    addBlock(kBlockMiccomb, tr("Microphone\ncombiner"), tr("Mic.\ncomb."), M != nullptr, m_apSubTabs[kMiccomb], 6, 0,
             1, 10);
    if (M != nullptr)
    {
        // The type-specific block on the same cells replaces the general one,
        // which is hidden under it.
        m_apBlocks[kBlockMiccomb]->hide();
        // Each branch overwrites m_apBlocks[kBlockMiccomb], so block() returns the visible button.
        // Types 2 and 3 share the last branch, and type 0 is the one that opens the SNR page
        // instead of the general combiner page.
        if (t == 0)
            addBlock(kBlockMiccomb, tr("SNR\nbased\ncombination"), tr("SNR\nbased\ncomb."), M->bEnabledSnrcomb,
                     m_apSubTabs[kSnrcomb], 6, 0, 1, 10);
        else if (t == 1)
            addBlock(kBlockMiccomb, tr("Fixed\nbeamformer"), tr("Fixed\nbeamf."), true, m_apSubTabs[kMiccomb], 6, 0,
                     1, 10);
        else
            addBlock(kBlockMiccomb, tr("Adaptive\nbeamformer"), tr("Adapt.\nbeamf."), true, m_apSubTabs[kMiccomb], 6,
                     0, 1, 10);
    }
    addBox(kBlockMiccomb, M != nullptr ? &M->bActive : nullptr, 7, 0);
    // M supplies a valid flag here, so addBox left the box enabled; without the SNR combination
    // type 0 has nothing to switch.
    if (M != nullptr && t == 0 && !M->bEnabledSnrcomb)
        m_apCheckBoxes[kBlockMiccomb]->setEnabled(false);
    addBlock(kBlockPost, tr("Postfilter"), tr("Post\nfilter"), bPost, m_apSubTabs[kPost], 8, 0, 1, 7);
    // The postfilter's box sits under the output line, clear of the output
    // labels that end at the page's right edge.
    addBox(kBlockPost, bPost ? &S->psPost->bActive : nullptr, 9, 1, 0, 3);

    // Two calls at the same point, one top-aligned and one bottom-aligned, form a two-part label.
    // Where the short form fits in one part, as in "Noise PSD", the second call passes an empty
    // string.
    o->addLabel(tr("Microphone"), tr("Mic. spectra"), kCombpfTabTop, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), QString(), kCombpfTabBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Residual echo "), tr("Echo and "), kCombpfTabTop, -1, 2.5, 0, 0);
    o->addLabel(tr("and feedback PSD"), tr("feedback PSD"), kCombpfTabBottom, -1, 2.5, 0, 0);
    o->addLabel(tr("Noise power"), tr("Noise PSD"), kCombpfTabTop, -1, 4.5, 0, 0);
    o->addLabel(tr("spectral density"), QString(), kCombpfTabBottom, -1, 4.5, 0, 0);
    o->addLabel(tr("Voice activity"), tr("VAD"), kCombpfTabTop, -1, 9.5, 0, 0);
    o->addLabel(tr("detection"), QString(), kCombpfTabBottom, -1, 9.5, 0, 0);
    // Column 10 lies one column beyond the postfilter's right edge (8 + 1 = 9). The texts are
    // right-aligned there and shifted by -20.
    o->addLabel(tr("Enhanced spectra of"), tr("Talker"), kCombpfTabTopRight, 10, 0.5, -20, 0);
    o->addLabel(tr("talking passengers"), tr("spectra"), kCombpfTabBottomRight, 10, 0.5, -20, 0);

    // The instationarity detection's output leaves at its right edge (the
    // block is 1.1 columns wide).
    static const tTovixOverviewLineOffset kLines[] = {
        {0, kCombpfTabRight, -1, 0.5, 0, 0, 0, 0.5, 0, 0},        {0, kCombpfTabRight, -1, 2.5, 0, 0, 0, 2.5, 0, 0},
        {0, kCombpfTabRight, -1, 4.5, 0, 0, 0, 4.5, 0, 0},        {1, kLine, -0.4, 0.5, 0, 0, -0.4, 9, 0, -15},
        {0, kCombpfTabRight, -0.4, 9, 0, -15, 0, 9, 0, -15},      {1, kLine, -0.3, 4.5, 0, 0, -0.3, 7, 0, -15},
        {0, kCombpfTabRight, -0.3, 7, 0, -15, 0, 7, 0, -15},      {0, kCombpfTabRight, -1, 9.5, 0, 0, 6, 9.5, 0, 0},
        {0, kCombpfTabRight, 9, 1, 0, 0, 10, 0.5, 0, 0},          {0, kLine, 1, 0.5, 0, 0, 1.6, 0.5, 0, 0},
        {1, kLine, 1.6, 0.5, 0, 0, 1.6, 4.5, 0, -30},    {0, kCombpfTabRight, 1.6, 4.5, 0, -30, 6, 4.5, 0, -30},
        {0, kLine, 1, 2.5, 0, 0, 1.4, 2.5, 0, 0},        {1, kLine, 1.4, 2.5, 0, 0, 1.4, 4.5, 0, -15},
        {0, kCombpfTabRight, 1.4, 4.5, 0, -15, 6, 4.5, 0, -15},   {0, kCombpfTabRight, 1, 4.5, 0, 0, 6, 4.5, 0, 0},
        {0, kLine, 3.1, 0.5, 0, 0, 3.5, 0.5, 0, 0},        {1, kLine, 3.5, 0.5, 0, 0, 3.5, 2.5, 0, 0},
        {0, kCombpfTabRight, 3.5, 2.5, 0, 0, 6, 2.5, 0, 0},       {0, kCombpfTabRight, 7, 4.5, 0, -30, 8, 4.5, 0, -30},
        {0, kCombpfTabRight, 7, 2.5, 0, 0, 8, 2.5, 0, 0},         {0, kCombpfTabRight, 7, 4.5, 0, -15, 8, 4.5, 0, -15},
        {0, kCombpfTabRight, 7, 6.5, 0, 0, 8, 6.5, 0, 0},         {1, kCombpfTabUp, 2.5, 4.5, -13, -30, 2.5, 1, -13, 0},
        {1, kCombpfTabUp, 2.5, 4.5, 12, -15, 2.5, 1, 12, 0},      {1, kCombpfTabUp, 2.5, 4.5, 37, 0, 2.5, 1, 37, 0},
        {1, kCombpfTabUp, 4.5, 2.5, -25, 0, 4.5, 1, -25, 0},      {1, kCombpfTabUp, 4.5, 4.5, 0, -30, 4.5, 1, 0, 0},
        {1, kCombpfTabUp, 4.5, 9.5, 25, 0, 4.5, 1, 25, 0},        {0, kCombpfTabRight, 5, 0.5, 0, 0, 6, 0.5, 0, 0},
        {0, kCombpfTabRight, 1, 7, 0, -15, 2, 7, 0, -15},         {0, kCombpfTabRight, 1, 7, 0, 7, 2, 7, 0, 7},
        {0, kCombpfTabRight, 1, 7, 0, 30, 2, 7, 0, 30},           {1, kCombpfTabUp, 2.5, 9.5, 12, 0, 2.5, 9, 12, 0},
    };
    // An entry holds a start point with its offsets, then an end point with its offsets. A route
    // that turns is split: the microphone spectra branch off at (-0.4, 0.5), run down to (-0.4, 9)
    // with offset -15, and a second entry starts at that same point and offset to reach column 0.
    // Joined entries must keep identical points and offsets, or a gap appears.
    addOverviewLines(o, kLines);
    // Comes last, once the blocks, boxes, labels and lines have been added to the page.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
