/*
 * Shows the panning in a 3D room and lets the user move the sources. Each source has two spheres:
 * a target, moved by keys or a circling timer, and a smaller one for the position the core has
 * reached. Target moves go to the core through newPos and onNewSourcePosition, while
 * handleUpdateRequest brings positions and loudspeaker gains back into the scene. The scene is
 * built with the tab, but its window only at the first show, so until then the tab owns the scene
 * root. Fields that processing may change meanwhile are read and written through the core's field
 * load and store calls.
 */
#include "gui/audioenh/spatialpanning_tab.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QCuboidMesh>
#include <Qt3DExtras/QCylinderMesh>
#include <Qt3DExtras/QDiffuseMapMaterial>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/QOrbitCameraController>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/QSphereMesh>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QCameraLens>
#include <Qt3DRender/QMesh>
#include <Qt3DRender/QPointLight>
#include <Qt3DRender/QSceneLoader>
#include <Qt3DRender/QTexture>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/audioenh/audioenh.h"
#include "core/runtime/globals.h"
#include "core/runtime/shared_field.h"

namespace
{

const double kPi = 3.141592653589793;
const float kStep = 0.1f;        // m per key press
const float kLspSize = 0.5f;     // m
// Each tick advances the angle by one degree, so a full circle takes 360 * 250 ms = 90 s.
const int kCirclePeriodMs = 250;

double radians(double dDegrees)
{
    return dDegrees * kPi / 180.0;
}

// Regular files only (no links, folders or devices): the loaders parse what
// they are given.
QUrl objectUrl(const QString& qPath)
{
    // isFile() follows links and is true for a link to a file, so links need their own test. An
    // empty URL tells the caller that there is nothing to load.
    const QFileInfo info(qPath);
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return QUrl();
    // The folder can be relative when the configuration path is, and a file URL needs the absolute
    // path.
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

// The current position of source i, which the frames store one word at a
// time while processing runs.
QVector3D sourcePosition(const tTovixAlgCoreAudioenhSpatialpanning* ps, int i)
{
    return QVector3D(TovixAlgCoreFieldLoad(&ps->ppfSourcePos[i][0]), TovixAlgCoreFieldLoad(&ps->ppfSourcePos[i][1]),
                     TovixAlgCoreFieldLoad(&ps->ppfSourcePos[i][2]));
}

}  // namespace

// ---------------------------------------------------------- loudspeaker

Loudspeaker::Loudspeaker(Qt3DCore::QNode* pParent, const QVector3D& position, const QVector3D& scale)
    : Qt3DCore::QEntity(pParent), m_pTransform(new Qt3DCore::QTransform), m_pMaterial(new Qt3DExtras::QPhongMaterial)
{
    // The cuboid mesh has unit edges, so the scale is the size in metres. Components created
    // without a parent are adopted by the entity and deleted with it.
    m_pTransform->setTranslation(position);
    m_pTransform->setScale3D(scale);
    m_pMaterial->setAmbient(QColor(100, 100, 100));
    addComponent(new Qt3DExtras::QCuboidMesh);
    addComponent(m_pTransform);
    addComponent(m_pMaterial);
}

// --------------------------------------------------------------- source

Source::Source(Qt3DCore::QNode* pParent, int iId, const QVector3D& position, float fScale, const QColor& colour,
               const QVector3D& circleCentre)
    : Qt3DCore::QEntity(pParent),
      m_iId(iId),
      m_centre(circleCentre),
      m_pTransform(new Qt3DCore::QTransform),
      m_pMaterial(new Qt3DExtras::QPhongMaterial)
{
    // The sphere mesh has radius 1, so fScale is the radius in metres. circleCentre is only used
    // once a movement starts.
    m_pTransform->setTranslation(position);
    m_pTransform->setScale(fScale);
    m_pMaterial->setAmbient(colour);
    addComponent(new Qt3DExtras::QSphereMesh);
    addComponent(m_pTransform);
    addComponent(m_pMaterial);
}

void Source::startMovement()
{
    // A running movement goes on as it is: a second start would leave a
    // timer that no stop reaches.
    if (m_pTimer != nullptr)
        return;
    const QVector3D d = m_pTransform->translation() - m_centre;
    m_fRadius = d.length();
    // Angle 0 points along +y and 90 degrees along -x, the inverse of the formula in
    // onNewCirclePos. A source one metre from the centre towards -x has d = (-1, 0, 0), and
    // atan2(1, 0) gives 90 degrees, so the circle begins in the source's present direction.
    m_fAngle = float(std::atan2(-double(d.x()), double(d.y())) * 180.0 / kPi);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kCirclePeriodMs);
    connect(m_pTimer, &QTimer::timeout, this, &Source::onNewCirclePos);
    m_pTimer->start();
}

void Source::stopMovement()
{
    if (m_pTimer == nullptr)
        return;
    m_pTimer->stop();
    // Deletion is left to the event loop, and the pointer is cleared at once so that startMovement
    // can make a new timer. The source stays where it is, and the next start takes its angle from
    // there.
    m_pTimer->deleteLater();
    m_pTimer = nullptr;
}

void Source::onNewCirclePos()
{
    m_fAngle += 1.0f;
    const double a = radians(m_fAngle);
    const QVector3D p = m_pTransform->translation();
    // x and y are computed afresh from centre, radius and angle, while z is kept. During a
    // movement a height change by key therefore lasts, but a sideways step is overwritten at the
    // next tick.
    m_pTransform->setTranslation(QVector3D(float(m_centre.x() - std::sin(a) * m_fRadius),
                                           float(m_centre.y() + std::cos(a) * m_fRadius), p.z()));
    // Moving the sphere alone does not reach the core; this signal makes the tab pass the new
    // target on.
    emit newPos(m_iId);
}

// ----------------------------------------------------------------- room

Room::Room(Qt3DCore::QNode* pParent, const QVector3D& dimensions, float fEdgeThickness)
    : Qt3DCore::QEntity(pParent), m_dimensions(dimensions), m_fEdgeThickness(fEdgeThickness), m_edgeColour(Qt::black)
{
    const QVector3D D = dimensions;
    // The index is a bit pattern: bit 0 set means x = D.x(), bit 1 means y = D.y(), bit 2 means z
    // = D.z(). The edge test below depends on this order.
    const QVector3D corners[8] = {{0, 0, 0},           {D.x(), 0, 0},         {0, D.y(), 0},
                                  {D.x(), D.y(), 0},   {0, 0, D.z()},         {D.x(), 0, D.z()},
                                  {0, D.y(), D.z()},   {D.x(), D.y(), D.z()}};
    // Pairs of corners that differ in one coordinate.
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
        {
            // An edge joins corners whose indices differ in exactly one bit. Corners 1 and 3 give
            // 1 ^ 3 = 2, an edge along y; corners 1 and 2 give 3, a diagonal, and are skipped. Of
            // the 28 pairs, 12 remain.
            const int iDiff = a ^ b;
            if (iDiff != 1 && iDiff != 2 && iDiff != 4)
                continue;
            const QVector3D dir = corners[b] - corners[a];
            Qt3DCore::QEntity* pEdge = new Qt3DCore::QEntity(this);
            auto* pTransform = new Qt3DCore::QTransform;
            // The cylinder mesh has length 1 along y and radius 1, so y is scaled to the edge
            // length and the thickness acts as a radius.
            pTransform->setScale3D(QVector3D(m_fEdgeThickness, dir.length(), m_fEdgeThickness));
            pTransform->setRotation(QQuaternion::rotationTo(QVector3D(0, 1, 0), dir.normalized()));
            // The mesh is centred on its origin, hence the midpoint of the two corners rather than
            // one end.
            pTransform->setTranslation((corners[a] + corners[b]) / 2.0f);
            auto* pMaterial = new Qt3DExtras::QPhongMaterial;
            pMaterial->setAmbient(m_edgeColour);
            pEdge->addComponent(new Qt3DExtras::QCylinderMesh);
            pEdge->addComponent(pTransform);
            pEdge->addComponent(pMaterial);
            m_edges.append(pEdge);
        }
}

void Room::setDecoration(int eRoom, const QString& qFolder)
{
    // The old objects go first, whatever the new choice is, so repeated calls do not pile them up.
    // Deleting an entity also deletes the components it owns.
    for (Qt3DCore::QEntity* p : m_decorations)
        delete p;
    m_decorations.clear();
    // Only room value 1 has objects to place; with other values the room shows just its edges.
    if (eRoom != 1)
        return;
    const QVector3D D = m_dimensions;
    struct Object
    {
        const char* pcName;
        const char* pcTexture;  // null: loaded as a scene
        QVector3D translation;
        QVector3D rotation;     // degrees about x, y, z
        float fScale;
    };
    // Places given through D follow the room's size, such as the far wall at D.y() or the centre
    // at D.x() / 2; plain numbers are fixed metres from the origin. The scale brings each model's
    // own units to metres.
    const Object objects[] = {
        {"ribba", "ribba", {1.45f, 0.0f, 1.5f}, {-90, 0, 90}, 0.12f},
        {"ribba", "ribba", {1.45f, D.y(), 1.5f}, {90, 180, 90}, 0.12f},
        {"ribba", "ribba_2", {4.2f, D.y(), 1.5f}, {90, 180, 90}, 0.12f},
        {"chair", nullptr, {D.x() / 2, D.y() / 2, 0.0f}, {0, -90, -90}, 0.15f},
        {"tv", nullptr, {0.0f, D.y() / 2, D.z() / 2 + 0.5f}, {0, 90, 90}, 0.03f},
        {"door", nullptr, {D.x() / 2 + 0.7f, 0.0f, 0.0f}, {90, 0, 0}, 0.0009f},
    };
    for (const Object& o : objects)
    {
        Qt3DCore::QEntity* pEntity = new Qt3DCore::QEntity(this);
        pEntity->setObjectName(QString::fromLatin1(o.pcName));
        // Listed before the file check, so that an entity without a model is also removed by the
        // next call.
        m_decorations.append(pEntity);
        const QString qName = QString::fromLatin1(o.pcName);
        // Each object has a folder of its own name below qFolder, for example chair/chair.obj. A
        // texture lies in the same folder, which lets several objects share one mesh with
        // different images.
        const QUrl mesh = objectUrl(qFolder + qName + QLatin1Char('/') + qName + QStringLiteral(".obj"));
        if (mesh.isEmpty())
            continue;  // no such file: the entity stays without components
        auto* pTransform = new Qt3DCore::QTransform;
        pTransform->setRotationX(o.rotation.x());
        pTransform->setRotationY(o.rotation.y());
        pTransform->setRotationZ(o.rotation.z());
        pTransform->setScale(o.fScale);
        pTransform->setTranslation(o.translation);
        if (o.pcTexture != nullptr)
        {
            auto* pMesh = new Qt3DRender::QMesh;
            pMesh->setSource(mesh);
            auto* pMaterial = new Qt3DExtras::QDiffuseMapMaterial;
            const QUrl texture = objectUrl(qFolder + qName + QLatin1Char('/') + QString::fromLatin1(o.pcTexture) +
                                           QStringLiteral(".png"));
            // Without the image the mesh is still shown, with the material's own diffuse texture
            // left empty.
            if (!texture.isEmpty())
            {
                auto* pImage = new Qt3DRender::QTextureImage;
                pImage->setSource(texture);
                pMaterial->diffuse()->addTextureImage(pImage);
            }
            pMaterial->setSpecular(Qt::white);
            pMaterial->setShininess(10.0f);
            pEntity->addComponent(pMesh);
            pEntity->addComponent(pMaterial);
        }
        else
        {
            // The scene loader creates the model's entities itself, so no mesh or material is
            // attached here.
            auto* pLoader = new Qt3DRender::QSceneLoader;
            pLoader->setSource(mesh);
            pEntity->addComponent(pLoader);
        }
        // Added for both kinds of object, and only reached when a mesh file was found, so no
        // transform is created without an entity to own it.
        pEntity->addComponent(pTransform);
    }
}

// ------------------------------------------------------------------ tab

TabAlgoStructureTovixAudioenhSpatialpanning::TabAlgoStructureTovixAudioenhSpatialpanning(
    tTovixAlgCoreAudioenhSpatialpanning* psPanning, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_audio_enhancement_automatic_eq.html")),
      m_psPanning(psPanning)
{
    tTovixAlgCoreAudioenhSpatialpanning* ps = psPanning;
    setFocusPolicy(Qt::StrongFocus);
    QGridLayout* pLayout = new QGridLayout(this);

    QGroupBox* pCamera = new QGroupBox(tr("Camera"), this);
    QGridLayout* pCameraLayout = new QGridLayout(pCamera);
    struct Button
    {
        const char* pcText;
        int iRow, iColumn;
        void (TabAlgoStructureTovixAudioenhSpatialpanning::*pfSlot)();
    };
    const Button buttons[] = {
        {"Front left", 0, 0, &TabAlgoStructureTovixAudioenhSpatialpanning::onFrontLeft},
        {"Front right", 0, 1, &TabAlgoStructureTovixAudioenhSpatialpanning::onFrontRight},
        {"Middle left", 1, 0, &TabAlgoStructureTovixAudioenhSpatialpanning::onMiddleLeft},
        {"Middle right", 1, 1, &TabAlgoStructureTovixAudioenhSpatialpanning::onMiddleRight},
        {"Back left", 2, 0, &TabAlgoStructureTovixAudioenhSpatialpanning::onBackLeft},
        {"Back right", 2, 1, &TabAlgoStructureTovixAudioenhSpatialpanning::onBackRight},
        {"Turn left", 3, 0, &TabAlgoStructureTovixAudioenhSpatialpanning::onTurnLeft},
        {"Turn right", 3, 1, &TabAlgoStructureTovixAudioenhSpatialpanning::onTurnRight},
    };
    for (const Button& b : buttons)
    {
        QPushButton* pButton = new QPushButton(tr(b.pcText), pCamera);
        // The object name keeps the untranslated text, so a button can be found by name in any
        // language.
        pButton->setObjectName(QString::fromLatin1(b.pcText));
        pCameraLayout->addWidget(pButton, b.iRow, b.iColumn);
        connect(pButton, &QPushButton::clicked, this, b.pfSlot);
    }

    QGroupBox* pMisc = new QGroupBox(tr("Miscellaneous"), this);
    QGridLayout* pMiscLayout = new QGridLayout(pMisc);
    pMiscLayout->addWidget(new QLabel(tr("Source under control"), pMisc), 0, 0);
    m_pSourceBox = new QSpinBox(pMisc);
    // The spin box value is an index into m_targets. With no sources the range collapses to 0,
    // which the slots reject because the list is empty.
    m_pSourceBox->setRange(0, ps->iNumSources > 0 ? ps->iNumSources - 1 : 0);
    pMiscLayout->addWidget(m_pSourceBox, 0, 1);
    connect(m_pSourceBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TabAlgoStructureTovixAudioenhSpatialpanning::onNewSourceUnderControl);
    pMiscLayout->addWidget(new QLabel(tr("Smooth source position"), pMisc), 1, 0);
    m_pSmooth = new TovixGuiSpinBox(&ps->fSmooth, TOVIX_SCALE_SMOOTHING_DB_PER_S, ps->iFrameshift, ps->fSampleRate,
                                    0.0f, 300.0f, 1.0f);
    m_pSmooth->setDecimals(2);
    m_pSmooth->setSuffix(QStringLiteral(" dB / s"));
    // The default constant (0.5 per frame) is a rate of thousands of dB/s:
    // the range grows to show the configured rate instead of 300.
    const double dShown = m_pSmooth->shownFromBound(double(ps->fSmooth));
    // A rate that is not finite leaves the limit at 300, as it could not serve as a maximum.
    if (std::isfinite(dShown) && dShown > m_pSmooth->maximum())
    {
        // Rounding up keeps the configured rate inside the range, for instance 3010.3 gives 3011.
        // The box had already cut its display to 300, so updateValue has to read the bound field
        // again.
        m_pSmooth->setMaximum(std::ceil(dShown));
        m_pSmooth->updateValue();
    }
    pMiscLayout->addWidget(m_pSmooth, 1, 1);
    QPushButton* pStart = new QPushButton(tr("Start movement"), pMisc);
    pStart->setObjectName(QStringLiteral("Start movement"));
    pMiscLayout->addWidget(pStart, 2, 0, 1, 2);
    connect(pStart, &QPushButton::clicked, this, &TabAlgoStructureTovixAudioenhSpatialpanning::onStartMovement);
    QPushButton* pStop = new QPushButton(tr("Stop movement"), pMisc);
    pStop->setObjectName(QStringLiteral("Stop movement"));
    pMiscLayout->addWidget(pStop, 3, 0, 1, 2);
    connect(pStop, &QPushButton::clicked, this, &TabAlgoStructureTovixAudioenhSpatialpanning::onStopMovement);
    pMiscLayout->addWidget(new QLabel(tr("Decoration"), pMisc), 4, 0);
    m_pDeco = new QComboBox(pMisc);
    m_pDeco->addItems({QStringLiteral("None"), QStringLiteral("Notaufnahme"), QStringLiteral("Garage")});
    const int eRoom = TovixAlgCoreFieldLoad(&ps->eRoom);
    // The item index is the eRoom value itself, so the order of the items matters; a value outside
    // 0 to 2 shows the first item. This is set before the connect below, because onNewDeco would
    // store the index in the core and use m_pRoom, which does not exist yet.
    m_pDeco->setCurrentIndex(eRoom >= 0 && eRoom <= 2 ? eRoom : 0);
    pMiscLayout->addWidget(m_pDeco, 4, 1);
    connect(m_pDeco, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixAudioenhSpatialpanning::onNewDeco);

    QGroupBox* pViewGroup = new QGroupBox(tr("3D view"), this);
    QGridLayout* pViewLayout = new QGridLayout(pViewGroup);
    m_pHolder = new QWidget(pViewGroup);
    m_pHolder->setMinimumSize(300, 300);
    m_pHolder->setMaximumSize(3000, 3000);
    m_pHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pHolder->setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout* pHolderLayout = new QVBoxLayout(m_pHolder);
    pHolderLayout->setContentsMargins(0, 0, 0, 0);
    pViewLayout->addWidget(m_pHolder, 0, 0);

    QLabel* pControlTitle = new QLabel(tr("Control"), this);
    pLayout->addWidget(pControlTitle, 0, 0);
    pLayout->addWidget(new QLabel(tr("3D view"), this), 0, 1);
    pLayout->addWidget(pCamera, 1, 0);
    pLayout->addWidget(pMisc, 2, 0);
    pLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    pLayout->addWidget(pViewGroup, 1, 1, 3, 1);
    pLayout->setColumnStretch(1, 1);

    // The holder takes keyboard focus too, so its key presses also have to be sent to this tab's
    // handler.
    m_pHolder->installEventFilter(this);
    // Builds root, room and camera now, so that slots and refresh requests can use them even if
    // the tab is never shown.
    buildScene();
}

// The window that renders the scene is made only when the tab is shown, and
// it goes on the event loop's next turn rather than with the tab: its
// renderer posts the creation of its offscreen surface to the GUI thread,
// and that event must not arrive after the renderer is gone.
TabAlgoStructureTovixAudioenhSpatialpanning::~TabAlgoStructureTovixAudioenhSpatialpanning()
{
    if (m_pView == nullptr)
    {
        // Until setRootEntity runs in createView, nothing else owns the scene, so it is deleted
        // here.
        delete m_pRoot;  // no window took the scene over
        return;
    }
    // Container and window outlive this object for a moment, and hiding or reparenting sends them
    // events. Without this, those would still be directed at a filter that is being destroyed.
    m_pContainer->removeEventFilter(this);
    m_pView->removeEventFilter(this);
    m_pContainer->hide();
    // Taken out of the holder, or it would be deleted at once with the tab's child widgets. The
    // container owns the window, so the later deletion covers both.
    m_pContainer->setParent(nullptr);
    m_pContainer->deleteLater();
}

void TabAlgoStructureTovixAudioenhSpatialpanning::showEvent(QShowEvent* pEvent)
{
    TovixWidget::showEvent(pEvent);
    // Later shows reuse the same window, so view and camera survive switching between tabs.
    if (m_pView == nullptr)
        createView();
}

void TabAlgoStructureTovixAudioenhSpatialpanning::createView()
{
    m_pView = new Qt3DExtras::Qt3DWindow;
    // The container takes ownership of the window; from here on m_pView must not be deleted
    // directly.
    m_pContainer = QWidget::createWindowContainer(m_pView, m_pHolder);
    m_pContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pHolder->layout()->addWidget(m_pContainer);
    m_pView->defaultFrameGraph()->setCamera(m_pCamera);
    // Hands the scene over to the window, after which the destructor no longer deletes m_pRoot
    // itself.
    m_pView->setRootEntity(m_pRoot);
    // Key presses may arrive at the native window or at its container, depending on which has the
    // focus, so both are filtered.
    m_pView->installEventFilter(this);
    m_pContainer->installEventFilter(this);
}

QString TabAlgoStructureTovixAudioenhSpatialpanning::decorationFolder()
{
    QString qBase = QString::fromUtf8(TovixAlgCoreGetConfigPath());
    // An empty base gets no slash, since the path would then start at the file system root instead
    // of staying relative.
    if (!qBase.isEmpty() && !qBase.endsWith(QLatin1Char('/')))
        qBase += QLatin1Char('/');
    return qBase + QStringLiteral("audio/vbap/objects/");
}

QColor TabAlgoStructureTovixAudioenhSpatialpanning::loudspeakerColour(float w)
{
    // Fits w from 0 to 1: 0 gives the grey (100, 100, 100) that a loudspeaker starts with, 0.5
    // gives (150, 50, 50) and 1 gives red (200, 0, 0).
    return QColor(int(w * 100.0f + 100.0f), int(100.0f - w * 100.0f), int(100.0f - w * 100.0f));
}

void TabAlgoStructureTovixAudioenhSpatialpanning::buildScene()
{
    tTovixAlgCoreAudioenhSpatialpanning* ps = m_psPanning;
    const QVector3D D(ps->pfRoomDim[0], ps->pfRoomDim[1], ps->pfRoomDim[2]);
    // Kept for updateCamera, which the end of this method already calls.
    m_roomDim = D;
    m_pRoot = new Qt3DCore::QEntity;

    for (int i = 0; i < ps->iNumLoudspeakers; ++i)
    {
        const QVector3D p(ps->ppfLspPos[i][0], ps->ppfLspPos[i][1], ps->ppfLspPos[i][2]);
        const float s = kLspSize;
        QVector3D scale(1, 1, 1);
        // A loudspeaker lying exactly on a wall, floor or ceiling becomes a flat panel, 0.5 m wide
        // and 0.5 / 50 = 0.01 m thick along that surface's normal. The first matching axis wins in
        // a corner. A position on no surface keeps the scale of 1 and is drawn as a 1 m cube.
        if (p.x() == 0.0f || p.x() == D.x())
            scale = QVector3D(s / 50, s, s);
        else if (p.y() == 0.0f || p.y() == D.y())
            scale = QVector3D(s, s / 50, s);
        else if (p.z() == 0.0f || p.z() == D.z())
            scale = QVector3D(s, s, s / 50);
        m_loudspeakers.append(new Loudspeaker(m_pRoot, p, scale));
    }

    m_pRoom = new Room(m_pRoot, D, 0.02f);
    m_pRoom->setDecoration(TovixAlgCoreFieldLoad(&ps->eRoom), decorationFolder());

    const int n = ps->iNumSources;
    // The colours run from blue to green over the sources. With n = 4, k is 50: source 0 gets (0,
    // 0, 200) and source 3 gets (0, 150, 50). The test avoids dividing by zero when there are no
    // sources.
    const int k = n > 0 ? 200 / n : 0;
    for (int i = 0; i < n; ++i)
    {
        const QColor colour(0, i * k, (n - i) * k);
        const QVector3D p = sourcePosition(ps, i);
        // The target sphere is what the user moves, so only its newPos is connected. The index i
        // is also its place in m_targets, which onNewSourcePosition relies on.
        Source* pTarget = new Source(m_pRoot, i, p, 0.25f, colour, D / 2.0f);
        connect(pTarget, &Source::newPos, this, &TabAlgoStructureTovixAudioenhSpatialpanning::onNewSourcePosition);
        m_targets.append(pTarget);
        // The reached position has a smaller radius, 0.15 against 0.25, and lies hidden inside the
        // target while both agree. It emerges when the core lags behind.
        m_positions.append(new Source(m_pRoot, i, p, 0.15f, colour, D / 2.0f));
    }

    Qt3DCore::QEntity* pLight = new Qt3DCore::QEntity(m_pRoot);
    auto* pPoint = new Qt3DRender::QPointLight;
    pPoint->setColor(QColor(QStringLiteral("white")));
    pPoint->setIntensity(1.0f);
    auto* pLightTransform = new Qt3DCore::QTransform;
    // The light hangs at the centre of the ceiling.
    pLightTransform->setTranslation(QVector3D(D.x() / 2, D.y() / 2, D.z()));
    pLight->addComponent(pPoint);
    pLight->addComponent(pLightTransform);

    // The view's camera, with the projection a 3-D window gives its own.
    m_pCamera = new Qt3DRender::QCamera(m_pRoot);
    // The 16:9 ratio is a starting value; eventFilter replaces it whenever the container is
    // resized.
    m_pCamera->lens()->setPerspectiveProjection(45.0f, 16.0f / 9.0f, 0.1f, 1000.0f);
    auto* pController = new Qt3DExtras::QOrbitCameraController(m_pRoot);
    pController->setLinearSpeed(10.0f);
    pController->setLookSpeed(90.0f);
    pController->setCamera(m_pCamera);
    updateCamera();
}

void TabAlgoStructureTovixAudioenhSpatialpanning::updateCamera()
{
    const QVector3D C = m_roomDim / 2.0f;
    const double r = m_roomDim.length();
    const double a = radians(m_fViewAngle);
    // Angles follow the same convention as in Source: 0 is the +y side, 90 the -x side. The
    // distance in the plane is the room's diagonal and the height twice the ceiling's. For a room
    // of 6 x 3 x 2 the diagonal is 7, so angle 0 gives (3, 8.5, 4) and angle 90 gives (-4, 1.5,
    // 4).
    m_pCamera->setPosition(QVector3D(float(C.x() - std::sin(a) * r), float(C.y() + std::cos(a) * r),
                                     2.0f * m_roomDim.z()));
    // Centre and up vector are set again as well, since the orbit controller may have changed
    // them. It does not update m_fViewAngle, so a button press continues from the last button
    // angle and discards what the mouse did.
    m_pCamera->setViewCenter(C);
    m_pCamera->setUpVector(QVector3D(0, 0, 1));
}

// The path is ignored: each request refreshes all loudspeakers and reached positions. Targets are
// left alone, because they belong to the user's input. Loops stop at the smaller of the scene's
// and the module's counts.
void TabAlgoStructureTovixAudioenhSpatialpanning::handleUpdateRequest(const QString&)
{
    const tTovixAlgCoreAudioenhSpatialpanning* ps = m_psPanning;
    const int S = ps->iNumSources;
    for (int l = 0; l < m_loudspeakers.size() && l < ps->iNumLoudspeakers; ++l)
    {
        float fSum = 0.0f;
        for (int s = 0; s < S; ++s)
            fSum += TovixAlgCoreFieldLoad(&ps->ppfGainsNormalized[s][l]);
        // The colour shows the mean gain over the sources, which keeps it in the range of a single
        // gain. Two sources with gains 1 and 0 give 0.5. With no sources the loudspeaker stays
        // grey.
        m_loudspeakers[l]->material()->setAmbient(loudspeakerColour(S > 0 ? fSum / float(S) : 0.0f));
    }
    for (int i = 0; i < m_positions.size() && i < S; ++i)
        m_positions[i]->transform()->setTranslation(sourcePosition(ps, i));
}

void TabAlgoStructureTovixAudioenhSpatialpanning::onNewSourcePosition(int iId)
{
    if (iId < 0 || iId >= m_targets.size())
        return;
    // Both the circle timer and the key handler end up here. The sphere has already moved, so its
    // translation is the new target in room coordinates.
    const QVector3D p = m_targets[iId]->transform()->translation();
    TovixAlgCoreAudioenhSpatialpanningSetTarget(m_psPanning, iId, p.x(), p.y(), p.z());
}

// The presets set an absolute angle. Front views stand on the -x side and back views on the +x
// side; left is -y and right is +y. At 135 degrees, -sin and cos are both about -0.7, which puts
// the camera at low x and low y.
void TabAlgoStructureTovixAudioenhSpatialpanning::onFrontLeft()
{
    m_fViewAngle = 135.0f;
    updateCamera();
}
void TabAlgoStructureTovixAudioenhSpatialpanning::onFrontRight()
{
    m_fViewAngle = 45.0f;
    updateCamera();
}
void TabAlgoStructureTovixAudioenhSpatialpanning::onMiddleLeft()
{
    m_fViewAngle = 180.0f;
    updateCamera();
}
void TabAlgoStructureTovixAudioenhSpatialpanning::onMiddleRight()
{
    m_fViewAngle = 0.0f;
    updateCamera();
}
void TabAlgoStructureTovixAudioenhSpatialpanning::onBackLeft()
{
    m_fViewAngle = 225.0f;
    updateCamera();
}
void TabAlgoStructureTovixAudioenhSpatialpanning::onBackRight()
{
    m_fViewAngle = 315.0f;
    updateCamera();
}
void TabAlgoStructureTovixAudioenhSpatialpanning::onTurnLeft()
{
    // Turns are relative and need no wrapping, as sine and cosine repeat: -5 gives the same view
    // as 355.
    m_fViewAngle -= 5.0f;
    updateCamera();
}
void TabAlgoStructureTovixAudioenhSpatialpanning::onTurnRight()
{
    m_fViewAngle += 5.0f;
    updateCamera();
}

void TabAlgoStructureTovixAudioenhSpatialpanning::onNewSourceUnderControl(int iVal)
{
    // A source that is circling goes on when another is chosen; it has to be chosen again before
    // it can be stopped.
    m_iSourceUnderControl = iVal;
}

void TabAlgoStructureTovixAudioenhSpatialpanning::onStartMovement()
{
    if (m_iSourceUnderControl >= 0 && m_iSourceUnderControl < m_targets.size())
        m_targets[m_iSourceUnderControl]->startMovement();
}

void TabAlgoStructureTovixAudioenhSpatialpanning::onStopMovement()
{
    if (m_iSourceUnderControl >= 0 && m_iSourceUnderControl < m_targets.size())
        m_targets[m_iSourceUnderControl]->stopMovement();
}

void TabAlgoStructureTovixAudioenhSpatialpanning::onNewDeco(int iSel)
{
    // Storing the choice in the core makes the ini text carry the room that the scene shows.
    TovixAlgCoreFieldStore(&m_psPanning->eRoom, iSel);
    m_pRoom->setDecoration(iSel, decorationFolder());
}

bool TabAlgoStructureTovixAudioenhSpatialpanning::eventFilter(QObject* pObject, QEvent* pEvent)
{
    // The height test prevents a division by zero while the container is collapsed.
    if (pObject == m_pContainer && pEvent->type() == QEvent::Resize && m_pContainer->height() > 0)
        m_pCamera->setAspectRatio(float(m_pContainer->width()) / float(m_pContainer->height()));
    if ((pObject == m_pView || pObject == m_pContainer || pObject == m_pHolder) && pEvent->type() == QEvent::KeyPress)
    {
        keyPressEvent(static_cast<QKeyEvent*>(pEvent));
        // Reported as handled for every key, including those that keyPressEvent ignores, so the
        // press is not processed a second time by the filtered object.
        return true;
    }
    return TovixWidget::eventFilter(pObject, pEvent);
}

void TabAlgoStructureTovixAudioenhSpatialpanning::keyPressEvent(QKeyEvent* pEvent)
{
    if (m_iSourceUnderControl < 0 || m_iSourceUnderControl >= m_targets.size())
        return;
    // One press moves the target by 0.1 m along one room axis, so ten presses of W add 1 m in x.
    // Other keys return before anything is moved or sent.
    QVector3D step;
    switch (pEvent->key())
    {
    case Qt::Key_W: step = QVector3D(kStep, 0, 0); break;
    case Qt::Key_S: step = QVector3D(-kStep, 0, 0); break;
    case Qt::Key_D: step = QVector3D(0, kStep, 0); break;
    case Qt::Key_A: step = QVector3D(0, -kStep, 0); break;
    case Qt::Key_E: step = QVector3D(0, 0, kStep); break;
    case Qt::Key_Q: step = QVector3D(0, 0, -kStep); break;
    default: return;
    }
    Source* pTarget = m_targets[m_iSourceUnderControl];
    // The step starts from the target, not from the reached position, so quick presses add up even
    // while the core is still smoothing.
    pTarget->transform()->setTranslation(pTarget->transform()->translation() + step);
    // setTranslation does not emit newPos, so it is raised here by hand; without it the sphere
    // would move but the core would keep the old target.
    emit pTarget->newPos(pTarget->id());
}
