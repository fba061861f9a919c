// INI files: the reader (line syntax, quoting, comments, includes, line ends)
// and every typed getter on every key it returned.  The input is split at
// the first "\n--\n": what comes before is "main.ini", what follows is
// "sub.ini", which main.ini may include (with its own includes, a cycle or
// a path of its own).  The number parser also meets the first line alone
// and is checked against strtod.

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void initialise()
{
    tovixfuzz::quietMessages();
    static char folder[TOVIX_CONFIG_TEXT_SIZE];
    std::snprintf(folder, sizeof folder, "%s", tovixfuzz::workFolder().c_str());
    TovixAlgCoreGetGlobals()->pcConfigPath = folder;
}

// A getter's result for a key that is present: read (0), or refused
// (TOVIX_CONFIG_REFUSED) with the out value untouched; never "absent".
template <typename T> void checkGot(int iResult, const T& out, const T& before)
{
    if (iResult == 0)
        return;
    if (iResult != TOVIX_CONFIG_REFUSED || std::memcmp(&out, &before, sizeof(T)) != 0)
        std::abort();
}

// Every getter on one key; none may report a present key as absent.
void readKey(const char* key, const tTovixAlgCoreConfig* list)
{
    char c = 0;
    char text[TOVIX_CONFIG_TEXT_SIZE];
    tTovixAlgCoreComplex z{0, 0};
    {
        T_BOOL b = 1;
        checkGot(TovixAlgCoreConfigGetBool("", key, &b, list), b, T_BOOL(1));
        T_INT i = 7;
        checkGot(TovixAlgCoreConfigGetInt("", key, &i, list), i, T_INT(7));
        T_FLOAT f = 3.5f;
        checkGot(TovixAlgCoreConfigGetFloat("", key, &f, list), f, 3.5f);
        double d = 2.5;
        checkGot(TovixAlgCoreConfigGetDouble("", key, &d, list), d, 2.5);
        f = 0.5f;
        checkGot(TovixAlgCoreConfigGetDbAsLinear("", key, &f, list), f, 0.5f);
        i = 9;
        checkGot(TovixAlgCoreConfigGetSamples("", key, &i, list, 64, 44100.0f), i, T_INT(9));
        f = 0.25f;
        checkGot(TovixAlgCoreConfigGetSmoothingConstant("", key, &f, list, 64, 44100.0f), f, 0.25f);
        f = 0.75f;
        checkGot(TovixAlgCoreConfigGetRateAsFactor("", key, &f, list, 64, 44100.0f), f, 0.75f);
    }
    if (TovixAlgCoreConfigGetChar("", key, &c, list) != 0 || TovixAlgCoreConfigGetString("", key, text, list) != 0)
        std::abort();
    T_FLOAT f = 0;
    if (std::strlen(text) >= TOVIX_CONFIG_TEXT_SIZE)
        std::abort();
    for (int type : {0, 1, 2, 3, 7, 4})
    {
        T_INT any[4] = {0, 0, 0, 0};
        TovixAlgCoreConfigGetTyped("", key, type, type == 3 ? static_cast<void*>(&z) : any, list);
    }
    // A key with a prefix split off, as modules ask for theirs.
    const size_t n = std::strlen(key);
    if (n > 1)
    {
        char prefix[TOVIX_CONFIG_TEXT_SIZE];
        std::memcpy(prefix, key, n / 2);
        prefix[n / 2] = '\0';
        const int iResult = TovixAlgCoreConfigGetFloat(prefix, key + n / 2, &f, list);
        if (iResult != 0 && iResult != TOVIX_CONFIG_REFUSED)
            std::abort();
    }
}

// A text the parser takes whole must be the number strtod reads (with ','
// as the decimal point), bit for bit.
void checkNumber(const std::string& text)
{
    double value = 0.0;
    if (TovixAlgCoreParseFloat(text.c_str(), &value) != 0)
        return;
    if (text.find_first_of("0123456789") == std::string::npos && text.find_first_of("iI") == std::string::npos)
        return; // "", "-", "." read as 0 by design
    std::string c = text;
    for (char& ch : c)
        if (ch == ',')
            ch = '.';
    char* end = nullptr;
    const double expected = std::strtod(c.c_str(), &end);
    if (*end != '\0' || std::memcmp(&expected, &value, sizeof value) != 0)
        std::abort();
    int integer = 0;
    TovixAlgCoreParseInt(text.c_str(), &integer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialised = (initialise(), true);
    (void)initialised;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n--\n");
    const std::string main = input.substr(0, split);
    tovixfuzz::writeInput("main.ini", reinterpret_cast<const uint8_t*>(main.data()), main.size());
    if (split != std::string::npos)
    {
        const std::string sub = input.substr(split + 4);
        tovixfuzz::writeInput("sub.ini", reinterpret_cast<const uint8_t*>(sub.data()), sub.size());
    }
    else
    {
        tovixfuzz::removeFile("sub.ini");
    }

    const int openBefore = TovixAlgCoreConfigGetOpenCount();
    // The record of keys that nothing read, over one input at a time.
    TovixAlgCoreConfigTrackUnread();
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("main.ini");
    if (!list || std::strcmp(list->pcKey, "FileName") != 0)
        std::abort();
    for (const tTovixAlgCoreConfig* e = list; e; e = e->psNext)
    {
        if (strnlen(e->pcKey, TOVIX_CONFIG_TEXT_SIZE) >= TOVIX_CONFIG_TEXT_SIZE ||
            strnlen(e->pcValue, TOVIX_CONFIG_TEXT_SIZE) >= TOVIX_CONFIG_TEXT_SIZE)
            std::abort();
        // Keys with blanks are refused by the getters (with a message).
        if (!std::strchr(e->pcKey, ' '))
            readKey(e->pcKey, list);
    }
    TovixAlgCoreConfigFree(list);
    if (TovixAlgCoreConfigGetOpenCount() != openBefore)
        std::abort();
    TovixAlgCoreConfigReportUnread();
    TovixAlgCoreConfigResetUnread();

    // The first line as a C string, as the reader's callers hold texts.
    checkNumber(main.substr(0, main.find('\n')).c_str());
    return 0;
}
