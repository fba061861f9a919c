// The registry of the families' application rows.

#include "app/family/family_row.h"

#include "core/top/family.h"

#include <algorithm>

namespace
{

// Built on first use, so that rows can join from any file's static
// initialisation.
std::vector<const TovixFamilyRow*>& registry()
{
    // Only pointers are kept, never copies, so a row has to live for as long as the registry is
    // read.
    static std::vector<const TovixFamilyRow*> rows;
    return rows;
}

// Falls back to the bare number when the core has no row for the index, so a problem line can
// still name a row whose family is out of range.
QString familyName(int iFamily)
{
    const tTovixAlgCoreFamily* psFamily = TovixAlgCoreFamilyGet(iFamily);
    return psFamily != nullptr ? QString::fromLatin1(psFamily->pcKey) : QString::number(iFamily);
}

// Indexed by the TOVIX_FAMILY_LIST_ values, so the texts have to stay in that enum's order. A new
// list needs its text here and its case in tovixFamilyRowStep.
const char* const kListNames[TOVIX_FAMILY_NUM_LISTS] = {"parameter object", "tab", "processing hook", "shortcut",
                                                        "overview block"};

}  // namespace

bool tovixFamilyRowAdd(const TovixFamilyRow* psRow)
{
    // A null row is ignored. A second row for the same family is still stored, so that
    // tovixFamilyRowProblems can report it.
    if (psRow != nullptr)
        registry().push_back(psRow);
    return true;
}

const std::vector<const TovixFamilyRow*>& tovixFamilyRows()
{
    return registry();
}

// Linear search in joining order: with two rows for one family the first one added wins.
const TovixFamilyRow* tovixFamilyRow(int iFamily)
{
    for (const TovixFamilyRow* psRow : registry())
        if (psRow->iFamily == iFamily)
            return psRow;
    return nullptr;
}

int tovixFamilyRowStep(const TovixFamilyRow& sRow, int iList)
{
    switch (iList)
    {
    case TOVIX_FAMILY_LIST_PARAMS:
        return sRow.sParams.iStep;
    case TOVIX_FAMILY_LIST_TABS:
        return sRow.sTab.iStep;
    case TOVIX_FAMILY_LIST_HOOKS:
        return sRow.sHooks.iStep;
    case TOVIX_FAMILY_LIST_SHORTCUTS:
        return sRow.sShortcut.iStep;
    case TOVIX_FAMILY_LIST_OVERVIEW:
        return sRow.sCell.iStep;
    default:
        // An unknown list reads as step 0, which means that the row takes no part.
        return 0;
    }
}

std::vector<const TovixFamilyRow*> tovixFamilyRowsInOrder(int iList)
{
    std::vector<const TovixFamilyRow*> rows;
    // The lookup has to return this very row, so the later row of a doubled family is left out and
    // the family is not built twice.
    for (const TovixFamilyRow* psRow : registry())
        if (tovixFamilyRowStep(*psRow, iList) > 0 && tovixFamilyRow(psRow->iFamily) == psRow)
            rows.push_back(psRow);
    // Equal steps (a fault tovixFamilyRowProblems names) keep the family order.
    std::stable_sort(rows.begin(), rows.end(), [iList](const TovixFamilyRow* a, const TovixFamilyRow* b) {
        const int iA = tovixFamilyRowStep(*a, iList);
        const int iB = tovixFamilyRowStep(*b, iList);
        // The family index breaks ties because the joining order of rows from different files is
        // not fixed. Families 5 and 2, both at step 3, come out as 2, 5.
        return iA != iB ? iA < iB : a->iFamily < b->iFamily;
    });
    return rows;
}

// Works on the rows as given, without the filtering of tovixFamilyRowsInOrder, so doubled rows
// stay visible. The pointers must not be null.
QStringList tovixFamilyRowProblems(const std::vector<const TovixFamilyRow*>& rows)
{
    QStringList problems;
    for (int f = 0; f < TOVIX_FAMILY_COUNT; f++)
    {
        const int n = static_cast<int>(
            std::count_if(rows.begin(), rows.end(), [f](const TovixFamilyRow* p) { return p->iFamily == f; }));
        if (n == 0)
            problems << QStringLiteral("Family %1 has no application row.").arg(familyName(f));
        else if (n > 1)
            problems << QStringLiteral("Family %1 has %2 application rows.").arg(familyName(f)).arg(n);
    }
    for (const TovixFamilyRow* psRow : rows)
        if (psRow->iFamily < 0 || psRow->iFamily >= TOVIX_FAMILY_COUNT)
            problems << QStringLiteral("An application row names family %1, which the core does not have.")
                            .arg(psRow->iFamily);

    for (int iList = 0; iList < TOVIX_FAMILY_NUM_LISTS; iList++)
    {
        // Stays empty for the parameter objects and the overview blocks, where the window reserves
        // no step. Step 13 is thus refused for a tab but free for a hook.
        std::vector<int> own;
        if (iList == TOVIX_FAMILY_LIST_TABS)
            own = {TOVIX_TAB_STEP_IOMANAGER, TOVIX_TAB_STEP_CONNECTIONS, TOVIX_TAB_STEP_EXO};
        else if (iList == TOVIX_FAMILY_LIST_HOOKS)
            own = {TOVIX_HOOK_STEP_CONNECTIONS, TOVIX_HOOK_STEP_MEMORY, TOVIX_HOOK_STEP_EXO};
        else if (iList == TOVIX_FAMILY_LIST_SHORTCUTS)
            own = {TOVIX_SHORTCUT_STEP_ICC, TOVIX_SHORTCUT_STEP_BREATHMASK};
        for (size_t i = 0; i < rows.size(); i++)
        {
            const int iStep = tovixFamilyRowStep(*rows[i], iList);
            if (iStep <= 0)
                continue;
            if (std::find(own.begin(), own.end(), iStep) != own.end())
                problems << QStringLiteral("Family %1 takes %2 step %3, which is the main window's own.")
                                .arg(familyName(rows[i]->iFamily), QLatin1String(kListNames[iList]))
                                .arg(iStep);
            // Looking only at earlier rows reports each pair once: three rows at one step give
            // three lines, for the pairs (0,1), (0,2) and (1,2).
            for (size_t j = 0; j < i; j++)
                if (tovixFamilyRowStep(*rows[j], iList) == iStep)
                    problems << QStringLiteral("Families %1 and %2 share %3 step %4.")
                                    .arg(familyName(rows[j]->iFamily), familyName(rows[i]->iFamily),
                                         QLatin1String(kListNames[iList]))
                                    .arg(iStep);
        }
    }
    return problems;
}

QStringList tovixFamilyRowProblems()
{
    return tovixFamilyRowProblems(registry());
}
