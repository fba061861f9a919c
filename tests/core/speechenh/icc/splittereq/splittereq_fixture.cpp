/*
 * Feeds the splitter equalizer with test spectra and gives each test its own memory root, profiler
 * and configuration folder. The harness owns the sample buffers and passes them to the module
 * through tables of row pointers, so results are read straight from its output vectors. A test
 * builds a harness, fills the talkers, creates the module from ini text for the same dimensions,
 * and then processes frames.
 */
#include "splittereq_fixture.h"

#include <QDir>

#include "core/runtime/resman.h"

IccHarness::IccHarness(std::vector<int> t, std::vector<int> l, int lsp, int k, int fft, int mics, int refs)
    : iRows(static_cast<int>(t.size())), iLsp(lsp), K(k), iFft(fft), iBins(fft / 2 + 1), iMics(mics), iRefs(refs)
{
    for (int v : t)
        talkers.push_back(v);
    for (int v : l)
        listeners.push_back(v);
    talkerData.resize(iRows);
    talkerRows.resize(iRows);
    voiceData.resize(iRows);
    for (int r = 0; r < iRows; ++r)
    {
        // A negative count stays as given in talkers, which is handed to the module, but gets no
        // buffers here.
        const int n = talkers[r] > 0 ? talkers[r] : 0;
        talkerData[r].assign(n, std::vector<tTovixAlgCoreComplex>(K, tTovixAlgCoreComplex{0.0f, 0.0f}));
        for (int i = 0; i < n; ++i)
            talkerRows[r].push_back(talkerData[r][i].data());
        voiceData[r].assign(n, 1);
    }
    // Runs after the row tables are complete, because push_back may move their storage and leave
    // earlier pointers dangling. For the same reason no buffer may be resized later.
    for (int r = 0; r < iRows; ++r)
    {
        talkerTable.push_back(talkerRows[r].data());
        voiceTable.push_back(voiceData[r].data());
    }
    noiseInjection.assign(K, 0);
    micData.assign(mics, std::vector<T_FLOAT>(K, 1.0f));
    for (auto& v : micData)
        micTable.push_back(v.data());
    refData.assign(refs, std::vector<tTovixAlgCoreComplex>(iBins, tTovixAlgCoreComplex{0.0f, 0.0f}));
    for (auto& v : refData)
        refTable.push_back(v.data());
    // Bins beyond K carry a marker the module must not touch.
    lspEqData.assign(lsp, std::vector<tTovixAlgCoreComplex>(iBins, tTovixAlgCoreComplex{-7.0f, 7.0f}));
    uncorrData.assign(lsp, std::vector<tTovixAlgCoreComplex>(iBins, tTovixAlgCoreComplex{-7.0f, 7.0f}));
    for (auto& v : lspEqData)
        lspEqTable.push_back(v.data());
    for (auto& v : uncorrData)
        uncorrTable.push_back(v.data());
}

void IccHarness::fillTalkersWithSeatCodes()
{
    // Row 1, talker 2, bin 3 gives 100 + 20 + 1 + 3 = 124 and -4. The imaginary part identifies
    // the bin, which keeps seats distinguishable where real parts coincide.
    for (int r = 0; r < iRows; ++r)
        for (size_t t = 0; t < talkerData[r].size(); ++t)
            for (int k = 0; k < K; ++k)
                talkerData[r][t][k] = tTovixAlgCoreComplex{float(100 * r + 10 * int(t) + 1 + k), -float(k + 1)};
}

void IccHarness::fillTalkersRandom(unsigned uSeed)
{
    unsigned x = uSeed * 2654435761u + 1u;
    auto next = [&x]() {
        x = x * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, so values lie in [-1, 1) without
        // rounding.
        return float(x >> 8) / float(1u << 23) - 1.0f;
    };
    // Braced initialisation evaluates left to right, so a seed always yields the same real and
    // imaginary parts.
    for (int r = 0; r < iRows; ++r)
        for (auto& row : talkerData[r])
            for (auto& c : row)
                c = tTovixAlgCoreComplex{next(), next()};
}

void IccHarness::process(tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    TovixAlgCoreSpeechenhIccSplitterEqProcess(ps, micTable.data(), voiceTable.data(), noiseInjection.data(),
                                              talkerTable.data(), refTable.data(), lspEqTable.data(),
                                              uncorrTable.data());
}

void SplitterEqTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    ASSERT_NE(psRootProfiler, nullptr);
    ASSERT_TRUE(m_dir.isValid());
    m_folder = m_dir.path().toStdString() + "/";
    QDir().mkpath(QString::fromStdString(m_folder + "parameters"));
    m_config.reset(new ScopedConfigPath(m_folder));
}

void SplitterEqTest::TearDown()
{
    m_config.reset();
    // The profiler was created from the memory root and must go first. The null checks cover a
    // SetUp that stopped early.
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

void SplitterEqTest::writeConfigFile(const std::string& name, const std::string& text)
{
    writeFileBytes(m_folder + name, text);
}

tTovixAlgCoreConfig* SplitterEqTest::loadIni(const char* pcText)
{
    if (pcText == nullptr)
        return nullptr;
    writeConfigFile("speechenh_icc.ini", pcText);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
    // An ASSERT would not compile here, since the function returns a value.
    EXPECT_NE(psConfig, nullptr);
    return psConfig;
}

tTovixAlgCoreSpeechenhIccSplitterEq* SplitterEqTest::make(const char* pcIni, IccHarness& h)
{
    tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = TovixAlgCoreSpeechenhIccSplitterEqInit(
        psConfig, psRoot, psRootProfiler, 64, 16000.0f, h.iFft, h.K, h.iMics,
        h.iLsp, h.iRows, h.talkers.data(), h.listeners.data(), h.iRefs);
    // The configuration lives only through initialisation; the caller has to free the returned
    // module before TearDown releases the root.
    TovixAlgCoreConfigFree(psConfig);
    return ps;
}
