/*
 * Checks the application's family rows against the core's list of families: that there is one row
 * per family, that lists come out in the right order, and how faults are worded. The first two
 * tests read the rows built into the program; the last also hands made-up sets to
 * tovixFamilyRowProblems. Those sets use altered copies, so the program's own rows never change.
 */
#include "app/family/family_row.h"

#include "core/top/family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_family_family_row_test {

namespace
{

// Looks up the core key of each row's family, so that the expected lists can be written as names
// and a failed comparison prints names instead of pointers.
std::vector<std::string> keysInOrder(int iList)
{
    std::vector<std::string> keys;
    for (const TovixFamilyRow* psRow : tovixFamilyRowsInOrder(iList))
        keys.push_back(TovixAlgCoreFamilyGet(psRow->iFamily)->pcKey);
    return keys;
}

}  // namespace

// Every family of the core reached this program with exactly one row,
// although nothing in the program refers to a row.
TEST(FamilyRows, EveryCoreFamilyHasOneRow)
{
    // Called without an argument it checks the program's own rows; the joined text then shows what
    // was wrong.
    EXPECT_TRUE(tovixFamilyRowProblems().isEmpty()) << tovixFamilyRowProblems().join('\n').toStdString();
    for (int f = 0; f < TOVIX_FAMILY_COUNT; f++)
    {
        SCOPED_TRACE(TovixAlgCoreFamilyGet(f)->pcKey);
        const TovixFamilyRow* psRow = tovixFamilyRow(f);
        // Has to end the test on null, because the next lines read through psRow.
        ASSERT_NE(psRow, nullptr);
        EXPECT_EQ(psRow->iFamily, f);
        EXPECT_NE(psRow->sTab.pcTitle, nullptr);
    }
    // The count itself is one past the last family number, and the lookup must answer it with
    // null.
    EXPECT_EQ(tovixFamilyRow(TOVIX_FAMILY_COUNT), nullptr);
}

// The rows, spread over the families' folders, put each list in the order
// the program shows or builds it.
TEST(FamilyRows, ListsFollowTheSteps)
{
    struct Case
    {
        int iList;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {TOVIX_FAMILY_LIST_PARAMS,
         {"Speechenh", "Hwtest", "Audioenh", "Mixer", "Ambsim", "Syseval", "Dialog", "Medsigpro", "Uwsigpro", "CtcPre",
          "CtcPost", "Syssim"}},
        {TOVIX_FAMILY_LIST_TABS,
         {"Ambsim", "Syseval", "CtcPre", "CtcPost", "Dialog", "Measrec", "Speechenh", "Mixer", "Medsigpro", "Uwsigpro",
          "Syssim", "Audioenh", "Hwtest"}},
        {TOVIX_FAMILY_LIST_HOOKS, {"Measrec", "Ambsim", "Uwsigpro", "Medsigpro", "Speechenh", "Syssim", "Hwtest"}},
        {TOVIX_FAMILY_LIST_SHORTCUTS, {"Syssim", "Audioenh", "Mixer", "Ambsim", "Medsigpro", "Dialog"}},
        {TOVIX_FAMILY_LIST_OVERVIEW,
         {"Syssim", "Mixer", "Audioenh", "Uwsigpro", "Speechenh", "Syseval", "Ambsim", "Medsigpro", "CtcPost", "CtcPre",
          "Dialog"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iList);
        // Compares whole vectors, so a missing, an extra and a misplaced key each fail.
        EXPECT_EQ(keysInOrder(c.iList), c.keys);
    }
}

// A set of rows with a fault names it.
TEST(FamilyRows, ProblemsNameTheFamilies)
{
    const std::vector<const TovixFamilyRow*> all = tovixFamilyRows();
    ASSERT_EQ(all.size(), static_cast<size_t>(TOVIX_FAMILY_COUNT));
    const TovixFamilyRow& sMixer = *tovixFamilyRow(TOVIX_FAMILY_MIXER);
    const TovixFamilyRow& sAudioenh = *tovixFamilyRow(TOVIX_FAMILY_AUDIOENH);

    // The real Mixer row stays in the set beside this copy. The copy's steps are therefore zeroed,
    // or it would share steps with Mixer and add messages to the one expected.
    TovixFamilyRow sUnknown = sMixer;
    sUnknown.iFamily = 99;
    sUnknown.sTab.iStep = 0;
    sUnknown.sShortcut.iStep = 0;
    sUnknown.sCell.iStep = 0;
    sUnknown.sParams.iStep = 0;
    // The altered Audioenh copies replace the real row in the cases below, so the family still has
    // one row and only the step is at fault.
    TovixFamilyRow sOwnStep = sAudioenh;
    sOwnStep.sTab.iStep = TOVIX_TAB_STEP_CONNECTIONS;
    TovixFamilyRow sOwnShortcut = sAudioenh;
    sOwnShortcut.sShortcut.iStep = TOVIX_SHORTCUT_STEP_BREATHMASK;
    TovixFamilyRow sSharedShortcut = sAudioenh;
    sSharedShortcut.sShortcut.iStep = sMixer.sShortcut.iStep;

    auto without = [&](int iFamily) {
        std::vector<const TovixFamilyRow*> rows;
        for (const TovixFamilyRow* p : all)
            if (p->iFamily != iFamily)
                rows.push_back(p);
        return rows;
    };
    // Takes the vector by value, so `all` is not extended. Only the pointer is stored: the copies
    // above must outlive the cases.
    auto with = [&](std::vector<const TovixFamilyRow*> rows, const TovixFamilyRow* p) {
        rows.push_back(p);
        return rows;
    };
    struct Case
    {
        const char* name;
        std::vector<const TovixFamilyRow*> rows;
        QStringList problems;
    };
    const Case cases[] = {
        {"a row missing", without(TOVIX_FAMILY_MIXER), {"Family Mixer has no application row."}},
        {"a row for no family", with(all, &sUnknown),
         {"An application row names family 99, which the core does not have."}},
        {"a step of the window's own", with(without(TOVIX_FAMILY_AUDIOENH), &sOwnStep),
         {"Family Audioenh takes tab step 13, which is the main window's own."}},
        {"a shortcut step of the window's own", with(without(TOVIX_FAMILY_AUDIOENH), &sOwnShortcut),
         {"Family Audioenh takes shortcut step 6, which is the main window's own."}},
        {"two rows at one step", with(without(TOVIX_FAMILY_AUDIOENH), &sSharedShortcut),
         {"Families Mixer and Audioenh share shortcut step 3."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The full message list is compared, so a second, unexpected message fails the case too.
        EXPECT_EQ(tovixFamilyRowProblems(c.rows), c.problems);
    }
    // Two rows for one family also share every step of the first.
    const QStringList twice = tovixFamilyRowProblems(with(all, &sMixer));
    ASSERT_FALSE(twice.isEmpty());
    // Only the first message is fixed here: the row count must be reported ahead of the shared
    // steps.
    EXPECT_EQ(twice[0], "Family Mixer has 2 application rows.");
}

}  // namespace app_family_family_row_test
