#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_COMBCANC_OVERVIEW_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_COMBCANC_OVERVIEW_H

// "Main" page of the combined-cancellation tab: the feedback-cancellation
// block diagram over the combined canceller's switches, with the signals
// named after the combined canceller's pages.  GUI thread only.

#include "gui/speechenh/icc/feedbackest/feedbcanc_overview.h"

struct tTovixAlgCoreSpeechenhIccCombCanc;

class TabAlgoStructureTovixSpeechEnhIccCombCancOverview : public TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccCombCancOverview(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);

signals:
    void switchToTabCombCancConvolution();
    void switchToTabCombCancAdaptation();
    void switchToTabCombCancControl();
};

#endif
