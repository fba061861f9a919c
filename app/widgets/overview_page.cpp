#include "app/widgets/overview_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QStringList>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "app/layout/gui_layout_settings.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"

namespace
{
// Positions are compared as coordinate + offset / 100 (one pixel of offset
// weighs 0.01 grid units); two positions match within this tolerance.
const double kMatchTolerance = 0.001;

double gridValue(double dCoordinate, int iOffset)
{
    return dCoordinate + iOffset / 100.0;
}

bool matches(double a, double b)
{
    return std::fabs(a - b) < kMatchTolerance;
}

bool strictlyBefore(double a, double b)
{
    return a < b - kMatchTolerance;
}

bool strictlyAfter(double a, double b)
{
    return a > b + kMatchTolerance;
}

// Pixel position of a grid coordinate.  Lines below index 0 stand for 20
// pixels from the canvas edge; indices beyond the last line are held at the
// last line rather than read past the array.
int gridToPixel(const int* piPos, int iCount, double v, int iOffset)
{
    if (!(v >= -100.0))
        v = -100.0;  // also catches NaN
    if (v > 1.0e6)
        v = 1.0e6;  // far beyond any line; keeps the integer part in range
    const int i = int(v + 100.0) - 100;
    const double f = v - i;
    auto p = [piPos, iCount](int k) { return k < 0 ? 20 : piPos[std::min(k, iCount - 1)]; };
    if (f < kMatchTolerance)
        return p(i) + iOffset;
    return int((1.0 - f) * p(i) + f * p(i + 1) + iOffset + 0.5);
}

// Width of a text as a block shows it: its widest line.
int textAdvance(const QFontMetrics& metrics, const QString& qText)
{
    int iWidth = 0;
    for (const QString& qLine : qText.split(QLatin1Char('\n')))
        iWidth = std::max(iWidth, metrics.horizontalAdvance(qLine));
    return iWidth;
}

// The text to show in a room of iRoom pixels: the preferred text when it
// fits, else the narrow text when that fits, else the preferred text with
// every line too wide shortened with an ellipsis.  Lines are measured one
// by one (blocks show "FX (0,1)" and the effect below it).
QString fittedText(const QFontMetrics& metrics, const QString& qPreferred, const QString& qNarrow, int iRoom)
{
    if (textAdvance(metrics, qPreferred) <= iRoom)
        return qPreferred;
    if (!qNarrow.isEmpty() && textAdvance(metrics, qNarrow) <= iRoom)
        return qNarrow;
    QStringList lines = qPreferred.split(QLatin1Char('\n'));
    for (QString& qLine : lines)
    {
        if (metrics.horizontalAdvance(qLine) <= iRoom)
            continue;
        QString qShort = metrics.elidedText(qLine, Qt::ElideRight, std::max(iRoom, 0));
        while (!qShort.isEmpty() && metrics.horizontalAdvance(qShort) > iRoom)
            qShort.chop(1);  // a room narrower than the ellipsis itself
        qLine = qShort;
    }
    return lines.join(QLatin1Char('\n'));
}

// The size a text element takes: its own point size where fits(size) holds,
// else the largest in half points down to three fifths of it (not below
// 6 pt) where it does, else the smallest of them.  A font in pixels (size
// 0 or less) keeps its size.
qreal fittingPointSize(qreal dPoints, const std::function<bool(qreal)>& fits)
{
    if (dPoints <= 0.0 || fits(dPoints))
        return dPoints;
    const qreal dFloor = std::min(dPoints, std::max<qreal>(6.0, 0.6 * dPoints));
    for (qreal d = dPoints - 0.5; d > dFloor; d -= 0.5)
        if (fits(d))
            return d;
    return dFloor;
}

// A smaller font in which one of the texts fits the room: none needed while
// the preferred or the narrow text fits in the base font; else the largest
// in half points down to three fifths of it (not below 6 pt) that holds
// the narrow text; else the smallest of them.
QFont fittingFont(const QFont& qBase, const QString& qPreferred, const QString& qNarrow, int iRoom)
{
    const QFontMetrics base(qBase);
    if (textAdvance(base, qPreferred) <= iRoom || (!qNarrow.isEmpty() && textAdvance(base, qNarrow) <= iRoom))
        return qBase;
    if (qBase.pointSizeF() <= 0.0)
        return qBase;  // a font in pixels stays as it is
    const QString& qShortest = qNarrow.isEmpty() ? qPreferred : qNarrow;
    QFont font = qBase;
    font.setPointSizeF(fittingPointSize(qBase.pointSizeF(), [&](qreal d) {
        font.setPointSizeF(d);
        return textAdvance(QFontMetrics(font), qShortest) <= iRoom;
    }));
    return font;
}

// The full wide text as tool tip while the element shows something else;
// a tool tip the builder set stays.
void offerFullText(QWidget* pWidget, QString& qAutoToolTip, const QString& qShown, const QString& qWide)
{
    if (!pWidget->toolTip().isEmpty() && pWidget->toolTip() != qAutoToolTip)
        return;
    qAutoToolTip = (qShown == qWide) ? QString() : qWide;
    pWidget->setToolTip(qAutoToolTip);
}

// Where a label draws its text: its lines' size, placed in the label's box by
// its alignment (not cut to the box).
QRect labelTextRect(const QLabel* pLabel)
{
    const QFontMetrics metrics(pLabel->font());
    const QStringList lines = pLabel->text().split(QLatin1Char('\n'));
    const QSize need(textAdvance(metrics, pLabel->text()),
                     metrics.height() + int(lines.size() - 1) * metrics.lineSpacing());
    return QStyle::alignedRect(pLabel->layoutDirection(), pLabel->alignment(), need, pLabel->geometry());
}

// Where a check box draws its indicator and text.
QRect checkBoxDrawnRect(const QCheckBox* pBox)
{
    QRect r = pBox->geometry();
    r.setWidth(std::min(r.width(), pBox->sizeHint().width()));
    return r;
}

bool coversArea(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.width() > 1 && i.height() > 1;
}

bool refitsText(const QEvent* ev)
{
    return ev->type() == QEvent::FontChange || ev->type() == QEvent::StyleChange;
}

QColor activeColour(bool bActive)
{
    return bActive ? QColor(Qt::black) : QColor(Qt::gray);
}

// Makes the element a child of the canvas (when it is not already) and puts it
// on top of the stack, keeping a widget hidden that its owner hid on purpose.
void moveToCanvas(QWidget* pWidget, QWidget* pCanvas)
{
    if (pWidget->parentWidget() != pCanvas)
    {
        const bool bExplicitlyHidden =
            pWidget->testAttribute(Qt::WA_WState_ExplicitShowHide) && pWidget->testAttribute(Qt::WA_WState_Hidden);
        pWidget->setParent(pCanvas);
        if (!bExplicitlyHidden)
            pWidget->show();
    }
    pWidget->raise();
}
}  // namespace

// ---------------------------------------------------------------------------
// Elements of hand-drawn diagrams

namespace
{
// What an element fitted here remembers: its own font, the smaller size it
// was given and its room (the box placeInDiagram gave it, or its maximum
// size).  A child of the element that watches the element's font changes.
class DiagramFit : public QObject
{
public:
    explicit DiagramFit(QWidget* pElement) : QObject(pElement), m_pElement(pElement)
    {
        pElement->ensurePolished();  // with the style sheet's font
        m_base = pElement->font();
        pElement->installEventFilter(this);
    }

    static DiagramFit* of(QWidget* pElement)
    {
        for (QObject* pChild : pElement->children())
            if (auto* pFit = dynamic_cast<DiagramFit*>(pChild))
                return pFit;
        return new DiagramFit(pElement);
    }

    void place(const QRect& box)
    {
        m_box = box;
        m_bPlaced = true;
        fit();
    }

    void keepWithinMaximum()
    {
        m_bWithinMaximum = true;
        fit();
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* ev) override
    {
        if (pWatched == m_pElement && ev->type() == QEvent::FontChange && !m_bSetting)
        {
            // The element takes in its new font first (its size hints
            // follow it), then the font is fitted.
            static_cast<QObject*>(m_pElement)->event(ev);
            // A font that kept the smaller size given here changed only its
            // other attributes.
            QFont font = m_pElement->font();
            if (m_dShrunk > 0.0 && font.pointSizeF() == m_dShrunk)
                font.setPointSizeF(m_base.pointSizeF());
            m_base = font;
            if (m_bPlaced || m_bWithinMaximum)
                fit();
            return true;
        }
        return false;
    }

private:
    void setFont(const QFont& font)
    {
        if (font == m_pElement->font())
            return;
        m_bSetting = true;
        m_pElement->setFont(font);
        m_bSetting = false;
    }

    static bool fits(const QSize& need, const QSize& room)
    {
        return need.width() <= room.width() && need.height() <= room.height();
    }

    void fit()
    {
        const QSize room = m_bPlaced ? m_box.size() : m_pElement->maximumSize();
        setFont(m_base);
        m_dShrunk = 0.0;
        if (m_base.pointSizeF() > 0.0)
        {
            QFont font = m_base;
            const qreal dPoints = fittingPointSize(m_base.pointSizeF(), [&](qreal d) {
                font.setPointSizeF(d);
                setFont(font);
                return fits(m_pElement->minimumSizeHint(), room);
            });
            font.setPointSizeF(dPoints);
            setFont(font);
            if (dPoints != m_base.pointSizeF())
                m_dShrunk = dPoints;
        }
        if (!m_bPlaced)
            return;
        const QSize need = m_pElement->minimumSizeHint();
        QRect box = m_box;
        if (!fits(need, room))
        {
            const auto* pLabel = qobject_cast<const QLabel*>(m_pElement);
            const Qt::Alignment a = pLabel != nullptr ? pLabel->alignment() : Qt::AlignTop | Qt::AlignLeft;
            auto grow = [](int iStart, int iLength, int iNeed, bool bKeepStart, bool bKeepEnd) {
                if (iNeed <= iLength)
                    return std::make_pair(iStart, iLength);
                if (bKeepStart)
                    return std::make_pair(iStart, iNeed);
                if (bKeepEnd)
                    return std::make_pair(iStart + iLength - iNeed, iNeed);
                return std::make_pair(iStart - (iNeed - iLength) / 2, iNeed);
            };
            const auto x = grow(box.x(), box.width(), need.width(), (a & Qt::AlignLeft) != 0,
                                (a & Qt::AlignRight) != 0);
            const auto y = grow(box.y(), box.height(), need.height(), (a & Qt::AlignTop) != 0,
                                (a & Qt::AlignBottom) != 0);
            box = QRect(x.first, y.first, x.second, y.second);
        }
        m_pElement->setGeometry(box);
    }

    QWidget* m_pElement;
    QFont m_base;
    qreal m_dShrunk = 0.0;  // the smaller size given to the element, 0 while none
    QRect m_box;
    bool m_bPlaced = false;
    bool m_bWithinMaximum = false;
    bool m_bSetting = false;
};

// What a box fitted by fitTextsToWidth remembers: the own fonts of its
// labels.  Font changes of the box's widgets (the controller scales them
// after the build) are taken in and fitted when the box is shown next.
class BoxFit : public QObject
{
public:
    explicit BoxFit(QWidget* pBox) : QObject(pBox), m_pBox(pBox)
    {
        pBox->installEventFilter(this);
        for (QWidget* pWidget : pBox->findChildren<QWidget*>())
        {
            pWidget->installEventFilter(this);
            if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            {
                pLabel->ensurePolished();  // with the style sheet's font
                m_labels.push_back({pLabel, pLabel->font()});
            }
        }
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* ev) override
    {
        if (ev->type() == QEvent::FontChange && !m_bSetting)
        {
            // A font that kept the size given here changed only its other
            // attributes.
            for (Label& l : m_labels)
                if (l.pLabel == pWatched)
                {
                    QFont font = l.pLabel->font();
                    if (m_dRatio < 1.0 && font.pointSizeF() == shrunk(l.base, m_dRatio))
                        font.setPointSizeF(l.base.pointSizeF());
                    l.base = font;
                }
            m_bDirty = true;
        }
        else if (pWatched == m_pBox && ev->type() == QEvent::Show && m_bDirty)
        {
            fit();
        }
        return false;
    }

private:
    struct Label
    {
        QLabel* pLabel;
        QFont base;
    };

    static qreal shrunk(const QFont& base, qreal dRatio)
    {
        return std::max(base.pointSizeF() * dRatio, std::min<qreal>(base.pointSizeF(), 6.0));
    }

    void apply(qreal dRatio)
    {
        m_dRatio = dRatio;
        m_bSetting = true;
        for (Label& l : m_labels)
        {
            QFont font = l.base;
            if (font.pointSizeF() > 0.0)
                font.setPointSizeF(shrunk(l.base, dRatio));
            if (!(font == l.pLabel->font()))
                l.pLabel->setFont(font);
        }
        m_bSetting = false;
    }

    void fit()
    {
        m_bDirty = false;
        QLayout* pLayout = m_pBox->layout();
        qreal dLargest = 0.0;
        for (const Label& l : m_labels)
            dLargest = std::max(dLargest, l.base.pointSizeF());
        if (pLayout == nullptr || dLargest <= 0.0)
            return;
        const int iRoom = m_pBox->maximumWidth();
        const qreal dPoints = fittingPointSize(dLargest, [&](qreal d) {
            apply(d / dLargest);
            return pLayout->totalMinimumSize().width() <= iRoom;
        });
        apply(dPoints / dLargest);
    }

    QWidget* m_pBox;
    std::vector<Label> m_labels;
    qreal m_dRatio = 1.0;  // the fraction of their own sizes the labels were given
    bool m_bDirty = true;
    bool m_bSetting = false;
};

// The least minimum width of a widget with a layout; a child of the widget.
class MinimumWidth : public QObject
{
public:
    MinimumWidth(QWidget* pWidget, int iWidth) : QObject(pWidget), m_pWidget(pWidget), m_iWidth(iWidth)
    {
        pWidget->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* ev) override
    {
        const QEvent::Type t = ev->type();
        // A layout not yet shown asks for no new geometry when its widgets
        // change: the minimum is taken again when it is shown.
        if (pWatched == m_pWidget && (t == QEvent::LayoutRequest || t == QEvent::FontChange ||
                                      t == QEvent::StyleChange || t == QEvent::Polish || t == QEvent::Show))
            apply();
        return false;
    }

private:
    // A group box's title with the room the style leaves on its left
    // (a style sheet's title margins) on its right too.
    static int titleNeed(const QGroupBox* pGroup)
    {
        if (pGroup->title().isEmpty())
            return 0;
        QStyleOptionGroupBox opt;
        opt.initFrom(pGroup);
        opt.text = pGroup->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = pGroup->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (pGroup->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        opt.features = pGroup->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        QRect r = pGroup->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, pGroup);
        if (pGroup->isCheckable())
            r |= pGroup->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, pGroup);
        return r.right() + 1 + std::max(r.left(), 0);
    }

    void apply()
    {
        const QLayout* pLayout = m_pWidget->layout();
        // A minimum set on the widget replaces its own hint in every layout:
        // never below that hint.
        int iNeed = std::max(pLayout != nullptr ? pLayout->totalMinimumSize().width() : 0,
                             m_pWidget->minimumSizeHint().width());
        if (const auto* pGroup = qobject_cast<const QGroupBox*>(m_pWidget))
            iNeed = std::max(iNeed, titleNeed(pGroup));
        const int iWidth = std::max(m_iWidth, iNeed);
        if (m_pWidget->minimumWidth() != iWidth)
            m_pWidget->setMinimumWidth(iWidth);
    }

    QWidget* m_pWidget;
    int m_iWidth;
};
}  // namespace

void placeInDiagram(QWidget* pElement, const QRect& box)
{
    if (pElement != nullptr)
        DiagramFit::of(pElement)->place(box);
}

void fitToMaximumSize(QWidget* pWidget)
{
    if (pWidget != nullptr)
        DiagramFit::of(pWidget)->keepWithinMaximum();
}

void fitTextsToWidth(QWidget* pBox)
{
    if (pBox != nullptr)
        new BoxFit(pBox);
}

void keepMinimumWidth(QWidget* pWidget, int iWidth)
{
    if (pWidget != nullptr)
        new MinimumWidth(pWidget, iWidth);
}

// ---------------------------------------------------------------------------
// Painted elements

Adder::Adder(QWidget* parent) : QWidget(parent), m_bActive(true) {}

Adder::~Adder() = default;

void Adder::setActive(bool bActive)
{
    m_bActive = bActive;
    update();
}

void Adder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(activeColour(m_bActive), 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    const int w = width();
    const int h = height();
    painter.drawEllipse(QRectF(2.0, 2.0, w - 4.0, h - 4.0));
    painter.drawLine(QLineF(w / 2, 6, w / 2, h - 6));
    painter.drawLine(QLineF(6, h / 2, w - 6, h / 2));
}

Splitter::Splitter(QWidget* parent, bool bFilled) : QWidget(parent), m_bActive(true), m_bFilled(bFilled) {}

void Splitter::setActive(bool bActive)
{
    m_bActive = bActive;
    update();
}

void Splitter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor colour = activeColour(m_bActive);
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    if (m_bFilled)
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
    else
        painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(2.0, 2.0, width() - 4.0, height() - 4.0));
}

Connector::Connector(QWidget* parent, int iOrientation, int iKind)
    : QWidget(parent), m_iOrientation(iOrientation), m_iKind(iKind), m_bActive(true)
{
}

void Connector::setActive(bool bActive)
{
    m_bActive = bActive;
    repaint();
}

QColor Connector::lineColour() const
{
    if (kindIsRed(m_iKind))
        return QColor(Qt::red);
    return activeColour(m_bActive);
}

void Connector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor colour = lineColour();
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    const int w = width();
    const int h = height();
    if (m_iOrientation == 1)
        painter.drawLine(QLineF(w / 2, 0, w / 2, h));
    else
        painter.drawLine(QLineF(0, h / 2, w, h / 2));

    QPolygonF triangle;
    switch (m_iKind)
    {
    case 0:
    case 1:
        triangle << QPointF(w / 2, 0) << QPointF(w / 2 - 4, 10) << QPointF(w / 2 + 4, 10);
        break;
    case 2:
    case 3:
        triangle << QPointF(w / 2, h) << QPointF(w / 2 - 4, h - 10) << QPointF(w / 2 + 4, h - 10);
        break;
    case 4:
    case 5:
        triangle << QPointF(0, h / 2) << QPointF(10, h / 2 - 4) << QPointF(10, h / 2 + 4);
        break;
    case 6:
    case 7:
        triangle << QPointF(w, h / 2) << QPointF(w - 10, h / 2 - 4) << QPointF(w - 10, h / 2 + 4);
        break;
    default:
        return;
    }
    painter.drawPolygon(triangle);
}

// ---------------------------------------------------------------------------
// Overview elements

TovixGuiCommonOverviewConnector::TovixGuiCommonOverviewConnector(int iOrientation, int iKind, QWidget* parent,
                                                                 double x1, double y1, int xo1, int yo1, double x2,
                                                                 double y2, int xo2, int yo2, bool /*bActive*/)
    : Connector(parent, iOrientation, iKind)
{
    setEndPoints(x1, y1, xo1, yo1, x2, y2, xo2, yo2);
}

void TovixGuiCommonOverviewConnector::setEndPoints(double x1, double y1, int xo1, int yo1, double x2, double y2,
                                                   int xo2, int yo2)
{
    if (gridValue(x2, xo2) > gridValue(x1, xo1))
    {
        m_x1 = x1, m_xo1 = xo1, m_x2 = x2, m_xo2 = xo2;
    }
    else
    {
        m_x1 = x2, m_xo1 = xo2, m_x2 = x1, m_xo2 = xo1;
    }
    if (gridValue(y2, yo2) > gridValue(y1, yo1))
    {
        m_y1 = y1, m_yo1 = yo1, m_y2 = y2, m_yo2 = yo2;
    }
    else
    {
        m_y1 = y2, m_yo1 = yo2, m_y2 = y1, m_yo2 = yo1;
    }
}

TovixGuiCommonOverviewSplitter::TovixGuiCommonOverviewSplitter(QWidget* parent, double x_, double y_, int xo_,
                                                               int yo_)
    : Splitter(parent, true), x(x_), y(y_), xo(xo_), yo(yo_)
{
}

TovixGuiCommonOverviewAdder::TovixGuiCommonOverviewAdder(QWidget* parent, double x_, double y_, int xo_, int yo_)
    : Adder(parent), x(x_), y(y_), xo(xo_), yo(yo_)
{
}

QString TovixOverviewTextFit::apply(QWidget* pElement, const QString& qPreferred, const QString& qNarrow, int iRoom)
{
    if (!m_bBase)
    {
        pElement->ensurePolished();  // with the style sheet's font
        m_base = pElement->font();
        m_bBase = true;
    }
    const QFont font = fittingFont(m_base, qPreferred, qNarrow, iRoom);
    m_dShrunk = font.pointSizeF() != m_base.pointSizeF() ? font.pointSizeF() : 0.0;
    if (!(font == pElement->font()))
    {
        m_bSetting = true;
        pElement->setFont(font);
        m_bSetting = false;
    }
    return fittedText(QFontMetrics(font), qPreferred, qNarrow, iRoom);
}

bool TovixOverviewTextFit::notice(const QWidget* pElement, const QEvent* ev)
{
    if (m_bSetting)
        return false;
    // A font chosen by someone else (the controller's scaling, a style
    // sheet) is the new base; one that kept the smaller size given here
    // changed only its other attributes.
    if (ev->type() == QEvent::FontChange && m_bBase)
    {
        QFont font = pElement->font();
        if (m_dShrunk > 0.0 && font.pointSizeF() == m_dShrunk)
            font.setPointSizeF(m_base.pointSizeF());
        m_base = font;
    }
    return true;
}

TovixGuiCommonOverviewLabel::TovixGuiCommonOverviewLabel(QWidget* parent, const QString& qWide,
                                                         const QString& qNarrow, int iAlignment, double x_,
                                                         double y_, int xo_, int yo_)
    : QLabel(qWide, parent), qWideText(qWide), qNarrowText(qNarrow), x(x_), y(y_), xo(xo_), yo(yo_)
{
    setAlignment(Qt::Alignment(iAlignment));
}

void TovixGuiCommonOverviewLabel::showText(bool bWide)
{
    m_bWide = bWide;
    m_bPlaced = true;
    m_iBoxHeight = height();
    refit();
}

void TovixGuiCommonOverviewLabel::refit()
{
    // Lines of a text as the label draws them, in its own font.
    auto textHeight = [this](const QString& qText) {
        const QFontMetrics metrics(font());
        return metrics.height() + int(qText.count(QLatin1Char('\n'))) * metrics.lineSpacing();
    };
    const bool bWide = m_bWide && (qNarrowText.isEmpty() || textHeight(qWideText) <= m_iBoxHeight ||
                                   textHeight(qNarrowText) >= textHeight(qWideText));
    int iIndent = indent();
    if (iIndent < 0)
        iIndent = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int iRoom = contentsRect().width() - 2 * margin() - iIndent;
    const QString qShown = m_fit.apply(this, bWide ? qWideText : qNarrowText, qNarrowText, iRoom);
    setText(qShown);
    offerFullText(this, m_qAutoToolTip, qShown, qWideText);
}

void TovixGuiCommonOverviewLabel::changeEvent(QEvent* ev)
{
    QLabel::changeEvent(ev);
    if (m_fit.notice(this, ev) && m_bPlaced && refitsText(ev))
    {
        refit();
        keepInSight();
    }
}

void TovixGuiCommonOverviewLabel::keepInSight()
{
    const QWidget* pCanvas = parentWidget();
    if (pCanvas == nullptr)
        return;
    // A text of more lines than its box holds (lines above and below a
    // signal line) gets a box as high as it needs, grown from the edge its
    // alignment holds, from both around the middle otherwise.
    const int iNeed = labelTextRect(this).height();
    if (iNeed > height())
    {
        QRect box = geometry();
        if (alignment() & Qt::AlignTop)
            box.setHeight(iNeed);
        else if (alignment() & Qt::AlignBottom)
            box.setTop(box.bottom() + 1 - iNeed);
        else
            box = QRect(box.x(), box.y() - (iNeed - box.height()) / 2, box.width(), iNeed);
        setGeometry(box);
    }
    // A text reaching past the canvas edge moves in by what it lacks.
    const QRect text = labelTextRect(this);
    const QRect canvas = pCanvas->rect();
    int dx = 0;
    int dy = 0;
    if (text.left() < canvas.left())
        dx = canvas.left() - text.left();
    else if (text.right() > canvas.right())
        dx = canvas.right() - text.right();
    if (text.top() < canvas.top())
        dy = canvas.top() - text.top();
    else if (text.bottom() > canvas.bottom())
        dy = canvas.bottom() - text.bottom();
    if (dx != 0 || dy != 0)
        move(pos() + QPoint(dx, dy));
    // The box itself stays on the canvas too (a box wider than its text may
    // still hang over the edge): it gives up what lies beyond the edge (a
    // centred text moves by half of that) while it still holds its text.
    {
        QRect box = geometry();
        const QRect inside = box.intersected(QRect(canvas.left(), box.top(), canvas.width(), box.height()));
        if (inside.width() < box.width() && inside.width() >= labelTextRect(this).width())
            setGeometry(inside);
    }

    // Its box ends where an "On" box, a block or a summation node beside it
    // begins, on the side away from the point the alignment holds; the text
    // is fitted again to what is left.
    const Qt::Alignment a = alignment();
    const int iGap = 3;
    for (const QObject* pSibling : pCanvas->children())
    {
        const auto* pElement = qobject_cast<const QWidget*>(pSibling);
        if (pElement == nullptr || pElement->isHidden())
            continue;
        QRect drawn;
        if (const auto* cb = dynamic_cast<const TovixGuiCommonOverviewCheckBox*>(pElement))
            drawn = checkBoxDrawnRect(cb);
        else if (dynamic_cast<const TovixGuiCommonOverviewPushButton*>(pElement) != nullptr ||
                 dynamic_cast<const Adder*>(pElement) != nullptr)
            drawn = pElement->geometry();
        else
            continue;
        QRect box = geometry();
        if (!coversArea(labelTextRect(this).intersected(box), drawn))
            continue;
        if (a & Qt::AlignRight)
        {
            if (drawn.right() + iGap >= box.right())
                continue;
            box.setLeft(std::max(box.left(), drawn.right() + iGap));
        }
        else if (a & Qt::AlignHCenter)
        {
            const int iCentre = box.center().x();
            const int iHalf = drawn.center().x() < iCentre ? iCentre - drawn.right() - iGap
                                                            : drawn.left() - iGap - iCentre;
            if (iHalf <= 0)
                continue;
            box = QRect(iCentre - iHalf, box.top(), 2 * iHalf + 1, box.height());
        }
        else
        {
            if (drawn.left() - iGap <= box.left())
                continue;
            box.setRight(std::min(box.right(), drawn.left() - iGap));
        }
        setGeometry(box);
        refit();
    }
}

TovixGuiCommonOverviewCheckBox::TovixGuiCommonOverviewCheckBox(QWidget* parent, T_BOOL* pbFlag,
                                                               const QString& qWide, const QString& qNarrow,
                                                               double x_, double y_, int xo_, int yo_)
    : TovixGuiCheckBox(qWide, pbFlag, parent), qWideText(qWide), qNarrowText(qNarrow), x(x_), y(y_), xo(xo_),
      yo(yo_)
{
}

void TovixGuiCommonOverviewCheckBox::showText(bool bWide)
{
    m_bWide = bWide;
    m_bPlaced = true;
    QStyleOptionButton option;
    initStyleOption(&option);
    const int iRoom = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
    const QString qShown = m_fit.apply(this, bWide ? qWideText : qNarrowText, qNarrowText, iRoom);
    setText(qShown);
    offerFullText(this, m_qAutoToolTip, qShown, qWideText);
}

void TovixGuiCommonOverviewCheckBox::changeEvent(QEvent* ev)
{
    TovixGuiCheckBox::changeEvent(ev);
    if (m_fit.notice(this, ev) && m_bPlaced && refitsText(ev))
        showText(m_bWide);
}

TovixGuiCommonOverviewWidget::TovixGuiCommonOverviewWidget(QWidget* pWidget_, double x1_, double y1_, int xo1_,
                                                           int yo1_, double x2_, double y2_, int xo2_, int yo2_,
                                                           int xo1n, int yo1n, int xo2n, int yo2n)
    : pWidget(pWidget_), x1(x1_), y1(y1_), x2(x2_), y2(y2_), xo1(xo1_), yo1(yo1_), xo2(xo2_), yo2(yo2_),
      xo1Narrow(xo1n), yo1Narrow(yo1n), xo2Narrow(xo2n), yo2Narrow(yo2n)
{
    // The first corner takes the smaller position on each axis, judged with
    // the wide and then with the narrow offsets; a corner's offsets always
    // travel with its coordinate.
    auto orderX = [this](bool bNarrow) {
        const double a = gridValue(x1, bNarrow ? xo1Narrow : xo1);
        const double b = gridValue(x2, bNarrow ? xo2Narrow : xo2);
        if (!(b > a))
        {
            std::swap(x1, x2);
            std::swap(xo1, xo2);
            std::swap(xo1Narrow, xo2Narrow);
        }
    };
    auto orderY = [this](bool bNarrow) {
        const double a = gridValue(y1, bNarrow ? yo1Narrow : yo1);
        const double b = gridValue(y2, bNarrow ? yo2Narrow : yo2);
        if (!(b > a))
        {
            std::swap(y1, y2);
            std::swap(yo1, yo2);
            std::swap(yo1Narrow, yo2Narrow);
        }
    };
    orderX(false);
    orderY(false);
    orderX(true);
    orderY(true);
}

TovixGuiCommonOverviewPushButton::TovixGuiCommonOverviewPushButton(QWidget* parent, const QString& qWide,
                                                                   const QString& qNarrow, QWidget* pTarget,
                                                                   double x, double y, int xo, int yo,
                                                                   double width, double height)
    : QPushButton(qWide, parent),
      TovixGuiCommonOverviewWidget(this, x, y, xo, yo, x + width, y + height, xo, yo, xo, yo, xo, yo),
      bWideLayout(true), qWideText(qWide), qNarrowText(qNarrow), pTargetPage(pTarget)
{
    connect(this, &QPushButton::clicked, this, &TovixGuiCommonOverviewPushButton::clickedSlot);
}

void TovixGuiCommonOverviewPushButton::clickedSlot()
{
    emit clickedValue(pTargetPage);
}

void TovixGuiCommonOverviewPushButton::showText(bool bWide)
{
    bWideLayout = bWide;
    m_bPlaced = true;
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the text centred in the contents rectangle; keep the
    // button margin the style's own size hint leaves around it.
    const int iRoom = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width() -
                      style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
    const QString qShown = m_fit.apply(this, bWide ? qWideText : qNarrowText, qNarrowText, iRoom);
    setText(qShown);
    offerFullText(this, m_qAutoToolTip, qShown, qWideText);
}

void TovixGuiCommonOverviewPushButton::changeEvent(QEvent* ev)
{
    QPushButton::changeEvent(ev);
    if (m_fit.notice(this, ev) && m_bPlaced && refitsText(ev))
        showText(bWideLayout);
}

// ---------------------------------------------------------------------------
// The page

TabAlgoStructureCommonOverviewGui::TabAlgoStructureCommonOverviewGui(int iColumns, int iRows,
                                                                     QTabWidget* pTargetTabWidget,
                                                                     const QString& qInfoPage,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* parent)
    : TovixWidget(parent, pParentTovixWidget, qInfoPage),
      piXPos(nullptr),
      piYPos(nullptr),
      m_pTargetTabWidget(pTargetTabWidget),
      m_iColumns(std::max(iColumns, 0)),
      m_iRows(std::max(iRows, 0)),
      m_iBlockHeight(TovixGuiMetrics::overviewBlockHeight()),
      m_iCheckBoxWidth(45),
      m_iCheckBoxHeight(TovixGuiMetrics::overviewCheckBoxHeight()),
      m_iAdderSize(22),
      m_iSplitterSize(10),
      m_iNarrowThreshold(TovixGuiMetrics::overviewNarrowWidthThreshold()),
      m_dMarginFractionX(0.12),
      m_dMarginFractionY(0.08),
      m_pScrollArea(new QScrollArea()),
      m_pCanvas(new QWidget()),
      m_bWide(true),
      m_bScrolling(false),
      m_iBlockWidth(TovixGuiMetrics::overviewBlockWidth())
{
    // Grid lines through the memory manager, in no module's context.
    if (TovixAlgCoreMemmanAlloc1D(&piXPos, 2 * m_iColumns + 1, int(sizeof(int)), "piXPos", nullptr) == 0)
        std::fill(piXPos, piXPos + 2 * m_iColumns + 1, 0);
    if (TovixAlgCoreMemmanAlloc1D(&piYPos, 2 * m_iRows + 1, int(sizeof(int)), "piYPos", nullptr) == 0)
        std::fill(piYPos, piYPos + 2 * m_iRows + 1, 0);
    QPalette palette = m_pCanvas->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_pCanvas->setPalette(palette);
    m_pCanvas->setAutoFillBackground(true);
    m_pScrollArea->hide();
}

TabAlgoStructureCommonOverviewGui::~TabAlgoStructureCommonOverviewGui()
{
    if (m_pSideWidget != nullptr)
        m_pSideWidget->removeEventFilter(this);
    if (piXPos)
        TovixAlgCoreMemmanFree1D(&piXPos, 2 * m_iColumns + 1, int(sizeof(int)), nullptr);
    if (piYPos)
        TovixAlgCoreMemmanFree1D(&piYPos, 2 * m_iRows + 1, int(sizeof(int)), nullptr);
    for (auto* p : m_pushButtons)
        delete p;
    for (auto* p : m_checkBoxes)
        delete p;
    for (auto* p : m_labels)
        delete p;
    for (auto* p : m_connectors)
        delete p;
    for (auto* p : m_splitters)
        delete p;
    for (auto* p : m_adders)
        delete p;
    // Placement records only; the placed widgets go with the canvas.
    for (auto* p : m_widgets)
        delete p;
    delete m_pCanvas;
    delete m_pScrollArea;
}

TovixGuiCommonOverviewPushButton* TabAlgoStructureCommonOverviewGui::addPushButton(
    QWidget* pInitialParent, const QString& qWideText, const QString& qNarrowText, bool bEnabled,
    QWidget* pTargetPage, double x, double y, int xo, int yo, double width, double height)
{
    auto* pButton = new TovixGuiCommonOverviewPushButton(pInitialParent, qWideText, qNarrowText, pTargetPage, x, y,
                                                         xo, yo, width, height);
    pButton->setEnabled(bEnabled);
    if (pTargetPage)
        connect(pButton, &TovixGuiCommonOverviewPushButton::clickedValue, this,
                &TabAlgoStructureCommonOverviewGui::switchToTab, Qt::UniqueConnection);
    m_pushButtons.push_back(pButton);
    return pButton;
}

TovixGuiCommonOverviewCheckBox* TabAlgoStructureCommonOverviewGui::addCheckBox(QWidget* pInitialParent,
                                                                               T_BOOL* pbFlag, double x, double y,
                                                                               int xo, int yo,
                                                                               const QString& qWideText,
                                                                               const QString& qNarrowText)
{
    auto* pBox = new TovixGuiCommonOverviewCheckBox(pInitialParent, pbFlag, qWideText, qNarrowText, x, y, xo, yo);
    if (!pbFlag)
        pBox->setEnabled(false);
    m_checkBoxes.push_back(pBox);
    return pBox;
}

TovixGuiCommonOverviewLabel* TabAlgoStructureCommonOverviewGui::addLabel(const QString& qWideText,
                                                                         const QString& qNarrowText, int iAlignment,
                                                                         double x, double y, int xo, int yo)
{
    auto* pLabel = new TovixGuiCommonOverviewLabel(this, qWideText, qNarrowText, iAlignment, x, y, xo, yo);
    m_labels.push_back(pLabel);
    return pLabel;
}

TovixGuiCommonOverviewConnector* TabAlgoStructureCommonOverviewGui::addConnector(int iOrientation, int iKind,
                                                                                 double x1, double y1, int xo1,
                                                                                 int yo1, double x2, double y2,
                                                                                 int xo2, int yo2, bool bActive)
{
    auto* pConnector =
        new TovixGuiCommonOverviewConnector(iOrientation, iKind, this, x1, y1, xo1, yo1, x2, y2, xo2, yo2, bActive);
    m_connectors.push_back(pConnector);
    return pConnector;
}

TovixGuiCommonOverviewWidget* TabAlgoStructureCommonOverviewGui::addWidget(QWidget* pWidget, double x1, double y1,
                                                                           int xo1, int yo1, double x2, double y2,
                                                                           int xo2, int yo2, int xo1Narrow,
                                                                           int yo1Narrow, int xo2Narrow,
                                                                           int yo2Narrow)
{
    auto* pRecord = new TovixGuiCommonOverviewWidget(pWidget, x1, y1, xo1, yo1, x2, y2, xo2, yo2, xo1Narrow,
                                                     yo1Narrow, xo2Narrow, yo2Narrow);
    m_widgets.push_back(pRecord);
    return pRecord;
}

TovixGuiCommonOverviewSplitter* TabAlgoStructureCommonOverviewGui::addSplitter(double x, double y, int xo, int yo)
{
    auto* pSplitter = new TovixGuiCommonOverviewSplitter(this, x, y, xo, yo);
    m_splitters.push_back(pSplitter);
    return pSplitter;
}

TovixGuiCommonOverviewAdder* TabAlgoStructureCommonOverviewGui::addAdder(double x, double y, int xo, int yo)
{
    const double px = gridValue(x, xo);
    const double py = gridValue(y, yo);
    const int h = m_iAdderSize / 2;

    // Lines that reach the node end at its rim; a line that runs through it is
    // cut in two.  Only the connectors present at the start are looked at.
    const size_t nConnectors = m_connectors.size();
    for (size_t k = 0; k < nConnectors; ++k)
    {
        TovixGuiCommonOverviewConnector* c = m_connectors[k];
        if (c->orientation() == 1)
        {
            if (!matches(gridValue(c->x1(), c->xo1()), px))
                continue;
            const double top = gridValue(c->y1(), c->yo1());
            const double bottom = gridValue(c->y2(), c->yo2());
            if (matches(top, py))
            {
                c->setEndPoints(c->x1(), c->y1(), c->xo1(), c->yo1() + h, c->x2(), c->y2(), c->xo2(), c->yo2());
            }
            else if (matches(bottom, py))
            {
                c->setEndPoints(c->x1(), c->y1(), c->xo1(), c->yo1(), c->x2(), c->y2(), c->xo2(), c->yo2() - h);
            }
            else if (strictlyBefore(top, py) && strictlyAfter(bottom, py))
            {
                auto* pUpper = new TovixGuiCommonOverviewConnector(c->orientation(), c->kind(), this, c->x1(),
                                                                   c->y1(), c->xo1(), c->yo1(), x, y, xo, yo - h,
                                                                   c->isActive());
                m_connectors.push_back(pUpper);
                c->setEndPoints(x, y, xo, yo + h, c->x2(), c->y2(), c->xo2(), c->yo2());
            }
        }
        else
        {
            if (!matches(gridValue(c->y1(), c->yo1()), py))
                continue;
            const double left = gridValue(c->x1(), c->xo1());
            const double right = gridValue(c->x2(), c->xo2());
            if (matches(left, px))
            {
                c->setEndPoints(c->x1(), c->y1(), c->xo1() + h, c->yo1(), c->x2(), c->y2(), c->xo2(), c->yo2());
            }
            else if (matches(right, px))
            {
                c->setEndPoints(c->x1(), c->y1(), c->xo1(), c->yo1(), c->x2(), c->y2(), c->xo2() - h, c->yo2());
            }
            else if (strictlyBefore(left, px) && strictlyAfter(right, px))
            {
                auto* pLeft = new TovixGuiCommonOverviewConnector(c->orientation(), c->kind(), this, c->x1(),
                                                                  c->y1(), c->xo1(), c->yo1(), x, y, xo - h, yo,
                                                                  c->isActive());
                m_connectors.push_back(pLeft);
                c->setEndPoints(x, y, xo + h, yo, c->x2(), c->y2(), c->xo2(), c->yo2());
            }
        }
    }

    auto* pAdder = new TovixGuiCommonOverviewAdder(this, x, y, xo, yo);
    m_adders.push_back(pAdder);
    return pAdder;
}

void TabAlgoStructureCommonOverviewGui::updateConnectorGeometry()
{
    std::vector<TovixGuiCommonOverviewConnector*> vertical;
    std::vector<TovixGuiCommonOverviewConnector*> horizontal;
    for (auto* c : m_connectors)
        (c->orientation() == 1 ? vertical : horizontal).push_back(c);

    // The vertical list grows while it is walked: the upper piece of a cut is
    // checked against the horizontal lines as well.
    for (size_t iv = 0; iv < vertical.size(); ++iv)
    {
        for (size_t ih = 0; ih < horizontal.size(); ++ih)
        {
            TovixGuiCommonOverviewConnector* v = vertical[iv];
            const TovixGuiCommonOverviewConnector* hz = horizontal[ih];
            const double x = gridValue(v->x1(), v->xo1());
            const double t = gridValue(v->y1(), v->yo1());
            const double b = gridValue(v->y2(), v->yo2());
            const double l = gridValue(hz->x1(), hz->xo1());
            const double r = gridValue(hz->x2(), hz->xo2());
            const double yStart = gridValue(hz->y1(), hz->yo1());
            const double yEnd = gridValue(hz->y2(), hz->yo2());
            if (!(strictlyAfter(x, l) && strictlyBefore(x, r) && strictlyBefore(t, yStart) && strictlyAfter(b, yEnd)))
                continue;

            // A 6-pixel gap around the horizontal line; arrowheads stay at the
            // outer ends.
            auto* pUpper = new TovixGuiCommonOverviewConnector(
                1, v->kind() == 0 ? 0 : 8, this, v->x1(), v->y1(), v->xo1(), v->yo1(), v->x1(), hz->y1(), v->xo1(),
                hz->yo1() - 3, v->isActive());
            auto* pLower = new TovixGuiCommonOverviewConnector(
                1, v->kind() == 2 ? 2 : 8, this, v->x1(), hz->y1(), v->xo1(), hz->yo1() + 3, v->x1(), v->y2(),
                v->xo1(), v->yo2(), v->isActive());
            vertical.push_back(pUpper);
            vertical[iv] = pLower;
            delete v;
        }
    }

    m_connectors = vertical;
    m_connectors.insert(m_connectors.end(), horizontal.begin(), horizontal.end());
}

void TabAlgoStructureCommonOverviewGui::updateConnectorJunctions()
{
    // Both loops re-read the list length: pieces that addAdder cuts off are
    // visited as well.  addAdder never removes a connector.
    for (size_t iv = 0; iv < m_connectors.size(); ++iv)
    {
        if (m_connectors[iv]->orientation() != 1)
            continue;
        for (size_t ih = 0; ih < m_connectors.size(); ++ih)
        {
            if (m_connectors[ih]->orientation() != 0)
                continue;
            TovixGuiCommonOverviewConnector* v = m_connectors[iv];
            TovixGuiCommonOverviewConnector* hz = m_connectors[ih];
            const double x = gridValue(v->x1(), v->xo1());
            const double t = gridValue(v->y1(), v->yo1());
            const double b = gridValue(v->y2(), v->yo2());
            const double l = gridValue(hz->x1(), hz->xo1());
            const double r = gridValue(hz->x2(), hz->xo2());
            const double y = gridValue(hz->y1(), hz->yo1());
            const int vk = v->kind();
            const int hk = hz->kind();

            // Ends that meet get a summation node when an arrowhead points
            // into the meeting point.
            if (matches(x, l) && matches(t, y) && (vk == 0 || hk == 4))
            {
                addAdder(hz->x1(), hz->y1(), hz->xo1(), hz->yo1());
            }
            else if (matches(x, r) && matches(t, y) && (vk == 0 || hk == 6))
            {
                addAdder(v->x1(), v->y1(), v->xo1(), v->yo1());
            }
            else if (matches(x, l) && matches(b, y) && (vk == 2 || hk == 4))
            {
                addAdder(hz->x1(), hz->y1(), hz->xo1(), hz->yo1());
            }
            else if (matches(x, r) && matches(b, y) && (vk == 2 || hk == 6))
            {
                addAdder(v->x1(), v->y2(), v->xo1(), v->yo2());
            }
            // A line that starts or ends in the middle of another one.
            else if (matches(x, l) && strictlyBefore(t, y) && strictlyAfter(b, y))
            {
                if (hk == 4)
                    addAdder(hz->x1(), hz->y1(), hz->xo1(), hz->yo1());
                else
                    addSplitter(hz->x1(), hz->y1(), hz->xo1(), hz->yo1());
            }
            else if (matches(x, r) && strictlyBefore(t, y) && strictlyAfter(b, y))
            {
                if (hk == 6)
                    addAdder(hz->x2(), hz->y2(), hz->xo2(), hz->yo2());
                else
                    addSplitter(hz->x2(), hz->y2(), hz->xo2(), hz->yo2());
            }
            else if (matches(t, y) && strictlyAfter(x, l) && strictlyBefore(x, r))
            {
                if (vk == 0)
                    addAdder(v->x1(), v->y1(), v->xo1(), v->yo1());
                else
                    addSplitter(v->x1(), v->y1(), v->xo1(), v->yo1());
            }
            else if (matches(b, y) && strictlyAfter(x, l) && strictlyBefore(x, r))
            {
                if (vk == 2)
                    addAdder(v->x2(), v->y2(), v->xo2(), v->yo2());
                else
                    addSplitter(v->x2(), v->y2(), v->xo2(), v->yo2());
            }
        }
    }
}

void TabAlgoStructureCommonOverviewGui::setPushButtonEnabled(int iIndex, bool bEnable, QWidget* pTargetPage)
{
    if (iIndex < 0 || iIndex >= int(m_pushButtons.size()))
    {
        TovixAlgCoreMessage("Overview page: block index out of range.", TOVIX_MESSAGE_WARNING);
        return;
    }
    TovixGuiCommonOverviewPushButton* pButton = m_pushButtons[size_t(iIndex)];
    if (!pButton->isEnabled() && bEnable)
    {
        pButton->setEnabled(true);
        pButton->pTargetPage = pTargetPage;
        if (pTargetPage)
            connect(pButton, &TovixGuiCommonOverviewPushButton::clickedValue, this,
                    &TabAlgoStructureCommonOverviewGui::switchToTab, Qt::UniqueConnection);
    }
    else if (pButton->isEnabled() && !bEnable)
    {
        pButton->setEnabled(false);
        pButton->pTargetPage = nullptr;
    }
}

void TabAlgoStructureCommonOverviewGui::setCheckBoxFlag(int iIndex, T_BOOL* pbFlag)
{
    if (iIndex < 0 || iIndex >= int(m_checkBoxes.size()))
    {
        TovixAlgCoreMessage("Overview page: check box index out of range.", TOVIX_MESSAGE_WARNING);
        return;
    }
    TovixGuiCommonOverviewCheckBox* pBox = m_checkBoxes[size_t(iIndex)];
    pBox->setFlag(pbFlag);
    pBox->setEnabled(pbFlag != nullptr);
}

void TabAlgoStructureCommonOverviewGui::switchToTab(QWidget* pPage)
{
    // A block whose page was cleared, or a page without a tab widget to
    // switch, does nothing.
    if (m_pTargetTabWidget && pPage)
        m_pTargetTabWidget->setCurrentWidget(pPage);
}

void TabAlgoStructureCommonOverviewGui::updateWidgets()
{
    for (auto* pBox : m_checkBoxes)
        pBox->updateValue();
}

int TabAlgoStructureCommonOverviewGui::gridToPixelX(double v, int iOffset) const
{
    return gridToPixel(piXPos, 2 * m_iColumns + 1, v, iOffset);
}

int TabAlgoStructureCommonOverviewGui::gridToPixelY(double v, int iOffset) const
{
    return gridToPixel(piYPos, 2 * m_iRows + 1, v, iOffset);
}

void TabAlgoStructureCommonOverviewGui::resizeEvent(QResizeEvent* ev)
{
    TovixWidget::resizeEvent(ev);
    const int iPageWidth = width();
    const int iPageHeight = height();
    // Nothing to place on before the first size, or without grid arrays (the
    // allocation failed and was reported).
    if (iPageWidth == 0 || iPageHeight == 0 || !piXPos || !piYPos)
        return;
    layoutElements(iPageWidth, iPageHeight);
}

void TabAlgoStructureCommonOverviewGui::setSideWidget(QWidget* pWidget)
{
    if (m_pSideWidget != nullptr)
        m_pSideWidget->removeEventFilter(this);
    m_pSideWidget = pWidget;
    if (pWidget != nullptr)
        pWidget->installEventFilter(this);
}

bool TabAlgoStructureCommonOverviewGui::eventFilter(QObject* pWatched, QEvent* ev)
{
    if (pWatched == m_pSideWidget && ev->type() == QEvent::LayoutRequest && width() > 0 && height() > 0 && piXPos &&
        piYPos)
    {
        const QSize before = m_pSideWidget->size();
        const QSize want = m_pSideWidget->sizeHint().expandedTo(m_pSideWidget->minimumSizeHint());
        if (want != before)
            layoutElements(width(), height());
    }
    return TovixWidget::eventFilter(pWatched, ev);
}

void TabAlgoStructureCommonOverviewGui::computeGrid(int W, int H, int bw, int bh, int L, int T)
{
    const int C = m_iColumns;
    const int R = m_iRows;
    // A page of a single column or row has no gap to share out.
    const int dx = C > 1 ? (W - C * bw - m_iCheckBoxWidth - 2 * L) / (C - 1) : 0;
    int dy = R > 1 ? (H - 2 * T - R * bh) / (R - 1) : 0;
    dy = std::min(dy, TovixGuiMetrics::overviewMaxRowGap());

    piXPos[0] = L;
    for (int i = 0; i < C; ++i)
    {
        piXPos[2 * i + 1] = piXPos[2 * i] + bw;
        piXPos[2 * i + 2] = piXPos[2 * i + 1] + dx;
    }
    piXPos[2 * C] = W - int(m_dMarginFractionX * 167);

    piYPos[0] = T;
    for (int j = 0; j < R; ++j)
    {
        piYPos[2 * j + 1] = piYPos[2 * j] + bh;
        piYPos[2 * j + 2] = piYPos[2 * j + 1] + dy;
    }
    piYPos[2 * R] = H - int(m_dMarginFractionY * 250);
}

QRect TabAlgoStructureCommonOverviewGui::placementRect(const TovixGuiCommonOverviewWidget* r) const
{
    const bool bNarrowOffsets =
        !m_bWide && (r->xo1Narrow != 0 || r->yo1Narrow != 0 || r->xo2Narrow != 0 || r->yo2Narrow != 0);
    const int X1 = gridToPixelX(r->x1, bNarrowOffsets ? r->xo1Narrow : r->xo1);
    const int Y1 = gridToPixelY(r->y1, bNarrowOffsets ? r->yo1Narrow : r->yo1);
    const int X2 = gridToPixelX(r->x2, bNarrowOffsets ? r->xo2Narrow : r->xo2);
    const int Y2 = gridToPixelY(r->y2, bNarrowOffsets ? r->yo2Narrow : r->yo2);
    return QRect(X1, Y1, X2 - X1, Y2 - Y1);
}

int TabAlgoStructureCommonOverviewGui::checkBoxCollisions() const
{
    int iCount = 0;
    for (const auto* cb : m_checkBoxes)
    {
        const QRect box(gridToPixelX(cb->x, cb->xo) + 5, gridToPixelY(cb->y, cb->yo), m_iCheckBoxWidth,
                        m_iCheckBoxHeight);
        for (const auto* pb : m_pushButtons)
            if (box.intersects(placementRect(pb)))
                ++iCount;
        for (const auto* a : m_adders)
        {
            const int sz = m_iAdderSize;
            if (box.intersects(QRect(gridToPixelX(a->x, a->xo) - sz / 2, gridToPixelY(a->y, a->yo) - sz / 2, sz, sz)))
                ++iCount;
        }
    }
    return iCount;
}

void TabAlgoStructureCommonOverviewGui::layoutElements(int W, int H)
{
    const int C = m_iColumns;
    const int R = m_iRows;
    // The side widget's strip comes off the diagram's width.
    const int kSideMargin = 10;
    QSize side(0, 0);
    const bool bSide = m_pSideWidget != nullptr && !(m_pSideWidget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
                                                    m_pSideWidget->testAttribute(Qt::WA_WState_Hidden));
    if (bSide)
    {
        moveToCanvas(m_pSideWidget, m_pCanvas);
        side = m_pSideWidget->sizeHint().expandedTo(m_pSideWidget->minimumSizeHint());
        W = std::max(0, W - side.width() - 2 * kSideMargin);
    }
    m_bWide = (W >= m_iNarrowThreshold);
    const int bw = m_bWide ? TovixGuiMetrics::overviewBlockWidth() : TovixGuiMetrics::overviewBlockWidthNarrow();
    const int bh = m_iBlockHeight;
    const int cbw = m_iCheckBoxWidth;
    m_iBlockWidth = bw;

    const int L = int(W * m_dMarginFractionX);
    const int T = int(H * m_dMarginFractionY);
    // Canvas just wide enough for column gaps of one block width, and just
    // tall enough for row gaps of one block height.
    const int iScrollWidth = (2 * C - 1) * bw + cbw + 2 * L;
    bool bScrollX = W - C * bw - cbw - 2 * L < 0;
    const bool bScrollY = H - 2 * T - R * bh < 0 || H - 2 * T < side.height();
    if (bScrollX)
        W = iScrollWidth;
    if (bScrollY)
        H = std::max((2 * R - 1) * bh, side.height()) + 2 * T;
    computeGrid(W, H, bw, bh, L, T);

    // The gaps must also hold the check boxes the rows really have: where a
    // check box would lie on a block or a summation node, the page scrolls
    // over the canvas with gaps of one block width instead, when that clears
    // it.
    if (!bScrollX && iScrollWidth > W)
    {
        const int iCollisions = checkBoxCollisions();
        if (iCollisions > 0)
        {
            computeGrid(iScrollWidth, H, bw, bh, L, T);
            if (checkBoxCollisions() < iCollisions)
            {
                W = iScrollWidth;
                bScrollX = true;
            }
            else
            {
                computeGrid(W, H, bw, bh, L, T);
            }
        }
    }
    const bool bScroll = bScrollX || bScrollY;
    // The canvas takes its new size before anything is placed on it: a label
    // keeps its text inside the canvas whenever it fits the text again (the
    // canvas changing parent below, under a style sheet, makes it do so), and
    // would otherwise move in from the edge of the canvas's former size.
    m_pCanvas->resize(W, H);

    // Placed widgets first (group-box frames lie behind everything), check
    // boxes last, on top.
    auto placeRecord = [this](const TovixGuiCommonOverviewWidget* r) { r->pWidget->setGeometry(placementRect(r)); };

    for (auto* r : m_widgets)
    {
        if (!r->pWidget)
            continue;
        moveToCanvas(r->pWidget, m_pCanvas);
        placeRecord(r);
    }
    for (auto* c : m_connectors)
    {
        moveToCanvas(c, m_pCanvas);
        const int X1 = gridToPixelX(c->x1(), c->xo1());
        const int Y1 = gridToPixelY(c->y1(), c->yo1());
        if (c->orientation() == 1)
            c->setGeometry(X1 - bw / 2, Y1, bw, gridToPixelY(c->y2(), c->yo2()) - Y1);
        else
            c->setGeometry(X1, Y1 - bh / 2, gridToPixelX(c->x2(), c->xo2()) - X1, bh);
    }
    for (auto* s : m_splitters)
    {
        moveToCanvas(s, m_pCanvas);
        const int sz = m_iSplitterSize;
        s->setGeometry(gridToPixelX(s->x, s->xo) - sz / 2, gridToPixelY(s->y, s->yo) - sz / 2, sz, sz);
    }
    for (auto* a : m_adders)
    {
        moveToCanvas(a, m_pCanvas);
        const int sz = m_iAdderSize;
        a->setGeometry(gridToPixelX(a->x, a->xo) - sz / 2, gridToPixelY(a->y, a->yo) - sz / 2, sz, sz);
    }
    for (auto* lb : m_labels)
    {
        moveToCanvas(lb, m_pCanvas);
        int X = gridToPixelX(lb->x, lb->xo);
        if (lb->alignment() & Qt::AlignRight)
            X -= 2 * bw;
        else if (lb->alignment() & Qt::AlignHCenter)
            X -= bw;
        lb->setGeometry(X, gridToPixelY(lb->y, lb->yo) - bh / 2, 2 * bw, bh);
        lb->showText(m_bWide);
    }
    for (auto* pb : m_pushButtons)
    {
        moveToCanvas(pb, m_pCanvas);
        placeRecord(pb);
        pb->showText(m_bWide);
    }
    for (auto* cb : m_checkBoxes)
    {
        moveToCanvas(cb, m_pCanvas);
        cb->setGeometry(gridToPixelX(cb->x, cb->xo) + 5, gridToPixelY(cb->y, cb->yo), m_iCheckBoxWidth,
                        m_iCheckBoxHeight);
        cb->showText(m_bWide);
        cb->show();
    }

    if (bSide)
        m_pSideWidget->setGeometry(W + kSideMargin, T, side.width(), side.height());

    m_bScrolling = bScroll;
    if (bScroll)
    {
        m_pCanvas->setGeometry(0, 0, W + (bSide ? side.width() + 2 * kSideMargin : 0), H);
        if (m_pScrollArea->parentWidget() != this)
            m_pScrollArea->setParent(this);
        m_pScrollArea->setGeometry(0, 0, width(), height());
        if (m_pScrollArea->widget() != m_pCanvas)
            m_pScrollArea->setWidget(m_pCanvas);
        m_pCanvas->show();
        m_pScrollArea->show();
    }
    else
    {
        if (m_pScrollArea->widget() == m_pCanvas)
            m_pScrollArea->takeWidget();
        m_pScrollArea->hide();
        if (m_pScrollArea->parentWidget() == this)
            m_pScrollArea->setParent(nullptr);
        if (m_pCanvas->parentWidget() != this)
            m_pCanvas->setParent(this);
        m_pCanvas->setGeometry(0, 0, width(), height());
        m_pCanvas->show();
    }
    for (auto* lb : m_labels)
        lb->keepInSight();
}
