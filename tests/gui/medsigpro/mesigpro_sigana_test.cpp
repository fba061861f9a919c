// The ME signal analysis with its spectrum analyser and time-domain
// analysis: parameter objects and tabs over modules made by the real inits
// from a temporary "medsigpro_mesigpro.ini": the whole section by default
// and with every key off its default, read back and written again; the
// registrations and scenarios; the spectrum page's centre bins and
// frequencies; "Set EQ" clicked twice before a frame tuning once; the delay
// labels refreshed through the analysis's path; the block diagram with a
// child off; the pages without layout faults (pictures for review).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_sigana.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/mesigpro_sigana_algstruct.h"
#include "gui/medsigpro/mesigpro_sigana_spectrum_algstruct.h"
#include "gui/medsigpro/mesigpro_sigana_spectrum_tab.h"
#include "gui/medsigpro/mesigpro_sigana_tab.h"
#include "gui/medsigpro/mesigpro_sigana_tdana_algstruct.h"
#include "gui/medsigpro/mesigpro_sigana_tdana_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_sigana_test {

using tSigana = tTovixAlgCoreMedsigproMesigproSigana;

// make() uses this one name both to remove the old file and to write the new one, so the two steps
// can't drift apart.
const char kSiganaIni[] = "medsigpro_mesigpro.ini";

// Fixture that owns the modules: a test gets raw pointers from make() and never frees them itself.
// Several modules may be alive at once, because a second make() leaves the first one untouched.
// The round trip below relies on this when it compares two modules field by field.
class MesigproSiganaTest : public CoreRootTest
{
protected:
    // Frees the modules first and lets the base class tear down afterwards. The modules were made
    // with the base's psRoot and psRootProfiler, so the reverse order would free them after their
    // roots.
    void TearDown() override
    {
        // A failed free is reported but doesn't stop the loop, so the remaining modules are still
        // released.
        for (tSigana* ps : m_made)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaFree(ps), 0);
        // The pointers are dangling from here on, so the list is emptied before the base class
        // takes over.
        m_made.clear();
        CoreRootTest::TearDown();
    }

    // 1000 Hz, frame shift 64, FFT length 1024 (513 bins), two ME channels.
    tSigana* make(const std::string& ini)
    {
        // Removing the file first means each module sees only its own text. A test that calls
        // make() twice must not have keys of the first call reach the second init.
        QFile::remove(QString::fromStdString(m_folder + kSiganaIni));
        writeConfigFile(kSiganaIni, ini);
        // The last two numbers belong together: an FFT length of 1024 gives 1024 / 2 + 1 = 513
        // bins. Change one and the other has to follow, as do the frequencies and bin limits
        // expected further down.
        tSigana* ps = TovixAlgCoreMedsigproMesigproSiganaInit(psRoot, psRootProfiler, kF, kFs, kMe, 0, 1024, 513);
        // A failed init is returned as null but not stored, so TearDown never passes null to the
        // free function. The caller has to check the result, which the tests do with ASSERT_NE.
        if (ps != nullptr)
            m_made.push_back(ps);
        return ps;
    }

    // Returns the ini text of a module through a parameter object that lives only for this call.
    // Nothing is kept between calls, so two calls on the same module can be compared directly.
    static std::string text(tSigana* ps)
    {
        TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Root"), nullptr, true, nullptr);
        // The parameter object is a temporary and is destroyed at the end of this statement, after
        // its text has been copied into s. That puts its end before the deletion of the category
        // it was built under, which is the order needed here.
        const std::string s = TovixAlgstructMedsigproMesigproSigana(ps, pRoot).generateIniText().toStdString();
        delete pRoot;
        return s;
    }

    // Samples per channel in one frame. The Set EQ tests size their buffers from it: 2 channels x
    // 64 samples = 128 floats.
    static constexpr int kF = 64;
    // With the FFT length of 1024 this gives 1000 / 1024 = 0.9765625 Hz per bin, the factor behind
    // all frequencies expected on the spectrum page.
    static constexpr float kFs = 1000.0f;
    static constexpr int kMe = 2;

private:
    // Holds only pointers that came back non-null from the init, in the order in which they were
    // made.
    std::vector<tSigana*> m_made;
};

// The whole section with both children on, by default: pinned line by line.
const char kSiganaDefaultText[] =
    "    Sigana bActive                  = true\r\n"
    "\r\n"
    "    Sigana bSigselToFftEnabled      = true\r\n"
    "    Sigana bSigselToSpecEnabled     = true\r\n"
    "    Sigana bFbAnaEnabled            = true\r\n"
    "    Sigana bSpecEnabled             = true\r\n"
    "    Sigana bTdAnalysisEnabled       = true\r\n"
    "\r\n"
    "\r\n"
    "    %---------------------------------------------------------------------------------------------------------\r\n"
    "    % Spectrum analyzer\r\n"
    "    %---------------------------------------------------------------------------------------------------------\r\n"
    "    SiganaSpec bActive                       = true\r\n"
    "\r\n"
    "    SiganaSpec iNumSubbandsBW   = 100\r\n"
    "\r\n"
    "    SiganaSpec iSubbandSig      = 50\r\n"
    "    SiganaSpec iSubbandCarrier  = 3\r\n"
    "\r\n"
    "    SiganaSpec fSmoothFactorNoiseSpec  = 0.01\r\n"
    "    SiganaSpec fSmoothFactorSignalSpec = 0.1\r\n"
    "    SiganaSpec fSmoothFactorOverTime   = 0.1\r\n"
    "    SiganaSpec fThNoiseToSig           = 10\r\n"
    "\r\n"
    "    SiganaSpec piCenterSubband  Ch 0  = 50\r\n"
    "    SiganaSpec piCenterSubband  Ch 1  = 50\r\n"
    "\r\n"
    "\r\n"
    "    %---------------------------------------------------------------------------------------------------------\r\n"
    "    % Time domain analysis\r\n"
    "    %---------------------------------------------------------------------------------------------------------\r\n"
    "    SiganaTdAnalysis bActive              = true\r\n"
    "\r\n"
    "    SiganaTdAnalysis bAutotune            = false\r\n"
    "    SiganaTdAnalysis fTimeTillAutotune    = 5\r\n"
    "    SiganaTdAnalysis fDelaySizeInSeconds  = 2\r\n"
    "    SiganaTdAnalysis fTargetAmplitude     = 100000.0000000000\r\n"
    "    SiganaTdAnalysis fTimeSmooth          = 30.2844 % dB/s\r\n"
    "    SiganaTdAnalysis piChannel Ch 0       = 0\r\n"
    "    SiganaTdAnalysis piSpecChannel Ch 0   = 0\r\n"
    "    SiganaTdAnalysis piChannel Ch 1       = 1\r\n"
    "    SiganaTdAnalysis piSpecChannel Ch 1   = 1\r\n"
    "\r\n"
    "\r\n";

// Every key the writers write, off its default.
const char kSiganaChangedIni[] =
    "Sigana bActive = false\n"
    "Sigana bSigselToFftEnabled = false\n"
    "Sigana bFbAnaEnabled = false\n"
    "SiganaSpec bActive = false\n"
    "SiganaSpec iNumSubbandsBW = 40\n"
    "SiganaSpec iSubbandSig = 7\n"
    "SiganaSpec iSubbandCarrier = 5\n"
    "SiganaSpec fSmoothFactorNoiseSpec = 0.02\n"
    "SiganaSpec fSmoothFactorSignalSpec = 0.25\n"
    "SiganaSpec fSmoothFactorOverTime = 0.375\n"
    "SiganaSpec fThNoiseToSig = 12.5\n"
    "SiganaSpec piCenterSubbandCh0 = 300\n"
    "SiganaSpec piCenterSubbandCh1 = 21\n"
    "SiganaTdAnalysis bActive = false\n"
    "SiganaTdAnalysis bAutotune = true\n"
    "SiganaTdAnalysis fTimeTillAutotune = 2.5\n"
    "SiganaTdAnalysis fDelaySizeInSeconds = 0.5\n"
    "SiganaTdAnalysis fTargetAmplitude = 1234.5\n"
    "SiganaTdAnalysis fTimeSmooth = 12\n"
    "SiganaTdAnalysis piChannelCh0 = -1\n"
    "SiganaTdAnalysis piChannelCh1 = 0\n"
    "SiganaTdAnalysis piSpecChannelCh0 = 1\n"
    "SiganaTdAnalysis piSpecChannelCh1 = -1\n";

// Three steps that build on each other: an empty ini pins the default text, an ini with changed
// keys checks that values reach the fields and the text, and that text is fed to a fresh init.
// Comparing texts alone would miss a key that is ignored on reading, so fields are checked against
// fixed numbers too.
TEST_F(MesigproSiganaTest, SectionByDefaultIsPinnedAndEveryKeyRoundTrips)
{
    tSigana* ps = make("");
    ASSERT_NE(ps, nullptr);
    // Compares every byte, so a changed column, blank line or line end counts as a difference just
    // like a changed value.
    EXPECT_EQ(text(ps), kSiganaDefaultText);

    // The switches bSpecEnabled and bTdAnalysisEnabled aren't in this text and stay true, so
    // psSpec and psTdana can be used below. The channel keys are spelled without blanks here
    // (piCenterSubbandCh0), while the writer puts blanks in (piCenterSubband  Ch 0). The reader
    // has to accept both spellings as the same key.
    tSigana* pc = make(kSiganaChangedIni);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->bActive, 0);
    EXPECT_EQ(pc->psSpec->iNumSubbandsBW, 40);
    EXPECT_EQ(pc->psSpec->piCenterSubband[0], 300);
    EXPECT_EQ(pc->psSpec->piCenterSubband[1], 21);
    EXPECT_EQ(pc->psTdana->bActive, 0);
    // A channel of -1 has to survive as it is; it must not be moved to a valid channel index.
    EXPECT_EQ(pc->psTdana->piChannel[0], -1);
    const std::string changed = text(pc);
    // A sample of lines covering the different number formats: 0.375 is written in short form,
    // while the target amplitude has ten fixed decimals, so 1234.5 becomes 1234.5000000000. Each
    // missing line is named in the failure message.
    for (const char* pcLine : {"    Sigana bSigselToFftEnabled      = false\r\n",
                               "    SiganaSpec iNumSubbandsBW   = 40\r\n",
                               "    SiganaSpec fSmoothFactorOverTime   = 0.375\r\n",
                               "    SiganaSpec fThNoiseToSig           = 12.5\r\n",
                               "    SiganaSpec piCenterSubband  Ch 0  = 300\r\n",
                               "    SiganaTdAnalysis fTargetAmplitude     = 1234.5000000000\r\n",
                               "    SiganaTdAnalysis fTimeSmooth          = 12 % dB/s\r\n",
                               "    SiganaTdAnalysis piSpecChannel Ch 1   = -1\r\n"})
        EXPECT_NE(changed.find(pcLine), std::string::npos) << pcLine;

    // Read back into a fresh init: the same fields and the same text.
    tSigana* pr = make(changed);
    ASSERT_NE(pr, nullptr);
    // Equal texts show that writing is stable, but two values that differ beyond the printed
    // digits would look the same here. The field comparison below closes that gap.
    EXPECT_EQ(text(pr), changed);
    // The list has a single pair; the loop only gives the two modules the names first and second.
    // Both are still alive, since make() doesn't free earlier modules.
    for (const auto& pair : {std::make_pair(pc, pr)})
    {
        const tTovixAlgCoreMedsigproMesigproSiganaSpec *a = pair.first->psSpec, *b = pair.second->psSpec;
        EXPECT_EQ(a->bActive, b->bActive);
        EXPECT_EQ(a->iNumSubbandsBW, b->iNumSubbandsBW);
        EXPECT_EQ(a->iSubbandSig, b->iSubbandSig);
        EXPECT_EQ(a->iSubbandCarrier, b->iSubbandCarrier);
        // Exact comparison of floats is fine for these fields: the values in the ini have few
        // digits, are printed in full and so parse back to the same float.
        EXPECT_EQ(a->fSmoothFactorNoiseSpec, b->fSmoothFactorNoiseSpec);
        EXPECT_EQ(a->fSmoothFactorSignalSpec, b->fSmoothFactorSignalSpec);
        EXPECT_EQ(a->fSmoothFactorOverTime, b->fSmoothFactorOverTime);
        EXPECT_EQ(a->fThNoiseToSig, b->fThNoiseToSig);
        for (int i = 0; i < kMe; ++i)
            EXPECT_EQ(a->piCenterSubband[i], b->piCenterSubband[i]);
        const tTovixAlgCoreMedsigproMesigproSiganaTdana *t = pair.first->psTdana, *u = pair.second->psTdana;
        EXPECT_EQ(t->bActive, u->bActive);
        EXPECT_EQ(t->bAutotune, u->bAutotune);
        EXPECT_EQ(t->fTimeTillAutotune, u->fTimeTillAutotune);
        EXPECT_EQ(t->fDelaySizeInSeconds, u->fDelaySizeInSeconds);
        EXPECT_EQ(t->fTargetAmplitude, u->fTargetAmplitude);
        // dB/s written with six digits: the constant within that resolution.
        EXPECT_NEAR(t->fTimeSmooth, u->fTimeSmooth, 1e-6f * t->fTimeSmooth);
        // The two channel arrays have one entry per ME channel, so kMe is the bound for both.
        for (int i = 0; i < kMe; ++i)
        {
            EXPECT_EQ(t->piChannel[i], u->piChannel[i]);
            EXPECT_EQ(t->piSpecChannel[i], u->piSpecChannel[i]);
        }
        EXPECT_EQ(pair.first->bSigselToFftEnabled, pair.second->bSigselToFftEnabled);
        EXPECT_EQ(pair.first->bFbAnaEnabled, pair.second->bFbAnaEnabled);
    }
}

// With both children off the section is its switches and three empty lines.
TEST_F(MesigproSiganaTest, BothChildrenOffWriteOnlyTheSwitches)
{
    // Both children are switched off, so this text must come from the analysis alone, without
    // either child's banner or keys.
    tSigana* ps = make("Sigana bSpecEnabled = false\nSigana bTdAnalysisEnabled = false\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(text(ps), "    Sigana bActive                  = true\r\n"
                        "\r\n"
                        "    Sigana bSigselToFftEnabled      = true\r\n"
                        "    Sigana bSigselToSpecEnabled     = true\r\n"
                        "    Sigana bFbAnaEnabled            = true\r\n"
                        "    Sigana bSpecEnabled             = false\r\n"
                        "    Sigana bTdAnalysisEnabled       = false\r\n"
                        "\r\n"
                        "\r\n"
                        "\r\n");
}

// The category "Signal analysis" holds both children's categories with
// their scenarios and signals; the spectra are shown in the band's Hz.
TEST_F(MesigproSiganaTest, RegistrationsAndScenarios)
{
    tSigana* ps = make("");
    ASSERT_NE(ps, nullptr);
    // The root category has to outlive the parameter object that hangs its categories below it.
    // The inner block ends the object's life before the root is deleted.
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Root"), nullptr, true, nullptr);
    {
        TovixAlgstructMedsigproMesigproSigana object(ps, pRoot);
        ASSERT_NE(object.spectrumAnalyser(), nullptr);
        ASSERT_NE(object.tdana(), nullptr);
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Signal analysis"));
        EXPECT_EQ(object.spectrumAnalyser()->category()->getName(), QStringLiteral("Spectrum analyzer"));
        EXPECT_EQ(object.tdana()->category()->getName(), QStringLiteral("Time domain analysis"));
        // These are the names under which the signals are registered, looked up in the memory
        // context of the spectrum analyser itself. A signal registered in another context would
        // not be found.
        const char* const apcSpec[] = {"ppfAmplSpec", "ppfSelectedAbs", "ppfSmoothed", "ppfSmoothedSig",
                                       "ppfSmoothedNoise", "piWindowSig", "pfEstLod", "pfEstLodMean", "pfEstLodStd"};
        for (const char* pc : apcSpec)
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psSpec->psMemManagement, pc), nullptr) << pc;
        // The time-domain analysis has its own context, separate from that of the spectrum
        // analyser.
        for (const char* pc : {"pfMax", "pfMin", "pfDelay", "ppfXCorr"})
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psTdana->psMemManagement, pc), nullptr) << pc;
        TovixPlotterScenario* pSpectra = object.spectrumAnalyser()->scenario(0);
        ASSERT_NE(pSpectra, nullptr);
        EXPECT_EQ(pSpectra->getName(), QStringLiteral("Spectra"));
        EXPECT_EQ(pSpectra->getNumSignals(), 5);
        EXPECT_EQ(pSpectra->getPlotSetting(), 2);
        // The frequency axis covers the band and not the whole spectrum: 100 subbands x 1000 Hz /
        // 1024 = 97.65625 Hz.
        EXPECT_FLOAT_EQ(pSpectra->getXLengthFrequency(), 100.0f * kFs / 1024.0f);
        ASSERT_NE(object.spectrumAnalyser()->scenario(1), nullptr);
        EXPECT_EQ(object.spectrumAnalyser()->scenario(1)->getYLabel(), QStringLiteral("Estimated LoD in pT/sqrt(Hz)"));
        EXPECT_EQ(object.spectrumAnalyser()->scenario(1)->getNumSignals(), 3);
        ASSERT_NE(object.spectrumAnalyser()->scenario(2), nullptr);
        EXPECT_EQ(object.spectrumAnalyser()->scenario(2)->getYLabel(), QStringLiteral("Linear spectrum density in pT/sqrt(Hz)"));
        EXPECT_EQ(object.spectrumAnalyser()->scenario(2)->getNumSignals(), 2);
        // Standalone, the chain's post-processed signal is not there: the
        // scenario holds the module's own three.
        ASSERT_NE(object.tdana()->scenario(0), nullptr);
        EXPECT_EQ(object.tdana()->scenario(0)->getNumSignals(), 3);
        ASSERT_NE(object.tdana()->scenario(1), nullptr);
        EXPECT_EQ(object.tdana()->scenario(1)->getOwnXLabel(), QStringLiteral("Sample"));
    }
    delete pRoot;
}

// Building the page writes nothing; the centre-bin boxes keep the band
// inside the spectrum and relabel their frequencies; the LOD boxes are
// bound to their fields.
TEST_F(MesigproSiganaTest, SpectrumPageCentreBinsAndLodSettings)
{
    // A band of 40 subbands instead of the default 100 gives the limits used below: half the band
    // is 20, and 513 - 40 = 473.
    tSigana* ps = make("SiganaSpec iNumSubbandsBW = 40\n");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproMesigproSiganaSpec* psSpec = ps->psSpec;
    // A byte copy of the struct taken before the page exists. It covers the struct's own members;
    // for arrays such as piCenterSubband that means the pointer and not the entries behind it.
    const std::vector<char> before(reinterpret_cast<const char*>(psSpec),
                                   reinterpret_cast<const char*>(psSpec) + sizeof *psSpec);
    // The page must be built after the snapshot, because the comparison that follows is about what
    // the constructor writes.
    TabAlgoStructureTovixMedsigproMesigproSiganaSpec tab(psSpec, nullptr, nullptr);
    EXPECT_EQ(std::vector<char>(reinterpret_cast<const char*>(psSpec),
                                reinterpret_cast<const char*>(psSpec) + sizeof *psSpec),
              before);
    ASSERT_EQ(tab.centreBinBoxes().size(), kMe);
    // The width of the band: 40 x 0.9765625 Hz = 39.0625 Hz.
    EXPECT_EQ(tab.bandLabel()->text(), QStringLiteral("39.0625 Hz"));
    EXPECT_EQ(tab.enbwLabel()->text(), QString::number(double(psSpec->fEnbwHz), 'g', 6) + QStringLiteral(" Hz"));
    EXPECT_EQ(tab.nenbwLabel()->text(), QString::number(double(psSpec->fEnbwBins), 'g', 6) + QStringLiteral(" bins"));
    TovixGuiSpinBox* pBox = tab.centreBinBoxes()[1];
    // The lowest centre is half the band width, so the band's lower edge stays at bin 0 or above.
    EXPECT_EQ(pBox->minimum(), 20.0);
    EXPECT_EQ(pBox->maximum(), 513.0 - 40.0);
    // Setting the box writes the field and updates the label at once: 100 x 0.9765625 = 97.65625
    // Hz, shown with six digits.
    pBox->setValue(100);
    EXPECT_EQ(psSpec->piCenterSubband[1], 100);
    EXPECT_EQ(tab.frequencyLabels()[1]->text(), QStringLiteral("97.6563 Hz"));
    // 5 is below the minimum, so the box moves it to 20 and the field gets the moved value, not
    // the typed one.
    pBox->setValue(5);
    EXPECT_EQ(psSpec->piCenterSubband[1], 20);
    // 1000 is above the maximum and ends at 473, which is 473 x 0.9765625 = 461.914 Hz. The label
    // follows the limited value as well.
    pBox->setValue(1000);
    EXPECT_EQ(psSpec->piCenterSubband[1], 473);
    EXPECT_EQ(tab.frequencyLabels()[1]->text(), QStringLiteral("461.914 Hz"));
    tab.box(3)->setValue(250.5);
    EXPECT_FLOAT_EQ(psSpec->fThNoiseToSig, 250.5f);
    // The signal subband is counted from 0 inside the band, so with 40 subbands the last valid
    // index is 39 and 60 is cut down to it.
    tab.box(5)->setValue(60);
    EXPECT_EQ(psSpec->iSubbandSig, 39);
    tab.box(0)->setValue(0.25);
    EXPECT_FLOAT_EQ(psSpec->fSmoothFactorOverTime, 0.25f);
}

// "Set EQ" clicked twice before a frame tunes once: the gain-and-delay
// record is marked new in exactly one frame; a click after it tunes again.
TEST_F(MesigproSiganaTest, SetEqClickedTwiceBeforeAFrameTunesOnce)
{
    tSigana* ps = make("");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproMesigproSiganaTdana* psTd = ps->psTdana;
    TabAlgoStructureTovixMedsigproMesigproSiganaTdana tab(psTd, nullptr, nullptr);
    // The three vectors are the storage behind sExtcon, which only points into them. They must
    // stay alive and keep their size as long as frames are processed.
    std::vector<T_BOOL> abActive(kMe, 0);
    std::vector<T_FLOAT> afGain(kMe, 0.0f), afDelay(kMe, 0.0f);
    tTovixAlgCoreMedsigproMesigproPreproExtcon sExtcon{0, abActive.data(), afGain.data(), afDelay.data(), kMe};
    std::vector<float> samples(kMe * kF);
    // Gives the module its channel pointers into one flat buffer: row 0 starts at sample 0, row 1
    // at sample 64.
    std::vector<T_FLOAT*> rows(kMe);
    for (int c = 0; c < kMe; ++c)
        rows[c] = samples.data() + c * kF;
    const std::vector<T_FLOAT> amplitudes(kMe, 1.0f);
    // Counts frames across all calls of the lambda, which captures it by reference. The signal
    // therefore runs on from one call to the next instead of starting over.
    int n = 0;
    // Processes iCount frames and returns in how many of them the record was marked as new. A flag
    // left set after its frame would be counted again and make the sum too large.
    const auto frames = [&](int iCount) {
        int iTunings = 0;
        for (int k = 0; k < iCount; ++k, ++n)
        {
            // A ramp with a period of 17 samples: channel 0 runs from -8 to 8, channel 1 from -8
            // to 24. As 17 doesn't divide 64, successive frames start at different points of the
            // ramp.
            for (int c = 0; c < kMe; ++c)
                for (int i = 0; i < kF; ++i)
                    rows[c][i] = float((c + 1) * ((n * kF + i) % 17) - 8);
            TovixAlgCoreMedsigproMesigproSiganaTdanaProcess(psTd, rows.data(), amplitudes.data(), &sExtcon);
            iTunings += sExtcon.bActive;
        }
        return iTunings;
    };
    // Without a click there must be no tuning. bAutotune is false by default, so the button is the
    // only trigger in this test.
    EXPECT_EQ(frames(3), 0);
    tab.setButton()->click();
    tab.setButton()->click();
    // Four frames are run although one should tune, so a second tuning held over from the second
    // click would be seen.
    EXPECT_EQ(frames(4), 1);
    tab.setButton()->click();
    EXPECT_EQ(frames(2), 1);
    EXPECT_EQ(tab.setButton()->text(), QStringLiteral("Set EQ"));
}

// "Set EQ" clicked 200 times while the module runs frames on its own
// thread: every tuning answers at least one click, none is lost at the
// end, and the flag is left clear.  Run under ThreadSanitizer too.
TEST_F(MesigproSiganaTest, SetEqClickedWhileFramesRun)
{
    tSigana* ps = make("");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproMesigproSiganaTdana* psTd = ps->psTdana;
    TabAlgoStructureTovixMedsigproMesigproSiganaTdana tab(psTd, nullptr, nullptr);
    std::vector<T_BOOL> abActive(kMe, 0);
    std::vector<T_FLOAT> afGain(kMe, 0.0f), afDelay(kMe, 0.0f);
    tTovixAlgCoreMedsigproMesigproPreproExtcon sExtcon{0, abActive.data(), afGain.data(), afDelay.data(), kMe};
    std::vector<float> samples(kMe * kF, 0.5f);
    std::vector<T_FLOAT*> rows(kMe);
    for (int c = 0; c < kMe; ++c)
        rows[c] = samples.data() + c * kF;
    const std::vector<T_FLOAT> amplitudes(kMe, 1.0f);
    // These three are shared between the threads and must be atomic. The buffers and sExtcon are
    // used by the worker alone once it has started.
    std::atomic<bool> bDone{false};
    std::atomic<long> lFrames{0};
    std::atomic<int> iTunings{0};
    std::thread worker([&]() {
        // The order of the two conditions matters. bDone is set after the last click, so once the
        // worker sees it, the flag it reads next includes that click and a further frame serves
        // it. Reading the flag first could miss a click made between the two reads.
        while (!bDone.load() || TovixAlgCoreFlagLoad(&psTd->bAutotuneTrigger) != 0)
        {
            TovixAlgCoreMedsigproMesigproSiganaTdanaProcess(psTd, rows.data(), amplitudes.data(), &sExtcon);
            iTunings.fetch_add(sExtcon.bActive);
            lFrames.fetch_add(1);
        }
    });
    const int kClicks = 200;
    for (int i = 0; i < kClicks; ++i)
    {
        // Read before the click; otherwise a frame finishing in between would go unnoticed and the
        // wait below could last one frame longer.
        const long lBefore = lFrames.load();
        tab.setButton()->click();
        // Only even clicks wait until the frame count has moved; odd ones go straight on. This
        // mixes clicks spaced by frames with clicks close enough together to fall into the same
        // one.
        while (i % 2 == 0 && lFrames.load() == lBefore)
            std::this_thread::yield();
    }
    bDone.store(true);
    // After the join the worker no longer runs, so the trigger can be read below as a plain field.
    worker.join();
    EXPECT_GE(iTunings.load(), 1);
    // Clicks that fall together are answered by one tuning, so the exact number depends on timing.
    // Only the limits 1 and 200 are fixed.
    EXPECT_LE(iTunings.load(), kClicks);
    EXPECT_EQ(psTd->bAutotuneTrigger, 0);
}

// Delay labels follow the module's refresh request, routed by the
// analysis's tab on the time-domain analysis's key; other paths do nothing.
TEST_F(MesigproSiganaTest, DelayLabelsRefreshedThroughTheAnalysisPath)
{
    tSigana* ps = make("");
    ASSERT_NE(ps, nullptr);
    // Uses the tab of the whole analysis and not the time-domain page alone, since the routing
    // from the parent to the child is what is tested.
    TabAlgoStructureTovixMedsigproMesigproSigana tab(ps, nullptr, nullptr);
    ASSERT_NE(tab.tdanaPage(), nullptr);
    ASSERT_EQ(tab.tdanaPage()->delayLabels().size(), kMe);
    EXPECT_EQ(tab.tdanaPage()->delayLabels()[1]->text(), QStringLiteral("0 s"));
    // Writes the field behind the page's back. The label must keep showing 0 s until a refresh
    // request with the right key arrives.
    ps->psTdana->pfDelay[1] = 0.0123456789f;
    struct Case
    {
        const char* pcPath;
        const char* pcLabel;
    };
    // The matching key has to come last, since after it the label stays changed. SiganaTdAnalysisX
    // checks that the whole key is compared and not just its beginning.
    const Case cases[] = {
        {"SiganaSpec", "0 s"},
        {"Sigana", "0 s"},
        {"SiganaTdAnalysisX", "0 s"},
        {"SiganaTdAnalysis", "0.0123457 s"},
    };
    for (const Case& c : cases)
    {
        tab.handleUpdateRequest(QString::fromLatin1(c.pcPath));
        EXPECT_EQ(tab.tdanaPage()->delayLabels()[1]->text(), QString::fromLatin1(c.pcLabel)) << c.pcPath;
    }
}

// The pages by the switches; with the spectrum analyser off its selection
// page stays, its block is disabled and its box unbound.  Every page and
// the diagram without layout faults.
TEST_F(MesigproSiganaTest, PagesAndDiagramFollowTheSwitches)
{
    OverviewFontScope font;
    struct Case
    {
        const char* pcIni;
        QStringList titles;
        bool bSpecBlock;
    };
    // The two cases differ only in the spectrum analyser, whose page and tab title disappear while
    // the others keep their order.
    const Case cases[] = {
        {"", {"Main", "Signal selection to analysis", "Analysis filterbank", "Signal selection", "Spectrum analyzer",
              "Time domain analysis"}, true},
        {"Sigana bSpecEnabled = false\n",
         {"Main", "Signal selection to analysis", "Analysis filterbank", "Signal selection", "Time domain analysis"},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        tSigana* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixMedsigproMesigproSigana tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), c.titles);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        TovixGuiCommonOverviewPushButton* pSpec = overviewBlock(tab.overview(), QStringLiteral("Spectrum\nanalyzer"));
        ASSERT_NE(pSpec, nullptr);
        EXPECT_EQ(pSpec->isEnabled(), c.bSpecBlock);
        TovixGuiCommonOverviewCheckBox* pBox = overviewBoxRightOf(tab.overview(), pSpec);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->isEnabled(), c.bSpecBlock);
        TovixGuiCommonOverviewPushButton* pTd = overviewBlock(tab.overview(), QStringLiteral("Time domain\nanalyis"));
        ASSERT_NE(pTd, nullptr);
        EXPECT_TRUE(pTd->isEnabled());
        // page(5) is numbered by block, not by tab position: without the spectrum analyser the
        // same page is the tab with index 4. Comparing widgets instead of indices makes the check
        // hold in both cases.
        pTd->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.page(5));
        TovixGuiCommonOverviewCheckBox* pTdBox = overviewBoxRightOf(tab.overview(), pTd);
        ASSERT_NE(pTdBox, nullptr);
        // The flag is true by default, so one click on the box must write 0 straight into the
        // module.
        pTdBox->click();
        EXPECT_EQ(ps->psTdana->bActive, 0);
        for (int i = 0; i < tab.tabs()->count(); ++i)
        {
            // Each page is brought to the front before it is checked, so that it is the one laid
            // out at 1400 x 800.
            tab.tabs()->setCurrentIndex(i);
            const QStringList faults = layoutFaultsAt(&tab, 1400, 800);
            EXPECT_TRUE(faults.isEmpty()) << tab.tabs()->tabText(i).toStdString() << faults.join("\n").toStdString();
        }
        // Pictures are taken in the full case only, where page 4, the spectrum analyser, exists.
        if (c.bSpecBlock)
        {
            const std::pair<int, const char*> shots[] = {{0, "main"}, {4, "spectrum"}, {5, "tdana"}};
            for (const auto& shot : shots)
            {
                // Main isn't reached through page(), so it is selected by its tab index 0.
                if (shot.first == 0)
                    tab.tabs()->setCurrentIndex(0);
                else
                    tab.tabs()->setCurrentWidget(tab.page(shot.first));
                // Called again for its layout at the picture's size after the page change. The
                // faults were already checked in the loop above, so the result is dropped.
                layoutFaultsAt(&tab, 1400, 800);
                const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_sigana_%1.png").arg(shot.second));
                if (!file.isEmpty())
                    tab.grab().save(file);
            }
        }
    }
}

}  // namespace gui_medsigpro_mesigpro_sigana_test
