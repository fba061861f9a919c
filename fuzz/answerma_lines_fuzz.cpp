// The answering machine's status lines: the input is cut at line feeds (as
// the serial module does, carriage returns removed, empty lines dropped)
// and every line goes through the line handler into one set of flags and
// one evaluation record, as from one device.
//
// Checked: the status is the one a plain upper-case search gives (first of
// READY, RINGRING, PICKEDUP, HUNGUP); at most one device flag is set; the
// record's ringing flag follows the device's; the record's call state and
// request flag are never touched.

#include "connections/answerma/answerma_lines.h"
#include "core/syseval/comsys.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

void answermaCheck(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

tTovixConnectionsAnswermaStatus answermaReference(std::string line)
{
    std::transform(line.begin(), line.end(), line.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    const char* const words[] = {"READY", "RINGRING", "PICKEDUP", "HUNGUP"};
    for (int k = 0; k < 4; k++)
        if (line.find(words[k]) != std::string::npos)
            return static_cast<tTovixConnectionsAnswermaStatus>(TOVIX_ANSWERMA_STATUS_READY + k);
    return TOVIX_ANSWERMA_STATUS_NONE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    tTovixAlgCoreSysevalComsys rec;
    std::memset(&rec, 0, sizeof rec);
    rec.iCallState = TOVIX_COMSYS_CALL_RUNNING;
    rec.bRequestPending = 1;
    tTovixConnectionsAnswermaFlags flags = {0, 0, 0};
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        const tTovixConnectionsAnswermaStatus e =
            TovixConnectionsAnswermaParseLine(line.data(), static_cast<int>(line.size()));
        answermaCheck(e == answermaReference(line));
        TovixConnectionsAnswermaApplyStatus(e, &flags, &rec);
        answermaCheck(flags.bRinging + flags.bPickedUp + flags.bHungUp <= 1);
        answermaCheck(rec.bRinging == flags.bRinging);
        answermaCheck(rec.iCallState == TOVIX_COMSYS_CALL_RUNNING && rec.bRequestPending == 1);
    }
    return 0;
}
