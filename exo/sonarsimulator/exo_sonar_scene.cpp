/*
 * Draws the simulated sea box in a Q3DSurface graph and keeps it in step with the core's sonar
 * environment. The constructor builds axes, series, target items and sensor cubes from the
 * environment, then starts a timer whose ticks run updateGraph, which redraws the sea when its
 * heights changed and moves the targets. Target items are matched to the core's GUI target list by
 * index, so the add, remove and type-change calls must follow the same changes in that list.
 * Sensor cubes, the bottom and the colour gradients are not touched by the ticks; they change when
 * their own methods are called.
 */
#include "exo/sonarsimulator/exo_sonar_scene.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QQuaternion>
#include <QTimer>
#include <QVector3D>

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QCustom3DItem>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/surface.h"
#include "core/syssim/sonar/system.h"
#include "core/syssim/sonar/target.h"

// The meshes and textures' registration (outside any namespace, as Qt asks).
static void initSonarSceneResources()
{
    // Resources linked in from a static library are not registered by themselves; without this
    // call the ":/res/..." paths below might not be found.
    Q_INIT_RESOURCE(exo_sonar_scene);
}

using namespace QtDataVisualization;

namespace
{
// At most 30 updates a second.
const int kiSceneUpdateMs = 34;
// Largest texture accepted from a configured file, per side.
const int kiMaxTextureSide = 4096;
const float kfPi = 3.1415927f;
// Bound passed to snprintf when a default name is written back; the environment's name buffers
// must hold at least this many bytes.
const size_t kzSceneFileNameSize = 256;

// Fallback mesh and texture of one target type, with the warning given when they are used.
struct SceneDefaults
{
    const char* pcMesh;
    const char* pcTexture;
    const char* pcWarning;
};
// Indexed directly by target type 0 to 2, so the order matters; chooseMesh checks the range before
// it reads an entry.
const SceneDefaults kaSceneDefaults[3] = {
    {":/res/monkey.obj", ":/res/monkey.jpg",
     "Environment module: reading the file with 3d mammal item failed! Use the default file."},
    {":/res/sphere.obj", ":/res/sphere.jpg",
     "Environment module: reading the file with 3d ship item failed! Use the default file."},
    {":/res/cube.obj", ":/res/cube.jpg",
     "Environment module: reading the file with 3d submarine item failed! Use the default file."},
};

// Symbolic links are refused on disk, while paths starting with ':' are Qt resources and skip that
// test. A directory or an empty path fails as well.
bool regularFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile() && (path.startsWith(QLatin1Char(':')) || !info.isSymLink());
}

// A texture file that may be decoded: a regular file whose header gives a
// size within the limit (read without decoding the picture).
bool usableTexture(const QString& path)
{
    if (!regularFile(path))
        return false;
    QImageReader reader(path);
    // An unreadable header gives an invalid size, which is refused too. A 4096 x 4096 picture
    // passes, a 4097 x 10 one does not.
    const QSize size = reader.size();
    return size.isValid() && size.width() <= kiMaxTextureSide && size.height() <= kiMaxTextureSide;
}

// Gives a null image for a refused file, so a usable mesh can still be shown without its
// configured texture.
QImage textureImage(const QString& path)
{
    return usableTexture(path) ? QImage(path) : QImage();
}

// The graph's vertical axis is Y, so the core's third coordinate moves to the middle and changes
// sign: (3, 4, 10) becomes (3, -10, 4).
QVector3D graphPosition(const float* pfPos) { return QVector3D(pfPos[0], -pfPos[2], pfPos[1]); }
}  // namespace

// Yaw comes from atan2(dy, dx) and roll from atan2(-dz, m), so a downward heading rolls negative:
// (1, 0, 1) gives yaw 0 and roll -45, (0, 1, -1) gives yaw 90 and roll 45.
void exoSonarSceneHeading(const float* pfDirection, float* pfYawDeg, float* pfRollDeg)
{
    const float dx = pfDirection[0], dy = pfDirection[1], dz = pfDirection[2];
    *pfYawDeg = 0.0f;
    *pfRollDeg = 0.0f;
    if (dx == 0.0f && dy == 0.0f && dz == 0.0f)
        return;
    // Negating a zero dz would give -0.0 and with it a roll of -0.0; this keeps a level heading at
    // plain zero.
    const float n = dz == 0.0f ? 0.0f : -dz;
    // Never negative, so roll stays within -90 to 90 degrees. Straight down, (0, 0, 2), has m = 0
    // and gives roll -90.
    const float m = dx != 0.0f ? std::fabs(dx) : std::fabs(dy);
    *pfYawDeg = std::atan2(dy, dx) * 180.0f / kfPi;
    *pfRollDeg = std::atan2(n, m) * 180.0f / kfPi;
}

// Axes, series and custom items handed to the graph belong to it from then on; the members and
// lists here only point to them.
AlgstructSyssimSonarChanFreqRespSurfaceGraph::AlgstructSyssimSonarChanFreqRespSurfaceGraph(
    tTovixAlgCoreSyssimSonarChannelSim* psChanSimIn, Q3DSurface* pGraphIn)
    : QObject(nullptr), psChanSim(psChanSimIn), pGraph(pGraphIn)
{
    // Must come before the target and sensor items are made, since these may load their meshes and
    // textures from the resources.
    initSonarSceneResources();
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = psChanSim->psEnvironment;
    const float* pfSize = psEnv->pfEnvSize;
    QValue3DAxis* pX = new QValue3DAxis;
    QValue3DAxis* pY = new QValue3DAxis;
    QValue3DAxis* pZ = new QValue3DAxis;
    pGraph->setAxisX(pX);
    pGraph->setAxisY(pY);
    pGraph->setAxisZ(pZ);
    // Makes one metre equally long on the three axes: a box of 200 x 100 x 50 gives an aspect
    // ratio of 4 here and a horizontal ratio of 2 below. The tests keep a zero size from being a
    // divisor.
    if (pfSize[2] > 0.0f)
        pGraph->setAspectRatio(std::fmax(pfSize[0], pfSize[1]) / pfSize[2]);
    if (pfSize[1] > 0.0f)
        pGraph->setHorizontalAspectRatio(pfSize[0] / pfSize[1]);

    // Each series takes over its proxy, and addSeries below hands the series to the graph.
    pSurfaceProxy = new QSurfaceDataProxy;
    pSurfaceSeries = new QSurface3DSeries(pSurfaceProxy);
    pBottomProxy = new QSurfaceDataProxy;
    pBottomSeries = new QSurface3DSeries(pBottomProxy);

    pGraph->setShadowQuality(QAbstract3DGraph::ShadowQualitySoftMedium);
    pGraph->activeTheme()->setWindowColor(QColor(239, 239, 239));
    pGraph->activeTheme()->setBackgroundColor(QColor(30, 144, 255));
    for (QValue3DAxis* pAxis : {pX, pZ, pY})
    {
        pAxis->setLabelFormat(QStringLiteral("%d m"));
        pAxis->setTitleVisible(true);
    }
    pY->setTitle(QStringLiteral("Depth (z)"));
    pX->setTitle(QStringLiteral("x"));
    pZ->setTitle(QStringLiteral("y"));
    pX->setRange(0.0f, pfSize[0]);
    // Depths are drawn as negative heights, so a depth of 50 gives a range from -50 at the bottom
    // to 0 at the surface.
    pY->setRange(-pfSize[2], 0.0f);
    pZ->setRange(0.0f, pfSize[1]);
    pX->setLabelAutoRotation(30.0f);
    pY->setLabelAutoRotation(90.0f);
    pZ->setLabelAutoRotation(30.0f);
    pGraph->scene()->activeCamera()->setCameraPosition(10.0f, 20.0f, 90.0f);
    for (QSurface3DSeries* pSeries : {pSurfaceSeries, pBottomSeries})
    {
        pSeries->setDrawMode(QSurface3DSeries::DrawSurface);
        pSeries->setFlatShadingEnabled(false);
    }
    // The GUI's target list: the one the window's tabs follow.
    if (psEnv->iMaximumNumberOfTargets > 0)
        for (T_INT i = 0; i < psEnv->iNumberOfTargetsGui; ++i)
        {
            // At construction one unusable file is enough to switch the type to its defaults, and
            // the item is turned to its heading at once.
            QCustom3DItem* pItem = makeTargetItem(psEnv->ppsTargetsGui[i], true, true);
            qTargetItems.append(pItem);
            if (pItem != nullptr)
                pGraph->addCustomItem(pItem);
        }
    if (psEnv->bShowProjectors)
        makeSensorItems(true);
    if (psEnv->bShowHydrophones)
        makeSensorItems(false);
    // The order of these two calls fixes the series order, sea first and bottom second.
    pGraph->addSeries(pSurfaceSeries);
    pGraph->addSeries(pBottomSeries);

    // Forced, so that the first array is set without regard to the remembered heights.
    fillSurface(true);
    updateBottomSurface();
    updateSurfaceGradient();

    pTimer = new QTimer(this);
    connect(pTimer, &QTimer::timeout, this, &AlgstructSyssimSonarChanFreqRespSurfaceGraph::updateGraph);
    // Ticks run from construction on, before any startProcessing call; 34 ms gives about 29
    // updates a second.
    pTimer->start(kiSceneUpdateMs);
    connect(pGraph, &QAbstract3DGraph::selectedElementChanged, this,
            &AlgstructSyssimSonarChanFreqRespSurfaceGraph::checkIfSelectedCustomItemChanged);
}

// The timer goes first so that no tick can reach the graph while it is taken down. Deleting the
// graph also deletes its axes, series and custom items, so the lists must not delete them again.
AlgstructSyssimSonarChanFreqRespSurfaceGraph::~AlgstructSyssimSonarChanFreqRespSurfaceGraph()
{
    pTimer->stop();
    delete pTimer;
    delete pGraph;
}

int AlgstructSyssimSonarChanFreqRespSurfaceGraph::timerIntervalMs() const { return pTimer->interval(); }

bool AlgstructSyssimSonarChanFreqRespSurfaceGraph::timerRunning() const { return pTimer->isActive(); }

// Returns false only for a type outside 0 to 2, leaving both outputs untouched. Otherwise it
// yields the configured names or the type's defaults, and an empty mesh name when only the texture
// is usable and one bad file is tolerated.
bool AlgstructSyssimSonarChanFreqRespSurfaceGraph::chooseMesh(int iType, bool bDefaultsWhenEither, QString* pMesh,
                                                              QString* pTexture)
{
    if (iType < 0 || iType > 2)
    {
        TovixAlgCoreMessage("Target type not supported. Check config file.", 3);
        return false;
    }
    tTovixAlgCoreSyssimSonarEnvironment* psEnv = psChanSim->psEnvironment;
    *pMesh = QString::fromLocal8Bit(psEnv->ppc3DObjectFileName[iType]);
    *pTexture = QString::fromLocal8Bit(psEnv->ppc3DTextureFileName[iType]);
    const bool bMesh = regularFile(*pMesh);
    const bool bTexture = usableTexture(*pTexture);
    // With a good mesh and a bad texture, the "either" rule replaces both files, while the other
    // rule keeps the mesh and textureImage later gives a null image.
    const bool bDefaults = bDefaultsWhenEither ? (!bMesh || !bTexture) : (!bMesh && !bTexture);
    if (bDefaults)
    {
        const SceneDefaults& d = kaSceneDefaults[iType];
        *pMesh = QString::fromLatin1(d.pcMesh);
        *pTexture = QString::fromLatin1(d.pcTexture);
        // The defaults are written back into the environment, so the next target of this type
        // finds usable resource names and does not repeat the warning.
        std::snprintf(psEnv->ppc3DObjectFileName[iType], kzSceneFileNameSize, "%s", d.pcMesh);
        std::snprintf(psEnv->ppc3DTextureFileName[iType], kzSceneFileNameSize, "%s", d.pcTexture);
        TovixAlgCoreMessage(d.pcWarning, 2);
    }
    else if (!bMesh)
        pMesh->clear();  // a mesh that is no regular file is not opened
    return true;
}

// Copies the core's position, and if asked its heading, to the item. With bRotated false the item
// keeps the rotation it has.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::placeTargetItem(QCustom3DItem* pItem,
                                                                   const tTovixAlgCoreSyssimSonarTarget* psTarget,
                                                                   bool bRotated)
{
    // The frames move the target meanwhile: each coordinate is one whole load.
    float pfPos[3], pfDir[3];
    for (int a = 0; a < 3; ++a)
    {
        pfPos[a] = TovixAlgCoreFieldLoad(&psTarget->pfCurrPos[a]);
        pfDir[a] = TovixAlgCoreFieldLoad(&psTarget->pfMovementDirection[a]);
    }
    pItem->setPosition(graphPosition(pfPos));
    if (bRotated)
    {
        float fYaw = 0.0f, fRoll = 0.0f;
        exoSonarSceneHeading(pfDir, &fYaw, &fRoll);
        pItem->setRotation(QQuaternion::fromEulerAngles(0.0f, fYaw, fRoll));
    }
}

// Returns null for a null target or an unsupported type. The new item is not yet in the graph: the
// caller must both add it there and enter it in the target list.
QCustom3DItem* AlgstructSyssimSonarChanFreqRespSurfaceGraph::makeTargetItem(tTovixAlgCoreSyssimSonarTarget* psTarget,
                                                                            bool bRotated, bool bDefaultsWhenEither)
{
    QString mesh, texture;
    if (psTarget == nullptr || !chooseMesh(psTarget->iTargetType, bDefaultsWhenEither, &mesh, &texture))
        return nullptr;
    QCustom3DItem* pItem =
        new QCustom3DItem(mesh, QVector3D(), QVector3D(1.0f, 1.0f, 1.0f), QQuaternion(), textureImage(texture));
    // Makes the graph read the position in axis units, so core metres can be used directly; an
    // absolute position would be taken in the graph's own normalised space.
    pItem->setPositionAbsolute(false);
    pItem->setScalingAbsolute(false);
    placeTargetItem(pItem, psTarget, bRotated);
    return pItem;
}

// Places one half-size cube per sensor. Positions are read here once and the timer does not move
// the cubes. Without a system nothing is made.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::makeSensorItems(bool bProjectors)
{
    const tTovixAlgCoreSyssimSonarSystem* psSys = psChanSim->psSystem;
    if (psSys == nullptr)
        return;
    const int n = bProjectors ? psSys->iNumProjectors : psSys->iNumHydrophones;
    T_FLOAT** ppfPos = bProjectors ? psSys->ppfTxArrayPos : psSys->ppfRxArrayPos;
    QList<QCustom3DItem*>& list = bProjectors ? qProjectorItems : qHydrophoneItems;
    const QImage cube(QStringLiteral(":/res/cube.jpg"));
    for (int i = 0; i < n; ++i)
    {
        QCustom3DItem* pItem = new QCustom3DItem(QStringLiteral(":/res/cube.obj"), graphPosition(ppfPos[i]),
                                                 QVector3D(0.5f, 0.5f, 0.5f), QQuaternion(), cube);
        pItem->setPositionAbsolute(false);
        pItem->setScalingAbsolute(false);
        list.append(pItem);
        pGraph->addCustomItem(pItem);
    }
}

// Copies the heights into a flat array first, compares them with the last drawn ones, and builds
// graph data only if they differ or bForce is set.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::fillSurface(bool bForce)
{
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = psChanSim->psEnvironment;
    const int nx = psEnv->piSurfaceRes[0];
    const int ny = psEnv->piSurfaceRes[1];
    const float fX = psEnv->pfEnvSize[0];
    const float fY = psEnv->pfEnvSize[1];
    const bool bWaves = TovixAlgCoreFieldLoad(&psEnv->bSurfaceenabled) &&
                        TovixAlgCoreFieldLoad(&psEnv->fSurfaceThreshold) > 0.0f && psEnv->psSurface != nullptr;
    // The frames write the next grids meanwhile: the current one is held
    // (never written) while it is copied.
    const T_FLOAT* const* ppfH = bWaves ? TovixAlgCoreSyssimSonarSurfaceHoldGrid(psEnv->psSurface) : nullptr;
    // Read once, so that one redraw uses a single scale even if the setting changes during the
    // loop.
    const float fScale = TovixAlgCoreFieldLoad(&psEnv->fWavesScalingFactor);
    QVector<float> heights(nx * ny);
    // Rows run along y and columns along x, while the grid is indexed x first: with nx = 4, r = 2
    // and j = 1 fill element 9 from ppfH[1][2]. A grid value of 2 at scale 0.5 becomes height -1.
    for (int r = 0; r < ny; ++r)
        for (int j = 0; j < nx; ++j)
            heights[r * nx + j] = ppfH != nullptr ? -ppfH[j][r] * fScale : 1.0f;
    // Released right after the copy, before the slower graph work, and only if a grid was actually
    // held.
    if (ppfH != nullptr)
        TovixAlgCoreSyssimSonarSurfaceReleaseGrid(psEnv->psSurface);
    // An unchanged grid is not drawn again.
    if (!bForce && heights == qLastHeights)
        return;
    qLastHeights = heights;
    QSurfaceDataArray* pArray = new QSurfaceDataArray;
    pArray->reserve(ny);
    for (int r = 0; r < ny; ++r)
    {
        QSurfaceDataRow* pRow = new QSurfaceDataRow(nx);
        // Samples are spaced by size / (count + 1) with a 0.01 offset: fY = 100 and ny = 9 put row
        // 3 at 30.01.
        const float fZ = std::fmin(fY, fY / static_cast<float>(ny + 1) * static_cast<float>(r)) + 0.01f;
        for (int j = 0; j < nx; ++j)
        {
            const float fXj = std::fmin(fX, fX / static_cast<float>(nx + 1) * static_cast<float>(j)) + 0.01f;
            (*pRow)[j].setPosition(QVector3D(fXj, heights[r * nx + j], fZ));
        }
        pArray->append(pRow);
    }
    // The proxy takes ownership of the array and frees the previous one, so a new array is
    // allocated for each redraw and must not be deleted here.
    pSurfaceProxy->resetArray(pArray);
    ++iSurfaceRebuilds;
}

// Here rows run along x and columns along y, the other way round from the sea surface, matching
// the relief's [i][j] order. The timer does not call this, so a changed relief shows only after
// another call.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::updateBottomSurface()
{
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = psChanSim->psEnvironment;
    const int bx = psEnv->piBottomRes[0];
    const int by = psEnv->piBottomRes[1];
    const float fX = psEnv->pfEnvSize[0];
    const float fY = psEnv->pfEnvSize[1];
    QSurfaceDataArray* pArray = new QSurfaceDataArray;
    pArray->reserve(bx);
    for (int i = 0; i < bx; ++i)
    {
        QSurfaceDataRow* pRow = new QSurfaceDataRow(by);
        const float fXi = std::fmin(fX, fX / static_cast<float>(bx + 1) * static_cast<float>(i)) + 0.01f;
        for (int j = 0; j < by; ++j)
        {
            const float fZ = std::fmin(fY, fY / static_cast<float>(by + 1) * static_cast<float>(j)) + 0.01f;
            // With the bottom switched off or no relief present, the floor is flat at the full box
            // depth.
            const float fDepth = psEnv->bBottomenabled && psEnv->ppfBottomReliefZ != nullptr
                                     ? psEnv->ppfBottomReliefZ[i][j]
                                     : psEnv->pfEnvSize[2];
            (*pRow)[j].setPosition(QVector3D(fXi, -fDepth, fZ));
        }
        pArray->append(pRow);
    }
    pBottomProxy->resetArray(pArray);
}

// Gradient positions are fractions of the vertical axis, 0 at the bottom and 1 at the top. Depth
// 50, scale 2 and threshold 1 give a = 48 / 50 = 0.96, which is height -2, the scaled threshold
// below the surface.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::updateSurfaceGradient()
{
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = psChanSim->psEnvironment;
    const float fDepth = psEnv->pfEnvSize[2];
    const double a = psEnv->bSurfaceenabled && fDepth > 0.0f
                         ? (fDepth - psEnv->fWavesScalingFactor * psEnv->fSurfaceThreshold) / fDepth
                         : 0.95;
    QLinearGradient sea;
    sea.setColorAt(a, QColor(0, 1, 192));
    sea.setColorAt(1.0, QColor(135, 206, 250));
    pSurfaceSeries->setBaseGradient(sea);
    pSurfaceSeries->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    pSurfaceSeries->setFlatShadingEnabled(false);
    // The same conversion for the bottom: depth 50 and threshold 20 give 0.6, which is height -20.
    // Brown at the axis foot blends into light grey there.
    const double e = psEnv->bBottomenabled && fDepth > 0.0f ? (fDepth - psEnv->fBottomThreshold) / fDepth : 0.2;
    QLinearGradient bottom;
    bottom.setColorAt(e, QColor(224, 224, 224));
    bottom.setColorAt(0.0, QColor(145, 74, 27));
    pBottomSeries->setBaseGradient(bottom);
    pBottomSeries->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    pBottomSeries->setFlatShadingEnabled(false);
}

void AlgstructSyssimSonarChanFreqRespSurfaceGraph::showHydrophones(bool bShow)
{
    if (bShow)
    {
        makeSensorItems(false);
        return;
    }
    const int n = psChanSim->psSystem != nullptr ? psChanSim->psSystem->iNumHydrophones : 0;
    // removeCustomItem deletes the cube, so its pointer leaves the list in the same step.
    for (int i = 0; i < n && !qHydrophoneItems.isEmpty(); ++i)
        pGraph->removeCustomItem(qHydrophoneItems.takeFirst());
}

// Works like showHydrophones, on the projector list.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::showProjectors(bool bShow)
{
    if (bShow)
    {
        makeSensorItems(true);
        return;
    }
    const int n = psChanSim->psSystem != nullptr ? psChanSim->psSystem->iNumProjectors : 0;
    for (int i = 0; i < n && !qProjectorItems.isEmpty(); ++i)
        pGraph->removeCustomItem(qProjectorItems.takeFirst());
}

// Takes the last entry of the core's GUI list, so the target must already be in that list, and one
// call is needed per added target. The item starts unrotated; the next updateGraph turns it.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::addTargetItem()
{
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = psChanSim->psEnvironment;
    const int n = psEnv->iNumberOfTargetsGui;
    if (n < 1)
        return;
    QCustom3DItem* pItem = makeTargetItem(psEnv->ppsTargetsGui[n - 1], false, false);
    qTargetItems.append(pItem);  // an empty entry keeps the places of later targets
    if (pItem != nullptr)
        pGraph->addCustomItem(pItem);
}

// Later entries move down by one: after removing index 1 of three, the former index 2 is 1. The
// entry goes even when it is null, because it still holds a target's place.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::removeTargetItem(int iIndex)
{
    if (iIndex < 0 || iIndex >= qTargetItems.size())
        return;
    QCustom3DItem* pItem = qTargetItems.takeAt(iIndex);
    if (pItem != nullptr)
        pGraph->removeCustomItem(pItem);
}

// Swaps mesh and texture on the existing item, which keeps its position and its place in the list.
// If the new type is unsupported, an existing item is left as it is.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::updateTargetItemType(int iIndex)
{
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = psChanSim->psEnvironment;
    if (iIndex < 0 || iIndex >= qTargetItems.size() || iIndex >= psEnv->iNumberOfTargetsGui)
        return;
    tTovixAlgCoreSyssimSonarTarget* psTarget = psEnv->ppsTargetsGui[iIndex];
    QCustom3DItem* pItem = qTargetItems[iIndex];
    if (pItem == nullptr)
    {
        // The placeholder of a type without a mesh becomes an item.
        pItem = makeTargetItem(psTarget, false, false);
        // A type that is still unsupported leaves the placeholder in the list.
        if (pItem != nullptr)
        {
            qTargetItems[iIndex] = pItem;
            pGraph->addCustomItem(pItem);
        }
        return;
    }
    QString mesh, texture;
    if (!chooseMesh(psTarget->iTargetType, false, &mesh, &texture))
        return;
    pItem->setMeshFile(mesh);
    pItem->setTextureImage(textureImage(texture));
}

// Runs on each timer tick.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::updateGraph()
{
    fillSurface(false);
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = psChanSim->psEnvironment;
    // The core's list and the item list can differ in length between a change in the core and the
    // matching call here; the smaller count keeps both indices in range.
    const int n = std::min(static_cast<int>(psEnv->iNumberOfTargetsGui), static_cast<int>(qTargetItems.size()));
    for (int i = 0; i < n; ++i)
        if (qTargetItems[i] != nullptr)
            placeTargetItem(qTargetItems[i], psEnv->ppsTargetsGui[i], true);
}

void AlgstructSyssimSonarChanFreqRespSurfaceGraph::checkIfSelectedCustomItemChanged(
    QAbstract3DGraph::ElementType mType)
{
    // Reported as the target's index (sensor cubes are no target; empty
    // entries of unsupported types hold no place among the graph's items).
    if (mType != QAbstract3DGraph::ElementCustomItem)
        return;
    // With nothing selected the pointer is null, and indexOf would then match the first empty
    // entry; the null test below keeps that from being reported as a target.
    const int iTarget = qTargetItems.indexOf(pGraph->selectedCustomItem());
    if (iTarget >= 0 && pGraph->selectedCustomItem() != nullptr)
        emit selectedCustomItemChanged(iTarget);
}

// A running timer is left alone rather than restarted. The gradient is recomputed because its
// thresholds and scale may have changed since the last run.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::startProcessing()
{
    if (!pTimer->isActive())
        pTimer->start(kiSceneUpdateMs);
    updateSurfaceGradient();
}

// Freezes the scene at its last state; items and series stay in the graph, and startProcessing
// resumes the updates.
void AlgstructSyssimSonarChanFreqRespSurfaceGraph::stopProcessing()
{
    if (pTimer->isActive())
        pTimer->stop();
}
