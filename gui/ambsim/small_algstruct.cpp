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
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimSigsplitGetType()->ppsTables[0], ps,
                    QStringLiteral("Signal splitting"), &ps->bActive, 8, ps->fSampleRate, ps->iFrameshift);
    s.comment(QStringLiteral("% --- Enable signal splitting submodules"));
    s.empty();
    s.comment(QStringLiteral("% --- Hardware specifications"));
    s.comment(QStringLiteral("% --- fSubMinFreq < fLspMinFreq < fSubMaxFreq < fLspMaxFreq"));
    for (const T_FLOAT* pf : {&ps->fSubMinFreq, &ps->fSubMaxFreq, &ps->fLspMinFreq, &ps->fLspMaxFreq})
        s.key(pf, 30);
    s.empty();
    s.comment(QStringLiteral("% --- Filter specifications"));
    s.comment(QStringLiteral("% --- fSubMinFreq < fLspMinFreq < fFiltCutOffLspFreq < fFiltCutOffSubFreq < fSubMaxFreq"));
    s.key(&ps->fFiltCutOffLspFreq, 30);
    s.key(&ps->fFiltCutOffSubFreq, 30);
    s.empty();
    return s.text();
}

QString TovixAlgstructAmbsimVidPlay::writeIniSection(QString indent, QString keyPrefix) const
{
    const tTovixAlgCoreAmbsimVidplay* ps = m_psVidplay;
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimVidplayGetType()->ppsTables[0], ps,
                    QStringLiteral("Video Player"), &ps->bActive, 8);
    s.comment(QStringLiteral("% --- VidPlay Parameters"));
    // The scenario names the video; the module reads no key for it, and the
    // line tells the file's reader which video is in use.  Quoted, so that
    // blanks and ';' stay; what a file cannot keep is replaced, with a
    // warning.
    s.unreadKey(QStringLiteral("pcFileName"), iniQuotedText(QString::fromUtf8(ps->pcFileName)));
    s.empty();
    return s.text();
}
