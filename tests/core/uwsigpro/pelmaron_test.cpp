// The recorded-ping reader on files a Python writer makes: its block
// arithmetic, the modulated output against numpy's model spectrally, the
// same output with and without a job pool (and no file opened on the
// processing thread with one), files played in turn with unplayable ones
// skipped, and a folder without files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/jobs.h"
#include "core/uwsigpro/pelmaron.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

typedef tTovixAlgCoreUwsigproPelmaron tPm;

const int kF = 64;
const float kFs = 240000.0f;

class PelmaronTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        m_pings = m_folder + "pelmaron/";
        ASSERT_EQ(::mkdir(m_pings.c_str(), 0700), 0);
    }
    // Tone files of 2 hydrophones, S samples at 60 kHz (an up-conversion by 4).
    void writeTones(int iFiles, int S)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/pelmaron_tone.py");
        ASSERT_FALSE(script.empty());
        runPythonScript(script, m_folder + "pelmaron_tone.py",
                        "write " + m_pings + " " + std::to_string(iFiles) + " 2 " + std::to_string(S) +
                            " 60000 1000 8000");
    }
    tPm* makeReader(int S)
    {
        writeConfigFile("pelmaron.ini", "NumberofHydrophons = 2\nSamplesperHydrophonPing = " + std::to_string(S) +
                                            "\nCurentSamplerate = 60000\nDesiredSamplerate = 240000\n"
                                            "CentreFrequency = 60000\n");
        tPm* ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, psRootProfiler, kF, kFs);
        EXPECT_NE(ps, nullptr);
        return ps;
    }
    // Hydrophone 0's output over n frames.
    std::vector<float> play(tPm* ps, int n)
    {
        std::vector<float> out;
        for (int i = 0; i < n; ++i)
        {
            TovixAlgCoreUwsigproPelmaronProcess(ps);
            out.insert(out.end(), ps->ppfOutput[0], ps->ppfOutput[0] + kF);
        }
        return out;
    }
    std::string m_pings;
};

}  // namespace

// The defaults: a 64-sample frame takes 7 recorded samples per block (about
// 64.5 output samples), a ping lasts 2693 blocks (the last one the 4
// samples left of 18848).
TEST_F(PelmaronTest, DefaultRatesGiveSevenSamplesPerBlockAnd2693BlocksPerPing)
{
    writeConfigFile("pelmaron.ini", "NumberofHydrophons = 1\n");
    tPm* ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, psRootProfiler, 64, 44100.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iSamplesPerHydrophonePing, 18848);
    EXPECT_FLOAT_EQ(ps->fResampleRatio, 240000.0f / 26041.0f);
    EXPECT_EQ(ps->iInputSamplesPerFrame, 7);
    EXPECT_EQ(ps->iFramesPerPing, 2693);
    EXPECT_EQ(std::string(ps->pcDataDirectory), m_folder + "pelmaron/");
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
}

// Rates the converter cannot take, a down-conversion, or a recording far
// below the output rate (8 Hz: 30000 times, a converter frame of 32 minutes)
// refuse the init with the reason.
TEST_F(PelmaronTest, RatesThatCannotBeUpConvertedRefuseTheInit)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"CurentSamplerate = 480000\n", "cannot be converted to 240000 Hz"},
        {"CurentSamplerate = 300000\n", "cannot be converted to 240000 Hz"},
        {"CurentSamplerate = 100000\n", "cannot be converted to 240000 Hz"},
        {"CurentSamplerate = 8\n", "the recording rate 8 Hz is more than 1024 times below 240000 Hz"},
        // 300 times below: (2 + 2) rows of 300 x 300 x 64 samples per converter.
        {"CurentSamplerate = 800\n", "the recording rate 800 Hz needs converter buffers of more than 16777216 samples"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        writeConfigFile("pelmaron.ini", std::string("NumberofHydrophons = 2\n") + c.text);
        MessageCapture messages;
        tPm* ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, psRootProfiler, 64, 44100.0f);
        EXPECT_EQ(ps, nullptr);
        EXPECT_TRUE(messages.contains(c.message, TOVIX_MESSAGE_ERROR)) << messages.dump();
        TovixAlgCoreUwsigproPelmaronFree(ps);
    }
}

// A complex tone at +1 kHz, recorded at 60 kHz and put out at 240 kHz
// around 60 kHz: the output's spectral peak lies at 61 kHz within one bin
// and its amplitude is numpy's (resample_poly and the same modulation)
// within 0.5 dB.
TEST_F(PelmaronTest, ModulatedOutputMatchesTheNumpyModelSpectrally)
{
    writeTones(1, 24000);
    tPm* ps = makeReader(24000);
    ASSERT_NE(ps, nullptr);
    const std::vector<float> out = play(ps, 1300);
    EXPECT_EQ(ps->iPingCount, 1);
    const std::string path = m_folder + "out.f32";
    writeFileBytes(path, std::string(reinterpret_cast<const char*>(out.data()), out.size() * sizeof(float)));
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/pelmaron_tone.py");
    const std::string result =
        runPythonScript(script, m_folder + "pelmaron_tone.py", "ref " + path + " 60000 240000 60000 1000 8000 4096");
    double dPeak = 0, dAmp = 0, dRefPeak = 0, dRefAmp = 0, dBin = 0;
    ASSERT_EQ(std::sscanf(result.c_str(), "%lf %lf %lf %lf %lf", &dPeak, &dAmp, &dRefPeak, &dRefAmp, &dBin), 5)
        << result;
    std::printf("peak %.1f Hz, amplitude %.1f; numpy %.1f Hz, %.1f (bin %.1f Hz)\n", dPeak, dAmp, dRefPeak, dRefAmp,
                dBin);
    EXPECT_NEAR(dPeak, 61000.0, dBin);
    EXPECT_NEAR(dRefPeak, 61000.0, dBin);
    EXPECT_NEAR(20.0 * std::log10(dAmp / dRefAmp), 0.0, 0.5);
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
}

// A ping of 2800 samples lasts 164 blocks of 17 samples, each 68 output
// samples: 174.25 frames.
const int kFramesPerPing2800 = 175;

// Three files played twice over give the same output with a pool of two
// workers as without one; with the pool no file is opened on the
// processing thread.
TEST_F(PelmaronTest, OutputIsTheSameWithAndWithoutAJobPool)
{
    writeTones(3, 2800);
    std::vector<float> runs[2];
    int aiOpened[2] = {0, 0};
    for (int iPool = 0; iPool < 2; ++iPool)
    {
        std::unique_ptr<TovixJobPool> pool;
        if (iPool == 1)
        {
            pool.reset(createJobPool(2, 16));
            setTovixJobPool(pool.get());
        }
        tPm* ps = makeReader(2800);
        ASSERT_NE(ps, nullptr);
        runs[iPool] = play(ps, 6 * kFramesPerPing2800 + 5);
        EXPECT_EQ(ps->iPingCount, 7);
        aiOpened[iPool] = ps->iOpenedOnProcessingThread;
        EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
        setTovixJobPool(nullptr);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GT(aiOpened[0], 0);
    EXPECT_EQ(aiOpened[1], 0);
}

// A file whose ping is cut short, and files whose header asks for a
// geometry that cannot be played, are skipped with a message; the playable
// files follow each other, after the last the first; the header's reference
// position is kept.
TEST_F(PelmaronTest, UnplayableFilesAreSkippedAndThePlayableOnesCycle)
{
    writeTones(2, 2800);
    writeFileBytes(m_pings + "short.sig",
                   "$SIGNAL_FILE\nArray Size = 2 * 2800\nPelm Reference Lat = 54.5\n$DATA\n" + std::string(40, '\1'));
    writeFileBytes(m_pings + "hostile.sig", "$SIGNAL_FILE\nArray Size = 0 * 0\nSampleRate = 480000\n$DATA\n");
    writeFileBytes(m_pings + "fast.sig", "$SIGNAL_FILE\nSampleRate = 480000\nArray Size = 2 * 2800\n$DATA\n");
    writeFileBytes(m_pings + "huge.sig", "$SIGNAL_FILE\nArray Size = 1024 * 1000000\n$DATA\n");
    tPm* ps = makeReader(2800);
    ASSERT_NE(ps, nullptr);
    MessageCapture messages;
    play(ps, 4 * kFramesPerPing2800 - 10);
    EXPECT_EQ(ps->iNumFiles, 6);
    EXPECT_EQ(ps->iPingCount, 4);  // tone_0, tone_1, tone_0, tone_1 in some listing order
    EXPECT_EQ(ps->dReferenceLat, 54.5);
    EXPECT_GE(messages.count("file skipped.", 3), 3) << messages.dump();
    EXPECT_GE(messages.count("cannot be converted to 240000 Hz; file skipped.", 3), 1) << messages.dump();
    EXPECT_GE(messages.count("exceed 16777216; file skipped.", 3), 1) << messages.dump();
    EXPECT_GE(messages.count("a ping ends before its last sample", 3), 1) << messages.dump();
    // Every playable file came with the geometry of the configuration.
    EXPECT_EQ(ps->iNumHydrophones, 2);
    EXPECT_EQ(ps->iSamplesPerHydrophonePing, 2800);
    EXPECT_EQ(ps->fCurentSamplerate, 60000.0f);
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronReset(ps), 0);
    EXPECT_EQ(ps->iPingCount, 0);
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
}

// A header that asks for other hydrophones, samples per ping or recording
// rate switches the reader to them, saying each change once: the next file
// with the same header says nothing.  From then on the reader plays
// exactly what a reader made with that geometry plays, with and without a
// job pool.
TEST_F(PelmaronTest, AHeaderWithAnotherGeometrySwitchesTheReader)
{
    struct Case
    {
        const char* pcName;
        int H, S, iRate;
        int iChanges;  // change messages of the first file
    } const asCases[] = {
        {"rows and samples", 4, 3000, 60000, 2},
        {"rate", 2, 2800, 48000, 1},
        {"rows, samples and rate", 3, 2000, 80000, 3},
    };
    const char* const apcChanges[] = {"The pelmaron parameter 'NumHydrophon' has been changed.",
                                      "The pelmaron parameter 'SamplesPerHydrophonPing' has been changed.",
                                      "The pelmaron parameter 'SampleRate' has been changed."};
    for (const Case& c : asCases)
    {
        SCOPED_TRACE(c.pcName);
        for (const char* pc : {"tone_0.sig", "tone_1.sig"})
            std::remove((m_pings + pc).c_str());
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/pelmaron_tone.py");
        runPythonScript(script, m_folder + "pelmaron_tone.py",
                        "write " + m_pings + " 2 " + std::to_string(c.H) + " " + std::to_string(c.S) + " " +
                            std::to_string(c.iRate) + " 1000 8000");
        const float fRatio = kFs / float(c.iRate);
        const int n = int(float(kF) / fRatio) + 1;
        const int iFrames = int(1.5 * double(c.S) * fRatio / kF);  // into the second ping
        std::vector<float> runs[3];
        for (int iRun = 0; iRun < 3; ++iRun)
        {
            // Run 0 is made with the files' geometry, runs 1 and 2 with
            // that of makeReader (2 * 2800 at 60 kHz), run 2 with a pool.
            std::unique_ptr<TovixJobPool> pool;
            if (iRun == 2)
            {
                pool.reset(createJobPool(2, 16));
                setTovixJobPool(pool.get());
            }
            tPm* ps = nullptr;
            if (iRun == 0)
            {
                writeConfigFile("pelmaron.ini", "NumberofHydrophons = " + std::to_string(c.H) +
                                                    "\nSamplesperHydrophonPing = " + std::to_string(c.S) +
                                                    "\nCurentSamplerate = " + std::to_string(c.iRate) +
                                                    "\nDesiredSamplerate = 240000\nCentreFrequency = 60000\n");
                ps = TovixAlgCoreUwsigproPelmaronInit(psRoot, psRootProfiler, kF, kFs);
            }
            else
                ps = makeReader(2800);
            ASSERT_NE(ps, nullptr);
            MessageCapture messages;
            for (int i = 0; i < iFrames; ++i)
            {
                TovixAlgCoreUwsigproPelmaronProcess(ps);
                for (int h = 0; h < ps->iNumHydrophones; ++h)
                    runs[iRun].insert(runs[iRun].end(), ps->ppfOutput[h], ps->ppfOutput[h] + kF);
            }
            EXPECT_EQ(ps->iPingCount, 2);
            EXPECT_EQ(ps->iNumHydrophones, c.H);
            EXPECT_EQ(ps->iSamplesPerHydrophonePing, c.S);
            EXPECT_EQ(ps->fCurentSamplerate, float(c.iRate));
            EXPECT_FLOAT_EQ(ps->fResampleRatio, fRatio);
            EXPECT_EQ(ps->iInputSamplesPerFrame, n);
            EXPECT_EQ(ps->iFramesPerPing, (c.S + n - 1) / n);
            int iChanges = 0;
            for (const char* pc : apcChanges)
            {
                EXPECT_LE(messages.count(pc), iRun == 0 ? 0 : 1) << pc;
                iChanges += messages.count(pc);
            }
            EXPECT_EQ(iChanges, iRun == 0 ? 0 : c.iChanges) << messages.dump();
            EXPECT_EQ(messages.count("file skipped."), 0) << messages.dump();
            if (iRun == 2)
            {
                EXPECT_EQ(ps->iOpenedOnProcessingThread, 0);
            }
            EXPECT_EQ(TovixAlgCoreUwsigproPelmaronReset(ps), 0);
            EXPECT_EQ(ps->iNumHydrophones, c.H);
            EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
            setTovixJobPool(nullptr);
        }
        // The first output frame of a switched reader is the first of the
        // new ping: nothing of the configured geometry is left to play.
        ASSERT_EQ(runs[1].size(), runs[0].size());
        EXPECT_TRUE(runs[1] == runs[0]);
        EXPECT_TRUE(runs[2] == runs[0]);
    }
}

// No folder, or a folder without signal files: said, nothing read, silence.
TEST_F(PelmaronTest, WithoutFilesTheReaderSaysSoAndIsSilent)
{
    tPm* ps = makeReader(2800);
    ASSERT_NE(ps, nullptr);
    MessageCapture messages;
    const std::vector<float> out = play(ps, 8000);  // the scan is tried again about once a second (3750 frames)
    EXPECT_TRUE(messages.contains("Couldn't find pelmaron files in the directory.", 3)) << messages.dump();
    EXPECT_EQ(messages.count("Couldn't find pelmaron files in the directory."), 1);
    for (float f : out)
        ASSERT_EQ(f, 0.0f);
    ::rmdir(m_pings.c_str());
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronReset(ps), 0);
    play(ps, 2);
    EXPECT_TRUE(messages.contains("Not existing file directory for the pelmaron module.", 3));
    EXPECT_EQ(TovixAlgCoreUwsigproPelmaronFree(ps), 0);
}
