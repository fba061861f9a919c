// Feedback-path parameter files ("parameters/residual_feedback_lsp<l>_mic<m>
// .par"), read through the INI loader by the standard and the offset-driven
// coupling-factor estimations of the ICC feedback canceller.  The input is
// the file of path (0, 0); path (0, 1) has no file.  Whatever the file
// holds, both inits succeed, every coupling factor is finite and not
// negative, and a frame of finite magnitudes gives finite outputs.

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>


namespace {

const int kMics = 2;
const int kLsps = 1;
const int kSubbands = 9;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Feedback path file fuzzing");
}

bool usable(float f)
{
    return std::isfinite(f) && f >= 0.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    tovixfuzz::writeInput(tovixfuzz::parametersFolder() + "residual_feedback_lsp0_mic0.par", data, size);

    tTovixAlgCoreSpeechenhIccCouplfac* psStd =
        TovixAlgCoreSpeechenhIccCouplfacInit(nullptr, psMem, nullptr, 16, kSubbands, 16000.0f, 16, kMics, kLsps);
    tTovixAlgCoreSpeechenhIccCouplfacTest* psTest =
        TovixAlgCoreSpeechenhIccCouplfacTestInit(nullptr, psMem, nullptr, 16, kSubbands, 16000.0f, 16, kMics, kLsps);
    if (!psStd || !psTest)
        std::abort();
    float mag[kMics][kSubbands], noise[kMics][kSubbands], lsp[kLsps][kSubbands], ratio[kMics][kSubbands];
    float out[kMics][kLsps][kSubbands];
    float* pMag[kMics] = {mag[0], mag[1]};
    float* pNoise[kMics] = {noise[0], noise[1]};
    float* pLsp[kLsps] = {lsp[0]};
    float* pRatio[kMics] = {ratio[0], ratio[1]};
    float* pOutRows[kMics][kLsps] = {{out[0][0]}, {out[1][0]}};
    float** pOut[kMics] = {pOutRows[0], pOutRows[1]};
    for (int frame = 0; frame < 12; ++frame)
    {
        for (int m = 0; m < kMics; ++m)
            for (int k = 0; k < kSubbands; ++k)
            {
                mag[m][k] = frame < 6 ? 1.0f : 0.01f;
                noise[m][k] = 0.001f;
                ratio[m][k] = 0.5f;
            }
        for (int k = 0; k < kSubbands; ++k)
            lsp[0][k] = 1.0f;
        TovixAlgCoreSpeechenhIccCouplfacProcess(psStd, pOut, pRatio);
        for (int m = 0; m < kMics; ++m)
            for (int k = 0; k < kSubbands; ++k)
                if (!usable(out[m][0][k]) || !usable(psStd->pppfCouplingFactorsLspMic[m][0][k]))
                    std::abort();
        TovixAlgCoreSpeechenhIccCouplfacTestProcess(psTest, pOut, pMag, pNoise, pLsp, pRatio);
        for (int m = 0; m < kMics; ++m)
            for (int k = 0; k < kSubbands; ++k)
                if (!usable(out[m][0][k]) || !usable(psTest->pppfCouplingFactorsLspMic[m][0][k]))
                    std::abort();
    }
    if (TovixAlgCoreSpeechenhIccCouplfacFree(psStd) != 0 || TovixAlgCoreSpeechenhIccCouplfacTestFree(psTest) != 0)
        std::abort();
    return 0;
}
