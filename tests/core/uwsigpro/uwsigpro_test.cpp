// The underwater top from hand-written "uwsigpro.ini" texts through the
// real reader: the switches and their dependencies, the telephony channel
// rule, the input-stream delay, the path clocks, the paced sonar, the
// output routing (closed forms, bit-exact), the converter pair (the
// stored cascade's response by scipy) and recorded pings from Python-written
// files reaching the sonar bit-exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/common/sampleratecon.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "src_cascade_response.h"
#include "test_support.h"

namespace
{

class UwsigproTest : public CoreRootTest
{
protected:
    // Hydrophones, projectors, microphones, loudspeakers as the core hands them.
    tTovixAlgCoreUwsigpro* init(const std::string& text, int iHyd = 2, int iProj = 2, int iMic = 1, int iLsp = 2,
                                int F = 64, float fs = 44100.0f)
    {
        if (!text.empty())
            writeConfigFile("uwsigpro.ini", text);
        tTovixAlgCoreUwsigpro* ps = TovixAlgCoreUwsigproInit(psRoot, psRootProfiler, F, fs, iHyd, iProj, iMic, iLsp);
        // The routing is checked with a sonar that hands its frame on.
        if (ps != nullptr && ps->psSonar != nullptr)
            ps->psSonar->bRoutingProbe = 1;
        return ps;
    }
    // Runs the top with a ping reader for coreFrames frames and a second
    // reader psTwin once per sonar frame.  Each sonar frame must hold the
    // twin's frame bit for bit in the rows both have and zeros in the rest;
    // the counting sonar passes it on unchanged, and where the sonar runs on
    // the core's clock the projectors carry it as it is.  The reader's
    // energy in the sonar's input.
    double playAgainstTwin(tTovixAlgCoreUwsigpro* ps, tTovixAlgCoreUwsigproPelmaron* psTwin, int coreFrames)
    {
        const int F = ps->iFrameshift, Fs = ps->iFrameshiftTargetDetect;
        const bool bSameClock = Fs == F && ps->fSampleRateTargetDetect == ps->fSampleRate;
        TestRows<float> hyd(ps->iNumHydIn, F, 0.5f), mic(ps->iNumMicIn, F), proj(ps->iNumProjOut, F),
            lsp(ps->iNumLspOut, F);
        double energy = 0.0;
        for (int n = 0; n < coreFrames; ++n)
        {
            const int before = ps->psSonar->iProcessCount;
            TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
            if (ps->psSonar->iProcessCount == before)
                continue;
            TovixAlgCoreUwsigproPelmaronProcess(psTwin);
            for (int j = 0; j < ps->iNumHydToTarDetect; ++j)
            {
                const std::vector<float> in(ps->ppfHydConvertedToSonar[j], ps->ppfHydConvertedToSonar[j] + Fs);
                const std::vector<float> want = j < psTwin->iNumHydrophones
                                                    ? std::vector<float>(psTwin->ppfOutput[j], psTwin->ppfOutput[j] + Fs)
                                                    : std::vector<float>(size_t(Fs), 0.0f);
                EXPECT_EQ(in, want) << "frame " << n << ", hydrophone " << j;
                if (j < ps->iNumTarDetectToProj)
                {
                    EXPECT_EQ(std::vector<float>(ps->ppfSonarToProj[j], ps->ppfSonarToProj[j] + Fs), in);
                }
                if (bSameClock && j < ps->iNumProjOut)
                {
                    EXPECT_EQ(proj.data[size_t(j)], in);
                }
                if (::testing::Test::HasFailure())
                    return energy;
                for (float f : in)
                    energy += double(f) * f;
            }
        }
        return energy;
    }
    // Two tone files of 2 hydrophones and 2800 samples at iRate from the
    // Python writer in the reader's folder, and the reader's settings to
    // play them at iOutRate (centre frequency a quarter of it).
    void writePings(int iRate, int iOutRate)
    {
        const std::string pings = m_folder + "pelmaron/";
        ASSERT_EQ(::mkdir(pings.c_str(), 0700), 0);
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/pelmaron_tone.py");
        ASSERT_FALSE(script.empty());
        runPythonScript(script, m_folder + "pelmaron_tone.py",
                        "write " + pings + " 2 2 2800 " + std::to_string(iRate) + " 1000 8000");
        writeConfigFile("pelmaron.ini", "NumberofHydrophons = 2\nSamplesperHydrophonPing = 2800\nCurentSamplerate = " +
                                            std::to_string(iRate) + "\nDesiredSamplerate = " + std::to_string(iOutRate) +
                                            "\nCentreFrequency = " + std::to_string(iOutRate / 4) + "\n");
    }
};

const char kSonar[] = "SonarSignalProcessingActive = true\r\nbSonarEnabled = true\r\n";

// Which children and flags an init leaves switched on.
TEST_F(UwsigproTest, SwitchesFollowTheirDependencies)
{
    struct Case
    {
        const char* name;
        std::string text;
        int iHyd, iProj, iMic, iLsp;
        bool bActive, bSonar, bCommunication, bPelmaron, bTargetInput, bMonoStereoWarning;
    };
    const std::string comm = "bUnderwaterCommunicationEnabled = true\nbSignalselInputHydroTelephonyEnabled = true\n";
    const Case cases[] = {
        {"no file", "", 2, 2, 1, 2, false, false, false, false, false, false},
        {"older key, then newer key off", "bTargetDetectEnabled = true\nbSonarEnabled = false\n", 2, 2, 1, 2, false,
         false, false, false, false, false},
        {"older key alone", "bTargetDetectEnabled = true\n", 2, 2, 1, 2, false, true, false, false, false, false},
        {"no hydrophones", std::string(kSonar) + "bSignalselInputTargetDetectEnabled = true\nbPelmaronEnabled = true\n",
         0, 2, 1, 2, true, false, false, false, false, false},
        {"sonar with its input selection", std::string(kSonar) + "bSignalselInputTargetDetectEnabled = true % on\n",
         2, 2, 1, 2, true, true, false, false, true, false},
        {"telephony mono", comm, 1, 1, 2, 2, false, false, true, false, false, false},
        {"telephony with two hydrophones", comm, 2, 1, 1, 1, false, false, false, false, false, true},
        {"telephony with two projectors", comm, 1, 2, 1, 1, false, false, false, false, false, true},
        {"telephony with three microphones", comm, 1, 1, 3, 1, false, false, false, false, false, true},
        {"telephony with three loudspeakers", comm, 1, 1, 1, 3, false, false, false, false, false, true},
        {"telephony without microphones", comm, 1, 1, 0, 1, false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeConfigFile("uwsigpro.ini", c.text);
        if (c.text.empty())
            std::remove((m_folder + "uwsigpro.ini").c_str());
        MessageCapture capture;
        tTovixAlgCoreUwsigpro* ps = init("", c.iHyd, c.iProj, c.iMic, c.iLsp);
        ASSERT_NE(ps, nullptr) << capture.dump();
        EXPECT_EQ(ps->bActive != 0, c.bActive);
        EXPECT_EQ(ps->bSonarEnabled != 0, c.bSonar);
        EXPECT_EQ(ps->psSonar != nullptr, c.bSonar);
        EXPECT_EQ(ps->bUnderwaterCommunicationEnabled != 0, c.bCommunication);
        EXPECT_EQ(ps->psUnderwaterCommunication != nullptr, c.bCommunication);
        EXPECT_EQ(ps->bSignalselInputHydroTelephonyEnabled != 0, c.bCommunication);
        EXPECT_EQ(ps->bPelmaronEnabled != 0, c.bPelmaron);
        EXPECT_EQ(ps->apsSignalsel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN] != nullptr, c.bTargetInput);
        EXPECT_EQ(capture.count("Just 'mono' or 'stereo' processing for UWT possible for current implementation. "
                                "Deactivated module to prevent crash.",
                                TOVIX_MESSAGE_WARNING),
                  c.bMonoStereoWarning ? 1 : 0);
        if (!c.bSonar)
        {
            EXPECT_EQ(ps->iNumHydToTarDetect, 0);
            EXPECT_EQ(ps->iFrameshiftTargetDetect, 16);
            EXPECT_EQ(ps->fSampleRateTargetDetect, 11025.0f);
        }
        EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
    }
}

// The sonar's input-stream delay and its clock as the file sets them.
TEST_F(UwsigproTest, SonarGetsDelayAndClock)
{
    struct Case
    {
        const char* text;
        float fDelay;
        int iFrameshift;
        float fRate;
        int iFactor, iSlotLength;
    };
    const Case cases[] = {
        {"eSoundHw = 1\niSoundcardFramebuffer = 1024\n", 7326.0f / 44100.0f, 64, 44100.0f, 1, 64},
        {"eSoundHw = 2\nfCustomInputstreamDelayInSeconds = 0.25\niSoundcardFramebuffer = 1\n", 0.25f, 64, 44100.0f,
         1, 64},
        {"eSoundHw = 0\nfCustomInputstreamDelayInSeconds = 0.25\n", 0.0f, 64, 44100.0f, 1, 64},
        {"iFrameshiftTargetDetect = 64\nfSampleRateTargetDetect = 11025\n", 0.0f, 64, 11025.0f, 4, 16},
        {"iFrameshiftTargetDetect = 48\nfSampleRateTargetDetect = 11025\n", 0.0f, 48, 11025.0f, 3, 16},
        // Above the core rate: the core rate, without a word.
        {"fSampleRateTargetDetect = 88200\n", 0.0f, 64, 44100.0f, 1, 64},
    };
    // A sonar whose band fits every rate here and whose CFAR window fits its
    // map, so that any warning is the top's.
    writeConfigFile("sonar.ini", "FseBandwidth = 2000\nFseCenterFrequency = 3000\nSigGenSignal0Frequency = 3000\n"
                                 "SigGenSignal0Bandwidth = 2000\nDetNumGuardCellsRange = 20\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        MessageCapture capture;
        tTovixAlgCoreUwsigpro* ps = init(std::string(kSonar) + c.text);
        ASSERT_NE(ps, nullptr) << capture.dump();
        ASSERT_NE(ps->psSonar, nullptr);
        EXPECT_FLOAT_EQ(ps->psSonar->fInputStreamDelay, c.fDelay);
        EXPECT_EQ(ps->psSonar->iFrameshift, c.iFrameshift);
        EXPECT_EQ(ps->psSonar->fSampleRate, c.fRate);
        EXPECT_EQ(ps->asPathClock[TOVIX_UWSIGPRO_PATH_TARGET_DETECT].iConversionFactor, c.iFactor);
        EXPECT_EQ(ps->asPathClock[TOVIX_UWSIGPRO_PATH_TARGET_DETECT].iSlotLength, c.iSlotLength);
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING) + capture.count("", TOVIX_MESSAGE_ERROR), 0)
            << capture.dump();
        EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
    }
}

// A target-detection clock that is no integer fraction of the core's fails
// the init with the messages of its path and the later ones.
TEST_F(UwsigproTest, NonIntegerClockFailsTheInit)
{
    MessageCapture capture;
    EXPECT_EQ(init(std::string(kSonar) + "iFrameshiftTargetDetect = 64\nfSampleRateTargetDetect = 10000\n"), nullptr);
    EXPECT_EQ(capture.count("Initialization of sample rate conversion for target detection failed!", 3), 1);
    EXPECT_EQ(capture.count("Initialization of sample rate conversion for hydrophon telephony failed!", 3), 1);
    EXPECT_EQ(capture.count("Initialization of sample rate conversion for microphon telephony failed!", 3), 1);
}

// Factor 4 without a converter: each core frame fills one slot of the
// sonar's frame by taking every 4th sample, the sonar (a pass-through here)
// runs on every 4th frame, and its output is held sample by sample into the
// projectors: projector frame n is hydrophone frame n - 3 with every 4th
// sample held, bit-exact; nothing reaches the loudspeakers.
TEST_F(UwsigproTest, SlowSonarRunsOncePerCompletedFrame)
{
    tTovixAlgCoreUwsigpro* ps =
        init(std::string(kSonar) + "iFrameshiftTargetDetect = 64\nfSampleRateTargetDetect = 11025\n");
    ASSERT_NE(ps, nullptr);
    const int F = 64, N = 40;
    std::vector<float> x(size_t(2 * F * N));
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = float((n * 7919) % 1000) / 1000.0f - 0.5f;
    TestRows<float> hyd(2, F), mic(1, F), proj(2, F), lsp(2, F);
    int iMismatches = 0;
    for (int n = 0; n < N; ++n)
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < F; ++k)
                hyd.data[size_t(c)][size_t(k)] = x[size_t(c * F * N + n * F + k)] ;
        TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
        EXPECT_EQ(ps->psSonar->iProcessCount, (n + 1) / 4) << n;
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < F; ++k)
            {
                const float fExpected = n < 3 ? 0.0f : x[size_t(c * F * N + (n - 3) * F + 4 * (k / 4))];
                iMismatches += proj.data[size_t(c)][size_t(k)] != fExpected;
                iMismatches += lsp.data[size_t(c)][size_t(k)] != 0.0f;
            }
    }
    EXPECT_EQ(iMismatches, 0);
    // Reset: slots back to 0, the held frame silent.
    EXPECT_EQ(TovixAlgCoreUwsigproReset(ps), 0);
    EXPECT_EQ(ps->asPathClock[TOVIX_UWSIGPRO_PATH_TARGET_DETECT].iSlotIndex, 0);
    TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
    EXPECT_EQ(proj.data[0][0], 0.0f);
    EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
}

// Without output selections each group keeps its own signals: the sonar's
// channel j goes to projector j (fewer sonar channels than projectors: the
// rest silent); with the output selection on, its mapping decides.
TEST_F(UwsigproTest, SonarReachesTheProjectorsNotTheLoudspeakers)
{
    struct Case
    {
        const char* name;
        std::string text;
        int iHyd;
        std::vector<int> expected;  // hydrophone per projector, -1 silent
    };
    const Case cases[] = {
        {"fallback, one channel", "", 1, {0, -1}},
        {"fallback, two channels", "", 2, {0, 1}},
        {"output selection crossed",
         "bSignalselOutputTargetDetectEnabled = true\nSonarToLspActive = true\nSonarToLspSelectSignal0_0 = 0\n"
         "SonarToLspSelectChannel0_0 = 1\nSonarToLspSelectSignal0_1 = 0\nSonarToLspSelectChannel0_1 = 0\n",
         2, {1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreUwsigpro* ps = init(std::string(kSonar) + c.text, c.iHyd);
        ASSERT_NE(ps, nullptr);
        TestRows<float> hyd(c.iHyd, 64), mic(1, 64), proj(2, 64, 9.0f), lsp(2, 64, 9.0f);
        for (int h = 0; h < c.iHyd; ++h)
            for (int k = 0; k < 64; ++k)
                hyd.data[size_t(h)][size_t(k)] = float(100 * h + k);
        TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 64; ++k)
            {
                const int h = c.expected[size_t(p)];
                EXPECT_EQ(proj.data[size_t(p)][size_t(k)], h < 0 ? 0.0f : float(100 * h + k)) << p << ' ' << k;
                EXPECT_EQ(lsp.data[size_t(p)][size_t(k)], 0.0f);
            }
        EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
    }
}

// The ping reader must deliver at the sonar's rate: at its default 240 kHz
// against a 44.1 kHz sonar it is switched off with a message.
TEST_F(UwsigproTest, PingReaderAtAnotherRateIsRefused)
{
    MessageCapture capture;
    tTovixAlgCoreUwsigpro* ps = init(std::string(kSonar) + "bPelmaronEnabled = true\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psPelmaron, nullptr);
    EXPECT_FALSE(ps->bPelmaronEnabled);
    EXPECT_TRUE(capture.contains("the ping reader is switched off", TOVIX_MESSAGE_ERROR)) << capture.dump();
    EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
}

// The target-detection converter at 16 kHz -> 8 kHz and back around the
// pass-through sonar: a 1 kHz tone leaves the projector at the cascade's
// response twice (scipy) times the sample hold of the up direction,
// cos(pi f / 16000) (closed form), within 0.05 dB.
TEST_F(UwsigproTest, ConverterPairMatchesTheCascadeResponse)
{
    tTovixAlgCoreUwsigpro* ps =
        init(std::string(kSonar) + "bSamplerateconInputOutputTargetDetectEnabled = true\n"
                                   "bSamplerateconDownTarDetectActive = true\nbSamplerateconUpTarDetectActive = true\n"
                                   "iFrameshiftTargetDetect = 32\nfSampleRateTargetDetect = 8000\n",
             1, 1, 1, 1, 64, 16000.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT], nullptr);
    const double f = 1000.0;
    TestRows<float> hyd(1, 64), mic(1, 64), proj(1, 64), lsp(1, 64);
    double dIn = 0.0, dOut = 0.0;
    for (int n = 0; n < 400; ++n)
    {
        for (int k = 0; k < 64; ++k)
            hyd.data[0][size_t(k)] = float(0.5 * std::sin(2.0 * M_PI * f * double(64 * n + k) / 16000.0));
        TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
        if (n >= 100)
            for (int k = 0; k < 64; ++k)
            {
                dIn += double(hyd.data[0][size_t(k)]) * hyd.data[0][size_t(k)];
                dOut += double(proj.data[0][size_t(k)]) * proj.data[0][size_t(k)];
            }
    }
    const double dGainDb = 10.0 * std::log10(dOut / dIn);
    const double dExpected = 2.0 * srcCascadeResponseDb(2, f, 16000.0) + 20.0 * std::log10(std::cos(M_PI * f / 16000.0));
    EXPECT_NEAR(dGainDb, dExpected, 0.05);
    EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
}

// The converters' section count comes from outside: a count no cascade
// needs (the file's 21474836 would ask for gigabytes) is refused with the
// reader's warning and the default three sections are built.
TEST_F(UwsigproTest, AnOversizedSectionCountKeepsTheDefault)
{
    MessageCapture capture;
    tTovixAlgCoreUwsigpro* ps =
        init(std::string(kSonar) + "bSamplerateconInputOutputTargetDetectEnabled = true\n"
                                   "bSamplerateconDownTarDetectActive = true\nbSamplerateconUpTarDetectActive = true\n"
                                   "iFrameshiftTargetDetect = 32\nfSampleRateTargetDetect = 8000\n"
                                   "iNumBiquads = 21474836\n",
             1, 1, 1, 1, 64, 16000.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT], nullptr);
    EXPECT_EQ(ps->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT]->iNumBiquads, 3);
    EXPECT_TRUE(capture.contains("iNumBiquads = 21474836 is out of range (1..64), using 3", TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
}

// A sonar clock of a few hertz (frames of hours) is refused with the
// reader's warning; the sonar keeps the core's rate.
TEST_F(UwsigproTest, ASonarClockOfAFewHertzKeepsTheCoreRate)
{
    writeConfigFile("sonar.ini", "FseBandwidth = 2000\nFseCenterFrequency = 3000\nSigGenSignal0Frequency = 3000\n"
                                 "SigGenSignal0Bandwidth = 2000\nDetNumGuardCellsRange = 20\n");
    MessageCapture capture;
    tTovixAlgCoreUwsigpro* ps = init(std::string(kSonar) + "bTargetDetectEnabled = true\nfSampleRateTargetDetect = 4\n");
    ASSERT_NE(ps, nullptr) << capture.dump();
    ASSERT_NE(ps->psSonar, nullptr);
    EXPECT_EQ(ps->psSonar->fSampleRate, 44100.0f);
    EXPECT_TRUE(capture.contains("fSampleRateTargetDetect = 4 is out of range (1000..1e+07), using 44100",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
}

}  // namespace

namespace
{

// The ping reader at the sonar's rate (pings of 64 samples recorded at
// 2 kHz, delivered at 8 kHz, the core's rate) replaces the hydrophones: with
// no recorded files the sonar hears silence whatever the hydrophones carry.
// Its ping lasts 64 / 2000 s = 0.032 s of output; at 16 samples per sonar
// frame that is 16 frames between pings (closed form).
TEST_F(UwsigproTest, PingReaderSetsThePingIntervalAndFeedsTheSonar)
{
    writeConfigFile("pelmaron.ini", "NumberofHydrophons = 8\nSamplesperHydrophonPing = 64\nCurentSamplerate = 2000\n"
                                    "DesiredSamplerate = 8000\n");
    // A detection window of 14 frames (20 m), shorter than the reader's ping.
    writeConfigFile("sonar.ini", "DetDetectionRange = 20\n");
    tTovixAlgCoreUwsigpro* ps = init(std::string(kSonar) + "bPelmaronEnabled = true\n", 2, 2, 1, 2, 16, 8000.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPelmaron, nullptr);
    TestRows<float> hyd(2, 16, 0.5f), mic(1, 16), proj(2, 16, 9.0f), lsp(2, 16);
    for (int n = 0; n < 8; ++n)
        TovixAlgCoreUwsigproProcess(ps, hyd.ptr(), mic.ptr(), proj.ptr(), lsp.ptr());
    EXPECT_FLOAT_EQ(ps->psSonar->fMinTimeBetweenPings, 0.032f);
    EXPECT_EQ(ps->psSonar->iFramesBetweenPings, 16);
    EXPECT_FLOAT_EQ(ps->psSonar->fPingInterval, 0.032f);
    EXPECT_EQ(ps->psSonar->iProcessCount, 8);
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(proj.data[size_t(j)][size_t(k)], 0.0f);
    EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
}

}  // namespace

namespace
{

// Recorded pings from the Python writer (tone files of 2 hydrophones at
// 60 kHz, two files of 2800 samples, played past their end) through the
// top into the counting sonar at the core's clock (240 kHz, 64 samples):
// every frame the sonar passes on, bit for bit, what a second reader on the
// same files gives in that frame, its first two hydrophones as the reader's
// rows and the third, which the files do not have, silent; the hydrophones'
// own signal never reaches it.
TEST_F(UwsigproTest, RecordedPingsReachTheSonarBitExactly)
{
    writePings(60000, 240000);
    const int F = 64;
    tTovixAlgCoreUwsigpro* ps = init(std::string(kSonar) + "bPelmaronEnabled = true\niFrameshiftTargetDetect = 64\n"
                                                           "fSampleRateTargetDetect = 240000\n",
                                     3, 3, 1, 2, F, 240000.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPelmaron, nullptr);
    tTovixAlgCoreUwsigproPelmaron* psTwin = TovixAlgCoreUwsigproPelmaronInit(psRoot, psRootProfiler, F, 240000.0f);
    ASSERT_NE(psTwin, nullptr);
    const int frames = 2 * 175 + 40;  // a ping lasts 174.25 frames
    EXPECT_GT(playAgainstTwin(ps, psTwin, frames), 0.0);
    EXPECT_EQ(ps->psSonar->iProcessCount, frames);
    EXPECT_EQ(ps->psPelmaron->iPingCount, 3);
    EXPECT_EQ(psTwin->iPingCount, 3);
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(psTwin), 0);
    EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
}

// The reader runs on the sonar's clock, once per sonar frame, whatever the
// core's: each sonar frame holds, bit for bit, the next frame of a reader
// made for that clock on the same files (15 kHz pings played at 60 kHz), so
// no recorded sample is dropped between frames.  Against the core's 64
// samples at 240 kHz: 16 samples at 60 kHz (a sonar frame every core
// frame), 64 samples at 60 kHz (every fourth core frame).
TEST_F(UwsigproTest, RecordedPingsFollowTheSonarClock)
{
    writePings(15000, 60000);
    const int F = 64;
    const struct
    {
        int iSonarFrameshift, iCoreFramesPerSonarFrame;
    } cases[] = {{16, 1}, {64, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.iSonarFrameshift);
        const int Fs = c.iSonarFrameshift;
        tTovixAlgCoreUwsigpro* ps =
            init(std::string(kSonar) + "bPelmaronEnabled = true\niFrameshiftTargetDetect = " + std::to_string(Fs) +
                     "\nfSampleRateTargetDetect = 60000\n",
                 2, 2, 1, 2, F, 240000.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psPelmaron, nullptr);
        tTovixAlgCoreUwsigproPelmaron* psTwin = TovixAlgCoreUwsigproPelmaronInit(psRoot, psRootProfiler, Fs, 60000.0f);
        ASSERT_NE(psTwin, nullptr);
        const int sonarFrames = 12800 / Fs;  // a ping lasts 11200 output samples
        EXPECT_GT(playAgainstTwin(ps, psTwin, sonarFrames * c.iCoreFramesPerSonarFrame), 0.0);
        EXPECT_EQ(ps->psSonar->iProcessCount, sonarFrames);
        EXPECT_EQ(ps->psPelmaron->iPingCount, 2);
        EXPECT_EQ(psTwin->iPingCount, 2);
        EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(psTwin), 0);
        EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
    }
}

}  // namespace
