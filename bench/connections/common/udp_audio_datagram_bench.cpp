// UDP audio datagrams of the default size (512 bytes: 2 channels of 60
// samples): encoding one, and receiving one through every check into a sink
// that copies its blocks, beside a plain memcpy of the same payload (the
// least any decoder must do).

#include "connections/common/udp_audio_datagram.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

const int kSamples = 60;

bool copyBlock(void* pContext, int iChannel, const float* pf, int n)
{
    float* out = static_cast<float*>(pContext) + iChannel * kSamples;
    std::memcpy(out, pf, sizeof(float) * static_cast<size_t>(n));
    return true;
}

std::vector<uint8_t> makeDatagram()
{
    std::vector<float> a(kSamples, 0.25f), b(kSamples, -0.5f);
    const float* rows[] = {a.data(), b.data()};
    UdpAudioHeader h;
    h.iNumChannels = 2;
    h.iSamplesPerChannel = kSamples;
    std::vector<uint8_t> d(512);
    udpAudioEncodeFloat(d.data(), d.size(), h, rows, kSamples);
    return d;
}

void BM_UdpAudioEncode(benchmark::State& state)
{
    std::vector<float> a(kSamples, 0.25f), b(kSamples, -0.5f);
    const float* rows[] = {a.data(), b.data()};
    UdpAudioHeader h;
    h.iNumChannels = 2;
    h.iSamplesPerChannel = kSamples;
    std::vector<uint8_t> d(512);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(udpAudioEncodeFloat(d.data(), d.size(), h, rows, kSamples));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UdpAudioEncode);

void BM_UdpAudioReceive(benchmark::State& state)
{
    const std::vector<uint8_t> d = makeDatagram();
    UdpAudioReceiver r;
    r.configure(1, 4, {{2, kSamples}}, false, 88200);
    std::vector<float> out(2 * kSamples);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(r.receive(d.data(), d.size(), 0, &copyBlock, out.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UdpAudioReceive);

void BM_PlainPayloadCopy(benchmark::State& state)
{
    const std::vector<uint8_t> d = makeDatagram();
    std::vector<float> out(2 * kSamples);
    for (auto _ : state)
    {
        std::memcpy(out.data(), d.data() + UDP_AUDIO_HEADER_SIZE, sizeof(float) * out.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainPayloadCopy);

}  // namespace
