// The ICC phone signal enhancement's keys in "speechenh_icc.ini" (state
// counts and names, mixer matrices, VAD and analysis settings, selections):
// the input is the whole file; the module (2 phone inputs, 3 outputs,
// 33 subbands) is created from it with every branch it enables, runs frames
// of finite spectra and is freed.
//
// Checked: init either refuses the file (null) or gives a module whose
// mixer has 1 .. 256 states, an initial state among them and only names
// that can be written back (no control characters, '%' or '"'), whose VAD
// evaluates no bin past the last, and whose outputs stay finite; nothing
// reads or writes outside its buffers (the sanitizer builds).

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kIn = 2;
const int kOut = 3;
const int kK = 33;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Phone signal enhancement INI fuzzing");
}

void check(const tTovixAlgCoreSpeechenhIccPhonesigenh* ps)
{
    const auto* sp = ps->psSpatialProc;
    if (sp == nullptr)
        return;
    if (const auto* mx = sp->psMixer)
    {
        if (mx->iNumStates < 1 || mx->iNumStates > TOVIX_PHONEMIXER_MAX_STATES || mx->iInitialState < 0 ||
            mx->iInitialState >= mx->iNumStates || !(mx->fFadeStep > 0.0f && mx->fFadeStep <= 1.0f))
            std::abort();
        for (int s = 0; s < mx->iNumStates; ++s)
            if (!TovixAlgCoreSpeechenhIccPhonesigenhMixerNameValid(mx->ppsStates[s]->pcName))
                std::abort();
    }
    if (const auto* sd = sp->psStatedet)
    {
        if (sd->psVad != nullptr && (sd->psVad->iMaxVADBin < 0 || sd->psVad->iMaxVADBin > kK))
            std::abort();
        if (sd->psNoiseana != nullptr && sd->psNoiseana->psMelFilterbank->iNumBins > kK)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    const std::string path = tovixfuzz::writeInput("speechenh_icc.ini", data, size);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    tTovixAlgCoreSpeechenhIccPhonesigenh* ps =
        TovixAlgCoreSpeechenhIccPhonesigenhInit(psMem, nullptr, psConfig, 64, 16000.0f, kK, kIn, kOut);
    if (psConfig)
        TovixAlgCoreConfigFree(psConfig);
    if (!ps)
        return 0;
    check(ps);
    if (TovixAlgCoreSpeechenhIccPhonesigenhReset(ps) != 0)
        std::abort();
    std::vector<std::vector<tTovixAlgCoreComplex>> in(kIn, std::vector<tTovixAlgCoreComplex>(kK));
    std::vector<std::vector<tTovixAlgCoreComplex>> out(kOut, std::vector<tTovixAlgCoreComplex>(kK));
    std::vector<tTovixAlgCoreComplex*> pin, pout;
    for (auto& r : in)
        pin.push_back(r.data());
    for (auto& r : out)
        pout.push_back(r.data());
    for (int frame = 0; frame < 80; ++frame)
    {
        for (int i = 0; i < kIn; ++i)
            for (int k = 0; k < kK; ++k)
                in[i][k] = tTovixAlgCoreComplex{(frame % 7 < 4 ? 1.0f : 0.01f) * float((k * 7 + i) % 5) * 0.1f,
                                                0.02f * float(i - k % 3)};
        TovixAlgCoreSpeechenhIccPhonesigenhProcess(ps, pin.data(), pout.data());
        for (int o = 0; o < kOut; ++o)
            for (int k = 0; k < kK; ++k)
                if (!std::isfinite(out[o][k].re) || !std::isfinite(out[o][k].im))
                    std::abort();
    }
    check(ps);
    if (TovixAlgCoreSpeechenhIccPhonesigenhFree(ps) != 0)
        std::abort();
    return 0;
}
