#include "gui/common/siggen.h"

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
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCommonSiggenGetType()->ppsTables[0];
    QString text = iniSectionHeader(indent, QStringLiteral("Signalgenerator: ") + K + QStringLiteral("- general parameter"));
    struct Line
    {
        const char* text;
        const char* key;
    };
    const Line lines[] = {
        {" bActive                  = ", "bActive"},
        {" iNumChannelsWaveread     = ", "iNumChannelsWaveread"},
        {" iNumChannelsSinegen      = ", "iNumChannelsSinegen"},
        {" iNumChannelsDcgen        = ", "iNumChannelsDcgen"},
        {" iNumChannelsTriggen      = ", "iNumChannelsTriggen"},
        {" iNumChannelsChirpgen     = ", "iNumChannelsChirpgen"},
        {" iNumChannelsNoise        = ", "iNumChannelsNoise"},
        {" iNumChannelsColoredNoise = ", "iNumChannelsColoredNoise"},
    };
    for (const Line& line : lines)
        text += indent + K + QString::fromLatin1(line.text) + iniParamValueText(psTable, line.key, ps) + eol;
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
        text += indent + K + QStringLiteral(" bNoiseActive       = ") + iniParamValueText(psTable, "bNoiseActive", ps) +
                eol;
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
