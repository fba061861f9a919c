// One layout check over the whole main window with every family on: every
// tab and sub-tab is shown in turn at 1100 x 700 and at 1600 x 1000, and what
// a person would see as broken becomes a finding (tab path, kind, widget):
//  - "layout-warning": Qt warned about a layout while the window was built or
//    a page was shown;
//  - "window-grows": the page needs a larger window than the size asked for;
//  - "below-minimum": a visible widget is smaller than its minimum size,
//    also one placed by hand (no layout of its parent manages it, e.g. a box
//    on a block diagram) into a room of no width or height, which leaves
//    nothing of it to see;
//  - "text-cut": the text of a label, button, check box, radio button or
//    group title needs more room than the widget gives it (not counted when
//    the widget shortens it on purpose and shows it in full as tool tip;
//    word-wrapped labels by the height they need at their width);
//  - "column-cut": a list or table shows the items of a column shortened
//    (the column is narrower than they are and the view does not scroll);
//  - "overlap": two sibling controls, or two elements of a block diagram
//    (blocks, "On" boxes, label texts, summation nodes, boxes placed on it),
//    lie on each other;
//  - "crosses-block": a signal line of a block diagram runs through a block
//    or a placed box it does not end in;
//  - "outside-page": an element of a block diagram lies partly outside the
//    diagram;
//  - "scrolls": a block diagram, or a tab page (whose controls scroll when
//    the tab tree gives it less room than they need), does not fit the
//    larger window.
// The window is shown at both sizes (the smaller is raised to the window's
// minimum) with the visualization area pushed aside, so that the tab tree
// gets all the height the window allows it.
// Known faults are listed in layout_check/allowed.txt; the test fails on a
// finding that is not listed and on a listed one that is no longer found.
// A picture of every tab without sub-tabs (the tab tree with its page) goes
// to the review folder's "layout_check" folder.

#include "app/window/gui_pc.h"

#include "app/layout/gui_layout_settings.h"
#include "app/main/gui_main.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "connections/manager/connections.h"
#include "core_fixture.h"
#include "layout_checks.h"
#include "ini/ini_registry.h"
#include "io/io_manager.h"
#include "test_support_gui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextStream>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Finding
{
    QString path;
    QString kind;
    QString widget;

    bool operator<(const Finding& o) const
    {
        return std::tie(path, kind, widget) < std::tie(o.path, o.kind, o.widget);
    }
    QString line() const { return path + " | " + kind + " | " + widget; }
};

const QString kSeparator = QStringLiteral(" | ");

// Pictures drawn by the walk wait here for the pool's workers, one task per
// picture.  They are handed over under this lock of ours, not inside the
// task (whose capture the pool's own locks alone would hand over).
std::mutex g_pictureMutex;
std::deque<std::pair<QImage, QString>> g_pictures;

void writeOnePicture()
{
    std::pair<QImage, QString> picture;
    {
        std::lock_guard<std::mutex> lock(g_pictureMutex);
        picture = std::move(g_pictures.front());
        g_pictures.pop_front();
    }
    picture.first.save(picture.second, "PNG", 80);
}

QString oneLine(QString s)
{
    s.replace('\n', QStringLiteral("\\n"));
    return s;
}

QString textOf(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return QString();
}

// Class, object name and text of the widget, and for a widget without a text
// the nearest enclosing widget with one.
QString describe(const QWidget* w)
{
    QString d = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        d += " #" + w->objectName();
    const QString text = textOf(w);
    if (!text.isEmpty())
        return d + " \"" + oneLine(text) + "\"";
    for (const QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget())
    {
        const QString outer = textOf(p);
        if (!outer.isEmpty())
            return d + " in \"" + oneLine(outer) + "\"";
    }
    return d;
}

bool isOverviewElement(const QWidget* w)
{
    return dynamic_cast<const TovixGuiCommonOverviewPushButton*>(w) != nullptr ||
           dynamic_cast<const TovixGuiCommonOverviewCheckBox*>(w) != nullptr ||
           dynamic_cast<const TovixGuiCommonOverviewLabel*>(w) != nullptr ||
           dynamic_cast<const Connector*>(w) != nullptr || dynamic_cast<const Splitter*>(w) != nullptr ||
           dynamic_cast<const Adder*>(w) != nullptr;
}

// Parts Qt makes inside its own widgets (viewports, line edits of spin
// boxes, tab bars, scroll bars) are judged with their widget.
bool isQtInternal(const QWidget* w)
{
    return w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QScrollBar*>(w) != nullptr;
}

// What a person operates or reads: these must not lie on each other.
bool isControl(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty() || (!l->pixmap(Qt::ReturnByValue).isNull());
    if (qobject_cast<const QAbstractSlider*>(w))
        return qobject_cast<const QScrollBar*>(w) == nullptr;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabWidget*>(w);
}

bool overlaps(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.width() > 1 && i.height() > 1;
}

// Size of a text as Qt draws it in a label or button: its widest line and
// its lines' spacing.
QSize textSize(const QFont& font, QString text, bool bMnemonic)
{
    if (bMnemonic)
        text.replace(QRegularExpression("&(.)"), "\\1");
    const QFontMetrics metrics(font);
    const QStringList lines = text.split('\n');
    int iWidth = 0;
    for (const QString& line : lines)
        iWidth = qMax(iWidth, metrics.horizontalAdvance(line));
    return QSize(iWidth, metrics.height() + int(lines.size() - 1) * metrics.lineSpacing());
}

// A text shortened to nothing but ellipses tells nothing, tool tip or not.
bool onlyEllipses(const QString& text)
{
    // (A label of blanks that holds a row's height is no shortened text.)
    return text.contains(QChar(0x2026)) && QString(text).remove(QChar(0x2026)).trimmed().isEmpty();
}

// A widget that shortens its text on purpose shows it in full as tool tip
// (a widget that draws the text itself may hold it in full).
bool fullTextIsToolTip(const QWidget* w, const QString& text)
{
    const QString tip = w->toolTip();
    return !tip.isEmpty() && (tip == text || tip.simplified() == QString(text).remove('&').simplified() ||
                              text.contains(QChar(0x2026)));
}

// True when the widget's text needs more room than it gets.
bool textIsCut(const QWidget* w)
{
    const int kSlack = 1;
    if (const auto* l = qobject_cast<const QLabel*>(w))
    {
        if (l->text().isEmpty() || (!l->pixmap(Qt::ReturnByValue).isNull()))
            return false;
        const int m = l->margin();
        const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
        if (l->wordWrap())
            return l->heightForWidth(l->width()) > l->height() + kSlack;
        QSize need;
        const bool bRich = l->textFormat() == Qt::RichText ||
                           (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (bRich)
        {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(l->text());
            need = QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
        }
        else
        {
            need = textSize(l->font(), l->text(), l->buddy() != nullptr);
        }
        return need.width() > room.width() + kSlack || need.height() > room.height() + kSlack;
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
    {
        if (b->text().isEmpty())
            return false;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QStyle::SubElement room;
        if (qobject_cast<const QPushButton*>(b))
            room = QStyle::SE_PushButtonContents;
        else if (qobject_cast<const QCheckBox*>(b))
            room = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(b))
            room = QStyle::SE_RadioButtonContents;
        else
            return false;
        QRect r = b->style()->subElementRect(room, &opt, b);
        QSize need = textSize(b->font(), b->text(), true);
        // A block's lines may fill the whole button, down to the baseline of
        // the last one.
        if (room == QStyle::SE_PushButtonContents)
        {
            const QFontMetrics metrics(b->font());
            need.setHeight(need.height() - metrics.height() + metrics.ascent());
            r.setTop(0);
            r.setBottom(b->height() - 1);
        }
        if (!b->icon().isNull())
            need.rwidth() += b->iconSize().width() + 4;
        return need.width() > r.width() + kSlack || need.height() > r.height() + kSlack;
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
    {
        if (g->title().isEmpty())
            return false;
        const QRect r = groupTitleRect(g);
        return r.left() < 0 || r.right() > g->width() - 1 + kSlack;
    }
    return false;
}

// The size below which a layout would not squeeze the widget.
QSize minimumOf(const QWidget* w)
{
    const QSize hint = w->minimumSizeHint();
    const QSize set = w->minimumSize();
    const QSizePolicy policy = w->sizePolicy();
    const int mw = set.width() > 0 ? set.width()
                   : policy.horizontalPolicy() == QSizePolicy::Ignored ? 0
                                                                        : qMax(0, hint.width());
    const int mh = set.height() > 0 ? set.height()
                   : policy.verticalPolicy() == QSizePolicy::Ignored ? 0
                                                                      : qMax(0, hint.height());
    return QSize(mw, mh);
}

// Where the text of a block-diagram label is drawn, in its parent.
QRect drawnText(const QLabel* l)
{
    const QSize need = textSize(l->font(), l->text(), false);
    // Lines of text of two labels stacked closely share their leading.
    const int leading = 2;
    return QStyle::alignedRect(l->layoutDirection(), QFlag(int(l->alignment())), need, l->geometry())
        .intersected(l->geometry())
        .adjusted(0, leading, 0, -leading);
}

// Where a check box is drawn: its indicator and text, not its whole box.
QRect drawnBox(const QWidget* b)
{
    QRect r = b->geometry();
    r.setWidth(qMin(r.width(), b->sizeHint().width()));
    return r;
}

class LayoutCheck
{
public:
    // Pictures go to the review folder when bPictures is set.
    LayoutCheck(const QString& qSize, bool bPictures) : m_qSize(qSize), m_bPictures(bPictures) {}

    void add(const QString& path, const QString& kind, const QString& widget)
    {
        findings.insert({m_qSize + ":" + path, kind, widget});
    }

    // Checks the widgets of the area, then shows every page of every tab
    // widget in it in turn and checks that.
    void walk(QWidget* window, const QSize& size, QWidget* area, const QString& path)
    {
        m_currentPath = path;
        std::vector<QTabWidget*> tabWidgets;
        visit(area, path, false, tabWidgets);
        for (QTabWidget* tw : tabWidgets)
        {
            const int iCurrent = tw->currentIndex();
            for (int i = 0; i < tw->count(); ++i)
            {
                if (!tw->isTabEnabled(i))
                    continue;
                tw->setCurrentIndex(i);
                window->resize(size);
                settle();
                const QString sub = path + "/" + oneLine(tw->tabText(i)).remove('&');
                if (window->size() != size)
                    add(sub, "window-grows",
                        QString("needs %1 x %2").arg(window->width()).arg(window->height()));
                if (!holdsVisibleTabs(tw->widget(i)))
                    savePicture(outermostTabWidget(tw), sub);
                m_shown.insert(tw->widget(i));
                walk(window, size, tw->widget(i), sub);
            }
            tw->setCurrentIndex(iCurrent);
            settle();
        }
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
        {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Pages that a block of a diagram opens but the walk did not show.
    void checkBlockPagesShown()
    {
        for (const auto& target : m_targets)
            if (m_shown.count(target.first) == 0)
                add(target.second.first, "page-not-shown", describe(target.second.second));
    }

    std::set<Finding> findings;
    QString currentPath() const { return m_qSize + ":" + m_currentPath; }

    // A page whose picture is the one of its current sub-tab.
    static bool holdsVisibleTabs(const QWidget* page)
    {
        for (const QTabWidget* tw : page->findChildren<QTabWidget*>())
            if (tw->isVisible())
                return true;
        return false;
    }

    static QWidget* outermostTabWidget(QWidget* w)
    {
        QWidget* outer = w;
        for (QWidget* p = w; p != nullptr; p = p->parentWidget())
            if (qobject_cast<QTabWidget*>(p) != nullptr)
                outer = p;
        return outer;
    }

    // A picture of the widget (the tab tree a page is part of).
    void savePicture(QWidget* tree, const QString& path)
    {
        QString name = m_qSize + "_" + path;
        name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
        const QString file = m_bPictures ? reviewPicture("layout_check/" + name.left(160) + ".png") : QString();
        if (file.isEmpty())
            return;
        QDir().mkpath(QFileInfo(file).path());
        // Drawn here, written by a worker while the walk goes on.
        const QImage image = tree->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            std::lock_guard<std::mutex> lock(g_pictureMutex);
            g_pictures.emplace_back(image, file);
        }
        QThreadPool::globalInstance()->start(&writeOnePicture);
    }

private:
    // A widget smaller than its minimum squeezes what it holds: only the
    // outermost squeezed widget of a chain is a finding of its own.
    void visit(QWidget* w, const QString& path, bool bParentSqueezed, std::vector<QTabWidget*>& tabWidgets)
    {
        const bool bSqueezed = bParentSqueezed || (!isQtInternal(w) && isBelowMinimum(w));
        checkWidget(w, path, bParentSqueezed);
        if (auto* tw = qobject_cast<QTabWidget*>(w))
        {
            tabWidgets.push_back(tw);
            return;
        }
        // A list or table showing a column's items shortened.
        if (auto* pView = qobject_cast<QAbstractItemView*>(w))
            for (const QString& fault : shortenedColumnsOf(pView))
                add(path, "column-cut", oneLine(fault));
        // Item views place their header and viewport themselves, as spin
        // boxes and lists their parts.
        if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractItemView*>(w) || w->inherits("QwtPlot") || w->inherits("QwtScaleWidget"))
            return;
        checkSiblings(w, path);
        if (auto* page = dynamic_cast<TabAlgoStructureCommonOverviewGui*>(w))
            checkOverview(page, path);
        if (auto* scroller = qobject_cast<QScrollArea*>(w))
            if (scroller->objectName() == QLatin1String("tovix_page_scroll"))
                checkPageScroller(scroller, path);
        for (QObject* o : w->children())
        {
            auto* child = qobject_cast<QWidget*>(o);
            if (child == nullptr || child->isWindow() || !child->isVisible())
                continue;
            if (!child->size().isEmpty())
                visit(child, path, bSqueezed, tabWidgets);
            else if (!bSqueezed && isPlacedByHand(child) && !isQtInternal(child) && isBelowMinimum(child))
                add(path, "below-minimum", belowMinimum(child));
        }
    }

    // A widget no layout of its parent manages; a splitter's panes are
    // collapsed on purpose.
    static bool isPlacedByHand(const QWidget* w)
    {
        const QWidget* parent = w->parentWidget();
        if (parent == nullptr || qobject_cast<const QSplitter*>(parent) != nullptr)
            return false;
        return parent->layout() == nullptr || parent->layout()->indexOf(const_cast<QWidget*>(w)) < 0;
    }

    static QString belowMinimum(const QWidget* w)
    {
        const QSize minimum = minimumOf(w);
        return describe(w) + QString(" %1 x %2 < %3 x %4")
                                 .arg(w->width())
                                 .arg(w->height())
                                 .arg(minimum.width())
                                 .arg(minimum.height());
    }

    // A tab widget is as large as the largest of its pages needs; each page
    // is judged by itself when it is shown.
    static bool isBelowMinimum(const QWidget* w)
    {
        if (w == nullptr || w->isWindow() || isOverviewElement(w) || qobject_cast<const QTabWidget*>(w) != nullptr)
            return false;
        const QSize minimum = minimumOf(w);
        return w->width() < minimum.width() || w->height() < minimum.height();
    }

    void checkWidget(QWidget* w, const QString& path, bool bParentSqueezed)
    {
        if (isQtInternal(w) || w->isWindow() || isOverviewElement(w))
            return;
        if (!bParentSqueezed && isBelowMinimum(w))
        {
            add(path, "below-minimum", belowMinimum(w));
            return;  // its text is cut with it
        }
        checkText(w, path);
    }

    void checkText(QWidget* w, const QString& path)
    {
        const QString text = textOf(w);
        if (onlyEllipses(text) || (textIsCut(w) && !fullTextIsToolTip(w, text)))
            add(path, "text-cut", describe(w));
    }

    // Pairs of visible controls among the children of w (block-diagram
    // elements are judged by checkOverview).
    void checkSiblings(QWidget* w, const QString& path)
    {
        std::vector<QWidget*> controls;
        std::vector<Connector*> lines;
        std::vector<QWidget*> blocks;
        for (QObject* o : w->children())
        {
            auto* c = qobject_cast<QWidget*>(o);
            if (c == nullptr || c->isWindow() || !c->isVisible() || c->size().isEmpty() || isQtInternal(c))
                continue;
            if (auto* line = dynamic_cast<Connector*>(c))
                lines.push_back(line);
            else if (dynamic_cast<TovixGuiCommonOverviewPushButton*>(c) != nullptr ||
                     qobject_cast<QPushButton*>(c) != nullptr || holdsControls(c))
                blocks.push_back(c);
            if (isControl(c) && !isOverviewElement(c))
                controls.push_back(c);
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (overlaps(controls[i]->geometry(), controls[j]->geometry()) &&
                    !isCaptionOn(controls[i], controls[j]) && !isCaptionOn(controls[j], controls[i]))
                    add(path, "overlap", describe(controls[i]) + " / " + describe(controls[j]));
        checkCrossings(lines, blocks, path);
    }

    // A label put on a dial or slider (its value) on purpose.
    static bool isCaptionOn(const QWidget* label, const QWidget* control)
    {
        return qobject_cast<const QLabel*>(label) != nullptr &&
               qobject_cast<const QAbstractSlider*>(control) != nullptr &&
               control->geometry().contains(label->geometry());
    }

    // A widget on a diagram that holds controls of its own (a box of
    // switches); an empty frame is drawn behind the blocks on purpose.
    static bool holdsControls(const QWidget* w)
    {
        for (QObject* o : w->children())
        {
            auto* c = qobject_cast<QWidget*>(o);
            if (c != nullptr && !c->isWindow() && isControl(c))
                return true;
        }
        return false;
    }

    void checkCrossings(const std::vector<Connector*>& lines, const std::vector<QWidget*>& blocks,
                        const QString& path)
    {
        for (const Connector* line : lines)
        {
            const QRect g = line->geometry();
            const QObjectList& stack = line->parentWidget()->children();
            for (const QWidget* block : blocks)
            {
                // A block drawn over the line hides it: the line runs into
                // the block and out of it again.
                if (stack.indexOf(const_cast<QWidget*>(block)) > stack.indexOf(const_cast<Connector*>(line)))
                    continue;
                const QRect inner = block->geometry().adjusted(2, 2, -2, -2);
                bool bThrough;
                if (line->orientation() == 1)
                {
                    const int x = g.x() + g.width() / 2;
                    bThrough = x > inner.left() && x < inner.right() && g.top() < inner.top() &&
                               g.y() + g.height() > inner.bottom();
                }
                else
                {
                    const int y = g.y() + g.height() / 2;
                    bThrough = y > inner.top() && y < inner.bottom() && g.left() < inner.left() &&
                               g.x() + g.width() > inner.right();
                }
                if (bThrough)
                    add(path, "crosses-block",
                        QString("line at %1,%2 %3 x %4 / ")
                                .arg(g.x())
                                .arg(g.y())
                                .arg(g.width())
                                .arg(g.height()) +
                            describe(block));
            }
        }
    }

    // A page that scrolls at the smaller size is what its user expects; at
    // the larger size it is a page too large for the window.
    void checkPageScroller(const QScrollArea* scroller, const QString& path)
    {
        if (m_qSize.startsWith("1200") || scroller->widget() == nullptr)
            return;
        if (scroller->horizontalScrollBar()->maximum() > 0 || scroller->verticalScrollBar()->maximum() > 0)
        {
            const QSize need = minimumOf(scroller->widget());
            add(path, "scrolls",
                QString("page %1 x %2 < %3 x %4 in ")
                        .arg(scroller->viewport()->width())
                        .arg(scroller->viewport()->height())
                        .arg(need.width())
                        .arg(need.height()) +
                    describe(scroller->parentWidget()));
        }
    }

    void checkOverview(TabAlgoStructureCommonOverviewGui* page, const QString& path)
    {
        struct Element
        {
            const QWidget* w;
            QRect r;
        };
        std::vector<Element> elements;
        for (const TovixGuiCommonOverviewPushButton* b : page->pushButtons())
            if (b->isVisible())
            {
                elements.push_back({b, b->geometry()});
                if (b->isEnabled() && b->pTargetPage != nullptr)
                    m_targets.insert({b->pTargetPage, {path, b}});
            }
        for (const TovixGuiCommonOverviewCheckBox* b : page->checkBoxes())
            if (b->isVisible())
                elements.push_back({b, drawnBox(b)});
        for (const TovixGuiCommonOverviewLabel* l : page->labels())
            if (l->isVisible() && !l->text().isEmpty())
                elements.push_back({l, drawnText(l)});
        for (const TovixGuiCommonOverviewAdder* a : page->adders())
            if (a->isVisible())
                elements.push_back({a, a->geometry()});
        for (const TovixGuiCommonOverviewWidget* p : page->placedWidgets())
            if (p->pWidget->isVisible() && holdsControls(p->pWidget))
                elements.push_back({p->pWidget, p->pWidget->geometry()});
        if (const QWidget* side = page->sideWidget())
            if (side->isVisible() && holdsControls(side))
                elements.push_back({side, side->geometry()});
        for (const Element& e : elements)
            if (isOverviewElement(e.w))
                checkText(const_cast<QWidget*>(e.w), path);
        const QRect canvas = page->canvas()->rect();
        for (size_t i = 0; i < elements.size(); ++i)
        {
            if (!canvas.contains(elements[i].r))
                add(path, "outside-page", describe(elements[i].w));
            for (size_t j = i + 1; j < elements.size(); ++j)
                if (overlaps(elements[i].r, elements[j].r))
                    add(path, "overlap", describe(elements[i].w) + " / " + describe(elements[j].w));
        }
        if (!m_qSize.startsWith("1200") && page->isScrolling())
            add(path, "scrolls", "block diagram " + QString::number(page->columns()) + " x " +
                                     QString::number(page->rows()));
    }

    QString m_qSize;
    bool m_bPictures;
    QString m_currentPath;
    std::set<const QWidget*> m_shown;
    std::map<const QWidget*, std::pair<QString, const QWidget*>> m_targets;
};

LayoutCheck* g_check = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void collectLayoutWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_check != nullptr && type == QtWarningMsg && message.contains("layout", Qt::CaseInsensitive))
        g_check->findings.insert({g_check->currentPath(), "layout-warning", oneLine(message)});
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

std::string fileText(const QString& name)
{
    QFile file(QString(TOVIX_SOURCE_DIR) + "/tests/app/window/layout_check/" + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// The allowed findings: "path | kind | widget | reason" lines; "#" starts a
// comment line.
std::set<Finding> allowedFindings()
{
    std::set<Finding> allowed;
    const QStringList lines = QString::fromStdString(fileText("allowed.txt")).split('\n');
    for (const QString& line : lines)
    {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split(kSeparator);
        if (fields.size() >= 3)
            allowed.insert({fields[0], fields[1], fields[2]});
        else
            ADD_FAILURE() << "allowed.txt: not \"path | kind | widget | reason\": " << line.toStdString();
    }
    return allowed;
}

} // namespace

// The main window with every family on, walked at both sizes.
TEST(LayoutCheck, EveryTabAtBothSizesHasOnlyTheListedFaults)
{
    TovixAlgCoreSetGuiRequestReceiver(queueSystemRequest);
    std::unique_ptr<TestCore> core(new TestCore);
    ASSERT_TRUE(core->start({{"parameters.ini", fileText("parameters.ini")},
                             {"speechenh.ini", fileText("speechenh.ini")},
                             {"speechenh_icc.ini", fileText("speechenh_icc.ini")},
                             {"speechenh_breathmask.ini", fileText("speechenh_breathmask.ini")},
                             {"speechenh_pas.ini", fileText("speechenh_pas.ini")},
                             {"syssim.ini", fileText("syssim.ini")},
                             {"syssim_medical.ini", fileText("syssim_medical.ini")},
                             {"syssim_medical_sensim.ini", fileText("syssim_medical_sensim.ini")},
                             {"syssim_medical_mesim.ini", fileText("syssim_medical_mesim.ini")},
                             {"syssim_medical_mesim_deltae.ini", fileText("syssim_medical_mesim_deltae.ini")},
                             {"syssim_medical_mesim_deltae_res.ini", fileText("syssim_medical_mesim_deltae_res.ini")},
                             {"syssim_medical_mesim_deltae_mres.ini", fileText("syssim_medical_mesim_deltae_mres.ini")},
                             {"syssim_medical_mesim_deltae_lp.ini", fileText("syssim_medical_mesim_deltae_lp.ini")},
                             {"syssim_medical_mesim_deltae_amp.ini", fileText("syssim_medical_mesim_deltae_amp.ini")},
                             {"syssim_medical_mesim_mfc.ini", fileText("syssim_medical_mesim_mfc.ini")},
                             {"medsigpro.ini", fileText("medsigpro.ini")},
                             {"medsigpro_mesigpro.ini", fileText("medsigpro_mesigpro.ini")},
                             {"parksigpro.ini", fileText("parksigpro.ini")},
                             {"medsigpro_neuro.ini", fileText("medsigpro_neuro.ini")},
                             {"neuro_nerve_analysis.ini", fileText("neuro_nerve_analysis.ini")},
                             {"neuro_tremor_analysis.ini", fileText("neuro_tremor_analysis.ini")},
                             {"opm_enhancement.ini", fileText("opm_enhancement.ini")},
                             {"localization.ini", fileText("localization.ini")},
                             {"arraygeometry.ini", fileText("arraygeometry.ini")},
                             {"uwsigpro.ini", fileText("uwsigpro.ini")},
                             {"pelmaron.ini", fileText("pelmaron.ini")},
                             {"sonar.ini", fileText("sonar.ini")},
                             {"sonar_processing_underwatercommunication.ini",
                              fileText("sonar_processing_underwatercommunication.ini")},
                             {"sonar_processing_underwater_data_comm.ini",
                              fileText("sonar_processing_underwater_data_comm.ini")},
                             {"sonar_processing_underwatertelephony.ini",
                              fileText("sonar_processing_underwatertelephony.ini")},
                             {"sonar_processing_mad_telephony.ini", fileText("sonar_processing_mad_telephony.ini")},
                             {"gui.ini", fileText("gui.ini")},
                             {"connections.ini", fileText("connections.ini")},
                             {"exo.ini", fileText("exo.ini")},
                             {"ambsim.ini", fileText("ambsim.ini")},
                             {"syseval.ini", fileText("syseval.ini")},
                             {"syseval_spchcomsys.ini", fileText("syseval_spchcomsys.ini")}}));
    // The connections tab with its overview and the UDP/IP audio page (its
    // stream not started).
    std::unique_ptr<TovixConnections> connections(
        new TovixConnections(core->psRoot, core->psRootProfiler, core->core.get(), 64, 16000.0f));
    std::unique_ptr<IOManager> io(
        new IOManager(core->psRoot, core->psRootProfiler, core->core.get(), connections.get(), false));
    installPcMainWindow();  // the window's own tab constructors
    TovixGuiMain::setMainWindowFactory([&io](TovixGuiMain* controller) -> QWidget* {
        TovixGuiPc* pWindow = new TovixGuiPc(controller, controller->settings());
        pWindow->setIoManagerFallback(io.get());
        // As the program's window: the walk builds each family's tabs as it
        // shows them.
        pWindow->setFamilyTabsBuiltWhenShown(true);
        pWindow->buildMainWindow();
        return pWindow;
    });

    std::set<Finding> findings;
    LayoutCheck build("build", true);
    g_check = &build;
    g_previousHandler = qInstallMessageHandler(collectLayoutWarnings);
    std::unique_ptr<TovixGuiMain> gui(new TovixGuiMain(nullptr, true));
    gui->setSystemRequestHandler([](const QString&) {});
    gui->requestState(3, true, core->core.get());
    auto* window = qobject_cast<TovixGuiPc*>(gui->mainWindow());
    if (window != nullptr)
    {
        window->showNormal();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // The window's own minimum (1200 x 800) raises the smaller size.
        for (QSize size : {QSize(1100, 700), QSize(1600, 1000)})
        {
            window->resize(size);
            window->verticalSplitter()->setSizes({size.height(), 0});
            LayoutCheck::settle();
            size = window->size();
            LayoutCheck check(QString("%1x%2").arg(size.width()).arg(size.height()), true);
            g_check = &check;
            check.savePicture(window, "window");
            check.walk(window, size, window, "");
            check.checkBlockPagesShown();
            findings.insert(check.findings.begin(), check.findings.end());
        }
    }
    g_check = nullptr;
    QThreadPool::globalInstance()->waitForDone();
    {
        // Every picture was taken by a worker; the lock orders the workers'
        // last use of the queue before its end with the program.
        std::lock_guard<std::mutex> lock(g_pictureMutex);
        EXPECT_TRUE(g_pictures.empty());
    }
    findings.insert(build.findings.begin(), build.findings.end());
    qInstallMessageHandler(g_previousHandler);

    gui.reset();
    TovixGuiMain::setMainWindowFactory(nullptr);
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
    io.reset();
    connections.reset();
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_CONNECTIONS, nullptr);
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_EXO, nullptr);
    deinitFlagContainer();
    freeIniFileList();
    core.reset();
    tovixGuiLayout.setDefaults();
    ASSERT_NE(window, nullptr);

    // Everything found, for whoever mends a fault.
    const QString all = reviewPicture("layout_check/findings.txt");
    if (!all.isEmpty())
    {
        QFile file(all);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        {
            QTextStream out(&file);
            for (const Finding& f : findings)
                out << f.line() << "\n";
        }
    }
    const std::set<Finding> allowed = allowedFindings();
    QStringList fresh, stale;
    for (const Finding& f : findings)
        if (allowed.count(f) == 0)
            fresh << f.line() + " | ?";
    for (const Finding& f : allowed)
        if (findings.count(f) == 0)
            stale << f.line();
    EXPECT_TRUE(fresh.isEmpty()) << "Layout faults not in layout_check/allowed.txt:\n"
                                 << fresh.join('\n').toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "Lines of layout_check/allowed.txt no longer found (mended? remove them):\n"
                                 << stale.join('\n').toStdString();
}

namespace {

// Overview page of a small test: the page, and the widgets it places.
struct SmallDiagram
{
    std::unique_ptr<QTabWidget> tabs{new QTabWidget};
    TabAlgoStructureCommonOverviewGui* page = nullptr;

    SmallDiagram()
    {
        page = new TabAlgoStructureCommonOverviewGui(3, 2, tabs.get(), QString(), nullptr, nullptr);
        tabs->addTab(page, "Main");
    }
};

} // namespace

// Each kind of fault on a small page of its own, and look-alikes that are
// none: the kinds the check finds on it.
TEST(LayoutCheck, FindsEachKindOfFaultAndOnlyThose)
{
    using Build = std::function<QWidget*()>;
    const QString kLong = "A text far wider than the room it gets";
    struct Case
    {
        const char* name;
        Build build;
        std::set<std::string> kinds;
    };
    const Case cases[] = {
        {"label narrower than its text", [&] {
             auto* w = new QWidget;
             auto* l = new QLabel(kLong, w);
             l->setMinimumSize(40, 10);
             l->setGeometry(0, 0, 40, 30);
             return w;
         }, {"text-cut"}},
        {"label shortened on purpose, full text as tool tip", [&] {
             auto* w = new QWidget;
             auto* l = new QLabel(QString("A text") + QChar(0x2026), w);
             l->setToolTip(kLong);
             l->setMinimumSize(40, 10);
             l->setGeometry(0, 0, 100, 30);
             return w;
         }, {}},
        {"text shortened to an ellipsis, full text as tool tip", [&] {
             auto* w = new QWidget;
             auto* l = new QLabel(QString(QChar(0x2026)), w);
             l->setToolTip(kLong);
             l->setGeometry(0, 0, 100, 30);
             return w;
         }, {"text-cut"}},
        {"blank label holding a row", [&] {
             auto* w = new QWidget;
             (new QLabel("   ", w))->setGeometry(0, 0, 100, 30);
             return w;
         }, {}},
        {"word-wrapped label high enough", [&] {
             auto* w = new QWidget;
             auto* l = new QLabel(kLong, w);
             l->setWordWrap(true);
             l->setMinimumSize(40, 10);
             l->setGeometry(0, 0, 120, 200);
             return w;
         }, {}},
        {"word-wrapped label too low", [&] {
             auto* w = new QWidget;
             auto* l = new QLabel(kLong, w);
             l->setWordWrap(true);
             l->setMinimumSize(40, 10);
             l->setGeometry(0, 0, 120, 20);
             return w;
         }, {"text-cut"}},
        {"layout squeezed below its minimum", [&] {
             auto* w = new QWidget;
             auto* box = new QGroupBox("Box", w);
             auto* column = new QVBoxLayout(box);
             for (int i = 0; i < 6; ++i)
                 column->addWidget(new QPushButton(QString("Button %1").arg(i)));
             box->setGeometry(0, 0, 200, 60);
             return w;
         }, {"below-minimum"}},
        {"box of switches placed by hand into a room of no height", [&] {
             auto* w = new QWidget;
             auto* box = new QGroupBox("Box", w);
             auto* column = new QVBoxLayout(box);
             for (int i = 0; i < 4; ++i)
                 column->addWidget(new QCheckBox(QString("Switch %1").arg(i)));
             box->setGeometry(0, 40, 300, 0);
             return w;
         }, {"below-minimum"}},
        {"radio button text cut", [&] {
             auto* w = new QWidget;
             auto* b = new QRadioButton(kLong, w);
             b->setMinimumSize(10, 10);
             b->setGeometry(0, 0, 80, 30);
             return w;
         }, {"text-cut"}},
        {"group title cut", [&] {
             auto* w = new QWidget;
             auto* g = new QGroupBox(kLong, w);
             g->setMinimumSize(10, 10);
             g->setGeometry(0, 0, 80, 60);
             return w;
         }, {"text-cut"}},
        {"two buttons on each other", [&] {
             auto* w = new QWidget;
             (new QPushButton("One", w))->setGeometry(0, 0, 120, 40);
             (new QPushButton("Two", w))->setGeometry(60, 20, 120, 40);
             return w;
         }, {"overlap"}},
        {"value label on a dial", [&] {
             auto* w = new QWidget;
             (new QDial(w))->setGeometry(0, 0, 100, 100);
             (new QLabel("0 dB", w))->setGeometry(25, 35, 50, 30);
             return w;
         }, {}},
        {"second layout refused", [&] {
             auto* w = new QWidget;
             new QVBoxLayout(w);
             // Qt refuses the second layout and leaves it without a parent:
             // it goes when the widget goes.
             auto* refused = new QHBoxLayout(w);
             QObject::connect(w, &QObject::destroyed, [refused] { delete refused; });
             return w;
         }, {"layout-warning"}},
        {"page of a tab widget without room", [&] {
             auto* w = new QWidget;
             auto* tabs = new QTabWidget(w);
             auto* page = new QWidget;
             auto* column = new QVBoxLayout(page);
             for (int i = 0; i < 6; ++i)
                 column->addWidget(new QPushButton(QString("Button %1").arg(i)));
             tabs->addTab(page, "Page");
             tabs->setGeometry(0, 0, 100, 30);
             return w;
         }, {"below-minimum"}},
        {"tab page larger than its tab: it scrolls", [&] {
             auto* w = new QWidget;
             auto* holder = new TovixWidget(w, nullptr, QString());
             auto* tabs = new TovixTabWidget(holder);
             auto* page = new QWidget;
             auto* column = new QVBoxLayout(page);
             for (int i = 0; i < 6; ++i)
                 column->addWidget(new QPushButton(QString("Button %1").arg(i)));
             tabs->addTab(page, "Page");
             holder->setGeometry(0, 0, 300, 120);
             return w;
         }, {"scrolls"}},
        {"diagram: blocks on each other, a line through a box of switches", [&] {
             auto* d = new SmallDiagram;
             d->page->addPushButton(d->page, "A", "A", true, nullptr, 0, 0, 0, 0, 1, 1);
             d->page->addPushButton(d->page, "B", "B", true, nullptr, 0, 0, 30, 10, 1, 1);
             auto* box = new QGroupBox("Switches");
             auto* column = new QVBoxLayout(box);
             column->addWidget(new QCheckBox("S"));
             d->page->addWidget(box, 2, 0, 0, 0, 5, 3, 0, 0, 0, 0, 0, 0);
             d->page->addConnector(0, 6, 1, 0.5, 0, 0, 6, 0.5, 0, 0, true);
             d->page->updateConnectorGeometry();
             d->page->updateConnectorJunctions();
             QWidget* w = d->tabs.release();
             delete d;
             return w;
         }, {"overlap", "crosses-block"}},
        {"diagram: a line running under a block into the next one", [&] {
             auto* d = new SmallDiagram;
             d->page->addPushButton(d->page, "A", "A", true, nullptr, 2, 0, 0, 0, 1, 1);
             d->page->addPushButton(d->page, "B", "B", true, nullptr, 4, 0, 0, 0, 1, 1);
             d->page->addConnector(0, 6, 0, 0.5, 0, 0, 4, 0.5, 0, 0, true);
             d->page->updateConnectorGeometry();
             d->page->updateConnectorJunctions();
             QWidget* w = d->tabs.release();
             delete d;
             return w;
         }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayoutCheck check("small", false);
        g_check = &check;
        g_previousHandler = qInstallMessageHandler(collectLayoutWarnings);
        std::unique_ptr<QWidget> window(c.build());
        window->resize(900, 300);
        window->show();
        LayoutCheck::settle();
        check.walk(window.get(), window->size(), window.get(), "");
        qInstallMessageHandler(g_previousHandler);
        g_check = nullptr;
        std::set<std::string> kinds;
        QStringList lines;
        for (const Finding& f : check.findings)
        {
            kinds.insert(f.kind.toStdString());
            lines << f.line();
        }
        EXPECT_EQ(kinds, c.kinds) << lines.join('\n').toStdString();
    }
}
