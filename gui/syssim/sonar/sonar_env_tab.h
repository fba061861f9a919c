#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_ENV_TAB_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_ENV_TAB_H
// "Environment" page of the sonar simulation: the six boundary switches,
// sound-speed profile, surface model and bottom type of the running
// environment, its read-only values and, per target, velocity and way
// points (filled once when built).  The switches are kept in step with the
// sonar simulator window (setSonarSimulator / disconnectSonarSimulator), and
// the window's wind and shipping changes leave as this page's signals.
//
// The boundary switches and the profile choice (which refills both
// sound-speed tables) must not change under a running frame:
// startProcessing disables them before the first frame, and a profile
// change asked for while processing runs is refused with a message (the
// tables and the choice stay as they were).  GUI thread; the page writes the
// struct's fields directly.  The environment may be null (an empty page).
#include <QList>
#include <QMetaObject>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSyssimSonarEnvironment;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QScrollArea;

class TabAlgstructSyssimSonarEnv : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarEnv(tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, TovixWidget* pParentTovixWidget,
                               QWidget* pParent);
    ~TabAlgstructSyssimSonarEnv() override;

    // The window (any object with the window's signals and slots; null: no
    // link).  Connections that the window does not offer are left out.  The
    // window reaches this tab through the environment's pEnvironmentTab (the
    // tab stored as its QObject), so these are invokable by name.
    Q_INVOKABLE void setSonarSimulator(QObject* pWindow);
    Q_INVOKABLE void disconnectSonarSimulator();
    // The same for the environment's parameter object (pEnvironmentParameterObject),
    // which is no QObject: the window hands itself over through this tab.
    Q_INVOKABLE void setParameterObjectSonarSimulator(QObject* pWindow);
    Q_INVOKABLE void disconnectParameterObjectSonarSimulator();
    int numWindowConnections() const { return m_connections.size(); }

    enum Boundary
    {
        Surface,
        Bottom,
        NorthWall,
        SouthWall,
        EastWall,
        WestWall,
        BoundaryCount
    };
    QCheckBox* boundaryBox(Boundary e) const { return m_apBoundaries[e]; }
    QComboBox* soundProfileBox() const { return m_pSoundProfile; }
    QComboBox* surfaceModelBox() const { return m_pSurfaceModel; }
    QComboBox* bottomTypeBox() const { return m_pBottomType; }
    QLabel* waveHeightLabel() const { return m_pWaveHeight; }
    QGroupBox* targetGroup() const { return m_pTargetGroup; }
    const QList<QLabel*>& velocityLabels() const { return *m_pVelocityLabels; }
    const QList<QLabel*>& wayPointCountLabels() const { return *m_pWayPointCountLabels; }
    const QList<QLabel*>& wayPointLabels() const { return *m_pWayPointLabels; }

signals:
    void switchToTabMainProcessing();
    void signalSurfaceStatusChanged(bool bEnabled);
    void signalBottomStatusChanged(bool bEnabled);
    void signalNorthWallStatusChanged(bool bEnabled);
    void signalSouthWallStatusChanged(bool bEnabled);
    void signalEastWallStatusChanged(bool bEnabled);
    void signalWestWallStatusChanged(bool bEnabled);
    void windSpeedChanged(float fValue);
    void shippingActivityChanged(float fValue);

public slots:
    void updateSoundprofile(int iIndex);
    void updateBottomType(int iIndex);
    void updateSurfaceModelType(int iIndex);
    void updateSurface(bool bEnabled);
    void updateBottom(bool bEnabled);
    void updateNorthWall(bool bEnabled);
    void updateSouthWall(bool bEnabled);
    void updateEastWall(bool bEnabled);
    void updateWestWall(bool bEnabled);
    void updateWindSpeedFromExo(int iValue);
    void updateShippingActivityFromExo(int iValue);
    void updateSurfaceStatusWidgetFromExo(bool bEnabled);
    void updateBottonStatusWidgetFromExo(bool bEnabled);
    void updateNorthWallStatusWidgetFromExo(bool bEnabled);
    void updateSouthWallStatusWidgetFromExo(bool bEnabled);
    void updateEastWallStatusWidgetFromExo(bool bEnabled);
    void updateWestWallStatusWidgetFromExo(bool bEnabled);
    void slotCollapseGroupbox(QGroupBox* qGroupBox, T_INT* piSaveHeight, bool bChecked);
    // Processing starts / stops: the boundary switches and the profile
    // choice are disabled / enabled again.
    void startProcessing();
    void stopProcessing();

private slots:
    // The window's values, truncated toward zero.
    void windSpeedFromWindow(float fValue);
    void shippingActivityFromWindow(float fValue);

private:
    void build();
    void setBoundary(T_BOOL* pbFlag, bool bEnabled);

    QObject* m_pWindow = nullptr;
    QList<QMetaObject::Connection> m_connections;
    tTovixAlgCoreSyssimSonarEnvironment* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    QGroupBox* m_pTargetGroup = nullptr;
    QCheckBox* m_apBoundaries[BoundaryCount] = {};
    QLabel* m_pSpeedOfSound = nullptr;
    QComboBox* m_pSoundProfile = nullptr;
    QComboBox* m_pBottomType = nullptr;
    QComboBox* m_pSurfaceModel = nullptr;
    QLabel* m_pMaxTargets = nullptr;
    QLabel* m_pNumTargets = nullptr;
    QLabel* m_pMaxWayPoints = nullptr;
    QList<QLabel*>* m_pVelocityLabels = nullptr;
    QList<QLabel*>* m_pWayPointCountLabels = nullptr;
    QList<QLabel*>* m_pWayPointLabels = nullptr;
    QLabel* m_pSurfaceRes = nullptr;
    QLabel* m_pWaveHeight = nullptr;
    QLabel* m_pBottomRes = nullptr;
    QLabel* m_pBottomHeight = nullptr;
    T_INT* m_piSavedHeight = nullptr;
    bool m_bProcessing = false;
    bool m_bBuilt = false;  // the hooks act only once the constructor has finished
};

#endif
