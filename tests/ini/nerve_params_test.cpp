// The nerve-analysis modules read "neuro_nerve_analysis.ini" themselves with
// an empty prefix (the averaging's pulse height under "Nerv_ana.Triggen"):
// every declared key, written by its table into the one file and read back
// by fresh inits, comes back unchanged.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

#include "core/medsigpro/neuro/nerve_analysis.h"
#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

namespace nerve_params_test
{

// Unlike the medical rows, all modules here are built with this same pair that the table helpers
// receive.
const float kNerveFs = 22050.0f;
const int kNerveF = 32;

// A row names a single table and applies it straight to the created object, so no step is needed
// to reach a child.
struct Case
{
    // Serves only to name the row in failure messages; the prefix could not do that, being empty
    // in all rows but one.
    const char* pcName;
    const tTovixAlgCoreParamTable* psTable;
    const char* pcPrefix;
    std::function<void*()> create;
    std::function<void(void*)> destroy;
    // Values that must not be chosen freely, because another row writes the same key or because a
    // nonzero value would switch on a child.
    std::map<std::string, double> fixed;
};

}  // namespace nerve_params_test

// The keys two modules share hold one value (fMinFrequency, bNeuroSiggen);
// the switches that create children stay off, the children's own keys are
// covered by their own rows.
TEST(IniParamText, NerveAnalysisParametersRoundTripThroughTheirFile)
{
    using namespace nerve_params_test;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // Written as 0, these keep the fresh pre-processing from building its stages when it reads the
    // file.
    const std::map<std::string, double> noStages = {
        {"bDetrendEnabled", 0}, {"bLowpassEnabled", 0}, {"bNotchEnabled", 0}};
    // Averaging and conduction speed both write fMinFrequency without a prefix into one file. With
    // 9 in both rows the two lines agree; different values would leave at least one reader unlike
    // its writer.
    const std::map<std::string, double> sharedMin = {{"fMinFrequency", 9}};
    const std::map<std::string, double> noChildren = {{"bNeuroPrepro", 0},     {"bNeuroAverage", 0},
                                                      {"bNeuroFilterbank", 0}, {"bNeuroNerveconsp", 0},
                                                      {"bNeuroSiggen", 0},     {"bNeuroNerveloca", 0}};
    auto prepro = [&]() -> void* {
        return TovixAlgCoreNeuroNerveAnalysisPreprocessingInit(psRoot, nullptr, kNerveF, kNerveFs, 2, 1);
    };
    // Used by two rows, since the trigger table also describes fields of an averaging object. Each
    // row still gets its own writer and reader.
    auto averaging = [&]() -> void* {
        return TovixAlgCoreNeuroNerveAnalysisAveragingInit(psRoot, nullptr, kNerveF, kNerveFs, 2, 1);
    };
    auto speed = [&]() -> void* {
        return TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedInit(psRoot, nullptr, kNerveF, kNerveFs, 2, 1);
    };
    auto top = [&]() -> void* {
        return TovixAlgCoreNeuroNerveAnalysisInit(psRoot, nullptr, kNerveF, kNerveFs, 2, 1, 1);
    };
    // The order matters twice: writers are matched to rows by index, and the expected element
    // count lists its terms in this order.
    const Case cases[] = {
        {"pre-processing", TovixAlgCoreNeuroNerveAnalysisPreprocessingSettings(), "", prepro,
         [](void* pv) {
             TovixAlgCoreNeuroNerveAnalysisPreprocessingFree(
                 static_cast<tTovixAlgCoreNeuroNerveAnalysisPreprocessing*>(pv));
         },
         noStages},
        {"averaging", TovixAlgCoreNeuroNerveAnalysisAveragingSettings(), "", averaging,
         [](void* pv) {
             TovixAlgCoreNeuroNerveAnalysisAveragingFree(static_cast<tTovixAlgCoreNeuroNerveAnalysisAveraging*>(pv));
         },
         sharedMin},
        {"averaging trigger", TovixAlgCoreNeuroNerveAnalysisAveragingTriggerSettings(), kTovixNerveAnalysisTriggenKey,
         averaging,
         [](void* pv) {
             // Frees the complete averaging object, as the trigger row has created one of its own.
             TovixAlgCoreNeuroNerveAnalysisAveragingFree(static_cast<tTovixAlgCoreNeuroNerveAnalysisAveraging*>(pv));
         },
         {}},
        {"conduction speed", TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedSettings(), "", speed,
         [](void* pv) {
             TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(
                 static_cast<tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed*>(pv));
         },
         {{"fMinFrequency", 9}, {"bSigSelNCSEnabled", 0}}},
        {"signal generation", TovixAlgCoreNeuroNerveAnalysisSignalgenerationSettings(), "",
         [&]() -> void* {
             // The key "Nerv_ana." is handed to the init, yet the row's prefix is empty: the keys
             // of this table stand in the file without it.
             return TovixAlgCoreNeuroNerveAnalysisSignalgenerationInit(psRoot, nullptr, kNerveF, kNerveFs,
                                                                       "Nerv_ana.");
         },
         [](void* pv) {
             TovixAlgCoreNeuroNerveAnalysisSignalgenerationFree(
                 static_cast<tTovixAlgCoreNeuroNerveAnalysisSignalgeneration*>(pv));
         },
         {{"bNeuroSiggen", 0}}},
        {"nerve analysis", TovixAlgCoreNeuroNerveAnalysisSettings(), "", top,
         [](void* pv) { TovixAlgCoreNeuroNerveAnalysisFree(static_cast<tTovixAlgCoreNeuroNerveAnalysis*>(pv)); },
         noChildren},
    };
    std::vector<void*> writers;
    QString text;
    int iElements = 0;
    for (const Case& c : cases)
    {
        void* pv = c.create();
        ASSERT_NE(pv, nullptr) << c.pcName;
        writers.push_back(pv);
        // Sets the values first, because the text on the next line is generated from the object.
        setParamTestValues(c.psTable, pv, kNerveFs, kNerveF, c.fixed);
        text += iniParamLines(c.psTable, pv, QString::fromLatin1(c.pcPrefix), 44, kNerveFs, kNerveF);
        iElements += paramElementCount(c.psTable, pv);
    }
    // One term per row, from 9 for pre-processing to 8 for the nerve analysis, 26 in total. A key
    // shared by two rows counts in both, and adding a key to a table means raising its term here.
    EXPECT_EQ(iElements, 9 + 2 + 1 + 4 + 2 + 8);
    // Stored once, after the last writer is made, so no writer reads values of another row and the
    // file holds the lines of all six.
    writeFileBytes(dir.path().toStdString() + "/" + kTovixNerveAnalysisIniFile, text.toStdString());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pcName);
        // The same create call as for the writer, but now the file exists, so the values come from
        // the text.
        void* pvReader = c.create();
        ASSERT_NE(pvReader, nullptr);
        const QStringList differences = paramDifferences(c.psTable, writers[i], pvReader, kNerveFs, kNerveF);
        EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
        c.destroy(pvReader);
    }
    for (size_t i = 0; i < writers.size(); ++i)
        cases[i].destroy(writers[i]);
    // Capturing begins once readers and writers are gone, so a leak message can only stem from
    // memory they left under the root.
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}
