/*
 * Mixes a frame of input channels into output channels through a matrix of gains and on/off
 * switches, with a further switch for each channel group on both sides. The constructor works out
 * which group each channel belongs to, sets a one-to-one default mapping and reads io.ini over it.
 * From then on mapFrame does the mixing, while the cell and group accessors read and change the
 * same vectors through the shared-field load and store calls. Two parameter tables tie each vector
 * element to its ini key, and generateIniText uses the same tables to write the settings back.
 * Rows are outputs and columns are inputs throughout.
 */
#include "io/io_signal_mapper.h"
#include "ini/ini_line_break.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

#include <cmath>
#include <cstring>

namespace
{


// Holds the loaded io.ini for one scope and frees it at the end. Copying is deleted because two
// holders would free the same list twice.
struct MapperIni
{
    MapperIni() : psList(TovixAlgCoreConfigLoad("io.ini")) {}
    ~MapperIni() { TovixAlgCoreConfigFree(psList); }
    MapperIni(const MapperIni&) = delete;
    MapperIni& operator=(const MapperIni&) = delete;
    tTovixAlgCoreConfig* psList;
};

// The group keys as the mapper's keys spell them.
std::vector<QByteArray> keyTexts(const QStringList& keys, size_t iNumGroups)
{
    // The result has one entry per group even when the key list is shorter, since value() gives an
    // empty string past the end. The key functions can therefore index it with any valid group
    // number. The texts are kept as members because those functions hand out constData() pointers,
    // which a temporary would leave dangling.
    std::vector<QByteArray> texts;
    for (size_t g = 0; g < iNumGroups; g++)
        texts.push_back(keys.value(static_cast<int>(g)).toLatin1());
    return texts;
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

// The order of the steps matters: the channel-to-group tables and key texts must exist before the
// parameter tables are read, because the key functions look them up. The memory management must
// exist before the scratch buffer is allocated from it.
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
    // The matrix is stored flat, row after row: with 4 inputs, row 2 and column 1 is element 2 * 4
    // + 1 = 9. Negative channel counts were clamped to 0 above, so the casts cannot turn them into
    // huge sizes. Gains start at factor 1 and cells start off.
    const size_t cells = static_cast<size_t>(iNumChannelsIn) * static_cast<size_t>(iNumChannelsOut);
    ppfGain.assign(cells, 1.0f);
    ppbActive.assign(cells, 0);
    m_groupKeyTextIn = keyTexts(pqGroupKeysIn, piChannelsPerGroupIn.size());
    m_groupKeyTextOut = keyTexts(pqGroupKeysOut, piChannelsPerGroupOut.size());
    // Aliases follow the group counts, not iNumChannelsIn: one entry per channel of each group,
    // group after group. A count of 0 or less adds none, which is the order groupOfItem and
    // aliasIndex rely on.
    for (const int n : piChannelsPerGroupIn)
        for (int k = 0; k < n; k++)
            pqAliasIn.append(QString());
    for (const int n : piChannelsPerGroupOut)
        for (int k = 0; k < n; k++)
            pqAliasOut.append(QString());

    // Only one side gets show flags: the inputs of an input mapper, otherwise the outputs. The
    // other vector stays empty, which setDefaultMapping takes as "nothing hidden" and the show
    // table as "no keys".
    if (isInputMapper())
        pbShowIn.assign(static_cast<size_t>(iNumChannelsIn), 1);
    else
        pbShowOut.assign(static_cast<size_t>(iNumChannelsOut), 1);

    // The group of each channel is looked up once here, so that mapFrame and the key functions
    // need no search. A channel that the group counts do not cover gets -1.
    m_rowGroup.resize(static_cast<size_t>(iNumChannelsOut));
    m_columnGroup.resize(static_cast<size_t>(iNumChannelsIn));
    // A group switch starts on only if at least one existing channel falls into the group; a group
    // with a count of 0 stays off.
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
    {
        // The show flags are read first because the default mapping skips hidden channels. The
        // main table is read last, so that cell switches from io.ini land on top of the default
        // diagonal; the other way round the defaults would overwrite them. The list is freed when
        // this block ends.
        MapperIni ini;
        const QByteArray prefix = qDirection.toLatin1();
        TovixAlgCoreParamTableRead(showParamTable(), this, prefix.constData(), ini.psList, 1, 1.0f);
        setDefaultMapping();
        TovixAlgCoreParamTableRead(paramTable(), this, prefix.constData(), ini.psList, 1, 1.0f);
    }

    // A frame shift below 1 skips the allocation and is reported the same way as a failed one. The
    // mapper stays usable for its settings, but with a null pfBuf mapFrame puts out silence.
    if (iFrameshift < 1 || TovixAlgCoreMemmanAlloc1D(&pfBuf, iFrameshift, sizeof(T_FLOAT), "pfBuf", psMemManagement) != 0)
    {
        pfBuf = nullptr;
        TovixAlgCoreMessage("Signal mapper: Error initializing aux buffer.", TOVIX_MESSAGE_ERROR);
    }
}

IOSignalMapper::~IOSignalMapper()
{
    // The buffer goes back first, because it was allocated from this object's memory management.
    // It is freed with the same length it was allocated with, so iFrameshift must not change
    // during the mapper's life.
    if (pfBuf != nullptr)
        TovixAlgCoreMemmanFree1D(&pfBuf, iFrameshift, sizeof(T_FLOAT), psMemManagement);
    // The profiler is released through the memory management and so has to go before it. The
    // second branch covers a construction in which only the memory management came up.
    if (psMemManagement != nullptr && psProfiler != nullptr)
    {
        TovixAlgCoreProfilerDeinit(psProfiler, psMemManagement);
        TovixAlgCoreMemmanDeinit(psMemManagement);
    }
    else if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
}

// The comparison is exact and case-sensitive; any other direction text makes this an output
// mapper. The same text is also the key prefix in io.ini.
bool IOSignalMapper::isInputMapper() const
{
    return qDirection == QLatin1String("Input");
}

void IOSignalMapper::initMemManagement(tTovixAlgCoreMemManagement* psMemParent,
                                       tTovixAlgCoreProfiler* psProfilerParent)
{
    const QByteArray name = (QStringLiteral("Signalmapper ") + qDirection).toLatin1();
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, name.constData(), name.constData());
    // The profiler is created from this memory management, so there is no point in going on
    // without it.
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

// Walks the running sum of the counts until it passes the channel. With counts {2, 0, 3}, channel
// 2 is not below 2 after groups 0 and 1, but is below 5 after group 2, so the result is 2. Channel
// 5 lies past the last group and gives -1.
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

// Sums the counts of the groups before iGroup: with {2, 0, 3}, group 2 starts at channel 2. A
// group number past the end gives the total, and one of 0 or less gives 0.
int IOSignalMapper::firstChannelOfGroup(int iGroup, const std::vector<int>& counts)
{
    int iSum = 0;
    for (int g = 0; g < iGroup && g < static_cast<int>(counts.size()); g++)
        iSum += counts[static_cast<size_t>(g)];
    return iSum;
}

// Connects the n-th visible input to the n-th visible output. If input 0 is hidden, column 1 has
// one hidden column before it and counts as 1 - 1 = 0, so it feeds row 0. Surplus channels on the
// longer side stay unconnected.
void IOSignalMapper::setDefaultMapping()
{
    int iHiddenRows = 0;
    for (int r = 0; r < iNumChannelsOut; r++)
    {
        if (!pbShowOut.empty() && !pbShowOut[static_cast<size_t>(r)])
        {
            // Cells of a hidden row or column are skipped, not cleared. They are off after
            // construction only because ppbActive was filled with 0 beforehand.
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

// Each output row is cleared and then gets the sum of its active cells, each input being scaled
// into pfBuf and added from there. Input and output buffers must not overlap, since clearing a row
// would wipe an input still to be read. All calls share the one pfBuf, so two calls on the same
// mapper must not run at once.
void IOSignalMapper::mapFrame(int iFrameLength, const T_FLOAT* const* ppfIn, T_FLOAT* const* ppfOut)
{
    if (iFrameLength <= 0)
        return;
    // pfBuf holds iFrameshift samples, so a longer frame is not mixed either and also gives
    // silence.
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
        // Clearing comes before the switch is tested, so an output group that is switched off
        // delivers silence instead of what the buffer held before.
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
            // A cell sounds only when its own switch and both group switches are on. The group
            // switches leave the cell switches alone, so turning a group back on restores its
            // earlier routing.
            if (!TovixAlgCoreFieldLoad(&ppbActive[rowStart + static_cast<size_t>(c)]) ||
                !TovixAlgCoreFieldLoad(&pbGeneralActiveIn[static_cast<size_t>(gc)]))
                continue;
            // The gain is a linear factor, loaded once per cell and used for the whole frame.
            // There is no limiting of the sum: two inputs at 0.8 with gain 1 add up to 1.6.
            const T_FLOAT fGain = TovixAlgCoreFieldLoad(&ppfGain[rowStart + static_cast<size_t>(c)]);
            TovixPalMult1DFloatWithScalarToDest(ppfIn[c], pfBuf, fGain, iFrameLength);
            TovixPalAdd1DFloatTo1DFloat(pfBuf, pfOut, iFrameLength);
        }
    }
    TovixAlgCoreProfilerStop(psProfiler);
}

// The writer is given the address of each element to find its key, so the loops below must run
// over references; the address of a copy would belong to no table entry.
QString IOSignalMapper::generateIniText() const
{
    const IniParamWriter w({showParamTable(), paramTable()}, this, qDirection);
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% Signalmapper ") + qDirection + kCrLf;
    t += QStringLiteral("% <> bActive = true/false ") + kCrLf;
    t += QStringLiteral("% <> fGain = <value>      %in dB ") + kCrLf;
    t += rule + kCrLf;
    // Groups without channels have no switch (their entries give no key).
    for (const T_BOOL& b : pbGeneralActiveOut)
        t += w.line(&b);
    for (const T_BOOL& b : pbGeneralActiveIn)
        t += w.line(&b);
    t += kCrLf;
    for (size_t i = 0; i < ppbActive.size(); i++)
    {
        // The switch and the gain of a cell share one key function, so an empty line for the
        // switch means that the gain has no key either.
        const QString active = w.line(&ppbActive[i]);
        if (active.isEmpty())
            continue;  // a channel outside the groups
        t += active + w.line(&ppfGain[i]) + kCrLf;
    }
    // The alias text is passed in explicitly instead of being formatted from the table, because it
    // may need quotes to survive being read back.
    for (const QString& alias : pqAliasIn)
        t += w.lineWithValue(QString(), &alias, aliasText(alias));
    t += kCrLf;
    for (const QString& alias : pqAliasOut)
        t += w.lineWithValue(QString(), &alias, aliasText(alias));
    t += kCrLf;
    for (const T_BOOL& b : pbShowIn)
        t += w.line(&b);
    for (const T_BOOL& b : pbShowOut)
        t += w.line(&b);
    t += kCrLf;
    return t;
}

// ------------------------------------------------------------------ keys

int IOSignalMapper::aliasIndex(int iGroup, int iIndex, const std::vector<int>& counts)
{
    // Turns a group and an index in it into a position in the alias list, the reverse of
    // groupOfItem. With counts {2, 0, 3}, group 2 and index 1 give 1 + 2 + 0 = 3. Invalid input
    // gives -1, for which QStringList::value() returns an empty string.
    if (iGroup < 0 || iGroup >= static_cast<int>(counts.size()) || iIndex < 0 ||
        iIndex >= counts[static_cast<size_t>(iGroup)])
        return -1;
    int i = iIndex;
    for (int g = 0; g < iGroup; g++)
        i += counts[static_cast<size_t>(g)] > 0 ? counts[static_cast<size_t>(g)] : 0;
    return i;
}

namespace
{

// Group and index in the group of item i of a list kept group after group.
bool groupOfItem(int i, const std::vector<int>& counts, int* piGroup, int* piIndex)
{
    // Subtracts the group sizes until the rest fits. With counts {2, 0, 3}, item 3 leaves 1 after
    // group 0, skips the empty group 1 and ends as group 2, index 1. If the item lies past the
    // last group, the result is false and both outputs keep their values.
    for (size_t g = 0; g < counts.size(); g++)
    {
        if (counts[g] <= 0)
            continue;
        if (i < counts[g])
        {
            *piGroup = static_cast<int>(g);
            *piIndex = i;
            return true;
        }
        i -= counts[g];
    }
    return false;
}

}  // namespace

// Fills in the name and number for the key of one element of a one-sided vector. It returns 0 on
// success and -1 when the element has no key. The name points into the mapper's own key texts and
// is valid only as long as they are.
int IOSignalMapper::sideKeyParts(const void* pvMapper, bool bIn, SideItem eItem, int i, const char** ppcNames,
                                 int* piIndices)
{
    const IOSignalMapper* ps = static_cast<const IOSignalMapper*>(pvMapper);
    const std::vector<int>& counts = bIn ? ps->piChannelsPerGroupIn : ps->piChannelsPerGroupOut;
    const std::vector<int>& groupOfChannel = bIn ? ps->m_columnGroup : ps->m_rowGroup;
    int g = -1;
    switch (eItem)
    {
    case kGroupItem:  // groups without channels have no switch
        g = i < static_cast<int>(counts.size()) && counts[static_cast<size_t>(i)] > 0 ? i : -1;
        break;
    case kChannelItem:
        g = i < static_cast<int>(groupOfChannel.size()) ? groupOfChannel[static_cast<size_t>(i)] : -1;
        // Show keys carry the channel number over the whole side, while alias keys carry the
        // number within the group. With counts {2, 3}, channel 3 is number 3 of group 1 in a show
        // key but number 1 in an alias key.
        piIndices[0] = i;
        break;
    case kAliasItem:
        if (!groupOfItem(i, counts, &g, &piIndices[0]))
            g = -1;
        break;
    }
    if (g < 0)
        return -1;
    ppcNames[0] = (bIn ? ps->m_groupKeyTextIn : ps->m_groupKeyTextOut)[static_cast<size_t>(g)].constData();
    return 0;
}

// Side and item kind are written into the lambda's body, so it needs no capture. Being expanded
// inside member functions, it can name sideKeyParts and the item kinds without the class name. The
// group number among the lambda's arguments is replaced by a lookup in the mapper.
#define TOVIX_MAPPER_SIDE_KEY(bIn, eItem)                                                       \
    [](const void* pv, int i, int, const char** ppcNames, int* piIndices) -> int {              \
        return sideKeyParts(pv, bIn, eItem, i, ppcNames, piIndices);                            \
    }

// Kept apart from paramTable() because the constructor has to read the show flags before it sets
// the default mapping. The vector for the other side is empty and so contributes no items.
const tTovixAlgCoreParamTable* IOSignalMapper::showParamTable()
{
    typedef IOSignalMapper T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_ITEMS(T, pbShowIn, "bShowIn%s%d", ps->pbShowIn.size())
            .written("%p bShowIn %s %d%{30}")
            .keyParts(TOVIX_MAPPER_SIDE_KEY(true, kChannelItem)),
        TOVIX_PARAM_ITEMS(T, pbShowOut, "bShowOut%s%d", ps->pbShowOut.size())
            .written("%p bShowOut %s %d%{30}")
            .keyParts(TOVIX_MAPPER_SIDE_KEY(false, kChannelItem)),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Signal mapper channels", kParams);
    return &kTable;
}

const tTovixAlgCoreParamTable* IOSignalMapper::paramTable()
{
    typedef IOSignalMapper T;
    // A cell (row * inputs + column): its column's group and index in the
    // group, then its row's.
    static const auto cellKey = [](const void* pv, int i, int, const char** ppcNames, int* piIndices) -> int {
        const T* ps = static_cast<const T*>(pv);
        // Guards the division and remainder below, which are undefined for a divisor of 0.
        if (ps->iNumChannelsIn <= 0)
            return -1;
        // Undoes row * inputs + column. With input groups {2, 3} and one output group {2}, cell 8
        // is row 8 / 5 = 1 and column 8 % 5 = 3. The column is index 3 - 2 = 1 of input group 1,
        // and the row is index 1 of output group 0.
        const int r = i / ps->iNumChannelsIn;
        const int c = i % ps->iNumChannelsIn;
        const int gr = ps->m_rowGroup[static_cast<size_t>(r)];
        const int gc = ps->m_columnGroup[static_cast<size_t>(c)];
        if (gr < 0 || gc < 0)
            return -1;
        // The input side comes first in the key although the row comes first in the storage; names
        // and indices must keep the order of the %s%d pairs in the key formats below.
        ppcNames[0] = ps->m_groupKeyTextIn[static_cast<size_t>(gc)].constData();
        ppcNames[1] = ps->m_groupKeyTextOut[static_cast<size_t>(gr)].constData();
        piIndices[0] = c - firstChannelOfGroup(gc, ps->piChannelsPerGroupIn);
        piIndices[1] = r - firstChannelOfGroup(gr, ps->piChannelsPerGroupOut);
        return 0;
    };
    // Input and output aliases use the same key pattern, unlike the show flags and group switches,
    // so only the group key tells the two sides apart. Gains appear in dB in the text but are
    // linear in ppfGain, so the initial factor of 1 corresponds to 0 dB.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_ITEMS(T, pbGeneralActiveOut, "bGeneralActiveOut%s", ps->pbGeneralActiveOut.size())
            .written("%p bGeneralActiveOut %s%{35}")
            .keyParts(TOVIX_MAPPER_SIDE_KEY(false, kGroupItem)),
        TOVIX_PARAM_ITEMS(T, pbGeneralActiveIn, "bGeneralActiveIn%s", ps->pbGeneralActiveIn.size())
            .written("%p bGeneralActiveIn  %s%{35}")
            .keyParts(TOVIX_MAPPER_SIDE_KEY(true, kGroupItem)),
        TOVIX_PARAM_ITEMS(T, ppbActive, "bActive%s%d%s%d", ps->ppbActive.size())
            .written("%p bActive    %s %d%{32}%s %d%{44}")
            .keyParts(cellKey),
        TOVIX_PARAM_ITEMS(T, ppfGain, "fGain%s%d%s%d", ps->ppfGain.size())
            .dbWithoutUnit()
            .unit("dB")
            .written("%p fGain      %s %d%{32}%s %d%{44}")
            .keyParts(cellKey),
        TOVIX_PARAM_ITEMS_CUSTOM(T, pqAliasIn, "qAlias%s%d", ps->pqAliasIn.size(), iniParseQString, iniFormatQString)
            .written("%p qAlias  %s %d%{30}")
            .keyParts(TOVIX_MAPPER_SIDE_KEY(true, kAliasItem)),
        TOVIX_PARAM_ITEMS_CUSTOM(T, pqAliasOut, "qAlias%s%d", ps->pqAliasOut.size(), iniParseQString,
                                 iniFormatQString)
            .written("%p qAlias  %s %d%{30}")
            .keyParts(TOVIX_MAPPER_SIDE_KEY(false, kAliasItem)),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Signal mapper", kParams);
    return &kTable;
}
#undef TOVIX_MAPPER_SIDE_KEY

// ------------------------------------------------------------------ page

namespace
{
bool inRange(int i, int n)
{
    return i >= 0 && i < n;
}
} // namespace

// Row and column are checked separately before the flat index is formed. A column that is too
// large could otherwise land in the next row: with 4 inputs, row 0 and column 4 would be the cell
// of row 1 and column 0.
bool IOSignalMapper::cellActive(int iRow, int iColumn) const
{
    if (!inRange(iRow, iNumChannelsOut) || !inRange(iColumn, iNumChannelsIn))
        return false;
    return TovixAlgCoreFieldLoad(&ppbActive[static_cast<size_t>(iRow) * static_cast<size_t>(iNumChannelsIn) +
                                            static_cast<size_t>(iColumn)]) != 0;
}

// Positions outside the matrix are ignored without a message, as in the other setters here.
void IOSignalMapper::setCellActive(int iRow, int iColumn, bool bActive)
{
    if (inRange(iRow, iNumChannelsOut) && inRange(iColumn, iNumChannelsIn))
        TovixAlgCoreFieldStore(&ppbActive[static_cast<size_t>(iRow) * static_cast<size_t>(iNumChannelsIn) +
                                          static_cast<size_t>(iColumn)],
                               bActive ? 1 : 0);
}

// Returns the linear factor, not dB, and 0 for a position outside the matrix. A 0 can also be a
// cell's real gain.
float IOSignalMapper::cellGain(int iRow, int iColumn) const
{
    if (!inRange(iRow, iNumChannelsOut) || !inRange(iColumn, iNumChannelsIn))
        return 0.0f;
    return TovixAlgCoreFieldLoad(&ppfGain[static_cast<size_t>(iRow) * static_cast<size_t>(iNumChannelsIn) +
                                          static_cast<size_t>(iColumn)]);
}

// Takes a linear factor. NaN, infinite and negative values are dropped and the old gain stays, so
// none of them can reach the mix from here; 0 is allowed and mutes the cell.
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

// Changes only the group's switch; the cells of the group keep their own state and gain.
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

// Gives direct access to the switch that mapFrame tests. The pointer leads into the vector's
// storage, so it holds only while the mapper lives and the vector is not resized. A group number
// out of range gives null.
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

// The check is against the size of the vector, not the channel count. An output mapper has no
// input show flags, so the answer is false for each of its columns, although setDefaultMapping
// treats them as visible.
bool IOSignalMapper::showIn(int iColumn) const
{
    return inRange(iColumn, static_cast<int>(pbShowIn.size())) && pbShowIn[static_cast<size_t>(iColumn)] != 0;
}

bool IOSignalMapper::showOut(int iRow) const
{
    return inRange(iRow, static_cast<int>(pbShowOut.size())) && pbShowOut[static_cast<size_t>(iRow)] != 0;
}

// The alias list is ordered by group, so the column is first turned into a group and an index in
// it, then into a list position. A column out of range or without a group gives an empty string.
QString IOSignalMapper::aliasIn(int iColumn) const
{
    const int g = inRange(iColumn, iNumChannelsIn) ? m_columnGroup[static_cast<size_t>(iColumn)] : -1;
    return g < 0 ? QString()
                 : pqAliasIn.value(aliasIndex(g, iColumn - firstChannelOfGroup(g, piChannelsPerGroupIn),
                                              piChannelsPerGroupIn));
}

QString IOSignalMapper::aliasOut(int iRow) const
{
    const int g = inRange(iRow, iNumChannelsOut) ? m_rowGroup[static_cast<size_t>(iRow)] : -1;
    return g < 0 ? QString()
                 : pqAliasOut.value(aliasIndex(g, iRow - firstChannelOfGroup(g, piChannelsPerGroupOut),
                                               piChannelsPerGroupOut));
}
