#ifndef TOVIX_EXO_MEDICAL_EXO_LOC_PLOT3D_H
#define TOVIX_EXO_MEDICAL_EXO_LOC_PLOT3D_H
// The 3-D scene of the localisation window: a board, the fixed sensors or
// coils of the magnetic localisation module and its targets as textured
// meshes in a surface graph, the targets moved and turned to the latest
// estimates on request, four camera presets and an image export.
//
// A module point (x, y, z) in centimetres sits at the graph point (x, z, y),
// so the graph's vertical axis carries the module's z; directions map the
// same way, and an item is turned by the shortest arc from its mesh's +z
// axis onto its direction.  Meshes come from the 3-D object folder (a
// relative folder lies in the configuration folder); where a mesh's model or
// texture file is missing the compiled-in mesh is used with a warning.  The
// board stands at the middle of the x and y limits.  GUI thread only; the
// estimates are read without locks.

#include <QList>
#include <QQuaternion>
#include <QString>
#include <QVector3D>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QCustom3DItem>

class QWidget;
struct tTovixAlgCore;
struct tTovixAlgCoreMedsigproLoc;

// Graph point of a module point or direction.
QVector3D exoLocGraphPoint(const float* pfXyz);
// The six values (position, direction) of a target's enhanced estimate as
// the frames last stored them (they store them while a window reads).
void exoLocLoadEstimate(const float* pfEstimate, float* pfSix);
// Rotation that turns +z onto the (graph) direction along the shortest arc;
// the identity for a zero or non-finite direction.
QQuaternion exoLocShortestArc(const QVector3D& direction);
// The folder the mesh paths are put behind: "" is the configuration folder,
// a relative folder lies in the configuration folder, an absolute one
// stays; the result ends with a separator.
QString exoLocObjectFolder(const QString& qConfigured);

// Mesh of a scene item.
struct TovixLocMesh
{
    QString qModel;
    QString qTexture;
    float fScale;
    bool bDefault;  // the compiled-in mesh was taken
};
// The sensor or coil mesh (bCoil) below the folder, or the compiled-in one
// when its model or texture file is missing (a level-2 warning then).
TovixLocMesh exoLocMesh(const QString& qFolder, bool bCoil);

class TovixLocPlot3DWidget : public QtDataVisualization::Q3DSurface
{
    Q_OBJECT
public:
    // The graph filled (owned: deleted with the driver), the core record and
    // the 3-D object folder as configured.
    TovixLocPlot3DWidget(QtDataVisualization::Q3DSurface* pGraph, tTovixAlgCore* psCore, const QString& qObjFolder);
    ~TovixLocPlot3DWidget() override;

    // Moves and turns every target to its latest estimate.
    void updateTargets();

    // The localisation struct behind the core record, or null.
    static tTovixAlgCoreMedsigproLoc* findLoc(const tTovixAlgCore* psCore);

    QtDataVisualization::Q3DSurface* qGraph;
    tTovixAlgCore* mpsCore;
    tTovixAlgCoreMedsigproLoc* mpsLoc;
    QString mqFolder;  // resolved, with a separator or empty
    QList<QtDataVisualization::QCustom3DItem*> mFixedItems;
    QList<QtDataVisualization::QCustom3DItem*> mTargetItems;
    QList<QtDataVisualization::QCustom3DItem*> mBoardItems;
    float mfXMin = 0.0f, mfXMax = 0.0f, mfYMin = 0.0f, mfYMax = 0.0f, mfZMin = 0.0f, mfZMax = 0.0f;
    QSize mExportSize{3200, 2400};
    int miLastSave = 0;  // 1 saved, 0 cancelled, -1 failed

public slots:
    void saveSurface(QWidget* pParent);
    void viewSpace();
    void viewXYPlane();
    void viewXZPlane();
    void viewYZPlane();
    void showTarget(int iIdx, bool bVisible);

private:
    void setUpAxes();
    void setUpScene();
    void addBoardItem();
    void addFixedItems();
    void addTargetItems();
    void setView(bool bOrtho, int iPreset, bool bRotate, float fXRot, float fYRot, float fReflect, bool bFlip,
                 float fLight);
};

#endif
