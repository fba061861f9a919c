#include "core/speechenh/icc/splittereq/ndgc.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqNDGC tNd;
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tNd, "NDGC", "Noise dependent gain control",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, nullptr, 0);
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqNDGC* TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreSpeechenhIccLspsForListener** ppsLspsForListener,
    T_INT iNumMicInternal, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumRows, const T_INT* piNumListenersPerRow, T_INT iNumRefMusic)
{
    (void)psConfig;
    if (iNumMicInternal < 0 || iNumRefMusic < 0 || iNumSubbands < 0 ||
        !TovixAlgCoreSpeechenhIccSeatCountsValid(iNumRows, piNumListenersPerRow))
        return nullptr;
    tNd* ps = TovixAlgCoreModuleCreate<tNd>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMicInternal = iNumMicInternal;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumRows = iNumRows;
    ps->piNumListenersPerRow = piNumListenersPerRow;
    ps->iNumRefMusic = iNumRefMusic;
    ps->ppsLspsForListener = ppsLspsForListener;
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps,
                                                   T_FLOAT** ppfMicMagnitudes,
                                                   tTovixAlgCoreComplex** ppcMusicReference,
                                                   T_FLOAT**** ppppfGains, T_FLOAT* pfAverageGainInDb)
{
    (void)ps;
    (void)ppfMicMagnitudes;
    (void)ppcMusicReference;
    (void)ppppfGains;
    (void)pfAverageGainInDb;
}

int TovixAlgCoreSpeechenhIccSplitterEqNDGCReset(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
