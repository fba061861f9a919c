// The file device's read path: the input is a WAV file that a master file
// device (16-sample frames) loads on three channels from io.ini and plays for
// a few frames, wrapping at its end as often as a frame needs, through its
// chain and ring.
//
// Checked: a channel is either not loaded or holds the file's frame count
// (> 0); every delivered sample of an integer PCM file lies in -1..1; rows of
// channels without samples stay silent; no input leaves memory of the memory
// manager behind.

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/wavfile.h"
#include "fuzz_support.h"
#include "io/io_file.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

const int kFrameshift = 16;
const int kFrames = 40;

tTovixAlgCoreMemManagement* root()
{
    static tTovixAlgCoreMemManagement* psRoot = [] {
        tovixfuzz::quietMessages();
        static std::vector<char> folder(tovixfuzz::workFolder().begin(), tovixfuzz::workFolder().end());
        folder.push_back('\0');
        TovixAlgCoreGetGlobals()->pcConfigPath = folder.data();
        const std::string ini = "FILE iNumChannelsIn = 3\nFILE bSingleIteration = true\n"
                                "FILE pcFileDir0 = \"" + tovixfuzz::workFolder() + "\"\nFILE pcFileName0 = \"in.wav\"\n"
                                "FILE pcFileDir1 = \"" + tovixfuzz::workFolder() + "\"\nFILE pcFileName1 = \"in.wav\"\n"
                                "FILE pcFileDir2 = \"" + tovixfuzz::workFolder() + "\"\nFILE pcFileName2 = \"in.wav\"\n";
        tovixfuzz::writeInput("io.ini", reinterpret_cast<const uint8_t*>(ini.data()), ini.size());
        return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "File device fuzzing");
    }();
    return psRoot;
}

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tTovixAlgCoreMemManagement* psRoot = root();
    const int64_t bytes = psRoot->i64TotalBytes;
    const std::string path = tovixfuzz::writeInput("in.wav", data, size);
    tovixfuzz::removeFile("in.wav.env");

    // What the reader itself says about the file.
    int iFrames = -1;
    int iCoding = -1;
    {
        tTovixAlgCoreWavefileInfo* info = TovixAlgCoreWavefileOpen(path.c_str(), nullptr);
        if (info && TovixAlgCoreWavefileCheck(info) == 0)
        {
            iFrames = info->iFrames;
            iCoding = info->iSampleCoding;
        }
        TovixAlgCoreWavefileClose(&info, nullptr);
    }
    {
        std::unique_ptr<IOFile> d(new IOFile(psRoot, nullptr));
        d->configureMaster(kFrameshift, 44100.0f);
        check(d->init() == 0);
        check(d->iNumInputs == 3);
        std::vector<std::vector<float>> rows(3, std::vector<float>(kFrameshift));
        std::vector<float*> p = {rows[0].data(), rows[1].data(), rows[2].data()};
        for (int c = 0; c < 3; c++)
        {
            const int n = d->channelSampleCount(c);
            check(n == -1 || (n > 0 && n == iFrames));
        }
        d->activate();
        for (int k = 0; k < kFrames; k++)
        {
            d->processFrame();
            check(d->readInputFromRingbuffer(p.data()));
            for (int c = 0; c < 3; c++)
                for (int n = 0; n < kFrameshift; n++)
                {
                    const float x = rows[static_cast<size_t>(c)][static_cast<size_t>(n)];
                    if (d->channelSampleCount(c) < 0)
                        check(x == 0.0f);
                    else if (iCoding == 0)
                        check(std::fabs(x) <= 1.0f);
                }
            // A single iteration ends processing; play on.
            d->activate();
        }
    }
    check(psRoot->i64TotalBytes == bytes);
    return 0;
}
