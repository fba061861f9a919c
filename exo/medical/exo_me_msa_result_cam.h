#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULT_CAM_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULT_CAM_H
// The pseudo-current arrow map of the Z grid: arrows (dBz/dy, -dBz/dx) from
// backward differences between the sensors, interpolated with F - 1 points
// between neighbouring vectors, at most one cell long, over background
// cells whose blue saturation shows the same magnitude (D times finer), all
// over the background picture.  A grid with fewer than two sensors in a
// direction, or a spacing below 1 pixel, has no arrows and no cells.
// Mode 0 (default) differentiates between the sensors, then interpolates
// the vectors; mode 1 (no control in the window offers it) resamples the
// field on the fine grid first, then differentiates: (nX - 1)(F) x
// (nY - 1)(F) arrows.
// Arrows and cells remain scene items (place, turn, scale, colour) but are
// drawn by their two groups in one pass each; the cells are filled without
// antialiasing, so neighbours meet without seams.

#include <QBrush>
#include <QGraphicsItem>
#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QPen>
#include <QPolygonF>

#include <vector>

class QGraphicsPixmapItem;
class TovixExoMeMsaParams;

class TovixExoMeMsaResultCAMArrow : public QGraphicsItem
{
public:
    explicit TovixExoMeMsaResultCAMArrow(double dNominalLength);
    QRectF boundingRect() const override { return QRectF(-30, -30, 60, 60); }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    double nominalLength() const { return mdLength; }
    // The head's tip (unrotated, unscaled), for tests.
    QPointF tip() const { return mHead.isEmpty() ? QPointF() : mHead[0]; }
    QLineF shaft() const { return mShaft; }

private:
    double mdLength;
    QPolygonF mHead;
    QLineF mShaft;
    QPen mPen;
    QBrush mBrush;
};

class denRect : public QGraphicsItem
{
public:
    denRect(double w, double h);
    QRectF boundingRect() const override { return mRect; }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    // Takes the colour; the owner requests the repaint.
    void setColor(const QColor& colour);
    QColor color() const { return mBrush.color(); }
    // Paints the cell at its position in its parent's coordinates (the
    // cell layer paints all cells in one pass).
    void paintInParent(QPainter* pPainter) const;

private:
    QRectF mRect;
    QBrush mBrush;
    QPen mPen;
};

// The background cells as one scene item: thousands of cells drawn in one
// paint call instead of one item paint each (the cells stay items of the
// group, holding their place and colour, but are not drawn one by one).
class TovixExoMeMsaResultCAMCells : public QGraphicsItemGroup
{
public:
    explicit TovixExoMeMsaResultCAMCells(const std::vector<denRect*>* pvCells) : mpvCells(pvCells) {}
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;

private:
    const std::vector<denRect*>* mpvCells;
};

// The arrows likewise: each arrow item keeps its place, turn and scale; the
// layer draws them all in one paint call.
class TovixExoMeMsaResultCAMArrows : public QGraphicsItemGroup
{
public:
    explicit TovixExoMeMsaResultCAMArrows(const std::vector<TovixExoMeMsaResultCAMArrow*>* pvArrows)
        : mpvArrows(pvArrows)
    {
    }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;

private:
    const std::vector<TovixExoMeMsaResultCAMArrow*>* mpvArrows;
};

class TovixExoMeMsaResultCAM : public QGraphicsScene
{
    Q_OBJECT
public:
    TovixExoMeMsaResultCAM(const TovixExoMeMsaParams* pParams, int iLX, int iLY, int iInterpolation,
                           int iDensityFactor, double dArrowLength, QObject* pParent = nullptr);
    void buildGrid(int nX, int nY, int iLX, int iLY);
    void setMapPos(int iX, int iY, int gridType);
    void redraw(float f);

    const TovixExoMeMsaParams* mpParams;
    float mfTime = 0.0f;
    int mbMode = 0;
    int miNumSensorX = 0, miNumSensorY = 0;
    int miDistX, miDistY;
    int miIp, miDensityFactor, miBgIp;
    double mdArrowLength;
    // Arrow grid A x B with cells cw x ch; background grid A' x B'.
    int miArrowCols = 0, miArrowRows = 0, miBgCols = 0, miBgRows = 0;
    double mdCellWidth = 0.0, mdCellHeight = 0.0;
    std::vector<float> mvJx, mvJy;              // raw field
    std::vector<float> mvArrowJx, mvArrowJy;    // arrow vectors
    std::vector<float> mvBgJx, mvBgJy;          // background vectors
    std::vector<double> mvBz;                   // the Z grid at the redraw's time
    std::vector<TovixExoMeMsaResultCAMArrow*> mvArrows;
    std::vector<denRect*> mvCells;
    QGraphicsItemGroup* mpArrowGroup;
    QGraphicsItemGroup* mpBackgroundGroup;
    QGraphicsItemGroup* mpMapGroup;
    QGraphicsPixmapItem* mpBackgroundImage = nullptr;

public slots:
    void changeIp(int iInterpolVal);
    void changeDensityFactor(int iDenFac);
    void changeArrowLength(double dArrowLen);
    void changeMode(int bMode);

private:
    // Arrows (or cells) per side with p points between neighbours.
    int countOf(int n, int p) const;
    // The vectors with p points between neighbours in the map's order (the
    // raw field of the default order computed before); false when there is
    // no field.
    bool vectorsAt(int p, size_t nExpected, std::vector<float>* pvJx, std::vector<float>* pvJy);
    void setArrow(TovixExoMeMsaResultCAMArrow* pArrow, float fJx, float fJy);
    void setCellColor(denRect* pCell, float fJx, float fJy);
};

#endif
