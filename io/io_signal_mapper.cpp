#include "io/io_signal_mapper.h"
#include "ini/ini_line_break.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_text.h"

#include <cmath>
#include <cstring>

namespace
{


struct MapperIni
{
    MapperIni() : psList(TovixAlgCoreConfigLoad("io.ini")) {}
    ~MapperIni() { TovixAlgCoreConfigFree(psList); }
    MapperIni(const MapperIni&) = delete;
    MapperIni& operator=(const MapperIni&) = delete;
    tTovixAlgCoreConfig* psList;
};

// Key words joined by blanks, then every blank removed (the INI reader drops
// the blanks of keys).
QByteArray lookupKey(const QString& words)
{
    QString key = words;
    key.remove(QLatin1Char(' '));
    return key.toLatin1();
}

QString padded(const QString& text, int width)
{
    return text.length() >= width ? text : text + QString(width - text.length(), QLatin1Char(' '));
}

// An alias that the reader would change (blanks, ';', '%', quotes, tabs) is
// written between quotes; a plain one is written as it is.
QString aliasText(const QString& alias)
{
    if (alias.isEmpty())
        return alias;
    for (const QChar c : alias)
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char(';') || c == QLatin1Char('%') ||
            c == QLatin1Char('"'))
            return iniQuotedText(alias);
    return alias;
}

} // namespace

IOSignalMapper::IOSignalMapper(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                               int iFrameshiftIn, float fSampleRateIn, int iNumIn, int iNumOut,
                               const std::vector<int>& channelsPerGroupIn, const QStringList& groupNamesIn,
                               const QStringList& groupKeysIn, const std::vector<int>& channelsPerGroupOut,
                               const QStringList& groupNamesOut, const QStringList& groupKeysOut,
                               const QString& directionText)
    : qDirection(directionText),
      iFrameshift(iFrameshiftIn),
      fSampleRate(fSampleRateIn),
      iNumChannelsIn(iNumIn < 0 ? 0 : iNumIn),
      iNumChannelsOut(iNumOut < 0 ? 0 : iNumOut),
      piChannelsPerGroupIn(channelsPerGroupIn),
      pqGroupNamesIn(groupNamesIn),
      pqGroupKeysIn(groupKeysIn),
      piChannelsPerGroupOut(channelsPerGroupOut),
      pqGroupNamesOut(groupNamesOut),
      pqGroupKeysOut(groupKeysOut)
{
    const size_t cells = static_cast<size_t>(iNumChannelsIn) * static_cast<size_t>(iNumChannelsOut);
    ppfGain.assign(cells, 1.0f);
    ppbActive.assign(cells, 0);
    ppqAliasIn.resize(piChannelsPerGroupIn.size());
    for (size_t g = 0; g < piChannelsPerGroupIn.size(); g++)
        for (int k = 0; k < piChannelsPerGroupIn[g]; k++)
            ppqAliasIn[g].append(QString());
    ppqAliasOut.resize(piChannelsPerGroupOut.size());
    for (size_t g = 0; g < piChannelsPerGroupOut.size(); g++)
        for (int k = 0; k < piChannelsPerGroupOut[g]; k++)
            ppqAliasOut[g].append(QString());

    if (isInputMapper())
        pbShowIn.assign(static_cast<size_t>(iNumChannelsIn), 1);
    else
        pbShowOut.assign(static_cast<size_t>(iNumChannelsOut), 1);

    m_rowGroup.resize(static_cast<size_t>(iNumChannelsOut));
    m_columnGroup.resize(static_cast<size_t>(iNumChannelsIn));
    pbGeneralActiveOut.assign(piChannelsPerGroupOut.size(), 0);
    for (int r = 0; r < iNumChannelsOut; r++)
    {
        m_rowGroup[static_cast<size_t>(r)] = findGroupOfChannel(r, piChannelsPerGroupOut);
        if (m_rowGroup[static_cast<size_t>(r)] >= 0)
            pbGeneralActiveOut[static_cast<size_t>(m_rowGroup[static_cast<size_t>(r)])] = 1;
    }
    pbGeneralActiveIn.assign(piChannelsPerGroupIn.size(), 0);
    for (int c = 0; c < iNumChannelsIn; c++)
    {
        m_columnGroup[static_cast<size_t>(c)] = findGroupOfChannel(c, piChannelsPerGroupIn);
        if (m_columnGroup[static_cast<size_t>(c)] >= 0)
            pbGeneralActiveIn[static_cast<size_t>(m_columnGroup[static_cast<size_t>(c)])] = 1;
    }

    initMemManagement(psMemParent, psProfilerParent);
    readShowFlags();
    setDefaultMapping();
    readMapping();

    if (iFrameshift < 1 || TovixAlgCoreMemmanAlloc1D(&pfBuf, iFrameshift, sizeof(T_FLOAT), "pfBuf", psMemManagement) != 0)
    {
        pfBuf = nullptr;
        TovixAlgCoreMessage("Signal mapper: Error initializing aux buffer.", TOVIX_MESSAGE_ERROR);
    }
}

IOSignalMapper::~IOSignalMapper()
{
    if (pfBuf != nullptr)
        TovixAlgCoreMemmanFree1D(&pfBuf, iFrameshift, sizeof(T_FLOAT), psMemManagement);
    if (psMemManagement != nullptr && psProfiler != nullptr)
    {
        TovixAlgCoreProfilerDeinit(psProfiler, psMemManagement);
        TovixAlgCoreMemmanDeinit(psMemManagement);
    }
    else if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
}

bool IOSignalMapper::isInputMapper() const
{
    return qDirection == QLatin1String("Input");
}

void IOSignalMapper::initMemManagement(tTovixAlgCoreMemManagement* psMemParent,
                                       tTovixAlgCoreProfiler* psProfilerParent)
{
    const QByteArray name = (QStringLiteral("Signalmapper ") + qDirection).toLatin1();
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, name.constData(), name.constData());
    if (psMemManagement == nullptr)
    {
        TovixAlgCoreMessage("Error initializing memory management!", TOVIX_MESSAGE_ERROR);
        return;
    }
    psProfiler = TovixAlgCoreProfilerInit(psProfilerParent, psMemManagement, name.constData(), name.constData(),
                                          iFrameshift, fSampleRate);
    if (psProfiler == nullptr)
        TovixAlgCoreMessage("Error initializing complexity profiler for IO module.", TOVIX_MESSAGE_ERROR);
}

int IOSignalMapper::findGroupOfChannel(int iChannel, const std::vector<int>& counts)
{
    int iSum = 0;
    for (size_t g = 0; g < counts.size(); g++)
    {
        iSum += counts[g];
        if (iChannel < iSum && counts[g] != 0)
            return static_cast<int>(g);
    }
    return -1;
}

int IOSignalMapper::firstChannelOfGroup(int iGroup, const std::vector<int>& counts)
{
    int iSum = 0;
    for (int g = 0; g < iGroup && g < static_cast<int>(counts.size()); g++)
        iSum += counts[static_cast<size_t>(g)];
    return iSum;
}

void IOSignalMapper::readShowFlags()
{
    MapperIni ini;
    if (isInputMapper())
    {
        for (int c = 0; c < iNumChannelsIn; c++)
        {
            const int g = m_columnGroup[static_cast<size_t>(c)];
            if (g < 0)
                continue;
            const QByteArray key = lookupKey(qDirection + " bShowIn " + pqGroupKeysIn[g] + " " + QString::number(c));
            TovixAlgCoreConfigGetBool("", key.constData(), &pbShowIn[static_cast<size_t>(c)], ini.psList);
        }
    }
    else
    {
        for (int r = 0; r < iNumChannelsOut; r++)
        {
            const int g = m_rowGroup[static_cast<size_t>(r)];
            if (g < 0)
                continue;
            const QByteArray key = lookupKey(qDirection + " bShowOut " + pqGroupKeysOut[g] + " " + QString::number(r));
            TovixAlgCoreConfigGetBool("", key.constData(), &pbShowOut[static_cast<size_t>(r)], ini.psList);
        }
    }
}

void IOSignalMapper::setDefaultMapping()
{
    int iHiddenRows = 0;
    for (int r = 0; r < iNumChannelsOut; r++)
    {
        if (!pbShowOut.empty() && !pbShowOut[static_cast<size_t>(r)])
        {
            iHiddenRows++;
            continue;
        }
        int iHiddenColumns = 0;
        for (int c = 0; c < iNumChannelsIn; c++)
        {
            if (!pbShowIn.empty() && !pbShowIn[static_cast<size_t>(c)])
            {
                iHiddenColumns++;
                continue;
            }
            ppbActive[static_cast<size_t>(r) * static_cast<size_t>(iNumChannelsIn) + static_cast<size_t>(c)] =
                (r - iHiddenRows) == (c - iHiddenColumns) ? 1 : 0;
        }
    }
}

void IOSignalMapper::readMapping()
{
    MapperIni ini;
    tTovixAlgCoreConfig* psList = ini.psList;
    for (size_t g = 0; g < piChannelsPerGroupOut.size(); g++)
        if (piChannelsPerGroupOut[g] > 0)
        {
            const QByteArray key = lookupKey(qDirection + " bGeneralActiveOut " + pqGroupKeysOut[static_cast<int>(g)]);
            TovixAlgCoreConfigGetBool("", key.constData(), &pbGeneralActiveOut[g], psList);
        }
    for (size_t g = 0; g < piChannelsPerGroupIn.size(); g++)
        if (piChannelsPerGroupIn[g] > 0)
        {
            const QByteArray key = lookupKey(qDirection + " bGeneralActiveIn " + pqGroupKeysIn[static_cast<int>(g)]);
            TovixAlgCoreConfigGetBool("", key.constData(), &pbGeneralActiveIn[g], psList);
        }
    if (psList != nullptr)
    {
        for (int r = 0; r < iNumChannelsOut; r++)
        {
            const int gr = m_rowGroup[static_cast<size_t>(r)];
            if (gr < 0)
                continue;
            const QString rowPart = pqGroupKeysOut[gr] + QString::number(r - firstChannelOfGroup(gr, piChannelsPerGroupOut));
            for (int c = 0; c < iNumChannelsIn; c++)
            {
                const int gc = m_columnGroup[static_cast<size_t>(c)];
                if (gc < 0)
                    continue;
                const QString cell = pqGroupKeysIn[gc] +
                                     QString::number(c - firstChannelOfGroup(gc, piChannelsPerGroupIn)) + rowPart;
                const size_t i = static_cast<size_t>(r) * static_cast<size_t>(iNumChannelsIn) + static_cast<size_t>(c);
                const QByteArray activeKey = lookupKey(qDirection + "bActive" + cell);
                TovixAlgCoreConfigGetBool("", activeKey.constData(), &ppbActive[i], psList);
                const QByteArray gainKey = lookupKey(qDirection + "fGain" + cell);
                T_FLOAT fDb = 0.0f;
                if (TovixAlgCoreConfigGetFloat("", gainKey.constData(), &fDb, psList) == 0)
                    ppfGain[i] = std::pow(10.0f, fDb / 20.0f);
            }
        }
    }
    char pcText[TOVIX_CONFIG_TEXT_SIZE];
    for (size_t g = 0; g < ppqAliasIn.size(); g++)
        for (int k = 0; k < ppqAliasIn[g].size(); k++)
        {
            const QByteArray key = lookupKey(qDirection + " qAlias " + pqGroupKeysIn[static_cast<int>(g)] + " " +
                                             QString::number(k));
            ppqAliasIn[g][k] = TovixAlgCoreConfigGetString("", key.constData(), pcText, psList) == 0
                                   ? QString::fromUtf8(pcText)
                                   : QString();
        }
    for (size_t g = 0; g < ppqAliasOut.size(); g++)
        for (int k = 0; k < ppqAliasOut[g].size(); k++)
        {
            const QByteArray key = lookupKey(qDirection + " qAlias " + pqGroupKeysOut[static_cast<int>(g)] + " " +
                                             QString::number(k));
            ppqAliasOut[g][k] = TovixAlgCoreConfigGetString("", key.constData(), pcText, psList) == 0
                                    ? QString::fromUtf8(pcText)
                                    : QString();
        }
}

void IOSignalMapper::mapFrame(int iFrameLength, const T_FLOAT* const* ppfIn, T_FLOAT* const* ppfOut)
{
    if (iFrameLength <= 0)
        return;
    if (pfBuf == nullptr || iFrameLength > iFrameshift)
    {
        // Without the scratch buffer (reported at construction) the rows
        // carry silence.
        for (int r = 0; r < iNumChannelsOut; r++)
            TovixPalSet1DFloatToZero(ppfOut[r], iFrameLength);
        return;
    }
    TovixAlgCoreProfilerStart(psProfiler);
    for (int r = 0; r < iNumChannelsOut; r++)
    {
        const int gr = m_rowGroup[static_cast<size_t>(r)];
        if (gr < 0)
        {
            TovixAlgCoreMessage("Signal mapper: Could not get offset index of output device.", TOVIX_MESSAGE_ERROR);
            return;
        }
        T_FLOAT* pfOut = ppfOut[r];
        TovixPalSet1DFloatToZero(pfOut, iFrameLength);
        if (!TovixAlgCoreFieldLoad(&pbGeneralActiveOut[static_cast<size_t>(gr)]))
            continue;
        const size_t rowStart = static_cast<size_t>(r) * static_cast<size_t>(iNumChannelsIn);
        for (int c = 0; c < iNumChannelsIn; c++)
        {
            const int gc = m_columnGroup[static_cast<size_t>(c)];
            if (gc < 0)
            {
                TovixAlgCoreMessage("Signal mapper: Could not get offset index of input device.", TOVIX_MESSAGE_ERROR);
                return;
            }
            if (!TovixAlgCoreFieldLoad(&ppbActive[rowStart + static_cast<size_t>(c)]) ||
                !TovixAlgCoreFieldLoad(&pbGeneralActiveIn[static_cast<size_t>(gc)]))
                continue;
            const T_FLOAT fGain = TovixAlgCoreFieldLoad(&ppfGain[rowStart + static_cast<size_t>(c)]);
            TovixPalMult1DFloatWithScalarToDest(ppfIn[c], pfBuf, fGain, iFrameLength);
            TovixPalAdd1DFloatTo1DFloat(pfBuf, pfOut, iFrameLength);
        }
    }
    TovixAlgCoreProfilerStop(psProfiler);
}

QString IOSignalMapper::generateIniText() const
{
    const QString D = qDirection;
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% Signalmapper ") + D + kCrLf;
    t += QStringLiteral("% <> bActive = true/false ") + kCrLf;
    t += QStringLiteral("% <> fGain = <value>      %in dB ") + kCrLf;
    t += rule + kCrLf;
    for (size_t g = 0; g < piChannelsPerGroupOut.size(); g++)
        if (piChannelsPerGroupOut[g] > 0)
            t += padded(D + " bGeneralActiveOut " + pqGroupKeysOut[static_cast<int>(g)], 35) + " = " +
                 iniBoolText(TovixAlgCoreFieldLoad(&pbGeneralActiveOut[g]) != 0) + kCrLf;
    for (size_t g = 0; g < piChannelsPerGroupIn.size(); g++)
        if (piChannelsPerGroupIn[g] > 0)
            t += padded(D + " bGeneralActiveIn  " + pqGroupKeysIn[static_cast<int>(g)], 35) + " = " +
                 iniBoolText(TovixAlgCoreFieldLoad(&pbGeneralActiveIn[g]) != 0) + kCrLf;
    t += kCrLf;
    for (int r = 0; r < iNumChannelsOut; r++)
    {
        const int gr = m_rowGroup[static_cast<size_t>(r)];
        const QString rowPart =
            pqGroupKeysOut[gr] + " " + QString::number(r - firstChannelOfGroup(gr, piChannelsPerGroupOut));
        for (int c = 0; c < iNumChannelsIn; c++)
        {
            const int gc = m_columnGroup[static_cast<size_t>(c)];
            const QString colPart =
                pqGroupKeysIn[gc] + " " + QString::number(c - firstChannelOfGroup(gc, piChannelsPerGroupIn));
            const size_t i = static_cast<size_t>(r) * static_cast<size_t>(iNumChannelsIn) + static_cast<size_t>(c);
            t += padded(padded(D + " bActive    " + colPart, 32) + rowPart, 44) + " = " +
                 iniBoolText(TovixAlgCoreFieldLoad(&ppbActive[i]) != 0) + kCrLf;
            const float fDb = 20.0f * std::log10(TovixAlgCoreFieldLoad(&ppfGain[i]));
            t += padded(padded(D + " fGain      " + colPart, 32) + rowPart, 44) + " = " + iniFloatText(fDb) + kCrLf;
            t += kCrLf;
        }
    }
    for (size_t g = 0; g < ppqAliasIn.size(); g++)
        for (int k = 0; k < ppqAliasIn[g].size(); k++)
            t += padded(D + " qAlias " + " " + pqGroupKeysIn[static_cast<int>(g)] + " " + QString::number(k), 30) +
                 " = " + aliasText(ppqAliasIn[g][k]) + kCrLf;
    t += kCrLf;
    for (size_t g = 0; g < ppqAliasOut.size(); g++)
        for (int k = 0; k < ppqAliasOut[g].size(); k++)
            t += padded(D + " qAlias " + " " + pqGroupKeysOut[static_cast<int>(g)] + " " + QString::number(k), 30) +
                 " = " + aliasText(ppqAliasOut[g][k]) + kCrLf;
    t += kCrLf;
    if (isInputMapper())
    {
        for (int c = 0; c < iNumChannelsIn; c++)
            t += padded(D + " bShowIn " + pqGroupKeysIn[m_columnGroup[static_cast<size_t>(c)]] + " " + QString::number(c),
                        30) +
                 " = " + iniBoolText(pbShowIn[static_cast<size_t>(c)] != 0) + kCrLf;
    }
    else
    {
        for (int r = 0; r < iNumChannelsOut; r++)
            t += padded(D + " bShowOut " + pqGroupKeysOut[m_rowGroup[static_cast<size_t>(r)]] + " " + QString::number(r),
                        30) +
                 " = " + iniBoolText(pbShowOut[static_cast<size_t>(r)] != 0) + kCrLf;
    }
    t += kCrLf;
    return t;
}

// ------------------------------------------------------------------ page

namespace
{
bool inRange(int i, int n)
{
    return i >= 0 && i < n;
}
} // namespace

bool IOSignalMapper::cellActive(int iRow, int iColumn) const
{
    if (!inRange(iRow, iNumChannelsOut) || !inRange(iColumn, iNumChannelsIn))
        return false;
    return TovixAlgCoreFieldLoad(&ppbActive[static_cast<size_t>(iRow) * static_cast<size_t>(iNumChannelsIn) +
                                            static_cast<size_t>(iColumn)]) != 0;
}

void IOSignalMapper::setCellActive(int iRow, int iColumn, bool bActive)
{
    if (inRange(iRow, iNumChannelsOut) && inRange(iColumn, iNumChannelsIn))
        TovixAlgCoreFieldStore(&ppbActive[static_cast<size_t>(iRow) * static_cast<size_t>(iNumChannelsIn) +
                                          static_cast<size_t>(iColumn)],
                               bActive ? 1 : 0);
}

float IOSignalMapper::cellGain(int iRow, int iColumn) const
{
    if (!inRange(iRow, iNumChannelsOut) || !inRange(iColumn, iNumChannelsIn))
        return 0.0f;
    return TovixAlgCoreFieldLoad(&ppfGain[static_cast<size_t>(iRow) * static_cast<size_t>(iNumChannelsIn) +
                                          static_cast<size_t>(iColumn)]);
}

void IOSignalMapper::setCellGain(int iRow, int iColumn, float fLinear)
{
    if (inRange(iRow, iNumChannelsOut) && inRange(iColumn, iNumChannelsIn) && std::isfinite(fLinear) && fLinear >= 0.0f)
        TovixAlgCoreFieldStore(&ppfGain[static_cast<size_t>(iRow) * static_cast<size_t>(iNumChannelsIn) +
                                        static_cast<size_t>(iColumn)],
                               fLinear);
}

bool IOSignalMapper::groupActiveIn(int iGroup) const
{
    return inRange(iGroup, static_cast<int>(pbGeneralActiveIn.size())) &&
           TovixAlgCoreFieldLoad(&pbGeneralActiveIn[static_cast<size_t>(iGroup)]) != 0;
}

void IOSignalMapper::setGroupActiveIn(int iGroup, bool bActive)
{
    if (inRange(iGroup, static_cast<int>(pbGeneralActiveIn.size())))
        TovixAlgCoreFieldStore(&pbGeneralActiveIn[static_cast<size_t>(iGroup)], bActive ? 1 : 0);
}

bool IOSignalMapper::groupActiveOut(int iGroup) const
{
    return inRange(iGroup, static_cast<int>(pbGeneralActiveOut.size())) &&
           TovixAlgCoreFieldLoad(&pbGeneralActiveOut[static_cast<size_t>(iGroup)]) != 0;
}

void IOSignalMapper::setGroupActiveOut(int iGroup, bool bActive)
{
    if (inRange(iGroup, static_cast<int>(pbGeneralActiveOut.size())))
        TovixAlgCoreFieldStore(&pbGeneralActiveOut[static_cast<size_t>(iGroup)], bActive ? 1 : 0);
}

T_BOOL* IOSignalMapper::groupActiveInFlag(int iGroup)
{
    return inRange(iGroup, static_cast<int>(pbGeneralActiveIn.size())) ? &pbGeneralActiveIn[static_cast<size_t>(iGroup)]
                                                                       : nullptr;
}

T_BOOL* IOSignalMapper::groupActiveOutFlag(int iGroup)
{
    return inRange(iGroup, static_cast<int>(pbGeneralActiveOut.size()))
               ? &pbGeneralActiveOut[static_cast<size_t>(iGroup)]
               : nullptr;
}

bool IOSignalMapper::showIn(int iColumn) const
{
    return inRange(iColumn, static_cast<int>(pbShowIn.size())) && pbShowIn[static_cast<size_t>(iColumn)] != 0;
}

bool IOSignalMapper::showOut(int iRow) const
{
    return inRange(iRow, static_cast<int>(pbShowOut.size())) && pbShowOut[static_cast<size_t>(iRow)] != 0;
}

QString IOSignalMapper::aliasIn(int iColumn) const
{
    const int g = inRange(iColumn, iNumChannelsIn) ? m_columnGroup[static_cast<size_t>(iColumn)] : -1;
    return g < 0 ? QString() : ppqAliasIn[static_cast<size_t>(g)][iColumn - firstChannelOfGroup(g, piChannelsPerGroupIn)];
}

QString IOSignalMapper::aliasOut(int iRow) const
{
    const int g = inRange(iRow, iNumChannelsOut) ? m_rowGroup[static_cast<size_t>(iRow)] : -1;
    return g < 0 ? QString() : ppqAliasOut[static_cast<size_t>(g)][iRow - firstChannelOfGroup(g, piChannelsPerGroupOut)];
}
