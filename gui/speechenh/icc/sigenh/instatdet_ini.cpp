#include "gui/speechenh/icc/sigenh/instatdet_ini.h"

#include <cmath>
#include <functional>

#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_text.h"

using namespace sigenh_ini;

namespace
{
typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSeat;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet tInstat;
}  // namespace

int instatdetExtensionHz(int iBins, T_FLOAT fSampleRate, int iFftSize)
{
    if (iBins <= 0 || iFftSize <= 0 || !(fSampleRate > 0.0f))
        return 0;
    const double fs = fSampleRate, N = iFftSize;
    int h = static_cast<int>(std::ceil(double(iBins) * fs / N));
    // The reader's rule, in the reader's arithmetic.
    auto bins = [&](int hz) { return static_cast<int>(std::floor(N * hz / fs)); };
    while (h > 0 && bins(h - 1) >= iBins)
        --h;
    while (bins(h) < iBins)
        ++h;
    return h;
}

QString writeInstatdetIniSection(tSeat*** pppsCombpf, T_INT iNumRows, const T_INT* piNumTalkersPerRow, QString I)
{
    QString t = iniSectionHeader(I, QStringLiteral("Instationary noise detection"));
    auto seats = [&](const std::function<void(int, int, const tSeat*, const tInstat*)>& visit) {
        forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tSeat* s) {
            if (s->bEnabledInstatdet && s->psInstatdet != nullptr)
                visit(r, p, s, s->psInstatdet);
        });
    };
    // The detection's own switch, read by the seat's init.
    seats([&](int r, int p, const tSeat*, const tInstat* S) {
        t += I + QStringLiteral("ActiveSigenhCombpfRow%1Pos%2Instatdet").arg(r).arg(p) + QStringLiteral(" = ") +
             iniBoolText(S->bActive != 0) + crlf();
    });
    t += crlf();
    typedef std::function<QString(const tSeat*, const tInstat*, const QString&)> Value;
    auto group = [&](const char* pcName, const Value& value) {
        seats([&](int r, int p, const tSeat* s, const tInstat* S) {
            const QString key = I + QStringLiteral("Combpf Row %1 Pos %2 Instatdet ").arg(r).arg(p) +
                                QString::fromLatin1(pcName) + QStringLiteral(" = ");
            t += key + value(s, S, key) + crlf();
        });
        t += crlf();
    };
    auto heading = [&](const char* pcText) { t += I + QString::fromLatin1(pcText) + crlf(); };
    auto fixed = [](T_FLOAT tInstat::*member, double fallback) {
        return Value([member, fallback](const tSeat*, const tInstat* S, const QString& key) {
            return exactText(S->*member, 2, fallback, key);
        });
    };
    auto general = [](T_FLOAT tInstat::*member, double fallback) {
        return Value([member, fallback](const tSeat*, const tInstat* S, const QString& key) {
            return generalText(S->*member, fallback, key);
        });
    };
    auto boolean = [](T_BOOL tInstat::*member) {
        return Value([member](const tSeat*, const tInstat* S, const QString&) { return iniBoolText(S->*member != 0); });
    };
    // Per-second rates of the score in percent of the score range.
    auto rate = [](T_FLOAT tInstat::*member, double fallback) {
        return Value([member, fallback](const tSeat* s, const tInstat* S, const QString& key) {
            const double dFactor = (double(s->iFrameshift) / double(s->fSampleRate)) *
                                   (double(S->fScoreUpperLimit) - double(S->fScoreLowerLimit)) / 100.0;
            return fixedText(dFactor != 0.0 ? double(S->*member) / dFactor : fallback, 2, fallback, key);
        });
    };

    group("Num Mel Bands", [](const tSeat*, const tInstat* S, const QString&) { return intText(S->iNumMelBands); });
    heading("% --- Wind noise detection and estimation");
    group("Active Wind Noise Est", boolean(&tInstat::bActiveWindNoiseEst));
    group("WindEst Psd Smooth Const", general(&tInstat::fWindEstPsdSmoothConst, 60.0));
    group("WindEst Psd Norm Speech Threshold", general(&tInstat::fWindEstPsdNormSpeechThreshold, 0.5));
    group("WindEst Detect Range Low Hz", general(&tInstat::fWindEstDetectRangeLowHz, 0.0));
    group("WindEst Detect Range High Hz", general(&tInstat::fWindEstDetectRangeHighHz, 400.0));
    group("WindEst Detect Threshold", general(&tInstat::fWindEstDetectThreshold, 0.2));
    group("WindEst Weight", general(&tInstat::fWindEstWeight, 0.9));
    group("WindEst Detect Threshold Sbb", general(&tInstat::fWindEstDetectThresholdSbb, 0.7));
    heading("% --- Reference spectrum generation");
    group("Smoothing Time Constant", fixed(&tInstat::fSmoothingTimeConstant, 300.0));
    group("Active Offset Corr", boolean(&tInstat::bActiveOffsetCorr));
    group("Offset Vad Min SNR", fixed(&tInstat::fOffsetVadMinSNR, 10.0));
    group("Offset Vad Min SFR", fixed(&tInstat::fOffsetVadMinSFR, 10.0));
    group("Offset Vad Act Threshold", [](const tSeat*, const tInstat* S, const QString& key) {
        return fixedText(100.0 * double(S->fOffsetVadActThreshold), 2, 50.0, key);
    });
    group("Offset Corr Change", [](const tSeat* s, const tInstat* S, const QString& key) {
        return fixedText(double(S->fOffsetCorrChange) / double(s->iFrameshift) * double(s->fSampleRate), 2, 0.5,
                         key);
    });
    group("Offset Corr Max Corr", fixed(&tInstat::fOffsetCorrMaxCorr, 6.0));
    heading("% --- Instationary noise magnitude estimation");
    group("Threshold Diff", fixed(&tInstat::fThresholdDiff, 10.0));
    group("Comfort Noise Threshold", fixed(&tInstat::fComfortNoiseThreshold, 10.0));
    group("Comfort Noise Extension In Hz", [](const tSeat* s, const tInstat* S, const QString&) {
        return intText(instatdetExtensionHz(S->iComfortNoiseExtension, s->fSampleRate, s->iFftOrder));
    });
    heading("% --- Instationary noise detection (long term), ");
    heading("%     increment and decrement in percent of the score range per second");
    group("Threshold", fixed(&tInstat::fInstatDetThreshold, 15.0));
    group("Score Lower Limit", fixed(&tInstat::fScoreLowerLimit, 0.0));
    group("Score Upper Limit", fixed(&tInstat::fScoreUpperLimit, 100.0));
    group("Score Threshold", fixed(&tInstat::fScoreThreshold, 75.0));
    group("Score Increment", rate(&tInstat::fScoreIncrement, 75.0));
    group("Score Decrement", rate(&tInstat::fScoreDecrement, 5.0));
    return t;
}
