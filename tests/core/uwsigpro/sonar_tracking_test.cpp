// The sonar tracking: 60 pings of three targets (P_D 0.9) with five clutter
// contacts per ping against a float64 numpy model of the same rules
// (tracking_ref.py: list and contact counts exact, weights and states within
// 1e-4 relative over the first 15 pings), directly and through the sonar's detection job with and
// without a pool (the published track copies); the PDA step against its
// closed form; initialisation, extraction and cancellation as a table of
// cases; the stages by their keys; and the mended faults: per-contact gate
// flags, the gate volume from sqrt(det S), the initialisation contacts out
// of the weight product, buffers for 300 contacts, the history bound of
// every append, an emptied store starting again, the newest list updated
// and a lone straight target confirmed at its position; the contacts' time stamps
// from the pings' times, on the sonar's clock through a reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/cca.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

typedef tTovixAlgCoreSonarTrackingContactList tList;
typedef tTovixAlgCoreSonarTrackingContact tContact;
typedef tTovixAlgCoreSonarContactData tData;

const double kRad = 3.14159265358979323846 / 180.0;

// A contact of the ping at Cartesian (x, y) in the horizontal plane.
tData at(double x, double y)
{
    tData c = tData();
    c.fRange = float(std::hypot(x, y));
    c.fAzimuth = float(std::atan2(y, x) / kRad);
    c.fElevation = 90.0f;
    return c;
}

const tList* listAt(const tTovixAlgCoreSonarTracking* ps, int i)
{
    const tList* pl = ps->psTrackList->psFirstContactList;
    while (pl != nullptr && i-- > 0)
        pl = pl->psNext;
    return pl;
}

// "0:[0,1] 1:[0]": lists with their contacts' numbers.
std::string describe(const tTovixAlgCoreSonarTracking* ps)
{
    std::string s;
    for (const tList* pl = ps->psTrackList->psFirstContactList; pl != nullptr; pl = pl->psNext)
    {
        s += (s.empty() ? "" : " ") + std::to_string(pl->iListNumber) + ":[";
        for (const tContact* pc = pl->psFirstContact; pc != nullptr; pc = pc->psNext)
            s += std::to_string(pc->iContactNumber) + (pc->psNext != nullptr ? "," : "");
        s += "]";
    }
    return s;
}

// "0:[0.25,2.07] 1:[0.25]": lists with their contacts' time stamps.
std::string stamps(const tTovixAlgCoreSonarTracking* ps)
{
    std::string s;
    char ac[32];
    for (const tList* pl = ps->psTrackList->psFirstContactList; pl != nullptr; pl = pl->psNext)
    {
        s += (s.empty() ? "" : " ") + std::to_string(pl->iListNumber) + ":[";
        for (const tContact* pc = pl->psFirstContact; pc != nullptr; pc = pc->psNext)
        {
            std::snprintf(ac, sizeof(ac), "%.3f%s", double(pc->fTimeStamp), pc->psNext != nullptr ? "," : "");
            s += ac;
        }
        s += "]";
    }
    return s;
}

// The store as the model writes it: lists, then per list confirmed and
// contacts, per contact number, weight, from-initialisation (-1: not known,
// a published copy) and the state.
void flatten(const tTovixAlgCoreSonarTrackList* psStore, std::vector<double>* pOut)
{
    std::vector<double>& v = *pOut;
    v.push_back(TovixAlgCoreSonarTrackingCountLists(psStore));
    for (const tList* pl = psStore->psFirstContactList; pl != nullptr; pl = pl->psNext)
    {
        v.push_back(pl->bConfirmed);
        v.push_back(TovixAlgCoreSonarTrackingCountContacts(pl));
        for (const tContact* pc = pl->psFirstContact; pc != nullptr; pc = pc->psNext)
        {
            const double x[] = {pc->fPosX, pc->fPosY, pc->fPosZ, pc->fVelX, pc->fVelY,
                                pc->fVelZ, pc->fAccX, pc->fAccY, pc->fAccZ};
            v.push_back(pc->iContactNumber);
            v.push_back(pc->fWeight);
            v.push_back(pc->bFromInitialisation);
            v.insert(v.end(), x, x + 9);
        }
    }
}

void flattenSet(const tTovixAlgCoreSonarDetectionSet* psSet, std::vector<double>* pOut)
{
    std::vector<double>& v = *pOut;
    v.push_back(psSet->iNumTracks);
    for (int i = 0; i < psSet->iNumTracks; ++i)
    {
        const tTovixAlgCoreSonarTrackSnapshotList* pl = &psSet->psTracks[i];
        v.push_back(pl->bConfirmed);
        v.push_back(pl->iNumContacts);
        for (int k = 0; k < pl->iNumContacts; ++k)
        {
            const tTovixAlgCoreSonarTrackSnapshotContact* pc = &psSet->psTrackContacts[pl->iFirstContact + k];
            const double x[] = {pc->fPosX, pc->fPosY, pc->fPosZ, pc->fVelX, pc->fVelY,
                                pc->fVelZ, pc->fAccX, pc->fAccY, pc->fAccZ};
            v.push_back(pc->iContactNumber);
            v.push_back(pc->fWeight);
            v.push_back(-1.0);
            v.insert(v.end(), x, x + 9);
        }
    }
}

// Compares one ping's record from *pPos of the model's values; counts
// exact, the rest within 1e-4 relative (1e-4 absolute below 1).
void compareRecord(const std::vector<double>& got, const std::vector<double>& model, size_t* pPos, int iPing,
                   int* piMismatches)
{
    size_t g = 0, &m = *pPos;
    auto exact = [&](const char* what) {
        if (g >= got.size() || m >= model.size() || got[g] != model[m])
        {
            if ((*piMismatches)++ < 5)
                ADD_FAILURE() << "ping " << iPing << ": " << what << " " << (g < got.size() ? got[g] : -1) << ", model "
                              << (m < model.size() ? model[m] : -1);
            return false;
        }
        ++g;
        ++m;
        return true;
    };
    auto close = [&](const char* what) {
        const double a = got[g], b = model[m];
        if (std::fabs(a - b) > 1e-4 * std::max(1.0, std::fabs(b)) && (*piMismatches)++ < 5)
            ADD_FAILURE() << "ping " << iPing << ": " << what << " " << a << ", model " << b;
        ++g;
        ++m;
    };
    if (!exact("lists"))
        return;
    const int iLists = int(got[0]);
    for (int l = 0; l < iLists; ++l)
    {
        if (!exact("confirmed") || !exact("contacts"))
            return;
        const int iContacts = int(got[g - 1]);
        for (int k = 0; k < iContacts; ++k)
        {
            if (!exact("contact number"))
                return;
            close("weight");
            // -1: a published copy, which does not carry the flag.
            if (got[g] >= 0.0)
            {
                if (!exact("from initialisation"))
                    return;
            }
            else
            {
                ++g;
                ++m;
            }
            for (int i = 0; i < 9; ++i)
                close("state");
        }
    }
}

// Pings over which the float32 tracking equals the float64 model to 1e-4.
// With association weights near 1 the tracks follow their contacts, and
// rounding differences in tracks whose covariance grew over pings without
// contacts pass from ping to ping: the first state 1.7e-4 apart comes at
// ping 16 and the differences double every three pings or so, until a gate
// decides differently (ping 44).  The model's later records are not
// compared; the run goes on to the end.
const int kComparedPings = 15;

struct Scenario
{
    int iPings = 0;
    std::vector<std::vector<tData>> contacts;           // per ping
    std::vector<std::vector<double>> truth;             // per ping, 3 x (x, y, z)
    std::vector<double> expected;                        // the model's records
    std::string printed;
};

class SonarTrackingTest : public CoreRootTest
{
protected:
    tTovixAlgCoreSonarTracking* make(const std::string& text = "")
    {
        if (!text.empty())
            writeConfigFile("sonar.ini", text);
        return TovixAlgCoreSonarTrackingInit(psRoot, psRootProfiler, 64, 44100.0f);
    }
    Scenario scenario()
    {
        Scenario s;
        s.printed = runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/tracking_ref.py"),
                                    m_folder + "tracking_ref.py", m_folder);
        const std::vector<double> in = readRawValues<double>(m_folder + "contacts.bin");
        EXPECT_FALSE(in.empty()) << s.printed;
        if (in.empty())
            return s;
        size_t k = 0;
        s.iPings = int(in[k++]);
        for (int p = 0; p < s.iPings; ++p)
        {
            const int n = int(in[k++]);
            s.truth.emplace_back(in.begin() + long(k), in.begin() + long(k + 9));
            k += 9;
            std::vector<tData> ping;
            for (int j = 0; j < n; ++j, k += 3)
            {
                tData c = tData();
                c.fRange = float(in[k]);
                c.fAzimuth = float(in[k + 1]);
                c.fElevation = float(in[k + 2]);
                ping.push_back(c);
            }
            s.contacts.push_back(ping);
        }
        s.expected = readRawValues<double>(m_folder + "expected.bin");
        return s;
    }
};

// Root-mean-square distance of each target to the nearest track whose
// newest contact came from the updating.
struct Rmse
{
    double dSum = 0.0;
    int iCount = 0;
    void add(const tTovixAlgCoreSonarTrackList* psStore, const std::vector<double>& truth)
    {
        for (int t = 0; t < 3; ++t)
        {
            double dBest = -1.0;
            for (const tList* pl = psStore->psFirstContactList; pl != nullptr; pl = pl->psNext)
            {
                const tContact* pc = pl->psLastContact;
                if (pc == nullptr || pc->bFromInitialisation)
                    continue;
                const double d = std::hypot(pc->fPosX - truth[size_t(3 * t)], pc->fPosY - truth[size_t(3 * t + 1)]);
                if (dBest < 0.0 || d < dBest)
                    dBest = d;
            }
            if (dBest >= 0.0)
            {
                dSum += dBest * dBest;
                ++iCount;
            }
        }
    }
    double value() const { return std::sqrt(dSum / (iCount > 0 ? iCount : 1)); }
};

TEST_F(SonarTrackingTest, SixtyPingsOfThreeTargetsEqualTheNumpyModel)
{
    const Scenario s = scenario();
    ASSERT_EQ(s.iPings, 60);
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    size_t pos = 0;
    int iMismatches = 0, iMaxLists = 0;
    Rmse rmse;
    for (int p = 0; p < s.iPings && iMismatches == 0; ++p)
    {
        std::vector<tData> ping = s.contacts[size_t(p)];
        TovixAlgCoreSonarTrackingProcess(ps, ping.data(), int(ping.size()));
        std::vector<double> got;
        flatten(ps->psTrackList, &got);
        if (p < kComparedPings)
            compareRecord(got, s.expected, &pos, p, &iMismatches);
        rmse.add(ps->psTrackList, s.truth[size_t(p)]);
        iMaxLists = std::max(iMaxLists, int(got[0]));
    }
    EXPECT_EQ(iMismatches, 0);
    EXPECT_GT(pos, 0u);
    EXPECT_LT(pos, s.expected.size());
    std::printf("tracking: %d pings, up to %d lists; position RMSE %.3f m (model: %s)\n", s.iPings, iMaxLists,
                rmse.value(), s.printed.c_str());
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

// The same pings through the sonar's detection job (the test's detection
// step hands each ping's contacts over), without and with a pool: every
// published set carries the model's store.
struct Feeder
{
    const Scenario* psScenario = nullptr;
    static void stage(void* pv, tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarJobParams* psParams, T_FLOAT***)
    {
        const Feeder* self = static_cast<const Feeder*>(pv);
        const std::vector<tData>& ping = self->psScenario->contacts[size_t(psParams->iPingNumber - 1)];
        for (size_t j = 0; j < ping.size(); ++j)
            ps->psContactData[j] = ping[j];
        ps->iNumContacts = int(ping.size());
    }
};

TEST_F(SonarTrackingTest, TheDetectionJobPublishesTheModelsStoreWithAndWithoutAPool)
{
    const Scenario s = scenario();
    ASSERT_EQ(s.iPings, 60);
    writeConfigFile("sonar.ini",
                    "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\nEnableTracking = true\n"
                    "ActivateTracking = true\nEnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                    "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = false\n"
                    "EnableCca = false\n");
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "no pool");
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psTracking, nullptr);
        Feeder feeder;
        feeder.psScenario = &s;
        TovixAlgCoreSonarSetDetectionStage(ps, Feeder::stage, &feeder);
        TestRows<float> in(2, 64, 0.0f), out(2, 64);
        size_t pos = 0;
        int iMismatches = 0;
        for (int p = 0; p < kComparedPings && iMismatches == 0; ++p)
        {
            for (int f = 0; f < ps->iFramesBetweenPings; ++f)
                TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
            TovixAlgCoreSonarWaitForDetection(ps);
            const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
            ASSERT_NE(psSet, nullptr);
            EXPECT_EQ(psSet->iPingNumber, p + 1);
            std::vector<double> got;
            flattenSet(psSet, &got);
            TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
            compareRecord(got, s.expected, &pos, p, &iMismatches);
        }
        EXPECT_EQ(iMismatches, 0);
        EXPECT_EQ(ps->iDroppedPings, 0);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

// One PDA step of list 0 against the closed form in double precision:
// prediction from (100, 0, 0) at rest with P = I, two contacts in the gate,
// one outside (list 1, at the origin, sees none of them).  The likelihood
// ratio of a contact against clutter: P_D N(nu; 0, S) V / m, m = 2 contacts
// in the gate of volume V.
TEST_F(SonarTrackingTest, PdaStepEqualsTheClosedForm)
{
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    tContact* pc = TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, 0);
    pc->fPosX = 100.0f;
    for (int i = 0; i < 9; ++i)
        pc->ppfStateCovariance[i][i] = 1.0f;
    TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, 1);
    std::vector<tData> ping = {at(101.0, 0.5), at(300.0, 0.0), at(99.0, -1.0)};
    TovixAlgCoreSonarTrackingBeginPing(ps, ping.data(), 3);
    TovixAlgCoreSonarTrackUpdatingProcess(ps, ping.data(), 3);

    // Closed form: one axis of the constant-acceleration model with T = 1.
    double A[3][3] = {{1, 1, 0.5}, {0, 1, 1}, {0, 0, 1}}, g[3] = {0.5, 1, 1}, P1[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
        {
            double s = 0;
            for (int j = 0; j < 3; ++j)
                s += A[i][j] * A[k][j];
            P1[i][k] = s + g[i] * g[k];  // A I A^T + Q
        }
    const double S = P1[0][0] + 1.0;  // the same on every axis: S = diag(s, s, s)
    const double kPi = 3.14159265358979323846;
    const double V = 4.0 * kPi / 3.0 * std::pow(11.34, 1.5) * std::sqrt(S * S * S);
    const double z[2][2] = {{101.0, 0.5}, {99.0, -1.0}};
    double L[2], sumL = 0;
    for (int j = 0; j < 2; ++j)
    {
        const double d2 = ((z[j][0] - 100.0) * (z[j][0] - 100.0) + z[j][1] * z[j][1]) / S;
        L[j] = 0.99 * std::exp(-d2 / 2) / std::sqrt(std::pow(2.0 * kPi, 3.0) * S * S * S) * V / 2.0;
        sumL += L[j];
    }
    double B = 0, nu[2] = {0, 0}, Psi[2][2] = {{0, 0}, {0, 0}};
    for (int j = 0; j < 2; ++j)
    {
        const double b = L[j] / (sumL + 1 - 0.99 * 0.99), v[2] = {z[j][0] - 100.0, z[j][1]};
        B += b;
        for (int r = 0; r < 2; ++r)
        {
            nu[r] += b * v[r];
            for (int c = 0; c < 2; ++c)
                Psi[r][c] += b * v[r] * v[c];
        }
    }
    const tContact* pn = listAt(ps, 0)->psLastContact;
    ASSERT_EQ(pn->iContactNumber, 1);
    EXPECT_NEAR(pn->fWeight, B, 1e-6);
    // K on one axis: (P1[0][0], P1[1][0], P1[2][0]) / S.
    const double K[3] = {P1[0][0] / S, P1[1][0] / S, P1[2][0] / S};
    EXPECT_NEAR(pn->fPosX, 100.0 + K[0] * nu[0], 1e-4);
    EXPECT_NEAR(pn->fPosY, K[0] * nu[1], 1e-5);
    EXPECT_NEAR(pn->fVelX, K[1] * nu[0], 1e-5);
    EXPECT_NEAR(pn->fAccY, K[2] * nu[1], 1e-5);
    // P = P1 - B K S K^T + K (Psi - nu nu^T) K^T, per axis pair.
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                {
                    const double spread = Psi[a][b] - nu[a] * nu[b];
                    const double want = (a == b ? P1[i][k] - B * K[i] * S * K[k] : 0.0) + K[i] * spread * K[k];
                    EXPECT_NEAR(pn->ppfStateCovariance[3 * i + a][3 * k + b], want, 1e-4 * std::max(1.0, std::fabs(want)))
                        << i << " " << k << " " << a << " " << b;
                }
    EXPECT_EQ(ping[0].iTrackNumber, 0);  // list 0
    EXPECT_EQ(ps->piGateOwner[0], 0);
    EXPECT_EQ(ps->piGateOwner[1], -1);  // 200 m away
    EXPECT_EQ(ps->piGateOwner[2], 0);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

// A lone target moving straight at constant speed, seen once a ping through
// the detector's outputs: each ping one detected cell at the target's range
// cell and beam, turned into the ping's contact by the contact generation
// (range = cell x 0.5 x 1 m, azimuth = beam x 2 degrees - 60, as the example
// sonar's fan), handed straight to the tracking; pings 1 s apart, the
// tracking's time step.  The target opens one track and keeps it: confirmed
// at its first hit (the second ping: the product of its association
// weights above 0.75) and through a full history (30 pings), every ping's
// contact taken by its gate with a weight of 0.95 or more.  Its position
// follows the truth: the detections are quantised to 0.25 m in range and 1
// degree in bearing (up to 2.3 m across at 130 m), so every estimate from
// the third ping on lies within 3.5 m and their RMS from the sixth on within
// 1.5 m (a float64 run of the same filter on these scenes: 2.8 m and 1.2 m
// at most).  Built as the tracking stood before, the lone track was never
// updated (the newest list was left out) and its weights were 1e-2 and
// below (the likelihood divided by the gate volume in cubic metres).
TEST_F(SonarTrackingTest, StraightTargetFromTheDetectorIsConfirmedAtItsPosition)
{
    struct Scene
    {
        const char* pcName;
        double x0, y0, vx, vy;  // m, m/s
    };
    const Scene scenes[] = {
        {"crossing at 130 m", 120.0, 40.0, -1.5, 2.0},
        {"crossing at 85 m, faster", 80.0, -30.0, 3.0, 1.0},
        {"closing radially", 150.0, 0.0, -4.0, 0.0},
        {"standing at 283 m, 22 degrees (the example's target)", 262.4, 106.0, 0.0, 0.0},
    };
    const int kBeams = 61, kCells = 700, kPings = 30;
    const double kRes = 2.0, kFan = 120.0, kHalfCell = 0.5;
    for (const Scene& sc : scenes)
    {
        SCOPED_TRACE(sc.pcName);
        tTovixAlgCoreSonarTracking* ps = make();
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonarCca* psCca = TovixAlgCoreSonarCcaInit(psRoot, psRootProfiler, 64, 44100.0f, 0.7f, 300,
                                                                kCells, kBeams, float(kFan), float(kRes), 3, 0, 1.0f);
        ASSERT_NE(psCca, nullptr);
        std::vector<T_BOOL> det(size_t(kBeams * kCells), 0);
        std::vector<T_FLOAT> amp(size_t(kBeams * kCells), 0.0f);
        std::vector<T_BOOL*> detRows(static_cast<size_t>(kBeams));
        std::vector<T_FLOAT*> ampRows(static_cast<size_t>(kCells));
        for (int b = 0; b < kBeams; ++b)
            detRows[size_t(b)] = &det[size_t(b * kCells)];
        for (int c = 0; c < kCells; ++c)
            ampRows[size_t(c)] = &amp[size_t(c * kBeams)];
        std::vector<T_FLOAT> regions(size_t(kBeams * kCells / 4 * TOVIX_SONAR_CCA_REGION_FLOATS));
        std::vector<tData> contacts(300);
        double dSquares = 0.0;
        int iSquares = 0;
        for (int p = 0; p < kPings; ++p)
        {
            const double x = sc.x0 + sc.vx * p, y = sc.y0 + sc.vy * p;
            const int iCell = int(std::lround(std::hypot(x, y) / kHalfCell));
            const int iBeam = int(std::lround((std::atan2(y, x) / kRad + 0.5 * kFan) / kRes));
            ASSERT_TRUE(iCell >= 0 && iCell < kCells && iBeam >= 0 && iBeam < kBeams) << p;
            std::fill(det.begin(), det.end(), T_BOOL(0));
            det[size_t(iBeam * kCells + iCell)] = 1;
            amp[size_t(iCell * kBeams + iBeam)] = 10.0f;
            int iNum = 0, iSim = 0;
            T_FLOAT fReserved = 0.0f;
            TovixAlgCoreSonarCcaProcess(psCca, 7, contacts.data(), ampRows.data(), detRows.data(), &iNum,
                                        regions.data(), &iSim, &fReserved);
            ASSERT_EQ(iNum, 1) << p;
            TovixAlgCoreSonarTrackingProcess(ps, contacts.data(), iNum);

            ASSERT_EQ(TovixAlgCoreSonarTrackingCountLists(ps->psTrackList), 1) << "ping " << p << ": " << describe(ps);
            const tList* pl = listAt(ps, 0);
            const tContact* pc = pl->psLastContact;
            ASSERT_NE(pc, nullptr);
            if (p == 0)
            {
                EXPECT_EQ(pc->bFromInitialisation, 1);
                EXPECT_EQ(pl->bConfirmed, 0);
                continue;
            }
            EXPECT_EQ(ps->piGateOwner[0], 0) << p;
            EXPECT_EQ(pc->bFromInitialisation, 0) << p;
            EXPECT_GE(pc->fWeight, 0.95f) << p;
            EXPECT_EQ(pl->bConfirmed, 1) << p << " product " << TovixAlgCoreSonarTrackingWeightProduct(pl);
            const double dError = std::hypot(pc->fPosX - x, pc->fPosY - y);
            if (p >= 2)
            {
                EXPECT_LE(dError, 3.5) << p;
            }
            if (p >= 5)
            {
                dSquares += dError * dError;
                ++iSquares;
            }
        }
        EXPECT_LE(std::sqrt(dSquares / iSquares), 1.5);
        EXPECT_EQ(TovixAlgCoreSonarTrackingCountContacts(listAt(ps, 0)), 21);  // the history bound
        EXPECT_EQ(TovixAlgCoreSonarCcaFree(psCca), 0);
        EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    }
}

// The gate volume is c_n gamma^(3/2) sqrt(det S): with S = diag(4, 1, 1)
// (a track whose x variance is larger) sqrt(det S) = 2, not the 4.24 of the
// Frobenius norm; the weight of a contact at the prediction shows it (the
// clutter density 1 / V against the Gaussian's 1 / sqrt((2 pi)^3 det S)).
TEST_F(SonarTrackingTest, GateVolumeFromTheDeterminant)
{
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    tContact* pc = TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, 0);
    pc->fPosX = 50.0f;
    pc->fPosY = 20.0f;
    TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, 1);
    // P = 0: S = Q's position block + R = diag(1.25, 1.25, 1.25).  Make the
    // x variance 2.75 more: S = diag(4, 1.25, 1.25) after the prediction.
    pc->ppfStateCovariance[0][0] = 2.75f;
    std::vector<tData> ping = {at(50.0, 20.0)};
    TovixAlgCoreSonarTrackingBeginPing(ps, ping.data(), 1);
    TovixAlgCoreSonarTrackUpdatingProcess(ps, ping.data(), 1);
    const double kPi = 3.14159265358979323846, det = 4.0 * 1.25 * 1.25;
    const double V = 4.0 * kPi / 3.0 * std::pow(11.34, 1.5) * std::sqrt(det);
    const double L = 0.99 / std::sqrt(std::pow(2.0 * kPi, 3.0) * det) * V;
    EXPECT_NEAR(listAt(ps, 0)->psLastContact->fWeight, L / (L + 1 - 0.99 * 0.99), 1e-6);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

// Gating: a contact taken by a list is offered to no later list and opens
// no track, also when list 0 took it (its iTrackNumber stays 0); a contact
// taken by list 2 carries 2; a ping whose contacts lie outside every gate
// still appends the pure prediction; the 300th contact of a ping is gated.
TEST_F(SonarTrackingTest, GateFlagsPurePredictionAndThreeHundredContacts)
{
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    const double xs[] = {100.0, 200.0, 300.0, 400.0};
    for (int l = 0; l < 4; ++l)
    {
        tContact* pc = TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, l);
        pc->fPosX = float(xs[l]);
        for (int i = 0; i < 9; ++i)
            pc->ppfStateCovariance[i][i] = 1.0f;
    }
    // 300 contacts far away, then the ones near lists 0 and 2 at the end.
    std::vector<tData> ping(300, at(-400.0, -400.0));
    ping[298] = at(100.5, 0.0);
    ping[299] = at(300.5, 0.0);
    TovixAlgCoreSonarTrackingProcess(ps, ping.data(), 300);
    EXPECT_EQ(ps->piGateOwner[298], 0);
    EXPECT_EQ(ping[298].iTrackNumber, 0);
    EXPECT_EQ(ps->piGateOwner[299], 2);
    EXPECT_EQ(ping[299].iTrackNumber, 2);
    // List 1 saw no contact: the pure prediction.
    const tContact* pp = listAt(ps, 1)->psLastContact;
    EXPECT_EQ(pp->fWeight, 0.0f);
    EXPECT_EQ(pp->fPosX, 200.0f);
    EXPECT_NEAR(pp->ppfStateCovariance[0][0], 1 + 1 + 0.25 + 0.25, 1e-5);  // A I A^T + Q
    // Contacts taken by list 0 open no track: only the 298 far ones do
    // (the first into list 0, pairs into new lists: 149 lists more).
    EXPECT_EQ(TovixAlgCoreSonarTrackingCountLists(ps->psTrackList), 4 + 149);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

// Initialisation, extraction and cancellation as a table of cases: each
// case builds a store (lists of contacts with weights, "i" for an
// initialisation contact), runs one stage and checks the store.
TEST_F(SonarTrackingTest, TrackManagementTable)
{
    struct ContactSpec
    {
        float fWeight;
        bool bInit;
    };
    struct Case
    {
        const char* name;
        std::vector<std::vector<ContactSpec>> lists;
        int iFirstNumber;  // number of each list's first contact
        char cStage;       // 'i' initialisation (5 free contacts), 'e' extraction, 'c' cancellation
        int iConfirmedBefore;
        std::string store;        // after
        std::vector<int> confirmed;  // after, per list
    };
    const Case cases[] = {
        {"five free contacts on list 0 alone", {{}}, 0, 'i', 0, "0:[0] 1:[0,1] 2:[0,1]", {0, 0, 0}},
        // The store's last list becomes tentative at every append, also
        // when the contact went to list 0.
        {"five free contacts on two lists", {{{0.9f, false}}, {{0.9f, false}}}, 0, 'i', 1,
         "0:[0,1] 1:[0] 2:[0,1] 3:[0,1]", {1, 0, 0, 0}},
        {"product 0.81 confirms", {{{0.9f, false}, {0.9f, false}}}, 0, 'e', 0, "0:[0,1]", {1}},
        {"product 0.6 makes tentative", {{{0.6f, false}}}, 0, 'e', 1, "0:[0]", {0}},
        {"product exactly 0.75 leaves it", {{{0.75f, false}}, {{0.75f, false}}}, 0, 'e', 1, "0:[0] 1:[0]", {1, 1}},
        {"product 0.4 leaves it", {{{0.4f, false}}}, 0, 'e', 1, "0:[0]", {1}},
        {"initialisation contacts left out of the product", {{{0.0f, true}, {0.0f, true}, {0.9f, false}}}, 0, 'e', 0,
         "0:[0,1,2]", {1}},
        {"only initialisation contacts: product 0", {{{0.0f, true}, {0.0f, true}}}, 0, 'e', 1, "0:[0,1]", {1}},
        {"no contacts: product 1", {{}}, 0, 'e', 0, "0:[]", {1}},
        {"weak list at number 20 cancelled, the rest renumbered",
         {{{0.9f, false}}, {{0.1f, false}}, {{0.9f, false}}}, 20, 'c', 0, "0:[20] 1:[20]", {0, 0}},
        {"strong list at number 20 kept", {{{0.9f, false}}}, 20, 'c', 0, "0:[20]", {0}},
        {"weak list at number 21 kept", {{{0.1f, false}}}, 21, 'c', 0, "0:[21]", {0}},
        {"initialisation contacts only at number 20 cancelled", {{{0.0f, true}}}, 20, 'c', 0, "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreSonarTracking* ps = make();
        ASSERT_NE(ps, nullptr);
        for (size_t l = 0; l < c.lists.size(); ++l)
        {
            for (size_t k = 0; k < c.lists[l].size(); ++k)
            {
                tContact* pc = TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, int(l));
                pc->fWeight = c.lists[l][k].fWeight;
                pc->bFromInitialisation = c.lists[l][k].bInit ? 1 : 0;
                pc->iContactNumber = c.iFirstNumber + int(k);
            }
            if (l > 0 && c.lists[l].empty())
                FAIL() << "only list 0 may be empty";
        }
        for (tList* pl = ps->psTrackList->psFirstContactList; pl != nullptr; pl = pl->psNext)
            pl->bConfirmed = T_BOOL(c.iConfirmedBefore);
        std::vector<tData> ping(5, at(10.0, 10.0));
        for (int j = 0; j < 5; ++j)
            ping[size_t(j)] = at(10.0 + 50.0 * j, 0.0);
        TovixAlgCoreSonarTrackingBeginPing(ps, ping.data(), 5);
        if (c.cStage == 'i')
            TovixAlgCoreSonarTrackInitialisationProcess(ps, ping.data(), 5);
        else if (c.cStage == 'e')
            TovixAlgCoreSonarTrackExtractionProcess(ps);
        else
            TovixAlgCoreSonarTrackCancellationProcess(ps);
        EXPECT_EQ(describe(ps), c.store);
        std::vector<int> confirmed;
        for (const tList* pl = ps->psTrackList->psFirstContactList; pl != nullptr; pl = pl->psNext)
            confirmed.push_back(pl->bConfirmed);
        EXPECT_EQ(confirmed, c.confirmed);
        if (c.cStage == 'i')
        {
            // The new contacts: the free contact's position, weight 0,
            // covariance T I, marked as initialisation contacts.
            const tContact* pn = ps->psTrackList->psLastContactList->psLastContact;
            EXPECT_NEAR(pn->fPosX, 210.0, 1e-3);
            EXPECT_EQ(pn->fWeight, 0.0f);
            EXPECT_EQ(pn->ppfStateCovariance[4][4], 1.0f);
            EXPECT_EQ(pn->ppfStateCovariance[4][3], 0.0f);
            EXPECT_EQ(pn->bFromInitialisation, 1);
        }
        EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    }
}

// A whole ping's management after the cancellation emptied the store: the
// next free contacts open list 0 again; and every append keeps a list's
// history at 21 contacts (list 0, which gets the first free contact of
// every ping besides its update, too).
TEST_F(SonarTrackingTest, EmptiedStoreStartsAgainAndHistoriesStayBounded)
{
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreSonarTrackingDeleteContactList(ps->psTrackList, ps->psMemManagement, 0), 0);
    std::vector<tData> ping = {at(100.0, 0.0), at(200.0, 0.0), at(300.0, 0.0)};
    TovixAlgCoreSonarTrackingProcess(ps, ping.data(), 3);
    EXPECT_EQ(describe(ps), "0:[0,1] 1:[0]");
    for (int p = 0; p < 40; ++p)
    {
        std::vector<tData> far = {at(-300.0, 100.0 + p), at(-300.0, -100.0 - p), at(0.0, 400.0 + p)};
        TovixAlgCoreSonarTrackingProcess(ps, far.data(), 3);
        for (const tList* pl = ps->psTrackList->psFirstContactList; pl != nullptr; pl = pl->psNext)
            ASSERT_LE(TovixAlgCoreSonarTrackingCountContacts(pl), 21) << p << " " << describe(ps);
    }
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

// The stages by their keys: without "sonar.ini" every stage is made and
// active; an "Activate..." key false leaves its stage made but inactive;
// an "Enable..." key false does not make it.  A reset keeps the tracks.
TEST_F(SonarTrackingTest, StagesFollowTheirKeysAndResetKeepsTracks)
{
    {
        MessageCapture messages;
        tTovixAlgCoreSonarTracking* ps = make();
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psTrackUpdating, nullptr);
        EXPECT_EQ(ps->psTrackUpdating->bActive, 1);
        EXPECT_EQ(ps->psTrackExtraction->bActive, 1);
        EXPECT_EQ(ps->psTrackInitialisation->bActive, 1);
        EXPECT_EQ(ps->psTrackCancellation->bActive, 1);
        EXPECT_EQ(ps->psTrackSimulation->bActive, 1);
        EXPECT_EQ(ps->psTrackUpdating->psGating->bActive, 1);
        EXPECT_NEAR(ps->fGateThreshold, 11.34f, 1e-6);
        EXPECT_NEAR(ps->fUnitVolume, 4.18879f, 1e-5);
        EXPECT_EQ(ps->iContactCapacity, 300);
        EXPECT_TRUE(messages.contains("Track cancellation module initialization successful.", 0));
        EXPECT_TRUE(messages.contains("Kalman filter initialization for tracking successful.", 0));
        std::vector<tData> ping = {at(100.0, 0.0), at(200.0, 0.0), at(300.0, 0.0)};
        TovixAlgCoreSonarTrackingProcess(ps, ping.data(), 3);
        const std::string before = describe(ps);
        EXPECT_EQ(TovixAlgCoreSonarTrackingReset(ps), 0);
        EXPECT_EQ(describe(ps), before);
        EXPECT_EQ(ps->piGateOwner[0], -1);
        EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    }
    {
        tTovixAlgCoreSonarTracking* ps = make("ActivateTrackCancellation = false\nEnableTrackSimulation = false\n"
                                              "EnablePDAF-AlgorithmTracking = true\n");
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psTrackCancellation, nullptr);
        EXPECT_EQ(ps->psTrackCancellation->bActive, 0);
        EXPECT_EQ(ps->psTrackSimulation, nullptr);
        EXPECT_EQ(ps->bEnablePdafTracking, 1);
        // An inactive cancellation keeps a weak list whose history is full.
        tContact* pc = TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, 0);
        // The updating appends number 19 (the pure prediction: the contact
        // lies far outside the gate), the initialisation number 20.
        pc->iContactNumber = 18;
        std::vector<tData> ping = {at(100.0, 0.0)};
        TovixAlgCoreSonarTrackingProcess(ps, ping.data(), 1);
        EXPECT_EQ(describe(ps), "0:[18,19,20]");
        EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    }
    {
        tTovixAlgCoreSonarTracking* ps = make("EnableTrackCancellation = false\n");
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psTrackCancellation, nullptr);
        EXPECT_NE(ps->psTrackExtraction, nullptr);
        EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    }
}

// Every key of the table read back from a written file: each key gets the
// value opposite to its default.
TEST_F(SonarTrackingTest, EveryKeyOfTheTableIsRead)
{
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreSonarTrackingParamTable();
    std::string text;
    for (int i = 0; i < psTable->iNumParams; ++i)
        text += std::string(psTable->psParams[i].pcKey) + " = " + (psTable->psParams[i].dDefault != 0.0 ? "false" : "true") + "\n";
    // The stages must exist to carry their active flags: keep the enables on.
    tTovixAlgCoreSonarTracking* psDefaults = make();
    ASSERT_NE(psDefaults, nullptr);
    tTovixAlgCoreSonarTracking* ps = make(text);
    ASSERT_NE(ps, nullptr);
    for (int i = 0; i < psTable->iNumParams; ++i)
    {
        const tTovixAlgCoreParam* pp = &psTable->psParams[i];
        const T_BOOL* pbGot = static_cast<const T_BOOL*>(TovixAlgCoreParamElementConst(pp, ps, 0, 0));
        EXPECT_EQ(*pbGot, pp->dDefault != 0.0 ? 0 : 1) << pp->pcKey;
    }
    EXPECT_EQ(ps->psTrackUpdating, nullptr);
    EXPECT_EQ(ps->psTrackSimulation, nullptr);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(psDefaults), 0);
}

}  // namespace

namespace
{

int g_iSimulationRequests = 0;
void countRequests(const char* pcText)
{
    if (std::strstr(pcText, "Track simulation") != nullptr)
        ++g_iSimulationRequests;
}

// Simulated tracks against the closed form of their path laws: nothing
// before the tab stored laws; then each stored law moves its track over the
// travel time (|start| / c at the first contact, |previous position| / c +
// the previous time stamp after it), with the simulation's own generators'
// next draws as noise (the shared generators' draws from the same states), azimuth
// atan2(y, x), time stamps 1.82 s apart; a track count beyond the stored
// laws stops at the chain's end; a GUI request every ping.
TEST_F(SonarTrackingTest, SimulatedTracksFollowTheirPathLaws)
{
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarTrackSimulation* psSim = ps->psTrackSimulation;
    ASSERT_NE(psSim, nullptr);
    int iLaws = 0;
    for (const tTovixAlgCoreSonarTrackSimulationPathLaw* pl = psSim->psPathLaws; pl != nullptr; pl = pl->psNext)
        ++iLaws;
    EXPECT_EQ(iLaws, 10);
    // The generators go back to where they were (other tests may follow in
    // this process).
    const uint32_t uGaussian = TovixPalGetRandomGaussianState(), uUniform = TovixPalGetRandomUniformState();
    g_iSimulationRequests = 0;
    TovixAlgCoreSetGuiRequestReceiver(&countRequests);
    TovixAlgCoreSonarTrackingProcess(ps, nullptr, 0);
    EXPECT_EQ(describe(ps), "0:[]");  // no laws stored yet
    EXPECT_EQ(g_iSimulationRequests, 1);

    tTovixAlgCoreSonarTrackSimulationPathLaw laws[2] = {};
    laws[0].fStartPosX = 100.0f;
    laws[0].fStartPosY = 200.0f;
    laws[0].fStartVelX = 1.0f;
    laws[0].fStartVelY = -2.0f;
    laws[0].fAccX = 0.1f;
    laws[0].fAccZ = 0.05f;
    laws[1].fStartPosX = -50.0f;
    laws[1].fStartPosY = 30.0f;
    laws[1].fStartPosZ = 10.0f;
    laws[1].fAccY = 0.2f;
    ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, 0, &laws[0]));
    ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, 1, &laws[1]));
    EXPECT_FALSE(TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, 10, &laws[0]));
    TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, 12);  // more than stored
    TovixAlgCoreFieldStore(&psSim->bPathLawsSet, 1);

    double prev[2][4] = {};  // previous position and time stamp per track
    for (int p = 0; p < 3; ++p)
    {
        SCOPED_TRACE(p);
        TovixPalSetRandomGaussianState(1234u + uint32_t(p));
        TovixPalSetRandomUniformState(777u + uint32_t(p));
        double g[6], u[2];
        for (int i = 0; i < 2; ++i)
        {
            for (int k = 0; k < 3; ++k)
                g[3 * i + k] = TovixPalGetRandomGaussian();
        }
        for (int i = 0; i < 2; ++i)
            u[i] = TovixPalGetRandomUniform();
        // The simulation's own generators from the same states: the same
        // sequences as the shared ones.  The draws interleave per track
        // (three normal, one uniform): the two generators are separate, so
        // the order between them is free.
        TovixPalRandomStateSeed(&psSim->sRandom, 777u + uint32_t(p), 1234u + uint32_t(p));
        TovixAlgCoreSonarTrackingProcess(ps, nullptr, 0);
        EXPECT_EQ(psSim->iPingTracks, 2);
        for (int i = 0; i < 2; ++i)
        {
            const tTovixAlgCoreSonarTrackSimulationPathLaw& L = laws[i];
            const double p0[3] = {L.fStartPosX, L.fStartPosY, L.fStartPosZ};
            const double v0[3] = {L.fStartVelX, L.fStartVelY, L.fStartVelZ};
            const double a0[3] = {L.fAccX, L.fAccY, L.fAccZ};
            const double t = p == 0 ? std::sqrt(p0[0] * p0[0] + p0[1] * p0[1] + p0[2] * p0[2]) / 1500.0
                                    : std::sqrt(prev[i][0] * prev[i][0] + prev[i][1] * prev[i][1] +
                                                prev[i][2] * prev[i][2]) / 1500.0 + prev[i][3];
            const tContact* pc = listAt(ps, i)->psLastContact;
            ASSERT_NE(pc, nullptr);
            EXPECT_EQ(pc->iContactNumber, p);
            EXPECT_NEAR(pc->fTravelTime, t, 1e-5);
            EXPECT_NEAR(pc->fTimeStamp, 1.82 * (p + 1), 1e-5);
            const double want[3] = {p0[0] + v0[0] * t + a0[0] * t * t / 2 + g[3 * i],
                                    p0[1] + v0[1] * t + a0[1] * t * t / 2 + g[3 * i + 1],
                                    p0[2] + v0[2] * t + a0[2] * t * t / 2 + g[3 * i + 2]};
            EXPECT_NEAR(pc->fPosX, want[0], 1e-4);
            EXPECT_NEAR(pc->fPosY, want[1], 1e-4);
            EXPECT_NEAR(pc->fPosZ, want[2], 1e-4);
            const double r = std::sqrt(want[0] * want[0] + want[1] * want[1] + want[2] * want[2]);
            EXPECT_NEAR(pc->fRange, r, 1e-4);
            EXPECT_NEAR(pc->fAzimuth, std::atan2(want[1], want[0]) / kRad, 1e-4);
            EXPECT_NEAR(pc->fElevation, std::acos(want[2] / r) / kRad, 1e-4);
            EXPECT_NEAR(pc->fVelX, v0[0] + a0[0] * t, 1e-5);
            EXPECT_NEAR(pc->fVelY, v0[1] + a0[1] * t, 1e-5);
            EXPECT_NEAR(pc->fVelZ, v0[2] + a0[2] * t, 1e-5);
            EXPECT_EQ(pc->fAccZ, float(a0[2]));
            EXPECT_NEAR(pc->fWeight, u[i], 1e-7);
            EXPECT_EQ(pc->ppfStateCovariance[0][0], 0.0f);
            prev[i][0] = pc->fPosX;
            prev[i][1] = pc->fPosY;
            prev[i][2] = pc->fPosZ;
            prev[i][3] = pc->fTimeStamp;
        }
    }
    // Law 0 lies at 63 degrees from the x axis (atan2(y, x)), not at 27.
    EXPECT_NEAR(listAt(ps, 0)->psFirstContact->fAzimuth, 63.4, 0.5);
    EXPECT_EQ(g_iSimulationRequests, 4);
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
    TovixPalSetRandomGaussianState(uGaussian);
    TovixPalSetRandomUniformState(uUniform);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

}  // namespace

namespace
{

// The sonar's switches of its tracking: "EnableTracking" false makes no
// tracking and no track copies; "ActivateTracking" false makes it but the
// job leaves the store alone until the flag is set again (a GUI write,
// read at the next submission).
TEST_F(SonarTrackingTest, SonarSwitchesItsTracking)
{
    Scenario s;
    s.iPings = 3;
    s.contacts.assign(3, std::vector<tData>{at(100.0, 0.0), at(200.0, 0.0), at(300.0, 0.0)});
    const std::string base = "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\n"
                             "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                             "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = false\n"
                             "EnableCca = false\n";
    struct Case
    {
        const char* name;
        const char* text;
        bool bMade;
        bool bActive;
    };
    const Case cases[] = {
        {"enabled and active", "EnableTracking = true\n", true, true},
        {"inactive", "EnableTracking = true\nActivateTracking = false\n", true, false},
        {"disabled", "EnableTracking = false\n", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeConfigFile("sonar.ini", base + c.text);
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psTracking != nullptr, c.bMade);
        EXPECT_EQ(ps->bTrackingActive != 0, c.bActive);
        Feeder feeder;
        feeder.psScenario = &s;
        TovixAlgCoreSonarSetDetectionStage(ps, Feeder::stage, &feeder);
        auto ping = [ps] {
            ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
            TovixAlgCoreSonarSubmitDetectionJob(ps);
            TovixAlgCoreSonarWaitForDetection(ps);
        };
        ping();
        const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
        ASSERT_NE(psSet, nullptr);
        EXPECT_EQ(psSet->psTracks != nullptr, c.bMade);
        EXPECT_EQ(psSet->iNumTracks, c.bActive ? 2 : (c.bMade ? 1 : 0));  // "0:[0,1] 1:[0]" or the empty list 0
        TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
        if (c.bMade && !c.bActive)
        {
            TovixAlgCoreFieldStore(&ps->bTrackingActive, 1);
            ping();
            EXPECT_EQ(TovixAlgCoreSonarTrackingCountLists(ps->psTracking->psTrackList), 2);
        }
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
}

// "No track list or contacts available." is said when the contacts stop
// coming, once, not for every quiet ping nor before any contact came.
TEST_F(SonarTrackingTest, QuietPingsAreSaidOnce)
{
    MessageCapture messages;
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreSonarTrackingProcess(ps, nullptr, 0);
    EXPECT_EQ(messages.count("No track list or contacts available."), 0);
    std::vector<tData> ping = {at(100.0, 0.0)};
    TovixAlgCoreSonarTrackingProcess(ps, ping.data(), 1);
    for (int p = 0; p < 5; ++p)
        TovixAlgCoreSonarTrackingProcess(ps, ping.data(), 0);
    EXPECT_EQ(messages.count("No track list or contacts available.", 1), 1);
    EXPECT_EQ(ps->iPingsWithoutContacts, 6);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

}  // namespace

namespace
{

// Two tracks side by side (lists 0 and 1, the last list 2 elsewhere): the
// contact between them goes to list 0 alone; list 1 is not offered it
// (its pure prediction, weight 0) and it opens no track, though list 0's
// number leaves its iTrackNumber at 0.
TEST_F(SonarTrackingTest, AContactListZeroTookIsNotOfferedAgain)
{
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    const double xs[] = {100.0, 101.0, 400.0};
    for (int l = 0; l < 3; ++l)
    {
        tContact* pc = TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, l);
        pc->fPosX = float(xs[l]);
        for (int i = 0; i < 9; ++i)
            pc->ppfStateCovariance[i][i] = 1.0f;
    }
    std::vector<tData> ping = {at(100.5, 0.0)};
    TovixAlgCoreSonarTrackingProcess(ps, ping.data(), 1);
    EXPECT_EQ(ps->piGateOwner[0], 0);
    EXPECT_EQ(ping[0].iTrackNumber, 0);
    EXPECT_GT(listAt(ps, 0)->psLastContact->fWeight, 0.0f);
    EXPECT_EQ(listAt(ps, 1)->psLastContact->fWeight, 0.0f);
    EXPECT_EQ(listAt(ps, 1)->psLastContact->fPosX, 101.0f);
    EXPECT_EQ(describe(ps), "0:[0,1] 1:[0,1] 2:[0,1]");  // no list opened, nothing joined list 0 twice
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

// The contacts the tracking appends carry their ping's time, counted for
// their list: one ping interval at the list's first contact, then the time
// since the predecessor's ping added.  Without a time from the sonar every
// ping comes one interval (1.82 s, as the simulated tracks count) after the
// last.  Contacts of one ping share their stamp (the initialisation puts
// the third free contact into the list the second opened, and the first
// free contact into list 0, which the updating gave a contact already);
// simulated contacts add their own 1.82 s to their predecessor's, so a
// list fed by both never runs back either.
TEST_F(SonarTrackingTest, TrackedContactsCarryTheirPingsTime)
{
    struct Ping
    {
        double dTime;  // s on the sonar's clock; < 0: not given
        float fInterval;
        std::vector<tData> contacts;
        const char* pcStamps;  // the store after the ping
    };
    struct Case
    {
        const char* pcName;
        bool bSimulated;  // a standing simulated track in list 0
        std::vector<Ping> pings;
    };
    const Case cases[] = {
        {"no times given",
         false,
         {{-1.0, 0.0f, {at(100.0, 0.0)}, "0:[1.820]"},
          {-1.0, 0.0f, {at(100.0, 0.0)}, "0:[1.820,3.640]"},
          {-1.0, 0.0f, {at(100.0, 0.0)}, "0:[1.820,3.640,5.460]"}}},
        {"the sonar's times, one ping left out",
         false,
         {{50.0, 0.3f, {at(100.0, 0.0)}, "0:[0.300]"},
          {50.3, 0.3f, {at(100.0, 0.0)}, "0:[0.300,0.600]"},
          {50.9, 0.3f, {at(100.0, 0.0)}, "0:[0.300,0.600,1.200]"},
          {51.2, 0.3f, {at(100.0, 0.0)}, "0:[0.300,0.600,1.200,1.500]"}}},
        {"three free contacts of one ping",
         false,
         {{7.0, 0.5f, {at(100.0, 0.0), at(0.0, 150.0), at(-120.0, -80.0)}, "0:[0.500] 1:[0.500,0.500]"},
          {7.5, 0.5f, {at(100.0, 0.0), at(0.0, 150.0), at(-120.0, -80.0)},
           "0:[0.500,1.000,1.000] 1:[0.500,0.500,1.000]"}}},
        {"tracked and simulated contacts in one list",
         true,
         {{3.0, 0.25f, {at(-100.0, 100.0)}, "0:[0.250,2.070]"},
          {3.25, 0.25f, {at(-100.0, 100.0)}, "0:[0.250,2.070,2.320,2.320,4.140]"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreSonarTracking* ps = make();
        ASSERT_NE(ps, nullptr);
        if (c.bSimulated)
        {
            tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
            law.fStartPosX = 200.0f;
            ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(ps->psTrackSimulation, 0, &law));
            TovixAlgCoreFieldStore(&ps->psTrackSimulation->iNumSimulatedTracks, 1);
            TovixAlgCoreFieldStore(&ps->psTrackSimulation->bPathLawsSet, 1);
        }
        for (size_t k = 0; k < c.pings.size(); ++k)
        {
            const Ping& p = c.pings[k];
            if (p.dTime >= 0.0)
                TovixAlgCoreSonarTrackingSetPingTime(ps, p.dTime, p.fInterval);
            std::vector<tData> contacts = p.contacts;
            TovixAlgCoreSonarTrackingProcess(ps, contacts.data(), int(contacts.size()));
            EXPECT_EQ(stamps(ps), p.pcStamps) << "ping " << k;
        }
        EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    }
}

// The sonar hands the tracking the time of each ping's first frame on its
// own clock, which runs on through a reset (the tracks outlive it): a
// contact per ping at 100 m; three pings, then a reset halfway through the
// fourth, then two more pings, which start at the reset.
struct OneContact
{
    static void stage(void*, tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarJobParams*, T_FLOAT***)
    {
        ps->psContactData[0] = at(100.0, 0.0);
        ps->iNumContacts = 1;
    }
};

TEST_F(SonarTrackingTest, PingTimesRunOnThroughASonarReset)
{
    writeConfigFile("sonar.ini",
                    "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\nEnableTracking = true\n"
                    "ActivateTracking = true\nEnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                    "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = false\n"
                    "EnableCca = false\n");
    tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psTracking, nullptr);
    TovixAlgCoreSonarSetDetectionStage(ps, OneContact::stage, nullptr);
    const int P = ps->iFramesBetweenPings;
    ASSERT_GE(P, ps->iHardwareDelayFrames + ps->iDetectionFrames);
    const double frame = 64.0 / 44100.0;
    TestRows<float> in(2, 64, 0.0f), out(2, 64);
    const auto frames = [&](int n) {
        for (int f = 0; f < n; ++f)
            TovixAlgCoreSonarProcess(ps, in.ptr(), out.ptr());
        TovixAlgCoreSonarWaitForDetection(ps);
    };
    frames(3 * P + P / 2);
    ASSERT_EQ(ps->iJobsSubmitted, 3);  // the fourth ping's window is still open
    EXPECT_EQ(TovixAlgCoreSonarReset(ps), 0);
    frames(2 * P);
    const tList* pl = ps->psTracking->psTrackList->psFirstContactList;
    ASSERT_EQ(TovixAlgCoreSonarTrackingCountContacts(pl), 5);
    // The pings' first frames.
    const int starts[] = {0, P, 2 * P, 3 * P + P / 2, 4 * P + P / 2};
    int k = 0;
    for (const tContact* pc = pl->psFirstContact; pc != nullptr; pc = pc->psNext, ++k)
        EXPECT_NEAR(pc->fTimeStamp, ps->fPingInterval + starts[k] * frame, 1e-5) << "contact " << k;
    EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
}

}  // namespace

namespace
{

// The simulated tracks draw from the simulation's own generators: 40 pings
// of three simulated tracks give bit-identical contacts whether or not
// another thread draws tiny noise and normal values from the shared
// generators meanwhile (the frame thread does, while the job runs on a pool
// thread; the thread sanitizer build runs this too), and the weights are
// the uniform draws of a pair seeded with the shared generators' start
// states, in order (track by track, ping by ping).
TEST_F(SonarTrackingTest, SimulatedDrawsIgnoreTheSharedGenerators)
{
    const uint32_t uGaussian = TovixPalGetRandomGaussianState(), uUniform = TovixPalGetRandomUniformState();
    static const int kPings = 40, kTracks = 3;
    auto run = [this](bool bNoise, std::vector<uint32_t>* pBits, std::vector<float>* pWeights) {
        tTovixAlgCoreSonarTracking* ps = make();
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonarTrackSimulation* psSim = ps->psTrackSimulation;
        ASSERT_NE(psSim, nullptr);
        for (int i = 0; i < kTracks; ++i)
        {
            tTovixAlgCoreSonarTrackSimulationPathLaw law = {};
            law.fStartPosX = 100.0f * float(i + 1);
            law.fStartPosY = -40.0f + 25.0f * float(i);
            law.fStartVelY = 1.5f;
            law.fAccX = 0.02f * float(i);
            ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, i, &law));
        }
        TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, kTracks);
        TovixAlgCoreFieldStore(&psSim->bPathLawsSet, 1);
        std::atomic<bool> stop{false};
        std::atomic<long> draws{0};
        std::thread noise;
        if (bNoise)
            noise = std::thread([&] {
                tTovixAlgCoreComplex ac[64];
                while (!stop.load())
                {
                    TovixPalSet1DComplexToTinyNoise(ac, 64);
                    TovixPalGetRandomGaussian();
                    TovixPalGetRandomUniform();
                    ++draws;
                }
            });
        for (int p = 0; p < kPings; ++p)
        {
            if (bNoise)  // at least one burst of foreign draws before every ping
            {
                const long l0 = draws.load();
                while (draws.load() == l0)
                    std::this_thread::yield();
            }
            TovixAlgCoreSonarTrackingProcess(ps, nullptr, 0);
            ASSERT_EQ(psSim->iPingTracks, kTracks);
            for (int i = 0; i < kTracks; ++i)
            {
                const tContact* pc = listAt(ps, i)->psLastContact;
                const float af[] = {pc->fPosX, pc->fPosY, pc->fPosZ, pc->fWeight, pc->fAzimuth, pc->fRange};
                for (float f : af)
                {
                    uint32_t u;
                    std::memcpy(&u, &f, sizeof u);
                    pBits->push_back(u);
                }
                pWeights->push_back(pc->fWeight);
            }
        }
        stop = true;
        if (noise.joinable())
            noise.join();
        if (bNoise)
        {
            EXPECT_GE(draws.load(), kPings);
        }
        EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    };
    std::vector<uint32_t> quiet, noisy;
    std::vector<float> wQuiet, wNoisy;
    run(false, &quiet, &wQuiet);
    run(true, &noisy, &wNoisy);
    ASSERT_EQ(quiet.size(), size_t(kPings * kTracks * 6));
    EXPECT_EQ(quiet, noisy);
    tTovixPalRandomState sRef;
    TovixPalRandomStateSeed(&sRef, TOVIX_PAL_RANDOM_UNIFORM_START, TOVIX_PAL_RANDOM_GAUSSIAN_START);
    for (size_t k = 0; k < wQuiet.size(); ++k)
        ASSERT_EQ(wQuiet[k], TovixPalRandomStateUniform(&sRef)) << "weight " << k;
    TovixPalSetRandomGaussianState(uGaussian);
    TovixPalSetRandomUniformState(uUniform);
}

}  // namespace

namespace
{

// The operator window's display states, through the sonar's detection job
// with and without a pool: a state posted between two jobs is in neither
// the published copy nor the store before the next job, and in the copy
// that job publishes; a state posted under an older numbering is dropped,
// "show hidden" makes every hidden track normal, bad states and list
// numbers are refused, and a full mailbox refuses the post whole.
TEST_F(SonarTrackingTest, DisplayStatesTakeEffectAtTheNextJob)
{
    Scenario s;
    s.iPings = 8;
    s.contacts.assign(8, std::vector<tData>{at(100.0, 0.0), at(200.0, 0.0), at(300.0, 0.0)});
    writeConfigFile("sonar.ini",
                    "EnableMainControlUnit = false\nEnableMultichannelCorrelation = false\nEnableTracking = true\n"
                    "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                    "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = false\n"
                    "EnableCca = false\n");
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "no pool");
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonarTracking* psTracking = ps->psTracking;
        ASSERT_NE(psTracking, nullptr);
        Feeder feeder;
        feeder.psScenario = &s;
        TovixAlgCoreSonarSetDetectionStage(ps, Feeder::stage, &feeder);
        auto ping = [ps] {
            ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
            TovixAlgCoreSonarSubmitDetectionJob(ps);
            TovixAlgCoreSonarWaitForDetection(ps);
        };
        // "0:1 1:2 ..." of the latest copy (list number: state), and its ping.
        auto states = [ps](int* piPing, int* piNumbering) {
            const tTovixAlgCoreSonarDetectionSet* psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
            std::string text;
            for (int i = 0; psSet != nullptr && i < psSet->iNumTracks; ++i)
                text += (i ? " " : "") + std::to_string(psSet->psTracks[i].iListNumber) + ":" +
                        std::to_string(psSet->psTracks[i].iDisplayState);
            *piPing = psSet != nullptr ? psSet->iPingNumber : 0;
            if (piNumbering != nullptr)
                *piNumbering = psSet != nullptr ? psSet->iTrackNumbering : -1;
            TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
            return text;
        };
        ping();
        int iPing = 0, iNumbering = -1;
        EXPECT_EQ(states(&iPing, &iNumbering), "0:1 1:1");
        EXPECT_EQ(iPing, 1);
        EXPECT_EQ(iNumbering, 0);

        EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(psTracking, iNumbering, 1, TOVIX_SONAR_TRACK_MARKED), 0);
        EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(psTracking, iNumbering, 0, TOVIX_SONAR_TRACK_HIDDEN), 0);
        // Not before the next job: neither the copy nor the store.
        EXPECT_EQ(states(&iPing, nullptr), "0:1 1:1");
        EXPECT_EQ(iPing, 1);
        EXPECT_EQ(listAt(psTracking, 0)->iDisplayState, 1);
        EXPECT_EQ(listAt(psTracking, 1)->iDisplayState, 1);
        ping();
        EXPECT_EQ(states(&iPing, nullptr), "0:0 1:2");
        EXPECT_EQ(iPing, 2);
        EXPECT_EQ(psTracking->iDisplayStatesApplied, 2);

        // Under an older numbering: dropped (the numbers may name other tracks).
        EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(psTracking, iNumbering - 1, 1, TOVIX_SONAR_TRACK_NORMAL),
                  0);
        EXPECT_EQ(TovixAlgCoreSonarTrackingPostShowHidden(psTracking), 0);
        ping();
        EXPECT_EQ(states(&iPing, nullptr), "0:1 1:2");
        EXPECT_EQ(psTracking->iDisplayStatesDropped, 1);
        EXPECT_EQ(psTracking->iDisplayStatesApplied, 3);

        EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(psTracking, iNumbering, 0, 3), -1);
        EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(psTracking, iNumbering, 0, -1), -1);
        EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(psTracking, iNumbering, -1, 1), -1);
        for (int k = 0; k < TOVIX_SONAR_DISPLAY_COMMAND_SLOTS; ++k)
            ASSERT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(psTracking, iNumbering, 999, 2), 0) << k;
        EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(psTracking, iNumbering, 1, TOVIX_SONAR_TRACK_NORMAL),
                  TOVIX_COMMAND_MAILBOX_FULL);
        ping();
        EXPECT_EQ(states(&iPing, nullptr), "0:1 1:2");
        EXPECT_EQ(psTracking->iDisplayStatesDropped, 1 + TOVIX_SONAR_DISPLAY_COMMAND_SLOTS);
        EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&psTracking->sDisplayCommands), 0);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

// A display state stays with its track when a cancellation renumbers the
// lists; the copy carries it, and a state posted under the numbering
// before the cancellation is dropped rather than landing on the track that
// took the number.
TEST_F(SonarTrackingTest, DisplayStatesFollowTheirTrack)
{
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    for (int l = 1; l < 4; ++l)
        ASSERT_NE(TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, l), nullptr);
    ASSERT_EQ(TovixAlgCoreSonarTrackingCountLists(ps->psTrackList), 4);
    EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(ps, 0, 2, TOVIX_SONAR_TRACK_MARKED), 0);
    EXPECT_EQ(TovixAlgCoreSonarTrackingApplyDisplayStates(ps), 1);
    EXPECT_EQ(listAt(ps, 2)->iDisplayState, TOVIX_SONAR_TRACK_MARKED);
    EXPECT_EQ(TovixAlgCoreSonarTrackingDeleteContactList(ps->psTrackList, ps->psMemManagement, 1), 3);
    EXPECT_EQ(ps->psTrackList->iNumbering, 1);
    EXPECT_EQ(listAt(ps, 1)->iDisplayState, TOVIX_SONAR_TRACK_MARKED);  // the same track, now number 1
    EXPECT_EQ(listAt(ps, 2)->iDisplayState, TOVIX_SONAR_TRACK_NORMAL);
    EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(ps, 0, 2, TOVIX_SONAR_TRACK_HIDDEN), 0);
    EXPECT_EQ(TovixAlgCoreSonarTrackingPostDisplayState(ps, 1, 0, TOVIX_SONAR_TRACK_HIDDEN), 0);
    EXPECT_EQ(TovixAlgCoreSonarTrackingApplyDisplayStates(ps), 2);
    EXPECT_EQ(ps->iDisplayStatesDropped, 1);
    std::vector<tTovixAlgCoreSonarTrackSnapshotList> lists(8);
    std::vector<tTovixAlgCoreSonarTrackSnapshotContact> contacts(64);
    int iContacts = 0;
    ASSERT_EQ(TovixAlgCoreSonarTrackingSnapshot(ps->psTrackList, lists.data(), 8, contacts.data(), 64, &iContacts), 3);
    EXPECT_EQ(lists[0].iDisplayState, TOVIX_SONAR_TRACK_HIDDEN);
    EXPECT_EQ(lists[1].iDisplayState, TOVIX_SONAR_TRACK_MARKED);
    EXPECT_EQ(lists[2].iDisplayState, TOVIX_SONAR_TRACK_NORMAL);
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
}

// What the tracking says when it goes (the run's summary for a user
// without the operator window), as a table: a track is named with its
// newest contact when contacts were associated with it (weight above 0,
// not the initialisation's) in a quarter of the pings its history holds or
// more, at least two; nothing is said before a ping; a line too long for
// its text ends with "; ...".
TEST_F(SonarTrackingTest, SummaryNamesTheTracksContactsFollowed)
{
    struct ListSpec
    {
        std::vector<float> weights;  // oldest first; the first is the initialisation's
        float fRange, fAzimuth;
        bool bConfirmed;
    };
    struct Case
    {
        const char* name;
        int iPings;
        std::vector<ListSpec> lists;
        std::string said;  // "" for nothing
    };
    const Case cases[] = {
        {"before any ping", 0, {{{0.0f, 0.9f, 0.9f}, 100.0f, 10.0f, false}}, ""},
        {"three associated of eight pings named, one not",
         8,
         {{{0.0f, 0.5f, 0.0f, 0.3f, 0.2f}, 100.0f, 10.0f, false}, {{0.0f, 0.1f, 0.0f}, 250.5f, -20.25f, false}},
         "Sonar tracking after 8 pings: 2 tracks; followed by contacts: track 1 (contacts in 3 pings) at 100.0 m, "
         "10.0 degrees."},
        {"a confirmed track says so", 3, {{{0.0f, 0.9f, 0.8f}, 42.0f, -5.0f, true}},
         "Sonar tracking after 3 pings: 1 track; followed by contacts: track 1 (contacts in 2 pings, confirmed) at "
         "42.0 m, -5.0 degrees."},
        {"pure predictions follow nothing", 8, {{{0.0f, 0.0f, 0.0f, 0.0f}, 300.0f, 0.0f, false}},
         "Sonar tracking after 8 pings: 1 track; none followed by contacts in enough pings."},
        {"forty pings: a quarter of the 21 a history holds, 6", 40,
         {{{0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 10.0f, 1.0f, false},
          {{0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 20.0f, 2.0f, false}},
         "Sonar tracking after 40 pings: 2 tracks; followed by contacts: track 2 (contacts in 6 pings) at 20.0 m, "
         "2.0 degrees."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        tTovixAlgCoreSonarTracking* ps = make();
        ASSERT_NE(ps, nullptr);
        for (size_t l = 0; l < c.lists.size(); ++l)
        {
            for (size_t k = 0; k < c.lists[l].weights.size(); ++k)
            {
                tContact* pc = TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, int(l));
                ASSERT_NE(pc, nullptr);
                pc->fWeight = c.lists[l].weights[k];
                pc->bFromInitialisation = k == 0 ? 1 : 0;
                pc->fRange = c.lists[l].fRange;
                pc->fAzimuth = c.lists[l].fAzimuth;
            }
            const_cast<tList*>(listAt(ps, int(l)))->bConfirmed = c.lists[l].bConfirmed ? 1 : 0;
        }
        ps->iPings = c.iPings;
        EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
        const std::vector<MessageCapture::Entry> said = messages.entries();
        std::vector<std::string> summary;
        for (const MessageCapture::Entry& e : said)
            if (e.text.rfind("Sonar tracking after", 0) == 0)
            {
                summary.push_back(e.text);
                EXPECT_EQ(e.level, TOVIX_MESSAGE_INFO);
            }
        if (c.said.empty())
            EXPECT_TRUE(summary.empty()) << messages.dump();
        else
            EXPECT_EQ(summary, std::vector<std::string>{c.said});
    }
    // Sixty named tracks do not fit one line: it ends with "; ..." and
    // every track it names is whole.
    MessageCapture messages;
    tTovixAlgCoreSonarTracking* ps = make();
    ASSERT_NE(ps, nullptr);
    for (int l = 0; l < 60; ++l)
        for (int k = 0; k < 3; ++k)
        {
            tContact* pc = TovixAlgCoreSonarTrackingGetContact(ps->psTrackList, ps->psMemManagement, l);
            ASSERT_NE(pc, nullptr);
            pc->fWeight = k == 0 ? 0.0f : 0.5f;
            pc->bFromInitialisation = k == 0 ? 1 : 0;
            pc->fRange = 1000.0f + float(l);
            pc->fAzimuth = -100.5f;
        }
    ps->iPings = 4;
    EXPECT_EQ(TovixAlgCoreSonarTrackingFree(ps), 0);
    ASSERT_EQ(messages.count("Sonar tracking after 4 pings: 60 tracks; followed by contacts: track 1 "), 1)
        << messages.dump();
    for (const MessageCapture::Entry& e : messages.entries())
        if (e.text.rfind("Sonar tracking after", 0) == 0)
        {
            EXPECT_LT(e.text.size(), 1024u);
            EXPECT_EQ(e.text.substr(e.text.size() - 5), "; ...");
            EXPECT_EQ(e.text.substr(e.text.size() - 22, 17), "m, -100.5 degrees");
        }
}

}  // namespace
