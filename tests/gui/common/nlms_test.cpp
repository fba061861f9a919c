// NLMS filter matrix registration: the twelve buffers are found in the
// signal abstraction layer by their paths, with the kinds, types, axes and
// sizes of the module; rows with a zero size are skipped and the rest still
// registered.

#include "gui/common/nlms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/nlms.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "estimators_gui_fixture.h"

namespace gui_common_nlms_test {

namespace
{

// Adds nothing to the base fixture, which supplies psRoot and psRootProfiler; it only gives these
// tests a suite name of their own.
class NlmsRegistration : public EstimatorsGui
{
};

// One expected registration: the last part of the path, the kind and data type codes, and the
// dimension sizes from the outermost index inwards.
struct Row
{
    const char* name;
    int kind;
    int type;
    std::vector<int> sizes;
};

}  // namespace

TEST_F(NlmsRegistration, BuffersAreFoundByTheirPaths)
{
    // The four sizes differ from each other, so swapped dimensions are noticed: an output by input
    // matrix must report {3, 2}, not {2, 3}.
    const int I = 2, O = 3, K = 33, P = 4;
    tTovixAlgCoreCommonNlms* ps = TovixAlgCoreCommonNlmsInit(psRoot, psRootProfiler, 16, 16000.0f, 64, K, I, O, P, 0);
    ASSERT_NE(ps, nullptr);
    // Constructing this object registers the buffers; the lookups below depend on it.
    TovixAlgstructCommonNlms object(ps);
    EXPECT_EQ(object.nlms(), ps);
    const std::string base = std::string("Tovix.") + TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement) + ".";
    // The number of signal partitions is not an argument of init, so it is read from the module.
    const int S = ps->iNumSignalPartitions;
    const Row rows[] = {
        {"ppiFilterlength", 1, 1, {O, I}},
        {"piCurrentIndex", 1, 1, {I}},
        {"piSignalLength", 1, 1, {I}},
        {"ppbActive", 1, 7, {O, I}},
        {"pppcInputSignalMatrix", 0, 3, {I, S, K}},
        {"ppppcFilterMatrix", 0, 3, {O, I, P, K}},
        {"ppcFilteredSignalMatrix", 0, 3, {O, K}},
        {"ppcErrorSignalMatrix", 0, 3, {O, K}},
        {"ppfStepSizeMatrix", 0, 2, {O, K}},
        {"pppfInputSignalNorm", 0, 2, {O, I, K}},
        {"pcTempInputWeighting", 0, 3, {K}},
        {"pfTempErrorWeighting", 0, 2, {K}},
    };
    // Runs parallel to rows and is indexed by r, so a new row needs its axes at the same position
    // here. Unused places are filled with 0 and not compared, since the loop stops at the row's
    // own number of sizes.
    const int aiAxes[][4] = {{7, 8}, {8}, {8}, {7, 8}, {8, 3, 2}, {7, 8, 3, 2}, {7, 2}, {7, 2}, {7, 2}, {7, 8, 2},
                             {2},    {2}};
    int r = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string path = base + row.name;
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignal(psRoot, path.c_str());
        ASSERT_NE(psEntry, nullptr);
        EXPECT_EQ(psEntry->iKind, row.kind);
        EXPECT_EQ(TovixAlgCoreSalGetDataType(psEntry), row.type);
        EXPECT_EQ(TovixAlgCoreSalGetScale(psEntry), TOVIX_SAL_SCALE_LINEAR);
        EXPECT_EQ(psEntry->iDomain, TOVIX_SAL_DOMAIN_SUBBAND);
        EXPECT_EQ(TovixAlgCoreSalGetSampleRate(psEntry), 16000.0f);
        EXPECT_EQ(TovixAlgCoreSalGetFrameShift(psEntry), 16);
        // Has to be fatal: the loop below reads one size and one axis for each expected dimension.
        ASSERT_EQ(TovixAlgCoreSalGetNumDimensions(psEntry), static_cast<int>(row.sizes.size()));
        for (size_t d = 0; d < row.sizes.size(); ++d)
        {
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, static_cast<int>(d)), row.sizes[d]) << d;
            EXPECT_EQ(static_cast<int>(psEntry->piAxes[d]), aiAxes[r][d]) << d;
        }
        ++r;
    }
    // Values through the paths are the module's own elements.
    ps->ppfStepSizeMatrix[2][7] = 0.125f;
    float fStep = 0.0f;
    ASSERT_EQ(TovixAlgCoreSalGetFloat(psRoot, (base + "ppfStepSizeMatrix[2][7]").c_str(), &fStep,
                                      TOVIX_SAL_SCALE_LINEAR),
              0);
    EXPECT_EQ(fStep, 0.125f);
    int iLength = 0;
    ASSERT_EQ(TovixAlgCoreSalGetValueByPath(psRoot, (base + "ppiFilterlength[1][1]").c_str(), &iLength,
                                            TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_TYPE_INT),
              0);
    EXPECT_EQ(iLength, ps->ppiFilterlength[1][1]);
    // For a nested matrix the entry holds the outermost pointer table, not the first element.
    EXPECT_EQ(TovixAlgCoreSalGetData(TovixAlgCoreSalFindSignal(psRoot, (base + "ppppcFilterMatrix").c_str())),
              static_cast<void*>(ps->ppppcFilterMatrix));
    EXPECT_EQ(TovixAlgCoreCommonNlmsFree(ps), 0);
}

// With no outputs the rows that have an output axis register nothing, and
// the rows after them are still registered.
TEST_F(NlmsRegistration, RowsOfSizeZeroAreSkipped)
{
    // Init gets one valid output; the count is lowered to 0 only while the registration object is
    // constructed.
    tTovixAlgCoreCommonNlms* ps = TovixAlgCoreCommonNlmsInit(psRoot, psRootProfiler, 16, 16000.0f, 64, 33, 2, 1, 2, 0);
    ASSERT_NE(ps, nullptr);
    const int iOutputs = ps->iNumOutputs;
    ps->iNumOutputs = 0;  // as a module without outputs shows itself
    TovixAlgstructCommonNlms object(ps);
    // Put back before the module is freed, so that the release sees the same count as init did.
    ps->iNumOutputs = iOutputs;
    std::vector<std::string> names;
    // The list runs from the newest entry to the oldest, so inserting at the front restores the
    // order of registration.
    for (tTovixAlgCoreSalEntry* p = TovixAlgCoreSalGetFirstEntry(ps->psMemManagement); p != nullptr;
         p = TovixAlgCoreSalGetNext(p))
        names.insert(names.begin(), TovixAlgCoreSalGetName(p));
    // Seven of the twelve buffers have an output axis and drop out. These five remain, in table
    // order, and some of them come after skipped rows.
    const std::vector<std::string> expected = {"piCurrentIndex", "piSignalLength", "pppcInputSignalMatrix",
                                               "pcTempInputWeighting", "pfTempErrorWeighting"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(TovixAlgCoreCommonNlmsFree(ps), 0);
}

}  // namespace gui_common_nlms_test
