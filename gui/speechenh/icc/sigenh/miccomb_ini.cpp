/*
 * Builds one block of INI text from the live microphone-combination structs and returns it as a
 * single string. tWriter walks the seats that have an enabled combination, and every parameter
 * group is a fresh walk with a filter, so the text is mostly ordered by parameter first and by
 * seat second. A field's address serves as the handle for its key: the writer looks the address up
 * in the module's parameter table, and the value comes either from that table or from a text
 * computed here. Sub-module blocks first ask any() whether some seat passes their filter, so a
 * header is written only where lines can follow. The order of the appends to the string is the
 * layout of the file.
 */
#include "gui/speechenh/icc/sigenh/miccomb_ini.h"

#include <cmath>
#include <functional>

#include "core/common/noisered.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

using namespace sigenh_ini;

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tMiccombIniSeat;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb tMiccomb;

// Joins the lead, the row, " Pos " and the position into a key prefix. The lead has to end in its
// own space, as none is put before the row number: "Row " with row 0 and position 1 gives "Row 0
// Pos 1".
QString seatPart(const char* pcLead, int r, int p)
{
    return QString::fromLatin1(pcLead) + QString::number(r) + QStringLiteral(" Pos ") + QString::number(p);
}

// Holds the caller's seat table and per-row seat counts by pointer, without a copy, so both must
// stay valid while it is in use. Methods are const because a walk changes nothing but the cache of
// line writers.
class tWriter
{
public:
    tWriter(tMiccombIniSeat*** ppps, int iRows, const T_INT* piSeats) : m_ppps(ppps), m_iRows(iRows), m_piSeats(piSeats)
    {
    }

    // Every seat with an enabled combination whose filter holds.
    template <class Filter, class Visit>
    void seats(Filter filter, Visit visit) const
    {
        forEachSeat(m_ppps, m_iRows, m_piSeats, [&](int r, int p, tMiccombIniSeat* ps) {
            // The null test stands before the filter, so a filter may dereference its argument
            // without a check of its own. It still has to test the sub-module pointer it cares
            // about.
            if (ps->bEnabledMiccomb && ps->psMiccomb != nullptr && filter(ps->psMiccomb))
                visit(r, p, ps, ps->psMiccomb);
        });
    }
    template <class Filter>
    bool any(Filter filter) const
    {
        // The walk has no early exit; the flag is just set again for each further match. With no
        // rows or no matching seat it stays false.
        bool bAny = false;
        seats(filter, [&](int, int, const tMiccombIniSeat*, const tMiccomb*) { bAny = true; });
        return bAny;
    }
    // The writer of a module of seat (r, p) under the seat's prefix
    // ("Combpf Row 0 Pos 1"), kept for the module's next line.
    const IniParamWriter& seatWriter(const tTovixAlgCoreParamTable* psTable1, const tTovixAlgCoreParamTable* psTable2,
                                     const void* pvModule, int r, int p) const
    {
        // The returned reference points into the cache, and callers fetch it anew for each seat.
        // Lines whose prefix has another form, such as "Row 0 Pos 1", build a separate
        // IniParamWriter instead.
        return m_seatWriters.get(psTable1, psTable2, pvModule, [&] { return seatPart("Combpf Row ", r, p); });
    }

    // One line per seat of the filter of a parameter of the module that
    // owner() gives, at field(module): the key comes from the module's first
    // table under the seat's prefix ("Combpf Row 0 Pos 1").  A value text,
    // where given, replaces the table's.
    template <typename Module>
    QString params(const QString& indent, const std::function<bool(const tMiccomb*)>& filter,
                   const tTovixAlgCoreModuleType* psType, const std::function<Module*(const tMiccomb*)>& owner,
                   const std::function<const void*(const Module*)>& field,
                   const std::function<QString(const IniParamWriter&, const void*)>& value = nullptr) const
    {
        QString text;
        seats(filter, [&](int r, int p, const tMiccombIniSeat*, const tMiccomb* psM) {
            // The result of owner() goes straight into field(), which takes a member's address
            // from it. The filter must therefore reject seats whose sub-module pointer is null.
            const Module* psModule = owner(psM);
            // The writer is bound to this seat's module, so the address that field() returns must
            // lie in that same module for its table entry to be found.
            const IniParamWriter& w = seatWriter(psType->ppsTables[0], nullptr, psModule, r, p);
            const void* pv = field(psModule);
            // An empty std::function tests as false, so both the default argument and an explicit
            // nullptr select the table's own value text.
            if (value)
                w.appendLineWithValue(text, indent, pv, value(w, pv));
            else
                w.appendLine(text, indent, pv);
        });
        return text;
    }

private:
    tMiccombIniSeat*** m_ppps;
    int m_iRows;
    const T_INT* m_piSeats;
    // Mutable because the const methods above add writers to it while they look them up.
    mutable IniParamWriterCache m_seatWriters;
};

// Filter for the lines that belong to the combination itself. Seats that are off or have no
// combination are still left out, since seats() tests that before it asks any filter.
bool all(const tMiccomb*)
{
    return true;
}

QString miccombIniBoolText(T_BOOL b)
{
    return iniBoolText(b != 0);
}

// A float of a table in fixed-point notation (a value that is not finite:
// the table's default, with a warning naming the key).
QString fixedValue(const IniParamWriter& pw, const void* pv, int iDecimals)
{
    // The field must be a T_FLOAT that the writer's table describes, because its entry is
    // dereferenced here to get the default.
    return fixedText(*static_cast<const T_FLOAT*>(pv), iDecimals, pw.entry(pv)->dDefault, WarnKey(pw, pv));
}

}  // namespace

QString writeCombpfMiccombIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                     const T_INT* piNumTalkersPerRow, QString indent)
{
    // A new tWriter for each call means that its cached line writers last no longer than the
    // string being built.
    const tWriter w(pppsCombpf, iNumRows, piNumTalkersPerRow);
    // Kept as a std::function of the exact type that params() expects, so the adaptation, blocking
    // and interference blocks can pass the same object on.
    const std::function<QString(const IniParamWriter&, const void*)> decimals2 =
        [](const IniParamWriter& pw, const void* pv) { return fixedValue(pw, pv, 2); };
    const QString I = indent;
    // Sub-module blocks are set three spaces deeper than the lines of the combination itself,
    // whatever indent the caller gives.
    const QString J = I + QStringLiteral("   ");
    const QString blank = crlf();
    QString t = iniSectionHeader(I, QStringLiteral("Microphone combination"));

    const tTovixAlgCoreModuleType* psMiccombType = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombGetType();
    w.seats(all, [&](int r, int p, const tMiccombIniSeat*, const tMiccomb* psM) {
        // The activity key uses a prefix without spaces: row 0, position 1 gives "CombpfRow0Pos1".
        // The cached writer of this module carries the spaced form, so a temporary one is built
        // here.
        t += IniParamWriter(psMiccombType->ppsTables[0], psM, QStringLiteral("CombpfRow%1Pos%2").arg(r).arg(p))
                 .line(I, &psM->bActive);
    });
    t += blank;
    t += I + QStringLiteral("% --- Microphone combiner type: 0 = SNR-based combiner 1: fixed beamformer,") + crlf();
    t += I +
         QStringLiteral("%      2 = GSC beamformer with fixed blocking matrix, 3 = GSC beamformer with adaptive "
                        "blocking matrix )") +
         crlf();
    // The seat's own keys: its switches, type and microphones under the seat
    // ("Combpf Row 0 Pos 1"), the count of its tables under "Row 0 Pos 1".
    auto seatWriter = [&](const tMiccomb* psM, int r, int p) -> const IniParamWriter& {
        return w.seatWriter(psMiccombType->ppsTables[0], nullptr, psM, r, p);
    };
    w.seats(all, [&](int r, int p, const tMiccombIniSeat* psS, const tMiccomb* psM) {
        // The field address only selects the key. The value is the type reported by the NextType
        // call for the whole seat, which is why the seat is passed along with its combination.
        seatWriter(psM, r, p).appendLineWithValue(t, I, &psM->iMiccombType,
                                                  intText(TovixAlgCoreSpeechenhIccSigenhCombpfNextType(psS)));
    });
    t += blank;

    t += I + QStringLiteral("% --- Enable submodules ") + crlf();
    w.seats(all, [&](int r, int p, const tMiccombIniSeat*, const tMiccomb* psM) {
        const IniParamWriter& pw = seatWriter(psM, r, p);
        // The switches are listed by address so that one loop can write them, and the order of the
        // list is the order of the lines. Here the lines are grouped by seat: all eight of one
        // seat, then a blank line, then the next seat.
        for (const T_BOOL* pb : {&psM->bEnabledDelay, &psM->bEnabledCalib, &psM->bEnabledAdaptc, &psM->bEnabledBlock,
                                 &psM->bEnabledFixedbf, &psM->bEnabledInterfc, &psM->bEnabledResinterfest,
                                 &psM->bEnabledSnrcomb})
            pw.appendLine(t, I, pb);
        t += blank;
    });
    // Adds to the blank line that closes the last seat, so two blank lines part the switches from
    // the microphone tables.
    t += blank;

    t += I +
         QStringLiteral("% --- Determine microphones per microphone array (corresponds to the output mapping given by "
                        "signal selection) ") +
         crlf();
    w.seats(all, [&](int r, int p, const tMiccombIniSeat*, const tMiccomb* psM) {
        // The count of the tables comes first, so that a file with several
        // tables reads all of them back.
        t += IniParamWriter(psMiccombType->ppsTables[1], psM, seatPart("Row ", r, p)).line(I, &psM->iNumComb);
        const IniParamWriter& pw = seatWriter(psM, r, p);
        // The table index runs outside and the microphone inside. With iNumComb 2 and
        // iMicPerTalker 3 this gives six lines, [0][0] to [0][2] and then [1][0] to [1][2]. A
        // count of zero leaves only the count line. Each element's own address is passed, as that
        // is what tells one line's key from the next.
        for (int k = 0; k < psM->iNumComb; ++k)
            for (int m = 0; m < psM->iMicPerTalker; ++m)
                pw.appendLine(t, I, &psM->ppbMiccombMicsUsed[k][m]);
        t += blank;
    });

    // ------------------------------------------------ SNR-based combination
    auto snr = [](const tMiccomb* psM) { return psM->bEnabledSnrcomb && psM->psSnrcomb != nullptr; };
    // Without this test a setup with no active SNR-based combination would get the header, the
    // explanations and the sample weight line with no values among them.
    if (w.any(snr))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb tSnr;
        typedef tTovixAlgCoreCommonNoiseredFeedbackSupp tSupp;
        const tTovixAlgCoreModuleType* psSnrType = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombGetType();
        auto snrWriter = [&](const tSnr* psS, int r, int p) -> const IniParamWriter& {
            // This module's keys are spread over two tables, so the writer gets both. Looking up a
            // field with the first table alone, as params() does, would not cover the second.
            return w.seatWriter(psSnrType->ppsTables[0], psSnrType->ppsTables[1], psS, r, p);
        };
        // One line per seat: the entry of the field, the value as the
        // detection holds it now (key: the written key and " = ", for the
        // warning of a value that is not finite).
        auto group = [&](const std::function<const void*(const tSnr*)>& field,
                         const std::function<QString(const tSnr*, const WarnKey&)>& value) {
            // Each group is one walk over the seats followed by a blank line, so a group holds the
            // same parameter for every matching seat.
            w.seats(snr, [&](int r, int p, const tMiccombIniSeat*, const tMiccomb* psM) {
                const tSnr* psS = psM->psSnrcomb;
                const IniParamWriter& pw = snrWriter(psS, r, p);
                // Key and value are taken separately: this address finds the key, while value()
                // may read another field or convert units. A new parameter has to name both, and
                // they must belong together.
                const void* pv = field(psS);
                pw.appendLineWithValue(t, J, pv, value(psS, WarnKey(pw, pv)));
            });
            t += blank;
        };
        // Wraps a getter so that its value is written with two decimals. The second argument is
        // the text's fallback for a value that is not finite, given here as a number instead of
        // being read from the table. Getters are plain function pointers, so they cannot capture
        // anything.
        auto F2 = [](double (*get)(const tSnr*), double d) {
            return [get, d](const tSnr* psS, const WarnKey& key) { return fixedText(get(psS), 2, d, key); };
        };
        // Same as F2, but the getter reads the suppression module that hangs below the SNR module.
        // The key still comes from the field of tSnr given to group().
        auto N2 = [](double (*get)(const tSupp*), double d) {
            return [get, d](const tSnr* psS, const WarnKey& key) {
                return fixedText(get(psS->psNoisered), 2, d, key);
            };
        };
        auto B = [](T_BOOL (*get)(const tSnr*)) {
            return [get](const tSnr* psS, const WarnKey&) { return miccombIniBoolText(get(psS)); };
        };
        auto comment = [&](const char* pc) { t += J + QString::fromLatin1(pc) + crlf(); };
        t += iniSectionHeader(J, QStringLiteral("SNR-based combination"));
        group([](const tSnr* p) { return &p->bActive; }, B([](const tSnr* p) { return p->bActive; }));
        comment("% --- Combining method: 0 = manual selection, 1 = automatic selection");
        group([](const tSnr* p) { return &p->iMethod; },
              [](const tSnr* p, const WarnKey&) { return intText(p->iMethod); });
        group([](const tSnr* p) { return &p->bBinReplacement; }, B([](const tSnr* p) { return p->bBinReplacement; }));
        comment("% --- Manual selection: standard microphone assingment");
        group([](const tSnr* p) { return &p->iActiveMicPerTalker; },
              [](const tSnr* p, const WarnKey&) { return intText(p->iActiveMicPerTalker); });
        comment("% --- Automatic selection (all SNRs in dB, time constants in dB/sec, ActivityThreshold in percent)");
        group([](const tSnr* p) { return &p->iNumMelBands; },
              [](const tSnr* p, const WarnKey&) { return intText(p->iNumMelBands); });
        // The activity SNR is held as a linear factor, the score rates in dB
        // per frame: both go back to the key's unit.
        group([](const tSnr* p) { return &p->fActMinSnrdB; },
              F2([](const tSnr* p) { return double(20.0f * std::log10(p->fActMinSnr)); }, 3.0));
        group([](const tSnr* p) { return &p->fActThresholdSnr; },
              F2([](const tSnr* p) { return double(p->fActThresholdSnr); }, 50.0));
        group([](const tSnr* p) { return &p->fQualityMinSnr; },
              F2([](const tSnr* p) { return double(p->fQualityMinSnr); }, 0.01));
        group([](const tSnr* p) { return &p->fQualityMaxSnr; },
              F2([](const tSnr* p) { return double(p->fQualityMaxSnr); }, 20.0));
        // Dividing by the frame shift and multiplying by the sample rate turns dB per frame into
        // dB per second. With 0.032 dB per frame, a shift of 256 and 16000 Hz the result is 0.032
        // / 256 * 16000 = 2.00. A shift of 0 gives a value that is not finite, and the fallback
        // 2.0 is used.
        group([](const tSnr* p) { return &p->fScoreSmoothingdBs; }, F2(
                                                                         [](const tSnr* p) {
                                                                             return double(
                                                                                 p->fScoreSmoothing /
                                                                                 static_cast<T_FLOAT>(p->iFrameshift) *
                                                                                 p->fSampleRate);
                                                                         },
                                                                         2.0));
        // Same conversion as for the smoothing rate: 0.048 dB per frame at a shift of 256 and
        // 16000 Hz becomes 3.00 dB per second.
        group([](const tSnr* p) { return &p->fInstatPenaltydBs; }, F2(
                                                                        [](const tSnr* p) {
                                                                            return double(
                                                                                p->fInstatPenalty /
                                                                                static_cast<T_FLOAT>(p->iFrameshift) *
                                                                                p->fSampleRate);
                                                                        },
                                                                        3.0));
        group([](const tSnr* p) { return &p->fHysteresisSnr; },
              F2([](const tSnr* p) { return double(p->fHysteresisSnr); }, 3.0));
        comment("% --- Weights of the quality features for each melband. If nothing is set, 1.0 is used as default");
        // Remembers over all seats whether a weight line was written, which decides about the
        // sample line after the walk.
        bool bAnyWeight = false;
        w.seats(snr, [&](int r, int p, const tMiccombIniSeat*, const tMiccomb* psM) {
            const tSnr* psS = psM->psSnrcomb;
            const IniParamWriter& pw = snrWriter(psS, r, p);
            bool bSeat = false;
            for (int b = 0; b < psS->iNumMelBands; ++b)
            {
                const T_FLOAT* pfWeight = &psS->pfFeatureWeights[b];
                // A weight that is not finite falls back to 1.0, the value
                // a missing line gives.
                const QString value = fixedText(*pfWeight, 2, 1.0, WarnKey(pw, pfWeight));
                // Weights of exactly 1.0 get no line, since a missing line means the same. The
                // text is made before this test so that a weight that is not finite still raises
                // its warning, although its line is then left out as well. The comparison is
                // exact: 1.001 is not skipped and appears as 1.00.
                if (*pfWeight == 1.0f || !std::isfinite(*pfWeight))
                    continue;
                pw.appendLineWithValue(t, J, pfWeight, value);
                bSeat = true;
            }
            // A seat that wrote no weight adds no blank line either, so seats with default weights
            // leave no gaps.
            if (bSeat)
                t += blank;
            bAnyWeight = bAnyWeight || bSeat;
        });
        // Stands in when no seat has a weight of its own. It starts with the comment character, so
        // it shows the form of the key without setting anything.
        if (!bAnyWeight)
            t += J + QStringLiteral("%Combpf Row 0 Pos 0 Miccomb Snrcomb Weight Melband 0 = 0.5") + crlf() + blank;
        comment("% --- Noise and feedback suppression");
        // The keys of this group are found through fields of tSnr, but the values are read from
        // the suppression module, which holds the state in use: bActive for the whole, bTerm1 for
        // noise and bTerm2 for feedback.
        group([](const tSnr* p) { return &p->bNoiseFeedbackSupp; },
              B([](const tSnr* p) { return p->psNoisered->bActive; }));
        group([](const tSnr* p) { return &p->bNoiseSupp; }, B([](const tSnr* p) { return p->psNoisered->bTerm1; }));
        group([](const tSnr* p) { return &p->bFeedbSupp; }, B([](const tSnr* p) { return p->psNoisered->bTerm2; }));
        group([](const tSnr* p) { return &p->fOverestNoisedB; },
              N2([](const tSupp* p) { return double(p->fOverest1dB); }, 0.0));
        group([](const tSnr* p) { return &p->fOverestFeedbdB; },
              N2([](const tSupp* p) { return double(p->fOverest2dB); }, 0.0));
        // The floor is kept in the suppression module as a maximum attenuation in dB, and that
        // number is written under the floor's key without a change of sign.
        group([](const tSnr* p) { return &p->fSpectralFloordB; },
              N2([](const tSupp* p) { return double(p->fMaxAttenuationdB); }, 12.0));
    }

    // --------------------------------------------------- delay compensation
    auto delay = [](const tMiccomb* psM) { return psM->bEnabledDelay && psM->psDelay != nullptr; };
    if (w.any(delay))
    {
        t += iniSectionHeader(J, QStringLiteral("Delay compensation"));
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay tDelay;
        const tTovixAlgCoreModuleType* psDelayType = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayGetType();
        // Shared by both delay parameters. The module type is spelled out in each params call
        // because it cannot be deduced from a lambda.
        const std::function<tDelay*(const tMiccomb*)> delayOf = [](const tMiccomb* psM) { return psM->psDelay; };
        t += w.params<tDelay>(J, delay, psDelayType, delayOf, [](const tDelay* ps) { return &ps->bDelayCorr; });
        t += blank;
        t += w.params<tDelay>(
            J, delay, psDelayType, delayOf, [](const tDelay* ps) { return &ps->fDelayCorrThreshold; },
            [](const IniParamWriter& pw, const void* pv) {
                const T_FLOAT f = *static_cast<const T_FLOAT*>(pv);
                // A finite threshold keeps the table's own number format. The two-decimal form is
                // used only to put the default in place of a value that is not finite, and to warn
                // about it.
                return std::isfinite(f) ? pw.value(pv) : fixedText(f, 2, pw.entry(pv)->dDefault, WarnKey(pw, pv));
            });
        t += blank;
    }

    // ------------------------------------------------------ fixed beamformer
    auto fixedbf = [](const tMiccomb* psM) { return psM->bEnabledFixedbf && psM->psFixedbf != nullptr; };
    if (w.any(fixedbf))
    {
        // This block draws its header by hand, with a rule of 104 dashes above and below the
        // title, where the other blocks call iniSectionHeader.
        const QString rule = J + QStringLiteral("%") + QString(104, QLatin1Char('-')) + crlf();
        t += rule + J + QStringLiteral("% Fixed beamformer ") + crlf() + rule + blank;
        t += J +
             QStringLiteral("% --- Fixed beamformer weight type (0: inverse mic weighting 1: subband SNR weighting)") +
             crlf();
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf tFixedbf;
        // No value function is given, so the weight type is written as the table formats it.
        t += w.params<tFixedbf>(
            J, fixedbf, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfGetType(),
            [](const tMiccomb* psM) { return psM->psFixedbf; }, [](const tFixedbf* ps) { return &ps->iWeightType; });
        t += blank;
    }

    // ----------------------------------------------------------- calibration
    auto calib = [](const tMiccomb* psM) { return psM->bEnabledCalib && psM->psCalib != nullptr; };
    if (w.any(calib))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib tCalib;
        t += iniSectionHeader(J, QStringLiteral("Calibration"));
        // Pairs each field with its number of decimals, in output order. The increment and
        // decrement factors get five, because a factor such as 1.00012 would shrink to 1.00 with
        // two and lose its effect when read back.
        const struct
        {
            T_FLOAT tCalib::*pf;
            int iDecimals;
        } kRows[] = {{&tCalib::fSmoothFactor, 2},   {&tCalib::fIncFactor, 5},      {&tCalib::fDecFactor, 5},
                     {&tCalib::fPowerOffset, 2},    {&tCalib::fMaxCalibFactor, 2}, {&tCalib::fMinCalibFactor, 2}};
        // Each row is a full walk over the seats. The lambdas may hold the row by reference
        // because params() has finished with them before it returns.
        for (const auto& row : kRows)
            t += w.params<tCalib>(
                     J, calib, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibGetType(),
                     [](const tMiccomb* psM) { return psM->psCalib; },
                     [&row](const tCalib* ps) { return &(ps->*row.pf); },
                     [&row](const IniParamWriter& pw, const void* pv) {
                         return fixedValue(pw, pv, row.iDecimals);
                     }) +
                 blank;
    }

    // ---------------------------------------------------- adaptation control
    auto adaptc = [](const tMiccomb* psM) { return psM->bEnabledAdaptc && psM->psAdaptc != nullptr; };
    if (w.any(adaptc))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc tAdaptc;
        // Takes a pointer to member, so a further T_FLOAT of this module needs just one more call.
        // It adds no blank line; the callers do that themselves.
        auto group = [&](T_FLOAT tAdaptc::*pf) {
            return w.params<tAdaptc>(J, adaptc, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcGetType(),
                                     [](const tMiccomb* psM) { return psM->psAdaptc; },
                                     [pf](const tAdaptc* ps) { return &(ps->*pf); }, decimals2);
        };
        t += iniSectionHeader(J, QStringLiteral("Adaptation control"));
        t += J + QStringLiteral("% --- Threshold for voice activity detection in dB") + crlf();
        t += group(&tAdaptc::fControlThreshold) + blank;
        t += J + QStringLiteral("% --- Threshold for subband voice activity detection in dB") + crlf();
        t += group(&tAdaptc::fControlThresholdSbb) + blank;
        t += J + QStringLiteral("% --- Increment an decrement factors for moving average ratio determination") + crlf();
        t += group(&tAdaptc::fIncFactor) + blank;
        t += group(&tAdaptc::fDecFactor) + blank;
        t += J + QStringLiteral("% --- Frequency range for broadband voice activity detection") + crlf();
        t += group(&tAdaptc::fHighVadFreq) + blank;
        t += group(&tAdaptc::fLowVadFreq) + blank;
        t += group(&tAdaptc::fBlockAdaptTime) + blank;
        // No blank line here, as the one after the block follows in any case.
        t += group(&tAdaptc::fInterfcAdaptTime);
    }
    // Written even when the block above was skipped. The same holds after the next two blocks, so
    // the section ends in three blank lines if none of the three sub-modules is in use.
    t += blank;

    // ------------------------------------------------------- blocking matrix
    auto block = [](const tMiccomb* psM) { return psM->bEnabledBlock && psM->psBlock != nullptr; };
    if (w.any(block))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock tBlock;
        // Passes a field and an optional value function on to params(). Integers and switches give
        // nullptr to get the table's text, floats give decimals2.
        auto line = [&](const std::function<const void*(const tBlock*)>& field,
                        const std::function<QString(const IniParamWriter&, const void*)>& value) {
            return w.params<tBlock>(J, block, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockGetType(),
                                    [](const tMiccomb* psM) { return psM->psBlock; }, field, value);
        };
        t += iniSectionHeader(J, QStringLiteral("Blocking matrix"));
        t += line([](const tBlock* ps) { return &ps->iNumFrames; }, nullptr) + blank;
        t += line([](const tBlock* ps) { return &ps->fBasicStepsize; }, decimals2) + blank;
        t += line([](const tBlock* ps) { return &ps->fFilterLimit; }, decimals2) + blank;
        t += line([](const tBlock* ps) { return &ps->bAdaptStepsize; }, nullptr) + blank;
        t += line([](const tBlock* ps) { return &ps->fMaxStepsize; }, decimals2);
    }
    t += blank;

    // --------------------------------------------- interference cancellation
    auto interfc = [](const tMiccomb* psM) { return psM->bEnabledInterfc && psM->psInterfc != nullptr; };
    if (w.any(interfc))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc tInterfc;
        // Same scheme as in the blocking matrix block, bound to the interference module and its
        // filter. The last parameter again leaves its blank line to the common one below.
        auto line = [&](const std::function<const void*(const tInterfc*)>& field,
                        const std::function<QString(const IniParamWriter&, const void*)>& value) {
            return w.params<tInterfc>(J, interfc, TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcGetType(),
                                      [](const tMiccomb* psM) { return psM->psInterfc; }, field, value);
        };
        t += iniSectionHeader(J, QStringLiteral("Interference cancellation"));
        t += line([](const tInterfc* ps) { return &ps->bLimitFilter; }, nullptr) + blank;
        t += line([](const tInterfc* ps) { return &ps->fFilterLimit; }, decimals2) + blank;
        t += line([](const tInterfc* ps) { return &ps->iNumFrames; }, nullptr) + blank;
        t += line([](const tInterfc* ps) { return &ps->fStepsize; }, decimals2);
    }
    t += blank;
    return t;
}
