/*
 * Connects a CTC post module to its INI file, its plots and its tab. Most of the work is done by
 * the ctcStages helpers shared through stages.h; the code here adds the channel splitter, which is
 * optional. The parameter object and the tab both hold the same module pointer but do not know
 * each other.
 */
#include "gui/ctc/post.h"

#include "core/ctc/post.h"
#include "gui/ctc/post_channel_splitter.h"
#include "gui/ctc/stages.h"
#include "ini/ini_registry.h"

// ------------------------------------------------------- parameter object

TovixAlgstructCtcPost::TovixAlgstructCtcPost(tTovixAlgCoreCtcPost* psCtcPost) : m_psCtcPost(psCtcPost)
{
    tTovixAlgCoreCtcPost* ps = psCtcPost;
    // The category returned here is the parent for the splitter's plots and the input signal, so
    // it has to be created first.
    m_pCategory = ctcStagesRegister(this, QStringLiteral(" (post)"), QStringLiteral("ctc_post.ini"));
    if (ps->bSplitterEnabled && ps->psChannelSplitter != nullptr)
        m_pSplitter = new TovixAlgstructCtcPostChannelSplitter(ps->psChannelSplitter, m_pCategory);
    ctcStagesAddInputSignal(ps, ps->iNumChannelsIn, m_pCategory);
}

TovixAlgstructCtcPost::~TovixAlgstructCtcPost()
{
    // Unregistering comes first, so the INI registry has let go of this object before the splitter
    // it uses for its text is deleted.
    unregisterIniFile(this);
    delete m_pSplitter;
}

QString TovixAlgstructCtcPost::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixAlgstructCtcPost::generateIniText(const QDateTime& when) const
{
    const tTovixAlgCoreCtcPost* ps = m_psCtcPost;
    const tTovixAlgCoreCtcPostChannelSplitter* psSplitter = ps->psChannelSplitter;
    // The splitter's switch line is handed over in either case, but its section is empty unless
    // the splitter is enabled and its object exists.
    const CtcStagesIniLayout layout = {
        TovixAlgCoreCtcPostGetType(),
        &ps->bSplitterEnabled,
        nullptr,
        0,
        29,
        ctcSwitchLine(TovixAlgCoreCtcPostChannelSplitterGetType()->ppsTables[0], psSplitter),
        ps->bSplitterEnabled && m_pSplitter != nullptr ? m_pSplitter->generateIniText() : QString(),
    };
    return ctcStagesIniText(ps, layout, when);
}

// ------------------------------------------------------------------- tab

TabAlgoStructureTovixCtcPost::TabAlgoStructureTovixCtcPost(tTovixAlgCoreCtcPost* psCtcPost,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ctc_overview.html")),
      m_psCtcPost(psCtcPost)
{
    tTovixAlgCoreCtcPost* ps = psCtcPost;
    m_pTabs = new TovixTabWidget(this);
    const CtcStagesTabText text = {tr("Splitter"), tr("Splitter"), tr("Transmission quality"), tr("Speech"),
                                   tr("enhancement"), tr("Phone"), tr("uplink")};
    // The lambda captures locals by reference, so it may be called only before this constructor
    // returns. m_pSplitter stays null if it is never called.
    auto makeSplitter = [&]() -> QWidget* {
        return m_pSplitter = new TabAlgoStructureTovixCtcPostChannelSplitter(ps->psChannelSplitter, this, m_pTabs);
    };
    m_pages = ctcStagesBuildTab(this, m_pTabs, ps, false, ps->bSplitterEnabled,
                                ps->psChannelSplitter != nullptr ? &ps->psChannelSplitter->bActive : nullptr,
                                makeSplitter, text);
}
