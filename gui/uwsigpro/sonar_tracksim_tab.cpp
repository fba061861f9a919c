/*
 * Lets the user set up simulated tracks and hands them to the core only on request. The
 * constructor builds three columns: general settings, one grid row per track, and a polar plot.
 * Changing the number of tracks adds or removes rows at the end of qTrackRows, and the core is not
 * touched. Saving walks the same rows, writes one path law per row, then publishes the count and
 * sets the switch. Both actions run from queued connections on the GUI thread.
 */
#include "gui/uwsigpro/sonar_tracksim_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/tovix_widget.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/uwsigpro.h"
#include "plotter/polar_plot.h"

namespace
{

// The core's number of path-law records bounds the spin box, the first row count and the position
// of the grid's spacer, so they change together with it.
const int kMaxTracks = TOVIX_SONAR_TRACK_SIMULATION_PATH_LAWS;

// With bKeepMax the dMax argument is ignored and Qt's default maximum of 99.99 stays. Boxes start
// at 0, Qt's default value, which lies within the ranges used here.
QDoubleSpinBox* vectorBox(double dMin, double dMax, double dStep, const QString& qSuffix, bool bKeepMax)
{
    QDoubleSpinBox* pBox = new QDoubleSpinBox;
    pBox->setMinimum(dMin);
    if (!bKeepMax)
        pBox->setMaximum(dMax);
    pBox->setSingleStep(dStep);
    pBox->setSuffix(qSuffix);
    return pBox;
}

}  // namespace

TabAlgStructTovixTracksimulation::TabAlgStructTovixTracksimulation(tTovixAlgCoreUwsigpro* ps,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent, QString()), psTracking(ps->psSonar->psTracking)
{
    const tTovixAlgCoreSonarTrackSimulation* psSim = psTracking->psTrackSimulation;
    // Loaded through the shared-field call because the tracking job uses the same field.
    iNumberOfTracks = TovixAlgCoreFieldLoad(&psSim->iNumSimulatedTracks);
    // The count is brought into the spin box's range before rows are made from it: 0 becomes 1,
    // and a count above kMaxTracks becomes kMaxTracks. The core's own field stays as it is.
    if (iNumberOfTracks < 1)
        iNumberOfTracks = 1;
    if (iNumberOfTracks > kMaxTracks)
        iNumberOfTracks = kMaxTracks;

    QWidget* pInner = sonar_tab::addScrollArea(this, false);
    QHBoxLayout* pRow = new QHBoxLayout(pInner);

    QGroupBox* pGeneral = new QGroupBox(tr("General settings"));
    QVBoxLayout* pGeneralColumn = new QVBoxLayout(pGeneral);
    pGeneralColumn->addWidget(new QLabel(tr("Number of tracks")));
    qNumTracksSpinBox = new QSpinBox;
    // The range is set before the value so that the value is not limited by Qt's default maximum
    // of 99, and both come before the connection below, so construction queues no row update.
    qNumTracksSpinBox->setRange(1, kMaxTracks);
    qNumTracksSpinBox->setSingleStep(1);
    qNumTracksSpinBox->setValue(iNumberOfTracks);
    pGeneralColumn->addWidget(qNumTracksSpinBox);
    pGeneralColumn->addWidget(new QCheckBox(tr("Keep it simple")));
    pGeneralColumn->addWidget(new QCheckBox(tr("Attach the map")));
    pGeneralColumn->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    qSaveButton = new QPushButton(tr("Save settings"));
    pGeneralColumn->addWidget(qSaveButton);
    pRow->addWidget(pGeneral, 0);

    QGroupBox* pTracks = new QGroupBox(tr("Track specific settings"));
    qTrackGrid = new QGridLayout(pTracks);
    // Only the number of rows comes from the core; the boxes of each row start at zero even if
    // path laws were stored earlier.
    for (int i = 0; i < iNumberOfTracks; ++i)
        addTrackRow(i);
    // Below the last possible row, so added rows never meet it.
    qTrackGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), kMaxTracks + 1, 0, 10,
                        20);
    pRow->addWidget(pTracks, 1);

    QGroupBox* pScenario = new QGroupBox(tr("Szenario representation"));
    QVBoxLayout* pScenarioColumn = new QVBoxLayout(pScenario);
    keepMinimumWidth(pScenario, 0);  // never narrower than its title
    qScenarioPlot = new TovixPolarPlot;
    qScenarioPlot->setAzimuthOrigin(M_PI / 2.0);
    // The azimuth scale runs in degrees, a full turn with a step of 45, while the origin above is
    // given in radians.
    qScenarioPlot->setScale(TOVIX_POLAR_SCALE_AZIMUTH, 0.0, 360.0, 45.0);
    qScenarioPlot->setScale(TOVIX_POLAR_SCALE_RADIUS, 0.0, 600.0);
    qScenarioPlot->setStyleSheet(QStringLiteral(
        "background-color: qlineargradient(         x1: 0, y1: 1,          x2: 0, y2: 0,          stop: 0 #B7CBD8,"
        "          stop: 1 #EFEFEF);"));
    qScenarioPlot->setPlotBackground(QBrush(Qt::darkBlue));
    qScenarioGrid = new TovixPolarGrid;
    qScenarioGrid->setPen(QPen(Qt::white));
    qScenarioGrid->setAxisPen(TOVIX_POLAR_AXIS_AZIMUTH, QPen(Qt::black));
    qScenarioGrid->attach(qScenarioPlot);
    pScenarioColumn->addWidget(qScenarioPlot);
    pRow->addWidget(pScenario, 2);

    // Queued: a change takes effect once the control has finished its own
    // handling.
    connect(qNumTracksSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &TabAlgStructTovixTracksimulation::updateTrackSettings, Qt::QueuedConnection);
    connect(qSaveButton, &QPushButton::clicked, this, &TabAlgStructTovixTracksimulation::saveTrackSettings,
            Qt::QueuedConnection);
    bConstructed = true;
}

TabAlgStructTovixTracksimulation::~TabAlgStructTovixTracksimulation() = default;

// Builds the widgets of one track and appends them to the list. The index must equal the current
// size of qTrackRows, as in both callers, because it also fixes the grid row: track 0 goes to row
// 1, below the titles in row 0.
void TabAlgStructTovixTracksimulation::addTrackRow(int i)
{
    TrackRow row;
    const int iGridRow = i + 1;
    if (i == 0)
    {
        // Titles span the three boxes of their vector: columns 1 to 3, 5 to 7 and 9 to 11. Columns
        // 4 and 8 stay empty between the groups, and the box columns further down must match these
        // starts.
        const struct
        {
            const char* pcText;
            int iColumn, iSpan;
        } aHeaders[] = {{"#Track", 0, 1},
                        {"Position X, Y and Z", 1, 3},
                        {"Velocity X, Y and Z", 5, 3},
                        {"Accelerytion X, Y and Z", 9, 3}};
        for (const auto& h : aHeaders)
        {
            QLabel* pHeader = new QLabel(tr(h.pcText));
            qTrackGrid->addWidget(pHeader, 0, h.iColumn, 1, h.iSpan);
            // The titles belong to the first track's record, so they would be deleted with it. The
            // spin box's minimum of 1 keeps that row in place.
            row.qHeaders << pHeader;
        }
    }
    row.qLabel = new QLabel(QStringLiteral("    -") + QString::number(i + 1, 'g', 6) + QStringLiteral("-"));
    qTrackGrid->addWidget(row.qLabel, iGridRow, 0);
    const QString qSquared = QStringLiteral(" m/s") + QChar(0x00B2);
    for (int k = 0; k < 3; ++k)
    {
        // Acceleration keeps the default maximum, so its boxes run from 0 to 99.99; the 0.0 passed
        // as its maximum has no effect.
        row.aqPosition[k] = vectorBox(-500.0, 500.0, 1.0, QStringLiteral(" m"), false);
        row.aqVelocity[k] = vectorBox(-2.0, 2.0, 0.1, QStringLiteral(" m/s"), false);
        row.aqAcceleration[k] = vectorBox(0.0, 0.0, 0.1, qSquared, true);
        qTrackGrid->addWidget(row.aqPosition[k], iGridRow, 1 + k);
        qTrackGrid->addWidget(row.aqVelocity[k], iGridRow, 5 + k);
        qTrackGrid->addWidget(row.aqAcceleration[k], iGridRow, 9 + k);
    }
    qTrackRows << row;
}

// Takes the record off the list first, then deletes its widgets one by one, since TrackRow holds
// plain pointers and frees nothing itself. The list must not be empty.
void TabAlgStructTovixTracksimulation::removeLastTrackRow()
{
    TrackRow row = qTrackRows.takeLast();
    QList<QWidget*> widgets;
    widgets << row.qLabel;
    for (QLabel* h : row.qHeaders)
        widgets << h;
    for (int k = 0; k < 3; ++k)
        widgets << row.aqPosition[k] << row.aqVelocity[k] << row.aqAcceleration[k];
    for (QWidget* w : widgets)
    {
        qTrackGrid->removeWidget(w);
        delete w;
    }
}

// Reads the box instead of taking the signal's value: when several changes are queued, the first
// call already reaches the latest number and the later ones find nothing to do. Going from 3 to 5
// adds indices 3 and 4; the rows that remain keep their entries.
void TabAlgStructTovixTracksimulation::updateTrackSettings()
{
    const int iNew = qNumTracksSpinBox->value();
    while (qTrackRows.size() < iNew)
        addTrackRow(qTrackRows.size());
    while (qTrackRows.size() > iNew)
        removeLastTrackRow();
    iNumberOfTracks = iNew;
}

void TabAlgStructTovixTracksimulation::saveTrackSettings()
{
    tTovixAlgCoreSonarTrackSimulation* psSim = psTracking->psTrackSimulation;
    // Counts the records stored without a gap from index 0. If the store fails at index 2, the
    // loop ends and the published count is 2, covering tracks 0 and 1.
    int iStored = 0;
    for (int i = 0; i < qTrackRows.size(); ++i)
    {
        const TrackRow& row = qTrackRows[i];
        // Zeroed first, so a field of the record that is not assigned below does not carry a stray
        // value.
        tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
        law.fStartPosX = T_FLOAT(row.aqPosition[0]->value());
        law.fStartPosY = T_FLOAT(row.aqPosition[1]->value());
        law.fStartPosZ = T_FLOAT(row.aqPosition[2]->value());
        law.fStartVelX = T_FLOAT(row.aqVelocity[0]->value());
        law.fStartVelY = T_FLOAT(row.aqVelocity[1]->value());
        law.fStartVelZ = T_FLOAT(row.aqVelocity[2]->value());
        law.fAccX = T_FLOAT(row.aqAcceleration[0]->value());
        law.fAccY = T_FLOAT(row.aqAcceleration[1]->value());
        law.fAccZ = T_FLOAT(row.aqAcceleration[2]->value());
        // The core made a record for every track the spin box allows.
        if (!TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, i, &law))
            break;
        ++iStored;
    }
    // The count only after its records, then the switch.
    TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, iStored);
    // Set again on each save; this tab has no path that clears it.
    TovixAlgCoreFieldStore(&psSim->bPathLawsSet, T_BOOL(1));
}

// Keeps just the first section of the path it is given. From the tracking page that path arrives
// with "Track simulation" already removed.
void TabAlgStructTovixTracksimulation::handleUpdateRequest(QString qModulePath)
{
    // The tab never re-reads the core.
    qLastRequest = firstNameSection(qModulePath);
}
