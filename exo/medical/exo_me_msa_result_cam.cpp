/*
 * Draws the pseudo-current map: a layer of coloured cells with a layer of arrows on top, both
 * computed from the Z grid's sensor values. buildGrid sizes both layers from sensor count,
 * spacing, interpolation and mode, then calls redraw, which reads the sensors at one time position
 * and sets each arrow's scale and rotation and the cells' colours. The layers paint straight from
 * mvArrows and mvCells, so those vectors must not hold a deleted item when Qt paints. Changes of
 * interpolation, density or mode go through buildGrid, because the arrays in redraw rely on its
 * counts.
 */
#include "exo/medical/exo_me_msa_result_cam.h"

#include <QColor>
#include <QGraphicsItemGroup>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include "exo/medical/exo_me_msa_maths.h"
#include "exo/medical/exo_me_msa_params.h"

// ------------------------------------------------------------ arrow

TovixExoMeMsaResultCAMArrow::TovixExoMeMsaResultCAMArrow(double dNominalLength)
    : mdLength(dNominalLength), mPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
      mBrush(Qt::black, Qt::SolidPattern)
{
    // A nominal length of 100 gives a shaft of 80 and head sides of 20, with the tip at y = -50
    // and the shaft end near 47. The arrow thus points up and is roughly centred on the origin,
    // about which it is rotated. Below 5 the head side truncates to 0 and the head shrinks to a
    // point.
    const int s = static_cast<int>(0.8 * dNominalLength);
    const int a = static_cast<int>(0.2 * dNominalLength);
    const QPointF tip(0.0, (a - s) / 2.0 - a);
    const double dPi = M_PI;
    const QPointF left = tip + a * QPointF(std::cos(dPi * 120.0 / 180.0), std::sin(dPi * 120.0 / 180.0));
    const QPointF right = tip + a * QPointF(std::cos(dPi * 60.0 / 180.0), std::sin(dPi * 60.0 / 180.0));
    mHead << tip << left << right;
    const QPointF base = (left + right) / 2.0;
    mShaft = QLineF(base, base + QPointF(0.0, s));
    setTransformOriginPoint(0, 0);
    setZValue(1);
}

void TovixExoMeMsaResultCAMArrow::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    pPainter->setPen(mPen);
    pPainter->setRenderHint(QPainter::Antialiasing, true);
    pPainter->setBrush(mBrush);
    pPainter->drawLine(mShaft);
    pPainter->drawPolygon(mHead, Qt::OddEvenFill);
}

// ------------------------------------------------------------ cell

denRect::denRect(double w, double h)
    : mRect(0, 0, w, h), mBrush(Qt::black, Qt::SolidPattern),
      mPen(Qt::transparent, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
{
    setZValue(0.5);
}

void denRect::setColor(const QColor& colour)
{
    // The map repaints the cells' area once after colouring all of them
    // (one request for thousands of cells).
    mBrush.setColor(colour);
    mPen.setColor(colour);
}

void denRect::paintInParent(QPainter* pPainter) const
{
    // Only the position is applied, so a cell must not be rotated or scaled.
    pPainter->fillRect(mRect.translated(pos()), mBrush.color());
}

void TovixExoMeMsaResultCAMCells::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Without antialiasing, neighbouring cells meet without blended seams at fractional edges.
    pPainter->setRenderHint(QPainter::Antialiasing, false);
    for (const denRect* pCell : *mpvCells)
        pCell->paintInParent(pPainter);
}

void TovixExoMeMsaResultCAMArrows::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Each arrow starts again from this transform, since otherwise the placements would add up; it
    // is put back at the end for whatever is painted next.
    const QTransform base = pPainter->transform();
    for (TovixExoMeMsaResultCAMArrow* pArrow : *mpvArrows)
    {
        if (pArrow->scale() == 0.0)
            continue;  // nothing to see
        QTransform t = base;
        // Position, then rotation, then scale, the order Qt itself uses for an item, so the arrow
        // turns and grows about its own origin.
        t.translate(pArrow->pos().x(), pArrow->pos().y());
        t.rotate(pArrow->rotation());
        t.scale(pArrow->scale(), pArrow->scale());
        pPainter->setTransform(t);
        pArrow->paint(pPainter, nullptr, nullptr);
    }
    pPainter->setTransform(base);
}

void denRect::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    pPainter->setPen(mPen);
    pPainter->setBrush(mBrush);
    pPainter->setRenderHint(QPainter::Antialiasing, true);
    pPainter->drawRect(mRect);
}

// ------------------------------------------------------------ map

TovixExoMeMsaResultCAM::TovixExoMeMsaResultCAM(const TovixExoMeMsaParams* pParams, int iLX, int iLY,
                                               int iInterpolation, int iDensityFactor, double dArrowLength,
                                               QObject* pParent)
    : QGraphicsScene(pParent), mpParams(pParams), miDistX(iLX), miDistY(iLY),
      miIp(iInterpolation < 1 ? 0 : iInterpolation - 1), miDensityFactor(iDensityFactor < 0 ? 0 : iDensityFactor),
      miBgIp(0), mdArrowLength(dArrowLength)
{
    // The interpolation argument counts from 1 while miIp counts from 0: a value of 3 gives miIp
    // 2, and with density factor 2 the cells use 4.
    miBgIp = miDensityFactor * miIp;
    // Every redraw turns and scales every arrow: an index of item positions
    // would be rebuilt at each tick for nothing.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    mpArrowGroup = new TovixExoMeMsaResultCAMArrows(&mvArrows);
    mpBackgroundGroup = new TovixExoMeMsaResultCAMCells(&mvCells);
    mpMapGroup = new QGraphicsItemGroup();
    // Siblings of equal Z value are drawn in the order they were added, so the cells go in before
    // the arrows.
    mpMapGroup->addToGroup(mpBackgroundGroup);
    mpMapGroup->addToGroup(mpArrowGroup);
    addItem(mpMapGroup);
    mpMapGroup->setPos(0, 0);
    // An explicit rectangle keeps Qt from growing the scene with its items.
    setSceneRect(0, 0, 605, 605);
    if (pParams != nullptr && pParams->mpImageLoad != nullptr && pParams->mpImageLoad->mpBackgroundImage != nullptr)
    {
        // The picture stays outside mpMapGroup, so setMapPos shifts the map over it, and its
        // negative Z value puts it behind the map.
        mpBackgroundImage = addPixmap(*pParams->mpImageLoad->mpBackgroundImage);
        mpBackgroundImage->setTransformationMode(Qt::SmoothTransformation);
        mpBackgroundImage->setZValue(-1);
    }
}

void TovixExoMeMsaResultCAM::buildGrid(int nX, int nY, int iLX, int iLY)
{
    miNumSensorX = nX;
    miNumSensorY = nY;
    miDistX = iLX;
    miDistY = iLY;
    // Fewer than two sensors in a direction or no spacing: no field at all,
    // decided before anything is divided.
    const bool bField = nX >= 2 && nY >= 2 && iLX >= 1 && iLY >= 1;
    // The field spans the gaps between sensors: 4 sensors 50 apart give 150, which in mode 1 with
    // miIp 1 makes 6 columns of 25.
    const double W = bField ? double(iLX) * (nX - 1) : 0.0;
    const double H = bField ? double(iLY) * (nY - 1) : 0.0;
    miArrowCols = bField ? countOf(nX, miIp) : 0;
    miArrowRows = bField ? countOf(nY, miIp) : 0;
    mdCellWidth = bField ? W / miArrowCols : 0.0;
    mdCellHeight = bField ? H / miArrowRows : 0.0;
    const size_t nArrows = static_cast<size_t>(miArrowCols) * static_cast<size_t>(miArrowRows);
    // Existing arrows are reused and only the difference is deleted or added. A reused arrow keeps
    // the nominal length of the cell width it was created with, so setArrow passes that length
    // along with the current mdCellWidth.
    while (mvArrows.size() > nArrows)
    {
        // Deleting a graphics item also detaches it from its group; the pointer must leave the
        // vector too, as the layer paints from it.
        delete mvArrows.back();
        mvArrows.pop_back();
    }
    while (mvArrows.size() < nArrows)
    {
        auto* pArrow = new TovixExoMeMsaResultCAMArrow(mdCellWidth);
        pArrow->setFlag(QGraphicsItem::ItemHasNoContents, true);  // drawn by the group
        mpArrowGroup->addToGroup(pArrow);
        mvArrows.push_back(pArrow);
    }
    // Arrows sit at cell centres, row by row. Scene y grows downwards, so the negative sign puts
    // row 0 at the bottom and later rows above it.
    for (int i = 0; i < miArrowRows; ++i)
        for (int j = 0; j < miArrowCols; ++j)
            mvArrows[static_cast<size_t>(i * miArrowCols + j)]->setPos((j + 0.5) * mdCellWidth,
                                                                       -(i + 0.5) * mdCellHeight);
    miBgIp = miDensityFactor * miIp;
    for (denRect* p : mvCells)
        delete p;
    mvCells.clear();
    miBgCols = bField ? countOf(nX, miBgIp) : 0;
    miBgRows = bField ? countOf(nY, miBgIp) : 0;
    if (bField)
    {
        const double cw = W / miBgCols, ch = H / miBgRows;
        mvCells.reserve(static_cast<size_t>(miBgCols) * static_cast<size_t>(miBgRows));
        for (int i = 0; i < miBgRows; ++i)
            for (int j = 0; j < miBgCols; ++j)
            {
                auto* pCell = new denRect(cw, ch);
                pCell->setFlag(QGraphicsItem::ItemHasNoContents, true);  // drawn by the group
                mpBackgroundGroup->addToGroup(pCell);
                // A cell is placed by its top left corner, hence i + 1: row 0 covers -ch to 0.
                pCell->setPos(j * cw, -(i + 1) * ch);
                mvCells.push_back(pCell);
            }
    }
    // New arrows and cells have no field values yet, so the last shown time is drawn again.
    redraw(mfTime);
}

// Centres the map on (iX, iY) for the Z grid and ignores the other grids. The map extends right
// and up from its origin, so the origin goes half a width left and half a height down: a 150 x 100
// map centred on (300, 300) starts at (225, 350).
void TovixExoMeMsaResultCAM::setMapPos(int iX, int iY, int gridType)
{
    if (gridType != 2)
        return;
    const double W = miNumSensorX >= 2 ? double(miDistX) * (miNumSensorX - 1) : 0.0;
    const double H = miNumSensorY >= 2 ? double(miDistY) * (miNumSensorY - 1) : 0.0;
    mpMapGroup->setPos(iX - static_cast<int>(W / 2), iY + static_cast<int>(H / 2));
}

void TovixExoMeMsaResultCAM::redraw(float f)
{
    mfTime = f;
    mvJx.clear(), mvJy.clear(), mvArrowJx.clear(), mvArrowJy.clear(), mvBgJx.clear(), mvBgJy.clear();
    const int nX = miNumSensorX, nY = miNumSensorY;
    if (mvArrows.empty() || nX < 2 || nY < 2)
        return;
    mvBz.assign(static_cast<size_t>(nX * nY), 0.0);
    // Without parameters the sensors read 0.
    for (int k = 0; k < nX * nY; ++k)
        mvBz[static_cast<size_t>(k)] = mpParams != nullptr ? mpParams->getSensorValue(k, f, 2) : 0.0;
    // Mode 0 computes one vector per square of four neighbouring sensors, which vectorsAt then
    // interpolates, so this has to come first. Mode 1 skips it and derives the fine vectors
    // directly from mvBz.
    if (mbMode == 0)
    {
        const size_t nRaw = static_cast<size_t>((nX - 1) * (nY - 1));
        mvJx.resize(nRaw), mvJy.resize(nRaw);
        if (exoMeMsaPseudoCurrent(mvBz.data(), nX, nY, miDistX, miDistY, mvJx.data(), mvJy.data()) == 0)
            return;
    }
    if (!vectorsAt(miIp, mvArrows.size(), &mvArrowJx, &mvArrowJy))
    {
        // A fine spacing below one pixel: no field.
        mvArrowJx.clear(), mvArrowJy.clear();
        for (auto* pArrow : mvArrows)
            pArrow->setScale(0.0);
        mpArrowGroup->update();
        return;
    }
    for (size_t k = 0; k < mvArrows.size(); ++k)
    {
        setArrow(mvArrows[k], mvArrowJx[k], mvArrowJy[k]);
        // With factor 1 the cells have the same resolution as the arrows, so cell k takes the
        // vector of arrow k and nothing is computed twice.
        if (miDensityFactor == 1 && k < mvCells.size())
            setCellColor(mvCells[k], mvArrowJx[k], mvArrowJy[k]);
    }
    // Larger factors need vectors of their own: in mode 1 with 4 sensors across, miIp 2 and factor
    // 2 there are 9 arrows but 15 cells per row.
    if (miDensityFactor >= 2)
    {
        miBgIp = miDensityFactor * miIp;
        if (vectorsAt(miBgIp, mvCells.size(), &mvBgJx, &mvBgJy))
            for (size_t k = 0; k < mvCells.size(); ++k)
                setCellColor(mvCells[k], mvBgJx[k], mvBgJy[k]);
    }
    // The layers repaint their whole area once.
    if (!mvCells.empty())
        mpBackgroundGroup->update();
    mpArrowGroup->update();
}

int TovixExoMeMsaResultCAM::countOf(int n, int p) const
{
    // In mode 1 each gap between sensors is split into p + 1 parts. The count depends on the mode,
    // so a mode change has to resize both layers.
    return mbMode == 1 ? (n < 2 ? 0 : (n - 1) * (p + 1)) : exoMeMsaInterpolatedCount(n, p);
}

// Fills both vectors at interpolation p from mvBz in mode 1, or from mvJx and mvJy in mode 0.
// nExpected must be the column count times the row count that countOf gives for p, because the
// interpolation is not told the size of its output. Only mode 1 can report failure, when the
// number of vectors differs from nExpected.
bool TovixExoMeMsaResultCAM::vectorsAt(int p, size_t nExpected, std::vector<float>* pvJx, std::vector<float>* pvJy)
{
    const int nX = miNumSensorX, nY = miNumSensorY;
    pvJx->resize(nExpected), pvJy->resize(nExpected);
    if (mbMode == 1)
        return exoMeMsaPseudoCurrentFine(mvBz.data(), nX, nY, miDistX, miDistY, p, pvJx->data(), pvJy->data()) ==
               static_cast<int>(nExpected);
    exoMeMsaInterpolate(mvJx.data(), nX, nY, p, pvJx->data());
    exoMeMsaInterpolate(mvJy.data(), nX, nY, p, pvJy->data());
    return true;
}

void TovixExoMeMsaResultCAM::setArrow(TovixExoMeMsaResultCAMArrow* pArrow, float fJx, float fJy)
{
    float fScale = 0.0f;
    double dRotation = 0.0;
    exoMeMsaArrowOf(fJx, fJy, mdArrowLength, pArrow->nominalLength(), mdCellWidth, &fScale, &dRotation);
    pArrow->setScale(fScale);
    pArrow->setRotation(dRotation);
}

void TovixExoMeMsaResultCAM::setCellColor(denRect* pCell, float fJx, float fJy)
{
    // Hue and brightness are fixed and only the saturation follows the vector, from white at 0 to
    // full blue at 255.
    pCell->setColor(QColor::fromHsv(240, exoMeMsaCellSaturation(fJx, fJy, mdArrowLength), 255, 255));
}

void TovixExoMeMsaResultCAM::changeIp(int iInterpolVal)
{
    miIp = iInterpolVal < 1 ? 0 : iInterpolVal - 1;
    buildGrid(miNumSensorX, miNumSensorY, miDistX, miDistY);
}

void TovixExoMeMsaResultCAM::changeDensityFactor(int iDenFac)
{
    miDensityFactor = iDenFac < 0 ? 0 : iDenFac;
    buildGrid(miNumSensorX, miNumSensorY, miDistX, miDistY);
}

void TovixExoMeMsaResultCAM::changeArrowLength(double dArrowLen)
{
    mdArrowLength = dArrowLen;
    // The arrow length affects only scale and saturation, not the number of items, so no rebuild
    // is needed.
    redraw(mfTime);
}

void TovixExoMeMsaResultCAM::changeMode(int bMode)
{
    // The values 2 and 0 equal Qt::Checked and Qt::Unchecked; another value keeps the current
    // mode.
    if (bMode == 2)
        mbMode = 1;
    else if (bMode == 0)
        mbMode = 0;
    buildGrid(miNumSensorX, miNumSensorY, miDistX, miDistY);
}
