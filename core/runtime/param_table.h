#ifndef TOVIX_CORE_RUNTIME_PARAM_TABLE_H
#define TOVIX_CORE_RUNTIME_PARAM_TABLE_H
// Parameters declared once.
//
// Every owner of configuration keys (a processing module, the core's main
// parameters, a settings object of the application) lists its keys in one
// table per parameter set: key, field, how the file writes the value (plain,
// dB, seconds, dB/s), default, allowed range and unit.  The same table
//  - reads the keys from a loaded INI list, checks the range and names the
//    value it keeps ("<file>: <key> = <value> is out of range (<min>..<max>),
//    using <value>."),
//  - gives the INI writers each value (their layout stays their own),
//  - registers the parameters with the signal abstraction layer where the
//    owner registers them,
//  - and drives one generic round-trip test, so that no field can be left out
//    of reading or writing unnoticed.
//
// Key patterns: "%p" marks where the owner's key prefix goes (at the front
// when the pattern has no "%p"), each "%d" takes the next index of an array
// entry (a matrix of tuples has three: row, tuple, place in the tuple).  "NumBiquads" with prefix "HighpassMic" is read as
// "HighpassMicNumBiquads"; "Active%p" as "ActiveHighpassMic";
// "Channel%dActive" as "HighpassMicChannel0Active" ... .
// An entry with a key-parts function may also hold names: each "%s" takes
// the next name it gives for the element, and its "%d" take the numbers it
// gives instead of the element's row and column ("bActive%s%d%s%d" read as
// "InputbActiveSoundcard0AudioIn1").
// Written spellings may pad the key inside: "%{n}" puts blanks up to n
// characters of the key written so far ("%p fGain %s %d%{32}%s %d%{44}").
// A number of a written spelling may take a width: "%2d" right-justifies it
// to two places ("Delay %2d" written "Delay  3", "Delay 12").
//
// Texts are kept in char arrays: a field or record member of its own, or
// blocks that a field of pointers reaches (TOVIX_PARAM_TEXTS and
// TOVIX_PARAM_TEXT_MATRIX); a value of the owner's own type (custom storage)
// may be a scalar, an item or a value of a matrix (TOVIX_PARAM_MATRIX_CUSTOM).
//
// Tables are static constant data built with the TOVIX_PARAM macros below;
// reading runs at init (never per frame) and allocates nothing.
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "core/runtime/sal.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreConfig;
struct tTovixAlgCoreMemManagement;

// How the field holds the value.
enum TovixAlgCoreParamStorage
{
    TOVIX_PARAM_STORE_TBOOL = 0,   // T_BOOL, written 1 or 0
    TOVIX_PARAM_STORE_BOOL = 1,    // bool
    TOVIX_PARAM_STORE_INT = 2,     // T_INT (also int)
    TOVIX_PARAM_STORE_FLOAT = 3,   // T_FLOAT
    TOVIX_PARAM_STORE_DOUBLE = 4,  // double
    TOVIX_PARAM_STORE_CHARS = 5,   // char[iTextSize], zero-terminated
    TOVIX_PARAM_STORE_COMPLEX = 6, // tTovixAlgCoreComplex, keys key + ".re" / ".im"
    TOVIX_PARAM_STORE_CUSTOM = 7   // owner's type, converted by pfParse / pfFormat
};

// How the file writes the value, when it differs from the field.
enum TovixAlgCoreParamKind
{
    TOVIX_PARAM_PLAIN = 0,      // as stored
    TOVIX_PARAM_DB = 1,         // float field holds a linear amplitude factor; the file dB
    TOVIX_PARAM_SECONDS = 2,    // int field holds frames; the file seconds
    TOVIX_PARAM_SMOOTHING = 3,  // float field holds a per-frame smoothing constant; the file dB/s
    TOVIX_PARAM_FACTOR = 4,     // float field holds a per-frame amplitude factor; the file dB/s
    TOVIX_PARAM_POWER_DB = 5    // float field holds a factor of the samples that the file gives as
                                // decibels of power: factor 10^(x/10), written 10 log10(factor)
};

// Arrangement of the field.
enum TovixAlgCoreParamShape
{
    TOVIX_PARAM_SCALAR = 0,  // one value, no index in the key
    TOVIX_PARAM_ARRAY = 1,   // T* field, pfRows elements, one "%d"
    TOVIX_PARAM_COLUMN = 2,  // T** field, column iColumn of pfRows rows, one "%d"
    TOVIX_PARAM_MATRIX = 3,  // T** field, pfRows rows of pfColumns(row) values, two "%d"
    TOVIX_PARAM_PACKED = 4,  // T* field, pfRows rows of pfColumns(row) values stored one row after
                             // the other in the one block, two "%d"
    TOVIX_PARAM_ITEMS = 5    // pfRows items of a container the owner indexes (a list of texts, a
                             // vector, rows of a char array), reached through pfItem, one "%d"
};

enum
{
    TOVIX_PARAM_HAS_DEFAULT = 0x01,
    TOVIX_PARAM_HAS_MIN = 0x02,
    TOVIX_PARAM_HAS_MAX = 0x04,
    // Out-of-range values are clamped into the range (else the field keeps
    // the value it had before reading).
    TOVIX_PARAM_CLAMP = 0x08,
    // The range is checked by the owner itself (its own message): after
    // reading, or by the entry's check function, which the reader calls
    // where it would check the range.  The range still bounds GUI controls
    // and the round-trip test's values.
    TOVIX_PARAM_OWNER_CHECKS = 0x10,
    // The value sizes arrays of the owner (a channel or section count).
    // The round-trip test writes and compares it as it is.
    TOVIX_PARAM_SHAPE = 0x20,
    // Registered with the signal abstraction layer by
    // TovixAlgCoreParamTableRegister.
    TOVIX_PARAM_SAL = 0x40,
    // Limits are given in multiples of the owner's sample rate.
    TOVIX_PARAM_RANGE_FS = 0x80,
    // A text (chars or custom) written without quotes.
    TOVIX_PARAM_BARE = 0x100,
    // A MATRIX entry whose key names the column before the row (a matrix
    // [input][output] keyed "Out%dIn%d"): the first "%d" takes the column.
    TOVIX_PARAM_KEY_COLUMN_FIRST = 0x200,
    // A key of its own that takes no prefix, in a table whose other keys
    // are read under the owner's prefix (a seat's switch that the file
    // holds once for every seat): read and written without the prefix.
    TOVIX_PARAM_UNPREFIXED = 0x400,
    // A MATRIX entry holding the pairs (i, k), k > i, of a triangle as
    // [i][k - i - 1]: the key's second index is k (row + 1 + column).
    TOVIX_PARAM_KEY_ABOVE_DIAGONAL = 0x800,
    // A dB entry whose file writes the number alone, without the unit
    // comment after it.
    TOVIX_PARAM_DB_WITHOUT_UNIT = 0x1000
};

// Names of one key at most (its "%s").
enum
{
    TOVIX_PARAM_MAX_KEY_NAMES = 4
};

typedef void* (*TovixAlgCoreParamFieldFn)(void* pvOwner);
typedef int (*TovixAlgCoreParamCountFn)(const void* pvOwner, int iRow);
// Custom storage: 0 and the field written, or -1 (field untouched).
typedef int (*TovixAlgCoreParamParseFn)(void* pvField, const char* pcText);
// Custom storage: the value as the file writes it, without quotes.
typedef void (*TovixAlgCoreParamFormatFn)(const void* pvField, char* pcText, int iSize);
// Arrays of records: the address of the entry's member in record iIndex of
// the block at pvBlock (null for arrays of plain values).
typedef void* (*TovixAlgCoreParamMemberFn)(void* pvBlock, int iIndex);
// Items: the address of item iIndex of the owner's container (0 <= iIndex
// < pfRows), reached for writing (bWrite, the container may make the item
// its own) or for reading only (the container is left as it is).
typedef void* (*TovixAlgCoreParamItemFn)(const void* pvOwner, int iIndex, int bWrite);
// The parts of element (iRow, iCol)'s key that the owner gives: the text of
// each "%s" of the key in order in ppcNames (at most
// TOVIX_PARAM_MAX_KEY_NAMES, without blanks, alive as long as the owner) and
// the number of each "%d" in order in piIndices (at most three).  0, or -1
// when the element has no key: reading and the writers pass it by.
typedef int (*TovixAlgCoreParamKeyPartsFn)(const void* pvOwner, int iRow, int iCol, const char** ppcNames,
                                           int* piIndices);
struct tTovixAlgCoreParam;
// The owner's own check of a number read from the file (owner-checked
// entries that have one): dValue as the file gives it, dKeep the field's
// present value, both in file units; pcFile the file's name for the owner's
// message.  True stores dValue; false keeps the present value (the check
// has said why).
typedef bool (*TovixAlgCoreParamCheckFn)(const tTovixAlgCoreParam* psParam, const char* pcFile, const char* pcKey,
                                         double dValue, double dKeep);

typedef struct tTovixAlgCoreParam
{
    const char* pcKey;                 // key pattern, see above
    const char* pcField;               // the field's name ("fCutoff"), also its registry name
    int iStorage;                      // TovixAlgCoreParamStorage
    int iKind;                         // TovixAlgCoreParamKind
    int iShape;                        // TovixAlgCoreParamShape
    TovixAlgCoreParamFieldFn pfField;  // the field, or the array's pointer field; null: absent child
    TovixAlgCoreParamCountFn pfRows;   // elements or rows (iRow is -1)
    TovixAlgCoreParamCountFn pfColumns;  // values of row iRow (matrix)
    int iColumn;                       // column of a COLUMN entry; tuple size of a MATRIX entry (0: none)
    int iTextSize;                     // bytes of a CHARS field
    int iFlags;                        // TOVIX_PARAM_* bits
    double dDefault;                   // in file units
    double dMin;                       // in file units (or times fs)
    double dMax;
    const char* pcUnit;                // "Hz", "dB", "ms", ... or ""
    const char* pcDescription;         // for SAL and tooltips, or ""
    TovixAlgCoreSalAxis eSalAxis;      // meaning of an array's dimension
    TovixAlgCoreSalScale eSalScale;    // scale of the stored values
    TovixAlgCoreParamParseFn pfParse;
    TovixAlgCoreParamFormatFn pfFormat;
    TovixAlgCoreParamMemberFn pfMember;  // member of records (arrays of records), or null
    TovixAlgCoreParamCheckFn pfCheck;    // owner's check (with TOVIX_PARAM_OWNER_CHECKS), or null
    // How writers spell the key, where the file's layout puts blanks inside
    // it ("Active %p", "FC CouplFac LspMicInit"): the key pattern's "%p" and
    // "%d" in place, any blanks between (the reader removes them, so the
    // spelling without blanks is the key pattern); null: the key pattern.
    const char* pcWritten;
    // Zero-based column where the value starts in a written line (the
    // indent counted), 0: one blank before "= ".
    int iWriteColumn;
    // Text written after the value on its line (" % 0: off, 1: on"), or null.
    const char* pcComment;
    // An older spelling of the key that the reader also accepts (same "%p"
    // and "%d"); the key itself wins when a file holds both.  Null: none.
    const char* pcAlias;
    // A second written spelling, for the one writer whose layout spells the
    // key otherwise than the others ("Smoothing Time Costant Magnitude"
    // where the others write "SmoothingTimeCostantMagnitude"), and the name
    // by which that writer asks for it.  Same rules as pcWritten.  Null:
    // none.
    const char* pcWrittenOther;
    const char* pcWrittenOtherName;
    TovixAlgCoreParamItemFn pfItem;      // item of an ITEMS entry, or null
    // Names and numbers of an element's key given by the owner (a key with
    // "%s", or numbers that are not the element's row and column), or null.
    TovixAlgCoreParamKeyPartsFn pfKeyParts;
} tTovixAlgCoreParam;

typedef struct tTovixAlgCoreParamTable
{
    const char* pcName;                // owner, for messages and tests ("Biquad settings")
    const tTovixAlgCoreParam* psParams;
    int iNumParams;
} tTovixAlgCoreParamTable;

// ------------------------------------------------------------- reading

// Sets every entry with a default to it (all elements of arrays).
// iFrameshift and fSampleRate convert the defaults of the seconds and dB/s
// kinds as the reader does (plain and dB entries do not need them).
void TovixAlgCoreParamTableSetDefaults(const tTovixAlgCoreParamTable* psTable, void* pvOwner, T_INT iFrameshift = 1,
                                       T_FLOAT fSampleRate = 1.0f);

// Reads every key of the table that the list holds (null list: nothing).
// iFrameshift and fSampleRate serve the seconds and dB/s kinds and ranges
// given in multiples of fs.  Returns the number of values refused or clamped.
int TovixAlgCoreParamTableRead(const tTovixAlgCoreParamTable* psTable, void* pvOwner, const char* pcPrefix,
                               const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate);
// As above, restricted to row iRow of the array entries (scalars are skipped).
int TovixAlgCoreParamTableReadRow(const tTovixAlgCoreParamTable* psTable, void* pvOwner, const char* pcPrefix,
                                  const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate,
                                  int iRow);
// Counts every key the table can read as asked for, without reading it (see
// TovixAlgCoreConfigReportUnread): for a section the owner does not read in
// this run (a device that is no slave, keys that are only written).
void TovixAlgCoreParamTableMarkKnown(const tTovixAlgCoreParamTable* psTable, const char* pcPrefix,
                                     const tTovixAlgCoreConfig* psList);
// Reads one entry (all its elements).  0 when at least one key was found.
int TovixAlgCoreParamRead(const tTovixAlgCoreParam* psParam, void* pvOwner, const char* pcPrefix,
                          const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate);
// Reads element (iRow, iCol) of one entry, for an owner that reads and
// checks its elements one by one in an order of its own.  0 when its key (or
// its alias) was found, -1 otherwise.
int TovixAlgCoreParamReadElement(const tTovixAlgCoreParam* psParam, void* pvOwner, const char* pcPrefix,
                                 const tTovixAlgCoreConfig* psList, T_INT iFrameshift, T_FLOAT fSampleRate, int iRow,
                                 int iCol);

// ----------------------------------------------------- access by entry

// Entry with this key pattern, or null.
const tTovixAlgCoreParam* TovixAlgCoreParamTableFind(const tTovixAlgCoreParamTable* psTable, const char* pcKey);
// Number of elements (1 for scalars); 0 when the array is not allocated.
int TovixAlgCoreParamCount(const tTovixAlgCoreParam* psParam, const void* pvOwner);
// Rows and values of row iRow of an entry (1 and 1 for scalars).
int TovixAlgCoreParamRows(const tTovixAlgCoreParam* psParam, const void* pvOwner);
int TovixAlgCoreParamColumns(const tTovixAlgCoreParam* psParam, const void* pvOwner, int iRow);
// Address of element (iRow, iCol) (scalars: 0, 0), or null outside the shape.
void* TovixAlgCoreParamElement(const tTovixAlgCoreParam* psParam, void* pvOwner, int iRow, int iCol);
const void* TovixAlgCoreParamElementConst(const tTovixAlgCoreParam* psParam, const void* pvOwner, int iRow,
                                          int iCol);
// Full key of element (iRow, iCol) with the prefix; -1 when it does not fit
// or the element has no key (its key parts say so).
// An entry with a key-parts function needs its owner (pvOwner) for that.
int TovixAlgCoreParamFormatKey(const tTovixAlgCoreParam* psParam, const char* pcPrefix, int iRow, int iCol,
                               char* pcKey, int iSize, const void* pvOwner = nullptr);
// As above for another pattern of the entry (its written spelling or its
// alias): "%p" and "%d" are filled in the same way; a pattern without "%p"
// gets the prefix in front.
int TovixAlgCoreParamFormatPattern(const tTovixAlgCoreParam* psParam, const char* pcPattern, const char* pcPrefix,
                                   int iRow, int iCol, char* pcKey, int iSize, const void* pvOwner = nullptr);
// The entry of the tables whose element lies at pvElement (a field of the
// owner, an element of one of its arrays, or a member of one of its
// records), with the element's row and column; null when no entry holds it.
// Writers name what they write by its address, so that a key is spelled
// only in its table.
const tTovixAlgCoreParam* TovixAlgCoreParamFindElement(const tTovixAlgCoreParamTable* psTable, const void* pvOwner,
                                                       const void* pvElement, int* piRow, int* piCol);
// True when the entry's written spellings and alias are consistent with its
// key pattern: each written spelling without blanks is the key pattern, and
// the alias holds the same "%p" and "%d" as the key.
bool TovixAlgCoreParamSpellingsConsistent(const tTovixAlgCoreParam* psParam);
// The pattern a writer writes the key with: the entry's second written
// spelling when pcName names it, else its written spelling, else null (the
// key pattern itself).  A null or unknown name asks for the usual one.
const char* TovixAlgCoreParamWrittenPattern(const tTovixAlgCoreParam* psParam, const char* pcName);
// Numeric value of an element as stored (bools 0/1; texts and customs 0).
double TovixAlgCoreParamGetStored(const tTovixAlgCoreParam* psParam, const void* pvOwner, int iRow, int iCol);
// Sets a numeric element as stored (converted to the field's type).
void TovixAlgCoreParamSetStored(const tTovixAlgCoreParam* psParam, void* pvOwner, int iRow, int iCol,
                                double dValue);
// Stored value <-> file value of the entry's kind (dB, seconds, dB/s).
double TovixAlgCoreParamStoredToFile(const tTovixAlgCoreParam* psParam, double dStored, T_INT iFrameshift,
                                     T_FLOAT fSampleRate);
double TovixAlgCoreParamFileToStored(const tTovixAlgCoreParam* psParam, double dFile, T_INT iFrameshift,
                                     T_FLOAT fSampleRate);
// Effective limits in file units (ranges in multiples of fs resolved).
double TovixAlgCoreParamMin(const tTovixAlgCoreParam* psParam, T_FLOAT fSampleRate);
double TovixAlgCoreParamMax(const tTovixAlgCoreParam* psParam, T_FLOAT fSampleRate);

// Registers the entries flagged TOVIX_PARAM_SAL as parameters in psMem
// (scalars and arrays).  0, or the first failure of the registry.
int TovixAlgCoreParamTableRegister(const tTovixAlgCoreParamTable* psTable, void* pvOwner,
                                   tTovixAlgCoreMemManagement* psMem, T_INT iFrameshift, T_FLOAT fSampleRate);

// ------------------------------------------------------ table building
//
//   static const tTovixAlgCoreParam kSettings[] = {
//       TOVIX_PARAM(tTovixAlgCoreCommonBiquad, bActive, "Active%p").byDefault(1),
//       TOVIX_PARAM(tTovixAlgCoreCommonBiquad, fCutoff, "Cutoff").unit("Hz").range(0, 0.48).rangeInFs(),
//       TOVIX_PARAM_ARRAY(tTovixAlgCoreCommonBiquad, pbChannelActive, "Channel%dActive", ps->iNumChannels),
//   };
//   static const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Biquad settings", kSettings);
//
// The field's C++ type selects the storage; the builders below set the rest.

struct TovixAlgCoreParamEntry : tTovixAlgCoreParam
{
    constexpr TovixAlgCoreParamEntry(const tTovixAlgCoreParam& s) : tTovixAlgCoreParam(s) {}
    TovixAlgCoreParamEntry byDefault(double d) const { return with(iFlags | TOVIX_PARAM_HAS_DEFAULT, &tTovixAlgCoreParam::dDefault, d); }
    TovixAlgCoreParamEntry min(double d) const { return with(iFlags | TOVIX_PARAM_HAS_MIN, &tTovixAlgCoreParam::dMin, d); }
    TovixAlgCoreParamEntry max(double d) const { return with(iFlags | TOVIX_PARAM_HAS_MAX, &tTovixAlgCoreParam::dMax, d); }
    TovixAlgCoreParamEntry range(double dLo, double dHi) const { return min(dLo).max(dHi); }
    TovixAlgCoreParamEntry flags(int i) const { TovixAlgCoreParamEntry e(*this); e.iFlags |= i; return e; }
    TovixAlgCoreParamEntry clamp() const { return flags(TOVIX_PARAM_CLAMP); }
    TovixAlgCoreParamEntry ownerChecks() const { return flags(TOVIX_PARAM_OWNER_CHECKS); }
    // The reader calls the owner's check for every number it reads of this
    // entry, where it would check the range (same place, same order).
    TovixAlgCoreParamEntry ownerChecks(TovixAlgCoreParamCheckFn pf) const
    {
        TovixAlgCoreParamEntry e(flags(TOVIX_PARAM_OWNER_CHECKS));
        e.pfCheck = pf;
        return e;
    }
    TovixAlgCoreParamEntry bare() const { return flags(TOVIX_PARAM_BARE); }
    TovixAlgCoreParamEntry columnFirst() const { return flags(TOVIX_PARAM_KEY_COLUMN_FIRST); }
    TovixAlgCoreParamEntry unprefixed() const { return flags(TOVIX_PARAM_UNPREFIXED); }
    TovixAlgCoreParamEntry aboveDiagonal() const { return flags(TOVIX_PARAM_KEY_ABOVE_DIAGONAL); }
    TovixAlgCoreParamEntry shape() const { return flags(TOVIX_PARAM_SHAPE); }
    TovixAlgCoreParamEntry rangeInFs() const { return flags(TOVIX_PARAM_RANGE_FS); }
    // A MATRIX entry whose rows hold tuples of n values (x, y, z of each
    // microphone): its key takes three indices, the row, the tuple (column /
    // n) and the place in the tuple (column % n).
    TovixAlgCoreParamEntry tuples(int n) const { TovixAlgCoreParamEntry e(*this); e.iColumn = n; return e; }
    TovixAlgCoreParamEntry kind(int iKindCode) const { TovixAlgCoreParamEntry e(*this); e.iKind = iKindCode; return e; }
    TovixAlgCoreParamEntry db() const { return kind(TOVIX_PARAM_DB); }
    // dB written as the number alone (no " % dB" after it).
    TovixAlgCoreParamEntry dbWithoutUnit() const { return db().flags(TOVIX_PARAM_DB_WITHOUT_UNIT); }
    // Decibels of power (10 log10), the number alone.
    TovixAlgCoreParamEntry powerDb() const { return kind(TOVIX_PARAM_POWER_DB); }
    TovixAlgCoreParamEntry seconds() const { return kind(TOVIX_PARAM_SECONDS); }
    TovixAlgCoreParamEntry smoothing() const { return kind(TOVIX_PARAM_SMOOTHING); }
    TovixAlgCoreParamEntry factor() const { return kind(TOVIX_PARAM_FACTOR); }
    TovixAlgCoreParamEntry unit(const char* pc) const { TovixAlgCoreParamEntry e(*this); e.pcUnit = pc; return e; }
    // Writer attributes: the key as the file spells it, the value's column,
    // a comment after the value.
    TovixAlgCoreParamEntry written(const char* pc) const { TovixAlgCoreParamEntry e(*this); e.pcWritten = pc; return e; }
    TovixAlgCoreParamEntry column(int i) const { TovixAlgCoreParamEntry e(*this); e.iWriteColumn = i; return e; }
    TovixAlgCoreParamEntry comment(const char* pc) const { TovixAlgCoreParamEntry e(*this); e.pcComment = pc; return e; }
    // A second written spelling, used only by a writer that asks for it by
    // pcName (see IniParamWriter::spelling).
    TovixAlgCoreParamEntry alsoWritten(const char* pc, const char* pcName) const
    {
        TovixAlgCoreParamEntry e(*this);
        e.pcWrittenOther = pc;
        e.pcWrittenOtherName = pcName;
        return e;
    }
    // An older spelling the reader still accepts.
    TovixAlgCoreParamEntry alias(const char* pc) const { TovixAlgCoreParamEntry e(*this); e.pcAlias = pc; return e; }
    // The owner gives the names ("%s") and numbers ("%d") of each element's
    // key.
    TovixAlgCoreParamEntry keyParts(TovixAlgCoreParamKeyPartsFn pf) const
    {
        TovixAlgCoreParamEntry e(*this);
        e.pfKeyParts = pf;
        return e;
    }
    TovixAlgCoreParamEntry describe(const char* pc) const { TovixAlgCoreParamEntry e(*this); e.pcDescription = pc; return e; }
    TovixAlgCoreParamEntry sal(TovixAlgCoreSalAxis eAxis, TovixAlgCoreSalScale eScale) const
    {
        TovixAlgCoreParamEntry e(*this);
        e.iFlags |= TOVIX_PARAM_SAL;
        e.eSalAxis = eAxis;
        e.eSalScale = eScale;
        return e;
    }
    TovixAlgCoreParamEntry custom(TovixAlgCoreParamParseFn pfP, TovixAlgCoreParamFormatFn pfF) const
    {
        TovixAlgCoreParamEntry e(*this);
        e.iStorage = TOVIX_PARAM_STORE_CUSTOM;
        e.pfParse = pfP;
        e.pfFormat = pfF;
        return e;
    }

private:
    TovixAlgCoreParamEntry with(int iNewFlags, double tTovixAlgCoreParam::*pd, double d) const
    {
        TovixAlgCoreParamEntry e(*this);
        e.iFlags = iNewFlags;
        e.*pd = d;
        return e;
    }
};

namespace tovix_param_detail
{
template <typename T, typename = void>
struct Storage
{
    static constexpr int value = -1;
    static constexpr int size = 0;
};
template <> struct Storage<T_BOOL> { static constexpr int value = TOVIX_PARAM_STORE_TBOOL; static constexpr int size = 0; };
template <> struct Storage<bool> { static constexpr int value = TOVIX_PARAM_STORE_BOOL; static constexpr int size = 0; };
template <> struct Storage<T_INT> { static constexpr int value = TOVIX_PARAM_STORE_INT; static constexpr int size = 0; };
template <> struct Storage<T_FLOAT> { static constexpr int value = TOVIX_PARAM_STORE_FLOAT; static constexpr int size = 0; };
template <> struct Storage<double> { static constexpr int value = TOVIX_PARAM_STORE_DOUBLE; static constexpr int size = 0; };
template <> struct Storage<tTovixAlgCoreComplex> { static constexpr int value = TOVIX_PARAM_STORE_COMPLEX; static constexpr int size = 0; };
template <std::size_t N> struct Storage<char[N]> { static constexpr int value = TOVIX_PARAM_STORE_CHARS; static constexpr int size = static_cast<int>(N); };

template <typename T> struct Unwrap { using type = T; static constexpr int depth = 0; };
template <typename T> struct Unwrap<T*> { using type = typename Unwrap<T>::type; static constexpr int depth = Unwrap<T>::depth + 1; };

constexpr int depthOf(int iShape)
{
    return iShape == TOVIX_PARAM_SCALAR ? 0 : ((iShape == TOVIX_PARAM_ARRAY || iShape == TOVIX_PARAM_PACKED) ? 1 : 2);
}

// Entry of field type F in the given shape; the field's pointer depth must
// match the shape and its element type must have a storage kind (a custom
// scalar may be of any type: its parse and format know it).
template <typename F, int iShape, bool bCustom = false>
constexpr tTovixAlgCoreParam make(const char* pcKey, const char* pcField, TovixAlgCoreParamFieldFn pfField,
                                  TovixAlgCoreParamCountFn pfRows, TovixAlgCoreParamCountFn pfColumns, int iColumn)
{
    using Field = typename std::remove_cv<typename std::remove_reference<F>::type>::type;
    using E = typename Unwrap<Field>::type;
    constexpr int iDepth = Unwrap<Field>::depth;
    static_assert(bCustom || iDepth == depthOf(iShape), "the field's dimensions do not match the entry");
    static_assert(Storage<E>::value >= 0 || iShape == TOVIX_PARAM_SCALAR, "no storage kind for this element type");
    return tTovixAlgCoreParam{pcKey,
                              pcField,
                              bCustom ? static_cast<int>(TOVIX_PARAM_STORE_CUSTOM) : Storage<E>::value,
                              TOVIX_PARAM_PLAIN,
                              iShape,
                              pfField,
                              pfRows,
                              pfColumns,
                              iColumn,
                              Storage<E>::size,
                              0,
                              0.0,
                              0.0,
                              0.0,
                              "",
                              "",
                              TOVIX_SAL_AXIS_CHANNEL,
                              TOVIX_SAL_SCALE_LINEAR,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};
}

// Entry of member M of the records of an array field F (pointer depth as
// the shape wants); the member's type selects the storage.
template <typename F, typename M, int iShape>
constexpr tTovixAlgCoreParam makeMember(const char* pcKey, const char* pcField, TovixAlgCoreParamFieldFn pfField,
                                        TovixAlgCoreParamCountFn pfRows, TovixAlgCoreParamCountFn pfColumns,
                                        TovixAlgCoreParamMemberFn pfMember)
{
    using Field = typename std::remove_cv<typename std::remove_reference<F>::type>::type;
    using Member = typename std::remove_cv<typename std::remove_reference<M>::type>::type;
    static_assert(Unwrap<Field>::depth == depthOf(iShape), "the field's dimensions do not match the entry");
    static_assert(Storage<Member>::value >= 0, "no storage kind for this member type");
    // A char[n] member is a text of at most n - 1 bytes.
    return tTovixAlgCoreParam{pcKey, pcField, Storage<Member>::value, TOVIX_PARAM_PLAIN, iShape, pfField,
                              pfRows, pfColumns, 0, Storage<Member>::size, 0, 0.0, 0.0, 0.0, "", "", TOVIX_SAL_AXIS_CHANNEL,
                              TOVIX_SAL_SCALE_LINEAR, nullptr, nullptr, pfMember, nullptr, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr};
}

// Entry of the items of a container whose items are of type I (the item
// type selects the storage; custom items may be of any type).
template <typename I, bool bCustom = false>
constexpr tTovixAlgCoreParam makeItems(const char* pcKey, const char* pcField, TovixAlgCoreParamCountFn pfRows,
                                       TovixAlgCoreParamItemFn pfItem)
{
    using Item = typename std::remove_cv<typename std::remove_reference<I>::type>::type;
    static_assert(bCustom || Storage<Item>::value >= 0, "no storage kind for this item type");
    return tTovixAlgCoreParam{pcKey, pcField, bCustom ? static_cast<int>(TOVIX_PARAM_STORE_CUSTOM) : Storage<Item>::value,
                              TOVIX_PARAM_PLAIN, TOVIX_PARAM_ITEMS, nullptr, pfRows, nullptr, 0,
                              bCustom ? 0 : Storage<Item>::size, 0, 0.0, 0.0, 0.0, "", "", TOVIX_SAL_AXIS_CHANNEL,
                              TOVIX_SAL_SCALE_LINEAR, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr, pfItem, nullptr};
}
// Element i of a row of values of type E (the rows of a custom matrix).
template <typename E>
void* elementOf(void* pvRow, int i)
{
    return static_cast<void*>(static_cast<E*>(pvRow) + i);
}

// The text that pointer i of a row of pointers to texts points to.
inline void* textOf(void* pvRow, int i)
{
    return static_cast<void*>(static_cast<char**>(pvRow)[i]);
}

// Entry of a 2-D field F whose elements are of the owner's own type,
// converted by the entry's parse and format.
template <typename F>
constexpr tTovixAlgCoreParam makeCustomMatrix(const char* pcKey, const char* pcField, TovixAlgCoreParamFieldFn pfField,
                                              TovixAlgCoreParamCountFn pfRows, TovixAlgCoreParamCountFn pfColumns)
{
    using Field = typename std::remove_cv<typename std::remove_reference<F>::type>::type;
    static_assert(Unwrap<Field>::depth == 2, "a matrix field has two dimensions");
    tTovixAlgCoreParam s = make<F, TOVIX_PARAM_MATRIX, true>(pcKey, pcField, pfField, pfRows, pfColumns, 0);
    s.pfMember = &elementOf<typename Unwrap<Field>::type>;
    return s;
}

// Entry of texts kept in blocks of iSize bytes that a field of pointers
// reaches (char** rows of an array, char*** for a matrix): each element is
// one zero-terminated text, read as a single text field (cut to what fits).
template <typename F, int iShape>
constexpr tTovixAlgCoreParam makeTexts(const char* pcKey, const char* pcField, TovixAlgCoreParamFieldFn pfField,
                                       TovixAlgCoreParamCountFn pfRows, TovixAlgCoreParamCountFn pfColumns, int iSize)
{
    using Field = typename std::remove_cv<typename std::remove_reference<F>::type>::type;
    static_assert(std::is_same<typename Unwrap<Field>::type, char>::value, "texts are kept as chars");
    static_assert(Unwrap<Field>::depth == depthOf(iShape) + 1, "the field's dimensions do not match the entry");
    return tTovixAlgCoreParam{pcKey, pcField, TOVIX_PARAM_STORE_CHARS, TOVIX_PARAM_PLAIN, iShape, pfField,
                              pfRows, pfColumns, 0, iSize, 0, 0.0, 0.0, 0.0, "", "", TOVIX_SAL_AXIS_CHANNEL,
                              TOVIX_SAL_SCALE_LINEAR, nullptr, nullptr, &textOf, nullptr, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr};
}
}  // namespace tovix_param_detail

#define TOVIX_PARAM_FIELD_FN(Owner, field) \
    [](void* pv) -> void* { return static_cast<void*>(&static_cast<Owner*>(pv)->field); }
#define TOVIX_PARAM_FIELD_TYPE(Owner, field) decltype(static_cast<Owner*>(nullptr)->field)
#define TOVIX_PARAM_COUNT_FN(Owner, expr)            \
    [](const void* pv, int row) -> int {             \
        const Owner* ps = static_cast<const Owner*>(pv); \
        (void)ps;                                    \
        (void)row;                                   \
        return static_cast<int>(expr);               \
    }

// A scalar field.
#define TOVIX_PARAM(Owner, field, key)                                                                   \
    TovixAlgCoreParamEntry(tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_SCALAR>( \
        key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), nullptr, nullptr, 0))
// A scalar field of the owner's own type (any type, also a pointer),
// converted by parse and format.
#define TOVIX_PARAM_CUSTOM(Owner, field, key, parse, format)                                                   \
    TovixAlgCoreParamEntry(                                                                                    \
        tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_SCALAR, true>(              \
            key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), nullptr, nullptr, 0))                             \
        .custom(parse, format)
// A 1-D array field; count is an expression of the typed owner `ps`.
#define TOVIX_PARAM_ARRAY(Owner, field, key, count)                                                     \
    TovixAlgCoreParamEntry(tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_ARRAY>( \
        key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, count), nullptr, 0))
// Column `column` of a 2-D array field with `rows` rows (an expression of `ps`).
#define TOVIX_PARAM_COLUMN(Owner, field, key, rows, column)                                              \
    TovixAlgCoreParamEntry(tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_COLUMN>( \
        key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, rows), nullptr, column))
// A 2-D array field; rows and columns are expressions of `ps` (columns also
// of `row`).
#define TOVIX_PARAM_MATRIX(Owner, field, key, rows, columns)                                             \
    TovixAlgCoreParamEntry(tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_MATRIX>( \
        key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, rows),                      \
        TOVIX_PARAM_COUNT_FN(Owner, columns), 0))
// A 2-D array field whose values are of the owner's own type (an integer
// the file writes as a word), converted by parse and format; rows and
// columns as above.
#define TOVIX_PARAM_MATRIX_CUSTOM(Owner, field, key, rows, columns, parse, format)                                \
    TovixAlgCoreParamEntry(tovix_param_detail::makeCustomMatrix<TOVIX_PARAM_FIELD_TYPE(Owner, field)>(           \
                               key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, rows), \
                               TOVIX_PARAM_COUNT_FN(Owner, columns)))                                             \
        .custom(parse, format)
// Texts of `size` bytes each that a char** field points to (`count` of
// them, an expression of `ps`), one "%d"; or a char*** field (`rows` rows of
// `columns` texts), two "%d".  A text longer than its block is cut.
#define TOVIX_PARAM_TEXTS(Owner, field, key, count, size)                                                        \
    TovixAlgCoreParamEntry(tovix_param_detail::makeTexts<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_ARRAY>( \
        key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, count), nullptr, size))
#define TOVIX_PARAM_TEXT_MATRIX(Owner, field, key, rows, columns, size)                                           \
    TovixAlgCoreParamEntry(tovix_param_detail::makeTexts<TOVIX_PARAM_FIELD_TYPE(Owner, field), TOVIX_PARAM_MATRIX>( \
        key, #field, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, rows),                         \
        TOVIX_PARAM_COUNT_FN(Owner, columns), size))

// A field of a child module the owner points to (`child`, which may not be
// built): `member` of *child, a scalar or (with count, an expression of the
// typed owner `ps`) an array.  While the child is absent the entry has no
// elements: reading, defaults and writers pass it by.
#define TOVIX_PARAM_CHILD_FIELD_FN(Owner, child, member)                                                 \
    [](void* pv) -> void* {                                                                              \
        Owner* ps = static_cast<Owner*>(pv);                                                             \
        return ps->child != nullptr ? static_cast<void*>(&ps->child->member) : nullptr;                  \
    }
#define TOVIX_PARAM_CHILD(Owner, child, member, key)                                                     \
    TovixAlgCoreParamEntry(                                                                              \
        tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, child->member), TOVIX_PARAM_SCALAR>(      \
            key, #child "->" #member, TOVIX_PARAM_CHILD_FIELD_FN(Owner, child, member), nullptr, nullptr, 0))
#define TOVIX_PARAM_CHILD_ARRAY(Owner, child, member, key, count)                                        \
    TovixAlgCoreParamEntry(                                                                              \
        tovix_param_detail::make<TOVIX_PARAM_FIELD_TYPE(Owner, child->member), TOVIX_PARAM_ARRAY>(       \
            key, #child "->" #member, TOVIX_PARAM_CHILD_FIELD_FN(Owner, child, member),                  \
            TOVIX_PARAM_COUNT_FN(Owner, count), nullptr, 0))

// Arrays of records: member `member` of every record of the array field.
#define TOVIX_PARAM_RECORD_TYPE(Owner, field) \
    std::remove_pointer<TOVIX_PARAM_FIELD_TYPE(Owner, field)>::type
#define TOVIX_PARAM_MEMBER_FN(Owner, field, member)                                                    \
    [](void* pv, int i) -> void* {                                                                     \
        return static_cast<void*>(&static_cast<TOVIX_PARAM_RECORD_TYPE(Owner, field)*>(pv)[i].member); \
    }
#define TOVIX_PARAM_MEMBER_TYPE(Owner, field, member) \
    decltype(static_cast<TOVIX_PARAM_RECORD_TYPE(Owner, field)*>(nullptr)->member)
// One value per record, `count` records (an expression of `ps`), one "%d".
// A char[n] member is a text of at most n - 1 bytes (a longer one is cut).
#define TOVIX_PARAM_ARRAY_MEMBER(Owner, field, member, key, count)                                              \
    TovixAlgCoreParamEntry(                                                                                     \
        tovix_param_detail::makeMember<TOVIX_PARAM_FIELD_TYPE(Owner, field),                                    \
                                       TOVIX_PARAM_MEMBER_TYPE(Owner, field, member), TOVIX_PARAM_ARRAY>(       \
            key, #field "." #member, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, count),     \
            nullptr, TOVIX_PARAM_MEMBER_FN(Owner, field, member)))
// Records kept row after row in one block: `rows` rows of `columns` records
// (expressions of `ps`, columns also of `row`), two "%d" (row, place in row).
#define TOVIX_PARAM_PACKED_MEMBER(Owner, field, member, key, rows, columns)                                     \
    TovixAlgCoreParamEntry(                                                                                     \
        tovix_param_detail::makeMember<TOVIX_PARAM_FIELD_TYPE(Owner, field),                                    \
                                       TOVIX_PARAM_MEMBER_TYPE(Owner, field, member), TOVIX_PARAM_PACKED>(      \
            key, #field "." #member, TOVIX_PARAM_FIELD_FN(Owner, field), TOVIX_PARAM_COUNT_FN(Owner, rows),      \
            TOVIX_PARAM_COUNT_FN(Owner, columns), TOVIX_PARAM_MEMBER_FN(Owner, field, member)))

// Items of a container member of the owner that takes an index (a QStringList,
// a std::vector, a char[n][size] block of texts): item i is field[i], `count`
// items (an expression of `ps`; none beyond the container's size), one "%d".  Texts of char arrays are read
// whole or not at all: a text the array cannot hold with its terminator is
// refused with the reader's warning and the item keeps its text.
#define TOVIX_PARAM_ITEMS_FN(Owner, field)                                                             \
    [](const void* pv, int i, int bWrite) -> void* {                                                  \
        if (i < 0 || static_cast<long long>(i) >=                                                     \
                         static_cast<long long>(std::size(static_cast<const Owner*>(pv)->field)))     \
            return nullptr;                                                                           \
        if (bWrite != 0)                                                                              \
            return static_cast<void*>(&const_cast<Owner*>(static_cast<const Owner*>(pv))->field[i]);  \
        return const_cast<void*>(static_cast<const void*>(&static_cast<const Owner*>(pv)->field[i])); \
    }
#define TOVIX_PARAM_ITEMS(Owner, field, key, count)                                                        \
    TovixAlgCoreParamEntry(tovix_param_detail::makeItems<decltype(static_cast<Owner*>(nullptr)->field[0])>( \
        key, #field, TOVIX_PARAM_COUNT_FN(Owner, count), TOVIX_PARAM_ITEMS_FN(Owner, field)))
// As above, items of the owner's own type, converted by parse and format.
#define TOVIX_PARAM_ITEMS_CUSTOM(Owner, field, key, count, parse, format)                                        \
    TovixAlgCoreParamEntry(                                                                                      \
        tovix_param_detail::makeItems<decltype(static_cast<Owner*>(nullptr)->field[0]), true>(                   \
            key, #field, TOVIX_PARAM_COUNT_FN(Owner, count), TOVIX_PARAM_ITEMS_FN(Owner, field)))               \
        .custom(parse, format)

// Items the owner reaches through a function of its own (an element of
// nested arrays, a member of a record in them): item i of `count` (an
// expression of the typed owner `ps`) is item(pvOwner, i, bWrite), a
// TovixAlgCoreParamItemFn giving an Item (null while the arrays are not
// there); one "%d", or the numbers the entry's key parts give.  Texts the
// owner converts itself take .custom(parse, format).
#define TOVIX_PARAM_ITEMS_AT(Owner, Item, key, count, item)                                            \
    TovixAlgCoreParamEntry(tovix_param_detail::makeItems<Item>(key, #item, TOVIX_PARAM_COUNT_FN(Owner, count), \
                                                               item))

#define TOVIX_PARAM_TABLE(name, entries) \
    tTovixAlgCoreParamTable { name, entries, static_cast<int>(sizeof(entries) / sizeof(entries[0])) }

#endif
