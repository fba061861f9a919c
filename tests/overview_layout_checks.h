#ifndef TOVIX_TESTS_OVERVIEW_LAYOUT_CHECKS_H
#define TOVIX_TESTS_OVERVIEW_LAYOUT_CHECKS_H

// Checks of a laid-out block diagram beside the general ones of
// layout_checks.h: the lines that run through a block they do not join.
// Kept in a header: only the programs that link the overview page use it.

#include <QRect>
#include <QStringList>

#include "app/widgets/overview_page.h"
#include "layout_checks.h"

// The painted line of a diagram connector (along the middle of its widget),
// in its parent's coordinates.
inline QRect paintedLine(const Connector* p)
{
    const QRect g = p->geometry();
    return p->orientation() == 1 ? QRect(g.left() + g.width() / 2, g.top(), 1, g.height())
                                 : QRect(g.left(), g.top() + g.height() / 2, g.width(), 1);
}

// Every visible line of the page, drawn along the middle of its widget, that
// enters the inside of a visible block.  A line that joins a block ends on
// its edge; two pixels of the edge are left for the rounding of the grid.
inline QStringList linesThroughBlocks(const TabAlgoStructureCommonOverviewGui& page)
{
    QStringList faults;
    for (const TovixGuiCommonOverviewConnector* c : page.connectors())
    {
        if (!c->isVisible())
            continue;
        const QRect line = paintedLine(c);
        for (const TovixGuiCommonOverviewPushButton* b : page.pushButtons())
        {
            if (!b->isVisible())
                continue;
            const QRect inside = b->geometry().adjusted(2, 2, -2, -2);
            if (line.intersects(inside))
                faults << QStringLiteral("line from (%1, %2) to (%3, %4) runs through block \"%5\"")
                              .arg(c->x1())
                              .arg(c->y1())
                              .arg(c->x2())
                              .arg(c->y2())
                              .arg(QString(b->text()).replace(QLatin1Char('\n'), QLatin1Char('|')));
        }
    }
    return faults;
}

// Lines whose arrowhead is drawn across them: an up or down head on a
// horizontal line, a left or right head on a vertical one.
inline QStringList strayArrowheads(const TabAlgoStructureCommonOverviewGui& page)
{
    QStringList faults;
    for (const TovixGuiCommonOverviewConnector* c : page.connectors())
    {
        if (!Connector::kindHasArrowhead(c->kind()))
            continue;
        const bool bVerticalHead = c->kind() <= 3;
        if (bVerticalHead != (c->orientation() == 1))
            faults << QStringLiteral("%1 line from (%2, %3) to (%4, %5) has an arrowhead of kind %6")
                          .arg(c->orientation() == 1 ? "vertical" : "horizontal")
                          .arg(c->x1())
                          .arg(c->y1())
                          .arg(c->x2())
                          .arg(c->y2())
                          .arg(c->kind());
    }
    return faults;
}

// Arrowheads drawn over the glyphs of a label (an input or output label set
// where its line ends).  A head is 10 pixels long and 8 wide.
inline QStringList arrowheadsOnTexts(const TabAlgoStructureCommonOverviewGui& page)
{
    QStringList faults;
    for (const TovixGuiCommonOverviewConnector* c : page.connectors())
    {
        if (!c->isVisible() || !Connector::kindHasArrowhead(c->kind()))
            continue;
        const QRect g = c->geometry();
        const int xm = g.x() + g.width() / 2, ym = g.y() + g.height() / 2;
        QRect head;
        switch (c->kind() / 2)
        {
        case 0: head = QRect(xm - 4, g.top(), 9, 10); break;
        case 1: head = QRect(xm - 4, g.bottom() - 9, 9, 10); break;
        case 2: head = QRect(g.left(), ym - 4, 10, 9); break;
        default: head = QRect(g.right() - 9, ym - 4, 10, 9); break;
        }
        for (const TovixGuiCommonOverviewLabel* l : page.labels())
            if (l->isVisible() && head.intersects(paintedRect(l)))
                faults << QStringLiteral("arrowhead at (%1, %2) lies on label \"%3\"")
                              .arg(head.center().x())
                              .arg(head.center().y())
                              .arg(l->text());
    }
    return faults;
}

// Texts of a diagram shown shortened: a visible label, block or check box
// that shows neither its wide nor its narrow text (the page cut it with an
// ellipsis because neither fitted, even in the smallest font it may take).
// The general checks accept such a text, since its tool tip holds it whole.
inline QStringList elidedTexts(const TabAlgoStructureCommonOverviewGui& page)
{
    QStringList faults;
    auto check = [&faults](const QWidget* w, const QString& shown, const QString& wide, const QString& narrow) {
        if (w->isVisible() && shown != wide && shown != narrow)
            faults << QStringLiteral("\"%1\" is shown as \"%2\"")
                          .arg(QString(wide).replace(QLatin1Char('\n'), QLatin1Char('|')),
                               QString(shown).replace(QLatin1Char('\n'), QLatin1Char('|')));
    };
    for (const TovixGuiCommonOverviewLabel* l : page.labels())
        check(l, l->text(), l->qWideText, l->qNarrowText);
    for (const TovixGuiCommonOverviewPushButton* b : page.pushButtons())
        check(b, b->text(), b->qWideText, b->qNarrowText);
    for (const TovixGuiCommonOverviewCheckBox* c : page.checkBoxes())
        check(c, c->text(), c->qWideText, c->qNarrowText);
    return faults;
}

// The lines through blocks, the stray arrowheads and the arrowheads on
// labels of every block diagram shown under the widget.
inline QStringList lineFaults(const QWidget* pRoot)
{
    QList<const TabAlgoStructureCommonOverviewGui*> pages =
        pRoot->findChildren<const TabAlgoStructureCommonOverviewGui*>();
    if (auto* pPage = qobject_cast<const TabAlgoStructureCommonOverviewGui*>(pRoot))
        pages.prepend(pPage);
    QStringList faults;
    for (const auto* page : pages)
        if (page->isVisible())
            faults += linesThroughBlocks(*page) + strayArrowheads(*page) + arrowheadsOnTexts(*page);
    return faults;
}

// Shows the top-level widget at the given size and returns the general
// faults of everything visible in it and the line faults of its block
// diagrams.
inline QStringList overviewFaultsAt(QWidget* pTop, int iWidth, int iHeight)
{
    // The upper and lower line of a label pair at one grid point share the
    // page's block height; their glyph boxes may touch.
    const OverlapAllowed pairs = [](const QWidget* a, const QWidget* b) {
        auto* la = dynamic_cast<const TovixGuiCommonOverviewLabel*>(a);
        auto* lb = dynamic_cast<const TovixGuiCommonOverviewLabel*>(b);
        return la != nullptr && lb != nullptr && la->x == lb->x && la->y == lb->y && la->xo == lb->xo &&
               la->yo == lb->yo;
    };
    const QStringList faults = layoutFaultsAt(pTop, iWidth, iHeight, pairs);
    return faults + lineFaults(pTop);
}

#endif
