#ifndef TOVIX_GUI_CTC_PRE_H
#define TOVIX_GUI_CTC_PRE_H

// Application side of CTC pre: the parameter object that registers and
// writes "ctc_pre.ini" and registers the family's plots, and the family tab
// with its block diagram and one page per stage that exists.

#include <QDateTime>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "gui/ctc/stages.h"
#include "ini/config_ini.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCtcPreCombDelayCorrection;
class TabAlgoStructureTovixCtcTransqual;
class TovixAlgstructCtcPreCombDelayCorrection;
class TovixPlotterCategory;
class TovixTabWidget;
struct tTovixAlgCoreCtcPre;

class TovixAlgstructCtcPre final : public TovixAlgstructConfigIni
{
public:
    // The module must outlive the object.  bPost selects the strings of the
    // post side (" (post)", "ctc_post.ini"); CTC pre passes false.
    explicit TovixAlgstructCtcPre(tTovixAlgCoreCtcPre* psCtcPre, bool bPost = false);
    ~TovixAlgstructCtcPre();
    TovixAlgstructCtcPre(const TovixAlgstructCtcPre&) = delete;
    TovixAlgstructCtcPre& operator=(const TovixAlgstructCtcPre&) = delete;

    // The whole of "ctc_pre.ini": every key the module and its combiner read,
    // the chunk table with its frequencies in Hz included.
    QString generateIniText() const override;
    // The same with a given generation time (tests).
    QString generateIniText(const QDateTime& when) const;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructCtcPreCombDelayCorrection* combiner() const { return m_pCombiner; }

private:
    tTovixAlgCoreCtcPre* m_psCtcPre;                                 // not owned
    TovixPlotterCategory* m_pCategory = nullptr;                    // in the plot tree
    TovixAlgstructCtcPreCombDelayCorrection* m_pCombiner = nullptr;  // owned, null without a combiner
};

class TabAlgoStructureTovixCtcPre : public TovixWidget
{
    Q_OBJECT
public:
    // The module must outlive the tab.  bPost as for the parameter object.
    TabAlgoStructureTovixCtcPre(tTovixAlgCoreCtcPre* psCtcPre, TovixWidget* pParentTovixWidget, bool bPost,
                                QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pages.pOverview; }
    // Pages of the stages; null for a stage that does not exist.
    TabAlgoStructureTovixCtcPreCombDelayCorrection* combinerPage() const { return m_pCombiner; }
    TabAlgoStructureTovixCtcTransqual* transqualPage() const { return m_pages.pTransqual; }
    QWidget* equalizerPage() const { return m_pages.pEqualizer; }
    QWidget* delayPage() const { return m_pages.pDelay; }

private:
    tTovixAlgCoreCtcPre* m_psCtcPre;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixCtcPreCombDelayCorrection* m_pCombiner = nullptr;
    CtcStagesPages m_pages;  // the shared pages and the diagram
};

#endif
