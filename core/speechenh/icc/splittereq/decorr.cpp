#include "core/speechenh/icc/splittereq/decorr.h"

#include "core/pal/pal_fill_copy.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorr tDc;
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tDc, "Decorr", "Loudspeaker signal decorrelation",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, nullptr, 0);
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqDecorr* TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift)
{
    (void)psConfig;
    if (iNumLoudspeakers < 0 || iNumSubbands < 0)
        return nullptr;
    tDc* ps = TovixAlgCoreModuleCreate<tDc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumLoudspeakers = iNumLoudspeakers;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps,
                                                     tTovixAlgCoreComplex** ppcLspIn,
                                                     tTovixAlgCoreComplex** ppcLspEqSpec,
                                                     tTovixAlgCoreComplex** ppcLspOutUncorrSpec,
                                                     const T_BOOL* pbNoiseInjection)
{
    (void)pbNoiseInjection;
    for (T_INT l = 0; l < ps->iNumLoudspeakers; ++l)
    {
        TovixPalCopy1DComplex(ppcLspIn[l], ppcLspEqSpec[l], ps->iNumSubbands);
        TovixPalSet1DComplexToZero(ppcLspOutUncorrSpec[l], ps->iNumSubbands);
    }
}

int TovixAlgCoreSpeechenhIccSplitterEqDecorrReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
