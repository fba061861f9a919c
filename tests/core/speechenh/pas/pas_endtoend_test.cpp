// The whole public-address chain at 16 kHz / 64 with FFT 256, 2 microphones
// and 8 loudspeakers, room effects on: a bursty broadband talker on
// microphone 1 over a quiet stationary noise on both.
//  - The lag of every loudspeaker output behind the talker (peak of the
//    cross-correlation) exceeds the chain's own lag (same run with the room
//    effects off) by round(delay * fs) of talker position 3, +-1 sample.
//  - Every loudspeaker output keeps the level of the undelayed chain's
//    loudspeaker 1 (the same enhanced microphone), +-0.25 dB: the sub-frame
//    part of each delay changes no level.
//  - Bins that hold only noise settle at the 9 dB floor, +-1 dB.
//  - The VAD names microphone 1.
#include "pas_fixture.h"

#include <cmath>
#include <random>

#include "core/speechenh/pas/noisered.h"
#include "core/speechenh/pas/sigenh.h"

namespace
{

const int kF = 64;
const float kFs = 16000.0f;
const int kFrames = 500;  // 2 s

struct ChainRun
{
    std::vector<float> talker;               // microphone 1 before the chain
    std::vector<std::vector<float>> out;     // [8][samples]
    double dFloorDb = 0.0;                   // mean attenuation of microphone 0, dB
    int iActiveChannel = -1;
};

ChainRun runChain(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, bool bRoom)
{
    ChainRun r;
    PasDriver d(psRoot, psProfiler, kF, kFs, 2, 8);
    EXPECT_NE(d.ps, nullptr);
    if (d.ps == nullptr)
        return r;
    EXPECT_EQ(d.ps->psRoomEffects != nullptr, bRoom);
    std::mt19937 rng(17);
    std::normal_distribution<float> g(0.0f, 1.0f);
    r.out.assign(8, {});
    for (int f = 0; f < kFrames; ++f)
    {
        // 0.25 s on, 0.35 s off.
        const bool bOn = (f % 150) < 62;
        for (int n = 0; n < kF; ++n)
        {
            const float v = bOn ? 0.05f * g(rng) : 0.0f;
            r.talker.push_back(v);
            d.in->data[1][size_t(n)] = v + 0.0005f * g(rng);
            d.in->data[0][size_t(n)] = 0.0005f * g(rng);
        }
        d.process();
        for (int j = 0; j < 8; ++j)
            r.out[size_t(j)].insert(r.out[size_t(j)].end(), d.out->data[size_t(j)].begin(),
                                    d.out->data[size_t(j)].end());
    }
    const tTovixAlgCoreSpeechenhPasSigenh* se = d.ps->psSigenh;
    double dSum = 0.0;
    const int K = d.ps->iNumSubbands;
    for (int k = 2; k < K - 1; ++k)
        dSum += 20.0 * std::log10(double(se->psNoiseRed->ppfAttFactor[0][k]));
    r.dFloorDb = dSum / double(K - 3);
    r.iActiveChannel = se->iActiveChannel;
    return r;
}

// Lag in samples (0..iMax) of the largest cross-correlation of y behind x.
int lagOf(const std::vector<float>& x, const std::vector<float>& y, int iMax)
{
    int iBest = 0;
    double dBest = -1.0;
    for (int L = 0; L <= iMax; ++L)
    {
        double s = 0.0;
        for (size_t n = 0; n + size_t(L) < y.size() && n < x.size(); ++n)
            s += double(x[n]) * double(y[n + size_t(L)]);
        if (std::fabs(s) > dBest)
        {
            dBest = std::fabs(s);
            iBest = L;
        }
    }
    return iBest;
}

}  // namespace

TEST_F(SpeechenhTest, PasEndToEndDelaysEveryLoudspeakerByTheGeometry)
{
    writeConfigFile("speechenh_pas.ini", iniLines({"EnabledRoomeffects = false"}));
    const ChainRun plain = runChain(psRoot, psRootProfiler, false);
    writeConfigFile("speechenh_pas.ini", iniLines({"EnabledRoomeffects = true"}));
    const ChainRun room = runChain(psRoot, psRootProfiler, true);
    ASSERT_FALSE(plain.out.empty());
    ASSERT_FALSE(room.out.empty());
    // Without room effects loudspeaker 1 carries microphone 1.
    const int iChain = lagOf(plain.talker, plain.out[1], 400);
    const double dist[4] = {0.0, 3.75, 6.25, 9.375};
    for (int j = 0; j < 8; ++j)
    {
        const double dx = std::fabs(dist[j % 4] - dist[3]);
        const double dRow = j < 4 ? 6.25 : 8.125;
        const long expected = std::lround(std::sqrt(dRow * dRow + dx * dx) / 343.2 * kFs);
        const int lag = lagOf(room.talker, room.out[size_t(j)], 1000) - iChain;
        EXPECT_NEAR(lag, expected, 1) << "loudspeaker " << j << ", chain lag " << iChain;
    }
    // Levels over the same stretch of the talker: the plain output from
    // 0.08 s to 0.1 s before its end, each delayed output its lag later.
    const auto levelDb = [](const std::vector<float>& x, size_t iFrom, size_t iLength) {
        double d = 0.0;
        for (size_t n = iFrom; n < iFrom + iLength; ++n)
            d += double(x[n]) * double(x[n]);
        return 10.0 * std::log10(d);
    };
    const size_t iFrom = size_t(20 * kF), iLength = plain.out[1].size() - iFrom - size_t(kFs / 10);
    const double dPlainDb = levelDb(plain.out[1], iFrom, iLength);
    for (int j = 0; j < 8; ++j)
    {
        const size_t iLag = size_t(lagOf(room.talker, room.out[size_t(j)], 1000) - iChain);
        EXPECT_NEAR(levelDb(room.out[size_t(j)], iFrom + iLag, iLength), dPlainDb, 0.25) << "loudspeaker " << j;
    }
    // Microphone 0 holds only the stationary noise: its bins sit at the
    // 9 dB floor.
    EXPECT_NEAR(room.dFloorDb, -9.0, 1.0);
    EXPECT_NEAR(plain.dFloorDb, -9.0, 1.0);
    EXPECT_EQ(room.iActiveChannel, 1);
}
