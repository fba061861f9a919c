/*
 * Smooths each channel with a first-order lowpass, formed as half the sum of the input and its
 * allpass-filtered copy. Init creates the module, reads the settings, brings the cut-off into
 * range and computes the coefficient before it allocates the buffers. Process then runs frame by
 * frame and carries the allpass state pdXh from one frame into the next. A cut-off change at run
 * time goes through SetFc, which stores the value and raises bCalcCoeff; Process recomputes the
 * coefficient before it filters the next frame.
 */
#include "core/syssim/medical_deltae_lp.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/medical_me_blocks.h"

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimDeltaeLp tLp;

const char* const kFile = "syssim_medical_mesim_deltae_lp.ini";
// Above 0.45 fs the tangent grows without bound and c approaches 1; below
// a thousandth of a hertz c is -1 within float resolution (an integrator).
const float kMaxFcInFs = 0.45f;
const float kMinFcHz = 0.001f;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tLp, bActive, "bActive").byDefault(0).written("%p bActive"),
    TOVIX_PARAM(tLp, fFc, "fFc").byDefault(10.0).unit("Hz").written("%p fFc               "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Delta-E lowpass settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are taken from ps when the arrays are allocated, so iNumChannels and iFrameshift must
// be set by then. A channel count of zero, which Init accepts, is sized as one.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tLp, pdXh, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tLp, ppdLpIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tLp, ppdLpOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tLp, "Lp", "Lowpass", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimMedicalMesimDeltaeLpGetType()
{
    return &kType;
}

// The lower test is negated so that NaN, which fails the comparison, ends at the lower limit
// instead of passing through. At fs = 1000 Hz the upper limit is 450 Hz: 600 becomes 450, 0
// becomes 0.001 and 10 stays 10.
T_FLOAT TovixAlgCoreSyssimMedicalMesimDeltaeLpUsableFc(T_FLOAT fFc, T_FLOAT fSampleRate)
{
    const T_FLOAT fMax = kMaxFcInFs * fSampleRate;
    if (!(fFc >= kMinFcHz))  // also NaN
        return kMinFcHz;
    if (fFc > fMax)
        return fMax;
    return fFc;
}

void TovixAlgCoreSyssimMedicalMesimDeltaeLpCalcCoeff(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps)
{
    const T_FLOAT fFc = TovixAlgCoreSyssimMedicalMesimDeltaeLpUsableFc(TovixAlgCoreFieldLoad(&ps->fFc),
                                                                       ps->fSampleRate);
    // Single precision as the coefficient was always computed; kept in double.
    ps->fFcNorm = fFc / ps->fSampleRate;
    const T_FLOAT t = std::tan(static_cast<T_FLOAT>(M_PI) * ps->fFcNorm);
    // t is positive for a cut-off in range, so the divisor cannot be zero. With fc = 10 Hz and fs
    // = 1000 Hz, t is about 0.0314 and c about -0.939.
    ps->dCoeff = static_cast<double>((t - 1.0f) / (t + 1.0f));
}

void TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps, T_FLOAT fFc)
{
    // The value is stored as given. CalcCoeff limits it for its own use without writing it back,
    // so fFc can hold a value out of range after this call.
    TovixAlgCoreFieldStore(&ps->fFc, fFc);
    // The flag store orders the cut-off before it (see TovixAlgCoreFlagStore).
    TovixAlgCoreFlagStore(&ps->bCalcCoeff, 1);
}

tTovixAlgCoreSyssimMedicalMesimDeltaeLp* TovixAlgCoreSyssimMedicalMesimDeltaeLpInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Delta-E lowpass: invalid frameshift, sample rate or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tLp* ps = TovixAlgCoreSyssimMeCreate<tLp>(&kType, &kSettingsTable, psMemParent, psProfilerParent, pcPrefix,
                                              iFrameshift, fSampleRate, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    ps->dCoeff = 0.0;
    ps->fGain = 0.5f;
    // No request is pending at the start, because Init computes the coefficient itself further
    // down.
    ps->bCalcCoeff = 0;
    tTovixAlgCoreConfig* psList = TovixAlgCoreSyssimMeReadSettings(&kSettingsTable, ps, pcPrefix, kFile);
    TovixAlgCoreConfigFree(psList);
    const T_FLOAT fUsable = TovixAlgCoreSyssimMedicalMesimDeltaeLpUsableFc(ps->fFc, fSampleRate);
    // The negated equality also catches a NaN cut-off, which is then replaced with a warning like
    // other unusable values.
    if (!(fUsable == ps->fFc))
    {
        char pcText[TOVIX_TEXT_SIZE];
        TovixAlgCoreFormatString(pcText, sizeof(pcText),
                                 "%s: %sfFc = %g Hz lies outside (0, %g) Hz (0.45 times the sample rate), using %g Hz.",
                                 kFile, pcPrefix, static_cast<double>(ps->fFc),
                                 static_cast<double>(kMaxFcInFs * fSampleRate), static_cast<double>(fUsable));
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        ps->fFc = fUsable;
    }
    TovixAlgCoreSyssimMedicalMesimDeltaeLpCalcCoeff(ps);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps, double** ppdIn,
                                                   double** ppdOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (TovixAlgCoreFlagLoad(&ps->bCalcCoeff))
    {
        // Cleared before the recompute: a request raised meanwhile is served
        // in the next frame, never lost.
        TovixAlgCoreFlagStore(&ps->bCalcCoeff, 0);
        TovixAlgCoreSyssimMedicalMesimDeltaeLpCalcCoeff(ps);
    }
    const int F = ps->iFrameshift;
    // Read after the possible recompute, so one coefficient holds for the whole frame and for all
    // channels.
    const double c = ps->dCoeff;
    const double g = ps->fGain;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        const double* pdIn = ppdIn[i];
        double* pdOut = ppdOut[i];
        double* pdCopy = ps->ppdLpIn[i];
        double xh = ps->pdXh[i];
        for (int t = 0; t < F; ++t)
        {
            const double x = pdIn[t];
            // The input is saved before pdOut[t] is written, since both pointers may lead to the
            // same buffer.
            pdCopy[t] = x;
            // xh is the one delayed value of the allpass and a is its output. With c = -0.939,
            // zero state and a constant input of 1, the first output is 0.5 * (1 - 0.939), about
            // 0.03. Once settled, xh is 1 / (1 + c), a equals x and the output is 1.
            const double xhNew = x - c * xh;
            const double a = c * xhNew + xh;
            xh = xhNew;
            pdOut[t] = g * (x + a);
        }
        ps->pdXh[i] = xh;
        TovixPalCopy1DDouble(pdOut, ps->ppdLpOut[i], F);
    }
}

// Clears the kept copies of the last frame. The coefficient and a pending cut-off request stay as
// they are.
int TovixAlgCoreSyssimMedicalMesimDeltaeLpReset(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps)
{
    // The filter states carry on across a reset.
    TovixPalSet2DDoubleToZero(ps->ppdLpIn, ps->iNumChannels, ps->iFrameshift);
    TovixPalSet2DDoubleToZero(ps->ppdLpOut, ps->iNumChannels, ps->iFrameshift);
    return 0;
}

int TovixAlgCoreSyssimMedicalMesimDeltaeLpFree(tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
