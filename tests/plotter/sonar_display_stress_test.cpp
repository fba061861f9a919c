// The sonar plots against a fake processing thread, for the address and
// thread sanitizer builds: the fake detection job publishes 5000 pings (5 s
// of pings at 1 kHz) through the sonar's result sets (frames rewritten, up to 300
// contacts, a real pooled track store whose lists are created, grown and
// deleted, copied into each set), while the GUI thread takes the display
// copy, renders the PPI's raster and overlays, repaints the predictor and
// hit-tests it.  Every copy must be whole: a frame carries one ping only,
// the contact count is inside the records, the lists lie inside their
// contacts; a click reports a contact of the copy.

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <random>
#include <thread>

#include "core/runtime/memman.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core_root_fixture.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/pred_plot_2d.h"
#include "plotter/sonar_display_snapshot.h"
#include "test_support_gui.h"

namespace
{
const int kRows = 60, kCols = 21, kFrames = 2, kPings = 5000;
const int kLists = 48, kHistory = 20;

// The storage of one result set.
struct SetStorage
{
    tTovixAlgCoreSonarDetectionSet set = {};
    std::vector<float> values = std::vector<float>(size_t(kFrames) * kRows * kCols);
    std::vector<float*> rows = std::vector<float*>(size_t(kFrames) * kRows);
    std::vector<float**> frames = std::vector<float**>(kFrames);
    std::vector<tTovixAlgCoreSonarContactData> contacts =
        std::vector<tTovixAlgCoreSonarContactData>(TOVIX_SONAR_CONTACT_CAPACITY);
    std::vector<tTovixAlgCoreSonarTrackSnapshotList> lists =
        std::vector<tTovixAlgCoreSonarTrackSnapshotList>(TOVIX_SONAR_TRACK_LIST_CAPACITY);
    std::vector<tTovixAlgCoreSonarTrackSnapshotContact> trackContacts =
        std::vector<tTovixAlgCoreSonarTrackSnapshotContact>(TOVIX_SONAR_TRACK_CONTACT_CAPACITY);
    SetStorage()
    {
        for (int f = 0; f < kFrames; ++f)
        {
            for (int r = 0; r < kRows; ++r)
                rows[size_t(f) * kRows + r] = values.data() + (size_t(f) * kRows + r) * kCols;
            frames[f] = rows.data() + size_t(f) * kRows;
        }
        set.pppfDetectorMap = frames.data();
        set.psContactData = contacts.data();
        set.psTracks = lists.data();
        set.psTrackContacts = trackContacts.data();
    }
};

class SonarDisplayStress : public CoreRootTest
{
};

// The fake job: as the sonar's own publication, into a set that is neither
// published nor held by a reader.
// Every tenth ping the job waits until the GUI has taken as many copies
// (a count, not a clock): the two sides overlap all along.
void runFakeJob(tTovixAlgCoreSonar* sonar, tTovixAlgCoreMemManagement* mem, std::atomic<bool>* done,
                const std::atomic<int>* guiRounds)
{
    tTovixAlgCoreSonarTrackList* store =
        TovixAlgCoreSonarTrackingNewPooledTrackList(mem, kLists, kLists * (kHistory + 2));
    std::mt19937 rng(9);
    for (int ping = 1; ping <= kPings; ++ping)
    {
        if (ping % 10 == 0)
            while (guiRounds->load() < ping / 10)
                std::this_thread::yield();
        // The store changes as the tracking changes it.
        const int lists = TovixAlgCoreSonarTrackingCountLists(store);
        const int grow = int(rng() % unsigned(std::min(lists + 1, kLists)));
        tTovixAlgCoreSonarTrackingContact* c = TovixAlgCoreSonarTrackingGetContact(store, mem, grow);
        if (c != nullptr)
        {
            c->fRange = 50.0f + float(rng() % 500u);
            c->fAzimuth = float(int(rng() % 360u) - 180);
            c->fTimeStamp = 0.001f * float(ping);
        }
        for (tTovixAlgCoreSonarTrackingContactList* l = store->psFirstContactList; l != nullptr; l = l->psNext)
            if (TovixAlgCoreSonarTrackingCountContacts(l) > kHistory)
                TovixAlgCoreSonarTrackingDeleteContact(store, mem, l->iListNumber, 1);
        const int count = TovixAlgCoreSonarTrackingCountLists(store);
        if (rng() % 7u == 0 && count > 1)
            TovixAlgCoreSonarTrackingDeleteContactList(store, mem, int(rng() % unsigned(count)));

        tTovixAlgCoreSonarDetectionSet* free = nullptr;
        const tTovixAlgCoreSonarDetectionSet* published = __atomic_load_n(&sonar->psPublishedSet, __ATOMIC_SEQ_CST);
        for (tTovixAlgCoreSonarDetectionSet* s : sonar->apsResultSets)
            if (s != published && __atomic_load_n(&s->iReaders, __ATOMIC_SEQ_CST) == 0)
            {
                free = s;
                break;
            }
        if (free == nullptr)
            continue;
        free->iPingNumber = ping;
        for (int f = 0; f < kFrames; ++f)
            for (int r = 0; r < kRows; ++r)
                for (int a = 0; a < kCols; ++a)
                    free->pppfDetectorMap[f][r][a] = float(ping);
        free->iNumContacts = int(rng() % unsigned(TOVIX_SONAR_CONTACT_CAPACITY + 1));
        for (int i = 0; i < free->iNumContacts; ++i)
        {
            free->psContactData[i].fAzimuth = float(int(rng() % 120u) - 60);
            free->psContactData[i].fRange = float(rng() % 500u);
        }
        free->iTrackNumbering = store->iNumbering;
        int contacts = 0;
        free->iNumTracks = TovixAlgCoreSonarTrackingSnapshot(store, free->psTracks, TOVIX_SONAR_TRACK_LIST_CAPACITY,
                                                             free->psTrackContacts,
                                                             TOVIX_SONAR_TRACK_CONTACT_CAPACITY, &contacts);
        free->iNumTrackContacts = contacts;
        __atomic_store_n(&sonar->psPublishedSet, free, __ATOMIC_SEQ_CST);
    }
    TovixAlgCoreSonarTrackingFreeTrackList(&store, mem);
    done->store(true);
}
}  // namespace

TEST_F(SonarDisplayStress, PlotsReadWholeCopiesWhileTheJobPublishes)
{
    std::vector<std::unique_ptr<SetStorage>> storage;
    tTovixAlgCoreSonar sonar = {};
    sonar.iAllocSpreads = kFrames - 1;
    sonar.iAllocCells = kRows;
    sonar.iAllocBeams = kCols;
    for (auto& s : sonar.apsResultSets)
    {
        storage.emplace_back(new SetStorage);
        s = &storage.back()->set;
    }
    tTovixAlgCoreMemManagement* mem = TovixAlgCoreMemmanInit(psRoot, "Stress", "Track store");
    ASSERT_NE(mem, nullptr);

    TovixSonarDisplaySnapshot snap(kFrames, kRows, kCols);
    TovixPlotPolarSpectrogram ppi(nullptr, snap.frames(), snap.contacts(), snap.numContactsAddress(), kRows, kCols,
                                  120.0f, 500.0f, 100.0f, 1.0f);
    ppi.resize(300, 300);
    ppi.setShowContacts(true);
    TovixPredPlot2DWidget pred(&snap, nullptr, 0, 600, 600, -180, 180, 12, 16, 1.0f, false, -30.0f, 0.0f, 0.0, 0.0,
                               -10.0f);
    pred.resize(300, 300);
    int posted = 0;
    pred.setDisplayStateSink([&](int, int, int) { ++posted; }, nullptr);
    QSignalSpy spy(&pred, &TovixPredPlot2DWidget::informationPointAndTrackChanged);

    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread job(runFakeJob, &sonar, mem, &done, &rounds);
    int copies = 0, torn = 0, broken = 0, clicks = 0, missed = 0;
    long lastPing = 0;
    // Until the job has published its last ping, and at least once after.
    for (bool last = false; !last;)
    {
        last = done.load();
        if (!snap.take(&sonar))
            continue;
        ++copies;
        rounds.fetch_add(1);
        // A frame holds one ping only; pings never go back.
        const float first = snap.frames()[0][0][0];
        for (int f = 0; f < kFrames; ++f)
            for (int r = 0; r < kRows; ++r)
                for (int a = 0; a < kCols; ++a)
                    torn += snap.frames()[f][r][a] != first;
        broken += snap.pingNumber() < lastPing;
        lastPing = snap.pingNumber();
        broken += snap.numContacts() < 0 || snap.numContacts() > TOVIX_SONAR_CONTACT_CAPACITY;
        int next = 0;
        for (const auto& l : snap.tracks())
        {
            broken += l.iFirstContact != next;
            next = l.iFirstContact + l.iNumContacts;
        }
        broken += next != int(snap.trackContacts().size());

        ppi.refreshOverlays(false, 1);
        const QImage raster = ppi.spectrogram()->renderImage(&ppi, ppi.canvas()->contentsRect());
        broken += raster.isNull();
        pred.grab();
        for (const auto& points : pred.qTrackPoints)
            if (!points.empty())
            {
                const QPoint at = pred.qTransform.map(points.back().qPos).toPoint();
                const int before = spy.count();
                QTest::mousePress(&pred, Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseRelease(&pred, Qt::LeftButton, Qt::NoModifier, at);
                // A click on a drawn point reports a contact of the copy.
                missed += spy.count() != before + 1;
                if (copies % 5 == 0)
                    QTest::mouseDClick(&pred, Qt::LeftButton, Qt::NoModifier, at);
                ++clicks;
                break;
            }
    }
    job.join();
    EXPECT_GT(copies, 1);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(lastPing, kPings);
    EXPECT_EQ(missed, 0);
    std::printf("%d copies, %d clicks, %d states posted while 5000 pings were published\n", copies, clicks, posted);
    TovixAlgCoreMemmanDeinit(mem);
}
