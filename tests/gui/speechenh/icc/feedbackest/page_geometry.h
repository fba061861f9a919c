#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_PAGE_GEOMETRY_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_PAGE_GEOMETRY_H

// What a user sees of a laid-out page, as rectangles: where a button's text
// has room, where a label's text is drawn, where a diagram line is painted.
// Checks built on these find controls lying on each other, texts cut short
// and lines drawn through a box, which a click on the widget never shows.

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include "app/widgets/overview_page.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"

namespace feedbackest_test
{

// The widget's rectangle in the coordinates of pAncestor.
inline QRect rectIn(const QWidget* p, const QWidget* pAncestor)
{
    return QRect(p->mapTo(pAncestor, QPoint(0, 0)), p->size());
}

// The whole text fits beside the indicator and the control is as tall as it
// asks to be.
inline bool shownWhole(const QAbstractButton* p)
{
    return p->fontMetrics().horizontalAdvance(p->text()) <= toggleTextRoom(p) && p->height() >= p->sizeHint().height();
}

// Where a label draws its text, in its parent's coordinates.
inline QRect textRect(const QLabel* p)
{
    return p->fontMetrics().boundingRect(p->contentsRect(), int(p->alignment()), p->text()).translated(p->pos());
}

}  // namespace feedbackest_test

#endif
