// Plot registration of the loudspeaker decorrelation against the real signal
// registry and plot tree: the buffers each branch registers (names, order,
// kinds, sizes, contexts and full paths), the categories and scenarios the
// switches give, the channel set-up of the two scenarios, and what a failed
// registration leaves.

#include "gui/speechenh/icc/splittereq/decorr_plots.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

namespace gui_speechenh_icc_splittereq_decorr_plots_test {

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorr tDc;

// Names registered in a context, oldest first.
std::string salNames(const tTovixAlgCoreMemManagement* psMem)
{
    std::vector<std::string> names;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
        names.insert(names.begin(), e->pcName);
    std::string text;
    for (const std::string& s : names)
        text += (text.empty() ? "" : " ") + s;
    return text;
}

// Children of one kind directly under a category, oldest first (the tree
// puts a newer child before the older ones).
std::vector<TovixPlotterCategory*> childrenOf(const TovixPlotterCategory* pCategory, bool bScenarios)
{
    std::vector<TovixPlotterCategory*> list;
    for (TovixPlotterCategory* n = pCategory->getNext(); n != nullptr; n = n->getNext())
        if (n->getParent() == pCategory && n->isScenario() == bScenarios)
            list.insert(list.begin(), n);
    return list;
}

std::string namesOf(const std::vector<TovixPlotterCategory*>& list)
{
    std::string text;
    for (const TovixPlotterCategory* p : list)
        text += (text.empty() ? "" : "|") + p->getName().toStdString();
    return text;
}

// Signal descriptions of a scenario in order.
std::string signalsOf(const TovixPlotterScenario* p)
{
    std::string text;
    for (int s = 0; s < p->getNumSignals(); ++s)
        text += (text.empty() ? "" : "|") + std::string(p->getSignal(s)->getDescription());
    return text;
}

// Active channels as "signal:loudspeaker", in channel order.
std::string channelsOf(TovixPlotterScenario* p)
{
    std::string text;
    for (int c = 0; c < p->getNumChannels(); ++c)
    {
        TovixPlotterChannel* ch = p->getChannel(c);
        if (ch == nullptr || !ch->isActive() || ch->getSignalIndex() < 0)
            continue;
        const int* piSel = ch->getDimSelection(0);
        text += (text.empty() ? "" : " ") + std::to_string(ch->getSignalIndex()) + ":" +
                std::to_string(piSel != nullptr ? *piSel : -1);
    }
    return text;
}

// Spectra [rows][columns] with the row pointers the module takes.
using Spectra = TestRows<tTovixAlgCoreComplex>;

class DecorrPlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        EXPECT_EQ(getPlotterCategoryRoot(), nullptr);
        pParent = new TovixPlotterCategory(QStringLiteral("Splitter and equalizer"), nullptr, true, nullptr);
    }
    void TearDown() override
    {
        pObject.reset();
        delete getPlotterCategoryRoot();
        if (ps != nullptr)
            TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps);
        ps = nullptr;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        psRoot = nullptr;
    }
    // L loudspeakers, K = 33 subbands (N 64) at 16 kHz, R 16.
    void make(const std::string& text, int L = 2)
    {
        const std::string path = m_dir.path().toStdString() + "/speechenh_icc.ini";
        writeFileBytes(path, text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
        ASSERT_NE(psConfig, nullptr);
        ps = TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(psConfig, psRoot, nullptr, L, 64, 33, 16000.0f, 16);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
    }
    void build() { pObject.reset(new TovixAlgstructSpeechenhIccSplittereqDecorr(ps, pParent)); }

    QTemporaryDir m_dir;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    TovixPlotterCategory* pParent = nullptr;
    tDc* ps = nullptr;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorr> pObject;
};

const char* const kAllBranches = "EnabledDecorrelationNoiseEstVad = 1\nEnabledDecorrelationNonlinearProcessing = 1\n"
                                 "EnabledDecorrelationNoiseGenerator = 1\n";

}  // namespace

// Which objects, categories, entries and scenarios each set of branches
// gives.  Entries of the decorrelation always come in the same order; the
// branch entries sit in the branches' contexts.
TEST_F(DecorrPlots, RegistrationFollowsTheBranches)
{
    const struct
    {
        const char* text;
        const char* categories;   // below "Signal decorrelation"
        const char* scenarios;    // below "Signal decorrelation"
        const char* shown;        // signals of "Signals"
        const char* basicNames;   // in the basic shift's context ("-" without it)
        const char* vadNames;     // in the voice activity branch's context
        const char* noiseNames;   // in the noise generator's context
        bool holders[3];          // extended shift, mixer, nonlinearity
    } cases[] = {
        // Defaults: basic shift and mixer.
        {"", "Frequency shift basic", "Signals", "Frequency shifted signal", "pfModAngle ppfPMFactor", "-", "-",
         {false, true, false}},
        {kAllBranches, "Frequency shift basic", "Noise generation|Signals|Voice activity detection",
         "Frequency shifted signal|Nonlinearly processed signal|Decorrelation noise generator output|Loudspeaker "
         "noise estimate|Loudspeaker smoothed magnitude",
         "pfModAngle ppfPMFactor", "ppfSmoothedMag ppfNoiseEstMag", "ppfPeSpreadSpec", {false, true, true}},
        // The extended shift registers nothing of its own.
        {"EnabledDecorrelationFrequencyShiftExtended = 1\nEnabledDecorrelationMixer = 0\n", "", "Signals",
         "Frequency shifted signal", "-", "-", "-", {true, false, false}},
        // No shift: the scenario is there without signals.
        {"EnabledDecorrelationFrequencyShift = 0\nEnabledDecorrelationNoiseEstVad = 1\n", "",
         "Signals|Voice activity detection", "Loudspeaker noise estimate|Loudspeaker smoothed magnitude", "-",
         "ppfSmoothedMag ppfNoiseEstMag", "-", {false, true, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        make(c.text);
        build();
        TovixPlotterCategory* pCat = pObject->category();
        ASSERT_NE(pCat, nullptr);
        EXPECT_EQ(pCat->getName().toStdString(), "Signal decorrelation");
        EXPECT_EQ(pCat->getParent(), pParent);
        EXPECT_EQ(namesOf(childrenOf(pCat, false)), c.categories);
        EXPECT_EQ(namesOf(childrenOf(pCat, true)), c.scenarios);
        ASSERT_NE(pObject->signalsScenario(), nullptr);
        EXPECT_EQ(signalsOf(pObject->signalsScenario()), c.shown);
        EXPECT_EQ(salNames(ps->psMemManagement), "ppcDecorrFreqshiftOut ppcDecorrNonlinOut ppcDecorrNoiseOut ppbDecorrVadOut");
        EXPECT_EQ(ps->psFreqshiftbasic != nullptr ? salNames(ps->psFreqshiftbasic->psMemManagement) : "-",
                  c.basicNames);
        EXPECT_EQ(ps->psVadNoiseest != nullptr ? salNames(ps->psVadNoiseest->psMemManagement) : "-", c.vadNames);
        EXPECT_EQ(ps->psNoisegen != nullptr ? salNames(ps->psNoisegen->psMemManagement) : "-", c.noiseNames);
        if (ps->psFreqshift != nullptr)
        {
            EXPECT_EQ(salNames(ps->psFreqshift->psMemManagement), "");
        }
        EXPECT_EQ(pObject->freqshift() != nullptr, c.holders[0]);
        EXPECT_EQ(pObject->mixer() != nullptr, c.holders[1]);
        EXPECT_EQ(pObject->nonlin() != nullptr, c.holders[2]);
        EXPECT_EQ(pObject->freqshiftbasic() != nullptr, ps->psFreqshiftbasic != nullptr);
        EXPECT_EQ(pObject->vadNoiseest() != nullptr, ps->psVadNoiseest != nullptr);
        EXPECT_EQ(pObject->noisegen() != nullptr, ps->psNoisegen != nullptr);
        EXPECT_EQ(pObject->vadScenario() != nullptr, ps->psVadNoiseest != nullptr);
        if (pObject->noisegen() != nullptr)
        {
            EXPECT_EQ(signalsOf(pObject->noisegen()->scenario()), "Spread spectrum");
        }
        TearDown();
        SetUp();
    }
}

// Every entry by its full dotted path: kind, type, axes and sizes, and the
// values the path reads are the module's own after a frame.
TEST_F(DecorrPlots, EntriesHaveTheirPathsShapesAndData)
{
    const int L = 3;
    make(kAllBranches, L);
    build();
    Spectra in(L, 33), out1(L, 33), out2(L, 33);
    for (int l = 0; l < L; ++l)
        for (int k = 0; k < 33; ++k)
            in.data[l][k] = tTovixAlgCoreComplex{0.01f * float(k + 1), -0.02f * float(l + 1)};
    std::vector<T_BOOL> inj(33, 0);
    for (int f = 0; f < 20; ++f)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(ps, in.ptr(), out1.ptr(), out2.ptr(), inj.data());

    const struct
    {
        const char* path;
        int kind;
        int type;
        int domain;
        int dims[2];  // sizes (the second 0 for one dimension)
        int axes[2];
    } cases[] = {
        {"Tovix.Decorr.ppcDecorrFreqshiftOut", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
         TOVIX_SAL_DOMAIN_FREQUENCY, {L, 33}, {TOVIX_SAL_AXIS_LOUDSPEAKER, TOVIX_SAL_AXIS_SUBBAND}},
        {"Tovix.Decorr.ppcDecorrNonlinOut", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_DOMAIN_FREQUENCY,
         {L, 33}, {TOVIX_SAL_AXIS_LOUDSPEAKER, TOVIX_SAL_AXIS_SUBBAND}},
        {"Tovix.Decorr.ppcDecorrNoiseOut", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_DOMAIN_FREQUENCY,
         {L, 33}, {TOVIX_SAL_AXIS_LOUDSPEAKER, TOVIX_SAL_AXIS_SUBBAND}},
        {"Tovix.Decorr.ppbDecorrVadOut", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_DOMAIN_FREQUENCY,
         {L, 33}, {TOVIX_SAL_AXIS_LOUDSPEAKER, TOVIX_SAL_AXIS_SUBBAND}},
        {"Tovix.Decorr.VadNoiseest.ppfSmoothedMag", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_FREQUENCY, {L, 33}, {TOVIX_SAL_AXIS_LOUDSPEAKER, TOVIX_SAL_AXIS_SUBBAND}},
        {"Tovix.Decorr.VadNoiseest.ppfNoiseEstMag", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_FREQUENCY, {L, 33}, {TOVIX_SAL_AXIS_LOUDSPEAKER, TOVIX_SAL_AXIS_SUBBAND}},
        {"Tovix.Decorr.Noisegen.ppfPeSpreadSpec", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_FREQUENCY, {L, 33}, {TOVIX_SAL_AXIS_LOUDSPEAKER, TOVIX_SAL_AXIS_SUBBAND}},
        {"Tovix.Decorr.Freqshiftbasic.pfModAngle", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, {L, 0}, {TOVIX_SAL_AXIS_LOUDSPEAKER, 0}},
        {"Tovix.Decorr.Freqshiftbasic.ppfPMFactor", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, {L, 3}, {TOVIX_SAL_AXIS_LOUDSPEAKER, TOVIX_SAL_AXIS_SUBBAND}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindSignal(psRoot, c.path);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->iKind, c.kind);
        EXPECT_EQ(e->iDataType, c.type);
        EXPECT_EQ(e->iDomain, c.domain);
        EXPECT_EQ(e->iScale, TOVIX_SAL_SCALE_LINEAR);
        EXPECT_EQ(e->fSampleRate, 16000.0f);
        EXPECT_EQ(e->iFrameShift, 16);
        const int iDims = c.dims[1] == 0 ? 1 : 2;
        ASSERT_EQ(e->iNumDims, iDims);
        for (int d = 0; d < iDims; ++d)
        {
            EXPECT_EQ(e->piDims[d], c.dims[d]);
            EXPECT_EQ(e->piAxes[d], c.axes[d]);
        }
    }
    // The float entries read back the module's values through their paths.
    T_FLOAT f = -1.0f;
    ASSERT_EQ(TovixAlgCoreSalGetFloat(psRoot, "Tovix.Decorr.VadNoiseest.ppfSmoothedMag[2][7]", &f,
                                      TOVIX_SAL_SCALE_LINEAR),
              TOVIX_SAL_OK);
    EXPECT_EQ(f, ps->psVadNoiseest->psNoiseEst->ppfSmoothedMag[2][7]);
    EXPECT_GT(f, 0.0f);
    ASSERT_EQ(TovixAlgCoreSalGetFloat(psRoot, "Tovix.Decorr.VadNoiseest.ppfNoiseEstMag[1][30]", &f,
                                      TOVIX_SAL_SCALE_LINEAR),
              TOVIX_SAL_OK);
    EXPECT_EQ(f, ps->psVadNoiseest->psNoiseEst->ppfNoiseEstMag[1][30]);
    ASSERT_EQ(TovixAlgCoreSalGetFloat(psRoot, "Tovix.Decorr.Freqshiftbasic.ppfPMFactor[2][1]", &f,
                                      TOVIX_SAL_SCALE_LINEAR),
              TOVIX_SAL_OK);
    EXPECT_EQ(f, ps->psFreqshiftbasic->ppfPMFactor[2][1]);
    ASSERT_EQ(TovixAlgCoreSalGetFloat(psRoot, "Tovix.Decorr.Noisegen.ppfPeSpreadSpec[0][5]", &f,
                                      TOVIX_SAL_SCALE_LINEAR),
              TOVIX_SAL_OK);
    EXPECT_EQ(f, ps->psNoisegen->ppfPeSpreadSpec[0][5]);
    T_BOOL b = 7;
    ASSERT_EQ(TovixAlgCoreSalGetBool(psRoot, "Tovix.Decorr.ppbDecorrVadOut[1][4]", &b, TOVIX_SAL_SCALE_LINEAR),
              TOVIX_SAL_OK);
    EXPECT_EQ(b, ps->ppbDecorrVadOut[1][4]);
}

// The channels: "Signals" spreads its signals over the loudspeakers in the
// order shift, nonlinear, noise, noise estimate, smoothed magnitude; the
// voice activity scenario shows the flags linearly between -0.1 and 1.1
// next to the two magnitudes in dB; the basic shift's phases over 0 .. 2 pi.
TEST_F(DecorrPlots, ScenariosSpreadTheLoudspeakers)
{
    make("", 2);
    build();
    TovixPlotterScenario* pSignals = pObject->signalsScenario();
    ASSERT_NE(pSignals, nullptr);
    EXPECT_EQ(pSignals->getYAxisLogMin(), -90.0f);
    EXPECT_EQ(pSignals->getYAxisLogMax(), 0.0f);
    // One signal: one channel per loudspeaker.
    EXPECT_EQ(channelsOf(pSignals), "0:0 0:1");
    EXPECT_EQ(pObject->vadScenario(), nullptr);
    const TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic* pBasic = pObject->freqshiftbasic();
    ASSERT_NE(pBasic, nullptr);
    EXPECT_EQ(pBasic->category()->getName().toStdString(), "Frequency shift basic");
    EXPECT_EQ(namesOf(childrenOf(pBasic->category(), true)), "Modulation angle|Modulation factor");
    for (TovixPlotterScenario* p : {pBasic->angleScenario(), pBasic->factorScenario()})
    {
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->getName().toStdString());
        EXPECT_EQ(p->getNumSignals(), 1);
        EXPECT_EQ(p->getYAxisLinMin(), -0.1f);
        EXPECT_EQ(p->getYAxisLinMax(), 6.3831854f);
        EXPECT_EQ(channelsOf(p), "0:0 0:1");
    }
    EXPECT_EQ(signalsOf(pBasic->angleScenario()), "Modulation angle");
    EXPECT_EQ(signalsOf(pBasic->factorScenario()), "Modulation factor");
    TearDown();
    SetUp();

    make("EnabledDecorrelationNoiseEstVad = 1\nEnabledDecorrelationFrequencyShift = 0\n", 1);
    build();
    TovixPlotterScenario* pVad = pObject->vadScenario();
    ASSERT_NE(pVad, nullptr);
    EXPECT_EQ(pVad->getName().toStdString(), "Voice activity detection");
    EXPECT_EQ(signalsOf(pVad), "Loudspeaker voice activity|Loudspeaker smoothed magnitude|Loudspeaker noise estimate");
    EXPECT_EQ(pVad->getSignal(0)->displayMode, 0);
    EXPECT_EQ(pVad->getYAxisLinMin(), -0.1f);
    EXPECT_EQ(pVad->getYAxisLinMax(), 1.1f);
    EXPECT_EQ(pVad->getYAxisLogMin(), -90.0f);
    EXPECT_EQ(pVad->getYAxisLogMax(), 0.0f);
    EXPECT_EQ(channelsOf(pVad), "0:0 1:0 2:0");
    // Noise estimate (signal 0) before the smoothed magnitude (signal 1).
    EXPECT_EQ(channelsOf(pObject->signalsScenario()), "0:0 1:0");
}

// The first failed registration ends the decorrelation's construction: no
// further entries, no scenarios; the voice activity entries, registered
// before, stay.
TEST_F(DecorrPlots, FailedRegistrationStopsWithoutScenarios)
{
    make(kAllBranches, 2);
    tTovixAlgCoreComplex** ppcKeep = ps->ppcDecorrNonlinOut;
    ps->ppcDecorrNonlinOut = nullptr;  // the registry refuses a buffer without data
    {
        MessageCapture capture;
        build();
        EXPECT_TRUE(capture.contains("No data for ppcDecorrNonlinOut")) << capture.dump();
    }
    ps->ppcDecorrNonlinOut = ppcKeep;
    EXPECT_EQ(salNames(ps->psMemManagement), "ppcDecorrFreqshiftOut");
    EXPECT_EQ(salNames(ps->psVadNoiseest->psMemManagement), "ppfSmoothedMag ppfNoiseEstMag");
    EXPECT_EQ(pObject->signalsScenario(), nullptr);
    EXPECT_EQ(pObject->vadScenario(), nullptr);
    EXPECT_EQ(namesOf(childrenOf(pObject->category(), true)), "Noise generation");
    EXPECT_NE(pObject->vadNoiseest(), nullptr);
}

}  // namespace gui_speechenh_icc_splittereq_decorr_plots_test
