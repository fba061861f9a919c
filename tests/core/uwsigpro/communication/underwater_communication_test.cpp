// The communication node with the underwater top's arguments (one
// hydrophone and projector, two microphones and loudspeakers, FFT 4 x
// frameshift): which branches its file creates, the messages it prints, the
// data modem run through the node, and silent outputs while no telephony
// runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core_root_fixture.h"
#include "test_support.h"
#include "uwd_fixture.h"

namespace
{

// Frame shift R in samples. The tests derive the rest from it: the FFT size is 4 x 128 = 512, and
// the filterbank delay N - R is 384.
const int kUwcFrame = 128;

// Holds the one node under test in ps. A test that frees the node itself must set ps back to null,
// or TearDown frees it a second time.
class UnderwaterCommunicationTest : public CoreRootTest
{
protected:
    // Writes the result to ps and returns it, so callers can assert on the return value; it is
    // null when the init fails. The node picks its branches from the ini files during init, so a
    // test has to write them before this call. An earlier node must be freed first, because its
    // pointer is overwritten.
    tTovixAlgCoreUnderwaterCommunication* start()
    {
        ps = TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, kUwcFrame, 48000.0f, 2, 1, 1, 2,
                                                     4 * kUwcFrame);
        return ps;
    }
    void TearDown() override
    {
        // ps is null when the init failed or the test has already freed the node. The node was
        // built on psRoot, so it is released before the base class's own teardown.
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(ps), 0);
        }
        ps = nullptr;
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreUnderwaterCommunication* ps = nullptr;
};

TEST_F(UnderwaterCommunicationTest, TheFileDecidesWhichBranchesExist)
{
    struct Case
    {
        const char* pcWhat;
        const char* pcFile;  // null: no file
        bool bModemFile;
        bool bCreated, bSpeech, bData;
        // Each text must occur exactly once, and the total number of errors must equal the size of
        // this list, so an unexpected extra error fails the row too.
        std::vector<const char*> errors;   // the level-3 messages, one each
        // The text is matched literally, including its spelling.
        int iSuccessMessages;              // "... comm inititialization successful."
        bool bMad = false, bAnalog = false;  // telephonies created
    };
    // With speech on, a telephony exists unless its key says false, so the rows only name the ones
    // they turn off. The switched-off row does get a modem file, so its missing data branch comes
    // from the switch and not from an absent file.
    const Case cases[] = {
        {"no file: communication on, both branches off", nullptr, false, true, false, false, {}, 2},
        {"switched off: no child, no child message", "bCommunicationActive = false\nbUnderwaterDataCommEnabled = true\n",
         true, true, false, false, {}, 0},
        {"data modem", "bUnderwaterDataCommEnabled = true\n", true, true, false, true, {}, 2},
        {"data modem without its file", "bUnderwaterDataCommEnabled = true\n", false, false, false, false,
         {"Underwater data comm inititialization failed!", "iHoppingSending"}, 1},
        {"speech with both telephonies (the MAD one replaces the analog outputs) and the modem",
         "bUnderwaterSpeechCommEnabled = true\nbUnderwaterDataCommEnabled = true\n", true, true, true, true, {}, 2,
         true, true},
        {"speech with the analog telephony and the modem",
         "bUnderwaterSpeechCommEnabled = true\nbMadCommEnabled = false\nbUnderwaterDataCommEnabled = true\n", true,
         true, true, true, {}, 2, false, true},
        {"speech with the MAD telephony", "bUnderwaterSpeechCommEnabled = true\nbAnalogCommEnabled = false\n", false,
         true, true, false, {}, 2, true, false},
        {"speech without telephony and the modem",
         "bUnderwaterSpeechCommEnabled = true\nbAnalogCommEnabled = false\nbMadCommEnabled = false\n"
         "bUnderwaterDataCommEnabled = true\n",
         true, true, true, true, {}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcWhat);
        if (c.pcFile != nullptr)
            writeConfigFile("sonar_processing_underwatercommunication.ini", c.pcFile);
        if (c.bModemFile)
            writeConfigFile("sonar_processing_underwater_data_comm.ini", UwdModemFile().text());
        // Starts capturing before the node is created and lives to the end of the row, so messages
        // from reset and free are counted along with those from init.
        MessageCapture messages;
        start();
        EXPECT_EQ(ps != nullptr, c.bCreated) << messages.dump();
        if (ps != nullptr)
        {
            EXPECT_EQ(ps->psSpeechComm != nullptr, c.bSpeech);
            EXPECT_EQ(ps->psDataComm != nullptr, c.bData);
            EXPECT_EQ(ps->iFftSize, 4 * kUwcFrame);
            if (ps->psSpeechComm != nullptr)
            {
                EXPECT_EQ(ps->psSpeechComm->psMadComm != nullptr, c.bMad);
                EXPECT_EQ(ps->psSpeechComm->psAnalogTelephony != nullptr, c.bAnalog);
            }
            EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationReset(ps), 0);
            EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(ps), 0);
            ps = nullptr;
        }
        int iErrors = 0;
        for (const auto& e : messages.entries())
            iErrors += e.level == TOVIX_MESSAGE_ERROR;
        EXPECT_EQ(iErrors, static_cast<int>(c.errors.size()))
            << messages.dump();
        for (const char* pc : c.errors)
            EXPECT_EQ(messages.count(pc, TOVIX_MESSAGE_ERROR), 1) << pc << "\n" << messages.dump();
        EXPECT_EQ(messages.count("comm inititialization successful.", TOVIX_MESSAGE_DEBUG), c.iSuccessMessages)
            << messages.dump();
        // Both telephonies: a warning that the MAD frames replace the
        // analog ones; the MAD carrier at 48 kHz: an alias warning.
        EXPECT_EQ(messages.count("frames replace the analog ones", TOVIX_MESSAGE_WARNING), c.bMad && c.bAnalog ? 1 : 0);
        EXPECT_EQ(messages.count("lie above half the sample rate and alias", TOVIX_MESSAGE_WARNING), c.bMad ? 1 : 0);
        // The next row must not inherit these files: a modem file left over from the "data modem"
        // row would let the row "data modem without its file" succeed. Removing a file that was
        // not written just returns an error, which is ignored.
        std::remove((m_folder + "sonar_processing_underwatercommunication.ini").c_str());
        std::remove((m_folder + "sonar_processing_underwater_data_comm.ini").c_str());
    }
}

TEST_F(UnderwaterCommunicationTest, TheNodeRunsTheModemAndKeepsTheTelephonyOutputsSilent)
{
    // Speech is on but both telephonies are off: the speech node exists, so its switch can be used
    // further down, yet nothing produces audio.
    writeConfigFile("sonar_processing_underwatercommunication.ini",
                    "bUnderwaterSpeechCommEnabled = true\nbAnalogCommEnabled = false\nbMadCommEnabled = false\n"
                    "bUnderwaterDataCommEnabled = true\n");
    UwdModemFile file;
    writeConfigFile("sonar_processing_underwater_data_comm.ini", file.text());
    ASSERT_NE(start(), nullptr);
    tTovixAlgCoreUwd* psModem = ps->psDataComm;
    // 12 characters of 8 bits make the 96 bits passed to the coder.
    const std::vector<T_INT> bits = uwdBitsOfText("Hello World!");
    ASSERT_EQ(TovixAlgCoreUwdWriteMessage(psModem->psCoder, psModem->psGeneratorSending, bits.data(), 96), 3);
    std::vector<float> hyd(kUwcFrame, 0.5f), mic0(kUwcFrame, 0.5f), mic1(kUwcFrame, 0.5f);
    // The outputs start at 9, so a buffer that the node leaves untouched cannot pass as silence.
    // The inputs are a constant 0.5, so a stray copy of them would show as well.
    std::vector<float> proj(kUwcFrame, 9.0f), lsp0(kUwcFrame, 9.0f), lsp1(kUwcFrame, 9.0f);
    float* apHyd[] = {hyd.data()};
    float* apMic[] = {mic0.data(), mic1.data()};
    float* apProj[] = {proj.data()};
    float* apLsp[] = {lsp0.data(), lsp1.data()};
    // 4 packages of 1,600 samples, each started at a frame: 13 frames of 128
    // a package (12.5 and the rest of the frame).
    for (int f = 0; f < 4 * 13; ++f)
        TovixAlgCoreUnderwaterCommunicationProcess(ps, apHyd, apMic, apProj, apLsp);
    EXPECT_EQ(psModem->psDecoder->iNumPackagesReceived, 4);
    for (const auto* v : {&proj, &lsp0, &lsp1})
        EXPECT_EQ(*v, std::vector<float>(kUwcFrame, 0.0f));
    // The modem's switch stops it from the next frame on.
    psModem->bActive = 0;
    // The message is still accepted while the modem is switched off. The 20 frames are 2,560
    // samples, longer than one package of 1,600, so a running modem would have raised the counters
    // above 4.
    const std::vector<T_INT> more = uwdBitsOfText("x");
    ASSERT_GE(TovixAlgCoreUwdWriteMessage(psModem->psCoder, psModem->psGeneratorSending, more.data(), 8), 0);
    for (int f = 0; f < 20; ++f)
        TovixAlgCoreUnderwaterCommunicationProcess(ps, apHyd, apMic, apProj, apLsp);
    EXPECT_EQ(psModem->psCoder->iNumPackagesCoded, 4);
    EXPECT_EQ(psModem->psDecoder->iNumPackagesReceived, 4);
    // The speech node's switch off: the node itself keeps the outputs silent.
    ps->psSpeechComm->bUnderwaterSpeechCommActive = 0;
    // Earlier frames left zeros here; refilling makes the check prove that the node itself clears
    // the buffer.
    proj.assign(kUwcFrame, 9.0f);
    TovixAlgCoreUnderwaterCommunicationProcess(ps, apHyd, apMic, apProj, apLsp);
    EXPECT_EQ(proj, std::vector<float>(kUwcFrame, 0.0f));
}

// The speech node runs the analog telephony: with the modulator and the band
// limit off the two
// microphones' sum reaches the projector after the filterbank pair's
// N - R samples; without a talk intention the talk flags are all set, so the
// loudspeakers stay silent.
TEST_F(UnderwaterCommunicationTest, TheSpeechNodeRunsTheAnalogTelephony)
{
    writeConfigFile("sonar_processing_underwatercommunication.ini",
                    "bUnderwaterSpeechCommEnabled = true\nbMadCommEnabled = false\n");
    // Every stage that would shift, filter or attenuate the microphone signal is off, which leaves
    // a pure delay to compare against.
    writeConfigFile("sonar_processing_underwatertelephony.ini",
                    "ModulatorEnabled = false\nMicBandpassEnabled = false\nSpeechEnhEnabled = false\n"
                    "TalkIntEnabled = false\n");
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(ps->psSpeechComm->psAnalogTelephony, nullptr);
    // The limiter is switched off so that the full-scale impulse keeps its exact level.
    ps->psSpeechComm->psAnalogTelephony->psPostproc->psLimiter->bActive = 0;
    std::vector<float> hyd(kUwcFrame, 0.5f), mic0(kUwcFrame), mic1(kUwcFrame);
    std::vector<float> proj(kUwcFrame), lsp0(kUwcFrame), lsp1(kUwcFrame), projAll;
    float* apHyd[] = {hyd.data()};
    float* apMic[] = {mic0.data(), mic1.data()};
    float* apProj[] = {proj.data()};
    float* apLsp[] = {lsp0.data(), lsp1.data()};
    for (int f = 0; f < 8; ++f)
    {
        for (int n = 0; n < kUwcFrame; n++)
        {
            // One impulse per microphone, both in the first frame. Different positions, signs and
            // heights show that each channel enters the sum once and with its own sign.
            mic0[n] = (f * kUwcFrame + n == 7) ? 1.0f : 0.0f;
            mic1[n] = (f * kUwcFrame + n == 9) ? -0.5f : 0.0f;
        }
        TovixAlgCoreUnderwaterCommunicationProcess(ps, apHyd, apMic, apProj, apLsp);
        // The hydrophone carries 0.5 throughout, so zeros here mean that the receive path is
        // closed, not that there was nothing to play.
        EXPECT_EQ(lsp0, std::vector<float>(kUwcFrame, 0.0f));
        EXPECT_EQ(lsp1, std::vector<float>(kUwcFrame, 0.0f));
        projAll.insert(projAll.end(), proj.begin(), proj.end());
    }
    // 512 - 128 = 384, so the impulses from samples 7 and 9 are expected at 391 and 393, in the
    // fourth of the eight frames. All other samples must stay within 1e-4 of zero.
    const int D = 4 * kUwcFrame - kUwcFrame;
    for (int n = 0; n < int(projAll.size()); n++)
        ASSERT_NEAR(projAll[n], n == 7 + D ? 1.0f : (n == 9 + D ? -0.5f : 0.0f), 1e-4f) << "sample " << n;
    std::remove((m_folder + "sonar_processing_underwatercommunication.ini").c_str());
    std::remove((m_folder + "sonar_processing_underwatertelephony.ini").c_str());
}

}  // namespace
