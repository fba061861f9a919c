// Float array files (int32 count, then that many floats): the bounded read
// into a caller's buffer and the load into a new array.

#include "core/runtime/memman.h"
#include "core/runtime/wavfile.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = [] {
        tovixfuzz::quietMessages();
        return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Float file fuzzing");
    }();
    const std::string path = tovixfuzz::writeInput("input.flt", data, size);

    float buffer[64];
    const int read = TovixAlgCoreFloatFileRead(path.c_str(), buffer, 64);
    if (read > 64 || read < -3)
        std::abort();

    // With a bound, and without one (the file's own count, checked against
    // its length before anything is allocated).
    for (int maxCount : {16, 0})
    {
        float* samples = nullptr;
        const int count = TovixAlgCoreFloatFileLoad(path.c_str(), &samples, maxCount, psMem);
        if (count >= 0)
        {
            if (!samples || (maxCount > 0 && count > maxCount) || static_cast<size_t>(count) * 4 + 4 > size)
                std::abort();
            float sum = 0;
            for (int i = 0; i < count; ++i)
                sum += samples[i]; // every element is readable
            (void)sum;
            TovixAlgCoreMemmanFree1D(&samples, count, sizeof(float), psMem);
        }
        else if (samples)
        {
            std::abort();
        }
    }
    return 0;
}
