#ifndef TOVIX_GUI_UWSIGPRO_SONAR_TRACKSIM_TAB_H
#define TOVIX_GUI_UWSIGPRO_SONAR_TRACKSIM_TAB_H
// "Track simulation": the number of simulated tracks (1 to 10) and, per
// track, its start position, velocity and acceleration.  "Save settings"
// stores the shown tracks in the simulation's path-law records (made by the
// core at its init, one per possible track), then the track count, then
// switches the simulation on; the spin box alone only adds or removes rows,
// so the core never counts a track whose record is not written yet.  The
// tab never reads the values back from the core.  An empty polar plot
// stands for the scenario.  GUI thread; the records and the count are shared
// fields the tracking job reads once per ping.

#include <QList>
#include <QString>

#include "gui/uwsigpro/sonar_tab_support.h"

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class TovixPolarGrid;
class TovixPolarPlot;
struct tTovixAlgCoreSonarTracking;

class TabAlgStructTovixTracksimulation : public TovixSonarStagePage
{
    Q_OBJECT
public:
    // psUwsigpro's sonar, its tracking and the tracking's simulation must
    // exist and outlive the tab.
    TabAlgStructTovixTracksimulation(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent);
    ~TabAlgStructTovixTracksimulation() override;

    // One row of the track grid.
    struct TrackRow
    {
        QLabel* qLabel = nullptr;
        QDoubleSpinBox* aqPosition[3] = {};
        QDoubleSpinBox* aqVelocity[3] = {};
        QDoubleSpinBox* aqAcceleration[3] = {};
        QList<QLabel*> qHeaders;  // the first track's column titles
    };
    const QList<TrackRow>& trackRows() const { return qTrackRows; }
    QSpinBox* numTracksBox() const { return qNumTracksSpinBox; }
    QPushButton* saveButton() const { return qSaveButton; }
    TovixPolarPlot* scenarioPlot() const { return qScenarioPlot; }
    // First section of the last update request that reached the tab.
    const QString& lastRequest() const { return qLastRequest; }
    // Tracks shown (the core gets the count with the next save).
    int shownTracks() const { return iNumberOfTracks; }

public slots:
    void updateTrackSettings();
    void saveTrackSettings();
    void startProcessing() override {}
    void stopProcessing() override {}
    void handleUpdateRequest(QString qModulePath);

private:
    void addTrackRow(int i);
    void removeLastTrackRow();

    tTovixAlgCoreSonarTracking* psTracking;
    int iNumberOfTracks;
    QList<TrackRow> qTrackRows;
    QString qLastRequest;
    QGridLayout* qTrackGrid = nullptr;
    QSpinBox* qNumTracksSpinBox = nullptr;
    QPushButton* qSaveButton = nullptr;
    TovixPolarPlot* qScenarioPlot = nullptr;
    TovixPolarGrid* qScenarioGrid = nullptr;
};

#endif
