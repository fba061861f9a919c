#include "ini/ini_param_text.h"
#include "core/runtime/param_table_span.h"
#include "ini/ini_line_break.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "ini/ini_text.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"

namespace
{

const int kCustomTextSize = 4096;

// A text between quotes, or as it is where the entry writes it bare.
QString textValue(const tTovixAlgCoreParam* p, const QString& text)
{
    return (p->iFlags & TOVIX_PARAM_BARE) != 0 ? text : iniQuotedText(text);
}

QString storedText(const tTovixAlgCoreParam* p, const void* pvOwner, int iRow, int iCol, float fSampleRate,
                   int iFrameshift)
{
    const void* pv = TovixAlgCoreParamElementConst(p, pvOwner, iRow, iCol);
    if (pv == nullptr)
        return QString();
    switch (p->iStorage)
    {
    case TOVIX_PARAM_STORE_TBOOL:
        return iniBoolText(*static_cast<const T_BOOL*>(pv) != 0);
    case TOVIX_PARAM_STORE_BOOL:
        return iniBoolText(*static_cast<const bool*>(pv));
    case TOVIX_PARAM_STORE_CHARS:
        return textValue(p, QString::fromUtf8(static_cast<const char*>(pv)));
    case TOVIX_PARAM_STORE_CUSTOM:
    {
        // Room for more than a line holds: a text too long to be read back
        // whole is still written whole, and the text function warns.
        char pcText[kCustomTextSize] = {0};
        if (p->pfFormat != nullptr)
            p->pfFormat(pv, pcText, static_cast<int>(sizeof(pcText)));
        return textValue(p, QString::fromUtf8(pcText));
    }
    case TOVIX_PARAM_STORE_COMPLEX:
    {
        const tTovixAlgCoreComplex* pc = static_cast<const tTovixAlgCoreComplex*>(pv);
        return iniFloatText(pc->re) + QLatin1Char(' ') + iniFloatText(pc->im);
    }
    default:
        break;
    }
    const double d = TovixAlgCoreParamGetStored(p, pvOwner, iRow, iCol);
    switch (p->iKind)
    {
    case TOVIX_PARAM_DB:
        if ((p->iFlags & TOVIX_PARAM_DB_WITHOUT_UNIT) != 0)
            return iniFloatText(TovixAlgCoreMathLinearToDb(static_cast<float>(d)));
        return iniDbText(static_cast<float>(d));
    case TOVIX_PARAM_SECONDS:
        return iniSecondsText(static_cast<int>(d), fSampleRate, iFrameshift);
    case TOVIX_PARAM_SMOOTHING:
        return iniSmoothingConstantText(static_cast<float>(d), fSampleRate, iFrameshift);
    case TOVIX_PARAM_FACTOR:
        return iniIncrementFactorText(static_cast<float>(d), fSampleRate, iFrameshift);
    case TOVIX_PARAM_POWER_DB:
        return iniDoubleText(TovixAlgCoreParamStoredToFile(p, d, iFrameshift, fSampleRate));
    default:
        break;
    }
    switch (p->iStorage)
    {
    case TOVIX_PARAM_STORE_INT:
        return QString::number(static_cast<T_INT>(d), 10);
    case TOVIX_PARAM_STORE_FLOAT:
        return iniFloatText(static_cast<float>(d));
    default:
        return iniDoubleText(d);
    }
}

}  // namespace

QString iniParamValueText(const tTovixAlgCoreParam* psParam, const void* pvOwner, int iRow, int iCol,
                          float fSampleRate, int iFrameshift)
{
    if (psParam == nullptr || pvOwner == nullptr)
        return QString();
    return storedText(psParam, pvOwner, iRow, iCol, fSampleRate, iFrameshift);
}

QString iniParamValueText(const tTovixAlgCoreParamTable* psTable, const char* pcKey, const void* pvOwner, int iRow,
                          int iCol, float fSampleRate, int iFrameshift)
{
    const tTovixAlgCoreParam* psParam = TovixAlgCoreParamTableFind(psTable, pcKey);
    if (psParam == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "INI: the table %s has no key %s.",
                             psTable != nullptr ? psTable->pcName : "(none)", pcKey != nullptr ? pcKey : "(none)");
        return QString();
    }
    return iniParamValueText(psParam, pvOwner, iRow, iCol, fSampleRate, iFrameshift);
}

QString iniParamFixedText(const tTovixAlgCoreParamTable* psTable, const char* pcKey, const void* pvOwner, int width,
                          int decimals, int iRow, int iCol, float fSampleRate, int iFrameshift)
{
    const tTovixAlgCoreParam* psParam = TovixAlgCoreParamTableFind(psTable, pcKey);
    if (psParam == nullptr || pvOwner == nullptr)
        return iniParamValueText(psTable, pcKey, pvOwner, iRow, iCol, fSampleRate, iFrameshift);
    switch (psParam->iStorage)
    {
    case TOVIX_PARAM_STORE_INT:
    case TOVIX_PARAM_STORE_FLOAT:
    case TOVIX_PARAM_STORE_DOUBLE:
        break;
    default:
        return iniParamValueText(psParam, pvOwner, iRow, iCol, fSampleRate, iFrameshift);
    }
    if (TovixAlgCoreParamElementConst(psParam, pvOwner, iRow, iCol) == nullptr)
        return QString();
    const double dStored = TovixAlgCoreParamGetStored(psParam, pvOwner, iRow, iCol);
    return iniFixedText(TovixAlgCoreParamStoredToFile(psParam, dStored, iFrameshift, fSampleRate), width, decimals);
}

QString iniParamKeyText(const tTovixAlgCoreParam* psParam, const QString& prefix, int iRow, int iCol,
                        const void* pvOwner)
{
    if (psParam == nullptr)
        return QString();
    char pcKey[TOVIX_TEXT_SIZE];
    if (std::strstr(psParam->pcKey, "%p") != nullptr)
    {
        const QByteArray prefixText = prefix.toUtf8();
        if (TovixAlgCoreParamFormatKey(psParam, prefixText.constData(), iRow, iCol, pcKey,
                                       static_cast<int>(sizeof(pcKey)), pvOwner) != 0)
            return QString();
        return QString::fromUtf8(pcKey);
    }
    // A leading prefix is followed by one blank, which the reader removes.
    if (TovixAlgCoreParamFormatKey(psParam, "", iRow, iCol, pcKey, static_cast<int>(sizeof(pcKey)), pvOwner) != 0)
        return QString();
    return prefix.isEmpty() || (psParam->iFlags & TOVIX_PARAM_UNPREFIXED) != 0 ? QString::fromUtf8(pcKey) : prefix + QLatin1Char(' ') + QString::fromUtf8(pcKey);
}

QString iniParamLines(const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const QString& prefix,
                      int column, float fSampleRate, int iFrameshift)
{
    QString text;
    if (psTable == nullptr || pvOwner == nullptr)
        return text;
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &psTable->psParams[k];
        const int iRows = TovixAlgCoreParamRows(p, pvOwner);
        for (int r = 0; r < iRows; ++r)
        {
            const int iCols = TovixAlgCoreParamColumns(p, pvOwner, r);
            for (int c = 0; c < iCols; ++c)
            {
                const QString key = iniParamWrittenKeyText(p, prefix, r, c, nullptr, pvOwner);
                if (key.isEmpty())
                    continue;
                if (p->iStorage == TOVIX_PARAM_STORE_COMPLEX)
                {
                    const tTovixAlgCoreComplex* pc =
                        static_cast<const tTovixAlgCoreComplex*>(TovixAlgCoreParamElementConst(p, pvOwner, r, c));
                    text += iniKeyPadding(key + QStringLiteral(".re"), column) + iniFloatText(pc->re) + kCrLf;
                    text += iniKeyPadding(key + QStringLiteral(".im"), column) + iniFloatText(pc->im) + kCrLf;
                    continue;
                }
                text += iniKeyPadding(key, column) + storedText(p, pvOwner, r, c, fSampleRate, iFrameshift) + kCrLf;
            }
        }
    }
    return text;
}

QString iniParamWrittenKeyText(const tTovixAlgCoreParam* psParam, const QString& prefix, int iRow, int iCol,
                               const char* pcSpelling, const void* pvOwner)
{
    if (psParam == nullptr)
        return QString();
    const char* pcPattern = TovixAlgCoreParamWrittenPattern(psParam, pcSpelling);
    if (pcPattern == nullptr)
        return iniParamKeyText(psParam, prefix, iRow, iCol, pvOwner);
    char pcKey[TOVIX_TEXT_SIZE];
    const bool bPrefixInside = std::strstr(pcPattern, "%p") != nullptr;
    const QByteArray prefixText = bPrefixInside ? prefix.toUtf8() : QByteArray();
    if (TovixAlgCoreParamFormatPattern(psParam, pcPattern, prefixText.constData(), iRow, iCol, pcKey,
                                       static_cast<int>(sizeof(pcKey)), pvOwner) != 0)
        return QString();
    if (bPrefixInside || prefix.isEmpty() || (psParam->iFlags & TOVIX_PARAM_UNPREFIXED) != 0)
        return QString::fromUtf8(pcKey);
    return prefix + QLatin1Char(' ') + QString::fromUtf8(pcKey);
}

IniParamWriter::IniParamWriter(std::initializer_list<const tTovixAlgCoreParamTable*> tables, const void* pvOwner,
                               const QString& prefix, float fSampleRate, int iFrameshift)
    : m_tables(tables), m_pvOwner(pvOwner), m_prefix(prefix), m_fSampleRate(fSampleRate), m_iFrameshift(iFrameshift)
{
}

IniParamWriter::IniParamWriter(const tTovixAlgCoreParamTable* psTable, const void* pvOwner, const QString& prefix,
                               float fSampleRate, int iFrameshift)
    : IniParamWriter({psTable}, pvOwner, prefix, fSampleRate, iFrameshift)
{
}

void IniParamWriter::readBlocks() const
{
    m_bBlocksRead = true;
    if (m_pvOwner == nullptr)
        return;
    for (const tTovixAlgCoreParamTable* psTable : m_tables)
    {
        if (psTable == nullptr)
            continue;
        for (int k = 0; k < psTable->iNumParams; ++k)
        {
            const tTovixAlgCoreParam* p = &psTable->psParams[k];
            const int iEntry = static_cast<int>(m_entries.size());
            m_entries.push_back(p);
            const int iBlocks = TovixAlgCoreParamEntryBlocks(p, m_pvOwner);
            if (iBlocks < 0)
                m_entriesOneByOne.push_back(iEntry);
            for (int b = 0; b < iBlocks; ++b)
            {
                Block block{nullptr, nullptr, iEntry, nullptr, 1,
                            p->iShape == TOVIX_PARAM_SCALAR || p->iShape == TOVIX_PARAM_ARRAY};
                TovixAlgCoreParamEntryBlock(p, m_pvOwner, b, &block.pcLow, &block.pcHigh, &block.iStride);
                if (block.pcLow != block.pcHigh)
                    m_blocks.push_back(block);
            }
        }
    }
    std::sort(m_blocks.begin(), m_blocks.end(), [](const Block& a, const Block& b) {
        return std::less<const char*>()(a.pcLow, b.pcLow);
    });
    const char* pcReach = nullptr;
    for (Block& block : m_blocks)
    {
        if (pcReach == nullptr || std::less<const char*>()(pcReach, block.pcHigh))
            pcReach = block.pcHigh;
        block.pcReach = pcReach;
    }
}

const tTovixAlgCoreParam* IniParamWriter::entry(const void* pvElement, int* piRow, int* piCol) const
{
    if (!m_bBlocksRead)
        readBlocks();
    // The first entry in table order that holds the element, as
    // TovixAlgCoreParamFindElement finds it table by table: of the entries
    // that may hold it, the lowest in table order that does.
    const char* pcElement = static_cast<const char*>(pvElement);
    if (pcElement != nullptr)
    {
        // Candidates: (entry, block of a scalar or an array, else -1).
        std::less<const char*> below;
        std::pair<int, int> candidates[16];
        int nCandidates = 0;
        bool bMore = false;
        auto add = [&](int iEntry, int iBlock) {
            if (nCandidates < 16)
                candidates[nCandidates++] = {iEntry, iBlock};
            else
                bMore = true;
        };
        auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), pcElement,
                                   [&](const char* pc, const Block& b) { return below(pc, b.pcLow); });
        // Blocks starting at or below the address, back to the first that
        // cannot reach it.
        while (it != m_blocks.begin())
        {
            --it;
            if (!below(pcElement, it->pcReach))
                break;
            if (below(pcElement, it->pcHigh))
                add(it->iEntry, it->bDirect ? static_cast<int>(it - m_blocks.begin()) : -1);
        }
        for (int iEntry : m_entriesOneByOne)
            add(iEntry, -1);
        if (!bMore)
        {
            std::sort(candidates, candidates + nCandidates);
            for (int c = 0; c < nCandidates; ++c)
            {
                const tTovixAlgCoreParam* p = m_entries[candidates[c].first];
                if (candidates[c].second < 0)
                {
                    if (TovixAlgCoreParamEntryFindElement(p, m_pvOwner, pvElement, piRow, piCol) != 0)
                        return p;
                    continue;
                }
                // A scalar's one element, an array's elements a stride apart.
                const Block& block = m_blocks[candidates[c].second];
                const std::ptrdiff_t iOffset = pcElement - block.pcLow;
                if (iOffset % block.iStride != 0)
                    continue;
                if (piRow != nullptr)
                    *piRow = static_cast<int>(iOffset / block.iStride);
                if (piCol != nullptr)
                    *piCol = 0;
                return p;
            }
        }
        else
        {
            // Many entries around one address: ask every entry.
            for (const tTovixAlgCoreParam* p : m_entries)
                if (TovixAlgCoreParamEntryFindElement(p, m_pvOwner, pvElement, piRow, piCol) != 0)
                    return p;
        }
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "INI: no parameter table of %s holds the value written at %p.",
                         m_tables.empty() || m_tables.front() == nullptr ? "(none)" : m_tables.front()->pcName,
                         pvElement);
    return nullptr;
}

QString IniParamWriter::key(const void* pvElement) const
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol);
    return p != nullptr ? iniParamWrittenKeyText(p, m_prefix, iRow, iCol, m_pcSpelling, m_pvOwner) : QString();
}

QString IniParamWriter::value(const void* pvElement) const
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol);
    return p != nullptr ? storedText(p, m_pvOwner, iRow, iCol, m_fSampleRate, m_iFrameshift) : QString();
}

QString IniParamWriter::fixed(const void* pvElement, int width, int decimals) const
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol);
    if (p == nullptr)
        return QString();
    switch (p->iStorage)
    {
    case TOVIX_PARAM_STORE_INT:
    case TOVIX_PARAM_STORE_FLOAT:
    case TOVIX_PARAM_STORE_DOUBLE:
        break;
    default:
        return storedText(p, m_pvOwner, iRow, iCol, m_fSampleRate, m_iFrameshift);
    }
    const double dStored = TovixAlgCoreParamGetStored(p, m_pvOwner, iRow, iCol);
    return iniFixedText(TovixAlgCoreParamStoredToFile(p, dStored, m_iFrameshift, m_fSampleRate), width, decimals);
}

QString IniParamWriter::line(const void* pvElement) const
{
    return line(QString(), pvElement);
}

QString IniParamWriter::line(const QString& indent, const void* pvElement, int column) const
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol);
    if (p == nullptr)
        return QString();
    return lineText(p, iRow, iCol, indent, storedText(p, m_pvOwner, iRow, iCol, m_fSampleRate, m_iFrameshift),
                    column);
}

QString IniParamWriter::lineWithValue(const QString& indent, const void* pvElement, const QString& valueText,
                                      int column) const
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol);
    if (p == nullptr)
        return QString();
    return lineText(p, iRow, iCol, indent, valueText, column);
}

QString IniParamWriter::lineText(const tTovixAlgCoreParam* p, int iRow, int iCol, const QString& indent,
                                 const QString& valueText, int column) const
{
    const int iColumn = column >= 0 ? column : p->iWriteColumn;
    const QString key = iniParamWrittenKeyText(p, m_prefix, iRow, iCol, m_pcSpelling, m_pvOwner);
    if (key.isEmpty())
        return QString();
    // The line in one text (the writers write thousands): indent and key,
    // padded as iniKeyPadding pads them, the value, the comment, CR LF.
    QString text;
    text.reserve(indent.size() + key.size() + (iColumn > 0 ? iColumn : 0) + valueText.size() + 40);
    text += indent;
    text += key;
    const int iBlanks = iColumn - text.size() - 2;
    if (iColumn > 0 && iBlanks > 0)
    {
        text.resize(text.size() + iBlanks, QLatin1Char(' '));
        text += QLatin1String("= ");
    }
    else
        text += QLatin1String(" = ");
    text += valueText;
    if (p->pcComment != nullptr)
        text += QString::fromUtf8(p->pcComment);
    text += kCrLf;
    return text;
}
