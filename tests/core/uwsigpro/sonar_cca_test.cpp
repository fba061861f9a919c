// The sonar's connected-component analysis: random detection maps at 2-30 %
// density labelled against scipy's 8-connected labelling (count, sizes,
// boxes, peaks with distinct amplitudes), the hand-made shapes (staircase, V,
// ties of equal regions, order of the contacts, zero amplitudes, a full
// region pool) as one table, and the contact fields with their filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/uwsigpro/sonar/cca.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

// A detection map with its amplitudes, held as the sonar holds them.
struct Map
{
    int iBeams = 0, iCells = 0;
    std::vector<T_BOOL> det;    // [beam][cell]
    std::vector<T_FLOAT> amp;   // [cell][beam]
    std::vector<const T_BOOL*> detRows;
    std::vector<const T_FLOAT*> ampRows;

    Map(int beams, int cells) : iBeams(beams), iCells(cells), det(size_t(beams * cells)), amp(size_t(beams * cells)) {}
    T_BOOL& at(int r, int c) { return det[size_t(r * iCells + c)]; }
    T_FLOAT& value(int r, int c) { return amp[size_t(c * iBeams + r)]; }
    void bind()
    {
        detRows.resize(size_t(iBeams));
        ampRows.resize(size_t(iCells));
        for (int r = 0; r < iBeams; ++r)
            detRows[size_t(r)] = &det[size_t(r * iCells)];
        for (int c = 0; c < iCells; ++c)
            ampRows[size_t(c)] = &amp[size_t(c * iBeams)];
    }
};

// Rows are beams; '.' unset, a digit a set cell with that amplitude.
Map fromText(const std::vector<std::string>& rows)
{
    Map m(int(rows.size()), int(rows[0].size()));
    for (int r = 0; r < m.iBeams; ++r)
        for (int c = 0; c < m.iCells; ++c)
            if (rows[size_t(r)][size_t(c)] != '.')
            {
                m.at(r, c) = 1;
                m.value(r, c) = T_FLOAT(rows[size_t(r)][size_t(c)] - '0');
            }
    m.bind();
    return m;
}

struct Result
{
    int iNumContacts = -1;
    int iNumSim = -1;
    std::vector<T_FLOAT> regions;
    std::vector<tTovixAlgCoreSonarContactData> contacts;
};

class SonarCcaTest : public CoreRootTest
{
protected:
    tTovixAlgCoreSonarCca* make(const Map& m, int iMaxContacts, float fCellLength = 1.0f)
    {
        return TovixAlgCoreSonarCcaInit(psRoot, psRootProfiler, 64, 44100.0f, 0.7f, iMaxContacts, m.iCells, m.iBeams,
                                        120.0f, 2.0f, 3, 0, fCellLength);
    }
    Result run(tTovixAlgCoreSonarCca* ps, Map& m)
    {
        Result res;
        res.regions.assign(size_t(std::max(1, m.iBeams * m.iCells / 4) * TOVIX_SONAR_CCA_REGION_FLOATS), -1.0f);
        res.contacts.assign(size_t(std::max(1, ps->iMaxContacts)), tTovixAlgCoreSonarContactData());
        T_FLOAT fReserved = -1.0f;
        TovixAlgCoreSonarCcaProcess(ps, 7, res.contacts.data(), m.ampRows.data(), m.detRows.data(),
                                    &res.iNumContacts, res.regions.data(), &res.iNumSim, &fReserved);
        EXPECT_EQ(fReserved, 0.0f);
        return res;
    }
};

// "count@range,beam[r0-r1,b0-b1]" per region of the list output, list order.
std::string describe(const Result& res, int iNumRegions)
{
    std::ostringstream s;
    for (int i = 0; i < iNumRegions; ++i)
    {
        const T_FLOAT* p = &res.regions[size_t(i * TOVIX_SONAR_CCA_REGION_FLOATS)];
        s << (i > 0 ? " " : "") << p[2] << "@" << p[0] << "," << p[1] << "[" << p[4] << "-" << p[5] << "," << p[6]
          << "-" << p[7] << "]";
    }
    return s.str();
}

int countRegions(const Result& res)
{
    int n = 0;
    while (size_t((n + 1) * TOVIX_SONAR_CCA_REGION_FLOATS) <= res.regions.size() &&
           res.regions[size_t(n * TOVIX_SONAR_CCA_REGION_FLOATS + 2)] > 0.0f)
        ++n;
    return n;
}

TEST_F(SonarCcaTest, ShapesTiesAndOrderAsATableOfCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        int iMaxContacts;
        const char* regions;  // list order, newest first
        int iPoolMessages;
    };
    const Case cases[] = {
        {"staircase", {"1.....", ".2....", "..3...", "...4..", "....5."}, 300, "5@4,4[0-4,0-4]", 0},
        {"staircase rising", {"....5.", "...4..", "..3...", ".2....", "1....."}, 300, "5@4,0[0-4,0-4]", 0},
        // The arms (peaks 9 and 2) meet in the bottom row: NE's region
        // absorbs on equal counts, the peak is the larger arm's.
        {"V", {".9...1", "..1.2.", "...3.."}, 300, "5@1,0[1-5,0-2]", 0},
        {"V other arm", {".1...9", "..2.1.", "...3.."}, 300, "5@5,0[1-5,0-2]", 0},
        // W (2 cells) and NE (2 cells), equal peaks: W's region survives and,
        // as peaks are equal, takes the absorbed region's peak position.
        {"W/NE tie", {"...55", "555.."}, 300, "5@3,0[0-4,0-1]", 0},
        // NW and NE of equal size: NE's region absorbs and takes NW's peak.
        {"NW/NE tie", {".55.55", "...5.."}, 300, "5@1,0[1-5,0-1]", 0},
        // NE's larger region absorbs W's and, peaks equal, takes W's position.
        {"W/NE larger NE absorbs", {"..555", "55..."}, 300, "5@0,1[0-4,0-1]", 0},
        {"newest first", {"1.2.", "....", ".3.."}, 300, "1@1,2[1-1,2-2] 1@2,0[2-2,0-0] 1@0,0[0-0,0-0]", 0},
        {"newest only when capacity short", {"1.2.", "....", ".3.."}, 2,
         "1@1,2[1-1,2-2] 1@2,0[2-2,0-0] 1@0,0[0-0,0-0]", 0},
        // Zero amplitudes: the peak stays on the region's first cell.
        {"zero amplitudes", {"....", "..00"}, 300, "2@2,1[2-3,1-1]", 0},
        {"column 0 joins above-right", {".1", "1."}, 300, "2@1,0[0-1,0-1]", 0},
        {"empty", {"...", "..."}, 300, "", 0},
        // 3 × 3 gives a pool of two regions: the rest is left out, said once.
        {"pool full", {"1.2", "...", "4.5"}, 300, "1@2,0[2-2,0-0] 1@0,0[0-0,0-0]", 1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Map m = fromText(k.rows);
        tTovixAlgCoreSonarCca* ps = make(m, k.iMaxContacts);
        ASSERT_NE(ps, nullptr);
        MessageCapture messages;
        Result res;
        for (int ping = 0; ping < 2; ++ping)  // the pool restarts between pings
        {
            res = run(ps, m);
            const int iRegions = countRegions(res);
            EXPECT_EQ(describe(res, iRegions), k.regions);
            EXPECT_EQ(res.iNumContacts, std::min(iRegions, k.iMaxContacts));
            EXPECT_EQ(res.iNumSim, std::min(3, k.iMaxContacts));
            for (int i = 0; i < res.iNumContacts; ++i)
            {
                const T_FLOAT* p = &res.regions[size_t(i * TOVIX_SONAR_CCA_REGION_FLOATS)];
                EXPECT_FLOAT_EQ(res.contacts[size_t(i)].fRange, p[0] * 0.5f);
                EXPECT_FLOAT_EQ(res.contacts[size_t(i)].fAzimuth, p[1] * 2.0f - 60.0f);
                EXPECT_EQ(res.contacts[size_t(i)].fLevel, 20.0f * std::log10(p[3]));
            }
        }
        EXPECT_EQ(messages.count("region pool is full", 2), k.iPoolMessages) << messages.dump();
        EXPECT_EQ(TovixAlgCoreSonarCcaFree(ps), 0);
    }
}

TEST_F(SonarCcaTest, RandomMapsEqualScipyLabelling)
{
    const double densities[] = {0.02, 0.05, 0.1, 0.2, 0.3};
    const int sizes[][2] = {{61, 1016}, {17, 40}, {40, 17}};
    std::mt19937 rng(97);
    std::vector<Map> maps;
    for (const auto& sz : sizes)
        for (double d : densities)
        {
            Map m(sz[0], sz[1]);
            std::vector<int> perm(size_t(sz[0] * sz[1]));
            std::iota(perm.begin(), perm.end(), 1);
            std::shuffle(perm.begin(), perm.end(), rng);
            std::bernoulli_distribution set(d);
            for (int r = 0; r < m.iBeams; ++r)
                for (int c = 0; c < m.iCells; ++c)
                {
                    m.at(r, c) = set(rng) ? 1 : 0;
                    m.value(r, c) = T_FLOAT(perm[size_t(r * m.iCells + c)]);
                }
            m.bind();
            maps.push_back(std::move(m));
        }
    std::string file;
    const int32_t n = int32_t(maps.size());
    file.append(reinterpret_cast<const char*>(&n), 4);
    for (const Map& m : maps)
    {
        file.append(reinterpret_cast<const char*>(&m.iBeams), 4);
        file.append(reinterpret_cast<const char*>(&m.iCells), 4);
        file.append(reinterpret_cast<const char*>(m.det.data()), m.det.size());
        file.append(reinterpret_cast<const char*>(m.amp.data()), m.amp.size() * sizeof(T_FLOAT));
    }
    writeFileBytes(m_folder + "maps.bin", file);
    const std::string out = runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/cca_label_ref.py"),
                                            m_folder + "cca_label_ref.py", m_folder + "maps.bin");
    std::istringstream ref(out);
    int iMostRegions = 0;
    for (Map& m : maps)
    {
        std::string word;
        int iRefCount = -1;
        ASSERT_TRUE(ref >> word >> iRefCount) << out.substr(0, 2000);
        ASSERT_EQ(word, "map");
        std::vector<std::vector<int>> expected(size_t(iRefCount), std::vector<int>(7));
        for (auto& row : expected)
            for (int& v : row)
                ref >> v;
        tTovixAlgCoreSonarCca* ps = make(m, 300);
        ASSERT_NE(ps, nullptr);
        const Result res = run(ps, m);
        const int iRegions = countRegions(res);
        ASSERT_EQ(iRegions, iRefCount) << m.iBeams << " x " << m.iCells;
        std::vector<std::vector<int>> mine;
        for (int i = 0; i < iRegions; ++i)
        {
            const T_FLOAT* p = &res.regions[size_t(i * TOVIX_SONAR_CCA_REGION_FLOATS)];
            mine.push_back({int(p[2]), int(p[4]), int(p[5]), int(p[6]), int(p[7]), int(p[0]), int(p[1])});
            // The reported peak value is the amplitude at the peak.
            EXPECT_EQ(p[3], m.value(int(p[1]), int(p[0])));
        }
        std::sort(mine.begin(), mine.end());
        EXPECT_EQ(mine, expected) << m.iBeams << " x " << m.iCells;
        EXPECT_EQ(res.iNumContacts, std::min(iRegions, 300));
        iMostRegions = std::max(iMostRegions, iRegions);
        EXPECT_EQ(TovixAlgCoreSonarCcaFree(ps), 0);
    }
    EXPECT_GT(iMostRegions, 1000);  // the 1016 × 61 maps have thousands of regions
}

TEST_F(SonarCcaTest, ContactFieldsFiltersAndSwitch)
{
    Map m(61, 1016);
    m.at(30, 1000) = 1;
    m.value(30, 1000) = 100.0f;
    m.at(3, 10) = 1;
    m.value(3, 10) = 0.5f;
    m.bind();
    // 29 samples per cell at 44.1 kHz and 1500 m/s: 0.98639 m of two-way path.
    const float fLength = TovixAlgCoreSonarCcaEffectiveCellLength(29, 1500.0f, 44100.0f);
    EXPECT_NEAR(fLength, 29.0 * 1500.0 / 44100.0, 1e-6);
    tTovixAlgCoreSonarCca* ps = make(m, 300, fLength);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bCcaAvailable, 1);
    EXPECT_EQ(ps->bCcaActive, 1);
    EXPECT_EQ(ps->iNumSimulatedTargets, 3);
    Result res = run(ps, m);
    ASSERT_EQ(res.iNumContacts, 2);
    const tTovixAlgCoreSonarContactData& far = res.contacts[0];  // newest region: scanned last
    EXPECT_NEAR(far.fRange, 1000 * 0.5 * 29.0 * 1500.0 / 44100.0, 1e-3);  // 493.2 m, not 500 m
    EXPECT_FLOAT_EQ(far.fAzimuth, 0.0f);
    EXPECT_EQ(far.fElevation, 90.0f);
    EXPECT_EQ(far.fSpeed, 0.0f);
    EXPECT_EQ(far.fSignalType, 7.0f);
    EXPECT_NEAR(far.fLevel, 40.0f, 1e-5);
    EXPECT_EQ(far.iTrackNumber, 0);
    EXPECT_EQ(far.bFilteredOut, 0);
    EXPECT_FLOAT_EQ(res.contacts[1].fAzimuth, 3 * 2.0f - 60.0f);
    EXPECT_NEAR(res.contacts[1].fLevel, 20.0 * std::log10(0.5), 1e-5);

    // Filters act only with Doppler data; speed is 0: outside [1, 10], inside
    // the clutter band.
    struct FilterCase
    {
        T_BOOL bDoppler, bSpeed, bClutter;
        float fMin, fMax;
        T_BOOL bExpected;
    };
    const FilterCase filters[] = {
        {0, 1, 1, 1.0f, 10.0f, 0}, {1, 1, 0, 1.0f, 10.0f, 1}, {1, 1, 0, -10.0f, 10.0f, 0},
        {1, 1, 0, -10.0f, -1.0f, 1}, {1, 0, 1, -10.0f, 10.0f, 1}, {1, 0, 0, 1.0f, 10.0f, 0},
    };
    for (const FilterCase& f : filters)
    {
        ps->bDopplerDataUsage = f.bDoppler;
        ps->bSpeedFilter = f.bSpeed;
        ps->bClutterFilter = f.bClutter;
        ps->fSpeedMin = f.fMin;
        ps->fSpeedMax = f.fMax;
        res = run(ps, m);
        ASSERT_EQ(res.iNumContacts, 2);
        EXPECT_EQ(res.contacts[0].bFilteredOut, f.bExpected);
        EXPECT_EQ(res.contacts[1].bFilteredOut, f.bExpected);
    }

    // Switched off: the count and the records stay as they were.
    ps->bCcaActive = 0;
    Result off;
    off.iNumContacts = 42;
    off.contacts.assign(300, tTovixAlgCoreSonarContactData());
    off.contacts[0].fRange = -5.0f;
    T_FLOAT fReserved = 3.0f;
    TovixAlgCoreSonarCcaProcess(ps, 7, off.contacts.data(), m.ampRows.data(), m.detRows.data(), &off.iNumContacts,
                                nullptr, &off.iNumSim, &fReserved);
    EXPECT_EQ(off.iNumContacts, 42);
    EXPECT_EQ(off.contacts[0].fRange, -5.0f);
    EXPECT_EQ(off.iNumSim, 3);
    EXPECT_EQ(fReserved, 0.0f);
    EXPECT_EQ(TovixAlgCoreSonarCcaReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSonarCcaFree(ps), 0);
}

TEST_F(SonarCcaTest, SimulatedTargetsLoweredToTheCapacity)
{
    Map m = fromText({"1...", "...."});
    tTovixAlgCoreSonarCca* ps =
        TovixAlgCoreSonarCcaInit(psRoot, psRootProfiler, 64, 44100.0f, 0.7f, 2, 4, 2, 120.0f, 2.0f, 5, 0, 1.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumSimulatedTargets, 2);
    EXPECT_EQ(run(ps, m).iNumSim, 2);
    EXPECT_EQ(TovixAlgCoreSonarCcaFree(ps), 0);
}

}  // namespace
