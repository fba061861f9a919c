#ifndef TOVIX_EXO_SONARSIMULATOR_EXO_TARGET_PANEL_H
#define TOVIX_EXO_SONARSIMULATOR_EXO_TARGET_PANEL_H
// The editor of one target of the sonar simulation, a page of the sonar
// simulator window's target tabs: type, loop type and one row per way point
// (enable, speed, position), with "+" (insert after the row) and "X"
// (remove the row) buttons, and the target's speed, size and position,
// refreshed every 500 ms.  While frames run, every way-point edit is posted
// to the environment and reaches the target whole at the next frame start
// (without frames it is applied at once); type and loop type are single
// stores the frames load once each.  The rows are the GUI's view of the
// way-point list, ahead of the core by the edits still waiting.
#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <functional>

#include "core/runtime/types.h"

struct tTovixAlgCoreSyssimSonarTarget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QTimer;
class QToolButton;
class QVBoxLayout;

class TovixTargetWayPoint : public QWidget
{
    Q_OBJECT
public:
    TovixTargetWayPoint(tTovixAlgCoreSyssimSonarTarget* psTarget, T_INT iIndex, QWidget* pParent = nullptr);
    ~TovixTargetWayPoint() override;

    T_INT index() const { return iWayPointIndex; }
    // The row's place changed: index and label follow.
    void setIndex(T_INT iIndex);
    // X, Y and Z from the core (the boxes round to one decimal; a changed
    // shown value is written back).
    void refreshPosition();
    void setEditable(bool bEditable);
    // Frames run: edits wait for the next frame start.
    void setFramesRun(bool bRun) { bFramesRun = bRun; }
    // The row of an inserted way point: 0, 0, 0, speed 0, enabled (shown
    // before the frames have applied the insertion).
    void showInserted();

    QLabel* indexLabel() const { return qIndexLabel; }
    QCheckBox* enableBox() const { return qEnable; }
    QDoubleSpinBox* speedBox() const { return qSpeed; }
    QDoubleSpinBox* posBox(int iAxis) const { return aqPos[iAxis]; }

public slots:
    void enablingWayPoint(bool bEnabled);
    void setVelocity(double dValue);
    void setXPos(double dValue);
    void setYPos(double dValue);
    void setZPos(double dValue);

private:
    void showEnabled(bool bEnabled);
    // Posts a set of the row's way point: iFields of TOVIX_SONAR_WAYPOINT_*,
    // dValue for the axis iAxis (or the speed), bEnabled for the flag.
    void post(T_INT iFields, int iAxis, double dValue, bool bEnabled);

    tTovixAlgCoreSyssimSonarTarget* psTarget;  // not owned
    T_INT iWayPointIndex;
    bool bFramesRun = false;
    QGridLayout* qLayout;
    QLabel* qIndexLabel;
    QCheckBox* qEnable;
    QDoubleSpinBox* qSpeed;
    QDoubleSpinBox* aqPos[3];
};

class TovixTargetControlPanel : public QScrollArea
{
    Q_OBJECT
public:
    // Modal refusals go through this notifier (a message box by default;
    // tests put their own in).
    typedef std::function<void(QWidget* pParent, const QString& text)> Notifier;
    static void setNotifier(Notifier notifier);
    static void notify(QWidget* pParent, const QString& text);

    // pWindow receives the type combo's changes in its slot updateTarType()
    // (null: no such connection).
    TovixTargetControlPanel(tTovixAlgCoreSyssimSonarTarget* psTarget, QObject* pWindow);
    ~TovixTargetControlPanel() override;

    // Locks / unlocks the editors and runs / stops the refresh timer.
    void startProcessing();
    void stopProcessing();

    tTovixAlgCoreSyssimSonarTarget* target() const { return psTarget; }
    QComboBox* typeBox() const { return qTypeBox; }
    QComboBox* loopBox() const { return qLoopBox; }
    QLabel* velocityLabel() const { return qVelocityLabel; }
    QLabel* sizeLabel() const { return qSizeLabel; }
    QLabel* positionLabel() const { return qPositionLabel; }
    const QList<TovixTargetWayPoint*>& wayPoints() const { return qWayPoints; }
    const QList<QToolButton*>& addButtons() const { return qAddButtons; }
    const QList<QToolButton*>& removeButtons() const { return qRemoveButtons; }
    bool refreshRunning() const;

public slots:
    void createNewWayPoint();
    void removeWayPoint();
    void updateTarPosition();
    void updateTarVelocity();
    void updateWayPoints();
    void updateTarType(int iIndex);
    void updateTarLoopType(int iIndex);

private:
    void addRow(int iIndex);
    void placeRows(int iFrom);

    tTovixAlgCoreSyssimSonarTarget* psTarget;  // not owned
    QWidget* qContent;
    QVBoxLayout* qContentLayout;
    QGroupBox* qMainGroup;
    QComboBox* qTypeBox;
    QComboBox* qLoopBox;
    QLabel* qVelocityLabel;
    QLabel* qSizeLabel;
    QLabel* qPositionLabel;
    QGroupBox* qWayPointGroup;
    QGridLayout* qWayPointGrid;
    QList<TovixTargetWayPoint*> qWayPoints;
    QList<QToolButton*> qAddButtons;
    QList<QToolButton*> qRemoveButtons;
    QTimer* qRefreshTimer;
    bool bFramesRun = false;  // between startProcessing and stopProcessing
};

#endif
