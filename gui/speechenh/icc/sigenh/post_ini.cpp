/*
 * Turns the postfilter settings of the seats into one section of INI text, reading the core
 * structures without changing them. writeCombpfPostIniSection fixes the order of headings,
 * comments and parameters, and tPostIniWriter adds the lines of one parameter for the seats that
 * have it, so the output is grouped by parameter first and by seat second. Small callbacks connect
 * the two: a filter tells whether a seat's structures exist, and a field callback then returns the
 * address of the value. The filter has to cover each pointer the field callback follows.
 */
#include "gui/speechenh/icc/sigenh/post_ini.h"

#include <cstddef>

#include "core/common/noiseest.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noisered.h"
#include "core/runtime/param_table.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

using namespace sigenh_ini;

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tPostIniSeat;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfPost tPost;

// Made for a single section and dropped with it, so the cached line writers, which are built on
// addresses of the seats' structures, do not outlast the call. The seat arrays stay the caller's.
class tPostIniWriter
{
public:
    tPostIniWriter(tPostIniSeat*** ppps, int iRows, const T_INT* piSeats)
        : m_ppps(ppps), m_iRows(iRows), m_piSeats(piSeats)
    {
    }

    // One line per seat with an enabled postfilter whose filter holds, of the
    // postfilter's parameter at field(postfilter), after the text; the key
    // comes from the postfilter's table under the seat's prefix ("Combpf Row
    // 0 Pos 1").  A value text (value(writer, element)), where given,
    // replaces the table's.
    template <class Filter, class Field>
    void params(QString& text, const QString& indent, Filter filter, Field field) const
    {
        // The null value selects the appendValueLine overload that leaves the text to the
        // parameter table.
        params(text, indent, filter, field, nullptr);
    }
    template <class Filter, class Field, class Value>
    void params(QString& text, const QString& indent, Filter filter, Field field, Value value) const
    {
        // This one table serves nested values too, such as the noise-reduction switches and the
        // overestimation factors. Entries are found by address, so field must return the address
        // of the live value and never that of a copy.
        const tTovixAlgCoreParamTable* psTable = TovixAlgCoreSpeechenhIccSigenhCombpfPostGetType()->ppsTables[0];
        forEachSeat(m_ppps, m_iRows, m_piSeats, [&](int r, int p, tPostIniSeat* ps) {
            // The order matters: the filter dereferences the postfilter and may run only after the
            // null test. A seat that fails adds nothing, not even an empty line.
            if (!ps->bEnabledPost || ps->psPost == nullptr || !filter(ps->psPost))
                return;
            const IniParamWriter& w = m_posts.get(psTable, ps->psPost, [&] {
                return QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p);
            });
            // The pointer's type is dropped here because fields can be T_BOOL or T_FLOAT; a value
            // callback has to cast back to the right one itself.
            const void* pv = field(ps->psPost);
            appendValueLine(text, w, indent, pv, value);
        });
    }

    // One line per seat with an enabled postfilter whose filter holds, of a
    // noise-estimation scheme's rate or threshold at field(postfilter), after
    // the text: the key from the scheme's table in its word-by-word spelling
    // under the seat's prefix ("Combpf Row 0 Pos 1 Post Noiseest Basic"),
    // blanks before "= ", the value with two decimals (the table's default
    // stands in for a value that is not finite).
    template <class Filter, class Owner, class Field>
    void scheme(QString& text, const QString& indent, const char* pcScheme, const tTovixAlgCoreParamTable* psTable,
                Filter filter, Owner owner, Field field, int blanks = 1) const
    {
        forEachSeat(m_ppps, m_iRows, m_piSeats, [&](int r, int p, tPostIniSeat* ps) {
            if (!ps->bEnabledPost || ps->psPost == nullptr || !filter(ps->psPost))
                return;
            // Here the writer is built on the scheme's own structure, as returned by owner, and
            // not on the postfilter, because the scheme's table describes that structure.
            const IniParamWriter& w = m_schemes.get(
                psTable, owner(ps->psPost),
                [&] { return QStringLiteral("Combpf Row %1 Pos %2 Post Noiseest %3").arg(r).arg(p).arg(pcScheme); },
                TOVIX_NOISEEST_SPELLING_WORDS);
            const T_FLOAT* pf = field(ps->psPost);
            // A value whose address the table does not know gets no line; the entry is also needed
            // below for its default.
            const tTovixAlgCoreParam* psParam = w.entry(pf);
            if (psParam == nullptr)
                return;
            const QString value = exactText(*pf, 2, psParam->dDefault, WarnKey(w, pf));
            text += w.paddedLine(indent, pf, blanks, &value);
        });
    }

private:
    // The plain overload wins for nullptr, as a non-template is preferred over an equally good
    // template. Without it the template below would try to call nullptr and fail to compile.
    static void appendValueLine(QString& text, const IniParamWriter& w, const QString& indent, const void* pv,
                                std::nullptr_t)
    {
        w.appendLine(text, indent, pv);
    }
    template <class Value>
    static void appendValueLine(QString& text, const IniParamWriter& w, const QString& indent, const void* pv,
                                Value value)
    {
        w.appendLineWithValue(text, indent, pv, value(w, pv));
    }

    tPostIniSeat*** m_ppps;
    int m_iRows;
    const T_INT* m_piSeats;
    // Mutable because the const methods fill the caches. The two are kept apart since their
    // prefixes and spellings differ.
    mutable IniParamWriterCache m_posts;    // "Combpf Row 0 Pos 1"
    mutable IniParamWriterCache m_schemes;  // "Combpf Row 0 Pos 1 Post Noiseest Basic"
};

// For fields of the postfilter itself, which need no test beyond those params already makes.
bool postIniAll(const tPost*)
{
    return true;
}
// Guards basicOf and the field callbacks used with it, which follow psNoiseest and psBasic
// untested.
bool basic(const tPost* ps)
{
    return ps->psNoiseest != nullptr && ps->psNoiseest->bEnabledBasic && ps->psNoiseest->psBasic != nullptr;
}
// The same guard for robustOf and the advanced robust fields.
bool robust(const tPost* ps)
{
    return ps->psNoiseest != nullptr && ps->psNoiseest->bEnabledAdvancedRobust &&
           ps->psNoiseest->psAdvancedRobust != nullptr;
}

}  // namespace

// Headings, comment lines and most blank lines are written even if no seat has a postfilter, so
// the section keeps its outline. The text ends with a blank line.
QString writeCombpfPostIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                  const T_INT* piNumTalkersPerRow, QString indent)
{
    const tPostIniWriter w(pppsCombpf, iNumRows, piNumTalkersPerRow);
    const QString I = indent;
    const QString I2 = I + QStringLiteral("   ");
    const QString I3 = I + QStringLiteral("      ");
    const QString blank = crlf();
    auto boolOf = [](T_BOOL b) { return iniBoolText(b != 0); };
    auto text = [](const char* pc) { return QString::fromLatin1(pc); };

    QString t = iniSectionHeader(I, QStringLiteral("Postfilter"));
    w.params(t, I, postIniAll, [](const tPost* ps) { return &ps->bActive; });
    t += blank;

    t += iniSectionHeader(I2, QStringLiteral("Noise estimation"));
    // Written by hand because "Enabled" stands in front of the seat's prefix in these keys. It
    // needs only the noise-estimation structure, so schemes that are switched off are listed as
    // well.
    forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tPostIniSeat* ps) {
        if (!ps->bEnabledPost || ps->psPost == nullptr || ps->psPost->psNoiseest == nullptr)
            return;
        const tTovixAlgCoreCommonNoiseest* psN = ps->psPost->psNoiseest;
        const QString seat = QStringLiteral("Enabled Combpf Row %1 Pos %2").arg(r).arg(p);
        // The padding lines up the two equals signs: "Basic" with 11 blanks and "Advanced Robust"
        // with 1 both take 16 characters.
        t += I2 + seat + QStringLiteral(" Post Noiseest Basic           = ") + boolOf(psN->bEnabledBasic) + crlf();
        t += I2 + seat + QStringLiteral(" Post Noiseest Advanced Robust = ") + boolOf(psN->bEnabledAdvancedRobust) +
             crlf();
        t += blank;
    });
    t += I2 + QStringLiteral("% --- Default noise estimation type 0:Basic, 3:Advanced robust ") + crlf();
    // The type under the seat's postfilter prefix, in the words spelling.
    forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tPostIniSeat* ps) {
        if (!ps->bEnabledPost || ps->psPost == nullptr || ps->psPost->psNoiseest == nullptr)
            return;
        const tTovixAlgCoreCommonNoiseest* psN = ps->psPost->psNoiseest;
        // The prefix ends at "Post", which fits neither of the cached kinds, so a writer is made
        // for each seat. The spelling has to be set before the line is produced.
        IniParamWriter n(TovixAlgCoreCommonNoiseestGetType()->ppsTables[0], psN,
                         QStringLiteral("Combpf Row %1 Pos %2 Post").arg(r).arg(p));
        n.spelling(TOVIX_NOISEEST_SPELLING_WORDS);
        // The address of eActiveType only finds the key; the number written comes from the
        // accessor.
        t += n.lineWithValue(I2, &psN->eActiveType, intText(TovixAlgCoreCommonNoiseestGetActiveType(psN)));
    });
    t += blank;

    t += iniSectionHeader(I3, QStringLiteral("Basic noise estimation parameters (time constants in dB/s)"));
    typedef tTovixAlgCoreCommonNoiseestBasic tBasic;
    const tTovixAlgCoreParamTable* psBasicTable = TovixAlgCoreCommonNoiseestBasicGetType()->ppsTables[0];
    auto basicOf = [](const tPost* ps) -> const void* { return ps->psNoiseest->psBasic; };
    T_FLOAT tBasic::*const kBasic[] = {&tBasic::fSmoothingTimeCostantMagnitude, &tBasic::fNoiseestIncrease,
                                       &tBasic::fNoiseestDecrease};
    // Each pass writes one parameter for all seats that pass the filter. Two seats with the basic
    // scheme give six lines in three pairs, each pair followed by a blank line.
    for (T_FLOAT tBasic::*pf : kBasic)
    {
        w.scheme(t, I3, "Basic", psBasicTable, basic, basicOf,
                 [pf](const tPost* ps) { return &(ps->psNoiseest->psBasic->*pf); });
        t += blank;
    }

    t += iniSectionHeader(I3, QStringLiteral("Advanced robust noise estimation parameters"));
    t += I3 + QStringLiteral("% --- Magnitude and trend smoothing") + crlf();
    typedef tTovixAlgCoreCommonNoiseestAdvancedRobust tRobust;
    const tTovixAlgCoreParamTable* psRobustTable = TovixAlgCoreCommonNoiseestAdvancedRobustGetType()->ppsTables[0];
    auto robustOf = [](const tPost* ps) -> const void* { return ps->psNoiseest->psAdvancedRobust; };
    // The row order is the order in the output. A comment belongs to the end of its row and so
    // heads the next one: the text in the third row introduces fNoiseIncFastdBPerSecond. The row
    // with 7 blanks is the only one without a blank line after it, which keeps its lines directly
    // above those of the next parameter.
    const struct
    {
        T_FLOAT tRobust::*pf;
        int iBlanks;            // before "= "
        bool bBlank;
        const char* pcComment;  // after the blank line, or null
    } kRobust[] = {
        {&tRobust::fTimeConstSmMagdBperSecond, 1, true, nullptr},
        {&tRobust::fTimeConstSmFreqCurrTrenddBperSecond, 1, true, nullptr},
        {&tRobust::fTimeConstSmTimeCurrTrenddBperSecond, 1, true, "% --- Noise estimation time constants (in dB/s)"},
        {&tRobust::fNoiseIncFastdBPerSecond, 1, true, nullptr},
        {&tRobust::fNoiseIncSlowSpeechdBPerSecond, 1, true, nullptr},
        {&tRobust::fNoiseIncSlowNoisedBPerSecond, 1, true, nullptr},
        {&tRobust::fNoiseDecSlowdBPerSecond, 1, true, "% --- Speech trend time constants (in dB/s)"},
        {&tRobust::fNoiseIncTrendUpdBPerSecond, 1, true, nullptr},
        {&tRobust::fNoiseDecTrendDowndBPerSecond, 1, true, "% --- Speech trend thresholds"},
        {&tRobust::fThreshTrendUp, 1, true, nullptr},
        {&tRobust::fThreshTrendDown, 1, true, "% --- Detector thresholds"},
        {&tRobust::fThreshWeightMin, 7, false, nullptr},
        {&tRobust::fEstimateToInstRatioIndB, 1, true, nullptr},
        {&tRobust::fSNRThreshIndB, 1, true, "% --- Counter paramters"},
        {&tRobust::fCounterMaxInSeconds, 1, true, nullptr},
        {&tRobust::fInitTimeInSeconds, 1, true, nullptr},
        {&tRobust::fCounterInitInSeconds, 1, true, nullptr},
    };
    for (const auto& g : kRobust)
    {
        const auto pf = g.pf;
        w.scheme(t, I3, "AdvancedRobust", psRobustTable, robust, robustOf,
                 [pf](const tPost* ps) { return &(ps->psNoiseest->psAdvancedRobust->*pf); }, g.iBlanks);
        if (g.bBlank)
            t += blank;
        if (g.pcComment != nullptr)
            t += I3 + text(g.pcComment) + crlf();
    }

    t += iniSectionHeader(I, QStringLiteral("Noise reduction parameters"));
    // Tests only that the structure exists; a noise reduction that is inactive is still written.
    auto noisered = [](const tPost* ps) { return ps->psNoisered != nullptr; };
    w.params(t, I, noisered, [](const tPost* ps) { return &ps->psNoisered->bActive; });
    t += blank + I + QStringLiteral("% --- Activation of individual noise component suppression") + crlf();
    typedef tTovixAlgCoreCommonNoisered5Terms tNoisered;
    T_BOOL tNoisered::*const kTerms[] = {&tNoisered::bStatNoiseSupp, &tNoisered::bInstatNoiseSupp,
                                         &tNoisered::bEchoSupp,      &tNoisered::bTerm4,
                                         &tNoisered::bResInterfSupp, &tNoisered::bComfortNoise};
    for (size_t g = 0; g < sizeof(kTerms) / sizeof(kTerms[0]); ++g)
    {
        // The blank line goes between the terms and not after the last one, because the next block
        // starts with its own; otherwise two would follow each other.
        if (g > 0)
            t += blank;
        w.params(t, I, noisered, [&](const tPost* ps) { return &(ps->psNoisered->*kTerms[g]); });
    }
    // Numbers with two decimals (a value that is not finite: the table's
    // default, with a warning naming the key).
    auto decimals2 = [](const IniParamWriter& pw, const void* pv) {
        // Valid for T_FLOAT fields only, because of the cast; do not pass it with a switch.
        return exactText(*static_cast<const T_FLOAT*>(pv), 2, pw.entry(pv)->dDefault, WarnKey(pw, pv));
    };
    t += blank + I + QStringLiteral("% --- Spectral floor (in dB)") + crlf();
    w.params(t, I, noisered, [](const tPost* ps) { return &ps->psNoisered->fMaxAttenuationdB; }, decimals2);
    // Both rows of the overestimation table, in dB.
    const char* const kComments[2] = {
        "% --- Overestimation factors (in dB) when SNR-based microphone combination is used (in dB)",
        "% --- Overestimation factors (in dB) when beamforming microphone combination is used (in dB)"};
    // Row 0 holds the factors for the SNR-based combination and row 1 those for beamforming. Both
    // are written whichever combination the seat uses.
    for (int row = 0; row < 2; ++row)
    {
        t += blank + I + text(kComments[row]) + crlf();
        for (int k = 0; k < 5; ++k)
        {
            if (k > 0)
                t += blank;
            // The filter looks at the overestimation table alone, so these lines do not depend on
            // psNoisered. It proves only that the table pointer is set: the table must have at
            // least 2 rows of 5 values.
            w.params(
                t, I, [](const tPost* ps) { return ps->ppfOverestNoiseIndB != nullptr; },
                [&](const tPost* ps) { return &ps->ppfOverestNoiseIndB[row][k]; }, decimals2);
        }
    }
    t += blank;
    return t;
}
