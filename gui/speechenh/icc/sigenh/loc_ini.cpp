/*
 * Produces the localisation part of the parameter text as one growing string, grouped by parameter
 * and not by seat: each heading is followed by the lines of all seats that qualify. A seat
 * qualifies when its localisation is enabled and present. A cached writer per seat makes the key
 * for a field from the field's address, so a line needs both the address and the text of the
 * value. Small local functions capture the string and append to it, which makes their call order
 * the order of the text.
 */
#include "gui/speechenh/icc/sigenh/loc_ini.h"

#include <cmath>
#include <functional>

#include "core/speechenh/icc/sigenh/combpf.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

using namespace sigenh_ini;

namespace
{
typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tLocIniSeat;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfLoc tLoc;
}  // namespace

QString writeCombpfLocIniSection(tLocIniSeat*** pppsCombpf, T_INT iNumRows, const T_INT* piNumTalkersPerRow, QString I)
{
    QString t = iniSectionHeader(I, QStringLiteral("Localization"));
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSpeechenhIccSigenhCombpfLocGetType();
    // Each seat's writer, its prefix made once.
    IniParamWriterCache writers;
    // Every parameter block goes through this visitor, so all of them cover the same seats. The
    // cache lives outside it, which lets the writers be used again from block to block.
    auto seats = [&](auto visit) {
        forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tLocIniSeat* s) {
            if (s->bEnabledLoc && s->psLoc != nullptr)
                visit(s->psLoc, writers.get(psType->ppsTables[0], psType->ppsTables[1], s->psLoc, [&] {
                    // Row 0 and position 1 give the prefix Combpf Row 0 Pos 1.
                    return QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p);
                }));
        });
    };
    // The switch's key has no blanks.
    forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tLocIniSeat* s) {
        // Builds its own writer instead of asking the cache, because the cached one for this
        // localisation carries the prefix with blanks. The test repeats the one in the visitor
        // above, so a seat has a switch line exactly when it has parameter lines.
        if (s->bEnabledLoc && s->psLoc != nullptr)
            IniParamWriter({psType->ppsTables[0], psType->ppsTables[1]}, s->psLoc,
                           QStringLiteral("CombpfRow%1Pos%2").arg(r).arg(p))
                .appendLineWithValue(t, I, &s->psLoc->bActive, iniBoolText(s->psLoc->bActive != 0));
    });
    // One line per seat: the value as the localisation holds it (key: the
    // line up to the value, for the warning of a value that is not finite).
    typedef std::function<QString(const tLoc*, const WarnKey&)> Value;
    // The address goes to both the writer and the warning key, so a warning names the same
    // parameter as the line being written.
    auto line = [&](const tLoc* L, const IniParamWriter& w, const void* pv, const Value& value) {
        w.appendLineWithValue(t, I, pv, value(L, WarnKey(w, pv, &I)));
    };
    // Writes the blank lines, the comment lines and then one line per seat. The field function
    // supplies only the address that determines the key, the value function the text; the two may
    // refer to different members, as the FFT order below shows.
    auto block = [&](const QStringList& comments, const std::function<const void*(const tLoc*)>& field,
                     const Value& value, int iBlankLines = 1) {
        for (int i = 0; i < iBlankLines; ++i)
            t += crlf();
        for (const QString& c : comments)
            t += I + c + crlf();
        seats([&](const tLoc* L, const IniParamWriter& w) { line(L, w, field(L), value); });
    };
    auto integer = [](const tLoc*, int i) { return intText(i); };
    t += crlf();
    t += I + QStringLiteral("% --- Subbands for localization processing ") + crlf();
    // Both bounds of a seat stay together, followed by a blank line. This differs from the blocks
    // below, which write one line per seat.
    seats([&](const tLoc* L, const IniParamWriter& w) {
        w.appendLineWithValue(t, I, &L->iLowerProcSbbBound, integer(L, L->iLowerProcSbbBound));
        w.appendLineWithValue(t, I, &L->iUpperProcSbbBound, integer(L, L->iUpperProcSbbBound));
        t += crlf();
    });
    t += crlf();
    t += I + QStringLiteral("% --- Microphone mapping for localization ") + crlf();
    seats([&](const tLoc* L, const IniParamWriter& w) {
        const int M = L->iMicPerTalker;
        // The map stores each microphone pair once, with row m holding the partners above m. For 4
        // microphones the rows have 3, 2 and 1 entries, and the pair of 1 and 3 is at [1][1]. A
        // seat with one microphone writes nothing.
        for (int m = 0; m + 1 < M; ++m)
        {
            for (int k = m + 1; k < M; ++k)
            {
                const T_BOOL* pb = &L->ppbLocMicMap[m][k - m - 1];
                // Any non-zero entry is written as 1, and as a number rather than with the text
                // used for the switches.
                w.appendLineWithValue(t, I, pb, intText(*pb != 0 ? 1 : 0));
            }
            t += crlf();
        }
    });
    // The floating-point blocks pass the key on, as only such values can fail to be finite; the
    // integer and flag blocks ignore it.
    block({QStringLiteral("% --- Smoothing constant for cpsd computation in dB per second ")},
          [](const tLoc* L) { return &L->fCpsdSmoothdBSec; },
          [](const tLoc* L, const WarnKey& key) { return exactText(L->fCpsdSmoothdBSec, 2, 18.0, key); });
    block({QStringLiteral("% --- Maximum allowed delay between 2 mics in ms ")},
          [](const tLoc* L) { return &L->fMaxDelayMs; },
          [](const tLoc* L, const WarnKey& key) { return exactText(L->fMaxDelayMs, 2, 1.0, key); });
    block({QStringLiteral("% --- PSD weighting for gcc method. 0: no weight, 1: PHAT ")},
          [](const tLoc* L) { return &L->iWeightType; },
          [](const tLoc* L, const WarnKey&) { return intText(L->iWeightType); });
    // The key comes from the field the order is read into, but the number written is the integer
    // order held by the localisation.
    block({QStringLiteral("% --- FFT order for GCC computation ")}, [](const tLoc* L) { return &L->fGccFftOrderRead; },
          [](const tLoc* L, const WarnKey&) { return intText(L->iGccFftOrder); });
    block({QStringLiteral("% --- Check for voice activity ")}, [](const tLoc* L) { return &L->bUseVad; },
          [](const tLoc* L, const WarnKey&) { return iniBoolText(L->bUseVad != 0); });
    block({QStringLiteral("% --- Check desired direction ")}, [](const tLoc* L) { return &L->bUseDirectionCheck; },
          [](const tLoc* L, const WarnKey&) { return iniBoolText(L->bUseDirectionCheck != 0); });
    block({QStringLiteral("% --- Dimensionality of the used microphone array 0: single microphone 1: microphones "
                          "in a row "),
           QStringLiteral("%     2: microphones in a two dimensioanal plane geometry ")},
          [](const tLoc* L) { return &L->iArrayDimension; },
          [](const tLoc* L, const WarnKey&) { return intText(L->iArrayDimension); });
    t += crlf();
    t += I + QStringLiteral("% --- Default microphones for direction check. Direction angle determined between "
                            "Default Mic 0 an 1. ") +
         crlf();
    t += I + QStringLiteral("%     Default mic 2 is used for 2D arrays to get rid of symmetires and achieve unique "
                            "direction  ") +
         crlf();
    t += I + QStringLiteral("%     Mic 0 < Mic 1 < Mic 2!  ") + crlf();
    // Written without the block helper because each seat has three lines here. The loop does not
    // depend on the seat's microphone count, so piDefaultMic must hold three entries for every
    // seat.
    seats([&](const tLoc* L, const IniParamWriter& w) {
        for (int d = 0; d < 3; ++d)
            w.appendLineWithValue(t, I, &L->piDefaultMic[d], intText(L->piDefaultMic[d]));
    });
    block({QStringLiteral("% --- Distance between default mic 0 and default mic 1 in m ")},
          [](const tLoc* L) { return &L->fMicDistance; },
          [](const tLoc* L, const WarnKey& key) { return generalText(L->fMicDistance, 0.05, key); });
    block({QStringLiteral("% --- Desired direction of the beamformer in degrees")},
          [](const tLoc* L) { return &L->fDesiredBeamDirection; },
          [](const tLoc* L, const WarnKey& key) { return generalText(L->fDesiredBeamDirection, 0.0, key); });
    // The closing 2 asks for two blank lines before this comment instead of the usual one.
    block({QStringLiteral("% --- Maximum opining angle of the desired direction in degrees")},
          [](const tLoc* L) { return &L->fMaxOpeningAngle; },
          [](const tLoc* L, const WarnKey& key) { return generalText(L->fMaxOpeningAngle, 120.0, key); }, 2);
    // Ends the section with a blank line, which sets it apart from whatever the caller appends.
    t += crlf();
    return t;
}
