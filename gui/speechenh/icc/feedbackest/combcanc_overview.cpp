/*
 * Puts the feedback-cancellation block diagram on top of the combined canceller and passes its
 * three page-switch signals on under the combined canceller's names. Each connection links signal
 * to signal, so no slot runs in between.
 */
#include "gui/speechenh/icc/feedbackest/combcanc_overview.h"

TabAlgoStructureTovixSpeechEnhIccCombCancOverview::TabAlgoStructureTovixSpeechEnhIccCombCancOverview(
    tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview(psCombCanc, pParentTovixWidget, pParent)
{
    using Base = TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview;
    using Page = TabAlgoStructureTovixSpeechEnhIccCombCancOverview;
    connect(this, &Base::switchToTabFeedbcancConvolution, this, &Page::switchToTabCombCancConvolution);
    connect(this, &Base::switchToTabFeedbcancAdaptation, this, &Page::switchToTabCombCancAdaptation);
    connect(this, &Base::switchToTabFeedbcancControl, this, &Page::switchToTabCombCancControl);
}
