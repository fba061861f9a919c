/*
 * Builds the settings page of the sonar environment and keeps it in step with the struct and the
 * simulator window. The constructor fills the widgets from the struct and connects them
 * afterwards; from then on a boundary box or model choice writes straight into the struct.
 * Boundary changes travel both ways between the boxes and the window, while wind and shipping
 * values arrive from the window and are passed on as signals. Starting and stopping processing
 * lock and unlock the controls that must not be edited by hand while frames run. Without a struct
 * the page stays empty.
 */
#include "gui/syssim/sonar/sonar_env_tab.h"
#include "gui/syssim/sonar/sonar_env_algstruct.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSplitter>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/target.h"
#include "gui/syssim/sonar/sonar_page_frame.h"

namespace
{

// One decimal, so 1500 is shown as "1500.0"; the display is coarser than the two decimals saved to
// the ini file.
QString envF1(double d)
{
    return QString::number(d, 'f', 1);
}

// Needs two values. The integers pass through envF1 and therefore show a decimal: 512 and 256 give
// "X = 512.0| Y = 256.0".
QString envResolutionText(const T_INT* pi)
{
    return QStringLiteral("X = %1| Y = %2").arg(envF1(pi[0]), envF1(pi[1]));
}

// Needs three values in the order X, Y, Z.
QString envPositionText(const T_FLOAT* pf)
{
    return QStringLiteral("X = %1 m | Y = %2 m | Z = %3 m").arg(envF1(pf[0]), envF1(pf[1]), envF1(pf[2]));
}

// A combo box holding the list, at the stored index (none when the index
// is outside the list).
QComboBox* envCombo(QWidget* pParent, const QStringList& items, int iIndex)
{
    QComboBox* p = new QComboBox(pParent);
    p->addItems(items);
    // With nine entries, index 8 selects the last one, while 9 or -1 leaves the box without a
    // selection instead of showing a wrong entry.
    p->setCurrentIndex(iIndex >= 0 && iIndex < items.size() ? iIndex : -1);
    return p;
}

}  // namespace

TabAlgstructSyssimSonarEnv::TabAlgstructSyssimSonarEnv(tTovixAlgCoreSyssimSonarEnvironment* psEnvironment,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_env_overview.html")),
      m_ps(psEnvironment)
{
    // Without a struct there is nothing to show or edit: no widget is made, and the methods that
    // could run without one test m_ps first.
    if (m_ps == nullptr)
    {
        m_bBuilt = true;
        return;
    }
    // The lists must exist before build(), which appends the target labels to them.
    m_pVelocityLabels = new QList<QLabel*>;
    m_pWayPointCountLabels = new QList<QLabel*>;
    m_pWayPointLabels = new QList<QLabel*>;
    m_piSavedHeight = new T_INT(0);
    build();
    // Registered only after the page is complete. The cast fixes the stored address as that of the
    // QObject part, and the destructor compares with the same cast.
    m_ps->pEnvironmentTab = static_cast<QObject*>(this);
    m_bBuilt = true;
}

TabAlgstructSyssimSonarEnv::~TabAlgstructSyssimSonarEnv()
{
    disconnectSonarSimulator();
    // Clears the entry only if it still names this tab, so a tab registered later for the same
    // struct is not lost.
    if (m_ps != nullptr && m_ps->pEnvironmentTab == static_cast<QObject*>(this))
        m_ps->pEnvironmentTab = nullptr;
    // The lists hold plain pointers. Deleting them leaves the labels alone, which belong to the
    // page as child widgets and are destroyed with it.
    delete m_pVelocityLabels;
    delete m_pWayPointCountLabels;
    delete m_pWayPointLabels;
    delete m_piSavedHeight;
}

// Runs once, from the constructor, and needs a non-null struct. The widgets are given parents
// here, so Qt frees them with the page.
void TabAlgstructSyssimSonarEnv::build()
{
    tTovixAlgCoreSyssimSonarEnvironment* ps = m_ps;
    // The helper hands back the layout and sets the scroll area and its content widget; all group
    // boxes below are placed in that content.
    QHBoxLayout* pContentLayout = sonarPageFrame(this, &m_pScroll, &m_pContent);
    QGroupBox* pMain = new QGroupBox(tr("Main settings"), m_pContent);
    QGridLayout* pMainGrid = new QGridLayout(pMain);
    QGroupBox* pTargets = new QGroupBox(tr("Target parameters"), m_pContent);
    QGridLayout* pTargetGrid = new QGridLayout(pTargets);
    pContentLayout->addWidget(pMain);
    pContentLayout->addWidget(pTargets);
    // The spacer takes up spare width, so the two groups are not stretched apart on a wide page.
    pContentLayout->addItem(new QSpacerItem(50, 5, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    const char* const apcGroups[4] = {"Geometrical parameters", "Sound speed parameters", "Sea surface parameters",
                                      "Sea bottom parameters"};
    QGridLayout* apGrids[4];
    QGroupBox* apBoxes[4];
    // The index is both the row in the main grid and the key used below: 0 geometry, 1 sound
    // speed, 2 sea surface, 3 sea bottom.
    for (int i = 0; i < 4; ++i)
    {
        apBoxes[i] = new QGroupBox(tr(apcGroups[i]), pMain);
        apGrids[i] = new QGridLayout(apBoxes[i]);
        pMainGrid->addWidget(apBoxes[i], i, 1, 1, 2);
    }
    // Returns the label so that a value which may change later can be kept in a member; for fixed
    // captions the result is dropped.
    auto label = [](QGroupBox* pBox, QGridLayout* g, const QString& text, int iRow, int iCol) {
        QLabel* p = new QLabel(text, pBox);
        g->addWidget(p, iRow, iCol);
        return p;
    };

    // Geometry: the six boundary switches.
    struct BoundaryPlace
    {
        // Ties a box to its flag in the struct and its place in the grid; e is the index under
        // which the box is stored.
        Boundary e;
        const char* pcLabel;
        T_BOOL* pbFlag;
        int iRow, iCol;
    };
    // Needs one row for each Boundary value. A row left out would be zero-filled, and its null
    // flag pointer would be read in the loop below. The caption sits at iCol and the box one
    // column to the right: "South wall" is in column 2 with its box in column 3.
    const BoundaryPlace places[BoundaryCount] = {
        {Surface, "Surface:\t", &ps->bSurfaceenabled, 0, 0},       {NorthWall, "North wall:\t", &ps->bNorthwallenabled, 1, 0},
        {EastWall, "East wall:\t", &ps->bEastwallenabled, 2, 0},   {Bottom, "Bottom:\t", &ps->bBottomenabled, 0, 2},
        {SouthWall, "South wall:\t", &ps->bSouthwallenabled, 1, 2}, {WestWall, "West wall:\t", &ps->bWestwallenabled, 2, 2},
    };
    for (const BoundaryPlace& b : places)
    {
        label(apBoxes[0], apGrids[0], tr(b.pcLabel), b.iRow, b.iCol);
        QCheckBox* p = new QCheckBox(apBoxes[0]);
        p->setChecked(*b.pbFlag != 0);
        p->setEnabled(true);
        apGrids[0]->addWidget(p, b.iRow, b.iCol + 1);
        // Stored by its Boundary value, not by its row in the table, because the table is sorted
        // by screen position and the window link walks the array in Boundary order.
        m_apBoundaries[b.e] = p;
    }

    // Sound speed.
    label(apBoxes[1], apGrids[1], tr("Speed of sound (if const.):\t"), 0, 0);
    m_pSpeedOfSound = label(apBoxes[1], apGrids[1], envF1(ps->fSpeedOfSound) + QStringLiteral(" m/s"), 0, 1);
    label(apBoxes[1], apGrids[1], tr("Sound profile type:\t\t"), 1, 0);
    // The chosen index is stored in the struct as it is, so the entry order is the meaning of the
    // number: 0 is the constant speed, 6 the table. New entries must not be put in between.
    m_pSoundProfile = envCombo(apBoxes[1],
                               {tr("Constant speed of sound"), tr("Medwin"), tr("DelGrosso"), tr("Mackenzie"),
                                tr("Leroy"), tr("Munk"), tr("Table"), tr("UNKNOWN")},
                               ps->iSoundProfileType);
    apGrids[1]->addWidget(m_pSoundProfile, 1, 1);

    // Sea surface.
    label(apBoxes[2], apGrids[2], tr("Resolution:"), 0, 0);
    m_pSurfaceRes = label(apBoxes[2], apGrids[2], envResolutionText(ps->piSurfaceRes), 0, 1);
    QLabel* pWave = label(apBoxes[2], apGrids[2], tr("Wave height:"), 1, 0);
    // The height comes from fSurfaceThreshold and is kept in a member because
    // updateWindSpeedFromExo() refreshes it.
    m_pWaveHeight = label(apBoxes[2], apGrids[2], QStringLiteral("%1 m").arg(envF1(ps->fSurfaceThreshold)), 1, 1);
    for (QLabel* p : {pWave, m_pWaveHeight})
        p->setToolTip(tr("Note the scaling factor (Specific controls)."));
    label(apBoxes[2], apGrids[2], tr("Surface model:\t\t"), 2, 0);
    // As with the sound profile, the position in the list is the stored number, here 0 to 3.
    m_pSurfaceModel =
        envCombo(apBoxes[2], {tr("Rayleigh"), tr("Modified Eckhart"), tr("Schulkin Marsh"), tr("Beckmann Spizzichino")},
                 ps->iSurfacemodelType);
    apGrids[2]->addWidget(m_pSurfaceModel, 2, 1);

    // Sea bottom.
    label(apBoxes[3], apGrids[3], tr("Resolution:"), 0, 0);
    m_pBottomRes = label(apBoxes[3], apGrids[3], envResolutionText(ps->piBottomRes), 0, 1);
    label(apBoxes[3], apGrids[3], tr("Bottom height:"), 1, 0);
    m_pBottomHeight = label(apBoxes[3], apGrids[3], QStringLiteral("%1 m").arg(envF1(ps->fBottomThreshold)), 1, 1);
    label(apBoxes[3], apGrids[3], tr("Bottom type:\t\t"), 2, 0);
    // The order must match the numbers in the legend of the ini section, from 0 for clay to 8 for
    // calcareous ooze.
    m_pBottomType = envCombo(apBoxes[3],
                             {tr("Clay"), tr("Silt"), tr("Sand"), tr("Gravel"), tr("Moraine"), tr("Chalk"),
                              tr("Limestone"), tr("Basalt"), tr("Calcareous ooze")},
                             ps->iBottomType);
    apGrids[3]->addWidget(m_pBottomType, 2, 1);

    // Targets: the counts, then one block per target of the GUI's list.
    auto countRow = [&](const QString& text, T_INT iValue, int iRow) {
        pTargetGrid->addWidget(new QLabel(text, pTargets), iRow, 0);
        QLabel* p = new QLabel(QStringLiteral("\t") + QString::number(iValue), pTargets);
        pTargetGrid->addWidget(p, iRow, 1);
        return p;
    };
    m_pMaxTargets = countRow(tr("Max. num. of targets:"), ps->iMaximumNumberOfTargets, 0);
    // Taken from the GUI's list, the same one that the blocks below walk, not from the core's own
    // target count.
    m_pNumTargets = countRow(tr("Number of targets:"), ps->iNumberOfTargetsGui, 1);
    m_pMaxWayPoints = countRow(tr("Max. num. of waypoints:"), ps->iMaximumNumberOfWaypoints, 2);
    m_pTargetGroup = new QGroupBox(tr("Target specific parameters:"), pTargets);
    // The check mark in the title serves as the fold switch. It is set before the signal is
    // connected, so building the page does not trigger a collapse.
    m_pTargetGroup->setCheckable(true);
    m_pTargetGroup->setChecked(true);
    pTargetGrid->addWidget(m_pTargetGroup, 3, 0, 1, 3);
    pTargetGrid->addItem(new QSpacerItem(5, 5, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding), 4, 0);
    QGridLayout* g = new QGridLayout(m_pTargetGroup);
    // A running row across all targets. A caption and its value share a row, so only the second
    // addWidget of a pair advances it.
    int iRow = 0;
    for (T_INT j = 0; ps->ppsTargetsGui != nullptr && j < ps->iNumberOfTargetsGui; ++j)
    {
        const tTovixAlgCoreSyssimSonarTarget* t = ps->ppsTargetsGui[j];
        // A null entry is skipped but still uses up its number: if entry 1 is null, the titles
        // read "Target 0" and "Target 2".
        if (t == nullptr)
            continue;
        g->addWidget(new QLabel(tr("Target ") + QString::number(j) + QStringLiteral(": "), m_pTargetGroup), iRow++, 0);
        g->addWidget(new QLabel(tr("Velocity: "), m_pTargetGroup), iRow, 0);
        QLabel* pVelocity = new QLabel(envF1(t->fCurrentVelocity) + QStringLiteral("m/s"), m_pTargetGroup);
        g->addWidget(pVelocity, iRow++, 1);
        // The velocity and count lists get one label per target shown. The way-point list is flat
        // over all targets: with 3 and 2 way points, point 1 of the second target is at index 4.
        m_pVelocityLabels->append(pVelocity);
        g->addWidget(new QLabel(tr("Number of waypoints: "), m_pTargetGroup), iRow, 0);
        QLabel* pCount = new QLabel(QString::number(t->iNumberOfWaypoints), m_pTargetGroup);
        g->addWidget(pCount, iRow++, 1);
        m_pWayPointCountLabels->append(pCount);
        // Both bounds are needed: the first shows only the way points in use, the second keeps the
        // index below the maximum.
        for (T_INT i = 0; i < t->iNumberOfWaypoints && i < t->iMaximumNumberOfWaypoints; ++i)
        {
            g->addWidget(new QLabel(QStringLiteral("Wp") + QString::number(i) + QStringLiteral(" Pos.: "),
                                    m_pTargetGroup),
                         iRow, 0);
            QLabel* pPos = new QLabel(envPositionText(t->ppfWaypointPos[i]), m_pTargetGroup);
            g->addWidget(pPos, iRow++, 1);
            m_pWayPointLabels->append(pPos);
        }
        g->addWidget(new QSplitter(Qt::Horizontal, m_pTargetGroup), iRow++, 0);
    }
    sonarPageFrameDone(m_pScroll, m_pContent);

    // The signals are connected after all initial values are set, so filling the page neither
    // writes to the struct nor emits anything. The lambda adds the group and the saved height,
    // which toggled() does not carry.
    connect(m_pTargetGroup, &QGroupBox::toggled, this,
            [this](bool bChecked) { slotCollapseGroupbox(m_pTargetGroup, m_piSavedHeight, bChecked); });
    // QOverload picks the int form, since Qt 5 also has a currentIndexChanged with a text
    // argument.
    connect(m_pSoundProfile, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgstructSyssimSonarEnv::updateSoundprofile);
    connect(m_pBottomType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgstructSyssimSonarEnv::updateBottomType);
    connect(m_pSurfaceModel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgstructSyssimSonarEnv::updateSurfaceModelType);
    // These links inside the tab are not kept in m_connections, so the boxes go on writing to the
    // struct after the window is disconnected.
    connect(m_apBoundaries[Surface], &QCheckBox::toggled, this, &TabAlgstructSyssimSonarEnv::updateSurface);
    connect(m_apBoundaries[Bottom], &QCheckBox::toggled, this, &TabAlgstructSyssimSonarEnv::updateBottom);
    connect(m_apBoundaries[NorthWall], &QCheckBox::toggled, this, &TabAlgstructSyssimSonarEnv::updateNorthWall);
    connect(m_apBoundaries[SouthWall], &QCheckBox::toggled, this, &TabAlgstructSyssimSonarEnv::updateSouthWall);
    connect(m_apBoundaries[EastWall], &QCheckBox::toggled, this, &TabAlgstructSyssimSonarEnv::updateEastWall);
    connect(m_apBoundaries[WestWall], &QCheckBox::toggled, this, &TabAlgstructSyssimSonarEnv::updateWestWall);
}

// ------------------------------------------------------------ window link

void TabAlgstructSyssimSonarEnv::setSonarSimulator(QObject* pWindow)
{
    // Old links go first; otherwise setting the same window twice would deliver each signal twice.
    disconnectSonarSimulator();
    m_pWindow = pWindow;
    // A null window just leaves the tab unlinked. Without a struct there are no boxes to connect.
    if (pWindow == nullptr || m_ps == nullptr)
        return;
    // Only valid handles are kept. The window is a plain QObject, so the names are resolved at run
    // time and a signal or slot it does not have gives an empty handle.
    auto keep = [this](const QMetaObject::Connection& c) {
        if (c)
            m_connections.append(c);
    };
    // The window's signals, in the order wind, shipping, surface, bottom,
    // north, south, east, west; then the boxes towards the window.
    keep(connect(pWindow, SIGNAL(signalWindSpeedChanged(float)), this, SLOT(windSpeedFromWindow(float))));
    keep(connect(pWindow, SIGNAL(signalShippingActivityChanged(float)), this, SLOT(shippingActivityFromWindow(float))));
    keep(connect(pWindow, SIGNAL(signalSurfaceStatusChanged(bool)), this, SLOT(updateSurfaceStatusWidgetFromExo(bool))));
    keep(connect(pWindow, SIGNAL(signalBottomStatusChanged(bool)), this, SLOT(updateBottonStatusWidgetFromExo(bool))));
    keep(connect(pWindow, SIGNAL(signalNorthWallStatusChanged(bool)), this,
                 SLOT(updateNorthWallStatusWidgetFromExo(bool))));
    keep(connect(pWindow, SIGNAL(signalSouthWallStatusChanged(bool)), this,
                 SLOT(updateSouthWallStatusWidgetFromExo(bool))));
    keep(connect(pWindow, SIGNAL(signalEastWallStatusChanged(bool)), this, SLOT(updateEastWallStatusWidgetFromExo(bool))));
    keep(connect(pWindow, SIGNAL(signalWestWallStatusChanged(bool)), this, SLOT(updateWestWallStatusWidgetFromExo(bool))));
    // One index picks both the box and the slot, so this list must stay in the order of the
    // Boundary values.
    const char* const apcWindowSlots[BoundaryCount] = {
        SLOT(updateSignalSurfaceStatusWidgetsFromGui(bool)),   SLOT(updateSignalBottomStatusWidgetsFromGui(bool)),
        SLOT(updateSignalNorthWallStatusWidgetsFromGui(bool)), SLOT(updateSignalSouthWallStatusWidgetsFromGui(bool)),
        SLOT(updateSignalEastWallStatusWidgetsFromGui(bool)),  SLOT(updateSignalWestWallStatusWidgetsFromGui(bool)),
    };
    // A change made by hand goes to the window here and may come back as a status signal. The echo
    // ends there, because setChecked() with the state a box already has emits no toggled().
    for (int i = 0; i < BoundaryCount; ++i)
        keep(connect(m_apBoundaries[i], SIGNAL(toggled(bool)), pWindow, apcWindowSlots[i]));
}

// Only the links made with the window are cut; calling it again does nothing.
void TabAlgstructSyssimSonarEnv::disconnectSonarSimulator()
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
}

// The parameter object registers itself in the struct and has its own link to the window. It must
// exist before this call, since nothing is remembered for one created later. The cast relies on
// the pointer having been stored by that class.
void TabAlgstructSyssimSonarEnv::setParameterObjectSonarSimulator(QObject* pWindow)
{
    if (m_ps != nullptr && m_ps->pEnvironmentParameterObject != nullptr)
        static_cast<TovixAlgstructSyssimSonarEnv*>(m_ps->pEnvironmentParameterObject)->setSonarSimulator(pWindow);
}

// Counterpart of the method above; does nothing when no parameter object is registered.
void TabAlgstructSyssimSonarEnv::disconnectParameterObjectSonarSimulator()
{
    if (m_ps != nullptr && m_ps->pEnvironmentParameterObject != nullptr)
        static_cast<TovixAlgstructSyssimSonarEnv*>(m_ps->pEnvironmentParameterObject)->disconnectSonarSimulator();
}

// The fraction is cut off, not rounded: 7.9 is passed on as 7.
void TabAlgstructSyssimSonarEnv::windSpeedFromWindow(float fValue)
{
    updateWindSpeedFromExo(static_cast<int>(fValue));
}

// Cut to a whole number before the slot divides it by ten: 35.7 becomes 35 and is emitted as 3.5.
void TabAlgstructSyssimSonarEnv::shippingActivityFromWindow(float fValue)
{
    updateShippingActivityFromExo(static_cast<int>(fValue));
}

// ------------------------------------------------------------------ slots

void TabAlgstructSyssimSonarEnv::updateSoundprofile(int iIndex)
{
    // Qt reports -1 when a combo box loses its selection; that is not a profile type and must not
    // reach the struct.
    if (m_ps == nullptr || iIndex < 0)
        return;
    if (m_bProcessing)
    {
        // The frames read both tables: they are refilled only while
        // processing stands still.
        TovixAlgCoreMessage("Environment: the sound profile type cannot change while processing runs.", 2);
        // Without the blocker, putting the old entry back would call this slot again and print the
        // message a second time.
        const QSignalBlocker block(m_pSoundProfile);
        m_pSoundProfile->setCurrentIndex(m_ps->iSoundProfileType);
        return;
    }
    // The new type must be in the struct before the tables are refilled, since the fill functions
    // are given only the struct. A plain assignment is enough because processing stands still
    // here.
    m_ps->iSoundProfileType = iIndex;
    TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedProfile(m_ps);
    TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedGradient(m_ps);
}

// Allowed while frames run, unlike the sound profile: only one number changes and no table is
// refilled here, so one whole store is enough. A cleared selection (-1) is ignored.
void TabAlgstructSyssimSonarEnv::updateBottomType(int iIndex)
{
    if (m_ps != nullptr && iIndex >= 0)
        TovixAlgCoreFieldStore(&m_ps->iBottomType, iIndex);
}

// Follows the same rule as the bottom type; the box stays usable during processing.
void TabAlgstructSyssimSonarEnv::updateSurfaceModelType(int iIndex)
{
    if (m_ps != nullptr && iIndex >= 0)
        TovixAlgCoreFieldStore(&m_ps->iSurfacemodelType, iIndex);
}

// Shared by the six boundary slots; the flag is always written as exactly 1 or 0.
void TabAlgstructSyssimSonarEnv::setBoundary(T_BOOL* pbFlag, bool bEnabled)
{
    // The frames read the switches: one whole store each.
    TovixAlgCoreFieldStore(pbFlag, bEnabled ? 1 : 0);
}

// The flag is stored before the signal goes out, so a directly connected receiver that reads the
// struct finds the new state. The other five boundary slots keep this order. They use m_ps
// unchecked, as the boxes that trigger them exist only with a struct.
void TabAlgstructSyssimSonarEnv::updateSurface(bool bEnabled)
{
    setBoundary(&m_ps->bSurfaceenabled, bEnabled);
    emit signalSurfaceStatusChanged(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateBottom(bool bEnabled)
{
    setBoundary(&m_ps->bBottomenabled, bEnabled);
    emit signalBottomStatusChanged(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateNorthWall(bool bEnabled)
{
    setBoundary(&m_ps->bNorthwallenabled, bEnabled);
    emit signalNorthWallStatusChanged(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateSouthWall(bool bEnabled)
{
    setBoundary(&m_ps->bSouthwallenabled, bEnabled);
    emit signalSouthWallStatusChanged(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateEastWall(bool bEnabled)
{
    setBoundary(&m_ps->bEastwallenabled, bEnabled);
    emit signalEastWallStatusChanged(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateWestWall(bool bEnabled)
{
    setBoundary(&m_ps->bWestwallenabled, bEnabled);
    emit signalWestWallStatusChanged(bEnabled);
}

// The value is only passed on. The wave height shown is read from the struct at this moment, so it
// reflects a new wind speed only if the struct was updated before the call.
void TabAlgstructSyssimSonarEnv::updateWindSpeedFromExo(int iValue)
{
    if (m_pWaveHeight != nullptr)
        m_pWaveHeight->setText(QStringLiteral("%1 m").arg(envF1(m_ps->fSurfaceThreshold)));
    emit windSpeedChanged(static_cast<float>(iValue));
}

// The divisor is 10.0 so that the tenth survives: 35 gives 3.5, where whole-number division would
// give 3. The wind speed is not scaled like this.
void TabAlgstructSyssimSonarEnv::updateShippingActivityFromExo(int iValue)
{
    emit shippingActivityChanged(static_cast<float>(iValue / 10.0));
}

// Setting the box is enough: if its state changes, toggled() runs updateSurface(), which stores
// the flag and emits the signal. If the state is the same, nothing happens.
void TabAlgstructSyssimSonarEnv::updateSurfaceStatusWidgetFromExo(bool bEnabled)
{
    if (m_apBoundaries[Surface] != nullptr)
        m_apBoundaries[Surface]->setChecked(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateBottonStatusWidgetFromExo(bool bEnabled)
{
    if (m_apBoundaries[Bottom] != nullptr)
        m_apBoundaries[Bottom]->setChecked(bEnabled);
}

// Also works while processing has the box disabled, since that blocks only the user's input and
// not setChecked(). The flags can therefore change while frames read them.
void TabAlgstructSyssimSonarEnv::updateNorthWallStatusWidgetFromExo(bool bEnabled)
{
    if (m_apBoundaries[NorthWall] != nullptr)
        m_apBoundaries[NorthWall]->setChecked(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateSouthWallStatusWidgetFromExo(bool bEnabled)
{
    if (m_apBoundaries[SouthWall] != nullptr)
        m_apBoundaries[SouthWall]->setChecked(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateEastWallStatusWidgetFromExo(bool bEnabled)
{
    if (m_apBoundaries[EastWall] != nullptr)
        m_apBoundaries[EastWall]->setChecked(bEnabled);
}

void TabAlgstructSyssimSonarEnv::updateWestWallStatusWidgetFromExo(bool bEnabled)
{
    if (m_apBoundaries[WestWall] != nullptr)
        m_apBoundaries[WestWall]->setChecked(bEnabled);
}

// The height is passed by pointer so that it lives in the tab from one toggle to the next.
void TabAlgstructSyssimSonarEnv::slotCollapseGroupbox(QGroupBox* qGroupBox, T_INT* piSaveHeight, bool bChecked)
{
    sonarCollapseGroupbox(qGroupBox, piSaveHeight, bChecked);
}

// Locks the boundary boxes and the sound profile against the user. The bottom type and surface
// model stay open, as each is a single store. The flag also makes updateSoundprofile() refuse
// changes that reach the combo box from code.
void TabAlgstructSyssimSonarEnv::startProcessing()
{
    if (!m_bBuilt || m_ps == nullptr)
        return;
    m_bProcessing = true;
    for (QCheckBox* p : m_apBoundaries)
        p->setEnabled(false);
    m_pSoundProfile->setEnabled(false);
}

// To be called once the frames stand still, because clearing the flag lets updateSoundprofile()
// refill the tables they read. Calls are not counted: one stop ends any number of starts.
void TabAlgstructSyssimSonarEnv::stopProcessing()
{
    if (!m_bBuilt || m_ps == nullptr)
        return;
    m_bProcessing = false;
    for (QCheckBox* p : m_apBoundaries)
        p->setEnabled(true);
    m_pSoundProfile->setEnabled(true);
}
