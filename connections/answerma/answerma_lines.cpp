/*
 * Turns one line of text into a status and a status into flags. Parsing is a plain substring
 * search without state, so a word also counts inside a longer one: "ALREADY" gives READY. Applying
 * is separate, so that flags and record are written in one place.
 */
#include "connections/answerma/answerma_lines.h"

#include "core/runtime/shared_field.h"
#include "core/syseval/comsys.h"

namespace {

// Only ASCII letters change, whatever the locale; other bytes pass through as they are.
char answermaUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the upper-case word occurs in the line, ignoring case.
bool answermaContains(const char* pcLine, int iLen, const char* pcWord, int iWordLen)
{
    // The bound keeps pcLine[i + k] inside the line: with 7 bytes and "READY", i runs from 0 to 2,
    // and a line shorter than the word is not searched.
    for (int i = 0; i + iWordLen <= iLen; i++)
    {
        int k = 0;
        while (k < iWordLen && answermaUpper(pcLine[i + k]) == pcWord[k])
            k++;
        if (k == iWordLen)
            return true;
    }
    return false;
}

struct tAnswermaWord
{
    const char* pcWord;
    int iLen;
    tTovixConnectionsAnswermaStatus eStatus;
};

// The order decides when a line holds several words: "HUNGUP READY" gives READY.
const tAnswermaWord kAnswermaWords[] = {
    {"READY", 5, TOVIX_ANSWERMA_STATUS_READY},
    {"RINGRING", 8, TOVIX_ANSWERMA_STATUS_RINGRING},
    {"PICKEDUP", 8, TOVIX_ANSWERMA_STATUS_PICKEDUP},
    {"HUNGUP", 6, TOVIX_ANSWERMA_STATUS_HUNGUP},
};

}  // namespace

tTovixConnectionsAnswermaStatus TovixConnectionsAnswermaParseLine(const char* pcLine, int iLen)
{
    if (pcLine == nullptr || iLen <= 0)
        return TOVIX_ANSWERMA_STATUS_NONE;
    for (const tAnswermaWord& w : kAnswermaWords)
        if (answermaContains(pcLine, iLen, w.pcWord, w.iLen))
            return w.eStatus;
    return TOVIX_ANSWERMA_STATUS_NONE;
}

void TovixConnectionsAnswermaApplyStatus(tTovixConnectionsAnswermaStatus eStatus,
                                         tTovixConnectionsAnswermaFlags* psFlags,
                                         tTovixAlgCoreSysevalComsys* psComsys)
{
    if (eStatus == TOVIX_ANSWERMA_STATUS_NONE || psFlags == nullptr)
        return;
    // At most one flag ends up as 1; READY sets all three to 0.
    const unsigned char bRinging = eStatus == TOVIX_ANSWERMA_STATUS_RINGRING ? 1 : 0;
    TovixAlgCoreFieldStore(&psFlags->bRinging, bRinging);
    TovixAlgCoreFieldStore(&psFlags->bPickedUp, eStatus == TOVIX_ANSWERMA_STATUS_PICKEDUP ? 1 : 0);
    TovixAlgCoreFieldStore(&psFlags->bHungUp, eStatus == TOVIX_ANSWERMA_STATUS_HUNGUP ? 1 : 0);
    if (psComsys != nullptr)
        TovixAlgCoreFieldStore(&psComsys->bRinging, bRinging);
}
