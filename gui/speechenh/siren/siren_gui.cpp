/*
 * Turns the siren module's live settings into ini text and builds its page of tabs. The parameter
 * object enters itself in the ini registry when constructed and leaves it when destroyed; in
 * between, every text request reads the core struct afresh. The page is built from the inside out:
 * first the tab widget, then the stage pages that exist, then the block diagram, whose buttons
 * take pointers to those pages.
 */
#include "gui/speechenh/siren/siren_gui.h"
#include "ini/ini_line_break.h"

#include "app/widgets/overview_page.h"
#include "core/runtime/module_type.h"
#include "core/speechenh/siren/siren.h"
#include "gui/speechenh/chain_diagram.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{


}  // namespace

TovixAlgstructSpeechenhEventdetectSiren::TovixAlgstructSpeechenhEventdetectSiren(
    tTovixAlgCoreSpeechenhEventdetectSiren* psSiren, TovixPlotterCategory*)
    : m_ps(psSiren)
{
    registerIniFile(this, QStringLiteral("      Siren detection"), QStringLiteral("siren.ini"));
}

// Undoes the constructor's registration, so that the registry is not left with an entry for an
// object that is gone.
TovixAlgstructSpeechenhEventdetectSiren::~TovixAlgstructSpeechenhEventdetectSiren()
{
    unregisterIniFile(this);
}

QString TovixAlgstructSpeechenhEventdetectSiren::generateIniText() const
{
    const tTovixAlgCoreSpeechenhEventdetectSiren* ps = m_ps;
    // Fields are named to the writer by their address inside *ps, the same struct it was built
    // with, so a local copy of a value cannot be passed instead.
    const IniParamWriter wr(TovixAlgCoreSpeechenhEventdetectSirenGetType()->ppsTables[0], ps);
    QString text = iniFileHeader(QStringLiteral("Settings of the siren detection module")) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    // The activation switch goes through a table of its own, not through the parameter table
    // behind wr.
    text += IniParamWriter(TovixAlgCoreSpeechenhEventdetectSirenShownSwitchTable(), ps).line(&ps->bActive) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Siren detect main parameters"));
    text += wr.line(&ps->fSampleRate) + kCrLf + kCrLf;
    text += QStringLiteral("% --- Signal channels") + kCrLf;
    // The width of 2 pads the count with a blank on the left: 4 channels give " 4", 12 give "12".
    text += wr.lineWithValue(QString(), &ps->iNumChannels, QStringLiteral("%1").arg(ps->iNumChannels, 2)) + kCrLf;
    return text;
}

TabAlgoStructureTovixSpeechEnhEventdetectSirenPre::TabAlgoStructureTovixSpeechEnhEventdetectSirenPre(
    tTovixAlgCoreSpeechenhEventdetectSirenStage*, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_speechenh_event_detection_siren_pre_overview.html"))
{
    new TovixTabWidget(this);
}

TabAlgoStructureTovixSpeechEnhEventdetectSirenPost::TabAlgoStructureTovixSpeechEnhEventdetectSirenPost(
    tTovixAlgCoreSpeechenhEventdetectSirenStage*, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_speechenh_event_detection_siren_post_overview.html"))
{
    new TovixTabWidget(this);
}

TabAlgoStructureTovixSpeechEnhEventdetectSiren::TabAlgoStructureTovixSpeechEnhEventdetectSiren(
    tTovixAlgCoreSpeechenhEventdetectSiren* psSiren, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_speechenh_event_detection_siren_overview.html"))
{
    m_pTabs = new TovixTabWidget(this);
    // Both stay null when the core has no such stage. The diagram still shows all three blocks
    // then, and the button simply gets no page, as the neural network's button does.
    QWidget* pPre = nullptr;
    QWidget* pPost = nullptr;
    if (psSiren->psPreproc != nullptr)
    {
        pPre = new TabAlgoStructureTovixSpeechEnhEventdetectSirenPre(psSiren->psPreproc, this, nullptr);
        m_pTabs->addTab(pPre, tr("Preprocessing"));
    }
    if (psSiren->psPostproc != nullptr)
    {
        pPost = new TabAlgoStructureTovixSpeechEnhEventdetectSirenPost(psSiren->psPostproc, this, nullptr);
        m_pTabs->addTab(pPost, tr("Postprocessing"));
    }
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 16, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    o->addPushButton(o, tr("Pre-\nprocessing"), tr("Pre-\nproc."), true, pPre, 0, 0, 0, 0, 1, 3);
    o->addPushButton(o, tr("Neural\nnetwork"), tr("Neu.\nnet."), true, nullptr, 2, 0, 0, 0, 1, 3);
    o->addPushButton(o, tr("Post-\nprocessing"), tr("Post-\nproc."), true, pPost, 4, 0, 0, 0, 1, 3);
    // Read in pairs: -1 to 0 leads into the first block, 1 to 2 and 3 to 4 bridge the gaps between
    // the blocks at columns 0, 2 and 4, and 5 to 9.5 leads out of the last.
    const double adFrom[] = {-1, 1, 3, 5};
    const double adTo[] = {0, 2, 4, 9.5};
    speechenhChainDiagram(o, adFrom, adTo);
    // The diagram is created last because it needs the page pointers, so it has to be inserted in
    // front of the stage tabs and then made current explicitly.
    m_pTabs->insertTab(0, o, tr("Main"));
    m_pTabs->setCurrentWidget(o);
}
