#ifndef TOVIX_TESTS_GUI_MEDSIGPRO_OVERVIEW_TEST_HELPERS_H
#define TOVIX_TESTS_GUI_MEDSIGPRO_OVERVIEW_TEST_HELPERS_H
// Look-ups the medical family's tab tests share: the titles of a tab
// widget, a block of a diagram by its wide text and the "On" box beside it,
// and a fixed application font for the layout checks.

#include <QApplication>
#include <QFont>
#include <QStringList>
#include <QTabWidget>

#include "app/widgets/overview_page.h"

inline QStringList overviewTitles(const QTabWidget* pTabs)
{
    QStringList list;
    for (int i = 0; i < pTabs->count(); ++i)
        list << pTabs->tabText(i);
    return list;
}

// The block with this wide text (the n-th of them), or null.
inline TovixGuiCommonOverviewPushButton* overviewBlock(const TabAlgoStructureCommonOverviewGui* o, const QString& text,
                                                       int n = 0)
{
    for (TovixGuiCommonOverviewPushButton* b : o->pushButtons())
        if (b->qWideText == text && n-- == 0)
            return b;
    return nullptr;
}

// The "On" box in the column right of the block, or null.
inline TovixGuiCommonOverviewCheckBox* overviewBoxRightOf(const TabAlgoStructureCommonOverviewGui* o,
                                                          const TovixGuiCommonOverviewPushButton* b)
{
    for (TovixGuiCommonOverviewCheckBox* c : o->checkBoxes())
        if (c->x == b->x1 + 1 && c->y == b->y1)
            return c;
    return nullptr;
}

// DejaVu Sans 9 as the application font while it lives.
class OverviewFontScope
{
public:
    OverviewFontScope() : m_font(QApplication::font()) { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9)); }
    ~OverviewFontScope() { QApplication::setFont(m_font); }
    OverviewFontScope(const OverviewFontScope&) = delete;
    OverviewFontScope& operator=(const OverviewFontScope&) = delete;

private:
    QFont m_font;
};

#endif
