/*
 * Fires configured parameter changes when a frame counter reaches their frame. Init reads numbered
 * events from the configuration into a linked list, and Process walks that list with psEventNext,
 * writing each enabled event's value through the signal abstraction layer. The parameter table
 * reaches the event records through accessor functions that search the list by index, and the
 * record being read counts as its last element. This lets the reading code use the same table
 * entries for records that are not yet listed. Free releases the list before the module.
 */
#include "core/common/timer.h"

#include <climits>
#include <cstring>

#include "core/runtime/helpers.h"
#include "core/runtime/maths.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"

namespace
{

typedef tTovixAlgCoreCommonTimer tTimer;
typedef tTovixAlgCoreCommonTimerEvent tEvent;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tTimer, bActive, "Active"),
};

// The events' records: the listed events in list order, then the record
// init reads (numbered as the file numbers it).
int eventCount(const tTimer* ps)
{
    // The record being read adds one to the count, so its index is eventCount - 1. With three
    // listed events it is element 3 of 4.
    int n = ps->psEventReading != nullptr ? 1 : 0;
    for (const tEvent* e = ps->psEventFirst; e != nullptr; e = e->psNext)
        ++n;
    return n;
}

// Finds the record for element i by walking the list, and returns the number that goes into its
// key. Indices past the list lead to the record being read, or to null if there is none or i is
// larger still.
tEvent* eventAt(const void* pvOwner, int i, int* piNumber)
{
    // List position and file number can differ while reading. If event 1 was dropped, the list
    // holds only event 0 and the record for event 2 is element 1, but its key number must be 2.
    // That is why iEventReadingNumber is kept separately.
    const tTimer* ps = static_cast<const tTimer*>(pvOwner);
    int n = 0;
    for (tEvent* e = ps->psEventFirst; e != nullptr; e = e->psNext, ++n)
        if (n == i)
        {
            *piNumber = n;
            return e;
        }
    *piNumber = ps->iEventReadingNumber;
    return n == i ? ps->psEventReading : nullptr;
}

// The new value's entries, one per data type: an event's value has the key
// of the entry of its type only.
const T_INT kValueTypes[] = {TOVIX_SAL_TYPE_CHAR, TOVIX_SAL_TYPE_INT, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_TYPE_BOOL,
                             TOVIX_SAL_TYPE_COMPLEX};

// Gives the record only when its data type matches, so that a table entry never exposes a union
// member of another type. iType is a position in kValueTypes, not a data type value.
template <int iType>
tEvent* eventOfType(const void* pvOwner, int i)
{
    int n = 0;
    tEvent* e = eventAt(pvOwner, i, &n);
    return e != nullptr && e->iDataType == kValueTypes[iType] ? e : nullptr;
}

// Supplies the number for the "%d" in the key and tells whether the element has this key at all: 0
// for yes, -1 for no. An iType of -1 stands for the keys that events of every type have.
template <int iType>
int eventKey(const void* pvOwner, int i, int, const char**, int* piIndices)
{
    tEvent* e = eventAt(pvOwner, i, &piIndices[0]);
    return e != nullptr && (iType < 0 || e->iDataType == kValueTypes[iType]) ? 0 : -1;
}

// Expands to an accessor that returns the address of a member in record i, or null when there is
// no such record.
#define TIMER_EVENT_MEMBER(member)                                         \
    [](const void* pvOwner, int i, int) -> void* {                          \
        int n = 0;                                                          \
        tEvent* e = eventAt(pvOwner, i, &n);                                \
        return e != nullptr ? static_cast<void*>(&e->member) : nullptr;     \
    }
// Same for the members of the value union, but null as well when the event has another data type.
// The first argument must be the position in kValueTypes that belongs to the member.
#define TIMER_VALUE_MEMBER(iType, member)                                  \
    [](const void* pvOwner, int i, int) -> void* {                          \
        tEvent* e = eventOfType<iType>(pvOwner, i);                         \
        return e != nullptr ? static_cast<void*>(&e->uValue.member) : nullptr; \
    }

// Data type and scale by name (the layer's parse and name functions); a
// name the layer does not know is kept as -1 for the reader's own message.
template <int (*pfParseName)(const char*, int*)>
int parseName(void* pvField, const char* pcText)
{
    int i = -1;
    if (pfParseName(pcText, &i) != 0)
        i = -1;
    *static_cast<T_INT*>(pvField) = i;
    // Success is returned even for an unknown name, so that readEvents can tell a wrong name (key
    // read, value negative) from a missing key.
    return 0;
}

template <const char* (*pfName)(int)>
void formatName(const void* pvField, char* pcText, int iSize)
{
    TovixAlgCoreStringCopy(pfName(*static_cast<const T_INT*>(pvField)), pcText, iSize);
}

// A character value is the value's first character.
int parseChar(void* pvField, const char* pcText)
{
    *static_cast<char*>(pvField) = pcText[0];
    return 0;
}

void formatChar(const void* pvField, char* pcText, int iSize)
{
    TovixAlgCoreFormatString(pcText, iSize, "%c", *static_cast<const char*>(pvField));
}

// The five value entries share this one key pattern. There is no clash, because eventKey grants
// the key only to the entry matching the event's data type.
const char* const kNewValue = "%dNewValue";
const char* const kNewValueWritten = "%d NewValue";

// The order matters: readEvents addresses the first five entries by position (0 active, 1 time, 2
// scale, 3 path, 4 data type), and the value entries after them must follow the order of
// kValueTypes.
const tTovixAlgCoreParam kEvents[] = {
    TOVIX_PARAM_ITEMS_AT(tTimer, T_BOOL, "%dActive", eventCount(ps), TIMER_EVENT_MEMBER(bActive))
        .keyParts(eventKey<-1>)
        .written("%d Active"),
    TOVIX_PARAM_ITEMS_AT(tTimer, T_FLOAT, "%dTimeInSeconds", eventCount(ps), TIMER_EVENT_MEMBER(fTimeInSeconds))
        .keyParts(eventKey<-1>)
        .unit("s")
        .written("%d TimeInSeconds"),
    TOVIX_PARAM_ITEMS_AT(tTimer, T_INT, "%dScale", eventCount(ps), TIMER_EVENT_MEMBER(iScale))
        .custom(parseName<TovixAlgCoreSalParseScale>, formatName<TovixAlgCoreSalGetScaleName>)
        .bare()
        .keyParts(eventKey<-1>)
        .written("%d Scale"),
    TOVIX_PARAM_ITEMS_AT(tTimer, char[TOVIX_CONFIG_TEXT_SIZE], "%dValueToBeChanged", eventCount(ps),
                         TIMER_EVENT_MEMBER(pcValueGiven))
        .bare()
        .keyParts(eventKey<-1>)
        .written("%d ValueToBeChanged"),
    TOVIX_PARAM_ITEMS_AT(tTimer, T_INT, "%dDataType", eventCount(ps), TIMER_EVENT_MEMBER(iDataType))
        .custom(parseName<TovixAlgCoreSalParseDataType>, formatName<TovixAlgCoreSalGetDataTypeShortName>)
        .bare()
        .keyParts(eventKey<-1>)
        .written("%d DataType"),
    TOVIX_PARAM_ITEMS_AT(tTimer, char[1], kNewValue, eventCount(ps), TIMER_VALUE_MEMBER(0, cChar))
        .custom(parseChar, formatChar)
        .bare()
        .keyParts(eventKey<0>)
        .written(kNewValueWritten),
    TOVIX_PARAM_ITEMS_AT(tTimer, T_INT, kNewValue, eventCount(ps), TIMER_VALUE_MEMBER(1, iInt))
        .keyParts(eventKey<1>)
        .written(kNewValueWritten),
    TOVIX_PARAM_ITEMS_AT(tTimer, T_FLOAT, kNewValue, eventCount(ps), TIMER_VALUE_MEMBER(2, fFloat))
        .keyParts(eventKey<2>)
        .written(kNewValueWritten),
    TOVIX_PARAM_ITEMS_AT(tTimer, T_BOOL, kNewValue, eventCount(ps), TIMER_VALUE_MEMBER(3, bBool))
        .keyParts(eventKey<3>)
        .written(kNewValueWritten),
    TOVIX_PARAM_ITEMS_AT(tTimer, tTovixAlgCoreComplex, kNewValue, eventCount(ps), TIMER_VALUE_MEMBER(4, cComplex))
        .keyParts(eventKey<4>)
        .written(kNewValueWritten),
};
#undef TIMER_EVENT_MEMBER
#undef TIMER_VALUE_MEMBER
// Number of entries in kEvents ahead of the value entries; it must change when a common entry is
// added or removed. Float is position 2 in kValueTypes, so its entry is 5 + 2 = 7.
const int kFirstNewValue = 5;
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Timer settings", kSettings);
const tTovixAlgCoreParamTable kEventsTable = TOVIX_PARAM_TABLE("Timer events", kEvents);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kEventsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tTimer, "Timer", "Timer", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                                                        nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

void freeEvent(tTimer* ps, tEvent** ppsEvent)
{
    TovixAlgCoreMemmanFree0D(ppsEvent, static_cast<int>(sizeof(tEvent)), ps->psMemManagement);
}

// True when psMem is psAncestor or lies below it.
bool isWithin(const tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreMemManagement* psAncestor)
{
    // Climbs from psMem towards the root. A null psMem, as for a path that resolves to nothing,
    // gives false.
    for (; psMem != nullptr; psMem = TovixAlgCoreMemmanGetParent(psMem))
        if (psMem == psAncestor)
            return true;
    return false;
}

// Reads the events in number order until the first one that misses a key
// that ends the list.  0, or 1 when an event record cannot be allocated.
int readEvents(tTimer* ps, const tTovixAlgCoreConfig* psConfig, const char* pcPrefix)
{
    char pcParentPath[TOVIX_TEXT_SIZE];
    pcParentPath[0] = '\0';
    TovixAlgCoreMemmanGetModulePath(TovixAlgCoreMemmanGetParent(ps->psMemManagement), pcParentPath,
                                    sizeof(pcParentPath));
    tEvent* psLast = nullptr;
    tEvent* psEvent = nullptr;  // record at hand (fresh, or left by a dropped event)
    // Key k of the record at hand, 0 when the file gives it.
    auto read = [&](int k) {
        // The record at hand always follows the listed ones, so the last index addresses it.
        // psEventReading must therefore be set before the first call.
        return TovixAlgCoreParamReadElement(&kEvents[k], ps, pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate,
                                            eventCount(ps) - 1, 0);
    };
    for (int n = 0;; ++n)
    {
        // A record left over from a dropped event is reused; a new one is allocated only after the
        // previous one went into the list.
        if (psEvent == nullptr &&
            TovixAlgCoreMemmanAlloc0D(&psEvent, static_cast<int>(sizeof(tEvent)), "psEvent", ps->psMemManagement) != 0)
        {
            // Events listed so far stay in the list, and the caller releases them by freeing the
            // timer.
            ps->psEventReading = nullptr;
            return 1;
        }
        // A reused record still holds the dropped event's data. Clearing also sets psNext to null,
        // which ends the list once the record is appended.
        std::memset(psEvent, 0, sizeof(tEvent));
        ps->psEventReading = psEvent;
        ps->iEventReadingNumber = n;

        // A missing "Active" key is the regular end of the list, so there is no warning. Events
        // numbered after a gap are not read.
        if (read(0) != 0)
            break;

        if (read(1) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Timer: Event %d misses specification of value 'TimeInSeconds'.",
                                 n);
            break;
        }
        psEvent->iFrame =
            TovixAlgCoreCommonTimerSecondsToFrame(psEvent->fTimeInSeconds, ps->iFrameshift, ps->fSampleRate);
        // Set before the read because the key is optional: if it is absent, linear remains.
        psEvent->iScale = TOVIX_SAL_SCALE_LINEAR;

        // Only a scale that was given but not recognised gets here. The event is kept with the
        // linear scale, whereas an unknown data type further down ends the list.
        if (read(2) == 0 && psEvent->iScale < 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Timer: Event %d, wrong specification of value 'Scale'.", n);
            psEvent->iScale = TOVIX_SAL_SCALE_LINEAR;
        }

        if (read(3) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Timer: Event %d misses specification of value 'ValueToBeChanged'.", n);
            break;
        }
        // A cut path would name another value: such an event is left out.
        const char* pcText = psEvent->pcValueGiven;
        // The extra 1 is the dot between the two parts. A parent path of 8 characters and a given
        // text of 5 make 14, which must stay below TOVIX_TEXT_SIZE to leave room for the
        // terminator.
        const int iPathLength = static_cast<int>(std::strlen(pcParentPath) + 1 + std::strlen(pcText));
        const bool bPathFits = iPathLength < TOVIX_TEXT_SIZE;
        if (bPathFits)
            TovixAlgCoreFormatString(psEvent->pcValueToBeChanged, sizeof(psEvent->pcValueToBeChanged), "%s.%s",
                                     pcParentPath, pcText);

        // Read even when the path does not fit, so a missing or unknown type still ends the list
        // in that case.
        if (read(4) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Timer: Event %d misses specification of value 'DataType'.", n);
            break;
        }
        if (psEvent->iDataType < 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Timer: Event %d specifies unknown data type.", n);
            break;
        }

        // The data type has to be known by now, since it selects the table entry and eventKey
        // compares against it. A type without an entry is handled like a missing value.
        const tTovixAlgCoreParam* psValue = TovixAlgCoreCommonTimerNewValueParam(psEvent->iDataType);
        if (psValue == nullptr || TovixAlgCoreParamReadElement(psValue, ps, pcPrefix, psConfig, ps->iFrameshift,
                                                               ps->fSampleRate, eventCount(ps) - 1, 0) != 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Timer: Event %d, missing or wrong specification of value 'NewValue'.", n);
            continue;  // the record is used for the next number
        }
        if (!bPathFits)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Timer: Event %d, path of 'ValueToBeChanged' longer than %d characters; event left "
                                 "out.",
                                 n, TOVIX_TEXT_SIZE - 1);
            continue;
        }
        // Appending at the tail keeps the file's order, which is also the order in which Process
        // fires the events.
        if (psLast == nullptr)
            ps->psEventFirst = psEvent;
        else
            psLast->psNext = psEvent;
        psLast = psEvent;
        // The list owns the record from here on; the null makes the next round allocate a new one.
        psEvent = nullptr;
        // The record is listed now, and leaving it here too would make eventCount count it twice.
        ps->psEventReading = nullptr;
    }
    ps->psEventReading = nullptr;
    // The record at hand when the loop ended was never listed, so freeing the timer would not
    // reach it.
    if (psEvent != nullptr)
        freeEvent(ps, &psEvent);
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonTimerGetType()
{
    return &kType;
}

const tTovixAlgCoreParam* TovixAlgCoreCommonTimerNewValueParam(T_INT iDataType)
{
    // A position in kValueTypes is also the offset from the first value entry, which is what ties
    // the two tables together.
    for (int t = 0; t < static_cast<int>(sizeof(kValueTypes) / sizeof(kValueTypes[0])); ++t)
        if (kValueTypes[t] == iDataType)
            return &kEvents[kFirstNewValue + t];
    return nullptr;
}

T_INT TovixAlgCoreCommonTimerSecondsToFrame(T_FLOAT fSeconds, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    // Avoids a division by zero; such events get frame 0.
    if (iFrameshift <= 0)
        return 0;
    // With 0.125 s, 48000 Hz and a frameshift of 256, the quotient is 23.4375 and the event gets
    // frame 23. A negative time gives zero or a negative frame, which the counter has already
    // reached on the first call.
    return TovixAlgCoreMathFloatToInt(fSeconds * fSampleRate / static_cast<T_FLOAT>(iFrameshift));
}

tTovixAlgCoreCommonTimer* TovixAlgCoreCommonTimerInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey,
                                                      const char* pcCaller, const char* pcKeyPrefix,
                                                      T_INT iFrameshift, T_FLOAT fSampleRate)
{
    tTimer* ps = TovixAlgCoreModuleCreate<tTimer>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                  pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameCounter = 0;
    ps->psEventFirst = nullptr;
    ps->psEventNext = nullptr;
    if (psConfig == nullptr)
    {
        // No configuration is not an error: the caller gets a usable timer with an empty list.
        ps->bActive = 0;
        return ps;
    }
    char pcPrefix[TOVIX_TEXT_SIZE];
    if (TovixAlgCoreModuleKeyPrefix(&kType, ps, pcModuleKey, pcKeyPrefix, pcPrefix, sizeof(pcPrefix)) != 0)
    {
        TovixAlgCoreCommonTimerFree(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate);
    if (readEvents(ps, psConfig, pcPrefix) != 0)
    {
        TovixAlgCoreCommonTimerFree(ps);
        return nullptr;
    }
    // Set only once the list is complete, so firing starts at the first event.
    ps->psEventNext = ps->psEventFirst;
    return ps;
}

void TovixAlgCoreCommonTimerProcess(tTovixAlgCoreCommonTimer* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tTovixAlgCoreMemManagement* psParent = TovixAlgCoreMemmanGetParent(ps->psMemManagement);
    // Only the head of the pending events is examined, so they fire in file order, not sorted by
    // time. With frames 100 and then 50, the second waits for the first and both fire in the call
    // where the counter is 100.
    while (ps->psEventNext != nullptr && ps->iFrameCounter >= ps->psEventNext->iFrame)
    {
        const tEvent* psEvent = ps->psEventNext;
        TovixAlgCoreMessageLimited(&ps->sEventLimiter, "Timer event to next event!", TOVIX_MESSAGE_INFO);
        // A disabled event is passed over when its frame comes, without writing, but it still
        // holds back the events behind it until then.
        if (psEvent->bActive)
        {
            // Stays in place when the path is refused, so that case is reported like a failed set.
            int iResult = TOVIX_SAL_ERR_NOT_FOUND;
            // The path starts with the parent's path, but keys need not be
            // unique among siblings: the module it resolves to must lie
            // below the parent.
            if (isWithin(TovixAlgCoreMemmanFindByPath(ps->psMemManagement, psEvent->pcValueToBeChanged, true),
                         psParent))
                iResult = TovixAlgCoreSalSetValueByPath(ps->psMemManagement, psEvent->pcValueToBeChanged,
                                                        &psEvent->uValue, psEvent->iScale, psEvent->iDataType);
            if (iResult != TOVIX_SAL_OK)
            {
                // The error text follows only if the limiter let the first message through, so
                // both are limited together.
                if (TovixAlgCoreMessageLimited(&ps->sFailureLimiter, "Timer: Event-defined set failed!",
                                               TOVIX_MESSAGE_WARNING) != 0)
                    TovixAlgCoreMessage(TovixAlgCoreSalGetErrorText(iResult), TOVIX_MESSAGE_WARNING);
            }
            else
            {
                TovixAlgCoreNotifyGuiModule(psParent);
            }
        }
        // Advances after a failure too: an event gets one attempt and is not repeated.
        ps->psEventNext = psEvent->psNext;
    }
    // Counting after the loop lets an event at frame 0 fire on the first call. The counter stops
    // at INT_MAX instead of overflowing.
    if (ps->iFrameCounter < INT_MAX)
        ps->iFrameCounter++;
}

int TovixAlgCoreCommonTimerReset(tTovixAlgCoreCommonTimer* ps)
{
    // psEventNext is not moved back, so events still pending are measured from the new zero. One
    // at frame 300 needs the counter to climb to 300 again, even if it stood at 250 before the
    // reset.
    ps->iFrameCounter = 0;
    return 0;
}

int TovixAlgCoreCommonTimerFree(tTovixAlgCoreCommonTimer* ps)
{
    if (ps == nullptr)
        return 0;
    tEvent* psEvent = ps->psEventFirst;
    while (psEvent != nullptr)
    {
        // The successor is fetched first, because the record cannot be read once it is freed.
        tEvent* psNext = psEvent->psNext;
        freeEvent(ps, &psEvent);
        psEvent = psNext;
    }
    // The table accessors walk this list, so it must not point to freed records while the module
    // is being destroyed.
    ps->psEventFirst = nullptr;
    ps->psEventNext = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
