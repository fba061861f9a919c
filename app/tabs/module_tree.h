#ifndef TOVIX_APP_TABS_MODULE_TREE_H
#define TOVIX_APP_TABS_MODULE_TREE_H

// Tree tables of the core's module tree, as the memory and profiler tabs
// show it: one row per entry of a depth-first list (memory contexts,
// profiler records), each row below the last row made one level up.

#include <QStringList>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// Header texts and column widths; header and cells right-aligned and
// vertically centred except column 0 (left); alternating row colours.
void setUpModuleTree(QTreeWidget* pTree, const QStringList& headers, const std::vector<int>& widths);

class ModuleTreeRows
{
public:
    explicit ModuleTreeRows(QTreeWidget* pTree) : m_pTree(pTree) {}

    // A row with the texts at the entry's depth: below the last row made at
    // depth - 1 (open while the depth is below 3), or a top-level row (open).
    QTreeWidgetItem* add(const QStringList& texts, int iDepth);

private:
    QTreeWidget* m_pTree;
    std::vector<QTreeWidgetItem*> m_lastAtDepth;
};

#endif
