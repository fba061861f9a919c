#ifndef TOVIX_APP_FAMILY_FAMILY_ROW_H
#define TOVIX_APP_FAMILY_FAMILY_ROW_H

// The application side of a processing family: one row per family, kept in
// the family's own folder (gui/<family>/<family>_row.cpp), that the root
// parameter object, the main window and its "Main" block diagram read.  The
// family's core row (core/top/family.h) already gives its key ("Audioenh"),
// its enable byte in the main parameters and its module in the core record;
// this row adds what the application builds for it:
//
// - its parameter object (the writer of its INI file) and where it comes
//   among the root parameter object's family objects;
// - its tab in the algorithmic tab tree: place, title, progress message,
//   constructor, whether the family's refresh requests reach it, and the
//   slots the window calls when processing starts and stops;
// - its row among the shortcuts of the control column;
// - its block ("cell") in the "Main" block diagram.
//
// Every list the application builds from the rows has its order given by a
// step per row, as the core's walks do: the rows with a step above 0 take
// part, in rising order; steps need not be consecutive, so a family can go
// between two others, but two rows of one list never share a step.
//
// A row joins the registry by itself (TOVIX_FAMILY_ROW), at static
// initialisation; the application reads the registry only after that, from
// main() on.  The rows are compiled into the object library tovix_gui_rows,
// never into a static library: a linker leaves out a static library's member
// that nothing references, and nothing references a row.  Every program that
// shows or writes the families links tovix_gui_rows (gui/CMakeLists.txt).
// tovixFamilyRowProblems names a family without a row, two rows for one
// family and two rows at one step; the start-up reports them as errors.
//
// Constant data and function pointers only, so a row is fixed before any
// code runs.  GUI thread (the readers), static initialisation (the rows).

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class IOManager;
class QWidget;
class TovixAlgstructConfigIni;
class TovixWidget;
struct tTovixAlgCore;

// What a tab's constructor is given: the family's module in the core record
// (null for the window's own tabs), the core record, the I/O manager, the
// "Main" tab as parent TovixWidget and the window as parent widget.
struct TovixFamilyTabContext
{
    void* pvModule;
    tTovixAlgCore* psCore;
    IOManager* pIoManager;
    TovixWidget* pParentTovixWidget;
    QWidget* pParent;
};

// Places of the main window's own tabs among the families' tabs (tab steps),
// of the window's own start and stop hooks among the families' (hook steps)
// and of its own shortcut rows among the families' (shortcut steps).  Rows
// use the other steps.
enum
{
    TOVIX_TAB_STEP_IOMANAGER = 1,
    TOVIX_TAB_STEP_CONNECTIONS = 13,
    TOVIX_TAB_STEP_EXO = 16,
    TOVIX_HOOK_STEP_CONNECTIONS = 4,
    TOVIX_HOOK_STEP_MEMORY = 8,
    TOVIX_HOOK_STEP_EXO = 9,
    // Shortcut rows of modules inside the speech enhancement.
    TOVIX_SHORTCUT_STEP_ICC = 5,
    TOVIX_SHORTCUT_STEP_BREATHMASK = 6
};

// The lists built from the rows, each ordered by its own step.
enum
{
    TOVIX_FAMILY_LIST_PARAMS,     // the root parameter object's family objects
    TOVIX_FAMILY_LIST_TABS,       // the algorithmic tabs
    TOVIX_FAMILY_LIST_HOOKS,      // start and stop hooks of the tabs
    TOVIX_FAMILY_LIST_SHORTCUTS,  // the shortcut rows of the control column
    TOVIX_FAMILY_LIST_OVERVIEW,   // the family blocks of the "Main" diagram
    TOVIX_FAMILY_NUM_LISTS
};

struct TovixFamilyParams
{
    int iStep;  // 0: the root parameter object does not build it
    // The family's parameter object over the core record's module; called
    // only while the family is enabled and its module exists.  The object
    // registers its INI file itself.  Null: the family has none yet.
    std::shared_ptr<TovixAlgstructConfigIni> (*pfMake)(tTovixAlgCore* psCore);
};

struct TovixFamilyTab
{
    int iStep;  // place in the build order; built while the family is enabled
    const char* pcTitle;     // translated in the context "TovixGuiPc"
    const char* pcProgress;  // message at level 1 before it is built; null: none
    // The tab (parented to the context's widgets); null, or a null result:
    // a plain page with the title keeps the tab tree in step with the core.
    QWidget* (*pfMake)(const TovixFamilyTabContext& sContext);
    // Refresh requests "Algcore.<key>.<rest>" reach the tab's
    // handleUpdateRequest(QString) slot with <rest>.
    bool bReceivesRequests;
    // "GUI: Created %d objects." (level 0) with the tab's object count.
    bool bCountsObjects;
};

struct TovixFamilyHooks
{
    int iStep;                // 0: the window calls nothing on the tab
    const char* pcStartSlot;  // slot without arguments, called when processing starts
    const char* pcStopSlot;   // ... and when it stops
};

struct TovixFamilyShortcut
{
    int iStep;  // 0: no shortcut row
    // The button's text (translated in the context "TovixGuiPc"); the row
    // exists while the family is enabled and its module exists, and its "On"
    // box is bound to the module's bActive byte.
    const char* pcLabel;
};

// A family block of the "Main" block diagram: 1 grid unit wide, dHeight
// high, at grid position (x, y) with a pixel offset iYOffset; its "On" box
// at the block's right edge line, iBoxYOffset pixels down.  The diagram's
// signal lines end where the blocks sit (app/window/main_overview.cpp).
struct TovixFamilyCell
{
    int iStep;  // 0: no block
    const char* pcWide;
    const char* pcNarrow;
    double x;
    double y;
    double dHeight;
    int iYOffset;
    int iBoxYOffset;
    // The diagram's own signal for a click on the block (a signal without
    // arguments of TabAlgoStructureTovixMain, e.g. "switchToTabAudioenh"),
    // emitted besides switchToFamilyTab(family); null: only that one.
    const char* pcSignal;
};

struct TovixFamilyRow
{
    int iFamily;  // TOVIX_FAMILY_ index of the family's core row
    TovixFamilyParams sParams;
    TovixFamilyTab sTab;
    TovixFamilyHooks sHooks;
    TovixFamilyShortcut sShortcut;
    TovixFamilyCell sCell;
    // True when the family's tab must exist from the start although the
    // window builds its tabs when they are first shown: a tab that drives
    // the family's processing (the data modem's sends and receives its
    // messages).  Null: the tab may wait until it is shown.
    bool (*pfTabNeededAtStart)(const tTovixAlgCore* psCore);
};

// The usual constructors of a row: the parameter object and the tab over the
// family's module in the core record (Slot, e.g. &tTovixAlgCore::psMixer);
// the tab is null (a plain page) while the module does not exist.
template <typename Object, auto Slot>
std::shared_ptr<TovixAlgstructConfigIni> tovixFamilyParams(tTovixAlgCore* psCore)
{
    return std::make_shared<Object>(psCore->*Slot);
}

template <typename Tab, auto Slot>
QWidget* tovixFamilyTab(const TovixFamilyTabContext& sContext)
{
    if (sContext.psCore == nullptr || sContext.psCore->*Slot == nullptr)
        return nullptr;
    return new Tab(sContext.psCore->*Slot, sContext.pParentTovixWidget, sContext.pParent);
}

// Adds a row to the registry (at static initialisation, through
// TOVIX_FAMILY_ROW).  Always true, so that it can initialise a variable.
bool tovixFamilyRowAdd(const TovixFamilyRow* psRow);

// Every row added, in the order they came.
const std::vector<const TovixFamilyRow*>& tovixFamilyRows();
// The row of a core family, or null when no row was linked in.
const TovixFamilyRow* tovixFamilyRow(int iFamily);
// The step of a row in one of the lists.
int tovixFamilyRowStep(const TovixFamilyRow& sRow, int iList);
// The rows that take part in one list, in its order.
std::vector<const TovixFamilyRow*> tovixFamilyRowsInOrder(int iList);

// What is wrong with a set of rows (one line each, empty when nothing):
// a core family without a row, two rows for one family, a row for no core
// family, two rows at one step of a list, a row at a step of the window's own.
QStringList tovixFamilyRowProblems(const std::vector<const TovixFamilyRow*>& rows);
QStringList tovixFamilyRowProblems();

#define TOVIX_FAMILY_ROW_JOIN2(a, b) a##b
#define TOVIX_FAMILY_ROW_JOIN(a, b) TOVIX_FAMILY_ROW_JOIN2(a, b)
// In a row's file, at namespace scope: TOVIX_FAMILY_ROW(kRow);  (Its flag is named
// by a counter, not by the line, so that rows of two files compiled in one
// batch never meet.)
#define TOVIX_FAMILY_ROW(row)                                                                               \
    namespace                                                                                               \
    {                                                                                                       \
    [[maybe_unused]] const bool TOVIX_FAMILY_ROW_JOIN(g_bFamilyRowAdded, __COUNTER__) = tovixFamilyRowAdd(&(row)); \
    }                                                                                                       \
    static_assert(true, "")

#endif
