/*
 * Presents one channel strip, a grid of effect cells with mixers behind each column and an
 * optional limiter at the end, in three ways: as ini text, as a tree of parameter objects with
 * plot signals, and as a tab widget with an overview page. All three walk the strip's effect type
 * table and its module pointer table in step and let the type code choose the cast of the untyped
 * module pointer, so the two tables must agree. The tab builds the module pages first, because the
 * overview links its buttons to them, and then inserts the overview in front. Pages and boxes work
 * on the strip itself, which must outlive the tab.
 */
#include "gui/common/channelstrip.h"
#include "ini/ini_active_line.h"
#include "ini/ini_line_break.h"

#include <QTabWidget>

#include "app/widgets/overview_page.h"
#include "core/common/biquad.h"
#include "core/common/channelstrip.h"
#include "core/common/chorus.h"
#include "core/common/compressor.h"
#include "core/common/deesser.h"
#include "core/common/equalizer_peak.h"
#include "core/common/fir_convolution.h"
#include "core/common/flange.h"
#include "core/common/freqmod.h"
#include "core/common/limiter.h"
#include "core/common/lpcwah.h"
#include "core/common/mixmatrix.h"
#include "core/common/nonlinearity.h"
#include "core/common/reverberation_fdn.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "gui/common/biquad.h"
#include "gui/common/chorus.h"
#include "gui/common/compressor.h"
#include "gui/common/compressor_params.h"
#include "gui/common/conv_fir.h"
#include "gui/common/deesser.h"
#include "gui/common/equalizer_peak.h"
#include "gui/common/flange.h"
#include "gui/common/freqmod.h"
#include "gui/common/limiter.h"
#include "gui/common/lpcwah.h"
#include "gui/common/mixmatrix.h"
#include "gui/common/nonlinearity.h"
#include "gui/common/reverberation_fdn.h"
#include "ini/conv_sections.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{


// Indexed by the effect type code, so the order must follow the TOVIX_CHSTRIP_ codes. Entry 0 is
// also the title of a cell whose code is out of range or whose module is null. The array size
// rejects surplus entries at compile time, but a forgotten one would leave a null pointer at the
// end.
const char* const kEffectNames[TOVIX_CHSTRIP_NUM_TYPES] = {
    "Disabled",         "Chorus",   "Flanger",  "Frequency modulation", "LPC wahwah", "Biquad filter",
    "FIR convolution",  "Peak filter equalizer", "Non-linearity",
    "FDN reverberation (feedback delay network reverberation)", "Compressor", "De-esser", "Limiter"};

// Picks the module's own ini writer by type code. The caller must pass a non-null pv that really
// has the type iCode stands for, since the casts cannot check it. The writers do not agree on the
// order of prefix Pc and indentation I3: FIR convolution, compressor and de-esser take the
// indentation first, the others the prefix. Both are QString, so the compiler accepts a swap
// without a word.
QString cellSection(int iCode, void* pv, const QString& Pc, const QString& I3)
{
    switch (iCode)
    {
    case TOVIX_CHSTRIP_CHORUS:
    {
        // The chorus writer wants a parameter object instead of the core structure, so a temporary
        // one is wrapped around the module just for this call.
        const TovixAlgstructCommonChorus object(static_cast<tTovixAlgCoreCommonChorus*>(pv));
        return writeChorusIniSection(&object, QString(), Pc, I3);
    }
    case TOVIX_CHSTRIP_FLANGER:
        return writeFlangeIniSection(static_cast<tTovixAlgCoreCommonFlange*>(pv), QString(), Pc, I3);
    case TOVIX_CHSTRIP_FREQMOD:
        return writeFreqmodIniSection(static_cast<tTovixAlgCoreCommonFreqmod*>(pv), QString(), Pc, I3);
    case TOVIX_CHSTRIP_LPCWAH:
        return writeLpcwahIniSection(static_cast<tTovixAlgCoreCommonLpcwah*>(pv), QString(), Pc, I3);
    case TOVIX_CHSTRIP_BIQUAD:
    {
        TovixAlgstructCommonBiquad object(static_cast<tTovixAlgCoreCommonBiquad*>(pv));
        return object.writeBiquadIniSection(QString(), Pc, I3, true, false);
    }
    case TOVIX_CHSTRIP_FIR_CONVOLUTION:
        return TovixAlgstructCommonFirConvolution(static_cast<tTovixAlgCoreCommonFirConvolution*>(pv))
            .writeFirConvolutionIniSection(I3, Pc);
    case TOVIX_CHSTRIP_PEAK_EQUALIZER:
        return TovixAlgstructCommonEqualizerPeak(static_cast<tTovixAlgCoreCommonEqualizerPeak*>(pv))
            .writeEqualizerPeakIniSection(QString(), QStringLiteral("Channel"), Pc, I3);
    case TOVIX_CHSTRIP_NONLINEARITY:
        return writeNonlinearityIniSection(static_cast<tTovixAlgCoreCommonNonlinearity*>(pv), QString(), Pc, I3);
    case TOVIX_CHSTRIP_FDN_REVERB:
        // The reverberator's cell reads these keys back (see the core).
        return writeReverberationFdnIniSection(static_cast<tTovixAlgCoreCommonReverberationFdn*>(pv), QString(), Pc,
                                               I3);
    case TOVIX_CHSTRIP_COMPRESSOR:
        return TovixAlgstructCommonCompressor(static_cast<tTovixAlgCoreCommonCompressor*>(pv))
            .writeCompressorIniSection(I3, Pc);
    case TOVIX_CHSTRIP_DEESSER:
        return TovixAlgstructCommonDeEsser(static_cast<tTovixAlgCoreCommonDeEsser*>(pv))
            .writeDeEsserIniSection(I3, Pc);
    case TOVIX_CHSTRIP_LIMITER:
        return TovixAlgstructCommonLimiter(static_cast<tTovixAlgCoreCommonLimiter*>(pv))
            .writeLimiterIniSection(Pc, I3);
    // A code without a writer yields no text, so the cell's section then consists of its header
    // alone.
    default:
        return QString();
    }
}

}  // namespace

// Returns the whole section as one string: switches and grid size first, then the effect type
// table, the mixers, the cells and at last the limiter. A null strip gives an empty string. Each
// level is indented three blanks deeper than the one it belongs to.
QString writeChannelstripIniSection(const tTovixAlgCoreCommonChannelstrip* ps, const QString& qActiveMode,
                                    const QString& qPrefix, const QString& qIndent)
{
    if (ps == nullptr)
        return QString();
    const QString& I = qIndent;
    const QString& P = qPrefix;
    // Built from the parameter table of the strip type, the strip and the key prefix. The calls
    // below name a parameter by the address of its field, so they must use fields of this same
    // strip.
    const IniParamWriter w(TovixAlgCoreCommonChannelstripGetType()->ppsTables[0], ps, P);
    const int R = ps->iNumberEffectRows, Cols = ps->iNumberEffectColumns;
    QString t = iniActiveModeLines(w, I, qActiveMode, &ps->bActive);
    t += I + QStringLiteral("% --- Enable limiter at the end of the effect chain") + kCrLf;
    t += w.line(I, &ps->bEnabledLimiter);
    t += kCrLf;
    t += I + QStringLiteral("% --- Number of effect rows (parallel paths) and columns (effects in series)") + kCrLf;
    t += iniPaddedLine(w, I, &ps->iNumberEffectRows, 4);
    t += w.line(I, &ps->iNumberEffectColumns);
    t += kCrLf;
    const QString I2 = I + QStringLiteral("   ");
    t += iniRuleLine(I2);
    t += I2 + QStringLiteral("% Effect type for each effect") + kCrLf;
    // Writes a legend of all type codes as ini comment lines, so a new type shows up here as soon
    // as it has its name in the table.
    for (int code = 0; code < TOVIX_CHSTRIP_NUM_TYPES; ++code)
    {
        // Two entries differ from the name table: code 0 reads "No effect" instead of "Disabled",
        // and the long FDN name loses its explanation in brackets.
        const char* pcLong = code == TOVIX_CHSTRIP_NONE ? "No effect"
                             : code == TOVIX_CHSTRIP_FDN_REVERB ? "FDN reverberation"
                                                                 : kEffectNames[code];
        // The first percent sign has no digit behind it, so arg() leaves it in place as the ini
        // comment sign. The field width 2 right-aligns the codes, so 9 and 10 line up in the
        // legend.
        t += I2 + QStringLiteral("%    %1 - %2").arg(code, 2).arg(QString::fromLatin1(pcLong)) + kCrLf;
    }
    t += iniRuleLine(I2);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < Cols; ++c)
            t += w.line(I2, &ps->ppeFxType[r][c]);
    t += kCrLf;
    t += iniSectionHeader(I2, QStringLiteral("Mixer modules (placed behind each column of effects)"));
    for (int c = 0; c < Cols; ++c)
    {
        t += I2 + QStringLiteral("% --- Mixer of column ") + QString::number(c) + kCrLf;
        // Each column has one mixer per channel, and all of them are written. With prefix "Strip",
        // column 1 and channel 0 the prefix becomes "Strip Mixer Col1 Channel0 ". It ends with a
        // blank, unlike the prefix of the effect cells below; changing either would change the
        // keys in the file.
        for (int k = 0; k < ps->iNumChannels; ++k)
            t += writeMixmatrixIniSection(ps->pppsMixingMatrices[c][k], QString(),
                                          QStringLiteral("%1 Mixer Col%2 Channel%3 ").arg(P).arg(c).arg(k), I2);
    }
    t += iniSectionHeader(I2, QStringLiteral("Effect modules configuration"));
    t += kCrLf;
    const QString I3 = I2 + QStringLiteral("   ");
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < Cols; ++c)
        {
            const int iCode = ps->ppeFxType[r][c];
            void* pv = ps->pppvChstripModules[r][c];
            // A code counts only if it is in range and the module exists; otherwise the cell is
            // titled "Disabled" and gets no parameters. Code 1 with a null module therefore gives
            // 0. The range test also protects the index into the name table.
            const int iName = (iCode > 0 && iCode < TOVIX_CHSTRIP_NUM_TYPES && pv != nullptr) ? iCode : 0;
            // arg() replaces the lowest-numbered marker that is left, so starting at %2 works: row
            // 0, column 1 gives "(0, 1)".
            t += iniSectionHeader(I3, QStringLiteral("Effect (Row, Col)=(%2, %3): ").arg(r).arg(c) +
                                          QString::fromLatin1(kEffectNames[iName]));
            if (iName != 0)
                t += cellSection(iCode, pv, QStringLiteral("%1 Row%2 Col%3").arg(P).arg(r).arg(c), I3);
            t += kCrLf;
        }
    if (ps->bEnabledLimiter && ps->psLimiter != nullptr)
    {
        t += iniSectionHeader(I2, QStringLiteral("Limiter at the end of the effect chain"));
        // Uses the strip's plain prefix, whereas a limiter inside a cell has its row and column in
        // the prefix, so the two sets of keys stay apart.
        t += TovixAlgstructCommonLimiter(ps->psLimiter).writeLimiterIniSection(P, I2);
    }
    return t;
}

QString writeChannelstripIniSection(const TovixAlgstructCommonChannelstrip* pObject, const QString& qActiveMode,
                                    const QString& qPrefix, const QString& qIndent)
{
    // The strip behind the object may be null as well; the other overload answers that with an
    // empty string.
    return pObject == nullptr ? QString()
                              : writeChannelstripIniSection(pObject->strip(), qActiveMode, qPrefix, qIndent);
}

// Gives the text for the overview page's buttons. Codes outside the known range, and the code for
// no effect, give an empty string; the first table entry is thus not returned and only keeps index
// and code equal.
QString channelstripShortEffectName(int iEffectType)
{
    static const char* const kShort[TOVIX_CHSTRIP_NUM_TYPES] = {
        "",       "Chorus",      "Flanger",      "Frequ. mod.", "LPC wahwah", "Biquad",  "Convolution",
        "Peak filter", "Nonlinearity", "FDN reverb", "Compressor",  "De-esser",   "Limiter"};
    if (iEffectType <= TOVIX_CHSTRIP_NONE || iEffectType >= TOVIX_CHSTRIP_NUM_TYPES)
        return QString();
    return QString::fromLatin1(kShort[iEffectType]);
}

// ------------------------------------------------------ parameter object

TovixAlgstructCommonChannelstripCell::TovixAlgstructCommonChannelstripCell(int iEffectType, void* pvModule)
    : m_iEffectType(iEffectType), m_pvModule(pvModule)
{
}

// Defined here, where the headers of the effect types are included, because the smart pointers in
// a cell need the complete types to delete their objects.
TovixAlgstructCommonChannelstripCell::~TovixAlgstructCommonChannelstripCell() = default;

TovixAlgstructCommonChannelstrip::TovixAlgstructCommonChannelstrip() = default;
TovixAlgstructCommonChannelstrip::~TovixAlgstructCommonChannelstrip() = default;

// Null means either an index outside the grid or a cell without an object: no effect, no module,
// an unknown code or the FDN reverberation. The row is tested before the columns, since the column
// test already indexes with the row.
const TovixAlgstructCommonChannelstripCell* TovixAlgstructCommonChannelstrip::cell(int iRow, int iCol) const
{
    if (iRow < 0 || iRow >= int(m_cells.size()) || iCol < 0 || iCol >= int(m_cells[size_t(iRow)].size()))
        return nullptr;
    return m_cells[size_t(iRow)][size_t(iCol)].get();
}

// Takes the column first and then the channel, the reverse of what a reader of cell() may expect.
const TovixAlgstructCommonMixmatrix* TovixAlgstructCommonChannelstrip::mixer(int iCol, int iChannel) const
{
    if (iCol < 0 || iCol >= int(m_mixers.size()) || iChannel < 0 || iChannel >= int(m_mixers[size_t(iCol)].size()))
        return nullptr;
    return m_mixers[size_t(iCol)][size_t(iChannel)].get();
}

// Fills the caller's object from the strip and returns the same pointer, so ownership does not
// move. A null object gives null; a null strip gives the object back without category, cells or
// mixers. Call it once per object, because the mixers are appended and a second call would add
// them again.
TovixAlgstructCommonChannelstrip* registerChannelstripPlotSignals(TovixAlgstructCommonChannelstrip* pObject,
                                                                  tTovixAlgCoreCommonChannelstrip* ps,
                                                                  TovixPlotterCategory* pParent)
{
    if (pObject == nullptr)
        return nullptr;
    pObject->m_psStrip = ps;
    if (ps == nullptr)
        return pObject;
    // Linked into the tree the parent belongs to (the global template chain
    // without a parent).
    pObject->m_pCategory = new TovixPlotterCategory(QStringLiteral("Channel strip"), pParent, pParent == nullptr,
                                                    pParent != nullptr ? pParent->getRoot() : nullptr);
    TovixPlotterCategory* pCategory = pObject->m_pCategory;
    const int R = ps->iNumberEffectRows, Cols = ps->iNumberEffectColumns;
    pObject->m_cells.resize(size_t(R));
    for (int r = 0; r < R; ++r)
    {
        pObject->m_cells[size_t(r)].resize(size_t(Cols));
        for (int c = 0; c < Cols; ++c)
        {
            const int iCode = ps->ppeFxType[r][c];
            void* pv = ps->pppvChstripModules[r][c];
            // A skipped cell keeps its null pointer in the grid, so row and column still index it
            // correctly. The FDN reverberation is left out here although it has an ini section and
            // a page.
            if (pv == nullptr || iCode <= TOVIX_CHSTRIP_NONE || iCode >= TOVIX_CHSTRIP_NUM_TYPES ||
                iCode == TOVIX_CHSTRIP_FDN_REVERB)
                continue;
            auto pCell = std::make_unique<TovixAlgstructCommonChannelstripCell>(iCode, pv);
            // The four types that register plot signals get the category and hand over their
            // result differently: the flanger fills an object made beforehand, the nonlinearity
            // returns a pointer the cell takes over, and compressor and de-esser initialise a new
            // object from the returned value. Chorus and limiter are built from the module alone.
            switch (iCode)
            {
            case TOVIX_CHSTRIP_CHORUS:
                pCell->m_chorus =
                    std::make_unique<TovixAlgstructCommonChorus>(static_cast<tTovixAlgCoreCommonChorus*>(pv));
                break;
            case TOVIX_CHSTRIP_FLANGER:
                pCell->m_flange = std::make_unique<TovixAlgstructCommonFlange>();
                registerFlangePlotSignals(pCell->m_flange.get(), static_cast<tTovixAlgCoreCommonFlange*>(pv),
                                          pCategory);
                break;
            case TOVIX_CHSTRIP_NONLINEARITY:
                pCell->m_nonlinearity.reset(
                    registerNonlinearityPlotSignals(static_cast<tTovixAlgCoreCommonNonlinearity*>(pv), pCategory));
                break;
            case TOVIX_CHSTRIP_COMPRESSOR:
                pCell->m_compressor = std::make_unique<TovixAlgstructCommonCompressor>(
                    registerCompressorPlotSignals(static_cast<tTovixAlgCoreCommonCompressor*>(pv), pCategory));
                break;
            case TOVIX_CHSTRIP_DEESSER:
                pCell->m_deEsser = std::make_unique<TovixAlgstructCommonDeEsser>(
                    registerDeEsserPlotSignals(static_cast<tTovixAlgCoreCommonDeEsser*>(pv), pCategory));
                break;
            case TOVIX_CHSTRIP_LIMITER:
                pCell->m_limiter =
                    std::make_unique<TovixAlgstructCommonLimiter>(static_cast<tTovixAlgCoreCommonLimiter*>(pv));
                break;
            default:
                break;  // the module pointer is all these cells need
            }
            pObject->m_cells[size_t(r)][size_t(c)] = std::move(pCell);
        }
    }
    pObject->m_mixers.resize(size_t(Cols));
    // Appended in channel order, so the position in the inner vector is the channel number that
    // mixer() looks up.
    for (int c = 0; c < Cols; ++c)
        for (int k = 0; k < ps->iNumChannels; ++k)
            pObject->m_mixers[size_t(c)].push_back(
                std::make_unique<TovixAlgstructCommonMixmatrix>(ps->pppsMixingMatrices[c][k]));
    if (ps->bEnabledLimiter && ps->psLimiter != nullptr)
        pObject->m_limiter = std::make_unique<TovixAlgstructCommonLimiter>(ps->psLimiter);
    return pObject;
}

// ------------------------------------------------------------------- tab

TabAlgoStructureTovixCommonAudioEffectsChstrip::TabAlgoStructureTovixCommonAudioEffectsChstrip(
    tTovixAlgCoreCommonChannelstrip* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_common_audio_effects_channelstrip.html")),
      m_psStrip(ps)
{
    // The strip is read right away, so it must not be null.
    const int R = ps->iNumberEffectRows, Cols = ps->iNumberEffectColumns;
    // Both tables hold only pointers for later lookup by position. If one is null, the tabs still
    // appear, but mixerTab() or cellTab() returns null and the overview's buttons get no page.
    TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&mppTabChstripMixmatrix), Cols, int(sizeof(QWidget*)),
                              "mppTabChstripMixmatrix", nullptr);
    TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&mpppvTabChstripModules), R, Cols, int(sizeof(void*)),
                              "mpppvTabChstripModules", nullptr);
    mpTabWidget = new TovixTabWidget(this);
    for (int c = 0; c < Cols; ++c)
    {
        // One page serves all channels of the column, which is why it receives the column's whole
        // array of matrices with the channel count.
        QWidget* pMixer = new TabAlgoStructureTovixCommonMixmatrixMultichannel(ps->pppsMixingMatrices[c],
                                                                               ps->iNumChannels, this, mpTabWidget);
        if (mppTabChstripMixmatrix != nullptr)
            mppTabChstripMixmatrix[c] = pMixer;
        mpTabWidget->addTab(pMixer, QStringLiteral("Mixer %1").arg(c));
    }
    // Columns form the outer loop, so the tabs follow the signal flow. A grid of two by two gives
    // FX (0,0), FX (1,0), FX (0,1), FX (1,1).
    for (int c = 0; c < Cols; ++c)
        for (int r = 0; r < R; ++r)
        {
            // Null for a cell without a page; it is stored all the same, so that cellTab() can
            // report the cell as empty, but no tab is added.
            QWidget* pCell = createCellTab(ps->ppeFxType[r][c], ps->pppvChstripModules[r][c]);
            if (mpppvTabChstripModules != nullptr)
                mpppvTabChstripModules[r][c] = pCell;
            if (pCell != nullptr)
                mpTabWidget->addTab(pCell, QStringLiteral("FX (%1,%2)").arg(r).arg(c));
        }
    if (ps->bEnabledLimiter && ps->psLimiter != nullptr)
    {
        mpTabLimiter = new TabAlgoStructureTovixCommonLimiter(ps->psLimiter, this, mpTabWidget);
        mpTabWidget->addTab(mpTabLimiter, QStringLiteral("Limiter"));
    }
    // Must come after the loops and the limiter above, as it looks up the finished pages.
    buildChannelstripOverview();
    mpTabWidget->insertTab(0, mpOverviewPage, tr("Main"));
    // Needed because QTabWidget keeps the former page current when a tab is inserted before it;
    // without this the first mixer would be shown at the start.
    mpTabWidget->setCurrentIndex(0);
}

TabAlgoStructureTovixCommonAudioEffectsChstrip::~TabAlgoStructureTovixCommonAudioEffectsChstrip()
{
    // Frees only the lookup tables, with the same dimensions as at allocation, so the strip must
    // still exist and its grid size must not have changed. The pages themselves are children in
    // the tab widget and are deleted by Qt.
    const int R = m_psStrip->iNumberEffectRows, Cols = m_psStrip->iNumberEffectColumns;
    if (mppTabChstripMixmatrix != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&mppTabChstripMixmatrix), Cols, int(sizeof(QWidget*)),
                                 nullptr);
    if (mpppvTabChstripModules != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&mpppvTabChstripModules), R, Cols, int(sizeof(void*)),
                                 nullptr);
}

QTabWidget* TabAlgoStructureTovixCommonAudioEffectsChstrip::tabs() const
{
    return mpTabWidget;
}

QWidget* TabAlgoStructureTovixCommonAudioEffectsChstrip::cellTab(int iRow, int iCol) const
{
    if (mpppvTabChstripModules == nullptr || iRow < 0 || iRow >= m_psStrip->iNumberEffectRows || iCol < 0 ||
        iCol >= m_psStrip->iNumberEffectColumns)
        return nullptr;
    // The table holds void pointers made from QWidget*, so the cast back must name QWidget* too
    // and not the concrete page class.
    return static_cast<QWidget*>(mpppvTabChstripModules[iRow][iCol]);
}

QWidget* TabAlgoStructureTovixCommonAudioEffectsChstrip::mixerTab(int iCol) const
{
    if (mppTabChstripMixmatrix == nullptr || iCol < 0 || iCol >= m_psStrip->iNumberEffectColumns)
        return nullptr;
    return mppTabChstripMixmatrix[iCol];
}

// Creates the page that fits the type code, as a child of the tab widget, which must therefore
// exist already. Returns null for a missing module and for codes without a page. A new effect type
// needs a case here and in cellSection() as well as an entry in both name tables.
QWidget* TabAlgoStructureTovixCommonAudioEffectsChstrip::createCellTab(int iCode, void* pv)
{
    if (pv == nullptr)
        return nullptr;
    switch (iCode)
    {
    case TOVIX_CHSTRIP_CHORUS:
        return new TabAlgoStructureTovixCommonAudioEffectsChorus(static_cast<tTovixAlgCoreCommonChorus*>(pv), this,
                                                                 mpTabWidget);
    case TOVIX_CHSTRIP_FLANGER:
        return new TabAlgoStructureTovixCommonAudioEffectsFlange(static_cast<tTovixAlgCoreCommonFlange*>(pv), this,
                                                                 mpTabWidget);
    case TOVIX_CHSTRIP_FREQMOD:
        return new TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation(
            static_cast<tTovixAlgCoreCommonFreqmod*>(pv), this, mpTabWidget);
    case TOVIX_CHSTRIP_LPCWAH:
        return new TabAlgoStructureTovixCommonAudioEffectsLpcwah(static_cast<tTovixAlgCoreCommonLpcwah*>(pv), this,
                                                                 mpTabWidget);
    case TOVIX_CHSTRIP_BIQUAD:
        return new TabAlgoStructureTovixCommonBiquadPlot(static_cast<tTovixAlgCoreCommonBiquad*>(pv), this,
                                                         mpTabWidget, QStringLiteral("qrc:/res/gui_pc_common_biquad.html"));
    case TOVIX_CHSTRIP_FIR_CONVOLUTION:
        return new TabAlgoStructureTovixCommonConvFir(static_cast<tTovixAlgCoreCommonFirConvolution*>(pv), this,
                                                      mpTabWidget, QStringLiteral("qrc:/res/gui_pc_common_conv_fir.html"));
    case TOVIX_CHSTRIP_PEAK_EQUALIZER:
        return new TabAlgstructCommonEqualizerPeak(this, static_cast<tTovixAlgCoreCommonEqualizerPeak*>(pv),
                                                   mpTabWidget);
    case TOVIX_CHSTRIP_NONLINEARITY:
        return new TabAlgoStructureTovixCommonNonlinearity(static_cast<tTovixAlgCoreCommonNonlinearity*>(pv), this,
                                                           mpTabWidget);
    case TOVIX_CHSTRIP_FDN_REVERB:
        return new TabAlgoStructureTovixCommonReverberationFdn(static_cast<tTovixAlgCoreCommonReverberationFdn*>(pv),
                                                               this, mpTabWidget);
    case TOVIX_CHSTRIP_COMPRESSOR:
        return new TabAlgoStructureTovixCommonAudioEffectsCompressor(static_cast<tTovixAlgCoreCommonCompressor*>(pv),
                                                                     this, mpTabWidget);
    case TOVIX_CHSTRIP_DEESSER:
        return new TabAlgoStructureTovixCommonAudioEffectsDeEsser(static_cast<tTovixAlgCoreCommonDeEsser*>(pv), this,
                                                                  mpTabWidget);
    case TOVIX_CHSTRIP_LIMITER:
        return new TabAlgoStructureTovixCommonLimiter(static_cast<tTovixAlgCoreCommonLimiter*>(pv), this,
                                                      mpTabWidget);
    default:
        return nullptr;
    }
}

// Grid positions are grid-line numbers of the overview page: block column j
// spans lines 2j .. 2j + 1.  Cell (r, c) sits at line 4c, its "On" box at
// 4c + 1, the column's mixer at 4c + 2 and its box at 4c + 3; the limiter
// follows the last mixer at 4C.
void TabAlgoStructureTovixCommonAudioEffectsChstrip::buildChannelstripOverview()
{
    const int R = m_psStrip->iNumberEffectRows, Cols = m_psStrip->iNumberEffectColumns;
    auto* p = new TabAlgoStructureCommonOverviewGui(2 * Cols + 1, R == 1 ? 2 : R, mpTabWidget, QString(), this,
                                                    mpTabWidget);
    mpOverviewPage = p;
    const QString qOn = QStringLiteral("On");
    for (int c = 0; c < Cols; ++c)
    {
        for (int r = 0; r < R; ++r)
        {
            const int iCode = m_psStrip->ppeFxType[r][c];
            QWidget* pPage = cellTab(r, c);
            QString qText = QStringLiteral("FX (%1,%2)\n").arg(r).arg(c);
            // An empty cell shows its coordinates only, and its button is added with false and no
            // page.
            if (pPage != nullptr)
                qText += channelstripShortEffectName(iCode);
            p->addPushButton(p, qText, qText, pPage != nullptr, pPage, 4 * c, 2 * r, 0, 0, 1, 1);
            p->addCheckBox(p, TovixAlgCoreCommonChannelstripCellActive(m_psStrip, r, c), 4 * c + 1, 2 * r, 0, 0,
                           qOn, QString());
            // From the second column on, the line starts at the box of the previous mixer: 4(c -
            // 1) + 3 = 4c - 1, so 3 for column 1. In the first column, row 0 starts at the input
            // at -1, while the other rows branch off the vertical line at -0.5.
            const double dFrom = c > 0 ? 4 * c - 1 : (r == 0 ? -1.0 : -0.5);
            p->addConnector(0, 6, dFrom, 2 * r + 0.5, 0, 0, 4 * c, 2 * r + 0.5, 0, 0, true);
            p->addConnector(0, 6, 4 * c + 1, 2 * r + 0.5, 0, 0, 4 * c + 2, 2 * r + 0.5, 0, 0, true);
        }
        // With several rows the mixer button extends over all of them, 2R lines high, so 6 for
        // three rows, because every row's connector ends at it.
        p->addPushButton(p, QStringLiteral("Mixer %1").arg(c), QStringLiteral("Mixer %1").arg(c), true, mixerTab(c),
                         4 * c + 2, 0, 0, 0, 1, R == 1 ? 1 : 2 * R);
        // The box is tied to the flag of channel 0 alone; it gets null when the column has no
        // channel or no first mixer.
        T_BOOL* pbMixer = m_psStrip->iNumChannels > 0 && m_psStrip->pppsMixingMatrices[c][0] != nullptr
                              ? &m_psStrip->pppsMixingMatrices[c][0]->bActive
                              : nullptr;
        TovixGuiCommonOverviewCheckBox* pBox = p->addCheckBox(p, pbMixer, 4 * c + 3, 0, 0, 0, qOn, QString());
        // clicked() is emitted for user action and not for setChecked(), so setting the box from
        // code does not start the copying to the other channels.
        connect(pBox, &QCheckBox::clicked, this, &TabAlgoStructureTovixCommonAudioEffectsChstrip::syncMixerActiveStates);
    }
    // Button and box are added even without a limiter, then with false and a null flag, so the
    // drawing keeps its shape.
    const bool bLimiter = m_psStrip->bEnabledLimiter && m_psStrip->psLimiter != nullptr;
    p->addPushButton(p, QStringLiteral("Limiter"), QStringLiteral("Limiter"), bLimiter, mpTabLimiter, 4 * Cols, 0, 0,
                     0, 1, 1);
    p->addCheckBox(p, bLimiter ? &m_psStrip->psLimiter->bActive : nullptr, 4 * Cols + 1, 0, 0, 0, qOn, QString());
    // The vertical line feeds the inputs of all rows. It ends at 2R - 1.5 = 2(R - 1) + 0.5, the
    // height of the last row's connector: 4.5 for three rows.
    if (R > 1)
        p->addConnector(1, 8, -0.5, 0.5, 0, 0, -0.5, 2 * R - 1.5, 0, 0, true);
    // Leads from the box of the last mixer to the limiter; the next connector goes on from the
    // limiter's box to the output.
    p->addConnector(0, 6, 4 * Cols - 1, 0.5, 0, 0, 4 * Cols, 0.5, 0, 0, true);
    p->addConnector(0, 6, 4 * Cols + 1, 0.5, 0, 0, 4 * Cols + 2, 0.5, 0, 0, true);
    p->addLabel(QStringLiteral("Audio"), QStringLiteral("Audio"), Qt::AlignTop, -1, 0.5, 0, 0);
    p->addLabel(QStringLiteral("input"), QStringLiteral("input"), Qt::AlignBottom, -1, 0.5, 0, 0);
    // Slightly before the end of the last connector, which lies at 4C + 2: 9.8 against 10 for two
    // columns.
    const double dOut = 4 * Cols + 2 - 0.2;
    p->addLabel(QStringLiteral("Audio"), QStringLiteral("Audio"), Qt::AlignTop | Qt::AlignRight, dOut, 0.5, 0, 0);
    p->addLabel(QStringLiteral("output"), QStringLiteral("output"), Qt::AlignBottom | Qt::AlignRight, dOut, 0.5, 0,
                0);
    // Both updates stand after the last addConnector() call, so that they cover the complete set
    // of lines.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
}

// Copies the active flag of channel 0 to the other channels in every column, so that one box
// switches the column's mixer for all channels. It goes over all columns because the signal does
// not tell which box was clicked.
void TabAlgoStructureTovixCommonAudioEffectsChstrip::syncMixerActiveStates()
{
    for (int c = 0; c < m_psStrip->iNumberEffectColumns; ++c)
    {
        tTovixAlgCoreCommonMixmatrix* const* ppsMix = m_psStrip->pppsMixingMatrices[c];
        // The channel count is tested first, since without channels there is no first entry to
        // look at.
        if (m_psStrip->iNumChannels < 1 || ppsMix[0] == nullptr)
            continue;
        // Loaded once before the loop, so that all channels of a column receive the same value
        // even if the flag changes meanwhile.
        const T_BOOL bActive = TovixAlgCoreFieldLoad(&ppsMix[0]->bActive);
        for (int k = 1; k < m_psStrip->iNumChannels; ++k)
            if (ppsMix[k] != nullptr)
                TovixAlgCoreFieldStore(&ppsMix[k]->bActive, bActive);
    }
}
