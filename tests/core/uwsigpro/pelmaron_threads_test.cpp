// The recorded-ping reader with a job pool while another thread (the GUI's
// part) writes its compass or reads its open file and reference position:
// every ping is read with one compass value and a new value reaches the
// pings read after it; every position read is a set the reader published
// (a file's name with that file's position).  Both run clean under the
// thread sanitizer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/jobs.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/pelmaron.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

typedef tTovixAlgCoreUwsigproPelmaron tPm;

const int kH = 8;    // hydrophones: no channel of the "Mod_1" repairs
const int kS = 200;  // samples per ping: 12 blocks, about 12.5 frames of 64

// A signal file of iPings pings in which raw channel b records b + 1 (real)
// and -(b + 1) (imaginary) at every sample, so that the rows of a ping show
// its rotation.
std::string pingFile(int iPings, const std::string& extraHeader)
{
    std::string s = "$SIGNAL_FILE\nSampleRate = 60000\nArray Size = " + std::to_string(kH) + " * " +
                    std::to_string(kS) + "\n" + extraHeader;
    for (int p = 0; p < iPings; ++p)
    {
        s += "$DATA\n";
        for (int i = 0; i < kS; ++i)
            for (int b = 0; b < kH; ++b)
            {
                const int16_t ai[2] = {int16_t(b + 1), int16_t(-(b + 1))};
                s.append(reinterpret_cast<const char*>(ai), sizeof(ai));
            }
    }
    return s;
}

class PelmaronThreadsTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        m_pings = m_folder + "pelmaron/";
        ASSERT_EQ(::mkdir(m_pings.c_str(), 0700), 0);
        writeConfigFile("pelmaron.ini", "NumberofHydrophons = " + std::to_string(kH) +
                                            "\nSamplesperHydrophonPing = " + std::to_string(kS) +
                                            "\nCurentSamplerate = 60000\nDesiredSamplerate = 240000\n"
                                            "CentreFrequency = 60000\n");
        m_pool.reset(createJobPool(2, 16));
        setTovixJobPool(m_pool.get());
    }
    void TearDown() override
    {
        setTovixJobPool(nullptr);
        m_pool.reset();
        CoreRootTest::TearDown();
    }
    std::string m_pings;
    std::unique_ptr<TovixJobPool> m_pool;
};

// The rotation of the ping in the reader's ring (rows 0 ... H - 1, the
// ping's S columns): row r holds channel (r - k) mod H, so k is read off
// row 0 and must hold for every row and column; -1 when it does not.
int pingRotation(const tPm* ps)
{
    const int b0 = int(ps->ppfRealPingBuffer[0][0]) - 1;
    const int k = ((-b0) % kH + kH) % kH;
    for (int r = 0; r < kH; ++r)
    {
        const float fExpected = float((r - k + kH) % kH + 1);
        for (int s = 0; s < kS; ++s)
            if (ps->ppfRealPingBuffer[r][s] != fExpected || ps->ppfImagPingBuffer[r][s] != -fExpected)
                return -1;
    }
    return k;
}

}  // namespace

// A GUI thread stores compass values (45 j + 10 degrees: a rotation by j
// rows of 8) as fast as it can while the reader runs with a pool of two
// workers on its own thread; then it stores one value at a time and waits
// for pings.  Every ping is rotated by one whole value, and the third ping
// taken after a store (the loader runs one ping ahead) has its rotation.
TEST_F(PelmaronThreadsTest, EveryPingIsReadWithOneCompassValue)
{
    for (int k = 0; k < 2; ++k)
        writeFileBytes(m_pings + "rot_" + std::to_string(k) + ".sig", pingFile(5, ""));
    tPm* ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, psRootProfiler, 64, 240000.0f);
    ASSERT_NE(ps, nullptr);

    std::mutex mutex;
    std::condition_variable pinged;
    std::vector<int> rotations;  // per ping taken; guarded by mutex
    std::atomic<bool> bStop{false};
    std::atomic<int> iPings{0};
    std::thread processing([&]() {
        int iLast = 0;
        while (!bStop.load())
        {
            TovixAlgCoreUwsigproPelmaronProcess(ps);
            if (ps->iPingCount != iLast)
            {
                iLast = ps->iPingCount;
                const int k = pingRotation(ps);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    rotations.push_back(k);
                }
                iPings.store(iLast);
                pinged.notify_all();
            }
        }
    });

    // The storm: stores between and during the loader's reads.
    long iStores = 0;
    while (iPings.load() < 120)
    {
        TovixAlgCoreFieldStore(&ps->dCompass, 45.0 * double(iStores % kH) + 10.0);
        ++iStores;
    }
    // One value at a time.
    const int aiRows[] = {3, 0, 6, 1, 7, 2, 5, 4};
    for (int j : aiRows)
    {
        TovixAlgCoreFieldStore(&ps->dCompass, 45.0 * j + 10.0);
        std::unique_lock<std::mutex> lock(mutex);
        const size_t c = rotations.size();
        pinged.wait(lock, [&]() { return rotations.size() >= c + 3; });
        EXPECT_EQ(rotations[c + 2], j) << "third ping after storing " << j;
    }
    bStop.store(true);
    processing.join();

    std::set<int> seen;
    for (size_t i = 0; i < rotations.size(); ++i)
    {
        EXPECT_GE(rotations[i], 0) << "ping " << i + 1 << " mixes rotations";
        seen.insert(rotations[i]);
    }
    std::printf("%ld compass stores, %zu pings, %zu different rotations\n", iStores, rotations.size(), seen.size());
    EXPECT_EQ(seen.size(), size_t(kH));
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
}

// Five files, each with its own reference position and two pings, played
// while a GUI thread reads the open file and position after every frame
// (and as often as it can in between): every set read names a file with
// that file's position, or no file with a position a header gave (or the
// start's 0, 0), and every file is seen open.
TEST_F(PelmaronThreadsTest, EveryPositionReadIsOneTheReaderPublished)
{
    std::map<std::string, std::pair<double, double>> files;
    for (int k = 0; k < 5; ++k)
    {
        const std::string name = "pos_" + std::to_string(k) + ".sig";
        const double dLat = 50.0 + 0.5 * k, dLon = -(20.0 + 0.25 * k);
        files[name] = {dLat, dLon};
        char acHeader[128];
        std::snprintf(acHeader, sizeof(acHeader), "Pelm Reference Lat = %.3f\nPelm Reference Long = %.3f\n", dLat,
                      dLon);
        writeFileBytes(m_pings + name, pingFile(2, acHeader));
    }
    tPm* ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, psRootProfiler, 64, 240000.0f);
    ASSERT_NE(ps, nullptr);
    tTovixUwsigproPelmaronPosition sStart;
    ASSERT_TRUE(TovixAlgCoreUwsigproPelmaronPosition(ps, &sStart));
    EXPECT_FALSE(sStart.bFileOpen);
    EXPECT_STREQ(sStart.acFileName, "");

    const int kFrames = 3 * 5 * 2 * 13;  // every file three times
    std::atomic<int> iReads{0};
    std::atomic<bool> bDone{false};
    std::thread processing([&]() {
        for (int i = 0; i < kFrames; ++i)
        {
            const int iBefore = iReads.load();
            TovixAlgCoreUwsigproPelmaronProcess(ps);
            // At least one read per frame (the reads run meanwhile too).
            while (iReads.load() == iBefore)
                std::this_thread::yield();
        }
        bDone.store(true);
    });
    std::set<std::string> open;
    int iBad = 0, iClosed = 0;
    while (!bDone.load())
    {
        tTovixUwsigproPelmaronPosition s;
        if (!TovixAlgCoreUwsigproPelmaronPosition(ps, &s))
            ++iBad;
        const std::pair<double, double> position(s.dReferenceLat, s.dReferenceLong);
        if (s.bFileOpen)
        {
            const auto it = files.find(s.acFileName);
            if (it == files.end() || it->second != position)
                ++iBad;
            else
                open.insert(s.acFileName);
        }
        else
        {
            ++iClosed;
            bool bKnown = s.acFileName[0] == '\0' && position == std::make_pair(0.0, 0.0);
            for (const auto& f : files)
                bKnown = bKnown || (s.acFileName[0] == '\0' && f.second == position);
            if (!bKnown)
                ++iBad;
        }
        iReads.fetch_add(1);
    }
    processing.join();
    std::printf("%d sets read (%d without a file open), %zu files seen open\n", iReads.load(), iClosed, open.size());
    EXPECT_EQ(iBad, 0);
    EXPECT_EQ(open.size(), files.size());
    EXPECT_EQ(ps->iUnpublishedPositions, 0);
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
}
