#include "io/io_gtec.h"

#include "io/io_types.h"

IOGtec::IOGtec(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
               float fMasterSampleRateIn, float fMasterFrameshiftIn)
    : IOAbstract(psMemParent, psProfilerParent, fMasterSampleRateIn, fMasterFrameshiftIn)
{
    configureRole();
}

IOGtec::~IOGtec() = default;

// Only the type is the amplifier's own; the name, the frame parameters of a
// slave (the master's) and the empty channel counts make the device one the
// base can initialise and the page can show.
void IOGtec::configureRole()
{
    eIOType = IO_GTEC;
    qsModuleName = QString::fromLatin1(IOTypeNames[IO_GTEC]);
    iFrameshift = iMasterFrameshift;
    fSampleRate = fMasterSampleRate;
    iNumInputs = 0;
    iNumOutputs = 0;
}
