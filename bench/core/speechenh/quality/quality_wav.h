// WAV reading shared by the quality benches: 16 kHz, 16-bit mono only.
#ifndef TOVIX_BENCH_QUALITY_WAV_H
#define TOVIX_BENCH_QUALITY_WAV_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quality
{

constexpr int kWavRate = 16000;

// The samples of a 16 kHz, 16-bit mono WAV file scaled to [-1, 1); false when
// the file cannot be read or has another format.
inline bool readWav(const std::string& path, std::vector<float>* pv)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t p = 12;
    while (p + 8 <= b.size())
    {
        uint32_t n = 0;
        std::memcpy(&n, b.data() + p + 4, 4);
        if (std::memcmp(b.data() + p, "fmt ", 4) == 0)
        {
            uint16_t fmt = 0, ch = 0, bits = 0;
            uint32_t rate = 0;
            std::memcpy(&fmt, b.data() + p + 8, 2);
            std::memcpy(&ch, b.data() + p + 10, 2);
            std::memcpy(&rate, b.data() + p + 12, 4);
            std::memcpy(&bits, b.data() + p + 22, 2);
            if (fmt != 1 || ch != 1 || bits != 16 || rate != uint32_t(kWavRate))
                return false;
        }
        else if (std::memcmp(b.data() + p, "data", 4) == 0)
        {
            const size_t cnt = std::min<size_t>(n, b.size() - p - 8) / 2;
            pv->resize(cnt);
            for (size_t i = 0; i < cnt; ++i)
            {
                int16_t s = 0;
                std::memcpy(&s, b.data() + p + 8 + 2 * i, 2);
                (*pv)[i] = float(s) / 32768.0f;
            }
            return true;
        }
        p += 8 + n + (n & 1u);
    }
    return false;
}

}  // namespace quality

#endif
