// Access to registered entries by dotted path: element addressing in arrays
// of one to four dimensions from the real allocator, scale and type
// conversion against double-precision references, limits and result codes.

#include "core/runtime/sal_access.h"

#include "core/runtime/memman.h"
#include "module_chain_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

const int kFrameShift = 64;
const float kSampleRate = 16000.0f;
const char* const kIccPath = "Tovix.Algcore.Speechenh.Icc";

// Full path of an entry in the Icc module: "pfGain[1]" becomes
// "Tovix.Algcore.Speechenh.Icc.pfGain[1]".
std::string iccPath(const std::string& sRest)
{
    return std::string(kIccPath) + "." + sRest;
}

// Element address by walking the pointer tables of an allocator array.
// Tables need not be pointer-aligned, hence the copies.
char* elementAddress(void* pvData, int iNumDims, const int* piIndices, int iElementSize)
{
    char* pc = static_cast<char*>(pvData);
    // All indices but the last pick a pointer from a table. For [2][3][1] with 4-byte elements
    // this follows entry 2 of the first table, then entry 3 of the second, and the last index adds
    // 4 bytes.
    for (int d = 0; d + 1 < iNumDims; ++d)
    {
        char* pcNext = nullptr;
        std::memcpy(&pcNext, pc + piIndices[d] * sizeof(char*), sizeof pcNext);
        pc = pcNext;
    }
    // Without dimensions the data pointer itself is the address of the scalar.
    return iNumDims > 0 ? pc + piIndices[iNumDims - 1] * iElementSize : pc;
}

// {1, 2} becomes "[1][2]". With no dimensions the text is empty, which the test of one index too
// few uses for one-dimensional arrays.
std::string indexText(int iNumDims, const int* piIndices)
{
    std::string s;
    for (int d = 0; d < iNumDims; ++d)
        s += "[" + std::to_string(piIndices[d]) + "]";
    return s;
}

// Registers an array or, with iNumDims 0, a scalar as a time-domain parameter. The defaults give
// it the frame shift and rate that the dB-per-second references use; a test passes 0 for one of
// them to make that scale unusable.
int addArray(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName, TovixAlgCoreSalDataType eType,
             TovixAlgCoreSalScale eScale, int iNumDims, const int* piDims, int iFrameShift = kFrameShift,
             float fSampleRate = kSampleRate)
{
    tTovixAlgCoreSalDim asDims[5];
    // asDims has room for five dimensions. More would be written past its end, and the non-zero
    // result makes the caller's check for 0 fail.
    if (iNumDims > 5)
        return -100;
    for (int d = 0; d < iNumDims; ++d)
        asDims[d] = {TOVIX_SAL_AXIS_CHANNEL, piDims[d]};
    return TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcName, fSampleRate, iFrameShift, TOVIX_SAL_KIND_PARAMETER,
                                    eType, eScale, TOVIX_SAL_DOMAIN_TIME, iNumDims, iNumDims > 0 ? asDims : nullptr);
}

// Independent scale references in double precision, through the linear
// amplitude: F frame shift, R sample rate.
double toLinear(double x, int iScale, double F, double R)
{
    // Power is the square of the amplitude, and dB is 20 times its log10. A dB-per-second value is
    // the change over one second, so F / R scales it down to one frame: with 64 samples at 16000
    // Hz there are 250 frames a second, and 250 dB per second is 1 dB per frame. Linear and the
    // code 4 take the default branch unchanged.
    switch (iScale)
    {
    case TOVIX_SAL_SCALE_POWER: return std::sqrt(x);
    case TOVIX_SAL_SCALE_DB: return std::pow(10.0, x / 20.0);
    case TOVIX_SAL_SCALE_DBPS: return std::pow(10.0, x / 20.0 * F / R);
    default: return x;
    }
}

// Inverse of toLinear. Chaining the two converts between two scales: -6 dB is an amplitude of
// about 0.5012, which is a power of about 0.2512.
double fromLinear(double a, int iScale, double F, double R)
{
    switch (iScale)
    {
    case TOVIX_SAL_SCALE_POWER: return a * a;
    case TOVIX_SAL_SCALE_DB: return 20.0 * std::log10(a);
    case TOVIX_SAL_SCALE_DBPS: return 20.0 * std::log10(a) * R / F;
    default: return a;
    }
}

// Float pow/log10 cost a few ulp: 1e-5 relative.  A dB-per-second value read
// from a per-frame factor near 1 is worse conditioned: one ulp (2^-23) of the
// factor is 20/ln(10) * 2^-23 dB per frame, i.e. R/F times that per second;
// four ulp of rounding in the chain are allowed for.
double tolerance(double dExpected, int iScale)
{
    // The lower bound of 1 keeps the tolerance at 1e-5 for expected values near zero, where a
    // purely relative one would shrink to nothing.
    double dTolerance = 1e-5 * std::max(1.0, std::fabs(dExpected));
    // With R / F = 250 this adds about 0.001 dB per second, far more than the relative part for
    // the small values used here.
    if (iScale == TOVIX_SAL_SCALE_DBPS)
        dTolerance += 4.0 * 20.0 / std::log(10.0) * std::ldexp(1.0, -23) * kSampleRate / kFrameShift;
    return dTolerance;
}

// iScale is the scale of the expected value, because it selects the tolerance.
void expectClose(double dActual, double dExpected, int iScale, const std::string& sWhat)
{
    EXPECT_NEAR(dActual, dExpected, tolerance(dExpected, iScale)) << sWhat;
}

// Adds a four-element float gain, stored linearly, to the Icc module of the chain. The array lives
// in the fixture and not in the allocator, so a test can look at the elements directly and compare
// them with what path access reports; psGain gives access to the entry's limits, permissions and
// frame shift.
class SalAccess : public ModuleChainTest
{
protected:
    void SetUp() override
    {
        // The chain has to exist before icc() can be used, as it reads the module pointer from it.
        ModuleChainTest::SetUp();
        ASSERT_EQ(addArray(pfGain, icc(), "pfGain", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, 1, kGainDims), 0);
        psGain = TovixAlgCoreSalFindInContext(icc(), "pfGain");
        ASSERT_NE(psGain, nullptr);
    }
    tTovixAlgCoreMemManagement* icc() const { return chain.psIcc->psMemManagement; }

    static constexpr int kGainDims[1] = {4};
    // The elements start at 1.0, which differs from the 0.25 and 0.5 the tests write, so a write
    // to the wrong element shows.
    T_FLOAT pfGain[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    tTovixAlgCoreSalEntry* psGain = nullptr;
};
// Before C++17 a static constexpr array that is passed as a pointer needs this definition outside
// the class, or the program does not link.
constexpr int SalAccess::kGainDims[1];

} // namespace

// Every element type, dimensions 1 to 4, in arrays of the real allocator
// registered in a module below Icc: the types the layer converts are written
// and read back at the addressed element and nowhere else; the others are
// refused as unsupported and left alone.
TEST_F(SalAccess, EveryTypeAndDimensionInAModuleOfTheTree)
{
    // A child of Icc, so its entries are one level deeper in the path than those of the fixture.
    tTestModule64* psPostproc = nullptr;
    ASSERT_EQ(ModuleChain::initModule(&psPostproc, icc(), chain.psIcc->psProfiler, "Postproc", "Post-processing"), 0);
    tTovixAlgCoreMemManagement* psMem = psPostproc->psMemManagement;

    struct Type
    {
        TovixAlgCoreSalDataType iCode;
        char cLetter;  // Hungarian element letter
    };
    const Type types[] = {{TOVIX_SAL_TYPE_CHAR, 'c'},   {TOVIX_SAL_TYPE_INT, 'i'},    {TOVIX_SAL_TYPE_FLOAT, 'f'},
                          {TOVIX_SAL_TYPE_COMPLEX, 'c'}, {TOVIX_SAL_TYPE_DOUBLE, 'd'}, {TOVIX_SAL_TYPE_SHORT, 's'},
                          {TOVIX_SAL_TYPE_UNSIGNED, 'u'}, {TOVIX_SAL_TYPE_BOOL, 'b'}};
    // An array of k dimensions uses the first k sizes. As the sizes all differ, exchanged indices
    // lead to another element or out of range instead of passing unnoticed.
    const int piAllDims[4] = {3, 4, 2, 5};

    struct Array
    {
        char pcName[32];
        int iType;
        int iNumDims;
        void* pvData;
    };
    std::vector<Array> arrays;
    // Eight types times four dimensions are 32 arrays. If the vector grew beyond its reserve, the
    // elements would move and the kept name pointers would dangle.
    arrays.reserve(32);  // names are kept by reference by the allocator
    for (const Type& t : types)
    {
        for (int k = 1; k <= 4; ++k)
        {
            arrays.push_back(Array{});
            Array& a = arrays.back();
            // The letter alone does not tell the types apart, as char and complex both use 'c';
            // the type code keeps the names unique.
            std::string sName = std::string(static_cast<size_t>(k), 'p') + t.cLetter + "Type" +
                                std::to_string(t.iCode) + "Dim" + std::to_string(k);
            std::strcpy(a.pcName, sName.c_str());
            a.iType = t.iCode;
            a.iNumDims = k;
            ASSERT_EQ(TovixAlgCoreMemmanAllocND(&a.pvData, a.pcName, psMem, TovixAlgCoreSalGetElementSize(t.iCode), k,
                                                piAllDims),
                      0);
            // Registered under the same name and with the same sizes as allocated, so that the
            // path and elementAddress refer to the same memory.
            ASSERT_EQ(addArray(a.pvData, psMem, a.pcName, t.iCode, TOVIX_SAL_SCALE_LINEAR, k, piAllDims), 0);
        }
    }

    // Created after the setup, so that it holds just the messages of the path accesses below.
    MessageCapture capture;
    const std::string sModule = iccPath("Postproc.");
    for (const Array& a : arrays)
    {
        const int iSize = TovixAlgCoreSalGetElementSize(a.iType);
        int piLast[4];
        int piMiddle[4];
        for (int d = 0; d < a.iNumDims; ++d)
        {
            // For all four dimensions the last element is [2][3][1][4] and the middle one
            // [1][2][1][2]. Their first indices always differ (2 and 1), so the two writes never
            // hit the same element.
            piLast[d] = piAllDims[d] - 1;
            piMiddle[d] = piAllDims[d] / 2;
        }
        const std::string sLast = sModule + a.pcName + indexText(a.iNumDims, piLast);
        const std::string sMiddle = sModule + a.pcName + indexText(a.iNumDims, piMiddle);
        char* pcLast = elementAddress(a.pvData, a.iNumDims, piLast, iSize);
        char* pcMiddle = elementAddress(a.pvData, a.iNumDims, piMiddle, iSize);

        // Values of the element's own type, distinct per array.
        unsigned char pcOne[8] = {0};
        unsigned char pcTwo[8] = {0};
        // The position in the vector plus one, which works because a refers to the element itself
        // and is not a copy. Starting at 1 keeps the values built from it non-zero, as the count
        // of non-zero elements needs.
        const int iSerial = static_cast<int>(&a - arrays.data()) + 1;
        switch (a.iType)
        {
        case TOVIX_SAL_TYPE_INT:
        {
            const T_INT i1 = -1000 * iSerial, i2 = 7 * iSerial;
            std::memcpy(pcOne, &i1, 4);
            std::memcpy(pcTwo, &i2, 4);
            break;
        }
        case TOVIX_SAL_TYPE_FLOAT:
        {
            const T_FLOAT f1 = -0.25f * static_cast<float>(iSerial), f2 = 3.5f;
            std::memcpy(pcOne, &f1, 4);
            std::memcpy(pcTwo, &f2, 4);
            break;
        }
        case TOVIX_SAL_TYPE_COMPLEX:
        {
            const tTovixAlgCoreComplex c1 = {1.5f, -2.0f * static_cast<float>(iSerial)}, c2 = {-3.0f, 0.125f};
            std::memcpy(pcOne, &c1, 8);
            std::memcpy(pcTwo, &c2, 8);
            break;
        }
        case TOVIX_SAL_TYPE_BOOL:
            pcOne[0] = 1;
            pcTwo[0] = 1;
            break;
        default:
            // Non-zero filler for the types that are refused. The arrays are expected to stay
            // zero, so a write that slipped through would be seen.
            std::memset(pcOne, 0x5A, sizeof pcOne);
            std::memset(pcTwo, 0x5A, sizeof pcTwo);
            break;
        }

        // char, short, unsigned and double can be registered but not transferred by path.
        const bool bSupported = a.iType == TOVIX_SAL_TYPE_INT || a.iType == TOVIX_SAL_TYPE_FLOAT ||
                                a.iType == TOVIX_SAL_TYPE_COMPLEX || a.iType == TOVIX_SAL_TYPE_BOOL;
        const int iExpected = bSupported ? TOVIX_SAL_OK : TOVIX_SAL_ERR_UNSUPPORTED;
        EXPECT_EQ(TovixAlgCoreSalSetValueByPath(psMem, sLast.c_str(), pcOne, TOVIX_SAL_SCALE_LINEAR, a.iType),
                  iExpected)
            << sLast;
        // Any context of the tree serves as the starting point.
        EXPECT_EQ(TovixAlgCoreSalSetValueByPath(chain.psRoot, sMiddle.c_str(), pcTwo, TOVIX_SAL_SCALE_LINEAR,
                                                a.iType),
                  iExpected)
            << sMiddle;

        // The arrays come zeroed from the allocator; the comparison for refused types and the
        // count below both rely on it.
        const unsigned char pcZero[8] = {0};
        EXPECT_EQ(std::memcmp(pcLast, bSupported ? pcOne : pcZero, static_cast<size_t>(iSize)), 0) << sLast;
        EXPECT_EQ(std::memcmp(pcMiddle, bSupported ? pcTwo : pcZero, static_cast<size_t>(iSize)), 0) << sMiddle;

        unsigned char pcRead[8];
        // A filler that none of the written values starts with, so an untouched buffer can be
        // recognised after a refused read.
        std::memset(pcRead, 0xEE, sizeof pcRead);
        EXPECT_EQ(TovixAlgCoreSalGetValueByPath(icc(), sLast.c_str(), pcRead, TOVIX_SAL_SCALE_LINEAR, a.iType),
                  iExpected)
            << sLast;
        if (bSupported)
            EXPECT_EQ(std::memcmp(pcRead, pcOne, static_cast<size_t>(iSize)), 0) << sLast;
        else
            EXPECT_EQ(pcRead[0], 0xEE) << sLast;  // nothing written on failure

        // Exactly the two addressed elements changed: count non-zero elements.
        int iNonZero = 0;
        int piIndex[4] = {0, 0, 0, 0};
        int iTotal = 1;
        for (int d = 0; d < a.iNumDims; ++d)
            iTotal *= piAllDims[d];
        // Splits the running number into indices with the last one moving fastest. For sizes 3 and
        // 4, n = 6 gives 6 % 4 = 2 and then 6 / 4 = 1, which is [1][2].
        for (int n = 0; n < iTotal; ++n)
        {
            int iRest = n;
            for (int d = a.iNumDims - 1; d >= 0; --d)
            {
                piIndex[d] = iRest % piAllDims[d];
                iRest /= piAllDims[d];
            }
            const char* pcElement = elementAddress(a.pvData, a.iNumDims, piIndex, iSize);
            if (std::memcmp(pcElement, pcZero, static_cast<size_t>(iSize)) != 0)
                ++iNonZero;
        }
        EXPECT_EQ(iNonZero, bSupported ? 2 : 0) << a.pcName;

        // One index past the end in each dimension in turn.
        for (int d = 0; d < a.iNumDims; ++d)
        {
            int piBad[4];
            std::memcpy(piBad, piMiddle, sizeof piBad);
            // The size itself is the first invalid index, while the others stay valid. For sizes 3
            // and 4 this tries [3][2] and then [1][4]. The refused types also answer with the
            // index error here, so indices are checked before the type's support.
            piBad[d] = piAllDims[d];
            const std::string sBad = sModule + a.pcName + indexText(a.iNumDims, piBad);
            EXPECT_EQ(TovixAlgCoreSalSetValueByPath(psMem, sBad.c_str(), pcOne, TOVIX_SAL_SCALE_LINEAR, a.iType),
                      TOVIX_SAL_ERR_INDEX)
                << sBad;
        }
        // One index too few and one too many.
        const std::string sFew = sModule + a.pcName + indexText(a.iNumDims - 1, piMiddle);
        // For a one-dimensional array this path has no brackets at all. The dimension error also
        // comes before the unsupported-type error.
        EXPECT_EQ(TovixAlgCoreSalGetValueByPath(psMem, sFew.c_str(), pcRead, TOVIX_SAL_SCALE_LINEAR, a.iType),
                  TOVIX_SAL_ERR_DIMENSIONS)
            << sFew;
        const std::string sMany = sMiddle + "[0]";
        EXPECT_EQ(TovixAlgCoreSalGetValueByPath(psMem, sMany.c_str(), pcRead, TOVIX_SAL_SCALE_LINEAR, a.iType),
                  TOVIX_SAL_ERR_DIMENSIONS)
            << sMany;
    }
    // Path access reports nothing itself.
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();

    // The arrays go back to the context of Postproc, so they are freed before the module that owns
    // it.
    for (Array& a : arrays)
        TovixAlgCoreMemmanFreeND(&a.pvData, psMem, TovixAlgCoreSalGetElementSize(a.iType), a.iNumDims, piAllDims);
    EXPECT_EQ(ModuleChain::freeModule(&psPostproc), 0);
}

TEST_F(SalAccess, EntriesOfMoreThanFourDimensionsCannotBeAddressed)
{
    // Five dimensions can be allocated and registered; the refusal comes from path access alone.
    const int piDims[5] = {2, 2, 2, 2, 2};
    void* pvData = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAllocND(&pvData, "pppppfFive", icc(), 4, 5, piDims), 0);
    ASSERT_EQ(addArray(pvData, icc(), "pppppfFive", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, 5, piDims), 0);
    T_FLOAT f = 1.0f;
    // Neither a complete list of five indices nor a list of four is accepted, so such an entry is
    // never addressed in part.
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pppppfFive[1][1][1][1][1]").c_str(), f, 0),
              TOVIX_SAL_ERR_DIMENSIONS);
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pppppfFive[1][1][1][1]").c_str(), f, 0),
              TOVIX_SAL_ERR_DIMENSIONS);
    TovixAlgCoreMemmanFreeND(&pvData, icc(), 4, 5, piDims);
}

TEST_F(SalAccess, WritesAndReadsInEveryScale)
{
    // One float entry stored in each scale (4 is an unnamed linear).
    static T_FLOAT pfStored[5][4];
    // The position is the scale code. names, pfStored and values below have to keep the same
    // order.
    const char* const names[5] = {"pfStoredLinear", "pfStoredPower", "pfStoredDb", "pfStoredDbps", "pfStored4"};
    for (int s = 0; s < 5; ++s)
        ASSERT_EQ(addArray(pfStored[s], icc(), names[s], TOVIX_SAL_TYPE_FLOAT, static_cast<TovixAlgCoreSalScale>(s),
                           1, kGainDims),
                  0);

    // Frame shift and rate have to be those the entries were registered with, as the library takes
    // them from the entry.
    const double F = kFrameShift, R = kSampleRate;
    // A value in each caller scale, all of the same order of magnitude.
    const T_FLOAT values[5] = {0.5f, 0.25f, -6.0f, 3.0f, 0.75f};
    MessageCapture capture;
    for (int iEntryScale = 0; iEntryScale < 5; ++iEntryScale)
    {
        for (int iCallerScale = 0; iCallerScale < 5; ++iCallerScale)
        {
            // Element 2 serves all combinations, so each write replaces the value of the one
            // before.
            const std::string sPath = iccPath(names[iEntryScale]) + "[2]";
            const std::string sWhat = sPath + " from scale " + std::to_string(iCallerScale);
            const T_FLOAT fValue = values[iCallerScale];
            ASSERT_EQ(TovixAlgCoreSalSetFloat(icc(), sPath.c_str(), fValue, iCallerScale), 0) << sWhat;
            // The reference always goes through the amplitude. For -6 dB written to the power
            // entry it is 10^(-0.3), about 0.5012, and squared about 0.2512.
            const double dExpected = fromLinear(toLinear(fValue, iCallerScale, F, R), iEntryScale, F, R);
            expectClose(pfStored[iEntryScale][2], dExpected, iEntryScale, sWhat);

            // Read back in the caller's scale and in every other one.
            for (int iReadScale = 0; iReadScale < 5; ++iReadScale)
            {
                // Compared with the value written and not with the stored float, so the error of
                // both conversions has to stay within the tolerance of the scale read.
                T_FLOAT fRead = 0.0f;
                ASSERT_EQ(TovixAlgCoreSalGetFloat(icc(), sPath.c_str(), &fRead, iReadScale), 0) << sWhat;
                expectClose(fRead, fromLinear(toLinear(fValue, iCallerScale, F, R), iReadScale, F, R), iReadScale,
                            sWhat + " read in scale " + std::to_string(iReadScale));
            }
        }
    }
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();

    // The figures of the examples, on a linear gain.
    ASSERT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pfGain[1]").c_str(), -6.0f, TOVIX_SAL_SCALE_DB), 0);
    EXPECT_NEAR(pfGain[1], 0.501187f, 1e-6f);
    T_FLOAT fDb = 0.0f;
    ASSERT_EQ(TovixAlgCoreSalGetFloat(icc(), iccPath("pfGain[1]").c_str(), &fDb, TOVIX_SAL_SCALE_DB), 0);
    EXPECT_NEAR(fDb, -6.0f, 1e-5f);
    ASSERT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pfGain[3]").c_str(), 3.0f, TOVIX_SAL_SCALE_DBPS), 0);
    // A frame of 64 samples at 16000 Hz lasts 4 ms, so 3 dB per second is 0.012 dB per frame, a
    // factor of 10^0.0006.
    EXPECT_NEAR(pfGain[3], std::pow(10.0, 3.0 / 20.0 * 64.0 / 16000.0), 1e-6);
    EXPECT_NEAR(pfGain[3], 1.00138f, 1e-5f);
}

TEST_F(SalAccess, DbPerSecondNeedsFrameShiftAndSampleRate)
{
    // Each of the two arrays lacks one of the two values, so each value is seen to be required on
    // its own.
    T_FLOAT pfNoShift[2] = {0.5f, 0.5f};
    T_FLOAT pfNoRate[2] = {0.5f, 0.5f};
    const int piDims[1] = {2};
    ASSERT_EQ(
        addArray(pfNoShift, icc(), "pfNoShift", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, 1, piDims, 0, kSampleRate),
        0);
    ASSERT_EQ(
        addArray(pfNoRate, icc(), "pfNoRate", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, 1, piDims, kFrameShift, 0.0f),
        0);

    for (const char* pcName : {"pfNoShift[0]", "pfNoRate[0]"})
    {
        const std::string sPath = iccPath(pcName);
        EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), sPath.c_str(), 3.0f, TOVIX_SAL_SCALE_DBPS), TOVIX_SAL_ERR_FRAMESHIFT)
            << sPath;
        // A filler that shows that a refused read leaves the caller's variable alone.
        T_FLOAT fRead = 99.0f;
        EXPECT_EQ(TovixAlgCoreSalGetFloat(icc(), sPath.c_str(), &fRead, TOVIX_SAL_SCALE_DBPS), TOVIX_SAL_ERR_FRAMESHIFT)
            << sPath;
        EXPECT_EQ(fRead, 99.0f);
        // Other scales need neither.
        EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), sPath.c_str(), -6.0f, TOVIX_SAL_SCALE_DB), 0) << sPath;
    }
    // The dB write went to element 0; its neighbour keeps the start value.
    EXPECT_EQ(pfNoShift[1], 0.5f);
    EXPECT_NEAR(pfNoShift[0], 0.501187f, 1e-6f);

    // The check holds on the scale itself, also dB per second to dB per second.
    T_FLOAT fOut = 0.0f;
    EXPECT_EQ(TovixAlgCoreSalConvertScale(1.0f, &fOut, TOVIX_SAL_SCALE_DBPS, TOVIX_SAL_SCALE_DBPS, 0, 16000.0f),
              TOVIX_SAL_ERR_FRAMESHIFT);
    EXPECT_EQ(TovixAlgCoreSalConvertScale(1.0f, &fOut, TOVIX_SAL_SCALE_DB, TOVIX_SAL_SCALE_DBPS, 64, 0.0f),
              TOVIX_SAL_ERR_FRAMESHIFT);
    // Both values are negative, so their quotient is positive and a test of the quotient alone
    // would accept them. Each has to be positive by itself.
    EXPECT_EQ(TovixAlgCoreSalConvertScale(1.0f, &fOut, TOVIX_SAL_SCALE_DB, TOVIX_SAL_SCALE_DBPS, -64, -16000.0f),
              TOVIX_SAL_ERR_FRAMESHIFT);
    // Neither scale is dB per second, so zeros for frame shift and rate are no obstacle.
    EXPECT_EQ(TovixAlgCoreSalConvertScale(1.0f, &fOut, TOVIX_SAL_SCALE_DB, TOVIX_SAL_SCALE_POWER, 0, 0.0f), 0);
    // 1 dB is an amplitude of 10^0.05, and its square is 10^0.1, about 1.2589.
    EXPECT_NEAR(fOut, std::pow(10.0, 0.1), 1e-6);
    // Scale codes outside 0..4 are not converted.
    EXPECT_EQ(TovixAlgCoreSalConvertScale(1.0f, &fOut, 5, 0, 64, 16000.0f), TOVIX_SAL_ERR_UNSUPPORTED);
    // A negative scale code is refused through the path functions too, before anything is stored.
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pfGain[0]").c_str(), 1.0f, -1), TOVIX_SAL_ERR_UNSUPPORTED);
    EXPECT_EQ(pfGain[0], 1.0f);
}

TEST_F(SalAccess, BadPathsAndIndicesAreRefusedWithTheirCodes)
{
    struct Case
    {
        const char* pcPath;
        int iExpected;
    };
    const std::string p = std::string(kIccPath) + ".";
    // Paired by position with the codes in expected, so an insertion here needs one at the same
    // place there.
    const std::string paths[] = {
        p + "pfGain[4]",             p + "pfGain",              p + "pfGain[x]",          p + "pfGain[1",
        p + "pfGain[-1]",            p + "pfGain[ 1]",          p + "pfGain[4294967295]", p + "pfGain[99999999999]",
        p + "pfGain[2147483648]",    p + "pfGain[2147483647]",  p + "pfGain[1][0]",       p + "pfGain[1]x[0]",
        p + "pfGain[]",              p + "pfGain[0003]",        p + "pfNope[1]",          p + "pfGa[1]",
        "Tovix.Algcore.Nope.pfGain[1]", "Algcore.Speechenh.Icc.pfGain[1]", "pfGain[1]",   "",
        p + "pfGain[1.5]",
    };
    // 2147483647 is still an int and fails as an index, while 2147483648 already fails in parsing.
    // 4294967295 would turn into -1 if it were cut to 32 bits. Text between two brackets is
    // skipped, so "[1]x[0]" counts as two indices. In "[1.5]" the last '.' lies inside the
    // brackets, so the path is split there and no entry is found.
    const int expected[] = {
        TOVIX_SAL_ERR_INDEX,      TOVIX_SAL_ERR_DIMENSIONS, TOVIX_SAL_ERR_PARSE,      TOVIX_SAL_ERR_PARSE,
        TOVIX_SAL_ERR_PARSE,      TOVIX_SAL_ERR_PARSE,      TOVIX_SAL_ERR_PARSE,      TOVIX_SAL_ERR_PARSE,
        TOVIX_SAL_ERR_PARSE,      TOVIX_SAL_ERR_INDEX,      TOVIX_SAL_ERR_DIMENSIONS, TOVIX_SAL_ERR_DIMENSIONS,
        TOVIX_SAL_OK,             TOVIX_SAL_OK,             TOVIX_SAL_ERR_NOT_FOUND,  TOVIX_SAL_ERR_NOT_FOUND,
        TOVIX_SAL_ERR_NOT_FOUND,  TOVIX_SAL_ERR_NOT_FOUND,  TOVIX_SAL_ERR_NOT_FOUND,  TOVIX_SAL_ERR_NOT_FOUND,
        TOVIX_SAL_ERR_NOT_FOUND,
    };
    static_assert(sizeof paths / sizeof paths[0] == sizeof expected / sizeof expected[0], "one code per path");

    MessageCapture capture;
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i)
    {
        const char* pcPath = paths[i].c_str();
        T_FLOAT pfBefore[4];
        // The whole array is saved, because a badly parsed index could have changed an element
        // other than the one named.
        std::memcpy(pfBefore, pfGain, sizeof pfBefore);
        EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), pcPath, 0.25f, TOVIX_SAL_SCALE_LINEAR), expected[i]) << pcPath;
        // -1 is neither a start value of the array nor the 0.25 written, so a refused read that
        // stores something is noticed.
        T_FLOAT fRead = -1.0f;
        EXPECT_EQ(TovixAlgCoreSalGetFloat(icc(), pcPath, &fRead, TOVIX_SAL_SCALE_LINEAR), expected[i]) << pcPath;
        if (expected[i] == TOVIX_SAL_OK)
            EXPECT_EQ(fRead, 0.25f) << pcPath;
        else
        {
            EXPECT_EQ(fRead, -1.0f) << pcPath;
            EXPECT_EQ(std::memcmp(pfBefore, pfGain, sizeof pfBefore), 0) << pcPath;
        }
    }
    // "[]" is element 0 and "[0003]" element 3.
    EXPECT_EQ(pfGain[0], 0.25f);
    EXPECT_EQ(pfGain[3], 0.25f);
    EXPECT_EQ(pfGain[1], 1.0f);
    EXPECT_EQ(pfGain[2], 1.0f);

    // A missing context and a missing path give the same code as an unknown name.
    EXPECT_EQ(TovixAlgCoreSalSetFloat(nullptr, iccPath("pfGain[0]").c_str(), 1.0f, 0), TOVIX_SAL_ERR_NOT_FOUND);
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), nullptr, 1.0f, 0), TOVIX_SAL_ERR_NOT_FOUND);
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();

    // The lookup of an entry ignores the index list: the result is the entry as a whole, not
    // element 2.
    EXPECT_EQ(TovixAlgCoreSalFindSignal(chain.psRoot, iccPath("pfGain[2]").c_str()), psGain);
    // The entry belongs to Icc. A path that ends one module higher does not find it, so the search
    // does not go down into child modules.
    EXPECT_EQ(TovixAlgCoreSalFindSignal(icc(), "Tovix.Algcore.Speechenh.pfGain"), nullptr);
}

// The parser works on the text alone, without a module tree. It returns the number of indices
// found or a negative code, so a path without brackets gives 0 and not an error.
TEST(SalIndexList, ParsesUpToTheMaximumWithOverflowChecks)
{
    struct Case
    {
        const char* pcPath;
        int iMax;
        int iExpected;
        int piIndices[4];
    };
    // Between brackets just digits count: "+1" and "12a" are refused with -4, and so is a bracket
    // that is never closed. The overflow check goes by value and not by length, so a long run of
    // leading zeros before a 1 still gives 1.
    const Case cases[] = {
        {"A.B.pfX[1][22][333][4444]", 4, 4, {1, 22, 333, 4444}},
        {"A.B.pfX[1][2][3][4][5]", 4, 4, {1, 2, 3, 4}},  // stops at the maximum
        {"A.B.pfX", 4, 0, {}},
        {"A.B.pfX[]", 4, 1, {0}},
        {"A.B.pfX[2147483647]", 4, 1, {2147483647}},
        {"A[7].B.pfX[3]", 4, 1, {3}},  // only after the last '.'
        {"A.B.pfX[1]ab[2]", 4, 2, {1, 2}},
        {"A.B.pfX[2147483648]", 4, -4, {}},
        {"A.B.pfX[00000000000000000000000001]", 4, 1, {1}},
        {"A.B.pfX[12a]", 4, -4, {}},
        {"A.B.pfX[+1]", 4, -4, {}},
        {"A.B.pfX[1][", 4, -4, {}},
    };
    for (const Case& c : cases)
    {
        // The filler makes a counted but unwritten index show up in the comparison. After an error
        // the count is negative and the loop below does not run.
        int piOut[4] = {-7, -7, -7, -7};
        const int iCount = TovixAlgCoreSalParseIndexList(c.pcPath, piOut, c.iMax);
        EXPECT_EQ(iCount, c.iExpected) << c.pcPath;
        for (int i = 0; i < iCount; ++i)
            EXPECT_EQ(piOut[i], c.piIndices[i]) << c.pcPath << " index " << i;
    }
}

TEST_F(SalAccess, TypeMustMatchAndPermissionsAreChecked)
{
    T_BOOL b = 7;
    // Path access demands the registered type. It does not convert a float element to bool,
    // although TovixAlgCoreSalStoreValue can do so.
    EXPECT_EQ(TovixAlgCoreSalGetBool(icc(), iccPath("pfGain[0]").c_str(), &b, 0), TOVIX_SAL_ERR_DATA_TYPE);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(TovixAlgCoreSalSetBool(icc(), iccPath("pfGain[0]").c_str(), 1, 0), TOVIX_SAL_ERR_DATA_TYPE);
    // The generic function compares the type code passed by the caller with that of the entry, as
    // the void pointer itself says nothing about the type.
    const T_INT i = 3;
    EXPECT_EQ(TovixAlgCoreSalSetValueByPath(icc(), iccPath("pfGain[0]").c_str(), &i, 0, TOVIX_SAL_TYPE_INT),
              TOVIX_SAL_ERR_DATA_TYPE);
    EXPECT_EQ(pfGain[0], 1.0f);

    T_FLOAT f = 0.0f;
    // Just the read bit is taken away, so the write that follows has to succeed: the two
    // permissions are independent.
    psGain->cAccess = TOVIX_SAL_ACCESS_ALL & ~TOVIX_SAL_ACCESS_READ;
    EXPECT_EQ(TovixAlgCoreSalGetFloat(icc(), iccPath("pfGain[0]").c_str(), &f, 0), TOVIX_SAL_ERR_READ);
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pfGain[0]").c_str(), 0.5f, 0), 0);
    psGain->cAccess = TOVIX_SAL_ACCESS_ALL & ~TOVIX_SAL_ACCESS_WRITE;
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pfGain[0]").c_str(), 0.25f, 0), TOVIX_SAL_ERR_WRITE);
    EXPECT_EQ(TovixAlgCoreSalGetFloat(icc(), iccPath("pfGain[0]").c_str(), &f, 0), 0);
    // Still the 0.5 written while reading was blocked, not the 0.25 that was refused.
    EXPECT_EQ(f, 0.5f);
    // Permission is checked before the indices.
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pfGain[9]").c_str(), 0.25f, 0), TOVIX_SAL_ERR_WRITE);
}

TEST_F(SalAccess, ScalarBoolAndIntEntries)
{
    // Scalars are registered with no dimensions and are addressed by their bare name.
    T_BOOL bIccOn = 0;
    T_INT iDelay = 0;
    ASSERT_EQ(addArray(&bIccOn, icc(), "bIccOn", TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, 0, nullptr), 0);
    ASSERT_EQ(addArray(&iDelay, icc(), "iDelay", TOVIX_SAL_TYPE_INT, TOVIX_SAL_SCALE_LINEAR, 0, nullptr), 0);

    EXPECT_EQ(TovixAlgCoreSalSetBool(icc(), iccPath("bIccOn").c_str(), 1, TOVIX_SAL_SCALE_LINEAR), 0);
    EXPECT_EQ(bIccOn, 1);
    T_BOOL b = 0;
    // The entry is stored with scale 0 and read with scale 4, which are treated as equal, so the
    // restriction on bools does not apply.
    EXPECT_EQ(TovixAlgCoreSalGetBool(icc(), iccPath("bIccOn").c_str(), &b, TOVIX_SAL_SCALE_LINEAR_4), 0);
    EXPECT_EQ(b, 1);
    // A bool has no dB value.
    EXPECT_EQ(TovixAlgCoreSalSetBool(icc(), iccPath("bIccOn").c_str(), 0, TOVIX_SAL_SCALE_DB),
              TOVIX_SAL_ERR_UNSUPPORTED);
    EXPECT_EQ(bIccOn, 1);
    // Even index 0 is too much for a scalar.
    EXPECT_EQ(TovixAlgCoreSalGetBool(icc(), iccPath("bIccOn[0]").c_str(), &b, 0), TOVIX_SAL_ERR_DIMENSIONS);

    // An int entry takes a dB value truncated toward zero ...
    T_INT iValue = 20;
    EXPECT_EQ(TovixAlgCoreSalSetValueByPath(icc(), iccPath("iDelay").c_str(), &iValue, TOVIX_SAL_SCALE_DB,
                                            TOVIX_SAL_TYPE_INT),
              0);
    // 20 dB is 10^(20/20) = 10.
    EXPECT_EQ(iDelay, 10);
    iValue = 6;
    EXPECT_EQ(TovixAlgCoreSalSetValueByPath(icc(), iccPath("iDelay").c_str(), &iValue, TOVIX_SAL_SCALE_DB,
                                            TOVIX_SAL_TYPE_INT),
              0);
    // 6 dB is about 1.995, and cutting off the fraction leaves 1.
    EXPECT_EQ(iDelay, 1);
    // ... but not one that leaves the int range.
    iValue = 400;
    EXPECT_EQ(TovixAlgCoreSalSetValueByPath(icc(), iccPath("iDelay").c_str(), &iValue, TOVIX_SAL_SCALE_DB,
                                            TOVIX_SAL_TYPE_INT),
              TOVIX_SAL_ERR_LIMITS);
    // 400 dB would be 10^20, far beyond the largest int, and the old value stays.
    EXPECT_EQ(iDelay, 1);
    iValue = 0;
    EXPECT_EQ(TovixAlgCoreSalGetValueByPath(icc(), iccPath("iDelay").c_str(), &iValue, TOVIX_SAL_SCALE_POWER,
                                            TOVIX_SAL_TYPE_INT),
              0);
    // The stored 1 is squared for the power scale and stays 1; iValue was cleared first, so the 1
    // comes from the read.
    EXPECT_EQ(iValue, 1);
}

TEST_F(SalAccess, ComplexKeepsItsPhaseOnlyAtEqualScales)
{
    tTovixAlgCoreComplex pcSpec[3] = {};
    const int piDims[1] = {3};
    ASSERT_EQ(addArray(pcSpec, icc(), "pcSpec", TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, 1, piDims), 0);
    // A 3-4-5 triangle, so the magnitude is exactly 5.
    const tTovixAlgCoreComplex c = {3.0f, 4.0f};
    EXPECT_EQ(TovixAlgCoreSalSetValueByPath(icc(), iccPath("pcSpec[1]").c_str(), &c, TOVIX_SAL_SCALE_LINEAR,
                                            TOVIX_SAL_TYPE_COMPLEX),
              0);
    // Caller and entry are both linear, so real and imaginary part pass through unchanged.
    EXPECT_EQ(pcSpec[1].re, 3.0f);
    EXPECT_EQ(pcSpec[1].im, 4.0f);
    // In dB the magnitude 5 is the value: stored 10^(5/20) with no phase.
    EXPECT_EQ(TovixAlgCoreSalSetValueByPath(icc(), iccPath("pcSpec[2]").c_str(), &c, TOVIX_SAL_SCALE_DB,
                                            TOVIX_SAL_TYPE_COMPLEX),
              0);
    EXPECT_NEAR(pcSpec[2].re, std::pow(10.0, 0.25), 1e-6);
    EXPECT_EQ(pcSpec[2].im, 0.0f);
    tTovixAlgCoreComplex r = {};
    // The scale now differs from that of the entry, so the result is the squared magnitude, 9 + 16
    // = 25, in the real part and 0 in the imaginary part.
    EXPECT_EQ(TovixAlgCoreSalGetValueByPath(icc(), iccPath("pcSpec[1]").c_str(), &r, TOVIX_SAL_SCALE_POWER,
                                            TOVIX_SAL_TYPE_COMPLEX),
              0);
    EXPECT_NEAR(r.re, 25.0f, 1e-5f);
    EXPECT_EQ(r.im, 0.0f);
}

TEST_F(SalAccess, LimitsRefuseValuesOutsideAndNonFiniteOnes)
{
    ASSERT_EQ(TovixAlgCoreSalSetMinValue(psGain, 0.1f, TOVIX_SAL_SCALE_LINEAR), 0);
    // A limit is converted to the scale of the entry when it is set, so later checks compare
    // stored values directly.
    ASSERT_EQ(TovixAlgCoreSalSetMaxValue(psGain, 0.0f, TOVIX_SAL_SCALE_DB), 0);  // 0 dB: stored as 1.0
    EXPECT_TRUE(TovixAlgCoreSalHasMinValue(psGain));
    EXPECT_TRUE(TovixAlgCoreSalHasMaxValue(psGain));
    EXPECT_FLOAT_EQ(TovixAlgCoreSalGetMaxValue(psGain), 1.0f);
    EXPECT_FLOAT_EQ(TovixAlgCoreSalGetMinValue(psGain), 0.1f);

    // Inside the limits and different from the refused values, so a write that should not have
    // happened changes it.
    pfGain[0] = 0.5f;
    const std::string sPath = iccPath("pfGain[0]");
    struct Case
    {
        T_FLOAT fValue;
        int iScale;
        int iExpected;
    };
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // Limits apply to the converted value and include their ends. A NaN compares false with both
    // limits, so a plain test for too small or too large would let it pass; it has to be refused
    // explicitly.
    const Case cases[] = {
        {2.0f, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_ERR_LIMITS},
        {0.05f, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_ERR_LIMITS},
        {fNan, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_ERR_LIMITS},
        {fInf, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_ERR_LIMITS},
        {-fInf, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_ERR_LIMITS},
        {fNan, TOVIX_SAL_SCALE_DB, TOVIX_SAL_ERR_LIMITS},
        {-fInf, TOVIX_SAL_SCALE_DB, TOVIX_SAL_ERR_LIMITS},     // 0 linear, below 0.1
        {1.0f, TOVIX_SAL_SCALE_DB, TOVIX_SAL_ERR_LIMITS},      // 1.122
        {1.0f, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_OK},           // on the limit
        {0.1f, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_OK},
        {-6.0f, TOVIX_SAL_SCALE_DB, TOVIX_SAL_OK},
    };
    for (const Case& c : cases)
    {
        // Taken anew for each case, since the accepted ones at the end of the table change the
        // element.
        const T_FLOAT fBefore = pfGain[0];
        const int iResult = TovixAlgCoreSalSetFloat(icc(), sPath.c_str(), c.fValue, c.iScale);
        EXPECT_EQ(iResult, c.iExpected) << c.fValue << " in scale " << c.iScale;
        if (c.iExpected != TOVIX_SAL_OK)
            EXPECT_EQ(pfGain[0], fBefore) << c.fValue;
        else
            EXPECT_NEAR(pfGain[0], toLinear(c.fValue, c.iScale, kFrameShift, kSampleRate), 1e-6) << c.fValue;
    }

    // Without limits a non-finite value is the caller's business.
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pfGain[1]").c_str(), 1.0f, 0), 0);
    // Clears the bits that mark the limits as set. The limit values stay in the entry but are no
    // longer applied.
    psGain->cState = 0;
    EXPECT_EQ(TovixAlgCoreSalSetFloat(icc(), iccPath("pfGain[1]").c_str(), fInf, 0), 0);
    EXPECT_EQ(pfGain[1], fInf);

    // A bool entry accepts its values without limits and cannot be limited.
    T_BOOL bOn = 0;
    ASSERT_EQ(addArray(&bOn, icc(), "bOn", TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, 0, nullptr), 0);
    EXPECT_EQ(TovixAlgCoreSalSetBool(icc(), iccPath("bOn").c_str(), 1, 0), 0);
    EXPECT_EQ(bOn, 1);
    tTovixAlgCoreSalEntry* psOn = TovixAlgCoreSalFindInContext(icc(), "bOn");
    // Setting a limit on a bool entry succeeds; it is the next write that fails, because the range
    // check has no rule for bools.
    ASSERT_EQ(TovixAlgCoreSalSetMaxValue(psOn, 1.0f, 0), 0);
    EXPECT_EQ(TovixAlgCoreSalSetBool(icc(), iccPath("bOn").c_str(), 0, 0), TOVIX_SAL_ERR_UNSUPPORTED);
    EXPECT_EQ(bOn, 1);

    // Limits that cannot be converted, or are not numbers, are refused.
    EXPECT_EQ(TovixAlgCoreSalSetMinValue(nullptr, 0.0f, 0), -1);
    EXPECT_EQ(TovixAlgCoreSalSetMaxValue(nullptr, 0.0f, 0), -1);
    // Starts again without limit bits, so the state compared at the end shows which of the
    // following calls took effect.
    psGain->cState = 0;
    psGain->iFrameShift = 0;
    // Without a frame shift the dB-per-second value cannot be converted to the entry's scale.
    EXPECT_EQ(TovixAlgCoreSalSetMinValue(psGain, 1.0f, TOVIX_SAL_SCALE_DBPS), -2);
    EXPECT_EQ(TovixAlgCoreSalSetMaxValue(psGain, fNan, TOVIX_SAL_SCALE_LINEAR), -2);
    EXPECT_EQ(TovixAlgCoreSalSetMaxValue(psGain, -1.0f, TOVIX_SAL_SCALE_POWER), 0);  // sqrt of max(x, 0)
    EXPECT_EQ(TovixAlgCoreSalGetMaxValue(psGain), 0.0f);
    // Just the last call set its bit. The refused minimum and the refused NaN maximum left the
    // state unchanged.
    EXPECT_EQ(psGain->cState, TOVIX_SAL_STATE_HAS_MAX);
}

TEST_F(SalAccess, RangeCheckByType)
{
    // An entry outside any context is enough, as the check works on its state bits, limits and
    // type.
    tTovixAlgCoreSalEntry sEntry{};
    sEntry.cState = TOVIX_SAL_STATE_HAS_MIN | TOVIX_SAL_STATE_HAS_MAX;
    sEntry.fMinValue = -2.0f;
    sEntry.fMaxValue = 5.0f;

    sEntry.iDataType = TOVIX_SAL_TYPE_INT;
    // Both limits belong to the range: 5 passes, while 6 and -3 are outside -2 to 5.
    T_INT i = 5;
    EXPECT_EQ(TovixAlgCoreSalCheckRange(&sEntry, &i), 0);
    i = 6;
    EXPECT_EQ(TovixAlgCoreSalCheckRange(&sEntry, &i), TOVIX_SAL_ERR_LIMITS);
    i = -3;
    EXPECT_EQ(TovixAlgCoreSalCheckRange(&sEntry, &i), TOVIX_SAL_ERR_LIMITS);

    sEntry.iDataType = TOVIX_SAL_TYPE_COMPLEX;  // by magnitude
    // The magnitude 5 lies exactly on the upper limit. With 4.1 as the imaginary part it is about
    // 5.08 and fails.
    tTovixAlgCoreComplex c = {3.0f, 4.0f};
    EXPECT_EQ(TovixAlgCoreSalCheckRange(&sEntry, &c), 0);
    c = {3.0f, 4.1f};
    EXPECT_EQ(TovixAlgCoreSalCheckRange(&sEntry, &c), TOVIX_SAL_ERR_LIMITS);
    c = {0.0f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_EQ(TovixAlgCoreSalCheckRange(&sEntry, &c), TOVIX_SAL_ERR_LIMITS);

    // The value 0 would lie within the limits; the refusal is due to the type alone. 42 stands for
    // a code that is no type at all.
    for (int iType : std::vector<int>{TOVIX_SAL_TYPE_CHAR, TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_TYPE_DOUBLE, 42})
    {
        sEntry.iDataType = iType;
        double d = 0.0;
        EXPECT_EQ(TovixAlgCoreSalCheckRange(&sEntry, &d), TOVIX_SAL_ERR_UNSUPPORTED) << iType;
    }
    // The data type is still the 42 from the loop, so this also shows that an entry without limits
    // is accepted before its type is looked at.
    sEntry.cState = TOVIX_SAL_STATE_RECORD | TOVIX_SAL_STATE_WAV;  // no limit bits: anything passes
    double d = 0.0;
    EXPECT_EQ(TovixAlgCoreSalCheckRange(&sEntry, &d), 0);
}

TEST(SalConversion, TypeTableAtEqualScales)
{
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    // One member for each type that can be converted. iType says which of them is the input; the
    // others are left at zero.
    struct In
    {
        int iType;
        T_INT i;
        T_FLOAT f;
        tTovixAlgCoreComplex c;
        T_BOOL b;
    };
    // Returns a pointer into the argument itself, so the argument has to outlive the use of the
    // pointer, as the elements of cases do.
    auto source = [](const In& in) -> const void* {
        switch (in.iType)
        {
        case TOVIX_SAL_TYPE_INT: return &in.i;
        case TOVIX_SAL_TYPE_FLOAT: return &in.f;
        case TOVIX_SAL_TYPE_COMPLEX: return &in.c;
        default: return &in.b;
        }
    };
    struct Case
    {
        In in;
        // INT_MIN is a marker here and cannot be an expected value in the table; that it converts
        // is checked separately below.
        T_INT iInt;              // expected as int (INT_MIN: refused with -9)
        T_FLOAT fFloat;          // expected as float
        tTovixAlgCoreComplex c;  // expected as complex
        T_BOOL b;                // expected as bool
    };
    // Conversion to int cuts toward zero: -2.7 gives -2, and 0.4 gives 0 although it is true as a
    // bool. A complex value counts by its magnitude for int and float, so 3 - 4i gives 5, and it
    // is false only if both parts are zero. 3e9 exceeds the int range but fits the other types.
    const Case cases[] = {
        {{TOVIX_SAL_TYPE_INT, -7, 0, {}, 0}, -7, -7.0f, {-7.0f, 0.0f}, 1},
        {{TOVIX_SAL_TYPE_INT, 0, 0, {}, 0}, 0, 0.0f, {0.0f, 0.0f}, 0},
        {{TOVIX_SAL_TYPE_FLOAT, 0, -2.7f, {}, 0}, -2, -2.7f, {-2.7f, 0.0f}, 1},
        {{TOVIX_SAL_TYPE_FLOAT, 0, 0.4f, {}, 0}, 0, 0.4f, {0.4f, 0.0f}, 1},
        {{TOVIX_SAL_TYPE_FLOAT, 0, 3e9f, {}, 0}, INT_MIN, 3e9f, {3e9f, 0.0f}, 1},
        {{TOVIX_SAL_TYPE_COMPLEX, 0, 0, {3.0f, -4.0f}, 0}, 5, 5.0f, {3.0f, -4.0f}, 1},
        {{TOVIX_SAL_TYPE_COMPLEX, 0, 0, {0.0f, 1e-3f}, 0}, 0, 1e-3f, {0.0f, 1e-3f}, 1},
        {{TOVIX_SAL_TYPE_COMPLEX, 0, 0, {0.0f, 0.0f}, 0}, 0, 0.0f, {0.0f, 0.0f}, 0},
        {{TOVIX_SAL_TYPE_BOOL, 0, 0, {}, 1}, 1, 1.0f, {1.0f, 0.0f}, 1},
        {{TOVIX_SAL_TYPE_BOOL, 0, 0, {}, 0}, 0, 0.0f, {0.0f, 0.0f}, 0},
    };
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; ++n)
    {
        const Case& c = cases[n];
        const void* pvSource = source(c.in);
        // A filler that has to survive when the conversion to int is refused.
        T_INT i = 12345;
        const int iIntResult = TovixAlgCoreSalStoreValue(pvSource, &i, c.in.iType, TOVIX_SAL_TYPE_INT);
        if (c.iInt == INT_MIN)
        {
            EXPECT_EQ(iIntResult, TOVIX_SAL_ERR_LIMITS) << n;
            EXPECT_EQ(i, 12345) << n;
        }
        else
        {
            EXPECT_EQ(iIntResult, 0) << n;
            EXPECT_EQ(i, c.iInt) << n;
        }
        T_FLOAT f = -99.0f;
        EXPECT_EQ(TovixAlgCoreSalStoreValue(pvSource, &f, c.in.iType, TOVIX_SAL_TYPE_FLOAT), 0) << n;
        EXPECT_FLOAT_EQ(f, c.fFloat) << n;
        // Both parts are preset, so an imaginary part that is not written as 0 for a real input is
        // noticed.
        tTovixAlgCoreComplex z = {-99.0f, -99.0f};
        EXPECT_EQ(TovixAlgCoreSalStoreValue(pvSource, &z, c.in.iType, TOVIX_SAL_TYPE_COMPLEX), 0) << n;
        EXPECT_FLOAT_EQ(z.re, c.c.re) << n;
        EXPECT_FLOAT_EQ(z.im, c.c.im) << n;
        T_BOOL b = 99;
        EXPECT_EQ(TovixAlgCoreSalStoreValue(pvSource, &b, c.in.iType, TOVIX_SAL_TYPE_BOOL), 0) << n;
        EXPECT_EQ(b, c.b) << n;
    }

    // NaN: a set bool, no int.
    T_BOOL b = 0;
    // A NaN is not equal to zero and so counts as true, while no int can represent it.
    EXPECT_EQ(TovixAlgCoreSalStoreValue(&fNan, &b, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_TYPE_BOOL), 0);
    EXPECT_EQ(b, 1);
    T_INT i = 5;
    EXPECT_EQ(TovixAlgCoreSalStoreValue(&fNan, &i, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_TYPE_INT), TOVIX_SAL_ERR_LIMITS);
    EXPECT_EQ(i, 5);
    // -2^31 is exactly representable as a float, so the lower bound of the range check has to be
    // inclusive.
    const T_FLOAT fNegBig = -2147483648.0f;  // INT_MIN itself fits
    EXPECT_EQ(TovixAlgCoreSalStoreValue(&fNegBig, &i, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_TYPE_INT), 0);
    EXPECT_EQ(i, INT_MIN);

    // Types outside the table on either side.
    double d = 1.0;
    // Includes -1 and 8, which are not type codes at all, besides the types without a conversion.
    for (int iOther : std::vector<int>{TOVIX_SAL_TYPE_CHAR, TOVIX_SAL_TYPE_DOUBLE, TOVIX_SAL_TYPE_SHORT,
                                        TOVIX_SAL_TYPE_UNSIGNED, -1, 8})
    {
        // Equal types on both sides are no exception: there is no plain copy for a type outside
        // the table.
        EXPECT_EQ(TovixAlgCoreSalStoreValue(&d, &d, iOther, iOther), TOVIX_SAL_ERR_UNSUPPORTED) << iOther;
        EXPECT_EQ(TovixAlgCoreSalStoreValue(&d, &d, iOther, TOVIX_SAL_TYPE_FLOAT), TOVIX_SAL_ERR_UNSUPPORTED) << iOther;
        EXPECT_EQ(TovixAlgCoreSalStoreValue(&d, &d, TOVIX_SAL_TYPE_FLOAT, iOther), TOVIX_SAL_ERR_UNSUPPORTED) << iOther;
    }
    // Source and target are the same variable, so a store in one of the refused calls could have
    // changed it.
    EXPECT_EQ(d, 1.0);
}

TEST(SalConversion, ValueAcrossScalesGoesThroughAFloat)
{
    const T_INT i = 20;
    T_FLOAT f = 0.0f;
    EXPECT_EQ(TovixAlgCoreSalConvertValue(&i, &f, TOVIX_SAL_TYPE_INT, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_DB,
                                          TOVIX_SAL_SCALE_LINEAR, 64, 16000.0f),
              0);
    // The int 20 is taken as 20 dB, which is a factor of 10.
    EXPECT_FLOAT_EQ(f, 10.0f);
    const T_BOOL b = 1;
    EXPECT_EQ(TovixAlgCoreSalConvertValue(&b, &f, TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_DB,
                                          TOVIX_SAL_SCALE_LINEAR, 64, 16000.0f),
              TOVIX_SAL_ERR_UNSUPPORTED);
    // Tried as the target as well: a bool on either side rules out a change of scale.
    T_BOOL bOut = 0;
    EXPECT_EQ(TovixAlgCoreSalConvertValue(&f, &bOut, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_DB,
                                          TOVIX_SAL_SCALE_LINEAR, 64, 16000.0f),
              TOVIX_SAL_ERR_UNSUPPORTED);
    // 0 and 4 are the same linear scale: a bool passes between them.
    EXPECT_EQ(TovixAlgCoreSalConvertValue(&b, &bOut, TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_TYPE_BOOL,
                                          TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_SCALE_LINEAR_4, 0, 0.0f),
              0);
    // Frame shift and rate were 0 in that call, which does not matter as long as dB per second is
    // not involved.
    EXPECT_EQ(bOut, 1);
    // A known value that the refused conversion below must not overwrite.
    f = 123.0f;
    const T_FLOAT fIn = 3.0f;
    EXPECT_EQ(TovixAlgCoreSalConvertValue(&fIn, &f, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_DBPS,
                                          TOVIX_SAL_SCALE_LINEAR, 0, 16000.0f),
              TOVIX_SAL_ERR_FRAMESHIFT);
    EXPECT_EQ(f, 123.0f);
}

TEST(SalErrorText, EveryCode)
{
    // Ordered by the negated result code, so texts[i] belongs to code -i and a new code goes at
    // the end.
    const char* const texts[] = {"Success.",
                                 "Could not find specified module.",
                                 "Incorrect data type.",
                                 "Dimension inconsistency.",
                                 "Error parsing dimension indices.",
                                 "Vector index exceeds dimension size.",
                                 "Read permission denied.",
                                 "Write permission denied.",
                                 "Invalid frameshift or sample rate.",
                                 "Value exceeding limits.",
                                 "Data type not supported."};
    for (int i = 0; i <= 10; ++i)
        EXPECT_STREQ(TovixAlgCoreSalGetErrorText(-i), texts[i]) << -i;
    // One below the last code, followed by a positive number: both get the fallback text instead
    // of reading outside a table.
    EXPECT_STREQ(TovixAlgCoreSalGetErrorText(-11), "Unknown error code.");
    EXPECT_STREQ(TovixAlgCoreSalGetErrorText(1), "Unknown error code.");
}
