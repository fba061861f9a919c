#ifndef TOVIX_CORE_PAL_PAL_ISA_H
#define TOVIX_CORE_PAL_PAL_ISA_H
// Instruction sets of the vector layer's kernels, chosen at run time.
//
// The processor's features are detected once (libgcc reports AVX2 and
// AVX-512 only when the operating system saves the wider registers).  Each
// kernel family keeps its own choice: the best set it has for this
// processor, capped by a limit that tests and benchmarks lower to run the
// narrower paths.  No -march flag is used anywhere; kernels carry per-function
// target attributes.
#include <atomic>

enum
{
    TOVIX_PAL_CPU_AVX2 = 1,
    TOVIX_PAL_CPU_FMA = 2,
    TOVIX_PAL_CPU_AVX512F = 4,
    // AVX-512F, and copies through 64-byte registers pay on this processor:
    // set where AVX-512F is present and the vendor is not Intel.  Intel's
    // cores split a 64-byte access that crosses a cache line, so rows that
    // start inside a line (the memory manager's rows are 4-byte aligned)
    // copied 64 bytes a piece lost 1.2 to 1.5 times against 32-byte pieces
    // there and gained only on line-aligned rows; AMD's cores with AVX-512
    // (Zen 4 and later) load and store 64 bytes as one access at any
    // offset.  The C library's copies decide the same way.
    TOVIX_PAL_CPU_WIDE_STORES = 8
};

// TOVIX_PAL_CPU_* bits of this processor; 0 off x86 (plain loops only).
int TovixPalCpuFeatures();
// True on x86-64 (SSE2 is always there).
bool TovixPalCpuIsX86();

// One kernel family's choice.  pfBest gives the family's best set on this
// processor (its own numbering, ascending with width).
typedef struct tTovixPalIsaChoice
{
    int (*pfBest)();
    std::atomic<int> iLimit;
    std::atomic<int> iInForce;  // set + 1; 0 until the first call decides
} tTovixPalIsaChoice;

// Decides the set in force on the first call (or after a limit) and keeps it.
int TovixPalIsaDecide(tTovixPalIsaChoice* psChoice);

// The set in force: min(best, limit).  Relaxed atomics: threads racing on
// the first call all store the same value.  Inline so that a member pays
// one load for its choice once decided.
inline int TovixPalIsaInForce(tTovixPalIsaChoice* psChoice)
{
    const int iStored = psChoice->iInForce.load(std::memory_order_relaxed);
    return __builtin_expect(iStored != 0, 1) ? iStored - 1 : TovixPalIsaDecide(psChoice);
}
// The stored state without deciding: 0 before the first decision, else the
// set in force + 1.  For kernel tables indexed without a branch.
inline int TovixPalIsaState(const tTovixPalIsaChoice* psChoice)
{
    return psChoice->iInForce.load(std::memory_order_relaxed);
}

// Caps the choice (tests, benchmarks) and returns the set now in force.
int TovixPalIsaLimit(tTovixPalIsaChoice* psChoice, int iMaxIsa);

// Functions defined between TOVIX_PAL_TARGET_BEGIN("avx2") and
// TOVIX_PAL_TARGET_END are compiled for that instruction set (g++ through
// its target pragma, clang through an attribute pushed onto each function:
// clang does not know g++'s pragma).  Feature names only: g++'s tuning
// options (prefer-vector-width=...) are g++'s own.
#define TOVIX_PAL_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define TOVIX_PAL_TARGET_BEGIN(t) TOVIX_PAL_PRAGMA(clang attribute push(__attribute__((target(t))), apply_to = function))
#define TOVIX_PAL_TARGET_END TOVIX_PAL_PRAGMA(clang attribute pop)
#elif defined(__GNUC__)
#define TOVIX_PAL_TARGET_BEGIN(t) TOVIX_PAL_PRAGMA(GCC push_options) TOVIX_PAL_PRAGMA(GCC target(t))
#define TOVIX_PAL_TARGET_END TOVIX_PAL_PRAGMA(GCC pop_options)
#else
#define TOVIX_PAL_TARGET_BEGIN(t)
#define TOVIX_PAL_TARGET_END
#endif

#endif
