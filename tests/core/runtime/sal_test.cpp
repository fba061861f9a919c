// Registry of the signal abstraction layer: registration into the contexts
// of a module tree, lookup, removal with the context, names and parsing,
// recording selection.

#include "core/runtime/sal.h"

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "module_chain_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace
{

class SalRegistry : public ModuleChainTest
{
protected:
    tTovixAlgCoreMemManagement* icc() const { return chain.psIcc->psMemManagement; }
    tTovixAlgCoreMemManagement* speechenh() const { return chain.psSpeechenh->psMemManagement; }

    T_FLOAT pfGain[4] = {};
    T_FLOAT pfOther[4] = {};
    T_BOOL bOn = 0;
};

int expectedBytes(const char* pcName, const char* pcDescription, int iNumDims)
{
    return static_cast<int>(sizeof(tTovixAlgCoreSalEntry) + std::strlen(pcName) + 1 + std::strlen(pcDescription) +
                            1) +
           8 * iNumDims;
}

// Registrations that cannot be swapped silently: a dimension written the
// wrong way round ({size, axis}) does not compile, and no code of a
// registration takes a plain int or another code's type.
template <typename A, typename B, typename = void>
struct DimBracesCompile : std::false_type
{
};
template <typename A, typename B>
struct DimBracesCompile<A, B, std::void_t<decltype(tTovixAlgCoreSalDim{std::declval<A>(), std::declval<B>()})>>
    : std::true_type
{
};
static_assert(DimBracesCompile<TovixAlgCoreSalAxis, int>::value, "axis, then size");
static_assert(!DimBracesCompile<int, TovixAlgCoreSalAxis>::value, "size, then axis is refused");
static_assert(!DimBracesCompile<int, int>::value, "an int is no axis");
static_assert(!std::is_convertible<int, TovixAlgCoreSalKind>::value &&
                  !std::is_convertible<int, TovixAlgCoreSalDataType>::value &&
                  !std::is_convertible<int, TovixAlgCoreSalScale>::value &&
                  !std::is_convertible<int, TovixAlgCoreSalDomain>::value,
              "codes are typed");
static_assert(!std::is_convertible<TovixAlgCoreSalScale, TovixAlgCoreSalDomain>::value &&
                  !std::is_convertible<TovixAlgCoreSalDomain, TovixAlgCoreSalScale>::value &&
                  !std::is_convertible<TovixAlgCoreSalKind, TovixAlgCoreSalDataType>::value,
              "neighbouring codes cannot stand in for each other");

} // namespace

TEST_F(SalRegistry, RegistrationStoresTheRecordAndBooksItsBytesAsOverhead)
{
    tTovixAlgCoreComplex** ppcMicInSpec = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppcMicInSpec, 4, 257, static_cast<int>(sizeof(tTovixAlgCoreComplex)),
                                        "ppcMicInSpec", icc()),
              0);
    const int iOwnBefore = icc()->iOwnBytes;
    const int iOverheadBefore = icc()->iOverheadBytes;
    const int64_t i64TotalBefore = icc()->i64TotalBytes;

    MessageCapture capture;
    ASSERT_EQ(TovixAlgCoreSalAddSignal(ppcMicInSpec, icc(), "ppcMicInSpec", "Input microphone spectra", 16000.0f, 128,
                                       TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR,
                                       TOVIX_SAL_DOMAIN_SUBBAND,
                                       {{TOVIX_SAL_AXIS_MICROPHONE, 4}, {TOVIX_SAL_AXIS_SUBBAND, 257}}),
              0);
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();

    tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalGetFirstEntry(icc());
    ASSERT_NE(psEntry, nullptr);
    EXPECT_EQ(psEntry->pvData, static_cast<void*>(ppcMicInSpec));
    EXPECT_STREQ(psEntry->pcName, "ppcMicInSpec");
    EXPECT_STREQ(psEntry->pcDescription, "Input microphone spectra");
    EXPECT_EQ(psEntry->iNumDims, 2);
    EXPECT_EQ(psEntry->piDims[0], 4);
    EXPECT_EQ(psEntry->piDims[1], 257);
    EXPECT_EQ(psEntry->piAxes[0], TOVIX_SAL_AXIS_MICROPHONE);
    EXPECT_EQ(psEntry->piAxes[1], TOVIX_SAL_AXIS_SUBBAND);
    EXPECT_FLOAT_EQ(psEntry->fSampleRate, 16000.0f);
    EXPECT_EQ(psEntry->iFrameShift, 128);
    EXPECT_EQ(psEntry->iElementSize, 8);
    EXPECT_EQ(psEntry->iKind, TOVIX_SAL_KIND_SIGNAL);
    EXPECT_EQ(psEntry->iDataType, TOVIX_SAL_TYPE_COMPLEX);
    EXPECT_EQ(psEntry->iScale, TOVIX_SAL_SCALE_LINEAR);
    EXPECT_EQ(psEntry->iDomain, TOVIX_SAL_DOMAIN_SUBBAND);
    EXPECT_EQ(psEntry->cAccess, 0x7F);
    EXPECT_EQ(psEntry->cState, 0);
    EXPECT_EQ(psEntry->psNext, nullptr);

    // Only the context's overhead grows; own bytes and totals are blocks.
    EXPECT_EQ(icc()->iOverheadBytes - iOverheadBefore,
              expectedBytes("ppcMicInSpec", "Input microphone spectra", 2));
    EXPECT_EQ(icc()->iOwnBytes, iOwnBefore);
    EXPECT_EQ(icc()->i64TotalBytes, i64TotalBefore);

    // Removal books the same bytes back.
    EXPECT_EQ(TovixAlgCoreSalFreeEntries(icc(), psEntry), 0);
    EXPECT_EQ(TovixAlgCoreSalGetFirstEntry(icc()), nullptr);
    EXPECT_EQ(icc()->iOverheadBytes, iOverheadBefore);
    TovixAlgCoreMemmanFree2D(&ppcMicInSpec, 4, 257, static_cast<int>(sizeof(tTovixAlgCoreComplex)), icc());
}

TEST_F(SalRegistry, ScalarEntryHasNoDimensionArraysAndTextsAreCut)
{
    const std::string sLong(300, 'x');
    ASSERT_EQ(TovixAlgCoreSalAddSignal(&bOn, icc(), "bIccOn", sLong.c_str(), 0.0f, 0, TOVIX_SAL_KIND_PARAMETER,
                                       TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr),
              0);
    tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(icc(), "bIccOn");
    ASSERT_NE(psEntry, nullptr);
    EXPECT_EQ(psEntry->iNumDims, 0);
    EXPECT_EQ(psEntry->piDims, nullptr);
    EXPECT_EQ(psEntry->piAxes, nullptr);
    EXPECT_EQ(psEntry->iElementSize, 1);
    EXPECT_EQ(std::strlen(psEntry->pcDescription), 255u);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 0), -1);
}

TEST_F(SalRegistry, EmptyOrInvalidDimensionsAndMissingDataRegisterNothing)
{
    const int iOverheadBefore = icc()->iOverheadBytes;
    MessageCapture capture;
    // A dimension of size 0: nothing to show, silently nothing registered.
    EXPECT_EQ(TovixAlgCoreSalAddSignal(pfGain, icc(), "ppfEmpty", "", 16000.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_CHANNEL, 4}, {TOVIX_SAL_AXIS_SUBBAND, 0}}),
              0);
    EXPECT_TRUE(capture.entries().empty()) << capture.dump();

    // Caller mistakes: refused with a message, nothing listed.
    EXPECT_EQ(TovixAlgCoreSalAddSignal(pfGain, icc(), "pfNegative", "", 16000.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_CHANNEL, -4}}),
              -1);
    EXPECT_EQ(TovixAlgCoreSalAddSignal(pfGain, icc(), "pfBadCount", "", 16000.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, -1, nullptr),
              -1);
    EXPECT_EQ(TovixAlgCoreSalAddSignal(nullptr, icc(), "pfNoData", "", 16000.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_CHANNEL, 4}}),
              -1);
    // Dimensions announced without their array.
    EXPECT_EQ(TovixAlgCoreSalAddSignal(pfGain, icc(), "pfNoDims", "", 16000.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 2, nullptr),
              -1);
    EXPECT_EQ(capture.count("pfNegative", 3), 1) << capture.dump();
    EXPECT_EQ(capture.count("pfBadCount", 3), 1) << capture.dump();
    EXPECT_EQ(capture.count("Invalid number of dimensions (2) of pfNoDims", 3), 1) << capture.dump();
    EXPECT_EQ(capture.count("pfNoData", 3), 1) << capture.dump();

    EXPECT_EQ(TovixAlgCoreSalGetFirstEntry(icc()), nullptr);
    EXPECT_EQ(icc()->iOverheadBytes, iOverheadBefore);
}

TEST_F(SalRegistry, ListRunsNewestFirstAndLookupStopsAtTheIndex)
{
    ASSERT_EQ(TovixAlgCoreSalAddSignal(pfGain, icc(), "pfGainsPerChannel", "old", 16000.0f, 64,
                                       TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                       TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, 4}}),
              0);
    ASSERT_EQ(TovixAlgCoreSalAddSignal(&bOn, icc(), "bIccOn", "switch", 16000.0f, 64, TOVIX_SAL_KIND_PARAMETER,
                                       TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr),
              0);
    ASSERT_EQ(TovixAlgCoreSalAddSignal(pfOther, icc(), "pfGainsPerChannel", "new", 16000.0f, 64,
                                       TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                       TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, 4}}),
              0);

    tTovixAlgCoreSalEntry* psFirst = TovixAlgCoreSalGetFirstEntry(icc());
    ASSERT_NE(psFirst, nullptr);
    EXPECT_STREQ(psFirst->pcDescription, "new");
    EXPECT_STREQ(TovixAlgCoreSalGetName(TovixAlgCoreSalGetNext(psFirst)), "bIccOn");
    EXPECT_STREQ(TovixAlgCoreSalGetNext(TovixAlgCoreSalGetNext(psFirst))->pcDescription, "old");

    struct Case
    {
        const char* pcQuery;
        const char* pcDescription;  // null: not found
    };
    const Case cases[] = {
        {"pfGainsPerChannel", "new"},  // a name registered twice: the newer entry first
        {"pfGainsPerChannel[2]", "new"},
        {"pfGainsPerChannel[2][x", "new"},
        {"pfGains", nullptr},
        {"pfGainsPerChannelX", nullptr},
        {"", nullptr},
        {"[1]", nullptr},
        {"bIccOn", "switch"},
    };
    for (const Case& c : cases)
    {
        const tTovixAlgCoreSalEntry* psFound = TovixAlgCoreSalFindInContext(icc(), c.pcQuery);
        if (c.pcDescription)
        {
            ASSERT_NE(psFound, nullptr) << c.pcQuery;
            EXPECT_STREQ(psFound->pcDescription, c.pcDescription) << c.pcQuery;
        }
        else
            EXPECT_EQ(psFound, nullptr) << c.pcQuery;
    }
    EXPECT_EQ(TovixAlgCoreSalFindInContext(icc(), nullptr), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(nullptr, "bIccOn"), nullptr);
    // Entries belong to their context: the parent does not see them.
    EXPECT_EQ(TovixAlgCoreSalFindInContext(speechenh(), "bIccOn"), nullptr);

    EXPECT_STREQ(TovixAlgCoreSalFindSignalByData(icc(), pfGain)->pcDescription, "old");
    EXPECT_STREQ(TovixAlgCoreSalFindSignalByData(icc(), pfOther)->pcDescription, "new");
    EXPECT_EQ(TovixAlgCoreSalFindSignalByData(icc(), pfGain + 1), nullptr);
}

TEST_F(SalRegistry, RemovalUnlinksAnyEntryAndRefusesForeignOnes)
{
    for (const char* pcName : {"pfA", "pfB", "pfC"})
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pfGain, icc(), pcName, "", 16000.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                           {{TOVIX_SAL_AXIS_CHANNEL, 4}}),
                  0);
    ASSERT_EQ(TovixAlgCoreSalAddSignal(pfOther, speechenh(), "pfForeign", "", 16000.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_CHANNEL, 4}}),
              0);
    tTovixAlgCoreSalEntry* psForeign = TovixAlgCoreSalFindInContext(speechenh(), "pfForeign");
    const int iOverhead = icc()->iOverheadBytes;

    EXPECT_EQ(TovixAlgCoreSalFreeEntries(icc(), psForeign), -1);
    EXPECT_EQ(TovixAlgCoreSalFreeEntries(icc(), nullptr), -1);
    EXPECT_EQ(TovixAlgCoreSalFreeEntries(nullptr, psForeign), -1);
    EXPECT_EQ(icc()->iOverheadBytes, iOverhead);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(speechenh(), "pfForeign"), psForeign);

    // Middle entry (found by walking), then the head.
    EXPECT_EQ(TovixAlgCoreSalFreeEntries(icc(), TovixAlgCoreSalFindInContext(icc(), "pfB")), 0);
    EXPECT_EQ(icc()->iOverheadBytes, iOverhead - expectedBytes("pfB", "", 1));
    tTovixAlgCoreSalEntry* psHead = TovixAlgCoreSalGetFirstEntry(icc());
    EXPECT_STREQ(psHead->pcName, "pfC");
    EXPECT_STREQ(psHead->psNext->pcName, "pfA");
    EXPECT_EQ(TovixAlgCoreSalFreeEntries(icc(), psHead), 0);
    EXPECT_STREQ(TovixAlgCoreSalGetFirstEntry(icc())->pcName, "pfA");
}

TEST_F(SalRegistry, LinkEntryMakesTheEntryTheHead)
{
    ASSERT_EQ(TovixAlgCoreSalAddSignal(pfGain, icc(), "pfA", "", 1.0f, 1, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                       TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr),
              0);
    ASSERT_EQ(TovixAlgCoreSalAddSignal(pfOther, speechenh(), "pfB", "", 1.0f, 1, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr),
              0);
    tTovixAlgCoreSalEntry* psA = TovixAlgCoreSalGetFirstEntry(icc());
    // Move pfB from Speechenh to Icc by hand, the way a parameter object could.
    tTovixAlgCoreSalEntry* psB = TovixAlgCoreSalGetFirstEntry(speechenh());
    speechenh()->psSalList = nullptr;
    EXPECT_EQ(TovixAlgCoreSalLinkEntry(icc(), psB), psA);
    EXPECT_EQ(TovixAlgCoreSalGetFirstEntry(icc()), psB);
    EXPECT_EQ(psB->psNext, psA);
    EXPECT_EQ(TovixAlgCoreSalLinkEntry(nullptr, psB), nullptr);
    EXPECT_EQ(TovixAlgCoreSalLinkEntry(icc(), nullptr), nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetFirstEntry(icc()), psB);
    // The bytes of pfB are booked in Speechenh; move the booking too, so
    // both balances come back to zero at teardown.
    const int iBytes = expectedBytes("pfB", "", 0);
    TovixAlgCoreMemmanAccount(speechenh(), 0, -iBytes);
    TovixAlgCoreMemmanAccount(icc(), 0, iBytes);
}

TEST_F(SalRegistry, TeardownOfTheContextFreesItsEntriesWithoutReports)
{
    tTestModule64* psPostproc = nullptr;
    ASSERT_EQ(ModuleChain::initModule(&psPostproc, icc(), chain.psIcc->psProfiler, "Postproc", "Post-processing"), 0);
    tTovixAlgCoreMemManagement* psMem = psPostproc->psMemManagement;
    T_FLOAT* pfGains = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfGains, 4, static_cast<int>(sizeof(T_FLOAT)), "pfGainsPerChannel", psMem),
              0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pfGains, psMem, "pfGainsPerChannel", "Gains per channel", 16000.0f, 64,
                                           TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                           TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, 4}}),
                  0);
    TovixAlgCoreMemmanFree1D(&pfGains, 4, static_cast<int>(sizeof(T_FLOAT)), psMem);

    MessageCapture capture;
    EXPECT_EQ(ModuleChain::freeModule(&psPostproc), 0);
    // No balance warnings: every entry's bytes were booked back.  Leaks of
    // the entries themselves would show under the address sanitizer.
    EXPECT_EQ(capture.count("still allocated"), 0) << capture.dump();
    EXPECT_EQ(capture.count("freed that were not allocated"), 0) << capture.dump();
    EXPECT_EQ(capture.count("", 3), 0) << capture.dump();
}

TEST_F(SalRegistry, WithoutMemoryManagementNothingIsCreated)
{
    tTovixAlgCoreResmanSettings* psSettings = TovixAlgCoreResmanGetSettings();
    psSettings->bMemmanEnabled = 0;
    // The entry would be listed nowhere and freed never: it is not made.
    EXPECT_EQ(TovixAlgCoreSalAddSignal(pfGain, icc(), "pfGain", "", 1.0f, 1, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_CHANNEL, 4}}),
              0);
    EXPECT_EQ(TovixAlgCoreSalGetFirstEntry(icc()), nullptr);
    psSettings->bMemmanEnabled = 1;
    EXPECT_EQ(TovixAlgCoreSalGetFirstEntry(icc()), nullptr);

    EXPECT_EQ(TovixAlgCoreSalAddSignal(pfGain, nullptr, "pfGain", "", 1.0f, 1, TOVIX_SAL_KIND_SIGNAL,
                                       TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                       {{TOVIX_SAL_AXIS_CHANNEL, 4}}),
              0);
    EXPECT_EQ(TovixAlgCoreSalGetFirstEntry(nullptr), nullptr);
}

TEST(SalAccessors, NullEntryGivesTheDocumentedDefaults)
{
    EXPECT_EQ(TovixAlgCoreSalGetData(nullptr), nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetName(nullptr), nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetNext(nullptr), nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetNumDimensions(nullptr), -1);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(nullptr, 0), -1);
    EXPECT_EQ(TovixAlgCoreSalGetDataType(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreSalGetScale(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreSalGetSampleRate(nullptr), 0.0f);
    EXPECT_EQ(TovixAlgCoreSalGetFrameShift(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreSalGetMinValue(nullptr), 0.0f);
    EXPECT_EQ(TovixAlgCoreSalGetMaxValue(nullptr), 0.0f);
    EXPECT_FALSE(TovixAlgCoreSalHasMinValue(nullptr));
    EXPECT_FALSE(TovixAlgCoreSalHasMaxValue(nullptr));
    EXPECT_FALSE(TovixAlgCoreSalHasAccess(nullptr, 0xFF));
    EXPECT_FALSE(TovixAlgCoreSalIsSelectedForRecording(nullptr));
    EXPECT_FALSE(TovixAlgCoreSalIsSelectedForWav(nullptr));
    EXPECT_EQ(TovixAlgCoreSalSelectForRecording(nullptr, 1), -1);
    EXPECT_EQ(TovixAlgCoreSalSelectForWav(nullptr, 1), -1);
}

TEST(SalAccessors, FieldsOfAnEntry)
{
    int piDims[2] = {4, 257};
    int piAxes[2] = {TOVIX_SAL_AXIS_MICROPHONE, TOVIX_SAL_AXIS_SUBBAND};
    char pcName[] = "ppcX";
    char pcDescription[] = "";
    float fData = 0.0f;
    tTovixAlgCoreSalEntry sEntry{};
    sEntry.pvData = &fData;
    sEntry.pcName = pcName;
    sEntry.pcDescription = pcDescription;
    sEntry.iNumDims = 2;
    sEntry.piDims = piDims;
    sEntry.piAxes = piAxes;
    sEntry.fSampleRate = 16000.0f;
    sEntry.iFrameShift = 128;
    sEntry.iDataType = TOVIX_SAL_TYPE_COMPLEX;
    sEntry.iScale = TOVIX_SAL_SCALE_DB;
    sEntry.fMinValue = -3.0f;
    sEntry.fMaxValue = 3.0f;
    sEntry.cState = TOVIX_SAL_STATE_HAS_MAX;
    sEntry.cAccess = TOVIX_SAL_ACCESS_READ;

    EXPECT_EQ(TovixAlgCoreSalGetData(&sEntry), &fData);
    EXPECT_EQ(TovixAlgCoreSalGetNumDimensions(&sEntry), 2);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(&sEntry, 1), 257);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(&sEntry, 2), -1);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(&sEntry, -1), -1);
    EXPECT_EQ(TovixAlgCoreSalGetDataType(&sEntry), TOVIX_SAL_TYPE_COMPLEX);
    EXPECT_EQ(TovixAlgCoreSalGetScale(&sEntry), TOVIX_SAL_SCALE_DB);
    EXPECT_EQ(TovixAlgCoreSalGetSampleRate(&sEntry), 16000.0f);
    EXPECT_EQ(TovixAlgCoreSalGetFrameShift(&sEntry), 128);
    EXPECT_EQ(TovixAlgCoreSalGetMinValue(&sEntry), -3.0f);
    EXPECT_EQ(TovixAlgCoreSalGetMaxValue(&sEntry), 3.0f);
    EXPECT_FALSE(TovixAlgCoreSalHasMinValue(&sEntry));
    EXPECT_TRUE(TovixAlgCoreSalHasMaxValue(&sEntry));
    EXPECT_TRUE(TovixAlgCoreSalHasAccess(&sEntry, TOVIX_SAL_ACCESS_READ | TOVIX_SAL_ACCESS_WRITE));
    EXPECT_FALSE(TovixAlgCoreSalHasAccess(&sEntry, TOVIX_SAL_ACCESS_WRITE));
}

TEST(SalAccessors, RecordingSelectionBits)
{
    tTovixAlgCoreSalEntry sEntry{};
    sEntry.cAccess = TOVIX_SAL_ACCESS_ALL;

    EXPECT_EQ(TovixAlgCoreSalSelectForWav(&sEntry, 1), 0);
    EXPECT_EQ(sEntry.cState, 0x10);
    EXPECT_EQ(TovixAlgCoreSalSelectForWav(&sEntry, 1), 0);
    EXPECT_EQ(sEntry.cState, 0x10);
    EXPECT_EQ(TovixAlgCoreSalSelectForRecording(&sEntry, 1), 0);
    EXPECT_EQ(sEntry.cState, 0x11);
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForRecording(&sEntry));
    EXPECT_TRUE(TovixAlgCoreSalIsSelectedForWav(&sEntry));
    EXPECT_EQ(TovixAlgCoreSalSelectForWav(&sEntry, 0), 0);
    EXPECT_EQ(sEntry.cState, 0x01);
    EXPECT_FALSE(TovixAlgCoreSalIsSelectedForWav(&sEntry));

    // Limit bits stay when the selection changes.
    sEntry.cState = TOVIX_SAL_STATE_HAS_MIN | TOVIX_SAL_STATE_HAS_MAX;
    EXPECT_EQ(TovixAlgCoreSalSelectForRecording(&sEntry, 1), 0);
    EXPECT_EQ(TovixAlgCoreSalSelectForRecording(&sEntry, 0), 0);
    EXPECT_EQ(sEntry.cState, TOVIX_SAL_STATE_HAS_MIN | TOVIX_SAL_STATE_HAS_MAX);

    sEntry.cAccess = TOVIX_SAL_ACCESS_ALL & ~TOVIX_SAL_ACCESS_RECORD;
    EXPECT_EQ(TovixAlgCoreSalSelectForRecording(&sEntry, 1), -1);
    EXPECT_EQ(TovixAlgCoreSalSelectForWav(&sEntry, 1), -1);
    EXPECT_EQ(sEntry.cState, TOVIX_SAL_STATE_HAS_MIN | TOVIX_SAL_STATE_HAS_MAX);
}

TEST(SalNames, CodesAndTheirTexts)
{
    EXPECT_STREQ(TovixAlgCoreSalGetKindName(0), "Signal");
    EXPECT_STREQ(TovixAlgCoreSalGetKindName(1), "Parameter");
    EXPECT_STREQ(TovixAlgCoreSalGetKindName(2), "?");

    struct Type
    {
        const char* pcLong;
        const char* pcShort;
        int iSize;
    };
    const Type types[] = {{"Character", "char", 1},
                          {"Integer", "int", 4},
                          {"Floating point", "float", 4},
                          {"Complex", "complex", 8},
                          {"Double precision floating point", "double", 8},
                          {"Short integer", "short", 2},
                          {"Unsigned integer", "unsigned int", 4},
                          {"Boolean", "bool", 1},
                          {"?", "?", 0}};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_STREQ(TovixAlgCoreSalGetDataTypeName(i), types[i].pcLong) << i;
        EXPECT_STREQ(TovixAlgCoreSalGetDataTypeShortName(i), types[i].pcShort) << i;
        EXPECT_EQ(TovixAlgCoreSalGetElementSize(i), types[i].iSize) << i;
    }
    EXPECT_STREQ(TovixAlgCoreSalGetDataTypeName(-1), "?");
    EXPECT_EQ(TovixAlgCoreSalGetElementSize(-1), 0);

    const char* const scales[] = {"scale_linear", "scale_power", "scale_db", "scale_dbps", "?", "?"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(TovixAlgCoreSalGetScaleName(i), scales[i]) << i;

    const char* const domains[] = {"Time domain", "Frequency domain", "Subband domain", "Angular domain", "?", "?"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(TovixAlgCoreSalGetDomainName(i), domains[i]) << i;

    const char* const axes[][2] = {{"Time lag", "Lag"},     {"Sample", "Smpl"},       {"Subband", "Sbb"},
                                   {"Frame", "Frame"},      {"Channel", "Ch"},        {"Channel in", "Ch in"},
                                   {"Channel out", "Ch out"}, {"Microphone", "Mic"},  {"Loudspeaker", "Lsp"},
                                   {"ME sensor", "ME"},     {"Reference", "Ref"},     {"Seat", "Seat"},
                                   {"Row", "Row"},          {"?", "?"},               {"?", "?"},
                                   {"?", "?"}};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_STREQ(TovixAlgCoreSalGetAxisName(i), axes[i][0]) << i;
        EXPECT_STREQ(TovixAlgCoreSalGetAxisShortName(i), axes[i][1]) << i;
    }
    EXPECT_STREQ(TovixAlgCoreSalGetAxisShortName(-3), "?");
}

TEST(SalNames, ParsingScaleAndDataTypeTexts)
{
    struct Case
    {
        const char* pcText;
        int iExpected;  // -1: refused
    };
    const Case scales[] = {{"scale_linear", 0}, {"scale_power", 1}, {"scale_db", 2},     {"scale_dbps", 3},
                           {"scale_DB", -1},    {"scale_d", -1},     {"scale_dbpsx", -1}, {"", -1}};
    for (const Case& c : scales)
    {
        int iCode = 99;
        EXPECT_EQ(TovixAlgCoreSalParseScale(c.pcText, &iCode), c.iExpected < 0 ? -1 : 0) << c.pcText;
        EXPECT_EQ(iCode, c.iExpected < 0 ? 99 : c.iExpected) << c.pcText;
    }
    int iCode = 99;
    EXPECT_EQ(TovixAlgCoreSalParseScale(nullptr, &iCode), -1);
    EXPECT_EQ(iCode, 99);

    const Case types[] = {{"float", 2}, {"complex", 3}, {"char", 0},    {"bool", 7},   {"int", 1},
                          {"f", 2},     {"boolean", 7}, {"double", -1}, {"short", -1}, {"cx", -1},
                          {"c", -1},    {"", -1},       {"unsigned int", -1}, {"Float", -1}};
    for (const Case& c : types)
    {
        iCode = 99;
        EXPECT_EQ(TovixAlgCoreSalParseDataType(c.pcText, &iCode), c.iExpected < 0 ? -1 : 0) << c.pcText;
        EXPECT_EQ(iCode, c.iExpected < 0 ? 99 : c.iExpected) << c.pcText;
    }
    EXPECT_EQ(TovixAlgCoreSalParseDataType(nullptr, &iCode), -1);
}
