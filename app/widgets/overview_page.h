#ifndef TOVIX_APP_WIDGETS_OVERVIEW_PAGE_H
#define TOVIX_APP_WIDGETS_OVERVIEW_PAGE_H

// Block-diagram overview pages: blocks (push buttons that switch a tab widget
// to a sub-tab), "On" check boxes bound to activation flags of core structs,
// labels, signal lines with arrowheads, junction dots and summation nodes,
// all placed on a grid of block columns and rows with stretchable gaps.
//
// Grid coordinates: for C block columns the 2C + 1 vertical grid lines are
// numbered 0 .. 2C; line 2i is the left edge of column i, line 2i + 1 its
// right edge.  Fractions lie proportionally between two lines.  Rows likewise.
// A pixel offset is added after the conversion; where positions are compared
// one pixel of offset weighs 0.01 grid units.

#include <QFont>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/tovix_widget.h"

class QColor;
class QScrollArea;
class QTabWidget;

// Summation node: a circle with a plus.
class Adder : public QWidget
{
public:
    explicit Adder(QWidget* parent = nullptr);
    ~Adder() override;

    bool isActive() const { return m_bActive; }
    void setActive(bool bActive);

protected:
    void paintEvent(QPaintEvent* ev) override;

private:
    bool m_bActive;
};

// Junction dot where a line branches off another one.
class Splitter : public QWidget
{
public:
    Splitter(QWidget* parent, bool bFilled);

    bool isActive() const { return m_bActive; }
    bool isFilled() const { return m_bFilled; }
    void setActive(bool bActive);

protected:
    void paintEvent(QPaintEvent* ev) override;

private:
    bool m_bActive;
    bool m_bFilled;
};

// Straight signal line, drawn along the middle of the widget.  Orientation 0
// is horizontal, 1 vertical.  The kind selects arrowhead and colour:
// 0/1 up, 2/3 down, 4/5 left, 6/7 right, 8/9 none; odd kinds up to 9 are red.
class Connector : public QWidget
{
public:
    Connector(QWidget* parent, int iOrientation, int iKind);

    int orientation() const { return m_iOrientation; }
    int kind() const { return m_iKind; }
    bool isActive() const { return m_bActive; }
    // Stores the flag and repaints at once.
    void setActive(bool bActive);

    // Colour the line is drawn in: red for the red kinds, otherwise black
    // (gray while inactive).
    QColor lineColour() const;
    static bool kindHasArrowhead(int iKind) { return iKind >= 0 && iKind <= 7; }
    static bool kindIsRed(int iKind) { return iKind >= 0 && iKind <= 9 && (iKind % 2) == 1; }

protected:
    void paintEvent(QPaintEvent* ev) override;

private:
    int m_iOrientation;
    int m_iKind;
    bool m_bActive;
};

// A line of an overview page, between two grid positions.
class TovixGuiCommonOverviewConnector : public Connector
{
public:
    // The active argument is not applied: overview lines are always drawn in
    // the active colour.
    TovixGuiCommonOverviewConnector(int iOrientation, int iKind, QWidget* parent, double x1, double y1, int xo1,
                                    int yo1, double x2, double y2, int xo2, int yo2, bool bActive);

    // Stores the end points so that on each axis, independently, the start
    // holds the smaller position.
    void setEndPoints(double x1, double y1, int xo1, int yo1, double x2, double y2, int xo2, int yo2);

    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    int xo1() const { return m_xo1; }
    int yo1() const { return m_yo1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }
    int xo2() const { return m_xo2; }
    int yo2() const { return m_yo2; }

private:
    double m_x1, m_y1;
    int m_xo1, m_yo1;
    double m_x2, m_y2;
    int m_xo2, m_yo2;
};

class TovixGuiCommonOverviewSplitter : public Splitter
{
public:
    TovixGuiCommonOverviewSplitter(QWidget* parent, double x, double y, int xo, int yo);
    double x, y;
    int xo, yo;
};

class TovixGuiCommonOverviewAdder : public Adder
{
public:
    TovixGuiCommonOverviewAdder(QWidget* parent, double x, double y, int xo, int yo);
    double x, y;
    int xo, yo;
};

// Texts of the elements.  A layout pass shows the wide or the narrow text;
// when that text is wider than the room its box leaves for it (measured with
// the element's font), the narrow text is taken when it fits, otherwise the
// element's font is made smaller (down to three fifths of it, not below
// 6 pt) until the narrow text fits, and only a text that fits in none is
// shortened with an ellipsis.  A shortened or replaced wide text is offered
// in full as the tool tip (unless the builder set one).  Fonts changed later
// (the GUI controller scales them after the build) refit the text at once.

// The font an element shows its text in: its own, or a smaller one where
// the text fits.  Remembers the element's own font across its own changes.
class TovixOverviewTextFit
{
public:
    // Sets the element's font for the texts and the room (pixels) and
    // returns the text to show in it.
    QString apply(QWidget* pElement, const QString& qPreferred, const QString& qNarrow, int iRoom);
    // To be called from the element's changeEvent: false for the font
    // change apply made itself (no refit needed).
    bool notice(const QWidget* pElement, const QEvent* ev);

private:
    QFont m_base;
    bool m_bBase = false;
    bool m_bSetting = false;
    qreal m_dShrunk = 0.0;  // the smaller size given to the element, 0 while none
};
// Puts an element of a hand-drawn block diagram (a label, a block or an
// "On" box) into its box.  The element keeps its own font where its minimum
// size fits the box; otherwise it takes the largest smaller one, in half
// points down to three fifths of it (not below 6 pt), that fits.  An element
// still larger than its box at that size gets a box as large as it needs,
// grown from the edges it keeps: a label those of its alignment (the top
// for a top-aligned label, the bottom for a bottom-aligned one, both around
// the middle otherwise; likewise sideways), anything else its top and left.  The element remembers its own font and its
// box: a font set later from outside (the GUI controller scales the fonts
// after the build) becomes its own font and is fitted to the box at once.
// Set the element's text before placing it.
void placeInDiagram(QWidget* pElement, const QRect& box);
// A control that a layout keeps within a maximum size smaller than it needs
// in its own font (a button capped in height) takes, like an element of a
// diagram, the largest smaller font down to three fifths of its own (not
// below 6 pt) whose minimum size fits; later font changes are fitted too.
void fitToMaximumSize(QWidget* pWidget);
// A box of fixed width whose layout needs more room than that: its labels
// take smaller fonts, each the same fraction of its own, in half points of
// the largest down to three fifths (not below 6 pt), the largest at which
// the layout fits.  Fonts set later (the controller's scaling) are fitted
// when the box is shown next.  Call it once the box holds its labels.
void fitTextsToWidth(QWidget* pBox);
// A minimum width of at least iWidth that never hides the minimum the
// widget's layout needs (a minimum set on a widget replaces its layout's),
// nor, for a group box, the room its title takes with the style's margins
// on both sides: kept up to date as the contents, fonts and style change.
void keepMinimumWidth(QWidget* pWidget, int iWidth);

class TovixGuiCommonOverviewLabel : public QLabel
{
public:
    TovixGuiCommonOverviewLabel(QWidget* parent, const QString& qWideText, const QString& qNarrowText,
                                int iAlignment, double x, double y, int xo, int yo);
    // Shows the text of the layout that fits the label's box; a wide text
    // of more lines than the box is high gives way to a lower narrow one.
    void showText(bool bWide);
    // On its canvas, with the other elements placed: a text of more lines
    // than its box holds gets a higher box; a text reaching past the canvas
    // moves in; a text lying on an "On" box, a block or a summation node
    // beside it gets a box that ends before it, and is fitted to that.  Also
    // after every refit.
    void keepInSight();
    QString qWideText, qNarrowText;
    double x, y;
    int xo, yo;

protected:
    void changeEvent(QEvent* ev) override;

private:
    void refit();

    bool m_bWide = true;
    bool m_bPlaced = false;  // shown by a layout pass: font changes refit the text
    int m_iBoxHeight = 0;    // of the box the layout pass gave it
    QString m_qAutoToolTip;
    TovixOverviewTextFit m_fit;
};

class TovixGuiCommonOverviewCheckBox : public TovixGuiCheckBox
{
public:
    TovixGuiCommonOverviewCheckBox(QWidget* parent, T_BOOL* pbFlag, const QString& qWideText,
                                   const QString& qNarrowText, double x, double y, int xo, int yo);
    void showText(bool bWide);
    QString qWideText, qNarrowText;
    double x, y;
    int xo, yo;

protected:
    void changeEvent(QEvent* ev) override;

private:
    bool m_bWide = true;
    bool m_bPlaced = false;  // shown by a layout pass: font changes refit the text
    QString m_qAutoToolTip;
    TovixOverviewTextFit m_fit;
};

// Placement of a widget over a rectangle of the grid; the widget is not owned
// by the record.  Separate offsets apply to narrow pages when any of them is
// non-zero.
class TovixGuiCommonOverviewWidget
{
public:
    TovixGuiCommonOverviewWidget(QWidget* pWidget, double x1, double y1, int xo1, int yo1, double x2, double y2,
                                 int xo2, int yo2, int xo1Narrow, int yo1Narrow, int xo2Narrow, int yo2Narrow);

    QWidget* pWidget;
    double x1, y1, x2, y2;
    int xo1, yo1, xo2, yo2;                              // wide layout
    int xo1Narrow, yo1Narrow, xo2Narrow, yo2Narrow;      // narrow layout
};

// A block.  Clicking it emits clickedValue with its target page.
class TovixGuiCommonOverviewPushButton : public QPushButton, public TovixGuiCommonOverviewWidget
{
    Q_OBJECT

public:
    TovixGuiCommonOverviewPushButton(QWidget* parent, const QString& qWideText, const QString& qNarrowText,
                                     QWidget* pTargetPage, double x, double y, int xo, int yo, double width,
                                     double height);

    // Stores the layout in bWideLayout and shows its text, fitted to the
    // block as for the labels.
    void showText(bool bWide);

    bool bWideLayout;
    QString qWideText, qNarrowText;
    QWidget* pTargetPage;

signals:
    void clickedValue(QWidget* pPage);

public slots:
    void clickedSlot();

protected:
    void changeEvent(QEvent* ev) override;

private:
    bool m_bPlaced = false;
    QString m_qAutoToolTip;
    TovixOverviewTextFit m_fit;
};

class TabAlgoStructureCommonOverviewGui : public TovixWidget
{
    Q_OBJECT

public:
    TabAlgoStructureCommonOverviewGui(int iColumns, int iRows, QTabWidget* pTargetTabWidget,
                                      const QString& qInfoPage, TovixWidget* pParentTovixWidget,
                                      QWidget* parent);
    ~TabAlgoStructureCommonOverviewGui() override;

    TovixGuiCommonOverviewPushButton* addPushButton(QWidget* pInitialParent, const QString& qWideText,
                                                    const QString& qNarrowText, bool bEnabled, QWidget* pTargetPage,
                                                    double x, double y, int xo, int yo, double width,
                                                    double height);
    TovixGuiCommonOverviewCheckBox* addCheckBox(QWidget* pInitialParent, T_BOOL* pbFlag, double x, double y, int xo,
                                                int yo, const QString& qWideText, const QString& qNarrowText);
    TovixGuiCommonOverviewLabel* addLabel(const QString& qWideText, const QString& qNarrowText, int iAlignment,
                                          double x, double y, int xo, int yo);
    TovixGuiCommonOverviewConnector* addConnector(int iOrientation, int iKind, double x1, double y1, int xo1,
                                                  int yo1, double x2, double y2, int xo2, int yo2, bool bActive);
    TovixGuiCommonOverviewWidget* addWidget(QWidget* pWidget, double x1, double y1, int xo1, int yo1, double x2,
                                            double y2, int xo2, int yo2, int xo1Narrow, int yo1Narrow,
                                            int xo2Narrow, int yo2Narrow);
    TovixGuiCommonOverviewSplitter* addSplitter(double x, double y, int xo, int yo);
    // Trims or cuts the connectors that reach the point, then adds the node.
    TovixGuiCommonOverviewAdder* addAdder(double x, double y, int xo, int yo);

    // Cuts vertical connectors where horizontal ones cross them (6-pixel gap).
    void updateConnectorGeometry();
    // Adds splitters and adders where connectors meet.
    void updateConnectorJunctions();

    void setPushButtonEnabled(int iIndex, bool bEnable, QWidget* pTargetPage);
    void setCheckBoxFlag(int iIndex, T_BOOL* pbFlag);
    void setHorizontalMarginFraction(double dFraction) { m_dMarginFractionX = dFraction; }
    // Page width in pixels below which the narrow texts are shown (takes
    // effect at the next layout pass).
    void setNarrowWidthThreshold(int iPixels) { m_iNarrowThreshold = iPixels; }
    int narrowWidthThreshold() const { return m_iNarrowThreshold; }
    // A widget beside the diagram, on its right, level with the diagram's
    // top (a box of switches that belongs to the diagram but fits nowhere
    // between its elements).  It gets its size hint (at least its minimum)
    // and a margin on both sides; the grid keeps out of that width, and the
    // page scrolls where it is too low for it.  It becomes a child of the
    // canvas.  An explicitly hidden widget takes no room.
    // A new size hint of the widget (its fonts were scaled) lays the page
    // out again.
    void setSideWidget(QWidget* pWidget);
    QWidget* sideWidget() const { return m_pSideWidget; }

    // Grid line positions of the last layout pass, in canvas pixels.
    const int* xPositions() const { return piXPos; }
    const int* yPositions() const { return piYPos; }
    int columns() const { return m_iColumns; }
    int rows() const { return m_iRows; }
    bool isWideLayout() const { return m_bWide; }
    bool isScrolling() const { return m_bScrolling; }
    QWidget* canvas() const { return m_pCanvas; }
    QScrollArea* scrollArea() const { return m_pScrollArea; }

    const std::vector<TovixGuiCommonOverviewPushButton*>& pushButtons() const { return m_pushButtons; }
    const std::vector<TovixGuiCommonOverviewCheckBox*>& checkBoxes() const { return m_checkBoxes; }
    const std::vector<TovixGuiCommonOverviewLabel*>& labels() const { return m_labels; }
    const std::vector<TovixGuiCommonOverviewConnector*>& connectors() const { return m_connectors; }
    const std::vector<TovixGuiCommonOverviewSplitter*>& splitters() const { return m_splitters; }
    const std::vector<TovixGuiCommonOverviewWidget*>& placedWidgets() const { return m_widgets; }
    const std::vector<TovixGuiCommonOverviewAdder*>& adders() const { return m_adders; }

public slots:
    void switchToTab(QWidget* pPage);
    // Every check box re-reads its flag.
    void updateWidgets();

protected:
    void resizeEvent(QResizeEvent* ev) override;
    bool eventFilter(QObject* pWatched, QEvent* ev) override;

private:
    int gridToPixelX(double v, int iOffset) const;
    int gridToPixelY(double v, int iOffset) const;
    void layoutElements(int iWidth, int iHeight);
    // Grid lines of a canvas of the given size (steps 6 to 8 of a pass).
    void computeGrid(int W, int H, int bw, int bh, int L, int T);
    // Check boxes that would lie on a block or a summation node with the
    // current grid lines.
    int checkBoxCollisions() const;
    QRect placementRect(const TovixGuiCommonOverviewWidget* r) const;

    int* piXPos;  // 2C + 1 vertical grid lines
    int* piYPos;  // 2R + 1 horizontal grid lines
    QTabWidget* m_pTargetTabWidget;
    int m_iColumns;
    int m_iRows;
    int m_iBlockHeight;
    int m_iCheckBoxWidth;
    int m_iCheckBoxHeight;
    int m_iAdderSize;
    int m_iSplitterSize;
    int m_iNarrowThreshold;
    double m_dMarginFractionX;
    double m_dMarginFractionY;
    QScrollArea* m_pScrollArea;
    QWidget* m_pCanvas;
    bool m_bWide;
    bool m_bScrolling;
    int m_iBlockWidth;  // of the last layout pass
    QPointer<QWidget> m_pSideWidget;  // owned by the canvas once placed

    std::vector<TovixGuiCommonOverviewPushButton*> m_pushButtons;
    std::vector<TovixGuiCommonOverviewCheckBox*> m_checkBoxes;
    std::vector<TovixGuiCommonOverviewLabel*> m_labels;
    std::vector<TovixGuiCommonOverviewConnector*> m_connectors;
    std::vector<TovixGuiCommonOverviewSplitter*> m_splitters;
    std::vector<TovixGuiCommonOverviewWidget*> m_widgets;
    std::vector<TovixGuiCommonOverviewAdder*> m_adders;
};

// Connectors of a diagram as rows of a table, each as addConnector takes it
// (drawn on the diagram's own widget): orientation (0 horizontal, 1
// vertical), kind, then both ends in cells, without or with offsets in
// pixels.
struct tTovixOverviewLine
{
    int iOrientation, iKind;
    double x1, y1, x2, y2;
};
struct tTovixOverviewLineOffset
{
    int iOrientation, iKind;
    double x1, y1;
    int xo1, yo1;
    double x2, y2;
    int xo2, yo2;
};

inline void addOverviewLine(TabAlgoStructureCommonOverviewGui* o, const tTovixOverviewLine& l)
{
    o->addConnector(l.iOrientation, l.iKind, l.x1, l.y1, 0, 0, l.x2, l.y2, 0, 0, true);
}
inline void addOverviewLine(TabAlgoStructureCommonOverviewGui* o, const tTovixOverviewLineOffset& l)
{
    o->addConnector(l.iOrientation, l.iKind, l.x1, l.y1, l.xo1, l.yo1, l.x2, l.y2, l.xo2, l.yo2, true);
}
template <typename Line, std::size_t N>
inline void addOverviewLines(TabAlgoStructureCommonOverviewGui* o, const Line (&aLines)[N])
{
    for (const Line& l : aLines)
        addOverviewLine(o, l);
}

#endif
