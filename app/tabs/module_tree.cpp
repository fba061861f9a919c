#include "app/tabs/module_tree.h"

#include <QHeaderView>
#include <QTreeWidget>

void setUpModuleTree(QTreeWidget* pTree, const QStringList& headers, const std::vector<int>& widths)
{
    pTree->setColumnCount(headers.size());
    pTree->setHeaderLabels(headers);
    pTree->setAlternatingRowColors(true);
    pTree->header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pTree->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    for (size_t c = 0; c < widths.size(); ++c)
        pTree->setColumnWidth(static_cast<int>(c), widths[c]);
}

QTreeWidgetItem* ModuleTreeRows::add(const QStringList& texts, int iDepth)
{
    QTreeWidgetItem* pItem = new QTreeWidgetItem(texts);
    for (int c = 1; c < texts.size(); ++c)
        pItem->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    const size_t d = static_cast<size_t>(iDepth < 0 ? 0 : iDepth);
    if (d >= m_lastAtDepth.size())
        m_lastAtDepth.resize(d + 1, nullptr);
    QTreeWidgetItem* pParentRow = d > 0 ? m_lastAtDepth[d - 1] : nullptr;
    if (pParentRow)
    {
        pParentRow->addChild(pItem);
        pItem->setExpanded(d < 3);
    }
    else
    {
        m_pTree->addTopLevelItem(pItem);
        pItem->setExpanded(true);
    }
    m_lastAtDepth[d] = pItem;
    return pItem;
}
