#ifndef TOVIX_TESTS_IO_ECG_STREAM_H
#define TOVIX_TESTS_IO_ECG_STREAM_H

// The recorder's side of the ECG protocol, written from the protocol
// description for the tests: frames of sample sets, escaped, with a header.

#include <cstdint>
#include <string>
#include <vector>

namespace ecgstream
{

// One value: 7 bits in one byte (lowest bit 0), else 15 bits in two (the
// first with its lowest bit 1).  Both two's complement.
inline std::vector<uint8_t> encodeValue(int v)
{
    if (v >= -64 && v <= 63)
        return {static_cast<uint8_t>((v & 0x7F) << 1)};
    const int w = v & 0x7FFF;
    return {static_cast<uint8_t>(((w >> 8) << 1) | 1), static_cast<uint8_t>(w & 0xFF)};
}

inline void appendEscaped(std::string* ps, uint8_t b)
{
    if (b == 0xFC || b == 0xFD || b == 0xFE)
    {
        ps->push_back(static_cast<char>(0xFE));
        ps->push_back(static_cast<char>(b == 0xFC ? 0xDC : (b == 0xFD ? 0xDD : 0xDE)));
    }
    else
        ps->push_back(static_cast<char>(b));
}

// A frame holding the measured channels (1, 2, 6, 7, ...) of each set.
inline std::string frame(const std::vector<std::vector<int>>& sets, int iPulse, int iBattery, int iElectrodes)
{
    std::string s;
    s.push_back(static_cast<char>(0xFC));
    for (int k = 1; k <= 5; k++)
        s.push_back(static_cast<char>(0x10 + k));
    s.push_back(static_cast<char>(iPulse));
    s.push_back(static_cast<char>(((iBattery & 3) << 5) | ((iElectrodes >> 7) & 0x0F)));
    s.push_back(static_cast<char>(iElectrodes & 0x7F));
    for (const std::vector<int>& set : sets)
        for (int v : set)
            for (uint8_t b : encodeValue(v))
                appendEscaped(&s, b);
    s.push_back(static_cast<char>(0x31));
    s.push_back(static_cast<char>(0x32));
    s.push_back(static_cast<char>(0xFD));
    return s;
}

// The twelve channels of a set of measured values: 1, 2 as given, 0 and
// 3 to 5 derived (truncated toward zero), 6 to 11 as given.
inline std::vector<float> channels(const std::vector<int>& measured)
{
    std::vector<float> c(12, 0.0f);
    const double c1 = measured[0], c2 = measured[1];
    c[1] = static_cast<float>(c1);
    c[2] = static_cast<float>(c2);
    c[0] = static_cast<float>(static_cast<int>(c1 - c2));
    c[3] = static_cast<float>(static_cast<int>(0.5 * c1 - c2));
    c[4] = static_cast<float>(static_cast<int>(0.5 * (c1 + c2)));
    c[5] = static_cast<float>(static_cast<int>(0.5 * c2 - c1));
    for (int k = 2; k < 8; k++)
        c[static_cast<size_t>(k + 4)] = static_cast<float>(measured[static_cast<size_t>(k)]);
    return c;
}

} // namespace ecgstream

#endif
