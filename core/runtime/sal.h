#ifndef TOVIX_CORE_RUNTIME_SAL_H
#define TOVIX_CORE_RUNTIME_SAL_H

// Signal abstraction layer: registry.
//
// A module (or the parameter object the application builds for it) registers
// its buffers and parameters in its memory context with name, description,
// type, dimensions and their meaning, sample rate, frame shift, the scale the
// values are stored in and their domain.  The plotter, the recording module,
// the GUI and the access by dotted path (sal_access.h) find them there
// without the module knowing its users.
//
// Ownership: the entry (with its copies of name, description, sizes and axis
// kinds, all in one heap block) belongs to the memory context; its size is
// booked as overhead bytes of that context.  The registered buffer stays the
// module's: it must live as long as the context.  Entries are freed only by
// the context's teardown.
//
// Threading: no locks.  Entries are added while the system initialises and
// removed while it shuts down; during processing only the recording bits of
// the state byte change (written by the GUI thread, read by the processing
// thread).

#include "core/runtime/types.h"

struct tTovixAlgCoreMemManagement;  // memory context, memman.h

enum TovixAlgCoreSalKind : int
{
    TOVIX_SAL_KIND_SIGNAL = 0,    // buffer processed per frame
    TOVIX_SAL_KIND_PARAMETER = 1  // settable value (switch, gain ...)
};

enum TovixAlgCoreSalDataType : int
{
    TOVIX_SAL_TYPE_CHAR = 0,
    TOVIX_SAL_TYPE_INT = 1,       // T_INT
    TOVIX_SAL_TYPE_FLOAT = 2,     // T_FLOAT
    TOVIX_SAL_TYPE_COMPLEX = 3,   // tTovixAlgCoreComplex, real part first
    TOVIX_SAL_TYPE_DOUBLE = 4,
    TOVIX_SAL_TYPE_SHORT = 5,
    TOVIX_SAL_TYPE_UNSIGNED = 6,  // unsigned int
    TOVIX_SAL_TYPE_BOOL = 7       // T_BOOL, one byte
};

// Scale in which the values of an entry are stored, or in which a caller
// holds a value.  Code 4 has no name and is converted like linear.
enum TovixAlgCoreSalScale : int
{
    TOVIX_SAL_SCALE_LINEAR = 0,    // amplitude factor
    TOVIX_SAL_SCALE_POWER = 1,     // squared amplitude
    TOVIX_SAL_SCALE_DB = 2,        // 20 log10 of the amplitude
    TOVIX_SAL_SCALE_DBPS = 3,      // dB per second of a per-frame factor
    TOVIX_SAL_SCALE_LINEAR_4 = 4   // unnamed, linear
};

// Codes 4 and 5 are read by the plotter only and have no display name.
enum TovixAlgCoreSalDomain : int
{
    TOVIX_SAL_DOMAIN_TIME = 0,
    TOVIX_SAL_DOMAIN_FREQUENCY = 1,
    TOVIX_SAL_DOMAIN_SUBBAND = 2,
    TOVIX_SAL_DOMAIN_ANGULAR = 3,
    TOVIX_SAL_DOMAIN_CIRCULAR = 4,  // track records shown as points on a circle
    TOVIX_SAL_DOMAIN_COLOR = 5      // matrices shown as a colour map
};

// Meaning of one dimension.  Codes 13 to 15 are read by the plotter and
// have no display name.
enum TovixAlgCoreSalAxis : int
{
    TOVIX_SAL_AXIS_LAG = 0,
    TOVIX_SAL_AXIS_SAMPLE = 1,
    TOVIX_SAL_AXIS_SUBBAND = 2,
    TOVIX_SAL_AXIS_FRAME = 3,
    TOVIX_SAL_AXIS_CHANNEL = 4,
    TOVIX_SAL_AXIS_CHANNEL_IN = 5,
    TOVIX_SAL_AXIS_CHANNEL_OUT = 6,
    TOVIX_SAL_AXIS_MICROPHONE = 7,
    TOVIX_SAL_AXIS_LOUDSPEAKER = 8,
    TOVIX_SAL_AXIS_ME_SENSOR = 9,
    TOVIX_SAL_AXIS_REFERENCE = 10,
    TOVIX_SAL_AXIS_SEAT = 11,
    TOVIX_SAL_AXIS_ROW = 12,
    TOVIX_SAL_AXIS_ANGLE = 13,  // angle axis of angular and colour-domain signals
    TOVIX_SAL_AXIS_POINT = 14,  // point axis of circular (track record) signals
    TOVIX_SAL_AXIS_NONE = 15    // no meaning; also the plotter's answer for a dimension that does not exist
};

// One dimension of a registered array: its meaning and its number of
// elements.  The axis comes first and is typed, so a pair written the wrong
// way round ({4, TOVIX_SAL_AXIS_CHANNEL}) does not compile.
typedef struct tTovixAlgCoreSalDim
{
    TovixAlgCoreSalAxis eAxis;
    int iSize;
} tTovixAlgCoreSalDim;

// Bits of the state byte.
enum
{
    TOVIX_SAL_STATE_RECORD = 0x01,   // selected for a binary data file
    TOVIX_SAL_STATE_HAS_MIN = 0x04,  // lower limit valid
    TOVIX_SAL_STATE_HAS_MAX = 0x08,  // upper limit valid
    TOVIX_SAL_STATE_WAV = 0x10       // selected for WAV recording
};

// Bits of the access byte (0x7F at registration).
enum
{
    TOVIX_SAL_ACCESS_READ = 0x01,
    TOVIX_SAL_ACCESS_WRITE = 0x10,
    TOVIX_SAL_ACCESS_RECORD = 0x20,
    TOVIX_SAL_ACCESS_ALL = 0x7F
};

// One registered buffer or parameter.
typedef struct tTovixAlgCoreSalEntry
{
    void* pvData;            // scalar, or N-D array whose pointer tables are followed
    char* pcName;            // Hungarian variable name, "ppcMicInSpec" (copy)
    char* pcDescription;     // display text, "Input microphone spectra" (copy)
    int iNumDims;            // 0 for a scalar
    int* piDims;             // one size per dimension (copy), null for a scalar
    int* piAxes;             // one TovixAlgCoreSalAxis per dimension (copy), null for a scalar
    T_FLOAT fSampleRate;     // Hz, of the module
    int iFrameShift;         // samples per frame, of the module
    int iElementSize;        // bytes per element, from the data type
    int iKind;               // TovixAlgCoreSalKind
    int iDataType;           // TovixAlgCoreSalDataType
    int iScale;              // TovixAlgCoreSalScale of the stored values
    int iDomain;             // TovixAlgCoreSalDomain
    unsigned char cState;    // TOVIX_SAL_STATE_* bits
    unsigned char cAccess;   // TOVIX_SAL_ACCESS_* bits
    T_FLOAT fMinValue;       // in the entry's scale; valid with TOVIX_SAL_STATE_HAS_MIN
    T_FLOAT fMaxValue;       // in the entry's scale; valid with TOVIX_SAL_STATE_HAS_MAX
    struct tTovixAlgCoreSalEntry* psNext;  // next entry of the same context
} tTovixAlgCoreSalEntry;

// ---------------------------------------------------------- registration

// Registers pvData in psMem with iNumDims dimensions described by psDims
// (outermost first; null for a scalar).  A dimension of size 0 registers
// nothing and returns 0.  -1 with a level-3 message when an allocation fails,
// or when the data pointer is null, the number of dimensions or a size is
// negative, or dimensions are announced without psDims.  Without a context,
// or while memory management is off, nothing is created (there would be no
// list to find it in, nor a teardown to free it); result 0.
int TovixAlgCoreSalAddSignal(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                             const char* pcDescription, T_FLOAT fSampleRate, int iFrameShift,
                             TovixAlgCoreSalKind eKind, TovixAlgCoreSalDataType eDataType,
                             TovixAlgCoreSalScale eScale, TovixAlgCoreSalDomain eDomain, int iNumDims,
                             const tTovixAlgCoreSalDim* psDims);
// The same with the number of dimensions taken from the array, for a fixed
// list: ..., TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, 4}, {TOVIX_SAL_AXIS_SAMPLE, 64}}).
template <int N>
inline int TovixAlgCoreSalAddSignal(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                                    const char* pcDescription, T_FLOAT fSampleRate, int iFrameShift,
                                    TovixAlgCoreSalKind eKind, TovixAlgCoreSalDataType eDataType,
                                    TovixAlgCoreSalScale eScale, TovixAlgCoreSalDomain eDomain,
                                    const tTovixAlgCoreSalDim (&asDims)[N])
{
    return TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcDescription, fSampleRate, iFrameShift, eKind, eDataType,
                                    eScale, eDomain, N, asDims);
}

// One row of a table of buffers a module registers together (all with the
// module's rate, frame shift, scale and domain).
typedef struct tTovixAlgCoreSalRow
{
    void* pvData;
    const char* pcName;
    const char* pcDescription;
    TovixAlgCoreSalKind eKind;
    TovixAlgCoreSalDataType eType;
    int iNumDims = 0;  // a row of a list whose rows share one set of axes leaves
    const tTovixAlgCoreSalDim* psDims = nullptr;  // these out
} tTovixAlgCoreSalRow;
// Registers one row as TovixAlgCoreSalAddSignal does.
inline int TovixAlgCoreSalAddRow(const tTovixAlgCoreSalRow* psRow, tTovixAlgCoreMemManagement* psMem,
                                 T_FLOAT fSampleRate, int iFrameShift, TovixAlgCoreSalScale eScale,
                                 TovixAlgCoreSalDomain eDomain)
{
    return TovixAlgCoreSalAddSignal(psRow->pvData, psMem, psRow->pcName, psRow->pcDescription, fSampleRate,
                                    iFrameShift, psRow->eKind, psRow->eType, eScale, eDomain, psRow->iNumDims,
                                    psRow->psDims);
}

// Unlinks one entry from its context's list and frees it: 0, or -1 when it is
// not in the list (nothing freed).  The context's teardown calls it until the
// list is empty.
int TovixAlgCoreSalFreeEntries(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreSalEntry* psEntry);

// Makes the entry the head of the context's list and returns the previous
// head (null and no change while memory management is off, for a null
// context or a null entry).
tTovixAlgCoreSalEntry* TovixAlgCoreSalLinkEntry(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreSalEntry* psEntry);

// Head of the context's list (newest first); null while memory management is
// off or for null.
tTovixAlgCoreSalEntry* TovixAlgCoreSalGetFirstEntry(const tTovixAlgCoreMemManagement* psMem);

// ---------------------------------------------------------------- lookup

// First entry whose name equals pcName up to its end or a '[' ("pfGain[3]"
// finds "pfGain", "pfGa" does not); null when none.
tTovixAlgCoreSalEntry* TovixAlgCoreSalFindInContext(const tTovixAlgCoreMemManagement* psMem, const char* pcName);
// Entry registered with exactly this data pointer, or null.
tTovixAlgCoreSalEntry* TovixAlgCoreSalFindSignalByData(const tTovixAlgCoreMemManagement* psMem, const void* pvData);

// ------------------------------------------------------------- accessors
// Each accepts null and then returns the value named in brackets.

void* TovixAlgCoreSalGetData(const tTovixAlgCoreSalEntry* psEntry);                 // null
const char* TovixAlgCoreSalGetName(const tTovixAlgCoreSalEntry* psEntry);           // null
tTovixAlgCoreSalEntry* TovixAlgCoreSalGetNext(const tTovixAlgCoreSalEntry* psEntry); // null
int TovixAlgCoreSalGetNumDimensions(const tTovixAlgCoreSalEntry* psEntry);          // -1
int TovixAlgCoreSalGetDimensionSize(const tTovixAlgCoreSalEntry* psEntry, int i);   // -1, also for i out of range
int TovixAlgCoreSalGetDataType(const tTovixAlgCoreSalEntry* psEntry);               // 0
int TovixAlgCoreSalGetScale(const tTovixAlgCoreSalEntry* psEntry);                  // 0
T_FLOAT TovixAlgCoreSalGetSampleRate(const tTovixAlgCoreSalEntry* psEntry);         // 0
int TovixAlgCoreSalGetFrameShift(const tTovixAlgCoreSalEntry* psEntry);             // 0
T_FLOAT TovixAlgCoreSalGetMinValue(const tTovixAlgCoreSalEntry* psEntry);           // 0
T_FLOAT TovixAlgCoreSalGetMaxValue(const tTovixAlgCoreSalEntry* psEntry);           // 0
bool TovixAlgCoreSalHasMinValue(const tTovixAlgCoreSalEntry* psEntry);              // false
bool TovixAlgCoreSalHasMaxValue(const tTovixAlgCoreSalEntry* psEntry);              // false
// True when the access byte shares a bit with the mask (false for null).
bool TovixAlgCoreSalHasAccess(const tTovixAlgCoreSalEntry* psEntry, int iMask);
// Bytes per element of a data type; 0 for unknown codes.
int TovixAlgCoreSalGetElementSize(int iDataType);

// ------------------------------------------------------ names and parsing
// Every name function returns "?" for a code outside its table.

const char* TovixAlgCoreSalGetKindName(int iKind);
const char* TovixAlgCoreSalGetDataTypeName(int iDataType);
const char* TovixAlgCoreSalGetDataTypeShortName(int iDataType);
const char* TovixAlgCoreSalGetDomainName(int iDomain);
const char* TovixAlgCoreSalGetAxisName(int iAxis);
const char* TovixAlgCoreSalGetAxisShortName(int iAxis);
const char* TovixAlgCoreSalGetScaleName(int iScale);
// 0 and the code for an exact match of "scale_linear", "scale_power",
// "scale_db" or "scale_dbps"; else -1 with *piScale untouched.
int TovixAlgCoreSalParseScale(const char* pcText, int* piScale);
// 0 and the code by the first letters ('b' bool, "co" complex, "ch" char,
// 'f' float, 'i' int); else -1 with *piDataType untouched.
int TovixAlgCoreSalParseDataType(const char* pcText, int* piDataType);

// ------------------------------------------------------ recording choice

bool TovixAlgCoreSalIsSelectedForRecording(const tTovixAlgCoreSalEntry* psEntry);
bool TovixAlgCoreSalIsSelectedForWav(const tTovixAlgCoreSalEntry* psEntry);
// Sets the state bit to bFlag (0 or 1): 0, or -1 for null or an entry that
// is not recordable.
int TovixAlgCoreSalSelectForRecording(tTovixAlgCoreSalEntry* psEntry, int bFlag);
int TovixAlgCoreSalSelectForWav(tTovixAlgCoreSalEntry* psEntry, int bFlag);

#endif
