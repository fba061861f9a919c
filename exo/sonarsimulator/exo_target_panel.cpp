/*
 * Builds and runs the editor page for one sonar target: its settings, its read-outs and a row of
 * boxes for each way point. A change in a row goes through post() and postEdit() to the target's
 * environment, or straight into the target when it has none. Three parallel lists hold the rows
 * and their buttons, and a button's place in its list is the way-point index it acts on. addRow()
 * only fills these lists, so placeRows() has to follow it to number the rows and lay them out. A
 * timer brings the core's values back into the page.
 */
#include "exo/sonarsimulator/exo_target_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/target.h"

namespace
{
const int kiTargetRefreshMs = 500;

// One notifier serves all panels. It is created empty on first use, and notify() takes an empty
// one to mean the message box.
TovixTargetControlPanel::Notifier& panelNotifier()
{
    static TovixTargetControlPanel::Notifier notifier;
    return notifier;
}

QString xyzText(float fX, float fY, float fZ)
{
    return QStringLiteral("X = %1 m | Y = %2 m | Z = %3 m")
        .arg(static_cast<double>(fX), 0, 'f', 1)
        .arg(static_cast<double>(fY), 0, 'f', 1)
        .arg(static_cast<double>(fZ), 0, 'f', 1);
}

// The designed sizes (24 x 24 buttons, 100 pixel combo boxes), or what the
// texts need with the font in use when that is more.
QSize atLeast(const QSize& designed, const QSize& needed) { return designed.expandedTo(needed); }

// Posts one way-point edit of psTarget; without frames running it is applied
// at once.  False when the environment refused it (too many edits waiting
// for the next frame; it says so).
bool postEdit(tTovixAlgCoreSyssimSonarTarget* psTarget, tTovixAlgCoreSyssimSonarWaypointEdit sEdit, bool bFramesRun)
{
    // sEdit is a copy, so stamping the target here leaves the caller's edit as it was. Callers
    // need not set psTarget themselves.
    sEdit.psTarget = psTarget;
    if (psTarget->psEnvironment != nullptr)
        return TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(psTarget->psEnvironment, &sEdit, !bFramesRun) == 0;
    // Without an environment there is no queue that could refuse the edit, so this path reports
    // success even while frames run.
    TovixAlgCoreSyssimSonarTargetApplyWaypointEdit(psTarget, &sEdit);
    return true;
}

// The braces zero all other members, so an edit for append, insert, drop or remove carries no
// stray field mask, position or speed. post() fills in the rest for a set.
tTovixAlgCoreSyssimSonarWaypointEdit edit(T_INT iOp, T_INT iIndex)
{
    tTovixAlgCoreSyssimSonarWaypointEdit sEdit{};
    sEdit.iOp = iOp;
    sEdit.iIndex = iIndex;
    return sEdit;
}

// Decimals and range come before the value because the spin box rounds and clamps in setValue() by
// the settings then in force. With one decimal a stored 12.34 is shown as 12.3, and a value above
// dMax is shown as dMax.
QDoubleSpinBox* makeWayPointBox(double dMax, double dValue, QWidget* pParent)
{
    QDoubleSpinBox* pBox = new QDoubleSpinBox(pParent);
    pBox->setDecimals(1);
    pBox->setRange(0.0, dMax);
    pBox->setSingleStep(0.1);
    pBox->setValue(dValue);
    // No wider than its largest value needs.
    pBox->setMaximumWidth(pBox->minimumSizeHint().width());
    return pBox;
}
}  // namespace

// ---------------------------------------------------------------- way point

TovixTargetWayPoint::TovixTargetWayPoint(tTovixAlgCoreSyssimSonarTarget* psTargetIn, T_INT iIndex, QWidget* pParent)
    : QWidget(pParent), psTarget(psTargetIn), iWayPointIndex(iIndex)
{
    // The panel's group is only 450 px wide: the row's columns sit close.
    qLayout = new QGridLayout(this);
    qLayout->setContentsMargins(0, 0, 0, 0);
    qLayout->setHorizontalSpacing(1);
    qIndexLabel = new QLabel(QString::number(iIndex), this);
    qIndexLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    qLayout->addWidget(qIndexLabel, 1, 0);
    qEnable = new QCheckBox(this);
    qEnable->setChecked(TovixAlgCoreFieldLoad(&psTarget->pbWayPointEnabled[iIndex]) != 0);
    qLayout->addWidget(qEnable, 1, 2, Qt::AlignRight);
    const float* pfSize = psTarget->psEnvironment != nullptr ? psTarget->psEnvironment->pfEnvSize : nullptr;
    qSpeed = makeWayPointBox(100.0, static_cast<double>(TovixAlgCoreFieldLoad(&psTarget->pfVelocity[iIndex])), this);
    qLayout->addWidget(qSpeed, 1, 3);
    for (int a = 0; a < 3; ++a)
    {
        // Each axis is limited to the size of the environment along it. A target without an
        // environment gets a bound of 1.0e6.
        const double dMax = pfSize != nullptr ? static_cast<double>(pfSize[a]) : 1.0e6;
        const float fPos = TovixAlgCoreFieldLoad(&psTarget->ppfWaypointPos[iIndex][a]);
        aqPos[a] = makeWayPointBox(dMax, static_cast<double>(fPos), this);
        qLayout->addWidget(aqPos[a], 1, 4 + a);
    }
    // The flag already holds the box's state: only the boxes follow it.
    showEnabled(qEnable->isChecked());
    // Connected only after the boxes hold their first values. Connected earlier, filling or
    // rounding them would post edits for a way point nobody has changed.
    connect(qEnable, &QCheckBox::toggled, this, &TovixTargetWayPoint::enablingWayPoint);
    connect(qSpeed, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TovixTargetWayPoint::setVelocity);
    connect(aqPos[0], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TovixTargetWayPoint::setXPos);
    connect(aqPos[1], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TovixTargetWayPoint::setYPos);
    connect(aqPos[2], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TovixTargetWayPoint::setZPos);
}

TovixTargetWayPoint::~TovixTargetWayPoint() = default;

// Moves the row to another slot of the same target. Later posts and refreshes use the new index,
// but the boxes keep their values, which is right when a way point shifts along with its row.
void TovixTargetWayPoint::setIndex(T_INT iIndex)
{
    iWayPointIndex = iIndex;
    qIndexLabel->setText(QString::number(iIndex));
}

void TovixTargetWayPoint::refreshPosition()
{
    // The rows can be ahead of the core by an append that has not been applied yet. Such a row has
    // no valid slot to read and keeps what it shows.
    if (iWayPointIndex >= TovixAlgCoreFieldLoad(&psTarget->iNumberOfWaypoints))
        return;
    // Signals stay on here, so a box whose rounded value changes runs its slot and posts that
    // value. If a box shows 12.0 and the core holds 12.34, it goes to 12.3 and 12.3 is posted. If
    // it already shows 12.3, nothing is sent.
    for (int a = 0; a < 3; ++a)
        aqPos[a]->setValue(static_cast<double>(TovixAlgCoreFieldLoad(&psTarget->ppfWaypointPos[iWayPointIndex][a])));
}

void TovixTargetWayPoint::showInserted()
{
    // The insert edit itself creates the way point, so showing its values must not post further
    // set edits. Blocking also keeps toggled() from reaching enablingWayPoint(), which is why
    // showEnabled() is called directly at the end.
    const QSignalBlocker blockEnable(qEnable), blockSpeed(qSpeed);
    qEnable->setChecked(true);
    qSpeed->setValue(0.0);
    for (QDoubleSpinBox* pBox : aqPos)
    {
        const QSignalBlocker block(pBox);
        pBox->setValue(0.0);
    }
    showEnabled(true);
}

void TovixTargetWayPoint::showEnabled(bool bEnabled)
{
    qSpeed->setEnabled(bEnabled);
    for (QDoubleSpinBox* pBox : aqPos)
        pBox->setEnabled(bEnabled);
}

// iAxis is -1 for the speed and the enable flag, so that no position is written. iFields names the
// one field that is meant: setXPos(12.5) puts 12.5 into both pfPos[0] and fSpeed, but marks only
// X.
void TovixTargetWayPoint::post(T_INT iFields, int iAxis, double dValue, bool bEnabled)
{
    if (iWayPointIndex >= psTarget->iMaximumNumberOfWaypoints)
        return;
    tTovixAlgCoreSyssimSonarWaypointEdit sEdit = edit(TOVIX_SONAR_WAYPOINT_SET, iWayPointIndex);
    sEdit.iFields = iFields;
    if (iAxis >= 0)
        sEdit.pfPos[iAxis] = static_cast<float>(dValue);
    sEdit.fSpeed = static_cast<float>(dValue);
    sEdit.bEnabled = bEnabled ? 1 : 0;
    postEdit(psTarget, sEdit, bFramesRun);
}

void TovixTargetWayPoint::setEditable(bool bEditable)
{
    qEnable->setEnabled(bEditable);
    // Unlocking must not open the boxes of a way point that is switched off. They become editable
    // only when the row is unlocked and its check box is set.
    const bool bBoxes = bEditable && qEnable->isChecked();
    qSpeed->setEnabled(bBoxes);
    for (QDoubleSpinBox* pBox : aqPos)
        pBox->setEnabled(bBoxes);
}

void TovixTargetWayPoint::enablingWayPoint(bool bEnabled)
{
    // The boxes follow the flag at once, while the core may get it only at the next frame start.
    // Only the flag is marked in the edit, not the speed or position.
    showEnabled(bEnabled);
    post(TOVIX_SONAR_WAYPOINT_ENABLED, -1, 0.0, bEnabled);
}

// The false passed here and in the three position slots does not switch the way point off, since
// iFields leaves out the enabled field.
void TovixTargetWayPoint::setVelocity(double dValue) { post(TOVIX_SONAR_WAYPOINT_SPEED, -1, dValue, false); }

void TovixTargetWayPoint::setXPos(double dValue) { post(TOVIX_SONAR_WAYPOINT_X, 0, dValue, false); }

void TovixTargetWayPoint::setYPos(double dValue) { post(TOVIX_SONAR_WAYPOINT_Y, 1, dValue, false); }

void TovixTargetWayPoint::setZPos(double dValue) { post(TOVIX_SONAR_WAYPOINT_Z, 2, dValue, false); }

// ------------------------------------------------------------------- panel

void TovixTargetControlPanel::setNotifier(Notifier notifier) { panelNotifier() = std::move(notifier); }

void TovixTargetControlPanel::notify(QWidget* pParent, const QString& text)
{
    if (panelNotifier())
        panelNotifier()(pParent, text);
    else
        QMessageBox::information(pParent, QString(), text);
}

TovixTargetControlPanel::TovixTargetControlPanel(tTovixAlgCoreSyssimSonarTarget* psTargetIn, QObject* pWindow)
    : QScrollArea(nullptr), psTarget(psTargetIn)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    qContent = new QWidget(this);
    qContentLayout = new QVBoxLayout(qContent);
    qContentLayout->setContentsMargins(2, 2, 2, 2);

    qMainGroup = new QGroupBox(tr("Main target parameter"), qContent);
    QVBoxLayout* pMainV = new QVBoxLayout(qMainGroup);
    QGridLayout* pMainGrid = new QGridLayout();
    pMainV->addLayout(pMainGrid);
    pMainGrid->setColumnMinimumWidth(1, 10);
    pMainGrid->setColumnStretch(1, 10);
    const char* apcLabels[] = {"Target Type:", "Loop type:", "Velocity:", "Target size:", "Current position:"};
    for (int r = 0; r < 5; ++r)
    {
        QLabel* pLabel = new QLabel(tr(apcLabels[r]), qMainGroup);
        pLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        pMainGrid->addWidget(pLabel, r, 0);
    }
    qTypeBox = new QComboBox(qMainGroup);
    // The item order is the meaning of the stored number: the index goes unchanged into and out of
    // iTargetType, so 1 is "Ship". Reordering the items would change what existing targets show.
    // The loop box works the same way with iLoopType.
    qTypeBox->addItems({QStringLiteral("Marine Mammal"), QStringLiteral("Ship"), QStringLiteral("Submarine")});
    qTypeBox->setMaximumWidth(qMax(100, qTypeBox->minimumSizeHint().width()));
    qTypeBox->setCurrentIndex(psTarget->iTargetType);
    pMainGrid->addWidget(qTypeBox, 0, 2);
    qLoopBox = new QComboBox(qMainGroup);
    qLoopBox->addItems({QStringLiteral("Once"), QStringLiteral("InfFw"), QStringLiteral("InfBw")});
    qLoopBox->setMaximumWidth(qMax(100, qLoopBox->minimumSizeHint().width()));
    qLoopBox->setCurrentIndex(psTarget->iLoopType);
    pMainGrid->addWidget(qLoopBox, 1, 2);
    qVelocityLabel = new QLabel(qMainGroup);
    qSizeLabel = new QLabel(
        xyzText(psTarget->pfSizeOfTarget[0], psTarget->pfSizeOfTarget[1], psTarget->pfSizeOfTarget[2]), qMainGroup);
    qPositionLabel = new QLabel(qMainGroup);
    // The three coordinates take two lines where the group is narrow.
    qSizeLabel->setWordWrap(true);
    qPositionLabel->setWordWrap(true);
    pMainGrid->addWidget(qVelocityLabel, 2, 2);
    pMainGrid->addWidget(qSizeLabel, 3, 2);
    pMainGrid->addWidget(qPositionLabel, 4, 2);
    // Fills both labels now, as the first timer tick comes only after kiTargetRefreshMs. The size
    // label is set once here and is not part of the refresh.
    updateTarVelocity();
    updateTarPosition();
    connect(qTypeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovixTargetControlPanel::updateTarType);
    connect(qLoopBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovixTargetControlPanel::updateTarLoopType);
    qContentLayout->addWidget(qMainGroup);

    qWayPointGroup = new QGroupBox(tr("Way points"), qContent);
    qWayPointGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    QVBoxLayout* pWayV = new QVBoxLayout(qWayPointGroup);
    pWayV->setContentsMargins(4, pWayV->contentsMargins().top(), 4, 4);
    qWayPointGrid = new QGridLayout();
    qWayPointGrid->setHorizontalSpacing(1);
    pWayV->addLayout(qWayPointGrid);
    QWidget* pHeader = new QWidget(qWayPointGroup);
    QGridLayout* pHeaderGrid = new QGridLayout(pHeader);
    pHeaderGrid->setContentsMargins(0, 0, 0, 0);
    pHeaderGrid->setHorizontalSpacing(2);
    pHeaderGrid->addWidget(new QLabel(tr("Num"), pHeader), 0, 0);
    pHeaderGrid->setColumnMinimumWidth(3, 5);
    pHeaderGrid->addWidget(new QLabel(tr("v [m/s]"), pHeader), 0, 4);
    pHeaderGrid->setColumnMinimumWidth(4, 60);
    pHeaderGrid->addWidget(new QLabel(tr("X [m]"), pHeader), 0, 5);
    pHeaderGrid->addWidget(new QLabel(tr("Y [m]"), pHeader), 0, 6);
    pHeaderGrid->addWidget(new QLabel(tr("Z [m]"), pHeader), 0, 7);
    // The header takes grid row 0, which is why way point i sits in grid row i + 1 in placeRows().
    qWayPointGrid->addWidget(pHeader, 0, 0);
    for (int i = 0; i < psTarget->iNumberOfWaypoints; ++i)
        addRow(i);
    placeRows(0);
    qContentLayout->addWidget(qWayPointGroup);
    qContentLayout->addItem(new QSpacerItem(1, 100, QSizePolicy::Expanding, QSizePolicy::Expanding));
    setWidget(qContent);

    // After the panel's own connection, so the window sees the new type.
    if (pWindow != nullptr && pWindow->metaObject()->indexOfSlot("updateTarType()") >= 0)
        connect(qTypeBox, SIGNAL(currentIndexChanged(int)), pWindow, SLOT(updateTarType()));

    // The refresh runs from construction on, not only after startProcessing(). The first
    // stopProcessing() ends it until processing starts again.
    qRefreshTimer = new QTimer(this);
    connect(qRefreshTimer, &QTimer::timeout, this, &TovixTargetControlPanel::updateTarPosition);
    connect(qRefreshTimer, &QTimer::timeout, this, &TovixTargetControlPanel::updateTarVelocity);
    connect(qRefreshTimer, &QTimer::timeout, this, &TovixTargetControlPanel::updateWayPoints);
    qRefreshTimer->start(kiTargetRefreshMs);
}

TovixTargetControlPanel::~TovixTargetControlPanel() = default;

bool TovixTargetControlPanel::refreshRunning() const { return qRefreshTimer->isActive(); }

void TovixTargetControlPanel::addRow(int iIndex)
{
    TovixTargetWayPoint* pRow = new TovixTargetWayPoint(psTarget, iIndex, qWayPointGroup);
    // A row made while frames run has to know it, or its edits would ask to be applied at once
    // instead of waiting for the next frame start.
    pRow->setFramesRun(bFramesRun);
    QToolButton* pAdd = new QToolButton(qWayPointGroup);
    pAdd->setText(QStringLiteral("+"));
    pAdd->setFixedSize(atLeast(QSize(20, 20), pAdd->minimumSizeHint()));
    QToolButton* pRemove = new QToolButton(qWayPointGroup);
    pRemove->setText(QStringLiteral("X"));
    pRemove->setStyleSheet(QStringLiteral(" QToolButton {color: #FF0000;}"));
    pRemove->setFixedSize(atLeast(QSize(20, 20), pRemove->minimumSizeHint()));
    connect(pAdd, &QToolButton::clicked, this, &TovixTargetControlPanel::createNewWayPoint);
    connect(pRemove, &QToolButton::clicked, this, &TovixTargetControlPanel::removeWayPoint);
    // All three lists take the new entry at the same index. If they got out of step, a button
    // would act on another row's way point.
    qWayPoints.insert(iIndex, pRow);
    qAddButtons.insert(iIndex, pAdd);
    qRemoveButtons.insert(iIndex, pRemove);
}

// Rows iFrom onwards go (back) to grid rows iFrom + 1 onwards, each with its
// index and label set to its position.
void TovixTargetControlPanel::placeRows(int iFrom)
{
    // All moving widgets leave the grid before the first goes back, so no two share a cell on the
    // way. With p = 2 and five rows after an insert, rows 2 to 4 end up in grid rows 3 to 5.
    // removeWidget() does not delete the widget.
    for (int i = iFrom; i < qWayPoints.size(); ++i)
    {
        qWayPointGrid->removeWidget(qWayPoints[i]);
        qWayPointGrid->removeWidget(qAddButtons[i]);
        qWayPointGrid->removeWidget(qRemoveButtons[i]);
    }
    for (int i = iFrom; i < qWayPoints.size(); ++i)
    {
        qWayPoints[i]->setIndex(i);
        qWayPointGrid->addWidget(qWayPoints[i], i + 1, 0);
        qWayPointGrid->addWidget(qAddButtons[i], i + 1, 1);
        qWayPointGrid->addWidget(qRemoveButtons[i], i + 1, 2);
    }
}

void TovixTargetControlPanel::startProcessing()
{
    // The panel's own flag is set as well as the rows', because addRow(), createNewWayPoint() and
    // removeWayPoint() read it. The add and remove buttons are not disabled, so the list can still
    // change while frames run.
    bFramesRun = true;
    for (TovixTargetWayPoint* pRow : qWayPoints)
    {
        pRow->setFramesRun(true);
        pRow->setEditable(false);
    }
    qTypeBox->setEnabled(false);
    qLoopBox->setEnabled(false);
    if (!qRefreshTimer->isActive())
        qRefreshTimer->start(kiTargetRefreshMs);
}

void TovixTargetControlPanel::stopProcessing()
{
    // From here on edits are applied at once again. Stopping the timer leaves the last values in
    // the labels and boxes.
    bFramesRun = false;
    for (TovixTargetWayPoint* pRow : qWayPoints)
    {
        pRow->setFramesRun(false);
        pRow->setEditable(true);
    }
    qTypeBox->setEnabled(true);
    qLoopBox->setEnabled(true);
    if (qRefreshTimer->isActive())
        qRefreshTimer->stop();
}

void TovixTargetControlPanel::createNewWayPoint()
{
    // sender() is the clicked button. Called directly rather than by a signal, the slot finds no
    // button, k is -1 and nothing happens.
    const int k = qAddButtons.indexOf(qobject_cast<QToolButton*>(sender()));
    if (k < 0)
        return;
    // The rows are the GUI's count: edits posted to the frames may still wait.
    const int p = k + 1;
    const int n = qWayPoints.size();
    const int m = psTarget->iMaximumNumberOfWaypoints;
    // With n = 3 and m = 10, "+" on row 2 gives p = 3 and appends, while "+" on row 0 gives p = 1
    // and inserts, moving rows 1 and 2 to 2 and 3. With n = m neither branch applies and the user
    // is told.
    if (p == n && p < m)
    {
        // The edit is posted before any widget is made, so a refusal leaves the rows matching the
        // list.
        if (!postEdit(psTarget, edit(TOVIX_SONAR_WAYPOINT_APPEND, p), bFramesRun))
            return;
        addRow(p);
        placeRows(p);
    }
    else if (p < n && n < m)
    {
        if (!postEdit(psTarget, edit(TOVIX_SONAR_WAYPOINT_INSERT, p), bFramesRun))
            return;
        addRow(p);
        // addRow() has just read slot p, which may still hold the way point that stood there
        // before the insert. The boxes are therefore overwritten with the new point's values.
        qWayPoints[p]->showInserted();
        placeRows(p);
    }
    else
        notify(this, tr("Maximum number of waypoints has been reached!"));
}

void TovixTargetControlPanel::removeWayPoint()
{
    const int k = qRemoveButtons.indexOf(qobject_cast<QToolButton*>(sender()));
    const int n = qWayPoints.size();
    // The last remaining row cannot be removed, so the panel does not empty a target's way-point
    // list.
    if (k < 0 || n <= 1 || k >= n)
        return;
    // The last row is dropped and any other is removed from the middle: with n = 4, k = 3 posts
    // DROP_LAST and k = 1 posts REMOVE. As with "+", a refused edit changes no row.
    if (!postEdit(psTarget, edit(k == n - 1 ? TOVIX_SONAR_WAYPOINT_DROP_LAST : TOVIX_SONAR_WAYPOINT_REMOVE, k),
                  bFramesRun))
        return;
    for (int i = k; i < qWayPoints.size(); ++i)
    {
        qWayPointGrid->removeWidget(qWayPoints[i]);
        qWayPointGrid->removeWidget(qAddButtons[i]);
        qWayPointGrid->removeWidget(qRemoveButtons[i]);
    }
    // The sender is deleted later: its clicked() is still being delivered.
    for (QWidget* pGone : {static_cast<QWidget*>(qWayPoints.takeAt(k)), static_cast<QWidget*>(qAddButtons.takeAt(k)),
                           static_cast<QWidget*>(qRemoveButtons.takeAt(k))})
    {
        // Deletion waits for the event loop, so the widgets are hidden now to vanish at once. They
        // have already left the lists, so no refresh or later edit reaches them.
        pGone->hide();
        pGone->deleteLater();
    }
    // The rows after the removed one move up by one and get their new numbers. When the last row
    // went, there is nothing left to place.
    placeRows(k);
}

void TovixTargetControlPanel::updateTarPosition()
{
    // The third coordinate is shown with its sign turned: a stored -20.0 reads "Z = 20.0 m".
    const float* pf = psTarget->pfCurrPos;
    qPositionLabel->setText(
        xyzText(TovixAlgCoreFieldLoad(&pf[0]), TovixAlgCoreFieldLoad(&pf[1]), -TovixAlgCoreFieldLoad(&pf[2])));
}

void TovixTargetControlPanel::updateTarVelocity()
{
    const float fSpeed = TovixAlgCoreFieldLoad(&psTarget->fCurrentVelocity);
    qVelocityLabel->setText(QStringLiteral("%1 m/s").arg(static_cast<double>(fSpeed), 0, 'f', 1));
}

void TovixTargetControlPanel::updateWayPoints()
{
    // While posted edits wait, the core's slots are not yet where the rows
    // are: the next refresh shows them.
    if (psTarget->psEnvironment != nullptr && TovixAlgCoreSyssimSonarEnvironmentEditsPending(psTarget->psEnvironment))
        return;
    // Done only with no edits waiting, because refreshing also writes back: a row reading a slot
    // not yet shifted would show another way point's position and post it as its own.
    for (TovixTargetWayPoint* pRow : qWayPoints)
        pRow->refreshPosition();
}

// The type is a single number that does not depend on the order of the way points, so it is stored
// directly and needs no place among the waiting edits.
void TovixTargetControlPanel::updateTarType(int iIndex) { TovixAlgCoreFieldStore(&psTarget->iTargetType, iIndex); }

void TovixTargetControlPanel::updateTarLoopType(int iIndex) { TovixAlgCoreFieldStore(&psTarget->iLoopType, iIndex); }
