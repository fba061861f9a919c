#ifndef TOVIX_TESTS_CORE_TOP_FAKE_FAMILY_FIXTURE_H
#define TOVIX_TESTS_CORE_TOP_FAKE_FAMILY_FIXTURE_H

// Fake families for the core top's tests: each row of the family table is
// replaced by one whose functions count their calls, log the order of calls
// across all families, can make the init or a reset or free fail, and can
// fill the family's output rows with a constant each frame.  Otherwise a
// fake does what the real row does (it creates, runs and frees the real
// module), so the core's routing and bypasses see real modules.

#include <vector>

#include "core/top/family.h"

struct FakeFamily
{
    bool bFailInit = false;     // init creates nothing
    int iResetResult = 0;       // non-zero: returned by reset instead of the real reset's result
    int iFreeResult = 0;        // likewise for free (the real free has run)
    float fOutputValue = 0.0f;  // non-zero: every frame fills the family's output rows with it
    // Called after every frame the family ran (a test writes rows the family
    // would write), or null.
    void (*pfAfterProcess)(tTovixAlgCore* psCore) = nullptr;
    int iInitCalls = 0;
    int iProcessCalls = 0;      // frames it ran
    int iResetCalls = 0;
    int iFreeCalls = 0;
    int iInitSequence = 0;  // position of the last init among all families' inits (1, 2, ...)
};

// Replaces every row by its fake and clears the records; false when the
// table refused a row.
bool installFakeFamilies();
// Puts the real rows back.
void removeFakeFamilies();
// Clears the records and the log, keeping the fakes installed.
void clearFakeFamilies();
FakeFamily* fakeFamily(int iFamily);
// Calls of one walk, in order.
std::vector<int> fakeFamilyCalls(int iWalk);

#endif
