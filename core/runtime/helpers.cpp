/*
 * Wraps C streams, string handling, number parsing and file name building so that null arguments
 * and full buffers give a defined result. The wrappers report failure through the return value,
 * and a stream they open belongs to the caller, who closes it with TovixAlgCoreFileClose. The two
 * parsers store a value even when they return -1; the converters built on them only add a warning
 * and return that value. The functions keep no state between calls.
 */
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Files

FILE* fileOpen(const char* pcName, const char* pcMode)
{
    if (!pcName || !pcMode)
        return nullptr;
    return std::fopen(pcName, pcMode);
}

int filePrintV(FILE* psStream, const char* pcFormat, va_list args)
{
    if (!psStream || !pcFormat)
        return -1;
    return std::vfprintf(psStream, pcFormat, args);
}

FILE* TovixAlgCoreFileOpen(const char* pcName, const char* pcMode)
{
    return fileOpen(pcName, pcMode);
}

// Opens for reading and accepts regular files only. pbNotRegular tells the two kinds of failure
// apart: it stays false when the name is null or cannot be opened, and becomes true when something
// was opened that is not, or cannot be shown to be, a regular file.
FILE* TovixAlgCoreFileOpenRegular(const char* pcName, bool* pbNotRegular)
{
    if (pbNotRegular)
        *pbNotRegular = false;
    if (!pcName)
        return nullptr;
    // Non-blocking, so that opening a FIFO without a writer returns at once;
    // the check is made on the opened file, so it cannot be swapped between
    // check and read.
    const int fd = ::open(pcName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (pbNotRegular)
            *pbNotRegular = true;
        ::close(fd);
        return nullptr;
    }
    // Non-blocking mode was needed for the open alone, so it is cleared before the stream is
    // built, with the other flags kept.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and closing the stream closes it; only on failure
    // must it be closed here.
    FILE* stream = ::fdopen(fd, "rb");
    if (!stream)
        ::close(fd);
    return stream;
}

int TovixAlgCoreFileClose(FILE* psStream)
{
    return psStream ? std::fclose(psStream) : EOF;
}

// A null stream counts as ended, so a loop that reads until the end stops. For a real stream the
// end shows only after a read has run into it.
int TovixAlgCoreFileEof(FILE* psStream)
{
    return psStream ? std::feof(psStream) : 1;
}

int TovixAlgCoreFileGetChar(FILE* psStream)
{
    return psStream ? std::fgetc(psStream) : EOF;
}

// Keeps the newline and stores at most iSize - 1 characters, so a longer line arrives in several
// pieces.
char* TovixAlgCoreFileReadLine(char* pcBuffer, int iSize, FILE* psStream)
{
    if (!pcBuffer || iSize <= 0 || !psStream)
        return nullptr;
    return std::fgets(pcBuffer, iSize, psStream);
}

// Returns whole elements, not bytes: with 10 bytes left, element size 4 and count 3 the result is
// 2.
uint32_t TovixAlgCoreFileRead(void* pvBuffer, uint32_t iElementSize, uint32_t iCount, FILE* psStream)
{
    if (!pvBuffer || !psStream)
        return 0;
    return static_cast<uint32_t>(std::fread(pvBuffer, iElementSize, iCount, psStream));
}

uint32_t TovixAlgCoreFileWrite(const void* pvData, uint32_t iElementSize, uint32_t iCount, FILE* psStream)
{
    if (!pvData || !psStream)
        return 0;
    return static_cast<uint32_t>(std::fwrite(pvData, iElementSize, iCount, psStream));
}

int TovixAlgCoreFileSeek(FILE* psStream, int32_t iOffset, int iOrigin)
{
    if (!psStream)
        return -1;
    // An origin other than 1 or 2 counts from the start of the file.
    const int whence = iOrigin == 1 ? SEEK_CUR : (iOrigin == 2 ? SEEK_END : SEEK_SET);
    return std::fseek(psStream, iOffset, whence);
}

int32_t TovixAlgCoreFileTell(FILE* psStream)
{
    if (!psStream)
        return -1;
    const long position = std::ftell(psStream);
    // A position above INT32_MAX does not fit the result and gives -1, the same as a failed ftell.
    return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

int TovixAlgCoreFilePrint(FILE* psStream, const char* pcFormat, ...)
{
    va_list args;
    va_start(args, pcFormat);
    const int n = filePrintV(psStream, pcFormat, args);
    va_end(args);
    return n;
}

int TovixAlgCoreLocalTime(struct tm* psOut, const time_t* piTime)
{
    if (!psOut || !piTime)
        return -1;
    return localtime_r(piTime, psOut) ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Strings

int TovixAlgCoreStringConcat(char* pcDestination, int iSize, const char* pcSource)
{
    if (!pcDestination || iSize <= 0 || !pcSource)
        return EINVAL;
    // The search stops at iSize, so a result equal to iSize means that no terminator was found
    // inside the buffer.
    const size_t used = strnlen(pcDestination, static_cast<size_t>(iSize));
    if (used == static_cast<size_t>(iSize))
    {
        pcDestination[0] = '\0';
        return EINVAL; // destination was not terminated
    }
    const size_t add = std::strlen(pcSource);
    // The 1 is for the terminator: a buffer of 8 holding "abc" takes 4 more characters, while 5
    // give ERANGE. The destination is then emptied, so a caller that ignores the result never
    // works with a cut-off text.
    if (used + add + 1 > static_cast<size_t>(iSize))
    {
        pcDestination[0] = '\0';
        return ERANGE;
    }
    std::memcpy(pcDestination + used, pcSource, add + 1);
    return 0;
}

// Copies at most iCount characters and always terminates them. From "abcdef" with iCount 3, a
// buffer of 4 receives "abc"; a buffer of 3 is emptied and the result is ERANGE.
int copyStringN(char* pcDestination, int iSize, const char* pcSource, int iCount)
{
    if (!pcDestination || iSize <= 0)
        return EINVAL;
    if (!pcSource || iCount < 0)
    {
        pcDestination[0] = '\0';
        return EINVAL;
    }
    // Looks at no more than iCount characters, so the source needs no terminator if it is at least
    // that long.
    const size_t count = strnlen(pcSource, static_cast<size_t>(iCount));
    if (count + 1 > static_cast<size_t>(iSize))
    {
        pcDestination[0] = '\0';
        return ERANGE;
    }
    std::memcpy(pcDestination, pcSource, count);
    pcDestination[count] = '\0';
    return 0;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The word must be in lower case letters, since only the text is folded by the 0x20 bit. A text
// that ends early stops the loop, because its terminator becomes 0x20 and matches no letter.
bool startsWithNoCase(const char* text, const char* word)
{
    for (; *word; ++text, ++word)
        if ((*text | 0x20) != *word)
            return false;
    return true;
}

} // namespace

// Decimal numbers as the INI files hold them: an optional sign, digits, an
// optional '.' or ',' with fraction digits, an optional exponent ("1e-06"),
// or "inf" / "infinity".  The exponent and infinity forms are what the INI
// writer produces for very small, very large and muted values.
//
// Any number of digits is read.  The text is brought into the form
// "0.<significant digits>e<exponent>" in a buffer of fixed size: leading
// zeros only move the exponent, and digits past kKeptDigits are folded into
// one final '1' when any of them is not zero.  Decimal values halfway between
// two doubles have at most 767 significant digits, so that fold rounds
// exactly as the full text would.  Exponents saturate far outside the double
// range, which still gives 0 or infinity.
int TovixAlgCoreParseFloat(const char* pcText, double* pdValue)
{
    enum
    {
        kKeptDigits = 800,
        kExponentLimit = 100000 // |decimal exponent| beyond any double
    };
    double value = 0.0;
    // Null reads as an empty text, which gives 0 and counts as success.
    const char* p = pcText ? pcText : "";
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }
    if (startsWithNoCase(p, "inf"))
    {
        // Both spellings begin with "inf", so the longer one is tested here to skip the right
        // number of characters. After "infx" the x remains and the result is -1.
        p += startsWithNoCase(p, "infinity") ? 8 : 3;
        value = std::numeric_limits<double>::infinity();
    }
    else
    {
        // "0." + digits + sticky digit + "e" + sign + exponent digits + NUL
        char normal[2 + kKeptDigits + 1 + 2 + 12 + 1];
        size_t n = 2;
        normal[0] = '0';
        normal[1] = '.';
        int kept = 0;
        bool dropped = false;     // a non-zero digit past the kept ones
        int64_t exponent = 0;     // the value is 0.<kept digits> * 10^exponent
        bool anyDigit = false;
        // Takes one digit and keeps the exponent in step. For "12.50" the integer digits raise it
        // to 2 and the text is 0.1250e2. For "0.005" the two zeros after the point lower it to -2
        // and the text is 0.5e-2.
        auto take = [&](char c, bool integerPart) {
            anyDigit = true;
            if (kept == 0 && c == '0')
            {
                if (!integerPart && exponent > -kExponentLimit)
                    --exponent; // zero after the point, before the first significant digit
                return;
            }
            // Also counts digits that are no longer kept, since each integer digit still makes the
            // number ten times larger.
            if (integerPart && exponent < kExponentLimit)
                ++exponent;
            if (kept < kKeptDigits)
            {
                normal[n++] = c;
                ++kept;
            }
            else if (c != '0')
            {
                dropped = true;
            }
        };
        while (isDigit(*p))
            take(*p++, true);
        if (*p == '.' || *p == ',')
        {
            ++p;
            while (isDigit(*p))
                take(*p++, false);
        }
        // The exponent is taken only if a digit follows it. In "2e" p stays on the e, so 2 is
        // stored and -1 returned. "1e-06" has exponent 1 from its digit and -6 from here, giving
        // 0.1e-5.
        if (anyDigit && (*p == 'e' || *p == 'E'))
        {
            const char* q = p + 1;
            const bool exponentNegative = (*q == '-');
            if (*q == '+' || *q == '-')
                ++q;
            if (isDigit(*q))
            {
                int64_t written = 0;
                // The number stops growing once it reaches the limit, so it never passes 999999,
                // but the remaining digits are still skipped.
                for (p = q; isDigit(*p); ++p)
                    if (written < kExponentLimit)
                        written = written * 10 + (*p - '0');
                exponent += exponentNegative ? -written : written;
            }
        }
        // Without a significant digit, as in "0" or "0e5", the value stays 0.
        if (kept > 0)
        {
            // The extra 1 places the text just above the kept digits, so that a value slightly
            // over a halfway point is not taken for an exact tie.
            if (dropped)
                normal[n++] = '1';
            if (exponent > kExponentLimit)
                exponent = kExponentLimit;
            if (exponent < -kExponentLimit)
                exponent = -kExponentLimit;
            const int written = std::snprintf(normal + n, sizeof normal - n, "e%d", static_cast<int>(exponent));
            n += static_cast<size_t>(written);
            // from_chars ignores the locale and expects a point, which the rebuilt text has even
            // when the input used a comma.
            const auto result = std::from_chars(normal, normal + n, value);
            // from_chars leaves value unchanged when the number is out of range, so the sign of
            // the exponent decides: "1e-400" gives 0 and "1e400" infinity.
            if (result.ec == std::errc::result_out_of_range)
                value = exponent < 0 ? 0.0 : std::numeric_limits<double>::infinity();
        }
    }
    *pdValue = negative ? -value : value;
    // Unread text is an error, yet the number before it has been stored: "12 mm" gives 12 and -1.
    // Leading blanks are not skipped, so " 12" gives 0 and -1.
    return *p != '\0' ? -1 : 0;
}

int TovixAlgCoreParseInt(const char* pcText, int* piValue)
{
    const char* p = pcText ? pcText : "";
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }
    int64_t value = 0;
    bool overflow = false;
    while (isDigit(*p))
    {
        value = value * 10 + (*p++ - '0');
        // Capped at INT_MAX + 1 rather than INT_MAX, because -2147483648 is valid. The cap also
        // keeps the next multiplication by ten far inside 64 bits.
        if (value > static_cast<int64_t>(INT_MAX) + 1)
        {
            overflow = true;
            value = static_cast<int64_t>(INT_MAX) + 1;
        }
    }
    if (negative)
        value = -value;
    // Catches 2147483648 without a minus sign, which the loop lets through: INT_MAX is stored and
    // -1 returned.
    if (value > INT_MAX)
    {
        value = INT_MAX;
        overflow = true;
    }
    *piValue = static_cast<int>(value);
    return (*p != '\0' || overflow) ? -1 : 0;
}

// A failed parse only warns, and what was read is still returned: "3.5x" gives 3.5.
float StringToFloat(const char* pcText)
{
    double value = 0.0;
    if (TovixAlgCoreParseFloat(pcText, &value) != 0)
        TovixAlgCoreMessage("StringToFloat: Could not parse number!", TOVIX_MESSAGE_WARNING);
    return static_cast<float>(value);
}

int TovixAlgCoreStringToInt(const char* pcText)
{
    int value = 0;
    if (TovixAlgCoreParseInt(pcText, &value) != 0)
        TovixAlgCoreMessage("TovixAlgCoreStringToInt: Could not parse number!", TOVIX_MESSAGE_WARNING);
    return value;
}

// The result is the position of the first difference counted from 1, negative when pcA is smaller:
// "abc" against "abd" gives -3. Null sorts before any text. Texts that agree in their first 1024
// characters count as equal.
int TovixAlgCoreStringCompare(const char* pcA, const char* pcB)
{
    if (!pcA || !pcB)
        return (pcA == pcB) ? 0 : (pcA ? 1 : -1);
    for (int i = 0; i < 1024; ++i)
    {
        // Compared as signed values, so bytes from 0x80 up sort before ASCII.
        const signed char a = static_cast<signed char>(pcA[i]);
        const signed char b = static_cast<signed char>(pcB[i]);
        if (a != b)
            return a < b ? -(i + 1) : (i + 1);
        if (a == '\0')
            return 0;
    }
    return 0;
}

// Returns the length copied, or 1 - iSize if the text was cut: "hello" into 4 bytes leaves "hel"
// and returns -3. A null argument gives the same value and leaves the destination untouched.
int TovixAlgCoreStringCopy(const char* pcSource, char* pcDestination, int iSize)
{
    if (!pcSource || !pcDestination || iSize <= 0)
        return 1 - (iSize > 0 ? iSize : 1);
    for (int i = 0; i < iSize; ++i)
    {
        pcDestination[i] = pcSource[i];
        if (pcSource[i] == '\0')
            return i;
    }
    pcDestination[iSize - 1] = '\0';
    return 1 - iSize;
}

// The size includes the terminator: "abc" gives 4, an empty text 1 and null 0. Texts of 256
// characters or more all give 257.
int TovixAlgCoreStringSize(const char* pcText)
{
    if (!pcText)
        return 0;
    const size_t n = strnlen(pcText, 256);
    return n < 256 ? static_cast<int>(n) + 1 : 257;
}

// ---------------------------------------------------------------------------
// Paths

bool TovixAlgCoreIsAbsolutePath(const char* pcPath)
{
    if (!pcPath || pcPath[0] == '\0')
        return false;
    if (pcPath[0] == '/')
        return true;
    // Each test guards the next read, so a one-letter path is never read past its terminator.
    // "C:/x" is absolute, "C:x" is not.
    return pcPath[1] == ':' && (pcPath[2] == '/' || pcPath[2] == '\\');
}

// True only if a slash was added; false covers a separator already present as well as an empty
// text or too little room.
bool TovixAlgCoreAppendPathSeparator(char* pcBuffer, int iSize)
{
    if (!pcBuffer || iSize <= 0)
        return false;
    const size_t length = strnlen(pcBuffer, static_cast<size_t>(iSize));
    if (length == 0)
        return false;
    const char last = pcBuffer[length - 1];
    if (last == '/' || last == '\\')
        return false;
    // Asks for one byte more than the slash and terminator take: a text of 5 characters needs a
    // buffer of at least 8.
    if (length + 2 >= static_cast<size_t>(iSize))
        return false;
    pcBuffer[length] = '/';
    pcBuffer[length + 1] = '\0';
    return true;
}

// Builds a lower case name of letters, digits and single underscores: "My  File (1)" becomes
// "my_file_1_". No size is passed, and a one-byte umlaut becomes two letters, so the destination
// needs room for twice the source length plus the terminator and must not overlap the source.
void TovixAlgCoreMakeFileName(const char* pcSource, char* pcDestination)
{
    if (!pcDestination)
        return;
    if (!pcSource)
    {
        pcDestination[0] = '\0';
        return;
    }
    size_t out = 0;
    bool lastWasUnderscore = false;
    auto put = [&](const char* text) {
        while (*text)
            pcDestination[out++] = *text++;
        lastWasUnderscore = false;
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pcSource);
    while (*p)
    {
        const unsigned char c = *p;
        // Umlauts in UTF-8 (two bytes) or Latin-1 (one byte).
        const char* umlaut = nullptr;
        int consumed = 1;
        // A lead byte at the very end of the text has no partner and falls through to the tests
        // below.
        if (c == 0xC3 && p[1])
        {
            switch (p[1])
            {
            case 0x84: case 0xA4: umlaut = "ae"; break;
            case 0x96: case 0xB6: umlaut = "oe"; break;
            case 0x9C: case 0xBC: umlaut = "ue"; break;
            default: break;
            }
            if (umlaut)
                consumed = 2;
        }
        // An accented letter that is not an umlaut, such as 0xC3 0xA9, matches neither list. Its
        // two bytes are handled one by one and share a single underscore.
        if (!umlaut)
        {
            switch (c)
            {
            case 0xC4: case 0xE4: umlaut = "ae"; break;
            case 0xD6: case 0xF6: umlaut = "oe"; break;
            case 0xDC: case 0xFC: umlaut = "ue"; break;
            default: break;
            }
        }
        if (umlaut)
        {
            put(umlaut);
        }
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        {
            pcDestination[out++] = static_cast<char>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
            lastWasUnderscore = false;
        }
        else if (!lastWasUnderscore)
        {
            pcDestination[out++] = '_';
            lastWasUnderscore = true;
        }
        // Two bytes are skipped only for a UTF-8 umlaut, so its second byte does not add an
        // underscore.
        p += consumed;
    }
    pcDestination[out] = '\0';
}
