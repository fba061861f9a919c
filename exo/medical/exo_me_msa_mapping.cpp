/*
 * Lets the user lay sensor grids over a background picture and reports their size, position and
 * angle to the other views by signals. The tab owns a scene holding the picture, a labelled raster
 * and up to four grids, one per grid type; each grid is a graphics item that handles the mouse
 * itself and signals the tab, which passes the news on with coordinates. Grids come from the
 * dialog or from the ini list, and both ways end in createGrid. Grid geometry is kept in pixels
 * throughout; centimetres exist only in the raster's labels and the dialog's input.
 */
#include "exo/medical/exo_me_msa_mapping.h"

#include <QBrush>
#include <QCheckBox>
#include <QDebug>
#include <QGraphicsEllipseItem>
#include <QGraphicsItemGroup>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "exo/medical/exo_me_msa_maths.h"
#include "exo/medical/exo_me_msa_params.h"
#include "ini/ini_param_text.h"

namespace
{
// Both arrays are indexed by grid type 0 to 2; the fourth type the tab has room for has neither
// prefix nor title.
const char* const kMsaMapGridPrefixes[3] = {"X", "Y", "Z"};
const char* const kMsaMapGridTitles[3] = {"X grid", "Y grid", "Z grid"};
}  // namespace

// ------------------------------------------------------------ grid item

TovixExoMeMsaMappingGrid::TovixExoMeMsaMappingGrid(bool bMovable, int iDistanceX, int iDistanceY, int iNumSensorX,
                                                   int iNumSensorY, int iGridType)
    : miDistanceX(iDistanceX), miDistanceY(iDistanceY), miNumSensorX(iNumSensorX), miNumSensorY(iNumSensorY),
      mbMovable(bMovable), miGridType(iGridType)
{
    mpGridScene = new QGraphicsScene();
    mpView = new QGraphicsView(mpGridScene);
    // The view owns the scene and, after setWidget below, the item owns the view, so deleting the
    // grid item frees all three.
    mpGridScene->setParent(mpView);
    auto* pRect = mpGridScene->addRect(0, 0, miDistanceX * miNumSensorX, miDistanceY * miNumSensorY,
                                       QPen(Qt::black, 4), QBrush(Qt::gray));
    pRect->setOpacity(0.5);
    const int iNum = miNumSensorX * miNumSensorY;
    // Sensors count from the bottom left, row by row upwards, while scene y grows downwards, hence
    // the flipped row. In a grid of 3 x 2 with spacing 100, sensor 0 has its cell at (0, 100), and
    // sensor 4 (column 1, row 1) at (100, 0) with the circle's centre at (150, 50).
    for (int s = 0; s < iNum && miNumSensorX > 0; ++s)
    {
        const int iCol = s % miNumSensorX;
        const int iRow = s / miNumSensorX;
        const double x0 = iCol * miDistanceX;
        const double y0 = (miNumSensorY - 1 - iRow) * miDistanceY;
        mpGridScene->addEllipse(x0 + miDistanceX / 2.0 - miDotSize / 2.0, y0 + miDistanceY / 2.0 - miDotSize / 2.0,
                                miDotSize, miDotSize, QPen(Qt::black), QBrush(Qt::black));
        auto* pText = mpGridScene->addSimpleText(QString::number(s));
        // Whole-number division: with a spacing of 100 the number stands 50 + 12 = 62 pixels into
        // the cell, right of and below the centre.
        pText->setPos(x0 + miDistanceX / 2 + miDistanceX / 8, y0 + miDistanceY / 8 + miDistanceY / 2);
    }
    if (iGridType >= 0 && iGridType <= 2)
        mpGridScene->addSimpleText(QString::fromLatin1(kMsaMapGridTitles[iGridType]))->setPos(0, 0);
    else
        qDebug() << "undefined Grid";
    mpView->setStyleSheet(QStringLiteral("background: transparent"));
    mpView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without scroll bars the embedded view gives its whole area to the grid.
    mpView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(mpView);
    // Equal minimum and maximum fix the item's size. This follows setWidget, which brings in the
    // size limits of the embedded view.
    setMinimumSize(itemWidth(), itemHeight());
    setMaximumSize(itemWidth(), itemHeight());
    resize(itemWidth(), itemHeight());
    if (bMovable)
        setFlag(QGraphicsItem::ItemIsMovable, true);
}

void TovixExoMeMsaMappingGrid::mousePressEvent(QGraphicsSceneMouseEvent* pEvent)
{
    // An ignored event goes on to whatever lies beneath, so a fixed grid does not swallow the
    // mouse.
    if (!mbMovable)
    {
        pEvent->ignore();
        return;
    }
    // Calls the QGraphicsItem handler and not the one of QGraphicsProxyWidget, which would hand
    // the event to the embedded view, and the grid could then not be dragged. The move and release
    // handlers do the same.
    QGraphicsItem::mousePressEvent(pEvent);
    // buttons() holds all buttons that are down, so the grid turns only when the right one is
    // pressed alone.
    if (pEvent->buttons() == Qt::RightButton)
    {
        setRotation(rotation() + 15.0);
        emit newAngle(miGridType);
    }
}

void TovixExoMeMsaMappingGrid::mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent)
{
    if (!mbMovable)
    {
        pEvent->ignore();
        return;
    }
    QGraphicsItem::mouseMoveEvent(pEvent);
}

void TovixExoMeMsaMappingGrid::mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent)
{
    if (!mbMovable)
    {
        pEvent->ignore();
        return;
    }
    QGraphicsItem::mouseReleaseEvent(pEvent);
    // The position is reported once, when a button is let go, not during the drag; a plain click
    // without movement reports it too.
    emit newGridPos(miGridType);
}

// ------------------------------------------------------------ mapping tab

TovixExoMeMsaMapping::TovixExoMeMsaMapping(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot,
                                           TovixExoMeMsaParams* pParams, QWidget* pParent)
    : QWidget(pParent), mpCore(psCore), mppWindowSlot(ppWindowSlot), mpParams(pParams), mvGrids(4, nullptr)
{
    auto* pLayout = new QHBoxLayout(this);
    mpScene = new QGraphicsScene(this);
    mpView = new QGraphicsView(mpScene, this);
    pLayout->addWidget(mpView, 1);
    auto* pOptions = new QGroupBox(QStringLiteral("Options"), this);
    auto* pGrid = new QGridLayout(pOptions);
    mpSetButton = new QPushButton(QStringLiteral("Set grid"), pOptions);
    pGrid->addWidget(mpSetButton, 0, 0);
    mpFrontBox = new QCheckBox(QStringLiteral("Raster in front"), pOptions);
    pGrid->addWidget(mpFrontBox, 1, 0);
    auto* pAxes = new QGroupBox(QStringLiteral("Axes"), pOptions);
    auto* pAxesLayout = new QHBoxLayout(pAxes);
    mpPixelBox = new QCheckBox(QStringLiteral("Pixel"), pAxes);
    mpPixelBox->setChecked(true);
    mpCentimeterBox = new QCheckBox(QStringLiteral("Centimeter"), pAxes);
    pAxesLayout->addWidget(mpPixelBox);
    pAxesLayout->addWidget(mpCentimeterBox);
    pGrid->addWidget(pAxes, 2, 0);
    pGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    mpRemoveButton = new QPushButton(QStringLiteral("Remove grid"), pOptions);
    pGrid->addWidget(mpRemoveButton, 4, 0);
    pLayout->addWidget(pOptions);
    // The check boxes use clicked, which setChecked does not emit, so the unit handlers can set
    // both boxes without calling each other.
    connect(mpSetButton, &QPushButton::released, this, &TovixExoMeMsaMapping::handleButton);
    connect(mpFrontBox, &QCheckBox::clicked, this, &TovixExoMeMsaMapping::handleCheckBox);
    connect(mpPixelBox, &QCheckBox::clicked, this, &TovixExoMeMsaMapping::handlePxCheckBox);
    connect(mpCentimeterBox, &QCheckBox::clicked, this, &TovixExoMeMsaMapping::handleCmCheckBox);
    connect(mpRemoveButton, &QPushButton::released, this, &TovixExoMeMsaMapping::handleRemoveGridButton);
    // Needs the scene and the centimetre box, so it comes after the widgets are built. Without a
    // picture both items stay null, which the tests below allow for.
    performNewBackground();
    // Picture above raster, matching "Raster in front" being unchecked at the start.
    if (mpRasterGroup != nullptr)
        mpRasterGroup->setZValue(0);
    if (mpBackgroundItem != nullptr)
        mpBackgroundItem->setZValue(1);
}

TovixExoMeMsaMapping::~TovixExoMeMsaMapping()
{
    // The dialog is a top-level window without a parent, so Qt does not delete it along with the
    // tab.
    delete mpDialog;
}

void TovixExoMeMsaMapping::performNewBackground()
{
    // Without a loaded image the picture shown so far stays, and only the raster is built again.
    if (mpParams != nullptr && mpParams->mpImageLoad != nullptr && mpParams->mpImageLoad->mpBackgroundImage != nullptr)
    {
        // Deleting an item also takes it out of its scene; the scene then owns the new one.
        delete mpBackgroundItem;
        mpBackgroundItem = mpScene->addPixmap(*mpParams->mpImageLoad->mpBackgroundImage);
        mpBackgroundItem->setPos(0, 0);
    }
    performNewGridRaster(mpCentimeterBox->isChecked() ? 0.066667f : 1.0f);
}

// Rebuilds the raster to fit the picture. iScale changes only the numbers at the lines, never
// their places: at 0.066667 the line at pixel 150 is labelled 10. Without a picture there is no
// size to go by, and nothing is drawn.
void TovixExoMeMsaMapping::performNewGridRaster(float iScale)
{
    if (mpBackgroundItem == nullptr)
        return;
    // Deletes the lines and texts too, as they are children of the group.
    delete mpRasterGroup;
    mpRasterGroup = nullptr;
    const QPen raster(Qt::gray, 1);
    const QPen axis(Qt::black, 3);
    miRasterWidth = mpBackgroundItem->pixmap().width();
    miRasterHeight = mpBackgroundItem->pixmap().height();
    // The loops below advance by these steps, so both have to be positive for them to end.
    miRasterStepX = exoMeMsaRasterStep(miRasterWidth, miRasterStepX);
    miRasterStepY = exoMeMsaRasterStep(miRasterHeight, miRasterStepY);
    const int W = miRasterWidth, H = miRasterHeight;
    QList<QGraphicsItem*> items;
    for (int x = 0; x <= W; x += miRasterStepX)
    {
        items << new QGraphicsLineItem(x, 0, x, H);
        static_cast<QGraphicsLineItem*>(items.back())->setPen(raster);
        auto* pText = new QGraphicsSimpleTextItem(QString::number(qRound(x * iScale)));
        pText->setPos(x - 10, H);
        items << pText;
    }
    // Distances count upwards from the bottom edge: with a height of 600, d = 100 is drawn at y =
    // 500. The zero is left out here because the horizontal axis already writes one at the same
    // corner.
    for (int d = 0; d <= H; d += miRasterStepY)
    {
        items << new QGraphicsLineItem(0, H - d, W, H - d);
        static_cast<QGraphicsLineItem*>(items.back())->setPen(raster);
        if (d > 0)
        {
            auto* pText = new QGraphicsSimpleTextItem(QString::number(qRound(d * iScale)));
            pText->setPos(-30, H - d - 10);
            items << pText;
        }
    }
    auto* pBottom = new QGraphicsLineItem(0, H, W, H);
    pBottom->setPen(axis);
    auto* pLeft = new QGraphicsLineItem(0, 0, 0, H);
    pLeft->setPen(axis);
    items << pBottom << pLeft;
    const QString title = mpCentimeterBox->isChecked() ? QStringLiteral("Distance in cm")
                                                       : QStringLiteral("Distance in Pixel");
    auto* pTitleX = new QGraphicsSimpleTextItem(title);
    pTitleX->setPos(W / 2 - 40, H + 15);
    auto* pTitleY = new QGraphicsSimpleTextItem(title);
    pTitleY->setPos(-50, H / 2 + 50);
    pTitleY->setRotation(270);
    items << pTitleX << pTitleY;
    // One group lets handleCheckBox raise or lower the whole raster with a single z value, and
    // lets the next rebuild remove it with one delete.
    mpRasterGroup = new QGraphicsItemGroup();
    for (QGraphicsItem* p : items)
        mpRasterGroup->addToGroup(p);
    mpScene->addItem(mpRasterGroup);
}

void TovixExoMeMsaMapping::handleCheckBox()
{
    // The two z values are swapped together, so raster and picture never end up level after a
    // click.
    const bool bFront = mpFrontBox->isChecked();
    if (mpRasterGroup != nullptr)
        mpRasterGroup->setZValue(bFront ? 1 : 0);
    if (mpBackgroundItem != nullptr)
        mpBackgroundItem->setZValue(bFront ? 0 : 1);
}

void TovixExoMeMsaMapping::handlePxCheckBox()
{
    // Set again because a click on a box already checked would clear it; this way exactly one unit
    // stays chosen. The centimetre handler mirrors it.
    mpPixelBox->setChecked(true);
    mpCentimeterBox->setChecked(false);
    performNewGridRaster(1.0f);
}

void TovixExoMeMsaMapping::handleCmCheckBox()
{
    mpCentimeterBox->setChecked(true);
    mpPixelBox->setChecked(false);
    performNewGridRaster(0.066667f);
}

// Builds the dialog anew on each call, so that labels and default spacing match the unit chosen at
// that moment. An earlier dialog is deleted first, so at most one exists. The fields, buttons and
// message label are its children, and their pointers hold only as long as mpDialog is set.
void TovixExoMeMsaMapping::handleButton()
{
    delete mpDialog;
    mpDialog = new QWidget(nullptr, Qt::Window);
    mpDialog->setWindowTitle(QStringLiteral("Choose grid"));
    auto* pGrid = new QGridLayout(mpDialog);
    const bool bCm = mpCentimeterBox->isChecked();
    const QString unit = bCm ? QStringLiteral("[cm]") : QStringLiteral("[px]");
    const QString labels[4] = {QStringLiteral("X - Distance between sensors ") + unit + ":",
                               QStringLiteral("Y - Distance between sensors ") + unit + ":",
                               QStringLiteral("X - Total number of sensors:"),
                               QStringLiteral("Y - Total number of sensors:")};
    // In the order applyGrid reads them: x spacing, y spacing, x count, y count.
    const QString values[4] = {bCm ? "7" : "100", bCm ? "7" : "100", "2", "2"};
    for (int i = 0; i < 4; ++i)
    {
        pGrid->addWidget(new QLabel(labels[i], mpDialog), i, 0);
        mapFields[i] = new QLineEdit(values[i], mpDialog);
        mapFields[i]->setFixedWidth(70);
        mapFields[i]->setMinimumHeight(qMax(25, mapFields[i]->minimumSizeHint().height()));
        pGrid->addWidget(mapFields[i], i, 1);
    }
    // The buttons in a row below the fields, so that the window stays about
    // 400 pixels wide with the labels' full texts.
    auto* pButtons = new QHBoxLayout();
    const char* const apcAdd[3] = {"Add x grid", "Add y grid", "Add z grid"};
    for (int i = 0; i < 3; ++i)
    {
        mapAddButtons[i] = new QPushButton(QString::fromLatin1(apcAdd[i]), mpDialog);
        mapAddButtons[i]->setMinimumSize(qMax(100, mapAddButtons[i]->minimumSizeHint().width()), 30);
        pButtons->addWidget(mapAddButtons[i]);
    }
    pGrid->addLayout(pButtons, 4, 0, 1, 2);
    mpDialogMessage = new QLabel(mpDialog);
    mpDialogMessage->setStyleSheet(QStringLiteral("color: #B00000;"));
    mpDialogMessage->setWordWrap(true);
    pGrid->addWidget(mpDialogMessage, 5, 0, 1, 2);
    // Fixed at the size the layout asks for, but at least 400 x 200, so long labels are not cut
    // off.
    mpDialog->setFixedSize(mpDialog->sizeHint().expandedTo(QSize(400, 200)));
    connect(mapAddButtons[0], &QPushButton::released, this, &TovixExoMeMsaMapping::applyXGrid);
    connect(mapAddButtons[1], &QPushButton::released, this, &TovixExoMeMsaMapping::applyYGrid);
    connect(mapAddButtons[2], &QPushButton::released, this, &TovixExoMeMsaMapping::applyZGrid);
    mpDialog->show();
}

void TovixExoMeMsaMapping::applyXGrid()
{
    applyGrid(0);
}

void TovixExoMeMsaMapping::applyYGrid()
{
    applyGrid(1);
}

void TovixExoMeMsaMapping::applyZGrid()
{
    applyGrid(2);
}

// Checks the four fields and builds the grid. On bad input the dialog stays open with a message
// and the existing grid is left alone; on success the dialog goes first.
void TovixExoMeMsaMapping::applyGrid(int iGridType)
{
    if (mpDialog == nullptr)
        return;
    int a[4];
    for (int i = 0; i < 4; ++i)
    {
        bool bOk = false;
        a[i] = mapFields[i]->text().trimmed().toInt(&bOk);
        // Text that is not a whole number, such as "7.5" or an empty field, counts as 0. As a
        // sensor count or a pixel spacing it is then refused below.
        if (!bOk)
            a[i] = 0;
    }
    // Only the spacings are lengths; the sensor counts in a[2] and a[3] have no unit. Converting
    // before the test makes the 1 pixel minimum hold for both units.
    if (mpCentimeterBox->isChecked())
    {
        a[0] = exoMeMsaCentimetresToPixels(a[0]);
        a[1] = exoMeMsaCentimetresToPixels(a[1]);
    }
    if (a[0] < 1 || a[1] < 1)
    {
        mpDialogMessage->setText(QStringLiteral("The sensor spacing must be at least 1 pixel."));
        return;
    }
    if (a[2] < 1 || a[3] < 1 || a[2] > TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE || a[3] > TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE)
    {
        mpDialogMessage->setText(QStringLiteral("The numbers of sensors must lie between 1 and %1.")
                                     .arg(int(TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE)));
        return;
    }
    mpDialog->close();
    // This runs inside the released signal of a button in the dialog, so deleting at once would
    // destroy the sender in the middle of its signal. Clearing the pointer makes a further call
    // return at the top.
    mpDialog->deleteLater();
    mpDialog = nullptr;
    createGrid(iGridType, a[0], a[1], a[2], a[3]);
}

// Replaces the grid of this type, if there is one, and announces the new one. Spacings come before
// counts in the arguments, both here and in the signal. A type outside 0 to 3 is ignored.
void TovixExoMeMsaMapping::createGrid(int gridType, int iLX, int iLY, int iNSenX, int iNSenY)
{
    if (gridType < 0 || gridType > 3)
        return;
    delete mvGrids[static_cast<size_t>(gridType)];
    auto* pGrid = new TovixExoMeMsaMappingGrid(true, iLX, iLY, iNSenX, iNSenY, gridType);
    mvGrids[static_cast<size_t>(gridType)] = pGrid;
    // Above items at z 0, and above those at z 1 that joined the scene earlier, since equal values
    // stack in order of insertion.
    pGrid->setZValue(1);
    mpScene->addItem(pGrid);
    pGrid->setPos(0, 0);
    // Connected before the signal at the end, which would otherwise reach nobody. The connections
    // vanish with the grid when it is deleted.
    connect(pGrid, &TovixExoMeMsaMappingGrid::newGridPos, this, &TovixExoMeMsaMapping::performNewGridPos);
    connect(pGrid, &TovixExoMeMsaMappingGrid::newAngle, this, &TovixExoMeMsaMapping::performNewAngle);
    // Size first, then position, so that receivers know the grid before they are told where it
    // lies. The second signal passes through performNewGridPos, which adds the centre's
    // coordinates.
    emit newGrid(iLX, iLY, iNSenX, iNSenY, gridType);
    emit pGrid->newGridPos(gridType);
}

// The grid has to exist; callers test the slot first. The fraction is cut off: an item 205 wide at
// x = 30 has its centre at 132.5, returned as 132.
int TovixExoMeMsaMapping::getGridCentreX(int iGridType) const
{
    const TovixExoMeMsaMappingGrid* p = mvGrids[static_cast<size_t>(iGridType)];
    return static_cast<int>(p->pos().x() + p->itemWidth() / 2.0);
}

int TovixExoMeMsaMapping::getGridCentreY(int iGridType) const
{
    const TovixExoMeMsaMappingGrid* p = mvGrids[static_cast<size_t>(iGridType)];
    return static_cast<int>(p->pos().y() + p->itemHeight() / 2.0);
}

void TovixExoMeMsaMapping::placeCentre(int iGridType, int iX, int iY)
{
    TovixExoMeMsaMappingGrid* p = mvGrids[static_cast<size_t>(iGridType)];
    // The inverse of the centre getters. Halves are kept, so a whole-number centre comes back
    // unchanged: 132 with a width of 205 gives x = 29.5, and 29.5 + 102.5 is 132 again.
    p->setPos(iX - p->itemWidth() / 2.0, iY - p->itemHeight() / 2.0);
}

void TovixExoMeMsaMapping::performNewGridPos(int iGridType)
{
    // The slot may be empty, and the centre getters do not test for that.
    if (iGridType < 0 || iGridType > 3 || mvGrids[static_cast<size_t>(iGridType)] == nullptr)
        return;
    emit newGridPos(getGridCentreX(iGridType), getGridCentreY(iGridType), iGridType);
}

void TovixExoMeMsaMapping::performNewAngle(int iGridType)
{
    miAngle += 15;
    emit newAngle(miAngle, iGridType);
}

void TovixExoMeMsaMapping::handleRemoveGridButton()
{
    for (int t = 0; t < 4; ++t)
        if (mvGrids[static_cast<size_t>(t)] != nullptr)
        {
            delete mvGrids[static_cast<size_t>(t)];
            mvGrids[static_cast<size_t>(t)] = nullptr;
            // Spacings of -1 with counts of 0 tell receivers that the grid is gone. Only types
            // that had a grid are announced here.
            emit newGrid(-1, -1, 0, 0, t);
        }
}

// Unlike the button's handler, this announces the removal for all four types, even where no grid
// stood, so receivers are cleared whatever they held.
void TovixExoMeMsaMapping::deleteGrids()
{
    for (int t = 0; t < 4; ++t)
    {
        delete mvGrids[static_cast<size_t>(t)];
        mvGrids[static_cast<size_t>(t)] = nullptr;
        emit newGrid(-1, -1, 0, 0, t);
    }
}

QString TovixExoMeMsaMapping::generateIniText() const
{
    QString t;
    // Type 3 has no ini prefix and is not written. Spacings go out in pixels whichever unit box is
    // checked, and the position is the centre, as readGridSettings expects it.
    for (int v = 0; v < 3; ++v)
    {
        if (mvGrids[static_cast<size_t>(v)] == nullptr)
            continue;
        TovixExoMeMsaGridSettings s;
        s.iNumSensorX = getGridNumSensorX(v);
        s.iNumSensorY = getGridNumSensorY(v);
        s.iDistanceX = getGridDistanceX(v);
        s.iDistanceY = getGridDistanceY(v);
        s.iPosX = getGridCentreX(v);
        s.iPosY = getGridCentreY(v);
        const IniParamWriter w(exoMeMsaGridSettingsTable(), &s, QString::fromLatin1(kMsaMapGridPrefixes[v]));
        // The writer gets the address of a field inside s, the same structure it was made with;
        // the list's order is the order of the lines.
        for (const int* p : {&s.iNumSensorX, &s.iNumSensorY, &s.iDistanceX, &s.iDistanceY, &s.iPosX, &s.iPosY})
            w.appendLine(t, QString(), p);
        t += QStringLiteral("\r\n");
    }
    return t;
}

void TovixExoMeMsaMapping::readGridSettings(const tTovixAlgCoreConfig* psList)
{
    if (psList == nullptr)
        return;
    for (int v = 0; v < 3; ++v)
    {
        TovixExoMeMsaGridSettings s;
        // No usable grid in the list: one of this type that is already in the scene stays as it
        // is.
        if (exoMeMsaReadGrid(psList, v, &s) == 0)
            continue;
        createGrid(v, s.iDistanceX, s.iDistanceY, s.iNumSensorX, s.iNumSensorY);
        // createGrid has put the grid at the origin and reported that centre. Moving it by code
        // sends no signal, so the final position is announced separately afterwards.
        placeCentre(v, s.iPosX, s.iPosY);
        performNewGridPos(v);
    }
}
