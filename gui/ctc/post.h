#ifndef TOVIX_GUI_CTC_POST_H
#define TOVIX_GUI_CTC_POST_H

// Application side of CTC post: the parameter object that registers and
// writes "ctc_post.ini" and registers the family's plots, and the family
// tab with its block diagram and one page per stage that exists.

#include <QDateTime>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "gui/ctc/stages.h"
#include "ini/config_ini.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCtcPostChannelSplitter;
class TabAlgoStructureTovixCtcTransqual;
class TovixAlgstructCtcPostChannelSplitter;
class TovixPlotterCategory;
class TovixTabWidget;
struct tTovixAlgCoreCtcChunk;
struct tTovixAlgCoreCtcPost;

class TovixAlgstructCtcPost final : public TovixAlgstructConfigIni
{
public:
    // The module must outlive the object.
    explicit TovixAlgstructCtcPost(tTovixAlgCoreCtcPost* psCtcPost);
    ~TovixAlgstructCtcPost();
    TovixAlgstructCtcPost(const TovixAlgstructCtcPost&) = delete;
    TovixAlgstructCtcPost& operator=(const TovixAlgstructCtcPost&) = delete;

    // The whole of "ctc_post.ini": every key the module and its splitter
    // read, the chunk table with its frequencies in Hz included.
    QString generateIniText() const override;
    // The same with a given generation time (tests).
    QString generateIniText(const QDateTime& when) const;

    TovixPlotterCategory* category() const { return m_pCategory; }

private:
    tTovixAlgCoreCtcPost* m_psCtcPost;                     // not owned
    TovixPlotterCategory* m_pCategory = nullptr;          // in the plot tree
    TovixAlgstructCtcPostChannelSplitter* m_pSplitter = nullptr;  // owned, null without a splitter
};

class TabAlgoStructureTovixCtcPost : public TovixWidget
{
    Q_OBJECT
public:
    // The module must outlive the tab.
    TabAlgoStructureTovixCtcPost(tTovixAlgCoreCtcPost* psCtcPost, TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pages.pOverview; }
    // Pages of the stages; null for a stage that does not exist.
    TabAlgoStructureTovixCtcTransqual* transqualPage() const { return m_pages.pTransqual; }
    QWidget* equalizerPage() const { return m_pages.pEqualizer; }
    QWidget* delayPage() const { return m_pages.pDelay; }
    TabAlgoStructureTovixCtcPostChannelSplitter* splitterPage() const { return m_pSplitter; }

private:
    tTovixAlgCoreCtcPost* m_psCtcPost;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    CtcStagesPages m_pages;  // the shared pages and the diagram
    TabAlgoStructureTovixCtcPostChannelSplitter* m_pSplitter = nullptr;
};

#endif
