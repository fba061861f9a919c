// Parameter object of the analog gain control: the signals it offers for
// plotting, its scenario under the device's category or at the top of the
// plot tree, and its io.ini text read back by a fresh module.

#include "io/common_aagc.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include "core/common/aagc.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

namespace io_common_aagc_test {

namespace
{

const int kR = 64;
const float kFs = 44100.0f;

class CommonAagcObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // The plot tree owns the scenarios the objects made.
        delete getPlotterCategoryRoot();
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
    }
    tTovixAlgCoreCommonAagc* make(const QString& text, int iChannels)
    {
        tTovixAlgCoreConfig* psConfig = nullptr;
        if (!text.isEmpty())
        {
            const std::string path = (dir.path() + QStringLiteral("/io%1.ini").arg(iFiles++)).toStdString();
            writeFileBytes(path, iniFileBytes(text).toStdString());
            psConfig = TovixAlgCoreConfigLoad(path.c_str());
        }
        tTovixAlgCoreCommonAagc* ps = TovixAlgCoreCommonAagcInit(psRoot, nullptr, psConfig, "PAAagc",
                                                                 "Analog automatic gain control", kR, kFs, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    QTemporaryDir dir;
    int iFiles = 0;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
};

}  // namespace

// The seven signals in the module's context, time signals at the module's
// rate and frameshift on the linear scale, and the scenario that offers
// them in this order with the gain in dB.
TEST_F(CommonAagcObject, RegistersSevenSignalsAndOffersThemInOrder)
{
    tTovixAlgCoreCommonAagc* ps = make(QString(), 3);
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Soundcard"), nullptr, true, nullptr);
    TovixAlgstructCommonAagc object(ps, pCategory);
    struct Expected
    {
        const char* name;
        const char* description;
        const void* data;
        int type;
        int dims;
        int axis0;
        int size0;
        int size1;
    };
    const Expected expected[] = {
        {"pfCurrentGain", "Gain", ps->pfSetGain, TOVIX_SAL_TYPE_FLOAT, 1, TOVIX_SAL_AXIS_CHANNEL, 3, 0},
        {"pfMaximum", "Maximum", ps->pfMaximum, TOVIX_SAL_TYPE_FLOAT, 1, TOVIX_SAL_AXIS_CHANNEL, 3, 0},
        {"pfLowerTolerance", "Lower tolerance border", &ps->fLowerTolerance, TOVIX_SAL_TYPE_FLOAT, 1,
         TOVIX_SAL_AXIS_SAMPLE, 1, 0},
        {"pfUpperTolerance", "Upper tolerance border", &ps->fUpperTolerance, TOVIX_SAL_TYPE_FLOAT, 1,
         TOVIX_SAL_AXIS_SAMPLE, 1, 0},
        {"iFrameCounter", "Framecounter", &ps->iFrameCounter, TOVIX_SAL_TYPE_INT, 1, TOVIX_SAL_AXIS_SAMPLE, 1, 0},
        {"ppfIn", "Input", ps->ppfIn, TOVIX_SAL_TYPE_FLOAT, 2, TOVIX_SAL_AXIS_CHANNEL, 3, kR},
        {"ppfOut", "Output", ps->ppfOut, TOVIX_SAL_TYPE_FLOAT, 2, TOVIX_SAL_AXIS_CHANNEL, 3, kR},
    };
    TovixPlotterScenario* pScenario = object.scenario();
    ASSERT_NE(pScenario, nullptr);
    EXPECT_EQ(pScenario->getName(), QStringLiteral("Automatic analog gain control"));
    EXPECT_EQ(pScenario->getParent(), pCategory);
    ASSERT_EQ(pScenario->getNumSignals(), 7);
    for (int s = 0; s < 7; s++)
    {
        const Expected& e = expected[s];
        SCOPED_TRACE(e.name);
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psMemManagement, e.name);
        ASSERT_NE(psEntry, nullptr);
        EXPECT_EQ(psEntry->pvData, e.data);
        EXPECT_STREQ(psEntry->pcDescription, e.description);
        EXPECT_EQ(psEntry->iDataType, e.type);
        EXPECT_EQ(psEntry->iKind, TOVIX_SAL_KIND_SIGNAL);
        EXPECT_EQ(psEntry->iScale, TOVIX_SAL_SCALE_LINEAR);
        EXPECT_EQ(psEntry->iDomain, TOVIX_SAL_DOMAIN_TIME);
        EXPECT_EQ(psEntry->fSampleRate, kFs);
        EXPECT_EQ(psEntry->iFrameShift, kR);
        ASSERT_EQ(psEntry->iNumDims, e.dims);
        EXPECT_EQ(psEntry->piAxes[0], e.axis0);
        EXPECT_EQ(psEntry->piDims[0], e.size0);
        if (e.dims == 2)
        {
            EXPECT_EQ(psEntry->piAxes[1], TOVIX_SAL_AXIS_SAMPLE);
            EXPECT_EQ(psEntry->piDims[1], e.size1);
        }
        EXPECT_EQ(pScenario->getSignal(s)->entry, psEntry);
        EXPECT_EQ(pScenario->getSignal(s)->displayMode, s == 0 ? 2 : 0);
    }
    EXPECT_EQ(TovixAlgCoreCommonAagcFree(ps), 0);
}

// With the device's plots off the scenario stands at the top of the tree.
TEST_F(CommonAagcObject, WithoutACategoryTheScenarioStandsAtTheTop)
{
    tTovixAlgCoreCommonAagc* ps = make(QString(), 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgstructCommonAagc object(ps, nullptr);
    ASSERT_NE(object.scenario(), nullptr);
    EXPECT_EQ(object.scenario()->getParent(), nullptr);
    bool bInTree = false;
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        bInTree = bInTree || p == object.scenario();
    EXPECT_TRUE(bInTree);
    EXPECT_EQ(TovixAlgCoreCommonAagcFree(ps), 0);
}

// Every key of the module's table, given a value unlike its default, comes
// back through the object's text and a fresh module's reader.
TEST_F(CommonAagcObject, TextRoundTripsEveryKeyThroughAFreshModule)
{
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCommonAagcGetType()->ppsTables[0];
    for (int iChannels : {1, 4})
    {
        SCOPED_TRACE(iChannels);
        tTovixAlgCoreCommonAagc* psWriter = make(QString(), iChannels);
        ASSERT_NE(psWriter, nullptr);
        setParamTestValues(psTable, psWriter, kFs, kR);
        const QString text = TovixAlgstructCommonAagc(psWriter, nullptr).generateIniText();
        MessageCapture capture;
        tTovixAlgCoreCommonAagc* psReader = make(text, iChannels);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
        const QStringList differences = paramDifferences(psTable, psWriter, psReader, kFs, kR);
        EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
        // Written again by an object of the fresh module: the same text.
        EXPECT_EQ(TovixAlgstructCommonAagc(psReader, nullptr).generateIniText(), text);
        EXPECT_EQ(TovixAlgCoreCommonAagcFree(psReader), 0);
        EXPECT_EQ(TovixAlgCoreCommonAagcFree(psWriter), 0);
    }
}

}  // namespace io_common_aagc_test
