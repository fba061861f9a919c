#ifndef TOVIX_PLOTTER_PLOTTER_CATEGORY_H
#define TOVIX_PLOTTER_PLOTTER_CATEGORY_H

// Plot category tree (the scenarios, its leaves, are plotter_scenario.h).
//
// Every module's parameter object offers its registered buffers for live
// plotting by building plot categories (folders) and scenarios (signals
// meant to be shown together) in one global template tree.  All nodes of a
// tree form one singly linked chain through `next`, starting at its root;
// the tree shape lives in the parent pointers (a child always follows its
// parent in the chain).  A node owns the rest of its chain.
//
// Every plotter window works on its own copy of the template tree
// (cloneCategoryTree), bound to the window's settings.  A scenario of a copy
// is prepared for showing (plot_capture.cpp) and then captured once per
// processed frame.
//
// Threads: templates are built on the start-up job, copies and all later
// changes on the GUI thread.  Construction of nodes and every change of
// what the capture reads take the plot mutex (plot_mutex.h); the capture
// only try-locks it.

#include <QString>

#include "ini/config_ini.h"
#include "plotter/plot_mutex.h"

class QTreeWidgetItem;
struct tTovixAlgCoreConfig;

class TovixPlotterCategory : public TovixAlgstructConfigIni
{
public:
    // insert: link into the global template chain (modules pass true, root
    // null); otherwise into the chain of root (a window's copy), or a
    // free-standing head without root.
    TovixPlotterCategory(const QString& name, TovixPlotterCategory* parent, bool insert,
                         TovixPlotterCategory* root);
    virtual ~TovixPlotterCategory();

    TovixPlotterCategory(const TovixPlotterCategory&) = delete;
    TovixPlotterCategory& operator=(const TovixPlotterCategory&) = delete;

    // The node's block of a plotter file, and reading it back.
    QString generateIniText() const override;
    virtual void readIni(const tTovixAlgCoreConfig* list);

    const QString& getName() const { return m_name; }
    // Names from the top-level ancestor down to this node, joined by ".".
    QString getFullName() const;
    TovixPlotterCategory* getParent() const { return m_parent; }
    TovixPlotterCategory* getNext() const { return m_next; }
    TovixPlotterCategory* getRoot() const { return m_root; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    bool isScenario() const { return m_isScenario != 0; }

    // Takes node and every node under it out of the global template chain
    // and deletes them; the rest of the chain stays.  For an owner whose
    // signals go before the template does (a module set that is destroyed
    // while the program goes on).  Nothing happens when node is not in the
    // template chain (its tree was deleted already).
    static void deleteTemplateSubtree(TovixPlotterCategory* node);

    // The control tree's item of a window copy (owned by the tree widget).
    QTreeWidgetItem* getTreeItem() const { return m_treeItem; }
    QTreeWidgetItem* createTreeItem();

protected:
    // Key prefix of the node in plotter files: the full name, blanks removed.
    QString iniKeyPrefix() const;

    unsigned char m_isScenario = 0;

private:
    void link(TovixPlotterCategory* parent, bool insert, TovixPlotterCategory* root);

    bool m_active = true;
    QString m_name;
    QTreeWidgetItem* m_treeItem = nullptr;
    TovixPlotterCategory* m_root = nullptr;
    TovixPlotterCategory* m_parent = nullptr;
    TovixPlotterCategory* m_next = nullptr;
};

// Head of the global template chain (null until the first node is inserted).
TovixPlotterCategory* getPlotterCategoryRoot();

// A private copy of the tree that starts at head (the template head), for
// one plotter window: names, signals, plot kinds, labels, y limits and time
// and frequency spans; fresh channels and Active flags.  Null for null.
TovixPlotterCategory* cloneCategoryTree(const TovixPlotterCategory* head);

#endif
