/*
 * Builds and drives the window that shows and edits the simulated underwater environment: sliders
 * and check boxes on the left, 3-D scenes, target tabs and a plan position plot on the right. The
 * constructor reads every start value from the environment structure of the core, and the slots
 * then write each user change back into that same structure and, where it shows, into the scenes.
 * A changed control also emits a signal of this window, through which the environment tab of the
 * main window can follow, while the "FromGui" slots carry changes the other way. The target list
 * of the environment, the panel list, the tabs and the scene items share one index, so targets are
 * added to and removed from all four together. exoSonarSimulatorRefusal has to return null before
 * a window is constructed, since the constructor follows the core's pointers without checks.
 */
#include "exo/sonarsimulator/exo_sonar_simulator.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QQuickWidget>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>
#include <QTabBar>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

#include <qwt_compass.h>
#include <qwt_compass_rose.h>
#include <qwt_dial_needle.h>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/target.h"
#include "core/syssim/syssim.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/uwsigpro.h"
#include "exo/exo_map_tiles.h"
#include "exo/exo_sonar_settings.h"
#include "exo/sonarsimulator/exo_target_panel.h"
#include "exo/sonarsimulator/exo_sonar_scene.h"
#include "exo/exo_sonar_operator.h"
#include "plotter/map_marker_model.h"
#include "plotter/sonar_display_snapshot.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>

namespace
{
// Indexed by the boundary enumeration, like the flag table in buildGeometricalControl and the two
// slot tables in the constructor. A new or moved boundary has to change in all four places, or a
// box would switch a different boundary than its label says.
const char* const kapcBoundaryLabels[TovixExoSonarSimulator::BoundaryCount] = {
    "Surface:\t", "Bottom:\t", "North wall:\t", "South wall:\t", "East wall:\t", "West wall:\t"};

// One notifier for the whole process, created on first use, so that setNotifier can be called
// before any window exists. It is returned by reference because setNotifier assigns through it.
TovixExoSonarSimulator::Notifier& simulatorNotifier()
{
    static TovixExoSonarSimulator::Notifier notifier;
    return notifier;
}

// The sonar simulation of the core, or null.
const tTovixAlgCoreSyssimSonar* simulatorSonarSim(const tTovixAlgCore* psCore)
{
    // The tests run from the outside in and stop at the first failure, so no pointer is followed
    // before it has been checked. A switched-off module counts as absent even if its structure
    // exists.
    if (psCore == nullptr || !psCore->sMainParams.bSyssimEnabled || psCore->psSyssim == nullptr ||
        !psCore->psSyssim->bSimSonarEnabled)
        return nullptr;
    return psCore->psSyssim->psSimSonar;
}

// The sonar module of the underwater family, or null (a missing module
// counts as a switched-off family).
tTovixAlgCoreSonar* simulatorSonarModule(const tTovixAlgCore* psCore)
{
    // Unlike simulatorSonarSim, this follows psCore without a null check, so the caller needs a
    // valid core.
    if (!psCore->sMainParams.bUwsigproEnabled || psCore->psUwsigpro == nullptr || !psCore->psUwsigpro->bSonarEnabled)
        return nullptr;
    return psCore->psUwsigpro->psSonar;
}

// The slider works in whole tenths because QSlider holds integers: position 7 reads "Shipping
// activity 0.7" and position 10 reads "Shipping activity 1".
QString shippingText(int iActivity)
{
    return QStringLiteral("Shipping activity ") + QString::number(iActivity / 10.0, 'g', 6);
}
}  // namespace

// Returns the reason why the window cannot be built, or null when it can. The checks go from the
// general switches to the details and the first failure wins, so the user is told the outermost
// setting to change. Passing all of them also proves the pointer chain down to the environment
// that the constructor relies on. The texts are string literals, so the caller must not free them.
const char* exoSonarSimulatorRefusal(const tTovixAlgCore* psCore)
{
    const tTovixAlgCoreSyssimSonar* psSim = simulatorSonarSim(psCore);
    if (psSim == nullptr)
        return "Sonar simulator window not opened: the system simulation and its sonar simulation are not enabled "
               "(\"bSyssimEnabled\" in parameters.ini, \"SimSonarEnabled\" in syssim.ini).";
    // The wave reader is on by default and keeps the channel simulation,
    // and with it the environment, off.
    if (psSim->bWavereaderEnabled)
        return "Sonar simulator window not opened: the sonar simulation has no environment, its wave reader plays "
               "recorded hydrophone signals instead (set \"SonarSimWavereaderEnabled = false\" in syssim.ini for "
               "the channel simulation).";
    if (!psSim->bEnvironmentEnabled || psSim->psEnvironment == nullptr)
        return "Sonar simulator window not opened: the sonar simulation has no environment (set "
               "\"SonarSimChannelsimulationEnabled = true\" in syssim.ini).";
    // The window edits the environment through the channel simulation's pointer, not through the
    // one in the sonar simulation, so this second pointer needs its own check.
    if (!psSim->bChannelsimulationEnabled || psSim->psChannelSim == nullptr ||
        psSim->psChannelSim->psEnvironment == nullptr)
        return "Sonar simulator window not opened: the sonar simulation has no channel simulation "
               "(the wave reader plays recorded signals instead).";
    const tTovixAlgCoreSyssimSonarEnvironment* psEnv = psSim->psChannelSim->psEnvironment;
    if (psEnv->pEnvironmentTab == nullptr || psEnv->pEnvironmentParameterObject == nullptr)
        return "Sonar simulator window not opened: the environment tab of the main window does not exist.";
    return nullptr;
}

// Replaces the message box that createNewTarget shows at the target limit. The notifier applies to
// all windows of the process, and as long as none is set the modal QMessageBox appears.
void TovixExoSonarSimulator::setNotifier(Notifier notifier) { simulatorNotifier() = std::move(notifier); }

// The steps depend on each other: the data pointers come first because the build methods read
// them, the widgets come next with their start values, and the signals are connected only after
// that. Filling the controls of the left column therefore neither writes to the environment nor
// emits a change. The settings object is kept by pointer, not copied, and has to outlive the
// window, since the destructor still reads it.
TovixExoSonarSimulator::TovixExoSonarSimulator(tTovixAlgCore* psCoreIn, TovixExoSonarSimulatorSettings* psSettingsIn,
                                               QWidget* pParent)
    : QWidget(pParent), psSettings(psSettingsIn), psAlgCore(psCoreIn)
{
    // A child of this window, so Qt deletes it after the destructor body, in which the map that
    // shows it is deleted.
    qMarkerModel = new MarkerModel(this);
    bool bClamped = false;
    iTimerIntervalMs = exoSonarOperatorIntervalMs(psSettings->DesiredFps, &bClamped);
    fTimerIntervalMs = static_cast<float>(iTimerIntervalMs);
    if (bClamped)
        TovixAlgCoreMessage("Sonar simulator: \"DesiredFps\" outside 1 ... 120, clamped.", 2);

    tTovixAlgCoreSyssimSonar* psSim = psAlgCore->psSyssim->psSimSonar;
    psChanSim = psSim->psChannelSim;
    psEnvironment = psChanSim->psEnvironment;
    // All three pages hang on the same switch. They stay separate flags because each page's build
    // and enable steps ask only for their own.
    bPage1 = bPage2 = bPage3 = psSim->bEnvironmentEnabled != 0;
    psLinkedEnvironment = psSim->bEnvironmentEnabled ? psSim->psEnvironment : nullptr;
    // Null when the sonar processing is switched off. The window still opens then, with the
    // simulation alone.
    psSonar = simulatorSonarModule(psAlgCore);
    bSonarProcessing = psSonar != nullptr;
    if (bSonarProcessing)
        iNumberOfSpreads = psSonar->iNumberSpreads;
    else
    {
        // Without sonar results there are no detections or measured levels to show, so these
        // options are switched off. This writes to the caller's settings object, so the change
        // stays visible there after the window has closed.
        psSettings->TrackingPPIShowTargetMarker = false;
        psSettings->PPIEnableDetMarkers = false;
        psSettings->GlobalPPIAutoIntensityScale = false;
    }

    if (pParent != nullptr)
        pParent->setMinimumSize(1280, 720);
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pOuter->addWidget(pScroll);
    QWidget* pContent = new QWidget(pScroll);
    QHBoxLayout* pContentLayout = new QHBoxLayout(pContent);
    pContentLayout->setSpacing(6);
    pContentLayout->addWidget(buildLeftColumn());
    QHBoxLayout* pRight = new QHBoxLayout();
    pRight->setSpacing(6);
    pContentLayout->addLayout(pRight, 1);
    QWidget* pPageHolder = new QWidget(pContent);
    pRight->addWidget(pPageHolder);
    // The tab widget has to exist before buildPages, which uses it as the parent of the pages and
    // adds them to it.
    qPages = new TovixTabWidget(pPageHolder);
    buildPages();
    // The content is handed over only once its layout is in place, as QScrollArea requires of the
    // widget it is given.
    pScroll->setWidget(pContent);

    // The window can be opened while the core is already running. The refresh timer then starts at
    // once instead of waiting for onProcessingStarted.
    if (psAlgCore->bRun.load())
    {
        startRefreshTimer();
        qStartButton->setEnabled(false);
    }
    else
        qStartButton->setEnabled(true);
    // Stop is the exact opposite of Start, so one of the two buttons can always be used.
    qStopButton->setEnabled(!qStartButton->isEnabled());

    connect(qStartButton, &QPushButton::clicked, this, &TovixExoSonarSimulator::startTovixProcessing);
    connect(qStopButton, &QPushButton::clicked, this, &TovixExoSonarSimulator::stopTovixProcessing);
    // sliderMoved reports the user turning the needle, so a value set by code does not come back
    // as a user change.
    connect(qCompass, &QwtCompass::sliderMoved, this, &TovixExoSonarSimulator::setWindDirection);
    // Qt calls directly connected slots in the order of connection. The slot that stores the value
    // is connected before the one that emits this window's signal, so a receiver that looks into
    // the environment already finds the new value. The shipping slider and the boundary boxes keep
    // the same order.
    connect(qWindSlider, &QSlider::valueChanged, this, &TovixExoSonarSimulator::setWindSpeed);
    connect(qWindSlider, &QSlider::valueChanged, this, &TovixExoSonarSimulator::emitSignalWindSpeedChanged);
    connect(qShippingSlider, &QSlider::valueChanged, this, &TovixExoSonarSimulator::setShippingActivity);
    connect(qShippingSlider, &QSlider::valueChanged, this,
            &TovixExoSonarSimulator::emitSignalShippingActivityStatusChanged);
    connect(qScalingSlider, &QSlider::valueChanged, this, &TovixExoSonarSimulator::setScalingFactor);
    typedef void (TovixExoSonarSimulator::*BoolSlot)(bool);
    // Both tables follow the boundary enumeration, so box i is wired to the store slot and the
    // emit slot of the same boundary.
    const BoolSlot aUpdate[BoundaryCount] = {
        &TovixExoSonarSimulator::updateSurface,   &TovixExoSonarSimulator::updateBottom,
        &TovixExoSonarSimulator::updateNorthWall, &TovixExoSonarSimulator::updateSouthWall,
        &TovixExoSonarSimulator::updateEastWall,  &TovixExoSonarSimulator::updateWestWall};
    const BoolSlot aEmit[BoundaryCount] = {&TovixExoSonarSimulator::emitSignalSurfaceStatusChanged,
                                           &TovixExoSonarSimulator::emitSignalBottomStatusChanged,
                                           &TovixExoSonarSimulator::emitSignalNorthWallStatusChanged,
                                           &TovixExoSonarSimulator::emitSignalSouthWallStatusChanged,
                                           &TovixExoSonarSimulator::emitSignalEastWallStatusChanged,
                                           &TovixExoSonarSimulator::emitSignalWestWallStatusChanged};
    for (int i = 0; i < BoundaryCount; ++i)
    {
        connect(aqBoundaries[i], &QCheckBox::toggled, this, aUpdate[i]);
        connect(aqBoundaries[i], &QCheckBox::toggled, this, aEmit[i]);
    }
    connect(qHydrophones, &QCheckBox::toggled, this, &TovixExoSonarSimulator::updateHydrophones);
    connect(qProjectors, &QCheckBox::toggled, this, &TovixExoSonarSimulator::updateProjectors);
    // The target tabs exist only if page 1 was built. Connecting after the build also keeps the
    // tab changes during filling away from createNewTarget.
    if (qTargetTabs != nullptr)
    {
        connect(qTargetTabs, &QTabWidget::currentChanged, this, &TovixExoSonarSimulator::createNewTarget);
        connect(qTargetTabs, &QTabWidget::tabCloseRequested, this, &TovixExoSonarSimulator::removeTarget);
    }
    // Null if page 1 is off or OpenGL is not available. Selecting a target then works through the
    // tabs alone.
    if (pMainScene != nullptr)
        connect(pMainScene, &AlgstructSyssimSonarChanFreqRespSurfaceGraph::selectedCustomItemChanged, this,
                &TovixExoSonarSimulator::updateSelectedTab);
    if (qPpiPlot != nullptr)
        connectPpiControls();
    // createNewTarget returns early while this flag is set, so it is cleared only when all widgets
    // and connections exist. Linking to the environment tab comes last for the same reason: the
    // tab is handed a finished window.
    bBuilding = false;
    linkEnvironmentObjects(true);
}

// The order matters throughout. The timer stops first so that no refresh reaches half-deleted
// parts, the environment tab is unlinked while the window is still whole, and the scenes go before
// their graphs. The graphs belong to window containers inside the pages, which Qt deletes only
// after this body.
TovixExoSonarSimulator::~TovixExoSonarSimulator()
{
    if (iTimerId != 0)
        killTimer(iTimerId);
    // The start tiles are removed only if offline maps are in use, copying was asked for and a
    // copy really took place. Otherwise the tile folder is left alone.
    if (psSettings->UseOfflineMaps && psSettings->CopyTilesForStart && psSettings->bStartTilesCopied)
        deleteStartTilesForOfflineMaps();
    linkEnvironmentObjects(false);
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
        delete pScene;
    qScenes.clear();
    // The map shows the marker model: it goes first.  The plot reads the
    // display copy and the simulated sea: it goes before them.
    delete sPpiMap.view().pWidget;
    delete qPpiColorMapScale;
    delete qPpiPlot;
}

// Tells the environment tab about this window, or makes it forget the window. A repeated call with
// the same state does nothing. The tab's slots are called by name, so a misspelled name shows up
// only at run time, as a false result of invokeMethod.
void TovixExoSonarSimulator::linkEnvironmentObjects(bool bLink)
{
    if (psLinkedEnvironment == nullptr || bLinked == bLink)
        return;
    // The tab stores itself as its QObject.
    pEnvironmentTab = static_cast<QObject*>(psLinkedEnvironment->pEnvironmentTab);
    if (pEnvironmentTab == nullptr)
        return;
    if (bLink)
    {
        // A direct connection runs the slot before invokeMethod returns, so in the destructor the
        // tab has let go of the window before its members disappear. If the slot is not found,
        // bLinked stays false and a later unlink returns at the top.
        bLinked = QMetaObject::invokeMethod(pEnvironmentTab, "setSonarSimulator", Qt::DirectConnection,
                                            Q_ARG(QObject*, this));
        QMetaObject::invokeMethod(pEnvironmentTab, "setParameterObjectSonarSimulator", Qt::DirectConnection,
                                  Q_ARG(QObject*, this));
    }
    else
    {
        QMetaObject::invokeMethod(pEnvironmentTab, "disconnectSonarSimulator", Qt::DirectConnection);
        QMetaObject::invokeMethod(pEnvironmentTab, "disconnectParameterObjectSonarSimulator", Qt::DirectConnection);
        bLinked = false;
    }
}

// ------------------------------------------------------------- the layout

QWidget* TovixExoSonarSimulator::buildLeftColumn()
{
    // The start and stop buttons created here are used by the constructor right after the pages
    // are built, so this column has to come first.
    QWidget* pColumn = new QWidget(this);
    QVBoxLayout* pLayout = new QVBoxLayout(pColumn);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(6);
    QGroupBox* pLogoGroup = new QGroupBox(tr("Zel"), pColumn);
    QVBoxLayout* pLogoLayout = new QVBoxLayout(pLogoGroup);
    QLabel* pLogo = new QLabel(pLogoGroup);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.png")).scaledToWidth(120));
    pLogo->setAlignment(Qt::AlignCenter);
    pLogoLayout->addWidget(pLogo);
    pLayout->addWidget(pLogoGroup);
    pLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    QGroupBox* pGlobal = new QGroupBox(tr("Global settings:"), pColumn);
    QVBoxLayout* pGlobalLayout = new QVBoxLayout(pGlobal);
    QGroupBox* pProcessing = new QGroupBox(tr("Processing control"), pGlobal);
    QGridLayout* pProcGrid = new QGridLayout(pProcessing);
    qStartButton = new QPushButton(tr("Start"), pProcessing);
    qStopButton = new QPushButton(tr("Stop"), pProcessing);
    pProcGrid->addWidget(qStartButton, 0, 0);
    pProcGrid->addWidget(qStopButton, 1, 0);
    pGlobalLayout->addWidget(pProcessing);
    pGlobalLayout->addWidget(buildEnvironmentControl());
    pGlobalLayout->addWidget(buildGeometricalControl());
    pGlobalLayout->addWidget(buildSystemControl());
    pGlobalLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // 200 pixels at most, unless the texts (tab-aligned labels) need more
    // with the font in use: then just what they need.
    pGlobal->setMaximumWidth(qMax(200, pGlobal->sizeHint().width()));
    pLayout->addWidget(pGlobal, 1);
    return pColumn;
}

// Each control starts from the value in the environment. The row counter stacks compass, wind,
// shipping and scaling in one column, so a new control can be put in between without renumbering.
QGroupBox* TovixExoSonarSimulator::buildEnvironmentControl()
{
    QGroupBox* pGroup = new QGroupBox(tr("Environment control"));
    QGridLayout* pGrid = new QGridLayout(pGroup);
    qCompass = new QwtCompass(pGroup);
    QwtSimpleCompassRose* pRose = new QwtSimpleCompassRose(16, 3);
    pRose->setWidth(0.2);
    QPalette roseColors;
    roseColors.setColor(QPalette::Light, QColor(239, 239, 239));
    roseColors.setColor(QPalette::Dark, QColor(161, 195, 218));
    pRose->setPalette(roseColors);
    // The compass takes ownership of the rose, and of the needle set next, and deletes them
    // itself.
    qCompass->setRose(pRose);
    qCompass->setNeedle(
        new QwtCompassWindArrow(QwtCompassWindArrow::Style2, QColor(192, 192, 192), QColor(128, 128, 128)));
    qCompass->setLineWidth(4);
    qCompass->setFrameShadow(QwtCompass::Sunken);
    QPalette dialColors = qCompass->palette();
    dialColors.setColor(QPalette::Base, QColor(220, 220, 220));
    dialColors.setColor(QPalette::WindowText, Qt::transparent);
    qCompass->setPalette(dialColors);
    qCompass->setMinimumSize(120, 120);
    qCompass->setMaximumSize(200, 200);
    qCompass->setValue(static_cast<double>(TovixAlgCoreFieldLoad(&psEnvironment->fWindDirection)));
    int iRow = 0;
    pGrid->addWidget(qCompass, iRow++, 0);

    qWindSlider = new QSlider(Qt::Horizontal, pGroup);
    // The casts cut off fractions: limits of 0.5 and 20.7 give a slider from 0 to 20, and a
    // current speed of 7.8 starts at 7. The environment keeps its 7.8 until the slider is moved,
    // because nothing is connected yet.
    qWindSlider->setRange(static_cast<int>(psEnvironment->fMinimumWindSpeed),
                          static_cast<int>(psEnvironment->fMaximumWindSpeed));
    qWindSlider->setValue(static_cast<int>(psEnvironment->fCurrentWindSpeed));
    qWindSlider->setTickInterval(1);
    qWindSlider->setTickPosition(QSlider::TicksBelow);
    qWindLabel = new QLabel(
        QStringLiteral("Wind speed ") + QString::number(qWindSlider->value()) + QStringLiteral(" [m/s]"), pGroup);
    pGrid->addWidget(qWindLabel, iRow++, 0);
    pGrid->addWidget(qWindSlider, iRow++, 0);

    qShippingSlider = new QSlider(Qt::Horizontal, pGroup);
    // Scaled by ten to get steps of 0.1 from an integer slider: limits of 0 and 1 become 0 and 10.
    // setShippingActivity divides by ten again, so both places have to use the same factor.
    qShippingSlider->setRange(static_cast<int>(psEnvironment->fMinimumShippingActivity * 10.0f),
                              static_cast<int>(psEnvironment->fMaximumShippingActivity * 10.0f));
    qShippingSlider->setValue(static_cast<int>(psEnvironment->fCurrentShippingActivity * 10.0f));
    qShippingSlider->setTickInterval(1);
    qShippingSlider->setTickPosition(QSlider::TicksBelow);
    qShippingLabel = new QLabel(shippingText(qShippingSlider->value()), pGroup);
    pGrid->addWidget(qShippingLabel, iRow++, 0);
    pGrid->addWidget(qShippingSlider, iRow++, 0);

    // The label shows the stored factor and the slider only its whole part: a factor of 2.5 reads
    // "2.5" with the slider at 2. QSlider also limits the position to 1 ... 5, whereas the stored
    // factor stays as it is until the slider moves.
    qScalingLabel = new QLabel(QStringLiteral("Scaling factor ") +
                                   QString::number(static_cast<double>(psEnvironment->fWavesScalingFactor), 'g', 6),
                               pGroup);
    qScalingSlider = new QSlider(Qt::Horizontal, pGroup);
    qScalingSlider->setRange(1, 5);
    qScalingSlider->setValue(static_cast<int>(psEnvironment->fWavesScalingFactor));
    qScalingSlider->setTickInterval(1);
    qScalingSlider->setTickPosition(QSlider::TicksBelow);
    pGrid->addWidget(qScalingLabel, iRow++, 0);
    pGrid->addWidget(qScalingSlider, iRow++, 0);
    return pGroup;
}

QGroupBox* TovixExoSonarSimulator::buildGeometricalControl()
{
    QGroupBox* pGroup = new QGroupBox(tr("Geometrical control"));
    QGridLayout* pGrid = new QGridLayout(pGroup);
    // Pointers to the flags, not copies, in the order of the boundary enumeration. Each flag is
    // read in the loop through the shared-field load, the counterpart of the store in the update
    // slots.
    const T_BOOL* apbFlags[BoundaryCount] = {&psEnvironment->bSurfaceenabled,   &psEnvironment->bBottomenabled,
                                             &psEnvironment->bNorthwallenabled, &psEnvironment->bSouthwallenabled,
                                             &psEnvironment->bEastwallenabled,  &psEnvironment->bWestwallenabled};
    for (int i = 0; i < BoundaryCount; ++i)
    {
        pGrid->addWidget(new QLabel(tr(kapcBoundaryLabels[i]), pGroup), i, 0);
        aqBoundaries[i] = new QCheckBox(pGroup);
        aqBoundaries[i]->setChecked(TovixAlgCoreFieldLoad(apbFlags[i]) != 0);
        pGrid->addWidget(aqBoundaries[i], i, 1);
    }
    return pGroup;
}

QGroupBox* TovixExoSonarSimulator::buildSystemControl()
{
    QGroupBox* pGroup = new QGroupBox(tr("System control"));
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(new QLabel(tr("Hydrophones:\t"), pGroup), 0, 0);
    qHydrophones = new QCheckBox(pGroup);
    qHydrophones->setChecked(psEnvironment->bShowHydrophones != 0);
    pGrid->addWidget(qHydrophones, 0, 1);
    pGrid->addWidget(new QLabel(tr("Projectors:\t"), pGroup), 1, 0);
    qProjectors = new QCheckBox(pGroup);
    qProjectors->setChecked(psEnvironment->bShowProjectors != 0);
    pGrid->addWidget(qProjectors, 1, 1);
    return pGroup;
}

// The three tabs are always added, in a fixed order, so that the indices 0, 1 and 2 stay valid. A
// page that is off remains an empty widget with its tab disabled.
void TovixExoSonarSimulator::buildPages()
{
    const QString graphStyle = QStringLiteral("background-color:rgb(239, 239, 239);");
    QWidget* pPage1 = new QWidget(qPages);
    if (bPage1)
    {
        QHBoxLayout* pLayout = new QHBoxLayout(pPage1);
        pLayout->setSpacing(6);
        pLayout->setContentsMargins(0, 0, 0, 0);
        QGroupBox* pGraph = new QGroupBox(tr("Environment graph"), pPage1);
        pGraph->setStyleSheet(graphStyle);
        pGraph->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The new layout installs itself in the box, and addScene fetches it from there. Without
        // this line addScene would get a null layout.
        new QVBoxLayout(pGraph);
        pMainScene = addScene(pGraph, 0);
        // Both halves have the same stretch, but the target group stops at its maximum of 450
        // pixels, so the graph gets the rest of a wide window.
        pLayout->addWidget(pGraph, 1);
        QGroupBox* pTargets = new QGroupBox(tr("Target control"), pPage1);
        pTargets->setMaximumWidth(450);
        pTargets->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        buildTargetTabs(pTargets);
        pLayout->addWidget(pTargets, 1);
    }
    qPages->addTab(pPage1, tr("Environment graph"));
    QWidget* pPage2 = new QWidget(qPages);
    if (bPage2)
    {
        QGridLayout* pGrid = new QGridLayout(pPage2);
        pGrid->setSpacing(6);
        pGrid->setContentsMargins(0, 0, 0, 0);
        const char* apcViews[] = {"Global view", "Front view", "Top view"};
        for (int v = 0; v < 3; ++v)
        {
            QGroupBox* pView = new QGroupBox(tr(apcViews[v]), pPage2);
            pView->setStyleSheet(graphStyle);
            new QVBoxLayout(pView);
            // View 0 is the scene of page 1, so the three views here are numbered from 1: global,
            // front and top.
            addScene(pView, v + 1);
            // The global view fills the first row over both columns. The other two share the
            // second row: v = 1 goes to column 0 and v = 2 to column 1.
            if (v == 0)
                pGrid->addWidget(pView, 0, 0, 1, 2);
            else
                pGrid->addWidget(pView, 1, v - 1);
        }
    }
    qPages->addTab(pPage2, tr("Multiple environment graphs"));
    QWidget* pPage3 = new QWidget(qPages);
    if (bPage3)
        buildPpiPage(pPage3);
    qPages->addTab(pPage3, tr("Plan position indicator plot"));
    qPages->setTabEnabled(0, bPage1);
    qPages->setTabEnabled(1, bPage2);
    qPages->setTabEnabled(2, bPage3);
}

// A scene in the box (iView 0: page 1's; 1, 2, 3: global, front and top
// view), with a small spacer below; without OpenGL the box says so.
AlgstructSyssimSonarChanFreqRespSurfaceGraph* TovixExoSonarSimulator::addScene(QWidget* pBox, int iView)
{
    // The cast is unchecked, so the box must already have a box layout.
    QBoxLayout* pLayout = static_cast<QBoxLayout*>(pBox->layout());
    // Static, so OpenGL is tested once per process and each later scene reuses the answer.
    static const bool bOpenGl = exoSonarOperatorOpenGlAvailable();
    if (!bOpenGl)
    {
        pLayout->addWidget(new QLabel(tr("The 3-D view needs OpenGL."), pBox), 0, Qt::AlignCenter);
        // Nothing is appended to qScenes on this way out. The list therefore never holds a null,
        // and the loops over it need no check.
        return nullptr;
    }
    using namespace QtDataVisualization;
    Q3DSurface* pGraph = new Q3DSurface();
    // The container takes ownership of the graph window, so the graph is not deleted by hand.
    QWidget* pContainer = QWidget::createWindowContainer(pGraph, pBox);
    pContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pContainer->setMinimumSize(120, 120);
    pLayout->addWidget(pContainer, 1);
    pLayout->addItem(new QSpacerItem(10, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene =
        new AlgstructSyssimSonarChanFreqRespSurfaceGraph(psChanSim, pGraph);
    Q3DCamera* pCamera = pGraph->scene()->activeCamera();
    switch (iView)
    {
    case 1:
        pCamera->setXRotation(-20.0f);
        pCamera->setYRotation(15.0f);
        pCamera->setZoomLevel(110.0f);
        pGraph->setFlipHorizontalGrid(true);
        pGraph->axisY()->setSegmentCount(3);
        break;
    case 2:
        pCamera->setCameraPreset(Q3DCamera::CameraPresetFrontLow);
        pCamera->setZoomLevel(105.0f);
        pGraph->axisY()->setSegmentCount(3);
        break;
    case 3:
        // The top view is meant to read like a flat map. The orthographic projection removes
        // perspective, and with only ambient light and no reflections the colours do not depend on
        // the slope of the surface.
        pGraph->setOrthoProjection(true);
        pCamera->setCameraPreset(Q3DCamera::CameraPresetDirectlyAbove);
        pCamera->setZoomLevel(80.0f);
        pGraph->setReflectivity(0.0);
        pGraph->setFlipHorizontalGrid(true);
        pGraph->activeTheme()->setLightStrength(0.0f);
        pGraph->activeTheme()->setAmbientLightStrength(1.0f);
        pGraph->activeTheme()->setBackgroundEnabled(false);
        pGraph->axisY()->setSegmentCount(0);
        break;
    // View 0 keeps the camera the scene came with.
    default:
        break;
    }
    qScenes.append(pScene);
    return pScene;
}

// Fills the tabs with one panel for each target the environment already has, followed by a "+"
// tab. The "+" tab always stays last, so its index equals the number of targets, and
// createNewTarget recognises a click on it by that.
void TovixExoSonarSimulator::buildTargetTabs(QGroupBox* pGroup)
{
    // The group is 450 px wide at most: its room goes to the way-point rows,
    // not to margins.
    QVBoxLayout* pLayout = new QVBoxLayout(pGroup);
    pLayout->setContentsMargins(2, pLayout->contentsMargins().top(), 2, 2);
    QWidget* pHolder = new QWidget(pGroup);
    pLayout->addWidget(pHolder);
    qTargetTabs = new TovixTabWidget(pHolder);
    if (pHolder->layout() != nullptr)
        pHolder->layout()->setContentsMargins(0, 0, 0, 0);
    qTargetTabs->setTabPosition(QTabWidget::East);
    qTargetTabs->setTabsClosable(true);
    qTargetTabs->setMovable(false);
    iInitialTargets = psEnvironment->iNumberOfTargetsGui;
    for (int i = 0; i < iInitialTargets; ++i)
        addTargetPanel(i, i);
    qTargetTabs->addTab(new QWidget(), QStringLiteral("+"));
    // The "+" tab cannot be closed.
    const int iPlus = qTargetTabs->count() - 1;
    // The style decides on which side the close button sits, so both sides are tried. A side
    // without a button gives null and is skipped.
    for (QTabBar::ButtonPosition e : {QTabBar::LeftSide, QTabBar::RightSide})
        if (QWidget* pClose = qTargetTabs->tabBar()->tabButton(iPlus, e))
        {
            pClose->resize(0, 0);
            pClose->hide();
        }
}

// Creates the panel for a target that must already be in the environment's list at iPosition. The
// same position is used for the panel list and the tab, which puts the new tab just before "+".
void TovixExoSonarSimulator::addTargetPanel(int iPosition, int iTitleNumber)
{
    TovixTargetControlPanel* pPanel = new TovixTargetControlPanel(psEnvironment->ppsTargetsGui[iPosition], this);
    // A panel made during a run has missed onProcessingStarted, so it is started here.
    if (bProcessing)
        pPanel->startProcessing();
    qPanels.insert(iPosition, pPanel);
    qTargetTabs->insertTab(iPosition, pPanel, QStringLiteral("Target %1").arg(iTitleNumber));
}

// Closes the gap in the numbers after a removal: if target 1 of 0, 1, 2 goes, the tab "Target 2"
// becomes "Target 1". Only the panels are counted, so the "+" tab keeps its text.
void TovixExoSonarSimulator::retitleTargetTabs()
{
    for (int i = 0; i < qPanels.size(); ++i)
        qTargetTabs->setTabText(i, QStringLiteral("Target %1").arg(i));
}

// ------------------------------------------------------ processing control

void TovixExoSonarSimulator::startRefreshTimer()
{
    // A running timer is kept. The constructor and onProcessingStarted may both come here, and a
    // second timer would lose the id of the first, which could then not be stopped.
    if (iTimerId == 0)
        iTimerId = startTimer(static_cast<int>(fTimerIntervalMs), Qt::CoarseTimer);
}

// Locks the boundary boxes against the user during a run. A disabled box can still be changed by
// code, so a toggle from the environment tab gets through.
void TovixExoSonarSimulator::setGeometryEditable(bool bEditable)
{
    for (QCheckBox* pBox : aqBoundaries)
        pBox->setEnabled(bEditable);
}

// Only asks for the start and sets the controls at once, so the button cannot be pressed twice.
// The refresh timer, panels and scenes are started in onProcessingStarted.
void TovixExoSonarSimulator::startTovixProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Start");
    qStartButton->setEnabled(false);
    qStopButton->setEnabled(true);
    setGeometryEditable(false);
}

// Counterpart of startTovixProcessing: it sends the request and sets the controls, while the
// timer, panels and scenes are stopped in onProcessingStopped.
void TovixExoSonarSimulator::stopTovixProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    qStartButton->setEnabled(true);
    qStopButton->setEnabled(false);
    setGeometryEditable(true);
}

// Sets the buttons again although startTovixProcessing has done so, which keeps them right when
// the run was not started from this window. bProcessing is remembered for panels that are added
// later.
void TovixExoSonarSimulator::onProcessingStarted()
{
    bProcessing = true;
    startRefreshTimer();
    qStartButton->setEnabled(false);
    qStopButton->setEnabled(true);
    setGeometryEditable(false);
    if (bPage1)
        for (TovixTargetControlPanel* pPanel : qPanels)
            pPanel->startProcessing();
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
        pScene->startProcessing();
}

void TovixExoSonarSimulator::onProcessingStopped()
{
    bProcessing = false;
    if (iTimerId != 0)
    {
        killTimer(iTimerId);
        // Zero means no timer. Without the reset, startRefreshTimer would take the dead id for a
        // running timer and the next run would not refresh.
        iTimerId = 0;
    }
    qStartButton->setEnabled(true);
    qStopButton->setEnabled(false);
    setGeometryEditable(true);
    if (bPage1)
        for (TovixTargetControlPanel* pPanel : qPanels)
            pPanel->stopProcessing();
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
        pScene->stopProcessing();
}

void TovixExoSonarSimulator::applySettings()
{
    // The spin boxes belong to the plot page, so there is nothing to apply if that page was not
    // built.
    if (qRotateMapSpinBox != nullptr)
        sPpiMap.applyRotation(qRotateMapSpinBox, qPelmaronRotationSpinBox);
}

// The scenes and target panels refresh on their own timers.
void TovixExoSonarSimulator::timerEvent(QTimerEvent* pEvent)
{
    // Only the window's own refresh timer is handled here; other timer ids go on to QWidget.
    if (pEvent->timerId() == iTimerId)
        refreshTick();
    else
        QWidget::timerEvent(pEvent);
}

// One refresh of the plan position plot. The result copy and the simulated scene are brought up to
// date first and the overlays are drawn last, so a frame shows data of the same tick.
void TovixExoSonarSimulator::refreshTick()
{
    if (qPpiPlot == nullptr)
        return;
    ++iTicks;
    // The plot shows the sonar's latest published result, copied whole.
    if (pDisplayCopy != nullptr)
        pDisplayCopy->take(psSonar);
    fillSimScene();
    qPpiPlot->refreshOverlays(false, iNumberOfSpreads);
}

void TovixExoSonarSimulator::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    // Accepting the event keeps it from travelling on to the parent widget, which could otherwise
    // react to the same double click.
    pEvent->accept();
}

// ------------------------------------------------------------ map tiles

void TovixExoSonarSimulator::setStartTilesForOfflineMaps(TovixPlotPolarSpectrogram* qPlot)
{
    // This and the following map methods only pass their arguments on to sPpiMap. The window
    // itself keeps no map state in them.
    sPpiMap.setStartTiles(qPlot);
}

void TovixExoSonarSimulator::deleteStartTilesForOfflineMaps()
{
    sPpiMap.deleteStartTiles();
}

void TovixExoSonarSimulator::updateMapCenter(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget,
                                             int iHorizontalOffset, int iVerticalOffset)
{
    sPpiMap.updateCenter(qPlot, qMapQuickWidget, iHorizontalOffset, iVerticalOffset);
}

void TovixExoSonarSimulator::limitZoom(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget)
{
    sPpiMap.limitZoom(qPlot, qMapQuickWidget);
}

void TovixExoSonarSimulator::showMap(int iValue, TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget)
{
    sPpiMap.show(iValue, qPlot, qMapQuickWidget);
}

// ------------------------------------------------------- environment slots

void TovixExoSonarSimulator::setWindDirection(double dDeg)
{
    // Only the environment is told; the scenes get no update call for the wind direction.
    TovixAlgCoreFieldStore(&psEnvironment->fWindDirection, static_cast<float>(dDeg));
}

// Stores the speed and derives the surface threshold as the share of the maximum speed on a scale
// from 0 to 20: a speed of 5 with a maximum of 10 gives 5 / 10 * 20 = 10. Both values are stored
// before the widgets and scenes are updated, so a scene that reads the environment finds them in
// place.
void TovixExoSonarSimulator::setWindSpeed(int iSpeed)
{
    TovixAlgCoreFieldStore(&psEnvironment->fCurrentWindSpeed, static_cast<float>(iSpeed));
    // A zero maximum (allowed by the file's checks) leaves the surface flat
    // instead of dividing by zero.
    const float fMaximum = psEnvironment->fMaximumWindSpeed;
    TovixAlgCoreFieldStore(&psEnvironment->fSurfaceThreshold,
                           fMaximum > 0.0f ? static_cast<float>(iSpeed) / fMaximum * 20.0f : 0.0f);
    updateWindSpeedWidgets(iSpeed);
}

void TovixExoSonarSimulator::updateWindSpeedWidgets(int iSpeed)
{
    qWindLabel->setText(QStringLiteral("Wind speed ") + QString::number(iSpeed) + QStringLiteral(" m/s"));
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
        pScene->updateSurfaceGradient();
}

void TovixExoSonarSimulator::setShippingActivity(int iActivity)
{
    // No scene depends on this call, so here the label may be set before the value is stored.
    updateShippingActivityWidgets(iActivity);
    // Turns the slider position back into the real value: 7 becomes 0.7.
    TovixAlgCoreFieldStore(&psEnvironment->fCurrentShippingActivity, static_cast<float>(iActivity / 10.0));
}

void TovixExoSonarSimulator::updateShippingActivityWidgets(int iActivity)
{
    qShippingLabel->setText(shippingText(iActivity));
}

void TovixExoSonarSimulator::setScalingFactor(int iValue)
{
    // Stored before the scenes are asked to update, as in setWindSpeed, so that they do not work
    // with the previous factor.
    TovixAlgCoreFieldStore(&psEnvironment->fWavesScalingFactor, static_cast<float>(iValue));
    updateScalingFactorWidgets(iValue);
}

void TovixExoSonarSimulator::updateScalingFactorWidgets(int iValue)
{
    qScalingLabel->setText(QStringLiteral("Scaling factor ") + QString::number(iValue));
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
        pScene->updateSurfaceGradient();
}

void TovixExoSonarSimulator::updateSurface(bool bEnabled)
{
    // The flag is written before the scenes are updated. In all boundary slots the bool becomes an
    // explicit 1 or 0 for the core's own boolean type.
    TovixAlgCoreFieldStore(&psEnvironment->bSurfaceenabled, bEnabled ? 1 : 0);
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
        pScene->updateSurfaceGradient();
}

void TovixExoSonarSimulator::updateBottom(bool bEnabled)
{
    TovixAlgCoreFieldStore(&psEnvironment->bBottomenabled, bEnabled ? 1 : 0);
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
    {
        // Switching the bottom refreshes its own surface and then the gradient of the sea surface
        // too, in each scene.
        pScene->updateBottomSurface();
        pScene->updateSurfaceGradient();
    }
}

void TovixExoSonarSimulator::updateNorthWall(bool bEnabled)
{
    // The four wall slots only store their flag and make no call to the scenes.
    TovixAlgCoreFieldStore(&psEnvironment->bNorthwallenabled, bEnabled ? 1 : 0);
}

void TovixExoSonarSimulator::updateSouthWall(bool bEnabled)
{
    TovixAlgCoreFieldStore(&psEnvironment->bSouthwallenabled, bEnabled ? 1 : 0);
}

void TovixExoSonarSimulator::updateEastWall(bool bEnabled)
{
    TovixAlgCoreFieldStore(&psEnvironment->bEastwallenabled, bEnabled ? 1 : 0);
}

void TovixExoSonarSimulator::updateWestWall(bool bEnabled)
{
    TovixAlgCoreFieldStore(&psEnvironment->bWestwallenabled, bEnabled ? 1 : 0);
}

// The scenes receive the new state as an argument, so the order of scene update and store does not
// matter here. The stored flag also sets the box when the window is opened again.
void TovixExoSonarSimulator::updateHydrophones(bool bEnabled)
{
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
        pScene->showHydrophones(bEnabled);
    TovixAlgCoreFieldStore(&psEnvironment->bShowHydrophones, bEnabled ? 1 : 0);
}

void TovixExoSonarSimulator::updateProjectors(bool bEnabled)
{
    for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
        pScene->showProjectors(bEnabled);
    TovixAlgCoreFieldStore(&psEnvironment->bShowProjectors, bEnabled ? 1 : 0);
}

// Setting a box to the state it has emits nothing, so a toggle from the
// environment tab comes back here once and stops.
void TovixExoSonarSimulator::updateSignalSurfaceStatusWidgetsFromGui(bool bEnabled)
{
    // setChecked emits toggled only if the state changes. The box then runs its normal store and
    // emit slots, so the change takes the same path as a click by the user.
    aqBoundaries[Surface]->setChecked(bEnabled);
}

void TovixExoSonarSimulator::updateSignalBottomStatusWidgetsFromGui(bool bEnabled)
{
    aqBoundaries[Bottom]->setChecked(bEnabled);
}

void TovixExoSonarSimulator::updateSignalNorthWallStatusWidgetsFromGui(bool bEnabled)
{
    aqBoundaries[NorthWall]->setChecked(bEnabled);
}

void TovixExoSonarSimulator::updateSignalSouthWallStatusWidgetsFromGui(bool bEnabled)
{
    aqBoundaries[SouthWall]->setChecked(bEnabled);
}

void TovixExoSonarSimulator::updateSignalEastWallStatusWidgetsFromGui(bool bEnabled)
{
    aqBoundaries[EastWall]->setChecked(bEnabled);
}

void TovixExoSonarSimulator::updateSignalWestWallStatusWidgetsFromGui(bool bEnabled)
{
    aqBoundaries[WestWall]->setChecked(bEnabled);
}

// The emit slots turn the signal of a control into one of this window, so that receivers need not
// know the control itself.
void TovixExoSonarSimulator::emitSignalWindSpeedChanged(int iValue) { emit signalWindSpeedChanged(iValue); }

void TovixExoSonarSimulator::emitSignalShippingActivityStatusChanged(int iValue)
{
    emit signalShippingActivityChanged(iValue);
}

void TovixExoSonarSimulator::emitSignalSurfaceStatusChanged(bool bEnabled) { emit signalSurfaceStatusChanged(bEnabled); }

void TovixExoSonarSimulator::emitSignalBottomStatusChanged(bool bEnabled) { emit signalBottomStatusChanged(bEnabled); }

void TovixExoSonarSimulator::emitSignalNorthWallStatusChanged(bool bEnabled)
{
    emit signalNorthWallStatusChanged(bEnabled);
}

void TovixExoSonarSimulator::emitSignalSouthWallStatusChanged(bool bEnabled)
{
    emit signalSouthWallStatusChanged(bEnabled);
}

void TovixExoSonarSimulator::emitSignalEastWallStatusChanged(bool bEnabled)
{
    emit signalEastWallStatusChanged(bEnabled);
}

void TovixExoSonarSimulator::emitSignalWestWallStatusChanged(bool bEnabled)
{
    emit signalWestWallStatusChanged(bEnabled);
}

void TovixExoSonarSimulator::emitSignalTargetsChanged() { emit signalTargetsChanged(); }

// ------------------------------------------------------------------ targets

void TovixExoSonarSimulator::updateTarType()
{
    // The tab index serves directly as the item index in the scene, since tabs and scene items are
    // kept in the same order.
    if (pMainScene != nullptr && qTargetTabs != nullptr)
        pMainScene->updateTargetItemType(qTargetTabs->currentIndex());
}

// Picking a target in the main scene brings its tab to the front. This changes the current tab, so
// createNewTarget runs as well, but for the index of an existing target it only emits its signal.
void TovixExoSonarSimulator::updateSelectedTab(int iIndex)
{
    if (qTargetTabs != nullptr)
        qTargetTabs->setCurrentIndex(iIndex);
}

// Called on every change of the current tab, not just for "+". An existing target's tab skips the
// creation and goes straight to the signal at the end.
void TovixExoSonarSimulator::createNewTarget(int iIndex)
{
    if (!bPage1 || qTargetTabs == nullptr || bBuilding)
        return;
    const int n = psEnvironment->iNumberOfTargetsGui;
    // True only for the "+" tab while both lists agree. With two targets, "+" has index 2 and
    // matches two targets and two panels. The second comparison matters while a target is being
    // removed, when the two counts differ for a moment.
    if (iIndex == n && iIndex == qPanels.size())
    {
        if (n < psEnvironment->iMaximumNumberOfTargets)
        {
            // A target the environment could not make gets no panel and no
            // tab (the environment said why).
            tTovixAlgCoreSyssimSonarTarget* psNew = TovixAlgCoreSyssimSonarEnvironmentAddTarget(psEnvironment);
            if (psNew != nullptr)
            {
                // The scenes get their item before the tab changes below, so the new index already
                // has an item in each scene when it becomes current.
                for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
                    pScene->addTargetItem();
                addTargetPanel(iIndex, psNew->iTargetIndex);
            }
            // Moves from "+" to the last target. This calls createNewTarget again from inside
            // itself: after going from two to three targets it arrives with index 2 and a count of
            // 3, so no further target is made. If the creation failed, it merely leaves the "+"
            // tab.
            qTargetTabs->setCurrentIndex(psEnvironment->iNumberOfTargetsGui - 1);
        }
        else
        {
            if (simulatorNotifier())
                simulatorNotifier()(this, tr("Maximum number of targets has been reached!"));
            else
                QMessageBox::information(this, QString(), tr("Maximum number of targets has been reached!"));
            // Leaves the "+" tab so that clicking it again counts as a tab change and repeats the
            // message.
            qTargetTabs->setCurrentIndex(psEnvironment->iNumberOfTargetsGui - 1);
        }
    }
    emit signalTargetsChanged();
}

// Removes the target from the environment, the tabs, the panels and the scenes, in that order. If
// the environment refuses, with a result other than 0, the other three stay as they are and the
// lists still match. The range check also turns down the index of the "+" tab.
void TovixExoSonarSimulator::removeTarget(int iIndex)
{
    if (!bPage1 || qTargetTabs == nullptr)
        return;
    if (iIndex >= 0 && iIndex < psEnvironment->iNumberOfTargetsGui && iIndex < qPanels.size())
    {
        if (TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(psEnvironment, iIndex) == 0)
        {
            // The environment took the target out of its list first: the
            // "+" tab's position then never equals the target count while
            // the tabs move, so no target is added on the way.
            qTargetTabs->removeTab(iIndex);
            qTargetTabs->setCurrentIndex(iIndex - 1);
            // removeTab does not delete the page, so the panel is deleted here. It leaves qPanels
            // only after the tabs have moved: if the last of three targets is closed and "+"
            // becomes current at index 2, createNewTarget finds two targets but still three panels
            // and adds nothing.
            delete qPanels.takeAt(iIndex);
            for (AlgstructSyssimSonarChanFreqRespSurfaceGraph* pScene : qScenes)
                pScene->removeTargetItem(iIndex);
            // Comes after the panel has left the list, since the new titles are counted from
            // qPanels.
            retitleTargetTabs();
        }
    }
    // Emitted even if nothing was removed, so receivers should read the list again and not assume
    // that it got shorter.
    emit signalTargetsChanged();
}
