#ifndef TOVIX_CORE_RUNTIME_DATAFILE_H
#define TOVIX_CORE_RUNTIME_DATAFILE_H

// Binary data files (".tvb"): one N-dimensional array of int, float or
// complex elements per file.
//
// Layout (little-endian, no padding):
//   0   "ToVIXdat"              magic, 8 bytes, no terminator
//   8   D (uint32)              offset of the "data" marker = 16 + 4 N + I
//   12  element format (uint8)  1 int, 2 float, 3 complex (0 accepted on read)
//   13  element size (uint8)    4 for int and float, 8 for complex
//   14  N (uint8)               number of dimensions, 1 to 16
//   15  N x int32               sizes, slowest (first) dimension first
//   ..  I bytes                 info text with its zero byte (I = 0: no text)
//   ..  one zero byte
//   D   "data"
//   D+4 elements, row-major: one row of size(N-1) elements per index
//       combination of the first N-1 dimensions, last of them fastest.
//
// A writer appending records along the first dimension rewrites the header
// with the record count when it is closed, and on every sync.  Records live in the caller's
// memory context (null allowed).  One thread at a time per record.

#include <cstdarg>
#include <cstdio>

#include "core/runtime/memman.h"

enum
{
    TOVIX_TVB_MAX_DIMS = 16,
    TOVIX_TVB_MAX_LOAD_DIMS = 5,
    TOVIX_TVB_MAX_INFO_TEXT = 256  // characters kept of an info text
};

// Result codes; a record keeps the first one it met.
enum
{
    TOVIX_TVB_ERR_NULL = -1,          // null record; too many load dimensions; no memory for the record
    TOVIX_TVB_ERR_NO_MEMORY = -2,     // info text or header buffer
    TOVIX_TVB_ERR_OPEN = -3,          // file cannot be opened or created
    TOVIX_TVB_ERR_NO_FILE = -4,
    TOVIX_TVB_ERR_SHORT_HEADER = -5,  // file shorter than its header
    TOVIX_TVB_ERR_WRITE = -6,         // short write, or the file could not be completed
    TOVIX_TVB_ERR_MARKER = -7,        // no "data" at the data offset, or seek failed
    TOVIX_TVB_ERR_READ = -8,          // short read
    TOVIX_TVB_ERR_MAGIC = -10,
    TOVIX_TVB_ERR_FORMAT = -11,       // element format above 3, or an unusable element size
    TOVIX_TVB_ERR_DIMENSIONS = -12,   // N outside 1..16, dimension index out of range
    TOVIX_TVB_ERR_SIZES = -13,        // negative size, or more elements claimed than the file holds
    TOVIX_TVB_ERR_LOAD_DIMS = -20,
    TOVIX_TVB_ERR_LOAD_FORMAT = -21,
    TOVIX_TVB_ERR_LOAD_ELEMENT_SIZE = -22,
    TOVIX_TVB_ERR_LOAD_SIZE = -23
};

typedef struct tTovixAlgCoreTvbFileInfo
{
    int iElementFormat;
    int iElementSize;
    int iNumDims;
    int* piDimensionSizes;  // 1-D array of TOVIX_TVB_MAX_DIMS in the record's context
    int iDataOffset;
    int iInfoTextSize;      // writer only: I (text length + 1, or 0)
    char* pcInfoText;       // writer only
    int iError;             // 0 or the first error code
    FILE* psFile;
    char pcFileName[TOVIX_TEXT_SIZE];  // resolved name, for messages
} tTovixAlgCoreTvbFileInfo;

// ---------------------------------------------------------------- writing

// Creates the file (a relative name is put behind the binary data folder)
// and writes the header.  Null only when the record cannot be allocated.
tTovixAlgCoreTvbFileInfo* TovixAlgCoreTvbWriterOpen(const char* pcFileName, tTovixAlgCoreMemManagement* psMem,
                                                    int iNumDims, int iElementFormat, int iElementSize,
                                                    const int* piSizes, const char* pcInfoText);
// Appends one record (an (N-1)-dimensional array of sizes 2..N) and counts
// it in the first dimension.  N must be at least 2.
int TovixAlgCoreTvbWriterAppend(tTovixAlgCoreTvbFileInfo* pFileInfo, const void* pvRecord);
// Writes every row of pvArray below iStartDim (0: the whole array; 1: one
// record, after which the first dimension is counted up).
int TovixAlgCoreTvbWriterWrite(tTovixAlgCoreTvbFileInfo* pFileInfo, const void* pvArray, int iStartDim);
int TovixAlgCoreTvbWriterWriteHeader(tTovixAlgCoreTvbFileInfo* pFileInfo, tTovixAlgCoreMemManagement* psMem);
// Writes the record count of the records appended so far into the header and
// hands records and header to the system, so that the file reads completely
// even when the process ends without closing it.  0 or the error.  Allocates
// nothing.
int TovixAlgCoreTvbWriterSync(tTovixAlgCoreTvbFileInfo* pFileInfo);
// Rewrites the header with the current sizes, closes and frees.  0, or the
// error when the file could not be completed (reported with its name).
int TovixAlgCoreTvbWriterClose(tTovixAlgCoreTvbFileInfo* pFileInfo, tTovixAlgCoreMemManagement* psMem);

// ---------------------------------------------------------------- reading

// Opens and checks the header; the record's error tells success.  Headers
// that do not fit the file are refused with a message.
tTovixAlgCoreTvbFileInfo* TovixAlgCoreTvbReaderOpen(const char* pcFileName, tTovixAlgCoreMemManagement* psMem);
// Size of a dimension; -1 for null or a record in error; -12 for a bad index.
int TovixAlgCoreTvbGetDimensionSize(const tTovixAlgCoreTvbFileInfo* pFileInfo, int iDimension);
int TovixAlgCoreTvbGetError(const tTovixAlgCoreTvbFileInfo* pFileInfo);
// Reads all elements into an array of the file's sizes (from the memory manager).
int TovixAlgCoreTvbReaderRead(tTovixAlgCoreTvbFileInfo* pFileInfo, void* pvArray);
int TovixAlgCoreTvbReaderClose(tTovixAlgCoreTvbFileInfo* pFileInfo, tTovixAlgCoreMemManagement* psMem);

// Open, check against the expected shape, read and close.  At most five
// dimensions; the sizes follow as int arguments.
int TovixAlgCoreTvbLoad(void* pvArray, tTovixAlgCoreMemManagement* psMem, const char* pcFileName,
                        int iElementFormat, int iElementSize, int iNumDims, ...);
int TovixAlgCoreTvbLoadV(void* pvArray, tTovixAlgCoreMemManagement* psMem, const char* pcFileName,
                         int iElementFormat, int iElementSize, int iNumDims, va_list args);

#endif
