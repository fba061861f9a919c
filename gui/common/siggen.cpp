#include "gui/common/siggen.h"

#include <QHBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/siggen.h"
#include "core/runtime/memman.h"
#include "gui/common/biquad.h"
#include "gui/common/mixmatrix.h"
#include "gui/common/siggen_chirpgen.h"
#include "gui/common/siggen_colorednoisegen.h"
#include "gui/common/siggen_dcgen.h"
#include "gui/common/siggen_singen.h"
#include "gui/common/siggen_triggen.h"
#include "gui/common/wavreader.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

TovixAlgstructCommonSiggen::TovixAlgstructCommonSiggen(tTovixAlgCoreCommonSiggen* psSiggen,
                                                       TovixPlotterCategory* pCategory)
    : m_psSiggen(psSiggen)
{
    tTovixAlgCoreCommonSiggen* ps = psSiggen;
    if (ps->bSinegenEnabled)
        m_pSingen = std::make_unique<TovixAlgstructCommonSiggenSingen>(ps->psSingen);
    if (ps->bDcgenEnabled)
        m_pDcgen = std::make_unique<TovixAlgstructCommonSiggenDcgen>(ps->psDcgen);
    if (ps->bTriggenEnabled)
        m_pTriggen = std::make_unique<TovixAlgstructCommonSiggenTriggen>(ps->psTriggen);
    if (ps->bChirpgenEnabled)
        m_pChirpgen = std::make_unique<TovixAlgstructCommonSiggenChirpgen>(ps->psChirpgen);
    if (ps->bWavereadEnabled)
        m_pWavreader = std::make_unique<TovixAlgstructCommonWavreader>(ps->psWavreader);
    if (ps->bNoiseEnabled)
        for (int i = 0; i < ps->iNumChannelsNoise; ++i)
            m_noise.push_back(std::make_unique<TovixAlgstructCommonBiquad>(ps->ppsNoise[i]));
    if (ps->bColoredNoiseEnabled)
        m_pColoredNoisegen = std::make_unique<TovixAlgstructCommonSiggenColoredNoisegen>(ps->psColoredNoisegen,
                                                                                         pCategory);
}

TovixAlgstructCommonSiggen::~TovixAlgstructCommonSiggen() = default;

QString TovixAlgstructCommonSiggen::generateIniText() const
{
    const tTovixAlgCoreCommonSiggen* ps = m_psSiggen;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString K = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonSiggenGetType()->pcKey);
    const QString indent = QStringLiteral("    ");
    const QString eol = iniLineBreaks(1);
    const IniParamWriter w(TovixAlgCoreCommonSiggenGetType()->ppsTables[0], ps, K);
    QString text = iniSectionHeader(indent, QStringLiteral("Signalgenerator: ") + K + QStringLiteral("- general parameter"));
    // The general values start 28 places after the module key.
    const void* const apvGeneral[] = {&ps->bActive,          &ps->iNumChannelsWaveread, &ps->iNumChannelsSinegen,
                                      &ps->iNumChannelsDcgen, &ps->iNumChannelsTriggen,  &ps->iNumChannelsChirpgen,
                                      &ps->iNumChannelsNoise, &ps->iNumChannelsColoredNoise};
    for (const void* pv : apvGeneral)
        text += w.line(indent, pv, (indent + K).length() + 28);
    text += eol;
    if (m_pSingen)
        text += m_pSingen->generateIniText();
    if (m_pWavreader)
        text += writeWavreaderIniSection(m_pWavreader.get(), indent, K);
    if (m_pDcgen)
        text += m_pDcgen->generateIniText();
    if (m_pTriggen)
        text += m_pTriggen->generateIniText();
    if (m_pChirpgen)
        text += m_pChirpgen->generateIniText();
    if (ps->bNoiseEnabled)
    {
        text += w.line(indent, &ps->bNoiseActive, (indent + K).length() + 22);
        for (size_t i = 0; i < m_noise.size(); ++i)
            text += m_noise[i]->writeBiquadIniSection(QString(), K + QStringLiteral(" Noise Ch ") + QString::number(i) +
                                                                     QStringLiteral(" "),
                                                      indent, true, false);
    }
    if (m_pColoredNoisegen)
        text += m_pColoredNoisegen->generateIniText();
    if (ps->bMixmatrixEnabled && ps->psMixmatrix != nullptr)
        text += writeMixmatrixIniSection(ps->psMixmatrix, QString(), K + QStringLiteral(" Mixmatrix "), indent);
    return text;
}

// ------------------------------------------------------------------- tabs

TabAlgoStructureTovixCommonNoise::TabAlgoStructureTovixCommonNoise(TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    m_pTabs = new TovixTabWidget(this);
}

void TabAlgoStructureTovixCommonNoise::addGeneratorTab(QWidget* pPage, const QString& qTitle)
{
    m_pTabs->addTab(pPage, qTitle);
}

TabAlgoStructureTovixCommonSiggen::TabAlgoStructureTovixCommonSiggen(tTovixAlgCoreCommonSiggen* psSiggen,
                                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_siggen.html")),
      m_psSiggen(psSiggen)
{
    tTovixAlgCoreCommonSiggen* ps = psSiggen;
    m_pTabs = new TovixTabWidget(this);
    if (ps->bSinegenEnabled)
    {
        m_pSingen = new TabAlgoStructureTovixCommonSiggenSingen(ps->psSingen, this, this);
        m_pTabs->addTab(m_pSingen, tr("Sine generator"));
    }
    if (ps->bWavereadEnabled)
    {
        m_pWavreader = new TabAlgoStructureTovixCommonWavreader(ps->psWavreader, QStringLiteral("Arbitrary signals"),
                                                                this, nullptr,
                                                                QStringLiteral("qrc:/res/gui_pc_common_wavreader.html"), 0);
        m_pTabs->addTab(m_pWavreader, tr("Wav reader"));
    }
    if (ps->bNoiseEnabled)
    {
        m_pNoise = new TabAlgoStructureTovixCommonNoise(this, this);
        for (int i = 0; i < ps->iNumChannelsNoise; ++i)
            m_pNoise->addGeneratorTab(new TabAlgoStructureTovixCommonBiquadPlot(ps->ppsNoise[i], m_pNoise, m_pNoise,
                                                                                QStringLiteral("qrc:/res/gui_pc_common_biquad.html")),
                                      QStringLiteral("Generator ") + QString::number(i));
        m_pTabs->addTab(m_pNoise, tr("Noise generator"));
    }
    if (ps->bDcgenEnabled)
    {
        m_pDcgen = new TabAlgoStructureTovixCommonSiggenDcgen(ps->psDcgen, this, this);
        m_pTabs->addTab(m_pDcgen, tr("DC generator"));
    }
    if (ps->bChirpgenEnabled)
    {
        m_pChirpgen = new TabAlgoStructureTovixCommonSiggenChirpgen(ps->psChirpgen, this, this);
        m_pTabs->addTab(m_pChirpgen, tr("Chirp generator"));
    }
    if (ps->bTriggenEnabled)
    {
        m_pTriggen = new TabAlgoStructureTovixCommonSiggenTriggen(ps->psTriggen, this, this);
        m_pTabs->addTab(m_pTriggen, tr("Trigger generator"));
    }
    if (ps->bColoredNoiseEnabled)
    {
        m_pColoredNoise = new TabAlgoStructureTovixCommonSiggenColoredNoisegen(ps->psColoredNoisegen, this, this);
        m_pTabs->addTab(m_pColoredNoise, tr("Colored noise generator"));
    }
    struct Source
    {
        const char* name;
        int count;
    };
    const Source sources[] = {{"Wave ", ps->iNumChannelsWaveread},   {"Sine ", ps->iNumChannelsSinegen},
                              {"Noise ", ps->iNumChannelsNoise},     {"DC ", ps->iNumChannelsDcgen},
                              {"Trigger ", ps->iNumChannelsTriggen}, {"Chirp ", ps->iNumChannelsChirpgen},
                              {"Colored noise ", ps->iNumChannelsColoredNoise}};
    for (const Source& source : sources)
        for (int i = 0; i < source.count; ++i)
            m_inputNames.append(QString::fromLatin1(source.name) + QString::number(i));
    if (ps->bMixmatrixEnabled && ps->psMixmatrix != nullptr)
    {
        m_pMixmatrix = new TabAlgoStructureTovixCommonMixmatrix(ps->psMixmatrix, this, this, nullptr, &m_inputNames);
        m_pTabs->addTab(m_pMixmatrix, tr("Mixing matrix"));
    }
    buildOverviewPage();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

void TabAlgoStructureTovixCommonSiggen::buildOverviewPage()
{
    tTovixAlgCoreCommonSiggen* ps = m_psSiggen;
    const bool bAll = ps->bSinegenEnabled && ps->bWavereadEnabled && ps->bNoiseEnabled && ps->bDcgenEnabled &&
                      ps->bChirpgenEnabled && ps->bTriggenEnabled && ps->bColoredNoiseEnabled;
    m_pOverview = new TabAlgoStructureCommonOverviewGui(2, bAll ? 8 : 6, m_pTabs, QString(), this, nullptr);
    struct Block
    {
        int count;
        bool enabled;
        T_BOOL* pbFlag;
        QWidget* page;
        const char* wide;
        const char* narrow;
    };
    const Block blocks[] = {
        {ps->iNumChannelsSinegen, ps->bSinegenEnabled != 0, ps->psSingen ? &ps->psSingen->bActive : nullptr, m_pSingen,
         "Sine\ngenerator", "Sin.\ngen."},
        {ps->iNumChannelsWaveread, ps->bWavereadEnabled != 0, ps->psWavreader ? &ps->psWavreader->bActive : nullptr,
         m_pWavreader, "Wave\nreader", "Wav.\nread."},
        {ps->iNumChannelsNoise, ps->bNoiseEnabled != 0, &ps->bNoiseActive, m_pNoise, "Noise\ngenerator", "N.\ngen."},
        {ps->iNumChannelsDcgen, ps->bDcgenEnabled != 0, ps->psDcgen ? &ps->psDcgen->bActive : nullptr, m_pDcgen,
         "DC\ngenerator", "DC\ngen."},
        {ps->iNumChannelsChirpgen, ps->bChirpgenEnabled != 0, ps->psChirpgen ? &ps->psChirpgen->bActive : nullptr,
         m_pChirpgen, "Chirp\ngenerator", "Chirp\ngen."},
        {ps->iNumChannelsTriggen, ps->bTriggenEnabled != 0, ps->psTriggen ? &ps->psTriggen->bActive : nullptr,
         m_pTriggen, "Trigger\ngenerator", "Trig\ngen."},
        {ps->iNumChannelsColoredNoise, ps->bColoredNoiseEnabled != 0,
         ps->psColoredNoisegen ? &ps->psColoredNoisegen->bActive : nullptr, m_pColoredNoise, "Colored n.\ngenerator",
         "Col. n.\ngen."},
    };
    int r = 0;
    int m = 0;
    for (const Block& b : blocks)
    {
        if (b.count == 0)
            continue;
        m_pOverview->addPushButton(m_pOverview, tr(b.wide), tr(b.narrow), b.enabled, b.page, 0, r, 0, 0, 1, 1);
        TovixGuiCommonOverviewCheckBox* pBox = m_pOverview->addCheckBox(
            m_pOverview, b.enabled ? b.pbFlag : nullptr, 1, r, 0, 0, tr("On"), QString());
        if (!b.enabled && pBox != nullptr)
            pBox->setEnabled(false);
        m_pOverview->addConnector(0, 6, 0.5, r + 0.5, 0, 0, 2, r + 0.5, 0, 0, true);
        r += 2;
        ++m;
    }
    m_pOverview->addConnector(0, 6, 1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    m_pOverview->addPushButton(m_pOverview, tr("Mix\nmatrix"), tr("Mix.\nmat."), ps->bMixmatrixEnabled != 0,
                               m_pMixmatrix, 2, 0, 0, 0, 1, qMax(1, 2 * m - 1));
    m_pOverview->addCheckBox(m_pOverview,
                             ps->bMixmatrixEnabled && ps->psMixmatrix != nullptr ? &ps->psMixmatrix->bActive : nullptr,
                             3, 0, 0, 0, tr("On"), QString());
    m_pOverview->addConnector(0, 6, 2.5, 0.5, 0, 0, 4, 0.5, 0, 0, true);
}

void TabAlgoStructureTovixCommonSiggen::handleUpdateRequest(const QString& qPath)
{
    if (m_pSingen == nullptr || m_psSiggen->psSingen == nullptr)
        return;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(m_psSiggen->psSingen->psMemManagement);
    if (firstNameSection(qPath) == QString::fromUtf8(pcKey != nullptr ? pcKey : ""))
        m_pSingen->handleUpdateRequest(remainingNameSections(qPath));
}
