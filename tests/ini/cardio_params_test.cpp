// The cardiology modules read "medsigpro_cardio.ini" themselves, each behind
// its own memory-context key: every declared key, written by its table into
// the one file and read back by fresh inits, comes back unchanged.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_report.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_rwavdet.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

namespace cardio_params_test
{

// Sets the scale of the lengths given in seconds: at 1000 Hz the averaging case's 1.0 s, 4.0 s and
// 0.4 s are 1000, 4000 and 400 samples.
const float kCardioFs = 1000.0f;
// Has to remain a multiple of the downsampling factors 2 and 4 that one case below fixes (64 / 2 =
// 32, 64 / 4 = 16), or the init's check would change the switches.
const int kCardioF = 64;

// One parameter table owner to be tested. What create returns and what module returns can differ:
// for the two detectors the first is the enclosing selector, and that is the object to be freed.
struct Case
{
    const char* pcPrefix;
    const tTovixAlgCoreModuleType* psType;
    std::function<void*()> create;
    std::function<void*(void*)> module;  // the module of the table inside what create made
    // Keys by name whose value is prescribed, for those where an arbitrary test value would be
    // corrected by the init or would switch a needed part off.
    std::map<std::string, double> fixed;
};

}  // namespace cardio_params_test

// Runs in two passes. The first creates a writer per case, gives it test values and collects the
// lines of all tables; the second creates new objects from the finished file and compares each
// with its writer.
TEST(IniParamText, CardioParametersRoundTripThroughTheirFile)
{
    using namespace cardio_params_test;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // Shared by three cases, the selector and its two detectors. Each call makes a complete
    // selector, so the cases do not share an object.
    auto createRwavdet = [&]() -> void* {
        return TovixAlgCoreCardioRwavdetInit(psRoot, nullptr, "FeatExt", kCardioF, kCardioFs, 1);
    };
    auto rwavdet = [](void* pv) { return static_cast<tTovixAlgCoreCardioRwavdet*>(pv); };
    // The detector switches stay on so that both detectors exist in the
    // writer and the reader; the bins stay valid for the histograms.
    const std::map<std::string, double> rwavdetFixed = {
        {"bEcgrwavedetThreshEnabled", 1}, {"bEcgrwavedetAdaptthreshEnabled", 1}, {"bSigselEnabled", 0}};
    // The position of a case is also the index of its writer in the second pass. The fixed
    // histogram ranges divide evenly: 0.3 to 2.5 in steps of 0.01 gives 220 steps, 40 to 200 in
    // steps of 2 gives 80.
    const Case cases[] = {
        {"Prepro", TovixAlgCoreCardioPreproGetType(),
         [&]() -> void* { return TovixAlgCoreCardioPreproInit(psRoot, nullptr, kCardioF, kCardioFs, 2); },
         [](void* pv) { return pv; }, {}},
        {"FeatExt", TovixAlgCoreCardioRwavdetGetType(), createRwavdet, [](void* pv) { return pv; }, rwavdetFixed},
        {"FeatExtThresh", TovixAlgCoreCardioRwavdetThreshGetType(), createRwavdet,
         [rwavdet](void* pv) -> void* { return rwavdet(pv)->psThresh; }, {}},
        {"FeatExtAdaptthresh", TovixAlgCoreCardioRwavdetAdaptthreshGetType(), createRwavdet,
         [rwavdet](void* pv) -> void* { return rwavdet(pv)->psAdaptthresh; }, {}},
        {"FeatExtrwavealysis", TovixAlgCoreCardioRwaveanalysisGetType(),
         [&]() -> void* {
             return TovixAlgCoreCardioRwaveanalysisInit(psRoot, nullptr, "FeatExtrwavealysis", kCardioF, kCardioFs, 1);
         },
         [](void* pv) { return pv; },
         {{"fRRDurationBinMax", 2.5},
          {"fRRDurationBinMin", 0.3},
          {"fRRDurationBinRes", 0.01},
          {"fBPMBinMax", 200},
          {"fBPMBinMin", 40},
          {"fBPMBinRes", 2},
          {"iBufferRes", 50},
          {"bParameterExtraction", 0}}},
        // Lengths that pass the init's own corrections unchanged.
        {"FeatExtMcgaveraging", TovixAlgCoreCardioAveragingGetType(),
         [&]() -> void* {
             return TovixAlgCoreCardioAveragingInit(psRoot, nullptr, "FeatExtMcgaveraging", kCardioF, kCardioFs, 12, 1);
         },
         [](void* pv) { return pv; },
         {{"fAverageBufferCopyRadiusInSec", 1.0}, {"fDelayBufferSizeInSec", 4.0},
          {"fPreDelayPowerShortBufferSizeInSec", 0.4}}},
        {"FeatExt", TovixAlgCoreCardioFeatureextractionGetType(),
         [&]() -> void* {
             return TovixAlgCoreCardioFeatureextractionInit(psRoot, nullptr, "FeatExt", kCardioF, kCardioFs, 13, 13);
         },
         [](void* pv) { return pv; }, {}},
        // Keys without prefix; factors that divide the frameshift, so that
        // the switches survive the init's check.
        {"", TovixAlgCoreCardioGetType(),
         [&]() -> void* { return TovixAlgCoreCardioInit(psRoot, nullptr, kCardioF, kCardioFs, 1, 24, 2, 2); },
         [](void* pv) { return pv; },
         {{"iDownSampleFactorMicLsp", 2}, {"iDownSampleFactorMed", 4}}},
        // The children stay off: their own keys are covered above.
        {"CardSigPro", TovixAlgCoreCardioSigproGetType(),
         [&]() -> void* { return TovixAlgCoreCardioSigproInit(psRoot, nullptr, kCardioF, kCardioFs, 13, 13); },
         [](void* pv) { return pv; },
         {{"bPreprocessingEnabled", 0}, {"bFeatureextractionEnabled", 0}, {"bReportEnabled", 0}}},
        {"Rep", TovixAlgCoreCardioReportGetType(),
         [&]() -> void* { return TovixAlgCoreCardioReportInit(psRoot, nullptr, nullptr, kCardioF, kCardioFs, 13, 0); },
         [](void* pv) { return pv; }, {}},
    };
    // Picks the free function by the type of the case but always passes the top object. The two
    // detector types have no branch and end in the last one, which frees their selector. A new
    // case of another type needs its own branch, or it would be freed as a selector too.
    auto destroy = [](const Case& c, void* pv) {
        if (c.psType == TovixAlgCoreCardioPreproGetType())
            TovixAlgCoreCardioPreproFree(static_cast<tTovixAlgCoreCardioPrepro*>(pv));
        else if (c.psType == TovixAlgCoreCardioAveragingGetType())
            TovixAlgCoreCardioAveragingFree(static_cast<tTovixAlgCoreCardioAveraging*>(pv));
        else if (c.psType == TovixAlgCoreCardioFeatureextractionGetType())
            TovixAlgCoreCardioFeatureextractionFree(static_cast<tTovixAlgCoreCardioFeatureextraction*>(pv));
        else if (c.psType == TovixAlgCoreCardioGetType())
            TovixAlgCoreCardioFree(static_cast<tTovixAlgCoreCardio*>(pv));
        else if (c.psType == TovixAlgCoreCardioSigproGetType())
            TovixAlgCoreCardioSigproFree(static_cast<tTovixAlgCoreCardioSigpro*>(pv));
        else if (c.psType == TovixAlgCoreCardioReportGetType())
            TovixAlgCoreCardioReportFree(static_cast<tTovixAlgCoreCardioReport*>(pv));
        else if (c.psType == TovixAlgCoreCardioRwaveanalysisGetType())
            TovixAlgCoreCardioRwaveanalysisFree(static_cast<tTovixAlgCoreCardioRwaveanalysis*>(pv));
        else
            TovixAlgCoreCardioRwavdetFree(static_cast<tTovixAlgCoreCardioRwavdet*>(pv));
    };
    // Writers: the switches of the selector first, so that the detectors'
    // own writers exist.
    writeFileBytes(dir.path().toStdString() + "/medsigpro_cardio.ini",
                   "FeatExtbEcgrwavedetThreshEnabled = 1\nFeatExtbEcgrwavedetAdaptthreshEnabled = 1\n");
    // Kept alive until all readers are compared, since the expected values are read from these
    // objects and not from the text.
    std::vector<void*> writers;
    QString text;
    int iElements = 0;
    for (const Case& c : cases)
    {
        void* pvTop = c.create();
        ASSERT_NE(pvTop, nullptr) << c.pcPrefix;
        writers.push_back(pvTop);
        void* pv = c.module(pvTop);
        // Null if a detector was not created, which is why the two switches had to be in the file
        // before this loop.
        ASSERT_NE(pv, nullptr) << c.pcPrefix;
        for (int t = 0; t < c.psType->iNumTables; ++t)
        {
            setParamTestValues(c.psType->ppsTables[t], pv, kCardioFs, kCardioF, c.fixed);
            // The lines of all cases go into one text because the inits all read the same file;
            // the prefix keeps their keys apart.
            text += iniParamLines(c.psType->ppsTables[t], pv, QString::fromLatin1(c.pcPrefix), 40, kCardioFs,
                                  kCardioF);
            iElements += paramElementCount(c.psType->ppsTables[t], pv);
        }
    }
    // One term per case, in the order of the table, 84 in total; the averaging is the bracketed
    // one. A key added to or dropped from a table shows up here and needs its term adjusted.
    EXPECT_EQ(iElements, 8 + 4 + 2 + 9 + 12 + (10 + 12) + 5 + 10 + 4 + 8);
    writeFileBytes(dir.path().toStdString() + "/medsigpro_cardio.ini", text.toStdString());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pcPrefix);
        void* pvTop = c.create();
        ASSERT_NE(pvTop, nullptr);
        void* pvReader = c.module(pvTop);
        ASSERT_NE(pvReader, nullptr);
        for (int t = 0; t < c.psType->iNumTables; ++t)
        {
            // The writer's module is looked up again from its top object. A key that the init does
            // not read, or changes after reading, appears as a difference.
            const QStringList differences =
                paramDifferences(c.psType->ppsTables[t], c.module(writers[i]), pvReader, kCardioFs, kCardioF);
            EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
        }
        // Readers are freed one by one, whereas the writers wait for the loop below.
        destroy(c, pvTop);
    }
    for (size_t i = 0; i < writers.size(); ++i)
        destroy(cases[i], writers[i]);
    // Starts before the memory manager is closed so that its messages are caught. Everything
    // created must be freed by then, or a leak would be reported.
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}
