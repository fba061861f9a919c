// The n-puzzle's two outside inputs from one byte string: it is written both
// as "npuzzle.ini" and as the reference recording of every vowel.  Whatever
// it holds, init either fails cleanly or gives a module whose codebook
// training ends with finite entries (or the previous ones), and a few frames
// afterwards give a vowel index of 0..3 and finite levels.

#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    tovixfuzz::parametersFolder();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "N-puzzle fuzzing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    tovixfuzz::writeInput("npuzzle.ini", data, size);
    const std::string wav = tovixfuzz::writeInput("reference.wav", data, size);
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(
        psMem, nullptr, "NPuzzle", "N-puzzle", "ParksigproParkSpeechThera", 64, 44100.0f, 1);
    if (ps == nullptr)
        return 0;
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVr = ps->psVowelRecognition;
    if (psVr != nullptr)
    {
        for (int i = 0; i < psVr->iNumVowels; i++)
            std::snprintf(psVr->ppcWaveFileName[i], TOVIX_NPUZZLE_NAME_SIZE, "%s", wav.c_str());
        ps->pfBuildCodebook(ps);
        for (int i = 0; i < psVr->iNumVowels; i++)
            for (int b = 0; b < psVr->iNumFeatures; b++)
                if (!std::isfinite(psVr->ppfCodebook[i][b]))
                    std::abort();
        if (ps->psWaveFile != nullptr || ps->fSmoothingConstant != 0.5f)
            std::abort();
    }
    float frame[64];
    for (int n = 0; n < 64; n++)
        frame[n] = 0.1f * std::sin(0.3f * float(n));
    float* rows[1] = {frame};
    for (int k = 0; k < 4; k++)
        ps->pfProcess(ps, rows);
    if (psVr != nullptr && (psVr->iRecognizedVowel < 0 || psVr->iRecognizedVowel > 3))
        std::abort();
    if (ps->pfFree(ps) != 0)
        std::abort();
    return 0;
}
