#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_MAPPING_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_MAPPING_H
// The "Mapping" tab of the multi-sensor analysis: up to three sensor grids
// (X, Y, Z field component) by spacing and counts, in pixels or centimetres,
// dragged onto the background picture and rotated in 15 degree steps, over
// a labelled raster.  Every change is announced: newGrid (the parameters
// build their handlers, the views their copies), newGridPos (the grid's
// centre), newAngle.  The grids' size and centre are part of exo.ini.
//
// The "Choose grid" window refuses a spacing below 1 pixel and counts
// outside 1..64 (with a message in the window); exo.ini counts above 64 are
// refused with a message.  GUI thread only.

#include <QGraphicsProxyWidget>
#include <QString>
#include <QWidget>

#include <vector>

#include "exo/medical/exo_me_msa_files.h"
#include "ini/config_ini.h"

class QCheckBox;
class QGraphicsItemGroup;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;
class TovixExoMe;
class TovixExoMeMsaParams;
struct tTovixAlgCoreCardioAveraging;
struct tTovixAlgCoreConfig;


class TovixExoMeMsaMappingGrid : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    TovixExoMeMsaMappingGrid(bool bMovable, int iDistanceX, int iDistanceY, int iNumSensorX, int iNumSensorY,
                             int iGridType);

    int miDotSize = 4;
    int miDistanceX, miDistanceY, miNumSensorX, miNumSensorY;
    bool mbMovable;
    int miGridType;
    QGraphicsView* view() const { return mpView; }
    QGraphicsScene* gridScene() const { return mpGridScene; }
    int itemWidth() const { return miDistanceX * miNumSensorX + 10; }
    int itemHeight() const { return miDistanceY * miNumSensorY + 10; }

signals:
    void newGridPos(int iGridType);
    void newAngle(int iGridType);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;

private:
    QGraphicsScene* mpGridScene;
    QGraphicsView* mpView;
};

class TovixExoMeMsaMapping : public QWidget, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    TovixExoMeMsaMapping(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot,
                         TovixExoMeMsaParams* pParams, QWidget* pParent = nullptr);
    ~TovixExoMeMsaMapping() override;

    QString generateIniText() const override;
    void createGrid(int gridType, int iLX, int iLY, int iNSenX, int iNSenY);
    void readGridSettings(const tTovixAlgCoreConfig* psList);
    int getGridDistanceX(int iGridType) const { return mvGrids[iGridType]->miDistanceX; }
    int getGridDistanceY(int iGridType) const { return mvGrids[iGridType]->miDistanceY; }
    int getGridNumSensorX(int iGridType) const { return mvGrids[iGridType]->miNumSensorX; }
    int getGridNumSensorY(int iGridType) const { return mvGrids[iGridType]->miNumSensorY; }
    int getGridCentreX(int iGridType) const;
    int getGridCentreY(int iGridType) const;

    tTovixAlgCoreCardioAveraging* mpCore;
    TovixExoMe** mppWindowSlot;
    TovixExoMeMsaParams* mpParams;
    std::vector<TovixExoMeMsaMappingGrid*> mvGrids;
    QGraphicsScene* mpScene;
    QGraphicsView* mpView;
    QGraphicsPixmapItem* mpBackgroundItem = nullptr;
    QGraphicsItemGroup* mpRasterGroup = nullptr;
    int miRasterWidth = 0, miRasterHeight = 0;
    int miRasterStepX = 5, miRasterStepY = 5;
    int miAngle = 0;
    QWidget* mpDialog = nullptr;
    QLineEdit* mapFields[4] = {};
    QLabel* mpDialogMessage = nullptr;
    QPushButton* mapAddButtons[3] = {};
    QCheckBox* mpFrontBox;
    QCheckBox* mpPixelBox;
    QCheckBox* mpCentimeterBox;
    QPushButton* mpSetButton;
    QPushButton* mpRemoveButton;

signals:
    void newGridPos(int x, int y, int gridType);
    void newGrid(int iLX, int iLY, int iNSenX, int iNSenY, int gridType);
    void newAngle(int iAngle, int gridType);

public slots:
    void performNewGridPos(int iGridType);
    void performNewBackground();
    void deleteGrids();
    void performNewAngle(int iGridType);

private slots:
    void handleButton();
    void handleRemoveGridButton();
    void handleCheckBox();
    void handlePxCheckBox();
    void handleCmCheckBox();
    void applyXGrid();
    void applyYGrid();
    void applyZGrid();
    void performNewGridRaster(float iScale);

private:
    void applyGrid(int iGridType);
    void placeCentre(int iGridType, int iX, int iY);
};

#endif
