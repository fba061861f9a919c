// The decision plot against the main control unit's job thread, for the
// thread sanitizer build: a thread runs the unit's cycles (the real unit
// from its init, two tracks moving, the extraction settings changing every
// build so that no two builds in a row publish the same maps) and logs every
// set the unit publishes, while the GUI thread takes the display copy and
// computes the plot's map surfaces and area of interest from it.  Every
// copy must equal the logged set of its build in every map cell, the
// geometry and the decision: one publication, never a mix of two.

#include <QtDataVisualization/QSurfaceDataArray>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/runtime/param_table.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core_root_fixture.h"
#include "plotter/decision_plot.h"
#include "test_support_gui.h"

using namespace QtDataVisualization;

namespace
{
const int kBuilds = 400;

// One published set as the unit's thread saw it.
struct Logged
{
    int build = -1;
    tTovixAlgCoreSonarMctrlGeometry geo = {};
    int rangeIndex = 0, azimuthIndex = 0, rangeCells = 0, azimuthCells = 0;
    std::vector<float> maps;
};

// Two tracks as the detection job publishes them: five newest contacts
// each, one ping (1.82 s) apart.
struct Tracks
{
    std::vector<tTovixAlgCoreSonarTrackSnapshotList> lists = std::vector<tTovixAlgCoreSonarTrackSnapshotList>(2);
    std::vector<tTovixAlgCoreSonarTrackSnapshotContact> contacts =
        std::vector<tTovixAlgCoreSonarTrackSnapshotContact>(10);
    tTovixAlgCoreSonarDetectionSet set = {};

    const tTovixAlgCoreSonarDetectionSet* at(int ping)
    {
        const int n = std::min(ping, 5);
        for (int t = 0; t < 2; ++t)
        {
            lists[t] = tTovixAlgCoreSonarTrackSnapshotList();
            lists[t].iListNumber = t;
            lists[t].iTrackId = t + 1;
            lists[t].iFirstContact = 5 * t;
            lists[t].iNumContacts = n;
            for (int k = 0; k < n; ++k)
            {
                const int p = ping - n + 1 + k;
                const double time = 1.82 * p;
                const double x = t == 0 ? 120 + 2.0 * time : -80 - 0.5 * time, y = t == 0 ? 40 - time : 150.0;
                tTovixAlgCoreSonarTrackSnapshotContact& c = contacts[5 * t + k];
                c = tTovixAlgCoreSonarTrackSnapshotContact();
                c.iContactNumber = p;
                const double r = std::hypot(x, y);
                c.fRange = float(r);
                c.fAzimuth = float(std::atan2(y, x) * 180.0 / 3.14159265358979323846);
                c.fElevation = 90.0f;
                c.fPosX = float(x), c.fPosY = float(y), c.fPosZ = 0.0f;
                c.fTimeStamp = float(time);
            }
        }
        set.iNumTracks = 2;
        set.iNumTrackContacts = 2 * n;
        set.psTracks = lists.data();
        set.psTrackContacts = contacts.data();
        return &set;
    }
};

// The unit's thread: a cycle per ping, the published set logged after each.
// Every tenth build it waits until the GUI has taken as many copies (a
// count, not a clock): the two sides overlap all along.
void runUnit(tTovixAlgCoreSonarMctrlUnit* unit, std::vector<Logged>* log, std::atomic<bool>* done,
             const std::atomic<int>* guiRounds)
{
    // The unit's settings at the sonar's defaults, the cognitive mode on.
    tTovixAlgCoreSonar sonar = tTovixAlgCoreSonar();
    for (int t = 0; t < TovixAlgCoreSonarNumParamTables(); ++t)
        if (std::strcmp(TovixAlgCoreSonarParamTable(t)->pcName, "Sonar main control unit") == 0)
            TovixAlgCoreParamTableSetDefaults(TovixAlgCoreSonarParamTable(t), &sonar);
    sonar.bEnableCognitiveMode = 1;
    sonar.fSoundVelocity = 1500.0f;
    Tracks tracks;
    const size_t cells = size_t(TOVIX_MCTRL_NUM_MAPS) * unit->sGeo.iMapNumRange * unit->sGeo.iMapNumAzimuth;
    EXPECT_EQ(sonar.fWeightingOfThresholdOfSearchArea, 0.95f);
    for (int b = 1; b <= kBuilds; ++b)
    {
        if (b % 10 == 0)
            while (guiRounds->load() < b / 10)
                std::this_thread::yield();
        sonar.iExtractionMode = 1 + b % 5;
        sonar.fStandardDeviationOfModeOffsetModule = 20.0f + float(b % 37);
        TovixAlgCoreSonarMctrlUnitCycle(unit, &sonar, tracks.at(b));
        // This thread is the only writer: the published set is the build's.
        const tTovixAlgCoreSonarMctrlDecisionSet* s = TovixAlgCoreSonarMctrlUnitAcquireDecision(unit);
        Logged& l = (*log)[b];
        l.build = s->iBuild;
        l.geo = s->sGeo;
        l.rangeIndex = s->sResult.iRangeIndex;
        l.azimuthIndex = s->sResult.iAzimuthIndex;
        l.rangeCells = s->sResult.iRangeCells;
        l.azimuthCells = s->sResult.iAzimuthCells;
        l.maps.assign(s->pfMaps, s->pfMaps + cells);
        TovixAlgCoreSonarMctrlUnitReleaseDecision(unit, s);
    }
    done->store(true);
}

void deleteArray(QSurfaceDataArray* a)
{
    qDeleteAll(*a);
    delete a;
}

class DecisionPublishStress : public CoreRootTest
{
};
}  // namespace

TEST_F(DecisionPublishStress, CopiesAreWholePublishedSetsWhileTheUnitBuilds)
{
    // 0 .. 250 m in 5 m, -180 .. 180 degrees in 5, one elevation cell.
    tTovixAlgCoreSonarMctrlUnit* unit =
        TovixAlgCoreSonarMctrlUnitInit(psRoot, psRootProfiler, 64, 44100.0f, 0.0f, 250.0f, 250.0f, 5.0f, 51, -180.0f,
                                       180.0f, 360.0f, 5.0f, 73, 90.0f, 90.0f, 0.0f, 1.0f, 1, 9, 3, 3, 9, 10.0f, 22.5f);
    ASSERT_NE(unit, nullptr);
    const int R = unit->sGeo.iMapNumRange, A = unit->sGeo.iMapNumAzimuth;
    std::vector<Logged> log(kBuilds + 1);
    // Build 0: the cleared maps init publishes.
    log[0].build = 0;
    log[0].geo = unit->sGeo;
    log[0].maps.assign(size_t(TOVIX_MCTRL_NUM_MAPS) * R * A, 0.0f);

    std::vector<TovixDecisionDisplayCopy> copies;
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread job(runUnit, unit, &log, &done, &rounds);
    int surfaceFaults = 0;
    TovixDecisionDisplayCopy copy;
    // Until the unit has built for the last time, and once after.
    for (bool last = false; !last;)
    {
        last = done.load();
        if (!copy.take(unit))
            continue;
        rounds.fetch_add(1);
        if (copies.empty() || copies.back().iBuild != copy.iBuild)
            copies.push_back(copy);
        // What a tick of the plot computes: each map's surface and the area
        // of interest over the main one, from the copy alone.
        for (int m = TovixDecisionDisplayCopy::NUM_MAPS - 1; m >= 0; --m)
        {
            QSurfaceDataArray* surface = TovixDecisionPlotWidget::surfaceArray(
                copy, m, copy.iNumRangeCells, copy.iNumAzimuthCells, copy.fRangeResolution, copy.fAzimuthResolution);
            surfaceFaults += surface->size() != R;
            for (int r = 0; r < surface->size(); ++r)
                for (int a = 0; a < surface->at(r)->size(); ++a)
                    surfaceFaults += surface->at(r)->at(a).y() != copy.at(m, r, a);
            if (m == TovixDecisionDisplayCopy::MAIN)
            {
                const QPoint cell(copy.iDecisionRangeCell, copy.iDecisionAzimuthCell);
                deleteArray(TovixDecisionPlotWidget::areaArray(*surface, cell, copy.iRangeOfInterestCells,
                                                               copy.iAzimuthOfInterestCells));
            }
            deleteArray(surface);
        }
    }
    job.join();

    // The log: every build published, and no two in a row alike (else a
    // mix of them could not be told from either).
    int sameAsBefore = 0;
    for (int b = 1; b <= kBuilds; ++b)
    {
        ASSERT_EQ(log[b].build, b);
        sameAsBefore += log[b].maps == log[b - 1].maps;
    }
    EXPECT_EQ(sameAsBefore, 0);
    // Every copy is the logged set of its build.
    int mixed = 0, lastBuild = -1, backwards = 0;
    for (const TovixDecisionDisplayCopy& c : copies)
    {
        ASSERT_GE(c.iBuild, 0);
        ASSERT_LE(c.iBuild, kBuilds);
        const Logged& l = log[c.iBuild];
        bool same = c.iNumRangeCells == l.geo.iMapNumRange && c.iNumAzimuthCells == l.geo.iMapNumAzimuth &&
                    c.fRangeResolution == l.geo.fMapRangeResolution &&
                    c.fAzimuthResolution == l.geo.fMapAzimuthResolution && c.iDecisionRangeCell == l.rangeIndex &&
                    c.iDecisionAzimuthCell == l.azimuthIndex && c.iRangeOfInterestCells == l.rangeCells &&
                    c.iAzimuthOfInterestCells == l.azimuthCells;
        for (int m = 0; m < TovixDecisionDisplayCopy::NUM_MAPS && same; ++m)
            same = std::equal(c.afMaps[m].begin(), c.afMaps[m].end(), l.maps.begin() + size_t(m) * R * A);
        mixed += !same;
        backwards += c.iBuild < lastBuild;
        lastBuild = c.iBuild;
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(surfaceFaults, 0);
    // The copy after the last build holds the last build.
    EXPECT_EQ(copies.back().iBuild, kBuilds);
    std::printf("%zu of %d published sets copied (init's cleared maps and each build), %d dropped\n", copies.size(),
                kBuilds + 1, int(unit->iUnpublishedDecisions));
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(unit), 0);
}
