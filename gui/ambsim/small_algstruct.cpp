/*
 * Writes the ini text of the signal splitting, the video player and the virtual sources from the
 * records' current values. The first two build one section object, add comments and keys to it and
 * return its text. The virtual sources have no such object: their text is joined by hand from a
 * header, the wave reader's part and the trajectories, each one indent step deeper than its
 * parent. Nothing is changed in the records.
 */
#include "gui/ambsim/small_algstruct.h"

#include "core/ambsim/sigsplit.h"
#include "core/ambsim/vidplay.h"
#include "core/ambsim/vsources.h"
#include "core/common/trajectory.h"
#include "core/runtime/memman.h"
#include "gui/common/wavreader.h"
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
    // Written as the two subwoofer limits, then the two loudspeaker limits, so the file's order
    // differs from the ascending order in the comment above it. The values go out as they stand.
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
    // The section's switch comes from the constructor arguments above; the video name is the one
    // further entry.
    s.comment(QStringLiteral("% --- VidPlay Parameters"));
    // The scenario names the video; the module reads no key for it, and the
    // line tells the file's reader which video is in use.  Quoted, so that
    // blanks and ';' stay; what a file cannot keep is replaced, with a
    // warning.
    s.unreadKey(TovixAlgCoreAmbsimVidplayShownTable(), ps, ps->pcFileName,
                iniQuotedText(QString::fromUtf8(ps->pcFileName)));
    s.empty();
    return s.text();
}

QString TovixAlgstructAmbsimVsources::writeIniSection(QString indent) const
{
    const tTovixAlgCoreAmbsimVsources* ps = m_psVsources;
    const QString eol = iniLineBreaks(1);
    QString text = iniSectionHeader(indent, QStringLiteral("Virtual sources"));
    const QString I = indent + kAmbsimIndentStep;
    // The wave reader's part depends on the record alone, not on its enable flag. The reader
    // object is a temporary wrapper that lives just for this call.
    if (ps->psWavreader != nullptr)
    {
        text += iniSectionHeader(I, QStringLiteral("Wavereader of the virtual sources"));
        const TovixAlgstructCommonWavreader reader(ps->psWavreader);
        text += writeWavreaderIniSection(&reader, I + kAmbsimIndentStep, QString()) + eol;
    }
    const tTovixAlgCoreCommonTrajectory* psTraj = ps->psTrajectory;
    // Without a trajectory or sources the text ends here, and the caller still gets the main
    // header and any wave reader part.
    if (psTraj == nullptr || psTraj->iNumSources <= 0)
        return text;
    text += iniSectionHeader(I, QStringLiteral("Trajectories of the virtual sources (positions in the coordinates of "
                                               "the device parameters, times in s, gains in dB)"));
    const QString J = I + kAmbsimIndentStep;
    // The key given to this module instance goes before the type's default key, which is the
    // fallback when the instance has none.
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psTraj->psMemManagement);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonTrajectoryGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, psTraj,
                           QString::fromUtf8(pcKey != nullptr ? pcKey : psType->pcKey));
    // Sources are numbered from 0. A source with 2 positions that does not loop gives its comment,
    // 2 keys and 2 x 5 position keys; a looping one with 1 position gives 3 keys and 5 position
    // keys.
    for (int s = 0; s < psTraj->iNumSources; ++s)
    {
        const tTovixAlgCoreCommonTrajectoryMovingSource* psSource = &psTraj->psMovingSource[s];
        text += J + QStringLiteral("% --- Source %1").arg(s) + eol;
        text += w.line(J, &psSource->iNumPos);
        text += w.line(J, &psSource->bLoop);
        // The return time is read only for a looping source.
        if (psSource->bLoop)
            text += w.line(J, &psSource->fReturnToPos0AfterS);
        // The values of a position follow each other directly, in the order x, y, z, time, gain,
        // before the next position starts. A count of 0 leaves just the source's own keys.
        for (int p = 0; p < psSource->iNumPos; ++p)
        {
            const tTovixAlgCoreCommonTrajectoryPosition* psPos = &psSource->psPosition[p];
            for (const T_FLOAT* pf : {&psPos->fX, &psPos->fY, &psPos->fZ, &psPos->fTimeInS, &psPos->fGaindB})
                text += w.line(J, pf);
        }
        text += eol;
    }
    return text;
}
