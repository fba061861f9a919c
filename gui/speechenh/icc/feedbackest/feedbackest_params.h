#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_PARAMS_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_PARAMS_H

// Parameter object of the feedback estimation: builds the plot category
// "Echo and feedback estimation" and, for each enabled child in the order
// echo canceller, residual echo, feedback canceller, combined canceller,
// residual feedback, that child's plot-registration object; and writes the
// module's section of "speechenh_icc.ini" (feedbackest_ini.h).  Built on the
// start-up job after the core's init; the module must outlive the object.
// The category and its scenarios belong to the plot tree.

#include <QString>

#include <memory>

class TovixPlotterCategory;
class TovixAlgstructSpeechenhIccEchocanc;
class TovixAlgstructSpeechenhIccFeedbcanc;
class TovixAlgstructSpeechenhIccCombCanc;
class TovixAlgstructSpeechenhIccResidualFeedback;
struct tTovixAlgCoreSpeechenhIccFeedbackest;
struct tTovixAlgCoreSpeechenhIccResidualEcho;

// The residual echo estimation has nothing to plot: its object only keeps
// the module.
class TovixAlgstructSpeechenhIccResidualEcho
{
public:
    explicit TovixAlgstructSpeechenhIccResidualEcho(tTovixAlgCoreSpeechenhIccResidualEcho* ps) : m_ps(ps) {}
    tTovixAlgCoreSpeechenhIccResidualEcho* module() const { return m_ps; }

private:
    tTovixAlgCoreSpeechenhIccResidualEcho* m_ps;  // not owned
};

class TovixAlgstructSpeechenhIccFeedbackest
{
public:
    TovixAlgstructSpeechenhIccFeedbackest(tTovixAlgCoreSpeechenhIccFeedbackest* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccFeedbackest();
    TovixAlgstructSpeechenhIccFeedbackest(const TovixAlgstructSpeechenhIccFeedbackest&) = delete;
    TovixAlgstructSpeechenhIccFeedbackest& operator=(const TovixAlgstructSpeechenhIccFeedbackest&) = delete;

    // The module's section of the ICC configuration text.
    QString writeIniSection() const;

    tTovixAlgCoreSpeechenhIccFeedbackest* module() const { return m_ps; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null for a child that is not enabled.
    TovixAlgstructSpeechenhIccEchocanc* echocanc() const { return m_pEchocanc.get(); }
    TovixAlgstructSpeechenhIccResidualEcho* residualEcho() const { return m_pResidualEcho.get(); }
    TovixAlgstructSpeechenhIccFeedbcanc* feedbcanc() const { return m_pFeedbcanc.get(); }
    TovixAlgstructSpeechenhIccCombCanc* combCanc() const { return m_pCombCanc.get(); }
    TovixAlgstructSpeechenhIccResidualFeedback* residualFeedback() const { return m_pResidualFeedback.get(); }

private:
    tTovixAlgCoreSpeechenhIccFeedbackest* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    std::unique_ptr<TovixAlgstructSpeechenhIccEchocanc> m_pEchocanc;
    std::unique_ptr<TovixAlgstructSpeechenhIccResidualEcho> m_pResidualEcho;
    std::unique_ptr<TovixAlgstructSpeechenhIccFeedbcanc> m_pFeedbcanc;
    std::unique_ptr<TovixAlgstructSpeechenhIccCombCanc> m_pCombCanc;
    std::unique_ptr<TovixAlgstructSpeechenhIccResidualFeedback> m_pResidualFeedback;
};

#endif
