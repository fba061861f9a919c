#include "core/common/wavreader.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/runtime/jobs.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace
{

// Sample formats of the fixtures.
enum Format
{
    kPcm16,
    kPcm24,
    kPcm32,
    kFloat32
};

// Integer content of the fixtures: sample k of channel c, within the range
// of every format (so each format stores it exactly).  The product is taken
// in 64 bits: the longest fixtures have far more than 2^31 / 7919 frames.
int content(int k, int c)
{
    return static_cast<int>((int64_t(k) * 7919 + int64_t(c) * 104729) % 60001) - 30000;
}

// The float a reader must deliver for that content: s / 2^(bits - 1) for
// integer samples (s scaled up to the format's width), the value itself for
// floats.
float expectedValue(int k, int c, Format format)
{
    const double s = content(k, c);
    switch (format)
    {
    case kPcm16:
        return static_cast<float>(s / 32768.0);
    case kPcm24:
        return static_cast<float>(s * 256.0 / 8388608.0);
    case kPcm32:
        return static_cast<float>(s * 65536.0 / 2147483648.0);
    case kFloat32:
        return static_cast<float>(s / 32768.0);
    }
    return 0.0f;
}

std::string le16(int v)
{
    std::string b(2, '\0');
    b[0] = char(v & 0xff);
    b[1] = char((v >> 8) & 0xff);
    return b;
}

// Writes a RIFF/WAVE file of `frames` frames in the format.
void writeWav(const std::string& path, int frames, int channels, int rate, Format format)
{
    const int bytes = format == kPcm16 ? 2 : format == kPcm24 ? 3 : 4;
    std::string data;
    data.reserve(size_t(frames) * channels * bytes);
    for (int k = 0; k < frames; ++k)
        for (int c = 0; c < channels; ++c)
        {
            const int s = content(k, c);
            if (format == kPcm16)
                data += le16(s);
            else if (format == kPcm24)
            {
                const int v = s * 256;
                data += char(v & 0xff);
                data += char((v >> 8) & 0xff);
                data += char((v >> 16) & 0xff);
            }
            else if (format == kPcm32)
                data += littleEndian32(uint32_t(s * 65536));
            else
            {
                const float f = float(s / 32768.0);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                data += littleEndian32(u);
            }
        }
    std::string fmt = le16(format == kFloat32 ? 3 : 1) + le16(channels) + littleEndian32(uint32_t(rate)) +
                      littleEndian32(uint32_t(rate * channels * bytes)) + le16(channels * bytes) + le16(bytes * 8);
    std::string file = "RIFF" + littleEndian32(uint32_t(4 + 8 + fmt.size() + 8 + data.size())) + "WAVE" + "fmt " +
                       littleEndian32(uint32_t(fmt.size())) + fmt + "data" + littleEndian32(uint32_t(data.size())) +
                       data;
    writeFileBytes(path, file);
}

std::string tempName(const std::string& stem)
{
    static int s_iCall = 0;
    return ::testing::TempDir() + "tovix_wavreader_" + std::to_string(getpid()) + "_" + std::to_string(s_iCall++) +
           "_" + stem;
}

struct StateLog
{
    std::vector<std::pair<long, int>> states;  // (frame, state)
    long frame = 0;
    static void callback(void* pv, int iState)
    {
        auto* p = static_cast<StateLog*>(pv);
        p->states.emplace_back(p->frame, iState);
    }
};

class WavreaderTest : public FilterTest
{
protected:
    void TearDown() override
    {
        for (const auto& f : m_files)
            std::remove(f.c_str());
        FilterTest::TearDown();
    }
    std::string fixture(const std::string& stem, int frames, int channels, int rate, Format format)
    {
        const std::string name = tempName(stem);
        writeWav(name, frames, channels, rate, format);
        m_files.push_back(name);
        return name;
    }
    tTovixAlgCoreCommonWavreader* reader(int iFrameshift, float fs, int channels)
    {
        return TovixAlgCoreCommonWavreaderInit(psRoot, psRootProfiler, nullptr, "", "", "", iFrameshift, fs,
                                               channels);
    }
    // Plays n frames and returns channel c's samples.
    std::vector<float> play(tTovixAlgCoreCommonWavreader* ps, long frames, int c = 0, StateLog* log = nullptr)
    {
        Frames out(ps->iNumChannels, ps->iFrameshift);
        std::vector<float> got;
        got.reserve(size_t(frames) * ps->iFrameshift);
        for (long f = 0; f < frames; ++f)
        {
            if (log != nullptr)
                log->frame = f;
            TovixAlgCoreCommonWavreaderProcess(ps, out.ptr());
            got.insert(got.end(), out.data[size_t(c)].begin(), out.data[size_t(c)].end());
        }
        return got;
    }
    std::vector<std::string> m_files;
};

// Loads and plays every sample format bit-exactly: a buffered file of 1,000
// frames plays 960 samples (whole 64-sample frames), then starts again.
TEST_F(WavreaderTest, EveryFormatPlaysBitExactlyAndLoopsOverWholeFrames)
{
    const Format formats[] = {kPcm16, kPcm24, kPcm32, kFloat32};
    for (Format format : formats)
    {
        const std::string name = fixture("fmt.wav", 1000, 1, 44100, format);
        tTovixAlgCoreCommonWavreader* ps = reader(64, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
        EXPECT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
        EXPECT_EQ(ps->psWaveAbstraction[0].bLoaded, 1);
        EXPECT_EQ(ps->psWaveAbstraction[0].bSequential, 0);
        EXPECT_EQ(TovixAlgCoreCommonWavreaderGetChannelLength(ps, 0), 960);
        const std::vector<float> got = play(ps, 30);  // 1,920 samples: two passes
        for (int k = 0; k < 1920; ++k)
            ASSERT_EQ(got[size_t(k)], expectedValue(k % 960, 0, format)) << "format " << format << " sample " << k;
        EXPECT_EQ(TovixAlgCoreCommonWavreaderFree(ps), 0);
    }
}

// A stereo file plays its first channel; gains multiply (global x channel).
TEST_F(WavreaderTest, StereoFilePlaysItsFirstChannelWithBothGains)
{
    const std::string name = fixture("stereo.wav", 640, 2, 44100, kPcm16);
    tTovixAlgCoreCommonWavreader* ps = reader(64, 44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 1, name.c_str());
    ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    ps->psWaveAbstraction[1].fGain = 0.5f;
    EXPECT_NEAR(TovixAlgCoreCommonWavreaderSetGlobalGainDb(ps, 20.0f), 10.0f, 1e-5f);
    EXPECT_NEAR(TovixAlgCoreCommonWavreaderGetChannelGainDb(ps, 1), -6.0206f, 1e-4f);
    ps->fGlobalGain = 4.0f;  // exact in float
    const std::vector<float> c0 = play(ps, 1, 0);
    for (float v : c0)
        ASSERT_EQ(v, 0.0f);  // no file: zeros
    ASSERT_EQ(TovixAlgCoreCommonWavreaderReset(ps), 0);
    const std::vector<float> c1 = play(ps, 10, 1);
    for (int k = 0; k < 640; ++k)
        ASSERT_EQ(c1[size_t(k)], 2.0f * expectedValue(k, 0, kPcm16)) << k;
    TovixAlgCoreCommonWavreaderFree(ps);
}

// A file of exactly 262,144 frames is buffered, one frame more streamed.
TEST_F(WavreaderTest, FilesLongerThanTwoBlocksAreStreamed)
{
    const int lengths[] = {262144, 262145};
    for (int n : lengths)
    {
        const std::string name = fixture("edge.wav", n, 1, 44100, kPcm16);
        tTovixAlgCoreCommonWavreader* ps = reader(64, 44100.0f, 1);
        TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
        ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
        EXPECT_EQ(ps->psWaveAbstraction[0].bSequential, n > 262144 ? 1 : 0) << n;
        TovixAlgCoreCommonWavreaderFree(ps);
    }
}

// A 300,000-frame file streams through the ring identically to the file,
// across many refills and the wrap at its end, with refills run inline (no
// pool) and by a pool; also for a frame shift that does not divide the ring
// half of 65,536 (the ring half is then a whole number of frames).
TEST_F(WavreaderTest, StreamedFilePlaysExactlyAcrossRefillsWithAndWithoutPool)
{
    const int n = 300000;
    const std::string name = fixture("long.wav", n, 1, 44100, kPcm16);
    const int frameshifts[] = {64, 48, 100};
    for (int usePool = 0; usePool < 2; ++usePool)
        for (int R : frameshifts)
        {
            std::unique_ptr<TovixJobPool> pool;
            if (usePool)
            {
                pool.reset(createJobPool(2, 16));
                setTovixJobPool(pool.get());
            }
            tTovixAlgCoreCommonWavreader* ps = reader(R, 44100.0f, 1);
            TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
            ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
            ASSERT_EQ(ps->psWaveAbstraction[0].bSequential, 1);
            EXPECT_EQ(ps->iRingHalf % R, 0);
            EXPECT_LE(ps->iRingHalf, 65536);
            MessageCapture messages;
            Frames out(1, R);
            const long frames = (2L * n) / R + 7;
            long bad = -1;
            for (long f = 0; f < frames && bad < 0; ++f)
            {
                // Each refill must be done before its half is played: with a
                // pool, wait for the job as a real deadline would allow.
                if (usePool)
                    TovixAlgCoreJobmanWait(ps->psWaveAbstraction[0].sJob);
                TovixAlgCoreCommonWavreaderProcess(ps, out.ptr());
                for (int k = 0; k < R; ++k)
                    if (out.data[0][size_t(k)] != expectedValue(int((f * R + k) % n), 0, kPcm16))
                    {
                        bad = f * R + k;
                        break;
                    }
            }
            EXPECT_EQ(bad, -1) << "R " << R << " pool " << usePool;
            EXPECT_FALSE(messages.contains("too slow")) << messages.dump();
            TovixAlgCoreCommonWavreaderFree(ps);
            setTovixJobPool(nullptr);
        }
}

// A loop section of 10,000 samples repeats exactly, in a streamed and in a
// buffered channel (the buffered read position follows the play position).
TEST_F(WavreaderTest, LoopSectionRepeatsExactlyStreamedAndBuffered)
{
    const int fs = 10000;  // 1 s = 10,000 samples
    const std::string longName = fixture("loop_long.wav", 300000, 1, fs, kPcm16);
    const std::string shortName = fixture("loop_short.wav", 50000, 1, fs, kPcm16);
    const std::string names[] = {longName, shortName};
    for (const std::string& name : names)
    {
        tTovixAlgCoreCommonWavreader* ps = reader(64, float(fs), 1);
        TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
        ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
        TovixAlgCoreCommonWavreaderSetLoopPositions(ps, 1.5f, 2.5f);  // samples 15,000 .. 25,000
        EXPECT_EQ(ps->iLoopStart, 15000);
        EXPECT_EQ(ps->iLoopStop, 25000);
        EXPECT_EQ(ps->psWaveAbstraction[0].bLoopSection, 1);
        ASSERT_EQ(TovixAlgCoreCommonWavreaderReset(ps), 0);
        float fStart = 0, fStop = 0;
        TovixAlgCoreCommonWavreaderGetLoopPositions(ps, &fStart, &fStop);
        EXPECT_FLOAT_EQ(fStart, 1.5f);
        EXPECT_FLOAT_EQ(fStop, 2.5f);
        const long frames = 140000 / 64;  // more than two ring halves, 14 passes
        const std::vector<float> got = play(ps, frames);
        long bad = -1;
        for (size_t k = 0; k < got.size(); ++k)
            if (got[k] != expectedValue(15000 + int(k % 10000), 0, kPcm16))
            {
                bad = long(k);
                break;
            }
        EXPECT_EQ(bad, -1) << name;
        // Stop <= start clears the section.
        TovixAlgCoreCommonWavreaderSetLoopPositions(ps, 2.0f, 1.0f);
        EXPECT_EQ(ps->psWaveAbstraction[0].bLoopSection, 0);
        EXPECT_EQ(ps->iLoopStop, 0);
        TovixAlgCoreCommonWavreaderFree(ps);
    }
}

// A buffered channel played from positions around its section end (or the
// file end without a section): a frame that ends exactly at the end, one
// that crosses it by a sample, starts before the section, past its end, and
// a frame length that does not divide the section.  The output is the file
// read on from the position and continued at the section start whenever it
// reaches the end (a position past the end is taken back by whole sections),
// scaled by the gain: one product per sample, so exactly equal.
TEST_F(WavreaderTest, BufferedFramesAroundTheSectionEndPlayTheWrappedFile)
{
    const int fs = 8192;  // positions k / 8192 s are exact in float
    const std::string name = fixture("wrap.wav", 5000, 1, fs, kPcm16);
    struct Case
    {
        int R;
        bool bSection;   // section [1024, 2048); else the whole file
        int iPosition;   // sample the playback is set to
    };
    const Case kCases[] = {
        {64, true, 2048 - 64}, {64, true, 2048 - 63}, {64, true, 2047}, {64, true, 1000},
        {64, true, 3000},      {37, true, 1024},      {37, true, 2040}, {64, false, 4992 - 64},
        {64, false, 4990},     {37, false, 4990 - 37}, {37, false, 0},
    };
    for (const Case& c : kCases)
    {
        tTovixAlgCoreCommonWavreader* ps = reader(c.R, float(fs), 1);
        TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
        ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
        ASSERT_EQ(ps->psWaveAbstraction[0].bSequential, 0);
        const int iLength = 5000 / c.R * c.R;
        ASSERT_EQ(TovixAlgCoreCommonWavreaderGetChannelLength(ps, 0), iLength);
        if (c.bSection)
            TovixAlgCoreCommonWavreaderSetLoopPositions(ps, 1024.0f / fs, 2048.0f / fs);
        ASSERT_EQ(TovixAlgCoreCommonWavreaderGotoFilePosition(ps, float(c.iPosition) / fs), 0);
        ps->psWaveAbstraction[0].fGain = 0.3f;
        const int iStart = c.bSection ? 1024 : 0;
        const int iEnd = c.bSection ? 2048 : iLength;
        const std::vector<float> got = play(ps, 3 * 1024 / c.R + 2);
        long bad = -1;
        for (size_t k = 0; k < got.size() && bad < 0; ++k)
        {
            const long s = c.iPosition + long(k);
            const long p = s < iEnd ? s : iStart + (s - iStart) % (iEnd - iStart);
            if (got[k] != 0.3f * expectedValue(int(p), 0, kPcm16))
                bad = long(k);
        }
        EXPECT_EQ(bad, -1) << "R " << c.R << " section " << c.bSection << " from " << c.iPosition;
        TovixAlgCoreCommonWavreaderFree(ps);
    }
}

// Fade-in of L frames: factors 0, 1/L, ..., (L-1)/L, states 0 and 1 in the
// first and last of them.  Fade-out of L frames: 1, (L-1)/L, ..., 2/L and a
// silent L-th frame (channels off), states 2 and 3.  A DC file makes each
// frame's gain visible.
TEST_F(WavreaderTest, FadeFactorsAndStatesAreExact)
{
    const std::string name = tempName("dc.wav");
    m_files.push_back(name);
    {
        std::string data;
        for (int k = 0; k < 6400; ++k)
            data += le16(16384);  // 0.5
        const std::string fmt = le16(1) + le16(1) + littleEndian32(8000) + littleEndian32(16000) + le16(2) + le16(16);
        writeFileBytes(name, "RIFF" + littleEndian32(uint32_t(4 + 8 + 16 + 8 + data.size())) + "WAVEfmt " +
                                 littleEndian32(16) + fmt + "data" + littleEndian32(uint32_t(data.size())) + data);
    }
    const int L = 4;
    tTovixAlgCoreCommonWavreader* ps = reader(32, 8000.0f, 1);
    StateLog log;
    TovixAlgCoreCommonWavreaderSetCallback(ps, &StateLog::callback, &log);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
    ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    ASSERT_EQ(log.states.size(), 1u);
    EXPECT_EQ(log.states[0].second, TOVIX_WAVREADER_FILE_LOADED);
    log.states.clear();
    ps->bSignalsFadeIn = 1;
    ps->iFadeInFrames = L;
    ps->iFadeOutFrames = L;
    TovixAlgCoreCommonWavreaderReset(ps);
    std::vector<float> got = play(ps, 6, 0, &log);
    const float in[6] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(got[size_t(f * 32 + k)], 0.5f * in[f]) << f;
    ASSERT_EQ(log.states.size(), 2u);
    EXPECT_EQ(log.states[0], std::make_pair(0L, int(TOVIX_WAVREADER_FADE_IN_STARTED)));
    EXPECT_EQ(log.states[1], std::make_pair(3L, int(TOVIX_WAVREADER_FADE_IN_ENDED)));
    log.states.clear();
    TovixAlgCoreCommonWavreaderStartFadeOut(ps);
    got = play(ps, 5, 0, &log);
    const float out[5] = {1.0f, 0.75f, 0.5f, 0.0f, 0.0f};
    for (int f = 0; f < 5; ++f)
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(got[size_t(f * 32 + k)], 0.5f * out[f]) << f;
    ASSERT_EQ(log.states.size(), 2u);
    EXPECT_EQ(log.states[0], std::make_pair(0L, int(TOVIX_WAVREADER_FADE_OUT_STARTED)));
    EXPECT_EQ(log.states[1], std::make_pair(3L, int(TOVIX_WAVREADER_PLAYBACK_STOPPED)));
    EXPECT_EQ(ps->psWaveAbstraction[0].bActive, 0);
    // Start switches the channels on again and re-arms the fade-in.
    log.states.clear();
    TovixAlgCoreCommonWavreaderStart(ps);
    EXPECT_EQ(ps->iFadeInCounter, L);
    EXPECT_EQ(ps->psWaveAbstraction[0].bActive, 1);
    TovixAlgCoreCommonWavreaderStop(ps);
    EXPECT_EQ(ps->psWaveAbstraction[0].bActive, 0);
    ASSERT_EQ(log.states.size(), 2u);
    EXPECT_EQ(log.states[0].second, TOVIX_WAVREADER_START_CALLED);
    EXPECT_EQ(log.states[1].second, TOVIX_WAVREADER_STOP_CALLED);
    TovixAlgCoreCommonWavreaderFree(ps);
}

// Without loop the channel plays once and switches off; the highest channel
// reports the end.
TEST_F(WavreaderTest, WithoutLoopTheChannelEndsAndReports)
{
    const std::string name = fixture("once.wav", 128, 1, 8000, kPcm16);
    tTovixAlgCoreCommonWavreader* ps = reader(32, 8000.0f, 1);
    StateLog log;
    TovixAlgCoreCommonWavreaderSetCallback(ps, &StateLog::callback, &log);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
    ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    log.states.clear();
    ps->bSignalsLoop = 0;
    const std::vector<float> got = play(ps, 8, 0, &log);
    for (int k = 0; k < 128; ++k)
        ASSERT_EQ(got[size_t(k)], expectedValue(k, 0, kPcm16));
    for (size_t k = 128; k < got.size(); ++k)
        ASSERT_EQ(got[k], 0.0f);
    ASSERT_EQ(log.states.size(), 1u);
    EXPECT_EQ(log.states[0], std::make_pair(4L, int(TOVIX_WAVREADER_PLAYBACK_STOPPED)));
    TovixAlgCoreCommonWavreaderFree(ps);
}

// Bad files: a missing name is silent; a file that is not WAV, a cut header
// and an empty file give the message and state 6 and leave the channel
// silent; a data chunk that claims more than the file holds plays the
// frames that are there (the WAV reader names the shortfall).  No crash.
TEST_F(WavreaderTest, MissingAndMalformedFilesAreHandled)
{
    const std::string good = fixture("good.wav", 4096, 1, 8000, kPcm16);
    const std::string bytes = readFileBytes(good);
    struct Case
    {
        const char* label;
        std::string content;
        bool missing;
        bool failed;          // message and state 6
        int playable;         // samples loaded
        const char* warning;  // expected message fragment, or ""
    } cases[] = {
        {"missing", "", true, false, 0, ""},
        {"not wav", "this is a text file, not a wave file at all ........................", false, true, 0,
         "is not a WAV file"},
        {"header cut", bytes.substr(0, 30), false, true, 0, "too short for a header"},
        {"empty", std::string(), false, true, 0, ""},
        {"data cut", bytes.substr(0, 44 + 1000), false, false, 448, "only these are read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string name = tempName("bad.wav");
        if (!c.missing)
        {
            writeFileBytes(name, c.content);
            m_files.push_back(name);
        }
        tTovixAlgCoreCommonWavreader* ps = reader(64, 8000.0f, 1);
        StateLog log;
        TovixAlgCoreCommonWavreaderSetCallback(ps, &StateLog::callback, &log);
        MessageCapture messages;
        TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
        EXPECT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
        EXPECT_EQ(ps->psWaveAbstraction[0].bLoaded, c.playable > 0 ? 1 : 0);
        EXPECT_EQ(TovixAlgCoreCommonWavreaderGetChannelLength(ps, 0), c.playable);
        EXPECT_EQ(messages.contains("Wavreader: Could not load wave file.", 3), c.failed) << messages.dump();
        if (c.warning[0] != '\0')
        {
            EXPECT_TRUE(messages.contains(c.warning)) << messages.dump();
        }
        if (c.missing)
        {
            EXPECT_TRUE(messages.entries().empty() || !messages.contains("Wavreader")) << messages.dump();
        }
        EXPECT_EQ(!log.states.empty() && log.states.back().second == TOVIX_WAVREADER_FILE_FAILED, c.failed);
        TovixAlgCoreCommonWavreaderReset(ps);
        const std::vector<float> got = play(ps, 8);
        for (size_t k = 0; k < got.size(); ++k)
            if (got[k] != (c.playable > 0 ? expectedValue(int(k) % c.playable, 0, kPcm16) : 0.0f))
            {
                ADD_FAILURE() << "sample " << k;
                break;
            }
        TovixAlgCoreCommonWavreaderFree(ps);
    }
}

// With the rate control on, a 48 kHz file in a 44.1 kHz system stops the
// load (result 1, the rate stored, later channels untouched) and keeps the
// reader silent; the next load with the check skipped plays it.
TEST_F(WavreaderTest, RateMismatchHoldsTheReaderUntilTheNextLoad)
{
    const std::string at48 = fixture("r48.wav", 640, 1, 48000, kPcm16);
    const std::string at44 = fixture("r44.wav", 640, 1, 44100, kPcm16);
    tTovixAlgCoreCommonWavreader* ps = reader(64, 44100.0f, 2);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 1, at44.c_str());
    ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    ps->bSamplerateControlActive = 1;
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, at48.c_str());
    TovixAlgCoreCommonWavreaderSetFileName(ps, 1, at44.c_str());
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 1);
    EXPECT_TRUE(messages.contains("Samplerate of the loaded file differs to the system samplerate.", 2));
    EXPECT_EQ(ps->psWaveAbstraction[0].bRateMismatch, 1);
    EXPECT_EQ(ps->psWaveAbstraction[0].fFileSampleRate, 48000.0f);
    EXPECT_EQ(ps->psWaveAbstraction[0].iFileLength, 640);
    EXPECT_EQ(ps->psWaveAbstraction[0].iFileBytesPerSample, 2);
    EXPECT_EQ(ps->psWaveAbstraction[1].bFileChanged, 1);
    for (int c = 0; c < 2; ++c)
        for (float v : play(ps, 2, c))
            ASSERT_EQ(v, 0.0f);
    ps->psWaveAbstraction[0].bSkipRateCheck = 1;
    ps->psWaveAbstraction[0].bFileChanged = 1;
    EXPECT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    EXPECT_EQ(ps->bLoading, 0);
    EXPECT_EQ(ps->psWaveAbstraction[0].bLoaded, 1);
    EXPECT_EQ(ps->psWaveAbstraction[1].bLoaded, 1);
    TovixAlgCoreCommonWavreaderReset(ps);
    const std::vector<float> got = play(ps, 2, 0);
    for (int k = 0; k < 128; ++k)
        ASSERT_EQ(got[size_t(k)], expectedValue(k, 0, kPcm16));
    TovixAlgCoreCommonWavreaderFree(ps);
}

// Configuration: relative names under the common path, absolute names as
// they are, per-channel switches and gains in dB, the loop section applied
// after the loads, the fade-out time in seconds.
TEST_F(WavreaderTest, ConfigurationKeysAreRead)
{
    const std::string a = fixture("cfg_a.wav", 20000, 1, 10000, kPcm16);
    const std::string b = fixture("cfg_b.wav", 20000, 1, 10000, kPcm16);
    const std::string dir = a.substr(0, a.rfind('/'));
    const std::string relA = a.substr(a.rfind('/') + 1);
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "GenWavreaderActive = 0\n"
        "GenWavreaderCommonPath = \"" + dir + "\"\n"
        "GenWavreaderFileName0 = \"" + relA + "\"\n"
        "GenWavreaderFileName1 = \"" + b + "\"\n"
        "GenWavreaderActive1 = 0\n"
        "GenWavreaderGaindB0 = -6.0\n"
        "GenWavreaderGlobalGaindB = 20\n"
        "GenWavreaderLoopStartAtSecond = 0.5\n"
        "GenWavreaderLoopStopAtSecond = 1.5\n"
        "GenWavreaderSignalsLoop = 0\n"
        "GenWavreaderSignalsFadeIn = 1\n"
        "GenWavreaderSignalsFadeOutTimeInSec = 2\n");
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonWavreader* ps =
        TovixAlgCoreCommonWavreaderInit(psRoot, psRootProfiler, psConfig, "", "test", "Gen", 100, 10000.0f, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(std::string(TovixAlgCoreCommonWavreaderGetFileName(ps, 0)), a);
    EXPECT_EQ(std::string(TovixAlgCoreCommonWavreaderGetFileName(ps, 1)), b);
    EXPECT_EQ(ps->psWaveAbstraction[0].bLoaded, 1);
    EXPECT_EQ(ps->psWaveAbstraction[1].bLoaded, 1);
    EXPECT_EQ(ps->psWaveAbstraction[0].bActive, 1);
    EXPECT_EQ(ps->psWaveAbstraction[1].bActive, 0);
    EXPECT_NEAR(ps->psWaveAbstraction[0].fGain, 0.501187f, 1e-5f);
    EXPECT_NEAR(ps->fGlobalGain, 10.0f, 1e-4f);
    EXPECT_EQ(ps->iLoopStart, 5000);
    EXPECT_EQ(ps->iLoopStop, 15000);
    EXPECT_EQ(ps->psWaveAbstraction[0].bLoopSection, 1);
    EXPECT_EQ(ps->bSignalsLoop, 0);
    EXPECT_EQ(ps->bSignalsFadeIn, 1);
    EXPECT_EQ(ps->iFadeOutFrames, 200);
    EXPECT_EQ(ps->iFadeInFrames, 500);  // default 5 s
    TovixAlgCoreCommonWavreaderFree(ps);
    TovixAlgCoreConfigFree(psConfig);
}

// A file name is read as the file gives it and joined with the common path
// when it is relative: a joined path longer than a name can hold is cut with
// the warning that shows it whole; an empty name stays empty, an absolute
// one stays as it is, and a channel without a key keeps its name.
TEST_F(WavreaderTest, FileNamesAreJoinedWithTheCommonPathAndCutToTheirRoom)
{
    const std::string common = "/" + std::string(200, 'd') + "/";
    const std::string name = std::string(80, 'n') + ".wav";
    tTovixAlgCoreConfig* psConfig = loadConfigText("GenWavreaderCommonPath = \"" + common + "\"\n"
                                                   "GenWavreaderFileName0 = \"" + name + "\"\n"
                                                   "GenWavreaderFileName1 = \"\"\n"
                                                   "GenWavreaderFileName2 = \"/abs/c.wav\"\n");
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonWavreader* ps =
        TovixAlgCoreCommonWavreaderInit(psRoot, psRootProfiler, nullptr, "", "test", "Gen", 100, 10000.0f, 4);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 3, "/kept/d.wav");
    MessageCapture capture;
    TovixAlgCoreCommonWavreaderReadConfig(ps, psConfig, "Gen");
    const std::string full = common + name;
    ASSERT_GT(full.size(), size_t(TOVIX_WAVREADER_NAME_SIZE - 1));
    EXPECT_EQ(std::string(TovixAlgCoreCommonWavreaderGetFileName(ps, 0)), full.substr(0, TOVIX_WAVREADER_NAME_SIZE - 1));
    EXPECT_EQ(std::string(TovixAlgCoreCommonWavreaderGetFileName(ps, 1)), "");
    EXPECT_EQ(std::string(TovixAlgCoreCommonWavreaderGetFileName(ps, 2)), "/abs/c.wav");
    EXPECT_EQ(std::string(TovixAlgCoreCommonWavreaderGetFileName(ps, 3)), "/kept/d.wav");
    EXPECT_EQ(capture.count("Wavreader: file name " + full.substr(0, 60), TOVIX_MESSAGE_WARNING), 1)
        << capture.dump();
    TovixAlgCoreCommonWavreaderFree(ps);
    TovixAlgCoreConfigFree(psConfig);
}

// A refill that has not finished when its half is due: the error message
// (once, through the rate limit), silence for that half, nothing else
// started, no crash.  The
// refill is held back through the test seam.
TEST_F(WavreaderTest, SlowRefillIsReported)
{
    const std::string name = fixture("slow.wav", 300000, 1, 44100, kPcm16);
    struct Gate
    {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        std::atomic<int> calls{0};
        static void hook(void* pv, int)
        {
            auto* g = static_cast<Gate*>(pv);
            g->calls++;
            std::unique_lock<std::mutex> lock(g->m);
            g->cv.wait(lock, [g] { return g->open; });
        }
    } gate;
    tTovixAlgCoreCommonWavreader* ps = reader(64, 44100.0f, 1);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
    ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    std::unique_ptr<TovixJobPool> pool(createJobPool(1, 8));
    setTovixJobPool(pool.get());
    ps->pvRefillHookData = &gate;
    ps->pfRefillHook = &Gate::hook;
    MessageCapture messages;
    const std::vector<float> got = play(ps, 1025);  // past the half boundary at 1,024 frames
    EXPECT_EQ(messages.count("Wavreader: File access seems to be too slow!", 3), 1) << messages.dump();
    // The half still being filled is played as silence, never half-written.
    EXPECT_EQ(got[1023 * 64], expectedValue(1023 * 64, 0, kPcm16));
    for (int k = 1024 * 64; k < 1025 * 64; ++k)
        ASSERT_EQ(got[size_t(k)], 0.0f) << k;
    // The held refill is the only one started.
    while (gate.calls.load() < 1)
        std::this_thread::yield();
    EXPECT_EQ(gate.calls.load(), 1);
    {
        std::lock_guard<std::mutex> lock(gate.m);
        gate.open = true;
    }
    gate.cv.notify_all();
    TovixAlgCoreCommonWavreaderFree(ps);  // waits for the refill
    setTovixJobPool(nullptr);
}

// After a refill that came too late, each further refill still fills the
// ring half that playback treats as busy (and plays as silence until the
// refill is done), never the half being played.
TEST_F(WavreaderTest, RefillAfterALateOneFillsTheHalfHeldBusy)
{
    const std::string name = fixture("late.wav", 300000, 1, 44100, kPcm16);
    struct Gate
    {
        tTovixAlgCoreCommonWavreader* ps = nullptr;
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        std::vector<std::pair<int, int>> halves;  // (half filled, half held busy) per refill
        static void hook(void* pv, int iChannel)
        {
            auto* g = static_cast<Gate*>(pv);
            std::unique_lock<std::mutex> lock(g->m);
            const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &g->ps->psWaveAbstraction[iChannel];
            g->halves.emplace_back(psCh->iFillOffset, psCh->iRefillHalf);
            g->cv.wait(lock, [g] { return g->open; });
        }
    } gate;
    tTovixAlgCoreCommonWavreader* ps = reader(64, 44100.0f, 1);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, name.c_str());
    ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    ASSERT_EQ(ps->psWaveAbstraction[0].iBufferSize, 2 * 1024 * 64);
    std::unique_ptr<TovixJobPool> pool(createJobPool(1, 8));
    setTovixJobPool(pool.get());
    gate.ps = ps;
    ps->pvRefillHookData = &gate;
    ps->pfRefillHook = &Gate::hook;
    MessageCapture messages;
    play(ps, 1025);  // the first refill is held past its half's turn
    EXPECT_EQ(messages.count("Wavreader: File access seems to be too slow!", 3), 1) << messages.dump();
    {
        std::lock_guard<std::mutex> lock(gate.m);
        gate.open = true;
    }
    gate.cv.notify_all();
    // Three more half turns of the ring, each refill finished before the
    // next is due.
    for (int turn = 0; turn < 3; ++turn)
    {
        TovixAlgCoreJobmanWait(ps->psWaveAbstraction[0].sJob);
        play(ps, 1024);
    }
    TovixAlgCoreJobmanWait(ps->psWaveAbstraction[0].sJob);
    {
        std::lock_guard<std::mutex> lock(gate.m);
        ASSERT_GE(gate.halves.size(), 3u);
        for (size_t i = 0; i < gate.halves.size(); ++i)
            EXPECT_EQ(gate.halves[i].first, gate.halves[i].second) << "refill " << i;
    }
    TovixAlgCoreCommonWavreaderFree(ps);
    setTovixJobPool(nullptr);
}

// Load, rewind and position changes on one thread while another processes
// and a pool refills: every frame is either silent (held) or a run of the
// file's samples; nothing is read from a freed ring (run under the address
// and thread sanitizers).
TEST_F(WavreaderTest, LoadRewindAndProcessExcludeEachOther)
{
    const std::string longName = fixture("conc_long.wav", 300000, 1, 44100, kPcm16);
    const std::string shortName = fixture("conc_short.wav", 5000, 1, 44100, kPcm16);
    std::unique_ptr<TovixJobPool> pool(createJobPool(2, 16));
    setTovixJobPool(pool.get());
    tTovixAlgCoreCommonWavreader* ps = reader(64, 44100.0f, 1);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, longName.c_str());
    ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    std::atomic<bool> stop{false};
    std::atomic<long> frames{0};
    std::atomic<bool> bad{false};
    std::thread processing([&] {
        Frames out(1, 64);
        while (!stop.load())
        {
            TovixAlgCoreCommonWavreaderProcess(ps, out.ptr());
            for (float v : out.data[0])
                if (!(v >= -1.0f && v < 1.0f))
                    bad = true;
            frames++;
        }
    });
    for (int round = 0; round < 20; ++round)
    {
        const long until = frames.load() + 50;
        while (frames.load() < until)
            std::this_thread::yield();
        TovixAlgCoreCommonWavreaderSetFileName(ps, 0, (round % 2 ? longName : shortName).c_str());
        EXPECT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
        TovixAlgCoreCommonWavreaderReset(ps);
        TovixAlgCoreCommonWavreaderGotoFilePosition(ps, 0.05f);
    }
    stop = true;
    processing.join();
    EXPECT_FALSE(bad.load());
    TovixAlgCoreCommonWavreaderFree(ps);
    setTovixJobPool(nullptr);
}

}  // namespace

// While a load holds the reader no frame runs its body.  The load marks the
// stretch between its two files' reports (both made inside its hold); every
// frame, its fade-in re-armed before it, reports the fade-in's start from
// inside its body and looks at the mark.  Many loads, frames running all the
// while on another thread.
namespace
{

struct HoldWatch
{
    std::atomic<int> iLoaded{0};
    std::atomic<bool> bHeld{false};
    std::atomic<long> lFrames{0};
    std::atomic<long> lOverlaps{0};
    static void callback(void* pv, int iState)
    {
        auto* w = static_cast<HoldWatch*>(pv);
        if (iState == TOVIX_WAVREADER_FILE_LOADED)
            w->bHeld = w->iLoaded++ % 2 == 0;
        else if (iState == TOVIX_WAVREADER_FADE_IN_STARTED)
        {
            if (w->bHeld.load())
                ++w->lOverlaps;
            ++w->lFrames;
        }
    }
};

}  // namespace

TEST_F(WavreaderTest, NoFrameRunsWhileALoadHoldsTheReader)
{
    const std::string a = fixture("hold_a.wav", 4000, 1, 8000, kPcm16);
    const std::string b = fixture("hold_b.wav", 4000, 1, 8000, kPcm16);
    tTovixAlgCoreCommonWavreader* ps = reader(64, 8000.0f, 2);
    HoldWatch w;
    TovixAlgCoreCommonWavreaderSetCallback(ps, &HoldWatch::callback, &w);
    ps->bSignalsFadeIn = 1;
    ps->iFadeInFrames = 1;
    std::atomic<bool> stop{false};
    std::thread processing([&] {
        Frames out(2, 64);
        while (!stop.load())
        {
            TovixAlgCoreCommonWavreaderStart(ps);
            TovixAlgCoreCommonWavreaderProcess(ps, out.ptr());
        }
    });
    const int kRounds = 300;
    for (int round = 0; round < kRounds; ++round)
    {
        // A few frames between loads, so that loads meet running frames.
        const long until = w.lFrames.load() + 3;
        while (w.lFrames.load() < until)
            std::this_thread::yield();
        TovixAlgCoreCommonWavreaderSetFileName(ps, 0, a.c_str());
        TovixAlgCoreCommonWavreaderSetFileName(ps, 1, b.c_str());
        ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    }
    stop = true;
    processing.join();
    EXPECT_EQ(w.iLoaded.load(), 2 * kRounds);
    EXPECT_GE(w.lFrames.load(), 3L * kRounds);
    EXPECT_EQ(w.lOverlaps.load(), 0);
    TovixAlgCoreCommonWavreaderFree(ps);
}

namespace
{

// FNV-1a over the bytes of the rows of one frame.
uint64_t digestFrame(uint64_t h, const Frames& out)
{
    for (const auto& row : out.data)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(row.data());
        for (size_t i = 0; i < row.size() * sizeof(float); ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    return h;
}

}  // namespace

// Every output row of many frames, over buffered and streamed channels,
// gains, fades, a loop section, playback without loop, channels that are off
// or hold no file and frame lengths of several vector widths, hashes to the
// values the playback gave when this test was written, in every instruction
// set the machine offers.
TEST_F(WavreaderTest, OutputsKeepTheirDigestsInEveryInstructionSet)
{
    const std::string shortMono = fixture("digest_short.wav", 1000, 1, 8000, kPcm16);
    const std::string stereo = fixture("digest_stereo.wav", 5003, 2, 8000, kPcm24);
    const std::string longMono = fixture("digest_long.wav", 270000, 1, 8000, kPcm16);
    struct Case
    {
        int R, iChannels;
        bool bLoop, bFadeIn, bSection;
        uint64_t u64Digest;
    };
    const Case kCases[] = {
        {64, 3, true, true, false, 0xfa28ab72d3d793b7ull},  {48, 3, false, false, false, 0xe8d0b9e7310085beull}, {64, 3, true, false, true, 0x5d09d487af89d20dull},
        {37, 4, true, true, true, 0x673c2334ef4aef98ull},   {100, 1, true, false, false, 0x35e5dee2cfb37ef2ull}, {8, 2, false, true, false, 0x2562ebca0c641b19ull},
    };
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int iIsa = TOVIX_PAL_ISA_PLAIN; iIsa <= iBest; ++iIsa)
    {
        ASSERT_EQ(TovixPalLimitIsa(iIsa), iIsa);
        for (const Case& c : kCases)
        {
            tTovixAlgCoreCommonWavreader* ps = reader(c.R, 8000.0f, c.iChannels);
            const std::string* names[] = {&stereo, &longMono, &shortMono};
            // The last channel of four holds no file.
            for (int i = 0; i < c.iChannels && i < 3; ++i)
                TovixAlgCoreCommonWavreaderSetFileName(ps, i, names[(i + c.R) % 3]->c_str());
            ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
            for (int i = 0; i < c.iChannels; ++i)
                ps->psWaveAbstraction[i].fGain = 0.3f + 0.45f * float(i);
            TovixAlgCoreCommonWavreaderSetGlobalGainDb(ps, -3.5f);
            ps->bSignalsLoop = c.bLoop ? 1 : 0;
            ps->bSignalsFadeIn = c.bFadeIn ? 1 : 0;
            ps->iFadeInFrames = 13;
            ps->iFadeOutFrames = 11;
            if (c.bSection)
                TovixAlgCoreCommonWavreaderSetLoopPositions(ps, 0.05f, 0.1f + 0.01f * float(c.R % 7));
            ASSERT_EQ(TovixAlgCoreCommonWavreaderReset(ps), 0);
            Frames out(c.iChannels, c.R);
            uint64_t h = 14695981039346656037ull;
            // Enough frames to pass more than two ring halves at R = 64.
            const int frames = 140000 / c.R;
            for (int f = 0; f < frames; ++f)
            {
                if (f == frames / 3)
                    TovixAlgCoreCommonWavreaderStartFadeOut(ps);
                if (f == frames / 3 + 20)
                    TovixAlgCoreCommonWavreaderStart(ps);
                if (f == frames / 2 && c.iChannels > 1)
                    ps->psWaveAbstraction[1].bActive = 0;
                TovixAlgCoreCommonWavreaderProcess(ps, out.ptr());
                h = digestFrame(h, out);
            }
            EXPECT_EQ(h, c.u64Digest) << std::hex << "0x" << h << std::dec << " R " << c.R << " channels "
                                      << c.iChannels << " isa " << iIsa;
            TovixAlgCoreCommonWavreaderFree(ps);
        }
    }
    TovixPalLimitIsa(iBest);
}
