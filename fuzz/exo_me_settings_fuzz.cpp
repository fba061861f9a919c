// The ME sensor window's settings in exo.ini as its "Parameters" tab reads
// them: the background picture, the file sample rate and data length, the
// live-update switch, the ECG reference file and the file of every sensor
// of the X, Y and Z grids ("Filename MCG X-direction Ch n").  Each input is
// exo.ini; the tab is built from it (offscreen, without the cardio
// averaging), given grids of 2 x 2, 1 x 3 and 0 x 0 sensors, written, read
// back into a second tab with the same grids and written again.  Files the
// keys name are looked up in the work folder (none is there: every handler
// falls back to a zero beat).
//
// Checked: the data length as used is 1..100000, and the written text reads
// back to the same text unless a line of it is longer than the reader keeps;
// no input leaves memory of the memory manager behind.

#include "exo/medical/exo_me_msa_params.h"
#include "fuzz_qt.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <QString>

#include <string>

namespace
{

QString paramsText()
{
    TovixExoMeMsaParams params(nullptr, nullptr);
    params.performNewGrid(10, 10, 2, 2, 0);
    params.performNewGrid(10, 10, 1, 3, 1);
    params.performNewGrid(10, 10, 0, 0, 2);
    tovixfuzz::require(params.miFileDataLength >= 1 && params.miFileDataLength <= 100000, "data length 1..100000");
    return params.generateIniText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::offscreenApplication();
    tovixfuzz::requireRoundTrip("exo.ini", data, size, paramsText);
    return 0;
}
