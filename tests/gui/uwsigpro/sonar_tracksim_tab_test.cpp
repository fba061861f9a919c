// The track simulation tab over a real sonar's tracking: the rows it shows
// and their limits, the typed values in the path-law records, the count
// reaching the core only with "Save settings", and pings of the real
// tracking that follow the saved path laws.
#include "sonar_tab_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <memory>
#include <string>

#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar/contacts.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "gui/uwsigpro/sonar_tracksim_tab.h"
#include "layout_checks.h"
#include "plotter/polar_plot.h"
#include "test_support_gui.h"

namespace gui_uwsigpro_sonar_tracksim_tab_test {

namespace
{

// Sets no track count, so the tests start from the core's default, which the first one asserts to
// be five.
const char kSonar[] = "EnableDetection = false\nSoundVelocity = 1500\nFseCenterFrequency = 10000\n"
                      "FseBandwidth = 4000\nEnableTracking = true\nEnableTrackSimulation = true\n";

using Tab = TabAlgStructTovixTracksimulation;

class SonarTrackSimTabTest : public SonarTabTest
{
protected:
    // Gives null when the sonar, its tracking or the simulation stage is missing, so one assertion
    // in the test covers all three.
    tTovixAlgCoreSonarTrackSimulation* makeSonar()
    {
        tTovixAlgCoreSonar* ps = make(kSonar);
        if (ps == nullptr || ps->psTracking == nullptr)
            return nullptr;
        return ps->psTracking->psTrackSimulation;
    }
    // Sets the box and lets the queued handler run.
    static void setTracks(Tab& tab, int n)
    {
        tab.numTracksBox()->setValue(n);
        // The rows are rebuilt only when the event loop runs. Without this call trackRows() would
        // still show the old count.
        QCoreApplication::processEvents();
    }
    static void save(Tab& tab)
    {
        tab.saveButton()->click();
        QCoreApplication::processEvents();
    }
    // Counts from 0, while the records' iTrackIndex starts at 1: law(psSim, 0) is the record of
    // track 1. The result is null when the chain ends before record i, so a test should assert it
    // before reading a record that may not exist.
    static const tTovixAlgCoreSonarTrackSimulationPathLaw* law(const tTovixAlgCoreSonarTrackSimulation* psSim, int i)
    {
        const tTovixAlgCoreSonarTrackSimulationPathLaw* pl = psSim->psPathLaws;
        for (int k = 0; k < i && pl != nullptr; ++k)
            pl = pl->psNext;
        return pl;
    }
};

struct Vectors
{
    double p[3], v[3], a[3];
};

// Fills the row's nine boxes only; nothing reaches the core until save(). The values must fit the
// boxes, with two decimals at most, positions within 500, velocities within 2 and accelerations
// not negative, or the box would change them and the later exact comparison would fail.
void type(const Tab::TrackRow& row, const Vectors& t)
{
    for (int k = 0; k < 3; ++k)
    {
        row.aqPosition[k]->setValue(t.p[k]);
        row.aqVelocity[k]->setValue(t.v[k]);
        row.aqAcceleration[k]->setValue(t.a[k]);
    }
}

}  // namespace

TEST_F(SonarTrackSimTabTest, RowsLimitsAndTheCountReachTheCoreOnlyWithSave)
{
    tTovixAlgCoreSonarTrackSimulation* psSim = makeSonar();
    ASSERT_NE(psSim, nullptr);
    ASSERT_EQ(psSim->iNumSimulatedTracks, 5);
    Tab tab(&m_uw, nullptr, nullptr);
    ASSERT_EQ(tab.trackRows().size(), 5);
    EXPECT_EQ(tab.numTracksBox()->minimum(), 1);
    EXPECT_EQ(tab.numTracksBox()->maximum(), 10);
    QStringList headers;
    for (const QLabel* h : tab.trackRows()[0].qHeaders)
        headers << h->text();
    EXPECT_EQ(headers,
              QStringList({"#Track", "Position X, Y and Z", "Velocity X, Y and Z", "Accelerytion X, Y and Z"}));
    const QString qSquared = QStringLiteral(" m/s") + QChar(0x00B2);
    for (int i = 0; i < 5; ++i)
    {
        const Tab::TrackRow& row = tab.trackRows()[i];
        EXPECT_EQ(row.qLabel->text(), QStringLiteral("    -%1-").arg(i + 1));
        // Only the first row carries the column headers.
        EXPECT_EQ(row.qHeaders.isEmpty(), i > 0);
        for (int k = 0; k < 3; ++k)
        {
            struct Box
            {
                QDoubleSpinBox* pBox;
                double dMin, dMax, dStep;
                QString qSuffix;
            };
            for (const Box& b : {Box{row.aqPosition[k], -500, 500, 1, " m"}, Box{row.aqVelocity[k], -2, 2, 0.1, " m/s"},
                                 Box{row.aqAcceleration[k], 0, 99.99, 0.1, qSquared}})
            {
                EXPECT_EQ(b.pBox->value(), 0.0);
                EXPECT_EQ(b.pBox->minimum(), b.dMin);
                EXPECT_EQ(b.pBox->maximum(), b.dMax);
                EXPECT_EQ(b.pBox->singleStep(), b.dStep);
                EXPECT_EQ(b.pBox->decimals(), 2);
                EXPECT_EQ(b.pBox->suffix(), b.qSuffix);
                // Goes 100 below the lower limit, for instance -600 for a position, and expects
                // the box to stop at -500. The box is then set back to 0 so that the row ends as
                // it began.
                b.pBox->setValue(b.dMin - 100.0);
                EXPECT_EQ(b.pBox->value(), b.dMin);
                b.pBox->setValue(0.0);
            }
        }
    }
    // No write during construction; the check boxes change nothing.
    EXPECT_EQ(psSim->bPathLawsSet, 0);
    for (QCheckBox* c : tab.findChildren<QCheckBox*>())
        c->click();
    EXPECT_EQ(psSim->bPathLawsSet, 0);
    EXPECT_EQ(psSim->psPathLaws->iTrackIndex, 0);

    // Rows follow the box at once; the core's count waits for the save.
    for (int n : {7, 2, 10, 1, 3})
    {
        setTracks(tab, n);
        EXPECT_EQ(tab.trackRows().size(), n);
        EXPECT_EQ(tab.shownTracks(), n);
        // Three vectors of three components make nine boxes a row, so two rows give 18. The search
        // also finds hidden widgets, which means removed rows must really be gone and not just be
        // out of sight.
        EXPECT_EQ(tab.findChildren<QDoubleSpinBox*>().size(), 9 * n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(tab.trackRows()[i].qLabel->text(), QStringLiteral("    -%1-").arg(i + 1));
        EXPECT_EQ(psSim->iNumSimulatedTracks, 5);
    }
}

TEST_F(SonarTrackSimTabTest, SavedTracksAreStoredExactlyAndThePingsFollowTheirPathLaws)
{
    tTovixAlgCoreSonarTrackSimulation* psSim = makeSonar();
    ASSERT_NE(psSim, nullptr);
    tTovixAlgCoreSonarTracking* psTracking = m_uw.psSonar->psTracking;
    Tab tab(&m_uw, nullptr, nullptr);
    setTracks(tab, 3);
    // Each value lies within its box's limits and has at most two decimals. The three tracks
    // differ, so a mix-up of rows or axes shows in the comparisons below.
    const Vectors typed[3] = {
        {{100, -50, 0}, {1, 0, 0}, {0.1, 0, 0}},
        {{-200.25, 150, 10}, {0, -1.5, 0.2}, {0, 0.3, 0}},
        {{300, 300.75, -20}, {-0.7, 0.4, 0}, {0.05, 0, 0.13}},
    };
    for (int i = 0; i < 3; ++i)
        type(tab.trackRows()[i], typed[i]);

    // Nothing simulated before the save.
    TovixAlgCoreSonarTrackingProcess(psTracking, nullptr, 0);
    EXPECT_EQ(psSim->iPingTracks, 0);

    save(tab);
    EXPECT_EQ(psSim->iNumSimulatedTracks, 3);
    EXPECT_EQ(psSim->bPathLawsSet, 1);
    for (int i = 0; i < 3; ++i)
    {
        const tTovixAlgCoreSonarTrackSimulationPathLaw* pl = law(psSim, i);
        ASSERT_NE(pl, nullptr);
        EXPECT_EQ(pl->iTrackIndex, i + 1);
        // Ordered as position, velocity, acceleration, so the offsets 0, 3 and 6 below pick the
        // vector and k its axis.
        const float got[9] = {pl->fStartPosX, pl->fStartPosY, pl->fStartPosZ, pl->fStartVelX, pl->fStartVelY,
                              pl->fStartVelZ, pl->fAccX,      pl->fAccY,      pl->fAccZ};
        for (int k = 0; k < 3; ++k)
        {
            // Compared exactly: the record must hold the typed double rounded once to float.
            EXPECT_EQ(got[k], float(typed[i].p[k])) << i << " " << k;
            EXPECT_EQ(got[3 + k], float(typed[i].v[k])) << i << " " << k;
            EXPECT_EQ(got[6 + k], float(typed[i].a[k])) << i << " " << k;
        }
        EXPECT_EQ(pl->fReserved0, 0.0f);
    }
    // One empty record follows the saved tracks.
    ASSERT_NE(law(psSim, 3), nullptr);
    // An index of 0 marks a record without a track; the saved ones run from 1 to 3.
    EXPECT_EQ(law(psSim, 3)->iTrackIndex, 0);

    // Pings of the real tracking: each list follows p0 + v t + a t^2 / 2
    // with t the contact's travel time, within 5 m (five standard
    // deviations of the unit position noise).
    const int kPings = 15;
    // Each ping adds one contact to each of the three lists, so 15 pings leave 15 contacts a list
    // and 45 in all.
    for (int p = 0; p < kPings; ++p)
    {
        TovixAlgCoreSonarTrackingProcess(psTracking, nullptr, 0);
        ASSERT_EQ(psSim->iPingTracks, 3) << p;
    }
    int iContacts = 0;
    double dWorst = 0.0;
    for (const tTovixAlgCoreSonarTrackingContactList* pl = psTracking->psTrackList->psFirstContactList;
         pl != nullptr; pl = pl->psNext)
    {
        // The list number picks the typed vectors, so it has to be checked before it is used as an
        // index into an array of three.
        ASSERT_LT(pl->iListNumber, 3);
        const Vectors& L = typed[pl->iListNumber];
        int iInList = 0;
        for (const tTovixAlgCoreSonarTrackingContact* pc = pl->psFirstContact; pc != nullptr; pc = pc->psNext)
        {
            const double t = pc->fTravelTime;
            const double got[3] = {pc->fPosX, pc->fPosY, pc->fPosZ};
            for (int k = 0; k < 3; ++k)
            {
                // For the first track's x at t = 2 this gives 100 + 1 * 2 + 0.1 * 4 / 2 = 102.2.
                // The inputs pass through float first, as the stored records do, and only the sum
                // is done in double.
                const double want = float(L.p[k]) + double(float(L.v[k])) * t + double(float(L.a[k])) * t * t / 2;
                dWorst = std::max(dWorst, std::fabs(got[k] - want));
                EXPECT_NEAR(got[k], want, 5.0) << pl->iListNumber << " " << iInList << " " << k;
            }
            ++iInList;
            ++iContacts;
        }
        EXPECT_EQ(iInList, kPings);
    }
    EXPECT_EQ(iContacts, 3 * kPings);
    EXPECT_GT(dWorst, 0.0);  // the noise is there

    // Raising the count without saving adds rows only: the job goes on with
    // the three saved tracks.  Saving then stores ten.
    setTracks(tab, 10);
    TovixAlgCoreSonarTrackingProcess(psTracking, nullptr, 0);
    EXPECT_EQ(psSim->iNumSimulatedTracks, 3);
    EXPECT_EQ(psSim->iPingTracks, 3);
    save(tab);
    EXPECT_EQ(psSim->iNumSimulatedTracks, 10);
    // The tenth record has to exist and be numbered, so the save has extended the chain beyond the
    // records of the first one.
    EXPECT_EQ(law(psSim, 9)->iTrackIndex, 10);
    TovixAlgCoreSonarTrackingProcess(psTracking, nullptr, 0);
    EXPECT_EQ(psSim->iPingTracks, 10);
    // A count written into the core past the records stops at the chain's
    // end.
    TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, 25);
    TovixAlgCoreSonarTrackingProcess(psTracking, nullptr, 0);
    EXPECT_EQ(psSim->iPingTracks, 10);
}

TEST_F(SonarTrackSimTabTest, LayoutAndReviewPicture)
{
    ASSERT_NE(makeSonar(), nullptr);
    Tab tab(&m_uw, nullptr, nullptr);
    EXPECT_NE(tab.scenarioPlot(), nullptr);
    for (const QSize& size : {QSize(1100, 700), QSize(1600, 700)})
        EXPECT_EQ(layoutFaultsAt(&tab, size.width(), size.height()), QStringList());
    // The picture is taken at a size of its own, wider than both sizes checked above.
    tab.resize(1920, 700);
    const QImage picture = tab.grab().toImage();
    EXPECT_GT(colourCount(picture), 2);
    const QString file = reviewPicture(QStringLiteral("uwsigpro_sonar_tracksim.png"));
    if (!file.isEmpty())
    {
        EXPECT_TRUE(picture.save(file));
    }
}

}  // namespace gui_uwsigpro_sonar_tracksim_tab_test
