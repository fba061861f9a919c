#include "gui/ctc/post.h"

#include "app/widgets/overview_page.h"
#include "core/ctc/post.h"
#include "core/runtime/sal.h"
#include "gui/common/equalizer_peak.h"
#include "gui/common/gain_delay.h"
#include "gui/ctc/post_channel_splitter.h"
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

// "false" for a stage that was not created: it does not run.
QString activeText(const T_BOOL* pbActive)
{
    return iniBoolText(pbActive != nullptr && *pbActive != 0);
}

template <typename T>
const T_BOOL* activeOf(const T* ps)
{
    return ps != nullptr ? &ps->bActive : nullptr;
}

// A float with as few digits as read back to the same float: a chunk
// frequency on a half bin (430.6640625 Hz at 44.1 kHz and N = 256) must not
// move to the neighbouring bin through the file.
QString exactFloatText(float f)
{
    for (int iDigits = 6; iDigits < 9; ++iDigits)
    {
        const QString text = QString::number(static_cast<double>(f), 'g', iDigits);
        if (text.toFloat() == f)
            return text;
    }
    return QString::number(static_cast<double>(f), 'g', 9);
}

}  // namespace

QString ctcChunkTableText(const tTovixAlgCoreCtcChunk* const* ppsChunk, int iNumOfChunk)
{
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCtcChunkGetTable();
    QString t = rule() + QStringLiteral("% Chunk table ") + kCrLf + rule();
    for (int i = 0; i < iNumOfChunk; ++i)
    {
        const tTovixAlgCoreCtcChunk* psChunk = ppsChunk[i];
        if (psChunk == nullptr)
            continue;
        char pcPrefix[32];
        TovixAlgCoreCtcChunkPrefix(i, pcPrefix, sizeof(pcPrefix));
        for (int k = 0; k < psTable->iNumParams; ++k)
        {
            const tTovixAlgCoreParam* p = &psTable->psParams[k];
            const QString value = p->iStorage == TOVIX_PARAM_STORE_FLOAT
                                      ? exactFloatText(static_cast<float>(TovixAlgCoreParamGetStored(p, psChunk, 0, 0)))
                                      : iniParamValueText(p, psChunk);
            t += iniKeyPadding(iniParamKeyText(p, QString::fromLatin1(pcPrefix)), 24) + value + kCrLf;
        }
        t += kCrLf;
    }
    return t;
}

// ------------------------------------------------------- parameter object

TovixAlgstructCtcPost::TovixAlgstructCtcPost(tTovixAlgCoreCtcPost* psCtcPost) : m_psCtcPost(psCtcPost)
{
    tTovixAlgCoreCtcPost* ps = psCtcPost;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Channel transmission. char.") + QStringLiteral(" (post)"),
                                           nullptr, true, nullptr);
    registerIniFile(this, QStringLiteral("Channel transmission characteristics (post)"),
                    QStringLiteral("ctc_post.ini"));
    if (ps->bSplitterEnabled && ps->psChannelSplitter != nullptr)
        m_pSplitter = new TovixAlgstructCtcPostChannelSplitter(ps->psChannelSplitter, m_pCategory);
    // Channel and sample, so that a plot channel is a phone channel's frame.
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannelsIn},
                                           {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}};
    TovixAlgCoreSalAddSignal(ps->ppfSpeechenhToTrans, ps->psMemManagement, "ppfSpeechenhToTrans", "Speech input",
                             ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims);
    if (ps->iNumChannelsIn > 0)
    {
        auto* pScenario = new TovixPlotterScenario(QStringLiteral("Input Signal"), m_pCategory, true, nullptr);
        pScenario->addSignal(ps->psMemManagement, ps->ppfSpeechenhToTrans);
    }
}

TovixAlgstructCtcPost::~TovixAlgstructCtcPost()
{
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
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCtcPostGetTable();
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
    t += QStringLiteral("bGainEnabled       = ") + value("bGainEnabled");
    t += QStringLiteral("bSplitterEnabled   = ") + value("bSplitterEnabled") + kCrLf;
    t += rule() + QStringLiteral("% Params ") + kCrLf + rule();
    t += QStringLiteral("iNumSubChannelsPerChannel  = ") + value("iNumSubChannelsPerChannel");
    t += QStringLiteral("iFftOrder                  = ") + value("iFftOrder");
    t += QStringLiteral("fBRefSig                   = ") + value("fBRefSig");
    t += QStringLiteral("fBSubChannel               = ") + value("fBSubChannel");
    t += QStringLiteral("iNumOfChunk                = ") + value("iNumOfChunk") + kCrLf;
    t += rule() + QStringLiteral("% Actives ") + kCrLf + rule();
    t += QStringLiteral("bActiveTransqual  = ") + activeText(activeOf(ps->psTransqual)) + kCrLf;
    t += QStringLiteral("bActiveMonoStereo = ") + activeText(activeOf(ps->psMonostereo)) + kCrLf;
    t += QStringLiteral("bActiveEqualizer  = ") + activeText(activeOf(ps->psEqualizer)) + kCrLf;
    t += QStringLiteral("bActiveDelay      = ") + activeText(activeOf(ps->psDelay)) + kCrLf;
    t += QStringLiteral("bActiveSplitter   = ") + activeText(activeOf(ps->psChannelSplitter)) + kCrLf + kCrLf;
    if (ps->iNumOfChunk > 0 && ps->ppsChunk != nullptr)
        t += ctcChunkTableText(ps->ppsChunk, ps->iNumOfChunk);
    if (ps->bSplitterEnabled && m_pSplitter != nullptr)
        t += m_pSplitter->generateIniText();
    return t;
}

// ------------------------------------------------------------------- tab

TabAlgoStructureTovixCtcPost::TabAlgoStructureTovixCtcPost(tTovixAlgCoreCtcPost* psCtcPost,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ctc_overview.html")),
      m_psCtcPost(psCtcPost)
{
    tTovixAlgCoreCtcPost* ps = psCtcPost;
    m_pTabs = new TovixTabWidget(this);
    // Pages follow what was created: a stage whose enable byte is set but
    // that does not exist gets no page and nothing bound to it.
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
    if (ps->bDelayEnabled && ps->psDelay != nullptr && ps->psGain != nullptr)
    {
        m_pDelay = new TabAlgoStructureTovixCommonGainDelay(ps->psGain, ps->psDelay, this, m_pTabs);
        m_pTabs->addTab(m_pDelay, tr("Delay"));
    }
    if (ps->bSplitterEnabled && ps->psChannelSplitter != nullptr)
    {
        m_pSplitter = new TabAlgoStructureTovixCtcPostChannelSplitter(ps->psChannelSplitter, this, m_pTabs);
        m_pTabs->addTab(m_pSplitter, tr("Splitter"));
    }

    auto* p = new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this, this);
    p->addLabel(tr("Speech"), tr("Speech"), Qt::AlignTop, -1, 0.5, 0, 0);
    p->addLabel(tr("enhancement"), tr("enhancement"), Qt::AlignBottom, -1, 0.5, 0, 0);
    p->addPushButton(p, tr("Transmission\nquality"), tr("Transmission quality"), m_pTransqual != nullptr,
                     m_pTransqual, 0, 0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psTransqual != nullptr ? &ps->psTransqual->bActive : nullptr, 1, 0, 0, 0, tr("On"),
                   QString());
    p->addPushButton(p, tr("Mono\nmultichannel"), tr("Mono\nmultichannel"), ps->psMonostereo != nullptr, nullptr, 2,
                     0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psMonostereo != nullptr ? &ps->psMonostereo->bActive : nullptr, 3, 0, 0, 0, tr("On"),
                   QString());
    p->addPushButton(p, tr("Equalizer"), tr("Equalizer"), m_pEqualizer != nullptr, m_pEqualizer, 4, 0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psEqualizer != nullptr ? &ps->psEqualizer->bActive : nullptr, 5, 0, 0, 0, tr("On"),
                   QString());
    p->addPushButton(p, tr("Delay"), tr("Delay"), m_pDelay != nullptr, m_pDelay, 6, 0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psDelay != nullptr ? &ps->psDelay->bActive : nullptr, 7, 0, 0, 0, tr("On"), QString());
    p->addPushButton(p, tr("Splitter"), tr("Splitter"), m_pSplitter != nullptr, m_pSplitter, 8, 0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psChannelSplitter != nullptr ? &ps->psChannelSplitter->bActive : nullptr, 9, 0, 0, 0,
                   tr("On"), QString());
    p->addLabel(tr("Phone"), tr("Phone"), Qt::AlignTop | Qt::AlignRight, 9.8, 0.5, 0, 0);
    p->addLabel(tr("uplink"), tr("uplink"), Qt::AlignBottom | Qt::AlignRight, 9.8, 0.5, 0, 0);
    const double dLines[6][2] = {{-1, 0}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    for (const auto& l : dLines)
        p->addConnector(0, 6, l[0], 0.5, 0, 0, l[1], 0.5, 0, 0, true);
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    m_pOverview = p;
    m_pTabs->insertTab(0, p, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}
