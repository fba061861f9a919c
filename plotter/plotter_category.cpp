// Plot category tree: insertion and the window copy of the tree.

#include "plotter/plotter_category.h"

#include <QTreeWidgetItem>

#include <map>

#include "core/runtime/message.h"
#include "plotter/plotter_scenario.h"

namespace
{

TovixPlotterCategory* g_templateHead = nullptr;

// Set while this thread copies the template: a copy holds the names the
// template held, whose duplicates were reported when the template was made.
thread_local bool t_bCopying = false;

}  // namespace

// Constructed on first use and never destroyed, so it exists before main()
// and after it (the processing thread may capture until the process ends).
TovixPlotMutex* plotMutex()
{
    static TovixPlotMutex* const psMutex = new TovixPlotMutex;
    return psMutex;
}

TovixPlotterCategory* getPlotterCategoryRoot()
{
    return g_templateHead;
}

// ================================================================ category

TovixPlotterCategory::TovixPlotterCategory(const QString& name, TovixPlotterCategory* parent, bool insert,
                                           TovixPlotterCategory* root)
    : m_name(name)
{
    link(parent, insert, root);
}

void TovixPlotterCategory::link(TovixPlotterCategory* parent, bool insert, TovixPlotterCategory* root)
{
    bool duplicate = false;
    {
        // The whole insertion under the plot mutex: a capture never meets a
        // half-linked chain.
        TovixPlotLock lock(*plotMutex());
        TovixPlotterCategory* head = insert ? g_templateHead : root;
        if (head == nullptr)
        {
            // First node of the template chain, or a free-standing head.
            m_root = this;
            if (insert)
                g_templateHead = this;
            return;
        }
        m_root = head;
        if (parent != nullptr)
        {
            // After the parent, past the run of the parent's siblings that
            // directly follow it: a later child comes before earlier ones.
            TovixPlotterCategory* cur = parent;
            while (cur->m_next != nullptr && cur->m_next->m_parent == cur->m_parent)
                cur = cur->m_next;
            m_parent = parent;
            m_next = cur->m_next;
            cur->m_next = this;
        }
        else
        {
            TovixPlotterCategory* cur = head;
            while (cur->m_next != nullptr)
                cur = cur->m_next;
            cur->m_next = this;
        }
        const QString fullName = getFullName();
        for (const TovixPlotterCategory* node = head; node != nullptr && !duplicate; node = node->m_next)
            duplicate = node != this && node->getFullName() == fullName;
    }
    // Reported after the lock: a message may allocate.
    if (duplicate && !t_bCopying)
    {
        const QString text =
            QStringLiteral("Category/Scenario name ") + getFullName() + QStringLiteral(" is not unique!");
        TovixAlgCoreMessage(text.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
    }
}

TovixPlotterCategory::~TovixPlotterCategory()
{
    TovixPlotterCategory* node = nullptr;
    {
        TovixPlotLock lock(*plotMutex());
        // A node that is not the chain's head ends the chain before it, so
        // that no node is left pointing at freed memory (another tree made
        // before this one, whose head is still alive).
        if (g_templateHead == this)
            g_templateHead = nullptr;
        else
            for (TovixPlotterCategory* cur = g_templateHead; cur != nullptr; cur = cur->m_next)
                if (cur->m_next == this)
                {
                    cur->m_next = nullptr;
                    break;
                }
        node = m_next;
        m_next = nullptr;
    }
    // The rest of the chain belongs to this node; freed iteratively so that
    // long chains do not recurse.
    while (node != nullptr)
    {
        TovixPlotterCategory* next = node->m_next;
        node->m_next = nullptr;
        delete node;
        node = next;
    }
}

void TovixPlotterCategory::deleteTemplateSubtree(TovixPlotterCategory* node)
{
    if (node == nullptr)
        return;
    TovixPlotterCategory* removed = nullptr;  // the taken nodes, linked in reverse chain order
    {
        TovixPlotLock lock(*plotMutex());
        bool found = false;
        for (const TovixPlotterCategory* cur = g_templateHead; cur != nullptr && !found; cur = cur->m_next)
            found = cur == node;
        if (!found)
            return;
        const TovixPlotterCategory* oldHead = g_templateHead;
        TovixPlotterCategory* prev = nullptr;
        for (TovixPlotterCategory* cur = g_templateHead; cur != nullptr;)
        {
            TovixPlotterCategory* next = cur->m_next;
            bool under = false;
            for (const TovixPlotterCategory* p = cur; p != nullptr && !under; p = p->m_parent)
                under = p == node;
            if (under)
            {
                if (prev != nullptr)
                    prev->m_next = next;
                else
                    g_templateHead = next;
                cur->m_next = removed;
                removed = cur;
            }
            else
                prev = cur;
            cur = next;
        }
        if (g_templateHead != oldHead)
            for (TovixPlotterCategory* cur = g_templateHead; cur != nullptr; cur = cur->m_next)
                cur->m_root = g_templateHead;
    }
    // Out of the chain now: each node is deleted on its own (children first),
    // none owns another.
    while (removed != nullptr)
    {
        TovixPlotterCategory* next = removed->m_next;
        removed->m_next = nullptr;
        delete removed;
        removed = next;
    }
}

QString TovixPlotterCategory::getFullName() const
{
    QString name = m_name;
    for (const TovixPlotterCategory* p = m_parent; p != nullptr; p = p->m_parent)
        name = p->m_name + QLatin1Char('.') + name;
    return name;
}

QTreeWidgetItem* TovixPlotterCategory::createTreeItem()
{
    m_treeItem = new QTreeWidgetItem(QStringList(m_name));
    return m_treeItem;
}

// ------------------------------------------------------------- tree copy

TovixPlotterCategory* cloneCategoryTree(const TovixPlotterCategory* head)
{
    if (head == nullptr)
        return nullptr;
    struct Quiet
    {
        Quiet() { t_bCopying = true; }
        ~Quiet() { t_bCopying = false; }
    } quiet;
    // Each copy's parent is the copy of the node's own parent: categories of
    // one name under different parents ("Basic" under two noise estimators)
    // keep their places.
    std::map<const TovixPlotterCategory*, TovixPlotterCategory*> copies;
    auto copyScenario = [](const TovixPlotterScenario* t, TovixPlotterScenario* s) {
        for (const TovixPlotterScenarioSignal* signal : t->m_signals)
            s->appendSignal(signal->entry, signal->displayMode, true);
        if (!t->m_derivePlotSetting)
        {
            s->m_plotSetting = t->m_plotSetting;
            s->m_derivePlotSetting = false;
        }
        if (t->m_xLabelSet)
        {
            if (t->m_xLabel != nullptr && !t->m_xLabel->isEmpty())
                s->setXLabel(*t->m_xLabel);
            else
            {
                // Set without text: the default label of the first channel's
                // signal domain.
                const TovixPlotterChannel* first = t->getChannel(0);
                const int domain = first ? first->getDomain() : TOVIX_SAL_DOMAIN_TIME;
                int kind = -1;
                switch (domain)
                {
                case TOVIX_SAL_DOMAIN_TIME: kind = TOVIX_PLOT_BUFFER_TIME; break;
                case TOVIX_SAL_DOMAIN_FREQUENCY:
                case TOVIX_SAL_DOMAIN_SUBBAND: kind = TOVIX_PLOT_BUFFER_FREQUENCY; break;
                case TOVIX_SAL_DOMAIN_ANGULAR: kind = TOVIX_PLOT_BUFFER_ANGULAR; break;
                default: break;
                }
                s->setXLabel(TovixPlotterScenario::defaultXLabel(kind));
            }
        }
        if (t->m_yLabelSet && t->m_yLabel != nullptr)
            s->setYLabel(*t->m_yLabel);
        if (t->m_zLabelSet && t->m_zLabel != nullptr)
            s->setZLabel(*t->m_zLabel);
        s->m_yAxisLinMin = t->m_yAxisLinMin;
        s->m_yAxisLinMax = t->m_yAxisLinMax;
        s->m_yAxisLogMin = t->m_yAxisLogMin;
        s->m_yAxisLogMax = t->m_yAxisLogMax;
        s->m_xLengthTime = t->m_xLengthTime;
        s->m_xLengthSubTime = t->m_xLengthTime;
        s->m_frequencyStart = t->m_frequencyStart;
        s->m_xLengthFrequency = t->m_xLengthFrequency;
    };

    // The head keeps its kind: a scenario at the head of the template chain
    // stays a scenario in the copy.
    TovixPlotterCategory* copyHead;
    if (head->isScenario())
    {
        TovixPlotterScenario* s = new TovixPlotterScenario(head->getName(), nullptr, false, nullptr);
        copyScenario(static_cast<const TovixPlotterScenario*>(head), s);
        copyHead = s;
    }
    else
        copyHead = new TovixPlotterCategory(head->getName(), nullptr, false, nullptr);
    copies[head] = copyHead;

    for (const TovixPlotterCategory* t = head->getNext(); t != nullptr; t = t->getNext())
    {
        TovixPlotterCategory* parent = nullptr;
        if (t->getParent() != nullptr)
        {
            const auto found = copies.find(t->getParent());
            parent = found != copies.end() ? found->second : nullptr;
        }
        if (t->isScenario())
        {
            TovixPlotterScenario* s = new TovixPlotterScenario(t->getName(), parent, false, copyHead);
            copyScenario(static_cast<const TovixPlotterScenario*>(t), s);
            copies[t] = s;
        }
        else
            copies[t] = new TovixPlotterCategory(t->getName(), parent, false, copyHead);
    }
    return copyHead;
}
