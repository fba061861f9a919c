#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "module_chain_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

const unsigned char kPattern = TOVIX_RESMAN_DEFAULT_HCD_PATTERN;

bool guardIntact(const void* pv, int iLength)
{
    const unsigned char* pc = static_cast<const unsigned char*>(pv);
    for (int i = 0; i < iLength; i++)
        if (pc[i] != kPattern)
            return false;
    return true;
}

// Pages of [pv, pv + iBytes) that are in memory now (mincore), and how many
// pages the range spans.
std::pair<long, long> residentPages(const void* pv, size_t iBytes)
{
    const uintptr_t iPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t iStart = reinterpret_cast<uintptr_t>(pv) & ~(iPage - 1);
    const uintptr_t iEnd = reinterpret_cast<uintptr_t>(pv) + iBytes;
    const size_t iPages = static_cast<size_t>((iEnd - iStart + iPage - 1) / iPage);
    std::vector<unsigned char> vec(iPages);
    if (mincore(reinterpret_cast<void*>(iStart), iEnd - iStart, vec.data()) != 0)
        return {-1, long(iPages)};
    long iResident = 0;
    for (unsigned char c : vec)
        iResident += (c & 1) != 0 ? 1 : 0;
    return {iResident, long(iPages)};
}

class ArraysTest : public ModuleChainTest
{
protected:
    tTovixAlgCoreMemManagement* icc() { return chain.psIcc->psMemManagement; }
};

// A distinct value per element position, for every element type.
template <typename T>
T valueAt(int iIndex);
template <>
float valueAt<float>(int iIndex) { return 0.5f + static_cast<float>(iIndex); }
template <>
T_INT valueAt<T_INT>(int iIndex) { return 1000 + iIndex; }
template <>
char valueAt<char>(int iIndex) { return static_cast<char>('A' + iIndex % 50); }
template <>
unsigned char valueAt<unsigned char>(int iIndex) { return static_cast<unsigned char>(iIndex % 2); }
template <>
tTovixAlgCoreComplex valueAt<tTovixAlgCoreComplex>(int iIndex)
{
    return {static_cast<float>(iIndex), -static_cast<float>(iIndex)};
}
template <typename T>
bool same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

template <typename T>
void allocateEveryDimension(tTovixAlgCoreMemManagement* psMem, const char* const* ppcNames)
{
    const int e = static_cast<int>(sizeof(T));
    const int iOwn0 = psMem->iOwnBytes;
    const int N0 = 3, N1 = 4, N2 = 5, N3 = 2;
    T* p1 = nullptr;
    T** p2 = nullptr;
    T*** p3 = nullptr;
    T**** p4 = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&p1, N0, e, ppcNames[0], psMem), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&p2, N0, N1, e, ppcNames[1], psMem), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc3D(&p3, N0, N1, N2, e, ppcNames[2], psMem), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc4D(&p4, N0, N1, N2, N3, e, ppcNames[3], psMem), 0);

    // Zeroed, then every element written through plain indexing and read back.
    const T zero{};
    int n = 0;
    for (int i = 0; i < N0; i++)
    {
        EXPECT_TRUE(same(p1[i], zero));
        p1[i] = valueAt<T>(n++);
        for (int j = 0; j < N1; j++)
        {
            EXPECT_TRUE(same(p2[i][j], zero));
            p2[i][j] = valueAt<T>(n++);
            for (int k = 0; k < N2; k++)
            {
                EXPECT_TRUE(same(p3[i][j][k], zero));
                p3[i][j][k] = valueAt<T>(n++);
                for (int l = 0; l < N3; l++)
                {
                    EXPECT_TRUE(same(p4[i][j][k][l], zero));
                    p4[i][j][k][l] = valueAt<T>(n++);
                }
            }
        }
    }
    n = 0;
    for (int i = 0; i < N0; i++)
    {
        EXPECT_TRUE(same(p1[i], valueAt<T>(n++)));
        for (int j = 0; j < N1; j++)
        {
            EXPECT_TRUE(same(p2[i][j], valueAt<T>(n++)));
            for (int k = 0; k < N2; k++)
            {
                EXPECT_TRUE(same(p3[i][j][k], valueAt<T>(n++)));
                for (int l = 0; l < N3; l++)
                    EXPECT_TRUE(same(p4[i][j][k][l], valueAt<T>(n++)));
            }
        }
    }
    // Filling every element touched no guard.
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(psMem, false), 0);

    // Own bytes grew by the four block sizes of the layout.
    const int piDims[] = {N0, N1, N2, N3};
    int64_t iExpected = 0;
    for (int k = 1; k <= 4; k++)
        iExpected += TovixAlgCoreMemmanComputeBlockSize(e, k, piDims);
    EXPECT_EQ(psMem->iOwnBytes - iOwn0, iExpected);

    TovixAlgCoreMemmanFree1D(&p1, N0, e, psMem);
    TovixAlgCoreMemmanFree2D(&p2, N0, N1, e, psMem);
    TovixAlgCoreMemmanFree3D(&p3, N0, N1, N2, e, psMem);
    TovixAlgCoreMemmanFree4D(&p4, N0, N1, N2, N3, e, psMem);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(p3, nullptr);
    EXPECT_EQ(p4, nullptr);
    EXPECT_EQ(psMem->iOwnBytes, iOwn0);
}

}  // namespace

// A new block is in memory page by page before the allocation returns: a
// frame that writes into it later takes no first-touch page fault.  With
// the switch off, a block larger than anything the C heap recycles (64 MB)
// stays unmapped until it is used; not in the thread sanitizer's build,
// whose calloc clears every byte of a block itself.
TEST_F(ArraysTest, NewBlocksAreInMemoryBeforeTheirFirstUse)
{
#if defined(__SANITIZE_THREAD__)
    const bool bCallocClears = true;
#else
    const bool bCallocClears = false;
#endif
    ASSERT_TRUE(TovixAlgCoreMemmanTouchesPages());  // the default
    struct Case
    {
        int iFloats;
        bool bTouch;
    };
    for (const Case c : {Case{3 << 20, true}, Case{16 << 20, true}, Case{16 << 20, false}})
    {
        SCOPED_TRACE(std::to_string(c.iFloats) + (c.bTouch ? " floats touched" : " floats left to the first touch"));
        TovixAlgCoreMemmanSetTouchPages(c.bTouch);
        float* pf = nullptr;
        const int iResult = TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&pf), c.iFloats,
                                                      static_cast<int>(sizeof(float)), "pfCase", icc());
        TovixAlgCoreMemmanSetTouchPages(true);
        ASSERT_EQ(iResult, 0);
        const std::pair<long, long> pages = residentPages(pf, sizeof(float) * size_t(c.iFloats));
        ASSERT_GE(pages.first, 0);
        if (c.bTouch || bCallocClears)
        {
            EXPECT_EQ(pages.first, pages.second);
        }
        else
        {
            EXPECT_LT(pages.first, pages.second / 2);
        }
        EXPECT_EQ(pf[0], 0.0f);  // still what calloc gave
        EXPECT_EQ(pf[c.iFloats - 1], 0.0f);
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&pf), c.iFloats, static_cast<int>(sizeof(float)), icc());
    }
}

TEST_F(ArraysTest, OneDimensionalLayout)
{
    const int iOwn0 = icc()->iOwnBytes;
    float* pf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pf, 10, 4, "pfGain", icc()), 0);
    // Record (64) + guard (4) before the data; 112 bytes in all.
    const tTovixAlgCoreMemAlloc* psAlloc =
        reinterpret_cast<const tTovixAlgCoreMemAlloc*>(reinterpret_cast<const char*>(pf) - 68);
    EXPECT_EQ(psAlloc->pvData, pf);
    EXPECT_EQ(psAlloc->iSizeInBytes, 48);
    EXPECT_EQ(psAlloc->iNumDims, 1);
    EXPECT_EQ(psAlloc->piDims[0], 10);
    EXPECT_EQ(psAlloc->iElementSize, 4);
    EXPECT_STREQ(psAlloc->pcName, "pfGain");
    EXPECT_EQ(icc()->psAllocList, psAlloc);
    EXPECT_EQ(icc()->iOwnBytes - iOwn0, 48);
    EXPECT_TRUE(guardIntact(reinterpret_cast<const char*>(pf) - 4, 4));
    EXPECT_TRUE(guardIntact(pf + 10, 4));
    TovixAlgCoreMemmanFree1D(&pf, 10, 4, icc());

    // A 0-dimensional block has guards on both sides of its data, which is
    // aligned for any struct.
    char* pc = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc0D(&pc, 100, "psEvent", icc()), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pc) % alignof(std::max_align_t), 0u);
    EXPECT_TRUE(guardIntact(pc - 4, 4));
    EXPECT_TRUE(guardIntact(pc + 100, 4));
    TovixAlgCoreMemmanFree0D(&pc, 100, icc());
}

TEST_F(ArraysTest, TwoDimensionalLayoutRowsAreNotContiguous)
{
    float** ppf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppf, 2, 3, 4, "ppfX", icc()), 0);
    const char* pcTable = reinterpret_cast<const char*>(ppf);
    EXPECT_TRUE(guardIntact(pcTable - 4, 4));
    EXPECT_TRUE(guardIntact(pcTable + 2 * sizeof(float*), 4));
    EXPECT_EQ(reinterpret_cast<const char*>(ppf[0]), pcTable + 2 * sizeof(float*) + 4);
    EXPECT_EQ(reinterpret_cast<const char*>(ppf[1]) - reinterpret_cast<const char*>(ppf[0]), 16);
    EXPECT_TRUE(guardIntact(ppf[0] + 3, 4));
    EXPECT_TRUE(guardIntact(ppf[1] + 3, 4));
    // The table starts on a pointer boundary (4 bytes of padding before the
    // leading guard); the rows follow the table's guard directly and are
    // only 4-byte aligned.
    const int piDims[] = {2, 3};
    EXPECT_EQ(TovixAlgCoreMemmanComputeBlockSize(4, 2, piDims), 4 + 4 + 16 + 4 + 2 * (12 + 4));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ppf) % alignof(float*), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ppf[0]) % 8, 4u);
    TovixAlgCoreMemmanFree2D(&ppf, 2, 3, 4, icc());
}

TEST_F(ArraysTest, EveryElementTypeInOneToFourDimensions)
{
    static const char* const ppcFloat[] = {"pfA", "ppfA", "pppfA", "ppppfA"};
    static const char* const ppcInt[] = {"piA", "ppiA", "pppiA", "ppppiA"};
    static const char* const ppcChar[] = {"pcA", "ppcA", "pppcA", "ppppcA"};
    static const char* const ppcBool[] = {"pbA", "ppbA", "pppbA", "ppppbA"};
    static const char* const ppcComplex[] = {"pcxA", "ppcxA", "pppcxA", "ppppcxA"};
    MessageCapture capture;
    allocateEveryDimension<float>(icc(), ppcFloat);
    allocateEveryDimension<T_INT>(icc(), ppcInt);
    allocateEveryDimension<char>(icc(), ppcChar);
    allocateEveryDimension<unsigned char>(icc(), ppcBool);
    allocateEveryDimension<tTovixAlgCoreComplex>(icc(), ppcComplex);
    // Names fit their element sizes: no warnings, no errors.
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING) + capture.count("", TOVIX_MESSAGE_ERROR), 0)
        << capture.dump();
}

TEST_F(ArraysTest, OverrunOfAnyRowIsReportedWithModuleAndVariable)
{
    // One element past the last row of a 1-D to 4-D float array, and past row
    // 0 of a 2-D array.
    for (int k = 1; k <= 4; k++)
    {
        const int piDims[] = {2, 3, 2, 5};
        void* pv = nullptr;
        const char* const ppcNames[] = {"", "pfX", "ppfX", "pppfX", "ppppfX"};
        ASSERT_EQ(TovixAlgCoreMemmanAllocND(&pv, ppcNames[k], icc(), 4, k, piDims), 0);
        void* pvRow = pv;
        for (int l = 0; l < k - 1; l++)
            pvRow = static_cast<void**>(pvRow)[piDims[l] - 1];
        static_cast<float*>(pvRow)[piDims[k - 1]] = 1.0f;

        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(chain.psRoot, true), 1);
        TovixAlgCoreMemmanFreeND(&pv, icc(), 4, k, piDims);
        EXPECT_EQ(pv, nullptr);
        EXPECT_EQ(capture.count("Heap corruption detected in Tovix.Algcore.Speechenh.Icc:", TOVIX_MESSAGE_ERROR), 2)
            << capture.dump();
        EXPECT_EQ(capture.count(std::string("Variable ") + ppcNames[k] + " corrupted!", TOVIX_MESSAGE_ERROR), 2);
    }

    float** ppfX = nullptr;
    float* pfGain = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppfX, 4, 64, 4, "ppfX", icc()), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfGain, 4, 4, "pfGain", icc()), 0);
    ppfX[0][64] = 2.0f;  // lands in the guard after row 0
    EXPECT_FLOAT_EQ(ppfX[1][0], 0.0f);
    MessageCapture capture;
    TovixAlgCoreMemmanFree2D(&ppfX, 4, 64, 4, icc());
    EXPECT_EQ(capture.count("Heap corruption detected in Tovix.Algcore.Speechenh.Icc:"), 1);
    EXPECT_EQ(capture.count("Variable ppfX corrupted!"), 1);
    // The other array of the module is intact.
    TovixAlgCoreMemmanFree1D(&pfGain, 4, 4, icc());
    EXPECT_EQ(capture.count("corrupted"), 1);

    // The leading guard too, and also when the context's teardown finds it.
    float* pfFront = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfFront, 4, 4, "pfFront", icc()), 0);
    reinterpret_cast<unsigned char*>(pfFront)[-1] = 0;
    MessageCapture teardown;
    ASSERT_EQ(ModuleChain::freeModule(&chain.psIcc), 0);
    EXPECT_TRUE(teardown.contains("Heap corruption detected in Tovix.Algcore.Speechenh.Icc:")) << teardown.dump();
    EXPECT_TRUE(teardown.contains("Variable pfFront corrupted!"));
    EXPECT_TRUE(teardown.contains("Memory leak: Auto-free 24 Bytes in In-car communication"));
}

TEST_F(ArraysTest, GuardLengthZero)
{
    TovixAlgCoreResmanGetSettings()->iHeapCorruptionDetectionLength = 0;
    float** ppf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppf, 2, 3, 4, "ppfX", icc()), 0);
    EXPECT_EQ(reinterpret_cast<char*>(ppf[0]), reinterpret_cast<char*>(ppf) + 2 * sizeof(float*));
    EXPECT_EQ(ppf[1], ppf[0] + 3);
    ppf[0][3] = 7.0f;  // the first element of row 1: no guard in between
    EXPECT_FLOAT_EQ(ppf[1][0], 7.0f);
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(chain.psRoot, true), 0);
    TovixAlgCoreMemmanFree2D(&ppf, 2, 3, 4, icc());
    EXPECT_EQ(capture.count("corrupt"), 0);
    // Back to the default before the fixture frees its blocks.
    TovixAlgCoreResmanSetDefaults();
}

TEST_F(ArraysTest, GuardPatternFromSettings)
{
    TovixAlgCoreResmanGetSettings()->cHeapCorruptionDetectionPattern = 0x5A;
    unsigned char* pc = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pc, 5, 1, "pcText", icc()), 0);
    for (int i = -4; i < 0; i++)
        EXPECT_EQ(pc[i], 0x5A);
    for (int i = 5; i < 9; i++)
        EXPECT_EQ(pc[i], 0x5A);
    MessageCapture capture;
    TovixAlgCoreMemmanFree1D(&pc, 5, 1, icc());
    EXPECT_EQ(capture.count("corrupt"), 0);
    TovixAlgCoreResmanSetDefaults();
}

TEST_F(ArraysTest, SizeLimitsNegativeDimensionsAndNoWrap)
{
    struct Case
    {
        int iElementSize;
        int iNumDims;
        int piDims[4];
        bool bAccepted;
        const char* pcMessage;
    };
    const Case cases[] = {
        {4, 2, {65536, 65536}, false, "Cannot allocate memory blocks larger than 1 GB in module Tovix.Algcore.Speechenh.Icc for the variable pfCase!"},
        {4, 3, {2048, 2048, 1024}, false, "Cannot allocate memory blocks larger than 1 GB"},
        {8, 4, {65536, 65536, 65536, 65536}, false, "Cannot allocate memory blocks larger than 1 GB"},
        {1, 1, {0x7FFFFFFF}, false, "Cannot allocate memory blocks larger than 1 GB"},
        {4, 1, {-1}, false, "Invalid array dimensions or element size in module Tovix.Algcore.Speechenh.Icc for the variable pfCase!"},
        {4, 2, {3, -2}, false, "Invalid array dimensions"},
        {0, 1, {3}, false, "Invalid array dimensions"},
        {4, 1, {0}, true, nullptr},
        {4, 2, {0, 5}, true, nullptr},
        {4, 3, {2, 0, 5}, true, nullptr},
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        void* pv = reinterpret_cast<void*>(0x1);
        const int iResult = TovixAlgCoreMemmanAllocND(&pv, "pfCase", icc(), c.iElementSize, c.iNumDims, c.piDims);
        if (c.bAccepted)
        {
            EXPECT_EQ(iResult, 0);
            ASSERT_NE(pv, nullptr);
            EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(icc(), false), 0);
            TovixAlgCoreMemmanFreeND(&pv, icc(), c.iElementSize, c.iNumDims, c.piDims);
            EXPECT_EQ(pv, nullptr);
        }
        else
        {
            EXPECT_EQ(iResult, 1);
            EXPECT_EQ(pv, nullptr);
            EXPECT_TRUE(capture.contains(c.pcMessage, TOVIX_MESSAGE_ERROR)) << capture.dump();
        }
    }

    // The limit itself, by size arithmetic alone: with the 64-byte record a
    // 1-D char array of 2^31 - 73 bytes makes a block of 2^31 - 1 bytes.
    const int iLargest = 0x7FFFFFFF - 64 - 8;
    EXPECT_EQ(TovixAlgCoreMemmanComputeBlockSize(1, 1, &iLargest) + 64, INT64_C(0x7FFFFFFF));
    const int iTooLarge = iLargest + 1;
    void* pv = nullptr;
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreMemmanAlloc1D(&pv, iTooLarge, 1, "pcHuge", icc()), 1);
    EXPECT_TRUE(capture.contains("Cannot allocate memory blocks larger than 1 GB"));
    // A product that would wrap a 32-bit count stays huge in 64 bits.
    const int piWrap[] = {65536, 65536};
    EXPECT_GT(TovixAlgCoreMemmanComputeBlockSize(4, 2, piWrap), INT64_C(0x7FFFFFFF));
    const int iNegative = -5;
    EXPECT_EQ(TovixAlgCoreMemmanComputeBlockSize(4, 1, &iNegative), -1);

    // Releasing with a shape that cannot exist frees nothing.
    float* pf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pf, 4, 4, "pfKeep", icc()), 0);
    float* pfSame = pf;
    MessageCapture release;
    TovixAlgCoreMemmanFree2D(&pf, 65536, 65536, 4, icc());
    EXPECT_TRUE(release.contains("Cannot free memory blocks larger than 1 GB in module Tovix.Algcore.Speechenh.Icc!"));
    EXPECT_EQ(pf, pfSame);
    TovixAlgCoreMemmanFree1D(&pf, 4, 4, icc());
    EXPECT_EQ(pf, nullptr);
}

TEST_F(ArraysTest, HungarianNameCheck)
{
    struct Case
    {
        const char* pcName;
        int iNumDims;
        int iElementSize;
        bool bWarn;
    };
    const Case cases[] = {
        {"ppfSpatialPanningInput", 2, 8, true},
        {"pcConfigKey", 1, 1, false},
        {"ppcOutBufferSpec", 2, 8, false},
        {"ppcOutBufferSpec", 2, 4, true},
        {"pfGain", 1, 8, true},
        {"piIndex", 1, 2, true},
        {"pbFlags", 1, 4, false},   // no rule for bool
        {"pfShort", 2, 8, false},   // fewer 'p' than dimensions: no check
        {"psEvent", 1, 3, false},
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        const int piDims[] = {2, 2};
        void* pv = nullptr;
        ASSERT_EQ(TovixAlgCoreMemmanAllocND(&pv, c.pcName, icc(), c.iElementSize, c.iNumDims, piDims), 0);
        const std::string sWarning = std::string("Variable size mismatch in module Tovix.Algcore.Speechenh.Icc for "
                                                 "the variable ") +
                                     c.pcName + "!";
        EXPECT_EQ(capture.contains(sWarning, TOVIX_MESSAGE_WARNING), c.bWarn) << c.pcName;
        TovixAlgCoreMemmanFreeND(&pv, icc(), c.iElementSize, c.iNumDims, piDims);
    }
    // Without a context no check is made.
    MessageCapture capture;
    float* pf = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pf, 2, 8, "pfNoContext", nullptr), 0);
    TovixAlgCoreMemmanFree1D(&pf, 2, 8, nullptr);
    EXPECT_EQ(capture.count(""), 0) << capture.dump();
}

TEST_F(ArraysTest, VariableArgumentFormsAndNullReleases)
{
    tTovixAlgCoreMemAlloc* psList0 = icc()->psAllocList;
    float*** pppf = nullptr;
    EXPECT_EQ(TovixAlgCoreMemmanAllocVar(reinterpret_cast<void**>(&pppf), "pppfCube", icc(), 4, 3, 2, 3, 4), 0);
    ASSERT_NE(pppf, nullptr);
    pppf[1][2][3] = 5.0f;
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(icc(), false), 0);

    void* pvUntouched = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(TovixAlgCoreMemmanAllocVar(&pvUntouched, "pppppfFive", icc(), 4, 5, 1, 1, 1, 1, 1), -1);
    EXPECT_EQ(pvUntouched, reinterpret_cast<void*>(0x1234));

    // Six dimensions are more than the variable release takes: nothing happens.
    TovixAlgCoreMemmanFreeVar(reinterpret_cast<void**>(&pppf), icc(), 4, 6, 2, 3, 4, 1, 1, 1);
    EXPECT_NE(pppf, nullptr);
    TovixAlgCoreMemmanFreeVar(reinterpret_cast<void**>(&pppf), icc(), 4, 3, 2, 3, 4);
    EXPECT_EQ(pppf, nullptr);

    MessageCapture capture;
    TovixAlgCoreMemmanFree3D(&pppf, 2, 3, 4, 4, icc());
    EXPECT_TRUE(capture.contains("Trying to free memory for zero-pointer in module Tovix.Algcore.Speechenh.Icc!",
                                 TOVIX_MESSAGE_ERROR));
    EXPECT_EQ(icc()->psAllocList, psList0);

    // Up to six dimensions through the array form.
    const int piSix[] = {2, 1, 2, 1, 2, 3};
    void* pvSix = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAllocND(&pvSix, "pfSix", icc(), 4, 6, piSix), 0);
    float****** pf6 = static_cast<float******>(pvSix);
    pf6[1][0][1][0][1][2] = 3.0f;
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(icc(), false), 0);
    TovixAlgCoreMemmanFreeND(&pvSix, icc(), 4, 6, piSix);
    EXPECT_EQ(pvSix, nullptr);
}
