#include "exo/medical/exo_me_msa_results_current.h"

#include "ini/ini_param_text.h"

QString exoMeMsaResultsIniText(const TovixExoMeMsaResultsSettings* ps, const char* pcMode, bool bCam)
{
    const IniParamWriter w(exoMeMsaResultsSettingsTable(), ps, QString::fromLatin1(pcMode));
    const QString zoom = QString::number(static_cast<double>(ps->fZoomFactor), 'g', 6);
    QString t;
    t += w.paddedLine(QString(), &ps->iStartTime, 2);
    t += w.paddedLine(QString(), &ps->iStopTime, 3);
    t += w.paddedLine(QString(), &ps->iSpeed, 7);
    t += w.paddedLine(QString(), &ps->iStep, 8);
    t += w.paddedLine(QString(), &ps->fZoomFactor, 2, &zoom);
    t += w.paddedLine(QString(), &ps->iReferenceSensor, 2);
    t += QStringLiteral("\r\n");
    if (bCam)
    {
        // The three keys stand with their "=" one column after the longest.
        const QString arrow = QString::number(ps->dArrowLength, 'g', 6);
        t += w.paddedLine(QString(), &ps->dArrowLength, 33, &arrow);
        t += w.paddedLine(QString(), &ps->iInterpolationFactor, 25);
        t += w.paddedLine(QString(), &ps->iAdditionalFactor, 1);
        t += QStringLiteral("\r\n");
    }
    return t;
}
