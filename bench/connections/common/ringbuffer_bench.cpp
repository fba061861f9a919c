// One block written and read back through the sample ring (single thread):
// the semaphore hand-over and the fill statistics against the bare ring
// copies the ring is built on, same channels, blocks and ring length.

#include "connections/common/ringbuffer.h"
#include "core/pal/pal_nd.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

struct Rows
{
    Rows(int iRows, int iCols) : data(iRows, std::vector<float>(iCols, 0.25f))
    {
        for (auto& r : data)
            ptrs.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

const int kRingBlocks = 8;

void BM_RingWriteRead(benchmark::State& state)
{
    const int iChannels = static_cast<int>(state.range(0));
    const int iBlock = static_cast<int>(state.range(1));
    TovixConnectionsCommonRingbuffer ring;
    TovixConnectionsCommonRingbuffer::init(&ring, "Bench", "Bench ring", iBlock, 44100.0f, nullptr, nullptr,
                                           iChannels, kRingBlocks * iBlock + 3, iBlock, iBlock, TOVIX_RING_FLOAT);
    Rows in(iChannels, iBlock), out(iChannels, iBlock);
    for (auto _ : state)
    {
        TovixConnectionsCommonRingbuffer::write(&ring, in.ptrs.data(), 0);
        TovixConnectionsCommonRingbuffer::read(&ring, out.ptrs.data(), 0);
        benchmark::DoNotOptimize(out.ptrs[0][0]);
    }
    TovixConnectionsCommonRingbuffer::free(&ring);
}

// Peer: the same two ring copies with positions kept by the caller.
void BM_PlainRingCopy(benchmark::State& state)
{
    const int iChannels = static_cast<int>(state.range(0));
    const int iBlock = static_cast<int>(state.range(1));
    const int iSize = kRingBlocks * iBlock + 3;
    Rows ringRows(iChannels, iSize), in(iChannels, iBlock), out(iChannels, iBlock);
    int iPos = 0;
    for (auto _ : state)
    {
        TovixPalCopy2DFloatToRingbuffer(in.ptrs.data(), ringRows.ptrs.data(), iChannels, iPos, iBlock, iSize);
        TovixPalCopy2DFloatFromRingbuffer(ringRows.ptrs.data(), out.ptrs.data(), iChannels, iPos, iBlock, iSize);
        iPos = (iPos + iBlock) % iSize;
        benchmark::DoNotOptimize(out.ptrs[0][0]);
    }
}

void args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"ch", "block"});
    for (int ch : {2, 8, 32})
        for (int block : {64, 256})
            b->Args({ch, block});
}

}  // namespace

BENCHMARK(BM_RingWriteRead)->Apply(args);
BENCHMARK(BM_PlainRingCopy)->Apply(args);
