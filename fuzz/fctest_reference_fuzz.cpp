// Reference files of the ICC feedback-cancellation test (".tvb", complex,
// records x partitions x subbands), loaded by the test's reference loader as
// the test's init does: the last record of a file of the expected shape.
// Whatever the file holds, the loader returns 0 or a negative code, never
// writes outside the reference rows and never crashes (the sanitizers of the
// fuzzing build watch the rows).

#include "core/runtime/memman.h"
#include "core/speechenh/icc/fctest.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <string>

namespace {

const int kPartitions = 3;
const int kSubbands = 5;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Feedback cancellation test reference fuzzing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    tovixfuzz::writeInput("reference.tvb", data, size);
    tTovixAlgCoreComplex** ppcReference = nullptr;
    if (TovixAlgCoreMemmanAlloc2D(&ppcReference, kPartitions, kSubbands, sizeof(tTovixAlgCoreComplex), "ppcReference",
                                  psMem) != 0)
        std::abort();
    for (int p = 0; p < kPartitions; ++p)
        for (int k = 0; k < kSubbands; ++k)
            ppcReference[p][k] = tTovixAlgCoreComplex{-7.0f, -7.0f};
    const int iResult = TovixAlgCoreSpeechenhIccFctestLoadReference(tovixfuzz::workFolder().c_str(), "reference.tvb",
                                                                    ppcReference, kPartitions, kSubbands, psMem);
    if (iResult > 0)
        std::abort();
    TovixAlgCoreMemmanFree2D(&ppcReference, kPartitions, kSubbands, sizeof(tTovixAlgCoreComplex), psMem);
    return 0;
}
