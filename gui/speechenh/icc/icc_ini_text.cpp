// Text of "speechenh_icc.ini": header, module activation, part enables, main
// and filterbank parameters, signal channels, seat configuration, then the
// sections of the enabled parts in a fixed order (pre-processing, echo and
// feedback estimation, feedback-cancellation test, signal enhancement,
// splitter and equaliser, post-processing, additional outputs, phone signal
// enhancement, phone synthesis filterbank, hardware buttons).
//
// Every key is the one the ICC init (or the part's init) reads once the
// reader has removed the blanks: "Enabled PostProcPhone" for the phone
// synthesis filterbank, "Enabled HwButtons" for the buttons and "Active
// PhonePreproc" for the phone synthesis filterbank's run switch.  The
// readers also take the spellings of files written earlier.
#include "gui/speechenh/icc/icc_algstruct.h"
#include "core/speechenh/icc/preproc.h"
#include "ini/ini_line_break.h"

#include "core/common/filterbank_synthesis.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/phonepostproc.h"
#include "gui/speechenh/icc/fctest_algstruct.h"
#include "gui/speechenh/icc/feedbackest/feedbackest_params.h"
#include "gui/speechenh/icc/postproc_algstruct.h"
#include "gui/speechenh/icc/preproc_algstruct.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

QString TovixAlgstructSpeechenhIcc::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIcc* ps = m_ps;
    // One buffer for the whole text, reserved at the last text's size (a
    // little more, for values written longer now) or at a first estimate.
    QString t;
    t.reserve(m_iLastIniTextChars > 0 ? m_iLastIniTextChars + m_iLastIniTextChars / 16 : 1 << 16);
    t += iniFileHeader(QStringLiteral("Settings of the in-car communication module"));
    t += kCrLf;

    // Keys, spellings and columns come from the ICC's tables.
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSpeechenhIccGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1], psType->ppsTables[2], psType->ppsTables[3]},
                           ps);
    // A value right-justified to the width (counts and sizes line up).
    auto padded = [&w](const void* pv, int iWidth) {
        return w.lineWithValue(QString(), pv, w.value(pv).rightJustified(iWidth, QLatin1Char(' ')));
    };

    t += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    t += w.line(&ps->bActive) + kCrLf;

    t += iniSectionHeader(QString(), QStringLiteral("Enable ICC modules"));
    for (const T_BOOL* pb : {&ps->bEnabledPreproc, &ps->bEnabledFeedbackest, &ps->bEnabledSigenh,
                             &ps->bEnabledSplitterEq, &ps->bEnabledPostproc, &ps->bEnabledAdditionalOutputs,
                             &ps->bEnabledFeedbackCancellationTest, &ps->bEnabledPhonesigenh,
                             &ps->bEnabledPostProcPhone, &ps->bEnabledHwbuttons})
        t += w.line(pb);
    t += kCrLf;

    t += iniSectionHeader(QString(), QStringLiteral("ICC main parameters"));
    t += w.line(&ps->fSampleRate);
    t += w.line(&ps->fProcessingBandwidth) + kCrLf;

    t += QStringLiteral("% --- General filterbank parameters") + kCrLf;
    t += padded(&ps->iFrameshift, 3);
    t += padded(&ps->iFftOrder, 3);
    t += w.line(&ps->bLowDelayFilterbanks) + kCrLf;

    t += QStringLiteral("% --- Filterbank decimation parameters") + kCrLf;
    t += w.line(&ps->bFbDecEnabled);
    if (ps->bFbDecEnabled)
    {
        t += padded(&ps->fMainCutoffFreq, 3);
        t += padded(&ps->fDecFactor, 3);
        t += padded(&ps->iNumNeighboringBins, 3);
        t += w.line(&ps->bDemoMode);
    }
    t += kCrLf;

    t += QStringLiteral("% --- Signal channels") + kCrLf;
    for (const T_INT* pi : {&ps->iNumMicIn, &ps->iNumMicInternal, &ps->iNumRefIn, &ps->iNumRefFbEc, &ps->iNumRefMusic,
                            &ps->iNumPhoneIn, &ps->iNumLspOut, &ps->iNumNetworkOut, &ps->iNumRecognizerOut,
                            &ps->iNumPhoneLspOut, &ps->iNumExternalTalker})
        t += padded(pi, 2);
    t += w.line(&ps->iNetworkFrameshiftExternal);
    t += w.line(&ps->fNetworkSampleRateExternal) + kCrLf;

    t += QStringLiteral("% --- Seat configuration") + kCrLf;
    t += w.line(&ps->iNumRows);
    // Rows from 10 on push the value one place to the right.
    for (const T_INT* piPerRow : {ps->piNumTalkersPerRow, ps->piNumListenersPerRow})
        for (int r = 0; r < ps->iNumRows; ++r)
            t += w.line(QString(), &piPerRow[r], w.entry(&piPerRow[r])->iWriteColumn + QString::number(r).size() - 1);
    t += kCrLf;

    // The part sections; the feedback-cancellation test's comes third,
    // before the signal enhancement, whatever the order of the enables.
    if (ps->bEnabledPreproc && m_pPreproc)
        t += m_pPreproc->writeIniSection();
    if (ps->bEnabledFeedbackest && m_pFeedbackest)
        t += m_pFeedbackest->writeIniSection();
    if (ps->bEnabledFeedbackCancellationTest && m_pFctest)
        t += m_pFctest->writeIccFcTestIniSection();
    if (ps->bEnabledSigenh && m_pSigenh)
        t += m_pSigenh->generateIniText();
    if (ps->bEnabledSplitterEq && m_pSplitterEq)
        t += m_pSplitterEq->generateIniText();
    if (ps->bEnabledPostproc && m_pPostproc)
        t += m_pPostproc->generateIniText();
    if (ps->bEnabledAdditionalOutputs && m_pAddout)
        t += m_pAddout->generateIniText();
    if (ps->bEnabledPhonesigenh && m_pPhoneSigEnh)
        t += m_pPhoneSigEnh->generateIniText();
    // The run switch is the phone synthesis filterbank's own.
    if (ps->bEnabledPostProcPhone && ps->psPostprocPhone != nullptr && ps->psPostprocPhone->psSynFB != nullptr)
    {
        t += iniSectionHeader(QString(), QStringLiteral("ICC module: synthesis filterbank phone signals"));
        const IniParamWriter sw(TovixAlgCoreSpeechenhIccPhonepostprocGetType()->ppsTables[1], ps->psPostprocPhone);
        t += sw.line(&ps->psPostprocPhone->psSynFB->bActive);
    }
    if (ps->bEnabledHwbuttons && m_pHwbuttons)
        t += m_pHwbuttons->writeIniSection();
    // The pre-processing writes the pre-/de-emphasis section count only with
    // an analysis filterbank; the synthesis filterbanks of the post-processing
    // and of the phone post-processing read it as well, so without one it
    // follows the parts here, or it would fall back to 1 when the file is
    // read again.
    const tTovixAlgCoreSpeechenhIccPreproc* P = ps->bEnabledPreproc && m_pPreproc ? ps->psPreproc : nullptr;
    const bool bWrittenByPreproc =
        P != nullptr && (P->bEnabledAnaFBMic || P->bEnabledAnaFBRef || P->bEnabledAnaFBPhone);
    const bool bSynthesis = (ps->bEnabledPostproc && ps->psPostproc != nullptr) ||
                            (ps->bEnabledPostProcPhone && ps->psPostprocPhone != nullptr);
    if (bSynthesis && !bWrittenByPreproc)
    {
        t += iniSectionHeader(QString(), QStringLiteral("Pre- and de-emphasis filters of all filterbanks"));
        t += padded(&ps->iPreDeEmphaseNumBiquads, 2) + kCrLf;
    }
    m_iLastIniTextChars = t.size();
    return t;
}
