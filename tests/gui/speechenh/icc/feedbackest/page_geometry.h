#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_PAGE_GEOMETRY_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_FEEDBACKEST_PAGE_GEOMETRY_H

// What a user sees of a laid-out page, as rectangles: where a button's text
// has room, where a label's text is drawn, where a diagram line is painted.
// Checks built on these find controls lying on each other, texts cut short
// and lines drawn through a box, which a click on the widget never shows.

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "app/widgets/overview_page.h"

namespace feedbackest_test
{

// The widget's rectangle in the coordinates of pAncestor.
inline QRect rectIn(const QWidget* p, const QWidget* pAncestor)
{
    return QRect(p->mapTo(pAncestor, QPoint(0, 0)), p->size());
}

// Width a check box or radio button leaves for its text beside the indicator.
inline int textRoom(const QAbstractButton* p)
{
    QStyleOptionButton opt;
    opt.initFrom(p);
    opt.text = p->text();
    const QStyle::SubElement e =
        qobject_cast<const QRadioButton*>(p) != nullptr ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    return p->style()->subElementRect(e, &opt, p).width();
}

// The whole text fits beside the indicator and the control is as tall as it
// asks to be.
inline bool shownWhole(const QAbstractButton* p)
{
    return p->fontMetrics().horizontalAdvance(p->text()) <= textRoom(p) && p->height() >= p->sizeHint().height();
}

// Where a label draws its text, in its parent's coordinates.
inline QRect textRect(const QLabel* p)
{
    return p->fontMetrics().boundingRect(p->contentsRect(), int(p->alignment()), p->text()).translated(p->pos());
}

// The painted line of a diagram connector (along the middle of the widget),
// in its parent's coordinates.
inline QRect lineRect(const Connector* p)
{
    const QRect g = p->geometry();
    return p->orientation() == 1 ? QRect(g.left() + g.width() / 2, g.top(), 1, g.height())
                                 : QRect(g.left(), g.top() + g.height() / 2, g.width(), 1);
}

}  // namespace feedbackest_test

#endif
