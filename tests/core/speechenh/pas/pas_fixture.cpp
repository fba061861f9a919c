/*
 * Builds a PAS instance, sizes the row buffers from its own counts, resets it, runs frames and
 * frees it; a failed init leaves ps null and the buffers unallocated, so ps must be checked before
 * process().
 */
#include "pas_fixture.h"

PasDriver::PasDriver(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, int F, float fs,
                     int iMics, int iLsps)
{
    ps = TovixAlgCoreSpeechenhPasInit(psRoot, psProfiler, F, fs, iMics, iLsps);
    if (ps == nullptr)
        return;
    in.reset(new Rows(ps->iNumMicIn, ps->iPasFrameShift));
    out.reset(new Rows(ps->iNumLspOut, ps->iPasFrameShift, 7.0f));
    EXPECT_EQ(TovixAlgCoreSpeechenhPasReset(ps), 0);
}

PasDriver::~PasDriver()
{
    if (ps != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(ps), 0);
    }
}

void PasDriver::process()
{
    TovixAlgCoreSpeechenhPasProcess(ps, in->ptr(), out->ptr());
}

std::string iniLines(std::initializer_list<std::string> lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}
