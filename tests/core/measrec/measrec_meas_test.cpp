// Measurements module inside the measurements-and-recordings top: the
// switches of measrec.ini, the start and stop requests of the complexity
// measurement, and a running measurement that leaves the system's signals
// and the shared noise generator untouched.

#include "core/measrec/measrec.h"
#include "core/measrec/measrec_meas.h"
#include "core/pal/random.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

namespace core_measrec_measrec_meas_test {

namespace
{

const int F = 64;
const float kFs = 16000.0f;

// Fixture that gives each test its own temporary folder, published as the config, recordings and
// measurements path alike, and a small context tree: root, a profiler allocated from it, and core
// below it. Tests create the measurements-and-recordings top on core and must free it before
// TearDown dismantles the tree.
class Measurements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters: file names are appended directly, as in folder +
        // "measrec.ini".
        folder = dir.path().toStdString() + "/";
        std::snprintf(config, sizeof config, "%s", folder.c_str());
        // All three paths point into the fixture's one buffer, so it has to stay unchanged while
        // these globals are published.
        globals.pcConfigPath = config;
        globals.pcRecordingsPath = config;
        globals.pcMeasurementsPath = config;
        // Fetched before the fixture's globals are published, so that TearDown can put the earlier
        // pointer back.
        previous = TovixAlgCoreGetGlobals();
        TovixAlgCoreSetGlobals(&globals);
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(root, nullptr);
        rootProfiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", F, kFs);
        core = TovixAlgCoreMemmanInit(root, "Algcore", "Algorithmic core");
    }
    void TearDown() override
    {
        // Teardown runs against the order of creation: the profiler goes while its context root
        // still exists, then the child context, then its parent.
        TovixAlgCoreProfilerDeinit(rootProfiler, root);
        TovixAlgCoreMemmanDeinit(core);
        TovixAlgCoreMemmanDeinit(root);
        // Never republishes the fixture's own member, which would dangle once the fixture is
        // destroyed; null is set in that case.
        TovixAlgCoreSetGlobals(previous == &globals ? nullptr : previous);
    }
    // Replaces measrec.ini with the given text; null leaves the folder without the file, which is
    // how the built-in defaults are tested.
    void writeIni(const char* pcText)
    {
        // Removing first matters for callers that loop over cases in one folder: a null case must
        // not see the file of the case before.
        QFile::remove(QString::fromStdString(folder + "measrec.ini"));
        if (pcText == nullptr)
            return;
        // The local QFile closes when the function returns, so the text is on disk before a module
        // reads it.
        QFile f(QString::fromStdString(folder + "measrec.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pcText);
    }

    QTemporaryDir dir;
    std::string folder;
    char config[256];
    tTovixAlgCoreGlobals globals{};
    tTovixAlgCoreGlobals* previous = nullptr;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreMemManagement* core = nullptr;
    tTovixAlgCoreProfiler* rootProfiler = nullptr;
};

// The top creates the measurements unless measrec.ini switches them off;
// the module creates each measurement unless its own switch is off.
TEST_F(Measurements, SwitchesOfMeasrecIniCreateTheMeasurements)
{
    struct Case
    {
        const char* ini;
        bool measurements;
        bool complexity;
        bool impres;
    };
    // Keys left out of a row test the default. In the second row the top switch is off, so its
    // last two flags are not looked at.
    const Case cases[] = {
        {nullptr, true, true, true},
        {"Measurement Enabled = false\r\n", false, false, false},
        {"Measurement Enabled = true\r\nMeasurement ImpulseComplexity Enabled = false\r\n", true, false, true},
        {"Measurement ImpulseResponse Enabled   = true\r\n", true, true, true},
        {"Measurement ImpulseResponse Enabled   = false\r\n", true, true, false},
    };
    const tTovixAlgCoreMeasrecChannels channels = {2, 1, 2, 1, nullptr};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        writeIni(c.ini);
        MessageCapture capture;
        tTovixAlgCoreMeasrec* top = TovixAlgCoreMeasrecCreate(core, rootProfiler, nullptr, F, kFs, core, &channels);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->bMeasurementEnabled, c.measurements ? 1 : 0);
        ASSERT_EQ(top->psMeas != nullptr, c.measurements);
        if (c.measurements)
        {
            EXPECT_EQ(top->psMeas->bComplexityEnabled, c.complexity ? 1 : 0);
            EXPECT_EQ(top->psMeas->psComplexity != nullptr, c.complexity);
            EXPECT_EQ(top->psMeas->bImpulseResponseEnabled, c.impres ? 1 : 0);
            EXPECT_EQ(top->psMeas->psImpres != nullptr, c.impres);
            // Standard and auxiliary channels are added up: 2 + 1 = 3, for microphones and
            // loudspeakers alike.
            EXPECT_EQ(top->psMeas->iNumMic, 3);
            EXPECT_EQ(top->psMeas->iNumLsp, 3);
            EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(top->psMeas->psMemManagement), "Meas");
        }
        EXPECT_FALSE(capture.contains("", TOVIX_MESSAGE_WARNING)) << capture.dump();
        // One frame must also pass when the top holds no measurements, as in the second case.
        TovixAlgCoreMeasrecProcess(top);
        EXPECT_EQ(TovixAlgCoreMeasrecFree(top), 0);
    }
}

// Start and stop requests are served at the top of the next frame; a
// running complexity measurement changes neither the microphone nor the
// loudspeaker frames nor the sequence of the shared noise generator, so the
// system's outputs are bit-identical with and without it.
TEST_F(Measurements, ComplexityRunsOnRequestAndLeavesTheSignalsAlone)
{
    writeIni("NumCyclesFIR = 2\r\n");
    const tTovixAlgCoreMeasrecChannels channels = {2, 1, 2, 1, nullptr};
    tTovixAlgCoreMeasrec* top = TovixAlgCoreMeasrecCreate(core, rootProfiler, nullptr, F, kFs, core, &channels);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->psMeas, nullptr);
    tTovixAlgCoreMeasrecMeasComplexity* c = top->psMeas->psComplexity;
    ASSERT_NE(c, nullptr);

    std::vector<std::vector<float>> rows(6, std::vector<float>(F));
    // Rows start 0.1 apart but span only 0.0063, so no two share a value and a mixed-up row would
    // show. Row 2, sample 5 is 2005 * 1e-4 - 0.3 = -0.0995.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int n = 0; n < F; ++n)
            rows[r][n] = float(int(r) * 1000 + n) * 1e-4f - 0.3f;
    const std::vector<std::vector<float>> before = rows;
    float* stdMic[2] = {rows[0].data(), rows[1].data()};
    float* auxMic[1] = {rows[2].data()};
    float* stdLsp[2] = {rows[3].data(), rows[4].data()};
    float* auxLsp[1] = {rows[5].data()};

    // Set after creation, so only the frames below could move the state away from 12345.
    TovixPalSetRandomUniformState(12345u);
    auto frame = [&] { TovixAlgCoreMeasrecProcess(top, stdMic, auxMic, stdLsp, auxLsp); };

    frame();
    EXPECT_EQ(c->psProfilerFFT->iCallCount, 0);  // idle
    TovixAlgCoreFlagStore(&c->bStartRequest, 1);
    frame();
    EXPECT_EQ(TovixAlgCoreFlagLoad(&c->bRunning), 1);
    // The frame that serves the start already measures once.
    EXPECT_EQ(c->psProfilerFFT->iCallCount, 1);
    for (int k = 0; k < 10; ++k)
        frame();
    // One call in the start frame plus ten in the loop gives 11.
    EXPECT_EQ(c->psProfilerFIR->iCallCount, 11);
    TovixAlgCoreFlagStore(&c->bStopRequest, 1);
    frame();
    EXPECT_EQ(TovixAlgCoreFlagLoad(&c->bRunning), 0);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&c->bStartRequest), 0);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&c->bStopRequest), 0);
    frame();
    // Still 11: neither the frame that served the stop nor the one after it measured.
    EXPECT_EQ(c->psProfilerFFT->iCallCount, 11);

    EXPECT_EQ(TovixPalGetRandomUniformState(), 12345u);
    // Compares bytes rather than values, so even a change from 0.0 to -0.0 would fail.
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(std::memcmp(rows[r].data(), before[r].data(), F * sizeof(float)), 0) << "row " << r;
    EXPECT_EQ(TovixAlgCoreMeasrecFree(top), 0);
}

}  // namespace

}  // namespace core_measrec_measrec_meas_test
