// The data modem's receiver and decoder fed arbitrary channel samples.  The
// first byte picks the positions skipped between two evaluated ones (0..7)
// and whether parity is checked; the rest are the channel's float samples,
// frame after frame (non-finite values included).
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers); the bit count, the search countdown and every ring index stay
// in range; a package counted lost was counted received; no input leaves
// memory of the memory manager behind.

#include "core/uwsigpro/communication/uwd.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
const int kChanF = 32;
const float kChanFs = 16000.0f;

std::string modemText(int iSkip, bool bParity)
{
    std::string text;
    for (const char* set : {"Sending", "Receiving"})
    {
        const std::string s(set);
        text += "fBandStart" + s + " = 2000\nfBandEnd" + s + " = 6000\niHopping" + s + " = 4\n";
        text += "iSourceBufferPackageLength" + s + " = 3\niDatarate" + s + " = 2000\ncSignalForm" + s + " = s\n";
        text += "cWindowing" + s + " = h\niPackageDataLength" + s + " = 20\ncChirpType" + s + " = l\n";
        text += "iChirpLength" + s + " = 24\nfChirpStart" + s + " = 6500\nfChirpEnd" + s + " = 7000\n";
        text += "bParityCheck" + s + (bParity ? " = true\n" : " = false\n");
        text += "bSetMessageEndMarker" + s + " = true\n";
    }
    text += "iSampleSkipConv = " + std::to_string(iSkip) + "\n";
    return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::string text = modemText(data[0] & 7, (data[0] & 8) != 0);
    tovixfuzz::writeInput("sonar_processing_underwater_data_comm.ini", reinterpret_cast<const uint8_t*>(text.data()),
                          text.size());
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreUwd* ps = TovixAlgCoreUwdInit(r.root, r.profiler, kChanF, kChanFs);
        tovixfuzz::require(ps != nullptr, "the fixed modem file makes a modem");
        tTovixAlgCoreUwdReceiver* rx = ps->psReceiver;
        const tTovixAlgCoreUwdDecoder* d = ps->psDecoder;
        std::vector<float> frame(kChanF, 0.0f);
        size_t at = 1;
        while (at < size)
        {
            for (int i = 0; i < kChanF; ++i)
            {
                float v = 0.0f;
                if (at + sizeof(float) <= size)
                {
                    std::memcpy(&v, data + at, sizeof(float));
                    at += sizeof(float);
                }
                else
                    at = size;
                frame[static_cast<size_t>(i)] = v;
            }
            TovixAlgCoreUwdReceiverProcess(rx, ps->psGeneratorReceiving, ps->psDecoder, frame.data());
            tovixfuzz::require(rx->iBitCount >= 0 && rx->iBitCount < rx->iNumBits, "bit count");
            tovixfuzz::require(rx->iBitStart >= 0 && rx->iBitStart < rx->iRingLength, "bit start in the ring");
            tovixfuzz::require(rx->iWritePosition >= 0 && rx->iWritePosition < rx->iRingLength, "write position");
            tovixfuzz::require(d->iSinkWriteIndex >= 0 && d->iSinkWriteIndex < d->iSinkLength, "sink index");
            tovixfuzz::require(d->iNumPackagesLost <= d->iNumPackagesReceived, "lost packages were received");
        }
        TovixAlgCoreUwdFree(ps);
    });
    return 0;
}
