#ifndef TOVIX_CORE_RUNTIME_MODULE_TYPE_H
#define TOVIX_CORE_RUNTIME_MODULE_TYPE_H
// One way for a module to be born and to die.
//
// A module describes itself once, in its .cpp, as a tTovixAlgCoreModuleType:
// key, long name, struct type, how it wants its profiler record, its
// parameter tables and its arrays with their dimensions.  Then
//   ps = TovixAlgCoreModuleCreate<tMyModule>(&kType, psMemParent, psProfilerParent, F, fs);
// makes the memory context, the zeroed struct and the profiler record and
// fills the common head (bActive = 1, psMemManagement, psProfiler,
// iFrameshift, fSampleRate: whichever of them the struct has; only the
// memory context is required);
//   TovixAlgCoreModuleAllocArrays(&kType, ps)
// allocates every listed array (after Init has set the fields that size them),
// and
//   TovixAlgCoreModuleDestroy(&kType, ps)
// releases every array that is allocated, newest first, with the dimensions
// the same list gives, and ends with TovixAlgCoreModuleDeinit.  Init calls it
// on any failure, Free calls it at the end.
//
//   static const tTovixAlgCoreModuleArray kArrays[] = {
//       TOVIX_MODULE_ARRAY(tTovixAlgCoreCommonDelay, ppfRingBuffer,
//                          TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iMaxDelay + ps->iFrameshift),
//   };
//
// The dimension expressions read the typed struct `ps`; their number must
// equal the field's pointer depth (checked at compile time; put an expression
// that holds a comma in parentheses).  Fields they
// read must not change between allocation and release (a module that
// resizes an array releases it with TovixAlgCoreModuleFreeArray first,
// changes the field, then allocates it again).
//
// Two more shapes:
//   TOVIX_MODULE_ARRAY_ROWS(T, ppfFilters, ps->iNumBands, TovixAlgCoreAtLeastOne(ps->piLengths[row]))
// a table of rows, each its own block whose length the second expression
// gives (of `ps` and `row`; a row of length 0 stays null); and
//   TOVIX_MODULE_ARRAY_OF_POINTERS(T, pppsElements, ps->iNumRows, ps->iNumCols)
// an array whose elements are pointers (to sub-modules the module creates
// and frees itself): one dimension less than the pointer depth.
//
// Records: a struct the module allocates in its context beside itself (a
// parameter block handed to the processing thread through a frame swap, a
// control record given to the module's owner) lists its arrays the same way
// in a tTovixAlgCoreRecordType; `ps` in the dimension expressions is then the
// record, which keeps the fields that size its arrays while it lives:
//
//   static const tTovixAlgCoreModuleArray kSetArrays[] = {
//       TOVIX_MODULE_ARRAY(tMySet, ppfCoeffs, ps->iNumSections, 3),
//   };
//   static const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE(tMySet, "psSet", kSetArrays);
//   tMySet* psSet = TovixAlgCoreRecordCreate<tMySet>(&kSetType, psMem, [&](tMySet* p) { p->iNumSections = n; });
//   ...
//   TovixAlgCoreRecordFree(&kSetType, &psSet, psMem);
#include <type_traits>

#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Who gets a profiler record.
enum TovixAlgCoreModuleProfiling
{
    TOVIX_MODULE_PROFILER_NONE = 0,          // never
    TOVIX_MODULE_PROFILER_ALWAYS = 1,        // always (under the parent record, or a root record)
    TOVIX_MODULE_PROFILER_UNDER_PARENT = 2   // only under a parent record
};

enum
{
    // Allocated by the module itself when it needs it (later, or resized);
    // TovixAlgCoreModuleAllocArrays leaves it alone, Destroy still releases it.
    TOVIX_MODULE_ARRAY_MANAGED = 0x01
};

typedef struct tTovixAlgCoreModuleArray
{
    const char* pcName;                             // field name, also the memory manager's name
    void* (*pfField)(void* pvModule);               // address of the pointer field
    int iElementSize;
    int iNumDims;
    void (*pfDims)(const void* pvModule, int* piDims);
    int iFlags;                                     // TOVIX_MODULE_ARRAY_*
    // Table of rows (iNumDims: dimensions of one row; the dims function gives
    // the row count, then a matrix row's width): the first dimension of row
    // iRow, each row a block of its own.  Null for every other array.
    int (*pfRowLength)(const void* pvModule, int iRow);
} tTovixAlgCoreModuleArray;

// Access to the common head of a struct type; null where it has no such field.
typedef struct tTovixAlgCoreModuleHeadAccess
{
    void (*pfFill)(void* pvModule, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                   T_INT iFrameshift, T_FLOAT fSampleRate);
    tTovixAlgCoreMemManagement* (*pfMem)(const void* pvModule);
    tTovixAlgCoreProfiler* (*pfProfiler)(const void* pvModule);
    bool bHasProfiler;
} tTovixAlgCoreModuleHeadAccess;

typedef struct tTovixAlgCoreModuleType
{
    const char* pcKey;        // context key ("Biquad")
    const char* pcLongName;   // "Biquad filter"
    int iSize;                // sizeof the struct
    int iProfiling;           // TovixAlgCoreModuleProfiling
    tTovixAlgCoreModuleHeadAccess sHead;
    const tTovixAlgCoreModuleArray* psArrays;
    int iNumArrays;
    const tTovixAlgCoreParamTable* const* ppsTables;  // parameter sets, for writers and tests
    int iNumTables;
} tTovixAlgCoreModuleType;

// max(n, 1): dimension of arrays that exist even when a count is 0.
inline int TovixAlgCoreAtLeastOne(int n)
{
    return n > 0 ? n : 1;
}

// Creates the module (see above); pcOverrideKey and pcSuffix as for
// TovixAlgCoreModuleInitNamed (null or "" for none).  Null on failure, with
// what was created left to the parent's teardown as the framework does.
void* TovixAlgCoreModuleCreate(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                               tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                               const char* pcOverrideKey = nullptr, const char* pcSuffix = nullptr);
// Allocates every array of the list that is not managed and not allocated
// yet.  0, or 1 after the first failure (arrays allocated so far stay for
// Destroy).
int TovixAlgCoreModuleAllocArrays(const tTovixAlgCoreModuleType* psType, void* pvModule);
// The same for a module whose creation ends here: on a failure the module
// is destroyed.  0, or 1 after the failure.
int TovixAlgCoreModuleAllocArraysOrDestroy(const tTovixAlgCoreModuleType* psType, void* pvModule);
// One array by name: 0, 1 on failure, -1 when the list has no such array.
int TovixAlgCoreModuleAllocArray(const tTovixAlgCoreModuleType* psType, void* pvModule, const char* pcName);
// Releases one array by name when it is allocated (its pointer becomes null).
void TovixAlgCoreModuleFreeArray(const tTovixAlgCoreModuleType* psType, void* pvModule, const char* pcName);
// Releases every allocated array (last listed first); the module stays.
void TovixAlgCoreModuleFreeArrays(const tTovixAlgCoreModuleType* psType, void* pvModule);
// Releases every allocated array (last listed first) and deinitialises the
// module.  Null accepted (0).  The result of TovixAlgCoreModuleDeinit.
int TovixAlgCoreModuleDestroy(const tTovixAlgCoreModuleType* psType, void* pvModule);

// Ends a module whose sub-module could not be freed: its arrays stay for the
// memory context's leak report; the struct, the profiler record and the
// context go as in Destroy.  The result of TovixAlgCoreModuleDeinit.
int TovixAlgCoreModuleAbandon(const tTovixAlgCoreModuleType* psType, void* pvModule);

// A parent's free of one child: a child that exists is freed and its
// pointer becomes null when that worked; on a failure the child stays in
// place (the parent ends its free with that error).  0, or pfFree's error.
template <typename T>
inline int TovixAlgCoreModuleFreeChild(T** pps, int (*pfFree)(T*))
{
    if (*pps == nullptr)
        return 0;
    const int iResult = pfFree(*pps);
    if (iResult == 0)
        *pps = nullptr;
    return iResult;
}
// Children freed in order until one fails: nothing while *piResult holds
// an error, else *piResult becomes the result of this child's free.
template <typename T>
inline void TovixAlgCoreModuleFreeChild(int* piResult, T** pps, int (*pfFree)(T*))
{
    if (*piResult == 0)
        *piResult = TovixAlgCoreModuleFreeChild(pps, pfFree);
}

// The key prefix of a module's settings in pcOut (iSize bytes):
// pcKeyPrefix (null for none) followed by the module's key in its memory
// context, else by pcModuleKey when that is given, else by the type's key.
// 0, or as TovixAlgCoreFormatString when the text does not fit.
int TovixAlgCoreModuleKeyPrefix(const tTovixAlgCoreModuleType* psType, const void* pvModule, const char* pcModuleKey,
                                const char* pcKeyPrefix, char* pcOut, int iSize);

// A small module that is part of its owner and has neither a context nor a
// profiler record of its own: its arrays live in the owner's context psMem
// (kept as the module's psMemManagement), the struct itself in none.  Then
// TovixAlgCoreModuleAllocArrays as for any module; DestroyInOwner releases
// the arrays and the struct.  Null on failure.
void* TovixAlgCoreModuleCreateInOwner(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMem,
                                      T_INT iFrameshift, T_FLOAT fSampleRate);
int TovixAlgCoreModuleDestroyInOwner(const tTovixAlgCoreModuleType* psType, void* pvModule);
template <typename T>
inline T* TovixAlgCoreModuleCreateInOwner(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMem,
                                          T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return static_cast<T*>(TovixAlgCoreModuleCreateInOwner(psType, psMem, iFrameshift, fSampleRate));
}

// Destroy of a module that exchanges blocks through a frame swap (the
// member pSwap): every block the exchange still holds goes to pfFreeBlock
// first.  No processing may run.  Null accepted (0).
template <typename T, typename Block>
inline int TovixAlgCoreModuleDestroy(const tTovixAlgCoreModuleType* psType, T* psModule,
                                     tTovixAlgCoreFrameSwapOf<Block> T::*pSwap, void (*pfFreeBlock)(T*, Block*))
{
    if (psModule == nullptr)
        return 0;
    TovixAlgCoreFrameSwapDrain(&(psModule->*pSwap), psModule, pfFreeBlock);
    return TovixAlgCoreModuleDestroy(psType, static_cast<void*>(psModule));
}

template <typename T>
inline T* TovixAlgCoreModuleCreate(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                                   tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                                   const char* pcOverrideKey = nullptr, const char* pcSuffix = nullptr)
{
    return static_cast<T*>(TovixAlgCoreModuleCreate(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcOverrideKey, pcSuffix));
}

// ------------------------------------------------------------ records

typedef struct tTovixAlgCoreRecordType
{
    const char* pcName;  // the memory manager's name of the struct
    int iSize;           // sizeof the struct
    const tTovixAlgCoreModuleArray* psArrays;
    int iNumArrays;
} tTovixAlgCoreRecordType;

// The zeroed struct alone, in psMem; null on failure.
void* TovixAlgCoreRecordAlloc(const tTovixAlgCoreRecordType* psType, tTovixAlgCoreMemManagement* psMem);
// Every listed array that is not managed and not allocated yet; 0, or 1
// after the first failure (what was allocated stays for the release).
int TovixAlgCoreRecordAllocArrays(const tTovixAlgCoreRecordType* psType, void* pvRecord,
                                  tTovixAlgCoreMemManagement* psMem);
// One managed array by name, once the fields that size it are set: 0, 1 on
// failure, -1 when the list has no such array.
int TovixAlgCoreRecordAllocArray(const tTovixAlgCoreRecordType* psType, void* pvRecord, const char* pcName,
                                 tTovixAlgCoreMemManagement* psMem);
// Releases every allocated array (last listed first), then the struct.
// Null accepted.
void TovixAlgCoreRecordFree(const tTovixAlgCoreRecordType* psType, void* pvRecord, tTovixAlgCoreMemManagement* psMem);
// Releases the arrays alone: for records that live inside another block
// (elements of an array of structs), whose arrays were allocated with
// TovixAlgCoreRecordAllocArrays / ...AllocArray.
void TovixAlgCoreRecordFreeArrays(const tTovixAlgCoreRecordType* psType, void* pvRecord,
                                  tTovixAlgCoreMemManagement* psMem);

// The struct, pfSize(ps) setting the fields that size the arrays, then the
// arrays.  Null on failure, with nothing left allocated.
template <typename T, typename SizeFn>
inline T* TovixAlgCoreRecordCreate(const tTovixAlgCoreRecordType* psType, tTovixAlgCoreMemManagement* psMem,
                                   SizeFn pfSize)
{
    T* ps = static_cast<T*>(TovixAlgCoreRecordAlloc(psType, psMem));
    if (ps == nullptr)
        return nullptr;
    pfSize(ps);
    if (TovixAlgCoreRecordAllocArrays(psType, ps, psMem) != 0)
    {
        TovixAlgCoreRecordFree(psType, ps, psMem);
        return nullptr;
    }
    return ps;
}
// Release through the caller's pointer, which becomes null.
template <typename T>
inline void TovixAlgCoreRecordFree(const tTovixAlgCoreRecordType* psType, T** ppsRecord,
                                   tTovixAlgCoreMemManagement* psMem)
{
    TovixAlgCoreRecordFree(psType, static_cast<void*>(*ppsRecord), psMem);
    *ppsRecord = nullptr;
}

// ------------------------------------------------------------ building

namespace tovix_module_detail
{
template <typename T, typename = void> struct HasActive : std::false_type {};
template <typename T> struct HasActive<T, std::void_t<decltype(&T::bActive)>> : std::true_type {};
template <typename T, bool = HasActive<T>::value> struct ActiveIsBool : std::true_type {};
template <typename T> struct ActiveIsBool<T, true> : std::is_same<decltype(T::bActive), T_BOOL> {};
template <typename T, typename = void> struct HasMem : std::false_type {};
template <typename T> struct HasMem<T, std::void_t<decltype(&T::psMemManagement)>> : std::true_type {};
template <typename T, typename = void> struct HasProfiler : std::false_type {};
template <typename T> struct HasProfiler<T, std::void_t<decltype(&T::psProfiler)>> : std::true_type {};
template <typename T, typename = void> struct HasFrameshift : std::false_type {};
template <typename T> struct HasFrameshift<T, std::void_t<decltype(&T::iFrameshift)>> : std::true_type {};
template <typename T, typename = void> struct HasSampleRate : std::false_type {};
template <typename T> struct HasSampleRate<T, std::void_t<decltype(&T::fSampleRate)>> : std::true_type {};

template <typename T>
void fill(void* pv, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, T_INT iFrameshift,
          T_FLOAT fSampleRate)
{
    T* ps = static_cast<T*>(pv);
    if constexpr (HasActive<T>::value)
        ps->bActive = 1;
    if constexpr (HasMem<T>::value)
        ps->psMemManagement = psMem;
    if constexpr (HasProfiler<T>::value)
        ps->psProfiler = psProfiler;
    if constexpr (HasFrameshift<T>::value)
        ps->iFrameshift = iFrameshift;
    if constexpr (HasSampleRate<T>::value)
        ps->fSampleRate = fSampleRate;
    (void)psMem;
    (void)psProfiler;
    (void)iFrameshift;
    (void)fSampleRate;
}
template <typename T>
tTovixAlgCoreMemManagement* mem(const void* pv)
{
    if constexpr (HasMem<T>::value)
        return static_cast<const T*>(pv)->psMemManagement;
    (void)pv;
    return nullptr;
}
template <typename T>
tTovixAlgCoreProfiler* profiler(const void* pv)
{
    if constexpr (HasProfiler<T>::value)
        return static_cast<const T*>(pv)->psProfiler;
    (void)pv;
    return nullptr;
}

template <typename T> struct Unwrap { using type = T; static constexpr int depth = 0; };
template <typename T> struct Unwrap<T*> { using type = typename Unwrap<T>::type; static constexpr int depth = Unwrap<T>::depth + 1; };

template <typename F>
constexpr int depthOf()
{
    return Unwrap<typename std::remove_cv<typename std::remove_reference<F>::type>::type>::depth;
}

// Size of an element type; void only occurs as the target of pointer
// elements (arrays of void*), which take the pointer's size.
template <typename T> constexpr int sizeOrPointer() { return static_cast<int>(sizeof(T)); }
template <> constexpr int sizeOrPointer<void>() { return static_cast<int>(sizeof(void*)); }

// iPointerLevels 0: the elements are the field's innermost type; 1: they are
// pointers to it (one dimension less).
template <typename F>
constexpr tTovixAlgCoreModuleArray array(const char* pcName, void* (*pfField)(void*),
                                         void (*pfDims)(const void*, int*), int iFlags, int iPointerLevels = 0)
{
    using Field = typename std::remove_cv<typename std::remove_reference<F>::type>::type;
    static_assert(Unwrap<Field>::depth >= 1, "an array field is a pointer");
    return tTovixAlgCoreModuleArray{pcName,
                                    pfField,
                                    iPointerLevels > 0 ? static_cast<int>(sizeof(void*))
                                                       : sizeOrPointer<typename Unwrap<Field>::type>(),
                                    Unwrap<Field>::depth - iPointerLevels,
                                    pfDims,
                                    iFlags,
                                    nullptr};
}

// iRowDims 1: each row a vector; 2: each row a matrix of rowLength rows and
// a second dimension the dims function gives after the row count.
template <typename F, int iRowDims = 1>
constexpr tTovixAlgCoreModuleArray rowTable(const char* pcName, void* (*pfField)(void*),
                                            void (*pfDims)(const void*, int*), int (*pfRowLength)(const void*, int),
                                            int iFlags)
{
    using Field = typename std::remove_cv<typename std::remove_reference<F>::type>::type;
    static_assert(Unwrap<Field>::depth == 1 + iRowDims, "a table of rows is one pointer level above its rows");
    return tTovixAlgCoreModuleArray{pcName, pfField, static_cast<int>(sizeof(typename Unwrap<Field>::type)),
                                    iRowDims, pfDims, iFlags, pfRowLength};
}
}  // namespace tovix_module_detail

template <typename T>
constexpr tTovixAlgCoreModuleHeadAccess TovixAlgCoreModuleHeadOf()
{
    static_assert(tovix_module_detail::ActiveIsBool<T>::value, "a module's bActive is a T_BOOL");
    static_assert(tovix_module_detail::HasMem<T>::value, "a module struct keeps its memory context");
    return tTovixAlgCoreModuleHeadAccess{&tovix_module_detail::fill<T>, &tovix_module_detail::mem<T>,
                                         &tovix_module_detail::profiler<T>,
                                         tovix_module_detail::HasProfiler<T>::value};
}

// A module type without parameter tables or arrays: pass nullptr, 0.
#define TOVIX_MODULE_TYPE(T, key, longName, profiling, arrays, numArrays, tables, numTables) \
    tTovixAlgCoreModuleType                                                                 \
    {                                                                                       \
        key, longName, static_cast<int>(sizeof(T)), profiling, TovixAlgCoreModuleHeadOf<T>(), arrays, numArrays, \
            tables, numTables                                                               \
    }
#define TOVIX_MODULE_COUNT(list) static_cast<int>(sizeof(list) / sizeof(list[0]))
// A record type with its array list (a static array), or without arrays.
#define TOVIX_RECORD_TYPE(T, name, arrays) \
    tTovixAlgCoreRecordType { name, static_cast<int>(sizeof(T)), arrays, TOVIX_MODULE_COUNT(arrays) }
#define TOVIX_RECORD_TYPE_PLAIN(T, name) \
    tTovixAlgCoreRecordType { name, static_cast<int>(sizeof(T)), nullptr, 0 }

#define TOVIX_MODULE_FIELD_FN(T, field) \
    [](void* pv) -> void* { return static_cast<void*>(&static_cast<T*>(pv)->field); }
// Dimensions of `field` from the expressions that follow; iPointerLevels as
// for tovix_module_detail::array.
#define TOVIX_MODULE_DIMS_FN(T, field, iPointerLevels, ...)                                                  \
    [](const void* pv, int* piDims) {                                                                        \
        const T* ps = static_cast<const T*>(pv);                                                             \
        (void)ps;                                                                                            \
        const int piGiven[] = {__VA_ARGS__};                                                                 \
        static_assert(static_cast<int>(sizeof(piGiven) / sizeof(piGiven[0])) ==                             \
                          tovix_module_detail::depthOf<decltype(static_cast<T*>(nullptr)->field)>() -       \
                              (iPointerLevels),                                                              \
                      "give one dimension per pointer level of " #field);                                    \
        for (int i = 0; i < static_cast<int>(sizeof(piGiven) / sizeof(piGiven[0])); ++i)                     \
            piDims[i] = piGiven[i];                                                                          \
    }
#define TOVIX_MODULE_ARRAY_FLAGS(T, field, flags, ...)                                                       \
    tovix_module_detail::array<decltype(static_cast<T*>(nullptr)->field)>(                                   \
        #field, TOVIX_MODULE_FIELD_FN(T, field), TOVIX_MODULE_DIMS_FN(T, field, 0, __VA_ARGS__), flags)
// An array allocated by TovixAlgCoreModuleAllocArrays; the dimensions follow.
#define TOVIX_MODULE_ARRAY(T, field, ...) TOVIX_MODULE_ARRAY_FLAGS(T, field, 0, __VA_ARGS__)
// An array the module allocates itself (TovixAlgCoreModuleAllocArray).
#define TOVIX_MODULE_ARRAY_MANAGED(T, field, ...) \
    TOVIX_MODULE_ARRAY_FLAGS(T, field, TOVIX_MODULE_ARRAY_MANAGED, __VA_ARGS__)
// An array of pointers (one dimension less than the field's pointer depth);
// the pointers start null.
#define TOVIX_MODULE_ARRAY_OF_POINTERS_FLAGS(T, field, flags, ...)                                           \
    tovix_module_detail::array<decltype(static_cast<T*>(nullptr)->field)>(                                   \
        #field, TOVIX_MODULE_FIELD_FN(T, field), TOVIX_MODULE_DIMS_FN(T, field, 1, __VA_ARGS__), flags, 1)
#define TOVIX_MODULE_ARRAY_OF_POINTERS(T, field, ...) TOVIX_MODULE_ARRAY_OF_POINTERS_FLAGS(T, field, 0, __VA_ARGS__)
#define TOVIX_MODULE_ARRAY_OF_POINTERS_MANAGED(T, field, ...) \
    TOVIX_MODULE_ARRAY_OF_POINTERS_FLAGS(T, field, TOVIX_MODULE_ARRAY_MANAGED, __VA_ARGS__)
// The length of row `row` of a table (rowLength, an expression of `ps` and
// `row`).
#define TOVIX_MODULE_ROW_LENGTH_FN(T, rowLength)                                                             \
    [](const void* pv, int row) -> int {                                                                     \
        const T* ps = static_cast<const T*>(pv);                                                             \
        (void)ps;                                                                                            \
        (void)row;                                                                                           \
        return (rowLength);                                                                                  \
    }
// A table of `rows` rows of rowLength elements each (an expression of `ps`
// and `row`); the lengths must not change while the rows are allocated.
#define TOVIX_MODULE_ARRAY_ROWS_FLAGS(T, field, flags, rows, rowLength)                                      \
    tovix_module_detail::rowTable<decltype(static_cast<T*>(nullptr)->field)>(                                \
        #field, TOVIX_MODULE_FIELD_FN(T, field),                                                             \
        [](const void* pv, int* piDims) {                                                                    \
            const T* ps = static_cast<const T*>(pv);                                                         \
            (void)ps;                                                                                        \
            piDims[0] = (rows);                                                                              \
        },                                                                                                   \
        TOVIX_MODULE_ROW_LENGTH_FN(T, rowLength),                                                    \
        flags)
#define TOVIX_MODULE_ARRAY_ROWS(T, field, rows, rowLength) TOVIX_MODULE_ARRAY_ROWS_FLAGS(T, field, 0, rows, rowLength)
// Rows that are matrices [rowLength][width] (width an expression of `ps`),
// allocated by TovixAlgCoreModuleAllocArray / TovixAlgCoreRecordAllocArray.
#define TOVIX_MODULE_ARRAY_MATRIX_ROWS_MANAGED(T, field, rows, rowLength, width)                             \
    tovix_module_detail::rowTable<decltype(static_cast<T*>(nullptr)->field), 2>(                             \
        #field, TOVIX_MODULE_FIELD_FN(T, field),                                                             \
        [](const void* pv, int* piDims) {                                                                    \
            const T* ps = static_cast<const T*>(pv);                                                         \
            (void)ps;                                                                                        \
            piDims[0] = (rows);                                                                              \
            piDims[1] = (width);                                                                             \
        },                                                                                                   \
        TOVIX_MODULE_ROW_LENGTH_FN(T, rowLength),                                                    \
        TOVIX_MODULE_ARRAY_MANAGED)
// Rows whose lengths are known only later (TovixAlgCoreModuleAllocArray).
#define TOVIX_MODULE_ARRAY_ROWS_MANAGED(T, field, rows, rowLength) \
    TOVIX_MODULE_ARRAY_ROWS_FLAGS(T, field, TOVIX_MODULE_ARRAY_MANAGED, rows, rowLength)

#endif
