/*
 * Turns values held in an owner structure into INI text, with parameter tables supplying each
 * value's key, unit and layout. Value text comes from one place, appendStoredText, for the free
 * functions and IniParamWriter alike. The free functions take an entry or key pattern with the
 * element's indices, while the writer takes an address and must first find the entry: entry() asks
 * the tables for the first few look-ups and afterwards uses a sorted index of memory blocks that
 * readBlocks() builds once. The index, the look-up counter and the prefix cache are mutable, so
 * const calls change the writer and one writer must not be shared between threads.
 */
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

// Look-ups of one writer answered by asking the tables before it reads
// where the entries' elements lie.
const int kLookupsBeforeIndex = 4;

// A text between quotes, or as it is where the entry writes it bare.
QString textValue(const tTovixAlgCoreParam* p, const QString& text)
{
    return (p->iFlags & TOVIX_PARAM_BARE) != 0 ? text : iniQuotedText(text);
}

// Text the writers write by the thousand, appended without a temporary
// where it is plain ASCII (keys, numbers).
void appendUtf8(QString& out, const char* pc)
{
    // The scan ends at the terminator or at the first byte of 0x80 or above. Below that, Latin-1
    // and UTF-8 agree, so the cheap append is exact. One such byte sends the whole text through
    // fromUtf8, starting at pc and not at q.
    const char* q = pc;
    while (*q != '\0' && static_cast<unsigned char>(*q) < 0x80u)
        ++q;
    if (*q == '\0')
        out.append(QLatin1String(pc, static_cast<int>(q - pc)));
    else
        out += QString::fromUtf8(pc);
}

// An integer in decimal (as QString::number).
void appendInteger(QString& out, T_INT iValue)
{
    // A 64-bit value needs at most 20 characters with its sign ("-9223372036854775808"), so 24
    // leave room. The digits are filled in from the end, lowest first, and n marks where the text
    // starts.
    char pcDigits[24];
    int n = sizeof(pcDigits);
    const unsigned long long uValue = static_cast<unsigned long long>(iValue);
    // Negating in unsigned arithmetic keeps the most negative value from overflowing. For -5
    // uValue is 2^64 - 5, and 0 minus that wraps to 5.
    unsigned long long u = iValue < 0 ? 0ull - uValue : uValue;
    // The loop body runs at least once, so zero gives "0" and not an empty text.
    do
    {
        pcDigits[--n] = static_cast<char>('0' + u % 10u);
        u /= 10u;
    } while (u != 0u);
    if (iValue < 0)
        pcDigits[--n] = '-';
    out.append(QLatin1String(pcDigits + n, static_cast<int>(sizeof(pcDigits)) - n));
}

// Picks the text form in three steps, and their order matters: storages that are a flag, a text or
// a pair are settled first, whatever the entry's kind; then the kind decides on a unit conversion;
// only plain numbers reach the last switch, where the storage decides again. An element without an
// address appends nothing, so a line built around it has an empty value.
void appendStoredText(QString& out, const tTovixAlgCoreParam* p, const void* pvOwner, int iRow, int iCol,
                      float fSampleRate, int iFrameshift)
{
    const void* pv = TovixAlgCoreParamElementConst(p, pvOwner, iRow, iCol);
    if (pv == nullptr)
        return;
    switch (p->iStorage)
    {
    // The two boolean storages are read through their own types, because T_BOOL and bool need not
    // have the same size.
    case TOVIX_PARAM_STORE_TBOOL:
        out += QLatin1String(*static_cast<const T_BOOL*>(pv) != 0 ? "true" : "false");
        return;
    case TOVIX_PARAM_STORE_BOOL:
        out += QLatin1String(*static_cast<const bool*>(pv) ? "true" : "false");
        return;
    case TOVIX_PARAM_STORE_CHARS:
        out += textValue(p, QString::fromUtf8(static_cast<const char*>(pv)));
        return;
    case TOVIX_PARAM_STORE_CUSTOM:
    {
        // Room for more than a line holds: a text too long to be read back
        // whole is still written whole, and the text function warns.
        char pcText[kCustomTextSize] = {0};
        // Without a format function the zeroed buffer stands for an empty text, which still goes
        // through textValue like any other.
        if (p->pfFormat != nullptr)
            p->pfFormat(pv, pcText, static_cast<int>(sizeof(pcText)));
        out += textValue(p, QString::fromUtf8(pcText));
        return;
    }
    case TOVIX_PARAM_STORE_COMPLEX:
    {
        const tTovixAlgCoreComplex* pc = static_cast<const tTovixAlgCoreComplex*>(pv);
        // Both parts form one value here, separated by a blank. iniParamLines takes complex
        // entries out before this point and gives each part its own key.
        out += iniFloatText(pc->re);
        out += QLatin1Char(' ');
        out += iniFloatText(pc->im);
        return;
    }
    default:
        break;
    }
    // From here on the element is a number, carried as a double whatever its storage. Kinds not
    // named in the next switch fall through to the plain number forms.
    const double d = TovixAlgCoreParamGetStored(p, pvOwner, iRow, iCol);
    switch (p->iKind)
    {
    case TOVIX_PARAM_DB:
        // Both branches start from the linear value. Without the unit the conversion has to happen
        // here, because iniFloatText writes the number it is given.
        if ((p->iFlags & TOVIX_PARAM_DB_WITHOUT_UNIT) != 0)
            out += iniFloatText(TovixAlgCoreMathLinearToDb(static_cast<float>(d)));
        else
            out += iniDbText(static_cast<float>(d));
        return;
    case TOVIX_PARAM_SECONDS:
        out += iniSecondsText(static_cast<int>(d), fSampleRate, iFrameshift);
        return;
    case TOVIX_PARAM_SMOOTHING:
        out += iniSmoothingConstantText(static_cast<float>(d), fSampleRate, iFrameshift);
        return;
    case TOVIX_PARAM_FACTOR:
        out += iniIncrementFactorText(static_cast<float>(d), fSampleRate, iFrameshift);
        return;
    case TOVIX_PARAM_POWER_DB:
        // This is the same conversion to the file's unit that the fixed-point functions use, so
        // both forms show the same quantity. It takes the frameshift before the sample rate, the
        // reverse of the text functions around it, and C++ would convert swapped arguments
        // silently.
        out += iniDoubleText(TovixAlgCoreParamStoredToFile(p, d, iFrameshift, fSampleRate));
        return;
    default:
        break;
    }
    switch (p->iStorage)
    {
    case TOVIX_PARAM_STORE_INT:
        appendInteger(out, static_cast<T_INT>(d));
        return;
    case TOVIX_PARAM_STORE_FLOAT:
        out += iniFloatText(static_cast<float>(d));
        return;
    default:
        out += iniDoubleText(d);
        return;
    }
}

QString storedText(const tTovixAlgCoreParam* p, const void* pvOwner, int iRow, int iCol, float fSampleRate,
                   int iFrameshift)
{
    QString text;
    appendStoredText(text, p, pvOwner, iRow, iCol, fSampleRate, iFrameshift);
    return text;
}

// Key of element (iRow, iCol) in the pattern (a written spelling or the key
// pattern) appended to the text: the prefix where "%p" stands, else in
// front followed by one blank (which the reader removes).  false, with
// nothing appended: the element has no key.  pfPrefixUtf8 gives the prefix
// in UTF-8 (asked only where "%p" stands).
template <class PrefixUtf8>
bool appendWrittenKey(QString& text, const tTovixAlgCoreParam* p, const char* pcPattern, const QString& prefix,
                      PrefixUtf8 pfPrefixUtf8, int iRow, int iCol, const void* pvOwner)
{
    // Without a prefix, where it would stand makes no difference.
    const bool bPrefixInside = !prefix.isEmpty() && TovixAlgCoreParamPatternHasPrefix(pcPattern);
    char pcKey[TOVIX_TEXT_SIZE];
    // The key is formatted into its own buffer before the text is touched, so a failure can return
    // false with nothing to undo.
    if (TovixAlgCoreParamFormatPattern(p, pcPattern, bPrefixInside ? pfPrefixUtf8() : "", iRow, iCol, pcKey,
                                       static_cast<int>(sizeof(pcKey)), pvOwner) != 0)
        return false;
    // The prefix goes in front only if the pattern has not placed it already and the entry does
    // not refuse it. With prefix "Icc" a key "bActive" becomes "Icc bActive"; an entry flagged
    // TOVIX_PARAM_UNPREFIXED stays "bActive".
    const bool bPrefixInFront = !bPrefixInside && !prefix.isEmpty() && (p->iFlags & TOVIX_PARAM_UNPREFIXED) == 0;
    // An empty key means "no key" only when no prefix goes in front of it. With one, the prefix
    // and its blank are written and count as the key.
    if (!bPrefixInFront && pcKey[0] == '\0')
        return false;
    if (bPrefixInFront)
    {
        text += prefix;
        text += QLatin1Char(' ');
    }
    appendUtf8(text, pcKey);
    return true;
}

QString keyText(const tTovixAlgCoreParam* p, const char* pcPattern, const QString& prefix, int iRow, int iCol,
                const void* pvOwner)
{
    // Declared outside the lambda because the lambda returns a pointer into this array, which must
    // stay valid until the key has been formatted.
    QByteArray prefixText;
    QString text;
    appendWrittenKey(
        text, p, pcPattern, prefix,
        [&]() {
            prefixText = prefix.toUtf8();
            return prefixText.constData();
        },
        iRow, iCol, pvOwner);
    return text;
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
        // Null names are replaced before the call, since a null pointer for "%s" is undefined.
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
    // An unknown key or a missing owner is handed on, so that the message and the empty text come
    // from one place.
    if (psParam == nullptr || pvOwner == nullptr)
        return iniParamValueText(psTable, pcKey, pvOwner, iRow, iCol, fSampleRate, iFrameshift);
    // Only plain number storages can be laid out in fixed digits. The others come back in their
    // usual text, with width and decimals ignored.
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
    // Uses the key pattern even where the entry has a written spelling; iniParamWrittenKeyText is
    // the one that prefers the spelling.
    return keyText(psParam, psParam->pcKey, prefix, iRow, iCol, pvOwner);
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
            // The column count is asked for each row, as rows may differ in length.
            const int iCols = TovixAlgCoreParamColumns(p, pvOwner, r);
            for (int c = 0; c < iCols; ++c)
            {
                // The null spelling name asks for no particular second spelling. Unlike the
                // writer's lines, the lines made here carry neither the entry's comment nor its
                // own column; the caller's column holds for the whole table.
                const QString key = iniParamWrittenKeyText(p, prefix, r, c, nullptr, pvOwner);
                if (key.isEmpty())
                    continue;
                if (p->iStorage == TOVIX_PARAM_STORE_COMPLEX)
                {
                    const tTovixAlgCoreComplex* pc =
                        static_cast<const tTovixAlgCoreComplex*>(TovixAlgCoreParamElementConst(p, pvOwner, r, c));
                    // The suffix joins the key before the padding, so both values start at the
                    // same column as those of ordinary keys.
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
    // An entry without a written spelling gives a null pattern, and its key pattern takes over.
    return keyText(psParam, pcPattern != nullptr ? pcPattern : psParam->pcKey, prefix, iRow, iCol, pvOwner);
}

// Only pointers are kept, so the tables and the owner must outlive the writer. Nothing is read
// from the owner before the first look-up.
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

// Builds the index in three passes: collect the blocks of each entry, sort them by start address,
// then derive pcReach and bAlone, which are only meaningful in sorted order. It must run once
// only, since it appends to m_entries and m_blocks without clearing them.
void IniParamWriter::readBlocks() const
{
    // Set before the owner is checked, so a writer without an owner keeps an empty index and its
    // look-ups go straight to the error message.
    m_bBlocksRead = true;
    if (m_pvOwner == nullptr)
        return;
    size_t nEntries = 0;
    for (const tTovixAlgCoreParamTable* psTable : m_tables)
        nEntries += psTable != nullptr && psTable->iNumParams > 0 ? static_cast<size_t>(psTable->iNumParams) : 0u;
    // One slot per entry is exact for m_entries but only a first guess for m_blocks, as a matrix
    // brings a block per row.
    m_entries.reserve(nEntries);
    m_blocks.reserve(nEntries);
    for (const tTovixAlgCoreParamTable* psTable : m_tables)
    {
        if (psTable == nullptr)
            continue;
        for (int k = 0; k < psTable->iNumParams; ++k)
        {
            const tTovixAlgCoreParam* p = &psTable->psParams[k];
            const int iEntry = static_cast<int>(m_entries.size());
            // Entries are stored even if they yield no block, which keeps the list complete for
            // the search in entry() that asks every entry.
            m_entries.push_back(p);
            const int iBlocks = TovixAlgCoreParamEntryBlocks(p, m_pvOwner);
            if (iBlocks < 0)
            {
                // Elements reached one by one: each a block of its own, in
                // the order the entry is asked in (the first of two
                // elements at one address wins).
                const int iRows = TovixAlgCoreParamRows(p, m_pvOwner);
                for (int r = 0; r < iRows; ++r)
                {
                    const int iCols = TovixAlgCoreParamColumns(p, m_pvOwner, r);
                    for (int c = 0; c < iCols; ++c)
                    {
                        const char* pc = static_cast<const char*>(TovixAlgCoreParamElementConst(p, m_pvOwner, r, c));
                        // One byte is enough because only the element's start address counts as a
                        // hit. The stride of 1 keeps the modulus in inBlock() valid, and iOrder
                        // records the position before sorting.
                        if (pc != nullptr)
                            m_blocks.push_back(Block{pc, pc + 1, iEntry, nullptr, 1, kElement, r, c,
                                                     static_cast<int>(m_blocks.size()), false});
                    }
                }
                continue;
            }
            // A matrix or column entry has one block per row (a column
            // entry's holds its one element of the row).
            BlockKind eKind = kAsk;
            // The shape decides how an address is turned back into indices. A shape not listed
            // here stays kAsk, and the entry itself works them out.
            if (p->iShape == TOVIX_PARAM_SCALAR || p->iShape == TOVIX_PARAM_ARRAY)
                eKind = kStrided;
            else if (p->iShape == TOVIX_PARAM_MATRIX)
                eKind = kRow;
            else if (p->iShape == TOVIX_PARAM_COLUMN)
                eKind = kElement;
            for (int b = 0; b < iBlocks; ++b)
            {
                Block block{nullptr, nullptr, iEntry, nullptr, 1, eKind, b, 0, static_cast<int>(m_blocks.size()),
                            false};
                TovixAlgCoreParamEntryBlock(p, m_pvOwner, b, &block.pcLow, &block.pcHigh, &block.iStride);
                // Blocks without extent can hold no address and are dropped.
                if (block.pcLow != block.pcHigh)
                    m_blocks.push_back(block);
            }
        }
    }
    // Blocks at one address keep their table and element order.
    std::less<const char*> below;
    // std::less is used because comparing pointers into different arrays with "<" has no specified
    // result, while std::less guarantees a total order.
    std::sort(m_blocks.begin(), m_blocks.end(), [&](const Block& a, const Block& b) {
        return below(a.pcLow, b.pcLow) || (a.pcLow == b.pcLow && a.iOrder < b.iOrder);
    });
    // pcReach is the running maximum of the block ends. For blocks 0-100, 10-20 and 30-40 it is
    // 100 in all three, which tells a backward search from address 50 that an earlier block may
    // still contain it.
    const char* pcReach = nullptr;
    for (Block& block : m_blocks)
    {
        if (pcReach == nullptr || below(pcReach, block.pcHigh))
            pcReach = block.pcHigh;
        block.pcReach = pcReach;
    }
    // The check backwards needs the reach and not just the neighbour's end: with blocks 0-100,
    // 10-20 and 30-40 the last one clears its neighbour but still lies inside the first. Forwards
    // the next block is enough, as later ones start no lower.
    for (size_t b = 0; b < m_blocks.size(); ++b)
        m_blocks[b].bAlone = (b == 0 || !below(m_blocks[b].pcLow, m_blocks[b - 1].pcReach)) &&
                             (b + 1 == m_blocks.size() || !below(m_blocks[b + 1].pcLow, m_blocks[b].pcHigh));
}

// Expects an address from pcLow up to but not including pcHigh; the callers check this. piRow and
// piCol may be null.
const tTovixAlgCoreParam* IniParamWriter::inBlock(const Block& block, const char* pcElement, int* piRow,
                                                  int* piCol) const
{
    const tTovixAlgCoreParam* p = m_entries[block.iEntry];
    if (block.eKind == kAsk)
        return TovixAlgCoreParamEntryFindElement(p, m_pvOwner, pcElement, piRow, piCol) != 0 ? p : nullptr;
    // A scalar's one element, an array's or a matrix row's elements a
    // stride apart, or the block's one element.
    const std::ptrdiff_t iOffset = pcElement - block.pcLow;
    // With a stride of 12, offset 24 is element 2, while offset 26 points into the middle of an
    // element and is refused.
    if (iOffset % block.iStride != 0 || (block.eKind == kElement && iOffset != 0))
        return nullptr;
    const int iIndex = static_cast<int>(iOffset / block.iStride);
    // The computed index is the row for a scalar or an array and the column for a matrix row. The
    // other index comes from the block.
    if (piRow != nullptr)
        *piRow = block.eKind == kStrided ? iIndex : block.iRow;
    if (piCol != nullptr)
        *piCol = block.eKind == kRow ? iIndex : block.iCol;
    return p;
}

const tTovixAlgCoreParam* IniParamWriter::entry(const void* pvElement, int* piRow, int* piCol) const
{
    // The first entry in table order that holds the element, as
    // TovixAlgCoreParamFindElement finds it table by table.
    const char* pcElement = static_cast<const char*>(pvElement);
    // The counter is the last condition, so it only advances for look-ups that could use the
    // tables. With a limit of 4, the fifth builds the index. A miss in this branch goes directly
    // to the message without trying the index.
    if (pcElement != nullptr && m_pvOwner != nullptr && !m_bBlocksRead && m_iLookups++ < kLookupsBeforeIndex)
    {
        // The first look-ups ask the tables: building the index costs about
        // as much as asking the tables a few times, and many writers write
        // a few lines only (one per seat, one per canceller block).
        for (const tTovixAlgCoreParamTable* psTable : m_tables)
            if (const tTovixAlgCoreParam* p = TovixAlgCoreParamFindElement(psTable, m_pvOwner, pvElement, piRow, piCol))
                return p;
    }
    else if (pcElement != nullptr)
    {
        if (!m_bBlocksRead)
            readBlocks();
        std::less<const char*> below;
        // Writers mostly write in address order: the block of the last
        // look-up or the next one, where no other block shares its bytes.
        for (int h = m_iHint; h >= 0 && h <= m_iHint + 1 && h < static_cast<int>(m_blocks.size()); ++h)
        {
            const Block& block = m_blocks[h];
            // bAlone is essential: in a shared range another entry earlier in table order might be
            // the right answer, and only the full search below settles that.
            if (block.bAlone && !below(pcElement, block.pcLow) && below(pcElement, block.pcHigh))
            {
                if (const tTovixAlgCoreParam* p = inBlock(block, pcElement, piRow, piCol))
                {
                    m_iHint = h;
                    return p;
                }
                break;
            }
        }
        // Candidates: (order, block), asked in TovixAlgCoreParamFindElement's order.
        std::pair<int, int> candidates[16];
        int nCandidates = 0;
        bool bMore = false;
        // Finds the first block that starts above the address, so each block that could contain it
        // lies before this point.
        auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), pcElement,
                                   [&](const char* pc, const Block& b) { return below(pc, b.pcLow); });
        // Blocks starting at or below the address, back to the first that
        // cannot reach it.
        while (it != m_blocks.begin())
        {
            --it;
            // No block from here back to the start extends beyond the address, so the search can
            // stop. With blocks 0-10 and 10-20, address 15 accepts the second and stops at the
            // first.
            if (!below(pcElement, it->pcReach))
                break;
            if (!below(pcElement, it->pcHigh))
                continue;
            // The array has a fixed size to avoid an allocation per look-up. Once it overflows,
            // the list may lack the block that comes first in table order, so it is not used at
            // all.
            if (nCandidates < 16)
                candidates[nCandidates++] = {it->iOrder, static_cast<int>(it - m_blocks.begin())};
            else
                bMore = true;
        }
        if (!bMore)
        {
            // Pairs compare by their first member, so this restores table order. Where two entries
            // hold the same address, the earlier one wins, as it does when the tables are asked
            // directly.
            std::sort(candidates, candidates + nCandidates);
            for (int c = 0; c < nCandidates; ++c)
                if (const tTovixAlgCoreParam* p = inBlock(m_blocks[candidates[c].second], pcElement, piRow, piCol))
                {
                    m_iHint = candidates[c].second;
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
    // Reached by each failed look-up, including one with a null address. Only the first table is
    // named, even if the writer has several.
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "INI: no parameter table of %s holds the value written at %p.",
                         m_tables.empty() || m_tables.front() == nullptr ? "(none)" : m_tables.front()->pcName,
                         pvElement);
    return nullptr;
}

const char* IniParamWriter::prefixUtf8() const
{
    // A separate flag marks the conversion as done, because an empty prefix also gives an empty
    // array. The array is not changed again, so the returned pointer stays valid as long as the
    // writer.
    if (!m_bPrefixUtf8)
    {
        m_prefixUtf8 = m_prefix.toUtf8();
        m_bPrefixUtf8 = true;
    }
    return m_prefixUtf8.constData();
}

QString IniParamWriter::key(const void* pvElement) const
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol);
    QString text;
    if (p != nullptr)
    {
        text.reserve(m_prefix.size() + 64);
        if (!appendKey(text, p, iRow, iCol))
            return QString();
    }
    return text;
}

bool IniParamWriter::appendKey(QString& text, const tTovixAlgCoreParam* p, int iRow, int iCol) const
{
    // Same choice of pattern as in iniParamWrittenKeyText, but with the writer's spelling and its
    // cached UTF-8 prefix.
    const char* pcPattern = TovixAlgCoreParamWrittenPattern(p, m_pcSpelling);
    return appendWrittenKey(
        text, p, pcPattern != nullptr ? pcPattern : p->pcKey, m_prefix, [this]() { return prefixUtf8(); }, iRow, iCol,
        m_pvOwner);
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
    // The same limit as in iniParamFixedText: other storages ignore width and decimals.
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
    return lineText(p, iRow, iCol, indent, nullptr, column);
}

QString IniParamWriter::lineWithValue(const QString& indent, const void* pvElement, const QString& valueText,
                                      int column) const
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol);
    if (p == nullptr)
        return QString();
    return lineText(p, iRow, iCol, indent, &valueText, column);
}

QString IniParamWriter::paddedLine(const QString& indent, const void* pvElement, int blanks,
                                   const QString* pValueText) const
{
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol);
    if (p == nullptr)
        return QString();
    // Negative counts become 0, because appendLineText reads a negative iBlanks as "use the
    // column". The -1 for the column has no effect on the padding here.
    return lineText(p, iRow, iCol, indent, pValueText, -1, blanks < 0 ? 0 : blanks);
}

void IniParamWriter::appendElementLine(QString& text, const QString& indent, const void* pvElement,
                                       const QString* pValueText, int column) const
{
    int iRow = 0, iCol = 0;
    // The text stays as it was both for an unknown address, which is reported, and for an element
    // without a key, which is skipped silently.
    if (const tTovixAlgCoreParam* p = entry(pvElement, &iRow, &iCol))
        appendLineText(text, p, iRow, iCol, indent, pValueText, column);
}

void IniParamWriter::appendLine(QString& text, const QString& indent, const void* pvElement, int column) const
{
    appendElementLine(text, indent, pvElement, nullptr, column);
}

void IniParamWriter::appendLineWithValue(QString& text, const QString& indent, const void* pvElement,
                                         const QString& valueText, int column) const
{
    // Passing the address keeps an empty value text apart from none at all: an empty one is
    // written as it is, and only a null pointer brings in the entry's own value.
    appendElementLine(text, indent, pvElement, &valueText, column);
}

QString IniParamWriter::lineText(const tTovixAlgCoreParam* p, int iRow, int iCol, const QString& indent,
                                 const QString* pValueText, int column, int iBlanks) const
{
    const int iColumn = column >= 0 ? column : p->iWriteColumn;
    // The line in one text (the writers write thousands).
    QString text;
    // An estimate to avoid reallocations, with 64 for the key and 24 for a value not yet known.
    // Longer parts just make the text grow.
    text.reserve(indent.size() + m_prefix.size() + 64 + (iColumn > 0 ? iColumn : 0) + (iBlanks > 0 ? iBlanks : 0) +
                 (pValueText != nullptr ? pValueText->size() : 24) +
                 (p->pcComment != nullptr ? static_cast<int>(std::strlen(p->pcComment)) : 0));
    appendLineText(text, p, iRow, iCol, indent, pValueText, column, iBlanks);
    return text;
}

bool IniParamWriter::appendLineText(QString& text, const tTovixAlgCoreParam* p, int iRow, int iCol,
                                    const QString& indent, const QString* pValueText, int column, int iBlanks) const
{
    const int iColumn = column >= 0 ? column : p->iWriteColumn;
    // Indent and key, padded as iniKeyPadding pads them, the value, the
    // comment, CR LF.
    const int iStart = text.size();
    // The text may already hold other lines, so columns are counted from iStart and not from the
    // beginning of the text.
    text += indent;
    if (!appendKey(text, p, iRow, iCol))
    {
        // Takes the indent back out, so that an element without a key leaves no trace.
        text.truncate(iStart);
        return false;
    }
    // The 2 stands for "= ". With column 24, an indent of 3 and a key of 10 characters, 9 blanks
    // follow and the value starts after exactly 24 characters.
    const int iPadding = iBlanks >= 0 ? iBlanks : iColumn - (text.size() - iStart) - 2;
    // If the key leaves no room for padding, " = " is written and the value moves right, so key
    // and "=" are always separated. For the same reason 0 and 1 blanks give the same line.
    if ((iBlanks >= 0 || iColumn > 0) && iPadding > 0)
    {
        text.resize(text.size() + iPadding, QLatin1Char(' '));
        text += QLatin1String("= ");
    }
    else
        text += QLatin1String(" = ");
    if (pValueText != nullptr)
        text += *pValueText;
    else
        appendStoredText(text, p, m_pvOwner, iRow, iCol, m_fSampleRate, m_iFrameshift);
    // The comment follows the value directly, so any blank between them has to be part of the
    // table's text.
    if (p->pcComment != nullptr)
        appendUtf8(text, p->pcComment);
    text += QLatin1String("\r\n");
    return true;
}
