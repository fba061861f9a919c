// The ECG recorder's stream decoder: the input is cut into reads (the first
// byte gives the read length) and fed to a 12-channel decoder, then once
// more to a decoder of the smallest channel count.
//
// Checked: every sample set has finite values within 16 bits, the measured
// channels within the coding's range (-16384 .. 15000), the electrode count
// within 0..10, and the kept bytes within the decoder's cap.

#include "fuzz_support.h"
#include "io/io_ecg_decoder.h"

#include <cmath>
#include <cstdlib>

namespace
{

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

void run(int iChannels, const uint8_t* data, size_t size, size_t iRead)
{
    IOEcgDecoder d(iChannels);
    for (size_t p = 1; p < size; p += iRead)
    {
        const size_t n = size - p < iRead ? size - p : iRead;
        d.feed(QByteArray(reinterpret_cast<const char*>(data + p), static_cast<int>(n)), [&](const float* pf) {
            for (int c = 0; c < d.numChannels(); c++)
            {
                check(std::isfinite(pf[c]) && pf[c] >= -32768.0f && pf[c] <= 32767.0f);
                if (c == 1 || c == 2 || c >= 6)
                    check(pf[c] >= -16384.0f && pf[c] <= 15000.0f);
            }
        });
        check(d.bufferedBytes() <= IOEcgDecoder::MAX_BUFFER + static_cast<int>(n));
        check(d.iElectrodesConnected >= 0 && d.iElectrodesConnected <= 10);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t iRead = static_cast<size_t>(data[0] % 120) + 1;
    run(12, data, size, iRead);
    run(IOEcgDecoder::MIN_CHANNELS, data, size, iRead);
    return 0;
}
