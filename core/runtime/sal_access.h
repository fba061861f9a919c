#ifndef TOVIX_CORE_RUNTIME_SAL_ACCESS_H
#define TOVIX_CORE_RUNTIME_SAL_ACCESS_H

// Signal abstraction layer: reading and writing one element of a registered
// entry by its full dotted path, such as
//   "Tovix.Algcore.Speechenh.Icc.Postproc.bIccOn"
//   "Tovix.Algcore.Speechenh.Icc.Postproc.pfGainsPerChannel[0]"
// i.e. the keys of the memory contexts from the root down to the module, the
// entry's name, then one bracketed decimal index per dimension.
//
// The caller states the data type it holds (which must be the entry's) and
// the scale of its value; the layer converts between that scale and the
// entry's stored scale with the entry's frame shift and sample rate, checks
// writes against the entry's limits and answers with a result code.  Nothing
// is reported as a message here and a failed call changes nothing: callers
// report with TovixAlgCoreSalGetErrorText.
//
// Threading: no locks.  A write stores one element of at most 8 bytes
// straight into the module's buffer; the processing thread sees the old or
// the new value.  Path access walks the context tree: for the GUI and remote
// control, never per frame.

#include "core/runtime/sal.h"

enum TovixAlgCoreSalResult
{
    TOVIX_SAL_OK = 0,
    TOVIX_SAL_ERR_NOT_FOUND = -1,       // "Could not find specified module."
    TOVIX_SAL_ERR_DATA_TYPE = -2,       // "Incorrect data type."
    TOVIX_SAL_ERR_DIMENSIONS = -3,      // "Dimension inconsistency."
    TOVIX_SAL_ERR_PARSE = -4,           // "Error parsing dimension indices."
    TOVIX_SAL_ERR_INDEX = -5,           // "Vector index exceeds dimension size."
    TOVIX_SAL_ERR_READ = -6,            // "Read permission denied."
    TOVIX_SAL_ERR_WRITE = -7,           // "Write permission denied."
    TOVIX_SAL_ERR_FRAMESHIFT = -8,      // "Invalid frameshift or sample rate."
    TOVIX_SAL_ERR_LIMITS = -9,          // "Value exceeding limits."
    TOVIX_SAL_ERR_UNSUPPORTED = -10     // "Data type not supported."
};

// Most indices a path may carry.
enum { TOVIX_SAL_MAX_INDICES = 4 };

// Reads the element named by pcPath into pvOut (of data type iDataType, in
// scale iScale).  psMem may be any context of the tree.
int TovixAlgCoreSalGetValueByPath(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, void* pvOut,
                                  int iScale, int iDataType);
// Writes the value at pvValue (of data type iDataType, in scale iScale).
int TovixAlgCoreSalSetValueByPath(const tTovixAlgCoreMemManagement* psMem, const char* pcPath,
                                  const void* pvValue, int iScale, int iDataType);

int TovixAlgCoreSalGetBool(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, T_BOOL* pbOut, int iScale);
int TovixAlgCoreSalGetFloat(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, T_FLOAT* pfOut,
                            int iScale);
int TovixAlgCoreSalSetBool(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, T_BOOL bValue, int iScale);
int TovixAlgCoreSalSetFloat(const tTovixAlgCoreMemManagement* psMem, const char* pcPath, T_FLOAT fValue,
                            int iScale);

// Entry named by the path (context part before the last '.', name after it),
// or null.
tTovixAlgCoreSalEntry* TovixAlgCoreSalFindSignal(const tTovixAlgCoreMemManagement* psMem, const char* pcPath);

// Reads up to iMaxCount bracketed indices after the last '.' of the path into
// piIndices: their number, or -4 when a number is not closed by ']' right
// after its digits or does not fit in an int.  "[]" reads as 0.
int TovixAlgCoreSalParseIndexList(const char* pcPath, int* piIndices, int iMaxCount);
// Address of the element the path's indices name in the entry: 0 with
// *ppvElement set, or -2 (iDataType is not the entry's), -3 (number of
// indices is not the entry's number of dimensions, or the entry has more than
// four), -4 (parse error), -5 (index not below its dimension's size).
int TovixAlgCoreSalParseIndices(const tTovixAlgCoreSalEntry* psEntry, const char* pcPath, int iDataType,
                                void** ppvElement);

// x in scale iFrom to scale iTo: 0, or -8 when dB per second is involved and
// the frame shift or the sample rate is not positive (or not finite), or -10
// for a scale code outside 0..4.
int TovixAlgCoreSalConvertScale(T_FLOAT fValue, T_FLOAT* pfOut, int iFrom, int iTo, int iFrameShift,
                                T_FLOAT fSampleRate);
// Type conversion at equal scales between int, float, complex and bool:
// 0, -10 for any other type, -9 when a float or a magnitude does not fit in
// an int (NaN, infinite or out of range).  The destination is written only
// on success.
int TovixAlgCoreSalStoreValue(const void* pvSource, void* pvDestination, int iSourceType, int iDestinationType);
// Type and scale conversion: 0, -8, -9 or -10.  With different scales the
// value goes through a float (a complex one by its magnitude) and bool is
// not supported.  The destination is written only on success.
int TovixAlgCoreSalConvertValue(const void* pvSource, void* pvDestination, int iSourceType, int iDestinationType,
                                int iSourceScale, int iDestinationScale, int iFrameShift, T_FLOAT fSampleRate);
// Checks a value held in the entry's type and scale against its limits: 0,
// -9 outside them (or not finite while a limit is set), -10 for a type that
// cannot be compared while a limit is set.
int TovixAlgCoreSalCheckRange(const tTovixAlgCoreSalEntry* psEntry, const void* pvValue);
// Lower and upper limit, given in scale iScale and stored in the entry's
// scale: 0; -1 for a null entry; -2 when the conversion fails or gives NaN.
int TovixAlgCoreSalSetMinValue(tTovixAlgCoreSalEntry* psEntry, T_FLOAT fValue, int iScale);
int TovixAlgCoreSalSetMaxValue(tTovixAlgCoreSalEntry* psEntry, T_FLOAT fValue, int iScale);

// Text of a result code; "Unknown error code." for any other value.
const char* TovixAlgCoreSalGetErrorText(int iCode);

#endif
