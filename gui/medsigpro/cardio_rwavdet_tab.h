#ifndef TOVIX_GUI_MEDSIGPRO_CARDIO_RWAVDET_TAB_H
#define TOVIX_GUI_MEDSIGPRO_CARDIO_RWAVDET_TAB_H
// Tabs of the R-wave detection: the selector's block diagram with a page per
// present child (fixed threshold, adaptive threshold, output selection) and
// the detectors' parameter pages.  The controls write the detector structs
// (single words, read once per frame by the detectors); the delay of the
// adaptive detector sizes its delay line at init, so a changed delay acts
// through the saved file at the next start.  GUI thread; the structs must
// outlive the tabs.

#include <QList>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreCardioRwavdet;
struct tTovixAlgCoreCardioRwavdetThresh;
struct tTovixAlgCoreCardioRwavdetAdaptthresh;
class QGroupBox;
class QScrollArea;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;
class TovixGuiCheckBox;
class TovixGuiSpinBox;

class TabAlgoStructureTovixRwavdetThresh : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixRwavdetThresh(tTovixAlgCoreCardioRwavdetThresh* psThresh, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent);
    QGroupBox* group() const { return m_pGroup; }
    const QList<TovixGuiSpinBox*>& spinBoxes() const { return m_spinBoxes; }

private:
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pInner = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QList<TovixGuiSpinBox*> m_spinBoxes;
};

class TabAlgoStructureTovixRwavdetAdaptthresh : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixRwavdetAdaptthresh(tTovixAlgCoreCardioRwavdetAdaptthresh* psAdapt,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);
    QGroupBox* group() const { return m_pGroup; }
    // The seven parameter boxes in the page's order.
    const QList<TovixGuiSpinBox*>& spinBoxes() const { return m_spinBoxes; }
    TovixGuiCheckBox* peakBox() const { return m_pPeak; }

private:
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pInner = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QList<TovixGuiSpinBox*> m_spinBoxes;
    TovixGuiCheckBox* m_pPeak = nullptr;
};

class TabAlgoStructureTovixRwavdet : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixRwavdet(tTovixAlgCoreCardioRwavdet* psRwavdet, TovixWidget* pParentTovixWidget,
                                 QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixRwavdetThresh* threshPage() const { return m_pThresh; }
    TabAlgoStructureTovixRwavdetAdaptthresh* adaptthreshPage() const { return m_pAdapt; }
    TabAlgoStructureTovixCommonSigsel* sigselPage() const { return m_pSigsel; }

private:
    void buildOverview();

    tTovixAlgCoreCardioRwavdet* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixRwavdetThresh* m_pThresh = nullptr;
    TabAlgoStructureTovixRwavdetAdaptthresh* m_pAdapt = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
};

#endif
