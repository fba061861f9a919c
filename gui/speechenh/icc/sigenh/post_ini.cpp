#include "gui/speechenh/icc/sigenh/post_ini.h"

#include <functional>

#include "core/common/noiseest.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "core/common/noisered.h"
#include "core/runtime/param_table.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_text.h"

using namespace sigenh_ini;

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSeat;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfPost tPost;

class tWriter
{
public:
    tWriter(tSeat*** ppps, int iRows, const T_INT* piSeats) : m_ppps(ppps), m_iRows(iRows), m_piSeats(piSeats) {}

    // One line per seat with an enabled postfilter whose filter holds.
    QString group(const QString& indent, const char* pcLead, const QString& rest,
                  const std::function<bool(const tPost*)>& filter,
                  const std::function<QString(const tPost*, const QString&)>& value) const
    {
        QString text;
        forEachSeat(m_ppps, m_iRows, m_piSeats, [&](int r, int p, tSeat* ps) {
            if (!ps->bEnabledPost || ps->psPost == nullptr || !filter(ps->psPost))
                return;
            const QString key =
                QString::fromLatin1(pcLead) + QString::number(r) + QStringLiteral(" Pos ") + QString::number(p) + rest;
            text += indent + key + value(ps->psPost, key) + crlf();
        });
        return text;
    }

private:
    tSeat*** m_ppps;
    int m_iRows;
    const T_INT* m_piSeats;
};

bool all(const tPost*)
{
    return true;
}
bool basic(const tPost* ps)
{
    return ps->psNoiseest != nullptr && ps->psNoiseest->bEnabledBasic && ps->psNoiseest->psBasic != nullptr;
}
bool robust(const tPost* ps)
{
    return ps->psNoiseest != nullptr && ps->psNoiseest->bEnabledAdvancedRobust &&
           ps->psNoiseest->psAdvancedRobust != nullptr;
}

// Value of a scheme's parameter in the key's unit, two decimals; the
// table's default stands in for a value that is not finite.
QString schemeValue(const tTovixAlgCoreModuleType* psType, const char* pcKey, const void* pvOwner, const QString& key)
{
    for (int t = 0; t < psType->iNumTables; ++t)
        if (const tTovixAlgCoreParam* psParam = TovixAlgCoreParamTableFind(psType->ppsTables[t], pcKey))
            return exactText(TovixAlgCoreParamGetStored(psParam, pvOwner, 0, 0), 2, psParam->dDefault, key);
    return QString();
}

}  // namespace

QString writeCombpfPostIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                  const T_INT* piNumTalkersPerRow, QString indent)
{
    const tWriter w(pppsCombpf, iNumRows, piNumTalkersPerRow);
    const QString I = indent;
    const QString I2 = I + QStringLiteral("   ");
    const QString I3 = I + QStringLiteral("      ");
    const QString blank = crlf();
    auto boolOf = [](T_BOOL b) { return iniBoolText(b != 0); };
    auto text = [](const char* pc) { return QString::fromLatin1(pc); };

    QString t = iniSectionHeader(I, QStringLiteral("Postfilter"));
    t += w.group(I, "Active Combpf Row ", text(" Post = "), all,
                 [&](const tPost* ps, const QString&) { return boolOf(ps->bActive); });
    t += blank;

    t += iniSectionHeader(I2, QStringLiteral("Noise estimation"));
    forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tSeat* ps) {
        if (!ps->bEnabledPost || ps->psPost == nullptr || ps->psPost->psNoiseest == nullptr)
            return;
        const tTovixAlgCoreCommonNoiseest* psN = ps->psPost->psNoiseest;
        const QString seat = QStringLiteral("Enabled Combpf Row %1 Pos %2").arg(r).arg(p);
        t += I2 + seat + QStringLiteral(" Post Noiseest Basic           = ") + boolOf(psN->bEnabledBasic) + crlf();
        t += I2 + seat + QStringLiteral(" Post Noiseest Advanced Robust = ") + boolOf(psN->bEnabledAdvancedRobust) +
             crlf();
        t += blank;
    });
    t += I2 + QStringLiteral("% --- Default noise estimation type 0:Basic, 3:Advanced robust ") + crlf();
    t += w.group(
        I2, "Combpf Row ", text(" Post Noiseest Active Type = "),
        [](const tPost* ps) { return ps->psNoiseest != nullptr; },
        [](const tPost* ps, const QString&) {
            return intText(TovixAlgCoreCommonNoiseestGetActiveType(ps->psNoiseest));
        });
    t += blank;

    t += iniSectionHeader(I3, QStringLiteral("Basic noise estimation parameters (time constants in dB/s)"));
    const struct
    {
        const char* pcText;
        const char* pcKey;
    } kBasic[] = {{"Smoothing Time Costant Magnitude = ", "SmoothingTimeCostantMagnitude"},
                  {"NoiseestIncrease = ", "NoiseestIncrease"},
                  {"NoiseestDecrease = ", "NoiseestDecrease"}};
    for (const auto& g : kBasic)
        t += w.group(I3, "Combpf Row ", QStringLiteral(" Post Noiseest Basic ") + text(g.pcText), basic,
                     [&g](const tPost* ps, const QString& key) {
                         return schemeValue(TovixAlgCoreCommonNoiseestBasicGetType(), g.pcKey, ps->psNoiseest->psBasic,
                                            key);
                     }) +
             blank;

    t += iniSectionHeader(I3, QStringLiteral("Advanced robust noise estimation parameters"));
    t += I3 + QStringLiteral("% --- Magnitude and trend smoothing") + crlf();
    const struct
    {
        const char* pcText;
        const char* pcKey;
        bool bBlank;
        const char* pcComment;  // after the blank line, or null
    } kRobust[] = {
        {"TimeConstSm Mag dB per Second = ", "TimeConstSmMagdBperSecond", true, nullptr},
        {"TimeConstSm Freq Curr Trend dB per Second = ", "TimeConstSmFreqCurrTrenddBperSecond", true, nullptr},
        {"TimeConstSm Time Curr Trend dB per Second = ", "TimeConstSmTimeCurrTrenddBperSecond", true,
         "% --- Noise estimation time constants (in dB/s)"},
        {"Noise Inc Fast dB Per Second = ", "NoiseIncFastdBPerSecond", true, nullptr},
        {"Noise Inc Slow Speech dB Per Second = ", "NoiseIncSlowSpeechdBPerSecond", true, nullptr},
        {"Noise Inc Slow Noise dB Per Second = ", "NoiseIncSlowNoisedBPerSecond", true, nullptr},
        {"Noise Dec Slow dB Per Second = ", "NoiseDecSlowdBPerSecond", true,
         "% --- Speech trend time constants (in dB/s)"},
        {"Noise Inc Trend Up dB Per Second = ", "NoiseIncTrendUpdBPerSecond", true, nullptr},
        {"NoiseDecTrendDowndBPerSecond = ", "NoiseDecTrendDowndBPerSecond", true, "% --- Speech trend thresholds"},
        {"Thresh Trend Up = ", "ThreshTrendUp", true, nullptr},
        {"Thresh Trend Down = ", "ThreshTrendDown", true, "% --- Detector thresholds"},
        {"Thresh Weight Min       = ", "ThreshWeightMin", false, nullptr},
        {"EstimateToInstRatioIndB = ", "EstimateToInstRatioIndB", true, nullptr},
        {"SNR Thresh In dB = ", "SNRThreshIndB", true, "% --- Counter paramters"},
        {"Counter Max In Seconds = ", "CounterMaxInSeconds", true, nullptr},
        {"Init Time In Seconds = ", "InitTimeInSeconds", true, nullptr},
        {"Counter Init = ", "CounterInit", true, nullptr},
    };
    for (const auto& g : kRobust)
    {
        t += w.group(I3, "Combpf Row ", QStringLiteral(" Post Noiseest AdvancedRobust ") + text(g.pcText), robust,
                     [&g](const tPost* ps, const QString& key) {
                         return schemeValue(TovixAlgCoreCommonNoiseestAdvancedRobustGetType(), g.pcKey,
                                            ps->psNoiseest->psAdvancedRobust, key);
                     });
        if (g.bBlank)
            t += blank;
        if (g.pcComment != nullptr)
            t += I3 + text(g.pcComment) + crlf();
    }

    t += iniSectionHeader(I, QStringLiteral("Noise reduction parameters"));
    auto noisered = [](const tPost* ps) { return ps->psNoisered != nullptr; };
    t += w.group(I, "Active Combpf Row ", text(" Post Noisered  = "), noisered,
                 [&](const tPost* ps, const QString&) { return boolOf(ps->psNoisered->bActive); });
    t += blank + I + QStringLiteral("% --- Activation of individual noise component suppression") + crlf();
    typedef tTovixAlgCoreCommonNoisered5Terms tNoisered;
    const struct
    {
        const char* pcRest;
        T_BOOL tNoisered::*pb;
    } kTerms[] = {{" Post Noisered Stat Noise Supp = ", &tNoisered::bTerm1},
                  {" Post Noisered Instat Noise Supp = ", &tNoisered::bTerm2},
                  {" Post Noisered Echo Supp = ", &tNoisered::bTerm3},
                  {" Post Noisered Feedback Supp = ", &tNoisered::bTerm4},
                  {" Post Noisered Res Interf Supp = ", &tNoisered::bTerm5},
                  {" Post Noisered Comfort noise = ", &tNoisered::bComfortNoise}};
    for (size_t g = 0; g < sizeof(kTerms) / sizeof(kTerms[0]); ++g)
    {
        if (g > 0)
            t += blank;
        const auto& term = kTerms[g];
        t += w.group(I, "Active Combpf Row ", text(term.pcRest), noisered,
                     [&](const tPost* ps, const QString&) { return boolOf(ps->psNoisered->*term.pb); });
    }
    t += blank + I + QStringLiteral("% --- Spectral floor (in dB)") + crlf();
    t += w.group(
        I, "Combpf Row ", text(" Post Noisered Spectral Floor In dB  = "), noisered,
        [](const tPost* ps, const QString& key) { return exactText(ps->psNoisered->fMaxAttenuationdB, 2, 9.0, key); });
    // Both rows of the overestimation table, in dB (the defaults of the
    // postfilter stand in for values that are not finite).
    const double kDefaults[2][5] = {{1.5, 0.0, 0.0, 0.0, 0.0}, {1.5, -20.0, -20.0, -20.0, 0.0}};
    const char* const kComments[2] = {
        "% --- Overestimation factors (in dB) when SNR-based microphone combination is used (in dB)",
        "% --- Overestimation factors (in dB) when beamforming microphone combination is used (in dB)"};
    const char* const kRowNames[2] = {"Snrcomb", "Beam"};
    for (int row = 0; row < 2; ++row)
    {
        t += blank + I + text(kComments[row]) + crlf();
        for (int k = 0; k < 5; ++k)
        {
            if (k > 0)
                t += blank;
            t += w.group(
                I, "Combpf Row ",
                QStringLiteral(" Post Noisered Overest Noise %1 In dB %2  = ").arg(k + 1).arg(text(kRowNames[row])),
                [](const tPost* ps) { return ps->ppfOverestNoiseIndB != nullptr; },
                [&](const tPost* ps, const QString& key) {
                    return exactText(ps->ppfOverestNoiseIndB[row][k], 2, kDefaults[row][k], key);
                });
        }
    }
    t += blank;
    return t;
}
