#include "core/common/wavreader_sampleratecon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/wavreader.h"
#include "core/runtime/wavfile.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace
{

// Measures a converted file with numpy, independently of the converter and
// of the reader: its header (rate, channels, bits, frames), the tone's
// frequency (peak of a Hann-windowed spectrum zero-padded 16 times, refined
// by a parabola through the log magnitudes of the three top bins: the
// residual bias is far below 0.01 Hz for a 1 kHz tone over a second) and its
// amplitude (RMS of the middle half times sqrt 2).
const char* kMeasureScript = R"PY(
import sys, wave, numpy as np
w = wave.open(sys.argv[1], 'rb')
rate, ch, width, n = w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes()
x = np.frombuffer(w.readframes(n), dtype='<i2').astype(np.float64) / 32768.0
mid = x[len(x) // 4: 3 * len(x) // 4]
win = np.hanning(len(mid))
pad = 16 * len(mid)
spec = np.abs(np.fft.rfft(mid * win, pad))
k = int(np.argmax(spec[1:-1])) + 1
a, b, c = np.log(spec[k - 1]), np.log(spec[k]), np.log(spec[k + 1])
delta = 0.5 * (a - c) / (a - 2 * b + c)
freq = (k + delta) * rate / pad
amp = np.sqrt(np.mean(mid ** 2)) * np.sqrt(2.0)
print(rate, ch, width * 8, n, repr(freq), repr(amp))
)PY";

// Residual of a converted file against scipy's polyphase resampler on the
// same source (both compensate their filters' delay, so no alignment is
// needed), over the middle half, in dB relative to the reference.
const char* kResidualScript = R"PY(
import sys, wave, numpy as np, scipy.signal as s
def read(name):
    w = wave.open(name, 'rb')
    n, width = w.getnframes(), w.getsampwidth()
    raw = w.readframes(n)
    return raw, w.getnchannels(), width
raw, ch, width = read(sys.argv[1])
out = np.frombuffer(raw, dtype='<i2').astype(np.float64) / 32768.0
x = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)
ref = s.resample_poly(x, int(sys.argv[3]), int(sys.argv[4]))
n = min(len(out), len(ref))
a, b = n // 4, 3 * n // 4
e = out[a:b] - ref[a:b]
print(repr(10 * np.log10(np.sum(e ** 2) / np.sum(ref[a:b] ** 2))))
)PY";

struct Measured
{
    int rate = 0;
    int channels = 0;
    int bits = 0;
    int frames = 0;
    double freq = 0.0;
    double amp = 0.0;
};

Measured measure(const std::string& wav, const std::string& folder)
{
    std::istringstream in(runPythonScript(kMeasureScript, folder + "/measure.py", "'" + wav + "'"));
    Measured m;
    in >> m.rate >> m.channels >> m.bits >> m.frames >> m.freq >> m.amp;
    return m;
}

// A float WAV of a sine (double-precision phase), `channels` channels, the
// first carrying the tone.
void writeTone(const std::string& path, int rate, int frames, double freq, double amp, int channels = 1)
{
    std::vector<std::vector<float>> data(size_t(channels), std::vector<float>(size_t(frames), 0.0f));
    for (int k = 0; k < frames; ++k)
        data[0][size_t(k)] = float(amp * std::sin(2.0 * M_PI * freq * k / rate));
    std::vector<const float*> rows;
    for (auto& r : data)
        rows.push_back(r.data());
    tTovixAlgCoreWavefileWriterInfo* psWriter =
        TovixAlgCoreWavefileWriterOpen(path.c_str(), "", nullptr, rate, channels, 1);
    ASSERT_NE(psWriter, nullptr);
    ASSERT_EQ(TovixAlgCoreWavefileWriterWrite(psWriter, rows.data(), frames), 0);
    ASSERT_EQ(TovixAlgCoreWavefileWriterClose(psWriter, nullptr), 0);
}

class WavreaderSamplerateconTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString();
    }
    void TearDown() override
    {
        TovixAlgCoreCommonWavreaderFree(m_psReader);
        FilterTest::TearDown();
    }
    // A reader at fs with frame shift F whose channel 0 names `source` at
    // fileRate and `target` as its converted name (as the tab sets them
    // after a rate mismatch).
    tTovixAlgCoreCommonWavreaderWaveAbstraction* channel(int F, float fs, const std::string& source, float fileRate,
                                                         const std::string& target)
    {
        m_psReader = TovixAlgCoreCommonWavreaderInit(psRoot, psRootProfiler, nullptr, "", "", "", F, fs, 1);
        EXPECT_NE(m_psReader, nullptr);
        tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &m_psReader->psWaveAbstraction[0];
        std::snprintf(psCh->pcFileName, sizeof(psCh->pcFileName), "%s", source.c_str());
        std::snprintf(psCh->pcConvertedFileName, sizeof(psCh->pcConvertedFileName), "%s", target.c_str());
        psCh->fFileSampleRate = fileRate;
        return psCh;
    }
    QTemporaryDir m_dir;
    std::string m_folder;
    tTovixAlgCoreCommonWavreader* m_psReader = nullptr;
};

}  // namespace

// Which converter takes a pair of rates: the frame-based one for integer and
// near-integer ratios, the general resampler for the rest, none for equal or
// invalid rates.
TEST(WavreaderSampleratecon, ConverterChoiceFollowsTheRatio)
{
    struct Case
    {
        float in, out;
        int kind;
    } const cases[] = {
        {48000.0f, 44100.0f, 2}, {44100.0f, 48000.0f, 2}, {22050.0f, 44100.0f, 1}, {96000.0f, 48000.0f, 1},
        {16000.0f, 48000.0f, 1}, {44100.0f, 44100.0f, 0}, {0.0f, 44100.0f, 0},     {44100.0f, -1.0f, 0},
        {NAN, 44100.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TovixAlgCoreCommonWavreaderSamplerateconPossible(c.in, c.out, 64), c.kind) << c.in << " -> " << c.out;
}

// A 1 kHz tone converted to the system rate keeps its frequency within
// 0.1 Hz and its level within the converter's passband ripple: 0 to -0.5 dB
// for the frame-based converter (its integer stage is an elliptic design
// with 0.5 dB ripple), 0.1 dB for the general resampler; 16-bit rounding
// adds about 1e-5 relative, allowed as 0.05 dB.  The copy is a
// 16-bit mono WAV at the system rate whose length is the converted whole
// blocks times the ratio (within 2 samples: block rounding of the
// frame-based converter, the general resampler's rounding of its tail).
TEST_F(WavreaderSamplerateconTest, ToneKeepsFrequencyLevelAndLength)
{
    struct Case
    {
        int in;
        float out;
        int kind;
        double minDb, maxDb;
        int up, down;  // the polyphase reference's factors (general resampler only)
    } const cases[] = {
        {48000, 44100.0f, 2, -0.1, 0.1, 147, 160},
        {44100, 48000.0f, 2, -0.1, 0.1, 160, 147},
        {22050, 44100.0f, 1, -0.55, 0.05, 0, 0},
        {96000, 48000.0f, 1, -0.55, 0.05, 0, 0},
    };
    const int F = 64;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.in) + " -> " + std::to_string(int(c.out)));
        const int frames = 2 * c.in + 37;  // a tail shorter than one block stays unconverted
        const std::string source = m_folder + "/tone_" + std::to_string(c.in) + ".wav";
        const std::string target = m_folder + "/tone_" + std::to_string(c.in) + "_conv.wav";
        writeTone(source, c.in, frames, 1000.0, 0.5);
        tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = channel(F, c.out, source, float(c.in), target);
        ASSERT_EQ(TovixAlgCoreCommonWavreaderSamplerateconPossible(float(c.in), c.out, F), c.kind);
        tTovixAlgCoreCommonWavreaderSampleratecon* ps = TovixAlgCoreCommonWavreaderSamplerateconInit(m_psReader, psCh);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iOutputBlock, int(float(F) * (c.out / float(c.in))));
        EXPECT_EQ(ps->psSampleratecon != nullptr, c.kind == 1);
        int p = 0;
        int blocks = 0;
        while (p < 100)
        {
            const int q = TovixAlgCoreCommonWavreaderSamplerateconProcess(ps);
            ASSERT_GE(q, p);
            p = q;
            ++blocks;
            ASSERT_LE(blocks, frames / F);
        }
        // 100 comes with the block after which fewer than F frames are left.
        EXPECT_EQ(blocks, frames / F);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));  // still under its temporary name
        EXPECT_EQ(TovixAlgCoreCommonWavreaderSamplerateconFree(ps), 0);
        EXPECT_STREQ(psCh->pcConvertedFileName, target.c_str());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(target + ".part")));
        const Measured m = measure(target, m_folder);
        EXPECT_EQ(m.rate, int(c.out));
        EXPECT_EQ(m.channels, 1);
        EXPECT_EQ(m.bits, 16);
        const double expectedFrames = double(frames / F * F) * double(c.out) / double(c.in);
        EXPECT_NEAR(m.frames, expectedFrames, 2.0);
        EXPECT_NEAR(m.freq, 1000.0, 0.1);
        const double db = 20.0 * std::log10(m.amp / 0.5);
        EXPECT_GE(db, c.minDb);
        EXPECT_LE(db, c.maxDb);
        if (c.up > 0)
        {
            // The general resampler against scipy's polyphase resampler:
            // both are far better than 16-bit rounding (-98 dB for this
            // tone), so -50 dB leaves room for either's filter choice.
            const std::string raw = m_folder + "/source.f32";
            tTovixAlgCoreWavefileInfo* psSource = TovixAlgCoreWavefileOpen(source.c_str(), nullptr);
            std::vector<float> x(size_t(psSource->iFrames));
            ASSERT_EQ(TovixAlgCoreWavefileRead(psSource, x.data(), 0, psSource->iFrames, 0), 0);
            TovixAlgCoreWavefileClose(&psSource, nullptr);
            x.resize(size_t(frames / F * F));  // the blocks that were converted
            std::FILE* pf = std::fopen(raw.c_str(), "wb");
            ASSERT_NE(pf, nullptr);
            ASSERT_EQ(std::fwrite(x.data(), sizeof(float), x.size(), pf), x.size());
            std::fclose(pf);
            std::istringstream in(runPythonScript(kResidualScript, m_folder + "/residual.py",
                                                  "'" + target + "' '" + raw + "' " + std::to_string(c.up) + " " +
                                                      std::to_string(c.down)));
            double residualDb = 0.0;
            in >> residualDb;
            EXPECT_LT(residualDb, -50.0);
        }
        TovixAlgCoreCommonWavreaderFree(m_psReader);
        m_psReader = nullptr;
    }
}

// The copy plays through the wave reader at the system rate: it loads
// without a rate mismatch and its samples are the file's.
TEST_F(WavreaderSamplerateconTest, ConvertedFileLoadsAtTheSystemRate)
{
    const std::string source = m_folder + "/speech.wav";
    const std::string target = m_folder + "/speech_conv_from_48khz_to_44khz.wav";
    writeTone(source, 48000, 48000, 1000.0, 0.25, 2);
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = channel(64, 44100.0f, source, 48000.0f, target);
    MessageCapture messages;
    tTovixAlgCoreCommonWavreaderSampleratecon* ps = TovixAlgCoreCommonWavreaderSamplerateconInit(m_psReader, psCh);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Only the first channel is chosen for the samplerate conversion.",
                                  TOVIX_MESSAGE_WARNING));
    while (TovixAlgCoreCommonWavreaderSamplerateconProcess(ps) < 100)
    {
    }
    ASSERT_EQ(TovixAlgCoreCommonWavreaderSamplerateconFree(ps), 0);
    m_psReader->bSamplerateControlActive = 1;
    TovixAlgCoreCommonWavreaderSetFileName(m_psReader, 0, target.c_str());
    EXPECT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(m_psReader), 0);
    EXPECT_TRUE(psCh->bLoaded);
    EXPECT_FALSE(psCh->bRateMismatch);
    tTovixAlgCoreWavefileInfo* psFile = TovixAlgCoreWavefileOpen(target.c_str(), nullptr);
    ASSERT_EQ(TovixAlgCoreWavefileCheck(psFile), 0);
    std::vector<float> file(size_t(psFile->iFrames));
    ASSERT_EQ(TovixAlgCoreWavefileRead(psFile, file.data(), 0, psFile->iFrames, 0), 0);
    TovixAlgCoreWavefileClose(&psFile, nullptr);
    Frames out(1, 64);
    for (int f = 0; f < 100; ++f)
    {
        TovixAlgCoreCommonWavreaderProcess(m_psReader, out.ptr());
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(out.data[0][size_t(k)], file[size_t(f * 64 + k)]) << f * 64 + k;
    }
}

// A conversion stopped before its end (the user's cancel) or whose source
// cannot be read leaves no file under the converted name and no temporary
// file, and its free reports the failure.
TEST_F(WavreaderSamplerateconTest, CancelledOrFailedConversionLeavesNoFile)
{
    const std::string source = m_folder + "/long.wav";
    const std::string target = m_folder + "/long_conv.wav";
    writeTone(source, 48000, 48000, 1000.0, 0.5);
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = channel(64, 44100.0f, source, 48000.0f, target);
    tTovixAlgCoreCommonWavreaderSampleratecon* ps = TovixAlgCoreCommonWavreaderSamplerateconInit(m_psReader, psCh);
    ASSERT_NE(ps, nullptr);
    for (int k = 0; k < 300; ++k)
        ASSERT_LT(TovixAlgCoreCommonWavreaderSamplerateconProcess(ps), 100);
    EXPECT_EQ(TovixAlgCoreCommonWavreaderSamplerateconFree(ps), 1);
    EXPECT_EQ(QDir(QString::fromStdString(m_folder)).entryList(QDir::Files), QStringList{"long.wav"});

    // A source that is not a WAV file: no conversion is set up.
    writeFileBytes(source, "not a wave file at all");
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreCommonWavreaderSamplerateconInit(m_psReader, psCh), nullptr);
    EXPECT_TRUE(messages.contains("cannot read", TOVIX_MESSAGE_ERROR));
    EXPECT_EQ(QDir(QString::fromStdString(m_folder)).entryList(QDir::Files), QStringList{"long.wav"});
    // Null is a failed conversion.
    EXPECT_EQ(TovixAlgCoreCommonWavreaderSamplerateconFree(nullptr), 1);
}

// A complete conversion whose copy cannot be stored under its name (here the
// temporary file vanished before the rename) is reported by name and freed
// as a failure, so the caller does not load a file that is not there.
TEST_F(WavreaderSamplerateconTest, CopyThatCannotBeStoredIsReported)
{
    const std::string source = m_folder + "/b.wav";
    const std::string target = m_folder + "/b_conv.wav";
    writeTone(source, 22050, 22050, 1000.0, 0.25);
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = channel(64, 44100.0f, source, 22050.0f, target);
    tTovixAlgCoreCommonWavreaderSampleratecon* ps = TovixAlgCoreCommonWavreaderSamplerateconInit(m_psReader, psCh);
    ASSERT_NE(ps, nullptr);
    while (TovixAlgCoreCommonWavreaderSamplerateconProcess(ps) < 100)
    {
    }
    ASSERT_EQ(std::remove(ps->pcTempFileName), 0);
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreCommonWavreaderSamplerateconFree(ps), 1);
    EXPECT_TRUE(messages.contains("Wavreader: could not store the converted file as " + target + ": ",
                                  TOVIX_MESSAGE_ERROR))
        << messages.dump();
    EXPECT_EQ(QDir(QString::fromStdString(m_folder)).entryList(QDir::Files), QStringList{"b.wav"});
}

// An existing file under the converted name (an earlier copy, a user's own
// file) is never overwritten: the copy takes the next free name and the
// channel's converted name follows it.
TEST_F(WavreaderSamplerateconTest, ExistingFilesAreNeverOverwritten)
{
    const std::string source = m_folder + "/a.wav";
    const std::string target = m_folder + "/a_conv.wav";
    writeTone(source, 22050, 22050, 1000.0, 0.5);
    writeFileBytes(target, "user data");
    writeFileBytes(m_folder + "/a_conv_2.wav", "more user data");
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = channel(64, 44100.0f, source, 22050.0f, target);
    tTovixAlgCoreCommonWavreaderSampleratecon* ps = TovixAlgCoreCommonWavreaderSamplerateconInit(m_psReader, psCh);
    ASSERT_NE(ps, nullptr);
    while (TovixAlgCoreCommonWavreaderSamplerateconProcess(ps) < 100)
    {
    }
    ASSERT_EQ(TovixAlgCoreCommonWavreaderSamplerateconFree(ps), 0);
    EXPECT_EQ(readFileBytes(target), "user data");
    EXPECT_EQ(readFileBytes(m_folder + "/a_conv_2.wav"), "more user data");
    EXPECT_STREQ(psCh->pcConvertedFileName, (m_folder + "/a_conv_3.wav").c_str());
    const Measured m = measure(psCh->pcConvertedFileName, m_folder);
    EXPECT_EQ(m.rate, 44100);
    EXPECT_NEAR(m.freq, 1000.0, 0.1);
}
