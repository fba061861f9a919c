// The sonar's track store: appending contacts, the "ask for a list that is
// not there" rule, deleting contacts and lists with renumbering, and the
// level-2 texts of the refused deletions, as one table of operation
// sequences; each ends with the chain checked link by link and freed with
// nothing left in the memory context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uwsigpro/sonar/contacts.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace
{

// One step of a case. The test reads only the fields that the operation needs: 'g' uses iList
// alone, 'l' uses iList and iResult, and 'c' uses all of them.
struct StoreOp
{
    char cOp;  // 'g' get contact, 'c' delete contact, 'l' delete list
    int iList;
    // Counted from 1 along the chain, not the contact's number: after contact 0 is removed from
    // 0:[0,1,2], position 1 is contact 1. Position 0 is refused.
    int iPosition;
    // For 'c', 0 on success and -1 on refusal. For 'l', the number of lists left, also when the
    // list was missing: deleting list 7 of two gives 2.
    int iResult;  // expected result of 'c' and 'l'
};

// "0:[0,1] 1:[0]": each list's number and its contacts' numbers, after
// checking every link against its neighbour.
std::string describe(const tTovixAlgCoreSonarTrackList* ps)
{
    std::string s;
    const tTovixAlgCoreSonarTrackingContactList* psPrevList = nullptr;
    for (const tTovixAlgCoreSonarTrackingContactList* pl = ps->psFirstContactList; pl != nullptr; pl = pl->psNext)
    {
        // EXPECT rather than ASSERT, because gtest's fatal checks need a void function; a broken
        // link is reported and the text is still built.
        EXPECT_EQ(pl->psPrev, psPrevList);
        if (!s.empty())
            s += " ";
        s += std::to_string(pl->iListNumber) + ":[";
        const tTovixAlgCoreSonarTrackingContact* psPrev = nullptr;
        for (const tTovixAlgCoreSonarTrackingContact* pc = pl->psFirstContact; pc != nullptr; pc = pc->psNext)
        {
            EXPECT_EQ(pc->psPrev, psPrev);
            s += (psPrev != nullptr ? "," : "") + std::to_string(pc->iContactNumber);
            psPrev = pc;
        }
        // For a list without contacts psPrev is still null here, so its end pointer must be null
        // too.
        EXPECT_EQ(pl->psLastContact, psPrev);
        s += "]";
        psPrevList = pl;
    }
    EXPECT_EQ(ps->psLastContactList, psPrevList);
    return s;
}

class SonarTrackStoreTest : public CoreRootTest
{
};

TEST_F(SonarTrackStoreTest, OperationsAsATableOfCases)
{
    // Both texts are matched against what the store emits, so they must change together with it.
    const char kNoList[] = "The required contact list to be deleted is not exist.";
    const char kNoContact[] = "The required contact to be deleted is not exist.";
    struct Case
    {
        const char* name;
        std::vector<StoreOp> ops;
        std::string want;
        const char* message;  // level 2, or null for none
    };
    // Every row starts from a new store that already holds an empty list 0, which is why {'g', 3}
    // yields "0:[] 1:[0]". Lists are renumbered after a deletion, contacts are not: removing the
    // oldest of [0,1,2] leaves [1,2]. A new contact takes the newest one's number plus one, so
    // [0,1] without its newest gets 1 again.
    const Case cases[] = {
        {"first contacts of a list are numbered 0 then 1", {{'g', 0, 0, 0}, {'g', 0, 0, 0}}, "0:[0,1]", nullptr},
        {"asking for list 3 when only list 0 exists appends list 1", {{'g', 3, 0, 0}}, "0:[] 1:[0]", nullptr},
        {"a second ask for a missing list appends one more", {{'g', 3, 0, 0}, {'g', 3, 0, 0}}, "0:[] 1:[0] 2:[0]",
         nullptr},
        {"an existing list takes the contact", {{'g', 1, 0, 0}, {'g', 1, 0, 0}, {'g', 0, 0, 0}}, "0:[0] 1:[0,1]",
         nullptr},
        {"deleting the only list leaves an empty chain", {{'l', 0, 0, 0}}, "", nullptr},
        {"deleting list 0 of three renumbers the others",
         {{'g', 0, 0, 0}, {'g', 1, 0, 0}, {'g', 2, 0, 0}, {'g', 2, 0, 0}, {'l', 0, 0, 2}}, "0:[0] 1:[0,1]", nullptr},
        {"deleting the last list moves the chain's end",
         {{'g', 1, 0, 0}, {'g', 2, 0, 0}, {'l', 2, 0, 2}, {'g', 5, 0, 0}}, "0:[] 1:[0] 2:[0]", nullptr},
        {"removing the oldest contact keeps the numbers",
         {{'g', 0, 0, 0}, {'g', 0, 0, 0}, {'g', 0, 0, 0}, {'c', 0, 1, 0}}, "0:[1,2]", nullptr},
        {"removing the middle and then the newest contact",
         {{'g', 0, 0, 0}, {'g', 0, 0, 0}, {'g', 0, 0, 0}, {'c', 0, 2, 0}, {'c', 0, 2, 0}}, "0:[0]", nullptr},
        {"a contact after removing the newest continues its number",
         {{'g', 0, 0, 0}, {'g', 0, 0, 0}, {'c', 0, 2, 0}, {'g', 0, 0, 0}}, "0:[0,1]", nullptr},
        {"deleting a contact of a missing list", {{'g', 0, 0, 0}, {'c', 5, 1, -1}}, "0:[0]", kNoList},
        {"deleting beyond the list's length", {{'g', 0, 0, 0}, {'c', 0, 2, -1}}, "0:[0]", kNoContact},
        {"deleting position 0", {{'g', 0, 0, 0}, {'c', 0, 0, -1}}, "0:[0]", kNoContact},
        {"deleting a missing list still renumbers",
         {{'g', 1, 0, 0}, {'g', 2, 0, 0}, {'l', 1, 0, 2}, {'l', 7, 0, 2}}, "0:[] 1:[0]", kNoList},
        {"a contact for list 0 after the chain was emptied", {{'l', 0, 0, 0}, {'g', 0, 0, 0}}, "0:[0]", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created per row and before the store, so a row's count covers its own operations.
        MessageCapture messages;
        // A separate context per row lets the block and byte checks at the end speak for this
        // row's store alone.
        tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(psRoot, "Tracking", "Tracking");
        ASSERT_NE(psMem, nullptr);
        tTovixAlgCoreSonarTrackList* ps = TovixAlgCoreSonarTrackingNewTrackList(psMem);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->psFirstContactList->iNew, 1);
        for (const StoreOp& op : c.ops)
        {
            if (op.cOp == 'g')
            {
                tTovixAlgCoreSonarTrackingContact* pc = TovixAlgCoreSonarTrackingGetContact(ps, psMem, op.iList);
                ASSERT_NE(pc, nullptr);
                EXPECT_EQ(pc->psNext, nullptr);
                EXPECT_EQ(pc->fPosX, 0.0f);
                EXPECT_EQ(pc->fWeight, 0.0f);
                for (int i = 0; i < TOVIX_SONAR_STATE_DIM; ++i)
                    for (int j = 0; j < TOVIX_SONAR_STATE_DIM; ++j)
                        EXPECT_EQ(pc->ppfStateCovariance[i][j], 0.0f);
                const tTovixAlgCoreSonarTrackingContactList* pl = ps->psFirstContactList;
                // Finds the owner by its end pointer, since the list asked for may not be the one
                // that got the contact: a request for 3 can land in list 1. Null means that the
                // contact is no list's newest.
                while (pl != nullptr && pl->psLastContact != pc)
                    pl = pl->psNext;
                ASSERT_NE(pl, nullptr);
                EXPECT_EQ(pl->bInUse, 1);
                EXPECT_EQ(pl->iNew, 1);
            }
            else if (op.cOp == 'c')
            {
                EXPECT_EQ(TovixAlgCoreSonarTrackingDeleteContact(ps, psMem, op.iList, op.iPosition), op.iResult);
            }
            else
            {
                EXPECT_EQ(TovixAlgCoreSonarTrackingDeleteContactList(ps, psMem, op.iList), op.iResult);
            }
        }
        EXPECT_EQ(describe(ps), c.want);
        if (c.message != nullptr)
            EXPECT_EQ(messages.count(c.message, 2), 1) << messages.dump();
        else
            EXPECT_EQ(messages.count("is not exist"), 0) << messages.dump();
        // An empty text means no lists at all, since a list without contacts still prints as
        // "0:[]".
        if (c.want.empty())
        {
            EXPECT_EQ(ps->psFirstContactList, nullptr);
            EXPECT_EQ(ps->psLastContactList, nullptr);
        }
        // The free call takes the pointer's address and clears it, which the repeated call relies
        // on. The context is inspected after that and deinitialised last, because the checks still
        // read psMem.
        TovixAlgCoreSonarTrackingFreeTrackList(&ps, psMem);
        EXPECT_EQ(ps, nullptr);
        TovixAlgCoreSonarTrackingFreeTrackList(&ps, psMem);  // nothing without a track list
        EXPECT_EQ(psMem->psAllocList, nullptr) << "blocks left in the store's context";
        EXPECT_EQ(psMem->iOwnBytes, 0);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psMem), 0);
    }
}

}  // namespace
