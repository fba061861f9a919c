/*
 * Binds one CTC pre module to the application: the parameter object registers its INI file and
 * plots, and the tab shows the same module as pages. Registration yields the plot category, which
 * the combiner object and the input signal then hang under. INI text is assembled on demand by
 * combining the module's own fields with the text of the combiner object. The tab is built
 * independently of the parameter object; both just keep the module pointer.
 */
#include "gui/ctc/pre.h"

#include "core/ctc/pre.h"
#include "gui/ctc/pre_comb_delay_correction.h"
#include "gui/ctc/stages.h"
#include "ini/ini_registry.h"

// ------------------------------------------------------- parameter object

TovixAlgstructCtcPre::TovixAlgstructCtcPre(tTovixAlgCoreCtcPre* psCtcPre, bool bPost) : m_psCtcPre(psCtcPre)
{
    tTovixAlgCoreCtcPre* ps = psCtcPre;
    // Must come first, since the combiner object and the input signal below are both placed under
    // the category it returns.
    m_pCategory = ctcStagesRegister(this, bPost ? QStringLiteral(" (post)") : QStringLiteral(" (pre)"),
                                    bPost ? QStringLiteral("ctc_post.ini") : QStringLiteral("ctc_pre.ini"));
    // Needs the flag and the module; otherwise m_pCombiner stays null and the INI text gets an
    // empty combiner part.
    if (ps->bCombinerEnabled && ps->psCombDelayCorrection != nullptr)
        m_pCombiner = new TovixAlgstructCtcPreCombDelayCorrection(ps->psCombDelayCorrection, m_pCategory);
    ctcStagesAddInputSignal(ps, ps->iNumChannelsOut, m_pCategory);
}

TovixAlgstructCtcPre::~TovixAlgstructCtcPre()
{
    // Unregister before deleting the combiner: generateIniText() reads m_pCombiner, so the
    // registry must not reach this object any more.
    unregisterIniFile(this);
    delete m_pCombiner;
}

QString TovixAlgstructCtcPre::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixAlgstructCtcPre::generateIniText(const QDateTime& when) const
{
    const tTovixAlgCoreCtcPre* ps = m_psCtcPre;
    const tTovixAlgCoreCtcPreCombDelayCorrection* psComb = ps->psCombDelayCorrection;
    // Addresses of fields in this module, handed over as a pointer and a count; the 4 in the
    // layout has to follow any change to this list.
    const void* const apvOwn[] = {&ps->fMemoryEmphasisOldDB, &ps->fCCEstRepetitionInSec, &ps->fDelayMaxInMilliSec,
                                  &ps->fMaxDelayCompensationInMilliSec};
    const CtcStagesIniLayout layout = {
        TovixAlgCoreCtcPreGetType(),
        &ps->bCombinerEnabled,
        apvOwn,
        4,
        34,
        ctcSwitchLine(TovixAlgCoreCtcPreCombDelayCorrectionGetType()->ppsTables[0], psComb),
        ps->bCombinerEnabled && m_pCombiner != nullptr ? m_pCombiner->generateIniText() : QString(),
    };
    return ctcStagesIniText(ps, layout, when);
}

// ------------------------------------------------------------------- tab

TabAlgoStructureTovixCtcPre::TabAlgoStructureTovixCtcPre(tTovixAlgCoreCtcPre* psCtcPre,
                                                         TovixWidget* pParentTovixWidget, bool, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ctc_overview.html")),
      m_psCtcPre(psCtcPre)
{
    tTovixAlgCoreCtcPre* ps = psCtcPre;
    m_pTabs = new TovixTabWidget(this);
    const CtcStagesTabText text = {tr("Channel combiner"), tr("Channel\ncombiner"), tr("Transmission\nquality"),
                                   tr("Phone"),            tr("downlink"),          tr("Speech"),
                                   tr("enhancement")};
    // Combiner and its page first, as the signal flows.
    tTovixAlgCoreCtcPreCombDelayCorrection* psComb = ps->psCombDelayCorrection;
    // The lambda captures psComb by reference, so it can run only while this constructor does.
    m_pages = ctcStagesBuildTab(
        this, m_pTabs, ps, true, ps->bCombinerEnabled, psComb != nullptr ? &psComb->bActive : nullptr,
        [&]() -> QWidget* {
            return m_pCombiner = new TabAlgoStructureTovixCtcPreCombDelayCorrection(psComb, this, m_pTabs);
        },
        text);
}
