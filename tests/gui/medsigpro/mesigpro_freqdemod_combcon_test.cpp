// The ME signal processing's frequency demodulation and combiner control:
// parameter objects and tabs over modules made by the real inits from a
// temporary "medsigpro_mesigpro.ini": the texts by default and with every
// key off its default, round trips through the inits, the band width
// written as whole bins in Hz, building a tab writes no byte of the struct,
// the controls and their Hz labels, two reset clicks before a frame being
// one request, the registered buffers and scenarios, and both pages without
// layout faults (pictures for review).
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_combctrl.h"
#include "core/medsigpro/mesigpro_freqdemod.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/mesigpro_combcon_algstruct.h"
#include "gui/medsigpro/mesigpro_combcon_tab.h"
#include "gui/medsigpro/mesigpro_freqdemod_algstruct.h"
#include "gui/medsigpro/mesigpro_freqdemod_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_freqdemod_combcon_test {

using tFd = tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation;
using tCc = tTovixAlgCoreMedsigproMesigproSigproCombcon;

const char kIniName[] = "medsigpro_mesigpro.ini";

class MesigproFreqdemodCombconTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tFd* ps : m_fd)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFreqdemodulationFree(ps), 0);
        for (tCc* ps : m_cc)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproCombconFree(ps), 0);
        m_fd.clear();
        m_cc.clear();
        CoreRootTest::TearDown();
    }

    void useIni(const std::string& ini)
    {
        QFile::remove(QString::fromStdString(m_folder + kIniName));
        writeConfigFile(kIniName, ini);
    }

    // 1000 Hz, FFT length 1024, a band of kK bins, start-up over after two frames.
    tFd* makeFd(const std::string& ini)
    {
        useIni(ini);
        tFd* ps = TovixAlgCoreMedsigproMesigproSigproFreqdemodulationInit(psRoot, psRootProfiler, kF, kFs, kN, kK,
                                                                          kChannels, 2);
        if (ps != nullptr)
            m_fd.push_back(ps);
        return ps;
    }

    tCc* makeCc(const std::string& ini)
    {
        useIni(ini);
        tCc* ps = TovixAlgCoreMedsigproMesigproSigproCombconInit(psRoot, psRootProfiler, "SigproCombcon", kF, kFs,
                                                                 kChannels, kK, kN, 2);
        if (ps != nullptr)
            m_cc.push_back(ps);
        return ps;
    }

    static std::string text(tFd* ps)
    {
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        return TovixAlgstructMedsigproMesigproSigproFreqdemodulation(ps, &root).generateIniText().toStdString();
    }

    static std::string text(tCc* ps, const QString& prefix = QString())
    {
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        TovixAlgstructMedsigproMesigproSigproCombcon object(ps, &root);
        object.setIniPrefix(prefix);
        return object.generateIniText().toStdString();
    }

    static constexpr int kF = 64;
    static constexpr float kFs = 1000.0f;
    static constexpr int kN = 1024;
    static constexpr int kK = 200;
    static constexpr int kChannels = 3;

private:
    std::vector<tFd*> m_fd;
    std::vector<tCc*> m_cc;
};

// ------------------------------------------------------ frequency demodulation

// The band width is written as the bins the module copies, in Hz (100 Hz
// at 1000 Hz and N = 1024 are 102 bins, 99.6094 Hz); a band wider than the
// selected bins is cut to them; 0 stays 0.
TEST_F(MesigproFreqdemodCombconTest, FreqdemodTextWritesTheBandInWholeBins)
{
    struct Case
    {
        const char* pcIni;
        int iBins;
        const char* pcText;
    };
    const Case cases[] = {
        {"", 102,
         "        SigproFreqdemodulation bActive           = false\r\n"
         "        SigproFreqdemodulation fMaxFreq          = 99.6094\r\n"
         "        SigproFreqdemodulation iFirstSelectedBin = 0\r\n"},
        {"SigproFreqdemodulation bActive = true\n"
         "SigproFreqdemodulation fMaxFreq = 0\n"
         "SigproFreqdemodulation iFirstSelectedBin = 17\n",
         0,
         "        SigproFreqdemodulation bActive           = true\r\n"
         "        SigproFreqdemodulation fMaxFreq          = 0\r\n"
         "        SigproFreqdemodulation iFirstSelectedBin = 17\r\n"},
        {"SigproFreqdemodulation fMaxFreq = 400\n", kK,
         "        SigproFreqdemodulation bActive           = false\r\n"
         "        SigproFreqdemodulation fMaxFreq          = 195.313\r\n"
         "        SigproFreqdemodulation iFirstSelectedBin = 0\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        tFd* ps = makeFd(c.pcIni);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumSubbandsMaxFreq, c.iBins);
        EXPECT_EQ(text(ps), c.pcText);
        // Read back, the text gives the same bins and the same text.
        tFd* q = makeFd(text(ps));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->bActive, ps->bActive);
        EXPECT_EQ(q->iNumSubbandsMaxFreq, ps->iNumSubbandsMaxFreq);
        EXPECT_EQ(q->iFirstSelectedBin, ps->iFirstSelectedBin);
        EXPECT_EQ(text(q), c.pcText);
    }
}

// Building the tab writes nothing; the two boxes write their fields, the
// band box also refreshes its width in Hz, and a band set on the tab is
// what the text writes.
TEST_F(MesigproFreqdemodCombconTest, FreqdemodTabWritesTheBandAndFirstBin)
{
    tFd* ps = makeFd("");
    ASSERT_NE(ps, nullptr);
    std::vector<unsigned char> before(sizeof(tFd));
    std::memcpy(before.data(), ps, sizeof(tFd));
    TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation tab(ps, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), ps, sizeof(tFd)), 0);
    EXPECT_EQ(tab.maxFreqBox()->value(), 102.0);
    EXPECT_EQ(tab.maxFreqLabel()->text(), QStringLiteral("99.6094Hz"));
    for (TovixGuiSpinBox* p : {tab.maxFreqBox(), tab.firstBinBox()})
    {
        EXPECT_EQ(p->minimum(), 0.0);
        EXPECT_EQ(p->maximum(), double(kK));
        EXPECT_EQ(p->decimals(), 0);
    }
    tab.maxFreqBox()->setValue(10);
    EXPECT_EQ(ps->iNumSubbandsMaxFreq, 10);
    EXPECT_EQ(tab.maxFreqLabel()->text(), QStringLiteral("9.76563Hz"));
    tab.firstBinBox()->setValue(5);
    EXPECT_EQ(ps->iFirstSelectedBin, 5);
    tab.maxFreqBox()->setValue(kK + 10);
    EXPECT_EQ(ps->iNumSubbandsMaxFreq, kK);
    EXPECT_NE(text(ps).find("fMaxFreq          = 195.313\r\n"), std::string::npos);
    EXPECT_EQ(tab.resetButton()->text(), QStringLiteral("Reset phase offset"));
    EXPECT_EQ(ps->bResetOffset, 0);
}

// A test spectrum whose lowest bins turn by a channel-dependent step per
// frame.
void fillSpectrum(std::vector<tTovixAlgCoreComplex>& x, int n, int iChannels, int K)
{
    for (int c = 0; c < iChannels; ++c)
        for (int k = 0; k < K; ++k)
        {
            const double a = 0.3 * (c + 1) * n + 0.01 * k + 0.5 * c;
            x[c * K + k].re = float(std::cos(a) / (1 + k));
            x[c * K + k].im = float(std::sin(a) / (1 + k));
        }
}

// "Reset phase offset" clicked twice before a frame is one request: the
// module takes one new reference in that frame and clears the request, and
// this frame and the next equal those of a module asked once.
TEST_F(MesigproFreqdemodCombconTest, TwoResetClicksBeforeAFrameAreOneRequest)
{
    const std::string ini = "SigproFreqdemodulation bActive = true\n";
    tFd* twice = makeFd(ini);
    tFd* once = makeFd(ini);
    tFd* never = makeFd(ini);
    ASSERT_TRUE(twice != nullptr && once != nullptr && never != nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation tabTwice(twice, nullptr, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation tabOnce(once, nullptr, nullptr);

    std::vector<tTovixAlgCoreComplex> in(kChannels * kK);
    std::vector<std::vector<tTovixAlgCoreComplex>> out(3, std::vector<tTovixAlgCoreComplex>(kChannels * kK));
    std::vector<tTovixAlgCoreComplex*> pIn, pOut[3];
    for (int c = 0; c < kChannels; ++c)
    {
        pIn.push_back(&in[c * kK]);
        for (int m = 0; m < 3; ++m)
            pOut[m].push_back(&out[m][c * kK]);
    }
    tFd* modules[3] = {twice, once, never};
    const auto frame = [&](int n) {
        fillSpectrum(in, n, kChannels, kK);
        for (int m = 0; m < 3; ++m)
            TovixAlgCoreMedsigproMesigproSigproFreqdemodulationProcess(modules[m], pIn.data(), pOut[m].data(), n);
    };
    for (int n = 0; n < 6; ++n)
        frame(n);
    tabTwice.resetButton()->click();
    tabTwice.resetButton()->click();
    tabOnce.resetButton()->click();
    EXPECT_EQ(twice->bResetOffset, 1);
    for (int n = 6; n < 9; ++n)
    {
        frame(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(twice->bResetOffset, 0);
        EXPECT_EQ(std::memcmp(out[0].data(), out[1].data(), out[0].size() * sizeof(tTovixAlgCoreComplex)), 0);
        // The request took effect: without it the frames differ.
        EXPECT_NE(std::memcmp(out[0].data(), out[2].data(), out[0].size() * sizeof(tTovixAlgCoreComplex)), 0);
        for (int c = 0; c < kChannels; ++c)
            EXPECT_EQ(twice->pfPhaseMeanOut[c], once->pfPhaseMeanOut[c]);
    }
}

// Four buffers, one value per channel, then the scenario straight under the
// parent category with them in its own order, each linear; a failed
// registration ends the registrations and leaves out the scenario.
TEST_F(MesigproFreqdemodCombconTest, FreqdemodRegistersThePhases)
{
    tFd* ps = makeFd("");
    ASSERT_NE(ps, nullptr);
    // A root in the one template chain, so that the scenarios the object
    // inserts hang below it whatever other trees exist.
    std::unique_ptr<TovixPlotterCategory> pRoot(new TovixPlotterCategory(QStringLiteral("Root"), nullptr, true, nullptr));
    TovixPlotterCategory& root = *pRoot;
    {
        T_FLOAT* pfSaved = ps->pfPhaseOldOut;
        ps->pfPhaseOldOut = nullptr;
        TovixAlgstructMedsigproMesigproSigproFreqdemodulation failed(ps, &root);
        ps->pfPhaseOldOut = pfSaved;
        EXPECT_EQ(failed.scenario(), nullptr);
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "pfPhaseDiffOut"), nullptr);
        EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "pfPhaseMeanOut"), nullptr);
    }
    tFd* q = makeFd("");
    ASSERT_NE(q, nullptr);
    TovixAlgstructMedsigproMesigproSigproFreqdemodulation object(q, &root);
    ASSERT_NE(object.scenario(), nullptr);
    EXPECT_TRUE(object.scenario()->getFullName().endsWith(QStringLiteral("Frequency demdulation")));
    EXPECT_EQ(object.scenario()->getParent(), &root);
    const char* order[] = {"pfPhaseOut", "pfPhaseOldOut", "pfPhaseDiffOut", "pfPhaseMeanOut"};
    ASSERT_EQ(object.scenario()->getNumSignals(), 4);
    for (int s = 0; s < 4; ++s)
    {
        SCOPED_TRACE(order[s]);
        const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(q->psMemManagement, order[s]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(object.scenario()->getSignal(s)->getData(), e->pvData);
        EXPECT_EQ(object.scenario()->getSignal(s)->displayMode, 0);
        EXPECT_EQ(e->iNumDims, 1);
        EXPECT_EQ(e->piAxes[0], TOVIX_SAL_AXIS_CHANNEL);
        EXPECT_EQ(e->piDims[0], kChannels);
        EXPECT_EQ(e->iDomain, TOVIX_SAL_DOMAIN_TIME);
        EXPECT_EQ(e->fSampleRate, kFs);
    }
}

// ------------------------------------------------------ combiner control

const char kCombconChanged[] =
    "SigproCombcon bActive = false\n"
    "SigproCombcon bBackgroundEstEnabled = true\n"
    "SigproCombcon iFirstNoiseSubband = 12\n"
    "SigproCombcon iLastNoiseSubband = 150\n"
    "SigproCombcon fSmoothFactor = 35.5\n"
    "SigproCombcon fSmoothFactorFast = 250\n"
    "SigproCombcon fDiffForSmoothFactorSwitch = 9.5\n"
    "SigproCombcon fBackgroundNoiseIncFactor = 2.5\n";

// The defaults (weights 0.99 and 0.5 of the new value at 1000 Hz / 64 are
// 625 and 94.0719 dB/s, a factor 6 is 15.563 dB, 1.0001f per frame 0.0135733
// dB/s; numpy in double) and every
// key off its default, with and without the parent's indent.
TEST_F(MesigproFreqdemodCombconTest, CombconTextGivesRatesAndLevels)
{
    struct Case
    {
        const char* pcIni;
        const char* pcPrefix;
        const char* pcText;
    };
    const Case cases[] = {
        {"", "",
         "SigproCombcon bActive                    = true\r\n"
         "\r\n"
         "SigproCombcon bBackgroundEstEnabled      = false\r\n"
         "SigproCombcon iFirstNoiseSubband         = 40\r\n"
         "SigproCombcon iLastNoiseSubband          = 199\r\n"
         "\r\n"
         "SigproCombcon fSmoothFactor              = 625 % dB/s\r\n"
         "SigproCombcon fSmoothFactorFast          = 94.0719 % dB/s\r\n"
         "SigproCombcon fDiffForSmoothFactorSwitch = 15.563 % dB\r\n"
         "\r\n"
         "SigproCombcon fBackgroundNoiseIncFactor  = 0.0135733 % dB/s\r\n"},
        {kCombconChanged, "        ",
         "        SigproCombcon bActive                    = false\r\n"
         "\r\n"
         "        SigproCombcon bBackgroundEstEnabled      = true\r\n"
         "        SigproCombcon iFirstNoiseSubband         = 12\r\n"
         "        SigproCombcon iLastNoiseSubband          = 150\r\n"
         "\r\n"
         "        SigproCombcon fSmoothFactor              = 35.5 % dB/s\r\n"
         "        SigproCombcon fSmoothFactorFast          = 250 % dB/s\r\n"
         "        SigproCombcon fDiffForSmoothFactorSwitch = 9.5 % dB\r\n"
         "\r\n"
         "        SigproCombcon fBackgroundNoiseIncFactor  = 2.5 % dB/s\r\n"},
    };
    for (const Case& c : cases)
    {
        tCc* ps = makeCc(c.pcIni);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(text(ps, QString::fromLatin1(c.pcPrefix)), c.pcText);
    }
}

// Every key off its default, written, read by the init, written again: the
// same fields (the rates within six significant digits of their dB/s
// values) and the same text.
TEST_F(MesigproFreqdemodCombconTest, CombconTextReadsBackThroughTheInit)
{
    for (const char* pcIni : {"", kCombconChanged})
    {
        SCOPED_TRACE(pcIni);
        tCc* a = makeCc(pcIni);
        ASSERT_NE(a, nullptr);
        const std::string first = text(a);
        tCc* b = makeCc(first);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->bActive, a->bActive);
        EXPECT_EQ(b->bBackgroundEstEnabled, a->bBackgroundEstEnabled);
        EXPECT_EQ(b->iFirstNoiseSubband, a->iFirstNoiseSubband);
        EXPECT_EQ(b->iLastNoiseSubband, a->iLastNoiseSubband);
        // Six digits of a level or rate hold the stored value to a few
        // parts in a million (15.563 dB is 5.99998).
        for (const auto& f : {std::make_pair(b->fSmoothFactor, a->fSmoothFactor),
                              std::make_pair(b->fSmoothFactorFast, a->fSmoothFactorFast),
                              std::make_pair(b->fDiffForSmoothFactorSwitch, a->fDiffForSmoothFactorSwitch),
                              std::make_pair(b->fBackgroundNoiseIncFactor, a->fBackgroundNoiseIncFactor)})
            EXPECT_NEAR(f.first, f.second, 1e-5 * std::fabs(f.second));
        EXPECT_EQ(text(b), first);
    }
}

// Building the tab writes nothing; the limits write their fields and their
// Hz labels (subband 40 at 1000 Hz and N = 1024 is 39.0625 Hz), the limits
// stay independent, and the four rates and the threshold are shown in
// dB/s and dB and write back through the same conversions.
TEST_F(MesigproFreqdemodCombconTest, CombconTabWritesBandAndRates)
{
    tCc* ps = makeCc("");
    ASSERT_NE(ps, nullptr);
    std::vector<unsigned char> before(sizeof(tCc));
    std::memcpy(before.data(), ps, sizeof(tCc));
    TabAlgoStructureTovixMedsigproMesigproSigproCombcon tab(ps, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), ps, sizeof(tCc)), 0);
    EXPECT_EQ(tab.firstSubbandLabel()->text(), QStringLiteral("39.0625 Hz"));
    EXPECT_EQ(tab.firstSubbandBox()->maximum(), double(kK));
    tab.lastSubbandBox()->setValue(kK);
    EXPECT_EQ(ps->iLastNoiseSubband, kK);
    EXPECT_EQ(tab.lastSubbandLabel()->text(), QStringLiteral("195.313 Hz"));
    tab.firstSubbandBox()->setValue(150);
    tab.lastSubbandBox()->setValue(100);
    EXPECT_EQ(ps->iFirstNoiseSubband, 150);
    EXPECT_EQ(ps->iLastNoiseSubband, 100);
    EXPECT_EQ(tab.firstSubbandLabel()->text(), QStringLiteral("146.484 Hz"));
    tab.backgroundBox()->click();
    EXPECT_EQ(ps->bBackgroundEstEnabled, 1);

    struct Row
    {
        int iBox;
        float* pfField;
        const char* pcSuffix;
        double dSet;
    };
    const Row rows[] = {
        {0, &ps->fBackgroundNoiseIncFactor, " dB/s", 2.5},
        {1, &ps->fSmoothFactor, " dB/s", 35.5},
        {2, &ps->fSmoothFactorFast, " dB/s", 250},
        {3, &ps->fDiffForSmoothFactorSwitch, " dB", 9.5},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.iBox);
        TovixGuiSpinBox* p = tab.floatBox(r.iBox);
        EXPECT_EQ(p->suffix(), QString::fromLatin1(r.pcSuffix));
        EXPECT_EQ(p->minimum(), 0.0);
        EXPECT_EQ(p->maximum(), 100000.0);
        EXPECT_EQ(p->decimals(), 2);
        p->setValue(r.dSet);
        EXPECT_NEAR(p->shownFromBound(*r.pfField), r.dSet, 1e-4 * r.dSet);
    }
    // What the tab set is what a file with those values gives.
    tCc* fromFile = makeCc(kCombconChanged);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_FLOAT_EQ(ps->fSmoothFactor, fromFile->fSmoothFactor);
    EXPECT_FLOAT_EQ(ps->fSmoothFactorFast, fromFile->fSmoothFactorFast);
    EXPECT_FLOAT_EQ(ps->fDiffForSmoothFactorSwitch, fromFile->fDiffForSmoothFactorSwitch);
    EXPECT_FLOAT_EQ(ps->fBackgroundNoiseIncFactor, fromFile->fBackgroundNoiseIncFactor);
}

// Eight buffers registered (the correlations as colour maps), the category
// and the three scenarios; a failed registration leaves the category
// without scenarios.
TEST_F(MesigproFreqdemodCombconTest, CombconRegistersItsBuffersAndScenarios)
{
    tCc* ps = makeCc("");
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
    {
        T_FLOAT** ppfSaved = ps->ppfSmoothedNoise;
        ps->ppfSmoothedNoise = nullptr;
        TovixAlgstructMedsigproMesigproSigproCombcon failed(ps, &root);
        ps->ppfSmoothedNoise = ppfSaved;
        ASSERT_NE(failed.category(), nullptr);
        EXPECT_EQ(failed.scenario(0), nullptr);
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppfCorr"), nullptr);
        EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfBackgroundNoise"), nullptr);
    }
    tCc* q = makeCc("");
    ASSERT_NE(q, nullptr);
    TovixAlgstructMedsigproMesigproSigproCombcon object(q, &root);
    EXPECT_TRUE(object.category()->getFullName().endsWith(QStringLiteral("Combiner control")));
    struct Entry
    {
        const char* pcName;
        const void* pvData;
        int iDomain;
        std::vector<int> axes, dims;
    };
    const int I = kChannels, K = kK;
    const Entry entries[] = {
        {"piNoiseSubband", q->piNoiseSubband, TOVIX_SAL_DOMAIN_FREQUENCY, {TOVIX_SAL_AXIS_SUBBAND}, {K}},
        {"ppfCorr", q->ppfCorr, TOVIX_SAL_DOMAIN_COLOR, {TOVIX_SAL_AXIS_ANGLE, TOVIX_SAL_AXIS_LAG}, {I, I}},
        {"pppfCorr", q->pppfCorr, TOVIX_SAL_DOMAIN_COLOR,
         {TOVIX_SAL_AXIS_SUBBAND, TOVIX_SAL_AXIS_ANGLE, TOVIX_SAL_AXIS_LAG}, {K, I, I}},
        {"ppfSmoothedNoise", q->ppfSmoothedNoise, TOVIX_SAL_DOMAIN_FREQUENCY,
         {TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_AXIS_SUBBAND}, {I, K}},
        {"ppfBackgroundNoise", q->ppfBackgroundNoise, TOVIX_SAL_DOMAIN_FREQUENCY,
         {TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_AXIS_SUBBAND}, {I, K}},
        {"ppfBackgroundNoiseNorm", q->ppfBackgroundNoiseNorm, TOVIX_SAL_DOMAIN_FREQUENCY,
         {TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_AXIS_SUBBAND}, {I, K}},
        {"ppfCurrentNoise", q->ppfCurrentMag, TOVIX_SAL_DOMAIN_FREQUENCY,
         {TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_AXIS_SUBBAND}, {I, K}},
        {"ppiFastActive", q->ppfFastActive, TOVIX_SAL_DOMAIN_FREQUENCY,
         {TOVIX_SAL_AXIS_CHANNEL, TOVIX_SAL_AXIS_SUBBAND}, {I, K}},
    };
    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.pcName);
        const tTovixAlgCoreSalEntry* s = TovixAlgCoreSalFindInContext(q->psMemManagement, e.pcName);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pvData, e.pvData);
        EXPECT_EQ(s->iDomain, e.iDomain);
        ASSERT_EQ(s->iNumDims, int(e.axes.size()));
        for (int d = 0; d < s->iNumDims; ++d)
        {
            EXPECT_EQ(s->piAxes[d], e.axes[d]);
            EXPECT_EQ(s->piDims[d], e.dims[d]);
        }
    }
    struct Scenario
    {
        const char* pcName;
        std::vector<const void*> data;
    };
    // The first scenario's spectrum of the parent is not there when the
    // module hangs directly under the root.
    const Scenario scenarios[] = {
        {"Combiner control", {q->piNoiseSubband}},
        {"Autocorrelation matrix", {q->ppfCorr, q->pppfCorr}},
        {"Frequency seletice combining",
         {q->ppfSmoothedNoise, q->ppfCurrentMag, q->ppfBackgroundNoise, q->ppfBackgroundNoiseNorm, q->ppfFastActive}},
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        TovixPlotterScenario* p = object.scenario(i);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->getFullName().endsWith(QString::fromLatin1(scenarios[i].pcName)));
        ASSERT_EQ(p->getNumSignals(), int(scenarios[i].data.size()));
        for (int s = 0; s < p->getNumSignals(); ++s)
            EXPECT_EQ(p->getSignal(s)->getData(), scenarios[i].data[s]) << s;
    }
    EXPECT_EQ(object.scenario(2)->getSignal(4)->displayMode, 0);
}

// Both pages without clipped, overlapping or squeezed controls at two
// widths; pictures for review.
TEST_F(MesigproFreqdemodCombconTest, PagesShowNoLayoutFault)
{
    OverviewFontScope font;
    tFd* fd = makeFd("");
    tCc* cc = makeCc("");
    ASSERT_TRUE(fd != nullptr && cc != nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation fdTab(fd, nullptr, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproCombcon ccTab(cc, nullptr, nullptr);
    struct Page
    {
        QWidget* pWidget;
        const char* pcName;
    };
    for (const Page& p : {Page{&fdTab, "freqdemod"}, Page{&ccTab, "combcon"}})
        for (int iWidth : {900, 1600})
        {
            SCOPED_TRACE(std::string(p.pcName) + " " + std::to_string(iWidth));
            const QStringList faults = layoutFaultsAt(p.pWidget, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file =
                reviewPicture(QStringLiteral("medsigpro_mesigpro_%1_%2.png").arg(p.pcName).arg(iWidth));
            if (!file.isEmpty())
                p.pWidget->grab().save(file);
        }
}

}  // namespace gui_medsigpro_mesigpro_freqdemod_combcon_test
