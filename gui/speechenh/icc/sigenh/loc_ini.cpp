#include "gui/speechenh/icc/sigenh/loc_ini.h"

#include <cmath>
#include <functional>

#include "core/speechenh/icc/sigenh/combpf.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_text.h"

using namespace sigenh_ini;

namespace
{
typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSeat;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfLoc tLoc;
}  // namespace

QString writeCombpfLocIniSection(tSeat*** pppsCombpf, T_INT iNumRows, const T_INT* piNumTalkersPerRow, QString I)
{
    QString t = iniSectionHeader(I, QStringLiteral("Localization"));
    auto seats = [&](const std::function<void(int, int, const tLoc*, const QString&)>& visit) {
        forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tSeat* s) {
            if (s->bEnabledLoc && s->psLoc != nullptr)
                visit(r, p, s->psLoc, I + QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p));
        });
    };
    seats([&](int r, int p, const tLoc* L, const QString&) {
        t += I + QStringLiteral("ActiveSigenhCombpfRow%1Pos%2Loc").arg(r).arg(p) + QStringLiteral(" = ") +
             iniBoolText(L->bActive != 0) + crlf();
    });
    auto block = [&](const QStringList& comments, const char* pcKey,
                     const std::function<QString(const tLoc*, const QString&)>& value, int iBlankLines = 1) {
        for (int i = 0; i < iBlankLines; ++i)
            t += crlf();
        for (const QString& c : comments)
            t += I + c + crlf();
        seats([&](int, int, const tLoc* L, const QString& lead) {
            const QString key = lead + QString::fromLatin1(pcKey);
            t += key + value(L, key) + crlf();
        });
    };
    t += crlf();
    t += I + QStringLiteral("% --- Subbands for localization processing ") + crlf();
    seats([&](int, int, const tLoc* L, const QString& lead) {
        t += lead + QStringLiteral(" Loc Lower Proc Sbb Bound  = ") + intText(L->iLowerProcSbbBound) + crlf();
        t += lead + QStringLiteral(" Loc Upper Proc Sbb Bound  = ") + intText(L->iUpperProcSbbBound) + crlf();
        t += crlf();
    });
    t += crlf();
    t += I + QStringLiteral("% --- Microphone mapping for localization ") + crlf();
    seats([&](int, int, const tLoc* L, const QString& lead) {
        const int M = L->iMicPerTalker;
        for (int m = 0; m + 1 < M; ++m)
        {
            for (int k = m + 1; k < M; ++k)
                t += lead + QStringLiteral(" Loc Mic %1 Mic %2 Map = ").arg(m).arg(k) +
                     intText(L->ppbLocMicMap[m][k - m - 1] != 0 ? 1 : 0) + crlf();
            t += crlf();
        }
    });
    block({QStringLiteral("% --- Smoothing constant for cpsd computation in dB per second ")},
          " Loc Cpsd Smooth dB Sec = ",
          [](const tLoc* L, const QString& key) { return exactText(L->fCpsdSmoothdBSec, 2, 18.0, key); });
    block({QStringLiteral("% --- Maximum allowed delay between 2 mics in ms ")}, " Loc Max Delay Ms = ",
          [](const tLoc* L, const QString& key) { return exactText(L->fMaxDelayMs, 2, 1.0, key); });
    block({QStringLiteral("% --- PSD weighting for gcc method. 0: no weight, 1: PHAT ")}, " Loc Weight Type = ",
          [](const tLoc* L, const QString&) { return intText(L->iWeightType); });
    block({QStringLiteral("% --- FFT order for GCC computation ")}, " Loc Gcc Fft Order = ",
          [](const tLoc* L, const QString&) { return intText(L->iGccFftOrder); });
    block({QStringLiteral("% --- Check for voice activity ")}, " Loc Use Vad = ",
          [](const tLoc* L, const QString&) { return iniBoolText(L->bUseVad != 0); });
    block({QStringLiteral("% --- Check desired direction ")}, " Loc Use Direction Check = ",
          [](const tLoc* L, const QString&) { return iniBoolText(L->bUseDirectionCheck != 0); });
    block({QStringLiteral("% --- Dimensionality of the used microphone array 0: single microphone 1: microphones "
                          "in a row "),
           QStringLiteral("%     2: microphones in a two dimensioanal plane geometry ")},
          " Loc Array Dimension = ", [](const tLoc* L, const QString&) { return intText(L->iArrayDimension); });
    t += crlf();
    t += I + QStringLiteral("% --- Default microphones for direction check. Direction angle determined between "
                            "Default Mic 0 an 1. ") +
         crlf();
    t += I + QStringLiteral("%     Default mic 2 is used for 2D arrays to get rid of symmetires and achieve unique "
                            "direction  ") +
         crlf();
    t += I + QStringLiteral("%     Mic 0 < Mic 1 < Mic 2!  ") + crlf();
    seats([&](int, int, const tLoc* L, const QString& lead) {
        for (int d = 0; d < 3; ++d)
            t += lead + QStringLiteral(" Loc Default Mic %1 = ").arg(d) + intText(L->piDefaultMic[d]) + crlf();
    });
    block({QStringLiteral("% --- Distance between default mic 0 and default mic 1 in m ")}, " Loc Mic Distance = ",
          [](const tLoc* L, const QString& key) { return generalText(L->fMicDistance, 0.05, key); });
    block({QStringLiteral("% --- Desired direction of the beamformer in degrees")}, " Loc Desired Beam Direction = ",
          [](const tLoc* L, const QString& key) { return generalText(L->fDesiredBeamDirection, 0.0, key); });
    block({QStringLiteral("% --- Maximum opining angle of the desired direction in degrees")},
          " Loc Max Opening Angle = ",
          [](const tLoc* L, const QString& key) { return generalText(L->fMaxOpeningAngle, 120.0, key); }, 2);
    t += crlf();
    return t;
}
