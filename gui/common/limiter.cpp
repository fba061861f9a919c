/*
 * Lets the user choose which of two built limiters runs, and writes that choice back as INI text.
 * The page and the section object share only the selector struct: the page sets the bActive flags
 * of the two limiters, and the section writer reads the same flags to find the default for the
 * next start. Which sub-pages and box entries exist is settled once, in the page's constructor,
 * and ChooseLimiter relies on that.
 */
#include "gui/common/limiter.h"
#include "ini/ini_line_break.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "core/common/limiter.h"
#include "core/runtime/shared_field.h"
#include "gui/common/limiter_cubic.h"
#include "gui/common/limiter_hybrid.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{


}  // namespace

// Gives an empty string when there is no selector. The module is only read: the default that gets
// written is worked out in a local variable, and iDefaultLimiter itself keeps its configured
// value.
QString TovixAlgstructCommonLimiter::writeLimiterIniSection(QString qPrefix, QString qIndent) const
{
    const tTovixAlgCoreCommonLimiter* ps = m_psLimiter;
    if (ps == nullptr)
        return QString();
    const IniParamWriter w(TovixAlgCoreCommonLimiterGetType()->ppsTables[0], ps, qPrefix);
    QString text;
    text += qIndent + QStringLiteral("% --- Module activation ") + kCrLf;
    text += w.line(qIndent, &ps->bActive);
    text += kCrLf;

    // The limiter that runs now is the default of the next start.
    int iDefault = ps->iDefaultLimiter;
    // The hybrid limiter is asked first, so it wins should both flags be set; with neither set,
    // the configured default stays. Example: iDefaultLimiter says hybrid but only the cubic
    // limiter is active, so the key is written as 2.
    if (ps->psHybridLimiter != nullptr && ps->psHybridLimiter->bActive)
        iDefault = TOVIX_LIMITER_HYBRID;
    else if (ps->psCubicLimiter != nullptr && ps->psCubicLimiter->bActive)
        iDefault = TOVIX_LIMITER_CUBIC;
    text += qIndent + QStringLiteral("% --- Limiters built at start, default limiter (1: hybrid, 2: cubic)") + kCrLf;
    text += w.line(qIndent, &ps->bHybridLimiterEnabled);
    text += w.line(qIndent, &ps->bCubicLimiterEnabled);
    text += w.lineWithValue(qIndent, &ps->iDefaultLimiter, QString::number(iDefault));
    text += kCrLf;
    if (ps->psHybridLimiter != nullptr)
    {
        const tTovixAlgCoreCommonLimiterHybrid* psHybrid = ps->psHybridLimiter;
        // The thresholds belong to another struct with its own parameter table, hence a second
        // writer; the prefix stays the same.
        const IniParamWriter wHybrid(TovixAlgCoreCommonLimiterHybridGetType()->ppsTables[0], psHybrid, qPrefix);
        text += qIndent + QStringLiteral("% --- Hybrid limiter thresholds in dB below full scale") + kCrLf;
        text += wHybrid.line(qIndent, &psHybrid->fSoftThreshold);
        text += wHybrid.line(qIndent, &psHybrid->fHardThreshold);
        text += kCrLf;
    }
    return text;
}

// ---------------------------------------------------------------- page

TabAlgoStructureTovixCommonLimiter::TabAlgoStructureTovixCommonLimiter(tTovixAlgCoreCommonLimiter* psLimiter,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psLimiter(psLimiter)
{
    QGridLayout* pGrid = new QGridLayout(this);
    m_pTabs = new TovixTabWidget(this);
    pGrid->addWidget(m_pTabs, 1, 0, 1, 3);
    // A sub-page needs both the build switch and the instance, so a non-null tab pointer also
    // tells that the limiter was there.
    if (psLimiter->bHybridLimiterEnabled && psLimiter->psHybridLimiter != nullptr)
    {
        m_pHybridTab = new TabAlgoStructureTovixCommonHardLimiter(psLimiter->psHybridLimiter, pParentTovixWidget,
                                                                   nullptr);
        m_pTabs->addTab(m_pHybridTab, tr("Hybrid limiter"));
    }
    if (psLimiter->bCubicLimiterEnabled && psLimiter->psCubicLimiter != nullptr)
    {
        m_pCubicTab = new TabAlgoStructureTovixCubicLimiter(psLimiter->psCubicLimiter, pParentTovixWidget, nullptr);
        m_pTabs->addTab(m_pCubicTab, tr("Cubic limiter"));
    }
    m_pLabel = new QLabel(QStringLiteral("Choose limiter "), this);
    pGrid->addWidget(m_pLabel, 0, 0);
    m_pChoice = new QComboBox(this);
    m_pChoice->setObjectName(QStringLiteral("ChooseLimiter"));
    // Each entry carries the limiter it stands for.
    if (m_pHybridTab != nullptr)
        m_pChoice->addItem(QStringLiteral("Hybrid limiter"), int(TOVIX_LIMITER_HYBRID));
    if (m_pCubicTab != nullptr)
        m_pChoice->addItem(QStringLiteral("Cubic limiter"), int(TOVIX_LIMITER_CUBIC));
    pGrid->addWidget(m_pChoice, 0, 1);
    pGrid->setColumnStretch(2, 1);

    // Shown as configured before the box is connected: nothing is written.
    if (psLimiter->iDefaultLimiter == TOVIX_LIMITER_CUBIC && m_pCubicTab != nullptr)
    {
        m_pTabs->setCurrentWidget(m_pCubicTab);
        // The entry is looked up by its data because its index depends on what was built: cubic is
        // 1 next to hybrid but 0 on its own.
        m_pChoice->setCurrentIndex(m_pChoice->findData(int(TOVIX_LIMITER_CUBIC)));
    }
    else if (m_pHybridTab != nullptr)
    {
        m_pTabs->setCurrentWidget(m_pHybridTab);
        m_pChoice->setCurrentIndex(0);
    }
    connect(m_pChoice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonLimiter::ChooseLimiter);
}

// Runs on each change of the box. The chosen limiter's pointer is used without a test because its
// page exists only if the limiter did; the other limiter may be null and is tested before its flag
// is cleared.
void TabAlgoStructureTovixCommonLimiter::ChooseLimiter(int iIndex)
{
    // A box without a current entry reports index -1, which carries no limiter.
    if (iIndex < 0 || iIndex >= m_pChoice->count())
        return;
    const int iLimiter = m_pChoice->itemData(iIndex).toInt();
    tTovixAlgCoreCommonLimiter* ps = m_psLimiter;
    if (iLimiter == TOVIX_LIMITER_HYBRID && m_pHybridTab != nullptr)
    {
        m_pTabs->setCurrentWidget(m_pHybridTab);
        if (ps->psCubicLimiter != nullptr)
            TovixAlgCoreFieldStore(&ps->psCubicLimiter->bActive, 0);
        TovixAlgCoreFieldStore(&ps->psHybridLimiter->bActive, 1);
    }
    else if (iLimiter == TOVIX_LIMITER_CUBIC && m_pCubicTab != nullptr)
    {
        m_pTabs->setCurrentWidget(m_pCubicTab);
        TovixAlgCoreFieldStore(&ps->psCubicLimiter->bActive, 1);
        if (ps->psHybridLimiter != nullptr)
            TovixAlgCoreFieldStore(&ps->psHybridLimiter->bActive, 0);
    }
}
