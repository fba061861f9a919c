/*
 * Exercises a WAV reader and writer, a counted float array file and a waveform overview, mostly by
 * building small files byte by byte and checking what comes back. The helpers at the top assemble
 * RIFF chunks whose header fields can be made wrong on purpose, so malformed input needs no stored
 * sample files. The tests open, read and close through C-style functions whose info structure
 * carries a status, and compare results with in-memory values or with Python's wave and struct
 * modules. Tests on the fixture share its folder and memory manager, so what they open or load is
 * closed or freed through that same psMem. The overview tests also set file times, because the age
 * of the cache against its WAV file decides which of the two is used.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/wavfile.h"
#include "memory_folder_fixture.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utime.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace core_runtime_wavfile_test {

namespace
{

// Keeps the low 16 bits only, lowest byte first: 0xFFFC becomes the bytes FC FF. Higher bits are
// dropped silently, so callers can pass a wider value on purpose.
std::string le16(uint32_t v)
{
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xFF);
    s[1] = static_cast<char>((v >> 8) & 0xFF);
    return s;
}
// The caller must make sure that i + 3 lies inside s. In the 44-byte headers checked below, offset
// 4 holds the RIFF size and offset 40 the size of the data chunk.
uint32_t getLe32(const std::string& s, size_t i)
{
    // Each byte goes through unsigned char first; a plain char of 0x80 or more could be
    // sign-extended and would fill the higher bytes with ones.
    uint32_t v = 0;
    for (int k = 0; k < 4; k++)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])) << (8 * k);
    return v;
}

// A fmt chunk of 16 bytes.
std::string fmtChunk(int iTag, int iChannels, int iRate, int iBits, int iBlockAlign = -1)
{
    // A negative iBlockAlign means the matching value: 2 channels of 16 bits give 2 * 2 = 4, one
    // channel of 24 bits gives 3. Any value from 0 up is written as it is, which is how the tests
    // make a header that contradicts itself.
    const int iAlign = iBlockAlign >= 0 ? iBlockAlign : iChannels * ((iBits + 7) / 8);
    return "fmt " + littleEndian32(16) + le16(static_cast<uint32_t>(iTag)) + le16(static_cast<uint32_t>(iChannels)) +
           littleEndian32(static_cast<uint32_t>(iRate)) + littleEndian32(static_cast<uint32_t>(iRate * iAlign)) +
           le16(static_cast<uint32_t>(iAlign)) + le16(static_cast<uint32_t>(iBits));
}

// The size field counts "WAVE" and the chunks but not the 8 bytes before it. A 24-byte fmt chunk
// and a data chunk with 12 bytes of samples give 4 + 24 + 20 = 48, in a file of 56 bytes.
std::string riff(const std::string& chunks)
{
    return "RIFF" + littleEndian32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// With iClaimed left at -1 the size field tells the truth; otherwise it lies while the samples
// stay the same. The parameter has 64 bits so that a claim such as 0xFFFFFFF0 stays positive and
// is not mistaken for the default. No pad byte is added after an odd number of bytes.
std::string dataChunk(const std::string& samples, int64_t iClaimed = -1)
{
    return "data" + littleEndian32(static_cast<uint32_t>(iClaimed >= 0 ? iClaimed : static_cast<int64_t>(samples.size()))) +
           samples;
}

// The mask gives the two's complement of negative values: -200 becomes 0xFF38 and is stored as 38
// FF. Interleaving is up to the caller, who lists the samples frame by frame.
std::string pcm16(const std::vector<int>& samples)
{
    std::string s;
    for (int v : samples)
        s += le16(static_cast<uint32_t>(v) & 0xFFFF);
    return s;
}

// Independent 16-bit conversion: floor(32768 x), clamped, in double.
int reference16(float x)
{
    // NaN has to be caught first: it compares false with both limits below and would reach the
    // cast to int, which is undefined for it.
    if (std::isnan(x))
        return 0;
    // Scaling by a power of two is exact in double, so only floor changes the value: -1/65536
    // gives -0.5 and then -1, where truncation would give 0. The clamp comes before the cast, so
    // infinities never reach the conversion to int.
    const double v = std::floor(32768.0 * static_cast<double>(x));
    return v > 32767.0 ? 32767 : (v < -32768.0 ? -32768 : static_cast<int>(v));
}

// Fixture for the tests that need files on disk or the memory manager psMem; the pure conversion
// test above all needs neither and does without it.
class WavTest : public MemoryFolderTest
{
protected:
    WavTest() : MemoryFolderTest("WAV test", {"eak"}) {}

    // Reads a whole channel with our reader; status in *piStatus.
    std::vector<float> readChannel(const std::string& name, int iChannel, int* piStatus = nullptr)
    {
        // A failed open gives an empty vector, so callers check the size before they index. The
        // memory manager passed here must be the one passed to the close below.
        tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(name.c_str(), psMem);
        std::vector<float> out;
        if (p != nullptr && p->iStatus == 0)
        {
            // The buffer has room for the frames of one channel, not for all channels together.
            // The start 0 and count 0 in the read below ask for everything from the first frame
            // on.
            out.resize(static_cast<size_t>(p->iFrames));
            TovixAlgCoreWavefileRead(p, out.data(), 0, 0, iChannel);
        }
        // The status is taken after the read, so that it also shows a read that failed, and before
        // the close, which sets p to null. -100 marks the case that there was no structure at all.
        if (piStatus != nullptr)
            *piStatus = p ? p->iStatus : -100;
        TovixAlgCoreWavefileClose(&p, psMem);
        return out;
    }
};

}  // namespace

TEST(WavConversion, SixteenBitMapsFloorAndClamps)
{
    // The cases sit on the edges of the conversion. 1.0 scales to 32768, one more than 16 bits can
    // hold, and is clamped to 32767, while -1.0 fits exactly as -32768. -1/65536 tells floor (-1)
    // from truncation (0).
    const struct
    {
        float x;
        int s;
    } cases[] = {{0.5f, 16384},   {-0.5f, -16384}, {1.2f, 32767},     {1.0f, 32767},  {-1.0f, -32768},
                 {-1.5f, -32768}, {0.0f, 0},       {-1.0f / 65536, -1}, {32767.0f / 32768, 32767},
                 {-1.0f / 32768, -1}, {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 32767}, {-std::numeric_limits<float>::infinity(), -32768}};
    for (const auto& c : cases)
        EXPECT_EQ(TovixAlgCoreWavefileFloatToPcm16(c.x), c.s) << c.x;
    // Every 16-bit value survives s / 32768 and back.
    for (int s = -32768; s <= 32767; s++)
        ASSERT_EQ(TovixAlgCoreWavefileFloatToPcm16(static_cast<float>(s) / 32768.0f), s);
}

// 44100 stereo frames in 16 bits: header sizes, and Python's wave module
// reads the same parameters and samples.
TEST_F(WavTest, SixteenBitWriterIsReadByPythonWave)
{
    // One second at the rate given to the writer below. With 2 channels of 2 bytes this makes
    // 44100 * 4 = 176400 bytes of samples.
    const int iFrames = 44100;
    std::vector<float> left(iFrames), right(iFrames);
    for (int i = 0; i < iFrames; i++)
    {
        // The left channel stays within 0.9 and is never clamped. The right one steps through the
        // 16-bit range scaled by 1.1, so it goes past both limits: frame 0 is -1.1 and must be
        // stored as -32768.
        left[i] = 0.9f * std::sin(0.01f * static_cast<float>(i));
        right[i] = static_cast<float>((i * 7919) % 65536 - 32768) / 32768.0f * 1.1f;  // clips at the top
    }
    // The writer takes one pointer per channel and interleaves the samples itself.
    const float* ppf[2] = {left.data(), right.data()};
    // The last argument selects the sample coding: 0 writes 16-bit integers, 1 writes 32-bit
    // floats, and 2 is refused in a test further down.
    tTovixAlgCoreWavefileWriterInfo* p = TovixAlgCoreWavefileWriterOpen(folder.c_str(), "pcm16.wav", psMem, 44100, 2, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->iStatus, 0);
    // Two calls: more frames than one block, and an odd remainder.
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(p, ppf, 30001), 0);
    // The writer goes on in the file where it stopped, but it reads from the pointers it is given,
    // so both must be moved on by the 30001 frames already written.
    const float* ppfRest[2] = {left.data() + 30001, right.data() + 30001};
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(p, ppfRest, iFrames - 30001), 0);
    ASSERT_EQ(TovixAlgCoreWavefileWriterClose(p, psMem), 0);

    const std::string bytes = readFileBytes(path("pcm16.wav"));
    // 44 bytes of header come before the samples. The RIFF size leaves out its own first 8 bytes,
    // hence 176400 + 36 = 176436 at offset 4.
    ASSERT_EQ(bytes.size(), 44u + 176400u);
    EXPECT_EQ(getLe32(bytes, 4), 176436u);
    EXPECT_EQ(getLe32(bytes, 40), 176400u);

    // The two sums cover all samples of each channel, so a single wrong value anywhere shows up.
    // The printed frames include 30000 and 30001, the last of the first write call and the first
    // of the second, where a lost or doubled frame would shift the rest.
    const char* kScript = R"PY(
import sys, wave, struct
w = wave.open(sys.argv[1], 'rb')
print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), w.getcomptype())
n = w.getnframes()
data = w.readframes(n)
s = struct.unpack('<%dh' % (2 * n), data)
print(sum(s[0::2]), sum(s[1::2]))
for i in (0, 1, 2, 1000, 30000, 30001, 44099):
    print(s[2 * i], s[2 * i + 1])
)PY";
    const std::string out = runPythonScript(kScript, path("read16.py"), path("pcm16.wav"));
    // The expected text is built from reference16, not from the conversion under test, so an error
    // in the latter cannot cancel itself out.
    long long iSumL = 0, iSumR = 0;
    for (int i = 0; i < iFrames; i++)
    {
        iSumL += reference16(left[i]);
        iSumR += reference16(right[i]);
    }
    std::string expected = "2 2 44100 44100 NONE\n" + std::to_string(iSumL) + " " + std::to_string(iSumR) + "\n";
    for (int i : {0, 1, 2, 1000, 30000, 30001, 44099})
        expected += std::to_string(reference16(left[i])) + " " + std::to_string(reference16(right[i])) + "\n";
    EXPECT_EQ(out, expected);

    // Our reader: channel 1 delivers the right-hand samples within 1/32768.
    std::vector<float> back = readChannel(path("pcm16.wav"), 1);
    ASSERT_EQ(back.size(), static_cast<size_t>(iFrames));
    // The comparison can be exact although the file has only 16 bits: the reference is the
    // quantised sample, and s / 32768 has no rounding error in a float.
    for (int i = 0; i < iFrames; i++)
        ASSERT_EQ(back[i], static_cast<float>(reference16(right[i])) / 32768.0f) << i;
}

TEST_F(WavTest, FloatWriterIsReadExactlyByOurReaderAndAnIndependentOne)
{
    const int iFrames = 20000;
    std::vector<std::vector<float>> channels(3, std::vector<float>(iFrames));
    // The third channel is scaled to reach 3.0, so the test would fail if the float writer clamped
    // to the range from -1 to 1 as the 16-bit one does. The channels also differ in frequency, so
    // that swapped channels are noticed.
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < iFrames; i++)
            channels[c][i] = std::sin(0.001f * static_cast<float>(i * (c + 1))) * (c == 2 ? 3.0f : 1.0f);
    const float* ppf[3] = {channels[0].data(), channels[1].data(), channels[2].data()};
    tTovixAlgCoreWavefileWriterInfo* p =
        TovixAlgCoreWavefileWriterOpen(folder.c_str(), "float.wav", psMem, 48000, 3, 1);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(p, ppf, iFrames), 0);
    ASSERT_EQ(TovixAlgCoreWavefileWriterClose(p, psMem), 0);

    for (int c = 0; c < 3; c++)
    {
        std::vector<float> back = readChannel(path("float.wav"), c);
        ASSERT_EQ(back.size(), static_cast<size_t>(iFrames));
        // Comparing bytes allows no tolerance at all: floats must pass through the file unchanged.
        EXPECT_EQ(std::memcmp(back.data(), channels[c].data(), sizeof(float) * iFrames), 0) << c;
    }
    // Parses the header by fixed offsets, which holds only for a 16-byte fmt chunk directly
    // followed by data: 12 + 8 + 16 = 36. The last number of the first line is what the file holds
    // beyond the claimed data; 0 means that the size field and the file agree.
    const char* kScript = R"PY(
import sys, struct
b = open(sys.argv[1], 'rb').read()
assert b[0:4] == b'RIFF' and b[8:16] == b'WAVEfmt '
tag, ch, rate, brate, align, bits = struct.unpack_from('<HHIIHH', b, 20)
assert b[36:40] == b'data'
size, = struct.unpack_from('<I', b, 40)
n = size // align
v = struct.unpack_from('<%df' % (n * ch), b, 44)
print(tag, ch, rate, brate, align, bits, n, len(b) - 44 - size)
for i in (0, 123, 19999):
    print(' '.join(repr(v[i * ch + c]) for c in range(ch)))
)PY";
    const std::string out = runPythonScript(kScript, path("readf.py"), path("float.wav"));
    char pcExpected[512];
    // A frame takes 3 * 4 = 12 bytes, and 48000 * 12 = 576000 bytes per second.
    std::snprintf(pcExpected, sizeof(pcExpected), "3 3 48000 576000 12 32 %d 0\n", iFrames);
    // Only the start of the output is compared here, since the sample lines follow it.
    ASSERT_EQ(out.substr(0, std::strlen(pcExpected)), pcExpected) << out;
    // Python prints doubles; compare the values numerically.
    std::vector<std::string> lines;
    // Splits at the newlines; text after the last newline would be dropped. Four lines are
    // expected, the parameters and one for each of the three frames.
    size_t iStart = 0;
    for (size_t i = out.find('\n'); i != std::string::npos; iStart = i + 1, i = out.find('\n', iStart))
        lines.push_back(out.substr(iStart, i - iStart));
    ASSERT_EQ(lines.size(), 4u);
    const int frames[3] = {0, 123, 19999};
    for (int k = 0; k < 3; k++)
    {
        double d[3];
        // repr prints enough digits to recover the double, and that double came from a float, so
        // the cast back below gives the stored float exactly.
        ASSERT_EQ(std::sscanf(lines[1 + k].c_str(), "%lf %lf %lf", &d[0], &d[1], &d[2]), 3);
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(static_cast<float>(d[c]), channels[c][frames[k]]);
    }
}

// Float samples that are no finite numbers (NaN, infinities) are read as 0
// with a warning naming the file and the count; the others exactly.
TEST_F(WavTest, FloatSamplesThatAreNoNumbersAreReadAsZero)
{
    // NaN and the two infinities are the three samples that the warning must count. 7.5e31 is far
    // beyond full scale but finite, so it has to come through untouched.
    const float afIn[6] = {0.5f, std::numeric_limits<float>::quiet_NaN(), -0.25f,
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 7.5e31f};
    std::string samples(reinterpret_cast<const char*>(afIn), sizeof(afIn));  // the build machines are little-endian
    // Format tag 3 with 32 bits marks the samples as IEEE float.
    writeFileBytes(path("nan.wav"), riff(fmtChunk(3, 1, 8000, 32) + dataChunk(samples)));
    MessageCapture messages;
    const std::vector<float> back = readChannel(path("nan.wav"), 0);
    // NaN differs from everything, itself included, so one left in the result would make the
    // comparison of the vectors fail.
    const std::vector<float> expected = {0.5f, 0.0f, -0.25f, 0.0f, 0.0f, 7.5e31f};
    EXPECT_EQ(back, expected);
    EXPECT_TRUE(messages.contains("holds 3 samples that are no finite numbers; they are read as 0",
                                  TOVIX_MESSAGE_WARNING))
        << messages.dump();
}

// A 16-bit file made by Python's wave module, read and written again by us,
// is bit for bit the same file.
TEST_F(WavTest, SixteenBitCopyIsBitIdentical)
{
    // The list begins with both ends of the range, the values around half scale and those around
    // zero, where rounding or clamping errors would show first. With the random ones it has 100014
    // samples, that is 50007 stereo frames, and the file is 200028 + 44 bytes long.
    const char* kScript = R"PY(
import sys, wave, struct, random
random.seed(5)
vals = [-32768, -32767, -16385, -16384, -3, -2, -1, 0, 1, 2, 16383, 16384, 32766, 32767]
vals += [random.randint(-32768, 32767) for _ in range(100000)]
if len(vals) % 2:
    vals.append(-1)
w = wave.open(sys.argv[1], 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(22050)
w.writeframes(struct.pack('<%dh' % len(vals), *vals))
w.close()
)PY";
    runPythonScript(kScript, path("make.py"), path("source.wav"));
    const std::string source = readFileBytes(path("source.wav"));
    ASSERT_GT(source.size(), 200000u);

    // Opened directly, not through readChannel, because the sample rate is checked too and both
    // channels are read from one open file.
    tTovixAlgCoreWavefileInfo* pr = TovixAlgCoreWavefileOpen(path("source.wav").c_str(), psMem);
    ASSERT_NE(pr, nullptr);
    ASSERT_EQ(pr->iStatus, 0);
    EXPECT_EQ(TovixAlgCoreWavefileGetSampleRate(pr), 22050.0f);
    // Copied now because the close below sets pr to null, and the writer still needs the count.
    const int iFrames = pr->iFrames;
    std::vector<float> left(iFrames), right(iFrames);
    ASSERT_EQ(TovixAlgCoreWavefileRead(pr, left.data(), 0, 0, 0), 0);
    ASSERT_EQ(TovixAlgCoreWavefileRead(pr, right.data(), 0, 0, 1), 0);
    TovixAlgCoreWavefileClose(&pr, psMem);
    EXPECT_EQ(pr, nullptr);

    const float* ppf[2] = {left.data(), right.data()};
    tTovixAlgCoreWavefileWriterInfo* pw = TovixAlgCoreWavefileWriterOpen(folder.c_str(), "copy.wav", psMem, 22050, 2, 0);
    ASSERT_NE(pw, nullptr);
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(pw, ppf, iFrames), 0);
    ASSERT_EQ(TovixAlgCoreWavefileWriterClose(pw, psMem), 0);
    // Header and samples must both match, so the writer has to lay out its header just as Python's
    // module does. Comparing inside EXPECT_TRUE keeps a failure from printing both binary files.
    EXPECT_TRUE(readFileBytes(path("copy.wav")) == source);
}

TEST_F(WavTest, ReaderFollowsChunksAndPositions)
{
    // Stereo, data at 36; a LIST chunk of odd size with its pad byte in a
    // second file; 0x7FFF reads as 32767/32768.
    const std::string samples = pcm16({100, 0x7FFF, -200, -32768, 300, 1});
    // The six samples are three stereo frames: (100, 32767), (-200, -32768) and (300, 1). Channel
    // 1 therefore reads as the second value of each pair.
    writeFileBytes(path("plain.wav"), riff(fmtChunk(1, 2, 8000, 16) + dataChunk(samples)));
    writeFileBytes(path("list.wav"),
                   riff(fmtChunk(1, 2, 8000, 16) + "LIST" + littleEndian32(3) + "abc" + std::string(1, '\0') + dataChunk(samples)));
    for (const char* pcName : {"plain.wav", "list.wav"})
    {
        SCOPED_TRACE(pcName);
        tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(path(pcName).c_str(), psMem);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->iStatus, 0) << TovixAlgCoreWavefileGetErrorText(p);
        EXPECT_EQ(p->iFrames, 3);
        // The position is that of the chunk's name, not of its samples: 12 bytes of RIFF header
        // and 24 of fmt give 36. The LIST chunk adds 8 + 3 bytes and its pad byte, which makes 48;
        // without skipping the pad byte the reader would look for the next chunk one byte too
        // early.
        EXPECT_EQ(p->iDataChunkPosition, std::string(pcName) == "plain.wav" ? 36 : 48);
        float pf[3];
        // A count of 0 reads all frames from the start position on, here three.
        ASSERT_EQ(TovixAlgCoreWavefileRead(p, pf, 0, 0, 1), 0);
        EXPECT_EQ(pf[0], 32767.0f / 32768.0f);
        EXPECT_EQ(pf[1], -1.0f);
        EXPECT_EQ(pf[2], 1.0f / 32768.0f);
        // The last frame of the last channel reads without running off the file.
        ASSERT_EQ(TovixAlgCoreWavefileRead(p, pf, 2, 1, 1), 0);
        EXPECT_EQ(pf[0], 1.0f / 32768.0f);
        // Past the end: nothing at frames, status 12 beyond, and it sticks.
        ASSERT_EQ(TovixAlgCoreWavefileRead(p, pf, 3, 5, 0), 0);
        // Channels count from 0, so 2 is one past the last channel of a stereo file.
        EXPECT_EQ(TovixAlgCoreWavefileRead(p, pf, 0, 5, 2), -1);
        EXPECT_EQ(p->iStatus, TOVIX_WAV_BAD_CHANNEL);
        // This request would be valid on a fresh structure. It fails because the earlier error
        // stays in iStatus, so a caller has to close and open again to go on reading.
        EXPECT_EQ(TovixAlgCoreWavefileRead(p, pf, 0, 1, 0), -1);
        TovixAlgCoreWavefileClose(&p, psMem);
    }

    // 1000 frames from frames - 10 deliver 10; frames + 1 gives status 12.
    std::vector<int> many(2000);
    // Frame i holds i - 1000, so the value alone tells which frame was delivered; the last one,
    // frame 1999, holds 999.
    for (int i = 0; i < 2000; i++)
        many[i] = i - 1000;
    writeFileBytes(path("mono.wav"), riff(fmtChunk(1, 1, 8000, 16) + dataChunk(pcm16(many))));
    tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(path("mono.wav").c_str(), psMem);
    ASSERT_NE(p, nullptr);
    // 99 cannot come from a 16-bit file, whose samples lie between -1 and 1, so it shows which
    // entries the read left alone.
    std::vector<float> buffer(1000, 99.0f);
    ASSERT_EQ(TovixAlgCoreWavefileRead(p, buffer.data(), 1990, 1000, 0), 0);
    // Entry 9 is frame 1999, the last in the file; entry 10 must still have its old value, since
    // the read is cut short and does not fill up with zeros.
    EXPECT_EQ(buffer[9], 999.0f / 32768.0f);
    EXPECT_EQ(buffer[10], 99.0f);
    // Frame 2000 would still be accepted as a start with nothing to deliver, as seen above with
    // frame 3 of 3; the first refused start is 2001.
    EXPECT_EQ(TovixAlgCoreWavefileRead(p, buffer.data(), 2001, 1, 0), -1);
    EXPECT_EQ(p->iStatus, TOVIX_WAV_BAD_POSITION);
    EXPECT_STREQ(TovixAlgCoreWavefileGetErrorText(p), "Invalid file position.");
    EXPECT_EQ(TovixAlgCoreWavefileRead(p, buffer.data(), 0, 1, 0), -1);
    TovixAlgCoreWavefileClose(&p, psMem);

    // 24 bits: s / 2^23.
    std::string s24;
    // The lowest three bytes of the little-endian form are the 24-bit sample. For -0x800000 they
    // are 00 00 80, and the dropped fourth byte holds only sign bits, which the reader has to
    // restore.
    for (int v : {0x7FFFFF, -0x800000, 12345})
        s24 += littleEndian32(static_cast<uint32_t>(v)).substr(0, 3);
    writeFileBytes(path("s24.wav"), riff(fmtChunk(1, 1, 8000, 24) + dataChunk(s24)));
    std::vector<float> v24 = readChannel(path("s24.wav"), 0);
    ASSERT_EQ(v24.size(), 3u);
    // 24-bit integers fit into the mantissa of a float, so these quotients are exact and can be
    // compared without tolerance.
    EXPECT_EQ(v24[0], 8388607.0f / 8388608.0f);
    EXPECT_EQ(v24[1], -1.0f);
    EXPECT_EQ(v24[2], 12345.0f / 8388608.0f);
}

TEST_F(WavTest, StatusCodesAndCheck)
{
    // A failed open still hands back a structure with status and text. The check tells the faults
    // apart: 1 for a file that cannot be opened and -1 for one that is not a wave file.
    tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(path("missing.wav").c_str(), psMem);
    EXPECT_EQ(TovixAlgCoreWavefileCheck(p), 1);
    EXPECT_STREQ(TovixAlgCoreWavefileGetErrorText(p), "Cannot open file.");
    // The structure of a failed open has to be closed too, as it was made with psMem.
    TovixAlgCoreWavefileClose(&p, psMem);

    // 100 bytes are enough for a whole header, so the content is refused here and not the length.
    writeFileBytes(path("text.wav"), std::string(100, 'x'));
    p = TovixAlgCoreWavefileOpen(path("text.wav").c_str(), psMem);
    EXPECT_EQ(TovixAlgCoreWavefileCheck(p), -1);
    EXPECT_STREQ(TovixAlgCoreWavefileGetErrorText(p), "File is not a wave file.");
    TovixAlgCoreWavefileClose(&p, psMem);

    writeFileBytes(path("adpcm.wav"), riff(fmtChunk(2, 1, 8000, 16) + dataChunk(pcm16({1, 2}))));
    p = TovixAlgCoreWavefileOpen(path("adpcm.wav").c_str(), psMem);
    EXPECT_EQ(p->iStatus, TOVIX_WAV_BAD_FORMAT_TAG);
    EXPECT_STREQ(TovixAlgCoreWavefileGetErrorText(p),
                 "File is in ADPCM (format tag 0x0002), which is not read; integer PCM (tag 1), IEEE float (tag 3) "
                 "and the extensible format with either are.");
    TovixAlgCoreWavefileClose(&p, psMem);

    // 8-bit files open normally and report their frames; only the read refuses them. A status of 0
    // after the open therefore does not promise that samples can be read.
    writeFileBytes(path("u8.wav"), riff(fmtChunk(1, 1, 8000, 8) + dataChunk("abcd")));
    p = TovixAlgCoreWavefileOpen(path("u8.wav").c_str(), psMem);
    ASSERT_EQ(p->iStatus, 0);
    EXPECT_EQ(p->iFrames, 4);
    float pf[4];
    EXPECT_EQ(TovixAlgCoreWavefileRead(p, pf, 0, 0, 0), -1);
    EXPECT_EQ(p->iStatus, TOVIX_WAV_BAD_SAMPLE_SIZE);
    TovixAlgCoreWavefileClose(&p, psMem);

    // Without a structure, check and read report an error and the text function still returns a
    // usable string, while close returns 0 because there is nothing to do.
    EXPECT_EQ(TovixAlgCoreWavefileCheck(nullptr), -1);
    EXPECT_STREQ(TovixAlgCoreWavefileGetErrorText(nullptr), "File info structure does not exist.");
    EXPECT_EQ(TovixAlgCoreWavefileRead(nullptr, pf, 0, 0, 0), -1);
    EXPECT_EQ(TovixAlgCoreWavefileClose(nullptr, psMem), 0);
}

// Malformed headers: each is refused (or read as far as it holds data)
// with a message naming the file; nothing crashes or reads out of bounds.
TEST_F(WavTest, MalformedFilesGiveMessagesNotCrashes)
{
    // 16 bytes of samples, which are 8 frames in mono and 4 in 16-bit stereo.
    const std::string d = pcm16({1, 2, 3, 4, 5, 6, 7, 8});
    struct Case
    {
        const char* pcName;
        std::string bytes;
        int iStatus;  // status after open
        int iFrames;  // frames when the file opens
    };
    // Some numbers are chosen to catch overflow. 65535 channels of 4 bytes need a block align of
    // 0x3FFFC, whose low 16 bits are the 0xFFFC given, so a comparison in 16 bits would accept it.
    // Skipping a chunk of 0xFFFFFFF7 bytes with its pad byte and 8-byte header is a step of
    // exactly 2^32, which wraps to 0 in 32 bits. In "short data" 7 bytes hold only one whole frame
    // of 4, whatever the chunk claims.
    const Case cases[] = {
        {"empty", "", TOVIX_WAV_CANNOT_READ, 0},
        {"short header", riff(fmtChunk(1, 1, 8000, 16)).substr(0, 30), TOVIX_WAV_CANNOT_READ, 0},
        {"zero channels", riff(fmtChunk(1, 0, 8000, 16, 2) + dataChunk(d)), TOVIX_WAV_BAD_CHANNEL, 0},
        {"zero bits", riff(fmtChunk(1, 1, 8000, 0, 2) + dataChunk(d)), TOVIX_WAV_BAD_SAMPLE_SIZE, 0},
        {"zero rate", riff(fmtChunk(1, 1, 0, 16) + dataChunk(d)), TOVIX_WAV_BAD_FORMAT_TAG, 0},
        {"64-bit float", riff(fmtChunk(3, 1, 8000, 64) + dataChunk(d)), TOVIX_WAV_BAD_FORMAT_TAG, 0},
        {"block align", riff(fmtChunk(1, 2, 8000, 16, 3) + dataChunk(d)), TOVIX_WAV_BAD_CHANNEL, 0},
        {"huge channel count", riff(fmtChunk(1, 65535, 8000, 32, 0xFFFC) + dataChunk(d)), TOVIX_WAV_BAD_CHANNEL, 0},
        {"fmt not first", riff("LIST" + littleEndian32(2) + "ab" + fmtChunk(1, 1, 8000, 16) + dataChunk(d)), TOVIX_WAV_NO_FORMAT, 0},
        {"fmt too small", riff("fmt " + littleEndian32(8) + fmtChunk(1, 1, 8000, 16).substr(8) + dataChunk(d)),
         TOVIX_WAV_NO_FORMAT, 0},
        {"huge fmt size", riff("fmt " + littleEndian32(0xFFFFFFF0u) + fmtChunk(1, 1, 8000, 16).substr(8) + dataChunk(d)),
         TOVIX_WAV_NO_DATA, 0},
        {"huge chunk size", riff(fmtChunk(1, 1, 8000, 16) + "LIST" + littleEndian32(0xFFFFFFF7u) + dataChunk(d)),
         TOVIX_WAV_NO_DATA, 0},
        {"no data chunk", riff(fmtChunk(1, 1, 8000, 16) + "LIST" + littleEndian32(4) + "abcd"), TOVIX_WAV_NO_DATA, 0},
        {"data beyond file", riff(fmtChunk(1, 1, 8000, 16) + dataChunk(d, 0xFFFFFFF0u)), TOVIX_WAV_OK, 8},
        {"short data", riff(fmtChunk(1, 2, 8000, 16) + dataChunk(d.substr(0, 7), 100)), TOVIX_WAV_OK, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        const std::string name = path("bad.wav");
        writeFileBytes(name, c.bytes);
        // Made anew for each case and before the open, so that it holds the messages of this file
        // alone.
        MessageCapture capture;
        tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(name.c_str(), psMem);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->iStatus, c.iStatus) << TovixAlgCoreWavefileGetErrorText(p);
        // A refused format says why in its error text alone (the caller
        // shows it with the file name); every other fault is reported here.
        if (c.iStatus == TOVIX_WAV_BAD_FORMAT_TAG)
            EXPECT_EQ(capture.count("", -1), 0) << capture.dump();
        else
            EXPECT_TRUE(capture.contains(name, TOVIX_MESSAGE_WARNING)) << capture.dump();
        if (p->iStatus == 0)
        {
            EXPECT_EQ(p->iFrames, c.iFrames);
            // The spare element keeps the buffer from being empty, and its pointer valid, even for
            // a file with no frames.
            std::vector<float> buffer(static_cast<size_t>(p->iFrames) + 1);
            EXPECT_EQ(TovixAlgCoreWavefileRead(p, buffer.data(), 0, 0, 0), 0);
        }
        else
        {
            // A refused file must not stay open: the handle is already gone before the close
            // below.
            EXPECT_EQ(p->psFile, nullptr);
            float f;
            EXPECT_EQ(TovixAlgCoreWavefileRead(p, &f, 0, 1, 0), -1);
        }
        TovixAlgCoreWavefileClose(&p, psMem);
    }
}

// Every truncation of a good file and many corrupted headers: open and read
// everything; nothing may crash or read outside its buffer (sanitizer build).
TEST_F(WavTest, TruncatedAndCorruptedFilesNeverCrash)
{
    // 300 samples in three channels are 100 frames, 600 bytes. The headers before them take 12 +
    // 24 + 14 + 8 = 58 bytes, with an odd LIST chunk among them so that the pad byte is covered
    // too.
    std::vector<int> samples(300);
    for (int i = 0; i < 300; i++)
        samples[i] = (i * 331) % 65536 - 32768;
    const std::string good =
        riff(fmtChunk(1, 3, 8000, 16) + "LIST" + littleEndian32(5) + "abcde" + std::string(1, '\0') + dataChunk(pcm16(samples)));
    const std::string name = path("fuzz.wav");
    // Writes the bytes to one reused file, opens it and reads what the header offers. A failing
    // ASSERT in here leaves only the lambda, so the loops below go on with the next input.
    auto exercise = [&](const std::string& bytes) {
        writeFileBytes(name, bytes);
        tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(name.c_str(), psMem);
        ASSERT_NE(p, nullptr);
        if (p->iStatus == 0)
        {
            // The frame count must be backed by bytes that are really in the file, whatever the
            // header claims. This also bounds the buffer allocated below.
            ASSERT_GE(p->iFrames, 0);
            ASSERT_LE(static_cast<size_t>(p->iFrames) * static_cast<size_t>(p->iChannels) *
                          static_cast<size_t>(p->iBytesPerSample),
                      bytes.size());
            std::vector<float> buffer(static_cast<size_t>(p->iFrames));
            // A corrupted header can claim thousands of channels, so only the first four are read.
            // The result is not checked, because a read may rightly refuse, for example for a
            // sample size that opens but cannot be read.
            for (int c = 0; c < p->iChannels && c < 4; c++)
                TovixAlgCoreWavefileRead(p, buffer.data(), 0, 0, c);
        }
        TovixAlgCoreWavefileClose(&p, psMem);
    };
    // Runs from the empty file up to and including the whole one, so a cut falls on each byte of
    // the headers and of the samples.
    for (size_t n = 0; n <= good.size(); n++)
        exercise(good.substr(0, n));
    // The fixed seed gives the same 2000 files in every run, so a failure can be repeated. The
    // generator relies on unsigned arithmetic wrapping at 32 bits.
    uint32_t iSeed = 12345;
    for (int k = 0; k < 2000; k++)
    {
        std::string bytes = good;
        for (int m = 0; m < 3; m++)
        {
            iSeed = iSeed * 1664525u + 1013904223u;
            // Positions 0 to 71 cover the 58 header bytes and the first few samples. The same
            // position may come up twice, so a file has at most three changed bytes.
            const size_t i = (iSeed >> 8) % 72;
            iSeed = iSeed * 1664525u + 1013904223u;
            // The value comes from the top byte, since the low bits of such a generator repeat
            // after short periods.
            bytes[i] = static_cast<char>(iSeed >> 24);
        }
        exercise(bytes);
    }
}

TEST_F(WavTest, WriterReportsFailuresAndKeepsTheHeaderSoundMidway)
{
    {
        MessageCapture capture;
        // The writer joins folder and name without adding a separator, so the slash at the end is
        // needed.
        const std::string missing = folder + "no_folder/";
        tTovixAlgCoreWavefileWriterInfo* p = TovixAlgCoreWavefileWriterOpen(missing.c_str(), "x.wav", psMem, 8000, 1, 0);
        ASSERT_NE(p, nullptr);
        // The structure exists although the file does not. The status set here is what the write
        // and the close below return, so a caller that checks only the close still learns of the
        // failure.
        EXPECT_EQ(p->iStatus, TOVIX_WAV_WRITER_NOT_CREATED);
        EXPECT_TRUE(capture.contains(missing + "x.wav", TOVIX_MESSAGE_ERROR)) << capture.dump();
        const float f = 0.0f;
        const float* ppf[1] = {&f};
        EXPECT_EQ(TovixAlgCoreWavefileWriterWrite(p, ppf, 1), TOVIX_WAV_WRITER_NOT_CREATED);
        EXPECT_EQ(TovixAlgCoreWavefileWriterClose(p, psMem), TOVIX_WAV_WRITER_NOT_CREATED);
    }
    {
        MessageCapture capture;
        // On Linux /dev/full can be opened, but writing to it fails as on a full disk. The result
        // of the write below is not checked, because buffered output may fail only when it is
        // flushed; the close has to report it at the latest.
        tTovixAlgCoreWavefileWriterInfo* p = TovixAlgCoreWavefileWriterOpen("/dev/", "full", psMem, 8000, 1, 0);
        ASSERT_NE(p, nullptr);
        std::vector<float> v(100000, 0.25f);
        const float* ppf[1] = {v.data()};
        TovixAlgCoreWavefileWriterWrite(p, ppf, 100000);
        EXPECT_NE(TovixAlgCoreWavefileWriterClose(p, psMem), 0);
        EXPECT_TRUE(capture.contains("/dev/full", TOVIX_MESSAGE_ERROR)) << capture.dump();
    }
    {
        MessageCapture capture;
        // Coding 2 is neither of the two known ones and is refused at the open, with the same
        // status as a file that cannot be created.
        tTovixAlgCoreWavefileWriterInfo* p = TovixAlgCoreWavefileWriterOpen(folder.c_str(), "f2.wav", psMem, 8000, 1, 2);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->iStatus, TOVIX_WAV_WRITER_NOT_CREATED);
        EXPECT_TRUE(capture.contains("f2.wav", TOVIX_MESSAGE_ERROR));
        TovixAlgCoreWavefileWriterClose(p, psMem);
    }
    // A header written during a recording keeps the samples in place.
    std::vector<float> a(100), b(100);
    // Block a holds values from 0 up and block b only negative ones, so a sample in the wrong
    // place is seen by its sign. All are multiples of 1/32768 and survive 16 bits exactly.
    for (int i = 0; i < 100; i++)
    {
        a[i] = static_cast<float>(i) / 32768.0f;
        b[i] = -static_cast<float>(i + 1) / 32768.0f;
    }
    tTovixAlgCoreWavefileWriterInfo* p = TovixAlgCoreWavefileWriterOpen(folder.c_str(), "mid.wav", psMem, 8000, 1, 0);
    const float* ppa[1] = {a.data()};
    const float* ppb[1] = {b.data()};
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(p, ppa, 100), 0);
    // Updating the header means going back to the start of the file. If the position were not
    // restored to the end, the next write would land on the samples of a.
    ASSERT_EQ(TovixAlgCoreWavefileWriteHeader(p), 0);
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(p, ppb, 100), 0);
    ASSERT_EQ(TovixAlgCoreWavefileWriterClose(p, psMem), 0);
    std::vector<float> back = readChannel(path("mid.wav"), 0);
    ASSERT_EQ(back.size(), 200u);
    // Frames 99 and 100 lie on either side of the header update, and frame 199 shows that nothing
    // was lost at the end.
    EXPECT_EQ(back[99], a[99]);
    EXPECT_EQ(back[100], b[0]);
    EXPECT_EQ(back[199], b[99]);
    // Unlike the reader's close, which returns 0 for null, the writer's close treats a missing
    // structure as an error.
    EXPECT_EQ(TovixAlgCoreWavefileWriterClose(nullptr, psMem), -1);
}

// While a writer is open, each sync leaves a file that Python's wave module
// and our reader read completely (the header counts what was written); a
// write after the sync is not counted until the next one.  A writer in an
// error state syncs nothing.
TEST_F(WavTest, SyncedFileReadsCompletelyWhileTheWriterIsOpen)
{
    std::vector<float> v(3000);
    for (int i = 0; i < 3000; i++)
        v[static_cast<size_t>(i)] = static_cast<float>(i % 2000 - 1000) / 32768.0f;
    tTovixAlgCoreWavefileWriterInfo* p = TovixAlgCoreWavefileWriterOpen(folder.c_str(), "open.wav", psMem, 16000, 1, 0);
    ASSERT_NE(p, nullptr);
    // Prints the frame count from the header, the number of samples really read and their sum. The
    // first two agree only if the samples reached the file along with the header that counts them.
    const char* kScript = R"PY(
import sys, wave, struct
w = wave.open(sys.argv[1], 'rb')
n = w.getnframes()
data = w.readframes(n)
print(n, len(data) // 2, sum(struct.unpack('<%dh' % n, data)))
)PY";
    const float* ppf[1] = {v.data()};
    long long iSum = 0;
    int iWritten = 0;
    for (int iBlock : {1000, 1500})
    {
        // Moves the pointer past the blocks already written; iWritten counts the frames so far and
        // is raised only after the sum has used it.
        ppf[0] = v.data() + iWritten;
        ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(p, ppf, iBlock), 0);
        for (int i = iWritten; i < iWritten + iBlock; i++)
            iSum += reference16(v[static_cast<size_t>(i)]);
        iWritten += iBlock;
        ASSERT_EQ(TovixAlgCoreWavefileWriterSync(p), 0);
        // The sum runs over everything since the start, so the second round also shows that the
        // first block is still intact.
        EXPECT_EQ(runPythonScript(kScript, path("open.py"), path("open.wav")),
                  std::to_string(iWritten) + " " + std::to_string(iWritten) + " " + std::to_string(iSum) + "\n");
        EXPECT_EQ(readChannel(path("open.wav"), 0).size(), static_cast<size_t>(iWritten));
    }
    // Written but not synced: the file still reads as the last sync left it.
    ppf[0] = v.data() + iWritten;
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(p, ppf, 500), 0);
    // iWritten is not raised for these 500 frames, so it is still 2500 and the data size must read
    // 5000 bytes. The header is what is compared, since the file itself may already be longer.
    EXPECT_EQ(getLe32(readFileBytes(path("open.wav")), 40), 2u * static_cast<uint32_t>(iWritten));
    ASSERT_EQ(TovixAlgCoreWavefileWriterClose(p, psMem), 0);
    // Closing brings the header up to date without a further sync: 2500 + 500 frames.
    EXPECT_EQ(readChannel(path("open.wav"), 0).size(), 3000u);

    tTovixAlgCoreWavefileWriterInfo* pMissing =
        TovixAlgCoreWavefileWriterOpen((folder + "no_folder/").c_str(), "x.wav", psMem, 8000, 1, 0);
    ASSERT_NE(pMissing, nullptr);
    EXPECT_EQ(TovixAlgCoreWavefileWriterSync(pMissing), TOVIX_WAV_WRITER_NOT_CREATED);
    TovixAlgCoreWavefileWriterClose(pMissing, psMem);
}

// A refused format is named, with its tag (and the sub-format of an
// extensible header), by the error text alone: the reader adds no message
// of its own, so a caller that shows the text gives one message.
TEST_F(WavTest, RefusedFormatsAreNamedByTheErrorText)
{
    struct Case
    {
        int tag;
        const char* name;
    };
    // All three files carry a plain 16-byte fmt chunk. For tag 0xFFFE that is too short, because
    // the sub-format would have to follow those 16 bytes, so the text names the missing part and
    // not a sub-format.
    for (const Case c : {Case{0xFFFE, "extensible format (format tag 0xFFFE), but its format chunk of 16 bytes is too "
                                      "short for the sub-format"},
                         Case{2, "ADPCM (format tag 0x0002)"}, Case{7, "mu-law (format tag 0x0007)"}})
    {
        writeFileBytes(path("refused.wav"), riff(fmtChunk(c.tag, 1, 8000, 16) + dataChunk(pcm16({1, 2}))));
        MessageCapture capture;
        tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(path("refused.wav").c_str(), psMem);
        EXPECT_EQ(p->iStatus, TOVIX_WAV_BAD_FORMAT_TAG);
        // The tag is kept although the file is refused, so a caller can still look at it.
        EXPECT_EQ(p->iFormatTag, c.tag);
        EXPECT_NE(std::string(TovixAlgCoreWavefileGetErrorText(p)).find(c.name), std::string::npos)
            << TovixAlgCoreWavefileGetErrorText(p);
        EXPECT_EQ(capture.count("", -1), 0) << capture.dump();
        TovixAlgCoreWavefileClose(&p, psMem);
    }
}

// Files in the extensible format as sox writes them (16 bits with three
// channels, 24 bits, 32 bits; IEEE float in sox's own extensible header with
// the float sub-format) read sample for sample as an independent reader in
// Python reads them; other sub-formats (sox's ambisonic one, ADPCM) are
// refused with a text that names tag and sub-format.
TEST_F(WavTest, ExtensibleFilesFromSoxReadLikeThePlainOnes)
{
    std::string version;
    // GTEST_SKIP returns from the test, so nothing below runs without sox, and the run counts as
    // skipped, not failed.
    if (runCommand("sox --version", &version) != 0)
        GTEST_SKIP() << "sox is not installed";
    // Reads every channel with struct only: integer samples s of b bits as
    // s / 2^(b-1) rounded to float32, float samples as stored.  Prints the
    // tag, the sub-format code, channels and frames, then every sample as
    // the hexadecimal bits of its float32.
    const char* kScript = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
pos, fmt, data = 12, None, None
while pos + 8 <= len(d):
    cid, size = d[pos:pos + 4], struct.unpack('<I', d[pos + 4:pos + 8])[0]
    body = d[pos + 8:pos + 8 + size]
    if cid == b'fmt ':
        fmt = body
    elif cid == b'data':
        data = body
    pos += 8 + size + (size & 1)
tag, ch, rate, brate, align, bits = struct.unpack('<HHIIHH', fmt[:16])
code = struct.unpack('<H', fmt[24:26])[0] if tag == 0xFFFE else tag
n = len(data) // align
print(hex(tag), code, ch, n)
width = bits // 8
out = []
for i in range(n * ch):
    raw = data[i * width:(i + 1) * width]
    if code == 3:
        v = struct.unpack('<f', raw)[0]
    else:
        v = int.from_bytes(raw, 'little', signed=True) / float(1 << (bits - 1))
    out.append(struct.pack('<f', v).hex())
print(' '.join(out))
)PY";
    // sox's 32-bit integer file with its sub-format made IEEE float and its
    // samples written as floats of the same values.
    const char* kToFloat = R"PY(
import struct, sys
d = bytearray(open(sys.argv[1], 'rb').read())
assert d[20:22] == b'\xfe\xff' and d[44:46] == b'\x01\x00'
d[44:46] = b'\x03\x00'
pos = 12
while pos + 8 <= len(d):
    size = struct.unpack('<I', d[pos + 4:pos + 8])[0]
    if d[pos:pos + 4] == b'data':
        for i in range(pos + 8, pos + 8 + size, 4):
            s = struct.unpack('<i', bytes(d[i:i + 4]))[0]
            d[i:i + 4] = struct.pack('<f', s / 2147483648.0 * 0.5)
        break
    pos += 8 + size + (size & 1)
open(sys.argv[2], 'wb').write(bytes(d))
)PY";
    // An empty sox option string marks the float case, whose file is not made by sox itself but
    // converted from an earlier case.
    struct Case
    {
        const char* name;
        const char* sox;  // format options of the output
        int bits;
        int channels;
    };
    // The order matters: f32c2.wav is made from e32c2.wav, which must exist by then. e24c1.wav is
    // used again after the loop for the ADPCM header.
    for (const Case c : {Case{"e16c3.wav", "-b 16 -e signed-integer -c 3", 16, 3},
                         Case{"e24c1.wav", "-b 24 -e signed-integer -c 1", 24, 1},
                         Case{"e32c2.wav", "-b 32 -e signed-integer -c 2", 32, 2}, Case{"f32c2.wav", "", 32, 2}})
    {
        SCOPED_TRACE(c.name);
        const bool bFloat = c.sox[0] == '\0';
        std::string log;
        if (bFloat)
            runPythonScript(kToFloat, path("to_float.py"), path("e32c2.wav") + " " + path(c.name));
        else
            ASSERT_EQ(runCommand(std::string("sox -n ") + c.sox + " -r 16000 " + path(c.name) +
                                     " synth 0.3 sine 440 sine 1234 square 97 gain -1",
                                 &log),
                      0)
                << log;
        const std::string ref = runPythonScript(kScript, path("ref.py"), path(c.name));
        // Takes the output apart at blanks and newlines. The first four words are tag, sub-format
        // code, channels and frames; the samples start at word 4, interleaved as in the file.
        std::vector<std::string> words;
        {
            size_t at = 0;
            while (at < ref.size())
            {
                // Without a further separator end is npos, and the length then reaches to the end
                // of the text. A newline at the very end adds no empty word, because the loop
                // stops there.
                const size_t end = ref.find_first_of(" \n", at);
                words.push_back(ref.substr(at, end - at));
                at = end == std::string::npos ? ref.size() : end + 1;
            }
        }
        ASSERT_GE(words.size(), 4u) << ref;
        EXPECT_EQ(words[0], "0xfffe");  // sox wrote the extensible header
        EXPECT_EQ(words[1], bFloat ? "3" : "1");
        const int iFrames = std::stoi(words[3]);
        // Guards the indexing below: a missing sample would otherwise read past the end of words.
        ASSERT_EQ(words.size(), 4u + static_cast<size_t>(iFrames * c.channels));

        tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(path(c.name).c_str(), psMem);
        ASSERT_EQ(p->iStatus, TOVIX_WAV_OK) << TovixAlgCoreWavefileGetErrorText(p);
        EXPECT_EQ(p->iChannels, c.channels);
        EXPECT_EQ(p->iFrames, iFrames);
        EXPECT_EQ(p->iSampleRate, 16000);
        EXPECT_EQ(p->iBytesPerSample, c.bits / 8);
        // The coding is 1 for float and 0 for integer, the same numbers the writer takes. The
        // sub-format keeps the code from the file, 3 or 1.
        EXPECT_EQ(p->iSampleCoding, bFloat ? 1 : 0);
        EXPECT_EQ(p->iSubFormat, bFloat ? 3 : 1);
        TovixAlgCoreWavefileClose(&p, psMem);
        // Every sample equal, bit for bit (tolerance 0: s / 2^(b-1) is one
        // rounding to float32 on both sides).
        int iMismatches = 0;
        for (int ch = 0; ch < c.channels; ch++)
        {
            const std::vector<float> got = readChannel(path(c.name), ch);
            ASSERT_EQ(got.size(), static_cast<size_t>(iFrames));
            for (int i = 0; i < iFrames; i++)
            {
                uint32_t u = 0;
                // Copying the bytes gives the bit pattern without any conversion. The lowest byte
                // is printed first to match Python's little-endian packing: 1.0 is 0x3F800000 and
                // prints as 0000803f.
                std::memcpy(&u, &got[static_cast<size_t>(i)], 4);
                char pcHex[9];
                std::snprintf(pcHex, sizeof pcHex, "%02x%02x%02x%02x", u & 0xff, (u >> 8) & 0xff, (u >> 16) & 0xff,
                              u >> 24);
                // The counter goes up at every mismatch, but only the first five are printed, so a
                // file that is wrong throughout does not flood the log. The order of the two
                // conditions matters: the count must not rise for equal samples.
                if (words[4 + static_cast<size_t>(i * c.channels + ch)] != pcHex && iMismatches++ < 5)
                    ADD_FAILURE() << "channel " << ch << " frame " << i << ": " << pcHex << " vs "
                                  << words[4 + static_cast<size_t>(i * c.channels + ch)];
            }
        }
        EXPECT_EQ(iMismatches, 0);
    }

    // Other sub-formats: sox's ambisonic one, and its PCM header turned into
    // ADPCM.
    std::string log;
    ASSERT_EQ(runCommand("sox -n -b 24 -e signed-integer -c 4 -r 16000 " + path("b.amb") + " synth 0.01 sine 440", &log),
              0)
        << log;
    // Byte 44 is the low byte of the sub-format code: 12 bytes of RIFF header, 8 of chunk header
    // and 24 into the fmt chunk. Changing it from 1 to 2 leaves the rest of the identifier as sox
    // wrote it, which is why the reader can still name the format.
    std::string adpcm = readFileBytes(path("e24c1.wav"));
    ASSERT_GT(adpcm.size(), 46u);
    adpcm[44] = 2;
    writeFileBytes(path("adpcm_ext.wav"), adpcm);
    struct Refused
    {
        const char* name;
        const char* text;
    };
    // The identifier of the ambisonic file also begins with 1, like that of integer PCM, so the
    // reader must compare all of it; by the code alone the file would pass as PCM. As it matches
    // no known format, the text shows it in full.
    for (const Refused r :
         {Refused{"b.amb", "File is in the extensible format (format tag 0xFFFE) with the sub-format "
                           "{00000001-0721-11D3-8644-C8C1CA000000}, which is not read; integer PCM and IEEE float "
                           "are."},
          Refused{"adpcm_ext.wav", "File is in the extensible format (format tag 0xFFFE) with the sub-format ADPCM "
                                   "(0x0002), which is not read; integer PCM and IEEE float are."}})
    {
        MessageCapture capture;
        tTovixAlgCoreWavefileInfo* p = TovixAlgCoreWavefileOpen(path(r.name).c_str(), psMem);
        EXPECT_EQ(p->iStatus, TOVIX_WAV_BAD_FORMAT_TAG) << r.name;
        EXPECT_EQ(p->iFormatTag, 0xFFFE);
        EXPECT_STREQ(TovixAlgCoreWavefileGetErrorText(p), r.text);
        EXPECT_EQ(capture.count("", -1), 0) << capture.dump();
        TovixAlgCoreWavefileClose(&p, psMem);
    }
}

TEST_F(WavTest, FloatArrayFilesRoundTripAndRefuseBadCounts)
{
    // The file is a 4-byte count followed by the floats, 4 + 5 * 4 = 24 bytes. Negative zero is in
    // the list because the byte comparison below notices a lost sign, which == would not.
    const std::vector<float> values = {1.5f, -2.25f, 3.0f, 1e-7f, -0.0f};
    ASSERT_EQ(TovixAlgCoreFloatFileWrite(path("a.flt").c_str(), values.data(), 5), 0);
    EXPECT_EQ(readFileBytes(path("a.flt")).size(), 24u);
    float pf[8] = {};
    // The last argument is the room in the buffer; the result is the number of floats taken, here
    // 5 of at most 8, and 3 when there is room for only 3.
    EXPECT_EQ(TovixAlgCoreFloatFileRead(path("a.flt").c_str(), pf, 8), 5);
    EXPECT_EQ(std::memcmp(pf, values.data(), 20), 0);
    EXPECT_EQ(TovixAlgCoreFloatFileRead(path("a.flt").c_str(), pf, 3), 3);
    float* pfLoaded = nullptr;
    // The loader allocates the array itself, and a maximum of 0 means all floats. The caller owns
    // the array and frees it with the number of elements the loader returned.
    EXPECT_EQ(TovixAlgCoreFloatFileLoad(path("a.flt").c_str(), &pfLoaded, 0, psMem), 5);
    ASSERT_NE(pfLoaded, nullptr);
    EXPECT_EQ(pfLoaded[1], -2.25f);
    TovixAlgCoreMemmanFree1D(&pfLoaded, 5, sizeof(float), psMem);
    EXPECT_EQ(TovixAlgCoreFloatFileLoad(path("a.flt").c_str(), &pfLoaded, 2, psMem), 2);
    TovixAlgCoreMemmanFree1D(&pfLoaded, 2, sizeof(float), psMem);

    EXPECT_EQ(TovixAlgCoreFloatFileRead(path("none.flt").c_str(), pf, 8), -1);
    // The results tell the faults apart: -1 for a file that cannot be opened, -2 for a count that
    // is missing or negative, -3 for fewer floats than are to be taken. In "short" the count is 6
    // and the 20 bytes hold 5.
    struct Case
    {
        const char* pcName;
        std::string bytes;
        int iResult;
    } cases[] = {{"no count", "ab", -2},
                 {"negative count", littleEndian32(static_cast<uint32_t>(-5)) + std::string(20, '\0'), -2},
                 {"huge count", littleEndian32(0x7FFFFFFF) + std::string(20, '\0'), -3},
                 {"short", littleEndian32(6) + std::string(20, '\0'), -3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeFileBytes(path("bad.flt"), c.bytes);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreFloatFileRead(path("bad.flt").c_str(), pf, 8), c.iResult);
        // A recognisable junk pointer, never followed. It shows that the loader itself sets the
        // pointer to null on failure, so a caller cannot go on to use or free an old value.
        pfLoaded = reinterpret_cast<float*>(1);
        EXPECT_EQ(TovixAlgCoreFloatFileLoad(path("bad.flt").c_str(), &pfLoaded, 0, psMem), c.iResult);
        EXPECT_EQ(pfLoaded, nullptr);
        EXPECT_TRUE(capture.contains(path("bad.flt"), TOVIX_MESSAGE_WARNING)) << capture.dump();
    }
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreFloatFileWrite(path("no/such.flt").c_str(), values.data(), 5), -1);
    // Here the file opens and the writing fails, hence -3 and not the -1 of the missing folder
    // above. Each of the two failures must give exactly one error message.
    EXPECT_EQ(TovixAlgCoreFloatFileWrite("/dev/full", values.data(), 5), -3);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 2) << capture.dump();
}

// A reader takes min(count, maximum) floats: a file that claims more floats
// than it holds is still read as long as it holds what is taken.
TEST_F(WavTest, FloatArrayFileShorterThanItsCountServesTheMaximum)
{
    const std::vector<float> values = {0.5f, -1.0f, 2.0f, 4.5f, -8.0f, 16.25f};
    // Claims 10 floats but holds the 6 above.
    std::string bytes = littleEndian32(10);
    bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
    writeFileBytes(path("claims10.flt"), bytes);
    struct Case
    {
        int iMaximum;
        int iResult;
    };
    // 6 is the largest maximum the file can serve and 7 the first that fails. With 12 the count of
    // 10 is the smaller number, and those 10 are not there either.
    for (const Case& c : {Case{4, 4}, Case{6, 6}, Case{7, -3}, Case{10, -3}, Case{12, -3}})
    {
        SCOPED_TRACE(c.iMaximum);
        MessageCapture capture;
        // Room for the largest maximum in the list, filled with a value that does not occur in the
        // file.
        std::vector<float> read(12, 99.0f);
        EXPECT_EQ(TovixAlgCoreFloatFileRead(path("claims10.flt").c_str(), read.data(), c.iMaximum), c.iResult);
        if (c.iResult > 0)
        {
            EXPECT_EQ(std::memcmp(read.data(), values.data(), sizeof(float) * c.iResult), 0);
            EXPECT_EQ(read[static_cast<size_t>(c.iResult)], 99.0f);  // nothing beyond the count read
            EXPECT_TRUE(capture.entries().empty()) << capture.dump();
        }
        else
            EXPECT_TRUE(capture.contains("holds fewer than the 10 floats it claims", TOVIX_MESSAGE_WARNING))
                << capture.dump();
        // Starts as junk again, so that the null expected after a failure must come from the
        // loader.
        float* pfLoaded = reinterpret_cast<float*>(1);
        EXPECT_EQ(TovixAlgCoreFloatFileLoad(path("claims10.flt").c_str(), &pfLoaded, c.iMaximum, psMem), c.iResult);
        if (c.iResult > 0)
        {
            ASSERT_NE(pfLoaded, nullptr);
            EXPECT_EQ(std::memcmp(pfLoaded, values.data(), sizeof(float) * c.iResult), 0);
            TovixAlgCoreMemmanFree1D(&pfLoaded, c.iResult, sizeof(float), psMem);
        }
        else
            EXPECT_EQ(pfLoaded, nullptr);
    }
    // Without a maximum the loader takes the whole count, which is not there.
    float* pfLoaded = nullptr;
    EXPECT_EQ(TovixAlgCoreFloatFileLoad(path("claims10.flt").c_str(), &pfLoaded, 0, psMem), -3);
    EXPECT_EQ(pfLoaded, nullptr);
}

TEST_F(WavTest, OverviewComesFromMemoryCacheOrFile)
{
    const int n = 16;
    // Fewer samples in memory than points: memory sample floor(i / n * m).
    const float pfMemory[5] = {0, 1, 2, 3, 4};
    float pfOut[n];
    // No file of this name is made: with samples in memory the overview must not need one. For 5
    // samples and 16 points, i * 5 / 16 gives sample 0 for the points 0 to 3, sample 1 from point
    // 4 on and sample 4 for point 15.
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview("unused.wav", pfMemory, pfOut, 5, n), 0);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(pfOut[i], static_cast<float>(i * 5 / n));

    // From the file (40000 frames, more than two stretches), then cached.
    std::vector<int> samples(40000);
    // The ramp starts again at frame 30000, so frames far apart have different values as long as
    // they are on different parts of it, and all of them fit into 16 bits.
    for (int i = 0; i < 40000; i++)
        samples[i] = i % 30000;
    const std::string wav = path("long.wav");
    writeFileBytes(wav, riff(fmtChunk(1, 1, 8000, 16) + dataChunk(pcm16(samples))));
    // A null pointer and 0 samples send the function to the file. Point j is then frame j * 2500:
    // point 12 is frame 30000 and reads 0, point 15 is frame 37500 and reads 7500 / 32768.
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview(wav.c_str(), nullptr, pfOut, 0, n), 0);
    for (int j = 0; j < n; j++)
        EXPECT_EQ(pfOut[j], static_cast<float>((j * 40000 / n) % 30000) / 32768.0f) << j;
    // The cache lies beside the WAV file with .env added to its name. It is an ordinary float
    // array file with one float per point, so it can be checked and replaced with the float file
    // functions.
    float pfCache[n];
    EXPECT_EQ(TovixAlgCoreFloatFileRead((wav + ".env").c_str(), pfCache, n), n);
    EXPECT_EQ(std::memcmp(pfCache, pfOut, sizeof(pfOut)), 0);

    // The cache serves even when the WAV file is gone.
    for (int j = 0; j < n; j++)
        pfCache[j] = 100.0f + j;
    // Values of 100 and more cannot come from 16-bit samples, so finding 103 at point 3 proves
    // that the cache was read.
    ASSERT_EQ(TovixAlgCoreFloatFileWrite((wav + ".env").c_str(), pfCache, n), 0);
    std::remove(wav.c_str());
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview(wav.c_str(), nullptr, pfOut, 0, n), 0);
    EXPECT_EQ(pfOut[3], 103.0f);
    // A cache made for another number of points does not serve; without
    // the WAV file the result is then -1.
    EXPECT_EQ(TovixAlgCoreWavefileGetOverview(wav.c_str(), nullptr, pfOut, 0, n / 2), -1);
}

// The overview cache is a derived file: a WAV file changed after its cache
// was written is read again (and the cache replaced), and a file of the
// cache's name that is no cache (a user's file) is never overwritten.
TEST_F(WavTest, OverviewCacheIsNeverStaleAndNeverOverwritesAForeignFile)
{
    const int n = 16;
    float pfOut[n];
    std::vector<int> samples(40000, 1000);
    const std::string wav = path("changed.wav");
    const std::string cache = wav + ".env";
    writeFileBytes(wav, riff(fmtChunk(1, 1, 8000, 16) + dataChunk(pcm16(samples))));
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview(wav.c_str(), nullptr, pfOut, 0, n), 0);
    EXPECT_EQ(pfOut[5], 1000.0f / 32768.0f);
    // The WAV file is rewritten with other samples; its cache is older.
    std::fill(samples.begin(), samples.end(), -2000);
    writeFileBytes(wav, riff(fmtChunk(1, 1, 8000, 16) + dataChunk(pcm16(samples))));
    // Access and modification time, in seconds since 1970, far in the past. Both files were
    // written within moments of each other, so without this their times might not tell which one
    // is older.
    const struct timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, cache.c_str(), older, 0), 0);
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview(wav.c_str(), nullptr, pfOut, 0, n), 0);
    EXPECT_EQ(pfOut[5], -2000.0f / 32768.0f);
    // The new overview must also be in the cache, or the next call would find the old one again.
    float pfCache[n];
    ASSERT_EQ(TovixAlgCoreFloatFileRead(cache.c_str(), pfCache, n), n);
    EXPECT_EQ(pfCache[5], -2000.0f / 32768.0f);

    // A user's file under the cache's name stays as it is.
    const std::string other = path("user.wav");
    writeFileBytes(other, riff(fmtChunk(1, 1, 8000, 16) + dataChunk(pcm16(samples))));
    writeFileBytes(other + ".env", "my notes on this recording");
    // Success is expected although no cache can be stored; the overview is then read from the WAV
    // file.
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview(other.c_str(), nullptr, pfOut, 0, n), 0);
    EXPECT_EQ(pfOut[5], -2000.0f / 32768.0f);
    EXPECT_EQ(readFileBytes(other + ".env"), "my notes on this recording");
}

// A cache older than its WAV file (the file changed) does not serve and is
// made again; a file under the cache's name that is no float array file is
// not overwritten, and the overview still comes from the WAV file.
TEST_F(WavTest, OverviewCacheIsRemadeWhenStaleAndForeignFilesStay)
{
    const int n = 16;
    float pfOut[n];
    std::vector<int> samples(20000, 1000);
    const std::string wav = path("changed.wav");
    const std::string cache = wav + ".env";
    writeFileBytes(wav, riff(fmtChunk(1, 1, 8000, 16) + dataChunk(pcm16(samples))));
    // 7.0 lies outside what a 16-bit file can give, so it marks an overview that came from this
    // cache. The count matches n, so only the age can rule it out.
    float pfOld[n];
    for (int j = 0; j < n; j++)
        pfOld[j] = 7.0f;
    ASSERT_EQ(TovixAlgCoreFloatFileWrite(cache.c_str(), pfOld, n), 0);
    // Cache from an earlier time than the WAV file.
    struct utimbuf sOld = {1000, 1000};
    // Small fixed times make the order certain whatever the clock or the resolution of the file
    // system. First the cache gets the older one, later the two are swapped.
    struct utimbuf sNew = {2000, 2000};
    ASSERT_EQ(utime(cache.c_str(), &sOld), 0);
    ASSERT_EQ(utime(wav.c_str(), &sNew), 0);
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview(wav.c_str(), nullptr, pfOut, 0, n), 0);
    EXPECT_EQ(pfOut[0], 1000.0f / 32768.0f);
    float pfCache[n];
    EXPECT_EQ(TovixAlgCoreFloatFileRead(cache.c_str(), pfCache, n), n);
    EXPECT_EQ(pfCache[5], 1000.0f / 32768.0f);
    // A cache newer than the WAV file serves.
    ASSERT_EQ(TovixAlgCoreFloatFileWrite(cache.c_str(), pfOld, n), 0);
    // Now the cache is the newer file. Its 7.0 must come back even though the WAV file is there
    // and holds other values.
    ASSERT_EQ(utime(cache.c_str(), &sNew), 0);
    ASSERT_EQ(utime(wav.c_str(), &sOld), 0);
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview(wav.c_str(), nullptr, pfOut, 0, n), 0);
    EXPECT_EQ(pfOut[0], 7.0f);

    // Two bytes are too few even for the count. Writing them also makes this file newer than the
    // WAV file, whose time was set back above, so it is turned down for its content and not for
    // its age.
    writeFileBytes(cache, "ab");
    ASSERT_EQ(TovixAlgCoreWavefileGetOverview(wav.c_str(), nullptr, pfOut, 0, n), 0);
    EXPECT_EQ(pfOut[0], 1000.0f / 32768.0f);
    EXPECT_EQ(readFileBytes(cache), "ab");
}

}  // namespace core_runtime_wavfile_test
