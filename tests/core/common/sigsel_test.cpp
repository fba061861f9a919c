#include "core/common/sigsel.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "copy_paths.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_sigsel_test {

namespace
{

// Signals of one element type: [signal][channel][element] with the views
// the process functions take.
template <typename T>
struct Signals
{
    Signals(const std::vector<int>& channels, int iLength)
    {
        data.resize(channels.size());
        rows.resize(channels.size());
        for (size_t s = 0; s < channels.size(); ++s)
        {
            data[s].assign(static_cast<size_t>(channels[s]), std::vector<T>(static_cast<size_t>(iLength), T{}));
            for (auto& channel : data[s])
                rows[s].push_back(channel.data());
        }
        for (auto& r : rows)
            table.push_back(r.data());
    }
    T*** ptr() { return table.data(); }
    std::vector<std::vector<std::vector<T>>> data;
    std::vector<std::vector<T*>> rows;
    std::vector<T**> table;
};

template <typename T>
T testValue(int s, int c, int n);
template <>
float testValue<float>(int s, int c, int n)
{
    // Values with every mantissa bit in use, so a conversion would show.
    return std::sin(0.37f * float(n) + float(7 * s + c)) / 3.0f;
}
template <>
double testValue<double>(int s, int c, int n)
{
    return std::sin(0.37 * n + (7 * s + c)) / 3.0;
}
template <>
tTovixAlgCoreComplex testValue<tTovixAlgCoreComplex>(int s, int c, int n)
{
    return tTovixAlgCoreComplex{testValue<float>(s, c, n), testValue<float>(s + 11, c, n)};
}

template <typename T>
void fill(Signals<T>& sig)
{
    for (size_t s = 0; s < sig.data.size(); ++s)
        for (size_t c = 0; c < sig.data[s].size(); ++c)
            for (size_t n = 0; n < sig.data[s][c].size(); ++n)
                sig.data[s][c][n] = testValue<T>(int(s), int(c), int(n));
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

double powerDb(const std::vector<float>& x)
{
    double d = 0.0;
    for (float f : x)
        d += double(f) * double(f);
    return 10.0 * std::log10(d / double(x.size()));
}

}  // namespace

class SigselTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonSigsel* create(const std::vector<int>& in, const std::vector<int>& out, int iLength,
                                      const std::string& ini = "", bool bConfig = false)
    {
        tTovixAlgCoreConfig* psConfig = (bConfig || !ini.empty()) ? loadConfigText(ini) : nullptr;
        tTovixAlgCoreCommonSigsel* ps = TovixAlgCoreCommonSigselInit(
            psRoot, psRootProfiler, psConfig, "Sel", "Aux test", 64, 48000.0f, iLength, int(in.size()),
            in.empty() ? nullptr : in.data(), int(out.size()), out.empty() ? nullptr : out.data());
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    static std::vector<std::pair<int, int>> mapping(const tTovixAlgCoreCommonSigsel* ps, int iOut)
    {
        std::vector<std::pair<int, int>> v;
        for (int j = 0; j < ps->piNumChannelsOut[iOut]; ++j)
            v.emplace_back(ps->ppiSignalMapping[iOut][j], ps->ppiChannelMapping[iOut][j]);
        return v;
    }
};

// Without keys the k-th output channel takes the k-th input channel, input
// signals without channels are skipped, and what is left gets zeros with
// channel 0.
TEST_F(SigselTest, DefaultMappingFollowsTheChannelsInOrder)
{
    typedef std::vector<std::pair<int, int>> Map;
    tTovixAlgCoreCommonSigsel* ps = create({2, 2}, {5}, 16);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(mapping(ps, 0), (Map{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {-1, 0}}));
    TovixAlgCoreCommonSigselFree(ps);

    ps = create({2, 0, 1}, {2, 0, 2}, 16);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(mapping(ps, 0), (Map{{0, 0}, {0, 1}}));
    EXPECT_EQ(mapping(ps, 2), (Map{{2, 0}, {-1, 0}}));
    EXPECT_EQ(TovixAlgCoreCommonSigselFree(ps), 0);
}

// Indices from the INI section are clamped without a message; an input
// signal without channels gives a warning and zeros; negative codes get
// channel -1.
TEST_F(SigselTest, IniKeysAreClampedToTheSignalsAndChannels)
{
    struct Case
    {
        const char* ini;
        int signal;
        int channel;
    };
    const Case cases[] = {
        {"SelSelectSignal0_0 = 7\n", 1, 0},
        {"SelSelectSignal0_0 = -9\n", -5, -1},
        {"SelSelectSignal0_0 = -2\nSelSelectChannel0_0 = 1\n", -2, -1},
        {"SelSelectSignal0_0 = 0\nSelSelectChannel0_0 = 5\n", 0, 1},
        {"SelSelectSignal0_0 = 0\nSelSelectChannel0_0 = -3\n", 0, 0},
        {"SelSelectSignal0_0 = 1\n", 1, 0},   // absent channel: the default 0, within signal 1
        {"Sel Select Signal  0_ 0 = 1\nSel Select Channel  0_ 0 = 1\n", 1, 1},  // blanks leave keys
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        tTovixAlgCoreCommonSigsel* ps = create({2, 2}, {2}, 8, c.ini);
        ASSERT_NE(ps, nullptr) << c.ini;
        EXPECT_EQ(ps->ppiSignalMapping[0][0], c.signal) << c.ini;
        EXPECT_EQ(ps->ppiChannelMapping[0][0], c.channel) << c.ini;
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << c.ini << capture.dump();
        TovixAlgCoreCommonSigselFree(ps);
    }

    MessageCapture capture;
    tTovixAlgCoreCommonSigsel* ps = create({2, 0}, {2}, 8, "SelActive = false\nSelSelectSignal0_1 = 1\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(mapping(ps, 0), (std::vector<std::pair<int, int>>{{0, 0}, {-1, -1}}));
    EXPECT_TRUE(capture.contains("Aux test: Signal 1 has no channels. Output signal 0 (channel 1) set to zeros.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    // The processing side follows the tables: channel 1 is zeroed.
    Signals<float> in({2, 0}, 8), out({2}, 8);
    fill(in);
    out.data[0][1].assign(8, 5.0f);
    TovixAlgCoreCommonSigselProcess(ps, in.ptr(), out.ptr());
    EXPECT_TRUE(sameBits(out.data[0][0], in.data[0][0]));
    EXPECT_EQ(out.data[0][1], std::vector<float>(8, 0.0f));
    TovixAlgCoreCommonSigselFree(ps);
}

TEST_F(SigselTest, InvalidSizesAreRefused)
{
    MessageCapture capture;
    const int piBad[] = {2, -1};
    EXPECT_EQ(TovixAlgCoreCommonSigselInit(psRoot, nullptr, nullptr, "", "x", 64, 48000.0f, 8, 2, piBad, 0, nullptr),
              nullptr);
    EXPECT_EQ(TovixAlgCoreCommonSigselInit(psRoot, nullptr, nullptr, "", "x", 64, 48000.0f, -1, 0, nullptr, 0,
                                           nullptr),
              nullptr);
    EXPECT_EQ(TovixAlgCoreCommonSigselInit(psRoot, nullptr, nullptr, "", "x", 64, 48000.0f, 8, 1, nullptr, 0, nullptr),
              nullptr);
    EXPECT_EQ(capture.count("Signal selection (x): invalid frame length, signal count or channel count.",
                            TOVIX_MESSAGE_ERROR),
              3);
    // An empty key gives the default key.
    tTovixAlgCoreCommonSigsel* ps =
        TovixAlgCoreCommonSigselInit(psRoot, nullptr, nullptr, "", "x", 64, 48000.0f, 8, 0, nullptr, 0, nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Signalsel");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(ps->psMemManagement), "Signal selection (x)");
    TovixAlgCoreCommonSigselFree(ps);
}

// Copies are bit-exact in every variant; zeros zero, "do nothing" leaves the
// output alone, and the complex and double variants leave it alone for the
// noise codes too.
TEST_F(SigselTest, CopiesAreBitExactInEveryVariant)
{
    const int L = 37;  // odd, so vector remainders are in use
    tTovixAlgCoreCommonSigsel* ps = create({2, 3}, {4, 3}, L);
    ASSERT_NE(ps, nullptr);
    // Output 0: input channels in a new order; output 1: zeros, do nothing, noise.
    const int piSel[][4] = {{1, 1, 0, 1}, {2, 0, 1, 1}};
    for (int j = 0; j < 4; ++j)
        ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, j, piSel[0][j], piSel[1][j]), 0);
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 1, 0, TOVIX_SIGSEL_ZEROS, -1), 0);
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 1, 1, TOVIX_SIGSEL_DO_NOTHING, -1), 0);
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 1, 2, TOVIX_SIGSEL_NOISE_M50DB, -2), 0);

    auto check = [&](auto tag, auto process) {
        using T = decltype(tag);
        Signals<T> in({2, 3}, L), out({4, 3}, L);
        fill(in);
        const T marker = testValue<T>(9, 9, 1);
        for (auto& channel : out.data[1])
            channel.assign(size_t(L), marker);
        process(ps, in.ptr(), out.ptr());
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(sameBits(out.data[0][j], in.data[piSel[0][j]][piSel[1][j]])) << j;
        EXPECT_TRUE(sameBits(out.data[1][0], std::vector<T>(size_t(L), T{})));
        EXPECT_TRUE(sameBits(out.data[1][1], std::vector<T>(size_t(L), marker)));
        return out.data[1][2];
    };
    const std::vector<float> fNoise = check(0.0f, TovixAlgCoreCommonSigselProcess);
    const std::vector<double> dNoise = check(0.0, TovixAlgCoreCommonSigselProcessDouble);
    const std::vector<tTovixAlgCoreComplex> cNoise =
        check(tTovixAlgCoreComplex{0.0f, 0.0f}, TovixAlgCoreCommonSigselProcessComplex);
    // Float noise is at most 0.0054815025 in magnitude; the other two variants
    // leave the marker.
    for (float f : fNoise)
        EXPECT_LE(std::fabs(f), 0.0054815025f);
    EXPECT_TRUE(sameBits(dNoise, std::vector<double>(size_t(L), testValue<double>(9, 9, 1))));
    EXPECT_TRUE(sameBits(cNoise, std::vector<tTovixAlgCoreComplex>(size_t(L), testValue<tTovixAlgCoreComplex>(9, 9, 1))));

    // The adding variant: the sum in single precision, exactly; zeros and
    // "do nothing" add nothing.
    Signals<float> in({2, 3}, L), out({4, 3}, L);
    fill(in);
    for (int i = 0; i < 2; ++i)
        for (auto& channel : out.data[size_t(i)])
            for (int n = 0; n < L; ++n)
                channel[size_t(n)] = 0.25f * float(n) - 1.0f;
    const Signals<float> before = out;
    TovixAlgCoreCommonSigselProcessAdd(ps, in.ptr(), out.ptr());
    for (int j = 0; j < 4; ++j)
        for (int n = 0; n < L; ++n)
            ASSERT_EQ(out.data[0][j][n], before.data[0][j][n] + in.data[piSel[0][j]][piSel[1][j]][n]) << j << " " << n;
    EXPECT_TRUE(sameBits(out.data[1][0], before.data[1][0]));
    EXPECT_TRUE(sameBits(out.data[1][1], before.data[1][1]));
    EXPECT_FALSE(sameBits(out.data[1][2], before.data[1][2]));
    TovixAlgCoreCommonSigselFree(ps);
}

// Uniform noise of each level over 10^6 samples: power within +-0.1 dB of
// 0, -30 and -50 dB (the estimate's standard deviation is below 0.005 dB),
// every value within +-A; the adding variant adds noise of the same power.
TEST_F(SigselTest, NoisePowersMatchTheirLevels)
{
    const int L = 1000;
    const int iFrames = 1000;
    tTovixAlgCoreCommonSigsel* ps = create({1}, {3}, L);
    ASSERT_NE(ps, nullptr);
    struct Level
    {
        int code;
        double db;
        float amplitude;
    };
    const Level levels[] = {{TOVIX_SIGSEL_NOISE_0DB, 0.0, 1.7334033f},
                            {TOVIX_SIGSEL_NOISE_M30DB, -30.0, 0.054815028f},
                            {TOVIX_SIGSEL_NOISE_M50DB, -50.0, 0.0054815025f}};
    for (int j = 0; j < 3; ++j)
        ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, j, levels[j].code, -1), 0);
    for (int bAdd = 0; bAdd < 2; ++bAdd)
    {
        std::vector<std::vector<float>> all(3);
        Signals<float> in({1}, L), out({3}, L);
        for (int f = 0; f < iFrames; ++f)
        {
            for (auto& channel : out.data[0])
                channel.assign(size_t(L), 0.0f);
            if (bAdd)
                TovixAlgCoreCommonSigselProcessAdd(ps, in.ptr(), out.ptr());
            else
                TovixAlgCoreCommonSigselProcess(ps, in.ptr(), out.ptr());
            for (int j = 0; j < 3; ++j)
                all[size_t(j)].insert(all[size_t(j)].end(), out.data[0][j].begin(), out.data[0][j].end());
        }
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_NEAR(powerDb(all[size_t(j)]), levels[j].db, 0.1) << "code " << levels[j].code << " add " << bAdd;
            // The shared generator's largest states round to +A in single
            // precision, so the upper bound is reached, not exceeded.
            for (float x : all[size_t(j)])
                ASSERT_TRUE(x >= -levels[j].amplitude && x <= levels[j].amplitude) << x;
        }
        // Consecutive channels and frames get different noise.
        EXPECT_NE(std::vector<float>(all[0].begin(), all[0].begin() + L),
                  std::vector<float>(all[0].begin() + L, all[0].begin() + 2 * L));
        EXPECT_NE(std::vector<float>(all[1].begin(), all[1].begin() + L),
                  std::vector<float>(all[0].begin(), all[0].begin() + L));
    }
    TovixAlgCoreCommonSigselFree(ps);
}

// Selections outside the module's signals and channels are refused and
// change nothing; accepted ones change both tables.
TEST_F(SigselTest, SetSelectionChecksThePair)
{
    tTovixAlgCoreCommonSigsel* ps = create({2, 1}, {2, 0}, 4);
    ASSERT_NE(ps, nullptr);
    struct Case
    {
        int out, outChannel, signal, channel, result;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0},  {0, 1, 0, 1, 0},  {0, 0, 1, 1, 1},  {0, 0, 2, 0, 1},   {0, 0, -6, -1, 1},
        {0, 2, 0, 0, 1},  {1, 0, 0, 0, 1},  {2, 0, 0, 0, 1},  {-1, 0, 0, 0, 1},  {0, -1, 0, 0, 1},
        {0, 0, 0, -1, 1}, {0, 1, -2, -2, 0}, {0, 0, -5, -1, 0},
    };
    for (const Case& c : cases)
    {
        const auto before = mapping(ps, 0);
        EXPECT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, c.out, c.outChannel, c.signal, c.channel), c.result)
            << c.out << " " << c.outChannel << " " << c.signal << " " << c.channel;
        if (c.result == 0)
        {
            EXPECT_EQ(ps->ppiSignalMapping[c.out][c.outChannel], c.signal);
            EXPECT_EQ(ps->ppiChannelMapping[c.out][c.outChannel], c.channel);
        }
        else
        {
            EXPECT_EQ(mapping(ps, 0), before);
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonSigselSetSelection(nullptr, 0, 0, 0, 0), 1);
    TovixAlgCoreCommonSigselFree(ps);
}

// Selections changed between frames from another thread give the same
// output as the same changes made in sequence at the same frames.
TEST_F(SigselTest, ChangesFromAnotherThreadTakeEffectAtTheNextFrame)
{
    const int L = 32, iFrames = 40;
    const std::vector<float> x = noise(2 * L * iFrames, 7);
    auto schedule = [&](tTovixAlgCoreCommonSigsel* ps) {
        // The frame holds the input (2 channels) and gets the output (2
        // channels, do nothing at first).
        auto process = [ps, L](float** ppf) {
            std::vector<float> out0(ppf[0], ppf[0] + L), out1(ppf[1], ppf[1] + L);
            float* ppfIn[2] = {ppf[0], ppf[1]};
            float** pppfIn[1] = {ppfIn};
            float* ppfOut[2] = {out0.data(), out1.data()};
            float** pppfOut[1] = {ppfOut};
            TovixAlgCoreCommonSigselProcess(ps, pppfIn, pppfOut);
            std::copy(out0.begin(), out0.end(), ppf[0]);
            std::copy(out1.begin(), out1.end(), ppf[1]);
        };
        auto between = [ps](int f) {
            if (f % 3 != 0)
                return;
            const int k = (f / 3) % 4;
            const int piSignal[] = {0, 0, TOVIX_SIGSEL_ZEROS, TOVIX_SIGSEL_DO_NOTHING};
            const int piChannel[] = {1, 0, -1, -1};
            TovixAlgCoreCommonSigselSetSelection(ps, 0, 0, piSignal[k], piChannel[k]);
            TovixAlgCoreCommonSigselSetSelection(ps, 0, 1, piSignal[(k + 1) % 4], piChannel[(k + 1) % 4]);
        };
        return EditSchedule{2, L, iFrames, framesFrom(x, 2, L), process, [](int) {}, between};
    };
    tTovixAlgCoreCommonSigsel* psA = create({2}, {2}, L);
    tTovixAlgCoreCommonSigsel* psB = create({2}, {2}, L);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psB, nullptr);
    EXPECT_TRUE(builderThreadMatchesSequentialRun(schedule(psA), schedule(psB)));
    TovixAlgCoreCommonSigselFree(psA);
    TovixAlgCoreCommonSigselFree(psB);
}

// A tab switching one output channel between channel 1 of a two-channel
// input and channel 0 of a one-channel input while frames run: every frame
// copies one whole input channel, never channel 1 of the one-channel input
// (which does not exist).
TEST_F(SigselTest, SignalAndChannelChangeTogether)
{
    const int L = 16;
    tTovixAlgCoreCommonSigsel* ps = create({2, 1}, {1}, L);
    ASSERT_NE(ps, nullptr);
    // Input 1 has one channel; a torn pair (1, 1) would read past its table,
    // which holds a guard row of a distinct value here.
    Signals<float> in({2, 2}, L);
    fill(in);
    in.data[1][1].assign(size_t(L), 99.0f);
    // One of the two selections before the first frame (the configured
    // default would copy channel 0 of input 0).
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, 0, 0, 1), 0);
    std::atomic<bool> bStop{false};
    std::atomic<long> lFrames{0};
    std::atomic<bool> bBad{false};
    std::thread processing([&] {
        Signals<float> out({1}, L);
        while (!bStop.load() || lFrames.load() < 100)
        {
            TovixAlgCoreCommonSigselProcess(ps, in.ptr(), out.ptr());
            if (!sameBits(out.data[0][0], in.data[0][1]) && !sameBits(out.data[0][0], in.data[1][0]))
                bBad.store(true);
            lFrames.fetch_add(1);
        }
    });
    for (int k = 0; k < 20000; ++k)
    {
        if (k % 2 == 0)
            TovixAlgCoreCommonSigselSetSelection(ps, 0, 0, 0, 1);
        else
            TovixAlgCoreCommonSigselSetSelection(ps, 0, 0, 1, 0);
    }
    bStop.store(true);
    processing.join();
    EXPECT_FALSE(bBad.load());
    EXPECT_GE(lFrames.load(), 100);
    TovixAlgCoreCommonSigselFree(ps);
}

// Output signals without channels are skipped; a frame length of 0 does
// nothing.
TEST_F(SigselTest, EmptySignalsAreSkipped)
{
    tTovixAlgCoreCommonSigsel* ps = create({1}, {0, 1, 0}, 4, "SelSelectSignal0_0 = 0\nSelSelectSignal2_0 = 0\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ppiSignalMapping[1][0], 0);
    Signals<float> in({1}, 4), out({0, 1, 0}, 4);
    fill(in);
    TovixAlgCoreCommonSigselProcess(ps, in.ptr(), out.ptr());
    TovixAlgCoreCommonSigselProcessAdd(ps, in.ptr(), out.ptr());
    EXPECT_EQ(out.data[1][0][3], 2.0f * in.data[0][0][3]);
    TovixAlgCoreCommonSigselFree(ps);

    ps = create({1}, {1}, 0);
    ASSERT_NE(ps, nullptr);
    Signals<float> in0({1}, 0), out0({1}, 0);
    TovixAlgCoreCommonSigselProcess(ps, in0.ptr(), out0.ptr());
    TovixAlgCoreCommonSigselFree(ps);
}

// Rows of every length class the copies treat apart (a few bytes, up to
// one, two, four and eight vector registers of 32 or 64 bytes, longer ones
// with a remainder), at every 4-byte offset within a cache line for input
// and output rows apart, on every instruction set and copy width: each
// output row holds the bits of its input row, and the elements just before
// and after it keep their guard value.
TEST_F(SigselTest, RowsOfEveryLengthAreCopiedExactlyAndNothingBeside)
{
    const int kLengths[] = {1,  2,  3,  4,  5,  7,   8,   9,   15,  16,  17,  24,  31,  32,  33,
                            48, 63, 64, 65, 96, 127, 128, 129, 200, 255, 256, 257, 320, 383};
    const int kGuard = 9;     // elements before and after each output row
    const int kOffsets = 16;  // input and output rows start 0 .. 15 elements into their buffers
    auto check = [&](auto tag, auto process, int L, int iOffset) {
        using T = decltype(tag);
        Signals<T> in({2, 3}, L + iOffset);
        fill(in);
        // Output rows start a different number of elements into buffers
        // with guards.
        const int iOutOffset = (5 * iOffset + 3) % kOffsets;
        const T guard = testValue<T>(13, 13, 13);
        std::vector<std::vector<T>> buffers(4, std::vector<T>(size_t(L + 2 * kGuard + kOffsets), guard));
        std::vector<T*> rows, inRows0, inRows1;
        for (auto& b : buffers)
            rows.push_back(b.data() + kGuard + iOutOffset);
        for (auto& r : in.data[0])
            inRows0.push_back(r.data() + iOffset);
        for (auto& r : in.data[1])
            inRows1.push_back(r.data() + iOffset);
        T** pppIn[] = {inRows0.data(), inRows1.data()};
        T** pppOut[] = {rows.data(), rows.data() + 3};
        process(pppIn, pppOut);
        const int piSignal[] = {1, 0, 1, 0}, piChannel[] = {2, 1, 0, 0};
        for (int j = 0; j < 4; ++j)
        {
            const T* pIn = in.data[size_t(piSignal[j])][size_t(piChannel[j])].data() + iOffset;
            const T* pOut = buffers[size_t(j)].data() + kGuard + iOutOffset;
            EXPECT_EQ(std::memcmp(pOut, pIn, sizeof(T) * size_t(L)), 0) << j;
            for (int k = 1; k <= kGuard; ++k)
            {
                EXPECT_EQ(std::memcmp(pOut - k, &guard, sizeof(T)), 0) << j << " before " << k;
                EXPECT_EQ(std::memcmp(pOut + L - 1 + k, &guard, sizeof(T)), 0) << j << " after " << k;
            }
        }
    };
    for (const CopyPath& path : kCopyPaths)
    {
        const int iInForce = TovixPalLimitIsa(path.iIsa);
        if (!copyWidthAvailable(path))
            continue;
        for (int L : kLengths)
        {
            tTovixAlgCoreCommonSigsel* ps = create({2, 3}, {3, 1}, L);
            ASSERT_NE(ps, nullptr);
            ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, 0, 1, 2), 0);
            ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, 1, 0, 1), 0);
            ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, 2, 1, 0), 0);
            ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 1, 0, 0, 0), 0);
            for (int iOffset = 0; iOffset < kOffsets; ++iOffset)
            {
                SCOPED_TRACE(testing::Message() << path.pcName << ": set " << iInForce << ", L " << L << ", offset "
                                                << iOffset);
                check(0.0f, [ps](float*** i, float*** o) { TovixAlgCoreCommonSigselProcess(ps, i, o); }, L, iOffset);
                check(0.0, [ps](double*** i, double*** o) { TovixAlgCoreCommonSigselProcessDouble(ps, i, o); }, L,
                      iOffset);
                check(tTovixAlgCoreComplex{0.0f, 0.0f},
                      [ps](tTovixAlgCoreComplex*** i, tTovixAlgCoreComplex*** o) {
                          TovixAlgCoreCommonSigselProcessComplex(ps, i, o);
                      },
                      L, iOffset);
            }
            TovixAlgCoreCommonSigselFree(ps);
        }
    }
    unlimitCopyPaths();
}

// Rare routes between copies, on every instruction set and in every copy
// variant: a route onto its own row leaves it, a missing input row is
// reported by the vector layer and leaves the output, a missing output row
// is reported too, zeros zero, and every copy before and after them is
// made.  The six routes take every place in turn, so that the frame also
// begins and ends with each of them.
TEST_F(SigselTest, RareRoutesBetweenCopiesKeepTheirBehaviour)
{
    const int L = 64;
    const int kRoutes = 6;
    // The routes by kind: a copy, onto its own row (input 1 channel 0), from
    // a missing input row (input 0 channel 1), zeros, to a missing output
    // row, another copy.
    const int piSignal[] = {1, 1, 0, TOVIX_SIGSEL_ZEROS, 1, 0}, piChannel[] = {2, 0, 1, -1, 1, 0};
    enum { kCopy, kOwnRow, kMissingIn, kZeros, kMissingOut, kCopy2 };
    auto run = [&](int iShift, auto tag, auto process) {
        using T = decltype(tag);
        // The output channel of each kind.
        auto at = [iShift](int iKind) { return size_t((iKind + iShift) % kRoutes); };
        Signals<T> in({2, 3}, L), out({kRoutes}, L);
        fill(in);
        const T marker = testValue<T>(9, 9, 1);
        for (auto& channel : out.data[0])
            channel.assign(size_t(L), marker);
        std::vector<T*> inRows0 = in.rows[0], inRows1 = in.rows[1], outRows = out.rows[0];
        outRows[at(kOwnRow)] = inRows1[0];
        inRows0[1] = nullptr;
        outRows[at(kMissingOut)] = nullptr;
        T** pppIn[] = {inRows0.data(), inRows1.data()};
        T** pppOut[] = {outRows.data()};
        const std::vector<T> ownRow = in.data[1][0];
        MessageCapture capture;
        TovixPalResetFailureLimiters();
        process(pppIn, pppOut);
        EXPECT_TRUE(sameBits(out.data[0][at(kCopy)], in.data[1][2]));
        EXPECT_TRUE(sameBits(in.data[1][0], ownRow));
        EXPECT_TRUE(sameBits(out.data[0][at(kMissingIn)], std::vector<T>(size_t(L), marker)));
        EXPECT_TRUE(sameBits(out.data[0][at(kZeros)], std::vector<T>(size_t(L), T{})));
        EXPECT_TRUE(sameBits(out.data[0][at(kMissingOut)], std::vector<T>(size_t(L), marker)));
        EXPECT_TRUE(sameBits(out.data[0][at(kCopy2)], in.data[0][0]));
        // Both go through one call site of the layer, whose messages are
        // rate-limited: at least one is shown.
        EXPECT_GE(capture.count("", TOVIX_MESSAGE_ERROR), 1) << capture.dump();
    };
    for (const CopyPath& path : kCopyPaths)
    {
        const int iInForce = TovixPalLimitIsa(path.iIsa);
        if (!copyWidthAvailable(path))
            continue;
        for (int iShift = 0; iShift < kRoutes; ++iShift)
        {
            SCOPED_TRACE(testing::Message() << path.pcName << ": set " << iInForce << ", routes shifted by "
                                            << iShift);
            tTovixAlgCoreCommonSigsel* ps = create({2, 3}, {kRoutes}, L);
            ASSERT_NE(ps, nullptr);
            for (int iKind = 0; iKind < kRoutes; ++iKind)
                ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, (iKind + iShift) % kRoutes, piSignal[iKind],
                                                               piChannel[iKind]),
                          0);
            run(iShift, 0.0f, [ps](float*** i, float*** o) { TovixAlgCoreCommonSigselProcess(ps, i, o); });
            run(iShift, 0.0, [ps](double*** i, double*** o) { TovixAlgCoreCommonSigselProcessDouble(ps, i, o); });
            run(iShift, tTovixAlgCoreComplex{0.0f, 0.0f},
                [ps](tTovixAlgCoreComplex*** i, tTovixAlgCoreComplex*** o) {
                    TovixAlgCoreCommonSigselProcessComplex(ps, i, o);
                });
            TovixAlgCoreCommonSigselFree(ps);
        }
    }
    unlimitCopyPaths();
    TovixPalResetFailureLimiters();
}

// Every variant over 12 frames, routes of every kind (channels of both
// inputs, zeros, "do nothing", the three noise levels) at frame lengths that
// leave vector remainders, noise from a fixed generator state, on every
// instruction set: the digests recorded from the route-by-route loop that
// calls the vector layer for each output channel.
TEST_F(SigselTest, ResultsKeepTheirRecordedBitsOnEveryInstructionSet)
{
    struct Case
    {
        int L, iOutChannels;
        uint64_t uDigest;
    };
    const Case kCases[] = {{64, 2, 0x371ad0c00f51af5ull}, {64, 32, 0xe7bfc191ec296bd2ull}, {37, 9, 0xaa491c38735aa022ull}, {1, 7, 0xe527ab3a8def881ull}};
    const uint32_t uKept = TovixPalGetRandomUniformState();
    for (const CopyPath& path : kCopyPaths)
    {
        const int iInForce = TovixPalLimitIsa(path.iIsa);
        if (!copyWidthAvailable(path))
            continue;
        for (const Case& t : kCases)
        {
            TovixPalSetRandomUniformState(777u);
            const std::vector<int> in = {16, 16}, out = {t.iOutChannels, 3};
            tTovixAlgCoreCommonSigsel* ps = create(in, out, t.L);
            ASSERT_NE(ps, nullptr);
            for (int j = 0; j < t.iOutChannels; ++j)
            {
                // Codes -1 .. -5 on every fourth channel, input channels elsewhere.
                const int iSignal = j % 4 == 3 ? -1 - (j / 4) % 5 : (j * 7) % 2;
                ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, j, iSignal, iSignal < 0 ? -1 : (j * 5) % 16), 0);
            }
            Fnv d;
            auto run = [&](auto tag, auto process) {
                using T = decltype(tag);
                Signals<T> sin(in, t.L), sout(out, t.L);
                for (int n = 0; n < 12; ++n)
                {
                    fill(sin);
                    for (auto& channel : sin.data[size_t(n % 2)])
                        for (T& v : channel)
                            v = testValue<T>(n, 3, int(&v - channel.data()));
                    for (auto& sig : sout.data)
                        for (auto& channel : sig)
                            for (size_t k = 0; k < channel.size(); ++k)
                                channel[k] = testValue<T>(5, n, int(k));
                    process(ps, sin.ptr(), sout.ptr());
                    for (const auto& sig : sout.data)
                        for (const auto& channel : sig)
                            d.add(channel.data(), channel.size() * sizeof(T));
                }
            };
            run(0.0f, TovixAlgCoreCommonSigselProcess);
            run(0.0f, TovixAlgCoreCommonSigselProcessAdd);
            run(tTovixAlgCoreComplex{0.0f, 0.0f}, TovixAlgCoreCommonSigselProcessComplex);
            run(0.0, TovixAlgCoreCommonSigselProcessDouble);
            EXPECT_EQ(d.h, t.uDigest) << path.pcName << ": set " << iInForce << ", L " << t.L << ", " << t.iOutChannels
                                      << " channels: 0x" << std::hex << d.h;
            TovixAlgCoreCommonSigselFree(ps);
        }
    }
    unlimitCopyPaths();
    TovixPalSetRandomUniformState(uKept);
}

}  // namespace core_common_sigsel_test
