// Recorded ping files as the recorded-ping reader reads them: the input is
// the file.  Its header is read; with an array size the pings are read one
// after the other until the file gives no further whole ping, with the
// compass and receiver type of the first two header values (so that
// rotation, repair and the second receiver's limit are all reached).
//
// Checked: no input crashes, hangs or reads or writes outside the rows
// (under the sanitizers), whatever counts, lines and sample data the file
// gives.

#include <cstdio>

#include "core/runtime/helpers.h"
#include "core/uwsigpro/pelmaron_file.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace {
// Rows larger than this are refused here only to keep each input fast; the
// reader's own limits are far above.
const long kMaxCells = 1L << 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tovixfuzz::writeInput("ping.sig", data, size);
    FILE* pFile = TovixAlgCoreFileOpenRegular(path.c_str(), nullptr);
    if (pFile == nullptr)
        return 0;
    tTovixUwsigproPelmaronHeader sHeader;
    const int iResult = TovixUwsigproPelmaronReadHeader(pFile, &sHeader);
    tovixfuzz::require(std::ftell(pFile) == 0, "the header leaves the file at its start");
    if (iResult == TOVIX_PELMARON_HEADER_OK && sHeader.bArraySize &&
        long(sHeader.iNumHydrophones) * sHeader.iSamplesPerPing <= kMaxCells)
    {
        const int H = sHeader.iNumHydrophones, S = sHeader.iSamplesPerPing;
        tovixfuzz::Rows re(H, S), im(H, S);
        const tTovixUwsigproPelmaronPingLayout sLayout = {
            H, S, sHeader.bStartFrequency ? double(sHeader.iStartFrequency) : 0.0,
            sHeader.bSampleRate ? sHeader.iSampleRate & 3 : 0};
        int iPings = 0;
        while (TovixUwsigproPelmaronReadPing(pFile, &sLayout, re.data(), im.data()) == TOVIX_PELMARON_PING_OK)
            tovixfuzz::require(++iPings <= int(size), "every ping takes bytes of the file");
    }
    std::fclose(pFile);
    return 0;
}
