#ifndef TOVIX_TESTS_CORE_SPEECHENH_BREATHMASK_BREATHMASK_FIXTURE_H
#define TOVIX_TESTS_CORE_SPEECHENH_BREATHMASK_BREATHMASK_FIXTURE_H
// Shared set-up of the breathing-mask tests: the speech-enhancement fixture
// (root context, profiler, configuration folder) plus a driver that owns
// the mask's input and output rows, and the tone measurement the routing
// tests use.
#include <memory>
#include <string>

#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/speechenh_fixture.h"

// The mask built directly (no parent) with its own rows.
struct MaskDriver
{
    MaskDriver(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, float fParentRate, int iMics,
               int iRadios, int iTts, int iLsps, int iRadioOut, int iRecognizer);
    ~MaskDriver();
    void process();
    tTovixAlgCoreSpeechenhBreathmask* ps = nullptr;
    std::unique_ptr<Rows> mic, radio, tts, lsp, radioOut, recognizer;
};

// Amplitude of the component at f Hz of x[0..n) sampled at fs (projection on
// the sine and cosine; exact for a whole number of periods in n).
double toneAmplitude(const float* x, int n, double f, double fs);

// Runs a reference script of the breathing-mask folder.
std::string runMaskRef(const std::string& folder, const std::string& script, const std::string& args);

#endif
