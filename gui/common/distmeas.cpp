#include "gui/common/distmeas.h"

#include "core/common/distmeas.h"
#include "core/common/noiseest.h"
#include "core/common/noiseest_basic.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

// "%", a blank, the title, a blank and dashes up to iLength characters, CR LF.
QString sectionComment(const QString& title, int iLength)
{
    const QString head = QStringLiteral("% ") + title + QLatin1Char(' ');
    return head + iniRepeatText(QStringLiteral("-"), iLength - head.size()) + iniLineBreaks(1);
}

}  // namespace

QString TovixAlgstructCommonDistmeas::generateIniText() const
{
    const tTovixAlgCoreCommonDistmeas* ps = m_psDistmeas;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonDistmeasGetType();
    const tTovixAlgCoreParamTable* psDim = psType->ppsTables[0];
    const tTovixAlgCoreParamTable* psPositions = psType->ppsTables[1];
    const tTovixAlgCoreParamTable* psSettings = psType->ppsTables[2];
    const QString crlf = iniLineBreaks(1);
    auto line = [&](const char* pcKey) {
        return QStringLiteral("DISTMEAS ") + QString::fromLatin1(pcKey) + QStringLiteral(" = ") +
               iniParamValueText(psSettings, pcKey, ps) + iniLineBreaks(2);
    };
    const QString rule = QStringLiteral("%") + iniRepeatText(QStringLiteral("-"), 113) + crlf;
    QString text = rule;
    text += QStringLiteral("% Enable or disable distance measurement modules (set to 'true' or 'false') and set "
                           "Parameter") +
            crlf;
    text += rule;
    text += sectionComment(QStringLiteral("Mic positions"), 114);
    text += QStringLiteral("DISTMEAS iNumDim = ") + iniParamValueText(psDim, "iNumDim", ps) + iniLineBreaks(2);
    for (int i = 0; i < ps->iNumChannels; i++)
        for (int j = 0; j < ps->iNumDim; j++)
            text += QStringLiteral("DISTMEAS ppfPosition ") + QString::number(i) + QLatin1Char(' ') +
                    QString::number(j) + QStringLiteral(" = ") +
                    iniParamValueText(psPositions, "ppfPosition%d%d", ps, i, j) + crlf;
    text += crlf;
    text += sectionComment(QStringLiteral("Tolerance range of distances"), 113);
    text += line("fDistToClosestMicMin") + line("fDistToClosestMicMax");
    text += sectionComment(QStringLiteral("Bandpass filter"), 113);
    text += line("bBandpassFilterEnabled") + line("fBiquadBandpassCutoffLow") + line("fBiquadBandpassCutoffHigh");
    text += sectionComment(QStringLiteral("Noise_estimation"), 113);
    text += line("bNoiseestimationEnabled") + line("fProportionSignalToNoise");
    if (ps->psNoiseest != nullptr && ps->psNoiseest->psBasic != nullptr)
    {
        text += QStringLiteral("DISTMEASNoiseestBasic NoiseestIncrease = ") +
                iniFloatText(ps->psNoiseest->psBasic->fNoiseestIncrease) + iniLineBreaks(2);
        text += QStringLiteral("DISTMEASNoiseestBasic NoiseestDecrease = ") +
                iniFloatText(ps->psNoiseest->psBasic->fNoiseestDecrease) + iniLineBreaks(2);
    }
    text += sectionComment(QStringLiteral("Correlation"), 113);
    text += line("fSmCorrDuringActivitydBperSecond") + line("fDecreaseCorrDuringNoActivitydBperSecond") +
            line("fSmCorrArgMaxLagBeginningdBperSecond") + line("fSmCorrArgMaxLagProgressdBperSecond");
    text += sectionComment(QStringLiteral("Smoothing Power During Activity"), 116);
    text += line("fSmPowerDuringActivityBeginningdBperSecond") + line("fSmPowerDuringActivityProgressdBperSecond");
    text += sectionComment(QStringLiteral("Algorithms"), 113);
    text += line("bLevelAlgorithmEnabled") + line("bGpsAlgorithmEnabled") + line("fWeightingLevelAlgorithm") +
            line("fWeightingGpsAlgorithm");
    text += sectionComment(QStringLiteral("Level Algorithm"), 113);
    text += line("fMinimalPowerProportionClosestToFarestMic") + line("fMaximalDetectableDistanceValue") +
            line("fSmDistanceValueLevelAlgorithmBeginningdBperSecond") +
            line("fSmDistanceValueLevelAlgorithmProgressdBperSecond");
    text += sectionComment(QStringLiteral("GPS Algorithm"), 113);
    text += line("fSmDistanceValueGpsAlgorithmBeginningdBperSecond") +
            line("fSmDistanceValueGpsAlgorithmProgressdBperSecond");
    text += sectionComment(QStringLiteral("Counter tresholds"), 113);
    text += line("fCounterMaxSecSinceStart") + line("fCounterMaxSecActivitySinceStart");
    return text;
}
