// The ECG recorder's stream decoder against frames built from the protocol
// description (ecg_stream.h): value coding, escapes, derived channels,
// header fields, and streams cut anywhere.

#include "io/io_ecg_decoder.h"

#include "ecg_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace io_io_ecg_decoder_test {

namespace
{

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<int>(s.size()));
}

std::vector<std::vector<float>> decodeAll(IOEcgDecoder* pDecoder, const std::vector<std::string>& reads)
{
    std::vector<std::vector<float>> sets;
    for (const std::string& r : reads)
        pDecoder->feed(bytes(r), [&](const float* pf) { sets.emplace_back(pf, pf + pDecoder->numChannels()); });
    return sets;
}

} // namespace

// Values at the edges of both codings and the escaped ones, each as channel
// 1 of a set; the derived channels follow channels 1 and 2.
TEST(EcgDecoder, ValueCodingAndDerivedChannels)
{
    struct Case
    {
        std::string dataBytes;  // raw data bytes of one value
        int value;
    };
    const std::vector<Case> cases = {
        {"\x7E", 63},
        {"\x80", -64},
        {std::string("\x81\x00", 2), -16384},
        {"\x02", 1},
        {std::string("\xFE\xDC", 2), -2},       // escaped 0xFC, a one-byte value
        {std::string("\x01\xFE\xDD", 3), 253},  // a two-byte value with an escaped 0xFD
        {"\x7F\xFF", 0},  // 16383, above the limit: the previous value (0) stays
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        std::string f = ecgstream::frame({}, 70, 2, 0x3FF);
        std::string data = c.dataBytes;
        // Channel 2 = 40 and the remaining six channels 0.
        data += "\x50";
        data += std::string(6, '\0');
        f.insert(9, data);
        IOEcgDecoder d(12);
        const auto sets = decodeAll(&d, {f});
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0], ecgstream::channels({c.value, 40, 0, 0, 0, 0, 0, 0}));
    }
    // The documented example: channels 1 = 100 and 2 = 40.
    IOEcgDecoder d(12);
    const auto sets = decodeAll(&d, {ecgstream::frame({{100, 40, 1, 2, 3, 4, 5, 6}}, 70, 2, 0x3FF)});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0][0], 60.0f);
    EXPECT_EQ(sets[0][3], 10.0f);
    EXPECT_EQ(sets[0][4], 70.0f);
    EXPECT_EQ(sets[0][5], -80.0f);
}

// Header fields of the frame itself: pulse, battery level, electrodes.
TEST(EcgDecoder, HeaderFields)
{
    IOEcgDecoder d(12);
    decodeAll(&d, {"junk" + ecgstream::frame({{1, 2, 3, 4, 5, 6, 7, 8}}, 72, 3, 0x2A5)});
    EXPECT_EQ(d.fPulse, 72.0f);
    EXPECT_EQ(d.fBatteryLevel, 3.0f);
    EXPECT_EQ(d.iElectrodeStatus, 0x2A5);
    EXPECT_EQ(d.iElectrodesConnected, 5);  // bits 0, 2, 5, 7, 9
    EXPECT_EQ(d.electrodeConnected, (std::vector<char>{1, 0, 1, 0, 0, 1, 0, 1, 0, 1}));
    decodeAll(&d, {ecgstream::frame({}, 0, 0, 0)});
    EXPECT_EQ(d.iElectrodesConnected, 0);
}

// A stream of frames cut into random reads, starting in the middle of a
// frame, gives every sample set of the complete frames in order; a value
// above 15000 keeps the channel's previous value; a set cut by the end of
// its frame is dropped; malformed frames decode nothing and break nothing.
TEST(EcgDecoder, StreamCutAnywhere)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(-16384, 15000);
    std::vector<std::vector<int>> measured;
    std::string stream = ecgstream::frame({{5, 5, 5, 5, 5, 5, 5, 5}}, 1, 1, 1).substr(4);  // starts mid-frame
    for (int f = 0; f < 40; f++)
    {
        std::vector<std::vector<int>> sets;
        for (int k = 0; k < 1 + f % 5; k++)
        {
            std::vector<int> set;
            for (int c = 0; c < 8; c++)
                set.push_back(value(rng));
            sets.push_back(set);
            measured.push_back(set);
        }
        stream += ecgstream::frame(sets, 60 + f, f % 4, f);
    }
    std::vector<std::string> reads;
    for (size_t p = 0; p < stream.size();)
    {
        const size_t n = std::uniform_int_distribution<size_t>(1, 40)(rng);
        reads.push_back(stream.substr(p, n));
        p += n;
    }
    IOEcgDecoder d(12);
    const auto sets = decodeAll(&d, reads);
    ASSERT_EQ(sets.size(), measured.size());
    for (size_t k = 0; k < sets.size(); k++)
        ASSERT_EQ(sets[k], ecgstream::channels(measured[k])) << k;
    EXPECT_EQ(d.fPulse, 99.0f);

    // 15001 on channel 7 keeps the previous value there; -16000 is stored.
    IOEcgDecoder e(12);
    const auto two = decodeAll(&e, {ecgstream::frame({{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 15001, 5, 6, 7, -16000}},
                                                     60, 0, 0)});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1][7], 4.0f);
    EXPECT_EQ(two[1][11], -16000.0f);

    // A set cut after channel 9 is dropped; the next frame starts a new set.
    IOEcgDecoder g(12);
    std::string cut = ecgstream::frame({{1, 2, 3, 4, 5, 6, 7, 8}}, 60, 0, 0);
    cut.erase(cut.size() - 5, 2);  // the values of channels 10 and 11
    const auto after = decodeAll(&g, {cut, ecgstream::frame({{9, 9, 9, 9, 9, 9, 9, 9}}, 60, 0, 0)});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], ecgstream::channels({9, 9, 9, 9, 9, 9, 9, 9}));

    // Malformed: too short, an escape at the end of the data, a two-byte
    // value cut by the end, a start marker that never ends.
    IOEcgDecoder m(12);
    const std::string bad[] = {std::string("\xFC\xFD", 2), std::string("\xFC\x01\x02\x03\x04\x05\x06\x07\x08\xFE\x31\x32\xFD", 13),
                               std::string("\xFC\x01\x02\x03\x04\x05\x06\x07\x08\x81\x31\x32\xFD", 13)};
    for (const std::string& b : bad)
        EXPECT_TRUE(decodeAll(&m, {b}).empty());
    decodeAll(&m, {"\xFC" + std::string(70000, 'a')});
    EXPECT_LE(m.bufferedBytes(), static_cast<int>(IOEcgDecoder::MAX_BUFFER));
}

}  // namespace io_io_ecg_decoder_test
