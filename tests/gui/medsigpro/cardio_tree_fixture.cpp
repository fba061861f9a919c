/*
 * Builds cardiology trees from configuration texts, feeds them frames and frees them. The text
 * helpers produce what make() writes to the configuration folder before the init reads it. Trees
 * that make() returns stay in m_tops until TearDown() frees them, so a test must not free them
 * itself. The frame runners allocate fresh buffers per call, while the beat positions persist in
 * the fixture between calls.
 */
#include "cardio_tree_fixture.h"

#include <QFile>

#include <cmath>

#include "gui/medsigpro/cardio_report_settings.h"
#include "ini_changes_fixture.h"

const char kCardioAllOn[] =
    "bSamplerateconCardioAuxMicLSPEnabled = true\n"
    "bSamplerateconCardioMedInMedOutEnabled = true\n"
    "CardSigProbPreprocessingEnabled = true\n"
    "CardSigProbFeatureextractionEnabled = true\n"
    "CardSigProbReportEnabled = true\n"
    "CardSigProFeatExtbEcgrwavedetThreshEnabled = true\n"
    "CardSigProFeatExtbSigselEnabled = true\n";

std::string cardioIni(std::initializer_list<std::pair<const char*, const char*>> changes)
{
    return iniWithChanges(kCardioAllOn, changes);
}

// pcMore goes behind the finished text, so it can only add keys not yet there: of two equal keys
// the reader keeps the first. It must not be null.
std::string cardioBeatsIni(const char* pcMore)
{
    return cardioIni({{"CardSigProFeatExtbEcgrwavedetThreshEnabled", "false"},
                      {"CardSigProFeatExtbSigselEnabled", "false"},
                      {"RepbHtmlOutputActive", "false"}}) +
           pcMore;
}

void CardioTreeTest::TearDown()
{
    for (tTovixAlgCoreCardio* ps : m_tops)
    {
        // The report is reached through the tree, so it has to be forgotten before the free.
        if (ps->psSigpro != nullptr && ps->psSigpro->psReport != nullptr)
            cardioReportForget(ps->psSigpro->psReport);
        EXPECT_EQ(TovixAlgCoreCardioFree(ps), 0);
    }
    m_tops.clear();
    CoreRootTest::TearDown();
}

tTovixAlgCoreCardio* CardioTreeTest::make(const char* pcIni)
{
    if (pcIni != nullptr)
        writeConfigFile("medsigpro_cardio.ini", pcIni);
    else
        QFile::remove(QString::fromStdString(m_folder + "medsigpro_cardio.ini"));
    tTovixAlgCoreCardio* ps = TovixAlgCoreCardioInit(psRoot, psRootProfiler, kF, kFs, kMic, kMedIn, kLsp, kMedOut);
    if (ps != nullptr)
        m_tops.push_back(ps);
    return ps;
}

namespace
{

// The pointer lists refer to this object's own rows; a copy would still point into the original.
struct Frame
{
    std::vector<std::vector<T_FLOAT>> mic, med, lsp, out;
    std::vector<T_FLOAT*> pMic, pMed, pLsp, pOut;
    Frame(int iMic, int iMed, int iLsp, int iOut, int F)
        : mic(iMic, std::vector<T_FLOAT>(F)), med(iMed, std::vector<T_FLOAT>(F)), lsp(iLsp, std::vector<T_FLOAT>(F)),
          out(iOut, std::vector<T_FLOAT>(F))
    {
        for (auto& r : mic)
            pMic.push_back(r.data());
        for (auto& r : med)
            pMed.push_back(r.data());
        for (auto& r : lsp)
            pLsp.push_back(r.data());
        for (auto& r : out)
            pOut.push_back(r.data());
    }
};

}  // namespace

void CardioTreeTest::runFrames(tTovixAlgCoreCardio* ps, int iFrames)
{
    Frame f(kMic, kMedIn, kLsp, kMedOut, kF);
    for (int n = 0; n < iFrames; ++n)
        TovixAlgCoreCardioProcess(ps, f.pMic.data(), f.pMed.data(), f.pLsp.data(), f.pOut.data());
}

void CardioTreeTest::runEcgFrame(tTovixAlgCoreCardio* ps, long long& llSample, int iBeatSamples)
{
    Frame f(kMic, kMedIn, kLsp, kMedOut, kF);
    if (llSample == 0)
    {
        // So far back that the previous beat adds nothing to the first samples.
        m_llLastBeat = -1000000;
        m_llNextBeat = iBeatSamples / 2;
    }
    for (int j = 0; j < kF; ++j, ++llSample)
    {
        // A narrow Gaussian R wave of height 1 (sigma 8 ms) at every beat;
        // the beat after the next comes iBeatSamples after it.
        if (llSample >= m_llNextBeat)
        {
            m_llLastBeat = m_llNextBeat;
            m_llNextBeat += iBeatSamples;
        }
        // With iBeatSamples = 800 the first beat falls on sample 400: there tLast is 0, tNext is
        // 100 and v is practically 1.
        const double tLast = double(llSample - m_llLastBeat) / 8.0;
        const double tNext = double(m_llNextBeat - llSample) / 8.0;
        const float v = float(std::exp(-0.5 * tLast * tLast) + std::exp(-0.5 * tNext * tNext));
        for (int r = 0; r < kMedIn; ++r)
            f.med[r][j] = r == 0 ? v : 0.1f * v * float(r % 5);
    }
    TovixAlgCoreCardioProcess(ps, f.pMic.data(), f.pMed.data(), f.pLsp.data(), f.pOut.data());
}
