/*
 * Builds a breathing mask for a test, drives it one frame per call through rows the driver owns,
 * and measures tones in what comes out.
 */
#include "breathmask_fixture.h"

#include <cmath>

MaskDriver::MaskDriver(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, float fParentRate,
                       int iMics, int iRadios, int iTts, int iLsps, int iRadioOut, int iRecognizer)
{
    ps = TovixAlgCoreSpeechenhBreathmaskInit(psRoot, psProfiler, 64, fParentRate, iMics, iRadios, iTts, iLsps,
                                             iRadioOut, iRecognizer);
    // A refused configuration leaves ps null and no rows, so tests check ps before they call
    // process().
    if (ps == nullptr)
        return;
    const int F = ps->iFrameshift;
    mic.reset(new Rows(ps->iNumMicIn, F));
    radio.reset(new Rows(ps->iNumRadioIn, F));
    // TTS frames have their own length, e.g. 32 samples against 64 under a 16 kHz parent.
    tts.reset(new Rows(ps->iNumTtsIn, ps->iFrameshiftTts));
    lsp.reset(new Rows(ps->iNumLspOut, F));
    radioOut.reset(new Rows(ps->iNumRadioOut, F));
    recognizer.reset(new Rows(ps->iNumRecognizerOut, F));
    TovixAlgCoreSpeechenhBreathmaskReset(ps);
}

MaskDriver::~MaskDriver()
{
    if (ps != nullptr)
    {
        // The driver must go before the root context its module was made in.
        EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskFree(ps), 0);
    }
}

void MaskDriver::process()
{
    TovixAlgCoreSpeechenhBreathmaskProcess(ps, mic->ptr(), radio->ptr(), tts->ptr(), lsp->ptr(), radioOut->ptr(),
                                           recognizer->ptr());
}

double toneAmplitude(const float* x, int n, double f, double fs)
{
    double c = 0.0, s = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 2.0 * M_PI * f * double(i) / fs;
        c += double(x[i]) * std::cos(w);
        s += double(x[i]) * std::sin(w);
    }
    // Both projections together make the phase irrelevant; a sine of 0.3 over 2205 samples sums to
    // 330.75, and 2 * 330.75 / 2205 = 0.3.
    return 2.0 * std::sqrt(c * c + s * s) / double(n);
}

std::string runMaskRef(const std::string& folder, const std::string& script, const std::string& args)
{
    const std::string text = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/breathmask/" + script);
    // The folder needs its trailing slash, as the script name is appended directly.
    return runPythonScript(text, folder + script, args);
}
