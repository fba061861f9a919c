// Cost of storing one message (with and without the qDebug echo) and of the
// bounded formatting every message text goes through.

#include "core/runtime/message.h"
#include "core/runtime/message_list.h"

#include <benchmark/benchmark.h>

// Times three steps in the life of a message: appending it to a list with the echo off, formatting
// a text into a bounded stack buffer, and offering one to a limiter whose interval is still
// running. The state is built before each loop, so its setup is not timed.
static void BM_MessageAppendNoEcho(benchmark::State& state)
{
    TovixMessageList list;
    list.setEcho(false);
    for (auto _ : state)
        list.append(QStringLiteral("Potential frame loss detected."), TOVIX_MESSAGE_WARNING);
}
BENCHMARK(BM_MessageAppendNoEcho);

static void BM_FormatString(benchmark::State& state)
{
    char buffer[256];
    for (auto _ : state)
    {
        TovixAlgCoreFormatString(buffer, sizeof buffer, "Init: %s", "Tovix.Algcore.Speechenh.Icc.Postproc");
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_FormatString);

static void BM_LimitedMessageHeldBack(benchmark::State& state)
{
    tTovixAlgCoreMessageLimiter limiter{};
    limiter.iIntervalMs = 1000000;
    // This untimed message starts the interval of 1,000,000 ms, about 17 minutes, which the timed
    // calls then fall into.
    TovixAlgCoreMessageLimited(&limiter, "first", TOVIX_MESSAGE_DEBUG);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TovixAlgCoreMessageLimited(&limiter, "Short datagram dropped.", TOVIX_MESSAGE_WARNING));
}
BENCHMARK(BM_LimitedMessageHeldBack);
