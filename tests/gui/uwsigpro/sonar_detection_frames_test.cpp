// The CFAR and contact-generation pages driven from the GUI thread while
// another thread runs detection pings of the real sonar (run under
// ThreadSanitizer too): every control changed 10^4 times; each ping's CFAR
// output equals a sequential run of the settings that ping read, and once
// the changes stop the multipliers are those of the last settings (no
// request served with older values).
#include "sonar_tab_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "core/uwsigpro/sonar/detection.h"
#include "gui/uwsigpro/sonar_contgen_tab.h"
#include "gui/uwsigpro/sonar_detection_tab.h"

namespace gui_uwsigpro_sonar_detection_frames_test {

namespace
{

// One spread: a ping is one CFAR pass.  40 range cells, 31 beams.
const char kSonar[] =
    "EnableDetection = true\nEnableCfar = true\nEnableCca = true\nDetDetectionRange = 29.5\n"
    "DetTrackRangeCellLength = 1.5\nSoundVelocity = 1500\nRxBfFanWidth = 120\nRxBfAngularResolution = 4\n"
    "MchCorrNumberSpreads = 1\nDetNumTrainingsCells = 20\nDetNumGuardCellsRange = 2\nDetCfarOsOrder = 10\n"
    "DetCfarType = 0\nDetTrackActivateDopplerDataUsage = true\n";

// Ping n reads map n % kMaps in the threaded run and in the replay, so both feed the same input to
// the same ping; pings 3 and 11, for example, both use map 3.
const int kMaps = 8;

// Buffers of one detection ping.
struct Ping
{
    // The object holds pointers into its own vectors, so a copied Ping would still point at the
    // buffers of the first one. Each run() reuses the same buffers.
    explicit Ping(const tTovixAlgCoreSonarDetection* D)
        : R(D->iNumRangeCells), B(D->iNumBeams), in(size_t(R) * B), disp(size_t(R) * B), det(size_t(R) * B),
          regions(size_t(R) * B * 2 + 16), contacts(TOVIX_SONAR_CONTACT_CAPACITY)
    {
        // Input and display are stored by range cell, one row of B beams each; with 31 beams row 2
        // starts at element 62.
        for (int j = 0; j < R; ++j)
        {
            inRows.push_back(&in[size_t(j) * B]);
            dispRows.push_back(&disp[size_t(j) * B]);
        }
        // Detections are stored the other way round, one row of R range cells per beam; with 40
        // cells beam 2 starts at element 80.
        for (int b = 0; b < B; ++b)
            detRows.push_back(&det[size_t(b) * R]);
        // Taken after the last push_back, because growing the row vectors could move their storage
        // and leave these pointers dangling.
        pIn = inRows.data();
        pDisp = dispRows.data();
    }
    // One ping over map m; returns a hash of the CFAR output and detections.
    uint64_t run(tTovixAlgCoreSonarDetection* D, const std::vector<float>& map)
    {
        // The process call gets writable rows, so it works on a copy and the shared map keeps its
        // values for the replay. The map must not hold more than R * B floats.
        std::memcpy(in.data(), map.data(), map.size() * sizeof(float));
        const T_INT iType = 0;
        T_INT iContacts = 0, iSim = 0;
        T_FLOAT fReserved = 0;
        // &pIn and &pDisp act as arrays with one entry per spread, so this call fits only a
        // detection with a single spread; the test asserts that before it builds a Ping.
        TovixAlgCoreSonarDetectionProcess(D, &iType, contacts.data(), detRows.data(), &iContacts, regions.data(),
                                          &iSim, &fReserved, &pIn, &pDisp, 0);
        // An order-dependent hash over raw bytes: unsigned overflow wraps by definition, and two
        // outputs agree only if they match bit for bit, so 0.0 and -0.0 count as different.
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* p, size_t n) {
            const unsigned char* c = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < n; ++i)
                h = (h ^ c[i]) * 1099511628211ull;
        };
        for (int j = 0; j < R; ++j)
            mix(D->pppfCfarFilteredData[0][j], sizeof(float) * size_t(B));
        mix(det.data(), det.size());
        return h;
    }
    // Declared ahead of the vectors because members are initialised in declaration order and the
    // buffer sizes are computed from these two.
    int R, B;
    std::vector<float> in, disp;
    std::vector<T_BOOL> det;
    std::vector<float> regions;
    std::vector<tTovixAlgCoreSonarContactData> contacts;
    std::vector<float*> inRows, dispRows;
    std::vector<T_BOOL*> detRows;
    float** pIn;
    float** pDisp;
};

// What a ping read and the multipliers in force for it.
struct Logged
{
    tTovixAlgCoreSonarCfarPingSettings s;
    // For n training cells per window and false alarm rate P, a2n is 2n(P^(-1/2n) - 1) and an is
    // n(P^(-1/n) - 1). With P = 1e-4 and n = 10 that gives about 11.70 and 15.12.
    float a2n, an, aOs, aTemp;
    uint32_t iLearning, iCaWindow;
    uint64_t hash;
};

class SonarDetectionFramesTest : public SonarTabTest
{
};

}  // namespace

// The GUI thread raises iAllowed after each round and the ping thread runs up to that limit,
// logging the settings, multipliers and output hash of each ping. After the join the log is
// replayed on a second sonar.
TEST_F(SonarDetectionFramesTest, ControlsDrivenWhileDetectionRunsMatchASequentialRun)
{
    const int kRounds = 10000;
    const int kFramesPerRound = 2;
    const int kLead = 4;
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarDetection* D = ps->psDetection;
    ASSERT_NE(D, nullptr);
    ASSERT_EQ(D->iNumberSpreads, 1);
    tTovixAlgCoreSonarCfar* C = D->psCfar;
    ASSERT_EQ(C->iNumRangeCells, 40u);
    std::vector<std::vector<float>> maps;
    for (int m = 0; m < kMaps; ++m)
        maps.push_back(cfarTestMap(int(C->iNumRangeCells), int(C->iNumBeams), m));

    // Built before the ping thread starts, so that constructing the page cannot overlap a ping.
    TabAlgStructTovixSonarDetection page(&m_uw, nullptr, nullptr);
    TabAlgStructTovixSonarCfar* tab = page.cfarTab();
    TabAlgStructTovixSonarContGen* cont = page.contGenTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(cont, nullptr);

    // 10000 * 2 + 4 + 8 = 20012 entries, above the final target of 20006, so the thread ends
    // through bStop. The log gets its full size now because the thread keeps references into it.
    const int kMaxFrames = kRounds * kFramesPerRound + kLead + 8;
    std::vector<Logged> pingLog(static_cast<size_t>(kMaxFrames));
    std::atomic<int> iFrames{0};
    std::atomic<int> iAllowed{kLead};
    std::atomic<bool> bStop{false};
    std::thread frames([&] {
        Ping ping(D);
        int n = 0;
        while (n < kMaxFrames)
        {
            // bStop is looked at only when no permitted ping is left, so pings already allowed are
            // still run and logged.
            if (n >= iAllowed.load())
            {
                if (bStop.load())
                    break;
                std::this_thread::yield();
                continue;
            }
            Logged& l = pingLog[size_t(n)];
            l.hash = ping.run(D, maps[size_t(n % kMaps)]);
            // Copied on the ping thread right after the ping, before the next one can replace
            // these values.
            l.s = C->sLastPing;
            l.a2n = C->afViParams[0];
            l.an = C->afViParams[1];
            l.aOs = C->fOsMultiplier;
            l.aTemp = C->fTempMultiplier;
            l.iLearning = C->iNumLearningPings;
            l.iCaWindow = C->iCaMultiplierWindow;
            // Stored after the entry is filled, so a count of n means that entries 0 to n - 1 are
            // complete.
            iFrames.store(++n);
        }
    });

    // Every control, every round (the boxes clamp what the maps refuse).
    for (int i = 0; i < kRounds; ++i)
    {
        tab->typeBox()->setCurrentIndex(i % 6);
        tab->falseAlarmRateBox()->setValue(1e-4 * double(1 + i % 13));
        tab->falseAlarmRateSetBox()->setCurrentIndex(i % 3);
        tab->fusionWeightBox()->setValue(0.1 * double(i % 11));
        tab->trainingCellsBox()->setValue(10 + 2 * (i % 5));
        tab->guardCellsRangeBox()->setValue(i % 5);
        tab->guardCellsAzimuthBox()->setValue(i % 3);
        tab->variabilityThresholdBox()->setValue(1.0 + 0.25 * double(i % 9));
        tab->meanRatioThresholdBox()->setValue(1.0 + 0.25 * double(i % 5));
        // Steps through the orders 1, 8, 15 and 22, since 7i modulo 28 takes just the values 0, 7,
        // 14 and 21.
        tab->osOrderBox()->setValue(1 + (i * 7) % 28);
        // The forgetting factor box takes 0.5 to 0.94 with this display off and -1 to -50 with it
        // on, so the display is switched before each entry.
        tab->dbsDisplayBox()->setChecked(false);
        tab->forgettingFactorBox()->setValue(0.5 + 0.04 * double(i % 12));
        tab->dbsDisplayBox()->setChecked(true);
        tab->forgettingFactorBox()->setValue(-1.0 - double(i % 50));
        tab->forgettingFactorSetBox()->setCurrentIndex(i % 4);
        // The contact-generation settings are neither logged nor replayed, so the hashes can match
        // only if they do not depend on them.
        cont->ccaBox()->setChecked(i % 2 == 0);
        cont->speedFilterBox()->setChecked(i % 3 == 0);
        cont->clutterFilterBox()->setChecked(i % 4 == 0);
        cont->lowerSpeedBox()->setValue(-10 + i % 10);
        cont->upperSpeedBox()->setValue(i % 10);
        if (i % 64 == 0)
            QApplication::processEvents();
        // Round i permits 2(i + 1) + 4 pings: 6 after the first round and 20004 after the last.
        // The GUI thread does not wait here, so pings may lag behind the changes.
        iAllowed.store((i + 1) * kFramesPerRound + kLead);
    }
    // Two pings after the last change, then stop.
    const int iTarget = kRounds * kFramesPerRound + kLead + 2;
    // Pings 20004 and 20005 can start only after this store, hence after the last control change.
    iAllowed.store(iTarget);
    while (iFrames.load() < iTarget)
        std::this_thread::yield();
    bStop.store(true);
    frames.join();
    const int iRun = iFrames.load();
    ASSERT_EQ(iRun, iTarget);

    // The last pings read the last settings, and their multipliers are
    // those of these settings.
    const tTovixAlgCoreSonarCfarPingSettings& last = pingLog[size_t(iRun - 1)].s;
    EXPECT_EQ(last.iType, tab->typeBox()->currentIndex());
    EXPECT_EQ(last.fFalseAlarmRate, float(tab->falseAlarmRateBox()->value()));
    EXPECT_EQ(int(last.iTrainingsCellsPerWindow), tab->trainingCellsBox()->value());
    EXPECT_EQ(int(last.iGuardCellsAzimuth), tab->guardCellsAzimuthBox()->value());
    EXPECT_EQ(last.iOsOrder, tab->osOrderBox()->value());
    EXPECT_EQ(int(last.iBiForgettingIdx), tab->forgettingFactorSetBox()->currentIndex());
    EXPECT_EQ(last.fForgettingFactor, C->fForgettingFactor);
    const double P = last.fFalseAlarmRate, nn = last.iTrainingsCellsPerWindow;
    // The quotient makes the tolerance relative, which suits a multiplier stored in single
    // precision and compared with a double formula.
    EXPECT_NEAR(C->afViParams[0] / (2.0 * nn * (std::pow(P, -1.0 / (2.0 * nn)) - 1.0)), 1.0, 1e-6);
    EXPECT_NEAR(C->afViParams[1] / (nn * (std::pow(P, -1.0 / nn) - 1.0)), 1.0, 1e-6);
    EXPECT_EQ(C->fOsMultiplier, TovixAlgCoreSonarCfarCalcOsMultiplier(C, last.fFalseAlarmRate, last.iOsOrder));
    EXPECT_EQ(C->fTempMultiplier,
              TovixAlgCoreSonarCfarCalcTemporalMultiplier(C, last.fFalseAlarmRate, last.fForgettingFactor));

    // The same pings on one thread, each with the settings it read.
    tTovixAlgCoreSonar* ps2 = make(kSonar);
    ASSERT_NE(ps2, nullptr);
    tTovixAlgCoreSonarDetection* D2 = ps2->psDetection;
    tTovixAlgCoreSonarCfar* C2 = D2->psCfar;
    Ping ping(D2);
    int iMismatches = 0, iFirstMismatch = -1;
    std::vector<bool> typesSeen(6, false);
    for (int n = 0; n < iRun; ++n)
    {
        const Logged& l = pingLog[size_t(n)];
        // Checked before the type is used as an index into typesSeen.
        ASSERT_TRUE(l.s.iType >= 0 && l.s.iType <= 5) << n;
        typesSeen[size_t(l.s.iType)] = true;
        C2->iCfarType = l.s.iType;
        C2->fCfarFalseAlarmRate = l.s.fFalseAlarmRate;
        C2->iNumTrainingsCellsPerWindow = l.s.iTrainingsCellsPerWindow;
        C2->iNumGuardCellsRange = l.s.iGuardCellsRange;
        C2->iNumGuardCellsAzimuth = l.s.iGuardCellsAzimuth;
        C2->fForgettingFactor = l.s.fForgettingFactor;
        C2->fFusionWeight = l.s.fFusionWeight;
        C2->afViParams[2] = l.s.fVariabilityThreshold;
        C2->afViParams[3] = l.s.fMeanRatioThreshold;
        C2->iCfarOsOrder = l.s.iOsOrder;
        C2->iBiFalseAlarmIdx = l.s.iBiFalseAlarmIdx;
        C2->iBiForgettingIdx = l.s.iBiForgettingIdx;
        C2->afViParams[0] = l.a2n;
        C2->afViParams[1] = l.an;
        C2->iCaMultiplierWindow = l.iCaWindow;
        C2->fOsMultiplier = l.aOs;
        C2->fTempMultiplier = l.aTemp;
        C2->iNumLearningPings = l.iLearning;
        // The logged multipliers and learning count have just been put in place; a recalculation
        // request left pending could replace them during the ping.
        C2->bRecalcCaMultipliers = C2->bRecalcOsMultiplier = C2->bRecalcTempMultiplier = C2->bRecalcLearning = 0;
        // Replayed in logged order from a fresh sonar, so whatever the CFAR carries from ping to
        // ping builds up the same way.
        const uint64_t h = ping.run(D2, maps[size_t(n % kMaps)]);
        if (h != l.hash)
        {
            if (iFirstMismatch < 0)
                iFirstMismatch = n;
            ++iMismatches;
        }
        EXPECT_EQ(std::memcmp(&C2->sLastPing, &l.s, sizeof(l.s)), 0) << n;
    }
    EXPECT_EQ(iMismatches, 0) << "of " << iRun << " pings, first at " << iFirstMismatch;
    // All six types must have run, otherwise matching hashes would say nothing about the missing
    // ones.
    EXPECT_EQ(std::count(typesSeen.begin(), typesSeen.end(), true), 6);
}

}  // namespace gui_uwsigpro_sonar_detection_frames_test
