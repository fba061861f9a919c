// Parameter objects of the public-address system: "speechenh_pas.ini"
// written from the live structs reads back through the real INI reader into
// a fresh PAS with the same settings and is written again the same; the
// layout details of the file and the registered plot signals.
#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "core/runtime/sal.h"
#include "core/speechenh/pas/noisered.h"
#include "core/speechenh/pas/pas.h"
#include "core/speechenh/pas/postproc.h"
#include "core/speechenh/pas/preproc.h"
#include "core/speechenh/pas/sigenh.h"
#include "core/speechenh/pas/vad.h"
#include "gui/speechenh/pas/pas_algstruct.h"
#include "gui/speechenh/speechenh_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "gui/speechenh/speechenh_gui_fixture.h"

namespace gui_speechenh_pas_pas_algstruct_test {

namespace
{

// Wraps live PAS structs in their parameter objects and checks the INI text, the file registration
// and the plot signals these produce. Settings travel in a circle: a text is written to the config
// file, Init reads it into a struct, the object turns the struct back into text, and that text
// feeds a second Init. The file therefore has to be written before Init runs. The parameter
// objects sit in inner blocks, so that they end, and their entry leaves the global INI file list,
// before the PAS is freed.
bool registeredFile(const QString& file)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return true;
    return false;
}

// Follows getNext() from the given category itself, so the start counts too; a null start gives
// false. A category with the right name that is not a scenario does not match.
bool hasScenario(TovixPlotterCategory* pCategory, const QString& name)
{
    for (TovixPlotterCategory* c = pCategory; c != nullptr; c = c->getNext())
        if (c->isScenario() && c->getName() == name)
            return true;
    return false;
}

struct Settings
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores. The test also compares it with "Changed" to decide on extra checks.
    const char* pcName;
    const char* pcText;
};

// TEST_P needs a fixture that carries the parameter, while the TEST_F tests below keep using the
// plain SpeechenhGuiTest.
class PasAlgstructRoundTrip : public SpeechenhGuiTest, public ::testing::WithParamInterface<Settings>
{
};

// Every field the file carries, side by side.
void expectSameSettings(const tTovixAlgCoreSpeechenhPas* a, const tTovixAlgCoreSpeechenhPas* b)
{
    EXPECT_EQ(a->bActive, b->bActive);
    EXPECT_EQ(a->bEnabledPreproc, b->bEnabledPreproc);
    EXPECT_EQ(a->bEnabledSigenh, b->bEnabledSigenh);
    EXPECT_EQ(a->bEnabledPostproc, b->bEnabledPostproc);
    EXPECT_EQ(a->bEnabledRoomeffects, b->bEnabledRoomeffects);
    // Floats are compared exactly, here and below, so the text must carry enough digits to read
    // back as the same float; a value rounded on writing fails.
    EXPECT_EQ(a->fPasSampleRate, b->fPasSampleRate);
    EXPECT_EQ(a->fProcessingBandwidth, b->fProcessingBandwidth);
    EXPECT_EQ(a->iPasFrameShift, b->iPasFrameShift);
    EXPECT_EQ(a->iPasFftSize, b->iPasFftSize);
    EXPECT_EQ(a->bLowDelayFilterbanks, b->bLowDelayFilterbanks);
    EXPECT_EQ(a->bFbDecEnabled, b->bFbDecEnabled);
    EXPECT_EQ(a->fMainCutoffFreq, b->fMainCutoffFreq);
    EXPECT_EQ(a->fDecFactor, b->fDecFactor);
    EXPECT_EQ(a->iNumNeighboringBins, b->iNumNeighboringBins);
    EXPECT_EQ(a->iNumMicIn, b->iNumMicIn);
    EXPECT_EQ(a->iNumLspOut, b->iNumLspOut);
    EXPECT_EQ(a->iNumSubbands, b->iNumSubbands);
    EXPECT_EQ(a->iPreDeEmphaseNumBiquads, b->iPreDeEmphaseNumBiquads);
    // Parts are compared by presence, since the two addresses differ anyway. ASSERT is needed
    // because the block below reads through b's pointer after testing only a's; it leaves this
    // function, not the calling test, which still runs on to its frees.
    ASSERT_EQ(a->psPreproc != nullptr, b->psPreproc != nullptr);
    if (a->psPreproc != nullptr)
    {
        EXPECT_EQ(a->psPreproc->iHighpassMicNumBiquads, b->psPreproc->iHighpassMicNumBiquads);
        ASSERT_EQ(a->psPreproc->psHighpassMic != nullptr, b->psPreproc->psHighpassMic != nullptr);
        if (a->psPreproc->psHighpassMic != nullptr)
        {
            EXPECT_EQ(a->psPreproc->psHighpassMic->bActive, b->psPreproc->psHighpassMic->bActive);
        }
    }
    ASSERT_EQ(a->psSigenh != nullptr, b->psSigenh != nullptr);
    if (a->psSigenh != nullptr)
    {
        const tTovixAlgCoreSpeechenhPasSigenh *x = a->psSigenh, *y = b->psSigenh;
        EXPECT_EQ(x->bActive, y->bActive);
        ASSERT_EQ(x->psVad != nullptr, y->psVad != nullptr);
        if (x->psVad != nullptr)
        {
            EXPECT_EQ(x->psVad->bActive, y->psVad->bActive);
            EXPECT_EQ(x->psVad->fOverestdB, y->psVad->fOverestdB);
            EXPECT_EQ(x->psVad->fSmoothingdBps, y->psVad->fSmoothingdBps);
            // A factor derived from the dB/s value, so this checks the conversion in the second
            // Init as well. With a frame shift of 64 at 16000 Hz, 200 dB/s gives 1 - 10^(-200/20 *
            // 64/16000) = 1 - 10^-0.04, about 0.088.
            EXPECT_EQ(x->psVad->fSmoothing, y->psVad->fSmoothing);
            EXPECT_EQ(x->psVad->fActivityThreshold, y->psVad->fActivityThreshold);
        }
        ASSERT_EQ(x->psNoiseRed != nullptr, y->psNoiseRed != nullptr);
        if (x->psNoiseRed != nullptr)
        {
            EXPECT_EQ(x->psNoiseRed->bActive, y->psNoiseRed->bActive);
            EXPECT_EQ(x->psNoiseRed->bComfortNoise, y->psNoiseRed->bComfortNoise);
            EXPECT_EQ(x->psNoiseRed->fOverestNoisedB, y->psNoiseRed->fOverestNoisedB);
            EXPECT_EQ(x->psNoiseRed->fSpectralFloordB, y->psNoiseRed->fSpectralFloordB);
            EXPECT_EQ(x->psNoiseRed->fActivityThreshold, y->psNoiseRed->fActivityThreshold);
        }
        EXPECT_EQ(x->psNoiseest != nullptr, y->psNoiseest != nullptr);
    }
    ASSERT_EQ(a->psPostproc != nullptr, b->psPostproc != nullptr);
    if (a->psPostproc != nullptr && a->psPostproc->psLimiter != nullptr)
    {
        ASSERT_NE(b->psPostproc->psLimiter, nullptr);
        EXPECT_EQ(a->psPostproc->psLimiter->bActive, b->psPostproc->psLimiter->bActive);
        EXPECT_EQ(a->psPostproc->psLimiter->fSoftThreshold, b->psPostproc->psLimiter->fSoftThreshold);
        EXPECT_EQ(a->psPostproc->psLimiter->fHardThreshold, b->psPostproc->psLimiter->fHardThreshold);
    }
    EXPECT_EQ(a->psRoomEffects != nullptr, b->psRoomEffects != nullptr);
}

}  // namespace

TEST_P(PasAlgstructRoundTrip, TextRoundTripsThroughAFreshPasAndIsWrittenAgainTheSame)
{
    writeConfigFile("speechenh_pas.ini", GetParam().pcText);
    tTovixAlgCoreSpeechenhPas* psA = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 8);
    ASSERT_NE(psA, nullptr);
    // pcName is a char pointer, so it is made a std::string to compare characters rather than
    // addresses.
    if (std::string(GetParam().pcName) == "Changed")
    {
        // The file was read (so the round trip compares changed values).
        EXPECT_EQ(psA->bActive, 0);
        EXPECT_EQ(psA->psSigenh->psVad->fOverestdB, 3.0f);
        EXPECT_EQ(psA->psSigenh->psNoiseRed->fSpectralFloordB, 12.0f);
        EXPECT_EQ(psA->psPostproc->psLimiter->fSoftThreshold, 5.0f);
        EXPECT_EQ(psA->psPreproc->iHighpassMicNumBiquads, 2);
        EXPECT_NE(psA->psRoomEffects, nullptr);
    }
    QString first;
    {
        TovixAlgstructSpeechenhPas object(psA, nullptr);
        EXPECT_TRUE(registeredFile(QStringLiteral("speechenh_pas.ini")));
        first = object.generateIniText();
    }
    // Leaving the block has destroyed the object, and its list entry must go with it.
    EXPECT_FALSE(registeredFile(QStringLiteral("speechenh_pas.ini")));
    // Replaces the case's own text, so psB sees nothing but what the object wrote. A changed
    // setting left out of it would fall back to its default and differ from psA.
    writeConfigFile("speechenh_pas.ini", first.toStdString());
    tTovixAlgCoreSpeechenhPas* psB = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 8);
    ASSERT_NE(psB, nullptr);
    expectSameSettings(psA, psB);
    {
        TovixAlgstructSpeechenhPas again(psB, nullptr);
        // The texts are made at different moments, so the generation time is taken out of both.
        // This comparison would also catch entries that expectSameSettings does not look at.
        EXPECT_EQ(withoutGenerationTime(again.generateIniText()).toStdString(),
                  withoutGenerationTime(first).toStdString());
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(psB), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(psA), 0);
}

// Defaults reads an empty text. Decimation is a case of its own because MainCutoffFreq is left out
// of the text while FbDecEnabled is false, and PartsOff leaves whole parts unbuilt, which takes
// the null branches of expectSameSettings.
INSTANTIATE_TEST_SUITE_P(
    Table, PasAlgstructRoundTrip,
    ::testing::Values(
        Settings{"Defaults", ""},
        Settings{"Changed",
                 "ActivePAS = false\r\nEnabledRoomeffects = true\r\nPasProcessingBandwidth = 7000\r\n"
                 "PasLowDelayFilterbanks = false\r\nPreDeEmphaseNumBiquads = 1\r\nHighpassMicNumBiquads = 2\r\n"
                 "ActivePreprocMicHighpass = false\r\nActiveSigenh = false\r\nActiveVad = false\r\n"
                 "VadOverestdB = 3\r\nVadSmoothingdBps = 200\r\nVadActivityThreshold = 0.4\r\n"
                 "ActiveNoiseRed = false\r\nActiveComfortNoise = false\r\nOverestNoisedB = 2\r\n"
                 "SpectralFloordB = 12\r\nActivityThreshold = 0.3\r\nActivePostprocLimiter = false\r\n"
                 "SoftlimiterThreshold = 5\r\nHardlimiterThreshold = 1\r\n"},
        Settings{"Decimation", "FbDecEnabled = true\r\nMainCutoffFreq = 5000\r\nDecFactor = 2.5\r\n"},
        Settings{"PartsOff", "EnabledSigenh = false\r\nEnabledPostproc = false\r\nEnabledAnaFBMic = false\r\n"}),
    [](const ::testing::TestParamInfo<Settings>& info) { return std::string(info.param.pcName); });

TEST_F(SpeechenhGuiTest, PasTextHasTheLayoutOfItsFile)
{
    tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 8);
    ASSERT_NE(ps, nullptr);
    QString text;
    {
        TovixAlgstructSpeechenhPas object(ps, nullptr);
        text = object.generateIniText();
    }
    // Spaces are compared literally: numbers are padded on the left, 64 to the width of 256, and
    // the leading line break shows that the key starts its line.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nPasFrameShift          =  64\r\n")));
    // The key holds the FFT size, 256, and not its power of two, 8.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nPasFftOrder            = 256\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nPasNumMicIn   =  2\r\n")));
    // With decimation off the section ends at its switch, so the next heading follows after one
    // blank line and the cutoff is not written.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFbDecEnabled        = false\r\n\r\n% --- Signal channels\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("MainCutoffFreq")));
    EXPECT_TRUE(text.contains(QStringLiteral("% PAS module: Signal Enhancement \r\n")));
    // Sub-blocks are indented by three spaces and open with a rule of exactly 109 dashes; the
    // blank before the line break belongs to the format.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   %") + QString(109, QLatin1Char('-')) +
                              QStringLiteral(" \r\n   % Analysis filter bank for microphone input signals \r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("\n\r\n\n")));
    // Every CRLF contains one LF, so the counts are equal only if no LF stands alone.
    EXPECT_EQ(text.count(QStringLiteral("\n")), text.count(QStringLiteral("\r\n")));
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(ps), 0);
}

TEST_F(SpeechenhGuiTest, PasRegistersItsSpectraAndTheVadSignals)
{
    tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 8);
    ASSERT_NE(ps, nullptr);
    {
        // Categories live in the global template chain, as the modules' do.
        TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Speech enhancement"), nullptr, true,
                                                               nullptr);
        TovixAlgstructSpeechenhPas object(ps, pRoot);
        EXPECT_TRUE(object.signalsRegistered());
        ASSERT_NE(object.sigenh(), nullptr);
        EXPECT_TRUE(object.sigenh()->signalsRegistered());
        // Signals are looked up by name in the memory context of their part: the input spectrum in
        // the PAS's own, those below in that of the signal enhancement.
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppcMicInSpec"), nullptr);
        for (const char* pc : {"pfVoiceActivity", "bGeneralActivity", "fActivityThreshold", "pppfNoiseEstMag",
                               "pppfSmoothedMag", "ppfAttFactor", "iActiveChannel"})
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psSigenh->psMemManagement, pc), nullptr) << pc;
        for (const char* pc : {"Spectra", "Voice Activity", "VAD spectra", "Active channel"})
            EXPECT_TRUE(hasScenario(object.category(), QString::fromLatin1(pc))) << pc;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(ps), 0);
}

TEST_F(SpeechenhGuiTest, PasWithoutSignalEnhancementWritesNoBlockAndRegistersNoVadSignals)
{
    writeConfigFile("speechenh_pas.ini", "EnabledSigenh = false\r\n");
    tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
    ASSERT_NE(ps, nullptr);
    {
        TovixAlgstructSpeechenhPas object(ps, nullptr);
        EXPECT_EQ(object.sigenh(), nullptr);
        // The same heading, trailing blank included, that the layout test finds with the part
        // enabled.
        EXPECT_FALSE(object.generateIniText().contains(QStringLiteral("% PAS module: Signal Enhancement ")));
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(ps), 0);
}

// The speech-enhancement object builds the PAS object through the factory.
TEST_F(SpeechenhGuiTest, PasObjectComesFromItsFactory)
{
    writeConfigFile("speechenh.ini", "bPasEnabled = true\r\n");
    writeConfigFile("speechenh_pas.ini", "EnabledPostproc = false\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    // Set before the object is built, because the family objects are already expected right after
    // its construction.
    TovixAlgstructSpeechenh::setFamilyFactory(TovixAlgstructSpeechenh::Family::Pas, makeSpeechenhPasAlgstruct);
    {
        TovixAlgstructSpeechenh object(ps);
        EXPECT_NE(object.familyObject(TovixAlgstructSpeechenh::Family::Pas), nullptr);
        EXPECT_TRUE(registeredFile(QStringLiteral("speechenh_pas.ini")));
    }
    // The factory is static and would stay set for tests that run later in this process, so it is
    // cleared.
    TovixAlgstructSpeechenh::setFamilyFactory(TovixAlgstructSpeechenh::Family::Pas, nullptr);
    EXPECT_FALSE(registeredFile(QStringLiteral("speechenh_pas.ini")));
}

}  // namespace gui_speechenh_pas_pas_algstruct_test
