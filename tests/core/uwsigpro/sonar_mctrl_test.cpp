// The sonar's cognitive main control unit against mctrl_ref.py (a numpy
// model): the prediction, mode-offset and reduction maps and their sum in
// float64 within 1e-5 of the largest map value (single-precision sums of a
// few terms and exponentials of quadratic forms of up to ~1e2), every
// per-track MCU filter step within 1e-4 (single-precision 9 x 9 products
// over ten steps, as the filter's own test), and the search-area decision
// (maximum, threshold, growth by an explicit stack) exactly.  Closed forms
// for the mode-2 rows, the cache, the first cycle, the cone points and the
// standing track; the growth's edge cases and a 0 .. 5000 m map grown in
// a thread with a 256 KiB stack; the refused settings; a track deleted and
// another made never inheriting its prediction; the unit inside the sonar
// with the simulated tracks, inline and on a pool; the maps and decision it
// publishes whole for the decision plot.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core_root_fixture.h"
#include "test_support.h"

// Named: the folder's tests are compiled together.
namespace sonar_mctrl_test
{

typedef tTovixAlgCoreSonarMctrlUnit tUnit;
typedef tTovixAlgCoreSonarMainCtrlDecisionResult tResult;
typedef tTovixAlgCoreSonarTrackSnapshotList tSnapList;
typedef tTovixAlgCoreSonarTrackSnapshotContact tSnapContact;

const double kRad = 3.14159265358979323846 / 180.0;

int g_iGuiRequests = 0;
void countRequests(const char*)
{
    ++g_iGuiRequests;
}

void put(std::string* pLog, const char* pcOp, const std::vector<double>& v)
{
    *pLog += pcOp;
    char ac[40];
    for (double d : v)
    {
        std::snprintf(ac, sizeof(ac), " %.9g", d);
        *pLog += ac;
    }
    *pLog += "\n";
}

void putMap(std::string* pLog, const char* pcOp, T_FLOAT*** ppp, const tTovixAlgCoreSonarMctrlGeometry& g,
            std::vector<double> head = {})
{
    for (int k = 0; k < g.iMapNumRange; ++k)
        for (int j = 0; j < g.iMapNumAzimuth; ++j)
            for (int i = 0; i < g.iMapNumElevation; ++i)
                head.push_back(ppp[k][j][i]);
    put(pLog, pcOp, head);
}

std::vector<double> outputs(const tResult& r)
{
    return {r.fSum, r.fCentreRange, r.fCentreAzimuth, r.fCentreElevation, double(r.iRangeIndex),
            double(r.iAzimuthIndex), double(r.iElevationIndex), r.fRangeExtent, r.fAzimuthExtent,
            r.fElevationExtent, double(r.iRangeCells), double(r.iAzimuthCells), double(r.iElevationCells),
            r.fMaximum, r.fThreshold};
}

bool allFinite(T_FLOAT*** ppp, const tTovixAlgCoreSonarMctrlGeometry& g)
{
    for (int k = 0; k < g.iMapNumRange; ++k)
        for (int j = 0; j < g.iMapNumAzimuth; ++j)
            for (int i = 0; i < g.iMapNumElevation; ++i)
                if (!std::isfinite(ppp[k][j][i]))
                    return false;
    return true;
}

// A track store as the detection job publishes it, built by hand.
struct Store
{
    std::vector<tSnapList> lists;
    std::vector<tSnapContact> contacts;
    tTovixAlgCoreSonarDetectionSet set = {};
    struct Track
    {
        int id;
        std::vector<tSnapContact> history;
    };
    std::vector<Track> tracks;

    void append(int id, double x, double y, double z, double t)
    {
        Track* p = nullptr;
        for (Track& tr : tracks)
            if (tr.id == id)
                p = &tr;
        if (p == nullptr)
        {
            tracks.push_back({id, {}});
            p = &tracks.back();
        }
        tSnapContact c = {};
        c.iContactNumber = p->history.empty() ? 0 : p->history.back().iContactNumber + 1;
        const double r = std::sqrt(x * x + y * y + z * z);
        c.fRange = float(r);
        c.fAzimuth = float(std::atan2(y, x) / kRad);
        c.fElevation = float(r > 0 ? std::acos(z / r) / kRad : 90.0);
        c.fPosX = float(x), c.fPosY = float(y), c.fPosZ = float(z);
        c.fTimeStamp = float(t);
        p->history.push_back(c);
        if (p->history.size() > 5)
            p->history.erase(p->history.begin());
    }
    void remove(int id)
    {
        for (size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].id == id)
                tracks.erase(tracks.begin() + long(i));
    }
    const tTovixAlgCoreSonarDetectionSet* publish()
    {
        lists.clear();
        contacts.clear();
        for (const Track& tr : tracks)
        {
            tSnapList l = {};
            l.iListNumber = int(lists.size());
            l.iTrackId = tr.id;
            l.iFirstContact = int(contacts.size());
            l.iNumContacts = int(tr.history.size());
            contacts.insert(contacts.end(), tr.history.begin(), tr.history.end());
            lists.push_back(l);
        }
        set.iNumTracks = int(lists.size());
        set.iNumTrackContacts = int(contacts.size());
        set.psTracks = lists.data();
        set.psTrackContacts = contacts.data();
        return &set;
    }
};

class SonarMctrlTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        CoreRootTest::TearDown();
    }
    // The unit with the sonar's default geometry (0 .. 500 m in 5 m,
    // -180 .. 180 degrees in 5, one elevation) or the given one.
    tUnit* make(float fRangeStop = 500.0f, float fRangeRes = 5.0f, float fAzRes = 5.0f, int iLines = 3)
    {
        const int Nr = int(fRangeStop / fRangeRes + 1.0f), Na = int(360.0f / fAzRes + 1.0f);
        return TovixAlgCoreSonarMctrlUnitInit(psRoot, psRootProfiler, 64, 44100.0f, 0.0f, fRangeStop, fRangeStop,
                                              fRangeRes, Nr, -180.0f, 180.0f, 360.0f, fAzRes, Na, 90.0f, 90.0f, 0.0f,
                                              1.0f, 1, 9, 3, iLines, 3 * iLines, 10.0f, 22.5f);
    }
    // The sonar's "MctrlUnit" values at their defaults.
    static void defaults(tTovixAlgCoreSonar* s)
    {
        *s = tTovixAlgCoreSonar();
        s->bEnableCognitiveMode = 1;
        s->fWeightingOfPredictionModule = 1.0f;
        s->fWeightingOfModeOffsetModule = 0.5f;
        s->iExtractionMode = 2;
        s->fStandardDeviationOfModeOffsetModule = 50.0f;
        s->fWeightingOfReductionModule = 0.5f;
        s->iReductionMode = 1;
        s->fReductionVolumeWeighting = 100.0f;
        s->fErrorCovarianceValue = 25000.0f;
        s->iDecisionMode = 1;
        s->fWeightingOfThresholdOfSearchArea = 0.95f;
        s->fSoundVelocity = 1500.0f;
    }
    double replayCheck(const std::string& log, double* pdFilter, int* piDecision)
    {
        const std::string path = m_folder + "mctrl.log";
        writeFileBytes(path, log);
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/mctrl_ref.py");
        EXPECT_FALSE(script.empty());
        const std::string result = runPythonScript(script, m_folder + "mctrl_ref.py", TOVIX_TEST_SOURCE_DIR " " + path);
        std::printf("numpy model: map, filter, decision mismatches: %s", result.c_str());
        double dMap = 1.0, dFilter = 1.0;
        int iDec = -1;
        if (std::sscanf(result.c_str(), "%lf %lf %d", &dMap, &dFilter, &iDec) != 3)
            ADD_FAILURE() << "no result from the model: " << result;
        *pdFilter = dFilter;
        *piDecision = iDec;
        return dMap;
    }
};

// What one cycle of the unit did, for the model: the filter steps it must
// have made (tracks with a contact it has not used), the shares, the maps
// and the decision.  pfRun runs the cycle (here or in the sonar's job) and
// returns the result set the map was built on, held until the log is made.
void logCycleRun(std::string* pLog, tUnit* ps, tTovixAlgCoreSonar* s,
                 const std::function<const tTovixAlgCoreSonarDetectionSet*()>& pfRun)
{
    tTovixAlgCoreSonarMainCtrlPrediction* pp = ps->psExtraction->psPrediction;
    const tResult prev = ps->sResult;
    // The predictions before the cycle: track id -> newest contact used.
    std::map<int, int> before;
    for (int i = 0; i < pp->iNumLists; ++i)
    {
        const tTovixAlgCoreSonarMainCtrlPredList* p = &pp->psLists[pp->piOrder[i]];
        before[p->iTrackId] = p->iLastContactNumber;
    }
    const tTovixAlgCoreSonarDetectionSet* psSet = pfRun();
    struct Step
    {
        int id;
        bool bStep, bNew;
        double T, z[3];
    };
    std::vector<Step> steps;
    const bool bAny = psSet != nullptr && psSet->iNumTracks > 0 && psSet->psTracks[0].iNumContacts > 0;
    for (int t = 0; bAny && t < psSet->iNumTracks; ++t)
    {
        const tSnapList& L = psSet->psTracks[t];
        if (L.iNumContacts < 1)
            continue;
        const tSnapContact* c = &psSet->psTrackContacts[L.iFirstContact + L.iNumContacts - 1];
        const auto it = before.find(L.iTrackId);
        const bool bNew = it == before.end();
        Step st = {L.iTrackId, bNew || it->second != c->iContactNumber, bNew, 0, {}};
        // A step spans from the contact the last step used (no step of these
        // runs is refused) to the newest.
        st.T = c->fTimeStamp;
        if (!bNew)
        {
            const tSnapContact* psUsed = nullptr;
            for (int i = 0; i < L.iNumContacts; ++i)
                if (psSet->psTrackContacts[L.iFirstContact + i].iContactNumber == it->second)
                    psUsed = &psSet->psTrackContacts[L.iFirstContact + i];
            if (psUsed == nullptr)
                ADD_FAILURE() << "track " << L.iTrackId << " no longer holds contact " << it->second;
            else
                st.T = float(c->fTimeStamp - psUsed->fTimeStamp);
        }
        const double r = c->fRange, az = c->fAzimuth * kRad, el = c->fElevation * kRad;
        st.z[0] = float(r * std::sin(el) * std::cos(az));
        st.z[1] = float(r * std::sin(el) * std::sin(az));
        st.z[2] = float(r * std::cos(el));
        steps.push_back(st);
    }
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    if (bAny)
        put(pLog, "predstart", {});
    for (const Step& st : steps)
    {
        const tTovixAlgCoreSonarMainCtrlPredList* pl = TovixAlgCoreSonarMainCtrlPredictionFindList(pp, st.id);
        if (pl == nullptr)
            continue;
        std::vector<double> xP;
        for (int i = 0; i < 9; ++i)
            xP.push_back(pl->pfStateEstX[i]);
        for (int i = 0; i < 9; ++i)
            for (int k = 0; k < 9; ++k)
                xP.push_back(pl->ppfCovMatP[i][k]);
        if (st.bStep)
        {
            put(pLog, "kstep", {double(st.id), st.bNew ? 1.0 : 0.0, st.T, st.z[0], st.z[1], st.z[2]});
            std::vector<double> v = {double(st.id)};
            v.insert(v.end(), xP.begin(), xP.end());
            put(pLog, "kgot", v);
        }
        std::vector<double> v = {s->fWeightingOfPredictionModule, s->fSoundVelocity};
        v.insert(v.end(), xP.begin(), xP.end());
        put(pLog, "share", v);
    }
    put(pLog, "mo", {s->fWeightingOfModeOffsetModule, double(s->iExtractionMode),
                     s->fStandardDeviationOfModeOffsetModule});
    put(pLog, "red", {s->fWeightingOfReductionModule, double(s->iReductionMode), prev.fSum,
                      s->fReductionVolumeWeighting, s->fErrorCovarianceValue, prev.fCentreRange, prev.fCentreAzimuth,
                      prev.fCentreElevation});
    putMap(pLog, "gotpred", ps->psExtraction->pppfDecisionMapPrediction, g);
    putMap(pLog, "gotmo", ps->psExtraction->pppfDecisionMapModeOffset, g);
    putMap(pLog, "gotred", ps->psExtraction->pppfReductionMap, g);
    putMap(pLog, "gotdec", ps->pppfDecisionMapMain, g);
    std::vector<double> pl = {double(pp->iNumLists)};
    for (int i = 0; i < pp->iNumLists; ++i)
    {
        const tTovixAlgCoreSonarMainCtrlPredList* p = &pp->psLists[pp->piOrder[i]];
        for (int k = 0; k < 3; ++k)
            pl.push_back(p->pfPredictedStateEstX[k]);
        for (int k = 0; k < 3; ++k)
            pl.push_back(p->pfStateEstX[k]);
    }
    put(pLog, "plists", pl);
    const std::vector<double> out = outputs(ps->sResult);
    std::vector<double> head = {double(s->iDecisionMode), s->fWeightingOfThresholdOfSearchArea};
    for (int k = 0; k < g.iMapNumRange; ++k)
        for (int j = 0; j < g.iMapNumAzimuth; ++j)
            for (int i = 0; i < g.iMapNumElevation; ++i)
                head.push_back(ps->pppfDecisionMapMain[k][j][i]);
    head.insert(head.end(), out.begin(), out.end());
    put(pLog, "decide", head);
}

// One cycle of the unit on this thread on a given set.
void logCycle(std::string* pLog, tUnit* ps, tTovixAlgCoreSonar* s, const tTovixAlgCoreSonarDetectionSet* psSet)
{
    logCycleRun(pLog, ps, s, [&] {
        TovixAlgCoreSonarMctrlUnitCycle(ps, s, psSet);
        return psSet;
    });
}

void logGeometry(std::string* pLog, const tUnit* ps)
{
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    put(pLog, "geo", {double(g.iMapNumRange), double(g.iMapNumAzimuth), double(g.iMapNumElevation),
                      g.fMapRangeResolution, g.fMapAzimuthResolution, g.fMapElevationResolution, g.fMapAzimuthSpan});
}

TEST_F(SonarMctrlTest, DefaultGeometryHas7373CellsAndCellPositions)
{
    tUnit* ps = make();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->sGeo.iMapNumRange * ps->sGeo.iMapNumAzimuth * ps->sGeo.iMapNumElevation, 7373);
    EXPECT_EQ(ps->sGeo.iMapNumRange, 101);
    EXPECT_EQ(ps->sGeo.iMapNumAzimuth, 73);
    const T_FLOAT* p = ps->psExtraction->pfPositionCart;
    for (int j = 0; j < 73; ++j)  // range cell 0 at the origin
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(p[3 * j + v], 0.0f);
    // (k, j) = (10, 18): 50 m at 90 degrees.
    const int c = 10 * 73 + 18;
    EXPECT_NEAR(p[3 * c], 0.0, 1e-5);
    EXPECT_NEAR(p[3 * c + 1], 50.0, 1e-5);
    EXPECT_NEAR(p[3 * c + 2], 0.0, 1e-5);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

TEST_F(SonarMctrlTest, ModeOffsetRowsAndItsCache)
{
    tUnit* ps = make();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarMainCtrlModeOffset* pm = ps->psExtraction->psModeOffset;
    T_FLOAT*** m = ps->psExtraction->pppfDecisionMapModeOffset;
    const int Nr = 101;
    TovixAlgCoreSonarMainCtrlModeOffsetProcess(pm, m, 0.5f, 2, 50.0f);
    for (int j = 0; j < 73; j += 12)
    {
        EXPECT_FLOAT_EQ(m[0][j][0], 0.5f);
        EXPECT_NEAR(m[Nr - 1][j][0], 0.5 / Nr, 1e-7);
        EXPECT_NEAR(m[40][j][0], 0.5 * (1.0 - 40.0 / Nr), 1e-7);
    }
    // Same settings: the map stays as it is, even when changed meanwhile.
    m[3][4][0] = 42.0f;
    TovixAlgCoreSonarMainCtrlModeOffsetProcess(pm, m, 0.5f, 2, 50.0f);
    EXPECT_EQ(m[3][4][0], 42.0f);
    // A changed setting bypasses the cache: mode 1 is forward only.
    TovixAlgCoreSonarMainCtrlModeOffsetProcess(pm, m, 0.5f, 1, 50.0f);
    EXPECT_NEAR(m[3][4][0], 0.5 * std::exp(-0.5 * (20.0 / 50.0) * (20.0 / 50.0)), 1e-7);
    EXPECT_FLOAT_EQ(m[3][72][0], 0.5f);  // 72 x 5 - 360 = 0 degrees
    EXPECT_EQ(TovixAlgCoreSonarMainCtrlModeOffsetReset(pm), 0);
    m[3][4][0] = 42.0f;
    TovixAlgCoreSonarMainCtrlModeOffsetProcess(pm, m, 0.5f, 1, 50.0f);  // cache emptied: refilled
    EXPECT_NE(m[3][4][0], 42.0f);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

TEST_F(SonarMctrlTest, FirstCycleReductionAndModeOneBeforeAnyArea)
{
    tUnit* ps = make();
    ASSERT_NE(ps, nullptr);
    T_FLOAT*** m = ps->psExtraction->pppfReductionMap;
    const T_FLOAT* pos = ps->psExtraction->pfPositionCart;
    const double w = 0.5, E = 25000.0;
    TovixAlgCoreSonarMainCtrlReductionProcess(ps->psExtraction->psReduction, m, float(w), pos, 0, 0.0f, 100.0f,
                                              float(E), 0.0f, 0.0f, 0.0f);
    double dWorst = 0.0;
    for (int c = 0, k = 0; k < 101; ++k)
        for (int j = 0; j < 73; ++j, ++c)
        {
            const double p2 = double(pos[3 * c]) * pos[3 * c] + double(pos[3 * c + 1]) * pos[3 * c + 1];
            dWorst = std::max(dWorst, std::fabs(m[k][j][0] - (0.5 - w * std::exp(-p2 / (2 * E)))));
        }
    EXPECT_LT(dWorst, 1e-6);
    // Mode 1 without an area (sum 0): the decay and the constant only.
    TovixAlgCoreSonarMainCtrlReductionReset(ps->psExtraction->psReduction);
    for (int k = 0; k < 101; ++k)
        for (int j = 0; j < 73; ++j)
            m[k][j][0] = 0.0f;
    TovixAlgCoreSonarMainCtrlReductionProcess(ps->psExtraction->psReduction, m, float(w), pos, 1, 0.0f, 100.0f,
                                              float(E), 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 101; k += 10)
        for (int j = 0; j < 73; j += 9)
            EXPECT_EQ(m[k][j][0], 0.5f);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

TEST_F(SonarMctrlTest, RefusesResolutionsOfZeroAndNoPredictionLines)
{
    const struct
    {
        float fRangeRes, fAzRes;
        int iLines;
        const char* pcWarning;
    } cases[] = {{0.0f, 5.0f, 3, "range resolution 0"},
                 {5.0f, 0.0f, 3, "azimuth resolution 0"},
                 {-1.0f, 5.0f, 3, "range resolution -1"},
                 {5.0f, 5.0f, 0, "NumberOfPredictionLines 0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcWarning);
        MessageCapture messages;
        // The cell counts as the sonar would derive them, kept positive so
        // that only the refused value is wrong.
        tUnit* ps = TovixAlgCoreSonarMctrlUnitInit(psRoot, psRootProfiler, 64, 44100.0f, 0.0f, 500.0f, 500.0f,
                                                   c.fRangeRes, 101, -180.0f, 180.0f, 360.0f, c.fAzRes, 73, 90.0f,
                                                   90.0f, 0.0f, 1.0f, 1, 9, 3, c.iLines, 3 * c.iLines, 10.0f, 22.5f);
        EXPECT_EQ(ps, nullptr);
        EXPECT_TRUE(messages.contains(c.pcWarning, 2)) << messages.dump();
        TovixAlgCoreSonarMctrlUnitFree(ps);
    }
}

// A map of more cells than the unit is made with (20 km in 1 m steps:
// 20001 x 73, where every map of the unit would take gigabytes) is refused
// with the count; the largest one that fits is made.
TEST_F(SonarMctrlTest, RefusesADecisionMapOfMoreCellsThanItsBound)
{
    {
        MessageCapture messages;
        tUnit* ps = make(20000.0f, 1.0f, 5.0f);
        EXPECT_EQ(ps, nullptr);
        EXPECT_TRUE(messages.contains("the decision map would have 1460073 cells", 2)) << messages.dump();
        TovixAlgCoreSonarMctrlUnitFree(ps);
    }
    // 0 .. 7181 m in 1 m steps: 7182 x 73 = 524286 cells.
    tUnit* ps = make(7181.0f, 1.0f, 5.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_LE(ps->sGeo.iMapNumRange * ps->sGeo.iMapNumAzimuth, int(TOVIX_MCTRL_MAX_MAP_CELLS));
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

TEST_F(SonarMctrlTest, StandingTrackHeadsHorizontallyAndTheConeLiesAtPlusMinusHalfAngle)
{
    T_FLOAT s, phi, theta;
    TovixAlgCoreSonarMainCtrlPredictionHeading(0.0f, 0.0f, 0.0f, &s, &phi, &theta);
    EXPECT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(theta, 90.0f);
    EXPECT_TRUE(std::isfinite(phi));

    tUnit* ps = make();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonar sonar;
    defaults(&sonar);
    Store store;
    // A track moving 3 m/s along 30 degrees and a standing one.
    for (int p = 1; p <= 4; ++p)
    {
        const double t = 2.0 * p;
        store.append(1, 100 + 3 * std::cos(30 * kRad) * t, 20 + 3 * std::sin(30 * kRad) * t, 0, t);
        store.append(2, -150, 60, 0, t);
        TovixAlgCoreSonarMctrlUnitCycle(ps, &sonar, store.publish());
    }
    tTovixAlgCoreSonarMainCtrlPrediction* pp = ps->psExtraction->psPrediction;
    for (int id = 1; id <= 2; ++id)
    {
        const tTovixAlgCoreSonarMainCtrlPredList* pl = TovixAlgCoreSonarMainCtrlPredictionFindList(pp, id);
        ASSERT_NE(pl, nullptr);
        const T_FLOAT* x = pl->pfStateEstX;
        TovixAlgCoreSonarMainCtrlPredictionHeading(x[3], x[4], x[5], &s, &phi, &theta);
        for (int pnt = 0; pnt < 9; ++pnt)
        {
            SCOPED_TRACE(pnt);
            const double psi = (pnt < 3 ? phi - 22.5 : pnt > 5 ? phi + 22.5 : phi) * kRad;
            const double t = 10.0 * (pnt % 3 + 1);
            double want[3];
            const double v[3] = {s * std::cos(psi) * std::sin(theta * kRad), s * std::sin(psi) * std::sin(theta * kRad),
                                 s * std::cos(theta * kRad)};
            for (int k = 0; k < 3; ++k)
                want[k] = x[k] + v[k] * t + x[6 + k] * t * t / 2;
            for (int k = 0; k < 3; ++k)
            {
                ASSERT_TRUE(std::isfinite(pl->pfPoints[3 * pnt + k]));
                EXPECT_NEAR(pl->pfPoints[3 * pnt + k], want[k], 1e-3 * (1.0 + std::fabs(want[k])));
            }
            if (id == 1)
            {
                // The displacement without the acceleration lies at psi.
                const double dx = pl->pfPoints[3 * pnt] - x[0] - x[6] * t * t / 2;
                const double dy = pl->pfPoints[3 * pnt + 1] - x[1] - x[7] * t * t / 2;
                EXPECT_NEAR(std::atan2(dy, dx), psi, 1e-3);
            }
        }
    }
    // The whole set published for the operator window.
    const tTovixAlgCoreSonarMctrlConeSet* psCone = TovixAlgCoreSonarMctrlUnitAcquireCone(ps);
    ASSERT_NE(psCone, nullptr);
    EXPECT_EQ(psCone->iNumTracks, 2);
    EXPECT_EQ(psCone->iNumPoints, 9);
    EXPECT_EQ(psCone->piTrackIds[0], 1);
    EXPECT_EQ(psCone->pfPoints[9 * 3 + 4], TovixAlgCoreSonarMainCtrlPredictionFindList(pp, 2)->pfPoints[4]);
    TovixAlgCoreSonarMctrlUnitReleaseCone(ps, psCone);
    EXPECT_TRUE(allFinite(ps->pppfDecisionMapMain, ps->sGeo));
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

// Unticking a child's "On" box (its bActive byte) stops its work from the
// next cycle on; ticking it again brings the work back.
TEST_F(SonarMctrlTest, AnUntickedChildDoesNoWorkUntilTickedAgain)
{
    auto largest = [](T_FLOAT*** ppp, const tTovixAlgCoreSonarMctrlGeometry& g) {
        double d = 0.0;
        for (int k = 0; k < g.iMapNumRange; ++k)
            for (int j = 0; j < g.iMapNumAzimuth; ++j)
                for (int i = 0; i < g.iMapNumElevation; ++i)
                    d = std::max(d, std::fabs(double(ppp[k][j][i])));
        return d;
    };
    enum Child { kExtraction, kDecision, kPrediction, kModeOffset, kReduction };
    const struct
    {
        const char* pcName;
        Child eChild;
    } cases[] = {{"extraction", kExtraction},
                 {"decision", kDecision},
                 {"prediction", kPrediction},
                 {"mode offset", kModeOffset},
                 {"reduction", kReduction}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tUnit* ps = make();
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonarMainCtrlExtraction* e = ps->psExtraction;
        T_BOOL* const apbSwitch[] = {&e->bActive, &ps->psDecision->bActive, &e->psPrediction->bActive,
                                     &e->psModeOffset->bActive, &e->psReduction->bActive};
        for (T_BOOL* pb : apbSwitch)
            EXPECT_EQ(*pb, 1);  // every child on after init
        // The work each child leaves: its map (the decision: the area's
        // maximum it found).
        auto work = [&](Child eChild) {
            switch (eChild)
            {
            case kExtraction: return largest(ps->pppfDecisionMapMain, ps->sGeo);
            case kDecision: return double(ps->sResult.fMaximum);
            case kPrediction: return largest(e->pppfDecisionMapPrediction, e->sGeo);
            case kModeOffset: return largest(e->pppfDecisionMapModeOffset, e->sGeo);
            case kReduction: return largest(e->pppfReductionMap, e->sGeo);
            }
            return 0.0;
        };
        tTovixAlgCoreSonar sonar;
        defaults(&sonar);
        Store store;
        TovixAlgCoreFieldStore(apbSwitch[c.eChild], T_BOOL(0));
        for (int p = 1; p <= 3; ++p)
        {
            store.append(1, 100 + 3 * p, 20, 0, 2.0 * p);
            TovixAlgCoreSonarMctrlUnitCycle(ps, &sonar, store.publish());
        }
        EXPECT_EQ(work(c.eChild), 0.0);
        // The others worked meanwhile (the decision map without the
        // extraction is empty, so no area is found either).
        for (Child other : {kPrediction, kModeOffset, kReduction})
            if (other != c.eChild && c.eChild != kExtraction)
            {
                EXPECT_GT(work(other), 0.0) << other;
            }
        if (c.eChild != kExtraction)
        {
            EXPECT_GT(work(kExtraction), 0.0);
        }
        TovixAlgCoreFieldStore(apbSwitch[c.eChild], T_BOOL(1));
        store.append(1, 112, 20, 0, 8.0);
        TovixAlgCoreSonarMctrlUnitCycle(ps, &sonar, store.publish());
        EXPECT_GT(work(c.eChild), 0.0);
        EXPECT_TRUE(allFinite(ps->pppfDecisionMapMain, ps->sGeo));
        EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
    }
}

TEST_F(SonarMctrlTest, ANewTrackNeverInheritsADeletedTracksPrediction)
{
    tUnit* ps = make();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonar sonar;
    defaults(&sonar);
    Store store;
    for (int p = 1; p <= 3; ++p)
    {
        store.append(1, 100 + 5 * p, 0, 0, 2.0 * p);
        TovixAlgCoreSonarMctrlUnitCycle(ps, &sonar, store.publish());
    }
    // Track 1 goes; track 2 takes list number 0 with the same contact
    // number 0 .. and must start from its own contact.
    store.remove(1);
    store.append(2, -300, 200, 0, 8.0);
    TovixAlgCoreSonarMctrlUnitCycle(ps, &sonar, store.publish());
    tTovixAlgCoreSonarMainCtrlPrediction* pp = ps->psExtraction->psPrediction;
    EXPECT_EQ(TovixAlgCoreSonarMainCtrlPredictionFindList(pp, 1), nullptr);
    const tTovixAlgCoreSonarMainCtrlPredList* pl = TovixAlgCoreSonarMainCtrlPredictionFindList(pp, 2);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pp->iNumLists, 1);
    EXPECT_NEAR(pl->pfStateEstX[0], -300.0, 5.0);
    EXPECT_NEAR(pl->pfStateEstX[1], 200.0, 5.0);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

// A track whose time stands still or runs back (as it did when the tracker
// stamped its contacts 0 between simulated ones running ahead).  A step
// spans from the time of the contact the state stands at, which a refused
// step leaves as it was.  At T = 0 the filter has no measurement noise (R = 2000 T I): each step leaves
// the position covariance at the rounding residue of (I - K H) P, about 1e-7
// of it, so two steps of 1.82 s and then T = 0 give P00 = 6e-6, 4e-13, ...
// 5e-42, and the seventh inverts a subnormal S into a non-finite state (the
// sequence recorded from the sonar under load, where the cone points then
// went NaN).  Such steps are refused: the state and covariance stay bit for
// bit, every refusal is counted, one warning per minute, nothing non-finite.
int64_t frozenClock()
{
    return 1000;
}

TEST_F(SonarMctrlTest, StepsWhoseTimeStandsStillOrRunsBackAreRefused)
{
    // Per cycle the stamps of the contacts appended (-1 ends a cycle's list).
    struct Case
    {
        const char* pcName;
        std::vector<std::vector<double>> stamps;
        int iRefused;
    };
    std::vector<std::vector<double>> still = {{1.82}, {3.64}}, back = still, alternating;
    for (int k = 0; k < 8; ++k)
    {
        still.push_back({0.0, 0.0});  // the tracker's update and a newly started contact
        back.push_back({0.0});        // the first runs back by 3.64 s
        alternating.push_back({k % 2 ? 0.0 : 1.82});
    }
    const Case cases[] = {
        {"time stands still after two steps", still, 8},
        {"time runs back, then stands still", back, 8},
        // Every step after the first is measured from 1.82 s.
        {"time jumps between 1.82 s and 0", alternating, 7},
        {"a new track from the tracker", {{0.0}, {0.0}, {1.82}}, 2},
    };
    TovixAlgCoreMessageSetClock(&frozenClock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tUnit* ps = make();
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonar sonar;
        defaults(&sonar);
        tTovixAlgCoreSonarMainCtrlPrediction* pp = ps->psExtraction->psPrediction;
        Store store;
        MessageCapture messages;
        int iRefused = 0;
        double dStateTime = 0.0;  // stamp of the contact the state stands at
        for (size_t k = 0; k < c.stamps.size(); ++k)
        {
            SCOPED_TRACE(k);
            const tTovixAlgCoreSonarMainCtrlPredList* pl = TovixAlgCoreSonarMainCtrlPredictionFindList(pp, 1);
            std::vector<float> before;
            if (pl != nullptr)
            {
                before.assign(pl->pfStateEstX, pl->pfStateEstX + 9);
                for (int i = 0; i < 9; ++i)
                    before.insert(before.end(), pl->ppfCovMatP[i], pl->ppfCovMatP[i] + 9);
            }
            for (double t : c.stamps[k])
                store.append(1, 60.0 + 3.0 * k, 40.0 - 2.0 * k, 0.5, t);
            const tSnapContact& newest = store.tracks[0].history.back();
            const double T = pl == nullptr ? newest.fTimeStamp : newest.fTimeStamp - dStateTime;
            if (pl == nullptr || T > 0.0)
                dStateTime = newest.fTimeStamp;
            TovixAlgCoreSonarMctrlUnitCycle(ps, &sonar, store.publish());
            pl = TovixAlgCoreSonarMainCtrlPredictionFindList(pp, 1);
            ASSERT_NE(pl, nullptr);
            std::vector<float> after(pl->pfStateEstX, pl->pfStateEstX + 9);
            for (int i = 0; i < 9; ++i)
                after.insert(after.end(), pl->ppfCovMatP[i], pl->ppfCovMatP[i] + 9);
            for (float v : after)
                ASSERT_TRUE(std::isfinite(v));
            if (T <= 0.0)
            {
                ++iRefused;
                if (before.empty())
                {
                    // A new track stands at its first contact with P = I.
                    EXPECT_NEAR(after[0], newest.fPosX, 1e-3);
                    EXPECT_NEAR(after[1], newest.fPosY, 1e-3);
                    for (int i = 0; i < 9; ++i)
                        EXPECT_EQ(after[9 + 10 * i], 1.0f);
                }
                else
                {
                    EXPECT_EQ(after, before);
                }
            }
            else
            {
                EXPECT_NE(after, before);
            }
            EXPECT_EQ(pp->iRefusedSteps, iRefused);
            EXPECT_TRUE(allFinite(ps->pppfDecisionMapMain, ps->sGeo));
        }
        EXPECT_EQ(iRefused, c.iRefused);
        EXPECT_EQ(messages.count("filter step with a time step <= 0 s was refused", TOVIX_MESSAGE_WARNING), 1);
        const tTovixAlgCoreSonarMctrlConeSet* psCone = TovixAlgCoreSonarMctrlUnitAcquireCone(ps);
        ASSERT_NE(psCone, nullptr);
        EXPECT_EQ(psCone->iNumTracks, 1);
        for (int v = 0; v < psCone->iNumTracks * psCone->iNumPoints * 3; ++v)
            EXPECT_TRUE(std::isfinite(psCone->pfPoints[v]));
        TovixAlgCoreSonarMctrlUnitReleaseCone(ps, psCone);
        EXPECT_EQ(pp->iNonFiniteCones, 0);
        EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
    }
    TovixAlgCoreMessageSetClock(nullptr);
}

// Ten cycles of two path laws (one standing) against the model, with the
// settings changing between cycles: every extraction mode, the reduction
// modes, the three decision modes, a track replaced.
TEST_F(SonarMctrlTest, MctrlUnitCognitiveCycleMatchesTheModel)
{
    for (int iVariant = 0; iVariant < 2; ++iVariant)
    {
        SCOPED_TRACE(iVariant);
        tUnit* ps = make();
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonar sonar;
        defaults(&sonar);
        Store store;
        std::string log;
        logGeometry(&log, ps);
        g_iGuiRequests = 0;
        TovixAlgCoreSetGuiRequestReceiver(&countRequests);
        for (int p = 1; p <= 10; ++p)
        {
            SCOPED_TRACE(p);
            const double t = 1.82 * p;
            store.append(1, 120 + 2.0 * t, 40 - 1.0 * t + 0.02 * t * t, 0, t);
            if (p < 6 || iVariant == 0)
                store.append(2, -80, 150, 0, t);  // standing: speed 0
            else if (p == 6)
                store.remove(2);
            if (p >= 6 && iVariant == 1)
                store.append(3, 300 - 4.0 * t, -100, 0, t);
            if (iVariant == 1)
            {
                sonar.iExtractionMode = p % 6;
                sonar.iReductionMode = p % 2;
                sonar.iDecisionMode = p % 3;
                sonar.fStandardDeviationOfModeOffsetModule = p < 5 ? 50.0f : 30.0f;
            }
            logCycle(&log, ps, &sonar, store.publish());
            EXPECT_EQ(g_iGuiRequests, p);
            EXPECT_TRUE(allFinite(ps->pppfDecisionMapMain, ps->sGeo));
            EXPECT_TRUE(std::isfinite(sonar.fRangeOfInterest) && std::isfinite(sonar.fMctrlSearchAreaSum));
            EXPECT_EQ(sonar.fRangeOfInterest, ps->sResult.fRangeExtent);
            EXPECT_EQ(sonar.iMctrlCentreRangeIndex, ps->sResult.iRangeIndex);
            EXPECT_EQ(sonar.fMctrlCentreAzimuth, ps->sResult.fCentreAzimuth);
        }
        double dFilter = 1.0;
        int iDecision = -1;
        const double dMap = replayCheck(log, &dFilter, &iDecision);
        EXPECT_LT(dMap, 1e-5);
        EXPECT_LT(dFilter, 1e-4);
        EXPECT_EQ(iDecision, 0);
        if (iVariant == 0)
        {
            EXPECT_GT(ps->sResult.fSum, 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
    }
}

TEST_F(SonarMctrlTest, WithoutCognitiveModeOnlyTheProfiler)
{
    tUnit* ps = make();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonar sonar;
    defaults(&sonar);
    sonar.bEnableCognitiveMode = 0;
    g_iGuiRequests = 0;
    TovixAlgCoreSetGuiRequestReceiver(&countRequests);
    TovixAlgCoreSonarMctrlUnitProcess(ps, &sonar);
    EXPECT_EQ(ps->iCycles, 0);
    EXPECT_EQ(g_iGuiRequests, 0);
    sonar.bEnableCognitiveMode = 1;
    sonar.iPingFrameCounter = 3;  // not the cycle's first frame
    TovixAlgCoreSonarMctrlUnitProcess(ps, &sonar);
    EXPECT_EQ(ps->iCycles, 0);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

// ------------------------------------------------------------- growth

struct GrowCase
{
    const char* pcName;
    int Nr, Na, Ne;
    int iLimit;  // 0: the number of cells
    std::vector<std::pair<std::vector<int>, float>> cells;  // (k, j, i), value; the rest fill
    float fFill;
    float fThreshold;
    int r, a, e;
};

TEST_F(SonarMctrlTest, GrowthMatchesTheExplicitStackModel)
{
    const GrowCase cases[] = {
        {"single cell", 6, 8, 1, 0, {{{2, 3, 0}, 5.0f}}, 0.1f, 4.0f, 2, 3, 0},
        {"maximum not above the threshold", 5, 6, 2, 0, {{{1, 1, 0}, 0.0f}}, -1.0f, 0.0f, 1, 1, 0},
        {"negative map", 5, 6, 2, 0, {{{1, 1, 0}, -0.5f}}, -1.0f, -0.475f, 1, 1, 0},
        {"wrap at azimuth 0", 6, 10, 1, 0, {{{3, 0, 0}, 2.0f}, {{3, 9, 0}, 2.0f}, {{3, 8, 0}, 2.0f}, {{3, 1, 0}, 2.0f}},
         0.0f, 1.0f, 3, 0, 0},
        {"negative range", 6, 10, 1, 0, {{{0, 2, 0}, 2.0f}, {{1, 2, 0}, 2.0f}, {{1, 7, 0}, 2.0f}, {{2, 7, 0}, 2.0f},
                                         {{0, 7, 0}, 2.0f}}, 0.0f, 1.0f, 1, 2, 0},
        {"constant map to the probe limit", 7, 9, 3, 0, {}, 1.0f, 0.5f, 3, 4, 1},
        {"probe limit cuts the area", 7, 9, 3, 40, {}, 1.0f, 0.5f, 3, 4, 1},
        {"elevation layers", 4, 6, 4, 0, {{{1, 2, 3}, 3.0f}, {{1, 2, 2}, 3.0f}, {{1, 2, 1}, 3.0f}, {{2, 2, 1}, 3.0f}},
         0.0f, 1.0f, 1, 2, 3},
    };
    std::string log;
    tUnit* ps = make();
    ASSERT_NE(ps, nullptr);
    for (const GrowCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        // A decision module of this geometry.
        const tTovixAlgCoreSonarMctrlGeometry g = {0, 0, 0, 1.0f, c.Nr, 0, 0, float(c.Na), 1.0f, c.Na,
                                                   0, 0, 0, 1.0f, c.Ne};
        tTovixAlgCoreSonarMainCtrlDecision* pd =
            TovixAlgCoreSonarMainCtrlDecisionInit(ps->psMemManagement, ps->psProfiler, 64, 44100.0f, &g);
        ASSERT_NE(pd, nullptr);
        std::vector<double> v = {double(c.Nr), double(c.Na), double(c.Ne), c.fThreshold, double(c.r),
                                 double(c.a), double(c.e)};
        const int n = c.Nr * c.Na * c.Ne;
        const int iLimit = c.iLimit > 0 ? c.iLimit : n;
        v.push_back(iLimit);
        for (int k = 0; k < c.Nr; ++k)
            for (int j = 0; j < c.Na; ++j)
                for (int i = 0; i < c.Ne; ++i)
                    pd->pppfDecisionMap[k][j][i] = c.fFill;
        for (const auto& cell : c.cells)
            pd->pppfDecisionMap[cell.first[0]][cell.first[1]][cell.first[2]] = cell.second;
        for (int k = 0; k < c.Nr; ++k)
            for (int j = 0; j < c.Na; ++j)
                for (int i = 0; i < c.Ne; ++i)
                    v.push_back(pd->pppfDecisionMap[k][j][i]);
        tTovixAlgCoreSonarMainCtrlGrowth gr = {};
        gr.fThreshold = c.fThreshold;
        gr.aiMin[0] = gr.aiMax[0] = c.r;
        gr.aiMin[1] = gr.aiMax[1] = c.a;
        gr.aiMin[2] = gr.aiMax[2] = c.e;
        gr.iProbeLimit = iLimit;
        TovixAlgCoreSonarMainCtrlDecisionGrow(pd, &gr, c.r, c.a, c.e);
        v.push_back(gr.fSum);
        for (int d = 0; d < 3; ++d)
            v.push_back(gr.aiMin[d]);
        for (int d = 0; d < 3; ++d)
            v.push_back(gr.aiMax[d]);
        v.push_back(gr.iProbes);
        put(&log, "grow", v);
        if (std::string(c.pcName) == "single cell")
        {
            EXPECT_EQ(gr.fSum, 5.0f);
            EXPECT_EQ(gr.aiMax[0] - gr.aiMin[0] + gr.aiMax[1] - gr.aiMin[1], 0);
        }
        if (std::string(c.pcName).find("maximum") == 0 || std::string(c.pcName) == "negative map")
        {
            EXPECT_EQ(gr.fSum, 0.0f);
        }
        if (std::string(c.pcName) == "wrap at azimuth 0")
        {
            EXPECT_EQ(gr.aiMin[1], -2);  // index 8 reached as -2
        }
        if (std::string(c.pcName) == "negative range")
        {
            EXPECT_LT(gr.aiMin[0], 0);
        }
        if (std::string(c.pcName) == "probe limit cuts the area")
        {
            EXPECT_EQ(gr.iProbes, 40);
        }
        EXPECT_EQ(TovixAlgCoreSonarMainCtrlDecisionFree(pd), 0);
    }
    double dFilter = 0;
    int iDecision = -1;
    replayCheck(log, &dFilter, &iDecision);
    EXPECT_EQ(iDecision, 0);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

struct BigGrowth
{
    tTovixAlgCoreSonarMainCtrlDecision* pd;
    tTovixAlgCoreSonarMainCtrlDecisionResult r;
    T_FLOAT*** map;
};

void* growBig(void* pv)
{
    BigGrowth* p = static_cast<BigGrowth*>(pv);
    TovixAlgCoreSonarMainCtrlDecisionProcess(p->pd, p->map, 1, nullptr, 0.5f, &p->r);
    return nullptr;
}

TEST_F(SonarMctrlTest, AFiveKilometreMapGrowsOnA256KiBStack)
{
    // 0 .. 5000 m in 1 m: 5001 x 73 cells, all above the threshold.
    tUnit* ps = make(5000.0f, 1.0f, 5.0f);
    ASSERT_NE(ps, nullptr);
    const tTovixAlgCoreSonarMctrlGeometry& g = ps->sGeo;
    ASSERT_EQ(g.iMapNumRange * g.iMapNumAzimuth, 365073);
    for (int k = 0; k < g.iMapNumRange; ++k)
        for (int j = 0; j < g.iMapNumAzimuth; ++j)
            ps->pppfDecisionMapMain[k][j][0] = 1.0f;
    BigGrowth big = {ps->psDecision, {}, ps->pppfDecisionMapMain};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t th;
    ASSERT_EQ(pthread_create(&th, &attr, growBig, &big), 0);
    pthread_join(th, nullptr);
    pthread_attr_destroy(&attr);
    // The probes (accepted or not) stop at the number of cells: about half
    // the map is taken, each accepted cell adding exactly 1.
    int iLeft = 0;
    for (int k = 0; k < g.iMapNumRange; ++k)
        for (int j = 0; j < g.iMapNumAzimuth; ++j)
            iLeft += ps->psDecision->pppfDecisionMap[k][j][0] != 1.17549435e-38f;
    EXPECT_GT(iLeft, 0);
    EXPECT_EQ(big.r.fSum, float(365073 - iLeft));
    EXPECT_GT(big.r.iRangeCells, 1000);
    EXPECT_EQ(big.r.iAzimuthCells, 72);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

// ---------------------------------------------------- inside the sonar

TEST_F(SonarMctrlTest, CognitiveCycleInsideTheSonarInlineAndOnAPool)
{
    writeConfigFile("sonar.ini",
                    "EnableMultichannelCorrelation = false\nEnableTracking = true\nEnableMainControlUnit = true\n"
                    "MctrlUnitEnableCognitiveMode = true\n"
                    "EnableSignalGeneration = false\nEnableTransmitBeamformer = false\n"
                    "EnableOutputNormalization = false\nEnableDetection = true\nEnableCfar = false\n"
                    "EnableCca = false\n");
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        SCOPED_TRACE(iPool ? "pool of 2" : "inline");
        std::unique_ptr<TovixJobPool> pool(iPool ? createJobPool(2, 16) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psMctrlUnit, nullptr);
        tTovixAlgCoreSonarTrackSimulation* psSim = ps->psTracking->psTrackSimulation;
        ASSERT_NE(psSim, nullptr);
        tTovixAlgCoreSonarTrackSimulationPathLaw laws[2] = {};
        laws[0].fStartPosX = 150.0f;
        laws[0].fStartPosY = 60.0f;
        laws[0].fStartVelX = 2.0f;
        laws[1].fStartPosX = -100.0f;
        laws[1].fStartPosY = 120.0f;  // standing
        ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, 0, &laws[0]));
        ASSERT_TRUE(TovixAlgCoreSonarTrackSimulationStorePathLaw(psSim, 1, &laws[1]));
        TovixAlgCoreFieldStore(&psSim->iNumSimulatedTracks, 2);
        TovixAlgCoreFieldStore(&psSim->bPathLawsSet, 1);
        std::string log;
        logGeometry(&log, ps->psMctrlUnit);
        g_iGuiRequests = 0;
        TovixAlgCoreSetGuiRequestReceiver(&countRequests);
        // Each ping: the job tracks and builds the map on its own set; the
        // processing thread's frame 0 writes the decision back.
        for (int p = 0; p < 10; ++p)
        {
            const tTovixAlgCoreSonarDetectionSet* psSet = nullptr;
            int iBefore = 0;
            logCycleRun(&log, ps->psMctrlUnit, ps, [&] {
                ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
                TovixAlgCoreSonarSubmitDetectionJob(ps);
                TovixAlgCoreSonarWaitForDetection(ps);
                psSet = TovixAlgCoreSonarAcquireDetectionSet(ps);
                iBefore = g_iGuiRequests;
                ps->iPingFrameCounter = 0;
                TovixAlgCoreSonarMctrlUnitProcess(ps->psMctrlUnit, ps);
                ps->iPingFrameCounter = 1;  // no second write-back in the cycle's later frames
                TovixAlgCoreSonarMctrlUnitProcess(ps->psMctrlUnit, ps);
                return psSet;
            });
            ASSERT_NE(psSet, nullptr);
            EXPECT_EQ(g_iGuiRequests - iBefore, 1);
            EXPECT_EQ(psSet->iNumTracks, 2);
            TovixAlgCoreSonarReleaseDetectionSet(ps, psSet);
            EXPECT_EQ(ps->psMctrlUnit->iBuilds, p + 1);
            EXPECT_EQ(ps->psMctrlUnit->iCycles, p + 1);
            EXPECT_EQ(ps->fRangeOfInterest, ps->psMctrlUnit->sResult.fRangeExtent);
            EXPECT_EQ(ps->fMctrlSearchAreaSum, ps->psMctrlUnit->sResult.fSum);
            EXPECT_EQ(ps->iMctrlCentreRangeIndex, ps->psMctrlUnit->sResult.iRangeIndex);
            EXPECT_TRUE(allFinite(ps->psMctrlUnit->pppfDecisionMapMain, ps->psMctrlUnit->sGeo));
        }
        double dFilter = 1.0;
        int iDecision = -1;
        EXPECT_LT(replayCheck(log, &dFilter, &iDecision), 1e-5);
        EXPECT_LT(dFilter, 1e-4);
        EXPECT_EQ(iDecision, 0);
        // Without a new build frame 0 writes nothing back; with the cognitive
        // mode off at submission the job builds nothing.
        ps->iPingFrameCounter = 0;
        const int iCycles = ps->psMctrlUnit->iCycles;
        TovixAlgCoreSonarMctrlUnitProcess(ps->psMctrlUnit, ps);
        EXPECT_EQ(ps->psMctrlUnit->iCycles, iCycles);
        TovixAlgCoreFieldStore(&ps->bEnableCognitiveMode, 0);
        ps->iDetectionFrameIndex = ps->iDetectionFrames - 1;
        TovixAlgCoreSonarSubmitDetectionJob(ps);
        TovixAlgCoreSonarWaitForDetection(ps);
        EXPECT_EQ(ps->psMctrlUnit->iBuilds, iCycles);
        TovixAlgCoreFieldStore(&ps->bEnableCognitiveMode, 1);
        TovixAlgCoreSonarMctrlUnitProcess(ps->psMctrlUnit, ps);
        EXPECT_EQ(ps->psMctrlUnit->iCycles, iCycles);
        EXPECT_EQ(TovixAlgCoreSonarReset(ps), 0);
        EXPECT_EQ(ps->psMctrlUnit->iCycles, 0);
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
        setTovixJobPool(nullptr);
    }
}

// What the unit publishes for the decision plot: after init and after a
// reset the cleared maps (build 0), after each build the first elevation
// cell of its four live maps, its geometry and its decision.  Three
// elevation cells, so that a wrong cell is seen; a held set is left alone
// by the next builds.
TEST_F(SonarMctrlTest, PublishesTheFirstElevationCellOfEachMapAndTheDecision)
{
    tUnit* ps = TovixAlgCoreSonarMctrlUnitInit(psRoot, psRootProfiler, 64, 44100.0f, 0.0f, 300.0f, 300.0f, 10.0f,
                                               31, -180.0f, 180.0f, 360.0f, 10.0f, 37, 80.0f, 100.0f, 20.0f, 10.0f,
                                               3, 9, 3, 3, 9, 10.0f, 22.5f);
    ASSERT_NE(ps, nullptr);
    const int R = ps->sGeo.iMapNumRange, A = ps->sGeo.iMapNumAzimuth;
    tTovixAlgCoreSonar sonar;
    defaults(&sonar);
    Store store;
    // The published set against the unit's live maps (one thread here).
    auto check = [&](const tTovixAlgCoreSonarMctrlDecisionSet* psSet, bool bCleared) {
        ASSERT_NE(psSet, nullptr);
        EXPECT_EQ(psSet->iBuild, ps->iBuilds);
        EXPECT_EQ(psSet->sGeo.iMapNumRange, R);
        EXPECT_EQ(psSet->sGeo.iMapNumAzimuth, A);
        EXPECT_EQ(psSet->sGeo.fMapAzimuthResolution, 10.0f);
        EXPECT_EQ(psSet->sResult.iRangeIndex, ps->sResult.iRangeIndex);
        EXPECT_EQ(psSet->sResult.iAzimuthIndex, ps->sResult.iAzimuthIndex);
        EXPECT_EQ(psSet->sResult.iRangeCells, ps->sResult.iRangeCells);
        EXPECT_EQ(psSet->sResult.iAzimuthCells, ps->sResult.iAzimuthCells);
        EXPECT_EQ(psSet->sResult.fSum, ps->sResult.fSum);
        const tTovixAlgCoreSonarMainCtrlExtraction* ex = ps->psExtraction;
        T_FLOAT*** maps[TOVIX_MCTRL_NUM_MAPS] = {ps->pppfDecisionMapMain, ex->pppfDecisionMapPrediction,
                                                 ex->pppfDecisionMapModeOffset, ex->pppfReductionMap};
        int iWrong = 0, iNonZero = 0;
        for (int m = 0; m < TOVIX_MCTRL_NUM_MAPS; ++m)
            for (int r = 0; r < R; ++r)
                for (int a = 0; a < A; ++a)
                {
                    const float v = psSet->pfMaps[(size_t(m) * R + r) * A + a];
                    iWrong += v != maps[m][r][a][0];
                    iNonZero += v != 0.0f;
                }
        EXPECT_EQ(iWrong, 0);
        EXPECT_EQ(iNonZero == 0, bCleared);
    };
    const tTovixAlgCoreSonarMctrlDecisionSet* psFirst = TovixAlgCoreSonarMctrlUnitAcquireDecision(ps);
    check(psFirst, true);
    TovixAlgCoreSonarMctrlUnitReleaseDecision(ps, psFirst);
    const tTovixAlgCoreSonarMctrlDecisionSet* psHeld = nullptr;
    std::vector<float> held;
    for (int p = 1; p <= 6; ++p)
    {
        SCOPED_TRACE(p);
        const double t = 1.82 * p;
        store.append(1, 120 + 2.0 * t, 40 - 1.0 * t, 0, t);
        store.append(2, -80, 150, 10, t);
        sonar.iExtractionMode = p % 6;
        sonar.fStandardDeviationOfModeOffsetModule = 30.0f + 5.0f * float(p);
        TovixAlgCoreSonarMctrlUnitCycle(ps, &sonar, store.publish());
        const tTovixAlgCoreSonarMctrlDecisionSet* psSet = TovixAlgCoreSonarMctrlUnitAcquireDecision(ps);
        check(psSet, false);
        if (p == 2)
        {
            // Held across the next builds: its content stays that of build 2.
            psHeld = psSet;
            held.assign(psSet->pfMaps, psSet->pfMaps + size_t(TOVIX_MCTRL_NUM_MAPS) * R * A);
        }
        else
            TovixAlgCoreSonarMctrlUnitReleaseDecision(ps, psSet);
    }
    ASSERT_NE(psHeld, nullptr);
    EXPECT_EQ(psHeld->iBuild, 2);
    EXPECT_TRUE(std::equal(held.begin(), held.end(), psHeld->pfMaps));
    TovixAlgCoreSonarMctrlUnitReleaseDecision(ps, psHeld);
    EXPECT_EQ(ps->iUnpublishedDecisions, 0);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitReset(ps), 0);
    const tTovixAlgCoreSonarMctrlDecisionSet* psCleared = TovixAlgCoreSonarMctrlUnitAcquireDecision(ps);
    check(psCleared, true);
    TovixAlgCoreSonarMctrlUnitReleaseDecision(ps, psCleared);
    EXPECT_EQ(TovixAlgCoreSonarMctrlUnitFree(ps), 0);
}

}  // namespace sonar_mctrl_test
