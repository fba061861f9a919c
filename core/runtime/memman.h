#ifndef TOVIX_CORE_RUNTIME_MEMMAN_H
#define TOVIX_CORE_RUNTIME_MEMMAN_H

// Memory contexts, N-dimensional arrays and heap guards.
//
// Every core module owns one memory context.  The contexts form a tree that
// mirrors the module tree ("Tovix.Algcore.Speechenh.Icc"), chained in one
// depth-first list.  A context counts the bytes of every block allocated in
// it, holds the module's signal entries, and at teardown frees and reports
// whatever the module left behind.
//
// Arrays: one zeroed heap block per array of any dimension, laid out as
//   [tracking record, 64 B (only while memory management is on)]
//   [leading guard, g B]
//   k = 0: data (e B), guard
//   k = 1: row (N0*e B), guard
//   k >= 2: pointer table (N0 pointers), guard, then N0 sub-arrays of k-1
//           dimensions, each followed by its own guards.
// The data pointer handed out is the start of the top table (or of the data
// for k <= 1).  Rows are therefore NOT contiguous and only aligned to their
// element size (4 bytes for floats); the vector layer copes with that.
// Pointer tables start on pointer-size boundaries and 0-dimensional blocks
// (structs) on 16-byte boundaries: zero padding is put in front of a leading
// guard and after a sub-array where needed, never between a guard and the
// data it protects.  With guard length 4: a 1-D float array's data lies
// 68 bytes into the block; rows of a 2-D float array are 16 bytes apart.
//
// Threading: none.  Contexts and blocks are created and freed only by module
// init/reset/free, one thread at a time.  Nothing here is used per frame.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "core/runtime/types.h"

struct tTovixAlgCoreSalEntry;  // signal abstraction layer entry, sal.h

// Size of the tracking record in front of every tracked block.
enum { TOVIX_MEMMAN_RECORD_SIZE = 64 };
// At most this many dimension sizes are recorded per block.
enum { TOVIX_MEMMAN_MAX_DIMS = 6 };
// Blocks must stay below 2^31 bytes (sizes are signed 32-bit counts).
static const int64_t TOVIX_MEMMAN_MAX_BLOCK_SIZE = INT64_C(0x80000000);

// Result codes of the teardown.
enum
{
    TOVIX_MEMMAN_ERR_NULL_CONTEXT = -76,
    TOVIX_MEMMAN_ERR_NOT_IN_LIST = -77
};

// Kind tags of tracked blocks.  A block is identified by what it is, never
// by its size: the teardown must tell a profiler record (still linked in the
// profiler's list, so it must not be freed) from an ordinary block that just
// happens to have the same size.
enum
{
    TOVIX_MEMMAN_TAG_PLAIN = 0,
    TOVIX_MEMMAN_TAG_PROFILER = 0x50524f46  // "PROF"
};

// Tracking record at the head of every block allocated while memory
// management is on; exactly 64 bytes.
typedef struct tTovixAlgCoreMemAlloc
{
    void* pvData;                          // address handed to the caller
    int iSizeInBytes;                      // block size without this record
    int iTag;                              // TOVIX_MEMMAN_TAG_*
    const char* pcName;                    // caller's text, not copied
    struct tTovixAlgCoreMemAlloc* psNext;  // next record of the same context
    int iElementSize;
    int iNumDims;
    int piDims[TOVIX_MEMMAN_MAX_DIMS];
} tTovixAlgCoreMemAlloc;

// One memory context.
typedef struct tTovixAlgCoreMemManagement
{
    void* pvTreeItem;              // owned by the memory tab (its tree row); null at creation
    int iStackPosition;            // low 32 bits of a stack address of the creating thread
    int iStackSizeAtInit;          // stack used since the first-level ancestor was created
    int iOwnBytes;                 // tracked blocks of this context (without records)
    int iOverheadBytes;            // 64 per tracked block + signal entries
    int64_t i64TotalBytes;         // own bytes of this context and all descendants
    int iMaxOwnBytes;
    int iMaxOverheadBytes;
    int64_t i64MaxTotalBytes;
    struct tTovixAlgCoreMemManagement* psParent;  // null for the root
    struct tTovixAlgCoreMemManagement* psNext;    // depth-first successor
    tTovixAlgCoreMemAlloc* psAllocList;           // newest first
    struct tTovixAlgCoreSalEntry* psSalList;      // signal entries, newest first
    int iDepth;                    // 0 for the root
    char pcLongName[TOVIX_TEXT_SIZE];  // "Main parameters"
    char pcKey[TOVIX_TEXT_SIZE];       // "Icc"; also the module's INI prefix
    unsigned char bLeakReport;     // 1 at creation; 0 frees leftovers silently
} tTovixAlgCoreMemManagement;

// ---------------------------------------------------------------- contexts

// New child context of psParent (null: the root), or null when memory
// management is off, the block cannot be allocated, or key or long name has
// 255 characters or more.
tTovixAlgCoreMemManagement* TovixAlgCoreMemmanInit(tTovixAlgCoreMemManagement* psParent,
                                                   const char* pcKey, const char* pcLongName);

// Tears the context down: reports and tears down descendants still present,
// frees its signal entries, reports and frees left-over blocks, unlinks and
// frees the context.  0; -76 for null; -77 when it is not in its parent's
// part of the depth-first list.  0 at once while memory management is off.
int TovixAlgCoreMemmanDeinit(tTovixAlgCoreMemManagement* psMem);

// Gives the context another key (its part of dotted paths and its INI
// prefix), for an owner that learns the context's distinct name only after
// the child that created it (the row of a per-row child).  Call before
// anything looks the context up by path.  0; TOVIX_MEMMAN_ERR_NULL_CONTEXT
// for null; -1 for a null key or one of 256 characters or more (the key
// stays as it was).
int TovixAlgCoreMemmanSetModuleKey(tTovixAlgCoreMemManagement* psMem, const char* pcKey);

const char* TovixAlgCoreMemmanGetModuleName(const tTovixAlgCoreMemManagement* psMem);
const char* TovixAlgCoreMemmanGetModuleKey(const tTovixAlgCoreMemManagement* psMem);
// Dotted path of keys from the root, cut to the buffer.
void TovixAlgCoreMemmanGetModulePath(const tTovixAlgCoreMemManagement* psMem, char* pcBuffer, int iSize);
tTovixAlgCoreMemManagement* TovixAlgCoreMemmanGetParent(const tTovixAlgCoreMemManagement* psMem);
tTovixAlgCoreMemManagement* TovixAlgCoreMemmanGetNext(const tTovixAlgCoreMemManagement* psMem);
tTovixAlgCoreMemManagement* TovixAlgCoreMemmanGetRoot(const tTovixAlgCoreMemManagement* psMem);
// Context named by a dotted path from the root, searched from any context of
// the tree; with bIgnoreLast the last component (a variable name) is ignored,
// except in a path without '.', which names the root when it is the root's key.
tTovixAlgCoreMemManagement* TovixAlgCoreMemmanFindByPath(const tTovixAlgCoreMemManagement* psMem,
                                                         const char* pcPath, bool bIgnoreLast);
void TovixAlgCoreMemmanSetLeakReport(tTovixAlgCoreMemManagement* psMem, unsigned char bFlag);
// Name of the variable whose data starts at pvAddress, else "[unknown pointer]".
const char* TovixAlgCoreMemmanGetVariableName(const tTovixAlgCoreMemManagement* psMem, const void* pvAddress);
// Number of contexts with a damaged block (this one, or with bAll every
// context from here to the end of the depth-first list); 1 while memory
// management is off or for null.
int TovixAlgCoreMemmanVerifyHeap(tTovixAlgCoreMemManagement* psMem, bool bAll);
void TovixAlgCoreMemmanReportBlockCount();
int TovixAlgCoreMemmanGetBlockCount();

// Book keeping used by the allocator and the signal abstraction layer.
void TovixAlgCoreMemmanTrackBlock(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreMemAlloc* psAlloc,
                                  void* pvData, int iSizeInBytes, int iElementSize, int iNumDims,
                                  const int* piDims, const char* pcName);
bool TovixAlgCoreMemmanUntrackBlock(tTovixAlgCoreMemManagement* psMem, const void* pvData, int iSizeInBytes);
bool TovixAlgCoreMemmanUntrackRecord(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreMemAlloc** ppsLink,
                                     int iSizeInBytes);
void TovixAlgCoreMemmanAccount(tTovixAlgCoreMemManagement* psMem, int iBytes, int iOverheadBytes);
void TovixAlgCoreMemmanPropagateCount(tTovixAlgCoreMemManagement* psMem, int iBytes, int iOverheadBytes);
// Marks the tracked block at pvData with a kind tag; false when not tracked.
bool TovixAlgCoreMemmanTagBlock(tTovixAlgCoreMemManagement* psMem, const void* pvData, int iTag);

// Posts the context's dotted path as a GUI request so that the module's tab
// re-reads its fields.
void TovixAlgCoreNotifyGuiModule(const tTovixAlgCoreMemManagement* psMem);

// ------------------------------------------------------------------ arrays
//
// Allocation: writes the data pointer to *ppvOut and returns 0; on failure
// writes null and returns 1.  Release: frees the block and sets the caller's
// pointer to null.  The sizes and element size given to a release must be
// those given at allocation.  The context may be null (untracked block).
// Names follow the Hungarian prefix ("ppfX": 2-D float) and must outlive
// the block.

int TovixAlgCoreMemmanAlloc0D(void** ppvOut, int iSizeInBytes, const char* pcName, tTovixAlgCoreMemManagement* psMem);
int TovixAlgCoreMemmanAlloc1D(void** ppvOut, int iN0, int iElementSize, const char* pcName,
                              tTovixAlgCoreMemManagement* psMem);
int TovixAlgCoreMemmanAlloc2D(void** ppvOut, int iN0, int iN1, int iElementSize, const char* pcName,
                              tTovixAlgCoreMemManagement* psMem);
int TovixAlgCoreMemmanAlloc3D(void** ppvOut, int iN0, int iN1, int iN2, int iElementSize, const char* pcName,
                              tTovixAlgCoreMemManagement* psMem);
int TovixAlgCoreMemmanAlloc4D(void** ppvOut, int iN0, int iN1, int iN2, int iN3, int iElementSize,
                              const char* pcName, tTovixAlgCoreMemManagement* psMem);
int TovixAlgCoreMemmanAllocND(void** ppvOut, const char* pcName, tTovixAlgCoreMemManagement* psMem,
                              int iElementSize, int iNumDims, const int* piDims);
// At most 4 dimensions; more returns -1 and leaves *ppvOut untouched.
int TovixAlgCoreMemmanAllocVar(void** ppvOut, const char* pcName, tTovixAlgCoreMemManagement* psMem,
                               int iElementSize, int iNumDims, ...);
int TovixAlgCoreMemmanAllocV(void** ppvOut, const char* pcName, tTovixAlgCoreMemManagement* psMem,
                             int iElementSize, int iNumDims, va_list args);

// Every new block has each of its memory pages written once before the
// allocation returns (on by default): the kernel maps a fresh page at its
// first touch, and a first touch during a frame (a recording's ring filling
// up, say) costs the processing thread a page fault.  Off only for
// comparisons (benchmarks); the switch is read at each allocation.
void TovixAlgCoreMemmanSetTouchPages(bool bOn);
bool TovixAlgCoreMemmanTouchesPages();

void TovixAlgCoreMemmanFree0D(void** ppvPtr, int iSizeInBytes, tTovixAlgCoreMemManagement* psMem);
void TovixAlgCoreMemmanFree1D(void** ppvPtr, int iN0, int iElementSize, tTovixAlgCoreMemManagement* psMem);
void TovixAlgCoreMemmanFree2D(void** ppvPtr, int iN0, int iN1, int iElementSize, tTovixAlgCoreMemManagement* psMem);
void TovixAlgCoreMemmanFree3D(void** ppvPtr, int iN0, int iN1, int iN2, int iElementSize,
                              tTovixAlgCoreMemManagement* psMem);
void TovixAlgCoreMemmanFree4D(void** ppvPtr, int iN0, int iN1, int iN2, int iN3, int iElementSize,
                              tTovixAlgCoreMemManagement* psMem);
void TovixAlgCoreMemmanFreeND(void** ppvPtr, tTovixAlgCoreMemManagement* psMem, int iElementSize, int iNumDims,
                              const int* piDims);
// At most 5 dimensions; more does nothing.
void TovixAlgCoreMemmanFreeVar(void** ppvPtr, tTovixAlgCoreMemManagement* psMem, int iElementSize, int iNumDims,
                               ...);
void TovixAlgCoreMemmanFreeV(void** ppvPtr, tTovixAlgCoreMemManagement* psMem, int iElementSize, int iNumDims,
                             va_list args);

// Beneath the functions above.
int TovixAlgCoreMemmanAllocate(void** ppvOut, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                               int iElementSize, int iNumDims, const int* piDims);
void TovixAlgCoreMemmanRelease(void** ppvPtr, tTovixAlgCoreMemManagement* psMem, int iElementSize, int iNumDims,
                               const int* piDims);
// Block size without the tracking record (guards, tables and data), computed
// in 64 bits; -1 for a negative dimension, element size below 1 or more than
// six dimensions.
int64_t TovixAlgCoreMemmanComputeBlockSize(int iElementSize, int iNumDims, const int* piDims);
// True when any guard byte of the block differs from the pattern.
bool TovixAlgCoreMemmanCheckGuards(const void* pvData, int iElementSize, int iNumDims, const int* piDims);
void TovixAlgCoreMemmanReportCorruption(const tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreMemAlloc* psAlloc);

// Typed front ends: TovixAlgCoreMemmanAlloc2D(&ppfX, 4, 64, sizeof(T_FLOAT),
// "ppfX", psMem) for any element type (T_FLOAT, T_INT, char, T_BOOL,
// tTovixAlgCoreComplex, structs ...), without casts at the call site.
template <typename T>
inline int TovixAlgCoreMemmanAlloc0D(T** ppOut, int iSizeInBytes, const char* pcName,
                                     tTovixAlgCoreMemManagement* psMem)
{
    void* pv = nullptr;
    const int iResult = TovixAlgCoreMemmanAlloc0D(&pv, iSizeInBytes, pcName, psMem);
    *ppOut = static_cast<T*>(pv);
    return iResult;
}
template <typename T>
inline int TovixAlgCoreMemmanAlloc1D(T** ppOut, int iN0, int iElementSize, const char* pcName,
                                     tTovixAlgCoreMemManagement* psMem)
{
    void* pv = nullptr;
    const int iResult = TovixAlgCoreMemmanAlloc1D(&pv, iN0, iElementSize, pcName, psMem);
    *ppOut = static_cast<T*>(pv);
    return iResult;
}
template <typename T>
inline int TovixAlgCoreMemmanAlloc2D(T** ppOut, int iN0, int iN1, int iElementSize, const char* pcName,
                                     tTovixAlgCoreMemManagement* psMem)
{
    void* pv = nullptr;
    const int iResult = TovixAlgCoreMemmanAlloc2D(&pv, iN0, iN1, iElementSize, pcName, psMem);
    *ppOut = static_cast<T*>(pv);
    return iResult;
}
template <typename T>
inline int TovixAlgCoreMemmanAlloc3D(T** ppOut, int iN0, int iN1, int iN2, int iElementSize, const char* pcName,
                                     tTovixAlgCoreMemManagement* psMem)
{
    void* pv = nullptr;
    const int iResult = TovixAlgCoreMemmanAlloc3D(&pv, iN0, iN1, iN2, iElementSize, pcName, psMem);
    *ppOut = static_cast<T*>(pv);
    return iResult;
}
template <typename T>
inline int TovixAlgCoreMemmanAlloc4D(T** ppOut, int iN0, int iN1, int iN2, int iN3, int iElementSize,
                                     const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    void* pv = nullptr;
    const int iResult = TovixAlgCoreMemmanAlloc4D(&pv, iN0, iN1, iN2, iN3, iElementSize, pcName, psMem);
    *ppOut = static_cast<T*>(pv);
    return iResult;
}
template <typename T>
inline void TovixAlgCoreMemmanFree0D(T** ppPtr, int iSizeInBytes, tTovixAlgCoreMemManagement* psMem)
{
    void* pv = *ppPtr;
    TovixAlgCoreMemmanFree0D(&pv, iSizeInBytes, psMem);
    *ppPtr = static_cast<T*>(pv);
}
template <typename T>
inline void TovixAlgCoreMemmanFree1D(T** ppPtr, int iN0, int iElementSize, tTovixAlgCoreMemManagement* psMem)
{
    void* pv = *ppPtr;
    TovixAlgCoreMemmanFree1D(&pv, iN0, iElementSize, psMem);
    *ppPtr = static_cast<T*>(pv);
}
template <typename T>
inline void TovixAlgCoreMemmanFree2D(T** ppPtr, int iN0, int iN1, int iElementSize,
                                     tTovixAlgCoreMemManagement* psMem)
{
    void* pv = *ppPtr;
    TovixAlgCoreMemmanFree2D(&pv, iN0, iN1, iElementSize, psMem);
    *ppPtr = static_cast<T*>(pv);
}
template <typename T>
inline void TovixAlgCoreMemmanFree3D(T** ppPtr, int iN0, int iN1, int iN2, int iElementSize,
                                     tTovixAlgCoreMemManagement* psMem)
{
    void* pv = *ppPtr;
    TovixAlgCoreMemmanFree3D(&pv, iN0, iN1, iN2, iElementSize, psMem);
    *ppPtr = static_cast<T*>(pv);
}
template <typename T>
inline void TovixAlgCoreMemmanFree4D(T** ppPtr, int iN0, int iN1, int iN2, int iN3, int iElementSize,
                                     tTovixAlgCoreMemManagement* psMem)
{
    void* pv = *ppPtr;
    TovixAlgCoreMemmanFree4D(&pv, iN0, iN1, iN2, iN3, iElementSize, psMem);
    *ppPtr = static_cast<T*>(pv);
}

#endif
