// The analog telephony's parameter object: its file written, read by a fresh
// telephony and written again gives the same text and restores every field
// (also the shifting bands after the first and the noise-dependent gain's
// keys); the stage sections' texts; the nine plot signals.
#include <gtest/gtest.h>

#include <QDateTime>

#include <sstream>
#include <string>

#include "core/common/agc.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/freqshiftbasic.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noisered.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core_root_fixture.h"
#include "gui/uwsigpro/communication/underwater_telephony_algstruct.h"
#include "gui/uwsigpro/communication/underwater_telephony_stage_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The registry test spells this name out again, so both places have to change together.
const char kUwtAlgFile[] = "sonar_processing_underwatertelephony.ini";

// Entries of the registry for the file (with its display name).
int uwtAlgRegistered(const QString& fileName, QString* pDisplayName = nullptr)
{
    // Entries are counted, not just searched for, so a file registered twice shows up as 2. The
    // display name is that of the last match and stays untouched if there is none.
    int n = 0;
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == fileName)
        {
            ++n;
            if (pDisplayName != nullptr)
                *pDisplayName = e->displayName;
        }
    return n;
}

// Every setting the file carries, as text, for comparing two telephonies.
std::string uwtAlgFields(const tTovixAlgCoreUnderwaterTelephony* ps)
{
    // A stage that does not exist adds nothing to the text, so two telephonies also differ when
    // only one of them has the stage. The switches go through int() to be written as numbers
    // whatever type lies behind them. Floats appear with the stream's default six significant
    // digits, which limits how small a difference is noticed.
    std::ostringstream o;
    o << int(ps->bActive) << int(ps->TestmodeActive) << int(ps->HydroBandpassActive) << ' ';
    // The Enabled flags decide which stages are created at init, while bActive in the stages below
    // switches existing ones. Both are recorded because the file carries both.
    o << int(ps->FbAnaMicEnabled) << int(ps->FbAnaHydroEnabled) << int(ps->MicBandpassEnabled)
      << int(ps->HydroBandpassEnabled) << int(ps->ModulatorEnabled) << int(ps->DemodulatorEnabled)
      << int(ps->FbSynMicEnabled) << int(ps->PostprocessingEnabled) << int(ps->SpeechEnhEnabled)
      << int(ps->NeleEnabled) << int(ps->TalkIntEnabled) << ' ';
    if (ps->psFbAnaMic)
        o << "fbm" << int(ps->psFbAnaMic->bActive);
    if (ps->psFbAnaHyd)
        o << "fbh" << int(ps->psFbAnaHyd->bActive);
    if (ps->psFbSynLsp)
        o << "fbs" << int(ps->psFbSynLsp->bActive);
    // Either shifter is null when its stage is not enabled. The modulator always comes first, so
    // equal settings give equal text.
    for (const tTovixAlgCoreCommonFreqshiftbasic* pf : {ps->psModulation, ps->psDemodulation})
    {
        if (pf == nullptr)
            continue;
        // The band count comes first, then centre/limit pairs, all bands of one channel before the
        // next channel. With two channels, the modulator bands of the start text below give
        // 5000/2000 6500.5/3500 9000/2500 9500/3600.
        o << " shift" << int(pf->bActive) << ' ' << pf->iNumPMShiftSubbands;
        for (int c = 0; c < pf->iNumChannels; c++)
            for (int b = 0; b < pf->iNumPMShiftSubbands; b++)
                o << ' ' << pf->ppfPMShiftCenter[c][b] << '/' << pf->ppfPMShiftFreqLimit[c][b];
    }
    // Takes a null pointer and then writes nothing, so a missing bandpass needs no check at the
    // calls.
    auto bandpass = [&o](const tTovixAlgCoreUnderwaterTelephonyBandpass* pb) {
        if (pb)
            o << " bp" << int(pb->bActive) << ' ' << pb->iLowCutOffFrequency << '-' << pb->iHighCutOffFrequency;
    };
    bandpass(ps->psMicBandpass);
    // One hydrophone bandpass per loudspeaker channel. The array itself is missing when the stage
    // is off, hence the pointer test in the loop condition.
    for (int c = 0; c < ps->iNumLspChannels && ps->ppsUnderwaterTelephonyBpHyd; c++)
        bandpass(ps->ppsUnderwaterTelephonyBpHyd[c]);
    // From here on each nested stage is read only inside the check of its parent, since a noise
    // suppression exists only within a speech enhancement, and the Wiener filter and noise
    // estimation only within a noise suppression.
    if (const tTovixAlgCoreUnderwaterTelephonySpeechEnh* pe = ps->psSpeechEnh)
    {
        o << " se" << int(pe->bActive) << int(pe->Noisesuppressionenabled);
        if (const tTovixAlgCoreUnderwaterTelephonyNoiseSup* pn = pe->psNoiseSup)
        {
            o << " ns" << int(pn->bActive) << int(pn->Noiseestimationenabled) << int(pn->WienerFilterenabled);
            o << ' ' << pn->fOverestimationdB << ' ' << pn->fNoisefloordB;
            if (pn->psWiener)
                o << " w" << int(pn->psWiener->bActive);
            if (pn->psNoiseEst)
                o << " est" << int(pn->psNoiseEst->bActive) << ' ' << pn->psNoiseEst->fTimeConstSmMagdBperSecond;
        }
    }
    // The same nesting holds here: the gain control and the noise-dependent gain belong to this
    // stage and may each be missing.
    if (const tTovixAlgCoreUnderwaterTelephonyNele* pl = ps->psNele)
    {
        o << " nele" << int(pl->bActive) << int(pl->Automaticgaincontrolenabled)
          << int(pl->Noisedependentgaincontrolenabled);
        if (pl->psAgc)
            o << " agc" << int(pl->psAgc->bActive) << ' ' << pl->psAgc->fPeakDesdB;
        if (const tTovixAlgCoreUnderwaterTelephonyNdgc* pg = pl->psNdgc)
            o << " ndgc" << int(pg->bActive) << ' ' << pg->MinimumNoisedB << ' ' << pg->MaximumNoisedB << ' '
              << pg->MaximumGaindB << ' ' << pg->alpha;
    }
    if (const tTovixAlgCoreUnderwaterTelephonyTalkInt* pt = ps->psTalkInt)
        o << " talk" << int(pt->bActive) << int(pt->Pushtotalkactive) << int(pt->Voiceactivitydetectionactive)
          << int(pt->Permanenton) << ' ' << pt->Voiceactivitythresh << ' ' << pt->Subbandswithvoicethresh;
    return o.str();
}

// A hand-written file with a value off its default for every key the
// telephony reads.
const char kUwtAlgStart[] =
    "bActive = true\n"
    "TestmodeActive = true\n"
    "HydroBandpassActive = false\n"
    "FbAnaMicActive = false\nFbAnaHydroActive = false\nFbSynMicActive = false\n"
    "ModulatorActive = false\nDemodulatorActive = false\n"
    "ModulationFreqShiftNumPMShiftSubbands = 2\n"
    "ModulationFreqShiftPMShiftCenterChan0PMSbb0 = 5000\n"
    "ModulationFreqShiftPMShiftCenterChan0PMSbb1 = 6500.5\n"
    "ModulationFreqShiftPMShiftFreqLimitChan0PMSbb0 = 2000\n"
    "ModulationFreqShiftPMShiftFreqLimitChan0PMSbb1 = 3500\n"
    "ModulationFreqShiftPMShiftCenterChan1PMSbb0 = 9000\n"
    "ModulationFreqShiftPMShiftCenterChan1PMSbb1 = 9500\n"
    "ModulationFreqShiftPMShiftFreqLimitChan1PMSbb0 = 2500\n"
    "ModulationFreqShiftPMShiftFreqLimitChan1PMSbb1 = 3600\n"
    "DemodulationFreqShiftPMShiftCenterChan0PMSbb0 = -5000\n"
    "DemodulationFreqShiftPMShiftFreqLimitChan0PMSbb0 = 9000\n"
    "MicBandpassActive = false\nMicBandpassLowCutOffFrequency = 200\nMicBandpassHighCutOffFrequency = 3000\n"
    "HydBandpassCh0Active = false\nHydBandpassCh0LowCutOffFrequency = 4000\n"
    "HydBandpassCh0HighCutOffFrequency = 8000\n"
    "SpeechEnhActive = false\n"
    "SpeechEnhNoiseSupActive = false\n"
    "ActiveSpeechEnhNoiseSupNoiseEst = false\n"
    "SpeechEnhNoiseSupNoiseEstTimeConstSmMagdBperSecond = 123.5\n"
    "SpeechEnhNoiseSupWienerActive = false\n"
    "SpeechEnhNoiseSupWienerOverestimation[dB] = 2.25\n"
    "SpeechEnhNoiseSupWienerNoisefloor[dB] = -12.5\n"
    "NeleActive = false\n"
    "NeleAGCActive = false\nNeleAGCPeakDesdB = -3.5\n"
    "NeleNdgcActive = false\nNeleNdgcMinimumNoisedB = -60\nNeleNdgcMaximumNoisedB = -30.5\n"
    "NeleNdgcMaximumGaindB = 12\nNeleNdgcalpha = 0.9\n"
    "TalkIntActive = false\nTalkIntPushtotalkactive = false\nTalkIntVoiceactivitydetectionactive = true\n"
    "TalkIntPermanenton = true\nTalkIntVoiceactivitythresh = 0.6\nTalkIntSubbandswithvoicethresh = 17\n";

// Holds up to two telephonies at the same time, so that one that was written out can be compared
// with one that read the result.
class UnderwaterTelephonyAlgstructTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // The loop variable is a reference to the slot, so the null below lands in the array.
        // Slots a test has already freed and set to null are skipped.
        for (tTovixAlgCoreUnderwaterTelephony*& ps : m_tel)
            if (ps != nullptr)
            {
                EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(ps), 0);
                ps = nullptr;
            }
        CoreRootTest::TearDown();
    }
    // Two microphones, one hydrophone, one projector, one loudspeaker.
    tTovixAlgCoreUnderwaterTelephony* start(int i, const std::string& text)
    {
        // Both slots use the same file name, so each start replaces the text the previous one
        // read.
        writeConfigFile(kUwtAlgFile, text);
        // The pointer is stored before it is returned, so TearDown frees the telephony even if an
        // assertion ends the test right afterwards. A slot still in use must be freed first, or
        // its pointer is lost.
        m_tel[i] = TovixAlgCoreUnderwaterTelephonyInit(psRoot, psRootProfiler, 256, 48000.0f, 2, 1, 1, 1, 1024);
        return m_tel[i];
    }
    tTovixAlgCoreUnderwaterTelephony* m_tel[2] = {nullptr, nullptr};
};

TEST_F(UnderwaterTelephonyAlgstructTest, WrittenFileRestoresEveryFieldAndIsWrittenAgainIdentically)
{
    // A fixed time is passed to both writes; with the current time the two texts could differ
    // although the settings agree.
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7));
    struct Case
    {
        const char* pcName;
        std::string text;
    };
    // The three cases cover values off their defaults, keys that are left to their defaults, and
    // stages that do not exist and therefore have no section to write.
    const Case cases[] = {
        {"every key off its default", kUwtAlgStart},
        {"defaults", "bActive = true\n"},
        {"stages off at build time", "ModulatorEnabled = false\nNeleEnabled = false\nSpeechEnhEnabled = false\n"
                                     "HydroBandpassEnabled = false\nTalkIntEnabled = false\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreUnderwaterTelephony* psFirst = start(0, c.text);
        ASSERT_NE(psFirst, nullptr);
        QString first;
        {
            // The object gets a block of its own because it refers to the telephony and has to be
            // gone before that is freed.
            TovixAlgstructUnderwaterTelephony object(psFirst);
            first = object.iniText(when);
            // The plotter category is not deleted by the object but by the test, while the object
            // still exists to hand it out.
            delete object.category();
        }
        // The text just produced becomes the input file of the second telephony. The first one
        // stays alive, as its fields are needed for the comparison.
        tTovixAlgCoreUnderwaterTelephony* psSecond = start(1, first.toStdString());
        ASSERT_NE(psSecond, nullptr);
        // Compares settings, not text. A key the writer leaves out would come back at its default,
        // which the first case reveals because its values are off their defaults.
        EXPECT_EQ(uwtAlgFields(psSecond), uwtAlgFields(psFirst));
        {
            TovixAlgstructUnderwaterTelephony again(psSecond);
            // Catches values whose written form changes on the way through, such as a number that
            // is rounded once more at each pass.
            EXPECT_EQ(again.iniText(when), first);
            delete again.category();
        }
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(psFirst), 0);
        EXPECT_EQ(TovixAlgCoreUnderwaterTelephonyFree(psSecond), 0);
        // Empties both slots for the next case and keeps TearDown from freeing them again.
        m_tel[0] = m_tel[1] = nullptr;
    }
}

TEST_F(UnderwaterTelephonyAlgstructTest, TextFollowsTheFileOrderAndTheStagesThatExist)
{
    // Only the modulator is missing; everything else comes from the defaults, so all other
    // sections must appear in the text.
    tTovixAlgCoreUnderwaterTelephony* ps = start(0, "ModulatorEnabled = false\n");
    ASSERT_NE(ps, nullptr);
    TovixAlgstructUnderwaterTelephony object(ps);
    const QString text = object.iniText(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    delete object.category();
    // The first line is a percent sign and 113 dashes, 114 characters before the line end.
    EXPECT_TRUE(text.startsWith(QStringLiteral("%") + QString(113, QLatin1Char('-')) + QStringLiteral("\r\n")));
    // The line end in front ties the key to the start of a line, and the blank after the value is
    // part of the layout.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nModulatorEnabled       = false \r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nTalkIntEnabled         = true \r\n")));
    // A stage that was not created keeps its Enabled line above but has no parameter section.
    EXPECT_FALSE(text.contains(QStringLiteral("Frequencyshift Modulator parameters")));
    // The demodulator of the one loudspeaker: channel 0 only.
    EXPECT_TRUE(text.contains(QStringLiteral("% Center Shift Frequency [Hz] - Channel 0")));
    EXPECT_FALSE(text.contains(QStringLiteral("Channel 1")));
    // Section order of the file.
    const QStringList order = {QStringLiteral("% Activate module"),
                               QStringLiteral("% Activate or deactivate testmode"),
                               QStringLiteral("% Enable or disable individual modules"),
                               QStringLiteral("% Analyse filterbank microphon"),
                               QStringLiteral("% Analyse filterbank hydrophon"),
                               QStringLiteral("% Synthese filterbank microphon"),
                               QStringLiteral("% Postprocessing hydrophone"),
                               QStringLiteral("% Frequencyshift Demodulator parameters"),
                               QStringLiteral("% MicBandpass - Bandpass"),
                               QStringLiteral("% Hydrophone Bandpass"),
                               QStringLiteral("% HydBandpassCh0 - Bandpass"),
                               QStringLiteral("% Speech enhancement"),
                               QStringLiteral("% Noise suppression"),
                               QStringLiteral("% Noise estimation"),
                               QStringLiteral("% Wiener Filter"),
                               QStringLiteral("% Near end listening enhancement"),
                               QStringLiteral("% Talk intention")};
    // Position of the last heading found. Each search starts there, so a heading that stands only
    // further up is not found. If the last hit was at 500 and the next heading stands only at 300,
    // indexOf gives -1 and the check fails.
    int iAt = 0;
    for (const QString& s : order)
    {
        const int i = text.indexOf(s, iAt);
        // A miss is reported without ending the loop, and iAt stays where it was, so the remaining
        // headings are still checked against the last good position.
        EXPECT_GE(i, iAt) << s.toStdString();
        if (i >= 0)
            iAt = i;
    }
    // Defaults of the bandpass and of the Wiener filter as the file shows them.
    EXPECT_TRUE(text.contains(QStringLiteral("MicBandpass LowCutOffFrequency     = 0 \r\n")));
    // The defaults are compared as text, so a change of a default value or of the number of blanks
    // fails here.
    EXPECT_TRUE(text.contains(QStringLiteral("MicBandpass HighCutOffFrequency    = 3100 \r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Overestimation[dB]      = 1.5 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Noisefloor[dB]          = -9 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("   TalkInt Active = true\r\n")));
    // Every line ends in CR LF.
    EXPECT_EQ(text.count(QStringLiteral("\n")), text.count(QStringLiteral("\r\n")));
}

// The stages' switch lines keep the layout files have always had (the "="
// after a fixed run of blanks), every key of the two switch tables is
// written once, and the post-processing's switches are written but not read
// back.
TEST_F(UnderwaterTelephonyAlgstructTest, StageSwitchLinesKeepTheirLayoutAndComeFromTheTables)
{
    // Five switches are set to false, but only the first two belong to the stages that read them
    // back. The three of the post-processing must be ignored.
    tTovixAlgCoreUnderwaterTelephony* ps =
        start(0, "FbAnaHydroActive = false\nDemodulatorActive = false\nPostprocessingActive = false\n"
                 "SynthesisFilterbankHydrophonEnabled = false\nLimiterHydrophonEnabled = false\n");
    ASSERT_NE(ps, nullptr);
    // Asserted because the lines below read and write through this pointer.
    ASSERT_NE(ps->psPostproc, nullptr);
    EXPECT_EQ(ps->psFbAnaHyd->bActive, 0);
    EXPECT_EQ(ps->psDemodulation->bActive, 0);
    // A switch the file does not mention stays on.
    EXPECT_EQ(ps->psFbAnaMic->bActive, 1);
    // These three were false in the file and are still 1, which shows that the post-processing
    // takes nothing from it.
    EXPECT_EQ(ps->psPostproc->bActive, 1);
    EXPECT_EQ(ps->psPostproc->bSynthesisEnabled, 1);
    EXPECT_EQ(ps->psPostproc->bLimiterEnabled, 1);
    // The file cannot switch the limiter off, so the field is set directly. The written line must
    // then say false, which shows that the writer reads the live field and not a default.
    ps->psPostproc->bLimiterEnabled = 0;
    TovixAlgstructUnderwaterTelephony object(ps);
    const QString text = object.iniText(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    delete object.category();
    // Whole lines with their blanks: most have one blank before the equals sign, while the first
    // three are padded to line up with PostprocessingActive.
    const char* const apcLines[] = {
        "   FbAnaMicActive       = true \r\n",
        "   FbAnaHydroActive     = false \r\n",
        "   FbSynMicActive       = true \r\n",
        "   PostprocessingActive = true \r\n",
        "   SynthesisFilterbankHydrophonEnabled = true \r\n",
        "   LimiterHydrophonEnabled = false \r\n",
        "   ModulatorActive = true \r\n",
        "   DemodulatorActive = false \r\n",
    };
    // A count of exactly 1 fails for a missing line as well as for one written twice.
    for (const char* pc : apcLines)
        EXPECT_EQ(text.count(QString::fromLatin1(pc)), 1) << pc;
    // Goes through the core's own tables, so a key added there is checked here without a change to
    // this test.
    for (const tTovixAlgCoreParamTable* psTable :
         {TovixAlgCoreUnderwaterTelephonyStageSwitchTable(), TovixAlgCoreUnderwaterTelephonyPostprocSwitchTable()})
        for (int i = 0; i < psTable->iNumParams; i++)
        {
            // The line end and three blanks in front and the blank behind enclose the whole key,
            // so a key that is the beginning of a longer one is not counted for it.
            const QString key = QStringLiteral("\r\n   ") + QString::fromLatin1(psTable->psParams[i].pcKey) +
                                QStringLiteral(" ");
            EXPECT_EQ(text.count(key), 1) << psTable->psParams[i].pcKey;
        }
}

TEST_F(UnderwaterTelephonyAlgstructTest, NineSignalsAreRegisteredAndTheFileIsInTheRegistry)
{
    tTovixAlgCoreUnderwaterTelephony* ps = start(0, "bActive = true\n");
    ASSERT_NE(ps, nullptr);
    // Root of a small plotter tree for this test. It is created before the object and deleted
    // after it, so the scenario below has a parent all the while.
    auto* pRoot = new TovixPlotterCategory(QStringLiteral("Telephony test"), nullptr, true, nullptr);
    {
        TovixAlgstructUnderwaterTelephony object(ps);
        EXPECT_TRUE(object.signalsRegistered());
        QString name;
        // Exactly one entry may exist while the object lives; the count is taken again after its
        // block and must then be 0.
        EXPECT_EQ(uwtAlgRegistered(QStringLiteral("sonar_processing_underwatertelephony.ini"), &name), 1);
        // The three leading blanks belong to the display name.
        EXPECT_EQ(name, QStringLiteral("   Underwater telephony"));
        // The scenario is handed to pRoot as its parent and the test does not delete it
        // separately.
        auto* pScenario = new TovixPlotterScenario(QStringLiteral("All nine"), pRoot, true, nullptr);
        // Eight signals between the stages and the talk intention's output. They are passed as
        // plain addresses, because a signal is looked up by its buffer's address in the
        // telephony's memory management.
        void* const apv[] = {ps->ppcMicAnaFbToBp,  ps->ppcMicSpeechEnhOut, ps->ppcMicBpToMod,
                             ps->ppcMicModToSynFb, ps->ppcHydAnaFbToBp,    ps->ppcHydBpToDeMod,
                             ps->ppcHydDeModToNele, ps->ppcHydNeleToSynFb, ps->ppbTalkInttoOutput};
        // A result of 0 or more means that the signal was found, so a buffer that was never
        // registered fails here.
        for (void* pv : apv)
            EXPECT_GE(pScenario->addSignal(ps->psMemManagement, pv), 0);
        // Two of the signals are looked up by text as well; the comma at the end is part of the
        // name passed.
        EXPECT_GE(pScenario->addSignalByName(ps->psMemManagement, "ppcHydDeModToNele,"), 0);
        EXPECT_GE(pScenario->addSignalByName(ps->psMemManagement, "ppcHydNeleToSynFb,"), 0);
        // The category goes before the object and before pRoot, the same order as in the other
        // tests.
        delete object.category();
    }
    // The object's block has ended, so its entry must have left the registry; one left behind
    // would add to the count of the next object.
    EXPECT_EQ(uwtAlgRegistered(QStringLiteral("sonar_processing_underwatertelephony.ini")), 0);
    delete pRoot;
}

}  // namespace
