#include "core/syseval/comsys_dtmf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

const double kDtmfPi = 3.14159265358979323846;
const int kDtmfLow[4] = {697, 770, 852, 941};
const int kDtmfHigh[4] = {1209, 1336, 1477, 1633};

class ComsysDtmfTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSysevalComsysDtmfFree(ps), 0);
        ps = nullptr;
        CoreRootTest::TearDown();
    }

    tTovixAlgCoreSysevalComsysDtmf* make(int F, float fs)
    {
        EXPECT_EQ(TovixAlgCoreSysevalComsysDtmfFree(ps), 0);
        ps = TovixAlgCoreSysevalComsysDtmfInit(psRoot, psRootProfiler, F, fs);
        if (ps != nullptr)
            ps->bActive = 1;
        return ps;
    }

    // Runs the numpy model; what it printed.
    std::string model(const std::string& args)
    {
        const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "dtmf_ref.py");
        EXPECT_FALSE(script.empty());
        return runPythonScript(script, m_folder + "dtmf_ref.py", args);
    }

    // The steering value of every whole frame of x.
    std::vector<int> run(const std::vector<float>& x)
    {
        std::vector<int> out;
        const int F = ps->iFrameshift;
        for (size_t j = 0; (j + 1) * size_t(F) <= x.size(); j++)
        {
            int k = -2;
            TovixAlgCoreSysevalComsysDtmfProcess(ps, x.data() + j * size_t(F), &k);
            out.push_back(k);
        }
        return out;
    }

    // n samples of the key (low tone lo, high tone hi, 0.3 each) from sample
    // t0 on, with a harmonic at twice tone `harmonicOf` (0..3 low, 4..7
    // high) dB relative to it.
    static std::vector<float> keySignal(int lo, int hi, float fs, size_t n, double harmonicDb = -1000.0,
                                        int harmonicOf = -1)
    {
        std::vector<float> x(n);
        const double h = harmonicOf < 0 ? 0.0 : 0.3 * std::pow(10.0, harmonicDb / 20.0);
        const double fh = harmonicOf < 0 ? 0.0 : 2.0 * (harmonicOf < 4 ? kDtmfLow[harmonicOf] : kDtmfHigh[harmonicOf - 4]);
        for (size_t i = 0; i < n; i++)
        {
            const double t = double(i) / fs;
            x[i] = float(0.3 * std::sin(2 * kDtmfPi * kDtmfLow[lo] * t) + 0.3 * std::sin(2 * kDtmfPi * kDtmfHigh[hi] * t) +
                         h * std::sin(2 * kDtmfPi * fh * t));
        }
        return x;
    }

    static std::vector<int> reported(const std::vector<int>& steering)
    {
        std::vector<int> keys;
        for (int k : steering)
            if (k >= 0)
                keys.push_back(k);
        return keys;
    }

    static std::vector<int> parseInts(const std::string& text)
    {
        std::istringstream in(text);
        std::vector<int> v;
        int k;
        while (in >> k)
            v.push_back(k);
        return v;
    }

    tTovixAlgCoreSysevalComsysDtmf* ps = nullptr;
};

// Bins from f / fs x N rounded half away from zero, and the rates and sizes
// whose bins or doubled bins leave the spectrum or merge tones refused.
TEST_F(ComsysDtmfTest, ToneBinsAtUsableRatesAndRefusalOfTheOthers)
{
    struct Case
    {
        float fs;
        int N;
        bool ok;
        int low[4], high[4];
    };
    const Case cases[] = {
        {44100.0f, 2048, true, {32, 36, 40, 44}, {56, 62, 69, 76}},
        {16000.0f, 1024, true, {45, 49, 55, 60}, {77, 86, 95, 105}},
        {8000.0f, 256, true, {22, 25, 27, 30}, {39, 43, 47, 52}},
        {6000.0f, 2048, false, {}, {}},   // 2 x 557 > 1024
        {3000.0f, 2048, false, {}, {}},   // the high tones above the Nyquist bin
        {44100.0f, 64, false, {}, {}},    // 697 and 770 Hz both in bin 1
    };
    for (const Case& c : cases)
    {
        writeConfigFile("comsys.ini", "iFftSize = " + std::to_string(c.N) + "\n");
        make(32, c.fs);
        ASSERT_EQ(ps != nullptr, c.ok) << c.fs << " " << c.N;
        if (!c.ok)
            continue;
        EXPECT_EQ(ps->iFftSize, c.N);
        EXPECT_EQ(ps->iSpace, 2);
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(ps->piLowBin[i], c.low[i]) << c.fs << " low " << i;
            EXPECT_EQ(ps->piHighBin[i], c.high[i]) << c.fs << " high " << i;
            EXPECT_EQ(ps->piLowFreq[i], kDtmfLow[i]);
            EXPECT_EQ(ps->piHighFreq[i], kDtmfHigh[i]);
        }
        EXPECT_EQ(ps->psFbAna->iFftSize, c.N);
    }
    // A rate that is not a number never reaches the bins.
    EXPECT_EQ(make(64, std::nanf("")), nullptr);
}

// All 16 keys with noise 40 dB below, frame by frame equal to the numpy
// model; every burst reports its own code (the 1633 Hz column gives 0).
TEST_F(ComsysDtmfTest, AllSixteenKeysEqualTheNumpyModelFrameByFrame)
{
    struct Config
    {
        float fs;
        int F, N;
    };
    for (const Config& c : {Config{44100.0f, 64, 2048}, Config{16000.0f, 80, 1024}})
    {
        writeConfigFile("comsys.ini", "iFftSize = " + std::to_string(c.N) + "\n");
        ASSERT_NE(make(c.F, c.fs), nullptr);
        model("keys " + m_folder + "keys.f32 " + m_folder + "keys.i32 " + std::to_string(int(c.fs)) + " " +
              std::to_string(c.F) + " " + std::to_string(c.N) + " 7");
        const std::vector<float> x = readRawValues<float>(m_folder + "keys.f32");
        const std::vector<int> expected = readRawValues<int>(m_folder + "keys.i32");
        ASSERT_GT(expected.size(), 390u);
        const std::vector<int> steering = run(x);
        ASSERT_EQ(steering.size(), expected.size());
        int iDiffer = 0;
        for (size_t j = 0; j < steering.size(); j++)
            iDiffer += steering[j] != expected[j];
        EXPECT_EQ(iDiffer, 0) << c.fs;
        // Keys in burst order: each burst's code at least once, nothing else.
        std::vector<int> codes;
        for (int k : reported(steering))
            if (codes.empty() || codes.back() != k)
                codes.push_back(k);
        const std::vector<int> order = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
        EXPECT_EQ(codes, order) << c.fs;
    }
}

// A held key: first reported in its second frame, then every iSpace + 1
// frames; a 40 ms key 5 gives 11 reports, as in the model.
TEST_F(ComsysDtmfTest, HeldKeyReportedInItsSecondFrameThenEveryIspacePlusOne)
{
    for (int space : {2, 0, 5})
    {
        writeConfigFile("comsys.ini", "iSpace = " + std::to_string(space) + "\n");
        ASSERT_NE(make(64, 44100.0f), nullptr);
        ASSERT_EQ(ps->iSpace, space);
        const std::vector<float> key = keySignal(2, 2, 44100.0f, 64 * 200);  // key 9
        int iFirstSeen = -1;
        std::vector<int> at;
        for (int j = 0; j < 200; j++)
        {
            int k = -2;
            TovixAlgCoreSysevalComsysDtmfProcess(ps, key.data() + j * 64, &k);
            ASSERT_TRUE(k == -1 || k == 9) << k;
            const bool bSeen = k == 9 || ps->iPreviousKey == 9;
            if (bSeen && iFirstSeen < 0)
                iFirstSeen = j;
            if (k == 9)
                at.push_back(j);
        }
        ASSERT_GE(iFirstSeen, 0);
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at[0], iFirstSeen + 1) << space;
        for (size_t i = 1; i < at.size(); i++)
            EXPECT_EQ(at[i] - at[i - 1], space + 1) << space << " report " << i;
        EXPECT_EQ(int(at.size()), (199 - at[0]) / (space + 1) + 1) << space;
        // Switched off: -1, and the detector state stays as it was.
        ps->bActive = 0;
        int k = -2;
        TovixAlgCoreSysevalComsysDtmfProcess(ps, key.data(), &k);
        EXPECT_EQ(k, -1);
    }

    writeConfigFile("comsys.ini", "");
    ASSERT_NE(make(64, 44100.0f), nullptr);
    const std::string out = model("burst " + m_folder + "b.f32 " + m_folder + "b.i32 44100 64 2048 5 40");
    EXPECT_EQ(parseInts(out), std::vector<int>(11, 5)) << out;
    const std::vector<int> steering = run(readRawValues<float>(m_folder + "b.f32"));
    EXPECT_EQ(steering, readRawValues<int>(m_folder + "b.i32"));
    EXPECT_EQ(reported(steering), std::vector<int>(11, 5));

    // Reset forgets the key seen: the held key is reported again only in
    // the second frame after the reset.
    const std::vector<float> key = keySignal(1, 1, 44100.0f, 64 * 80);  // key 5
    ASSERT_EQ(reported(run(key)).empty(), false);
    ASSERT_EQ(TovixAlgCoreSysevalComsysDtmfReset(ps), 0);
    EXPECT_EQ(ps->iPreviousKey, -1);
    EXPECT_EQ(ps->iHoldFrames, 0);
    int k = -2;
    TovixAlgCoreSysevalComsysDtmfProcess(ps, key.data(), &k);
    EXPECT_EQ(k, -1);
}

// The second-harmonic veto: the thresholds of the numpy model (the same
// window, the power at twice the tone's bin) hold within 0.5 dB for every
// tone; a harmonic 2 dB below the tone vetoes, one 12 dB below does not.
TEST_F(ComsysDtmfTest, HarmonicVetoThresholdsOfTheNumpyModel)
{
    ASSERT_NE(make(64, 44100.0f), nullptr);
    const std::vector<double> thresholds = [&] {
        std::istringstream in(model("veto 44100 64 2048"));
        std::vector<double> v;
        double d;
        while (in >> d)
            v.push_back(d);
        return v;
    }();
    ASSERT_EQ(thresholds.size(), 8u);
    for (int tone = 0; tone < 8; tone++)
    {
        const int lo = tone < 4 ? tone : 0;
        const int hi = tone < 4 ? 0 : tone - 4;
        const int code = TovixAlgCoreSysevalComsysDtmfKeyCode(lo, hi);
        EXPECT_LT(thresholds[size_t(tone)], -2.0) << tone;
        EXPECT_GT(thresholds[size_t(tone)], -12.0) << tone;
        struct Level
        {
            double db;
            bool bKey;
        };
        for (const Level& l : {Level{thresholds[size_t(tone)] - 0.5, true}, Level{thresholds[size_t(tone)] + 0.5, false},
                               Level{-12.0, true}, Level{-2.0, false}})
        {
            ASSERT_EQ(TovixAlgCoreSysevalComsysDtmfReset(ps), 0);
            const std::vector<int> keys =
                reported(run(keySignal(lo, hi, 44100.0f, 64 * 100, l.db, tone)));
            EXPECT_EQ(!keys.empty(), l.bKey) << "tone " << tone << " at " << l.db << " dB";
            for (int k : keys)
                EXPECT_EQ(k, code);
        }
    }
}

// A key is a pair of tones that holds the frame (its telephone band): two
// tones at 15 dB above white noise are reported whatever their twist up to
// 8 dB either way and their offset up to 1.5 % below (the single-bin group
// rule misses some pairs 1.5 % above, as before); one tone of a pair in
// noise, a pair 12 dB apart, and a pair under a louder hum give no key
// (each key of the pad in turn, 125 ms each, at 44.1 kHz).
TEST_F(ComsysDtmfTest, OnlyPairsThatHoldTheFrameMakeKeys)
{
    ASSERT_NE(make(64, 44100.0f), nullptr);
    struct Case
    {
        const char* pcName;
        double dLow, dHigh;  // amplitudes of the low and the high tone
        double dOffset;      // relative frequency offset of both tones
        double dHum;         // amplitude of a 300 Hz hum
        bool bKey;
    };
    const Case cases[] = {
        {"pair", 0.2, 0.2, 0.0, 0.0, true},
        {"twist -8 dB", 0.2, 0.2 * std::pow(10.0, -8.0 / 20.0), 0.0, 0.0, true},
        {"twist +8 dB", 0.2 * std::pow(10.0, -8.0 / 20.0), 0.2, 0.0, 0.0, true},
        {"offset -1.5 %", 0.2, 0.2, -0.015, 0.0, true},
        {"low tone alone", 0.2, 0.0, 0.0, 0.0, false},
        {"high tone alone", 0.0, 0.2, 0.0, 0.0, false},
        {"twist 12 dB", 0.2, 0.2 * std::pow(10.0, -12.0 / 20.0), 0.0, 0.0, false},
        {"pair under a hum", 0.2, 0.2, 0.0, 0.3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        uint32_t seed = 12345;
        auto gauss = [&seed]() {
            // Box-Muller on a fixed linear congruential sequence.
            auto uniform = [&seed]() {
                seed = seed * 1664525u + 1013904223u;
                return (double(seed >> 8) + 0.5) / 16777216.0;
            };
            const double u1 = uniform(), u2 = uniform();
            return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kDtmfPi * u2);
        };
        int iRight = 0, iWrong = 0;
        for (int key = 0; key < 16; key++)
        {
            const int lo = key / 4, hi = key % 4;
            ASSERT_EQ(TovixAlgCoreSysevalComsysDtmfReset(ps), 0);
            // The tones' power over the noise's: 15 dB, taking the louder
            // tone where one is missing.
            const double dPower = 0.5 * std::max(c.dLow * c.dLow + c.dHigh * c.dHigh, 0.08);
            const double dNoise = std::sqrt(dPower / std::pow(10.0, 1.5));
            std::vector<float> x(size_t(44100 / 8));
            for (size_t i = 0; i < x.size(); i++)
            {
                const double t = double(i) / 44100.0;
                x[i] = float(c.dLow * std::sin(2 * kDtmfPi * kDtmfLow[lo] * (1 + c.dOffset) * t) +
                             c.dHigh * std::sin(2 * kDtmfPi * kDtmfHigh[hi] * (1 + c.dOffset) * t + 1.0) +
                             c.dHum * std::sin(2 * kDtmfPi * 300.0 * t) + dNoise * gauss());
            }
            const int code = TovixAlgCoreSysevalComsysDtmfKeyCode(lo, hi);
            for (int k : reported(run(x)))
                (k == code && c.bKey ? iRight : iWrong)++;
        }
        if (c.bKey)
        {
            EXPECT_GE(iRight, 16) << "every key is reported";
        }
        EXPECT_EQ(iWrong, 0) << "keys reported where none is, or the wrong ones";
    }
}

// Talk-off: half a minute of synthetic speech (espeak-ng, five voices at
// three speeds) gives no key, where the group rule alone gave several a
// minute.  The benchmark's comparison runs ten minutes of it.
TEST_F(ComsysDtmfTest, SpeechMakesNoKeys)
{
    ASSERT_NE(make(64, 44100.0f), nullptr);
    const std::string out = runPythonScript(R"(
import os, shutil, subprocess, sys
import numpy as np
folder = sys.argv[1]
espeak, sox = shutil.which("espeak-ng"), shutil.which("sox")
if not (espeak and sox):
    print("skip"); sys.exit(0)
text = ("The quick brown fox jumps over the lazy dog. Please call me back at your earliest convenience. "
        "Numbers like one two three four five six seven eight nine zero are spoken here. ")
parts = []
for i, voice in enumerate(["en", "en+f3", "en+m3", "de", "fr"]):
    wav, raw = os.path.join(folder, "s.wav"), os.path.join(folder, "s.f32")
    subprocess.run([espeak, "-v", voice, "-s", str(140 + 20 * (i % 3)), "-p", str(30 + 15 * (i % 4)),
                    "-w", wav, text], check=True)
    subprocess.run([sox, wav, "-t", "raw", "-e", "floating-point", "-b", "32", "-r", "44100", "-c", "1", raw],
                   check=True)
    parts.append(np.fromfile(raw, dtype=np.float32))
x = np.concatenate(parts)
(x / max(1e-9, np.max(np.abs(x))) * 0.5).astype(np.float32).tofile(os.path.join(folder, "speech.f32"))
print("%.1f" % (len(x) / 44100.0))
)",
                                            m_folder + "speech.py", m_folder);
    if (out.rfind("skip", 0) == 0)
        GTEST_SKIP() << "espeak-ng or sox is not installed";
    const std::vector<float> x = readRawValues<float>(m_folder + "speech.f32");
    ASSERT_GT(x.size(), size_t(44100 * 20)) << out;
    const std::vector<int> keys = reported(run(x));
    std::printf("speech %.1f s: %zu keys\n", x.size() / 44100.0, keys.size());
    EXPECT_TRUE(keys.empty()) << keys.size() << " keys, the first " << (keys.empty() ? -1 : keys[0]);
}

}  // namespace
