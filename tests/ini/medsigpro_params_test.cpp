// The medical top, its signal enhancement and the ME chain read
// "medsigpro.ini" and "medsigpro_mesigpro.ini" themselves, each module
// behind its own key: every declared key, written by its table into the
// module's file and read back by fresh inits, comes back unchanged.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/medsigpro/inputspec.h"
#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/mesigpro_control.h"
#include "core/medsigpro/mesigpro_sigana.h"
#include "core/medsigpro/mesigpro_sysana.h"
#include "core/medsigpro/opmenhancement.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

namespace medsigpro_params_test
{

// This pair goes to the value, text and comparison helpers for all rows, also for modules built at
// another rate, such as those made with 32 and 1000.0f. Writer and reader are thus treated alike.
const float kMedFs = 44100.0f;
const int kMedF = 64;

// One row of the test: where a module's keys are stored, which tables describe them, and how to
// make, reach and free an object that holds the module. Rows are addressed by index, so a row and
// its writer share one position.
struct Case
{
    // Also the key under which the text is collected, so rows naming the same file add to one
    // text.
    const char* pcFile;
    // Used only when the lines are written. It has to match the key the module looks up by itself,
    // otherwise the reader keeps its defaults and the comparison reports differences.
    const char* pcPrefix;
    const tTovixAlgCoreModuleType* psType;
    // Runs twice per row, first with no file in the folder and later with the written files, so it
    // has to return a new object on each call.
    std::function<void*()> create;
    std::function<void*(void*)> module;  // the module of the table inside what create made
    // Takes what create returned, not what module picked out of it; a row that tests a child
    // therefore frees the whole parent.
    std::function<void(void*)> destroy;
    // Beyond switches, this pins plain values such as iSubbandCarrier at 3. Array keys appear with
    // their placeholder, as in "piCenterSubbandCh%d", so one entry serves the key instead of one
    // per channel.
    std::map<std::string, double> fixed;  // switches of children that are not built
};

// The system analysis with the generator whose external control it drives.
struct SysanaBench
{
    // Kept beside the control because freeing the control needs its generator as well.
    tTovixAlgCoreCommonSiggen* psGen = nullptr;
    tTovixAlgCoreCommonSiggenExternalControl* psControl = nullptr;
    tTovixAlgCoreMedsigproMesigproSysana* psSysana = nullptr;
};

}  // namespace medsigpro_params_test

// Works in two passes. The first makes a writer per row, gives it test values and collects the
// text; the files are stored only after that. The second makes a reader per row from those files
// and compares it with the writer of the same index, which is why the writers stay alive until the
// end.
TEST(IniParamText, MedicalParametersRoundTripThroughTheirFiles)
{
    using namespace medsigpro_params_test;
    // Declared ahead of the config path, so by C++ destruction order the folder is removed only
    // after that object is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Ends in a slash because the file names are appended to it directly when the texts are
    // stored.
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // For rows where the created object is itself the module that owns the tables.
    auto self = [](void* pv) { return pv; };
    // Shared by three rows: the pre-processing itself, its demodulation and its pre-filter. Each
    // call makes a separate object, so these rows do not touch each other's values.
    auto prepro = [psRoot]() -> void* {
        return TovixAlgCoreMedsigproMesigproPreproInit(psRoot, nullptr, "Prepro", kMedF, kMedF, kMedFs, kMedFs, 2, 1,
                                                       1);
    };
    auto freePrepro = [](void* pv) {
        TovixAlgCoreMedsigproMesigproPreproFree(static_cast<tTovixAlgCoreMedsigproMesigproPrepro*>(pv));
    };
    auto sigana = [psRoot]() -> void* {
        return TovixAlgCoreMedsigproMesigproSiganaInit(psRoot, nullptr, kMedF, kMedFs, 2, 0, 1024, 513);
    };
    auto freeSigana = [](void* pv) {
        TovixAlgCoreMedsigproMesigproSiganaFree(static_cast<tTovixAlgCoreMedsigproMesigproSigana*>(pv));
    };
    // The generator comes first, then its external control, then the analysis, because each init
    // takes the result of the one before. All three pointers are returned in one bench so that
    // destroy can undo the steps.
    auto sysana = [psRoot]() -> void* {
        SysanaBench* p = new SysanaBench;
        // The generator and the analysis read from this one list. It is loaded inside the lambda,
        // not once for the test, because the file does not exist in the first pass and has to be
        // found in the second.
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
        p->psGen = TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psList, "Siggen", "Signalgenerator", 32, 1000.0f, 2);
        p->psControl = TovixAlgCoreCommonSiggenInitExternalControl(p->psGen);
        p->psSysana = TovixAlgCoreMedsigproMesigproSysanaInit(psRoot, nullptr, psList, 32, 1000.0f, 2, p->psControl);
        TovixAlgCoreConfigFree(psList);
        return p;
    };
    // Rows with an empty prefix that name the same file, such as the three for
    // "opm_enhancement.ini", put their keys side by side without anything to tell them apart. A
    // key found in two of these tables would need the same value in both rows.
    const Case cases[] = {
        {"medsigpro_mesigpro.ini", "Sigana", TovixAlgCoreMedsigproMesigproSiganaGetType(), sigana, self, freeSigana,
         {{"bFbAnaEnabled", 1}, {"bSpecEnabled", 1}, {"bTdAnalysisEnabled", 1}}},
        {"medsigpro_mesigpro.ini", "SiganaSpec", TovixAlgCoreMedsigproMesigproSiganaSpecGetType(), sigana,
         [](void* pv) -> void* { return static_cast<tTovixAlgCoreMedsigproMesigproSigana*>(pv)->psSpec; }, freeSigana,
         {{"iSubbandCarrier", 3}, {"iSubbandSig", 40}, {"piCenterSubbandCh%d", 60}}},
        {"medsigpro_mesigpro.ini", "SiganaTdAnalysis", TovixAlgCoreMedsigproMesigproSiganaTdanaGetType(), sigana,
         [](void* pv) -> void* { return static_cast<tTovixAlgCoreMedsigproMesigproSigana*>(pv)->psTdana; },
         freeSigana, {{"piSpecChannelCh%d", 1}}},
        {"medsigpro_mesigpro.ini", "Inputspec", TovixAlgCoreMagsigenhInputspecGetType(),
         [psRoot]() -> void* {
             // Built with 256 and 48000.0f, while the table helpers still get kMedF and kMedFs for
             // this row.
             return TovixAlgCoreMagsigenhInputspecInit(psRoot, nullptr, "Inputspec", 256, 48000.0f, 3, 0);
         },
         self, [](void* pv) { TovixAlgCoreMagsigenhInputspecFree(static_cast<tTovixAlgCoreMagsigenhInputspec*>(pv)); },
         {{"piChannelSelectionFft%d", 2}, {"ppiCenterBinFft%dSub%d", 30000}}},
        {"medsigpro_mesigpro.ini", "Sysana", TovixAlgCoreMedsigproMesigproSysanaGetType(), sysana,
         [](void* pv) -> void* { return static_cast<SysanaBench*>(pv)->psSysana; },
         [](void* pv) {
             // Undoes the creation in reverse: the analysis was given the control, and the control
             // can only be freed together with its generator, so the generator goes last before
             // the bench itself.
             SysanaBench* p = static_cast<SysanaBench*>(pv);
             TovixAlgCoreMedsigproMesigproSysanaFree(p->psSysana);
             TovixAlgCoreCommonSiggenFreeExternalControl(p->psGen, p->psControl);
             TovixAlgCoreCommonSiggenFree(p->psGen);
             delete p;
         },
         {}},
        {"medsigpro_mesigpro.ini", "Control", TovixAlgCoreMedsigproMesigproControlGetType(),
         [psRoot]() -> void* {
             // This init takes a loaded list instead of a key, so the file is opened here anew for
             // each object and the list is released once the init has returned.
             tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
             void* pv = TovixAlgCoreMedsigproMesigproControlInit(psRoot, nullptr, psList, kMedF, kMedF, kMedFs, kMedFs,
                                                                  2, 2, 1024, 513);
             TovixAlgCoreConfigFree(psList);
             return pv;
         },
         self,
         [](void* pv) {
             TovixAlgCoreMedsigproMesigproControlFree(static_cast<tTovixAlgCoreMedsigproMesigproControl*>(pv));
         },
         {{"iNumChannelsAna", 2}, {"iNumChannelsDcAna", 2}, {"iFftOrderHigh", 4096}, {"bAnaFBEnabled", 1}}},
        {"medsigpro_mesigpro.ini", "ControlCarcan", TovixAlgCoreMedsigproMesigproControlCarcanGetType(),
         [psRoot]() -> void* {
             // Receives no list, only the key "ControlCarcan". The same string is the row's
             // prefix, and the two have to stay equal for the reader to find its lines.
             return TovixAlgCoreMedsigproMesigproControlCarcanInit(psRoot, nullptr, "ControlCarcan", kMedF, kMedFs, 3,
                                                                   2, 513, 1024);
         },
         self,
         [](void* pv) {
             TovixAlgCoreMedsigproMesigproControlCarcanFree(
                 static_cast<tTovixAlgCoreMedsigproMesigproControlCarcan*>(pv));
         },
         {{"piCenterSubbandCh%d", 300}, {"piErrorMEChannelCh%d", 2}}},
        {"medsigpro_mesigpro.ini", "DCantifield", TovixAlgCoreMedsigproMesigproControlDcantifieldGetType(),
         [psRoot]() -> void* {
             // The list is passed in but no key is, so the row's prefix "DCantifield" has to
             // follow the key the module uses internally.
             tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
             void* pv = TovixAlgCoreMedsigproMesigproControlDcantifieldInit(psRoot, nullptr, kMedF, kMedFs, 2, 4096,
                                                                            2049, psList);
             TovixAlgCoreConfigFree(psList);
             return pv;
         },
         self,
         [](void* pv) {
             TovixAlgCoreMedsigproMesigproControlDcantifieldFree(
                 static_cast<tTovixAlgCoreMedsigproMesigproControlDcantifield*>(pv));
         },
         {{"bActive", 1}}},
        {"medsigpro.ini", "", TovixAlgCoreMedsigproGetType(),
         [psRoot]() -> void* { return TovixAlgCoreMedsigproInit(psRoot, nullptr, kMedF, kMedFs, 1, 2, 1, 2, nullptr); },
         self, [](void* pv) { TovixAlgCoreMedsigproFree(static_cast<tTovixAlgCoreMedsigpro*>(pv)); },
         {{"bLogoEnabled", 0}, {"bCardioEnabled", 0}, {"bNeuroEnabled", 0}, {"bLocEnabled", 0}}},
        // The writer is made before the files exist, without the ME chain:
        // the chain's switch (an entry of the chain's table) has no element
        // while the chain is off, so the reader must not build it either.
        // The chain built and its switch read back:
        // MedsigproRootTest.MedsigproIniRoundTripsWithTheChainActivation.
        {"medsigpro.ini", "", TovixAlgCoreMedsigproSigenhGetType(),
         [psRoot]() -> void* { return TovixAlgCoreMedsigproSigenhInit(psRoot, nullptr, kMedF, kMedFs, 2, 2); }, self,
         [](void* pv) { TovixAlgCoreMedsigproSigenhFree(static_cast<tTovixAlgCoreMedsigproSigenh*>(pv)); },
         {{"bMesigproEnabled", 0}}},
        {"medsigpro_mesigpro.ini", "", TovixAlgCoreMedsigproMesigproGetType(),
         [psRoot]() -> void* {
             // The six switches below are held at 0 in both the writer and the text, so the reader
             // does not build those children although the same file carries keys for them under
             // their own prefixes.
             return TovixAlgCoreMedsigproMesigproInit(psRoot, nullptr, kMedF, kMedFs, 2, 1, 1, 1);
         },
         self, [](void* pv) { TovixAlgCoreMedsigproMesigproFree(static_cast<tTovixAlgCoreMedsigproMesigpro*>(pv)); },
         {{"bSigproEnabled", 0},
          {"bSystemAnalysisEnabled", 0},
          {"bControlEnabled", 0},
          {"bSignalAnalysisEnabled", 0},
          {"bInputspecEnabled", 0},
          {"bSRCEnabled", 0}}},
        {"medsigpro_mesigpro.ini", "Prepro", TovixAlgCoreMedsigproMesigproPreproGetType(), prepro, self, freePrepro,
         {{"bPreFilterEnabled", 1}, {"bDemodulationEnabled", 1}, {"bPostFilterEnabled", 1}}},
        {"medsigpro_mesigpro.ini", "PreproTimeDemod", TovixAlgCoreMedsigproMesigproPreproDemodulationGetType(), prepro,
         [](void* pv) -> void* { return static_cast<tTovixAlgCoreMedsigproMesigproPrepro*>(pv)->psDemodulation; },
         freePrepro, {}},
        {"medsigpro_mesigpro.ini", "PreproPreFilter", TovixAlgCoreMedsigproMesigproPreproFilterGetType(), prepro,
         [](void* pv) -> void* { return static_cast<tTovixAlgCoreMedsigproMesigproPrepro*>(pv)->psPreFilter; },
         freePrepro, {}},
        {"medsigpro_mesigpro.ini", "Postpro", TovixAlgCoreMedsigproMesigproPostproGetType(),
         [psRoot]() -> void* { return TovixAlgCoreMedsigproMesigproPostproInit(psRoot, nullptr, 32, 1000.0f, 2); },
         self,
         [](void* pv) { TovixAlgCoreMedsigproMesigproPostproFree(static_cast<tTovixAlgCoreMedsigproMesigproPostpro*>(pv)); },
         {{"iNumHighpassBiquads", 4}, {"iNumLowpassBiquads", 4}}},
        {"opm_enhancement.ini", "", TovixAlgCoreMedsigproOpmenhancementGetType(),
         [psRoot]() -> void* { return TovixAlgCoreMedsigproOpmenhancementInit(psRoot, nullptr, kMedF, kMedFs, 4, 1, 6); },
         self,
         [](void* pv) { TovixAlgCoreMedsigproOpmenhancementFree(static_cast<tTovixAlgCoreMedsigproOpmenhancement*>(pv)); },
         {}},
        {"opm_enhancement.ini", "", TovixAlgCoreMedsigproOpmenhancementActiveshieldingGetType(),
         [psRoot]() -> void* {
             // The list comes from the same file the enhancement row uses; its keys, too, are
             // written without a prefix.
             tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("opm_enhancement.ini");
             void* pv = TovixAlgCoreMedsigproOpmenhancementActiveshieldingInit(psRoot, nullptr, psList, kMedF, kMedFs,
                                                                               2, 3, 6);
             TovixAlgCoreConfigFree(psList);
             return pv;
         },
         self,
         [](void* pv) {
             TovixAlgCoreMedsigproOpmenhancementActiveshieldingFree(
                 static_cast<tTovixAlgCoreMedsigproOpmenhancementActiveshielding*>(pv));
         },
         {}},
        {"opm_enhancement.ini", "", TovixAlgCoreMedsigproOpmenhancementQzfmGetType(),
         [psRoot]() -> void* {
             tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("opm_enhancement.ini");
             void* pv = TovixAlgCoreMedsigproOpmenhancementQzfmInit(psRoot, nullptr, psList, kMedF, kMedFs, 1, 3);
             TovixAlgCoreConfigFree(psList);
             return pv;
         },
         self,
         [](void* pv) {
             TovixAlgCoreMedsigproOpmenhancementQzfmFree(static_cast<tTovixAlgCoreMedsigproOpmenhancementQzfm*>(pv));
         },
         {}},
    };
    // Writers: every file's text, table by table.
    std::vector<void*> writers;
    // Indexing creates an empty text at a file's first row, so later rows can simply append.
    std::map<std::string, QString> texts;
    int iElements = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcPrefix);
        void* pvTop = c.create();
        ASSERT_NE(pvTop, nullptr);
        // Stored before the child is looked up, and once per row, so that writers[i] belongs to
        // cases[i].
        writers.push_back(pvTop);
        // For a child row this requires that the parent builds the child by default, as no file
        // exists yet. In the second pass the parent's own row has written the switch, for example
        // bSpecEnabled as 1, which is why it is pinned there.
        void* pv = c.module(pvTop);
        ASSERT_NE(pv, nullptr);
        for (int t = 0; t < c.psType->iNumTables; ++t)
        {
            // Must precede the text, which is taken from the values now in the object.
            setParamTestValues(c.psType->ppsTables[t], pv, kMedFs, kMedF, c.fixed);
            texts[c.pcFile] +=
                iniParamLines(c.psType->ppsTables[t], pv, QString::fromLatin1(c.pcPrefix), 40, kMedFs, kMedF);
            iElements += paramElementCount(c.psType->ppsTables[t], pv);
        }
    }
    // Guards against an empty pass: tables without elements would yield no differences and the
    // test would succeed without checking anything.
    EXPECT_GT(iElements, 40);
    // Kept out of the loop above so that every writer starts without a file and each file is
    // stored once, with the lines of all its rows.
    for (const auto& t : texts)
        writeFileBytes(folder + t.first, t.second.toStdString());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.pcFile) + " " + c.pcPrefix);
        void* pvTop = c.create();
        ASSERT_NE(pvTop, nullptr);
        void* pvReader = c.module(pvTop);
        ASSERT_NE(pvReader, nullptr);
        for (int t = 0; t < c.psType->iNumTables; ++t)
        {
            // The writers list holds the created objects, so the module has to be picked out again
            // on the writer's side too.
            const QStringList differences =
                paramDifferences(c.psType->ppsTables[t], c.module(writers[i]), pvReader, kMedFs, kMedF);
            EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n"
                                               << texts[c.pcFile].toStdString();
        }
        // A reader is needed for its own row only; its writer is freed later, in a separate loop.
        c.destroy(pvTop);
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        cases[i].destroy(writers[i]);
    // Starts after all objects are freed, so it catches just what the closing of the memory root
    // reports. Anything still allocated under the root would show up there.
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}
