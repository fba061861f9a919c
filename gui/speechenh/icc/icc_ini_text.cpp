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

#include "core/common/filterbank_synthesis.h"
#include "core/speechenh/icc/icc.h"
#include "gui/speechenh/icc/fctest_algstruct.h"
#include "gui/speechenh/icc/feedbackest/feedbackest_params.h"
#include "gui/speechenh/icc/postproc_algstruct.h"
#include "gui/speechenh/icc/preproc_algstruct.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "ini/ini_text.h"

namespace
{

const QString kEol = QStringLiteral("\r\n");

QString b(T_BOOL v)
{
    return iniBoolText(v != 0);
}

// 'g' with six significant digits, padded on the left to iWidth (never cut).
QString g(float v, int iWidth = 0)
{
    return iniFloatText(v).rightJustified(iWidth, QLatin1Char(' '));
}

QString n(int v, int iWidth = 0)
{
    return QString::number(v).rightJustified(iWidth, QLatin1Char(' '));
}

}  // namespace

QString TovixAlgstructSpeechenhIcc::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIcc* ps = m_ps;
    QString t = iniFileHeader(QStringLiteral("Settings of the in-car communication module")) + kEol;

    t += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    t += QStringLiteral("Active ICC = ") + b(ps->bActive) + kEol + kEol;

    t += iniSectionHeader(QString(), QStringLiteral("Enable ICC modules"));
    const struct
    {
        const char* pcPrefix;
        T_BOOL bValue;
    } aEnables[] = {
        {"Enabled Preproc                  = ", ps->bEnabledPreproc},
        {"Enabled Feedbackest              = ", ps->bEnabledFeedbackest},
        {"Enabled Sigenh                   = ", ps->bEnabledSigenh},
        {"Enabled SplitterEq               = ", ps->bEnabledSplitterEq},
        {"Enabled Postproc                 = ", ps->bEnabledPostproc},
        {"Enabled AdditionalOutputs        = ", ps->bEnabledAdditionalOutputs},
        {"Enabled FeedbackCancellationTest = ", ps->bEnabledFeedbackCancellationTest},
        {"Enabled Phonesigenh              = ", ps->bEnabledPhonesigenh},
        {"Enabled PostProcPhone            = ", ps->bEnabledPostProcPhone},
        {"Enabled HwButtons                = ", ps->bEnabledHwbuttons},
    };
    for (const auto& e : aEnables)
        t += QLatin1String(e.pcPrefix) + b(e.bValue) + kEol;
    t += kEol;

    t += iniSectionHeader(QString(), QStringLiteral("ICC main parameters"));
    t += QStringLiteral("IccSampleRate          = ") + g(ps->fSampleRate) + kEol;
    t += QStringLiteral("IccProcessingBandwidth = ") + g(ps->fProcessingBandwidth) + kEol + kEol;

    t += QStringLiteral("% --- General filterbank parameters") + kEol;
    t += QStringLiteral("IccFrameShift          = ") + n(ps->iFrameshift, 3) + kEol;
    t += QStringLiteral("IccFftOrder            = ") + n(ps->iFftOrder, 3) + kEol;
    t += QStringLiteral("IccLowDelayFilterbanks = ") + b(ps->bLowDelayFilterbanks) + kEol + kEol;

    t += QStringLiteral("% --- Filterbank decimation parameters") + kEol;
    t += QStringLiteral("FbDecEnabled        = ") + b(ps->bFbDecEnabled) + kEol;
    if (ps->bFbDecEnabled)
    {
        t += QStringLiteral("MainCutoffFreq      = ") + g(ps->fMainCutoffFreq, 3) + kEol;
        t += QStringLiteral("DecFactor           = ") + g(ps->fDecFactor, 3) + kEol;
        t += QStringLiteral("NumNeighboringBins  = ") + n(ps->iNumNeighboringBins, 3) + kEol;
        t += QStringLiteral("DemoMode            = ") + b(ps->bDemoMode) + kEol;
    }
    t += kEol;

    t += QStringLiteral("% --- Signal channels") + kEol;
    const struct
    {
        const char* pcPrefix;
        int iValue;
    } aCounts[] = {
        {"IccNumMicIn                    = ", ps->iNumMicIn},
        {"IccNumMicInternal              = ", ps->iNumMicInternal},
        {"IccNumRefIn                    = ", ps->iNumRefIn},
        {"IccNumRefFbEc                  = ", ps->piNumReferenceInternal[0]},
        {"IccNumRefMusic                 = ", ps->piNumReferenceInternal[1]},
        {"IccNumPhoneIn                  = ", ps->iNumPhoneIn},
        {"IccNumLspOut                   = ", ps->iNumLspOut},
        {"IccNumNetworkOut               = ", ps->iNumNetworkOut},
        {"IccNumRecognizerOut            = ", ps->iNumRecognizerOut},
        {"IccNumPhoneLspOut              = ", ps->iNumPhoneLspOut},
        {"IccNumExternalTalker           = ", ps->iNumExternalTalker},
    };
    for (const auto& c : aCounts)
        t += QLatin1String(c.pcPrefix) + n(c.iValue, 2) + kEol;
    t += QStringLiteral("IccNetwork Frameshift External = ") + n(ps->iNetworkFrameshiftExternal) + kEol;
    t += QStringLiteral("IccNetwork SampleRate External = ") + g(ps->fNetworkSampleRateExternal) + kEol + kEol;

    t += QStringLiteral("% --- Seat configuration") + kEol;
    t += QStringLiteral("NumRows           = ") + n(ps->iNumRows) + kEol;
    for (int r = 0; r < ps->iNumRows; ++r)
        t += QStringLiteral("Row") + n(r) + QStringLiteral(" NumTalkers   = ") + n(ps->piNumTalkersPerRow[r]) + kEol;
    for (int r = 0; r < ps->iNumRows; ++r)
        t += QStringLiteral("Row") + n(r) + QStringLiteral(" NumListeners = ") + n(ps->piNumListenersPerRow[r]) + kEol;
    t += kEol;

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
        t += QStringLiteral("Active PhonePreproc  = ") + b(ps->psPostprocPhone->psSynFB->bActive) + kEol;
    }
    if (ps->bEnabledHwbuttons && m_pHwbuttons)
        t += m_pHwbuttons->writeIniSection();
    return t;
}
