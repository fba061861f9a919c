// The GPS device's reader of NMEA text from a TCP stream: the input is cut
// into chunks (the first byte gives the chunk length) that the line
// assembler joins; every line is checked and parsed into the records.
//
// Checked: the assembler never holds more than one line's cap, no line it
// returns is longer than the cap or contains a line feed, and a line that
// passes the checksum starts with "$".

#include "fuzz_support.h"
#include "io/io_nmea.h"

#include <cstdlib>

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
    if (size < 1)
        return 0;
    const size_t iChunk = static_cast<size_t>(data[0] % 97) + 1;
    IONmeaLineAssembler lines;
    IOGpsAsyncRmcData rmc;
    IOGpsAsyncSensorData sensors;
    for (size_t p = 1; p < size; p += iChunk)
    {
        const size_t n = size - p < iChunk ? size - p : iChunk;
        const QByteArray chunk(reinterpret_cast<const char*>(data + p), static_cast<int>(n));
        for (const QByteArray& line : lines.feed(chunk))
        {
            check(line.size() <= IONmeaLineAssembler::MAX_LINE && !line.contains('\n'));
            const IONmeaSentence e = ioNmeaParseLine(line, &rmc, &sensors);
            check(e == IO_NMEA_BAD_CHECKSUM || line.startsWith('$'));
        }
        check(lines.pendingBytes() <= IONmeaLineAssembler::MAX_LINE);
    }
    return 0;
}
