#ifndef TOVIX_TESTS_GUI_SYSSIM_SYSSIM_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_SYSSIM_SYSSIM_GUI_FIXTURE_H
// The block diagrams of the system simulation's tabs checked against their
// tables: per block its wide text, position, height, whether it is enabled,
// the page it opens (by title) and the flag of the "On" box beside it.
#include <gtest/gtest.h>

#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/runtime/types.h"

template <typename S>
struct DiagramBlock
{
    const char* pcWide;
    const char* pcPage;  // "" for none
    double x, y, h;
    T_BOOL S::*pbEnable;
    std::function<T_BOOL*(S*)> flag;  // the box's flag, null: box disabled
};

template <typename T>
T_BOOL* switchOf(T* p)
{
    return p != nullptr ? &p->bActive : nullptr;
}

template <typename S>
void expectDiagramAsTable(const TabAlgoStructureCommonOverviewGui* o, const QTabWidget* pTabs, S* ps,
                          const std::vector<DiagramBlock<S>>& blocks)
{
    ASSERT_EQ(o->pushButtons().size(), blocks.size());
    ASSERT_EQ(o->checkBoxes().size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const DiagramBlock<S>& b = blocks[i];
        SCOPED_TRACE(b.pcPage);
        const TovixGuiCommonOverviewPushButton* p = o->pushButtons()[i];
        EXPECT_EQ(p->qWideText.toStdString(), b.pcWide);
        EXPECT_EQ(p->x1, b.x);
        EXPECT_EQ(p->y1, b.y);
        EXPECT_EQ(p->y2 - p->y1, b.h);
        const bool bEnabled = ps->*b.pbEnable != 0;
        EXPECT_EQ(p->isEnabled(), bEnabled);
        const int iPage = p->pTargetPage != nullptr ? pTabs->indexOf(p->pTargetPage) : -1;
        EXPECT_EQ(iPage >= 0 ? pTabs->tabText(iPage).toStdString() : std::string(), bEnabled ? b.pcPage : "");
        const TovixGuiCommonOverviewCheckBox* c = o->checkBoxes()[i];
        EXPECT_EQ(c->x, b.x + 1);
        EXPECT_EQ(c->y, b.y);
        EXPECT_EQ(c->flag(), b.flag(ps));
        EXPECT_EQ(c->isEnabled(), b.flag(ps) != nullptr);
    }
}

#endif
