#ifndef TOVIX_TESTS_LAYOUT_CHECKS_H
#define TOVIX_TESTS_LAYOUT_CHECKS_H

// What a person looking at a shown page would call broken, measured on the
// widgets: controls of one box drawn over each other or cut by the box's
// edge, texts wider than the room they get, widgets squeezed below their
// minimum size.  Each check walks the visible widgets under the root and
// returns one line per fault (class, object name or text, rectangles), so an
// assertion on an empty list names what is wrong.

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QGroupBox;
class QWidget;

// The rectangle a control really paints in its parent's coordinates: the
// glyphs of a label's text as its alignment places it, the box and text of
// a check box or radio button, the title of a group box, the whole widget
// otherwise.
// Empty for widgets that are not controls (frames, painted lines, plots'
// insides).
QRect paintedRect(const QWidget* pWidget);

// Width a check box or radio button leaves for its text beside the
// indicator.
int toggleTextRoom(const QAbstractButton* pButton);

// Title (and check box) of a group box in its own coordinates, as the style
// places them.
QRect groupTitleRect(const QGroupBox* pGroup);

// Two controls a page draws close together on purpose (null: none).
using OverlapAllowed = std::function<bool(const QWidget*, const QWidget*)>;

// Pairs of visible controls with the same parent whose painted rectangles
// share pixels, and controls whose painted rectangle leaves the parent.
QStringList overlappingControls(const QWidget* pRoot, const OverlapAllowed& allowed = nullptr);
// Labels, buttons, check boxes, radio buttons and group titles whose text
// (widest line) is wider than the room the widget leaves for it, unless the
// text was shortened with an ellipsis and the full text is the tool tip.
QStringList clippedTexts(const QWidget* pRoot);
// Columns of item views (trees, tables) whose items need more width than
// their section gets while the view cannot scroll to the rest: the view
// shows them shortened with an ellipsis.
QStringList shortenedColumns(const QWidget* pRoot);
// The same for one view.
QStringList shortenedColumnsOf(const QAbstractItemView* pView);
// Visible controls that a layout sizes smaller than their minimum size
// hint.  (Elements a page places by hand at the size of its design, such as
// the blocks of a block diagram, are judged by their texts.)
QStringList squeezedControls(const QWidget* pRoot);
// All four above.
QStringList layoutFaults(const QWidget* pRoot, const OverlapAllowed& allowed = nullptr);
// Shows the top-level widget at the given size, lets its layouts and pages
// settle and returns layoutFaults of it.
QStringList layoutFaultsAt(QWidget* pTop, int iWidth, int iHeight, const OverlapAllowed& allowed = nullptr);

#endif
