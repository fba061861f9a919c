// Section of the ICC phone signal enhancement over real modules: written,
// read back through the real reader into fresh modules, written again the
// same; state names with blanks, 8-bit text and INI syntax inside the
// quotes survive, names that could not be read back never reach the file.
#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "../speechenh_gui_fixture.h"
#include "core/runtime/config.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "gui/speechenh/icc/phonesigenh_algstruct.h"
#include "ini/ini_text.h"
#include "plotter/plot_channel.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_scenario.h"

namespace gui_speechenh_icc_phonesigenh_algstruct_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenh tPse;

// Owns the modules a test builds, so a test may hold several at once, as the round trip does with
// psA and psB, and never frees one itself.
class PhoneSigenhAlgstructTest : public SpeechenhGuiTest
{
protected:
    // The modules go first and the base class last, because they were created under psRoot and
    // psRootProfiler, which this class does not own.
    void TearDown() override
    {
        for (tPse* ps : m_made)
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhFree(ps), 0);
        SpeechenhGuiTest::TearDown();
    }
    // Takes a module through the real path: write the file, load it, initialise from it. The fixed
    // sizes give two phone channels and three outputs, so a mix matrix is indexed up to [1][2].
    // ASSERT macros need a void function, so a failed init comes back as null and each caller has
    // to check for it.
    tPse* make(const std::string& name, const std::string& bytes)
    {
        writeConfigFile(name, bytes);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(name.c_str());
        EXPECT_NE(psConfig, nullptr);
        tPse* ps = TovixAlgCoreSpeechenhIccPhonesigenhInit(psRoot, psRootProfiler, psConfig, 128, 16000.0f, 129, 2, 3);
        TovixAlgCoreConfigFree(psConfig);
        // A null result stays out of the list, so TearDown hands only real modules to the free
        // function.
        if (ps != nullptr)
            m_made.push_back(ps);
        return ps;
    }
    // The parameter object lives only for this call. In the round trip, the one for psA is
    // therefore gone before the one for psB is constructed.
    static QString text(tPse* ps)
    {
        TovixAlgstructSpeechenhIccPhoneSigEnh object(nullptr, ps, nullptr);
        return object.generateIniText();
    }
    std::vector<tPse*> m_made;
};

// Keys stand here without blanks, while the generated text spaces them ("Mixer State 1 Name"); the
// round trip needs both forms to reach the same setting. The literal is split after \xbc because
// the following "c" is a hex digit and would be taken into the escape. State 2 carries a semicolon
// and a key assignment inside its quotes, state 3 a tab.
const char kEverything[] =
    "EnabledPhonesigenhNoiseSup = true\r\nEnabledPhonesigenhGc = true\r\n"
    "EnabledPhonesigenhSpatialProc = true\r\nEnabledPhonesigenhMixAndDec = true\r\n"
    "EnabledSpatialProcMixer = true\r\nEnabledSpatialProcStateDet = true\r\n"
    "SigSelSignalPhoneSpecSelectChannel0_0 = 1\r\nSigSelSignalPhoneSpecSelectChannel0_1 = 0\r\n"
    "VadGracePeriod = 4\r\nVadOverestdB = 2.5\r\nVadMaxVADFreq = 5000\r\nVadActivityThreshold = 0.4\r\n"
    "NoiseanaNumMelBands = 10\r\nNoiseanaMagThreshold = 0.7\r\nNoiseanaSmoothingPhaseRadps = 4.5\r\n"
    "StateanaStateMono = 1\r\nStateanaHoldFramesVoice = 300\r\nStateanaMinFramesNoise = 20\r\n"
    "ActiveStatedetNoiseana = false\r\n"
    "MixerNumStates = 4\r\nMixerInitialState = 2\r\nMixerFadeTimeInSeconds = 1.5\r\nMixerManualMode = true\r\n"
    "MixerState0Name = \"Front seats only\"\r\n"
    "MixerState1Name = \"R\xc3\xbc" "cksitz links\"\r\n"
    "MixerState2Name = \"a; Include = other.ini\"\r\n"
    "MixerState3Name = \"tab\there\"\r\n"
    "MixerState0In0Out0 = 0.25\r\nMixerState0In1Out2 = -1.5\r\nMixerState2In1Out1 = 0.75\r\n";

// Everything enabled: text, reader, fresh modules, text again: the same.
// The values read back are those configured; the name with a tab (which
// cannot be written back safely) was refused at init.
TEST_F(PhoneSigenhAlgstructTest, SectionRoundTripsThroughTheReader)
{
    // Has to exist before make(), since the message about the refused name is issued while psA is
    // initialised.
    MessageCapture messages;
    tPse* psA = make("a.ini", kEverything);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psA->psSpatialProc, nullptr);
    ASSERT_NE(psA->psSpatialProc->psMixer, nullptr);
    EXPECT_TRUE(messages.contains("Name for state 3 holds a control character", 2)) << messages.dump();
    const QString qFirst = text(psA);
    // The second module sees nothing but the text written from the first, so a setting that psB
    // holds must have travelled through that text.
    tPse* psB = make("b.ini", iniFileBytes(qFirst).toStdString());
    ASSERT_NE(psB, nullptr);
    const QString qSecond = text(psB);
    EXPECT_EQ(qFirst.toStdString(), qSecond.toStdString());
    // Equal texts alone would not prove the round trip: a key missing from the output would be
    // missing both times and still compare equal. Hence the values in psB are checked one by one
    // against kEverything.
    const auto* M = psB->psSpatialProc->psMixer;
    // Stops the test here on a wrong count, because the lines below index the states up to 3.
    ASSERT_EQ(M->iNumStates, 4);
    EXPECT_STREQ(M->ppsStates[0]->pcName, "Front seats only");
    EXPECT_STREQ(M->ppsStates[1]->pcName, "R\xc3\xbc" "cksitz links");
    EXPECT_STREQ(M->ppsStates[2]->pcName, "a; Include = other.ini");
    // The refused name was replaced by "default" in psA, and that replacement is what was written
    // and read back.
    EXPECT_STREQ(M->ppsStates[3]->pcName, "default");
    EXPECT_EQ(M->iInitialState, 2);
    EXPECT_EQ(M->bManualMode, 1);
    EXPECT_FLOAT_EQ(M->fFadeTimeInSeconds, 1.5f);
    // The matrix is indexed by input, then output: MixerState0In1Out2 lands in [1][2]. The
    // negative value shows that entries are plain factors with a sign, not dB.
    EXPECT_FLOAT_EQ(M->ppsStates[0]->ppfMixMatrix[1][2], -1.5f);
    EXPECT_FLOAT_EQ(M->ppsStates[2]->ppfMixMatrix[1][1], 0.75f);
    // The state without a name key got the diagonal, written as factors.
    EXPECT_FLOAT_EQ(M->ppsStates[3]->ppfMixMatrix[1][1], 0.0f);
    const auto* S = psB->psSpatialProc->psStatedet;
    EXPECT_EQ(S->psVad->iGracePeriod, 4);
    EXPECT_FLOAT_EQ(S->psVad->fOverestdB, 2.5f);
    EXPECT_FLOAT_EQ(S->psVad->fMaxVADFreq, 5000.0f);
    EXPECT_FLOAT_EQ(S->psVad->fActivityThreshold, 0.4f);
    EXPECT_EQ(S->psNoiseana->iNumMelBands, 10);
    // Switched off by ActiveStatedetNoiseana, yet the part exists and keeps its parameters: being
    // inactive is not the same as not being built.
    EXPECT_EQ(S->psNoiseana->bActive, 0);
    EXPECT_FLOAT_EQ(S->psNoiseana->fSmoothingPhaseRadps, 4.5f);
    EXPECT_EQ(S->psStateana->iStateMono, 1);
    EXPECT_EQ(S->psStateana->iHoldFramesVoice, 300);
    EXPECT_EQ(S->psStateana->iMinFramesNoise, 20);
    // The configuration crosses the two channels (0_0 = 1, 0_1 = 0), so an identity mapping would
    // fail here.
    EXPECT_EQ(psB->psSpatialProc->psSigselSignal->ppiChannelMapping[0][0], 1);
    EXPECT_EQ(psB->bGcEnabled, 1);
    EXPECT_EQ(psB->bNoiseSupEnabled, 1);
    EXPECT_NE(psB->psMixAndDec, nullptr);
    // The layout of the mixer lines, as the reader strips them.
    EXPECT_TRUE(qFirst.contains(QStringLiteral("      Mixer State 1 Name = \"R\u00fccksitz links\"\r\n")));
    // Factors appear with two decimals, so the configured 0.25, -1.5 and 0.75 lose nothing on the
    // way. The leading blanks and the line end are part of the match; a change of layout has to be
    // made here too.
    EXPECT_TRUE(qFirst.contains(QStringLiteral("      Mixer State 0   In 1   Out 2 = -1.50\r\n")));
    EXPECT_TRUE(qFirst.contains(QStringLiteral("   Mixer FadeTimeInSeconds = 1.5\r\n")));
    EXPECT_TRUE(qFirst.startsWith(iniSectionHeader(QString(), QStringLiteral(" ICC module: phone signal enhancement"))));
}

// The plot registrations of the parts, each in its module's context, with
// the sizes of the module.
TEST_F(PhoneSigenhAlgstructTest, PartsRegisterTheirSignals)
{
    tPse* ps = make("a.ini", kEverything);
    ASSERT_NE(ps, nullptr);
    // Not used by name again, but the entries looked up below must be present once this
    // constructor has run.
    TovixAlgstructSpeechenhIccPhoneSigEnh object(nullptr, ps, nullptr);
    const auto* S = ps->psSpatialProc->psStatedet;
    // For an array, data is the pointer the module holds; for a scalar it is the address of the
    // field. A scalar counts as one dimension, as iActiveChannel shows.
    struct Row
    {
        const tTovixAlgCoreMemManagement* psMem;
        const char* name;
        const void* data;
        int dims;
    };
    // Names are those of the registration, which can differ from the field: "fDeltaThreshold"
    // refers to fMagThreshold.
    const Row rows[] = {
        {ps->psMemManagement, "pppfNoiseEstMag", ps->psNoiseest->pppfNoiseEstMag, 3},
        {S->psMemManagement, "pfVoiceActivity", S->pfVoiceActivity, 1},
        {S->psMemManagement, "iActiveChannel", &S->iActiveChannel, 1},
        {S->psVad->psMemManagement, "ppfWienerFilter", S->psVad->ppfWienerFilter, 2},
        {S->psNoiseana->psMemManagement, "fDeltaThreshold", &S->psNoiseana->fMagThreshold, 1},
        {S->psNoiseana->psMemManagement, "ppfPhonePhase", S->psNoiseana->ppfPhonePhase, 2},
        {S->psStateana->psMemManagement, "piVoiceHoldCounter", S->psStateana->piVoiceHoldCounter, 1},
        {S->psStateana->psMemManagement, "iHoldFramesNoise", &S->psStateana->iHoldFramesNoise, 1},
    };
    for (const Row& r : rows)
    {
        const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(r.psMem, r.name);
        ASSERT_NE(e, nullptr) << r.name;
        // Comparing addresses, not values, proves that the entry refers to the module's own
        // memory.
        EXPECT_EQ(e->pvData, r.data) << r.name;
        EXPECT_EQ(e->iNumDims, r.dims) << r.name;
    }
}

// The template scenario of that full name in the global plot tree.
TovixPlotterScenario* scenarioAt(const QString& qFullName)
{
    // The list mixes plain categories with scenarios, so isScenario() is tested before the cast.
    // The first match wins; without one the result is null, which checkScenario reports.
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        if (p->isScenario() && p->getFullName() == qFullName)
            return static_cast<TovixPlotterScenario*>(p);
    return nullptr;
}

struct ScenarioChannel
{
    int signal;   // -1: shows nothing
    // Ignored when signal is -1; the rows put 0 there as a filler.
    int element;  // selected element of the signal's first dimension
};

// What one template scenario holds: its signals in order with their display
// modes, the plot kind (-1: derived from the signals), the y limits and what
// each plot channel shows.
struct ScenarioRow
{
    QString name;
    std::vector<const void*> data;
    // Needs one entry for each entry of data: checkScenario indexes both with the same number but
    // checks only the length of data.
    std::vector<int> displayModes;
    int plotSetting;
    float yLinMin, yLinMax, yLogMin, yLogMax;
    std::vector<ScenarioChannel> channels;
};

// A failed ASSERT leaves only this function, so the calling loop still goes on to the next
// scenario.
void checkScenario(const ScenarioRow& r)
{
    SCOPED_TRACE(r.name.toStdString());
    TovixPlotterScenario* p = scenarioAt(r.name);
    ASSERT_NE(p, nullptr);
    // The counts must agree before the loop may index r.data.
    ASSERT_EQ(p->getNumSignals(), int(r.data.size()));
    for (int s = 0; s < p->getNumSignals(); ++s)
    {
        EXPECT_EQ(p->getSignal(s)->getData(), r.data[size_t(s)]) << s;
        EXPECT_EQ(p->getSignal(s)->displayMode, r.displayModes[size_t(s)]) << s;
    }
    EXPECT_EQ(p->isPlotSettingDerived(), r.plotSetting < 0);
    if (r.plotSetting >= 0)
    {
        EXPECT_EQ(p->getPlotSetting(), r.plotSetting);
    }
    // Compared without tolerance: the rows hold either limits read from a fresh scenario or float
    // literals.
    EXPECT_EQ(p->getYAxisLinMin(), r.yLinMin);
    EXPECT_EQ(p->getYAxisLinMax(), r.yLinMax);
    EXPECT_EQ(p->getYAxisLogMin(), r.yLogMin);
    EXPECT_EQ(p->getYAxisLogMax(), r.yLogMax);
    ASSERT_EQ(p->getNumChannels(), int(r.channels.size()));
    for (int c = 0; c < p->getNumChannels(); ++c)
    {
        TovixPlotterChannel* ch = p->getChannel(c);
        const ScenarioChannel& e = r.channels[size_t(c)];
        EXPECT_EQ(ch->getSignalIndex(), e.signal) << c;
        // A plot channel that shows nothing must report both signal index -1 and inactive.
        EXPECT_EQ(ch->isActive(), e.signal >= 0) << c;
        if (e.signal >= 0)
        {
            ASSERT_NE(ch->getDimSelection(0), nullptr) << c;
            EXPECT_EQ(*ch->getDimSelection(0), e.element) << c;
        }
    }
}

const QString kStatedet = QStringLiteral("Phone signal enhancement.Spatial processing.State detection.");
// Two kinds in one mask, compared as a whole, so a scenario carrying only one of them fails.
const int kFreq = TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS;

// The noise analysis's three scenarios: which signals, in which display,
// which plot kind and y range, and what every plot channel shows.
TEST_F(PhoneSigenhAlgstructTest, NoiseAnalysisScenarios)
{
    tPse* ps = make("a.ini", kEverything);
    ASSERT_NE(ps, nullptr);
    TovixAlgstructSpeechenhIccPhoneSigEnh object(nullptr, ps, nullptr);
    const auto* A = ps->psSpatialProc->psStatedet->psNoiseana;
    ASSERT_NE(A, nullptr);
    ASSERT_EQ(A->iNumChannels, 2);
    // Built only to read the default axis limits; y0, y1, l0 and l1 in a row thus mean that the
    // scenario left that range alone.
    TovixPlotterScenario fresh(QStringLiteral("fresh"), nullptr, false, nullptr);
    const float y0 = fresh.getYAxisLinMin(), y1 = fresh.getYAxisLinMax();
    const float l0 = fresh.getYAxisLogMin(), l1 = fresh.getYAxisLogMax();
    const QString qAt = kStatedet + QStringLiteral("Noise analysis.");
    // The last list of a row gives {signal, element} for each of the three plot channels. The mel
    // row shows its one signal for both phone channels and leaves the third free; "Deltas" has
    // four signals, so fPhaseThreshold is held but not shown.
    const ScenarioRow rows[] = {
        {qAt + "Mel-filtered signals", {A->ppfPhoneInMel}, {2}, kFreq, y0, y1, l0, l1, {{0, 0}, {0, 1}, {-1, 0}}},
        {qAt + "Deltas",
         {&A->fDeltaSignal, &A->fDeltaPhase, &A->fMagThreshold, &A->fPhaseThreshold},
         {0, 0, 0, 0},
         -1,
         -0.25f,
         1.0f,
         l0,
         l1,
         {{0, 0}, {1, 0}, {2, 0}}},
        {qAt + "Phase", {A->pfDeltaPhase, A->ppfPhonePhase}, {0, 0}, kFreq, y0, y1, l0, l1, {{0, 0}, {1, 0}, {-1, 0}}},
    };
    for (const ScenarioRow& r : rows)
        checkScenario(r);
}

// The other scenarios of the state detection and the spectra of the noise
// estimation, on the default three plot channels (two phone channels).
TEST_F(PhoneSigenhAlgstructTest, StateDetectionAndSpectraScenarios)
{
    tPse* ps = make("a.ini", kEverything);
    ASSERT_NE(ps, nullptr);
    TovixAlgstructSpeechenhIccPhoneSigEnh object(nullptr, ps, nullptr);
    const auto* S = ps->psSpatialProc->psStatedet;
    const auto* V = S->psVad;
    const auto* T = S->psStateana;
    ASSERT_EQ(S->iNumChannels, 2);
    // The voice row below states its upper limit as 301, the 300 hold frames plus one. The noise
    // row computes the same margin from iHoldFramesNoise, which kEverything does not set.
    ASSERT_EQ(T->iHoldFramesVoice, 300);
    TovixPlotterScenario fresh(QStringLiteral("fresh"), nullptr, false, nullptr);
    const float y0 = fresh.getYAxisLinMin(), y1 = fresh.getYAxisLinMax();
    const float l0 = fresh.getYAxisLogMin(), l1 = fresh.getYAxisLogMax();
    // The last row has no signals, so all its plot channels are empty, yet its own logarithmic
    // range of -100 to 0 is still expected.
    const ScenarioRow rows[] = {
        {kStatedet + "Voice activity",
         {S->pfVoiceActivity, &S->bGeneralActivity, &V->fActivityThreshold, &S->iActiveChannel},
         {0, 0, 0, 0},
         -1,
         -0.05f,
         1.05f,
         l0,
         l1,
         {{0, 0}, {0, 1}, {1, 0}}},
        {kStatedet + "Voice activity detection.VAD",
         {V->ppfPhoneMag, V->ppfWienerFilter},
         {2, 2},
         -1,
         y0,
         y1,
         l0,
         l1,
         {{0, 0}, {1, 0}, {-1, 0}}},
        {kStatedet + "State analysis.Voice activity analysis",
         {&T->iMinFramesVoice, &T->iHoldFramesVoice, T->piVoiceFrameCounter, T->piVoiceHoldCounter},
         {0, 0, 0, 0},
         -1,
         -0.25f,
         301.0f,
         l0,
         l1,
         {{0, 0}, {1, 0}, {2, 0}}},
        {kStatedet + "State analysis.Noise analysis",
         {&T->iMinFramesNoise, &T->iHoldFramesNoise, &T->iNoiseFrameCounter, &T->iNoiseHoldCounter},
         {0, 0, 0, 0},
         -1,
         -0.25f,
         float(T->iHoldFramesNoise + 1),
         l0,
         l1,
         {{0, 0}, {1, 0}, {2, 0}}},
        // Without the ICC module there is no input spectrum to show.
        {QStringLiteral("Phone signal enhancement.Noise estimation.Noise estimation spectra"),
         {},
         {},
         -1,
         y0,
         y1,
         -100.0f,
         0.0f,
         {{-1, 0}, {-1, 0}, {-1, 0}}},
    };
    for (const ScenarioRow& r : rows)
        checkScenario(r);
}

// Without a file: the plain section with every switch off.
TEST_F(PhoneSigenhAlgstructTest, DefaultSection)
{
    // The file sets none of the keys used above, so the text shows the defaults.
    tPse* ps = make("empty.ini", "Dummy = 1\r\n");
    ASSERT_NE(ps, nullptr);
    const QString qText = text(ps);
    // The module itself is active by default, although its parts are not enabled.
    EXPECT_TRUE(qText.contains(QStringLiteral("Active Phonesigenh = true\r\n\r\n")));
    EXPECT_TRUE(qText.contains(QStringLiteral("Enabled Phonesigenh MixAndDec   = false\r\n\r\n")));
    // Parts that are off are left out of the text altogether, not written with default values.
    EXPECT_FALSE(qText.contains(QStringLiteral("Spatial processing")));
    EXPECT_FALSE(qText.contains(QStringLiteral("Noise estimation")));
}

}  // namespace

}  // namespace gui_speechenh_icc_phonesigenh_algstruct_test
