#include "gui/speechenh/icc/sigenh/miccomb_ini.h"

#include <cmath>
#include <functional>

#include "core/common/noisered.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_text.h"

using namespace sigenh_ini;

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSeat;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb tMiccomb;

QString seatPart(const char* pcLead, int r, int p)
{
    return QString::fromLatin1(pcLead) + QString::number(r) + QStringLiteral(" Pos ") + QString::number(p);
}

class tWriter
{
public:
    tWriter(tSeat*** ppps, int iRows, const T_INT* piSeats) : m_ppps(ppps), m_iRows(iRows), m_piSeats(piSeats) {}

    // Every seat with an enabled combination whose filter holds.
    void seats(const std::function<bool(const tMiccomb*)>& filter,
               const std::function<void(int, int, const tSeat*, const tMiccomb*)>& visit) const
    {
        forEachSeat(m_ppps, m_iRows, m_piSeats, [&](int r, int p, tSeat* ps) {
            if (ps->bEnabledMiccomb && ps->psMiccomb != nullptr && filter(ps->psMiccomb))
                visit(r, p, ps, ps->psMiccomb);
        });
    }
    bool any(const std::function<bool(const tMiccomb*)>& filter) const
    {
        bool bAny = false;
        seats(filter, [&](int, int, const tSeat*, const tMiccomb*) { bAny = true; });
        return bAny;
    }
    // One line per seat of the filter: indent, seat part, key text, value.
    QString group(const QString& indent, const char* pcLead, const char* pcKey,
                  const std::function<bool(const tMiccomb*)>& filter,
                  const std::function<QString(const tSeat*, const tMiccomb*, const QString&)>& value) const
    {
        QString text;
        seats(filter, [&](int r, int p, const tSeat* ps, const tMiccomb* psM) {
            const QString key = seatPart(pcLead, r, p) + QString::fromLatin1(pcKey);
            text += indent + key + value(ps, psM, key) + crlf();
        });
        return text;
    }

private:
    tSeat*** m_ppps;
    int m_iRows;
    const T_INT* m_piSeats;
};

bool all(const tMiccomb*)
{
    return true;
}

QString boolText(T_BOOL b)
{
    return iniBoolText(b != 0);
}

}  // namespace

QString writeCombpfMiccombIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                     const T_INT* piNumTalkersPerRow, QString indent)
{
    const tWriter w(pppsCombpf, iNumRows, piNumTalkersPerRow);
    const QString I = indent;
    const QString J = I + QStringLiteral("   ");
    const QString blank = crlf();
    QString t = iniSectionHeader(I, QStringLiteral("Microphone combination"));

    w.seats(all, [&](int r, int p, const tSeat*, const tMiccomb* psM) {
        t += I + QStringLiteral("ActiveSigenhCombpfRow%1Pos%2Miccomb").arg(r).arg(p) + QStringLiteral(" = ") +
             boolText(psM->bActive) + crlf();
    });
    t += blank;
    t += I + QStringLiteral("% --- Microphone combiner type: 0 = SNR-based combiner 1: fixed beamformer,") + crlf();
    t += I +
         QStringLiteral("%      2 = GSC beamformer with fixed blocking matrix, 3 = GSC beamformer with adaptive "
                        "blocking matrix )") +
         crlf();
    t += w.group(I, "Combpf Row ", " Miccomb Type = ", all,
                 [](const tSeat* psS, const tMiccomb*, const QString&) {
                     return intText(TovixAlgCoreSpeechenhIccSigenhCombpfNextType(psS));
                 });
    t += blank;

    t += I + QStringLiteral("% --- Enable submodules ") + crlf();
    w.seats(all, [&](int r, int p, const tSeat*, const tMiccomb* psM) {
        const struct
        {
            const char* pcKey;
            T_BOOL b;
        } kFlags[] = {{" Miccomb Delay        = ", psM->bEnabledDelay},
                      {" Miccomb Calib        = ", psM->bEnabledCalib},
                      {" Miccomb Adaptc       = ", psM->bEnabledAdaptc},
                      {" Miccomb Block        = ", psM->bEnabledBlock},
                      {" Miccomb Fixedbf      = ", psM->bEnabledFixedbf},
                      {" Miccomb Interfc      = ", psM->bEnabledInterfc},
                      {" Miccomb Resinterfest = ", psM->bEnabledResinterfest},
                      {" Miccomb Snrcomb      = ", psM->bEnabledSnrcomb}};
        for (const auto& f : kFlags)
            t += I + seatPart("Enabled Combpf Row ", r, p) + QString::fromLatin1(f.pcKey) + boolText(f.b) + crlf();
        t += blank;
    });
    t += blank;

    t += I +
         QStringLiteral("% --- Determine microphones per microphone array (corresponds to the output mapping given by "
                        "signal selection) ") +
         crlf();
    w.seats(all, [&](int r, int p, const tSeat*, const tMiccomb* psM) {
        // The count of the tables comes first, so that a file with several
        // tables reads all of them back.
        t += I + QStringLiteral("Combpf Miccomb Row %1 Pos %2 Num Comb = ").arg(r).arg(p) + intText(psM->iNumComb) +
             crlf();
        for (int k = 0; k < psM->iNumComb; ++k)
            for (int m = 0; m < psM->iMicPerTalker; ++m)
                t += I + seatPart("Combpf Row ", r, p) +
                     QStringLiteral(" Miccomb Mics Used Array %1 Mic %2 = ").arg(k).arg(m) +
                     boolText(psM->ppbMiccombMicsUsed[k][m]) + crlf();
        t += blank;
    });

    // ------------------------------------------------ SNR-based combination
    auto snr = [](const tMiccomb* psM) { return psM->bEnabledSnrcomb && psM->psSnrcomb != nullptr; };
    if (w.any(snr))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb tSnr;
        auto S = [](const tMiccomb* psM) -> const tSnr* { return psM->psSnrcomb; };
        auto F2 = [](double (*get)(const tSeat*, const tSnr*), double d) {
            return [get, d](const tSeat* ps, const tMiccomb* psM, const QString& key) {
                return fixedText(get(ps, psM->psSnrcomb), 2, d, key);
            };
        };
        auto group = [&](const char* pcLead, const char* pcKey,
                         const std::function<QString(const tSeat*, const tMiccomb*, const QString&)>& value) {
            t += w.group(J, pcLead, pcKey, snr, value) + blank;
        };
        auto comment = [&](const char* pc) { t += J + QString::fromLatin1(pc) + crlf(); };
        t += iniSectionHeader(J, QStringLiteral("SNR-based combination"));
        group("Active Combpf Row ", " Miccomb Snrcomb = ", [&](const tSeat*, const tMiccomb* psM, const QString&) {
            return boolText(S(psM)->bActive);
        });
        comment("% --- Combining method: 0 = manual selection, 1 = automatic selection");
        group("Combpf Row ", " Miccomb Snrcomb Method = ", [&](const tSeat*, const tMiccomb* psM, const QString&) {
            return intText(S(psM)->iMethod);
        });
        group("Active Combpf Row ", " Miccomb Snrcomb Bin Replacement = ",
              [&](const tSeat*, const tMiccomb* psM, const QString&) { return boolText(S(psM)->bBinReplacement); });
        comment("% --- Manual selection: standard microphone assingment");
        group("Combpf Row ", " Miccomb Snrcomb Standard Microphone = ",
              [&](const tSeat*, const tMiccomb* psM, const QString&) { return intText(S(psM)->iActiveMicPerTalker); });
        comment("% --- Automatic selection (all SNRs in dB, time constants in dB/sec, ActivityThreshold in percent)");
        group("Combpf Row ", " Miccomb Snrcomb NumMelBands = ", [&](const tSeat*, const tMiccomb* psM, const QString&) {
            return intText(S(psM)->iNumMelBands);
        });
        // The activity SNR is held as a linear factor, the score rates in dB
        // per frame: both go back to the key's unit.
        group("Combpf Row ", " Miccomb Snrcomb Act Min SNR = ",
              F2([](const tSeat*, const tSnr* p) { return double(20.0f * std::log10(p->fActMinSnr)); }, 3.0));
        group("Combpf Row ", " Miccomb Snrcomb Act Threshold SNR = ",
              F2([](const tSeat*, const tSnr* p) { return double(p->fActThresholdSnr); }, 50.0));
        group("Combpf Row ", " Miccomb Snrcomb Quality Min SNR = ",
              F2([](const tSeat*, const tSnr* p) { return double(p->fQualityMinSnr); }, 0.01));
        group("Combpf Row ", " Miccomb Snrcomb Quality Max SNR = ",
              F2([](const tSeat*, const tSnr* p) { return double(p->fQualityMaxSnr); }, 20.0));
        group("Combpf Row ", " Miccomb Snrcomb Score Smoothing = ",
              F2(
                  [](const tSeat* ps, const tSnr* p) {
                      return double(p->fScoreSmoothing / static_cast<T_FLOAT>(ps->iFrameshift) * ps->fSampleRate);
                  },
                  2.0));
        group("Combpf Row ", " Miccomb Snrcomb Instat Penalty  = ",
              F2(
                  [](const tSeat* ps, const tSnr* p) {
                      return double(p->fInstatPenalty / static_cast<T_FLOAT>(ps->iFrameshift) * ps->fSampleRate);
                  },
                  3.0));
        group("Combpf Row ", " Miccomb Snrcomb Hysteresis SNR  = ",
              F2([](const tSeat*, const tSnr* p) { return double(p->fHysteresisSnr); }, 3.0));
        comment("% --- Weights of the quality features for each melband. If nothing is set, 1.0 is used as default");
        bool bAnyWeight = false;
        w.seats(snr, [&](int r, int p, const tSeat*, const tMiccomb* psM) {
            bool bSeat = false;
            for (int b = 0; b < S(psM)->iNumMelBands; ++b)
            {
                const T_FLOAT fWeight = S(psM)->pfFeatureWeights[b];
                const QString key = seatPart("Combpf Row ", r, p) + QStringLiteral(" Miccomb Snrcomb Weight Melband") +
                                    QString::number(b) + QStringLiteral("  = ");
                // A weight that is not finite falls back to 1.0, the value
                // a missing line gives.
                const QString value = fixedText(fWeight, 2, 1.0, key);
                if (fWeight == 1.0f || !std::isfinite(fWeight))
                    continue;
                t += J + key + value + crlf();
                bSeat = true;
            }
            if (bSeat)
                t += blank;
            bAnyWeight = bAnyWeight || bSeat;
        });
        if (!bAnyWeight)
            t += J + QStringLiteral("%Combpf Row 0 Pos 0 Miccomb Snrcomb Weight Melband 0 = 0.5") + crlf() + blank;
        comment("% --- Noise and feedback suppression");
        auto N = [&](const tMiccomb* psM) -> const tTovixAlgCoreCommonNoiseredFeedbackSupp* {
            return S(psM)->psNoisered;
        };
        group("Active Combpf Row ", " Miccomb Snrcomb Noise Feedback Supp = ",
              [&](const tSeat*, const tMiccomb* psM, const QString&) { return boolText(N(psM)->bActive); });
        group("Active Combpf Row ", " Miccomb Snrcomb Noise Supp = ",
              [&](const tSeat*, const tMiccomb* psM, const QString&) { return boolText(N(psM)->bTerm1); });
        group("Active Combpf Row ", " Miccomb Snrcomb Feedb Supp = ",
              [&](const tSeat*, const tMiccomb* psM, const QString&) { return boolText(N(psM)->bTerm2); });
        group("Combpf Row ",
              " Miccomb Snrcomb Overest Noise in dB = ", [&](const tSeat*, const tMiccomb* psM, const QString& key) {
                  return fixedText(N(psM)->fOverest1dB, 2, 0.0, key);
              });
        group("Combpf Row ",
              " Miccomb Snrcomb Overest Feedb in dB = ", [&](const tSeat*, const tMiccomb* psM, const QString& key) {
                  return fixedText(N(psM)->fOverest2dB, 2, 0.0, key);
              });
        group("Combpf Row ",
              " Miccomb Snrcomb Spectral Floor in dB = ", [&](const tSeat*, const tMiccomb* psM, const QString& key) {
                  return fixedText(N(psM)->fMaxAttenuationdB, 2, 12.0, key);
              });
    }

    // --------------------------------------------------- delay compensation
    auto delay = [](const tMiccomb* psM) { return psM->bEnabledDelay && psM->psDelay != nullptr; };
    if (w.any(delay))
    {
        t += iniSectionHeader(J, QStringLiteral("Delay compensation"));
        t += w.group(
            J, "Active Combpf Row ", " Miccomb Delay Corr = ", delay,
            [](const tSeat*, const tMiccomb* psM, const QString&) { return boolText(psM->psDelay->bDelayCorr); });
        t += blank;
        t += w.group(J, "Combpf Row ", " Miccomb Delay Corr Threshold = ", delay,
                     [](const tSeat*, const tMiccomb* psM, const QString& key) {
                         const T_FLOAT f = psM->psDelay->fDelayCorrThreshold;
                         return std::isfinite(f) ? iniFloatText(f) : fixedText(f, 2, 0.5, key);
                     });
        t += blank;
    }

    // ------------------------------------------------------ fixed beamformer
    auto fixedbf = [](const tMiccomb* psM) { return psM->bEnabledFixedbf && psM->psFixedbf != nullptr; };
    if (w.any(fixedbf))
    {
        const QString rule = J + QStringLiteral("%") + QString(104, QLatin1Char('-')) + crlf();
        t += rule + J + QStringLiteral("% Fixed beamformer ") + crlf() + rule + blank;
        t += J +
             QStringLiteral("% --- Fixed beamformer weight type (0: inverse mic weighting 1: subband SNR weighting)") +
             crlf();
        t += w.group(
            J, "Combpf Row ", " Miccomb Fixedbf Weight Type = ", fixedbf,
            [](const tSeat*, const tMiccomb* psM, const QString&) { return intText(psM->psFixedbf->iWeightType); });
        t += blank;
    }

    // ----------------------------------------------------------- calibration
    auto calib = [](const tMiccomb* psM) { return psM->bEnabledCalib && psM->psCalib != nullptr; };
    if (w.any(calib))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib tCalib;
        t += iniSectionHeader(J, QStringLiteral("Calibration"));
        const struct
        {
            const char* pcKey;
            T_FLOAT tCalib::*pf;
            int iDecimals;
            double dDefault;
        } kRows[] = {{" Miccomb Calib Smooth Factor  = ", &tCalib::fSmoothFactor, 2, 600.0},
                     {" Miccomb Calib Inc Factor     = ", &tCalib::fIncFactor, 5, 5.0},
                     {" Miccomb Calib Dec Factor     = ", &tCalib::fDecFactor, 5, 5.0},
                     {" Miccomb Calib Power Offset   = ", &tCalib::fPowerOffset, 2, 0.02},
                     {" Miccomb Calib Max Factor     = ", &tCalib::fMaxCalibFactor, 2, 2.0},
                     {" Miccomb Calib Min Factor     = ", &tCalib::fMinCalibFactor, 2, 0.5}};
        for (const auto& row : kRows)
            t += w.group(J, "Combpf Row ", row.pcKey, calib,
                         [&row](const tSeat*, const tMiccomb* psM, const QString& key) {
                             return fixedText(psM->psCalib->*row.pf, row.iDecimals, row.dDefault, key);
                         }) +
                 blank;
    }

    // ---------------------------------------------------- adaptation control
    auto adaptc = [](const tMiccomb* psM) { return psM->bEnabledAdaptc && psM->psAdaptc != nullptr; };
    if (w.any(adaptc))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc tAdaptc;
        auto group = [&](const char* pcKey, T_FLOAT tAdaptc::*pf, double dDefault) {
            return w.group(J, "Combpf Row ", pcKey, adaptc,
                           [pf, dDefault](const tSeat*, const tMiccomb* psM, const QString& key) {
                               return fixedText(psM->psAdaptc->*pf, 2, dDefault, key);
                           });
        };
        t += iniSectionHeader(J, QStringLiteral("Adaptation control"));
        t += J + QStringLiteral("% --- Threshold for voice activity detection in dB") + crlf();
        t += group(" Miccomb Adaptc Control Threshold = ", &tAdaptc::fControlThreshold, 8.0) + blank;
        t += J + QStringLiteral("% --- Threshold for subband voice activity detection in dB") + crlf();
        t += group(" Miccomb Adaptc Control Threshold Sbb = ", &tAdaptc::fControlThresholdSbb, 10.0) + blank;
        t += J + QStringLiteral("% --- Increment an decrement factors for moving average ratio determination") + crlf();
        t += group(" Miccomb Adaptc Inc Factor = ", &tAdaptc::fIncFactor, 60.0) + blank;
        t += group(" Miccomb Adaptc Dec Factor = ", &tAdaptc::fDecFactor, 60.0) + blank;
        t += J + QStringLiteral("% --- Frequency range for broadband voice activity detection") + crlf();
        t += group(" Miccomb Adaptc High Vad Freq = ", &tAdaptc::fHighVadFreq, 4000.0) + blank;
        t += group(" Miccomb Adaptc Low Vad Freq = ", &tAdaptc::fLowVadFreq, 1500.0) + blank;
        t += group(" Miccomb Adaptc Block Adapt Time = ", &tAdaptc::fBlockAdaptTime, 500.0) + blank;
        t += group(" Miccomb Adaptc Interfc Adapt Time = ", &tAdaptc::fInterfcAdaptTime, 3000.0);
    }
    t += blank;

    // ------------------------------------------------------- blocking matrix
    auto block = [](const tMiccomb* psM) { return psM->bEnabledBlock && psM->psBlock != nullptr; };
    if (w.any(block))
    {
        typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock tBlock;
        auto F2 = [&](const char* pcKey, T_FLOAT tBlock::*pf, double dDefault) {
            return w.group(J, "Combpf Row ", pcKey, block,
                           [pf, dDefault](const tSeat*, const tMiccomb* psM, const QString& key) {
                               return fixedText(psM->psBlock->*pf, 2, dDefault, key);
                           });
        };
        t += iniSectionHeader(J, QStringLiteral("Blocking matrix"));
        t += w.group(
                 J, "Combpf Row ", " Miccomb Block NumFrames = ", block,
                 [](const tSeat*, const tMiccomb* psM, const QString&) { return intText(psM->psBlock->iNumFrames); }) +
             blank;
        t += F2(" Miccomb Block Basic Stepsize = ", &tBlock::fBasicStepsize, 0.1) + blank;
        t += F2(" Miccomb Block Filter Limit = ", &tBlock::fFilterLimit, 1000.0) + blank;
        t += w.group(J, "Combpf Row ", " Miccomb Block Adapt Stepsize = ", block,
                     [](const tSeat*, const tMiccomb* psM, const QString&) {
                         return boolText(psM->psBlock->bAdaptStepsize);
                     }) +
             blank;
        t += F2(" Miccomb Block Max Stepsize = ", &tBlock::fMaxStepsize, 0.7);
    }
    t += blank;

    // --------------------------------------------- interference cancellation
    auto interfc = [](const tMiccomb* psM) { return psM->bEnabledInterfc && psM->psInterfc != nullptr; };
    if (w.any(interfc))
    {
        t += iniSectionHeader(J, QStringLiteral("Interference cancellation"));
        t += w.group(J, "Combpf Row ", " Miccomb Interfc Limit Filter = ", interfc,
                     [](const tSeat*, const tMiccomb* psM, const QString&) {
                         return boolText(psM->psInterfc->bLimitFilter);
                     }) +
             blank;
        t += w.group(J, "Combpf Row ", " Miccomb Interfc Filter Limit = ", interfc,
                     [](const tSeat*, const tMiccomb* psM, const QString& key) {
                         return fixedText(psM->psInterfc->fFilterLimit, 2, 10000.0, key);
                     }) +
             blank;
        t += w.group(J, "Combpf Row ", " Miccomb Interfc NumFrames = ", interfc,
                     [](const tSeat*, const tMiccomb* psM, const QString&) {
                         return intText(psM->psInterfc->iNumFrames);
                     }) +
             blank;
        t += w.group(J, "Combpf Row ", " Miccomb Interfc Stepsize = ", interfc,
                     [](const tSeat*, const tMiccomb* psM, const QString& key) {
                         return fixedText(psM->psInterfc->fStepsize, 2, 0.03, key);
                     });
    }
    t += blank;
    return t;
}
