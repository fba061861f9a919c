#ifndef TOVIX_GUI_COMMON_LIMITER_H
#define TOVIX_GUI_COMMON_LIMITER_H

// GUI side of the limiter selector (core/common/limiter.h): the page that
// chooses which built limiter runs, with a sub-page per built limiter, and
// the section object that writes the selector's keys.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QLabel;
class TabAlgoStructureTovixCommonHardLimiter;
class TabAlgoStructureTovixCubicLimiter;
struct tTovixAlgCoreCommonLimiter;

// Section object of one selector inside its owner's parameter object.
class TovixAlgstructCommonLimiter
{
public:
    explicit TovixAlgstructCommonLimiter(tTovixAlgCoreCommonLimiter* psLimiter) : m_psLimiter(psLimiter) {}

    tTovixAlgCoreCommonLimiter* limiter() const { return m_psLimiter; }

    // The activation line ("<prefix> bActiveLimiter"), then every other key
    // the selector's init reads: which limiters are built, the limiter that
    // runs now as the default, and the hybrid limiter's thresholds, so that
    // a regenerated file starts the selector as it runs.  Lines end with
    // CR LF.
    QString writeLimiterIniSection(QString qPrefix, QString qIndent) const;

private:
    tTovixAlgCoreCommonLimiter* m_psLimiter;  // not owned
};

class TabAlgoStructureTovixCommonLimiter : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonLimiter(tTovixAlgCoreCommonLimiter* psLimiter, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent);

    QComboBox* limiterBox() const { return m_pChoice; }
    TovixTabWidget* subTabs() const { return m_pTabs; }
    TabAlgoStructureTovixCommonHardLimiter* hybridTab() const { return m_pHybridTab; }  // null when not built
    TabAlgoStructureTovixCubicLimiter* cubicTab() const { return m_pCubicTab; }         // null when not built

public slots:
    // Entry "Hybrid limiter" or "Cubic limiter" of the box: shows its page
    // and makes that limiter the only one that runs.
    void ChooseLimiter(int iIndex);

private:
    tTovixAlgCoreCommonLimiter* m_psLimiter;  // not owned
    TovixTabWidget* m_pTabs;
    TabAlgoStructureTovixCommonHardLimiter* m_pHybridTab = nullptr;
    TabAlgoStructureTovixCubicLimiter* m_pCubicTab = nullptr;
    QLabel* m_pLabel;
    QComboBox* m_pChoice;
};

#endif
