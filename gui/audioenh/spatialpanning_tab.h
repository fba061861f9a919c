#ifndef TOVIX_GUI_AUDIOENH_SPATIALPANNING_TAB_H
#define TOVIX_GUI_AUDIOENH_SPATIALPANNING_TAB_H
// Spatial-panning tab: a 3-D view of the room (wire-frame edges), the
// loudspeakers as flat boxes coloured by how strongly the sources use them,
// and per source a large target sphere that the user moves (keys W/S, D/A,
// E/Q by 0.1 m in x, y, z, or a horizontal circle of one degree per 250 ms)
// and a small sphere at the position the core has reached.  Camera buttons
// orbit the room centre.  Targets go to the core through
// TovixAlgCoreAudioenhSpatialpanningSetTarget, so a frame takes each triple
// whole.  Optional decorations are loaded from
// <configuration folder>/audio/vbap/objects/<name>/ (regular files with the
// fixed names only); without them the view works as well.
//
// GUI thread only; the module must outlive the tab.  The scene (entities,
// camera) is built with the tab; the 3-D window that renders it is made when
// the tab is first shown, and needs an OpenGL context (an X server; Xvfb with
// Mesa in tests).  A tab that is never shown starts no renderer.

#include <QColor>
#include <QList>
#include <QString>
#include <QVector3D>

#include <Qt3DCore/QEntity>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreAudioenhSpatialpanning;
class QComboBox;
class QSpinBox;
class QTimer;
class TovixGuiSpinBox;
namespace Qt3DCore
{
class QTransform;
}
namespace Qt3DExtras
{
class Qt3DWindow;
class QPhongMaterial;
}
namespace Qt3DRender
{
class QCamera;
}

// A loudspeaker: cuboid, transform, Phong material.
class Loudspeaker : public Qt3DCore::QEntity
{
    Q_OBJECT
public:
    Loudspeaker(Qt3DCore::QNode* pParent, const QVector3D& position, const QVector3D& scale);
    Qt3DCore::QTransform* transform() const { return m_pTransform; }
    Qt3DExtras::QPhongMaterial* material() const { return m_pMaterial; }

private:
    Qt3DCore::QTransform* m_pTransform;
    Qt3DExtras::QPhongMaterial* m_pMaterial;
};

// A source sphere (target or position).  The target spheres carry the id of
// their source and move on a horizontal circle around the room centre while
// their timer runs.
class Source : public Qt3DCore::QEntity
{
    Q_OBJECT
public:
    Source(Qt3DCore::QNode* pParent, int iId, const QVector3D& position, float fScale, const QColor& colour,
           const QVector3D& circleCentre);
    int id() const { return m_iId; }
    Qt3DCore::QTransform* transform() const { return m_pTransform; }
    Qt3DExtras::QPhongMaterial* material() const { return m_pMaterial; }
    float circleAngle() const { return m_fAngle; }
    float circleRadius() const { return m_fRadius; }
    QTimer* movementTimer() const { return m_pTimer; }
    // Starts the circle from the present position (no second timer while one runs).
    void startMovement();
    void stopMovement();

signals:
    void newPos(int iId);

public slots:
    // One degree further on the circle.
    void onNewCirclePos();

private:
    int m_iId;
    QVector3D m_centre;
    float m_fRadius = 0.0f;
    float m_fAngle = 0.0f;  // degrees
    QTimer* m_pTimer = nullptr;
    Qt3DCore::QTransform* m_pTransform;
    Qt3DExtras::QPhongMaterial* m_pMaterial;
};

// The room: twelve edges of the box from (0, 0, 0) to its dimensions, and
// the decoration entities of the chosen room type.
class Room : public Qt3DCore::QEntity
{
    Q_OBJECT
public:
    Room(Qt3DCore::QNode* pParent, const QVector3D& dimensions, float fEdgeThickness);
    // Removes the decorations, then adds those of eRoom (only 1 has objects),
    // from the folder (ending in "/").
    void setDecoration(int eRoom, const QString& qFolder);
    const QList<Qt3DCore::QEntity*>& decorations() const { return m_decorations; }
    const QList<Qt3DCore::QEntity*>& edges() const { return m_edges; }
    QVector3D dimensions() const { return m_dimensions; }

private:
    QVector3D m_dimensions;
    float m_fEdgeThickness;
    QColor m_edgeColour;
    QList<Qt3DCore::QEntity*> m_edges;
    QList<Qt3DCore::QEntity*> m_decorations;
};

class TabAlgoStructureTovixAudioenhSpatialpanning : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAudioenhSpatialpanning(tTovixAlgCoreAudioenhSpatialpanning* psPanning,
                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixAudioenhSpatialpanning() override;

    // Folder of the optional decoration objects, ending in "/".
    static QString decorationFolder();
    // Ambient colour of a loudspeaker used with the mean weight w.
    static QColor loudspeakerColour(float w);

    const QList<Loudspeaker*>& loudspeakers() const { return m_loudspeakers; }
    const QList<Source*>& targetSpheres() const { return m_targets; }
    const QList<Source*>& positionSpheres() const { return m_positions; }
    Room* room() const { return m_pRoom; }
    Qt3DRender::QCamera* camera() const { return m_pCamera; }
    // The 3-D window, null until the tab was first shown.
    Qt3DExtras::Qt3DWindow* view() const { return m_pView; }
    // The widget that holds the 3-D window (key presses on it reach the tab).
    QWidget* viewContainer() const { return m_pHolder; }
    float viewAngle() const { return m_fViewAngle; }
    int sourceUnderControl() const { return m_iSourceUnderControl; }

public slots:
    // Refresh: loudspeaker colours from the weights, position spheres to the
    // reached positions.
    void handleUpdateRequest(const QString& qPath);
    void onNewSourcePosition(int iId);
    void onBackLeft();
    void onBackRight();
    void onFrontLeft();
    void onFrontRight();
    void onMiddleLeft();
    void onMiddleRight();
    void onTurnLeft();
    void onTurnRight();
    void onNewSourceUnderControl(int iVal);
    void onStartMovement();
    void onStopMovement();
    void onNewDeco(int iSel);

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    void buildScene();
    void createView();
    void updateCamera();

    tTovixAlgCoreAudioenhSpatialpanning* m_psPanning;  // not owned
    QVector3D m_roomDim;
    Qt3DExtras::Qt3DWindow* m_pView = nullptr;
    QWidget* m_pHolder = nullptr;
    QWidget* m_pContainer = nullptr;
    Qt3DCore::QEntity* m_pRoot = nullptr;
    Qt3DRender::QCamera* m_pCamera = nullptr;
    Room* m_pRoom = nullptr;
    QList<Loudspeaker*> m_loudspeakers;
    QList<Source*> m_targets;
    QList<Source*> m_positions;
    float m_fViewAngle = 0.0f;
    int m_iSourceUnderControl = 0;
    QSpinBox* m_pSourceBox = nullptr;
    TovixGuiSpinBox* m_pSmooth = nullptr;
    QComboBox* m_pDeco = nullptr;
};

#endif
