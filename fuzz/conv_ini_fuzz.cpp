// The convolution selectors' keys (matrix: 2 inputs, 2 outputs; per
// channel: 2 channels): which engines are enabled (overlap-save,
// non-uniform partitions, overlap-add, direct FIR) and which one runs, the
// response stores' caps, crops, gains and file names.  The input's part
// before "\n--\n" is the INI file (keys under the prefixes "MxConv" and
// "DgConv"), the part after it the response file "ir.fir" in the work
// folder, which is also the common path names are joined to.  Each input
// creates both selectors, runs frames of a sine and frees them.
//
// Checked: init refuses the keys (null) or gives selectors that run with
// finite outputs for a response of finite samples; nothing reads or writes
// outside its buffers (the sanitizer builds); no input leaves memory of the
// memory manager behind.

#include "core/common/conv_diag.h"
#include "core/common/conv_matrix.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

const int kF = 32;

// True when the response file holds only finite samples (or is no response
// at all): the outputs are checked only then.
bool finiteResponse(const std::string& bytes)
{
    for (size_t i = 4; i + 4 <= bytes.size(); i += 4)
    {
        float f;
        std::memcpy(&f, bytes.data() + i, 4);
        if (!std::isfinite(f) || std::fabs(f) > 1e3f)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    static char s_acSystems[TOVIX_TEXT_SIZE];
    if (s_acSystems[0] == '\0')
    {
        std::snprintf(s_acSystems, sizeof s_acSystems, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcSystemsPath = s_acSystems;
    }
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    const std::string path = tovixfuzz::writeInput("conv.ini", parts.first);
    tovixfuzz::writeInput("ir.fir", parts.second);
    const bool bFinite = finiteResponse(parts.second);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    tovixfuzz::require(psConfig != nullptr, "the file loads");
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreCommonConvMatrix* psMatrix = TovixAlgCoreCommonConvMatrixInit(
            r.root, r.profiler, psConfig, "Conv", "Fuzzed matrix", "Mx", kF, 16000.0f, 2, 2);
        tTovixAlgCoreCommonConvDiag* psDiag = TovixAlgCoreCommonConvDiagInit(r.root, r.profiler, psConfig, "Conv",
                                                                             "Fuzzed channels", "Dg", kF, 16000.0f, 2);
        tovixfuzz::Rows in(2, kF), out(2, kF);
        for (int k = 0; k < 4; ++k)
        {
            in.fillSine(k);
            if (psMatrix != nullptr)
            {
                TovixAlgCoreCommonConvMatrixProcess(psMatrix, in.data(), out.data());
                tovixfuzz::require(!bFinite || out.finite(), "finite matrix output");
            }
            if (psDiag != nullptr)
            {
                TovixAlgCoreCommonConvDiagProcess(psDiag, in.data(), out.data());
                tovixfuzz::require(!bFinite || out.finite(), "finite channel output");
            }
        }
        tovixfuzz::require(psMatrix == nullptr || TovixAlgCoreCommonConvMatrixFree(psMatrix) == 0, "matrix free");
        tovixfuzz::require(psDiag == nullptr || TovixAlgCoreCommonConvDiagFree(psDiag) == 0, "channels free");
    });
    TovixAlgCoreConfigFree(psConfig);
    return 0;
}
