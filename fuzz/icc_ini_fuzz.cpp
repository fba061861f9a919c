// "speechenh_icc.ini" as the in-car communication top reads it (FFT order,
// rates, channel counts, seat rows, part switches) with every stage it
// builds from the same file: pre-processing with the fixed beamformer,
// feedback estimation, signal enhancement, splitter and equaliser,
// post-processing with the channel strips (compressor, de-esser, chorus,
// flanger, frequency modulation, LPC wah, non-linearity, reverberation),
// additional outputs, feedback test, phone enhancement and post-processing
// and the hardware buttons.  Each input creates the top (64 samples,
// 16 kHz; 2 microphones, 1 reference, 1 phone, 2 loudspeakers, 1 network and
// 1 recogniser output), runs frames with rows sized from what it reads back,
// resets and frees it.
//
// Checked: init refuses the file (null) or gives a top that runs; its
// outputs stay finite; nothing reads or writes outside its buffers (the
// sanitizer builds); no input leaves memory of the memory manager behind.

#include "core/speechenh/icc/icc.h"
#include "fuzz_support.h"
#include "module_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("speechenh_icc.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreSpeechenhIcc* ps = TovixAlgCoreSpeechenhIccInit(r.root, r.profiler, 64, 16000.0f, 2, 1, 1, 2, 1, 1);
        if (ps == nullptr)
            return;
        const int F = ps->iFrameshift;
        tovixfuzz::Rows mic(ps->iNumMicIn, F), ref(ps->iNumRefIn, F), phone(ps->iNumPhoneIn, F);
        tovixfuzz::Rows lsp(ps->iNumLspOut, F), net(ps->iNumNetworkOut, F), rec(ps->iNumRecognizerOut, F),
            phoneLsp(ps->iNumPhoneLspOut, F);
        tovixfuzz::require(TovixAlgCoreSpeechenhIccReset(ps) == 0, "reset");
        for (int k = 0; k < 3; ++k)
        {
            mic.fillSine(k);
            ref.fillSine(k, 0.1f);
            phone.fillSine(k, 0.2f, 0.07f);
            TovixAlgCoreSpeechenhIccProcess(ps, mic.data(), ref.data(), phone.data(), lsp.data(), net.data(),
                                            rec.data(), phoneLsp.data());
        }
        tovixfuzz::require(lsp.finite() && net.finite() && rec.finite() && phoneLsp.finite(), "finite outputs");
        tovixfuzz::require(TovixAlgCoreSpeechenhIccReset(ps) == 0 && TovixAlgCoreSpeechenhIccFree(ps) == 0,
                           "reset and free");
    });
    return 0;
}
