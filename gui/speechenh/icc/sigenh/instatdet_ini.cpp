/*
 * Writes the instationary noise detection's part of the INI text from the live structs. A group
 * call handles one key: it visits the seats with an enabled detection, finds the field that names
 * the entry and asks a value function for the text. Field and value are separate because some
 * entries are named after a user-unit field while the number is converted back from the one
 * processing uses. The order of the group calls is the order of the keys in the file.
 */
#include "gui/speechenh/icc/sigenh/instatdet_ini.h"

#include <cmath>
#include <functional>

#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

using namespace sigenh_ini;

namespace
{
typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSeat;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet tInstat;
}  // namespace

// For 3 bins at 16000 Hz and an FFT length of 512, 3 * 16000 / 512 = 93.75 is rounded up to 94.
// Reading back gives floor(3.008) = 3, whereas 93 Hz would give floor(2.976) = 2.
int instatdetExtensionHz(int iBins, T_FLOAT fSampleRate, int iFftSize)
{
    // The negated comparison also catches a NaN sample rate, which would pass a test for <= 0.
    if (iBins <= 0 || iFftSize <= 0 || !(fSampleRate > 0.0f))
        return 0;
    const double fs = fSampleRate, N = iFftSize;
    int h = static_cast<int>(std::ceil(double(iBins) * fs / N));
    // The reader's rule, in the reader's arithmetic.
    auto bins = [&](int hz) { return static_cast<int>(std::floor(N * hz / fs)); };
    // Rounding in the division can leave the first guess one off in either direction. This loop
    // steps down while a smaller Hz value still reaches the bins, the next one steps up until they
    // are reached.
    while (h > 0 && bins(h - 1) >= iBins)
        --h;
    while (bins(h) < iBins)
        ++h;
    return h;
}

QString writeInstatdetIniSection(tSeat*** pppsCombpf, T_INT iNumRows, const T_INT* piNumTalkersPerRow, QString I)
{
    QString t = iniSectionHeader(I, QStringLiteral("Instationary noise detection"));
    // The one place that decides which seats are written. It also hands the detection struct to
    // the visitor, which can then use it without a null check.
    auto seats = [&](auto visit) {
        forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tSeat* s) {
            if (s->bEnabledInstatdet && s->psInstatdet != nullptr)
                visit(r, p, s, s->psInstatdet);
        });
    };
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetGetType()->ppsTables[0];
    // The detection's own switch, its key without blanks.
    seats([&](int r, int p, const tSeat*, const tInstat* S) {
        IniParamWriter(psTable, S, QStringLiteral("CombpfRow%1Pos%2").arg(r).arg(p))
            .appendLineWithValue(t, I, &S->bActive, iniBoolText(S->bActive != 0));
    });
    t += crlf();
    // One line per seat: the entry of the field, the value as the detection
    // holds it now (key: the line up to the value, for the warning of a
    // value that is not finite).
    typedef std::function<QString(const tSeat*, const tInstat*, const WarnKey&)> Value;
    typedef std::function<const void*(const tInstat*)> Field;
    // Shared by the groups below, so that a seat's writer can be reused from key to key.
    IniParamWriterCache writers;
    auto group = [&](const Field& field, const Value& value) {
        seats([&](int r, int p, const tSeat* s, const tInstat* S) {
            const IniParamWriter& w =
                writers.get(psTable, S, [&] { return QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p); });
            const void* pv = field(S);
            // The WarnKey only points to the writer and the indent, so it is built inside the call
            // and must not be kept by a value function.
            w.appendLineWithValue(t, I, pv, value(s, S, WarnKey(w, pv, &I)));
        });
        t += crlf();
    };
    auto heading = [&](const char* pcText) { t += I + QString::fromLatin1(pcText) + crlf(); };
    // Accepts a member of any type and yields its address within a seat's struct. The member
    // pointer is captured by value because the returned function outlives this call.
    auto at = [](auto tInstat::*member) { return Field([member](const tInstat* S) { return &(S->*member); }); };
    auto fixed = [](T_FLOAT tInstat::*member, double fallback) {
        return Value([member, fallback](const tSeat*, const tInstat* S, const WarnKey& key) {
            // Two decimals are the normal layout, but a stored 0.046 is written as 0.046 and not
            // as 0.05. The fallback is used only for a non-finite value.
            return exactText(S->*member, 2, fallback, key);
        });
    };
    auto general = [](T_FLOAT tInstat::*member, double fallback) {
        return Value([member, fallback](const tSeat*, const tInstat* S, const WarnKey& key) {
            return generalText(S->*member, fallback, key);
        });
    };
    auto boolean = [](T_BOOL tInstat::*member) {
        return Value([member](const tSeat*, const tInstat* S, const WarnKey&) { return iniBoolText(S->*member != 0); });
    };
    // Per-second rates of the score in percent of the score range.
    auto rate = [](T_FLOAT tInstat::*member, double fallback) {
        return Value([member, fallback](const tSeat* s, const tInstat* S, const WarnKey& key) {
            // Converts a change per frame into percent of the score range per second. With a frame
            // shift of 128 at 16000 Hz and limits of 0 and 100, the factor is 0.008 * 100 / 100 =
            // 0.008, so 0.6 per frame is written as 75.00.
            const double dFactor = (double(s->iFrameshift) / double(s->fSampleRate)) *
                                   (double(S->fScoreUpperLimit) - double(S->fScoreLowerLimit)) / 100.0;
            // Equal score limits make the factor zero; the fallback then avoids the division.
            return fixedText(dFactor != 0.0 ? double(S->*member) / dFactor : fallback, 2, fallback, key);
        });
    };
    group(at(&tInstat::iNumMelBands),
          [](const tSeat*, const tInstat* S, const WarnKey&) { return intText(S->iNumMelBands); });
    heading("% --- Wind noise detection and estimation");
    group(at(&tInstat::bActiveWindNoiseEst), boolean(&tInstat::bActiveWindNoiseEst));
    group(at(&tInstat::fWindEstPsdSmoothConst), general(&tInstat::fWindEstPsdSmoothConst, 60.0));
    group(at(&tInstat::fWindEstPsdNormSpeechThreshold), general(&tInstat::fWindEstPsdNormSpeechThreshold, 0.5));
    group(at(&tInstat::fWindEstDetectRangeLowHz), general(&tInstat::fWindEstDetectRangeLowHz, 0.0));
    group(at(&tInstat::fWindEstDetectRangeHighHz), general(&tInstat::fWindEstDetectRangeHighHz, 400.0));
    group(at(&tInstat::fWindEstDetectThreshold), general(&tInstat::fWindEstDetectThreshold, 0.2));
    group(at(&tInstat::fWindEstWeight), general(&tInstat::fWindEstWeight, 0.9));
    group(at(&tInstat::fWindEstDetectThresholdSbb), general(&tInstat::fWindEstDetectThresholdSbb, 0.7));
    heading("% --- Reference spectrum generation");
    group(at(&tInstat::fSmoothingTimeConstant), fixed(&tInstat::fSmoothingTimeConstant, 300.0));
    group(at(&tInstat::bActiveOffsetCorr), boolean(&tInstat::bActiveOffsetCorr));
    group(at(&tInstat::fOffsetVadMinSNR), fixed(&tInstat::fOffsetVadMinSNR, 10.0));
    group(at(&tInstat::fOffsetVadMinSFR), fixed(&tInstat::fOffsetVadMinSFR, 10.0));
    // The entry is named after the percent field, but the number comes from the fraction: 0.5 is
    // written as 50.00.
    group(at(&tInstat::fOffsetVadActThresholdPercent), [](const tSeat*, const tInstat* S, const WarnKey& key) {
        return fixedText(100.0 * double(S->fOffsetVadActThreshold), 2, 50.0, key);
    });
    // The change per frame is turned into one per second: 0.004 with a frame shift of 128 at 16000
    // Hz gives 0.004 / 128 * 16000 = 0.50.
    group(at(&tInstat::fOffsetCorrChangedBs), [](const tSeat* s, const tInstat* S, const WarnKey& key) {
        return fixedText(double(S->fOffsetCorrChange) / double(s->iFrameshift) * double(s->fSampleRate), 2, 0.5,
                         key);
    });
    group(at(&tInstat::fOffsetCorrMaxCorr), fixed(&tInstat::fOffsetCorrMaxCorr, 6.0));
    heading("% --- Instationary noise magnitude estimation");
    group(at(&tInstat::fThresholdDiff), fixed(&tInstat::fThresholdDiff, 10.0));
    group(at(&tInstat::fComfortNoiseThreshold), fixed(&tInstat::fComfortNoiseThreshold, 10.0));
    // The detection holds bins while the key is in Hz, so the seat's sample rate and FFT length
    // are needed to convert back.
    group(at(&tInstat::iComfortNoiseExtensionHz), [](const tSeat* s, const tInstat* S, const WarnKey&) {
        return intText(instatdetExtensionHz(S->iComfortNoiseExtension, s->fSampleRate, s->iFftOrder));
    });
    heading("% --- Instationary noise detection (long term), ");
    heading("%     increment and decrement in percent of the score range per second");
    group(at(&tInstat::fInstatDetThreshold), fixed(&tInstat::fInstatDetThreshold, 15.0));
    group(at(&tInstat::fScoreLowerLimit), fixed(&tInstat::fScoreLowerLimit, 0.0));
    group(at(&tInstat::fScoreUpperLimit), fixed(&tInstat::fScoreUpperLimit, 100.0));
    group(at(&tInstat::fScoreThreshold), fixed(&tInstat::fScoreThreshold, 75.0));
    // The rates depend on the score limits as they are now, so the same per-frame step gives
    // another percentage once a limit changes.
    group(at(&tInstat::fScoreIncrementPercent), rate(&tInstat::fScoreIncrement, 75.0));
    group(at(&tInstat::fScoreDecrementPercent), rate(&tInstat::fScoreDecrement, 5.0));
    return t;
}
