#ifndef TOVIX_CONNECTIONS_ANSWERMA_ANSWERMA_LINES_H
#define TOVIX_CONNECTIONS_ANSWERMA_ANSWERMA_LINES_H

// The answering machine's status lines.  A line is tested, ignoring case,
// for "READY", "RINGRING", "PICKEDUP" and "HUNGUP" in this order; the first
// word found decides, a line with none of them changes nothing.

struct tTovixAlgCoreSysevalComsys;

typedef enum tTovixConnectionsAnswermaStatus
{
    TOVIX_ANSWERMA_STATUS_NONE = 0,
    TOVIX_ANSWERMA_STATUS_READY,
    TOVIX_ANSWERMA_STATUS_RINGRING,
    TOVIX_ANSWERMA_STATUS_PICKEDUP,
    TOVIX_ANSWERMA_STATUS_HUNGUP
} tTovixConnectionsAnswermaStatus;

// The device flags as the last status line reported them.
typedef struct tTovixConnectionsAnswermaFlags
{
    unsigned char bRinging;
    unsigned char bPickedUp;
    unsigned char bHungUp;
} tTovixConnectionsAnswermaFlags;

// The status of iLen bytes of pcLine (any bytes; a null pointer or a
// negative length is a line without a word).
tTovixConnectionsAnswermaStatus TovixConnectionsAnswermaParseLine(const char* pcLine, int iLen);

// Applies a status: sets the three flags and the evaluation record's
// ringing flag (psComsys may be null).  The record's call state and its
// request-pending flag are left alone.  NONE changes nothing.
void TovixConnectionsAnswermaApplyStatus(tTovixConnectionsAnswermaStatus eStatus,
                                         tTovixConnectionsAnswermaFlags* psFlags,
                                         struct tTovixAlgCoreSysevalComsys* psComsys);

#endif
