// The EEG amplifier's data datagram reader: the input is one datagram, also
// given with the right length and first two bytes forced, so that the
// decoding itself is reached.
//
// Checked: only a 1406-byte datagram starting 0x0E 0x88 is decoded; every
// decoded sample is finite and within the 24-bit range / 1778.

#include "fuzz_support.h"
#include "io/io_demetec.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<std::vector<float>> rows(IODemetec::CHANNELS,
                                                std::vector<float>(IODemetec::FRAMES_PER_DATAGRAM));
    static std::vector<float*> p = [] {
        std::vector<float*> v;
        for (auto& r : rows)
            v.push_back(r.data());
        return v;
    }();
    const bool bDecoded = ioDemetecDecodeDatagram(reinterpret_cast<const char*>(data), static_cast<int>(size), p.data());
    check(!bDecoded || (size == IODemetec::DATAGRAM_LENGTH && data[0] == 0x0E && data[1] == 0x88));
    std::vector<char> forced(IODemetec::DATAGRAM_LENGTH, 0);
    for (size_t i = 0; i < forced.size() && i < size; i++)
        forced[i] = static_cast<char>(data[i]);
    forced[0] = 0x0E;
    forced[1] = static_cast<char>(0x88);
    check(ioDemetecDecodeDatagram(forced.data(), static_cast<int>(forced.size()), p.data()));
    const float fLimit = static_cast<float>(8388608 / 1778.0);
    for (const auto& r : rows)
        for (float f : r)
            check(std::isfinite(f) && f >= -fLimit && f <= fLimit);
    return 0;
}
