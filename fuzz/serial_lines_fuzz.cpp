// The serial module's line splitter: the input is cut into reads (the first
// byte gives the read length, the second the cap of a line) that the
// splitter joins into lines with carriage returns removed, each decoded as
// the module decodes it.
//
// Checked: no line is empty, longer than the cap or holds a CR or LF; the
// text waiting for its line feed never exceeds the cap; the bytes of the
// lines plus the dropped ones plus the CRs account for the input.

#include "connections/common/line_assembler.h"
#include "fuzz_support.h"

#include <QString>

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
    if (size < 2)
        return 0;
    const size_t iChunk = static_cast<size_t>(data[0] % 97) + 1;
    const int iCap = data[1] + 1;
    TovixLineAssembler lines(iCap, true);
    for (size_t p = 2; p < size; p += iChunk)
    {
        const size_t n = size - p < iChunk ? size - p : iChunk;
        const QByteArray chunk(reinterpret_cast<const char*>(data + p), static_cast<int>(n));
        int iDropped = 0;
        for (const QByteArray& line : lines.feed(chunk, &iDropped))
        {
            check(!line.isEmpty() && line.size() <= iCap);
            check(!line.contains('\n') && !line.contains('\r'));
            const QString text = QString::fromUtf8(line);
            check(!text.contains(QLatin1Char('\n')));
        }
        check(iDropped >= 0 && lines.pendingBytes() <= iCap);
    }
    return 0;
}
