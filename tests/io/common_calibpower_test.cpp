// Plot object of the power calibration: the four power rows it registers and
// the scenario "1kHz Calibration" that shows them in dB, the two signal
// powers raised by the activity threshold.

#include "io/common_calibpower.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/common/calibpower.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "ini/ini_text.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

namespace io_common_calibpower_test {

namespace
{

const int kR = 64;
const float kFs = 48000.0f;

class CalibpowerPlotObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config.reset(new ScopedConfigPath(dir.path().toStdString()));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        if (psCalib != nullptr)
        {
            psCalib->bSaveGainsToFile = 0;
            TovixAlgCoreCommonCalibpowerFree(psCalib);
        }
        delete getPlotterCategoryRoot();
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
        config.reset();
    }
    void make(const QString& text, int iChannels)
    {
        const std::string path = (dir.path() + QStringLiteral("/io.ini")).toStdString();
        writeFileBytes(path, iniFileBytes(text).toStdString());
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
        psCalib = TovixAlgCoreCommonCalibpowerInit(psRoot, nullptr, psConfig, "PACalibpower", kR, kFs, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psCalib, nullptr);
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreCommonCalibpower* psCalib = nullptr;
};

}  // namespace

// Rows 0, 3, 2 and 4 in this order, each a time signal of powers per input
// channel; four plot channels on the first input, the signal powers (plot
// channels 0 and 2) raised by a 10 dB threshold, the dB axis from -250 to 0.
TEST_F(CalibpowerPlotObject, RegistersFourPowerRowsAndShowsThemInDb)
{
    // 10^0.5: a threshold of 10 dB.
    make(QStringLiteral("PACalibpower fThreshold = 3.16227766\r\n"), 3);
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Soundcard"), nullptr, true, nullptr);
    registerCalibpowerPlotSignals object(psCalib, pCategory);
    EXPECT_EQ(object.calibpower(), psCalib);
    struct Expected
    {
        const char* name;
        const char* description;
        int row;
    };
    const Expected expected[] = {
        {"ppfPowers[Power]", "Signal power", 0},
        {"ppfPowers[PowerFiltered]", "1kHz power", 3},
        {"ppfPowers[PowerIncdec]", "Signal power (incdec)", 2},
        {"ppfPowers[PowerFilteredIncdec]", "1kHz power (incdec)", 4},
    };
    TovixPlotterScenario* pScenario = object.scenario();
    ASSERT_NE(pScenario, nullptr);
    EXPECT_EQ(pScenario->getName(), QStringLiteral("1kHz Calibration"));
    EXPECT_EQ(pScenario->getParent(), pCategory);
    EXPECT_EQ(pScenario->getPlotSetting(), TOVIX_PLOT_KIND_TIME);
    EXPECT_EQ(pScenario->getYAxisLogMin(), -250.0f);
    EXPECT_EQ(pScenario->getYAxisLogMax(), 0.0f);
    ASSERT_EQ(pScenario->getNumSignals(), 4);
    ASSERT_EQ(pScenario->getNumChannels(), 4);
    for (int s = 0; s < 4; s++)
    {
        const Expected& e = expected[s];
        SCOPED_TRACE(e.name);
        // The names hold brackets, which a lookup by name takes for indices.
        const tTovixAlgCoreSalEntry* psEntry =
            TovixAlgCoreSalFindSignalByData(psCalib->psMemManagement, psCalib->ppfPowers[e.row]);
        ASSERT_NE(psEntry, nullptr);
        EXPECT_STREQ(psEntry->pcName, e.name);
        EXPECT_STREQ(psEntry->pcDescription, e.description);
        EXPECT_EQ(psEntry->iDataType, TOVIX_SAL_TYPE_FLOAT);
        EXPECT_EQ(psEntry->iKind, TOVIX_SAL_KIND_SIGNAL);
        EXPECT_EQ(psEntry->iScale, TOVIX_SAL_SCALE_POWER);
        EXPECT_EQ(psEntry->iDomain, TOVIX_SAL_DOMAIN_TIME);
        EXPECT_EQ(psEntry->fSampleRate, kFs);
        EXPECT_EQ(psEntry->iFrameShift, kR);
        ASSERT_EQ(psEntry->iNumDims, 1);
        EXPECT_EQ(psEntry->piAxes[0], TOVIX_SAL_AXIS_CHANNEL);
        EXPECT_EQ(psEntry->piDims[0], 3);
        EXPECT_EQ(pScenario->getSignal(s)->entry, psEntry);
        EXPECT_EQ(pScenario->getSignal(s)->displayMode, 2);
        TovixPlotterChannel* pChannel = pScenario->getChannel(s);
        ASSERT_NE(pChannel, nullptr);
        EXPECT_EQ(pChannel->getSignalIndex(), s);
        EXPECT_TRUE(pChannel->isActive());
        ASSERT_NE(pChannel->getDimSelection(0), nullptr);
        EXPECT_EQ(*pChannel->getDimSelection(0), 0);
        EXPECT_NEAR(pChannel->getOffset(), (s == 0 || s == 2) ? 10.0 : 0.0, 1e-5);
    }
}

// With the device's plots off the scenario stands at the top of the tree.
TEST_F(CalibpowerPlotObject, WithoutACategoryTheScenarioStandsAtTheTop)
{
    make(QString(), 1);
    registerCalibpowerPlotSignals object(psCalib, nullptr);
    ASSERT_NE(object.scenario(), nullptr);
    EXPECT_EQ(object.scenario()->getParent(), nullptr);
    bool bInTree = false;
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        bInTree = bInTree || p == object.scenario();
    EXPECT_TRUE(bInTree);
    // The default threshold of 10^0.3 raises the signal powers by 6 dB.
    EXPECT_NEAR(object.scenario()->getChannel(2)->getOffset(), 6.0, 1e-5);
}

}  // namespace io_common_calibpower_test
