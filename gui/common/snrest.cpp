#include "gui/common/snrest.h"

#include <cmath>

#include "core/common/smoothing.h"
#include "core/common/snrest.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

QString writeSnrestIniSection(const TovixAlgstructCommonSnrest* pObject, const QString& indent, const QString& prefix)
{
    const tTovixAlgCoreCommonSnrest* ps = pObject->snrest();
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString P = (prefix.isEmpty() ? QString() : prefix + QLatin1Char(' ')) +
                      QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonSnrestGetType()->pcKey);
    const QString I = indent;
    const QString crlf = iniLineBreaks(1);
    QString text;
    text += iniSectionHeader(I, QStringLiteral("Activation of module"));
    text += I + P + QStringLiteral(" Active ") + QStringLiteral("  = ") + iniBoolText(ps->bActive) + iniLineBreaks(2);
    text += I + QStringLiteral("%--- Type of SNR estimation: 'InputSpectra' and 'InputTimeSignals' ") + crlf;
    text += I + P + QStringLiteral(" eSnr Estimation Type ") + QStringLiteral("          = ") +
            QString::fromLatin1(TovixAlgCoreCommonSnrestTypeName(ps->eSnrEstimationType)) + iniLineBreaks(2);
    text += I + P + QStringLiteral(" bAnaFB Enabled ") + QStringLiteral("                = ") +
            iniBoolText(ps->bAnaFBEnabled) + crlf;
    text += I + P + QStringLiteral(" bNoiseEst Enabled ") + QStringLiteral("             = ") +
            iniBoolText(ps->bNoiseEstEnabled) + crlf;
    text += I + P + QStringLiteral(" bSnrCalc Enabled ") + QStringLiteral("              = ") +
            iniBoolText(ps->bSnrCalcEnabled) + iniLineBreaks(2);
    text += iniSectionHeader(I, QStringLiteral("Parameters for SNR estimation"));
    const tTovixAlgCoreCommonSnrestCalc* psCalc = ps->psSnrCalc;
    if (psCalc != nullptr)
        text += I + P + QStringLiteral(" fSpeech Activity ThresholddB ") + QStringLiteral("  = ") +
                QString::number(20.0 * std::log10(static_cast<double>(psCalc->fSpeechActivityThreshold)), 'f', 0) +
                crlf;
    text += I + P + QStringLiteral(" iFft Order ") + QStringLiteral("                    = ") +
            QString::number(ps->iFftOrder) + iniLineBreaks(2);
    text += iniSectionHeader(I, QStringLiteral("Spectral smoothing"));
    if (psCalc != nullptr && psCalc->psSmoothing != nullptr)
    {
        // The smoothing reads its keys under "<prefix>Snrest" + its own key,
        // the rates along frequency with one bin per frame.
        const tTovixAlgCoreCommonSmoothing* psSmoothing = psCalc->psSmoothing;
        const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonSmoothingGetType();
        const char* pcSmoothingKey = TovixAlgCoreMemmanGetModuleKey(psSmoothing->psMemManagement);
        const QString smoothingPrefix =
            I + P + QLatin1Char(' ') + QString::fromUtf8(pcSmoothingKey != nullptr ? pcSmoothingKey : psType->pcKey);
        text += iniParamLines(psType->ppsTables[0], psSmoothing, smoothingPrefix, 48, psSmoothing->fSampleRate,
                              psSmoothing->iFrameshift);
        text += iniParamLines(psType->ppsTables[1], psSmoothing, smoothingPrefix, 48,
                              TovixAlgCoreCommonSmoothingFrequencyRate(psSmoothing), 1);
        text += crlf;
    }
    return text;
}
