#include "core/common/sigsel.h"

#include <cstring>
#if defined(__GNUC__) && defined(__x86_64__)
#define TOVIX_SIGSEL_X86 1
#include <immintrin.h>
#endif

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_primitives.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSigsel tSigsel;

const char* const kDefaultKey = "Signalsel";

// Uniform noise in [-A, A) has the power A^2 / 3: 1.7334033 gives 0 dB, the
// other two are 30 and 50 dB below it.
const T_FLOAT kNoise0dB = 1.7334033f;
const T_FLOAT kNoiseM30dB = 0.054815028f;
const T_FLOAT kNoiseM50dB = 0.0054815025f;

int outputChannels(const tSigsel* ps, int iRow)
{
    return iRow < ps->iNumSignalsOut ? ps->piNumChannelsOut[iRow] : 0;
}

int allOutputChannels(const tSigsel* ps)
{
    int n = 0;
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
        n += ps->piNumChannelsOut[i];
    return n;
}

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSigsel, bActive, "Active").byDefault(1),
};
// The limits depend on the signals (the highest input index, the channels of
// the chosen input): init checks them itself and clamps without a message.
const tTovixAlgCoreParam kSelection[] = {
    TOVIX_PARAM_MATRIX(tSigsel, ppiSignalMapping, "SelectSignal%d_%d", ps->iNumSignalsOut,
                       ps->piNumChannelsOut[row])
        .min(TOVIX_SIGSEL_DO_NOTHING)
        .ownerChecks()
        .written("Select Signal  %2d_%2d")
        .alsoWritten("SelectSignal%d_%d  ", TOVIX_SIGSEL_SPELLING_PLAIN),
    TOVIX_PARAM_MATRIX(tSigsel, ppiChannelMapping, "SelectChannel%d_%d", ps->iNumSignalsOut,
                       ps->piNumChannelsOut[row])
        .min(-2)
        .ownerChecks()
        .written("Select Channel %2d_%2d")
        .alsoWritten("SelectChannel%d_%d ", TOVIX_SIGSEL_SPELLING_PLAIN),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Signal selection settings", kSettings);
const tTovixAlgCoreParamTable kSelectionTable = TOVIX_PARAM_TABLE("Signal selection", kSelection);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kSelectionTable};

// The channel counts are allocated and filled first; the tables of rows take
// their lengths from them.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tSigsel, piNumChannelsIn, TovixAlgCoreAtLeastOne(ps->iNumSignalsIn)),
    TOVIX_MODULE_ARRAY_MANAGED(tSigsel, piNumChannelsOut, TovixAlgCoreAtLeastOne(ps->iNumSignalsOut)),
    TOVIX_MODULE_ARRAY_ROWS(tSigsel, ppiSignalMapping, TovixAlgCoreAtLeastOne(ps->iNumSignalsOut),
                            TovixAlgCoreAtLeastOne(outputChannels(ps, row))),
    TOVIX_MODULE_ARRAY_ROWS(tSigsel, ppiChannelMapping, TovixAlgCoreAtLeastOne(ps->iNumSignalsOut),
                            TovixAlgCoreAtLeastOne(outputChannels(ps, row))),
    TOVIX_MODULE_ARRAY(tSigsel, pllRoutes, TovixAlgCoreAtLeastOne(2 * ps->iNumRoutes)),
    TOVIX_MODULE_ARRAY(tSigsel, piFirstRoute, TovixAlgCoreAtLeastOne(ps->iNumSignalsOut)),
    TOVIX_MODULE_ARRAY(tSigsel, pfNoiseBuffer, TovixAlgCoreAtLeastOne(ps->iFrameLength)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSigsel, kDefaultKey, "Signal selection", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

int64_t packRoute(int iSignal, int iChannel)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(iChannel)) << 32) |
                                static_cast<uint64_t>(static_cast<uint32_t>(iSignal)));
}

inline int routeSignal(int64_t i64Route)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i64Route) & 0xffffffffu));
}

inline int routeChannel(int64_t i64Route)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i64Route) >> 32));
}

int clampInt(int i, int iLow, int iHigh)
{
    return i < iLow ? iLow : (i > iHigh ? iHigh : i);
}

// The k-th output channel takes the k-th input channel (input signals
// without channels skipped); the rest get zeros (code -1, channel 0).
void setDefaultMapping(tSigsel* ps)
{
    int m = 0, c = 0;
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
        for (int j = 0; j < ps->piNumChannelsOut[i]; ++j)
        {
            while (m < ps->iNumSignalsIn && c >= ps->piNumChannelsIn[m])
            {
                ++m;
                c = 0;
            }
            if (m < ps->iNumSignalsIn)
            {
                ps->ppiSignalMapping[i][j] = m;
                ps->ppiChannelMapping[i][j] = c++;
            }
            else
            {
                ps->ppiSignalMapping[i][j] = TOVIX_SIGSEL_ZEROS;
                ps->ppiChannelMapping[i][j] = 0;
            }
        }
}

// Reads the selection keys: indices are clamped without a message, an input
// signal without channels becomes zeros with a warning.
void readSelection(tSigsel* ps, const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, const char* pcCaller,
                   T_INT iFrameshift, T_FLOAT fSampleRate)
{
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSelectionTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
        for (int j = 0; j < ps->piNumChannelsOut[i]; ++j)
        {
            int m = ps->ppiSignalMapping[i][j];
            m = m > ps->iNumSignalsIn - 1 ? ps->iNumSignalsIn - 1 : m;
            m = m < TOVIX_SIGSEL_DO_NOTHING ? TOVIX_SIGSEL_DO_NOTHING : m;
            int c = ps->ppiChannelMapping[i][j];
            if (m >= 0 && ps->piNumChannelsIn[m] > 0)
            {
                c = clampInt(c, 0, ps->piNumChannelsIn[m] - 1);
            }
            else if (m >= 0)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "%s: Signal %d has no channels. Output signal %d (channel %d) set to zeros.",
                                     pcCaller, m, i, j);
                m = TOVIX_SIGSEL_ZEROS;
            }
            if (m < 0)
                c = -1;
            ps->ppiSignalMapping[i][j] = m;
            ps->ppiChannelMapping[i][j] = c;
        }
}

// What a negative code does to an output channel of a copy variant: float
// signals take zeros or noise, complex and double signals zeros only; "do
// nothing" (and noise for the latter two) leaves the channel.
void fillByCode(int m, T_FLOAT* pfOut, int L)
{
    if (m == TOVIX_SIGSEL_ZEROS)
        TovixPalSet1DFloatToZero(pfOut, L);
    else if (m != TOVIX_SIGSEL_DO_NOTHING)
        TovixPalSet1DFloatToRandomUniform(L, pfOut, TovixAlgCoreCommonSigselNoiseAmplitude(m));
}
void fillByCode(int m, tTovixAlgCoreComplex* pcOut, int L)
{
    if (m == TOVIX_SIGSEL_ZEROS)
        TovixPalSet1DComplexToZero(pcOut, L);
}
void fillByCode(int m, double* pdOut, int L)
{
    if (m == TOVIX_SIGSEL_ZEROS)
        TovixPalSet1DDoubleToZero(pdOut, L);
}

// The vector layer's copies: they also report a missing row.
void layerCopy(const T_FLOAT* pIn, T_FLOAT* pOut, int iLen)
{
    TovixPalCopy1DFloat(pIn, pOut, iLen);
}
void layerCopy(const tTovixAlgCoreComplex* pIn, tTovixAlgCoreComplex* pOut, int iLen)
{
    TovixPalCopy1DComplex(pIn, pOut, iLen);
}
void layerCopy(const double* pIn, double* pOut, int iLen)
{
    TovixPalCopy1DDouble(pIn, pOut, iLen);
}

// The output row of a route from its place word (packed as a route: the
// output signal in the lower, its channel in the upper 32 bits).
template <typename T>
inline T* placeRow(T*** pppOut, const int64_t* pi64Place)
{
    return pppOut[routeSignal(*pi64Place)][routeChannel(*pi64Place)];
}

// One route of a copy variant, whatever it is: a code fills or leaves the
// output, a route onto its own row has nothing to do, a missing row goes to
// the vector layer (which reports it), anything else is copied by the C
// library.
template <typename T>
void copyRoute(int64_t i64Route, T*** pppIn, T* pOut, int L)
{
    const int m = routeSignal(i64Route);
    if (m < 0)
        return fillByCode(m, pOut, L);
    const T* pIn = pppIn[m][routeChannel(i64Route)];
    if (pIn == pOut)
        return;
    if (pIn == nullptr || pOut == nullptr)
        layerCopy(pIn, pOut, L);
    else
        std::memcpy(pOut, pIn, sizeof(T) * size_t(L));
}

// Every route of a frame, one after the other (processors without AVX2).
template <typename T>
__attribute__((noinline)) void copyFramePlain(const tSigsel* ps, T*** pppIn, T*** pppOut)
{
    const int L = ps->iFrameLength;
    if (L <= 0)
        return;
    const int64_t* pi64Route = ps->pllRoutes;
    for (const int64_t* pEnd = ps->pllRoutesEnd; pi64Route != pEnd; pi64Route += 2)
        copyRoute(TovixAlgCoreFieldLoad(pi64Route), pppIn, placeRow(pppOut, pi64Route + 1), L);
}

#if defined(TOVIX_SIGSEL_X86)
// Rows of any element type are copied as bytes: the same bits, NaNs included.
TOVIX_PAL_AVX2 TOVIX_PAL_INLINE __m256i load32(const char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
TOVIX_PAL_AVX2 TOVIX_PAL_INLINE void store32(char* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The first and the last iPieces * 32 bytes of a row of at least that many
// bytes (the two may overlap), the last ones addressed from the row's end:
// every load before the first store.
template <int iPieces>
TOVIX_PAL_AVX2 TOVIX_PAL_INLINE void copyEndsAvx2(const char* s, char* d, const char* sEnd, char* dEnd)
{
    __m256i aFirst[iPieces], aLast[iPieces];
    for (int k = 0; k < iPieces; ++k)
    {
        aFirst[k] = load32(s + 32 * k);
        aLast[k] = load32(sEnd - 32 * (iPieces - k));
    }
    // Stores in address order: neighbours in one cache line can be
    // written together.
    for (int k = 0; k < iPieces; ++k)
        store32(d + 32 * k, aFirst[k]);
    for (int k = 0; k < iPieces; ++k)
        store32(dEnd - 32 * (iPieces - k), aLast[k]);
}

// Length classes of the rows of a frame, chosen once per frame.
enum
{
    kRowsUpTo128,  // bytes
    kRowsUpTo256,
    kRowsLonger
};

// Copies iBytes (a multiple of 4, in the class) between rows that do not
// overlap.  A row of up to 256 bytes (64 samples) is copied as its first and
// last pieces, overlapping in the middle, without a loop; a longer one 128
// bytes at a time and then its last 128 bytes.  In line, so that a frame
// calls nothing.
template <int iClass>
TOVIX_PAL_AVX2 TOVIX_PAL_INLINE void copyRowAvx2(const void* pvSrc, void* pvDst, size_t iBytes)
{
    const char* s = static_cast<const char*>(pvSrc);
    char* d = static_cast<char*>(pvDst);
    const char* sEnd = s + iBytes;
    char* dEnd = d + iBytes;
    if (iClass == kRowsUpTo256)
    {
        copyEndsAvx2<4>(s, d, sEnd, dEnd);
    }
    else if (iClass == kRowsLonger)
    {
        // Offsets from the end, so that the loop needs one register.
        for (ptrdiff_t k = -ptrdiff_t(iBytes); k < -128; k += 128)
            copyEndsAvx2<2>(sEnd + k, dEnd + k, sEnd + k + 128, dEnd + k + 128);
        copyEndsAvx2<2>(sEnd - 128, dEnd - 128, sEnd, dEnd);
    }
    else if (iBytes > 64)
    {
        copyEndsAvx2<2>(s, d, sEnd, dEnd);
    }
    else if (iBytes >= 32)
    {
        copyEndsAvx2<1>(s, d, sEnd, dEnd);
    }
    else if (iBytes >= 16)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sEnd - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dEnd - 16), b);
    }
    else if (iBytes >= 8)
    {
        // Through vector registers too, which leaves the general ones free.
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sEnd - 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), a);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dEnd - 8), b);
    }
    else if (iBytes >= 4)
    {
        _mm_store_ss(reinterpret_cast<float*>(d), _mm_load_ss(reinterpret_cast<const float*>(s)));
    }
}

// Processors whose 64-byte loads and stores run at full width at any offset
// (TOVIX_PAL_CPU_WIDE_STORES): the same rows in 64-byte pieces, half the
// loads and stores of the 32-byte ones.
//
// copyEndsAvx2 in 64-byte pieces: the first and the last iPieces (one or
// two) pieces of the iBytes at s to those at d.  Through the registers
// zmm16 to zmm19, which the compiler does not choose itself: they leave the
// upper halves of ymm0 to ymm15 untouched, so the frame ends without a
// vzeroupper (five to ten per cent of a two-route frame on the processors this
// path serves), and a loop of copies needs no stack frame.
template <int iPieces>
TOVIX_PAL_WIDE TOVIX_PAL_INLINE void copyEndsWide(const char* s, char* d, size_t iBytes)
{
    static_assert(iPieces == 1 || iPieces == 2, "one or two pieces from each end");
    if (iPieces == 1)
        __asm__("vmovdqu64 (%[s]), %%zmm16\n\t"
                "vmovdqu64 -64(%[s],%[n]), %%zmm17\n\t"
                "vmovdqu64 %%zmm16, (%[d])\n\t"
                "vmovdqu64 %%zmm17, -64(%[d],%[n])"
                :
                : [s] "r"(s), [d] "r"(d), [n] "r"(iBytes)
                : "xmm16", "xmm17", "memory");
    else
        __asm__("vmovdqu64 (%[s]), %%zmm16\n\t"
                "vmovdqu64 64(%[s]), %%zmm17\n\t"
                "vmovdqu64 -128(%[s],%[n]), %%zmm18\n\t"
                "vmovdqu64 -64(%[s],%[n]), %%zmm19\n\t"
                "vmovdqu64 %%zmm16, (%[d])\n\t"
                "vmovdqu64 %%zmm17, 64(%[d])\n\t"
                "vmovdqu64 %%zmm18, -128(%[d],%[n])\n\t"
                "vmovdqu64 %%zmm19, -64(%[d],%[n])"
                :
                : [s] "r"(s), [d] "r"(d), [n] "r"(iBytes)
                : "xmm16", "xmm17", "xmm18", "xmm19", "memory");
}

// copyRowAvx2 in 64-byte pieces: a row of up to 256 bytes as its first and
// last one or two pieces, a longer one 256 bytes at a time and then its last
// 256 bytes; rows of up to 64 bytes as on AVX2.
template <int iClass>
TOVIX_PAL_WIDE TOVIX_PAL_INLINE void copyRowWide(const void* pvSrc, void* pvDst, size_t iBytes)
{
    const char* s = static_cast<const char*>(pvSrc);
    char* d = static_cast<char*>(pvDst);
    if (iClass == kRowsUpTo256)
    {
        copyEndsWide<2>(s, d, iBytes);
    }
    else if (iClass == kRowsLonger)
    {
        const char* sEnd = s + iBytes;
        char* dEnd = d + iBytes;
        for (ptrdiff_t k = -ptrdiff_t(iBytes); k < -256; k += 256)
            copyEndsWide<2>(sEnd + k, dEnd + k, 256);
        copyEndsWide<2>(sEnd - 256, dEnd - 256, 256);
    }
    else if (iBytes > 64)
    {
        copyEndsWide<1>(s, d, iBytes);
    }
    else
    {
        copyRowAvx2<kRowsUpTo128>(pvSrc, pvDst, iBytes);
    }
}

// A route word of the frame's loop: true for the usual route, a copy of an
// input row, false for one of the rare ones (a code).
TOVIX_PAL_INLINE bool copyRouteWord(const int64_t* pi64Route, int64_t& i64Route)
{
    i64Route = TovixAlgCoreFieldLoad(pi64Route);
    return __builtin_expect(routeSignal(i64Route) >= 0, 1);
}

// The rows of the route i64Route (a copy) placed at pi64Route, or false
// where one is missing.  iOut and ppOut keep the row table of the output
// signal of the last route: routes of one output follow each other, so it is
// loaded once per output (firstOutput loads it for the frame's first route,
// before the loop, so that the usual frame's loop takes no branch for it).
template <typename T>
TOVIX_PAL_INLINE T** firstOutput(const int64_t* pi64Route, T*** pppOut, int& iOut)
{
    iOut = routeSignal(pi64Route[1]);
    return pppOut[iOut];
}

template <typename T>
TOVIX_PAL_INLINE bool routeRows(int64_t i64Route, const int64_t* pi64Route, T*** pppIn, T*** pppOut, int& iOut,
                                T**& ppOut, const T*& pIn, T*& pOut)
{
    pIn = pppIn[routeSignal(i64Route)][routeChannel(i64Route)];
    const int64_t i64Place = pi64Route[1];
    if (__builtin_expect(routeSignal(i64Place) != iOut, 0))
    {
        iOut = routeSignal(i64Place);
        ppOut = pppOut[iOut];
    }
    pOut = ppOut[routeChannel(i64Place)];
    return __builtin_expect(pIn != nullptr && pOut != nullptr, 1);
}

// The frame from the route at pi64Route up to pEnd with rows of iBytes > 0
// bytes of the class iClass (the module itself is not needed in the loop,
// which leaves every register it uses free to change), in 32-byte pieces or,
// kWide, in 64-byte ones.
template <typename T, int iClass>
TOVIX_PAL_AVX2 void copyRoutesAvx2(const int64_t* pi64Route, T*** pppIn, T*** pppOut, const int64_t* pEnd,
                                   size_t iBytes);
template <typename T, int iClass>
TOVIX_PAL_WIDE void copyRoutesWide(const int64_t* pi64Route, T*** pppIn, T*** pppOut, const int64_t* pEnd,
                                   size_t iBytes);

template <typename T, int iClass, bool kWide>
TOVIX_PAL_INLINE void copyRoutes(const int64_t* pi64Route, T*** pppIn, T*** pppOut, const int64_t* pEnd,
                                 size_t iBytes)
{
    if (kWide)
        copyRoutesWide<T, iClass>(pi64Route, pppIn, pppOut, pEnd, iBytes);
    else
        copyRoutesAvx2<T, iClass>(pi64Route, pppIn, pppOut, pEnd, iBytes);
}

// The same for rows of any length: the class is chosen here.  Rows of 129
// to 256 bytes (frames of 64 samples, the usual frame shift) come first, on
// a path without a taken branch.
template <typename T, bool kWide>
TOVIX_PAL_INLINE void copyFrameAvx2(const int64_t* pi64Route, T*** pppIn, T*** pppOut, const int64_t* pEnd,
                                    size_t iBytes)
{
    if (__builtin_expect(iBytes > 128 && iBytes <= 256, 1))
        return copyRoutes<T, kRowsUpTo256, kWide>(pi64Route, pppIn, pppOut, pEnd, iBytes);
    if (iBytes > 256)
        return copyRoutes<T, kRowsLonger, kWide>(pi64Route, pppIn, pppOut, pEnd, iBytes);
    copyRoutes<T, kRowsUpTo128, kWide>(pi64Route, pppIn, pppOut, pEnd, iBytes);
}

// The route at pi64Route is one of the rare ones (a code, a missing row):
// done here, and the frame goes on with the next route.  Out of line, so
// that the frame's loop keeps its state in registers that need no saving.
template <typename T, int iClass, bool kWide>
__attribute__((noinline)) void rareRouteAvx2(const int64_t* pi64Route, T*** pppIn, T*** pppOut, const int64_t* pEnd,
                                             size_t iBytes)
{
    copyRoute(TovixAlgCoreFieldLoad(pi64Route), pppIn, placeRow(pppOut, pi64Route + 1), int(iBytes / sizeof(T)));
    copyRoutes<T, iClass, kWide>(pi64Route + 2, pppIn, pppOut, pEnd, iBytes);
}

// Every copy in line; the first rare route hands the rest of the frame to
// rareRouteAvx2.  A route onto its own row is copied here too: every piece
// is loaded before it is stored, so the row keeps its bits.  The loop of both
// widths, which differ in their row copy only (a template over the copy
// cannot serve: g++ does not inline a function built for an instruction set
// into one built without it).
#define TOVIX_SIGSEL_COPY_ROUTES(copyRow, kWide)                                          \
    if (pi64Route == pEnd)                                                                \
        return;                                                                           \
    int iOut;                                                                             \
    T** ppOut = firstOutput(pi64Route, pppOut, iOut);                                     \
    int64_t i64Route;                                                                     \
    if (copyRouteWord(pi64Route, i64Route))                                               \
        do                                                                                \
        {                                                                                 \
            const T* pIn;                                                                 \
            T* pOut;                                                                      \
            if (!routeRows(i64Route, pi64Route, pppIn, pppOut, iOut, ppOut, pIn, pOut))   \
                break;                                                                    \
            copyRow<iClass>(pIn, pOut, iBytes);                                           \
            pi64Route += 2;                                                               \
            if (pi64Route == pEnd)                                                        \
                return;                                                                   \
        } while (copyRouteWord(pi64Route, i64Route));                                     \
    rareRouteAvx2<T, iClass, kWide>(pi64Route, pppIn, pppOut, pEnd, iBytes)

template <typename T, int iClass>
TOVIX_PAL_AVX2 void copyRoutesAvx2(const int64_t* pi64Route, T*** pppIn, T*** pppOut, const int64_t* pEnd,
                                   size_t iBytes)
{
    TOVIX_SIGSEL_COPY_ROUTES(copyRowAvx2, false);
}

template <typename T, int iClass>
TOVIX_PAL_WIDE void copyRoutesWide(const int64_t* pi64Route, T*** pppIn, T*** pppOut, const int64_t* pEnd,
                                   size_t iBytes)
{
    TOVIX_SIGSEL_COPY_ROUTES(copyRowWide, true);
}
#undef TOVIX_SIGSEL_COPY_ROUTES
#endif

// One frame of a copy variant on the instruction set in force.  The frame
// reaches its loop through direct jumps, the expected ones falling through:
// a two-route frame is short enough that each taken branch on the way, or an
// indirect jump through a table of loops, costs it several per cent.
template <typename T>
TOVIX_PAL_INLINE void copyFrame(const tSigsel* ps, T*** pppIn, T*** pppOut)
{
#if defined(TOVIX_SIGSEL_X86)
    if (__builtin_expect(tovixpal::avx2InForce() && ps->iFrameLength > 0, 1))
    {
        const size_t iBytes = sizeof(T) * size_t(ps->iFrameLength);
        if (__builtin_expect(tovixpal::wideCopiesInForce(), 1))
            return copyFrameAvx2<T, true>(ps->pllRoutes, pppIn, pppOut, ps->pllRoutesEnd, iBytes);
        return copyFrameAvx2<T, false>(ps->pllRoutes, pppIn, pppOut, ps->pllRoutesEnd, iBytes);
    }
#endif
    copyFramePlain(ps, pppIn, pppOut);
}

// A frame measured by the module's profiler record.
template <typename T>
__attribute__((noinline)) void copyFrameProfiled(const tSigsel* ps, T*** pppIn, T*** pppOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    copyFrame(ps, pppIn, pppOut);
}

// Small modules run without a profiler record: the frame is then a tail
// call.
template <typename T>
inline void copyVariant(tSigsel* ps, T*** pppIn, T*** pppOut)
{
    if (__builtin_expect(ps->psProfiler != nullptr, 0))
        return copyFrameProfiled(ps, pppIn, pppOut);
    copyFrame(ps, pppIn, pppOut);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSigselGetType()
{
    return &kType;
}

T_FLOAT TovixAlgCoreCommonSigselNoiseAmplitude(T_INT iCode)
{
    switch (iCode)
    {
    case TOVIX_SIGSEL_NOISE_M50DB:
        return kNoiseM50dB;
    case TOVIX_SIGSEL_NOISE_M30DB:
        return kNoiseM30dB;
    case TOVIX_SIGSEL_NOISE_0DB:
        return kNoise0dB;
    default:
        return 0.0f;
    }
}

tTovixAlgCoreCommonSigsel* TovixAlgCoreCommonSigselInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                        const char* pcCaller, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                        T_INT iFrameLength, T_INT iNumSignalsIn,
                                                        const T_INT* piNumChannelsIn, T_INT iNumSignalsOut,
                                                        const T_INT* piNumChannelsOut)
{
    if (pcCaller == nullptr)
        pcCaller = "";
    bool bValid = iFrameLength >= 0 && iNumSignalsIn >= 0 && iNumSignalsOut >= 0 &&
                  (iNumSignalsIn == 0 || piNumChannelsIn != nullptr) &&
                  (iNumSignalsOut == 0 || piNumChannelsOut != nullptr);
    for (int k = 0; bValid && k < iNumSignalsIn; ++k)
        bValid = piNumChannelsIn[k] >= 0;
    for (int k = 0; bValid && k < iNumSignalsOut; ++k)
        bValid = piNumChannelsOut[k] >= 0;
    if (!bValid)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Signal selection (%s): invalid frame length, signal count or channel count.", pcCaller);
        return nullptr;
    }
    const char* pcPrefix = (pcKey != nullptr && pcKey[0] != '\0') ? pcKey : kDefaultKey;
    tSigsel* ps = TovixAlgCoreModuleCreate<tSigsel>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameLength = iFrameLength;
    ps->iNumSignalsIn = iNumSignalsIn;
    ps->iNumSignalsOut = iNumSignalsOut;
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "piNumChannelsIn") != 0 ||
        TovixAlgCoreModuleAllocArray(&kType, ps, "piNumChannelsOut") != 0)
    {
        TovixAlgCoreCommonSigselFree(ps);
        return nullptr;
    }
    for (int k = 0; k < iNumSignalsIn; ++k)
        ps->piNumChannelsIn[k] = piNumChannelsIn[k];
    for (int k = 0; k < iNumSignalsOut; ++k)
        ps->piNumChannelsOut[k] = piNumChannelsOut[k];
    ps->iNumRoutes = allOutputChannels(ps);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonSigselFree(ps);
        return nullptr;
    }
    setDefaultMapping(ps);
    if (psConfig != nullptr)
        readSelection(ps, psConfig, pcPrefix, pcCaller, iFrameshift, fSampleRate);
    int64_t* pi64Route = ps->pllRoutes;
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
    {
        ps->piFirstRoute[i] = int(pi64Route - ps->pllRoutes) / 2;
        for (int j = 0; j < ps->piNumChannelsOut[i]; ++j)
        {
            *pi64Route++ = packRoute(ps->ppiSignalMapping[i][j], ps->ppiChannelMapping[i][j]);
            *pi64Route++ = packRoute(i, j);
        }
    }
    ps->pllRoutesEnd = pi64Route;
    return ps;
}

int TovixAlgCoreCommonSigselFree(tTovixAlgCoreCommonSigsel* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

int TovixAlgCoreCommonSigselSetSelection(tTovixAlgCoreCommonSigsel* ps, T_INT iOut, T_INT iOutChannel,
                                         T_INT iSignal, T_INT iInChannel)
{
    if (ps == nullptr || iOut < 0 || iOut >= ps->iNumSignalsOut || iOutChannel < 0 ||
        iOutChannel >= ps->piNumChannelsOut[iOut] || iSignal < TOVIX_SIGSEL_DO_NOTHING ||
        iSignal >= ps->iNumSignalsIn)
        return 1;
    if (iSignal >= 0 && (iInChannel < 0 || iInChannel >= ps->piNumChannelsIn[iSignal]))
        return 1;
    ps->ppiSignalMapping[iOut][iOutChannel] = iSignal;
    ps->ppiChannelMapping[iOut][iOutChannel] = iInChannel;
    TovixAlgCoreFieldStore(&ps->pllRoutes[2 * (ps->piFirstRoute[iOut] + iOutChannel)], packRoute(iSignal, iInChannel));
    return 0;
}

void TovixAlgCoreCommonSigselProcess(tTovixAlgCoreCommonSigsel* ps, T_FLOAT*** pppfIn, T_FLOAT*** pppfOut)
{
    copyVariant(ps, pppfIn, pppfOut);
}

void TovixAlgCoreCommonSigselProcessAdd(tTovixAlgCoreCommonSigsel* ps, T_FLOAT*** pppfIn, T_FLOAT*** pppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int L = ps->iFrameLength;
    const int64_t* pi64Route = ps->pllRoutes;
    for (const int64_t* pEnd = ps->pllRoutesEnd; pi64Route != pEnd; pi64Route += 2)
    {
        const int64_t i64Route = TovixAlgCoreFieldLoad(pi64Route);
        const int m = routeSignal(i64Route);
        if (m >= 0)
        {
            TovixPalAdd1DFloatTo1DFloat(pppfIn[m][routeChannel(i64Route)], placeRow(pppfOut, pi64Route + 1), L);
        }
        else if (m != TOVIX_SIGSEL_ZEROS && m != TOVIX_SIGSEL_DO_NOTHING)
        {
            TovixPalSet1DFloatToRandomUniform(L, ps->pfNoiseBuffer, TovixAlgCoreCommonSigselNoiseAmplitude(m));
            TovixPalAdd1DFloatTo1DFloat(ps->pfNoiseBuffer, placeRow(pppfOut, pi64Route + 1), L);
        }
    }
}

void TovixAlgCoreCommonSigselProcessComplex(tTovixAlgCoreCommonSigsel* ps, tTovixAlgCoreComplex*** pppcIn,
                                            tTovixAlgCoreComplex*** pppcOut)
{
    copyVariant(ps, pppcIn, pppcOut);
}

void TovixAlgCoreCommonSigselProcessDouble(tTovixAlgCoreCommonSigsel* ps, double*** pppdIn, double*** pppdOut)
{
    copyVariant(ps, pppdIn, pppdOut);
}
