#include "core/runtime/config.h"

#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

// Lists returned by the loader and not yet freed (an including list counts once).
std::atomic<int> g_openLists{0};

// Identity of a file being loaded, so that a file that includes itself
// (directly or through others) is refused however its name is spelled.
struct FileIdentity
{
    dev_t device;
    ino_t inode;
};

struct LoadStack
{
    FileIdentity files[TOVIX_CONFIG_MAX_INCLUDE_DEPTH + 1];
    int count;
};

// Configuration folder + name, or the name itself when it is absolute.
// False when the result does not fit 255 characters.
bool composeName(const char* pcFileName, char* pcOut)
{
    pcOut[0] = '\0';
    if (!TovixAlgCoreIsAbsolutePath(pcFileName) &&
        TovixAlgCoreStringConcat(pcOut, TOVIX_CONFIG_TEXT_SIZE, TovixAlgCoreGetConfigPath()) != 0)
        return false;
    return TovixAlgCoreStringConcat(pcOut, TOVIX_CONFIG_TEXT_SIZE, pcFileName) == 0;
}

tTovixAlgCoreConfig* newEntry(const char* pcKey, const char* pcValue)
{
    tTovixAlgCoreConfig* entry = static_cast<tTovixAlgCoreConfig*>(std::calloc(1, sizeof(tTovixAlgCoreConfig)));
    if (!entry)
        return nullptr;
    TovixAlgCoreStringCopy(pcKey, entry->pcKey, TOVIX_CONFIG_TEXT_SIZE);
    TovixAlgCoreStringCopy(pcValue, entry->pcValue, TOVIX_CONFIG_TEXT_SIZE);
    return entry;
}

void freeEntries(tTovixAlgCoreConfig* psList)
{
    while (psList)
    {
        tTovixAlgCoreConfig* next = psList->psNext;
        std::free(psList);
        psList = next;
    }
}

const tTovixAlgCoreConfig* findExact(const char* pcName, const tTovixAlgCoreConfig* psList)
{
    for (; psList; psList = psList->psNext)
        if (std::strcmp(psList->pcKey, pcName) == 0)
            return psList;
    return nullptr;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The list being built for one file.
struct Builder
{
    tTovixAlgCoreConfig* head;
    tTovixAlgCoreConfig* tail;
    const char* fileName; // as passed to the loader, for messages
    bool failed;          // out of memory: stop reading
};

void append(Builder* b, tTovixAlgCoreConfig* entries)
{
    if (!b->head)
        b->head = entries;
    else
        b->tail->psNext = entries;
    b->tail = entries;
    while (b->tail->psNext)
        b->tail = b->tail->psNext;
}

tTovixAlgCoreConfig* loadFile(const char* pcFileName, int iDepth, LoadStack* psStack);

// One line's kept text (at most 255 characters, no line end).
void processLine(Builder* b, char* pcLine, int iDepth, LoadStack* psStack)
{
    // '%' ends the text wherever it stands, also inside quotes.
    if (char* percent = std::strchr(pcLine, '%'))
        *percent = '\0';
    char* equals = std::strchr(pcLine, '=');
    if (!equals)
        return;

    char key[TOVIX_CONFIG_TEXT_SIZE];
    int k = 0;
    for (const char* p = pcLine; p < equals; ++p)
        if (!isBlank(*p))
            key[k++] = *p;
    key[k] = '\0';

    char value[TOVIX_CONFIG_TEXT_SIZE];
    int v = 0;
    bool quoted = false;
    for (const char* p = equals + 1; *p; ++p)
    {
        const char c = *p;
        if (quoted)
        {
            if (c == '"')
                quoted = false;
            else
                value[v++] = c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ';')
            break;
        else if (!isBlank(c))
            value[v++] = c;
    }
    value[v] = '\0';

    if (std::strcmp(key, "Include") == 0)
    {
        if (tTovixAlgCoreConfig* included = loadFile(value, iDepth + 1, psStack))
            append(b, included);
        return;
    }
    if (findExact(key, b->head))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Configuration: Ignored duplicate parameter %s in %s!", key,
                             b->fileName);
        return;
    }
    tTovixAlgCoreConfig* entry = newEntry(key, value);
    if (!entry)
    {
        b->failed = true;
        return;
    }
    append(b, entry);
}

void reportRefusedInclude(const char* pcFileName, const char* pcReason)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Configuration: Include of %s ignored (%s).", pcFileName, pcReason);
}

// Reads one file into a new list (its own "FileName" entry first); null
// when it cannot be opened or is refused.  Does not touch the open-list
// counter.
tTovixAlgCoreConfig* loadFile(const char* pcFileName, int iDepth, LoadStack* psStack)
{
    if (!pcFileName)
        return nullptr;
    if (iDepth > TOVIX_CONFIG_MAX_INCLUDE_DEPTH)
    {
        reportRefusedInclude(pcFileName, "more than 16 nested includes");
        return nullptr;
    }
    char path[TOVIX_CONFIG_TEXT_SIZE];
    if (!composeName(pcFileName, path))
        return nullptr;
    // Only regular files: a device such as /dev/zero never ends and a FIFO
    // blocks until someone writes.
    bool notRegular = false;
    FILE* file = TovixAlgCoreFileOpenRegular(path, &notRegular);
    if (!file)
    {
        if (notRegular && iDepth > 0)
            reportRefusedInclude(pcFileName, "not a regular file");
        return nullptr;
    }

    struct stat info;
    if (fstat(fileno(file), &info) != 0)
    {
        TovixAlgCoreFileClose(file);
        return nullptr;
    }
    for (int i = 0; i < psStack->count; ++i)
    {
        if (psStack->files[i].device == info.st_dev && psStack->files[i].inode == info.st_ino)
        {
            TovixAlgCoreFileClose(file);
            reportRefusedInclude(pcFileName, "the file includes itself");
            return nullptr;
        }
    }
    psStack->files[psStack->count++] = FileIdentity{info.st_dev, info.st_ino};

    Builder b{nullptr, nullptr, pcFileName, false};
    tTovixAlgCoreConfig* first = newEntry("FileName", pcFileName);
    if (first)
        append(&b, first);
    else
        b.failed = true;

    // One line: its first 255 bytes are kept, the rest up to LF is read and
    // dropped.  A CR that ends the line (before its LF, or as the file's last
    // byte) is not part of it.
    char line[TOVIX_CONFIG_TEXT_SIZE];
    int length = 0; // bytes of the line so far, kept or not
    int last = EOF; // previous byte of the line
    while (!b.failed)
    {
        const int c = TovixAlgCoreFileGetChar(file);
        if (c == EOF || c == '\n')
        {
            if (c == EOF && length == 0)
                break;
            if (last == '\r')
                --length;
            const int n = length < TOVIX_CONFIG_TEXT_SIZE - 1 ? length : TOVIX_CONFIG_TEXT_SIZE - 1;
            line[n] = '\0';
            processLine(&b, line, iDepth, psStack);
            if (c == EOF || b.failed)
                break;
            length = 0;
            last = EOF;
            continue;
        }
        if (length < TOVIX_CONFIG_TEXT_SIZE - 1)
            line[length] = static_cast<char>(c);
        if (length < TOVIX_CONFIG_TEXT_SIZE)
            ++length; // capped: only "longer than 255" matters beyond this
        last = c;
    }
    TovixAlgCoreFileClose(file);
    --psStack->count;

    if (b.failed)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Configuration: Out of memory while reading %s!", pcFileName);
    }
    return b.head;
}

const char* findValue(const char* pcPrefix, const char* pcKey, const tTovixAlgCoreConfig* psList)
{
    const tTovixAlgCoreConfig* entry = TovixAlgCoreConfigFind(pcPrefix, pcKey, psList);
    return entry ? entry->pcValue : nullptr;
}

// Where a value came from, for messages: the file the list was loaded from,
// also for a list that includes others (their keys are named as in it).
void describeSource(const tTovixAlgCoreConfig* psList, char* pcOut, int iSize)
{
    const char* pcFile = "";
    int iFiles = 0;
    for (const tTovixAlgCoreConfig* p = psList; p; p = p->psNext)
        if (std::strcmp(p->pcKey, "FileName") == 0)
        {
            if (iFiles == 0)
                pcFile = p->pcValue;
            ++iFiles;
        }
    if (iFiles > 1)
        TovixAlgCoreFormatString(pcOut, iSize, "%s or a file it includes", pcFile);
    else
        TovixAlgCoreFormatString(pcOut, iSize, "%s", pcFile[0] != '\0' ? pcFile : "a configuration list");
}

// A value that is no number: the message of the number parser, with the key,
// the file and the value that is used instead.
void reportUnparsable(const char* pcParser, const char* pcPrefix, const char* pcKey, const char* pcValue,
                      double dUsed, const tTovixAlgCoreConfig* psList)
{
    char pcSource[2 * TOVIX_CONFIG_TEXT_SIZE];
    describeSource(psList, pcSource, sizeof pcSource);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: Could not parse number! Key %s%s in %s: \"%s\"; %g is used.",
                         pcParser, pcPrefix ? pcPrefix : "", pcKey ? pcKey : "", pcSource, pcValue, dUsed);
}

float floatOf(const char* pcPrefix, const char* pcKey, const char* pcValue, const tTovixAlgCoreConfig* psList)
{
    double value = 0.0;
    if (TovixAlgCoreParseFloat(pcValue, &value) != 0)
        reportUnparsable("StringToFloat", pcPrefix, pcKey, pcValue, static_cast<double>(static_cast<float>(value)),
                         psList);
    return static_cast<float>(value);
}

bool validTiming(const char* pcPrefix, const char* pcKey, T_INT iFrameShift, T_FLOAT fSampleRate)
{
    if (iFrameShift > 0 && fSampleRate > 0.0f)
        return true;
    TovixAlgCoreMessagef(
        TOVIX_MESSAGE_ERROR, "Configuration: Cannot convert %s%s with frame shift %d and sample rate %g.",
        pcPrefix ? pcPrefix : "", pcKey ? pcKey : "", static_cast<int>(iFrameShift), static_cast<double>(fSampleRate));
    return false;
}

} // namespace

tTovixAlgCoreConfig* TovixAlgCoreConfigLoad(const char* pcFileName)
{
    LoadStack stack;
    stack.count = 0;
    tTovixAlgCoreConfig* list = loadFile(pcFileName, 0, &stack);
    if (list)
        ++g_openLists;
    return list;
}

int TovixAlgCoreConfigFree(tTovixAlgCoreConfig* psList)
{
    if (!psList)
        return 0;
    freeEntries(psList);
    --g_openLists;
    return 0;
}

void TovixAlgCoreConfigCheckClosed()
{
    const int open = g_openLists.exchange(0);
    if (open == 0)
        return;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Configuration: %d config files have not been closed!", open);
}

int TovixAlgCoreConfigGetOpenCount()
{
    return g_openLists.load();
}

tTovixAlgCoreConfig* TovixAlgCoreConfigFind(const char* pcPrefix, const char* pcKey, const tTovixAlgCoreConfig* psList)
{
    if (!pcPrefix)
        pcPrefix = "";
    if (!pcKey)
        pcKey = "";
    for (int i = 0; i < TOVIX_CONFIG_TEXT_SIZE && pcKey[i] != '\0'; ++i)
    {
        if (pcKey[i] == ' ')
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                 "The configuration key '%s' (module '%s') contains spaces. This will not work.", pcKey,
                                 pcPrefix);
            break;
        }
    }
    char name[TOVIX_CONFIG_TEXT_SIZE];
    TovixAlgCoreFormatString(name, sizeof name, "%s%s", pcPrefix, pcKey);
    // The list is never written after loading; the handle is handed out
    // mutable only for the caller's convenience.
    return const_cast<tTovixAlgCoreConfig*>(findExact(name, psList));
}

int TovixAlgCoreConfigGetBool(const char* pcPrefix, const char* pcKey, T_BOOL* pbOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    *pbOut = TovixAlgCoreConfigBoolOf(value);
    return 0;
}

T_BOOL TovixAlgCoreConfigBoolOf(const char* pcValue)
{
    return (pcValue[0] == '1' || pcValue[0] == 'T' || pcValue[0] == 't') ? 1 : 0;
}

int TovixAlgCoreConfigGetChar(const char* pcPrefix, const char* pcKey, char* pcOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    *pcOut = value[0];
    return 0;
}

int TovixAlgCoreConfigGetInt(const char* pcPrefix, const char* pcKey, T_INT* piOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    int parsed = 0;
    if (TovixAlgCoreParseInt(value, &parsed) != 0)
        reportUnparsable("TovixAlgCoreStringToInt", pcPrefix, pcKey, value, parsed, psList);
    *piOut = parsed;
    return 0;
}

int TovixAlgCoreConfigGetFloat(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    *pfOut = floatOf(pcPrefix, pcKey, value, psList);
    return 0;
}

int TovixAlgCoreConfigGetDouble(const char* pcPrefix, const char* pcKey, double* pdOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    // Parsed in double precision, so a double written with more digits than
    // a float holds comes back unchanged.
    double parsed = 0.0;
    if (TovixAlgCoreParseFloat(value, &parsed) != 0)
        reportUnparsable("StringToFloat", pcPrefix, pcKey, value, parsed, psList);
    *pdOut = parsed;
    return 0;
}

int TovixAlgCoreConfigGetString(const char* pcPrefix, const char* pcKey, char* pcOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    TovixAlgCoreStringCopy(value, pcOut, TOVIX_CONFIG_TEXT_SIZE);
    return 0;
}

int TovixAlgCoreConfigGetDbAsLinear(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut,
                                    const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    *pfOut = TovixAlgCoreMathPow10(floatOf(pcPrefix, pcKey, value, psList) / 20.0f);
    return 0;
}

int TovixAlgCoreConfigGetSamples(const char* pcPrefix, const char* pcKey, T_INT* piOut, const tTovixAlgCoreConfig* psList,
                                 T_INT iFrameShift, T_FLOAT fSampleRate)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value || !validTiming(pcPrefix, pcKey, iFrameShift, fSampleRate))
        return -1;
    const T_FLOAT seconds = floatOf(pcPrefix, pcKey, value, psList);
    *piOut = TovixAlgCoreMathRound(seconds * fSampleRate / static_cast<T_FLOAT>(iFrameShift));
    return 0;
}

int TovixAlgCoreConfigGetSmoothingConstant(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut,
                                           const tTovixAlgCoreConfig* psList, T_INT iFrameShift, T_FLOAT fSampleRate)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value || !validTiming(pcPrefix, pcKey, iFrameShift, fSampleRate))
        return -1;
    *pfOut = TovixAlgCoreMathDbPerSecondToSmoothing(floatOf(pcPrefix, pcKey, value, psList), fSampleRate, iFrameShift);
    return 0;
}

int TovixAlgCoreConfigGetRateAsFactor(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut,
                                      const tTovixAlgCoreConfig* psList, T_INT iFrameShift, T_FLOAT fSampleRate)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value || !validTiming(pcPrefix, pcKey, iFrameShift, fSampleRate))
        return -1;
    *pfOut = TovixAlgCoreMathDbPerSecondToFactor(floatOf(pcPrefix, pcKey, value, psList), fSampleRate, iFrameShift);
    return 0;
}

int TovixAlgCoreConfigGetTyped(const char* pcPrefix, const char* pcKey, int iType, void* pvOut,
                               const tTovixAlgCoreConfig* psList)
{
    if (!pvOut)
        return -1;
    switch (iType)
    {
    case 0:
        return TovixAlgCoreConfigGetChar(pcPrefix, pcKey, static_cast<char*>(pvOut), psList);
    case 1:
        return TovixAlgCoreConfigGetInt(pcPrefix, pcKey, static_cast<T_INT*>(pvOut), psList);
    case 2:
        return TovixAlgCoreConfigGetFloat(pcPrefix, pcKey, static_cast<T_FLOAT*>(pvOut), psList);
    case 3:
    {
        char reKey[TOVIX_CONFIG_TEXT_SIZE];
        char imKey[TOVIX_CONFIG_TEXT_SIZE];
        TovixAlgCoreFormatString(reKey, sizeof reKey, "%s.re", pcKey ? pcKey : "");
        TovixAlgCoreFormatString(imKey, sizeof imKey, "%s.im", pcKey ? pcKey : "");
        const char* re = findValue(pcPrefix, reKey, psList);
        const char* im = findValue(pcPrefix, imKey, psList);
        if (!re || !im)
            return -1;
        tTovixAlgCoreComplex* out = static_cast<tTovixAlgCoreComplex*>(pvOut);
        out->re = floatOf(pcPrefix, reKey, re, psList);
        out->im = floatOf(pcPrefix, imKey, im, psList);
        return 0;
    }
    case 7:
        return TovixAlgCoreConfigGetBool(pcPrefix, pcKey, static_cast<T_BOOL*>(pvOut), psList);
    default:
        return -1;
    }
}

int TovixAlgCoreReadConfigBlob(const char* pcFileName, void* pvBuffer, uint32_t iSize)
{
    char path[TOVIX_CONFIG_TEXT_SIZE] = "";
    if (!pcFileName || !pvBuffer || TovixAlgCoreStringConcat(path, sizeof path, TovixAlgCoreGetConfigPath()) != 0 ||
        TovixAlgCoreStringConcat(path, sizeof path, pcFileName) != 0)
        return -1;
    FILE* file = TovixAlgCoreFileOpen(path, "rb");
    if (!file)
        return -1;
    int result = 0;
    if (TovixAlgCoreFileSeek(file, 0, 2) != 0 || TovixAlgCoreFileTell(file) < 0 ||
        static_cast<uint32_t>(TovixAlgCoreFileTell(file)) != iSize || TovixAlgCoreFileSeek(file, 0, 0) != 0)
        result = -2;
    else if (iSize > 0 && TovixAlgCoreFileRead(pvBuffer, 1, iSize, file) != iSize)
        result = -2;
    TovixAlgCoreFileClose(file);
    return result;
}

int TovixAlgCoreWriteConfigBlob(const char* pcFileName, const void* pvData, uint32_t iSize)
{
    char path[TOVIX_CONFIG_TEXT_SIZE] = "";
    FILE* file = nullptr;
    if (pcFileName && TovixAlgCoreStringConcat(path, sizeof path, TovixAlgCoreGetConfigPath()) == 0 &&
        TovixAlgCoreStringConcat(path, sizeof path, pcFileName) == 0)
        file = TovixAlgCoreFileOpen(path, "wb");
    if (!file)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Configuration: Could not create %s%s!", TovixAlgCoreGetConfigPath(),
                             pcFileName ? pcFileName : "");
        return -1;
    }
    bool ok = iSize == 0 || (pvData && TovixAlgCoreFileWrite(pvData, 1, iSize, file) == iSize);
    // Buffered bytes reach the disk only at close; a failing close is a
    // failed write too.
    if (TovixAlgCoreFileClose(file) != 0)
        ok = false;
    if (!ok)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Configuration: Could not write %s!", path);
        return -2;
    }
    return 0;
}
