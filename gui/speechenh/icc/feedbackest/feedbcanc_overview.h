#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_OVERVIEW_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_OVERVIEW_H

// "Main" page of the feedback-cancellation tab: the block diagram of the
// feedback canceller (microphone, loudspeaker and output lines, the blocks
// projection filter, convolution, adaptation and control with an "On" box
// each, the estimated and residual feedback outputs).  Every element is
// placed in pixels in resizeEvent; below the narrow-width threshold all
// texts switch to a short form.  GUI thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QLabel;
class QPushButton;
class Connector;
class Splitter;
struct tTovixAlgCoreSpeechenhIccFeedbcanc;
struct tTovixAlgCoreSpeechenhIccCombCanc;

class TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview : public TovixWidget
{
    Q_OBJECT
public:
    // psFeedbcanc is not owned and outlives the page.  Builds the elements;
    // the "On" boxes get their state before they are connected, so building
    // writes nothing into the canceller.
    TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview(tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);
    // The same page over the combined canceller's flags of the same names.
    TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview() override;

    bool shortTextsShown() const { return m_bShortTexts; }

    // Elements, for the frame and for tests.
    enum Block
    {
        BlockProjectionFilter,
        BlockConvolution,
        BlockAdaptation,
        BlockControl,
        NumBlocks
    };
    enum Label
    {
        LabelMic,
        LabelMicSub,
        LabelLsp,
        LabelLspSub,
        LabelOutput,
        LabelOutputSub,
        LabelResidual,
        LabelResidualSub,
        LabelEstimate,
        LabelEstimateSub,
        NumLabels
    };
    QPushButton* block(Block eBlock) const { return m_apBlocks[eBlock]; }
    QCheckBox* onBox(Block eBlock) const { return m_apOnBoxes[eBlock]; }
    QLabel* label(Label eLabel) const { return m_apLabels[eLabel]; }
    static constexpr int kNumConnectors = 18;
    static constexpr int kNumDots = 4;
    Connector* connector(int i) const { return m_apConnectors[i]; }
    Splitter* dot(int i) const { return m_apDots[i]; }

signals:
    void switchToTabFeedbcancConvolution();
    void switchToTabFeedbcancAdaptation();
    void switchToTabFeedbcancControl();

public slots:
    void activateConvolution(bool bActive);
    void activateAdaptation(bool bActive);
    void activateStepsize(bool bActive);
    void activateProjectionFilter(bool bActive);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // The enable switches and the activation flags the page shows and writes,
    // per block (the flags belong to the canceller, not owned).
    struct Flags
    {
        bool abEnabled[NumBlocks];
        T_BOOL* apbActive[NumBlocks];
    };
    template <typename T>
    static Flags flagsOf(T* ps);
    void build(const Flags& flags);
    void applyTexts(bool bShort);

    T_BOOL* m_apbActive[NumBlocks];
    bool m_bShortTexts = false;
    QPushButton* m_apBlocks[NumBlocks];
    QCheckBox* m_apOnBoxes[NumBlocks];
    QLabel* m_apLabels[NumLabels];
    Connector* m_apConnectors[kNumConnectors];
    Splitter* m_apDots[kNumDots];
};

#endif
