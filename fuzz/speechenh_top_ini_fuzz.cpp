// "speechenh.ini" as the speech-enhancement top reads it: the run switch,
// the family switches (in-car communication, breathing mask, public-address
// system, event detection), the signal-selection switches with the
// selections' own keys, and the call ratios that follow from each family's
// rate.  The families read their own files, which are absent here (their
// defaults).  Each input creates the top (64 samples, 16 kHz; 3 microphones,
// 1 phone, 1 TTS, 2 references in, 4 loudspeakers, 1 phone and 1
// recogniser out), runs frames, resets and frees it.
//
// Checked: init refuses the file (null) or gives a top that runs with
// finite outputs; nothing reads or writes outside its buffers (the
// sanitizer builds); no input leaves memory of the memory manager behind.

#include "core/speechenh/speechenh.h"
#include "fuzz_support.h"
#include "module_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("speechenh.ini", data, size);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        const int F = 64;
        tTovixAlgCoreSpeechenh* ps =
            TovixAlgCoreSpeechenhInit(r.root, r.profiler, nullptr, F, 16000.0f, 3, 1, 1, 2, 4, 1, 1);
        if (ps == nullptr)
            return;
        tovixfuzz::Rows mic(3, F), phone(1, F), tts(1, F), ref(2, F), lsp(4, F), phoneOut(1, F), rec(1, F);
        for (int k = 0; k < 4; ++k)
        {
            mic.fillSine(k);
            phone.fillSine(k, 0.2f);
            tts.fillSine(k, 0.1f, 0.11f);
            ref.fillSine(k, 0.05f);
            TovixAlgCoreSpeechenhProcess(ps, mic.data(), phone.data(), tts.data(), ref.data(), lsp.data(),
                                         phoneOut.data(), rec.data());
        }
        tovixfuzz::require(lsp.finite() && phoneOut.finite() && rec.finite(), "finite outputs");
        tovixfuzz::require(TovixAlgCoreSpeechenhReset(ps) == 0, "reset");
        tovixfuzz::require(TovixAlgCoreSpeechenhFree(ps) == 0, "free");
    });
    return 0;
}
