#ifndef TOVIX_EXO_SONARSIMULATOR_EXO_SONAR_SCENE_H
#define TOVIX_EXO_SONARSIMULATOR_EXO_SONAR_SCENE_H
// The 3-D scene of the simulated sea box in a Q3DSurface graph: the moving
// sea surface (series 0) and the bottom relief (series 1), one textured item
// per target that moves and turns with its core state, and small cubes for
// the projectors and hydrophones.  A core position (x, y, depth) is drawn at
// graph position (x, -depth, y), in axis units.
//
// Every target keeps one entry in the target item list, in target order: a
// target whose type has no mesh keeps an empty entry (no item in the graph),
// so the indices of later targets stay aligned.  Meshes and textures named
// in the configuration are taken only when both are regular files and the
// texture's size (read before decoding) is within 4096 x 4096; otherwise the
// type's compiled-in defaults, with a warning.
//
// The update timer ticks at most 30 times a second and rebuilds the sea
// surface only when its grid or switches changed.  GUI thread; the scene
// reads the surface grid and the target states while frames write them.
#include <QList>
#include <QObject>
#include <QVector>

#include <QtDataVisualization/QAbstract3DGraph>

#include "core/runtime/types.h"

struct tTovixAlgCoreSyssimSonarChannelSim;
struct tTovixAlgCoreSyssimSonarTarget;
class QTimer;

namespace QtDataVisualization
{
class Q3DSurface;
class QCustom3DItem;
class QSurface3DSeries;
class QSurfaceDataProxy;
}  // namespace QtDataVisualization

// Euler angles (degrees) of a target heading along d: yaw in the x-y plane
// from x towards y, roll from the depth component; all 0 for d = 0.
void exoSonarSceneHeading(const float* pfDirection, float* pfYawDeg, float* pfRollDeg);

class AlgstructSyssimSonarChanFreqRespSurfaceGraph : public QObject
{
    Q_OBJECT
public:
    // The graph is owned from here on.
    AlgstructSyssimSonarChanFreqRespSurfaceGraph(tTovixAlgCoreSyssimSonarChannelSim* psChanSim,
                                                 QtDataVisualization::Q3DSurface* pGraph);
    ~AlgstructSyssimSonarChanFreqRespSurfaceGraph() override;

    void startProcessing();
    void stopProcessing();
    void updateSurfaceGradient();
    void updateBottomSurface();
    void showHydrophones(bool bShow);
    void showProjectors(bool bShow);
    void addTargetItem();
    void removeTargetItem(int iIndex);
    void updateTargetItemType(int iIndex);

    QtDataVisualization::Q3DSurface* graph() const { return pGraph; }
    QtDataVisualization::QSurfaceDataProxy* surfaceProxy() const { return pSurfaceProxy; }
    QtDataVisualization::QSurfaceDataProxy* bottomProxy() const { return pBottomProxy; }
    QtDataVisualization::QSurface3DSeries* surfaceSeries() const { return pSurfaceSeries; }
    QtDataVisualization::QSurface3DSeries* bottomSeries() const { return pBottomSeries; }
    // One entry per target (null: its type has no mesh).
    const QList<QtDataVisualization::QCustom3DItem*>& targetItems() const { return qTargetItems; }
    const QList<QtDataVisualization::QCustom3DItem*>& hydrophoneItems() const { return qHydrophoneItems; }
    const QList<QtDataVisualization::QCustom3DItem*>& projectorItems() const { return qProjectorItems; }
    int timerIntervalMs() const;
    bool timerRunning() const;
    int surfaceRebuilds() const { return iSurfaceRebuilds; }

signals:
    void selectedCustomItemChanged(int iItem);

public slots:
    void updateGraph();
    void checkIfSelectedCustomItemChanged(QtDataVisualization::QAbstract3DGraph::ElementType mType);

private:
    QtDataVisualization::QCustom3DItem* makeTargetItem(tTovixAlgCoreSyssimSonarTarget* psTarget, bool bRotated,
                                                       bool bDefaultsWhenEither);
    bool chooseMesh(int iType, bool bDefaultsWhenEither, QString* pMesh, QString* pTexture);
    void placeTargetItem(QtDataVisualization::QCustom3DItem* pItem, const tTovixAlgCoreSyssimSonarTarget* psTarget,
                         bool bRotated);
    void makeSensorItems(bool bProjectors);
    void fillSurface(bool bForce);

    tTovixAlgCoreSyssimSonarChannelSim* psChanSim;  // not owned
    QtDataVisualization::Q3DSurface* pGraph;        // owned
    QtDataVisualization::QSurfaceDataProxy* pSurfaceProxy;
    QtDataVisualization::QSurface3DSeries* pSurfaceSeries;
    QtDataVisualization::QSurfaceDataProxy* pBottomProxy;
    QtDataVisualization::QSurface3DSeries* pBottomSeries;
    QList<QtDataVisualization::QCustom3DItem*> qTargetItems;
    QList<QtDataVisualization::QCustom3DItem*> qHydrophoneItems;
    QList<QtDataVisualization::QCustom3DItem*> qProjectorItems;
    QTimer* pTimer;
    QVector<float> qLastHeights;  // the sea surface last drawn
    int iSurfaceRebuilds = 0;
};

#endif
