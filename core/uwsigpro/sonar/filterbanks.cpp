/*
 * Wraps the common analysis and synthesis filterbanks as sonar modules and supplies the
 * square-root Hann window they can use. The preprocessing module turns hydrophone frames into
 * spectra, with its window replaced right after the child is created; the synthesis module turns
 * projector spectra back into output frames. Each module owns one child filterbank, which is freed
 * before the module itself. Their Process calls pass the data on only while the module's own
 * switch and the child's shared active field are both set.
 */
#include "core/uwsigpro/sonar/filterbanks.h"

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/common/free_child.h"

namespace
{

typedef tTovixAlgCoreSonarPreprocFilterbank tPre;
typedef tTovixAlgCoreSonarSynthesisFilterbank tSyn;

const tTovixAlgCoreModuleType kPreType = TOVIX_MODULE_TYPE(tPre, "Pre_analy_fb", "Preproc. and analysis fb.",
                                                           TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);
const tTovixAlgCoreModuleType kSynType = TOVIX_MODULE_TYPE(tSyn, "Synthesis_fb", "Synthesis filterbak",
                                                           TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

}  // namespace

// Fills the window in two passes: the raw shape with its energy, then a scaling by frameshift /
// energy. For length 3 and frameshift 1 the raw values are 0.707, 1, 0.707, the energy is 2 and
// the factor 0.5, so the window ends as 0.354, 0.5, 0.354.
void TovixAlgCoreSonarSqrtHannWindow(T_FLOAT* pfWindow, T_INT iLength, T_INT iFrameshift)
{
    const double kPi = 3.14159265358979323846;
    double dEnergy = 0.0;
    for (int i = 0; i < iLength; ++i)
    {
        // Dividing by length + 1 and counting from 1 puts the zeros of the Hann curve just outside
        // the window, so no sample is wasted on a zero and the shape stays symmetric.
        const double c = std::cos(2.0 * kPi * double(i + 1) / double(iLength + 1) - kPi);
        // The root is taken because the window is meant for both sides: analysis times synthesis
        // then has the shape of a plain Hann window.
        const double w = std::sqrt((c + 1.0) / 2.0);
        pfWindow[i] = T_FLOAT(w);
        dEnergy += double(pfWindow[i]) * double(pfWindow[i]);
    }
    // Holds for a length of 0 or less, where no sample was written; returning here avoids the
    // division by zero.
    if (!(dEnergy > 0.0))
        return;
    // The factor is applied to the amplitudes, not as a square root. The energy is about (length +
    // 1) / 2, so a frameshift of half the length gives a factor close to 1: 256 / 256.5 for length
    // 512.
    const T_FLOAT fScale = T_FLOAT(double(iFrameshift) / dEnergy);
    for (int i = 0; i < iLength; ++i)
        pfWindow[i] *= fScale;
}

void TovixAlgCoreSonarSetSynthesisWindow(tTovixAlgCoreCommonFilterbankSynthesis* psFb)
{
    // Rewrites the window in place, so the filterbank must already be initialized and its length
    // and frameshift set.
    const int L = psFb->iWindowLength;
    TovixAlgCoreSonarSqrtHannWindow(psFb->pfWindow, L, psFb->iFrameshift);
    // The inverse transform may run unscaled with 1/N on the window.
    if (psFb->pfWindowScaled != nullptr)
    {
        // The scaled copy has to be rebuilt whenever the window changes, or the two would
        // disagree. With an FFT size of 512 each value is divided by 512.
        const T_FLOAT fScale = 1.0f / T_FLOAT(psFb->iFftSize);
        for (int l = 0; l < L; ++l)
            psFb->pfWindowScaled[l] = psFb->pfWindow[l] * fScale;
    }
}

tTovixAlgCoreCommonFilterbankSynthesis* TovixAlgCoreSonarSynthesisWithSqrtHann(tTovixAlgCoreMemManagement* psMem,
                                                                               tTovixAlgCoreProfiler* psProfiler,
                                                                               const char* pcDescription,
                                                                               T_INT iFftSize, T_INT iFrameshift,
                                                                               T_FLOAT fSampleRate, T_INT iChannels)
{
    tTovixAlgCoreCommonFilterbankSynthesis* psFb = TovixAlgCoreCommonFilterbankSynthesisInit(
        psMem, psProfiler, nullptr, "", "", pcDescription, 0, iFftSize, iFftSize, iFrameshift, fSampleRate, iChannels, 0);
    // Overwrites the window the filterbank was created with. A failed creation is handed on as
    // null, so the caller must check.
    if (psFb != nullptr)
        TovixAlgCoreSonarSetSynthesisWindow(psFb);
    return psFb;
}

tTovixAlgCoreSonarPreprocFilterbank* TovixAlgCoreSonarPreprocFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                            T_INT iFftSize, T_INT iNumHydrophones)
{
    TovixAlgCoreMessage("Initialization of the sonar preprocessing module...", 0);
    tPre* ps = TovixAlgCoreModuleCreate<tPre>(&kPreType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    // The bins of a real signal's spectrum from 0 up to half the sample rate: an FFT size of 512
    // gives 257. The cast cuts an odd size down, so 5 gives 3.
    ps->iNumBins = T_INT(double(iFftSize) * 0.5 + 1.0);
    ps->iNumHydrophones = iNumHydrophones;
    ps->bAnalysisEnabled = 1;
    ps->psAnalysis = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", "",
                                                              "Hydrophone input", 0, iFftSize, iFrameshift,
                                                              fSampleRate, iNumHydrophones, 0);
    // Free copes with a module whose child was never made, so the half-built module can go through
    // it.
    if (ps->psAnalysis == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the analysis filterbank for sonar not successful", 3);
        TovixAlgCoreSonarPreprocFilterbankFree(ps);
        return nullptr;
    }
    // The common filterbank brings a pre-emphasis stage; it is switched off here, through the
    // shared field, before the first frame.
    TovixAlgCoreFieldStore(&ps->psAnalysis->psPreEmphasis->bActive, T_BOOL(0));
    // Must follow the child's creation, as it writes into the window that belongs to the child.
    // The window spans the full FFT size.
    TovixAlgCoreSonarSqrtHannWindow(ps->psAnalysis->pfWindow, iFftSize, iFrameshift);
    TovixAlgCoreMessage("Initialization of the analysis filterbank for sonar was successful", 0);
    return ps;
}

void TovixAlgCoreSonarPreprocFilterbankProcess(tTovixAlgCoreSonarPreprocFilterbank* ps, T_FLOAT** ppfIn,
                                               tTovixAlgCoreComplex** ppcSpectra)
{
    // Measures until the function returns, so a switched-off filterbank still counts as a call.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // When a condition fails the spectra are left untouched, so the caller keeps whatever they
    // held before.
    if (ps->bAnalysisEnabled && ps->iNumHydrophones > 0 && TovixAlgCoreFieldLoad(&ps->psAnalysis->bActive))
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnalysis, ppfIn, ppcSpectra);
}

int TovixAlgCoreSonarPreprocFilterbankFree(tTovixAlgCoreSonarPreprocFilterbank* ps)
{
    if (ps == nullptr)
        return 0;
    // The child goes first because it was created from the module's memory management. If it
    // reports an error, the module is kept and the code returned.
    const int iResult = TovixUwsigproFreeChild(&ps->psAnalysis, TovixAlgCoreCommonFilterbankAnalysisFree);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kPreType, ps);
}

tTovixAlgCoreSonarSynthesisFilterbank* TovixAlgCoreSonarSynthesisFilterbankInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumProjectors,
    T_INT iFftSize, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of the synthesis filterbank module...", 0);
    tSyn* ps = TovixAlgCoreModuleCreate<tSyn>(&kSynType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumProjectors = iNumProjectors;
    ps->iFftSize = iFftSize;
    ps->bSynthesisEnabled = 1;
    // Its own (square-root Hann) window.
    ps->psSynthesis = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", "",
                                                                "Hydrophone output", 0, iFftSize, iFftSize,
                                                                iFrameshift, fSampleRate, iNumProjectors, 0);
    // No message is logged on this path; the null return is the only sign the caller gets from
    // here.
    if (ps->psSynthesis == nullptr)
    {
        TovixAlgCoreSonarSynthesisFilterbankFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSonarSynthesisFilterbankProcess(tTovixAlgCoreSonarSynthesisFilterbank* ps,
                                                 tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // If either switch is off the output frames are not written, not even with zeros.
    if (ps->bSynthesisEnabled && TovixAlgCoreFieldLoad(&ps->psSynthesis->bActive))
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynthesis, ppcSpectra, ppfOut);
}

int TovixAlgCoreSonarSynthesisFilterbankFree(tTovixAlgCoreSonarSynthesisFilterbank* ps)
{
    if (ps == nullptr)
        return 0;
    // Same order as in the preprocessing module: an error from the child leaves the module in
    // place.
    const int iResult = TovixUwsigproFreeChild(&ps->psSynthesis, TovixAlgCoreCommonFilterbankSynthesisFree);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kSynType, ps);
}
