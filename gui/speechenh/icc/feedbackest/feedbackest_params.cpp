/*
 * Builds the plot category and child objects of the feedback estimation from the core module's
 * struct, and writes the module's configuration text on request. The constructor reads the enable
 * switches once, so a later switch change adds or removes no child object.
 */
#include "gui/speechenh/icc/feedbackest/feedbackest_params.h"

#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "gui/speechenh/icc/feedbackest/echocanc_plots.h"
#include "gui/speechenh/icc/feedbackest/feedbackest_ini.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_plots.h"
#include "gui/speechenh/icc/feedbackest/residual_feedback.h"
#include "plotter/plotter_category.h"

TovixAlgstructSpeechenhIccFeedbackest::TovixAlgstructSpeechenhIccFeedbackest(tTovixAlgCoreSpeechenhIccFeedbackest* ps,
                                                                             TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Echo and feedback estimation"), pParent, true, nullptr);
    // The category has to exist by now, since three of the four plotting children below are given
    // it as parent right here and the fourth further down. A child whose switch is off or whose
    // struct is null is skipped, and its accessor returns null.
    if (ps->bEnabledEchoCancellation && ps->psEchocanc != nullptr)
        m_pEchocanc.reset(new TovixAlgstructSpeechenhIccEchocanc(ps->psEchocanc, m_pCategory));
    if (ps->bEnabledEchoResidualEstimation && ps->psResidualEcho != nullptr)
        m_pResidualEcho.reset(new TovixAlgstructSpeechenhIccResidualEcho(ps->psResidualEcho));
    if (ps->bEnabledFeedbackCancellation && ps->psFeedbcanc != nullptr)
        m_pFeedbcanc.reset(new TovixAlgstructSpeechenhIccFeedbcanc(ps->psFeedbcanc, m_pCategory));
    if (ps->bEnabledCombinedCancellation && ps->psCombCanc != nullptr)
        m_pCombCanc.reset(new TovixAlgstructSpeechenhIccCombCanc(ps->psCombCanc, m_pCategory));
    if (ps->bEnabledFeedbackResidualEstimation && ps->psResidualFeedback != nullptr)
        m_pResidualFeedback.reset(new TovixAlgstructSpeechenhIccResidualFeedback(ps->psResidualFeedback, m_pCategory));
}

// Defaulted here and not in the header, because unique_ptr needs the complete child types to
// delete them and the header only forward-declares most of these.
TovixAlgstructSpeechenhIccFeedbackest::~TovixAlgstructSpeechenhIccFeedbackest() = default;

QString TovixAlgstructSpeechenhIccFeedbackest::writeIniSection() const
{
    return tovixFeedbackestIniSection(m_ps);
}
