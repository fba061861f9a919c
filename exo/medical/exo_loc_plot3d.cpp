/*
 * Fills a surface graph with meshes for the board, the fixed items and the targets of the
 * localisation module, and later moves the targets to new estimates. The constructor runs the
 * order the code depends on: the axis limits are computed first, the scene then uses them for
 * ranges and board position, and the camera view is set last. The item lists keep module order, so
 * a target's index is the same in the estimates, the item list and the window that shows or hides
 * it. Without a localisation struct the graph still gets its axes and view, but no items.
 */
#include "exo/medical/exo_loc_plot3d.h"

#include "app/widgets/file_chooser.h"
#include "core/medsigpro/loc_top.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>

#include <cmath>

using namespace QtDataVisualization;

// Swaps the second and third value: the module point (1, 2, 3) becomes the graph point (1, 3, 2).
// Positions and directions must both pass through here, or the items would stand right and point
// wrong.
QVector3D exoLocGraphPoint(const float* pfXyz) { return QVector3D(pfXyz[0], pfXyz[2], pfXyz[1]); }

// Copies the estimate value by value through the core's field load, so one call works on its own
// copy. Values 0 to 2 are the position, 3 to 5 the direction.
void exoLocLoadEstimate(const float* pfEstimate, float* pfSix)
{
    for (int m = 0; m < 6; ++m)
        pfSix[m] = TovixAlgCoreFieldLoad(&pfEstimate[m]);
}

QQuaternion exoLocShortestArc(const QVector3D& direction)
{
    // The comparison is written with a negation so that a NaN length fails it as well as zero; the
    // second test catches an infinite length. Both would otherwise spoil the division below.
    const float fLength = direction.length();
    if (!(fLength > 0.0f) || !std::isfinite(fLength))
        return QQuaternion();
    // The direction has to be in graph axes already. A module direction (0, 0, 2) arrives as (0,
    // 2, 0), is scaled to (0, 1, 0) and gives a quarter turn from +z to the graph's vertical axis.
    return QQuaternion::rotationTo(QVector3D(0.0f, 0.0f, 1.0f), direction / fLength);
}

QString exoLocObjectFolder(const QString& qConfigured)
{
    // No folder configured means the configuration folder itself, not the
    // working folder the program happens to be started from.
    QString qFolder = qConfigured;
    // With a configuration folder /cfg, "obj" becomes /cfg/obj and then /cfg/obj/, while an
    // absolute /data/obj only gains the separator.
    if (qFolder.isEmpty() || QDir::isRelativePath(qFolder))
    {
        const char* pcConfig = TovixAlgCoreGetConfigPath();
        qFolder = QDir(QString::fromUtf8(pcConfig != nullptr ? pcConfig : "")).filePath(qFolder);
    }
    // exoLocMesh and addBoardItem append names directly to this string, so a missing separator
    // would merge the folder with the mesh name.
    if (!qFolder.endsWith(QLatin1Char('/')))
        qFolder += QLatin1Char('/');
    return qFolder;
}

TovixLocMesh exoLocMesh(const QString& qFolder, bool bCoil)
{
    const QString qName = bCoil ? QStringLiteral("coil") : QStringLiteral("sensor");
    // The fields are filled by position, in the order in which the struct declares them. For the
    // folder /obj/ and a coil, the model is /obj/coil/coil.obj and the texture
    // /obj/coil/texture/coil.jpg.
    TovixLocMesh mesh{qFolder + qName + QLatin1Char('/') + qName + QStringLiteral(".obj"),
                      qFolder + qName + QStringLiteral("/texture/") + qName + QStringLiteral(".jpg"), 0.1f, false};
    if (QFileInfo(mesh.qModel).isFile() && QFileInfo(mesh.qTexture).isFile())
        return mesh;
    // A mesh without its model or its texture would show nothing useful.
    TovixAlgCoreMessage(bCoil ? "Localization module: reading the file with 3D coil item failed! Use the default file."
                              : "Localization module: reading the file with 3D sensor item failed! Use the default file.",
                        TOVIX_MESSAGE_WARNING);
    // The compiled-in shapes keep the two kinds apart, a sphere for a coil and a cube for a
    // sensor. They carry their own scale, 0.01 instead of 0.1, so the scale must travel with the
    // mesh that was chosen.
    return bCoil ? TovixLocMesh{QStringLiteral(":/res/sphere.obj"), QStringLiteral(":/res/sphere.jpg"), 0.01f, true}
                 : TovixLocMesh{QStringLiteral(":/res/cube.obj"), QStringLiteral(":/res/cube.jpg"), 0.01f, true};
}

tTovixAlgCoreMedsigproLoc* TovixLocPlot3DWidget::findLoc(const tTovixAlgCore* psCore)
{
    // Each switch is tested together with the pointer behind it before the next level is read. The
    // localisation window calls this too, so both classes agree on whether the module is there.
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return nullptr;
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bLocEnabled)
        return nullptr;
    return psMed->psLoc;
}

TovixLocPlot3DWidget::TovixLocPlot3DWidget(Q3DSurface* pGraph, tTovixAlgCore* psCore, const QString& qObjFolder)
    : Q3DSurface(), qGraph(pGraph), mpsCore(psCore), mpsLoc(findLoc(psCore)),
      mqFolder(exoLocObjectFolder(qObjFolder))
{
    // setUpAxes must come first because setUpScene reads the limits it computes. viewSpace comes
    // last and replaces the camera angles that setUpScene has set.
    setUpAxes();
    setUpScene();
    viewSpace();
}

// The graph deletes the axes and custom items handed to it, so the three item lists are only
// borrowed pointers and need no deletion of their own.
TovixLocPlot3DWidget::~TovixLocPlot3DWidget() { delete qGraph; }

void TovixLocPlot3DWidget::setUpAxes()
{
    // The graph takes ownership of the axes. They are set before the early return because
    // setUpScene labels and ranges them even without a localisation struct.
    qGraph->setAxisX(new QValue3DAxis);
    qGraph->setAxisY(new QValue3DAxis);
    qGraph->setAxisZ(new QValue3DAxis);
    if (mpsLoc == nullptr)
        return;
    const tTovixAlgCoreMedsigproLoc* ps = mpsLoc;
    // Pointers to the six limit members let one loop handle the three dimensions. The index d is
    // the module's order x, y, z; the swap to graph axes happens only when the ranges are set.
    float* apf[3][2] = {{&mfXMin, &mfXMax}, {&mfYMin, &mfYMax}, {&mfZMin, &mfZMax}};
    for (int d = 0; d < 3; d++)
    {
        // From the fixed items, widened to the module's limits (no fixed
        // items: the limits alone).
        bool bSet = false;
        // bSet makes the first item replace the initial zeros. Without it, items at x = 5 and x =
        // 8 would give the range 0 to 8 instead of 5 to 8.
        for (int i = 0; i < ps->iNumGiven && ps->ppfGivenPos != nullptr; i++)
        {
            const float f = ps->ppfGivenPos[i][d];
            if (!bSet || f < *apf[d][0])
                *apf[d][0] = f;
            if (!bSet || f > *apf[d][1])
                *apf[d][1] = f;
            bSet = true;
        }
        if (ps->ppfLim != nullptr)
        {
            // The limits can widen the range but never narrow it: items from 2 to 5 with limits 0
            // to 4 give 0 to 5. With no item seen, bSet is false and the limits are taken as they
            // are.
            if (!bSet || ps->ppfLim[d][0] < *apf[d][0])
                *apf[d][0] = ps->ppfLim[d][0];
            if (!bSet || ps->ppfLim[d][1] > *apf[d][1])
                *apf[d][1] = ps->ppfLim[d][1];
        }
    }
    // Lowers the floor by half a centimetre below the lowest item or limit; addBoardItem places
    // the board at this height.
    mfZMin -= 0.5f;
}

void TovixLocPlot3DWidget::setUpScene()
{
    qGraph->setShadowQuality(QAbstract3DGraph::ShadowQualitySoftMedium);
    for (QValue3DAxis* pAxis : {qGraph->axisX(), qGraph->axisY(), qGraph->axisZ()})
    {
        pAxis->setLabelFormat(QStringLiteral("%0.1f"));
        pAxis->setTitleVisible(true);
    }
    // The graph's Y axis is the vertical one, so it gets the title and the range of the module's
    // z, and the graph's Z axis those of y. Titles and ranges have to follow the same swap as
    // exoLocGraphPoint.
    qGraph->axisX()->setTitle(QStringLiteral("x / cm"));
    qGraph->axisZ()->setTitle(QStringLiteral("y / cm"));
    qGraph->axisY()->setTitle(QStringLiteral("z / cm"));
    qGraph->axisX()->setRange(mfXMin, mfXMax);
    qGraph->axisZ()->setRange(mfYMin, mfYMax);
    qGraph->axisY()->setRange(mfZMin, mfZMax);
    qGraph->axisX()->setLabelAutoRotation(30.0f);
    qGraph->axisZ()->setLabelAutoRotation(30.0f);
    qGraph->axisY()->setLabelAutoRotation(90.0f);
    Q3DCamera* pCamera = qGraph->scene()->activeCamera();
    pCamera->setCameraPosition(10.0f, 20.0f, 90.0f);
    if (mpsLoc == nullptr)
        return;
    addBoardItem();
    addFixedItems();
    addTargetItems();
}

// The board lies under the middle of the x and y limits.
void TovixLocPlot3DWidget::addBoardItem()
{
    const QString qModel = mqFolder + QStringLiteral("board/board.obj");
    const QString qTexture = mqFolder + QStringLiteral("board/texture/board.jpg");
    // The board has no compiled-in replacement: if either file is missing, the scene is shown
    // without it and no message is sent.
    if (!QFileInfo(qModel).isFile() || !QFileInfo(qTexture).isFile())
        return;
    auto* pItem = new QCustom3DItem();
    pItem->setMeshFile(qModel);
    pItem->setTextureImage(QImage(qTexture));
    pItem->setScalingAbsolute(true);
    pItem->setScaling(QVector3D(0.25f, 0.25f, 0.25f));
    // The position is written in graph order, x, height, y. With x limits 0 to 10, y limits 0 to 6
    // and a lowest z of -0.5 it is (5, -0.5, 3).
    pItem->setPosition(QVector3D((mfXMax + mfXMin) / 2.0f, mfZMin, (mfYMax + mfYMin) / 2.0f));
    mBoardItems.append(pItem);
    qGraph->addCustomItem(pItem);
}

namespace
{
QCustom3DItem* exoLocItem(const TovixLocMesh& mesh, const QImage& texture, const float* pfPos, const float* pfDir)
{
    auto* pItem = new QCustom3DItem();
    pItem->setMeshFile(mesh.qModel);
    pItem->setTextureImage(texture);
    // Absolute scaling keeps the mesh size independent of the axis ranges, while the position
    // below is not absolute and is therefore read in axis units, here centimetres.
    pItem->setScalingAbsolute(true);
    pItem->setScaling(QVector3D(mesh.fScale, mesh.fScale, mesh.fScale));
    pItem->setPositionAbsolute(false);
    pItem->setPosition(exoLocGraphPoint(pfPos));
    pItem->setRotation(exoLocShortestArc(exoLocGraphPoint(pfDir)));
    return pItem;
}
}  // namespace

void TovixLocPlot3DWidget::addFixedItems()
{
    const tTovixAlgCoreMedsigproLoc* ps = mpsLoc;
    if (ps->iNumGiven <= 0 || ps->ppfGivenPos == nullptr || ps->ppfGivenDir == nullptr)
        return;
    // Fixed items and targets are opposite kinds: target type 1 means the targets are sensors, so
    // the fixed items are coils. addTargetItems uses the inverted test, and the two must stay
    // opposite.
    const TovixLocMesh mesh = exoLocMesh(mqFolder, ps->eTargetType == 1);
    // The texture is read from its file once and shared by the items of the loop.
    const QImage texture(mesh.qTexture);
    for (int i = 0; i < ps->iNumGiven; i++)
    {
        QCustom3DItem* pItem = exoLocItem(mesh, texture, ps->ppfGivenPos[i], ps->ppfGivenDir[i]);
        mFixedItems.append(pItem);
        // From here the graph owns the item; the list entry only keeps it reachable.
        qGraph->addCustomItem(pItem);
    }
}

void TovixLocPlot3DWidget::addTargetItems()
{
    const tTovixAlgCoreMedsigproLoc* ps = mpsLoc;
    // If the estimates are null at this point no target items are made, and updateTargets and
    // showTarget then find an empty list and do nothing.
    if (ps->iNumTargets <= 0 || ps->ppfSrcEstEnh == nullptr)
        return;
    const TovixLocMesh mesh = exoLocMesh(mqFolder, ps->eTargetType != 1);
    const QImage texture(mesh.qTexture);
    for (int i = 0; i < ps->iNumTargets; i++)
    {
        float af[6];
        exoLocLoadEstimate(ps->ppfSrcEstEnh[i], af);
        // The six loaded values serve as two triples: af points at the position, af + 3 at the
        // direction.
        QCustom3DItem* pItem = exoLocItem(mesh, texture, af, af + 3);
        mTargetItems.append(pItem);
        qGraph->addCustomItem(pItem);
    }
}

void TovixLocPlot3DWidget::updateTargets()
{
    if (mpsLoc == nullptr || mpsLoc->ppfSrcEstEnh == nullptr)
        return;
    // Bounded by both counts, since the items were made once at construction while the target
    // count is read anew from the module. Hidden targets are moved as well, so they reappear at
    // their current place.
    for (int i = 0; i < mTargetItems.size() && i < mpsLoc->iNumTargets; i++)
    {
        float pf[6];
        exoLocLoadEstimate(mpsLoc->ppfSrcEstEnh[i], pf);
        mTargetItems[i]->setPosition(exoLocGraphPoint(pf));
        mTargetItems[i]->setRotation(exoLocShortestArc(exoLocGraphPoint(pf + 3)));
    }
}

void TovixLocPlot3DWidget::showTarget(int iIdx, bool bVisible)
{
    // The range check also covers an empty list, so the window may pass any checkbox index.
    if (iIdx >= 0 && iIdx < mTargetItems.size())
        mTargetItems[iIdx]->setVisible(bVisible);
}

void TovixLocPlot3DWidget::setView(bool bOrtho, int iPreset, bool bRotate, float fXRot, float fYRot, float fReflect,
                                   bool bFlip, float fLight)
{
    qGraph->setOrthoProjection(bOrtho);
    Q3DCamera* pCamera = qGraph->scene()->activeCamera();
    // The preset sets the camera's rotation itself, so the explicit angles have to follow it; in
    // the other order the preset would overwrite them.
    pCamera->setCameraPreset(Q3DCamera::CameraPreset(iPreset));
    if (bRotate)
    {
        pCamera->setXRotation(fXRot);
        pCamera->setYRotation(fYRot);
    }
    pCamera->setZoomLevel(90.0f);
    qGraph->setReflectivity(fReflect);
    qGraph->setFlipHorizontalGrid(bFlip);
    Q3DTheme* pTheme = qGraph->activeTheme();
    pTheme->setLightStrength(fLight);
    pTheme->setAmbientLightStrength(1.0f);
    pTheme->setBackgroundEnabled(false);
}

void TovixLocPlot3DWidget::viewSpace()
{
    // Perspective view turned by -45 degrees around the scene and raised by 45 degrees. This is
    // the view a new scene starts with.
    setView(false, Q3DCamera::CameraPresetFront, true, -45.0f, 45.0f, 1.0f, false, 1.0f);
}

void TovixLocPlot3DWidget::viewXYPlane()
{
    // The only view that keeps the preset's own rotation: looking straight down shows the module's
    // x and y, which lie in the graph's horizontal plane. The horizontal grid is flipped to the
    // other side for it.
    setView(true, Q3DCamera::CameraPresetDirectlyAbove, false, 0.0f, 0.0f, 0.0f, true, 0.0f);
}

void TovixLocPlot3DWidget::viewXZPlane()
{
    setView(true, Q3DCamera::CameraPresetFront, true, 0.0f, 0.0f, 0.0f, false, 1.0f);
}

void TovixLocPlot3DWidget::viewYZPlane()
{
    // Differs from the XZ view only by the quarter turn around the vertical axis, which brings the
    // module's y across the picture in place of x.
    setView(true, Q3DCamera::CameraPresetFront, true, 90.0f, 0.0f, 0.0f, false, 1.0f);
}

void TovixLocPlot3DWidget::saveSurface(QWidget* pParent)
{
    // The name first: a cancelled dialog saves nothing and renders nothing.
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    // The dialog starts in the last pictures folder the platform reports, or with an empty path if
    // it reports none, because last() must not be called on an empty list.
    const QString qName = tovixChooseSaveFile(pParent, QStringLiteral("Save File"),
                                              pictures.isEmpty() ? QString() : pictures.last(),
                                              QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png)"));
    if (qName.isEmpty())
    {
        miLastSave = 0;
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const QImage image = qGraph->renderToImage(0, mExportSize);
    // A null image counts as a failure before any file is written. save() picks the format from
    // the suffix of the name, so an unknown suffix ends as a failure too.
    const bool bOk = !image.isNull() && image.save(qName);
    // Override cursors are stacked, so this call has to be reached on success and on failure
    // alike, or the busy cursor would stay.
    QApplication::restoreOverrideCursor();
    miLastSave = bOk ? 1 : -1;
    if (!bOk)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Localization view: the picture could not be saved to %s.",
                             qName.toUtf8().constData());
}
