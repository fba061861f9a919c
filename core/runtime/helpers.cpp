#include "core/runtime/helpers.h"
#include "core/runtime/message.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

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

int TovixAlgCoreFileClose(FILE* psStream)
{
    return psStream ? std::fclose(psStream) : EOF;
}

int TovixAlgCoreFileEof(FILE* psStream)
{
    return psStream ? std::feof(psStream) : 1;
}

int TovixAlgCoreFileGetChar(FILE* psStream)
{
    return psStream ? std::fgetc(psStream) : EOF;
}

char* TovixAlgCoreFileReadLine(char* pcBuffer, int iSize, FILE* psStream)
{
    if (!pcBuffer || iSize <= 0 || !psStream)
        return nullptr;
    return std::fgets(pcBuffer, iSize, psStream);
}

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
    const int whence = iOrigin == 1 ? SEEK_CUR : (iOrigin == 2 ? SEEK_END : SEEK_SET);
    return std::fseek(psStream, iOffset, whence);
}

int32_t TovixAlgCoreFileTell(FILE* psStream)
{
    if (!psStream)
        return -1;
    const long position = std::ftell(psStream);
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
    const size_t used = strnlen(pcDestination, static_cast<size_t>(iSize));
    if (used == static_cast<size_t>(iSize))
    {
        pcDestination[0] = '\0';
        return EINVAL; // destination was not terminated
    }
    const size_t add = std::strlen(pcSource);
    if (used + add + 1 > static_cast<size_t>(iSize))
    {
        pcDestination[0] = '\0';
        return ERANGE;
    }
    std::memcpy(pcDestination + used, pcSource, add + 1);
    return 0;
}

int copyStringN(char* pcDestination, int iSize, const char* pcSource, int iCount)
{
    if (!pcDestination || iSize <= 0)
        return EINVAL;
    if (!pcSource || iCount < 0)
    {
        pcDestination[0] = '\0';
        return EINVAL;
    }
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
int TovixAlgCoreParseFloat(const char* pcText, double* pdValue)
{
    double value = 0.0;
    const char* p = pcText ? pcText : "";
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }
    int complete = 0;
    if (startsWithNoCase(p, "inf"))
    {
        p += startsWithNoCase(p, "infinity") ? 8 : 3;
        value = std::numeric_limits<double>::infinity();
    }
    else
    {
        char normal[128];
        size_t n = 0;
        bool anyDigit = false;
        auto put = [&](char c) {
            if (n + 1 < sizeof normal)
                normal[n++] = c;
        };
        while (isDigit(*p))
        {
            put(*p++);
            anyDigit = true;
        }
        if (*p == '.' || *p == ',')
        {
            put('.');
            ++p;
            while (isDigit(*p))
            {
                put(*p++);
                anyDigit = true;
            }
        }
        if (anyDigit && (*p == 'e' || *p == 'E'))
        {
            const char* q = p + 1;
            if (*q == '+' || *q == '-')
                ++q;
            if (isDigit(*q))
            {
                put('e');
                if (p[1] == '-')
                    put('-');
                p = q;
                while (isDigit(*p))
                    put(*p++);
            }
        }
        normal[n] = '\0';
        if (anyDigit)
        {
            if (normal[0] == '.')
            {
                // from_chars wants a digit in front of the point
                std::memmove(normal + 1, normal, n + 1);
                normal[0] = '0';
                ++n;
            }
            auto result = std::from_chars(normal, normal + n, value);
            if (result.ec == std::errc::result_out_of_range)
                value = std::strchr(normal, '-') ? 0.0 : std::numeric_limits<double>::infinity();
        }
    }
    if (*p != '\0')
        complete = -1;
    *pdValue = negative ? -value : value;
    return complete;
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
        if (value > static_cast<int64_t>(INT_MAX) + 1)
        {
            overflow = true;
            value = static_cast<int64_t>(INT_MAX) + 1;
        }
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
    {
        value = INT_MAX;
        overflow = true;
    }
    *piValue = static_cast<int>(value);
    return (*p != '\0' || overflow) ? -1 : 0;
}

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

int TovixAlgCoreStringCompare(const char* pcA, const char* pcB)
{
    if (!pcA || !pcB)
        return (pcA == pcB) ? 0 : (pcA ? 1 : -1);
    for (int i = 0; i < 1024; ++i)
    {
        const signed char a = static_cast<signed char>(pcA[i]);
        const signed char b = static_cast<signed char>(pcB[i]);
        if (a != b)
            return a < b ? -(i + 1) : (i + 1);
        if (a == '\0')
            return 0;
    }
    return 0;
}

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
    return pcPath[1] == ':' && (pcPath[2] == '/' || pcPath[2] == '\\');
}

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
    if (length + 2 >= static_cast<size_t>(iSize))
        return false;
    pcBuffer[length] = '/';
    pcBuffer[length + 1] = '\0';
    return true;
}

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
        p += consumed;
    }
    pcDestination[out] = '\0';
}
