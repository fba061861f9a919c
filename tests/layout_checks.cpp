/*
 * Measures shown widgets through their QStyle and font metrics and turns each mismatch into one
 * line of text. The checks share a recursive walk over visible descendants, which hands them
 * widgets below the root but not the root itself. Painted rectangles are brought into parent
 * coordinates for comparing siblings, while text widths are compared with the room inside the
 * widget. Results depend on the current geometry, so the page has to be shown and laid out first,
 * which layoutFaultsAt does before it runs the checks.
 */
#include "layout_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QApplication>

#include <algorithm>
#include <functional>

namespace
{
// Only this single character marks a shortened text; three full stops do not.
const QChar kEllipsis(0x2026);

// Falls back from text to object name to the bare class name. Line breaks become bars so that a
// fault stays on one line: a button reading "Load", line break, "file" gives QPushButton
// "Load|file".
QString describe(const QWidget* w)
{
    QString qName = QString::fromLatin1(w->metaObject()->className());
    QString qText;
    if (auto* l = qobject_cast<const QLabel*>(w))
        qText = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        qText = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        qText = g->title();
    if (!qText.isEmpty())
        qName += QStringLiteral(" \"%1\"").arg(QString(qText).replace(QLatin1Char('\n'), QLatin1Char('|')));
    else if (!w->objectName().isEmpty())
        qName += QStringLiteral(" '%1'").arg(w->objectName());
    return qName;
}

// Position first, then size: a rectangle at x 4, y 10, 80 wide and 16 high reads (4,10 80x16).
QString describe(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Width of the widest line of a text.
// A button's text as it is drawn: "&x" shows an underlined x, "&&" one
// ampersand.
QString withoutMnemonic(const QString& qText)
{
    QString qShown;
    for (int i = 0; i < qText.size(); ++i)
    {
        // Skipping the ampersand and then copying the next character unconditionally covers both
        // cases: "&Save && exit" becomes "Save & exit". An ampersand at the very end has no
        // follower and is kept.
        if (qText[i] == QLatin1Char('&') && i + 1 < qText.size())
            ++i;
        qShown += qText[i];
    }
    return qShown;
}

int textAdvance(const QFontMetrics& metrics, const QString& qText)
{
    int iWidth = 0;
    // The widest line decides, not the sum. An empty text splits into one empty line and yields 0.
    for (const QString& qLine : qText.split(QLatin1Char('\n')))
        iWidth = std::max(iWidth, metrics.horizontalAdvance(qLine));
    return iWidth;
}

// The rows a text's glyphs cover when its lines are set from the top of
// the rectangle the style gives it: from the first line's highest glyph to
// the last line's lowest (the leading above and below is not painted).
QRect inkRect(const QFontMetrics& metrics, const QRect& layout, const QString& qText)
{
    // The split returns at least one entry even for an empty text, so first() and last() are
    // valid.
    const QStringList lines = qText.split(QLatin1Char('\n'));
    // tightBoundingRect counts from the baseline, so its top is normally negative and the ascent
    // shifts it to the top of the line. With ascent 12, line spacing 16 and two lines, a first top
    // of -9 gives 3 and a last bottom of 2 gives 16 + 12 + 2 = 30, hence 28 rows, both ends
    // included.
    const int iTop = metrics.ascent() + metrics.tightBoundingRect(lines.first()).top();
    const int iBottom = (int(lines.size()) - 1) * metrics.lineSpacing() + metrics.ascent() +
                        metrics.tightBoundingRect(lines.last()).bottom();
    return QRect(layout.left(), layout.top() + iTop, layout.width(), iBottom - iTop + 1);
}

// Height of the glyphs of a text set line by line.
int inkHeight(const QFontMetrics& metrics, const QString& qText)
{
    // The height does not depend on the layout rectangle, so a null one will do.
    return inkRect(metrics, QRect(), qText).height();
}

// A text shortened on purpose: it ends lines with an ellipsis and offers
// the whole text as tool tip.
bool elidedWithToolTip(const QWidget* w, const QString& qText)
{
    // Both signs are required: an ellipsis without a tool tip leaves the reader no way to the full
    // text, so such a text is still measured.
    return qText.contains(kEllipsis) && !w->toolTip().isEmpty();
}

bool isPlainLabel(const QLabel* l)
{
    // Font metrics would count markup tags as visible characters, so rich text has to be kept away
    // from the width and ink measurements.
    if (l->textFormat() == Qt::RichText)
        return false;
    return !(l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
}

// The room a label leaves for its text, in its own coordinates.
QRect labelTextRoom(const QLabel* l)
{
    QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int iIndent = l->indent();
    // QLabel's own rule for a negative indent: half the width of an "x" if the label has a frame,
    // otherwise none.
    if (iIndent < 0 && l->frameWidth() > 0)
        iIndent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (iIndent > 0)
    {
        // The indent takes room only at the edge the text is aligned to. A label aligned left and
        // centred vertically loses it on the left alone; a fully centred one loses nothing.
        const Qt::Alignment a = l->alignment();
        if (a & Qt::AlignLeft)
            cr.setLeft(cr.left() + iIndent);
        if (a & Qt::AlignRight)
            cr.setRight(cr.right() - iIndent);
        if (a & Qt::AlignTop)
            cr.setTop(cr.top() + iIndent);
        if (a & Qt::AlignBottom)
            cr.setBottom(cr.bottom() - iIndent);
    }
    return cr;
}

QStyleOptionGroupBox groupBoxOption(const QGroupBox* g)
{
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = g->alignment();
    // Only the parts this box really has are requested, because the style places title and check
    // box in relation to each other.
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!g->title().isEmpty())
        option.subControls |= QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    return option;
}

// Indicator and text room of a check box or radio button in its own
// coordinates.
void toggleRects(const QAbstractButton* b, QRect& indicator, QRect& contents)
{
    // The option repeats the button's text, icon and icon size, so the style computes the
    // rectangles for this button's content.
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    // Styles keep separate elements for the two kinds, so the type decides which pair is asked
    // for.
    const bool bRadio = qobject_cast<const QRadioButton*>(b) != nullptr;
    indicator = b->style()->subElementRect(bRadio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                           &option, b);
    contents = b->style()->subElementRect(bRadio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                          &option, b);
}

bool isToggle(const QWidget* w)
{
    return qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr;
}

bool isControl(const QWidget* w)
{
    // Plain containers match none of these casts, so they have no painted rectangle of their own,
    // though the walk still goes into them.
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QGroupBox*>(w) || qobject_cast<const QSlider*>(w);
}

// Widgets a check looks at: visible, not windows of their own, and not the
// parts a Qt widget draws itself (the scroll buttons of a tab bar).
bool isInspected(const QWidget* w)
{
    // The null test matters because children() also lists objects that are no widgets, such as
    // layouts. isVisible() is false as long as an ancestor is hidden, so a page that was never
    // shown yields nothing to inspect.
    return w != nullptr && !w->isWindow() && w->isVisible() &&
           qobject_cast<const QTabBar*>(w->parentWidget()) == nullptr;
}

bool layoutHolds(const QLayout* pLayout, const QWidget* w)
{
    // Nested layouts are searched recursively. Items that hold a widget or a spacer return a null
    // layout, and the null test in the loop condition ends the descent there.
    for (int i = 0; pLayout != nullptr && i < pLayout->count(); ++i)
    {
        QLayoutItem* pItem = pLayout->itemAt(i);
        if (pItem->widget() == w || layoutHolds(pItem->layout(), w))
            return true;
    }
    return false;
}

// A widget that a layout sizes (rather than its page placing it by hand at
// the size its design gives it).
bool isLaidOut(const QWidget* w)
{
    // Searching the parent's layout tree is enough, since widgets in nested layouts are still
    // children of the widget that owns the outermost one.
    return w->parentWidget() != nullptr && layoutHolds(w->parentWidget()->layout(), w);
}

void forEachVisible(const QWidget* pRoot, const std::function<void(const QWidget*)>& fn)
{
    for (const QObject* o : pRoot->children())
    {
        const QWidget* w = qobject_cast<const QWidget*>(o);
        // Leaving out a widget leaves out its whole subtree as well.
        if (!isInspected(w))
            continue;
        fn(w);
        forEachVisible(w, fn);
    }
}
}  // namespace

QRect groupTitleRect(const QGroupBox* g)
{
    const QStyleOptionGroupBox option = groupBoxOption(g);
    // Starts out null; uniting with a null rectangle gives the other one, so a box without title
    // and check box returns a null result.
    QRect r;
    if (!g->title().isEmpty())
        r = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    if (g->isCheckable())
        r |= g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, g);
    return r;
}

int toggleTextRoom(const QAbstractButton* pButton)
{
    QRect indicator, contents;
    toggleRects(pButton, indicator, contents);
    return contents.width();
}

QRect paintedRect(const QWidget* w)
{
    QRect r;
    // The order of the branches matters: toggles and group boxes also pass isControl, and reaching
    // that branch first would claim their whole area instead of what they draw.
    if (auto* l = qobject_cast<const QLabel*>(w))
    {
        // Pictures, rich text and wrapped text count with the whole label, as their extent is not
        // worked out here. A label with neither text nor picture paints nothing.
        const bool bPicture = !l->pixmap(Qt::ReturnByValue).isNull() || l->movie() != nullptr;
        if (bPicture || !isPlainLabel(l) || l->wordWrap())
            r = l->text().isEmpty() && !bPicture ? QRect() : l->rect();
        else if (!l->text().isEmpty())
            r = inkRect(l->fontMetrics(),
                        l->style()->itemTextRect(l->fontMetrics(), labelTextRoom(l), int(l->alignment()),
                                                 l->isEnabled(), l->text()),
                        l->text());
        // Painting stops at the widget's edge, so text that is too long must not show up as an
        // overlap with a neighbour; clippedTexts reports it instead.
        r &= l->rect();
    }
    else if (isToggle(w))
    {
        auto* b = static_cast<const QAbstractButton*>(w);
        QRect indicator, contents;
        toggleRects(b, indicator, contents);
        // The contents rectangle can extend far beyond a short text, so only the text's own width,
        // plus two pixels, is united with the indicator. Otherwise empty space to the right would
        // count as overlap.
        r = indicator;
        if (!b->text().isEmpty())
            r |= QRect(contents.left(), contents.top(), textAdvance(b->fontMetrics(), withoutMnemonic(b->text())) + 2, contents.height());
        r &= b->rect();
    }
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
    {
        r = groupTitleRect(g) & g->rect();
    }
    else if (isControl(w))
    {
        r = w->rect();
    }
    // The branches work in the widget's own coordinates; the shift by its position makes siblings
    // comparable.
    return r.isValid() ? r.translated(w->pos()) : QRect();
}

QStringList overlappingControls(const QWidget* pRoot, const OverlapAllowed& allowed)
{
    QStringList faults;
    auto checkChildren = [&faults, &allowed](const QWidget* pParent) {
        std::vector<std::pair<const QWidget*, QRect>> painted;
        for (const QObject* o : pParent->children())
        {
            const QWidget* w = qobject_cast<const QWidget*>(o);
            if (!isInspected(w))
                continue;
            const QRect r = paintedRect(w);
            // Widgets that paint nothing themselves, such as frames, drop out here and may lie
            // behind controls.
            if (r.isEmpty())
                continue;
            // In a parent 100 px wide, a control at x 90 with width 20 covers 90 to 109 and is
            // reported. It still takes part in the comparison of pairs below.
            if (!pParent->rect().contains(r))
                faults << QStringLiteral("%1 %2 is cut by the edge of %3 %4")
                              .arg(describe(w), describe(r), describe(pParent), describe(pParent->rect()));
            painted.emplace_back(w, r);
        }
        // Starting at i + 1 visits each pair once, with the earlier child as first argument, so an
        // exception callback that cares about order sees just that one. Rectangles that merely
        // touch, such as columns 0 to 9 and 10 to 19, do not intersect.
        for (size_t i = 0; i < painted.size(); ++i)
            for (size_t j = i + 1; j < painted.size(); ++j)
                if (painted[i].second.intersects(painted[j].second) &&
                    !(allowed && allowed(painted[i].first, painted[j].first)))
                    faults << QStringLiteral("%1 %2 overlaps %3 %4")
                                  .arg(describe(painted[i].first), describe(painted[i].second),
                                       describe(painted[j].first), describe(painted[j].second));
    };
    // The walk hands out descendants only, so the root's direct children need this separate call.
    checkChildren(pRoot);
    forEachVisible(pRoot, checkChildren);
    return faults;
}

QStringList clippedTexts(const QWidget* pRoot)
{
    QStringList faults;
    forEachVisible(pRoot, [&faults](const QWidget* w) {
        auto fault = [&faults, w](int iNeed, int iRoom, const char* pszAxis) {
            faults << QStringLiteral("%1 needs %2 px %3 and gets %4").arg(describe(w)).arg(iNeed).arg(pszAxis).arg(iRoom);
        };
        if (auto* l = qobject_cast<const QLabel*>(w))
        {
            // Wrapped text has no fixed width to compare, and the plain metrics do not fit rich
            // text.
            if (l->text().isEmpty() || !isPlainLabel(l) || l->wordWrap() || elidedWithToolTip(l, l->text()))
                return;
            const QRect room = labelTextRoom(l);
            const QFontMetrics metrics = l->fontMetrics();
            const int iWidth = textAdvance(metrics, l->text());
            const int iHeight = inkHeight(metrics, l->text());
            // Width is tested first and height only if the width fits, so a label gives at most
            // one line.
            if (iWidth > room.width())
                fault(iWidth, room.width(), "wide");
            else if (iHeight > room.height())
                fault(iHeight, room.height(), "high");
        }
        else if (isToggle(w))
        {
            auto* b = static_cast<const QAbstractButton*>(w);
            if (b->text().isEmpty() || elidedWithToolTip(b, b->text()))
                return;
            QRect indicator, contents;
            toggleRects(b, indicator, contents);
            // The mnemonic's ampersand is not drawn as a character, so it must not add to the
            // needed width.
            const int iWidth = textAdvance(b->fontMetrics(), withoutMnemonic(b->text()));
            if (iWidth > contents.width())
                fault(iWidth, contents.width(), "wide");
        }
        else if (auto* p = qobject_cast<const QPushButton*>(w))
        {
            if (p->text().isEmpty() || elidedWithToolTip(p, p->text()))
                return;
            QStyleOptionButton option;
            option.initFrom(p);
            option.text = p->text();
            if (p->isFlat())
                option.features |= QStyleOptionButton::Flat;
            // The room is what the style leaves inside the bevel for this text. Width is held
            // against it, height against the whole button.
            const QRect room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &option, p);
            const QFontMetrics metrics = p->fontMetrics();
            const int iWidth = textAdvance(metrics, withoutMnemonic(p->text()));
            // The glyphs may reach over the bevel, not past the button.
            const int iHeight = inkHeight(metrics, p->text());
            if (iWidth > room.width())
                fault(iWidth, room.width(), "wide");
            else if (iHeight > p->height())
                fault(iHeight, p->height(), "high");
        }
        else if (auto* g = qobject_cast<const QGroupBox*>(w))
        {
            if (g->title().isEmpty())
                return;
            const QRect title = groupTitleRect(g);
            // The room runs from where the title starts to the right edge of the box: with width
            // 100 and a title at x 9 it is 91, so a title of 95 is reported. A negative start
            // counts as 0.
            const int iRoom = g->width() - std::max(title.left(), 0);
            const int iWidth = g->fontMetrics().horizontalAdvance(g->title());
            // right() is the last column covered, so a value equal to the width already lies
            // outside.
            if (title.right() >= g->width() || iWidth > iRoom)
                fault(iWidth, iRoom, "wide");
        }
    });
    return faults;
}

QStringList squeezedControls(const QWidget* pRoot)
{
    QStringList faults;
    forEachVisible(pRoot, [&faults](const QWidget* w) {
        if (!isControl(w) || !isLaidOut(w))
            return;
        // A widget without a recommended minimum returns an invalid size, which gives nothing to
        // compare with. A size exactly equal to the hint passes.
        const QSize hint = w->minimumSizeHint();
        if (!hint.isValid())
            return;
        if (w->width() < hint.width() || w->height() < hint.height())
            faults << QStringLiteral("%1 is %2x%3, its minimum is %4x%5")
                          .arg(describe(w))
                          .arg(w->width())
                          .arg(w->height())
                          .arg(hint.width())
                          .arg(hint.height());
    });
    return faults;
}

QStringList shortenedColumnsOf(const QAbstractItemView* pView)
{
    QStringList faults;
    // Without rows there are no items that could be shortened, so an empty or missing model gives
    // no faults.
    if (pView->model() == nullptr || pView->model()->rowCount() == 0)
        return faults;
    // Stays null for views that are neither tree nor table, such as lists; they have no column
    // header to measure.
    const QHeaderView* pHeader = nullptr;
    if (const auto* pTree = qobject_cast<const QTreeView*>(pView))
        pHeader = pTree->header();
    else if (const auto* pTable = qobject_cast<const QTableView*>(pView))
        pHeader = pTable->horizontalHeader();
    if (pHeader == nullptr)
        return faults;
    // A column that scrolls into view is no fault; one that a stretched or
    // fixed section keeps narrower than its items, with the view unable
    // to scroll to the rest, shows them shortened.
    const QScrollBar* pScroll = pView->horizontalScrollBar();
    // A maximum above 0 means the view has something to scroll to, and that excuses its columns as
    // a whole.
    const bool bScrolls = pScroll != nullptr && pScroll->maximum() > 0;
    // The index is the logical section, which size, hidden state and header text share, so columns
    // the user has moved still match up.
    for (int c = 0; c < pHeader->count(); ++c)
    {
        if (pHeader->isSectionHidden(c))
            continue;
        // The header label counts as well as the items: items needing 60 and a label needing 82
        // make 82. One pixel of shortage is tolerated, so a section of 81 passes and one of 80
        // does not.
        const int iNeed = std::max(const_cast<QAbstractItemView*>(pView)->sizeHintForColumn(c),
                                   pHeader->sectionSizeHint(c));
        const int iRoom = pHeader->sectionSize(c);
        if (iNeed > iRoom + 1 && !bScrolls)
            faults << QStringLiteral("%1 column \"%2\" needs %3 px wide and gets %4")
                          .arg(describe(pView))
                          .arg(pView->model()->headerData(c, Qt::Horizontal).toString())
                          .arg(iNeed)
                          .arg(iRoom);
    }
    return faults;
}

QStringList shortenedColumns(const QWidget* pRoot)
{
    QStringList faults;
    // A view passed as the root is not examined itself; shortenedColumnsOf takes it directly.
    forEachVisible(pRoot, [&faults](const QWidget* w) {
        if (const auto* pView = qobject_cast<const QAbstractItemView*>(w))
            faults += shortenedColumnsOf(pView);
    });
    return faults;
}

QStringList layoutFaults(const QWidget* pRoot, const OverlapAllowed& allowed)
{
    return overlappingControls(pRoot, allowed) + clippedTexts(pRoot) + squeezedControls(pRoot) +
           shortenedColumns(pRoot);
}

QStringList layoutFaultsAt(QWidget* pTop, int iWidth, int iHeight, const OverlapAllowed& allowed)
{
    pTop->resize(iWidth, iHeight);
    pTop->show();
    // Returned as a fault because the checks skip hidden widgets: on a page that never appeared
    // they would find nothing, and the empty list would read as a pass.
    if (!QTest::qWaitForWindowExposed(pTop))
        return {QStringLiteral("the widget was never shown")};
    // Resizing and showing can leave layout requests in the event queue; measuring before they are
    // handled would see old geometry.
    QApplication::processEvents();
    return layoutFaults(pTop, allowed);
}
