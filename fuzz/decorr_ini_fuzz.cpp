// The loudspeaker decorrelation's keys in "speechenh_icc.ini": the input is
// the whole file; the decorrelation (3 loudspeakers, 17 subbands) is created
// from it with every branch it enables, runs frames of finite spectra and is
// freed.
//
// Checked: init either refuses the file (null) or gives a module whose
// sizes are usable (band counts within their ranges, band edges of the
// basic shift and the mixer's bin limits never below 0), whose phase
// accumulators stay in [0, 2 pi) over the frames, and which frees without
// an error; nothing reads or writes outside its buffers (the sanitizer
// builds).

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kL = 3;
const int kN = 32;
const int kK = kN / 2 + 1;
const float kTwoPi = 6.2831855f;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Decorrelation INI fuzzing");
}

bool phase(T_FLOAT f)
{
    return f >= 0.0f && f < kTwoPi;
}

void check(const tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps)
{
    if (const auto* fb = ps->psFreqshiftbasic)
    {
        if (fb->iNumPMShiftSubbands < 1 || fb->iNumPMShiftSubbands > kK)
            std::abort();
        for (int i = 0; i < kL; ++i)
        {
            if (!phase(fb->pfModAngle[i]))
                std::abort();
            for (int j = 0; j < fb->iNumPMShiftSubbands; ++j)
                if (!phase(fb->ppfPMFactor[i][j]) || fb->ppiPMShiftFreqLimitSbb[i][j + 1] < 0)
                    std::abort();
        }
    }
    if (const auto* fs = ps->psFreqshift)
    {
        if (fs->iNumPMShiftSubbands < 1 || fs->iNumPMShiftSubbands > 5 || !phase(fs->fPMPhase))
            std::abort();
        for (int i = 0; i < kL; ++i)
            for (int j = 0; j < fs->iNumPMShiftSubbands; ++j)
                if (!phase(fs->ppfPMFactor[i][j]))
                    std::abort();
    }
    if (const auto* mx = ps->psMixer)
    {
        if (mx->iNumMixBands < 1 || mx->iNumMixBands > 16)
            std::abort();
        for (int i = 0; i < kL; ++i)
            for (int j = 0; j <= mx->iNumMixBands; ++j)
                if (mx->ppiFreqselFreqlimits[i][j] < 0)
                    std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    const std::string path = tovixfuzz::writeInput("speechenh_icc.ini", data, size);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps =
        TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(psConfig, psMem, nullptr, kL, kN, kK, 16000.0f, 8);
    if (psConfig)
        TovixAlgCoreConfigFree(psConfig);
    if (!ps)
        return 0;
    TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(ps, 74);
    check(ps);

    std::vector<std::vector<tTovixAlgCoreComplex>> in(kL, std::vector<tTovixAlgCoreComplex>(kK));
    std::vector<std::vector<tTovixAlgCoreComplex>> out1 = in, out2 = in;
    std::vector<tTovixAlgCoreComplex*> pin, p1, p2;
    for (int i = 0; i < kL; ++i)
    {
        pin.push_back(in[i].data());
        p1.push_back(out1[i].data());
        p2.push_back(out2[i].data());
    }
    std::vector<T_BOOL> inj(kK);
    for (int frame = 0; frame < 12; ++frame)
    {
        for (int i = 0; i < kL; ++i)
            for (int k = 0; k < kK; ++k)
                in[i][k] = tTovixAlgCoreComplex{0.1f * float(k + 1) * float(frame % 3), 0.05f * float(i - k)};
        for (int k = 0; k < kK; ++k)
            inj[k] = (k + frame) % 5 == 0;
        TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(ps, pin.data(), p1.data(), p2.data(), inj.data());
    }
    check(ps);
    if (TovixAlgCoreSpeechenhIccSplitterEqDecorrReset(ps) != 0)
        std::abort();
    if (TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps) != 0)
        std::abort();
    return 0;
}
