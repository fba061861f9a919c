#include "gui/ctc/pre.h"

#include "app/widgets/overview_page.h"
#include "core/ctc/pre.h"
#include "core/runtime/sal.h"
#include "gui/common/equalizer_peak.h"
#include "gui/common/gain_delay.h"
#include "gui/ctc/post.h"
#include "gui/ctc/pre_comb_delay_correction.h"
#include "gui/ctc/transqual.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{
const QString kCrLf = QStringLiteral("\r\n");

QString rule()
{
    return iniRuleLine(QString());
}

// "false" for a stage that was not created: it does not run, and nothing is
// read from a module that does not exist.
template <typename T>
QString activeText(const T* ps)
{
    return iniBoolText(ps != nullptr && ps->bActive != 0);
}
}  // namespace

// ------------------------------------------------------- parameter object

TovixAlgstructCtcPre::TovixAlgstructCtcPre(tTovixAlgCoreCtcPre* psCtcPre, bool bPost) : m_psCtcPre(psCtcPre)
{
    tTovixAlgCoreCtcPre* ps = psCtcPre;
    const QString qSuffix = bPost ? QStringLiteral(" (post)") : QStringLiteral(" (pre)");
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Channel transmission. char.") + qSuffix, nullptr, true,
                                           nullptr);
    registerIniFile(this, QStringLiteral("Channel transmission characteristics") + qSuffix,
                    bPost ? QStringLiteral("ctc_post.ini") : QStringLiteral("ctc_pre.ini"));
    if (ps->bCombinerEnabled && ps->psCombDelayCorrection != nullptr)
        m_pCombiner = new TovixAlgstructCtcPreCombDelayCorrection(ps->psCombDelayCorrection, m_pCategory);
    // Channel and sample, so that a plot channel is a phone channel's frame.
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannelsOut},
                                           {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}};
    TovixAlgCoreSalAddSignal(ps->ppfSpeechenhToTrans, ps->psMemManagement, "ppfSpeechenhToTrans", "Speech input",
                             ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims);
    if (ps->iNumChannelsOut > 0)
    {
        auto* pScenario = new TovixPlotterScenario(QStringLiteral("Input Signal"), m_pCategory, true, nullptr);
        pScenario->addSignal(ps->psMemManagement, ps->ppfSpeechenhToTrans);
    }
}

TovixAlgstructCtcPre::~TovixAlgstructCtcPre()
{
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
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCtcPreGetTable();
    auto value = [&](const char* pcKey) { return iniParamValueText(psTable, pcKey, ps) + kCrLf; };
    QString t = iniFileHeader(QStringLiteral("Settings of the channel transmission characteristics module"),
                              IniHeaderStyle::Standard, when);
    t += kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    t += QStringLiteral("CtcActive = ") + value("CtcActive") + kCrLf;
    t += rule() + QStringLiteral("% Enable modules ") + kCrLf + rule();
    t += QStringLiteral("bTransqualEnabled  = ") + value("bTransqualEnabled");
    t += QStringLiteral("bMonostereoEnabled = ") + value("bMonostereoEnabled");
    t += QStringLiteral("bEqualizerEnabled  = ") + value("bEqualizerEnabled");
    t += QStringLiteral("bDelayEnabled      = ") + value("bDelayEnabled");
    // Read at the next start as well: without them a saved file would lose
    // the gain and the combiner's switch.
    t += QStringLiteral("bGainEnabled       = ") + value("bGainEnabled");
    t += QStringLiteral("bCombinerEnabled   = ") + value("bCombinerEnabled") + kCrLf;
    t += rule() + QStringLiteral("% Params ") + kCrLf + rule();
    t += QStringLiteral("iNumSubChannelsPerChannel       = ") + value("iNumSubChannelsPerChannel");
    t += QStringLiteral("iFftOrder                       = ") + value("iFftOrder");
    t += QStringLiteral("fBRefSig                        = ") + value("fBRefSig");
    t += QStringLiteral("fBSubChannel                    = ") + value("fBSubChannel");
    t += QStringLiteral("fMemoryEmphasisOldDB            = ") + value("fMemoryEmphasisOldDB");
    t += QStringLiteral("fCCEstRepetitionInSec           = ") + value("fCCEstRepetitionInSec");
    t += QStringLiteral("fDelayMaxInMilliSec             = ") + value("fDelayMaxInMilliSec");
    t += QStringLiteral("fMaxDelayCompensationInMilliSec = ") + value("fMaxDelayCompensationInMilliSec");
    t += QStringLiteral("iNumOfChunk                     = ") + value("iNumOfChunk") + kCrLf;
    t += rule() + QStringLiteral("% Actives ") + kCrLf + rule();
    t += QStringLiteral("bActiveTransqual  = ") + activeText(ps->psTransqual) + kCrLf;
    t += QStringLiteral("bActiveMonoStereo = ") + activeText(ps->psMonostereo) + kCrLf;
    t += QStringLiteral("bActiveEqualizer  = ") + activeText(ps->psEqualizer) + kCrLf;
    t += QStringLiteral("bActiveDelay      = ") + activeText(ps->psDelay) + kCrLf;
    t += QStringLiteral("bActiveCominer    = ") + activeText(ps->psCombDelayCorrection) + kCrLf + kCrLf;
    if (ps->iNumOfChunk > 0 && ps->ppsChunk != nullptr)
        t += ctcChunkTableText(ps->ppsChunk, ps->iNumOfChunk);
    if (ps->bCombinerEnabled && m_pCombiner != nullptr)
        t += m_pCombiner->generateIniText();
    return t;
}

// ------------------------------------------------------------------- tab

TabAlgoStructureTovixCtcPre::TabAlgoStructureTovixCtcPre(tTovixAlgCoreCtcPre* psCtcPre,
                                                         TovixWidget* pParentTovixWidget, bool, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ctc_overview.html")),
      m_psCtcPre(psCtcPre)
{
    tTovixAlgCoreCtcPre* ps = psCtcPre;
    m_pTabs = new TovixTabWidget(this);
    // Pages follow what was created: a stage that does not exist gets no
    // page and nothing bound to it.
    if (ps->bCombinerEnabled && ps->psCombDelayCorrection != nullptr)
    {
        m_pCombiner = new TabAlgoStructureTovixCtcPreCombDelayCorrection(ps->psCombDelayCorrection, this, m_pTabs);
        m_pTabs->addTab(m_pCombiner, tr("Channel combiner"));
    }
    if (ps->bTransqualEnabled && ps->psTransqual != nullptr)
    {
        m_pTransqual = new TabAlgoStructureTovixCtcTransqual(ps->psTransqual, this, m_pTabs);
        m_pTabs->addTab(m_pTransqual, tr("Transmission quality"));
    }
    if (ps->bEqualizerEnabled && ps->psEqualizer != nullptr)
    {
        m_pEqualizer = new TabAlgstructCommonEqualizerPeak(this, ps->psEqualizer, m_pTabs);
        m_pTabs->addTab(m_pEqualizer, tr("Equalizer"));
    }
    // The gain and delay page needs both modules.
    if (ps->bDelayEnabled && ps->psDelay != nullptr && ps->psGain != nullptr)
    {
        m_pDelay = new TabAlgoStructureTovixCommonGainDelay(ps->psGain, ps->psDelay, this, m_pTabs);
        m_pTabs->addTab(m_pDelay, tr("Delay"));
    }

    auto* p = new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this, this);
    p->addLabel(tr("Phone"), tr("Phone"), Qt::AlignTop, -1, 0.5, 0, 0);
    p->addLabel(tr("downlink"), tr("downlink"), Qt::AlignBottom, -1, 0.5, 0, 0);
    p->addPushButton(p, tr("Channel\ncombiner"), tr("Channel\ncombiner"), m_pCombiner != nullptr, m_pCombiner, 0, 0,
                     0, 0, 1, 1);
    p->addCheckBox(p, ps->psCombDelayCorrection != nullptr ? &ps->psCombDelayCorrection->bActive : nullptr, 1, 0, 0, 0,
                   tr("On"), QString());
    p->addPushButton(p, tr("Transmission\nquality"), tr("Transmission\nquality"), m_pTransqual != nullptr,
                     m_pTransqual, 2, 0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psTransqual != nullptr ? &ps->psTransqual->bActive : nullptr, 3, 0, 0, 0, tr("On"),
                   QString());
    p->addPushButton(p, tr("Mono\nmultichannel"), tr("Mono\nmultichannel"), ps->psMonostereo != nullptr, nullptr, 4,
                     0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psMonostereo != nullptr ? &ps->psMonostereo->bActive : nullptr, 5, 0, 0, 0, tr("On"),
                   QString());
    p->addPushButton(p, tr("Equalizer"), tr("Equalizer"), m_pEqualizer != nullptr, m_pEqualizer, 6, 0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psEqualizer != nullptr ? &ps->psEqualizer->bActive : nullptr, 7, 0, 0, 0, tr("On"),
                   QString());
    p->addPushButton(p, tr("Delay"), tr("Delay"), m_pDelay != nullptr, m_pDelay, 8, 0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psDelay != nullptr ? &ps->psDelay->bActive : nullptr, 9, 0, 0, 0, tr("On"), QString());
    p->addLabel(tr("Speech"), tr("Speech"), Qt::AlignTop | Qt::AlignRight, 9.8, 0.5, 0, 0);
    p->addLabel(tr("enhancement"), tr("enhancement"), Qt::AlignBottom | Qt::AlignRight, 9.8, 0.5, 0, 0);
    const double dLines[6][2] = {{-1, 0}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    for (const auto& l : dLines)
        p->addConnector(0, 6, l[0], 0.5, 0, 0, l[1], 0.5, 0, 0, true);
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    m_pOverview = p;
    m_pTabs->insertTab(0, p, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}
