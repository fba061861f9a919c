// The localisation reads "localization.ini" (the top, its position
// estimation and the autocorrelation without prefix, the band-pass
// conversion behind "BPSRC") and "arraygeometry.ini" (the grid and
// the known elements, without prefix): every declared key, written by its
// table into its file and read back by fresh inits, comes back unchanged.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_bpsrc.h"
#include "core/medsigpro/loc_posest.h"
#include "core/medsigpro/loc_top.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

namespace loc_params_test
{

// Inits, text output and comparison must all get the same rate and frame shift, because time-based
// values are converted with them. One frame lasts 100 / 1000 = 0.1 s.
const float kLocFs = 1000.0f;
const int kLocF = 100;
// The position estimation's inputs: 4 sensors, 2 coils, sensors as targets
// (2 lead-field rows), one grid source.
float g_afLf[2][1] = {{1.0f}, {2.0f}};
// Row pointers into the array above, for an init that takes a matrix as a list of rows. File scope
// keeps the data alive for as long as the writer and reader instances exist.
float* g_apfLf[2] = {g_afLf[0], g_afLf[1]};
float g_afPot[1][6] = {{0, 0, 0, 1, 0, 0}};
float* g_apfPot[1] = {g_afPot[0]};
T_INT g_aiRes[3] = {1, 1, 1};

// One module under test. create runs twice per case, first for the writer and then for the reader,
// so it must return a new, independent instance each time; destroy has to match the type that
// create made.
struct Case
{
    const char* pcFile;
    const char* pcPrefix;
    const tTovixAlgCoreModuleType* psType;
    std::function<void*()> create;
    std::function<void(void*)> destroy;
    // Values by declared key that replace the generated test values. Indexed keys are given in
    // their declared form, such as "piResPoints%d".
    std::map<std::string, double> fixed;
};

}  // namespace loc_params_test

// Runs in two passes: first all writers are created, filled and turned into text, then the files
// are written and a fresh reader per case is compared with its writer.
TEST(IniParamText, LocalizationParametersRoundTripThroughTheirFiles)
{
    using namespace loc_params_test;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // Has to be in place before the first init, since the inits look for their files in this
    // folder.
    ScopedConfigPath config(folder);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // The children stay off (their own keys are tested with them); the grid
    // stays small.  Counts that size arrays (sensors, sections) are written
    // as they are.
    const Case cases[] = {
        {"localization.ini", "", TovixAlgCoreMedsigproLocGetType(),
         [&]() -> void* { return TovixAlgCoreMedsigproLocInit(psRoot, nullptr, kLocF, kLocFs, 4, 2); },
         [](void* pv) { TovixAlgCoreMedsigproLocFree(static_cast<tTovixAlgCoreMedsigproLoc*>(pv)); },
         {{"bArraygeometryEnabled", 0},
          {"bBpsrcEnabled", 0},
          {"bEqualizerEnabled", 0},
          {"bKalmanEnabled", 0},
          {"bPosestEnabled", 0},
          {"bSiganaEnabled", 0},
          {"bSigselEnabled", 0}}},
        {"localization.ini", "BPSRC", TovixAlgCoreMedsigproLocBpsrcGetType(),
         [&]() -> void* { return TovixAlgCoreMedsigproLocBpsrcInit(psRoot, nullptr, kLocF, kLocFs, 2); },
         [](void* pv) { TovixAlgCoreMedsigproLocBpsrcFree(static_cast<tTovixAlgCoreMedsigproLocBpsrc*>(pv)); },
         {}},
        {"localization.ini", "", TovixAlgCoreMedsigproLocPosestGetType(),
         [&]() -> void* {
             return TovixAlgCoreMedsigproLocPosestInit(psRoot, nullptr, kLocF, kLocFs, 4, 2, 1, 1, g_apfLf,
                                                       g_apfPot, g_aiRes);
         },
         [](void* pv) { TovixAlgCoreMedsigproLocPosestFree(static_cast<tTovixAlgCoreMedsigproLocPosest*>(pv)); },
         {{"bBeamformerEnabled", 0}, {"bMusicEnabled", 0}}},
        {"localization.ini", "", TovixAlgCoreMedsigproLocPosestAcfGetType(),
         [&]() -> void* { return TovixAlgCoreMedsigproLocPosestAcfInit(psRoot, nullptr, kLocF, kLocFs, 4); },
         [](void* pv) { TovixAlgCoreMedsigproLocPosestAcfFree(static_cast<tTovixAlgCoreMedsigproLocPosestAcf*>(pv)); },
         {}},
        {"arraygeometry.ini", "", TovixAlgCoreMedsigproLocArraygeometryGetType(),
         [&]() -> void* { return TovixAlgCoreMedsigproLocArraygeometryInit(psRoot, nullptr, kLocF, kLocFs, 3, 0); },
         [](void* pv) {
             TovixAlgCoreMedsigproLocArraygeometryFree(static_cast<tTovixAlgCoreMedsigproLocArraygeometry*>(pv));
         },
         {{"piResPoints%d", 7}}},
    };
    // Same order as cases: writers[i] is compared and freed through cases[i]. The writers stay
    // alive because their values are the reference for the second pass.
    std::vector<void*> writers;
    std::map<std::string, QString> texts;
    for (const Case& c : cases)
    {
        void* pv = c.create();
        ASSERT_NE(pv, nullptr) << c.pcPrefix;
        writers.push_back(pv);
        for (int t = 0; t < c.psType->iNumTables; ++t)
        {
            // Must precede the text output, which takes its values from this instance.
            setParamTestValues(c.psType->ppsTables[t], pv, kLocFs, kLocF, c.fixed);
            // Appended, not assigned, because four cases share localization.ini. Three of them
            // have no prefix, so a key declared by two of these would appear twice in the file.
            texts[c.pcFile] += iniParamLines(c.psType->ppsTables[t], pv, QString::fromLatin1(c.pcPrefix), 40, kLocFs,
                                             kLocF);
        }
    }
    // Written only now, when each file has the lines of all its modules. The writers were
    // therefore created while neither file existed.
    for (const auto& file : texts)
        writeFileBytes(folder + file.first, file.second.toStdString());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pcFile + std::string(" ") + c.pcPrefix);
        // The second create call finds the files, so its values come from the written text.
        void* pvReader = c.create();
        ASSERT_NE(pvReader, nullptr);
        for (int t = 0; t < c.psType->iNumTables; ++t)
        {
            // Compares the two instances table by table; on failure the whole file text is printed
            // with the differences.
            const QStringList differences =
                paramDifferences(c.psType->ppsTables[t], writers[i], pvReader, kLocFs, kLocF);
            EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n"
                                               << texts[c.pcFile].toStdString();
        }
        c.destroy(pvReader);
    }
    // The writers have to go before the root is closed below, or their memory would still be
    // registered there.
    for (size_t i = 0; i < writers.size(); ++i)
        cases[i].destroy(writers[i]);
    // Starts after the frees, so the two checks see what closing the root reports: a block that a
    // destroy call left behind.
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
    EXPECT_FALSE(capture.contains("still allocated")) << capture.dump();
}
