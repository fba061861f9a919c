// The signal generator's sources read from one INI file: the sine, DC,
// trigger, chirp, coloured-noise and nerve generators are created from it
// (the coloured noise also takes it as its supporting-point file), run a
// few frames, are reset and freed.
//
// Checked: every output sample is finite whatever the file holds (counts,
// sizes, frequencies, levels, modes, infinities), no init reads outside its
// arrays (under the sanitizers), and no input leaves memory of the memory
// manager behind.

#include "core/common/nerve_siggen.h"
#include "core/common/siggen_chirpgen.h"
#include "core/common/siggen_colorednoisegen.h"
#include "core/common/siggen_dcgen.h"
#include "core/common/siggen_singen.h"
#include "core/common/siggen_triggen.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kF = 32;
const float kFs = 16000.0f;
const int kC = 2;

// The root is built on the first call and then kept for the whole process, so each later input
// works in the same memory context.
tTovixAlgCoreMemManagement* root()
{
    static tTovixAlgCoreMemManagement* s_root = nullptr;
    if (!s_root)
    {
        tovixfuzz::quietMessages();
        // The global configuration path is set to this buffer itself, so it has to be static: an
        // automatic array would be gone once the first call returns. A longer folder name is cut
        // to fit.
        static char folder[TOVIX_CONFIG_TEXT_SIZE];
        std::snprintf(folder, sizeof folder, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = folder;
        TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_ESTIMATE);
        s_root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
    }
    return s_root;
}

// The row pointers refer to the inner vectors' storage, so those vectors must not be resized, and
// a copied Rows would still point into its source.
struct Rows
{
    // There are three rows, one more than the kC channels given to the inits, and check() also
    // looks at the extra one.
    Rows() : data(3, std::vector<float>(kF, 0.0f))
    {
        for (auto& r : data)
            rows.push_back(r.data());
    }
    void check() const
    {
        for (const auto& r : data)
            for (float v : r)
                if (!std::isfinite(v))
                    std::abort();
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tTovixAlgCoreMemManagement* psRoot = root();
    const std::string path = tovixfuzz::writeInput("siggen.ini", data, size);
    tovixfuzz::writeInput("colored_noise_suppoints.ini", data, size);
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad(path.c_str());
    if (!list)
        std::abort();
    // Taken before the first init, so that the comparison at the end covers all the sources.
    const int64_t bytes = psRoot->i64TotalBytes;
    // The sources share these rows without clearing them in between; what an earlier source left
    // has already passed check().
    Rows out;
    Rows trigger;
    // Sample 3 of row 0 is the only non-zero one. The nerve generator gets these rows in each of
    // four frames, so the pulse recurs every 32 samples, which is 2 ms at 16 kHz.
    trigger.data[0][3] = 5.0f;

    // A null result is an accepted outcome, here and for the sources below: the block is skipped.
    if (auto* ps = TovixAlgCoreCommonSiggenSingenInit(psRoot, nullptr, list, "Sine", "", kF, kFs, kC))
    {
        for (int f = 0; f < 4; ++f)
        {
            TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.rows.data());
            out.check();
        }
        // One more frame after the reset shows that the state it leaves still gives finite
        // samples.
        TovixAlgCoreCommonSiggenSingenReset(ps);
        TovixAlgCoreCommonSiggenSingenProcess(ps, nullptr, out.rows.data());
        out.check();
        TovixAlgCoreCommonSiggenSingenFree(ps);
    }
    if (auto* ps = TovixAlgCoreCommonSiggenDcgenInit(psRoot, nullptr, list, "Dc", "", kF, kFs, kC))
    {
        TovixAlgCoreCommonSiggenDcgenProcess(ps, nullptr, out.rows.data());
        out.check();
        TovixAlgCoreCommonSiggenDcgenFree(ps);
    }
    if (auto* ps = TovixAlgCoreCommonSiggenTriggenInit(psRoot, nullptr, list, "Trig", "", kF, kFs, kC))
    {
        for (int f = 0; f < 4; ++f)
        {
            TovixAlgCoreCommonSiggenTriggenProcess(ps, out.rows.data());
            out.check();
        }
        TovixAlgCoreCommonSiggenTriggenFree(ps);
    }
    if (auto* ps = TovixAlgCoreCommonSiggenChirpgenInit(psRoot, nullptr, list, "Chirp", "", kF, kFs, kC))
    {
        for (int f = 0; f < 8; ++f)
        {
            TovixAlgCoreCommonSiggenChirpgenProcess(ps, nullptr, out.rows.data());
            out.check();
        }
        TovixAlgCoreCommonSiggenChirpgenFree(ps);
    }
    if (auto* ps = TovixAlgCoreCommonSiggenColoredNoisegenInit(psRoot, nullptr, list, "Cn", "", kF, kFs, kC))
    {
        for (int f = 0; f < 4; ++f)
        {
            TovixAlgCoreCommonSiggenColoredNoisegenProcess(ps, out.rows.data());
            out.check();
        }
        TovixAlgCoreCommonSiggenColoredNoisegenReset(ps);
        TovixAlgCoreCommonSiggenColoredNoisegenFree(ps);
    }
    if (auto* ps = TovixAlgCoreCommonNerveSiggenInit(psRoot, nullptr, list, "Nerve", "", kF, kFs, kC))
    {
        for (int f = 0; f < 4; ++f)
        {
            TovixAlgCoreCommonNerveSiggenProcess(ps, trigger.rows.data(), out.rows.data());
            out.check();
        }
        TovixAlgCoreCommonNerveSiggenFree(ps);
    }
    // Freed only after the last source is gone, so the list stays valid for each init and process
    // call.
    TovixAlgCoreConfigFree(list);
    // This also covers an init that returned null: no free call follows it, so whatever it had
    // taken from the root must already be given back.
    if (psRoot->i64TotalBytes != bytes)
        std::abort();
    return 0;
}
