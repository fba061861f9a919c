// Codebook files of the breathing detection: the input is one code-vector
// file (speech vector 0); the other 111 files are absent.  Whatever it holds,
// the parser reads at most the 11 values asked for, init succeeds with at
// most one vector loaded, and a frame gives a decision of 0..3 and finite,
// non-negative breathing-noise magnitudes.

#include "core/runtime/memman.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const int kSubbands = 33;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    tovixfuzz::parametersFolder();  // makes the work folder the configuration folder
    std::filesystem::create_directories(tovixfuzz::workFolder() + "code_book/speech_codebook");
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Codebook fuzzing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    float afVector[12];
    for (float& f : afVector)
        f = -1.0f;
    const int n = TovixAlgCoreSpeechenhBreathmaskBreathdetParseVector(reinterpret_cast<const char*>(data),
                                                                      static_cast<int>(size), afVector, 11);
    if (n < 0 || n > 11 || afVector[11] != -1.0f)
        std::abort();
    tovixfuzz::writeInput("code_book/speech_codebook/codebook_col0.txt", data, size);
    tTovixAlgCoreSpeechenhBreathmaskBreathdet* ps =
        TovixAlgCoreSpeechenhBreathmaskBreathdetInit(psMem, nullptr, nullptr, 32, 16000.0f, kSubbands, 1);
    if (!ps || ps->iNumCodebookFilesLoaded > 1)
        std::abort();
    tTovixAlgCoreComplex spec[kSubbands];
    for (int k = 0; k < kSubbands; ++k)
        spec[k] = tTovixAlgCoreComplex{0.01f * float(k % 5), 0.02f};
    tTovixAlgCoreComplex* rows[1] = {spec};
    TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps, rows);
    if (ps->iBreathing < 0 || ps->iBreathing > 3)
        std::abort();
    for (int k = 0; k < kSubbands; ++k)
        if (!(std::isfinite(ps->ppfPSDofBreathingNoise[0][k]) && ps->ppfPSDofBreathingNoise[0][k] >= 0.0f))
            std::abort();
    if (TovixAlgCoreSpeechenhBreathmaskBreathdetFree(ps) != 0)
        std::abort();
    return 0;
}
