// Compressor tabs offscreen: starting values, what each control writes into
// the module struct, and the enabling of the threshold controls.

#include "gui/common/compressor.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/compressor.h"
#include "core/common/compressor_fd.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "test_support.h"

namespace gui_common_compressor_test {

namespace
{

const int kF = 64;
const float kFs = 48000.0f;

class CompressorTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override { TovixAlgCoreMemmanDeinit(psRoot); }
    tTovixAlgCoreConfig* load(const char* pcText)
    {
        const QString path = m_dir.path() + QStringLiteral("/c.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pcText);
        f.close();
        return TovixAlgCoreConfigLoad(path.toUtf8().constData());
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    QTemporaryDir m_dir;
};

std::vector<float> snapshot(const tTovixAlgCoreCommonCompressor* ps)
{
    std::vector<float> v;
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (const float* p : {ps->pfAttack, ps->pfAttackMs, ps->pfRelease, ps->pfRatio, ps->pfRatioX, ps->pfSmooth,
                               ps->pfSmoothingdBps, ps->pfThreshold, ps->pfThresholdOffset, ps->pfMakeUpGain,
                               ps->pfAutoThreshold})
            v.push_back(p[c]);
    for (int c = 0; c < ps->iNumChannels; ++c)
        v.push_back(float(ps->pbAutoThreshold[c]));
    return v;
}

}  // namespace

// Building writes nothing (a ratio of 2.5 stays 2.5 although the box shows
// whole numbers); the starting values come from the struct; the automatic
// threshold's state decides which controls are enabled.
TEST_F(CompressorTab, BuildsFromTheStructWithoutWriting)
{
    tTovixAlgCoreConfig* psConfig = load("C AutoThresholdChannel1 = true\r\nC RatioChannel0 = 2.5\r\n"
                                         "C AttackChannel0 = 12.5\r\nC MakeupGainChannel1 = 6\r\n"
                                         "C MinimumLevel = -60\r\n");
    tTovixAlgCoreCommonCompressor* ps = TovixAlgCoreCommonCompressorInit(psRoot, nullptr, psConfig, "C", kF, kFs, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    const std::vector<float> before = snapshot(ps);
    {
        TabAlgoStructureTovixCommonAudioEffectsCompressor tab(ps, nullptr, nullptr);
        ASSERT_EQ(tab.channels().size(), 2);
        EXPECT_EQ(snapshot(ps), before);
        WidgetCompressorChannel* p0 = tab.channels()[0];
        WidgetCompressorChannel* p1 = tab.channels()[1];
        EXPECT_EQ(p0->group()->title(), QStringLiteral("Channel 0"));
        EXPECT_DOUBLE_EQ(p0->attackBox()->value(), 12.5);
        EXPECT_NEAR(p0->releaseBox()->value(), 500.0, 1e-9);
        EXPECT_NEAR(p1->makeupBox()->value(), 6.0, 1e-4);
        EXPECT_DOUBLE_EQ(p0->thresholdBox()->minimum(), -60.0);
        EXPECT_TRUE(p0->thresholdBox()->isEnabled());
        EXPECT_FALSE(p0->offsetBox()->isEnabled());
        EXPECT_FALSE(p0->smoothingBox()->isEnabled());
        EXPECT_FALSE(p1->thresholdBox()->isEnabled());
        EXPECT_TRUE(p1->offsetBox()->isEnabled());
        EXPECT_TRUE(p1->smoothingBox()->isEnabled());
    }
    TovixAlgCoreCommonCompressorFree(ps);
}

// Attack 0 ms stores an infinite step and 0 ms for the writer; ratio and
// release write both forms; the smoothing rate follows its box.
TEST_F(CompressorTab, ControlsWriteBothForms)
{
    tTovixAlgCoreCommonCompressor* ps = TovixAlgCoreCommonCompressorInit(psRoot, nullptr, nullptr, "C", kF, kFs, 2);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonAudioEffectsCompressor tab(ps, nullptr, nullptr);
    WidgetCompressorChannel* p1 = tab.channels()[1];
    p1->attackBox()->setValue(0.0);
    EXPECT_TRUE(std::isinf(ps->pfAttack[1]));
    EXPECT_EQ(ps->pfAttackMs[1], 0.0f);
    EXPECT_NEAR(ps->pfAttack[0], 72.0 * (1000.0 / 150.0) * kF / kFs, 1e-4);  // other channel untouched
    p1->releaseBox()->setValue(100.0);
    EXPECT_NEAR(ps->pfRelease[1], 72.0 * 10.0 * kF / kFs, 1e-4);
    EXPECT_EQ(ps->pfReleaseMs[1], 100.0f);
    p1->ratioBox()->setValue(5.0);
    EXPECT_FLOAT_EQ(ps->pfRatio[1], 0.2f);
    EXPECT_EQ(ps->pfRatioX[1], 5.0f);
    p1->autoThresholdBox()->setChecked(true);
    p1->smoothingBox()->setValue(4.0);
    EXPECT_NEAR(ps->pfSmooth[1], 1.0 - std::pow(10.0, -4.0 * kF / (20.0 * kFs)), 1e-7);
    EXPECT_NEAR(ps->pfSmoothingdBps[1], 4.0f, 1e-4);
    TovixAlgCoreCommonCompressorFree(ps);
}

// Auto-threshold on: the automatic threshold starts at the side chain, the
// threshold controls swap their enabled state; off: the manual threshold
// comes back from its control.
TEST_F(CompressorTab, AutoThresholdSeedsFromTheSideChain)
{
    tTovixAlgCoreCommonCompressor* ps = TovixAlgCoreCommonCompressorInit(psRoot, nullptr, nullptr, "C", kF, kFs, 1);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonAudioEffectsCompressor tab(ps, nullptr, nullptr);
    WidgetCompressorChannel* p = tab.channels()[0];
    p->thresholdBox()->setValue(-24.0);
    EXPECT_EQ(ps->pfThreshold[0], -24.0f);
    ps->pfSideChaindB[0] = -17.5f;
    p->autoThresholdBox()->click();  // as a mouse click does
    EXPECT_EQ(ps->pbAutoThreshold[0], 1);
    EXPECT_EQ(ps->pfAutoThreshold[0], -17.5f);
    EXPECT_FALSE(p->thresholdBox()->isEnabled());
    EXPECT_TRUE(p->offsetBox()->isEnabled());
    ps->pfThreshold[0] = -7.5f;  // as the processing overwrites it
    p->autoThresholdBox()->click();  // as a mouse click does
    EXPECT_EQ(ps->pbAutoThreshold[0], 0);
    EXPECT_EQ(ps->pfThreshold[0], -24.0f);
    EXPECT_TRUE(p->thresholdBox()->isEnabled());
    EXPECT_FALSE(p->smoothingBox()->isEnabled());
    TovixAlgCoreCommonCompressorFree(ps);
}

// Frequency domain: the threshold control sets the whole row of its channel
// only, from the next frame on; auto-threshold on starts the automatic
// thresholds at the side-chain row, raised to the minimum level, and off
// gives the row the control's threshold again.
TEST_F(CompressorTab, FdThresholdWritesTheWholeRow)
{
    tTovixAlgCoreCommonCompressorFd* ps =
        TovixAlgCoreCommonCompressorFdInit(psRoot, nullptr, nullptr, "C", kF, kFs, 2, 7);
    ASSERT_NE(ps, nullptr);
    // A silent frame (levels far below the minimum level, so the automatic
    // thresholds stay where they start): the rows take the tab's requests.
    std::vector<std::vector<tTovixAlgCoreComplex>> silence(2, std::vector<tTovixAlgCoreComplex>(7));
    std::vector<tTovixAlgCoreComplex*> rows{silence[0].data(), silence[1].data()};
    auto frame = [&] { TovixAlgCoreCommonCompressorFdProcess(ps, rows.data(), rows.data()); };
    TabAlgoStructureTovixCommonCompressor tab(ps, nullptr, nullptr);
    ASSERT_EQ(tab.channels().size(), 2);
    WidgetCompressorFdChannel* p1 = tab.channels()[1];
    p1->thresholdBox()->setValue(-12.0);
    EXPECT_EQ(ps->pfThresholdChannel[1], -12.0f);
    EXPECT_EQ(ps->ppfThreshold[1][0], -30.0f);  // the row follows at the next frame
    frame();
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ(ps->ppfThreshold[1][k], -12.0f);
        EXPECT_EQ(ps->ppfThreshold[0][k], -30.0f);
    }
    for (int k = 0; k < 7; ++k)
        ps->ppfSideChaindB[1][k] = k % 2 ? -150.0f : -20.0f - float(k);
    p1->autoThresholdBox()->click();
    frame();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(ps->ppfAutoThreshold[1][k], k % 2 ? -80.0f : -20.0f - float(k)) << k;
    for (int k = 0; k < 7; ++k)
        ps->ppfThreshold[1][k] = 3.0f;
    p1->autoThresholdBox()->click();
    frame();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(ps->ppfThreshold[1][k], -12.0f);
    TovixAlgCoreCommonCompressorFdFree(ps);
}

// The frequency-domain group edits thresholds and switches the automatic
// threshold while a processing thread runs the module: every gain stays
// finite and within 0..1, the run is clean under ThreadSanitizer, and once
// a frame has passed after the last edit every subband of the channel holds
// the last threshold typed.
TEST_F(CompressorTab, FdEditsWhileProcessingRuns)
{
    const int S = 33;
    tTovixAlgCoreCommonCompressorFd* ps =
        TovixAlgCoreCommonCompressorFdInit(psRoot, nullptr, nullptr, "C", kF, kFs, 2, S);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonCompressorFdReset(ps);
    std::vector<std::vector<tTovixAlgCoreComplex>> data(2, std::vector<tTovixAlgCoreComplex>(size_t(S)));
    std::vector<tTovixAlgCoreComplex*> rows{data[0].data(), data[1].data()};
    std::atomic<bool> stop{false}, bad{false};
    std::atomic<long> frames{0};
    auto frame = [&](unsigned& seed) {
        for (auto& row : data)
            for (tTovixAlgCoreComplex& x : row)
            {
                seed = seed * 1664525u + 1013904223u;
                x = {float(seed >> 8) / float(1u << 24), 0.0f};
            }
        TovixAlgCoreCommonCompressorFdProcess(ps, rows.data(), rows.data());
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < S; ++k)
            {
                const float g = ps->ppfReduction[c][k];
                if (!std::isfinite(g) || g < 0.0f || g > 1.0f)
                    bad.store(true);
            }
    };
    {
        TabAlgoStructureTovixCommonCompressor tab(ps, nullptr, nullptr);
        WidgetCompressorFdChannel* p1 = tab.channels()[1];
        std::thread processing([&] {
            unsigned seed = 1;
            while (!stop.load())
            {
                frame(seed);
                frames.fetch_add(1);
            }
        });
        for (int i = 0; i < 200; ++i)
        {
            p1->thresholdBox()->setValue(-10.0 - double(i % 40));
            if (i % 10 == 0)
                p1->autoThresholdBox()->click();
            const long lFrame = frames.load();
            if (i % 8 == 0)
                while (frames.load() == lFrame)
                    std::this_thread::yield();
        }
        stop.store(true);
        processing.join();
        ASSERT_EQ(ps->pbAutoThreshold[1], 0);  // twenty clicks
        unsigned seed = 2;
        frame(seed);
        for (int k = 0; k < S; ++k)
            EXPECT_EQ(ps->ppfThreshold[1][k], -49.0f) << k;
        EXPECT_FALSE(bad.load());
    }
    TovixAlgCoreCommonCompressorFdFree(ps);
}

// The time-domain group edits the threshold and switches the automatic
// threshold while a processing thread runs the module: every gain stays
// finite and within 0..1 and the run is clean under ThreadSanitizer; a frame
// after the last edit the manual threshold is in use.
TEST_F(CompressorTab, EditsWhileProcessingRuns)
{
    tTovixAlgCoreCommonCompressor* ps = TovixAlgCoreCommonCompressorInit(psRoot, nullptr, nullptr, "C", kF, kFs, 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonCompressorReset(ps);
    std::vector<float> data(static_cast<size_t>(kF));
    float* pfRow = data.data();
    std::atomic<bool> stop{false}, bad{false};
    std::atomic<long> frames{0};
    auto frame = [&](unsigned& seed) {
        for (float& x : data)
        {
            seed = seed * 1664525u + 1013904223u;
            x = float(seed >> 8) / float(1u << 24) - 0.5f;
        }
        TovixAlgCoreCommonCompressorProcess(ps, &pfRow, &pfRow);
        const float g = ps->pfReduction[0];
        if (!std::isfinite(g) || g < 0.0f || g > 1.0f)
            bad.store(true);
    };
    {
        TabAlgoStructureTovixCommonAudioEffectsCompressor tab(ps, nullptr, nullptr);
        WidgetCompressorChannel* p = tab.channels()[0];
        std::thread processing([&] {
            unsigned seed = 1;
            while (!stop.load())
            {
                frame(seed);
                frames.fetch_add(1);
            }
        });
        for (int i = 0; i < 200; ++i)
        {
            p->thresholdBox()->setValue(-10.0 - double(i % 40));
            if (i % 10 == 0)
                p->autoThresholdBox()->click();
            const long lFrame = frames.load();
            if (i % 8 == 0)
                while (frames.load() == lFrame)
                    std::this_thread::yield();
        }
        stop.store(true);
        processing.join();
        ASSERT_EQ(ps->pbAutoThreshold[0], 0);  // twenty clicks
        unsigned seed = 2;
        frame(seed);
        EXPECT_EQ(ps->pfThreshold[0], -49.0f);
        EXPECT_FALSE(bad.load());
    }
    TovixAlgCoreCommonCompressorFree(ps);
}

}  // namespace gui_common_compressor_test
