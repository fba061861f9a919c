#include "core/runtime/config.h"

#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <strings.h>
#include <sys/stat.h>

namespace {

// Lists returned by the loader and not yet freed (an including list counts once).
std::atomic<int> g_openLists{0};

// What the loads of each file held and what their readers asked for, kept
// while the program records it (TovixAlgCoreConfigTrackUnread), so that keys
// no reader asks for (most often misspelt ones) can be named.  A file read
// by several owners (each its own section) counts a key as asked when any
// load of it asked.
struct KeySeen
{
    int iLine;
    bool bAsked;
    bool bReported;
};
struct FileSeen
{
    std::string path;
    std::map<std::string, KeySeen> keys;
};
struct UnreadRecord
{
    std::mutex mutex;
    std::vector<FileSeen> files;
    bool bTracking = false;
    bool bReportOnFree = false;
};
UnreadRecord& unreadRecord()
{
    // Never destroyed: lists may be freed while the process ends.
    static UnreadRecord* psRecord = new UnreadRecord;
    return *psRecord;
}

// Index of a file in the record (-1 while nothing is recorded).
int fileIndex(const char* pcPath)
{
    UnreadRecord& r = unreadRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.bTracking)
        return -1;
    for (size_t i = 0; i < r.files.size(); ++i)
        if (r.files[i].path == pcPath)
            return static_cast<int>(i);
    r.files.push_back(FileSeen{pcPath, {}});
    return static_cast<int>(r.files.size() - 1);
}

// One warning naming the keys of a file that nothing asked for and that
// were not named before; called with the record locked, the text is given
// out by the caller.
std::string unreadText(FileSeen* psFile)
{
    std::vector<std::pair<int, std::string>> unread;
    for (auto& k : psFile->keys)
        if (!k.second.bAsked && !k.second.bReported)
        {
            k.second.bReported = true;
            unread.emplace_back(k.second.iLine, k.first);
        }
    if (unread.empty())
        return std::string();
    std::sort(unread.begin(), unread.end());
    std::string text = "Configuration: " + psFile->path + " holds keys that no setting reads (misspelt?): ";
    // The message holds about 1000 bytes: the rest is counted.
    size_t i = 0;
    for (; i < unread.size() && text.size() < 800; ++i)
    {
        if (i > 0)
            text += ", ";
        text += unread[i].second.substr(0, 80) + " (line " + std::to_string(unread[i].first) + ")";
    }
    if (i < unread.size())
        text += " and " + std::to_string(unread.size() - i) + " more";
    text += ".";
    return text;
}

// Records what a list held and asked for; with the reports of frees on,
// names the unread keys of its files.
void recordAsked(const tTovixAlgCoreConfig* psList)
{
    std::vector<std::string> texts;
    {
        UnreadRecord& r = unreadRecord();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.bTracking)
            return;
        std::vector<int> listed;
        for (const tTovixAlgCoreConfig* p = psList; p; p = p->psNext)
        {
            if (p->iFile < 0 || p->iFile >= static_cast<int>(r.files.size()) || p->iLine <= 0)
                continue;
            FileSeen& f = r.files[static_cast<size_t>(p->iFile)];
            auto it = f.keys.find(p->pcKey);
            if (it == f.keys.end())
                it = f.keys.emplace(p->pcKey, KeySeen{p->iLine, false, false}).first;
            if (__atomic_load_n(&p->bAsked, __ATOMIC_RELAXED))
                it->second.bAsked = true;
            if (std::find(listed.begin(), listed.end(), p->iFile) == listed.end())
                listed.push_back(p->iFile);
        }
        if (r.bReportOnFree)
            for (int i : listed)
            {
                std::string text = unreadText(&r.files[static_cast<size_t>(i)]);
                if (!text.empty())
                    texts.push_back(text);
            }
    }
    for (const std::string& text : texts)
        TovixAlgCoreMessage(text.c_str(), TOVIX_MESSAGE_WARNING);
}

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

tTovixAlgCoreConfig* newEntry(const char* pcKey, const char* pcValue, int iLine, int iFile)
{
    tTovixAlgCoreConfig* entry = static_cast<tTovixAlgCoreConfig*>(std::calloc(1, sizeof(tTovixAlgCoreConfig)));
    if (!entry)
        return nullptr;
    TovixAlgCoreStringCopy(pcKey, entry->pcKey, TOVIX_CONFIG_TEXT_SIZE);
    TovixAlgCoreStringCopy(pcValue, entry->pcValue, TOVIX_CONFIG_TEXT_SIZE);
    entry->iLine = iLine;
    entry->iFile = iFile;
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
    int iFile;            // index in the record of unread keys, or -1
    int iLine;            // line being read (1 = first)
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
    tTovixAlgCoreConfig* entry = newEntry(key, value, b->iLine, b->iFile);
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

    Builder b{nullptr, nullptr, pcFileName, false, fileIndex(path), 1};
    tTovixAlgCoreConfig* first = newEntry("FileName", pcFileName, 0, b.iFile);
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
            ++b.iLine;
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

// A value that is not what its getter reads as a whole ("44.1kHz", "two",
// "maybe", ""): refused with an error naming the key, the file and the
// text; the caller's value (its default) stays.
int refuse(const char* pcParser, const char* pcWhat, const char* pcPrefix, const char* pcKey, const char* pcValue,
           const char* pcKept, const tTovixAlgCoreConfig* psList)
{
    char pcSource[2 * TOVIX_CONFIG_TEXT_SIZE];
    describeSource(psList, pcSource, sizeof pcSource);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                         "%s: Could not parse %s! Key %s%s in %s: \"%s\" is refused, the value stays %s.", pcParser,
                         pcWhat, pcPrefix ? pcPrefix : "", pcKey ? pcKey : "", pcSource, pcValue, pcKept);
    return TOVIX_CONFIG_REFUSED;
}

int refuseNumber(const char* pcParser, const char* pcPrefix, const char* pcKey, const char* pcValue, double dKept,
                 const tTovixAlgCoreConfig* psList)
{
    char pcKept[64];
    TovixAlgCoreFormatString(pcKept, sizeof pcKept, "%g", dKept);
    return refuse(pcParser, "number", pcPrefix, pcKey, pcValue, pcKept, psList);
}

bool hasDigit(const char* pcText)
{
    return std::strpbrk(pcText, "0123456789") != nullptr;
}

// A text that is a number as a whole: digits (or "inf"), nothing after.
bool wholeFloat(const char* pcValue, double* pdValue)
{
    if (TovixAlgCoreParseFloat(pcValue, pdValue) != 0)
        return false;
    const char* p = pcValue + (pcValue[0] == '+' || pcValue[0] == '-' ? 1 : 0);
    return hasDigit(p) || ((p[0] == 'i' || p[0] == 'I') && p[1] != '\0');
}

// The float of a value, or false after the refusal was reported (with the
// value that stays).
bool floatOf(const char* pcPrefix, const char* pcKey, const char* pcValue, T_FLOAT fKept,
             const tTovixAlgCoreConfig* psList, T_FLOAT* pfValue)
{
    double value = 0.0;
    if (!wholeFloat(pcValue, &value))
    {
        refuseNumber("StringToFloat", pcPrefix, pcKey, pcValue, fKept, psList);
        return false;
    }
    *pfValue = static_cast<float>(value);
    return true;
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

// The number of a key whose conversion needs the timing (fKept: the value
// kept, in the file's unit).  -1 without the key or without a usable timing,
// TOVIX_CONFIG_REFUSED when the text is refused, else 0 with *pfValue read.
int timedFloat(const char* pcPrefix, const char* pcKey, const tTovixAlgCoreConfig* psList, T_INT iFrameShift,
               T_FLOAT fSampleRate, T_FLOAT fKept, T_FLOAT* pfValue)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value || !validTiming(pcPrefix, pcKey, iFrameShift, fSampleRate))
        return -1;
    *pfValue = 0.0f;
    return floatOf(pcPrefix, pcKey, value, fKept, psList, pfValue) ? 0 : TOVIX_CONFIG_REFUSED;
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
    recordAsked(psList);
    freeEntries(psList);
    --g_openLists;
    return 0;
}

void TovixAlgCoreConfigTrackUnread()
{
    UnreadRecord& r = unreadRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.bTracking = true;
}

void TovixAlgCoreConfigReportUnread()
{
    std::vector<std::string> texts;
    {
        UnreadRecord& r = unreadRecord();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.bTracking)
            return;
        r.bReportOnFree = true;
        for (FileSeen& f : r.files)
        {
            std::string text = unreadText(&f);
            if (!text.empty())
                texts.push_back(text);
        }
    }
    for (const std::string& text : texts)
        TovixAlgCoreMessage(text.c_str(), TOVIX_MESSAGE_WARNING);
}

void TovixAlgCoreConfigResetUnread()
{
    UnreadRecord& r = unreadRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.files.clear();
    r.bTracking = false;
    r.bReportOnFree = false;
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
    // The list is never written after loading but for the mark that its
    // key was asked for; the handle is handed out mutable only for the
    // caller's convenience.
    tTovixAlgCoreConfig* entry = const_cast<tTovixAlgCoreConfig*>(findExact(name, psList));
    if (entry)
        __atomic_store_n(&entry->bAsked, static_cast<unsigned char>(1), __ATOMIC_RELAXED);
    return entry;
}

namespace
{

bool isDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool keyMatches(const char* pcPattern, const char* pcKey)
{
    if (*pcPattern == '\0')
        return *pcKey == '\0';
    if (*pcPattern == ' ' || *pcPattern == '\t')
        return keyMatches(pcPattern + 1, pcKey);
    if (pcPattern[0] == '%' && pcPattern[1] == 'd')
    {
        const char* pc = pcKey + (*pcKey == '-' ? 1 : 0);
        while (isDecimal(*pc))
            if (keyMatches(pcPattern + 2, ++pc))
                return true;
        return false;
    }
    if (pcPattern[0] == '%' && pcPattern[1] == 's')
    {
        if (*pcKey == '\0')
            return false;
        for (const char* pc = pcKey + 1;; ++pc)
        {
            if (keyMatches(pcPattern + 2, pc))
                return true;
            if (*pc == '\0')
                return false;
        }
    }
    return *pcPattern == *pcKey && keyMatches(pcPattern + 1, pcKey + 1);
}

}  // namespace

void TovixAlgCoreConfigMarkPattern(const char* pcPattern, const tTovixAlgCoreConfig* psList)
{
    if (pcPattern == nullptr)
        return;
    for (const tTovixAlgCoreConfig* p = psList; p; p = p->psNext)
        if (p->iLine > 0 && !__atomic_load_n(&p->bAsked, __ATOMIC_RELAXED) && keyMatches(pcPattern, p->pcKey))
            __atomic_store_n(&const_cast<tTovixAlgCoreConfig*>(p)->bAsked, static_cast<unsigned char>(1),
                             __ATOMIC_RELAXED);
}

void TovixAlgCoreConfigMarkWrittenKeys(const char* pcFileName, const char* pcText)
{
    if (pcFileName == nullptr || pcFileName[0] == '\0' || pcText == nullptr)
        return;
    UnreadRecord& r = unreadRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.bTracking)
        return;
    const std::string name(pcFileName);
    std::vector<FileSeen*> files;
    for (FileSeen& f : r.files)
        if (f.path == name || (f.path.size() > name.size() && f.path.compare(f.path.size() - name.size(), name.size(),
                                                                            name) == 0 &&
                               (f.path[f.path.size() - name.size() - 1] == '/' ||
                                f.path[f.path.size() - name.size() - 1] == '\\')))
            files.push_back(&f);
    if (files.empty())
        return;
    for (const char* pcLine = pcText; *pcLine;)
    {
        const char* pcEnd = pcLine;
        while (*pcEnd && *pcEnd != '\n' && *pcEnd != '\r')
            ++pcEnd;
        std::string key;
        bool bEquals = false;
        for (const char* p = pcLine; p < pcEnd && *p != '%'; ++p)
        {
            if (*p == '=')
            {
                bEquals = true;
                break;
            }
            if (!isBlank(*p))
                key += *p;
        }
        if (bEquals && !key.empty())
            for (FileSeen* f : files)
            {
                auto it = f->keys.find(key);
                if (it != f->keys.end())
                    it->second.bAsked = true;
            }
        pcLine = *pcEnd ? pcEnd + 1 : pcEnd;
    }
}

int TovixAlgCoreConfigGetBool(const char* pcPrefix, const char* pcKey, T_BOOL* pbOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    if (TovixAlgCoreConfigParseBool(value, pbOut) != 0)
        return refuse("TovixAlgCoreConfigGetBool", "boolean (true, false, 1 or 0)", pcPrefix, pcKey, value,
                      *pbOut ? "true" : "false", psList);
    return 0;
}

int TovixAlgCoreConfigParseBool(const char* pcValue, T_BOOL* pbOut)
{
    if (!pcValue)
        return -1;
    // The words in any case, and their first letters alone.
    if (strcasecmp(pcValue, "true") == 0 || strcasecmp(pcValue, "false") == 0 || strcasecmp(pcValue, "t") == 0 ||
        strcasecmp(pcValue, "f") == 0)
    {
        *pbOut = (pcValue[0] == 't' || pcValue[0] == 'T') ? 1 : 0;
        return 0;
    }
    double d = 0.0;
    if (wholeFloat(pcValue, &d) && (d == 0.0 || d == 1.0))
    {
        *pbOut = d == 1.0 ? 1 : 0;
        return 0;
    }
    return -1;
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
    if (TovixAlgCoreParseInt(value, &parsed) != 0 || !hasDigit(value))
        return refuseNumber("TovixAlgCoreStringToInt", pcPrefix, pcKey, value, *piOut, psList);
    *piOut = parsed;
    return 0;
}

int TovixAlgCoreConfigGetFloat(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    return floatOf(pcPrefix, pcKey, value, *pfOut, psList, pfOut) ? 0 : TOVIX_CONFIG_REFUSED;
}

int TovixAlgCoreConfigGetDouble(const char* pcPrefix, const char* pcKey, double* pdOut, const tTovixAlgCoreConfig* psList)
{
    const char* value = findValue(pcPrefix, pcKey, psList);
    if (!value)
        return -1;
    // Parsed in double precision, so a double written with more digits than
    // a float holds comes back unchanged.
    double parsed = 0.0;
    if (!wholeFloat(value, &parsed))
        return refuseNumber("StringToFloat", pcPrefix, pcKey, value, *pdOut, psList);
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
    // The value that stays is named in dB, as the file writes it.
    T_FLOAT fDb = 0.0f;
    if (!floatOf(pcPrefix, pcKey, value, 20.0f * std::log10(*pfOut), psList, &fDb))
        return TOVIX_CONFIG_REFUSED;
    *pfOut = TovixAlgCoreMathPow10(fDb / 20.0f);
    return 0;
}

int TovixAlgCoreConfigGetSamples(const char* pcPrefix, const char* pcKey, T_INT* piOut, const tTovixAlgCoreConfig* psList,
                                 T_INT iFrameShift, T_FLOAT fSampleRate)
{
    // The kept value in seconds, for a refusal's report.
    const T_FLOAT fKept =
        fSampleRate > 0.0f ? static_cast<T_FLOAT>(*piOut) * static_cast<T_FLOAT>(iFrameShift) / fSampleRate : 0.0f;
    T_FLOAT seconds = 0.0f;
    const int iResult = timedFloat(pcPrefix, pcKey, psList, iFrameShift, fSampleRate, fKept, &seconds);
    if (iResult == 0)
        *piOut = TovixAlgCoreMathRound(seconds * fSampleRate / static_cast<T_FLOAT>(iFrameShift));
    return iResult;
}

int TovixAlgCoreConfigGetSmoothingConstant(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut,
                                           const tTovixAlgCoreConfig* psList, T_INT iFrameShift, T_FLOAT fSampleRate)
{
    T_FLOAT fRate = 0.0f;
    const int iResult = timedFloat(pcPrefix, pcKey, psList, iFrameShift, fSampleRate, *pfOut, &fRate);
    if (iResult == 0)
        *pfOut = TovixAlgCoreMathDbPerSecondToSmoothing(fRate, fSampleRate, iFrameShift);
    return iResult;
}

int TovixAlgCoreConfigGetRateAsFactor(const char* pcPrefix, const char* pcKey, T_FLOAT* pfOut,
                                      const tTovixAlgCoreConfig* psList, T_INT iFrameShift, T_FLOAT fSampleRate)
{
    T_FLOAT fRate = 0.0f;
    const int iResult = timedFloat(pcPrefix, pcKey, psList, iFrameShift, fSampleRate, *pfOut, &fRate);
    if (iResult == 0)
        *pfOut = TovixAlgCoreMathDbPerSecondToFactor(fRate, fSampleRate, iFrameShift);
    return iResult;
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
        T_FLOAT fRe = 0.0f, fIm = 0.0f;
        const bool bRe = floatOf(pcPrefix, reKey, re, out->re, psList, &fRe);
        const bool bIm = floatOf(pcPrefix, imKey, im, out->im, psList, &fIm);
        if (!bRe || !bIm)
            return TOVIX_CONFIG_REFUSED;
        out->re = fRe;
        out->im = fIm;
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
