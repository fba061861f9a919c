#ifndef TOVIX_BENCH_SPEECHENH_SCENE_H
#define TOVIX_BENCH_SPEECHENH_SCENE_H

// The speech-enhancement top in a configuration folder of its own, with its
// input and output rows: write the INI files into `config`, then build().
// Inputs the top reads (microphones, phones, TTS, references) carry noise
// from one generator, in that order.

#include <benchmark/benchmark.h>

#include "bench_scene.h"
#include "core/speechenh/speechenh.h"

struct SpeechenhTopScene
{
    SpeechenhTopScene(const char* pcTag, int F, float fs, int iMics, int iPhones, int iTts, int iRefs, int iLsps)
        : config(pcTag), iFrameshift(F), fSampleRate(fs), iNumMics(iMics), iNumPhones(iPhones), iNumTts(iTts),
          iNumRefs(iRefs), iNumLsps(iLsps), mic(iMics, F), phone(iPhones, F), tts(1, F), ref(iRefs > 0 ? iRefs : 1, F),
          lsp(iLsps, F), phoneOut(1, F), rec(1, F)
    {
    }
    ~SpeechenhTopScene()
    {
        if (ps != nullptr)
            TovixAlgCoreSpeechenhFree(ps);
    }
    void build()
    {
        ps = TovixAlgCoreSpeechenhInit(config.root(), config.profiler(), nullptr, iFrameshift, fSampleRate, iNumMics,
                                       iNumPhones, iNumTts, iNumRefs, iNumLsps, 1, 1);
        if (ps != nullptr)
            TovixAlgCoreSpeechenhReset(ps);
        unsigned u = 1;
        mic.fillNoise(&u, 0.3f);
        phone.fillNoise(&u, 0.3f);
        if (iNumTts > 0)
            tts.fillNoise(&u, 0.3f);
        if (iNumRefs > 0)
            ref.fillNoise(&u, 0.3f);
    }
    void frame()
    {
        TovixAlgCoreSpeechenhProcess(ps, mic.ptrs.data(), phone.ptrs.data(), tts.ptrs.data(), ref.ptrs.data(),
                                     lsp.ptrs.data(), phoneOut.ptrs.data(), rec.ptrs.data());
        benchmark::DoNotOptimize(lsp.data[0][0]);
    }

    BenchConfigFolder config;
    int iFrameshift;
    float fSampleRate;
    int iNumMics, iNumPhones, iNumTts, iNumRefs, iNumLsps;
    tTovixAlgCoreSpeechenh* ps = nullptr;
    BenchRows mic, phone, tts, ref, lsp, phoneOut, rec;
};

#endif
