/*
 * Assembles the main window: a control column on the left, and beside it a splitter with the
 * algorithmic tabs above the visualizations and a dock area for pages taken out of their tabs.
 * Buttons, shortcuts and block clicks end in showTab, which builds a deferred family page before
 * making it current. Work on the processing goes out as notifications and comes back through the
 * start and stop hooks, which call tabs by slot name. Tab changes recompute which page can be
 * undocked. The build runs once, tabs before settings, because the saved layout names pages by
 * their tab path.
 */
#include "app/window/gui_pc.h"

#include "app/layout/gui_layout_settings.h"
#include "app/main/gui_main.h"
#include "app/main/gui_settings.h"
#include "app/main/splash.h"
#include "app/tabs/console_tab.h"
#include "app/tabs/local_web_view.h"
#include "app/tabs/ini_tab.h"
#include "app/tabs/memory_tab.h"
#include "app/tabs/message_tab.h"
#include "app/tabs/profiler_tab.h"
#include "app/tabs/web_tabs.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "app/window/gui_pc_dock.h"
#include "app/window/main_overview.h"
#include "app/window/plotter_add_plots.h"
#include "connections/manager/connections.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/speechenh.h"
#include "core/top/algcore.h"
#include "core/top/empty_families.h"
#include "gui/connections/connections_gui.h"
#include "exo/exo_gui.h"
#include "gui/io/io_manager_gui.h"
#include "ini/ini_text.h"
#include "io/io_file.h"
#include "io/io_manager.h"
#include "io/io_types.h"
#include "plotter/plotter_gui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QDial>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

#include <qwt_scale_engine.h>
#include <qwt_slider.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

// The table is a function-local static, so installPcMainWindow can fill it before any window
// exists. The index is not checked here; setTabFactory checks it, and buildTab passes tab numbers
// taken from the tables or already checked by builtTab. An entry nobody has set tests false, which
// sends buildTab on to its next choice.
TovixGuiPc::TabFactory& tabFactory(int iTab)
{
    static TovixGuiPc::TabFactory factories[TovixGuiPc::NUM_TABS];
    return factories[iTab];
}

// The window's own tabs: title, progress message shown while it is built
// (null: none), and place among the families' tabs.  The families' come
// from their rows.
struct OwnTab
{
    int iTab;
    const char* pcTitle;
    const char* pcProgress;
    int iStep;
};
// The order of these entries matters only for equal steps: buildAlgorithmicTabs puts them in front
// of the family rows and sorts stably by iStep, so at a tie the window's own tab comes first.
const OwnTab kOwnTabs[] = {
    {TovixGuiPc::TAB_IOMANAGER, "IO manager", "GUI: Initializing algorithmic layout - IO Manager...",
     TOVIX_TAB_STEP_IOMANAGER},
    {TovixGuiPc::TAB_CONNECTIONS, "Connections", "GUI: Initializing algorithmic layout - Connections module...",
     TOVIX_TAB_STEP_CONNECTIONS},
    {TovixGuiPc::TAB_EXO, "User window control", "GUI: Initializing algorithmic layout - Exo...", TOVIX_TAB_STEP_EXO},
};

// A null result means that the number belongs to a family tab; tabTitle and buildTab use that to
// tell the two kinds apart. The pointer refers to the static table and stays valid.
const OwnTab* ownTab(int iTab)
{
    for (const OwnTab& t : kOwnTabs)
        if (t.iTab == iTab)
            return &t;
    return nullptr;
}

// The window's own shortcut rows: modules inside the speech enhancement,
// placed among the families' rows by their steps.  A row exists while the
// speech enhancement and the module are enabled and the module exists.
struct OwnShortcut
{
    int iStep;
    const char* pcLabel;
    // A pointer to member, so the row names the flag and ownShortcutModule reads it from the
    // speech enhancement struct it is given.
    T_BOOL tTovixAlgCoreSpeechenh::*pbEnabled;
    void* (*pfModule)(const tTovixAlgCoreSpeechenh* psSpeechenh);
    void (TovixGuiPc::*pfSwitch)();
};
const OwnShortcut kOwnShortcuts[] = {
    {TOVIX_SHORTCUT_STEP_ICC, "&ICC", &tTovixAlgCoreSpeechenh::bIccEnabled,
     [](const tTovixAlgCoreSpeechenh* ps) -> void* { return ps->psIcc; }, &TovixGuiPc::switchToTabSpeechenhIcc},
    {TOVIX_SHORTCUT_STEP_BREATHMASK, "&Breathmask", &tTovixAlgCoreSpeechenh::bBreathmaskEnabled,
     [](const tTovixAlgCoreSpeechenh* ps) -> void* { return ps->psBreathmask; },
     &TovixGuiPc::switchToTabSpeechenhBreathmask},
};

// The null test on psSpeechenh has to come before the member pointer is applied to it. A null
// result, from a switched-off flag or from a module that does not exist, means that buildShortcuts
// adds no row.
void* ownShortcutModule(const tTovixAlgCore* psCore, const OwnShortcut& sRow)
{
    const tTovixAlgCoreSpeechenh* psSpeechenh = psCore->psSpeechenh;
    if (!psCore->sMainParams.bSpeechenhEnabled || !psSpeechenh || !(psSpeechenh->*sRow.pbEnabled))
        return nullptr;
    return sRow.pfModule(psSpeechenh);
}

// Receivers of requests whose first section is not "Algcore".
struct RouteKey
{
    const char* pcKey;
    int iTab;
};
// Keys are compared with the first section of a request exactly, including upper and lower case.
// "Algcore" is missing here because handleGuiUpdateRequest branches on it before it looks at this
// table.
const RouteKey kTopRoutes[] = {
    {"Connections", TovixGuiPc::TAB_CONNECTIONS},
    {"Exo", TovixGuiPc::TAB_EXO},
    {"IOManager", TovixGuiPc::TAB_IOMANAGER},
};

// Uses the context that tr() has inside the class, so texts kept in the tables are looked up in
// the same place as texts written directly in the methods.
QString translated(const char* pcText)
{
    return QCoreApplication::translate("TovixGuiPc", pcText);
}

// A family's enable byte and module, from its core row.
bool familyEnabled(const tTovixAlgCore* psCore, int iFamily)
{
    // A number without a core row counts as disabled, so callers need no check of their own. The
    // row holds a pointer to the enable member, which is applied to this core's main parameters.
    const tTovixAlgCoreFamily* psFamily = TovixAlgCoreFamilyGet(iFamily);
    return psFamily != nullptr && psCore->sMainParams.*psFamily->pbEnabled != 0;
}

// The row's accessor returns a pointer to const; the const is dropped because the shortcut boxes
// and the tab context take the module as a plain pointer. Null means no core row or no module.
void* familyModule(const tTovixAlgCore* psCore, int iFamily)
{
    const tTovixAlgCoreFamily* psFamily = TovixAlgCoreFamilyGet(iFamily);
    return psFamily != nullptr ? const_cast<void*>(psFamily->pfModule(psCore)) : nullptr;
}

// Tabs of other parts of the program are reached through their slots, so a
// tab offers only what it has: a missing slot is skipped.
bool hasMethod(QObject* pObject, const char* pcSignature)
{
    // The signature is normalized first because the meta object stores it without extra spaces.
    // Signals are found as well as slots, which is why this test also stands before the
    // string-based connects, where an unknown name would give a runtime warning and no connection.
    return pObject && pObject->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(pcSignature)) >= 0;
}

// Serves slots without arguments: the name "hideExo" is tested as "hideExo()" and then invoked by
// its bare name. The direct connection runs the slot before this returns, on the caller's thread.
// A null object, such as the m_apTabs entry of a page not built yet, is skipped by hasMethod.
void callIfPresent(QObject* pObject, const char* pcName)
{
    const QByteArray signature = QByteArray(pcName) + "()";
    if (hasMethod(pObject, signature.constData()))
        QMetaObject::invokeMethod(pObject, pcName, Qt::DirectConnection);
}

// Goes through pageContent because a scrolling page has its controls one level deeper, inside the
// scroll area. Just the direct children count, and with several tab widgets the last one created
// wins. Undocking and the restoring of saved paths both descend with this function, so they have
// to agree on that choice.
TovixTabWidget* lastTabWidgetChild(QWidget* pPage)
{
    if (!pPage)
        return nullptr;
    TovixTabWidget* pLast = nullptr;
    for (QObject* pChild : TovixTabWidget::pageContent(pPage)->children())
        if (TovixTabWidget* p = qobject_cast<TovixTabWidget*>(pChild))
            pLast = p;
    return pLast;
}

// Counts the descendants without the object itself. A widget with one child that has two children
// of its own gives 1 + 2 = 3.
int countObjects(const QObject* pObject)
{
    int n = 0;
    for (const QObject* pChild : pObject->children())
        n += 1 + countObjects(pChild);
    return n;
}

void messageImmediately(const char* pcText) { showMessageImmediately(pcText, TOVIX_MESSAGE_INFO); }

// Turns a linear factor into decibels with six significant digits: 1.0 gives "0 dB" and 0.5 gives
// "-6.0206 dB". It is the inverse of the conversion in slotSetGlobalGain.
QString gainText(float fGain)
{
    return QString::number(20.0 * std::log10(static_cast<double>(fGain)), 'g', 6) + QStringLiteral(" dB");
}

// The bold fonts and the title margins of this sheet enter the sizes that fitControlColumn
// measures, so the sheet has to be set before the column is measured.
const char kBuiltInStyleSheet[] =
    "QGroupBox {"
    " background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,"
    " stop: 0 #B7CBD8, stop: 1 #EFEFEF);"
    " border: 2px solid gray;"
    " border-radius: 5px;"
    " font-weight: bold;"
    " margin-top: 2ex;"
    "}"
    "QGroupBox::title {"
    " subcontrol-origin: margin;"
    " subcontrol-position: top left;"
    " margin-left:2ex;"
    " margin-right:2ex;"
    " padding: 0 3px;"
    "}"
    "QPushButton { font-weight: bold; }"
    "QLabel { font-weight: bold; }"
    "QCheckBox { font-weight: bold; }"
    "QTableWidget { font-weight: bold; }"
    "QTabBar { font-weight: bold; }";

} // namespace

// ------------------------------------------------------------------ set-up

void TovixGuiPc::setTabFactory(int iTab, TabFactory factory)
{
    // A number out of range is ignored, and a second call for the same tab replaces the first.
    // Tabs that are already built are not touched, so factories have to be set before the window
    // is built.
    if (iTab >= 0 && iTab < NUM_TABS)
        tabFactory(iTab) = std::move(factory);
}

QString TovixGuiPc::tabTitle(int iTab)
{
    // The window's own table is asked first, then the family rows; a tab in neither has an empty
    // title. Deferred and built tabs both take their text from here, so a title does not change
    // when the page is built.
    if (const OwnTab* psOwn = ownTab(iTab))
        return translated(psOwn->pcTitle);
    const TovixFamilyRow* psRow = tovixFamilyRow(iTab);
    return psRow != nullptr && psRow->sTab.pcTitle != nullptr ? translated(psRow->sTab.pcTitle) : QString();
}

void installPcMainWindow()
{
    // The connections tab, built while the connections manager exists.
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_CONNECTIONS, &makeConnectionsTab);
    // The user window control, built when parameters.ini switches it on.
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_EXO, &makeExoTab);
    TovixGuiMain::setMainWindowFactory([](TovixGuiMain* pGuiMain) -> QWidget* {
        TovixGuiPc* pWindow = new TovixGuiPc(pGuiMain, pGuiMain->settings());
        // With every family on, building all their pages at once kept the
        // window from the user for most of the start-up.
        pWindow->setFamilyTabsBuiltWhenShown(true);
        // Comes after the deferral switch, because this call creates the family tabs and decides
        // for each whether its page is built now or on first sight.
        pWindow->buildMainWindow();
        return pWindow;
    });
}

TovixGuiPc::TovixGuiPc(TovixGuiMain* pGuiMain, TovixGuiSettings* pSettings)
    : QMainWindow(nullptr), m_pGuiMain(pGuiMain), m_pSettings(pSettings)
{
    // Closing this window must not end the application by itself: closeEvent turns the close into
    // an exit request, and the window stays until that request is carried out.
    setAttribute(Qt::WA_QuitOnClose, false);
}

TovixGuiPc::~TovixGuiPc()
{
    // Without a central widget buildMainWindow has not run, and there are no splitters whose state
    // could be saved. The settings are written here, in the destructor's body, while the child
    // widgets still exist; QMainWindow deletes them afterwards.
    if (m_pCentral)
        writeWindowSettings();
    // The additional plotters write their settings while every plotter of
    // theirs, also those in the dock area, still exists.
    delete m_pAddPlots.data();
    // The shortcut and overview boxes go with the window; the flag container
    // is released by the controller afterwards.
}

QObjectList TovixGuiPc::childObjects() const
{
    QObjectList list = children();
    QWidget* pExo = m_apTabs[TAB_EXO];
    // A launched user window contributes its objects too, though they are not children of this
    // one. Both questions go through slot names, so a tab without these slots adds nothing.
    if (isExoLaunched() && hasMethod(pExo, "childObjects()"))
    {
        QObjectList exo;
        if (QMetaObject::invokeMethod(pExo, "childObjects", Qt::DirectConnection, Q_RETURN_ARG(QObjectList, exo)))
            list += exo;
    }
    return list;
}

FaderWidget* TovixGuiPc::fader() const { return m_pFader.data(); }

bool TovixGuiPc::isExoLaunched() const
{
    QWidget* pExo = m_apTabs[TAB_EXO];
    // Stays false when the tab does not exist or has no such slot.
    bool bLaunched = false;
    if (hasMethod(pExo, "isExoLaunched()"))
        QMetaObject::invokeMethod(pExo, "isExoLaunched", Qt::DirectConnection, Q_RETURN_ARG(bool, bLaunched));
    return bLaunched;
}

// ------------------------------------------------------------------- build

// The style sheet of the central widget: the file gui.ini names, read whole,
// or the built-in sheet when none is named or the file cannot be read.
QString TovixGuiPc::styleSheetText()
{
    const QString& qName = tovixGuiLayout.layoutFileName();
    if (!qName.isEmpty())
    {
        QFile file(qName);
        // The isFile test keeps a directory from being opened as a sheet. The warning below
        // appears just for a file that was named and could not be read; an empty name takes the
        // built-in sheet silently.
        if (QFileInfo(qName).isFile() && file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString::fromUtf8(file.readAll());
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "GUI: The style sheet %s cannot be read, using the built-in one.",
                             qName.toUtf8().constData());
    }
    return QString::fromLatin1(kBuiltInStyleSheet);
}

void TovixGuiPc::buildMainWindow()
{
    // Nominal sizes times the layout's scale, cut to whole pixels: at 1.5 they become 114, 39 and
    // 240. They have to be set before buildControlColumn, and m_iColumnWidth later also serves
    // fitControlColumn as the mark of the groups it may widen.
    m_iButtonWidth = static_cast<int>(76.0f * tovixGuiLayout.scaleFactorX());
    m_iButtonHeight = static_cast<int>(26.0f * tovixGuiLayout.scaleFactorY());
    m_iColumnWidth = static_cast<int>(160.0f * tovixGuiLayout.scaleFactorX());
    if (m_pGuiMain)
    {
        m_pIoManager = m_pGuiMain->ioManager();
        m_psCore = m_pGuiMain->coreRecord();
    }
    // The override counts only when the controller supplied no manager.
    if (!m_pIoManager)
        m_pIoManager = m_pIoManagerOverride;

    m_pCentral = new QWidget(this);
    m_pCentral->setStyleSheet(styleSheetText());
    QHBoxLayout* pMainLayout = new QHBoxLayout(m_pCentral);
    setWindowTitle(QStringLiteral("ToVIX ") + iniVersionText());
    setCentralWidget(m_pCentral);

    messageImmediately("GUI: Initializing control layout...");
    // With every family, the file master's controls and the connection
    // modules the groups need more height than the smallest window has: the
    // column then scrolls rather than squeezing its groups' controls onto
    // each other.
    m_pColumnScroll = new QScrollArea(m_pCentral);
    m_pColumnScroll->setObjectName(QStringLiteral("tovix_control_column"));
    m_pColumnScroll->setFrameShape(QFrame::NoFrame);
    m_pColumnScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pColumnScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pColumnScroll->setWidgetResizable(true);
    // In its place before it is filled: its groups measure their texts in
    // the central widget's style sheet.
    m_pColumn = new QWidget();
    QVBoxLayout* pColumn = new QVBoxLayout(m_pColumn);
    pColumn->setContentsMargins(0, 0, 0, 0);
    m_pColumnScroll->setWidget(m_pColumn);
    // QScrollArea::setWidget switches the background fill of its widget on, so it is switched off
    // after that call. Done before, it would have no effect and the column would cover the
    // window's background.
    m_pColumn->setAutoFillBackground(false);
    buildControlColumn(pColumn);
    fitControlColumn();
    m_pColumnScroll->viewport()->setAutoFillBackground(false);
    m_pColumn->ensurePolished();
    m_pColumnScroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The filter reports the area's resizes to eventFilter, which refits the column's width. That
    // is how the scroll bar gets its room when the window becomes too low for the column.
    m_pColumnScroll->installEventFilter(this);
    pMainLayout->addWidget(m_pColumnScroll);
    fitColumnScroll();

    QVBoxLayout* pRight = new QVBoxLayout();
    pMainLayout->addLayout(pRight);
    m_pSplitterHor = new QSplitter(Qt::Horizontal, m_pCentral);
    pRight->addWidget(m_pSplitterHor);
    m_pSplitterVer = new QSplitter(Qt::Vertical, m_pSplitterHor);
    m_pSplitterHor->addWidget(m_pSplitterVer);
    // The dock area exists from here on, although it may turn out empty: buildVisualizationPages
    // hands its window to the additional plotters, and readWindowSettings restores docks into it.
    // When no undocked pages were saved, readWindowSettings removes it again if nothing is docked
    // there.
    ensureDockArea();

    messageImmediately("GUI: Initializing algorithmic layout...");
    QGroupBox* pAlgGroup = new QGroupBox(tr("Algorithmic structures"));
    // The tab widget adds itself to its parent's layout in its constructor, so this layout has to
    // exist first to be the one used.
    new QHBoxLayout(pAlgGroup);
    m_pAlgTabs = new TovixTabWidget(pAlgGroup);
    m_pAlgTabs->setMinimumWidth(1024);
    // No maximum height: the tab tree asks for 550 pixels at most (below)
    // and the visualizations expand into the rest, but a user who drags the
    // splitter down gives the deep tab levels and the tall block diagrams the
    // whole window's height.
    pAlgGroup->setMinimumHeight(static_cast<int>(450.0f * tovixGuiLayout.scaleFactorY()));
    m_pSplitterVer->addWidget(pAlgGroup);
    // Without a core that initialized successfully the algorithmic tabs stay empty, m_pMainTab
    // stays null and the visualizations shrink to the message page.
    if (m_psCore && m_psCore->iInitResult == 0)
        buildAlgorithmicTabs();
    // By default the group asks for 550 pixels at most (scaled), so the
    // first split leaves the rest to the visualizations.
    pAlgGroup->ensurePolished();
    const QMargins groupMargins = pAlgGroup->contentsMargins() + pAlgGroup->layout()->contentsMargins();
    const int iGroupFrame = groupMargins.top() + groupMargins.bottom();
    // The cap is meant for the group as a whole, so the group's frame is taken off before it goes
    // to the tab widget. At a scale of 1 and with margins that add up to 40 pixels, the tabs ask
    // for 510. The margins from the style sheet count only once the group is polished, hence the
    // call above.
    m_pAlgTabs->setPreferredHeightCap(static_cast<int>(550.0f * tovixGuiLayout.scaleFactorY()) - iGroupFrame);

    messageImmediately("GUI: Initializing visualizations...");
    QGroupBox* pVisuGroup = new QGroupBox(tr("Visualizations"));
    new QHBoxLayout(pVisuGroup);
    pVisuGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pVisuTabs = new TovixTabWidget(pVisuGroup);
    m_pVisuTabs->setMinimumWidth(1024);
    m_pVisuTabs->setMinimumHeight(64);
    buildVisualizationPages();
    chooseStartPage();

    messageImmediately("GUI: Load settings and resize...");
    m_pSplitterVer->addWidget(pVisuGroup);
    // Room beyond both groups' wishes goes to the visualizations.
    m_pSplitterVer->setStretchFactor(0, 0);
    // Index 0 is the algorithmic group and 1 the visualizations, the order in which they were
    // added. Extra height goes to the one with the stretch factor.
    m_pSplitterVer->setStretchFactor(1, 1);

    connectTabSelection(m_pAlgTabs);
    // Called by hand because no tab change has been signalled to it yet; it gives the Undock
    // button its first state.
    onNewTabSelection();

    // 1200 x 800 at the least, also where the pages would like more: a
    // window that asks for its contents' full size does not fit a laptop
    // screen; pages that need more room scroll or narrow their texts.
    setMinimumSize(1200, 800);
    fitMinimumToSize(minimumSize());
    // Comes after the minimum size is set, so that a smaller saved size is raised to it, and after
    // the tabs are built, because saved undocked pages are found by their tab path.
    readWindowSettings();

    if (QScreen* pScreen = QGuiApplication::primaryScreen())
    {
        const QRect desktop = pScreen->geometry();
        if (desktop.width() <= 1024 && desktop.height() <= 768)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    const QByteArray created = QStringLiteral("GUI: Created %1 objects.").arg(countObjects(m_pCentral)).toLatin1();
    messageImmediately(created.constData());
}

// Lowers minimums until the contents fit the given size. Needing 1300 pixels in a window of 1200
// takes 100 off, so a tab minimum of 1024 becomes 924. Both tab widgets are lowered because they
// lie one above the other and the wider one sets the width. Nothing here raises a minimum again,
// and zero is the floor.
void TovixGuiPc::fitMinimumToSize(const QSize& size)
{
    if (m_pCentral == nullptr || m_pCentral->layout() == nullptr)
        return;
    m_pCentral->ensurePolished();
    QLayout* pLayout = m_pCentral->layout();
    // Layouts cache their sizes; without this the need could be computed from values that date
    // from before the styles were applied. The second call, at the end, makes the layout take up
    // the lowered minimums.
    pLayout->invalidate();
    const QSize need = pLayout->totalMinimumSize();
    const int iExcessX = need.width() - size.width();
    if (iExcessX > 0)
        for (TovixTabWidget* pTabs : {m_pAlgTabs, m_pVisuTabs})
            if (pTabs != nullptr)
                pTabs->setMinimumWidth(std::max(0, pTabs->minimumWidth() - iExcessX));
    // The shortcut group's vertical policy makes its rows' full height its
    // minimum; growing it stays, shrinking below that is allowed then.
    if (need.height() > size.height() && m_pShortcuts != nullptr)
    {
        QSizePolicy policy = m_pShortcuts->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Expanding);
        m_pShortcuts->setSizePolicy(policy);
    }
    pLayout->invalidate();
}

// The column is as wide as its groups; while it scrolls its scroll bar
// takes the room of the window's left margin, so the tab tree keeps its
// width.
void TovixGuiPc::fitColumnScroll()
{
    if (m_pColumnScroll == nullptr || m_pColumn == nullptr || m_pCentral->layout() == nullptr)
        return;
    // The margin is remembered once, on the first call, because the code below changes the
    // layout's left margin. Reading it again later would take an already reduced margin for the
    // original one.
    if (m_iLeftMargin < 0)
    {
        m_iLeftMargin = m_pCentral->layout()->contentsMargins().left();
        // A slim bar that fits the margin: the tab tree's width does not
        // change when the column starts or stops scrolling.
        m_pColumnScroll->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { width: %1px; }").arg(std::max(6, m_iLeftMargin)));
    }
    // When the column needs more height than the area has, the bar's width is added to the area
    // and taken from the left margin. With a margin of 11, a column of 180 and a bar of 11, the
    // sum stays 191: 11 + 180 without the bar, 0 + 191 with it. A bar wider than the margin leaves
    // the margin at zero.
    const bool bScrolls = m_pColumn->minimumSizeHint().height() > m_pColumnScroll->height();
    const int iBar = bScrolls ? m_pColumnScroll->verticalScrollBar()->sizeHint().width() : 0;
    const int iWidth = m_pColumn->sizeHint().width() + iBar;
    QMargins margins = m_pCentral->layout()->contentsMargins();
    margins.setLeft(std::max(0, m_iLeftMargin - iBar));
    // Sets the width only when it differs. This method runs from the Resize event of the very area
    // it resizes, and setting an unchanged width each time would cause needless layout passes.
    if (m_pColumnScroll->width() != iWidth || m_pColumnScroll->minimumWidth() != iWidth)
        m_pColumnScroll->setFixedWidth(iWidth);
    if (margins != m_pCentral->layout()->contentsMargins())
        m_pCentral->layout()->setContentsMargins(margins);
}

bool TovixGuiPc::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Acts on the event without consuming it: the area still has to process its own resize, so the
    // result comes from the base class.
    if (pWatched == m_pColumnScroll && pEvent->type() == QEvent::Resize)
        fitColumnScroll();
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void TovixGuiPc::showEvent(QShowEvent* pEvent)
{
    // Repeats the fit at every show, because the sizes the pages ask for can have changed since
    // the window was built, for example when a deferred page replaced its empty one.
    fitMinimumToSize(minimumSize());
    QMainWindow::showEvent(pEvent);
}

void TovixGuiPc::buildControlColumn(QVBoxLayout* pColumn)
{
    TovixGuiPcLogo* pLogo = new TovixGuiPcLogo(QStringLiteral("ZEL"), m_iColumnWidth);
    connect(pLogo, &TovixGuiPcLogo::shiftClick, this, &TovixGuiPc::onShiftClickLogo);
    pColumn->addWidget(pLogo);

    QGroupBox* pProcessing = new QGroupBox(tr("Processing control"));
    QVBoxLayout* pProcessingLayout = new QVBoxLayout(pProcessing);
    m_pStart = new QPushButton(tr("&Start"));
    m_pStop = new QPushButton(tr("&Stop"));
    m_pStart->setFixedHeight(m_iButtonHeight);
    m_pStop->setFixedHeight(m_iButtonHeight);
    m_pStop->setEnabled(false);
    // Start depends on a core that initialized. The two buttons do not switch themselves when
    // clicked: the click sends a request, and onProcessingStarted or onProcessingStopped changes
    // them when the processing has really changed.
    m_pStart->setEnabled(m_psCore && m_psCore->iInitResult == 0);
    connect(m_pStart, &QPushButton::clicked, this, &TovixGuiPc::slotStartAudioProcessing);
    connect(m_pStop, &QPushButton::clicked, this, &TovixGuiPc::slotStopAudioProcessing);
    pProcessingLayout->addWidget(m_pStart);
    pProcessingLayout->addWidget(m_pStop);
    // Besides limiting the group, this exact value marks it for fitControlColumn, which widens the
    // groups whose maximum equals m_iColumnWidth. A group added without this line keeps its own
    // width.
    pProcessing->setMaximumWidth(m_iColumnWidth);
    pColumn->addWidget(pProcessing);

    buildSimulationControl(pColumn);
    buildGainControl(pColumn);

    QGroupBox* pGuiControl = new QGroupBox(tr("GUI control"));
    QGridLayout* pGuiLayout = new QGridLayout(pGuiControl);
    m_pUndock = new QPushButton(tr("&Undock"));
    m_pRedock = new QPushButton(tr("&Redock"));
    connect(m_pUndock, &QPushButton::clicked, this, &TovixGuiPc::onUndockWidget);
    connect(m_pRedock, &QPushButton::clicked, this, &TovixGuiPc::onRedockAllWidgets);
    pGuiLayout->addWidget(m_pUndock, 0, 0);
    pGuiLayout->addWidget(m_pRedock, 1, 0);
    pColumn->addWidget(pGuiControl);

    buildShortcuts(pColumn);
    buildConnectionShortcuts(pColumn);

    const tTovixAlgCoreMainParams* psParams = m_psCore ? &m_psCore->sMainParams : nullptr;
    const tTovixAlgCoreMeasrec* psMeasrec = m_psCore ? m_psCore->psMeasrec : nullptr;
    // The module pointer is tested before its two flags are read. The group is created when at
    // least one of them is set, so it cannot appear without a button.
    if (psParams && psParams->bMeasrecEnabled && psMeasrec &&
        (psMeasrec->bMeasurementEnabled || psMeasrec->bRecordingEnabled))
    {
        QGroupBox* pGroup = new QGroupBox(tr("Meas. and record."));
        QVBoxLayout* pLayout = new QVBoxLayout(pGroup);
        if (psMeasrec->bMeasurementEnabled)
        {
            QPushButton* pButton = new QPushButton(tr("&Measurements"));
            pButton->setFixedHeight(m_iButtonHeight);
            connect(pButton, &QPushButton::clicked, this, &TovixGuiPc::switchToTabMeasrecMeas);
            pLayout->addWidget(pButton);
        }
        if (psMeasrec->bRecordingEnabled)
        {
            QPushButton* pButton = new QPushButton(tr("&Recordings"));
            pButton->setFixedHeight(m_iButtonHeight);
            connect(pButton, &QPushButton::clicked, this, &TovixGuiPc::switchToTabMeasrecRec);
            pLayout->addWidget(pButton);
        }
        pGroup->setMaximumWidth(m_iColumnWidth);
        pColumn->addWidget(pGroup);
    }
    if (psParams && psParams->bExoEnabled)
    {
        QGroupBox* pGroup = new QGroupBox(tr("User window"));
        QVBoxLayout* pLayout = new QVBoxLayout(pGroup);
        QPushButton* pButton = new QPushButton(tr("&User window"));
        pButton->setFixedHeight(m_iButtonHeight);
        connect(pButton, &QPushButton::clicked, this, &TovixGuiPc::switchToTabExo);
        pLayout->addWidget(pButton);
        pGroup->setMaximumWidth(m_iColumnWidth);
        pColumn->addWidget(pGroup);
    }

    // The stretch takes the spare height, which keeps the exit group at the bottom of the column.
    pColumn->addStretch(1);

    QGroupBox* pApp = new QGroupBox(tr("App. control"));
    QVBoxLayout* pAppLayout = new QVBoxLayout(pApp);
    QPushButton* pExit = new QPushButton(tr("Exit"));
    pExit->setFixedHeight(m_iButtonHeight);
    connect(pExit, &QPushButton::clicked, this, &TovixGuiPc::slotExit);
    pAppLayout->addWidget(pExit);
    pApp->setMaximumWidth(m_iColumnWidth);
    pColumn->addWidget(pApp);
}

// One button per existing GPS, GSM, TCP/IP and UDP/IP audio module, or one
// for the whole tab when none of them exists; only with a connections
// manager.
void TovixGuiPc::buildConnectionShortcuts(QVBoxLayout* pColumn)
{
    TovixConnections* pConnections = m_pIoManager ? m_pIoManager->connections() : nullptr;
    if (!pConnections)
        return;
    QGroupBox* pGroup = new QGroupBox(tr("Connections"));
    m_pConnectionsGroup = pGroup;
    QVBoxLayout* pLayout = new QVBoxLayout(pGroup);
    const struct
    {
        TovixConnections::Switch eSwitch;
        const char* pcLabel;
        void (TovixGuiPc::*pfSlot)();
    } kButtons[] = {
        {TovixConnections::GPS, "GPS module", &TovixGuiPc::switchToTabConnectionsGps},
        {TovixConnections::GSM, "GSM module", &TovixGuiPc::switchToTabConnectionsGsm},
        {TovixConnections::TCPIP, "TCP/IP module", &TovixGuiPc::switchToTabConnectionsTcpip},
        {TovixConnections::UDPIP, "UDP/IP audio module", &TovixGuiPc::switchToTabConnectionsUdpipAudio},
    };
    // Whether a button appears depends on the state of the manager at this moment; modules
    // switched on later do not add one.
    for (const auto& b : kButtons)
    {
        if (!pConnections->isEnabled(b.eSwitch))
            continue;
        QPushButton* pButton = new QPushButton(tr(b.pcLabel));
        pButton->setFixedHeight(m_iButtonHeight);
        connect(pButton, &QPushButton::clicked, this, b.pfSlot);
        pLayout->addWidget(pButton);
    }
    if (pLayout->count() == 0)
    {
        QPushButton* pButton = new QPushButton(tr("Connections"));
        pButton->setFixedHeight(m_iButtonHeight);
        connect(pButton, &QPushButton::clicked, this, &TovixGuiPc::switchToTabConnections);
        pLayout->addWidget(pButton);
    }
    pGroup->setMaximumWidth(m_iColumnWidth);
    pColumn->addWidget(pGroup);
}

void TovixGuiPc::buildGainControl(QVBoxLayout* pColumn)
{
    // The dial needs a manager with an output signal mapper as well as the switch in the settings.
    // If it is left out, m_pGainLabel stays null, which slotSetGlobalGain allows for.
    if (!m_pIoManager || !m_pIoManager->hasOutputSignalMapper() || !m_pSettings || !m_pSettings->bGlobalGainEnabled)
        return;
    QGroupBox* pGroup = new QGroupBox(tr("Gain control"));
    QGridLayout* pLayout = new QGridLayout(pGroup);
    m_pGainDial = new QDial();
    m_pGainDial->setMinimum(m_pSettings->iGlobalGainMin);
    m_pGainDial->setMaximum(m_pSettings->iGlobalGainMax);
    m_pGainDial->setWrapping(false);
    m_pGainDial->setNotchesVisible(true);
    // Connected after the range is set: setting the range can move the dial's value and emit
    // valueChanged, and that would change the global gain merely by building the window.
    connect(m_pGainDial, &QDial::valueChanged, this, &TovixGuiPc::slotSetGlobalGain);
    m_pGainLabel = new QLabel(gainText(m_pIoManager->globalGain()));
    pLayout->addWidget(m_pGainDial, 0, 0, Qt::AlignCenter);
    // Dial and label share one grid cell, so the text stands in the middle of the dial.
    pLayout->addWidget(m_pGainLabel, 0, 0, Qt::AlignCenter);
    pColumn->addWidget(pGroup);
}

// The column's nominal width is too narrow for some group titles and
// shortcut labels in the bold font of the style sheet: the buttons of the
// shortcut rows get the width the widest text needs, every group at
// least the width of its title, and the groups of the column widen
// together to the widest title or content.
void TovixGuiPc::fitControlColumn()
{
    if (m_pShortcuts)
    {
        const QList<QPushButton*> buttons = m_pShortcuts->findChildren<QPushButton*>();
        // Two passes, because the common width is known only after every button has been measured:
        // a nominal 76 with hints of 70 and 92 gives all buttons 92. Polishing first brings in the
        // bold font of the style sheet; without it the hints would be too small.
        int iButtonWidth = m_iButtonWidth;
        for (QPushButton* pButton : buttons)
        {
            pButton->ensurePolished();
            iButtonWidth = std::max(iButtonWidth, pButton->sizeHint().width());
        }
        for (QPushButton* pButton : buttons)
            pButton->setFixedWidth(iButtonWidth);
        // The scroll area scrolls only vertically: its rows set its width.
        if (QScrollArea* pScroll = m_pShortcuts->findChild<QScrollArea*>())
            if (QWidget* pInner = pScroll->widget())
                pScroll->setMinimumWidth(pInner->minimumSizeHint().width() +
                                         pScroll->verticalScrollBar()->sizeHint().width());
    }
    QList<QGroupBox*> groups;
    int iWidth = m_iColumnWidth;
    for (QGroupBox* pGroup : m_pColumn->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
    {
        // Picks out the groups that were given the nominal column width as their maximum. Once the
        // last loop has widened them they no longer match, so a second call would pass over them.
        if (pGroup->maximumWidth() != m_iColumnWidth)
            continue;
        groups.append(pGroup);
        pGroup->ensurePolished();
        // The title keeps the margin the style puts before it on its right.
        QStyleOptionGroupBox option;
        option.initFrom(pGroup);
        option.text = pGroup->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = pGroup->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                                            pGroup);
        // The space before the title is counted twice, once for each side: a title 150 pixels wide
        // that starts at 12 needs 174. This value also becomes the group's own minimum, so its
        // title cannot be cut off when the column is narrow.
        const int iTitle = 2 * label.left() + pGroup->fontMetrics().horizontalAdvance(pGroup->title());
        iWidth = std::max({iWidth, iTitle, pGroup->minimumSizeHint().width()});
        pGroup->setMinimumWidth(std::max(pGroup->minimumWidth(), iTitle));
    }
    // The maximum is raised after the measuring loop, when the widest group is known; raised
    // inside it, the groups measured earlier would stay narrower than the later ones.
    for (QGroupBox* pGroup : groups)
        pGroup->setMaximumWidth(iWidth);
}

// Playback controls of a file master, mirroring its page in the I/O manager
// tab: Step with the stepwise "On" box, the speed of the time simulation
// with its "On" box.  Stepwise and time simulation exclude each other.
void TovixGuiPc::buildSimulationControl(QVBoxLayout* pColumn)
{
    // The device type is checked before the cast, and any other master leaves the whole group out.
    // The control pointers then stay null, which the playback slots and the two reports from the
    // file page test.
    IOFile* pFile = m_pIoManager && m_pIoManager->masterDeviceType() == IO_FILE
                        ? dynamic_cast<IOFile*>(m_pIoManager->master())
                        : nullptr;
    if (!pFile)
        return;
    const bool bStepwise = TovixAlgCoreFieldLoad(&pFile->bStepwise) != 0;
    const bool bTimeSimulation = TovixAlgCoreFieldLoad(&pFile->bTimeSimulation) != 0;
    QGroupBox* pGroup = new QGroupBox(tr("Simulation control"));
    QGridLayout* pLayout = new QGridLayout(pGroup);

    m_pFileStep = new QPushButton(tr("&Step"));
    m_pFileStep->setFixedSize(m_iButtonWidth, m_iButtonHeight);
    m_pFileStep->setEnabled(bStepwise);
    connect(m_pFileStep, &QPushButton::clicked, this, &TovixGuiPc::slotFileStep);

    m_pFileStepBox = new QCheckBox(tr("On"));
    m_pFileStepBox->setChecked(bStepwise);
    // A box is disabled only when the other mode alone is on. If both flags are set at the start,
    // both boxes stay usable, so that the user can switch one of them off.
    if (!bStepwise && bTimeSimulation)
        m_pFileStepBox->setEnabled(false);
    connect(m_pFileStepBox, &QCheckBox::stateChanged, this, &TovixGuiPc::slotFileStepControl);

    // Target speed as a factor of real time, on a logarithmic scale.
    m_pFileSpeed = new QwtSlider();
    m_pFileSpeed->setScaleEngine(new QwtLogScaleEngine(10));
    // On the logarithmic scale real time lies in the middle, because 50 is 1 / 0.02: as much of
    // the travel is left for slowing down as for speeding up.
    m_pFileSpeed->setScale(0.02, 50.0);
    m_pFileSpeed->setScaleStepSize(1.0);
    m_pFileSpeed->setOrientation(Qt::Horizontal);
    m_pFileSpeed->setScalePosition(QwtSlider::LeadingScale);
    m_pFileSpeed->setHandleSize(QSize(20, 10));
    m_pFileSpeed->setBorderWidth(1);
    m_pFileSpeed->setGroove(true);
    m_pFileSpeed->setTrough(true);
    m_pFileSpeed->setFixedHeight(40);
    m_pFileSpeed->setFixedWidth(m_iButtonWidth);
    QFont small = m_pFileSpeed->font();
    small.setPointSize(7);
    m_pFileSpeed->setFont(small);
    m_pFileSpeed->setValue(static_cast<double>(TovixAlgCoreFieldLoad(&pFile->fFactorFasterThanRealtime)));
    m_pFileSpeed->setEnabled(bTimeSimulation);
    // As with the two boxes, the signal is connected after the first value is set, so that showing
    // the file's speed does not send it back as a change.
    connect(m_pFileSpeed, &QwtSlider::valueChanged, this, &TovixGuiPc::slotFileSetSpeed);

    m_pFileSpeedLabel = new QLabel(tr("Real-time factor"));
    m_pFileSpeedLabel->setFixedWidth(m_iButtonWidth);
    m_pFileSpeedLabel->setAlignment(Qt::AlignCenter);
    m_pFileSpeedLabel->setWordWrap(true);
    m_pFileSpeedLabel->setEnabled(bTimeSimulation);

    m_pFileTimeBox = new QCheckBox(tr("On"));
    m_pFileTimeBox->setChecked(bTimeSimulation);
    if (!bTimeSimulation && bStepwise)
        m_pFileTimeBox->setEnabled(false);
    connect(m_pFileTimeBox, &QCheckBox::stateChanged, this, &TovixGuiPc::slotFileTimeControl);

    pLayout->addWidget(m_pFileStep, 0, 0);
    pLayout->addWidget(m_pFileStepBox, 0, 1);
    pLayout->addWidget(m_pFileSpeed, 1, 0);
    pLayout->addWidget(m_pFileSpeedLabel, 2, 0);
    pLayout->addWidget(m_pFileTimeBox, 1, 1, 2, 1);
    pGroup->setMaximumWidth(m_iColumnWidth);
    pColumn->addWidget(pGroup);
}

void TovixGuiPc::buildShortcuts(QVBoxLayout* pColumn)
{
    if (!m_psCore)
        return;
    // Rows in the order of their shortcut steps, the families' and the
    // window's own; each box is bound to the module's bActive byte, the
    // first byte of every module struct.
    struct Row
    {
        int iStep;
        const char* pcLabel;
        void* pvModule;
        std::function<void()> show;
    };
    std::vector<Row> rows;
    for (const TovixFamilyRow* psRow : tovixFamilyRowsInOrder(TOVIX_FAMILY_LIST_SHORTCUTS))
    {
        const int iFamily = psRow->iFamily;
        // The enable flag alone is not enough: the button's box is bound to memory inside the
        // module, so a family that is enabled but has no module gets no row.
        if (familyEnabled(m_psCore, iFamily) && familyModule(m_psCore, iFamily))
            rows.push_back({psRow->sShortcut.iStep, psRow->sShortcut.pcLabel, familyModule(m_psCore, iFamily),
                            [this, iFamily] { switchToFamilyTab(iFamily); }});
    }
    for (const OwnShortcut& r : kOwnShortcuts)
        if (void* pvModule = ownShortcutModule(m_psCore, r))
            rows.push_back({r.iStep, r.pcLabel, pvModule, [this, r] { (this->*r.pfSwitch)(); }});
    // Family rows were added first and the sort is stable, so with equal steps a family stands
    // above one of the window's own rows.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.iStep < b.iStep; });
    m_pShortcuts = new QGroupBox(tr("Shortcuts"));
    QVBoxLayout* pGroupLayout = new QVBoxLayout(m_pShortcuts);
    QScrollArea* pScroll = new QScrollArea();
    pScroll->setContentsMargins(0, 0, 0, 0);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pScroll->setWidgetResizable(true);
    pScroll->setStyleSheet(
        QStringLiteral("QScrollArea {background-color:transparent;      border: 0px; margin: 0px 0px 0px 0px;}"));
    QWidget* pInner = new QWidget();
    pInner->setObjectName(QStringLiteral("TransparentQWidget"));
    pInner->setStyleSheet(QStringLiteral(
        "#TransparentQWidget {background-color:transparent;      border: 0px; margin: 0px 0px 0px 0px;}"));
    QGridLayout* pGrid = new QGridLayout(pInner);
    pGrid->setContentsMargins(0, 0, 0, 0);  // the column is narrow: room for the button and "On"
    int iRow = 0;
    for (const Row& r : rows)
    {
        QPushButton* pButton = new QPushButton(translated(r.pcLabel));
        // A provisional width; fitControlColumn later gives the buttons the width of the widest
        // label.
        pButton->setFixedSize(m_iButtonWidth, m_iButtonHeight);
        connect(pButton, &QPushButton::clicked, this, r.show);
        TovixGuiCheckBox* pBox = new TovixGuiCheckBox(tr("On"), static_cast<T_BOOL*>(r.pvModule));
        pGrid->addWidget(pButton, iRow, 0);
        pGrid->addWidget(pBox, iRow, 1);
        ++iRow;
    }
    if (iRow == 0)
    {
        delete m_pShortcuts;
        m_pShortcuts = nullptr;
        return;
    }
    pScroll->setWidget(pInner);
    pGroupLayout->addWidget(pScroll);
    // This vertical policy makes the full height of the rows the group's minimum. fitMinimumToSize
    // loosens it to Expanding when the window would otherwise need more height than its minimum
    // size, and the rows then scroll.
    m_pShortcuts->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
    m_pShortcuts->setMinimumWidth(140);
    m_pShortcuts->setMaximumWidth(m_iColumnWidth);
    pColumn->addWidget(m_pShortcuts);
}

QWidget* TovixGuiPc::buildTab(int iTab, const TovixFamilyRow* psRow, int iIndex)
{
    const OwnTab* psOwn = ownTab(iTab);
    const char* pcProgress = psRow != nullptr ? psRow->sTab.pcProgress : psOwn != nullptr ? psOwn->pcProgress : nullptr;
    if (pcProgress)
        messageImmediately(pcProgress);
    // The window's own tabs have no module in their context; for a family the module may be null
    // too, when the core did not create it.
    const TabContext context{psRow != nullptr ? familyModule(m_psCore, iTab) : nullptr, m_psCore, m_pIoManager,
                             m_pMainTab, this};
    QWidget* pTab = nullptr;
    // A registered factory comes first, then the family row's own maker, then the built-in I/O
    // manager tab. The choice is made by what is registered, not by success: a factory that
    // returns null leads to the plain page below, not to the next maker.
    if (tabFactory(iTab))
        pTab = tabFactory(iTab)(context);
    else if (psRow != nullptr && psRow->sTab.pfMake != nullptr)
        pTab = psRow->sTab.pfMake(context);
    else if (iTab == TAB_IOMANAGER && m_pIoManager)
        pTab = new IOManagerGui(m_pIoManager, m_pMainTab, this);
    if (!pTab)
    {
        // No controls for this part of the processing in this program yet: a
        // plain page keeps the tab tree in step with what the core runs.
        TovixWidget* pPage = new TovixWidget(this, m_pMainTab, QString());
        QVBoxLayout* pLayout = new QVBoxLayout(pPage);
        QLabel* pLabel = new QLabel(tr("%1: no controls in this version.").arg(tabTitle(iTab)));
        pLabel->setAlignment(Qt::AlignCenter);
        pLayout->addWidget(pLabel);
        pTab = pPage;
    }
    // A non-negative index puts the tab at that place, which builtTab uses to replace an empty
    // page; otherwise the tab goes to the end.
    if (iIndex >= 0)
        m_pAlgTabs->insertTab(iIndex, pTab, tabTitle(iTab));
    else
        m_pAlgTabs->addTab(pTab, tabTitle(iTab));
    // From here on update requests, hooks and slot calls reach the tab, since they look it up in
    // this array. Until then its entry is null and they pass it by.
    m_apTabs[iTab] = pTab;
    if (psRow == nullptr || psRow->sTab.bCountsObjects)
        logCreatedObjects(pTab);
    return pTab;
}

void TovixGuiPc::addDeferredTab(int iTab, const TovixFamilyRow* psRow)
{
    // With every family on, building all their pages took most of the
    // start-up; a page costs nothing until somebody looks at it.
    QWidget* pPage = new QWidget(this);
    pPage->setObjectName(QStringLiteral("deferredFamilyTab"));
    m_pAlgTabs->addTab(pPage, tabTitle(iTab));
    // A non-null entry means that the page is still to be built; the matching m_apTabs entry stays
    // null meanwhile. The row is kept next to it because builtTab needs it for building, and
    // attachFamilyTab reads it afterwards.
    m_apDeferred[iTab] = pPage;
    m_apDeferredRows[iTab] = psRow;
}

// The way to a tab that must really exist. A built tab is returned as it is, a deferred one is
// built now, and a tab that was left out gives null. Code that must not cause a build reads
// m_apTabs directly.
QWidget* TovixGuiPc::builtTab(int iTab)
{
    if (iTab < 0 || iTab >= NUM_TABS)
        return nullptr;
    QWidget* pPage = m_apDeferred[iTab];
    if (pPage == nullptr)
        return m_apTabs[iTab];
    // Cleared before the building starts, so that a nested request for the same tab does not build
    // it a second time.
    m_apDeferred[iTab] = nullptr;
    const int iIndex = m_pAlgTabs->indexOf(pPage);
    const bool bCurrent = m_pAlgTabs->currentWidget() == pPage;
    // The former value is kept and put back at the end, so that a build inside another build does
    // not lift the outer one's guard too early. While the flag is set, the currentChanged handler
    // does not build pages.
    const bool bOuter = m_bReplacingPage;
    m_bReplacingPage = true;
    // The tab goes in front of its page, takes over as current, and then the
    // page goes: the tab tree keeps its order and shows the tab at once.
    QWidget* pTab = buildTab(iTab, m_apDeferredRows[iTab], iIndex);
    if (bCurrent)
        m_pAlgTabs->setCurrentWidget(pTab);
    // The position is looked up anew, because the insertion moved the empty page: with the page at
    // 3, the new tab takes 3 and the page goes to 4. removeTab does not delete it, and deleteLater
    // waits until the tab widget's signal, from which this may be running, has been handled.
    m_pAlgTabs->removeTab(m_pAlgTabs->indexOf(pPage));
    pPage->deleteLater();
    m_bReplacingPage = bOuter;
    attachFamilyTab(iTab, pTab);
    // The new page may bring inner tab widgets of its own, which have to report their selection as
    // well. Those already connected are not connected twice.
    connectTabSelection(m_pAlgTabs);
    if (m_pGuiMain)
        m_pGuiMain->scaleWidgetFonts(QObjectList{pTab}, false);
    // The selection is computed again now that the empty page is gone and the inner tab widgets
    // exist; the undock source could not be right before that.
    if (bCurrent)
        onNewTabSelection();
    return pTab;
}

QWidget* TovixGuiPc::builtPageAt(int iIndex)
{
    QWidget* pPage = m_pAlgTabs->widget(iIndex);
    // Compares the page itself, not its index, because the user can move the tabs. A page that is
    // not deferred is returned unchanged, and an index without a page gives null.
    for (int i = 0; pPage != nullptr && i < NUM_TABS; ++i)
        if (m_apDeferred[i] == pPage)
            return builtTab(i);
    return pPage;
}

void TovixGuiPc::attachFamilyTab(int iTab, QWidget* pTab)
{
    // A family tab that corrects the global gain (the speech enhancement's)
    // passes its corrections on through the window.
    if (hasMethod(pTab, "sigPassGlobalCorr(float,float)"))
        connect(pTab, SIGNAL(sigPassGlobalCorr(float, float)), this, SLOT(passGlobalCorrection(float, float)));
    if (hasMethod(pTab, "switchToTabMainProcessing()"))
        connect(pTab, SIGNAL(switchToTabMainProcessing()), this, SLOT(switchToTabMainProcessing()));
    // A tab built while processing runs starts as the others did (a tab
    // built in buildMainWindow is started by the window's hooks).
    const TovixFamilyRow* psRow = m_apDeferredRows[iTab];
    // The row is set for deferred tabs only, so a tab built at the start is not started here.
    // Without this call, a page first opened during processing would have missed callHooks(true)
    // and stay in its stopped state.
    if (m_bProcessing && psRow != nullptr && psRow->sHooks.pcStartSlot != nullptr)
        callIfPresent(pTab, psRow->sHooks.pcStartSlot);
}

void TovixGuiPc::logCreatedObjects(QWidget* pTab)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "GUI: Created %d objects.", countObjects(pTab));
}

void TovixGuiPc::buildAlgorithmicTabs()
{
    tTovixAlgCore* c = m_psCore;
    const tTovixAlgCoreMainParams& p = c->sMainParams;
    m_pRootWidget = new TovixWidget(this, nullptr, QString());
    // The root ends the chain of owners that the tab pages refer to and is not shown itself; the
    // same goes for m_pMainTab, of which only the overview page appears among the tabs.
    m_pRootWidget->hide();
    m_pMainTab = new TabAlgoStructureTovixMain(m_pIoManager, c, m_pRootWidget, this);
    m_pMainTab->hide();
    m_pMainTab->buildOverview(m_pAlgTabs);
    // The overview has to be built before its page can be inserted. It takes index 0, which
    // onNewTabSelection treats as a page that cannot be undocked.
    m_pAlgTabs->insertTab(0, m_pMainTab->overviewPage(), tr("Main"));

    TabAlgoStructureTovixMain* m = m_pMainTab;
    connect(m, &TabAlgoStructureTovixMain::switchToTabIOManager, this, &TovixGuiPc::switchToTabIOManager);
    const bool bAnyInput = p.iNumAudioIn > 0 || p.iNumStdMicIn > 0 || p.iNumPhoneIn > 0 || p.iNumTtsIn > 0 ||
                           p.iNumAuxMicIn > 0 || p.iNumExtLspIn > 0 || p.iNumHydIn > 0 || p.iNumMedIn > 0;
    const bool bAnyOutput = p.iNumHeadphoneOut > 0 || p.iNumStdLspOut > 0 || p.iNumPhoneOut > 0 ||
                            p.iNumRecognizerOut > 0 || p.iNumAuxLspOut > 0 || p.iNumExtMicOut > 0 ||
                            p.iNumProjOut > 0 || p.iNumMedOut > 0;
    if (bAnyInput)
    {
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsAudio, this, &TovixGuiPc::switchToTabInputsAudio);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsDialog, this, &TovixGuiPc::switchToTabInputsDialog);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsAuxMic, this, &TovixGuiPc::switchToTabInputsAuxMic);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsHydro, this, &TovixGuiPc::switchToTabInputsHydro);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsStandardMic, this,
                &TovixGuiPc::switchToTabInputsStandardMic);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsPhone, this, &TovixGuiPc::switchToTabInputsPhone);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsLsp, this, &TovixGuiPc::switchToTabInputsLsp);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsMed, this, &TovixGuiPc::switchToTabInputsMed);
    }
    if (bAnyOutput)
    {
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsHeadphone, this,
                &TovixGuiPc::switchToTabOutputsHeadphone);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsStandardLoudspeaker, this,
                &TovixGuiPc::switchToTabOutputsStandardLoudspeaker);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsPhone, this, &TovixGuiPc::switchToTabOutputsPhone);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsDialog, this, &TovixGuiPc::switchToTabOutputsDialog);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsAuxLoudspeaker, this,
                &TovixGuiPc::switchToTabOutputsAuxLoudspeaker);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsProjector, this,
                &TovixGuiPc::switchToTabOutputsProjector);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsMic, this, &TovixGuiPc::switchToTabOutputsMic);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsMed, this, &TovixGuiPc::switchToTabOutputsMed);
    }

    // The window's own tabs and the families' in the order of their steps; a
    // family's tab exists while the family is enabled.  The Main tab's family
    // blocks switch to the family's tab (when it was built).
    connect(m, &TabAlgoStructureTovixMain::switchToFamilyTab, this, &TovixGuiPc::switchToFamilyTab);
    // Connected before connectTabSelection is called in buildMainWindow, so on a tab change the
    // deferred page is built first and the selection is worked out afterwards. The guard is needed
    // because builtTab changes the current tab itself and would otherwise come back here in the
    // middle of a replacement.
    connect(m_pAlgTabs, &QTabWidget::currentChanged, this, [this](int iIndex) {
        if (!m_bReplacingPage)
            builtPageAt(iIndex);
    });
    struct Entry
    {
        int iStep;
        int iTab;
        const TovixFamilyRow* psRow;
    };
    std::vector<Entry> entries;
    for (const OwnTab& t : kOwnTabs)
        entries.push_back({t.iStep, t.iTab, nullptr});
    for (const TovixFamilyRow* psRow : tovixFamilyRowsInOrder(TOVIX_FAMILY_LIST_TABS))
        entries.push_back({psRow->sTab.iStep, psRow->iFamily, psRow});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.iStep < b.iStep; });
    m_fCorrGainTotal = 0.0f;
    m_fCorrNoiseTotal = 0.0f;
    for (const Entry& e : entries)
    {
        if (e.psRow != nullptr)
        {
            if (!familyEnabled(c, e.iTab))
                continue;
            // A family whose row has no pfTabNeededAtStart is deferred when deferral is on; one
            // whose function says yes for this core is built at once. With deferral off, every
            // enabled family is built here.
            if (m_bDeferFamilyTabs && !(e.psRow->pfTabNeededAtStart && e.psRow->pfTabNeededAtStart(c)))
                addDeferredTab(e.iTab, e.psRow);
            else
                attachFamilyTab(e.iTab, buildTab(e.iTab, e.psRow));
        }
        else if (e.iTab == TAB_IOMANAGER)
        {
            QWidget* pIo = buildTab(TAB_IOMANAGER, nullptr);
            if (hasMethod(pIo, "switchToMainOverviewTab()"))
                connect(pIo, SIGNAL(switchToMainOverviewTab()), this, SLOT(switchToTabMainProcessing()));
            if (hasMethod(pIo, "stepControlEnabled(bool)"))
                connect(pIo, SIGNAL(stepControlEnabled(bool)), this, SLOT(stepControlEnabled(bool)));
            if (hasMethod(pIo, "stepTimeSimEnabled(bool)"))
                connect(pIo, SIGNAL(stepTimeSimEnabled(bool)), this, SLOT(stepTimeSimEnabled(bool)));
        }
        else if (e.iTab == TAB_EXO && p.bExoEnabled)
        {
            QWidget* pExo = buildTab(TAB_EXO, nullptr);
            connect(m, &TabAlgoStructureTovixMain::switchToTabExo, this, &TovixGuiPc::switchToTabExo);
            if (hasMethod(pExo, "aboutToLaunchWindow()"))
                connect(pExo, SIGNAL(aboutToLaunchWindow()), this, SLOT(buildEveryFamilyTab()));
        }
        else if (e.iTab == TAB_CONNECTIONS && m_pIoManager && m_pIoManager->connections())
        {
            // Only while the connections manager exists; a tab constructor
            // without a tab for it leaves the tab out.
            if (tabFactory(TAB_CONNECTIONS))
                buildTab(TAB_CONNECTIONS, nullptr);
        }
    }
}

void TovixGuiPc::buildVisualizationPages()
{
    tTovixAlgCore* c = m_psCore;
    const bool bCore = c && c->iInitResult == 0;
    TovixGuiSettings* s = m_pSettings;
    if (bCore)
    {
        if (s && s->bPlotterEnabled)
        {
            m_apStartPages[0] = new TovixPlotterGui(c->sMainParams.iFrameshift, c->sMainParams.fSampleRate, true, this);
            m_pVisuTabs->addTab(m_apStartPages[0], tr("Plotter"));
        }
        // The dock window is passed on here, so ensureDockArea has to have run. If the area is
        // removed and made again later, createDockArea hands over the new one.
        m_pAddPlots = new TovixPlotterAddPlots(this, s, c, m_pDockWindow);
        if (m_pAddPlots->tabWidget())
            m_pVisuTabs->addTab(m_pAddPlots, tr("Additional plotters"));
        else
            m_pAddPlots->hide();
        if (TovixAlgCoreMemmanIsEnabled())
        {
            m_pMemoryTab = new TabMemoryManagement(c, c->psMemManagement, this);
            m_pMemoryTab->setIoManager(m_pIoManager);
            m_pVisuTabs->addTab(m_pMemoryTab, tr("Memory management"));
        }
        m_pVisuTabs->addTab(new TabProfiler(c->psProfiler, this), tr("Complexity profiler"));
        const bool bWeb = tovixWebViewsCanStart();
        if (!bWeb && s && (s->bInfoTabEnabled || s->bHtmlResultTabEnabled || s->bNewsTabEnabled || s->bAboutTabEnabled))
            TovixAlgCoreMessage("GUI: Information, HTML result, news and about pages are off: their web view cannot "
                                "run its sandbox as root (QTWEBENGINE_DISABLE_SANDBOX=1 allows it without).",
                                TOVIX_MESSAGE_WARNING);
        if (bWeb && s && s->bInfoTabEnabled)
            m_pVisuTabs->addTab(m_apStartPages[1] = new InfoTabPage(this), tr("Information"));
        if (s && s->bIniTabEnabled)
        {
            IniTab* pIni = new IniTab(this);
            // The slot numbers are the start-up choices, not tab positions: the console has number
            // 5 although it is added before the news page, number 4. A page that is switched off
            // leaves its slot null.
            m_apStartPages[2] = pIni;
            m_pVisuTabs->addTab(pIni, tr("Ini files"));
            // Runs at every change of the visualization tab, whichever page becomes current. With
            // the page as context object, the connection ends together with it.
            connect(m_pVisuTabs, &QTabWidget::currentChanged, pIni, [pIni](int) { pIni->recreateIniFile(); });
        }
        if (bWeb && s && s->bHtmlResultTabEnabled)
            m_pVisuTabs->addTab(m_apStartPages[3] = new HtmlResultTab(c, this), tr("Html results"));
        if (s && s->bConsoleTabEnabled)
            m_pVisuTabs->addTab(m_apStartPages[5] = new TovixGuiPcVisualizationConsole(this), tr("Console"));
        if (bWeb && s && s->bNewsTabEnabled)
            m_pVisuTabs->addTab(m_apStartPages[4] = new NewsTab(c, this), QStringLiteral("News"));
    }
    // Added in any case, also without a usable core, so that the messages about a failed
    // initialization have a place to appear.
    m_pMessageTab = new MessageTab(this, this);
    m_pVisuTabs->addTab(m_pMessageTab, tr("Messages"));
    setCurrentMessageTab(m_pMessageTab);
    m_pMessageTab->setAutoRefresh(true);
    if (bCore && tovixWebViewsCanStart() && s && s->bAboutTabEnabled)
        m_pVisuTabs->addTab(m_apStartPages[6] = new AboutTab(c, this), QStringLiteral("About"));
}

void TovixGuiPc::chooseStartPage()
{
    // Errors during start-up take precedence over the configured page.
    if (TovixAlgCoreErrorMessagesOccurred())
    {
        m_pVisuTabs->setCurrentWidget(m_pMessageTab);
        return;
    }
    const int iPosition = m_pSettings ? m_pSettings->startupTabIndex() : 0;
    // Position 0 needs no action, since the first tab is current already. A number outside 1 to 6,
    // or a page that was not created, likewise leaves the first tab current.
    if (iPosition > 0 && iPosition < 7 && m_apStartPages[iPosition])
        m_pVisuTabs->setCurrentWidget(m_apStartPages[iPosition]);
}

// ---------------------------------------------------------------- routing

void TovixGuiPc::handleGuiUpdateRequest(const QString& qPath)
{
    const QString first = firstNameSection(qPath);
    QString rest = remainingNameSections(qPath);
    int iTab = -1;
    if (first == QLatin1String("Algcore"))
    {
        const QString family = firstNameSection(rest);
        rest = remainingNameSections(rest);
        for (const TovixFamilyRow* psRow : tovixFamilyRows())
        {
            const tTovixAlgCoreFamily* psFamily = TovixAlgCoreFamilyGet(psRow->iFamily);
            // The request carries the family's core key, so that is what is compared, not the tab
            // title. A family whose row does not take requests ends in the silent return below,
            // while an unknown first section outside "Algcore" is reported.
            if (psRow->sTab.bReceivesRequests && psFamily != nullptr && family == QLatin1String(psFamily->pcKey))
                iTab = psRow->iFamily;
        }
        if (iTab < 0)
            return;  // families without refreshes (CTC, mixer) and unknown ones
    }
    else
    {
        for (const RouteKey& r : kTopRoutes)
            if (first == QLatin1String(r.pcKey))
                iTab = r.iTab;
        if (iTab < 0)
        {
            TovixAlgCoreMessage("Unhandled GUI update request", TOVIX_MESSAGE_WARNING);
            TovixAlgCoreMessage(rest.toLatin1().constData(), TOVIX_MESSAGE_WARNING);
            return;
        }
    }
    // Reads the array directly on purpose of the deferral: a refresh for a page that has not been
    // built is dropped and does not build it.
    QWidget* pTab = m_apTabs[iTab];
    if (hasMethod(pTab, "handleUpdateRequest(QString)"))
        QMetaObject::invokeMethod(pTab, "handleUpdateRequest", Qt::DirectConnection, Q_ARG(QString, rest));
}

// ------------------------------------------------------------- processing

// The tabs' start or stop hooks: the families' and the window's own
// (connections, memory management, user window) in the order of their steps.
void TovixGuiPc::callHooks(bool bStart)
{
    struct Hook
    {
        int iStep;
        int iTab;  // -1: the memory management page
        const char* pcSlot;
    };
    // The memory page is no entry of m_apTabs, so it is marked by -1 and called directly at its
    // place in the order. A family without a slot name is skipped, and so is a page that is not
    // built yet; attachFamilyTab starts that one later.
    std::vector<Hook> hooks = {
        {TOVIX_HOOK_STEP_CONNECTIONS, TAB_CONNECTIONS, bStart ? "startProcessing" : "stopProcessing"},
        {TOVIX_HOOK_STEP_MEMORY, -1, nullptr},
        {TOVIX_HOOK_STEP_EXO, TAB_EXO, bStart ? "onProcessingStarted" : "onProcessingStopped"},
    };
    for (const TovixFamilyRow* psRow : tovixFamilyRowsInOrder(TOVIX_FAMILY_LIST_HOOKS))
        hooks.push_back({psRow->sHooks.iStep, psRow->iFamily, bStart ? psRow->sHooks.pcStartSlot : psRow->sHooks.pcStopSlot});
    std::stable_sort(hooks.begin(), hooks.end(), [](const Hook& a, const Hook& b) { return a.iStep < b.iStep; });
    for (const Hook& h : hooks)
    {
        if (h.iTab >= 0 && h.pcSlot != nullptr)
            callIfPresent(m_apTabs[h.iTab], h.pcSlot);
        else if (h.iTab < 0 && m_pMemoryTab)
            bStart ? m_pMemoryTab->startProcessing() : m_pMemoryTab->stopProcessing();
    }
}

void TovixGuiPc::onProcessingStarted()
{
    // attachFamilyTab reads this flag to decide whether a page built later has to be started at
    // once.
    m_bProcessing = true;
    callHooks(true);
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(true);
}

void TovixGuiPc::onProcessingStopped()
{
    m_bProcessing = false;
    callHooks(false);
    m_pStart->setEnabled(true);
    m_pStop->setEnabled(false);
}

void TovixGuiPc::disableProcessingButtons()
{
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
}

// The three slots only send a request and leave the window as it is. The buttons change when the
// answer arrives through onProcessingStarted or onProcessingStopped.
void TovixGuiPc::slotStartAudioProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Start"); }
void TovixGuiPc::slotStopAudioProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Stop"); }
void TovixGuiPc::slotExit() { TovixAlgCoreNotifyGui("Tovix.System.Exit"); }

void TovixGuiPc::closeEvent(QCloseEvent* pEvent)
{
    // The event is refused so that the window stays open while the exit request is handled; its
    // settings are written when it is destroyed.
    pEvent->ignore();
    TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

// The I/O manager captures the plot data of every frame on the processing
// thread, right after the frame; a second capture from here would read the
// rows while the next frame writes them.  The plot windows redraw on their
// own timers.
void TovixGuiPc::updateAllPlots() {}

void TovixGuiPc::buildEveryFamilyTab()
{
    for (int iTab = 0; iTab < NUM_TABS; ++iTab)
        if (m_apDeferred[iTab] != nullptr)
            builtTab(iTab);
}

void TovixGuiPc::launchDefaultExo()
{
    if (m_psCore && m_psCore->sMainParams.bExoEnabled)
        callIfPresent(m_apTabs[TAB_EXO], "launchDefaultExo");
}

void TovixGuiPc::hideExo()
{
    if (m_psCore && m_psCore->sMainParams.bExoEnabled)
        callIfPresent(m_apTabs[TAB_EXO], "hideExo");
}

// ------------------------------------------------------- gain and playback

void TovixGuiPc::slotSetGlobalGain(int iDb)
{
    if (!m_pIoManager)
        return;
    // Decibels to a linear factor: 0 gives 1, 20 gives 10 and -6 gives about 0.501. The label is
    // then read back from the manager, so it shows the gain the manager holds and not the one that
    // was asked for.
    m_pIoManager->setGlobalGain(std::pow(10.0f, static_cast<float>(iDb) / 20.0f));
    if (m_pGainLabel)
        m_pGainLabel->setText(gainText(m_pIoManager->globalGain()));
    qDebug() << "Global gain: " << iDb << " dB";
}

void TovixGuiPc::passGlobalCorrection(T_FLOAT fCorrGain, T_FLOAT fCorrNoise)
{
    // The totals add up every correction since the tabs were built, while the signal passes on
    // just the latest step.
    m_fCorrGainTotal += fCorrGain;
    m_fCorrNoiseTotal += fCorrNoise;
    emit sigPassGlobalCorr(fCorrGain, fCorrNoise);
}

// The file-playback controls act through the I/O manager tab, which forwards
// to the master's file page; that page reports its two switches back
// (stepControlEnabled, stepTimeSimEnabled).  Either side changes a box only
// when its state differs, so a change crosses over once and stops.
IOManagerGui* TovixGuiPc::ioManagerTab() const { return qobject_cast<IOManagerGui*>(m_apTabs[TAB_IOMANAGER]); }

void TovixGuiPc::slotFileStep()
{
    // The cast gives null when the tab does not exist or when a factory put another kind of widget
    // in its place; the playback controls then do nothing.
    if (IOManagerGui* pIo = ioManagerTab())
        pIo->fileStep();
}

void TovixGuiPc::slotFileStepControl()
{
    IOManagerGui* pIo = ioManagerTab();
    if (pIo && m_pFileStepBox)
        pIo->setFileStepControl(m_pFileStepBox->isChecked());
}

void TovixGuiPc::slotFileTimeControl()
{
    IOManagerGui* pIo = ioManagerTab();
    if (pIo && m_pFileTimeBox)
        pIo->setFileTimeSimulation(m_pFileTimeBox->isChecked());
}

void TovixGuiPc::slotFileSetSpeed()
{
    IOManagerGui* pIo = ioManagerTab();
    if (pIo && m_pFileSpeed)
        pIo->setFileSpeed(static_cast<T_FLOAT>(m_pFileSpeed->value()));
}

void TovixGuiPc::stepControlEnabled(bool bOn)
{
    // The controls of the group are created together, so testing one pointer covers the others
    // too.
    if (!m_pFileStepBox)
        return;
    m_pFileStep->setEnabled(bOn);
    // setChecked on a differing box emits stateChanged, which sends the new state to the file page
    // through slotFileStepControl. When the page reports the same state back, the comparison ends
    // the round.
    if (m_pFileStepBox->isChecked() != bOn)
        m_pFileStepBox->setChecked(bOn);
    m_pFileTimeBox->setEnabled(!bOn);
}

void TovixGuiPc::stepTimeSimEnabled(bool bOn)
{
    if (!m_pFileTimeBox)
        return;
    m_pFileSpeed->setEnabled(bOn);
    m_pFileSpeedLabel->setEnabled(bOn);
    if (m_pFileTimeBox->isChecked() != bOn)
        m_pFileTimeBox->setChecked(bOn);
    m_pFileStepBox->setEnabled(!bOn);
}

void TovixGuiPc::onShiftClickLogo()
{
    if (m_pTaT)
    {
        delete m_pTaT;
        m_pTaT = nullptr;
        return;
    }
    m_pTaT = new TovixGuiPcTaT();
    m_pSplitterHor->addWidget(m_pTaT);
    m_pTaT->setFocus();
}

void TovixGuiPc::fadeIn(int iDurationMs)
{
    if (m_pFader)
        m_pFader->close();
    m_pFader = new FaderWidget(this, iDurationMs);
    m_pFader->start();
}

// ------------------------------------------------------------ page switch

bool TovixGuiPc::showTab(int iTab)
{
    // Builds a deferred page before showing it. A tab that is switched off gives null, and the
    // false result tells callers not to go on to its inner pages.
    QWidget* pTab = builtTab(iTab);
    if (!pTab)
        return false;
    m_pAlgTabs->setCurrentWidget(pTab);
    return true;
}

void TovixGuiPc::showTabAndCall(int iTab, const char* pcSlot, int iArg)
{
    if (!showTab(iTab))
        return;
    // Read after showTab, because that call may have just built the page and filled the entry.
    QWidget* pTab = m_apTabs[iTab];
    // A negative argument stands for none, so the slot is looked up as "name()". Otherwise it is
    // "name(int)": switchToTabInputsPhone calls switchToTabMapperIn(int) with 3.
    if (iArg < 0)
    {
        callIfPresent(pTab, pcSlot);
        return;
    }
    const QByteArray signature = QByteArray(pcSlot) + "(int)";
    if (hasMethod(pTab, signature.constData()))
        QMetaObject::invokeMethod(pTab, pcSlot, Qt::DirectConnection, Q_ARG(int, iArg));
}

void TovixGuiPc::switchToMessageTab()
{
    if (m_pMessageTab)
        m_pVisuTabs->setCurrentWidget(m_pMessageTab);
}

void TovixGuiPc::switchToTabMainProcessing()
{
    if (m_pMainTab)
        m_pAlgTabs->setCurrentWidget(m_pMainTab->overviewPage());
}

void TovixGuiPc::switchToTabIOManager() { showTab(TAB_IOMANAGER); }
// The number is the argument handed to the I/O manager tab's mapper slot. Standard microphones and
// hydrophones pass the same one, 2.
void TovixGuiPc::switchToTabInputsLsp() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 0); }
void TovixGuiPc::switchToTabInputsAudio() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 1); }
void TovixGuiPc::switchToTabInputsStandardMic() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 2); }
void TovixGuiPc::switchToTabInputsHydro() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 2); }
void TovixGuiPc::switchToTabInputsPhone() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 3); }
void TovixGuiPc::switchToTabInputsDialog() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 4); }
void TovixGuiPc::switchToTabInputsAuxMic() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 6); }
void TovixGuiPc::switchToTabInputsMed() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 7); }
void TovixGuiPc::switchToTabOutputsMic() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 0); }
void TovixGuiPc::switchToTabOutputsHeadphone() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 1); }
void TovixGuiPc::switchToTabOutputsProjector() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 2); }
void TovixGuiPc::switchToTabOutputsPhone() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 3); }
void TovixGuiPc::switchToTabOutputsDialog() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 4); }
void TovixGuiPc::switchToTabOutputsStandardLoudspeaker()
{
    showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 5);
}
void TovixGuiPc::switchToTabOutputsAuxLoudspeaker() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 6); }
void TovixGuiPc::switchToTabOutputsMed() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 7); }
void TovixGuiPc::switchToTabAmbsim() { showTab(TAB_AMBSIM); }
void TovixGuiPc::switchToTabSyseval() { showTab(TAB_SYSEVAL); }
void TovixGuiPc::switchToTabSysevalIcc() { showTab(TAB_SYSEVAL); }
void TovixGuiPc::switchToTabCtcPre() { showTab(TAB_CTCPRE); }
void TovixGuiPc::switchToTabCtcPost() { showTab(TAB_CTCPOST); }
void TovixGuiPc::switchToTabDialogSystem() { showTab(TAB_DIALOG); }
void TovixGuiPc::switchToTabMeasrec() { showTab(TAB_MEASREC); }
void TovixGuiPc::switchToTabMeasrecMeas() { showTabAndCall(TAB_MEASREC, "switchToMeasurementsTab"); }
void TovixGuiPc::switchToTabMeasrecRec() { showTabAndCall(TAB_MEASREC, "switchToRecordingsTab"); }
void TovixGuiPc::switchToTabSpeechenh() { showTab(TAB_SPEECHENH); }
void TovixGuiPc::switchToTabSpeechenhIcc() { showTabAndCall(TAB_SPEECHENH, "switchToTabSpeechenhIcc"); }
void TovixGuiPc::switchToTabSpeechenhBreathmask()
{
    showTabAndCall(TAB_SPEECHENH, "switchToTabSpeechenhBreathmask");
}
void TovixGuiPc::switchToTabMixerAmpsim() { showTab(TAB_MIXER); }
void TovixGuiPc::switchToTabMedsigpro() { showTab(TAB_MEDSIGPRO); }
void TovixGuiPc::switchToTabUwsigpro() { showTab(TAB_UWSIGPRO); }
void TovixGuiPc::switchToTabSyssim() { showTab(TAB_SYSSIM); }
void TovixGuiPc::switchToTabAudioenh() { showTab(TAB_AUDIOENH); }
void TovixGuiPc::switchToTabHardwareTest() { showTab(TAB_HWTEST); }
void TovixGuiPc::switchToTabExo() { showTab(TAB_EXO); }
void TovixGuiPc::switchToTabConnections() { showTab(TAB_CONNECTIONS); }

void TovixGuiPc::switchToFamilyTab(int iFamily)
{
    // Family numbers serve directly as tab numbers. The check keeps out values beyond the
    // families, which would otherwise reach one of the window's own tabs or none.
    if (iFamily >= 0 && iFamily < TOVIX_FAMILY_COUNT)
        showTab(iFamily);
}

namespace {
// The connections tab shows the page of the given title in its inner tab
// widget.
void showInnerPage(QWidget* pTab, const QString& qTitle)
{
    // Pages are found by their visible title, so the text passed in must equal the translated tab
    // text. Without a match, the inner tab widget keeps its current page.
    TovixTabWidget* pInner = lastTabWidgetChild(pTab);
    if (!pInner)
        return;
    for (int i = 0; i < pInner->count(); ++i)
        if (pInner->tabText(i) == qTitle)
            pInner->setCurrentIndex(i);
}
} // namespace

void TovixGuiPc::switchToTabConnectionsGps()
{
    if (showTab(TAB_CONNECTIONS))
        showInnerPage(m_apTabs[TAB_CONNECTIONS], tr("GPS module"));
}
void TovixGuiPc::switchToTabConnectionsGsm()
{
    if (showTab(TAB_CONNECTIONS))
        showInnerPage(m_apTabs[TAB_CONNECTIONS], tr("GSM module"));
}
void TovixGuiPc::switchToTabConnectionsTcpip()
{
    if (showTab(TAB_CONNECTIONS))
        showInnerPage(m_apTabs[TAB_CONNECTIONS], tr("TCP/IP module"));
}
void TovixGuiPc::switchToTabConnectionsUdpipAudio()
{
    if (showTab(TAB_CONNECTIONS))
        showInnerPage(m_apTabs[TAB_CONNECTIONS], tr("UDP/IP audio module"));
}

// ---------------------------------------------------------------- docking

void TovixGuiPc::connectTabSelection(QTabWidget* pTabWidget)
{
    if (!pTabWidget)
        return;
    // The unique connection allows this to be called again for the whole tree after every built
    // page. It works because the receiver is a member function; a lambda could not be recognized
    // as already connected.
    connect(pTabWidget, &QTabWidget::currentChanged, this, &TovixGuiPc::onNewTabSelection, Qt::UniqueConnection);
    for (int i = 0; i < pTabWidget->count(); ++i)
        if (QWidget* pPage = pTabWidget->widget(i))
            for (QObject* pChild : TovixTabWidget::pageContent(pPage)->children())
                if (TovixTabWidget* pInner = qobject_cast<TovixTabWidget*>(pChild))
                    connectTabSelection(pInner);
}

void TovixGuiPc::onNewTabSelection()
{
    // Follows the current pages down the tree and records the index at each level. With tab 3 on
    // top and tab 2 inside it, the path becomes 3, 2 and the inner tab widget is the undock
    // source. If the inner index is 0, the walk stops at path 3 without a candidate, and Undock is
    // disabled.
    m_currentTabPath.clear();
    m_pUndockSource = nullptr;
    QTabWidget* pTabWidget = m_pAlgTabs;
    QWidget* pCandidate = nullptr;
    while (pTabWidget)
    {
        const int iIndex = pTabWidget->currentIndex();
        if (iIndex <= 0)
            break;
        m_currentTabPath.append(iIndex);
        QWidget* pPage = pTabWidget->currentWidget();
        if (!pPage)
        {
            qDebug() << "Not used tab widget!";
            break;
        }
        if (TovixTabWidget* pInner = lastTabWidgetChild(pPage))
        {
            pTabWidget = pInner;
            continue;
        }
        // A placeholder means that the page from this tab is undocked already, so there is nothing
        // to take out.
        if (!qobject_cast<PlaceholderWidget*>(pPage))
            pCandidate = pPage;
        break;
    }
    if (pCandidate)
        m_pUndockSource = pTabWidget;
    if (m_pUndock)
        m_pUndock->setEnabled(m_pUndockSource != nullptr);
}

void TovixGuiPc::onUndockWidget()
{
    if (!m_pUndockSource)
        return;
    undockPage(m_pUndockSource, m_pUndockSource->currentIndex(), m_currentTabPath);
}

TovixPlotterAddPlots* TovixGuiPc::additionalPlotters() const
{
    return m_pAddPlots.data();
}

void TovixGuiPc::createDockArea()
{
    if (m_pDockWindow)
        return;
    m_pDockGroup = new QGroupBox(tr("Docked widgets"), this);
    QGridLayout* pLayout = new QGridLayout(m_pDockGroup);
    // The Qt::Widget flag makes this main window an embedded widget inside the group, not a window
    // of its own.
    m_pDockWindow = new QMainWindow(m_pDockGroup, Qt::Widget);
    m_pDockWindow->setDockNestingEnabled(true);
    // After removeDockAreaIfEmpty the plotters' former host is gone, so a newly made area has to
    // be handed to them again.
    if (m_pAddPlots)
        m_pAddPlots->setMainDockHost(m_pDockWindow);
    pLayout->addWidget(m_pDockWindow, 0, 0);
    m_pSplitterHor->addWidget(m_pDockGroup);
    m_pDockWindow->show();
}

void TovixGuiPc::ensureDockArea()
{
    createDockArea();
    m_pDockGroup->show();
}

QMainWindow* TovixGuiPc::dockHostWindow()
{
    // Creates the area if needed but does not show the group explicitly, unlike ensureDockArea.
    createDockArea();
    return m_pDockWindow;
}

void TovixGuiPc::removeDockAreaIfEmpty()
{
    if (!m_pDockWindow)
        return;
    // The search covers every dock widget below the window, not just undocked pages, so a docked
    // plotter keeps the area alive as well.
    if (!m_pDockWindow->findChildren<QDockWidget*>().isEmpty())
        return;
    // The window goes before the group that owns it; the other way round, the group would delete
    // it and this pointer would be stale. Both pointers are cleared because createDockArea tests
    // them.
    delete m_pDockWindow;
    m_pDockWindow = nullptr;
    delete m_pDockGroup;
    m_pDockGroup = nullptr;
}

void TovixGuiPc::undockPage(QTabWidget* pTabWidget, int iIndex, const QList<int>& qTabPath)
{
    ensureDockArea();
    QWidget* pPage = pTabWidget ? pTabWidget->widget(iIndex) : nullptr;
    if (pPage)
    {
        const QString title = pTabWidget->tabText(iIndex);
        // A page that is not visible has no meaningful size; the invalid QSize, -1 by -1, then has
        // no influence on the size chosen in floatUndockedPage.
        const QSize docked = pPage->isVisible() ? pPage->size() : QSize();
        // The path is copied before any tab is removed. onUndockWidget passes a reference to
        // m_currentTabPath, and removing the tab can trigger onNewTabSelection, which clears that
        // very list.
        QList<QVariant> path;
        for (int i : qTabPath)
            path.append(i);
        pTabWidget->removeTab(iIndex);
        PlaceholderWidget* pPlaceholder = new PlaceholderWidget(pTabWidget);
        // The placeholder takes the page's index and title, so the neighbours keep their
        // positions, and the saved paths of other undocked pages still fit.
        pTabWidget->insertTab(iIndex, pPlaceholder, title);
        QDockWidget* pDock = new QDockWidget(title, m_pDockWindow);
        UndockedWidget* pHolder = new UndockedWidget(title, pTabWidget, iIndex, path, pPage, pDock);
        pHolder->setPlaceholder(pPlaceholder);
        connect(pHolder, &UndockedWidget::redock, this, &TovixGuiPc::onRedockWidget);
        // saveState and restoreState recognize dock widgets by their object name, so without one
        // the saved dock locations could not be applied.
        pDock->setObjectName(title);
        pDock->setWindowTitle(title);
        pDock->setWidget(pHolder);
        // Movable only: the dock offers no button to close it, and the page returns to its tab
        // through the holder's redock signal.
        pDock->setFeatures(QDockWidget::DockWidgetMovable);
        pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
        m_pDockWindow->addDockWidget(Qt::TopDockWidgetArea, pDock);
        floatUndockedPage(pDock, pPage, docked);
        // The position in this list becomes the number under which writeWindowSettings stores the
        // page.
        m_undocked.append(pHolder);
        // Taking the page out changed the current page without telling us
        // when the placeholder took the same index.
        onNewTabSelection();
    }
    m_pRedock->setEnabled(!m_undocked.isEmpty());
}

// Beside the tab tree, which keeps its minimum width of 1024, the dock area
// has no room for a page: an undocked page floats in a window of its own,
// as large as the page asks for and as it was in its tab, over the main
// window and whole on the screen's free area.  The user may still drag it
// into the dock area; the window settings keep where it is.
void TovixGuiPc::floatUndockedPage(QDockWidget* pDock, QWidget* pPage, const QSize& qDocked)
{
    pDock->setFloating(true);
    // Pages restored from the settings are undocked while the main window is still hidden, and
    // then the explicit show is left out.
    if (isVisible())
        pDock->show();
    const QSize qHint = pPage->sizeHint();
    const QSize qPage = qHint.expandedTo(pPage->minimumSizeHint()).expandedTo(qDocked);
    // What the page needs beyond its own hint is added to the dock's hint, which includes the
    // dock's surroundings. With a page hint of 600 x 400, a minimum of 500 x 450 and a former size
    // of 900 x 500, the page needs 900 x 500, so the dock grows by 300 x 100.
    QSize qWanted = pDock->sizeHint() + (qPage - qHint).expandedTo(QSize(0, 0));
    QRect free = geometry();
    if (QScreen* pScreen = screen())
        free = pScreen->availableGeometry();
    // The frame the window system puts around it (known once it is shown)
    // counts too.
    const QSize qFrame = pDock->frameGeometry().size() - pDock->size();
    // The frame is taken off the free area before the size is limited: 1920 x 1040 with a frame of
    // 2 x 30 leaves at most 1918 x 1010 for the contents.
    qWanted = qWanted.boundedTo(free.size() - qFrame);
    QRect area(QPoint(0, 0), qWanted + qFrame);
    area.moveCenter(frameGeometry().center());
    // Starts centred over the main window and is then pushed inside the free area. Right and
    // bottom are corrected first and left and top last, so if both could not be met the upper left
    // corner with the title would win.
    area.moveRight(std::min(area.right(), free.right()));
    area.moveBottom(std::min(area.bottom(), free.bottom()));
    area.moveLeft(std::max(area.left(), free.left()));
    area.moveTop(std::max(area.top(), free.top()));
    pDock->resize(qWanted);
    pDock->move(area.topLeft());
}

void TovixGuiPc::onRedockWidget(UndockedWidget* pHolder)
{
    qDebug() << "Redock";
    QDockWidget* pFound = nullptr;
    if (m_pDockWindow)
    {
        const QObjectList children = m_pDockWindow->children();
        for (int i = 0; i < children.size(); ++i)
        {
            QDockWidget* pDock = qobject_cast<QDockWidget*>(children[i]);
            // The dock is identified by the holder inside it, not by its title, since two pages
            // may have the same one.
            if (pDock && pDock->widget() == pHolder)
            {
                qDebug() << "   Found " << i;
                pFound = pDock;
            }
        }
    }
    if (pFound)
    {
        QTabWidget* pSource = pHolder->sourceTabWidget();
        QWidget* pPage = pHolder->page();
        if (pSource)
        {
            // The placeholder marks the place even after the user moved tabs.
            int iIndex = pSource->indexOf(pHolder->placeholder());
            if (iIndex >= 0)
            {
                pSource->removeTab(iIndex);
                delete pHolder->placeholder();
            }
            else
                iIndex = std::min(pHolder->sourceIndex(), pSource->count());
            // Inserting the page makes the tab widget its parent. This has to happen before the
            // dock is deleted, or the page would be destroyed together with the holder.
            pSource->insertTab(iIndex, pPage, pHolder->title());
        }
        // Without its tab widget the page goes with the holder.
        m_undocked.removeAll(pHolder);
        m_pDockWindow->removeDockWidget(pFound);
        delete pFound;  // and the holder with it
    }
    if (m_undocked.isEmpty())
    {
        m_pRedock->setEnabled(false);
        removeDockAreaIfEmpty();
    }
    else
        m_pRedock->setEnabled(true);
}

void TovixGuiPc::onRedockAllWidgets()
{
    const int n = m_undocked.size();
    // Counts attempts up to the original number, so the loop ends even if a holder's dock is not
    // found and the holder stays in the list. The last undocked page goes back first.
    for (int i = 0; i < n && !m_undocked.isEmpty(); ++i)
        onRedockWidget(m_undocked.last());
}

// --------------------------------------------------------- window settings

QString TovixGuiPc::windowSettingsFile()
{
    const char* pcFolder = TovixAlgCoreGetGlobals()->pcConfigPath;
    // Folder and file name are joined without a separator, so the configured path has to end in
    // one: "cfg/" gives "cfg/window_settings_main.ini". Without a configured path the name is
    // relative to the working directory.
    return QString::fromUtf8(pcFolder ? pcFolder : "") + QStringLiteral("window_settings_main.ini");
}

void TovixGuiPc::readWindowSettings()
{
    QSettings settings(windowSettingsFile(), QSettings::IniFormat);
    // Without a saved size the 400 x 400 asked for here is raised to the window's minimum size.
    resize(settings.value(QStringLiteral("SIZE"), QSize(400, 400)).toSize());
    move(settings.value(QStringLiteral("POS"), QPoint(200, 200)).toPoint());
    if (settings.value(QStringLiteral("MAXIMIZED"), isMaximized()).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);

    const int n = settings.value(QStringLiteral("NUM_UNDOCKED_WIDGETS"), 0).toInt();
    for (int i = 0; i < n; ++i)
    {
        const QVariantList entries = settings.value(QStringLiteral("UNDOCKED_WIDGETS_") + QString::number(i)).toList();
        QList<int> path;
        bool bNumbers = true;
        for (const QVariant& v : entries)
        {
            bool bOk = false;
            path.append(v.toInt(&bOk));
            bNumbers = bNumbers && bOk;
        }
        // An entry that is empty or holds something other than numbers is skipped, and the
        // remaining ones are still restored.
        if (path.isEmpty() || !bNumbers)
            continue;
        // Descends one tab widget for each number but the last. For path 3, 2, 1 it takes the tab
        // widget inside page 3, then the one inside its page 2, and undocks page 1 of that. The
        // first level goes through builtPageAt, because a deferred page has no inner tabs until it
        // is built. A missing level ends the walk with null.
        QTabWidget* pTabWidget = m_pAlgTabs;
        for (int k = 0; k + 1 < path.size() && pTabWidget; ++k)
            pTabWidget = lastTabWidgetChild(k == 0 ? builtPageAt(path[k]) : pTabWidget->widget(path[k]));
        if (path.size() == 1 && pTabWidget)
            builtPageAt(path[0]);
        // Covers indices that no longer exist in this configuration and entries that name a page
        // undocked by an earlier one.
        if (!pTabWidget || !pTabWidget->widget(path.last()) ||
            qobject_cast<PlaceholderWidget*>(pTabWidget->widget(path.last())))
            continue;
        undockPage(pTabWidget, path.last(), path);
    }
    if (n <= 0)
    {
        m_pRedock->setEnabled(false);
        removeDockAreaIfEmpty();
    }
    if (m_pDockWindow)
        m_pDockWindow->restoreState(settings.value(QStringLiteral("DOCK_LOCATIONS")).toByteArray(), 0);
    // The splitters come last, when it is settled whether the dock area remains as one of the
    // panes.
    m_pSplitterHor->restoreState(settings.value(QStringLiteral("SPLITTER_HOR")).toByteArray());
    m_pSplitterVer->restoreState(settings.value(QStringLiteral("SPLITTER_VER")).toByteArray());
}

void TovixGuiPc::writeWindowSettings()
{
    const QString file = windowSettingsFile();
    QSettings settings(file, QSettings::IniFormat);
    // Old keys are removed first; otherwise, after fewer pages are undocked than last time, the
    // surplus numbered entries would stay in the file.
    settings.clear();
    settings.setValue(QStringLiteral("SIZE"), size());
    settings.setValue(QStringLiteral("POS"), pos());
    settings.setValue(QStringLiteral("MAXIMIZED"), isMaximized());
    // Without a dock area these keys are missing, and readWindowSettings then takes the number of
    // undocked pages as 0.
    if (m_pDockWindow)
    {
        settings.setValue(QStringLiteral("DOCK_LOCATIONS"), m_pDockWindow->saveState(0));
        settings.setValue(QStringLiteral("NUM_UNDOCKED_WIDGETS"), m_undocked.size());
        for (int i = 0; i < m_undocked.size(); ++i)
            settings.setValue(QStringLiteral("UNDOCKED_WIDGETS_") + QString::number(i), m_undocked[i]->tabPath());
    }
    settings.setValue(QStringLiteral("SPLITTER_HOR"), m_pSplitterHor->saveState());
    settings.setValue(QStringLiteral("SPLITTER_VER"), m_pSplitterVer->saveState());
    // Writes at once, so that the status tested next tells whether the file could be written; left
    // to the destructor, a failure would go unreported.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "GUI: Could not write %s.", file.toUtf8().constData());
}
