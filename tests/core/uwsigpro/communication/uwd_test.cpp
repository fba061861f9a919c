// The data modem: its generator against numpy, the coder's packages, the
// closed loop, the receiver with skipped positions, parity under noise and
// the bit error rate against the non-coherent BFSK bound, and the refusal of
// parameter sets that cannot make a modem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/pal/pal_lanes.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/communication/uwd.h"
#include "core_root_fixture.h"
#include "test_support.h"
#include "uwd_fixture.h"

namespace
{

const char kModemFile[] = "sonar_processing_underwater_data_comm.ini";

std::vector<double> numbersOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> v;
    double d;
    while (in >> d)
        v.push_back(d);
    return v;
}

class UwdTest : public CoreRootTest
{
protected:
    tTovixAlgCoreUwd* start(const UwdModemFile& file, int iFrameshift = 256, float fs = 48000.0f)
    {
        writeConfigFile(kModemFile, file.text());
        ps = TovixAlgCoreUwdInit(psRoot, psRootProfiler, iFrameshift, fs);
        return ps;
    }
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
        }
        ps = nullptr;
        CoreRootTest::TearDown();
    }
    // The lines a script of this folder prints (by default the reference).
    std::vector<std::string> python(const std::string& args, const std::string& script = "uwd_ref.py")
    {
        const std::string out = runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/" + script),
                                                m_folder + script, args);
        std::vector<std::string> lines;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    // Energy per bit and the noise deviation for an Eb/N0 in dB (N0/2 the
    // two-sided noise density: the variance of each sample).
    double noiseSigma(double dEbN0Db) const
    {
        const tTovixAlgCoreUwdGenerator* g = ps->psGeneratorSending;
        double dEnergy = 0.0;
        for (int k = 0; k < g->iNumHoppingFrequencies; ++k)
            for (int m = 0; m < g->iSamplesPerBit; ++m)
                dEnergy += double(g->ppfSignalPartBit[m][k]) * g->ppfSignalPartBit[m][k];
        const double dEb = dEnergy / g->iNumHoppingFrequencies;
        return std::sqrt(dEb / (2.0 * std::pow(10.0, dEbN0Db / 10.0)));
    }
    std::vector<T_INT> sinkBits() const
    {
        const tTovixAlgCoreUwdDecoder* d = ps->psDecoder;
        return std::vector<T_INT>(d->pbSinkBuffer, d->pbSinkBuffer + d->iSinkWriteIndex);
    }

    tTovixAlgCoreUwd* ps = nullptr;
};

TEST_F(UwdTest, HopTablesParityChirpsWindowsAndBitsAgreeWithNumpy)
{
    // Hop tables, with the two of 16 and 10 hops spelled out.
    const std::vector<T_INT> h16 = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    const std::vector<T_INT> h10 = {1, 3, 5, 7, 9, 2, 4, 6, 8, 10};
    const int hops[] = {16, 10, 1, 2, 7, 33};
    std::ostringstream args;
    for (int h : hops)
        args << "hop " << h << " ";
    const std::vector<std::string> hopLines = python(args.str());
    ASSERT_EQ(hopLines.size(), std::size(hops));
    for (size_t i = 0; i < std::size(hops); ++i)
    {
        const int H = hops[i];
        std::vector<T_INT> table(static_cast<size_t>(2 * H));
        TovixAlgCoreUwdHoppingTable(H, table.data());
        const std::vector<double> ref = numbersOf(hopLines[i]);
        ASSERT_EQ(ref.size(), table.size()) << H;
        for (size_t e = 0; e < table.size(); ++e)
            EXPECT_EQ(table[e], static_cast<T_INT>(ref[e])) << "H " << H << " entry " << e;
        const std::vector<T_INT>* literal = H == 16 ? &h16 : (H == 10 ? &h10 : nullptr);
        for (int k = 0; literal != nullptr && k < H; ++k)
        {
            EXPECT_EQ(table[static_cast<size_t>(2 * k)], (*literal)[static_cast<size_t>(k)]) << H;
            EXPECT_EQ(table[static_cast<size_t>(2 * k + 1)], (*literal)[static_cast<size_t>(k)] + H) << H;
        }
    }

    // Generators of several sets: parity sizes, frequencies, chirp and bits.
    struct Case
    {
        int H, L;
        bool bParity;
        char cChirp, cWindow;
        float c;
        int N, iRate;
        float f0, f1;
        int P, D, iBlock;
    };
    const Case cases[] = {
        {16, 32, true, 'l', 'h', 0.0f, 512, 1000, 2000.0f, 6000.0f, 2, 28, 15},
        {10, 48, true, 'e', 'c', 0.0f, 300, 700, 1500.0f, 9000.0f, 3, 43, 15},
        {1, 17, true, 'r', 't', 0.3f, 257, 2000, 1000.0f, 7000.0f, 2, 13, 8},
        {8, 40, false, 'x', 'n', 0.0f, 64, 960, 0.0f, 0.0f, 0, 38, 0},
        {4, 16, true, 'l', 't', 0.5f, 100, 1200, 3000.0f, 4000.0f, 1, 13, 15},
    };
    const float fs = 48000.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("chirp ") + c.cChirp + " window " + c.cWindow + " H " + std::to_string(c.H));
        tTovixAlgCoreUwdParamSet set = {};
        set.fBandStart = 4000.0f;
        set.fBandEnd = 12000.0f;
        set.iHopping = c.H;
        set.iSourceBufferPackageLength = 4;
        set.iDatarate = c.iRate;
        set.cSignalForm = 's';
        set.cWindowing = c.cWindow;
        set.fWindowingConstant = c.c;
        set.iPackageDataLength = c.L;
        set.cChirpType = c.cChirp;
        set.iChirpLength = c.N;
        set.fChirpStart = c.f0;
        set.fChirpEnd = c.f1;
        set.bParityCheck = c.bParity;
        ASSERT_EQ(TovixAlgCoreUwdCheckSet(&set, "Sending", fs), 0);
        tTovixAlgCoreUwdGenerator* g = TovixAlgCoreUwdGeneratorInit(psRoot, psRootProfiler, 64, fs, &set);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->iNumParityBits, c.P);
        EXPECT_EQ(g->iPayloadLength, c.D);
        EXPECT_EQ(g->iParityBlockLength, c.iBlock);
        const int S = static_cast<int>(std::ceil(fs / float(c.iRate)));
        EXPECT_EQ(g->iSamplesPerBit, S);
        EXPECT_EQ(g->iPackageLength, S * c.L + c.N);
        EXPECT_EQ(g->iReceiveBufferLength, 64 * ((S * c.L + c.N) / 64 + 5));
        const double dDelta = 8000.0 / (2 * c.H - 1);
        for (int k = 0; k < 2 * c.H; ++k)
            EXPECT_NEAR(g->pfBandHoppedFrequencies[k], 4000.0 + (g->piHoppingSort[k] - 1) * dDelta, 1e-3);
        if (c.H == 1)
        {
            EXPECT_FLOAT_EQ(g->pfBandHoppedFrequencies[0], 4000.0f);
            EXPECT_FLOAT_EQ(g->pfBandHoppedFrequencies[1], 12000.0f);
        }
        std::ostringstream a;
        a << "chirp " << c.cChirp << " " << c.N << " " << fs << " " << c.f0 << " " << c.f1 << " " << c.cWindow << " "
          << c.c << " ";
        const int kBits[] = {0, 2 * c.H - 1};
        for (int k : kBits)
            a << "bit " << fs << " " << std::to_string(double(g->pfBandHoppedFrequencies[k])) << " " << S << " "
              << c.cWindow << " " << c.c << " ";
        const std::vector<std::string> lines = python(a.str());
        ASSERT_EQ(lines.size(), 3u);
        const std::vector<double> chirp = numbersOf(lines[0]);
        ASSERT_EQ(static_cast<int>(chirp.size()), c.N);
        double dWorst = 0.0;
        for (int j = 0; j < c.N; ++j)
            dWorst = std::max(dWorst, std::fabs(chirp[static_cast<size_t>(j)] - g->pfSignalStartChirp[j]));
        EXPECT_LT(dWorst, 1e-5) << "chirp";
        for (int b = 0; b < 2; ++b)
        {
            // The frequency went to python as printed: compare with the
            // phase error that rounding gives (below 1e-6 Hz x 2 pi m / fs).
            const std::vector<double> bit = numbersOf(lines[static_cast<size_t>(1 + b)]);
            ASSERT_EQ(static_cast<int>(bit.size()), S);
            double dBitWorst = 0.0;
            for (int m = 0; m < S; ++m)
                dBitWorst = std::max(dBitWorst, std::fabs(bit[static_cast<size_t>(m)] - g->ppfSignalPartBit[m][kBits[b]]));
            EXPECT_LT(dBitWorst, 1e-5) << "bit waveform " << kBits[b];
        }
        EXPECT_EQ(TovixAlgCoreUwdGeneratorFree(g), 0);
    }

    // The windows on their own, with the lengths where they turn.
    std::ostringstream w;
    const int lengths[] = {2, 3, 16, 48, 69};
    const char kinds[] = {'c', 'h', 't', 'n'};
    for (char kind : kinds)
        for (int M : lengths)
            w << "window " << kind << " " << M << " 0.25 ";
    const std::vector<std::string> wl = python(w.str());
    ASSERT_EQ(wl.size(), std::size(kinds) * std::size(lengths));
    size_t line = 0;
    for (char kind : kinds)
        for (int M : lengths)
        {
            std::vector<T_FLOAT> ones(static_cast<size_t>(M), 1.0f);
            TovixAlgCoreUwdApplyWindow(ones.data(), kind, M, 0.25f);
            const std::vector<double> ref = numbersOf(wl[line++]);
            ASSERT_EQ(static_cast<int>(ref.size()), M);
            for (int m = 0; m < M; ++m)
                EXPECT_NEAR(ones[static_cast<size_t>(m)], ref[static_cast<size_t>(m)], 1e-5) << kind << " " << M << " " << m;
        }
}

TEST_F(UwdTest, CrossCorrelationAndTheFrequencyDomainChirpEnergyEqualDirectSums)
{
    UwdModemFile file;
    file.iChirpLength = 300;
    ASSERT_NE(start(file), nullptr);
    std::mt19937 rng(7);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    const int lengths[][2] = {{5, 3}, {3, 5}, {48, 48}, {1, 4}};
    for (const auto& n : lengths)
    {
        std::vector<T_FLOAT> x(static_cast<size_t>(n[0])), y(static_cast<size_t>(n[1]));
        for (auto& v : x)
            v = gauss(rng);
        for (auto& v : y)
            v = gauss(rng);
        std::vector<T_FLOAT> out(static_cast<size_t>(n[0] + n[1] - 1));
        TovixAlgCoreUwdCrossCorrelate(x.data(), y.data(), out.data(), n[0], n[1]);
        for (int i = 0; i < n[0] + n[1] - 1; ++i)
        {
            double d = 0.0;
            for (int m = 0; m < n[1]; ++m)
            {
                const int j = m + i - (n[1] - 1);
                if (j >= 0 && j < n[0])
                    d += double(x[static_cast<size_t>(j)]) * y[static_cast<size_t>(m)];
            }
            EXPECT_NEAR(out[static_cast<size_t>(i)], d, 1e-5) << n[0] << "x" << n[1] << " lag " << i;
        }
    }
    // Chirp energy: the receiver's form against the squared direct
    // correlation, for the chirp itself, noise and the chirp in noise.
    const tTovixAlgCoreUwdGenerator* g = ps->psGeneratorReceiving;
    const int N = g->iChirpLength;
    for (int iCase = 0; iCase < 3; ++iCase)
    {
        std::vector<T_FLOAT> win(static_cast<size_t>(N));
        for (int j = 0; j < N; ++j)
            win[static_cast<size_t>(j)] =
                (iCase != 1 ? g->pfSignalStartChirp[(j + 17 * (iCase == 2)) % N] : 0.0f) + (iCase > 0 ? gauss(rng) : 0.0f);
        std::vector<T_FLOAT> r(static_cast<size_t>(2 * N - 1));
        TovixAlgCoreUwdCrossCorrelate(win.data(), g->pfSignalStartChirp, r.data(), N, N);
        double dDirect = 0.0;
        for (T_FLOAT v : r)
            dDirect += double(v) * v;
        const double dFft = TovixAlgCoreUwdChirpEnergy(ps->psReceiver, win.data(), N);
        EXPECT_NEAR(dFft / dDirect, 1.0, 1e-4) << iCase;
    }
}

TEST_F(UwdTest, HelloWorldArrivesInThePredictedFrameWithCountersInAgreement)
{
    UwdModemFile file;  // S = 48, L = 32, N = 64: 1600 samples, 6.25 frames of 256 a package
    ASSERT_NE(start(file), nullptr);
    const std::vector<T_INT> bits = uwdBitsOfText("Hello World!");
    ASSERT_EQ(bits.size(), 96u);
    const T_INT D = ps->psGeneratorSending->iPayloadLength;
    ASSERT_EQ(D, 28);
    EXPECT_EQ(TovixAlgCoreUwdWriteMessage(ps->psCoder, ps->psGeneratorSending, bits.data(), 96), 7 - 4);
    // Each package takes 6.25 frames: it ends at sample 64 of its seventh
    // frame, and the next starts with the frame after: package j starts in
    // frame 7 j.  Its last bit ends at sample 1,600 of the package, in frame
    // 7 j + 6, where it is decided (the chirp found within the 64 samples
    // before or 192 after its true position keeps it there).
    std::vector<int> decodedIn;
    for (int f = 0; f < 60; ++f)
    {
        const int before = ps->psDecoder->iNumPackagesReceived;
        TovixAlgCoreUwdProcess(ps);
        if (ps->psDecoder->iNumPackagesReceived != before)
            decodedIn.push_back(f);
    }
    EXPECT_EQ(decodedIn, (std::vector<int>{6, 13, 20, 27}));
    EXPECT_EQ(ps->psCoder->iNumPackagesCoded, 4);
    EXPECT_EQ(ps->psCoder->iNumPackagesSent, 4);
    EXPECT_EQ(ps->psDecoder->iNumPackagesReceived, 4);
    EXPECT_EQ(ps->psDecoder->iNumPackagesLost, 0);
    EXPECT_EQ(TovixAlgCoreUwdFreePackages(ps->psCoder), 7);
    std::vector<T_INT> expected = bits;
    expected.resize(4 * 28, 0);
    EXPECT_EQ(sinkBits(), expected);
    EXPECT_EQ(ps->psDecoder->iMessageEndIndex, 3 * 28);
}

TEST_F(UwdTest, CoderPackagesCapacityAndEndFlags)
{
    UwdModemFile file;
    file.iBuffer = 4;
    file.iChirpLength = 256;  // 48 x 32 + 256 = 1792 samples: 7 frames, then a silent one
    ASSERT_NE(start(file), nullptr);
    tTovixAlgCoreUwdCoder* c = ps->psCoder;
    const tTovixAlgCoreUwdGenerator* g = ps->psGeneratorSending;
    std::vector<T_INT> ones(200, 1);
    // 28 bits are one package, 29 two; at most B - 1 = 3 wait.
    EXPECT_EQ(TovixAlgCoreUwdWriteMessage(c, g, ones.data(), 28), 2);
    EXPECT_EQ(TovixAlgCoreUwdWriteMessage(c, g, ones.data(), 29), 0);
    const int iWriteBefore = c->iSourceWriteIndex;
    EXPECT_EQ(TovixAlgCoreUwdWriteMessage(c, g, ones.data(), 1), -1);
    EXPECT_EQ(c->iSourceWriteIndex, iWriteBefore);
    // The two messages were written between two frames: the last package
    // of each carries the end flag (a single "last package" index would
    // have marked only the second, and the receiver would have run the
    // first message's padding into the second).
    TovixAlgCoreUwdCoderProcess(c, g);
    ASSERT_EQ(c->iNumPackagesCoded, 3);
    std::vector<T_INT> flags;
    for (int k = 0; k < 3; ++k)
    {
        const T_INT* pb = c->pbCodedBuffer + k * 32;
        flags.push_back(pb[0]);
        EXPECT_EQ(pb[1], 1);
        // Every parity group (with its parity bit) holds an odd number of ones.
        for (int i = 0; i < 2; ++i)
        {
            int n = 0;
            for (int b = i; b < 32; b += 2)
                n += pb[b];
            EXPECT_EQ(n % 2, 1) << "package " << k << " group " << i;
        }
    }
    EXPECT_EQ(flags, (std::vector<T_INT>{1, 0, 1}));
    // The second message's second package has one bit and 27 zeros.
    const T_INT* pb2 = c->pbCodedBuffer + 2 * 32;
    EXPECT_EQ(pb2[2], 1);
    for (int b = 3; b < 30; ++b)
        EXPECT_EQ(pb2[b], 0) << b;
    // A package of 7 whole frames ends at the first sample of the eighth
    // frame, which is silent; the next package starts in the ninth.
    std::vector<float> firstNonZero;
    int iStartsSeen = 0;
    bool bWasSilent = true;
    std::vector<int> starts;
    for (int f = 0; f < 24; ++f)
    {
        TovixAlgCoreUwdProcess(ps);
        bool bSilent = true;
        for (int i = 0; i < 256; ++i)
            bSilent = bSilent && ps->pfOutput[i] == 0.0f;
        if (!bSilent && bWasSilent)
        {
            starts.push_back(f);
            ++iStartsSeen;
        }
        bWasSilent = bSilent;
        if (f == 7)
        {
            // The fourth package is refused until one has been sent whole.
            EXPECT_EQ(TovixAlgCoreUwdFreePackages(c), 1);
        }
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 8, 16}));
    EXPECT_EQ(c->iNumPackagesSent, 3);
    EXPECT_EQ(TovixAlgCoreUwdFreePackages(c), 3);
    EXPECT_EQ(ps->psDecoder->iNumPackagesReceived, 3);
}

TEST_F(UwdTest, SkippedPositionsDecideEveryBitWhereverABitEnds)
{
    // S = ceil(48000 / 696) = 69 and every fourth position searched: with
    // the completion rule "p >= end before the wrap" a bit ending on one of
    // the last three ring positions never completed and the receiver stayed
    // synchronised for good.
    UwdModemFile file;
    file.iDatarate = 696;
    file.iSampleSkipConv = 3;
    file.iBuffer = 16;
    ASSERT_NE(start(file), nullptr);
    ASSERT_EQ(ps->psGeneratorReceiving->iSamplesPerBit, 69);
    ASSERT_EQ(ps->psReceiver->iSampleSkipConv, 3);
    std::mt19937 rng(3);
    std::vector<T_INT> sent;
    std::vector<T_INT> chunk(28);
    for (int f = 0; f < 2000; ++f)
    {
        if (TovixAlgCoreUwdFreePackages(ps->psCoder) > 0)
        {
            for (auto& b : chunk)
                b = static_cast<T_INT>(rng() & 1u);
            ASSERT_GE(TovixAlgCoreUwdWriteMessage(ps->psCoder, ps->psGeneratorSending, chunk.data(), 28), 0);
            sent.insert(sent.end(), chunk.begin(), chunk.end());
        }
        TovixAlgCoreUwdProcess(ps);
    }
    const int iSent = ps->psCoder->iNumPackagesSent;
    // One package = 69 x 32 + 512 = 2720 samples; 2000 frames hold 187.
    EXPECT_GE(iSent, 180);
    const int iReceived = ps->psDecoder->iNumPackagesReceived;
    EXPECT_GE(iReceived, iSent - 1);
    EXPECT_LE(iReceived, iSent);
    EXPECT_EQ(ps->psDecoder->iNumPackagesLost, 0);
    // The sink wraps every 16 packages: compare the last packages it holds.
    const tTovixAlgCoreUwdDecoder* d = ps->psDecoder;
    const int iSinkPackages = d->iSinkLength / 28;
    const int iEnd = d->iSinkWriteIndex / 28;
    for (int j = 1; j <= 8; ++j)
    {
        const int iPackage = iReceived - j;
        const int iSlot = ((iEnd - j) % iSinkPackages + iSinkPackages) % iSinkPackages;
        for (int b = 0; b < 28; ++b)
            ASSERT_EQ(d->pbSinkBuffer[iSlot * 28 + b], sent[static_cast<size_t>(iPackage * 28 + b)])
                << "package " << iPackage << " bit " << b;
    }
}

// A set for noisy channels: the chirp search energy is the sum of the
// squared correlation over all lags, which white noise raises in proportion
// to the chirp's band: a narrow chirp (16 to 16.5 kHz as the formula grows)
// stands out of the noise, unwindowed bits keep the detector's full energy.
UwdModemFile noisyChannelFile()
{
    UwdModemFile file;
    file.cWindowing = 'n';
    file.fChirpStart = 16000.0f;
    file.fChirpEnd = 16250.0f;
    file.iChirpLength = 120;
    file.iSampleSkipConv = 1;
    return file;
}

// Sender, noise, receiver: the harness between the two halves.
struct NoisyLoop
{
    NoisyLoop(tTovixAlgCoreUwd* psModem, double dNoise, unsigned uSeed) : ps(psModem), dSigma(dNoise), rng(uSeed) {}
    tTovixAlgCoreUwd* ps;
    double dSigma;
    std::mt19937 rng;
    std::vector<T_INT> sent;  // payload and control bits of every package sent, in order
    int iBitErrors = 0, iBitsCompared = 0, iParityFailures = 0, iReceivedSeen = 0, iFrame = 0;
    std::vector<std::vector<T_INT>> passing;  // payloads of packages whose parity holds
    // The bit detector alone: the receiver is put in step with each package
    // as it starts (its first bit right after the chirp), not searching.
    bool bPerfectTiming = false;
    // With perfect timing: the receiver is put iStartOffset samples off the
    // true start and left to find it (bFindTiming); iStartError collects
    // where it read each package, relative to the true start.
    bool bFindTiming = false;
    int iStartOffset = 0;
    int iTrueStart = -1;
    std::vector<int> startErrors;

    void frame(std::vector<T_INT>& chunk)
    {
        tTovixAlgCoreUwdCoder* c = ps->psCoder;
        const tTovixAlgCoreUwdGenerator* g = ps->psGeneratorSending;
        if (TovixAlgCoreUwdFreePackages(c) > 0)
        {
            for (auto& b : chunk)
                b = static_cast<T_INT>(rng() & 1u);
            TovixAlgCoreUwdWriteMessage(c, g, chunk.data(), static_cast<T_INT>(chunk.size()));
            // The package as the coder will make it.
            std::vector<T_INT> pkg(static_cast<size_t>(g->iPackageDataLength), 0);
            pkg[0] = g->bSetMessageEndMarker ? 1 : 0;
            pkg[1] = 1;
            std::copy(chunk.begin(), chunk.end(), pkg.begin() + 2);
            if (g->bParityCheck)
                TovixAlgCoreUwdAddParity(pkg.data(), g);
            sent.insert(sent.end(), pkg.begin(), pkg.end());
        }
        TovixAlgCoreUwdSenderProcess(ps->psSender, g, c, ps->pfOutput);
        std::normal_distribution<double> gauss(0.0, dSigma);
        for (int i = 0; i < ps->iFrameshift; ++i)
            ps->pfOutput[i] += static_cast<T_FLOAT>(gauss(rng));
        tTovixAlgCoreUwdReceiver* r = ps->psReceiver;
        if (bPerfectTiming)
            r->fMeanCorrelationEnergy = 1e30f;  // no search of its own
        // In the package's second frame (the chirp, shorter than a frame,
        // lies in the first): its first bit starts N samples after the
        // package, which began one frame before this one.
        if (bPerfectTiming && ps->psSender->bSending && ps->psSender->iSendPosition == 2 * ps->iFrameshift)
        {
            r->bChirpDetected = 0;
            r->iSearchCountdown = 0;
            r->bSynchronized = 1;
            r->bTimingSet = bFindTiming ? 0 : 1;  // else read at exactly this start
            r->iBitCount = 0;
            iTrueStart = (r->iWritePosition - ps->iFrameshift + ps->psGeneratorReceiving->iChirpLength +
                          r->iRingLength) % r->iRingLength;
            r->iBitStart = (iTrueStart + iStartOffset + r->iRingLength) % r->iRingLength;
        }
        TovixAlgCoreUwdReceiverProcess(ps->psReceiver, ps->psGeneratorReceiving, ps->psDecoder, ps->pfOutput);
        if (iTrueStart >= 0 && r->bSynchronized && r->bTimingSet)
        {
            const int R = r->iRingLength;
            const int iRead = (r->iBitStart - r->iBitCount * ps->psGeneratorReceiving->iSamplesPerBit) % R;
            int iError = ((iRead - iTrueStart) % R + R) % R;
            if (iError > R / 2)
                iError -= R;
            startErrors.push_back(iError);
            iTrueStart = -1;
        }
        const tTovixAlgCoreUwdDecoder* d = ps->psDecoder;
        if (d->iNumPackagesReceived != iReceivedSeen)
        {
            // One package a frame at most (a package is longer than a frame).
            const int L = g->iPackageDataLength, P = g->iNumParityBits;
            const T_INT* pb = ps->psReceiver->pbCurrentBits;
            // The queue never runs dry, so package j starts in frame j x fp
            // (fp: its frames and, when it ends on a boundary, the silent
            // one); it is decided close to its last sample.
            const int iLength = g->iPackageLength, F = ps->iFrameshift;
            const int fp = iLength / F + 1;
            const long lNearest = (static_cast<long>(iFrame) * F + F / 2 - iLength + fp * F / 2) / (fp * F);
            const size_t iOffset = static_cast<size_t>(lNearest) * static_cast<size_t>(L);
            bool bFail = false;
            for (int i = 0; i < P; ++i)
            {
                int n = 0;
                for (int b = i; b < L; b += P)
                    n += pb[b];
                bFail = bFail || n % 2 == 0;
            }
            iParityFailures += bFail;
            if (!bFail)
                passing.emplace_back(pb + 2, pb + 2 + g->iPayloadLength);
            if (iOffset + static_cast<size_t>(L) <= sent.size())
                for (int b = 0; b < L; ++b)
                {
                    iBitErrors += pb[b] != sent[iOffset + static_cast<size_t>(b)];
                    ++iBitsCompared;
                }
            iReceivedSeen = d->iNumPackagesReceived;
        }
        ++iFrame;
    }
};

TEST_F(UwdTest, UnderNoiseLostPackagesAreTheParityFailuresAndTheSinkHoldsOnlyPassingOnes)
{
    UwdModemFile file = noisyChannelFile();
    file.iBuffer = 64;  // the sink is not read here: room for every package
    ASSERT_NE(start(file), nullptr);
    NoisyLoop loop(ps, noiseSigma(6.0), 11);
    std::vector<T_INT> chunk(28);
    for (int f = 0; f < 7 * 400; ++f)  // 400 packages of 1,656 samples
        loop.frame(chunk);
    const tTovixAlgCoreUwdDecoder* d = ps->psDecoder;
    EXPECT_EQ(d->iNumPackagesReceived, loop.iReceivedSeen);
    EXPECT_GE(d->iNumPackagesReceived, 30);  // the chirp search finds about a tenth of them at 6 dB
    EXPECT_GT(loop.iParityFailures, 0);  // at 6 dB some packages fail
    EXPECT_EQ(d->iNumPackagesLost, loop.iParityFailures);
    std::vector<T_INT> expected;
    for (const auto& p : loop.passing)
        expected.insert(expected.end(), p.begin(), p.end());
    ASSERT_EQ(d->iSinkWriteIndex, static_cast<int>(expected.size()));
    EXPECT_EQ(sinkBits(), expected);
    std::printf("6 dB: %d packages sent, %d received, %d lost\n", ps->psCoder->iNumPackagesSent,
                d->iNumPackagesReceived, d->iNumPackagesLost);
}

TEST_F(UwdTest, BitErrorRateAtTenDbIsWithinTwiceTheNonCoherentBound)
{
    // The bit detector in white noise with the package timing given, at 6,
    // 10 and 12 dB, against the non-coherent BFSK bound 0.5 exp(-Eb/2N0);
    // then the whole
    // loop, chirp search and timing included, at 10 dB, against twice the
    // bound as well.  20,000 bits a point: at 10 dB about 100 errors, a
    // relative spread of about 10 %.
    struct Point
    {
        double dEbN0;
        bool bPerfect;
    };
    const Point points[] = {{6.0, true}, {10.0, true}, {12.0, true}, {10.0, false}};
    for (const Point& pt : points)
    {
        UwdModemFile file = noisyChannelFile();
        file.bParity = false;
        file.iPackageBits = 64;
        file.iBuffer = 4;
        ASSERT_NE(start(file), nullptr);
        NoisyLoop loop(ps, noiseSigma(pt.dEbN0), 5);
        loop.bPerfectTiming = pt.bPerfect;
        std::vector<T_INT> chunk(62);
        int f = 0;
        for (; loop.iBitsCompared < 20000 && f < 20000; ++f)
            loop.frame(chunk);
        ASSERT_GE(loop.iBitsCompared, 20000);
        const double dBer = double(loop.iBitErrors) / loop.iBitsCompared;
        const double dBound = 0.5 * std::exp(-std::pow(10.0, pt.dEbN0 / 10.0) / 2.0);
        std::printf("%s %.0f dB: BER %.5f over %d bits (non-coherent BFSK %.5f); packages sent %d, received %d\n",
                    pt.bPerfect ? "detector" : "loop", pt.dEbN0, dBer, loop.iBitsCompared, dBound,
                    ps->psCoder->iNumPackagesSent, ps->psDecoder->iNumPackagesReceived);
        if (pt.bPerfect)
        {
            // The curve lies within 1.5 dB of the bound, and at 10 dB within
            // twice its value.
            EXPECT_LE(dBer, 0.5 * std::exp(-std::pow(10.0, (pt.dEbN0 - 1.5) / 10.0) / 2.0)) << pt.dEbN0;
            if (pt.dEbN0 == 10.0)
            {
                EXPECT_LE(dBer, 2.0 * dBound);
            }
        }
        else
        {
            // The packages found are read no worse than twice the bound
            // (0.0047 measured; 0.0069 with the chirp's position alone).
            EXPECT_LE(dBer, 2.0 * dBound);
        }
        EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(UwdTest, TheWholeLoopReadsNoWorseThanAStockFskReceiverAtTheSameToneAndRate)
{
    // One hop (the tones 4 and 12 kHz), 1,000 bit/s at 48 kHz: the whole
    // loop, chirp search included, against minimodem on WAV files of the
    // same tones, rate and Eb/N0 (a script writes them with its own seeded
    // noise), side by side at 6 to 12 dB.  At 10 dB this modem's bit error
    // rate must not exceed the stock receiver's (the stock receiver also
    // loses characters whose start bit it misses, counted as coin tosses).
    // Each curve holds about 20,000 bits a point (this modem at 6 dB:
    // those of the packages found in 20,000 frames).
    const double points[] = {6.0, 8.0, 10.0, 12.0};
    const std::vector<std::string> reference =
        python(m_folder + " 48000 1000 12000 4000 2500 3 6 8 10 12", "uwd_minimodem.py");
    ASSERT_EQ(reference.size(), 4u);
    std::printf("Eb/N0   this modem (loop)   minimodem\n");
    for (size_t i = 0; i < 4; ++i)
    {
        UwdModemFile file = noisyChannelFile();
        file.iHopping = 1;
        file.bParity = false;
        file.iPackageBits = 64;
        file.iBuffer = 4;
        ASSERT_NE(start(file), nullptr);
        ASSERT_FLOAT_EQ(ps->psGeneratorReceiving->pfBandHoppedFrequencies[0], 4000.0f);
        ASSERT_FLOAT_EQ(ps->psGeneratorReceiving->pfBandHoppedFrequencies[1], 12000.0f);
        NoisyLoop loop(ps, noiseSigma(points[i]), 5);
        std::vector<T_INT> chunk(62);
        // At 6 dB the chirp search finds fewer packages: at most 20,000
        // frames a point.
        for (int f = 0; loop.iBitsCompared < 20000 && f < 20000; ++f)
            loop.frame(chunk);
        ASSERT_GE(loop.iBitsCompared, points[i] >= 8.0 ? 20000 : 10000);
        const double dOurs = double(loop.iBitErrors) / loop.iBitsCompared;
        double dDb = 0.0;
        long lErrors = 0, lCompared = 0, lSent = 0, lRead = 0;
        std::istringstream line(reference[i]);
        ASSERT_TRUE(line >> dDb >> lErrors >> lCompared >> lSent >> lRead) << reference[i];
        ASSERT_EQ(dDb, points[i]);
        ASSERT_GT(lCompared, 0);
        const double dStock = double(lErrors) / double(lCompared);
        std::printf("%4.0f dB   %.5f (%d bits)    %.5f (%ld bits; %ld of %ld characters read)\n", points[i], dOurs,
                    loop.iBitsCompared, dStock, lCompared, lRead, lSent);
        if (points[i] == 10.0)
        {
            EXPECT_LE(dOurs, dStock);
        }
        EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(UwdTest, APackageFoundSomeSamplesOffIsReadAtItsTrueStart)
{
    // The receiver is synchronised up to a quarter bit (12 samples) off each
    // package's start: it must read from the true start (within a sample:
    // the scores at the true start and one sample off differ by about 4 %
    // of a bit's energy, the noise at 20 dB moves them by less) and, then,
    // no bit is wrong.  Beyond a quarter bit it is not looked for.
    const int offsets[] = {-12, -7, -3, -1, 0, 2, 5, 9, 12};
    for (int iOffset : offsets)
    {
        UwdModemFile file = noisyChannelFile();
        file.bParity = false;
        file.iPackageBits = 64;
        file.iBuffer = 4;
        ASSERT_NE(start(file), nullptr);
        NoisyLoop loop(ps, noiseSigma(20.0), 7);
        loop.bPerfectTiming = true;
        loop.bFindTiming = true;
        loop.iStartOffset = iOffset;
        std::vector<T_INT> chunk(62);
        for (int f = 0; f < 13 * 12; ++f)  // 12 packages of 3,192 samples
            loop.frame(chunk);
        ASSERT_GE(loop.startErrors.size(), 11u) << iOffset;
        for (int e : loop.startErrors)
            EXPECT_LE(std::abs(e), 1) << iOffset;
        EXPECT_EQ(loop.iBitErrors, 0) << iOffset;
        EXPECT_GE(loop.iBitsCompared, 11 * 64) << iOffset;
        EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(UwdTest, TheShiftSearchSpreadOverFramesReadsEveryPackageAsTheSearchInOneFrame)
{
    // The package timing search is spread over the frames after its bits
    // came in.  Against a twin receiver that scores every shift in the
    // frame the bits are in (the same channel frames into both), the spread
    // one must choose the same start, decide the same bits and end every
    // package at the same sample: the chirp search then goes on identically,
    // so the running mean and the counters agree after every frame, exactly.
    struct Case
    {
        const char* name;
        int iChirpLength, iSampleSkipConv, iPackageBits;
        float fChirpEnd;
        double dEbN0Db;
    };
    const Case cases[] = {
        {"the data modem example's set", 512, 0, 32, 19000.0f, 30.0},
        {"a short chirp, every second position", 64, 1, 32, 19000.0f, 12.0},
        {"longer packages, every fourth position", 120, 3, 64, 16250.0f, 10.0},
    };
    for (const Case& c : cases)
    {
        UwdModemFile file;
        file.iChirpLength = c.iChirpLength;
        file.iSampleSkipConv = c.iSampleSkipConv;
        file.iPackageBits = c.iPackageBits;
        file.fChirpEnd = c.fChirpEnd;
        ASSERT_NE(start(file), nullptr) << c.name;
        tTovixAlgCoreUwd* psTwin = TovixAlgCoreUwdInit(psRoot, psRootProfiler, 256, 48000.0f);
        ASSERT_NE(psTwin, nullptr) << c.name;
        tTovixAlgCoreUwdReceiver* a = ps->psReceiver;
        tTovixAlgCoreUwdReceiver* b = psTwin->psReceiver;
        const int iShifts = 2 * a->iTimingReach + 1;
        EXPECT_LT(a->iTimingShiftsPerFrame, iShifts) << c.name << ": the search is not spread";
        b->iTimingShiftsPerFrame = iShifts;
        const double dSigma = noiseSigma(c.dEbN0Db);
        std::mt19937 rng(11);
        std::normal_distribution<double> gauss(0.0, dSigma);
        const tTovixAlgCoreUwdGenerator* g = ps->psGeneratorSending;
        std::vector<T_INT> chunk(static_cast<size_t>(g->iPayloadLength));
        const int iFrames = 24 * (g->iPackageLength / 256 + 2);
        int iFramesSpread = 0;
        for (int f = 0; f < iFrames; ++f)
        {
            if (TovixAlgCoreUwdFreePackages(ps->psCoder) > 0)
            {
                for (auto& bit : chunk)
                    bit = static_cast<T_INT>(rng() & 1u);
                TovixAlgCoreUwdWriteMessage(ps->psCoder, g, chunk.data(), static_cast<T_INT>(chunk.size()));
            }
            TovixAlgCoreUwdSenderProcess(ps->psSender, g, ps->psCoder, ps->pfOutput);
            for (int i = 0; i < 256; ++i)
                ps->pfOutput[i] += static_cast<T_FLOAT>(gauss(rng));
            TovixAlgCoreUwdReceiverProcess(a, ps->psGeneratorReceiving, ps->psDecoder, ps->pfOutput);
            TovixAlgCoreUwdReceiverProcess(b, psTwin->psGeneratorReceiving, psTwin->psDecoder, ps->pfOutput);
            iFramesSpread += a->bSynchronized && !a->bTimingSet && a->iTimingNext > 0;
            const tTovixAlgCoreUwdDecoder* da = ps->psDecoder;
            const tTovixAlgCoreUwdDecoder* db = psTwin->psDecoder;
            ASSERT_EQ(a->fMeanCorrelationEnergy, b->fMeanCorrelationEnergy) << c.name << ", frame " << f;
            ASSERT_EQ(a->bSynchronized, b->bSynchronized) << c.name << ", frame " << f;
            ASSERT_EQ(da->iNumPackagesReceived, db->iNumPackagesReceived) << c.name << ", frame " << f;
            ASSERT_EQ(da->iNumPackagesLost, db->iNumPackagesLost) << c.name << ", frame " << f;
            ASSERT_EQ(da->iSinkWriteIndex, db->iSinkWriteIndex) << c.name << ", frame " << f;
            if (a->bTimingSet && b->bTimingSet)
            {
                ASSERT_EQ(a->iBitStart, b->iBitStart) << c.name << ", frame " << f;
                ASSERT_EQ(a->iBitCount, b->iBitCount) << c.name << ", frame " << f;
            }
        }
        const tTovixAlgCoreUwdDecoder* da = ps->psDecoder;
        EXPECT_GE(da->iNumPackagesReceived, 10) << c.name;
        EXPECT_GT(iFramesSpread, 0) << c.name << ": no search went on into a later frame";
        EXPECT_EQ(std::vector<T_INT>(da->pbSinkBuffer, da->pbSinkBuffer + da->iSinkLength),
                  std::vector<T_INT>(psTwin->psDecoder->pbSinkBuffer,
                                     psTwin->psDecoder->pbSinkBuffer + psTwin->psDecoder->iSinkLength))
            << c.name;
        EXPECT_EQ(TovixAlgCoreUwdFree(psTwin), 0);
        EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(UwdTest, SlidingSearchEnergiesEqualTheDirectSumAtEveryPosition)
{
    // The sliding form against the squared direct cross-correlation summed
    // in double, at each of 257 consecutive positions (a frame's worth and
    // one): the chirp entering and leaving noise, a chirp entering silence
    // (windows of zeros give 0 exactly), noise alone, and a non-finite
    // sample (its windows give no finite energy; the next finite window is
    // right again).  Tolerance: 1e-4 of the largest energy of the stretch,
    // the transform's own rounding at the first window (summed in float
    // over F = 1024 bins) carried along the slide; the slide itself adds
    // double rounding only.  Both instruction sets give the same bits.
    UwdModemFile file;
    file.iChirpLength = 512;
    ASSERT_NE(start(file), nullptr);
    tTovixAlgCoreUwdReceiver* r = ps->psReceiver;
    ASSERT_TRUE(r->bSlidingAvailable);
    const tTovixAlgCoreUwdGenerator* g = ps->psGeneratorReceiving;
    const int N = g->iChirpLength;
    const int iCount = 257;
    struct Case
    {
        const char* name;
        int iChirpAt;  // signal sample where the chirp starts (-1: none)
        float fNoise;
        int iNonFiniteAt;  // -1: none
    };
    const Case cases[] = {
        {"the chirp passing in noise", 300, 0.3f, -1},
        {"the chirp entering silence", N + 100, 0.0f, -1},
        {"the chirp leaving into silence", -N + 150, 0.0f, -1},
        {"noise alone", -1, 1.0f, -1},
        {"a non-finite sample in noise", 200, 0.3f, N + 20},
    };
    std::mt19937 rng(5);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    const int isas[] = {TOVIX_PAL_LANES_PLAIN, TOVIX_PAL_LANES_AVX2};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<T_FLOAT> x(static_cast<size_t>(N + iCount - 1));
        for (size_t i = 0; i < x.size(); ++i)
        {
            const int j = static_cast<int>(i) - c.iChirpAt;
            x[i] = c.fNoise * gauss(rng) + (c.iChirpAt != -1 && j >= 0 && j < N ? g->pfSignalStartChirp[j] : 0.0f);
        }
        if (c.iNonFiniteAt >= 0)
            x[static_cast<size_t>(c.iNonFiniteAt)] = std::numeric_limits<float>::infinity();
        std::vector<double> ref(static_cast<size_t>(iCount));
        double dMax = 0.0;
        for (int o = 0; o < iCount; ++o)
        {
            double e = 0.0;
            for (int lag = -(N - 1); lag <= N - 1; ++lag)
            {
                double d = 0.0;
                for (int n = 0; n < N; ++n)
                    if (n + lag >= 0 && n + lag < N)
                        d += double(x[static_cast<size_t>(o + n + lag)]) * g->pfSignalStartChirp[n];
                e += d * d;
            }
            ref[static_cast<size_t>(o)] = e;
            if (std::isfinite(e))
                dMax = std::max(dMax, e);
        }
        std::vector<std::vector<T_FLOAT>> got;
        for (int iIsa : isas)
        {
            const int iIsaWas = TovixPalLanesIsa();
            TovixPalLanesLimitIsa(iIsa);
            got.emplace_back(static_cast<size_t>(iCount));
            TovixAlgCoreUwdSlidingChirpEnergies(r, x.data(), iCount, got.back().data());
            TovixPalLanesLimitIsa(iIsaWas);
        }
        EXPECT_EQ(std::memcmp(got[0].data(), got[1].data(), sizeof(T_FLOAT) * iCount), 0);
        int iZeros = 0;
        for (int o = 0; o < iCount; ++o)
        {
            const double e = ref[static_cast<size_t>(o)];
            const T_FLOAT v = got[0][static_cast<size_t>(o)];
            if (!std::isfinite(e))
            {
                EXPECT_FALSE(std::isfinite(v)) << "position " << o;
                continue;
            }
            if (e == 0.0)
            {
                EXPECT_EQ(v, 0.0f) << "position " << o;
                ++iZeros;
            }
            EXPECT_NEAR(v, e, 1e-4 * dMax) << "position " << o;
        }
        if (c.fNoise == 0.0f)
        {
            EXPECT_GT(iZeros, 50);
        }
    }
}

TEST_F(UwdTest, BothChirpEnergyFormsReadTheSameChannelAlike)
{
    // A twin receiver that takes the transform at every position reads the
    // same channel frames: both must find every package at the same sample,
    // decide the same bits and end the packages alike, so the chirp search
    // goes on identically; the running means agree within the transform's
    // rounding.  The example's set (clean, as its closed loop runs, and in
    // noise), a short chirp and skipped positions.
    struct Case
    {
        const char* name;
        int iChirpLength, iSampleSkipConv;
        float fChirpEnd;
        double dEbN0Db;  // 0: no noise
    };
    const Case cases[] = {
        {"the data modem example's set, clean", 512, 0, 19000.0f, 0.0},
        {"the data modem example's set in noise", 512, 0, 19000.0f, 30.0},
        {"a short chirp, every second position", 64, 1, 19000.0f, 12.0},
        {"every fourth position", 120, 3, 16250.0f, 10.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UwdModemFile file;
        file.iChirpLength = c.iChirpLength;
        file.iSampleSkipConv = c.iSampleSkipConv;
        file.fChirpEnd = c.fChirpEnd;
        ASSERT_NE(start(file), nullptr);
        tTovixAlgCoreUwd* psTwin = TovixAlgCoreUwdInit(psRoot, psRootProfiler, 256, 48000.0f);
        ASSERT_NE(psTwin, nullptr);
        tTovixAlgCoreUwdReceiver* a = ps->psReceiver;
        tTovixAlgCoreUwdReceiver* b = psTwin->psReceiver;
        a->iChirpEnergyForm = TOVIX_UWD_ENERGY_SLIDING;
        b->iChirpEnergyForm = TOVIX_UWD_ENERGY_TRANSFORM;
        ASSERT_EQ(TovixAlgCoreUwdSlidingChirpSearch(a, c.iSampleSkipConv + 1), 1);
        ASSERT_EQ(TovixAlgCoreUwdSlidingChirpSearch(b, c.iSampleSkipConv + 1), 0);
        const double dSigma = c.dEbN0Db > 0.0 ? noiseSigma(c.dEbN0Db) : 0.0;
        std::mt19937 rng(13);
        std::normal_distribution<double> gauss(0.0, 1.0);
        const tTovixAlgCoreUwdGenerator* g = ps->psGeneratorSending;
        std::vector<T_INT> chunk(static_cast<size_t>(g->iPayloadLength));
        const int iFrames = 30 * (g->iPackageLength / 256 + 2);
        double dWorst = 0.0;
        for (int f = 0; f < iFrames; ++f)
        {
            // Some silence between packages now and then (the search then
            // slides over zeros).
            if (TovixAlgCoreUwdFreePackages(ps->psCoder) > 0 && (f / 40) % 3 != 2)
            {
                for (auto& bit : chunk)
                    bit = static_cast<T_INT>(rng() & 1u);
                TovixAlgCoreUwdWriteMessage(ps->psCoder, g, chunk.data(), static_cast<T_INT>(chunk.size()));
            }
            TovixAlgCoreUwdSenderProcess(ps->psSender, g, ps->psCoder, ps->pfOutput);
            if (dSigma > 0.0)
                for (int i = 0; i < 256; ++i)
                    ps->pfOutput[i] += static_cast<T_FLOAT>(dSigma * gauss(rng));
            TovixAlgCoreUwdReceiverProcess(a, ps->psGeneratorReceiving, ps->psDecoder, ps->pfOutput);
            TovixAlgCoreUwdReceiverProcess(b, psTwin->psGeneratorReceiving, psTwin->psDecoder, ps->pfOutput);
            const tTovixAlgCoreUwdDecoder* da = ps->psDecoder;
            const tTovixAlgCoreUwdDecoder* db = psTwin->psDecoder;
            const double dMean = b->fMeanCorrelationEnergy;
            const double dDiff = std::fabs(double(a->fMeanCorrelationEnergy) - dMean);
            ASSERT_LE(dDiff, 1e-4 * dMean) << "frame " << f;
            if (dMean > 0.0)
                dWorst = std::max(dWorst, dDiff / dMean);
            ASSERT_EQ(a->bChirpDetected, b->bChirpDetected) << "frame " << f;
            ASSERT_EQ(a->bSynchronized, b->bSynchronized) << "frame " << f;
            if (a->bSynchronized || a->bChirpDetected)
            {
                ASSERT_EQ(a->iBitStart, b->iBitStart) << "frame " << f;
            }
            ASSERT_EQ(a->iBitCount, b->iBitCount) << "frame " << f;
            ASSERT_EQ(da->iNumPackagesReceived, db->iNumPackagesReceived) << "frame " << f;
            ASSERT_EQ(da->iNumPackagesLost, db->iNumPackagesLost) << "frame " << f;
            ASSERT_EQ(da->iSinkWriteIndex, db->iSinkWriteIndex) << "frame " << f;
        }
        const tTovixAlgCoreUwdDecoder* da = ps->psDecoder;
        EXPECT_GE(da->iNumPackagesReceived, 10);
        EXPECT_EQ(std::vector<T_INT>(da->pbSinkBuffer, da->pbSinkBuffer + da->iSinkLength),
                  std::vector<T_INT>(psTwin->psDecoder->pbSinkBuffer,
                                     psTwin->psDecoder->pbSinkBuffer + psTwin->psDecoder->iSinkLength));
        std::printf("%s: %d packages, running means apart by %.2g at most\n", c.name, da->iNumPackagesReceived,
                    dWorst);
        EXPECT_EQ(TovixAlgCoreUwdFree(psTwin), 0);
        EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
        ps = nullptr;
    }
}

TEST_F(UwdTest, BitScoresCorrelateAsThePlainCrossCorrelationToTheBit)
{
    // The bit scores correlate eight lags at a time.  After every frame in
    // which bits were decided, the receiver's last correlation must equal
    // TovixAlgCoreUwdCrossCorrelate of its last windowed bit and reference
    // to the bit, for each instruction set, for bit lengths that are and are
    // not whole lane groups, and under noise (sums of both signs).
    const int datarates[] = {1000, 1297, 6000, 480};  // 48, 38, 8 and 100 samples a bit
    const int isas[] = {TOVIX_PAL_LANES_PLAIN, TOVIX_PAL_LANES_AVX2};
    for (int iIsa : isas)
        for (int iRate : datarates)
        {
            SCOPED_TRACE("isa " + std::to_string(iIsa) + ", " + std::to_string(iRate) + " bit/s");
            const int iIsaWas = TovixPalLanesIsa();
            TovixPalLanesLimitIsa(iIsa);
            UwdModemFile file = noisyChannelFile();
            file.iDatarate = iRate;
            file.cWindowing = 'h';
            ASSERT_NE(start(file), nullptr);
            NoisyLoop loop(ps, noiseSigma(8.0), 3);
            tTovixAlgCoreUwdReceiver* r = ps->psReceiver;
            const int S = ps->psGeneratorReceiving->iSamplesPerBit;
            std::vector<T_INT> chunk(static_cast<size_t>(ps->psGeneratorSending->iPayloadLength));
            std::vector<T_FLOAT> conv(static_cast<size_t>(2 * S - 1));
            int iChecked = 0, iDiffer = 0;
            const int iFrames = 12 * (ps->psGeneratorSending->iPackageLength / ps->iFrameshift + 2);
            for (int f = 0; f < iFrames; ++f)
            {
                const int iBitsBefore = r->iBitCount + 1000 * ps->psDecoder->iNumPackagesReceived;
                loop.frame(chunk);
                if (r->iBitCount + 1000 * ps->psDecoder->iNumPackagesReceived == iBitsBefore)
                    continue;
                TovixAlgCoreUwdCrossCorrelate(r->pfReceivingSignalCompare, r->pfReceivingSignalCompare2, conv.data(),
                                              S, S);
                iDiffer += std::memcmp(conv.data(), r->pfReceivingSignalConv, conv.size() * sizeof(T_FLOAT)) != 0;
                ++iChecked;
            }
            EXPECT_GE(iChecked, 12);
            EXPECT_EQ(iDiffer, 0);
            EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
            ps = nullptr;
            TovixPalLanesLimitIsa(iIsaWas);
        }
}

TEST_F(UwdTest, SetsThatCannotMakeAModemAreRefusedNamingTheKey)
{
    struct Case
    {
        const char* pcWhat;
        void (*pfChange)(UwdModemFile*);
        const char* pcKey;
    };
    const Case cases[] = {
        {"no hops", [](UwdModemFile* f) { f->sLeaveOut = "iHopping"; }, "iHoppingSending"},
        {"zero hops", [](UwdModemFile* f) { f->iHopping = 0; }, "iHoppingSending"},
        {"no rate", [](UwdModemFile* f) { f->sLeaveOut = "iDatarate"; }, "iDatarateSending"},
        {"rate above fs/2", [](UwdModemFile* f) { f->iDatarate = 30000; }, "iDatarateSending"},
        {"no package length", [](UwdModemFile* f) { f->sLeaveOut = "iPackageDataLength"; }, "iPackageDataLengthSending"},
        {"no payload left", [](UwdModemFile* f) { f->iPackageBits = 3; }, "iPackageDataLengthSending"},
        {"no buffer", [](UwdModemFile* f) { f->iBuffer = 1; }, "iSourceBufferPackageLengthSending"},
        {"no chirp", [](UwdModemFile* f) { f->sLeaveOut = "iChirpLength"; }, "iChirpLengthSending"},
        {"exp chirp at 0 Hz", [](UwdModemFile* f) { f->cChirpType = 'e'; f->fChirpStart = 0.0f; }, "fChirpStartSending"},
        {"taper above 1", [](UwdModemFile* f) { f->cWindowing = 't'; f->fWindowingConstant = 1.5f; },
         "fWindowingConstantSending"},
        {"huge hops", [](UwdModemFile* f) { f->iHopping = 5000; }, "iHoppingSending"},
    };
    for (const Case& c : cases)
    {
        UwdModemFile file;
        c.pfChange(&file);
        MessageCapture messages;
        EXPECT_EQ(start(file), nullptr) << c.pcWhat;
        EXPECT_EQ(messages.count(c.pcKey, TOVIX_MESSAGE_ERROR), 1) << c.pcWhat << "\n" << messages.dump();
        ps = nullptr;
    }
    // Without the file every value is 0: refused at the first key.
    {
        MessageCapture messages;
        ps = TovixAlgCoreUwdInit(psRoot, psRootProfiler, 256, 48000.0f);
        EXPECT_EQ(ps, nullptr);
        EXPECT_TRUE(messages.contains("iHoppingSending", TOVIX_MESSAGE_ERROR)) << messages.dump();
    }
    // A negative skip would never advance: 0 with a warning.
    UwdModemFile file;
    file.iSampleSkipConv = -2;
    MessageCapture messages;
    ASSERT_NE(start(file), nullptr);
    EXPECT_EQ(ps->psReceiver->iSampleSkipConv, 0);
    EXPECT_TRUE(messages.contains("iSampleSkipConv", TOVIX_MESSAGE_WARNING));
}

TEST_F(UwdTest, ResetAndClearRequestReturnToAnEmptyLoop)
{
    UwdModemFile file;
    ASSERT_NE(start(file), nullptr);
    const std::vector<T_INT> bits = uwdBitsOfText("Hi");
    ASSERT_EQ(TovixAlgCoreUwdWriteMessage(ps->psCoder, ps->psGeneratorSending, bits.data(), 16), 6);
    for (int f = 0; f < 12; ++f)
        TovixAlgCoreUwdProcess(ps);
    ASSERT_EQ(ps->psDecoder->iNumPackagesReceived, 1);
    // A clear request changes nothing until the next frame.
    TovixAlgCoreUwdRequestClear(ps);
    TovixAlgCoreUwdRequestClear(ps);
    EXPECT_EQ(ps->psDecoder->iNumPackagesReceived, 1);
    TovixAlgCoreUwdProcess(ps);
    EXPECT_EQ(ps->psDecoder->iNumPackagesReceived, 0);
    EXPECT_EQ(ps->psDecoder->iMessageEndIndex, -1);
    // Reset: counters, indices and the free packages as after init.
    ASSERT_EQ(TovixAlgCoreUwdWriteMessage(ps->psCoder, ps->psGeneratorSending, bits.data(), 16), 6);
    TovixAlgCoreUwdProcess(ps);
    EXPECT_EQ(TovixAlgCoreUwdReset(ps), 0);
    EXPECT_EQ(ps->psCoder->iNumPackagesCoded, 0);
    EXPECT_EQ(ps->psCoder->iSourceWriteIndex, 0);
    EXPECT_EQ(TovixAlgCoreUwdFreePackages(ps->psCoder), 7);
    EXPECT_EQ(ps->psSender->bSending, 0);
    EXPECT_EQ(ps->psReceiver->bSynchronized, 0);
    EXPECT_EQ(ps->psDecoder->iSinkWriteIndex, 0);
    for (int f = 0; f < 12; ++f)
        TovixAlgCoreUwdProcess(ps);
    EXPECT_EQ(ps->psDecoder->iNumPackagesReceived, 0);
}

// "pcMessageOnStart" is read as text (empty without it, its quotes
// dropped), and the frames since the last reset count every process call.
TEST_F(UwdTest, MessageOnStartIsReadAndFramesSinceResetCount)
{
    ASSERT_NE(start(UwdModemFile()), nullptr);
    EXPECT_STREQ(ps->pcMessageOnStart, "");
    EXPECT_EQ(TovixAlgCoreUwdFree(ps), 0);
    ps = nullptr;
    writeConfigFile(kModemFile, UwdModemFile().text() + "pcMessageOnStart = \"Hello World!\"\n");
    ps = TovixAlgCoreUwdInit(psRoot, psRootProfiler, 256, 48000.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->pcMessageOnStart, "Hello World!");
    EXPECT_EQ(ps->iFramesSinceReset, 0);
    for (int f = 0; f < 3; ++f)
        TovixAlgCoreUwdProcess(ps);
    EXPECT_EQ(ps->iFramesSinceReset, 3);
    EXPECT_EQ(TovixAlgCoreUwdReset(ps), 0);
    EXPECT_EQ(ps->iFramesSinceReset, 0);
    EXPECT_STREQ(ps->pcMessageOnStart, "Hello World!");  // the reset keeps it
}

}  // namespace
