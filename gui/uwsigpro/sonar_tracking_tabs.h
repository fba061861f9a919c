#ifndef TOVIX_GUI_UWSIGPRO_SONAR_TRACKING_TABS_H
#define TOVIX_GUI_UWSIGPRO_SONAR_TRACKING_TABS_H
// The tracking page of the sonar tab and its sub-pages, mirroring the
// tracker's module tree: track simulation (its own page), track updating
// (gating, estimation, merging, prediction), extraction, cancellation and
// initialisation.  Besides the simulation's settings the only parameters
// are the stages' on/off switches on the two block diagrams; the other pages
// hold an empty diagram and their information page.  Which pages exist is
// fixed by the tracker's enable flags at construction.  GUI thread; the
// check boxes write the stages' active bytes the job reads per ping.

#include <QString>

#include <vector>

#include "gui/uwsigpro/sonar_tab_support.h"

class TabAlgStructTovixTracksimulation;

// A tracking page without sub-pages: "Main" with an empty diagram of 7 x 5.
class TovixSonarTrackingLeafPage : public TovixSonarStagePage
{
public:
    TovixSonarTrackingLeafPage(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent,
                               const QString& qInfoPage);
};

// The seven pages without sub-pages, each with its own information page.
#define TOVIX_SONAR_TRACKING_LEAF_CLASS(Class)                                                            \
    class Class : public TovixSonarTrackingLeafPage                                                      \
    {                                                                                                    \
    public:                                                                                              \
        Class(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent);     \
    };
TOVIX_SONAR_TRACKING_LEAF_CLASS(TabAlgStructTovixTrackextraction)
TOVIX_SONAR_TRACKING_LEAF_CLASS(TabAlgStructTovixTrackcancellation)
TOVIX_SONAR_TRACKING_LEAF_CLASS(TabAlgStructTovixTrackinitialisation)
TOVIX_SONAR_TRACKING_LEAF_CLASS(TabAlgStructTovixTrackupdatingGating)
TOVIX_SONAR_TRACKING_LEAF_CLASS(TabAlgStructTovixTrackupdatingEstimation)
TOVIX_SONAR_TRACKING_LEAF_CLASS(TabAlgStructTovixTrackupdatingMerging)
TOVIX_SONAR_TRACKING_LEAF_CLASS(TabAlgStructTovixTrackupdatingPrediction)
#undef TOVIX_SONAR_TRACKING_LEAF_CLASS

// A tracking page with sub-pages: the processing hooks go to the pages it
// built.
class TovixSonarTrackingBranchPage : public TovixSonarStagePage
{
public:
    using TovixSonarStagePage::TovixSonarStagePage;
    void startProcessing() override;
    void stopProcessing() override;

protected:
    std::vector<TovixSonarStagePage*> qBuilt;
};

// "Track updating": gating, estimation, merging and prediction, each built
// when the tracker made that stage.
class TabAlgStructTovixTrackupdating : public TovixSonarTrackingBranchPage
{
public:
    // psUwsigpro's sonar, its tracking and the track updating must exist.
    TabAlgStructTovixTrackupdating(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                   QWidget* pParent);

private:
    void buildMainPage();

    TabAlgStructTovixTrackupdatingGating* qGating = nullptr;
    TabAlgStructTovixTrackupdatingEstimation* qEstimation = nullptr;
    TabAlgStructTovixTrackupdatingMerging* qMerging = nullptr;
    TabAlgStructTovixTrackupdatingPrediction* qPrediction = nullptr;
};

class TabAlgStructTovixSonarTracking : public TovixSonarTrackingBranchPage
{
public:
    // psUwsigpro's sonar and its tracking must exist and outlive the tab.
    TabAlgStructTovixSonarTracking(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                   QWidget* pParent);
    // A request whose first section is "Track simulation" goes to that page
    // with the rest of the path; any other is ignored.
    void handleUpdateRequest(const QString& qModulePath);

    TabAlgStructTovixTracksimulation* simulationTab() const { return qSimulation; }
    TabAlgStructTovixTrackupdating* updatingTab() const { return qUpdating; }

private:
    void buildMainPage();

    TabAlgStructTovixTracksimulation* qSimulation = nullptr;
    TabAlgStructTovixTrackupdating* qUpdating = nullptr;
    TabAlgStructTovixTrackextraction* qExtraction = nullptr;
    TabAlgStructTovixTrackcancellation* qCancellation = nullptr;
    TabAlgStructTovixTrackinitialisation* qInitialisation = nullptr;
};

#endif
