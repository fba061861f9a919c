#include "gui/ambsim/small_algstruct.h"

#include "core/ambsim/sigsplit.h"
#include "core/ambsim/vidplay.h"
#include "gui/ambsim/ambsim_section.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

QString TovixAlgstructAmbsimSigsplit::writeIniSection(QString indent, QString keyPrefix) const
{
    const tTovixAlgCoreAmbsimSigsplit* ps = m_psSigsplit;
    const QString P = ambsimSectionPrefix(keyPrefix, ps->psMemManagement);
    const QString I = ambsimSectionIndent(indent);
    const IniParamWriter w(TovixAlgCoreAmbsimSigsplitGetType()->ppsTables[0], ps, P);
    auto freq = [&](const T_FLOAT* pf) {
        return ambsimKeyLine(w, I, P, pf, 30, ambsimExactValueText(w, pf, ps->fSampleRate, ps->iFrameshift));
    };
    QString text = iniSectionHeader(indent, QStringLiteral("Signal splitting"));
    text += I + QStringLiteral("% --- Module activation") + kCrLf;
    text += ambsimKeyLine(w, I, P, &ps->bActive, 8);
    text += kCrLf;
    text += I + QStringLiteral("% --- Enable signal splitting submodules") + kCrLf;
    text += kCrLf;
    text += I + QStringLiteral("% --- Hardware specifications") + kCrLf;
    text += I + QStringLiteral("% --- fSubMinFreq < fLspMinFreq < fSubMaxFreq < fLspMaxFreq") + kCrLf;
    for (const T_FLOAT* pf : {&ps->fSubMinFreq, &ps->fSubMaxFreq, &ps->fLspMinFreq, &ps->fLspMaxFreq})
        text += freq(pf);
    text += kCrLf;
    text += I + QStringLiteral("% --- Filter specifications") + kCrLf;
    text += I +
            QStringLiteral("% --- fSubMinFreq < fLspMinFreq < fFiltCutOffLspFreq < fFiltCutOffSubFreq < fSubMaxFreq") +
            kCrLf;
    text += freq(&ps->fFiltCutOffLspFreq);
    text += freq(&ps->fFiltCutOffSubFreq);
    text += kCrLf;
    return text;
}

QString TovixAlgstructAmbsimVidPlay::writeIniSection(QString indent, QString keyPrefix) const
{
    const tTovixAlgCoreAmbsimVidplay* ps = m_psVidplay;
    const QString P = ambsimSectionPrefix(keyPrefix, ps->psMemManagement);
    const QString I = ambsimSectionIndent(indent);
    const IniParamWriter w(TovixAlgCoreAmbsimVidplayGetType()->ppsTables[0], ps, P);
    QString text = iniSectionHeader(indent, QStringLiteral("Video Player"));
    text += I + QStringLiteral("% --- Module activation") + kCrLf;
    text += ambsimKeyLine(w, I, P, &ps->bActive, 8);
    text += kCrLf;
    text += I + QStringLiteral("% --- VidPlay Parameters") + kCrLf;
    // The scenario names the video; the module reads no key for it, and the
    // line tells the file's reader which video is in use.  Quoted, so that
    // blanks and ';' stay; what a file cannot keep is replaced, with a
    // warning.
    text += I + (P.isEmpty() ? P : P + QLatin1Char(' ')) + QStringLiteral("pcFileName = ") +
            iniQuotedText(QString::fromUtf8(ps->pcFileName)) + kCrLf;
    text += kCrLf;
    return text;
}
