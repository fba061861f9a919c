#ifndef TOVIX_TESTS_CORE_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_FIXTURE_H
#define TOVIX_TESTS_CORE_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_FIXTURE_H
// Shared set-up of the splitter-and-equaliser tests.  Until the ICC frame
// exists, IccHarness stands in for it: it owns the seat tables and every
// buffer the frame hands to the module (talker spectra, voice activity,
// noise-injection flags, microphone magnitudes, music references and the two
// outputs).  SplitterEqTest gives a root memory context and profiler (the
// teardown checks that nothing leaked) and a temporary configuration folder
// where the tests write "speechenh_icc.ini" and the parameter files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "test_support.h"

// Rows of spectra with the pointer view the processing functions take.
using Spectra = TestRows<tTovixAlgCoreComplex>;

struct IccHarness
{
    IccHarness(std::vector<int> talkers, std::vector<int> listeners, int iLsp, int K, int iFft = 256, int iMics = 2,
               int iRefs = 1);
    // Talker seat (r, t) gets a spectrum that names it: bin k = (100 r + 10 t + 1 + k, -(k + 1)).
    void fillTalkersWithSeatCodes();
    // Uniform values in [-1, 1) from a fixed generator.
    void fillTalkersRandom(unsigned uSeed);
    void process(tTovixAlgCoreSpeechenhIccSplitterEq* ps);

    int iRows;
    std::vector<T_INT> talkers;
    std::vector<T_INT> listeners;
    int iLsp;
    int K;
    int iFft;
    int iBins;
    int iMics;
    int iRefs;
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> talkerData;  // [r][t][K]
    std::vector<std::vector<tTovixAlgCoreComplex*>> talkerRows;
    std::vector<tTovixAlgCoreComplex**> talkerTable;
    std::vector<std::vector<T_BOOL>> voiceData;
    std::vector<T_BOOL*> voiceTable;
    std::vector<T_BOOL> noiseInjection;
    std::vector<std::vector<T_FLOAT>> micData;
    std::vector<T_FLOAT*> micTable;
    std::vector<std::vector<tTovixAlgCoreComplex>> refData;
    std::vector<tTovixAlgCoreComplex*> refTable;
    std::vector<std::vector<tTovixAlgCoreComplex>> lspEqData;
    std::vector<tTovixAlgCoreComplex*> lspEqTable;
    std::vector<std::vector<tTovixAlgCoreComplex>> uncorrData;
    std::vector<tTovixAlgCoreComplex*> uncorrTable;
};

class SplitterEqTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes "speechenh_icc.ini" with the text into the configuration folder
    // and loads it through the reader (null text: no file, null list).
    tTovixAlgCoreConfig* loadIni(const char* pcText);
    void writeConfigFile(const std::string& name, const std::string& text);
    tTovixAlgCoreSpeechenhIccSplitterEq* make(const char* pcIni, IccHarness& h);
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

#endif
