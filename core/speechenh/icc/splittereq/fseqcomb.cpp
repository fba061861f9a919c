#include "core/speechenh/icc/splittereq/fseqcomb.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb tFs;
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tFs, "Fseqcomb", "Frequency shift equalizer combination",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, nullptr, 0);
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    (void)psConfig;
    if (iNumRows < 0 || iNumSubbands < 0 || (iNumRows > 0 && piNumTalkersPerRow == nullptr))
        return nullptr;
    tFs* ps = TovixAlgCoreModuleCreate<tFs>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumRows = iNumRows;
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqFseqcombProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps,
                                                       tTovixAlgCoreComplex*** pppcIn,
                                                       tTovixAlgCoreComplex*** pppcOut)
{
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT t = 0; t < ps->piNumTalkersPerRow[r]; ++t)
            TovixPalCopy1DComplex(pppcIn[r][t], pppcOut[r][t], ps->iNumSubbands);
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
