// Impulse-response files (".fir": int32 count, then that many float32
// samples) as the convolution family reads them: the selector's store (with
// a crop and a cap), the per-channel FIR module's coefficient files and the
// FIR equaliser's response to invert (followed by a design).

#include "core/common/conv_params.h"
#include "core/common/equalizer_fir.h"
#include "core/common/fir_convolution.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>

namespace
{

struct Modules
{
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreCommonConvParams* psParams = nullptr;
    tTovixAlgCoreCommonFirConvolution* psFir = nullptr;
    tTovixAlgCoreCommonEqualizerFir* psEq = nullptr;
};

Modules& modules()
{
    static Modules s = [] {
        Modules m;
        tovixfuzz::quietMessages();
        m.psMem = TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Impulse-response file fuzzing");
        const char pcIni[] = "ConvMaxFilterLength = 64\r\nConvCropLength0 = 3\r\nConvCropLengthGlobal = 2\r\n"
                             "EqEqualizerFftOrder = 128\r\nEqEqualizerMaxFilterLength = 32\r\n";
        const std::string ini =
            tovixfuzz::writeInput("fir_fuzz.ini", reinterpret_cast<const uint8_t*>(pcIni), sizeof(pcIni) - 1);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(ini.c_str());
        m.psParams = TovixAlgCoreCommonConvParamsInit(m.psMem, psConfig, "Conv", 16, 16000.0f, 1);
        m.psFir = TovixAlgCoreCommonFirConvolutionInit(m.psMem, nullptr, nullptr, "", 16, 16000.0f, 1, 24);
        m.psEq = TovixAlgCoreCommonEqualizerFirInit(m.psMem, nullptr, psConfig, "", "", "Eq", 16, 16000.0f, 1);
        TovixAlgCoreConfigFree(psConfig);
        if (m.psParams == nullptr || m.psFir == nullptr || m.psEq == nullptr)
            std::abort();
        return m;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Modules& m = modules();
    const std::string path = tovixfuzz::writeInput("input.fir", data, size);

    // The store: a refused file leaves what was there; a stored response
    // never exceeds the cap and every sample is readable.
    if (TovixAlgCoreCommonConvParamsLoadImpulseResponse(m.psParams, 0, path.c_str()) == 0)
    {
        const int n = m.psParams->piImpulseResponseLengths[0];
        if (n < 0 || n > m.psParams->iMaxFilterLength || (n > 0 && m.psParams->ppfImpulseResponses[0] == nullptr))
            std::abort();
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += m.psParams->ppfImpulseResponses[0][i];
        (void)sum;
    }

    // The FIR module: at most its taps, or a read error; a frame runs.
    const int iRead = TovixAlgCoreCommonFirConvolutionLoadFile(m.psFir, path.c_str(), 0);
    if (iRead > m.psFir->iNumFilterTaps || iRead < -3)
        std::abort();
    float frame[16] = {1.0f};
    float* pf = frame;
    TovixAlgCoreCommonFirConvolutionProcess(m.psFir, &pf, &pf);

    // The equaliser: at most F samples; a design of every method follows.
    if (TovixAlgCoreCommonEqualizerFirLoadIrToInvert(m.psEq, path.c_str()) == 0)
        for (int iMethod = 0; iMethod < 3; ++iMethod)
        {
            m.psEq->iDesignMethod = iMethod;
            if (TovixAlgCoreCommonEqualizerFirDesign(m.psEq, 32) != 0 || m.psEq->iFilterLength < 1 ||
                m.psEq->iFilterLength > m.psEq->iMaxFilterLength)
                std::abort();
        }
    return 0;
}
