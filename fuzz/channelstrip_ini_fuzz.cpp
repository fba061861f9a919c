// The audio-effect channel strip's keys (grid of rows and columns, the
// effect type of each cell, the mixers between columns, the limiter) with
// the keys of every effect a cell can hold: chorus, flanger, frequency
// modulation, LPC wah, biquad, FIR convolution, peak equaliser,
// non-linearity, FDN reverberation, compressor, de-esser and limiter.  The
// input is one INI file whose keys carry the prefix "Strip"; the strip
// (2 channels, 64 samples, 16 kHz) is created from it, runs frames of a
// sine, resets and is freed.
//
// Checked: init refuses the keys (null) or gives a strip whose grid has at
// least one row and column and only known effect codes (a negative one is
// an empty cell); its output stays
// finite; nothing reads or writes outside its buffers (the sanitizer
// builds); no input leaves memory of the memory manager behind.

#include "core/common/channelstrip.h"
#include "core/runtime/config.h"
#include "fuzz_support.h"
#include "module_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::string path = tovixfuzz::writeInput("channelstrip.ini", data, size);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    tovixfuzz::require(psConfig != nullptr, "the file loads");
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        const int F = 64, C = 2;
        tTovixAlgCoreCommonChannelstrip* ps =
            TovixAlgCoreCommonChannelstripInit(r.root, r.profiler, psConfig, "Strip", F, 16000.0f, C);
        if (ps == nullptr)
            return;
        tovixfuzz::require(ps->iNumberEffectRows >= 1 && ps->iNumberEffectColumns >= 1, "a grid of one cell or more");
        for (int row = 0; row < ps->iNumberEffectRows; ++row)
            for (int col = 0; col < ps->iNumberEffectColumns; ++col)
                tovixfuzz::require(ps->ppeFxType[row][col] < TOVIX_CHSTRIP_NUM_TYPES, "known effect codes");
        tovixfuzz::Rows frame(C, F);
        for (int k = 0; k < 4; ++k)
        {
            frame.fillSine(k);
            TovixAlgCoreCommonChannelstripProcess(ps, frame.data());
            tovixfuzz::require(frame.finite(), "finite output");
        }
        tovixfuzz::require(TovixAlgCoreCommonChannelstripReset(ps) == 0, "reset");
        tovixfuzz::require(TovixAlgCoreCommonChannelstripFree(ps) == 0, "free");
    });
    TovixAlgCoreConfigFree(psConfig);
    return 0;
}
